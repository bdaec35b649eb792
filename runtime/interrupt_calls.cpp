// Interrupt calls and vectors: int386 and its forms with segment registers and
// with every register, the segment registers, the protected-mode vectors
// through the DOS extender's int 21h 25h and 35h, the data selector of the
// interrupt handlers, the chain to a previous handler, and the critical-error
// routine.
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
// `rt_register_block`: 28 bytes, u32 each.
namespace register_block {
constexpr u32 eax = 0, ebx = 4, ecx = 8, edx = 12, esi = 16, edi = 20, carry = 24;
}
// `rt_segment_block`: 12 bytes, u16 each.
namespace segment_block {
constexpr u32 es = 0, cs = 2, ss = 4, ds = 6, fs = 8, gs = 10;
}
// The register pack of rt_call_interrupt_all: 40 bytes.
namespace register_pack {
constexpr u32 eax = 0, ebx = 4, ecx = 8, edx = 12, ebp = 16, esi = 20, edi = 24;
constexpr u32 ds = 28, es = 30, fs = 32, gs = 34, flags = 36;
}
// `handler_frame`, from EBP up: GS, FS, ES, DS, then EDI ... EAX as pushad leaves them.
namespace handler_frame {
constexpr u32 gs = 0, fs = 4, es = 8, ds = 12, edi = 16, esi = 20, ebp = 24, ebx = 32, edx = 36, ecx = 40,
              eax = 44, interrupt_frame = 48;
}

// The registers of a block, on a copy of the caller's.
guest_registers from_register_block(u32 block) {
    guest_registers r = regs;
    r.eax = mem_read32(block + register_block::eax);
    r.ebx = mem_read32(block + register_block::ebx);
    r.ecx = mem_read32(block + register_block::ecx);
    r.edx = mem_read32(block + register_block::edx);
    r.esi = mem_read32(block + register_block::esi);
    r.edi = mem_read32(block + register_block::edi);
    return r;
}

void to_register_block(u32 block, const guest_registers& r) {
    mem_write32(block + register_block::eax, r.eax);
    mem_write32(block + register_block::ebx, r.ebx);
    mem_write32(block + register_block::ecx, r.ecx);
    mem_write32(block + register_block::edx, r.edx);
    mem_write32(block + register_block::esi, r.esi);
    mem_write32(block + register_block::edi, r.edi);
    mem_write32(block + register_block::carry, r.cf);
}

// The segment registers loaded with selectors, on the live registers.
void load_segments(u16 ds, u16 es, u16 fs, u16 gs) {
    load_seg(seg_ds, ds);
    load_seg(seg_es, es);
    load_seg(seg_fs, fs);
    load_seg(seg_gs, gs);
}

// Issues the interrupt with the registers r, with its segment registers
// loaded for it; the caller's registers come back whole.
guest_registers interrupt_with_segments(u8 number, guest_registers r, u16 ds, u16 es, u16 fs, u16 gs) {
    const guest_registers saved = regs;
    regs = r;
    load_segments(ds, es, fs, gs);
    r = regs;
    regs = saved;
    return rt_interrupt(number, r);
}
}  // namespace

// rt_call_interrupt: EAX = interrupt number, EDX = input `rt_register_block`,
// EBX = output block (may be the same); loads EAX, EBX, ECX, EDX, ESI, EDI
// from the input, issues the interrupt with the current segment registers,
// stores the resulting registers and the carry flag (0 or 1); EAX = the
// resulting EAX. Every other register is kept.
GUEST_FUNCTION(rt_call_interrupt) {
    const guest_registers out = rt_interrupt(lo8(regs.eax), from_register_block(regs.edx));
    to_register_block(regs.ebx, out);
    regs.eax = out.eax;
    guest_return();
}

// rt_call_interrupt_seg: the same with ECX = `rt_segment_block`, whose ES and
// DS are loaded for the interrupt and receive the resulting ES and DS.
GUEST_FUNCTION(rt_call_interrupt_seg) {
    const u32 segments = regs.ecx;
    const guest_registers out =
        interrupt_with_segments(lo8(regs.eax), from_register_block(regs.edx), mem_read16(segments + segment_block::ds),
                                mem_read16(segments + segment_block::es), regs.fs, regs.gs);
    to_register_block(regs.ebx, out);
    mem_write16(segments + segment_block::es, out.es);
    mem_write16(segments + segment_block::ds, out.ds);
    regs.eax = out.eax;
    guest_return();
}

