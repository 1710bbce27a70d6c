// The label designer (TDesignWindow) without its widgets: the tools, the selection with its
// handles, the drag modes and the rubber band, creating objects, Edit by kind, colour,
// Cut/Copy/Paste with their graying, the keys that move, delete and undo, the window's
// size and the picture of the label area, the position read-out and the colour sample.
// Mouse and key events go in; what the window draws comes out on a Surface.
#pragma once

#include "diskread/scanner.h"
#include "labels/designs.h"
#include "labels/render.h"
#include "platform/surface.h"
#include "platform/uiport.h"
#include "shell/designdialogs.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace floppex {

namespace designerid {
inline constexpr int Exit = 108;
inline constexpr int Cut = 201;
inline constexpr int Copy = 202;
inline constexpr int Paste = 203;
// The tool buttons: the tools, then the colour dialog and help.
inline constexpr int Select = 201;
inline constexpr int Line = 202;
inline constexpr int Text = 203;
inline constexpr int Graphic = 204;
inline constexpr int FileBox = 205;
inline constexpr int Border = 206;
inline constexpr int Colour = 208;
inline constexpr int Help = 998;
} // namespace designerid

/// The tool buttons in their column: id, top, picture pair and the name a screen reader says.
struct ToolButtonPlace {
    int id;
    int y;
    const char* picture;
    const char* name;
};
extern const ToolButtonPlace kDesignerTools[8];

/// The four edit dialogs as the window runs them, modally on an object.
class DesignerDialogs {
public:
    virtual ~DesignerDialogs() = default;
    /// True when the dialog was closed with OK (its model stored the fields).
    virtual bool editLine(LineObject& line) = 0;
    virtual bool editBorder(BorderObject& border) = 0;
    virtual bool editText(TextObject& text) = 0;
    virtual bool editFileRect(FileRectObject& rect) = 0;
};

enum class DesignerCursor { Arrow, Cross, SizeNeSw, SizeNwSe, SizeWe, Move };

class Designer {
public:
    /// Edits design for a screen of ppiX x ppiY pixels per inch; objects are drawn for a
    /// sample disk titled "Disk Title" (its sizes and dates from random). The caller keeps
    /// design, port and dialogs alive.
    Designer(LabelDesign& design, int ppiX, int ppiY, std::string homeDir, DateOrder order,
             UserInterfacePort& port, DesignerDialogs& dialogs, const RandomSource& random = {});

    // The window.
    const std::string& caption() const { return m_caption; }
    /// At (80, 90), not resizable: (label width + 30) x scale X + 72 wide,
    /// (label height + 20) x scale Y + 40 high but at least 316.
    static Point windowPosition() { return {80, 90}; }
    Size windowSize() const { return m_windowSize; }
    const Rect& labelRect() const { return m_label; }
    const DeviceMapping& mapping() const { return m_mapping; }

    // The state the window shows.
    int currentTool() const { return m_tool; }
    DesignObject* selection() const { return m_selection; }
    bool dragging() const { return m_dragging; }
    int dragMode() const { return m_dragMode; }
    DesignerCursor cursor() const { return m_cursor; }
    Colour currentColour() const { return m_colour; }
    /// The colour the sample shows: the selection's, else the current colour.
    Colour sampleColour() const;
    bool cutEnabled() const { return m_selection != nullptr; }
    bool copyEnabled() const { return m_selection != nullptr; }
    bool pasteEnabled() const { return m_clipboard != nullptr; }
    /// The read-out's last values, (-1, -1) until the mouse first crosses the label.
    Point readout() const { return m_readout; }
    bool canUndo() const { return !m_undo.empty(); }
    /// True once the design has changed in this window.
    bool changed() const { return m_changed; }

    // Events, in device pixels of the window.
    void chooseTool(int id);
    void press(Point p);
    void move(Point p);
    void release(Point p);
    void doubleClick();
    /// The colour button: the colour dialog with 16 white custom colours and its help.
    void chooseColour();
    void cut();
    void copy();
    void paste();
    /// Delete: the selection leaves the design without going to the clipboard.
    void deleteSelection();
    /// What an arrow key moves the selection by: a pixel, or with Shift a millimetre.
    enum class Step { Pixel, Millimetre };
    /// An arrow key: the selection moves by (dx, dy) steps.
    void nudge(int dx, int dy, Step step);
    /// Takes back the last change of the design; false when there is none.
    bool undo();

    /// Draws the label area with the objects for the sample disk, the selection's handles,
    /// the read-out, the colour sample and, while dragging, the rubber band in XOR. The
    /// objects are mapped to the designer first, so a design printed or previewed meanwhile
    /// is drawn where it is edited.
    void paint(Surface& s);

    /// Called whenever the design changes (the label centre counts it as changed).
    void setChangeListener(std::function<void()> f) { m_onChange = std::move(f); }

private:
    void mapObjects();
    void select(DesignObject* o);
    void deselect();
    void finishAction();
    /// Keeps the design as it is for undo; done() drops that again when nothing changed.
    void remember();
    void done();
    void markChanged();
    std::unique_ptr<DesignObject> takeOut(DesignObject* o);
    void append(std::unique_ptr<DesignObject> o);
    void edit(DesignObject& o);
    void paintPanels(Surface& s);
    void drawRubberBand(Surface& s) const;

    LabelDesign& m_design;
    std::string m_caption;
    int m_resolution;
    DeviceMapping m_mapping;
    Rect m_label;
    Size m_windowSize;
    std::string m_home;
    DateOrder m_order;
    UserInterfacePort& m_port;
    DesignerDialogs& m_dialogs;
    std::unique_ptr<DiskRecord> m_sample;

    int m_tool = designerid::Select;
    bool m_dragging = false;
    Point m_pressPoint;
    Point m_anchor;
    Point m_moving;
    int m_dragMode = 2; // 2 idle or creating, 1 resizing, 0 moving
    bool m_rubberLine = false;
    DesignerCursor m_cursor = DesignerCursor::Arrow;
    DesignObject* m_selection = nullptr;
    DesignObject* m_clipboard = nullptr;
    Colour m_colour = kBlack;
    Point m_readout{-1, -1};
    // Objects that left the design (cut, deleted, undone): kept for the window's life, so
    // that the clipboard never refers to a destroyed object.
    std::vector<std::unique_ptr<DesignObject>> m_removed;
    // Earlier states of the design, the latest last: clones of its objects.
    std::deque<std::vector<std::unique_ptr<DesignObject>>> m_undo;
    std::vector<std::uint8_t> m_before; // the design's bytes at the last remember()
    bool m_changed = false;
    std::function<void()> m_onChange;
};

/// Undo keeps at least this many changes.
inline constexpr std::size_t kDesignerUndoSteps = 20;

} // namespace floppex
