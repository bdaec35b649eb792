// The IPX transport against a stand-in driver: the buffers and their far
// pointers, the send header, both receive steps, the agreed player order and
// the fatal answers of the driver.
#include <algorithm>
#include <random>

#include "game/link/entries.h"
#include "game/link/ipx_buffers.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/system/entries.h"
#include "tests/game/link/ipx_driver_model.h"
#include "tests/support/runtime_doubles.h"

namespace {

// The high half is nonzero on purpose for the checks: headers hold only 16 bits of the setting,
// low byte first, so they must show 0x78 0x56 and nothing of 0x1234.
constexpr u32 socket_setting = 0x12345678;  // low 16 bits the socket: 0x5678

// Fills one entry of the guest's address table and leaves the player count alone; a test that adds
// a player must also raise link_player_count, or the entry stays outside the session.
void write_address(u32 player, const ipx_address& a) {
    for (u32 i = 0; i < 10; ++i) mem_write8(player_address_table::at(player) + i, a[i]);
}
// Takes all 13 bytes, so a comparison also covers the bytes after the countdown, not just frame
// and mask.
link_record_bytes read_record(u32 n) {
    link_record_bytes r{};
    for (u32 i = 0; i < 13; ++i) r[i] = mem_read8(link_player_record::at(n) + i);
    return r;
}
void write_record(u32 n, const link_record_bytes& r) {
    for (u32 i = 0; i < 13; ++i) mem_write8(link_player_record::at(n) + i, r[i]);
}
// Builds a record in the guest's layout. Byte 8 is the countdown, which the announcement step
// compares as a signed value, so 0xFF means -1. The fill in bytes 9-12 lets a test tell apart two
// records of the same frame.
link_record_bytes record_of(u32 frame, u32 mask, u8 countdown = 0, u8 fill = 0) {
    link_record_bytes r{};
    set_word(r, link_player_record::frame, frame);
    set_word(r, link_player_record::input_mask, mask);
    r[8] = countdown;
    r[9] = r[10] = r[11] = r[12] = fill;
    return r;
}

// The first four bytes are the network number and the last six the node. All three machines share
// network 0,0,0,1 and differ only in the node.
const ipx_address self{0, 0, 0, 1, 0x02, 0x60, 0x8c, 0x11, 0x22, 0x33};
const ipx_address peer_a{0, 0, 0, 1, 0x02, 0x60, 0x8c, 0x44, 0x55, 0x66};
const ipx_address peer_b{0, 0, 0, 1, 0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};

// Each test calls the guest routines through call_guest, or through run_until_exit where the game
// is expected to end. The driver member answers their interrupts and keeps what was sent or
// posted, while deliver() plays the part of the peers. Results are then read back from guest
// memory, from the driver's lists and from the recorded printf calls.
class ipx_test : public game_fixture {
protected:
    // Every test starts as a session of one: this machine is player 0, its address is already in
    // the table and the driver reports the same address. Peers are added by the test itself.
    void SetUp() override {
        game_fixture::SetUp();
        dpmi_memory_init();  // the pools of conventional memory
        // Has to be in place before the buffers are opened or a socket call is made, because both
        // take the socket from this setting.
        mem_write32(link_settings::ipx_socket_number, socket_setting);
        driver.own_address = self;
        write_address(0, self);
        mem_write32(link_play::link_player_count, 1);
    }
    // The block allocated for real and buffers 1-31 posted.
    void open_buffers() {
        ASSERT_TRUE(call_guest(krnx::ipx_alloc_buffers));
        ASSERT_EQ(driver.listening.size(), 31u);
    }
    // Passes the record by value on the stack as the guest expects it: 13 bytes packed into four
    // dwords, low byte first. Byte 5, for example, lands in dwords[1] shifted by 8. The last three
    // bytes of the 16 stay zero.
    void send(i32 destination, const link_record_bytes& r) {
        u32 dwords[4] = {};
        for (u32 i = 0; i < 13; ++i) dwords[i / 4] |= static_cast<u32>(r[i]) << 8 * (i % 4);
        // Pushed from the last dword to the first, since the stack grows down and dwords[0] must
        // end up at the lowest address.
        for (int i = 3; i >= 0; --i) push32(dwords[i]);
        // A destination of -1 becomes 0xFFFFFFFF, the value that asks for a broadcast.
        regs.eax = static_cast<u32>(destination);
        ASSERT_TRUE(call_guest(krnx::ipx_send_packet, 16));
    }
    // Linear address of buffer k, read from the guest's own table, so it means something only
    // after open_buffers. Buffer 0 is the one used for sending; 1-31 receive.
    static u32 buffer(u32 k) { return mem_read32(ipx_buffers::table_at(k)); }
    // Messages are identified by the guest address of their text, the first printf argument. The
    // counts add up over a test, so a second message is calls()[1].
    message_doubles messages;
    ipx_driver_model driver;
};

// The distance of 85 bytes is a control block of 42 followed by the 43 bytes on the wire, header
// and record together.
TEST_F(ipx_test, the_buffers_lie_85_bytes_apart_in_one_block_and_31_listens_point_at_their_headers) {
    ASSERT_TRUE(call_guest(krnx::ipx_alloc_buffers));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const u32 handle = mem_read32(ipx_buffers::dos_block);
    ASSERT_NE(handle, 0u);
    // The low 16 bits of the handle are a real-mode segment; a segment of 0x1234 would put the
    // block at linear 0x12340.
    const u32 base = (handle & 0xFFFF) * 16;
    EXPECT_NE(base, 0u);
    ASSERT_EQ(driver.listening.size(), 31u);
    for (u32 k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        const u32 b = buffer(k);
        EXPECT_EQ(b, base + 85 * k);
        // Buffer 0 is reserved for sending and is not posted, so neither its listen position nor
        // its header fields are checked here. The list of listens therefore starts with buffer 1
        // at index 0.
        if (k == 0) continue;
        EXPECT_EQ(driver.listening[k - 1], b) << "posted in order 1-31";
        // The far pointer of the fragment reaches the header: segment * 16 + offset.
        const u32 fragment = mem_read16(b + ipx_packet_buffer::fragment_segment) * 16u +
                             mem_read16(b + ipx_packet_buffer::fragment_offset);
        // The offset must be below 16, so the segment carries as much of the address as it can.
        // For buffer 1 the header is at base + 85 + 42 = base + 127, which is 7 paragraphs and
        // offset 15.
        EXPECT_EQ(fragment, b + 42);
        EXPECT_LT(mem_read16(b + ipx_packet_buffer::fragment_offset), 16u);
        EXPECT_EQ(mem_read16(b + ipx_packet_buffer::fragment_size), 43u);
        EXPECT_EQ(mem_read16(b + ipx_packet_buffer::fragment_count), 1u);
        EXPECT_EQ(mem_read8(b + ipx_packet_buffer::packet_type), 4u);
        EXPECT_EQ(mem_read16(b + ipx_packet_buffer::socket), 0x5678u);
        // A posted buffer is marked by the driver with 0xFF and drops to 0 when a packet arrives;
        // a zero here would mean that the listen never reached the driver.
        EXPECT_NE(mem_read8(b + ipx_packet_buffer::in_use), 0u);
    }
    ASSERT_TRUE(call_guest(krnx::ipx_free_buffers));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(ipx_test, without_conventional_memory_the_buffers_stop_the_game_with_a_message) {
    // Replaces the allocator with one that answers 0, the value for no memory.
    recording_double no_memory(krnx::dos_alloc, 0, [](const recorded_call&) { regs.eax = 0; });
    // A handle of 0 would give a block base of 0, so buffers built in spite of the failure would
    // show up as writes in this range.
    guest_memory_snapshot snapshot(0, 0x1000);
    EXPECT_EQ(run_until_exit(krnx::ipx_alloc_buffers), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], ipx_buffers::no_reply_area_message);
    EXPECT_EQ(snapshot.writes_outside({}), "") << "nothing written near linear 0";
    EXPECT_TRUE(driver.listening.empty());
}

TEST_F(ipx_test, a_send_addresses_every_node_one_player_or_nobody) {
    open_buffers();
    mem_write32(link_play::link_player_count, 2);
    write_address(1, peer_a);
    // Every byte of frame and mask differs, so a byte lost or swapped on the way from the stack to
    // the packet is noticed.
    const link_record_bytes r = record_of(0x01020304, 0x0a0b0c0d, 0x7f, 0x55);
    struct {
        i32 destination;
        // Not looked at for a broadcast, where all six node bytes are expected to be 0xFF.
        ipx_address node_source;  // the node expected in the destination
        bool broadcast;
    } const cases[] = {{-1, self, true}, {0, self, false}, {1, peer_a, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        // Cleared for each case, so that sent[0] is the packet of this destination.
        driver.sent.clear();
        send(c.destination, r);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(driver.sent.size(), 1u);
        // Offsets count from the start of the send buffer, with the IPX header at 42. Destination
        // network, node and socket are therefore at 48, 52 and 58, and the source fields at 60, 64
        // and 70.
        const auto& p = driver.sent[0].buffer;
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(p[48 + i], self[i]) << "destination network is our own";
            EXPECT_EQ(p[60 + i], self[i]);
        }
        for (u32 i = 0; i < 6; ++i) {
            const u8 node = c.broadcast ? 0xFF : c.node_source[4 + i];
            // The node must appear twice: in the header as the destination and in the control
            // block as the address of the next hop. For a peer both are its own node, for a
            // broadcast both are all 0xFF.
            EXPECT_EQ(p[52 + i], node);
            EXPECT_EQ(p[28 + i], node) << "immediate address";
            EXPECT_EQ(p[64 + i], self[4 + i]);
        }
        // The socket stands in three places, as destination and source in the header and in the
        // control block at 10, each low byte first.
        EXPECT_EQ(p[58] | p[59] << 8, 0x5678);
        EXPECT_EQ(p[70] | p[71] << 8, 0x5678);
        EXPECT_EQ(p[10] | p[11] << 8, 0x5678);
        EXPECT_EQ(p[47], 4);
        EXPECT_EQ(p[40], 43);
        EXPECT_EQ(driver.sent[0].record(), r);
    }
    // An index at or above the count: nothing sent, the 16 bytes still removed.
    driver.sent.clear();
    // With a count of 2 the valid indices are 0 and 1, so 2 is the first one that must be ignored.
    send(2, r);
    EXPECT_TRUE(driver.sent.empty());
}

// A send first looks at how the previous one in buffer 0 ended and only then calls the driver; the
// two halves of the test stop it at each of these points.
TEST_F(ipx_test, a_failed_previous_send_or_a_refused_send_ends_the_game) {
    open_buffers();
    const u32 b0 = buffer(0);
    // Sets up a previous send that has finished (in_use 0) with an error code. The next send must
    // report that code, and the empty sent list shows that it stopped before calling the driver.
    mem_write8(b0 + ipx_packet_buffer::in_use, 0);
    mem_write8(b0 + ipx_packet_buffer::completion_code, 0xFC);
    // Four zero dwords stand for the 16 bytes of the record. The send helper does not fit here,
    // since it expects the routine to return.
    push_arguments({0, 0, 0, 0});
    regs.eax = 0xFFFFFFFF;
    EXPECT_EQ(run_until_exit(krnx::ipx_send_packet, 16), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], ipx_buffers::send_failed_message);
    EXPECT_EQ(messages.printf.calls()[0].arguments[1], 0xFCu);
    EXPECT_TRUE(driver.sent.empty());

