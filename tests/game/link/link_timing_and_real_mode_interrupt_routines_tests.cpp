// The time of day in hundredths and seconds, the 50-tick link deadline, and
// a real-mode interrupt through DPMI 0300h, both as the pack handed over and
// through the machine's own DPMI host and CD-ROM extension.
#include <array>

#include "game/link/entries.h"
#include "game/link/link_timeout.h"
#include "game/sound/cd_requests.h"
#include "game/system/timer_state.h"
#include "runtime/entries.h"
#include "runtime/rt_register_pack.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace lt = link_timeout;

class link_timing_test : public game_fixture {};

TEST_F(link_timing_test, the_time_of_day_is_counted_in_hundredths_and_in_seconds) {
    // The bytes are hour, minute, second and hundredth. For 12:34:56.78 the count is 12 * 360000 +
    // 34 * 6000 + 56 * 100 + 78 = 4529678; in seconds it is 45296, the 78 hundredths dropped
    // rather than rounded up.
    struct {
        std::array<u8, 4> time;
        u32 hundredths, seconds;
    } const cases[] = {
        {{0, 0, 0, 0}, 0, 0},
        {{23, 59, 59, 99}, 24 * 360000 - 1, 86399},
        {{12, 34, 56, 78}, 4529678, 45296},
        {{12, 34, 56, 0}, 4529600, 45296},
    };
    for (const auto& c : cases) {
        // The caller passes the address of its four-byte buffer in EAX, and the double fills it in
        // place of the real clock.
        recording_double clock(rt_get_time_of_day, 0, [&c](const recorded_call& call) {
            for (u32 i = 0; i < 4; ++i) mem_write8(call.registers.eax + i, c.time[i]);
        });
        for (const auto& [function, expected] :
             {std::pair{time_of_day_hundredths, c.hundredths}, std::pair{time_of_day_seconds, c.seconds}}) {
            guest_memory_snapshot snapshot;
            ASSERT_TRUE(call_guest(function));
            EXPECT_EQ(regs.eax, expected);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            // The time buffer has to lie within these 24 bytes of stack, since no other write is
            // allowed.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 24, 24}}), "");
        }
    }
}

// A deadline of 0 means none is armed: the first poll sets it to 1000 + 50 and returns the old
// value in EDX. Later polls leave it in place and only compare the clock with it.
TEST_F(link_timing_test, the_deadline_is_armed_50_ticks_ahead_and_falls_once_reached) {
    mem_write32(timer_state::game_clock, 1000);
    ASSERT_TRUE(call_guest(link_timeout_poll));
    EXPECT_EQ(regs.eax, 1050u);
    EXPECT_EQ(regs.edx, 0u) << "the deadline found";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(lt::link_timeout_deadline), 1050u);
    EXPECT_EQ(mem_read32(lt::link_timed_out), 0u);
    // The timeout falls on the deadline itself: 1049 is still in time, 1050 is not.
    for (const auto& [clock, timed_out] : {std::pair{1049u, 0u}, {1050u, 1u}, {1200u, 1u}}) {
        mem_write32(timer_state::game_clock, clock);
        // The arming poll left 1050 in EAX, so the marker is put back before checking that a later
        // poll preserves the register.
        regs.eax = register_marker(reg_eax);
        ASSERT_TRUE(call_guest(link_timeout_poll));
        EXPECT_TRUE(preserved({reg_eax}));
        EXPECT_EQ(regs.edx, 1050u);
        EXPECT_EQ(mem_read32(lt::link_timed_out), timed_out) << clock;
    }
    // The comparison is signed.
    mem_write32(lt::link_timeout_deadline, 0x80000010u);
    // The loop above left the flag at 1, so it is cleared first. Compared unsigned, 0x80000010
    // would lie above 0x7FFFFFF0 and the flag would stay 0.
    mem_write32(lt::link_timed_out, 0);
    mem_write32(timer_state::game_clock, 0x7FFFFFF0u);
    ASSERT_TRUE(call_guest(link_timeout_poll));
    EXPECT_EQ(mem_read32(lt::link_timed_out), 1u) << "a negative deadline lies below the clock";
    regs.edx = register_marker(reg_edx);
    // Clearing the deadline along with the flag lets the next poll arm a new one.
    ASSERT_TRUE(call_guest(reset_link_timeout));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(lt::link_timeout_deadline), 0u);
    EXPECT_EQ(mem_read32(lt::link_timed_out), 0u);
}

