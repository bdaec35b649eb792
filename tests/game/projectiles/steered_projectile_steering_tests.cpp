// The steering of a kind-2 projectile against an independent float model
// (double arithmetic, floats rounded at each store, integer stores truncated
// toward zero) with planted constants, through the real rt_fpu_truncate and
// an isqrt double; its steering window, the direction frames, and the spray
// of the rope's shot.
#include <bit>
#include <cmath>

#include "game/ai/entries.h"
#include "game/explosions/particle_record.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/projectiles/steering_constants.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;
namespace k = steering_constants;
namespace pr = particle_record;

// Checks steer_projectile by computing the same step on the host and comparing the integer speeds
// exactly. The constants here go into the model directly and into guest memory through SetUp, so
// both sides work with the same values. plant() sets a record and the counter, the call raises the
// counter and picks steering or gravity, and steered() supplies the expected speeds when steering
// applies. The guest's isqrt is replaced by isqrt_model, so both sides also share the same inexact
// root. The spray test stands apart and follows random_model instead.
constexpr float speed_in = 1.0f / 64, pull = 200.0f, near = 20.0f, low = -8.0f, high = 8.0f, speed_out = 64.0f;
constexpr i32 gravity = 40;

// isqrt: the root of a perfect square, else the odd number between the two
// even numbers whose squares enclose the value; 65535 above 2^30.
i32 isqrt_model(i32 v) {
    if (v == 0) return 0;
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const i64 a = v < 0 ? -i64{v} : v;
    if (a > (i64{1} << 30)) return 65535;
    const i64 r = static_cast<i64>(std::sqrt(static_cast<double>(a)));
    if (r * r == a) return static_cast<i32>(r);
    // For 5 the whole root is 2, between the even numbers 2 and 4, so the result is 3; for 10 it
    // is 3 as well.
    return static_cast<i32>(2 * (r / 2) + 1);
}
i32 truncated(double v) {
    // Written as a negated test so that a NaN also ends here. The x87 stores this same value when
    // a number does not fit a 32-bit integer.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return static_cast<i32>(0x80000000u);
    return static_cast<i32>(std::trunc(v));
}

struct speeds {
    i32 x, y;
};
// The steering of speeds (vx, vy) with the target dx, dy pixels away.
speeds steered(i32 vx, i32 vy, i32 dx, i32 dy) {
    // Products are formed in double and rounded to float where the guest stores them; rounding at
    // other places could shift a result across a whole number and change the truncated speed.
    const float sx = static_cast<float>(vx * static_cast<double>(speed_in));
    const float sy = static_cast<float>(vy * static_cast<double>(speed_in));
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    const float d =
        static_cast<float>(isqrt_model(truncated(static_cast<double>(fx) * fx + static_cast<double>(fy) * fy)));
    // At the target the speeds go back untouched, which also keeps the zero out of the division
    // below.
    if (d == 0) return {vx, vy};
    const double t = static_cast<double>(pull) - d;
    float p = static_cast<float>(t);
    // The two tests work in sequence: 256 is itself above the pull scale of 200, so the next line
    // turns it into 1024. A target 193 pixels away leaves 7, below 20, and so ends with 1024.
    if (t < near) p = 256.0f;
    if (p > pull) p = 1024.0f;
    // Dividing by the distance makes the offset a direction. At (3, 4) the distance is 5 and f =
    // 195 / 1000, so speeds 300 and -200 become 337 and -150.
    const float f = static_cast<float>(p / (static_cast<double>(d) * pull));
    const float wx = static_cast<float>(static_cast<double>(fx) * f + sx);
    const float wy = static_cast<float>(static_cast<double>(fy) * f + sy);
    float cx = wx < low ? -8.0f : wx > high ? 8.0f : wx, cy;
    // Equality means x was within its limits. When x is cut, y is scaled by the same ratio and not
    // limited afterwards, so it can end beyond 8; y is limited on its own account in the other
    // branch.
    if (cx == wx) {
        cy = wy < low ? -8.0f : wy > high ? 8.0f : wy;
        if (cy != wy) cx = static_cast<float>(static_cast<double>(cy) * wx / wy);
    } else {
        cy = static_cast<float>(static_cast<double>(cx) * wy / wx);
    }
    return {truncated(static_cast<double>(cx) * speed_out), truncated(static_cast<double>(cy) * speed_out)};
}

