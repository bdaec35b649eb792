// Guest buffers against ImageMagick's drawings of the same rectangles.
#include "tests/game/creatures_text/play_screen_pictures.h"

#include <cstdio>

#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"

namespace {

// Index i as red i, so no two indices share a colour.
u32 colour_of(u8 index) {
    // Index 128 becomes red 0x80, green 896 & 0xff = 0x80 and blue 0x7f. Neighbouring indices
    // differ in all three channels, not by one step of red alone.
    const u32 green = (index * 7u) & 0xff, blue = 0xffu - index;
    return u32{index} << 16 | green << 8 | blue;
}

std::string colour_text(u8 index) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", colour_of(index));
    return text;
}

}  // namespace

long differing_pixels(const std::string& name, const guest_picture& picture, const std::vector<index_rect>& rects) {
    const std::string folder = make_test_folder(name);
    const std::string drawn = folder + "/drawn.png", expected = folder + "/expected.png", steps = folder + "/steps.mvg";
    std::vector<u32> pixels(static_cast<size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::vector<u8> row =
            read_guest_bytes(picture.address + picture.stride * static_cast<u32>(y), static_cast<u32>(picture.width));
        for (int x = 0; x < picture.width; ++x) pixels[static_cast<size_t>(y * picture.width + x)] = colour_of(row[x]);
    }
    if (!write_png(drawn, pixels.data(), picture.width, picture.height)) return -1;
    FILE* f = std::fopen(steps.c_str(), "w");
    if (!f) return -1;
    std::fprintf(f, "viewbox 0 0 %d %d\n", picture.width, picture.height);
    // Later rectangles cover earlier ones, so callers list the background first.
    for (const index_rect& r : rects)
        std::fprintf(f, "fill '%s' rectangle %d,%d %d,%d\n", colour_text(r.index).c_str(), r.x0, r.y0, r.x1, r.y1);
    // Closing flushes the buffered steps, which must be on disk before convert reads them; a write
    // that fails only at the flush shows here.
    if (std::fclose(f) != 0) return -1;
    const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height);
    // Without +antialias, blended edge pixels would have colours that belong to no index and would
    // count as differences. The -size matches the viewbox, so one drawing unit is one pixel.
    if (run_command("convert +antialias -size " + size + " mvg:" + shell_quote(steps) +
                    " PNG24:" + shell_quote(expected)) != 0)
        return -1;
    return count_differing_pixels(drawn, expected);
}
