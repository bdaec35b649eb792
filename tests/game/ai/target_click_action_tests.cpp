// The target click: nothing until the tool is held, then the cursor on the
// planned point in quarter pixels, the mouse kept still, the countdown and
// the click on the call after it ran out.
#include "game/ai/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace fg = frame_globals_block;
namespace ts = turn_state_block;

// Each case starts with a planned tool and target, and with a mouse moved away from its previous
// position, so that putting it back shows.
class click_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        write_i32(cp::plan_tool, 22);
        write_i32(cp::target_x, 100);
        write_i32(cp::target_y, 50);
        write_i32(fg::mouse_prev_x, 512);
        write_i32(fg::mouse_prev_y, 500);
        write_i32(fg::mouse_x, 600);
        write_i32(fg::mouse_y, 610);
    }
};

TEST_F(click_test, nothing_moves_until_the_tool_is_held) {
    write_i32(cp::click_delay, 3);
    recording_double drive(ai_drive_tool, 0, [](const recorded_call&) { regs.eax = 0; });
    // Taken after the setup writes, so the check below allows writes only to the 24 bytes of stack
    // under esp: cursor, mouse and countdown stay as they were.
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(ai_click_target));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 24, 24}}), "");
    ASSERT_EQ(drive.count(), 1u);
    EXPECT_EQ(drive.calls()[0].registers.eax, 22u);
    EXPECT_EQ(drive.calls()[0].registers.edx, 50u);
    EXPECT_EQ(drive.calls()[0].registers.ebx, 1u);
}

TEST_F(click_test, the_click_comes_on_the_51st_call_after_the_tool_is_held) {
    write_i32(cp::click_delay, 50);
    recording_double drive(ai_drive_tool, 0, [](const recorded_call&) { regs.eax = 1; });
    for (u32 call = 1; call <= 51; ++call) {
        // The call puts mouse_prev_x back into mouse_x, so the mouse is moved again each time;
        // otherwise only the first call would prove it is kept still.
        write_i32(fg::mouse_x, 600);
        ASSERT_TRUE(call_guest(ai_click_target));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
        // Target pixels times 4: 100 gives 400 and 50 gives 200.
        EXPECT_EQ(read_i32(ts::target_cursor_x), 400);
        EXPECT_EQ(read_i32(ts::target_cursor_y), 200);
        EXPECT_EQ(read_i32(fg::mouse_x), 512);
        EXPECT_EQ(read_i32(fg::mouse_y), 500);
        // Calls 1 to 50 use up the delay of 50; call 51 presses the button and returns 1.
        EXPECT_EQ(regs.eax, call == 51 ? 1u : 0u) << call;
        EXPECT_EQ(mem_read32(fg::mouse_left_button), call == 51 ? 1u : 0u) << call;
    }
    EXPECT_EQ(read_i32(cp::click_delay), 0);
}

}  // namespace
