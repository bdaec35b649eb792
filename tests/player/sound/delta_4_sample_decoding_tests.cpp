// decode_delta4_samples on the test image's delta table against a decoder
// written here: counts, nibble order, decoding in pieces, wrap-around and
// the in-place layout of the loaders.
#include <vector>

#include "player/sound/delta4_table.h"
#include "player/sound/entries.h"
#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/player/sound/register_checks.h"

namespace {

using namespace zuzi;

// Runs the guest routine decode_delta4_samples and compares its bytes with reference(), which adds
// up the same image deltas in host code. decode() passes the destination in EAX, the packed source
// in EDX, the sample count in EBX and the address of the running byte in ECX. That byte carries
// the last sample from one call into the next, so each test sets it before its first call.
constexpr u32 source = 0x600000, destination = 0x610000, running = 0x620000;

std::vector<u8> reference(const std::vector<u8>& packed, u32 n, u8 start) {
    std::vector<u8> out;
    u8 r = start;
    for (u32 i = 0; i < n; ++i) {
        // An even sample takes the low nibble, so 0x21 gives 1 and then 2. With deltas 1 and 2 and
        // a start of 0x10 the samples are 0x11 and 0x13.
        const u8 nibble = i % 2 == 0 ? packed[i / 2] & 15 : packed[i / 2] >> 4;
        r = static_cast<u8>(r + player_image::delta4_steps[nibble]);
        out.push_back(r);
    }
    return out;
}

class delta4_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        write_player_image_data();
    }
    // One call; its EAX, with the register contract checked.
    static u32 decode(u32 to, u32 from, u32 n) {
        regs.eax = to;
        regs.edx = from;
        regs.ebx = n;
        regs.ecx = running;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(decode_delta4_samples));
        EXPECT_TRUE(kept(before, {reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

const std::vector<u8> packed = {0x21, 0x53, 0x87, 0xa9, 0xcb, 0xed, 0x0f, 0x3e};

TEST_F(delta4_test, counts_take_the_low_nibble_first_and_stop_after_the_last_sample) {
    write_guest_bytes(source, packed.data(), static_cast<u32>(packed.size()));
    // -1 arrives as 0xffffffff and must still give 0, so the count is signed. 3 stops halfway
    // through the second packed byte, 0x53, using its 3 and leaving its 5.
    for (const i32 n : {0, -1, 1, 3, 16}) {
        SCOPED_TRACE(n);
        fill_guest_memory(0xaa, destination, 32);
        mem_write8(running, 0x10);
        guest_memory_snapshot snapshot;
        EXPECT_EQ(decode(destination, source, static_cast<u32>(n)), n > 0 ? static_cast<u32>(n) : 0u);
        if (n <= 0) {
            EXPECT_EQ(snapshot.writes_outside({guest_stack_area}), "") << "nothing written, the running byte alone";
            continue;
        }
        const std::vector<u8> want = reference(packed, static_cast<u32>(n), 0x10);
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(n)), want);
        EXPECT_EQ(mem_read8(destination + static_cast<u32>(n)), 0xaau);
        EXPECT_EQ(mem_read8(running), want.back()) << "the last sample stays in the running byte";
        EXPECT_EQ(snapshot.writes_outside({{destination, static_cast<u32>(n)}, {running, 1}, guest_stack_area}), "");
    }
}

TEST_F(delta4_test, two_calls_of_m_samples_give_the_bytes_of_one_call_of_2m) {
    write_guest_bytes(source, packed.data(), static_cast<u32>(packed.size()));
    mem_write8(running, 0x7f);
    decode(destination, source, 16);
    const std::vector<u8> whole = read_guest_bytes(destination, 16);
    mem_write8(running, 0x7f);
    decode(destination + 0x100, source, 8);
    // Eight samples use up four packed bytes, hence source + 4. The running byte is deliberately
    // not reset here: the second call has to go on from the first one's last sample.
    decode(destination + 0x108, source + 4, 8);
    EXPECT_EQ(read_guest_bytes(destination + 0x100, 16), whole);
    EXPECT_EQ(whole, reference(packed, 16, 0x7f));
}

TEST_F(delta4_test, sums_wrap_at_256) {
    mem_write8(source, 0x02);  // delta 2
    mem_write8(running, 0xff);
    decode(destination, source, 1);
    EXPECT_EQ(mem_read8(destination), 0x01u);
}

TEST_F(delta4_test, in_place_with_the_packed_bytes_at_destination_plus_3) {
    const std::vector<u8> five = {0x4f, 0x98, 0xe1};
    write_guest_bytes(destination + 3, five.data(), 3);
    mem_write8(running, 0);
    // Writing catches up with reading but never passes it: sample 3 overwrites the packed byte
    // that samples 0 and 1 have used, sample 4 the one of samples 2 and 3, and sample 4 itself
    // comes from offset 5.
    EXPECT_EQ(decode(destination, destination + 3, 5), 5u);
    EXPECT_EQ(read_guest_bytes(destination, 5), reference(five, 5, 0));
}

}  // namespace
