// Label commands: padding, write title to disk with its questions and retries, and the
// drive-ready loop, on real images and on volumes that fail on cue.
#include "diskread/volumelabel.h"
#include "platform/fatimage.h"
#include "support/fatfixture.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

/// A volume whose label calls answer from a script and are counted.
class ScriptedLabelVolume : public Volume {
public:
    std::string description() const override { return "scripted"; }
    bool ready() override { return isReady; }
    std::int64_t freeBytes() override { return 0; }
    bool list(std::string_view, std::vector<DirEntry>&) override { return true; }
    // No file can be opened here; the label functions under test need only ready() and the three
    // label calls.
    std::unique_ptr<VolumeFile> open(std::string_view, std::string_view) override {
        return nullptr;
    }

    std::optional<std::string> readLabel() override { return label; }
    // The call is counted before its result is known, so refused attempts show up in the count
    // too. The label goes only on Ok, which lets a test see what a failed delete leaves behind.
    LabelResult deleteLabel() override {
        ++deletes;
        LabelResult r = next(deleteResults);
        if (r == LabelResult::Ok) label.reset();
        return r;
    }
    // Each text is recorded even when the write is refused. It is copied into a string because the
    // view may not outlive the call.
    LabelResult writeLabel(std::string_view text) override {
        writes.emplace_back(text);
        LabelResult r = next(writeResults);
        if (r == LabelResult::Ok) label = std::string(text);
        return r;
    }

    bool isReady = true;
    // No value means a disk without a label, which differs from a label that is an empty string.
    std::optional<std::string> label;
    std::deque<LabelResult> deleteResults, writeResults; // Ok once they run out
    int deletes = 0;
    std::vector<std::string> writes;

private:
    // Takes the queue by reference so that each call uses up one result. The front is copied
    // before pop_front destroys it.
    static LabelResult next(std::deque<LabelResult>& q) {
        if (q.empty()) return LabelResult::Ok;
        LabelResult r = q.front();
        q.pop_front();
        return r;
    }
};

// A label that is found comes back as exactly 11 characters, so an empty one reads as 11 blanks
// with found still true. Only a missing label gives found false, and its text stays empty.
TEST(ReadVolumeLabel, PaddedOrCutToElevenCharacters) {
    ScriptedLabelVolume v;
    const std::pair<std::optional<std::string>, VolumeLabelText> cases[] = {
        {std::string("BACKUP"), {true, "BACKUP     "}},
        {std::string("MYDISK12345"), {true, "MYDISK12345"}},
        {std::string("a long usb stick"), {true, "a long usb "}},
        {std::string(""), {true, "           "}},
        {std::nullopt, {false, ""}},
    };
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored.value_or("(none)"));
        v.label = stored;
        auto got = readVolumeLabel(v);
        EXPECT_EQ(got.found, read.found);
        EXPECT_EQ(got.text, read.text);
    }
    // The scripted readLabel would still return "THERE", so the search can fail only because
    // readVolumeLabel heeds ready().
    v.label = "THERE";
    v.isReady = false; // no disk: the search fails
    EXPECT_FALSE(readVolumeLabel(v).found);
}

TEST(WriteTitleToDisk, ReplacesTheLabelOfARealImage) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("t.img");
    // The image starts with a label, so the first write has to go through the delete as well.
    ASSERT_EQ(shell("mformat -C -f 1440 -v OLD -i " + shellQuote(image) + " ::").code, 0);
    auto opened = FatImageVolume::open(image);
    ASSERT_TRUE(opened) << opened.status.reason;
    auto v = std::move(*opened);
    ScriptedPort port;
    // The label to write may hold 12 characters; the 12th is dropped.
    EXPECT_TRUE(writeTitleToDisk(*v, "PICS@1994ABC", TitlePair::Adding, port));
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(readVolumeLabel(*v).text, "PICS@1994AB");
    // The result is checked a second time from the image file by its path, so a label that exists
    // only inside the open volume object would not pass.
    EXPECT_EQ(mlabelShows(image), "PICS@1994AB");
    EXPECT_EQ(fsckCheck(image).code, 0);

    // And on a disk without a label it only writes.
    ASSERT_TRUE(deleteVolumeLabel(*v));
    EXPECT_TRUE(writeTitleToDisk(*v, "BACKUP", TitlePair::Changing, port));
    EXPECT_EQ(mlabelShows(image), "BACKUP     ");
    EXPECT_TRUE(port.shown.empty());
}

