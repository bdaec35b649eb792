// The video player with sound on a Gravis UltraSound end to end: the test
// image run from an xorriso CD with the GUS option and ULTRASND in the guest
// environment, over the real main program, AVI engine, codec, screen, sound
// system and GUS driver on the fake clock, the test card plugged in at 240h.
// The card plays on as the fake clock moves (44100 output samples a second
// at its 14 voices) from the player's foreground loop, where its interrupts
// reach the driver through the machine's interrupt controller. A 40-frame
// movie with a sox tone as 8-bit mono sound at 22050 Hz ends with status 0;
// what the DMA put into the stream's two halves, top bits turned back, is
// silence and then the file's audio as ffmpeg reads it; the voice loops over
// the halves with its loop end at the end of the half it plays; the close
// stops every voice and masks both lines.
#include <memory>
#include <string>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/pic.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/game/sound/gus_card.h"
#include "tests/player/main/player_sound_scene_disc.h"
#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

constexpr u32 frames = sound_scene::frames, record_sound = sound_scene::record_bytes;
constexpr u32 card_base = 0x240, transfer_dma = 1, first_line = 5, second_line = 11;
constexpr const char* settings = "ULTRASND=240,1,3,5,11";
constexpr u32 output_rate = player_image::gus_output_rate(2 * player_image::gus_channels);  // 44100 at 14 voices
constexpr u32 chunk = (sound_scene::sample_rate / 3 + 31) & ~31u;
constexpr u8 silence = 0x80;
constexpr u32 latency = sound_scene::sample_rate / 50;
constexpr u32 voices = 2 * player_image::gus_channels;

// What the run did, gathered by pass-through wrappers on the slots of the
// real functions.
struct gus_scene_record {
    u32 presents = 0;
    struct refill {
        u32 position;              // the voice's address as its interrupt came
        u32 loop_start, loop_end;  // what the refill left in the voice's registers
        u16 voice_control;
    };
    std::vector<refill> refills;
    struct upload {
        u32 card_address, bytes, dma_before;
    };
    std::vector<upload> uploads;
    u32 collected = 0;       // uploads read back from card memory
    std::vector<u8> played;  // the halves' bytes as uploaded, top bits turned back
    u8 masks_while_playing[2] = {0xFF, 0xFF};
    u32 shutdowns = 0;
    u32 base = 0, chunk = 0;  // the stream's block as the close found it
    u64 card_clock = 0;       // fake time the card has run up to
};
gus_scene_record scene;
gus_card* card = nullptr;

u32 voice_address(u32 v) { return card->voice_position(v) >> 9; }
u32 register_address(u32 v, u8 high, u8 low) {
    return static_cast<u32>(card->voice_register(v, high) & 0x1FFF) << 7 | card->voice_register(v, low) >> 9;
}

// Reads back what each upload put into card memory once the card's DMA
// has taken all of it.
void collect_uploads() {
    for (; scene.collected < scene.uploads.size(); ++scene.collected) {
        const gus_scene_record::upload& u = scene.uploads[scene.collected];
        if (card->dma_bytes() < u.dma_before + u.bytes) return;
        for (u32 i = 0; i < u.bytes; ++i) scene.played.push_back(card->dram(u.card_address + i) ^ 0x80);
    }
}

// The card plays on to the fake clock's time, and what it raises reaches
// the driver.
void run_card() {
    if (!card) return;
    const u64 now = fake_clock_now;
    if (now > scene.card_clock) {
        const u64 samples = (now - scene.card_clock) * output_rate / 1000000;
        card->run(static_cast<u32>(samples));
        scene.card_clock += samples * 1000000 / output_rate;
    }
    for (u32 n = 0; n < 8 && card->deliver(); ++n) {
    }
    collect_uploads();
}

// The ULTRASND variable added to the environment the host gave the program.
void with_gus_settings() {
    u32 end = selector_base(environment_selector);
    while (mem_read8(end)) end += static_cast<u32>(read_guest_string(end).size()) + 1;
    // The closing zero, the string count and the program's path follow.
    const u32 tail_bytes = 3 + static_cast<u32>(read_guest_string(end + 3).size()) + 1;
    std::vector<u8> tail(tail_bytes);
    for (u32 i = 0; i < tail_bytes; ++i) tail[i] = mem_read8(end + i);
    write_guest_text(end, settings);
    end += static_cast<u32>(std::string(settings).size()) + 1;
    for (u32 i = 0; i < tail_bytes; ++i) mem_write8(end + i, tail[i]);
}

void count_present(const recorded_call&) {
    ++scene.presents;
    run_card();
}

// The refilled voice's position as each refill began, the innermost last.
std::vector<u32> positions_at_refill;

void note_refill_start(const recorded_call& call) { positions_at_refill.push_back(voice_address(call.registers.eax)); }

void note_refill(const recorded_call& call) {
    const u32 position = positions_at_refill.back();
    positions_at_refill.pop_back();
    if (call.registers.eax != 0) return;
    scene.refills.push_back(
        {position, register_address(0, 0x02, 0x03), register_address(0, 0x04, 0x05), card->voice_register(0, 0x00)});
    scene.masks_while_playing[0] = pic.mask[0];
    scene.masks_while_playing[1] = pic.mask[1];
}

void note_upload(const recorded_call& call) {
    collect_uploads();
    scene.uploads.push_back({call.registers.ebx, call.registers.ecx, card->dma_bytes()});
}

void note_stream_before_shutdown(const recorded_call&) {
    run_card();
    collect_uploads();
    scene.base = mem_read32(gus_driver_state::stream_base);
    scene.chunk = mem_read32(gus_driver_state::stream_chunk);
}

