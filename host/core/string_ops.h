#pragma once
// The guest's string instructions with their rep prefixes, on `regs` and guest
// memory. ESI and EDI step by the element size (1, 2 or 4), upwards when DF = 0
// and downwards when DF = 1; ECX counts the elements of a rep form.
//
// The source address is source_base + ESI, where recompiled code passes 0 for
// the flat data segment or the cached base of the segment it names; the
// destination is always ES base + EDI. Elements follow the guest memory access
// rule, so bytes of the VGA window go one by one, in ascending address order
// within each element, through vga_read8 and vga_write8. Rep forms over plain
// memory run as one block fill or move with the same result.
#include "host/core/types.h"

// Prefix argument of cmps and scas.
constexpr u32 string_prefix_none = 0;
constexpr u32 string_prefix_repe = 1;
constexpr u32 string_prefix_repne = 2;

// Flag mask bits of flags_cmp, cmps and scas. ZF is always set; cmps and scas
// always add CF, SF and OF, and PF and AF only when asked for.
constexpr u32 flag_mask_cf = 0x01;
constexpr u32 flag_mask_sf = 0x04;
constexpr u32 flag_mask_of = 0x08;
constexpr u32 flag_mask_pf = 0x10;
constexpr u32 flag_mask_af = 0x20;

// Sets the flags of a - b, both taken at the element size; flags outside the
// mask (ZF excepted) keep their values.
void flags_cmp(u32 size, u32 a, u32 b, u32 flag_mask);

// Flags of [source] - [destination]; with repe or repne, repeats while ECX is
// not 0 and the elements are equal (repe) or differ (repne).
void cmps(u32 size, u32 prefix, u32 source_base, u32 flag_mask);
// Flags of AL/AX/EAX - [destination], prefixes as cmps.
void scas(u32 size, u32 prefix, u32 flag_mask);

// Copy from the source to the destination.
void movs(u32 size, u32 rep, u32 source_base);
// Load AL/AX/EAX from the source; the other bytes of EAX stay.
void lods(u32 size, u32 rep, u32 source_base);
// Write elements of the source to the port in DX.
void outs(u32 size, u32 rep, u32 source_base);
// Store AL/AX/EAX at the destination.
void stos(u32 size, u32 rep);
