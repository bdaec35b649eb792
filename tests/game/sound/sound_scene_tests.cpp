// The sound driver as a run hears it: sound_init with the system's own
// environment finds the machine's Sound Blaster (DSP 2.01 at 220h, IRQ 7,
// DMA 1), locks the mixer and four sample buffers, reads four bank files of
// sox-made samples from the game folder and starts the output; play_sound
// starts a one-second 1000-Hz sine. From there on everything runs on the
// fake clock through the real time slice, interrupt controller, DSP, 8237,
// mixing loops and sample ring: the ring written as WAV is measured with
// sox, alone, under a CD track (a 250-Hz tone from sox and oggenc on an
// xorriso image) and after a restart at another rate; the computer player's
// worst-case aim search leaves no gap in it. Last the film between rounds: play_movie
// runs a child in the video player's place that takes and fills all the DOS
// memory it can get, and the game's blocks and its sound come through.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/file_loader_strings.h"
#include "game/system/entries.h"
#include "game/system/packed_file.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/dos/program_exec.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "tests/game/ai/open_field.h"
#include "tests/game/sound/bank_files.h"
#include "tests/game/sound/sound_doubles.h"
#include "tests/game/sound/sound_scene_disc.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/sound_files.h"
#include "tests/support/test_disc.h"

namespace {
using namespace krnx;
namespace sds = sound_driver_state;

constexpr u32 dsp_write_port = 0x22C, dma_address_port = 0x02;
constexpr i32 cd_track = 2;  // the first audio track: KRANX1.OGG
const char* const bank_names[4] = {"SCENEA", "SCENEB", "SCENEC", "SCENED"};

// The bytes written to the DSP's command port while a test watches, and
// the count of writes to channel 1's address register (two for each block
// the handler gives the card).
std::vector<u8> dsp_bytes;
u32 dma_address_writes = 0;
void note_dsp_byte(u32, u16 port, u32 value) {
    if (port == dsp_write_port) dsp_bytes.push_back(static_cast<u8>(value));
    if (port == dma_address_port) ++dma_address_writes;
}

// The game folder of the scene: the four bank files (sample 0 of the first
// the one-second sine, each bank's samples its own) and the CD image with
// its Ogg track beside it.
struct scene_files {
    temp_folders folders;
    std::string image() const { return folders.game + "/KRANX.ISO"; }
};
scene_files* files;

void make_scene_files() {
    files = new scene_files;
    const std::string& game = files->folders.game;
    make_folders(game + "/SND");
    const std::vector<std::string> tones[4] = {
        {"1 sine 1000 gain -n", "0.1 square 300"}, {"0.2 sine 500"}, {"0.2 sine 700"}, {"0.2 sine 900"}};
    for (u32 b = 0; b < 4; ++b) {
        std::vector<std::vector<u8>> samples;
        for (const std::string& effects : tones[b]) samples.push_back(sox_tone(files->folders.root, effects));
        save_bytes(game + "/SND/" + bank_names[b] + ".BNK", bank_image(samples));
    }
    make_test_disc(game, files->folders.root + "/disc", write_scene_disc_tree, scene_disc_tracks, "KRANX_SOUND_SCENE");
}

// The left channel of the ring as sox measures it: its spectrum, the power
// of 4096-point windows summed per bin, and the rough frequency.
struct measured {
    double rough_frequency = 0;
    std::vector<spectrum_bin> spectrum;
};
#if defined(_WIN32)
// No sox runs under Wine: the same figures worked out here, the spectrum as
// sox's (Hann windows of 4096 points, one after the other), the rough
// frequency from the upward zero crossings.
measured measure(const std::vector<i16>& left, const std::string&) {
    measured m;
    m.spectrum = computed_spectrum(left, mix_rate);
    std::vector<std::size_t> ups;
    for (std::size_t i = 1; i < left.size(); ++i)
        if (left[i - 1] < 0 && left[i] >= 0) ups.push_back(i);
    if (ups.size() > 1)
        m.rough_frequency =
            static_cast<double>(ups.size() - 1) * mix_rate / static_cast<double>(ups.back() - ups.front());
    return m;
}
#else
measured measure(const std::vector<i16>& left, const std::string& name) {
    const std::string path = files->folders.root + "/" + name + ".wav";
    EXPECT_TRUE(write_wav(path, left, mix_rate));
    const sox_stats stats = sox_stat(path);
    EXPECT_TRUE(stats.valid);
    return {stats.rough_frequency, sox_spectrum(path)};
}
#endif

double peak_level(const std::vector<i16>& left, std::size_t from, std::size_t to) {
    i32 peak = 0;
    for (std::size_t i = from; i < to && i < left.size(); ++i) peak = std::max(peak, std::abs(i32{left[i]}));
    return peak;
}

class sound_scene_test : public game_fixture {
protected:
    static void SetUpTestSuite() { make_scene_files(); }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    void SetUp() override {
        game_fixture::SetUp();
        ASSERT_TRUE(file_exists(files->image())) << "no CD image of the scene";
        ASSERT_TRUE(start_program_run(files->folders.game, files->folders.save, files->image()));
        start_interrupts_on_fake_clock(fake_clock_now);
        image_end = krnx_initial_esp;  // the game's image ends at its stack top; the heap's arenas lie above it
        dpmi_memory_init();
        rt_reset_state();
        build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
        regs.if_ = 1;
        pic.mask[0] = 0xB8;
        // The game's data the driver reads.
        write_guest_string(sb_state::sb_environment_name, "BLASTER");
        mem_write32(sb_state::sb_max_dsp_version, 0x302);
        write_guest_string(file_loader_strings::read_mode, "rb");
        write_guest_string(packed_file::magic_string, "PACK");
        mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
        write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
        write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
        for (u32 b = 0; b < 4; ++b) write_guest_string(bank_name_record::at(b), bank_names[b]);
        mem_write32(settings_image::effects_volume_option, 10);
        mem_write32(game_options_block::menu_open_flag, 0);
        mem_write32(menu_driver_words::quiet_flag, 0);
        mem_write32(sds::last_voice, 7);
        saved_level = log_level;
        log_level = 2;
        dsp_bytes.clear();
        set_port_observer(note_dsp_byte);
    }
    void TearDown() override {
        set_port_observer(nullptr);
        log_level = saved_level;
        end_program_run();
        game_fixture::TearDown();
    }

