#include "tests/windows/shell/shell_fixture_programs.h"

#include "tests/support/le_builder.h"

const char* const fixture_program_names[fixture_program_count] = {
    "DRAW.EXE",  "ANIMATE.EXE", "INPUT.EXE",    "ENDS.EXE", "FOREVER.EXE", "STUCK.EXE",
    "FATAL.EXE", "LATE.EXE",    "RELATIVE.EXE", "QUIT.EXE", "NOMOUSE.EXE",
};

std::vector<u8> build_fixture_program(int index) {
    le_builder module;
    // The run-time's programs hold their standard output record and their
    // stack inside the image, below the heap.
    const u32 size = index >= first_runtime_program ? 0x120000 : 0x1000;
    const u32 code = module.add_object(0x10000, size, le_object_code);
    module.add_page(code, std::vector<u8>(64 + static_cast<u32>(index), static_cast<u8>(0xC0 + index)));
    return module.build();
}

// Edges on whole multiples of 5 rows and 4 columns, so that the picture
// scaled by 3, 4, 3.6 or 4.8 has its edges on whole pixels.
const fixture_rectangle fixture_picture[] = {
    {{63, 0, 0}, 0, 0, 159, 99},        // red, top left quarter
    {{0, 63, 0}, 160, 0, 319, 99},      // green, top right
    {{0, 0, 63}, 0, 100, 159, 199},     // blue, bottom left
    {{63, 63, 0}, 160, 100, 319, 199},  // yellow, bottom right
    {{63, 63, 63}, 120, 75, 199, 124},  // white, the middle
    {{32, 16, 8}, 0, 0, 319, 4},        // brown, the top rows
    {{0, 0, 0}, 300, 180, 319, 199},    // black, the bottom right corner
};
const int fixture_picture_count = sizeof fixture_picture / sizeof fixture_picture[0];

std::string fixture_picture_convert_arguments() {
    std::string arguments = "-size 320x200 xc:black +antialias";
    for (const fixture_rectangle& r : fixture_picture) arguments += rectangle(r.colour, r.x0, r.y0, r.x1, r.y1);
    return arguments;
}
