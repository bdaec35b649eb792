// Kranx64.exe: reads the options, finds the game folder and the save folder,
// and runs the game thread.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

#include "host/core/launch_configuration.h"
#include "host/shell/platform.h"

namespace {
constexpr wchar_t window_title[] = L"Kranx Medley 64bit";

launch_configuration configuration;

void to_utf8_path(const wchar_t* path, char* out, int size) {
    if (WideCharToMultiByte(CP_UTF8, 0, path, -1, out, size, nullptr, nullptr) == 0) out[0] = 0;
    for (char* p = out; *p; ++p)
        if (*p == '\\') *p = '/';
}

bool exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// BIN\KRNX.EXE and one of the CD image names.
bool is_game_folder(const wchar_t* folder) {
    wchar_t path[600];
    std::swprintf(path, 600, L"%ls\\BIN\\KRNX.EXE", folder);
    if (!exists(path)) return false;
    for (const wchar_t* image : {L"KRANX.QDV", L"KRANX.ISO", L"KRANX.BIN", L"KRANX.IMG"}) {
        std::swprintf(path, 600, L"%ls\\%ls", folder, image);
        if (exists(path)) return true;
    }
    return false;
}

bool is_folder_writable(const wchar_t* folder) {
    CreateDirectoryW(folder, nullptr);
    wchar_t probe[600];
    std::swprintf(probe, 600, L"%ls\\~kranx64-%lu.tmp", folder, GetCurrentProcessId());
    HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The folders beside the program where a copy of the game may lie.
bool find_game_folder(const wchar_t* program_folder, wchar_t* out) {
    const wchar_t* const forms[] = {L"%ls\\GAMEDATA", L"%ls", L"%ls\\Kranx Medley"};
    for (const wchar_t* form : forms) {
        std::swprintf(out, 520, form, program_folder);
        if (is_game_folder(out)) return true;
    }
    wchar_t folder[520];
    std::swprintf(folder, 520, L"%ls", program_folder);
    for (int level = 0; level < 5; ++level) {
        std::swprintf(out, 520, L"%ls\\_references\\dos", folder);
        if (is_game_folder(out)) return true;
        wchar_t* last = std::wcsrchr(folder, L'\\');
        if (!last) break;
        *last = 0;
    }
    return false;
}

DWORD WINAPI game_thread_body(void*) {
    game_main(configuration);
    return 0;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    init_platform();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);

    wchar_t program_folder[520];
    GetModuleFileNameW(nullptr, program_folder, 520);
    if (wchar_t* last = std::wcsrchr(program_folder, L'\\')) *last = 0;

    const wchar_t* game_dir = nullptr;
    const wchar_t* user_dir = nullptr;
    u32 verbose = 0;
    bool log_open = false;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* option = argv[i];
        const wchar_t* value = i + 1 < argc ? argv[i + 1] : L"";
        const bool takes_value = !std::wcscmp(option, L"--game-dir") || !std::wcscmp(option, L"--user-dir") ||
                                 !std::wcscmp(option, L"--start") || !std::wcscmp(option, L"--log") ||
                                 !std::wcscmp(option, L"--verbose") || !std::wcscmp(option, L"--crt") ||
                                 !std::wcscmp(option, L"--aspect");
        if (!std::wcscmp(option, L"--game-dir")) game_dir = value;
        if (!std::wcscmp(option, L"--user-dir")) user_dir = value;
        if (!std::wcscmp(option, L"--verbose")) verbose = static_cast<u32>(std::wcstoul(value, nullptr, 10));
        if (!std::wcscmp(option, L"--no-intro")) configuration.no_intro = 1;
        if (!std::wcscmp(option, L"--log")) {
            char path[1024];
            to_utf8_path(value, path, sizeof path);
            log_open = open_log_file(path);
        }
        if (!std::wcscmp(option, L"--start")) {
            // The program path gets backslashes, its arguments forward slashes.
            char* command = configuration.start_command;
            if (WideCharToMultiByte(CP_UTF8, 0, value, -1, command, 512, nullptr, nullptr) == 0) command[0] = 0;
            char* p = command;
            for (; *p && *p != ' '; ++p)
                if (*p == '/') *p = '\\';
            for (; *p; ++p)
                if (*p == '\\') *p = '/';
        }
        if (takes_value && i + 1 < argc) ++i;
    }

    wchar_t game_folder[520];
    if (game_dir) {
        std::swprintf(game_folder, 520, L"%ls", game_dir);
    } else if (!find_game_folder(program_folder, game_folder)) {
        return 1;
    }
    if (!is_game_folder(game_folder)) {
        MessageBoxW(nullptr, L"BIN\\KRNX.EXE and the CD image KRANX.QDV were not both found in the game folder.",
                    window_title, MB_OK | MB_ICONERROR);
        return 1;
    }

    wchar_t save_folder[520];
    if (user_dir) {
        std::swprintf(save_folder, 520, L"%ls", user_dir);
    } else {
        std::swprintf(save_folder, 520, L"%ls\\Save", program_folder);
        if (!is_folder_writable(save_folder)) {
            wchar_t local[MAX_PATH];
            if (GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH) == 0) local[0] = 0;
            std::swprintf(save_folder, 520, L"%ls\\Kranx64", local);
        }
    }
    CreateDirectoryW(save_folder, nullptr);

    to_utf8_path(game_folder, configuration.game_folder, sizeof configuration.game_folder);
    to_utf8_path(save_folder, configuration.save_folder, sizeof configuration.save_folder);
    configuration.log_level = verbose ? verbose : (log_open ? 1 : 0);

    HANDLE game_thread = CreateThread(nullptr, 16u << 20, game_thread_body, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (game_thread) WaitForSingleObject(game_thread, INFINITE);
    close_log_file();
    LocalFree(argv);
    ExitProcess(0);
}
