#pragma once
// Program records, entry tables and the lookup of recompiled functions.
#include "host/core/recompiled.h"

// One row of an entry table: a guest function entry and the slot of the
// recompiled function that implements it.
struct entry_record {
    u32 address;
    recompiled_fn* function;
};

// The expected digest of a build made without the program's digest (the
// build setting's default): no file matches it.
constexpr const char* no_digest = "none";

struct program_record {
    const char* file_name;      // "KRNX.EXE" or "ZUZI.EXE"
    const char* expected_sha1;  // 40 lower-case hex digits, or no_digest
    u32 entry_eip;
    u32 initial_esp;
    const entry_record* entries;  // sorted by ascending address
    u32 entry_count;
};

struct dos_program_row {
    const char* dos_path;
    const program_record* program;
};

// The programs this build knows, linked in from the program tables
// (the product links the game's and the video player's, tests their own).
extern const dos_program_row dos_program_table[];
extern const u32 dos_program_count;

// An upper-case DOS path with "\" separators; null when no program matches.
const program_record* find_program_record(const char* dos_path);
const dos_program_row* find_program_row(const char* dos_path);

// Runs the program a DOS command line names; its exit code, or 1 when none matches.
u32 exec_command(const char* command_line);

// The parts of a command line as exec_command uses them: the DOS path of the
// program (normalised) and the tail from the first blank on.
struct parsed_command {
    char dos_path[260];
    char tail[256];
};
void parse_command(const char* command_line, parsed_command& out);

// The entry of the current program at exactly this guest address, or null.
const entry_record* entry_lookup(u32 address);
int compare_entry_address(u32 a, u32 b);

// Indirect call and computed jump of recompiled code; fatal when the target is unknown.
void call_indirect(u32 address);
void jump_computed(u32 address);
