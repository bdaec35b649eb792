// The shell fixture's program table: the test programs in place of the game,
// each a hand-written recompiled function over a real LE file, registered with
// the digest of that file; and the video player, the real entry table of
// ZUZI.EXE under the digest of the player's test image, for the intros. The
// game's and the player's digests may be given as a build's (below).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/ports.h"
#include "host/core/programs.h"
#include "host/core/sha1.h"
#include "host/shell/platform.h"
#include "programs/entry_tables.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/player/player_image.h"
#include "tests/windows/shell/shell_fixture_programs.h"
#include "tests/support/guest_memory.h"

namespace {
constexpr u32 entry_address = 0x401000;
constexpr u32 key_handler_address = 0x401100;
constexpr u32 mouse_handler_address = 0x401200;
constexpr u32 name_address = 0x410000;
constexpr u32 text_address = 0x420000;
constexpr u32 bios_tick_count = 0x46C;

void set_mode_13h() {
    regs.eax = 0x0013;
    soft_int(0x10);
}

void set_dac(u8 index, rgb c) {
    port_out8(0x3C8, index);
    port_out8(0x3C9, c.red);
    port_out8(0x3C9, c.green);
    port_out8(0x3C9, c.blue);
}

void fill(int x0, int y0, int x1, int y1, u8 colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) mem_write8(0xA0000 + static_cast<u32>(y * 320 + x), colour);
}

[[noreturn]] void wait_for_quit() {
    for (;;) back_edge();
}

// What INPUT.EXE has seen, one line per event; written out by its main loop.
std::string input_record;
bool input_changed;

void write_input_record() {
    write_guest_string(name_address, "C:\\INPUT.TXT");
    write_guest_string(text_address, input_record);
    regs.eax = 0x3C00;
    regs.ecx = 0;
    regs.edx = name_address;
    soft_int(0x21);
    if (regs.cf) return;
    const u32 handle = regs.eax & 0xFFFF;
    regs.eax = 0x4000;
    regs.ebx = handle;
    regs.ecx = static_cast<u32>(input_record.size());
    regs.edx = text_address;
    soft_int(0x21);
    regs.eax = 0x3E00;
    regs.ebx = handle;
    soft_int(0x21);
}

void note(const char* format, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0) {
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    input_record += line;
    input_changed = true;
}
}  // namespace

GUEST_FUNCTION(draw_main) {
    set_mode_13h();
    for (int i = 0; i < fixture_picture_count; ++i) {
        const fixture_rectangle& r = fixture_picture[i];
        set_dac(static_cast<u8>(i + 1), r.colour);
        fill(r.x0, r.y0, r.x1, r.y1, static_cast<u8>(i + 1));
    }
    wait_for_quit();
}

GUEST_FUNCTION(animate_main) {
    set_mode_13h();
    set_dac(1, rgb{63, 0, 0});
    set_dac(2, rgb{0, 0, 63});
    u32 shown = 0xFFFFFFFF;
    for (;;) {
        const u32 tick = mem_read32(bios_tick_count);
        if (tick != shown) {
            shown = tick;
            fill(0, 0, 319, 199, tick & 1 ? 1 : 2);
        }
        back_edge();
    }
}

GUEST_FUNCTION(input_key_handler) {
    note("key %02x\n", port_in8(0x60));
    port_out8(0x20, 0x20);
    iret();
}

GUEST_FUNCTION(input_mouse_handler) {
    note("mouse %02x %u %u %u\n", regs.eax & 0xFFFF, regs.ebx & 0xFFFF, regs.ecx & 0xFFFF, regs.edx & 0xFFFF);
    far_return(0);
}

