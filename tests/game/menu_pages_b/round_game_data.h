#pragma once
// The game data a whole round reads that the game's image would hold, as
// the match scene and the match benchmark plant it: the tables of angles,
// the tool slots, the computer player's operands and switch tables, the team
// bars' jump table, the 8x8 font and the tool lines; both sprite sheets down
// to a row every cell a creature (opaque in columns 2-5 of rows 4-15); every
// animation from frame 60 to 64, those with an event from 40 to 48 with the
// event at their first frame (so that an action ending on one runs it). The
// scenery sets and their files are planted apart (landscape_fixtures).
#include "host/core/types.h"

namespace round_game_data {

// The animations whose event does something: the launches, the teleport,
// the rising dig, the flying charge, the shove and the cord's steps.
constexpr u32 event_animations[] = {1,  2,  3,  5,  7,  8,  9,  22, 26, 32, 33, 35,
                                    37, 39, 44, 45, 46, 47, 53, 55, 64, 65, 68};

// Everything above; the sprite sheets' rows from sprite_rows on are left as
// they are.
void plant(u32 sprite_rows);
// The animation rows alone, as plant writes them.
void plant_animation_rows();

}  // namespace round_game_data
