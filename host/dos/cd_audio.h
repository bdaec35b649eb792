#pragma once
// CD audio tracks from the numbered Ogg Vorbis files beside the game
// (KRANX1.OGG is track 2, ...): the table of contents, the play state and the
// decoded frames added into the mixer's buffer. Game thread only.
//
// Disc positions count 75 sectors a second and 588 stereo frames a sector
// (44100 frames a second); a position in frames is sector x 588. The files are
// taken as 44100 Hz whatever rate they were made at.
#include "host/core/types.h"

constexpr u32 cd_frames_per_sector = 588;
constexpr u32 cd_sectors_per_second = 75;
constexpr u32 cd_last_possible_track = 32;
constexpr u32 cd_track_path_capacity = 1100;

// One track of the table; track 1 is the data track (empty path, start 0).
struct cd_track_entry {
    char path[cd_track_path_capacity];  // host or pack path of the track's file
    u32 start_sector;
    u32 length_sectors;
};

struct cd_track_table {
    // By track number; entry 0 unused.
    cd_track_entry tracks[cd_last_possible_track + 1];
    u32 last_track;     // 1 when there are no audio files
    u32 data_sectors;   // the CD image's sectors
    u32 total_sectors;  // the lead-out
};

struct cd_audio_state {
    u32 table_built;
    i32 playing;
    i32 paused;
    u32 play_start_sector;
    u32 play_end_sector;
    u64 position;            // frames
    u64 end;                 // frames
    u32 open_track;          // the track whose file was last opened; 0 for none
    u8 cd_volume_levels[4];  // left, right and two unused channels; 255 after reset
    double phase;            // resampling toward the output rate
    i16 previous_left, previous_right;
    i16 current_left, current_right;
};

extern cd_track_table cd_table;
extern cd_audio_state cd_audio;

// Closes the track, clears the play state, marks the table for rebuilding and
// sets the four volumes to 255.
void reset_cd_audio();
// Builds the track table once (until the next reset).
void cd_toc();
// Closes the decoder and frees the track's bytes.
void close_cd_track();
// The next 44100 Hz stereo frame of the playing track (0, 0 when none).
void next_cd_frame(i16& left, i16& right);
// Adds n frames of CD audio at output_rate into a stereo 16-bit buffer.
void mix_cd_audio(i16* buffer, u32 n, u32 output_rate);

// The track holding a sector: the highest audio track starting at or before
// it, else 1 (the data track). The table must be built.
u32 cd_track_at(u32 sector);
// Plays count sectors from start, cut at the lead-out (the table is built
// first); nothing plays when the range is empty.
void play_cd_audio(u32 start, u32 count);
// Ends playback and closes the track.
void stop_cd_audio();
// Holds playback at its position (the decoder stays open).
void pause_cd_audio();
// Lets paused playback go on; nothing happens when nothing plays.
void resume_cd_audio();
// Playing and not paused: the drive reports itself busy.
bool cd_audio_busy();
