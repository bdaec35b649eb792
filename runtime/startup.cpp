// The C start-up at each program's entry: the data selector kept, ES made
// flat, the library's state started with the standard output, argc and argv
// from the program path after the environment and the PSP's command tail, the
// program's main function called with them, and its result passed to rt_exit
// (the run is told that main returned: the program's own normal end).
#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "runtime/streams.h"

namespace {
constexpr u32 longest_environment = 0x8000;
constexpr u32 longest_tail = 126;
constexpr u32 path_capacity = 300;
constexpr u32 most_arguments = longest_tail / 2 + 2;

// The program's path after the environment strings (and their count word).
void program_path(u32 environment, char* out) {
    u32 at = environment;
    while (at - environment < longest_environment && mem_read8(at)) {
        while (at - environment < longest_environment && mem_read8(at)) ++at;
        ++at;
    }
    if (mem_read16(at + 1) == 0) {
        out[0] = 0;
        return;
    }
    read_guest_string(at + 3, out, path_capacity);
}

// argv in one heap block: argc + 1 pointers, then the strings. EAX = argc, EDX = argv.
void build_arguments(u32 psp) {
    // All the strings one after another, each with its zero byte.
    char strings[path_capacity + longest_tail + most_arguments + 1];
    program_path(selector_base(mem_read16(psp + 0x2C)), strings);
    u32 used = static_cast<u32>(std::strlen(strings)) + 1;
    u32 argc = 1;

    u32 length = mem_read8(psp + 0x80);
    if (length > longest_tail) length = longest_tail;
    bool in_argument = false, quoted = false;
    for (u32 i = 0; i < length; ++i) {
        const char c = static_cast<char>(mem_read8(psp + 0x81 + i));
        if (c == '\r') break;
        if (c == '"') {
            quoted = !quoted;
            if (!in_argument) ++argc;
            in_argument = true;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) strings[used++] = 0;
            in_argument = false;
            continue;
        }
        if (!in_argument) ++argc;
        in_argument = true;
        strings[used++] = c;
    }
    if (in_argument) strings[used++] = 0;

    const u32 block = rt_heap_alloc(4 * (argc + 1) + used);
    if (!block) fatal("%s: no memory for the program's arguments", "start-up");
    const u32 text = block + 4 * (argc + 1);
    u32 at = 0;
    for (u32 n = 0; n < argc; ++n) {
        mem_write32(block + 4 * n, text + at);
        at += static_cast<u32>(std::strlen(strings + at)) + 1;
    }
    mem_write32(block + 4 * argc, 0);
    for (u32 i = 0; i < used; ++i) mem_write8(text + i, static_cast<u8>(strings[i]));
    regs.eax = argc;
    regs.edx = block;
}
}  // namespace

// rt_startup: the entry of both programs (entered with DS = SS = the data
// selector and ES = the PSP selector); does not return: main's result goes
// to rt_exit.
GUEST_FUNCTION(rt_startup) {
    rt_library_state& state = rt_reset_state();
    state.data_selector = regs.ds;
    const u32 psp = selector_base(regs.es);
    load_seg(seg_es, regs.ds);
    rt_stdout_stream();
    build_arguments(psp);
    guest_call_indirect(rt_layout().main_entry, rt_startup_address);
    note_main_returned();
    guest_call(rt_exit, rt_startup_address);
}
