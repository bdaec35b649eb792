// Link set-up and shutdown: the branches without a link, without an IPX
// driver, with a serial port that does not open, after a session with and
// without another machine, and the statistics at shutdown.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/link/link_setup_messages.h"
#include "game/link/serial_rings.h"
#include "game/link/uart_state.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "host/core/descriptors.h"
#include "host/core/dpmi.h"
#include "host/core/memory_pools.h"
#include "host/devices/vga.h"
#include "host/dos/program_exec.h"
#include "runtime/entries.h"
#include "tests/support/runtime_doubles.h"

namespace {

namespace msg = link_setup_messages;
// Two distinct guest addresses used as file name pointers. The tests compare the pointers only, so
// no text is stored there.
constexpr u32 settings_value = 0x4b0000, link_file = 0x4b0100;

// The formats printed, in order.
std::vector<u32> formats_of(const message_doubles& m) {
    // Keeps just the address of each format, so a test states which messages appeared and in what
    // order; the values printed are checked separately where they matter.
    std::vector<u32> f;
    for (const auto& c : m.printf.calls()) f.push_back(c.arguments[0]);
    return f;
}

// Leaves link_setup real and replaces what it calls, so that the branch it takes shows in the
// messages, flags and call counts. As it stands the fixture describes an IPX link with two
// machines and a serial port that fails to open; tests change the fields or put a local double
// over a member.
class link_setup_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The settings reader is a double that does not fill in this name, so it is planted here
        // for the branch that switches to the link's own file.
        mem_write32(link_settings::link_settings_file_name, link_file);
        // The clock and the tick count start non-zero so that a restart to 0 can be told from
        // clocks left alone.
        mem_write32(timer_state::game_clock, 777);
        mem_write32(turn_state_block::game_tick_count, 555);
    }
    // An ASSERT that fails in here leaves only this helper, not the test that called it, so the
    // checks after the call still run.
    void run_setup() {
        ASSERT_TRUE(call_guest(krnx::link_setup));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Read by the doubles at call time, so a test may change them until it runs the set-up.
    // link_variable is the settings reader's result, where 0 means no link was asked for.
    u32 link_variable = 1, serial = 0, players = 2;
    message_doubles messages;
    // Knows the settings variable alone; a request for another name gets a null pointer.
    recording_double getenv{rt_getenv, 0, [](const recorded_call& c) {
                                regs.eax = c.registers.eax == msg::settings_variable ? settings_value : 0;
                            }};
    // Raises link_serial for a serial link but does not lower it otherwise, so a flag set
    // beforehand is cleared only if link_setup does so.
    recording_double settings{krnx::read_link_settings, 0, [this](const recorded_call&) {
                                  if (serial) mem_write32(link_play::link_serial, 1);
                                  regs.eax = link_variable;
                              }};
    recording_double screen{krnx::set_screen_mode};
    // All bits set is the failure result. The test that needs an open port covers this with a
    // double returning 0.
    recording_double serial_open{krnx::serial_open, 16, [](const recorded_call&) { regs.eax = 0xFFFFFFFF; }};
    recording_double serial_close{krnx::serial_close};
    recording_double commands{krnx::send_serial_commands};
    // Takes the place of the whole countdown: it leaves only the machine count, from which
    // link_setup decides whether anyone joined.
    recording_double serial_session{krnx::start_serial_session, 0, [this](const recorded_call&) {
                                        mem_write32(link_play::link_player_count, players);
                                    }};
    recording_double ipx_session{krnx::start_ipx_session, 0,
                                 [this](const recorded_call&) { mem_write32(link_play::link_player_count, players); }};
};

TEST_F(link_setup_test, without_a_link_variable_play_stays_off_with_the_settings_variables_file) {
    link_variable = 0;
    // Both flags are raised first, so finding them at 0 afterwards shows that the set-up itself
    // switches them off.
    mem_write32(link_play::link_play_on, 1);
    mem_write32(link_play::link_serial, 1);
    run_setup();
    EXPECT_EQ(formats_of(messages), std::vector<u32>{msg::no_link});
    EXPECT_EQ(mem_read32(link_play::link_play_on), 0u);
    EXPECT_EQ(mem_read32(link_play::link_serial), 0u);
    EXPECT_EQ(mem_read32(settings_file::settings_file_name), settings_value);
    EXPECT_EQ(screen.count(), 0u);
    // The clocks restart only after a session has run, so this early way out keeps 777.
    EXPECT_EQ(mem_read32(timer_state::game_clock), 777u);
}

