/*
 * Holds the string instructions of recompiled code to two standards: a plain reference that
 * handles one element at a time through mem_read and mem_write, and hand-worked cases with literal
 * results. The random tests run each instruction twice from the same registers, memory and window
 * contents, first by the reference and then by the code under test, and compare registers, memory,
 * VGA accesses and port writes. Registers, guest_memory_base and both recorders are globals, so a
 * run must set them up again before it starts. The later tests take up flags, prefixes, block
 * lengths, overlaps, the edges of the window and of guest memory, and access order.
 */
#include "host/core/string_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/core/guest.h"
#include "host/core/ports.h"
#include "tests/host/core/port_recorder.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/vga_recorder.h"

namespace {

// ---- one string instruction, as recompiled code would issue it -------------

// movs_down: std, rep movs, cld as one call of rep_movs_down.
enum class string_kind { cmps, scas, movs, lods, stos, outs, movs_down };

// One instruction with those operands that are not registers; addresses, count and direction come
// from regs. scas and stos make no use of source_base, since they address through ES:EDI alone,
// and flag_mask matters to cmps and scas only.
struct string_call {
    string_kind kind;
    u32 size;
    u32 prefix;  // cmps, scas: 0 none, 1 repe, 2 repne; others: rep flag
    u32 source_base;
    u32 flag_mask;
};

std::string describe(const string_call& c) {
    // Indexed by the value of string_kind, so the names must stay in the order of the enumerators.
    static const char* const names[] = {"cmps", "scas", "movs", "lods", "stos", "outs", "movs_down"};
    return std::string(names[static_cast<int>(c.kind)]) + " size " + std::to_string(c.size) + " prefix " +
           std::to_string(c.prefix) + " source base " + std::to_string(c.source_base) + " mask " +
           std::to_string(c.flag_mask);
}

// Starts the code under test. movs_down drops c.prefix, since rep_movs_down is a repeated move by
// definition: a call of that kind has to be meant as prefixed.
void run_string_call(const string_call& c) {
    switch (c.kind) {
        case string_kind::cmps: cmps(c.size, c.prefix, c.source_base, c.flag_mask); break;
        case string_kind::scas: scas(c.size, c.prefix, c.flag_mask); break;
        case string_kind::movs: movs(c.size, c.prefix, c.source_base); break;
        case string_kind::lods: lods(c.size, c.prefix, c.source_base); break;
        case string_kind::stos: stos(c.size, c.prefix); break;
        case string_kind::outs: outs(c.size, c.prefix, c.source_base); break;
        case string_kind::movs_down: rep_movs_down(c.size, c.source_base); break;
    }
}

// ---- the reference: one element at a time through mem_read and mem_write ---

void reference_compare_flags(u32 size, u32 a, u32 b, u32 mask) {
    // Works the flags out from the values, not from the bits of a subtraction. The signed
    // difference is taken in 64 bits, where it cannot overflow, and OF tells whether it lies
    // outside the element's range. Bytes 0x80 - 0x01: limit is 128, the difference -128 - 1 = -129
    // lies below -128, so OF is 1; r is 0x7F, so SF is 0, and its seven set bits make PF 0.
    const u32 bits = 8 * size;
    const i64 limit = i64{1} << (bits - 1);
    const auto as_signed = [&](u32 v) { return static_cast<i64>(v) >= limit ? static_cast<i64>(v) - 2 * limit : v; };
    const i64 difference = as_signed(a) - as_signed(b);
    const u32 r = static_cast<u32>((u64{a} - b) & ((u64{1} << bits) - 1));
    // ZF does not depend on the mask: the repe and repne loops decide by it whether to go on.
    regs.zf = a == b;
    if (mask & 0x01) regs.cf = a < b;
    if (mask & 0x04) regs.sf = r >> (bits - 1);
    if (mask & 0x08) regs.of = difference < -limit || difference >= limit;
    if (mask & 0x10) regs.pf = std::popcount(r & 0xFFu) % 2 == 0;
    // A borrow out of the low four bits: 0x1234 - 0x0235 sets AF because 4 < 5.
    if (mask & 0x20) regs.af = (a & 0xF) < (b & 0xF);
}

void reference_out(u32 size, u16 port, u32 value) {
    if (size == 1)
        port_out8(port, static_cast<u8>(value));
    else if (size == 2)
        port_out16(port, static_cast<u16>(value));
    else
        port_out32(port, value);
}

void run_reference(const string_call& c) {
    // The downward form is by definition std, rep movs, cld, so the reference runs just that. The
    // prefix passed on is 1 whatever c.prefix holds, and DF ends at 0 even if it was 1 before.
    if (c.kind == string_kind::movs_down) {
        regs.df = 1;
        run_reference({string_kind::movs, c.size, 1, c.source_base, 0});
        regs.df = 0;
        return;
    }
    const u32 size = c.size;
    // Downwards the step is the size negated modulo 2^32, so that adding it subtracts: for words
    // 0xFFFFFFFE.
    const u32 step = regs.df ? 0u - size : size;
    // A shift by 32 bits is undefined for a u32, hence the separate case for dwords; words give
    // 0xFFFF.
    const u32 low_mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    // Both addresses are worked out from the registers at each call, so an element sees the steps
    // of the one before it. The sums wrap at 4 GiB.
    const auto source = [&] { return c.source_base + regs.esi; };
    const auto destination = [&] { return regs.es_base + regs.edi; };
    if (c.kind == string_kind::cmps || c.kind == string_kind::scas) {
        const auto compare = [&] {
            // The source element is read before the destination element, an order that shows when
            // both lie in the VGA window.
            const u32 a = c.kind == string_kind::cmps ? mem_read(size, source()) : regs.eax & low_mask;
            const u32 b = mem_read(size, destination());
            // A string compare sets CF, ZF, SF and OF whatever the caller's mask says; only PF
            // (0x10) and AF (0x20) depend on it.
            reference_compare_flags(size, a, b, c.flag_mask | 0x0F);
            if (c.kind == string_kind::cmps) regs.esi += step;
            regs.edi += step;
        };
        if (c.prefix == 0) {
            compare();
            return;
        }
        // With ECX at 0 nothing is compared and the flags stay as they were. Otherwise the element
        // that ends the loop has been counted and stepped over: if the third of ten words differs
        // under repe, ECX ends at 7 and both pointers lie 6 bytes on.
        while (regs.ecx != 0) {
            compare();
            --regs.ecx;
            if (c.prefix == 1 && !regs.zf) break;
            if (c.prefix == 2 && regs.zf) break;
        }
        return;
    }
    // Without a prefix there is one element and ECX is neither read nor changed.
    const u32 count = c.prefix ? regs.ecx : 1;
    for (u32 i = 0; i < count; ++i) {
        switch (c.kind) {
            case string_kind::movs:
                mem_write(size, destination(), mem_read(size, source()));
                regs.esi += step;
                regs.edi += step;
                break;
            case string_kind::lods:
                regs.eax = (regs.eax & ~low_mask) | mem_read(size, source());
                regs.esi += step;
                break;
            case string_kind::stos:
                mem_write(size, destination(), regs.eax & low_mask);
                regs.edi += step;
                break;
            case string_kind::outs:
                reference_out(size, lo16(regs.edx), mem_read(size, source()));
                regs.esi += step;
                break;
            default: break;
        }
        if (c.prefix) --regs.ecx;
    }
}

// Covers the general registers, the flags and the bases of ES and DS. The checks are EXPECTs, so
// one call reports all the registers that differ, each with the text that names the case.
void expect_same_registers(const guest_registers& actual, const guest_registers& expected, const std::string& what) {
    EXPECT_EQ(actual.eax, expected.eax) << what;
    EXPECT_EQ(actual.ecx, expected.ecx) << what;
    EXPECT_EQ(actual.edx, expected.edx) << what;
    EXPECT_EQ(actual.ebx, expected.ebx) << what;
    EXPECT_EQ(actual.esp, expected.esp) << what;
    EXPECT_EQ(actual.ebp, expected.ebp) << what;
    EXPECT_EQ(actual.esi, expected.esi) << what;
    EXPECT_EQ(actual.edi, expected.edi) << what;
    EXPECT_EQ(actual.cf, expected.cf) << what;
    EXPECT_EQ(actual.zf, expected.zf) << what;
    EXPECT_EQ(actual.sf, expected.sf) << what;
    EXPECT_EQ(actual.of, expected.of) << what;
    EXPECT_EQ(actual.pf, expected.pf) << what;
    EXPECT_EQ(actual.af, expected.af) << what;
    EXPECT_EQ(actual.df, expected.df) << what;
    EXPECT_EQ(actual.if_, expected.if_) << what;
    EXPECT_EQ(actual.es_base, expected.es_base) << what;
    EXPECT_EQ(actual.ds_base, expected.ds_base) << what;
}

class string_ops_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        // The recorders are globals and could still hold the accesses of the test before, which
        // the comparisons would count as this test's own.
        reset_vga_recorder();
        reset_port_recorder();
    }
};

