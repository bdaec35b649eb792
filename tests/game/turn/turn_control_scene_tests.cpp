// A round of two turns through the real game_tick, each tick followed by its
// frame as the main loop runs them (the frame's cross-hair sets the aim
// offsets that the throw takes): turn control, the creature update and
// physics, the occupancy mask, the camera, the message bar, the instant
// replay's start, the tool selectors through the tool slot table, the
// grenade's launch, flight and blast with its crater and debris, the computer
// player (both teams a person's), the menu driver (its words as a round in
// play leaves them: it books the turns and, at the end, the round's result)
// and every other routine run for real. The sound driver is not started:
// play_sound records the samples in place of playing them. Keys are held in
// key_state_snapshot as the main loop leaves them there.
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/renderer/sine_table.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/explosions/explosions_doubles.h"
#include "tests/game/menu_pages_b/round_in_play.h"
#include "tests/game/projectiles/projectiles_doubles.h"
#include "tests/game/turn/tool_slot_selectors.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;
namespace ms = menu_state_block;
namespace mfw = match_flow_words;
namespace tsb = team_stats_block;
namespace keys = key_state_snapshot;
namespace bp = bouncing_projectile_record;

constexpr i32 ground_row = 300;
constexpr u32 key_up = 0x48, key_f2 = 0x3c;
constexpr u32 human_control = 3;
constexpr u32 count_column = 37;
// The shot's action: frames 40 to 48 at a quarter frame a tick, its event
// (the throw) at frame 44. Every other row stands in place with its event
// out of reach.
constexpr u32 throw_action = 5;
constexpr i32 throw_first = 40, throw_last = 48, throw_step = 4, throw_event = 44;
constexpr u32 animation_rows = 70;

// The name line templates: "TOOL nn", and tool 2's line with the places of
// its timer digit (15), its switch word (25-36) and its count (37-39).
std::string template_text(u32 k) {
    if (k != 1) return "TOOL " + std::to_string(10 + k);
    std::string line(40, ' ');
    line.replace(0, 7, "GRENADE");
    line.replace(9, 4, "FUSE");
    line[15] = '*';
    line.replace(17, 3, "SEC");
    line.replace(25, 12, std::string(12, '-'));
    line.replace(37, 3, "...");
    return line;
}
// Tool 2's line as shown: the timer digit, the switch word and the count in.
std::string grenade_line(char digit, const std::string& switch_word, char count) {
    std::string line = template_text(1);
    line[15] = digit;
    line.replace(25, 12, switch_word);
    line.replace(37, 3, std::string("(") + count + ")");
    return line;
}

i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }

