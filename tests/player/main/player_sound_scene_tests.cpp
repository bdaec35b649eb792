// The video player with sound end to end: the test image run from an
// xorriso CD with the system's environment (BLASTER=A220 I7 D1 T4), over the
// real main program, AVI engine, codec, screen, sound system and Sound
// Blaster driver on the fake clock, the real time slice delivering the
// timer, keyboard and card interrupts, the DSP and 8237 models playing the
// stream. A 40-frame movie with a sox tone as 8-bit mono sound at 22050 Hz:
// the bytes the card took are the file's audio as ffmpeg reads it, the
// sample ring measured by sox holds the tone at the card's rate, the frames
// keep their ticks while the sound steers the timer, and the close leaves
// the card's line masked and the ring silent; a second run plays again.
// Sound of 16 bits or two channels leaves the movie silent. No routine is a
// double: the five wrappers below note what the run did and call the real
// function of their slot.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/pit.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/screen/entries.h"
#include "player/sound/entries.h"
#include "player/sound/sound_interface_state.h"
#include "tests/player/main/player_sound_scene_disc.h"
#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/player/ring_note.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace zuzi;

constexpr u32 frames = sound_scene::frames, sample_rate = sound_scene::sample_rate,
              record_sound = sound_scene::record_bytes;
constexpr double tone = sound_scene::tone_hz;
constexpr u32 card_rate = 21739, card_vector = 0x0F;
constexpr u32 base_divisor = 39772;  // 15 frames a second, halved into the 16-bit counter
constexpr u8 silence = 0x80;

// What the run did, gathered by pass-through wrappers on the slots of the
// real functions.
struct sound_scene_record {
    u32 ticks = 0, callback_tick = ~0u;
    std::vector<u32> present_ticks, divisors;
    u32 shutdowns = 0, mask_after_shutdown = ~0u, base_divisor = 0;
    std::vector<u8> taken;  // the halves the card had played, at each refill after the first two
    u32 refills = 0;
    std::vector<i16> heard;  // the left channel of the ring
    u32 ring_read = 0;
};
sound_scene_record scene;

void drain_ring() {
    if (sample_ring.write - scene.ring_read > sample_ring_frames)
        scene.ring_read = sample_ring.write - sample_ring_frames;
    for (; scene.ring_read != sample_ring.write; ++scene.ring_read)
        scene.heard.push_back(sample_ring.frames[scene.ring_read & (sample_ring_frames - 1)][0]);
}

void count_tick(const recorded_call&) {
    ++scene.ticks;
    drain_ring();
}

void note_callback_set(const recorded_call& call) {
    if (call.registers.eax != 0) scene.callback_tick = scene.ticks;
}

void note_present(const recorded_call&) {
    scene.present_ticks.push_back(scene.ticks);
    scene.divisors.push_back(pit.divisor);
}

// The two refills at the start fill both halves before the card plays; each
// later one comes when the card has played the half it is given.
void note_refill(const recorded_call& call) {
    if (scene.refills++ >= 2)
        for (u32 i = 0; i < call.registers.edx; ++i) scene.taken.push_back(mem_read8(call.registers.eax + i));
}

void note_sound_shutdown(const recorded_call&) {
    ++scene.shutdowns;
    scene.mask_after_shutdown = mem_read32(sound_active_mask);
    scene.base_divisor = mem_read32(sound_feed::timer_base_divisor);
}

