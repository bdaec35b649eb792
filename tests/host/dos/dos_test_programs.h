#pragma once
// The programs the DOS tests link in place of the game's: FILES.EXE
// (C:\BIN\FILES.EXE in the game folder) drives every file function through
// int 21h and spawns KID.EXE (D:\FMV\KID.EXE on the CD image), which writes a
// file of its own and exits with 7.
#include "host/core/programs.h"

extern program_record files_program;
extern program_record kid_program;
extern char files_program_sha1[41];
extern char kid_program_sha1[41];

// The entry address of each, for the LE images the tests build.
constexpr u32 files_program_entry = 0x401000;
constexpr u32 kid_program_entry = 0x401800;

// One int 21h call of the scenario: what it does, the DOS error it must
// answer (0: success), and how it came back.
struct dos_call_record {
    const char* what;
    u32 expected_error;
    u32 eax;  // afterwards
    u8 cf;
};

// What the programs saw; plain data only, since 4Ch leaves their frames by a jump.
struct files_observation {
    bool ran;
    dos_call_record calls[64];
    u32 call_count;
    char game_file[32];        // read from C:\DATA\LEVEL1.DAT
    char cd_file[32];          // read from D:\DATA\INTRO.TXT
    u32 cd_file_size;          // by seeking to its end
    char read_back[32];        // the created file, read again after a seek
    u32 shared_written[3];     // EAX of the writes through two handles on one game-folder file
    char shared_reads[4][16];  // what those handles (and a read-only one) read of it
    char found[4][13];         // names the search of C:\SAVES\*.SAV returned
    u32 found_count;
    char current_directory[64];
    u32 kid_exit_code;  // 4Dh after the spawn
    bool kid_ran;
};
extern files_observation files_seen;
