// The file loader over the real DOS services on C: (game folder and save
// folder): packed and plain loads, the size limit of the staging buffer, the
// presence test, short reads, saving, the program's ends, and the game clock
// held across the loads while the real timer keeps running; damaged packed
// files fail the load with nothing unpacked.
#include <map>
#include <string>
#include <vector>

#include "game/link/clock_freeze_stack.h"
#include "game/link/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "game/system/staging_buffer.h"
#include "game/system/timer_state.h"
#include "tests/game/system/file_loader_fixture.h"
#include "tests/support/packer.h"

namespace {

// Back at 0 once each freeze of the game clock has been matched by its release.
u32 freeze_depth() { return mem_read32(clock_freeze_stack::depth); }

// A literal-only packed image of exactly `size` bytes, and its data.
std::pair<std::vector<u8>, std::vector<u8>> literal_image(u32 size) {
    std::vector<u8> token;
    // The 12-byte header and a 3-byte token leave size - 15 bytes of data: 40960 gives 12 + 3 +
    // 40945. For a size whose token takes another number of bytes, the length in the token would
    // not match the data that follows.
    put_length_token(token, size - 15, false);
    const std::vector<u8> data = random_bytes(size - 12 - token.size(), size);
    std::vector<u8> image = {'P', 'A', 'C', 'K'};
    put32(image, pack_checksum_of(data));
    put32(image, static_cast<u32>(data.size()));
    image.insert(image.end(), token.begin(), token.end());
    image.insert(image.end(), data.begin(), data.end());
    return {image, data};
}

TEST_F(file_loader_test, packed_files_unpack_through_the_staging_buffer_whatever_the_magic_case) {
    const std::vector<u8> data = [] {
        std::vector<u8> v;
        // Long runs of one value, broken by 8 changing bytes at the start of each 320. Byte 1400
        // is 2, while byte 1283 is 1 + 1283 cut to a byte, which is 4. The repeats let 60000 bytes
        // pack below the 40960 limit checked further down.
        for (u32 i = 0; i < 60000; ++i) v.push_back(static_cast<u8>(i / 700 + (i % 320 < 8 ? i : 0)));
        return v;
    }();
    for (const char* magic : {"PACK", "pack", "PaCk"}) {
        SCOPED_TRACE(magic);
        std::vector<u8> image = pack_bytes(data, magic);
        ASSERT_LT(image.size(), 40960u);
        write_file(folders.game + "/LAND.PAK", as_text(image));
        EXPECT_EQ(call(krnx::get_unpacked_size, "C:\\LAND.PAK"), data.size());
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(call(krnx::get_file_size, "C:\\land.pak"), image.size());
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));

        // Four bytes more than the file unpacks to, so a copy that runs on past byte 60000 changes
        // the marker behind it.
        fill_guest_memory(0xCC, load_destination, 60004);
        guest_memory_snapshot snapshot(watched_from, watched_end);
        EXPECT_EQ(call(krnx::load_file, "C:\\LAND.PAK", load_destination), 1u);
        EXPECT_FALSE(ended);
        // EDX is left out because it carried the destination into the call instead of its marker.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_bytes(load_destination, 60000), data);
        EXPECT_EQ(read_guest_bytes(load_destination + 60000, 4), std::vector<u8>(4, 0xCC));
        image[packed_file::checksum] = 0;  // the unpacker clears that byte of the image
        // The snapshot below allows any write to the staging buffer, so this comparison is what
        // pins down its contents: the file's image, still there after unpacking.
        EXPECT_EQ(read_guest_bytes(staging_buffer::first, static_cast<u32>(image.size())), image);
        EXPECT_EQ(freeze_depth(), 0u);
        EXPECT_EQ(snapshot.writes_outside({{load_destination, 60000},
                                           {staging_buffer::first, staging_buffer::size},
                                           {clock_freeze_stack::first, 32},
                                           {file_name_address, 64},
                                           {program_.initial_esp - 512, 512}}),
                  "");
    }
    EXPECT_EQ(messages.printf.count(), 0u);
}

