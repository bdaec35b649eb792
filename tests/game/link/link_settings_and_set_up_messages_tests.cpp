// The link settings parsed from the link variable (numbers, keys before a
// space or at the end, the serial keys, the upper-cased and bounded command
// string), the option copy without memory, the settings printed, the
// settings file's checksum, the comparison between machines, and one line of
// the machine list.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/menu_pages_a/entries.h"
#include "game/system/entries.h"
#include "runtime/entries.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace krnx;
namespace ls = link_settings;
namespace lr = link_player_record;

// Guest addresses spaced far apart so the variable's text, the settings file's name and the blocks
// handed out by the allocation double never overlap.
constexpr u32 value_at = 0x500000, heap = 0x600000, file_name = 0x510000;

// The keys of the game's data, stood in for by short keys of their sizes.
void write_keys() {
    // The parser looks its keys up in guest memory, so they have to be in place before the first
    // call; SetUp writes them once for each test.
    const std::pair<u32, const char*> keys[] = {
        {ls::file_key, "n:"},   {ls::delay_key, "t:"},     {ls::socket_key, "s:"}, {ls::resend_key, "r:"},
        {ls::team_key, "c:"},   {ls::port_key, "pbx:"},    {ls::irq_key, "irq:"},  {ls::baud_key, "bau:"},
        {ls::fifo_key, "fif:"}, {ls::command_key, "cmd:"},
    };
    for (const auto& [address, key] : keys) write_guest_string(address, key);
}

// Stands in for the runtime calls the settings code depends on: the variable lookup, the allocator
// and the release. Registers carry arguments and results, so each double answers through regs.eax,
// and the tests drive the doubles through the fields below.
class link_settings_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_keys();
        start_values();
    }
    // Every number starts nonzero, so a setting the parser left alone can be told from one it
    // parsed as 0. The table test calls this again before each case.
    static void start_values() {
        const std::pair<u32, u32> start[] = {
            {ls::link_start_delay, 5},   {ls::ipx_socket_number, 0x4545}, {ls::link_resend_interval, 25},
            {ls::link_team_control, 1},  {ls::link_port_base, 0x3F8},     {ls::link_irq, 4},
            {ls::link_baud_rate, 19200}, {ls::link_fifo_trigger, 14},
        };
        for (const auto& [address, value] : start) mem_write32(address, value);
        // A nonempty command string makes its clearing visible, even when no variable is found.
        mem_write8(ls::serial_command_string, 'X');
    }
    // rt_getenv gives the value (nullptr: absent).
    void set_variable(const char* value) {
        // Absence needs its own flag: the text at value_at stays in guest memory, so only the
        // address returned can say that there is no variable.
        present_ = value != nullptr;
        if (value) write_guest_string(value_at, value);
    }
    u32 read(u32 address) const { return mem_read32(address); }

    bool present_ = false;
    u32 next_block_ = heap;
    bool out_of_memory_ = false;
    message_doubles messages_;
    // The flag is read when the guest calls, not when the double is built, so a test may set the
    // variable at any point before its call.
    recording_double getenv_{rt_getenv, 0, [this](const recorded_call&) { regs.eax = present_ ? value_at : 0; }};
    // A bump allocator taking the size in EAX. Sizes are rounded up to 16 bytes: a request of 12
    // moves the next block on by 16, one of 17 by 32. Blocks are never reused, so each copy has an
    // address of its own.
    recording_double malloc_{rt_malloc, 0, [this](const recorded_call& call) {
                                 if (out_of_memory_) {
                                     regs.eax = 0;
                                     return;
                                 }
                                 regs.eax = next_block_;
                                 next_block_ += (call.registers.eax + 15) & ~15u;
                             }};
    // Releases are only recorded. The bytes remain readable, and the tests can compare the number
    // and addresses of the blocks given back.
    recording_double free_{rt_free};
};

TEST_F(link_settings_test, an_absent_variable_leaves_link_play_off_and_the_settings_as_they_were) {
    set_variable(nullptr);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(read_link_settings));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read8(ls::serial_command_string), 0);
    // Apart from 32 bytes of stack, the only write allowed is the one terminator that empties the
    // command string.
    EXPECT_EQ(snapshot.writes_outside({{ls::serial_command_string, 1}, {regs.esp - 32, 32}}), "");
    EXPECT_EQ(messages_.printf.count(), 0u);
}

