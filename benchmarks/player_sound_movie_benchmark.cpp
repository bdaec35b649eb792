// A 60-second movie with sound played whole by the test image of the video
// player from an xorriso CD, over the real main program, AVI engine, codec,
// screen, sound system and Sound Blaster driver on the fake clock, the DSP
// and 8237 models taking the stream: the host time of the run, the frames
// shown and dropped, and the spread of the frame timer's divisor that the
// sound steers (the counter at each shown frame). The movie is the scene
// movie's frames over 900 records at 15 a second with 1470 bytes of a sox
// tone at 22050 Hz each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/devices/pit.h"
#include "player/screen/entries.h"
#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/player/player_image_cd.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace zuzi;

constexpr u32 seconds = 60, frames = seconds * scene_movie::frames_per_second;

std::vector<u32> divisors;  // the counter at each shown frame

void note_divisor(const recorded_call&) { divisors.push_back(pit.divisor); }

// The movie on a CD in the game folder; false when a tool failed.
bool make_movie_cd(const temp_folders& folders) {
    const std::string tone_path = folders.save + "/tone.raw";
    if (run_command(sound_scene_tone_command(tone_path, frames)) != 0) return false;
    const std::vector<u8> file = write_avi(sound_scene_avi(make_scene_movie(), load_bytes(tone_path), frames)).bytes;
    make_player_cd(folders.game, {{"FMV/LONG.AVI", std::string(file.begin(), file.end())}});
    return file_exists(folders.game + "/KRANX.ISO");
}

void BM_sixty_second_movie_with_sound(benchmark::State& state) {
    temp_folders folders;
    if (!make_movie_cd(folders)) {
        state.SkipWithError("sox or xorriso failed");
        return;
    }
    u32 status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!start_player_run(folders.game, folders.save)) {
            state.SkipWithError("no CD image");
            return;
        }
        divisors.clear();
        const pass_through present(present_frame_modex, {}, note_divisor);
        state.ResumeTiming();
        // Bounded by the movie's 60 seconds and a test run's bound on top.
        status =
            run_player_image("D:\\FMV\\ZUZI.EXE /modex D:\\FMV\\LONG.AVI", seconds * 1'000'000 + player_run_guest_us);
        state.PauseTiming();
        end_program_run();
        state.ResumeTiming();
    }
    const u32 shown = static_cast<u32>(divisors.size());
    state.counters["status"] = status;
    state.counters["frames_shown"] = shown;
    state.counters["frames_dropped"] = frames - shown;
    state.counters["divisor_min"] = divisors.empty() ? 0 : *std::min_element(divisors.begin(), divisors.end());
    state.counters["divisor_max"] = divisors.empty() ? 0 : *std::max_element(divisors.begin(), divisors.end());
    state.counters["movie_seconds"] = seconds;
}
BENCHMARK(BM_sixty_second_movie_with_sound)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
