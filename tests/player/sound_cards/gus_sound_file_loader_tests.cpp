// Sample chunks of a sound file loaded into GUS card memory: the head and
// its codes, the name's index as the record, the card memory with 32 bytes
// behind, the data (8-bit or 4-bit delta), the fades and the tail, and each
// result the loader gives.
#include <cstring>

#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_sample_record.h"
#include "tests/player/player_image.h"
#include "tests/player/sound_cards/gus_samples_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

// Stores the value low byte first, as the guest's 32-bit fields lie in memory: 300 becomes 2C 01
// 00 00.
void put32(std::vector<u8>& bytes, u32 value) {
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
}

// A chunk: its head with the code, name, loop offset and length, then data.
std::vector<u8> chunk(const char* code, const std::string& name, i32 loop, i32 length, const std::vector<u8>& data) {
    // Exactly four bytes of the code are copied, so the pointer must lead to at least four
    // readable characters.
    std::vector<u8> bytes(code, code + 4);
    // The size word counts the head as well as the data: 4 + 4 + 32 + 4 + 4 = 48 bytes of head, so
    // 150 bytes of data give 198.
    put32(bytes, static_cast<u32>(48 + data.size()));
    // The name field has a fixed 32 bytes, padded with zeros. A longer name is cut, and one of
    // exactly 32 characters carries no terminator.
    for (u32 i = 0; i < 32; ++i) bytes.push_back(i < name.size() ? static_cast<u8>(name[i]) : 0);
    put32(bytes, static_cast<u32>(loop));
    put32(bytes, static_cast<u32>(length));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The fades of the loader's one-shot sample on host bytes.
std::vector<u8> faded(std::vector<u8> s, u32 start, u32 end, bool out) {
    // A fade covers at most 128 samples, or the whole range if that is shorter. With start equal
    // to end, n is 0 and the loop never runs, so the division by n is never reached.
    const i32 n = std::min<i32>(static_cast<i32>(end - start), 128);
    for (i32 i = 0; i < n; ++i) {
        // The fade-out walks backwards from the last sample, so i = 0 hits the outermost byte in
        // both directions and that byte becomes 0.
        u8& b = s[out ? end - 1 - static_cast<u32>(i) : start + static_cast<u32>(i)];
        // Samples are signed and the product is formed before the division: with n = 128, a 40 at
        // i = 64 becomes 40 * 64 / 128 = 20. The division truncates towards 0, also for negative
        // samples.
        b = static_cast<u8>(static_cast<i8>(b) * i / n);
    }
    return s;
}

class gus_loader_test : public gus_samples_fixture {
protected:
    void SetUp() override {
        gus_samples_fixture::SetUp();
        mem_write32(memory_size, 0x100000);
        // The double hands out indexes in order of first appearance. A known name is found before
        // the limit is checked, so it still resolves when the list is full; a new name then gets
        // -6.
        lookup = std::make_unique<recording_double>(player_sound_lookup_name, 0, [this](const recorded_call& call) {
            const std::string name = read_guest_string(call.registers.eax, 32);
            for (u32 i = 0; i < names.size(); ++i)
                if (names[i] == name) {
                    regs.eax = i;
                    return;
                }
            if (names.size() >= name_limit) {
                regs.eax = static_cast<u32>(-6);
                return;
            }
            names.push_back(name);
            regs.eax = static_cast<u32>(names.size() - 1);
        });
    }
    void TearDown() override {
        // Members are destroyed only after TearDown has run, so the double is dropped here by
        // hand, while the base fixture is still set up.
        lookup.reset();
        gus_samples_fixture::TearDown();
    }
    // Rewinds the file and forgets earlier reads, so read_sizes afterwards covers this load alone.
    // The check leaves out eax, which carries the result, and edx, which carries the packed flag.
    i32 load(const std::vector<u8>& bytes, u32 packed) {
        file = bytes;
        position = 0;
        read_sizes.clear();
        call(player_gus_load_sound_file, sound_stream, packed);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }
    // Reads 32 bits, which suits the start, loop start and end. The mode is a single byte and is
    // read with mem_read8 in the tests.
    u32 record_field(u32 index, u32 field) { return mem_read32(gus_sample_record::at(index) + field); }
    std::vector<u8> dram(u32 address, u32 n) {
        std::vector<u8> out;
        for (u32 i = 0; i < n; ++i) out.push_back(card->dram(address + i));
        return out;
    }

    // A name's position here is the index of its sample record, so names.size() - 1 is the record
    // of the name added last.
    std::vector<std::string> names;
    u32 name_limit = 384;
    std::unique_ptr<recording_double> lookup;
    const char* code8 = player_image::gus_sample_codes[0];
    const char* code4 = player_image::gus_sample_codes[1];
};

TEST_F(gus_loader_test, a_one_shot_delta_sample_fades_at_both_ends_with_a_silent_tail) {
    std::vector<u8> packed;
    // The low nibble steps by one with each byte, so all 16 delta codes occur in the 150 bytes,
    // which unpack to 300 samples.
    for (u32 i = 0; i < 150; ++i) packed.push_back(static_cast<u8>(0x31 + i * 0x11));
    // BEEP takes index 0 in advance, so BOOM lands in record 1 and record 0 can show that the
    // first load marks unused records as free.
    names = {"BEEP"};
    EXPECT_EQ(load(chunk(code4, "BOOM", 300, 300, packed), 1), 1);
    EXPECT_NE(mem_read32(sample_buffer), 0u) << "the transfer buffer taken on the first call";
    EXPECT_EQ(record_field(0, gus_sample_record::start), 0xFFFFFFFFu) << "every record freed first";
    EXPECT_EQ(record_field(1, gus_sample_record::start), 0u);
    EXPECT_EQ(record_field(1, gus_sample_record::loop_start), 300u);
    EXPECT_EQ(record_field(1, gus_sample_record::end), 300u);
    EXPECT_EQ(mem_read8(gus_sample_record::at(1) + gus_sample_record::mode), 0);
    // (300 + 32 + 255) & ~255 = 512: the next sample starts on a 256-byte boundary.
    EXPECT_EQ(mem_read32(next_free), 512u) << "300 + 32 bytes rounded";
    // The fade-in covers bytes 0 to 127 and the fade-out 172 to 299, so the two do not overlap and
    // bytes 128 to 171 stay as expanded.
    const std::vector<u8> expected = faded(faded(expand(packed, 300), 0, 300, false), 0, 300, true);
    EXPECT_EQ(dram(0, 300), expected);
    EXPECT_EQ(dram(300, 32), std::vector<u8>(32, 0));
    EXPECT_EQ(read_sizes, (std::vector<u32>{48, 150}));
}

TEST_F(gus_loader_test, a_looping_sample_ramps_its_lead_in_and_repeats_its_loop_behind_it) {
    struct row {
        i32 loop, length;
    };
    // The lead-ins give fades of 128, 35 and 0 samples. The loops are 800, 5 and 10 bytes long, so
    // the last two are shorter than the 32 bytes behind the sample and have to repeat there.
    for (const row& r : {row{200, 1000}, row{35, 40}, row{0, 10}}) {
        SCOPED_TRACE(r.loop);
        std::vector<u8> data;
        for (i32 i = 0; i < r.length; ++i) data.push_back(static_cast<u8>(40 + i % 50));
        const u32 at = mem_read32(next_free);
        EXPECT_EQ(load(chunk(code8, "LOOP" + std::to_string(r.loop), r.loop, r.length, data), 0), 1);
        const u32 index = static_cast<u32>(names.size() - 1);
        EXPECT_EQ(record_field(index, gus_sample_record::start), at);
        EXPECT_EQ(record_field(index, gus_sample_record::loop_start), at + static_cast<u32>(r.loop));
        EXPECT_EQ(mem_read8(gus_sample_record::at(index) + gus_sample_record::mode), 8);
        // Only the bytes before the loop are ramped. The loop itself keeps its level, or each pass
        // would fade again.
        const std::vector<u8> body = faded(data, 0, static_cast<u32>(r.loop), false);
        EXPECT_EQ(dram(at, static_cast<u32>(r.length)), body);
        std::vector<u8> tail;
        // For the row 35, 40 the tail takes bytes 35 to 39 six times and then 35 and 36.
        for (i32 i = 0; i < 32; ++i) tail.push_back(body[static_cast<u32>(r.loop + i % (r.length - r.loop))]);
        EXPECT_EQ(dram(at + static_cast<u32>(r.length), 32), tail);
    }
}

TEST_F(gus_loader_test, the_loop_offset_against_the_length_decides_the_mode_and_the_tail) {
    const std::vector<u8> data = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
    auto cycle = [](const std::vector<u8>& bytes) {
        std::vector<u8> tail;
        for (u32 i = 0; i < 32; ++i) tail.push_back(bytes[i % bytes.size()]);
        return tail;
    };
    struct row {
        i32 loop;
        u8 mode;
        std::vector<u8> tail;
    };
    const row rows[] = {
        {6, 8, cycle({0x16, 0x17, 0x18, 0x19})},         // below the length: the loop repeated behind the end
        {10, 0, std::vector<u8>(32, 0)},                 // the length: one-shot, the faded first byte
        {15, 8, cycle({0xAF, 0xB0, 0xB1, 0xB2, 0xB3})},  // past the length: looping from beyond the end
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.loop);
        const u32 at = mem_read32(next_free);
        // The 64 marked bytes reach past the 10 of data and the 32 behind them. In the row with
        // loop offset 15, card bytes 15 to 19 still hold 0xAF to 0xB3 after the upload, and those
        // five values are what the tail repeats.
        for (u32 i = 0; i < 64; ++i) call(player_gus_poke, at + i, 0xA0 + i);  // what card memory held
        EXPECT_EQ(load(chunk(code8, "L" + std::to_string(r.loop), r.loop, 10, data), 0), 1);
        const u32 index = static_cast<u32>(names.size() - 1);
        EXPECT_EQ(mem_read8(gus_sample_record::at(index) + gus_sample_record::mode), r.mode);
        EXPECT_EQ(record_field(index, gus_sample_record::start), at);
        EXPECT_EQ(record_field(index, gus_sample_record::loop_start), at + static_cast<u32>(r.loop));
        EXPECT_EQ(record_field(index, gus_sample_record::end), at + 10);
        EXPECT_EQ(dram(at + 10, 32), r.tail);
    }
}

