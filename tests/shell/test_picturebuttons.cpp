// The faces of the picture buttons: the tool buttons' three pictures and the disk window's
// icon button, with the default icon shipped into the home the first time it is shown.
#include "labels/icons.h"
#include "shell/picturebuttons.h"

#include "support/labelfixtures.h"
#include "support/recordingsurface.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::TempDir;

Bitmap filled(int w, int h, Colour c) {
    return {w, h, std::vector<Colour>(static_cast<std::size_t>(w) * h, c)};
}

TEST(PictureButtons, TheToolButtonsPicture) {
    const Bitmap normal = filled(24, 24, 1), pressed = filled(24, 24, 2),
                 inactive = filled(24, 24, 3);
    struct Case {
        const char* name;
        ButtonDrawRequest request;
        int picture; // 0: nothing drawn
    } cases[] = {
        {"normal", {}, 1},
        {"pressed", {.drawEntire = true, .selectionChange = true, .selected = true}, 2},
        {"disabled and not pushed shows the inactive picture",
         {.drawEntire = true, .disabled = true},
         3},
        {"a focus change alone draws nothing", {.drawEntire = false, .focusChange = true}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface s;
        drawToolButton(s, normal, pressed, inactive, {0, 0, 24, 24}, c.request);
        if (c.picture == 0) {
            EXPECT_TRUE(s.calls().empty());
            continue;
        }
        ASSERT_EQ(s.calls().size(), 1u);
        EXPECT_EQ(s.calls()[0].bitmap.pixels[0], static_cast<Colour>(c.picture));
        EXPECT_EQ(s.calls()[0].rect, (Rect{0, 0, 24, 24}));
    }
}

TEST(PictureButtons, TheIconButtonShowsThirtyOrTwentyEightPixelsOfItsPicture) {
    Bitmap icon = filled(32, 32, 7);
    RecordingSurface up, down, none;
    drawIconButton(up, icon, {10, 20, 42, 52}, {});
    drawIconButton(down, icon, {10, 20, 42, 52},
                   {.drawEntire = true, .selectionChange = true, .selected = true});
    drawIconButton(none, std::nullopt, {10, 20, 42, 52}, {});
    ASSERT_EQ(up.calls().size(), 1u);
    EXPECT_EQ(up.calls()[0].rect, (Rect{11, 21, 41, 51}));
    ASSERT_EQ(down.calls().size(), 1u);
    EXPECT_EQ(down.calls()[0].rect, (Rect{13, 23, 41, 51}));
    EXPECT_TRUE(none.calls().empty()); // an unreadable icon file: an empty face

    // The default icon of a new disk is shipped into the home the first time it is shown,
    // and an icon of the user's of that name is shown instead of it, never replaced.
    TempDir home;
    auto shown = iconButtonPicture("C:\\FLOPPEX\\ICONS\\NONE.ICO", home.path());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 32);
    EXPECT_EQ(shown->pixels, defaultIconPicture().pixels);
    EXPECT_EQ(TempDir::read(home.file("icons/none.ico")), defaultIconFile());
    EXPECT_FALSE(iconButtonPicture(home.path() + "/icons/missing.ico", home.path()));
    home.write("icons/bad.ico", "not an icon");
    EXPECT_FALSE(iconButtonPicture(home.path() + "/icons/bad.ico", home.path()));
    // A large picture is made the button's 32 x 32.
    TempDir other;
    other.write("icons/NONE.ICO", test::iconFile32(64, 64));
    auto big = iconButtonPicture("none.ico", other.path());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 32);
    EXPECT_EQ(big->height, 32);
    EXPECT_FALSE(std::filesystem::exists(other.file("icons/none.ico"))); // theirs is kept
}

} // namespace
} // namespace floppex
