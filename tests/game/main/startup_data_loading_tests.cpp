// load_startup_data and zero_empty_bytes: the fifteen start-up files read
// through DOS from a game folder of synthetic files into their buffers, the
// settings' start values, and palette entry 0 black in the work palette only.
#include "game/main/entries.h"
#include "game/menu_pages_a/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

using startup_data_loading_test = game_folder_test;

// One expected load: the address of the file's name in guest memory and the address of the buffer
// it must land in. Both are compared with what the load_file double recorded.
struct startup_row {
    u32 name, buffer;
};
// The rows stand in load order, because load i is compared with row i. The name 0x45016f is there
// twice: one file goes to two buffers, and only the copy at 0x6250b0 loses its entry 0.
constexpr startup_row startup_rows[] = {
    {0x4500fc, 0x533fb0}, {0x450311, 0x4f1db0}, {0x450321, 0x4c5750}, {0x450331, 0x4ed530}, {0x450344, 0x5330b0},
    {0x450357, 0x52f1b0}, {0x450368, 0x55def0}, {0x450378, 0x59c1f0}, {0x450388, 0x4ccf50}, {0x450398, 0x63437c},
    {0x4503ab, 0x4efd30}, {0x45016f, 0x6250b0}, {0x45016f, 0x4ed130}, {0x4503bb, 0x5fc8b0}, {0x4503cc, 0x610cb0},
};
constexpr u32 scenery_records[] = {0x45dd83, 0x45dd7f};

// Distinct bytes for each file, none of them 0.
std::string file_bytes(u32 name, u32 size) {
    std::string bytes(size, '\0');
    // The remainder is 0 to 250, so each byte is 1 to 251 and a zero read back can't have come
    // from a file. 13 and 251 share no factor, so the pattern repeats only after 251 bytes.
    for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (name + i * 13) % 251);
    return bytes;
}

TEST_F(startup_data_loading_test, every_buffer_is_filled_and_the_work_palette_starts_black) {
    for (const startup_row& row : startup_rows)
        add_file(row.name, file_bytes(row.name, row.name == 0x45016f ? 1024 : 300));
    // A marker value that is read back at the end to show these words were left alone.
    for (u32 address : scenery_records) mem_write32(address, 7);
    call_trace trace;
    std::vector<file_load> loads;
    watch_load_file(trace, loads);
    bool settings_saw_defaults = false;
    // The check runs inside the double, at the moment of the call. Reading the words after
    // load_startup_data returns would not show that the defaults were stored before load_settings
    // ran.
    trace.watch(krnx::load_settings, "load_settings", 0, [&](const recorded_call&) {
        settings_saw_defaults = mem_read32(0x461a3c) == 8 && mem_read32(0x461a44) == 1 && mem_read32(0x4619d4) == 7;
    });
    // Without this fill, a word that was zero already would pass for one the routine had cleared.
    fill_guest_memory(0xC5, 0x461a38, 0x14);
    fill_guest_memory(0xC5, 0x4619d4, 4);
    ASSERT_TRUE(call_guest(krnx::load_startup_data));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));

    ASSERT_EQ(loads.size(), 15u);
    for (u32 i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loads[i], (file_load{startup_rows[i].name, startup_rows[i].buffer}));
        const u32 size = startup_rows[i].name == 0x45016f ? 1024 : 300;
        std::string expected = file_bytes(startup_rows[i].name, size);
        if (startup_rows[i].buffer == 0x6250b0) expected.replace(0, 4, 4, '\0');
        const std::vector<u8> got = read_guest_bytes(startup_rows[i].buffer, size);
        EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    }
    EXPECT_EQ(trace.names().back(), "load_settings");
    EXPECT_TRUE(settings_saw_defaults);
    // The dwords are little-endian: the 8 at offset 4 is 0x461a3c and the 1 at offset 12 is
    // 0x461a44.
    EXPECT_EQ(read_guest_bytes(0x461a38, 0x14),
              (std::vector<u8>{0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // The start-up scenery does not change the scenery loader's records.
    for (u32 address : scenery_records) EXPECT_EQ(mem_read32(address), 7u);
    // The second copy of the palette keeps its entry 0.
    EXPECT_NE(mem_read32(0x4ed130), 0u);
}

TEST_F(startup_data_loading_test, zero_empty_bytes_clears_bytes_of_0x80_only) {
    // 0x7f and 0x81 are the neighbours of the value to clear, and the sixth byte is a 0x80 just
    // beyond the longest count.
    const u8 bytes[] = {0x80, 0x7f, 0x81, 0x80, 0x00, 0x80};
    struct row {
        i32 count;
        u32 eax, edx;
        std::vector<u8> after;
    };
    // For a count of 5, EAX ends one past the last byte, at 0x500005, and EDX at 5. The count is
    // signed: 0 and -3 both change no byte, leave EAX at the start and return 0 in EDX.
    const row rows[] = {
        {5, 0x500005, 5, {0, 0x7f, 0x81, 0, 0, 0x80}},
        {0, 0x500000, 0, {0x80, 0x7f, 0x81, 0x80, 0, 0x80}},
        {-3, 0x500000, 0, {0x80, 0x7f, 0x81, 0x80, 0, 0x80}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.count);
        // Written again for each row, since the first row clears two of the bytes.
        write_guest_bytes(0x500000, bytes, 6);
        regs.eax = 0x500000;
        regs.edx = static_cast<u32>(r.count);
        ASSERT_TRUE(call_guest(krnx::zero_empty_bytes));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
        EXPECT_EQ(regs.eax, r.eax);
        EXPECT_EQ(regs.edx, r.edx);
        EXPECT_EQ(read_guest_bytes(0x500000, 6), r.after);
    }
}

}  // namespace
