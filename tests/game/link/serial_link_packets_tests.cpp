// Serial link packets: the packed form and the wire bytes of known records,
// the frame rebuilt from its low byte, the search over the receive ring
// (incomplete packets, bad checksums, random damage against a model of its
// own), the withdrawal of an unsent packet, and the two receive steps.
#include <array>
#include <random>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_player_record.h"
#include "game/link/serial_packets.h"
#include "game/link/uart_state.h"
#include "host/core/pic.h"
#include "tests/game/link/link_record_bytes.h"
#include "tests/game/link/uart_card.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace krnx;
namespace us = uart_state;
namespace lr = link_player_record;
namespace sp = serial_packets;

using record = link_record_bytes;
// Checks packing, sending, unpacking and receiving of link records against fixed bytes and against
// a model written here in C++. A record goes from guest memory through serial_send_packet into the
// transmit ring, the tests copy those bytes into the receive ring, and the receive routines turn
// them back into a record. Record 1 is shared state: its frame is the reference from which the
// full frame is rebuilt, so a test has to set it before it receives. Ring indices must be cleared
// between cases, or older bytes mix with new ones. The last fixture sends its bytes through a
// simulated card and the interrupt handler instead.
constexpr u32 com1 = 0x3F8;
constexpr u32 source = 0x500000;

void write_record(u32 address, const record& r) {
    for (u32 i = 0; i < r.size(); ++i) mem_write8(address + i, r[i]);
}
record read_record(u32 address) {
    record r{};
    for (u32 i = 0; i < r.size(); ++i) r[i] = mem_read8(address + i);
    return r;
}
// Reads without consuming: it walks from the read index to the write index, wrapping with
// ring_mask, and equal indices mean an empty ring.
std::vector<u8> tx_queue() {
    std::vector<u8> bytes;
    for (u32 at = mem_read32(us::tx_read_index); at != mem_read32(us::tx_write_index); at = (at + 1) & us::ring_mask)
        bytes.push_back(mem_read8(us::serial_tx_ring + at));
    return bytes;
}
// Appends behind the bytes already waiting and does not look at the read index, so the caller must
// keep the total below the ring size.
void put_rx(const std::vector<u8>& bytes) {
    for (u8 b : bytes) {
        const u32 at = mem_read32(us::rx_write_index);
        mem_write8(us::serial_rx_ring + at, b);
        mem_write32(us::rx_write_index, (at + 1) & us::ring_mask);
    }
}

class serial_packet_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Has to be the port that card_ is built with.
        mem_write32(us::uart_base_port, com1);
        mem_write32(us::uart_tx_burst, 0);  // nothing leaves the ring
    }
    uart_card card_{com1, 4, true};  // nothing arrives over the line
    // The wire bytes of one record as serial_send_packet queues them.
    static std::vector<u8> send(const record& r) {
        write_record(source, r);
        regs.eax = source;
        EXPECT_TRUE(call_guest(serial_send_packet));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Returns everything queued, including older packets, so a caller that wants one packet
        // alone clears the transmit indices first.
        return tx_queue();
    }
};

// An empty wire list means that just the length of the wire form is checked.
struct known_record {
    const char* what;
    record in;
    std::vector<u8> packed, wire;
};
// Later tests pick entries by index, so their order matters. In the second one the body bytes are
// 01 00 00 00 FE 00 41 00; bits 1, 2, 3, 5 and 7 mark the zeros, which makes the mask 0xAE, and
// three body bytes remain.
const known_record known[] = {
    {"all zero", {}, {0xFF, 0x00}, {0x80, 0xFF, 0xFF, 0x00}},
    {"frame, mask, dx and a character",
     {0x23, 0, 0, 0, 0x01, 0, 0, 0, 0xFE, 0, 0x41, 0, 0},
     {0xAE, 0x23, 0x01, 0xFE, 0x41},
     {0x8F, 0x4B, 0xAE, 0x23, 0x01, 0xFE, 0x41}},
    {"thirteen 0xFF",
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     {}},
};

