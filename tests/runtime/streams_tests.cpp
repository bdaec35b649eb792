// Streams over the DOS files of drive C: (a temporary game folder and its save
// folder): the text and binary modes, the buffer the game reads in line,
// positions, the update and append modes, and the failures.
#include <string>

#include "runtime/entries.h"
#include "runtime/library.h"
#include "runtime/streams.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// The name has 0x100 bytes before the mode begins, so it may hold 255 characters and its zero.
constexpr u32 name_address = 0x3000;
constexpr u32 mode_address = 0x3100;
constexpr u32 data_address = 0x300000;

class streams_test : public runtime_fixture {
protected:
    // Gives the guest address of the stream, or 0 on failure. Each call overwrites the name and
    // mode of the one before.
    u32 open(const std::string& name, const std::string& mode) {
        write_guest_string(name_address, name);
        write_guest_string(mode_address, mode);
        return rt_call(rt_fopen, name_address, mode_address);
    }
    // The result counts whole items, not bytes.
    u32 read(u32 stream, u32 size, u32 count) { return rt_call(rt_fread, data_address, size, count, stream); }
    u32 write(u32 stream, const std::string& bytes, u32 size = 1) {
        write_guest_bytes(data_address, bytes.data(), static_cast<u32>(bytes.size()));
        // The size must not be 0, and bytes left over after the last whole item are not passed on.
        return rt_call(rt_fwrite, data_address, size, static_cast<u32>(bytes.size()) / size, stream);
    }
    // With items of one byte the returned count is also the number of bytes to copy out.
    std::string read_all(u32 stream, u32 limit = 100000) {
        const u32 got = read(stream, 1, limit);
        const std::vector<u8> bytes = read_guest_bytes(data_address, got);
        return std::string(bytes.begin(), bytes.end());
    }
    i32 close(u32 stream) { return static_cast<i32>(rt_call(rt_fclose, stream)); }
    i32 getc(u32 stream) { return static_cast<i32>(rt_call(rt_fgetc, stream)); }
    i32 seek(u32 stream, i32 offset, u32 origin) {
        return static_cast<i32>(rt_call(rt_fseek, stream, static_cast<u32>(offset), origin));
    }
    i32 tell(u32 stream) { return static_cast<i32>(rt_call(rt_ftell, stream)); }
    // Reads the host's file in the save folder, where the guest's writes end up; the originals lie
    // in the game folder.
    std::string saved(const std::string& name) { return read_file(folders.save + "/" + name); }
};

TEST_F(streams_test, text_mode_writes_lf_as_cr_lf_and_reads_back_without_cr_up_to_ctrl_z) {
    const u32 out = open("C:\\NOTES.TXT", "w");
    ASSERT_NE(out, 0u);
    // The result counts the caller's 8 bytes, not the 10 that the file gets.
    EXPECT_EQ(write(out, "one\ntwo\n"), 8u);
    EXPECT_EQ(tell(out), 10);  // the file's own positions: CR LF counts twice
    EXPECT_EQ(close(out), 0);
    EXPECT_EQ(saved("NOTES.TXT"), "one\r\ntwo\r\n");

    // The literal is split because the hexadecimal escape would otherwise take in the "a" of
    // "after".
    write_file(folders.game + "/MIXED.TXT", std::string("a\r\nb\rc\r\n\x1A"
                                                        "after"));
    const u32 text = open("C:\\MIXED.TXT", "rt");
    // Text mode drops the lone CR between b and c as well as those before LF, and stops at Ctrl-Z.
    EXPECT_EQ(read_all(text), "a\nbc\n");
    EXPECT_EQ(getc(text), -1);  // Ctrl-Z ends the data until a seek
    EXPECT_EQ(seek(text, 0, 0), 0);
    EXPECT_EQ(getc(text), 'a');
    EXPECT_EQ(getc(text), '\n');
    EXPECT_EQ(close(text), 0);

    const u32 binary = open("C:\\MIXED.TXT", "rb");
    EXPECT_EQ(read_all(binary), std::string("a\r\nb\rc\r\n\x1A"
                                            "after"));
    EXPECT_EQ(getc(binary), -1);
    close(binary);

    const u32 written = open("C:\\RAW.BIN", "wb");
    // Binary mode neither adds a CR nor stops at the Ctrl-Z, so the same 5 bytes are in the file.
    EXPECT_EQ(write(written, "x\ny\x1Az"), 5u);
    close(written);
    EXPECT_EQ(saved("RAW.BIN"), "x\ny\x1Az");
}

