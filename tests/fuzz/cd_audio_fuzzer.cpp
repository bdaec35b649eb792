// Fuzz target of the CD audio tracks: the input is a track file; the disc's
// table of contents is built with it and it is played, from its start and
// from a sector inside it.
//
// Input: one byte of flags (bit 0: keep the pages as they stand; otherwise
// every page found is given its right checksum and lacing first, so that a
// change reaches the decoder's own parsing instead of stopping at the page
// checks), one byte: the sector of the track to play from, then the file,
// handed over as KRANX1.OGG of a game-file pack so that no run touches the
// disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/dos/cd_audio.h"
#include "host/dos/dos_state.h"
#include "host/dos/game_pack.h"
#include "host/dos/ogg_vorbis_check.h"
#include "host/shell/platform.h"
#include "tests/support/pack_bytes.h"

namespace {

constexpr u8 keep_pages = 1;
constexpr u32 sectors_played = 4;
constexpr u64 arena_bytes = 4 << 20;  // the decoder's arena in the CD audio

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "cd audio fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

std::vector<std::string> logged;

// Where the next capture pattern is, from `from` on (size when there is none).
std::size_t next_capture(const u8* bytes, std::size_t size, std::size_t from) {
    for (std::size_t at = from; at + 4 <= size; ++at)
        if (std::memcmp(bytes + at, "OggS", 4) == 0) return at;
    return size;
}

// Mends what a change of the bytes broke in the page framing, so that the
// change reaches the headers and the decoder: every page found from the start
// on gets the checksum of its bytes, and a page whose body does not end where
// the next page begins has its last lacing value take up the difference when
// it can.
void mend_pages(std::string& file) {
    u8* bytes = reinterpret_cast<u8*>(file.data());
    const std::size_t size = file.size();
    for (std::size_t at = next_capture(bytes, size, 0); size - at >= ogg_page_header_bytes;) {
        const std::size_t segments = bytes[at + ogg_page_segments_offset];
        const std::size_t body_at = at + ogg_page_header_bytes + segments;
        if (body_at > size) break;
        u8* lacing = bytes + at + ogg_page_header_bytes;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += lacing[i];
        const std::size_t next = next_capture(bytes, size, body_at);
        const std::size_t room = next - body_at;
        if (segments > 0 && body != room && lacing[segments - 1] + room >= body &&
            lacing[segments - 1] + room - body <= 255) {
            lacing[segments - 1] = static_cast<u8>(lacing[segments - 1] + room - body);
            body = room;
        }
        if (body > size - body_at) {
            at = next_capture(bytes, size, at + 1);
            continue;
        }
        std::memset(bytes + at + ogg_page_crc_offset, 0, 4);
        const u32 crc = ogg_crc(0, bytes + at, body_at + body - at);
        for (int i = 0; i < 4; ++i) bytes[at + ogg_page_crc_offset + i] = static_cast<u8>(crc >> (8 * i));
        at = body_at + body;
    }
}

// Mixes the range at 44100 frames a second; playback must end by itself
// once the range is through.
void play(u32 start, u32 count) {
    play_cd_audio(start, count);
    const bool plays = cd_audio.playing != 0;
    const u32 frames = count * cd_frames_per_sector + 2;
    std::vector<i16> buffer(2 * std::size_t{frames});
    for (u32 done = 0; done < frames; done += 1024) {
        const u32 n = frames - done < 1024 ? frames - done : 1024;
        mix_cd_audio(buffer.data() + 2 * std::size_t{done}, n, 44100);
    }
    if (plays && cd_audio.playing) broken("playback runs past its range", std::to_string(start));
    stop_cd_audio();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        set_log_observer([](const char* line) { logged.emplace_back(line); });
        return true;
    }();
    (void)ready;
    const u8 flags = size > 0 ? data[0] : 0;
    const u32 from = size > 1 ? data[1] : 0;
    std::string file = size > 2 ? std::string(reinterpret_cast<const char*>(data) + 2, size - 2) : std::string();
    if (!(flags & keep_pages)) mend_pages(file);
    const bool sound = check_ogg_vorbis(reinterpret_cast<const u8*>(file.data()), file.size(), arena_bytes) == nullptr;

    const std::vector<u8> pack = build_pack({{"KRANX1.OGG", file, 0, 0}});
    if (!pack_open(pack.data(), pack.size())) broken("the pack is refused", "");
    std::snprintf(game_folder_path, sizeof game_folder_path, "<built-in>");
    logged.clear();
    reset_cd_audio();
    cd_toc();

    const cd_track_entry& track = cd_table.tracks[2];
    if (cd_table.last_track != 2) broken("the track file is not a track", std::to_string(cd_table.last_track));
    if (!sound && track.length_sectors != 0)
        broken("a refused file has a length", std::to_string(track.length_sectors));
    if (cd_table.total_sectors != track.start_sector + track.length_sectors)
        broken("the lead-out is not after the track", std::to_string(cd_table.total_sectors));
    const std::string summary = "CD: 2 tracks, " + std::to_string(cd_table.total_sectors) + " sectors";
    if (logged.empty() || logged.back() != summary || logged.size() > 2)
        broken("the table is not logged once", logged.empty() ? "" : logged.back());

    play(track.start_sector, sectors_played);
    play(track.start_sector + from, sectors_played);

    reset_cd_audio();
    close_pack();
    game_folder_path[0] = 0;
    return 0;
}
