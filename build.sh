#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds and starts Quillora
# ./build.sh test  installs what is missing, builds and runs every test
# ./build.sh asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
# ./build.sh install [PREFIX]  builds and installs into PREFIX (default /usr/local)
# ./build.sh package           builds build-deb/quillora_<version>_amd64.deb with Debian's hardening flags
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUILLORA_BUILD_DIR:-$here/build}
sanitize=OFF
flags=()
if [ "${1:-run}" = asan ]; then
    build=${QUILLORA_BUILD_DIR:-$here/build-asan}
    sanitize=ON
elif [ "${1:-run}" = package ]; then
    # The package is built apart, with the flags Debian builds its packages with (stack
    # protector, fortified functions, read-only relocations bound at start).
    build=${QUILLORA_BUILD_DIR:-$here/build-deb}
fi
"$here/scripts/install-deps.sh"
if [ "${1:-run}" = package ]; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    flags=(-DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
           -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
           -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
           -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
           -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
fi
# ccache, where a developer has it, makes rebuilds in other work trees cheap.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DQUILLORA_SANITIZE=$sanitize "${launcher[@]}" "${flags[@]}" >/dev/null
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