TEST_F(link_settings_test, values_are_taken_by_key_and_printed) {
    // Settings without a key in the text keep their start values. The number's base depends on the
    // key: pbx:2f8 is read as 0x2F8 without a prefix, while bau:9600 is decimal. A negative delay
    // is stored as its 32-bit pattern, hence -3u.
    struct {
        const char* what;
        const char* value;
        u32 delay, socket, resend, team, port, irq, baud, fifo;
        // One serial key is enough to set this: irq:3 alone gives 1, while the other serial
        // settings keep their start values.
        u32 serial;
        std::string file, command;
    } const cases[] = {
        {"IPX settings", "n:LINK.CFG t:12 s:0x4000 r:8 c:0", 12, 0x4000, 8, 0, 0x3F8, 4, 19200, 14, 0, "LINK.CFG", ""},
        {"a key before a space gives 0", "t: s:7", 0, 7, 25, 1, 0x3F8, 4, 19200, 14, 0, "", ""},
        {"a numeric key at the end changes nothing, the file key there gives no name", "r:9 t:", 5, 0x4545, 9, 1, 0x3F8,
         4, 19200, 14, 0, "", ""},
        {"one serial key", "irq:3", 5, 0x4545, 25, 1, 0x3F8, 3, 19200, 14, 1, "", ""},
        {"serial settings, the command upper-cased", "pbx:2f8 bau:9600 fif:0 cmd:atdt5551234;x1,b_ t:-3", -3u, 0x4545,
         25, 1, 0x2F8, 4, 9600, 0, 1, "", "ATDT5551234;X1,B_"},
        {"not a number gives 0", "t:abc", 0, 0x4545, 25, 1, 0x3F8, 4, 19200, 14, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, values would leak between cases: the first sets the resend interval to 8,
        // and the second, which has no r: key, expects 25.
        start_values();
        // A stale pointer shows that the name is overwritten even when the text holds no file key;
        // the serial flag is cleared so that only this case can raise it.
        mem_write32(ls::link_settings_file_name, 0x12345678);
        mem_write32(link_play::link_serial, 0);
        // These doubles live as long as the test, so each case compares the growth of the counts
        // rather than their totals.
        const u32 mallocs = malloc_.count(), frees = free_.count();
        set_variable(c.value);
        // A fresh set of message doubles for each case, so its calls are indexed from 0.
        message_doubles messages;
        ASSERT_TRUE(call_guest(read_link_settings));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read(ls::link_start_delay), c.delay);
        EXPECT_EQ(read(ls::ipx_socket_number), c.socket);
        EXPECT_EQ(read(ls::link_resend_interval), c.resend);
        EXPECT_EQ(read(ls::link_team_control), c.team);
        EXPECT_EQ(read(ls::link_port_base), c.port);
        EXPECT_EQ(read(ls::link_irq), c.irq);
        EXPECT_EQ(read(ls::link_baud_rate), c.baud);
        EXPECT_EQ(read(ls::link_fifo_trigger), c.fifo);
        EXPECT_EQ(read(link_play::link_serial), c.serial);
        // A zero pointer means no file was named and is compared as an empty name; it must not be
        // followed.
        const u32 name = read(ls::link_settings_file_name);
        EXPECT_EQ(name ? read_guest_string(name) : "", c.file);
        EXPECT_EQ(read_guest_string(ls::serial_command_string), c.command);
        // The messages: file, general, serial.
        const auto& calls = messages.printf.calls();
        ASSERT_EQ(calls.size(), c.serial ? 3u : 2u);
        // Formats are identified by their guest address, not by their text, so the strings
        // themselves need not be present.
        EXPECT_EQ(calls[0].arguments[0], name ? ls::file_format : ls::no_file_format);
        if (name) {
            EXPECT_EQ(calls[0].arguments[1], name);
        }
        EXPECT_EQ(calls[1].arguments[0], ls::general_format);
        EXPECT_EQ(calls[1].arguments[1], c.delay);
        EXPECT_EQ(calls[1].arguments[2], c.socket);
        EXPECT_EQ(calls[1].arguments[3], c.resend);
        EXPECT_EQ(calls[1].arguments[4], c.team);
        if (c.serial) {
            EXPECT_EQ(calls[2].arguments[0], ls::serial_format);
            EXPECT_EQ(calls[2].arguments[1], c.port);
            EXPECT_EQ(calls[2].arguments[2], c.irq);
            EXPECT_EQ(calls[2].arguments[3], c.baud);
            EXPECT_EQ(calls[2].arguments[4], c.fifo);
            EXPECT_EQ(calls[2].arguments[5], ls::serial_command_string);
        }
        // Every numeric copy freed; the name kept.
        EXPECT_EQ(free_.count() - frees + (name ? 1 : 0), malloc_.count() - mallocs);
    }
}

