#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a user's system
# would get.
#   check_install.sh tree  BUILD SOURCE   the files, the desktop validators, --help/--version
#   check_install.sh dutch BUILD SOURCE   the installed program started with LANGUAGE=nl
#                                         finds its Dutch catalogue in share/quillora/locale
set -uo pipefail
mode=$1 build=$2 source=$3
id=org.quillora.Quillora
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
usr=$tmp/root/usr

case $mode in
tree)
    for exe in quillora quillora-convert; do
        [ -x "$usr/bin/$exe" ] || fail "bin/$exe missing or not executable"
    done
    # Every catalogue and help file the build made, in the data folder.
    for po in "$source"/po/*.po; do
        [ -e "$po" ] || continue
        code=$(basename "$po" .po)
        [ -f "$usr/share/quillora/locale/$code/LC_MESSAGES/default.mo" ] || fail "catalogue $code missing"
    done
    for qch in "$build"/help/*.qch "$build"/*.qch; do
        [ -e "$qch" ] || continue
        [ -f "$usr/share/quillora/help/$(basename "$qch")" ] || fail "help file $(basename "$qch") missing"
    done
    for size in 16 22 24 32 48 64 128 256 512; do
        png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
        if [ ! -f "$png" ]; then
            fail "icon ${size}x${size} missing"
        elif [ "$(identify -format '%wx%h' "$png")" != "${size}x${size}" ]; then
            fail "icon $png is $(identify -format '%wx%h' "$png")"
        fi
    done
    for f in share/icons/hicolor/scalable/apps/$id.svg share/applications/$id.desktop \
             share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
             share/man/man1/quillora.1.gz share/man/man1/quillora-convert.1.gz \
             share/doc/quillora/copyright share/doc/quillora/changelog.gz; do
        [ -f "$usr/$f" ] || fail "$f missing"
    done

    desktop-file-validate "$usr/share/applications/$id.desktop" >"$tmp/dfv.log" 2>&1
    if [ -s "$tmp/dfv.log" ]; then cat "$tmp/dfv.log"; fail "desktop-file-validate"; fi
    if ! appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
        grep -q '^[EW]:' "$tmp/as.log"; then
        cat "$tmp/as.log"
        fail "appstreamcli validate"
    fi
    for page in quillora quillora-convert; do
        warnings=$(man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man $page: $warnings"
    done
    # The MIME package compiles and names the replacement lists.
    cp -r "$usr/share/mime" "$tmp/mime"
    update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database"
    for type in x-quillora-autoreplace x-quillora-autoreplace-old; do
        [ -f "$tmp/mime/application/$type.xml" ] || fail "MIME type $type not compiled"
    done

    version=$("$usr/bin/quillora" --version 2>&1)
    [ "$version" = "Quillora 2.5.0" ] || fail "--version printed '$version'"
    "$usr/bin/quillora" --help >"$tmp/help.txt" 2>&1 || fail "--help exit status"
    grep -q -- '-pNAME' "$tmp/help.txt" || fail "--help without the options"
    ;;
dutch)
    if [ ! -f "$source/po/nl.po" ]; then
        echo "SKIP: no Dutch catalogue (po/nl.po) in this source tree"
        exit 77
    fi
    mkdir -p "$tmp/home"
    HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state \
        LANGUAGE=nl LANG=C.UTF-8 LC_ALL= QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES="quillora.startup.info=true" \
        "$usr/bin/quillora" >"$tmp/run.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q 'language "' "$tmp/run.log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM $pid 2>/dev/null
    wait $pid
    line=$(grep 'language "' "$tmp/run.log")
    expected="language \"nl\", catalogues $usr/share/quillora/locale"
    if [ "${line#*quillora.startup: }" != "$expected" ] && [[ "$line" != *"$expected" ]]; then
        cat "$tmp/run.log"
        fail "expected '$expected'"
    fi
    ;;
esac
[ $failures -eq 0 ] && echo "install check ($mode) passed"
exit $((failures > 0))