// ---- random ranges against the reference ----------------------------------

// Guest offsets compared after every case: everything any generated range can
// reach, window offsets of guest memory (never to be used) and the spare bytes
// behind 64 MiB included.
struct offset_span {
    u32 start, end;
};
constexpr offset_span compared_spans[] = {
    {0x0, 0x1000}, {0x9A000, 0xC6000}, {0x100000, 0x110000}, {0x3FFA000, guest_memory_size + guest_memory_spare}};

// Address spans where ranges are placed (before any 64 MiB alias is added):
// plain memory, both edges of the window with some reach into it, and the top
// of guest memory with some reach past 64 MiB.
constexpr offset_span placement_spans[] = {
    {0x100000, 0x110000}, {0x9A000, 0xA0800}, {0xBF800, 0xC6000}, {0x3FFA000, 0x4000800}, {0x100000, 0x101000}};

// Keeps a second guest memory for the reference. The two must agree over compared_spans before
// each instruction, since the tests compare whole spans afterwards and not just the bytes written:
// a store outside the expected range then shows up too. The code running at any moment works on
// the memory guest_memory_base points to.
class random_ranges_test : public string_ops_test {
protected:
    void SetUp() override {
        string_ops_test::SetUp();
        actual_memory = guest_memory_base;
        expected_memory = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
        ASSERT_NE(expected_memory, nullptr);
    }
    void TearDown() override {
        // A test may end while the pointer still aims at the second memory. It has to be put back
        // before that memory is freed and before the base class clears up. After a failed calloc
        // the free gets null, which is allowed.
        guest_memory_base = actual_memory;
        std::free(expected_memory);
        string_ops_test::TearDown();
    }

    // Writes the same byte at a guest address into both memories, or into the
    // recorder's window bytes.
    void poke(u32 address, u8 value) {
        // Window bytes exist once, in the recorder, and so are not doubled. Elsewhere the mask
        // folds the address into 64 MiB: 0x8000100 becomes 0x100.
        if (touches_vga_window(address, 1)) {
            vga_recorder_bytes[address - vga_window_start] = value;
            return;
        }
        actual_memory[address & guest_address_mask] = value;
        expected_memory[address & guest_address_mask] = value;
    }
    u8 peek(u32 address) {
        if (touches_vga_window(address, 1)) return vga_recorder_bytes[address - vga_window_start];
        return actual_memory[address & guest_address_mask];
    }

    u8* actual_memory = nullptr;
    u8* expected_memory = nullptr;
};

