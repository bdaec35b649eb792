/*
 * Checks the host's table of segment descriptors: the entries present after a reset, how selectors
 * are allocated and freed, and what a segment load stores in the guest registers. A selector names
 * entry selector / 8, and loading it copies the entry's base into a cached base that later changes
 * must reach. The tests work on the global descriptor_table, regs and log_level, so the fixture
 * resets the table before a test and restores the log level after it.
 */
#include <gtest/gtest.h>

#include "host/core/descriptors.h"
#include "host/core/log.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

class descriptor_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_descriptor_table();
        // Saved here because tests change the global level, and the next test must not inherit it.
        saved_log_level = log_level;
    }
    void TearDown() override {
        log_level = saved_log_level;
        guest_fixture::TearDown();
    }
    u32 saved_log_level = 0;
};

// Adds up the in_use flags, which works as a count because a used entry holds 1.
u32 entries_in_use() {
    u32 n = 0;
    for (const descriptor_entry& e : descriptor_table) n += e.in_use;
    return n;
}

TEST_F(descriptor_test, reset_leaves_exactly_the_six_fixed_descriptors) {
    struct fixed {
        u16 selector;
        u32 base, limit;
    };
    const fixed table[] = {{0x40, 0x400, 0x2FF},  {0x170, 0, 0xFFFFFFFF}, {0x178, 0, 0xFFFFFFFF},
                           {0x180, 0x2000, 0xFF}, {0x188, 0x1000, 0xFFF}, {0x190, 0, 0xFFFFFFFF}};
    // Entry 100 is outside the fixed ones. If the reset left it, the count below would be 7.
    descriptor_table[100] = {0x1234, 0x5678, 1};  // left over from a previous run
    reset_descriptor_table();
    for (const fixed& f : table) {
        SCOPED_TRACE(f.selector);
        EXPECT_EQ(descriptor_table[f.selector / 8].in_use, 1);
        EXPECT_EQ(selector_base(f.selector), f.base);
        EXPECT_EQ(seg_limit(f.selector), f.limit);
    }
    EXPECT_EQ(entries_in_use(), 6u);
    // Table-indicator and privilege bits select the same entry.
    EXPECT_EQ(selector_base(0x18F), 0x1000u);
    EXPECT_EQ(seg_limit(0x183), 0xFFu);
}

