// load_sound_file over the real loaders and the real streams, with a double
// on the GUS loader that notes where in the stream each sample reaches it
// and answers as the test sets (its load into the card's memory is tested
// with the GUS drivers): files cut inside a header, chunk lengths below 8,
// the devices each chunk kind goes to, an unknown chunk, loader failures,
// the zero arena, and chunk lengths that put the next chunk out of the
// stream's reach.
#include <vector>

#include "player/sound/mixer_sample_table.h"
#include "player/sound/sound_block_table.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_name_table.h"
#include "player/sound/speaker_pattern.h"
#include "tests/player/sound/sound_file_fixture.h"

namespace {

using namespace zuzi;

// Adds two observers to the file fixture: the double on the GUS loader, and a count of the streams
// closed. Both are rebuilt by restart(), which reaches these overrides through the virtual calls,
// so their counts begin again at zero; gus_positions and gus_result are plain members and keep
// their values.
class sound_file_dispatcher_test : public sound_file_fixture {
protected:
    void SetUp() override {
        sound_file_fixture::SetUp();
        gus = std::make_unique<recording_double>(player_gus_load_sound_file, 0, [this](const recorded_call& call) {
            // tell() puts the registers back after its own guest call, so asking for the position
            // does not disturb the loader's answer set on the next line.
            gus_positions.push_back(tell(call.registers.eax));
            regs.eax = gus_result;
        });
        closes = std::make_unique<pass_through>(rt_fclose);
    }
    void TearDown() override {
        // The observers go before the base fixture, in the reverse of the order they were set up.
        closes.reset();
        gus.reset();
        sound_file_fixture::TearDown();
    }
    // Writes the mask and the file afresh on each call, but leaves the arena and the name tables
    // alone, so consecutive loads in one test add to the same state.
    u32 load(const std::string& bytes, u32 mask) {
        mem_write32(sound_active_mask, mask);
        save("FILE.SND", bytes);
        return load_file("FILE.SND");
    }
    std::unique_ptr<recording_double> gus;
    std::unique_ptr<pass_through> closes;
    std::vector<u32> gus_positions;
    u32 gus_result = 0;
};

TEST_F(sound_file_dispatcher_test, files_ending_inside_a_header_or_with_a_short_chunk_length_give_minus_3_closed) {
    seed_arena();
    const std::string whole = block_chunk({"organ", 0, "x"});
    struct row {
        const char* label;
        std::string bytes;
        u32 result;
    };
    // The length field counts the 8 header bytes too, so 8 is the smallest that moves the walk
    // forward: 0 would stay on the same chunk and -8 would step back. The last row ends exactly at
    // the end of the file and so gives 0, like the empty file.
    const row rows[] = {
        {"empty", "", 0},
        {"2 bytes", "BL", static_cast<u32>(-3)},
        {"6 bytes", whole.substr(0, 6), static_cast<u32>(-3)},
        {"a whole chunk and 3 bytes", whole + "BLO", static_cast<u32>(-3)},
        {"length 0", raw_chunk("JUNK", 0, "12345678"), static_cast<u32>(-3)},
        {"length 7", raw_chunk("JUNK", 7, "12345678"), static_cast<u32>(-3)},
        {"length -8", whole + raw_chunk("JUNK", -8, ""), static_cast<u32>(-3)},
        {"length 8", raw_chunk("JUNK", 8, ""), 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // The count runs on across the rows, so each row is measured against its own starting
        // value.
        const u32 before = closes->count();
        EXPECT_EQ(load(r.bytes, 0), r.result);
        EXPECT_EQ(closes->count(), before + 1) << "closed";
    }
    EXPECT_EQ(load_file("MISSING.SND"), static_cast<u32>(-2));
}

TEST_F(sound_file_dispatcher_test, with_no_device_samples_and_patterns_are_skipped_silently_and_blocks_still_load) {
    seed_arena();
    const std::string file = sample_chunk({"bell", 10, raw_samples(10)}) + speaker_chunk({"beep", 0x10000, 3, 0}) +
                             block_chunk({"organ", 3, "xyz"});
    EXPECT_EQ(load(file, 0), 0u);
    EXPECT_EQ(messages.printf.count(), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
    EXPECT_EQ(mem_read32(name_table_b::count), 1u);
    // The block lies at the very start of the arena, which shows that the skipped sample ahead of
    // it took no space.
    EXPECT_EQ(mem_read32(sound_block_table::first), arena);
    EXPECT_EQ(gus->count(), 0u);
}

TEST_F(sound_file_dispatcher_test, each_sample_goes_to_the_mixer_and_then_the_gus_from_its_first_byte) {
    seed_arena();
    // 48 bytes of header and 10 of data make 58, so the second sample must reach the GUS loader at
    // position 58.
    const std::string a = sample_chunk({"bell", 10, raw_samples(10)});
    const std::string b = sample_chunk({"p", 4, {0x21, 0x43}, true});
    EXPECT_EQ(load(a + b, sound_device::gus_mixer | sound_device::gus_voices), 0u);
    // The mixer is active as well, so these positions also show that the stream stands at the
    // chunk's first byte when the GUS loader gets it, whatever the mixer's loader has read.
    EXPECT_EQ(gus_positions, (std::vector<u32>{0, static_cast<u32>(a.size())}));
    ASSERT_EQ(gus->count(), 2u);
    EXPECT_EQ(gus->calls()[0].registers.edx, 0u) << "raw";
    EXPECT_EQ(gus->calls()[1].registers.edx, 1u) << "packed";
    EXPECT_NE(mem_read32(mixer_sample_table::first), 0u);
    EXPECT_NE(mem_read32(mixer_sample_table::first + 4), 0u);
    // 16 alone: the mixer only.
    restart();
    seed_arena();
    EXPECT_EQ(load(a + b, sound_device::sb_mixer), 0u);
    EXPECT_EQ(gus->count(), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 2u);
    // A GUS failure ends the walk with its result.
    gus_result = static_cast<u32>(-4);
    EXPECT_EQ(load(a + b, sound_device::gus_voices), static_cast<u32>(-4));
    EXPECT_EQ(gus->count(), 1u);
}

TEST_F(sound_file_dispatcher_test, a_mixer_failure_stops_the_walk_before_the_gus_loader) {
    seed_arena();
    // Claims 11 samples over 10 bytes of data, while the chunk's length field says 58. The good
    // sample after it would raise the name count if the walk went on.
    const std::string bad = sample_chunk({"bad", 11, raw_samples(10)});
    EXPECT_EQ(
        load(bad + sample_chunk({"bell", 10, raw_samples(10)}), sound_device::gus_mixer | sound_device::gus_voices),
        static_cast<u32>(-3));
    EXPECT_EQ(gus->count(), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
}

TEST_F(sound_file_dispatcher_test, an_unknown_chunk_between_two_samples_prints_one_message) {
    seed_arena();
    // The length of 20 is the 8-byte header and the 12 filler bytes, so the second sample starts
    // right behind them.
    const std::string file = sample_chunk({"one", 10, raw_samples(10)}) + raw_chunk("WHAT", 20, std::string(12, '?')) +
                             sample_chunk({"two", 10, raw_samples(10)});
    EXPECT_EQ(load(file, sound_device::sb_mixer), 0u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], sound_file_strings::unknown_chunk_format);
    EXPECT_EQ(messages.printf.calls()[0].arguments[1], sound_file_strings::sound_file_signature);
    EXPECT_EQ(mem_read32(sound_name_table::count), 2u);
    EXPECT_NE(mem_read32(mixer_sample_table::first + 4), 0u) << "the second sample loaded";
}

TEST_F(sound_file_dispatcher_test, the_next_chunk_is_found_by_the_length_field_alone) {
    seed_arena();
    // The speaker chunk's length covers 8 more bytes than the loader reads.
    std::string speaker = speaker_chunk({"beep", 0x10000, 3, 0, {}, 52 + 12 + 8}) + std::string(8, 'z');
    const std::string file = speaker + block_chunk({"organ", 0, "abc"});
    EXPECT_EQ(load(file, sound_device::speaker), 0u);
    EXPECT_NE(mem_read32(speaker_pattern_table::at(0) + speaker_pattern::first_step), 0u);
    EXPECT_EQ(mem_read32(name_table_b::count), 1u);
    EXPECT_EQ(read_guest_text(mem_read32(sound_block_table::first), 4), player_image::block_signature);
}

// seed_arena is left out on purpose: the arena variables stay as SetUp left them, and that is the
// case tested.
TEST_F(sound_file_dispatcher_test, the_zero_arena_gives_minus_4_except_for_the_speaker) {
    struct row {
        const char* label;
        std::string chunk;
        u32 mask, result;
    };
    const row rows[] = {
        {"sample", sample_chunk({"bell", 10, raw_samples(10)}), sound_device::sb_mixer, static_cast<u32>(-4)},
        {"block", block_chunk({"organ", 0, "x"}), 0, static_cast<u32>(-4)},
        {"speaker", speaker_chunk({"beep", 0x10000, 2, 0}), sound_device::speaker, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // The chunk is given twice, so the speaker row also shows that a second pattern of the
        // same name still gives 0.
        EXPECT_EQ(load(r.chunk + r.chunk, r.mask), r.result);
    }
}

TEST_F(sound_file_dispatcher_test, a_chunk_length_reaching_2_gib_ends_the_walk_as_the_end_of_the_file_does) {
    // A seek to 2^31 or beyond fails and leaves the stream at the chunk's
    // start. The guard: a walk that reads more chunk headers than the file
    // holds is stopped there.
    struct walk_went_round {};
    // The files here hold two chunks, so 100 rt_ftell calls are far more than a walk that ends can
    // need. The counter is captured by reference and set back to zero for each row.
    u32 headers = 0;
    pass_through tells(rt_ftell, [&headers](const recorded_call&) {
        if (++headers > 100) throw walk_went_round{};
    });
    seed_arena();
    const std::string block = block_chunk({"organ", 3, "xyz"});
    struct row {
        const char* label;
        std::string bytes;
        u32 mask, messages;
    };
    // The block in front is 1108 + 3 = 1111 bytes (0x457) and is what carries the target past the
    // limit: 0x457 + 0x7ffffff0 = 0x80000447, whereas from position 0 the same length would stay
    // below 2^31. Only the unknown chunk prints, and just once, so a second visit to it would show
    // in the count.
    const row rows[] = {
        {"an unknown chunk of 0x7ffffff0 bytes after a block", block + raw_chunk("JUNK", 0x7ffffff0, "12345678"), 0, 1},
        {"a skipped sample chunk of 0x7fffffff bytes after a block",
         block + raw_chunk(player_image::raw_sample_signature, 0x7fffffff, "12345678"), 0, 0},
        {"a speaker chunk of 0x7ffffff8 bytes after a block, the speaker off",
         block + raw_chunk(player_image::speaker_signature, 0x7ffffff8, ""), 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        restart();
        seed_arena();
        headers = 0;
        // Taken after the restart, which replaces the close counter. The message doubles are not
        // replaced, so their count carries over from earlier rows and only the difference means
        // anything.
        const u32 closed = closes->count(), printed = messages.printf.count();
        try {
            EXPECT_EQ(load(r.bytes, r.mask), 0u);
        } catch (const walk_went_round&) {
            ADD_FAILURE() << "the walk read the same chunk again and again";
            // The exception leaves the guest code without its returns, so the guest stack pointer
            // is put back by hand before the next row runs.
            regs.esp = program_.initial_esp;
        }
        EXPECT_EQ(closes->count(), closed + 1) << "closed";
        EXPECT_EQ(messages.printf.count() - printed, r.messages);
        EXPECT_EQ(mem_read32(name_table_b::count), 1u) << "the block before it loaded";
    }
}

}  // namespace
