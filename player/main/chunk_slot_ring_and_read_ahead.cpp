// The slot ring: slots of conventional memory of one record each, filled one
// record per call by a real-mode DOS read straight into the next free slot,
// and the search for a stream's chunk inside a record. A slot's flag byte is
// written only once its record has arrived whole and passed its tests.
#include "host/core/guest_arithmetic.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "player/codec/codec_state.h"
#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/read_ahead_poll.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"

namespace zuzi {

namespace {

constexpr u32 dos_read = 0x3F00;
constexpr u32 simulate_real_mode_interrupt = 0x0300;
constexpr u32 dos_interrupt = 0x21, dpmi_interrupt = 0x31;
constexpr u32 carry = 1;
constexpr u32 code_length = 4;
constexpr u32 debug_column = 0, debug_row = 4;

u32 record_size() { return mem_read32(avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size); }

// Signed remainder of the counter by slot_count, as idiv leaves it.
u32 ring_slot(u32 counter_address) {
    return static_cast<u32>(guest_irem(static_cast<i32>(mem_read32(counter_address)),
                                       static_cast<i32>(mem_read32(chunk_ring::slot_count))));
}

bool same_code(u32 text, u32 code) {
    regs.eax = text;
    regs.edx = code;
    regs.ebx = code_length;
    guest_call(rt_strncmp, read_chunks_ahead_address);
    return regs.eax == 0;
}

void debug_line(u32 text) {
    if (mem_read32(codec_state::debug_flag) == 0) return;
    regs.eax = debug_column;
    regs.edx = debug_row;
    regs.ebx = text;
    guest_call(mono_print, read_chunks_ahead_address);
}

// Steps 5-15: the record read into the slot at ESI and tested; true when it
// stands.
bool read_record() {
    const u32 slot = regs.esi;
    debug_line(avi_codes::reading_text);               // 6.
    const u32 request = chunk_ring::dos_read_request;  // 7.
    mem_write32(request + real_mode_registers::eax, dos_read);
    mem_write32(request + real_mode_registers::ebx, mem_read32(avi_header_block::avi_handle));
    mem_write16(request + real_mode_registers::ds, slot >> 4);
    mem_write32(request + real_mode_registers::edx, slot & 15);
    mem_write32(request + real_mode_registers::ecx, record_size());
    const u32 block = chunk_ring::register_block;  // 8.
    mem_write16(block + rt_register_block::eax, simulate_real_mode_interrupt);
    mem_write8(block + rt_register_block::ebx, dos_interrupt);
    mem_write8(block + rt_register_block::ebx + 1, 0);
    mem_write16(block + rt_register_block::ecx, 0);
    mem_write32(block + rt_register_block::edi, request);
    mem_write16(chunk_ring::segment_block + rt_segment_block::es, regs.ds);
    regs.eax = dpmi_interrupt;  // 9.
    regs.edx = regs.ebx = block;
    regs.ecx = chunk_ring::segment_block;
    guest_call(rt_call_interrupt_seg, read_chunks_ahead_address);
    if (mem_read16(request + real_mode_registers::flags) & carry) return false;             // 10.
    if (mem_read16(request + real_mode_registers::eax) != record_size()) return false;      // 11.
    debug_line(avi_codes::read_text);                                                       // 12.
    if (!same_code(slot + movie_record::list_id, avi_codes::record_list_id)) return false;  // 13.
    if (mem_read32(slot + movie_record::list_size) != record_size() - 8) return false;      // 14.
    return same_code(slot + movie_record::list_type, avi_codes::record_list_type);          // 15.
}

// Nothing to read. While the movie plays, the foreground loop asks again at
// once until a consumer frees a slot; after a few such finds in a row the
// pacing sleeps until the next event (the prefill and the seeks never wait).
void wait_for_the_consumers() {
    if (mem_read32(chunk_ring::playing_flag) == 0) {
        read_ahead_poll.idle_finds = 0;
        return;
    }
    if (read_ahead_poll.idle_finds < UINT32_MAX) ++read_ahead_poll.idle_finds;
    poll_idle_wait(read_ahead_poll.idle_finds);
}

}  // namespace

read_ahead_poll_state read_ahead_poll{};

// alloc_chunk_slots (0x406d00): no arguments. As many slots of one record
// (dwSuggestedBufferSize bytes) as slot_memory_budget holds, at most 256,
// each from player_alloc_conventional, until one allocation fails. EAX = 1
// when there is at least one slot, else 0. Keeps all but EAX. A record size
// of 0 is a divide error.
GUEST_FUNCTION(alloc_chunk_slots) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    const i32 size = static_cast<i32>(record_size());  // 2.
    const i32 budget = static_cast<i32>(mem_read32(chunk_ring::slot_memory_budget));
    i32 n = guest_idiv(budget, size);
    if (n > static_cast<i32>(chunk_ring::max_slots)) n = chunk_ring::max_slots;
    mem_write32(chunk_ring::slot_count, 0);  // 3.
    for (i32 i = 0; i < n; ++i) {            // 4.
        back_edge();
        regs.eax = record_size();
        guest_call(player_alloc_conventional, alloc_chunk_slots_address);
        mem_write32(chunk_ring::slot_address + 4 * static_cast<u32>(i), regs.eax);
        if (regs.eax == 0) break;
        mem_write32(chunk_ring::slot_count, mem_read32(chunk_ring::slot_count) + 1);
    }
    regs.eax = mem_read32(chunk_ring::slot_count) != 0 ? 1 : 0;  // 5.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// read_chunks_ahead (0x4073c0): no arguments. Reads the next record of the
// movie into the next slot when that slot is free and records remain; the
// slot's flag becomes fill_pattern only when the read returned the whole
// record and its list id, size and type are right. EAX = 1 when a record
// went into the ring, else 0. Keeps all but EAX. Calls mono_print (debug
// flag), rt_call_interrupt_seg (DPMI 0300h, int 21h AH = 3Fh), rt_strncmp.
// While playback runs, the finds with nothing to read go to the pacing.
GUEST_FUNCTION(read_chunks_ahead) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    bool stored = false;
    const u32 s = ring_slot(chunk_ring::ring_write_counter);  // 2.
    if (mem_read8(chunk_ring::slot_flags + s) != 0 ||         // 3.
        mem_read32(chunk_ring::read_frame_number) >=
            mem_read32(avi_header_block::avi_main_header + main_header_fields::total_frames)) {  // 4.
        wait_for_the_consumers();
    } else {
        read_ahead_poll.idle_finds = 0;
        regs.esi = mem_read32(chunk_ring::slot_address + 4 * s);  // 5.
        if (read_record()) {
            const u32 filled = ring_slot(chunk_ring::ring_write_counter);  // 16.
            mem_write8(chunk_ring::slot_flags + filled, mem_read8(chunk_ring::fill_pattern));
            mem_write32(chunk_ring::ring_write_counter, mem_read32(chunk_ring::ring_write_counter) + 1);  // 17.
            mem_write32(chunk_ring::read_frame_number, mem_read32(chunk_ring::read_frame_number) + 1);
            stored = true;
        }
    }
    regs.esi = pop32();  // 18.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    regs.eax = stored ? 1 : 0;
    guest_return();
}

