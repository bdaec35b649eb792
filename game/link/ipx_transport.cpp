// The IPX transport: link player records travel as IPX packets of type 4 on
// the socket of the link settings. Thirty-two buffers in one conventional
// block (buffer 0 sends, 1-31 are posted for reception); every service is a
// real-mode call of the IPX driver at interrupt 7Ah, and the in-use flags of
// the event control blocks are polled, no event service routine is used.
#include "game/link/entries.h"
#include "game/link/ipx_buffers.h"
#include "game/link/link_play.h"
#include "game/link/link_printf.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/system/entries.h"
#include "host/core/dpmi.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

constexpr u32 ipx_interrupt = 0x7A;
constexpr u32 call_area = 52;  // the 50-byte real-mode call structure, rounded up

void print_message(u32 message, u32 caller) { link_printf(message, {}, caller); }
void print_message(u32 message, u32 argument, u32 caller) { link_printf(message, {argument}, caller); }
// rt_exit(1); does not come back.
void exit_1(u32 caller) {
    regs.eax = 1;
    guest_call(rt_exit, caller);
}

// rt_memset(address, 0, count).
void clear_bytes(u32 address, u32 count, u32 caller) {
    regs.eax = address;
    regs.edx = 0;
    regs.ebx = count;
    guest_call(rt_memset, caller);
}

// Reserves the call structure on the guest stack and clears it; its address.
u32 open_call_structure(u32 caller) {
    regs.esp -= call_area;
    const u32 structure = regs.esp;
    clear_bytes(structure, rm_block_size, caller);
    return structure;
}
// Interrupt 7Ah with the structure; AL of the reply. The structure is released.
u8 call_ipx(u32 structure, u32 caller) {
    regs.eax = ipx_interrupt;
    regs.edx = structure;
    guest_call(call_real_mode_interrupt, caller);
    const u8 al = mem_read8(structure + rm_block_eax);
    regs.esp += call_area;
    return al;
}
// ES:SI of a structure = the far pointer of linear address p.
void point_at(u32 structure, u32 p) {
    mem_write16(structure + rm_block_es, static_cast<u16>(p >> 4));
    mem_write32(structure + rm_block_esi, p & 0x0F);
}

u32 socket() { return mem_read32(link_settings::ipx_socket_number) & 0xFFFF; }
u32 buffer(u32 k) { return mem_read32(ipx_buffers::table_at(k)); }

// The fields a buffer holds for a send or a listen alike.
void fill_common_fields(u32 b) {
    mem_write8(b + ipx_packet_buffer::packet_type, 4);
    mem_write16(b + ipx_packet_buffer::socket, static_cast<u16>(socket()));
    mem_write16(b + ipx_packet_buffer::fragment_segment, static_cast<u16>((b + ipx_packet_buffer::header) >> 4));
    mem_write16(b + ipx_packet_buffer::fragment_offset, static_cast<u16>((b + ipx_packet_buffer::header) & 0x0F));
    mem_write16(b + ipx_packet_buffer::fragment_size, ipx_packet_buffer::packet_size);
    mem_write16(b + ipx_packet_buffer::fragment_count, 1);
}

void copy_bytes(u32 from, u32 to, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        mem_write8(to + i, mem_read8(from + i));
        back_edge();
    }
}

void push_kept() { push_registers({ebx, ecx, edx, esi}); }
void pop_kept() { pop_registers({ebx, ecx, edx, esi}); }

// A received buffer's completion code; a non-zero one ends the game.
void check_completion(u32 b, u32 caller) {
    const u8 code = mem_read8(b + ipx_packet_buffer::completion_code);
    if (code != 0) {
        print_message(ipx_buffers::receive_failed_message, code, caller);
        exit_1(caller);
    }
}

bool is_announcement(u32 b) {
    return mem_read32(b + ipx_packet_buffer::payload + 4) == link_player_record::announce_marker;
}

bool sender_is(u32 k, u32 player, u32 caller) {
    regs.eax = k;
    regs.edx = player;
    guest_call(ipx_match_sender, caller);
    return regs.eax == 1;
}

void repost(u32 k, u32 caller) {
    regs.eax = k;
    guest_call(ipx_listen, caller);
}

}  // namespace

// 0x42d603. EAX = receive-buffer index k, EDX = player index p. EAX = 1 when
// the source address of the packet in buffer k equals entry p of the address
// table, else 0. EDX changed.
GUEST_FUNCTION(ipx_match_sender) {
    const u32 source = buffer(regs.eax) + ipx_packet_buffer::source_network;
    const u32 entry = player_address_table::at(regs.edx);
    regs.eax = 1;
    for (u32 i = 0; i < player_address_table::size; ++i) {
        if (mem_read8(source + i) != mem_read8(entry + i)) {
            regs.eax = 0;
            break;
        }
        back_edge();
    }
    regs.edx = entry;
    guest_return();
}

