#pragma once
// The Windows shell's shared state and operations (UI thread unless noted):
// the start-up (main_windows.cpp), the window with its presentation and input
// (window_windows.cpp), the About box and dark mode (about_windows.cpp).
#include <windows.h>

#include <atomic>

#include "host/core/types.h"
#include "host/shell/presentation.h"

constexpr wchar_t shell_title[] = L"Kranx Medley 64bit";
constexpr wchar_t window_class_name[] = L"Kranx64Window";

// Posted by the game thread when the game has ended: the window closes.
constexpr UINT WM_APP_GAME_DONE = WM_APP + 1;

// System-menu items.
constexpr UINT menu_about = 4224;
constexpr UINT menu_fullscreen = 4240;
constexpr UINT menu_crt = 4256;
constexpr UINT menu_aspect = 4272;

extern std::atomic<HWND> main_window;  // from WM_CREATE on, null again after WM_DESTROY
extern HINSTANCE program_instance;
extern HANDLE game_thread;
extern std::atomic<u32> game_done_flag;

// The presentation switches.
extern int crt_enabled;
extern int aspect43;
extern int fullscreen_on;

// Window state.
extern u32 modal_box_count;
extern bool window_minimised;
extern bool in_menu_loop;

// The settings file (UTF-8), empty when not known.
extern char settings_path[1024];

// ---- start-up (main_windows.cpp) ------------------------------------------------
void toggle_crt(HWND window);
void toggle_aspect(HWND window);

// ---- the window (window_windows.cpp) --------------------------------------------
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
picture_rectangle picture_rect(HWND window);
void paint_window(HWND window);
void set_fullscreen(int on);
void update_mouse_capture();
void update_pause();
void release_all_input();
void mouse_to_picture(HWND window, LPARAM lparam);

// ---- About box and dark mode (about_windows.cpp) --------------------------------
void load_dark_mode_api();
int apps_use_dark_theme();
void apply_dark_frame(bool redraw);
void show_about_box();