TEST_F(file_loader_test, which_files_count_as_packed_and_what_lands_in_the_destination) {
    const auto [limit_image, limit_data] = literal_image(40960);
    ASSERT_EQ(limit_image.size(), 40960u);
    const std::vector<u8> plain = random_bytes(50000, 2);
    // The header takes 12 bytes and four more follow, so the size field's 16 is the file's own
    // length. Such a file is expected to load as plain data, its made-up checksum never causing a
    // failure.
    std::vector<u8> own_size = {'P', 'A', 'C', 'K', 1, 2, 3, 4};
    put32(own_size, 16);
    own_size.insert(own_size.end(), {9, 9, 9, 9});
    struct {
        const char* what;
        std::vector<u8> file;
        u32 unpacked_size;
        std::vector<u8> loaded;
    } const cases[] = {
        {"a packed image of exactly 40960 bytes", limit_image, static_cast<u32>(limit_data.size()), limit_data},
        {"a plain file above 40960 bytes goes straight in", plain, 50000, plain},
        {"the magic with its own size is copied, header and all", own_size, 16, own_size},
        {"an empty file", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(folders.game + "/DATA.BIN", as_text(c.file));
        EXPECT_EQ(call(krnx::get_unpacked_size, "C:\\DATA.BIN"), c.unpacked_size);
        // An empty file makes the load answer 0, but unlike a missing file it does not end the
        // program.
        EXPECT_EQ(call(krnx::load_file, "C:\\DATA.BIN", load_destination), c.file.empty() ? 0u : 1u);
        EXPECT_FALSE(ended);
        EXPECT_EQ(read_guest_bytes(load_destination, static_cast<u32>(c.loaded.size())), c.loaded);
    }
}

TEST_F(file_loader_test, files_shorter_than_the_magic_compare_only_the_bytes_read) {
    for (const char* text : {"", "P", "PA", "PAC"}) {
        SCOPED_TRACE(text);
        // The double counts over the whole test, so each pass measures the difference from here.
        const u32 seeks = streams.fseek.count();
        write_file(folders.game + "/TINY.BIN", text);
        // The stack below ESP holds the rest of the magic, as stale bytes would.
        for (u32 a = program_.initial_esp - 256; a < program_.initial_esp; a += 4) write_guest_bytes(a, "PACK", 4);
        EXPECT_EQ(call(krnx::get_unpacked_size, "C:\\TINY.BIN"), std::string(text).size());
        EXPECT_EQ(streams.fseek.count() - seeks, 1u) << "only the size query seeks";
    }
}

TEST_F(file_loader_test, missing_files_end_the_program_where_the_loader_cannot_go_on) {
    // One byte over the largest packed image that loads, the 40960 bytes of the test above.
    write_file(folders.game + "/HUGE.PAK", as_text(literal_image(40961).first));
    std::vector<u8> bad = packed(std::vector<u8>(3000, 1));
    // Flips the lowest bit of the checksum's second byte, which is 0x100 in the little-endian
    // value. The expected message argument is therefore the checksum stored in the file, not the
    // one worked out from the data.
    bad[packed_file::checksum + 1] ^= 1;
    make_folders(folders.save + "/SAVES");  // in the way of a file of that name
    write_file(folders.game + "/BAD.PAK", as_text(bad));
    struct {
        const char* what;
        recompiled_fn* function;
        const char* name;
        // The guest address of the format string expected as printf's first argument; the field
        // after it is the value printed with it, either the file name's address or the checksum.
        u32 message;
        u32 message_argument;
    } const cases[] = {
        {"load of a missing file", &krnx::load_file, "C:\\NONE.PAK", file_loader_strings::cannot_open,
         file_name_address},
        {"size of a missing file", &krnx::get_file_size_or_exit, "C:\\NONE.PAK", file_loader_strings::cannot_open,
         file_name_address},
        {"unpacked size of a missing file", &krnx::get_unpacked_size, "C:\\NONE.PAK", file_loader_strings::cannot_open,
         file_name_address},
        {"packed image above 40960 bytes", &krnx::load_file, "C:\\HUGE.PAK", file_loader_strings::packed_too_large,
         file_name_address},
        {"bad checksum", &krnx::load_file, "C:\\BAD.PAK", packed_file::checksum_message,
         pack_checksum_of(std::vector<u8>(3000, 1)) ^ 0x100},
        {"a file that cannot be created", &krnx::save_file, "C:\\SAVES", file_loader_strings::cannot_create,
         file_name_address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New doubles for each case, so the single printf counted below belongs to this case
        // alone.
        message_doubles fresh;
        // One call shape serves all the routines: load_file takes EDX as its destination, while
        // save_file takes EDX as the source and EBX as the byte count.
        call(*c.function, c.name, load_destination, 16);
        EXPECT_EQ(ended, 1u);
        ASSERT_EQ(fresh.printf.count(), 1u);
        EXPECT_EQ(fresh.printf.calls()[0].arguments[0], c.message);
        EXPECT_EQ(fresh.printf.calls()[0].arguments[1], c.message_argument);
        // The program ended in the middle of a routine, which leaves the stack pointer and
        // possibly a clock freeze behind. Both are put back so that the next case starts level.
        regs.esp = program_.initial_esp;
        mem_write32(clock_freeze_stack::depth, 0);
    }
    EXPECT_EQ(snapshot_tree(folders.save), (std::map<std::string, std::string>{{"SAVES", "<folder>"}}))
        << "nothing created";
}

TEST_F(file_loader_test, quiet_queries_and_reads_answer_0) {
    write_file(folders.game + "/TEN.BIN", "0123456789");
    mem_write32(timer_state::game_clock, 321);
    struct {
        const char* what;
        recompiled_fn* function;
        const char* name;
        u32 count;
        u32 result;
        const char* loaded;
    } const cases[] = {
        {"present", &krnx::data_file_exists, "C:\\TEN.BIN", 0, 1, ""},
        {"absent", &krnx::data_file_exists, "C:\\NONE.BIN", 0, 0, ""},
        {"size of an absent file", &krnx::get_file_size, "C:\\NONE.BIN", 0, 0, ""},
        {"read of an absent file", &krnx::read_file, "C:\\NONE.BIN", 4, 0, ""},
        {"read short of the file", &krnx::read_file, "C:\\TEN.BIN", 4, 1, "0123"},
        {"read of the whole file", &krnx::read_file, "C:\\TEN.BIN", 10, 1, "0123456789"},
        {"read past the end", &krnx::read_file, "C:\\TEN.BIN", 64, 0, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The zeros end the text that is read back below, so it shows exactly how many bytes
        // arrived. Reading 64 bytes of the 10-byte file answers 0 and yet delivers all ten.
        fill_guest_memory(0, load_destination, 64);
        EXPECT_EQ(call(*c.function, c.name, load_destination, c.count), c.result);
        EXPECT_FALSE(ended);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(load_destination, 64), c.loaded);
        EXPECT_EQ(mem_read32(timer_state::game_clock), 321u);
        EXPECT_EQ(freeze_depth(), 0u);
    }
    // The three cases with an absent file try to open it and have nothing to close, which accounts
    // for the difference of 3.
    EXPECT_EQ(streams.fopen.count(), streams.fclose.count() + 3) << "every opened stream closed";
}

TEST_F(file_loader_test, saving_writes_the_file_into_the_save_folder) {
    write_file(folders.game + "/KRANX.CFG", "old settings");
    const std::vector<u8> image = random_bytes(700, 9);
    // The source lies apart from load_destination, so the bytes read back at the end can only have
    // come from the file.
    write_guest_bytes(0x600000, image.data(), 700);
    EXPECT_EQ(call(krnx::save_file, "C:\\KRANX.CFG", 0x600000, 700), 1u);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_file(folders.save + "/KRANX.CFG"), as_text(image));
    EXPECT_EQ(read_file(folders.game + "/KRANX.CFG"), "old settings");
    // Both folders now hold a file of this name, and the read must find the one in the save
    // folder.
    EXPECT_EQ(call(krnx::read_file, "C:\\KRANX.CFG", load_destination, 700), 1u);
    EXPECT_EQ(read_guest_bytes(load_destination, 700), image);
}

// What the guard below throws to stop an unpacker that has run on.
struct unpacker_ran_on {
    std::string what;
};

// The unpacker observed on its callees: it may read `token_limit` tokens and
// check no more bytes than guest memory holds; past that the guard throws, so
// that an unpacker reading past its file or summing gigabytes stops within
// seconds instead of minutes.
struct unpacker_guard {
    explicit unpacker_guard(u32 token_limit)
        : tokens(krnx::read_length_token,
                 [this, token_limit](const recorded_call&) {
                     if (tokens.count() > token_limit)
                         throw unpacker_ran_on{"more than " + std::to_string(token_limit) + " tokens read"};
                 }),
          sums(krnx::pack_checksum, [](const recorded_call& call) {
              // EDX holds the number of bytes to sum. A size such as 0xFFFFFFF0 taken from a
              // damaged header would show up here.
              if (call.registers.edx > guest_memory_size)
                  throw unpacker_ran_on{"a checksum over " + std::to_string(call.registers.edx) + " bytes"};
          }) {}
    // The token callback reaches its counter through this object's address, so the guard has to
    // stay where it was built.
    pass_through tokens, sums;
};

TEST_F(file_loader_test, a_damaged_packed_file_fails_the_load_and_writes_nothing_past_what_it_holds) {
    // 58 bytes: the header, then one literal run of 44 bytes (a 2-byte token), and no more.
    auto short_file = [](u32 unpacked_size) {
        // The checksum is arbitrary because the load must fail before it matters: a mismatch found
        // after unpacking prints a message and ends the program, while these cases expect a quiet
        // 0.
        std::vector<u8> image = {'P', 'A', 'C', 'K', 0x12, 0x34, 0x56, 0x78};
        put32(image, unpacked_size);
        put_length_token(image, 44, false);
        for (u8 i = 0; i < 44; ++i) image.push_back(static_cast<u8>(0x40 + i));
        return image;
    };
    // A literal byte 41h and a reference repeating it: `size` bytes 41h.
    auto repeated = [](u32 size) {
        std::vector<u8> image = {'P', 'A', 'C', 'K'};
        // The checksum is right for the claimed size, so whether the data fits at the destination
        // is all that decides the load.
        put32(image, pack_checksum_of(std::vector<u8>(size, 0x41)));
        put32(image, size);
        image.insert(image.end(), {0x00, 0x41});
        // The literal gives the first byte and the reference the other size - 1, each copied from
        // the byte just before it. For 0x1000 that is 1 + 4095 bytes out of a very short file.
        put_length_token(image, size - 1, true);
        put_offset_token(image, 1);
        return image;
    };
    ASSERT_EQ(short_file(0).size(), 58u);
    const std::vector<u8> data = random_bytes(3000, 45);
    const std::vector<u8> whole = pack_bytes(data, "PACK");
    const std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    // Room for exactly 0x1000 bytes: an unpacked size of 0x1001 must be refused here and 0x1000
    // must load.
    constexpr u32 top_destination = guest_memory_size - 0x1000;
    struct {
        const char* what;
        std::vector<u8> file;
        // With the wrapping size, the end worked out in 32 bits is 0x700000 + 0xFFFFFFF0 =
        // 0x6FFFF0, below the start. A check of that sum alone against the end of guest memory
        // would let it through.
        u32 destination;
        std::vector<u8> left_in_staging;  // what an earlier load left in the staging buffer
    } const cases[] = {
        {"58 bytes claiming almost 2 GiB", short_file(0x7FFFFFF0), load_destination, {}},
        {"58 bytes claiming a size that wraps the address", short_file(0xFFFFFFF0), load_destination, {}},
        {"a stream cut in half, the whole image left from an earlier load", cut, load_destination, whole},
        {"a size one byte past the end of guest memory", repeated(0x1001), top_destination, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(folders.game + "/DAMAGED.PAK", as_text(c.file));
        // Stale tokens (references of 32 bytes) or the earlier image behind the file's bytes.
        for (u32 a = staging_buffer::first; a < staging_buffer::first + staging_buffer::size; a += 2)
            mem_write16(a, 0x009F);
        // For the cut stream, the missing half then lies right behind the bytes loaded from the
        // file. An unpacker that did not stop at the file's end would find it, produce the right
        // data and report success.
        if (!c.left_in_staging.empty())
            write_guest_bytes(staging_buffer::first, c.left_in_staging.data(),
                              static_cast<u32>(c.left_in_staging.size()));
        unpacker_guard guard(64);
        message_doubles fresh;
        guest_memory_snapshot snapshot;
        try {
            EXPECT_EQ(call(krnx::load_file, "C:\\DAMAGED.PAK", c.destination), 0u);
        } catch (const unpacker_ran_on& stop) {
            ADD_FAILURE() << "the unpacker ran on: " << stop.what;
        }
        EXPECT_FALSE(ended);
        EXPECT_EQ(fresh.printf.count(), 0u);
        EXPECT_EQ(freeze_depth(), 0u);
        // The destination is deliberately absent from the allowed ranges, so even one byte
        // unpacked before the failure is noticed.
        EXPECT_EQ(snapshot.writes_outside({{staging_buffer::first, staging_buffer::size},
                                           {clock_freeze_stack::first, 32},
                                           {file_name_address, 64},
                                           {program_.initial_esp - 512, 512}}),
                  "")
            << "nothing unpacked";
        // If the guard threw, the routine was left half way through, so the stack pointer and the
        // freeze depth are reset before the next case.
        regs.esp = program_.initial_esp;
        mem_write32(clock_freeze_stack::depth, 0);
    }

    // Whole, the same images load; the last one ends exactly at the end of guest memory.
    write_file(folders.game + "/WHOLE.PAK", as_text(whole));
    EXPECT_EQ(call(krnx::load_file, "C:\\WHOLE.PAK", load_destination), 1u);
    EXPECT_EQ(read_guest_bytes(load_destination, 3000), data);
    write_file(folders.game + "/TOP.PAK", as_text(repeated(0x1000)));
    EXPECT_EQ(call(krnx::load_file, "C:\\TOP.PAK", top_destination), 1u);
    EXPECT_FALSE(ended);
    EXPECT_EQ(read_guest_bytes(top_destination, 0x1000), std::vector<u8>(0x1000, 0x41));
}

// A drive so slow that every open, read and write takes 25 timer interrupts.
void slow_drive() { run_timer_interrupts(25); }

TEST_F(file_loader_test, loads_leave_the_game_clock_where_it_was_and_saves_count_their_ticks) {
    write_file(folders.game + "/LAND.PAK", as_text(packed(std::vector<u8>(20000, 4))));
    write_file(folders.game + "/TEN.BIN", "0123456789");
    // The timer has to be installed before the slow drive is switched on, since the counters
    // compared below are driven by its interrupts.
    ASSERT_TRUE(call_guest(krnx::install_timer));
    run_timer_interrupts(10);
    streams.during_transfer = slow_drive;
    struct {
        const char* what;
        recompiled_fn* function;
        const char* name;
        u32 count;
        bool frozen;
    } const cases[] = {
        {"load_file", &krnx::load_file, "C:\\LAND.PAK", 0, true},
        {"read_file", &krnx::read_file, "C:\\TEN.BIN", 10, true},
        {"read_file of a missing file", &krnx::read_file, "C:\\NONE.BIN", 10, true},
        {"data_file_exists", &krnx::data_file_exists, "C:\\TEN.BIN", 0, true},
        {"save_file", &krnx::save_file, "C:\\OUT.BIN", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 before = mem_read32(timer_state::game_clock);
        const u32 interrupts_before = mem_read32(timer_state::raw_interrupt_count);
        call(*c.function, c.name, load_destination, c.count);
        EXPECT_FALSE(ended);
        const u32 interrupts = mem_read32(timer_state::raw_interrupt_count) - interrupts_before;
        // Even the missing file costs one attempt to open it, hence at least 25 interrupts in each
        // case.
        EXPECT_GE(interrupts, 25u) << "the timer kept running";
        if (c.frozen) {
            EXPECT_EQ(mem_read32(timer_state::game_clock), before);
        } else {
            // Each interrupt is worth 45511/65536 of a tick, about 0.69, so 25 interrupts give 17
            // and 50 give 34. The division drops the fraction, which is why the clock is only
            // required to reach at least this value.
            EXPECT_GE(mem_read32(timer_state::game_clock), before + interrupts * 45511 / 65536);
        }
        EXPECT_EQ(freeze_depth(), 0u);
    }
}

}  // namespace
