// The main window: painting the presented frame, full screen, the system
// menu, keyboard and mouse input into the emulated devices, mouse capture,
// the pause while minimised or a box is open, and the orderly close.
#include <windows.h>
#include <windowsx.h>

#include <initializer_list>

#include "host/core/time_slice.h"
#include "host/devices/mouse.h"
#include "host/shell/crt_filter_windows.h"
#include "host/shell/dialog_template.h"
#include "host/shell/key_input.h"
#include "host/shell/mouse_input.h"
#include "host/shell/platform.h"
#include "host/shell/platform_windows.h"
#include "host/shell/shell_windows.h"

int fullscreen_on = 0;
u32 modal_box_count = 0;
bool window_minimised = false;
bool in_menu_loop = false;

namespace {
constexpr UINT_PTR close_timer = 1;    // closes the window when the game thread does not end
constexpr UINT_PTR capture_timer = 2;  // checks the capture conditions
// Filled when full screen is entered and used when it is left, to bring back the old position,
// size and maximised state.
WINDOWPLACEMENT saved_placement;

// The game thread has ended and the process ends next: the message loop
// stops with the window still up, and the window goes with the process.
// Destroying it first would hide it, and hiding a window may wait for the
// window manager (under Wine without one, 2 s).
void end_after_the_game(HWND window) {
    if (mouse_capture.clipped) ClipCursor(nullptr);
    mouse_capture.clipped = 0;
    // Without this the timer could still fire and destroy the window that is meant to stay up.
    KillTimer(window, close_timer);
    PostQuitMessage(0);
}

// Runs on the thread that calls hand_off_frame. InvalidateRect only marks the area; the painting
// follows as WM_PAINT on the window's own thread.
void invalidate_main_window() {
    if (HWND window = main_window.load()) InvalidateRect(window, nullptr, FALSE);
}

RECT to_rect(const picture_rectangle& p) { return RECT{p.left, p.top, p.right, p.bottom}; }

// The picture rectangle in screen coordinates.
RECT picture_on_screen(HWND window) {
    RECT r = to_rect(picture_rect(window));
    // The RECT is passed as two points, its top left and bottom right corners, and both are moved
    // from client to screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void set_title(const char16_t* title) {
    if (HWND window = main_window.load()) SetWindowTextW(window, reinterpret_cast<const wchar_t*>(title));
}

void cursor_to_picture_centre(HWND window) {
    i32 x, y;
    picture_centre(picture_rect(window), x, y);
    POINT p{x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
}

void add_menu_items(HWND window) {
    // The item numbers are multiples of 16, since WM_SYSCOMMAND uses the low four bits itself and
    // window_proc masks them off. The check marks show the state at creation; set_fullscreen
    // updates its own later.
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (fullscreen_on ? MF_CHECKED : 0), menu_fullscreen, L"&Full screen\tAlt+Enter");
    AppendMenuW(menu, MF_STRING | (crt_enabled ? MF_CHECKED : 0), menu_crt, L"&CRT scanlines\tAlt+S");
    AppendMenuW(menu, MF_STRING | (aspect43 ? MF_CHECKED : 0), menu_aspect, L"&4:3 aspect correction\tAlt+A");
    AppendMenuW(menu, MF_STRING, menu_about, L"&About Kranx Medley 64bit\u2026");
}

void toggle_mouse_release() {
    mouse_capture.released_by_user = !mouse_capture.released_by_user;
    // -1 equals neither wish, so update_mouse_capture goes through its change branch and sets the
    // title again even if the capture itself stays as it was.
    mouse_capture.captured = -1;
    update_mouse_capture();
}

// Left, right and middle button messages.
void mouse_button(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // With absolute positions the pointer is moved first, so that the press happens where the user
    // clicked. In relative mode a button counts only while the mouse is captured.
    if (!mouse_relative_mode()) {
        mouse_to_picture(window, lparam);
    } else if (mouse_capture.captured != 1) {
        if (mouse_capture.released_by_user && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
            // The click takes the mouse back and is not passed on.
            mouse_capture.released_by_user = 0;
            mouse_capture.captured = -1;
            update_mouse_capture();
        }
        return;
    }
    const u32 bits = mouse_buttons_of(static_cast<u32>(wparam));
    // The window captures the mouse from the first button pressed to the last one released, so a
    // release outside the client area still arrives. With left held, pressing and releasing right
    // changes nothing here.
    if (bits && !mouse_capture.buttons) SetCapture(window);
    if (!bits && mouse_capture.buttons) ReleaseCapture();
    mouse_capture.buttons = bits;
    mouse_set_buttons(bits);
}

void mouse_motion(HWND window, LPARAM lparam) {
    if (mouse_capture.captured == 1) {
        i32 mx = 0, my = 0;
        if (relative_mouse_motion(mouse_capture, picture_rect(window), GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), mx,
                                  my)) {
            if (mx || my) mouse_move_relative(mx, my);
            // Putting the cursor back in the centre keeps it from running into an edge, where
            // further movement would no longer be seen. In relative mode without capture, motion
            // is dropped.
            cursor_to_picture_centre(window);
        }
    } else if (!mouse_relative_mode()) {
        mouse_to_picture(window, lparam);
    }
}

