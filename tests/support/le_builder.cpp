/*
 * Assembles LE executables in memory for loader tests. Callers add objects, then pages, then the
 * fixups of those pages; build numbers the pages, computes the offset of each table and writes
 * stub, header, tables and page data in one go. Object numbers count from 1 and page indexes
 * within an object from 0, and each adding call returns the number the later calls need. The put
 * helpers also let a test alter a finished file at the offsets that build reports in le_layout. At
 * the end, guest memory filled by a callback is turned into such a module.
 */
#include "tests/support/le_builder.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "host/core/guest.h"
#include "host/core/le_loader.h"
#include "host/core/sha1.h"

namespace {

void append_u8(std::vector<u8>& out, u32 value) { out.push_back(static_cast<u8>(value)); }
void append_u16(std::vector<u8>& out, u32 value) {
    append_u8(out, value);
    append_u8(out, value >> 8);
}
void append_u32(std::vector<u8>& out, u32 value) {
    append_u16(out, value);
    append_u16(out, value >> 16);
}

// The low four bits hold the kind of source; the upper ones are flags and must not affect the
// size.
u32 field_size(u8 source_type) { return (source_type & 0x0F) == le_source_offset32 ? 4 : 2; }

}  // namespace

// at() throws beyond the end of the file, so a wrong offset stops the test instead of writing
// elsewhere. The wider writers go through here and share the check.
void put_u8(std::vector<u8>& file, u64 at, u32 value) { file.at(at) = static_cast<u8>(value); }
void put_u16(std::vector<u8>& file, u64 at, u32 value) {
    put_u8(file, at, value);
    put_u8(file, at + 1, value >> 8);
}
void put_u32(std::vector<u8>& file, u64 at, u32 value) {
    put_u16(file, at, value);
    put_u16(file, at + 2, value >> 16);
}
u32 get_u32(const std::vector<u8>& file, u64 at) {
    return file.at(at) | static_cast<u32>(file.at(at + 1)) << 8 | static_cast<u32>(file.at(at + 2)) << 16 |
           static_cast<u32>(file.at(at + 3)) << 24;
}

// code_bytes must fit in one page, which add_page asserts. The code object is declared larger than
// its single page, so part of it has no page in the file.
std::vector<u8> build_plain_program(u32 code_bytes) {
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x2000, le_object_code);
    const u32 data = module.add_object(0x20000, 0x1000, le_object_data);
    module.add_page(code, std::vector<u8>(code_bytes, 0x90));
    module.add_page(data, std::vector<u8>(0x40, 0x11));
    return module.build();
}

u64 le_object_field(const le_layout& layout, u32 object, u32 field) {
    // Object 1 is entry 0 of the table, hence the subtraction; object 0 is not valid.
    return layout.object_table + static_cast<u64>(object - 1) * le_object_entry_size + field;
}

// Field order and widths depend on the flags. One source, an 8-bit object number and a 16-bit
// target offset take 1 + 1 + 2 + 1 + 2 = 7 bytes; the same target with a list of three sources
// takes 1 + 1 + 1 + 1 + 2 + 6 = 12.
std::vector<u8> encode_le_fixup(const le_fixup& fixup) {
    std::vector<u8> out;
    const bool has_list = (fixup.source_type & le_source_list) != 0;
    append_u8(out, fixup.source_type);
    append_u8(out, fixup.target_flags);
    // A list stores its count in one byte here and the offsets at the very end; a single source
    // stands here itself, as a 16-bit word.
    if (has_list) {
        assert(fixup.sources.size() <= 255);
        append_u8(out, static_cast<u32>(fixup.sources.size()));
    } else {
        append_u16(out, fixup.sources.empty() ? 0 : static_cast<u16>(fixup.sources[0]));
    }
    if (fixup.target_flags & le_target_object16) {
        append_u16(out, fixup.object);
    } else {
        append_u8(out, fixup.object);
    }
    // A selector source names an object only, so its record has no target offset.
    if ((fixup.source_type & 0x0F) != le_source_selector16) {
        if (fixup.target_flags & le_target_offset32) {
            append_u32(out, fixup.target_offset);
        } else {
            append_u16(out, fixup.target_offset);
        }
    }
    if (has_list) {
        for (i16 source : fixup.sources) append_u16(out, static_cast<u16>(source));
    }
    return out;
}

