// The GUS timer client on doubles of the retrace timer, and the card's
// settings read from the guest environment by the real run-time's getenv
// and sscanf, against the C library's sscanf with the image's format.
#include <cstdio>

#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/player_image.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

class gus_timer_test : public gus_fixture {};

TEST_F(gus_timer_test, the_tick_turns_the_routines_interval_into_timer_ticks) {
    call(player_gus_timer_tick);
    // The interval is in 1/65536 of a second and 1193180 is the timer chip's input frequency, so
    // 1310 stands for about 20 ms.
    EXPECT_EQ(regs.eax, (1310u * 1193180) >> 16) << "23850 counts without a routine";
    EXPECT_EQ(regs.eax, 23850u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    u32 interval = 0;
    recording_double routine(player_speaker_tick, 0, [&interval](const recorded_call&) { regs.eax = interval; });
    mem_write32(timer_routine, player_speaker_tick_address);
    // 1799 * 1193180 = 2146530820 still fits a signed 32-bit number; 1800 gives 2147724000, which
    // does not, and turns negative.
    for (u32 v : {655u, 1799u, 1800u}) {
        interval = v;
        call(player_gus_timer_tick);
        // The product wraps in 32 bits and is then shifted as a signed number, so its sign is
        // carried down.
        EXPECT_EQ(regs.eax, static_cast<u32>(static_cast<i32>(v * 1193180u) >> 16)) << v;
    }
    // 2147724000 >> 16 is 0x8003, and the sign fills the upper half: 0xFFFF8003.
    EXPECT_EQ(regs.eax, 0xFFFF8000u | ((1800u * 1193180u) >> 16)) << "1800 no longer fits 32 bits";
    EXPECT_EQ(routine.count(), 3u);
}

TEST_F(gus_timer_test, start_registers_the_client_and_stop_removes_it_after_forgetting_the_routine) {
    u32 added = 1;
    recording_double open(retrace_timer_open);
    recording_double add(retrace_timer_add_client, 0, [&added](const recorded_call&) { regs.eax = added; });
    // The check sits inside the double because the order matters: the routine must be forgotten
    // before the client is removed, so a tick in between finds nothing to call.
    recording_double remove(retrace_timer_remove_client, 0,
                            [](const recorded_call&) { EXPECT_EQ(mem_read32(timer_routine), 0u); });
    recording_double close(retrace_timer_close);
    // The stop goes by timer_routine. While it is 0 neither the client nor the timer is touched.
    call(player_gus_stop_timer);
    EXPECT_EQ(remove.count() + close.count(), 0u) << "nothing started";
    EXPECT_TRUE(preserved({reg_ebx}));
    // The routine's address is only stored and compared here; no tick runs in this test, so
    // nothing jumps to it.
    call(player_gus_start_timer, 0x4118f0);
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(mem_read32(timer_routine), 0x4118f0u);
    ASSERT_EQ(add.count(), 1u);
    EXPECT_EQ(add.calls()[0].registers.eax, player_gus_timer_tick_address);
    EXPECT_EQ(open.count(), 1u);
    restore_markers();
    call(player_gus_stop_timer);
    ASSERT_EQ(remove.count(), 1u);
    EXPECT_EQ(remove.calls()[0].registers.eax, player_gus_timer_tick_address);
    EXPECT_EQ(close.count(), 1u);
    EXPECT_TRUE(preserved({reg_ebx}));
    added = 0;
    call(player_gus_start_timer, 0x4118f0);
    EXPECT_EQ(regs.eax, 0u) << "a full table";
    EXPECT_EQ(mem_read32(timer_routine), 0x4118f0u) << "the routine stays, so a stop still closes";
}

TEST_F(gus_timer_test, the_settings_are_read_as_the_c_librarys_sscanf_reads_them) {
    constexpr u32 outputs = 0x500000;
    const char* values[] = {"240,1,3,5,11", "220,1,1", "2A0,5,6,12,12,99", "x,1,1,1,1", "", " 260 , 7"};
    // The host's own sscanf supplies the expected count and values, so the rows need none written
    // out. They cover short, overlong, malformed and spaced input.
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // PATH comes first, so the search has to step over another variable.
        set_guest_environment({"PATH=C:\\", std::string(player_image::gus_settings_variable) + "=" + value});
        int host[5] = {-1, -1, -1, -1, -1};
        const int count =
            std::sscanf(value, player_image::gus_settings_format, &host[0], &host[1], &host[2], &host[3], &host[4]);
        // The guest outputs start as -1 like the host's, so a field that the format does not reach
        // compares equal only if it was left unwritten.
        for (u32 i = 0; i < 5; ++i) mem_write32(outputs + 4 * i, 0xFFFFFFFFu);
        // Five pointers are passed: the fifth on the stack, the others in eax, edx, ebx and ecx.
        // The 4 given to call_guest is the size of that stack argument.
        push_arguments({outputs + 16});
        regs.eax = outputs;
        regs.edx = outputs + 4;
        regs.ebx = outputs + 8;
        regs.ecx = outputs + 12;
        ASSERT_TRUE(call_guest(player_gus_parse_env, 4));
        // C only promises that EOF is negative, while the guest gives exactly -1.
        EXPECT_EQ(static_cast<i32>(regs.eax), count == EOF ? -1 : count);
        for (u32 i = 0; i < 5; ++i) EXPECT_EQ(static_cast<i32>(mem_read32(outputs + 4 * i)), host[i]) << i;
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
    set_guest_environment({"PATH=C:\\"});
    // A missing variable gives 0 and leaves the outputs alone, which this marker shows.
    mem_write32(outputs, 0x1234);
    push_arguments({outputs + 16});
    regs.eax = outputs;
    regs.edx = outputs + 4;
    regs.ebx = outputs + 8;
    regs.ecx = outputs + 12;
    ASSERT_TRUE(call_guest(player_gus_parse_env, 4));
    EXPECT_EQ(regs.eax, 0u) << "no variable";
    EXPECT_EQ(mem_read32(outputs), 0x1234u);
}

}  // namespace