    // The exit left the guest in the middle of the routine, so the stack pointer is put back
    // before the next call.
    regs.esp = program_.initial_esp;
    // Without this the old error would end the game again before the driver could refuse anything.
    mem_write8(b0 + ipx_packet_buffer::completion_code, 0);
    driver.send_answer = 0xFF;
    push_arguments({0, 0, 0, 0});
    regs.eax = 0xFFFFFFFF;
    EXPECT_EQ(run_until_exit(krnx::ipx_send_packet, 16), 1u);
    ASSERT_EQ(messages.printf.count(), 2u);
    EXPECT_EQ(messages.printf.calls()[1].arguments[0], ipx_buffers::send_refused_message);
    EXPECT_EQ(messages.printf.calls()[1].arguments[1], 0xFFu);
}

TEST_F(ipx_test, play_records_keep_the_newest_frame_of_each_known_sender) {
    open_buffers();
    mem_write32(link_play::link_player_count, 3);
    write_address(1, peer_a);
    write_address(2, peer_b);
    // Both peers start with frame 100, the mark against which the packets below are judged older,
    // equal or newer.
    write_record(1, record_of(100, 7));
    write_record(2, record_of(100, 7));
    const ipx_address stranger{9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(driver.deliver(peer_a, record_of(99, 1)));                                     // older: dropped
    ASSERT_TRUE(driver.deliver(peer_b, record_of(100, 2, 0, 0x11)));                           // equal: replaces
    ASSERT_TRUE(driver.deliver(stranger, record_of(500, 3)));                                  // unknown sender
    ASSERT_TRUE(driver.deliver(self, record_of(500, 4)));                                      // our own broadcast
    ASSERT_TRUE(driver.deliver(peer_a, record_of(500, link_player_record::announce_marker)));  // a late announcement
    // As a signed number this frame would be negative and lose against 100; it must win, which
    // proves the unsigned comparison. It also makes the following frame 101 an old one.
    ASSERT_TRUE(driver.deliver(peer_a, record_of(0x80000000u, 5)));                            // newer, unsigned
    ASSERT_TRUE(driver.deliver(peer_a, record_of(101, 6)));  // a later buffer, older than 0x80000000
    // Kept to show that the packet carrying our own address, despite its newer frame 500, does not
    // change record 0.
    const link_record_bytes own = read_record(0);
    ASSERT_TRUE(call_guest(krnx::ipx_receive_records));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_record(0), own);
    EXPECT_EQ(read_record(1), record_of(0x80000000u, 5));
    // The frame is still 100, so the mask 2 and the fill 0x11 are what show that an equal frame
    // replaces the record.
    EXPECT_EQ(read_record(2), record_of(100, 2, 0, 0x11));
    // Seven of the 31 buffers were used up by the deliveries, dropped packets included; each has
    // to be listening again or the pool would slowly run dry.
    EXPECT_EQ(driver.listening.size(), 31u) << "every taken buffer posted again";
    // A buffer completed with an error ends the game.
    ASSERT_TRUE(driver.deliver(peer_a, record_of(600, 1), 0xFC));
    EXPECT_EQ(run_until_exit(krnx::ipx_receive_records), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], ipx_buffers::receive_failed_message);
    EXPECT_EQ(messages.printf.calls()[0].arguments[1], 0xFCu);
}

