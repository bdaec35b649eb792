// The explosions' drawing through the real sprite queue: the frame of the
// phase from the large or the small set by the size, the offset below size
// 32, records in index order, and nothing for free records.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/main/frame_globals.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace er = explosion_record;
namespace ft = explosion_data::explosion_frame_table;

class draw_explosions_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        // Frame n: column 7 n, row 100 + n, 30 + n wide, 20 + n high.
        for (u32 n = 0; n < ft::count; ++n) {
            mem_write32(ft::at(n) + ft::left, 7 * n);
            mem_write32(ft::at(n) + ft::top, 100 + n);
            mem_write32(ft::at(n) + ft::width, 30 + n);
            mem_write32(ft::at(n) + ft::height, 20 + n);
        }
        mem_write32(frame_globals_block::sprite_queue_count, 0);
    }
    static void live(u32 g, i32 x, i32 y, i32 size, i32 phase) {
        write_i32(er::at(g) + er::x, x);
        write_i32(er::at(g) + er::y, y);
        write_i32(er::at(g) + er::blast_size, size);
        write_i32(er::at(g) + er::phase, phase);
    }
    static queued_sprite frame(u32 n, i32 x, i32 y) {
        return {sprite_files::sprite_sheet + 320 * (100 + n) + 7 * n, x, y, static_cast<i32>(30 + n),
                static_cast<i32>(20 + n)};
    }
};

TEST_F(draw_explosions_test, nothing_is_queued_without_live_records) {
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(draw_explosions));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");  // the saved registers and the return
}

TEST_F(draw_explosions_test, each_live_record_queues_the_frame_of_its_phase_in_index_order) {
    live(0, 512 * 100 + 30, 512 * 50 + 9, 45, 3);
    live(2, 512 * 100, 512 * 50, 44, 3);
    live(3, 512 * 100, -512 * 7 - 5, 31, 3);
    live(4, -1, 512 * 20, 32, 0);
    live(5, -1, 512 * 20, 31, 9);
    live(7, 512 * 959, 512 * 381, 90, 9);
    ASSERT_TRUE(call_guest(draw_explosions));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{frame(3, 100, 50), frame(13, 100, 50), frame(13, 88, -7),
                                                            frame(10, 0, 20), frame(19, -12, 20), frame(9, 959, 381)}));
}

}  // namespace
