#pragma once
// The start-up's portable decisions: the command-line options, the form of
// the start command, the settings file and the window's first client size.
#include <string>
#include <vector>

#include "host/core/types.h"

// The options as given (each compared exactly, case included). An option that
// takes a value takes the next argument, or the empty value when there is
// none; any other argument is skipped, and kept in `ignored` for the log.
struct shell_options {
    bool has_game_dir = false;
    std::string game_dir;  // UTF-8
    bool has_user_dir = false;
    std::string user_dir;
    bool has_start = false;
    std::string start_command;  // already in the form start_command_form gives
    bool has_log = false;
    std::string log_path;
    u32 verbose = 0;
    bool fullscreen = false;
    int crt = -1;     // -1 not given, else 0 or 1
    int aspect = -1;  // -1 not given, else 0 (square pixels) or 1 (4:3)
    bool no_activate = false;
    bool no_intro = false;
    std::vector<std::string> ignored;  // the skipped arguments, in order
};

// The arguments after the program name, UTF-8.
shell_options parse_shell_options(const std::vector<std::string>& arguments);

// The "--start" value as the game thread gets it: at most 511 bytes (cut at a
// character boundary), every "\" turned into "/", then every "/" before the
// first blank back into "\": the program path has backslashes, its arguments
// forward slashes.
std::string start_command_form(const std::string& value);

// "on" in any case or "1" turns the filter on; anything else off.
int crt_option_value(const std::string& value);
// "square" in any case turns aspect correction off; anything else on.
int aspect_option_value(const std::string& value);

// The client area is n * 320 x n * 240 for the largest n from 6 down to 1
// that fits 85% of the work area in both directions; 1 when none does.
i32 client_scale_for_work_area(i32 work_width, i32 work_height);

// ---- the settings file ---------------------------------------------------------
// A Windows INI file: "[section]" lines and "key=value" lines; names compared
// without regard to case, blanks around names and values dropped, lines
// starting with ";" are comments.

// The value of a key, or false when the file, the section or the key is missing.
bool read_setting(const char* path, const char* section, const char* key, std::string& value);
// The key's leading integer (0 when the text holds none), or the default when
// the key is missing.
i32 read_setting_int(const char* path, const char* section, const char* key, i32 default_value);
// Sets the key, keeping every other line of the file as it was: the key's
// line is replaced, or added at the end of its section, or the section is
// added at the end of the file. The file is written beside its old self and
// then put in its place, so a failed write loses nothing. False when it fails.
bool write_setting(const char* path, const char* section, const char* key, const std::string& value);