class turn_control_scene_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Flat ground over the whole map from ground_row down.
        for (u32 r = 0; r < landscape_map::height; ++r)
            for (u32 c = 0; c < landscape_map::width; ++c)
                mem_write8(landscape_map::at(c, r), static_cast<i32>(r) >= ground_row ? 0x10 : landscape_map::empty);
        // Both sprite sheets: every cell opaque in columns 2-5 of rows 4-15.
        for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror})
            for (u32 r = 0; r < sprite_files::sprite_sheet_rows; ++r)
                for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
                    mem_write8(sheet + sprite_files::sprite_sheet_width * r + c,
                               r % 16 >= 4 && c % 16 >= 2 && c % 16 < 6 ? 0x22 : landscape_map::empty);
        // The crater of the grenade's blast, and the aim's sine from which
        // the frame's cross-hair takes the aim offsets of the throw.
        explosions_test::plant_medium_crater();
        projectiles_test::plant_sine_table();
        for (u32 s = 0; s < animation_rows; ++s) row(s, 60, 64, 4, 999);
        row(throw_action, throw_first, throw_last, throw_step, throw_event);
        // The texts: the font, the tool name templates, the switch words and
        // the count columns.
        write_font();
        plant_team_bar_jump_table();
        for (u32 k = 0; k < text_line_table::tool_line_count; ++k) {
            write_text(text_line_table::tool_template(k), template_text(k));
            write_text(text_line_table::tool_line(k), "");
        }
        write_guest_bytes(switch_words::on, std::string("BOUNCE ON   "));
        write_guest_bytes(switch_words::off, std::string("BOUNCE OFF  "));
        for (u32 t = 0; t < column_table::count; ++t) mem_write32(column_table::at(t), count_column);
        // The tool slot table and the stocks: 3 of every tool, tool 0
        // unlimited.
        turn_fixtures::plant_tool_slot_selectors();
        for (u32 team = 0; team < tool_stock_table::team_count; ++team)
            for (u32 t = 0; t < tool_stock_table::tool_count; ++t)
                mem_write32(tool_stock_table::at(team, t), t == 0 ? static_cast<u32>(-1) : 3);
        // Teams 0 and 1, two creatures each, all on the ground; creature 0
        // faces left, creature 4 has a turn behind it.
        place(0, 200, -1);
        place(1, 250, 1);
        place(4, 400, -1);
        place(5, 450, 1);
        mem_write32(cr::at(4) + cr::kept_tool, 3);
        mem_write32(cr::at(4) + cr::kept_aim_angle, static_cast<u32>(-12));
        mem_write32(cr::at(4) + cr::saved_timer_setting, 200);
        mem_write32(cr::at(4) + cr::saved_switch_setting, 0);
        ASSERT_TRUE(call_guest(update_all_occupancy));
        mem_write32(computer_player::team_control(0), human_control);
        mem_write32(computer_player::team_control(1), human_control);
        // A match of two teams to two rounds won, as new_game leaves it: team
        // records 0 and 1 in the first two places, none in the others.
        mem_write32(game_options_block::team_count, 2);
        for (u32 t = 0; t < 4; ++t) write_i32(ms::slot_team_table + 4 * t, t < 2 ? static_cast<i32>(t) : -1);
        mem_write32(settings_image::wins_option, 2);
        mem_write32(game_options_block::instant_replay_option, 1);
        // The round in play on this flat ground, the menu driver in it: it
        // books the turns and watches for the end of the round.
        round_in_play::put_round_in_play();
        mem_write32(ts::tool_timer_setting, 150);
        mem_write32(ts::tool_switch_setting, 1);
        mem_write32(ts::input_blocked, 1);
        // The round's first turn: the turn state reset, creature 0 chosen
        // after team 3 and its turn view started, tool 0 in hand.
        ASSERT_TRUE(call_guest(reset_turn_state));
        mem_write32(ts::current_team, 3);
        ASSERT_TRUE(call_guest(select_next_creature));
        ASSERT_EQ(mem_read32(ts::current_creature), 0u);
        ASSERT_TRUE(call_guest(begin_turn));
        ASSERT_TRUE(call_guest(select_tool_0));
        mem_write32(ts::camera_x, mem_read32(ts::camera_target_x));
        mem_write32(ts::camera_y, mem_read32(ts::camera_target_y));
    }

    static void row(u32 s, i32 first, i32 last, i32 step, i32 event) {
        const u32 a = animation_table::at(s);
        mem_write32(a + animation_table::first_frame, static_cast<u32>(first));
        mem_write32(a + animation_table::last_frame, static_cast<u32>(last));
        mem_write32(a + animation_table::step, static_cast<u32>(step));
        mem_write32(a + animation_table::event_frame, static_cast<u32>(event));
    }
    static void place(u32 n, i32 column, i32 facing) {
        const u32 r = cr::at(n);
        mem_write32(r + cr::x, static_cast<u32>(column * 512 + 256));
        mem_write32(r + cr::y, static_cast<u32>((ground_row - 1) * 512));
        mem_write32(r + cr::box_x, mem_read32(r + cr::x));
        mem_write32(r + cr::box_y, mem_read32(r + cr::y));
        mem_write32(r + cr::facing, static_cast<u32>(facing));
        mem_write32(r + cr::health, 100);
        mem_write32(r + cr::sprite_set, sprite_files::sprite_sheet);
        mem_write32(r + cr::saved_timer_setting, 150);
        mem_write32(r + cr::saved_switch_setting, 1);
    }

    // One game tick with the given keys held, as the main loop runs it.
    void tick(std::initializer_list<u32> held = {}) {
        for (u32 k = 0; k < keys::size; ++k) mem_write8(keys::at(k), 0);
        for (u32 k : held) mem_write8(keys::at(k), 1);
        ++ticks;
        ASSERT_TRUE(call_guest(game_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp})) << ticks;
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        ASSERT_TRUE(call_guest(draw_frame)) << ticks;
    }
    void ticks_with(int count, std::initializer_list<u32> held) {
        for (int i = 0; i < count; ++i) tick(held);
    }

    // The samples played and their ticks.
    struct sample {
        u32 number;
        int tick;
    };
    std::vector<sample> samples_from(size_t first = 0) const {
        std::vector<sample> out;
        for (size_t i = first; i < sound_ticks.size(); ++i) out.push_back(sound_ticks[i]);
        return out;
    }

    int ticks = 0;
    std::vector<sample> sound_ticks;
    // A launch: its code, the shot's power, aim and aim offsets at the call,
    // and the projectile record as the launch leaves it.
    struct launch {
        u32 code;
        i32 power, aim, offset_x, offset_y;
        int tick;
        i32 x, y, speed_x, speed_y, timer, launch_code;
        u32 sprite;
    };
    std::vector<launch> launches;

    // The launcher runs for real, its launches recorded.
    pass_through launch_{launch_bouncing_projectile,
                         [this](const recorded_call& c) {
                             launch l{};
                             l.code = c.registers.eax;
                             l.power = read_i32(ts::shot_power);
                             l.aim = read_i32(ts::aim_angle);
                             l.offset_x = read_i32(ts::aim_offset_x);
                             l.offset_y = read_i32(ts::aim_offset_y);
                             l.tick = ticks;
                             launches.push_back(l);
                         },
                         [this](const recorded_call&) {
                             const u32 r = bp::at(0);
                             launch& l = launches.back();
                             l.x = read_i32(r + bp::x);
                             l.y = read_i32(r + bp::y);
                             l.speed_x = read_i32(r + bp::speed_x);
                             l.speed_y = read_i32(r + bp::speed_y);
                             l.timer = read_i32(r + bp::timer);
                             l.launch_code = read_i32(r + bp::launch_code);
                             l.sprite = mem_read32(r + bp::sprite);
                         }};
    // The sound driver is not started here: play_sound records the sample
    // and its tick.
    recording_double sound_{play_sound, 0, [this](const recorded_call& c) {
                                sound_ticks.push_back({c.registers.eax, ticks});
                                regs.eax = 0x50;
                                regs.ebx = 0xb0b0b0b0;
                                regs.ecx = 0xc0c0c0c0;
                                regs.edx = 0xd0d0d0d0;
                            }};
    // Real routines whose calls the scene looks at.
    pass_through end_turn_{end_turn};
    pass_through explosions_{start_explosion};
    pass_through select_tool_3_{select_tool_3};
    pass_through use_tool_{use_tool};
};

