// The box index: thousands of random queries find through it what the scan finds; it is
// extended by appended disks to what a new one would be, set aside when the box changed,
// and a damaged index is never used.
#include "listings/boxindex.h"

#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "platform/filebytes.h"
#include "support/tempdir.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace floppex;
using floppex::test::TempDir;

namespace {

// Letters of the code pages with their case partners (850 É é ı, 866 Д д О о, 852 Ą ą,
// 1252 É é, Shift-JIS full-width Ａ ａ), which disks in other code pages read as other
// characters.
const char* const kCodePageLetters[] = {"\x90", "\x82", "\xD5", "\x84", "\xA4",     "\x8E",
                                        "\xAE", "\xA5", "\xC9", "\xE9", "\x82\x60", "\x82\x81"};

// Names, comments, folders and titles from small alphabets, so that queries hit often;
// with codePageLetters, a third of the characters are letters of the code pages.
std::unique_ptr<DiskRecord> randomDisk(std::mt19937& rnd, int number,
                                       bool codePageLetters = false) {
    // Returns a string, not a char, because a Shift-JIS letter takes two bytes. The flag is tested
    // before the draw, so without code page letters no extra random number is used up.
    auto pick = [&](std::string_view from) -> std::string {
        if (codePageLetters && rnd() % 3 == 0)
            return kCodePageLetters[rnd() % std::size(kCodePageLetters)];
        return std::string(1, from[rnd() % from.size()]);
    };
    // The number keeps titles apart and equals the disk's place in the Fixture's list. The titles
    // give the queries disk:games and disk:1 something to match.
    auto d = DiskRecord::create((rnd() % 2 ? "Games " : "Work ") + std::to_string(number), "/h");
    // Three folders are registered before any file is added; the entries below draw a number from
    // 0 to 2 to match them.
    d->directoryIndexFor("\\");
    d->directoryIndexFor("\\GAMES\\");
    d->directoryIndexFor("\\UTIL\\OLD\\");
    // Zero to five comments of 2 to 15 picks each. A disk with none is wanted too: its files then
    // all get -1.
    for (int c = int(rnd() % 6); c > 0; --c) {
        std::string text;
        for (int n = 2 + int(rnd() % 14); n > 0; --n)
            text += pick("abgmeGAME zipTXT.\xE9");
        d->addComment(text);
    }
    for (int i = int(rnd() % 120); i > 0; --i) {
        std::string name;
        for (int n = 1 + int(rnd() % 6); n > 0; --n)
            name += pick("ABGMEZ_\xC9");
        // Six picks of two bytes each would make 12 bytes, so the name is cut to the 8 of a DOS
        // name. The cut can fall inside a two-byte letter and leave its first byte alone at the
        // end, which both ways of finding must read alike.
        name.resize(std::min<std::size_t>(name.size(), 8));
        // One name in five has no extension. Of all files about 40% get TXT, 20% ZIP and 20% B,
        // which makes *.TXT a query that hits nearly everywhere.
        if (rnd() % 5) name += std::string(".") + (rnd() % 2 ? "TXT" : rnd() % 2 ? "ZIP" : "B");
        // The second draw happens only when the first fails: a quarter of the files get 0x60, a
        // twelfth 0x10 (3/4 of 1/9) and the remaining two thirds 0x20.
        const std::uint8_t attribute = rnd() % 4 == 0 ? 0x60 : rnd() % 9 == 0 ? 0x10 : 0x20;
        // The size is tested first, since a remainder by zero is undefined when the disk has no
        // comments. Otherwise about a third of the files refer to one.
        const int comment =
            d->comments.size() && rnd() % 3 == 0 ? int(rnd() % unsigned(d->comments.size())) : -1;
        // Days stop at 28 so that every month has them. Years 1988 to 1997 and sizes below 200000
        // are the ranges from which randomQuery draws its date and size terms.
        d->files.append(FileEntry::make(
            attribute,
            packDateTime(1988 + int(rnd() % 10), 1 + int(rnd() % 12), 1 + int(rnd() % 28)),
            int(rnd() % 200000), name, 1, int(rnd() % 3), comment));
    }
    return d;
}

// A random query of every kind of term, with alternatives and exclusions; with letters,
// half of the Z and e typed become letters of the code pages in either case.
std::string randomQuery(std::mt19937& rnd, bool letters = false) {
    // The same letters as in kCodePageLetters, but in UTF-8, as queries are written. A hit
    // therefore depends on the code page by which the disk's bytes are read.
    static const char* const typed[] = {"\xC3\x89", "\xC3\xA9",     "\xD0\x94",    "\xD0\xB4",
                                        "\xD0\x9E", "\xD0\xBE",     "\xC4\x84",    "\xC4\x85",
                                        "\xC4\xB1", "\xEF\xBC\xA1", "\xEF\xBD\x81"};
    auto pick = [&](std::string_view from) -> std::string {
        const char c = from[rnd() % from.size()];
        if (letters && (c == 'Z' || c == 'e') && rnd() % 2) return typed[rnd() % std::size(typed)];
        return std::string(1, c);
    };
    // One pick and then up to most - 1 more, so the text is never empty: with most = 4 it has one
    // to four characters.
    auto text = [&](std::string_view from, int most) {
        std::string s = pick(from);
        for (int n = int(rnd() % unsigned(most)); n > 0; --n)
            s += pick(from);
        return s;
    };
    // Each term must parse, as the tests assert it for every query. The alphabets therefore hold
    // no quote in quoted text and no slash or bracket in regular expressions; keep to this when
    // adding letters.
    auto term = [&]() -> std::string {
        switch (rnd() % 14) {
        case 0:
            return text("ABGMEZ_*?", 5) + "." + text("TXZIPB*?", 2);
        case 1:
            return text("abgmeGAME", 4);
        case 2:
            return "name:" + text("ABGMEZ*?", 4) + (rnd() % 2 ? ".*" : "");
        case 3:
            return "\"" + text("abgme ", 4) + "\"";
        case 4:
            return "comment:" + text("zipTX.", 2);
        case 5:
            return "disk:" + std::string(rnd() % 2 ? "games" : "1");
        case 6:
            // The Fixture's box file is random.box, so one of the two draws names it and the other
            // does not.
            return "box:" + std::string(rnd() % 2 ? "random" : "other");
        case 7:
            return "dir:" + std::string(rnd() % 2 ? "old" : "\\");
        case 8:
            return "ext:" + text("TXZIPB*?", 2);
        case 9:
            return "size:" + std::string(rnd() % 2 ? ">" : "<=") + std::to_string(rnd() % 200000);
        case 10:
            return "date:" + std::to_string(1988 + rnd() % 10);
        case 11:
            return "in:archives";
        case 12:
            return std::string(rnd() % 2 ? "re:/" : "name:re:/") + text("abgmez.^", 3) + "/";
        default:
            return std::string(rnd() % 2 ? "comment:re:/" : "disk:re:/") + text("abgm ", 2) + "/";
        }
    };
    std::string q;
    // One to three groups parted by blanks, a quarter of them with two alternatives. The bar is
    // added only when the last alternative follows a term, which shows in q not ending with a
    // blank. Groups of one and two terms give, say, "*.TXT", then "*.TXT size:>100", then "*.TXT
    // size:>100 | box:other". This works because no term ends with a blank.
    for (int groups = 1 + int(rnd() % 3); groups > 0; --groups) {
        if (!q.empty()) q += " ";
        for (int alts = rnd() % 4 == 0 ? 2 : 1; alts > 0; --alts) {
            if (alts == 1 && q.size() && q.back() != ' ') q += " | ";
            if (rnd() % 6 == 0) q += "-";
            q += term();
        }
    }
    return q;
}

// Puts all that the tests compare of a hit into one string, the code page included, so a disk read
// in the wrong page shows up as a difference. The disk index must stay first: the code page test
// reads it back from there.
std::string line(const FindHit& h) {
    return std::to_string(h.diskIndex) + ":" + std::to_string(h.entryIndex) + " " +
           std::to_string(h.codePage) + " " + h.folder() + " " + std::string(h.comment()) + " " +
           std::string(h.name()) + " " + h.disk->title.str();
}

// Turns each hit into text as soon as it is added, so the batch keeps no pointer to the disk
// behind the hit.
class Lines : public FindBatch {
public:
    void add(const FindHit& hit) override { lines.push_back(line(hit)); }
    void clear() override { lines.clear(); }
    std::vector<std::string> lines;
};

struct Indexed {
    IndexFind outcome;
    std::vector<std::string> lines;
};

// How a test reads the disks: their code pages.
using MatcherSetup = std::function<void(QueryMatcher&)>;

// Searches through the index and collects the hits in the order they are delivered, so comparing
// with scanned() checks the order as well. IndexUse::Always takes the index even where a scan
// would be quicker; NotUsable then means that the index cannot serve the query or does not fit the
// box.
Indexed findIndexed(const std::string& box, const std::string& index, const Query& q,
                    const MatcherSetup& setup = {}) {
    QueryMatcher m(q);
    if (setup) setup(m);
    Indexed r;
    FileFindWork work;
    work.makeBatch = [] { return std::make_unique<Lines>(); };
    // The cast holds because makeBatch above creates nothing but Lines.
    work.deliver = [&](FindBatch& b) {
        auto& l = static_cast<Lines&>(b).lines;
        r.lines.insert(r.lines.end(), l.begin(), l.end());
        return true;
    };
    r.outcome = findWithIndex(box, index, q, m, work, IndexUse::Always);
    return r;
}

// The yardstick for findIndexed: the same query and the same setup, run over the box in memory
// without any index.
std::vector<std::string> scanned(const StorageBox& box, const Query& q,
                                 const MatcherSetup& setup = {}) {
    QueryMatcher m(q);
    if (setup) setup(m);
    std::vector<std::string> lines;
    findInBox(box, m, [&](const FindHit& h) { return lines.push_back(line(h)), true; });
    return lines;
}

// A random box written to a temporary folder and read back, so that memory and file agree. The
// index is left to each test to build. The folder must stay the first member, since the paths
// after it are initialised from it.
struct Fixture {
    TempDir dir;
    std::string boxPath = dir.file("random.box");
    std::string indexPath = dir.file("cache/random.idx");
    StorageBox box;

