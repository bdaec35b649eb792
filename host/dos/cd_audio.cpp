/*
 * Turns a range of disc sectors into sound mixed over the game's own output. cd_toc lays the track
 * files end to end behind the data track; play_cd_audio turns a sector range into a frame position
 * and an end in cd_audio; mix_cd_audio then pulls frames through next_cd_frame, which opens the
 * file of whichever track the position falls in. One decoder is open at a time, and
 * cd_audio.open_track tells which track it was opened for, so the two are changed together. The
 * table must be built before sectors are looked up, which play_cd_audio sees to itself.
 */
#include "host/dos/cd_audio.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/log.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_state.h"
#include "host/dos/file_objects.h"
#include "host/dos/ogg_vorbis_check.h"
#include "host/dos/vorbis_decoder.h"

cd_track_table cd_table;
cd_audio_state cd_audio;

namespace {

// What one track file can make us hold: the file itself, read whole, and the
// decoder's arena. stb_vorbis takes every byte it needs from the arena (a
// stream asking for more fails to open), so no header makes it allocate more;
// the file is checked first (ogg_vorbis_check.h), so that no header makes it
// reach outside the arena either. Files of the usual encoders need about a
// quarter of a megabyte.
constexpr i64 largest_track_file = i64{512} << 20;
constexpr int decoder_arena_size = 4 << 20;

// A decoder over a track file held whole in memory.
struct track_decoder {
    stb_vorbis* vorbis;
    u8* bytes;
    char* arena;
    u32 exhausted;  // no frame left to decode (the stream ended, or a seek failed)
};

track_decoder open_decoder;

// How opening a track file ended.
constexpr int track_opened = 0;
// Unreadable ends the track table at this file, whereas the two results below keep the track's
// number and leave it silent.
constexpr int track_unreadable = 1;   // not opened, or no memory to hold it
constexpr int track_undecodable = 2;  // held, but no decoder opens on it
constexpr int track_damaged = 3;      // held, but not a sound Ogg Vorbis file

// The decoder goes first because its state lies in the arena and it reads from the bytes. Clearing
// the struct afterwards makes a second close harmless, which callers rely on after a failed open.
void close_decoder(track_decoder& d) {
    if (d.vorbis) stb_vorbis_close(d.vorbis);
    std::free(d.arena);
    std::free(d.bytes);
    d = track_decoder{};
}

// Reads the file whole and opens a decoder on it; `why` says what went wrong.
int open_track_file(const char* path, track_decoder& d, const char*& why) {
    // Whatever d held is overwritten without being freed, so the caller closes it beforehand.
    d = track_decoder{};
    u64 length = 0;
    int result = whole_file_read;
    d.bytes = read_whole_file(path, largest_track_file, length, result);
    switch (result) {
        case whole_file_read: break;
        case whole_file_not_opened: why = "cannot be opened"; return track_unreadable;
        case whole_file_no_memory: why = "does not fit in memory"; return track_unreadable;
        case whole_file_too_large: why = "is larger than a track file may be (512 MiB)"; return track_undecodable;
        default: why = "could not be read whole"; return track_undecodable;
    }
    if (length == 0) {
        close_decoder(d);
        why = "is empty";
        return track_undecodable;
    }
    if (const char* damage = check_ogg_vorbis(d.bytes, length, decoder_arena_size)) {
        close_decoder(d);
        why = damage;
        return track_damaged;
    }
    d.arena = static_cast<char*>(std::malloc(decoder_arena_size));
    if (!d.arena) {
        close_decoder(d);
        why = "does not fit in memory";
        return track_unreadable;
    }
    const stb_vorbis_alloc arena{d.arena, decoder_arena_size};
    int error = 0;
    // The cast cannot overflow, as files over 512 MiB were turned away above. The decoder keeps
    // reading from d.bytes while it is open, so the bytes stay allocated until close_decoder.
    d.vorbis = stb_vorbis_open_memory(d.bytes, static_cast<int>(length), &error, &arena);
    if (!d.vorbis) {
        close_decoder(d);
        why = "is not an Ogg Vorbis stream this program can decode";
        return track_undecodable;
    }
    return track_opened;
}

// The track's length in frames (0 when it cannot be decoded or its length is
// unknown); false when the file cannot be read at all.
bool measure_track(const char* path, u32 track, u32& samples) {
    samples = 0;
    track_decoder d;
    const char* why = "";
    const int opened = open_track_file(path, d, why);
    if (opened == track_opened) {
        samples = stb_vorbis_stream_length_in_samples(d.vorbis);
        if (samples == 0) why = "has no known length (a cut-off file?)";
    }
    close_decoder(d);
    if (opened == track_unreadable)
        log_line("CD: %s %s; the disc ends before track %u", path, why, track);
    else if (opened == track_damaged)
        log_line("CD: %s is not a sound Ogg Vorbis file (%s); track %u is silent", path, why, track);
    else if (samples == 0)
        log_line("CD: %s %s; track %u is silent", path, why, track);
    return opened != track_unreadable;
}

i16 clip16(i32 v) { return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Volume 255 leaves the sample as it is; 128 turns 1000 into 128000 / 255 = 501. The sum is
// clipped, not wrapped, when the buffer is already loud.
void add_scaled(i16& out, i32 sample, u8 volume) { out = clip16(out + sample * volume / 255); }

}  // namespace

void reset_cd_audio() {
    close_cd_track();
    cd_audio = cd_audio_state{};
    for (u8& v : cd_audio.cd_volume_levels) v = 255;
}

// Opens each track file once just to measure it, then frees it; playback reads the file again. The
// first missing or unreadable file ends the table, so files numbered after a gap are not found.
void cd_toc() {
    if (cd_audio.table_built) return;
    cd_table = cd_track_table{};
    cd_table.last_track = 1;
    cd_table.data_sectors = cd_sector_count();
    cd_table.tracks[1].length_sectors = cd_table.data_sectors;
    u32 running = cd_table.data_sectors;
    for (u32 t = 2; t <= cd_last_possible_track && game_folder_path[0]; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "KRANX%u.OGG", t - 1);
        char found[260];
        if (!lookup_dir_entry(game_folder_path, name, found, sizeof found)) break;
        cd_track_entry& track = cd_table.tracks[t];
        // A path cut short by the buffer could name another file, so a result that does not fit
        // ends the table as well.
        const int written = std::snprintf(track.path, sizeof track.path, "%s/%s", game_folder_path, found);
        u32 samples = 0;
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof track.path ||
            !measure_track(track.path, t, samples)) {
            track.path[0] = 0;
            break;
        }
        track.start_sector = running;
        // Rounded up so that the last partial sector is still played: 589 samples give (589 + 587)
        // / 588 = 2 sectors. An undecodable track has 0 samples and takes 0 sectors, so the next
        // track starts at the same sector.
        track.length_sectors = static_cast<u32>((u64{samples} + cd_frames_per_sector - 1) / cd_frames_per_sector);
        cd_table.last_track = t;
        running += track.length_sectors;
    }
    cd_table.total_sectors = running;
    cd_audio.table_built = 1;
    log_line("CD: %d tracks, %u sectors", static_cast<int>(cd_table.last_track), cd_table.total_sectors);
}

