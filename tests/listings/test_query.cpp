// The query language: what each query parses to, every message with its position, what the
// terms match, and the agreement of a bare term with Search For File and of the stored
// records with the entries in memory.
#include "listings/query.h"

#include "catalogue/boxfile.h"
#include "catalogue/stream.h"

#include <gtest/gtest.h>
#include <random>

using namespace floppex;

namespace {

std::string describeTerm(const QueryTerm& t) {
    // The names are looked up by the number of the field, so their order has to follow that of the
    // field enumeration.
    static const char* fields[] = {"any", "name", "comment", "disk", "box", "dir", "ext"};
    auto range = [&t] {
        auto bound = [](std::int64_t v) {
            // An open end of a range is stored as the smallest or largest 64-bit value, so
            // size:>1M reads "[1048577,inf]".
            if (v == std::numeric_limits<std::int64_t>::min()) return std::string("-inf");
            if (v == std::numeric_limits<std::int64_t>::max()) return std::string("inf");
            return std::to_string(v);
        };
        return "[" + bound(t.low) + "," + bound(t.high) + "]";
    };
    switch (t.kind) {
    case TermKind::Pattern:
        return std::string("pattern:") + fields[int(t.field)] + "=" + t.text;
    case TermKind::Text:
        return std::string("text:") + fields[int(t.field)] + "=" + t.text;
    case TermKind::Regex:
        // Only a pattern whose letter case counts is marked, so re:/a\/b/ic ends in "/c" because
        // the c given after the i wins.
        return std::string("re:") + fields[int(t.field)] + "=" + t.text +
               (t.letterCase == LetterCase::Counts ? "/c" : "");
    case TermKind::Glob:
        return "ext=" + t.text;
    case TermKind::Size:
        return "size" + range();
    case TermKind::Date:
        return "date" + range();
    case TermKind::InArchive:
        return "in:archives";
    }
    return "?";
}

// Groups joined by " & ", alternatives by " | ", excluded ones after "-".
std::string describe(const Query& q) {
    // A group holds alternatives, and every group must be met, so | binds tighter than a blank:
    // "a|b c" is one group of a and b followed by a second group with c alone.
    std::string s;
    for (const auto& group : q.groups) {
        if (!s.empty()) s += " & ";
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i) s += " | ";
            if (group[i].excluded) s += "-";
            s += describeTerm(group[i].term);
        }
    }
    return s;
}

} // namespace

