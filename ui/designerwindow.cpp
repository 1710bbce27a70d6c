// The label designer's widgets. The drawing area hands mouse events to the designer and
// paints what it draws; the label area inside it tells a screen reader about the objects.
#include "ui/designerwindow.h"

#include "ui/reachable.h"

#include "render/qtsurface.h"
#include "ui/picturebuttons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <mutex>

namespace floppex {

// The area the designer draws in: the whole client area below the menu.
class DesignerCanvas : public QWidget {
public:
    // The canvas has exactly the designer's window size in pixels, so a mouse position in the
    // widget is a designer coordinate without conversion. Mouse tracking delivers moves with no
    // button held, which the position readout needs. Strong focus lets both a click and Tab bring
    // the keyboard here.
    DesignerCanvas(DesignerWindow& window, Designer& designer)
        : QWidget(&window), m_window(window), m_designer(designer), m_background(":/pictures/998") {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName("Label design");
        const Size size = designer.windowSize();
        setFixedSize(size.width, size.height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The picture is tiled as a brush; if it could not be loaded, a plain grey fill takes its
        // place. The background has to come first, since the designer draws over it with the same
        // painter.
        if (!m_background.isNull())
            painter.fillRect(rect(), QBrush(m_background));
        else
            painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        QtSurface surface(painter, size());
        m_designer.paint(surface);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Other buttons are ignored at press, release and double click alike, so the designer sees
        // matching pairs from the left button only.
        if (e->button() != Qt::LeftButton) return;
        m_designer.press(at(e));
        m_window.refresh();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The readout is taken before the move to compare it afterwards: a move that neither drags
        // nor changes the readout causes no repaint. Only the canvas is updated here; tools and
        // actions are brought up to date by refresh() at press and release.
        const Point before = m_designer.readout();
        m_designer.move(at(e));
        if (m_designer.dragging() || m_designer.readout() != before) update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        m_designer.release(at(e));
        m_window.refresh();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // Qt sends press, release, double click and release, so the designer has already handled
        // the first click at this place, and one more release follows.
        m_designer.doubleClick();
        m_window.refresh();
    }

private:
    static Point at(const QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        return {p.x(), p.y()};
    }

    DesignerWindow& m_window;
    Designer& m_designer;
    QPixmap m_background;
};

// The label's rectangle, for screen readers: its children are the objects of the design.
// It paints nothing and lets the mouse through to the canvas.
class LabelArea : public QWidget {
public:
    // The area is a child of the canvas, so the label rectangle can be used as its geometry
    // directly. Right and bottom count as exclusive: left 40 and right 300 give a width of 260.
    // The rectangle is read once, here.
    LabelArea(QWidget* canvas, LabelDesign& design, Designer& designer)
        : QWidget(canvas), m_design(design), m_designer(designer) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName("Label area");
        const Rect& r = designer.labelRect();
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // The window's destructor destroys its members, the designer among them, before the base class
    // deletes the child widgets. This destructor therefore may use m_ids but not m_designer.
    ~LabelArea() override {
        for (const auto& [object, id] : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    int objectCount() const { return static_cast<int>(m_design.objects.size()); }
    DesignObject* objectAt(int i) const {
        return i >= 0 && i < objectCount() ? m_design.objects[i].get() : nullptr;
    }
    // Compares addresses and does not read the object, so it can be asked about one that has
    // already been deleted. isValid() and objectsChanged() depend on that.
    int indexOf(const DesignObject* o) const {
        for (int i = 0; i < objectCount(); ++i)
            if (objectAt(i) == o) return i;
        return -1;
    }
    bool selected(const DesignObject* o) const { return m_designer.selection() == o; }
    const DeviceMapping& mapping() const { return m_designer.mapping(); }
    QAccessibleInterface* interfaceFor(DesignObject* o);
    /// Lets go of the interfaces of objects no longer in the design and tells clients.
    void objectsChanged();

private:
    LabelDesign& m_design;
    Designer& m_designer;
    // The ids of the interfaces handed out so far, by object address. An entry has to go when its
    // object leaves the design; otherwise a new object at the same address would get the old
    // interface.
    std::map<const DesignObject*, QAccessible::Id> m_ids;
};

namespace {

const char* kindName(DesignKind kind) {
    switch (kind) {
    case DesignKind::Line:
        return "Line";
    case DesignKind::Border:
        return "Border";
    case DesignKind::Graphic:
        return "Graphic";
    case DesignKind::Text:
        return "Text";
    case DesignKind::FileRect:
        return "File Box";
    default:
        return "Object";
    }
}

// Indexed by the number of a text object's item, so the order has to match that enumeration.
const char* kDiskItems[] = {"Title", "Disk Comments", "Free Space", "Entry Date", "Update Date"};

// Converts a device coordinate to whole millimetres, with scale in device units per millimetre; it
// must not be zero. With origin 100 and scale 4, device 150 gives 12.5, which lround takes to 13.
int mm(int device, double origin, double scale) {
    return static_cast<int>(std::lround((device - origin) / scale));
}

// One object of the design: its kind and where it lies in millimetres.
class DesignObjectAccessible : public QAccessibleInterface {
public:
    DesignObjectAccessible(LabelArea* area, DesignObject* object)
        : m_area(area), m_object(object) {}

    // The object may be gone while a client still holds this interface. Looking its address up in
    // the design settles that without touching it, so text(), rect() and state() ask here before
    // they read m_object.
    bool isValid() const override { return m_area && m_area->indexOf(m_object) >= 0; }
    // A design object is no QObject, so Qt cannot look its interface up by object; the label area
    // registers it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_area ? m_area->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_area ? QAccessible::queryAccessibleInterface(m_area.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return name();
        if (t == QAccessible::Description) return place();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // The corners may come in either order and both ends belong to the object. With x1 50 and
        // x2 20 the left edge is 20 and the width 31. The coordinates are the canvas's, not the
        // label area's, hence the mapping through the parent widget.
        const DeviceRect& r = m_object->device;
        QWidget* canvas = m_area->parentWidget();
        const QPoint topLeft =
            canvas->mapToGlobal(QPoint(std::min(r.x1, r.x2), std::min(r.y1, r.y2)));
        return {topLeft, QSize(std::abs(r.x2 - r.x1) + 1, std::abs(r.y2 - r.y1) + 1)};
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = true;
        s.selected = isValid() && m_area->selected(m_object);
        return s;
    }

private:
    QString name() const {
        QString n = kindName(m_object->kind());
        if (m_object->kind() == DesignKind::Text) {
            // The cast holds only because the kind was checked first. Item 2 gives "Text (Free
            // Space)"; a number outside the table leaves the kind alone.
            const int item = static_cast<int>(static_cast<TextObject*>(m_object)->item());
            if (item >= 0 && item < 5) n += QString(" (%1)").arg(kDiskItems[item]);
        }
        return n + ", " + place();
    }
    QString place() const {
        const DeviceMapping& m = m_area->mapping();
        const DeviceRect& r = m_object->device;
        // Each corner is rounded by itself and the size is taken from the rounded values, so the
        // spoken numbers agree with each other. Edges at 10.4 and 20.6 mm become 10 and 21 and
        // give a width of 11, though the exact width is 10.2.
        const int x1 = mm(r.x1, m.originX, m.scaleX), y1 = mm(r.y1, m.originY, m.scaleY);
        const int x2 = mm(r.x2, m.originX, m.scaleX), y2 = mm(r.y2, m.originY, m.scaleY);
        // A line is told by its two ends, because a place and a size would not say which way it
        // slants.
        if (m_object->kind() == DesignKind::Line)
            return QString("from %1, %2 mm to %3, %4 mm").arg(x1).arg(y1).arg(x2).arg(y2);
        return QString("at %1, %2 mm, %3 by %4 mm")
            .arg(x1)
            .arg(y1)
            .arg(std::abs(x2 - x1))
            .arg(std::abs(y2 - y1));
    }

    QPointer<LabelArea> m_area;
    // Not owned, and valid to read only while isValid() holds.
    DesignObject* m_object;
};

class LabelAreaAccessible : public QAccessibleWidget {
public:
    explicit LabelAreaAccessible(LabelArea* area)
        : QAccessibleWidget(area, QAccessible::Canvas), m_area(area) {}
    int childCount() const override { return m_area->objectCount(); }
    QAccessibleInterface* child(int index) const override {
        DesignObject* o = m_area->objectAt(index);
        return o ? m_area->interfaceFor(o) : nullptr;
    }
    // Comparing pointers works because interfaceFor() returns the same interface for an object
    // each time. The search also registers interfaces for the children it passes.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Searched from the last object to the first, so where two overlap the later one in the
        // design is found.
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }

private:
    LabelArea* m_area;
};

// Qt calls this for objects of many classes. The cast picks the label area out of all plain
// widgets, and nullptr lets Qt go on to its other factories.
QAccessibleInterface* labelAreaInterface(const QString& className, QObject* object) {
    // The area has no meta-object of its own: Qt asks for it as a plain widget.
    if (className == "QWidget")
        if (auto* area = dynamic_cast<LabelArea*>(object)) return new LabelAreaAccessible(area);
    return nullptr;
}

Qt::CursorShape shapeOf(DesignerCursor c) {
    switch (c) {
    case DesignerCursor::Cross:
        return Qt::CrossCursor;
    case DesignerCursor::SizeNeSw:
        return Qt::SizeBDiagCursor;
    case DesignerCursor::SizeNwSe:
        return Qt::SizeFDiagCursor;
    case DesignerCursor::SizeWe:
        return Qt::SizeHorCursor;
    case DesignerCursor::Move:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Logical dots per inch, rounded to a whole number; 96 when there is no parent or no screen to
// ask.
int screenPpi(QWidget* parent, bool vertical) {
    QScreen* screen = parent ? parent->screen() : nullptr;
    if (!screen) return 96;
    return static_cast<int>(
        std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
}

} // namespace

QAccessibleInterface* LabelArea::interfaceFor(DesignObject* o) {
    auto it = m_ids.find(o);
    if (it != m_ids.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new DesignObjectAccessible(this, o);
    // Registration gives the interface to Qt's accessibility cache. From then on it is released
    // through deleteAccessibleInterface() with its id, not with delete.
    m_ids[o] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void LabelArea::objectsChanged() {
    // Interfaces of removed objects are dropped before the event is sent, since a client may
    // answer the event by asking for the children again. erase() returns the next entry, so the
    // loop steps on only when nothing was erased.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (indexOf(it->first) < 0) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = m_ids.erase(it);
        } else {
            ++it;
        }
    }
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

// The order of construction matters. The designer comes first, because the canvas and the label
// area read their sizes from it, and refresh() comes last, because it uses the tools, the actions
// and the canvas.
DesignerWindow::DesignerWindow(LabelDesign& design, UserInterfacePort& port,
                               const DesignerSetup& setup, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_design(design), m_dialogs(this, port, setup.help), m_help(setup.help) {
    static std::once_flag once;
    // The factory serves the whole process, so it is installed once however many designer windows
    // are opened.
    std::call_once(once, [] { QAccessible::installFactory(labelAreaInterface); });
    setObjectName("TDesignWindow");
    keepOnScreen(*this);
    setAttribute(Qt::WA_DeleteOnClose);
    // A positive resolution in the setup wins; otherwise that of the parent's screen is used,
    // separately for each direction.
    const int ppiX = setup.ppiX > 0 ? setup.ppiX : screenPpi(parent, false);
    const int ppiY = setup.ppiY > 0 ? setup.ppiY : screenPpi(parent, true);
    m_designer = std::make_unique<Designer>(design, ppiX, ppiY, setup.homeDir, setup.dateOrder,
                                            port, m_dialogs, setup.random);
    // The listener is installed before the label area is made, hence the test of m_area. The area
    // drops stale interfaces before the outside listener runs.
    m_designer->setChangeListener([this] {
        if (m_area) m_area->objectsChanged();
        if (m_onChange) m_onChange();
    });
    setWindowTitle(QString::fromStdString(m_designer->caption()));
    setWindowIcon(QIcon(QPixmap(":/pictures/Design")));

    m_canvas = new DesignerCanvas(*this, *m_designer);
    setCentralWidget(m_canvas);
    m_area = new LabelArea(m_canvas, design, *m_designer);
    for (const ToolButtonPlace& t : kDesignerTools) {
        auto* b = new ToolButton(t.id, t.picture, t.name, m_canvas);
        b->move(0, t.y);
        // Tools can be reached with Tab, but a click on one leaves the keyboard focus where it
        // was.
        b->setFocusPolicy(Qt::TabFocus);
        // The id is copied into the lambda, since t is only valid during the loop.
        connect(b, &QAbstractButton::clicked, this, [this, id = t.id] { toolClicked(id); });
        m_tools[t.id] = b;
    }

    QMenu* file = menuBar()->addMenu("&File");
    QAction* exit = file->addAction("E&xit", this, &QWidget::close);
    exit->setProperty("commandId", designerid::Exit);
    m_actions[designerid::Exit] = exit;
    QMenu* edit = menuBar()->addMenu("&Edit");
    // Undo and Delete are kept as members and not entered in m_actions, so action() does not find
    // them.
    m_undo = edit->addAction("&Undo", this, [this] {
        m_designer->undo();
        refresh();
    });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    addEditAction(edit, designerid::Cut, "&Cut",
                  {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)},
                  [this] { m_designer->cut(); });
    addEditAction(edit, designerid::Copy, "C&opy",
                  {QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_C)},
                  [this] { m_designer->copy(); });
    addEditAction(edit, designerid::Paste, "&Paste",
                  {QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_V)},
                  [this] { m_designer->paste(); });
    m_delete = edit->addAction("&Delete", this, [this] {
        m_designer->deleteSelection();
        refresh();
    });
    m_delete->setShortcut(QKeySequence(Qt::Key_Delete));

    // The arrow keys move the selection by a pixel, with Shift by a millimetre.
    struct Arrow {
        Qt::Key key;
        int dx, dy;
    };
    for (const Arrow& a : {Arrow{Qt::Key_Left, -1, 0}, Arrow{Qt::Key_Right, 1, 0},
                           Arrow{Qt::Key_Up, 0, -1}, Arrow{Qt::Key_Down, 0, 1}}) {
        // The steps are unit directions, and the designer scales them: Arrow{Qt::Key_Left, -1, 0}
        // is one pixel to the left here and one millimetre with Shift.
        addKey(QKeySequence(a.key),
               [this, a] { m_designer->nudge(a.dx, a.dy, Designer::Step::Pixel); });
        addKey(QKeySequence(Qt::SHIFT | a.key),
               [this, a] { m_designer->nudge(a.dx, a.dy, Designer::Step::Millimetre); });
    }

    // The layout keeps the window at its size hint, which follows from the fixed size of the
    // canvas and the menu bar, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(Designer::windowPosition().x, Designer::windowPosition().y);
    m_canvas->setFocus();
    refresh();
}

DesignerWindow::~DesignerWindow() = default;

QWidget* DesignerWindow::canvas() const {
    return m_canvas;
}

ToolButton* DesignerWindow::toolButton(int id) const {
    auto it = m_tools.find(id);
    return it == m_tools.end() ? nullptr : it->second;
}

QAction* DesignerWindow::action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Adds an edit command that can be found by its id. The refresh() after each run brings the
// enabled states in line with what the command did to the selection.
void DesignerWindow::addEditAction(QMenu* menu, int id, const QString& text,
                                   const QList<QKeySequence>& keys,
                                   const std::function<void()>& run) {
    QAction* a = menu->addAction(text, this, [this, run] {
        run();
        refresh();
    });
    a->setShortcuts(keys);
    a->setProperty("commandId", id);
    m_actions[id] = a;
}

void DesignerWindow::addKey(const QKeySequence& key, const std::function<void()>& run) {
    auto* a = new QAction(this);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, run] {
        run();
        refresh();
    });
    // The action stands in no menu; adding it to the window is what makes its shortcut work,
    // whichever of the window's widgets has the focus.
    addAction(a);
}

void DesignerWindow::toolClicked(int id) {
    // Colour and Help are carried out at once and leave the current tool alone; each other id
    // becomes the tool to use.
    if (id == designerid::Colour)
        m_designer->chooseColour();
    else if (id == designerid::Help) {
        if (m_help) m_help(kDesignerHelpContext);
    } else
        m_designer->chooseTool(id);
    refresh();
}

// Brings tools, actions, cursor and drawing in line with the designer's state. Commands, clicks
// and key moves end here, so a new way to change the designer has to call it too.
void DesignerWindow::refresh() {
    // Only ids up to Border take part: the current tool is disabled and the others enabled.
    // Buttons with higher ids stay enabled and can be pressed repeatedly.
    for (const auto& [id, button] : m_tools)
        if (id <= designerid::Border) button->setEnabled(id != m_designer->currentTool());
    // The lookups expect the three entries to exist: operator[] would insert a null pointer for a
    // missing id, so the menu has to be built before the first refresh().
    m_actions[designerid::Cut]->setEnabled(m_designer->cutEnabled());
    m_actions[designerid::Copy]->setEnabled(m_designer->copyEnabled());
    m_actions[designerid::Paste]->setEnabled(m_designer->pasteEnabled());
    m_undo->setEnabled(m_designer->canUndo());
    m_delete->setEnabled(m_designer->selection() != nullptr);
    m_canvas->setCursor(shapeOf(m_designer->cursor()));
    m_canvas->update();
}

} // namespace floppex
