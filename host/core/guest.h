#pragma once
// The guest machine: linear guest memory, the register set with its flag bytes,
// selectors and cached segment bases, the x87 state and the cycle budget.
// Only the game thread touches any of it.
#include <array>
#include <bit>
#include <cstring>

#include "host/core/types.h"
#include "host/devices/vga_window.h"

// ---- x87 state -------------------------------------------------------------

struct x87_state {
    double slots[8];  // physical registers; ST(i) is slots[(top + i) & 7]
    u32 top;          // 0-7; a push decrements it modulo 8
    u16 control;      // 037Fh after initialisation; rounding control in bits 10-11
    u16 status;       // C0 0100h, C2 0400h, C3 4000h
};

constexpr u16 x87_c0 = 0x0100;
constexpr u16 x87_c2 = 0x0400;
constexpr u16 x87_c3 = 0x4000;

// ---- registers -------------------------------------------------------------

struct guest_registers {
    u32 eax, ecx, edx, ebx, esp, ebp, esi, edi;
    u8 cf, zf, sf, of, pf, af, df, if_;  // each 0 or 1
    u16 es, cs, ss, ds, fs, gs;
    u32 es_base, fs_base, gs_base, ds_base;
    x87_state fpu;
};

// The one global register set.
extern guest_registers regs;

// Parts of a 32-bit register, as recompiled code reads and writes them.
inline u8 lo8(u32 r) { return static_cast<u8>(r); }
inline u8 hi8(u32 r) { return static_cast<u8>(r >> 8); }
inline u16 lo16(u32 r) { return static_cast<u16>(r); }
inline void set_lo8(u32& r, u32 v) { r = (r & 0xFFFFFF00u) | (v & 0xFFu); }
inline void set_hi8(u32& r, u32 v) { r = (r & 0xFFFF00FFu) | ((v & 0xFFu) << 8); }
inline void set_lo16(u32& r, u32 v) { r = (r & 0xFFFF0000u) | (v & 0xFFFFu); }

// ---- flags -----------------------------------------------------------------

// Entry b is 1 when b has an even number of set bits (the parity flag of a result).
inline constexpr std::array<u8, 256> parity_table = [] {
    std::array<u8, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = (std::popcount(b) & 1) == 0 ? 1 : 0;
    return t;
}();

// The 32-bit EFLAGS image built from the flag bytes, and its inverse.
u32 pushf_value();
void popf_value(u32 image);

// ---- cycle budget ----------------------------------------------------------

// Guest loop iterations left before the next time slice. 1 at process start so
// that the first back-edge enters the time slice; never reset between runs.
extern i32 cycle_budget;
constexpr i32 cycles_per_slice = 4000;

void time_slice();

// ---- guest memory ----------------------------------------------------------

constexpr u32 guest_memory_size = 64u << 20;
constexpr u32 guest_memory_spare = 16;  // lets a 4-byte access just below 64 MiB run on
constexpr u32 guest_address_mask = guest_memory_size - 1;
constexpr u32 vga_window_start = 0xA0000;
constexpr u32 vga_window_size = 0x20000;

// Memory of the current process; null between runs.
extern u8* guest_memory_base;

// Host pointer to the byte at a guest address (masked, no window test).
KRANX_ALWAYS_INLINE u8* guest_ptr(u32 address) { return guest_memory_base + (address & guest_address_mask); }

// True when any of the n bytes from address (before masking) lies in the VGA window.
KRANX_ALWAYS_INLINE bool touches_vga_window(u32 address, u32 n) {
    return address - (vga_window_start - (n - 1)) < vga_window_size + (n - 1);
}

// What the accessors below read and write guest memory through: a byte that
// is not a character type. A store through a u8 may change any host object,
// guest_memory_base included, so the compiler would load the base again after
// every guest store; a store through a guest_byte can change nothing but guest
// memory. Host code that sees guest memory as u8 still sees every byte. Values
// of 2 and 4 bytes are put together from single bytes, and the compiler makes
// one load or store of them.
enum class guest_byte : u8 {};

KRANX_ALWAYS_INLINE guest_byte* guest_bytes(u8* base, u32 address) {
    return reinterpret_cast<guest_byte*>(base + (address & guest_address_mask));
}