TEST_F(descriptor_test, loads_take_the_base_into_es_ds_fs_gs_only) {
    log_level = 2;
    log_capture log;
    load_seg(seg_es, 0x180);
    load_seg(seg_fs, 0x188);
    load_seg(seg_gs, 0x40);
    load_seg(seg_ds, 0x180);
    EXPECT_EQ(regs.es, 0x180);
    EXPECT_EQ(regs.es_base, 0x2000u);
    EXPECT_EQ(regs.fs_base, 0x1000u);
    EXPECT_EQ(regs.gs_base, 0x400u);
    EXPECT_EQ(regs.ds, 0x180);
    EXPECT_EQ(regs.ds_base, 0x2000u);
    // Of the four loads above, only the one into DS may write a line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"DS loaded with selector 0180 of base 00002000"});

    load_seg(seg_cs, 0x180);
    EXPECT_EQ(regs.cs, 0x180);
    load_seg(seg_ds, 0x178);  // a flat base is not traced
    EXPECT_EQ(regs.ds_base, 0u);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Level 1 is just below what the DS trace needs, and level 0 shows that the SS warning does not
// depend on the level.
TEST_F(descriptor_test, ds_trace_needs_level_2_and_the_ss_warning_is_always_written) {
    log_level = 1;
    log_capture log;
    load_seg(seg_ds, 0x180);
    EXPECT_TRUE(log.lines().empty());
    log_level = 0;
    load_seg(seg_ss, 0x180);
    EXPECT_EQ(regs.ss, 0x180);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warning: SS loaded with selector 0180 of base 00002000 (treated as flat)"});
    // 0x178 has base 0, so SS is flat and the count of lines stays at 1.
    load_seg(seg_ss, 0x178);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(descriptor_test, null_selectors_load_base_0_and_free_entries_still_give_their_base) {
    // Entry 0 gets a base that would show if it were looked up. ES first holds base 0x2000, so the
    // 0 below must come from loading selector 3.
    descriptor_table[0].base = 0x5000;  // never used for selectors 0-7
    load_seg(seg_es, 0x180);
    load_seg(seg_es, 3);
    EXPECT_EQ(regs.es, 3);
    EXPECT_EQ(regs.es_base, 0u);
    EXPECT_EQ(selector_base(7), 0u);
    const u16 s = alloc_descriptor(0x9000, 0xFF);
    // Freeing clears the use of the entry but leaves its base, which a later load still takes.
    free_descriptor(s);
    load_seg(seg_fs, s);
    EXPECT_EQ(regs.fs_base, 0x9000u);
}

TEST_F(descriptor_test, fixed_and_low_selectors_are_never_freed_and_207h_is_reused) {
    free_descriptor(0x178);
    free_descriptor(0x1FF);
    EXPECT_EQ(descriptor_table[0x178 / 8].in_use, 1);
    const u16 first = alloc_descriptor(0x100, 0x1F);
    // The first free entry is 64, and its selector is 64 * 8 + 7 = 0x207. The next one is 8
    // higher.
    EXPECT_EQ(first, 0x207);
    EXPECT_EQ(selector_base(first), 0x100u);
    EXPECT_EQ(seg_limit(first), 0x1Fu);
    EXPECT_EQ(alloc_descriptor(0, 0), 0x20F);
    free_descriptor(0x207);
    EXPECT_EQ(descriptor_table[64].in_use, 0);
    EXPECT_EQ(alloc_descriptor(0, 0), 0x207);
}

// The last entry gives 8191 * 8 + 7 = 0xFFFF, so selectors still fit in 16 bits. A full table
// gives 0, and freeing 0x1007, entry 512, makes room for exactly that selector again.
TEST_F(descriptor_test, the_table_runs_out_after_index_8191) {
    u16 last = 0;
    for (u32 i = first_free_descriptor_index; i < descriptor_count; ++i) last = alloc_descriptor(0, 0);
    EXPECT_EQ(last, 0xFFFF);
    EXPECT_EQ(alloc_descriptor(0, 0), 0);
    EXPECT_EQ(alloc_descriptors(1, 0, 0), 0);
    free_descriptor(0x1007);
    EXPECT_EQ(alloc_descriptor(0, 0), 0x1007);
}

TEST_F(descriptor_test, several_descriptors_come_from_the_first_run_of_free_entries) {
    EXPECT_EQ(alloc_descriptors(3, 0, 0), 0x207);
    free_descriptor(0x20F);
    EXPECT_EQ(alloc_descriptors(2, 0, 0), 0x21F);  // the single hole at 20Fh is too small
    EXPECT_EQ(alloc_descriptor(0, 0), 0x20F);
    EXPECT_EQ(alloc_descriptors(0, 0, 0), 0);
    EXPECT_EQ(alloc_descriptors(descriptor_count, 0, 0), 0);
    // The five are 0x207 and 0x217 from the first request, 0x21F and 0x227 from the second, and
    // 0x20F, which filled the hole.
    EXPECT_EQ(entries_in_use(), 6u + 5u);  // failed requests take nothing
}

TEST_F(descriptor_test, a_new_base_reaches_the_cached_bases_holding_the_selector_at_once) {
    const u16 s = alloc_descriptor(0x1000, 0xFFFF);
    load_seg(seg_es, s);
    load_seg(seg_ds, s);
    // FS holds another selector, so its base must stay 0 when that of s changes.
    load_seg(seg_fs, 0x178);
    load_seg(seg_gs, s);
    set_selector_base(s, 0x30000);
    EXPECT_EQ(selector_base(s), 0x30000u);
    EXPECT_EQ(regs.es_base, 0x30000u);
    EXPECT_EQ(regs.ds_base, 0x30000u);
    EXPECT_EQ(regs.gs_base, 0x30000u);
    EXPECT_EQ(regs.fs_base, 0u);
    set_selector_limit(s, 0x1234);
    EXPECT_EQ(seg_limit(s), 0x1234u);
    EXPECT_EQ(selector_base(s), 0x30000u);
}

}  // namespace
