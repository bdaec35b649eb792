#include "host/core/le_loader.h"

#include <cstring>

#include "host/core/guest.h"

// Errors for structures that lie outside the file or outside guest memory:
//  - header fields, the object table, the object page table and the fixup page
//    table outside the file: le_error_format (-1);
//  - an object whose range (base + virtual size) or one of whose copied pages
//    lies outside guest memory: le_error_format (-1);
//  - page data outside the file: le_error_page_data (-2);
//  - a fixup record running past the end of the file or past the end of its
//    page's records, and a fixed-up field outside guest memory:
//    le_error_fixup_record (-4).
// All offsets are worked out in 64 bits, so no 32-bit field can wrap one back
// into the file or into guest memory.

namespace {

constexpr u64 max_objects = 16;
constexpr u64 object_entry_size = 24;
constexpr u32 selector_code = 0x170;
constexpr u32 selector_data = 0x178;

// LE header fields, as offsets from the "LE" signature.
constexpr u64 header_page_count = 0x14;
constexpr u64 header_page_size = 0x28;
constexpr u64 header_last_page_bytes = 0x2C;
constexpr u64 header_object_table = 0x40;
constexpr u64 header_object_count = 0x44;
constexpr u64 header_object_page_table = 0x48;
constexpr u64 header_fixup_page_table = 0x68;
constexpr u64 header_fixup_records = 0x6C;
constexpr u64 header_data_pages = 0x80;

// Bounds-checked little-endian reads from a byte range [0, limit) of the file.
struct byte_reader {
    const u8* data;
    u64 limit;

    bool has(i64 at, u64 size) const { return at >= 0 && static_cast<u64>(at) <= limit && size <= limit - at; }
    bool u8_at(i64 at, u32& out) const {
        if (!has(at, 1)) return false;
        out = data[at];
        return true;
    }
    bool u16_at(i64 at, u32& out) const {
        if (!has(at, 2)) return false;
        out = data[at] | static_cast<u32>(data[at + 1]) << 8;
        return true;
    }
    bool u32_at(i64 at, u32& out) const {
        if (!has(at, 4)) return false;
        out = data[at] | static_cast<u32>(data[at + 1]) << 8 | static_cast<u32>(data[at + 2]) << 16 |
              static_cast<u32>(data[at + 3]) << 24;
        return true;
    }
};

struct loaded_object {
    u64 base;        // guest address
    u32 first_page;  // module page index, counted from 1
    u32 page_count;
    bool executable;
};

// Beyond every guest address; offsets are clamped to it so no product can wrap.
constexpr u64 far_beyond_guest_memory = u64{1} << 40;

bool in_guest_memory(u64 address, u64 size) {
    return address <= guest_memory_size && size <= guest_memory_size - address;
}

// Offset of page index within its object, clamped to far_beyond_guest_memory.
u64 page_offset(u64 index, u32 page_size) {
    if (page_size != 0 && index >= far_beyond_guest_memory / page_size) return far_beyond_guest_memory;
    return index * page_size;
}

void write_guest(u64 address, u32 value, u32 size) {
    for (u32 i = 0; i < size; ++i) guest_memory_base[address + i] = static_cast<u8>(value >> (8 * i));
}

// Finds the "LE" signature with byte and word order 0 in the first 64 KiB.
bool find_le_header(const u8* file, u64 length, u64& header) {
    for (u64 offset = 0; offset < 65536 && offset + 5 < length; ++offset) {
        if (file[offset] == 'L' && file[offset + 1] == 'E' && file[offset + 2] == 0 && file[offset + 3] == 0) {
            header = offset;
            return true;
        }
    }
    return false;
}

// Applies the fixup records of one module page, found in [start, end) of the file.
int apply_page_fixups(const byte_reader& file, i64 start, i64 end, u64 page_address, const loaded_object* objects,
                      u32 object_count) {
    // Record bytes must lie in the file and before the end of the page's records.
    byte_reader records = file;
    if (end >= 0 && static_cast<u64>(end) < records.limit) records.limit = static_cast<u64>(end);

    i64 at = start;
    while (at < end) {
        u32 source_type, target_flags;
        if (!records.u8_at(at, source_type) || !records.u8_at(at + 1, target_flags)) return le_error_fixup_record;
        at += 2;
        if ((target_flags & 3) != 0) return le_error_fixup_target;
        const u32 kind = source_type & 0x0F;
        if (kind != 2 && kind != 5 && kind != 7) return le_error_fixup_record;
        const bool has_list = (source_type & 0x20) != 0;

        u32 count_or_offset;
        if (has_list) {
            if (!records.u8_at(at, count_or_offset)) return le_error_fixup_record;
            at += 1;
        } else {
            if (!records.u16_at(at, count_or_offset)) return le_error_fixup_record;
            at += 2;
        }

        u32 object;
        if (target_flags & 0x40) {
            if (!records.u16_at(at, object)) return le_error_fixup_record;
            at += 2;
        } else {
            if (!records.u8_at(at, object)) return le_error_fixup_record;
            at += 1;
        }
        if (object == 0 || object > object_count) return le_error_fixup_record;
        const loaded_object& target = objects[object - 1];

        u32 target_offset = 0;
        if (kind != 2) {
            if (target_flags & 0x10) {
                if (!records.u32_at(at, target_offset)) return le_error_fixup_record;
                at += 4;
            } else {
                if (!records.u16_at(at, target_offset)) return le_error_fixup_record;
                at += 2;
            }
        }

        u32 value, size;
        switch (kind) {
            case 7:
                value = static_cast<u32>(target.base) + target_offset;
                size = 4;
                break;
            case 5:
                value = (static_cast<u32>(target.base) + target_offset) & 0xFFFF;
                size = 2;
                break;
            default:
                value = target.executable ? selector_code : selector_data;
                size = 2;
                break;
        }

        const u32 sources = has_list ? count_or_offset : 1;
        for (u32 i = 0; i < sources; ++i) {
            u32 source = count_or_offset;
            if (has_list) {
                if (!records.u16_at(at, source)) return le_error_fixup_record;
                at += 2;
            }
            const i64 field = static_cast<i64>(page_address) + static_cast<i16>(static_cast<u16>(source));
            if (field < 0 || !in_guest_memory(static_cast<u64>(field), size)) return le_error_fixup_record;
            write_guest(static_cast<u64>(field), value, size);
        }
    }
    return 0;
}

}  // namespace

