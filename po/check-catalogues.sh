#!/usr/bin/env bash
# The translations check (run by CTest as "translations_catalogues"):
#  1. po/quillora.pot holds exactly the messages the sources show today;
#  2. every catalogue translates every one of them, none fuzzy, and msgfmt --check
#     accepts it (format directives, header).
# On failure it says what to do: run po/update-po.sh and translate what it marks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fresh=$(mktemp "${TMPDIR:-/tmp}/quillora-pot.XXXXXX")
trap 'rm -f "$fresh" "$fresh.cmp"' EXIT
"$here/extract.sh" "$fresh" || { echo "xgettext failed"; exit 1; }
status=0

# The msgids that msgcmp's complaints point at ("FILE:LINE: this message ..." names
# the msgstr line; --no-wrap keeps each msgid on the line before it).
show_messages() {
    local file=$1
    grep -o '^[^:]*:[0-9]*: this message' | sed 's/^[^:]*:\([0-9]*\):.*/\1/' | head -40 |
        while read -r line; do sed -n "$((line - 1))p" "$file"; done
}

if ! msgcmp --use-untranslated "$here/quillora.pot" "$fresh" 2>"$fresh.cmp"; then
    echo "FAIL: texts shown by the program are missing from po/quillora.pot:"
    grep "^$fresh:" "$fresh.cmp" | show_messages "$fresh"
    status=1
fi
if ! msgcmp --use-untranslated "$fresh" "$here/quillora.pot" 2>"$fresh.cmp"; then
    echo "FAIL: po/quillora.pot holds texts the program no longer shows:"
    grep "^$here/quillora.pot:" "$fresh.cmp" | show_messages "$here/quillora.pot"
    status=1
fi
rm -f "$fresh.cmp"

shopt -s nullglob
catalogues=("$here"/*.po)
if [ ${#catalogues[@]} -eq 0 ]; then
    echo "FAIL: no catalogues in po/"
    status=1
fi
for po in "${catalogues[@]}"; do
    name=$(basename "$po")
    stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1) || { echo "FAIL: $name: $stats"; status=1; continue; }
    echo "$name: $stats"
    if grep -Eq 'fuzzy|untranslated' <<<"$stats"; then
        echo "FAIL: $name has untranslated or fuzzy messages"
        status=1
    fi
    missing=$(msgcmp "$po" "$fresh" 2>&1 | grep -c 'this message is untranslated\|this message is used but not defined\|this message needs to be reviewed')
    if [ "$missing" -gt 0 ]; then
        echo "FAIL: $name lacks $missing message(s) of the template:"
        msgcmp "$po" "$fresh" 2>&1 | grep "^$fresh:" | show_messages "$fresh"
        msgcmp "$po" "$fresh" 2>&1 | grep "^$po:" | show_messages "$po"
        status=1
    fi
done
[ $status -eq 0 ] || echo "Run po/update-po.sh, translate the new messages in po/*.po (no fuzzy marks) and run this check again."
exit $status
