#pragma once
// The test base of the codec: the player fixture with two frame buffers of
// 320 x 200, the four motion offset tables holding the rules under which the
// unrolled and fast decoders agree with the quadtree decoders, the frame-type
// tables holding the program's case addresses, and frame data at a fixed
// place.
#include <vector>

#include "player/codec/codec_state.h"
#include "tests/player/codec/reference_encoder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

constexpr u32 buffer_a = 0x500000;
constexpr u32 buffer_b = 0x520000;
constexpr u32 stream_address = 0x600000;

class codec_fixture : public player_fixture {
protected:
    void SetUp() override;

    // codec_state's buffers and a row length of 320.
    void set_frame_buffers(u32 current, u32 previous);
    // The data at stream_address, and bits_init run on its first byte.
    void start_reader(const std::vector<u8>& data);
    // How far the reader has come, in bytes from stream_address.
    u32 consumed() const;
    u8 bit_buffer() const { return mem_read8(codec_state::bit_buffer); }
    u8 current_bit() const { return mem_read8(codec_state::current_bit); }
};

void write_bytes(u32 address, const std::vector<u8>& bytes);
std::vector<u8> frame_of(u32 buffer);  // the 64000 bytes of a buffer
void write_frame(u32 buffer, const std::vector<u8>& pixels);
void fill_frame_noise(u32 buffer, u32 seed);

// The motion offset tables by the rules of the quadtree decoders.
void write_motion_tables();
// The frame-type tables as the program holds them.
void write_dispatch_tables();