// 0x42d640. EAX = player a, EDX = player b. EAX = -1, 0 or 1 as a's address
// is below, equal to or above b's, from the first network byte. EDX changed.
GUEST_FUNCTION(compare_player_addresses) {
    const u32 a = player_address_table::at(regs.eax);
    const u32 b = player_address_table::at(regs.edx);
    regs.eax = 0;
    for (u32 i = 0; i < player_address_table::size; ++i) {
        const u8 x = mem_read8(a + i), y = mem_read8(b + i);
        if (x != y) {
            regs.eax = x < y ? 0xFFFFFFFFu : 1u;
            break;
        }
        back_edge();
    }
    regs.edx = b;
    guest_return();
}

// 0x42d68f. Puts the players in the agreed order, highest address first:
// player_order_table, player_position_table, leader_index and leader_flag.
// Calls compare_player_addresses. Keeps every register but EAX.
GUEST_FUNCTION(order_players_by_address) {
    push_kept();
    const i32 n = static_cast<i32>(mem_read32(link_play::link_player_count));
    // 1.
    for (u32 k = 0; k < 16; ++k) {
        mem_write32(link_play::order_at(k), k);
        back_edge();
    }
    // 2. Bubble sort, stable: equal addresses keep their index order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (i32 j = 1; j < n; ++j) {
            const u32 earlier = mem_read32(link_play::order_at(j - 1));
            const u32 later = mem_read32(link_play::order_at(j));
            regs.eax = earlier;
            regs.edx = later;
            guest_call(compare_player_addresses, order_players_by_address_address);
            if (regs.eax == 0xFFFFFFFFu) {
                mem_write32(link_play::order_at(j - 1), later);
                mem_write32(link_play::order_at(j), earlier);
                exchanged = true;
            }
            back_edge();
        }
        back_edge();
    }
    // 3.
    for (i32 i = 0; i < n; ++i) {
        for (i32 k = 0; k < n; ++k) {
            if (mem_read32(link_play::order_at(k)) == static_cast<u32>(i))
                mem_write32(link_play::position_at(i), static_cast<u32>(k));
            back_edge();
        }
    }
    // 4.
    const u32 leader = mem_read32(link_play::order_at(0));
    mem_write32(link_play::leader_index, leader);
    mem_write32(link_play::leader_flag, leader == 0 ? 1 : 0);
    pop_kept();
    guest_return();
}

// 0x42d74d. EAX = destination player index, negative for every machine; the
// record in 16 bytes of stack arguments (its 13 bytes first), removed here.
// An index at or above link_player_count sends nothing. Waits for the
// previous send; a failed previous send or a refused send ends the game.
GUEST_FUNCTION(ipx_send_packet) {
    const u32 record = regs.esp + 4;
    const i32 d = static_cast<i32>(regs.eax);
    // 1.
    if (d >= 0 && static_cast<u32>(d) >= mem_read32(link_play::link_player_count)) {
        guest_return(16);
        return;
    }
    push_kept();
    // 2.
    const u32 b0 = buffer(0);
    const u32 structure = open_call_structure(ipx_send_packet_address);
    mem_write32(structure + rm_block_ebx, 3);
    point_at(structure, b0);
    // 3.
    while (mem_read8(b0 + ipx_packet_buffer::in_use) != 0) back_edge();
    // 4.
    if (const u8 code = mem_read8(b0 + ipx_packet_buffer::completion_code); code != 0) {
        print_message(ipx_buffers::send_failed_message, code, ipx_send_packet_address);
        exit_1(ipx_send_packet_address);
        return;  // not reached
    }
    // 5.
    clear_bytes(b0, ipx_packet_buffer::size, ipx_send_packet_address);
    // 6.
    const u32 self = player_address_table::at(0);
    for (u32 i = 0; i < 4; ++i) {
        const u8 network = mem_read8(self + player_address_table::network + i);
        mem_write8(b0 + ipx_packet_buffer::destination_network + i, network);
        mem_write8(b0 + ipx_packet_buffer::source_network + i, network);
        back_edge();
    }
    // 7.
    for (u32 i = 0; i < 6; ++i) {
        mem_write8(b0 + ipx_packet_buffer::source_node + i, mem_read8(self + player_address_table::node + i));
        const u8 node = d < 0
                            ? u8{0xFF}
                            : mem_read8(player_address_table::at(static_cast<u32>(d)) + player_address_table::node + i);
        mem_write8(b0 + ipx_packet_buffer::destination_node + i, node);
        mem_write8(b0 + ipx_packet_buffer::immediate_address + i, node);
        back_edge();
    }
    // 8.
    fill_common_fields(b0);
    mem_write16(b0 + ipx_packet_buffer::source_socket, static_cast<u16>(socket()));
    mem_write16(b0 + ipx_packet_buffer::destination_socket, static_cast<u16>(socket()));
    // 9.
    copy_bytes(record, b0 + ipx_packet_buffer::payload, link_player_record::size);
    // 10.
    if (const u8 al = call_ipx(structure, ipx_send_packet_address); al != 0) {
        print_message(ipx_buffers::send_refused_message, al, ipx_send_packet_address);
        exit_1(ipx_send_packet_address);
        return;  // not reached
    }
    // 11.
    pop_kept();
    guest_return(16);
}

