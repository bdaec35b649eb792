# The SHA-1 digests of the two executables the recompiled code was made from.
# Set them at configure time, e.g.
#   cmake -DKRANX_KRNX_SHA1=<40 hex digits> -DKRANX_ZUZI_SHA1=<40 hex digits> ...
# The default "none" is no digest at all, so no file can match it: a run then stops
# with the mismatch message naming the digest of the file that was found.
set(KRANX_KRNX_SHA1 "none" CACHE STRING "SHA-1 of the KRNX.EXE the game code was recompiled from")
set(KRANX_ZUZI_SHA1 "none" CACHE STRING "SHA-1 of the ZUZI.EXE the video player was recompiled from")

foreach(var KRANX_KRNX_SHA1 KRANX_ZUZI_SHA1)
  if(NOT "${${var}}" STREQUAL "none" AND NOT "${${var}}" MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${var} must be 40 lower-case hexadecimal digits (got \"${${var}}\")")
  endif()
  string(LENGTH "${${var}}" len)
  if(NOT "${${var}}" STREQUAL "none" AND NOT len EQUAL 40)
    message(FATAL_ERROR "${var} must be 40 lower-case hexadecimal digits (got ${len} characters)")
  endif()
endforeach()
