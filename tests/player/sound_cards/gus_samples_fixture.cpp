/*
 * Puts doubles in place of the guest's file read and delta decoder, so that sample loads run
 * without a real file. The read double serves the file vector from position on and logs each size
 * asked for; the decode double expands codes in guest memory. expand does the same sum outside it,
 * always starting from 0.
 */
#include "tests/player/sound_cards/gus_samples_fixture.h"

#include "player/sound/entries.h"
#include "runtime/entries.h"

void gus_samples_fixture::SetUp() {
    gus_fixture::SetUp();
    plug_card(1024);
    fread = std::make_unique<recording_double>(rt_fread, 0, [this](const recorded_call& call) {
        const u32 size = call.registers.edx * call.registers.ebx;
        EXPECT_EQ(call.registers.ecx, sound_stream);
        read_sizes.push_back(size);
        // A read that runs past the end delivers nothing, not even the bytes that remain, and
        // returns 0 items.
        if (position + size > file.size()) {
            position = static_cast<u32>(file.size());
            regs.eax = 0;
            return;
        }
        for (u32 i = 0; i < size; ++i) mem_write8(call.registers.eax + i, file[position + i]);
        position += size;
        regs.eax = call.registers.ebx;
    });
    decode = std::make_unique<recording_double>(zuzi::decode_delta4_samples, 0, [](const recorded_call& call) {
        // The running value is kept in guest memory at ECX and written back afterwards, which
        // carries it from one piece to the next.
        u8 value = mem_read8(call.registers.ecx);
        for (u32 i = 0; i < call.registers.ebx; ++i) {
            const u8 packed = mem_read8(call.registers.edx + i / 2);
            value = static_cast<u8>(value + deltas[i & 1 ? packed >> 4 : packed & 15]);
            mem_write8(call.registers.eax + i, value);
        }
        mem_write8(call.registers.ecx, value);
    });
}

void gus_samples_fixture::TearDown() {
    decode.reset();
    fread.reset();
    gus_fixture::TearDown();
}

std::vector<u8> gus_samples_fixture::expand(const std::vector<u8>& packed, u32 samples) {
    std::vector<u8> out;
    u8 value = 0;
    for (u32 i = 0; i < samples; ++i) {
        value = static_cast<u8>(value + deltas[i & 1 ? packed[i / 2] >> 4 : packed[i / 2] & 15]);
        out.push_back(value);
    }
    return out;
}
