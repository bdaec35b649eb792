/*
 * Builds small LE modules in memory, loads them into guest memory and compares the result byte by
 * byte or by error code. One sample module serves most tests: it is built with every supported
 * fixup form, and a separately computed image says what loading it must leave behind. The
 * malformed cases start from the same module and damage it either before it is built or in the
 * finished file. Canary bytes at the edges of guest memory then show whether a refused load wrote
 * where it must not. Changing the sample module means changing the expected image and the offsets
 * several cases rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "host/core/le_loader.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/le_builder.h"

namespace {

// Both objects move by the same distance, 3F0000h: 10000h becomes 400000h and 20000h becomes
// 410000h. The tests pick link addresses for the top of guest memory with it, e.g. 3C0F000h +
// 3F0000h = 3FFF000h.
constexpr u32 code_base = 0x400000;  // object 1, linked at 0x10000
constexpr u32 data_base = 0x410000;  // object 2, linked at 0x20000
// Deliberately not a multiple of the page size: three pages would be 3000h. The image end must
// come out as 412F00h, not rounded up to a page.
constexpr u32 data_virtual_size = 0x2F00;
constexpr u32 short_page_bytes = 812;

// Contents of module page p (counted from 1).
std::vector<u8> page_pattern(u32 page, u32 length) {
    std::vector<u8> bytes(length);
    // The i * 7 term alone repeats every 256 bytes, so i >> 8 is added to tell the blocks of a
    // page apart. In page 1, byte 0 is 38 and byte 256 is 39. The factor 37 makes pages differ, so
    // a page copied to the wrong place or shifted shows up in the comparison.
    for (u32 i = 0; i < length; ++i) bytes[i] = static_cast<u8>(page * 37 + i * 7 + (i >> 8) + 1);
    return bytes;
}

// A code object of three pages and a data object of three pages (one without
// data, the module's last page 812 bytes long), with fixups of every kind.
le_builder make_sample_module() {
    // Object numbers count from 1, page indexes within an object from 0. Pages must be added in
    // object order, because the malformed cases and the table checks rely on code holding module
    // pages 1 to 3 and data 4 to 6.
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x3000, le_object_code);
    const u32 data = module.add_object(0x20000, data_virtual_size, le_object_data);
    for (u32 p = 1; p <= 3; ++p) module.add_page(code, page_pattern(p, 4096));
    module.add_page(data, page_pattern(4, 4096));
    module.add_empty_page(data);
    module.add_page(data, page_pattern(6, short_page_bytes));

    // Single sources: 32-bit and 16-bit target offsets, 8- and 16-bit object numbers.
    module.add_fixup(
        code, 0,
        {.source_type = 0x07, .target_flags = 0x00, .sources = {0x010}, .object = data, .target_offset = 0x1234});
    // The target 12345h lies far beyond the data object's 2F00h bytes. The load still has to
    // succeed and store 410000h + 12345h = 422345h, so target offsets are not limited to the
    // object's size.
    module.add_fixup(
        code, 0,
        {.source_type = 0x07, .target_flags = 0x10, .sources = {0x020}, .object = data, .target_offset = 0x12345});
    module.add_fixup(
        code, 0,
        {.source_type = 0x07, .target_flags = 0x50, .sources = {0x030}, .object = code, .target_offset = 0x20000});
    module.add_fixup(
        code, 0,
        {.source_type = 0x07, .target_flags = 0x40, .sources = {0x040}, .object = data, .target_offset = 0x0040});
    module.add_fixup(
        code, 0,
        {.source_type = 0x05, .target_flags = 0x00, .sources = {0x050}, .object = code, .target_offset = 0x0ABC});
    module.add_fixup(
        code, 0,
        {.source_type = 0x05, .target_flags = 0x10, .sources = {0x060}, .object = data, .target_offset = 0x23456});
    // Selector fixups name only an object and have no target offset. They store 16 bits: 170h for
    // the code object, 178h for the data object. The last of the three sets the 32-bit offset
    // flag, which must not change the stored value.
    module.add_fixup(code, 0, {.source_type = 0x02, .target_flags = 0x00, .sources = {0x070}, .object = code});
    module.add_fixup(code, 0, {.source_type = 0x02, .target_flags = 0x40, .sources = {0x080}, .object = data});
    module.add_fixup(code, 0, {.source_type = 0x02, .target_flags = 0x10, .sources = {0x090}, .object = data});
    // Source lists of each type.
    module.add_fixup(code, 1,
                     {.source_type = 0x27,
                      .target_flags = 0x00,
                      .sources = {0x100, 0x200, 0x300},
                      .object = data,
                      .target_offset = 0x10});
    module.add_fixup(code, 2, {.source_type = 0x22, .target_flags = 0x40, .sources = {0x010, 0x020}, .object = data});
    module.add_fixup(data, 0,
                     {.source_type = 0x25,
                      .target_flags = 0x10,
                      .sources = {0x400, 0x500},
                      .object = code,
                      .target_offset = 0x12345});
    // A field crossing from code page 0 into page 1, listed in both; a field
    // of page 0 listed only in page 1, with a negative source offset.
    module.add_fixup_at(code, 0x0FFE, {.source_type = 0x07, .object = data, .target_offset = 0x100});
    // Source offsets are signed and relative to the page that lists them: page 1 starts at 1000h,
    // so -8 means 0FF8h, in page 0. The field ends at 0FFBh, just clear of the crossing field at
    // 0FFEh.
    module.add_fixup(code, 1, {.source_type = 0x07, .sources = {-8}, .object = code, .target_offset = 0x444});
    // Fixups on the page without data and on the short last page, and a field
    // crossing from the one into the other.
    module.add_fixup(data, 1, {.source_type = 0x07, .sources = {0x010}, .object = code, .target_offset = 0x20});
    module.add_fixup(data, 2, {.source_type = 0x07, .sources = {0x100}, .object = data, .target_offset = 0});
    // The value 400008h is stored as 08 00 in the last two bytes of the empty page and 40 00 over
    // the first two bytes of the short page. The listing in both pages gives the right upper half
    // even if the short page's data is copied after the empty page's fixups are applied.
    module.add_fixup_at(data, 0x1FFE, {.source_type = 0x07, .object = code, .target_offset = 0x8});
    return module;
}

// What the sample module leaves in guest memory from code_base to image_end.
std::vector<u8> expected_sample_image() {
    // Starting from zeros covers everything the file has no bytes for: the gap from 403000h to
    // 410000h, the empty data page apart from its fixups, and the data object's tail after the
    // short page.
    std::vector<u8> image(data_base + data_virtual_size - code_base, 0);
    const auto place = [&](u32 address, const std::vector<u8>& bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + (address - code_base));
    };
    // Stores the low size bytes of value, least significant first, as the guest reads them. With
    // size 2 the upper half is dropped, as in a 16-bit fixup.
    const auto put = [&](u32 address, u32 value, u32 size) {
        for (u32 i = 0; i < size; ++i) image[address - code_base + i] = static_cast<u8>(value >> (8 * i));
    };
    // Pages go in first and the fixup values over them. The other order would let page contents
    // wipe out the fixups.
    for (u32 p = 1; p <= 3; ++p) place(code_base + (p - 1) * 4096, page_pattern(p, 4096));
    place(data_base, page_pattern(4, 4096));
    // The 812 bytes end at 41232Ch. From there to 412F00h the object stays zero.
    place(data_base + 0x2000, page_pattern(6, short_page_bytes));

    put(code_base + 0x010, 0x411234, 4);
    put(code_base + 0x020, 0x422345, 4);
    put(code_base + 0x030, 0x420000, 4);
    put(code_base + 0x040, 0x410040, 4);
    put(code_base + 0x050, 0x0ABC, 2);  // low 16 bits of 400ABCh
    put(code_base + 0x060, 0x3456, 2);  // low 16 bits of 433456h
    put(code_base + 0x070, 0x0170, 2);
    put(code_base + 0x080, 0x0178, 2);
    put(code_base + 0x090, 0x0178, 2);
    for (u32 source : {0x100u, 0x200u, 0x300u}) put(code_base + 0x1000 + source, 0x410010, 4);
    for (u32 source : {0x010u, 0x020u}) put(code_base + 0x2000 + source, 0x0178, 2);
    for (u32 source : {0x400u, 0x500u}) put(data_base + source, 0x2345, 2);
    put(code_base + 0x0FFE, 0x410100, 4);
    put(code_base + 0x0FF8, 0x400444, 4);
    put(data_base + 0x1010, 0x400020, 4);
    put(data_base + 0x2100, 0x410000, 4);
    put(data_base + 0x1FFE, 0x400008, 4);
    return image;
}

// Guest memory with canaries in its first bytes, at its top and in the
// spare bytes behind it.
constexpr u8 canary = 0xA5;
// The top canary covers the last 4096 bytes, guest 3FFF000h to 3FFFFFFh. That is exactly the page
// add_top_object uses, so an object put there must not get page data if the canaries are to
// survive.
constexpr u32 top_canary_start = guest_memory_size - 0x1000;

void fill_canaries() {
    std::memset(guest_memory_base, canary, 16);
    // One fill covers the top page and the spare bytes, because the spare follows guest memory
    // directly in the same block.
    std::memset(guest_memory_base + top_canary_start, canary, 0x1000 + guest_memory_spare);
}

bool canaries_intact() {
    // The range is half open and given in offsets from the start of guest memory. Offsets past
    // guest_memory_size reach into the spare bytes.
    const auto all_canary = [](u32 from, u32 to) {
        return std::all_of(guest_memory_base + from, guest_memory_base + to, [](u8 b) { return b == canary; });
    };
    return all_canary(0, 16) && all_canary(top_canary_start, guest_memory_size + guest_memory_spare);
}

bool all_zero(const u8* bytes, size_t length) {
    // Comparing 64 KiB at a time against a zero block keeps the scan of all guest memory quick.
    // The last piece is cut to what is left, and a length of 0 gives true.
    static const u8 zeros[65536] = {};
    for (size_t at = 0; at < length; at += sizeof zeros) {
        if (std::memcmp(bytes + at, zeros, std::min(sizeof zeros, length - at)) != 0) return false;
    }
    return true;
}

int load(const std::vector<u8>& file, u32* image_end) {
    // A buffer of exactly the file's size, so any read past it is caught.
    std::vector<u8> exact(file);
    exact.shrink_to_fit();
    return le_load(exact.data(), exact.size(), image_end);
}

class le_loader_test : public guest_fixture {};

TEST_F(le_loader_test, sample_module_loads_every_page_and_fixup_kind) {
    const std::vector<u8> file = make_sample_module().build();
    u32 image_end = 0;
    ASSERT_EQ(load(file, &image_end), 0);
    EXPECT_EQ(image_end, data_base + data_virtual_size);

    const std::vector<u8> expected = expected_sample_image();
    const u8* loaded = guest_memory_base + code_base;
    for (size_t i = 0; i < expected.size(); ++i) {
        // ASSERT stops at the first wrong byte and names its guest address. Going on would print a
        // failure for each byte of a misplaced page.
        ASSERT_EQ(loaded[i], expected[i]) << std::hex << "guest " << code_base + i;
    }
    // Nothing else in guest memory was touched.
    EXPECT_TRUE(all_zero(guest_memory_base, code_base));
    // This needs guest memory to be all zero before the load. The range runs on through the spare
    // bytes, so a write just behind guest memory fails too.
    EXPECT_TRUE(all_zero(guest_memory_base + code_base + expected.size(),
                         guest_memory_size + guest_memory_spare - code_base - expected.size()));
}

TEST_F(le_loader_test, builder_writes_the_le_structures_at_their_offsets) {
    le_layout layout;
    const std::vector<u8> file = make_sample_module().build(&layout);
    // The offsets at 40h, 48h, 68h and 6Ch count from the LE header, so h is added before
    // comparing. The data pages offset at 80h counts from the start of the file and is compared as
    // it is.
    const u64 h = layout.header;
    EXPECT_EQ(std::memcmp(file.data(), "MZ", 2), 0);
    EXPECT_EQ(std::memcmp(file.data() + h, "LE\0\0", 4), 0);
    // The count of 6 includes the page without data, although the file holds only five pages of
    // bytes.
    EXPECT_EQ(get_u32(file, h + 0x14), 6u);
    EXPECT_EQ(get_u32(file, h + 0x28), 4096u);
    EXPECT_EQ(get_u32(file, h + 0x2C), short_page_bytes);
    EXPECT_EQ(get_u32(file, h + 0x44), 2u);
    EXPECT_EQ(h + get_u32(file, h + 0x40), layout.object_table);
    EXPECT_EQ(h + get_u32(file, h + 0x48), layout.object_page_table);
    EXPECT_EQ(h + get_u32(file, h + 0x68), layout.fixup_page_table);
    EXPECT_EQ(h + get_u32(file, h + 0x6C), layout.fixup_records);
    EXPECT_EQ(get_u32(file, h + 0x80), layout.data_pages);

    // Object 2: virtual size, link address, flags, first page, page count.
    const u32 object2[] = {data_virtual_size, 0x20000, le_object_data, 4, 3};
    // Table entries are 24 bytes, so object 2 starts at +24. Its first page, 4, is an index into
    // the page table counted from 1.
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(get_u32(file, layout.object_table + 24 + 4 * i), object2[i]) << i;
    // Page numbers, most significant byte first; the empty page is 0.
    const std::vector<u8> page_table(file.begin() + layout.object_page_table, file.begin() + layout.fixup_page_table);
    // Each entry is a three-byte page number and a flags byte. The empty page uses up an entry but
    // no data, so the sixth entry refers to data page 5. Taking the range up to the fixup page
    // table also proves that the two tables adjoin: 6 entries of 4 bytes.
    const std::vector<u8> expected_page_table = {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0,
                                                 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    EXPECT_EQ(page_table, expected_page_table);
    // The file ends with the short last page.
    EXPECT_EQ(file.size(), layout.data_pages + 4 * 4096 + short_page_bytes);

    // Record encodings.
    const std::vector<u8> single = {0x07, 0x00, 0xF8, 0xFF, 0x01, 0x44, 0x04};
    EXPECT_EQ(encode_le_fixup({.source_type = 0x07, .sources = {-8}, .object = 1, .target_offset = 0x444}), single);
    // In a list record a count (3) stands where a single record has its source offset, and the
    // sources come last, after object and target. Hence 02 for the object, 78 56 34 12 for the
    // target, then 100h, 200h and -2 as FE FF.
    const std::vector<u8> list = {0x27, 0x10, 0x03, 0x02, 0x78, 0x56, 0x34, 0x12, 0x00, 0x01, 0x00, 0x02, 0xFE, 0xFF};
    EXPECT_EQ(encode_le_fixup({.source_type = 0x27,
                               .target_flags = 0x10,
                               .sources = {0x100, 0x200, -2},
                               .object = 2,
                               .target_offset = 0x12345678}),
              list);
    // With flag 40h the object number takes two bytes (02 00), and the record ends there, as a
    // selector needs no target offset.
    const std::vector<u8> selector = {0x02, 0x40, 0x80, 0x00, 0x02, 0x00};
    EXPECT_EQ(encode_le_fixup({.source_type = 0x02, .target_flags = 0x40, .sources = {0x80}, .object = 2}), selector);
    // The fixup page table delimits each page's records.
    for (u32 j = 0; j <= 6; ++j) {
        // The table has seven entries for six pages: entry j starts page j's records and entry j +
        // 1 ends them, so the last entry marks the end of all records.
        EXPECT_EQ(layout.fixup_records + get_u32(file, layout.fixup_page_table + 4 * j), layout.page_records[j]) << j;
    }
}

TEST_F(le_loader_test, object_counts_up_to_16_load_and_17_is_refused) {
    for (u32 count : {0u, 1u, 16u, 17u}) {
        le_builder module;
        for (u32 n = 0; n < count; ++n) module.add_object(0x10000 + n * 0x1000, 0x1000, le_object_data);
        u32 image_end = 0xDEAD;
        // The start value 0xDEAD shows that a module without objects still succeeds and stores an
        // image end of 0. With 16 objects of 1000h bytes the end is 410000h. None of these objects
        // has any pages.
        const int expected = count <= 16 ? 0 : le_error_format;
        EXPECT_EQ(load(module.build(), &image_end), expected) << count;
        if (expected == 0) {
            EXPECT_EQ(image_end, count == 0 ? 0u : code_base + count * 0x1000) << count;
        }
    }
}

TEST_F(le_loader_test, le_header_is_found_only_in_the_first_64_kib) {
    // The limit is on where the header starts: at 0xFFFF nearly all of it lies beyond 64 KiB and
    // it must still load. That offset is odd too, so no alignment may be assumed.
    for (u64 offset : {u64{64}, u64{0xFFFF}, u64{0x10000}}) {
        le_builder module = make_sample_module();
        module.header_offset = offset;
        u32 image_end = 0;
        EXPECT_EQ(load(module.build(), &image_end), offset < 0x10000 ? 0 : le_error_format) << offset;
    }
}

TEST_F(le_loader_test, fields_ending_exactly_at_the_top_of_guest_memory_load) {
    le_builder module;
    const u32 top = module.add_object(0x3C0F000, 0x1000, le_object_data);  // guest 3FFF000h-3FFFFFFh
    module.add_page(top, page_pattern(1, 4096));
    // The field takes up guest 3FFFFFCh to 3FFFFFFh, the last four bytes there are, and gets
    // 3FFF000h + 11h. It guards against a bounds check that is one too strict.
    module.add_fixup(top, 0, {.source_type = 0x07, .sources = {0xFFC}, .object = top, .target_offset = 0x11});
    // Only the spare bytes get canaries here, since the page data rightly overwrites the top page.
    std::memset(guest_memory_base + guest_memory_size, canary, guest_memory_spare);
    u32 image_end = 0;
    ASSERT_EQ(load(module.build(), &image_end), 0);
    EXPECT_EQ(image_end, guest_memory_size);
    EXPECT_EQ(mem_read32(guest_memory_size - 4), 0x3FFF011u);
    for (u32 i = 0; i < guest_memory_spare; ++i) EXPECT_EQ(guest_memory_base[guest_memory_size + i], canary) << i;
}

// One malformed variant of the sample module: changes to the builder, then to
// the built file.
struct malformed_case {
    const char* name;
    int expected;
    // Either function may be null, which makes it empty and skips that step. Changes here keep the
    // built file consistent with itself, while change_file can make tables and contents disagree.
    std::function<void(le_builder&)> change_module;
    std::function<void(std::vector<u8>&, const le_layout&)> change_file;
};

// An object at the top of guest memory (guest 3FFF000h) with one page, with
// or without data.
u32 add_top_object(le_builder& module, u32 virtual_size, bool with_data) {
    // The object ends at 4000000h, the end of guest memory, when virtual_size is 1000h. Without
    // data its page leaves the canaries there alone, so a case about fixups can put its field at
    // the very end.
    const u32 top = module.add_object(0x3C0F000, virtual_size, le_object_data);
    if (with_data) {
        module.add_page(top, page_pattern(9, 4096));
    } else {
        module.add_empty_page(top);
    }
    return top;
}

TEST_F(le_loader_test, malformed_variants_give_their_error_and_write_nothing_outside_guest_memory) {
    const auto header_field = [](u32 field, u32 value) {
        // Captured by copy, since field and value are gone by the time the case runs. The value is
        // written as given, so offsets in it count from wherever that header field counts from.
        return [=](std::vector<u8>& file, const le_layout& layout) { put_u32(file, layout.header + field, value); };
    };
    const auto raw_fixup = [](std::vector<u8> bytes) {
        // The record joins the valid ones of the code object's first page. The bytes are not
        // encoded by the builder, which allows records that are cut short.
        return [=](le_builder& module) { module.add_raw_fixup(1, 0, bytes); };
    };
    const auto fixup = [](le_fixup f) { return [=](le_builder& module) { module.add_fixup(1, 0, f); }; };
    // Several values are chosen to look valid if handled carelessly. Base FFFFF000h + 3F0000h
    // wraps to 3EF000h, inside guest memory. Object number 101h has the low byte 1, an existing
    // object. The two-byte record 03 03 has both a bad source type and a bad target type, and must
    // be reported for its target.
    const malformed_case cases[] = {
        // -1: not an LE executable, too many objects, structures outside the file or guest memory.
        {"shorter than 64 bytes", le_error_format, nullptr, [](auto& file, auto&) { file.resize(63); }},
        {"no MZ", le_error_format, nullptr,
         [](auto& file, auto&) {
             file[0] = 'Z';
             file[1] = 'M';
         }},
        {"LE with byte order 1", le_error_format, nullptr,
         [](auto& file, auto& layout) { file[layout.header + 2] = 1; }},
        {"LE header beyond 64 KiB", le_error_format, [](le_builder& m) { m.header_offset = 0x10000; }, nullptr},
        {"17 objects", le_error_format,
         [](le_builder& m) {
             // The sample already has two objects, so 15 more make 17, one above the limit.
             for (int n = 0; n < 15; ++n) m.add_object(0x100000, 0x10, le_object_data);
         },
         nullptr},
        {"header cut before the data pages field", le_error_format, nullptr,
         [](auto& file, auto& layout) { file.resize(layout.header + 0x82); }},
        {"object table outside the file", le_error_format, nullptr,
         [](auto& file, auto& layout) { put_u32(file, layout.header + 0x40, static_cast<u32>(file.size())); }},
        {"object page table offset wrapping 32 bits", le_error_format, nullptr, header_field(0x48, 0xFFFFFFF0)},
        {"fixup page table outside the file", le_error_format, nullptr, header_field(0x68, 0xFFFFFF00)},
        {"object end above guest memory", le_error_format, [](le_builder& m) { m.objects[1].link_address = 0x3C0F000; },
         nullptr},
        {"object base wrapping 32 bits", le_error_format, [](le_builder& m) { m.objects[1].link_address = 0xFFFFF000; },
         nullptr},
        {"page copied past guest memory", le_error_format,
         [](le_builder& m) {
             const u32 top = m.add_object(0x3C0FF00, 0x100, le_object_data);  // ends exactly at 64 MiB
             // The object itself passes a check of its end, but its page of 4096 bytes starts at
             // 3FFFF00h and would run to 4000F00h. The copy therefore needs a bound of its own.
             m.add_page(top, page_pattern(9, 4096));
         },
         nullptr},
        {"object page table at the end of the file", le_error_format, nullptr,
         [](auto& file, auto& layout) {
             // The header offset is subtracted because this field counts from the header; the
             // table then starts exactly where the file ends.
             put_u32(file, layout.header + 0x48, static_cast<u32>(file.size() - layout.header));
         }},
        // -2: page data outside the file.
        {"last page cut short", le_error_page_data, nullptr, [](auto& file, auto&) { file.pop_back(); }},
        {"page number beyond the data", le_error_page_data, nullptr,
         [](auto& file, auto& layout) { file[layout.object_page_table + 1] = 1; }},
        {"huge page number", le_error_page_data, nullptr,
         [](auto& file, auto& layout) { std::memset(&file[layout.object_page_table + 4], 0xFF, 3); }},
        {"data pages offset at the end of the file", le_error_page_data, nullptr,
         [](auto& file, auto& layout) { put_u32(file, layout.header + 0x80, static_cast<u32>(file.size())); }},
        {"last page longer than the file", le_error_page_data, nullptr, header_field(0x2C, 4096)},
        {"page size larger than the file", le_error_page_data, nullptr, header_field(0x28, 0x100000)},
        // -3: target type not an internal reference.
        {"target type 1", le_error_fixup_target, raw_fixup({0x07, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00}), nullptr},
        {"target type 2", le_error_fixup_target, raw_fixup({0x07, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00}), nullptr},
        {"target type 3 with a bad source type", le_error_fixup_target, raw_fixup({0x03, 0x03}), nullptr},
        // -4: records that cannot be applied.
        {"source type 0", le_error_fixup_record, fixup({.source_type = 0x00, .sources = {0}}), nullptr},
        {"source type 3", le_error_fixup_record, fixup({.source_type = 0x03, .sources = {0}}), nullptr},
        {"source type 8", le_error_fixup_record, fixup({.source_type = 0x08, .sources = {0}}), nullptr},
        {"source type 26h", le_error_fixup_record, fixup({.source_type = 0x26, .sources = {0}}), nullptr},
        {"object number 0", le_error_fixup_record, fixup({.source_type = 0x07, .sources = {0}, .object = 0}), nullptr},
        {"object number above the count", le_error_fixup_record,
         fixup({.source_type = 0x07, .sources = {0}, .object = 3}), nullptr},
        {"16-bit object number above the count", le_error_fixup_record,
         fixup({.source_type = 0x02, .target_flags = 0x40, .sources = {0}, .object = 0x101}), nullptr},
        {"record running past its page's records", le_error_fixup_record, nullptr,
         [](auto& file, auto& layout) {
             // Entry 1 is the end of the first page's records. One byte less leaves 6 bytes for
             // the last of them, the 7-byte record of the crossing field.
             put_u32(file, layout.fixup_page_table + 4, get_u32(file, layout.fixup_page_table + 4) - 1);
         }},
        {"source list running past its page's records", le_error_fixup_record, nullptr,
         [](auto& file, auto& layout) {
             // Code page 1's records start with its 12-byte list of three sources.
             put_u32(file, layout.fixup_page_table + 8, get_u32(file, layout.fixup_page_table + 4) + 10);
         }},
        {"record running past the end of the file", le_error_fixup_record, nullptr,
         [](auto& file, auto& layout) {
             // Moves the records to the last three bytes of the file: type, flags and half of a
             // source offset. The page's span from the table is still long enough, so only a check
             // against the end of the file can stop the read.
             const u64 start = file.size() - 3;
             file[start] = 0x07;
             file[start + 1] = 0x00;
             put_u32(file, layout.header + 0x6C, static_cast<u32>(start - layout.header));
             put_u32(file, layout.fixup_page_table, 0);
         }},
        {"32-bit field past guest memory", le_error_fixup_record,
         [](le_builder& m) {
             const u32 top = add_top_object(m, 0x1000, false);
             // The field would cover 3FFFFFEh to 4000001h, two bytes too far. The 16-bit case
             // below misses by one byte, and the selector case starts right at the end.
             m.add_fixup(top, 0, {.source_type = 0x07, .sources = {0xFFE}, .object = 1});
         },
         nullptr},
        {"16-bit field past guest memory", le_error_fixup_record,
         [](le_builder& m) {
             const u32 top = add_top_object(m, 0x1000, false);
             m.add_fixup(top, 0, {.source_type = 0x05, .sources = {0xFFF}, .object = 1});
         },
         nullptr},
        {"selector field past guest memory", le_error_fixup_record,
         [](le_builder& m) {
             const u32 top = add_top_object(m, 0x1000, false);
             m.add_fixup(top, 0, {.source_type = 0x02, .sources = {0x1000}, .object = 1});
         },
         nullptr},
        {"field below guest address 0", le_error_fixup_record, nullptr,
         [](auto& file, auto& layout) {
             // The last module page then belongs to no object: its page address
             // is 0 and its crossing field's listing at -2 lies below memory.
             put_u32(file, le_object_field(layout, 2, le_object_page_count), 2);
         }},
    };

    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Laid anew for each case, so one case's stray write is not blamed on the next. The rest
        // of guest memory is not reset between cases.
        fill_canaries();
        le_builder module = make_sample_module();
        if (c.change_module) c.change_module(module);
        le_layout layout;
        std::vector<u8> file = module.build(&layout);
        if (c.change_file) c.change_file(file, layout);
        // A refused load must leave the caller's value alone, so a recognisable one is set
        // beforehand.
        u32 image_end = 0x12345678;
        EXPECT_EQ(load(file, &image_end), c.expected);
        EXPECT_EQ(image_end, 0x12345678u);
        EXPECT_TRUE(canaries_intact());
    }
}

TEST_F(le_loader_test, every_truncation_of_a_valid_file_is_an_error_not_a_bad_read) {
    const std::vector<u8> file = make_sample_module().build();
    // The full length is left out because it loads. Each shorter one must fail, since the file
    // ends with the last page's data. A fixup target error is not accepted, as cutting bytes off
    // the end cannot change a record's target type.
    for (size_t length = 0; length < file.size(); ++length) {
        // A heap block of exactly this length, so the sanitizer sees any read past it.
        std::vector<u8> prefix(file.begin(), file.begin() + length);
        // At length 0 the data pointer may be null, so the loader has to decide from the size
        // before it reads anything.
        prefix.shrink_to_fit();
        u32 image_end = 0;
        const int result = le_load(prefix.data(), prefix.size(), &image_end);
        ASSERT_TRUE(result == le_error_format || result == le_error_page_data || result == le_error_fixup_record)
            << "length " << length << " gave " << result;
    }
}

}  // namespace
