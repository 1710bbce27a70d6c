// The file search: name patterns, comment hits, the comment shown, box order and the
// guarded insertion's limits and messages.
#include "listings/search.h"

#include "catalogue/boxfile.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace floppex;

namespace {

// The comment becomes an index into the disk's own comment list, so nullptr and an empty string
// differ: nullptr adds nothing to that list, while "" would still be added.
struct Entry {
    const char* name;
    const char* comment; // nullptr: none
};

// Builds a disk in memory with its entries in the order given. Dates, sizes and attributes are the
// same for each entry, so a test that uses this helper varies titles, names and comments.
std::unique_ptr<DiskRecord> disk(const char* title, std::initializer_list<Entry> entries) {
    auto d = DiskRecord::create(title, "/h");
    for (const Entry& e : entries) {
        // The comment has to be added before the entry is made, because the entry stores the index
        // that addComment returns. An index of -1 marks an entry without a comment.
        int c = e.comment ? d->addComment(e.comment) : -1;
        d->files.append(
            FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 100, e.name, 1, -1, c));
    }
    return d;
}

// Takes the disks by value and moves each one into the box, which then owns them. Callers fill a
// vector with push_back because an initializer list cannot hand over move-only pointers.
StorageBox box(const char* path, std::vector<std::unique_ptr<DiskRecord>> disks) {
    StorageBox b;
    b.path = path;
    for (auto& d : disks)
        b.disks.append(std::move(d));
    return b;
}

// Reduces an outcome to its result names in result order, so comparing with an expected vector
// checks order and duplicates as well as membership. The names come in the shown form: a stored
// A.EXE appears as A.exe.
std::vector<std::string> names(const SearchOutcome& o) {
    std::vector<std::string> v;
    for (const auto& r : o.results)
        v.push_back(r.name);
    return v;
}

} // namespace

// The part before the dot and the part after it are matched apart. So "*.*" refuses README, which
// has no extension, and "*" refuses README.TXT, which has one. A '?' at the end of a part may also
// stand for nothing: "AB?.TXT" takes AB.TXT and ABC.TXT, but not ABCD.TXT.
TEST(Search, NamePatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.TXT", "README.TXT", true},
        {"*.TXT", "readme.txt", true},
        {"*.txt", "Readme.Txt", true},
        {"*.TXT", "README.DOC", false},
        {"*.*", "README.TXT", true},
        {"*.*", "README", false},
        {"*.*", "GAMES", false},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"AB?.TXT", "AB.TXT", true},
        {"AB?.TXT", "ABC.TXT", true},
        {"AB?.TXT", "ABCD.TXT", false},
        {"AB?.TXT", "A.TXT", false},
        {"README", "README", true},
        {"README", "README.TXT", false},
        {"README", "READ", false},
        {"R*.T?T", "RX.TXT", true},
        {"R*.T?T", "RX.TT", false},
        {"*.T", "X.TXT", false},
        {"?.C", "A.C", true},
        {"?.C", "AB.C", false},
        {"*.C?", "PROG.C", true},
        {"PROG.C", "PROG.COM", false},
        {"LONGNAMEXYZ", "LONGNAME", true},
        {"X.", "X", false},
        {".TXT", "X.TXT", false},
        {"*", "", true},
        // Only positions up to the shorter part's length are compared.
        {"A?C", "A", true},
        {"A?C", "AB", false},
        {"A?C", "ABC", true},
    };
    // The table lists the pattern first, while nameMatches takes the name first. Swapping the two
    // arguments would compile, since both are plain text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(nameMatches(c.name, c.pattern), c.match);
    }
}