class player_gus_scene_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { disc = new player_sound_scene_disc("player_gus_scene"); }
    static void TearDownTestSuite() {
        delete disc;
        disc = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(disc->start_run());
        test_card = std::make_unique<gus_card>(card_base, 1024);
        test_card->dma_channel = transfer_dma;
        test_card->irq_line = first_line;
        card = test_card.get();
        scene = gus_scene_record{};
        scene.card_clock = fake_clock_now;
        positions_at_refill.clear();
        const recording_double::behaviour none;
        watches.push_back(
            std::make_unique<pass_through>(player_main, [](const recorded_call&) { with_gus_settings(); }));
        watches.push_back(std::make_unique<pass_through>(read_chunks_ahead, [](const recorded_call&) { run_card(); }));
        watches.push_back(std::make_unique<pass_through>(present_frame_modex, none, count_present));
        watches.push_back(std::make_unique<pass_through>(player_gus_refill_stream, note_refill_start, note_refill));
        watches.push_back(std::make_unique<pass_through>(player_gus_upload, note_upload));
        watches.push_back(std::make_unique<pass_through>(player_gus_shutdown, note_stream_before_shutdown,
                                                         [](const recorded_call&) { ++scene.shutdowns; }));
    }
    void TearDown() override {
        watches.clear();
        card = nullptr;
        test_card.reset();
        end_program_run();
    }

    static player_sound_scene_disc* disc;
    std::unique_ptr<gus_card> test_card;
    std::vector<std::unique_ptr<pass_through>> watches;
};
player_sound_scene_disc* player_gus_scene_test::disc = nullptr;

TEST_F(player_gus_scene_test, a_movie_with_sound_streams_its_audio_through_the_card_and_the_close_stops_it) {
    const std::vector<u8> audio = disc->file_audio();
    ASSERT_EQ(audio.size(), frames * record_sound) << "ffmpeg reads the sound stream";
    EXPECT_EQ(run_player_image("D:\\FMV\\ZUZI.EXE /gus /modex D:\\FMV\\SOUND.AVI"), 0u);
    EXPECT_EQ(scene.presents, frames);
    ASSERT_GE(scene.refills.size(), 8u) << "a refill every third of a second";

    // The stream's block: two halves of one refill period behind 32 bytes.
    const u32 base = scene.base;
    EXPECT_EQ(scene.chunk, chunk);

    // Each refill comes at the end of a half (its interrupt reaching the
    // driver within 1/50 s, the card's play between two polls of the
    // foreground) and closes the loop over the
    // half now playing: the first leaves the block's silent start for the
    // second half (loop end B + 2C + 31, looping), the next one is back in
    // the first (loop end B + C + 31, rolling over into the second).
    for (std::size_t k = 0; k < scene.refills.size(); ++k) {
        SCOPED_TRACE("refill " + std::to_string(k));
        const gus_scene_record::refill& r = scene.refills[k];
        const bool second_half = k % 2 == 0;
        EXPECT_EQ(r.loop_start, base + 31);
        if (second_half) {
            EXPECT_GT(r.position, base + chunk + 31);
            EXPECT_LE(r.position, base + chunk + 31 + latency);
            EXPECT_EQ(r.loop_end, base + 2 * chunk + 31);
            EXPECT_EQ(r.voice_control & 0x7C, 0x28) << "interrupt and loop";
        } else {
            EXPECT_GE(r.position, base + 31) << "looped back to the loop start";
            EXPECT_LE(r.position, base + 31 + latency);
            EXPECT_EQ(r.loop_end, base + chunk + 31);
            EXPECT_EQ(r.voice_control & 0x7C, 0x20) << "interrupt, no loop";
        }
        EXPECT_EQ(r.voice_control & 0x03, 0) << "the voice runs";
    }
    ASSERT_GE(scene.uploads.size(), scene.refills.size());
    for (std::size_t k = 0; k < scene.uploads.size(); ++k) {
        EXPECT_EQ(scene.uploads[k].card_address, k % 2 == 0 ? base + 32 : base + 32 + chunk) << k;
        EXPECT_EQ(scene.uploads[k].bytes, chunk) << k;
    }

    // The halves in the order they were filled: silence, then the file's
    // audio byte for byte.
    EXPECT_EQ(scene.collected, scene.uploads.size()) << "every upload reached card memory";
    expect_file_audio_after_silence(scene.played, audio);

    // Both lines open while it played; after the close every voice stands
    // still and both lines are masked.
    EXPECT_EQ(scene.masks_while_playing[0] & (1u << first_line), 0u);
    EXPECT_EQ(scene.masks_while_playing[1] & (1u << (second_line - 8)), 0u);
    EXPECT_EQ(scene.shutdowns, 1u);
    EXPECT_NE(pic.mask[0] & (1u << first_line), 0u) << "the first line masked";
    EXPECT_NE(pic.mask[1] & (1u << (second_line - 8)), 0u) << "the second line masked";
    std::vector<u32> positions;
    for (u32 v = 0; v < voices; ++v) {
        EXPECT_EQ(card->voice_register(v, 0x00) & 0x03, 0x03) << "voice " << v << " stopped";
        positions.push_back(card->voice_position(v));
    }
    card->run(output_rate / 2);
    for (u32 v = 0; v < voices; ++v) EXPECT_EQ(card->voice_position(v), positions[v]) << "voice " << v;
    EXPECT_EQ(card->status(), 0) << "nothing left to raise";
}

}  // namespace
