// The window's mouse arithmetic and the capture conditions.
#include <gtest/gtest.h>

#include <string>

#include "host/shell/mouse_input.h"

namespace {

TEST(mouse_input, absolute_positions_are_fractions_of_the_picture) {
    const picture_rectangle picture{100, 50, 740, 450};  // 640 x 400
    struct {
        i32 x, y, fx, fy;
    } const cases[] = {{100, 50, 0, 0}, {739, 449, 65535, 65535},   {313, 183, 21845, 21845},
                       {0, 0, 0, 0},    {2000, 2000, 65535, 65535}, {-5, 449, 0, 65535}};
    for (const auto& c : cases) {
        i32 fx = -1, fy = -1;
        ASSERT_TRUE(picture_fraction(picture, c.x, c.y, fx, fy));
        EXPECT_EQ(fx, c.fx) << c.x;
        EXPECT_EQ(fy, c.fy) << c.y;
    }
    i32 fx = 7, fy = 7;
    EXPECT_FALSE(picture_fraction(picture_rectangle{10, 10, 11, 500}, 10, 10, fx, fy));
    EXPECT_EQ(fx, 7);
}

TEST(mouse_input, relative_motion_keeps_its_remainders) {
    mouse_capture_state state{};
    const picture_rectangle picture{0, 0, 960, 720};  // centre 480, 360
    i32 mx = -1, my = -1;
    // One pixel right three times: 320 / 960 each, one mickey on the third.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(relative_mouse_motion(state, picture, 481, 360, mx, my));
        EXPECT_EQ(mx, 0);
        EXPECT_EQ(my, 0);
    }
    ASSERT_TRUE(relative_mouse_motion(state, picture, 481, 360, mx, my));
    EXPECT_EQ(mx, 1);
    EXPECT_EQ(state.remainder_x, 0);
    // The picture is 200 mickeys high; left and up are negative, remainders keep the sign.
    ASSERT_TRUE(relative_mouse_motion(state, picture, 470, 354, mx, my));
    EXPECT_EQ(mx, -3);  // -3200 / 960
    EXPECT_EQ(state.remainder_x, -3200 + 3 * 960);
    EXPECT_EQ(my, -1);  // -1200 / 720
    EXPECT_EQ(state.remainder_y, -1200 + 720);
    // At the centre nothing happens; a picture under 2 pixels takes nothing.
    EXPECT_FALSE(relative_mouse_motion(state, picture, 480, 360, mx, my));
    EXPECT_FALSE(relative_mouse_motion(state, picture_rectangle{0, 0, 1, 100}, 5, 5, mx, my));
}

TEST(mouse_input, buttons_of_the_key_state_word) {
    EXPECT_EQ(mouse_buttons_of(0x0001), 1u);
    EXPECT_EQ(mouse_buttons_of(0x0002), 2u);
    EXPECT_EQ(mouse_buttons_of(0x0010), 4u);
    EXPECT_EQ(mouse_buttons_of(0x0013 | 0x0004 | 0x0008), 7u);  // Shift and Ctrl bits ignored
    EXPECT_EQ(mouse_buttons_of(0x000C), 0u);
}

TEST(mouse_input, capture_and_clip_conditions) {
    capture_conditions playing{};
    playing.foreground = true;
    playing.relative_mode = true;
    EXPECT_TRUE(wanted_capture(playing).capture);
    EXPECT_TRUE(wanted_capture(playing).clip);

    for (auto spoil : {&capture_conditions::minimised, &capture_conditions::box_open, &capture_conditions::in_menu,
                       &capture_conditions::released_by_user}) {
        capture_conditions c = playing;
        c.*spoil = true;
        EXPECT_FALSE(wanted_capture(c).capture);
        EXPECT_FALSE(wanted_capture(c).clip);
    }
    capture_conditions background = playing;
    background.foreground = false;
    background.fullscreen = true;
    EXPECT_FALSE(wanted_capture(background).capture);
    EXPECT_FALSE(wanted_capture(background).clip);

    // Absolute mode: clipped to the picture in full screen only.
    capture_conditions absolute{};
    absolute.foreground = true;
    EXPECT_FALSE(wanted_capture(absolute).capture);
    EXPECT_FALSE(wanted_capture(absolute).clip);
    absolute.fullscreen = true;
    EXPECT_FALSE(wanted_capture(absolute).capture);
    EXPECT_TRUE(wanted_capture(absolute).clip);
    // Released by the user in full screen: not captured, still kept in the picture.
    capture_conditions released = playing;
    released.released_by_user = true;
    released.fullscreen = true;
    EXPECT_TRUE(wanted_capture(released).clip);
}

TEST(mouse_input, titles_follow_the_capture) {
    const std::u16string normal = u"Kranx Medley 64bit";
    EXPECT_EQ(capture_title(true, false, true), normal + u" \u2013 Ctrl+F10 releases the mouse");
    EXPECT_EQ(capture_title(false, true, true), normal + u" \u2013 click the picture to play");
    EXPECT_EQ(capture_title(false, true, false), normal);
    EXPECT_EQ(capture_title(false, false, true), normal);
}

}  // namespace
