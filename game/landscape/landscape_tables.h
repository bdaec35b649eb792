#pragma once
// Tables of the game's image that the landscape generator reads: the case
// addresses of its scenery switch with the object scatters of each case, the
// scenery objects, the textures of the scenery sheet, the wind maxima and the
// sine table of the outline walk.
#include "game/main/scenery.h"
#include "host/core/types.h"

namespace krnx::scenery_cases {
// 14 case addresses in the game's code, entry n for scenery set n.
constexpr u32 jump_table = 0x4199db, count = 14;
// Arguments of one scatter_scenery_objects call: EAX, EDX, EBX, ECX.
struct scatter {
    u32 step, chance, range, first;
};
struct scenery_case {
    u32 code;
    scatter first_call, second_call;
    u32 gravity;  // gravity after both scatters
};
constexpr scenery_case cases[count] = {
    {0x419b0d, {48, 2, 7, 0}, {128, 4, 3, 8}, 40},    {0x419b4b, {64, 3, 5, 12}, {12, 4, 5, 18}, 61},
    {0x419b73, {96, 4, 5, 24}, {12, 5, 5, 30}, 61},   {0x419ba2, {96, 4, 5, 36}, {12, 5, 5, 42}, 61},
    {0x419bc2, {64, 3, 8, 48}, {12, 4, 5, 57}, 61},   {0x419be2, {64, 3, 6, 63}, {12, 4, 1, 70}, 61},
    {0x419c07, {64, 3, 6, 72}, {12, 4, 1, 79}, 61},   {0x419c27, {64, 3, 8, 81}, {12, 4, 2, 90}, 61},
    {0x419c59, {64, 3, 8, 93}, {12, 4, 2, 102}, 61},  {0x419c79, {64, 3, 5, 105}, {12, 4, 1, 111}, 40},
    {0x419cab, {64, 3, 6, 113}, {48, 4, 3, 120}, 61}, {0x419cda, {64, 3, 6, 124}, {12, 4, 3, 131}, 61},
    {0x419d02, {64, 3, 6, 135}, {48, 4, 3, 142}, 61}, {0x419d22, {64, 3, 6, 146}, {12, 4, 3, 153}, 61},
};
}  // namespace krnx::scenery_cases

// 157 records of 16 bytes in the game's initialised data: where an object's
// picture lies in the scenery sheet and its size.
namespace krnx::scenery_object_table {
constexpr u32 first = 0x45e994, size = 16, count = 157;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 sheet_x = 0x0;  // i32, left column in the scenery sheet
constexpr u32 sheet_y = 0x4;  // i32, top row
constexpr u32 width = 0x8;    // i32, pixels
constexpr u32 height = 0xc;   // i32, pixels
}  // namespace krnx::scenery_object_table

// The scenery sheet (rows of 320 bytes) and the textures the ground passes
// take from it: the 128 x 128 fill tile at its origin and the two 32 x 8 edge
// strips of rows 128-135.
namespace krnx::scenery_sheet {
constexpr u32 first = landscape_fill_picture::first, pitch = 320;
constexpr u32 fill_texture = first;
constexpr u32 top_edge_strip = first + 128 * pitch;     // columns 0-31
constexpr u32 bottom_edge_strip = top_edge_strip + 32;  // columns 32-63
}  // namespace krnx::scenery_sheet

namespace krnx::wind_maximum_table {
constexpr u32 first = 0x4621f8, count = 4;  // i32 each, indexed by the wind option
}  // namespace krnx::wind_maximum_table

namespace krnx::degree_sine_table {
constexpr u32 first = 0x45530f, count = 360;  // i32 each, sine of a degree x 65536
}  // namespace krnx::degree_sine_table