// The first step covers the rules for one peer, the second the limit of 16 machines. A known
// machine's record is replaced only by a strictly lower signed countdown, whatever the frame
// number says.
TEST_F(ipx_test, announcements_add_new_machines_follow_lower_countdowns_and_refuse_a_17th) {
    open_buffers();
    ASSERT_TRUE(driver.deliver(self, record_of(1, link_player_record::announce_marker, 9)));  // own broadcast back
    ASSERT_TRUE(driver.deliver(peer_a, record_of(2, link_player_record::announce_marker, 5)));
    ASSERT_TRUE(driver.deliver(peer_a, record_of(3, link_player_record::announce_marker, 5)));  // equal countdown: kept
    ASSERT_TRUE(driver.deliver(peer_a, record_of(4, link_player_record::announce_marker, 0xFF)));  // -1 < 5: replaces
    ASSERT_TRUE(driver.deliver(peer_b, record_of(5, 1)));  // a play record: dropped
    ASSERT_TRUE(call_guest(krnx::ipx_receive_announcements));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 2u);
    EXPECT_EQ(mem_read32(link_play::link_player_count), 2u);
    // Of peer_a's three announcements the first was stored, the second tied at 5 and was dropped,
    // and the third won with -1; frame 4 identifies it.
    EXPECT_EQ(read_record(1), record_of(4, link_player_record::announce_marker, 0xFF));
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(mem_read8(player_address_table::at(1) + i), peer_a[i]);
    EXPECT_EQ(read_record(0), link_record_bytes{});

    // Fill up to 16 machines, then a 17th announces twice.
    for (u8 m = 2; m < 16; ++m) {
        ipx_address a = peer_b;
        a[9] = m;
        ASSERT_TRUE(driver.deliver(a, record_of(m, link_player_record::announce_marker, 3)));
    }
    ipx_address extra = peer_b;
    extra[9] = 0x77;
    ASSERT_TRUE(driver.deliver(extra, record_of(99, link_player_record::announce_marker, 3)));
    // A refused machine is not remembered, so its second announcement is refused afresh and prints
    // a second message.
    ASSERT_TRUE(driver.deliver(extra, record_of(99, link_player_record::announce_marker, 3)));
    guest_memory_snapshot snapshot(0x66fb28, 0x66fcd0);
    ASSERT_TRUE(call_guest(krnx::ipx_receive_announcements));
    EXPECT_EQ(regs.eax, 16u);
    EXPECT_EQ(messages.printf.count(), 2u);
    for (const auto& c : messages.printf.calls()) EXPECT_EQ(c.arguments[0], ipx_buffers::too_many_players_message);
    // Only entries 2-15 of both tables and the count may change in this step: fourteen records of
    // 13 bytes and fourteen addresses of 10. The players already known and the memory behind entry
    // 15 stay as they were.
    EXPECT_EQ(snapshot.writes_outside({{link_player_record::at(2), 13 * 14},
                                       {player_address_table::at(2), 10 * 14},
                                       {link_play::link_player_count, 4}}),
              "");
}

