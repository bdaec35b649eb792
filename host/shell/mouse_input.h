#pragma once
// The arithmetic of the window's mouse input (UI thread): absolute positions
// as fractions of the picture, relative motion in mickeys with nothing lost to
// rounding, and when the mouse is captured or the cursor clipped.
#include "host/core/types.h"
#include "host/shell/presentation.h"

struct mouse_capture_state {
    i32 captured;                  // 0 or 1; -1 makes the next update act
    u8 released_by_user;           // Ctrl+F10
    u8 clipped;                    // the cursor is clipped to the picture
    i32 remainder_x, remainder_y;  // relative motion not yet passed on
    u32 buttons;                   // bit 0 left, bit 1 right, bit 2 middle
};
extern mouse_capture_state mouse_capture;

// The position (client coordinates) as 0..65535 of the picture in each
// direction; false when the picture is not more than 1 pixel wide and high.
bool picture_fraction(const picture_rectangle& picture, i32 x, i32 y, i32& fraction_x, i32& fraction_y);

// The picture's centre, where the cursor is kept while captured.
void picture_centre(const picture_rectangle& picture, i32& x, i32& y);

// Motion of the cursor from the picture's centre while captured: the picture
// is 320 mickeys wide and 200 high, remainders carried in `state`. False when
// nothing moved (or the picture is too small): the cursor then stays. True:
// the cursor goes back to the centre, and mickeys_x/y (perhaps 0) are the motion.
bool relative_mouse_motion(mouse_capture_state& state, const picture_rectangle& picture, i32 x, i32 y, i32& mickeys_x,
                           i32& mickeys_y);

// The button bits of a mouse message's key-state word (MK_LBUTTON 1,
// MK_RBUTTON 2, MK_MBUTTON 10h).
u32 mouse_buttons_of(u32 key_state);

// What the window's state asks of the capture.
struct capture_conditions {
    bool minimised;
    bool box_open;
    bool in_menu;
    bool foreground;
    bool released_by_user;
    bool relative_mode;  // the guest reads relative motion
    bool fullscreen;
};
struct capture_wish {
    bool capture;
    bool clip;
};
capture_wish wanted_capture(const capture_conditions& conditions);

// The window title for the capture state.
const char16_t* capture_title(bool captured, bool released_by_user, bool relative_mode);