// find_stream_chunk (0x407570): EAX = the first chunk of a record, EDX = the
// length of the chunk area, EBX = stream number. EAX = the first chunk whose
// id begins with the stream's two decimal digits, else 0; a chunk whose size
// would not move the walk forward ends it with 0. Keeps ECX, ESI, EDI, EBP;
// EBX = the last stream number read, EDX = the last chunk looked at.
GUEST_FUNCTION(find_stream_chunk) {
    push32(regs.ecx);  // 1.
    push32(regs.esi);
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.esp -= 8;
    mem_write32(regs.ebp - 4, regs.eax);
    mem_write32(regs.ebp - 8, regs.ebx);
    regs.esi = regs.edx;
    const i32 length = static_cast<i32>(regs.esi);
    u32 found = 0;
    i32 offset = 0;
    if (length > 0) {  // 2.
        for (;;) {
            back_edge();
            const u32 p = mem_read32(regs.ebp - 4) + static_cast<u32>(offset);  // 3.
            regs.edx = p;
            const i32 b0 = static_cast<i8>(mem_read8(p)), b1 = static_cast<i8>(mem_read8(p + 1));
            regs.ebx = static_cast<u32>(10 * (b0 - 48) + (b1 - 48));
            if (regs.ebx == mem_read32(regs.ebp - 8)) {  // 4.
                found = p;
                break;
            }
            u32 next = static_cast<u32>(offset) + mem_read32(p + movie_record::chunk_size) + 8;  // 5.
            if (next & 1) next += 1;
            if (static_cast<i32>(next) <= offset) break;  // a step of 0 or less never leaves the chunk
            offset = static_cast<i32>(next);
            if (offset >= length) break;  // 6.
        }
    }
    regs.eax = found;
    regs.esp = regs.ebp;  // 7.
    regs.ebp = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

}  // namespace zuzi
