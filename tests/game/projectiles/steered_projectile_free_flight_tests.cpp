// A steered projectile's unguided tick: gravity, the wind's truncating
// scale, and the direction frame from the clamped slope on both sides,
// including a projectile that moves neither left nor right.
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;

// Plants speeds, wind and gravity, runs one tick of steered_free_flight_step on a record and
// compares the new speeds and the sprite with a table. Gravity is added to the vertical speed and
// a scaled wind to the horizontal one, and the expected frame belongs to the speeds after both
// changes.
class steered_free_flight_test : public game_fixture {};

TEST_F(steered_free_flight_test, gravity_and_wind_change_the_speed_and_the_image_turns_to_the_flight) {
    struct flight_case {
        const char* what;
        i32 speed_x, speed_y, wind, gravity;
        i32 after_x, after_y, frame;
    };
    // Frames run clockwise from level left: 0 left, 4 up, 8 right, 12 down, with 15 just below
    // left. A horizontal speed of 0 takes the left-hand side. The wind is not a plain factor: 1
    // adds 0, 2 adds 6 and 16 adds 68.
    const flight_case cases[] = {
        {"still: left-hand frame 0", 0, -40, 0, 40, 0, 0, 0},
        {"right and a little up: truncated to level", 1000, -340, 0, 40, 1000, -300, 8},
        {"left and steeply down: clamped", -100, 960, 0, 40, -100, 1000, 12},
        {"right and up", 300, -240, 0, 40, 300, -200, 7},
        {"straight up", 0, -1000, 0, 0, 0, -1000, 4},
        {"right, steeply down", 10, 1000, 0, 0, 10, 1000, 12},
        {"wind -7 takes 27", 500, 0, -7, 0, 473, 0, 8},
        {"wind 1 adds nothing", 500, 0, 1, 0, 500, 0, 8},
        {"wind 2 adds 6", -500, 0, 2, 0, -494, 0, 0},
        {"wind 16 adds 68", -68, 0, 16, 0, 0, 0, 0},
        {"left and a little down", -600, 300, 0, 0, -600, 300, 15},
    };
    constexpr u32 k = 5;
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 r = sp::at(k);
        write_i32(r + sp::speed_x, c.speed_x);
        write_i32(r + sp::speed_y, c.speed_y);
        write_i32(ts::wind, c.wind);
        write_i32(ts::gravity, c.gravity);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 4;
        regs.eax = k;
        ASSERT_TRUE(call_guest(steered_free_flight_step));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(r + sp::speed_x), c.after_x);
        EXPECT_EQ(read_i32(r + sp::speed_y), c.after_y);
        // Sprites of neighbouring frames lie 16 apart, so frame 12 is steered_directions + 192.
        EXPECT_EQ(mem_read32(r + sp::sprite), projectile_sprites::steered_directions + 16 * static_cast<u32>(c.frame));
        // The 12 bytes hold the two speeds and the sprite; the position must stay as it was, so
        // moving the projectile is not part of this step.
        EXPECT_EQ(snapshot.writes_outside({{r + sp::speed_x, 12}, {stack, 4}}), "");
    }
}

}  // namespace
