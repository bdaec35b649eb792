// The sound library's parts together on the fake clock, with the real
// retrace timer, interval timer, interrupt controller, DSP and DMA models,
// loaders, mixer and Sound Blaster driver: the PC speaker and the mixer
// on the Sound Blaster started by player_sound_init, a sound file of four
// chunks loaded through DOS, a one-cycle loop heard through the ring and
// measured by sox while the speaker follows its pattern tick by tick, all
// sounds discarded, and the shutdown leaving the timer as found.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/pit.h"
#include "host/devices/sound_mixer.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_sample_record.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/sound_block_table.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_name_table.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound/speaker_pattern.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "tests/player/player_image.h"
#include "tests/player/ring_note.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/sound/sound_file_writer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"

namespace {

using namespace zuzi;
namespace settings = sound_device_settings;

constexpr u32 name_address = 0x610000, arena = 0x700000, arena_size = 0x100000;
constexpr u32 loop_bytes = 32;
constexpr u8 sb_vector = 0x0f;  // IRQ 7
// The pattern: eight steps, the loop from step 3, a rest at step 5.
const std::vector<u32> pattern_steps = {0x10000, 0x20000, 0x18000, 0x10000, 0x8000, speaker_pattern::rest,
                                        0x30000, 0x20000};
constexpr u32 pattern_loop = 3;
constexpr u32 refills_per_second = 20;

std::vector<u8> one_cycle() {
    std::vector<u8> bytes;
    for (u32 i = 0; i < loop_bytes; ++i)
        bytes.push_back(static_cast<u8>(std::lround(120 * std::sin(2 * std::numbers::pi * i / loop_bytes))));
    return bytes;
}

class sound_library_scene_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        write_player_image_data();
        map_drives(folders.game, folders.save);
        mem_write32(settings::sb_port, 0x220);
        mem_write32(settings::sb_dma_channel, 1);
        mem_write32(settings::sb_irq, 7);
        mem_write32(settings::sb_mixer_rate_index, 3);
        mem_write32(settings::sb_mixer_voices, 4);
        mem_write32(settings::speaker_voices, 1);
        folder_ = make_test_folder("sound_library_scene");
        fake_clock_read_step = 100;  // the clock moves on while the driver polls
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        unmap_drives();
        player_interrupts_fixture::TearDown();
    }

    temp_folders folders;
    std::string folder_;
};

