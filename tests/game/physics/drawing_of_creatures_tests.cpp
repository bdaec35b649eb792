// draw_creatures and queue_creature_label through the real sprite queue: the
// entries, their order, the body's mirroring and the labels' placement.
#include <vector>

#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/renderer/sprite_queue.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;

struct entry {
    u32 sprite;
    i32 x, y, width, height;
    bool operator==(const entry&) const = default;
};
// Lets a failed comparison print the entries readably. Hex stays set on a stream, so it is
// switched back to decimal right after the sprite address.
std::ostream& operator<<(std::ostream& out, const entry& e) {
    return out << std::hex << "{0x" << e.sprite << std::dec << " at (" << e.x << ", " << e.y << ") " << e.width << " x "
               << e.height << "}";
}

// Reads the queue back in the order it was filled. The loop also stops at the queue's capacity, so
// a wrong count cannot lead it past the last entry.
std::vector<entry> queued() {
    std::vector<entry> entries;
    const u32 count = mem_read32(frame_globals_block::sprite_queue_count);
    for (u32 n = 0; n < count && n < sprite_queue_entry::count; ++n) {
        const u32 e = sprite_queue_entry::at(n);
        entries.push_back({mem_read32(e + sprite_queue_entry::sprite),
                           static_cast<i32>(mem_read32(e + sprite_queue_entry::x)),
                           static_cast<i32>(mem_read32(e + sprite_queue_entry::y)),
                           static_cast<i32>(mem_read32(e + sprite_queue_entry::width)),
                           static_cast<i32>(mem_read32(e + sprite_queue_entry::height))});
    }
    return entries;
}

// A present creature at pixel (px, py) with its box there too, facing right,
// name of 6 characters, three-digit health, no damage number.
void place(u32 n, i32 px, i32 py) {
    const u32 r = cr::at(n);
    // The four positions get different fractions, all below 512, so they share one pixel and an
    // entry that depended on a fraction would stand out.
    write_i32(r + cr::x, px * 512 + 100);
    write_i32(r + cr::y, py * 512 + 200);
    write_i32(r + cr::box_x, px * 512 + 300);
    write_i32(r + cr::box_y, py * 512 + 400);
    write_i32(r + cr::facing, 1);
    write_i32(r + cr::box_offset_x, -3);
    write_i32(r + cr::box_offset_y, 1);
    write_i32(r + cr::name_length, 6);
    write_i32(r + cr::label_health, 3);
    write_i32(r + cr::label_value, 2);
    // The 16 * n gives each creature a body address of its own, so an entry can be traced to the
    // creature that queued it.
    mem_write32(r + cr::second_sprite_set, sprite_files::sprite_sheet + 5120 * 2 + 16 * n);
}

class drawing_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Labels are drawn at a zoom of exactly 0x10000, so this is the setting under which a
        // placed creature shows its full label.
        write_i32(ts::zoom, 0x10000);
        write_i32(ts::current_creature, 15);
    }
    static std::vector<entry> draw() {
        // Emptying the queue first makes the result hold the entries of this one call.
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        // An ASSERT cannot be used in a function that returns a value, so a failed call is
        // reported and the test goes on with whatever was queued.
        EXPECT_TRUE(call_guest(draw_creatures));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return queued();
    }
};

TEST_F(drawing_test, sixteen_labelled_creatures_queue_64_entries_in_order) {
    for (u32 n = 0; n < 16; ++n) {
        place(n, 40 + 50 * static_cast<i32>(n), 100 + static_cast<i32>(n));
        // Each creature has lost n steps of 512 from the full 38400, so its damage number has
        // risen n pixels: none for creature 0, 15 for creature 15.
        write_i32(cr::at(n) + cr::damage_countdown, 38400 - 512 * static_cast<i32>(n));
    }
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    const std::vector<entry> entries = draw();
    ASSERT_EQ(entries.size(), 64u);
    EXPECT_EQ(snapshot.writes_outside({{sprite_queue_entry::first, 64 * sprite_queue_entry::size},
                                       {frame_globals_block::sprite_queue_count, 4},
                                       {regs.esp - 64, 64}}),
              "");
    for (u32 n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const i32 X = 40 + 50 * static_cast<i32>(n), Y = 100 + static_cast<i32>(n);
        const u32 cell = label_sheet::at(n);
        const i32 rise = static_cast<i32>(n);
        // The creatures come in ascending number, each with its damage number, name, health and
        // body in turn, so creature n owns entries 4n to 4n + 3. At X the two-digit damage number
        // starts at X - 9 and the three-digit health at X - 7.
        EXPECT_EQ(entries[4 * n + 0], (entry{cell + 1940, X - 9, Y - rise - 14, 15, 6})) << "damage number";
        EXPECT_EQ(entries[4 * n + 1], (entry{cell, X - 15, Y - 20, 30, 6})) << "name";
        EXPECT_EQ(entries[4 * n + 2], (entry{cell + 1920, X - 7, Y - 14, 15, 6})) << "health";
        EXPECT_EQ(entries[4 * n + 3], (entry{sprite_files::sprite_sheet + 5120 * 2 + 16 * n, X - 6, Y - 11, 16, 16}))
            << "body";
    }
}

