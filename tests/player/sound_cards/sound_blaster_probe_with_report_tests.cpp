// The probe with its report: by trial on the machine's card over the real
// driver, interrupt controllers, DOS vectors and time slice on the fake
// clock; by the mixer's set-up registers on a 16-bit test card. The report
// is taken from doubles of rt_printf and rt_fflush.
#include <cstdio>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/devices/sound_blaster.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "player/sound_cards/sb_probe_data.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "tests/player/sound_cards/sb_driver_fixture.h"
#include "tests/player/sound_cards/sb_test_card.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
namespace state = sb_driver_state;
namespace report = sb_probe_report;
namespace candidates = sb_probe_candidates;

constexpr u32 found = 0x500000;  // port, DMA, IRQ dwords
constexpr u32 flush = 0xF1u;     // noted in the report in place of a flush

class player_sb_probe_test : public player_sb_driver_test {
protected:
    // The base set-up comes first. Each read of the fake clock then moves it on, so a guest loop
    // that polls for a time-out comes to an end.
    void SetUp() override {
        player_sb_driver_test::SetUp();
        fake_clock_read_step = 100;
        // A mark different from -1, so that "not found" can be told from "never written".
        for (u32 i = 0; i < 3; ++i) mem_write32(found + 4 * i, 0x12345678);
    }
    // The report: each line as printed, "<flush>" for each flush.
    std::vector<std::string> lines;
    // The host's snprintf formats with the guest's format string. Two arguments are passed for
    // each line; C ignores those the format does not use, so plain texts and the two-part version
    // line share one path.
    recording_double printf{rt_printf, 0, [this](const recorded_call& call) {
                                char text[256];
                                const std::string format = read_guest_string(call.arguments[0]);
                                std::snprintf(text, sizeof text, format.c_str(), call.arguments[1], call.arguments[2]);
                                lines.push_back(text);
                                regs.eax = static_cast<u32>(lines.back().size());
                            }};
    // The flush goes into the same list as the text, so comparing the list also checks where each
    // flush falls between the lines.
    recording_double fflush{rt_fflush, 0, [this](const recorded_call& call) {
                                EXPECT_EQ(call.registers.eax, rt_zuzi_stdout_stream);
                                lines.push_back("<flush>");
                                regs.eax = 0;
                            }};