    explicit Fixture(std::mt19937& rnd, int disks, bool codePageLetters = false) {
        DiskList list(100, 50);
        for (int d = 0; d < disks; ++d)
            list.append(randomDisk(rnd, d, codePageLetters));
        dir.write("random.box", encodeDiskList(list));
        reread();
    }
    // Starts from an empty StorageBox so that no disk from before remains; the path must be set
    // before reading, as readBoxFile is given no other.
    void reread() {
        box = StorageBox();
        box.path = boxPath;
        EXPECT_TRUE(readBoxFile(box, {}).ok());
    }
};

} // namespace

TEST(BoxIndex, RandomQueriesFindThroughTheIndexWhatTheScanFinds) {
    std::mt19937 rnd(2026);
    Fixture f(rnd, 60);
    Result<IndexBuild> built = buildBoxIndex(f.boxPath, f.indexPath);
    ASSERT_TRUE(built) << built.status.text();
    EXPECT_EQ(built->kind, IndexBuild::Kind::Built);
    EXPECT_EQ(built->disks, 60);
    int used = 0, hits = 0, rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const std::string text = randomQuery(rnd);
        QueryParse p = parseQuery(text);
        ASSERT_TRUE(p.ok()) << text << ": " << queryErrorText(p.error);
        Indexed viaIndex = findIndexed(f.boxPath, f.indexPath, *p.query);
        // The index may decline a query, and such rounds are skipped. The count of used rounds at
        // the end keeps the test from passing with an index that declines nearly everything.
        if (viaIndex.outcome == IndexFind::NotUsable) continue;
        ASSERT_EQ(viaIndex.outcome, IndexFind::Done) << text;
        const std::vector<std::string> expected = scanned(f.box, *p.query);
        ASSERT_EQ(viaIndex.lines, expected) << text;
        ++used;
        hits += int(expected.size());
    }
    // The index narrows most queries, and they find plenty.
    EXPECT_GT(used, rounds / 2);
    EXPECT_GT(hits, 50000);
}

