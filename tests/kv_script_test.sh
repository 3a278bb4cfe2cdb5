#!/usr/bin/env bash
# ./kv run builds the program and what it needs, nothing more, and starts it;
# ./kv test builds everything. Both configure the one build folder alike, so
# neither undoes the other's configuration. ./kv runs against stand-ins for
# cmake, the package query, ctest, clang-format and the program; the build
# graph of the real build folder then shows what the program's target takes.
#   kv_script_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log
mkdir -p "$work/bin" "$work/build/src/app"

# A stand-in that notes its name and arguments.
stand_in() {
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$1" "$log" >"$2"
  chmod +x "$2"
}
stand_in cmake "$work/bin/cmake"
stand_in ctest "$work/bin/ctest"
stand_in clang-format "$work/bin/clang-format"
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
stand_in kavelund "$work/build/src/app/kavelund"

fail() {
  echo "FAIL: $*" >&2
  echo "--- what ./kv ran:" >&2
  cat "$log" >&2
  exit 1
}

PATH="$work/bin:$PATH" KV_BUILD_DIR="$work/build" KV_JOBS=3 "$src/kv" run heat.qd3 >/dev/null
run_config=$(grep -- '^cmake -S ' "$log") || fail "./kv run configured nothing"
grep -qx -- "cmake --build $work/build --parallel 3 --target kavelund" "$log" ||
  fail "./kv run did not build the program's target alone"
[ "$(tail -n 1 "$log")" = "kavelund heat.qd3" ] || fail "./kv run did not start the program last"

: >"$log"
PATH="$work/bin:$PATH" KV_BUILD_DIR="$work/build" KV_JOBS=3 "$src/kv" test >/dev/null
grep -qx -- "cmake --build $work/build --parallel 3" "$log" || fail "./kv test did not build everything"
[ "$(grep -- '^cmake -S ' "$log")" = "$run_config" ] ||
  fail "./kv run and ./kv test configure the build folder differently"
grep -q '^ctest ' "$log" || fail "./kv test ran no tests"

# The program's target builds no test, benchmark or fuzz target.
if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
  commands=$(ninja -C "$build" -t commands kavelund)
  grep -q -- ' -o src/app/kavelund ' <<<"$commands" || fail "no link of the program in its target"
  if grep -E -- ' -o (tests|bench|fuzz)/' <<<"$commands" | head -n 3 | grep .; then
    fail "the program's target builds the above"
  fi
fi
echo "ok"
