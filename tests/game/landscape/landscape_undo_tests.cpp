// The landscape undo: rectangles saved before they are drawn over come back
// byte for byte, the entries and the saved bytes as they are laid out, and
// the full area that refuses a rectangle and withdraws the replay.
#include <random>
#include <vector>

#include "game/main/round_globals.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

constexpr u32 map = landscape_map::first, sheet = 0x4f1db0;
constexpr u32 saving = game_options_block::undo_saving_on;
constexpr u32 undo_end = undo_data::first + undo_data::size;

class landscape_undo_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        std::vector<u8> bytes(landscape_map::size);
        for (u8& b : bytes) b = static_cast<u8>(random());
        write_guest_bytes(map, bytes.data(), landscape_map::size);
        mem_write32(round_globals_block::replay_recording, 1);
        mem_write32(round_globals_block::replay_event_count, 3);
    }
    u32 random() { return static_cast<u32>(generator()); }

    // Marker values back in the registers, for the next contract check.
    static void fresh_registers() { reset_register_markers(); }
    static void start() {
        fresh_registers();
        ASSERT_TRUE(call_guest(undo_start));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // undo_save_rect as the drawing routines call it; EDX as it returned.
    static u32 save(u32 target, i32 width, i32 height, u32 source = sheet, u32 source_pitch = 320,
                    u32 target_pitch = 960) {
        push_arguments({target_pitch, source_pitch});
        regs.eax = source;
        regs.edx = target;
        regs.ebx = static_cast<u32>(width);
        regs.ecx = static_cast<u32>(height);
        EXPECT_TRUE(call_guest(undo_save_rect, 8));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.edx;
    }
    static void restore() {
        fresh_registers();
        ASSERT_TRUE(call_guest(undo_restore_all));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static u32 count() { return mem_read32(replay_words::undo_count); }
    static u32 data_pointer() { return mem_read32(replay_words::undo_data_pointer); }
    // Whatever a drawing would put there.
    void scribble(u32 target, u32 width, u32 height) {
        for (u32 r = 0; r < height; ++r)
            for (u32 i = 0; i < width; ++i) mem_write8(target + 960 * r + i, random());
    }

    std::mt19937 generator{20260917};
};

TEST_F(landscape_undo_test, rectangles_drawn_over_come_back_byte_for_byte) {
    const std::vector<u8> original = read_guest_bytes(map, landscape_map::size);
    mem_write32(saving, 0);
    mem_write32(replay_words::undo_count, 77);
    mem_write32(replay_words::undo_data_pointer, 0x470000);
    start();
    EXPECT_EQ(mem_read32(saving), 1u);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(data_pointer(), undo_data::first);
    // Rectangles of every size and place, many of them overlapping, until the
    // area is full.
    struct rectangle {
        u32 target, width, height;
    };
    std::vector<rectangle> rectangles;
    u32 saved = 0, bytes = 0;
    while (mem_read32(saving) != 0) {
        const u32 width = 1 + random() % 60, height = 1 + random() % 40;
        const u32 x = random() % (961 - width), y = random() % (401 - height);
        const u32 target = map + 960 * y + x;
        const u32 pointer = data_pointer();
        const bool room = undo_end - (width + 8) * height >= pointer && count() < 256;
        save(target, static_cast<i32>(width), static_cast<i32>(height));
        if (!room) {
            EXPECT_EQ(mem_read32(saving), 0u);
            break;
        }
        ++saved;
        bytes += width * height;
        EXPECT_EQ(data_pointer(), pointer + width * height);
        scribble(target, width, height);
        rectangles.push_back({target, width, height});
    }
    EXPECT_GT(saved, 40u);
    EXPECT_EQ(count(), saved);
    EXPECT_EQ(data_pointer(), undo_data::first + bytes);
    EXPECT_GT(bytes, undo_data::size - 3000);
    EXPECT_NE(read_guest_bytes(map, landscape_map::size), original);
    mem_write32(saving, 1);
    guest_memory_snapshot snapshot;
    restore();
    EXPECT_EQ(read_guest_bytes(map, landscape_map::size), original);
    EXPECT_EQ(mem_read32(saving), 0u);
    EXPECT_EQ(count(), saved);
    EXPECT_EQ(data_pointer(), undo_data::first + bytes);
    EXPECT_EQ(snapshot.writes_outside({{map, landscape_map::size}, {saving, 4}, {regs.esp - 64, 64}}), "");
    // The entries are not used up: after more drawing a second restore puts
    // the same bytes back.
    for (const rectangle& r : rectangles) scribble(r.target, r.width, r.height);
    EXPECT_NE(read_guest_bytes(map, landscape_map::size), original);
    restore();
    EXPECT_EQ(read_guest_bytes(map, landscape_map::size), original);
}

TEST_F(landscape_undo_test, an_entry_keeps_the_six_arguments_and_the_rows_follow_each_other) {
    start();
    const u32 target = map + 960 * 50 + 10;
    const std::vector<u8> before = read_guest_bytes(undo_data::first, 64);
    guest_memory_snapshot snapshot;
    save(target, 7, 3, 0x12345678, 13, 960);
    EXPECT_EQ(count(), 1u);
    const u32 e = undo_entry::at(0);
    EXPECT_EQ(mem_read32(e + undo_entry::source), 0x12345678u);
    EXPECT_EQ(mem_read32(e + undo_entry::target), target);
    EXPECT_EQ(mem_read32(e + undo_entry::width), 7u);
    EXPECT_EQ(mem_read32(e + undo_entry::height), 3u);
    EXPECT_EQ(mem_read32(e + undo_entry::source_pitch), 13u);
    EXPECT_EQ(mem_read32(e + undo_entry::target_pitch), 960u);
    EXPECT_EQ(data_pointer(), undo_data::first + 21);
    std::vector<u8> rows;
    for (u32 r = 0; r < 3; ++r) {
        const std::vector<u8> row = read_guest_bytes(target + 960 * r, 7);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    EXPECT_EQ(read_guest_bytes(undo_data::first, 21), rows);
    // The copy goes four bytes at a time: the last row's copy runs one byte
    // past the 21 bytes kept, and the next rectangle writes over it.
    EXPECT_EQ(mem_read8(undo_data::first + 21), mem_read8(target + 960 * 2 + 7));
    EXPECT_EQ(read_guest_bytes(undo_data::first + 22, 42), std::vector<u8>(before.begin() + 22, before.end()));
    EXPECT_EQ(snapshot.writes_outside({{e, 24},
                                       {undo_data::first, 22},
                                       {replay_words::undo_count, 4},
                                       {replay_words::undo_data_pointer, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

// Each byte ends with the value of its earliest save: the value it had when
// saving began, though later saves of it hold newer values.
TEST_F(landscape_undo_test, overlapping_rectangles_restore_the_first_value) {
    const u32 corner = map + 960 * 200 + 300;
    const std::vector<u8> original = read_guest_bytes(map, landscape_map::size);
    start();
    save(corner, 20, 10);
    scribble(corner, 20, 10);
    save(corner + 960 * 5 + 10, 20, 10);
    scribble(corner + 960 * 5 + 10, 20, 10);
    save(corner + 960 * 2 + 4, 3, 12);
    scribble(corner + 960 * 2 + 4, 3, 12);
    restore();
    EXPECT_EQ(read_guest_bytes(map, landscape_map::size), original);
}

// Empty rectangles take an entry but no bytes; a rectangle is not clipped.
TEST_F(landscape_undo_test, empty_and_unclipped_rectangles) {
    start();
    save(map + 960 * 10, 0, 5);
    save(map + 960 * 10, 12, 0);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(data_pointer(), undo_data::first);
    // A rectangle reaching past the right edge into the next row is kept and
    // written back as given.
    const u32 target = map + 960 * 20 + 950;
    const std::vector<u8> before = read_guest_bytes(target, 960 + 20);
    save(target, 20, 2);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(data_pointer(), undo_data::first + 40);
    fill_guest_memory(0x11, target, 960 + 20);
    restore();
    const std::vector<u8> after = read_guest_bytes(target, 960 + 20);
    EXPECT_EQ(std::vector<u8>(after.begin(), after.begin() + 20), std::vector<u8>(before.begin(), before.begin() + 20));
    EXPECT_EQ(std::vector<u8>(after.begin() + 960, after.end()), std::vector<u8>(before.begin() + 960, before.end()));
    EXPECT_EQ(after[100], 0x11);
}

TEST_F(landscape_undo_test, the_256th_rectangle_is_kept_and_the_257th_withdraws_the_replay) {
    start();
    for (u32 k = 0; k < 256; ++k) {
        SCOPED_TRACE(k);
        save(map + 960 * (1 + k) + k, 3, 2);
        ASSERT_EQ(count(), k + 1);
        ASSERT_EQ(mem_read32(saving), 1u);
    }
    EXPECT_EQ(data_pointer(), undo_data::first + 256 * 6);
    EXPECT_EQ(mem_read32(round_globals_block::replay_recording), 1u);
    const std::vector<u8> entries = read_guest_bytes(undo_entry::first, undo_entry::size * undo_entry::count);
    guest_memory_snapshot snapshot;
    EXPECT_EQ(save(map + 960 * 300, 3, 2), 0u);
    EXPECT_EQ(count(), 256u);
    EXPECT_EQ(data_pointer(), undo_data::first + 256 * 6);
    EXPECT_EQ(mem_read32(saving), 0u);
    EXPECT_EQ(mem_read32(round_globals_block::replay_recording), 0u);
    EXPECT_EQ(mem_read32(round_globals_block::replay_event_count), 0u);
    EXPECT_EQ(read_guest_bytes(undo_entry::first, undo_entry::size * undo_entry::count), entries);
    EXPECT_EQ(snapshot.writes_outside({{saving, 4},
                                       {round_globals_block::replay_recording, 4},
                                       {round_globals_block::replay_event_count, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

// The room asked for is (width + 8) x height, more than the rectangle takes.
TEST_F(landscape_undo_test, a_rectangle_needs_eight_more_bytes_a_row_than_it_takes) {
    struct room_case {
        u32 left;
        i32 width, height;
        bool kept;
    };
    const room_case cases[] = {
        {2 * 18, 10, 2, true},       // exactly (10 + 8) x 2 left
        {2 * 18 - 1, 10, 2, false},  // one byte less, though 20 would do
        {100, 92, 1, true},         {100, 93, 1, false},
        {56, 0, 7, true},  // a rectangle of no width needs 8 bytes a row
        {55, 0, 7, false},          {0, 1, 0, true},
    };
    for (const room_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left for " << c.width << " x " << c.height);
        start();
        mem_write32(round_globals_block::replay_recording, 1);
        mem_write32(replay_words::undo_data_pointer, undo_end - c.left);
        const u32 edx = save(map + 960 * 40, c.width, c.height);
        EXPECT_EQ(count(), c.kept ? 1u : 0u);
        EXPECT_EQ(mem_read32(saving), c.kept ? 1u : 0u);
        EXPECT_EQ(mem_read32(round_globals_block::replay_recording), c.kept ? 1u : 0u);
        if (!c.kept) {
            EXPECT_EQ(edx, 0u);
        }
    }
}

}  // namespace