TEST_F(serial_packet_test, known_records_pack_and_go_over_the_line_as_expected) {
    for (const known_record& k : known) {
        SCOPED_TRACE(k.what);
        write_record(source, k.in);
        // Ten bytes is the longest packed form; the filler keeps bytes of the previous record from
        // passing as output of this one.
        fill_guest_memory(0xAA, sp::packet_send_buffer, 10);
        regs.eax = source;
        ASSERT_TRUE(call_guest(pack_link_packet));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Must hold before the bytes are compared; eax returns the packed length.
        ASSERT_EQ(regs.eax, k.packed.size());
        for (u32 i = 0; i < k.packed.size(); ++i) EXPECT_EQ(mem_read8(sp::packet_send_buffer + i), k.packed[i]) << i;
        // Resets the ring state, so that send returns this record's bytes alone and the packet
        // starts at index 0.
        fill_guest_memory(0, us::rx_write_index, 24);
        const std::vector<u8> wire = send(k.in);
        if (!k.wire.empty()) {
            EXPECT_EQ(wire, k.wire);
        }
        // The marker and the checksum add two bytes to the packed form.
        EXPECT_EQ(wire.size(), k.packed.size() + 2);
        EXPECT_EQ(mem_read32(us::tx_packet_start), 0u);
    }
}

TEST_F(serial_packet_test, the_frame_is_rebuilt_as_the_first_value_at_or_above_the_reference) {
    // With reference 0x1F0 the low byte 0x05 is below 0xF0, so the frame moves into the next 256
    // and becomes 0x205, while 0xF5 stays at 0x1F5. An equal low byte gives the reference itself,
    // and near the top the sum wraps: 0xFFFFFFF0 with 0x02 gives 2.
    struct {
        u32 reference;
        u8 low;
        u32 frame;
    } const cases[] = {
        {0x000001F0, 0x05, 0x00000205}, {0x000001F0, 0xF5, 0x000001F5}, {0x000001F0, 0xF0, 0x000001F0},
        {0xFFFFFFF0, 0x02, 0x00000002}, {0x12345600, 0x00, 0x12345600},
    };
    for (const auto& c : cases) {
        mem_write32(lr::at(1) + lr::frame, c.reference);
        // A mask of 0xFF says that all eight body bytes are zero, so the frame byte is the one
        // other input needed.
        mem_write8(sp::packet_receive_buffer + sp::zero_mask, 0xFF);
        mem_write8(sp::packet_receive_buffer + sp::frame_byte, c.low);
        regs.eax = source;
        ASSERT_TRUE(call_guest(unpack_link_packet));
        // The result is the size of a whole record, not of the packed form.
        EXPECT_EQ(regs.eax, 13u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(source + lr::frame), c.frame) << std::hex << c.reference << " " << int{c.low};
    }
}

TEST_F(serial_packet_test, a_record_comes_back_whole_but_for_the_bits_that_do_not_travel) {
    // The low byte of this reference is 0, so no low byte lies below it and the upper three bytes
    // always come back as 0x00ABCD.
    mem_write32(lr::at(1) + lr::frame, 0x00ABCD00);
    const record all_ff = known[2].in;
    record expected = all_ff;
    expected[1] = 0xCD, expected[2] = 0xAB, expected[3] = 0x00;  // from the reference
    // Bytes 11 and 12 share one byte on the line, and each keeps just the bits of 0x33.
    expected[11] = 0x33, expected[12] = 0x33;
    // 0x21 and 0x13 lie within 0x33 and survive, while the upper frame bytes 0x77, 0x66 and 0x55
    // are replaced from the reference.
    const record mixed = {0x10, 0x77, 0x66, 0x55, 0, 0x80, 0, 0x40, 0x7F, 0, 0x0D, 0x21, 0x13};
    record mixed_back = mixed;
    mixed_back[1] = 0xCD, mixed_back[2] = 0xAB, mixed_back[3] = 0x00;
    for (const auto& [in, out] : {std::pair{all_ff, expected}, std::pair{mixed, mixed_back}}) {
        fill_guest_memory(0, us::rx_write_index, 24);
        put_rx(send(in));
        // A different address from the one sent from, so the sent record cannot be taken for the
        // received one.
        regs.eax = source + 0x100;
        ASSERT_TRUE(call_guest(serial_receive_packet));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(read_record(source + 0x100), out);
    }
}