    u32 init(u32 rate) {
        regs.eax = rate;
        EXPECT_TRUE(call_guest(sound_init));
        return regs.eax;
    }
    static void call(recompiled_fn fn) { ASSERT_TRUE(call_guest(fn)); }
    static void play(u32 sample, u32 pan, u32 volume, u32 creature) {
        regs.eax = sample;
        regs.edx = pan;
        regs.ebx = volume;
        regs.ecx = creature;
        ASSERT_TRUE(call_guest(play_sound));
    }
    // n frames of the ring's left channel as the machine plays them: the
    // mixer's frames due on the fake clock and a time slice every 2 frames,
    // which delivers the card's interrupts to the driver.
    static std::vector<i16> play_frames(u32 n) {
        std::vector<i16> left;
        while (left.size() < n) {
            const std::vector<i16> frames = mix_frames(2);
            for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
            time_slice();
        }
        return left;
    }
    // The bank files the DOS layer opened since the capture began, each once.
    std::set<std::string> banks_opened() const {
        std::set<std::string> names;
        for (const std::string& line : capture.lines()) {
            const auto at = line.find("dos open \"C:\\SND\\");
            if (at != std::string::npos) names.insert(line.substr(at + 17, line.find('"', at + 17) - at - 17));
        }
        return names;
    }
    // The highest byte of the blocks in the two half buffers.
    static u32 peak_block_byte() {
        u32 peak = 0;
        for (u32 half = 0; half < 2; ++half)
            for (u32 i = 0; i < mem_read32(sds::block_frames); ++i)
                peak = std::max<u32>(peak, mem_read8(mem_read32(sds::dma_halves + 4 * half) + i));
        return peak;
    }