TEST_F(drawing_test, what_each_creature_queues) {
    struct draw_case {
        const char* name;
        i32 x, damage_mark, zoom, hide, countdown;
        std::vector<const char*> sprites;  // "damage", "name", "health", "body"
    };
    // An x of 0 makes a creature absent and overrides the rest. The label needs the zoom to be
    // exactly 0x10000 and the damage mark to be 0, and its damage number also needs a countdown
    // other than 0. The teleport ticks take away the current creature's body and leave its label.
    const draw_case cases[] = {
        {"a present creature", 1, 0, 0x10000, 0, 0, {"name", "health", "body"}},
        {"with its damage number", 1, 0, 0x10000, 0, 512, {"damage", "name", "health", "body"}},
        {"an absent creature queues nothing", 0, 0, 0x10000, 0, 38400, {}},
        {"zoomed in: only the body", 1, 0, 0x20000, 0, 38400, {"body"}},
        {"zoomed out by a hair: only the body", 1, 0, 0xffff, 0, 0, {"body"}},
        {"a damage mark hides the label", 1, 1, 0x10000, 0, 38400, {"body"}},
        {"hidden for the teleport: the label stays", 1, 0, 0x10000, 75, 38400, {"damage", "name", "health"}},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        write_i32(ts::current_creature, 7);
        place(7, 300, 150);
        // Has to follow place, which gives the creature an x other than 0.
        if (c.x == 0) write_i32(cr::at(7) + cr::x, 0);
        write_i32(cr::at(7) + cr::damage_mark, c.damage_mark);
        write_i32(cr::at(7) + cr::damage_countdown, c.countdown);
        write_i32(ts::zoom, c.zoom);
        write_i32(ts::teleport_arrive_ticks, c.hide);
        const std::vector<entry> entries = draw();
        std::vector<const char*> kinds;
        const u32 cell = label_sheet::at(7);
        // Each label part is known by its offset in the creature's label cell; an address that
        // matches none of them is counted as a body.
        for (const entry& e : entries) {
            if (e.sprite == cell + 1940)
                kinds.push_back("damage");
            else if (e.sprite == cell)
                kinds.push_back("name");
            else if (e.sprite == cell + 1920)
                kinds.push_back("health");
            else
                kinds.push_back("body");
        }
        // Must stop the case on a mismatch, since the loop below indexes both lists by the same k.
        ASSERT_EQ(kinds.size(), c.sprites.size());
        for (std::size_t k = 0; k < kinds.size(); ++k) EXPECT_STREQ(kinds[k], c.sprites[k]);
    }
    // The hide countdown hides only the current creature.
    SetUp();
    write_i32(ts::current_creature, 3);
    write_i32(ts::teleport_arrive_ticks, 75);
    place(7, 300, 150);
    // The three are name, health and body. place does not write the countdown, so there being no
    // damage number rests on SetUp having cleared the 38400 of the last case.
    EXPECT_EQ(draw().size(), 3u);
}

