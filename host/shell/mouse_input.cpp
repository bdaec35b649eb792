/*
 * Turns cursor positions and window state into values for the guest's mouse, without calling the
 * window system. Absolute positions become clamped fractions of the picture. Relative motion is
 * measured from the picture's centre, and its division remainders stay in the caller's state
 * between calls.
 */
#include "host/shell/mouse_input.h"

mouse_capture_state mouse_capture;

namespace {
i32 clamp_fraction(i64 value) { return value < 0 ? 0 : value > 65535 ? 65535 : static_cast<i32>(value); }
}  // namespace

bool picture_fraction(const picture_rectangle& picture, i32 x, i32 y, i32& fraction_x, i32& fraction_y) {
    const i64 w = picture.right - picture.left;
    const i64 h = picture.bottom - picture.top;
    if (w <= 1 || h <= 1) return false;
    // Dividing by w - 1 puts the last pixel on 65535: in a picture 641 wide, offset 320 gives
    // 32767 and offset 640 gives 65535.
    fraction_x = clamp_fraction((static_cast<i64>(x) - picture.left) * 65535 / (w - 1));
    fraction_y = clamp_fraction((static_cast<i64>(y) - picture.top) * 65535 / (h - 1));
    return true;
}

void picture_centre(const picture_rectangle& picture, i32& x, i32& y) {
    x = (picture.left + picture.right) / 2;
    y = (picture.top + picture.bottom) / 2;
}

bool relative_mouse_motion(mouse_capture_state& state, const picture_rectangle& picture, i32 x, i32 y, i32& mickeys_x,
                           i32& mickeys_y) {
    const i32 w = picture.right - picture.left;
    const i32 h = picture.bottom - picture.top;
    i32 cx, cy;
    picture_centre(picture, cx, cy);
    const i32 dx = x - cx, dy = y - cy;
    if ((dx == 0 && dy == 0) || w < 2 || h < 2) return false;
    // In a picture 640 wide, a step of 1 pixel gives 320, so 0 mickeys with 320 carried; the next
    // such step gives 640, so 1 mickey. Quotient and remainder share their sign, so leftward
    // motion carries the same way.
    const i64 sx = static_cast<i64>(dx) * 320 + state.remainder_x;
    const i64 sy = static_cast<i64>(dy) * 200 + state.remainder_y;
    state.remainder_x = static_cast<i32>(sx % w);
    state.remainder_y = static_cast<i32>(sy % h);
    mickeys_x = static_cast<i32>(sx / w);
    mickeys_y = static_cast<i32>(sy / h);
    return true;
}

u32 mouse_buttons_of(u32 key_state) {
    return (key_state & 0x01 ? 1u : 0u) | (key_state & 0x02 ? 2u : 0u) | (key_state & 0x10 ? 4u : 0u);
}

capture_wish wanted_capture(const capture_conditions& c) {
    const bool available = !c.minimised && !c.box_open && !c.in_menu && c.foreground;
    capture_wish wish;
    wish.capture = available && !c.released_by_user && c.relative_mode;
    // Fullscreen clips even without relative mode or after a release by the user.
    wish.clip = wish.capture || (available && c.fullscreen);
    return wish;
}

const char16_t* capture_title(bool captured, bool released_by_user, bool relative_mode) {
    if (captured) return u"Kranx Medley 64bit \u2013 Ctrl+F10 releases the mouse";
    if (released_by_user && relative_mode) return u"Kranx Medley 64bit \u2013 click the picture to play";
    return u"Kranx Medley 64bit";
}
