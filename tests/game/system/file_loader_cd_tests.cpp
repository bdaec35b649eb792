// The file loader on drive D:, a CD image made with xorriso: a packed file
// unpacks and a plain one loads from the image, with the game clock held.
#include <vector>

#include "game/link/clock_freeze_stack.h"
#include "game/system/timer_state.h"
#include "host/dos/cd_image.h"
#include "tests/game/system/file_loader_fixture.h"
#include "tests/support/iso_fixtures.h"

namespace {

using file_loader_cd_test = file_loader_test;

TEST_F(file_loader_cd_test, files_on_the_cd_load_and_unpack) {
    std::vector<u8> picture;
    // Blocks of 20 by 10 equal bytes in rows of 320, so the data has repeats to pack. Byte 3220 is
    // 1 + 1 * 16 = 17; from i = 51200 the band term reaches 256 and the cast wraps it to 0.
    for (u32 i = 0; i < 64000; ++i) picture.push_back(static_cast<u8>((i % 320) / 20 + (i / 3200) * 16));
    const std::vector<u8> plain = random_bytes(45000, 77);
    const std::string tree = folders.root + "/cd";
    make_folders(tree + "/DATA");
    write_file(tree + "/DATA/SCENE1.PAK", as_text(packed(picture)));
    write_file(tree + "/DATA/SOUNDS.RAW", as_text(plain));
    make_iso_xorriso(tree, folders.game + "/KRANX.ISO", "deep_paths:long_paths");
    ASSERT_EQ(cd_image_open((folders.game + "/KRANX.ISO").c_str()), 1);
    // A nonzero value, so a clock reset to 0 would show as well as one that moved on.
    mem_write32(timer_state::game_clock, 4242);

    struct {
        const char* name;
        // A reference to the vectors above, which outlive the loop. For the plain file the data
        // size and the file size are both 45000, so both size queries must agree; its lower-case
        // name also checks that case does not matter on the CD.
        const std::vector<u8>& data;
        u32 file_size;
    } const cases[] = {
        {"D:\\DATA\\SCENE1.PAK", picture, static_cast<u32>(packed(picture).size())},
        {"D:\\data\\sounds.raw", plain, 45000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(krnx::get_file_size, c.name), c.file_size);
        EXPECT_EQ(call(krnx::get_unpacked_size, c.name), c.data.size());
        EXPECT_EQ(call(krnx::data_file_exists, c.name), 1u);
        EXPECT_EQ(call(krnx::load_file, c.name, load_destination), 1u);
        EXPECT_FALSE(ended);
        EXPECT_EQ(read_guest_bytes(load_destination, static_cast<u32>(c.data.size())), c.data);
        EXPECT_EQ(mem_read32(timer_state::game_clock), 4242u);
        EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
    }
    // The presence test answers 0 for a missing name, and no message is printed for it.
    EXPECT_EQ(call(krnx::data_file_exists, "D:\\DATA\\NONE.PAK"), 0u);
    EXPECT_EQ(messages.printf.count(), 0u);
}

}  // namespace