void write_f32(u32 address, float v) { mem_write32(address, std::bit_cast<u32>(v)); }

class steering_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_f32(k::speed_in_scale, speed_in);
        write_f32(k::pull_scale, pull);
        write_f32(k::near_bound, near);
        write_f32(k::low_speed_bound, low);
        write_f32(k::high_speed_bound, high);
        write_f32(k::speed_out_scale, speed_out);
        mem_write32(k::distance_mask, 0x7fffffff);
        write_i32(ts::gravity, gravity);
        write_i32(ts::target_point_x, 400);
        write_i32(ts::target_point_y, 200);
    }
    // Record n at target + (ox, oy) pixels with the speeds; the counter
    // before the call.
    static void plant(u32 n, i32 ox, i32 oy, i32 vx, i32 vy, i32 counter) {
        const u32 r = sp::at(n);
        // The target ends up ox pixels to the right of the record and oy below it. The extra 100
        // units stay inside the pixel, so the distance has to be taken in whole pixels.
        write_i32(r + sp::x, (400 - ox) * px + 100);
        write_i32(r + sp::y, (200 - oy) * px + 100);
        write_i32(r + sp::speed_x, vx);
        write_i32(r + sp::speed_y, vy);
        write_i32(r + sp::launch_code, 2);
        write_i32(ts::steer_ticks, counter);
    }
    recording_double isqrt_{isqrt, 0, [](const recorded_call& c) {
                                regs.eax = static_cast<u32>(isqrt_model(static_cast<i32>(c.registers.eax)));
                            }};
};

TEST_F(steering_test, steering_matches_the_float_model_inside_its_window_and_gravity_acts_outside) {
    struct steer_case {
        const char* what;
        i32 dx, dy, vx, vy, counter_before;
        bool steers;
    };
    // The counter is raised before it is tested, so steering covers the raised values 26 to 249
    // and gravity acts on both sides of them.
    const steer_case cases[] = {
        {"counter 25: gravity", 3, 4, 300, -200, 24, false},
        {"counter 26: steered, distance 5", 3, 4, 300, -200, 25, true},
        {"counter 249: steered", 3, 4, 300, -200, 248, true},
        {"counter 250: gravity", 3, 4, 300, -200, 249, false},
        {"distance 1 (1, 1)", 1, 1, 100, 100, 30, true},
        {"odd root 3 of 5 (2, 1)", 2, 1, -100, 50, 30, true},
        {"far target: the pull scale passed", 150, -120, 200, 100, 30, true},
        {"x beyond -8: limited, y rescaled", -40, 3, -900, 300, 30, true},
        {"y beyond 8: limited, x rescaled", 5, 60, 100, 700, 30, true},
        {"near the pull scale", 180, 50, -20, -30, 30, true},
    };
    for (const steer_case& c : cases) {
        SCOPED_TRACE(c.what);
        plant(3, c.dx, c.dy, c.vx, c.vy, c.counter_before);
        const u32 top = regs.fpu.top;
        const u16 control = regs.fpu.control;
        regs.eax = 3;
        ASSERT_TRUE(call_guest(steer_projectile));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 27u);
        // The x87 stack must come back balanced and the control word restored, whichever way the
        // call went.
        EXPECT_EQ(regs.fpu.top, top);
        EXPECT_EQ(regs.fpu.control, control);
        EXPECT_EQ(read_i32(ts::steer_ticks), c.counter_before + 1);
        const speeds want = c.steers ? steered(c.vx, c.vy, c.dx, c.dy) : speeds{c.vx, c.vy + gravity};
        EXPECT_EQ(read_i32(sp::at(3) + sp::speed_x), want.x);
        EXPECT_EQ(read_i32(sp::at(3) + sp::speed_y), want.y);
    }
    // The x limit keeps the direction and leaves y beyond 8.0: working
    // speeds near (-10, 20) become (-8, 16).
    plant(0, 1, 1, -640, 1280, 30);
    regs.eax = 0;
    ASSERT_TRUE(call_guest(steer_projectile));
    EXPECT_EQ(read_i32(sp::at(0) + sp::speed_x), -512);
    // The pull first adds 0.995 to both working speeds, giving -9.005 and 20.995. Cutting x to -8
    // scales y to about 18.65, which is 1193 after the output scale.
    EXPECT_GT(read_i32(sp::at(0) + sp::speed_y), 8 * 64);
    EXPECT_EQ(read_i32(sp::at(0) + sp::speed_y), steered(-640, 1280, 1, 1).y);
}