TEST_F(link_settings_test, a_long_command_string_keeps_255_characters) {
    const std::string command(300, 'q');
    set_variable(("cmd:" + command).c_str());
    // Guard bytes directly behind the 256-byte buffer. The 300 characters are cut to 255, and the
    // terminator takes offset 255, so offset 256 must stay untouched.
    fill_guest_memory(0x5a, ls::serial_command_string + 256, 4);
    ASSERT_TRUE(call_guest(read_link_settings));
    EXPECT_EQ(read_guest_string(ls::serial_command_string), std::string(255, 'Q'));
    EXPECT_EQ(mem_read32(ls::serial_command_string + 256), 0x5a5a5a5au) << "nothing written past the buffer";
}

// The option lookup takes the text in EAX and the key in EDX, and returns the address of an
// allocated copy, or 0. The third case repeats a key that the first one found, so its 0 can come
// only from the failed allocation.
TEST_F(link_settings_test, an_option_without_memory_for_its_copy_is_absent) {
    write_guest_string(value_at, "t:12 n:FILE");
    // The two successes cover both ways a value ends: "12" stops at the space, "FILE" at the end
    // of the text.
    for (const auto& [key, out_of_memory, expected] : {std::tuple{ls::delay_key, false, std::string("12")},
                                                       {ls::file_key, false, std::string("FILE")},
                                                       {ls::delay_key, true, std::string()}}) {
        out_of_memory_ = out_of_memory;
        guest_memory_snapshot snapshot;
        regs.eax = value_at;
        regs.edx = key;
        ASSERT_TRUE(call_guest(get_link_option));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        if (expected.empty()) {
            EXPECT_EQ(regs.eax, 0u);
            // Only stack writes are allowed here, so a copy attempted through the null block would
            // be reported.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "") << "nothing written through address 0";
        } else {
            EXPECT_EQ(read_guest_string(regs.eax), expected);
        }
    }
}

// One settings file as the loading doubles present it: its bytes, the size it unpacks to and the
// checksum expected from them.
struct checksum_case {
    const char* what;
    std::vector<u8> bytes;
    u32 unpacked;  // 0: as the file
    u32 checksum;
};

// The size, load and existence calls are all doubles, so no real file is needed. An empty file
// gives 2, which keeps it apart from the 0 and 1 returned when there is no name or the file is
// missing.
TEST_F(link_settings_test, the_settings_file_checksum_folds_its_bytes) {
    const checksum_case cases[] = {
        {"abc", {'a', 'b', 'c'}, 0, 10},
        {"an empty file", {}, 0, 2},
        {"one byte 0x01", {0x01}, 0, 3},
        {"a packed file: the block holds the unpacked size, the sum covers the file's", {'a', 'b', 'c'}, 4000, 10},
    };
    write_guest_string(file_name, "LINK.CFG");
    for (const checksum_case& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(ls::link_settings_file_name, file_name);
        // The two sizes differ only in the packed case, 3 against 4000, which shows which of them
        // the code uses for the block and which for the sum.
        const u32 size = static_cast<u32>(c.bytes.size()), unpacked = c.unpacked ? c.unpacked : size;
        recording_double exists(file_exists, 0, [](const recorded_call&) { regs.eax = 1; });
        recording_double file_size(get_file_size_or_exit, 0, [size](const recorded_call&) { regs.eax = size; });
        recording_double unpacked_size(get_unpacked_size, 0, [unpacked](const recorded_call&) { regs.eax = unpacked; });
        // Fills the whole unpacked size, with 0x5a after the file's own bytes. In the packed case
        // bytes 3 to 3999 are filler, so a sum running past the file's size would not give the
        // same 10 as plain "abc".
        recording_double load(load_file, 0, [&c, unpacked](const recorded_call& call) {
            for (u32 i = 0; i < unpacked; ++i)
                mem_write8(call.registers.edx + i, i < c.bytes.size() ? c.bytes[i] : 0x5a);
        });
        message_doubles messages;
        ASSERT_TRUE(call_guest(checksum_settings_file));
        EXPECT_EQ(regs.eax, c.checksum);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The block must hold the unpacked data: three bytes would be too few for a load that
        // writes 4000. The last call is taken because the allocator double also holds the earlier
        // cases.
        EXPECT_EQ(malloc_.calls().back().registers.eax, unpacked);
        EXPECT_EQ(load.calls()[0].registers.eax, file_name);
        // The block released must be the very one the load was told to fill.
        EXPECT_EQ(free_.calls().back().registers.eax, load.calls()[0].registers.edx);
        ASSERT_EQ(messages.printf.count(), 1u);
        EXPECT_EQ(messages.printf.calls()[0].arguments[0], ls::checksum_reading);
    }
}