TEST_F(random_ranges_test, every_path_matches_the_element_by_element_reference) {
    // The fixed seed repeats the same sequence, so the round named in a failure can be run again.
    std::mt19937 random(20240611);
    const auto pick = [&](u32 low, u32 high) { return std::uniform_int_distribution<u32>(low, high)(random); };
    std::vector<u8> window_before(sizeof vga_recorder_bytes), window_expected(sizeof vga_recorder_bytes);

    for (int round = 0; round < 1500; ++round) {
        string_call c{};
        const u32 kind_roll = pick(0, 19);
        c.kind = kind_roll < 6    ? string_kind::movs
                 : kind_roll < 10 ? string_kind::stos
                 : kind_roll < 12 ? string_kind::lods
                 : kind_roll < 15 ? string_kind::cmps
                 : kind_roll < 18 ? string_kind::scas
                                  : string_kind::outs;
        c.size = 1u << pick(0, 2);
        const bool compares = c.kind == string_kind::cmps || c.kind == string_kind::scas;
        c.prefix = compares ? pick(0, 2) : (pick(0, 5) != 0);
        static const u32 masks[] = {0, 0x10, 0x20, 0x30, 0x3F};
        c.flag_mask = masks[pick(0, 4)];
        const bool down = pick(0, 1) == 1;
        // Every other downward rep movs goes through the downward form.
        if (c.kind == string_kind::movs && c.prefix && down && round % 2 == 1) c.kind = string_kind::movs_down;

        // Element count: sometimes 0, often small, sometimes up to half a span.
        const offset_span& span = placement_spans[pick(0, 4)];
        const u32 count_roll = pick(0, 9);
        const u32 count = count_roll == 0 ? 0 : count_roll < 5 ? pick(1, 16) : pick(1, 0x800 / c.size);
        // An unprefixed instruction covers one element although ECX holds the drawn count, which
        // must then come out unchanged.
        const u32 elements = c.prefix ? count : 1;  // elements the instruction covers
        const u32 length = elements * c.size;

        // Lowest addresses of the source and destination ranges.
        const auto place = [&](const offset_span& in) { return pick(in.start, in.end - std::max(length, c.size)); };
        // place keeps the range inside its span and leaves room for one element even when the
        // count is 0. The smallest span has 4096 bytes and a range at most 2048, so the upper
        // bound stays above the start.
        const u32 source_low = place(span);
        u32 destination_low;
        const u32 overlap_roll = pick(0, 3);
        if (overlap_roll == 0) {
            destination_low = place(placement_spans[pick(0, 4)]);
        } else {
            // Overlapping both ways: small odd offsets, whole elements, or anything within the length.
            const i64 reach = overlap_roll == 1 ? 9 : static_cast<i64>(length) + 8;
            // Draws from -reach to +reach: at most 9 bytes either way, or up to 8 bytes more than
            // the length, where the ranges may just miss each other.
            i64 delta = static_cast<i64>(pick(0, static_cast<u32>(2 * reach))) - reach;
            // The remainder has the sign of delta, so this rounds towards zero: with dwords, -7 -
            // (-3) = -4.
            if (overlap_roll == 2) delta -= delta % c.size;
            const i64 candidate = static_cast<i64>(source_low) + delta;
            destination_low = candidate >= span.start && candidate + std::max(length, c.size) <= span.end
                                  ? static_cast<u32>(candidate)
                                  : source_low;
        }
        // The same bytes seen through an address 64 MiB * k higher, which for
        // the top span also wraps around 4 GiB.
        const u32 alias = pick(0, 3) == 0 ? pick(1, 63) << 26 : 0;
        const u32 source_alias = pick(0, 1) ? alias : 0;
        const u32 destination_alias = pick(0, 1) ? alias : 0;
        // Downwards ESI and EDI start at the top element: 4 dwords from 0x100000 begin at
        // 0x10000C. With no elements length - c.size would wrap below zero, and the factor 0 takes
        // it out.
        const u32 source_first = source_low + source_alias + (down ? length - c.size : 0) * (elements != 0);
        const u32 destination_first =
            destination_low + destination_alias + (down ? length - c.size : 0) * (elements != 0);

        guest_registers start{};
        // Random values in the registers that take no part make a stray change visible.
        start.eax = static_cast<u32>(random());
        start.ebx = static_cast<u32>(random());
        start.edx = static_cast<u32>(random());
        start.esp = static_cast<u32>(random());
        start.ebp = static_cast<u32>(random());
        for (u8* flag : {&start.cf, &start.zf, &start.sf, &start.of, &start.pf, &start.af, &start.if_})
            *flag = static_cast<u8>(pick(0, 1));
        start.df = down;
        start.ecx = count;
        c.source_base = pick(0, 1) ? static_cast<u32>(random()) : 0;
        start.es_base = pick(0, 1) ? static_cast<u32>(random()) : 0;
        // The bases can be arbitrary 32-bit values, so the offsets are found by subtracting them
        // modulo 2^32; base plus offset then wraps back to the intended address.
        start.esi = source_first - c.source_base;
        start.edi = destination_first - start.es_base;
        // A third of the fills get four equal bytes in EAX, and about half of those have the top
        // bit flipped, as in 0x5A5A5A5A and 0xDA5A5A5A: a dword that could be stored as a plain
        // byte fill, and one that could not although its low three bytes agree.
        if (c.kind == string_kind::stos && pick(0, 2) == 0) start.eax = pick(0, 255) * 0x01010101u ^ (pick(0, 1) << 31);

        // Contents: random bytes, arranged so that compares run for a while.
        for (u32 i = 0; i < length + c.size; ++i) poke(source_low + source_alias + i, static_cast<u8>(random()));
        for (u32 i = 0; i < length + c.size; ++i)
            poke(destination_low + destination_alias + i, static_cast<u8>(random()));
        // Random elements would stop repe almost at once. So three rounds in four write a
        // destination that suits the prefix: equal to the source (or to EAX) for repe, and for
        // repne with each byte raised by 1 to 4, so that an element differs in all its bytes.
        if (compares && c.prefix != 0 && pick(0, 3) != 0) {
            const u32 low_mask = c.size == 4 ? 0xFFFFFFFFu : (1u << (8 * c.size)) - 1;
            const bool equal_run = c.prefix == 1;
            for (u32 k = 0; k < elements; ++k) {
                for (u32 i = 0; i < c.size; ++i) {
                    const u32 offset = k * c.size + i;
                    u8 value = c.kind == string_kind::cmps ? peek(source_low + source_alias + offset)
                                                           : static_cast<u8>((start.eax & low_mask) >> (8 * i));
                    if (!equal_run) value = static_cast<u8>(value + 1 + i);
                    poke(destination_low + destination_alias + offset, value);
                }
            }
            if (elements != 0 && pick(0, 1)) {  // one element the other way
                const u32 k = pick(0, elements - 1);
                const u32 offset = k * c.size + pick(0, c.size - 1);
                u8 value = c.kind == string_kind::cmps
                               ? peek(source_low + source_alias + offset)
                               : static_cast<u8>((start.eax & low_mask) >> (8 * (offset % c.size)));
                // Where the ranges do not overlap, the flipped bit makes repe stop at element k:
                // of 10 elements with k = 3, ECX ends at 10 - 4 = 6.
                if (equal_run) value = static_cast<u8>(value ^ 0x80);
                poke(destination_low + destination_alias + offset, value);
            }
        }

        const std::string what = "round " + std::to_string(round) + ": " + describe(c) + " df " + std::to_string(down) +
                                 " count " + std::to_string(count) + " source " + std::to_string(source_first) +
                                 " destination " + std::to_string(destination_first);

        // Both runs share the recorder's window bytes. They are saved here, after the contents are
        // in place, and restored before the second run, which would otherwise start from what the
        // reference wrote.
        std::memcpy(window_before.data(), vga_recorder_bytes, sizeof vga_recorder_bytes);
        vga_accesses.clear();
        port_writes.clear();
        guest_memory_base = expected_memory;
        regs = start;
        run_reference(c);
        const guest_registers expected_registers = regs;
        const std::vector<vga_access> expected_accesses = vga_accesses;
        const std::vector<port_write> expected_ports = port_writes;
        std::memcpy(window_expected.data(), vga_recorder_bytes, sizeof vga_recorder_bytes);

        std::memcpy(vga_recorder_bytes, window_before.data(), sizeof vga_recorder_bytes);
        vga_accesses.clear();
        port_writes.clear();
        guest_memory_base = actual_memory;
        regs = start;
        run_string_call(c);

        expect_same_registers(regs, expected_registers, what);
        EXPECT_TRUE(vga_accesses == expected_accesses) << what;
        EXPECT_TRUE(port_writes == expected_ports) << what;
        EXPECT_EQ(std::memcmp(vga_recorder_bytes, window_expected.data(), sizeof vga_recorder_bytes), 0) << what;
        for (const offset_span& s : compared_spans) {
            if (std::memcmp(actual_memory + s.start, expected_memory + s.start, s.end - s.start) != 0) {
                ADD_FAILURE() << what << ": memory differs in " << std::hex << s.start << "-" << s.end;
                std::memcpy(expected_memory + s.start, actual_memory + s.start, s.end - s.start);
            }
        }
        // The first failing round ends the test once all its checks have reported.
        if (HasFailure()) break;
    }
}

