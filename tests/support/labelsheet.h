// Label types for the tests, built from their geometry the way the Label Type dialog
// leaves them: every field set and the First Label positions filled from across and count.
#pragma once

#include "printing/labeltypes.h"

#include <cstdint>
#include <string_view>

namespace floppex::test {

/// The fields of a LabelType in its own order, millimetres throughout: tt and ll the
/// pitch down and across, h x w one label, ts and ls the first label's corner.
struct SheetGeometry {
    /// Empty keeps the type's default name.
    std::string_view name = {};
    int across = 0;
    int count = 0;
    double tt = 0.0;
    double ll = 0.0;
    int h = 0;
    int w = 0;
    double ts = 0.0;
    double ls = 0.0;
    SheetSize sheetSize = SheetSize::Letter;
};

inline LabelType labelSheet(const SheetGeometry& g) {
    LabelType t;
    if (!g.name.empty()) t.name = g.name;
    t.across = static_cast<std::uint8_t>(g.across);
    t.count = static_cast<std::uint8_t>(g.count);
    t.tt = g.tt;
    t.ll = g.ll;
    t.h = static_cast<std::int16_t>(g.h);
    t.w = static_cast<std::int16_t>(g.w);
    t.ts = g.ts;
    t.ls = g.ls;
    t.sheetSize = static_cast<std::uint8_t>(g.sheetSize);
    fillPositionMap(t);
    return t;
}

} // namespace floppex::test
