#pragma once
// Builds small LE executables in memory, laid out the way a DOS-extender
// linker writes them, for the loader's tests and for end-to-end tests that run
// test programs from a real image.
//
// Usage:
//     le_builder module;                                   // page_size 4096
//     const u32 code = module.add_object(0x10000, 0x2000, le_object_code);
//     const u32 data = module.add_object(0x20000, 0x1000, le_object_data);
//     module.add_page(code, code_bytes);                   // page 0 of the code object
//     module.add_empty_page(code);                         // page 1: zero, no data in the file
//     module.add_page(data, std::vector<u8>(812, 0x11));   // module's last page: 812 bytes long
//     module.add_fixup_at(code, 0x0FFE, {.source_type = le_source_offset32, .object = data,
//                                        .target_offset = 0x40});  // listed in pages 0 and 1
//     le_layout layout;
//     std::vector<u8> file = module.build(&layout);
//     put_u32(file, layout.header + le_header_object_count, 17);  // a mutated variant
//
// File layout written by build():
//   0                 MZ stub: a 64-byte MZ header whose new-header pointer
//                     (3Ch) points at the LE header, zeros up to header_offset
//   header_offset     LE header, 0xC4 bytes, "LE" with byte and word order 0
//   + 0xC4            object table, 24 bytes per object
//                     object page table, 4 bytes per module page: the page
//                     number as 24 bits most significant byte first, 0 for a
//                     page without data
//                     fixup page table, module pages + 1 offsets into the
//                     fixup record table
//                     fixup record table, each page's records in order
//   data pages offset the pages with data in module page order, numbered 1,
//                     2, ... in that order; each page_size bytes long
//                     (zero-padded), except the module's last page, which is
//                     bytes-on-last-page long and ends the file
// Module pages are numbered 1, 2, ... over the objects in order, so each
// object's pages form one run.
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"

// Object flags; the loader looks only at le_object_executable.
constexpr u32 le_object_readable = 0x0001;
constexpr u32 le_object_writable = 0x0002;
constexpr u32 le_object_executable = 0x0004;
constexpr u32 le_object_big = 0x2000;  // 32-bit code or data
constexpr u32 le_object_code = le_object_readable | le_object_executable | le_object_big;
constexpr u32 le_object_data = le_object_readable | le_object_writable | le_object_big;

// Fixup source types (low four bits) and the source-list bit.
constexpr u8 le_source_selector16 = 0x02;
constexpr u8 le_source_offset16 = 0x05;
constexpr u8 le_source_offset32 = 0x07;
constexpr u8 le_source_list = 0x20;
// Fixup target flags; bits 0-1 are the target type, 0 = internal reference.
constexpr u8 le_target_offset32 = 0x10;  // 32-bit target offset, else 16-bit
constexpr u8 le_target_object16 = 0x40;  // 16-bit object number, else 8-bit

// LE header fields, as offsets from the "LE" signature.
constexpr u32 le_header_size = 0xC4;
constexpr u32 le_header_page_count = 0x14;
constexpr u32 le_header_page_size = 0x28;
constexpr u32 le_header_last_page_bytes = 0x2C;
constexpr u32 le_header_object_table = 0x40;
constexpr u32 le_header_object_count = 0x44;
constexpr u32 le_header_object_page_table = 0x48;
constexpr u32 le_header_fixup_page_table = 0x68;
constexpr u32 le_header_fixup_records = 0x6C;
constexpr u32 le_header_data_pages = 0x80;

// Fields of an object table entry.
constexpr u32 le_object_entry_size = 24;
constexpr u32 le_object_virtual_size = 0x00;
constexpr u32 le_object_link_address = 0x04;
constexpr u32 le_object_flags = 0x08;
constexpr u32 le_object_first_page = 0x0C;
constexpr u32 le_object_page_count = 0x10;

// One internal fixup record, encoded exactly as its fields say (so that odd
// or invalid combinations can be written too).
struct le_fixup {
    u8 source_type = le_source_offset32;  // with le_source_list: a list of sources
    u8 target_flags = 0;
    std::vector<i16> sources = {};  // the source offset (first one), or the whole list (at most 255)
    u32 object = 1;                 // target object, counted from 1 (written as u8, or u16 with le_target_object16)
    u32 target_offset = 0;          // written for source types 5 and 7 only
};

