/*
 * Each double's handler takes its arguments from the guest registers, does the work through
 * soft_int or on guest memory, and leaves its result in EAX. Most handlers run inside
 * keeping_registers, which gives them all the registers as scratch and puts the old values back
 * around the new EAX. The stream handlers reach DOS through dos_call, which swaps a failed call's
 * error code for the value the library function returns on failure. They capture nothing, so they
 * find their object's hook through live_streams, which the stream_doubles constructor sets and its
 * destructor clears.
 */
#include "tests/support/runtime_doubles.h"

#include <cctype>

#include "game/system/handler_frame.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace {

// Runs a host service on the guest registers and keeps all of them but EAX.
template <typename Service>
void keeping_registers(Service service) {
    // The copy includes the carry flag, so a service has to turn the flag into its result before
    // it returns; the restore wipes it.
    const guest_registers saved = regs;
    const u32 result = service();
    regs = saved;
    regs.eax = result;
}

// int 21h with these registers; EAX after it, or `failure` with CF set.
u32 dos_call(u32 eax, u32 ebx, u32 ecx, u32 edx, u32 failure) {
    regs.eax = eax;
    regs.ebx = ebx;
    regs.ecx = ecx;
    regs.edx = edx;
    soft_int(0x21);
    // The DOS error code is dropped here. Callers pass 0 for opens and transfers and 0xFFFFFFFF
    // for seek, tell and close.
    return regs.cf ? failure : regs.eax;
}

// 0 when the last DOS call succeeded, else its error code.
u32 dos_result() { return regs.cf ? lo16(regs.eax) : 0; }

// DOS writes a found entry and its search state to the DTA, so this has to come before 4Eh, and
// before 4Fh, which continues from that state.
void set_dta(u32 record) {
    regs.eax = 0x1A00;
    regs.edx = record;
    soft_int(0x21);
}

// Holds one object at a time: a second stream_doubles would replace the first here, and destroying
// either one clears it.
stream_doubles* live_streams = nullptr;

// rt_fread and rt_fwrite: int 21h 3Fh or 40h for item size x count bytes;
// the whole items moved.
void transfer_items(u32 dos_function) {
    // The hook runs before the arguments are read from regs, so it has to leave EAX, EBX, ECX and
    // EDX as it found them.
    if (live_streams && live_streams->during_transfer) live_streams->during_transfer();
    keeping_registers([dos_function] {
        // EAX is the buffer, EDX the item size, EBX the count and ECX the handle. Size 4 and count
        // 3 ask for 12 bytes; if DOS moves 10, the result is 10 / 4 = 2 whole items.
        const u32 size = regs.edx, bytes = regs.edx * regs.ebx;
        // Keeps a zero size from the division below, and a zero-byte write from DOS, which would
        // cut the file off at the current position.
        if (bytes == 0) return 0u;
        return dos_call(dos_function, regs.ecx, bytes, regs.eax, 0) / size;
    });
}

}  // namespace

std::optional<u32> run_until_exit(recompiled_fn function, u32 stack_argument_bytes) {
    try {
        EXPECT_TRUE(call_guest(function, stack_argument_bytes));
    } catch (const guest_program_exit& ended) {
        // An exit leaves call_guest by the exception, so the expectation on its result is not
        // evaluated.
        return ended.status;
    }
    return std::nullopt;
}

// The exit handler throws, so control never goes back to the guest code that called rt_exit;
// run_until_exit catches the status.
message_doubles::message_doubles()
    : printf(rt_printf),
      exit(rt_exit, 0, [](const recorded_call& call) { throw guest_program_exit{call.registers.eax}; }) {}

interrupt_doubles::interrupt_doubles()
    : load_data_segment(rt_load_data_segment, 0, [](const recorded_call&) { load_seg(seg_ds, flat_data_selector); }),
      get_vector(rt_get_interrupt_vector, 0,
                 [](const recorded_call&) {
                     // The result needs two registers, the offset in EAX and the selector in the
                     // low half of EDX, so keeping_registers, which lets only EAX through, does
                     // not fit.
                     const guest_registers saved = regs;
                     regs.ebx = saved.eax;
                     regs.eax = 0x0204;
                     soft_int(0x31);
                     // DPMI answers in CX:EDX; both are copied out before the restore overwrites
                     // them.
                     const u32 offset = regs.edx, selector = lo16(regs.ecx);
                     regs = saved;
                     regs.eax = offset;
                     set_lo16(regs.edx, selector);
                 }),
      set_vector(rt_set_interrupt_vector, 0,
                 [](const recorded_call&) {
                     keeping_registers([] {
                         // The order matters: EBX holds the handler's offset until it has moved to
                         // EDX, and only then takes the vector number. The selector is already in
                         // CX, where DPMI wants it.
                         const u32 vector = regs.eax;
                         regs.edx = regs.ebx;
                         regs.ebx = vector;
                         regs.eax = 0x0205;
                         soft_int(0x31);
                         return vector;
                     });
                 }),
      chain(rt_chain_interrupt, 0,
            [](const recorded_call& call) {
                // Copied first, because popping the handler frame replaces the live registers.
                const u32 target = call.registers.eax;
                const u16 selector = lo16(call.registers.edx);
                if (!is_default_handler_marker(target)) {
                    ADD_FAILURE() << "the chain double reaches only the host's default handlers";
                    return;
                }
                // Drops whatever the handler pushed below its frame, so that the pop starts at the
                // frame itself. The selector is then pushed before the offset, since a far return
                // takes the offset first.
                regs.esp = regs.ebp;
                krnx::pop_handler_frame();
                push32(selector);
                push32(target);
                far_return(0);  // runs the default handler and ends the delivery
            }),
      fill_pattern(rt_fill_pattern, 0, [](const recorded_call& call) {
          const u32 address = call.registers.eax, pattern = call.registers.edx;
          // The pattern byte follows the absolute address, not the distance from the start:
          // 0x44332211 filled from 0x1001 begins with 0x22, then 0x33, 0x44, 0x11. A count of 0
          // writes nothing.
          for (u32 i = 0; i < call.registers.ecx; ++i) mem_write8(address + i, pattern >> (8 * ((address + i) & 3)));
      }) {}