namespace {
// Records keys and mouse events until the window closes.
[[noreturn]] void record_input(bool relative) {
    regs.eax = 0x0205;  // DPMI: the keyboard interrupt's handler
    regs.ebx = 0x09;
    regs.ecx = 0x170;
    regs.edx = key_handler_address;
    soft_int(0x31);
    regs.eax = 0x0000;  // mouse reset
    soft_int(0x33);
    regs.eax = 0x000C;  // every event to the handler
    regs.ecx = 0x7F;
    load_seg(0, 0x170);
    regs.edx = mouse_handler_address;
    soft_int(0x33);
    if (relative) {
        regs.eax = 0x0004;  // the pointer placed by the program: relative motion from now on
        regs.ecx = 320;
        regs.edx = 100;
        soft_int(0x33);
    }
    input_record = "ready\n";
    write_input_record();
    for (;;) {
        back_edge();
        if (input_changed) {
            input_changed = false;
            write_input_record();
        }
    }
}
}  // namespace

GUEST_FUNCTION(input_main) { record_input(false); }

GUEST_FUNCTION(relative_main) { record_input(true); }

GUEST_FUNCTION(ends_main) { regs.eax = 0; }

GUEST_FUNCTION(forever_main) { wait_for_quit(); }

GUEST_FUNCTION(stuck_main) {
    for (;;) sleep_us(50000);
}

GUEST_FUNCTION(fatal_main) {
    regs.eax = 0x10;
    regs.edx = 0x20;
    divide_error();
}

GUEST_FUNCTION(late_main) {
    while (!is_quit_requested()) sleep_us(20000);
    sleep_us(3600000);  // the window closes 3 s after the close request when the game does not end
    regs.eax = 0x10;
    regs.edx = 0x20;
    divide_error();
}

namespace {
constexpr u32 main_return_address = 0x405e30;

// The run-time's printf as the game calls it: the format (and its arguments)
// on the stack, removed by the caller; EAX = the count it wrote.
void print(const char* format, std::initializer_list<u32> arguments) {
    write_guest_string(text_address, format);
    for (auto argument = arguments.end(); argument != arguments.begin();) push32(*--argument);
    push32(text_address);
    guest_call(rt_printf, main_return_address);
    regs.esp += 4 * (static_cast<u32>(arguments.size()) + 1);
}
}  // namespace

GUEST_FUNCTION(quit_main) {
    print("%d\n", {0});
    guest_return();
}

GUEST_FUNCTION(nomouse_main) {
    print("\nKranx Medley\nno mouse driver found\n", {});
    regs.eax = 2;
    guest_call(rt_exit, main_return_address);
}

