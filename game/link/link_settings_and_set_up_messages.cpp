// The link settings from the link variable's key-value pieces, printed; the
// settings file's one-byte checksum that every machine announces, the check
// that all machines agree on it, and one line of the list of machines.
#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/menu_pages_a/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
namespace ls = link_settings;
namespace lr = link_player_record;

constexpr u8 space = 0x20;

// rt_printf(format, arguments...) with the arguments pushed last first; the
// caller removes them. EAX = rt_printf's count.
void print(u32 format, std::initializer_list<u32> arguments, u32 caller_address) {
    for (auto a = std::rbegin(arguments); a != std::rend(arguments); ++a) push32(*a);
    push32(format);
    guest_call(rt_printf, caller_address);
    regs.esp += 4 * static_cast<u32>(arguments.size() + 1);
}

struct numeric_setting {
    u32 key, destination, base;
    bool serial;
};
constexpr numeric_setting numeric_settings[] = {
    {ls::delay_key, ls::link_start_delay, 10, false},      {ls::socket_key, ls::ipx_socket_number, 16, false},
    {ls::resend_key, ls::link_resend_interval, 10, false}, {ls::team_key, ls::link_team_control, 10, false},
    {ls::port_key, ls::link_port_base, 16, true},          {ls::irq_key, ls::link_irq, 10, true},
    {ls::baud_key, ls::link_baud_rate, 10, true},          {ls::fifo_key, ls::link_fifo_trigger, 10, true},
};

// get_link_option on the link variable's value, looked up afresh. EAX = the
// copy or 0.
void option_of(u32 key) {
    regs.eax = ls::link_variable;
    guest_call(rt_getenv, read_link_settings_address);
    regs.edx = key;
    guest_call(get_link_option, read_link_settings_address);
}
}  // namespace

