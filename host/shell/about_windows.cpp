// The About box (a modal dialog from an in-memory template) and the dark mode
// that the main window's frame and the About box follow. The undocumented
// dark-mode functions of uxtheme are taken by ordinal from build 18362 on;
// without them only the documented frame attribute is used.
#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include "host/shell/dialog_template.h"
#include "host/shell/shell_windows.h"

namespace {
using set_preferred_app_mode_fn = int(WINAPI*)(int mode);
using allow_dark_mode_for_window_fn = bool(WINAPI*)(HWND window, bool allow);
using refresh_colour_policy_fn = void(WINAPI*)();
using flush_menu_themes_fn = void(WINAPI*)();

// Filled once by load_dark_mode_api. The four pointers are set together or all stay null, so a
// test of one answers for the others; build can be known while they are null.
struct dark_mode_api {
    bool loaded;
    DWORD build;  // 0 when unknown
    set_preferred_app_mode_fn set_preferred_app_mode;
    allow_dark_mode_for_window_fn allow_dark_mode_for_window;
    refresh_colour_policy_fn refresh_colour_policy;
    flush_menu_themes_fn flush_menu_themes;
} dark;

constexpr COLORREF dialog_background = RGB(0x20, 0x20, 0x20);
constexpr COLORREF licence_background = RGB(0x2B, 0x2B, 0x2B);
// Blue FFh, green CDh, red 60h: a light blue.
constexpr COLORREF link_dark = 0xFFCD60;  // 00BBGGRR
constexpr COLORREF link_light = 0xCC0000;
constexpr COLORREF focus_frame_dark = 0xFFCD60;

// The About box's state while it is open.
struct about_state {
    // Set by apply_about_theme and not read anew at each paint, so the button, the backgrounds and
    // the texts agree with each other until the next theme change.
    bool dark;
    // Both brushes exist from WM_INITDIALOG to WM_DESTROY, in light mode too, so a switch to dark
    // while the box is open finds them ready.
    HBRUSH dialog_brush;
    HBRUSH licence_brush;
} about;

// MAKEINTRESOURCEA puts the number where GetProcAddress expects a name, which makes it search by
// ordinal. The result is null when the module has no such export; nothing checks that the function
// type matches, so the caller must name the right one.
template <typename function>
function ordinal(HMODULE module, WORD number) {
    return reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(number))));
}

// DWMWA_USE_IMMERSIVE_DARK_MODE: 19 before build 18985, 20 from it on.
void set_dark_attribute(HWND window, bool on) {
    // An unknown build, 0, stops here as well. Build 17763 is the first to go on and uses
    // attribute 19.
    if (dark.build <= 17762) return;
    const BOOL value = on ? TRUE : FALSE;
    DwmSetWindowAttribute(window, dark.build < 18985 ? 19 : 20, &value, sizeof value);
}

void allow_dark(HWND window, bool on) {
    if (dark.allow_dark_mode_for_window) dark.allow_dark_mode_for_window(window, on);
}

// Runs when the box opens and again at each colour change while it is open. The API is loaded
// first because set_dark_attribute depends on dark.build.
void apply_about_theme(HWND dialog) {
    load_dark_mode_api();
    about.dark = apps_use_dark_theme() != 0;
    allow_dark(dialog, about.dark);
    set_dark_attribute(dialog, about.dark);
    HWND licence = GetDlgItem(dialog, about_licence_id);
    allow_dark(licence, about.dark);
    // A null name gives the control its default theme back after a switch to light. The theme
    // covers parts such as scroll bars; text and background colours come from WM_CTLCOLORSTATIC.
    SetWindowTheme(licence, about.dark ? L"DarkMode_Explorer" : nullptr, nullptr);
    SendMessageW(licence, WM_THEMECHANGED, 0, 0);
    // The button is drawn by draw_about_button, so it has to be invalidated to pick up the new
    // about.dark.
    InvalidateRect(GetDlgItem(dialog, about_ok_id), nullptr, TRUE);
}