// Written out rather than as loops: the compiler joins the bytes into one
// access only when it sees them all at once.
template <u32 size>
KRANX_ALWAYS_INLINE u32 load_guest_bytes(const guest_byte* p) {
    if constexpr (size == 1) return static_cast<u32>(p[0]);
    if constexpr (size == 2) return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8;
    if constexpr (size == 4)
        return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
               static_cast<u32>(p[3]) << 24;
}

template <u32 size>
KRANX_ALWAYS_INLINE void store_guest_bytes(guest_byte* p, u32 value) {
    p[0] = static_cast<guest_byte>(value);
    if constexpr (size >= 2) p[1] = static_cast<guest_byte>(value >> 8);
    if constexpr (size == 4) {
        p[2] = static_cast<guest_byte>(value >> 16);
        p[3] = static_cast<guest_byte>(value >> 24);
    }
}

// The window accessors and the time slice never change guest_memory_base (a
// nested program puts it back before its run returns). Storing the base back
// after calling them tells the compiler so: it can then keep the base in a
// register across all the accesses of a function instead of loading it again
// after each one.
KRANX_ALWAYS_INLINE void keep_guest_memory_base(u8* base) { guest_memory_base = base; }

// Accesses made byte by byte in ascending order, window bytes through the VGA.
u32 mem_read_split(u32 address, u32 size);
void mem_write_split(u32 address, u32 size, u32 value);

template <u32 size>
KRANX_ALWAYS_INLINE u32 mem_read_sized(u32 a) {
    u8* const base = guest_memory_base;
    if (KRANX_UNLIKELY(touches_vga_window(a, size))) {
        const u32 value = size == 1 ? vga_read8(a) : mem_read_split(a, size);
        keep_guest_memory_base(base);
        return value;
    }
    return load_guest_bytes<size>(guest_bytes(base, a));
}

template <u32 size>
KRANX_ALWAYS_INLINE void mem_write_sized(u32 a, u32 v) {
    u8* const base = guest_memory_base;
    if (KRANX_UNLIKELY(touches_vga_window(a, size))) {
        if (size == 1)
            vga_write8(a, static_cast<u8>(v));
        else
            mem_write_split(a, size, v);
        keep_guest_memory_base(base);
        return;
    }
    store_guest_bytes<size>(guest_bytes(base, a), v);
}

KRANX_ALWAYS_INLINE u8 mem_read8(u32 a) { return static_cast<u8>(mem_read_sized<1>(a)); }
KRANX_ALWAYS_INLINE u16 mem_read16(u32 a) { return static_cast<u16>(mem_read_sized<2>(a)); }
KRANX_ALWAYS_INLINE u32 mem_read32(u32 a) { return mem_read_sized<4>(a); }
KRANX_ALWAYS_INLINE void mem_write8(u32 a, u32 v) { mem_write_sized<1>(a, v); }
KRANX_ALWAYS_INLINE void mem_write16(u32 a, u32 v) { mem_write_sized<2>(a, v); }
KRANX_ALWAYS_INLINE void mem_write32(u32 a, u32 v) { mem_write_sized<4>(a, v); }

// A dword as the signed value the programs keep in most of their variables,
// and back.
KRANX_ALWAYS_INLINE i32 read_i32(u32 a) { return static_cast<i32>(mem_read32(a)); }
KRANX_ALWAYS_INLINE void write_i32(u32 a, i32 v) { mem_write32(a, static_cast<u32>(v)); }

// Sized forms (size 1, 2 or 4), value zero-extended.
u32 mem_read(u32 size, u32 address);
void mem_write(u32 size, u32 address, u32 value);

// ---- guest stack -----------------------------------------------------------

KRANX_ALWAYS_INLINE void push32(u32 v) {
    regs.esp -= 4;
    mem_write32(regs.esp, v);
}
KRANX_ALWAYS_INLINE u32 pop32() {
    const u32 v = mem_read32(regs.esp);
    regs.esp += 4;
    return v;
}

// pushad: EAX, ECX, EDX, EBX, the ESP before the pushes, EBP, ESI, EDI at
// falling addresses (32 bytes, EDI lowest). popad reloads them in reverse
// order and skips the saved ESP.
inline void push_all() {
    const u32 esp_before = regs.esp;
    push32(regs.eax);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.ebx);
    push32(esp_before);
    push32(regs.ebp);
    push32(regs.esi);
    push32(regs.edi);
}
inline void pop_all() {
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ebp = pop32();
    regs.esp += 4;  // the saved ESP
    regs.ebx = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.eax = pop32();
}
