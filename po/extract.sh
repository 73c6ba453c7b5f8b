#!/usr/bin/env bash
# Writes the message template (every English text the program shows) to $1,
# extracted from the sources under src/ with xgettext.
#   po/extract.sh OUTPUT.pot
# What is extracted: _("...") and N_("..."), and the caption and hint of the
# command helpers, which translate later through _(): Create(name, caption, hint),
# SetTexts(action, caption, hint), make(name, caption, hint) and Make(...).
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
version=$(sed -n 's/^project(Quillora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
common=(--from-code=UTF-8 --language=C++ --add-location=file --sort-output --no-wrap
        --package-name=Quillora --package-version="$version" --copyright-holder="The Quillora developers"
        --msgid-bugs-address="translations@quillora.org")
tmp=$(mktemp "${TMPDIR:-/tmp}/quillora-pot.XXXXXX")
trap 'rm -f "$tmp"' EXIT
# xgettext takes one argument position per keyword: captions first, then hints.
xgettext "${common[@]}" -k_ -kN_ -kCreate:2 -kSetTexts:2 -kmake:2 -kMake:2 -o "$tmp" "${files[@]}"
xgettext "${common[@]}" -j -k -kCreate:3 -kSetTexts:3 -kmake:3 -kMake:3 -o "$tmp" "${files[@]}"
# A template's header charset must be a real one for msgmerge and msgfmt.
sed -i 's/charset=CHARSET/charset=UTF-8/' "$tmp"
mv "$tmp" "$out"
trap - EXIT
