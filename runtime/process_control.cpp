// Running another program and ending this one: spawn (mode 0, wait for the
// child) through int 21h 4Bh, and exit with the exit hooks, the streams
// flushed and closed, and int 21h 4Ch. Only recompiled programs ever run:
// 4Bh knows no others.
#include <cstdio>
#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/log.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
constexpr u32 spawn_wait = 0;
constexpr u32 longest_tail = 126;
constexpr u32 most_arguments = 64;
constexpr u32 path_capacity = 300;

// 4Bh of a path with a command tail (count byte, characters, CR); the child's
// exit code, or -1 with the DOS error in dos_error.
i32 exec(const char* path, const char* tail, u32& dos_error) {
    u32 scratch = 0;
    guest_registers r = rt_scratch_registers(path_capacity + 160, scratch);
    const u32 tail_address = scratch + path_capacity;
    const u32 block = tail_address + 132;
    put_guest_string(scratch, path);
    const u32 length = static_cast<u32>(std::strlen(tail));
    mem_write8(tail_address, length);
    for (u32 i = 0; i < length; ++i) mem_write8(tail_address + 1 + i, static_cast<u8>(tail[i]));
    mem_write8(tail_address + 1 + length, 0x0D);
    for (u32 i = 0; i < 14; ++i) mem_write8(block + i, 0);
    mem_write32(block + 0x06, tail_address);
    mem_write16(block + 0x0A, flat_data_selector);

    r.eax = 0x4B00;
    r.edx = scratch;
    r.ebx = block;
    r.ds = r.es = flat_data_selector;
    r.ds_base = r.es_base = 0;
    const guest_registers out = rt_interrupt(0x21, r);
    if (out.cf) {
        dos_error = out.eax & 0xFFFF;
        return -1;
    }
    guest_registers code = regs;
    code.eax = 0x4D00;
    return static_cast<i32>(rt_interrupt(0x21, code).eax & 0xFF);
}

// A name without a folder or drive is looked for as given, then in each
// folder of PATH.
bool names_a_folder(const char* name) {
    return std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':');
}

i32 spawn(u32 mode, u32 name_address, u32 first_argument) {
    if (mode != spawn_wait) return -1;
    char name[path_capacity];
    read_guest_string(name_address, name, sizeof name);
    if (!name[0]) return -1;

    // The tail: every argument after the first (the program's own name), each after a blank.
    char tail[longest_tail + 1] = "";
    u32 length = 0;
    for (u32 i = 1; i < most_arguments; ++i) {
        const u32 argument = mem_read32(first_argument + 4 * i);
        if (!argument || !mem_read32(first_argument)) break;
        char text[longest_tail + 2];
        read_guest_string(argument, text, sizeof text);
        const u32 n = static_cast<u32>(std::strlen(text));
        if (length + 1 + n > longest_tail) {
            log_line("spawn %s: the command line is longer than %u characters", name, longest_tail);
            return -1;
        }
        tail[length++] = ' ';
        std::memcpy(tail + length, text, n + 1);
        length += n;
    }

    rt_flush_all_streams();
    u32 dos_error = 0;
    const i32 code = exec(name, tail, dos_error);
    if (code >= 0 || dos_error != 2 || names_a_folder(name)) return code;

    char path_variable[256];
    if (const u32 value = rt_environment_value("PATH"))
        read_guest_string(value, path_variable, sizeof path_variable);
    else
        path_variable[0] = 0;
    for (char* folder = path_variable; *folder;) {
        char* end = std::strchr(folder, ';');
        if (end) *end = 0;
        if (*folder) {
            char path[2 * path_capacity];
            const size_t n = std::strlen(folder);
            std::snprintf(path, sizeof path, "%s%s%s", folder, folder[n - 1] == '\\' ? "" : "\\", name);
            if (std::strlen(path) < path_capacity) {
                const i32 found = exec(path, tail, dos_error);
                if (found >= 0 || dos_error != 2) return found;
            }
        }
        if (!end) break;
        folder = end + 1;
    }
    return -1;
}
}  // namespace

bool rt_add_exit_hook(u32 function) {
    rt_library_state& state = rt_state();
    if (state.exit_hook_count >= rt_exit_hook_capacity) return false;
    state.exit_hooks[state.exit_hook_count++] = function;
    return true;
}

// rt_spawn_path: mode, program name and the argument strings (the first the
// program's name, the list ended by a null pointer), all on the guest stack,
// removed by the caller. Mode 0 runs the program and waits for it: EAX = its
// exit code, or -1 when it cannot run (another mode, a command line of more
// than 126 characters, no such program). Every other register is kept.
GUEST_FUNCTION(rt_spawn_path) {
    regs.eax = static_cast<u32>(spawn(mem_read32(regs.esp + 4), mem_read32(regs.esp + 8), regs.esp + 12));
    guest_return();
}

// rt_exit: EAX = exit status; runs the exit hooks (the last added first),
// flushes and closes every stream, and ends the program with int 21h 4Ch.
GUEST_FUNCTION(rt_exit) {
    const u32 status = regs.eax;
    for (rt_library_state* state = &rt_state(); state->exit_hook_count; state = &rt_state()) {
        const u32 hook = state->exit_hooks[--state->exit_hook_count];
        guest_call_indirect(hook, rt_exit_address);
    }
    rt_close_all_streams();
    guest_registers r = regs;
    r.eax = 0x4C00 | (status & 0xFF);
    rt_interrupt(0x21, r);
    fatal("int 21h 4Ch returned");
}