LRESULT key_message_result(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    key_message kind = key_message::key_down;
    if (message == WM_KEYUP) kind = key_message::key_up;
    if (message == WM_SYSKEYDOWN) kind = key_message::sys_key_down;
    if (message == WM_SYSKEYUP) kind = key_message::sys_key_up;
    // GetKeyState gives the state as of the message being handled, not the present moment; a
    // negative result means the key is down.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (handle_key_message(kind, static_cast<u32>(wparam), static_cast<u32>(lparam), ctrl)) {
        case key_action::handled: return 0;
        case key_action::default_procedure: return DefWindowProcW(window, message, wparam, lparam);
        case key_action::toggle_fullscreen: set_fullscreen(!fullscreen_on); return 0;
        case key_action::toggle_crt: toggle_crt(window); return 0;
        case key_action::toggle_aspect: toggle_aspect(window); return 0;
        case key_action::toggle_mouse_release: toggle_mouse_release(); return 0;
    }
    return 0;
}
}  // namespace

picture_rectangle picture_rect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // Width and height are copied under one lock so that they belong to the same frame. The lock
    // is not recursive, so a caller must not hold the frame lock already.
    frame_lock_shared();
    const i32 width = presentation_frame.width, height = presentation_frame.height;
    frame_unlock_shared();
    return picture_rect(client.right, client.bottom, aspect43 != 0, width, height);
}

void paint_window(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    // Worked out before paint_window takes the frame lock, because picture_rect takes and releases
    // that lock itself.
    const RECT picture = to_rect(picture_rect(window));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT above{0, 0, client.right, picture.top};
    const RECT below{0, picture.bottom, client.right, client.bottom};
    const RECT left{0, picture.top, picture.left, picture.bottom};
    const RECT right{picture.right, picture.top, client.right, picture.bottom};
    // The bars are painted here because WM_ERASEBKGND leaves the background alone. With a 1440 x
    // 1080 picture in a 1920 x 1080 client area, left and right are 240 wide, and above and below
    // are empty and skipped.
    for (const RECT& band : {above, below, left, right})
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);

    frame_lock_shared();
    if (presentation_frame.width <= 0) {
        FillRect(dc, &picture, black);
    } else if (crt_enabled && crt_paint(dc, picture)) {
        EndPaint(window, &paint);
        return;  // the filter has released the lock
    } else {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = presentation_frame.width;
        info.bmiHeader.biHeight = -presentation_frame.height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Stretches by repeating or dropping pixels, without blending neighbouring colours.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top, 0, 0,
                      presentation_frame.width, presentation_frame.height, presentation_frame.pixels, &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    frame_unlock_shared();
    EndPaint(window, &paint);
}

