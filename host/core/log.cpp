/*
 * Formats printf-style messages into a fixed stack buffer and passes each finished line to
 * log_write. The guest faults at the end go through fatal, which logs the message and the guest
 * registers before show_fatal_and_exit takes over. The register dump also scans the guest stack,
 * so it reads guest memory as well as the registers.
 */
#include "host/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/shell/platform.h"

u32 log_level = 0;

namespace {
constexpr int line_capacity = 1024;  // 1023 characters and the terminator

void write_formatted(const char* format, va_list args) {
    char line[line_capacity];
    // A longer message is cut at 1023 characters and still terminated.
    std::vsnprintf(line, sizeof line, format, args);
    log_write(line);
}
}  // namespace

void log_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_formatted(format, args);
    va_end(args);
}

void log_verbose(const char* format, ...) {
    if (log_level <= 1) return;
    va_list args;
    va_start(args, format);
    write_formatted(format, args);
    va_end(args);
}

void fatal(const char* format, ...) {
    char message[line_capacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    log_write(message);
    log_line("  eax=%08x ebx=%08x ecx=%08x edx=%08x esi=%08x edi=%08x ebp=%08x esp=%08x", regs.eax, regs.ebx, regs.ecx,
             regs.edx, regs.esi, regs.edi, regs.ebp, regs.esp);
    show_fatal_and_exit(message);
}

void register_dump(const char* occasion) {
    log_line("guest %s: eax=%08x ebx=%08x ecx=%08x edx=%08x esi=%08x edi=%08x ebp=%08x esp=%08x if=%d irq=%d", occasion,
             regs.eax, regs.ebx, regs.ecx, regs.edx, regs.esi, regs.edi, regs.ebp, regs.esp, regs.if_,
             static_cast<int>(interrupt_depth));
    char stack[line_capacity];
    size_t used = 0;
    stack[0] = 0;
    // Without guest memory the stack line is logged with no entries.
    if (guest_memory_base) {
        u32 address = regs.esp;
        for (int i = 0; i < 400 && address <= 0x3FFFFFBu; ++i, address += 4) {
            // An entry takes 7 characters, a space and six digits, since the accepted values run
            // from 400000h to 44FFFFh. The scan stops after at most 145 entries, 1015 characters,
            // which with the 8 of the prefix just fill one log line.
            if (used + 12 >= sizeof stack) break;
            u32 value;
            std::memcpy(&value, guest_memory_base + address, 4);
            if (value >= 0x400000u && value <= 0x44FFFFu)
                used += std::snprintf(stack + used, sizeof stack - used, " %06x", value);
        }
    }
    log_line("  stack:%s", stack);
}

void divide_error() { fatal("divide error (eax=%08x edx=%08x)", regs.eax, regs.edx); }

void hlt() { fatal("hlt"); }

void unimplemented(u32 guest_address, const char* instruction) {
    fatal("unimplemented instruction at %06x: %s", guest_address, instruction);
}