TEST_F(ipx_test, the_order_is_a_stable_descending_sort_of_the_addresses) {
    std::mt19937 random(32);
    // From a session of one up to the full table of 16.
    for (u32 n : {1u, 2u, 5u, 16u}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << n << " players, round " << round);
            std::vector<ipx_address> addresses(n);
            for (auto& a : addresses)
                for (auto& byte : a) byte = static_cast<u8>(random() % 3);  // small values: many ties
            for (u32 i = 0; i < n; ++i) write_address(i, addresses[i]);
            mem_write32(link_play::link_player_count, n);
            std::vector<u32> expected(n);
            for (u32 i = 0; i < n; ++i) expected[i] = i;
            // The comparison of two arrays goes byte by byte from the front, so the network number
            // weighs most and the node less. Being stable, the sort leaves machines with equal
            // addresses in index order, and the guest must agree.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](u32 x, u32 y) { return addresses[x] > addresses[y]; });
            // The second run starts from tables already filled by the first and must give the same
            // answer, so the result may not depend on what they held before.
            for (int twice = 0; twice < 2; ++twice) {
                ASSERT_TRUE(call_guest(krnx::order_players_by_address));
                EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
                for (u32 k = 0; k < 16; ++k) {
                    // Places at or above the player count hold their own index. With two players
                    // of which player 1 has the higher address, the table reads 1, 0, 2, 3 and so
                    // on up to 15.
                    EXPECT_EQ(mem_read32(link_play::order_at(k)), k < n ? expected[k] : k);
                    if (k < n) {
                        // The inverse table: order gives the player at a place, position gives the
                        // place of a player.
                        EXPECT_EQ(mem_read32(link_play::position_at(expected[k])), k);
                    }
                }
                EXPECT_EQ(mem_read32(link_play::leader_index), expected[0]);
                // Index 0 is this machine, so the flag is 1 only where our own address sorts
                // first.
                EXPECT_EQ(mem_read32(link_play::leader_flag), expected[0] == 0 ? 1u : 0u);
            }
        }
    }
}

