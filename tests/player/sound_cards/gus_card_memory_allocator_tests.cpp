// The card-memory size probe on test cards of 256, 512 and 1024 KB and on
// the bare machine, and the bump allocator's placement within 256 KB banks.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

class gus_allocator_test : public gus_fixture {
protected:
    // The result is read as signed because a failure is -5, while a success is the block's start
    // address, which may be 0.
    i32 alloc(u32 size) {
        call(player_gus_alloc_memory, size);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }
};

TEST_F(gus_allocator_test, the_probe_finds_the_memory_of_each_card_and_restores_address_0) {
    for (u32 kb : {256u, 512u, 1024u}) {
        SCOPED_TRACE(kb);
        gus_card& c = plug_card(kb);
        c.fill_dram(0x33);
        // A stale position, so the 0 found below can only come from the reset.
        mem_write32(next_free, 0x1200);
        call(player_gus_reset_memory);
        EXPECT_EQ(regs.eax, kb * 1024);
        EXPECT_EQ(mem_read32(memory_size), kb * 1024);
        EXPECT_EQ(mem_read32(next_free), 0u);
        EXPECT_EQ(c.dram(0), 0x33) << "the kept byte put back";
        EXPECT_EQ(c.dram(0x400), 0x33);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(gus_allocator_test, no_card_has_no_memory_and_every_request_fails) {
    call(player_gus_reset_memory);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(alloc(1), -5);
    EXPECT_EQ(mem_read32(next_free), 256u) << "the advance stays";
}

TEST_F(gus_allocator_test, blocks_round_to_256_bytes_and_never_reach_into_the_next_bank) {
    mem_write32(memory_size, 0x90000);
    struct row {
        u32 next, size;
        i32 result;
        u32 next_after;
    };
    // The bank test adds the size as asked, before rounding: 0x3FF00 + 0xFF = 0x3FFFF stays in
    // bank 0, while 0x3FF00 + 0x100 = 0x40000 moves the block to the next bank's start. In the
    // last row 0x8FF00 + 0x101 passes 0x90000 and fails, yet next_free still moves on by the
    // rounded 0x200.
    const row rows[] = {
        {0, 300, 0, 512},
        {512, 1, 512, 768},
        {0x3FF00, 0xFF, 0x3FF00, 0x40000},
        {0x3FF00, 0x100, 0x40000, 0x40100},  // the first byte past the block decides
        {0x7FF00, 0x200, 0x80000, 0x80200},
        {0x1000, 0, 0x1000, 0x1000},
        {0x8FF00, 0x100, 0x8FF00, 0x90000},  // ends exactly at the memory's end
        {0x8FF00, 0x101, -5, 0x90100},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.next);
        mem_write32(next_free, r.next);
        EXPECT_EQ(alloc(r.size), r.result) << r.size;
        EXPECT_EQ(mem_read32(next_free), r.next_after);
    }
    // These two requests go on from the last row, which left next_free at 0x90100, past the
    // 0x90000 bytes of memory, so that row has to stay last.
    EXPECT_EQ(alloc(1), -5) << "once used up, a small request fails too";
    EXPECT_EQ(alloc(0), -5) << "a request of 0 fails beyond the size";
}

TEST_F(gus_allocator_test, bank_numbers_and_starts) {
    for (auto [address, bank] : {std::pair{0u, 0u}, {0x3FFFFu, 0u}, {0x40000u, 1u}, {0xFFFFFu, 3u}}) {
        call(player_gus_memory_bank, address);
        EXPECT_EQ(regs.eax, bank) << address;
        call(player_gus_bank_start, bank);
        EXPECT_EQ(regs.eax, bank << 18);
    }
    // Read as signed this is -0x40000, so dividing by 0x40000 gives -1; an unsigned division would
    // give 0x3FFF.
    call(player_gus_memory_bank, 0xFFFC0000u);
    EXPECT_EQ(regs.eax, 0xFFFFFFFFu) << "a signed division";
}

}  // namespace
