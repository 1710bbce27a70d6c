// The Sheet Design dialog model: showing, reading, arrows, the OK checks and Test.
#include "printing/sheetdesign.h"

#include "listings/textforms.h"

#include <algorithm>
#include <cmath>

namespace floppex {
namespace {

// Edits a label type through texts held per control number. Values go from the type to the texts
// through show, converted to inches if that is the chosen unit, and come back through the read
// functions, which convert to millimetres again. The type itself is always in millimetres and
// belongs to the caller, so whatever is stored there outlasts the dialog. Typing changes only the
// texts; an arrow stores its one field, while Test and OK store the dimensions. OK then checks the
// stored values and lets the user decide about warnings.
constexpr std::size_t kFieldChars = 20;
constexpr double kInch = 25.4;
constexpr double kWidthLimit = 215.0;
constexpr double kMinMargin = 6.0;

bool isDecimalField(int id) {
    return id == sheetid::TopSheet || id == sheetid::LeftSheet || id == sheetid::TopToTop ||
           id == sheetid::LeftToLeft;
}

// Spelled out because the numbers don't run in parallel: arrow 305 belongs to Width, field 114,
// and arrow 306 to Height, field 113. An unknown number gives 0, which arrow ignores.
int fieldOfArrow(int arrowId) {
    switch (arrowId) {
    case sheetid::ArrowTopSheet:
        return sheetid::TopSheet;
    case sheetid::ArrowLeftSheet:
        return sheetid::LeftSheet;
    case sheetid::ArrowTopToTop:
        return sheetid::TopToTop;
    case sheetid::ArrowLeftToLeft:
        return sheetid::LeftToLeft;
    case sheetid::ArrowWidth:
        return sheetid::Width;
    case sheetid::ArrowHeight:
        return sheetid::Height;
    default:
        return 0;
    }
}

// NaN is caught first, as clamp would let it through and lround has no defined value for it.
// Clamping before the cast keeps the result in 16 bits; 44.45 becomes 44.
std::int16_t roundedMm(double mm) {
    if (std::isnan(mm)) return 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(mm, -32768.0, 32767.0)));
}

// The sum is formed in int, so 32767 + 1 can't overflow and is held at 32767.
std::int16_t addClamped(std::int16_t v, int step) {
    return static_cast<std::int16_t>(std::clamp(v + step, -32768, 32767));
}

} // namespace

// Keeps a reference to type and port, so both must outlive the dialog.
SheetDesign::SheetDesign(LabelType& type, Measure measure, UserInterfacePort& port,
                         AlignmentPrinter printAlignment)
    : m_type(type), m_metric(measure == Measure::Metric), m_port(port),
      m_printAlignment(std::move(printAlignment)) {
    showAll();
}

void SheetDesign::show(int id) {
    const LabelType& t = m_type;
    auto length = [&](double mm) { return decimalText(m_metric ? mm : mm / kInch); };
    // Heights and widths are whole millimetres, shown without decimals in metric but with them in
    // inches: 70 mm is about 2.76 inches.
    auto whole = [&](std::int16_t mm) {
        return m_metric ? integerText(mm) : decimalText(mm / kInch);
    };
    switch (id) {
    case sheetid::Name:
        m_fields[id] = t.name.str();
        break;
    case sheetid::Count:
        m_fields[id] = std::to_string(t.count);
        break;
    case sheetid::Across:
        m_fields[id] = std::to_string(t.across);
        break;
    case sheetid::TopSheet:
        m_fields[id] = length(t.ts);
        break;
    case sheetid::LeftSheet:
        m_fields[id] = length(t.ls);
        break;
    case sheetid::TopToTop:
        m_fields[id] = length(t.tt);
        break;
    case sheetid::LeftToLeft:
        m_fields[id] = length(t.ll);
        break;
    case sheetid::Height:
        m_fields[id] = whole(t.h);
        break;
    case sheetid::Width:
        m_fields[id] = whole(t.w);
        break;
    default:
        break;
    }
}

// Also creates the entries of m_fields, without which setText would ignore the fields.
void SheetDesign::showAll() {
    for (int id :
         {sheetid::Name, sheetid::Count, sheetid::Across, sheetid::TopSheet, sheetid::LeftSheet,
          sheetid::TopToTop, sheetid::LeftToLeft, sheetid::Height, sheetid::Width})
        show(id);
    // Sizes 0 to 3 map to buttons 102 to 105, so 2 checks A4. A larger value checks none.
    m_radio = m_type.sheetSize <= 3 ? sheetid::Letter + m_type.sheetSize : 0;
}

std::string SheetDesign::text(int id) const {
    if (id == sheetid::Unit) return m_metric ? "Millimeters" : "Inches";
    auto it = m_fields.find(id);
    return it == m_fields.end() ? std::string() : it->second;
}

void SheetDesign::setText(int id, std::string_view text) {
    // Only fields already shown accept text; the unit field has no entry and can't be overwritten.
    if (m_fields.count(id)) m_fields[id] = std::string(text.substr(0, kFieldChars));
}

