// The DMA routines on the machine's 8237 and DSP model: what the DSP is
// told, what the channel holds, the interrupt flag around the DSP bytes,
// the position read back, the stop; and the double buffer: its placement
// within one 64 KB page inside its block, the clear, the one allocation.
#include <vector>

#include <algorithm>

#include "host/core/programs.h"
#include "host/devices/sound_blaster.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "tests/player/sound_cards/sb_driver_fixture.h"

namespace {

using namespace zuzi;
namespace state = sb_driver_state;
namespace buffer = sb_dma_buffer;

// Puts the driver on port 220h and DMA channel 1, which the expected port writes and channel
// states below rely on.
class player_sb_dma_test : public player_sb_driver_test {
protected:
    void SetUp() override {
        player_sb_driver_test::SetUp();
        mem_write16(state::base_port, 0x220);
        mem_write16(state::dma_channel, 1);
    }
    // The address goes in EAX and the length in EDX. The record is cleared first, so that the
    // writes a test compares come from this call alone. A failed assertion here leaves only this
    // helper; the calling test goes on.
    void start(recompiled_fn routine, u32 address, u32 length) {
        recorded_port_writes.clear();
        regs.eax = address;
        regs.edx = length;
        ASSERT_TRUE(call_guest(routine));
    }
};

// The third field of a recorded write is the interrupt flag at that moment. It must be 0 for all
// three DSP bytes even when the caller had interrupts on, and the caller's own flag must be back
// afterwards.
TEST_F(player_sb_dma_test, a_single_cycle_block_programs_channel_1_and_sends_14h_with_interrupts_off) {
    struct row {
        u32 length;
        u8 low, high;
    };
    for (const u8 flag : {1, 0}) {
        // The DSP and the 8237 both take the length less one: 1000 becomes 03E7h, 1 becomes 0, and
        // 65536 becomes FFFFh, the largest count that 16 bits hold.
        for (const row& r : {row{1000, 0xE7, 0x03}, row{1, 0x00, 0x00}, row{65536, 0xFF, 0xFF}}) {
            SCOPED_TRACE(r.length);
            SCOPED_TRACE(flag);
            regs.if_ = flag;
            start(player_sb_start_dma, 0x2345A, r.length);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(regs.if_, flag);
            const std::vector<port_write> dsp = writes_to(0x22C);
            EXPECT_EQ(dsp, (std::vector<port_write>{{0x22C, 0x14, 0}, {0x22C, r.low, 0}, {0x22C, r.high, 0}}));
            const dma_channel& c = dma.channels[1];
            // The address 2345Ah splits into page 2 and offset 345Ah, since the 8237 itself counts
            // only the low 16 bits.
            EXPECT_EQ(c.page, 2);
            EXPECT_EQ(c.base_address, 0x345A);
            EXPECT_EQ(c.base_count, static_cast<u16>(r.length - 1));
            // Single transfers from memory to the device on channel 1, without the auto-initialise
            // bit (10h) that the next test expects in 59h.
            EXPECT_EQ(c.mode, 0x49);
            EXPECT_EQ(c.masked, 0);
            EXPECT_EQ(sb_dsp.remaining, r.length);
            EXPECT_EQ(sb_dsp.auto_init, 0);
        }
    }
}

// Only the channel is set up here; the block size and the output command are left to other code.
// The count covers both halves at once, 2 * 7246 - 1, so the channel wraps at the end of the
// double buffer and not after each half.
TEST_F(player_sb_dma_test, an_auto_initialised_transfer_programs_the_channel_and_tells_the_dsp_nothing) {
    start(player_sb_start_dma_auto, 0x30000, 2 * 7246);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(dsp_bytes().empty());
    EXPECT_EQ(dma.channels[1].mode, 0x59);
    EXPECT_EQ(dma.channels[1].base_count, 2 * 7246 - 1);
    EXPECT_EQ(dma.channels[1].page, 3);
}

TEST_F(player_sb_dma_test, the_position_read_back_follows_the_transfer_into_the_second_half) {
    constexpr u32 first = 0x2F000, half = 0x400;
    start(player_sb_start_dma_auto, first, 2 * half);
    port_out8(0x22C, 0x48);  // block of one half, auto-initialised output
    port_out8(0x22C, lo8(half - 1));
    port_out8(0x22C, hi8(half - 1));
    port_out8(0x22C, 0x1C);
    struct row {
        u32 samples, address;
    };
    // The sample counts add up from row to row: after 0, 1023, 1024 and 2048 samples the channel
    // stands at 2F000h, 2F3FFh, 2F400h and, reloaded at the end of the buffer, at 2F000h again.
    for (const row& r : {row{0, first}, row{half - 1, first + half - 1}, row{1, first + half}, row{half, first}}) {
        for (u32 i = 0; i < r.samples; ++i) sb_output(1.0);
        // One read of the channel's address port flips the 8237 to the high byte. A routine that
        // did not reset the flip-flop would take the two address bytes in the wrong order.
        port_in8(0x02);  // the flip-flop left on the high byte
        mark_registers();
        ASSERT_TRUE(call_guest(player_sb_get_dma_address));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.address);
    }
}