// std, rep movs, cld through the downward form against the same three
// through movs, from the same memory and registers: every path the general
// form takes (block moves, elements in order, the VGA window, ranges folded
// or split by the 64 MiB mask, other segment bases, none at all).
TEST_F(random_ranges_test, the_downward_form_matches_movs_with_df_set_around_it) {
    // The table gives the lowest address of each range, the easier way to read an overlap; the
    // loop works out the top elements where ESI and EDI start.
    struct down_case {
        const char* what;
        u32 size, count;
        u32 source_low, destination_low;  // lowest bytes of the two ranges
        u32 source_base, es_base;
    };
    const down_case cases[] = {
        {"a screen's worth apart", 4, 1024, 0x100000, 0x108000, 0, 0},
        {"no elements", 4, 0, 0x100000, 0x108000, 0, 0},
        {"destination a dword above the source", 4, 64, 0x100100, 0x100104, 0, 0},
        {"destination a dword below the source", 4, 64, 0x100104, 0x100100, 0, 0},
        {"destination on the source", 4, 64, 0x100100, 0x100100, 0, 0},
        {"bytes one above", 1, 77, 0x100200, 0x100201, 0, 0},
        {"bytes one below", 1, 77, 0x100201, 0x100200, 0, 0},
        {"words below the window", 2, 300, 0x9B000, 0x9C001, 0, 0},
        {"words across the window's start", 2, 16, 0x100300, 0x9FFF0, 0, 0},
        {"dwords from the window", 4, 8, 0xA0100, 0x100400, 0, 0},
        {"dwords across the window's end", 4, 8, 0x100500, 0xBFFF2, 0, 0},
        {"past 64 MiB", 4, 16, 0x100600, 0x3FFFFE0, 0, 0},
        {"folded back from 128 MiB", 4, 16, 0x100700, 0x8000100, 0, 0},
        {"across 4 GiB", 4, 8, 0x100800, 0xFFFFFFF0, 0, 0},
        {"another ES base", 4, 64, 0x100900, 0x104000, 0, 0x40000},
        {"another ES base, destination a dword above the source", 4, 64, 0x100B00, 0x100B04, 0, 0x40000},
        {"another ES base, destination a dword below the source", 4, 64, 0x100B04, 0x100B00, 0, 0x40000},
        {"another ES base, destination on the source", 4, 64, 0x100B00, 0x100B00, 0, 0x40000},
        {"another ES base into the window", 4, 8, 0x100C00, 0xA0100, 0, 0x80000},
        {"another ES base past 64 MiB", 4, 16, 0x100D00, 0x3FFFFF0, 0, 0x2000000},
        {"an ES base that wraps EDI round 4 GiB", 4, 64, 0x100E00, 0x104000, 0, 0xFFF00000},
        {"another source base", 2, 64, 0x100A00, 0x104000, 0x1000, 0},
    };
    std::mt19937 random(19950601);
    // DF is tried both ways because the downward form must work, and end with DF clear, whatever
    // it was before.
    for (const down_case& c : cases)
        for (u8 df_before : {0, 1}) {
            const std::string what = std::string(c.what) + (df_before ? ", DF set before" : ", DF clear before");
            // Fresh bytes for each case, the same in both memories, so that no case passes on what
            // an earlier one had copied.
            for (const offset_span& span : compared_spans)
                for (u32 offset = span.start; offset < span.end; ++offset)
                    actual_memory[offset] = expected_memory[offset] = static_cast<u8>(random());
            for (u8& b : vga_recorder_bytes) b = static_cast<u8>(random());
            const std::vector<u8> window_before(std::begin(vga_recorder_bytes), std::end(vga_recorder_bytes));

            guest_registers start{};
            start.eax = 0x11111111;
            start.edx = 0x3C8;
            start.cf = start.zf = start.if_ = 1;
            start.df = df_before;
            start.es_base = c.es_base;
            start.ecx = c.count;
            // 1024 dwords put the first element 4092 bytes above the lowest; a count of 0 gets 0,
            // as count - 1 would wrap.
            const u32 back = c.count ? c.size * (c.count - 1) : 0;  // first element above the lowest byte
            start.esi = c.source_low + back - c.source_base;
            start.edi = c.destination_low + back - c.es_base;

            guest_memory_base = expected_memory;
            vga_accesses.clear();
            regs = start;
            regs.df = 1;
            movs(c.size, 1, c.source_base);
            regs.df = 0;
            const guest_registers expected_registers = regs;
            const std::vector<vga_access> expected_accesses = vga_accesses;
            const std::vector<u8> window_expected(std::begin(vga_recorder_bytes), std::end(vga_recorder_bytes));

            guest_memory_base = actual_memory;
            std::copy(window_before.begin(), window_before.end(), vga_recorder_bytes);
            vga_accesses.clear();
            regs = start;
            rep_movs_down(c.size, c.source_base);

            expect_same_registers(regs, expected_registers, what);
            EXPECT_EQ(regs.df, 0) << what;
            // One element below the lowest byte for a real move, 0x100FFC - 4096 = 0xFFFFC in the
            // first case, and unchanged for a count of 0.
            EXPECT_EQ(regs.esi, start.esi - c.size * c.count) << what;
            EXPECT_TRUE(vga_accesses == expected_accesses) << what;
            EXPECT_TRUE(std::equal(window_expected.begin(), window_expected.end(), vga_recorder_bytes)) << what;
            for (const offset_span& span : compared_spans)
                EXPECT_EQ(std::memcmp(actual_memory + span.start, expected_memory + span.start, span.end - span.start),
                          0)
                    << what << ": memory differs in " << std::hex << span.start << "-" << span.end;
        }
}

// ---- compares and their prefixes --------------------------------------------

