// CD driver requests: the transport under the CD audio player. A DOS device
// request in conventional memory goes to the CD-ROM extension's driver with
// int 2Fh 1510h, simulated from protected mode through DPMI 0300h, and is
// repeated until the driver has marked it done; the request buffers come
// from DPMI 0100h; Red Book addresses become HSG sectors.
#include "game/sound/cd_requests.h"
#include "game/sound/cd_state.h"
#include "game/sound/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace krnx {

namespace {
constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 dpmi_simulate_real_mode_interrupt = 0x0300;
constexpr u32 dpmi_allocate_dos_memory = 0x0100;
constexpr u32 multiplex_interrupt = 0x2F;
constexpr u32 send_device_request = 0x1510;
constexpr u32 lead_in_sectors = 150;
}  // namespace

// 0x42b968. EAX = linear address (below 1 MB) of a filled request header.
// Hands it to the driver of cd_drive_number and calls again until the status
// word at +3 shows the done bit; an error status ends the wait like any
// answer. EAX = 100h; all other registers kept. Callees: rt_call_interrupt_seg.
GUEST_FUNCTION(cd_request) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.esi = regs.eax;
    // 2.
    mem_write32(cd_state_block::request_call + real_mode_call_block::eax, send_device_request);
    mem_write32(cd_state_block::request_call + real_mode_call_block::ecx, mem_read32(cd_state_block::drive_number));
    mem_write32(cd_state_block::request_call + real_mode_call_block::ebx, regs.esi & 15);
    mem_write16(cd_state_block::request_call + real_mode_call_block::es,
                static_cast<u32>(static_cast<i32>(regs.esi) >> 4));
    // 3.
    mem_write16(cd_state_block::request_registers + rt_register_block::eax, dpmi_simulate_real_mode_interrupt);
    mem_write8(cd_state_block::request_registers + rt_register_block::ebx, multiplex_interrupt);
    mem_write8(cd_state_block::request_registers + rt_register_block::ebx + 1, 0);
    mem_write16(cd_state_block::request_registers + rt_register_block::ecx, 0);
    mem_write32(cd_state_block::request_registers + rt_register_block::edi, cd_state_block::request_call);
    mem_write16(cd_state_block::request_segments + rt_segment_block::es, regs.ds);
    for (;;) {
        // 4.
        regs.eax = dpmi_interrupt;
        regs.edx = cd_state_block::request_registers;
        regs.ebx = cd_state_block::request_registers;
        regs.ecx = cd_state_block::request_segments;
        guest_call(rt_call_interrupt_seg, cd_request_address);
        // 5.
        if ((mem_read16(regs.esi + mscdex_request_header::status) & mscdex_request_header::done) != 0) break;
        back_edge();
    }
    regs.eax = mscdex_request_header::done;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42ba01. EAX = Red Book address (frame, second, minute in bytes 0-2);
// EDX, EBX, ECX = addresses of the minute, second and frame bytes to store.
// EAX = the minute, ECX = the second; EBX, EDX kept.
GUEST_FUNCTION(split_red_book) {
    const u32 address = regs.eax;
    mem_write8(regs.edx, (address >> 16) & 0xFF);
    mem_write8(regs.ebx, (address >> 8) & 0xFF);
    mem_write8(regs.ecx, address & 0xFF);
    regs.eax = (address >> 16) & 0xFF;
    regs.ecx = (address >> 8) & 0xFF;
    guest_return();
}

// 0x42ba27. EAX = Red Book address; EAX = its HSG sector, minute x 4500 +
// second x 75 + frame - 150. EBX, ECX, EDX kept. Callees: split_red_book.
GUEST_FUNCTION(red_book_to_hsg) {
    push_registers({ebx, ecx, edx});
    // Three bytes on the stack: minute, second, frame.
    regs.esp -= 4;
    const u32 bytes = regs.esp;
    regs.edx = bytes;
    regs.ebx = bytes + 1;
    regs.ecx = bytes + 2;
    guest_call(split_red_book, red_book_to_hsg_address);
    const i32 minute = mem_read8(bytes), second = mem_read8(bytes + 1), frame = mem_read8(bytes + 2);
    regs.eax = static_cast<u32>(minute * 4500 + second * 75 + frame - static_cast<i32>(lead_in_sectors));
    regs.esp += 4;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42ba82 (ZUZI.EXE 0x4092c0). EAX = linear address; EAX = the real-mode
// pointer: segment (EAX >> 4, arithmetic, bits beyond 16 lost) in the high
// word, offset (EAX AND 15) in the low word. All other registers kept.
GUEST_FUNCTION(linear_to_real) {
    const u32 linear = regs.eax;
    regs.eax = static_cast<u32>(static_cast<i32>(linear) >> 4) << 16 | (linear & 15);
    guest_return();
}

// 0x42c0cd. EAX = size in bytes; EAX = linear address of a new zero-filled
// conventional block of (size + 15) / 16 paragraphs, or 0 when DPMI refuses.
// EBX, ECX, EDX, ESI kept. Callees: rt_call_interrupt, rt_memset.
GUEST_FUNCTION(cd_alloc_buffer) {
    push_registers({ebx, ecx, edx, esi});
    const u32 size = regs.eax;
    // 1.
    regs.esp -= rt_register_block::size;
    const u32 block = regs.esp;
    mem_write32(block + rt_register_block::eax, dpmi_allocate_dos_memory);
    mem_write32(block + rt_register_block::ebx, (size + 15) >> 4);
    // 2.
    regs.eax = dpmi_interrupt;
    regs.edx = block;
    regs.ebx = block;
    guest_call(rt_call_interrupt, cd_alloc_buffer_address);
    // 3.
    if (mem_read32(block + rt_register_block::carry) != 0) {
        regs.eax = 0;
    } else {
        regs.esi = static_cast<u32>(mem_read16(block + rt_register_block::eax)) << 4;
        regs.eax = regs.esi;
        regs.edx = 0;
        regs.ebx = size;
        guest_call(rt_memset, cd_alloc_buffer_address);
        regs.eax = regs.esi;
    }
    regs.esp += rt_register_block::size;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
