// The mixer sample loader on sample chunks written by the test and read
// through DOS: raw and packed samples with their records and tails, names
// loaded before, damaged chunks refused, the arena exhausted, a name field
// without a zero, the raster colour; and fill_sample_tail.
#include <vector>

#include "host/core/ports.h"
#include "player/sound/mixer_sample_record.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/sound_name_table.h"
#include "tests/player/sound/register_checks.h"
#include "tests/player/sound/sound_file_fixture.h"

namespace {

using namespace zuzi;
namespace record = mixer_sample_record;

// Hands sample chunks built in the test to player_mixer_load_sound_file and checks what each load
// leaves in guest memory. A load checks the header, enters the name, takes a block by moving the
// arena's cursor, reads the samples and only then puts the block in the mixer's sample table, so
// the name count, the cursor and the table entry together tell how far a failed load came. That
// state lasts from one load to the next: tests with several rows call restart() and seed_arena()
// before each, while others load twice on purpose. The last test calls fill_sample_tail directly.
u32 table_entry(u32 index) { return mem_read32(mixer_sample_table::first + 4 * index); }

class mixer_sample_loader_test : public sound_file_fixture {
protected:
    // The loader on the file's first chunk; its EAX, with the contract checked.
    u32 load(const std::string& bytes, u32 packed) {
        return run_chunk_loader(player_mixer_load_sound_file, bytes, {reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp},
                                packed);
    }
};

TEST_F(mixer_sample_loader_test, raw_samples_get_their_record_and_a_tail_that_continues_the_loop) {
    struct row {
        i32 loop_start;
        u32 tail_source_start, tail_period;
    };
    // A loop start equal to the length, 10, means no loop, and the tail then repeats the first
    // sample. With loop start 4 the period is 10 - 4 = 6, so the tail runs through samples 4 to 9
    // again and again; with 0 it repeats the whole sample.
    for (const row r : {row{10, 0, 1}, row{4, 4, 6}, row{0, 0, 10}}) {
        SCOPED_TRACE(r.loop_start);
        restart();
        seed_arena();
        const std::vector<u8> data = raw_samples(10);
        EXPECT_EQ(load(sample_chunk({"bell", r.loop_start, data}), 0), 0u);
        // 48 header bytes and 10 samples have been read, nothing beyond.
        EXPECT_EQ(position, 58u);
        const u32 block = table_entry(0);
        ASSERT_EQ(block, arena);
        const u32 start = block + record::size, end = start + 10;
        EXPECT_EQ(read_guest_bytes(start, 10), data);
        EXPECT_EQ(mem_read32(block + record::sample_start), start);
        EXPECT_EQ(mem_read32(block + record::sample_end), end);
        const bool looped = r.loop_start != 10;
        EXPECT_EQ(mem_read32(block + record::loop_start), looped ? start + static_cast<u32>(r.loop_start) : end);
        // Without a loop the record still gets a valid one: a single byte long, just past the
        // samples, where the tail begins.
        EXPECT_EQ(mem_read32(block + record::loop_end), looped ? end : end + 1);
        const std::vector<u8> tail = read_guest_bytes(end, record::tail_size);
        for (u32 i = 0; i < record::tail_size; ++i)
            ASSERT_EQ(tail[i], data[r.tail_source_start + i % r.tail_period]) << "tail byte " << i;
        // Apart from the samples a block takes 1048 bytes; 10 + 1048 = 1058, and 2 more make it a
        // multiple of 4.
        EXPECT_EQ(mem_read32(sound_arena::cursor), arena + 10 + 1048 + 2) << "rounded up to 4";
        EXPECT_EQ(read_guest_string(sound_name_table::first), "bell");
    }
}

TEST_F(mixer_sample_loader_test, a_packed_sample_is_read_into_its_upper_part_and_decoded_in_place) {
    seed_arena();
    const std::vector<u8> packed = {0x21, 0x43, 0x05};
    // These checks run inside the call because decoding in place overwrites the packed bytes. Five
    // samples need three bytes, read to offset 3 so that the decoder's writes stay behind its
    // reads. They end at offset 6, one past the samples, in room the tail fills afterwards.
    recording_double decode(decode_delta4_samples, 0, [](const recorded_call& call) {
        EXPECT_EQ(call.registers.edx, call.registers.eax + 3);
        EXPECT_EQ(call.registers.ebx, 5u);
        EXPECT_EQ(mem_read8(call.registers.ecx), 0u) << "the running byte starts at 0";
        EXPECT_EQ(read_guest_bytes(call.registers.edx, 3), (std::vector<u8>{0x21, 0x43, 0x05}));
    });
    EXPECT_EQ(load(sample_chunk({"p", 5, packed, true, 5}), 1), 0u);
    ASSERT_EQ(decode.count(), 1u);
    EXPECT_EQ(decode.calls()[0].registers.eax, arena + record::size);
    EXPECT_EQ(position, 48u + 3u);
}

TEST_F(mixer_sample_loader_test, packed_bytes_decode_to_the_running_sums_of_the_image_deltas) {
    seed_arena();
    EXPECT_EQ(load(sample_chunk({"p", 5, {0x21, 0x43, 0x05}, true, 5}), 1), 0u);
    // Deltas 1, 2, 4, 8, 16 of the test image's table; then the tail.
    EXPECT_EQ(read_guest_bytes(arena + record::size, 6), (std::vector<u8>{1, 3, 7, 15, 31, 1}));
}

TEST_F(mixer_sample_loader_test, a_name_already_loaded_returns_0_and_reads_nothing_after_the_header) {
    seed_arena();
    EXPECT_EQ(load(sample_chunk({"bell", 10, raw_samples(10)}), 0), 0u);
    const u32 cursor = mem_read32(sound_arena::cursor);
    // The second chunk has the same name but other samples and another length, so loading it again
    // would change the position, the cursor or the bytes checked below.
    EXPECT_EQ(load(sample_chunk({"bell", 10, raw_samples(20, 0x70)}), 0), 0u);
    EXPECT_EQ(position, 48u);
    EXPECT_EQ(mem_read32(sound_arena::cursor), cursor);
    EXPECT_EQ(read_guest_bytes(arena + record::size, 10), raw_samples(10));
}

TEST_F(mixer_sample_loader_test, damaged_or_foreign_chunks_give_minus_3_and_store_nothing) {
    struct row {
        const char* label;
        std::string bytes;
    };
    // The first row is one byte short of the 48-byte header. In the last, the length plus 1048
    // comes to 0x80000000, the first size that no longer fits a positive 32-bit integer.
    const row rows[] = {
        {"header cut short", sample_chunk({"x", 0, raw_samples(10)}).substr(0, 47)},
        {"foreign signature", sample_chunk({"x", 0, raw_samples(10), false, -1, -1, "SMPX"})},
        {"loop start below 0", sample_chunk({"x", -1, raw_samples(10)})},
        {"loop start past the length", sample_chunk({"x", 11, raw_samples(10)})},
        {"negative length", sample_chunk({"x", 0, raw_samples(10), false, -5})},
        {"block size past 31 bits", sample_chunk({"x", 0, raw_samples(10), false, 0x7fffffff - 1047})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        restart();
        seed_arena();
        EXPECT_EQ(load(r.bytes, 0), static_cast<u32>(-3));
        // All these are refused on the header alone, before the name is entered or a block taken;
        // a chunk that fails later leaves both behind.
        EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
        EXPECT_EQ(mem_read32(sound_arena::cursor), arena);
        EXPECT_EQ(table_entry(0), 0u);
    }
}

TEST_F(mixer_sample_loader_test, a_cut_short_or_empty_sample_fails_after_its_name_and_block) {
    for (const u32 packed : {0u, 1u}) {
        SCOPED_TRACE(packed);
        restart();
        seed_arena();
        std::string bytes = sample_chunk({"cut", 10, raw_samples(10), packed != 0, 10});
        // Four bytes of data are too few either way: ten raw samples need 10 and ten packed ones
        // need 5. The block is 1060 bytes in both cases, as its size goes by the decoded length.
        bytes.resize(48 + 4);
        EXPECT_EQ(load(bytes, packed), static_cast<u32>(-3));
        EXPECT_EQ(mem_read32(sound_name_table::count), 1u);
        EXPECT_EQ(mem_read32(sound_arena::cursor), arena + 1060);
        EXPECT_EQ(table_entry(0), 0u);
    }
    restart();
    seed_arena();
    EXPECT_EQ(load(sample_chunk({"empty", 0, {}}), 0), static_cast<u32>(-3)) << "a read of no bytes counts as not read";
    EXPECT_EQ(mem_read32(sound_name_table::count), 1u);
    EXPECT_EQ(mem_read32(sound_arena::cursor), arena + 1048);
}

TEST_F(mixer_sample_loader_test, without_arena_room_the_result_is_minus_4_with_the_name_entered) {
    EXPECT_EQ(load(sample_chunk({"bell", 10, raw_samples(10)}), 0), static_cast<u32>(-4)) << "no arena";
    EXPECT_EQ(mem_read32(sound_name_table::count), 1u);
    seed_arena(1000);
    // The name is still there from the failed load above, but with no sample in the table it does
    // not count as loaded: the loader tries again instead of returning 0. The block needs 1060
    // bytes, more than the 1000 given.
    EXPECT_EQ(load(sample_chunk({"bell", 10, raw_samples(10)}), 0), static_cast<u32>(-4)) << "too small";
    EXPECT_EQ(table_entry(0), 0u);
}

TEST_F(mixer_sample_loader_test, a_block_past_the_arena_fails_and_every_later_one_too) {
    // 48 header bytes and one sample of the 0x444e5300 claimed: the block
    // alone reaches far past a 64 KiB arena, and a second one would carry
    // the cursor past 2^31.
    const u32 size = 0x10000;
    seed_arena(size);
    const std::string chunk = sample_chunk({"huge", 0x444e5300, {0x5a}, false, 0x444e5300});
    ASSERT_EQ(chunk.size(), 49u);
    // Taken after the arena is set up, so that only what the two loads write is compared. Twice
    // 0x444e5300 is 0x889ca600, which is negative as a signed number; a cursor let run that far
    // could pass for one below the arena's end.
    guest_memory_snapshot snapshot;
    EXPECT_EQ(load(chunk, 0), static_cast<u32>(-4));
    EXPECT_EQ(load(chunk, 0), static_cast<u32>(-4));
    EXPECT_EQ(table_entry(0), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 1u);
    // Besides the arena: the file's name and mode, the streams in the
    // run-time heap, the stack, the cursor and the name.
    EXPECT_EQ(snapshot.writes_outside({{arena, size},
                                       {name_address, 0x200},
                                       {extended_pool_floor, 0x10000},
                                       {program_.initial_esp - 0x100, 0x100},
                                       {sound_arena::cursor, 4},
                                       {sound_name_table::first, sound_name_table::entry_size},
                                       {sound_name_table::count, 4}}),
              "");
}

TEST_F(mixer_sample_loader_test, a_name_field_without_a_zero_is_entered_as_its_first_31_characters) {
    seed_arena();
    const std::string name(32, 'n');
    EXPECT_EQ(load(sample_chunk({name, 10, raw_samples(10)}), 0), 0u);
    EXPECT_EQ(read_guest_string(sound_name_table::first), std::string(31, 'n'));
    // The second load finds the entry only if the name from the file is cut to 31 characters
    // before it is compared, not just when it is stored.
    EXPECT_EQ(load(sample_chunk({name, 10, raw_samples(10)}), 0), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 1u) << "found again";
    EXPECT_EQ(position, 48u);
}

TEST_F(mixer_sample_loader_test, with_the_raster_flag_colour_0_is_yellow_while_loading_and_black_after_every_return) {
    mem_write32(raster_colour_flag, 1);
    // Static because the observer below captures nothing and can reach only variables of static
    // storage; cleared because such a variable outlives a single run of the test.
    static std::vector<u32> dac;
    dac.clear();
    set_port_observer([](u32, u16 port, u32 value) {
        if (port == 0x3c8 || port == 0x3c9) dac.push_back(value);
    });
    seed_arena();
    EXPECT_EQ(load(sample_chunk({"bell", 10, raw_samples(10)}), 0), 0u);
    EXPECT_EQ(load(sample_chunk({"x", 11, raw_samples(10)}), 0), static_cast<u32>(-3));
    set_port_observer(nullptr);
    // Colour index 0 with red 63, green 63, blue 0, then index 0 again with three zeros. The
    // refused second load must add the same eight values, so the way out through an error restores
    // black too.
    const std::vector<u32> one = {0, 63, 63, 0, 0, 0, 0, 0};
    std::vector<u32> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(dac, two);
}

TEST_F(mixer_sample_loader_test, the_tail_copies_the_source_by_its_period) {
    constexpr u32 source = 0x600000, destination = 0x601000;
    write_guest_bytes(source, "abcdefg");
    struct row {
        u32 period;
        i32 count;
        std::string expected;
    };
    // Eight bytes at period 3 end partway through the third copy. Counts of 0 and -2 write
    // nothing, so the count is signed, like the decoder's.
    for (const row& r :
         {row{3, 8, "abcabcab"}, row{7, 7, "abcdefg"}, row{1, 4, "aaaa"}, row{5, 0, ""}, row{5, -2, ""}}) {
        SCOPED_TRACE(r.count);
        fill_guest_memory('.', destination, 16);
        regs.eax = source;
        regs.edx = destination;
        regs.ebx = r.period;
        regs.ecx = static_cast<u32>(r.count);
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(fill_sample_tail));
        EXPECT_TRUE(kept(before, {reg_esi, reg_edi, reg_ebp}));
        // Nine bytes are read, one more than the longest row writes, so at least one dot must be
        // left to show that the copy stopped in time.
        EXPECT_EQ(read_guest_text(destination, 9), r.expected + std::string(9 - r.expected.size(), '.'));
    }
}

}  // namespace