constexpr u32 structure = 0x90000;

TEST_F(link_timing_test, a_real_mode_interrupt_goes_to_dpmi_0300h_with_the_structure_in_es_edi) {
    std::array<u32, 10> pack{};
    u16 pack_es = 0;
    recording_double call_all(rt_call_interrupt_all, 0, [&](const recorded_call& call) {
        // The pack is copied during the call, as memory the caller built for it need not survive
        // the return.
        for (u32 i = 0; i < 10; ++i) pack[i] = mem_read32(call.registers.edx + 4 * i);
        pack_es = mem_read16(call.registers.edx + rt_register_pack::es);
        regs.eax = 0x1234;
    });
    fill_guest_memory(0, structure, real_mode_call_block::size);
    mem_write32(structure + real_mode_call_block::eax, 0x7A00);
    // The interrupt number goes in EAX and the address of the register structure in EDX.
    regs.eax = 0x2F;
    regs.edx = structure;
    ASSERT_TRUE(call_guest(call_real_mode_interrupt));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x1234u);
    ASSERT_EQ(call_all.count(), 1u);
    // 0x31 is the DPMI interrupt; the real-mode interrupt number travels inside the pack, in BX.
    EXPECT_EQ(call_all.calls()[0].registers.eax, 0x31u);
    EXPECT_EQ(pack[0], 0x0300u) << "AX";
    EXPECT_EQ(pack[1], 0x2Fu) << "BL = the interrupt, BH = 0";
    EXPECT_EQ(pack[2], 0u) << "CX: no stack words";
    EXPECT_EQ(pack[3], 0u);
    EXPECT_EQ(pack[4], 0u);
    EXPECT_EQ(pack[5], 0u);
    EXPECT_EQ(pack[6], structure) << "EDI";
    EXPECT_EQ(pack_es, regs.es) << "ES from the segment registers";
    EXPECT_EQ(pack[7] & 0xFFFF, 0u) << "DS stays 0";
    EXPECT_EQ(pack[9], 0u) << "flags";
}

TEST_F(link_timing_test, the_ipx_check_through_the_machine_finds_no_driver) {
    // The real library, DPMI host and CD-ROM extension: AL comes back as it went.
    fill_guest_memory(0, structure, real_mode_call_block::size);
    // AX = 0x7A00 on interrupt 0x2F is the IPX installation check. A driver would answer with AL =
    // 0xFF, so the 0 read back means none is there.
    mem_write32(structure + real_mode_call_block::eax, 0x7A00);
    regs.eax = 0x2F;
    regs.edx = structure;
    ASSERT_TRUE(call_guest(call_real_mode_interrupt));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(structure + real_mode_call_block::eax) & 0xFF, 0x00u);
    // An interrupt the host does not serve leaves the structure as filled.
    mem_write32(structure + real_mode_call_block::eax, 0x0A5A);
    // Together with the EAX value, a second known register shows that the unserved interrupt 0x7A
    // writes nothing back.
    mem_write32(structure + real_mode_call_block::esi, 0x1111);
    regs.eax = 0x7A;
    regs.edx = structure;
    ASSERT_TRUE(call_guest(call_real_mode_interrupt));
    EXPECT_EQ(mem_read32(structure + real_mode_call_block::eax), 0x0A5Au);
    EXPECT_EQ(mem_read32(structure + real_mode_call_block::esi), 0x1111u);
}

}  // namespace
