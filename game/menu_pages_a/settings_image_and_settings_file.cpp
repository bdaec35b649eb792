// The settings image and the game's settings file: the file tested for,
// loaded over the built-in defaults, applied (music volume, output rate,
// display), saved, and the image reset to the defaults.
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

// Writes one image of 4824 bytes to the settings file, the current display
// flag in its display_option word; nothing without a file name.
void save_image(u32 image, u32 return_address) {
    push_registers({ebx, edx});
    // 1.
    mem_write32(image + (settings_image::display_option - settings_image::first),
                mem_read32(frame_globals_block::display_flag));
    // 2.
    const u32 name = mem_read32(settings_file_name::address);
    if (name != 0) {
        regs.eax = name;
        regs.edx = image;
        regs.ebx = settings_image::size;
        guest_call(save_file, return_address);
    }
    regs.eax = 0;  // 3.
    pop_registers({ebx, edx});
    guest_return();
}

// default_settings over the whole image, 1206 dwords by rep movsd.
void copy_defaults() {
    regs.esi = default_settings::first;
    regs.edi = settings_image::first;
    regs.ecx = settings_image::dwords;
    movs(4, 1, 0);
}

}  // namespace

// file_exists (0x412f40): EAX = path; EAX = 1 when rt_fopen opens it (then
// closed again), else 0. Calls rt_fopen, rt_fclose. All other registers kept.
GUEST_FUNCTION(file_exists) {
    push_registers({edx});
    regs.edx = menu_texts::read_mode;  // 1.
    guest_call(rt_fopen, file_exists_address);
    if (regs.eax != 0) {  // 2.
        guest_call(rt_fclose, file_exists_address);
        regs.eax = 1;
    }
    pop_registers({edx});  // 3.
    guest_return();
}

// apply_settings (0x412f5b): the CD volume from music_volume_option (with
// the game clock frozen), the Sound Blaster's rate from rate_level_option,
// and the display switched when display_option differs from the display
// flag. Words of any value are taken with the guest's wrapping arithmetic.
// Calls freeze_game_clock, cd_set_volume, resume_game_clock, set_sb_rate,
// fade_out_blocking, setup_display, fade_in_blocking. All registers but EAX
// kept.
GUEST_FUNCTION(apply_settings) {
    push_registers({ebx, edx});
    // 1.
    guest_call(freeze_game_clock, apply_settings_address);
    // 2.
    const i32 scaled = static_cast<i32>(mem_read32(settings_image::music_volume_option) * 255u);
    regs.eax = static_cast<u32>(scaled / 10);
    regs.edx = static_cast<u32>(scaled % 10);
    guest_call(cd_set_volume, apply_settings_address);
    guest_call(resume_game_clock, apply_settings_address);
    // 3.
    regs.eax = mem_read32(settings_image::rate_level_option) * 1000u + 5000u;
    guest_call(set_sb_rate, apply_settings_address);
    // 4.
    if (mem_read32(settings_image::display_option) != mem_read32(frame_globals_block::display_flag)) {
        // 5.
        mem_write8(frame_globals_block::display_flag, mem_read8(frame_globals_block::display_flag) ^ 1);
        guest_call(fade_out_blocking, apply_settings_address);
        regs.eax = mem_read32(frame_globals_block::display_flag);
        mem_write32(game_options_block::mode_set_flag, 0);
        guest_call(setup_display, apply_settings_address);
        guest_call(fade_in_blocking, apply_settings_address);
    }
    pop_registers({ebx, edx});  // 6.
    guest_return();
}

// save_settings (0x412fdf): the image to the settings file with the current
// display flag. Calls save_file. EAX = 0; all other registers kept.
GUEST_FUNCTION(save_settings) { save_image(settings_image::first, save_settings_address); }

// save_settings_backup (0x41300b): the same with settings_backup.
GUEST_FUNCTION(save_settings_backup) { save_image(settings_backup::first, save_settings_backup_address); }

// load_settings (0x413037): with a settings file that opens, the image
// becomes default_settings with the file read over it, then applied. A file
// that would unpack to more than the image's 4824 bytes is taken as one that
// does not open: it would run past the image over the menu state, the file
// name included. Calls file_exists, get_unpacked_size, load_file,
// apply_settings. EAX = 0; all other registers kept.
GUEST_FUNCTION(load_settings) {
    push_registers({ecx, edx, esi, edi});  // 1.
    // 2.
    const u32 name = mem_read32(settings_file_name::address);
    bool opens = false;
    if (name != 0) {
        regs.eax = name;
        guest_call(file_exists, load_settings_address);
        opens = regs.eax != 0;
    }
    if (opens) {
        regs.eax = name;
        guest_call(get_unpacked_size, load_settings_address);
        opens = regs.eax <= settings_image::size;
    }
    if (opens) {
        copy_defaults();  // 3.
        // 4.
        regs.eax = name;
        regs.edx = settings_image::first;
        guest_call(load_file, load_settings_address);
        guest_call(apply_settings, load_settings_address);
    }
    regs.eax = 0;  // 5.
    pop_registers({ecx, edx, esi, edi});
    guest_return();
}

// reset_settings (0x41307c): default_settings over the image, then applied.
// Calls apply_settings. All registers but EAX kept.
GUEST_FUNCTION(reset_settings) {
    push_registers({ecx, esi, edi});
    copy_defaults();
    guest_call(apply_settings, reset_settings_address);
    pop_registers({ecx, esi, edi});
    guest_return();
}

}  // namespace krnx
