#pragma once
// Stand-ins for the match flow's routines that are not written yet, doing
// what the game does with them as far as the whole-game scene goes: a new
// game (the demonstration's teams drawn at random, or those of the chosen
// mask), the start of its round, and the teams' set-up for a round. Each one
// runs as the behaviour of a double on its slot (which returns for it).
#include <functional>
#include <string>

using stand_in_behaviour = std::function<void()>;

// The behaviour of the stand-in for the routine of that name; empty for a
// routine the scene does not need done (the stand-in then does nothing).
stand_in_behaviour match_flow_stand_in(const std::string& name);