// Three ways out before anything is loaded. A missing file still yields 1 and keeps its name, so
// machines that all lack it can agree; a failed allocation yields 0 and clears the name.
TEST_F(link_settings_test, no_file_a_missing_file_and_no_memory_give_0_1_and_0) {
    write_guest_string(file_name, "LINK.CFG");
    struct {
        const char* what;
        u32 name;
        u32 exists;
        bool out_of_memory;
        // A message of 0 means that nothing is printed on that path.
        u32 checksum, message, name_after;
    } const cases[] = {
        {"no name", 0, 1, false, 0, ls::checksum_no_file, 0},
        {"a missing file", file_name, 0, false, 1, 0, file_name},
        {"no memory", file_name, 1, true, 0, ls::checksum_no_memory, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(ls::link_settings_file_name, c.name);
        out_of_memory_ = c.out_of_memory;
        recording_double exists(file_exists, 0, [&c](const recorded_call&) { regs.eax = c.exists; });
        recording_double file_size(get_file_size_or_exit, 0, [](const recorded_call&) { regs.eax = 10; });
        recording_double unpacked_size(get_unpacked_size, 0, [](const recorded_call&) { regs.eax = 10; });
        recording_double load(load_file);
        message_doubles messages;
        ASSERT_TRUE(call_guest(checksum_settings_file));
        EXPECT_EQ(regs.eax, c.checksum);
        EXPECT_EQ(read(ls::link_settings_file_name), c.name_after);
        EXPECT_EQ(load.count(), 0u);
        ASSERT_EQ(messages.printf.count(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages.printf.calls()[0].arguments[0], c.message);
        }
    }
}

// Each machine's checksum arrives in the mouse_dy byte of its player record. A difference clears
// the local file name; agreement, or 0 from everyone, keeps it.
TEST_F(link_settings_test, the_first_machine_with_another_checksum_drops_the_link_settings_file) {
    struct {
        const char* what;
        std::vector<u8> checksums;
        // The argument printed is the first machine's checksum, widened from a signed byte: 200 is
        // 0xC8 and becomes 0xFFFFFFC8.
        u32 message, argument;
        bool dropped;
    } const cases[] = {
        {"10 against 12", {10, 12}, ls::checksum_mismatch, 10, true},
        {"both missing: 1", {1, 1}, ls::checksums_agree, 1, false},
        {"none named", {0, 0, 0}, ls::checksums_none, 0, false},
        {"a byte above 127 is sign-extended", {200, 200, 7}, ls::checksum_mismatch, 0xFFFFFFC8u, true},
        {"one machine alone", {42}, ls::checksums_agree, 42, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(ls::link_settings_file_name, file_name);
        mem_write32(link_play::link_player_count, static_cast<u32>(c.checksums.size()));
        // Records beyond the player count hold 99, so reading one too many would turn agreement
        // into a mismatch, most plainly with the single machine holding 42.
        for (u32 i = 0; i < 16; ++i) mem_write8(lr::at(i) + lr::mouse_dy, i < c.checksums.size() ? c.checksums[i] : 99);
        message_doubles messages;
        ASSERT_TRUE(call_guest(compare_settings_checksums));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(messages.printf.count(), 1u);
        EXPECT_EQ(messages.printf.calls()[0].arguments[0], c.message);
        EXPECT_EQ(messages.printf.calls()[0].arguments[1], c.argument);
        EXPECT_EQ(read(ls::link_settings_file_name), c.dropped ? 0u : file_name);
    }
}

TEST_F(link_settings_test, a_machine_is_listed_with_its_address_as_20_digits_and_its_position) {
    // A nonzero index puts both table strides to the test: the address starts at byte 30 of its
    // table, the position at byte 12.
    constexpr u32 i = 3;
    // The ten address bytes become 0x00, 0x11, 0x22 up to 0x99, so each pair of printed digits
    // names the byte it came from.
    for (u32 b = 0; b < 10; ++b) mem_write8(player_address_table::first + 10 * i + b, 0x11 * b);
    mem_write32(link_play::player_position_table + 4 * i, 2);
    regs.eax = i;
    ASSERT_TRUE(call_guest(print_link_player));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const auto& calls = messages_.printf.calls();
    // One call for the player number, twenty for the address digits and one for the position.
    ASSERT_EQ(calls.size(), 22u);
    EXPECT_EQ(calls[0].arguments[0], ls::player_format);
    EXPECT_EQ(calls[0].arguments[1], i);
    for (u32 d = 0; d < 20; ++d) {
        EXPECT_EQ(calls[1 + d].arguments[0], ls::digit_format);
        // Two digits a byte, the high half first: d = 6 takes byte 3, 0x33, shifted down by 4, and
        // d = 7 takes the low half of the same byte; both give 3.
        EXPECT_EQ(calls[1 + d].arguments[1], (0x11 * (d / 2) >> (d % 2 ? 0 : 4)) & 0x0F) << d;
    }
    EXPECT_EQ(calls[21].arguments[0], ls::position_format);
    EXPECT_EQ(calls[21].arguments[1], 2u);
}

}  // namespace