void set_fullscreen(int on) {
    HWND window = main_window.load();
    // Asking for the current state does nothing. That matters on entry, where a second pass would
    // overwrite saved_placement with the full-screen placement.
    if (!window || on == fullscreen_on) return;
    if (on) {
        // GetWindowPlacement needs the length filled in beforehand. The placement is read before
        // the style and size change, while it still describes the normal window.
        saved_placement.length = sizeof saved_placement;
        GetWindowPlacement(window, &saved_placement);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX |
                                        WS_MAXIMIZEBOX);
        SetWindowLongPtrW(window, GWL_STYLE, style | WS_POPUP);
        // rcMonitor is the whole monitor, task bar included, unlike rcWork.
        // MONITOR_DEFAULTTONEAREST gives a monitor even when the window lies outside all of them.
        const RECT& m = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        style &= ~static_cast<LONG_PTR>(WS_POPUP);
        SetWindowLongPtrW(window, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(window, &saved_placement);
        // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows work out the frame again for
        // the style just set.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    fullscreen_on = on;
    CheckMenuItem(GetSystemMenu(window, FALSE), menu_fullscreen, on ? MF_CHECKED : MF_UNCHECKED);
    // The size change above sends WM_SIZE while fullscreen_on still has its old value, so the
    // capture is worked out again with the new one.
    update_mouse_capture();
}

// Compares the wanted capture with the current one and acts on the difference, so it may be called
// at any time and as often as needed. Any change to a condition below should be followed by a
// call; the capture timer picks up changes that send no message.
void update_mouse_capture() {
    HWND window = main_window.load();
    if (!window) return;
    const bool relative = mouse_relative_mode() != 0;
    capture_conditions conditions{};
    conditions.minimised = window_minimised;
    conditions.box_open = modal_box_count > 0;
    conditions.in_menu = in_menu_loop;
    conditions.foreground = GetForegroundWindow() == window;
    conditions.released_by_user = mouse_capture.released_by_user != 0;
    conditions.relative_mode = relative;
    conditions.fullscreen = fullscreen_on != 0;
    const capture_wish wish = wanted_capture(conditions);
    if (static_cast<i32>(wish.capture) != mouse_capture.captured) {
        mouse_capture.captured = wish.capture ? 1 : 0;
        // Fractions left over from earlier movement must not carry into the new state.
        mouse_capture.remainder_x = mouse_capture.remainder_y = 0;
        if (wish.capture) cursor_to_picture_centre(window);
        set_title(capture_title(wish.capture, mouse_capture.released_by_user != 0, relative));
    }
    // Set again on each call, not just on a change, because the window may have moved or been
    // resized and Windows can drop the clip. `clipped` makes sure that only a clip set here is
    // lifted.
    if (wish.clip) {
        const RECT clip = picture_on_screen(window);
        ClipCursor(&clip);
        mouse_capture.clipped = 1;
    } else if (mouse_capture.clipped) {
        ClipCursor(nullptr);
        mouse_capture.clipped = 0;
    }
}

void update_pause() {
    // Minimising and open boxes are separate reasons, so closing a box while the window is
    // minimised keeps the pause. The capture depends on both as well and is updated with them.
    set_paused(window_minimised || modal_box_count > 0 ? 1 : 0);
    update_mouse_capture();
}

// Called when the focus or the application's activation is lost: the releases then go to another
// window, and keys or buttons would stay down in the emulated devices.
void release_all_input() {
    release_all_keys();
    if (mouse_capture.buttons) {
        mouse_capture.buttons = 0;
        mouse_set_buttons(0);
    }
}

void mouse_to_picture(HWND window, LPARAM lparam) {
    i32 fx, fy;
    // The coordinates are read as signed values, since they can be negative during a capture or on
    // a monitor to the left. Without a fraction the pointer stays where it was.
    if (picture_fraction(picture_rect(window), GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), fx, fy))
        mouse_move_absolute(fx, fy);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            // Set here because messages already arrive before CreateWindowExW returns the handle.
            // The frame callback reads main_window, so it is registered after it.
            main_window = window;
            set_fatal_window(window);
            set_frame_ready_callback(invalidate_main_window);
            apply_dark_frame(false);
            add_menu_items(window);
            SetTimer(window, capture_timer, 100, nullptr);
            return 0;
        case WM_DESTROY:
            if (mouse_capture.clipped) ClipCursor(nullptr);
            mouse_capture.clipped = 0;
            // The callback is removed before main_window is cleared. A hand-off that has already
            // fetched it then finds either the old handle or null, and does nothing on null.
            set_frame_ready_callback(nullptr);
            set_fatal_window(nullptr);
            main_window = nullptr;
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            window_minimised = wparam == SIZE_MINIMIZED;
            update_pause();
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_ACTIVATE: update_mouse_capture(); break;
        case WM_ACTIVATEAPP:
            if (!wparam) release_all_input();
            update_mouse_capture();
            return 0;
        case WM_KILLFOCUS: release_all_input(); return 0;
        case WM_PAINT: paint_window(window); return 0;
        // Claims the background is erased, which avoids a flash before paint_window covers the
        // whole client area.
        case WM_ERASEBKGND: return 1;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize.x = 320;
            info->ptMinTrackSize.y = 240;
            return 0;
        }
        case WM_SETCURSOR: {
            if (LOWORD(lparam) != HTCLIENT) break;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            const RECT picture = to_rect(picture_rect(window));
            // A null cursor hides the pointer over the picture; the black bars show the arrow.
            // Returning 1 keeps the default procedure from setting its own.
            SetCursor(PtInRect(&picture, p) ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
            return 1;
        }
        case WM_CLOSE:
            request_quit();
            // Clears both reasons for a pause, so that update_pause lets the game run on after the
            // quit request.
            modal_box_count = 0;
            window_minimised = false;
            update_pause();
            if (!game_done_flag.load() && game_thread) {
                // The window stays up while the game thread ends. WM_APP_GAME_DONE normally
                // finishes the close; after 3 s without it the timer destroys the window. Another
                // WM_CLOSE starts the 3 s again, as the timer keeps its number.
                SetTimer(window, close_timer, 3000, nullptr);
                return 0;
            }
            end_after_the_game(window);
            return 0;
        case WM_APP_GAME_DONE: end_after_the_game(window); return 0;
        case WM_APP_FATAL:
            // The box runs its own message loop, so this procedure is entered again while it is
            // open. The raised count keeps the capture timer from taking the mouse back. The call
            // below does not return, so WM_TIMER is not reached.
            ++modal_box_count;
            update_mouse_capture();
            show_fatal_box_and_exit(window);
        case WM_TIMER:
            if (wparam == close_timer) DestroyWindow(window);
            if (wparam == capture_timer) update_mouse_capture();
            return 0;
        case WM_SETTINGCHANGE:
            if (is_color_set_change(reinterpret_cast<const char16_t*>(lparam))) apply_dark_frame(true);
            break;
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
            in_menu_loop = message == WM_ENTERMENULOOP;
            update_mouse_capture();
            break;
        case WM_SYSCOMMAND:
            // The mask removes the low four bits, which the system uses internally, so that the
            // menu numbers compare equal.
            switch (wparam & 0xFFF0) {
                case menu_about: show_about_box(); return 0;
                case menu_fullscreen: set_fullscreen(!fullscreen_on); return 0;
                case menu_crt: toggle_crt(window); return 0;
                case menu_aspect: toggle_aspect(window); return 0;
                case SC_KEYMENU:
                    if (lparam != ' ') return 0;  // Alt or F10 alone never opens the menu
                    break;
                default: break;
            }
            break;
        case WM_CHAR: return 0;
        case WM_SYSCHAR:
            // Alt+Space goes on to the default procedure, which opens the system menu. Other Alt
            // characters stop here, since the default procedure beeps when no menu matches them.
            if (wparam == ' ') break;
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: return key_message_result(window, message, wparam, lparam);
        case WM_MOUSEMOVE: mouse_motion(window, lparam); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: mouse_button(window, message, wparam, lparam); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