namespace {
const entry_record draw_entries[] = {{entry_address, &draw_main}};
const entry_record animate_entries[] = {{entry_address, &animate_main}};
const entry_record input_entries[] = {
    {entry_address, &input_main},
    {key_handler_address, &input_key_handler},
    {mouse_handler_address, &input_mouse_handler},
};
const entry_record ends_entries[] = {{entry_address, &ends_main}};
const entry_record forever_entries[] = {{entry_address, &forever_main}};
const entry_record stuck_entries[] = {{entry_address, &stuck_main}};
const entry_record fatal_entries[] = {{entry_address, &fatal_main}};
const entry_record late_entries[] = {{entry_address, &late_main}};
const entry_record relative_entries[] = {
    {entry_address, &relative_main},
    {key_handler_address, &input_key_handler},
    {mouse_handler_address, &input_mouse_handler},
};
// The run-time's start-up at the game's entry calls the main at the game's.
constexpr u32 runtime_entry_address = krnx_entry_eip;
const entry_record quit_entries[] = {{0x405e1e, &quit_main}, {runtime_entry_address, &rt_startup}};
const entry_record nomouse_entries[] = {{0x405e1e, &nomouse_main}, {runtime_entry_address, &rt_startup}};

char digests[fixture_program_count][41];

// The digests of the files the fixture writer makes, computed from the same bytes.
struct digest_setup {
    digest_setup() {
        for (int i = 0; i < fixture_program_count; ++i) {
            const std::vector<u8> file = build_fixture_program(i);
            sha1_hex(file.data(), file.size(), digests[i]);
        }
    }
} digest_setup_at_start;

#define FIXTURE_RECORD_AT(index, entry, entries) \
    { fixture_program_names[index], digests[index], entry, 0x500000, entries, sizeof entries / sizeof entries[0] }
#define FIXTURE_RECORD(index, entries) FIXTURE_RECORD_AT(index, entry_address, entries)

// The video player's record: the real entry table (filled in at start, below)
// under the digest of the player's test image (the entry table is constant
// data, so it may be read while the program starts).
char intro_player_digest[41];
program_record intro_player = {"ZUZI.EXE", intro_player_digest, player_image::entry, player_image::stack_top, nullptr,
                               0};

// The game's record: DRAW.EXE under the game's name, or the fixture program
// that KRANX_FIXTURE_GAME names (filled in at start, below).
char game_digest[41];
program_record game_record;

// The digests of the game and the player are those a build holds: the
// fixture stands for a Kranx64.exe built with the settings KRANX_KRNX_SHA1
// and KRANX_ZUZI_SHA1 when they are in its environment ("none" for a build
// without them), else for one built with the digests of the test images.
void take_build_setting(const char* name, char* digest) {
    if (const char* value = std::getenv(name)) std::snprintf(digest, 41, "%s", value);
}

const program_record fixture_records[fixture_program_count] = {
    FIXTURE_RECORD(0, draw_entries),
    FIXTURE_RECORD(1, animate_entries),
    FIXTURE_RECORD(2, input_entries),
    FIXTURE_RECORD(3, ends_entries),
    FIXTURE_RECORD(4, forever_entries),
    FIXTURE_RECORD(5, stuck_entries),
    FIXTURE_RECORD(6, fatal_entries),
    FIXTURE_RECORD(7, late_entries),
    FIXTURE_RECORD(8, relative_entries),
    FIXTURE_RECORD_AT(9, runtime_entry_address, quit_entries),
    FIXTURE_RECORD_AT(10, runtime_entry_address, nomouse_entries),
};

struct intro_player_setup {
    intro_player_setup() {
        const std::vector<u8> file = build_player_image();
        sha1_hex(file.data(), file.size(), intro_player_digest);
        intro_player.entries = zuzi_entries;
        intro_player.entry_count = zuzi_entry_count;
        take_build_setting("KRANX_ZUZI_SHA1", intro_player_digest);
        int game = 0;
        if (const char* name = std::getenv("KRANX_FIXTURE_GAME"))
            for (int i = 0; i < fixture_program_count; ++i)
                if (std::strcmp(name, fixture_program_names[i]) == 0) game = i;
        game_record = fixture_records[game];
        game_record.file_name = "KRNX.EXE";
        game_record.expected_sha1 = game_digest;
        std::snprintf(game_digest, sizeof game_digest, "%s", digests[game]);
        take_build_setting("KRANX_KRNX_SHA1", game_digest);
    }
} intro_player_setup_at_start;

}  // namespace

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &game_record},           {"C:\\BIN\\DRAW.EXE", &fixture_records[0]},
    {"C:\\BIN\\ANIMATE.EXE", &fixture_records[1]}, {"C:\\BIN\\INPUT.EXE", &fixture_records[2]},
    {"C:\\BIN\\ENDS.EXE", &fixture_records[3]},    {"C:\\BIN\\FOREVER.EXE", &fixture_records[4]},
    {"C:\\BIN\\STUCK.EXE", &fixture_records[5]},   {"C:\\BIN\\FATAL.EXE", &fixture_records[6]},
    {"C:\\BIN\\LATE.EXE", &fixture_records[7]},    {"C:\\BIN\\RELATIVE.EXE", &fixture_records[8]},
    {"C:\\BIN\\QUIT.EXE", &fixture_records[9]},    {"C:\\BIN\\NOMOUSE.EXE", &fixture_records[10]},
    {"D:\\FMV\\ZUZI.EXE", &intro_player},
};

const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];
