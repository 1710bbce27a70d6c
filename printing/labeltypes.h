// Label types: the geometry of a sheet of labels, the position map of the First Label
// grid, and the file label.typ.
//
// label.typ is one LabelTypeList object:
//   u16 type 1016 | i16 count | i16 capacity | i16 growth | count x (u16 type 1006 | 70 bytes)
//   | u8 duplicates flag 0
// with the 70 bytes of a type at these offsets:
#pragma once

#include "catalogue/stream.h"
#include "labels/designs.h"
#include "labels/sortedlist.h"
#include "platform/fixedtext.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace floppex {

namespace typformat {
inline constexpr std::size_t kName = 0; // 21 bytes
inline constexpr std::size_t kAcross = 21;
inline constexpr std::size_t kCount = 22;
inline constexpr std::size_t kTopToTop = 23;   // real48 tt
inline constexpr std::size_t kLeftToLeft = 29; // real48 ll
inline constexpr std::size_t kHeight = 35;     // i16 h
inline constexpr std::size_t kWidth = 37;      // i16 w
inline constexpr std::size_t kTopSheet = 39;   // real48 TS
inline constexpr std::size_t kLeftSheet = 45;  // real48 LS
inline constexpr std::size_t kSheetSize = 51;
inline constexpr std::size_t kMap = 52; // 18 bytes, row by row, 3 per row
inline constexpr std::size_t kTypeSize = 70;
inline constexpr std::size_t kRecordSize = 2 + kTypeSize;
} // namespace typformat

inline constexpr int kMapRows = 6;
inline constexpr int kMapColumns = 3;
inline constexpr int kMapSize = kMapRows * kMapColumns;

/// Sheet sizes: recorded and shown, used by no computation.
enum class SheetSize : std::uint8_t { Letter = 0, Legal = 1, A4 = 2, SixInch = 3 };

struct LabelType {
    FixedText<21> name{"New"};
    std::uint8_t across = 0;
    std::uint8_t count = 0;
    double tt = 0.0;    // top of label to top of the label below, mm
    double ll = 0.0;    // left of label to left of the label to the right, mm
    std::int16_t h = 0; // label height, whole mm
    std::int16_t w = 0; // label width, whole mm
    double ts = 0.0;    // top of sheet to top of the first label, mm
    double ls = 0.0;    // left of sheet to left of the first label, mm
    std::uint8_t sheetSize = 0;
    /// Entry 3 * (row - 1) + (column - 1) tells whether position (row, column) exists.
    std::array<bool, kMapSize> map{};

    bool marks(int row, int column) const {
        return row >= 1 && row <= kMapRows && column >= 1 && column <= kMapColumns &&
               map[static_cast<std::size_t>((row - 1) * kMapColumns + column - 1)];
    }
    bool hasMarkedPosition() const;
};

/// Fills the map from across and count: whole rows of across positions from the top
/// until the labels of the rows reach count exactly, else all six rows. The map has
/// three columns: a row of a sheet with more than three across marks its first three,
/// and counts all of its labels.
void fillPositionMap(LabelType& type);

using LabelTypeList = SortedNameList<LabelType>;

void writeLabelType(OutStream& out, const LabelType& t);
/// Reads one LabelType object (type number included); false and a stream status on damage.
bool readLabelType(InStream& in, LabelType& t);
/// Reads a LabelTypeList object; the types read before a fault stay in list.
int readLabelTypeList(InStream& in, LabelTypeList& list);
void writeLabelTypeList(OutStream& out, const LabelTypeList& list);

int decodeLabelTypes(std::span<const std::uint8_t> bytes, LabelTypeList& list);
std::vector<std::uint8_t> encodeLabelTypes(const LabelTypeList& list);

inline constexpr const char* kLabelTypeFile = "label.typ";
std::string labelTypePath(const std::string& homeDir);

/// Reads label.typ of the home directory into list (which should be empty). A missing
/// file is an empty list; a damaged one leaves the list empty and says why.
LabelFileRead loadLabelTypes(const std::string& homeDir, LabelTypeList& list);
/// Writes label.typ anew, atomically.
Status saveLabelTypes(const std::string& homeDir, const LabelTypeList& list);

} // namespace floppex
