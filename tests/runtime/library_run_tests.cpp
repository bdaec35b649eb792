// RTMAIN.EXE and RTCHILD.EXE run from real LE files through the real
// start-up: their mains use the library as the game and the player do, on C:
// and on a CD image made with genisoimage, spawn one another, and end with
// rt_exit; the parent's timer handler chains to the default handler under the
// real time slice.
#include <cstdio>
#include <string>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/programs.h"
#include "host/core/recompiled.h"
#include "host/core/time_slice.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "runtime/streams.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"
#include "tests/support/log_capture.h"

namespace {

// The strings have 64 KB before they would run into the buffer, and the buffer's largest read,
// 0x10000 bytes, ends at 0x440000, still inside the data object that ends at 0x480000.
constexpr u32 strings = 0x420000;  // in the test programs' data object
constexpr u32 buffer = 0x430000;
constexpr u32 bios_tick_count = 0x46C;

// A code object and a data object from 0x400000 to 0x480000 (the standard
// output records of both layouts lie inside it).
std::vector<u8> build_program(u8 fill) {
    // The fill byte is all that differs between two programs built here, and it is enough to give
    // their files different SHA-1 sums.
    le_builder module;
    const u32 code = module.add_object(0x3F0000, 0x1000, le_object_code);
    const u32 data = module.add_object(0x400000, 0x80000, le_object_data);
    module.add_page(code, std::vector<u8>(64, fill));
    module.add_page(data, std::vector<u8>(16, fill));
    return module.build();
}

// Guest strings placed one after another from `strings`.
u32 next_string = strings;
// Nothing placed here is ever released. The position is a host variable, so strings the child
// places follow the parent's instead of overwriting them.
u32 put(const std::string& text) {
    const u32 at = next_string;
    write_guest_string(at, text);
    next_string += static_cast<u32>(text.size()) + 1;
    return at;
}

// rt_spawn_path as the game calls it: everything on the stack, removed by the caller.
u32 spawn(u32 mode, const std::vector<std::string>& arguments) {
    std::vector<u32> addresses;
    for (const std::string& a : arguments) addresses.push_back(put(a));
    // The list is pushed from its end: the closing zero, then the arguments from the last down to
    // index 1. With a single argument the loop does not run. Three arguments make six words on the
    // stack, the count plus three, so 24 bytes come off after the call.
    push32(0);
    for (size_t i = addresses.size(); i-- > 1;) push32(addresses[i]);
    push32(addresses[0]);  // argv[0]: the name again
    push32(addresses[0]);
    push32(mode);
    // ESP is compared before the removal, because rt_spawn_path must leave its arguments on the
    // stack for the caller.
    const u32 esp = regs.esp;
    guest_call(rt_spawn_path, 0x405e30);
    EXPECT_EQ(regs.esp, esp);
    regs.esp += 4 * (static_cast<u32>(addresses.size()) + 3);
    return regs.eax;
}

// A failed open gives a text no test file holds, so it shows up in the comparison instead of
// stopping the parent's main halfway. The contents pass through the same guest buffer that print
// uses, so neither may count on its bytes after the other has run.
std::string read_text(u32 name, const char* mode) {
    const u32 stream = rt_call(rt_fopen, name, put(mode));
    if (!stream) return "(not opened)";
    const u32 got = rt_call(rt_fread, buffer, 1, 0x10000, stream);
    rt_call(rt_fclose, stream);
    const std::vector<u8> bytes = read_guest_bytes(buffer, got);
    return std::string(bytes.begin(), bytes.end());
}

void print(u32 stream, const std::string& text) {
    write_guest_bytes(buffer, text.data(), static_cast<u32>(text.size()));
    EXPECT_EQ(rt_call(rt_fwrite, buffer, 1, static_cast<u32>(text.size()), stream), text.size());
}

// What the mains found.
struct run_seen {
    std::vector<std::string> parent_arguments, child_arguments, via_path_arguments;
    u16 parent_ds, parent_es;
    std::string readme, kranxcd, child_kranxcd;
    std::vector<std::string> listing;
    u32 chained_calls, bios_ticks;
    u32 child_status, via_path_status, missing_status, long_status;
    u32 block_after_child;
    bool heap_block_kept;
};

class library_run_test : public ::testing::Test {
protected:
    temp_folders folders;
    run_seen seen{};