TEST(BoxIndex, DisksInCodePagesFindThroughTheIndexWhatTheScanFinds) {
    // Disks in 866, 850, Shift-JIS and 852 beside disks in the default code page (1252 or
    // 437), their names and comments holding letters of all of them.
    std::mt19937 rnd(866);
    Fixture f(rnd, 48, true);
    // Built before any disk is given a code page, and then used with two default pages in turn.
    // One index must therefore serve whatever page a disk is read in.
    ASSERT_TRUE(buildBoxIndex(f.boxPath, f.indexPath));
    // The scan takes them from the box held in memory, Find from the sidecar.
    const int own[] = {866, 850, 932, 852, 0};
    for (int d = 0; d < f.box.disks.size(); ++d)
        if (const int cp = own[d % 5]) changeFacts(f.box, *f.box.disks[d]).codePage = cp;
    const std::shared_ptr<const DiskCodePages> pages = diskCodePagesOf(f.box);
    // Every fifth disk, from disk 4 to disk 44, has 0 in the table and keeps the default page.
    // That is 48 / 5 = 9 disks, leaving 39 with a page of their own.
    ASSERT_EQ(pages->size(), 48u - 48u / 5);
    int used = 0, hits = 0, rounds = 3000;
    std::map<int, int> hitsInPage;
    for (int round = 0; round < rounds; ++round) {
        const int defaultPage = round % 2 ? 437 : 1252;
        const MatcherSetup setup = [&](QueryMatcher& m) {
            m.setDefaultCodePage(defaultPage);
            m.setDiskCodePages(pages);
        };
        const std::string text = randomQuery(rnd, true);
        QueryParse p = parseQuery(text);
        ASSERT_TRUE(p.ok()) << text << ": " << queryErrorText(p.error);
        Indexed viaIndex = findIndexed(f.boxPath, f.indexPath, *p.query, setup);
        if (viaIndex.outcome == IndexFind::NotUsable) continue;
        ASSERT_EQ(viaIndex.outcome, IndexFind::Done) << text;
        const std::vector<std::string> expected = scanned(f.box, *p.query, setup);
        ASSERT_EQ(viaIndex.lines, expected) << text;
        ++used;
        hits += int(expected.size());
        // Each line begins with the disk index, and stoi stops at the colon: "12:7 ..." gives 12,
        // and 12 % 5 = 2 counts the hit for page 932.
        for (const std::string& l : expected)
            ++hitsInPage[own[std::stoi(l) % 5]];
    }
    EXPECT_GT(used, rounds / 2);
    EXPECT_GT(hits, 20000);
    // Every code page had its hits.
    for (int cp : own)
        EXPECT_GT(hitsInPage[cp], 1000) << cp;
}