// Both steps, delete and write, ask the same kind of question when they fail: OK tries again and
// Cancel ends with false. In the first case the delete is refused twice, which makes two
// questions, two deletes and no write at all. In the second there is no label to delete; the write
// fails once, OK repeats it, and the emptied queue answers Ok, giving one question and two writes.
TEST(WriteTitleToDisk, FailuresAskWithThePairUntilWrittenOrCancelled) {
    struct Case {
        const char* name;
        std::optional<std::string> label;
        std::deque<LabelResult> deletes, writes;
        std::deque<Answer> answers;
        // The pair chooses only the wording of the question; the retries work alike for both.
        TitlePair pair;
        bool written;
        std::size_t questions;
        int deleteCalls;
        std::size_t writeCalls;
    } cases[] = {
        {"delete fails, OK then Cancel",
         std::string("OLD"),
         {LabelResult::WriteProtected, LabelResult::WriteProtected},
         {},
         {Answer::Ok, Answer::Cancel},
         TitlePair::Adding,
         false,
         2,
         2,
         0},
        {"write fails once, OK retries",
         std::nullopt,
         {},
         {LabelResult::Failed},
         {Answer::Ok},
         TitlePair::Changing,
         true,
         1,
         0,
         2},
        {"host volume: not supported",
         std::nullopt,
         {},
         {LabelResult::NotSupported, LabelResult::NotSupported},
         {Answer::Ok, Answer::Cancel},
         TitlePair::Changing,
         false,
         2,
         0,
         2},
        {"root full, cancelled",
         std::nullopt,
         {},
         {LabelResult::NoRoom},
         {Answer::Cancel},
         TitlePair::Adding,
         false,
         1,
         0,
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh volume and port for each case keep the counts and leftover results of one from
        // reaching the next.
        ScriptedLabelVolume v;
        v.label = c.label;
        v.deleteResults = c.deletes;
        v.writeResults = c.writes;
        ScriptedPort port;
        port.answers = c.answers;
        EXPECT_EQ(writeTitleToDisk(v, "NEW", c.pair, port), c.written);
        ASSERT_EQ(port.shown.size(), c.questions);
        EXPECT_EQ(v.deletes, c.deleteCalls);
        EXPECT_EQ(v.writes.size(), c.writeCalls);
        MessagePair want = messagePair(c.pair);
        for (const auto& m : port.shown) {
            EXPECT_EQ(m.text, want.text);
            EXPECT_EQ(m.caption, want.caption);
            EXPECT_EQ(m.buttons, Buttons::OkCancel);
            EXPECT_EQ(m.owner, Owner::Frame);
        }
    }
    // The pair holds plain C strings, so EXPECT_STREQ is needed to compare their characters rather
    // than their addresses.
    EXPECT_STREQ(messagePair(TitlePair::Adding).text,
                 "Remove punctuation or remove write protection");
    EXPECT_STREQ(messagePair(TitlePair::Adding).caption, "Unable to write Disk Title");
    EXPECT_STREQ(messagePair(TitlePair::Changing).text, "Please remove write protection");
    EXPECT_STREQ(messagePair(TitlePair::Changing).caption, "Error Writing Disk Title");
}

// The delete succeeds and only the write of the new label is refused, so by then the old label is
// already gone. It has to be read before the delete to be written back, which is why two writes
// are expected but only one question.
TEST(WriteTitleToDisk, ARefusedLabelAfterTheDeleteRestoresTheOldOne) {
    ScriptedLabelVolume v;
    v.label = "OLD";
    v.writeResults = {LabelResult::Failed};
    ScriptedPort port;
    port.answers = {Answer::Cancel};
    EXPECT_FALSE(writeTitleToDisk(v, "NEW.", TitlePair::Adding, port));
    ASSERT_EQ(v.writes.size(), 2u);
    // What returns is the label as readVolumeLabel gives it, "OLD" with eight blanks, not the
    // three characters first stored.
    EXPECT_EQ(v.writes[1], "OLD        ");
    EXPECT_EQ(v.label.value_or(""), "OLD        ");
    EXPECT_EQ(port.shown.size(), 1u);
}

// Here the refusal of "A+B" comes from the image volume itself and not from a script, and the disk
// must end up with its old label and a sound file system.
TEST(WriteTitleToDisk, PunctuationOnARealImageAsksTheAddingPair) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("p.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -v KEEP -i " + shellQuote(image) + " ::").code, 0);
    auto opened = FatImageVolume::open(image);
    ASSERT_TRUE(opened) << opened.status.reason;
    auto v = std::move(*opened);
    ScriptedPort port;
    port.answers = {Answer::Cancel};
    EXPECT_FALSE(writeTitleToDisk(*v, "A+B", TitlePair::Adding, port));
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.lastCaption(), "Unable to write Disk Title");
    // The old label is put back when the new one is refused after the delete.
    EXPECT_EQ(readVolumeLabel(*v).text, "KEEP       ");
    EXPECT_EQ(mlabelShows(image), "KEEP       ");
    EXPECT_EQ(fsckCheck(image).code, 0);
}