TEST_F(streams_test, the_buffer_follows_the_in_line_reads_of_the_game) {
    write_file(folders.game + "/PAL.DAT", "ABCDEF");
    const u32 s = open("C:\\PAL.DAT", "rb");
    ASSERT_EQ(getc(s), 'A');
    // What the game's in-line getc finds: 5 bytes left, the next one at next_byte.
    EXPECT_EQ(static_cast<i32>(mem_read32(s + rt_stream::count)), 5);
    EXPECT_EQ(mem_read16(s + rt_stream::flags) & rt_stream_writing, 0);
    const u32 next = mem_read32(s + rt_stream::next_byte);
    EXPECT_EQ(mem_read8(next), 'B');
    // It takes two bytes itself, then asks the library again.
    mem_write32(s + rt_stream::next_byte, next + 2);
    // Pointer and count must move together: two of the five bytes are taken, 3 are left, and the
    // next one is D.
    mem_write32(s + rt_stream::count, 3);
    EXPECT_EQ(getc(s), 'D');
    // The position has to follow the fields the game changed: six bytes were buffered and two are
    // left, so 4.
    EXPECT_EQ(tell(s), 4);
    EXPECT_EQ(read_all(s), "EF");
    EXPECT_EQ(getc(s), -1);
    close(s);
}

TEST_F(streams_test, seeks_and_positions_across_the_buffer_and_large_reads) {
    std::string bytes;
    // The i / 256 term shifts the pattern from one 256-byte block to the next (byte 0 is 0, byte
    // 256 is 1), so data read from a wrong block does not compare equal.
    for (u32 i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7 + i / 256);
    write_file(folders.game + "/BIG.BIN", bytes);
    const u32 s = open("C:\\BIG.BIN", "rb");
    EXPECT_EQ(read(s, 10, 1), 1u);
    EXPECT_EQ(tell(s), 10);
    EXPECT_EQ(seek(s, 5000, 0), 0);
    EXPECT_EQ(read(s, 4, 1), 1u);
    EXPECT_EQ(read_guest_bytes(data_address, 4), std::vector<u8>(bytes.begin() + 5000, bytes.begin() + 5004));
    // A relative seek counts from the caller's position, 5004, not from where the file stands
    // after reading ahead.
    EXPECT_EQ(seek(s, -4, 1), 0);
    EXPECT_EQ(tell(s), 5000);
    EXPECT_EQ(seek(s, -10, 2), 0);
    EXPECT_EQ(tell(s), 9990);
    // A target before the start and an unknown origin are both refused. The read that follows
    // still begins at 9990, so a failed seek leaves the position alone.
    EXPECT_EQ(seek(s, -1, 0), -1);
    EXPECT_EQ(seek(s, 0, 3), -1);
    // Whole items only: 9990..9999 holds 3 items of 3 bytes and one byte more.
    EXPECT_EQ(read(s, 3, 5), 3u);
    EXPECT_EQ(seek(s, 0, 0), 0);
    EXPECT_EQ(read(s, 1, 20000), 10000u);  // more than the buffer: straight into the caller's memory
    EXPECT_EQ(read_guest_bytes(data_address, 10000), std::vector<u8>(bytes.begin(), bytes.end()));
    close(s);
}

