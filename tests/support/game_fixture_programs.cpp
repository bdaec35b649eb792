// The test base on the records of the two recompiled programs.
#include "programs/program_records.h"
#include "tests/support/game_fixture.h"

game_fixture::game_fixture() : game_fixture(krnx_program) {}
player_fixture::player_fixture() : game_fixture(zuzi_program) {}
