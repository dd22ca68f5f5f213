#!/bin/sh
# Runs one test program with folders of its own in place of the caller's:
# HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, KELD_HOME and
# KELD_WINDIR all lie in one new temporary folder, removed when the test ends.
# A test (or a program it starts, or Qt and the desktop's libraries under
# them) that writes settings, records or caches then never touches the
# records and settings of whoever runs the tests.
set -u
top=$(mktemp -d "${TMPDIR:-/tmp}/keld-test.XXXXXX") || exit 1
trap 'rm -rf "$top"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$top/home" "$top/config" "$top/data" "$top/cache" "$top/keld" "$top/settings" || exit 1
HOME=$top/home XDG_CONFIG_HOME=$top/config XDG_DATA_HOME=$top/data XDG_CACHE_HOME=$top/cache \
  KELD_HOME=$top/keld KELD_WINDIR=$top/settings "$@"