// 0x42de64. EAX = text, EDX = key: EAX = a heap copy of what follows the
// key's first occurrence up to a space or the end, or 0 when the key is
// absent, ends the text, or no memory is left for the copy. EBX, ECX, ESI,
// EDI, EBP kept; EDX changed. Callees: rt_strstr, rt_malloc.
GUEST_FUNCTION(get_link_option) {
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.ebx = regs.edx;
    // 1.
    guest_call(rt_strstr, get_link_option_address);
    if (regs.eax != 0) {
        // 2.
        for (regs.ecx = regs.ebx; mem_read8(regs.ecx) != 0; ++regs.ecx) back_edge();
        regs.esi = regs.eax + (regs.ecx - regs.ebx);
        if (mem_read8(regs.esi) == 0) {
            regs.eax = 0;
        } else {
            // 3.
            for (regs.ecx = 0; mem_read8(regs.esi + regs.ecx) != 0 && mem_read8(regs.esi + regs.ecx) != space;
                 ++regs.ecx)
                back_edge();
            // 4.
            regs.eax = regs.ecx + 1;
            guest_call(rt_malloc, get_link_option_address);
            if (regs.eax != 0) {
                for (regs.edx = 0; regs.edx < regs.ecx; ++regs.edx) {
                    mem_write8(regs.eax + regs.edx, mem_read8(regs.esi + regs.edx));
                    back_edge();
                }
                mem_write8(regs.eax + regs.ecx, 0);
            }
        }
    }
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// 0x42ded3. The settings file's name (or that there is none), the four
// general settings and, on a serial link, the five serial ones. EAX =
// rt_printf's last count. EBX, ECX, EDX, ESI, EDI, EBP kept. Callee:
// rt_printf.
GUEST_FUNCTION(print_link_settings) {
    push_callee_saved();
    // 1.
    if (const u32 name = mem_read32(ls::link_settings_file_name))
        print(ls::file_format, {name}, print_link_settings_address);
    else
        print(ls::no_file_format, {}, print_link_settings_address);
    // 2.
    print(ls::general_format,
          {mem_read32(ls::link_start_delay), mem_read32(ls::ipx_socket_number), mem_read32(ls::link_resend_interval),
           mem_read32(ls::link_team_control)},
          print_link_settings_address);
    // 3.
    if (mem_read32(link_play::link_serial) != 0)
        print(ls::serial_format,
              {mem_read32(ls::link_port_base), mem_read32(ls::link_irq), mem_read32(ls::link_baud_rate),
               mem_read32(ls::link_fifo_trigger), ls::serial_command_string},
              print_link_settings_address);
    pop_callee_saved();
    guest_return();
}

// 0x42df69. EAX = 0 when the link variable is absent (nothing changed but
// the emptied command string), else 1 after every key found was taken
// (the serial ones set link_serial) and the settings printed. The command
// string keeps at most 255 characters. EBX, ECX, EDX, ESI, EDI kept.
// Callees: rt_getenv, get_link_option, rt_strtol, rt_free,
// print_link_settings.
GUEST_FUNCTION(read_link_settings) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    mem_write8(ls::serial_command_string, 0);
    // 2.
    regs.eax = ls::link_variable;
    guest_call(rt_getenv, read_link_settings_address);
    if (regs.eax == 0) {
        pop_registers({ebx, ecx, edx, esi, edi});
        guest_return();
        return;
    }
    // 3.
    option_of(ls::file_key);
    mem_write32(ls::link_settings_file_name, regs.eax);
    for (const numeric_setting& s : numeric_settings) {
        option_of(s.key);
        if (regs.eax == 0) continue;
        regs.esi = regs.eax;
        regs.edx = 0;
        regs.ebx = s.base;
        guest_call(rt_strtol, read_link_settings_address);
        mem_write32(s.destination, regs.eax);
        regs.eax = regs.esi;
        guest_call(rt_free, read_link_settings_address);
        if (s.serial) mem_write32(link_play::link_serial, 1);
    }
    option_of(ls::command_key);
    if (regs.eax != 0) {
        regs.esi = regs.eax;
        for (regs.ecx = 0; regs.ecx < ls::serial_command_size; ++regs.ecx) {
            u8 c = regs.ecx + 1 < ls::serial_command_size ? mem_read8(regs.esi + regs.ecx) : 0;
            if (c >= 'a' && c <= 'z') c = static_cast<u8>(c - 0x20);
            mem_write8(ls::serial_command_string + regs.ecx, c);
            if (c == 0) break;
            back_edge();
        }
        regs.eax = regs.esi;
        guest_call(rt_free, read_link_settings_address);
        mem_write32(link_play::link_serial, 1);
    }
    // 4.
    guest_call(print_link_settings, read_link_settings_address);
    regs.eax = 1;
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// 0x42e1ca. EAX = the settings file's checksum: 0 when no file is named (or
// no memory is left, the name then dropped), 1 when it does not exist, else
// its bytes folded by rotate-right and XOR, raised by 2 below 2. The block
// holds the unpacked file too. EBX, ECX, EDX, ESI, EDI kept. Callees:
// rt_printf, file_exists, get_file_size_or_exit, get_unpacked_size,
// rt_malloc, load_file, rt_free.
GUEST_FUNCTION(checksum_settings_file) {
    push_registers({ebx, ecx, edx, esi, edi});
    const auto done = [](u32 result) {
        regs.eax = result;
        pop_registers({ebx, ecx, edx, esi, edi});
        guest_return();
    };
    // 1.
    if (mem_read32(ls::link_settings_file_name) == 0) {
        print(ls::checksum_no_file, {}, checksum_settings_file_address);
        return done(0);
    }
    // 2.
    regs.eax = mem_read32(ls::link_settings_file_name);
    guest_call(file_exists, checksum_settings_file_address);
    if (regs.eax == 0) return done(1);
    // 3.
    regs.eax = mem_read32(ls::link_settings_file_name);
    guest_call(get_file_size_or_exit, checksum_settings_file_address);
    regs.esi = regs.eax;
    regs.eax = mem_read32(ls::link_settings_file_name);
    guest_call(get_unpacked_size, checksum_settings_file_address);
    // 4.
    if (regs.eax < regs.esi) regs.eax = regs.esi;
    guest_call(rt_malloc, checksum_settings_file_address);
    if (regs.eax == 0) {
        print(ls::checksum_no_memory, {}, checksum_settings_file_address);
        mem_write32(ls::link_settings_file_name, 0);
        return done(0);
    }
    regs.edi = regs.eax;
    // 5.
    print(ls::checksum_reading, {}, checksum_settings_file_address);
    regs.eax = mem_read32(ls::link_settings_file_name);
    regs.edx = regs.edi;
    guest_call(load_file, checksum_settings_file_address);
    // 6.
    regs.ebx = 0;
    for (regs.ecx = 0; regs.ecx < regs.esi; ++regs.ecx) {
        const u8 c = lo8(regs.ebx);
        regs.ebx = static_cast<u8>(((c >> 1) | ((c & 1) << 7)) ^ mem_read8(regs.edi + regs.ecx));
        back_edge();
    }
    // 7.
    regs.eax = regs.edi;
    guest_call(rt_free, checksum_settings_file_address);
    done(regs.ebx < 2 ? regs.ebx + 2 : regs.ebx);
}

// 0x42e283. This machine's checksum (record 0, byte +0x09) against every
// other machine's: the first that differs prints the mismatch and drops the
// link settings file; else the agreement (or that none is named) is
// printed. EAX = rt_printf's count. EBX, EDX kept. Callee: rt_printf.
GUEST_FUNCTION(compare_settings_checksums) {
    push_registers({ebx, edx});
    // 1.
    const u32 own = static_cast<u32>(static_cast<i8>(mem_read8(lr::at(0) + lr::mouse_dy)));
    // 2.
    const u32 count = mem_read32(link_play::link_player_count);
    bool differ = false;
    for (regs.ebx = 1; regs.ebx < count; ++regs.ebx) {
        if (mem_read8(lr::at(regs.ebx) + lr::mouse_dy) != lo8(own)) {
            differ = true;
            break;
        }
        back_edge();
    }
    if (differ) {
        print(ls::checksum_mismatch, {own}, compare_settings_checksums_address);
        mem_write32(ls::link_settings_file_name, 0);
    } else {
        // 3.
        print(own != 0 ? ls::checksums_agree : ls::checksums_none, {own}, compare_settings_checksums_address);
    }
    pop_registers({ebx, edx});
    guest_return();
}

// 0x42e2fd. EAX = record index i: "player i", its 10-byte address as 20 hex
// digits (high half of each byte first) and its position. EBX, ECX, EDX
// kept. Callee: rt_printf.
GUEST_FUNCTION(print_link_player) {
    push_registers({ebx, ecx, edx});
    regs.ebx = regs.eax;
    // 1.
    print(ls::player_format, {regs.ebx}, print_link_player_address);
    // 2.
    const u32 address = player_address_table::first + player_address_table::size * regs.ebx;
    for (regs.ecx = 0; regs.ecx < player_address_table::size; ++regs.ecx) {
        const u8 byte = mem_read8(address + regs.ecx);
        print(ls::digit_format, {static_cast<u32>(byte >> 4)}, print_link_player_address);
        print(ls::digit_format, {static_cast<u32>(byte & 0x0F)}, print_link_player_address);
        back_edge();
    }
    // 3.
    print(ls::position_format, {mem_read32(link_play::player_position_table + 4 * regs.ebx)},
          print_link_player_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