TEST_F(ipx_test, the_network_number_decides_before_the_node) {
    // Player 0 has the highest possible node but the lower network number, so a comparison that
    // started with the node would give the opposite result.
    write_address(0, {0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
    write_address(1, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0});
    struct {
        // The result is the sign of a against b, with -1 seen as 0xFFFFFFFF in the register.
        u32 a, b, result;
    } const cases[] = {{0, 1, 0xFFFFFFFF}, {1, 0, 1}, {1, 1, 0}};
    for (const auto& c : cases) {
        regs.eax = c.a;
        regs.edx = c.b;
        ASSERT_TRUE(call_guest(krnx::compare_player_addresses));
        EXPECT_EQ(regs.eax, c.result);
        // EDX carries the second index and is left out of the registers that must survive; the
        // other routines in these tests keep it.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(ipx_test, the_socket_opens_closes_and_every_refusal_ends_the_game) {
    ASSERT_TRUE(call_guest(krnx::ipx_open_socket));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_TRUE(call_guest(krnx::ipx_close_socket));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(driver.functions, (std::vector<u32>{0, 1}));
    EXPECT_EQ(driver.sockets, (std::vector<u32>{0x5678, 0x5678}));
    EXPECT_EQ(messages.printf.count(), 0u);
    // Two answers have a message of their own; any other nonzero answer, here 0x01, goes through
    // the general message, which prints the code.
    struct {
        u8 al;
        u32 message;
        bool argument;
    } const cases[] = {{0xFE, ipx_buffers::socket_table_full_message, false},
                       {0xFF, ipx_buffers::socket_open_message, false},
                       {0x01, ipx_buffers::socket_refused_message, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.al));
        // A new set of doubles for each case, so its count starts at zero and calls()[0] is the
        // message of this case.
        message_doubles fresh;
        driver.open_answer = c.al;
        EXPECT_EQ(run_until_exit(krnx::ipx_open_socket), 1u);
        ASSERT_EQ(fresh.printf.count(), 1u);
        EXPECT_EQ(fresh.printf.calls()[0].arguments[0], c.message);
        if (c.argument) {
            EXPECT_EQ(fresh.printf.calls()[0].arguments[1], c.al);
        }
        regs.esp = program_.initial_esp;
    }
}

TEST_F(ipx_test, the_own_address_comes_through_a_reply_area_that_is_freed_again) {
    // SetUp has already stored our address here. It is wiped so that the bytes found afterwards
    // can only have come from the driver's answer.
    write_address(0, {});
    ASSERT_TRUE(call_guest(krnx::ipx_get_address));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(mem_read8(player_address_table::at(0) + i), self[i]);
    ASSERT_EQ(messages.printf.count(), 2u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], ipx_buffers::reply_area_message);
    EXPECT_EQ(messages.printf.calls()[1].arguments[0], ipx_buffers::reply_area_freed_message);
    EXPECT_EQ(driver.functions, (std::vector<u32>{9}));
    // The area went back: the same allocation gets the same block again.
    regs.eax = 32;
    ASSERT_TRUE(call_guest(krnx::dos_alloc));
    EXPECT_NE(regs.eax, 0u);

    message_doubles fresh;
    // Installed only after the allocation above, which needs the real allocator; from here on
    // every request fails.
    recording_double no_memory(krnx::dos_alloc, 0, [](const recorded_call&) { regs.eax = 0; });
    EXPECT_EQ(run_until_exit(krnx::ipx_get_address), 1u);
    ASSERT_EQ(fresh.printf.count(), 1u);
    EXPECT_EQ(fresh.printf.calls()[0].arguments[0], ipx_buffers::no_reply_area_message);
}

