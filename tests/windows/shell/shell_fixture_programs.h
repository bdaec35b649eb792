#pragma once
// The small programs the shell fixture runs in place of the game, as real LE
// files: each one's bytes, its DOS path and the test picture DRAW.EXE shows.
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/picture_files.h"

// The fixture's programs, in the order of the table.
//   DRAW.EXE     mode 13h, the test picture, then waits to be closed
//   ANIMATE.EXE  mode 13h, the whole screen red and blue by turns with the BIOS tick
//   INPUT.EXE    writes every scancode and mouse event it gets to C:\INPUT.TXT
//   ENDS.EXE     ends at once (exit code 0)
//   FOREVER.EXE  runs until the window closes
//   STUCK.EXE    never ends and never lets the time slice run
//   FATAL.EXE    a guest divide error
//   LATE.EXE     once the window is closed, waits until it is gone, then a divide error
//   RELATIVE.EXE INPUT.EXE after placing the pointer itself: the mouse then moves relatively
//   QUIT.EXE     ends as the game's own quit does: started by the run-time's start-up, its
//                main prints "0" through the run-time's printf and returns what printf gave (2)
//   NOMOUSE.EXE  gives up as the game does without a mouse driver: started the same way, its
//                main prints the game's lines and calls the run-time's exit with 2
// C:\BIN\KRNX.EXE is DRAW.EXE under the game's name, or the program that the
// environment variable KRANX_FIXTURE_GAME names (QUIT.EXE for the game's own quit).
constexpr int fixture_program_count = 11;
// The first of the programs that start through the run-time's start-up (the
// game's layout: the game's entry, main 0x405e1e, an image up to 0x520000).
constexpr int first_runtime_program = 9;
extern const char* const fixture_program_names[fixture_program_count];

// The LE file of program i: a code object whose bytes tell the programs apart.
std::vector<u8> build_fixture_program(int index);

// The test picture: rectangles on black, 320 x 200, each a DAC colour.
struct fixture_rectangle {
    rgb colour;
    int x0, y0, x1, y1;  // inclusive
};
extern const fixture_rectangle fixture_picture[];
extern const int fixture_picture_count;
// The same picture for ImageMagick's convert: the drawing arguments.
std::string fixture_picture_convert_arguments();