TEST_F(string_ops_test, flags_of_the_compare_follow_subtraction) {
    struct flag_case {
        u32 size, a, b;
        u8 cf, zf, sf, of, pf, af;
    };
    // After size and operands come the expected CF, ZF, SF, OF, PF and AF. For 7FFFFFFFh -
    // FFFFFFFFh the result is 80000000h: CF from the unsigned borrow, SF from the top bit, OF
    // because 2147483647 + 1 does not fit, PF because the low byte is 00h, and no AF because Fh -
    // Fh needs no borrow.
    const flag_case cases[] = {
        {1, 0x05, 0x05, 0, 1, 0, 0, 1, 0},
        {1, 0x00, 0x01, 1, 0, 1, 0, 1, 1},              // borrow: FFh, even parity, half borrow
        {1, 0x80, 0x01, 0, 0, 0, 1, 0, 1},              // signed overflow to 7Fh
        {1, 0x7F, 0xFF, 1, 0, 1, 1, 0, 0},              // 127 - (-1) overflows to 80h
        {2, 0x1234, 0x0235, 0, 0, 0, 0, 1, 1},          // FFFh
        {2, 0x8000, 0x0001, 0, 0, 0, 1, 1, 1},          // 7FFFh
        {4, 0x00000000, 0x00000001, 1, 0, 1, 0, 1, 1},  // FFFFFFFFh
        {4, 0x7FFFFFFF, 0xFFFFFFFF, 1, 0, 1, 1, 1, 0},  // 80000000h
        {4, 0x12345678, 0x12345600, 0, 0, 0, 0, 1, 0},  // 78h: even parity
        {2, 0xABCD0010, 0x12340010, 0, 1, 0, 0, 1, 0},  // only the low word counts
    };
    for (const flag_case& f : cases) {
        regs = guest_registers{};
        flags_cmp(f.size, f.a, f.b, 0x3F);
        const std::string what = std::to_string(f.size) + ": " + std::to_string(f.a) + " - " + std::to_string(f.b);
        EXPECT_EQ(regs.cf, f.cf) << what;
        EXPECT_EQ(regs.zf, f.zf) << what;
        EXPECT_EQ(regs.sf, f.sf) << what;
        EXPECT_EQ(regs.of, f.of) << what;
        EXPECT_EQ(regs.pf, f.pf) << what;
        EXPECT_EQ(regs.af, f.af) << what;
    }
}

TEST_F(string_ops_test, compares_set_parity_and_adjust_only_when_asked) {
    std::memcpy(guest_ptr(0x1000), "\x00", 1);
    std::memcpy(guest_ptr(0x2000), "\x01", 1);
    const auto compare_with_mask = [&](u32 mask) {
        // The presets are the opposite of what 0 - 1 gives (CF, SF, PF and AF 1, ZF 0), so a flag
        // that differs from its preset afterwards was written, and PF and AF still at 0 were left
        // alone.
        regs.esi = 0x1000;
        regs.edi = 0x2000;
        regs.pf = 0;
        regs.af = 0;
        regs.cf = regs.sf = regs.of = 0;
        regs.zf = 1;
        cmps(1, string_prefix_none, 0, mask);
    };
    compare_with_mask(0);  // 0 - 1: CF, SF always; PF, AF stay
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(regs.sf, 1);
    EXPECT_EQ(regs.zf, 0);
    EXPECT_EQ(regs.pf, 0);
    EXPECT_EQ(regs.af, 0);
    compare_with_mask(flag_mask_pf | flag_mask_af);
    // 0 - 1 is FFh: eight set bits are even parity, and the low digit borrows.
    EXPECT_EQ(regs.pf, 1);
    EXPECT_EQ(regs.af, 1);

    // flags_cmp alone sets only what is asked for, ZF always.
    regs = guest_registers{};
    flags_cmp(1, 0, 1, 0);
    EXPECT_EQ(regs.cf + regs.sf + regs.of + regs.pf + regs.af, 0);
    EXPECT_EQ(regs.zf, 0);
}

TEST_F(string_ops_test, repe_cmps_runs_over_equal_elements_and_stops_after_a_difference) {
    std::memcpy(guest_ptr(0x1000), "ABCDE", 5);
    std::memcpy(guest_ptr(0x2000), "ABCDE", 5);
    regs.esi = 0x1000;
    regs.edi = 0x2000;
    regs.ecx = 5;
    cmps(1, string_prefix_repe, 0, 0);
    EXPECT_EQ(regs.ecx, 0u);
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(regs.esi, 0x1005u);
    EXPECT_EQ(regs.edi, 0x2005u);

    // Words: third word differs, 0001h - 0002h.
    const u16 source[] = {7, 8, 1, 9};
    const u16 destination[] = {7, 8, 2, 9};
    std::memcpy(guest_ptr(0x1000), source, sizeof source);
    std::memcpy(guest_ptr(0x2000), destination, sizeof destination);
    regs.esi = 0x1000;
    regs.edi = 0x2000;
    // ECX allows more than the four words stored, so the stop comes from the third word and not
    // from the count: 10 - 3 = 7.
    regs.ecx = 10;
    cmps(2, string_prefix_repe, 0, 0);
    EXPECT_EQ(regs.ecx, 7u);
    EXPECT_EQ(regs.zf, 0);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(regs.sf, 1);
    EXPECT_EQ(regs.of, 0);
    EXPECT_EQ(regs.esi, 0x1006u);
    EXPECT_EQ(regs.edi, 0x2006u);

    // repne stops at the first equal element, here the last one with ECX at 0.
    regs.esi = 0x1000;
    regs.edi = 0x2000;
    regs.ecx = 3;
    *guest_ptr(0x2000) = 0;
    *guest_ptr(0x2001) = 0;
    cmps(2, string_prefix_repne, 0, 0);
    EXPECT_EQ(regs.ecx, 1u);  // word 0 differs (7 against 0), word 1 is equal
    EXPECT_EQ(regs.zf, 1);
}

TEST_F(string_ops_test, repne_scas_finds_an_element_and_repe_scas_skips_a_run) {
    std::memcpy(guest_ptr(0x3000), "xy/zz", 5);
    regs.eax = 0xFFFFFF00u | '/';
    regs.edi = 0x3000;
    regs.ecx = 10;
    scas(1, string_prefix_repne, 0);
    // The match is the third byte: 10 - 3 = 7, and EDI points one past it, not at it.
    EXPECT_EQ(regs.ecx, 7u);
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(regs.edi, 0x3003u);

    // Not found: runs out, ZF = 0.
    const u32 dwords[] = {1, 2, 3};
    std::memcpy(guest_ptr(0x4000), dwords, sizeof dwords);
    regs.eax = 4;
    regs.edi = 0x4000;
    regs.ecx = 3;
    scas(4, string_prefix_repne, 0);
    EXPECT_EQ(regs.ecx, 0u);
    EXPECT_EQ(regs.zf, 0);
    EXPECT_EQ(regs.cf, 0);  // 4 - 3
    EXPECT_EQ(regs.edi, 0x400Cu);

    // repe scasb skipping spaces backwards.
    std::memcpy(guest_ptr(0x5000), "ab   ", 5);
    regs.eax = ' ';
    regs.df = 1;
    regs.edi = 0x5004;
    regs.ecx = 5;
    scas(1, string_prefix_repe, 0);
    // Three spaces and then 'b' at 0x5001 are compared, four of five elements, and EDI stops one
    // below the 'b'.
    EXPECT_EQ(regs.ecx, 1u);
    EXPECT_EQ(regs.zf, 0);
    EXPECT_EQ(regs.edi, 0x5000u);
}