TEST_F(drawing_test, the_body_is_mirrored_about_the_left_edge_of_its_box_column) {
    struct body_case {
        const char* name;
        i32 facing, box_x, box_offset_x, box_y, box_offset_y;
        i32 left, top;  // first column and row covered
        bool mirrored;
    };
    // Facing right, the left column is the box column + offset - 3 and the top row is the box row
    // + offset - 12: 100 - 3 - 3 = 94 and 60 - 12 = 48. Facing left flips those columns about the
    // line at 100: 94 to 109 become 90 to 105, so a larger offset moves the body left. A facing
    // above 0 counts as right.
    const body_case cases[] = {
        {"right, offset -3", 1, 100 * 512 + 300, -3, 60 * 512, 0, 94, 48, false},
        {"left, offset -3", -1, 100 * 512 + 300, -3, 60 * 512, 0, 90, 48, true},
        {"right, offset 2", 1, 100 * 512, 2, 60 * 512, 4, 99, 52, false},
        {"left, offset 2", -1, 100 * 512, 2, 60 * 512, 4, 85, 52, true},
        {"facing 0 counts as left", 0, 100 * 512, 0, 60 * 512, 0, 87, 48, true},
        {"facing 2 counts as right", 2, 100 * 512, 0, 60 * 512, 0, 97, 48, false},
        {"a negative box x rounds toward zero", 1, -700, 0, -700, 0, -4, -13, false},
    };
    for (const body_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Any zoom other than 0x10000 drops the label, which leaves the body as the single entry.
        write_i32(ts::zoom, 0);
        place(2, 10, 10);
        const u32 r = cr::at(2);
        write_i32(r + cr::facing, c.facing);
        write_i32(r + cr::box_x, c.box_x);
        write_i32(r + cr::box_offset_x, c.box_offset_x);
        write_i32(r + cr::box_y, c.box_y);
        write_i32(r + cr::box_offset_y, c.box_offset_y);
        const u32 frame = sprite_files::sprite_sheet + 5120 * 3 + 16 * 7;
        mem_write32(r + cr::second_sprite_set, frame);
        // An address the drawing must not use; if it did, 0x1234 would show up in the entry.
        mem_write32(r + cr::sprite_set, 0x1234);  // the facing's sheet is not the one drawn from
        const std::vector<entry> entries = draw();
        ASSERT_EQ(entries.size(), 1u);
        // The mirrored body comes from the same offset in the mirrored sheet, so the two sheets
        // must be laid out cell for cell alike.
        EXPECT_EQ(entries[0], (entry{c.mirrored ? sprite_files::sprite_sheet_mirror + 5120 * 3 + 16 * 7 : frame, c.left,
                                     c.top, 16, 16}));
    }
}

TEST_F(drawing_test, the_labels_centre_their_digits_and_the_damage_number_rises_40_pixels_at_most) {
    struct label_case {
        const char* name;
        i32 name_length, health_digits, value_digits, countdown;
        i32 name_left, name_width, health_left, damage_left, rise;
    };
    // At X = 200: one digit covers X - 2 .. X + 2 (left + 10 ..), two X - 4 ..
    // X + 5 (left + 5 ..), three X - 7 .. X + 7.
    const label_case cases[] = {
        {"one digit, full countdown", 6, 1, 1, 38400, 185, 30, 188, 188, 0},
        {"two digits, rise 39", 5, 2, 2, 18432, 188, 25, 191, 191, 39},
        {"three digits, rise 40", 1, 3, 3, 18431, 198, 5, 193, 193, 40},
        {"near its end still shown at 40", 3, 3, 1, 511, 193, 15, 193, 188, 40},
        {"one step of rise", 16, 2, 3, 38400 - 512, 160, 80, 191, 193, 1},
        {"the first 512th lost already lifts it", 4, 1, 2, 38400 - 1, 190, 20, 188, 191, 1},
        {"a name of length 0", 0, 1, 1, 0, 200, 0, 188, 0, 0},
    };
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        place(4, 200, 120);
        const u32 r = cr::at(4);
        write_i32(r + cr::name_length, c.name_length);
        write_i32(r + cr::label_health, c.health_digits);
        write_i32(r + cr::label_value, c.value_digits);
        write_i32(r + cr::damage_countdown, c.countdown);
        // The label routine is called directly here, without draw, so the queue has to be emptied
        // by hand.
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        regs.eax = 4;
        ASSERT_TRUE(call_guest(queue_creature_label));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const std::vector<entry> entries = queued();
        const u32 cell = label_sheet::at(4);
        std::vector<entry> expected;
        // A countdown of 0 queues no damage number, so the zeros for its left edge and rise in the
        // last case are not used. At rise 0 the number lies on the health's row, 120 - 14 = 106.
        if (c.countdown != 0) expected.push_back({cell + 1940, c.damage_left, 120 - c.rise - 14, 15, 6});
        // A name of length 0 is still queued, with width 0, so the name and health entries come in
        // every case.
        expected.push_back({cell, c.name_left, 100, c.name_width, 6});
        expected.push_back({cell + 1920, c.health_left, 106, 15, 6});
        EXPECT_EQ(entries, expected);
    }
}

}  // namespace
