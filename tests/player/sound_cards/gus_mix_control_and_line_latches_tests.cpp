// The six mix-control switches and the latch programming, as the test card
// sees them: the image, its writes to the mix control and the latches.
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/player_image.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;
using port_write = gus_card::port_write;

class gus_mix_control_test : public gus_fixture {};

TEST_F(gus_mix_control_test, each_switch_changes_one_bit_of_the_image_and_writes_it) {
    gus_card& c = plug_card();
    struct row {
        recompiled_fn* fn;
        u8 before, after;
    };
    // Line in and line out are off when their bits, 0x01 and 0x02, are set, while the microphone
    // is on when 0x04 is set; so enabling a line clears a bit. The first five rows follow on from
    // each other, and the last starts from 0xFD to show that the upper bits are kept.
    const row rows[] = {
        {&player_gus_disable_line_out, 0x09, 0x0B}, {&player_gus_enable_mic_in, 0x0B, 0x0F},
        {&player_gus_enable_line_out, 0x0F, 0x0D},  {&player_gus_enable_line_in, 0x0D, 0x0C},
        {&player_gus_disable_line_in, 0x0C, 0x0D},  {&player_gus_disable_mic_in, 0xFD, 0xF9},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.after);
        c.clear_log();
        mem_write32(mix_control_image, r.before);
        regs.if_ = 1;
        call(*r.fn);
        EXPECT_EQ(mem_read32(mix_control_image), r.after);
        EXPECT_EQ(regs.eax, r.after);
        // The whole log is compared, so the switch must write the mix control exactly once and
        // touch no other register.
        EXPECT_EQ(c.register_log(), std::vector<std::string>{"mix=" + [&] {
                      char t[3];
                      std::snprintf(t, sizeof t, "%02x", r.after);
                      return std::string(t);
                  }()});
        EXPECT_EQ(regs.if_, 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(gus_mix_control_test, the_latches_get_both_settings_in_the_cards_order) {
    gus_card& c = plug_card();
    struct row {
        u32 d1, d2, i1, i2;
        u8 dma, irq;
    };
    // The codes come from the image's own tables, so the test checks how they are combined and not
    // what they are.
    const u8 code_dma1 = player_image::dma_channels[1].gus_dma_latch,
             code_dma3 = player_image::dma_channels[3].gus_dma_latch;
    const u8 code_irq5 = player_image::gus_irq_latch(5), code_irq11 = player_image::gus_irq_latch(11);
    // The first setting sits in the low three bits and the second three bits higher. Equal
    // settings give the first code with 0x40 in place of a second one. Two interrupt lines of 0
    // are the exception: their code goes into both places, and n * 9 is n | n << 3.
    const row rows[] = {
        {1, 3, 5, 11, static_cast<u8>(code_dma1 | code_dma3 << 3), static_cast<u8>(code_irq5 | code_irq11 << 3)},
        {1, 1, 5, 5, static_cast<u8>(code_dma1 | 0x40), static_cast<u8>(code_irq5 | 0x40)},
        {1, 0, 0, 0, code_dma1, static_cast<u8>(player_image::gus_irq_latch(0) * 9)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.irq);
        c.clear_log();
        mem_write32(mix_control_image, 0x02);
        regs.if_ = 1;
        call(player_gus_program_latches, r.d1, r.d2, r.i1, r.i2);
        const u32 m = 0x02;
        // Each entry is width, port and value. Port base + 0xB reaches the DMA latch while mix bit
        // 0x40 is clear and the interrupt latch while it is set, so each latch write depends on
        // the mix write before it.
        const std::vector<port_write> expected = {
            {1, gus_base + 0xF, 5},     {1, gus_base, m},           {1, gus_base + 0xB, 0},
            {1, gus_base + 0xF, 0},     {1, gus_base, m},           {1, gus_base + 0xB, r.dma | 0x80u},
            {1, gus_base, m | 0x40},    {1, gus_base + 0xB, r.irq}, {1, gus_base, m},
            {1, gus_base + 0xB, r.dma}, {1, gus_base, m | 0x40},    {1, gus_base + 0xB, r.irq},
            {1, gus_base + 0x102, 0},   {1, gus_base, m | 9},       {1, gus_base + 0x102, 0},
        };
        EXPECT_EQ(c.port_writes(), expected);
        EXPECT_EQ(c.dma_control(), r.dma);
        EXPECT_EQ(c.irq_control(), r.irq);
        // The image ends as 0x02 | 9 = 0x0B: the 0x40 used for selecting a latch must not stay in
        // it.
        EXPECT_EQ(mem_read32(mix_control_image), m | 9);
        EXPECT_EQ(regs.if_, 1);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
