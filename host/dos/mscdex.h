#pragma once
// The DOS CD-ROM extension on the multiplex interrupt 2Fh (AH = 15h) for one
// drive, D:, over the CD image and the CD audio tracks: installation check,
// drive list, version, and the device requests (IOCTL input and output, seek,
// play, stop and resume audio). Every guest byte goes through the guest-memory
// access rule. Game thread only.
#include "host/core/types.h"

// Device request status words.
constexpr u16 mscdex_status_done = 0x0100;
constexpr u16 mscdex_status_busy = 0x0200;
constexpr u16 mscdex_status_unknown_unit = 0x8101;
constexpr u16 mscdex_status_unknown_command = 0x8103;

// int 2Fh on the guest registers (also the DPMI mode query 1686h).
void mscdex_int2f();
// Answers the device request header at a linear guest address; the status
// goes into the header at +03h.
void mscdex_request(u32 header);
// Answers the IOCTL input control block at a linear guest address; its status.
u16 mscdex_ioctl_input(u32 block);
// The logical sector of a 4-byte address: mode 1 Red Book (frame, second,
// minute), any other mode HSG (u32 sector).
u32 read_cd_address(u32 address, u8 mode);
// Writes a logical sector as Red Book frame, second, minute and 0.
void write_msf(u32 address, u32 sector);