TEST_F(string_ops_test, a_rep_prefix_with_ecx_zero_changes_nothing) {
    // Each byte holds its own low address digit, so an element moved or stored by mistake would
    // change the 4 at 0x1004: movs would put 0 there and stos 0x44.
    for (u8 b = 0; b < 16; ++b) *guest_ptr(0x1000 + b) = b;
    const string_call calls[] = {
        {string_kind::cmps, 1, string_prefix_repe, 0, 0x3F},
        {string_kind::cmps, 4, string_prefix_repne, 0, 0},
        {string_kind::scas, 2, string_prefix_repe, 0, 0x3F},
        {string_kind::scas, 1, string_prefix_repne, 0, 0},
        {string_kind::movs, 4, 1, 0, 0},
        {string_kind::movs_down, 2, 1, 0, 0},
        {string_kind::lods, 2, 1, 0, 0},
        {string_kind::stos, 1, 1, 0, 0},
        {string_kind::outs, 1, 1, 0, 0},
    };
    for (const string_call& c : calls) {
        guest_registers start{};
        start.eax = 0x11223344;
        start.esi = 0x1000;
        start.edi = 0x1004;
        start.edx = 0x3C8;
        // A compare of these operands would find a difference and clear ZF, so the flags still set
        // show that none took place.
        start.cf = start.zf = start.pf = 1;
        regs = start;
        run_string_call(c);
        expect_same_registers(regs, start, describe(c));
        EXPECT_EQ(*guest_ptr(0x1004), 4) << describe(c);
    }
    EXPECT_TRUE(port_writes.empty());
}

// ---- moves and fills -------------------------------------------------------

TEST_F(string_ops_test, moves_and_fills_over_plain_memory) {
    // rep movsb into its own tail repeats the first byte.
    for (u8 b = 0; b < 9; ++b) *guest_ptr(0x1000 + b) = static_cast<u8>(0x40 + b);
    regs.esi = 0x1000;
    regs.edi = 0x1001;
    regs.ecx = 8;
    // Each byte is read after the one before it has been written, so 0x40 spreads through the
    // range. A move that kept the source values, like memmove, would give 0x40, 0x40, 0x41 and so
    // on, so this overlap must act element by element.
    movs(1, 1, 0);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(*guest_ptr(0x1000 + i), 0x40) << i;
    EXPECT_EQ(regs.esi, 0x1008u);
    EXPECT_EQ(regs.edi, 0x1009u);
    EXPECT_EQ(regs.ecx, 0u);

    // rep movsd downwards.
    const u32 source[] = {1, 2, 3, 4};
    std::memcpy(guest_ptr(0x2000), source, sizeof source);
    regs.df = 1;
    regs.esi = 0x200C;
    regs.edi = 0x300C;
    regs.ecx = 4;
    movs(4, 1, 0);
    u32 copied[4];
    std::memcpy(copied, guest_ptr(0x3000), sizeof copied);
    EXPECT_EQ(std::memcmp(copied, source, sizeof source), 0);
    EXPECT_EQ(regs.esi, 0x1FFCu);
    EXPECT_EQ(regs.edi, 0x2FFCu);

    // rep stosd of a pattern, and the segment bases of both sides.
    regs.df = 0;
    regs.eax = 0x12345678;
    regs.edi = 0x100000;
    regs.ecx = 4;
    stos(4, 1);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(mem_read32(0x100000 + 4 * i), 0x12345678u);
    EXPECT_EQ(mem_read32(0x100010), 0u);
    EXPECT_EQ(regs.edi, 0x100010u);

    regs.es_base = 0x200000;
    regs.esi = 0x10;
    regs.edi = 0x20;
    regs.ecx = 2;
    movs(4, 1, 0x0FFFF0);  // from 0x100000 to 0x200020
    EXPECT_EQ(mem_read32(0x200020), 0x12345678u);
    EXPECT_EQ(mem_read32(0x200024), 0x12345678u);
    EXPECT_EQ(regs.esi, 0x18u);
    EXPECT_EQ(regs.edi, 0x28u);

    // lods keeps the bytes of EAX above the element.
    regs.eax = 0xAABBCCDD;
    regs.esi = 0x2000;
    regs.ecx = 3;
    lods(2, 1, 0);
    EXPECT_EQ(regs.eax, 0xAABB0002u);  // the third word: the low half of source[1]
    EXPECT_EQ(regs.esi, 0x2006u);
}

// Lengths around the sizes where the block paths change how they store: the
// small stores of 2, 4, 8, 16 and 32 bytes, the 64-byte limit of the inline
// paths, and longer blocks that go through the library.
std::vector<u32> block_lengths_near_the_boundaries() {
    std::vector<u32> lengths;
    for (u32 n = 1; n <= 72; ++n) lengths.push_back(n);
    for (u32 n : {124u, 127u, 128u, 129u, 132u, 1021u, 1022u, 1024u, 1026u, 1028u}) lengths.push_back(n);
    return lengths;
}

TEST_F(string_ops_test, block_fills_match_the_elements_at_every_length_and_alignment) {
    // The canary bytes below and above the filled range show a store that goes too far: the range
    // ends at offset 32 + 3 + 1028 = 1063 at most, well inside the 2048 bytes compared.
    constexpr u32 area = 0x100000, canary = 0xEE;
    for (u32 size : {1u, 2u, 4u})
        for (u32 value : {0x12345678u, 0x5A5A5A5Au, 0x00000000u})
            for (u32 length : block_lengths_near_the_boundaries())
                for (u32 misalignment = 0; misalignment < 4; ++misalignment)
                    for (u8 down : {0, 1}) {
                        if (length % size != 0) continue;
                        const u32 low = area + 32 + misalignment;
                        std::memset(guest_ptr(area), canary, 2048);
                        regs = guest_registers{};
                        regs.eax = value;
                        regs.df = down;
                        regs.ecx = length / size;
                        regs.edi = down ? low + length - size : low;
                        stos(size, 1);
                        const std::string what = "size " + std::to_string(size) + " value " + std::to_string(value) +
                                                 " length " + std::to_string(length) + " at +" +
                                                 std::to_string(misalignment) + (down ? " down" : " up");
                        std::vector<u8> expected(2048, canary);
                        // Byte i of the range is byte i % size of the value, low byte first, in
                        // either direction: 0x12345678 in words gives 78 56 78 56.
                        for (u32 i = 0; i < length; ++i)
                            expected[low - area + i] = static_cast<u8>(value >> (8 * (i % size)));
                        ASSERT_EQ(std::memcmp(guest_ptr(area), expected.data(), expected.size()), 0) << what;
                        EXPECT_EQ(regs.edi, down ? low - size : low + length) << what;
                        EXPECT_EQ(regs.ecx, 0u) << what;
                    }
}