// 0x42d8f9. EAX = buffer index k: clears buffer k and posts it for
// reception. A refused listen ends the game.
GUEST_FUNCTION(ipx_listen) {
    push_kept();
    const u32 bk = buffer(regs.eax);
    // 1.-2.
    clear_bytes(bk, ipx_packet_buffer::size, ipx_listen_address);
    fill_common_fields(bk);
    // 3.
    const u32 structure = open_call_structure(ipx_listen_address);
    mem_write32(structure + rm_block_ebx, 4);
    point_at(structure, bk);
    // 4.
    if (const u8 al = call_ipx(structure, ipx_listen_address); al != 0) {
        print_message(ipx_buffers::listen_refused_message, al, ipx_listen_address);
        exit_1(ipx_listen_address);
        return;  // not reached
    }
    pop_kept();
    guest_return();
}

// 0x42da2b. Takes every completed receive buffer once: a play record from a
// known player replaces that player's record unless its frame is older;
// announcements and unknown senders are dropped. Each buffer is posted again.
GUEST_FUNCTION(ipx_receive_records) {
    push_kept();
    for (u32 k = 1; k < ipx_buffers::count; ++k) {
        const u32 bk = buffer(k);
        // 1.
        if (mem_read8(bk + ipx_packet_buffer::in_use) != 0) {
            back_edge();
            continue;
        }
        // 2.-3.
        check_completion(bk, ipx_receive_records_address);
        if (!is_announcement(bk)) {
            // 4.
            for (u32 i = 1; i < mem_read32(link_play::link_player_count); ++i) {
                const u32 held = link_player_record::at(i);
                if (sender_is(k, i, ipx_receive_records_address) &&
                    mem_read32(bk + ipx_packet_buffer::payload + link_player_record::frame) >=
                        mem_read32(held + link_player_record::frame))
                    copy_bytes(bk + ipx_packet_buffer::payload, held, link_player_record::size);
                back_edge();
            }
        }
        // 5.
        repost(k, ipx_receive_records_address);
        back_edge();
    }
    pop_kept();
    guest_return();
}

// 0x42daf9. Takes every completed receive buffer once during a session
// start: a new sender's announcement adds a player (16 at most), a known
// sender's replaces its record when its countdown is lower. EAX =
// link_player_count.
GUEST_FUNCTION(ipx_receive_announcements) {
    push_kept();
    for (u32 k = 1; k < ipx_buffers::count; ++k) {
        const u32 bk = buffer(k);
        // 1.
        if (mem_read8(bk + ipx_packet_buffer::in_use) != 0) {
            back_edge();
            continue;
        }
        // 2.
        check_completion(bk, ipx_receive_announcements_address);
        // 3.
        if (is_announcement(bk)) {
            const u32 payload = bk + ipx_packet_buffer::payload;
            bool known = false;
            for (u32 j = 0; j < mem_read32(link_play::link_player_count); ++j) {
                if (sender_is(k, j, ipx_receive_announcements_address)) {
                    known = true;
                    const u32 held = link_player_record::at(j);
                    if (j != 0 && static_cast<i8>(mem_read8(payload + link_player_record::mouse_dx)) <
                                      static_cast<i8>(mem_read8(held + link_player_record::mouse_dx)))
                        copy_bytes(payload, held, link_player_record::size);
                }
                back_edge();
            }
            const u32 n = mem_read32(link_play::link_player_count);
            if (!known && static_cast<i32>(n) < 16) {
                copy_bytes(bk + ipx_packet_buffer::source_network, player_address_table::at(n),
                           player_address_table::size);
                copy_bytes(payload, link_player_record::at(n), link_player_record::size);
                mem_write32(link_play::link_player_count, n + 1);
            } else if (!known) {
                print_message(ipx_buffers::too_many_players_message, ipx_receive_announcements_address);
            }
        }
        // 5.
        repost(k, ipx_receive_announcements_address);
        back_edge();
    }
    regs.eax = mem_read32(link_play::link_player_count);
    pop_kept();
    guest_return();
}

