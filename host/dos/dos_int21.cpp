/*
 * Serves int 21h by the function number in AH. The guest registers are both the arguments and the
 * results, and a handler mostly writes only the byte or word DOS defines, leaving the rest of the
 * register alone. Small services are answered here from the shared DOS state, the tick count or
 * fixed figures, while console, file, directory, search and program calls go to their own modules.
 * Handlers that report success in CF clear it themselves; those without an error result leave it
 * as it was. reset_dos sets up the handle table and current drive that these calls rely on.
 */
#include "host/dos/dos_int21.h"

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/bios.h"
#include "host/devices/pit.h"
#include "host/dos/dos_call.h"
#include "host/dos/dos_console.h"
#include "host/dos/dos_directories.h"
#include "host/dos/dos_files.h"
#include "host/dos/dos_search.h"
#include "host/dos/dos_state.h"
#include "host/dos/program_exec.h"

dos_time_poll_state dos_time_poll{};

namespace {

u8 al() { return lo8(regs.eax); }
u8 ah() { return hi8(regs.eax); }

void succeed() { regs.cf = 0; }

// ---- drive, DTA and vectors -------------------------------------------------

void select_drive() {
    // Numbers past Z: wrap round: DL = 2 selects C:, DL = 27 gives 1, B:.
    dos.current_drive = static_cast<i32>(lo8(regs.edx) % dos_drive_count);
    set_lo8(regs.eax, dos_drive_count);
}

void get_current_drive() { set_lo8(regs.eax, static_cast<u32>(dos.current_drive)); }

void set_dta() { dos.dta = regs.edx; }

void get_dta() {
    // The DTA is kept as one flat address with no segment, so ES must be the flat selector for
    // ES:EBX to reach it.
    load_seg(seg_es, flat_data_selector);
    regs.ebx = dos.dta;
}

// Only the offset in EDX is stored; DS is not looked at.
void set_vector() { set_pm_vector(al(), regs.edx); }

void get_vector() {
    load_seg(seg_es, flat_code_selector);
    regs.ebx = get_vector_or_marker(al());
}

// ---- date and time ----------------------------------------------------------

void get_date() {
    local_time now;
    get_local_time(now);
    set_lo16(regs.ecx, now.year);
    set_hi8(regs.edx, now.month);
    set_lo8(regs.edx, now.day);
    set_lo8(regs.eax, now.weekday);
}

// The time of day from the BIOS tick count, in hundredths of a second.
void get_time() {
    const u32 count = mem_read32(bda_tick_count);
    if (count == dos_time_poll.last_count) {
        // The count stops at its top value; wrapping to 0 would make a long poll look like a new
        // one.
        if (dos_time_poll.repeats < 0xFFFFFFFFu) ++dos_time_poll.repeats;
        poll_idle_wait(dos_time_poll.repeats);
    } else {
        dos_time_poll.repeats = 0;
    }
    dos_time_poll.last_count = count;
    // One tick is 65536 / 1193180 s, about 5.49 hundredths. The product passes 32 bits from 656
    // ticks on, hence u64. Example: 1000000 ticks give t = 5492549, which splits into 15:15:25.49.
    const u64 t = static_cast<u64>(count) * 6553600u / 1193180u;
    set_hi8(regs.ecx, static_cast<u32>(t / 360000));
    set_lo8(regs.ecx, static_cast<u32>(t / 6000 % 60));
    set_hi8(regs.edx, static_cast<u32>(t / 100 % 60));
    set_lo8(regs.edx, static_cast<u32>(t % 100));
}

// ---- system information -----------------------------------------------------

void get_version() {
    set_lo16(regs.eax, 0x0005);  // 5.0
    set_lo16(regs.ebx, 0xFF00);
    set_lo16(regs.ecx, 0);
}

void check_ctrl_break() {
    // Only the query, AL = 0, is answered, with checking off; other subfunctions change nothing.
    if (al() == 0) set_lo8(regs.edx, 0);
}

void get_free_disk_space() {
    // The same figures serve whatever drive DL names. A cluster is 64 * 512 = 32768 bytes, so free
    // space comes to 1073709056 bytes and the total to 2147450880, both below 2^31 for programs
    // that compute in signed 32 bits.
    set_lo16(regs.eax, 64);      // sectors per cluster
    set_lo16(regs.ebx, 0x7FFF);  // free clusters
    set_lo16(regs.ecx, 512);     // bytes per sector
    set_lo16(regs.edx, 0xFFFF);  // clusters
}

void switch_character() {
    if (al() == 0) set_lo8(regs.edx, '/');
    // AL is cleared last because the test above still needs the subfunction.
    set_lo8(regs.eax, 0);
}

void get_extended_error() {
    set_lo16(regs.eax, 2);
    succeed();
}

void get_psp() { set_lo16(regs.ebx, psp_selector); }

// The DOS extender's presence check.
void check_extender() {
    if (al() == 0 && lo16(regs.edx) == 0x78) {
        // The answer fills all of EAX, not just AX.
        regs.eax = 0xFFFF3447u;
        return;
    }
    dos_error(dos_error_invalid_function);
}

// ---- memory -----------------------------------------------------------------

void allocate_memory() {
    u32 largest = 0;
    const u32 segment = alloc_conventional(lo16(regs.ebx), largest);
    if (segment == 0) {
        // BX must carry the largest free block on failure: programs ask for FFFFh paragraphs just
        // to learn it.
        set_lo16(regs.ebx, largest);
        return dos_error(dos_error_insufficient_memory);
    }
    set_lo16(regs.eax, segment);
    succeed();
}

// ---- programs ---------------------------------------------------------------

void get_return_code() {
    // The mask leaves AH = 0, which DOS defines as a normal end.
    set_lo16(regs.eax, exit_code & 0xFF);
    succeed();
}

void report_unhandled() {
    log_line("int 21h: unhandled AH=%02x AL=%02x", ah(), al());
    dos_error(dos_error_invalid_function);
}

}  // namespace

