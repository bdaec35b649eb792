#pragma once
// The IPX packet buffers: one conventional-memory block of 32 buffers of 85
// bytes, buffer 0 for sending and 1-31 posted for reception. Each buffer is
// an event control block with one fragment, the IPX header and one 13-byte
// link_player_record as payload. Guest data of KRNX.EXE.
#include "host/core/types.h"

namespace ipx_buffers {
constexpr u32 dos_block = 0x66fcf8;  // u32, dos_alloc handle: selector << 16 | real-mode segment
constexpr u32 table = 0x66faa8;      // 32 x u32, linear address of each buffer
constexpr u32 table_at(u32 k) { return table + 4 * k; }
constexpr u32 count = 32, block_size = 2720;
// The messages (guest strings); an argument is a byte zero-extended.
constexpr u32 send_failed_message = 0x451b45;     // the completion code
constexpr u32 send_refused_message = 0x451b4f;    // AL
constexpr u32 listen_refused_message = 0x451b5f;  // AL
constexpr u32 receive_failed_message = 0x451b71;  // the completion code
constexpr u32 too_many_players_message = 0x451b7a;
constexpr u32 no_reply_area_message = 0x451b8a;
constexpr u32 reply_area_message = 0x451ba6;
constexpr u32 reply_area_not_freed_message = 0x451bbc;
constexpr u32 reply_area_freed_message = 0x451bd4;
constexpr u32 socket_table_full_message = 0x451bed;
constexpr u32 socket_open_message = 0x451bfc;
constexpr u32 socket_refused_message = 0x451c12;  // AL
}  // namespace ipx_buffers

// One buffer, b its linear address; far pointers into the block are
// segment p >> 4, offset p & 0x0F.
namespace ipx_packet_buffer {
constexpr u32 size = 85;
constexpr u32 link = 0;                  // u32
constexpr u32 service_routine = 4;       // u32, 0: none
constexpr u32 in_use = 8;                // u8, non-zero while the driver holds the ECB
constexpr u32 completion_code = 9;       // u8
constexpr u32 socket = 10;               // u16
constexpr u32 immediate_address = 28;    // 6 bytes
constexpr u32 fragment_count = 34;       // u16, 1
constexpr u32 fragment_offset = 36;      // u16
constexpr u32 fragment_segment = 38;     // u16
constexpr u32 fragment_size = 40;        // u16, 43
constexpr u32 header = 42;               // the IPX header, 30 bytes
constexpr u32 packet_type = 47;          // u8, 4
constexpr u32 destination_network = 48;  // 4 bytes
constexpr u32 destination_node = 52;     // 6 bytes
constexpr u32 destination_socket = 58;   // u16
constexpr u32 source_network = 60;       // 4 bytes; source network and node form the sender's address
constexpr u32 source_node = 64;          // 6 bytes
constexpr u32 source_socket = 70;        // u16
constexpr u32 payload = 72;              // one link_player_record, 13 bytes
constexpr u32 packet_size = 43;          // header and payload
}  // namespace ipx_packet_buffer
