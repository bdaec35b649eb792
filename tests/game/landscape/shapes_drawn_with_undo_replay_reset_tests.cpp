// draw_shape_with_undo against a pixel-by-pixel reference of its clipping,
// with the undo entry it saves first; and replay_reset on a replay in every
// state.
#include <vector>

#include "game/main/round_globals.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "game/system/key_queues.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

// Draws pieces of a 320 pixel wide sheet onto the 960 x 400 map through the guest's
// draw_shape_with_undo, and separately checks what replay_reset clears. For drawing, a double in
// place of undo_save_rect copies the target rectangle at the moment of the call, while the test
// works out pixel by pixel which map bytes should change. Comparing the two shows both the
// clipping and that saving comes before drawing. The reset test sets the replay words to nonzero
// values and expects them idle afterwards, with the stored undo entries untouched.
constexpr u32 sheet = 0x4f1db0, map = landscape_map::first;

// What undo_save_rect saw: its six values and the target bytes at the call.
struct undo_call {
    // The saved bytes are packed row after row without the pitch, so they number width * height.
    u32 source, target, width, height, source_pitch, target_pitch;
    std::vector<u8> saved;
};

class draw_shape_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The sheet has 0x80 scattered through it, since this drawing copies that value like any
        // other. The map starts with 0x90 to 0x9c and so has no empty pixel at first.
        for (u32 i = 0; i < 320 * 200; ++i) mem_write8(sheet + i, static_cast<u8>(i % 251 == 0 ? 0x80 : i * 7 + 1));
        for (u32 i = 0; i < landscape_map::size; ++i) mem_write8(map + i, static_cast<u8>(0x90 + i % 13));
    }

    // The crate's stamp with the target position given.
    static void stamp(i32 x, i32 y, i32 width = 13, i32 height = 12) {
        // Listed last argument first: the height becomes argument 0, and the seven words make up
        // the 28 bytes given to the call.
        push_arguments({400, 960, 320, static_cast<u32>(y), static_cast<u32>(x), map, static_cast<u32>(height)});
        regs.eax = sheet;
        regs.edx = 240;
        regs.ebx = 78;
        regs.ecx = static_cast<u32>(width);
        ASSERT_TRUE(call_guest(draw_shape_with_undo, 28));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }

    // Declared before the double whose callback appends to it, so it is constructed earlier and
    // destroyed later.
    std::vector<undo_call> undo_calls;
    recording_double undo{undo_save_rect, 8, [this](const recorded_call& call) {
                              undo_call u{call.registers.eax,
                                          call.registers.edx,
                                          call.registers.ebx,
                                          call.registers.ecx,
                                          call.arguments[0],
                                          call.arguments[1],
                                          {}};
                              for (u32 r = 0; r < u.height; ++r) {
                                  // Read while the guest is still inside its call to
                                  // undo_save_rect, so these are the map bytes as they stand at
                                  // that moment.
                                  const std::vector<u8> row = read_guest_bytes(u.target + r * u.target_pitch, u.width);
                                  u.saved.insert(u.saved.end(), row.begin(), row.end());
                              }
                              undo_calls.push_back(u);
                          }};
};

