// Text lines in the 8x8 font, the message ring, the name templates and the
// bar's timeline over game ticks, with the real glyph blitter.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/round_tables.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace bar = frame_globals_block;

// The tests hand lines to the bar by guest address. This one and the two in message_templates are
// rebuilt with a name when they are shown, while lines at own_text addresses are drawn unchanged.
constexpr u32 creature_line = text_line_table::round_start_line;
constexpr u32 text_area = 0x200000;  // the tests' own texts, 64 bytes apart
// A line is 40 characters, so a slot of 64 bytes keeps neighbouring texts apart.
constexpr u32 own_text(u32 k) { return text_area + 64 * k; }

std::string padded(const std::string& text) {
    // The bar draws 40 glyphs whatever the text's length, so expected lines are filled up with
    // spaces before they are compared. A longer text would be cut to 40.
    std::string line = text;
    line.resize(40, ' ');
    return line;
}

class message_bar_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_font();
        fill_guest_memory(0x80, round_tables::message_bar_strip, round_tables::message_bar_strip_size);
        // The X is the place where the name goes: a name overwrites it from there on, and an empty
        // name leaves it showing, as the template cases expect.
        write_guest_bytes(message_templates::creature_prefix, "GO NOW: X");
        write_guest_bytes(message_templates::creature_suffix, "LOSES HIS HAT!");
        write_guest_bytes(message_templates::team_suffix, "WIN THE ROUND AT LAST!");
        // The bar hidden, as after the last message.
        mem_write32(bar::message_bar_state, 2);
    }
    static void set_creature_name(u32 creature, const std::string& name) {
        std::string entry = name;
        // Name entries are 16 characters wide and filled with spaces. The real length is kept
        // apart from the text, since the centring needs it and a name of 16 leaves no room for an
        // end mark.
        entry.resize(16, ' ');
        write_guest_bytes(creature_names::at(creature), entry);
        mem_write32(creature_record::at(creature) + creature_record::name_length, static_cast<u32>(name.size()));
    }
    static void set_team_name(u32 team, const std::string& name) {
        std::string entry = name;
        entry.resize(16, ' ');
        write_guest_bytes(team_names::at(team), entry);
        // Team names have a width where creatures have a length: 5 units for each character, so
        // BLUES is stored as 25. Centring a team line depends on this factor.
        mem_write32(team_names::widths + 4 * team, static_cast<u32>(5 * name.size()));
    }
    static void post(u32 text, u32 creature, u32 time) {
        regs.eax = text;
        regs.ebx = creature;
        regs.ecx = time;
        ASSERT_TRUE(call_guest(queue_message));
    }
    // One game tick; every register but EAX comes back.
    static void tick() {
        // The expected registers are copied before the call, so the check holds for whatever
        // values the caller left in them.
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(update_message_bar));
        for (u32 guest_registers::*r : {&guest_registers::ebx, &guest_registers::ecx, &guest_registers::edx,
                                        &guest_registers::esi, &guest_registers::edi, &guest_registers::ebp})
            ASSERT_EQ(regs.*r, before.*r);
    }
    // The bar took its first slide-in step in the last tick: a text started.
    static bool started() {
        // The bar moves 256 a tick, so this is true in one tick for each text. Position 256 comes
        // up again on the way out, but the state is 1 by then.
        return read_i32(bar::message_bar_state) == 0 && read_i32(bar::message_bar_position) == 256;
    }
};

