// The string converters, one DAC entry through the real VGA ports, and the
// conventional-memory wrappers over the real DPMI host.
#include <string>
#include <vector>

#include "game/system/entries.h"
#include "host/core/descriptors.h"
#include "host/core/memory_pools.h"
#include "host/core/ports.h"
#include "host/devices/vga.h"
#include "programs/program_records.h"
#include "tests/support/runtime_doubles.h"

namespace {

// Guest address where each case writes its string; the converters get it in EAX.
constexpr u32 text_address = 0x500000;

using number_parsing_test = game_fixture;

TEST_F(number_parsing_test, strings_convert_with_other_characters_as_0_and_wrapping) {
    // Each character multiplies the value by the base and adds its digit, and a non-digit adds 0
    // but still takes a place: "2G0" gives 200h and "1x" gives 10. In "-5" the sign only
    // contributes a leading 0. A ninth hex digit pushes the first one out of the 32 bits.
    struct {
        recompiled_fn* converter;
        std::string text;
        u32 value;
    } const cases[] = {
        {&krnx::hex_to_int, "220", 0x220},
        {&krnx::hex_to_int, "fF", 0xFF},
        {&krnx::hex_to_int, "2G0", 0x200},
        {&krnx::hex_to_int, "", 0},
        {&krnx::hex_to_int, "123456789", 0x23456789},
        {&krnx::hex_to_int, "aB9:", 0xAB90},
        {&krnx::dec_to_int, "7", 7},
        {&krnx::dec_to_int, "-5", 5},
        {&krnx::dec_to_int, "1x", 10},
        {&krnx::dec_to_int, "4294967296", 0},  // 2^32 wraps
        {&krnx::dec_to_int, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_guest_string(text_address, c.text);
        regs.eax = text_address;
        ASSERT_TRUE(call_guest(*c.converter));
        EXPECT_EQ(regs.eax, c.value);
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

struct port_write {
    u16 port;
    u32 value;
    bool operator==(const port_write&) const = default;
};
std::vector<port_write> dac_writes;
// Records writes to every port, not just the two of the DAC, so a stray write would also fail the
// comparison.
void record_dac_write(u32, u16 port, u32 value) { dac_writes.push_back({port, value}); }

TEST_F(number_parsing_test, set_dac_colour_writes_the_index_and_red_green_blue) {
    reset_vga();
    dac_writes.clear();
    set_port_observer(record_dac_write);
    // Index, red, green and blue are taken from AL, DL, BL and CL: 5, 3Fh = 63, 0 and 20h = 32.
    // The upper bytes are junk that must not matter.
    regs.eax = 0x11223305;
    regs.edx = 0x4455663F;
    regs.ebx = 0x00000000;
    regs.ecx = 0x99887720;
    ASSERT_TRUE(call_guest(krnx::set_dac_colour));
    set_port_observer(nullptr);
    // Port 3C8h selects the entry. Port 3C9h then takes the three components in this fixed order,
    // so swapping two writes would swap two colours.
    EXPECT_EQ(dac_writes, (std::vector<port_write>{{0x3C8, 5}, {0x3C9, 63}, {0x3C9, 0}, {0x3C9, 32}}));
    EXPECT_EQ(regs.eax, 0x11223320u) << "AL ends with the blue value";
    EXPECT_EQ(regs.edx, 0x3C9u);
    EXPECT_EQ(regs.ebx, 0u);
    EXPECT_EQ(regs.ecx, 0x99887720u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(vga.dac[5][0], 63);
    EXPECT_EQ(vga.dac[5][1], 0);
    EXPECT_EQ(vga.dac[5][2], 32);
}

TEST(set_dac_colour_entries, one_function_serves_both_programs) {
    // These locals share their names with namespaces. krnx:: below still finds the namespace,
    // because a name before :: is never looked up as a variable.
    const entry_record* krnx = nullptr;
    const entry_record* zuzi = nullptr;
    for (u32 i = 0; i < krnx_program.entry_count; ++i)
        if (krnx_program.entries[i].address == krnx::set_dac_colour_address) krnx = &krnx_program.entries[i];
    for (u32 i = 0; i < zuzi_program.entry_count; ++i)
        if (zuzi_program.entries[i].address == krnx::set_dac_colour_zuzi_address) zuzi = &zuzi_program.entries[i];
    // A pointer stays null when its program has no entry at that address, so both are checked
    // before they are used.
    ASSERT_NE(krnx, nullptr);
    ASSERT_NE(zuzi, nullptr);
    EXPECT_EQ(krnx->function, zuzi->function);
}

class conventional_memory_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The tests compare the largest free block with the whole pool, which needs a pool with
        // nothing allocated at the start.
        dpmi_memory_init();
    }
    // Argument and result both travel in EAX. ECX is not in the list, so these wrappers may change
    // it.
    u32 run(recompiled_fn function, u32 eax) {
        regs.eax = eax;
        EXPECT_TRUE(call_guest(function));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // Keeps the input registers of each DPMI call; the tests use element 0 for AX, 1 for BX and 3
    // for DX.
    call_interrupt_double dpmi;
};

TEST_F(conventional_memory_test, alloc_asks_for_whole_paragraphs_and_returns_selector_and_segment) {
    struct {
        u32 bytes;
        // Bytes divided by 16 and rounded up: 16 gives 1 and 17 gives 2. A request for 0 bytes
        // asks for 0 paragraphs and still has to return a handle.
        u32 paragraphs;
    } const cases[] = {{1, 1}, {16, 1}, {17, 2}, {0, 0}, {4096, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        dpmi.inputs.clear();
        const u32 handle = run(krnx::dos_alloc, c.bytes);
        ASSERT_EQ(dpmi.inputs.size(), 1u);
        EXPECT_EQ(dpmi.inputs[0][0], 0x0100u);
        EXPECT_EQ(dpmi.inputs[0][1], c.paragraphs);
        EXPECT_EQ(dpmi.call_interrupt.calls().back().registers.eax, 0x31u);
        ASSERT_NE(handle, 0u);
        // The handle packs two values: the selector in the upper half, the real-mode segment in
        // the lower.
        const u16 selector = static_cast<u16>(handle >> 16);
        EXPECT_EQ(selector_base(selector), (handle & 0xFFFF) * 16u) << "the segment is the block's";
        EXPECT_GE((handle & 0xFFFF) * 16u, conventional_pool_start);
        EXPECT_EQ(run(krnx::dos_free, handle), 0u);
        EXPECT_EQ(dpmi.inputs.back()[0], 0x0101u);
        // Freeing passes just the selector half of the handle on to the host.
        EXPECT_EQ(dpmi.inputs.back()[3], selector);
    }
    EXPECT_EQ(pool_largest_free(conventional_pool), conventional_pool_end - conventional_pool_start)
        << "every block freed";
}

TEST_F(conventional_memory_test, the_largest_block_and_a_failed_alloc) {
    const u32 largest = run(krnx::dos_largest_block, 0);
    EXPECT_EQ(largest, pool_largest_free(conventional_pool) / 16 * 16);
    EXPECT_EQ(largest, conventional_pool_end - conventional_pool_start);
    // The query is itself an allocation request, made too large to succeed; the host's refusal
    // reports the largest block there is.
    EXPECT_EQ(dpmi.inputs.back()[1], 0x07FFFFFFu);
    // A request above the largest block fails with 0, and nothing is taken.
    EXPECT_EQ(run(krnx::dos_alloc, largest + 1), 0u);
    EXPECT_EQ(pool_largest_free(conventional_pool), largest);
    // 20000h is a multiple of 16, so no rounding enters the subtraction below.
    const u32 handle = run(krnx::dos_alloc, 0x20000);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(run(krnx::dos_largest_block, 0), largest - 0x20000);
}

}  // namespace
