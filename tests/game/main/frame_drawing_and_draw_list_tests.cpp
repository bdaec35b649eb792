// draw_frame and draw_list with their callees as recording doubles: the
// order of the layers, the conditions of the optional overlays, the strip
// source and the registers of the screen copies; then the frame a user sees,
// through the real video primitives, flip_page and the VGA model, in mode X
// (view and the two meter bands on the page being drawn, then shown) and in
// mode 13h (meters and view straight onto the screen); and show_still_picture.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/link/link_overlay_state.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/video_primitives/entries.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

using names = std::vector<std::string>;

// Pairs a guest function with the name it gets in the trace. The function is held by reference
// because trace.watch has to act on the entry itself.
struct slot {
    recompiled_fn& fn;
    const char* name;
};

// The order in which draw_list must call its sixteen callees. frame_names splices the same list
// into the expected calls of a whole frame, so a change of order here changes both expectations.
const names kinds = {"draw_turn_marker",
                     "draw_explosions",
                     "draw_secondary_effects",
                     "draw_target_cursor",
                     "draw_placement_preview",
                     "draw_impact_marker",
                     "draw_crosshair",
                     "draw_target_marker",
                     "draw_walker",
                     "draw_creatures",
                     "draw_crates",
                     "draw_steered_projectiles",
                     "draw_mines",
                     "draw_fragments",
                     "draw_bouncing_projectiles",
                     "draw_chunks"};

// The draw list's kinds: each sees EDX = 0 and an empty sprite queue at first.
void watch_kinds(call_trace& trace, std::vector<u32>& edx_seen) {
    // The order of this table does not matter to the tests, since the trace records calls as they
    // happen. The names do: each must match its spelling in kinds.
    const slot slots[] = {
        {krnx::draw_turn_marker, "draw_turn_marker"},
        {krnx::draw_explosions, "draw_explosions"},
        {krnx::draw_secondary_effects, "draw_secondary_effects"},
        {krnx::draw_target_cursor, "draw_target_cursor"},
        {krnx::draw_placement_preview, "draw_placement_preview"},
        {krnx::draw_impact_marker, "draw_impact_marker"},
        {krnx::draw_crosshair, "draw_crosshair"},
        {krnx::draw_target_marker, "draw_target_marker"},
        {krnx::draw_walker, "draw_walker"},
        {krnx::draw_creatures, "draw_creatures"},
        {krnx::draw_crates, "draw_crates"},
        {krnx::draw_steered_projectiles, "draw_steered_projectiles"},
        {krnx::draw_mines, "draw_mines"},
        {krnx::draw_fragments, "draw_fragments"},
        {krnx::draw_bouncing_projectiles, "draw_bouncing_projectiles"},
        {krnx::draw_chunks, "draw_chunks"},
    };
    // The doubles keep a reference to edx_seen, so the vector must live as long as guest calls can
    // reach them.
    for (const slot& s : slots)
        trace.watch(s.fn, s.name, 0, [&edx_seen](const recorded_call& call) {
            // Shows that the kind was called from draw_list and not by draw_frame directly.
            EXPECT_EQ(call.return_address, krnx::draw_list_address);
            edx_seen.push_back(call.registers.edx);
            // A kind queues a sprite.
            mem_write32(frame_globals_block::sprite_queue_count,
                        mem_read32(frame_globals_block::sprite_queue_count) + 1);
            // EDX is spoilt on the way out, so a caller of draw_list gets its own EDX back only if
            // draw_list saves it around the kinds.
            regs.edx = 0x5555;
        });
}

