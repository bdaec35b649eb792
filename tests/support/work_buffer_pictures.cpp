/*
 * Saves the guest's work buffer as a grey PNG, has convert draw the expected one beside it, and
 * counts differing pixels.
 */
#include "tests/support/work_buffer_pictures.h"

#include <vector>

#include "game/renderer/work_buffer.h"
#include "host/core/guest.h"
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"

long work_buffer_differs_from(const std::string& name, const std::string& draw) {
    const std::string folder = make_test_folder(name);
    std::vector<u32> pixels(work_buffer::size);
    for (u32 i = 0; i < pixels.size(); ++i) {
        // Repeating the top two bits makes 63 reach full white: 252 | 3 = 255; 32 gives 130.
        const u32 v = mem_read8(work_buffer::first + i) & 63, grey = v << 2 | v >> 4;
        pixels[i] = grey << 16 | grey << 8 | grey;
    }
    if (!write_png(folder + "/drawn.png", pixels.data(), work_buffer::width, work_buffer::height)) return -1;
    // `draw` is joined straight onto xc:black, so it must begin with a space.
    if (run_command("convert -size 320x200 xc:black" + draw + " -depth 8 " + folder + "/expected.png") != 0) return -1;
    return count_differing_pixels(folder + "/drawn.png", folder + "/expected.png");
}
