#include "host/core/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/le_loader.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/core/programs.h"
#include "host/core/sha1.h"
#include "host/core/time_slice.h"
#include "host/core/x87.h"
#include "host/devices/bios.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "host/dos/program_exec.h"
#include "host/shell/platform.h"

process_record* current_process = nullptr;
u32 exit_code = 0;
u32 image_end = 0;
bool program_returned_from_main = false;

namespace {
constexpr u32 first_megabyte = 0x100000;
constexpr u32 psp_address = 0x2000;

// A file too large to be an executable of these programs is refused as unreadable.
constexpr i64 largest_executable = 64 << 20;

// The last sentence of a digest box: the way on. A copy in the save folder
// comes before the game folder's and the CD image's, and a build with the
// game's own digests would refuse it again: that copy is to go. Any other
// file is the user's copy of the game, which the build can take its digests from.
void way_on_for(const char* dos_path, const char* host_path, bool no_digest_built_in, char* out, size_t size) {
    char overlay[host_path_capacity];
    if (dos_overlay_path(dos_path, overlay, sizeof overlay) && std::strcmp(overlay, host_path) == 0) {
        char normalized[host_path_capacity];
        dos_normalize(dos_path, normalized, sizeof normalized);
        const char* source = normalized[0] == 'D' ? "the CD image's" : "the game folder's";
        std::snprintf(out, size,
                      "It is the save folder's copy of %s, which is used before %s: remove it, or replace it with %s "
                      "file.",
                      normalized, source, source);
    } else {
        std::snprintf(out, size,
                      "%s, build the program with its digests: ./scripts/run.sh --game-dir <game folder> "
                      "--digests-from-copy",
                      no_digest_built_in ? "If it is your own copy of the game" : "If you vouch for that copy");
    }
}

// The whole executable, verified against the record's digest; host_path
// receives where it was found.
u8* read_verified_executable(const program_record* program, const char* dos_path, u64& length, char* host_path) {
    if (!dos_resolve(dos_path, host_path, host_path_capacity)) fatal("cannot find %s", dos_path);

    int result;
    u8* buffer = read_whole_file(host_path, largest_executable, length, result);
    if (!buffer) fatal("cannot read %s", host_path);

    char digest[41];
    sha1_hex(buffer, length, digest);
    char way_on[host_path_capacity + 160];
    if (std::strcmp(program->expected_sha1, no_digest) == 0) {
        way_on_for(dos_path, host_path, true, way_on, sizeof way_on);
        fatal(
            "This build of Kranx Medley 64bit holds no digest of %s, so it cannot check that %s (SHA-1 %s) is the "
            "version the code was recompiled from. %s",
            program->file_name, host_path, digest, way_on);
    }
    if (std::strcmp(digest, program->expected_sha1) != 0) {
        way_on_for(dos_path, host_path, false, way_on, sizeof way_on);
        fatal("%s is not the version this program was built from (SHA-1 %s, expected %s). %s", host_path, digest,
              program->expected_sha1, way_on);
    }
    return buffer;
}

// What a child keeps of its parent to put back when it ends.
struct parent_state {
    descriptor_entry descriptors[descriptor_count];
    dpmi_host_state pools;
    dta_holder* dta;
};

void set_start_registers(const program_record* program) {
    regs = guest_registers{};
    fninit();
    regs.cs = 0x170;
    regs.ss = 0x178;
    regs.ds = 0x178;
    regs.es = 0x180;
    regs.es_base = psp_address;
    regs.esp = program->initial_esp;
    regs.if_ = 1;
}

void enter_program(const program_record* program) {
    const entry_record* entry = entry_lookup(program->entry_eip);
    if (!entry) fatal("%s: indirect call/jump to unknown address %08x", program->file_name, program->entry_eip);
    (*entry->function)();
    exit_code = regs.eax & 0xFF;
}
}  // namespace

u32 run_program(const program_record* program, const char* dos_path, const char* tail) {
    u64 length = 0;
    char host_path[host_path_capacity];
    u8* file = read_verified_executable(program, dos_path, length, host_path);

    process_record* process = static_cast<process_record*>(std::calloc(1, sizeof(process_record)));
    if (!process) fatal("out of memory");
    process->program = program;
    process->parent = current_process;
    process->memory = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
    if (!process->memory) fatal("out of memory");

    parent_state* parent = nullptr;
    process_record* const parent_process = current_process;
    if (parent_process) {
        parent = static_cast<parent_state*>(std::malloc(sizeof(parent_state)));
        if (!parent) fatal("out of memory");
        std::memcpy(process->memory, parent_process->memory, first_megabyte);
        parent_process->saved_registers = regs;
        std::memcpy(parent->descriptors, descriptor_table, sizeof descriptor_table);
        save_dpmi_host_state(parent->pools);
        save_dta(&parent->dta);
    }

    guest_memory_base = process->memory;
    if (!parent_process) init_bios_data_area();

    u32 end = 0;
    const int loaded = le_load(file, length, &end);
    std::free(file);
    if (loaded != 0) fatal("%s: unsupported LE image (%d)", host_path, loaded);
    image_end = end;

    current_process = process;
    set_start_registers(program);
    reset_descriptor_table();
    dpmi_memory_init();
    // As under DOS, the parent's conventional-memory blocks stay in use while
    // its child runs: the child's DOS memory is what the parent left free.
    if (parent) conventional_pool = parent->pools.conventional;
    build_psp(psp_address, tail, dos_path);
    restart_time_slice_clocks();
    log_line("run %s %s", dos_path, tail);

    // An exit from inside a delivered interrupt must not leave its depth or
    // jump points behind for the parent.
    const i32 depth_at_start = interrupt_depth;
    const u32 jump_points_at_start = interrupt_jump_depth();
    if (setjmp(process->exit_point) == 0) enter_program(program);
    interrupt_depth = depth_at_start;
    set_interrupt_jump_depth(jump_points_at_start);
    const u32 code = exit_code;
    program_returned_from_main = process->main_returned;
    log_line("%s exited with %d", dos_path, static_cast<int>(code));

    current_process = parent_process;
    if (!parent_process) {
        guest_memory_base = nullptr;
        std::free(process->memory);
        std::free(process);
        return code;
    }

    // The child's memory goes back to the parent, except its environment and PSP.
    std::memcpy(parent_process->memory, process->memory, 0x1000);
    std::memcpy(parent_process->memory + 0x2100, process->memory + 0x2100, first_megabyte - 0x2100);
    guest_memory_base = parent_process->memory;
    regs = parent_process->saved_registers;
    std::memcpy(descriptor_table, parent->descriptors, sizeof descriptor_table);
    restore_dpmi_host_state(parent->pools);
    restore_dta(parent->dta);
    std::free(parent);
    restart_time_slice_clocks();
    std::free(process->memory);
    std::free(process);
    if (is_quit_requested()) exit_process(0);
    return code;
}

void exit_process(u32 code) {
    exit_code = code;
    std::longjmp(current_process->exit_point, 1);
}

void note_main_returned() {
    if (current_process) current_process->main_returned = true;
}
