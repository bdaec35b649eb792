/*
 * Serves the guest's DPMI calls: dpmi_int31 clears carry and picks a handler by AX, and the
 * handlers take arguments from the guest registers and leave results there, calling fail on
 * errors. Memory calls draw on two pools, conventional for DOS blocks found through a selector and
 * extended for blocks found through a handle. Real-mode interrupts go through dpmi_real_mode_int,
 * which loads regs from a block in guest memory, runs the host service, and writes the results to
 * the block before restoring regs.
 */
#include "host/core/dpmi.h"

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/devices/bios.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/dos/dos_int21.h"
#include "host/dos/mscdex.h"  // the CD-ROM extension, which real-mode int 2Fh reaches

namespace {

// 32-bit values held in two 16-bit registers, high half first.
u32 pair(u32 high, u32 low) { return static_cast<u32>(lo16(high)) << 16 | lo16(low); }
// Only the low halves change: 0x00123456 puts 0x0012 in high and 0x3456 in low, and both upper
// halves survive.
void set_pair(u32& high, u32& low, u32 value) {
    set_lo16(high, value >> 16);
    set_lo16(low, value);
}

// dpmi_int31 has already cleared carry, so a handler that doesn't call this reports success. The
// code replaces the function number in AX.
void fail(u16 code) {
    regs.cf = 1;
    set_lo16(regs.eax, code);
}

u16 bx_selector() { return lo16(regs.ebx); }
u32 es_edi() { return regs.es_base + regs.edi; }

// ---- descriptors -----------------------------------------------------------

void write_descriptor_image(u32 address, u16 selector) {
    const u32 base = selector_base(selector);
    const u32 limit = seg_limit(selector);
    // A descriptor has only 20 limit bits, so limits from 0x100000 up are stored in 4096-byte
    // units with the granularity bit set. Limit 0xFFFFFFFF gives l = 0xFFFFF and byte 6 = 0xCF;
    // limit 0xFFFF is stored as it is, with byte 6 = 0x40.
    const bool pages = limit >= 0x100000;
    const u32 l = pages ? limit >> 12 : limit;
    // The access byte is the constant 0xF2 (present, ring 3, writable data) because the table
    // keeps no access rights.
    const u8 image[8] = {static_cast<u8>(l),
                         static_cast<u8>(l >> 8),
                         static_cast<u8>(base),
                         static_cast<u8>(base >> 8),
                         static_cast<u8>(base >> 16),
                         0xF2,
                         static_cast<u8>(((l >> 16) & 0x0F) | (pages ? 0xC0 : 0x40)),
                         static_cast<u8>(base >> 24)};
    for (u32 i = 0; i < 8; ++i) mem_write8(address + i, image[i]);
}

void read_descriptor_image(u32 address, u16 selector) {
    u8 image[8];
    for (u32 i = 0; i < 8; ++i) image[i] = mem_read8(address + i);
    const u32 base = static_cast<u32>(image[7]) << 24 | static_cast<u32>(image[4]) << 16 |
                     static_cast<u32>(image[3]) << 8 | image[2];
    u32 limit = static_cast<u32>(image[6] & 0x0F) << 16 | static_cast<u32>(image[1]) << 8 | image[0];
    // The low 12 bits of a page-granular limit count as ones, so 0xFFFFF becomes 0xFFFFFFFF again.
    // The access byte, image[5], has no place in the table and is ignored.
    if (image[6] & 0x80) limit = limit << 12 | 0xFFF;
    set_selector_base(selector, base);
    set_selector_limit(selector, limit);
}

// A new descriptor in AX, or error 8011h when none is free.
void answer_new_descriptor(u32 base, u32 limit) {
    const u16 selector = alloc_descriptor(base, limit);
    if (selector == 0) {
        fail(dpmi_error_no_descriptor);
        return;
    }
    set_lo16(regs.eax, selector);
}

// ---- DOS memory ------------------------------------------------------------

void allocate_dos_memory() {
    const u32 bytes = lo16(regs.ebx) * 16u;
    const u32 start = pool_alloc(conventional_pool, bytes);
    if (start == 0) {
        fail(dpmi_error_no_dos_memory);
        // On failure BX tells the guest the largest block it could still get, in 16-byte
        // paragraphs like the request.
        set_lo16(regs.ebx, pool_largest_free(conventional_pool) / 16);
        return;
    }
    const u16 selector = alloc_descriptor(start, bytes - 1);
    if (selector == 0) {
        // A block without a selector could never be freed again.
        pool_free(conventional_pool, static_cast<u32>(pool_find_block_at(conventional_pool, start)));
        fail(dpmi_error_no_descriptor);
        return;
    }
    // The block is answered in two forms: AX is its real-mode segment, DX the selector that later
    // frees or resizes it.
    set_lo16(regs.eax, start / 16);
    set_lo16(regs.edx, selector);
}

void free_dos_memory() {
    const u16 selector = lo16(regs.edx);
    // The selector's base is the only link back to the block, so the lookup depends on that base
    // still being the block's start.
    const int slot = pool_find_block_at(conventional_pool, selector_base(selector));
    if (slot >= 0) pool_free(conventional_pool, static_cast<u32>(slot));
    free_descriptor(selector);
}

void resize_dos_memory() {
    const u16 selector = lo16(regs.edx);
    const u32 bytes = lo16(regs.ebx) * 16u;
    const int slot = pool_find_block_at(conventional_pool, selector_base(selector));
    // The block must not move, because the guest already holds its real-mode segment. The limit
    // changes only after the pool has agreed, so a failed resize leaves the selector as it was.
    if (slot < 0 || pool_resize_in_place(conventional_pool, static_cast<u32>(slot), bytes) == 0) {
        fail(dpmi_error_no_dos_memory);
        return;
    }
    set_selector_limit(selector, bytes - 1);
}

// ---- extended memory -------------------------------------------------------

void allocate_memory() {
    const u32 size = pair(regs.ebx, regs.ecx);
    u32 handle = 0;
    const u32 start = pool_alloc(extended_pool, size, &handle);
    log_verbose("DPMI 0501h %u bytes -> %08x", size, start);
    if (start == 0) {
        fail(dpmi_error_no_memory);
        return;
    }
    // The address goes back in BX:CX, where the size came in; the handle in SI:DI is what
    // free_memory and resize_memory look up.
    set_pair(regs.ebx, regs.ecx, start);
    set_pair(regs.esi, regs.edi, handle);
}

void free_memory() {
    const int slot = pool_find_handle(extended_pool, pair(regs.esi, regs.edi));
    if (slot < 0) {
        fail(dpmi_error_bad_handle);
        return;
    }
    pool_free(extended_pool, static_cast<u32>(slot));
}

void resize_memory() {
    const int slot = pool_find_handle(extended_pool, pair(regs.esi, regs.edi));
    if (slot < 0) {
        fail(dpmi_error_bad_handle);
        return;
    }
    // Unlike a DOS block, this one is answered with a start address again, so the guest has to
    // take BX:CX as the block's place from now on. SI:DI is left alone and the handle stays in
    // use.
    const u32 start = pool_resize(extended_pool, static_cast<u32>(slot), pair(regs.ebx, regs.ecx));
    if (start == 0) {
        fail(dpmi_error_no_memory);
        return;
    }
    set_pair(regs.ebx, regs.ecx, start);
}

void write_free_memory_information(u32 address) {
    const u32 largest = pool_largest_free(extended_pool);
    const u32 free_pages = pool_total_free(extended_pool) / 4096;
    // The nine dwords below cover 36 of these 48 bytes; the last 12 keep 0xFF.
    for (u32 i = 0; i < 48; ++i) mem_write8(address + i, 0xFF);
    const u32 fields[9] = {largest,    largest / 4096, largest / 4096, 0x3E00, free_pages,
                           free_pages, 0x4000,         free_pages,     0};
    for (u32 i = 0; i < 9; ++i) mem_write32(address + 4 * i, fields[i]);
}

// ---- interrupt flag --------------------------------------------------------

void answer_interrupt_state() { set_lo8(regs.eax, regs.if_); }

}  // namespace

