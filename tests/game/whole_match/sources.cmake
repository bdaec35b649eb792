# The whole-match scene's sources (relative to the repository root): the
# test copy and what makes it, shared by the native test program, the copy
# writer and the Windows side, and the scene.
include(${CMAKE_SOURCE_DIR}/tests/game/whole_game/sources.cmake)
set(KRANX_TEST_COPY_SOURCES
  ${KRANX_WHOLE_GAME_FIXTURE_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/test_copy.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/sound/bank_files.cpp
  ${CMAKE_SOURCE_DIR}/tests/player/player_image.cpp
  ${CMAKE_SOURCE_DIR}/tests/player/codec/codec_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/player/codec/reference_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tests/player/main/avi_writer.cpp
  ${CMAKE_SOURCE_DIR}/tests/player/intros/intro_movies.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/product_records.cpp
)
list(REMOVE_DUPLICATES KRANX_TEST_COPY_SOURCES)
set(KRANX_WHOLE_MATCH_SOURCES
  ${KRANX_TEST_COPY_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/copy_run.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/match_programs.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/ring_spectrum.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/test_copy_demonstration_tests.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/test_copy_file_lists_tests.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/test_copy_teams_tests.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/whole_match/whole_match_scene_tests.cpp
)