// A zero byte does not end the line: it is drawn as a blank, as are codes outside the font, and
// all 40 positions are filled. Drawing also sets the position and state to 0 and the time to 50,
// or to 25 while a replay is playing.
TEST_F(message_bar_test, a_text_line_is_always_40_glyphs_and_restarts_the_bar) {
    struct line_case {
        u32 replay;
        i32 time;
    };
    std::string text = "AB";
    text += '\0';
    text += "C";
    text += static_cast<char>(5);    // below the font
    text += static_cast<char>(200);  // above it
    text += static_cast<char>(92);   // just past its last glyph
    text += static_cast<char>(91);   // its last glyph
    text += "0123456789 XYZ:-";
    // Together with the zero appended next this makes exactly 40 bytes, so the last glyph position
    // is tested with a blank too.
    text.resize(39, 'Q');
    text += '\0';
    write_guest_bytes(own_text(0), text);
    for (const line_case c : {line_case{0, 50}, line_case{7, 25}}) {
        mem_write32(replay_words::playing, c.replay);
        // Position, state and time start at values the call must change, so a reset that is left
        // out shows up below.
        mem_write32(bar::message_bar_position, 5120);
        mem_write32(bar::message_bar_state, 1);
        mem_write32(bar::message_time, 9);
        guest_memory_snapshot snapshot(watched_first, watched_end);
        regs.eax = own_text(0);
        regs.edx = message_line_buffer::first;
        ASSERT_TRUE(call_guest(draw_text_line));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        std::string expected = "AB C   [0123456789 XYZ:-";
        expected.resize(39, 'Q');
        expected += ' ';
        EXPECT_EQ(shown_text(), expected);
        EXPECT_EQ(read_i32(bar::message_bar_position), 0);
        EXPECT_EQ(read_i32(bar::message_bar_state), 0);
        EXPECT_EQ(read_i32(bar::message_time), c.time) << c.replay;
        std::vector<guest_range> written = {
            {bar::message_bar_state, 4}, {bar::message_time, 4}, {bar::message_bar_position, 4}, {regs.esp - 64, 64}};
        // Each of the 8 glyph rows may touch 40 * 8 = 320 bytes, but the rows lie 640 bytes apart.
        // The right half of the buffer must stay as it was.
        for (u32 row = 0; row < 8; ++row) written.push_back({message_line_buffer::first + 640 * row, 320});
        EXPECT_EQ(snapshot.writes_outside(written), "");
    }
}

TEST_F(message_bar_test, queue_message_fills_the_ring_and_wraps_without_a_full_test) {
    mem_write32(message_queue::write_index, 2);
    // The count of 40 does not match write index 2 in a ring of four, so the slots checked below
    // prove that the place comes from the index alone. The count just runs on and is not wrapped.
    mem_write32(message_queue::posted_count, 40);
    const u32 texts[] = {own_text(1), own_text(2), own_text(3)};
    for (u32 n = 0; n < 3; ++n) {
        regs.eax = texts[n];
        regs.ebx = 10 + n;
        regs.ecx = 50 * (n + 1);
        ASSERT_TRUE(call_guest(queue_message));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ecx, 50 * (n + 1));
    }
    // Starting at index 2, the three posts take slots 2 and 3 and then wrap to 0, which leaves the
    // write index at 1.
    const u32 slots[] = {2, 3, 0};
    for (u32 n = 0; n < 3; ++n) {
        const u32 slot = message_queue::at(slots[n]);
        EXPECT_EQ(mem_read32(slot + message_queue::text), texts[n]);
        EXPECT_EQ(mem_read32(slot + message_queue::creature), 10 + n);
        EXPECT_EQ(mem_read32(slot + message_queue::time), 50 * (n + 1));
    }
    EXPECT_EQ(read_i32(message_queue::write_index), 1);
    EXPECT_EQ(read_i32(message_queue::posted_count), 43);
}

// The three template lines filled in place: the name centred, the fixed
// pieces around it, the rest spaces; any other text is drawn as it stands.
TEST_F(message_bar_test, show_queued_message_centres_the_names_in_the_templates) {
    struct template_case {
        u32 line;
        u32 creature;
        std::string name;
        std::string expected;
    };
    // The indent is half of what the 40 columns leave over, rounded down. For KRANXY the fixed
    // piece and the name take 8 + 6 = 14, so 26 / 2 = 13 spaces come first. For team R it is 1 +
    // 22 = 23, and 17 / 2 gives 8.
    const template_case cases[] = {
        {creature_line, 3, "ABCDEFGHIJKLMNOP", "        GO NOW: ABCDEFGHIJKLMNOP"},
        {creature_line, 4, "KRANXY", "             GO NOW: KRANXY"},
        {creature_line, 5, "", "                GO NOW: X"},
        {message_templates::suffix_line, 6, "ABCDEFGHIJKLMNOP", "     ABCDEFGHIJKLMNOP LOSES HIS HAT!"},
        {message_templates::suffix_line, 15, "ZOG", "           ZOG LOSES HIS HAT!"},
        {message_templates::team_line, 9, "ABCDEFGHIJKLMNOP", " ABCDEFGHIJKLMNOPWIN THE ROUND AT LAST!"},
        {message_templates::team_line, 12, "R", "        RWIN THE ROUND AT LAST!"},
        {message_templates::team_line, 0, "BLUES", "      BLUESWIN THE ROUND AT LAST!"},
        {own_text(4), 2, "IGNORED", "A LINE OF ITS OWN"},
    };
    u32 k = 0;
    for (const template_case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.line == message_templates::team_line)
            set_team_name(c.creature / 4, c.name);
        else
            set_creature_name(c.creature, c.name);
        // The old text fills all 40 columns, so a column that the template code does not overwrite
        // would show in the comparison.
        write_text(c.line, "THE OLD TEXT OF THE LINE, NOT SPACES ...");
        // A guard byte just behind the line: filling the template must not run past column 39.
        mem_write8(c.line + 40, 0x5a);
        // This has to follow the write of the old text, because in the last case own_text(4) is
        // itself the line being shown.
        write_text(own_text(4), "A LINE OF ITS OWN");
        const u32 slot = message_queue::at(k % 4);
        mem_write32(slot + message_queue::text, c.line);
        mem_write32(slot + message_queue::creature, c.creature);
        mem_write32(slot + message_queue::time, 60 + k);
        // The read index wraps at 4 while the shown count runs on, so the nine cases go round the
        // ring twice and start a third time.
        mem_write32(message_queue::read_index, k % 4);
        mem_write32(message_queue::shown_count, k);
        ASSERT_TRUE(call_guest(show_queued_message));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const std::string expected = padded(c.expected);
        EXPECT_EQ(read_guest_text(c.line, 40), expected);
        EXPECT_EQ(mem_read8(c.line + 40), 0x5a);
        EXPECT_EQ(shown_text(), expected);
        EXPECT_EQ(read_i32(bar::message_time), static_cast<i32>(60 + k));
        EXPECT_EQ(read_i32(message_queue::read_index), static_cast<i32>((k + 1) % 4));
        EXPECT_EQ(read_i32(message_queue::shown_count), static_cast<i32>(k + 1));
        ++k;
    }
}