u32 le_builder::add_object(u32 link_address, u32 virtual_size, u32 flags) {
    objects.push_back(le_object{link_address, virtual_size, flags, {}});
    // The size after the push is the new object's number, counted from 1.
    return static_cast<u32>(objects.size());
}

u32 le_builder::add_object_image(u32 link_address, u32 virtual_size, u32 flags, const std::vector<u8>& image) {
    // The virtual size is raised to the image's size when given smaller, so the pages never exceed
    // the object.
    const u32 object = add_object(link_address, std::max<u32>(virtual_size, static_cast<u32>(image.size())), flags);
    // With 4096-byte pages, a 5000-byte image gives one page of 4096 bytes and one of 904. An
    // empty image adds no page.
    for (size_t at = 0; at < image.size(); at += page_size) {
        const size_t end = std::min<size_t>(image.size(), at + page_size);
        add_page(object, std::vector<u8>(image.begin() + at, image.begin() + end));
    }
    return object;
}

u32 le_builder::add_page(u32 object, std::vector<u8> data) {
    assert(data.size() <= page_size);
    std::vector<le_page>& pages = objects.at(object - 1).pages;
    pages.push_back(le_page{true, std::move(data), {}});
    return static_cast<u32>(pages.size() - 1);
}

// The page keeps its place in the object and can carry fixups, but build stores no bytes for it.
u32 le_builder::add_empty_page(u32 object) {
    std::vector<le_page>& pages = objects.at(object - 1).pages;
    pages.push_back(le_page{false, {}, {}});
    return static_cast<u32>(pages.size() - 1);
}

void le_builder::add_fixup(u32 object, u32 page, const le_fixup& fixup) {
    add_raw_fixup(object, page, encode_le_fixup(fixup));
}

// Takes an offset in the object rather than in a page. A field that crosses a page boundary gets a
// record in both pages, the second with a negative source. With 4096-byte pages, a 4-byte field at
// 4094 touches bytes 4094 to 4097: page 0 gets source 4094 and page 1 gets 4094 - 4096 = -2.
void le_builder::add_fixup_at(u32 object, u32 offset, le_fixup fixup) {
    // Each record made below has exactly one source, so the list form must be off.
    fixup.source_type &= static_cast<u8>(~le_source_list);
    const u32 first = offset / page_size;
    const u32 last = (offset + field_size(fixup.source_type) - 1) / page_size;
    for (u32 page = first; page <= last; ++page) {
        fixup.sources = {static_cast<i16>(static_cast<i64>(offset) - static_cast<i64>(page) * page_size)};
        add_fixup(object, page, fixup);
    }
}

// Appends the bytes unchecked, so a test can store malformed records too.
void le_builder::add_raw_fixup(u32 object, u32 page, const std::vector<u8>& bytes) {
    std::vector<u8>& records = objects.at(object - 1).pages.at(page).fixup_records;
    records.insert(records.end(), bytes.begin(), bytes.end());
}

