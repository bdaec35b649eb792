// The settings file written by save_settings is the image byte for byte, as
// cmp finds, and loads back into the same image without a display switch.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/menu_pages_a/entries.h"
#include "tests/game/menu_pages_a/settings_file_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace krnx;
using namespace settings_file_fixture;

TEST_F(settings_file_test, a_saved_file_is_the_image_with_the_display_flag_and_loads_back_the_same) {
    mem_write32(frame_globals_block::display_flag, 1);
    call(krnx::save_settings);
    EXPECT_EQ(regs.eax, 0u);
    std::vector<u8> expected = image_before;
    expected[display_offset] = 1;
    ASSERT_EQ(saved().size(), si::size);
    EXPECT_TRUE(saved() == as_text(expected));
    EXPECT_EQ(saved()[0x1000], 1);
    ::write_file(folders.root + "/expected.cfg", as_text(expected));
    EXPECT_EQ(run_command("cmp -s " + shell_quote(folders.save + "/KRANX.CFG") + " " +
                          shell_quote(folders.root + "/expected.cfg")),
              0);

    fill_guest_memory(0x11, si::first, si::size);
    call(krnx::load_settings);
    EXPECT_TRUE(image() == expected);
    EXPECT_EQ(display.count(), 0u);  // the display flag matches: no switch
    EXPECT_EQ(fade_out.count(), 0u);
}

}  // namespace