TEST_F(serial_packet_test, the_search_waits_for_whole_packets_and_takes_one_per_call) {
    const std::vector<u8> p0 = known[1].wire, p1 = known[0].wire;
    // Three bytes: not looked at.
    put_rx({0x12, 0x34, 0x56});
    regs.eax = source;
    ASSERT_TRUE(call_guest(serial_receive_packet));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(us::rx_read_index), 0u);
    // A marker with part of its packet: the search stays on the marker.
    fill_guest_memory(0, us::rx_write_index, 8);
    // Four of seven bytes: enough to match the marker and to read the length from the mask, but
    // not enough to test the checksum.
    put_rx({p0[0], p0[1], p0[2], p0[3]});
    ASSERT_TRUE(call_guest(serial_receive_packet));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(us::rx_read_index), 0u);
    put_rx({p0.begin() + 4, p0.end()});
    put_rx(p1);
    // serial_receive_packet leaves record 1 alone, so the reference is still 0 for the second
    // packet and its frame comes out as 0, not 0x100.
    mem_write32(lr::at(1) + lr::frame, 0);
    for (const record& expected : {known[1].in, known[0].in}) {
        regs.eax = source;
        ASSERT_TRUE(call_guest(serial_receive_packet));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_record(source), expected);
    }
    // With the ring empty a further call returns 0, and waiting for the rest of a packet has not
    // counted as a bad one.
    ASSERT_TRUE(call_guest(serial_receive_packet));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(us::bad_packet_count), 0u);
}

TEST_F(serial_packet_test, a_bad_checksum_is_counted_and_a_packet_inside_it_is_still_found) {
    const std::vector<u8> good = known[1].wire;
    // A marker and checksum that fit each other, then a good packet inside
    // what would be its body.
    std::vector<u8> bytes = {0x80, 0x00, 0x00};  // zero mask 0: ten bytes claimed
    bytes.insert(bytes.end(), good.begin(), good.end());
    // The false packet claims 2 + 10 = 12 bytes and there are 10 so far. Without these five the
    // search would wait on the false marker and never reach the good packet.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    put_rx(bytes);
    regs.eax = source;
    ASSERT_TRUE(call_guest(serial_receive_packet));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(mem_read32(us::bad_packet_count), 1u);
    EXPECT_EQ(read_record(source), known[1].in);
}

// An independent model of the receiver: marker 0x80 | (C lo ^ C hi), the
// checksum by rotate-left and XOR, one byte skipped on any mismatch.
u8 model_checksum(const u8* bytes, size_t n) {
    u8 sum = 0;
    // For the packed bytes AE 23 01 FE 41 the sum runs AE, 7E, FD, 05, 4B.
    for (size_t k = 0; k < n; ++k) sum = static_cast<u8>((sum << 1 | sum >> 7) ^ bytes[k]);
    return sum;
}
// Checksum 0x4B gives 0xB ^ 0x4 = 0xF and so the marker 0x8F. Bit 7 is set in every marker.
u8 model_marker(u8 checksum) { return static_cast<u8>(0x80 | ((checksum & 15) ^ (checksum >> 4))); }
struct model_result {
    std::vector<std::vector<u8>> packets;  // packed records taken
    // Counts places where the marker fits but the checksum does not; plain noise is skipped
    // uncounted.
    u32 bad = 0;
};
model_result model_receive(const std::vector<u8>& s) {
    model_result r;
    size_t i = 0;
    // Four bytes is the shortest packet: marker, checksum, mask and frame byte. The index never
    // passes the end, so the unsigned difference cannot wrap.
    while (s.size() - i >= 4) {
        const u8 h = s[i], c = s[i + 1];
        if (h == model_marker(c)) {
            size_t n = 2;
            // Each clear mask bit stands for a body byte that is present, so n runs from 2 to 10.
            for (int b = 0; b < 8; ++b) n += !((s[i + 2] >> b) & 1);
            // Stops instead of skipping, since the missing bytes may still come.
            if (n + 2 > s.size() - i) break;
            if (model_checksum(&s[i + 2], n) == c) {
                r.packets.emplace_back(s.begin() + static_cast<long>(i) + 2, s.begin() + static_cast<long>(i + 2 + n));
                i += n + 2;
                continue;
            }
            ++r.bad;
        }
        // A failed packet also advances by one byte, so a real packet inside its claimed length
        // can be found.
        ++i;
    }
    return r;
}

