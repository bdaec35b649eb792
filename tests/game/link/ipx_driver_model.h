#pragma once
// A stand-in IPX driver behind the real-mode call of the link code: interrupt
// 7Ah functions 0 (open socket), 1 (close), 3 (send), 4 (listen) and 9 (own
// address) served from the DPMI real-mode call structure; every other
// interrupt goes to the host's own DPMI real-mode service. Sends are kept and
// completed at once; peers' packets complete posted listens in posting order.
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "game/link/entries.h"
#include "game/link/ipx_buffers.h"
#include "host/core/dpmi.h"
#include "host/core/memory_pools.h"
#include "tests/game/link/link_record_bytes.h"
#include "tests/support/game_fixture.h"

using ipx_address = std::array<u8, 10>;

struct ipx_sent_packet {
    std::array<u8, ipx_packet_buffer::size> buffer;  // the whole send buffer as handed over
    link_record_bytes record() const {
        link_record_bytes r{};
        for (u32 i = 0; i < 13; ++i) r[i] = buffer[ipx_packet_buffer::payload + i];
        return r;
    }
};

class ipx_driver_model {
public:
    ipx_driver_model()
        : call_(krnx::call_real_mode_interrupt, 0, [this](const recorded_call& c) { serve(c.registers); }) {}

    ipx_address own_address{};
    u8 open_answer = 0, send_answer = 0, listen_answer = 0;
    u8 send_completion = 0;      // completion code written into a finished send
    bool sends_complete = true;  // false: the driver keeps holding send ECBs
    std::vector<u32> functions;  // the IPX functions called, in order
    std::vector<u32> sockets;    // DX of the open and close calls
    std::vector<ipx_sent_packet> sent;
    std::deque<u32> listening;  // posted receive ECBs, oldest first
    // Runs after each send is kept: a scripted peer may answer from here.
    std::function<void(const ipx_sent_packet&)> on_send;

    // A packet from a peer into the oldest posted receive buffer; false when none is posted.
    bool deliver(const ipx_address& source, const link_record_bytes& record, u8 completion = 0) {
        if (listening.empty()) return false;
        const u32 b = listening.front();
        listening.pop_front();
        for (u32 i = 0; i < 10; ++i) mem_write8(b + ipx_packet_buffer::source_network + i, source[i]);
        for (u32 i = 0; i < 13; ++i) mem_write8(b + ipx_packet_buffer::payload + i, record[i]);
        mem_write8(b + ipx_packet_buffer::completion_code, completion);
        mem_write8(b + ipx_packet_buffer::in_use, 0);
        return true;
    }
    const recording_double& calls() const { return call_; }

private:
    void serve(const guest_registers& at_call) {
        const u32 structure = at_call.edx;
        if ((at_call.eax & 0xFF) != 0x7A) {
            dpmi_real_mode_int(static_cast<u8>(at_call.eax), structure);
            return;
        }
        const u32 function = mem_read32(structure + rm_block_ebx) & 0xFFFF;
        const u32 ecb = mem_read16(structure + rm_block_es) * 16u + (mem_read32(structure + rm_block_esi) & 0xFFFF);
        functions.push_back(function);
        u8 al = 0;
        switch (function) {
            case 0:
                sockets.push_back(mem_read32(structure + rm_block_edx) & 0xFFFF);
                al = open_answer;
                break;
            case 1: sockets.push_back(mem_read32(structure + rm_block_edx) & 0xFFFF); break;
            case 3: {
                al = send_answer;
                if (al != 0) break;
                ipx_sent_packet p{};
                for (u32 i = 0; i < p.buffer.size(); ++i) p.buffer[i] = mem_read8(ecb + i);
                sent.push_back(p);
                mem_write8(ecb + ipx_packet_buffer::completion_code, send_completion);
                mem_write8(ecb + ipx_packet_buffer::in_use, sends_complete ? 0 : 0xFF);
                if (on_send) on_send(p);
                break;
            }
            case 4:
                al = listen_answer;
                if (al != 0) break;
                mem_write8(ecb + ipx_packet_buffer::in_use, 0xFF);
                listening.push_back(ecb);
                break;
            case 9:
                for (u32 i = 0; i < 10; ++i) mem_write8(ecb + i, own_address[i]);
                break;
            default: break;
        }
        mem_write32(structure + rm_block_eax, (mem_read32(structure + rm_block_eax) & ~0xFFu) | al);
    }
    recording_double call_;
};
