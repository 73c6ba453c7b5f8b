#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it.
#   fuzz/run.sh NAME [SECONDS]   e.g. fuzz/run.sh inifile 300
# Targets: inifile, rtfreader, imageformats, recoveryfile, mocatalogue, autoreplacetsv.
# fuzz/NAME_fuzz.cpp is the target; fuzz/NAME.sources lists the program sources it
# needs and fuzz/NAME.libs the libraries it links beside Qt (FUZZ_LIBS adds more).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: fuzz/run.sh NAME [SECONDS]}
seconds=${2:-120}
if [ ! -f "$here/fuzz/${name}_fuzz.cpp" ]; then
    echo "no fuzz target \"$name\"; there are:" $(cd "$here/fuzz" && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//') >&2
    exit 2
fi
out=$here/build-fuzz
mkdir -p "$out" "$here/fuzz/corpus-$name"
sources=()
if [ -f "$here/fuzz/$name.sources" ]; then
    while read -r f; do [ -n "$f" ] && sources+=("$here/$f"); done < "$here/fuzz/$name.sources"
fi
libs=""
if [ -f "$here/fuzz/$name.libs" ]; then
    libs=$(cat "$here/fuzz/$name.libs")
fi
# shellcheck disable=SC2046,SC2086
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQUILLORA_VERSION='"2.5.0"' -I"$here/src" $(pkg-config --cflags Qt6Gui) \
    "$here/fuzz/${name}_fuzz.cpp" "${sources[@]}" \
    $(pkg-config --libs Qt6Gui) $libs ${FUZZ_LIBS:-} -o "$out/${name}_fuzz"
cd "$out"
exec "./${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=4096 "$here/fuzz/corpus-$name"