TEST(BoxIndex, AppendedDisksExtendItToWhatANewIndexWouldBe) {
    std::mt19937 rnd(7);
    Fixture f(rnd, 20);
    ASSERT_TRUE(buildBoxIndex(f.boxPath, f.indexPath));
    // Nothing has changed since the first build, so the index is reported as current.
    Result<IndexBuild> again = buildBoxIndex(f.boxPath, f.indexPath);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, IndexBuild::Kind::Current);

    // Disks appended to the file: the index is extended, byte for byte as one made anew.
    for (int d = 20; d < 25; ++d)
        f.box.disks.append(randomDisk(rnd, d));
    // Makes sure that the save will append. A box written anew would give an index that is built,
    // not extended, and the checks below would test something else.
    ASSERT_TRUE(canAppendNewDisks(f.box));
    ASSERT_TRUE(saveBox(f.box).ok());
    Result<IndexBuild> extended = buildBoxIndex(f.boxPath, f.indexPath);
    ASSERT_TRUE(extended) << extended.status.text();
    EXPECT_EQ(extended->kind, IndexBuild::Kind::Extended);
    EXPECT_EQ(extended->disks, 25);
    EXPECT_EQ(extended->addedDisks, 5);
    // Made from the box file alone, without the path of the existing index, so it cannot take
    // anything over from the extended one.
    Result<std::vector<std::uint8_t>> fresh = indexBytesOf(f.boxPath);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(TempDir::read(f.indexPath), *fresh);
    // The scan should see the disks as they were saved, not the records still in memory from
    // before.
    f.reread();
    const Query q = *parseQuery("*.TXT | ext:zip").query;
    Indexed viaIndex = findIndexed(f.boxPath, f.indexPath, q);
    EXPECT_EQ(viaIndex.outcome, IndexFind::Done);
    EXPECT_EQ(viaIndex.lines, scanned(f.box, q));

    // A box written anew (a comment changed) leaves the index stale until it is rebuilt.
    f.box.disks[0]->addComment("changed");
    // Marks an old disk as unsaved, so that appending new disks is not enough and the box is
    // written anew.
    f.box.disks[0]->saved = false;
    ASSERT_TRUE(saveBox(f.box).ok());
    EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, q).outcome, IndexFind::NotUsable);
    Result<IndexBuild> rebuilt = buildBoxIndex(f.boxPath, f.indexPath);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->kind, IndexBuild::Kind::Built);
    EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, q).outcome, IndexFind::Done);
}

