// Design objects and label.des: the file read and written byte for byte, mapping between
// millimetres and device pixels, bounds, hit-testing, cloning and the sorted design list.
#include "labels/designs.h"
#include "support/labelbytes.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// The scale is in pixels per millimetre: 96 / 25.4 is about 3.78, so 10 mm spans about 37.8 pixels
// before rounding. The two zeros are the origin.
DeviceMapping screen96() {
    return {96 / 25.4, 96 / 25.4, 0, 0};
}

// The downcast is checked at run time, so a decoder that builds the wrong kind of object for a
// record type is reported here. The reference is borrowed; the object stays with its list.
template <class T> T& as(DesignObject& o) {
    auto* p = dynamic_cast<T*>(&o);
    EXPECT_NE(p, nullptr);
    return *p;
}

} // namespace

// The two halves complement each other: the field comparisons show that each value lands in the
// right member, and the re-encoding at the end shows that no stored byte is dropped, even one that
// no assertion looks at.
TEST(LabelDesFile, ReadsEveryFieldAndWritesTheSameBytes) {
    Bytes file = twoDesignFile();
    LabelDesignList list;
    ASSERT_EQ(decodeLabelDesigns(file, list), status::Ok);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.capacity(), 10);
    EXPECT_EQ(list.growth(), 5);

    LabelDesign& d = list[0];
    EXPECT_EQ(d.name.view(), "Disk");
    EXPECT_EQ(d.height, 51);
    EXPECT_EQ(d.width, 90);
    ASSERT_EQ(d.objects.size(), 4);

    auto& line = as<LineObject>(*d.objects[0]);
    EXPECT_EQ(line.kind(), DesignKind::Line);
    EXPECT_EQ(line.colour, 0u);
    // 10, 5 and 30 fit the real48 mantissa exactly, so these corners can be compared for equality.
    EXPECT_EQ(line.corner1, (MmPoint{10, 5}));
    EXPECT_EQ(line.corner2, (MmPoint{30, 5}));
    EXPECT_EQ(line.penStyle, 0);
    EXPECT_EQ(line.penWidth, 1);

    auto& border = as<BorderObject>(*d.objects[1]);
    EXPECT_EQ(border.colour, 0xFFu);
    EXPECT_EQ(border.hatchStyle, 4);
    EXPECT_EQ(border.bandWidth, 3);
    // 25.4 has no finite binary form and real48 keeps fewer mantissa bits than a double, so the
    // decoded value is near the literal but not equal to it.
    EXPECT_NEAR(border.corner2.y, 25.4, 1e-9);

    auto& text = as<TextObject>(*d.objects[2]);
    EXPECT_EQ(text.item(), DiskInfoItem::EntryDate);
    EXPECT_EQ(text.font.logFont.height, -16);
    EXPECT_EQ(text.font.logFont.weight, 700);
    EXPECT_EQ(text.font.logFont.faceName.view(), "Arial");
    EXPECT_EQ(text.font.pointSize, 12);
    EXPECT_EQ(text.font.resolution, 96);

    auto& files = as<FileRectObject>(*d.objects[3]);
    EXPECT_EQ(files.options.sortKind, FileRectSort::Name);
    EXPECT_EQ(files.options.includeSubdirs, 1);
    EXPECT_EQ(files.options.includeArchives, 0);
    EXPECT_EQ(files.options.columnCount, 3);
    // The whole array is compared although columnCount is 3: the 4 in the fourth slot lies past
    // the count and must survive loading all the same.
    EXPECT_EQ(files.options.columns, (std::array<std::uint8_t, 6>{0, 2, 1, 4, 0, 0}));
    EXPECT_EQ(files.font.logFont.faceName.view(), "Tms Rmn");

    EXPECT_EQ(list[1].name.view(), "Empty");
    EXPECT_EQ(list[1].objects.size(), 0);

    EXPECT_EQ(encodeLabelDesigns(list), file);
}

