// Offsets and sizes of label.des. The file is one LabelDesignList object:
//
//   list      u16 type 1017 | i16 count | i16 capacity | i16 growth | designs...
//             | u8 duplicates flag 0
//   design    u16 type 1007 | name[21] | i16 height | i16 width | u16 type 50 |
//             i16 count | i16 capacity | i16 growth | objects...
//   object    u16 type 1010..1015 | u32 colour | real48 x1 | y1 | x2 | y2 | kind part
//   kind part 1011 pen style, pen width | 1012 hatch, band code | 1014 TextFont |
//             1015 TextFont, FileRectOptions | 1010 and 1013 nothing
//   TextFont  u8 item | LOGFONT (i16 height, width, escapement, orientation, weight;
//             u8 italic, underline, strike-out, charset, out prec, clip prec, quality,
//             pitch and family; face[32]) | i16 point size | i16 resolution
#pragma once

#include <cstddef>

namespace floppex::desformat {

inline constexpr std::size_t kListHeader = 8;
inline constexpr std::size_t kDupFlag = 1;

inline constexpr std::size_t kNameWidth = 21;
inline constexpr std::size_t kDesignName = 2;
inline constexpr std::size_t kDesignHeight = 23;
inline constexpr std::size_t kDesignWidth = 25;
inline constexpr std::size_t kDesignObjectList = 27;
inline constexpr std::size_t kDesignObjects = 35;
/// A design with no objects.
inline constexpr std::size_t kDesignMinSize = kDesignObjects;

inline constexpr std::size_t kObjColour = 2;
inline constexpr std::size_t kObjCorner1X = 6;
inline constexpr std::size_t kObjCorner1Y = 12;
inline constexpr std::size_t kObjCorner2X = 18;
inline constexpr std::size_t kObjCorner2Y = 24;
inline constexpr std::size_t kObjKindPart = 30;
/// The base record and a GraphicObject.
inline constexpr std::size_t kObjMinSize = kObjKindPart;
inline constexpr std::size_t kLineSize = 32;
inline constexpr std::size_t kBorderSize = 32;
inline constexpr std::size_t kTextSize = 85;
inline constexpr std::size_t kFileRectSize = 95;

inline constexpr std::size_t kTextFontSize = 55;
inline constexpr std::size_t kLogFontSize = 50;
inline constexpr std::size_t kFaceNameWidth = 32;
inline constexpr std::size_t kFileRectOptionsSize = 10;
inline constexpr std::size_t kColumnKinds = 6;

} // namespace floppex::desformat