TEST_F(link_setup_test, ipx_without_a_driver_shows_text_mode_and_two_messages_and_stays_off) {
    // The host's own multiplex service answers the installation check.
    recording_double real_mode(krnx::call_real_mode_interrupt, 0, [](const recorded_call& c) {
        // Passes the request on to the host: the interrupt number is in EAX and the address of the
        // real-mode register block in EDX.
        dpmi_real_mode_int(static_cast<u8>(c.registers.eax), c.registers.edx);
    });
    recording_double alloc(krnx::ipx_alloc_buffers);
    run_setup();
    ASSERT_EQ(screen.count(), 1u);
    // Only AL, the mode number, is compared; mode 3 is the 80 by 25 colour text screen.
    EXPECT_EQ(screen.calls()[0].registers.eax & 0xFF, 3u);
    EXPECT_EQ(formats_of(messages), (std::vector<u32>{msg::banner, msg::no_ipx}));
    EXPECT_EQ(mem_read32(link_play::link_play_on), 0u);
    // The missing driver is noticed before any packet buffer is allocated, so nothing is left to
    // be freed.
    EXPECT_EQ(alloc.count(), 0u);
    ASSERT_EQ(real_mode.count(), 1u);
    // Interrupt 2Fh is the DOS multiplex interrupt, asked once for the driver's installation
    // check.
    EXPECT_EQ(real_mode.calls()[0].registers.eax, 0x2Fu);
}

TEST_F(link_setup_test, a_serial_port_that_does_not_open_leaves_both_flags_off) {
    serial = 1;
    mem_write32(link_settings::link_port_base, 0x3f8);
    mem_write32(link_settings::link_baud_rate, 9600);
    mem_write32(link_settings::link_irq, 4);
    mem_write32(link_settings::link_fifo_trigger, 14);
    run_setup();
    ASSERT_EQ(serial_open.count(), 1u);
    // The port base and three constants travel in registers; the baud rate, a further constant,
    // the IRQ and the FIFO trigger follow on the stack in that order.
    const auto& c = serial_open.calls()[0];
    EXPECT_EQ(c.registers.eax, 0x3f8u);
    EXPECT_EQ(c.registers.edx, 8u);
    EXPECT_EQ(c.registers.ebx, 1u);
    EXPECT_EQ(c.registers.ecx, 0x4E4F4E45u);
    EXPECT_EQ(c.arguments[0], 9600u);
    EXPECT_EQ(c.arguments[1], 1843200u);
    EXPECT_EQ(c.arguments[2], 4u);
    EXPECT_EQ(c.arguments[3], 14u);
    EXPECT_EQ(formats_of(messages), std::vector<u32>{msg::serial_not_opened});
    EXPECT_EQ(mem_read32(link_play::link_play_on), 0u);
    // The settings double had set this to 1, so the failed open has to take it back along with
    // link_play_on.
    EXPECT_EQ(mem_read32(link_play::link_serial), 0u);
    EXPECT_EQ(screen.count(), 0u);
}

TEST_F(link_setup_test, after_a_session_the_clocks_restart_and_the_link_settings_file_is_used_when_others_joined) {
    // Two machines first, then one that is left alone. The fixture's own doubles keep counting
    // across both rounds, while those declared inside the loop start from zero.
    for (u32 n : {2u, 1u}) {
        SCOPED_TRACE(n);
        message_doubles fresh;
        players = n;
        serial = 1;
        recording_double opened(krnx::serial_open, 16, [](const recorded_call&) { regs.eax = 0; });
        // Recorded instead of run, so the call made for a lone machine is counted without carrying
        // out a shutdown.
        recording_double shutdown(krnx::link_shutdown);
        // The first round leaves the clock at 0, so it is set again for the second round to prove
        // anything.
        mem_write32(timer_state::game_clock, 777);
        // The session is a double that does not touch the records, so this 99 can be cleared only
        // by the set-up around it.
        mem_write32(link_player_record::at(0) + link_player_record::frame, 99);
        run_setup();
        EXPECT_EQ(mem_read32(timer_state::game_clock), 0u);
        EXPECT_EQ(mem_read32(turn_state_block::game_tick_count), 0u);
        EXPECT_EQ(mem_read32(link_player_record::at(0) + link_player_record::frame), 0u);
        // The modem commands go out once for each serial session, whether or not another machine
        // joins.
        EXPECT_EQ(commands.count(), serial_session.count());
        if (n == 2) {
            EXPECT_EQ(formats_of(fresh), (std::vector<u32>{msg::serial_opened, msg::banner}));
            EXPECT_EQ(mem_read32(settings_file::settings_file_name), link_file);
            EXPECT_EQ(mem_read32(link_play::link_play_on), 1u);
            EXPECT_EQ(shutdown.count(), 0u);
        } else {
            EXPECT_EQ(formats_of(fresh), (std::vector<u32>{msg::serial_opened, msg::banner, msg::alone}));
            // Alone, the game keeps the ordinary settings file; the link's file is used only when
            // others joined.
            EXPECT_EQ(mem_read32(settings_file::settings_file_name), settings_value);
            EXPECT_EQ(shutdown.count(), 1u);
        }
    }
}