TEST_F(ipx_test, a_refused_listen_ends_the_game) {
    open_buffers();
    // Set after open_buffers, because opening posts 31 listens itself and would already end the
    // game at the first refusal.
    driver.listen_answer = 0xFF;
    regs.eax = 5;
    EXPECT_EQ(run_until_exit(krnx::ipx_listen), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], ipx_buffers::listen_refused_message);
    EXPECT_EQ(messages.printf.calls()[0].arguments[1], 0xFFu);
}

// Random packets from a pool of machines, most of them strangers, through the
// stand-in driver into both receive steps, a random number of packets per
// step (fixed seeds): announcements first, then play records. The steps write
// nothing but the records, the address table, the player count and the
// buffers; the players are the first 15 distinct announcers; each known
// player's record is its newest play record (buffers taken in their own
// order); a buffer completed with an error ends the game.
TEST_F(ipx_test, random_packets_from_peers_touch_only_the_link_state_or_end_the_game) {
    for (u32 seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        if (seed != 1) {  // a fresh machine: the last one ended its game
            // The driver and the message doubles live on through this restart, as they belong to
            // the fixture object. Old listens must therefore be dropped, or open_buffers would
            // find more than 31, and the printf count continues from the earlier seeds.
            TearDown();
            driver.listening.clear();
            SetUp();
        }
        open_buffers();
        const u32 block = (mem_read32(ipx_buffers::dos_block) & 0xFFFF) * 16;
        // Lower end of the 0x400 bytes of stack the guest routines may use; the check at the end
        // allows writes there.
        const u32 stack = program_.initial_esp - 0x400;
        std::mt19937 random(seed);
        // Together 24 machines for 16 places, so some announcers have to be refused.
        std::vector<ipx_address> pool{self, peer_a, peer_b};
        for (u8 m = 0; m < 21; ++m) {
            ipx_address a{};
            for (auto& byte : a) byte = static_cast<u8>(random());
            a[9] = m;  // distinct from each other and from the three
            pool.push_back(a);
        }
        // The expected state, kept beside the guest's: players mirrors the address table and held
        // the records. Entry 0 of held stays zero because our own packets are ignored.
        std::vector<ipx_address> players{self};
        std::vector<link_record_bytes> held(16);
        const u32 printed = messages.printf.count();
        u32 refused = 0;
        // Taken after the buffers were built, so only what the steps and deliveries write is
        // compared.
        guest_memory_snapshot snapshot;
        // 1 to 31 packets, then one receive step, which takes them in buffer order.
        auto step = [&](bool announcements) {
            std::vector<std::pair<u32, std::pair<ipx_address, link_record_bytes>>> batch;
            const u32 n = 1 + random() % 31;
            // Each step begins with all 31 buffers posted, so the queue is empty at most after the
            // last packet of a full batch.
            for (u32 i = 0; i < n && !driver.listening.empty(); ++i) {
                const ipx_address& from = pool[random() % pool.size()];
                link_record_bytes r{};
                for (auto& byte : r) byte = random() % 4 == 0 ? 0 : static_cast<u8>(random());
                // Frames from 0 to 7 in about half of the packets make older and equal frames
                // common; with purely random frames ties would hardly occur.
                if (random() % 2 == 0) r[0] = static_cast<u8>(random() % 8), r[1] = r[2] = r[3] = 0;  // small frames
                if (random() % 4 != 0 && announcements)
                    set_word(r, link_player_record::input_mask, link_player_record::announce_marker);
                // The buffer must be noted before deliver, which takes it off the queue.
                batch.push_back({driver.listening.front(), {from, r}});
                EXPECT_TRUE(driver.deliver(from, r));
            }
            // Delivery follows posting order, but the receive step goes through the buffers by
            // address, and the two drift apart. If the first step used buffers 1-3, the queue then
            // begins at 4 and has 1-3 at its end, so a batch of 30 arrives in 4 first while the
            // guest reads 1 first.
            std::sort(batch.begin(), batch.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (const auto& [buffer, packet] : batch) {
                const auto& [from, r] = packet;
                const bool announcement = is_announcement(r);
                const auto known = std::find(players.begin(), players.end(), from);
                // For a stranger this is players.size(), which is no valid entry of the session,
                // so the uses below check known first.
                const u32 i = static_cast<u32>(known - players.begin());
                if (announcements && announcement) {
                    if (known != players.end()) {
                        // Both countdowns are compared as signed bytes and a tie keeps the old
                        // record, the opposite of the rule for play records below.
                        if (i != 0 && static_cast<i8>(r[8]) < static_cast<i8>(held[i][8])) held[i] = r;
                    } else if (players.size() < 16) {
                        players.push_back(from);
                        held[players.size() - 1] = r;
                    } else {
                        // Counts packets, not machines, to match one printed message for each
                        // refused announcement.
                        ++refused;
                    }
                } else if (!announcements && !announcement && known != players.end() && i != 0) {
                    // Unsigned, and an equal frame replaces. The first play record of a player
                    // competes with the frame of the announcement still held for it.
                    if (frame_of(r) >= frame_of(held[i])) held[i] = r;
                }
            }
            ASSERT_TRUE(call_guest(announcements ? krnx::ipx_receive_announcements : krnx::ipx_receive_records));
            EXPECT_EQ(driver.listening.size(), 31u) << "every buffer posted again";
        };
        for (u32 s = 0; s < 10; ++s) step(true);
        for (u32 s = 0; s < 10; ++s) step(false);
        // Guards the test itself: these two checks make sure that the seeds really reach the full
        // session and the refusals. A change to the pool or to the order of the random draws can
        // upset them.
        EXPECT_EQ(players.size(), 16u) << "the draws fill the session";
        EXPECT_GT(refused, 0u);
        EXPECT_EQ(mem_read32(link_play::link_player_count), players.size());
        EXPECT_EQ(messages.printf.count() - printed, refused) << "a 17th machine refused each time";
        for (u32 n = 1; n < players.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(read_record(n), held[n]);
            for (u32 k = 0; k < 10; ++k) EXPECT_EQ(mem_read8(player_address_table::at(n) + k), players[n][k]);
        }
        // Our own address is in the pool too, so this shows that no packet of ours was ever taken
        // into record 0.
        EXPECT_EQ(read_record(0), link_record_bytes{});
        // A packet that came with an error code ends the game.
        ASSERT_TRUE(driver.deliver(pool[random() % pool.size()], {}, static_cast<u8>(1 + random() % 255)));
        EXPECT_EQ(run_until_exit(krnx::ipx_receive_records), 1u);
        EXPECT_EQ(messages.printf.calls().back().arguments[0], ipx_buffers::receive_failed_message);
        // The only places both steps may write: 16 records, 16 addresses, the count, the buffer
        // block and the stack window.
        EXPECT_EQ(snapshot.writes_outside({{link_player_record::first, 13 * 16},
                                           {player_address_table::first, 10 * 16},
                                           {link_play::link_player_count, 4},
                                           {block, ipx_buffers::block_size},
                                           {stack, 0x400}}),
                  "");
    }
}

}  // namespace
