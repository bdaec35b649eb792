// The four synthetic intros of the start-up (tests/player/intros) played one
// after the other by the test image of the video player from an xorriso CD,
// as the start-up runs them, over the real main program, AVI engine, codec,
// screen, sound system and Sound Blaster driver on the fake clock: per intro
// the host time per frame of its decode and of its present, the host time of
// the whole run against the movie's length, and for the one
// with sound the refills that came short (a run of 32 or more bytes of
// silence inside the tone, which never has one) while it played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/player/player_image.h"
#include "tests/player/player_image_cd.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace zuzi;
using clock_type = std::chrono::steady_clock;

struct intro_costs {
    double decode_us = 0, present_us = 0, present_in_decode_us = 0, run_us = 0;
    bool decoding = false;
    clock_type::time_point decode_start, present_start;
    u32 decodes = 0, presents = 0;
    u32 refills = 0, sounding_refills = 0, short_refills = 0;
};
intro_costs costs;

double microseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

void start_decode(const recorded_call&) {
    costs.decode_start = clock_type::now();
    costs.decoding = true;
}
void end_decode(const recorded_call&) {
    costs.decoding = false;
    costs.decode_us += microseconds_since(costs.decode_start);
    ++costs.decodes;
}

void start_present(const recorded_call&) { costs.present_start = clock_type::now(); }
void end_present(const recorded_call&) {
    const double us = microseconds_since(costs.present_start);
    costs.present_us += us;
    if (costs.decoding) costs.present_in_decode_us += us;
    ++costs.presents;
}

// A refill of the tone's stretch that holds a long run of silence.
void check_refill(const recorded_call& call) {
    const u32 buffer = call.registers.eax, bytes = call.registers.edx;
    ++costs.refills;
    u32 run = 0, longest = 0;
    bool sound = false;
    for (u32 i = 0; i < bytes; ++i) {
        const u8 b = mem_read8(buffer + i);
        sound = sound || b != 0x80;
        run = b == 0x80 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    if (!sound) return;
    ++costs.sounding_refills;
    if (longest >= 32) ++costs.short_refills;
}

bool make_intro_cd(const temp_folders& folders, std::vector<intro_movie>& intros) {
    const std::string tone_path = folders.save + "/tone.raw";
    if (run_command(intro_tone_command(tone_path)) != 0) return false;
    intros = make_intro_movies(load_bytes(tone_path));
    make_player_cd(folders.game, intro_disc_files(intros));
    return file_exists(folders.game + "/KRANX.ISO");
}

void BM_intro(benchmark::State& state) {
    temp_folders folders;
    std::vector<intro_movie> intros;
    if (!make_intro_cd(folders, intros)) {
        state.SkipWithError("sox or xorriso failed");
        return;
    }
    const intro_movie& intro = intros.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(intro.name);
    u32 status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!start_player_run(folders.game, folders.save)) {
            state.SkipWithError("no CD image");
            return;
        }
        costs = intro_costs{};
        const pass_through decode(decode_next_frame, start_decode, end_decode);
        const pass_through present(present_frame_modex, start_present, end_present);
        const pass_through refill(audio_refill_callback, {}, check_refill);
        state.ResumeTiming();
        const auto start = clock_type::now();
        status = run_player_image(("D:\\FMV\\ZUZI.EXE /modex D:\\FMV\\" + intro.name + ".AVI").c_str());
        costs.run_us = microseconds_since(start);
        state.PauseTiming();
        end_program_run();
        state.ResumeTiming();
    }
    state.counters["status"] = status;
    state.counters["frames"] = costs.presents;
    // The present runs inside the decode's frame callbacks: left out of it.
    state.counters["decode_us_per_frame"] =
        costs.decodes ? (costs.decode_us - costs.present_in_decode_us) / costs.decodes : 0;
    state.counters["present_us_per_frame"] = costs.presents ? costs.present_us / costs.presents : 0;
    state.counters["cpu_share_percent"] =
        100 * costs.run_us / (1e6 * intro_movie::frames / intro_movie::frames_per_second);
    state.counters["sound_refills"] = costs.sounding_refills;
    state.counters["underruns"] = costs.short_refills;
}
BENCHMARK(BM_intro)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
