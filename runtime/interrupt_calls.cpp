// Interrupt calls and vectors: int386 and its forms with segment registers and
// with every register, the segment registers, the protected-mode vectors
// through the DOS extender's int 21h 25h and 35h, the data selector of the
// interrupt handlers, the chain to a previous handler, and the critical-error
// routine.
#include <cstddef>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "runtime/rt_segment_block.h"

namespace {
// Where a block keeps each register.
struct register_field {
    u32 offset;
    u32 guest_registers::*reg;
};
struct selector_field {
    u32 offset;
    u16 guest_registers::*reg;
};
using gr = guest_registers;

// `rt_register_block`: 28 bytes, u32 each, the carry flag (0 or 1) last.
constexpr register_field register_block[] = {{0, &gr::eax},  {4, &gr::ebx},  {8, &gr::ecx},
                                             {12, &gr::edx}, {16, &gr::esi}, {20, &gr::edi}};
constexpr u32 register_block_carry = 24;
// The register pack of rt_call_interrupt_all: 40 bytes, the flags image last.
constexpr register_field register_pack[] = {{0, &gr::eax},  {4, &gr::ebx},  {8, &gr::ecx}, {12, &gr::edx},
                                            {16, &gr::ebp}, {20, &gr::esi}, {24, &gr::edi}};
constexpr selector_field register_pack_selectors[] = {{28, &gr::ds}, {30, &gr::es}, {32, &gr::fs}, {34, &gr::gs}};
constexpr u32 register_pack_flags = 36;
// `handler_frame`, from EBP up: GS, FS, ES, DS, then the registers as pushad
// leaves them (the saved ESP at 28 is not taken back), then the interrupt's frame.
constexpr register_field handler_frame[] = {{16, &gr::edi}, {20, &gr::esi}, {24, &gr::ebp}, {32, &gr::ebx},
                                            {36, &gr::edx}, {40, &gr::ecx}, {44, &gr::eax}};
constexpr u32 frame_gs = 0, frame_fs = 4, frame_es = 8, frame_ds = 12, frame_interrupt = 48;

template <std::size_t N>
void load_fields(const register_field (&fields)[N], u32 at, guest_registers& into) {
    for (const register_field& f : fields) into.*f.reg = mem_read32(at + f.offset);
}
template <std::size_t N>
void store_fields(const register_field (&fields)[N], u32 at, const guest_registers& from) {
    for (const register_field& f : fields) mem_write32(at + f.offset, from.*f.reg);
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
    guest_registers in = regs;
    load_fields(register_block, regs.edx, in);
    const guest_registers out = rt_interrupt(lo8(regs.eax), in);
    store_fields(register_block, regs.ebx, out);
    mem_write32(regs.ebx + register_block_carry, out.cf);
    regs.eax = out.eax;
    guest_return();
}

// rt_call_interrupt_seg: the same with ECX = `rt_segment_block`, whose ES and
// DS are loaded for the interrupt and receive the resulting ES and DS.
GUEST_FUNCTION(rt_call_interrupt_seg) {
    const u32 segments = regs.ecx;
    guest_registers in = regs;
    load_fields(register_block, regs.edx, in);
    const guest_registers out = interrupt_with_segments(lo8(regs.eax), in, mem_read16(segments + rt_segment_block::ds),
                                                        mem_read16(segments + rt_segment_block::es), regs.fs, regs.gs);
    store_fields(register_block, regs.ebx, out);
    mem_write32(regs.ebx + register_block_carry, out.cf);
    mem_write16(segments + rt_segment_block::es, out.es);
    mem_write16(segments + rt_segment_block::ds, out.ds);
    regs.eax = out.eax;
    guest_return();
}

// rt_call_interrupt_all: EAX = interrupt number, EDX = the 40-byte register
// pack; loads every register of the pack (the flags but IF), issues the
// interrupt and stores every register back; EAX = the resulting EAX.
GUEST_FUNCTION(rt_call_interrupt_all) {
    const u32 pack = regs.edx;
    guest_registers in = regs;
    load_fields(register_pack, pack, in);
    const u32 flags = mem_read32(pack + register_pack_flags);
    in.cf = flags & 1;
    in.pf = (flags >> 2) & 1;
    in.af = (flags >> 4) & 1;
    in.zf = (flags >> 6) & 1;
    in.sf = (flags >> 7) & 1;
    in.df = (flags >> 10) & 1;
    in.of = (flags >> 11) & 1;
    u16 selectors[4];
    for (u32 i = 0; i < 4; ++i) selectors[i] = mem_read16(pack + register_pack_selectors[i].offset);
    const guest_registers out =
        interrupt_with_segments(lo8(regs.eax), in, selectors[0], selectors[1], selectors[2], selectors[3]);
    store_fields(register_pack, pack, out);
    for (const selector_field& f : register_pack_selectors) mem_write16(pack + f.offset, out.*f.reg);
    const guest_registers saved = regs;
    regs = out;
    const u32 image = pushf_value();
    regs = saved;
    mem_write32(pack + register_pack_flags, image);
    regs.eax = out.eax;
    guest_return();
}

// rt_read_segment_registers: EAX = a 12-byte `rt_segment_block`; stores ES,
// CS, SS, DS, FS and GS. Every register is kept.
GUEST_FUNCTION(rt_read_segment_registers) {
    mem_write16(regs.eax + rt_segment_block::es, regs.es);
    mem_write16(regs.eax + rt_segment_block::cs, regs.cs);
    mem_write16(regs.eax + rt_segment_block::ss, regs.ss);
    mem_write16(regs.eax + rt_segment_block::ds, regs.ds);
    mem_write16(regs.eax + rt_segment_block::fs, regs.fs);
    mem_write16(regs.eax + rt_segment_block::gs, regs.gs);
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
    load_segments(static_cast<u16>(mem_read32(frame + frame_ds)), static_cast<u16>(mem_read32(frame + frame_es)),
                  static_cast<u16>(mem_read32(frame + frame_fs)), static_cast<u16>(mem_read32(frame + frame_gs)));
    load_fields(handler_frame, frame, regs);
    regs.esp = frame + frame_interrupt;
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
