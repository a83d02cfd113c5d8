#!/usr/bin/env bash
# `cmake --install` puts the client into the prefix's bin directory, where PATH finds it, and the
# extra-screen program into libexec, where SET PANELD_PATH's default looks.
# Usage: install.sh BUILD_DIR
set -u
prefix=$(mktemp -d /tmp/zelk-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$1" --prefix "$prefix" >"$prefix/install.out" 2>&1 ||
  fail "cmake --install failed: $(cat "$prefix/install.out")"
[ -x "$prefix/bin/zelk" ] || fail "no bin/zelk: $(cat "$prefix/install.out")"
[ -x "$prefix/libexec/zelk5-paneld4" ] || fail "no libexec/zelk5-paneld4"
PATH="$prefix/bin:$PATH" ASAN_OPTIONS=detect_leaks=0 zelk -v </dev/null >"$prefix/v.out" 2>&1 ||
  fail "the installed zelk -v failed: $(cat "$prefix/v.out")"
grep -q '^Quend ' "$prefix/v.out" || fail "the installed zelk -v printed: $(cat "$prefix/v.out")"
echo "install: 1 passed, 0 failed"