// 0x42dc31. Allocates the 2720-byte block, cuts it into the 32 buffers and
// posts buffers 1-31. Without conventional memory the game stops with a
// message and status 1 rather than place the buffers at linear address 0.
GUEST_FUNCTION(ipx_alloc_buffers) {
    push_kept();
    // 1.
    regs.eax = ipx_buffers::block_size;
    guest_call(dos_alloc, ipx_alloc_buffers_address);
    mem_write32(ipx_buffers::dos_block, regs.eax);
    if (regs.eax == 0) {
        print_message(ipx_buffers::no_reply_area_message, ipx_alloc_buffers_address);
        exit_1(ipx_alloc_buffers_address);
        return;  // not reached
    }
    // 2.
    const u32 base = (regs.eax & 0xFFFF) * 16;
    clear_bytes(base, ipx_buffers::block_size, ipx_alloc_buffers_address);
    // 3.
    for (u32 k = 0; k < ipx_buffers::count; ++k) {
        mem_write32(ipx_buffers::table_at(k), base + ipx_packet_buffer::size * k);
        back_edge();
    }
    // 4.
    for (u32 k = 1; k < ipx_buffers::count; ++k) {
        repost(k, ipx_alloc_buffers_address);
        back_edge();
    }
    pop_kept();
    guest_return();
}

// 0x42dc89. Frees the block. EAX = dos_free's result, 0 on success.
GUEST_FUNCTION(ipx_free_buffers) {
    regs.eax = mem_read32(ipx_buffers::dos_block);
    guest_call(dos_free, ipx_free_buffers_address);
    guest_return();
}

// 0x42dc93. Asks the driver for this machine's internetwork address into
// entry 0 of the address table, through a 32-byte conventional reply area.
// No area, or an area that cannot be freed, ends the game.
GUEST_FUNCTION(ipx_get_address) {
    push_kept();
    // 1.-2.
    regs.eax = 32;
    guest_call(dos_alloc, ipx_get_address_address);
    const u32 handle = regs.eax;
    if (handle == 0) {
        print_message(ipx_buffers::no_reply_area_message, ipx_get_address_address);
        exit_1(ipx_get_address_address);
        return;  // not reached
    }
    push32(handle);
    print_message(ipx_buffers::reply_area_message, ipx_get_address_address);
    // 3.
    const u32 structure = open_call_structure(ipx_get_address_address);
    mem_write32(structure + rm_block_ebx, 9);
    mem_write16(structure + rm_block_es, static_cast<u16>(handle));
    call_ipx(structure, ipx_get_address_address);
    // 4.
    copy_bytes((handle & 0xFFFF) * 16, player_address_table::at(0), player_address_table::size);
    // 5.
    regs.eax = pop32();
    guest_call(dos_free, ipx_get_address_address);
    if (regs.eax != 0) {
        print_message(ipx_buffers::reply_area_not_freed_message, ipx_get_address_address);
        exit_1(ipx_get_address_address);
        return;  // not reached
    }
    print_message(ipx_buffers::reply_area_freed_message, ipx_get_address_address);
    pop_kept();
    guest_return();
}

// 0x42dd67. Opens the socket of the link settings; a refusal ends the game.
GUEST_FUNCTION(ipx_open_socket) {
    push_kept();
    const u32 structure = open_call_structure(ipx_open_socket_address);
    mem_write32(structure + rm_block_edx, mem_read32(link_settings::ipx_socket_number));
    const u8 al = call_ipx(structure, ipx_open_socket_address);
    if (al != 0) {
        if (al == 0xFE)
            print_message(ipx_buffers::socket_table_full_message, ipx_open_socket_address);
        else if (al == 0xFF)
            print_message(ipx_buffers::socket_open_message, ipx_open_socket_address);
        else
            print_message(ipx_buffers::socket_refused_message, al, ipx_open_socket_address);
        exit_1(ipx_open_socket_address);
        return;  // not reached
    }
    pop_kept();
    guest_return();
}

// 0x42ddf7. Closes the socket; the answer is not looked at.
GUEST_FUNCTION(ipx_close_socket) {
    push_kept();
    const u32 structure = open_call_structure(ipx_close_socket_address);
    mem_write32(structure + rm_block_ebx, 1);
    mem_write32(structure + rm_block_edx, mem_read32(link_settings::ipx_socket_number));
    call_ipx(structure, ipx_close_socket_address);
    pop_kept();
    guest_return();
}

}  // namespace krnx