TEST_F(string_ops_test, block_moves_match_memmove_at_every_length_and_overlap) {
    constexpr u32 area = 0x100000;
    std::vector<u8> before(8192);
    for (u32 i = 0; i < before.size(); ++i) before[i] = static_cast<u8>(i * 37 + 11);
    for (u32 size : {1u, 2u, 4u})
        for (u32 length : block_lengths_near_the_boundaries())
            for (u32 distance : {0u, 1u, 4u, 15u, 16u, 33u, 2048u})  // between the ranges' starts
                for (u8 down : {0, 1})
                    for (u32 es_base : {0u, 0x40000u}) {  // the flat ES the programs use, and another
                        if (length % size != 0) continue;
                        // Upwards the destination lies below the source, downwards
                        // above it: the overlaps a block move gives exactly.
                        const u32 source = area + 1024 + (down ? 0 : distance);
                        const u32 destination = area + 1024 + (down ? distance : 0);
                        std::memcpy(guest_ptr(area), before.data(), before.size());
                        regs = guest_registers{};
                        regs.df = down;
                        regs.es_base = es_base;
                        regs.ecx = length / size;
                        regs.esi = down ? source + length - size : source;
                        // Taking es_base off keeps the linear destination the same for both bases,
                        // so both must give the same bytes.
                        regs.edi = (down ? destination + length - size : destination) - es_base;
                        movs(size, 1, 0);
                        const std::string what = "size " + std::to_string(size) + " length " + std::to_string(length) +
                                                 " distance " + std::to_string(distance) + (down ? " down" : " up") +
                                                 " ES base " + std::to_string(es_base);
                        std::vector<u8> expected = before;
                        // Copying from the untouched bytes states what the move must give: with
                        // these overlaps an element is read before a store reaches it. Upwards, 72
                        // bytes with a distance of 16 overlap by 56, and each store lands 16 bytes
                        // below the read position.
                        std::memmove(&expected[destination - area], &before[source - area], length);
                        ASSERT_EQ(std::memcmp(guest_ptr(area), expected.data(), expected.size()), 0) << what;
                        EXPECT_EQ(regs.esi, down ? source - size : source + length) << what;
                        EXPECT_EQ(regs.edi + es_base, down ? destination - size : destination + length) << what;
                        EXPECT_EQ(regs.ecx, 0u) << what;
                    }
}

// Ranges that end or begin exactly at an edge of the block path (the VGA
// window, 64 MiB) and one byte further. A range within plain memory is filled
// and moved whole; one byte over the edge sends that byte to the VGA or, past
// 64 MiB, to the bottom of guest memory (a byte) or into the spare bytes (the
// last dword, one access at its masked start).
TEST_F(string_ops_test, block_paths_stop_exactly_at_the_window_and_at_64_mib) {
    struct edge_case {
        u32 low;           // lowest byte of the 64-byte range
        u32 window_bytes;  // of them in the VGA window
    };
    // Pairs of starts a byte apart. 0x9FFC0 + 64 ends at 0xA0000, where the window starts, so
    // 0x9FFC1 puts one byte into it; 0xBFFFF is the window's last byte and 0xC0000 the first after
    // it. The last two pairs do the same at 64 MiB and at 4 GiB, both of which fold to the bottom
    // of guest memory.
    const edge_case cases[] = {{0x9FFC0, 0},   {0x9FFC1, 1},   {0xBFFFF, 1},    {0xC0000, 0},
                               {0x3FFFFC0, 0}, {0x3FFFFC1, 0}, {0xFFFFFFC0, 0}, {0xFFFFFFC1, 0}};
    constexpr u32 length = 64, source = 0x300000;
    u8* const spare = guest_memory_base + guest_memory_size;
    for (const edge_case& e : cases)
        for (u32 size : {1u, 4u})
            for (bool move : {false, true})
                for (u8 down : {0, 1}) {
                    const std::string what = std::to_string(e.low) + (move ? " movs " : " stos ") +
                                             std::to_string(size) + (down ? " down" : " up");
                    // Source bytes 0x80 to 0xBF are all different and not 0, so they stand out
                    // against the cleared bottom and spare bytes.
                    for (u32 i = 0; i < length; ++i) *guest_ptr(source + i) = static_cast<u8>(0x80 + i);
                    // Cleared for each case, since an earlier one may have stored past the end or
                    // wrapped to the bottom.
                    std::memset(spare, 0, guest_memory_spare);
                    std::memset(guest_memory_base, 0, 16);
                    reset_vga_recorder();
                    regs = guest_registers{};
                    regs.eax = 0x83828180;  // what movs copies into the first element
                    regs.df = down;
                    regs.ecx = length / size;
                    regs.esi = down ? source + length - size : source;
                    regs.edi = down ? e.low + length - size : e.low;
                    if (move)
                        movs(size, 1, 0);
                    else
                        stos(size, 1);
                    const auto expected_byte = [&](u32 i) { return static_cast<u8>(0x80 + (move ? i : i % size)); };
                    EXPECT_EQ(vga_accesses.size(), e.window_bytes) << what;
                    for (const vga_access& a : vga_accesses) {
                        EXPECT_TRUE(a.write) << what;
                        EXPECT_EQ(a.value, expected_byte(a.address - e.low)) << what;
                    }
                    std::vector<u8> bottom(16, 0), behind(guest_memory_spare, 0);
                    for (u32 i = 0; i < length; ++i) {
                        if (touches_vga_window(e.low + i, 1)) continue;
                        // Each element is one access at its masked start.
                        const u32 element = e.low + (i & ~(size - 1));
                        // The mask goes on the element's start, not on each byte. From 0x3FFFFC1,
                        // byte 63 lies at 64 MiB: as a byte element it folds to offset 0, but as
                        // the end of the dword at 0x3FFFFFD it goes to offset 0x4000000, the first
                        // spare byte.
                        const u32 offset = (element & guest_address_mask) + (i & (size - 1));
                        if (offset < 16) bottom[offset] = expected_byte(i);
                        if (offset >= guest_memory_size) behind[offset - guest_memory_size] = expected_byte(i);
                        EXPECT_EQ(guest_memory_base[offset], expected_byte(i)) << what << " byte " << i;
                    }
                    EXPECT_EQ(std::memcmp(guest_memory_base, bottom.data(), 16), 0) << what;
                    EXPECT_EQ(std::memcmp(spare, behind.data(), guest_memory_spare), 0) << what;
                    EXPECT_EQ(regs.ecx, 0u) << what;
                    EXPECT_EQ(regs.edi, down ? e.low - size : e.low + length) << what;
                }
}

// ---- the VGA window --------------------------------------------------------