    // EAX, EDX and EBX take the addresses for port, DMA and IRQ, ECX the quiet flag; the result is
    // 1 for a complete finding and 0 otherwise. The marks are set first because the arguments
    // overwrite some of them.
    u32 probe(u32 quiet) {
        mark_registers();
        regs.eax = found;
        regs.edx = found + 4;
        regs.ebx = found + 8;
        regs.ecx = quiet;
        // Time slices come from the first back edge on, which lets the card's interrupt arrive
        // while the guest waits for it.
        cycle_budget = 1;
        EXPECT_TRUE(call_guest(player_sb_detect_verbose));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // Signed, because a part that was not found is -1. The order is port, DMA, IRQ.
    static std::vector<i32> findings() {
        return {static_cast<i32>(mem_read32(found)), static_cast<i32>(mem_read32(found + 4)),
                static_cast<i32>(mem_read32(found + 8))};
    }
    static std::string text(u32 address) { return player_image_text(address); }
};

TEST_F(player_sb_probe_test, the_trial_finds_port_220h_irq_7_and_dma_1_and_reports_each_step) {
    port_out8(0x21, 0xB8);
    port_out8(0xA1, 0x00);
    EXPECT_EQ(probe(0), 1u);
    EXPECT_EQ(findings(), (std::vector<i32>{0x220, 1, 7}));
    std::vector<std::string> expected = {text(report::searching_port),
                                         "<flush>",
                                         ".",
                                         "<flush>",
                                         ".",
                                         "<flush>",
                                         " port 220\n",
                                         text(report::reading_version),
                                         "<flush>",
                                         "2.01\n",
                                         text(report::trying_pairs),
                                         "<flush>"};
    // Lines form the outer loop and channels the inner one, each pair announced by a "+" before
    // its trial. Three pairs fail and the fourth answers, which makes four in all.
    for (u32 n = 0; n < 3; ++n) expected.insert(expected.end(), {"+", "<flush>"});  // 5/0, 5/1, 7/0, then 7/1
    expected.insert(expected.end(), {"+", "<flush>", "7 and 1\n"});
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(get_pm_vector(8 + 5), 0u);
    EXPECT_EQ(get_pm_vector(8 + 7), 0u) << "every vector as it was";
    EXPECT_EQ(pic.mask[0], 0xB8);
    EXPECT_EQ(pic.mask[1], 0x00);
    // The channel that answered is closed again too; the probe leaves nothing playing.
    EXPECT_EQ(dma.channels[1].masked, 1);
    // The counter must show repeated interrupts, not a single one.
    EXPECT_GE(static_cast<i32>(mem_read32(state::interrupt_count)), 4);

    // Quiet: the same findings, nothing printed or flushed.
    lines.clear();
    // Marked again, or the second run could pass on the findings of the first.
    for (u32 i = 0; i < 3; ++i) mem_write32(found + 4 * i, 0x12345678);
    EXPECT_EQ(probe(1), 1u);
    EXPECT_EQ(findings(), (std::vector<i32>{0x220, 1, 7}));
    EXPECT_TRUE(lines.empty());
    // lines.clear() empties the list but not the counts of the doubles. The total must still be
    // the 21 entries of the first report, 12 in the list and 9 added after it.
    EXPECT_EQ(printf.count() + fflush.count(), static_cast<u32>(expected.size()));
}

TEST_F(player_sb_probe_test, no_pair_and_no_port_end_the_probe_with_0) {
    // An end mark in first place leaves the list of channels empty, so no pair can be tried.
    mem_write32(candidates::dmas, 0xFFFFFFFF);  // no channel: every line hooked and given back
    EXPECT_EQ(probe(0), 0u);
    // The port found before the failure stays reported; DMA and IRQ become -1.
    EXPECT_EQ(findings(), (std::vector<i32>{0x220, -1, -1}));
    EXPECT_EQ(lines.back(), text(report::no_pair));
    EXPECT_EQ(get_pm_vector(8 + 5), 0u);

    // Another negative value than -1 in first place also leaves the search without a port.
    mem_write32(candidates::ports, 0x80000000);
    lines.clear();
    recorded_port_writes.clear();
    EXPECT_EQ(probe(0), 0u);
    EXPECT_EQ(findings(), (std::vector<i32>{-1, -1, -1}));
    EXPECT_EQ(lines, (std::vector<std::string>{text(report::searching_port), "<flush>", text(report::no_port)}));
    EXPECT_TRUE(recorded_port_writes.empty()) << "no port tried";
}

// The outputs keep their marks here, where a failed search would have stored -1: the buffer is
// asked for before the findings are touched.
TEST_F(player_sb_probe_test, without_a_buffer_nothing_is_written_or_printed) {
    recording_double alloc(player_sound_alloc_conventional, 0, [](const recorded_call&) { regs.eax = 0; });
    EXPECT_EQ(probe(0), 0u);
    EXPECT_EQ(findings(), (std::vector<i32>{0x12345678, 0x12345678, 0x12345678}));
    EXPECT_TRUE(lines.empty());
}

// A 16-bit card: the line and the channel from mixer registers 80h and 81h,
// no vector, mask or DMA port touched.
TEST_F(player_sb_probe_test, a_16_bit_card_names_its_line_and_channel_in_the_mixer) {
    struct row {
        u8 irq_setup, dma_setup;
        u32 result;
        std::vector<i32> findings;
        std::string last_line;
    };
    // The low four bits of 80h name IRQ 2, 5, 7 and 10, and exactly one must be set: F4h gives 7,
    // while 06h, 09h and 00h give none. In 81h bits 0, 1 and 3 name the channel: 22h gives 1, but
    // 20h alone and 03h are refused. The line is settled first, so an unknown line leaves DMA at
    // -1, while an unknown channel keeps the line already found.
    const row rows[] = {
        {0x02, 0x22, 1, {0x220, 1, 5}, "dma 1\n"},
        {0x01, 0x01, 1, {0x220, 0, 2}, "dma 0\n"},
        {0xF4, 0x08, 1, {0x220, 3, 7}, "dma 3\n"},
        {0x08, 0x02, 1, {0x220, 1, 10}, "dma 1\n"},
        {0x06, 0x02, 0, {0x220, -1, -1}, text(report::unknown_irq)},
        {0x00, 0x02, 0, {0x220, -1, -1}, text(report::unknown_irq)},
        {0x09, 0x02, 0, {0x220, -1, -1}, text(report::unknown_irq)},
        {0x04, 0x20, 0, {0x220, -1, 7}, text(report::unknown_dma)},
        {0x04, 0x03, 0, {0x220, -1, 7}, text(report::unknown_dma)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.irq_setup);
        SCOPED_TRACE(r.dma_setup);
        // A new card for each row, with DSP version 4.05, which is what sends the probe to the
        // mixer instead of the trial.
        sb_test_card card(0x220, 4, 5);
        card.mixer[0x80] = r.irq_setup;
        card.mixer[0x81] = r.dma_setup;
        lines.clear();
        recorded_port_writes.clear();
        EXPECT_EQ(probe(0), r.result);
        EXPECT_EQ(findings(), r.findings);
        EXPECT_EQ(lines.back(), r.last_line);
        // The search for the port takes the first seven entries, up to " port 220"; the next five
        // are the version and the start of the mixer's reading.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 12),
                  (std::vector<std::string>{text(report::reading_version), "<flush>", "4.05\n",
                                            text(report::reading_irq), "<flush>"}));
        for (const port_write& w : recorded_port_writes)
            EXPECT_TRUE(w.port >= 0x210 && w.port < 0x230) << "only the cards' ports: " << w.port;
        // The driver's own IRQ word is compared just for complete findings.
        if (r.result) {
            EXPECT_EQ(mem_read16(state::irq), static_cast<u32>(r.findings[2]));
        }
    }
}

TEST_F(player_sb_probe_test, an_irq_of_8_or_more_is_ended_at_both_controllers) {
    // One line and one channel are left to try. The machine's card plays on channel 1 and raises
    // IRQ 7, so 10 with channel 0 stays silent and the probe takes its clean-up path.
    mem_write32(candidates::irqs, 10);
    mem_write32(candidates::irqs + 4, 0xFFFFFFFF);
    mem_write32(candidates::dmas + 4, 0xFFFFFFFF);  // channel 0 only: no answer
    EXPECT_EQ(probe(1), 0u);
    std::vector<port_write> ends;
    // Other port writes are dropped but the order is kept, so the two controllers' commands can be
    // compared as pairs.
    for (const port_write& w : recorded_port_writes)
        if (w.port == 0x20 || w.port == 0xA0) ends.push_back(w);
    const std::vector<port_write> one = {{0x20, 0x62, 0}, {0xA0, 0x62, 0}};
    EXPECT_EQ(ends.size(), 4u) << "before the channel's trial and after the line's";
    EXPECT_EQ(std::vector<port_write>(ends.begin(), ends.begin() + 2), one);
    EXPECT_EQ(std::vector<port_write>(ends.begin() + 2, ends.end()), one);
    EXPECT_EQ(get_pm_vector(8 + 10), 0u);
}

}  // namespace