// Bytes of a fixup record: source type, target flags, source offset (i16) or
// list count (u8), object number (u8, or u16 with le_target_object16), target
// offset (u16, or u32 with le_target_offset32; types 5 and 7 only), the list.
// Source types other than 2, 5 and 7 are written like type 7.
std::vector<u8> encode_le_fixup(const le_fixup& fixup);

// Where build() put things, as file offsets.
struct le_layout {
    u64 header = 0;
    u64 object_table = 0;
    u64 object_page_table = 0;
    u64 fixup_page_table = 0;
    u64 fixup_records = 0;
    u64 data_pages = 0;
    u32 module_pages = 0;
    std::vector<u32> first_page;    // per object (index 0 = object 1): its first module page, counted from 1
    std::vector<u64> page_records;  // per module page (index 0 = page 1) the offset of its first record, then the end
    std::vector<u64> page_data;     // per module page the offset of its data, 0 when it has none
};

struct le_page {
    bool has_data = true;
    std::vector<u8> data;  // at most page_size bytes
    std::vector<u8> fixup_records;
};

struct le_object {
    u32 link_address = 0;
    u32 virtual_size = 0;
    u32 flags = 0;
    std::vector<le_page> pages;
};

struct le_builder {
    u32 page_size = 4096;
    u64 header_offset = 0x80;  // at least 64
    // Bytes on the module's last page; 0 = the length of that page's data
    // (page_size when it has none or is empty).
    u32 last_page_bytes = 0;
    std::vector<le_object> objects;

    // Adds an object and returns its number (counted from 1).
    u32 add_object(u32 link_address, u32 virtual_size, u32 flags);
    // Adds an object holding the image, split into pages of page_size; the
    // virtual size is at least the image's length. Returns its number.
    u32 add_object_image(u32 link_address, u32 virtual_size, u32 flags, const std::vector<u8>& image);
    // Appends a page with data to the object; returns its index in the object (from 0).
    u32 add_page(u32 object, std::vector<u8> data);
    // Appends a page without data (page number 0: it loads as zeros).
    u32 add_empty_page(u32 object);

    // Lists a fixup in one page of an object (page index from 0); the
    // fixup's sources are offsets from the start of that page.
    void add_fixup(u32 object, u32 page, const le_fixup& fixup);
    // Lists a fixup of one field at an offset in the object in every page the
    // field touches, as a linker does: a field that crosses into the next page
    // is listed there too with a negative source offset. The fixup's sources
    // and list bit are ignored; the pages must exist.
    void add_fixup_at(u32 object, u32 offset, le_fixup fixup);
    // Appends raw record bytes to a page's records (for malformed variants).
    void add_raw_fixup(u32 object, u32 page, const std::vector<u8>& bytes);

    std::vector<u8> build(le_layout* layout = nullptr) const;
};

// A program image from guest data: `write` fills a scratch guest memory (all
// zeros at first, in place of the guest memory while it runs), then the code
// object takes [code_base, data_base) and the data object [data_base,
// image_end) of it, pages of zeros stored as empty pages.
std::vector<u8> build_image_from_guest_data(void (*write)(), u32 code_base, u32 data_base, u32 image_end);
// A program's record under the SHA-1 of a test image's file, written into
// `digest` (which the record points at):
//   static char digest[41];
//   static const program_record record = record_with_digest(krnx_program, build_game_image(), digest);
program_record record_with_digest(const program_record& base, const std::vector<u8>& file, char (&digest)[41]);

// A program file for end-to-end runs: a code object at 10000h holding
// `code_bytes` bytes of nop and a data object at 20000h with 40h bytes of 11h.
std::vector<u8> build_plain_program(u32 code_bytes);

// Little-endian patches and reads of a built file, for mutated variants.
void put_u8(std::vector<u8>& file, u64 at, u32 value);
void put_u16(std::vector<u8>& file, u64 at, u32 value);
void put_u32(std::vector<u8>& file, u64 at, u32 value);
u32 get_u32(const std::vector<u8>& file, u64 at);
// File offset of a field of an object's table entry (object counted from 1).
u64 le_object_field(const le_layout& layout, u32 object, u32 field);