    interrupt_doubles runtime;
    stream_doubles streams;
    log_capture capture;
    u32 saved_level = 0;
};

// One second of the sine and what follows it: 1000 Hz within 1 %, loud
// throughout its second and silent after it.
void expect_one_second_of_1000_hz(const std::vector<i16>& left, const std::string& name) {
    ASSERT_GE(left.size(), mix_rate * 6 / 5);
    const std::vector<i16> tone(left.begin() + mix_rate / 20, left.begin() + mix_rate * 19 / 20);
    const measured m = measure(tone, name);
    // The strongest bin of sox's spectrum (10.8 Hz wide); the zero-crossing
    // estimate takes in the images of the DSP's rate, strong at 12 kHz.
    EXPECT_NEAR(peak_frequency(m.spectrum), 1000, 10);
    for (u32 ms = 50; ms < 950; ms += 10)
        ASSERT_GT(peak_level(left, mix_rate * ms / 1000, mix_rate * (ms + 10) / 1000), 4000) << "at " << ms << " ms";
    EXPECT_EQ(peak_level(left, mix_rate * 21 / 20, left.size()), 0) << "silent after the second";
}

TEST_F(sound_scene_test, the_driver_finds_the_card_reads_the_banks_and_plays_a_second_of_1000_hz) {
    const u32 conventional_free = pool_total_free(conventional_pool);
    EXPECT_EQ(init(15000), 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(sb_state::sb_in_use), 1u);
    EXPECT_EQ(mem_read32(sb_state::sb_base_port), 0x220u);
    EXPECT_EQ(mem_read32(sb_state::sb_mono), 1u);
    EXPECT_EQ(get_pm_vector(0x0F), sb_isr_address);
    EXPECT_EQ(pic.mask[0], 0x38) << "IRQ 7 unmasked";
    EXPECT_EQ(banks_opened(), (std::set<std::string>{"SCENEA.BNK", "SCENEB.BNK", "SCENEC.BNK", "SCENED.BNK"}));
    for (u32 b = 0; b < 4; ++b) {
        const u32 buffer = mem_read32(sds::sample_buffer_table + 4 * b);
        EXPECT_GE(buffer, extended_pool.start) << b;
        const std::vector<u8> file = load_bytes(files->folders.game + "/SND/" + bank_names[b] + ".BNK");
        EXPECT_EQ(read_guest_bytes(buffer, static_cast<u32>(file.size())), file) << b;
    }
    EXPECT_EQ(conventional_free - pool_total_free(conventional_pool), 0x10000u) << "the DMA block";
    // The reset, the version, the speaker, then the rate and the first block.
    ASSERT_GE(dsp_bytes.size(), 6u);
    EXPECT_EQ(std::vector<u8>(dsp_bytes.end() - 6, dsp_bytes.end()),
              (std::vector<u8>{0x40, 0xBE, 0x48, 0xD7, 0x00, 0x1C}));
    EXPECT_EQ(mem_read32(sds::output_rate), 15151u);
    EXPECT_EQ(sb_dsp.time_constant, 190);
    EXPECT_EQ(sb_dsp.dma_active, 1);

    play(0, 128, 255, 0);
    EXPECT_EQ(mem_read32(sds::last_voice), 0u);
    EXPECT_EQ(mem_read32(voice_table::at(voice_table::volume, 0)), 255u);
    u32 peak = 0;
    std::vector<i16> left;
    for (u32 part = 0; part < 6; ++part) {
        const std::vector<i16> more = play_frames(mix_rate / 5);
        left.insert(left.end(), more.begin(), more.end());
        if (part < 4) peak = std::max(peak, peak_block_byte());
    }
    EXPECT_EQ(peak, 0x9Fu) << "255 x 127 / 4 = 8096 = 1FA0h, its high byte with bit 7 turned";
    expect_one_second_of_1000_hz(left, "alone");
    EXPECT_EQ(mem_read32(voice_table::at(voice_table::position, 0)), 0u) << "the voice ended";
    EXPECT_EQ(pic.in_service[0], 0) << "every interrupt ended";
}

TEST_F(sound_scene_test, under_a_cd_track_the_spectrum_holds_both_tones) {
    ASSERT_EQ(init(15000), 1u);
    ASSERT_TRUE(call_guest(cd_init));
    ASSERT_EQ(regs.eax, 1u);
    regs.eax = cd_track;
    ASSERT_TRUE(call_guest(cd_play_track));
    ASSERT_EQ(regs.eax, 1u);
    regs.eax = 76;
    ASSERT_TRUE(call_guest(cd_set_volume));
    play(0, 128, 255, 0);
    const std::vector<i16> left = play_frames(mix_rate);
    const std::vector<i16> both(left.begin() + mix_rate / 20, left.begin() + mix_rate * 19 / 20);
    const measured m = measure(both, "with_cd");
    ASSERT_FALSE(m.spectrum.empty());
    const double low = band_power(m.spectrum, 230, 270), high = band_power(m.spectrum, 980, 1020);
    const double rest =
        band_power(m.spectrum, 20, 200) + band_power(m.spectrum, 300, 950) + band_power(m.spectrum, 1050, 20000);
    EXPECT_GT(low, 10 * rest) << "the CD's 250 Hz";
    EXPECT_GT(high, 10 * rest) << "the sample's 1000 Hz";
    EXPECT_GT(low, high / 100);
    EXPECT_GT(high, low / 100);
}

TEST_F(sound_scene_test, a_restart_at_12000_hz_reads_no_bank_and_plays_the_sample_at_its_pitch) {
    ASSERT_EQ(init(15000), 1u);
    play(0, 128, 255, 0);
    play_frames(mix_rate / 10);
    call(sound_stop);
    EXPECT_EQ(get_pm_vector(0x0F), 0u);
    EXPECT_EQ(pic.mask[0], 0xB8) << "IRQ 7 masked again";
    const std::size_t opened = capture.lines().size();
    dsp_bytes.clear();
    EXPECT_EQ(init(12000), 1u);
    EXPECT_EQ(banks_opened().size(), 4u) << "no bank read again";
    for (std::size_t i = opened; i < capture.lines().size(); ++i)
        EXPECT_EQ(capture.lines()[i].find("dos open"), std::string::npos) << capture.lines()[i];
    EXPECT_EQ(mem_read32(sds::output_rate), 12048u);
    EXPECT_EQ(mem_read32(sds::sb_time_constant), 173u);
    EXPECT_EQ(mem_read32(sds::block_frames), 172u);
    ASSERT_GE(dsp_bytes.size(), 6u);
    EXPECT_EQ(std::vector<u8>(dsp_bytes.end() - 6, dsp_bytes.end()),
              (std::vector<u8>{0x40, 173, 0x48, 171, 0x00, 0x1C}));
    EXPECT_EQ(sb_dsp.time_constant, 173);
    play(0, 128, 255, 0);
    expect_one_second_of_1000_hz(play_frames(mix_rate * 6 / 5), "at_12000");
}

// The longest guest computation of a turn: the computer player's aim search
// for the steered shot (25 flight times for each of 12 enemies on an open
// field, each flight traced tick by tick), run for real on the fake clock,
// its loops' back edges giving the time slices, call after call for half a
// second. Each read of the clock (one a time slice of 4000 loop passes)
// moves it on by 100 us, what such a slice takes on a slow host (a search is
// some 54 slices: about 1 ms natively, held to under 5 ms). The card's interrupt reaches the driver only at a
// time slice, and the driver restarts the DMA channel for every block: each
// block ends in a hold of up to one slice, 4 frames here, too short to move
// the pitch by 1 %. The search is no wait: it never lets the time slice sleep.
constexpr u64 slice_us = 100, computation_us = 500000;

TEST_F(sound_scene_test, the_worst_case_aim_search_leaves_no_gap_in_the_ring) {
    ASSERT_EQ(init(15000), 1u);
    play(0, 128, 255, 0);
    play_frames(mix_rate / 10);
    ai_test::plant_open_field();
    fake_clock_read_step = slice_us;  // the guest's work moves the clock on
    cycle_budget = cycles_per_slice;
    const u32 first = sample_ring.write;
    const u64 start = fake_clock_now;
    const u32 sleeps = fake_clock_sleeps;
    dma_address_writes = 0;
    u32 searches = 0;
    while (fake_clock_now - start < computation_us) {
        regs.eax = 0;  // the steered shot
        ASSERT_TRUE(call_guest(ai_aim_search));
        ASSERT_GT(static_cast<i32>(regs.eax), 0) << "a flight of so many ticks planned";
        ++searches;
    }
    const u64 elapsed_us = fake_clock_now - start;
    fake_clock_read_step = 0;
    EXPECT_EQ(fake_clock_sleeps, sleeps);
    EXPECT_GE(searches, 10u) << "a search spans many slices";
    // 70 blocks a second: the handler ran for each block of the searches.
    EXPECT_NEAR(dma_address_writes / 2.0, 70.0 * static_cast<double>(elapsed_us) / 1000000, 2);
    const u32 frames = sample_ring.write - first;
    ASSERT_GE(frames, mix_rate * elapsed_us / 1000000 - mix_rate / 50);
    ASSERT_LE(frames, sample_ring_frames);
    std::vector<i16> left;
    for (u32 i = first; i != sample_ring.write; ++i)
        left.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][0]);
    const measured m = measure(left, "during_computation");
    EXPECT_NEAR(m.rough_frequency, 1000, 10);
    EXPECT_NEAR(peak_frequency(m.spectrum), 1000, 10);
    // Every millisecond holds a full swing of the sine: no block missed or
    // played twice over silence.
    for (std::size_t at = 0; at + 44 <= left.size(); at += 44)
        ASSERT_GT(peak_level(left, at, at + 44), 4000) << "at frame " << at;
}