TEST_F(steering_test, at_the_target_point_the_speeds_stay_without_gravity_and_stores_truncate_toward_zero) {
    plant(1, 0, 0, 123, -456, 40);
    regs.eax = 1;
    ASSERT_TRUE(call_guest(steer_projectile));
    EXPECT_EQ(read_i32(sp::at(1) + sp::speed_x), 123);
    EXPECT_EQ(read_i32(sp::at(1) + sp::speed_y), -456);
    EXPECT_EQ(isqrt_.calls().back().registers.eax, 0u);
    // Working speeds of -1.9 / 64 and 1.9 / 64 come out as -1 and 1: a
    // speed-out scale of 1 and a zero pull (near bound far below).
    write_f32(k::speed_out_scale, 1.0f);
    write_f32(k::speed_in_scale, 1.0f / 64);
    plant(2, 200, 0, -122, 122, 40);  // distance 200 = pull scale: numerator 0
    // With the usual bound of 20 the numerator 0 would count as near and be replaced, and the pull
    // would no longer be zero.
    write_f32(k::near_bound, -1000.0f);
    regs.eax = 2;
    ASSERT_TRUE(call_guest(steer_projectile));
    EXPECT_EQ(read_i32(sp::at(2) + sp::speed_x), -1);
    EXPECT_EQ(read_i32(sp::at(2) + sp::speed_y), 1);
}

TEST_F(steering_test, the_direction_frame_follows_the_speeds_on_every_call) {
    struct frame_case {
        i32 vx, vy;
        u32 frame;
    };
    const frame_case cases[] = {{0, 0, 0}, {512, 0, 8}, {512, -1024, 4}, {-512, 1024, 12}, {100, 40, 8}};
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Counter 0 keeps these calls outside the steering window, so the frame is shown to be set
        // on the gravity path too.
        plant(4, 3, 4, c.vx, c.vy - gravity, 0);  // gravity brings vy back
        regs.eax = 4;
        ASSERT_TRUE(call_guest(steer_projectile));
        EXPECT_EQ(mem_read32(sp::at(4) + sp::sprite), projectile_sprites::steered_directions + 16 * c.frame);
    }
}

TEST_F(steering_test, the_spray_throws_42_particles_of_group_0_against_the_flight) {
    for (u32 r = 0; r < 4; ++r) mem_write32(debris_colour_table::slot(0, r), 0x5550 + r);
    seed_random(0x1234, 0x1d3);
    write_i32(pr::at(42) + pr::x, 777);
    for (i32 v : {0, 5}) {
        SCOPED_TRACE(v);
        // Built anew in the loop because the second spray continues from the seed the first one
        // left in guest memory.
        random_model model;
        regs.eax = 1000;
        regs.edx = 2000;
        regs.ebx = static_cast<u32>(v);
        ASSERT_TRUE(call_guest(spray_particles));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ebx, 756u);
        EXPECT_EQ(mem_read32(particle_group_flags::at(0)), 1u);
        u8 last = 0;
        for (u32 i = 0; i < 42; ++i) {
            const u32 p = pr::at(i);
            EXPECT_EQ(read_i32(p + pr::x), 1000);
            EXPECT_EQ(read_i32(p + pr::y), 2000);
            // A positive direction turns the range round to -1536 to 512; 0 leaves it as drawn.
            // The order of draws is horizontal speed, vertical speed, colour.
            const i32 sx = model.draw(-512, 1536) * (v > 0 ? -1 : 1);
            EXPECT_EQ(read_i32(p + pr::speed_x), sx);
            EXPECT_EQ(read_i32(p + pr::speed_y), model.draw(-1024, 1024));
            // The low byte of the planted table word is the colour, so a draw of 2 gives 0x52.
            last = static_cast<u8>(0x50 + model.draw(0, 3));
            EXPECT_EQ(mem_read8(p + pr::colour), last);
            EXPECT_EQ(mem_read8(p + pr::bounces), 0);
        }
        EXPECT_EQ(regs.eax, last);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        // Particle 42 was planted beforehand and lies just past the group, so a loop running one
        // too far would overwrite it.
        EXPECT_EQ(read_i32(pr::at(42) + pr::x), 777);
    }
}

}  // namespace