// Callees of draw_frame that compose the work buffer (no screen access).
const slot composing[] = {
    {krnx::draw_playfield, "draw_playfield"},
    {krnx::draw_particles, "draw_particles"},
    {krnx::draw_sprite_queue, "draw_sprite_queue"},
    {krnx::draw_turn_timer, "draw_turn_timer"},
    {krnx::draw_team_bars, "draw_team_bars"},
    {krnx::draw_tool_panel, "draw_tool_panel"},
    {krnx::draw_panel_pointer, "draw_panel_pointer"},
    {krnx::draw_rope_lines, "draw_rope_lines"},
    {krnx::draw_status_strip, "draw_status_strip"},
    {krnx::draw_pre_round_banner, "draw_pre_round_banner"},
    {krnx::draw_replay_marker, "draw_replay_marker"},
    {krnx::draw_quiet_sign, "draw_quiet_sign"},
    {krnx::draw_menu, "draw_menu"},
    {krnx::draw_fixed_icon, "draw_fixed_icon"},
    {krnx::draw_pause_banner, "draw_pause_banner"},
    {krnx::upload_faded_palette, "upload_faded_palette"},
};

// The callees change every register draw_frame keeps; ECX and ESI are theirs.
void clobber() { regs.eax = regs.ebx = regs.edx = regs.edi = regs.ebp = 0x0badbad0; }

// Runs draw_frame with its callees replaced, so that only its own decisions are tested. Layers
// that go into the work buffer are recorded by name; calls that concern the strip, the meters and
// the screen are recorded with EAX, EDX and EBX as well. The doubles spoil registers, which makes
// draw_frame reload its arguments for each call and restore what it owes its caller.
class draw_frame_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        watch_kinds(trace, kind_edx);
        for (const slot& s : composing) trace.watch(s.fn, s.name, 0, [](const recorded_call&) { clobber(); });
        for (const slot& s : std::initializer_list<slot>{{krnx::overlay_strip, "overlay_strip"},
                                                         {krnx::draw_wind_bar, "draw_wind_bar"},
                                                         {krnx::draw_power_bar, "draw_power_bar"},
                                                         {krnx::copy_rows_to_planes, "copy_rows_to_planes"},
                                                         {krnx::copy_view_to_planes, "copy_view_to_planes"},
                                                         {krnx::copy_view, "copy_view"},
                                                         {krnx::flip_page, "flip_page"}})
            trace.watch(s.fn, s.name, 0, [this, name = std::string(s.name)](const recorded_call& call) {
                // The arguments must be stored before clobber overwrites the same registers.
                screen_calls.push_back({name, call.registers.eax, call.registers.edx, call.registers.ebx});
                clobber();
            });
    }

    // Runs one frame and returns only the calls of that frame, although the trace keeps growing
    // over the test. The two register lists are emptied for the same reason, so screen_calls[0] is
    // the first screen call of this frame.
    names run_frame() {
        const size_t first = trace.names().size();
        screen_calls.clear();
        kind_edx.clear();
        EXPECT_TRUE(call_guest(krnx::draw_frame));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // EAX is not among the registers draw_frame gives back, so the markers are set anew before
        // the next frame.
        reset_register_markers({reg_eax, reg_ebx, reg_edx, reg_edi, reg_ebp});
        return trace.names_from(first);
    }

    struct screen_call {
        std::string name;
        u32 eax, edx, ebx;
        // Compares the name and the three registers together, which lets a test check a whole
        // sequence of calls with one EXPECT_EQ.
        bool operator==(const screen_call&) const = default;
    };
    call_trace trace;
    std::vector<u32> kind_edx;
    std::vector<screen_call> screen_calls;
};