// Draws the whole owner-drawn button: face, edge, focus mark and text. Windows lends the device
// context, so the font selected here is put back at the end.
void draw_about_button(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool focused = item.itemState & ODS_FOCUS;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
    wchar_t text[32] = L"";
    GetWindowTextW(item.hwndItem, text, 32);

    if (about.dark) {
        FillRect(dc, &r, about.dialog_brush);
        HBRUSH face = CreateSolidBrush(pressed ? RGB(0x2D, 0x2D, 0x2D) : RGB(0x3C, 0x3C, 0x3C));
        FillRect(dc, &r, face);
        DeleteObject(face);
        // In dark mode the edge colour alone shows the focus; the dotted rectangle belongs to the
        // light branch.
        HBRUSH edge = CreateSolidBrush(focused ? focus_frame_dark : RGB(0x64, 0x64, 0x64));
        FrameRect(dc, &r, edge);
        DeleteObject(edge);
        SetTextColor(dc, RGB(255, 255, 255));
    } else {
        // The theme is opened for each drawing, so no handle goes stale when the user changes
        // themes. Without visual styles the classic frame is drawn instead.
        HTHEME theme = IsThemeActive() ? OpenThemeData(item.hwndItem, L"BUTTON") : nullptr;
        if (theme) {
            // A themed button can be transparent at its corners, so the dialog's colour goes
            // underneath first.
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawThemeBackground(theme, dc, BP_PUSHBUTTON, pressed ? PBS_PRESSED : PBS_DEFAULTED, &r, nullptr);
            CloseThemeData(theme);
        } else {
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        }
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // ODS_NOFOCUSRECT is set while Windows hides keyboard cues.
        if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    // Moves the text one pixel right and down with the pressed face.
    if (pressed) OffsetRect(&r, 1, 1);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // DT_HIDEPREFIX still consumes the "&" of the text but leaves out the underline.
    if (item.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
    DrawTextW(dc, text, -1, &r, format);
    if (old_font) SelectObject(dc, old_font);
}

// TRUE means handled and FALSE asks for the default handling. The colour messages differ: they
// return the brush itself.
INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            HICON icon = static_cast<HICON>(LoadImageW(program_instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
            SendDlgItemMessageW(dialog, about_icon_id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            SetDlgItemTextW(dialog, about_licence_id, reinterpret_cast<const wchar_t*>(about_licence_text));
            // The brushes come before apply_about_theme, whose messages to the controls can
            // already lead to painting that asks for them.
            about.dialog_brush = CreateSolidBrush(dialog_background);
            about.licence_brush = CreateSolidBrush(licence_background);
            apply_about_theme(dialog);
            SetFocus(GetDlgItem(dialog, about_ok_id));
            // FALSE keeps the focus set above; TRUE would let the dialog manager choose the
            // control.
            return FALSE;
        }
        case WM_DESTROY:
            DeleteObject(about.dialog_brush);
            DeleteObject(about.licence_brush);
            about.dialog_brush = about.licence_brush = nullptr;
            return FALSE;
        case WM_SETTINGCHANGE:
            if (is_color_set_change(reinterpret_cast<const char16_t*>(lparam))) {
                apply_about_theme(dialog);
                // Colours are fetched only while painting, so the frame, the background and all
                // children are redrawn.
                RedrawWindow(dialog, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
            }
            return FALSE;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wparam) == GetDlgItem(dialog, about_link_id)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                // The return value only says that the message was handled; its real result goes
                // through DWLP_MSGRESULT. The 1 stops further processing, which would put the
                // arrow cursor back.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            return FALSE;
        case WM_DRAWITEM:
            if (wparam == about_ok_id) {
                draw_about_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            // Notification code 0 is a click, for buttons and static controls alike.
            if (LOWORD(wparam) == about_link_id && HIWORD(wparam) == 0) {
                ShellExecuteW(dialog, L"open", reinterpret_cast<const wchar_t*>(about_project_address), nullptr,
                              nullptr, SW_SHOWNORMAL);
                return TRUE;
            }
            // Escape and the close button arrive as IDCANCEL, even without a Cancel button.
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wparam));
                return TRUE;
            }
            return FALSE;
        case WM_CTLCOLORDLG: return about.dark ? reinterpret_cast<INT_PTR>(about.dialog_brush) : FALSE;
        // Static controls and read-only edit fields both ask for their colours here, so the id
        // tells them apart. The link comes first because it has its own colour in light mode too.
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wparam);
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
            if (id == about_link_id) {
                SetTextColor(dc, about.dark ? link_dark : link_light);
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(about.dark ? about.dialog_brush : GetSysColorBrush(COLOR_BTNFACE));
            }
            if (!about.dark) return FALSE;
            SetTextColor(dc, RGB(255, 255, 255));
            const bool licence = id == about_licence_id;
            // The colour behind the letters must equal the returned brush, or the text would stand
            // in visible boxes.
            SetBkColor(dc, licence ? licence_background : dialog_background);
            return reinterpret_cast<INT_PTR>(licence ? about.licence_brush : about.dialog_brush);
        }
        default: return FALSE;
    }
}
}  // namespace

