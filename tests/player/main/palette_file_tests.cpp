// load_palette_file on real files of the game folder (C:), read through the
// run-time library's streams and DOS: the sizes it takes and refuses, the
// components reduced to six bits, the messages and the quiet option.
#include "host/core/memory_pools.h"
#include "host/dos/dos_state.h"
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_strings.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace player_display_state;
namespace strings = player_main_strings;

constexpr u32 name_address = 0x600000;

class palette_file_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        map_drives(folders.game, folders.save);
        dpmi_memory_init();
        write_player_image_data();
        write_guest_string(name_address, "C:\\FILM.PAL");
        // `messages` outlives a repeated SetUp, so the count so far is kept and formats() lists
        // only what was printed since.
        printed_before = messages.printf.count();
    }
    void TearDown() override {
        unmap_drives();
        player_fixture::TearDown();
    }
    // load_palette_file on the name; the rt_exit status, or nullopt when it returned.
    std::optional<u32> load() {
        regs.eax = name_address;
        return run_until_exit(zuzi::load_palette_file);
    }
    std::vector<u32> formats() const {
        std::vector<u32> out;
        for (u32 i = printed_before; i < messages.printf.count(); ++i)
            out.push_back(messages.printf.calls()[i].arguments[0]);
        return out;
    }

    temp_folders folders;
    message_doubles messages;
    u32 printed_before = 0;
};

// Bytes rise by 7 and wrap at 256. A step above 4 keeps neighbours different even after the loader
// drops two bits: 0x20, 0x27, 0x2e become 8, 9, 11, so a shifted or repeated byte shows up.
std::string bytes_of(u32 count, u8 first) {
    std::string out;
    for (u32 i = 0; i < count; ++i) out += static_cast<char>(first + i * 7);
    return out;
}

// The size must be a non-zero multiple of 3 and below 768: 765 bytes are 255 colours and load, 768
// would be 256 and are refused, and 764 leaves a remainder of 2.
TEST_F(palette_file_test, files_of_one_to_255_whole_colours_load_and_other_sizes_end_the_player) {
    struct {
        u32 size;
        bool loads;
    } const cases[] = {{0, false}, {3, true}, {4, false}, {6, true}, {764, false}, {765, true}, {768, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TearDown();
        SetUp();
        const std::string file = bytes_of(c.size, 0x20);
        write_file(folders.game + "/FILM.PAL", file);
        // 0xee is above 63, the largest six-bit component, so an untouched byte cannot pass for a
        // loaded one. The byte just after the colours must still hold it.
        fill_guest_memory(0xee, palette_table, 3 * 256);
        const std::optional<u32> status = load();
        // The count is stored before the size is checked.
        EXPECT_EQ(mem_read32(palette_file_count), c.size / 3);
        if (!c.loads) {
            EXPECT_EQ(status, std::optional<u32>(1));
            EXPECT_EQ(formats(), std::vector<u32>{strings::palette_size_wrong});
            continue;
        }
        ASSERT_EQ(status, std::nullopt);
        EXPECT_EQ(regs.eax, 0u);  // rt_fclose's result
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_TRUE(formats().empty());
        for (u32 i = 0; i < c.size; ++i) ASSERT_EQ(mem_read8(palette_table + i), static_cast<u8>(file[i]) >> 2) << i;
        EXPECT_EQ(mem_read8(palette_table + c.size), 0xee);
    }
}

// Shifting right by two gives 0xff to 63, 0x80 to 32 and 0x03 to 0. The bytes 0x0d and 0x1a would
// be dropped or end the file in text mode; here they arrive as 3 and 6.
TEST_F(palette_file_test, components_keep_their_six_high_bits_and_cr_bytes_pass_in_binary_mode) {
    write_file(folders.game + "/FILM.PAL", std::string("\xff\x80\x03\x0d\x1a\x0d", 6));
    ASSERT_EQ(load(), std::nullopt);
    EXPECT_EQ(read_guest_bytes(palette_table, 6), (std::vector<u8>{63, 32, 0, 3, 6, 3}));
    EXPECT_EQ(mem_read32(palette_file_count), 2u);
}

// Text mode drops the 0x0d, so six bytes on disk yield five characters and the sixth read meets
// the end of the file. Its -1 is stored as 0xff, outside the six-bit range, and the load still
// succeeds. The count remains 2 because it follows the file's size, not the characters read.
TEST_F(palette_file_test, a_text_mode_stream_that_ends_early_stores_0xff_for_the_missing_components) {
    // This replaces the mode string in the guest image, so it has to come after SetUp has written
    // that image.
    write_guest_string(strings::palette_open_mode, "r");
    write_file(folders.game + "/FILM.PAL", std::string("\x10\x20\x0d\x30\x40\x50", 6));
    ASSERT_EQ(load(), std::nullopt);
    EXPECT_EQ(read_guest_bytes(palette_table, 6), (std::vector<u8>{4, 8, 12, 16, 20, 0xff}));
    EXPECT_EQ(mem_read32(palette_file_count), 2u);
}

// The quiet flag silences only the message; the exit status is 1 either way. The count stays 0, as
// no size was ever obtained.
TEST_F(palette_file_test, a_missing_file_ends_the_player_with_1_and_quiet_keeps_it_silent) {
    for (const u32 quiet : {0u, 1u}) {
        SCOPED_TRACE(quiet);
        TearDown();
        SetUp();
        mem_write32(quiet_flag, quiet);
        EXPECT_EQ(load(), std::optional<u32>(1));
        EXPECT_EQ(formats(), quiet ? std::vector<u32>{} : std::vector<u32>{strings::palette_open_failed});
        EXPECT_EQ(mem_read32(palette_file_count), 0u);
    }
}

}  // namespace
