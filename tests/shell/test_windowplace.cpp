// Window places: a box window's place in the document area, and windows moved back where
// their caption and close button can be reached.
#include "shell/windowplace.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

TEST(WindowPlace, AFrameIsMovedOnlyAsFarAsItsCaptionNeeds) {
    const Rect screen{0, 0, 1024, 768};
    struct Case {
        const char* name;
        Rect frame, want;
    } cases[] = {
        {"inside stays", {100, 90, 400, 400}, {100, 90, 400, 400}},
        {"caption above the screen", {-1, -20, 584, 325}, {0, 0, 585, 345}},
        {"close button past the right edge", {900, 50, 1200, 300}, {724, 50, 1024, 300}},
        {"below the screen: the caption comes up", {10, 760, 310, 960}, {10, 744, 310, 944}},
        {"wider than the screen", {-50, 0, 1100, 300}, {0, 0, 1024, 300}},
        {"higher than the screen", {0, 10, 300, 900}, {0, 10, 300, 778}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepReachable(c.frame, screen, 24), c.want);
    }
    // Another screen origin (a second monitor) counts from its own corner.
    EXPECT_EQ(keepReachable({1000, -5, 1300, 200}, {1024, 0, 2048, 768}, 24),
              (Rect{1024, 0, 1324, 205}));
}

TEST(WindowPlace, NewBoxWindowsCascadeInsideTheDocumentArea) {
    BoxCreation fresh;
    fresh.isNew = true;
    const Size area{578, 300}; // a 600 x 400 frame's document area
    // 420 x 260 leaves room for one step of 24 down (40 / 24) before starting again.
    std::vector<Rect> places;
    places.reserve(4);
    for (int open = 0; open < 4; ++open)
        places.push_back(boxWindowPlace(fresh, area, open, 24));
    EXPECT_EQ(places,
              (std::vector<Rect>{
                  {0, 0, 420, 260}, {24, 24, 444, 284}, {0, 0, 420, 260}, {24, 24, 444, 284}}));
    for (const Rect& r : places) {
        EXPECT_LE(r.right, area.width);
        EXPECT_LE(r.bottom, area.height);
    }
    // A document area smaller than the default size: the window fits it.
    EXPECT_EQ(boxWindowPlace(fresh, {300, 200}, 3, 24), (Rect{0, 0, 300, 200}));
}

TEST(WindowPlace, OpenedAndRestoredBoxesKeepTheirPlaceWhileReachable) {
    BoxCreation opened; // Open: at the corner, the default size
    EXPECT_EQ(boxWindowPlace(opened, {800, 500}, 2, 24), (Rect{0, 0, 420, 260}));
    BoxCreation mainBox;
    mainBox.placement = {0, 0, 500, 300};
    EXPECT_EQ(boxWindowPlace(mainBox, {800, 500}, 0, 24), (Rect{0, 0, 500, 300}));
    BoxCreation saved; // a desktop saved on a larger screen
    saved.placement = {1200, 40, 400, 300};
    EXPECT_EQ(boxWindowPlace(saved, {800, 500}, 0, 24), (Rect{400, 40, 800, 340}));
    saved.placement = {100, -30, 400, 300};
    EXPECT_EQ(boxWindowPlace(saved, {800, 500}, 0, 24), (Rect{100, 0, 500, 300}));
}

} // namespace
} // namespace floppex
