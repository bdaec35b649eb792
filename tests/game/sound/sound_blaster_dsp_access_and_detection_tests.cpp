// Detection with the real getenv, strupr, hex_to_int and dec_to_int: the
// machine's own Sound Blaster with the system's environment, then test
// cards for the field values, the DSP's classes, slow and missing answers,
// and the values that count as no card.
#include <string>
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "host/devices/sound_blaster.h"
#include "host/dos/program_exec.h"
#include "runtime/entries.h"
#include "tests/game/sound/gus_card.h"
#include "tests/game/sound/sb_card.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
using bytes = std::vector<u8>;

// The snapshots compare the first 16 MB of guest memory; a write above that is not seen by them.
constexpr u32 low_memory_end = 0x1000000;
// The + 4 takes in all four bytes of the version word that ends the range. sb_in_use lies apart
// from it, so the checks list it on its own.
constexpr u32 sb_words_first = sb_state::sb_dma_mode_port, sb_words_size = sb_state::sb_dsp_version_word + 4 - 0x66bbc0;

class sb_detect_test : public game_fixture {
protected:
    // The cap of 302h holds until a test writes another one. The junk value 7777h in sb_in_use and
    // the class flags makes a later 0 or 1 proof that detection stored it, not something left from
    // before.
    void SetUp() override {
        game_fixture::SetUp();
        reset_sound_blaster();
        write_guest_text(sb_state::sb_environment_name, "BLASTER");
        mem_write32(sb_state::sb_max_dsp_version, 0x302);
        mem_write32(sb_state::sb_in_use, 0x7777);
        for (u32 flag : {sb_state::sb_pro, sb_state::sb_16, sb_state::sb_mono}) mem_write32(flag, 0x7777);
    }
    // Leaves the result in regs.eax, which is why eax is missing from the preserved registers. A
    // failed ASSERT ends just this helper, and the calling test goes on.
    static void call(recompiled_fn fn) {
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Replaces the whole guest environment, with PATH ahead of BLASTER so that the lookup has to
    // pass a variable that does not match.
    void detect(const std::string& blaster) {
        set_guest_environment({"PATH=C:\\", "BLASTER=" + blaster});
        call(sb_detect);
    }
    static u32 word(u32 address) { return mem_read32(address); }

    // The count runs on through a whole test, so tests that loop over rows take it before the call
    // and compare the difference.
    recording_double delay{rt_delay};
};

// With interrupt 7 and channel 1 the derived words follow: vector 8 + 7 = 0Fh, address port 2 * 1,
// count port 2 * 1 + 1, mask value 4 + 1 and mode 48h + 1.
TEST_F(sb_detect_test, the_systems_environment_finds_the_machines_dsp_201_at_220h) {
    // This test sets no BLASTER text of its own. The PSP has to be built before the snapshot, or
    // its bytes would count as writes made by detection.
    build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
    guest_memory_snapshot snapshot(0, low_memory_end);
    call(sb_detect);
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(word(sb_state::sb_in_use), 1u);
    EXPECT_EQ(word(sb_state::sb_base_port), 0x220u);
    EXPECT_EQ(word(sb_state::sb_port_read_data), 0x22Au);
    EXPECT_EQ(word(sb_state::sb_port_write), 0x22Cu);
    EXPECT_EQ(word(sb_state::sb_port_read_status), 0x22Eu);
    EXPECT_EQ(word(sb_state::sb_irq_vector), 0x0Fu);
    EXPECT_EQ(word(sb_state::sb_pic_command_port), 0x20u);
    EXPECT_EQ(word(sb_state::sb_pic_mask_port), 0x21u);
    EXPECT_EQ(word(sb_state::sb_dma_channel), 1u);
    EXPECT_EQ(word(sb_state::sb_dma_page_port), 0x83u);
    EXPECT_EQ(word(sb_state::sb_dma_address_port), 2u);
    EXPECT_EQ(word(sb_state::sb_dma_count_port), 3u);
    EXPECT_EQ(word(sb_state::sb_dma_mask_port), 0x0Au);
    EXPECT_EQ(word(sb_state::sb_dma_mask_value), 5u);
    EXPECT_EQ(word(sb_state::sb_dma_unmask_value), 1u);
    EXPECT_EQ(word(sb_state::sb_dma_mode_port), 0x0Bu);
    EXPECT_EQ(word(sb_state::sb_dma_flipflop_port), 0x0Cu);
    EXPECT_EQ(word(sb_state::sb_dma_mode), 0x49u);
    EXPECT_EQ(word(sb_state::sb_dsp_version_word), 0x201u);
    EXPECT_EQ(word(sb_state::sb_mono), 1u);
    EXPECT_EQ(word(sb_state::sb_auto_init), 1u);
    EXPECT_EQ(word(sb_state::sb_pro), 0u);
    EXPECT_EQ(word(sb_state::sb_16), 0u);
    EXPECT_EQ(sb_dsp.speaker, 1) << "the speaker is on";
    EXPECT_EQ(sb_dsp.fifo_count, 0) << "the answer and the version were read";
    ASSERT_EQ(delay.count(), 2u) << "one pulse: 1 ms up, 1 ms down";
    for (const recorded_call& c : delay.calls()) {
        EXPECT_EQ(c.registers.eax, 1u);
        EXPECT_EQ(c.return_address, sb_dsp_reset_pulse_address);
    }
    // An empty string means no byte changed outside the listed ranges. The last range is the 1024
    // bytes of stack below the starting esp, which the calls may use freely.
    EXPECT_EQ(snapshot.writes_outside(
                  {{sb_state::sb_in_use, 4}, {sb_words_first, sb_words_size}, {program_.initial_esp - 1024, 1024}}),
              "");
}

// The value is the text after "BLASTER=", and the other members are what detection must work out
// from it. The remaining DMA words are computed from the channel in the test itself.
struct field_row {
    std::string value;
    u32 base, vector, command_port, mask_port, channel, page_port;
};

TEST_F(sb_detect_test, fields_are_read_in_any_order_and_either_case) {
    const field_row rows[] = {
        {"a220 i10 d3", 0x220, 0x72, 0xA0, 0xA1, 3, 0x82},      {"I5 A240 D0", 0x240, 0x0D, 0x20, 0x21, 0, 0x87},
        {"T6 D2 A260 I8 H5", 0x260, 0x70, 0xA0, 0xA1, 2, 0x81}, {"A22B I15 D1", 0x22B, 0x77, 0xA0, 0xA1, 1, 0x83},
        {"A280 I0", 0x280, 0x08, 0x20, 0x21, 0, 0x87},  // no D: channel 0
    };
    for (const field_row& r : rows) {
        SCOPED_TRACE(r.value);
        // The card has to stand at the row's own base before detection runs, since the reset must
        // get its answer there. It goes away at the end of the pass, which leaves the next base to
        // a new card.
        sb_card card(r.base, 2, 1);
        detect(r.value);
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(word(sb_state::sb_base_port), r.base);
        EXPECT_EQ(word(sb_state::sb_port_read_data), r.base + 0x0A);
        EXPECT_EQ(word(sb_state::sb_port_write), r.base + 0x0C);
        EXPECT_EQ(word(sb_state::sb_port_read_status), r.base + 0x0E);
        EXPECT_EQ(word(sb_state::sb_irq_vector), r.vector);
        EXPECT_EQ(word(sb_state::sb_pic_command_port), r.command_port);
        EXPECT_EQ(word(sb_state::sb_pic_mask_port), r.mask_port);
        EXPECT_EQ(word(sb_state::sb_dma_channel), r.channel);
        EXPECT_EQ(word(sb_state::sb_dma_page_port), r.page_port);
        // For channel 3 this gives address port 6, count port 7, mask value 7, unmask value 3 and
        // mode 4Bh.
        EXPECT_EQ(word(sb_state::sb_dma_address_port), 2 * r.channel);
        EXPECT_EQ(word(sb_state::sb_dma_count_port), 2 * r.channel + 1);
        EXPECT_EQ(word(sb_state::sb_dma_mask_value), r.channel + 4);
        EXPECT_EQ(word(sb_state::sb_dma_unmask_value), r.channel);
        EXPECT_EQ(word(sb_state::sb_dma_mode), 0x48 + r.channel);
        EXPECT_EQ(card.pulses(), 1u);
        EXPECT_TRUE(card.machine_writes().empty()) << "detection writes only the card's ports";
    }
}

// The highest member is the cap written to sb_max_dsp_version, and version is the smaller of that
// and the card's own, with the major number in the high byte. A 4.5 card is 405h, and a cap of
// 302h makes it 302h.
struct class_row {
    u8 major, minor;
    u32 highest;
    u32 version, pro, sb16, mono, auto_init;
};

// The class comes from the capped version: major 3 is pro, major 4 is sb16, and the other majors
// here, 5 included, are mono. Auto-init starts at 200h, so a 2.0 card capped to 1FFh loses it
// although the card itself would have it.
TEST_F(sb_detect_test, the_version_capped_by_the_highest_one_used_gives_the_cards_class) {
    const class_row rows[] = {
        {4, 5, 0x302, 0x302, 1, 0, 0, 1},  {4, 5, 0x405, 0x405, 0, 1, 0, 1}, {3, 2, 0x405, 0x302, 1, 0, 0, 1},
        {2, 1, 0x302, 0x201, 0, 0, 1, 1},  {1, 5, 0x302, 0x105, 0, 0, 1, 0}, {2, 0, 0x1FF, 0x1FF, 0, 0, 1, 0},
        {5, 0, 0x7FFF, 0x500, 0, 0, 1, 1},
    };
    for (const class_row& r : rows) {
        SCOPED_TRACE(testing::Message() << int{r.major} << "." << int{r.minor} << " max " << std::hex << r.highest);
        mem_write32(sb_state::sb_max_dsp_version, r.highest);
        sb_card card(0x220, r.major, r.minor);
        // The pro rows must turn this 31h into 33h: bit 1 is set and the rest stays. A plain store
        // of the stereo bit would give 02h and fail.
        card.mixer_output = 0x31;
        detect("A220 I7 D1 T4");
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(word(sb_state::sb_dsp_version_word), r.version);
        EXPECT_EQ(word(sb_state::sb_pro), r.pro);
        EXPECT_EQ(word(sb_state::sb_16), r.sb16);
        EXPECT_EQ(word(sb_state::sb_mono), r.mono);
        EXPECT_EQ(word(sb_state::sb_auto_init), r.auto_init);
        EXPECT_EQ(card.dsp_bytes(), (bytes{0xE1, 0xD1})) << "the version query, then the speaker";
        if (r.pro) {
            // The stereo bit added, the filter bit 5 and the others kept.
            EXPECT_EQ(card.mixer_writes(), (std::vector<sb_card::port_write>{{0x0E, 0x33}}));
            std::vector<sb_card::port_write> mixer_ports;
            // The log also holds the reset and DSP writes, so the mixer's index and data ports are
            // picked out of it in their order.
            for (const sb_card::port_write& w : card.port_writes())
                if (w.port == 0x224 || w.port == 0x225) mixer_ports.push_back(w);
            // The index 0Eh goes out twice, once for reading the old value and once again before
            // the new one is written to the data port.
            EXPECT_EQ(mixer_ports, (std::vector<sb_card::port_write>{{0x224, 0x0E}, {0x224, 0x0E}, {0x225, 0x33}}));
        } else {
            EXPECT_TRUE(card.mixer_writes().empty()) << "the mixer is left alone";
        }
    }
}

// The answering member is the pulse at which the card first replies, and 0 means it stays silent.
// Rows 100 and 101 pin the limit: an answer to the hundredth pulse still counts, and one that
// would need another pulse comes too late.
TEST_F(sb_detect_test, the_reset_pulses_until_the_dsp_answers_and_gives_up_after_100) {
    struct row {
        u32 answering, pulses, result;
    };
    // The row that answers at pulse 3 expects 2 * 65535 reads for the silent pulses, 1 for the
    // answer and 2 for the version bytes, 131073 in all. A card that fails still gets the 2
    // version reads, after 100 full waits.
    for (const row& r : {row{3, 3, 1}, row{100, 100, 1}, row{101, 100, 0}, row{0, 100, 0}}) {
        SCOPED_TRACE(r.answering);
        sb_card card(0x240, 2, 1);
        card.answering_pulse = r.answering;
        const u32 delays = delay.count();
        detect("A240 I5 D1");
        EXPECT_EQ(regs.eax, r.result);
        EXPECT_EQ(word(sb_state::sb_in_use), r.result);
        EXPECT_EQ(card.pulses(), r.pulses);
        EXPECT_EQ(delay.count() - delays, 2 * r.pulses);
        // Each silent pulse waits out its 65535 status reads.
        EXPECT_EQ(card.read_status_reads(), (r.pulses - r.result) * 65535 + r.result + 2);
        EXPECT_EQ(card.dsp_bytes(), (bytes{0xE1, 0xD1})) << "the query and the speaker go out all the same";
    }
}

TEST_F(sb_detect_test, a_busy_dsp_delays_each_byte_and_a_dsp_that_stays_busy_gets_it_after_65535_reads) {
    {
        sb_card card(0x220, 3, 2);
        // The first byte costs one status read. The card is then busy for 1000 reads, and read
        // 1001 lets the second byte through.
        card.busy_reads_per_byte = 1000;
        detect("A220 I7 D1");
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(card.dsp_bytes(), (bytes{0xE1, 0xD1}));
        EXPECT_EQ(card.write_status_reads(), 1 + 1001u) << "the first byte found it ready";
    }
    {
        sb_card card(0x220, 3, 2);
        // The wait for a ready DSP is bounded, so the call returns even here. Running out of reads
        // does not fail detection, because the result rests on the reset's answer.
        card.always_busy = true;
        detect("A220 I7 D1");
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(card.dsp_bytes(), (bytes{0xE1, 0xD1}));
        EXPECT_EQ(card.write_status_reads(), 2 * 65535u);
        EXPECT_EQ(word(sb_state::sb_dsp_version_word), 0x302u);
    }
}

TEST_F(sb_detect_test, nothing_at_the_base_port_is_no_card) {
    // 250h is one of the machine's empty card bases: every port reads FFh.
    detect("A250 I7 D1");
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(word(sb_state::sb_in_use), 0u);
    // All 100 pulses are spent, with two delays apiece.
    EXPECT_EQ(delay.count(), 200u);
    // Both version bytes read FFh, which makes FFFFh, and the cap from SetUp brings that down to
    // 302h. The version word is therefore no sign that a card was found; sb_in_use is.
    EXPECT_EQ(word(sb_state::sb_dsp_version_word), 0x302u) << "FFFFh capped";
    // With base 250h the speaker byte went to port 25Ch, so the card listening at 22Ch did not get
    // it.
    EXPECT_EQ(sb_dsp.speaker, 0) << "the machine's card at 220h heard nothing";
}

// Lines above 15 and channels above 3 are refused. The value 4294967295 is FFFFFFFFh, which a
// signed comparison would take for -1 and let pass. A cap of FFh or 80000000h is refused before
// the text is parsed, while the class test shows that 1FFh is accepted.
TEST_F(sb_detect_test, bad_lines_and_channels_and_missing_values_are_no_card_and_touch_no_port) {
    struct row {
        const char* value;  // nullptr: no BLASTER at all
        u32 highest;
        bool parsed;
    };
    const row rows[] = {
        {"A220 I16 D1", 0x302, true},
        {"A220 I7 D4", 0x302, true},
        {"A220 I7 D5", 0x302, true},
        {"A220 I99 D1", 0x302, true},
        {"A220 I4294967295 D1", 0x302, true},
        {"A220 I7 D4294967295", 0x302, true},
        {"", 0x302, false},
        {nullptr, 0x302, false},
        {"A220 I7 D1", 0xFF, false},
        {"A220 I7 D1", 0x80000000u, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value ? r.value : "no BLASTER");
        mem_write32(sb_state::sb_max_dsp_version, r.highest);
        // The markers go in again for each row, since the row before has already set sb_in_use to
        // 0. The two 5555h words must come through unchanged.
        mem_write32(sb_state::sb_in_use, 0x7777);
        mem_write32(sb_state::sb_pic_mask_port, 0x5555);
        mem_write32(sb_state::sb_port_write, 0x5555);
        std::vector<std::string> environment = {"PATH=C:\\"};
        // A null value leaves the variable out altogether, which differs from the empty string,
        // where BLASTER exists with nothing after the equals sign.
        if (r.value) environment.push_back(std::string("BLASTER=") + r.value);
        set_guest_environment(environment);
        sb_card card(0x220, 2, 1);
        const u32 delays = delay.count();
        call(sb_detect);
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_EQ(word(sb_state::sb_in_use), 0u);
        for (u32 flag : {sb_state::sb_pro, sb_state::sb_16, sb_state::sb_mono}) EXPECT_EQ(word(flag), 0u);
        EXPECT_TRUE(card.port_writes().empty());
        EXPECT_EQ(card.reads(), 0u);
        EXPECT_EQ(delay.count(), delays);
        EXPECT_EQ(word(sb_state::sb_pic_mask_port), 0x5555u) << "no port worked out";
        EXPECT_EQ(word(sb_state::sb_port_write), 0x5555u);
        // In the parsed rows the base is stored although the line or channel is refused, so a
        // filled base port does not mean a card is in use.
        if (r.parsed) {
            EXPECT_EQ(word(sb_state::sb_base_port), 0x220u);
        }
    }
}

// "A240 I5 D" is 9 characters, and 117 zeros and a 2 bring it to 127, so the 2 is still read. With
// "23" at the end the 3 is character 128 and is dropped. Otherwise the channel would be 23 and the
// card refused.
TEST_F(sb_detect_test, a_long_value_is_cut_to_127_characters_inside_its_room_on_the_stack) {
    struct row {
        std::string value;
        u32 channel;
    };
    const std::string filler(200, 'X');
    const row rows[] = {
        {"A240 I5 D3 " + filler, 3},
        {"A240 I5 " + filler + " D3", 0},                 // D lies past the cut: channel 0
        {"A240 I5 D" + std::string(117, '0') + "2", 2},   // 127 characters: the last one kept
        {"A240 I5 D" + std::string(117, '0') + "23", 2},  // 128: the last one cut
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value.size());
        sb_card card(0x240, 2, 1);
        set_guest_environment({"BLASTER=" + r.value});
        // Taken after the environment is set, so that the long text itself is not counted as a
        // write by detection.
        guest_memory_snapshot snapshot(0, low_memory_end);
        call(sb_detect);
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(word(sb_state::sb_dma_channel), r.channel);
        EXPECT_EQ(snapshot.writes_outside(
                      {{sb_state::sb_in_use, 4}, {sb_words_first, sb_words_size}, {program_.initial_esp - 1024, 1024}}),
                  "")
            << "nothing above the frame: both texts stay in their 128 bytes";
    }
}