// One text is tried both as a name pattern and as a plain substring of the comment. "game" finds
// A, B and C by their comments and GAME by its name, while "GAMES" leaves out the entry GAME
// because the name is shorter than the text.
TEST(Search, CommentHitsAndNameHits) {
    // The lambda runs at once to build the vector of move-only disks. The box is a named variable
    // because the array below keeps a pointer to it, so it must outlive the searches.
    auto b = box("/boxes/main.box", [] {
        std::vector<std::unique_ptr<DiskRecord>> v;
        v.push_back(disk("Disk 1", {{"A.EXE", "A fine GAME"},
                                    {"B.EXE", "game over"},
                                    {"C.EXE", "Board Games"},
                                    {"D.EXE", "Spreadsheet"},
                                    {"GAME", nullptr},
                                    {"E.EXE", nullptr},
                                    {"F.EXE", "use S* here"},
                                    {"G.EXE", "Stars and more"}}));
        return v;
    }());
    const StorageBox* boxes[] = {&b};
    struct Case {
        const char* text;
        std::vector<std::string> hits;
    } cases[] = {
        {"game", {"A.exe", "B.exe", "C.exe", "Game"}},
        {"GAMES", {"C.exe"}},
        {"*.EXE", {"A.exe", "B.exe", "C.exe", "D.exe", "E.exe", "F.exe", "G.exe"}},
        // Wildcards have no meaning inside comments, and no name here matches S* as a pattern.
        {"S*", {"F.exe"}},
        {"xyz", {}},
    };
    // A search that runs to its end reports neither a partial result nor a message, and this holds
    // for "xyz" too, which finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto o = searchBoxes(boxes, c.text);
        EXPECT_EQ(names(o), c.hits);
        EXPECT_FALSE(o.partial);
        EXPECT_FALSE(o.message);
    }
}

// The comment is cut where "Archive" begins, but only from the sixth character on. In "ABCD
// Archive" the word starts at index 5, so "ABCD " remains with its trailing space; in "ABC
// Archive" it starts at index 4 and the text stays whole.
TEST(Search, CommentShownStopsBeforeArchive) {
    struct Case {
        const char* comment;
        const char* shown;
    } cases[] = {
        {"Nice game Archived within GAMES", "Nice game "},
        {"Archived within GAMES", "Archived within GAMES"}, // at the first character: kept
        {"ABCD Archive", "ABCD "},                          // the sixth character
        {"ABC Archive", "ABC Archive"},                     // the fifth: kept
        {"Nice game archived", "Nice game archived"},       // only "Archive" counts
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(commentShown(c.comment), c.shown);
    }
}

TEST(Search, ResultsCarryTheShownCommentAndTheCatalogueKeepsItsOwn) {
    std::vector<std::unique_ptr<DiskRecord>> v;
    v.push_back(
        disk("Games", {{"DOOM.EXE", "Nice game Archived within GAMES"}, {"X.TXT", nullptr}}));
    // The directories in the path let the box name be told from the full path: the result is
    // expected to carry just the last component.
    StorageBox b = box("/home/me/boxes/main.box", std::move(v));
    const StorageBox* boxes[] = {&b};
    auto o = searchBoxes(boxes, "game");
    ASSERT_EQ(o.results.size(), 1u);
    const SearchResult& r = o.results[0];
    EXPECT_EQ(r.boxName, "main.box");
    EXPECT_EQ(r.name, "Doom.exe");
    EXPECT_EQ(r.size, 100);
    EXPECT_EQ(r.dateTime, packDateTime(1994, 12, 21, 14, 5));
    EXPECT_EQ(r.diskTitle, "Games");
    EXPECT_EQ(r.comment, "Nice game ");
    // Shortening applies to the copy in the result. The record keeps its full text, on which later
    // searches depend: "within g" lies in the part that is not shown and still has to hit.
    EXPECT_EQ(b.disks[0]->commentOf(b.disks[0]->files[0]), "Nice game Archived within GAMES");
    // The archive name is still found in the full comment.
    EXPECT_EQ(names(searchBoxes(boxes, "within g")), std::vector<std::string>{"Doom.exe"});
    // An entry without a comment gives an empty string in its result, so readers of results need
    // no separate case for it.
    auto none = searchBoxes(boxes, "X.TXT");
    ASSERT_EQ(none.results.size(), 1u);
    EXPECT_EQ(none.results[0].comment, "");
}