TEST(BoxIndex, ADamagedOrForeignIndexIsNeverUsed) {
    std::mt19937 rnd(11);
    Fixture f(rnd, 10);
    ASSERT_TRUE(buildBoxIndex(f.boxPath, f.indexPath));
    const std::vector<std::uint8_t> good = TempDir::read(f.indexPath);
    const Query q = *parseQuery("*.TXT").query;
    ASSERT_EQ(findIndexed(f.boxPath, f.indexPath, q).outcome, IndexFind::Done);
    // Every round truly differs from the good index: a cut leaves 0 to size - 1 bytes, possibly
    // none, and a flip changes exactly one bit. The flip can hit any byte, so no part of the index
    // may go unchecked.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bad = good;
        if (round % 3 == 0)
            bad.resize(rnd() % good.size());
        else
            bad[rnd() % bad.size()] ^= std::uint8_t(1 << (rnd() % 8));
        f.dir.write("cache/random.idx", bad);
        EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, q).outcome, IndexFind::NotUsable);
    }
    // The index of another box is not this box's; a query the index cannot narrow scans.
    f.dir.write("cache/random.idx", good);
    // The good index is back in place, so a refusal now comes from the box and not from damage.
    // The copy has the same bytes as the original: equal contents are not enough for an index to
    // be accepted.
    const std::string other = f.dir.file("other.box");
    std::filesystem::copy_file(f.boxPath, other);
    EXPECT_EQ(findIndexed(other, f.indexPath, q).outcome, IndexFind::NotUsable);
    EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, *parseQuery("size:>100").query).outcome,
              IndexFind::NotUsable);
    // An exclusion alone says only what to leave out, so it names no disks to look at, even with
    // IndexUse::Always.
    EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, *parseQuery("-*.TXT").query).outcome,
              IndexFind::NotUsable);
    // A box that cannot be read gives a failed result, not an empty index.
    EXPECT_FALSE(buildBoxIndex(f.dir.file("missing.box"), f.dir.file("cache/x.idx")));
}