// Two queued messages over simulated ticks: each slides in over 21 ticks,
// stays its time, slides out over 21 ticks, and the next starts in the tick
// after; the hold countdown is held at 50 while a queued message shows.
TEST_F(message_bar_test, queued_messages_follow_the_slide_timeline_with_names_centred) {
    set_creature_name(5, "KRANXY");
    set_team_name(2, "BLUES");
    post(creature_line, 5, 50);
    post(message_templates::team_line, 9, 30);
    // A filler at index 0 lets each vector be indexed by the tick number, which starts at 1.
    std::vector<i32> states{-9}, positions{-9}, holds{-9};
    std::vector<std::pair<u32, std::string>> starts;
    for (u32 t = 1; t <= 170; ++t) {
        // Cleared before each tick, so a 50 read afterwards was written in that very tick and is
        // not left over from an earlier one.
        mem_write32(turn_state_block::camera_hold, 0);
        tick();
        states.push_back(read_i32(bar::message_bar_state));
        positions.push_back(read_i32(bar::message_bar_position));
        holds.push_back(read_i32(turn_state_block::camera_hold));
        if (started()) starts.emplace_back(t, shown_text());
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].first, 1u);
    EXPECT_EQ(starts[0].second, padded("             GO NOW: KRANXY"));
    // With time 50 the bar is fully in at tick 21, takes its first step out at 21 + 50 = 71,
    // reaches 0 at 90 and state 2 at 91. The second text starts one tick later.
    EXPECT_EQ(starts[1].first, 92u);
    EXPECT_EQ(starts[1].second, padded("      BLUESWIN THE ROUND AT LAST!"));
    struct moment {
        u32 tick;
        i32 state, position;
    };
    // State 0 is sliding in, 1 covers both staying and sliding out, and 2 is hidden. The second
    // message follows the same pattern with time 30: in at 112, first step out at 142, hidden at
    // 162.
    for (const moment m : {moment{1, 0, 256}, moment{20, 0, 5120}, moment{21, 1, 5120}, moment{70, 1, 5120},
                           moment{71, 1, 4864}, moment{90, 1, 0}, moment{91, 2, 0}, moment{112, 1, 5120},
                           moment{142, 1, 4864}, moment{162, 2, 0}, moment{170, 2, 0}}) {
        EXPECT_EQ(states[m.tick], m.state) << m.tick;
        EXPECT_EQ(positions[m.tick], m.position) << m.tick;
    }
    // The hold is still written in tick 162, the one that hides the last message, and stops with
    // the tick after it.
    for (u32 t = 1; t <= 162; ++t) EXPECT_EQ(holds[t], 50) << t;
    for (u32 t = 163; t <= 170; ++t) EXPECT_EQ(holds[t], 0) << t;
    EXPECT_EQ(read_i32(message_queue::on_show_flag), 0);
}