// Results follow three nested orders: boxes as passed, disks within a box, entries within a disk.
// Nothing is sorted by name, as Three.txt coming after Two.txt only because of its disk shows.
TEST(Search, BoxesInOpeningOrderDisksAndEntriesInCatalogueOrder) {
    std::vector<std::unique_ptr<DiskRecord>> first, second;
    first.push_back(disk("A1", {{"ONE.TXT", nullptr}, {"TWO.TXT", nullptr}}));
    first.push_back(disk("A2", {{"THREE.TXT", nullptr}}));
    second.push_back(disk("B1", {{"FOUR.TXT", nullptr}}));
    StorageBox a = box("/x/first.box", std::move(first));
    // A path with backslashes must give its last component as well, whatever system the test runs
    // on.
    StorageBox b = box("C:\\old\\second.box", std::move(second));
    // The second box is put first on purpose, so the expected order differs from both the order of
    // creation and the alphabetical order of the box names.
    const StorageBox* order[] = {&b, &a};
    auto o = searchBoxes(order, "*.txt");
    std::vector<std::string> lines;
    for (const auto& r : o.results)
        lines.push_back(r.boxName + " " + r.diskTitle + " " + r.name);
    EXPECT_EQ(lines, (std::vector<std::string>{"second.box B1 Four.txt", "first.box A1 One.txt",
                                               "first.box A1 Two.txt", "first.box A2 Three.txt"}));
    EXPECT_EQ(boxNameOf("main.box"), "main.box");
}

// Two disks of 9000 matching entries offer 18000 hits, more than the limit. The first disk gives
// 9000 of the 16380 results and the second the other 7380, numbered 0 to 7379, which is why the
// last one is F7379.
TEST(Search, StopsAt16380ResultsWithTheFileLimitMessage) {
    StorageBox b;
    b.path = "/b/big.box";
    for (int d = 0; d < 2; ++d) {
        auto disk = DiskRecord::create("D" + std::to_string(d), "/h");
        for (int i = 0; i < 9000; ++i)
            disk->files.append(
                FileEntry::make(0, 0, 1, "F" + std::to_string(i) + ".TXT", 1, -1, -1));
        b.disks.append(std::move(disk));
    }
    const StorageBox* boxes[] = {&b};
    auto o = searchBoxes(boxes, "*.TXT");
    // Reaching the limit is not treated as a failure: the results found so far stay usable, and
    // the flag and the message tell the caller that the search stopped early.
    EXPECT_TRUE(o.partial);
    ASSERT_EQ(o.results.size(), 16380u);
    EXPECT_EQ(o.results.back().diskTitle, "D1");
    EXPECT_EQ(o.results.back().name, "F7379.txt");
    ASSERT_TRUE(o.message);
    EXPECT_EQ(o.message->text, "Partial Search Complete");
    EXPECT_EQ(o.message->caption, "File Limit Exceeded (16,340 files)");
    EXPECT_EQ(o.message->owner, Owner::None);
    EXPECT_EQ(o.message->icon, Icon::None);
    EXPECT_EQ(o.message->buttons, Buttons::Ok);
}

// Before the list grows it asks the probe whether the needed bytes can be had, and a refusal makes
// guardedInsert return false. The caption of the message is then chosen from the count alone,
// whatever the real cause of the refusal.
TEST(Search, GuardedInsertionChoosesTheCaptionByCount) {
    // Memory refuses every enlargement: the list stops when it is full at 300, 350, ...
    std::size_t asked = 0;
    // The probe records the size it was asked for and refuses, so no real shortage of memory is
    // needed.
    SearchResultList list([&asked](std::size_t bytes) {
        asked = bytes;
        return false;
    });
    int inserted = 0;
    // The failing insertion ends the loop before the counter is raised, so the count equals the
    // number of results stored.
    while (list.guardedInsert(SearchResult{}))
        ++inserted;
    EXPECT_EQ(inserted, 300);
    // The request covers the whole enlarged list, not just the added part: 350 slots of 4 bytes
    // make 1400 bytes, with 4 bytes per slot whatever the size of a SearchResult.
    EXPECT_EQ(asked, (300u + 50u) * 4u);
    EXPECT_EQ(SearchResultList::refusalMessage(inserted).text, "Partial Search Complete");
    EXPECT_EQ(SearchResultList::refusalMessage(inserted).caption, "Windows is out of memory");
    // These two neighbouring counts pin the boundary: 16378 still blames memory, 16379 is the
    // first to name the file limit.
    EXPECT_EQ(SearchResultList::refusalMessage(16378).caption, "Windows is out of memory");
    EXPECT_EQ(SearchResultList::refusalMessage(16379).caption,
              "File Limit Exceeded (16,340 files)");

    // The probe is asked at each enlargement; a refusal at the second one stops at 350.
    int calls = 0;
    // Grants just the first request, and only if it is for exactly 1400 bytes. A different first
    // size would be refused and leave the count at 300 instead of 350.
    SearchResultList second([&calls](std::size_t bytes) {
        ++calls;
        return calls == 1 && bytes == std::size_t{300 + 50} * 4;
    });
    int count = 0;
    while (second.guardedInsert(SearchResult{}))
        ++count;
    EXPECT_EQ(count, 350);
    EXPECT_EQ(calls, 2);
}