std::vector<u8> le_builder::build(le_layout* layout_out) const {
    // The stub's pointer to the new header fills bytes 0x3C to 0x3F, so the header cannot start
    // before 64.
    assert(header_offset >= 64);
    le_layout layout;

    // Module pages in object order.
    std::vector<const le_page*> pages;
    for (const le_object& object : objects) {
        // Page numbers count from 1 across the whole module. An object without pages gets the
        // number that the next page would have.
        layout.first_page.push_back(static_cast<u32>(pages.size() + 1));
        for (const le_page& page : object.pages) pages.push_back(&page);
    }
    layout.module_pages = static_cast<u32>(pages.size());
    const bool last_has_data = !pages.empty() && pages.back()->has_data;
    u32 last_bytes = last_page_bytes;
    // Zero means the size is taken from the last page's data; a last page with no data counts as
    // full.
    if (last_bytes == 0) {
        last_bytes =
            last_has_data && !pages.back()->data.empty() ? static_cast<u32>(pages.back()->data.size()) : page_size;
    }

    // The tables follow each other without gaps, so each offset is the previous one plus that
    // table's size. Three pages need 12 bytes of page table and 16 of fixup page table, which has
    // one entry more than there are pages.
    layout.header = header_offset;
    layout.object_table = layout.header + le_header_size;
    layout.object_page_table = layout.object_table + objects.size() * le_object_entry_size;
    layout.fixup_page_table = layout.object_page_table + pages.size() * 4;
    layout.fixup_records = layout.fixup_page_table + (pages.size() + 1) * 4;
    u64 records_size = 0;
    for (const le_page* page : pages) {
        layout.page_records.push_back(layout.fixup_records + records_size);
        records_size += page->fixup_records.size();
    }
    // One closing entry, so the records of page j always run from page_records[j] to
    // page_records[j + 1].
    layout.page_records.push_back(layout.fixup_records + records_size);
    layout.data_pages = layout.fixup_records + records_size;

    // The file ends where the page data begins; the loop below appends that data, which leaves the
    // offsets computed so far valid.
    std::vector<u8> file(layout.data_pages, 0);
    // Offsets of the tables are stored relative to the LE header, while the data pages offset
    // counts from the start of the file.
    const auto relative = [&](u64 offset) { return static_cast<u32>(offset - layout.header); };

    // MZ stub.
    file[0] = 'M';
    file[1] = 'Z';
    // A header at 128 gives 128 and 1; at 512 it gives 0 and 1, where 0 stands for a full last
    // page.
    put_u16(file, 0x02, static_cast<u32>(header_offset % 512));          // bytes on the stub's last 512-byte page
    put_u16(file, 0x04, static_cast<u32>((header_offset + 511) / 512));  // 512-byte pages of the stub
    put_u16(file, 0x08, 4);                                              // header paragraphs
    put_u16(file, 0x18, 0x40);                                           // relocation table offset
    put_u32(file, 0x3C, static_cast<u32>(header_offset));                // new header

    // LE header.
    const u64 h = layout.header;
    file[h] = 'L';
    file[h + 1] = 'E';
    put_u16(file, h + 0x08, 2);  // 80386
    put_u16(file, h + 0x0A, 1);  // OS/2 style, as DOS extenders take it
    put_u32(file, h + le_header_page_count, layout.module_pages);
    put_u32(file, h + le_header_page_size, page_size);
    put_u32(file, h + le_header_last_page_bytes, last_bytes);
    // The section covers the fixup page table and the records together.
    put_u32(file, h + 0x30, static_cast<u32>(layout.data_pages - layout.fixup_page_table));  // fixup section size
    put_u32(file, h + le_header_object_table, relative(layout.object_table));
    put_u32(file, h + le_header_object_count, static_cast<u32>(objects.size()));
    put_u32(file, h + le_header_object_page_table, relative(layout.object_page_table));
    put_u32(file, h + le_header_fixup_page_table, relative(layout.fixup_page_table));
    put_u32(file, h + le_header_fixup_records, relative(layout.fixup_records));
    put_u32(file, h + 0x70, relative(layout.data_pages));  // import module table: empty, behind the records
    put_u32(file, h + 0x78, relative(layout.data_pages));  // import procedure table: empty
    put_u32(file, h + le_header_data_pages, static_cast<u32>(layout.data_pages));

    // Object table.
    for (size_t n = 0; n < objects.size(); ++n) {
        const u64 entry = layout.object_table + n * le_object_entry_size;
        put_u32(file, entry + le_object_virtual_size, objects[n].virtual_size);
        put_u32(file, entry + le_object_link_address, objects[n].link_address);
        put_u32(file, entry + le_object_flags, objects[n].flags);
        put_u32(file, entry + le_object_first_page, layout.first_page[n]);
        put_u32(file, entry + le_object_page_count, static_cast<u32>(objects[n].pages.size()));
    }

    // Object page table, fixup page table, fixup records, data pages.
    u32 data_page_number = 0;
    for (size_t j = 0; j < pages.size(); ++j) {
        const le_page& page = *pages[j];
        u32 number = 0;
        u64 data_offset = 0;
        if (page.has_data) {
            // Only pages with data are numbered: three pages with an empty middle one get 1, 0 and
            // 2. The object table's first page counts the empty one as well.
            number = ++data_page_number;
            data_offset = file.size();
            // Each data page but the module's last is padded to a full page, as a reader finds
            // page n by multiplying. The last is cut or padded to last_bytes.
            const size_t length = j + 1 == pages.size() ? last_bytes : page_size;
            std::vector<u8> bytes = page.data;
            bytes.resize(length, 0);
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
        layout.page_data.push_back(data_offset);
        const u64 entry = layout.object_page_table + j * 4;
        // The page number is stored in 24 bits with the high byte first, unlike the other fields:
        // 258 becomes 00 01 02.
        file[entry] = static_cast<u8>(number >> 16);
        file[entry + 1] = static_cast<u8>(number >> 8);
        file[entry + 2] = static_cast<u8>(number);
        file[entry + 3] = 0;  // flags: a legal page
        put_u32(file, layout.fixup_page_table + j * 4,
                relative(layout.page_records[j]) - relative(layout.fixup_records));
        std::copy(page.fixup_records.begin(), page.fixup_records.end(), file.begin() + layout.page_records[j]);
    }
    // The closing entry holds the total size and so ends the last page's records.
    put_u32(file, layout.fixup_page_table + pages.size() * 4, static_cast<u32>(records_size));

    // The layout is moved out, so this must stay after its last use.
    if (layout_out) *layout_out = std::move(layout);
    return file;
}

namespace {

void add_object_pages(le_builder& module, u32 base, const std::vector<u8>& bytes, u32 flags) {
    // The object is linked le_load_shift below the guest address its bytes were taken from.
    const u32 object = module.add_object(base - le_load_shift, static_cast<u32>(bytes.size()), flags);
    for (std::size_t at = 0; at < bytes.size(); at += module.page_size) {
        const auto first = bytes.begin() + static_cast<long>(at);
        const auto end = first + static_cast<long>(std::min<std::size_t>(module.page_size, bytes.size() - at));
        // An all-zero page is kept as an entry without data, which keeps the file small and the
        // later pages in position.
        if (std::all_of(first, end, [](u8 b) { return b == 0; }))
            module.add_empty_page(object);
        else
            module.add_page(object, std::vector<u8>(first, end));
    }
}

}  // namespace

// The callback writes through the current guest memory, so a scratch block takes its place for the
// duration. The bases must ascend: code is [code_base, data_base) and data is [data_base,
// image_end).
std::vector<u8> build_image_from_guest_data(void (*write)(), u32 code_base, u32 data_base, u32 image_end) {
    struct scratch_memory {
        // Read before the constructor body replaces the pointer.
        u8* saved = guest_memory_base;
        std::unique_ptr<u8, decltype(&std::free)> memory{
            static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare)), &std::free};
        scratch_memory() { guest_memory_base = memory.get(); }
        // The old pointer is back before the unique_ptr frees the block, also when the callback
        // throws.
        ~scratch_memory() { guest_memory_base = saved; }
    } scratch;
    write();
    const u8* const bytes = scratch.memory.get();
    le_builder module;
    add_object_pages(module, code_base, std::vector<u8>(bytes + code_base, bytes + data_base), le_object_code);
    add_object_pages(module, data_base, std::vector<u8>(bytes + data_base, bytes + image_end), le_object_data);
    return module.build();
}

program_record record_with_digest(const program_record& base, const std::vector<u8>& file, char (&digest)[41]) {
    // Fills the caller's array with 40 digits and a zero; the base record itself stays unchanged.
    sha1_hex(file.data(), file.size(), digest);
    program_record record = base;
    record.expected_sha1 = digest;
    return record;
}
