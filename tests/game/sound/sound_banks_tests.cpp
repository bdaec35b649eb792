// The sound banks over the real file loader and DOS on C:: bank files made
// here (a 2048-byte header and samples that sox makes as signed 8-bit mono at
// 15360 Hz) loaded whole into their buffers, the bank name cut at a space or
// after 8 characters, images that would run past a sample buffer refused,
// the round set-up's reloads by name hash as the DOS layer's trace shows
// them, the GUS conversion and upload, the linear resampler, and bank files
// shorter than their header refused by the resampling loader, which takes
// no more of a file than it holds whatever its packed header claims.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/clock_freeze_stack.h"
#include "game/link/entries.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "game/system/staging_buffer.h"
#include "host/core/log.h"
#include "runtime/entries.h"
#include "tests/game/sound/bank_files.h"
#include "tests/game/sound/sound_doubles.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/packer.h"
#include "tests/support/runtime_doubles.h"

namespace {
using namespace krnx;
namespace sds = sound_driver_state;

// Drives the guest's bank routines with values in guest registers and judges them by what is left
// in guest memory, in the registers and in the captured log. The fixture maps a temporary game
// folder as C:, writes the strings and pointers that the loaders look up, and gives the guest four
// sample buffers laid end to end from 0x1000000. Tests write bank files into that folder, load
// them, then compare buffers with the images made on the host. Snapshots and fill patterns show
// writes that land outside the expected ranges, and doubles stand in for the message, free and
// upload routines.
constexpr u32 buffer_address(u32 i) { return 0x1000000 + sds::sample_buffer_size * i; }
// The buffers are 0xC0000 bytes each, so the fourth ends at 0x1300000 and this at 0x1310000. The
// 64 KiB between them act as a guard area where an overrun of the last buffer shows up.
constexpr u32 heap_end = buffer_address(4) + 0x10000;  // what follows the last buffer
constexpr u32 name_address = 0x500000;

class bank_test : public game_fixture {
protected:
    // The base set-up comes first because the guest memory writes below need its machine. The
    // drives must be mapped before a load, since the prefix and suffix written here turn a name
    // such as ALPHA into C:\SND\ALPHA.BNK.
    void SetUp() override {
        game_fixture::SetUp();
        map_drives(folders.game, folders.save);
        make_folders(folders.game + "/SND");
        write_guest_string(file_loader_strings::read_mode, "rb");
        write_guest_string(packed_file::magic_string, "PACK");
        mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
        write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
        write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
        for (u32 i = 0; i < 4; ++i) mem_write32(sds::sample_buffer_table + 4 * i, buffer_address(i));
        // A value other than zero is what lets load_sound_bank go to the disk; tests that want no
        // Sound Blaster set it back to 0.
        mem_write32(sb_state::sb_in_use, 0x220);
        saved_level = log_level;
        // The names of opened files are read from the DOS trace in the log, so the level is set
        // for the whole fixture and the former one put back in TearDown.
        log_level = 2;
    }
    void TearDown() override {
        log_level = saved_level;
        unmap_drives();
        game_fixture::TearDown();
    }
    // Writes the bank file NAME.BNK; its image.
    std::vector<u8> make_bank(const std::string& name, const std::vector<std::string>& tones) {
        // A tone's length fixes its sample's size at 15360 bytes a second: 0.05 s gives 768 bytes
        // and 0.02 s gives 307, the fraction dropped. The returned image is what a buffer must
        // hold after the load.
        std::vector<std::vector<u8>> samples;
        for (const std::string& effects : tones) samples.push_back(sox_tone(folders.root, effects));
        const std::vector<u8> image = bank_image(samples);
        save_bytes(folders.game + "/SND/" + name + ".BNK", image);
        return image;
    }
    // load_sound_bank(buffer, name address); the status if the program ended.
    std::optional<u32> load(u32 buffer, u32 name) {
        regs.eax = buffer;
        regs.edx = name;
        return run_until_exit(load_sound_bank);
    }
    // The bank files the DOS layer opened since the capture began, in order, once each in a row.
    std::vector<std::string> opened() const {
        std::vector<std::string> names;
        for (const std::string& line : capture.lines()) {
            const auto at = line.find("dos open \"C:\\SND\\");
            if (at == std::string::npos) continue;
            // The text searched for is 17 characters long, so the name starts at at + 17 and runs
            // up to the closing quote.
            const std::string name = line.substr(at + 17, line.find('"', at + 17) - at - 17);
            // One load may open its file more than once, as for a size query before the read, so
            // repeats in a row count as one. A name that comes back after a different one is
            // listed again.
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    }
    std::vector<u8> buffer_bytes(u32 i, std::size_t n) const {
        return read_guest_bytes(buffer_address(i), static_cast<u32>(n));
    }

    temp_folders folders;
    stream_doubles streams;
    message_doubles messages;
    log_capture capture;
    u32 saved_level = 0;
};

TEST_F(bank_test, a_bank_file_lands_whole_in_its_buffer_named_by_at_most_8_characters) {
    const std::vector<u8> alpha = make_bank("ALPHA", {"0.05 sine 440", "0.02 square 1000"});
    const std::vector<u8> longname = make_bank("LONGNAME", {"0.03 sine 300"});
    const std::vector<u8> ab = make_bank("AB", {"0.01 sine 2000"});
    // 2048 bytes of header, then 768 for 0.05 s and 307 for 0.02 s. This pins the image size
    // before it is used as the yardstick for the loads.
    ASSERT_EQ(alpha.size(), 2048u + 768 + 307);
    struct row {
        const char* what;
        std::string name;
        u32 buffer;
        const std::vector<u8>* image;
        const char* file;
    };
    // The first name is built with an explicit length so that its zero padding is kept; built from
    // the literal alone it would end at the first zero. The buffers are taken out of order, which
    // shows that the index in EAX picks the buffer.
    const row rows[] = {
        {"a team's bank name", std::string("ALPHA\0\0\0\0\0", 10), 2, &alpha, "ALPHA.BNK"},
        {"nine characters", "LONGNAMEX", 1, &longname, "LONGNAME.BNK"},
        {"an unterminated directory entry", "LONGNAMEZZZZ", 3, &longname, "LONGNAME.BNK"},
        {"cut at a space", "AB CD", 0, &ab, "AB.BNK"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Two rows open LONGNAME.BNK, so the search below starts at the lines logged from here on.
        // Otherwise the second of them would be satisfied by the first one's open.
        const std::size_t from = capture.lines().size();
        write_guest_bytes(name_address, r.name);
        // Ends the name right after its last byte, so that the rest of a longer name from an
        // earlier row is not taken as part of it.
        mem_write8(name_address + static_cast<u32>(r.name.size()), 0);
        EXPECT_FALSE(load(r.buffer, name_address));
        // EDX is left out on purpose: the load may change it, and the round test below relies on
        // load_sound_banks to hide that from its own caller.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(buffer_bytes(r.buffer, r.image->size()), *r.image);
        // A depth of zero means that the clock freezes made during the load were all undone.
        EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
        const std::vector<std::string> lines(capture.lines().begin() + static_cast<std::ptrdiff_t>(from),
                                             capture.lines().end());
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) {
                                   return l.find(std::string("dos open \"C:\\SND\\") + r.file + "\"") !=
                                          std::string::npos;
                               }),
                  lines.end());
    }
    EXPECT_EQ(messages.printf.count(), 0u);
}