// Random names and patterns over a small alphabet, with bytes after the stored name's zero
// as a file may leave them; all three ways of matching must agree, in each code page. The
// alphabets hold letters with case partners beyond A-Z (and in Shift-JIS full-width letters
// and a lead byte whose trail byte is an ASCII letter).
class WordWise : public ::testing::TestWithParam<std::pair<int, std::string>> {};

// Each pair holds a code page and the bytes to draw from, and the page number becomes the test's
// name. The dot stands twice in each alphabet, so it is drawn twice as often and many texts have
// an extension.
INSTANTIATE_TEST_SUITE_P(
    Search, WordWise,
    ::testing::Values(std::pair<int, std::string>{1252, "ABab.._?*Z\xE9\xC9"},
                      std::pair<int, std::string>{437, "ABab.._?*\x82\x90\xE4\xE5"},
                      std::pair<int, std::string>{850, "ABab.._?*\x82\x90\xD5I"},
                      std::pair<int, std::string>{866, "ABab.._?*\x84\xA4\x9F\xEF"},
                      std::pair<int, std::string>{852, "ABab.._?*\xA5\xA4\xE4"},
                      std::pair<int, std::string>{932, "ABab.._?*\x82\x60\x81\x83"}),
    [](const auto& info) { return std::to_string(info.param.first); });

// The match on the text view serves as the reference for names, and containsUpper for comments.
// The forms that work on the stored fields must give the same answer for whatever bytes lie behind
// the terminating zero.
TEST_P(WordWise, MatchingAgreesWithTheByteRule) {
    const CaseFold& fold = caseFold(GetParam().first);
    const std::string& alphabet = GetParam().second;
    // A fixed seed makes a failure repeatable. It must not be zero, since shifts and exclusive-ors
    // would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto rnd = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Lengths run from 0 to maxLen inclusive, so empty texts occur. Bytes are drawn one by one, so
    // in page 932 a lead byte may also come without a fitting trail byte.
    auto text = [&](std::size_t maxLen) {
        std::string s;
        for (std::size_t n = rnd() % (maxLen + 1); n > 0; --n)
            s += alphabet[rnd() % alphabet.size()];
        return s;
    };
    int names = 0, comments = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = text(12);
        std::string name = text(12);
        unsigned char raw[13];
        for (auto& b : raw)
            b = static_cast<unsigned char>(rnd());
        // The order matters: random bytes first, then the name over them, then the zero. A name
        // has at most 12 bytes, so the zero falls within the 13 of the field and the junk after it
        // survives.
        std::memcpy(raw, name.data(), name.size());
        raw[name.size()] = 0;
        FixedText<13> field;
        field.setRaw(raw);
        NamePattern p(pattern, fold);
        bool byView = p.matches(field.view());
        names += byView;
        ASSERT_EQ(p.matchesField(field), byView) << pattern << " / " << name;
        ASSERT_EQ(p.matchesFieldBytewise(field), byView) << pattern << " / " << name;
        // An entry whose padding after the name holds stray bytes.
        FileEntry entry;
        // Fills the whole entry, padding included, with random bytes. The name is assigned
        // afterwards, since the copy would overwrite it, and matchesEntry must not let any other
        // byte sway its answer.
        unsigned char junk[sizeof(FileEntry)];
        for (auto& b : junk)
            b = static_cast<unsigned char>(rnd());
        std::memcpy(static_cast<void*>(&entry), junk, sizeof entry);
        entry.name = field;
        ASSERT_EQ(p.matchesEntry(entry), byView) << pattern << " / " << name;

        std::string needle = text(4);
        // The comment comparison is skipped for an empty text, so the rest of the loop body may
        // rely on at least one byte to look for.
        if (needle.empty()) continue;
        std::string comment = text(40);
        unsigned char craw[41];
        for (auto& b : craw)
            b = static_cast<unsigned char>(rnd());
        std::memcpy(craw, comment.data(), comment.size());
        if (comment.size() < 41) craw[comment.size()] = 0;
        FixedText<41> cfield;
        cfield.setRaw(craw);
        SearchMatcher m(needle, fold);
        // containsUpper is given the text already folded, together with the fold for the comment's
        // side. Both must come from the same code page, or letters beyond A to Z would not meet.
        bool plain = containsUpper(cfield.view(), fold.fold(needle), fold);
        comments += plain;
        ASSERT_EQ(m.commentHits(cfield), plain) << needle << " / " << comment;
        ASSERT_EQ(m.commentHitsBytewise(cfield), plain) << needle << " / " << comment;
    }
    // Both sides of every rule were taken many times.
    EXPECT_GT(names, 300);
    // Without these minimums the test could pass with matchers that agree merely because nothing
    // ever hit.
    EXPECT_GT(comments, 1000);
}