class player_sound_scene_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { disc = new player_sound_scene_disc("player_sound_scene"); }
    static void TearDownTestSuite() {
        delete disc;
        disc = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(disc->start_run());
        ASSERT_NE(disc->tone[0], silence);
        const recording_double::behaviour none;
        watches.push_back(std::make_unique<pass_through>(player_timer_isr, count_tick));
        watches.push_back(std::make_unique<pass_through>(present_frame_modex, none, note_present));
        watches.push_back(std::make_unique<pass_through>(set_player_timer_callback, note_callback_set));
        watches.push_back(std::make_unique<pass_through>(audio_refill_callback, note_refill));
        watches.push_back(std::make_unique<pass_through>(player_sound_shutdown, none, note_sound_shutdown));
    }
    void TearDown() override {
        watches.clear();
        end_program_run();
    }

    static u32 play(const std::string& options, const std::string& file) {
        scene = sound_scene_record{};
        scene.ring_read = sample_ring.write;
        return run_player_image(("D:\\FMV\\ZUZI.EXE" + options + " D:\\FMV\\" + file).c_str());
    }

    // Every frame at its tick from the first on (which waits for the sound's
    // second refill), the timer steered by the sound within a quarter of the
    // base divisor either way.
    static void expect_frames_on_their_ticks() {
        ASSERT_EQ(scene.present_ticks.size(), frames);
        ASSERT_NE(scene.callback_tick, ~0u);
        EXPECT_GT(scene.present_ticks[0], scene.callback_tick);
        for (u32 k = 0; k < frames; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            EXPECT_EQ(scene.present_ticks[k] - scene.present_ticks[0], 2 * k);
            EXPECT_GE(scene.divisors[k], base_divisor * 24 / 32);
            EXPECT_LE(scene.divisors[k], base_divisor * 40 / 32);
        }
    }

    // After the close: the card's line masked, its vector given back, the
    // sound system off and the ring silent from then on.
    static void expect_closed_and_silent() {
        EXPECT_EQ(pic.mask[0] & 0x80, 0x80) << "IRQ 7 masked";
        EXPECT_EQ(get_pm_vector(card_vector), 0u);
        EXPECT_EQ(scene.shutdowns, 1u);
        EXPECT_EQ(scene.mask_after_shutdown, 0u) << "the sound system off";
        EXPECT_EQ(pit.divisor, 65536u);
        const u32 from = sample_ring.write;
        for (u32 t = 0; t < 300; ++t) {
            fake_clock_now += 1000;
            time_slice();
        }
        ASSERT_GT(sample_ring.write - from, mix_rate / 4);
        for (u32 i = from; i != sample_ring.write; ++i)
            ASSERT_EQ(sample_ring.frames[i & (sample_ring_frames - 1)][0], 0) << "frame " << i - from;
    }

    static player_sound_scene_disc* disc;
    std::vector<std::unique_ptr<pass_through>> watches;
};
player_sound_scene_disc* player_sound_scene_test::disc = nullptr;

TEST_F(player_sound_scene_test, a_movie_with_sound_plays_its_audio_through_the_card_in_each_mode_and_again) {
    const std::vector<u8> audio = disc->file_audio();
    ASSERT_EQ(audio.size(), frames * record_sound) << "ffmpeg reads the sound stream";
    struct run {
        const char* name;
        const char* options;
    } const runs[] = {{"mode X", " /modex"}, {"mode 13h", ""}, {"mode X again", " /modex"}};
    for (const run& r : runs) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(play(r.options, "SOUND.AVI"), 0u);
        expect_frames_on_their_ticks();
        EXPECT_EQ(scene.base_divisor / 2, base_divisor) << "one frame period, halved into the counter";

        // The card's stream: silence before the movie plays, then the file's
        // audio byte for byte.
        expect_file_audio_after_silence(scene.taken, audio);

        // The tone heard at the card's rate: the stretch of the ring while
        // the sound played, a little inside its ends.
        std::vector<i16> heard;
        const auto loud = [](i16 v) { return v > 1000 || v < -1000; };
        const auto start = std::find_if(scene.heard.begin(), scene.heard.end(), loud);
        const auto end = std::find_if(scene.heard.rbegin(), scene.heard.rend(), loud).base();
        ASSERT_GT(end - start, static_cast<long>(mix_rate)) << "more than a second of the tone in the ring";
        heard.assign(start + mix_rate / 10, end - mix_rate / 10);
        const double note = tone * card_rate / sample_rate;
        EXPECT_NEAR(low_note_frequency(disc->folder, heard), note, note / 100);

        expect_closed_and_silent();
    }
}

TEST_F(player_sound_scene_test, sound_of_16_bits_or_two_channels_plays_silent_with_the_sound_system_shut_down) {
    for (const char* file : {"SOUND16.AVI", "STEREO.AVI"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(play(" /modex", file), 0u);
        EXPECT_EQ(scene.present_ticks.size(), frames);
        EXPECT_EQ(scene.refills, 0u) << "no refill callback set";
        for (const u32 divisor : scene.divisors) EXPECT_EQ(divisor, base_divisor) << "no drift control";
        EXPECT_TRUE(std::all_of(scene.heard.begin(), scene.heard.end(), [](i16 v) { return v == 0; }));
        expect_closed_and_silent();
    }
}

}  // namespace