// Targets inside, at the edges and outside: every map pixel with 0 < x < 960
// and 0 < y < 400 under the piece takes the source byte (0x80 too), all
// others keep theirs; the undo entry holds exactly the bytes that change,
// saved before they do.
TEST_F(draw_shape_test, the_piece_is_cut_to_the_map_and_its_undo_entry_to_the_same_rectangle) {
    struct shape_case {
        i32 x, y, width, height;
    };
    // Column 0 and row 0 are never drawn: at (0, 50) only 12 of 13 columns remain, and at (-6,
    // -11) the one row that reaches the map is row 0, so nothing does. The last piece, 200 wide
    // from sheet column 240, runs past column 319 into the next sheet row, which the linear
    // address in the reference follows too.
    const shape_case cases[] = {
        {100, 200, 13, 12}, {0, 50, 13, 12},    {50, 0, 13, 12},    {-6, -11, 13, 12},  {950, 100, 13, 12},
        {100, 392, 13, 12}, {955, 395, 13, 12}, {960, 100, 13, 12}, {100, 400, 13, 12}, {-13, 100, 13, 12},
        {200, 200, 0, 12},  {200, 200, 13, 0},  {200, 200, -4, 12}, {3, 1, 200, 150},
    };
    // Without this switch undo_save_rect is not called at all.
    mem_write32(game_options_block::undo_saving_on, 1);
    // A source column of 0x80 crosses the piece: the copy can empty ground.
    for (u32 r = 0; r < 12; ++r) mem_write8(sheet + 320 * (78 + r) + 245, 0x80);
    for (const shape_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " size " << c.width << " x " << c.height);
        // Taken anew for each case, because the map is not restored and later pieces may lie over
        // earlier ones.
        const std::vector<u8> before = read_guest_bytes(map, landscape_map::size);
        undo_calls.clear();
        guest_memory_snapshot snapshot;
        stamp(c.x, c.y, c.width, c.height);
        const std::vector<u8> after = read_guest_bytes(map, landscape_map::size);
        // The bounds start inside out, so a case in which no pixel is written leaves x1 below x0
        // and is recognised by that.
        i32 x0 = 960, x1 = 0, y0 = 400, y1 = 0;
        for (i32 y = 0; y < 400; ++y) {
            for (i32 x = 0; x < 960; ++x) {
                const bool under = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                // The loops already keep to the right and lower edges, so only the left and upper
                // ones need a test here.
                const bool written = under && x > 0 && y > 0;
                const u32 i = static_cast<u32>(960 * y + x);
                const u8 expected =
                    written ? mem_read8(sheet + 320 * static_cast<u32>(78 + y - c.y) + static_cast<u32>(240 + x - c.x))
                            : before[i];
                ASSERT_EQ(after[i], expected) << x << ", " << y;
                if (written) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
            }
        }
        EXPECT_EQ(snapshot.writes_outside({{map, landscape_map::size}, {regs.esp - 64, 64}}), "");
        if (x1 <= x0) {
            // A piece cut away completely must not leave an undo entry, not even an empty one.
            EXPECT_TRUE(undo_calls.empty());
            continue;
        }
        ASSERT_EQ(undo_calls.size(), 1u);
        const undo_call& u = undo_calls[0];
        EXPECT_EQ(u.target, map + static_cast<u32>(960 * y0 + x0));
        // The source start moves by as much as was cut off on the left and at the top: at (0, 50)
        // x0 is 1, so it is sheet column 241.
        EXPECT_EQ(u.source, sheet + static_cast<u32>(320 * (78 + y0 - c.y) + 240 + x0 - c.x));
        EXPECT_EQ(u.width, static_cast<u32>(x1 - x0));
        EXPECT_EQ(u.height, static_cast<u32>(y1 - y0));
        EXPECT_EQ(u.source_pitch, 320u);
        EXPECT_EQ(u.target_pitch, 960u);
        std::vector<u8> old;
        for (i32 y = y0; y < y1; ++y)
            old.insert(old.end(), before.begin() + 960 * y + x0, before.begin() + 960 * y + x1);
        // If the guest drew first and saved afterwards, the entry would hold sheet bytes here
        // instead of the old map bytes.
        EXPECT_EQ(u.saved, old);
        EXPECT_EQ(undo.calls()[undo.count() - 1].return_address, draw_shape_with_undo_address);
    }
}

TEST_F(draw_shape_test, an_unclipped_piece_saves_the_rectangle_as_passed_and_nothing_without_undo_saving) {
    mem_write32(game_options_block::undo_saving_on, 0);
    // With undo saving off the piece is still drawn; only the entry is left out.
    stamp(300, 300);
    EXPECT_EQ(undo.count(), 0u);
    EXPECT_EQ(mem_read8(map + 960 * 300 + 300), mem_read8(sheet + 320 * 78 + 240));
    mem_write32(game_options_block::undo_saving_on, 1);
    stamp(300, 300);
    ASSERT_EQ(undo_calls.size(), 1u);
    EXPECT_EQ(undo_calls[0].source, sheet + 320 * 78 + 240);
    EXPECT_EQ(undo_calls[0].target, map + 960 * 300 + 300);
    EXPECT_EQ(undo_calls[0].width, 13u);
    EXPECT_EQ(undo_calls[0].height, 12u);
}

using replay_reset_test = game_fixture;

TEST_F(replay_reset_test, the_replay_and_undo_saving_go_idle_from_any_state) {
    // The words the reset has to bring to 0. The data pointer is not among them, because it goes
    // back to the start of the undo data instead.
    const u32 words[] = {round_globals_block::replay_state,
                         replay_words::recording,
                         replay_words::playing,
                         replay_words::tick_index,
                         round_globals_block::replay_event_count,
                         round_globals_block::replay_recording,
                         replay_words::undo_count,
                         game_options_block::undo_saving_on};
    for (u32 state : {1u, 3u, 4u}) {
        for (u32 w : words) mem_write32(w, state + 0x100);
        // Has to follow the loop, which also writes replay_state and would leave it at state +
        // 0x100.
        mem_write32(round_globals_block::replay_state, state);
        // Any address other than undo_data::first will do; it makes the return to the start
        // visible.
        mem_write32(replay_words::undo_data_pointer, 0x470000);
        // The reset only drops the count and the pointer. The entries and their data are filled so
        // that clearing them would show as writes outside the expected ranges.
        fill_guest_memory(0x3c, replay_words::undo_entries, 24 * 4);
        fill_guest_memory(0x3d, undo_data::first, 64);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(replay_reset));
        // Even eax is expected back unchanged, so a caller may keep a value in it across the
        // reset.
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<guest_range> expected{{replay_words::undo_data_pointer, 4}, {regs.esp - 64, 64}};
        for (u32 w : words) {
            EXPECT_EQ(mem_read32(w), 0u) << std::hex << w;
            expected.push_back({w, 4});
        }
        EXPECT_EQ(mem_read32(replay_words::undo_data_pointer), undo_data::first);
        EXPECT_EQ(snapshot.writes_outside(expected), "");
    }
}

}  // namespace
