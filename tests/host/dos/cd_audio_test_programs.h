#pragma once
// The program the CD audio tests link in place of the game's: CDPLAY.EXE
// (C:\BIN\CDPLAY.EXE in the game folder) finds the CD-ROM extension, asks
// for the disc and its tracks through IOCTL input, plays a track, stands in
// for the mixer by calling mix_cd_audio itself, stops, pauses and resumes, and
// plays a range that begins on a track without sound.
#include "host/core/programs.h"

extern program_record cdplay_program;
extern char cdplay_program_sha1[41];

constexpr u32 cdplay_program_entry = 0x401000;

// Frames the program mixes at each step.
constexpr u32 cdplay_chunk = 1024;

// One device request as the program sent it: its status and the first bytes
// of its control block afterwards.
struct cd_request_record {
    u16 status;
    u8 block[12];
};

// What the program saw; plain data only, since 4Ch leaves its frame by a jump.
struct cdplay_observation {
    bool ran;
    u16 install_bx, install_cx;
    u8 drive_letter;                  // 150Dh
    cd_request_record disc_info;      // IOCTL input 10
    cd_request_record track_info[5];  // IOCTL input 11 for tracks 0-4
    cd_request_record play;           // PLAY AUDIO of track 2 by its Red Book start
    i16 playing[2 * cdplay_chunk];    // mixed while track 2 plays
    cd_request_record q_channel;      // IOCTL input 12 while it plays
    cd_request_record first_stop;
    cd_request_record paused_status;  // IOCTL input 15 while paused
    i16 paused[2 * cdplay_chunk];
    cd_request_record resume;
    i16 resumed[2 * cdplay_chunk];
    cd_request_record second_stop, third_stop, late_resume;
    cd_request_record silent_track_play;  // from track 3 (no sound) to the lead-out
    u32 chunks_until_idle;                // mixed until the busy bit went away
    u32 heard_frames;                     // non-zero frames among them
    u16 real_mode_status;                 // disc info through DPMI 0300h
    u8 real_mode_last_track;
};
extern cdplay_observation cdplay_seen;