void close_cd_track() {
    close_decoder(open_decoder);
    cd_audio.open_track = 0;
}

u32 cd_track_at(u32 sector) {
    // Searched from the highest track down, so of several tracks sharing a start sector the last
    // one wins and those of zero length are passed over.
    for (u32 t = cd_table.last_track; t >= 2; --t)
        if (cd_table.tracks[t].start_sector <= sector) return t;
    return 1;
}

void next_cd_frame(i16& left, i16& right) {
    left = right = 0;
    // Reaching the end stops playback here, which mix_cd_audio notices through the playing flag.
    if (cd_audio.position >= cd_audio.end) {
        cd_audio.playing = 0;
        close_cd_track();
        return;
    }
    const u32 t = cd_track_at(static_cast<u32>(cd_audio.position / cd_frames_per_sector));
    if (t != cd_audio.open_track) {
        close_cd_track();
        // Noted before the file is tried: if opening fails, the following frames find the track
        // already current and stay silent instead of reading the file again for each frame.
        cd_audio.open_track = t;
        const cd_track_entry& track = cd_table.tracks[t];
        if (track.path[0]) {
            const char* why = "";
            if (open_track_file(track.path, open_decoder, why) != track_opened) {
                ++cd_audio.position;
                return;
            }
            // Playback may begin inside a track: 10 sectors past its start means seeking to sample
            // 5880.
            const u64 offset = cd_audio.position - u64{track.start_sector} * cd_frames_per_sector;
            if (offset != 0 &&
                (offset > 0xFFFFFFFFu || !stb_vorbis_seek(open_decoder.vorbis, static_cast<u32>(offset))))
                open_decoder.exhausted = 1;
        }
    }
    // The data track and files that failed to open have no decoder and yield silence.
    if (open_decoder.vorbis && !open_decoder.exhausted) {
        short frame[2];
        if (stb_vorbis_get_samples_short_interleaved(open_decoder.vorbis, 2, frame, 2) == 1) {
            left = frame[0];
            right = frame[1];
        } else {
            open_decoder.exhausted = 1;
        }
    }
    // The position moves on even through silence, so later tracks still start on time.
    ++cd_audio.position;
}