TEST(BoxIndex, AMappedIndexFindsWhatTheScanFindsAndIsNeverUsedDamaged) {
    // An index of more than a megabyte is mapped rather than read.
    std::mt19937 rnd(5);
    // The size serves two ends: the index must exceed kReadBelow, and rare names must occur.
    // GAME*.ZIP fits about one file in 41000 (1/2 for the length, 1/4096 for the letters, 1/5 for
    // ZIP), or some six among about 238000 files.
    Fixture f(rnd, 4000);
    ASSERT_TRUE(buildBoxIndex(f.boxPath, f.indexPath));
    const std::vector<std::uint8_t> good = TempDir::read(f.indexPath);
    ASSERT_GT(good.size(), FileBytes::kReadBelow);
    for (const char* text : {"B.B", "GAME*.ZIP", "comment:zip", "disk:\"games 3\" *.TXT"}) {
        const Query q = *parseQuery(text).query;
        Indexed viaIndex = findIndexed(f.boxPath, f.indexPath, q);
        ASSERT_EQ(viaIndex.outcome, IndexFind::Done) << text;
        EXPECT_EQ(viaIndex.lines, scanned(f.box, q)) << text;
        EXPECT_FALSE(viaIndex.lines.empty()) << text;
    }
    const Query q = *parseQuery("B.B").query;
    // Both kinds of damage leave at least kReadBelow bytes, so the file is still mapped and does
    // not fall back to the path of small files. The flipped byte lies past that limit, so the
    // check must reach the tail. The remainders rely on the assertion above that the index is
    // larger than the limit.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::uint8_t> bad = good;
        if (round % 2)
            bad.resize(FileBytes::kReadBelow + rnd() % (good.size() - FileBytes::kReadBelow));
        else
            bad[FileBytes::kReadBelow + rnd() % (bad.size() - FileBytes::kReadBelow)] ^= 0x10;
        f.dir.write("cache/random.idx", bad);
        EXPECT_EQ(findIndexed(f.boxPath, f.indexPath, q).outcome, IndexFind::NotUsable);
    }
}

TEST(BoxIndex, LeftToTheScanWhereItWouldReadMostOfTheBox) {
    std::mt19937 rnd(3);
    Fixture f(rnd, 30);
    ASSERT_TRUE(buildBoxIndex(f.boxPath, f.indexPath));
    // Unlike findIndexed, this leaves out IndexUse::Always, so the search weighs the index against
    // a scan. The hits are dropped, as only the outcome matters.
    auto outcome = [&](const char* q) {
        QueryMatcher m(*parseQuery(q).query);
        FileFindWork work;
        work.makeBatch = [] { return std::make_unique<Lines>(); };
        work.deliver = [](FindBatch&) { return true; };
        return findWithIndex(f.boxPath, f.indexPath, *parseQuery(q).query, m, work);
    };
    // A pattern of many files on every disk reads the disks whole: the scan is quicker.
    EXPECT_EQ(outcome("*.TXT"), IndexFind::NotUsable);
    // A name on few disks, and a disk title, are read through the index.
    EXPECT_EQ(outcome("B.B"), IndexFind::Done);
    EXPECT_EQ(outcome("disk:\"games 3\""), IndexFind::Done);
}

TEST(BoxIndex, KeptInTheCacheUnderTheBoxName) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv, which may overwrite the string that getenv returned. Afterwards the
    // pointer only tells whether the variable was set.
    std::string saved = cache ? cache : "";
    ::setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
    const std::string a = boxIndexPath("/home/me/boxes/main.box");
    const std::string b = boxIndexPath("/home/me/old/main.box");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(a.rfind("/var/cache/me/floppex/index/main.box-", 0), 0u) << a;
    EXPECT_EQ(a.substr(a.size() - 4), ".idx");
    // Both boxes are called main.box, so what follows the name must tell their folders apart. The
    // next check asks that one box written in two ways still gets one index.
    EXPECT_NE(a, b);
    EXPECT_EQ(boxIndexPath("/home/me/boxes/../boxes/main.box"), a);
    // A variable that was not set is removed again rather than left empty. The checks above use
    // EXPECT, which goes on after a failure, so a failed check does not skip this.
    if (cache)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}