void reset_dos() {
    // This comes first since it zeroes the whole state, including the drive and handles set below.
    clear_dos_state();
    dos.current_drive = 2;
    for (u32 h = 0; h < dos_standard_handles; ++h) {
        dos.handles[h].in_use = 1;
        dos.handles[h].device = 1;
    }
}

void dos_int21() {
    log_verbose("int21 ah=%02x al=%02x ebx=%08x ecx=%08x edx=%08x", ah(), al(), regs.ebx, regs.ecx, regs.edx);
    switch (ah()) {
        case 0x02: dos_display_character(); return;
        case 0x06: dos_direct_console(); return;
        case 0x07:
        case 0x08: dos_read_key(); return;
        case 0x09: dos_print_string(); return;
        case 0x0B: dos_input_status(); return;
        case 0x0C:
            // When a function is to follow the flush, its number moves from AL to AH and is
            // dispatched again: AX = 0C08h becomes 0808h and reads a key.
            if (dos_flush_input()) {
                set_hi8(regs.eax, al());
                dos_int21();
            }
            return;
        case 0x0E: select_drive(); return;
        case 0x19: get_current_drive(); return;
        case 0x1A: set_dta(); return;
        case 0x25: set_vector(); return;
        case 0x2A: get_date(); return;
        case 0x2C: get_time(); return;
        case 0x2F: get_dta(); return;
        case 0x30: get_version(); return;
        case 0x33: check_ctrl_break(); return;
        case 0x35: get_vector(); return;
        case 0x36: get_free_disk_space(); return;
        case 0x37: switch_character(); return;
        case 0x39: dos_make_directory(); return;
        case 0x3A: dos_remove_directory(); return;
        case 0x3B: dos_change_directory(); return;
        case 0x3C: dos_open(1, 0); return;
        // The mask drops the sharing bits: AL = 42h opens with access 2.
        case 0x3D: dos_open(0, al() & 3); return;
        case 0x3E: dos_close(); return;
        case 0x3F: dos_read(); return;
        case 0x40: dos_write(); return;
        case 0x41: dos_delete(); return;
        case 0x42: dos_seek(); return;
        case 0x43: dos_file_attributes(); return;
        case 0x44: dos_ioctl(); return;
        case 0x45: dos_duplicate(); return;
        case 0x47: dos_current_directory(); return;
        case 0x48: allocate_memory(); return;
        case 0x49:
        case 0x4A: succeed(); return;  // nothing freed, nothing resized
        case 0x4B: dos_exec(); return;
        // No return follows, so exit_process must not come back; control would run on into 4Dh.
        case 0x4C: exit_process(al());
        case 0x4D: get_return_code(); return;
        case 0x4E: dos_findfirst(); return;
        case 0x4F: dos_findnext(); return;
        case 0x56: dos_rename(); return;
        case 0x57: dos_file_time(); return;
        case 0x59: get_extended_error(); return;
        case 0x62: get_psp(); return;
        case 0xFF: check_extender(); return;
        default: report_unhandled(); return;
    }
}