void SheetDesign::checkRadio(int id) {
    if (id >= sheetid::Letter && id <= sheetid::SixInch) m_radio = id;
}

std::int16_t fieldInteger(std::string_view text, UserInterfacePort& port) {
    std::optional<std::int16_t> v = textToInteger(text);
    if (!v) port.messageBox(conversionErrorMessage());
    return v.value_or(0);
}

double fieldReal(std::string_view text, UserInterfacePort& port) {
    std::optional<double> v = textToReal(text);
    if (!v) port.messageBox(conversionErrorMessage());
    return v.value_or(0.0);
}

// Unreadable text shows the conversion message and counts as 0 in either unit.
double SheetDesign::readDecimal(int id) {
    double v = fieldReal(text(id), m_port);
    return m_metric ? v : millimetresFromInches(v);
}

std::uint8_t SheetDesign::readByte(int id) {
    // Keeps the low eight bits of the number: 300 is stored as 44 and -1 as 255.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(fieldInteger(text(id), m_port)));
}

std::int16_t SheetDesign::readWholeMm(int id) {
    if (m_metric) return fieldInteger(text(id), m_port);
    // Rounded to the whole millimetres the type holds: 2.75 inches is 69.85 mm and is stored as
    // 70.
    return roundedMm(millimetresFromInches(fieldReal(text(id), m_port)));
}

// Fields are read one after another, so each unreadable one shows its own message and stores 0.
// The texts are not refreshed and stay as typed.
void SheetDesign::storeDimensions() {
    m_type.count = readByte(sheetid::Count);
    m_type.across = readByte(sheetid::Across);
    m_type.tt = readDecimal(sheetid::TopToTop);
    m_type.ll = readDecimal(sheetid::LeftToLeft);
    m_type.h = readWholeMm(sheetid::Height);
    m_type.w = readWholeMm(sheetid::Width);
    m_type.ts = readDecimal(sheetid::TopSheet);
    m_type.ls = readDecimal(sheetid::LeftSheet);
}

void SheetDesign::arrow(int arrowId, int direction) {
    int id = fieldOfArrow(arrowId);
    if (id == 0) return;
    if (isDecimalField(id)) {
        // One millimetre, or a sixteenth of an inch (1.5875 mm) when working in inches.
        double step = (m_metric ? 1.0 : kInch / 16) * direction;
        double* value = id == sheetid::TopSheet    ? &m_type.ts
                        : id == sheetid::LeftSheet ? &m_type.ls
                        : id == sheetid::TopToTop  ? &m_type.tt
                                                   : &m_type.ll;
        *value = readDecimal(id);
        *value += step;
    } else {
        std::int16_t& value = id == sheetid::Height ? m_type.h : m_type.w;
        // Read from the text first, so that the step starts from what the user has typed and not
        // from the older stored value.
        value = readWholeMm(id);
        // Steps by 1 mm in both units, as the type can't hold a fraction here.
        value = addClamped(value, direction);
    }
    show(id);
}

DialogResult SheetDesign::pressOk() {
    m_type.name = text(sheetid::Name);
    storeDimensions();
    // With no button checked the type keeps its sheet size, including one the dialog has no button
    // for.
    if (m_radio != 0) m_type.sheetSize = static_cast<std::uint8_t>(m_radio - sheetid::Letter);

    const LabelType& t = m_type;
    bool warned = false;
    // Records that something was shown and lets the checks go on, so one press of OK reports every
    // problem found.
    auto warn = [&](std::string text, const char* caption) {
        m_port.message(std::move(text), caption);
        warned = true;
    };
    auto shortfall = [&](double missingMm) {
        return m_metric ? decimalText(missingMm) + " mms less than actual"
                        : decimalText(missingMm / kInch) + " inches less than actual";
    };
    // Three labels across at a pitch of 70 mm with a left margin of 6 mm make 216 and warn; two at
    // 75 with 32.5 make 182.5 and pass.
    if (t.across * t.ll + t.ls > kWidthLimit)
        warn("Check Number of labels across, LS and ll", "Width Error");
    if (t.ls < kMinMargin)
        warn("Ensure that label width is at least " + shortfall(kMinMargin - t.ls),
             "Side Margin Error");
    if (t.ts < kMinMargin)
        warn("Ensure that label height is at least " + shortfall(kMinMargin - t.ts),
             "Top Margin Error");
    // Equal values pass, so labels may lie edge to edge.
    if (t.w > t.ll) warn("Check width and left to left dimensions", "Overlapping Labels");
    if (t.h > t.tt) warn("Check height and top to top dimensions", "Overlapping Labels");

    // Asked only after a warning. Any answer but OK keeps the dialog open, yet the values stored
    // above remain in the type.
    if (warned && m_port.message("Save Dimensions as is?", "Warnings Present", Buttons::OkCancel) !=
                      Answer::Ok)
        return m_result = DialogResult::Open;
    return m_result = DialogResult::Ok;
}

void SheetDesign::pressTest() {
    storeDimensions();
    // Without a printer function, Test only stores the dimensions; calling an empty std::function
    // would throw.
    if (m_printAlignment) m_printAlignment(m_type);
}

} // namespace floppex