// The game's conventional-memory blocks in use and their bytes.
struct dos_block {
    u32 start;
    std::vector<u8> bytes;
    bool operator==(const dos_block&) const = default;
};
std::vector<dos_block> game_dos_blocks() {
    std::vector<dos_block> blocks;
    for (u32 i = 0; i < conventional_pool.block_count; ++i) {
        const pool_block& b = conventional_pool.blocks[i];
        if (b.in_use) blocks.push_back({b.start, read_guest_bytes(b.start, b.length)});
    }
    return blocks;
}

class film_test : public sound_scene_test {
protected:
    // The screen, keyboard, timer and mouse around the film; the sound
    // driver and the CD player are the real ones.
    recording_double fade{fade_run}, pages{copy_work_buffer_to_pages}, keyboard_out{remove_keyboard},
        timer_out{remove_timer}, cd_fade{fade_cd_volume}, palette{set_palette}, timer_in{install_timer},
        keyboard_in{install_keyboard}, mouse_set_up{setup_mouse}, mouse_poll{poll_mouse}, panel{draw_panel_background},
        meters{reset_power_and_wind}, frame{draw_frame};
    std::vector<dos_block> before_child, after_child;
    u32 free_before_child = 0, free_after_child = 0, child_exit_code = ~0u;
    // The player's run: the host's nested run of the child, as DOS runs the
    // program the spawn names.
    recording_double spawn{rt_spawn_path, 0, [this](const recorded_call&) {
                               before_child = game_dos_blocks();
                               free_before_child = pool_total_free(conventional_pool);
                               child_exit_code = regs.eax =
                                   run_program(&film_child_record(), "D:\\FMV\\ZUZI.EXE", " /modex D:\\FMV\\FILM.AVI");
                               after_child = game_dos_blocks();
                               free_after_child = pool_total_free(conventional_pool);
                           }};
};

