// The whole game from its test image, as the whole-game scene runs it: KRNX.EXE
// started by the host on the fake clock over a game folder of test-made files,
// through the real start-up, page 1 and into the demonstration round, with the
// Sound Blaster model mixing into the sample ring and the CD's music playing.
// Over the round's first 1000 ticks it reports the game ticks per second of
// host time and the microseconds of host time per drawn frame (draw_frame's
// calls), besides the sound blocks the game mixed, the frames the ring took
// and the time slice's sleeps (each moving the fake clock on).
//
// The fake clock never waits: it moves on 250 us at each reading (the guest
// polls it in every time slice while it waits for the next tick) and a sleep
// of the time slice moves it on at once by the sleep's length. So the host
// time measured is the host's work per tick, the waits for the next tick
// reduced to their polling, and ticks_per_second is how fast the host could
// run the game (50 ticks a second are real time; guest_seconds is the game's
// own time over the stretch and real_time_share the host time's share of it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/main/entries.h"
#include "game/sound/entries.h"
#include "host/core/process.h"
#include "host/devices/sound_mixer.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr u32 stretch_ticks = 1000;
constexpr u32 stretch_stop = 0x53;

// The counts at a moment of the run.
struct reading {
    std::chrono::steady_clock::time_point host;
    u32 tick = 0, frames = 0, sound_blocks = 0, ring_frames = 0, sleeps = 0;
    u64 guest_us = 0;
};

void BM_demonstration_round_with_sound(benchmark::State& state) {
    temp_folders folders;
    write_game_folder(folders.game);
    if (!file_exists(folders.game + "/KRANX.ISO")) {
        state.SkipWithError("the game folder's CD image was not made (xorriso, sox or oggenc missing)");
        return;
    }
    game_image_record();  // the image's digest, built once before the runs
    double host_seconds = 0, guest_seconds = 0;
    u64 ticks = 0, frames = 0, sound_blocks = 0, ring_frames = 0, sleeps = 0;
    for (auto _ : state) {
        if (!start_game_run(folders.game, folders.save)) {
            state.SkipWithError("the CD image does not open");
            return;
        }
        fixed_start_time fixed_time;
        pass_through drawn(krnx::draw_frame);
        pass_through stereo_blocks(krnx::sb_mix_stereo_block), mono_blocks(krnx::sb_mix_mono_block);
        const auto read_now = [&] {
            reading r;
            r.tick = game_tick_count();
            r.frames = drawn.count();
            r.sound_blocks = stereo_blocks.count() + mono_blocks.count();
            r.ring_frames = sample_ring.write;
            r.sleeps = fake_clock_sleeps;
            r.guest_us = fake_clock_now;
            r.host = std::chrono::steady_clock::now();
            return r;
        };
        // The stretch starts on the first tick of the round in play and ends
        // stretch_ticks later.
        reading first, last;
        round_tick_watch watch([&](u32 round_ticks) {
            if (round_ticks == 0) {
                first = read_now();
            } else if (round_ticks >= stretch_ticks) {
                last = read_now();
                exit_process(stretch_stop);
            }
        });
        const u32 status = run_game_image();
        end_program_run();
        if (status != stretch_stop) {
            state.SkipWithError("the run ended before the stretch of the demonstration round");
            return;
        }
        const double seconds = std::chrono::duration<double>(last.host - first.host).count();
        state.SetIterationTime(seconds);
        host_seconds += seconds;
        guest_seconds += static_cast<double>(last.guest_us - first.guest_us) / 1e6;
        ticks += last.tick - first.tick;
        frames += last.frames - first.frames;
        sound_blocks += last.sound_blocks - first.sound_blocks;
        ring_frames += last.ring_frames - first.ring_frames;
        sleeps += last.sleeps - first.sleeps;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ticks_per_second"] = static_cast<double>(ticks) / host_seconds;
    state.counters["us_per_frame"] = frames ? host_seconds * 1e6 / static_cast<double>(frames) : 0;
    state.counters["us_per_tick"] = host_seconds * 1e6 / static_cast<double>(ticks);
    state.counters["ticks"] = static_cast<double>(ticks) / runs;
    state.counters["frames_drawn"] = static_cast<double>(frames) / runs;
    state.counters["sound_blocks"] = static_cast<double>(sound_blocks) / runs;
    state.counters["ring_frames"] = static_cast<double>(ring_frames) / runs;
    state.counters["clock_sleeps"] = static_cast<double>(sleeps) / runs;
    state.counters["guest_seconds"] = guest_seconds / runs;
    state.counters["real_time_share"] = host_seconds / guest_seconds;
}
BENCHMARK(BM_demonstration_round_with_sound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