// A box searched from its stored bytes, disk by disk, gives what the search of the box read
// whole gives: the same results with every field, the same limit, and a damaged file found.
TEST(Search, ABoxSearchedFromItsBytesGivesTheResultsOfTheBoxReadWhole) {
    StorageBox b;
    b.path = "/b/stored.box";
    for (int d = 0; d < 3; ++d) {
        auto one = DiskRecord::create("D" + std::to_string(d), "/h");
        one->directoryIndexFor("\\");
        // The first comment contains the searched word, the second begins with "Archive" and is
        // therefore shown whole. Entries whose number divides by 5 take the first, other multiples
        // of 7 the second, the rest none; number 35 takes the first, as 5 is tested before 7.
        const int c = one->addComment("A fine GAME, disk " + std::to_string(d));
        one->addComment("Archive of old things here");
        for (int i = 0; i < 7000; ++i)
            one->files.append(FileEntry::make(0x20, packDateTime(1990 + i % 30, 1 + i % 12, 1), i,
                                              "F" + std::to_string(i) + (i % 3 ? ".TXT" : ".EXE"),
                                              1, 0,
                                              i % 5 == 0   ? c
                                              : i % 7 == 0 ? 1
                                                           : -1));
        b.disks.append(std::move(one));
    }
    const auto bytes = encodeDiskList(b.disks);
    const StorageBox* boxes[] = {&b};
    // Joins the fields of a result into one line, so that a single vector comparison covers them
    // all and a failure prints the differing result.
    auto fields = [](const SearchOutcome& o) {
        std::vector<std::string> v;
        for (const auto& r : o.results)
            v.push_back(r.boxPath + "|" + r.diskTitle + "|" + r.name + "|" + r.comment + "|" +
                        std::to_string(r.size) + "|" + std::to_string(r.dateTime) + "|" +
                        std::to_string(r.entryIndex));
        return v;
    };
    for (const char* text : {"*.EXE", "game", "*.TXT", "F1?.*", "nothing"}) {
        SCOPED_TRACE(text);
        SearchOutcome whole = searchBoxes(boxes, text);
        // A run gathers results and a stream moves on as it is read, so each text gets a new pair.
        // The path is passed separately because only the disk list was encoded, not the box around
        // it.
        SearchRun run(text);
        InStream in(bytes);
        EXPECT_EQ(run.searchFile(in, b.path), !whole.partial);
        // searchFile returns false both for a search stopped early and for a damaged file; the
        // state of the stream tells the two apart.
        EXPECT_TRUE(in.ok());
        SearchOutcome stored = run.finish();
        EXPECT_EQ(fields(stored), fields(whole));
        EXPECT_EQ(stored.partial, whole.partial);
        EXPECT_EQ(stored.message.has_value(), whole.message.has_value());
    }
    // A record of the wrong type in the second disk's file list: the file is damaged.
    auto damaged = bytes;
    // The three disks are nearly equal in size, so a third of the bytes plus 5000 lies well inside
    // the second one. The first disk stays intact and the search gets past it before it meets the
    // damage.
    const std::size_t second = bytes.size() / 3 + 5000;
    for (std::size_t at = second; at + 1 < damaged.size(); ++at)
        if (damaged[at] == 0xEA && damaged[at + 1] == 0x03) { // a file entry's type
            // One byte is replaced in place, so all lengths and positions stay as they were and it
            // is the record's type that fails.
            damaged[at] = 0x01;
            break;
        }
    SearchRun run("*.EXE");
    InStream in(damaged);
    EXPECT_FALSE(run.searchFile(in, b.path));
    EXPECT_EQ(in.status(), status::GetError);
}