TEST_F(bank_test, with_no_card_in_use_no_file_is_touched_but_the_clock_is_held) {
    mem_write32(sb_state::sb_in_use, 0);
    // Both pass through to the real routines and are counted, so the freeze and its matching
    // resume can be seen even though no file is opened.
    pass_through freeze(freeze_game_clock), resume(resume_game_clock);
    write_guest_string(name_address, "ALPHA");
    guest_memory_snapshot snapshot(buffer_address(0), heap_end);
    EXPECT_FALSE(load(0, name_address));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(freeze.count(), 1u);
    EXPECT_EQ(resume.count(), 1u);
    // With no range allowed, a single changed byte from the first buffer to the end of the guard
    // area would be reported.
    EXPECT_EQ(snapshot.writes_outside({}), "");
}

TEST_F(bank_test, a_bank_image_larger_than_a_sample_buffer_is_refused_as_a_missing_bank) {
    std::vector<u8> huge(sds::sample_buffer_size + 1, 0);
    // Marks one byte per 4096 with its page number and leaves the rest zero, so the image packs
    // well. The last byte, at 0xC0000, gets 0xC0; it is the one that does not fit and the one that
    // the fitting image drops.
    for (u32 i = 0; i < huge.size(); i += 4096) huge[i] = static_cast<u8>(i >> 12);
    const std::vector<u8> packed = pack_bytes(huge, "PACK");
    // Without this the packed row could be refused for its packed size, and the test would say
    // nothing about the limit on the unpacked size.
    ASSERT_LE(packed.size(), staging_buffer::size) << "small enough for the loader to unpack";
    const std::vector<u8> fits(huge.begin(), huge.end() - 1);
    struct row {
        const char* what;
        std::vector<u8> file;
        bool refused;
    };
    const row rows[] = {
        {"a plain file of 0xC0001 bytes", huge, true},
        {"a packed file of 0xC0001 bytes", packed, true},
        {"a plain file of exactly 0xC0000 bytes", fits, false},
        {"a packed file of exactly 0xC0000 bytes", pack_bytes(fits, "PACK"), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        save_bytes(folders.game + "/SND/HUGE.BNK", r.file);
        // The image is nearly all zeros, so a fill of 0xEE makes even a zero written to the buffer
        // or the guard area stand out.
        fill_guest_memory(0xEE, buffer_address(3), heap_end - buffer_address(3));
        write_guest_string(name_address, "HUGE");
        // A new set of doubles for each row starts the message count at zero.
        message_doubles fresh;
        guest_memory_snapshot snapshot(buffer_address(3), heap_end);
        const std::optional<u32> ended = load(3, name_address);
        if (r.refused) {
            EXPECT_EQ(ended, 1u);
            ASSERT_EQ(fresh.printf.count(), 1u);
            // The first argument is compared as a guest address, that of the usual message for a
            // file that cannot be opened; the second points to the full path built from the name.
            EXPECT_EQ(fresh.printf.calls()[0].arguments[0], file_loader_strings::cannot_open);
            EXPECT_EQ(read_guest_string(fresh.printf.calls()[0].arguments[1]), "C:\\SND\\HUGE.BNK");
            EXPECT_EQ(snapshot.writes_outside({}), "") << "the buffer and the heap behind it untouched";
        } else {
            EXPECT_FALSE(ended);
            EXPECT_EQ(snapshot.writes_outside({{buffer_address(3), sds::sample_buffer_size}}), "")
                << "nothing behind the buffer";
            EXPECT_EQ(buffer_bytes(3, fits.size()), fits);
        }
        // A refused load ends the program part way through, so its stack and clock freeze are
        // still pending. Both are reset here for the next row.
        regs.esp = program_.initial_esp;
        mem_write32(clock_freeze_stack::depth, 0);
    }
}

TEST_F(bank_test, the_round_set_up_reloads_exactly_the_buffers_whose_bank_name_changed) {
    const std::vector<u8> alpha = make_bank("ALPHA", {"0.04 sine 440"});
    const std::vector<u8> beta = make_bank("BETA", {"0.03 sine 880", "0.01 sine 100"});
    const std::vector<u8> gamma = make_bank("GAMMA", {"0.02 square 600"});
    // The slot table maps buffer to team: slot 0 is team 3 with ALPHA, slot 1 is team 5 with BETA.
    // The spaces after BETA must not reach the file name.
    write_guest_string(bank_name_record::at(3), "ALPHA");
    write_guest_string(bank_name_record::at(5), "BETA    ");
    mem_write32(menu_state_block::slot_team_table, 3);
    mem_write32(menu_state_block::slot_team_table + 4, 5);
    mem_write32(menu_state_block::slot_team_table + 8, 0xFFFFFFFFu);
    mem_write32(chosen_teams::chosen_team_count, 2);
    // Runs one round set-up and returns the bank files it opened. It scans from the log position
    // at its own start, where opened() would also return the files of earlier rounds.
    const auto round = [this] {
        const std::size_t from = capture.lines().size();
        // The marker is what preserved() compares with, so it has to be renewed after a direct
        // load, which sets EDX to a name address.
        regs.edx = register_marker(reg_edx);  // the preview's load leaves EDX changed
        EXPECT_TRUE(call_guest(load_sound_banks));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
        std::vector<std::string> names;
        for (std::size_t i = from; i < capture.lines().size(); ++i) {
            const std::string& line = capture.lines()[i];
            const auto at = line.find("dos open \"C:\\SND\\");
            if (at == std::string::npos) continue;
            const std::string name = line.substr(at + 17, line.find('"', at + 17) - at - 17);
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    };
    using names = std::vector<std::string>;
    EXPECT_EQ(round(), (names{"ALPHA.BNK", "BETA.BNK"})) << "against the hashes the image starts with";
    EXPECT_EQ(buffer_bytes(0, alpha.size()), alpha);
    EXPECT_EQ(buffer_bytes(1, beta.size()), beta);
    // Slot 0 now holds the hash of its bank's name. The next round compares against this, which is
    // why it opens nothing.
    EXPECT_EQ(mem_read32(sds::bank_name_hashes), 0xFC2u) << "ALPHA";

    EXPECT_EQ(round(), names{}) << "unchanged banks read nothing";

    // Renaming team 5's bank changes the hash for slot 1 alone, so GAMMA replaces BETA in buffer 1
    // and ALPHA stays as it was in buffer 0.
    write_guest_string(bank_name_record::at(5), "GAMMA");
    EXPECT_EQ(round(), names{"GAMMA.BNK"});
    EXPECT_EQ(buffer_bytes(1, gamma.size()), gamma);
    EXPECT_EQ(buffer_bytes(0, alpha.size()), alpha);

    // The sound page's preview into buffer 0, which then forgets its hash.
    write_guest_string(name_address, "BETA");
    EXPECT_FALSE(load(0, name_address));
    // Zero does not match ALPHA's hash 0xFC2, so the next round loads slot 0 again. If ALPHA's
    // hash stayed here, the round would keep BETA's samples for team 3.
    mem_write32(sds::bank_name_hashes, 0);
    EXPECT_EQ(round(), names{"ALPHA.BNK"}) << "buffer 0 again although team 0's bank is the same";
    EXPECT_EQ(buffer_bytes(0, alpha.size()), alpha);

    // Two teams with one bank each load their own copy.
    mem_write32(menu_state_block::slot_team_table + 8, 3);
    mem_write32(chosen_teams::chosen_team_count, 3);
    EXPECT_EQ(round(), names{"ALPHA.BNK"});
    EXPECT_EQ(buffer_bytes(2, alpha.size()), alpha);

    mem_write32(chosen_teams::chosen_team_count, 0);
    // Puts a hash in all four slots that would call for a reload if the round looked at them, so
    // an empty result shows that the team count of 0 stops it.
    for (u32 i = 0; i < 4; ++i) mem_write32(sds::bank_name_hashes + 4 * i, 1);
    EXPECT_EQ(round(), names{}) << "no teams, no banks";
    EXPECT_EQ(messages.printf.count(), 0u);
}

TEST_F(bank_test, a_gus_loads_one_bank_into_buffer_0_converts_it_into_buffer_1_and_uploads_that) {
    // No Sound Blaster but 512 KB of GUS memory is the state that sends load_sound_banks down the
    // GUS path.
    mem_write32(sb_state::sb_in_use, 0);
    mem_write32(gus_state::gus_dram_kb, 512);
    const std::vector<u8> delta = make_bank("DELTA", {"1.2 sine 500", "0.5 sine 700"});
    recording_double upload(gus_upload);
    write_guest_string(bank_name_record::at(9), "DELTA");
    // There is no NONE.BNK, and slot 0's team points to it. Choosing the bank by slot instead of
    // by sound_bank_team would therefore show up in the opened files.
    write_guest_string(bank_name_record::at(2), "NONE");
    mem_write32(menu_state_block::sound_bank_team, 9);
    mem_write32(menu_state_block::slot_team_table, 2);
    mem_write32(chosen_teams::chosen_team_count, 1);
    ASSERT_TRUE(call_guest(load_sound_banks));
    EXPECT_EQ(opened(), (std::vector<std::string>{"DELTA.BNK"})) << "only sound_bank_team's bank";
    EXPECT_EQ(buffer_bytes(0, delta.size()), delta);
    EXPECT_EQ(mem_read32(sds::bank_sample_rate), 10240u);
    // The rate falls from 15360 to 10240, so offsets shrink to two thirds: the second sample
    // starts at 18432 * 2 / 3 = 12288 and ends at 26112 * 2 / 3 = 17408.
    EXPECT_EQ(mem_read32(buffer_address(1) + sound_bank::start_table + 4), 18432u * 2 / 3);
    EXPECT_EQ(mem_read32(buffer_address(1) + sound_bank::end_table + 4), (18432u + 7680) * 2 / 3);
    // Output byte 3 lies at source position 3 * 3 / 2 = 4.5 and is expected to equal source byte
    // 4: this conversion drops the fraction and does not blend as resample_linear does.
    EXPECT_EQ(mem_read8(buffer_address(1) + sound_bank::data + 3), delta[sound_bank::data + 4]);
    ASSERT_EQ(upload.count(), 1u);
    EXPECT_EQ(upload.calls()[0].registers.eax, buffer_address(1));
    // The card's memory is passed in bytes, 512 * 1024 = 524288.
    EXPECT_EQ(upload.calls()[0].registers.edx, 512u * 1024);
    EXPECT_EQ(upload.calls()[0].registers.ebx, 0u);
}

TEST_F(bank_test, resample_linear_steps_in_1024ths_of_a_source_sample) {
    const u32 source = 0x600000, destination = 0x680000;
    struct row {
        const char* what;
        std::vector<u8> bytes;
        u32 bytes_given, from, to;
        std::vector<u8> out;
    };
    // In the second row the step is 15360 * 1024 / 10240 = 1536, or 1.5 samples. Position 1.5
    // blends 100 and -100 into 0, position 3 gives 50, and 4.5 blends -128 and 127 into -0.5,
    // rounded down to -1 (FFh). The third row steps by 0.5, and its last output, at 1.5, blends 10
    // with the -10 after the two given bytes, so one byte past the input must be readable.
    const row rows[] = {
        {"equal rates copy", {1, 0x80, 0x7F, 0xFF, 9}, 4, 15360, 15360, {1, 0x80, 0x7F, 0xFF}},
        {"two thirds, blended toward the next byte", {0, 100, 0x9C, 50, 0x80, 0x7F}, 6, 15360, 10240, {0, 0, 50, 0xFF}},
        {"double rate halves each step", {0, 10, 0xF6}, 2, 11025, 22050, {0, 5, 10, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        write_guest_bytes(source, r.bytes.data(), static_cast<u32>(r.bytes.size()));
        fill_guest_memory(0xCC, destination, 16);
        // The target rate is the one argument on the stack; the 4 given to call_guest matches that
        // dword.
        push_arguments({r.to});
        regs.eax = source;
        regs.edx = destination;
        regs.ebx = r.bytes_given;
        regs.ecx = r.from;
        ASSERT_TRUE(call_guest(resample_linear, 4));
        EXPECT_EQ(regs.eax, r.out.size());
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // Reads one byte more than the output and expects the fill value there, so a write past
        // the returned count is caught.
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(r.out.size()) + 1), [&] {
            std::vector<u8> v = r.out;
            v.push_back(0xCC);
            return v;
        }());
    }
    // 32768 bytes at two thirds are 21845.33, and the count returned drops the fraction. The chunk
    // sizes in the next test build on this number.
    push_arguments({10240});
    regs.eax = source;
    regs.edx = destination;
    regs.ebx = 32768;
    regs.ecx = 15360;
    ASSERT_TRUE(call_guest(resample_linear, 4));
    EXPECT_EQ(regs.eax, 21845u);
}

TEST_F(bank_test, a_bank_of_another_rate_is_resampled_chunk_by_chunk_and_its_tables_rebuilt) {
    write_guest_string(sound_driver_strings::resampled_read_mode, "rb");
    // 70000 bytes of samples take two full chunks of 32768 and a remainder, and the border between
    // the two samples falls inside the second chunk.
    std::vector<u8> first(40000), second(30000);
    for (u32 i = 0; i < first.size(); ++i) first[i] = static_cast<u8>(i / 7);
    for (u32 i = 0; i < second.size(); ++i) second[i] = static_cast<u8>(0x40);
    save_bytes(folders.game + "/SND/WIDE.BNK", bank_image({first, second}));
    // The resampling loader takes its destination from here, not from the sample buffer table.
    mem_write32(gus_state::gus_sample_base, buffer_address(2));
    fill_guest_memory(0xCC, buffer_address(2), 0x20000);
    write_guest_string(name_address, "C:\\SND\\WIDE.BNK");
    regs.eax = name_address;
    regs.edx = 15360;
    regs.ebx = 10240;
    ASSERT_FALSE(run_until_exit(load_sound_bank_resampled));
    // Chunks of 32768, 32768 and 4464 bytes: 21845 + 21845 + 2976 bytes.
    const u32 written = 2048 + 21845 + 21845 + 2976 + 255;
    EXPECT_EQ(regs.eax, written);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    const u32 bank = buffer_address(2);
    EXPECT_EQ(mem_read32(bank + sound_bank::start_table), 0u);
    // Table entries are scaled from the original offsets with the fraction dropped: 40000 becomes
    // 26666 and 70000 becomes 46666, which is also the sum of the three output chunks.
    EXPECT_EQ(mem_read32(bank + sound_bank::end_table), 40000u * 2 / 3);
    EXPECT_EQ(mem_read32(bank + sound_bank::start_table + 4), 40000u * 2 / 3);
    EXPECT_EQ(mem_read32(bank + sound_bank::end_table + 4), 70000u * 2 / 3);
    EXPECT_EQ(mem_read32(bank + sound_bank::end_table + 8), 70000u * 2 / 3) << "an empty sample stays empty";
    // A chunk starts again at its own first byte. Carried on from the first chunk, output byte
    // 21845 would lie at source position 32767.5 instead.
    EXPECT_EQ(mem_read8(bank + sound_bank::data + 21845), first[32768]) << "the second chunk from its own start";
    EXPECT_EQ(mem_read8(bank + sound_bank::data + 21845 + 21845 + 100), 0x40);
    EXPECT_EQ(read_guest_bytes(bank + written - 255, 256), [] {
        std::vector<u8> v(255, 0);
        v.push_back(0xCC);
        return v;
    }());

    message_doubles fresh;
    // Only the resampler's own open fails; the size query's opens go through.
    // The double answers that one open itself and runs the real one only for
    // the others, which a pass_through cannot do.
    const recompiled_fn open_for_real = rt_fopen;
    recording_double refuse(rt_fopen, 0, [open_for_real](const recorded_call& call) {
        // Both loaders' mode strings read "rb", so the open to refuse is told apart by the
        // string's address and not by its text.
        if (call.registers.edx == sound_driver_strings::resampled_read_mode) {
            regs.eax = 0;
            return;
        }
        open_for_real();
        regs.esp -= 4;  // the real function removed the return address the double removes too
    });
    regs.eax = name_address;
    regs.edx = 15360;
    regs.ebx = 10240;
    EXPECT_EQ(run_until_exit(load_sound_bank_resampled), 1u);
    ASSERT_EQ(fresh.printf.count(), 1u);
    // This is the resampling loader's own message, unlike the file loader's cannot_open that a
    // missing file gives in the next test.
    EXPECT_EQ(fresh.printf.calls()[0].arguments[0], sound_driver_strings::resampled_cannot_open);
    EXPECT_EQ(fresh.printf.calls()[0].arguments[1], name_address);
}

TEST_F(bank_test, a_bank_file_shorter_than_its_header_is_refused_as_a_missing_bank) {
    write_guest_string(sound_driver_strings::resampled_read_mode, "rb");
    mem_write32(gus_state::gus_sample_base, buffer_address(2));
    write_guest_string(name_address, "C:\\SND\\SHORT.BNK");
    struct outcome {
        std::optional<u32> ended;
        std::vector<u32> message;  // format and argument of each message
        std::string writes;        // guest memory written but the stack and the expected ranges
    };
    // Loads SHORT.BNK with the given contents, or with no file at all for nullopt, and returns how
    // it ended, what was printed and what was written beyond the expected ranges. The old file is
    // removed first, so the missing case really finds none.
    auto load_resampled = [&](const std::optional<std::vector<u8>>& file, std::vector<guest_range> expected = {}) {
        const std::string path = folders.game + "/SND/SHORT.BNK";
        std::remove(path.c_str());
        if (file) save_bytes(path, *file);
        fill_guest_memory(0xCC, buffer_address(2), 0x10000);
        // Stale samples, so that a resampled run past the bank shows.
        fill_guest_memory(0x55, staging_buffer::first, staging_buffer::size);
        message_doubles fresh;
        // Taken after the fills above, so that those do not count as the loader's writes.
        guest_memory_snapshot snapshot;
        regs.eax = name_address;
        regs.edx = 15360;
        // Equal rates make the resampler a plain copy, so the loaded samples can be compared with
        // the file byte for byte.
        regs.ebx = 15360;
        outcome o;
        o.ended = run_until_exit(load_sound_bank_resampled);
        for (const recorded_call& call : fresh.printf.calls())
            o.message.insert(o.message.end(), {call.arguments[0], call.arguments[1]});
        // The loader's own stack use is allowed for, up to 512 bytes below the starting ESP.
        expected.push_back({program_.initial_esp - 512, 512});
        o.writes = snapshot.writes_outside(expected);
        regs.esp = program_.initial_esp;
        return o;
    };
    // The result for a missing file is the reference: the short files below must give the same
    // exit status, the same message and no writes.
    const outcome missing = load_resampled(std::nullopt);
    EXPECT_EQ(missing.ended, 1u);
    EXPECT_EQ(missing.message, (std::vector<u32>{file_loader_strings::cannot_open, name_address}));
    EXPECT_EQ(missing.writes, "");
    const std::vector<u8> bank = bank_image({std::vector<u8>(5000, 0x21)});
    // The bytes of a bank that start with the pack magic and claim 4 MiB.
    const auto claiming = [&](u32 size) {
        std::vector<u8> file(bank.begin(), bank.begin() + size);
        const u32 claimed = 4u << 20;
        std::copy_n("PACK", 4, file.begin() + packed_file::magic);
        for (u32 i = 0; i < 4; ++i) file[packed_file::unpacked_size + i] = static_cast<u8>(claimed >> (8 * i));
        return file;
    };
    struct short_row {
        const char* what;
        std::vector<u8> file;
    };
    // 2047 is the largest length still refused, one byte less than the header; 2048 is accepted
    // below.
    const short_row short_rows[] = {
        {"0 bytes", {}},
        {"100 bytes", std::vector<u8>(bank.begin(), bank.begin() + 100)},
        {"2047 bytes", std::vector<u8>(bank.begin(), bank.begin() + 2047)},
        {"100 bytes with the pack magic, claiming 4 MiB", claiming(100)},
    };
    for (const short_row& r : short_rows) {
        SCOPED_TRACE(r.what);
        const outcome short_file = load_resampled(r.file);
        EXPECT_EQ(short_file.ended, missing.ended);
        EXPECT_EQ(short_file.message, missing.message);
        EXPECT_EQ(short_file.writes, missing.writes);
    }

    // The header alone, and a whole bank, still load.
    for (const u32 size : {2048u, static_cast<u32>(bank.size())}) {
        SCOPED_TRACE(size);
        const outcome whole = load_resampled(std::vector<u8>(bank.begin(), bank.begin() + size));
        EXPECT_FALSE(whole.ended);
        EXPECT_TRUE(whole.message.empty());
        // The file's size plus the 255 zeros of the tail: 2303 for the header alone and 7303 for
        // the whole bank of 7048 bytes.
        EXPECT_EQ(regs.eax, size + 255);
        EXPECT_EQ(read_guest_bytes(buffer_address(2) + sound_bank::data, size - sound_bank::data),
                  std::vector<u8>(bank.begin() + sound_bank::data, bank.begin() + size))
            << "equal rates copy the samples unchanged";
        EXPECT_EQ(mem_read8(buffer_address(2) + size), 0u) << "the zero tail";
    }

    // A file that claims more than it holds loads the bytes it holds.
    const u32 held = 3000;
    const outcome claimed = load_resampled(
        claiming(held), {{buffer_address(2), held + 255}, {staging_buffer::first, held - sound_bank::data}});
    EXPECT_FALSE(claimed.ended);
    EXPECT_TRUE(claimed.message.empty());
    EXPECT_EQ(regs.eax, held + 255);
    EXPECT_EQ(read_guest_bytes(buffer_address(2) + sound_bank::data, held - sound_bank::data),
              std::vector<u8>(bank.begin() + sound_bank::data, bank.begin() + held));
    EXPECT_EQ(claimed.writes, "") << "nothing past the bytes it holds and the tail";
}

TEST_F(bank_test, freeing_the_banks_frees_the_four_buffers_in_order) {
    // The buffers are fixed addresses, not blocks from the guest's heap, so the release is
    // recorded instead of carried out.
    recording_double release(rt_free);
    ASSERT_TRUE(call_guest(free_sound_banks));
    ASSERT_EQ(release.count(), 4u);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(release.calls()[i].registers.eax, buffer_address(i));
    EXPECT_TRUE(preserved({reg_edx}));
}

}  // namespace