void call_interrupt_for_real(const recorded_call& call) {
    const u32 in = call.registers.edx, out = call.registers.ebx;
    keeping_registers([&] {
        namespace block = rt_register_block;
        // All inputs are loaded before any output is stored, so the two blocks may be the same
        // memory.
        regs.eax = mem_read32(in + block::eax);
        regs.ebx = mem_read32(in + block::ebx);
        regs.ecx = mem_read32(in + block::ecx);
        regs.edx = mem_read32(in + block::edx);
        regs.esi = mem_read32(in + block::esi);
        regs.edi = mem_read32(in + block::edi);
        // The input block's carry is not passed on; a service that leaves the flag alone reports
        // 0.
        regs.cf = 0;
        soft_int(static_cast<u8>(call.registers.eax));
        mem_write32(out + block::eax, regs.eax);
        mem_write32(out + block::ebx, regs.ebx);
        mem_write32(out + block::ecx, regs.ecx);
        mem_write32(out + block::edx, regs.edx);
        mem_write32(out + block::esi, regs.esi);
        mem_write32(out + block::edi, regs.edi);
        mem_write32(out + block::carry, regs.cf);
        return regs.eax;
    });
}

void find_first_for_real(const recorded_call& call) {
    keeping_registers([&] {
        // set_dta overwrites EAX and EDX, so the pattern and the mask are taken from the recorded
        // call afterwards.
        set_dta(call.registers.ebx);
        regs.eax = 0x4E00;
        regs.ecx = call.registers.edx;
        regs.edx = call.registers.eax;
        soft_int(0x21);
        return dos_result();
    });
}

void find_next_for_real(const recorded_call& call) {
    keeping_registers([&] {
        set_dta(call.registers.eax);
        regs.eax = 0x4F00;
        soft_int(0x21);
        return dos_result();
    });
}

// The handler captures this, so the object has to stay where it was constructed.
call_interrupt_double::call_interrupt_double()
    : call_interrupt(rt_call_interrupt, 0, [this](const recorded_call& call) {
          std::array<u32, 7> block{};
          for (u32 i = 0; i < 7; ++i) block[i] = mem_read32(call.registers.edx + 4 * i);
          // Saved before the interrupt runs, as the results may be written over the same block.
          inputs.push_back(block);
          call_interrupt_for_real(call);
      }) {}

stream_doubles::stream_doubles()
    : fopen(rt_fopen, 0,
            [](const recorded_call&) {
                if (live_streams && live_streams->during_transfer) live_streams->during_transfer();
                keeping_registers([] {
                    // Only the first letter counts: 'w' creates or empties the file, and any other
                    // mode opens it for reading.
                    const u8 mode = mem_read8(regs.edx);
                    if (mode == 'w') return dos_call(0x3C00, 0, 0, regs.eax, 0);
                    return dos_call(0x3D00, 0, 0, regs.eax, 0);
                });
            }),
      fseek(rt_fseek, 0,
            [](const recorded_call&) {
                keeping_registers([] {
                    const u32 offset = regs.edx;
                    // The origin goes in AL and the offset is split over CX:DX, so 0x12345 becomes
                    // CX = 1, DX = 0x2345. Success gives 0, not the new position DOS returns.
                    return dos_call(0x4200 | lo8(regs.ebx), regs.eax, offset >> 16, offset & 0xFFFF, 0xFFFFFFFFu) ==
                                   0xFFFFFFFFu
                               ? 0xFFFFFFFFu
                               : 0;
                });
            }),
      ftell(rt_ftell, 0,
            [](const recorded_call&) {
                keeping_registers([] {
                    // A seek by 0 from the current position moves nothing and returns the position
                    // in DX:AX: DX = 1 and AX = 0x2345 make 0x12345.
                    if (dos_call(0x4201, regs.eax, 0, 0, 0xFFFFFFFFu) == 0xFFFFFFFFu) return 0xFFFFFFFFu;
                    return static_cast<u32>(lo16(regs.edx)) << 16 | lo16(regs.eax);
                });
            }),
      fread(rt_fread, 0, [](const recorded_call&) { transfer_items(0x3F00); }),
      fwrite(rt_fwrite, 0, [](const recorded_call&) { transfer_items(0x4000); }),
      fclose(rt_fclose, 0,
             [](const recorded_call&) {
                 keeping_registers(
                     [] { return dos_call(0x3E00, regs.eax, 0, 0, 0xFFFFFFFFu) == 0xFFFFFFFFu ? 0xFFFFFFFFu : 0; });
             }),
      stricmp(rt_stricmp, 0, [](const recorded_call&) {
          keeping_registers([] {
              for (u32 i = 0;; ++i) {
                  const int a = std::tolower(mem_read8(regs.eax + i)), b = std::tolower(mem_read8(regs.edx + i));
                  // Stops at the first difference or at the common end. A negative difference
                  // wraps, so "A" against "b" gives 97 - 98 = 0xFFFFFFFF, which is -1 as a signed
                  // value.
                  if (a != b || a == 0) return static_cast<u32>(a - b);
              }
          });
      }) {
    live_streams = this;
}

stream_doubles::~stream_doubles() { live_streams = nullptr; }
