// Kranx64.exe: reads the options and the settings file, finds the game folder
// (or asks for it) and the save folder, opens the window, starts the game
// thread, runs the message loop and shuts down.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "host/shell/audio_output.h"
#include "host/shell/platform.h"
#include "host/shell/platform_windows.h"
#include "host/shell/shell_options.h"
#include "host/shell/shell_windows.h"

std::atomic<HWND> main_window{nullptr};
HINSTANCE program_instance;
// Null until wWinMain starts the thread; wait_for_game_thread takes null as already ended.
HANDLE game_thread;
std::atomic<u32> game_done_flag{0};
int crt_enabled = 0;
int aspect43 = 1;
// UTF-8. Empty means that there is no settings file: nothing is read at the start and set_setting
// writes nothing.
char settings_path[1024];

namespace {
// Capacity of the folder buffers in characters, terminator included. Functions here that fill a
// folder through an out pointer write up to this many, so the caller's buffer must be at least as
// large.
constexpr int folder_units = 520;

// wWinMain fills this before it creates the game thread, which then reads it without a lock.
launch_configuration configuration;

std::string to_utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator, so 0 is a failure and 1 an empty text; both give an empty
    // string. For "ab" the count is 3: three bytes are converted and the last is cut off again.
    if (n <= 1) return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring to_wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// A folder as the game thread gets it: UTF-8, "/" separators, at most 1023 bytes.
void to_configuration_path(const wchar_t* folder, char* out, int size) {
    // A path that does not fit makes the conversion return 0, and the result is then empty instead
    // of cut short.
    if (WideCharToMultiByte(CP_UTF8, 0, folder, -1, out, size, nullptr, nullptr) == 0) out[0] = 0;
    // Replacing single bytes cannot damage a character: in UTF-8 every byte of a multi-byte
    // character is 80h or above, so a backslash byte is always a real backslash.
    for (char* p = out; *p; ++p)
        if (*p == '\\') *p = '/';
}

// True for files and folders alike; any failure to read the attributes counts as missing.
bool exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Creates the folder and any missing folders above it (existing ones are fine).
void create_folder_path(const wchar_t* folder) {
    wchar_t path[folder_units];
    std::swprintf(path, folder_units, L"%ls", folder);
    for (wchar_t* p = path; *p; ++p) {
        // Cuts the path at each separator and creates the part before it, skipping a leading
        // separator, a doubled one and the one after a drive colon. For C:\a\b this creates C:\a,
        // and the call after the loop creates C:\a\b. Errors are ignored because the upper folders
        // usually exist already.
        if ((*p == L'\\' || *p == L'/') && p > path && p[-1] != L':' && p[-1] != L'\\' && p[-1] != L'/') {
            const wchar_t kept = *p;
            *p = 0;
            CreateDirectoryW(path, nullptr);
            *p = kept;
        }
    }
    CreateDirectoryW(path, nullptr);
}

// "%s\Kranx64" under the local application-data folder, created.
bool local_app_folder(wchar_t* out) {
    // The system's string must be freed whether or not the call succeeds; CoTaskMemFree accepts
    // null. On failure the caller gets an empty path.
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) {
        CoTaskMemFree(local);
        out[0] = 0;
        return false;
    }
    std::swprintf(out, folder_units, L"%ls\\Kranx64", local);
    CoTaskMemFree(local);
    create_folder_path(out);
    return true;
}

// Waits for the game thread for at most `ms` (INFINITE: for good) while
// handling the messages other threads send to this one: a fatal box shown on
// the game thread talks to this thread's windows as it opens.
bool wait_for_game_thread(DWORD ms) {
    if (!game_thread) return true;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (ms != INFINITE) {
            // Unsigned subtraction stays right when the tick count wraps: from FFFFFFF0h to 10h is
            // 20h, 32 ms. The remaining time is worked out again on each turn, so a stream of
            // messages cannot stretch the limit.
            const DWORD passed = GetTickCount() - start;
            left = passed >= ms ? 0 : ms - passed;
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &game_thread, FALSE, left, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke != WAIT_OBJECT_0 + 1) return false;  // timed out (or failed)
        // PeekMessageW also delivers the messages sent by other threads. The queue is emptied
        // completely because the wait above wakes only for input that has arrived since the queue
        // was last looked at.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

// A box of the program's title without an owner; its text goes to the log too.
int show_box(const std::wstring& text, UINT type) {
    log_box_text(to_utf8(text.c_str()).c_str());
    return MessageBoxW(nullptr, text.c_str(), shell_title, type);
}

void set_setting(const char* section, const char* key, const std::string& value) {
    // Lets the toggles work for the current run even when there is no settings file.
    if (settings_path[0]) write_setting(settings_path, section, key, value);
}
}  // namespace