TEST_F(serial_packet_test, resynchronisation_over_random_damage_matches_the_model) {
    // The fixed seed makes every run use the same records and damage.
    std::mt19937 random(32);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        fill_guest_memory(0, us::rx_write_index, 24);
        // A stream of packets of random records, damaged at random.
        std::vector<u8> stream;
        for (int p = 0; p < 12; ++p) {
            record r{};
            // Zeros are made frequent so that the masks and packet lengths vary.
            for (u8& b : r) b = random() % 3 == 0 ? 0 : static_cast<u8>(random());
            fill_guest_memory(0, us::tx_write_index, 12);
            const std::vector<u8> wire = send(r);
            stream.insert(stream.end(), wire.begin(), wire.end());
        }
        for (int d = 0; d < 6; ++d) {
            // Twelve packets have at least 48 bytes and six deletions cannot empty them, so the
            // remainder is never taken by zero.
            const size_t at = random() % stream.size();
            switch (random() % 3) {
                case 0: stream[at] = static_cast<u8>(random()); break;
                case 1: stream.erase(stream.begin() + static_cast<long>(at)); break;
                default: stream.insert(stream.begin() + static_cast<long>(at), static_cast<u8>(random())); break;
            }
        }
        // The whole stream goes into the receive ring at once and has to fit without running into
        // the read index.
        ASSERT_LT(stream.size(), 1023u);
        const model_result expected = model_receive(stream);
        put_rx(stream);
        std::vector<std::vector<u8>> taken;
        for (;;) {
            regs.eax = source;
            ASSERT_TRUE(call_guest(serial_receive_packet));
            if (regs.eax == 0) break;
            const u8 mask = mem_read8(sp::packet_receive_buffer);
            // Rebuilds the packed form for comparison with the model: the low frame byte comes
            // from the unpacked record.
            std::vector<u8> packed = {mask, mem_read8(source)};
            // In the receive buffer body byte i has its fixed place at 2 + i even when earlier
            // ones are zero, so the zero ones are left out here.
            for (u32 i = 0; i < 8; ++i)
                if (!((mask >> i) & 1)) packed.push_back(mem_read8(sp::packet_receive_buffer + 2 + i));
            taken.push_back(packed);
        }
        EXPECT_EQ(taken, expected.packets);
        // Comparable once the loop has drained the ring, since the model has also gone through the
        // whole stream.
        EXPECT_EQ(mem_read32(us::bad_packet_count), expected.bad);
    }
}

