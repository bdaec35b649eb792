// Start-up and shut-down of the GUS driver: on the bare machine (no card:
// the sound system's start leaves the GUS stream off after the detection's
// 28 reads) and on the test card (ports, reset, latches, vectors, masks,
// pans, memory), with the channel-count bounds and the pan arithmetic.
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "player/sound/entries.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_channel_record.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_level_table.h"
#include "tests/player/sound_cards/gus_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

// Counts the reads of one port, answering them as the machine does where
// no device is: FFh, writes lost.
u32 watched_port, watched_reads;
bool watch_claims(u16 port) { return port == watched_port; }
u8 watch_in8(u16) {
    ++watched_reads;
    return 0xFF;
}
void watch_out8(u16, u8) {}
constexpr port_device read_watch = {watch_claims, watch_in8, watch_out8};

std::vector<u32> outs;
// Only the port number is kept, since the test below asks which ports were written and not with
// what.
void record_out(u32, u16 port, u32) { outs.push_back(port); }

class gus_start_up_test : public gus_fixture {
protected:
    // player_gus_init with the stack arguments: second DMA channel, first
    // and second interrupt line.
    u32 init(u32 channels, u32 spread, u32 base = gus_base, u32 dma1 = 1, u32 dma2 = 3, u32 line1 = 5, u32 line2 = 11) {
        // The three stacked words are listed last argument first, and the 12 passed to call_guest
        // is their size in bytes. EDX and EBX carry inputs and are left out of the preserved
        // check.
        push_arguments({line2, line1, dma2});
        regs.eax = channels;
        regs.edx = spread;
        regs.ebx = base;
        regs.ecx = dma1;
        EXPECT_TRUE(call_guest(player_gus_init, 12));
        EXPECT_EQ(regs.ecx, dma1);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(gus_start_up_test, on_the_real_host_the_gus_stream_stays_off_after_28_reads) {
    set_guest_environment({"PATH=C:\\"});
    using namespace sound_device_settings;
    mem_write32(gus_voices, 14);
    mem_write32(gus_port, gus_base);
    mem_write32(gus_value_2, 1);
    mem_write32(gus_value_3, 3);
    mem_write32(gus_irq, 5);
    mem_write32(gus_second_irq, 11);
    const pic_state pic_before = pic;
    watched_port = gus_base + 0x107;
    watched_reads = 0;
    outs.clear();
    plug_port_device(&read_watch);
    set_port_observer(record_out);
    call(player_sound_init, 256);
    // Both hooks come off before the checks, so the peek at the end meets the bare machine and
    // adds nothing to the counts.
    set_port_observer(nullptr);
    plug_port_device(nullptr);
    EXPECT_EQ(regs.eax, 256u);
    // Each delay is seven reads of this port, so 4 x 7 = 28, and each peek reads it once more.
    EXPECT_EQ(watched_reads, 28u + 4) << "the four delays of the detection, then the memory test's four peeks";
    EXPECT_EQ(pic.mask[0], pic_before.mask[0]);
    EXPECT_EQ(pic.mask[1], pic_before.mask[1]);
    // IRQ 5 arrives on vector 0x08 + 5 and IRQ 11 on 0x70 + 3; 0 means that nothing was hooked.
    EXPECT_EQ(get_pm_vector(0x0D), 0u);
    EXPECT_EQ(get_pm_vector(0x73), 0u);
    for (u32 port : outs) {
        EXPECT_NE(port, gus_base) << "no mix control";
        EXPECT_NE(port, gus_base + 0xB) << "no latch";
        EXPECT_NE(port, 0x21u);
        EXPECT_NE(port, 0xA1u);
    }
    EXPECT_EQ(mem_read32(voice_count), 28u) << "the settings stay as written";
    EXPECT_EQ(mem_read32(dram_port), gus_base + 0x107);
    call(player_gus_peek, 0);
    EXPECT_EQ(regs.eax, 0xFFu);
}

TEST_F(gus_start_up_test, a_channel_count_outside_7_to_16_writes_nothing) {
    // The nearest counts on either side of the range, then 0 and a value that is too small when
    // signed and too large when unsigned.
    for (u32 channels : {6u, 17u, 0u, 0xFFFFFFFFu}) {
        guest_memory_snapshot snapshot(0x420000, 0x430000);
        EXPECT_EQ(init(channels, 0), 0u) << channels;
        EXPECT_EQ(snapshot.writes_outside({}), "");
    }
}

TEST_F(gus_start_up_test, the_card_is_found_reset_latched_hooked_unmasked_panned_and_measured) {
    struct row {
        u32 channels, kb;
        u16 active_voices;
    };
    // Each channel has two voices, and register 0Eh takes the highest voice number with the top
    // two bits set: 7 channels give 13 | 0xC0 = 0xCD, 16 give 31 | 0xC0 = 0xDF.
    for (const row& r : {row{7, 256, 0xCD}, row{16, 1024, 0xDF}}) {
        SCOPED_TRACE(r.channels);
        gus_card& c = plug_card(r.kb);
        // Ports, masks, levels and hook all start from values the start-up must change, so a
        // skipped step shows up as a stale value. The loop counts on the port words lying in a row
        // from base_port to dram_port.
        for (u32 word = base_port; word <= dram_port; word += 4) mem_write32(word, 0);
        pic.mask[0] = pic.mask[1] = 0xFF;
        for (u32 i = 0; i < 512; ++i) mem_write32(working_levels + 4 * i, 0);
        mem_write32(dma_done_hook, 0x40aaaa);
        EXPECT_EQ(init(r.channels, 64), 1u);
        EXPECT_EQ(mem_read32(voice_count), 2 * r.channels);
        EXPECT_EQ(mem_read32(dma_done_hook), 0u);
        EXPECT_EQ(mem_read32(working_levels + 4 * 300), mem_read32(gus_level_table::at(300)));
        EXPECT_EQ(mem_read32(memory_size), r.kb * 1024);
        const std::pair<u32, u32> ports[] = {
            {base_port, 0x240},         {midi_data_port, 0x341},       {midi_control_port, 0x340},
            {voice_select_port, 0x342}, {register_select_port, 0x343}, {data16_port, 0x344},
            {data8_port, 0x345},        {irq_status_port, 0x246},      {delay_port, 0x347},
            {mix_control_port, 0x240},  {latch_port, 0x24B},           {dram_port, 0x347},
        };
        for (auto [word, port] : ports) EXPECT_EQ(mem_read32(word), port) << std::hex << word;
        EXPECT_EQ(c.global_register(0x0E), r.active_voices);
        EXPECT_EQ(c.global_register(0x4C), 7);
        EXPECT_EQ(c.mix_control(), 0x09) << "line out on, line in off, latches on";
        EXPECT_EQ(get_pm_vector(0x0D), player_gus_enter_irq1_address);
        EXPECT_EQ(get_pm_vector(0x73), player_gus_enter_irq2_address);
        EXPECT_EQ(pic.mask[0], 0xFF & ~0x20 & ~0x04) << "line 5 and the cascade";
        EXPECT_EQ(pic.mask[1], 0xFF & ~0x08) << "line 11";
        for (u32 v = 0; v < 2 * r.channels; ++v) {
            // Both voices of a channel share a side, in a pattern of four channels: left, right,
            // right, left. The spread of 64 is four positions either way from the middle 8, hence
            // 4 and 12.
            const u32 c4 = (v / 2) % 4;
            EXPECT_EQ(c.voice_register(v, 0x0C), c4 == 1 || c4 == 2 ? 12 : 4) << v;
            EXPECT_EQ(c.voice_register(v, 0x00), 3);
        }
        for (u32 n = 0; n < r.channels; ++n)
            EXPECT_EQ(mem_read32(gus_channel_record::at(n) + gus_channel_record::period), 113u);

        // Shut-down: voices stopped, lines masked, vectors back, 14 voices.
        c.clear_log();
        // init() left the spread in EDX, so the marker goes back in for the preserved check after
        // the shut-down.
        regs.edx = register_marker(reg_edx);
        call(player_gus_shutdown);
        EXPECT_EQ(mem_read32(voice_count), 14u);
        EXPECT_EQ(c.global_register(0x0E), 0xCD);
        EXPECT_EQ(c.mix_control(), 0x0B) << "line out off";
        EXPECT_EQ(get_pm_vector(0x0D), 0u);
        EXPECT_EQ(get_pm_vector(0x73), 0u);
        EXPECT_EQ(pic.mask[0] & 0x20, 0x20);
        EXPECT_EQ(pic.mask[0] & 0x04, 0) << "line 2 is never masked";
        EXPECT_EQ(pic.mask[1] & 0x08, 0x08);
        // The last voice is 13 with 7 channels and 31 with 16. Stopping writes its register 00h
        // twice, and the reset that follows writes it once more for voices 0 to 13 only.
        EXPECT_EQ(c.values_written(0x00, 2 * r.channels - 1).size(), r.channels == 7 ? 3u : 2u)
            << "stopped, then reset when among the 14";
        for (u32 v = 0; v < 14; ++v) EXPECT_EQ(c.voice_register(v, 0x0C), 7);
        EXPECT_TRUE(preserved({reg_edx}));
    }
}

TEST_F(gus_start_up_test, the_reset_runs_in_the_cards_order_with_interrupts_off) {
    gus_card& c = plug_card();
    mem_write32(voice_count, 14);
    c.set_voice_register(3, 0x0C, 2);
    c.fill_dram(0x77);
    regs.if_ = 1;
    call(player_gus_reset_card);
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(regs.if_, 1);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const std::vector<std::string> log = c.register_log();
    // The first four entries are two pokes that clear card bytes 0 and 1, which is why byte 2
    // below still holds 0x77. Then 4Ch goes to 0 and to 1, and the DMA, timer and sampling
    // controls are cleared before the voice count is set.
    const std::vector<std::string> head = {"43=0000", "44=0000", "43=0001", "44=0000", "4c=0000",
                                           "4c=0001", "41=0000", "45=0000", "49=0000", "0e=00cd"};
    // Ten entries of head, 14 writes for each of 14 voices and the closing 4Ch make 207. The
    // assert ends the test here, since the iterators below would run past a shorter log.
    ASSERT_GE(log.size(), head.size() + 14 * 14 + 1);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + head.size()), head);
    const std::vector<std::string> voice3 = {"v03 00=0003", "v03 0d=0003", "v03 01=0400", "v03 02=0000", "v03 03=0000",
                                             "v03 04=0000", "v03 05=0000", "v03 06=0001", "v03 07=0010", "v03 08=00e0",
                                             "v03 09=0000", "v03 0a=0000", "v03 0b=0000", "v03 0c=0007"};
    // The reset finishes one voice before it goes to the next, so voice 3 begins at entry 10 + 3 *
    // 14 = 52.
    const auto first = log.begin() + static_cast<long>(head.size() + 3 * voice3.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(voice3.size())), voice3);
    EXPECT_EQ(log.back(), "4c=0007");
    EXPECT_EQ(c.dram(0), 0);
    EXPECT_EQ(c.dram(1), 0);
    EXPECT_EQ(c.dram(2), 0x77);
    EXPECT_EQ(mem_read32(timer_control_image), 0u);
}

