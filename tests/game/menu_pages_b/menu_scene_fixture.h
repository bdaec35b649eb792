#pragma once
// The menu as a user goes through it, for the scenes: the machine as a run
// starts it (drives, devices, DOS memory, the run-time library, the program's
// PSP), the game's timer, keyboard, mouse and sound driver installed, the
// built-in settings live, and the first page about to open. Everything runs
// as the main loop runs it, a pass for every tick of the game's own clock
// (its timer handler on the fake clock), with the mouse driver polled, the
// key states copied and the typed characters moved on by the link exchange,
// then game_tick and draw_frame. Keys go through the keyboard controller to
// the game's keyboard handler, the pointer and buttons through the mouse
// driver, sound through the Sound Blaster driver into the sample ring; the
// settings file goes through the run-time library and the DOS layer.
#include <functional>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/dos_fixtures.h"

namespace menu_scene {

constexpr u32 enter_key = 0x1c, backspace_key = 0x0e, space_key = 0x39;
// The settings file's name and the texts the scene writes (the game's own
// come with its image), in the sprite sheet's room, which nothing draws from
// here; the scenes' own texts go from extra_texts on.
constexpr u32 file_name = 0x500000, texts = 0x500100, extra_texts = 0x508000;
extern const char* const bank_names[4];
// The click sample: sample 26 of bank 0, the bank of creature 0.
constexpr u32 click_sample = 26;
extern const char* const click_tone;
constexpr double click_frequency = 500;

// The set-1 make code of a capital, a digit or the space.
u32 scancode_of(char c);
// A name field of n characters: the name padded with spaces.
std::string padded(const std::string& name, u32 n);
void put_text(std::vector<u8>& image, u32 address, const std::string& text);
void put_word(std::vector<u8>& image, u32 address, u32 value);

// The built-in settings: twenty blank teams (16 spaces a name, nothing in
// use) played by a person with health 100, banks BANKA-BANKD, sound at full
// effects volume and the display flag 0.
std::vector<u8> default_image();

// Texts written one after the other from an address on.
class text_writer {
public:
    explicit text_writer(u32 from = texts) : next_(from) {}
    u32 add(const std::string& text);
    u32 end() const { return next_; }  // the address past the last text

private:
    u32 next_;
};

// The game's texts of the first pages, at the addresses the code knows them
// by, and the lines its tables point to, written by `w`: the team editor's
// five name lines (13 characters, the name field, one more), its control,
// start-health, sound-bank and picture texts; the match set-up page's
// sixteen team lines of 30 characters; the options page's title and five
// items; the settings-file pages' items, titles and messages.
void write_first_page_texts(text_writer& w);

// The page is in place: its handler runs, slid all the way in.
bool page_in_place(i32 page);

// The page handlers' jump table as the game's code holds it: a call site for
// each page with a handler, in page order, the exit for the others.
void write_page_handler_table();
// The scancode table of the game's keyboard handler: capitals, digits,
// space, backspace and Enter.
void write_scancode_table();
// The scene's names: a team and its four creatures; the menu scene's teams.
struct team_names {
    std::string team;
    std::string creatures[4];
};
extern const team_names alpha, beta;
// A team record as the editor leaves it: the names in, every entry in use.
void put_team(std::vector<u8>& image, u32 t, const team_names& names, u32 control);

// A creature that played the match just decided (its statistics' state not
// 0), as the awards page finds it: its team record, its kills, its deaths
// and the turns it ended.
struct match_tally {
    u32 creature, record;
    i32 kills, deaths, turns;
};
// The creatures of the match's teams that played it, read from guest memory
// (the number of teams, the team slots, the creature statistics).
std::vector<match_tally> playing_creatures();
// The awards page's tally in `image`: each creature's kills, deaths and one
// more tallied match added into its entry of its team record.
void add_match_tallies(std::vector<u8>& image, const std::vector<match_tally>& tallies);

}  // namespace menu_scene

class menu_scene_fixture : public menu_fixture {
protected:
    // The bank files: sample n of BANKA is the sox tone of bank_a_tones[n]
    // (none: silence), the others one empty sample each.
    explicit menu_scene_fixture(std::vector<std::string> bank_a_tones = {});
    void SetUp() override;
    void TearDown() override;
    // Further files of the game folder, made before the run starts; a scene
    // with a CD names its image in cd_image, which the run then opens and
    // the CD audio player finds.
    virtual void make_game_files() {}

    static u32 tick_count();
    // One pass of the main loop: the wait for the game clock to move on (a
    // time slice every 100 us of it, which delivers the timer's and the
    // card's interrupts), the mouse polled, the key states copied, the typed
    // characters moved on, then every tick the clock has reached and one
    // frame.
    void pass();
    static void call(recompiled_fn fn);
    void passes_until(const std::function<bool()>& done, u32 most, const char* what);
    // Until the handler of the page runs: the page in place.
    void until_page(i32 page);
    // The pointer moved onto the middle of an item by the mouse, in one pass.
    void point_at(u32 item);
    // The left (or right) button down for one pass and up again for the
    // next; the tick the handler saw the button down.
    u32 click(u32 buttons = 1);
    u32 click_on(u32 item, u32 buttons = 1);
    // A click on an item that leads to a page, then until that page is in place.
    void go(u32 item, i32 page);
    // One key pressed and let go through the keyboard controller, then a pass.
    void press(u32 scancode);
    void type(const std::string& text);
    static u32 hit_at_pointer();
    // The pixels of the shown frame's first 40 rows that differ from
    // menu_buffer's: 0 when the menu reaches the screen in the present mode.
    static u32 title_rows_wrong();
    // The frames the ring received from frame `from` on, left channel.
    static std::vector<i16> ring_left(u32 from);
    // The largest magnitude among frames.
    static i32 peak(const std::vector<i16>& frames);
    // The saved settings file equals the image (cmp natively; the bytes
    // under Wine, where no cmp runs).
    void expect_saved_file(const std::vector<u8>& expected);
    std::string saved_path() const { return folders.save + "/KRANX.CFG"; }

    temp_folders folders;
    std::string cd_image;
    std::vector<u8> defaults;
    std::vector<std::string> bank_a_tones_;
    // A slower machine: the wait lasts until the clock is this many ticks on
    // (one frame for as many ticks), in time slices of this many us.
    u32 frame_ticks = 1;
    u64 wait_slice = 100;
};