TEST_F(turn_control_scene_test, a_shot_with_the_timed_tool_then_the_hand_over_and_the_end_of_the_round) {
    const i32 x0 = get(0, cr::x);
    // The turn start delay: the keys are not read for 50 ticks.
    ticks_with(49, {keys::cursor_right});
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    tick({keys::cursor_right});
    EXPECT_EQ(mem_read32(ts::input_blocked), 0u);
    EXPECT_EQ(get(0, cr::facing), -1);
    EXPECT_EQ(get(0, cr::x), x0);

    // Right for 10 ticks: turned at once, four ticks of turn-about, then six
    // steps of 176.
    tick({keys::cursor_right});
    EXPECT_EQ(get(0, cr::facing), 1);
    EXPECT_EQ(get(0, cr::x), x0);
    ticks_with(9, {keys::cursor_right});
    EXPECT_EQ(get(0, cr::x), x0 + 6 * 176);
    EXPECT_EQ(get(0, cr::y), (ground_row - 1) * 512);
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);

    // Up for 10 ticks.
    ticks_with(10, {key_up});
    EXPECT_EQ(read_i32(ts::aim_angle), 10);

    // F2: tool 2, the timed tool, its line shown with its settings and count.
    tick({key_f2});
    EXPECT_EQ(read_i32(ts::current_tool), 2);
    EXPECT_EQ(get(0, cr::tool_state), 4);
    EXPECT_EQ(mem_read32(ts::current_tool_line), text_line_table::tool_line(1));
    EXPECT_EQ(shown_text(), grenade_line('3', "BOUNCE ON   ", '3'));
    EXPECT_EQ(read_i32(frame_globals_block::message_time), -1);

    // Space for 20 ticks: one charge sample in the first, power 56.
    const size_t sounds_before = sound_ticks.size();
    const int charge_start = ticks + 1;
    ticks_with(20, {keys::space});
    EXPECT_EQ(read_i32(ts::shot_power), 56);
    const std::vector<sample> charge = samples_from(sounds_before);
    ASSERT_EQ(charge.size(), 1u);
    EXPECT_TRUE(charge[0].number == 51 || charge[0].number == 22 || charge[0].number == 58) << charge[0].number;
    EXPECT_EQ(charge[0].tick, charge_start);
    EXPECT_EQ(use_tool_.count(), 0u);

    // The release: the tool used, one taken from the stock and a recording
    // asked for.
    tick();
    ASSERT_EQ(use_tool_.count(), 1u);
    EXPECT_EQ(mem_read32(tool_stock_table::at(0, 2)), 2u);
    EXPECT_EQ(shown_text(), grenade_line('3', "BOUNCE ON   ", '2'));
    EXPECT_EQ(mem_read32(rg::replay_state), 1u);
    EXPECT_EQ(mem_read32(rg::replay_recording), 1u);
    EXPECT_EQ(get(0, cr::action_state), static_cast<i32>(throw_action));
    const int release_tick = ticks;
    // The next tick the replay starts recording.
    tick();
    EXPECT_EQ(mem_read32(rg::replay_state), 0u);

    // The throw at the event frame: launch code 4 with the power and aim of
    // the shot, then power at rest and no controls left. The grenade starts
    // 6 pixels right of and 12 above the creature with the fuse of the timer
    // setting, its speed (power - 15) x 349 / 256 times the aim offsets that
    // the last frame's cross-hair took from the sine of the aim, y upward.
    while (launches.empty() && ticks < release_tick + 100) tick();
    ASSERT_EQ(launches.size(), 1u);
    const launch& grenade = launches[0];
    EXPECT_EQ(grenade.code, 4u);
    EXPECT_EQ(grenade.power, 56);
    EXPECT_EQ(grenade.aim, 10);
    const i32 offset_x = read_i32(sine_table::at(10 + 64)) * 30 / 65536,
              offset_y = read_i32(sine_table::at(10)) * 30 / 65536;
    EXPECT_EQ(grenade.offset_x, offset_x);
    EXPECT_EQ(grenade.offset_y, offset_y);
    EXPECT_EQ(grenade.x, get(0, cr::x) + 3072);
    EXPECT_EQ(grenade.y, get(0, cr::y) - 6144);
    EXPECT_EQ(grenade.speed_x, offset_x * (56 - 15) * 349 / 256);
    EXPECT_EQ(grenade.speed_y, -(offset_y * (56 - 15) * 349 / 256));
    EXPECT_EQ(grenade.timer, 150);
    EXPECT_EQ(grenade.launch_code, 4);
    EXPECT_EQ(grenade.sprite, 0x50a220u);
    EXPECT_EQ(read_i32(ts::shot_power), 16);
    EXPECT_EQ(read_i32(ts::controls_enabled), 0);
    const int launch_tick = ticks;

    // Its flight keeps the camera on it; it goes off in the tick its fuse
    // runs out, the 150th counting the launch: a size-45 blast 16 pixels left
    // of and 24 above where it lies, far from every creature, that digs its
    // crater into the ground there.
    i32 last_x = 0, last_y = 0;
    while (explosions_.count() == 0 && ticks < launch_tick + 200) {
        last_x = read_i32(bp::at(0) + bp::x) / 512;
        last_y = read_i32(bp::at(0) + bp::y) / 512;
        EXPECT_NE(last_x, 0) << ticks;
        EXPECT_EQ(read_i32(ts::camera_hold), 50) << ticks;
        tick();
    }
    ASSERT_EQ(explosions_.count(), 1u);
    EXPECT_EQ(ticks, launch_tick + 149);
    EXPECT_EQ(read_i32(bp::at(0) + bp::x), 0);
    EXPECT_EQ(end_turn_.count(), 0u);
    const recorded_call& blast = explosions_.calls()[0];
    EXPECT_EQ(blast.registers.ebx, 45u);
    EXPECT_EQ(blast.arguments[0], 5u) << "the lift";
    EXPECT_NEAR(static_cast<i32>(blast.registers.eax) / 512 + 16, last_x, 1);
    EXPECT_NEAR(static_cast<i32>(blast.registers.edx) / 512 + 24, last_y, 1);
    ASSERT_GT(last_x, 250 + 40);
    ASSERT_LT(last_x, 400 - 40);
    EXPECT_NE(mem_read8(landscape_map::at(static_cast<u32>(last_x), ground_row)), landscape_map::empty);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(last_x), ground_row)), landscape_map::empty);
    const int blast_tick = launch_tick + 149;

    // The hand-over once camera_hold has run out, after the blast's debris
    // has come to rest.
    const u32 turn_counter = mem_read32(ts::turn_counter), round_turns = mem_read32(ts::round_turn_count);
    i32 hold_before = read_i32(ts::camera_hold);
    while (end_turn_.count() == 0 && ticks < blast_tick + 300) {
        hold_before = read_i32(ts::camera_hold);
        tick();
    }
    ASSERT_EQ(end_turn_.count(), 1u);
    EXPECT_EQ(hold_before, 1);  // game_tick took it to 0 before turn_update
    const int handover_tick = ticks;
    for (u32 n : {0u, 1u, 4u, 5u}) EXPECT_EQ(get(n, cr::health), 100) << n;
    EXPECT_EQ(mem_read32(ts::current_creature), 4u);
    EXPECT_EQ(mem_read32(ts::current_team), 1u);
    EXPECT_EQ(get(0, cr::kept_tool), 2);
    EXPECT_EQ(get(0, cr::kept_aim_angle), 10);
    EXPECT_EQ(read_i32(ts::aim_angle), -12);
    EXPECT_EQ(read_i32(ts::tool_timer_setting), 200);
    EXPECT_EQ(read_i32(ts::tool_switch_setting), 0);
    ASSERT_EQ(select_tool_3_.count(), 1u);
    EXPECT_EQ(select_tool_3_.calls()[0].return_address, start_next_turn_address);
    EXPECT_EQ(read_i32(ts::current_tool), 3);
    EXPECT_EQ(get(4, cr::tool_state), 36);
    EXPECT_EQ(mem_read32(ts::turn_counter), turn_counter + 1);
    EXPECT_EQ(mem_read32(ts::round_turn_count), round_turns + 1);
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    // The menu driver booked creature 0's turn in the same tick: nobody hit.
    EXPECT_EQ(round_in_play::expect_turn_booked(0), 0);
    // The turn-start message for creature 4, then tool 3's line queued
    // behind it rather than shown.
    const u32 written = mem_read32(message_queue::write_index);
    const u32 start_slot = message_queue::at((written + 2) % 4), tool_slot = message_queue::at((written + 3) % 4);
    EXPECT_EQ(mem_read32(start_slot + message_queue::text), text_line_table::round_start_line);
    EXPECT_EQ(mem_read32(start_slot + message_queue::creature), 4u);
    EXPECT_EQ(mem_read32(tool_slot + message_queue::text), text_line_table::tool_line(10));
    EXPECT_EQ(mem_read32(ts::tool_message_queued), 0u);
    // Input opens 50 ticks after the hand-over.
    while (mem_read32(ts::input_blocked) != 0 && ticks < handover_tick + 200) tick();
    EXPECT_EQ(ticks, handover_tick + 50);

    // Team 1's creatures shoved at the right edge of the map: the physics
    // carries them off, and the current creature's controls go with it.
    const size_t sounds_before_push = sound_ticks.size();
    for (u32 n : {4u, 5u}) {
        place(n, 950 + static_cast<i32>(n), 1);
        mem_write32(cr::at(n) + cr::speed_x, 2048);
        mem_write32(cr::at(n) + cr::moving, 1);
    }
    const int shove_tick = ticks;
    while ((get(4, cr::x) != 0 || get(5, cr::x) != 0) && ticks < shove_tick + 20) tick();
    EXPECT_EQ(get(4, cr::x), 0);
    EXPECT_EQ(get(5, cr::x), 0);
    EXPECT_EQ(get(4, cr::out_of_play), 0);
    EXPECT_EQ(read_i32(ts::controls_enabled), 0);
    std::vector<u32> leaving;
    for (const sample& s : samples_from(sounds_before_push)) leaving.push_back(s.number);
    EXPECT_EQ(leaving, (std::vector<u32>{42, 42}));
    // The next end_turn ends the round; the round-end sample comes in the
    // 75th tick of its countdown, that tick the first (turn_sequence_tick
    // runs after turn_update in the tick).
    while (mem_read32(ts::round_in_play) != 0 && ticks < shove_tick + 300) tick();
    ASSERT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(end_turn_.count(), 2u);
    const int round_end_tick = ticks;
    const size_t sounds_at_end = sound_ticks.size();
    while (sound_ticks.size() == sounds_at_end && ticks < round_end_tick + 200) tick();
    const std::vector<sample> end = samples_from(sounds_at_end);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].number, 61u);
    EXPECT_EQ(end[0].tick, round_end_tick + 74);
    EXPECT_EQ(mem_read32(rg::team_loss_flags), 0u);
    EXPECT_EQ(mem_read32(rg::team_loss_flags + 4), 1u);

    // The menu driver's end_of_round evaluates the round in the tick the
    // camera comes to rest (the message bar holds it while it shows the
    // round's last messages), and only then.
    i32 hold = read_i32(ts::camera_hold);
    while (read_i32(mfw::round_result) == 0 && ticks < round_end_tick + 400) {
        hold = read_i32(ts::camera_hold);
        tick();
    }
    EXPECT_EQ(hold, 1);  // game_tick took it to 0 before menu_tick
    // Team 0, the one team standing, won the round: its first of the two
    // rounds the match needs, in the match's count and in the status strip's.
    EXPECT_EQ(read_i32(mfw::round_result), mfw::round_won);
    EXPECT_EQ(read_i32(mfw::winner_count), 1);
    EXPECT_EQ(read_i32(mfw::loser_count), 1);
    for (u32 t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, t)), t == 0 ? 1 : 0);
        EXPECT_EQ(read_i32(team_totals_record::at(t) + team_totals_record::rounds_won), t == 0 ? 1 : 0);
    }
    // The match's figures the ranking read: team 1's two gone in its own
    // turn, no kill of anyone's; the empty places of the two-creature teams
    // count for nothing.
    EXPECT_EQ(read_i32(tsb::at(tsb::team_losses, 0)), 0);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_losses, 1)), 2);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_kills, 0)), 0);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_kills, 1)), 0);
    // The round-won page comes in with the menu open (its first 5 rows in
    // that tick) and the turn held.
    EXPECT_EQ(mem_read32(game_options_block::menu_open_flag), 1u);
    EXPECT_EQ(read_i32(ms::page_id), 21);
    EXPECT_EQ(read_i32(ms::slide_offset), -168 + 5);
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
}

}  // namespace
