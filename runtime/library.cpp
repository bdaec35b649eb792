// The run-time library's state per nesting level and its interrupt calls.
#include "runtime/library.h"

#include "game/main/entries.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "player/main/entries.h"
#include "runtime/entries.h"

namespace {
// Indexed by nesting_level(). A slot outlives its program and serves the next one at that depth,
// so its process and memory fields tell whose it is.
rt_library_state states[rt_nesting_capacity];

// Counts the ancestors of the current process: 0 for a program without a parent or when no process
// runs, 1 for its child. Level 8 is fatal, which keeps the index within the array.
u32 nesting_level() {
    u32 level = 0;
    for (const process_record* p = current_process ? current_process->parent : nullptr; p; p = p->parent) ++level;
    if (level >= rt_nesting_capacity) fatal("programs nested too deeply for the run-time library (%u)", level);
    return level;
}

// Forgets the stream list, heap arenas and exit hooks without closing or freeing anything.
void clear(rt_library_state& state) {
    state = rt_library_state{};
    state.process = current_process;
    state.memory = guest_memory_base;
    state.data_selector = flat_data_selector;
}
}  // namespace

rt_library_state& rt_state() {
    rt_library_state& state = states[nesting_level()];
    // A mismatch in either field means the slot was never used or was left by another run, whose
    // guest addresses must not be followed.
    if (state.process != current_process || state.memory != guest_memory_base) clear(state);
    return state;
}

rt_library_state& rt_reset_state() {
    rt_library_state& state = states[nesting_level()];
    clear(state);
    return state;
}

rt_program_layout rt_layout() {
    if (current_process && current_process->program->entry_eip == rt_startup_zuzi_address)
        return {rt_zuzi_stdout_stream, zuzi::player_main_address};
    return {rt_krnx_stdout_stream, krnx::main_address};
}

guest_registers rt_interrupt(u8 number, const guest_registers& in) {
    const guest_registers saved = regs;
    regs = in;
    soft_int(number);
    // The results have to be copied out of the global registers before the restore overwrites
    // them.
    const guest_registers out = regs;
    regs = saved;
    return out;
}

guest_registers rt_scratch_registers(u32 bytes, u32& scratch_address) {
    guest_registers r = regs;
    // With ESP 0x1000 and 10 bytes, the area starts at 0xFB4 and the call's ESP is 0xF74, so
    // pushes during the interrupt land below the data. The global ESP does not move: a second
    // request before the call can overlap the first.
    scratch_address = (regs.esp - bytes - 64) & ~3u;
    r.esp = scratch_address - 64;
    return r;
}

// ---- DOS files by handle ---------------------------------------------------------

i32 rt_dos_open(u32 name_address, bool create, u32 access) {
    guest_registers r = regs;
    // The access bits join only the open function: access 2 gives 0x3D02, while create gives plain
    // 0x3C00.
    r.eax = create ? 0x3C00u : 0x3D00u | (access & 3);
    r.ecx = 0;
    r.edx = name_address;
    const guest_registers out = rt_interrupt(0x21, r);
    // DOS error 2 comes back as -2, which open_stream tests for before creating a file to append
    // to.
    return out.cf ? -static_cast<i32>(out.eax & 0xFFFF) : static_cast<i32>(out.eax & 0xFFFF);
}

namespace {
i32 transfer(u32 function, i32 handle, u32 buffer, u32 count) {
    guest_registers r = regs;
    r.eax = function;
    r.ebx = static_cast<u32>(handle);
    r.ecx = count;
    r.edx = buffer;
    const guest_registers out = rt_interrupt(0x21, r);
    return out.cf ? -1 : static_cast<i32>(out.eax);
}
}  // namespace

i32 rt_dos_read(i32 handle, u32 buffer, u32 count) { return transfer(0x3F00, handle, buffer, count); }
i32 rt_dos_write(i32 handle, u32 buffer, u32 count) { return transfer(0x4000, handle, buffer, count); }

i32 rt_dos_write_host(i32 handle, const u8* bytes, u32 count) {
    constexpr u32 chunk = 512;
    u32 done = 0;
    while (done < count) {
        const u32 n = count - done < chunk ? count - done : chunk;
        u32 scratch = 0;
        // ESP is unchanged between rounds, so full chunks reuse the same area; 1300 bytes go out
        // as 512, 512 and 276.
        guest_registers r = rt_scratch_registers(n, scratch);
        for (u32 i = 0; i < n; ++i) mem_write8(scratch + i, bytes[done + i]);
        r.eax = 0x4000;
        r.ebx = static_cast<u32>(handle);
        r.ecx = n;
        r.edx = scratch;
        const guest_registers out = rt_interrupt(0x21, r);
        // Bytes of earlier chunks are already written, so a later failure reports their count, and
        // callers detect it by comparing with count.
        if (out.cf) return done ? static_cast<i32>(done) : -1;
        done += out.eax;
        if (out.eax < n) break;
    }
    return static_cast<i32>(done);
}

i64 rt_dos_seek(i32 handle, i32 offset, u32 origin) {
    guest_registers r = regs;
    r.eax = 0x4200 | (origin & 3);
    r.ebx = static_cast<u32>(handle);
    // The offset travels as CX:DX; -5 becomes 0xFFFF and 0xFFFB.
    r.ecx = static_cast<u32>(offset) >> 16;
    r.edx = static_cast<u32>(offset) & 0xFFFF;
    const guest_registers out = rt_interrupt(0x21, r);
    if (out.cf) return -1;
    const i32 position = static_cast<i32>((out.edx & 0xFFFF) << 16 | (out.eax & 0xFFFF));
    // Positions from 2^31 up turn negative as i32 and are reported as failure.
    return position < 0 ? -1 : position;
}

i32 rt_dos_close(i32 handle) {
    guest_registers r = regs;
    r.eax = 0x3E00;
    r.ebx = static_cast<u32>(handle);
    return rt_interrupt(0x21, r).cf ? -1 : 0;
}