void load_dark_mode_api() {
    if (dark.loaded) return;
    // Set before any step can fail, so a failed load is not tried again.
    dark.loaded = true;
    using rtl_get_version_fn = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion reports the real version, where the documented calls can answer according to
    // the program's manifest.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get_version =
        ntdll ? reinterpret_cast<rtl_get_version_fn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;  // 276 bytes
    // Any exit here leaves build at 0, which also turns the frame attribute off.
    if (!get_version || get_version(&version) != 0 || version.dwMajorVersion < 10) return;
    dark.build = version.dwBuildNumber;
    if (dark.build < 18362) return;
    // Only the system directory is searched. The module stays loaded because the pointers kept
    // below lead into it.
    HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!uxtheme) return;
    auto preferred = ordinal<set_preferred_app_mode_fn>(uxtheme, 135);
    auto allow = ordinal<allow_dark_mode_for_window_fn>(uxtheme, 133);
    auto refresh = ordinal<refresh_colour_policy_fn>(uxtheme, 104);
    auto flush = ordinal<flush_menu_themes_fn>(uxtheme, 136);
    if (preferred && allow && refresh && flush) {
        dark.set_preferred_app_mode = preferred;
        dark.allow_dark_mode_for_window = allow;
        dark.refresh_colour_policy = refresh;
        dark.flush_menu_themes = flush;
    }
}

int apps_use_dark_theme() {
    // Starts as 1, light, and dark needs a successful read of 0: a missing value or one of another
    // type counts as light.
    DWORD value = 1, size = sizeof value;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0 ? 1 : 0;
}

void apply_dark_frame(bool redraw) {
    load_dark_mode_api();
    const bool on = apps_use_dark_theme() != 0;
    // One test covers all three calls. The mode holds for the whole process, so it is set even
    // before a main window exists; the refresh and the flush make menus follow it.
    if (dark.set_preferred_app_mode) {
        dark.set_preferred_app_mode(on ? 2 : 3);
        dark.refresh_colour_policy();
        dark.flush_menu_themes();
    }
    HWND window = main_window.load();
    if (!window) return;
    allow_dark(window, on);
    set_dark_attribute(window, on);
    // SWP_FRAMECHANGED makes Windows work out and draw the frame again while the other flags keep
    // size, place, order and activation.
    if (redraw)
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void show_about_box() {
    static dialog_template about_template;
    build_about_template(about_template);
    // A count and not a flag, so boxes that overlap do not end each other's state.
    // DialogBoxIndirectParamW returns only once the box is closed, and update_pause runs after
    // each change to see the new count.
    ++modal_box_count;
    update_pause();
    DialogBoxIndirectParamW(program_instance, reinterpret_cast<LPCDLGTEMPLATEW>(about_template.words),
                            main_window.load(), about_dialog_proc, 0);
    --modal_box_count;
    update_pause();
}