TEST_F(gus_start_up_test, pan_values_and_the_spread) {
    gus_card& c = plug_card();
    // The position is 8 + value / 16, with the division truncating toward 0 and the result held to
    // 15: -17 gives 8 - 1 = 7, -15 gives 8, and 200 gives 20, cut to 15.
    for (auto [value, position] : {std::pair{0, 8}, {-128, 0}, {127, 15}, {200, 15}, {-17, 7}, {-15, 8}}) {
        call(player_gus_set_voice_pan, 9, static_cast<u32>(value));
        EXPECT_EQ(c.voice_register(9, 0x0C), position) << value;
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    mem_write32(voice_count, 14);
    regs.edx = register_marker(reg_edx);
    call(player_gus_set_pan_spread, 64);
    const u16 expected[14] = {4, 4, 12, 12, 12, 12, 4, 4, 4, 4, 12, 12, 12, 12};
    for (u32 v = 0; v < 14; ++v) EXPECT_EQ(c.voice_register(v, 0x0C), expected[v]) << v;
    call(player_gus_set_pan_spread, 0);
    for (u32 v = 0; v < 14; ++v) EXPECT_EQ(c.voice_register(v, 0x0C), 8);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_start_up_test, the_channel_records_reset_for_half_the_voices) {
    for (u32 voices : {14u, 32u}) {
        // 16 records of 12 bytes, and one word more that is the first of working_levels; the check
        // after the loop shows that the reset stops before it.
        fill_guest_memory(0x5A, gus_channel_record::first, 16 * 12 + 4);
        mem_write32(voice_count, voices);
        call(player_gus_reset_channels);
        for (u32 n = 0; n < 16; ++n) {
            const u32 record = gus_channel_record::at(n);
            const bool reset = n < voices / 2;
            EXPECT_EQ(mem_read32(record + gus_channel_record::volume), reset ? 0u : 0x5A5A5A5Au) << n;
            EXPECT_EQ(mem_read32(record + gus_channel_record::period), reset ? 113u : 0x5A5A5A5Au);
            EXPECT_EQ(mem_read32(record + gus_channel_record::toggle), reset ? 0u : 0x5A5A5A5Au);
        }
        EXPECT_EQ(mem_read32(working_levels), 0x5A5A5A5Au);
    }
}

TEST_F(gus_start_up_test, the_memory_test_keeps_the_cards_bytes) {
    gus_card& c = plug_card(256);
    c.fill_dram(0x42);
    call(player_gus_test_memory);
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(c.dram(0), 0x42);
    EXPECT_EQ(c.dram(1), 0x42);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Dropping the card leaves the bare machine, where the detection must find nothing.
    card.reset();
    call(player_gus_detect);
    EXPECT_EQ(regs.eax, 0u);
}

}  // namespace