    // The order matters: the SHA-1 sums need the finished program files, and the run can start
    // only when the CD image exists.
    void SetUp() override {
        make_folders(folders.game + "/BIN");
        save_bytes(folders.game + "/BIN/RTMAIN.EXE", build_program(0x11));
        // The child lies both in the root of C: and on the CD with the same bytes, so the one
        // SHA-1 set below fits either copy.
        save_bytes(folders.game + "/RTCHILD.EXE", build_program(0x22));
        const std::string tree = folders.root + "/cd";
        make_folders(tree + "/FMV");
        make_folders(tree + "/DATA");
        save_bytes(tree + "/FMV/RTCHILD.EXE", build_program(0x22));
        write_file(tree + "/FMV/LOGO1.AVI", "RIFF");
        // A read in text mode drops the carriage returns and ends at the 1Ah byte, so "trailer"
        // must not turn up in what the parent reads.
        write_file(tree + "/DATA/README.TXT",
                   "hello\r\nworld\r\n\x1A"
                   "trailer");
        const std::string iso = folders.game + "/KRANX.ISO";
        make_iso_genisoimage(tree, iso);
        std::snprintf(rt_parent_program_sha1, sizeof rt_parent_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/RTMAIN.EXE").c_str());
        std::snprintf(rt_child_program_sha1, sizeof rt_child_program_sha1, "%s",
                      sha1_of(tree + "/FMV/RTCHILD.EXE").c_str());
        ASSERT_TRUE(start_program_run(folders.game, folders.save, iso));
        slice_clocks.pending_timer_interrupts = 0;  // none left from the tests before
        chained_handler_calls = 0;
        exit_hook_trace.clear();
    }
    // The mains are kept in globals and hold a pointer to this test object, so they have to be
    // dropped before it goes away.
    void TearDown() override {
        parent_main_body = nullptr;
        child_main_body = nullptr;
        remove_fake_clock();
        unmap_drives();
    }
};

TEST_F(library_run_test, a_program_uses_files_search_environment_timer_and_a_child_and_exits_through_rt_exit) {
    child_main_body = [this](u32 argc, u32 argv) -> u32 {
        // The child runs twice. Its first run finds child_arguments empty and fills it, at least
        // with the program's name, so the second run, the one through PATH, goes to the other
        // list.
        std::vector<std::string>& into = seen.child_arguments.empty() ? seen.child_arguments : seen.via_path_arguments;
        into = read_arguments(argc, argv);
        seen.child_kranxcd = read_guest_string(rt_call(rt_getenv, put("KRANXCD")));
        print(rt_stdout_stream(), "child here\n");
        EXPECT_EQ(rt_stdout_stream(), rt_zuzi_stdout_stream);
        // The file is not closed here, so its text reaches the disk only if the end of the child
        // flushes it. The second run opens it with "w" again, which is why one line is expected at
        // the end and not two.
        const u32 left_open = rt_call(rt_fopen, put("C:\\CHILD.TXT"), put("w"));
        print(left_open, "from the child\n");
        return 7;
    };
    parent_main_body = [this](u32 argc, u32 argv) -> u32 {
        next_string = strings;
        seen.parent_arguments = read_arguments(argc, argv);
        seen.parent_ds = regs.ds;
        seen.parent_es = regs.es;
        print(rt_krnx_stdout_stream, "parent here\n");

        const u32 out = rt_call(rt_fopen, put("C:\\OUT.TXT"), put("w"));
        print(out, "line\n");  // left open: rt_exit flushes and closes it
        seen.readme = read_text(put("D:\\DATA\\README.TXT"), "r");
        seen.kranxcd = read_guest_string(rt_call(rt_getenv, put("KRANXCD")));

        // A DOS find record takes 43 bytes and has the name at offset 30. The string serves only
        // to reserve that space, and its filler is overwritten by the search.
        const u32 record = put(std::string(43, 'r'));
        for (u32 r = rt_call(rt_find_first, put("D:\\FMV\\*.*"), 0, record); r == 0; r = rt_call(rt_find_next, record))
            seen.listing.push_back(read_guest_string(record + 30));

        // The game's timer handler: chains to the vector it found.
        chaining_handler_target = rt_call(rt_get_interrupt_vector, 8);
        // The selector half of the vector comes back in EDX and must be saved before another call
        // changes it.
        const u32 previous_selector = regs.edx;
        rt_call(rt_set_interrupt_vector, 8, 0, chaining_handler_address, flat_code_selector);
        const u32 ticks = mem_read32(bios_tick_count);
        // The loop never calls the handler itself. It moves the fake clock on and passes a back
        // edge with a budget of 1, which lets the time slice deliver timer interrupts until five
        // have been counted.
        while (chained_handler_calls < 5) {
            fake_clock_now += 1000;
            cycle_budget = 1;
            back_edge();
        }
        seen.chained_calls = chained_handler_calls;
        seen.bios_ticks = mem_read32(bios_tick_count) - ticks;
        // The old vector goes back before any child starts, so the parent's handler does not stay
        // hooked while another program runs.
        rt_call(rt_set_interrupt_vector, 8, 0, chaining_handler_target, previous_selector);

        // The marked block lives across the child's whole run, and the second allocation after it
        // shows that the parent's heap still serves requests.
        const u32 block = rt_call(rt_malloc, 64);
        mem_write32(block, 0xC0FFEE);
        seen.child_status = spawn(0, {"D:\\FMV\\RTCHILD.EXE", "/modex", "D:\\FMV\\LOGO1.AVI"});
        seen.heap_block_kept = mem_read32(block) == 0xC0FFEE;
        seen.block_after_child = rt_call(rt_malloc, 64);
        print(rt_krnx_stdout_stream, "parent again\n");

        regs.eax = 0x3B00;  // cd C:\BIN: RTCHILD.EXE is then found only through PATH
        regs.edx = put("C:\\BIN");
        soft_int(0x21);
        seen.via_path_status = spawn(0, {"RTCHILD.EXE", "again"});
        seen.missing_status = spawn(0, {"NOSUCH.EXE"});
        // The 130 characters exceed the 128-byte command tail that DOS gives a program, so the
        // call fails before any child could record its arguments.
        seen.long_status = spawn(0, {"D:\\FMV\\RTCHILD.EXE", std::string(130, 'x')});
        EXPECT_EQ(spawn(1, {"D:\\FMV\\RTCHILD.EXE"}), 0xFFFFFFFFu);
        EXPECT_TRUE(rt_add_exit_hook(exit_hook_address));
        return 3;
    };

    log_capture log;
    // The outer call returns only after the parent has ended, so all checks below see the final
    // state. The double space before the last word must not produce an empty argument.
    EXPECT_EQ(exec_command("C:\\BIN\\RTMAIN.EXE first \"two words\"  third"), 3u);

    EXPECT_EQ(seen.parent_arguments, (std::vector<std::string>{"C:\\BIN\\RTMAIN.EXE", "first", "two words", "third"}));
    EXPECT_EQ(seen.parent_ds, 0x178);
    EXPECT_EQ(seen.parent_es, 0x178);  // made flat before main
    EXPECT_EQ(seen.readme, "hello\nworld\n");
    EXPECT_EQ(seen.kranxcd, "D:");
    EXPECT_EQ(seen.listing, (std::vector<std::string>{"LOGO1.AVI", "RTCHILD.EXE"}));
    EXPECT_EQ(seen.chained_calls, 5u);
    // The default handler advances this BIOS count, so its rise shows that the chain got there and
    // did not end in the program's own handler.
    EXPECT_GE(seen.bios_ticks, 4u);

    EXPECT_EQ(seen.child_status, 7u);
    EXPECT_EQ(seen.child_arguments, (std::vector<std::string>{"D:\\FMV\\RTCHILD.EXE", "/modex", "D:\\FMV\\LOGO1.AVI"}));
    EXPECT_EQ(seen.child_kranxcd, "D:");
    EXPECT_TRUE(seen.heap_block_kept);
    EXPECT_NE(seen.block_after_child, 0u);
    EXPECT_EQ(seen.via_path_status, 7u);
    // The child was started by its bare name, yet its first argument is the full path at which the
    // search found it.
    EXPECT_EQ(seen.via_path_arguments, (std::vector<std::string>{"C:\\RTCHILD.EXE", "again"}));
    EXPECT_EQ(seen.missing_status, 0xFFFFFFFFu);
    EXPECT_EQ(seen.long_status, 0xFFFFFFFFu);

    // Files written on C: land in the save folder, and text mode turns each newline into a
    // carriage return and a newline.
    EXPECT_EQ(read_file(folders.save + "/OUT.TXT"), "line\r\n");
    EXPECT_EQ(read_file(folders.save + "/CHILD.TXT"), "from the child\r\n");
    EXPECT_EQ(exit_hook_trace, "hook;");
    for (const char* line : {"dos out: parent here", "dos out: child here", "dos out: parent again"})
        EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
