# The SHA-1 digests of the two executables the recompiled code was made from.
# Set them at configure time, e.g.
#   cmake -DKRANX_KRNX_SHA1=<40 hex digits> -DKRANX_ZUZI_SHA1=<40 hex digits> ...
# The default "none" is no digest at all, so no file can match it: a run then stops
# with the mismatch message naming the digest of the file that was found.
set(KRANX_KRNX_SHA1 "none" CACHE STRING "SHA-1 of the KRNX.EXE the game code was recompiled from")
set(KRANX_ZUZI_SHA1 "none" CACHE STRING "SHA-1 of the ZUZI.EXE the video player was recompiled from")

# A malformed value fails this configure with its message and is not kept:
# the cache entry goes back to "none", so the next configure works again.
foreach(var KRANX_KRNX_SHA1 KRANX_ZUZI_SHA1)
  set(value "${${var}}")
  string(LENGTH "${value}" len)
  if(NOT value STREQUAL "none" AND (NOT value MATCHES "^[0-9a-f]+$" OR NOT len EQUAL 40))
    get_property(help CACHE ${var} PROPERTY HELPSTRING)
    set(${var} "none" CACHE STRING "${help}" FORCE)
    message(SEND_ERROR "${var} must be 40 lower-case hexadecimal digits (got \"${value}\", ${len} characters); "
                       "the setting was reset to none")
  endif()
endforeach()