TEST_F(serial_packet_test, an_unsent_packet_behind_older_bytes_is_replaced_by_the_next) {
    // The wire forms are 5, 6 and 7 bytes long, so a replacement that left the old write index in
    // place would show.
    const record r0 = {1, 0, 0, 0, 1}, r1 = {2, 0, 0, 0, 2, 2}, r2 = {3, 0, 0, 0, 3, 3, 3};
    const auto clean = [] { fill_guest_memory(0, us::tx_write_index, 12); };
    const auto join = [](std::vector<u8> a, const std::vector<u8>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    clean();
    // Each packet is first sent into an empty ring to get its bytes for the comparisons below.
    const std::vector<u8> w0 = send(r0);
    clean();
    const std::vector<u8> w1 = send(r1);
    clean();
    const std::vector<u8> w2 = send(r2);
    // P0 partly waiting, P1 queued whole behind it: P2 takes P1's place.
    clean();
    send(r0);
    // Pretends that two bytes of P0 have gone out. P1 then starts behind the read index and can
    // still be withdrawn as a whole.
    mem_write32(us::tx_read_index, 2);
    EXPECT_EQ(send(r1), join({w0.begin() + 2, w0.end()}, w1));
    EXPECT_EQ(send(r2), join({w0.begin() + 2, w0.end()}, w2));
    // The start of the newest packet stays at 5, the place that P1 had.
    EXPECT_EQ(mem_read32(us::tx_packet_start), w0.size());
    // P1 the next to go out: P2 goes behind it.
    clean();
    send(r0);
    // The read index now stands on P1's first byte, so P1 counts as being sent and must stay.
    mem_write32(us::tx_read_index, static_cast<u32>(w0.size()));
    EXPECT_EQ(send(r1), w1);
    EXPECT_EQ(send(r2), join(w1, w2));
    // The newest packet partly sent: nothing is withdrawn either.
    mem_write32(us::tx_read_index, static_cast<u32>(w0.size() + w1.size() + 1));
    EXPECT_EQ(send(r0), join({w2.begin() + 1, w2.end()}, w0));
}

TEST_F(serial_packet_test, the_receive_steps_keep_the_newest_play_record_or_the_announcements) {
    const auto with = [](u32 frame, u32 mask, u8 character) {
        record r{};
        set_word(r, lr::frame, frame);
        set_word(r, lr::input_mask, mask);
        r[lr::character] = character;
        return r;
    };
    // In the first case the reference moves along: 0x105 and then 0x107 are taken, and the low
    // byte 0x06, now below 0x07, becomes 0x206.
    struct {
        const char* what;
        bool announcements;
        u32 start_frame;
        std::vector<record> sent;
        u32 result;
        record record_1;
    } const cases[] = {
        {"play: the last one taken; a low byte below the reference's counts as the next 256",
         false,
         0x100,
         {with(0x105, 1, 'a'), with(0x107, 2, 'b'), with(0x106, 3, 'c')},
         0,
         with(0x206, 3, 'c')},
        {"play: a frame that wraps past 0 is older and dropped",
         false,
         0xFFFFFFF0u,
         {with(0x02, 1, 'a')},
         0,
         with(0xFFFFFFF0u, 0, 0)},
        {"play: an announcement is dropped", false, 0x100, {with(0x110, lr::announce_marker, 0)}, 0, with(0x100, 0, 0)},
        {"announcements: copied whatever the frame",
         true,
         0x100,
         {with(0x10, lr::announce_marker, 0), with(0x120, 5, 'x')},
         1,
         with(0x110, lr::announce_marker, 0)},
        {"announcements: none", true, 0x100, {with(0x120, 5, 'x')}, 0, with(0x100, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(0, us::rx_write_index, 24);
        // Sets the reference frame, and clears the rest so that a dropped packet leaves a known
        // record behind.
        write_record(lr::at(1), with(c.start_frame, 0, 0));
        for (const record& r : c.sent) {
            // Clears the transmit side alone; the packets of a case pile up in the receive ring.
            fill_guest_memory(0, us::tx_write_index, 12);
            put_rx(send(r));
        }
        regs.esi = register_marker(reg_esi);
        ASSERT_TRUE(call_guest(c.announcements ? serial_receive_announcements : serial_receive_records));
        // The announcement step returns 1 when it has copied one; the play step returns 0 even
        // after taking a record.
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_record(lr::at(1)), c.record_1);
        // Packets of the other kind and older frames are removed from the ring too, not left for a
        // later call.
        EXPECT_EQ(mem_read32(us::rx_read_index), mem_read32(us::rx_write_index)) << "every packet taken";
    }
}

// Line noise and damaged packets of random records arriving through the
// 16550 and the serial interrupt handler, with the play-record step or the
// announcement step taking what came at random moments (fixed seeds, some
// 300 packets each). Each step returns; record 1 follows a model of both
// steps over the bytes that had come, packets found by the receiver model
// above; nothing outside the receive ring, its indices, the count of bad
// packets, the unpacking buffer, record 1, the transmitter's budget (the
// handler sees it empty) and the stack is written.
record unpacked(const std::vector<u8>& packed, u32 reference) {
    record r{};
    const u8 mask = packed[0], low = packed[1];
    u8 body[8] = {};
    // The read position moves on just for clear mask bits, because zero bytes are not in the
    // packed form.
    for (u32 i = 0, at = 2; i < 8; ++i) body[i] = (mask >> i) & 1 ? 0 : packed[at++];
    // A low byte below the reference's belongs to the next 256; the addition may wrap past 0, as
    // in the frame test above.
    const u32 near = low < (reference & 0xFF) ? reference + 0x100 : reference;
    set_word(r, lr::frame, (near & 0xFFFFFF00u) | low);
    for (u32 i = 0; i < 7; ++i) r[4 + i] = body[i];
    r[11] = body[7] & 0x33;
    // Undoes the sharing of the last body byte: 0x21 and 0x13 travel as 0x21 | 0x4C = 0x6D, and
    // 0x6D gives 0x21 and, shifted by two, 0x13 again.
    r[12] = (body[7] >> 2) & 0x33;
    return r;
}

// A record as the line carries it, by the rule of the receiver model.
std::vector<u8> wire_of(const record& r) {
    // Starts with an empty mask and the low frame byte; the other three frame bytes are not sent.
    std::vector<u8> packed = {0, r[0]};
    u8 body[8];
    for (u32 i = 0; i < 7; ++i) body[i] = r[4 + i];
    body[7] = static_cast<u8>((r[11] & 0x33) | (r[12] & 0x33) << 2);
    for (u32 i = 0; i < 8; ++i) {
        if (body[i] == 0)
            packed[0] |= static_cast<u8>(1u << i);
        else
            packed.push_back(body[i]);
    }
    // Computed when the mask is complete, since the checksum covers the mask, the frame byte and
    // the body.
    const u8 sum = model_checksum(packed.data(), packed.size());
    std::vector<u8> wire = {model_marker(sum), sum};
    wire.insert(wire.end(), packed.begin(), packed.end());
    return wire;
}

// Uses the real open routine and interrupt handler, so bytes reach the receive ring in the way
// they do in play.
class serial_noise_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The interrupt controller state is outside guest memory, so it is saved here and put back
        // in TearDown to keep other tests unaffected.
        saved_pic_ = pic;
        pic.mask[0] = 0xB8;
    }
    void TearDown() override {
        pic = saved_pic_;
        game_fixture::TearDown();
    }
    interrupt_doubles runtime_;
    message_doubles messages_;
    pic_state saved_pic_{};
};

