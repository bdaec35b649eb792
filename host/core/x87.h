#pragma once
// The x87 operations that recompiled code hands to the host: those whose result
// depends on the control word, that set the condition bits, or that move the
// 80-bit extended format to and from guest memory. The register stack itself is
// regs.fpu (eight doubles); extended precision is not kept, the 80-bit format
// exists only in memory images. Every memory access follows the access rule.
#include "host/core/guest.h"

// Sizes of the memory images.
constexpr u32 x87_extended_size = 10;
constexpr u32 x87_environment_size = 28;
constexpr u32 x87_state_size = 108;

// fcom/fucom and friends: clears C0, C2 and C3 in the status word, then sets
// C0 for a < b, C3 for a == b, all three when either is a NaN. Returns the three
// condition bits as they now stand.
u16 fpu_compare(double a, double b);

// fist/fistp: rounds by the control word and stores a 2-, 4- or 8-byte integer
// (any other size is taken as 8) at the guest address; a NaN or a value
// outside the destination's range stores the integer indefinite (the lowest
// value of the size).
void fpu_store_int(u32 address, u32 size, double value);

// The value rounded to an integer by the control word's rounding control.
double frndint(double value);

// Control word 037Fh, status word 0, TOP 0, all eight registers 0.
void fninit();

// The 28-byte environment image: control word, status word with TOP in bits
// 11-13, a tag word of 0, the pointers left 0.
void fstenv(u32 address);

// The 108-byte state image (environment, then ST(0)..ST(7) as extended
// numbers), after which the x87 is initialised.
void fsave(u32 address);

// Loads a 108-byte state image: control word, status word (TOP from its bits
// 11-13) and ST(0)..ST(7).
void frstor(u32 address);

// The 10-byte extended number at the guest address as a double, rounded to
// nearest (overflow gives infinity, tiny values a denormal or zero).
double f80_load(u32 address);
// Writes the double at the guest address as a 10-byte extended number (exact).
void f80_store(u32 address, double value);
