#include <cstdio>
#include <cstring>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_console.h"
#include "host/dos/dos_state.h"
#include "host/dos/dos_int21.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "host/dos/game_pack.h"
#include "host/shell/platform.h"
#include "host/shell/platform_files.h"

namespace {
// The first of the image names that opens is the CD. `tried` receives its path
// (empty when none of the names opens).
bool open_cd_image(char* tried, std::size_t size) {
    static const char* const names[] = {"KRANX.QDV", "KRANX.ISO", "KRANX.BIN", "KRANX.IMG"};
    tried[0] = 0;
    for (const char* name : names) {
        char found[260];
        if (!lookup_dir_entry(game_folder_path, name, found, sizeof found)) continue;
        char path[1300];
        std::snprintf(path, sizeof path, "%s/%s", game_folder_path, found);
        file_object* probe = file_open(path, "rb");
        if (!probe) continue;
        file_close(probe);
        std::snprintf(tried, size, "%s", path);
        return cd_image_open(path) != 0;
    }
    return false;
}

// The game cannot run without its CD: the box says which file let it down.
[[noreturn]] void stop_without_cd_image(const char* tried) {
    log_line("the CD image (KRANX.QDV) is missing or cannot be read");
    char text[1500];
    if (tried[0])
        std::snprintf(text, sizeof text, "The CD image %s cannot be read: it is not a CD image or it is damaged.",
                      tried);
    else
        std::snprintf(text, sizeof text, "The CD image KRANX.QDV cannot be opened in the game folder %s.",
                      game_folder_path);
    show_start_error_and_exit(text, 1);
}

// A start command that names no program of this build runs nothing.
[[noreturn]] void stop_with_unknown_command(const char* command, const char* dos_path) {
    log_line("no recompiled program %s", dos_path);
    char text[800];
    std::snprintf(text, sizeof text, "The start command \"%s\" names no program this build can run.", command);
    show_start_error_and_exit(text, 1);
}

constexpr const char* game_command = "C:\\BIN\\KRNX.EXE";

// Runs a command, which ends with its program's status. A program that ends
// with a non-zero status after printing (its run-time's exit without a mouse
// driver or after a lost link, the video player refusing a film) shows what it
// printed last, and the process ends with that status. For the game a return
// from its main function is the game's own end and gives 0, whether it runs
// after the intros or as the start command: that main returns the count of
// the closing line it printed.
u32 run_and_report(const char* command, bool runs_the_game) {
    clear_console_output();
    program_returned_from_main = false;
    const u32 code = exec_command(command);
    if (program_returned_from_main && runs_the_game) return 0;
    if (code != 0 && console_output()[0] && !is_quit_requested()) show_program_output_and_exit(console_output(), code);
    return code;
}
}  // namespace

u32 game_main(const launch_configuration& configuration) {
    log_level = configuration.log_level;
    if (configuration.game_folder[0]) {
        std::snprintf(game_folder_path, sizeof game_folder_path, "%s", configuration.game_folder);
    } else {
        u32 size = 0;
        const u8* pack = load_pack_resource(&size);
        if (!pack || !pack_open(pack, size)) {
            log_line("no game folder given and no game files built in");
            return 1;
        }
        std::snprintf(game_folder_path, sizeof game_folder_path, "<built-in>");
        log_line("game files: built in (%u KB)", size / 1024);
    }
    char image_path[1300];
    if (!open_cd_image(image_path, sizeof image_path)) stop_without_cd_image(image_path);
    std::snprintf(save_folder_path, sizeof save_folder_path, "%s", configuration.save_folder);
    create_host_dir(save_folder_path);

    reset_dos();
    reset_vga();
    reset_pit();
    reset_keyboard();
    reset_sound();
    reset_cd_audio();

    if (configuration.start_command[0]) {
        parsed_command command;
        parse_command(configuration.start_command, command);
        const dos_program_row* row = find_program_row(command.dos_path);
        if (!row) stop_with_unknown_command(configuration.start_command, command.dos_path);
        // The game by its own path, or by the path without its extension.
        return run_and_report(configuration.start_command, row == find_program_row(game_command));
    }
    if (!configuration.no_intro) {
        static const char* const intros[] = {"LOGO2", "LOGO1", "CINADD", "ARMUP"};
        for (const char* film : intros) {
            if (is_quit_requested()) break;
            char command[128];
            std::snprintf(command, sizeof command, "D:\\FMV\\ZUZI.EXE /modex D:\\FMV\\%s.AVI", film);
            exec_command(command);
        }
    }
    if (is_quit_requested()) return 0;
    return run_and_report(game_command, true);
}