TEST_F(serial_noise_test, noise_and_damaged_packets_touch_only_the_receive_state) {
    for (u32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        fill_guest_memory(0, us::rx_write_index, 24);
        // Record 1 and model_1 must start equal, since both supply the reference for the first
        // frame.
        write_record(lr::at(1), {});
        uart_card card(com1, 4, true);
        push_arguments({14, 4, 1843200, 19200});
        regs.eax = com1;
        regs.edx = 8;
        regs.ebx = 1;
        regs.ecx = uart_parity::none;
        // The 16 is the size of the four stack arguments pushed above.
        ASSERT_TRUE(call_guest(serial_open, 16));
        ASSERT_EQ(regs.eax, 0u);
        regs.if_ = 1;
        // The bytes of the line: packets, damaged now and then, and noise.
        std::vector<u8> line;
        for (int p = 0; p < 300; ++p) {
            record r{};
            for (u8& b : r) b = random() % 3 == 0 ? 0 : static_cast<u8>(random());
            // A random mask would hardly ever equal the marker, so about a quarter of the records
            // are made announcements on purpose.
            if (random() % 4 == 0) set_word(r, lr::input_mask, lr::announce_marker);
            std::vector<u8> wire = wire_of(r);
            switch (random() % 8) {
                case 0: wire[random() % wire.size()] = static_cast<u8>(random()); break;
                case 1: wire.erase(wire.begin() + static_cast<long>(random() % wire.size())); break;
                case 2:
                    // Noise with bit 7 set, because a byte without it can never be a marker and
                    // would just be skipped.
                    for (u32 n = random() % 20; n > 0; --n) wire.push_back(static_cast<u8>(0x80 | random()));
                    break;
                default: break;
            }
            line.insert(line.end(), wire.begin(), wire.end());
        }
        // Taken after serial_open, so that the writes of opening the port are not counted.
        guest_memory_snapshot snapshot;
        // Grows for the whole run: the model starts from the first byte each time, and taken marks
        // how many of its packets are already handled.
        std::vector<u8> arrived;
        record model_1{};
        size_t taken = 0;
        for (size_t at = 0; at < line.size();) {
            // One to sixteen bytes at a time, never more than the line has left, so packets are
            // split at arbitrary places.
            const size_t n = std::min<size_t>(1 + random() % 16, line.size() - at);
            const std::vector<u8> chunk(line.begin() + static_cast<long>(at), line.begin() + static_cast<long>(at + n));
            at += n;
            card.receive(chunk);
            ASSERT_TRUE(card.deliver());
            arrived.insert(arrived.end(), chunk.begin(), chunk.end());
            // Several chunks may gather before a step runs, but the last chunk always leads to
            // one, so nothing complete remains untested.
            if (random() % 4 != 0 && at < line.size()) continue;
            // One of the two steps takes every packet that is whole by now.
            const bool announcements = random() % 3 == 0;
            const model_result found = model_receive(arrived);
            for (; taken < found.packets.size(); ++taken) {
                // Unpacked inside the loop, because each record taken changes the reference for
                // the next one.
                const record r = unpacked(found.packets[taken], frame_of(model_1));
                // An announcement is copied whatever its frame; a play record needs a frame not
                // below the current one, and an equal frame is taken.
                if (announcements ? is_announcement(r) : !is_announcement(r) && frame_of(r) >= frame_of(model_1))
                    model_1 = r;
            }
            ASSERT_TRUE(call_guest(announcements ? serial_receive_announcements : serial_receive_records));
            // Ends the test at the first difference, since a wrong record 1 would also make all
            // later frames wrong.
            ASSERT_EQ(read_record(lr::at(1)), model_1) << "after " << at << " bytes";
            EXPECT_EQ(mem_read32(us::bad_packet_count), found.bad);
        }
        // Shows that the run really took many packets, so that agreement with the model means
        // something; the next check does the same for bad ones.
        EXPECT_GT(taken, 200u);
        EXPECT_GT(mem_read32(us::bad_packet_count), 0u);
        EXPECT_EQ(snapshot.writes_outside({{us::serial_rx_ring, us::ring_size},
                                           {us::rx_write_index, 8},
                                           {us::bad_packet_count, 4},
                                           {sp::packet_receive_buffer, 10},
                                           {lr::at(1), lr::size},
                                           {us::uart_tx_budget, 4},
                                           {program_.initial_esp - 0x400, 0x400}}),
                  "");
        // Closes the port while the card still exists; the next seed makes a new card and opens it
        // again.
        ASSERT_TRUE(call_guest(serial_close));
    }
}

}  // namespace
