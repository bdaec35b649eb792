/*
 * Turns DOS command lines and guest addresses into calls of recompiled code. A command line is
 * split into a normalised path and a tail, the path is looked up in the linked program table, and
 * the matching row is run as a process. While it runs, indirect calls and computed jumps search
 * the entry table of the innermost process, so one address can mean different functions in nested
 * programs. Targets that cannot be resolved end in fatal.
 */
#include "host/core/programs.h"

#include <cstring>

#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/process.h"

// The comparison is case-sensitive, so paths must already be normalised; the first matching row
// wins. "C:\KRNX" (7 characters) matches an 11-character row "C:\KRNX.EXE".
const dos_program_row* find_program_row(const char* dos_path) {
    const size_t length = std::strlen(dos_path);
    for (u32 i = 0; i < dos_program_count; ++i) {
        const char* row = dos_program_table[i].dos_path;
        const size_t row_length = std::strlen(row);
        // The exact path, or the path without its four-character extension.
        if ((row_length == length || row_length == length + 4) && std::memcmp(row, dos_path, length) == 0)
            return &dos_program_table[i];
    }
    return nullptr;
}

const program_record* find_program_record(const char* dos_path) {
    const dos_program_row* row = find_program_row(dos_path);
    return row ? row->program : nullptr;
}

void parse_command(const char* command_line, parsed_command& out) {
    char copy[256];
    std::strncpy(copy, command_line, 255);
    copy[255] = 0;
    char* blank = std::strchr(copy, ' ');
    if (blank) *blank = 0;

    out.dos_path[0] = 0;
    // A name without a drive is taken from the root of C:, so "zuzi.exe a" gives the path
    // "C:\ZUZI.EXE" and the tail " a".
    if (!(copy[0] && copy[1] == ':')) std::strcpy(out.dos_path, "C:\\");
    std::strncat(out.dos_path, copy, sizeof out.dos_path - std::strlen(out.dos_path) - 1);
    for (char* p = out.dos_path; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        if (*p == '/') *p = '\\';
    }

    // Searched in the original line, because copy now ends at its first blank. The tail keeps that
    // blank and is cut at 255 characters.
    const char* tail = std::strchr(command_line, ' ');
    std::strncpy(out.tail, tail ? tail : "", sizeof out.tail - 1);
    out.tail[sizeof out.tail - 1] = 0;
}

u32 exec_command(const char* command_line) {
    parsed_command command;
    parse_command(command_line, command);
    const dos_program_row* row = find_program_row(command.dos_path);
    if (!row) {
        log_line("no recompiled program %s", command.dos_path);
        return 1;
    }
    // A command that leaves out the extension still runs the program's own file.
    return run_program(row->program, row->dos_path, command.tail);
}

// Compares instead of subtracting: 90000000h - 0 would turn negative as an int and misorder the
// search.
int compare_entry_address(u32 a, u32 b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Binary search over [low, high), which relies on ascending entries and a current process; callers
// test for the process first.
const entry_record* entry_lookup(u32 address) {
    const program_record* program = current_process->program;
    u32 low = 0, high = program->entry_count;
    while (low < high) {
        const u32 middle = low + (high - low) / 2;
        const int order = compare_entry_address(address, program->entries[middle].address);
        if (order == 0) return &program->entries[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

void call_indirect(u32 address) {
    if (!current_process) fatal("indirect call without a process");
    const entry_record* entry = entry_lookup(address);
    if (!entry) fatal("%s: indirect call/jump to unknown address %08x", current_process->program->file_name, address);
    (*entry->function)();
}

void jump_computed(u32 address) {
    if (!current_process) fatal("indirect jump without a process");
    if (const entry_record* entry = entry_lookup(address)) {
        (*entry->function)();
        return;
    }
    // The run-time library jumps into a table of three-byte stubs, "int nn; ret"
    // (or "int3; nop; ret"), to raise an interrupt whose number it computes.
    if (address < 0x3FFFFFCu) {
        const u8* code = guest_memory_base + address;
        if ((code[0] == 0xCD && code[2] == 0xC3) || (code[0] == 0xCC && code[1] == 0x90 && code[2] == 0xC3)) {
            soft_int(code[0] == 0xCD ? code[1] : 3);
            regs.esp += 4;  // the stub's ret
            return;
        }
    }
    fatal("%s: computed jump to unknown address %08x", current_process->program->file_name, address);
}
