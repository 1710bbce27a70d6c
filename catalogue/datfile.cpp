// A small XML reader for DAT files: elements, attributes, text and the five entities with
// character references; comments, processing instructions, the doctype and CDATA are taken
// or passed over. Every loop advances, nesting is bounded, and every value is checked.
#include "catalogue/datfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace floppex {

namespace {

// The root has depth 0, so depth 64 is still read and 65 is refused. Parser::element calls itself
// for each child, and this bounds its use of the stack.
constexpr int kMaxDepth = 64;

// An element owns copies of its strings, so the tree does not depend on the input bytes. The runs
// of text between children are joined in text, and their places among the children are not kept.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<Element> children;
    // Null means the attribute is absent, while one given as "" yields a pointer to an empty
    // string. Of duplicates the first wins. The pointer is good only while the attributes stay
    // unchanged.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
    // Looks at direct children only and returns the first of that name.
    const Element* child(std::string_view n) const {
        for (const Element& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
};

void appendUtf8(std::string& out, std::uint32_t cp) {
    // Zero, surrogates and values above the Unicode range become U+FFFD, so a character reference
    // cannot put a NUL or invalid UTF-8 into the output.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 takes this branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A recursive descent reader with one cursor, m_pos, that its methods move forward. It keeps only
// a view, so the input must outlive it. A method that fails through fail or refuse leaves the
// reason in m_error.
class Parser {
public:
    explicit Parser(std::string_view in) : m_in(in) {}

    // Passes over what precedes the root and returns once the root is closed; whatever follows it
    // is not read. The tests go from the longest opening to the shortest, since a comment also
    // starts with "<!" and "<".
    std::optional<Element> document() {
        for (;;) {
            skipSpace();
            if (atEnd()) return fail("no <datafile> element");
            if (starts("<?")) {
                if (!skipPast("?>")) return fail("an unended processing instruction");
            } else if (starts("<!--")) {
                if (!skipPast("-->")) return fail("an unended comment");
            } else if (starts("<!")) {
                if (!skipDoctype()) return fail("an unended doctype");
            } else if (starts("<")) {
                Element root;
                if (!element(root, 0)) return std::nullopt;
                return root;
            } else {
                return fail("text before the first element");
            }
        }
    }
    const std::string& error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_in.size(); }
    // At the end of the input substr gives an empty view, but past the end it would throw, so
    // m_pos must never exceed the input's size.
    bool starts(std::string_view s) const { return m_in.substr(m_pos, s.size()) == s; }
    void skipSpace() {
        // The cast matters: isspace is undefined for the negative values that bytes above 0x7F
        // have where char is signed.
        while (!atEnd() && std::isspace(static_cast<unsigned char>(m_in[m_pos])))
            ++m_pos;
    }
    // On failure the cursor stays put, so the error names the line where the unended part begins.
    bool skipPast(std::string_view s) {
        std::size_t at = m_in.find(s, m_pos);
        if (at == std::string_view::npos) return false;
        m_pos = at + s.size();
        return true;
    }
    // <!DOCTYPE ...> with an internal subset in brackets.
    bool skipDoctype() {
        // Declarations inside the brackets have their own '>', as in <!DOCTYPE datafile [<!ELEMENT
        // game ANY>]>, so only one outside them ends the doctype.
        int brackets = 0;
        for (; !atEnd(); ++m_pos) {
            char c = m_in[m_pos];
            if (c == '[') ++brackets;
            if (c == ']') --brackets;
            if (c == '>' && brackets <= 0) {
                ++m_pos;
                return true;
            }
        }
        return false;
    }
    std::nullopt_t fail(const std::string& why) {
        // The first reason is kept. The line is counted only here, from the newlines before the
        // cursor, so that parsing need not keep track of it.
        if (m_error.empty()) {
            const auto line =
                1 +
                std::count(m_in.begin(),
                           m_in.begin() + static_cast<std::ptrdiff_t>(std::min(m_pos, m_in.size())),
                           '\n');
            m_error = "line " + std::to_string(line) + ": " + why;
        }
        return std::nullopt;
    }
    // The same as fail, for the methods that return bool.
    bool refuse(const std::string& why) {
        fail(why);
        return false;
    }
    // Takes any characters up to a delimiter without checking that they suit an XML name. The
    // result may be empty, which the callers must handle.
    std::string name() {
        std::size_t start = m_pos;
        while (!atEnd()) {
            char c = m_in[m_pos];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '/' || c == '=' ||
                c == '<')
                break;
            ++m_pos;
        }
        return std::string(m_in.substr(start, m_pos - start));
    }
    // Text up to the stop character, entities decoded.
    bool text(char stop, std::string& out) {
        // The stop character is left unread. Running out of input also returns true, so callers
        // must test atEnd to notice a missing stop.
        while (!atEnd() && m_in[m_pos] != stop) {
            char c = m_in[m_pos];
            if (stop == '<' && starts("<![CDATA[")) {
                std::size_t end = m_in.find("]]>", m_pos);
                if (end == std::string_view::npos) return false;
                out.append(m_in.substr(m_pos + 9, end - m_pos - 9));
                m_pos = end + 3;
                continue;
            }
            if (c != '&') {
                out += c;
                ++m_pos;
                continue;
            }
            std::size_t semi = m_in.find(';', m_pos);
            // A bare '&' is refused rather than taken as text. The limit keeps a reference short:
            // in "&amp;" the semicolon is 4 places on, in "&#x10FFFF;" 9.
            if (semi == std::string_view::npos || semi - m_pos > 12) return false;
            std::string_view ref = m_in.substr(m_pos + 1, semi - m_pos - 1);
            m_pos = semi + 1;
            if (ref == "amp")
                out += '&';
            else if (ref == "lt")
                out += '<';
            else if (ref == "gt")
                out += '>';
            else if (ref == "quot")
                out += '"';
            else if (ref == "apos")
                out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                const bool hexRef = ref[1] == 'x' || ref[1] == 'X';
                std::string_view digits = ref.substr(hexRef ? 2 : 1);
                std::uint32_t cp = 0;
                auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp,
                                               hexRef ? 16 : 10);
                // The digits must be used up and fit 32 bits, so "&#x;", "&#12z;" and an
                // overflowing number are all refused. "&#xE9;" and "&#233;" both give 233.
                if (ec != std::errc() || p != digits.data() + digits.size()) return false;
                appendUtf8(out, cp);
            } else {
                return false;
            }
        }
        return true;
    }
    // Must be called with the cursor on '<'. On success the cursor is just past the element's end;
    // on failure m_error is set and e may be half filled.
    bool element(Element& e, int depth) {
        if (depth > kMaxDepth) return refuse("elements nested too deep");
        ++m_pos; // '<'
        e.name = name();
        if (e.name.empty()) return refuse("an element without a name");
        for (;;) {
            skipSpace();
            if (atEnd()) return refuse("<" + e.name + "> cut short");
            // An empty element has no content or end tag to read, so it returns before the content
            // loop.
            if (starts("/>")) {
                m_pos += 2;
                return true;
            }
            if (m_in[m_pos] == '>') {
                ++m_pos;
                break;
            }
            std::string key = name();
            skipSpace();
            // A stray '/' or '<' in the tag gives an empty key and is refused here, which also
            // keeps the loop from standing still.
            if (key.empty() || atEnd() || m_in[m_pos] != '=')
                return refuse("a broken attribute in <" + e.name + ">");
            ++m_pos;
            skipSpace();
            if (atEnd() || (m_in[m_pos] != '"' && m_in[m_pos] != '\''))
                return refuse("an attribute without quotes in <" + e.name + ">");
            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside.
            const char quote = m_in[m_pos++];
            std::string value;
            // The atEnd test catches a value whose closing quote never comes.
            if (!text(quote, value) || atEnd())
                return refuse("a broken attribute value in <" + e.name + ">");
            ++m_pos;
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        // Content: text, children, comments, up to the end tag.
        for (;;) {
            // Adds to e.text on each round, so "a<!-- x -->b" gives "ab".
            if (!text('<', e.text)) return refuse("a broken text in <" + e.name + ">");
            if (atEnd()) return refuse("<" + e.name + "> is never closed");
            if (starts("</")) {
                m_pos += 2;
                std::string end = name();
                skipSpace();
                // The names must match exactly, case included, so wrongly nested elements are
                // refused rather than repaired.
                if (end != e.name || atEnd() || m_in[m_pos] != '>')
                    return refuse("</" + end + "> closes <" + e.name + ">");
                ++m_pos;
                return true;
            }
            if (starts("<!--")) {
                if (!skipPast("-->")) return refuse("an unended comment");
                continue;
            }
            if (starts("<?")) {
                if (!skipPast("?>")) return refuse("an unended processing instruction");
                continue;
            }
            Element child;
            // No refuse here: the child has already recorded its own, more exact reason.
            if (!element(child, depth + 1)) return false;
            e.children.push_back(std::move(child));
        }
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::string m_error;
};

// DatRom promises its checksums in lower case, while a DAT file may write them in either.
std::string lowerHex(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The exact length is part of the test, so a checksum that is empty or has lost a leading zero
// fails.
bool isHex(std::string_view s, std::size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// A missing or malformed value leaves its field unset instead of failing the file, so one bad
// attribute does not cost the other entries.
DatRom romOf(const Element& r) {
    DatRom rom;
    if (auto* v = r.attribute("name")) rom.name = *v;
    if (auto* v = r.attribute("size")) {
        std::uint64_t n = 0;
        auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        // The whole attribute must be a number: "1474560" is taken, "1440 KB" leaves size unset.
        if (ec == std::errc() && p == v->data() + v->size()) rom.size = n;
    }
    if (auto* v = r.attribute("crc"); v && isHex(*v, 8)) {
        std::uint32_t crc = 0;
        // The result needs no check, since isHex has assured eight hex digits, which fit 32 bits.
        std::from_chars(v->data(), v->data() + v->size(), crc, 16);
        rom.crc32 = crc;
    }
    if (auto* v = r.attribute("md5"); v && isHex(*v, 32)) rom.md5 = lowerHex(*v);
    if (auto* v = r.attribute("sha1"); v && isHex(*v, 40)) rom.sha1 = lowerHex(*v);
    if (auto* v = r.attribute("status")) rom.badDump = *v == "baddump" || *v == "nodump";
    return rom;
}

} // namespace

// Every "[b" is tried, not just the first: in "Game [boot][b1]" the first is followed by 'o' and
// passed over, the second by '1' and counts.
bool DatEntry::badDump() const {
    // TOSEC flags a bad dump "[b]", "[b1]", "[b2 ...]".
    for (std::size_t at = name.find("[b"); at != std::string::npos; at = name.find("[b", at + 1)) {
        // A name that ends in "[b" has no character there; the '\0' matches none of the tests.
        char next = at + 2 < name.size() ? name[at + 2] : '\0';
        if (next == ']' || next == ' ' || std::isdigit(static_cast<unsigned char>(next)))
            return true;
    }
    return std::any_of(roms.begin(), roms.end(), [](const DatRom& r) { return r.badDump; });
}

Result<DatFile> parseDatFile(std::span<const std::uint8_t> bytes) {
    std::string_view in(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The byte order mark is not white space to the parser, which would refuse it as text before
    // the first element.
    if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
    Parser p(in);
    std::optional<Element> root = p.document();
    if (!root) return Status::failure(status::ReadError, "not a DAT file: " + p.error());
    if (root->name != "datafile")
        return Status::failure(status::ReadError,
                               "not a DAT file: its first element is <" + root->name + ">");
    DatFile dat;
    if (const Element* header = root->child("header"))
        if (const Element* n = header->child("name")) dat.name = n->text;
    // Only games directly under the root are taken, in file order. One without any rom still
    // becomes an entry, and elements of other names are ignored.
    for (const Element& g : root->children) {
        if (g.name != "game" && g.name != "machine") continue;
        DatEntry entry;
        if (auto* v = g.attribute("name")) entry.name = *v;
        if (const Element* d = g.child("description")) entry.description = d->text;
        for (const Element& r : g.children)
            if (r.name == "rom") entry.roms.push_back(romOf(r));
        dat.entries.push_back(std::move(entry));
    }
    return dat;
}

} // namespace floppex