void dpmi_real_mode_int(u8 number, u32 block) {
    // The services work directly on regs, so the whole set is saved; their register results reach
    // the guest only through the block.
    const guest_registers kept = regs;
    regs.edi = mem_read32(block + rm_block_edi);
    regs.esi = mem_read32(block + rm_block_esi);
    regs.ebp = mem_read32(block + rm_block_ebp);
    regs.ebx = mem_read32(block + rm_block_ebx);
    regs.edx = mem_read32(block + rm_block_edx);
    regs.ecx = mem_read32(block + rm_block_ecx);
    regs.eax = mem_read32(block + rm_block_eax);
    regs.cf = 0;
    const u32 es_linear = static_cast<u32>(mem_read16(block + rm_block_es)) * 16;
    const u32 ds_linear = static_cast<u32>(mem_read16(block + rm_block_ds)) * 16;
    // Real-mode ES:DX and DS:DX become flat addresses. Int 10h reaches its
    // buffers at ES base + EDX, so the segment is counted there once, in the
    // base; DOS takes flat addresses from its registers.
    const u32 block_edx_high = regs.edx & 0xFFFF0000u;
    bool edx_high_kept = false;
    switch (number) {
        case 0x10:
            regs.es_base = es_linear;
            regs.edx = lo16(regs.edx);
            edx_high_kept = true;
            bios_int10();
            break;
        case 0x16: bios_int16(); break;
        case 0x21:
            regs.es_base = es_linear;
            regs.edx = ds_linear + lo16(regs.edx);
            edx_high_kept = true;
            dos_int21();
            break;
        case 0x2F:
            regs.es_base = es_linear;
            mscdex_int2f();
            break;
        case 0x33:
            regs.es_base = es_linear;
            mouse_int33();
            break;
        default:
            log_line("DPMI 0300h: real-mode int %02x AX=%04x not emulated", number, lo16(regs.eax));
            // This failure shows up in the block's flags, not as an int 31h error, whose carry is
            // cleared at the end.
            regs.cf = 1;
            break;
    }
    mem_write32(block + rm_block_edi, regs.edi);
    mem_write32(block + rm_block_esi, regs.esi);
    mem_write32(block + rm_block_ebp, regs.ebp);
    mem_write32(block + rm_block_ebx, regs.ebx);
    // After int 10h and 21h only DX is taken from the service. The upper half of EDX comes from
    // the block, since the cases above replaced it.
    mem_write32(block + rm_block_edx, edx_high_kept ? block_edx_high | lo16(regs.edx) : regs.edx);
    mem_write32(block + rm_block_ecx, regs.ecx);
    mem_write32(block + rm_block_eax, regs.eax);
    // Carry is bit 0 and zero is bit 6, hence the mask 0x41; the block's other flag bits are kept.
    // Both must be read before regs is restored.
    const u16 flags =
        static_cast<u16>((mem_read16(block + rm_block_flags) & ~0x41u) | (regs.cf & 1) | (regs.zf & 1) << 6);
    mem_write16(block + rm_block_flags, flags);
    regs = kept;
    regs.cf = 0;
}

