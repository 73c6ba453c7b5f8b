#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds and starts Quillora
# ./build.sh test  installs what is missing, builds and runs every test
# ./build.sh asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
# ./build.sh install [PREFIX]  builds and installs into PREFIX (default /usr/local)
# ./build.sh package           builds build/quillora_<version>_amd64.deb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUILLORA_BUILD_DIR:-$here/build}
sanitize=OFF
if [ "${1:-run}" = asan ]; then
    build=${QUILLORA_BUILD_DIR:-$here/build-asan}
    sanitize=ON
fi
"$here/scripts/install-deps.sh"
# ccache, where a developer has it, makes rebuilds in other work trees cheap.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DQUILLORA_SANITIZE=$sanitize "${launcher[@]}" >/dev/null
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
install)
    prefix=${2:-/usr/local}
    exec cmake --install "$build" --prefix "$prefix"
    ;;
package)
    cd "$build"
    cpack -G DEB -B "$build/package" >/dev/null
    deb=$(ls -t "$build"/package/quillora_*.deb | head -n 1)
    mv -f "$deb" "$build/"
    echo "$build/$(basename "$deb")"
    ;;
asan)
    cd "$build"
    export QT_QPA_PLATFORM=offscreen
    # Leaks are not errors here: Qt and fontconfig keep caches until exit.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    exec ctest --output-on-failure -j"$(nproc)" --timeout 1200
    ;;
*)
    echo "usage: $0 run|test|asan|install [PREFIX]|package" >&2
    exit 2
    ;;
esac