TEST_F(sound_library_scene_test, speaker_and_mixer_play_a_loaded_file_then_everything_is_discarded_and_stopped) {
    const u32 vector_before = get_pm_vector(8);
    // 1. The speaker and the mixer on the Sound Blaster, twenty refills a
    // second.
    regs.eax = sound_device::sb_mixer;
    regs.edx = refills_per_second;
    ASSERT_TRUE(call_guest(player_sound_set_refill_rate));
    regs.eax = sound_device::speaker | sound_device::sb_mixer;
    cycle_budget = 1;  // time slices while the driver tests the card's line
    ASSERT_TRUE(call_guest(player_sound_init));
    ASSERT_EQ(regs.eax, 0u) << "both started";
    EXPECT_EQ(mem_read32(sound_active_mask), sound_device::speaker | sound_device::sb_mixer);
    EXPECT_EQ(get_pm_vector(8), retrace_timer_isr_address);
    EXPECT_EQ(pit.divisor, 5965u) << "200 Hz";
    EXPECT_EQ(mem_read32(retrace_timer_client::at(1) + retrace_timer_client::routine), player_speaker_tick_address);
    EXPECT_EQ(mem_read32(sound_stream_hooks::sb_refill_callback), player_mixer_sb_refill_address);
    EXPECT_EQ(get_pm_vector(sb_vector), player_sb_auto_isr_address);

    // 2. A sound file of a packed sample, a raw one, a block and a pattern.
    mem_write32(sound_arena::base, arena);
    mem_write32(sound_arena::cursor, arena);
    mem_write32(sound_arena::size, arena_size);
    const std::string file = sample_chunk({"packed", 6, {0x21, 0x43, 0x65}, true}) +
                             sample_chunk({"cycle", 0, one_cycle()}) + block_chunk({"bank", 2, "block data"}) +
                             speaker_chunk({"tune", 0x10000, static_cast<i32>(pattern_steps.size()),
                                            static_cast<i32>(pattern_loop), pattern_steps});
    write_file(folders.save + "/SCENE.SND", file);
    write_guest_string(name_address, "C:\\SCENE.SND");
    regs.eax = name_address;
    ASSERT_TRUE(call_guest(load_sound_file));
    ASSERT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 3u) << "packed, cycle, tune";
    EXPECT_EQ(mem_read32(name_table_b::count), 1u);
    EXPECT_NE(mem_read32(sound_block_table::first), 0u);
    const u32 packed_block = mem_read32(mixer_sample_table::first), cycle = mem_read32(mixer_sample_table::first + 4);
    ASSERT_NE(packed_block, 0u);
    ASSERT_NE(cycle, 0u);
    const u32 tune = speaker_pattern_table::at(2);
    ASSERT_NE(mem_read32(tune + speaker_pattern::first_step), 0u);

    // 3. The cycle on mixer voice 0 at volume 64 and period 428; the tune on
    // speaker voice 0 (sound number 3) at 440 Hz.
    const u32 voice = mixer_instance::voice(mixer_instance::sb, 0);
    mem_write32(voice + mixer_voice::segment_start, mem_read32(cycle + mixer_sample_record::sample_start));
    mem_write32(voice + mixer_voice::segment_end, mem_read32(cycle + mixer_sample_record::sample_end));
    mem_write32(voice + mixer_voice::segment_start + 4, mem_read32(cycle + mixer_sample_record::loop_start));
    mem_write32(voice + mixer_voice::segment_end + 4, mem_read32(cycle + mixer_sample_record::loop_end));
    mem_write8(voice + mixer_voice::volume, 64);
    regs.eax = 0;
    regs.edx = 428;
    ASSERT_TRUE(call_guest(player_mixer_sb_set_period));
    regs.eax = 0;
    regs.edx = 3;
    regs.ebx = 64;
    regs.ecx = 8136;
    ASSERT_TRUE(call_guest(player_speaker_play));
    recorded_port_writes.clear();

    // 4. Two seconds of time slices: timer and Sound Blaster interrupts as
    // the clock moves, the ring collected from the second refill on.
    std::vector<i16> left;
    const u32 interrupts_before = mem_read32(sb_driver_state::interrupt_count);
    u32 read_at = sample_ring.write;
    ASSERT_TRUE(
        bounded_wait("two seconds of the ring from the second card interrupt on", {.guest_us = 10'000'000}, [&] {
            while (left.size() < 2 * mix_rate) {
                fake_clock_now += 500;
                time_slice();
                for (; read_at != sample_ring.write; ++read_at)
                    if (mem_read32(sb_driver_state::interrupt_count) - interrupts_before >= 2)
                        left.push_back(sample_ring.frames[read_at & (sample_ring_frames - 1)][0]);
            }
        }));
    EXPECT_GE(mem_read32(sb_driver_state::interrupt_count) - interrupts_before, 2 * refills_per_second);

    // The ring measured: the note of period 428 over a 32-byte cycle.
    const double note = 3579968.0 / 428 / loop_bytes;
    EXPECT_NEAR(low_note_frequency(folder_, left), note, note / 100);

    // The speaker's trace: one tick per timer interrupt, each the pattern's
    // next step (the gate shut for the rest), the loop from step 3.
    std::vector<i32> ticks;  // PIT count, -1 for a closed gate
    for (std::size_t i = 0; i < recorded_port_writes.size(); ++i) {
        const port_write& w = recorded_port_writes[i];
        if (w.port != 0x61) continue;
        EXPECT_EQ(w.interrupt_flag, 0) << "inside the timer's handler";
        if (w.value == 0x20) {
            ticks.push_back(-1);
            continue;
        }
        ASSERT_EQ(w.value, 0x23u);
        ASSERT_LT(i + 3, recorded_port_writes.size());
        EXPECT_EQ(recorded_port_writes[i + 1], (port_write{0x43, 0xb6, 0}));
        ticks.push_back(static_cast<i32>(recorded_port_writes[i + 2].value | recorded_port_writes[i + 3].value << 8));
    }
    ASSERT_GT(ticks.size(), 380u) << "200 ticks a second";
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        const std::size_t step =
            t < pattern_steps.size() ? t : pattern_loop + (t - pattern_loop) % (pattern_steps.size() - pattern_loop);
        const u32 s = pattern_steps[step];
        const i32 expected = s == speaker_pattern::rest ? -1 : static_cast<i32>(1193180 / ((440ll * s) >> 16));
        ASSERT_EQ(ticks[t], expected) << "tick " << t << ", step " << step;
    }

    // 5. Everything discarded; the devices keep running.
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(player_sound_discard_all));
    EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
    EXPECT_EQ(mem_read32(name_table_b::count), 0u);
    for (u32 i = 0; i < speaker_pattern_table::count; ++i)
        ASSERT_EQ(mem_read32(speaker_pattern_table::at(i) + speaker_pattern::first_step), 0u) << i;
    EXPECT_EQ(mem_read32(mixer_sample_table::first + 4), 0u);
    EXPECT_EQ(mem_read32(sound_arena::cursor), arena);

    // 6. The shutdown: vector 8 as found, the timer closed, the BIOS rate.
    ASSERT_TRUE(call_guest(player_sound_shutdown));
    EXPECT_EQ(get_pm_vector(sb_vector), 0u);
    EXPECT_EQ(pic.mask[0] & 0x80, 0x80) << "IRQ 7 masked";
    EXPECT_EQ(mem_read32(sound_active_mask), 0u);
    EXPECT_EQ(get_pm_vector(8), vector_before);
    EXPECT_EQ(mem_read32(retrace_timer_state::open_count), 0u);
    EXPECT_EQ(pit.divisor, 65536u);
    EXPECT_EQ(mem_read32(sound_stream_hooks::sb_refill_callback), 0u);
}

}  // namespace
