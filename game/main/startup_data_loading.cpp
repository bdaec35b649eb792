// Start-up data loading: the fifteen start-up files into their fixed buffers,
// the settings' start values, the settings file, and palette entry 0 black.
#include "game/main/entries.h"
#include "game/main/palettes.h"
#include "host/core/saved_registers.h"
#include "host/core/saved_registers.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"

namespace krnx {

// zero_empty_bytes (0x400e85): EAX = buffer, EDX = byte count; each byte of
// 0x80 among them becomes 0. For a count above 0, EAX = buffer + count and
// EDX = count; else EAX unchanged and EDX = 0. EBX, ECX kept. Nothing in the
// game calls it.
GUEST_FUNCTION(zero_empty_bytes) {
    if (static_cast<i32>(regs.edx) <= 0) {
        regs.edx = 0;
        guest_return();
        return;
    }
    const u32 end = regs.eax + regs.edx;
    for (;;) {
        if (mem_read8(regs.eax) == 0x80) mem_write8(regs.eax, 0);
        if (++regs.eax == end) break;
        back_edge();
    }
    guest_return();
}

// load_startup_data (0x400ea5): no arguments; load_file for each start-up
// file in order, the six settings start values, load_settings, then the four
// bytes of work_palette entry 0 := 0. EBX, ECX, EDX, ESI kept; EAX changed.
GUEST_FUNCTION(load_startup_data) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    for (regs.esi = 0;; ++regs.esi) {
        regs.eax = startup_files::files[regs.esi].name;
        regs.edx = startup_files::files[regs.esi].buffer;
        guest_call(load_file, load_startup_data_address);
        if (regs.esi + 1 == startup_files::count) break;
        back_edge();
    }
    // 2.
    mem_write32(settings_image::mine_count_option, 8);
    mem_write32(settings_image::big_explosion_option, 0);
    mem_write32(settings_image::game_option_a44, 1);
    mem_write32(settings_image::word_461a48, 0);
    mem_write32(settings_image::word_461a38, 0);
    mem_write32(settings_image::rate_level_option, 7);
    // 3.
    guest_call(load_settings, load_startup_data_address);
    // 4.
    mem_write32(work_palette, 0);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
