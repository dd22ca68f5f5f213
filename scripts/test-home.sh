#!/bin/sh
# Runs one test program with folders of its own in place of the caller's:
# HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR (mode
# 0700, as the desktop's libraries require), KELD_HOME and KELD_WINDIR all lie
# in one new temporary folder, removed when the test ends. A test (or a
# program it starts, or Qt and the desktop's libraries under them) that writes
# settings, records, caches or sockets then never touches the records and
# settings of whoever runs the tests.
#
# A SIGTERM, SIGINT or SIGHUP to this script is passed on to the test at once,
# and the folder goes once the test has ended. A shell runs its traps only
# after the foreground command has ended, so the test runs in the background
# while the shell waits for it: `wait` is cut short by a trapped signal.
set -u
top=$(mktemp -d "${TMPDIR:-/tmp}/keld-test.XXXXXX") || exit 1
trap 'rm -rf "$top"' EXIT
mkdir "$top/home" "$top/config" "$top/data" "$top/cache" "$top/keld" "$top/settings" || exit 1
mkdir -m 0700 "$top/runtime" || exit 1
# Passes signal $1 on to the test (the last command started in the
# background: $! is set as it starts), waits for it to end, then ends with
# status $2.
pass_on() {
  if [ -n "${!:-}" ]; then
    kill -s "$1" "$!" 2>/dev/null
    wait "$!"
  fi
  exit "$2"
}
trap 'pass_on HUP 129' HUP
trap 'pass_on INT 130' INT
trap 'pass_on TERM 143' TERM
# A command started in the background gets /dev/null for its standard input
# and ignores SIGINT and SIGQUIT: the test keeps the caller's input (through
# descriptor 9; /dev/null when it has none) and those signals' usual action
# (env --default-signal).
if [ -e /proc/self/fd/0 ]; then exec 9<&0; else exec 9</dev/null; fi
HOME=$top/home XDG_CONFIG_HOME=$top/config XDG_DATA_HOME=$top/data XDG_CACHE_HOME=$top/cache \
  XDG_RUNTIME_DIR=$top/runtime KELD_HOME=$top/keld KELD_WINDIR=$top/settings \
  env --default-signal=INT,QUIT "$@" <&9 9<&- &
exec 9<&-
wait "$!"