// The decoder must not reject or clamp an unknown sort kind. Mapping 9 to a known value would
// change the file when it is written again.
TEST(LabelDesFile, ASortKindPastTheDateIsKeptAsStored) {
    Bytes file = twoDesignFile();
    // The file rectangle follows the line, the border and the text (32, 32 and 85 bytes);
    // its sort byte follows its record head and font (30 and 55 bytes).
    const std::size_t sortByte = 8 + 35 + 32 + 32 + 85 + 30 + 55;
    // Guards the offset sum, which comes to 277. If a record in the fixture changes size, the test
    // stops here instead of patching some other byte.
    ASSERT_EQ(file[sortByte], 1);
    file[sortByte] = 9;
    LabelDesignList list;
    ASSERT_EQ(decodeLabelDesigns(file, list), status::Ok);
    auto& files = as<FileRectObject>(*list[0].objects[3]);
    EXPECT_EQ(files.options.sortKind, static_cast<FileRectSort>(9));
    EXPECT_EQ(encodeLabelDesigns(list), file);
}

// The constructor takes device points, while the record stores millimetres, so the corners are set
// by hand before storing. The style and width words come from the constructor's defaults, 0 and 1.
TEST(LabelDesFile, TheLineExampleIsThirtyTwoBytes) {
    LineObject line({0, 0}, {0, 0}, 0);
    line.corner1 = {10, 5};
    line.corner2 = {30, 5};
    OutStream out;
    line.store(out);
    EXPECT_EQ(out.bytes(), kLineRecord);
}

// The name field is 21 bytes wide, so at most 20 characters fit before the zero. The 26 letters
// are cut after T when the design is built, not when it is written.
TEST(LabelDesFile, ANameOfTwentyCharactersEndsWithItsZero) {
    LabelDesignList list;
    auto d = std::make_unique<LabelDesign>("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 25, 63);
    EXPECT_EQ(d->name.view(), "ABCDEFGHIJKLMNOPQRST");
    ASSERT_EQ(list.insert(d), 0);
    Bytes b = encodeLabelDesigns(list);
    // 8 bytes of list head, 35 of design head and the closing duplicates flag; a design without
    // objects adds nothing more.
    ASSERT_EQ(b.size(), 8u + 35u + 1u);
    EXPECT_EQ(b[8 + 2 + 19], 'T');
    EXPECT_EQ(b[8 + 2 + 20], 0);
}

// Bytes that run out, or counts that promise more than is there, give ReadError; a record type
// that does not belong in its place gives GetError. A design broken off inside its objects is not
// kept, but complete designs read before the failure are.
TEST(LabelDesFile, DamagedFilesGiveTheirStatus) {
    Bytes good = twoDesignFile();
    // Patches one 16-bit word in a fresh copy, so the cases do not affect each other. Offset 0 is
    // the list type, 2 its count, and 8 + 29 the first design's object count, after type, name and
    // three words.
    auto with = [&](std::size_t at, std::uint16_t v) {
        Bytes b = good;
        putLe16(b, at, v);
        return b;
    };
    const std::size_t firstObject = 8 + 35;
    // The line and the border take 32 bytes each; the text's record head 30, its item 1.
    const std::size_t textLogFont = firstObject + 32 + 32 + 30 + 1;
    // The face name starts 18 bytes into the font: height 2, three zero words 6, weight 2 and
    // eight zero bytes. Finding the A there confirms the offset the font cut relies on.
    ASSERT_EQ(good[textLogFont + 18], 'A'); // its face, "Arial"
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
        int designsKept;
    } cases[] = {
        {"cut in an object", Bytes(good.begin(), good.begin() + 60), status::ReadError, 0},
        {"cut in a font record", Bytes(good.begin(), good.begin() + textLogFont + 20),
         status::ReadError, 0},
        {"cut before the flag", Bytes(good.begin(), good.end() - 1), status::ReadError, 2},
        {"unknown object type", with(firstObject, 4242), status::GetError, 0},
        {"a disk record as object", with(firstObject, 1001), status::GetError, 0},
        {"nil object", with(firstObject, 0), status::GetError, 0},
        {"type list instead", with(0, 1016), status::GetError, 0},
        {"count beyond the bytes", with(2, 300), status::ReadError, 0},
        {"negative count", with(2, 0xFFFF), status::ReadError, 0},
        {"object count beyond the bytes", with(8 + 29, 5000), status::ReadError, 0},
        {"empty", Bytes{}, status::ReadError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelDesignList list;
        EXPECT_EQ(decodeLabelDesigns(c.bytes, list), c.status);
        EXPECT_EQ(list.size(), c.designsKept);
    }
}

// insert returns the index the design took, or -1 for a name already present under the case-blind
// comparison. It empties the caller's pointer only when it accepts the design.
TEST(DesignList, CaseBlindOrderRefusesDuplicates) {
    LabelDesignList list;
    for (const char* n : {"disk 2", "Disk", "A_", "Aa", "b"}) {
        auto d = std::make_unique<LabelDesign>(n, 1, 1);
        EXPECT_GE(list.insert(d), 0) << n;
    }
    auto dup = std::make_unique<LabelDesign>("DISK", 2, 2);
    EXPECT_EQ(list.insert(dup), -1);
    ASSERT_NE(dup, nullptr); // left with the caller
    std::vector<std::string> names;
    for (const auto& d : list)
        names.push_back(d->name.str());
    // a-z count as A-Z, so "Aa" (AA) sorts before "A_"; a prefix sorts first.
    EXPECT_EQ(names, (std::vector<std::string>{"Aa", "A_", "b", "Disk", "disk 2"}));
    EXPECT_EQ(list.search("DISK 2").index, 4);
    EXPECT_TRUE(list.search("dIsK").found);
    // A miss reports where the name would go: C belongs after Aa, A_ and b, hence index 3.
    auto miss = list.search("C");
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.index, 3);
    // Room for 10, then 5 more at a time.
    EXPECT_EQ(list.capacity(), 10);
    // Five designs are already in the list, so the sixth new one is the eleventh entry and forces
    // the first growth.
    for (int i = 0; i < 6; ++i) {
        auto d = std::make_unique<LabelDesign>("x" + std::to_string(i), 1, 1);
        list.insert(d);
    }
    EXPECT_EQ(list.capacity(), 15);
}

