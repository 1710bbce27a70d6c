// Label types: position map and label.typ.
#include "printing/labeltypes.h"

#include "labels/real48.h"
#include "platform/atomicfile.h"

#include <algorithm>
#include <filesystem>

namespace floppex {

// Derives the First Label map from a type's across and count, and turns lists of types into the
// bytes of label.typ and back. Loading and saving share the list reader and writer with the
// in-memory decode and encode. The bytes carry no field names, so reader and writer must handle
// the fields in the same order and widths.
bool LabelType::hasMarkedPosition() const {
    return std::any_of(map.begin(), map.end(), [](bool b) { return b; });
}

void fillPositionMap(LabelType& t) {
    t.map.fill(false);
    // k counts labels on the sheet, not map entries. With across 3 and count 9 it runs 3, 6, 9 and
    // three rows are marked; with count 10 it passes from 9 to 12 and all six rows are. With
    // across 5 each row marks three entries but adds 5.
    int k = 0;
    int shown = std::min<int>(t.across, kMapColumns);
    for (int row = 1; row <= kMapRows; ++row) {
        for (int c = 1; c <= shown; ++c)
            t.map[static_cast<std::size_t>((row - 1) * kMapColumns + c - 1)] = true;
        k += t.across;
        if (k == t.count) break;
    }
}

void writeLabelType(OutStream& out, const LabelType& t) {
    if (!out.typeNumber(stype::LabelType)) return;
    out.text(t.name);
    out.u8(t.across);
    out.u8(t.count);
    writeReal48(out, t.tt);
    writeReal48(out, t.ll);
    out.i16(t.h);
    out.i16(t.w);
    writeReal48(out, t.ts);
    writeReal48(out, t.ls);
    out.u8(t.sheetSize);
    for (bool b : t.map)
        out.u8(b ? 1 : 0);
}

bool readLabelType(InStream& in, LabelType& t) {
    std::uint16_t type = in.typeNumber();
    // Testing ok() first keeps an earlier stream error from being replaced by the wrong-type
    // status.
    if (in.ok() && type != stype::LabelType) in.fail(status::GetError);
    if (!in.ok()) return false;
    in.text(t.name);
    t.across = in.u8();
    t.count = in.u8();
    t.tt = readReal48(in);
    t.ll = readReal48(in);
    t.h = in.i16();
    t.w = in.i16();
    t.ts = readReal48(in);
    t.ls = readReal48(in);
    t.sheetSize = in.u8();
    for (bool& b : t.map)
        b = in.u8() != 0;
    // The fields are read without separate checks, so on false t may be partly filled.
    return in.ok();
}

int readLabelTypeList(InStream& in, LabelTypeList& list) {
    std::uint16_t type = in.typeNumber();
    if (in.ok() && type != stype::LabelTypeList) in.fail(status::GetError);
    ListHeader h;
    if (!in.ok() || !in.listHeader(h, typformat::kRecordSize)) return in.status();
    list.setStoredHeader(h.count, h.capacity, h.growth);
    for (int i = 0; i < h.count; ++i) {
        auto t = std::make_unique<LabelType>();
        if (!readLabelType(in, *t)) return in.status();
        // Sorted, unique files come back as they were; any other keeps the search sound.
        list.insert(t);
    }
    // The flag's value is dropped, but the read still counts towards the returned status.
    in.u8(); // the duplicates flag of the sorted list
    return in.status();
}

void writeLabelTypeList(OutStream& out, const LabelTypeList& list) {
    out.listHeader(stype::LabelTypeList, list.size(), list.capacity(), list.growth());
    for (const auto& t : list)
        writeLabelType(out, *t);
    out.u8(0);
}

int decodeLabelTypes(std::span<const std::uint8_t> bytes, LabelTypeList& list) {
    InStream in(bytes);
    return readLabelTypeList(in, list);
}

std::vector<std::uint8_t> encodeLabelTypes(const LabelTypeList& list) {
    OutStream out;
    writeLabelTypeList(out, list);
    return out.bytes();
}

std::string labelTypePath(const std::string& homeDir) {
    return homeDir + "/" + kLabelTypeFile;
}

LabelFileRead loadLabelTypes(const std::string& homeDir, LabelTypeList& list) {
    return loadLabelFile(
        labelTypePath(homeDir), "label types", list,
        [](std::span<const std::uint8_t> b, LabelTypeList& l) { return decodeLabelTypes(b, l); });
}

Status saveLabelTypes(const std::string& homeDir, const LabelTypeList& list) {
    OutStream out;
    writeLabelTypeList(out, list);
    return out.commit(labelTypePath(homeDir));
}

} // namespace floppex
