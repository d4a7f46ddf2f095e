#!/usr/bin/env bash
# Builds the key decoder's fuzz target with clang and runs it for a fixed budget;
# exits non-zero, leaving the input that did it in the build folder, on any finding.
# FUZZ_BUILD_DIR chooses the build folder; arguments go to libFuzzer
# (for example -runs=N or -max_total_time=S to change the budget).
set -euo pipefail
cd "$(dirname "$0")/../.."
# llvm-14 brings the symbolizer, so that a finding's stack shows file and line.
scripts/install-deps clang libclang-rt-14-dev llvm-14
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
build="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDNASAVER_TESTS=OFF -DDNASAVER_FUZZ=ON -DDNASAVER_WERROR=ON
cmake --build "$build" --target key_decoder_fuzz -j"$(nproc)"
mkdir -p "$build/key_decoder_corpus"
start=$(date +%s)
# Quiet: a finding is still reported in full, with the input that caused it.
"$build/tests/fuzz/key_decoder_fuzz" -dict=tests/fuzz/key_decoder.dict -max_len=512 \
  -runs=2000000 -verbosity=0 -artifact_prefix="$build/" -print_final_stats=1 "$@" \
  "$build/key_decoder_corpus" 2>&1 | grep -v -i -e '^"' -e 'recommended dictionary' -e 'NEW_FUNC'
echo "key decoder fuzzing: no finding in $(($(date +%s) - start)) s"