// Builds the call order expected for one frame from the conditions that hold. The strip and the
// banner come after the status strip and before the menu, and the pause banner lies over the menu.
names frame_names(bool turn_timer, bool strip, bool banner, bool pause, bool mode_x) {
    names out = {"draw_playfield"};
    out.insert(out.end(), kinds.begin(), kinds.end());
    out.insert(out.end(), {"draw_particles", "draw_sprite_queue"});
    if (turn_timer) out.push_back("draw_turn_timer");
    out.insert(out.end(),
               {"draw_team_bars", "draw_tool_panel", "draw_panel_pointer", "draw_rope_lines", "draw_status_strip"});
    if (strip) out.push_back("overlay_strip");
    if (banner) out.push_back("draw_pre_round_banner");
    out.insert(out.end(), {"draw_replay_marker", "draw_quiet_sign", "draw_menu", "draw_fixed_icon"});
    if (pause) out.push_back("draw_pause_banner");
    out.push_back("upload_faded_palette");
    // In mode X each meter is drawn and then its band copied to the page, and flip_page comes last
    // because the page must be complete before it is shown. In mode 13h there is no page to flip
    // and no band to copy.
    if (mode_x)
        out.insert(out.end(), {"draw_wind_bar", "copy_rows_to_planes", "draw_power_bar", "copy_rows_to_planes",
                               "copy_view_to_planes", "flip_page"});
    else
        out.insert(out.end(), {"draw_wind_bar", "draw_power_bar", "copy_view"});
    return out;
}

// The rows pin down these rules. The turn timer needs turn input not ended, a closed menu and a
// round timer of 0 or more. The link strip wins over the message bar and shows even with the menu
// open. The message bar needs a closed menu, a state other than 2 and a panel that is not moving.
// The pre-round banner needs a closed menu, while the pause banner does not.
TEST_F(draw_frame_test, layers_and_overlays_follow_their_conditions) {
    struct row {
        const char* what;
        u32 input_ended, menu, link_strip, bar_state, panel_moving;
        i32 round_timer, bar_position;
        u32 pre_round, paused;
        bool turn_timer, banner;
        u32 strip;  // 0: none
    };
    // The bar's source is strip_rows + position / 512 * 640, rounded down. Position 5120 gives 10
    // * 640, 5119 gives 9 * 640 and 1024 gives 2 * 640.
    constexpr u32 strip_rows = round_tables::message_bar_strip;
    const row rows[] = {
        {"play", 0, 0, 0, 1, 0, 3000, 5120, 0, 0, true, false, strip_rows + 10 * 640},
        {"bar at 0: fill rows only", 0, 0, 0, 0, 0, 3000, 0, 0, 0, true, false, strip_rows},
        {"5119 rounds down", 0, 0, 0, 1, 0, 3000, 5119, 0, 0, true, false, strip_rows + 9 * 640},
        {"1024", 0, 0, 0, 1, 0, 3000, 1024, 0, 0, true, false, strip_rows + 2 * 640},
        {"bar away", 0, 0, 0, 2, 0, 3000, 5120, 0, 0, true, false, 0},
        {"panel moving", 0, 0, 0, 1, 4, 3000, 5120, 0, 0, true, false, 0},
        {"turn input ended", 1, 0, 0, 1, 0, 3000, 5120, 0, 0, false, false, strip_rows + 10 * 640},
        {"negative round timer", 0, 0, 0, 1, 0, -1, 5120, 0, 0, false, false, strip_rows + 10 * 640},
        {"round timer at 0", 0, 0, 0, 1, 0, 0, 5120, 0, 0, true, false, strip_rows + 10 * 640},
        {"pre-round", 0, 0, 0, 1, 0, 3000, 5120, 1, 0, true, true, strip_rows + 10 * 640},
        {"paused", 0, 0, 0, 1, 0, 3000, 5120, 0, 1, true, false, strip_rows + 10 * 640},
        {"menu open: no timer, bar or banner", 0, 1, 0, 1, 0, 3000, 5120, 1, 1, false, false, 0},
        {"menu open with the link strip", 0, 1, 0x470000, 1, 0, 3000, 5120, 1, 0, false, false, 0x470000},
        {"link strip over the bar", 0, 0, 0x470000, 1, 0, 3000, 5120, 0, 0, true, false, 0x470000},
    };
    mem_write32(frame_globals_block::display_flag, 1);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row sets all nine inputs, so nothing carries over from the row before.
        mem_write32(turn_state_block::turn_timer_stopped, r.input_ended);
        mem_write32(game_options_block::menu_open_flag, r.menu);
        mem_write32(link_overlay_state::strip_pointer, r.link_strip);
        mem_write32(frame_globals_block::message_bar_state, r.bar_state);
        mem_write32(game_options_block::tool_panel_closing, r.panel_moving);
        mem_write32(round_timer::address, static_cast<u32>(r.round_timer));
        mem_write32(frame_globals_block::message_bar_position, static_cast<u32>(r.bar_position));
        mem_write32(game_options_block::preview_countdown, r.pre_round);
        mem_write32(round_globals_block::game_pause_flag, r.paused);
        EXPECT_EQ(run_frame(), frame_names(r.turn_timer, r.strip != 0, r.banner, r.paused != 0, true));
        if (r.strip) {
            // Stops here if no call was recorded, since the next check indexes the list.
            ASSERT_FALSE(screen_calls.empty());
            // The strip precedes the meters, so it is the first screen call. Its target 0x557870
            // is 50560 = 158 * 320 bytes into the work buffer at 0x54b2f0, the start of row 158.
            // EBX is compared with itself, which leaves it open.
            EXPECT_EQ(screen_calls[0], (screen_call{"overlay_strip", r.strip, 0x557870, screen_calls[0].ebx}));
        }
    }
}