// Both writes carry the caller's interrupt flag, so the stop does not switch interrupts off as the
// start does around its three DSP bytes. The value 05h sent to port 0Ah sets the mask bit of
// channel 1.
TEST_F(player_sb_dma_test, the_stop_halts_the_dsp_with_one_byte_and_masks_the_channel) {
    for (const u8 flag : {0, 1}) {
        SCOPED_TRACE(flag);
        start(player_sb_start_dma, 0x20000, 512);
        regs.if_ = flag;
        recorded_port_writes.clear();
        mark_registers();
        ASSERT_TRUE(call_guest(player_sb_stop_dma));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.if_, flag);
        EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x22C, 0xD0, flag}, {0x0A, 0x05, flag}}));
        EXPECT_EQ(dma.channels[1].masked, 1);
        EXPECT_EQ(sb_dsp.paused, 1);
    }
}

// The fill byte 80h is silence in unsigned 8-bit samples. The result is the number of bytes
// cleared in each half; a size of FFFFFFFFh counts as negative and clears nothing, where an
// unsigned loop would run through all of memory.
TEST_F(player_sb_dma_test, the_clear_fills_both_halves_of_the_half_size_and_nothing_else) {
    struct row {
        u32 half_size, result;
    };
    for (const row& r : {row{5, 5}, row{0, 0}, row{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(r.half_size);
        mem_write32(buffer::first_half, 0x21000);
        mem_write32(buffer::second_half, 0x23000);  // apart, to see each half's bounds
        mem_write32(buffer::half_size, r.half_size);
        guest_memory_snapshot snapshot(0, 0x100000);
        ASSERT_TRUE(call_guest(player_sb_clear_buffer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.result);
        const u32 n = r.result;
        EXPECT_EQ(snapshot.writes_outside({{0x21000, n}, {0x23000, n}}), "");
        for (u32 i = 0; i < n; ++i) EXPECT_EQ(mem_read8(0x21000 + i) & mem_read8(0x23000 + i), 0x80);
    }
}

// Conventional memory as a double: the block at a chosen address.
class player_sb_buffer_test : public player_sb_dma_test {
protected:
    u32 next_block = 0;
    // Answers the allocation with next_block in EAX, where 0 stands for no memory, and records the
    // size that was asked for.
    recording_double alloc{player_sound_alloc_conventional, 0, [this](const recorded_call&) { regs.eax = next_block; }};

    u32 allocate(u32 half, u32 largest, u32 block) {
        next_block = block;
        mem_write32(buffer::half_size, half);
        mem_write32(state::largest_half, largest);
        EXPECT_TRUE(call_guest(player_sb_alloc_buffer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

// With a half of 7246 (1C4Eh) both halves take 389Ch bytes. From 1F000h they would end at 2289Bh,
// across 20000h, so the next start, 20C4Eh, is used, and the second half follows at 2289Ch.
TEST_F(player_sb_buffer_test, the_halves_go_to_the_first_start_of_the_block_whose_two_halves_share_a_page) {
    struct row {
        u32 half, largest, block, first, second;
    };
    const row rows[] = {
        {7246, 0, 0x10000, 0x10000, 0x11C4E},     // fits at once
        {7246, 7246, 0x1F000, 0x20C4E, 0x2289C},  // 20000h in the first half
        {7246, 100, 0x1E000, 0x2189C, 0x234EA},   // 20000h inside at both first starts; ends at 25137h
        // Placed for the largest half the start may compute, the halves a
        // present half apart.
        {2048, 8192, 0x1E000, 0x20000, 0x20800},
        {2048, 8192, 0x10000, 0x10000, 0x10800},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.block);
        // A value that no row expects, so the start read below must have been stored by this call.
        mem_write32(buffer::first_half, 0xAAAAAAAA);
        EXPECT_EQ(allocate(r.half, r.largest, r.block), 1u);
        // The request is twice the double buffer, 28984 bytes for a half of 7246, which leaves
        // room to move the start past a page boundary.
        EXPECT_EQ(alloc.calls().back().registers.eax, 4 * std::max(r.half, r.largest));
        EXPECT_EQ(alloc.calls().back().return_address, player_sb_alloc_buffer_address);
        EXPECT_EQ(mem_read32(buffer::first_half), r.first);
        EXPECT_EQ(mem_read32(buffer::second_half), r.second);
        const u32 span = 2 * std::max(r.half, r.largest);
        EXPECT_LE(r.first + span, r.block + 2 * span) << "inside the block";
        EXPECT_EQ(r.first >> 16, (r.first + span - 1) >> 16) << "one page";
    }
    EXPECT_EQ(0x2189Cu + 2 * 7246 - 1, 0x25137u);
}

// The first row has no block. In the second, 60000 bytes from 1F000h, 26530h or 2DA60h each cross
// a page boundary. In the third, two halves of 9000h make 12000h bytes, more than a page holds, so
// no start can do.
TEST_F(player_sb_buffer_test, no_memory_or_no_start_inside_the_block_leaves_the_buffer_unplaced) {
    struct row {
        u32 half, block;
    };
    for (const row& r : {row{7246, 0}, row{30000, 0x1F000}, row{0x9000, 0x17000}}) {
        SCOPED_TRACE(r.half);
        mem_write32(buffer::first_half, 0x11111111);
        mem_write32(buffer::second_half, 0x22222222);
        EXPECT_EQ(allocate(r.half, 0, r.block), 0u);
        EXPECT_EQ(mem_read32(buffer::first_half), 0x11111111u);
        EXPECT_EQ(mem_read32(buffer::second_half), 0x22222222u);
    }
}

TEST_F(player_sb_buffer_test, the_first_preparation_allocates_and_every_one_clears) {
    mem_write32(buffer::half_size, 16);
    mem_write32(state::largest_half, 16);
    // The failed attempt must return 0 and leave the index at its mark, because that mark is what
    // makes the next preparation allocate.
    next_block = 0;
    ASSERT_TRUE(call_guest(player_sb_prepare_buffer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(buffer::half_index), buffer::not_allocated) << "a later call tries again";

    next_block = 0x30000;
    for (u32 n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        // None of the values 0 to 31 is 80h, so each byte shows whether it was cleared in this
        // round.
        for (u32 i = 0; i < 32; ++i) mem_write8(0x30000 + i, i);
        // The first round starts unallocated and ends with index 0. The second starts in the other
        // half, and its index must stay 1, as a preparation with a buffer present only clears.
        mem_write32(buffer::half_index, n == 1 ? buffer::not_allocated : 1);
        guest_memory_snapshot snapshot(0, 0x100000);
        ASSERT_TRUE(call_guest(player_sb_prepare_buffer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 1u);
        // One call from the failed attempt and one from the first round; the second round adds
        // none.
        EXPECT_EQ(alloc.count(), 2u) << "allocated once";
        EXPECT_EQ(mem_read32(buffer::half_index), n == 1 ? 0u : 1u);
        EXPECT_EQ(snapshot.writes_outside({{0x30000, 32}}), "");
        for (u32 i = 0; i < 32; ++i) EXPECT_EQ(mem_read8(0x30000 + i), 0x80);
    }
}

TEST_F(player_sb_dma_test, the_page_of_an_address_at_either_entry) {
    struct row {
        u32 address, page;
    };
    for (const u32 entry : {player_sb_get_page_address, 0x410c20u}) {
        // The page is the address shifted right by 16 with its sign kept: 9FFFFh gives 9, and
        // 80000000h gives FFFF8000h rather than 8000h.
        for (const row& r : {row{0x0009FFFF, 9}, row{0x00010000, 1}, row{0x0000FFFF, 0}, row{0x80000000, 0xFFFF8000}}) {
            SCOPED_TRACE(r.address);
            regs.eax = r.address;
            // Taken before the return address is pushed, so equality afterwards shows that the
            // routine removed exactly that one word.
            const u32 esp = regs.esp;
            push32(test_return_address);
            call_indirect(entry);
            EXPECT_EQ(regs.esp, esp) << "the return address removed";
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(regs.eax, r.page);
        }
    }
}

}  // namespace
