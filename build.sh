#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds and starts Quillora
# ./build.sh test  installs what is missing, builds and runs every test
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUILLORA_BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j"$(nproc)"
case "${1:-run}" in
run)
    shift || true
    exec "$build/quillora" "$@"
    ;;
test)
    cd "$build"
    export QT_QPA_PLATFORM=offscreen
    exec ctest --output-on-failure -j"$(nproc)" --timeout 600
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
