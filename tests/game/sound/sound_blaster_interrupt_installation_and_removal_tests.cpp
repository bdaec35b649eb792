// Hooking and unhooking the card's interrupt on the machine's interrupt
// controllers and the DPMI vectors, with a test card recording the DSP's
// halt and reset: the line bits, the cascade line, the masks and vector put
// back, and the order of the removal.
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/devices/sound_blaster.h"
#include "runtime/entries.h"
#include "tests/game/sound/sb_card.h"
#include "tests/support/game_fixture.h"
#include "tests/support/runtime_doubles.h"

namespace {
using namespace krnx;
using bytes = std::vector<u8>;
using writes = std::vector<sb_card::port_write>;

// Tests here skip detection. The class is set for a 2.01 DSP, and each test fills in the port
// words itself before calling sb_install_isr and then sb_remove_isr.
class sb_install_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset_sound_blaster();
        set_sb_class(0x201);
    }
    // The interrupt controller state is global, so masks changed by a test would otherwise reach
    // the next one.
    void TearDown() override {
        pic = pic_state{};
        game_fixture::TearDown();
    }
    interrupt_doubles runtime;
    recording_double delay{rt_delay};
};

struct line_row {
    u32 irq, channel;
    u8 master_before, slave_before;
    u8 master_open, slave_open;
    u8 vector;
};

TEST_F(sb_install_test, the_line_is_opened_on_its_controller_and_everything_comes_back_on_removal) {
    const line_row rows[] = {
        {7, 1, 0xB8, 0xFF, 0x38, 0xFF, 0x0F},  {5, 1, 0xB8, 0xFF, 0x98, 0xFF, 0x0D},
        {10, 3, 0xBC, 0x9F, 0xB8, 0x9B, 0x72}, {15, 0, 0xFF, 0xFF, 0xFB, 0x7F, 0x77},
        {2, 0, 0x04, 0x00, 0x00, 0x00, 0x0A},
    };
    for (const line_row& r : rows) {
        SCOPED_TRACE(r.irq);
        set_sb_port_words(0x220, r.irq, r.channel);
        pic.mask[0] = r.master_before;
        pic.mask[1] = r.slave_before;
        // Read before installing, as the handler's address replaces it. The same value must show
        // up in the saved offset and again in the vector after removal.
        const u32 old_vector = get_vector_or_marker(r.vector);
        const u32 set_vector_calls = runtime.set_vector.count();
        sb_card card(0x220, 2, 1);

        regs.if_ = 1;
        ASSERT_TRUE(call_guest(sb_install_isr));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(pic.mask[0], r.master_open);
        EXPECT_EQ(pic.mask[1], r.slave_open);
        EXPECT_EQ(get_pm_vector(r.vector), sb_isr_address);
        EXPECT_EQ(mem_read32(sb_state::sb_old_vector_offset), old_vector);
        EXPECT_EQ(mem_read16(sb_state::sb_old_vector_selector), flat_code_selector);
        ASSERT_EQ(runtime.set_vector.count() - set_vector_calls, 1u);
        EXPECT_EQ(lo16(runtime.set_vector.calls().back().registers.ecx), flat_code_selector);
        EXPECT_EQ(runtime.set_vector.calls().back().return_address, sb_install_isr_address);
        const bool slave = r.irq >= 8;
        writes masks = {{static_cast<u16>(slave ? 0xA1 : 0x21), slave ? r.slave_open : r.master_open}};
        if (slave) masks.push_back({0x21, r.master_open});
        EXPECT_EQ(card.port_writes(), masks) << "each mask port written once";
        EXPECT_TRUE(card.dsp_bytes().empty());

        // The mask writes of the installation are dropped, so the list compared below holds the
        // removal alone.
        card.clear_log();
        pic.mask[0] = 0x00, pic.mask[1] = 0x00;  // changes of others while sound runs are undone
        ASSERT_TRUE(call_guest(sb_remove_isr));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.if_, 1) << "the interrupt flag comes back";
        EXPECT_EQ(pic.mask[0], r.master_before);
        EXPECT_EQ(pic.mask[1], slave ? r.slave_before : 0x00) << "the slave's mask only for its own lines";
        EXPECT_EQ(get_vector_or_marker(r.vector), old_vector);
        // Halt and mask four times, then the reset pulse, the mask(s), no more.
        const u8 mask = static_cast<u8>(r.channel + 4);
        writes expected;
        // D0h halts the DSP and the second write masks its DMA channel, for channel 3 the value 7.
        // The reset pulse follows on base + 6, and the interrupt masks go back last, after the
        // card has been stopped.
        for (int n = 0; n < 4; ++n) {
            expected.push_back({0x22C, 0xD0});
            expected.push_back({0x0A, mask});
        }
        expected.push_back({0x226, 1});
        expected.push_back({0x226, 0});
        expected.push_back({static_cast<u16>(slave ? 0xA1 : 0x21), slave ? r.slave_before : r.master_before});
        if (slave) expected.push_back({0x21, r.master_before});
        EXPECT_EQ(card.port_writes(), expected);
        EXPECT_EQ(card.dsp_bytes(), (bytes{0xD0, 0xD0, 0xD0, 0xD0}));
        // One call installs the handler and one puts the old vector back.
        EXPECT_EQ(runtime.set_vector.count() - set_vector_calls, 2u);
        pic = pic_state{};
    }
}

TEST_F(sb_install_test, removal_runs_with_interrupts_off_and_restores_the_flag_as_it_was) {
    set_sb_port_words(0x220, 7, 1);
    pic.mask[0] = 0xB8;
    sb_card card(0x220, 2, 1);
    ASSERT_TRUE(call_guest(sb_install_isr));
    std::vector<u8> flags_at_writes;
    // Stands in for the reset and notes the interrupt flag as it is on entry, which the caller
    // cannot see once removal has restored it.
    recording_double reset(sb_dsp_reset, 0, [&](const recorded_call& c) {
        flags_at_writes.push_back(c.registers.if_);
        regs.eax = 0;  // a DSP that does not answer: the removal goes on
    });
    // Removal runs twice after a single installation. The saved mask B8h is still there the second
    // time, and the flag must come back as 0 as well as 1.
    for (u8 interrupt_flag : {1, 0}) {
        regs.if_ = interrupt_flag;
        ASSERT_TRUE(call_guest(sb_remove_isr));
        EXPECT_EQ(regs.if_, interrupt_flag);
        EXPECT_EQ(pic.mask[0], 0xB8);
    }
    EXPECT_EQ(flags_at_writes, (std::vector<u8>{0, 0})) << "the reset runs with interrupts off";
    EXPECT_EQ(reset.calls()[0].return_address, sb_remove_isr_address);
}

}  // namespace
