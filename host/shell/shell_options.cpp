/*
 * Turns the command line into a shell_options value, and reads and updates an INI settings file.
 * The option parser makes one pass, so a repeated option overwrites the value from its earlier
 * use. Reading and writing a setting both load the whole file through read_lines and walk it with
 * section_line and key_line, which makes them agree on the line that holds a key: the first match
 * under a section of that name. write_setting edits the lines in memory, writes them to a second
 * file and swaps that in. Nothing is cached between calls.
 */
#include "host/shell/shell_options.h"

#include <cstdlib>
#include <cstring>

#include "host/shell/platform_files.h"

namespace {
// Only `a` is folded to lower case, so `b` must be given in lower case already. Letters outside A
// to Z are compared as they are.
bool equals_ignoring_case(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Has to name the same options as the branches in parse_shell_options that use `value`. An option
// missing here would have its value read again as an option of its own.
bool takes_value(const std::string& option) {
    static const char* const options[] = {"--game-dir", "--user-dir", "--start", "--log",
                                          "--verbose",  "--crt",      "--aspect"};
    for (const char* o : options)
        if (option == o) return true;
    return false;
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8 character.
std::string cut_utf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character, so it moves back to the lead byte, which is then dropped too. With
    // a limit of 511 and a two-byte character at 510 and 511, the result has 510 bytes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<u8>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
}  // namespace

shell_options parse_shell_options(const std::vector<std::string>& arguments) {
    shell_options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Taken whatever it looks like: in "--log --crt" the log path becomes "--crt" and the
        // filter option is not seen.
        const std::string value = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
        if (option == "--game-dir") {
            options.has_game_dir = true;
            options.game_dir = value;
        } else if (option == "--user-dir") {
            options.has_user_dir = true;
            options.user_dir = value;
        } else if (option == "--start") {
            options.has_start = true;
            options.start_command = start_command_form(value);
        } else if (option == "--log") {
            options.has_log = true;
            options.log_path = value;
        } else if (option == "--verbose") {
            // strtoul gives 0 for an empty or non-numeric value, so a bare "--verbose" at the end
            // leaves the level at 0.
            options.verbose = static_cast<u32>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (option == "--fullscreen") {
            options.fullscreen = true;
        } else if (option == "--crt") {
            options.crt = crt_option_value(value);
        } else if (option == "--aspect") {
            options.aspect = aspect_option_value(value);
        } else if (option == "--no-activate") {
            options.no_activate = true;
        } else if (option == "--no-intro") {
            options.no_intro = true;
        } else {
            options.ignored.push_back(option);
        }
        if (takes_value(option) && i + 1 < arguments.size()) ++i;
    }
    return options;
}

std::string start_command_form(const std::string& value) {
    // The cut comes first; the replacements below swap single bytes and keep the length.
    // "C:\A\B.EXE /x\y" becomes "C:/A/B.EXE /x/y" and then "C:\A\B.EXE /x/y".
    std::string command = cut_utf8(value, 511);
    for (char& c : command)
        if (c == '\\') c = '/';
    for (char& c : command) {
        if (c == ' ') break;
        if (c == '/') c = '\\';
    }
    return command;
}

int crt_option_value(const std::string& value) { return equals_ignoring_case(value, "on") || value == "1" ? 1 : 0; }

int aspect_option_value(const std::string& value) { return equals_ignoring_case(value, "square") ? 0 : 1; }

i32 client_scale_for_work_area(i32 work_width, i32 work_height) {
    // 64-bit, since a large size times 85 can overflow 32 bits. A work area of 1920 x 1040 gives
    // 1632 x 884: a factor of 4 needs 960 rows and fails, 3 needs 960 x 720 and fits.
    const i64 width = static_cast<i64>(work_width) * 85 / 100;
    const i64 height = static_cast<i64>(work_height) * 85 / 100;
    for (i32 n = 6; n > 1; --n)
        if (n * 320 <= width && n * 240 <= height) return n;
    return 1;
}

// ---- the settings file ---------------------------------------------------------

namespace {
std::string trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

bool same_name(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The file's lines without their line ends; false when it cannot be read.
bool read_lines(const char* path, std::vector<std::string>& lines) {
    std::FILE* file = host_file_open(path, "rb");
    if (!file) return false;
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::size_t n = host_file_read(file, buffer, sizeof buffer);
        text.append(buffer, n);
        // A short read is taken as the end of the file. A file of exactly 4096 bytes needs a
        // second read, which returns 0.
        if (n < sizeof buffer) break;
    }
    host_file_close(file);
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a "[section]"
    // there.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Steps over the line feed. Text that ends in one yields no extra empty line: "a\nb\n"
        // gives two lines, as "a\nb" does.
        start = end + 1;
    }
    return true;
}

// "[name]": true and the name.
bool section_line(const std::string& line, std::string& name) {
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = trim(t.substr(1, t.size() - 2));
    return true;
}

// "key=value": true, the key and the value.
bool key_line(const std::string& line, std::string& key, std::string& value) {
    const std::string t = trim(line);
    if (t.empty() || t.front() == ';') return false;
    // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives the key "a"
    // and the value "b=c".
    const std::size_t equals = t.find('=');
    if (equals == std::string::npos) return false;
    key = trim(t.substr(0, equals));
    value = trim(t.substr(equals + 1));
    return true;
}
}  // namespace

bool read_setting(const char* path, const char* section, const char* key, std::string& value) {
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) return false;
    bool in_section = false;
    for (const std::string& line : lines) {
        std::string name, k, v;
        if (section_line(line, name)) {
            // Any section line switches this on or off, so a section that appears twice is
            // searched in both places.
            in_section = same_name(name, section);
        } else if (in_section && key_line(line, k, v) && same_name(k, key)) {
            // `value` is written only on success; when false is returned the caller's string is
            // unchanged.
            value = v;
            return true;
        }
    }
    return false;
}