// BIN\KRNX.EXE and one of the CD image names.
int is_game_folder(const wchar_t* folder) {
    wchar_t path[folder_units + 32];
    // The buffer is 32 characters longer than a folder buffer, so the longest suffix still fits
    // behind a full-length folder.
    std::swprintf(path, folder_units + 32, L"%ls\\BIN\\KRNX.EXE", folder);
    if (!exists(path)) return 0;
    for (const wchar_t* image : {L"KRANX.QDV", L"KRANX.ISO", L"KRANX.BIN", L"KRANX.IMG"}) {
        std::swprintf(path, folder_units + 32, L"%ls\\%ls", folder, image);
        if (exists(path)) return 1;
    }
    return 0;
}

int is_folder_writable(const wchar_t* folder) {
    // Creates the last folder of the path if it is missing, and leaves it there. Failure is
    // ignored, since the probe file below then cannot be created either.
    CreateDirectoryW(folder, nullptr);
    wchar_t probe[folder_units + 32];
    // The process id keeps two running copies from using the same probe name. CREATE_NEW refuses
    // an existing file, so nothing is overwritten, and the probe disappears when its handle is
    // closed.
    std::swprintf(probe, folder_units + 32, L"%ls\\~kranx64-%lu.tmp", folder, GetCurrentProcessId());
    HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}

namespace {
// The system's folder picker; true and the folder, false when cancelled or
// when the dialog cannot be made.
bool pick_folder(wchar_t* out) {
    IFileOpenDialog* dialog = nullptr;
    // COM must already be initialised on this thread; wWinMain does that before it looks for the
    // game.
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return false;
    bool picked = false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The options are added to the dialog's defaults. FOS_FORCEFILESYSTEM limits the choice to
    // items that have a real path, which SIGDN_FILESYSPATH below asks for.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Choose the Kranx Medley folder (the one with KRANX.QDV and BIN)");
    if (SUCCEEDED(dialog->Show(nullptr))) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                std::swprintf(out, folder_units, L"%ls", path);
                picked = true;
            }
            CoTaskMemFree(path);
            item->Release();
        }
    }
    dialog->Release();
    return picked;
}
}  // namespace

// Tries places near the program, then the remembered folder, and asks the user last. Each
// candidate is written to out before it is tested, so out has a meaning only when the result is 1.
int find_game_folder(wchar_t* out, const char* settings_file) {
    wchar_t program_folder[folder_units];
    GetModuleFileNameW(nullptr, program_folder, folder_units);
    if (wchar_t* last = std::wcsrchr(program_folder, L'\\')) *last = 0;

    for (const wchar_t* form : {L"%ls\\GAMEDATA", L"%ls", L"%ls\\Kranx Medley"}) {
        std::swprintf(out, folder_units, form, program_folder);
        if (is_game_folder(out)) return 1;
    }
    wchar_t folder[folder_units];
    std::swprintf(folder, folder_units, L"%ls", program_folder);
    // Looks beside the program and in up to four folders above it. From C:\g\bin\x64 it tries that
    // folder, C:\g\bin, C:\g and C:, then stops because no backslash is left.
    for (int level = 0; level < 5; ++level) {
        std::swprintf(out, folder_units, L"%ls\\_references\\dos", folder);
        if (is_game_folder(out)) return 1;
        wchar_t* last = std::wcsrchr(folder, L'\\');
        if (!last) break;
        *last = 0;
    }
    std::string remembered;
    // A remembered folder that no longer passes the test is not an error; the search goes on to
    // the picker.
    if (settings_file[0] && read_setting(settings_file, "game", "folder", remembered) && !remembered.empty()) {
        std::swprintf(out, folder_units, L"%ls", to_wide(remembered).c_str());
        if (is_game_folder(out)) return 1;
    }
    for (;;) {
        if (!pick_folder(out)) return 0;
        if (is_game_folder(out)) {
            // Only a folder the user picked is remembered; those found beside the program are
            // found again at each start.
            if (settings_file[0]) write_setting(settings_file, "game", "folder", to_utf8(out));
            return 1;
        }
        const int answer = show_box(
            L"That folder does not hold the original Kranx Medley (BIN\\KRNX.EXE and the CD "
            L"image KRANX.QDV were not both found in it). Choose the folder the game was "
            L"installed to.",
            MB_OKCANCEL | MB_ICONWARNING);
        if (answer != IDOK) return 0;
    }
}