TEST_F(draw_frame_test, draw_list_starts_an_empty_queue_with_edx_0_and_keeps_edx) {
    // A leftover count of 7 tells emptying from adding: sixteen kinds queue one sprite each, so
    // the count ends at 16 if the queue was emptied and at 23 if not.
    mem_write32(frame_globals_block::sprite_queue_count, 7);
    regs.edx = 0x1234;
    ASSERT_TRUE(call_guest(krnx::draw_list));
    EXPECT_EQ(regs.edx, 0x1234u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(trace.names(), kinds);
    ASSERT_EQ(kind_edx.size(), 16u);
    // The caller's EDX was 0x1234, so the 0 seen by the first kind was set by draw_list.
    EXPECT_EQ(kind_edx[0], 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::sprite_queue_count), 16u) << "the queue was emptied first";
}

// The rows can be read off the addresses. In the work buffer, 320 bytes to a row, 0x558ef0 is row
// 176 and 0x559cb0 is row 187. On a mode X page, 80 bytes to a row, the offsets 0x3700 and 0x3a70
// are again 176 * 80 and 187 * 80. Where 0x0badbad0 is expected, draw_frame sets no value and the
// last double's leftover shows through.
TEST_F(draw_frame_test, the_screen_copies_get_their_pictures_rows_and_pages) {
    // State 2 keeps the message bar away, so that the recorded calls begin with the wind meter.
    mem_write32(frame_globals_block::message_bar_state, 2);
    mem_write32(frame_globals_block::display_flag, 1);
    // The four page offsets must be added to each screen address, the two bands and the view
    // alike.
    for (u32 page : {0x0000u, 0x4000u, 0x8000u, 0xc000u}) {
        SCOPED_TRACE(page);
        mem_write32(frame_globals_block::display_page_offset, page);
        run_frame();
        EXPECT_EQ(screen_calls, (std::vector<screen_call>{
                                    {"draw_wind_bar", 0x533150, 0x54b2f0, 240},
                                    {"copy_rows_to_planes", 0x558ef0, 0xa3700 + page, 240},
                                    {"draw_power_bar", 0x5330b0, 0x54b2f0, 240},
                                    {"copy_rows_to_planes", 0x559cb0, 0xa3a70 + page, 240},
                                    {"copy_view_to_planes", 0x54b2f0, 0xa0000 + page, 0x0badbad0},
                                    {"flip_page", 0x0badbad0, 0x0badbad0, 0x0badbad0},
                                }));
    }
    mem_write32(frame_globals_block::display_flag, 0);
    EXPECT_EQ(run_frame(), frame_names(true, false, false, false, false));
    // In mode 13h the meters get the screen at 0xa0000 as their target instead of the work buffer.
    EXPECT_EQ(screen_calls, (std::vector<screen_call>{
                                {"draw_wind_bar", 0x533150, 0xa0000, 0x0badbad0},
                                {"draw_power_bar", 0x5330b0, 0xa0000, 0x0badbad0},
                                {"copy_view", 0x54b2f0, 0xa0000, 0x0badbad0},
                            }));
}