TEST_F(film_test, a_child_that_takes_all_dos_memory_leaves_the_games_blocks_and_the_sound_plays_on) {
    film_child = film_child_run{};
    ASSERT_EQ(init(15000), 1u);
    ASSERT_TRUE(call_guest(cd_init));
    ASSERT_EQ(regs.eax, 1u);
    mem_write32(settings_image::rate_level_option, 10);
    film_child.marker_address = 0x9E000;
    mem_write32(film_child.marker_address, 0x5EC0A5ED);
    play(0, 128, 255, 0);
    play_frames(mix_rate / 10);

    const u32 film_name = 0x500000;
    write_guest_string(film_name, "FILM");
    regs.eax = film_name;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(play_movie));
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(child_exit_code, 0u);

    EXPECT_EQ(film_child.marker_seen, 0x5EC0A5EDu) << "the game's first megabyte";
    EXPECT_EQ(film_child.extended_blocks, 1u) << "a fresh extended pool";
    EXPECT_GT(film_child.bytes, 0x60000u) << "the child had most of the DOS memory";
    ASSERT_FALSE(before_child.empty()) << "the CD player's request blocks";
    ASSERT_EQ(after_child.size(), before_child.size());
    for (std::size_t i = 0; i < before_child.size(); ++i) {
        SCOPED_TRACE(before_child[i].start);
        EXPECT_EQ(after_child[i].start, before_child[i].start);
        EXPECT_TRUE(after_child[i].bytes == before_child[i].bytes) << "the child wrote into a block of the game's";
    }
    EXPECT_EQ(free_after_child, free_before_child) << "the child's blocks are gone with it";
    EXPECT_EQ(mem_read8(film_child.marker_address), film_child_fill) << "the child's first megabyte came back";

    // The driver started again at 5000 + 1000 x 10 Hz.
    EXPECT_EQ(get_pm_vector(0x0F), sb_isr_address);
    EXPECT_EQ(mem_read32(sds::output_rate), 15151u);
    play(0, 128, 255, 0);
    expect_one_second_of_1000_hz(play_frames(mix_rate * 6 / 5), "after_film");
}

}  // namespace
