// The rules of the designer's four edit dialogs.
#include "shell/designdialogs.h"

#include "platform/units.h"
#include "shell/configdialogs.h"

#include <algorithm>

namespace floppex {

namespace {

// The index is the column kind as FileRectOptions stores it, so the order of these names must not
// change.
constexpr const char* kColumnNames[] = {"File Name", "Date", "Size", "Time", "Comments"};

struct SortButton {
    int id;
    FileRectSort sort;
};
// Read in both directions: the FileRectModel constructor looks up the button for a stored sort,
// and ok() the sort for the checked button.
constexpr SortButton kSortButtons[] = {{filerectid::Tree, FileRectSort::Tree},
                                       {filerectid::Name, FileRectSort::Name},
                                       {filerectid::Extension, FileRectSort::Extension},
                                       {filerectid::Size, FileRectSort::Size},
                                       {filerectid::Date, FileRectSort::Date}};

// Turns a list line back into its column kind by comparing the text; an unknown name counts as
// kind 0, File Name.
int kindOfName(const std::string& name) {
    for (int k = 0; k < 5; ++k)
        if (name == kColumnNames[k]) return k;
    return 0;
}

} // namespace

// The model holds button ids, not stored codes. Pen width 1 becomes button 170 and 3 becomes 172;
// ok() undoes the same offsets.
LineEditModel::LineEditModel(LineObject& line)
    : m_line(line), m_style(lineeditid::FirstStyle + line.penStyle),
      m_width(lineeditid::Normal - 1 + line.penWidth) {}

// Each group resets the other where the two would conflict: checking Wide (171) while dashed (163)
// is checked puts the style back to solid (162). An id in neither range changes nothing.
void LineEditModel::check(int id) {
    if (id >= lineeditid::FirstStyle && id <= lineeditid::LastStyle) {
        m_style = id;
        if (id != lineeditid::FirstStyle) m_width = lineeditid::Normal;
    } else if (id >= lineeditid::Normal && id <= lineeditid::ExtraWide) {
        m_width = id;
        if (id != lineeditid::Normal) m_style = lineeditid::FirstStyle;
    }
}

void LineEditModel::ok() {
    m_line.penStyle = static_cast<std::uint8_t>(m_style - lineeditid::FirstStyle);
    m_line.penWidth = static_cast<std::uint8_t>(m_width - lineeditid::Normal + 1);
}

// Band widths count from 2 here, not from 1 as pen widths do: code 2 is button 170 and code 4 is
// button 172.
BorderEditModel::BorderEditModel(BorderObject& border)
    : m_border(border), m_style(borderid::FirstStyle + border.hatchStyle),
      m_width(borderid::Normal - 2 + border.bandWidth) {}

// Style and width are independent for a border, so neither group touches the other.
void BorderEditModel::check(int id) {
    if (id >= borderid::FirstStyle && id <= borderid::LastStyle)
        m_style = id;
    else if (id >= borderid::Normal && id <= borderid::ExtraWide)
        m_width = id;
}

void BorderEditModel::ok() {
    m_border.hatchStyle = static_cast<std::uint8_t>(m_style - borderid::FirstStyle);
    m_border.bandWidth = static_cast<std::uint8_t>(m_width - borderid::Normal + 2);
}

std::string TextFontFields::face() const {
    return std::string(m_font.logFont.face());
}

std::string TextFontFields::size() const {
    return std::to_string(m_font.pointSize);
}

// Fills the request from the current font, so the dialog opens on it, and writes the answer
// straight into the object's font. A cancelled dialog returns before anything is written.
bool TextFontFields::chooseFont(UserInterfacePort& port, int helpContext) {
    LogFont& f = m_font.logFont;
    FontRequest request;
    request.flags = fontflag::ShowHelp | fontflag::InitFromFont;
    request.faceName = std::string(f.face());
    request.pointTenths = m_font.pointSize * 10;
    request.helpContext = helpContext;
    request.weight = f.weight;
    request.italic = f.italic;
    request.underline = f.underline;
    request.strikeOut = f.strikeOut;
    auto answer = port.chooseFont(request);
    if (!answer) return false;
    f.setFace(answer->faceName);
    f.weight = static_cast<std::int16_t>(answer->weight);
    f.italic = answer->italic;
    f.underline = answer->underline;
    f.strikeOut = answer->strikeOut;
    // A font without a resolution is taken as 96 pixels per inch, which also keeps the division
    // below from dividing by zero.
    const int resolution = m_font.resolution > 0 ? m_font.resolution : 96;
    // The height of the letters on the screen the font was chosen for, as the font dialog
    // gives it; the point size follows from it.
    f.height = static_cast<std::int16_t>(
        -heightFromTenths(answer->pointTenths, pixelsPerMillimetre(resolution)));
    m_font.pointSize = static_cast<std::int16_t>((f.height * -72) / resolution);
    return true;
}

// m_font refers to the object's own font, so a chosen font is there without ok(); only the checked
// item waits for it.
DiskInfoModel::DiskInfoModel(TextObject& text, UserInterfacePort& port)
    : m_text(text), m_port(port), m_font(text.font),
      m_item(diskinfoid::FirstItem + text.font.item) {}

void DiskInfoModel::check(int id) {
    if (id >= diskinfoid::FirstItem && id <= diskinfoid::LastItem) m_item = id;
}

void DiskInfoModel::ok() {
    m_text.font.item = static_cast<std::uint8_t>(m_item - diskinfoid::FirstItem);
}

const char* columnName(int kind) {
    return kind >= 0 && kind < 5 ? kColumnNames[kind] : nullptr;
}

// Splits the five column names between the two lists: all start as options, and the stored columns
// then move to the selections in their stored order. Stored kinds 0 and 2 give selections File
// Name and Size, and leave Date, Time and Comments.
FileRectModel::FileRectModel(FileRectObject& rect, UserInterfacePort& port)
    : m_rect(rect), m_port(port), m_font(rect.font), m_sort(filerectid::Tree),
      m_subdirs(rect.options.includeSubdirs != 0), m_archives(rect.options.includeArchives != 0) {
    for (const char* name : kColumnNames)
        m_options.emplace_back(name);
    const FileRectOptions& o = rect.options;
    // The stored count may exceed the array, so it is cut to the array's length before it is used
    // as an index.
    const int chosen = std::min<int>(o.columnCount, static_cast<int>(o.columns.size()));
    for (int i = 0; i < chosen; ++i) {
        const char* name = columnName(o.columns[static_cast<std::size_t>(i)]);
        auto it = name ? std::find(m_options.begin(), m_options.end(), name) : m_options.end();
        // Skips a kind with no name, and a repeated one too, since its name has already left
        // m_options.
        if (it == m_options.end()) continue;
        m_selections.push_back(*it);
        m_options.erase(it);
    }
    for (const SortButton& b : kSortButtons)
        if (b.sort == o.sortKind) m_sort = b.id;
}

// The name is copied to the other list before it is erased, so a name is in exactly one list at a
// time.
void FileRectModel::add(int line) {
    if (line < 0 || line >= static_cast<int>(m_options.size())) return;
    m_selections.push_back(m_options[static_cast<std::size_t>(line)]);
    m_options.erase(m_options.begin() + line);
}

void FileRectModel::remove(int line) {
    if (line < 0 || line >= static_cast<int>(m_selections.size())) return;
    m_options.push_back(m_selections[static_cast<std::size_t>(line)]);
    m_selections.erase(m_selections.begin() + line);
}

void FileRectModel::checkSort(int id) {
    for (const SortButton& b : kSortButtons)
        if (b.id == id) m_sort = id;
}

void FileRectModel::ok() {
    FileRectOptions& o = m_rect.options;
    for (const SortButton& b : kSortButtons)
        if (b.id == m_sort) o.sortKind = b.sort;
    o.includeSubdirs = m_subdirs ? 1 : 0;
    o.includeArchives = m_archives ? 1 : 0;
    // Clears the slots past the chosen columns, so no earlier choice stays in the stored options.
    // It also leaves kind 0 in the first slot, which the empty case below relies on for its File
    // Name column.
    o.columns.fill(0);
    if (m_selections.empty()) {
        o.columnCount = 1; // File Name
        return;
    }
    o.columnCount = static_cast<std::uint8_t>(m_selections.size());
    for (std::size_t i = 0; i < m_selections.size() && i < o.columns.size(); ++i)
        o.columns[i] = static_cast<std::uint8_t>(kindOfName(m_selections[i]));
}

} // namespace floppex
