/*
 * Runs external disc tools through the shell and turns their text output into values the tests can
 * compare, and reads or patches image bytes directly. The builders and the raw converter report
 * failure through gtest assertions, which return from the helper itself, so the calling test goes
 * on unless it checks for the failure. The byte helpers assume 2048-byte sectors and so do not
 * work on the raw images made here.
 */
#include "tests/support/iso_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <sstream>

#include "tests/support/dos_fixtures.h"

void make_iso_genisoimage(const std::string& tree, const std::string& image, const std::string& options) {
    // The options go in unquoted, so one string can carry several switches.
    ASSERT_EQ(run_command("genisoimage -quiet -D " + options + " -o " + shell_quote(image) + " " + shell_quote(tree) +
                          " 2>/dev/null"),
              0);
}

void make_iso_xorriso(const std::string& tree, const std::string& image, const std::string& compliance) {
    ASSERT_EQ(run_command("xorriso -no_rc -outdev " + shell_quote(image) + " -compliance " + compliance + " -map " +
                          shell_quote(tree) + " / -commit >/dev/null 2>&1"),
              0);
}

void convert_to_raw(const std::string& iso, const std::string& raw) {
    const std::vector<u8> in = load_bytes(iso);
    ASSERT_EQ(in.size() % 2048, 0u);
    std::vector<u8> out;
    // Each raw sector is 12 sync + 4 header + 2048 data + 288 zero bytes = 2352.
    out.reserve(in.size() / 2048 * 2352);
    // Two decimal digits in one byte: 59 becomes 0x59. Holds for 0 to 99.
    auto bcd = [](u32 v) { return static_cast<u8>(((v / 10) << 4) | (v % 10)); };
    for (std::size_t s = 0; s < in.size() / 2048; ++s) {
        static const u8 sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
        out.insert(out.end(), sync, sync + 12);
        // At 75 sectors a second, sector 0 gets address 150, which is 00:02:00 as minute, second
        // and frame.
        const u32 address = static_cast<u32>(s) + 150;  // two seconds of lead-in
        out.push_back(bcd(address / 75 / 60));
        out.push_back(bcd(address / 75 % 60));
        out.push_back(bcd(address % 75));
        out.push_back(1);
        out.insert(out.end(), in.begin() + static_cast<long>(s * 2048),
                   in.begin() + static_cast<long>(s * 2048 + 2048));
        out.insert(out.end(), 288, 0);
    }
    save_bytes(raw, out);
}

std::vector<isoinfo_file> isoinfo_files(const std::string& image) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<isoinfo_file> files;
    std::istringstream lines(command_output("isoinfo -l -i " + shell_quote(image)));
    std::string line, folder;
    while (std::getline(lines, line)) {
        if (line.rfind("Directory listing of ", 0) == 0) {
            // 21 is the length of the prefix; the rest of the line is the folder for the file
            // lines that follow.
            folder = line.substr(21);
            continue;
        }
        const std::size_t open = line.find('['), close = line.find(']');
        // Only regular files pass: their mode text begins with '-', a folder's with 'd'.
        if (line.size() < 10 || line[0] != '-' || open == std::string::npos || close == std::string::npos) continue;
        // Skips the 10 mode characters and stops before the bracket, which leaves links, owner,
        // group, size and date.
        std::istringstream head(line.substr(10, open - 10));
        long long links, uid, gid;
        isoinfo_file f{};
        std::string month;
        head >> links >> uid >> gid >> f.size >> month >> f.day >> f.year;
        for (int m = 0; m < 12; ++m)
            if (month == months[m]) f.month = m + 1;
        // The first number in the brackets is the extent; whatever follows it is ignored.
        std::istringstream extent(line.substr(open + 1, close - open - 1));
        extent >> f.extent;
        std::string name = line.substr(close + 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        f.path = folder + name;
        files.push_back(f);
    }
    return files;
}

std::vector<std::string> isoinfo_paths(const std::string& image) {
    std::vector<std::string> paths;
    std::istringstream lines(command_output("isoinfo -f -i " + shell_quote(image)));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) paths.push_back(line);
    return paths;
}

std::string dos_form(const std::string& recorded) {
    std::string out;
    std::string component;
    // Ends one component. An empty one adds nothing, which is how the leading "/" disappears:
    // "/FMV/LOGO1.AVI;1" becomes "FMV\LOGO1.AVI". The version goes first, since the dots of
    // "README.;1" are trailing only after that.
    auto flush = [&] {
        const std::size_t semicolon = component.find(';');
        if (semicolon != std::string::npos) component.resize(semicolon);
        while (!component.empty() && component.back() == '.') component.pop_back();
        if (!component.empty()) out += (out.empty() ? "" : "\\") + component;
        component.clear();
    };
    for (char c : recorded) {
        if (c == '/') {
            flush();
        } else {
            component += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    flush();
    return out;
}

std::string sha1_of(const std::string& path) {
    const std::string line = command_output("sha1sum " + shell_quote(path));
    // sha1sum prints the 40 digits ahead of the file name.
    return line.substr(0, 40);
}

u32 root_extent(const std::vector<u8>& image) {
    // The root's record lies at byte 156 of the descriptor in sector 16, and its little-endian
    // extent 2 bytes into the record.
    const u8* p = image.data() + 16 * 2048 + 158;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
}

long find_record(const std::vector<u8>& image, u32 extent, const std::string& name) {
    const std::size_t start = static_cast<std::size_t>(extent) * 2048;
    // Searches the directory's first sector only. 34 bytes is the shortest record, a 33-byte head
    // and a one-byte name.
    for (std::size_t at = start; at + 34 <= start + 2048 && at + 34 <= image.size();) {
        const u8 length = image[at];
        // Zero marks the end of the records; without this stop the loop would not advance.
        if (length == 0) break;
        const u8 name_length = image[at + 32];
        if (std::string(reinterpret_cast<const char*>(&image[at + 33]), name_length) == name)
            return static_cast<long>(at);
        at += length;
    }
    return -1;
}

// Overwrites 8 bytes from offset on, all of which must lie inside the image.
void put_u32_both(std::vector<u8>& image, std::size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i) {
        image[offset + i] = static_cast<u8>(value >> (8 * i));
        image[offset + 7 - i] = static_cast<u8>(value >> (8 * i));
    }
}
