# The whole-game scene's sources (relative to the repository root): its
# fixtures, shared by the native test program, the Windows-side one and the
# benchmark, and its tests.
set(KRANX_WHOLE_GAME_FIXTURE_SOURCES
  tests/game/whole_game/game_disc.cpp
  tests/game/whole_game/game_image.cpp
  tests/game/whole_game/level_picture.cpp
  tests/game/landscape/landscape_fixtures.cpp
  tests/game/sound/bank_files.cpp
  tests/game/ai/ai_fixture.cpp
  tests/game/menu_pages_a/menu_fixture.cpp
  tests/game/menu_pages_b/menu_scene_fixture.cpp
  tests/game/menu_pages_b/round_game_data.cpp
  tests/game/main/main_doubles.cpp
  tests/game/creatures_text/creatures_text_fixture.cpp
)
list(TRANSFORM KRANX_WHOLE_GAME_FIXTURE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
set(KRANX_WHOLE_GAME_SOURCES
  ${KRANX_WHOLE_GAME_FIXTURE_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/game/whole_game/level_picture_round_tests.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_game/whole_game_scene_tests.cpp
)
