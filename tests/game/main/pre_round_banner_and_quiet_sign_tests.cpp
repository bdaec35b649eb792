// The banner of the pre-round phase and the blinking quiet sign.
#include <vector>

#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// One call of draw_sprite_clipped as the tests see it. The defaulted comparison lets whole vectors
// be compared, so the number and the order of the draws are checked together with their values.
struct picture {
    u32 address;
    i32 x, y;
    u32 width, return_address;
    bool operator==(const picture&) const = default;
};
std::ostream& operator<<(std::ostream& os, const picture& p) {
    return os << std::hex << p.address << std::dec << " at " << p.x << "," << p.y << " width " << p.width << " ret "
              << std::hex << p.return_address;
}

class banner_test : public game_fixture {
protected:
    // draw_sprite_clipped changing EBX, ECX and EDX as it may.
    recording_double sprite{draw_sprite_clipped, 16, [this](const recorded_call& call) {
                                const guest_registers& r = call.registers;
                                EXPECT_EQ(r.edx, work_buffer::first);
                                EXPECT_EQ(call.arguments[1], 8u) << "height";
                                EXPECT_EQ(call.arguments[2], 320u);
                                EXPECT_EQ(call.arguments[3], 320u);
                                // EAX holds the picture's address, EBX and ECX its x and y, which
                                // are read as signed; the width is the first of the four stack
                                // arguments.
                                drawn.push_back({r.eax, static_cast<i32>(r.ebx), static_cast<i32>(r.ecx),
                                                 call.arguments[0], call.return_address});
                                // A routine that still counts on these registers after the draw
                                // meets 0xdeadbeef, so it has to load them again for a second
                                // picture and restore its caller's values itself.
                                regs.ebx = regs.ecx = regs.edx = 0xdeadbeef;
                            }};
    std::vector<picture> drawn;

    void call(recompiled_fn fn) {
        drawn.clear();
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(banner_test, the_banner_follows_the_round_timer_the_scenario_and_the_rebuild_flags) {
    struct banner {
        i32 round_timer;
        u32 scenario, rebuild;
        std::vector<picture> pictures;
    };
    // A timer of -1 draws nothing, while 0 already draws. With the scenario word set, the rebuild
    // word makes no difference. In the last case 73 + 128 = 201, so the second picture starts
    // where the first one ends, and the pair, 174 wide, is centred on 160, just as the single
    // picture at 76 is with 76 + 168 / 2.
    const banner cases[] = {
        {-1, 1, 1, {}},
        {-1, 0, 0, {}},
        {0, 1, 0, {{0x520a70, 125, 10, 76, 0x4051bd}}},
        {0, 1, 1, {{0x520a70, 125, 10, 76, 0x4051bd}}},
        {90, 0, 1, {{0x52c020, 76, 10, 168, 0x4051bd}}},
        {90, 0, 0, {{0x520a70, 73, 10, 128, 0x40516f}, {0x52ca90, 201, 10, 46, 0x4051bd}}},
    };
    for (const banner& c : cases) {
        mem_write32(round_timer::address, static_cast<u32>(c.round_timer));
        mem_write32(round_globals_block::scenario_mode_flag, c.scenario);
        mem_write32(game_options_block::setup_word, c.rebuild);
        call(draw_pre_round_banner);
        EXPECT_EQ(drawn, c.pictures) << c.round_timer << " " << c.scenario << " " << c.rebuild;
    }
}

TEST_F(banner_test, the_quiet_sign_blinks_every_32_frames_and_shows_only_with_the_menu_closed) {
    struct frame {
        u32 counter, quiet, menu, word;
        u32 counter_after;
        u32 shown;  // 0: nothing drawn
    };
    // The picture follows the counter after its step: 30 becomes 31 and shows the first, 31
    // becomes 32 and shows the second, and 63 wraps to 0 and the first again. The counter also
    // advances when nothing is drawn, and a quiet word of 7 counts the same as 1.
    const frame cases[] = {
        {30, 1, 0, 0, 31, 0x4f6ec0}, {31, 1, 0, 0, 32, 0x4f78c0}, {62, 1, 0, 0, 63, 0x4f78c0},
        {63, 1, 0, 0, 0, 0x4f6ec0},  {10, 1, 1, 0, 11, 0},        {10, 1, 0, 1, 11, 0},
        {10, 0, 0, 0, 11, 0},        {10, 7, 0, 0, 11, 0x4f6ec0},
    };
    for (const frame& c : cases) {
        mem_write32(round_globals_block::quiet_sign_blink_counter, c.counter);
        mem_write32(menu_driver_words::quiet_flag, c.quiet);
        mem_write32(game_options_block::menu_open_flag, c.menu);
        mem_write32(game_options_block::word_45dcdb, c.word);
        call(draw_quiet_sign);
        EXPECT_EQ(mem_read32(round_globals_block::quiet_sign_blink_counter), c.counter_after) << c.counter;
        const std::vector<picture> expected =
            c.shown == 0 ? std::vector<picture>{} : std::vector<picture>{{c.shown, 144, 32, 32, 0x405248}};
        EXPECT_EQ(drawn, expected) << c.counter << " " << c.quiet << " " << c.menu << " " << c.word;
    }
}

}  // namespace
