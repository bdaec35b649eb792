// The card's register and DRAM primitives against the test card at base
// 240h: the select-then-data port sequences and their widths, DRAM bytes
// written and read at 20-bit addresses, and the block copies with the high
// address register advanced where the low word wraps.
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "tests/game/sound/gus_card.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
using port_write = gus_card::port_write;

// The card and the game's port words must use the same base, or the writes would miss the card.
constexpr u32 base = 0x240;
constexpr u32 low_memory_end = 0x1000000;  // everything these routines may write lies below it
// These follow from the base: 240h + 102h is 342h for the voice select, and so on up to 240h +
// 107h for the DRAM data port.
constexpr u32 voice_select = 0x342, register_select = 0x343, data_low = 0x344, data_high = 0x345, dram = 0x347;

// The card member is constructed with the fixture, before SetUp stores the port words. With 1024
// KB, each 20-bit address has its own byte, so no write in these tests wraps onto another bank.
class gus_access_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        set_gus_port_words(base);
    }
    gus_card card{base, 1024};
};

TEST_F(gus_access_test, register_writes_select_voice_and_register_then_move_the_data) {
    struct row {
        bool wide;
        u8 voice, number;
        u16 value;
    };
    // Numbers below 0Eh belong to a voice, the others (43h and 4Ch here) to the whole card. The
    // voice select is written in both cases.
    for (const row& r : {row{true, 3, 0x09, 0xBEEF}, row{true, 0x1F, 0x43, 0x1234}, row{true, 0, 0x01, 0x00FF},
                         row{false, 5, 0x0C, 0x0F}, row{false, 0, 0x4C, 0x03}, row{false, 14, 0x00, 0x80}}) {
        SCOPED_TRACE(::testing::Message() << (r.wide ? "16-bit " : "8-bit ") << std::hex << int(r.number));
        card.clear_log();
        regs.eax = 0x12345600u | r.voice;
        regs.edx = 0x00ABCD00u | r.number;
        // The bits above the value are noise. In the 8-bit case AAh sits in BH, so sending a word
        // by mistake would show up in the port log.
        regs.ebx = (r.wide ? 0x77770000u : 0x7777AA00u) | r.value;
        regs.ecx = register_marker(reg_ecx);
        // EAX is overwritten by the call, and its old upper bits are needed to work out the 8-bit
        // result.
        const u32 eax = regs.eax, ebx = regs.ebx;
        ASSERT_TRUE(call_guest(r.wide ? gus_write16 : gus_write8));
        // The width decides the port: a word goes to the low data port and covers both, a byte
        // goes to the high data port alone.
        EXPECT_EQ(card.port_writes(), (std::vector<port_write>{{1, voice_select, r.voice},
                                                               {1, register_select, r.number},
                                                               r.wide ? port_write{2, data_low, r.value}
                                                                      : port_write{1, data_high, r.value}}));
        const u16 held = r.number < 0x0E ? card.voice_register(r.voice, r.number) : card.global_register(r.number);
        EXPECT_EQ(held, r.value);
        // The 16-bit write leaves all of EBX in EAX, 7777BEEFh for the first row. The 8-bit one
        // replaces AL only: 12345605h with value 0Fh becomes 1234560Fh.
        EXPECT_EQ(regs.eax, r.wide ? ebx : (eax & 0xFFFFFF00u) | (ebx & 0xFF));
        EXPECT_EQ(regs.ebx, ebx);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

// The routine adds nothing to the number, so 0Ah goes out as 0Ah; a caller that needs another
// number has to pass it. The upper bits of EAX and EDX are noise and must not reach a port.
TEST_F(gus_access_test, a_register_read_sends_the_register_number_as_given) {
    card.set_voice_register(6, 0x0A, 0x8421);
    regs.eax = 0xFFFFFF06u;
    regs.edx = 0xFFFFFF0Au;
    ASSERT_TRUE(call_guest(gus_read16));
    EXPECT_EQ(regs.eax, 0x8421u);
    EXPECT_EQ(card.port_writes(), (std::vector<port_write>{{1, voice_select, 6}, {1, register_select, 0x0A}}));
    EXPECT_EQ(card.reads(), 2u) << "the 16-bit read is two byte reads";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_access_test, poke_and_peek_set_both_address_registers_before_the_byte) {
    struct row {
        u32 address;
        u8 byte;
        std::vector<std::string> log;
    };
    // The low word goes to register 43h and bits 16 to 19 to 44h: 12345h splits into 2345h and 1.
    // The other rows sit at the edges, the last byte of a 64 KB bank, the first of a later one and
    // the last byte of the card.
    const row rows[] = {
        {0x40000, 0x5A, {"43=0000", "44=0004"}},
        {0x0FFFF, 0x01, {"43=ffff", "44=0000"}},
        {0x12345, 0x80, {"43=2345", "44=0001"}},
        {0xFFFFF, 0xC3, {"43=ffff", "44=000f"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        card.clear_log();
        regs.eax = r.address;
        regs.edx = 0xDEAD0000u | r.byte;
        ASSERT_TRUE(call_guest(gus_poke));
        EXPECT_EQ(card.register_log(), r.log);
        // Two address writes and then the byte; the byte lands wherever the address registers
        // point at that moment, so it has to come last.
        ASSERT_EQ(card.writes().size(), 3u);
        EXPECT_EQ(card.writes()[2], (gus_card::write{gus_card::write::dram, 0, 0, r.byte, r.address}));
        EXPECT_EQ(card.dram(r.address), r.byte);
        EXPECT_EQ(regs.eax, r.byte);
        // A poke does not preserve EDX: it returns with the DRAM port there and the byte in EAX.
        EXPECT_EQ(regs.edx, dram);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // Peeking in a second pass, after all four pokes, also shows that no poke disturbed an earlier
    // one.
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        card.clear_log();
        regs.eax = r.address;
        regs.edx = register_marker(reg_edx);
        ASSERT_TRUE(call_guest(gus_peek));
        EXPECT_EQ(card.register_log(), r.log);
        EXPECT_EQ(card.reads(), 1u);
        EXPECT_EQ(regs.eax, r.byte) << "the byte, zero-extended";
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

// Guest bytes a block copy starts from.
constexpr u32 source = 0x800000;
// The terms group as (i * 7) ^ (i >> 8) ^ A5h: byte 0 is A5h, byte 1 is A2h and byte 256 is A4h,
// so neighbouring 256-byte runs differ. The pattern repeats after 64 KB, so in longer blocks the
// values written to 44h are what tell the banks apart.
u8 pattern(u32 i) { return static_cast<u8>(i * 7 ^ i >> 8 ^ 0xA5); }
void write_source(u32 count) {
    for (u32 i = 0; i < count; ++i) mem_write8(source + i, pattern(i));
}

// The count is signed, and zero or less copies nothing. ECX is left out of the preserved
// registers, so callers should not rely on it.
void upload(u32 start, i32 count) {
    regs.eax = source;
    regs.edx = static_cast<u32>(count);
    regs.ebx = start;
    ASSERT_TRUE(call_guest(gus_upload));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_access_test, an_upload_keeps_the_low_address_register_selected_and_writes_two_ports_per_byte) {
    write_source(3);
    upload(0x51234, 3);
    // Seven writes set the start address and select 43h again; each byte then costs two, the low
    // word and the data. Without that second select, the low words would go to register 44h.
    EXPECT_EQ(card.port_writes(), (std::vector<port_write>{{1, voice_select, 0},
                                                           {1, register_select, 0x43},
                                                           {2, data_low, 0x1234},
                                                           {1, voice_select, 0},
                                                           {1, register_select, 0x44},
                                                           {1, data_high, 0x05},
                                                           {1, register_select, 0x43},
                                                           {2, data_low, 0x1234},
                                                           {1, dram, pattern(0)},
                                                           {2, data_low, 0x1235},
                                                           {1, dram, pattern(1)},
                                                           {2, data_low, 0x1236},
                                                           {1, dram, pattern(2)}}));
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(card.dram(0x51234 + i), pattern(i));
    EXPECT_EQ(card.selected_register(), 0x43);
}

TEST_F(gus_access_test, an_upload_advances_the_high_address_register_where_the_low_word_wraps) {
    write_source(8);
    struct row {
        u32 start;
        i32 count;
        std::vector<u32> low_writes, high_writes;
    };
    // The start's low word appears twice because it is written once with the full address and
    // again for the first byte. From 0FFFFh, two bytes write FFFFh, FFFFh, 0000h, and the high
    // register goes from 0 to 1 in between.
    const row rows[] = {
        {0x03456, 0, {0x3456}, {0}},  // the start address set, nothing copied
        {0x13456, -5, {0x3456}, {1}},
        {0x0FFFF, 2, {0xFFFF, 0xFFFF, 0x0000}, {0, 1}},
        {0x0FFFE, 4, {0xFFFE, 0xFFFE, 0xFFFF, 0x0000, 0x0001}, {0, 1}},
        {0x2FFFF, 1, {0xFFFF, 0xFFFF}, {2, 3}},  // advanced right after the last byte
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.start);
        card.fill_dram(0x11);
        card.clear_log();
        upload(r.start, r.count);
        EXPECT_EQ(card.values_written(0x43), r.low_writes);
        EXPECT_EQ(card.values_written(0x44), r.high_writes);
        // Each step of the high register must be followed by selecting 43h again, even when the
        // wrap comes after the last byte.
        EXPECT_EQ(card.selected_register(), 0x43);
        const u32 copied = r.count > 0 ? static_cast<u32>(r.count) : 0;
        for (u32 i = 0; i < copied; ++i) EXPECT_EQ(card.dram(r.start + i), pattern(i)) << i;
        EXPECT_EQ(card.dram(r.start + copied), 0x11) << "one past the block";
        EXPECT_EQ(card.dram(r.start - 1), 0x11) << "one before it";
    }
}

TEST_F(gus_access_test, a_whole_bank_upload_steps_the_high_register_through_each_64_kb) {
    constexpr u32 count = 0x80000;
    // The source is written before the snapshot is taken, so it does not count as a write by the
    // upload.
    write_source(count);
    guest_memory_snapshot snapshot(0, low_memory_end);
    upload(0, count);
    // 80000h bytes are eight banks of 64 KB. The step comes right after a bank's last byte, so the
    // final 8 is written although nothing is copied there.
    EXPECT_EQ(card.values_written(0x44), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(card.writes().back(), (gus_card::write{gus_card::write::global_register, 0, 0x44, 8}));
    u32 wrong = 0;
    for (u32 i = 0; i < count; ++i) wrong += card.dram(i) != pattern(i);
    EXPECT_EQ(wrong, 0u);
    // Per byte the low address word and the data byte; the start address and
    // the eight wraps besides.
    EXPECT_EQ(card.port_writes().size(), 7u + 2 * count + 3 * 8);
    EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 64, 64}}), "");
}

TEST_F(gus_access_test, a_download_sets_both_address_registers_for_every_byte) {
    constexpr u32 destination = 0x300000;
    // The four bytes run from FFFEh to 10001h, so the download has to cross a bank boundary
    // halfway through.
    for (u32 i = 0; i < 4; ++i) {
        regs.eax = 0xFFFE + i;
        regs.edx = 0x60 + i;
        ASSERT_TRUE(call_guest(gus_poke));
    }
    struct row {
        i32 count;
        std::vector<std::string> log;
    };
    // Unlike an upload, a download with no bytes to copy does not even set the start address, so
    // the log stays empty for 0 and for -1.
    const row rows[] = {
        {4, {"43=fffe", "44=0000", "43=ffff", "44=0000", "43=0000", "44=0001", "43=0001", "44=0001"}},
        {0, {}},
        {-1, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.count);
        card.clear_log();
        guest_memory_snapshot snapshot(0, low_memory_end);
        regs.eax = 0xFFFE;
        regs.edx = static_cast<u32>(r.count);
        regs.ebx = destination;
        regs.ecx = register_marker(reg_ecx);
        ASSERT_TRUE(call_guest(gus_download));
        EXPECT_EQ(card.register_log(), r.log);
        // The log has two address writes per byte and the card is read once per byte, hence half
        // its length: 4 reads for 8 entries.
        EXPECT_EQ(card.reads(), r.log.size() / 2);
        const u32 copied = r.count > 0 ? static_cast<u32>(r.count) : 0;
        for (u32 i = 0; i < copied; ++i) EXPECT_EQ(mem_read8(destination + i), 0x60 + i);
        // For the empty rows the destination range has length 0, so even a single byte changed
        // there would be reported.
        EXPECT_EQ(snapshot.writes_outside({{destination, copied}, {program_.initial_esp - 64, 64}}), "");
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