// rt_call_interrupt_all: EAX = interrupt number, EDX = the 40-byte register
// pack; loads every register of the pack (the flags but IF), issues the
// interrupt and stores every register back; EAX = the resulting EAX.
GUEST_FUNCTION(rt_call_interrupt_all) {
    const u32 pack = regs.edx;
    guest_registers r = regs;
    r.eax = mem_read32(pack + register_pack::eax);
    r.ebx = mem_read32(pack + register_pack::ebx);
    r.ecx = mem_read32(pack + register_pack::ecx);
    r.edx = mem_read32(pack + register_pack::edx);
    r.ebp = mem_read32(pack + register_pack::ebp);
    r.esi = mem_read32(pack + register_pack::esi);
    r.edi = mem_read32(pack + register_pack::edi);
    const u32 flags = mem_read32(pack + register_pack::flags);
    r.cf = flags & 1;
    r.pf = (flags >> 2) & 1;
    r.af = (flags >> 4) & 1;
    r.zf = (flags >> 6) & 1;
    r.sf = (flags >> 7) & 1;
    r.df = (flags >> 10) & 1;
    r.of = (flags >> 11) & 1;
    const guest_registers out = interrupt_with_segments(
        lo8(regs.eax), r, mem_read16(pack + register_pack::ds), mem_read16(pack + register_pack::es),
        mem_read16(pack + register_pack::fs), mem_read16(pack + register_pack::gs));
    mem_write32(pack + register_pack::eax, out.eax);
    mem_write32(pack + register_pack::ebx, out.ebx);
    mem_write32(pack + register_pack::ecx, out.ecx);
    mem_write32(pack + register_pack::edx, out.edx);
    mem_write32(pack + register_pack::ebp, out.ebp);
    mem_write32(pack + register_pack::esi, out.esi);
    mem_write32(pack + register_pack::edi, out.edi);
    mem_write16(pack + register_pack::ds, out.ds);
    mem_write16(pack + register_pack::es, out.es);
    mem_write16(pack + register_pack::fs, out.fs);
    mem_write16(pack + register_pack::gs, out.gs);
    const guest_registers saved = regs;
    regs = out;
    const u32 image = pushf_value();
    regs = saved;
    mem_write32(pack + register_pack::flags, image);
    regs.eax = out.eax;
    guest_return();
}

// rt_read_segment_registers: EAX = a 12-byte `rt_segment_block`; stores ES,
// CS, SS, DS, FS and GS. Every register is kept.
GUEST_FUNCTION(rt_read_segment_registers) {
    mem_write16(regs.eax + segment_block::es, regs.es);
    mem_write16(regs.eax + segment_block::cs, regs.cs);
    mem_write16(regs.eax + segment_block::ss, regs.ss);
    mem_write16(regs.eax + segment_block::ds, regs.ds);
    mem_write16(regs.eax + segment_block::fs, regs.fs);
    mem_write16(regs.eax + segment_block::gs, regs.gs);
    guest_return();
}

// rt_get_interrupt_vector: EAX = vector; EAX = the protected-mode handler's
// offset, EDX = its selector (int 21h 35h). Every other register is kept.
GUEST_FUNCTION(rt_get_interrupt_vector) {
    guest_registers r = regs;
    r.eax = 0x3500 | lo8(regs.eax);
    const guest_registers out = rt_interrupt(0x21, r);
    regs.eax = out.ebx;
    regs.edx = out.es;
    guest_return();
}

// rt_set_interrupt_vector: EAX = vector, EBX = offset, CX = selector; the
// vector points at selector:offset (int 21h 25h). Every register is kept.
GUEST_FUNCTION(rt_set_interrupt_vector) {
    guest_registers r = regs;
    r.eax = 0x2500 | lo8(regs.eax);
    r.edx = regs.ebx;
    r.ds = lo16(regs.ecx);
    r.ds_base = selector_base(r.ds);
    rt_interrupt(0x21, r);
    guest_return();
}

// rt_load_data_segment: DS := the program's data selector, kept by the start-up.
GUEST_FUNCTION(rt_load_data_segment) {
    load_seg(seg_ds, rt_state().data_selector);
    guest_return();
}

// rt_chain_interrupt: EAX = offset, DX = selector of the handler to pass the
// current interrupt to, EBP = the `handler_frame` of the handler that calls
// it. The interrupted registers come back from the frame and the handler runs
// as if the interrupt had gone to it; does not return to its caller.
GUEST_FUNCTION(rt_chain_interrupt) {
    const u32 handler = regs.eax;
    const u32 frame = regs.ebp;
    load_segments(static_cast<u16>(mem_read32(frame + handler_frame::ds)),
                  static_cast<u16>(mem_read32(frame + handler_frame::es)),
                  static_cast<u16>(mem_read32(frame + handler_frame::fs)),
                  static_cast<u16>(mem_read32(frame + handler_frame::gs)));
    regs.edi = mem_read32(frame + handler_frame::edi);
    regs.esi = mem_read32(frame + handler_frame::esi);
    regs.ebp = mem_read32(frame + handler_frame::ebp);
    regs.ebx = mem_read32(frame + handler_frame::ebx);
    regs.edx = mem_read32(frame + handler_frame::edx);
    regs.ecx = mem_read32(frame + handler_frame::ecx);
    regs.eax = mem_read32(frame + handler_frame::eax);
    regs.esp = frame + handler_frame::interrupt_frame;
    chain_interrupt(handler);
}

// rt_set_critical_error_handler: EAX = offset, EDX = code selector of the
// program's critical-error routine; kept as the program's. The host's DOS
// raises no critical errors, so nothing calls it. Every register is kept.
GUEST_FUNCTION(rt_set_critical_error_handler) {
    rt_library_state& state = rt_state();
    state.critical_error_offset = regs.eax;
    state.critical_error_selector = lo16(regs.edx);
    guest_return();
}