// Resamples by linear interpolation between the last two decoded frames; phase is the distance
// between them and carries over from one call to the next.
void mix_cd_audio(i16* buffer, u32 n, u32 output_rate) {
    if (output_rate == 0) output_rate = 44100;
    if (!cd_audio.playing || cd_audio.paused || n == 0) return;
    // Source frames per output frame: 2.0 at 22050 Hz, about 0.92 at 48000 Hz.
    const double step = 44100.0 / output_rate;
    cd_audio_state& a = cd_audio;
    for (u32 i = 0; i < n; ++i) {
        a.phase += step;
        // Takes as many source frames as the step has passed, perhaps none, and leaves phase below
        // 1 for the blend.
        while (a.phase >= 1.0 && a.playing) {
            a.previous_left = a.current_left;
            a.previous_right = a.current_right;
            next_cd_frame(a.current_left, a.current_right);
            a.phase -= 1.0;
        }
        // The rest of the buffer keeps what other sources mixed into it.
        if (!a.playing) return;
        const i32 left = a.previous_left + static_cast<i32>((a.current_left - a.previous_left) * a.phase);
        const i32 right = a.previous_right + static_cast<i32>((a.current_right - a.previous_right) * a.phase);
        add_scaled(buffer[2 * i], left, a.cd_volume_levels[0]);
        add_scaled(buffer[2 * i + 1], right, a.cd_volume_levels[1]);
    }
}

void play_cd_audio(u32 start, u32 count) {
    cd_toc();
    close_cd_track();
    // Summed in 64 bits so that a huge count cannot wrap round to a small end before it is cut at
    // the lead-out.
    const u64 end = u64{start} + count;
    cd_audio.play_start_sector = start;
    cd_audio.play_end_sector = end < cd_table.total_sectors ? static_cast<u32>(end) : cd_table.total_sectors;
    cd_audio.paused = 0;
    cd_audio.phase = 0;
    cd_audio.previous_left = cd_audio.previous_right = 0;
    cd_audio.current_left = cd_audio.current_right = 0;
    cd_audio.position = u64{start} * cd_frames_per_sector;
    cd_audio.end = u64{cd_audio.play_end_sector} * cd_frames_per_sector;
    // A start at or beyond the cut end leaves playing at 0.
    cd_audio.playing = start < cd_audio.play_end_sector ? 1 : 0;
    log_verbose("CD: play sectors %u to %u", start, cd_audio.play_end_sector);
}

void stop_cd_audio() {
    cd_audio.playing = 0;
    cd_audio.paused = 0;
    close_cd_track();
}

void pause_cd_audio() {
    if (cd_audio.playing) cd_audio.paused = 1;
}

void resume_cd_audio() {
    // Position, phase and the open decoder were left alone by the pause, so sound goes on from the
    // very frame where it stopped.
    if (cd_audio.playing) cd_audio.paused = 0;
}

bool cd_audio_busy() { return cd_audio.playing && !cd_audio.paused; }
