// The label designer's rules: tools, handles, drag modes, creating, editing, the clipboard,
// undo, and the picture of the window.
#include "shell/designer.h"

#include "platform/units.h"

#include <algorithm>
#include <cmath>

namespace floppex {

const ToolButtonPlace kDesignerTools[8] = {{designerid::Select, 0, "Select", "Select"},
                                           {designerid::Line, 26, "Line", "Line"},
                                           {designerid::Text, 52, "Text", "Text"},
                                           {designerid::Graphic, 78, "Graphic", "Graphic"},
                                           {designerid::FileBox, 104, "FileBox", "File Box"},
                                           {designerid::Border, 130, "Border", "Border"},
                                           {designerid::Colour, 156, "Color", "Color"},
                                           {designerid::Help, 182, "Help", "Help"}};

namespace {

constexpr int kHandleReach = 25; // a press this near a handle of the selection grabs it
constexpr int kSelectReach = 24; // a click this near an object's handle selects it
constexpr int kPasteOffset = 10;
constexpr Colour kReadoutBackground = 0x00C8C8C8;
constexpr Colour kPanelOutline = 0x00646464;
constexpr Colour kPanelFace = 0x00C0C0C0;
constexpr Colour kPanelShade = 0x00808080;

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundInt(double v) {
    return static_cast<int>(std::lround(v));
}

// The tools that make an object by dragging. Text is not among them, as press() makes a text at
// the click itself.
bool isCreationTool(int tool) {
    return tool == designerid::Line || tool == designerid::Graphic || tool == designerid::FileBox ||
           tool == designerid::Border;
}

DevicePoint dp(Point p) {
    return {p.x, p.y};
}

// The objects in their stored form, one after another in list order. remember() and done() compare
// two of these to tell whether an action changed anything.
std::vector<std::uint8_t> bytesOf(const DesignObjectList& objects) {
    OutStream out;
    for (const auto& o : objects)
        o->store(out);
    return out.bytes();
}

// Puts the two points in order, so a drag up or to the left still gives a rectangle with left <=
// right and top <= bottom.
Rect spanned(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

// Lays out the window in pixels from the label's size in millimetres, then maps the objects to it.
// The sample disk the label is drawn with is made once here, so repaints keep showing the same
// files.
Designer::Designer(LabelDesign& design, int ppiX, int ppiY, std::string homeDir, DateOrder order,
                   UserInterfacePort& port, DesignerDialogs& dialogs, const RandomSource& random)
    : m_design(design), m_caption(design.name.str()), m_resolution(ppiY),
      m_home(std::move(homeDir)), m_order(order), m_port(port), m_dialogs(dialogs),
      m_sample(sampleDisk("Disk Title", m_home, random ? random : defaultRandomSource())) {
    const double sx = pixelsPerMillimetre(ppiX), sy = pixelsPerMillimetre(ppiY);
    // The label starts 15 mm and 72 pixels from the left and 10 mm from the top. At 4 pixels per
    // millimetre, a 70 by 70 mm label has its corner at (132, 40) and its far corner at (412,
    // 320).
    m_label.left = roundInt(15 * sx + 72);
    m_label.top = roundInt(10 * sy);
    m_label.right = m_label.left + roundInt(design.width * sx);
    m_label.bottom = m_label.top + roundInt(design.height * sy);
    m_mapping = {sx, sy, static_cast<double>(m_label.left), static_cast<double>(m_label.top)};
    // The margins again on the far side: the 70 by 70 mm label at 4 pixels per millimetre gives a
    // window of 472 by 400. A low label still gets a height of 316.
    m_windowSize = {roundInt((design.width + 30) * sx + 72),
                    std::max(roundInt((design.height + 20) * sy + 40), 316)};
    mapObjects();
}

// Needed before device coordinates are read or drawn, so press(), paste(), nudge(), undo() and
// paint() call it first or, in undo(), once the old objects are back.
void Designer::mapObjects() {
    // Only objects that were mapped elsewhere (the preview, the printer) meanwhile: a text
    // keeps the extent of its last drawing, which its stored corners do not carry.
    for (const auto& o : m_design.objects) {
        if (o->mapping == m_mapping) {
            o->blank = false;
            continue;
        }
        o->mapToDevice(m_mapping);
    }
}

// The selection's colour, or with no selection the colour that new objects get. The panel shows it
// and the colour dialog starts with it.
Colour Designer::sampleColour() const {
    return m_selection ? m_selection->colour : m_colour;
}

void Designer::select(DesignObject* o) {
    m_selection = o;
}

void Designer::deselect() {
    m_selection = nullptr;
}

// Ends a press: drag mode 2 means that no handle is held (0 moves the selection, 1 drags one of
// its corners or ends), and the tool goes back to Select, so a creation tool serves for one
// object.
void Designer::finishAction() {
    m_dragMode = 2;
    m_tool = designerid::Select;
}

// Must run before an action touches the objects. It puts clones of them on the undo stack,
// dropping the oldest states beyond kDesignerUndoSteps, and keeps their bytes for done() to
// compare.
void Designer::remember() {
    std::vector<std::unique_ptr<DesignObject>> state;
    for (const auto& o : m_design.objects)
        state.push_back(o->clone());
    m_undo.push_back(std::move(state));
    while (m_undo.size() > kDesignerUndoSteps)
        m_undo.pop_front();
    m_before = bytesOf(m_design.objects);
}

// Closes what remember() opened. If the bytes are the same as before, the new undo step is taken
// off again and the design does not count as changed; this covers a cancelled dialog or a move
// that ends where it began.
void Designer::done() {
    if (!m_undo.empty() && bytesOf(m_design.objects) == m_before) {
        m_undo.pop_back();
        return;
    }
    markChanged();
}

void Designer::markChanged() {
    m_changed = true;
    if (m_onChange) m_onChange();
}

// Hands the object's ownership to the caller, and null when the list does not hold it. The order
// of the others stays as it was.
std::unique_ptr<DesignObject> Designer::takeOut(DesignObject* o) {
    auto& items = m_design.objects.items();
    auto it = std::find_if(items.begin(), items.end(), [o](const auto& p) { return p.get() == o; });
    if (it == items.end()) return nullptr;
    std::unique_ptr<DesignObject> out = std::move(*it);
    items.erase(it);
    return out;
}

// Works out the object's stored position from its device corners first. The end of the list is
// drawn last, so a new object lies on top.
void Designer::append(std::unique_ptr<DesignObject> o) {
    o->mapFromDevice(m_mapping);
    m_design.objects.append(std::move(o));
}

void Designer::chooseTool(int id) {
    // No change during a drag, because release() reads m_tool to decide what to make.
    if (id >= designerid::Select && id <= designerid::Border && !m_dragging) m_tool = id;
}

// Starts a drag in one of three ways: a press near a handle of the selection grabs it, the Select
// tool picks an object, and a creation tool sets the first corner. move() then follows the pointer
// and release() carries the action out. A second press during a drag is ignored.
void Designer::press(Point p) {
    if (m_dragging) return;
    mapObjects();
    m_dragging = true;
    m_pressPoint = p;
    if (m_selection) {
        HitResult hit = m_selection->hitTest(dp(p));
        if (m_tool == designerid::Select && hit.distance < kHandleReach) {
            const DeviceRect& r = m_selection->device;
            struct Grab {
                int mode;
                bool line;
                Point anchor, moving;
                DesignerCursor cursor;
            };
            // Indexed by the handle number from hitTest. Handles 0 to 3 are the corners of a box,
            // where the anchor is the opposite corner and stays put; 4 moves a box and 5 a line; 6
            // and 7 are the ends of a line. Handle 0, for example, holds (x1, y2) and drags (x2,
            // y1).
            const Grab grabs[] = {
                {1, false, {r.x1, r.y2}, {r.x2, r.y1}, DesignerCursor::SizeNeSw},
                {1, false, {r.x1, r.y1}, {r.x2, r.y2}, DesignerCursor::SizeNwSe},
                {1, false, {r.x2, r.y2}, {r.x1, r.y1}, DesignerCursor::SizeNwSe},
                {1, false, {r.x2, r.y1}, {r.x1, r.y2}, DesignerCursor::SizeNeSw},
                {0, false, {r.x1, r.y1}, {r.x2, r.y2}, DesignerCursor::Move},
                {0, true, {r.x1, r.y1}, {r.x2, r.y2}, DesignerCursor::Move},
                {1, true, {r.x2, r.y2}, {r.x1, r.y1}, DesignerCursor::SizeWe},
                {1, true, {r.x1, r.y1}, {r.x2, r.y2}, DesignerCursor::SizeWe},
            };
            if (hit.handle >= 0 && hit.handle < 8) {
                const Grab& g = grabs[hit.handle];
                m_dragMode = g.mode;
                m_rubberLine = g.line;
                m_anchor = g.anchor;
                m_moving = g.moving;
                m_cursor = g.cursor;
                return;
            }
        }
        // The press missed the handles or another tool is active, so the selection is dropped; the
        // Select case below may pick the same object again.
        deselect();
    }
    switch (m_tool) {
    case designerid::Select: {
        DesignObject* best = nullptr;
        int bestDistance = kHitFar;
        for (const auto& o : m_design.objects) {
            int d = o->hitTest(dp(p)).distance;
            if (d < bestDistance) { // strictly: of equal distances the earlier object
                bestDistance = d;
                best = o.get();
            }
        }
        // This test uses <= 24 and the one for handles < 25, so 24 is the farthest whole distance
        // that counts in either.
        if (best && bestDistance <= kSelectReach) select(best);
        break;
    }
    case designerid::Text: {
        // The text is made whatever becomes of its dialog.
        remember();
        auto text = std::make_unique<TextObject>(dp(p), m_colour, m_resolution);
        text->mapping = m_mapping;
        m_dialogs.editText(*text);
        append(std::move(text));
        markChanged();
        // The click is the whole action: the button's release may have gone to the dialog.
        m_dragging = false;
        finishAction();
        break;
    }
    default:
        // Both corners start at the press, so a click without a drag leaves them equal, which
        // release() tests for.
        m_anchor = m_moving = p;
        m_cursor = DesignerCursor::Cross;
        m_rubberLine = m_tool == designerid::Line;
        break;
    }
}

// Points outside the label are ignored altogether, so a drag that leaves it stays at the last
// point inside, and the readout keeps its last value.
void Designer::move(Point p) {
    if (p.x < m_label.left || p.x >= m_label.right || p.y < m_label.top || p.y >= m_label.bottom)
        return;
    // Pixels from the label's corner back to millimetres: at 4 pixels per millimetre, 40 pixels in
    // reads 10.
    m_readout = {roundInt((p.x - m_label.left) / m_mapping.scaleX),
                 roundInt((p.y - m_label.top) / m_mapping.scaleY)};
    if (!m_dragging) return;
    if (m_dragMode == 0 && m_selection) {
        // The object itself stays where it is until release(). The offset is taken from the press
        // point each time and not added up from move to move, so rounding cannot build up.
        const DeviceRect& r = m_selection->device;
        const int dx = p.x - m_pressPoint.x, dy = p.y - m_pressPoint.y;
        m_anchor = {r.x1 + dx, r.y1 + dy};
        m_moving = {r.x2 + dx, r.y2 + dy};
    } else {
        m_moving = p;
    }
}

// Uses the last corners from press() and move(), not the point of the release, which may lie
// outside the label.
void Designer::release(Point) {
    if (!m_dragging) return;
    m_dragging = false;
    m_cursor = DesignerCursor::Arrow;
    const Point a = m_anchor, c = m_moving;
    if (m_dragMode == 2) {
        if (isCreationTool(m_tool)) {
            // Nothing has been remembered yet at this point, so a refused drag leaves no undo
            // step. The tool still goes back to Select below.
            if (a.x == c.x) {
                m_port.message("Please click on top left and drag to bottom right", "Error");
            } else {
                remember();
                std::unique_ptr<DesignObject> made;
                switch (m_tool) {
                case designerid::Line:
                    made = std::make_unique<LineObject>(dp(a), dp(c), m_colour);
                    break;
                case designerid::Border:
                    made = std::make_unique<BorderObject>(dp(a), dp(c), m_colour);
                    break;
                case designerid::Graphic:
                    made = std::make_unique<GraphicObject>(dp(a), dp(c));
                    break;
                default: {
                    auto rect =
                        std::make_unique<FileRectObject>(dp(a), dp(c), m_colour, m_resolution);
                    rect->mapping = m_mapping;
                    m_dialogs.editFileRect(*rect); // its answer is not asked
                    made = std::move(rect);
                    break;
                }
                }
                append(std::move(made));
                markChanged();
            }
        }
    } else if (m_selection) {
        // Moving and sizing end alike: the two corners become the object's new bounds, and done()
        // drops the step if they changed nothing.
        remember();
        m_selection->setBounds(dp(a), dp(c));
        done();
    }
    finishAction();
}

void Designer::doubleClick() {
    if (!m_selection) {
        m_port.message("Please Select Label Object", "Nothing Selected");
        return;
    }
    edit(*m_selection);
}

// The dialogs work on the object in place, so the state is remembered before they open. Comparing
// bytes in done(), instead of asking how the dialog ended, also catches a font chosen in a dialog
// that was then cancelled.
void Designer::edit(DesignObject& o) {
    remember();
    switch (o.kind()) {
    case DesignKind::Line:
        m_dialogs.editLine(static_cast<LineObject&>(o));
        break;
    case DesignKind::Border:
        m_dialogs.editBorder(static_cast<BorderObject&>(o));
        break;
    case DesignKind::Text:
        m_dialogs.editText(static_cast<TextObject&>(o));
        break;
    case DesignKind::FileRect:
        m_dialogs.editFileRect(static_cast<FileRectObject&>(o));
        break;
    default:
        break;
    }
    done();
}

void Designer::chooseColour() {
    ColourRequest request;
    request.flags = colourflag::ShowHelp;
    request.helpContext = kDesignerHelpContext;
    request.colour = sampleColour();
    request.custom.fill(kWhite);
    auto answer = m_port.chooseColour(request);
    if (!answer) return;
    // With no selection the answer only sets the colour for new objects. The design is not
    // touched, so there is no undo step.
    if (!m_selection) {
        m_colour = answer->colour;
        return;
    }
    remember();
    m_selection->colour = answer->colour;
    done();
}

void Designer::cut() {
    if (!m_selection || m_dragging) return;
    remember();
    DesignObject* o = m_selection;
    // The object is kept in m_removed and not destroyed, because m_clipboard is a plain pointer to
    // it and paste() still clones from it.
    if (auto owned = takeOut(o)) m_removed.push_back(std::move(owned));
    m_clipboard = o;
    deselect();
    done();
}

// Notes the object itself and takes no copy, so changes made to it before paste() appear in the
// pasted one.
void Designer::copy() {
    if (m_selection) m_clipboard = m_selection;
}

void Designer::paste() {
    if (!m_clipboard || m_dragging) return;
    mapObjects();
    remember();
    auto clone = m_clipboard->clone();
    // The offset is counted from the clipboard's object, not from the last paste, so pasting twice
    // without moving puts both copies in the same place.
    const DeviceRect& r = m_clipboard->device;
    clone->device = {r.x1 + kPasteOffset, r.y1 + kPasteOffset, r.x2 + kPasteOffset,
                     r.y2 + kPasteOffset};
    // Uses the mapping of the clipboard's object, as its device corners belong to that. An object
    // in m_removed is no longer reached by mapObjects().
    clone->mapFromDevice(m_clipboard->mapping);
    DesignObject* placed = clone.get();
    m_design.objects.append(std::move(clone));
    select(placed);
    done();
}

void Designer::deleteSelection() {
    if (!m_selection || m_dragging) return;
    remember();
    // Kept alive like a cut object, since an earlier copy() may have left m_clipboard pointing at
    // it.
    if (auto owned = takeOut(m_selection)) m_removed.push_back(std::move(owned));
    deselect();
    done();
}

void Designer::nudge(int dx, int dy, Step step) {
    if (!m_selection || m_dragging) return;
    mapObjects();
    // Turns millimetres into whole pixels: one step at 4 pixels per millimetre moves the object by
    // 4. Otherwise dx and dy are pixels already.
    if (step == Step::Millimetre) {
        dx = roundInt(dx * m_mapping.scaleX);
        dy = roundInt(dy * m_mapping.scaleY);
    }
    remember();
    // A copy, not a reference, as setBounds() is about to change the object's device corners.
    const DeviceRect r = m_selection->device;
    m_selection->setBounds({r.x1 + dx, r.y1 + dy}, {r.x2 + dx, r.y2 + dy});
    done();
}

// Replaces the whole list with the last remembered clones. The state being left is not remembered,
// so an undo cannot itself be undone.
bool Designer::undo() {
    if (m_undo.empty() || m_dragging) return false;
    auto& items = m_design.objects.items();
    // The current objects go to m_removed, so that m_clipboard stays valid if it points to one of
    // them; clear() then drops the emptied pointers.
    for (auto& o : items)
        m_removed.push_back(std::move(o));
    items.clear();
    for (auto& o : m_undo.back())
        m_design.objects.append(std::move(o));
    m_undo.pop_back();
    // The selection points to an object that is no longer on the label.
    deselect();
    mapObjects();
    markChanged();
    return true;
}

void Designer::paint(Surface& s) {
    mapObjects();
    {
        PenScope pen(s, {PenStyle::Solid, 1, kBlack});
        BrushScope brush(s, Brush::solid(kWhite));
        s.rectangle(m_label);
    }
    paintPanels(s);
    RenderContext ctx{m_port, m_order, m_home};
    const bool grabbed = m_dragging && m_dragMode != 2;
    // Objects show only within the label (a pasted copy may reach past its edge); the
    // handles of the selection stay visible outside.
    const Rect noted = s.clipBox();
    s.setClipRect(m_label);
    // The object being moved or sized is left out; the rubber band stands in for it until
    // release().
    for (const auto& o : m_design.objects)
        if (!(grabbed && o.get() == m_selection)) drawObject(*o, s, *m_sample, ctx);
    s.setClipRect(noted);
    if (m_selection && !grabbed) {
        PenScope pen(s, {PenStyle::Solid, 1, kBlack});
        BrushScope brush(s, Brush::solid(kWhite));
        for (const Handle& h : m_selection->handles())
            s.rectangle({h.point.x - 4, h.point.y - 4, h.point.x + 4, h.point.y + 4});
    }
    if (m_dragging) drawRubberBand(s);
}

// A held handle has already said whether to draw a line or a box; in mode 2 the tool decides, and
// a press with the Select tool draws nothing.
void Designer::drawRubberBand(Surface& s) const {
    bool line = m_rubberLine;
    if (m_dragMode == 2) {
        if (!isCreationTool(m_tool)) return;
        line = m_tool == designerid::Line;
    }
    Rect noted = s.clipBox();
    s.setClipRect(m_label);
    {
        // White in XOR mode inverts what lies beneath, so the band shows on light and dark ground
        // alike.
        MixModeScope mix(s, MixMode::XorPen);
        PenScope pen(s, {PenStyle::Solid, 1, kWhite});
        BrushScope brush(s, Brush::null());
        if (line)
            s.line(m_anchor, m_moving);
        else
            s.rectangle(spanned(m_anchor, m_moving));
    }
    s.setClipRect(noted);
}

void Designer::paintPanels(Surface& s) {
    LogFont helv;
    helv.setFace("helv");
    // Eight points in whole pixels, negative for the height of the letters: at 96 pixels per inch,
    // -768 / 72 gives -10. The font must be in place before the measurements below, which set the
    // panels' sizes.
    helv.height = static_cast<std::int16_t>(-(8 * m_resolution) / 72);
    FontScope font(s, helv);
    const Size text = s.textExtent("x:73  y:73 ");
    const int mm = s.textExtent("MM").width, m = s.textExtent("M").width;
    const int maxChar = s.textMetrics().maxCharWidth;
    const int bottom = m_windowSize.height - 41;
    const Rect readout{0, bottom - 2 * text.height, text.width + 2 * mm, bottom};
    // Wide enough for a colour field of three of the widest characters with an "M" of margin on
    // either side.
    const Rect sample{readout.right, readout.top, readout.right + 3 * maxChar + 2 * m, bottom};
    for (const Rect& r : {readout, sample}) {
        {
            PenScope pen(s, {PenStyle::Solid, 1, kPanelOutline});
            BrushScope brush(s, Brush::solid(kPanelFace));
            s.rectangle(r);
        }
        PenScope pen(s, {PenStyle::Solid, 1, kWhite});
        BrushScope brush(s, Brush::null());
        s.rectangle({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        s.setPen({PenStyle::Solid, 1, kPanelShade});
        const Point shade[3] = {
            {r.left + 3, r.bottom - 3}, {r.left + 3, r.top + 3}, {r.right - 3, r.top + 3}};
        s.polyline(shade);
    }
    {
        PenScope pen(s, {PenStyle::Null, 1, kBlack});
        BrushScope brush(s, Brush::solid(sampleColour()));
        s.rectangle({sample.left + m, sample.top + text.height / 2, sample.left + m + 3 * maxChar,
                     sample.bottom - text.height / 2});
    }
    // move() stores no negative values, so a negative x means that there is no position to show
    // yet.
    if (m_readout.x >= 0) {
        BackgroundColourScope bk(s, kReadoutBackground);
        const int y = readout.top + text.height / 2;
        // The y column starts at a fixed place, measured with a two-digit x, so it does not shift
        // as the digits change.
        const int xAt = mm, yAt = mm + s.textExtent("x:73 ").width;
        // Blanks go first to cover a longer number from before.
        s.textOut({xAt, y}, "         ");
        s.textOut({xAt, y}, "x:" + std::to_string(m_readout.x));
        s.textOut({yAt, y}, "         ");
        s.textOut({yAt, y}, "y:" + std::to_string(m_readout.y));
    }
}

} // namespace floppex