void dpmi_int31() {
    const u16 function = lo16(regs.eax);
    log_verbose("int31 ax=%04x ebx=%08x ecx=%08x edx=%08x", function, regs.ebx, regs.ecx, regs.edx);
    regs.cf = 0;
    switch (function) {
        case 0x0000: {
            const u16 first = alloc_descriptors(lo16(regs.ecx), 0, 0);
            if (first == 0)
                fail(dpmi_error_no_descriptor);
            else
                set_lo16(regs.eax, first);
            break;
        }
        case 0x0001: free_descriptor(bx_selector()); break;
        case 0x0002: answer_new_descriptor(lo16(regs.ebx) * 16u, 0xFFFF); break;
        // Adding 8 to a selector reaches the next table entry, which is how the guest walks a run
        // obtained from function 0000h.
        case 0x0003: set_lo16(regs.eax, 8); break;
        case 0x0006: set_pair(regs.ecx, regs.edx, selector_base(bx_selector())); break;
        case 0x0007: set_selector_base(bx_selector(), pair(regs.ecx, regs.edx)); break;
        case 0x0008: set_selector_limit(bx_selector(), pair(regs.ecx, regs.edx)); break;
        case 0x0009: break;
        case 0x000A: answer_new_descriptor(selector_base(bx_selector()), seg_limit(bx_selector())); break;
        case 0x000B: write_descriptor_image(es_edi(), bx_selector()); break;
        case 0x000C: read_descriptor_image(es_edi(), bx_selector()); break;
        case 0x0100: allocate_dos_memory(); break;
        case 0x0101: free_dos_memory(); break;
        case 0x0102: resize_dos_memory(); break;
        case 0x0200: set_pair(regs.ecx, regs.edx, dpmi_vectors.real_mode[lo8(regs.ebx)]); break;
        case 0x0201: dpmi_vectors.real_mode[lo8(regs.ebx)] = pair(regs.ecx, regs.edx); break;
        // Only the offset in EDX is stored by 0203h, so the answer is the flat code selector
        // whatever CX held then. The mask 0x1F keeps the index within 0 to 31.
        case 0x0202:
            set_lo16(regs.ecx, flat_code_selector);
            regs.edx = dpmi_vectors.exception_handlers[regs.ebx & 0x1F];
            break;
        case 0x0203: dpmi_vectors.exception_handlers[regs.ebx & 0x1F] = regs.edx; break;
        case 0x0204:
            set_lo16(regs.ecx, flat_code_selector);
            regs.edx = get_vector_or_marker(lo8(regs.ebx));
            break;
        case 0x0205:
            log_verbose("DPMI: protected-mode vector %02x -> %04x:%08x", lo8(regs.ebx), lo16(regs.ecx), regs.edx);
            set_pm_vector(lo8(regs.ebx), regs.edx);
            break;
        case 0x0300: dpmi_real_mode_int(lo8(regs.ebx), es_edi()); break;
        case 0x0301:
        case 0x0302:
            log_line("DPMI %04x: real-mode procedure call not emulated", function);
            fail(dpmi_error_unsupported);
            break;
        case 0x0303:
            set_lo16(regs.ecx, 0xF000);
            set_lo16(regs.edx, 0x0100);
            break;
        case 0x0304: break;
        case 0x0400:
            // Reports version 0.90 (0x5A is 90) and, in DH and DL, the interrupt bases of the two
            // interrupt controllers, 8 and 0x70.
            set_lo16(regs.eax, 0x005A);
            set_lo16(regs.ebx, 3);
            set_lo8(regs.ecx, 4);
            set_lo16(regs.edx, 0x0870);
            break;
        case 0x0500: write_free_memory_information(es_edi()); break;
        case 0x0501: allocate_memory(); break;
        case 0x0502: free_memory(); break;
        case 0x0503: resize_memory(); break;
        case 0x0600:
        case 0x0601:
        case 0x0602:
        case 0x0603: break;
        case 0x0604: set_pair(regs.ebx, regs.ecx, 0x1000); break;
        case 0x0702:
        case 0x0703:
        // 0800h leaves BX:CX untouched, so the physical address the guest passed comes back as the
        // linear address.
        case 0x0800:
        case 0x0801: break;
        // The old state has to reach AL before if_ changes. AH still holds 09h, so the guest can
        // restore that state by issuing the returned AX as a call: 0901h if interrupts were on.
        case 0x0900:
            answer_interrupt_state();
            regs.if_ = 0;
            break;
        case 0x0901:
            answer_interrupt_state();
            regs.if_ = 1;
            break;
        case 0x0902: answer_interrupt_state(); break;
        case 0x0A00: fail(dpmi_error_unsupported); break;
        default:
            log_line("int 31h: unhandled AX=%04x", function);
            fail(dpmi_error_unsupported);
            break;
    }
}
