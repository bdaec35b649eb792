// The explosion start: the range test on y with its faint sound above the map
// and right of it, the lowest free record, x 0 stored as -1, the size scaled
// by 3/2 under the large-explosions option, the sounds and the shake by the
// size, and the lift removed from the stack on every path; x_pan is the real
// one, play_sound a recording double.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace er = explosion_record;
namespace ts = turn_state_block;

// Starts explosions through the helper start, then reads the outcome from the explosion records,
// from the shake and camera words of the turn state, and from the calls kept by sound_. The
// fixture sets shake and camera mode to non-zero values, so an addition or a reset shows. The
// double keeps its calls for a whole test, so the checks work from a count taken before the start.
constexpr i32 camera_x = 1200;  // quarter pixels: the view's left edge at 300 pixels
constexpr u32 current = 9;

class start_explosion_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        mem_write32(ts::camera_x, camera_x);
        mem_write32(ts::current_creature, current);
        mem_write32(ts::camera_follow_mode, 3);
        write_i32(ts::shake_amplitude, 1000);
    }
    // start_explosion with the lift on the stack; true when it ran cleanly.
    static ::testing::AssertionResult start(i32 x, i32 y, i32 size, u32 strength, u32 lift) {
        // The lift is the one stack argument; the 4 given to call_guest is its size in bytes,
        // which the callee removes.
        push_arguments({lift});
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = static_cast<u32>(size);
        regs.ecx = strength;
        return call_guest(start_explosion, 4);
    }
    std::vector<sound_call> sounds_since(u32 first) const {
        std::vector<sound_call> out;
        for (u32 n = first; n < sound_.count(); ++n) out.push_back(sound_of(sound_.calls()[n]));
        return out;
    }
    recording_double sound_{play_sound, 0, sound_played};
};

TEST_F(start_explosion_test, points_far_above_or_below_the_map_take_no_record) {
    struct range_case {
        i32 x, y;
        bool taken, faint_sound;
    };
    // The accepted y runs from -16383 to 195583. A refused point is heard if it is above the map
    // or its x exceeds 491520 (960 * 512), so at y 195584 one more unit of x turns silence into
    // the faint sound.
    const range_case cases[] = {
        {200000, -16384, false, true}, {200000, -16383, true, false}, {491520, 195584, false, false},
        {491521, 195584, false, true}, {200000, 195583, true, false}, {-5, 300000, false, false},
        {600000, -20000, false, true},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        fill_guest_memory(0, er::first, er::size * er::count);
        mem_write32(ts::camera_follow_mode, 3);
        write_i32(ts::shake_amplitude, 1000);
        const u32 before = sound_.count();
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(start(c.x, c.y, 20, 30, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(er::at(0) + er::x), c.taken ? c.x : 0);
        if (c.taken) continue;
        EXPECT_EQ(mem_read32(ts::camera_follow_mode), 3u);
        EXPECT_EQ(read_i32(ts::shake_amplitude), c.faint_sound ? 1512 : 1000);
        ASSERT_EQ(sound_.count() - before, c.faint_sound ? 1u : 0u);
        if (c.faint_sound) {
            // x 491521 is pixel 960, 660 pixels right of the view's left edge; pan_of limits that
            // to 320, which gives pan 0.
            EXPECT_EQ(sound_of(sound_.calls().back()), (sound_call{55, pan_of(c.x, camera_x), 64, current}));
        }
        // The 64 bytes below ESP admit the call's own stack use, the pushed lift included.
        EXPECT_EQ(snapshot.writes_outside({{ts::shake_amplitude, 4}, {regs.esp - 64, 64}}), "");
    }
}

TEST_F(start_explosion_test, the_size_sets_the_sounds_and_the_shake_and_the_option_scales_it) {
    struct size_case {
        u32 option;
        i32 size, stored;
    };
    // With the option on, the size becomes size * 3 / 2, cut towards zero and limited to 90: 23
    // gives 34, 75 gives 112 and so 90, -3 gives -4. With it off, 150 stays 150. 27 and 28 become
    // 40 and 42, on either side of the step to two sounds.
    const size_case cases[] = {{1, 23, 34}, {1, 56, 84}, {1, 25, 37}, {1, 75, 90}, {1, -3, -4}, {0, 150, 150},
                               {0, 40, 40}, {0, 41, 41}, {0, 31, 31}, {0, 32, 32}, {1, 27, 40}, {1, 28, 42}};
    constexpr i32 x = 300000, y = 100000;
    for (const size_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " size " << c.size);
        fill_guest_memory(0, er::first, er::size * er::count);
        mem_write32(settings_image::big_explosion_option, c.option);
        mem_write32(ts::camera_follow_mode, 3);
        write_i32(ts::shake_amplitude, 1000);
        const u32 before = sound_.count();
        ASSERT_TRUE(start(x, y, c.size, 77, 6));
        const u32 record = er::at(0);
        EXPECT_EQ(read_i32(record + er::x), x);
        EXPECT_EQ(read_i32(record + er::y), y);
        EXPECT_EQ(read_i32(record + er::phase), 0);
        EXPECT_EQ(read_i32(record + er::blast_size), c.stored);
        EXPECT_EQ(mem_read32(record + er::strength), 77u);
        EXPECT_EQ(mem_read32(record + er::lift), 6u);
        EXPECT_EQ(mem_read32(ts::camera_follow_mode), 0u);
        const std::vector<sound_call> played = sounds_since(before);
        // Two full-volume sounds play 81920 / 512 = 160 pixels to each side. x is 285 pixels into
        // the view, so the pans come from 125 and from 445 limited to 320: 155 and 0.
        if (c.stored > 40) {
            EXPECT_EQ(played, (std::vector<sound_call>{{55, pan_of(x - 81920, camera_x), 255, current},
                                                       {55, pan_of(x + 81920, camera_x), 255, current}}));
            EXPECT_EQ(read_i32(ts::shake_amplitude), 1000 + 3584);
        } else {
            // The volume grows with the stored size: 40 plays at 152, -4 at 20.
            EXPECT_EQ(
                played,
                (std::vector<sound_call>{{55, pan_of(x, camera_x), static_cast<u32>(3 * c.stored + 32), current}}));
            EXPECT_EQ(read_i32(ts::shake_amplitude), 1000 + (c.stored >= 32 ? 2560 : 1024));
        }
    }
}

TEST_F(start_explosion_test, takes_the_lowest_free_record_and_drops_a_ninth_explosion) {
    // A non-zero x marks a record as taken, so the gap at 1 must be chosen. The start at x 0
    // stores -1 there because 0 would leave the record free.
    write_i32(er::at(0) + er::x, 5);
    write_i32(er::at(2) + er::x, 7);
    ASSERT_TRUE(start(0, 2048, 20, 1, 2));
    EXPECT_EQ(read_i32(er::at(1) + er::x), -1);
    EXPECT_EQ(read_i32(er::at(1) + er::y), 2048);
    // Record 1 is still held by the first start, so this leaves none free. The next point is in
    // range, so only the lack of a record refuses it.
    for (u32 g = 3; g < er::count; ++g) write_i32(er::at(g) + er::x, 100);
    const u32 sounds_before = sound_.count();
    write_i32(ts::shake_amplitude, 1000);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(start(4096, 4096, 20, 1, 2));
    EXPECT_EQ(sound_.count(), sounds_before);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

}  // namespace