// ---- the frame a user sees ---------------------------------------------------

u8 setup_byte(u32 x, u32 y) { return static_cast<u8>(0x10 + (x * 3 + y) % 40); }
// The sources use separate ranges of bytes: setup_byte gives 0x10 to 0x37, work_byte 0x60 to 0xb9,
// and the meters 0xc1 and 0xc2. A wrong pixel therefore tells where it came from.
u8 work_byte(u32 x, u32 y, u32 frame) { return static_cast<u8>(0x60 + (x + y * 7 + frame * 11) % 90); }
constexpr u8 wind_colour = 0xc1, power_colour = 0xc2;

// The two bands of six rows that draw_frame copies on their own in mode X, from rows 176 and 187.
// The view ends at row 167, so the rows between and around the bands are not copied.
bool in_band(u32 y) { return (y >= 176 && y <= 181) || (y >= 187 && y <= 192); }

// The meters: fixed rectangles in the rows the bands carry.
void draw_meter(u32 target, u32 first_row, u8 colour) {
    // Works for both modes because the work buffer and the mode 13h screen both have 320 bytes to
    // a row. Six rows from first_row fill exactly one band.
    for (u32 y = first_row; y < first_row + 6; ++y)
        for (u32 x = 100; x < 140; ++x) mem_write8(target + y * 320 + x, colour);
}
// The colour a meter has at this pixel, or 0 where there is none. That works as a marker because
// neither meter colour is 0.
u8 meter_pixel(u32 x, u32 y) {
    if (x < 100 || x >= 140) return 0;
    if (y >= 176 && y <= 181) return wind_colour;
    if (y >= 187 && y <= 192) return power_colour;
    return 0;
}

// Returns what the VGA model would show at this moment, as 320 * 200 palette indexes. It follows
// the displayed page, so in mode X it also tests whether flip_page showed the page just drawn.
std::vector<u8> shown_frame() {
    auto frame = std::make_unique<indexed_frame>();
    EXPECT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 200);
    return {frame->pixels, frame->pixels + 320 * 200};
}

// Runs draw_frame with the real screen copies and flip_page. The composing layers do nothing, so
// the work buffer keeps the pattern a test puts there, and only the two meters draw, as plain
// rectangles. What is then seen on the screen can be computed pixel by pixel.
class frame_on_screen_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        watch_kinds(trace, unused_edx);
        for (const slot& s : composing) trace.watch(s.fn, s.name);
        // The target comes from EDX, as draw_frame passes it: the work buffer in mode X, the
        // screen itself in mode 13h.
        trace.watch(krnx::draw_wind_bar, "draw_wind_bar", 0,
                    [](const recorded_call& call) { draw_meter(call.registers.edx, 176, wind_colour); });
        trace.watch(krnx::draw_power_bar, "draw_power_bar", 0,
                    [](const recorded_call& call) { draw_meter(call.registers.edx, 187, power_colour); });
        // overlay_strip has no double in this fixture, so the message bar is put away to keep it
        // from drawing over the pattern.
        mem_write32(frame_globals_block::message_bar_state, 2);
        vga_set_mode(0x13);
        load_default_dac();
    }
    // The pattern moves by 11 with each frame, so a page still showing an earlier frame of the
    // test does not match.
    void fill_work_buffer(u32 frame) {
        std::vector<u8> bytes(64000);
        for (u32 y = 0; y < 200; ++y)
            for (u32 x = 0; x < 320; ++x) bytes[y * 320 + x] = work_byte(x, y, frame);
        write_guest_bytes(work_buffer::first, bytes.data(), 64000);
    }
    call_trace trace;
    std::vector<u32> unused_edx;
};

