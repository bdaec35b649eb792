// Where the Sound Blaster sits, from the guest environment: a line of
// tokens, each a letter and a number ("A220 I7 D1 T4"), read by the run-time
// scanner with the letter's format into the caller's four dwords.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_environment_strings.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
bool is_blank(u8 c) { return c == ' ' || c == '\t'; }
}  // namespace

// 0x410320: EAX, EDX, EBX, ECX = addresses of the port, DMA channel, IRQ and
// type dwords. For every token of the variable's value that begins with A,
// I, D or T (either case) rt_sscanf(the text after the letter, the letter's
// format, its dword); other tokens are skipped. Nothing is stored when the
// variable is missing. EAX changed, EDX = 0 or the address of the value's
// NUL; keeps EBX, ECX, ESI, EDI. Calls rt_getenv, rt_sscanf.
GUEST_FUNCTION(player_sb_parse_env) {
    push32(regs.esi);
    push32(regs.edi);
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    // 1.
    regs.eax = sb_environment_strings::variable;
    guest_call(rt_getenv, player_sb_parse_env_address);
    // 2.
    regs.edx = regs.eax;
    if (regs.edx != 0) {
        while (mem_read8(regs.edx) != 0) {
            // 2.2.
            while (is_blank(mem_read8(regs.edx))) {
                ++regs.edx;
                back_edge();
            }
            // 2.3.
            u32 format = 0, target = 0;
            switch (mem_read8(regs.edx) | 0x20) {
                case 'a': format = sb_environment_strings::port_format, target = regs.esi; break;
                case 'i': format = sb_environment_strings::irq_format, target = regs.ebx; break;
                case 'd': format = sb_environment_strings::dma_format, target = regs.edi; break;
                case 't': format = sb_environment_strings::type_format, target = regs.ecx; break;
                default: break;
            }
            if (format != 0) {
                push32(target);
                push32(format);
                push32(regs.edx + 1);
                guest_call(rt_sscanf, player_sb_parse_env_address);
                regs.esp += 12;
            }
            // 2.4.
            while (mem_read8(regs.edx) != 0 && !is_blank(mem_read8(regs.edx))) {
                ++regs.edx;
                back_edge();
            }
            back_edge();
        }
    }
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return();
}

}  // namespace zuzi
