// The label sheets and designs a new home starts with: where they go, that they never
// replace a file, and that every sheet lies on its paper with designs that fit it.
#include "printing/alignment.h"
#include "printing/labelcentre.h"
#include "printing/starterlabels.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::TempDir;

TEST(StarterLabels, ANewHomeGetsBothFilesAndAnotherKeepsItsOwn) {
    TempDir fresh;
    EXPECT_EQ(installStarterLabels(fresh.path()), StarterLabels::Written);
    LabelTypeList types;
    LabelDesignList designs;
    ASSERT_TRUE(loadLabelTypes(fresh.path(), types).ok());
    ASSERT_TRUE(loadLabelDesigns(fresh.path(), designs).ok());
    EXPECT_EQ(encodeLabelTypes(types), encodeLabelTypes(starterLabelTypes()));
    EXPECT_EQ(encodeLabelDesigns(designs), encodeLabelDesigns(starterLabelDesigns()));
    const auto written = TempDir::read(fresh.file("label.des"));
    EXPECT_EQ(installStarterLabels(fresh.path()), StarterLabels::Kept);
    EXPECT_EQ(TempDir::read(fresh.file("label.des")), written);

    // One file of the user's, whatever it holds: the other is not made either.
    for (const char* theirs : {"label.typ", "label.des"}) {
        SCOPED_TRACE(theirs);
        TempDir home;
        home.write(theirs, "mine");
        EXPECT_EQ(installStarterLabels(home.path()), StarterLabels::Kept);
        EXPECT_EQ(TempDir::read(home.file(theirs)),
                  (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
        EXPECT_EQ(std::filesystem::directory_iterator(home.path())->path().filename(), theirs);
    }
    // A home that cannot be written keeps nothing of a half set.
    EXPECT_EQ(installStarterLabels("/proc/no-such-home"), StarterLabels::Failed);
}

// Each sheet as the alignment sheet prints it lies on its paper, its labels apart, its name
// within the 20 characters of the file, and three designs fit it, inside their labels.
TEST(StarterLabels, EverySheetLiesOnItsPaperWithThreeDesignsThatFit) {
    const LabelTypeList types = starterLabelTypes();
    const LabelDesignList designs = starterLabelDesigns();
    ASSERT_EQ(types.size(), 7);
    for (int i = 0; i < types.size(); ++i) {
        const LabelType& t = types[i];
        SCOPED_TRACE(t.name.str());
        EXPECT_LE(t.name.str().size(), 20u);
        EXPECT_TRUE(isPrintable(t));
        EXPECT_LE(t.w, t.ll);
        EXPECT_LE(t.h, t.tt);
        const bool a4 = t.sheetSize == static_cast<std::uint8_t>(SheetSize::A4);
        const double paperW = a4 ? 210.0 : 215.9, paperH = a4 ? 297.0 : 279.4;
        const double s = 300 / 25.4;
        for (const Rect& r : alignmentRectangles(t, s, s, {0, 0})) {
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, static_cast<int>(paperW * s));
            EXPECT_LE(r.bottom, static_cast<int>(paperH * s));
        }
        int fitting = 0;
        for (int k = 0; k < designs.size(); ++k)
            fitting += LabelCentre::fits(designs[k], t);
        EXPECT_EQ(fitting, 3);
    }
    for (int k = 0; k < designs.size(); ++k) {
        const LabelDesign& d = designs[k];
        SCOPED_TRACE(d.name.str());
        EXPECT_LE(d.name.str().size(), 20u);
        for (const auto& o : d.objects) {
            EXPECT_GE(std::min(o->corner1.x, o->corner2.x), 0.0);
            EXPECT_GE(std::min(o->corner1.y, o->corner2.y), 0.0);
            EXPECT_LE(std::max(o->corner1.x, o->corner2.x), d.width);
            EXPECT_LE(std::max(o->corner1.y, o->corner2.y), d.height);
        }
    }
}

} // namespace
} // namespace floppex
