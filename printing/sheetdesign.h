// The Sheet Design dialog as a model: it edits one label type in place. Its inputs are
// what the user does (typing into a field, a radio button, an arrow, OK, Cancel, Test);
// its outputs are the field texts and the questions it asks through the port.
#pragma once

#include "platform/systemsettings.h"
#include "platform/uiport.h"
#include "printing/labeltypes.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace floppex {

/// A number field of a dialog read as the dialogs read it: the number, or 0 after the
/// conversion message.
std::int16_t fieldInteger(std::string_view text, UserInterfacePort& port);
double fieldReal(std::string_view text, UserInterfacePort& port);

/// Control numbers of the dialog resource "Sheet_Design".
namespace sheetid {
inline constexpr int Name = 101;
inline constexpr int Letter = 102;
inline constexpr int Legal = 103;
inline constexpr int A4 = 104;
inline constexpr int SixInch = 105;
inline constexpr int Count = 107;
inline constexpr int Across = 108;
inline constexpr int TopSheet = 109;   // TS, arrows 301
inline constexpr int LeftSheet = 110;  // LS, arrows 302
inline constexpr int TopToTop = 111;   // tt, arrows 303
inline constexpr int LeftToLeft = 112; // ll, arrows 304
inline constexpr int Height = 113;     // h, arrows 306
inline constexpr int Width = 114;      // w, arrows 305
inline constexpr int Unit = 206;
inline constexpr int ArrowTopSheet = 301;
inline constexpr int ArrowLeftSheet = 302;
inline constexpr int ArrowTopToTop = 303;
inline constexpr int ArrowLeftToLeft = 304;
inline constexpr int ArrowWidth = 305;
inline constexpr int ArrowHeight = 306;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Test = 154;
inline constexpr int Help = 998;
inline constexpr int HelpContext = 101;
} // namespace sheetid

enum class DialogResult { Open, Ok, Cancel };

class SheetDesign {
public:
    /// Prints the alignment sheet for the values on screen (the Test button).
    using AlignmentPrinter = std::function<void(const LabelType&)>;

    /// Opens the dialog on type: shows its values in the fields, in millimetres or inches.
    SheetDesign(LabelType& type, Measure measure, UserInterfacePort& port,
                AlignmentPrinter printAlignment = {});

    bool metric() const { return m_metric; }
    DialogResult result() const { return m_result; }
    const LabelType& type() const { return m_type; }

    /// The text of an edit field (101, 107 to 114) or of the unit field 206.
    std::string text(int id) const;
    /// Typing into an edit field; an edit holds at most 20 characters.
    void setText(int id, std::string_view text);
    /// The checked sheet-size button, 102 to 105, or 0 when none is.
    int checkedRadio() const { return m_radio; }
    void checkRadio(int id);

    /// A click on the upper (adds a step) or lower (subtracts one) arrow 301 to 306. The
    /// field is read and stored into the type first, then changed by a step, stored and
    /// shown: arrow changes stay in the type even when the dialog is cancelled.
    void arrowUp(int arrowId) { arrow(arrowId, +1); }
    void arrowDown(int arrowId) { arrow(arrowId, -1); }

    /// Reads and stores every field, runs the checks and closes with OK unless the user
    /// chooses to correct the warnings; returns the result (Open when still open).
    DialogResult pressOk();
    void pressCancel() { m_result = DialogResult::Cancel; }
    /// Reads and stores the dimensions (not the name or sheet size), unchecked, and prints
    /// the alignment sheet. The dialog stays open.
    void pressTest();

private:
    void show(int id);
    void showAll();
    double readDecimal(int id);
    std::uint8_t readByte(int id);
    std::int16_t readWholeMm(int id);
    void storeDimensions();
    void arrow(int arrowId, int direction);

    LabelType& m_type;
    bool m_metric;
    UserInterfacePort& m_port;
    AlignmentPrinter m_printAlignment;
    std::map<int, std::string> m_fields;
    int m_radio = 0;
    DialogResult m_result = DialogResult::Open;
};

} // namespace floppex
