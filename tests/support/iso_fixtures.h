#pragma once
// CD image fixtures made with the real tools (POSIX side): genisoimage and
// xorriso build images from a folder tree, isoinfo reports what they hold,
// and a small converter turns a 2048-byte image into a raw 2352-byte one.
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/shell_commands.h"

// genisoimage with deep directories kept in place (-D) and extra options; fails the test on error.
void make_iso_genisoimage(const std::string& tree, const std::string& image, const std::string& options = "");
// xorriso with the given -compliance rules.
void make_iso_xorriso(const std::string& tree, const std::string& image, const std::string& compliance);
// Every 2048-byte sector becomes a raw 2352-byte one: sync pattern, BCD
// address and mode 1 header, the user data at 16, zeroed EDC/ECC.
void convert_to_raw(const std::string& iso, const std::string& raw);

// One file as `isoinfo -l` lists it.
struct isoinfo_file {
    std::string path;  // as recorded, e.g. "/FMV/LOGO1.AVI;1"
    u32 size;
    u32 extent;
    int year, month, day;
    bool operator<(const isoinfo_file& other) const { return path < other.path; }
};
std::vector<isoinfo_file> isoinfo_files(const std::string& image);
// Every path `isoinfo -f` prints (folders included).
std::vector<std::string> isoinfo_paths(const std::string& image);
// The DOS form of a recorded path: no leading "/", "\" separators, the version
// and trailing dots dropped, upper case.
std::string dos_form(const std::string& recorded);

std::string sha1_of(const std::string& path);

// Offset in a 2048-byte image of the directory record named `name` (as
// recorded) in the directory at `extent`; -1 when absent.
long find_record(const std::vector<u8>& image, u32 extent, const std::string& name);
u32 root_extent(const std::vector<u8>& image);
void put_u32_both(std::vector<u8>& image, std::size_t offset, u32 value);  // little- and big-endian halves
