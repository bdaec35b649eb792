// The CD audio's work inside the time slice: opening a 5-minute track (the
// file read whole and a decoder opened on it, at its start and in its middle),
// building the table of contents of 32 tracks, and mixing one second of
// audio. The tracks are noise made by sox and encoded by oggenc at oggenc's
// default quality, about the bit rate of music.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/cd_audio.h"
#include "host/dos/dos_state.h"

namespace fs = std::filesystem;

namespace {

constexpr u32 track_seconds = 300;

// A folder holding KRANX1.OGG (5 minutes) and, for the table, KRANX2-31.OGG
// as links to it; made once per run and removed at its end.
struct track_folder {
    fs::path folder = fs::temp_directory_path() / ("kranx-cd-bench-" + std::to_string(std::rand()));
    bool ready = false;
    track_folder() {
        fs::create_directories(folder);
        const fs::path wav = folder / "noise.wav", first = folder / "KRANX1.OGG";
        const std::string make =
            "sox -r 44100 -c 2 -n -b 16 '" + wav.string() + "' synth " + std::to_string(track_seconds) +
            " pinknoise pinknoise vol 0.3 2>/dev/null && oggenc -Q -o '" + first.string() + "' '" + wav.string() + "'";
        ready = std::system(make.c_str()) == 0;
        fs::remove(wav);
    }
    ~track_folder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void use(u32 audio_tracks) {
        for (u32 n = 2; n <= 31; ++n) {
            const fs::path link = folder / ("KRANX" + std::to_string(n) + ".OGG");
            std::error_code ignored;
            if (n <= audio_tracks && !fs::exists(link)) fs::create_hard_link(folder / "KRANX1.OGG", link);
            if (n > audio_tracks) fs::remove(link, ignored);
        }
        std::snprintf(game_folder_path, sizeof game_folder_path, "%s", folder.string().c_str());
    }
};

track_folder& tracks() {
    static track_folder folder;
    return folder;
}

bool prepare(benchmark::State& state, u32 audio_tracks) {
    if (!tracks().ready) {
        state.SkipWithError("sox or oggenc failed");
        return false;
    }
    tracks().use(audio_tracks);
    reset_cd_audio();
    cd_toc();
    return true;
}

// The first frame of a play request opens the track: the file is read whole
// and a decoder opened, seeking when the start lies inside the track.
void open_track(benchmark::State& state) {
    if (!prepare(state, 1)) return;
    const u32 into = static_cast<u32>(state.range(0)) * cd_sectors_per_second;
    i16 left, right;
    for (auto _ : state) {
        play_cd_audio(cd_table.tracks[2].start_sector + into, 1);
        next_cd_frame(left, right);
        benchmark::DoNotOptimize(left);
    }
    stop_cd_audio();
}

void build_table_of_contents(benchmark::State& state) {
    if (!prepare(state, 31)) return;
    for (auto _ : state) {
        reset_cd_audio();
        cd_toc();
    }
    state.counters["tracks"] = cd_table.last_track;
}

// One second at 44100 Hz in the mixer's chunks of 2048 frames.
void mix_one_second(benchmark::State& state) {
    if (!prepare(state, 1)) return;
    std::vector<i16> buffer(2 * 2048);
    play_cd_audio(cd_table.tracks[2].start_sector, cd_table.tracks[2].length_sectors);
    for (auto _ : state) {
        for (u32 done = 0; done < 44100; done += 2048) {
            mix_cd_audio(buffer.data(), std::min<u32>(2048, 44100 - done), 44100);
            benchmark::DoNotOptimize(buffer.data());
        }
        if (!cd_audio.playing) play_cd_audio(cd_table.tracks[2].start_sector, cd_table.tracks[2].length_sectors);
    }
    stop_cd_audio();
}

}  // namespace

BENCHMARK(open_track)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(build_table_of_contents)->Unit(benchmark::kMillisecond);
BENCHMARK(mix_one_second)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
