#pragma once
// What player_sb_detect_verbose works from: its candidate lists (each ends
// at its first negative dword), the report lines it prints and the jump
// table of its switch on mixer register 80h, all of ZUZI.EXE.
#include "host/core/types.h"

namespace sb_probe_candidates {
constexpr u32 ports = 0x4231d8, port_count = 5;  // i32 each, base ports
constexpr u32 irqs = 0x4231ec, irq_count = 5;    // i32 each, interrupt lines
constexpr u32 dmas = 0x423200, dma_count = 4;    // i32 each, 8-bit DMA channels
}  // namespace sb_probe_candidates

// Formats of rt_printf, the values pushed behind them as dwords.
namespace sb_probe_report {
constexpr u32 searching_port = 0x420db0;   // at the start, flushed
constexpr u32 port_mark = 0x420dc2;        // before each port, flushed
constexpr u32 no_port = 0x420dc4;          // no port answered
constexpr u32 port_found = 0x420dcd;       // port
constexpr u32 reading_version = 0x420dd8;  // flushed
constexpr u32 no_version = 0x420dea;       // the version was refused
constexpr u32 version_found = 0x420df3;    // major, minor
constexpr u32 reading_irq = 0x420e02;      // flushed
constexpr u32 unknown_irq = 0x420e14;      // register 80h names no known line
constexpr u32 irq_found = 0x420e41;        // IRQ
constexpr u32 reading_dma = 0x420e4b;      // flushed
constexpr u32 unknown_dma = 0x420e5d;      // register 81h names no known channel
constexpr u32 dma_found = 0x420e8a;        // DMA channel
constexpr u32 trying_pairs = 0x420e94;     // flushed
constexpr u32 dma_mark = 0x420ea6;         // before each channel, flushed
constexpr u32 pair_found = 0x420ea8;       // IRQ, DMA channel
constexpr u32 no_pair = 0x420eb5;          // no pair answered
}  // namespace sb_probe_report

// The switch on the low four bits n of mixer register 80h: for n = 1-8 the
// target is the dword at table_base + 4n.
namespace sb_probe_irq_cases {
constexpr u32 table_base = 0x4103f0, first_index = 1, last_index = 8;
constexpr u32 not_recognised = 0x410638;
struct irq_case {
    u32 code;
    u32 irq;
};
constexpr irq_case cases[4] = {{0x4105e8, 2}, {0x4105fc, 5}, {0x410610, 7}, {0x410624, 10}};
}  // namespace sb_probe_irq_cases