DWORD WINAPI game_thread_body(void*) {
    game_main(configuration);
    // The flag is set before the message is posted, so it already reads 1 when the window handles
    // the message. It also records the end when there is no window to post to.
    game_done_flag.exchange(1);
    if (HWND window = main_window.load()) PostMessageW(window, WM_APP_GAME_DONE, 0, 0);
    return 0;
}

void toggle_crt(HWND window) {
    crt_enabled = !crt_enabled;
    CheckMenuItem(GetSystemMenu(window, FALSE), menu_crt, crt_enabled ? MF_CHECKED : MF_UNCHECKED);
    set_setting("video", "crt", crt_enabled ? "1" : "0");
    InvalidateRect(window, nullptr, FALSE);
}

void toggle_aspect(HWND window) {
    aspect43 = !aspect43;
    CheckMenuItem(GetSystemMenu(window, FALSE), menu_aspect, aspect43 ? MF_CHECKED : MF_UNCHECKED);
    set_setting("video", "aspect43", aspect43 ? "1" : "0");
    // Comes after the flip so that it runs with the new aspect setting in place.
    update_mouse_capture();
    InvalidateRect(window, nullptr, FALSE);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    program_instance = instance;
    init_platform();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);

    using set_dpi_context = BOOL(WINAPI*)(HANDLE);
    // Looked up by name because older Windows versions lack the function; a direct import would
    // keep the program from starting there. It has to run before the first window is created.
    if (auto set_context = reinterpret_cast<set_dpi_context>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
        set_context(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    // The shell's folder dialog needs a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    apply_dark_frame(false);  // reads the theme before any window exists

    wchar_t program_folder[folder_units];
    GetModuleFileNameW(nullptr, program_folder, folder_units);
    if (wchar_t* last = std::wcsrchr(program_folder, L'\\')) *last = 0;

    wchar_t settings_folder[folder_units];
    // The settings stay beside the program when that folder can be written, otherwise they go to
    // the local application data. If that fails too, the folder is empty and the run has no
    // settings file.
    if (is_folder_writable(program_folder))
        std::swprintf(settings_folder, folder_units, L"%ls", program_folder);
    else
        local_app_folder(settings_folder);
    if (settings_folder[0]) {
        wchar_t path[folder_units + 16];
        std::swprintf(path, folder_units + 16, L"%ls\\Kranx64.ini", settings_folder);
        // A path too long for the buffer switches the settings off instead of naming a wrong file.
        if (WideCharToMultiByte(CP_UTF8, 0, path, -1, settings_path, sizeof settings_path, nullptr, nullptr) == 0)
            settings_path[0] = 0;
    }

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(to_utf8(argv[i]));
    const shell_options options = parse_shell_options(arguments);
    bool log_open = false;
    if (options.has_log) {
        log_open = open_log_file(options.log_path.c_str());
        if (!log_open) {
            const std::wstring text =
                L"The log file \"" + to_wide(options.log_path) + L"\" cannot be created. The game runs without a log.";
            show_box(text, MB_OK | MB_ICONWARNING);
        }
    }
    for (const std::string& argument : options.ignored)
        log_line("ignored the argument \"%s\": it is not an option of this program", argument.c_str());
    std::snprintf(configuration.start_command, sizeof configuration.start_command, "%s", options.start_command.c_str());
    configuration.no_intro = options.no_intro ? 1 : 0;

    wchar_t game_folder[folder_units] = L"";
    // The game comes from the folder option, else from a GAMEPAK resource in the program, else
    // from the search. With the resource, game_folder stays empty and both the folder test and the
    // copy into the configuration are skipped.
    bool use_pack = false;
    if (options.has_game_dir) {
        std::swprintf(game_folder, folder_units, L"%ls", to_wide(options.game_dir).c_str());
    } else if (FindResourceW(nullptr, L"GAMEPAK", RT_RCDATA)) {
        use_pack = true;
    } else if (!find_game_folder(game_folder, settings_path)) {
        log_line("no game folder was found or chosen: the program ends");
        LocalFree(argv);
        return 1;
    }
    // Needed for a folder given as an option, which nothing has tested so far.
    if (!use_pack && !is_game_folder(game_folder)) {
        show_box(L"BIN\\KRNX.EXE and the CD image KRANX.QDV were not both found in the game folder \"" +
                     std::wstring(game_folder) + L"\".",
                 MB_OK | MB_ICONERROR);
        LocalFree(argv);
        return 1;
    }

    wchar_t save_folder[folder_units];
    if (options.has_user_dir) {
        std::swprintf(save_folder, folder_units, L"%ls", to_wide(options.user_dir).c_str());
    } else {
        std::swprintf(save_folder, folder_units, L"%ls\\Save", program_folder);
        // The test itself creates the Save folder. When it cannot be written, the saves go
        // directly into the local Kranx64 folder.
        if (!is_folder_writable(save_folder)) local_app_folder(save_folder);
    }

    if (settings_path[0]) {
        crt_enabled = read_setting_int(settings_path, "video", "crt", 0) != 0;
        aspect43 = read_setting_int(settings_path, "video", "aspect43", 1) != 0;
    }
    // A negative value means that the option was not given. An option overrides the settings file
    // but is not written to it; the file changes only when the user toggles the setting.
    if (options.crt >= 0) crt_enabled = options.crt;
    if (options.aspect >= 0) aspect43 = options.aspect;

    create_folder_path(save_folder);
    if (!use_pack) to_configuration_path(game_folder, configuration.game_folder, sizeof configuration.game_folder);
    to_configuration_path(save_folder, configuration.save_folder, sizeof configuration.save_folder);
    // An explicit verbosity wins; otherwise an open log file gives level 1, and no log gives 0.
    configuration.log_level = options.verbose ? options.verbose : (log_open ? 1 : 0);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // Without this style the window would get no double-click messages.
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = window_class_name;
    RegisterClassExW(&window_class);

    // These values stand when the system does not report a work area.
    RECT work{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const i32 n = client_scale_for_work_area(work.right - work.left, work.bottom - work.top);
    // This is the client area, in whole multiples of 320 x 240: a scale of 3 gives 960 x 720.
    // AdjustWindowRectEx then adds the border and title bar, since CreateWindowExW takes the outer
    // size.
    RECT frame{0, 0, n * 320, n * 240};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window =
        CreateWindowExW(0, window_class_name, shell_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        LocalFree(argv);
        return 1;
    }
    ShowWindow(window, options.no_activate ? SW_SHOWNOACTIVATE : show_command);
    UpdateWindow(window);
    if (options.fullscreen) set_fullscreen(1);

    open_audio_output();

    // With the flag, the 16 MB are reserved address space, committed as the stack grows, not
    // memory taken at once. The configuration must be complete by now.
    game_thread =
        CreateThread(nullptr, 16u << 20, game_thread_body, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);

    MSG message;
    // Ends on WM_QUIT, which returns 0, and also on an error, which returns -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The quit request is made and the pause lifted before the wait, so a paused game does not use
    // up the two seconds.
    request_quit();
    set_paused(0);
    const bool game_thread_ended = wait_for_game_thread(2000);
    // A fatal error on its way ends the process itself, with its box and exit code 3.
    if (fatal_error_pending()) {
        wait_for_game_thread(INFINITE);
        ExitProcess(3);
    }

    close_audio_output();

    // The game thread may still write log lines while it runs.
    if (game_thread_ended) close_log_file();
    LocalFree(argv);
    CoUninitialize();
    ExitProcess(0);
}