TEST_F(link_setup_test, an_ipx_driver_is_reported_and_the_address_printed_as_20_digits) {
    const u8 own[10] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23};
    // The multiplex answer of a driver: AL = FFh, ES:DI its entry point.
    recording_double real_mode(krnx::call_real_mode_interrupt, 0, [&](const recorded_call& c) {
        mem_write32(c.registers.edx + rm_block_eax, 0x7AFF);
        // A real-mode address is segment x 16 + offset, so 1000h:0022h is the linear 0x10022
        // expected in the third message.
        mem_write16(c.registers.edx + rm_block_es, 0x1000);
        mem_write32(c.registers.edx + rm_block_edi, 0x22);
        // The two bytes at ES:BX, 0x10000 + 0x30, are set to AB and CD below and must both turn up
        // as arguments of the fourth message.
        mem_write32(c.registers.edx + rm_block_ebx, 0x30);
        mem_write8(0x10030, 0xAB);
        mem_write8(0x10031, 0xCD);
    });
    recording_double open(krnx::ipx_open_socket);
    recording_double address(krnx::ipx_get_address, 0, [&](const recorded_call&) {
        for (u32 i = 0; i < 10; ++i) mem_write8(player_address_table::at(0) + i, own[i]);
    });
    recording_double alloc(krnx::ipx_alloc_buffers);
    mem_write32(link_settings::ipx_socket_number, 0x4545);
    run_setup();
    const auto& calls = messages.printf.calls();
    // Stops the test if fewer messages came, since entries 1 to 3 are indexed right after.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[1].arguments[0], msg::ipx_found);
    EXPECT_EQ(calls[2].arguments[1], 0x10022u);
    EXPECT_EQ(calls[3].arguments[1], 0xABu);
    EXPECT_EQ(calls[3].arguments[2], 0xCDu);
    std::string digits;
    // Each digit is printed by a call of its own, high half of the byte first: 0x9a gives 9, then
    // a. Masking with 15 keeps the index within the 16 characters.
    for (const auto& c : calls)
        if (c.arguments[0] == msg::address_digit) digits += "0123456789abcdef"[c.arguments[1] & 15];
    EXPECT_EQ(digits, "123456789abcdef00123");
    EXPECT_EQ(alloc.count(), 1u);
    EXPECT_EQ(ipx_session.count(), 1u);
    EXPECT_EQ(mem_read32(link_play::link_play_on), 1u);
}

