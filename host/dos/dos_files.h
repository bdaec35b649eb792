#pragma once
// DOS files by handle (int 21h 3Ch-3Fh, 40h, 42h, 44h, 45h, 57h) over the
// handle table of dos_state. Handles 0-4 are the standard devices, open from
// the reset on; 5-63 are given out lowest first, to files or to the devices
// NUL and CON (reads give 0 bytes, writes are taken whole and dropped).
// Game thread only.
#include "host/core/types.h"
#include "host/dos/dos_state.h"

constexpr u32 dos_standard_handles = 5;

// The first free handle of 5-63 becomes in use with this file object (null
// for none); its number, or -1 when none is free.
int alloc_dos_handle(file_object* file);
// The slot of an open handle; null when the number is above 63 or the slot is free.
dos_handle* get_dos_handle(u32 number);
// 1 when the path's last component names the device NUL or CON.
int is_dos_device_name(const char* path);

// The body of 3Ch (create set) and 3Dh (access 0 read, 1 write, 2 and 3 read
// and write) on the guest registers: EDX = path; AX = handle, or the DOS
// error 2, 3, 4 or 15.
void dos_open(int create, u32 access);

// int 21h functions on the guest registers.
void dos_close();      // 3Eh
void dos_read();       // 3Fh
void dos_write();      // 40h
void dos_seek();       // 42h
void dos_ioctl();      // 44h
void dos_duplicate();  // 45h
void dos_file_time();  // 57h
