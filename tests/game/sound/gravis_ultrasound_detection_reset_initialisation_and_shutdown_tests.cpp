// Detection from the environment value with the real getenv, strupr and
// hex_to_int, against test cards of 256, 512, 768 and 1024 KB: the ports
// worked out from the base, bases outside 210h-260h refused before any port
// is touched (the system's own environment among them), the reset and
// initialisation sequences, the DRAM probe and the shutdown.
#include <cstdio>
#include <optional>

#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "host/dos/program_exec.h"
#include "tests/game/sound/gus_card.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
using lines = std::vector<std::string>;
using port_write = gus_card::port_write;

// Everything these routines may write lies below it.
constexpr u32 low_memory_end = 0x1000000;

std::string line(const char* format, u32 a, u32 b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// What one reset writes, in order, with the given voice count.
lines reset_log(u32 voices) {
    lines log = {"4c=0001", "mix=43", "irq=00", "mix=03", "dma=00", line("0e=%04x", ((voices - 1) | 0xC0) & 0xFF)};
    for (u32 u = 0; u < voices; ++u) {
        log.push_back(line("v%02x 00=0002", u));
        log.push_back(line("v%02x 0d=0002", u));
        for (u32 r : {0x01, 0x02, 0x03, 0x04, 0x05, 0x0A, 0x0B, 0x06, 0x07, 0x08})
            log.push_back(line("v%02x %02x=0000", u, r));
        log.push_back(line("v%02x 0c=%04x", u, u < 8 ? 15 : 0));
    }
    log.push_back("4c=0003");
    return log;
}

// Two resets, the line output on, DRAM bytes 0 and 1 cleared.
lines init_log() {
    lines log = reset_log(16);
    const lines again = reset_log(16);
    log.insert(log.end(), again.begin(), again.end());
    for (const char* l : {"mix=01", "43=0000", "44=0000", "43=0001", "44=0000"}) log.push_back(l);
    return log;
}

class gus_card_set_up_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_guest_text(gus_state::gus_environment_name, "ULTRASND");
        mem_write32(gus_state::gus_voice_count, 16);
        mem_write32(gus_state::gus_dram_kb, 0x7777);
        mem_write32(gus_state::gus_dram_next, 0x99);
    }
    static void call(recompiled_fn fn) {
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(gus_card_set_up_test, a_reset_clears_and_pans_every_voice_in_turn) {
    set_gus_port_words(0x240);
    gus_card card(0x240, 1024);
    for (u32 voices : {16u, 14u, 1u, 0u}) {
        SCOPED_TRACE(voices);
        card.clear_log();
        mem_write32(gus_state::gus_voice_count, voices);
        call(gus_reset);
        EXPECT_EQ(card.register_log(), reset_log(voices));
    }
    mem_write32(gus_state::gus_voice_count, 16);
    call(gus_reset);
    for (u32 v = 0; v < 16; ++v) EXPECT_EQ(card.voice_register(v, 0x0C), v < 8 ? 15 : 0) << v;
    EXPECT_EQ(card.global_register(0x0E), 0xCF);
    EXPECT_EQ(card.global_register(0x4C), 3);
    EXPECT_EQ(card.irq_control(), 0);
    EXPECT_EQ(card.dma_control(), 0);
    // The mix control at the base, the IRQ/DMA control at base + 0Bh.
    for (const port_write& w : card.port_writes())
        if (w.port < 0x340) {
            EXPECT_TRUE(w.port == 0x240 || w.port == 0x24B) << std::hex << w.port;
        }
}

TEST_F(gus_card_set_up_test, initialisation_resets_twice_turns_the_line_output_on_and_clears_two_dram_bytes) {
    set_gus_port_words(0x240);
    gus_card card(0x240, 1024);
    card.fill_dram(0x55);
    call(gus_init);
    EXPECT_EQ(card.register_log(), init_log());
    EXPECT_EQ(mem_read32(gus_state::gus_dram_next), 2u);
    EXPECT_EQ(card.dram(0), 0);
    EXPECT_EQ(card.dram(1), 0);
    EXPECT_EQ(card.dram(2), 0x55);
    EXPECT_EQ(card.global_register(0x4C), 3);
    EXPECT_EQ(card.mix_control(), 1);

    card.clear_log();
    call(gus_shutdown);
    EXPECT_EQ(card.register_log(), (lines{"mix=03", "4c=0000"}));
    EXPECT_EQ(card.global_register(0x4C), 0) << "held in reset";
}

TEST_F(gus_card_set_up_test, the_probe_finds_the_dram_by_markers_that_read_back) {
    struct row {
        u32 dram_kb, found, reads;
        u8 at_0;
    };
    // Every step reads back the markers so far and stops at the first change.
    for (const row& r : {row{1024, 1024, 1 + 2 + 3 + 4, 0x80}, row{768, 512, 1 + 2 + 3 + 4, 0x80},
                         row{512, 512, 1 + 2 + 1, 0x82}, row{256, 256, 1 + 1, 0x81}}) {
        SCOPED_TRACE(r.dram_kb);
        set_gus_port_words(0x220);
        gus_card card(0x220, r.dram_kb);
        call(gus_probe_dram);
        EXPECT_EQ(regs.eax, r.found);
        EXPECT_EQ(card.reads(), r.reads);
        EXPECT_EQ(card.dram(0), r.at_0) << "markers stay, wrapped ones on the bank below";
        if (r.dram_kb == 1024) {
            EXPECT_EQ(card.dram(0x40000), 0x81);
            EXPECT_EQ(card.dram(0x80000), 0x82);
            EXPECT_EQ(card.dram(0xC0000), 0x83);
        }
    }
    // No card at the ports: the first marker reads back FFh.
    set_gus_port_words(0x250);
    call(gus_probe_dram);
    EXPECT_EQ(regs.eax, 0u);
}

struct detection_row {
    std::string value;  // of ULTRASND; absent when empty and not set
    bool set;
    u32 base;     // the value read as the base port
    u32 dram_kb;  // of the card at that base; 0: none there
    bool accepted;
    u32 result;
};

TEST_F(gus_card_set_up_test, detection_reads_the_base_from_three_characters_and_keeps_a_card_of_512_kb_or_more) {
    const detection_row rows[] = {
        {"240,1,1,7,7", true, 0x240, 1024, true, 512},
        {"220", true, 0x220, 768, true, 512},
        {"213", true, 0x213, 256, true, 0},  // too small: shut down again
        {"24a", true, 0x24A, 512, true, 512},
        {"210", true, 0x210, 1024, true, 512},
        {"260" + std::string(300, '7'), true, 0x260, 1024, true, 512},  // longer than the copy's room
        {"250", true, 0x250, 0, true, 0},                               // no card answers
        {"2a0", true, 0x2A0, 1024, false, 0},
        {"21", true, 0x21, 0, false, 0},
        {"2,4", true, 0x204, 0, false, 0},
        {"20f", true, 0x20F, 1024, false, 0},
        {"261", true, 0x261, 1024, false, 0},
        {"", true, 0, 0, false, 0},
        {"", false, 0, 0, false, 0},
    };
    for (const detection_row& r : rows) {
        SCOPED_TRACE(r.set ? "ULTRASND=" + r.value.substr(0, 12) : "no ULTRASND");
        std::vector<std::string> environment = {"PATH=C:\\", "BLASTER=A220 I7 D1 T4"};
        if (r.set) environment.push_back("ULTRASND=" + r.value);
        set_guest_environment(environment);
        mem_write32(gus_state::gus_dram_kb, 0x7777);
        mem_write32(gus_state::gus_dram_next, 0x99);
        // A card that sees every port write, at the base or, with none there, aside.
        gus_card card(r.dram_kb ? r.base : 0x2F0, r.dram_kb ? r.dram_kb : 1024);
        guest_memory_snapshot snapshot(0, low_memory_end);
        call(gus_detect);

        EXPECT_EQ(regs.eax, r.result);
        EXPECT_EQ(mem_read32(gus_state::gus_dram_kb), r.result);
        EXPECT_EQ(mem_read32(gus_state::gus_upper_port_base), r.base + 0x100);
        EXPECT_EQ(mem_read32(gus_state::gus_port_voice_select), r.base + 0x102);
        EXPECT_EQ(mem_read32(gus_state::gus_port_register_select), r.base + 0x103);
        EXPECT_EQ(mem_read32(gus_state::gus_port_data_low), r.base + 0x104);
        EXPECT_EQ(mem_read32(gus_state::gus_port_data_high), r.base + 0x105);
        EXPECT_EQ(mem_read32(gus_state::gus_port_dram), r.base + 0x107);
        EXPECT_EQ(snapshot.writes_outside({{gus_state::gus_upper_port_base, 12},
                                           {gus_state::gus_port_data_low, 20},
                                           {program_.initial_esp - 1024, 1024}}),
                  "")
            << "the value's copy stays in its room on the stack";
        if (!r.accepted) {
            EXPECT_TRUE(card.port_writes().empty()) << "no port touched";
            EXPECT_EQ(card.reads(), 0u);
            EXPECT_EQ(mem_read32(gus_state::gus_dram_next), 0x99u);
            continue;
        }
        EXPECT_EQ(mem_read32(gus_state::gus_dram_next), 2u);
        if (r.dram_kb == 0) {
            // The writes went to the empty ports; the card was shut down.
            const std::vector<port_write>& writes = card.port_writes();
            ASSERT_GE(writes.size(), 4u);
            EXPECT_EQ(std::vector<port_write>(writes.end() - 4, writes.end()),
                      (std::vector<port_write>{
                          {1, r.base, 3}, {1, r.base + 0x102, 0}, {1, r.base + 0x103, 0x4C}, {1, r.base + 0x105, 0}}));
            continue;
        }
        const lines log = card.register_log();
        const lines init = init_log();
        ASSERT_GE(log.size(), init.size());
        EXPECT_EQ(lines(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(init.size())), init);
        if (r.result == 0) {
            EXPECT_EQ(lines(log.end() - 2, log.end()), (lines{"mix=03", "4c=0000"}));
        } else {
            EXPECT_EQ(log.back().substr(0, 3), "44=") << "the probe's last read";
            EXPECT_EQ(card.global_register(0x4C), 3);
            EXPECT_EQ(card.mix_control(), 1) << "line input off, line output on";
            EXPECT_EQ(card.dram(0), r.dram_kb == 512 ? 0x82 : 0x80) << "the first marker, or the one wrapped onto it";
        }
    }
}

TEST_F(gus_card_set_up_test, the_systems_own_environment_finds_no_card_and_touches_no_port) {
    build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
    gus_card card(0x220, 1024);  // where the Sound Blaster is
    call(gus_detect);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(gus_state::gus_dram_kb), 0u);
    EXPECT_EQ(mem_read32(gus_state::gus_upper_port_base), 0x100u);
    EXPECT_EQ(mem_read32(gus_state::gus_port_dram), 0x107u);
    EXPECT_TRUE(card.port_writes().empty());
    EXPECT_EQ(card.reads(), 0u);
}

}  // namespace