// The same typed letter must become a different byte in each page: é finds the stored byte C9
// under 1252 but 90 under 437 and 850. A letter that the page does not have finds nothing.
TEST(Search, TypedTextFindsNamesAndCommentsInEitherCaseInEachCodePage) {
    // One disk read in the code page of the row, holding the name and the comment; the text
    // is typed in UTF-8, as the dialog and floppex-cli search take it.
    struct Case {
        int codePage;
        const char* name;
        // Some literals in the rows are split in two because a hex escape runs on over each
        // following hex digit: \xE9 directly followed by e would be read as one longer number.
        const char* comment;
        const char* typed;
        bool hit;
    } cases[] = {
        {1252, "CAF\xC9.TXT", "", "caf\xC3\xA9.txt", true}, // café.txt
        {1252, "X",
         "cr\xE8me br\xFBl\xE9"
         "e",
         "CR\xC3\x88ME", true},                            // CRÈME
        {437, "CAF\x90.TXT", "", "caf\xC3\xA9*.*", true},  // café*.*
        {437, "X", "\xE9 and \xE4", "\xCE\xB8 and", true}, // θ and, for Θ and Σ
        {850, "CAF\x90.TXT", "", "CAF\xC3\x89.TXT", true},
        {850, "\xD5NDEX.TXT", "", "index.txt", false},           // ı is no i
        {852, "\xA4\x9F.TXT", "", "\xC4\x84\xC4\x8C.txt", true}, // ĄČ.txt for ąč
        {852, "X",
         "\xAC"
         "as",
         "\xC4\x8D"
         "AS",
         true},                                                            // ČAS, typed čAS
        {866, "\x84\x8E\x91.TXT", "", "\xD0\xB4\xD0\xBE\xD1\x81.*", true}, // дос.* for ДОС
        {866, "X", "\xAF\xE0\xA8\xA2\xA5\xE2", "\xD0\x9F\xD0\xA0\xD0\x98", true}, // ПРИ
        {866, "\x84\x8E\x91.TXT", "", "\xC3\xA9*.*", false}, // é: nothing of 866's
        {932, "readme.txt", "", "README.TXT", true},
        {932, "\x82\x81.TXT", "", "\xEF\xBC\xA1.txt", true}, // Ａ.txt for ａ
        {932, "\x83\x61.TXT", "", "?A.TXT", false},          // ヂ's trail byte is no letter
        {932, "X", "\x83\x61\x83\x41", "A", false},          // nor in a comment
        {932, "X", "\x83\x41 ab", "AB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.typed);
        StorageBox box;
        box.path = "/b/x.box";
        auto d = DiskRecord::create("Disk", "/h");
        // An empty string in the table means that the entry gets no comment at all, so such a row
        // can hit by its name alone.
        const int comment = *c.comment ? d->addComment(c.comment) : -1;
        d->files.append(FileEntry::make(0x20, 0, 1, c.name, 1, -1, comment));
        box.disks.append(std::move(d));
        SearchRun run = SearchRun::forUtf8(c.typed);
        // The page is set before the search, since the stored bytes can be compared with the typed
        // text only once their code page is known.
        run.readInCodePages(c.codePage);
        ASSERT_TRUE(run.search(box));
        // The box holds a single entry, so the number of results is the answer itself. search
        // returns true for rows without a hit too, which is why its return value cannot serve
        // here.
        EXPECT_EQ(run.finish().results.size(), c.hit ? 1u : 0u);
    }
}
