#pragma once
// team_record: the 20 team records at the start of settings_image, and the
// per-team tables that follow them in the image.
#include "game/menu_pages_a/settings_image.h"
#include "host/core/types.h"

// 20 records of 170 bytes; the menu's team editor and lists use 0-15.
namespace team_record {
constexpr u32 first = settings_image::first, size = 170, count = 20;
constexpr u32 at(u32 t) { return first + size * t; }
// Name entry i (0 the team, 1-4 its creatures): 16 characters padded with
// spaces at +18 i; bytes 16 and 17 of each entry belong to other uses.
constexpr u32 name(u32 i) { return 18 * i; }
constexpr u32 name_length = 16, team_name_length = 8;
// i32, playing flag of entry i: +0x82 the team's in-use dword, +0x86 + 4 (c - 1)
// creature c plays.
constexpr u32 plays(u32 i) { return 0x82 + 4 * i; }
}  // namespace team_record

// One dword per team record after the records: who plays it (0-2 computer
// levels, 3 a person), and the health its creatures start with (75-500).
namespace team_tables {
constexpr u32 control = team_record::first + team_record::size * team_record::count;
constexpr u32 start_health = control + 4 * team_record::count;
constexpr u32 team_control(u32 t) { return control + 4 * t; }
constexpr u32 team_start_health(u32 t) { return start_health + 4 * t; }
constexpr i32 person = 3;
}  // namespace team_tables

// 14 bytes per team record in front of each bank_name_record: +0 i32 the
// team's image, 0-7; +4 its sound bank name, 8 characters.
namespace team_extras_record {
constexpr u32 first = bank_name_record::first - 4, size = bank_name_record::size;
constexpr u32 at(u32 t) { return first + size * t; }
constexpr u32 image = 0, bank_name = 4;
}  // namespace team_extras_record
