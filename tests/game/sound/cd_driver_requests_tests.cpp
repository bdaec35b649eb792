// cd_request, cd_alloc_buffer and the address conversions, over the real
// DPMI host and the real CD-ROM extension.
#include <algorithm>

#include "game/sound/entries.h"
#include "host/core/memory_pools.h"
#include "host/dos/mscdex.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/game/sound/sound_doubles.h"

namespace {

constexpr u32 drive_number = 0x66bd90, status_word = 0x66bd57;
constexpr u32 call_block = 0x66bc70, int31_block = 0x66bca4, segment_block = 0x66bcc0;

using cd_driver_test = cd_fixture;

TEST_F(cd_driver_test, addresses_convert_between_linear_real_mode_red_book_and_hsg) {
    struct pointer_row {
        u32 linear, real;
    };
    for (const pointer_row& r : {pointer_row{0x12345, 0x12340005}, pointer_row{0x9F000, 0x9F000000},
                                 pointer_row{0xF, 0xF}, pointer_row{0x123456, 0x23450006}}) {
        SCOPED_TRACE(r.linear);
        regs.eax = r.linear;
        ASSERT_TRUE(call_guest(krnx::linear_to_real));
        EXPECT_EQ(regs.eax, r.real);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The video player's entry is the same function.
    EXPECT_EQ(krnx::linear_to_real_zuzi_address, 0x4092c0u);
    bool in_player = false;
    for (u32 i = 0; i < zuzi_program.entry_count; ++i)
        if (zuzi_program.entries[i].address == 0x4092c0)
            in_player = zuzi_program.entries[i].function == &krnx::linear_to_real;
    EXPECT_TRUE(in_player);
    struct hsg_row {
        u32 red_book;
        i32 hsg;
    };
    for (const hsg_row& r : {hsg_row{0x00000200, 0}, hsg_row{0, -150}, hsg_row{0x00010203, 4503},
                             hsg_row{0xFF3B3B4A, 59 * 4500 + 59 * 75 + 74 - 150}}) {
        SCOPED_TRACE(r.red_book);
        regs.eax = r.red_book;
        ASSERT_TRUE(call_guest(krnx::red_book_to_hsg));
        EXPECT_EQ(static_cast<i32>(regs.eax), r.hsg);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // split_red_book ignores byte 3 and answers the minute and the second.
    constexpr u32 bytes = 0x500000;
    mem_write32(bytes, 0xEEEEEEEE);
    regs.eax = 0x99123456;
    regs.edx = bytes;
    regs.ebx = bytes + 1;
    regs.ecx = bytes + 2;
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(krnx::split_red_book));
    EXPECT_EQ(mem_read32(bytes), 0xEE563412u);
    EXPECT_EQ(regs.eax, 0x12u);
    EXPECT_EQ(regs.ecx, 0x34u);
    EXPECT_EQ(regs.edx, bytes);
    EXPECT_EQ(regs.ebx, bytes + 1);
    EXPECT_EQ(snapshot.writes_outside({{bytes, 3}, {regs.esp - 64, 64}}), "");
}

TEST_F(cd_driver_test, buffers_are_whole_zeroed_paragraphs_of_conventional_memory) {
    pass_through memset(rt_memset);
    struct row {
        u32 size, paragraphs;
    };
    u32 expected_next = 0;
    for (const row& r : {row{1, 1}, row{30, 2}, row{16, 1}, row{17, 2}}) {
        SCOPED_TRACE(r.size);
        // The memory the block will take holds a marker until it is cleared.
        if (expected_next) fill_guest_memory(0xA5, expected_next, 64);
        const u32 free_before = pool_largest_free(conventional_pool);
        regs.eax = r.size;
        ASSERT_TRUE(call_guest(krnx::cd_alloc_buffer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
        const u32 block = regs.eax;
        ASSERT_NE(block, 0u);
        EXPECT_LT(block, 0x100000u);
        EXPECT_EQ(block % 16, 0u);
        if (expected_next) {
            EXPECT_EQ(block, expected_next);
        }
        expected_next = block + 16 * r.paragraphs;
        EXPECT_EQ(free_before - pool_largest_free(conventional_pool), 16 * r.paragraphs);
        const std::vector<u8> bytes = read_guest_bytes(block, r.size);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(r.size));
        // The block is cleared for exactly the size asked for.
        ASSERT_FALSE(memset.calls().empty());
        EXPECT_EQ(memset.calls().back().registers.eax, block);
        EXPECT_EQ(memset.calls().back().registers.edx, 0u);
        EXPECT_EQ(memset.calls().back().registers.ebx, r.size);
    }
    EXPECT_EQ(memset.count(), 4u);
    // A request DPMI cannot grant (640 KiB) gives 0, takes nothing and clears nothing.
    const u32 free_before = pool_largest_free(conventional_pool);
    regs.eax = 0xA0000;
    ASSERT_TRUE(call_guest(krnx::cd_alloc_buffer));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(pool_largest_free(conventional_pool), free_before);
    EXPECT_EQ(memset.count(), 4u);
}

// A disc-information request built by hand in a buffer of conventional memory.
class cd_request_test : public cd_fixture {
protected:
    void SetUp() override {
        cd_fixture::SetUp();
        request = alloc(26);
        block = alloc(7);
        mem_write8(request + 0, 26);
        mem_write8(request + 2, 3);
        mem_write32(request + 14, (block >> 4) << 16 | (block & 15));
        mem_write16(request + 18, 7);
        mem_write8(block, 10);
        mem_write32(drive_number, 3);
    }
    static u32 alloc(u32 size) {
        regs.eax = size;
        EXPECT_TRUE(call_guest(krnx::cd_alloc_buffer));
        return regs.eax;
    }
    u32 request = 0, block = 0;
};

TEST_F(cd_request_test, a_request_reaches_the_drive_through_dpmi_and_comes_back_done) {
    pass_through calls(rt_call_interrupt_seg);
    regs.eax = request;
    ASSERT_TRUE(call_guest(krnx::cd_request));
    EXPECT_EQ(regs.eax, 0x100u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(calls.count(), 1u);
    // The extension answered: done, tracks 1 to 3 and the lead-out.
    EXPECT_EQ(mem_read16(request + 3), mscdex_status_done);
    EXPECT_EQ(mem_read8(block + 1), 1);
    EXPECT_EQ(mem_read8(block + 2), 3);
    const u32 leadout = disc.leadout() + 150;
    EXPECT_EQ(mem_read32(block + 3), (leadout / 4500) << 16 | (leadout / 75 % 60) << 8 | leadout % 75);
    // The blocks as the call left them: 1510h for the drive at ES:BX, simulated by 0300h.
    EXPECT_EQ(mem_read32(call_block + 28), 0x1510u);
    EXPECT_EQ(mem_read32(call_block + 24), 3u);
    EXPECT_EQ(mem_read32(call_block + 16), request & 15);
    EXPECT_EQ(mem_read16(call_block + 34), request >> 4);
    EXPECT_EQ(mem_read16(int31_block), 0x0300u);
    EXPECT_EQ(mem_read16(int31_block + 4), 0x002Fu);
    EXPECT_EQ(mem_read16(int31_block + 8), 0u);
    EXPECT_EQ(mem_read32(int31_block + 20), call_block);
    EXPECT_EQ(mem_read32(int31_block + 24), 0u);  // carry clear
    EXPECT_EQ(mem_read16(segment_block), regs.ds);
    // The caller reads the status itself.
    EXPECT_EQ(mem_read16(status_word), 0u);
}

TEST_F(cd_request_test, a_done_bit_left_by_the_previous_request_ends_the_wait_after_one_call) {
    // No drive 7: nothing answers, but the buffer still says done from before.
    mem_write32(drive_number, 7);
    mem_write16(request + 3, 0x0100);
    pass_through calls(rt_call_interrupt_seg);
    regs.eax = request;
    ASSERT_TRUE(call_guest(krnx::cd_request));
    EXPECT_EQ(calls.count(), 1u);
    EXPECT_EQ(mem_read8(block + 2), 0);  // never answered
    // An error status counts as an answer too.
    mem_write32(drive_number, 3);
    mem_write8(request + 2, 0x77);
    mem_write16(request + 3, 0);
    regs.eax = request;
    ASSERT_TRUE(call_guest(krnx::cd_request));
    EXPECT_EQ(calls.count(), 2u);
    EXPECT_EQ(mem_read16(request + 3), mscdex_status_unknown_command);
}

TEST_F(cd_request_test, the_call_is_repeated_with_the_blocks_it_returned_until_the_driver_is_done) {
    // A driver that answers the third call only; the blocks are not filled anew.
    std::vector<u32> ax_seen;
    u32 calls = 0;
    recording_double slow(rt_call_interrupt_seg, 0, [&](const recorded_call& call) {
        ax_seen.push_back(mem_read32(call.registers.edx));
        mem_write32(call.registers.edx, 0x12340300);  // what a call may leave in EAX
        if (++calls == 3) mem_write16(request + 3, 0x0100);
    });
    regs.eax = request;
    ASSERT_TRUE(call_guest(krnx::cd_request));
    EXPECT_EQ(calls, 3u);
    EXPECT_EQ(ax_seen, (std::vector<u32>{0x0300, 0x12340300, 0x12340300}));
    for (const recorded_call& call : slow.calls()) {
        EXPECT_EQ(call.registers.eax, 0x31u);
        EXPECT_EQ(call.registers.edx, int31_block);
        EXPECT_EQ(call.registers.ebx, int31_block);
        EXPECT_EQ(call.registers.ecx, segment_block);
        EXPECT_EQ(call.return_address, krnx::cd_request_address);
    }
}

}  // namespace