TEST_F(gus_loader_test, a_name_already_loaded_reads_only_its_head) {
    const std::vector<u8> bytes = chunk(code8, "ONCE", 4, 4, {1, 2, 3, 4});
    EXPECT_EQ(load(bytes, 0), 1);
    const std::vector<u8> before = dram(0, 64);
    const u32 next = mem_read32(next_free);
    // The second chunk has another loop offset and other data, so any step taken beyond the head
    // would show in card memory or in next_free.
    EXPECT_EQ(load(chunk(code8, "ONCE", 2, 4, {9, 9, 9, 9}), 0), 0);
    EXPECT_EQ(read_sizes, std::vector<u32>{48});
    EXPECT_EQ(dram(0, 64), before);
    EXPECT_EQ(mem_read32(next_free), next);
}

TEST_F(gus_loader_test, each_failure_gives_its_result) {
    EXPECT_EQ(load(chunk("WAVE", "X", 1, 1, {1}), 0), -3) << "neither code";
    // 20 bytes cannot fill the 48-byte head, so the read gives 0.
    EXPECT_EQ(load(std::vector<u8>(20, 0), 0), -3) << "a short head";
    name_limit = 0;
    EXPECT_EQ(load(chunk(code8, "FULL", 1, 1, {1}), 0), -6);
    name_limit = 384;
    // 256 bytes of card memory cannot hold 300. The name has already been given its index by then,
    // but its record stays free.
    mem_write32(memory_size, 0x100);
    EXPECT_EQ(load(chunk(code8, "BIG", 300, 300, std::vector<u8>(300, 5)), 0), -5);
    EXPECT_EQ(record_field(static_cast<u32>(names.size() - 1), gus_sample_record::start), 0xFFFFFFFFu);
    // With the memory size restored, the missing transfer buffer is the one thing left to fail.
    // Clearing sample_buffer makes the loader ask for it again.
    mem_write32(memory_size, 0x100000);
    mem_write32(sample_buffer, 0);
    recording_double no_memory(player_sound_alloc_dma_buffer, 0, [](const recorded_call&) { regs.eax = 0; });
    EXPECT_EQ(load(chunk(code8, "Y", 1, 1, {1}), 0), -4);
    EXPECT_EQ(no_memory.calls()[0].registers.eax, player_image::gus_sample_buffer_bytes);
    EXPECT_EQ(no_memory.calls()[0].registers.edx, 256u);
}

TEST_F(gus_loader_test, data_ending_early_still_loads_with_whatever_the_card_held) {
    card->fill_dram(0x77);
    std::vector<u8> bytes = chunk(code8, "CUT", 5000, 5000, std::vector<u8>(5000, 0x10));
    // The file ends 100 bytes into the second piece. That read wants 5000 - 4096 = 904 bytes as
    // one item, so it gives 0 and even the 100 bytes present do not reach the card.
    bytes.resize(48 + 4096 + 100);
    EXPECT_EQ(load(bytes, 0), 1);
    // Byte 3895 lies behind the fade-in (0 to 127) and before the fade-out (4872 to 4999), so it
    // shows the data unchanged.
    EXPECT_EQ(card->dram(4095 - 200), 0x10);
    EXPECT_EQ(card->dram(4096), 0x77) << "the second piece never came";
    EXPECT_EQ(card->dram(4999), 0) << "the fade-out all the same";
    EXPECT_EQ(card->dram(5000), 0) << "and the tail of the faded first byte";
}

}  // namespace