i32 read_setting_int(const char* path, const char* section, const char* key, i32 default_value) {
    std::string value;
    if (!read_setting(path, section, key, value)) return default_value;
    return static_cast<i32>(std::strtol(value.c_str(), nullptr, 10));
}

bool write_setting(const char* path, const char* section, const char* key, const std::string& value) {
    std::vector<std::string> lines;
    read_lines(path, lines);  // a missing file is an empty one
    const std::string entry = std::string(key) + "=" + value;
    bool in_section = false, done = false;
    // Moves past comments and other non-blank lines too, but not past blank ones. For "[a]",
    // "x=1", "", "[b]" it ends at 2, so a new key lands before the blank line that separates the
    // sections.
    std::size_t section_end = 0;  // the line after the section's last key line
    bool section_found = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (section_line(lines[i], name)) {
            in_section = same_name(name, section);
            if (in_section) {
                section_found = true;
                section_end = i + 1;
            }
        } else if (in_section) {
            if (key_line(lines[i], k, v) && same_name(k, key)) {
                lines[i] = entry;
                done = true;
            } else if (!trim(lines[i]).empty()) {
                section_end = i + 1;
            }
        }
    }
    if (!done) {
        if (section_found) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
        } else {
            // Keeps one blank line between the old content and the new section, but puts none at
            // the top of an empty file.
            if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back("");
            lines.push_back(std::string("[").append(section).append("]"));
            lines.push_back(entry);
        }
    }
    const std::string temporary = std::string(path) + ".new";
    std::FILE* file = host_file_open(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (const std::string& line : lines) {
        // read_lines removed the line ends, so every line gets CR LF here.
        const std::string out = line + "\r\n";
        ok = ok && host_file_write(file, out.data(), out.size()) == out.size();
    }
    // The close comes first in the expression so that it runs even after a failed write. It can
    // also fail itself, when buffered data cannot be written out.
    ok = host_file_close(file) == 0 && ok;
    if (!ok || host_replace_file(temporary.c_str(), path) != 0) {
        host_delete_file(temporary.c_str());
        return false;
    }
    return true;
}