// The fifth post lands in slot 0 on top of MESSAGE 0, but five are still counted as posted. The
// reader goes through slots 0, 1, 2, 3 and 0 again, so MESSAGE 4 comes first and last.
TEST_F(message_bar_test, a_fifth_message_overwrites_the_oldest_and_is_shown_twice) {
    for (u32 n = 0; n < 5; ++n) {
        write_text(own_text(n), "MESSAGE " + std::to_string(n));
        post(own_text(n), 0, 5);
    }
    std::vector<std::string> shown;
    // A message of time 5 takes 41 + 5 = 46 ticks, so five need 230. The ticks left over would
    // reveal a sixth.
    for (u32 t = 0; t < 400; ++t) {
        tick();
        if (started()) shown.push_back(shown_text().substr(0, 9));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"MESSAGE 4", "MESSAGE 1", "MESSAGE 2", "MESSAGE 3", "MESSAGE 4"}));
}

TEST_F(message_bar_test, while_quiet_the_extra_texts_follow_in_table_order_for_100_ticks_each) {
    for (u32 n = 0; n < extra_texts::count; ++n) {
        write_text(own_text(n), "EXTRA " + std::to_string(n));
        mem_write32(extra_texts::first + 4 * n, own_text(n));
    }
    mem_write32(menu_driver_words::quiet_flag, 1);
    std::vector<std::pair<u32, std::string>> starts;
    // One text takes 21 ticks to slide in and settle, 100 to stay and 20 more until it is hidden,
    // 141 in all. The 17th start shows the table wrapping from entry 15 to entry 0.
    for (u32 t = 1; t <= 17 * 141; ++t) {
        tick();
        if (started()) starts.emplace_back(t, shown_text().substr(0, 8));
        if (t == 121) {
            EXPECT_EQ(read_i32(bar::message_bar_position), 4864) << "the slide-out starts after 100 ticks";
        }
    }
    ASSERT_EQ(starts.size(), 17u);
    for (u32 n = 0; n < 17; ++n) {
        EXPECT_EQ(starts[n].first, 1 + 141 * n);
        std::string expected = "EXTRA " + std::to_string(n % 16);
        expected.resize(8, ' ');
        EXPECT_EQ(starts[n].second, expected);
    }
    EXPECT_EQ(read_i32(turn_state_block::camera_hold), 0) << "the extra texts hold nothing";
}

TEST_F(message_bar_test, a_text_that_stays_is_replaced_at_once_and_holds_nothing) {
    write_text(own_text(0), "STAYS UNTIL REPLACED");
    write_text(own_text(1), "QUEUED");
    regs.eax = own_text(0);
    regs.edx = message_line_buffer::first;
    ASSERT_TRUE(call_guest(draw_text_line));
    // Drawing sets the time to 50, so the -1 that makes a text stay must be written after the
    // call.
    mem_write32(bar::message_time, static_cast<u32>(-1));
    for (u32 t = 0; t < 200; ++t) tick();
    EXPECT_EQ(read_i32(bar::message_bar_state), 1);
    EXPECT_EQ(read_i32(bar::message_bar_position), 5120);
    EXPECT_EQ(read_i32(bar::message_time), -1);
    EXPECT_EQ(read_i32(turn_state_block::camera_hold), 0);

    // A posted message does not wait for a staying text to slide out: the next tick starts it from
    // the edge.
    post(own_text(1), 0, 50);
    tick();
    EXPECT_TRUE(started());
    EXPECT_EQ(shown_text(), padded("QUEUED"));
    EXPECT_EQ(read_i32(turn_state_block::camera_hold), 50);

    // A queued message that stays holds nothing either.
    mem_write32(turn_state_block::camera_hold, 0);
    post(own_text(0), 0, static_cast<u32>(-1));
    // The bar is forced to hidden so that the new message starts in the next tick instead of after
    // the one on show.
    mem_write32(bar::message_bar_state, 2);
    tick();
    EXPECT_TRUE(started());
    EXPECT_EQ(read_i32(turn_state_block::camera_hold), 0);
    EXPECT_EQ(read_i32(message_queue::on_show_flag), 0);
}

TEST_F(message_bar_test, a_time_of_0_while_sliding_in_leaves_the_bar_where_it_is) {
    write_text(own_text(0), "STUCK");
    regs.eax = own_text(0);
    regs.edx = message_line_buffer::first;
    ASSERT_TRUE(call_guest(draw_text_line));
    for (u32 t = 0; t < 3; ++t) tick();
    // Three ticks have brought the bar to 3 * 256 = 768. With time 0 the slide-in no longer
    // advances, and since the state is still 0 the slide-out does not begin either.
    mem_write32(bar::message_time, 0);
    for (u32 t = 0; t < 30; ++t) tick();
    EXPECT_EQ(read_i32(bar::message_bar_state), 0);
    EXPECT_EQ(read_i32(bar::message_bar_position), 768);
}

}  // namespace
