/*
 * Drives the host's int 31h handler as a guest program would: a test fills the global guest
 * registers, calls dpmi_int31 and checks the carry flag, the registers and what the call changed.
 * Those changes show in the descriptor table, the two memory pools, the vector tables and guest
 * memory, which are global too, so the fixture sets up the table and pools before a test.
 * Functions that pass data in memory use ES base + EDI. The second fixture adds the register block
 * of function 0300h, through which a real-mode interrupt gets its input and returns its results.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/dpmi.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "host/dos/dos_int21.h"
#include "programs/program_records.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

class dpmi_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_descriptor_table();
        image_end = krnx_initial_esp;  // the game's image ends at its stack top
        dpmi_memory_init();
        saved_log_level = log_level;
        // Tracing is off unless a test raises the level, so a log capture holds only the lines a
        // test asks for.
        log_level = 0;
    }
    void TearDown() override {
        log_level = saved_log_level;
        guest_fixture::TearDown();
    }
    // int 31h with AX and the given registers; the rest as they were.
    void int31(u16 ax, u32 ebx = 0, u32 ecx = 0, u32 edx = 0) {
        // EBX, ECX and EDX become 0 when not given, so a result found in them comes from the call.
        // ESI, EDI, the segments and the flags carry over from before, which the tests of memory
        // handles rely on.
        regs.eax = ax;
        regs.ebx = ebx;
        regs.ecx = ecx;
        regs.edx = edx;
        dpmi_int31();
    }
    u32 saved_log_level = 0;
};

u16 ax() { return lo16(regs.eax); }
u16 bx() { return lo16(regs.ebx); }
u16 cx() { return lo16(regs.ecx); }
u16 dx() { return lo16(regs.edx); }

// ---- functions answered from registers alone ---------------------------------

struct register_case {
    const char* name;
    // Whole 32-bit values, so a row also checks that a function which answers in AX or DX leaves
    // the upper half alone.
    u32 eax, ebx, ecx, edx;
    u8 if_in;
    u8 cf;
    u32 eax_out, ebx_out, ecx_out, edx_out;
    u8 if_out;
};

// Upper halves hold marks where they matter: in the version row EAX goes from 12340400 to
// 1234005A, so only AX changed. The interrupt functions return the former flag in AL: 0900h with
// interrupts on gives AX 0901h and turns them off. Refused calls set carry and put an error code
// in AX.
const register_case register_cases[] = {
    {"selector increment", 0xAAAA0003, 0, 0, 0, 0, 0, 0xAAAA0008, 0, 0, 0, 0},
    {"base of the PSP selector", 0x00000006, 0x180, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 6, 0x180, 0xFFFF0000, 0xFFFF2000, 0},
    {"base of the BIOS data selector", 0x00000006, 0x40, 0, 0, 0, 0, 6, 0x40, 0, 0x400, 0},
    {"version", 0x12340400, 0x55550000, 0x66666666, 0x77777777, 0, 0, 0x1234005A, 0x55550003, 0x66666604, 0x77770870,
     0},
    {"page size", 0x0604, 0xAAAA1111, 0xBBBB2222, 0, 0, 0, 0x0604, 0xAAAA0000, 0xBBBB1000, 0, 0},
    {"real-mode callback", 0x0303, 0, 0x11112222, 0x33334444, 0, 0, 0x0303, 0, 0x1111F000, 0x33330100, 0},
    {"physical mapping keeps the address", 0x0800, 0x0012, 0x3400, 0, 0, 0, 0x0800, 0x0012, 0x3400, 0, 0},
    {"get and disable interrupts", 0xFFFF0900, 0, 0, 0, 1, 0, 0xFFFF0901, 0, 0, 0, 0},
    {"get and enable interrupts", 0x0901, 0, 0, 0, 0, 0, 0x0900, 0, 0, 0, 1},
    {"get interrupt state", 0x0902, 0, 0, 0, 1, 0, 0x0901, 0, 0, 0, 1},
    {"access rights", 0x0009, 0x207, 0x00F2, 0, 0, 0, 0x0009, 0x207, 0x00F2, 0, 0},
    {"free callback", 0x0304, 0, 0, 0, 0, 0, 0x0304, 0, 0, 0, 0},
    {"lock", 0x0600, 1, 2, 3, 0, 0, 0x0600, 1, 2, 3, 0},
    {"unlock", 0x0601, 1, 2, 3, 0, 0, 0x0601, 1, 2, 3, 0},
    {"mark pageable", 0x0602, 1, 2, 3, 0, 0, 0x0602, 1, 2, 3, 0},
    {"relock", 0x0603, 1, 2, 3, 0, 0, 0x0603, 1, 2, 3, 0},
    {"paging candidate", 0x0702, 1, 2, 3, 0, 0, 0x0702, 1, 2, 3, 0},
    {"discard pages", 0x0703, 1, 2, 3, 0, 0, 0x0703, 1, 2, 3, 0},
    {"free physical mapping", 0x0801, 1, 2, 3, 0, 0, 0x0801, 1, 2, 3, 0},
    {"vendor entry point", 0xABCD0A00, 0, 0, 0, 0, 1, 0xABCD8001, 0, 0, 0, 0},
    {"real-mode far call", 0x0301, 0, 0, 0, 0, 1, 0x8001, 0, 0, 0, 0},
    {"real-mode iret call", 0x0302, 0, 0, 0, 0, 1, 0x8001, 0, 0, 0, 0},
    {"unknown function", 0x0E00, 0, 0, 0, 0, 1, 0x8001, 0, 0, 0, 0},
    {"no descriptors asked for", 0x0000, 0, 0, 0, 0, 1, 0x8011, 0, 0, 0, 0},
};

TEST_F(dpmi_test, register_only_functions) {
    for (const register_case& c : register_cases) {
        SCOPED_TRACE(c.name);
        regs.eax = c.eax;
        regs.ebx = c.ebx;
        regs.ecx = c.ecx;
        regs.edx = c.edx;
        // ESI and EDI are given marks because none of these functions may touch them.
        regs.esi = 0x5151;
        regs.edi = 0x6161;
        regs.if_ = c.if_in;
        // Carry starts set, so a function that succeeds has to clear it.
        regs.cf = 1;
        dpmi_int31();
        EXPECT_EQ(regs.cf, c.cf);
        EXPECT_EQ(regs.eax, c.eax_out);
        EXPECT_EQ(regs.ebx, c.ebx_out);
        EXPECT_EQ(regs.ecx, c.ecx_out);
        EXPECT_EQ(regs.edx, c.edx_out);
        EXPECT_EQ(regs.esi, 0x5151u);
        EXPECT_EQ(regs.edi, 0x6161u);
        EXPECT_EQ(regs.if_, c.if_out);
    }
}

TEST_F(dpmi_test, unsupported_functions_are_logged_at_every_level_and_calls_traced_at_level_2) {
    log_capture log;
    int31(0x0E00);
    int31(0x0302);
    int31(0x0A00);
    // Three calls give two lines: 0A00h is refused without a message.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"int 31h: unhandled AX=0e00",
                                                     "DPMI 0302: real-mode procedure call not emulated"}));
    log_level = 2;
    int31(0x0400, 0x12345678, 0x9ABCDEF0, 0x0F);
    EXPECT_TRUE(log.contains("int31 ax=0400 ebx=12345678 ecx=9abcdef0 edx=0000000f"));
}

// ---- descriptors --------------------------------------------------------------

TEST_F(dpmi_test, allocate_and_free_descriptors) {
    // CX asks for three descriptors. AX is the first selector and the others follow 8 apart, with
    // base and limit still 0.
    int31(0x0000, 0, 3);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(ax(), 0x207);
    for (u16 s : {0x207, 0x20F, 0x217}) {
        EXPECT_EQ(descriptor_table[s / 8].in_use, 1) << s;
        EXPECT_EQ(selector_base(s), 0u);
        EXPECT_EQ(seg_limit(s), 0u);
    }
    int31(0x0001, 0x20F);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(descriptor_table[0x20F / 8].in_use, 0);
    int31(0x0001, 0x178);  // fixed: stays
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(descriptor_table[0x178 / 8].in_use, 1);
    // The hole left by 20Fh is taken again, as the attempt to free 178h made no entry free.
    int31(0x0000, 0, 1);
    EXPECT_EQ(ax(), 0x20F);
}

TEST_F(dpmi_test, segment_to_descriptor_and_alias_give_a_new_selector_each_time) {
    // A real-mode segment counts in 16-byte steps, so B800h has base 0xB8000, with a limit of 64
    // KiB less one.
    int31(0x0002, 0xB800);
    EXPECT_EQ(regs.cf, 0);
    const u16 first = ax();
    EXPECT_EQ(first, 0x207);
    EXPECT_EQ(selector_base(first), 0xB8000u);
    EXPECT_EQ(seg_limit(first), 0xFFFFu);
    int31(0x0002, 0xB800);
    EXPECT_EQ(ax(), 0x20F);
    // The alias has its own selector with the base and limit of 180h.
    int31(0x000A, 0x180);
    EXPECT_EQ(ax(), 0x217);
    EXPECT_EQ(selector_base(0x217), 0x2000u);
    EXPECT_EQ(seg_limit(0x217), 0xFFu);
}

TEST_F(dpmi_test, a_full_table_is_reported_as_descriptor_unavailable) {
    // alloc_descriptor gives 0 once the table is full, which ends the loop.
    while (alloc_descriptor(0, 0) != 0) {
    }
    for (u16 function : {0x0000, 0x0002, 0x000A}) {
        SCOPED_TRACE(function);
        // EBX 180h and ECX 1 are acceptable input to the three functions, so the full table is the
        // only reason to fail.
        int31(function, 0x180, 1);
        EXPECT_EQ(regs.cf, 1);
        EXPECT_EQ(ax(), 0x8011);
    }
    // DOS memory needs a selector too; the block is not kept without one.
    int31(0x0100, 0x10);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 0x8011);
    // A single unused block means that the memory taken for the request was given back and joined
    // to the rest.
    EXPECT_EQ(conventional_pool.block_count, 1u);
    EXPECT_EQ(conventional_pool.blocks[0].in_use, 0u);
}

// The base is passed in CX:DX, so 0012h and 3450h make 0x123450. ES already holds the selector and
// is not loaded again, so its cached base must be updated by the call itself.
TEST_F(dpmi_test, set_base_and_limit_reach_the_cached_es_base_at_once) {
    const u16 s = alloc_descriptor(0, 0);
    load_seg(seg_es, s);
    int31(0x0007, s, 0x0012, 0x3450);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(regs.es_base, 0x123450u);
    EXPECT_EQ(selector_base(s), 0x123450u);
    int31(0x0008, s, 0x000F, 0xFFFF);
    EXPECT_EQ(seg_limit(s), 0xFFFFFu);
    // int31 zeroes ECX and EDX first, so the base read back here is not left over from the call
    // that set it.
    int31(0x0006, s);
    EXPECT_EQ(cx(), 0x0012);
    EXPECT_EQ(dx(), 0x3450);
}

// In the 8-byte image the base is split over bytes 2 to 4 and 7, and the limit over bytes 0, 1 and
// the low half of byte 6. Limit 0xFFFFF still fits in 20 bits and is stored in bytes. Limit
// 0x100000 does not, so it is stored in 4 KiB pages as 0x100, with the top bit of byte 6 set.
TEST_F(dpmi_test, get_descriptor_writes_the_image_at_es_base_plus_edi) {
    struct image_case {
        u16 selector;
        u8 bytes[8];
    };
    const u16 big = alloc_descriptor(0x12345678, 0x000FFFFF);
    const u16 paged = alloc_descriptor(0xAB000000, 0x00100000);
    const image_case table[] = {
        {0x170, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF2, 0xCF, 0x00}},
        {0x180, {0xFF, 0x00, 0x00, 0x20, 0x00, 0xF2, 0x40, 0x00}},
        {big, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0xF2, 0x4F, 0x12}},
        {paged, {0x00, 0x01, 0x00, 0x00, 0x00, 0xF2, 0xC0, 0xAB}},
    };
    load_seg(seg_es, 0x180);  // base 0x2000
    for (const image_case& c : table) {
        SCOPED_TRACE(c.selector);
        regs.edi = 0x100;
        int31(0x000B, c.selector);
        EXPECT_EQ(regs.cf, 0);
        EXPECT_EQ(std::memcmp(guest_ptr(0x2100), c.bytes, 8), 0);
    }
}

TEST_F(dpmi_test, set_descriptor_reads_base_and_limit_from_the_image) {
    struct image_case {
        u8 bytes[8];
        u32 base, limit;
    };
    // With the page bit set, the limit is shifted left by 12 and filled with ones: FFFFFh becomes
    // FFFFFFFFh, and 1 in the last row becomes 1FFFh. The middle row has the bit clear, so its
    // limit 51234h is in bytes.
    const image_case table[] = {
        {{0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF2, 0xCF, 0x00}, 0, 0xFFFFFFFF},
        {{0x34, 0x12, 0x00, 0x80, 0x0B, 0x92, 0x45, 0x00}, 0xB8000, 0x51234},  // byte 5 and bit 6 ignored
        {{0x01, 0x00, 0xEF, 0xBE, 0xAD, 0x00, 0x80, 0xDE}, 0xDEADBEEF, 0x1FFF},
    };
    const u16 s = alloc_descriptor(0, 0);
    // FS holds the selector through all the rows, so its cached base shows whether the call passes
    // a new base on.
    load_seg(seg_fs, s);
    for (const image_case& c : table) {
        SCOPED_TRACE(c.base);
        std::memcpy(guest_ptr(0x3000), c.bytes, 8);
        regs.edi = 0x3000;
        int31(0x000C, s);
        EXPECT_EQ(regs.cf, 0);
        EXPECT_EQ(selector_base(s), c.base);
        EXPECT_EQ(seg_limit(s), c.limit);
        EXPECT_EQ(regs.fs_base, c.base);  // through set_selector_base
    }
}

// ---- DOS memory ---------------------------------------------------------------

TEST_F(dpmi_test, dos_memory_comes_from_the_conventional_pool_with_a_selector) {
    // 100h paragraphs are 0x1000 bytes. AX is the real-mode segment 1000h, DX the selector of the
    // same memory at 0x10000, and the limit is the size less one.
    int31(0x0100, 0x100);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(ax(), 0x1000);
    const u16 s = dx();
    EXPECT_EQ(s, 0x207);
    EXPECT_EQ(selector_base(s), 0x10000u);
    EXPECT_EQ(seg_limit(s), 0xFFFu);
    int31(0x0100, 0xFFFF);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 8);
    // On failure BX is the largest free size in paragraphs: 0x9F000 - 0x11000 = 0x8E000 bytes,
    // which is 8E00h.
    EXPECT_EQ(bx(), 0x8E00);
    // Freeing gives back the block and the selector.
    int31(0x0101, 0, 0, s);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(descriptor_table[s / 8].in_use, 0);
    EXPECT_EQ(conventional_pool.block_count, 1u);
    int31(0x0101, 0, 0, 0x178);  // no block there: still succeeds
    EXPECT_EQ(regs.cf, 0);
    int31(0x0100, 0x100);
    // Getting the same segment and selector again shows that both were released.
    EXPECT_EQ(ax(), 0x1000);
    EXPECT_EQ(dx(), 0x207);
}

TEST_F(dpmi_test, dos_memory_resizes_in_place_only) {
    // Block a takes 0x10000 to 0x10FFF and b the 0x100 bytes right after it, so a cannot grow
    // beyond its first size.
    int31(0x0100, 0x100);
    const u16 a = dx();
    int31(0x0100, 0x10);
    const u16 b = dx();
    std::memset(guest_ptr(0x10000), 0x5A, 0x1000);
    // Growing into the used neighbour fails and changes nothing.
    int31(0x0102, 0x200, 0, a);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 8);
    EXPECT_EQ(seg_limit(a), 0xFFFu);
    EXPECT_EQ(selector_base(a), 0x10000u);
    EXPECT_EQ(*guest_ptr(0x10FFF), 0x5A);
    EXPECT_EQ(selector_base(b), 0x11000u);
    EXPECT_EQ(conventional_pool.blocks[0].length, 0x1000u);
    // Shrinking frees the rest, growing takes it back.
    int31(0x0102, 0x80, 0, a);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(seg_limit(a), 0x7FFu);
    // The largest free part is still the space behind b. The 0x800 bytes a gave up lie between the
    // two and are smaller.
    EXPECT_EQ(pool_largest_free(conventional_pool), 0x9F000u - 0x11100u);
    int31(0x0102, 0x100, 0, a);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(seg_limit(a), 0xFFFu);
    // 0x107FF is the last byte that a kept while it was small, so it must still hold the fill.
    EXPECT_EQ(*guest_ptr(0x107FF), 0x5A);
    EXPECT_EQ(*guest_ptr(0x10800), 0);  // the regained bytes are zeroed
    // A selector without a block.
    int31(0x0102, 0x10, 0, 0x180);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 8);
    EXPECT_EQ(seg_limit(0x180), 0xFFu);
}

// ---- vectors ------------------------------------------------------------------

TEST_F(dpmi_test, real_mode_vectors_and_exception_handlers_are_stored_and_returned) {
    // CX and DX return an unset vector as 0, and the upper halves of both registers stay as they
    // were.
    int31(0x0200, 0x08, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(regs.ecx, 0xFFFF0000u);
    EXPECT_EQ(regs.edx, 0xFFFF0000u);
    int31(0x0201, 0x1C, 0xF000, 0x1234);
    EXPECT_EQ(regs.cf, 0);
    // The vector is kept as one value, with the segment in the upper half and the offset in the
    // lower.
    EXPECT_EQ(dpmi_vectors.real_mode[0x1C], 0xF0001234u);
    int31(0x0200, 0x1C);
    EXPECT_EQ(cx(), 0xF000);
    EXPECT_EQ(dx(), 0x1234);

    // 2Dh is 45, and 45 - 32 = 13, so the handler is stored under 0Dh.
    int31(0x0203, 0x2D, 0, 0x00401234);  // taken modulo 32
    EXPECT_EQ(dpmi_vectors.exception_handlers[0x0D], 0x401234u);
    int31(0x0202, 0x0D, 0xFFFF0000);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(regs.ecx, 0xFFFF0170u);
    EXPECT_EQ(regs.edx, 0x00401234u);
}

TEST_F(dpmi_test, protected_mode_vectors_go_through_the_process_vectors) {
    // The record lives on the stack of this test, so current_process must be set back to null at
    // the end.
    process_record process{};
    current_process = &process;
    log_level = 2;
    log_capture log;
    int31(0x0204, 0x08);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(cx(), 0x170);
    // Vector 8 has no handler yet, and the call returns a default address for it instead of 0.
    EXPECT_EQ(regs.edx, 0xFFFFFE08u);
    int31(0x0205, 0x08, 0x170, 0x401000);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(process.vectors[8], 0x401000u);
    EXPECT_TRUE(log.contains("DPMI: protected-mode vector 08 -> 0170:00401000"));
    int31(0x0204, 0x08);
    EXPECT_EQ(regs.edx, 0x401000u);
    // A program that restores the address it was first given must end with no handler of its own,
    // so this default is stored as 0.
    int31(0x0205, 0x08, 0x170, 0xFFFFFE08);  // the default given back
    EXPECT_EQ(process.vectors[8], 0u);
    current_process = nullptr;
}

// ---- extended memory ----------------------------------------------------------

TEST_F(dpmi_test, extended_memory_allocates_with_a_handle_and_frees_by_it) {
    log_level = 2;
    log_capture log;
    // A request for 0 bytes still gets a block. BX:CX is its address, 0068h:0000h for 0x680000,
    // and SI:DI is its handle.
    int31(0x0501, 0, 0);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(bx(), 0x0068);
    EXPECT_EQ(cx(), 0x0000);
    const u32 handle = static_cast<u32>(lo16(regs.esi)) << 16 | lo16(regs.edi);
    EXPECT_EQ(pool_find_handle(extended_pool, handle), 0);
    EXPECT_TRUE(log.contains("DPMI 0501h 0 bytes -> 00680000"));
    int31(0x0501, 0, 1);
    EXPECT_EQ(cx(), 0x0010);  // the empty request took 16 bytes
    // 7FFFh:0000h asks for 0x7FFF0000 bytes, which is the 2147418112 in the log line.
    int31(0x0501, 0x7FFF, 0);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 0x8013);
    EXPECT_TRUE(log.contains("DPMI 0501h 2147418112 bytes -> 00000000"));

    // The allocations since then may have left other values in SI and DI, so the first handle is
    // put back. The free does not have to be prepared again for the second try.
    regs.esi = handle >> 16;
    regs.edi = handle & 0xFFFF;
    int31(0x0502);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(extended_pool.blocks[0].in_use, 0u);
    int31(0x0502);  // once only
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 0x8023);
}

TEST_F(dpmi_test, resizing_extended_memory_may_move_it_but_keeps_the_handle) {
    int31(0x0501, 0, 0x100);
    const u32 si = regs.esi, di = regs.edi;
    int31(0x0501, 0, 0x10);  // a used neighbour
    // A pattern that differs from byte to byte shows a copy that is shifted or cut short.
    for (u32 i = 0; i < 0x100; ++i) *guest_ptr(0x680000 + i) = static_cast<u8>(i);
    regs.esi = si;
    regs.edi = di;
    int31(0x0503, 0, 0x200);
    EXPECT_EQ(regs.cf, 0);
    const u32 moved = static_cast<u32>(bx()) << 16 | cx();
    // The block at 0x680000 has a used one of 0x10 bytes at 0x680100 behind it, so 0x200 bytes
    // first fit at 0x680110.
    EXPECT_EQ(moved, 0x680110u);
    for (u32 i = 0; i < 0x100; ++i) ASSERT_EQ(*guest_ptr(moved + i), static_cast<u8>(i)) << i;
    EXPECT_EQ(regs.esi, si);
    EXPECT_EQ(regs.edi, di);
    int31(0x0503, 0x4000, 0);  // more than there is
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 0x8013);
    // Changing SI makes a handle that no block has, which gives another error than a lack of
    // memory.
    regs.esi = 0x7FFF;
    int31(0x0503, 0, 0x10);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(ax(), 0x8023);
    regs.esi = si;
    int31(0x0502);  // the handle still names the moved block
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(pool_find_block_at(extended_pool, moved), -1);
}

TEST_F(dpmi_test, free_memory_information_fills_48_bytes) {
    int31(0x0501, 0x0010, 0);  // 1 MiB in use
    load_seg(seg_es, 0x180);
    regs.edi = 0x200;
    int31(0x0500);
    EXPECT_EQ(regs.cf, 0);
    // Extended memory starts at 0x680000 and 0x100000 bytes are taken, so 0x780000 to the end at
    // 0x4000000 is free. That is 0x3880000 bytes, or 0x3880 pages of 4 KiB.
    const u32 largest = 0x4000000 - 0x780000;
    const u32 expected[9] = {largest,        largest / 4096, largest / 4096, 0x3E00, largest / 4096,
                             largest / 4096, 0x4000,         largest / 4096, 0};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(mem_read32(0x2200 + 4 * i), expected[i]) << i;
    // The nine values fill 0x24 bytes, and the rest of the 0x30 is set to FFh. The byte after that
    // must be left alone.
    for (u32 i = 0x24; i < 0x30; ++i) EXPECT_EQ(*guest_ptr(0x2200 + i), 0xFF) << i;
    EXPECT_EQ(*guest_ptr(0x2230), 0);
}

// ---- real-mode interrupts -----------------------------------------------------

class real_mode_int_test : public dpmi_test {
protected:
    static constexpr u32 block = 0x2300;  // ES base 0x2000 + EDI 0x300
    void SetUp() override {
        dpmi_test::SetUp();
        // The fake clock is in place before the time slice clocks restart, so they do not start
        // from real time.
        install_fake_clock(1000000);
        restart_time_slice_clocks();
        reset_host_state();
        load_seg(seg_es, 0x180);
        regs.edi = 0x300;
        // These values stand for the guest's own registers. They differ from those in the block,
        // so a mix-up of the two sets shows.
        regs.esi = 0x11111111;
        regs.ebp = 0x22222222;
        regs.zf = 1;
        regs.if_ = 1;
        // In the order of the block: EDI, ESI, EBP, a reserved word, EBX, EDX, ECX and EAX. Marks
        // in the upper halves show whether a 16-bit result leaves them alone.
        const u32 block_regs[8] = {0xD1D1D1D1, 0x51515151, 0xB1B1B1B1, 0, 0xBBBB0000, 0xABCD5678, 0xC0C0C0C0, 0};
        for (u32 i = 0; i < 8; ++i) mem_write32(block + 4 * i, block_regs[i]);
        mem_write16(block + rm_block_flags, 0x7202);
        mem_write16(block + rm_block_es, 0x1234);
        mem_write16(block + rm_block_ds, 0x1000);
    }
    void TearDown() override {
        // Keys that a test queued must not wait for the next one.
        reset_keyboard();
        remove_fake_clock();
        dpmi_test::TearDown();
    }
    void set_block(u32 offset, u32 value) { mem_write32(block + offset, value); }
    u32 block_reg(u32 offset) { return mem_read32(block + offset); }
    u16 block_flags() { return mem_read16(block + rm_block_flags); }
    // int 31h 0300h for interrupt n, checking that the guest registers come back.
    void simulate(u8 n) {
        regs.eax = 0x0300;
        regs.ebx = n;
        regs.ecx = 0;
        regs.edx = 0x99;
        regs.cf = 1;
        // Copied just before the call, so the comparison covers the whole register set. Carry is
        // the one field that may change, from 1 to 0. The result of the interrupt itself belongs
        // in the block, even when it fails.
        const guest_registers before = regs;
        dpmi_int31();
        EXPECT_EQ(regs.cf, 0);
        guest_registers expected = before;
        expected.cf = 0;
        EXPECT_EQ(std::memcmp(&regs, &expected, sizeof regs), 0) << "guest registers changed";
    }
};

TEST_F(real_mode_int_test, unknown_interrupts_are_logged_and_report_carry_in_the_block) {
    log_capture log;
    set_block(rm_block_eax, 0x1234);
    simulate(0x13);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"DPMI 0300h: real-mode int 13 AX=1234 not emulated"});
    // The flags were 7202h. Carry adds 1 and the zero flag, set by SetUp, adds 40h, which gives
    // 7243h.
    EXPECT_EQ(block_flags(), 0x7243);  // CF set; ZF is the caller's, as no service set it
    const u32 unchanged[8] = {0xD1D1D1D1, 0x51515151, 0xB1B1B1B1, 0, 0xBBBB0000, 0xABCD5678, 0xC0C0C0C0, 0x1234};
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(block_reg(4 * i), unchanged[i]) << i;
    EXPECT_EQ(mem_read16(block + rm_block_es), 0x1234);
}

TEST_F(real_mode_int_test, keyboard_status_sets_zf_in_the_block_when_no_key_waits) {
    // The block starts with carry set and zero clear, the opposite of what is expected, so both
    // bits must be written.
    mem_write16(block + rm_block_flags, 0x0001);
    set_block(rm_block_eax, 0x0100);
    simulate(0x16);
    EXPECT_EQ(block_flags(), 0x0040);
    EXPECT_EQ(block_reg(rm_block_eax), 0x0100u);

    queue_key_event(0x1E, 1);  // A
    // The block still holds AX 0100h from the first call, so this is the same question again.
    simulate(0x16);
    EXPECT_EQ(block_flags(), 0x0000);
    // AH is the scan code 1Eh and AL the character 61h, a small a.
    EXPECT_EQ(block_reg(rm_block_eax), 0x1E61u);
}

TEST_F(real_mode_int_test, video_counts_the_es_segment_once_and_keeps_dh) {
    // Set DAC entry 5 from DH, CH, CL; DH must reach the BIOS as the caller set it.
    set_block(rm_block_eax, 0x1010);
    // BX is the entry, DH = 2Ah the red part, CH = 15h the green and CL = 3Fh the blue.
    set_block(rm_block_ebx, 5);
    set_block(rm_block_ecx, 0x153F);
    set_block(rm_block_edx, 0xABCD2A00);
    simulate(0x10);
    const dac_colour c = get_dac_entry(5);
    EXPECT_EQ(c.red, 0x2A);
    EXPECT_EQ(c.green, 0x15);
    EXPECT_EQ(c.blue, 0x3F);
    EXPECT_EQ(block_reg(rm_block_edx), 0xABCD2A00u);

    // Read it back into ES:DX = 3000h:0010h.
    mem_write16(block + rm_block_es, 0x3000);
    set_block(rm_block_eax, 0x1017);
    // CX asks for one entry. BX still holds 5 in the block, as the first call did not change it.
    set_block(rm_block_ecx, 1);
    set_block(rm_block_edx, 0xFFFF0010);
    simulate(0x10);
    // Segment 3000h * 16 + 10h is 0x30010, where the three colours follow each other.
    EXPECT_EQ(*guest_ptr(0x30010), 0x2A);
    EXPECT_EQ(*guest_ptr(0x30011), 0x15);
    EXPECT_EQ(*guest_ptr(0x30012), 0x3F);
    EXPECT_EQ(*guest_ptr(0x60010), 0);  // where a doubled segment would land
    EXPECT_EQ(block_reg(rm_block_edx), 0xFFFF0010u);
}

TEST_F(real_mode_int_test, dos_gets_ds_dx_as_a_flat_address_and_the_block_keeps_the_upper_edx) {
    log_level = 2;
    log_capture log;
    // Function 4Dh returns only the low byte, so 0x1234 must come back as 34h.
    exit_code = 0x1234;
    set_block(rm_block_eax, 0x4D00);
    set_block(rm_block_edx, 0xFFFF0010);
    simulate(0x21);
    // DS 1000h * 16 + DX 10h gives the flat address 00010010. The upper half of the block's EDX
    // takes no part in it, and the block must not receive the flat value afterwards.
    EXPECT_TRUE(log.contains("int21 ah=4d al=00 ebx=bbbb0000 ecx=c0c0c0c0 edx=00010010"));
    EXPECT_EQ(block_reg(rm_block_eax), 0x0034u);
    EXPECT_EQ(block_reg(rm_block_edx), 0xFFFF0010u);
    EXPECT_EQ(block_flags() & 1, 0);

    // The error of the DOS call shows in the block's carry flag and AX, while simulate checks that
    // the int 31h call itself succeeds.
    set_block(rm_block_eax, 0xFF00);  // a function DOS refuses
    simulate(0x21);
    EXPECT_EQ(block_flags() & 1, 1);
    EXPECT_EQ(block_reg(rm_block_eax), 0x0001u);
}

TEST_F(real_mode_int_test, mouse_results_are_written_back_into_the_block) {
    set_block(rm_block_eax, 0x0000);  // reset: AX = FFFFh, BX = 2 buttons
    simulate(0x33);
    EXPECT_EQ(block_reg(rm_block_eax), 0x0000FFFFu);
    // BX is written, and the BBBBh above it stays.
    EXPECT_EQ(block_reg(rm_block_ebx), 0xBBBB0002u);
    // The reset returns nothing in these three, so they must come back with their marks.
    EXPECT_EQ(block_reg(rm_block_edi), 0xD1D1D1D1u);
    EXPECT_EQ(block_reg(rm_block_esi), 0x51515151u);
    EXPECT_EQ(block_reg(rm_block_ebp), 0xB1B1B1B1u);
}

}  // namespace
