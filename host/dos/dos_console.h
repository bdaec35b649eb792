#pragma once
// DOS console input and output (int 21h 02h, 06h-09h, 0Bh, 0Ch) over the BIOS
// key buffer; output is not shown, printed strings go to the log. Game thread only.
#include "host/core/types.h"

// int 21h functions on the guest registers.
void dos_display_character();  // 02h
void dos_direct_console();     // 06h
void dos_read_key();           // 07h, 08h
void dos_print_string();       // 09h
void dos_input_status();       // 0Bh
// 0Ch: takes every waiting key; 1 when AL names a function to run next (01h,
// 06h, 07h or 08h), which the caller then dispatches with AH = AL.
int dos_flush_input();

// What programs write to the standard output and error (int 21h 40h on the
// device handles 1 and 2), kept without CRs so that a program that fails can
// show what it said last. The oldest lines give way when it is full.
void note_console_output(u32 address, u32 count);
void clear_console_output();
// The last lines kept (at most console_output_lines), oldest first, without
// the line end of the last; "" when none.
constexpr u32 console_output_lines = 12;
const char* console_output();