int le_load(const u8* file, u64 length, u32* image_end) {
    if (length < 64 || file[0] != 'M' || file[1] != 'Z') return le_error_format;
    u64 header;
    if (!find_le_header(file, length, header)) return le_error_format;

    const byte_reader in{file, length};
    const i64 h = static_cast<i64>(header);
    u32 page_count, page_size, last_page_bytes, object_table, object_count, object_page_table, fixup_page_table,
        fixup_records, data_pages;
    if (!in.u32_at(h + header_object_count, object_count)) return le_error_format;
    if (object_count > max_objects) return le_error_format;
    if (!in.u32_at(h + header_page_count, page_count) || !in.u32_at(h + header_page_size, page_size) ||
        !in.u32_at(h + header_last_page_bytes, last_page_bytes) || !in.u32_at(h + header_object_table, object_table) ||
        !in.u32_at(h + header_object_page_table, object_page_table) ||
        !in.u32_at(h + header_fixup_page_table, fixup_page_table) ||
        !in.u32_at(h + header_fixup_records, fixup_records) || !in.u32_at(h + header_data_pages, data_pages))
        return le_error_format;

    // Objects and their pages.
    loaded_object objects[max_objects] = {};
    u64 end_of_image = 0;
    for (u32 n = 0; n < object_count; ++n) {
        const i64 entry = h + object_table + static_cast<i64>(n * object_entry_size);
        u32 virtual_size, link_address, flags;
        loaded_object& object = objects[n];
        if (!in.u32_at(entry, virtual_size) || !in.u32_at(entry + 4, link_address) || !in.u32_at(entry + 8, flags) ||
            !in.u32_at(entry + 0x0C, object.first_page) || !in.u32_at(entry + 0x10, object.page_count))
            return le_error_format;
        object.base = static_cast<u64>(link_address) + le_load_shift;
        object.executable = (flags & 4) != 0;
        if (!in_guest_memory(object.base, virtual_size)) return le_error_format;
        if (object.base + virtual_size > end_of_image) end_of_image = object.base + virtual_size;

        for (u32 k = 0; k < object.page_count; ++k) {
            const u64 module_page = static_cast<u64>(object.first_page) + k;  // counted from 1
            const i64 page_entry = h + object_page_table + (static_cast<i64>(module_page) - 1) * 4;
            u32 b0, b1, b2;
            if (!in.u8_at(page_entry, b0) || !in.u8_at(page_entry + 1, b1) || !in.u8_at(page_entry + 2, b2))
                return le_error_format;
            const u32 page_number = b0 << 16 | b1 << 8 | b2;
            if (page_number == 0) continue;  // no data in the file: the page stays zero

            const i64 data = static_cast<i64>(data_pages) + static_cast<i64>(page_number - 1) * page_size;
            const u64 size = module_page == page_count ? last_page_bytes : page_size;
            if (!in.has(data, size)) return le_error_page_data;
            const u64 destination = object.base + page_offset(k, page_size);
            if (!in_guest_memory(destination, size)) return le_error_format;
            std::memcpy(guest_memory_base + destination, file + data, size);
        }
    }

    // Fixups, page by page.
    for (u32 j = 0; j < page_count; ++j) {
        u64 page_address = 0;
        const u64 module_page = static_cast<u64>(j) + 1;
        for (u32 n = 0; n < object_count; ++n) {
            const loaded_object& object = objects[n];
            if (module_page >= object.first_page &&
                module_page < static_cast<u64>(object.first_page) + object.page_count) {
                page_address = object.base + page_offset(module_page - object.first_page, page_size);
                break;
            }
        }

        const i64 table_entry = h + fixup_page_table + static_cast<i64>(j) * 4;
        u32 first_record, end_record;
        if (!in.u32_at(table_entry, first_record) || !in.u32_at(table_entry + 4, end_record)) return le_error_format;
        const i64 records = h + fixup_records;
        const int result =
            apply_page_fixups(in, records + first_record, records + end_record, page_address, objects, object_count);
        if (result != 0) return result;
    }

    *image_end = static_cast<u32>(end_of_image);
    return 0;
}