TEST_F(streams_test, update_and_append_modes_write_where_they_should) {
    write_file(folders.game + "/LOG.TXT", "first\r\n");
    const u32 a = open("C:\\LOG.TXT", "a");
    EXPECT_EQ(write(a, "second\n"), 7u);
    close(a);
    EXPECT_EQ(saved("LOG.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(read_file(folders.game + "/LOG.TXT"), "first\r\n");  // the game folder's copy stays

    // This opens the saved copy, not the game folder's: the final text below still has the
    // appended second line.
    const u32 u = open("C:\\LOG.TXT", "r+b");
    EXPECT_EQ(read(u, 3, 1), 1u);
    EXPECT_EQ(write(u, "XY"), 2u);  // at position 3, not after the bytes read ahead
    // Three bytes read and two written over "st" make 5.
    EXPECT_EQ(tell(u), 5);
    // Reads straight after a write with no seek between them; the stream has to switch over by
    // itself and go on at position 5, the CR LF of the first line.
    EXPECT_EQ(read(u, 2, 1), 1u);
    EXPECT_EQ(read_guest_bytes(data_address, 2), (std::vector<u8>{'\r', '\n'}));
    close(u);
    EXPECT_EQ(saved("LOG.TXT"), "firXY\r\nsecond\r\n");

    // No such file exists in either folder, so append mode has to create it.
    const u32 fresh = open("C:\\NEW.TXT", "a+");
    ASSERT_NE(fresh, 0u);
    write(fresh, "z");
    close(fresh);
    EXPECT_EQ(saved("NEW.TXT"), "z");
}

TEST_F(streams_test, failures_give_zero_or_minus_one_and_change_nothing) {
    EXPECT_EQ(open("C:\\MISSING.TXT", "r"), 0u);
    // An unknown or empty mode must be refused before a file is created, which the two checks
    // below confirm.
    EXPECT_EQ(open("C:\\ODD.TXT", "q"), 0u);
    EXPECT_EQ(open("C:\\ODD.TXT", ""), 0u);
    EXPECT_FALSE(file_exists(folders.save + "/ODD.TXT"));
    EXPECT_FALSE(file_exists(folders.game + "/ODD.TXT"));

    write_file(folders.game + "/READ.TXT", "abc");
    const u32 s = open("C:\\READ.TXT", "r");
    EXPECT_EQ(write(s, "no"), 0u);  // not opened for writing
    // The refused write leaves the stream usable, so the first close succeeds and only the second
    // one fails.
    EXPECT_EQ(close(s), 0);
    EXPECT_EQ(close(s), -1);  // not open any more
    // An address that is no stream gives -1 from both close and getc.
    EXPECT_EQ(close(0x123456), -1);
    EXPECT_EQ(getc(0x123456), -1);
    EXPECT_EQ(read_file(folders.game + "/READ.TXT"), "abc");
    // The refused write must not have made a copy in the save folder either.
    EXPECT_FALSE(file_exists(folders.save + "/READ.TXT"));
}

TEST_F(streams_test, calls_keep_every_register_but_eax) {
    write_file(folders.game + "/KEEP.TXT", "abc");
    write_guest_string(name_address, "C:\\KEEP.TXT");
    write_guest_string(mode_address, "r");
    // The registers are set by hand because rt_call loads EBX and ECX too, and these could then
    // not be checked as untouched.
    regs.eax = name_address;
    regs.edx = mode_address;
    ASSERT_TRUE(call_guest(rt_fopen));
    const u32 s = regs.eax;
    EXPECT_EQ(regs.edx, mode_address);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    regs.eax = data_address;
    regs.edx = 1;
    regs.ebx = 3;
    regs.ecx = s;
    ASSERT_TRUE(call_guest(rt_fread));
    EXPECT_EQ(regs.eax, 3u);
    // ECX carried the stream and must come back unchanged; ESI was no argument and must still hold
    // its marker.
    EXPECT_EQ(regs.ecx, s);
    EXPECT_EQ(regs.esi, register_marker(reg_esi));
}

TEST_F(streams_test, standard_output_writes_cr_lf_to_handle_1_and_the_streams_close_at_the_end) {
    const u32 out = rt_stdout_stream();
    EXPECT_EQ(out, rt_krnx_stdout_stream);
    EXPECT_EQ(mem_read32(out + rt_stream::handle), 1u);
    log_capture log;
    const std::string text = "score 12\n";
    // The text has 9 bytes with its LF, and the result counts these, not the CR added on the way
    // out.
    EXPECT_EQ(rt_stream_write_bytes(out, reinterpret_cast<const u8*>(text.data()), 9), 9);
    EXPECT_TRUE(log.contains("dos out: score 12"));
    EXPECT_EQ(rt_call(rt_fflush, out), 0u);

    const u32 pending = open("C:\\PENDING.TXT", "w");
    write(pending, "kept\n");
    // The bytes DOS holds: the end of the file through the stream's handle.
    const i32 handle = static_cast<i32>(mem_read32(pending + rt_stream::handle));
    // Asks DOS directly, past the stream: the end of the file is still 0 because the six bytes
    // wait in the buffer.
    EXPECT_EQ(rt_dos_seek(handle, 0, 2), 0);  // still in the buffer
    EXPECT_EQ(rt_dos_seek(handle, 0, 0), 0);
    // A flush with 0 for the stream writes out the pending data of the open streams.
    EXPECT_EQ(rt_call(rt_fflush, 0), 0u);
    // "kept" with CR LF makes 6 bytes. The seek also leaves the handle at the end, where the next
    // write belongs.
    EXPECT_EQ(rt_dos_seek(handle, 0, 2), 6);
    write(pending, "more");
    // "more" was neither flushed nor closed by the test, so it reaches the file only if closing
    // the streams writes out their buffers first.
    rt_close_all_streams();
    EXPECT_EQ(saved("PENDING.TXT"), "kept\r\nmore");
    EXPECT_EQ(rt_state().open_streams, 0u);
}

}  // namespace