TEST(Query, ParsesTermsFieldsAndTheirCombinations) {
    // Ranges include both ends, so a strict comparison moves the bound by one: size:>1M starts at
    // 1048577 and size:<10KB ends at 10239. A date becomes year * 10000 + month * 100 + day, and a
    // shorter one covers all it leaves open: 1994-06 is 19940600 to 19940699. Hence date:>1993-06
    // starts at 19930700, after the whole month.
    struct Case {
        const char* query;
        const char* parsed;
    } cases[] = {
        {"*.TXT", "pattern:any=*.TXT"},
        {"  game  ", "pattern:any=game"},
        {"game\tdemo", "pattern:any=game & pattern:any=demo"},
        {"a|b c", "pattern:any=a | pattern:any=b & pattern:any=c"},
        {"a | b", "pattern:any=a | pattern:any=b"},
        {"-a|b", "-pattern:any=a | pattern:any=b"},
        {"--x", "-pattern:any=-x"},
        {"(1)tra~1", "pattern:any=(1)tra~1"},
        {"12:30", "pattern:any=12:30"},
        {"\"nice game\"", "text:comment=nice game"},
        {"\"a|b\" -\"c d\"", "text:comment=a|b & -text:comment=c d"},
        {"name:*.zip", "pattern:name=*.zip"},
        {"NAME:\"a b\"", "pattern:name=a b"},
        {"comment:game disk:Games box:main dir:\\GAMES",
         "text:comment=game & text:disk=Games & text:box=main & text:dir=\\GAMES"},
        {"dir:C:\\X", "text:dir=C:\\X"},
        {"ext:zip", "ext=zip"},
        {"ext:.Z?P", "ext=Z?P"},
        {"in:archives -in:Archive", "in:archives & -in:archives"},
        {"re:/^doom/", "re:any=^doom"},
        {"re:/a b|c/c", "re:any=a b|c/c"},
        {"re:/a\\/b/ic", "re:any=a\\/b/c"},
        {"name:re:/x+/ comment:re:/y/ dir:re:/z/ ext:re:/^e/ disk:re:/d/ box:re:/b/",
         "re:name=x+ & re:comment=y & re:dir=z & re:ext=^e & re:disk=d & re:box=b"},
        {"size:100", "size[100,100]"},
        {"size:>1M", "size[1048577,inf]"},
        {"size:>=1m", "size[1048576,inf]"},
        {"size:<10KB", "size[-inf,10239]"},
        {"size:<=1.5K", "size[-inf,1536]"},
        {"size:=2G", "size[2147483648,2147483648]"},
        {"size:10K..2M", "size[10240,2097152]"},
        {"size:10K..", "size[10240,inf]"},
        {"size:..512b", "size[-inf,512]"},
        {"date:1994", "date[19940000,19949999]"},
        {"date:1994-06", "date[19940600,19940699]"},
        {"date:1996-02-29", "date[19960229,19960229]"},
        {"date:>=1993-06", "date[19930600,inf]"},
        {"date:>1993-06", "date[19930700,inf]"},
        {"date:<1993", "date[-inf,19929999]"},
        {"date:<=1993-06-15", "date[-inf,19930615]"},
        {"date:1990..1994-06", "date[19900000,19940699]"},
        {"date:..1985", "date[-inf,19859999]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QueryParse p = parseQuery(c.query);
        // The query is only there when parsing succeeded, so the test has to stop here before it
        // is read.
        ASSERT_TRUE(p.ok()) << queryErrorText(p.error);
        EXPECT_EQ(describe(*p.query), c.parsed);
    }
}

TEST(Query, EveryErrorNamesItsCauseAndPosition) {
    // Positions start at 0 and count characters, not bytes: in "é a:" the unknown field is at 2,
    // although é takes two bytes in UTF-8. An error in the value points at the value, as size:big
    // does with 5, while a missing value points at the start of its term. In a range, the end at
    // fault is named: the x of size:1K..x is at 9.
    struct Case {
        const char* query;
        std::size_t position; // in characters
        const char* message;  // the message begins so
    } cases[] = {
        {"", 0, "the query is empty"},
        {"   ", 0, "the query is empty"},
        {"a -", 2, "a term is missing after -"},
        {"- a", 0, "a term is missing after -"},
        {"-|a", 0, "a term is missing after -"},
        {"| a", 0, "an alternative is missing before |"},
        {"a |", 2, "an alternative is missing after |"},
        {"a || b", 2, "an alternative is missing after |"},
        {"a \"nice", 2, "the quotation mark is not closed"},
        {"\"\"", 0, "the quotation marks hold nothing"},
        {"\"a\"b", 3, "a blank is missing after the closing quotation mark"},
        {"x foo:bar", 2, "unknown field \"foo:\"; the fields are name:"},
        {"é a:", 2, "unknown field \"a:\""},
        {"name:", 0, "a value is missing after name:"},
        {"a disk: b", 2, "a value is missing after disk:"},
        {"ext:.", 0, "a value is missing after ext:"},
        {"in:disks", 3, "in: takes archives"},
        {"re:abc", 3, "a regular expression is written between slashes: re:/.../"},
        {"x re:/abc", 2, "the regular expression is not closed with /"},
        {"re:/ab\\/", 0, "the regular expression is not closed with /"},
        {"re://", 3, "the regular expression is empty"},
        {"re:/a/x", 6, "unknown flag \"x\" after the regular expression"},
        {"re:/a/b/", 6, "unknown flag \"b\""},
        {"re:/ab(c/", 8, "the regular expression is not valid: missing closing parenthesis"},
        {"re:/éé[/", 7, "the regular expression is not valid: missing terminating ]"},
        {"size:", 0, "a value is missing after size:"},
        {"size:big", 5, "size: takes a size such as 100, 10K, 1.5M or 2G"},
        {"size:>", 6, "size: takes a size"},
        {"size:1.M", 5, "size: takes a size"},
        {"size:10Q", 5, "size: takes a size"},
        {"size:..", 5, "size: takes a size"},
        {"size:1K..x", 9, "size: takes a size"},
        {"size:99999999999999999999", 5, "the size is too large"},
        {"size:9999999G", 5, "the size is too large"},
        {"size:2M..1K", 5, "the range runs backwards"},
        {"date:94", 5, "date: takes a date such as 1994, 1994-06 or 1994-06-15"},
        {"date:1994/06", 5, "date: takes a date"},
        {"date:1994-6", 5, "date: takes a date"},
        {"date:1994-13", 5, "there is no month 13"},
        {"date:1994-00-01", 5, "there is no month 0"},
        {"date:1995-02-29", 5, "1995-02 has no day 29"},
        {"date:1994-04-31", 5, "1994-04 has no day 31"},
        {"date:>=x", 7, "date: takes a date"},
        {"date:1995..1994", 5, "the range runs backwards"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QueryParse p = parseQuery(c.query);
        // The description after << is built only if the check fails, which is when a parsed query
        // exists to describe.
        ASSERT_FALSE(p.ok()) << describe(*p.query);
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the expected text.
        EXPECT_EQ(p.error.message.rfind(c.message, 0), 0u) << p.error.message;
        EXPECT_EQ(p.error.position, c.position) << p.error.message;
    }
    // The printed position counts from 1, so the stored 2 appears as character 3.
    EXPECT_EQ(queryErrorText(parseQuery("a |").error),
              "an alternative is missing after | (at character 3)");
}

namespace {

// A box of two disks with what every field can match.
struct Fixture {
    StorageBox box;
    Fixture() {
        // The folder is called boxes and the file games.box, so box:boxes finds nothing while
        // box:GAMES.BOX does: only the file name is looked at.
        box.path = "/home/me/boxes/games.box";
        auto a = DiskRecord::create("Games 1", "/h");
        // The entries below refer to these folders by number, 0 for the root and 1 for \UTIL\, so
        // the order of the two calls matters.
        a->directoryIndexFor("\\");
        a->directoryIndexFor("\\UTIL\\");
        int nice = a->addComment("Nice game");
        int tax = a->addComment("Tax letters 1994");
        auto add = [](DiskRecord& d, const char* name, std::uint8_t attribute, int y, int m,
                      int day, std::int32_t size, int dir, int comment) {
            d.files.append(FileEntry::make(attribute, packDateTime(y, m, day, 10, 30), size, name,
                                           1, dir, comment));
        };
        add(*a, "DOOM.EXE", 0x20, 1993, 12, 10, 2'000'000, 0, nice);
        add(*a, "README.TXT", 0x20, 1994, 6, 15, 1200, 0, -1);
        // The same name with and without an extension shows that a pattern has to cover the whole
        // name: "readme" finds this entry and not README.TXT.
        add(*a, "README", 0x20, 1994, 7, 1, 300, 0, -1);
        // A directory is searched like a file. With its size of 0 and a name without a dot it is
        // the only hit of size:0, and the only one left by -*.* -readme.
        add(*a, "UTIL", 0x10, 1992, 1, 1, 0, 0, -1);
        add(*a, "PKZIP.ZIP", 0x20, 1992, 3, 4, 40'000, 1, tax);
        add(*a, "PKZIP.EXE", 0x60, 1992, 3, 4, 30'000, 1, -1); // a member of PKZIP.ZIP
        add(*a, "MANUAL.DOC", 0x60, 1991, 2, 2, 9'000, 1, -1);
        box.disks.append(std::move(a));
        auto b = DiskRecord::create("Letters", "/h");
        b->directoryIndexFor("\\");
        int letter = b->addComment("Letter to the tax office");
        // The name begins with TAX but is not matched by the pattern tax. The bare term finds this
        // entry through its comment, so name:tax has no hits.
        add(*b, "TAX94.DOC", 0x20, 1995, 1, 31, 12'000, 0, letter);
        // These two files lie on either side of a month's end, June 30 and July 1, and their names
        // have two and three letters before the dot. AB?.TXT finds both, so the ? may also stand
        // for nothing at the end of a name.
        add(*b, "AB.TXT", 0x20, 1994, 6, 30, 10, 0, -1);
        add(*b, "ABC.TXT", 0x20, 1994, 7, 1, 10, 0, -1);
        add(*b, "Games.bat", 0x20, 1994, 6, 1, 10, 0, -1);
        box.disks.append(std::move(b));
    }

    // The hits as "disk/NAME" in search order.
    std::vector<std::string> hits(const std::string& text) {
        // Returns no hits for a query that does not parse, after recording the failure, so that
        // the caller's comparison still runs and the other cases go on.
        QueryParse p = parseQuery(text);
        EXPECT_TRUE(p.ok()) << text << ": " << queryErrorText(p.error);
        std::vector<std::string> out;
        if (!p.ok()) return out;
        QueryMatcher m(*p.query);
        // The matcher is told of the box first, then of each disk, and only then given the
        // entries. Terms on the box and disk are settled by those calls, and a disk for which
        // beginDisk returns false is passed over whole.
        m.beginBox(box.path);
        for (const auto& d : box.disks) {
            if (!m.beginDisk(*d)) continue;
            m.scan(d->files.items(), [&](std::size_t i, const EntryView&, const EntryView*) {
                // The disk is shown by the first letter of its title, G or L, which tells the two
                // apart. The name comes out with a capital first letter and the rest small,
                // however it was entered.
                out.push_back(d->title.str().substr(0, 1) + "/" + d->files[int(i)].name.str());
                return true;
            });
        }
        return out;
    }
};

} // namespace

TEST(Query, TermsMatchTheirFields) {
    Fixture f;
    using V = std::vector<std::string>;
    // Hits are listed in the order of the disks and entries, not by how well they match. The size
    // row 10K..40000 includes its upper end, so the archive of exactly 40000 bytes is found, and
    // so is 12000, above 10240. In the last row one regular expression looks at the title and the
    // other at name or comment: Doom.exe is there for its comment "Nice game".
    struct Case {
        const char* query;
        V hits;
    } cases[] = {
        // A bare term is a name pattern or comment text, as Search For File has it.
        {"readme", {"G/Readme"}},
        {"*.TXT", {"G/Readme.txt", "L/Ab.txt", "L/Abc.txt"}},
        {"AB?.TXT", {"L/Ab.txt", "L/Abc.txt"}},
        {"game", {"G/Doom.exe"}},
        {"tax", {"G/Pkzip.zip", "L/Tax94.doc"}},
        // All terms must match; | between alternatives; - leaves out.
        {"tax *.DOC", {"L/Tax94.doc"}},
        {"*.EXE | *.DOC", {"G/Doom.exe", "G/Pkzip.exe", "G/Manual.doc", "L/Tax94.doc"}},
        {"*.TXT -AB?.TXT", {"G/Readme.txt"}},
        {"-*.* -readme", {"G/Util"}},
        {"\"nice game\"", {"G/Doom.exe"}},
        {"\"LETTER TO\"", {"L/Tax94.doc"}},
        {"\"readme\"", {}},
        {"name:tax", {}},
        {"name:TAX94.*", {"L/Tax94.doc"}},
        {"comment:letter", {"G/Pkzip.zip", "L/Tax94.doc"}},
        {"comment:*.DOC", {}},
        // disk: and box: look at the disk title and the box's file name.
        {"disk:letters *.TXT", {"L/Ab.txt", "L/Abc.txt"}},
        {"disk:gam *.TXT", {"G/Readme.txt"}},
        {"-disk:gam *.TXT", {"L/Ab.txt", "L/Abc.txt"}},
        {"disk:letters | *.EXE",
         {"G/Doom.exe", "G/Pkzip.exe", "L/Tax94.doc", "L/Ab.txt", "L/Abc.txt", "L/Games.bat"}},
        {"box:GAMES.BOX readme", {"G/Readme"}},
        {"box:boxes readme", {}},
        // dir: the folder as the disk window shows it: an archive member's is its archive.
        {"dir:util", {"G/Pkzip.zip", "G/Pkzip.exe", "G/Manual.doc"}},
        {"dir:PKZIP.ZIP\\", {"G/Pkzip.exe", "G/Manual.doc"}},
        {"dir:re:/^\\\\$/ *.TXT", {"G/Readme.txt", "L/Ab.txt", "L/Abc.txt"}},
        {"ext:zip", {"G/Pkzip.zip"}},
        {"ext:.d?c", {"G/Manual.doc", "L/Tax94.doc"}},
        {"ext:B*", {"L/Games.bat"}},
        {"in:archives", {"G/Pkzip.exe", "G/Manual.doc"}},
        {"-in:archives ext:exe", {"G/Doom.exe"}},
        // Sizes and dates.
        {"size:>1M", {"G/Doom.exe"}},
        {"size:10K..40000", {"G/Pkzip.zip", "G/Pkzip.exe", "L/Tax94.doc"}},
        {"size:<=10 -size:<10", {"L/Ab.txt", "L/Abc.txt", "L/Games.bat"}},
        {"size:0", {"G/Util"}},
        {"date:1994-06", {"G/Readme.txt", "L/Ab.txt", "L/Games.bat"}},
        {"date:>=1994-07 -*.DOC", {"G/Readme", "L/Abc.txt"}},
        {"date:1994-06-30..1994-07-01", {"G/Readme", "L/Ab.txt", "L/Abc.txt"}},
        {"date:<1992", {"G/Manual.doc"}},
        // Regular expressions, case-blind unless c follows.
        {"re:/^pk/", {"G/Pkzip.zip", "G/Pkzip.exe"}},
        {"re:/^PK/c", {}},
        {"re:/^Pk/c", {"G/Pkzip.zip", "G/Pkzip.exe"}},
        {"re:/office$/", {"L/Tax94.doc"}},
        {"name:re:/^[a-c]+\\.txt$/", {"L/Ab.txt", "L/Abc.txt"}},
        {"comment:re:/^tax/", {"G/Pkzip.zip"}},
        {"ext:re:/^(zip|bat)$/", {"G/Pkzip.zip", "L/Games.bat"}},
        {"disk:re:/\\d$/ re:/me/", {"G/Doom.exe", "G/Readme.txt", "G/Readme"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(f.hits(c.query), c.hits);
    }
}

TEST(Query, TextsOfTheQueryAreMatchedAsStoredBytes) {
    // The query comes in UTF-8, the catalogue holds Windows-1252: é is 0xE9 on both sides,
    // and É (0xC9) is its upper case; a regular expression is matched as written.
    StorageBox box;
    box.path = "/b/x.box";
    // The escapes put single Windows-1252 bytes into the title, the comment and the name, whatever
    // the encoding of this source file.
    auto d = DiskRecord::create("Caf\xE9", "/h");
    int c = d->addComment("R\xE9sum\xE9 de l'\xE9t\xE9");
    d->files.append(FileEntry::make(0x20, 0, 1, "CAF\xC9.TXT", 1, -1, c));
    box.disks.append(std::move(d));
    // The box has one disk with one entry, so the count is 1 or 0. A disk turned away by beginDisk
    // also gives 0.
    auto count = [&](const char* q) {
        QueryParse p = parseQuery(q);
        EXPECT_TRUE(p.ok()) << q;
        QueryMatcher m(*p.query);
        m.beginBox(box.path);
        int n = 0;
        if (m.beginDisk(*box.disks[0]))
            m.scan(box.disks[0]->files.items(),
                   [&](std::size_t, const EntryView&, const EntryView*) { return ++n, true; });
        return n;
    };
    EXPECT_EQ(count("résumé"), 1);
    EXPECT_EQ(count("RéSUMé"), 1);
    EXPECT_EQ(count("RÉSUMÉ"), 1);
    // A regular expression ignores case for plain letters, as ^r.sum shows by finding the R, but
    // does not take É for é. The plain text RÉSUMÉ above does match.
    EXPECT_EQ(count("re:/RÉSUMÉ/"), 0);
    EXPECT_EQ(count("name:cafÉ.txt"), 1);
    EXPECT_EQ(count("disk:café"), 1);
    // The dot stands for one character, and é is one byte in the stored comment. Matched against
    // UTF-8 it would need two.
    EXPECT_EQ(count("re:/^r.sum/"), 1);
    EXPECT_EQ(count("re:/été$/"), 1);
}

// A bare term finds what Search For File finds; a disk's stored records match as its
// entries in memory do; over random names, comments and queries.
TEST(Query, AgreesWithSearchForFileAndOverStoredRecords) {
    std::mt19937 rnd(1994);
    auto pick = [&](std::string_view from) { return from[rnd() % from.size()]; };
    // Draws 0 to maxLen characters, so empty texts occur as well. The alphabets are kept small to
    // make random queries hit random names often.
    auto text = [&](std::string_view alphabet, int maxLen) {
        std::string s;
        for (int n = int(rnd() % unsigned(maxLen + 1)); n > 0; --n)
            s += pick(alphabet);
        return s;
    };
    auto d = DiskRecord::create("Disk", "/h");
    d->directoryIndexFor("\\");
    d->directoryIndexFor("\\AB\\");
    // These comments come before the files, which draw their comment number from 0 to 59 or take
    // -1 for none.
    for (int i = 0; i < 60; ++i)
        d->addComment(text("abAB .z", 12));
    for (int i = 0; i < 2000; ++i) {
        std::string name = text("ABab.Z", 8);
        if (rnd() % 2) name += "." + text("ABZ", 3);
        std::uint8_t attribute = rnd() % 4 == 0 ? 0x60 : 0x20;
        int comment = rnd() % 3 == 0 ? int(rnd() % 60) : -1;
        d->files.append(FileEntry::make(
            attribute,
            packDateTime(1990 + int(rnd() % 6), 1 + int(rnd() % 12), 1 + int(rnd() % 28)),
            int(rnd() % 5000), name, 1, int(rnd() % 2), comment));
    }
    // The records are the entries as they are written to a box file, one after another with
    // nothing between them, which is the form scanRecords reads.
    std::vector<std::uint8_t> records;
    for (const FileEntry& e : d->files) {
        OutStream one;
        writeFileEntry(one, e);
        records.insert(records.end(), one.bytes().begin(), one.bytes().end());
    }
    // Every record takes 29 bytes, 58000 for the 2000 entries. Entry i can thus be found at byte
    // 29 * i, and the numbers from both scans mean the same entry.
    ASSERT_EQ(records.size(), std::size_t(d->files.size()) * 29);

    // Each kind of term ends in a fixed character, or is made of a number or a fixed word, so that
    // it is never without a value even when the random text is empty: name: gets at least "*",
    // ext: at least "z". The regular expressions are built from letters and dots only and are
    // always valid.
    auto terms = [&] {
        switch (rnd() % 8) {
        case 0:
            return "name:" + text("ab*?.Z", 5) + "*";
        case 1:
            return "\"" + text("ab z", 3) + "a\"";
        case 2:
            return std::string("size:<") + std::to_string(rnd() % 5000);
        case 3:
            return std::string("date:") + std::to_string(1990 + rnd() % 6);
        case 4:
            return std::string("in:archives");
        case 5:
            return std::string("dir:") + (rnd() % 2 ? "ab" : ".z\\");
        case 6:
            return std::string("re:/") + text("ab.", 2) + "z/";
        default:
            return "ext:" + text("abz?*", 2) + "z";
        }
    };
    int bareHits = 0, queryHits = 0;
    for (int round = 0; round < 1500; ++round) {
        // A bare term against Search For File's own matcher.
        std::string bare = text("ABab.?*Z ", 6);
        // The comparison holds only for a text that the query language reads as one bare term. An
        // empty one is an error, a blank separates two terms, and a leading - or quotation mark
        // has a meaning of its own, while the other matcher is given the text as it is.
        if (!bare.empty() && bare.find(' ') == std::string::npos && bare[0] != '-' &&
            bare[0] != '"') {
            QueryParse p = parseQuery(bare);
            ASSERT_TRUE(p.ok()) << bare;
            QueryMatcher m(*p.query);
            m.beginBox("/b/x.box");
            // A bare term looks at names and comments, so the disk alone must not rule it out.
            ASSERT_TRUE(m.beginDisk(*d));
            SearchMatcher search(bare);
            for (const FileEntry& e : d->files) {
                bool hit = search.hits(*d, e);
                bareHits += hit;
                // Each entry is compared, misses as well as hits, and the first difference ends
                // the test with the text and the name that caused it.
                ASSERT_EQ(m.matches(EntryView::of(e)), hit) << bare << " / " << e.name.str();
            }
        }
        // A random query over the records and over the entries.
        std::string q;
        // One to three terms are joined, by a blank two times in three and otherwise by |, and a
        // quarter of them are excluded. This mixes groups, alternatives and exclusions in one
        // query.
        for (int n = 1 + int(rnd() % 3); n > 0; --n) {
            if (!q.empty()) q += rnd() % 3 ? " " : " | ";
            if (rnd() % 4 == 0) q += "-";
            q += terms();
        }
        QueryParse p = parseQuery(q);
        ASSERT_TRUE(p.ok()) << q << ": " << queryErrorText(p.error);
        QueryMatcher m(*p.query);
        m.beginBox("/b/x.box");
        // None of the random terms asks about the disk title or the box, so the disk must be
        // accepted here too.
        ASSERT_TRUE(m.beginDisk(*d));
        std::vector<std::size_t> fromEntries, fromRecords;
        m.scan(d->files.items(), [&](std::size_t i, const EntryView&, const EntryView*) {
            return fromEntries.push_back(i), true;
        });
        m.scanRecords(records, [&](std::size_t i, const EntryView&, const EntryView*) {
            return fromRecords.push_back(i), true;
        });
        // Equal lists mean the same entries in the same order, so reading fields straight from the
        // stored bytes loses and adds nothing.
        ASSERT_EQ(fromRecords, fromEntries) << q;
        queryHits += int(fromEntries.size());
    }
    // Lower limits on the hits of all rounds make sure that the two sides did not agree merely by
    // finding nothing.
    EXPECT_GT(bareHits, 1000);
    EXPECT_GT(queryHits, 50000);
}