TEST_F(frame_on_screen_test, in_mode_x_the_view_and_the_meter_bands_reach_the_page_drawn_and_it_is_shown) {
    ASSERT_TRUE(call_guest(krnx::set_mode_x));
    // The display set-up put a first picture on all four pages.
    std::vector<u8> setup(64000);
    // This picture stays visible in the rows draw_frame does not copy, which shows that it leaves
    // them alone.
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) setup[y * 320 + x] = setup_byte(x, y);
    write_guest_bytes(work_buffer::first, setup.data(), 64000);
    // All four pages need it, because each of the four frames below is drawn onto a different one.
    for (u32 page : {0xa0000u, 0xa4000u, 0xa8000u, 0xac000u}) {
        regs.eax = work_buffer::first;
        regs.edx = page;
        ASSERT_TRUE(call_guest(krnx::copy_screen_to_planes));
    }
    mem_write32(frame_globals_block::display_flag, 1);
    mem_write32(frame_globals_block::display_page_offset, 0x4000);
    // Four frames go to the four pages in turn, each shown once drawn.
    const u32 pages[] = {0x4000, 0x8000, 0xc000, 0x0000};
    for (u32 f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        fill_work_buffer(f);
        ASSERT_TRUE(call_guest(krnx::draw_frame));
        // After a frame the offset already names the next page to draw. The mask wraps it: 0xc000
        // + 0x4000 = 0x10000 becomes 0.
        EXPECT_EQ(mem_read32(frame_globals_block::display_page_offset), (pages[f] + 0x4000) & 0xffff);
        const std::vector<u8> shown = shown_frame();
        u32 wrong_rows = 0;
        for (u32 y = 0; y < 200; ++y) {
            bool row_ok = true;
            for (u32 x = 0; x < 320; ++x) {
                // Later lines override earlier ones: first the set-up picture, then the copied
                // rows, then the meters. In frame f, pixel (120, 178) has the wind colour, (50,
                // 178) has work_byte, and (120, 184), between the bands, still has setup_byte.
                u8 expected = setup_byte(x, y);
                if (y < 168 || in_band(y)) expected = work_byte(x, y, f);
                if (in_band(y) && meter_pixel(x, y)) expected = meter_pixel(x, y);
                if (shown[y * 320 + x] != expected) row_ok = false;
            }
            if (!row_ok) {
                ++wrong_rows;
                ADD_FAILURE() << "row " << y << " differs";
                // Gives up on a frame after five wrong rows, to keep a total failure readable.
                if (wrong_rows > 4) break;
            }
        }
    }
}

TEST_F(frame_on_screen_test, in_mode_13h_the_meters_and_the_view_go_straight_onto_the_screen) {
    // Mode 13h shows one byte per pixel in row order, so the background can be written straight to
    // the screen.
    for (u32 i = 0; i < 64000; ++i) mem_write8(0xa0000 + i, setup_byte(i % 320, i / 320));
    fill_work_buffer(5);
    mem_write32(frame_globals_block::display_flag, 0);
    ASSERT_TRUE(call_guest(krnx::draw_frame));
    const std::vector<u8> shown = shown_frame();
    u32 wrong = 0;
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) {
            // No bands are copied in this mode, so below row 167 the old screen stays except under
            // the meters themselves. Pixel (50, 178) keeps setup_byte here, where mode X has
            // work_byte.
            u8 expected = y < 168 ? work_byte(x, y, 5) : setup_byte(x, y);
            if (meter_pixel(x, y)) expected = meter_pixel(x, y);
            // Counts each wrong pixel but reports only the first four.
            if (shown[y * 320 + x] != expected && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0u);
    // The work buffer's own meter rows are left as they were.
    EXPECT_EQ(mem_read8(work_buffer::at(120, 178)), work_byte(120, 178, 5));
}