std::vector<vga_access> writes_of(u32 first, std::initializer_list<u8> values) {
    // Addresses go up by one per value, as the bytes of an element reach the VGA in ascending
    // order whatever DF is.
    std::vector<vga_access> list;
    for (u8 v : values) list.push_back({true, first++, v});
    return list;
}

TEST_F(string_ops_test, rep_stos_into_the_window_writes_every_byte_in_order) {
    regs.eax = 0x12345678;
    regs.edi = 0xA0000;
    regs.ecx = 4;
    stos(4, 1);
    std::vector<vga_access> expected;
    for (u32 i = 0; i < 4; ++i)
        for (vga_access a : writes_of(0xA0000 + 4 * i, {0x78, 0x56, 0x34, 0x12})) expected.push_back(a);
    EXPECT_EQ(vga_accesses, expected);

    // Downwards across the window's start: elements descend, bytes ascend.
    reset_vga_recorder();
    regs.df = 1;
    regs.eax = 0xBBAA;
    regs.edi = 0xA0002;
    // Words at 0xA0002, 0xA0000 and 0x9FFFE: the first two are in the window, the third lies just
    // below it and shows up in guest memory only.
    regs.ecx = 3;
    stos(2, 1);
    expected = writes_of(0xA0002, {0xAA, 0xBB});
    for (vga_access a : writes_of(0xA0000, {0xAA, 0xBB})) expected.push_back(a);
    EXPECT_EQ(vga_accesses, expected);
    EXPECT_EQ(*guest_ptr(0x9FFFE), 0xAA);
    EXPECT_EQ(*guest_ptr(0x9FFFF), 0xBB);
    EXPECT_EQ(regs.edi, 0x9FFFCu);

    // Upwards across the window's end: only window bytes reach the VGA.
    reset_vga_recorder();
    regs.df = 0;
    regs.eax = 0x44332211;
    // The dword at 0xBFFFD has three bytes in the window and its last, 44h, at 0xC0000; the next
    // dword follows at 0xC0001, hence 44 11 22 33 in memory.
    regs.edi = 0xBFFFD;
    regs.ecx = 2;
    stos(4, 1);
    EXPECT_EQ(vga_accesses, writes_of(0xBFFFD, {0x11, 0x22, 0x33}));
    EXPECT_EQ(mem_read32(0xC0000), 0x33221144u);  // last byte of the first element, then the second
    // Guest memory under the window keeps its 0: those bytes went to the VGA alone.
    EXPECT_EQ(*guest_ptr(0xBFFFD), 0);
}

TEST_F(string_ops_test, window_elements_are_read_then_written_one_element_at_a_time) {
    for (u32 i = 0; i < 8; ++i) vga_recorder_bytes[i] = static_cast<u8>(0x10 + i);
    regs.esi = 0xA0000;
    regs.edi = 0xA0010;
    regs.ecx = 2;
    movs(4, 1, 0);
    std::vector<vga_access> expected;
    // On a VGA a read loads the latches that a following write may use, so reading ahead or
    // storing in blocks could change the picture. The accesses must come as four reads, four
    // writes, and the same again.
    for (u32 k = 0; k < 2; ++k) {
        for (u32 i = 0; i < 4; ++i) expected.push_back({false, 0xA0000 + 4 * k + i, static_cast<u8>(0x10 + 4 * k + i)});
        for (u32 i = 0; i < 4; ++i) expected.push_back({true, 0xA0010 + 4 * k + i, static_cast<u8>(0x10 + 4 * k + i)});
    }
    EXPECT_EQ(vga_accesses, expected);

    // A source straddling the window's start, into plain memory.
    reset_vga_recorder();
    const u8 bytes[] = {1, 2, 3, 4, 5, 6};
    // The fourth byte goes to the recorder, because the second word takes its low byte from
    // 0x9FFFF and its high byte from 0xA0000. Just that one byte may show up as a VGA access.
    std::memcpy(guest_ptr(0x9FFFD), bytes, 3);  // 0x9FFFD-0x9FFFF
    vga_recorder_bytes[0] = 4;
    regs.esi = 0x9FFFD;
    regs.edi = 0x200000;
    regs.ecx = 2;
    movs(2, 1, 0);  // element 2 straddles the window's start
    EXPECT_EQ(vga_accesses, (std::vector<vga_access>{{false, 0xA0000, 4}}));
    EXPECT_EQ(std::memcmp(guest_ptr(0x200000), bytes, 4), 0);

    // cmps reads the source element before the destination element.
    reset_vga_recorder();
    vga_recorder_bytes[0x100] = 7;
    vga_recorder_bytes[0x200] = 7;
    regs.esi = 0xA0100;
    regs.edi = 0xA0200;
    regs.ecx = 1;
    cmps(1, string_prefix_repe, 0, 0);
    EXPECT_EQ(vga_accesses, (std::vector<vga_access>{{false, 0xA0100, 7}, {false, 0xA0200, 7}}));
    EXPECT_EQ(regs.zf, 1);

    // Every lods element is read, though only the last one stays.
    reset_vga_recorder();
    vga_recorder_bytes[2] = 0x12;
    regs.esi = 0xA0000;
    regs.ecx = 3;
    lods(1, 1, 0);
    EXPECT_EQ(vga_accesses.size(), 3u);
    EXPECT_EQ(lo8(regs.eax), 0x12);
}

// ---- outs ------------------------------------------------------------------

TEST_F(string_ops_test, rep_outs_sends_every_element_to_the_port_in_order) {
    std::vector<port_write> expected;
    for (u32 i = 0; i < 20; ++i) {
        // For i = 1 the pair is 0x4101, stored low byte first.
        const u16 pair = static_cast<u16>(i | (0x40 + i) << 8);  // CRTC index, then its value
        mem_write16(0x6000 + 2 * i, pair);
        expected.push_back({2, 0x3D4, pair});
    }
    // The upper half of EDX is set to show that only DX names the port.
    regs.edx = 0xFFFF03D4;
    regs.esi = 0x6000;
    regs.ecx = 20;
    outs(2, 1, 0);
    EXPECT_EQ(port_writes, expected);
    EXPECT_EQ(regs.ecx, 0u);
    EXPECT_EQ(regs.esi, 0x6028u);

    // Single outsb and outsd, the byte read through the window.
    reset_port_recorder();
    vga_recorder_bytes[5] = 0x3F;
    mem_write32(0x7000, 0xCAFEBABE);
    regs.edx = 0x3C9;
    regs.esi = 0xA0005;
    outs(1, 0, 0);
    regs.esi = 0x7000;
    outs(4, 0, 0);
    EXPECT_EQ(port_writes, (std::vector<port_write>{{1, 0x3C9, 0x3F}, {4, 0x3C9, 0xCAFEBABE}}));
    EXPECT_EQ(regs.esi, 0x7004u);
    EXPECT_EQ(vga_accesses, (std::vector<vga_access>{{false, 0xA0005, 0x3F}}));
}

}  // namespace
