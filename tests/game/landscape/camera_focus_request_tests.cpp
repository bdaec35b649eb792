// camera_focus: the target moves that follow a point in each direction, the
// centring request, the clamp, and the mouse hold that drops requests.
#include "game/landscape/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace fg = frame_globals_block;

constexpr u32 hold = turn_event_block::camera_focus_hold;

struct camera_words {
    i32 target_x, target_y;
    u32 mode, hold;
    bool operator==(const camera_words&) const = default;
};
std::ostream& operator<<(std::ostream& out, const camera_words& w) {
    return out << "target (" << w.target_x << ", " << w.target_y << ") mode " << w.mode << " hold " << w.hold;
}

class camera_focus_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        still_mouse();
    }
    static void still_mouse() {
        for (u32 a : {fg::mouse_x, fg::mouse_y, fg::mouse_prev_x, fg::mouse_prev_y}) mem_write32(a, 512);
    }
    static void set_target(i32 x, i32 y) {
        mem_write32(ts::camera_target_x, static_cast<u32>(x));
        mem_write32(ts::camera_target_y, static_cast<u32>(y));
    }
    // One request; checks the registers kept, the words written (in the 4 MiB
    // that hold them and the stack) and the camera hold of 50.
    static camera_words focus(i32 x, i32 y, i32 speed_x, i32 speed_y) {
        mem_write32(ts::camera_follow_mode, 3);
        mem_write32(ts::camera_hold, 7);
        const guest_memory_snapshot snapshot(0x400000, 0x800000);
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = static_cast<u32>(speed_x);
        regs.ecx = static_cast<u32>(speed_y);
        EXPECT_TRUE(call_guest(camera_focus));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::camera_hold)), 50);
        EXPECT_EQ(snapshot.writes_outside({{ts::camera_target_x, 8},
                                           {ts::camera_follow_mode, 4},
                                           {ts::camera_hold, 4},
                                           {hold, 4},
                                           {regs.esp - 64, 64}}),
                  "");
        return {static_cast<i32>(mem_read32(ts::camera_target_x)), static_cast<i32>(mem_read32(ts::camera_target_y)),
                mem_read32(ts::camera_follow_mode), mem_read32(hold)};
    }
};

// Target (1000, 400) in quarter pixels unless given: the view's left edge at
// pixel 250 and its top edge at pixel 100.
TEST_F(camera_focus_test, a_moving_point_keeps_room_ahead_of_it) {
    struct focus_case {
        const char* what;
        i32 x, y, speed_x, speed_y;
        camera_words after;
        i32 target_x = 1000, target_y = 400;
    };
    const focus_case cases[] = {
        {"right and up, past both edges", 443, 150, 512, 0, {4 * 443 - 768, 4 * 150 - 256, 1, 0}},
        {"right, at 192 from the edge", 442, 196, 512, 0, {1000, 400, 1, 0}},
        {"left, nearer than 128", 377, 196, -512, 0, {4 * 377 - 512, 400, 1, 0}},
        {"left, at 128", 378, 196, -512, 0, {1000, 400, 1, 0}},
        // A target between two whole pixels: the edge is the pixel below it,
        // so a point exactly at the distance leaves the target as it is.
        {"right, at 192 from an edge between pixels", 442, 196, 512, 0, {1003, 403, 1, 0}, 1003, 403},
        {"left, at 128 from an edge between pixels", 378, 196, -512, 0, {1003, 403, 1, 0}, 1003, 403},
        {"down, at 72 from an edge between pixels", 400, 172, 1, 300, {1003, 403, 1, 0}, 1003, 403},
        {"down, past 72; no speed across counts as left", 300, 173, 0, 300, {4 * 300 - 512, 4 * 173 - 288, 1, 0}},
        {"down, at 72", 400, 172, 1, 300, {1000, 400, 1, 0}},
        {"up, nearer than 96, moved to 64", 400, 195, 1, -300, {1000, 4 * 195 - 256, 1, 0}},
        {"up, at 96", 400, 196, 1, -300, {1000, 400, 1, 0}},
        {"still", 10, 10, 0, 0, {1000, 400, 1, 0}},
        {"centring", 700, 300, 0x78000, 0, {4 * 700 - 640, 4 * 300 - 448, 1, 0}},
        {"centring is not clamped", 10, 5, 0x78000, 0, {40 - 640, 20 - 448, 1, 0}},
        {"far right, clamped to 3840", 1153, 196, 512, 0, {3840, 400, 1, 0}},
        {"far right moving left, clamped", 1089, 172, -512, 1, {3840, 400, 1, 0}, 4000},
        {"left and top edges, clamped to 0", 20, 10, -512, -512, {0, 0, 1, 0}},
        {"low, clamped to 1600", 442, 473, 512, 1, {1000, 1600, 1, 0}},
        {"an axis left as it is is clamped too", 500, 50, 512, 1, {3840, 0, 1, 0}, 5000, -50},
    };
    for (const focus_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_target(c.target_x, c.target_y);
        mem_write32(hold, 0);
        EXPECT_EQ(focus(c.x, c.y, c.speed_x, c.speed_y), c.after);
    }
}

TEST_F(camera_focus_test, a_faster_mouse_holds_requests_off) {
    struct mouse_case {
        const char* what;
        i32 motion_x, motion_y, speed_x, speed_y;
        bool outran;
    };
    // 8 x the motion against the speed, each axis on its own.
    const mouse_case cases[] = {
        {"193 across outruns 1536", 193, 0, 1536, 0, true},
        {"192 across does not", 192, 0, 1536, 0, false},
        {"leftward motion counts", -193, 0, -1536, 0, true},
        {"a negative speed counts by size", 192, 0, -1536, 0, false},
        {"down outruns", 0, -3, 0, 20, true},
        {"down at the speed", 0, 3, 0, 24, false},
        {"the centring code is a speed too", 100, 0, 0x78000, 0, false},
        {"still thing, any motion", 0, 1, 0, 0, true},
    };
    for (const mouse_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_target(1000, 400);
        mem_write32(hold, 0);
        mem_write32(fg::mouse_x, static_cast<u32>(512 + c.motion_x));
        mem_write32(fg::mouse_y, static_cast<u32>(512 + c.motion_y));
        const camera_words after = focus(600, 300, c.speed_x, c.speed_y);
        if (c.outran) {
            EXPECT_EQ(after, (camera_words{1000, 400, 0, 1499}));
        } else {
            EXPECT_EQ(after.mode, 1u);
            EXPECT_EQ(after.hold, 0u);
        }
    }
}

// While the hold runs every request is dropped, centring too, and counts the
// hold down; at 0 requests are taken again.
TEST_F(camera_focus_test, a_running_hold_drops_requests_until_it_is_used_up) {
    set_target(1000, 400);
    mem_write32(hold, 3);
    EXPECT_EQ(focus(700, 300, 0x78000, 0), (camera_words{1000, 400, 0, 2}));
    EXPECT_EQ(focus(0, 0, 0, 0), (camera_words{1000, 400, 0, 1}));
    EXPECT_EQ(focus(900, 300, 512, 0), (camera_words{1000, 400, 0, 0}));
    EXPECT_EQ(focus(900, 300, 512, 0), (camera_words{4 * 900 - 768, 400, 1, 0}));
    // A mouse that outruns the thing restarts it at 1500 and drops this request.
    mem_write32(fg::mouse_x, 600);
    EXPECT_EQ(focus(700, 300, 512, 0), (camera_words{4 * 900 - 768, 400, 0, 1499}));
}

}  // namespace