// ---- show_still_picture ------------------------------------------------------

using still_picture_test = game_fixture;

TEST_F(still_picture_test, the_picture_goes_to_the_screen_or_all_pages_and_fades_in_and_out_when_held) {
    struct row {
        u32 display, hold;
        names expected;
    };
    // A held picture fades in, stays for 150 retraces and fades out again.
    names held = {"fade_run"};
    held.insert(held.end(), 150, "wait_retrace");
    held.push_back("fade_run");
    // The rows with a hold have no list of their own, since their calls after the copies are
    // compared with held. Holds of 1 and 7 must give the same 150 waits: the argument is a switch,
    // not a length.
    const row rows[] = {
        {0, 0, {"copy_screen_buffer", "fade_run"}},
        {1,
         0,
         {"copy_view_to_planes", "copy_view_to_planes", "copy_view_to_planes", "copy_view_to_planes", "fade_run"}},
        {0, 1, {}},
        {1, 7, {}},
    };
    // Only passed along: the copies are doubles that compare the pointer and do not read the
    // picture.
    constexpr u32 picture = 0x300000;
    for (const row& r : rows) {
        SCOPED_TRACE(r.display * 10 + r.hold);
        call_trace trace;
        std::vector<u32> targets, fades, counts, waits;
        auto copy = [&](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, picture);
            targets.push_back(call.registers.edx);
        };
        trace.watch(krnx::copy_screen_buffer, "copy_screen_buffer", 0, copy);
        trace.watch(krnx::copy_view_to_planes, "copy_view_to_planes", 0, copy);
        // Notes the target of the fade and the entry count in force when it starts. Putting the
        // count back to 176 afterwards means the second fade sees 256 only if show_still_picture
        // sets it again.
        trace.watch(krnx::fade_run, "fade_run", 0, [&](const recorded_call& call) {
            fades.push_back(call.registers.eax);
            counts.push_back(mem_read32(krnx::palette_fader_state::entries));
            mem_write32(krnx::palette_fader_state::entries, 176);
        });
        // EDX carries the number of the wait, which the checks below expect to run from 1 to 150.
        trace.watch(krnx::wait_retrace, "wait_retrace", 0,
                    [&](const recorded_call& call) { waits.push_back(call.registers.edx); });
        mem_write32(frame_globals_block::display_flag, r.display);
        mem_write32(krnx::palette_fader_state::entries, 176);
        regs.eax = r.hold;
        regs.edx = picture;
        regs.ebx = register_marker(reg_ebx);
        regs.ecx = register_marker(reg_ecx);
        ASSERT_TRUE(call_guest(krnx::show_still_picture));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        const std::vector<u32> to_screen = {0xa0000}, to_pages = {0xa0000, 0xa4000, 0xa8000, 0xac000};
        EXPECT_EQ(targets, r.display ? to_pages : to_screen);
        if (!r.hold) {
            EXPECT_EQ(trace.names(), r.expected);
            EXPECT_EQ(fades, std::vector<u32>{255});
            EXPECT_EQ(counts, std::vector<u32>{256});
        } else {
            // Skips the copies before the first fade, four in mode X and one in mode 13h.
            EXPECT_EQ(trace.names_from(r.display ? 4 : 1), held);
            EXPECT_EQ(fades, (std::vector<u32>{255, 0}));
            EXPECT_EQ(counts, (std::vector<u32>{256, 256}));
            // The size must be right before front and back are read, which would be undefined on
            // an empty vector.
            ASSERT_EQ(waits.size(), 150u);
            EXPECT_EQ(waits.front(), 1u);
            EXPECT_EQ(waits.back(), 150u);
        }
    }
}

}  // namespace