// A null volume from the opener means not ready. Tries 1 and 2 return null and each brings one
// question answered with OK; try 3 succeeds, hence three tries but two questions.
TEST(DriveReady, AsksUntilTheDiskIsThereOrCancelled) {
    int tries = 0;
    DriveOpener opener = [&tries](char letter) -> std::unique_ptr<Volume> {
        EXPECT_EQ(letter, 'B');
        if (++tries < 3) return nullptr;
        return std::make_unique<ScriptedLabelVolume>();
    };
    ScriptedPort port;
    port.answers = {Answer::Ok, Answer::Ok};
    EXPECT_NE(driveReady('B', opener, port), nullptr);
    EXPECT_EQ(tries, 3);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].text, "Insert Disk or Select Another Drive");
    EXPECT_EQ(port.shown[0].caption, "Drive Not Ready");
    EXPECT_EQ(port.shown[0].icon, Icon::Stop);
    EXPECT_EQ(port.shown[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(port.shown[0].owner, Owner::Frame);

    // The opener holds tries by reference, so this makes it return null for the next 102 calls.
    // Only Cancel can end the loop here.
    tries = -100;
    ScriptedPort cancel;
    cancel.answers = {Answer::Cancel};
    EXPECT_EQ(driveReady('B', opener, cancel), nullptr);
    EXPECT_EQ(cancel.shown.size(), 1u);
}

// There is no port to ask through, so one failed try is final. The opener does return a volume
// this time, and it is the volume's own ready() that makes the result null.
TEST(EnterDriveRoot, TriesOnceWithoutAsking) {
    int tries = 0;
    DriveOpener notReady = [&tries](char) -> std::unique_ptr<Volume> {
        ++tries;
        // The pointer keeps the derived type until the return, since isReady is not reachable
        // through a Volume pointer.
        auto v = std::make_unique<ScriptedLabelVolume>();
        v->isReady = false; // e.g. an image that has gone
        return v;
    };
    EXPECT_EQ(enterDriveRoot('A', notReady), nullptr);
    EXPECT_EQ(tries, 1);
    DriveOpener ready = [](char) -> std::unique_ptr<Volume> {
        return std::make_unique<ScriptedLabelVolume>();
    };
    EXPECT_NE(enterDriveRoot('A', ready), nullptr);
}

} // namespace