struct env_field_row {
    std::string text;
    char letter;
    std::string field;
    u32 stop;  // index of the first character not copied
};

// For 'T' in "A220 I7 D1 T4" the letter is at index 11, its field at 12 and the end of the text at
// 13, which is the stop. A missing letter gives an empty field and stops at the end as well. The
// match minds case and also hits inside a word, as "XA1 A2" shows.
TEST_F(sb_detect_test, a_field_is_what_follows_the_first_occurrence_of_its_letter_up_to_a_space) {
    const env_field_row rows[] = {
        {"A220 I7 D1 T4", 'A', "220", 4},
        {"A220 I7 D1 T4", 'T', "4", 13},
        {"A220 I7 D1 T4", 'H', "", 13},
        {"XA1 A2", 'A', "1", 3},
        {"A220  I7", 'I', "7", 8},
        {"I", 'I', "", 1},
        {"D I7", 'D', "", 1},
        {"a220 A330", 'A', "330", 9},
        {"", 'A', "", 0},
    };
    constexpr u32 text = 0x300000, destination = 0x300200;
    for (const env_field_row& r : rows) {
        SCOPED_TRACE(r.text + " / " + r.letter);
        write_guest_text(text, r.text);
        // The filler is not zero, so a forgotten terminator shows up as extra characters in the
        // field.
        for (u32 i = 0; i < 16; ++i) mem_write8(destination + i, 0xEE);
        guest_memory_snapshot snapshot(0, low_memory_end);
        // The letter is passed in al. The junk in the upper bytes of eax checks that they play no
        // part in the comparison.
        regs.eax = 0xA1A1A100u | static_cast<u8>(r.letter);
        regs.edx = text;
        regs.ebx = destination;
        ASSERT_TRUE(call_guest(sb_env_field));
        // edx and ebx are left out because they return positions: edx where reading stopped, ebx
        // at the field's terminating zero.
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        std::string field;
        for (u32 i = 0; mem_read8(destination + i) != 0 && i < 16; ++i)
            field += static_cast<char>(mem_read8(destination + i));
        EXPECT_EQ(field, r.field);
        EXPECT_EQ(regs.edx, text + r.stop);
        EXPECT_EQ(regs.ebx, destination + static_cast<u32>(r.field.size())) << "at the zero";
        // The allowance is the field plus its zero, so even one byte written past the terminator
        // fails.
        EXPECT_EQ(snapshot.writes_outside(
                      {{destination, static_cast<u32>(r.field.size()) + 1}, {program_.initial_esp - 64, 64}}),
                  "");
    }
}

}  // namespace
