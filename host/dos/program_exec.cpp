/*
 * Starts DOS programs by path and writes the guest memory they expect to find. dos_exec reads a
 * path and a tail from the guest and passes them to run_command_line when the path names a command
 * interpreter or an extender, otherwise straight to exec_by_name, where run_command_line also ends
 * unless the command is a cd. Results come back as an exit code or a negative value, which
 * dos_exec turns into guest registers. build_psp and the save and restore pair work on the same
 * dos.dta, so a parent's value has to be saved before a child's PSP is built.
 */
#include "host/dos/program_exec.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "host/dos/dos_call.h"
#include "host/dos/dos_state.h"
#include "host/dos/drive_mapping.h"

namespace {
constexpr u32 environment_address = 0x1000;
// The area at PSP + 80h holds a length byte, the text and a closing 0Dh: 1 + 126 + 1 = 128 bytes,
// which ends exactly at PSP + FFh.
constexpr u32 max_psp_tail = 126;

// The environment every program sees, then its own path.
const char* const environment_strings[] = {
    "COMSPEC=C:\\COMMAND.COM", "PATH=C:\\",  "DOS4G=QUIET", "BLASTER=A220 I7 D1 T4",
    "KRANXCFG=C:\\KRANX.CFG",  "KRANXCD=D:",
};

// Copies text into out, cut to the capacity less its terminating 0; a
// capacity of 0 has no room even for the 0, so nothing is written.
void copy_cut(char* out, size_t capacity, const char* text) {
    if (capacity == 0) return;
    const size_t length = std::min(std::strlen(text), capacity - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
}

void upper_case(char* text) {
    for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// The file name of a path: after its last "\" or "/", upper case, at most 63 characters.
void file_name_of(const char* path, char* out, u32 capacity) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    copy_cut(out, capacity, name);
    upper_case(out);
}
}  // namespace

void build_psp(u32 psp_address, const char* tail, const char* dos_path) {
    for (u32 i = 0; i < 256; ++i) mem_write8(psp_address + i, 0);
    // CD 20 is the instruction int 20h, so a program that jumps to the start of its PSP
    // terminates.
    mem_write8(psp_address + 0x00, 0xCD);
    mem_write8(psp_address + 0x01, 0x20);
    mem_write16(psp_address + 0x02, 0xA000);
    mem_write16(psp_address + 0x2C, environment_selector);
    u32 length = static_cast<u32>(std::strlen(tail));
    if (length > max_psp_tail) length = max_psp_tail;
    mem_write8(psp_address + 0x80, static_cast<u8>(length));
    for (u32 i = 0; i < length; ++i) mem_write8(psp_address + 0x81 + i, static_cast<u8>(tail[i]));
    mem_write8(psp_address + 0x81 + length, 0x0D);

    u32 address = environment_address;
    for (const char* text : environment_strings) address = put_guest_string(address, text);
    // An empty string closes the variables; the word 1 then counts the strings that follow, here
    // just the program's own path.
    mem_write8(address++, 0);
    mem_write16(address, 1);
    char normalized[300];
    dos_normalize(dos_path, normalized, sizeof normalized);
    put_guest_string(address + 2, normalized);

    // As in DOS, the default DTA lies over the command tail, so a file search that fills it
    // overwrites the tail.
    dos.dta = psp_address + 0x80;
}

// The caller owns the holder and gives it to restore_dta once, which frees it.
void save_dta(dta_holder** holder) {
    *holder = static_cast<dta_holder*>(std::malloc(sizeof(dta_holder)));
    if (!*holder) fatal("out of memory");
    (*holder)->dta = dos.dta;
}

void restore_dta(dta_holder* holder) {
    if (!holder) return;
    dos.dta = holder->dta;
    std::free(holder);
}

i32 exec_by_name(const char* dos_path, const char* tail) {
    // At most 299 characters and the 0 are copied, which leaves 4 bytes for ".EXE".
    char path[304];
    copy_cut(path, 300, dos_path);
    if (!std::strchr(path, '.')) std::strcat(path, ".EXE");
    char normalized[300];
    dos_normalize(path, normalized, sizeof normalized);
    const program_record* program = find_program_record(normalized);
    if (!program) {
        log_line("exec: no recompiled program for %s", normalized);
        return -1;
    }
    return static_cast<i32>(run_program(program, normalized, tail));
}

i32 run_command_line(const char* command) {
    char text[300];
    copy_cut(text, sizeof text, command);
    // Redirection is dropped: "PLAY >NUL" becomes "PLAY ", and the trim below removes the blank.
    if (char* redirect = std::strchr(text, '>')) *redirect = 0;
    char* start = text;
    while (*start == ' ') ++start;
    for (size_t n = std::strlen(start); n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\r'); --n) start[n - 1] = 0;

    if (std::strncmp(start, "cd ", 3) == 0 || std::strncmp(start, "CD ", 3) == 0) {
        char normalized[300];
        dos_normalize(start + 3, normalized, sizeof normalized);
        // "C:\GAMES" gives drive 2 and stores "GAMES", the text after "C:\". The drive also
        // becomes the current one.
        const int drive = normalized[0] - 'A';
        if (drive >= 0 && drive < static_cast<int>(dos_drive_count)) {
            dos.current_drive = drive;
            copy_cut(dos.current_directory[drive], dos_directory_capacity, normalized + 3);
        }
        return 0;
    }

    // The tail keeps its leading blank, as DOS passes it: "PLAY /S" splits into "PLAY" and " /S".
    // The copy must come before the cut, which would leave it empty.
    char* blank = std::strchr(start, ' ');
    char tail[300] = "";
    if (blank) {
        std::strcpy(tail, blank);
        *blank = 0;
    }
    return exec_by_name(start, tail);
}

void dos_exec() {
    char path[300];
    read_guest_string(regs.edx, path, sizeof path);

    const u32 block = regs.ebx + regs.es_base;
    // The 32-bit parameter block holds the tail's far pointer as an offset at +6 and a selector at
    // +0Ah; the tail starts with its length byte.
    const u32 tail_address = selector_base(mem_read16(block + 0x0A)) + mem_read32(block + 0x06);
    u32 count = mem_read8(tail_address);
    if (count > 199) count = 199;
    char tail[200];
    for (u32 i = 0; i < count; ++i) tail[i] = static_cast<char>(mem_read8(tail_address + 1 + i));
    tail[count] = 0;
    log_line("exec \"%s\" \"%s\"", path, tail);

    char name[64];
    file_name_of(path, name, sizeof name);
    i32 result;
    if (!std::strcmp(name, "COMMAND.COM") || !std::strcmp(name, "CMD.EXE")) {
        const char* command = tail;
        while (*command == ' ') ++command;
        // " /C PLAY X" leaves " PLAY X"; run_command_line skips the blank that remains.
        if ((command[0] == '/' || command[0] == '-') && (command[1] == 'C' || command[1] == 'c')) command += 2;
        result = run_command_line(command);
    } else if (!std::strcmp(name, "DOS4GW.EXE") || !std::strcmp(name, "DOS4G.EXE")) {
        // The extender itself is not run: its tail names the real program and that program's
        // arguments.
        result = run_command_line(tail);
    } else if (!std::strcmp(name, "DOS4GW.COM")) {
        result = -1;
    } else {
        result = exec_by_name(path, tail);
    }

    if (result >= 0) {
        exit_code = static_cast<u32>(result);
        regs.cf = 0;
    } else {
        // Error 2 in AX with carry set is DOS's "file not found".
        set_lo16(regs.eax, 2);
        regs.cf = 1;
    }
}
