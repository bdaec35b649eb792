#pragma once
// The DPMI host (int 31h): descriptors, DOS and extended memory from the
// memory pools, the vector tables, and real-mode interrupts served by the
// host's own BIOS, DOS, CD-ROM-extension and mouse services.
#include "host/core/types.h"

// Serves the function in AX with the guest registers; CF = 1 and the error
// code in AX on failure.
void dpmi_int31();

// Runs real-mode interrupt n with the registers of the real-mode call block
// at a guest address, and writes the results back into the block. The guest
// registers are left as they were.
void dpmi_real_mode_int(u8 number, u32 block_address);

// The DPMI real-mode call block, 50 bytes.
constexpr u32 rm_block_edi = 0x00, rm_block_esi = 0x04, rm_block_ebp = 0x08, rm_block_ebx = 0x10, rm_block_edx = 0x14,
              rm_block_ecx = 0x18, rm_block_eax = 0x1C, rm_block_flags = 0x20, rm_block_es = 0x22, rm_block_ds = 0x24,
              rm_block_fs = 0x26, rm_block_gs = 0x28, rm_block_ip = 0x2A, rm_block_cs = 0x2C, rm_block_sp = 0x2E,
              rm_block_ss = 0x30;
constexpr u32 rm_block_size = 0x32;

// DPMI error codes.
constexpr u16 dpmi_error_unsupported = 0x8001;
constexpr u16 dpmi_error_no_descriptor = 0x8011;
constexpr u16 dpmi_error_no_memory = 0x8013;
constexpr u16 dpmi_error_bad_handle = 0x8023;
constexpr u16 dpmi_error_no_dos_memory = 0x0008;
