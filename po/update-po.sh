#!/usr/bin/env bash
# Brings po/quillora.pot up to date with the sources and merges it into every
# catalogue (po/nl.po, po/de.po ...). New messages then appear untranslated (or
# fuzzy, with a guess from a similar message): translate them, remove the
# "fuzzy" marks, and check with
#   msgfmt --check --statistics -o /dev/null po/nl.po
# The translations test fails while any catalogue lags behind the template.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
new=$(mktemp "${TMPDIR:-/tmp}/quillora-pot.XXXXXX")
trap 'rm -f "$new"' EXIT
"$here/extract.sh" "$new"
# Keep the old file (and its creation date) when no message or reference changed.
if [ -f "$here/quillora.pot" ] &&
   diff -q <(grep -v '^"POT-Creation-Date:' "$new") <(grep -v '^"POT-Creation-Date:' "$here/quillora.pot") >/dev/null; then
    echo "quillora.pot is up to date"
else
    cp "$new" "$here/quillora.pot"
    echo "quillora.pot updated: $(grep -c '^msgid ' "$here/quillora.pot") messages (header included)"
fi
for po in "$here"/*.po; do
    [ -e "$po" ] || continue
    msgmerge --quiet --update --backup=none --no-wrap --add-location=file "$po" "$here/quillora.pot"
    printf '%s: ' "$(basename "$po")"
    msgfmt --check --statistics -o /dev/null "$po"
done
