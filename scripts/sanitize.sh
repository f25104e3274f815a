#!/usr/bin/env bash
# Builds the tests of the libraries without widgets (those labelled "core") with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs them. Any report
# fails the run: the checks do not recover, and a sanitizer report ends the test with an error.
# Usage: sanitize.sh [jobs]   (default: all processors)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${1:-$(nproc)}
build="$top/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Warnings are the plain build's to judge: with the sanitizers' instrumentation GCC 12 warns of
# values "maybe used uninitialized" where there are none (inside std::variant, for one), so
# this build never turns warnings into errors, as a CI build otherwise does (CI set).
unset CI
start=$(date +%s)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" --target core_tests -- -j"$jobs"
built=$(date +%s)
# A report ends the test with an abort, which its teardown of child processes hears.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
cd "$build"
ctest -L core --output-on-failure -j"$jobs"
echo "sanitizers: built in $((built - start)) s, ran in $(($(date +%s) - built)) s"
