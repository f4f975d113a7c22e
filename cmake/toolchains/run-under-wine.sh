#!/bin/sh
# Runs a Windows program of the mingw-w64 build under wine, with wine's own
# messages off so that they never mix with what tests capture.
#
# A test run starts hundreds of programs, and wine started afresh for each
# costs seconds, so its server is asked to stay a minute after the last
# program ends. The first program of a server starts wine's background
# services, which would keep that program's output open for as long as
# they live (and a test runner waiting on it); a trivial program started
# first, its output elsewhere, takes that part. A lock keeps programs
# started at once from doing this twice.
export WINEDEBUG=-all
(
  flock 9
  if /usr/lib/wine/wineserver64 -p60 </dev/null >/dev/null 2>&1 9>&-; then
    /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"${TMPDIR:-/tmp}/vandrel-wine-$(id -u).lock"
exec /usr/lib/wine/wine64 "$@"
