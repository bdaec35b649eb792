#pragma once
// Doubles of the guest run-time library's functions for the tests of the
// game's recompiled code. Each does what the function's contract says, with
// the real host services where there are some (DPMI for the vectors and the
// register block's interrupts, DOS int 21h for the streams), and keeps every
// register but EAX, as the library does.
//
//   message_doubles messages;          // rt_printf recorded, rt_exit throws
//   EXPECT_EQ(run_until_exit(krnx::load_file), 1);
//   EXPECT_EQ(messages.printf.calls()[0].arguments[0], 0x4505b8u);
#include <array>
#include <optional>
#include <vector>

#include "tests/support/game_fixture.h"

// What the rt_exit double throws in place of ending the program.
struct guest_program_exit {
    u32 status;
};

// Runs the function as call_guest does; the status it ended the program
// with through rt_exit, or nullopt when it returned (ESP checked then).
std::optional<u32> run_until_exit(recompiled_fn function, u32 stack_argument_bytes = 0);

// rt_printf records its format and arguments (the caller removes them) and
// prints nothing; rt_exit throws guest_program_exit with EAX.
struct message_doubles {
    message_doubles();
    recording_double printf;
    recording_double exit;
};

// rt_load_data_segment (DS := the flat data selector), rt_get_interrupt_vector
// and rt_set_interrupt_vector (DPMI 0204h, 0205h), rt_chain_interrupt (the
// registers back from the handler_frame at EBP, then a far return to the
// target: for the host's default handlers that ends the interrupt as the
// library's chain does) and rt_fill_pattern.
struct interrupt_doubles {
    interrupt_doubles();
    recording_double load_data_segment;
    recording_double get_vector;
    recording_double set_vector;
    recording_double chain;
    recording_double fill_pattern;
};

// rt_call_interrupt: EAX = interrupt number, EDX = input block, EBX = output
// block. Loads the registers from the input block, issues the interrupt
// through soft_int, stores the results and the carry into the output block;
// EAX = the resulting EAX, every other register as before.
void call_interrupt_for_real(const recorded_call& call);

// rt_find_first (EAX = pattern, EDX = attribute mask, EBX = search record) and
// rt_find_next (EAX = search record): the DTA set to the record, then int 21h
// 4Eh or 4Fh; EAX = 0 when a file was found, else the DOS error code.
void find_first_for_real(const recorded_call& call);
void find_next_for_real(const recorded_call& call);

// rt_call_interrupt as call_interrupt_for_real does it; `inputs` keeps each
// call's input block (eax, ebx, ecx, edx, esi, edi, carry).
struct call_interrupt_double {
    call_interrupt_double();
    recording_double call_interrupt;
    std::vector<std::array<u32, 7>> inputs;
};

// The standard-I/O functions over DOS handles (a stream is its DOS handle):
// rt_fopen ("r..." opens for reading, "w..." creates), rt_fseek, rt_ftell,
// rt_fread, rt_fwrite (binary: whole items), rt_fclose, and rt_stricmp.
// `during_transfer`, when set, runs at every rt_fopen, rt_fread and rt_fwrite
// before the drive is reached (a slow drive).
struct stream_doubles {
    stream_doubles();
    ~stream_doubles();
    recording_double fopen, fseek, ftell, fread, fwrite, fclose, stricmp;
    void (*during_transfer)() = nullptr;
};