TEST_F(link_setup_test, shutdown_prints_the_statistics_after_an_exchange_and_switches_link_play_off) {
    struct {
        u32 serial, exchanges;
        std::vector<u32> formats;
    } const cases[] = {
        {0, 200, {msg::ipx_statistics, msg::ipx_closed}},
        {0, 0, {msg::ipx_closed}},
        {1, 200, {msg::serial_statistics, msg::serial_closed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << " " << c.exchanges);
        message_doubles fresh;
        // Declared inside the loop so that the counts begin at zero for each case, unlike
        // serial_close, which belongs to the fixture and adds up over all three.
        recording_double close(krnx::ipx_close_socket);
        recording_double free_buffers(krnx::ipx_free_buffers);
        mem_write32(link_play::link_play_on, 1);
        mem_write32(link_play::link_serial, c.serial);
        mem_write32(link_exchange_state::link_exchange_count, c.exchanges);
        mem_write32(link_exchange_state::link_resend_count, 50);
        mem_write32(link_exchange_state::link_clock_clamp_count, 3);
        mem_write32(uart_state::bad_packet_count, 10);
        ASSERT_TRUE(call_guest(krnx::link_shutdown));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(formats_of(fresh), c.formats);
        // With no exchange the statistics line is left out, so the percentages of the exchange
        // count are not needed when that count is 0.
        if (c.exchanges != 0) {
            const auto& a = fresh.printf.calls()[0].arguments;
            EXPECT_EQ(a[1], 3u);
            EXPECT_EQ(a[2], 50u);
            EXPECT_EQ(a[3], 200u);
            // 50 resends in 200 exchanges are 50 x 100 / 200 = 25.
            EXPECT_EQ(a[4], 25u) << "resend percentage";
            // The serial line adds the bad packets and their share of the exchanges, 10 x 100 /
            // 200 = 5.
            if (c.serial) {
                EXPECT_EQ(a[5], 10u);
                EXPECT_EQ(a[6], 5u);
            }
        }
        EXPECT_EQ(close.count(), c.serial ? 0u : 1u);
        EXPECT_EQ(free_buffers.count(), close.count());
        EXPECT_EQ(mem_read32(link_play::link_play_on), 0u);
        EXPECT_EQ(mem_read32(link_play::link_serial), c.serial) << "left as it is";
    }
    // One of the three cases is serial, and the two IPX ones must not close the port.
    EXPECT_EQ(serial_close.count(), 1u);
    // A second call with link play off does nothing else.
    message_doubles quiet;
    // The last case left link_play_on at 0, which is what makes this call return without printing.
    ASSERT_TRUE(call_guest(krnx::link_shutdown));
    EXPECT_EQ(quiet.printf.count(), 0u);
}

// link_setup as the product runs it: the host's environment block behind
// the PSP, the real getenv and settings reader, the installation check
// through the real real-mode call into the host's DPMI and multiplex
// services, the real serial driver against the machine's ports, where no
// UART answers. Only rt_printf is recorded. The names of the game's data are
// stood in for by names of their sizes; the settings variable is the one the
// host sets.
class link_setup_host_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The screen mode call is real in this class, so the emulated display has to be in a known
        // state before it.
        reset_vga();
        dpmi_memory_init();
        write_guest_string(msg::settings_variable, "KRANXCFG");
        write_guest_string(link_settings::link_variable, "KLINKVR");
        const std::pair<u32, const char*> keys[] = {
            {link_settings::file_key, "n:"},      {link_settings::delay_key, "t:"},  {link_settings::socket_key, "s:"},
            {link_settings::resend_key, "r:"},    {link_settings::team_key, "c:"},   {link_settings::port_key, "pbx:"},
            {link_settings::irq_key, "irq:"},     {link_settings::baud_key, "bau:"}, {link_settings::fifo_key, "fif:"},
            {link_settings::command_key, "cmd:"},
        };
        for (const auto& [address, key] : keys) write_guest_string(address, key);
    }
    // The link variable after the host's strings.
    static void add_link_variable(const std::string& value) {
        // An environment block is a run of zero-terminated strings closed by one more zero. The
        // search stops at the terminator of the last string, and the new one is written over the
        // closing zero.
        u32 at = selector_base(environment_selector);
        while (mem_read8(at) != 0 || mem_read8(at + 1) != 0) ++at;
        write_guest_string(at + 1, "KLINKVR=" + value);
        // Puts the closing zero back. The name and its equals sign take 8 bytes and the terminator
        // one, so with the 6 characters of s:4545 the block ends at offset 1 + 9 + 6 = 16 from the
        // old terminator.
        mem_write8(at + 1 + 9 + static_cast<u32>(value.size()), 0);
    }
};

TEST_F(link_setup_host_test, the_hosts_environment_and_machine_leave_link_play_off) {
    // The cases get further into the set-up one by one: no link requested, settings read but no
    // driver found, and a serial port probed without an answer.
    struct {
        const char* what;
        const char* link_variable;  // nullptr: absent
        std::vector<u32> formats;
    } const cases[] = {
        {"no link variable", nullptr, {msg::no_link}},
        {"IPX without a driver",
         "s:4545",
         {link_settings::no_file_format, link_settings::general_format, msg::banner, msg::no_ipx}},
        {"a serial port without a UART",
         "pbx:3F8 irq:4",
         {link_settings::no_file_format, link_settings::general_format, link_settings::serial_format,
          uart_state::no_uart_message, msg::serial_not_opened}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        message_doubles fresh;
        // Builds the environment afresh, which removes the link variable of the previous case; it
        // has to come before the new one is appended.
        build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
        if (c.link_variable) add_link_variable(c.link_variable);
        mem_write32(link_play::link_play_on, 0);
        mem_write32(link_play::link_serial, 0);
        ASSERT_TRUE(call_guest(krnx::link_setup));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(formats_of(fresh), c.formats);
        EXPECT_EQ(mem_read32(link_play::link_play_on), 0u);
        EXPECT_EQ(mem_read32(link_play::link_serial), 0u);
        // The name comes from the host's environment through the real getenv, and it is set even
        // though each of these cases ends without a link.
        EXPECT_EQ(read_guest_string(mem_read32(settings_file::settings_file_name)), "C:\\KRANX.CFG");
    }
}

}  // namespace
