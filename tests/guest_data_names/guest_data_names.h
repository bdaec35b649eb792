#pragma once
// One name per guest data address: the data headers of game/, player/ and
// runtime/ write a guest address as a named constant with a literal value,
//   constexpr u32 game_clock = 0x6335e4;
//   constexpr u32 first = 0x627542, size = 172, count = 16;
// and a header that means a block another header names refers to that
// header's constant instead of writing the literal again. This scanner finds
// the named literals of each header and reports an address that two headers
// write.
//
// What counts as an address: a literal from the first byte of the programs'
// images (0x400000) up to the end of guest memory (0x4000000). Offsets in a
// record, sizes, counts and masks lie outside that range; values computed from
// other names are references, not new names. Only the literal a name is given
// whole counts (name = literal followed by ',' or ';', or u32 name{literal});
// literals in tables (braced lists), in expressions, in comments and in
// preprocessor lines are contents, not names. The entry lists
// (entries.inc) hold functions and are not headers, so they are not read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace guest_data_names {

constexpr std::uint64_t image_base = 0x400000, guest_memory_end = 0x4000000;

// The programs a header's constant belongs to: game/ is KRNX.EXE, player/ is
// ZUZI.EXE, runtime/ serves both unless the name says which (rt_krnx_...,
// rt_zuzi_...). One address of the two programs is two different data.
enum program_mask : unsigned { krnx = 1, zuzi = 2 };

struct named_address {
    std::string header;  // path as given, '/' separators
    int line = 0;
    std::string name;  // with its namespaces, a::b::name
    std::uint64_t address = 0;
    unsigned programs = 0;
};

// The named address literals of one header's text.
std::vector<named_address> scan_header(const std::string& text, const std::string& header, unsigned programs);

// The programs of a header by the first folder of its path relative to the
// tree's root ("game/...", "player/...", "runtime/..."); 0 for other folders.
unsigned programs_of(const std::string& relative_path);

// Narrows a runtime name to one program when it names it.
unsigned programs_of_name(const std::string& name, unsigned programs);

struct conflict {
    std::uint64_t address = 0;
    std::vector<named_address> names;  // from two or more headers
};

// Every address that two or more headers of the list write, in address order.
std::vector<conflict> find_conflicts(const std::vector<named_address>& names);

// Reads every *.h below root/folder for each folder (paths reported relative
// to root); a folder that does not exist is an error.
bool scan_tree(const std::filesystem::path& root, const std::vector<std::string>& folders,
               std::vector<named_address>& names, std::string& error);

// One line per conflict: the address, then each header, line and name.
std::string describe(const conflict& c);

}  // namespace guest_data_names
