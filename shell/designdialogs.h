// The edit dialogs of the label designer without their widgets: Line Characteristics
// (LineEdit), Border Characteristics (BorderEdit), Disk Info Text (DiskInfo) and File
// Rectangle Design (FileRect). Each works on its object's fields, checks its radio buttons
// by their rules and stores only on OK.
#pragma once

#include "labels/designs.h"
#include "platform/uiport.h"

#include <string>
#include <vector>

namespace floppex {

namespace lineeditid {
inline constexpr int FirstStyle = 162; // 162 solid, 163 dashed, 164 dotted, 165 dash-dot
inline constexpr int LastStyle = 165;
inline constexpr int Normal = 170;
inline constexpr int Wide = 171;
inline constexpr int ExtraWide = 172;
inline constexpr int FirstStylePicture = 180; // 180 to 183 show the styles
} // namespace lineeditid

namespace borderid {
inline constexpr int FirstStyle = 180; // hatch styles 0 to 5
inline constexpr int LastStyle = 185;
inline constexpr int Normal = 170; // band width code 2
inline constexpr int Wide = 171;
inline constexpr int ExtraWide = 172;
inline constexpr int FirstStylePicture = 400; // 400 to 405 show the hatches
} // namespace borderid

namespace diskinfoid {
inline constexpr int FirstItem = 102; // Title, Disk Comments, Free Space, Entry Date, Update Date
inline constexpr int LastItem = 106;
inline constexpr int Face = 157;
inline constexpr int Fonts = 158;
inline constexpr int Size = 159;
inline constexpr int Help = 998;
inline constexpr int HelpContext = 104;
} // namespace diskinfoid

namespace filerectid {
inline constexpr int Options = 101;    // the columns not chosen
inline constexpr int Selections = 102; // the chosen columns, in order
inline constexpr int Remove = 104;     // "<<<"
inline constexpr int Add = 211;        // ">>>"
inline constexpr int Tree = 105;
inline constexpr int Name = 106;
inline constexpr int Extension = 107;
inline constexpr int Size = 108;
inline constexpr int Date = 115;
inline constexpr int Archives = 113;
inline constexpr int Subdirectories = 114;
inline constexpr int HelpContext = 103;
} // namespace filerectid

/// The help context of the designer's Help button.
inline constexpr int kDesignerHelpContext = 102;

class LineEditModel {
public:
    explicit LineEditModel(LineObject& line);
    int checkedStyle() const { return m_style; }
    int checkedWidth() const { return m_width; }
    /// Checks a radio button: a wide line is solid, and a dashed, dotted or dash-dot line is
    /// of normal width, so the other group follows.
    void check(int id);
    void ok();

private:
    LineObject& m_line;
    int m_style;
    int m_width;
};

class BorderEditModel {
public:
    explicit BorderEditModel(BorderObject& border);
    int checkedStyle() const { return m_style; }
    int checkedWidth() const { return m_width; }
    void check(int id);
    void ok();

private:
    BorderObject& m_border;
    int m_style;
    int m_width;
};

/// The font fields of DiskInfo and FileRect: the face and the point size of a TextFont, and
/// the Fonts button, whose choice the font takes at once (also when the dialog is then
/// cancelled).
class TextFontFields {
public:
    explicit TextFontFields(TextFont& font) : m_font(font) {}
    std::string face() const;
    std::string size() const;
    /// The font dialog (screen fonts, help shown at helpContext, starting with the font);
    /// true when a font was chosen.
    bool chooseFont(UserInterfacePort& port, int helpContext);

private:
    TextFont& m_font;
};

class DiskInfoModel {
public:
    DiskInfoModel(TextObject& text, UserInterfacePort& port);
    int checkedItem() const { return m_item; }
    void check(int id);
    TextFontFields& font() { return m_font; }
    bool chooseFont() { return m_font.chooseFont(m_port, diskinfoid::HelpContext); }
    void ok();

private:
    TextObject& m_text;
    UserInterfacePort& m_port;
    TextFontFields m_font;
    int m_item;
};

/// "File Name", "Date", "Size", "Time", "Comments" for column kinds 0 to 4.
const char* columnName(int kind);

class FileRectModel {
public:
    FileRectModel(FileRectObject& rect, UserInterfacePort& port);
    /// List 101, the columns not chosen, and list 102, the chosen ones in order.
    const std::vector<std::string>& options() const { return m_options; }
    const std::vector<std::string>& selections() const { return m_selections; }
    /// ">>>": the line of list 101 to the end of list 102; "<<<" the other way. A line out
    /// of range (nothing selected) moves nothing.
    void add(int optionsLine);
    void remove(int selectionsLine);
    int checkedSort() const { return m_sort; }
    void checkSort(int id);
    bool subdirectories() const { return m_subdirs; }
    bool archives() const { return m_archives; }
    void setSubdirectories(bool on) { m_subdirs = on; }
    void setArchives(bool on) { m_archives = on; }
    TextFontFields& font() { return m_font; }
    bool chooseFont() { return m_font.chooseFont(m_port, filerectid::HelpContext); }
    /// Stores the sort, the includes and the columns of list 102; an empty list gives one
    /// File Name column.
    void ok();

private:
    FileRectObject& m_rect;
    UserInterfacePort& m_port;
    TextFontFields m_font;
    std::vector<std::string> m_options;
    std::vector<std::string> m_selections;
    int m_sort;
    bool m_subdirs;
    bool m_archives;
};

} // namespace floppex