// Each case gives millimetres, scale, origin and the expected pixel. Rounding the origin by itself
// shifts all objects of a label by the same whole number of pixels, so their sizes do not depend
// on where the label lies.
TEST(DeviceMapping, RoundsOriginAndLengthSeparately) {
    struct Case {
        double mm, scale, origin;
        int device;
    } cases[] = {
        {10, 96 / 25.4, 0, 38},     // 37.795
        {0.4, 1, 0.4, 0},           // 0 + 0, not round(0.8)
        {0.5, 3, 0, 2},             // 1.5 away from zero
        {-0.5, 3, 0, -2},           // -1.5 away from zero
        {0, 1, -2.5, -3},           // the origin too
        {10, 96 / 25.4, 72.5, 111}, // 73 + 38
        {1e30, 1, 0, 32767},        // damaged values stay within 16 bits
        {-1e30, 1, -1e30, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(mmToDevice(c.mm, c.scale, c.origin), c.device);
    }
}

// The same objects are mapped twice, to show that rectangle, resolution and font height are
// derived anew from millimetres and points and carry nothing over from the earlier device.
TEST(DeviceMapping, MapToDeviceSetsRectangleAndFontHeightPerDevice) {
    TextObject text({0, 0}, 0, 96);
    text.corner1 = {10, 5};
    text.corner2 = {40, 15};
    FileRectObject files({0, 0}, {0, 0}, 0, 96);
    files.corner1 = {0, 0};
    files.corner2 = {50, 20};
    // Set beforehand so that the check below proves mapping clears it.
    files.blank = true;

    DeviceMapping screen{96 / 25.4, 96 / 25.4, 72.0, 10.0};
    text.mapToDevice(screen);
    files.mapToDevice(screen);
    // The lengths are 37.8, 18.9, 151.2 and 56.7 pixels, each rounded and then added to the origin
    // of 72 or 10.
    EXPECT_EQ(text.device, (DeviceRect{72 + 38, 10 + 19, 72 + 151, 10 + 57}));
    EXPECT_EQ(text.font.resolution, 96);
    EXPECT_EQ(text.font.logFont.height, -16);
    EXPECT_EQ(files.font.logFont.height, -10); // 8 * 96 / 72 = 10.67, cut
    EXPECT_FALSE(files.blank);
    EXPECT_EQ(files.mapping.originX, 72.0);

    // The axes differ on purpose: the font must take its resolution from the vertical scale, 600,
    // and not from the horizontal 300. For 12 points that gives 12 * 600 / 72 = 100 pixels.
    DeviceMapping printer{300 / 25.4, 600 / 25.4, 0, 0};
    text.mapToDevice(printer);
    files.mapToDevice(printer);
    EXPECT_EQ(text.device, (DeviceRect{118, 118, 472, 354}));
    EXPECT_EQ(text.font.resolution, 600);
    EXPECT_EQ(text.font.logFont.height, -100);
    EXPECT_EQ(files.font.logFont.height, -66); // 8 * 600 / 72 = 66.67
    EXPECT_EQ(text.font.pointSize, 12);
    EXPECT_EQ(files.font.pointSize, 8);
}

// The reverse takes off the origin and divides by the scale: (110 - 72) * 25.4 / 96 is about
// 10.054 mm, which must not be snapped to 10. The object also remembers the mapping it was given.
TEST(DeviceMapping, MapFromDeviceKeepsMillimetresUnrounded) {
    GraphicObject g({38, 19}, {100, 50});
    DeviceMapping m{96 / 25.4, 96 / 25.4, 72.0, 10.0};
    g.device = {110, 29, 172, 60};
    g.mapFromDevice(m);
    EXPECT_DOUBLE_EQ(g.corner1.x, 38 * 25.4 / 96);
    EXPECT_DOUBLE_EQ(g.corner1.y, 19 * 25.4 / 96);
    EXPECT_DOUBLE_EQ(g.corner2.x, 100 * 25.4 / 96);
    EXPECT_EQ(g.mapping.originX, 72.0);
}

TEST(DesignObjects, CreatingConstructorsAndTheirDefaults) {
    LineObject rightToLeft({50, 10}, {20, 30}, 0x123456);
    // A line is ordered by x alone and each y travels with its x. Sorting y as well would turn
    // this falling line into a rising one.
    EXPECT_EQ(rightToLeft.device, (DeviceRect{20, 30, 50, 10}));
    EXPECT_EQ(rightToLeft.penStyle, 0);
    EXPECT_EQ(rightToLeft.penWidth, 1);
    EXPECT_EQ(rightToLeft.colour, 0x123456u);
    LineObject vertical({10, 5}, {10, 40}, 0);
    EXPECT_EQ(vertical.device, (DeviceRect{10, 40, 10, 5})); // the release point starts

    BorderObject border({50, 40}, {20, 10}, 0);
    // Unlike a line, a rectangle has both axes sorted, so a drag in any direction gives left, top,
    // right, bottom.
    EXPECT_EQ(border.device, (DeviceRect{20, 10, 50, 40}));
    EXPECT_EQ(border.hatchStyle, 5);
    EXPECT_EQ(border.bandWidth, 2);

    TextObject text({7, 9}, 0xFF, 120);
    EXPECT_EQ(text.device.x1, 7);
    EXPECT_EQ(text.device.y1, 9);
    EXPECT_EQ(text.item(), DiskInfoItem::Title);
    EXPECT_EQ(text.font.logFont.faceName.view(), "Tms Rmn");
    // 12 points at 120 dpi are 12 * 120 / 72 = 20 pixels; the height is stored negative.
    EXPECT_EQ(text.font.logFont.height, -20);
    EXPECT_EQ(text.font.logFont.weight, 0);
    EXPECT_EQ(text.font.pointSize, 12);
    EXPECT_EQ(text.font.resolution, 120);

    FileRectObject files({30, 30}, {10, 5}, 0xFF00, 96);
    EXPECT_EQ(files.device, (DeviceRect{10, 5, 30, 30}));
    EXPECT_EQ(files.colour, 0xFF00u);
    EXPECT_EQ(files.font.pointSize, 8);
    EXPECT_EQ(files.font.logFont.height, -10);
    EXPECT_EQ(files.font.item, 0);
    EXPECT_EQ(files.options, FileRectOptions{});
}

// Lines, rectangles and text each treat the two points differently, yet all must bring the
// millimetre corners up to date, since those are what gets stored.
TEST(DesignObjects, SetBoundsFollowsTheKindAndUpdatesMillimetres) {
    DeviceMapping m{2.0, 4.0, 10.0, 20.0};
    LineObject line({0, 0}, {0, 0}, 0);
    BorderObject border({0, 0}, {0, 0}, 0);
    FileRectObject files({0, 0}, {0, 0}, 0, 96);
    TextObject text({0, 0}, 0, 96);
    // setBounds converts with the mapping held in the object, so one must be in place before the
    // calls.
    for (DesignObject* o : std::initializer_list<DesignObject*>{&line, &border, &files, &text})
        o->mapping = m;

    line.setBounds({50, 60}, {30, 100});
    EXPECT_EQ(line.device, (DeviceRect{30, 100, 50, 60}));
    // (30 - 10) / 2 = 10 and (100 - 20) / 4 = 20: the corner follows the swapped start point.
    EXPECT_EQ(line.corner1, (MmPoint{10, 20}));
    EXPECT_EQ(line.corner2, (MmPoint{20, 10}));
    line.setBounds({40, 24}, {40, 60}); // equal x: the second point starts
    EXPECT_EQ(line.device, (DeviceRect{40, 60, 40, 24}));

    border.setBounds({50, 60}, {30, 100});
    EXPECT_EQ(border.device, (DeviceRect{30, 60, 50, 100}));
    EXPECT_EQ(border.corner1, (MmPoint{10, 10}));
    files.setBounds({50, 100}, {30, 60});
    EXPECT_EQ(files.device, (DeviceRect{30, 60, 50, 100}));

    text.device = {20, 30, 80, 50};
    text.setBounds({100, 200}, {0, 0}); // moved, never resized
    // The old size, 60 by 20, is added to the new top left corner; the second point has no effect.
    EXPECT_EQ(text.device, (DeviceRect{100, 200, 160, 220}));
    EXPECT_EQ(text.corner1, (MmPoint{45, 45}));
    EXPECT_EQ(text.corner2, (MmPoint{75, 50}));
}

// The nearest handle wins and distances are cut to whole pixels. On a tie the handle visited first
// is kept, which is why the order matters. The search starts from a limit of 5000.
TEST(DesignObjects, HitTestVisitsHandlesInOrder) {
    BorderObject box({10, 10}, {30, 50},
                     0); // handles 0 (30,10) 1 (30,50) 2 (10,10) 3 (10,50) 4 (20,30)
    LineObject line({0, 0}, {40, 20}, 0); // 6 (0,0) 5 (20,10) 7 (40,20)
    struct Case {
        const char* name;
        const DesignObject* object;
        DevicePoint p;
        HitResult expected;
    } cases[] = {
        {"top-right", &box, {33, 14}, {5, handleid::TopRight}},
        {"bottom-left", &box, {9, 51}, {1, handleid::BottomLeft}},
        {"centre", &box, {20, 31}, {1, handleid::Centre}},
        {"tie: handles 0 and 2 both 10 away", &box, {20, 10}, {10, handleid::TopRight}},
        {"line start", &line, {1, 1}, {1, handleid::LineStart}},
        {"line midpoint", &line, {20, 11}, {1, handleid::LineMidpoint}},
        {"line end", &line, {37, 24}, {5, handleid::LineEnd}},
        {"far away", &box, {9000, 9000}, {5000, handleid::None}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HitResult r = c.object->hitTest(c.p);
        EXPECT_EQ(r.distance, c.expected.distance);
        EXPECT_EQ(r.handle, c.expected.handle);
    }
    // Exactly 5000 away is not nearer than 5000: no handle.
    GraphicObject point({0, 0}, {0, 0});
    // A 3-4-5 triangle lands exactly on the limit. One pixel nearer gives 4999, and since all
    // handles of an empty rectangle coincide, the first is reported.
    EXPECT_EQ(point.hitTest({3000, 4000}).handle, -1);
    EXPECT_EQ(point.hitTest({2999, 4000}).handle, 0);
    // 16-bit extremes do not overflow the squares.
    GraphicObject corner({-32768, -32768}, {-32768, -32768});
    // Each axis differs by 65535, whose square alone exceeds a signed 32-bit integer.
    EXPECT_EQ(corner.hitTest({32767, 32767}).distance, 5000);
}

TEST(DesignObjects, CentreAndDistanceArithmetic) {
    // The corners may come in any order: (10 + 3) / 2 is cut to 6 and (4 + 0) / 2 is 2.
    EXPECT_EQ(handleCentre({10, 4, 3, 0}), (DevicePoint{6, 2}));
    EXPECT_EQ(handleCentre({0, 0, 5, 5}), (DevicePoint{2, 2}));
    EXPECT_EQ(deviceDistance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(deviceDistance({0, 0}, {1, 1}), 1);
    EXPECT_EQ(deviceDistance({0, 0}, {1, 2}), 2); // 2.236
}

TEST(DesignObjects, CloneCopiesStoredFieldsOnly) {
    LabelDesignList list;
    ASSERT_EQ(decodeLabelDesigns(twoDesignFile(), list), status::Ok);
    LabelDesign& d = list[0];
    // Gives the originals non-empty device rectangles; without this the check for an empty one in
    // the clone would prove nothing.
    d.mapToDevice(screen96());
    for (const auto& o : d.objects) {
        SCOPED_TRACE(static_cast<int>(o->kind()));
        auto c = o->clone();
        EXPECT_EQ(c->kind(), o->kind());
        EXPECT_EQ(c->colour, o->colour);
        EXPECT_EQ(c->corner1, o->corner1);
        EXPECT_EQ(c->corner2, o->corner2);
        EXPECT_EQ(c->device, DeviceRect{});
        // Comparing stored bytes covers the fields special to each kind without naming them.
        OutStream a, b;
        o->store(a);
        c->store(b);
        EXPECT_EQ(a.bytes(), b.bytes());
    }
    auto& files = as<FileRectObject>(*d.objects[3]);
    // A file rectangle does not carry its font's item into the clone, while a text object must,
    // because there the item selects what is printed.
    files.font.item = 7;
    auto copy = files.clone();
    auto& fc = as<FileRectObject>(*copy);
    EXPECT_EQ(fc.font.item, 0);
    EXPECT_EQ(fc.options, files.options);
    EXPECT_EQ(fc.font.logFont, files.font.logFont);
    auto& text = as<TextObject>(*d.objects[2]);
    EXPECT_EQ(as<TextObject>(*text.clone()).font, text.font);
}

// The name's view stops at the first zero, but the full 21 bytes are kept. Refilling the tail with
// zeros on writing would alter the file.
TEST(LabelDesFile, BytesAfterTheNameTerminatorComeBackAsTheyWere) {
    Bytes file = twoDesignFile();
    const std::size_t name = 8 + 2;
    file[name + 6] = 'X'; // after "Disk" and its zero
    file[name + 19] = 0x7F;
    LabelDesignList list;
    ASSERT_EQ(decodeLabelDesigns(file, list), status::Ok);
    EXPECT_EQ(list[0].name.view(), "Disk");
    EXPECT_EQ(encodeLabelDesigns(list), file);
}
