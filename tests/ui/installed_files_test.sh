#!/bin/bash
# cmake --install into a scratch prefix puts both programs, their manual pages, the desktop entry,
# the icons and the metainfo where desktops and software centres look for them, and the exploration file type where
# the shared MIME database finds it: .cge files, and explorations by their content.
# Usage: installed_files_test.sh BUILD-DIR SCRATCH-PREFIX
set -euo pipefail
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.chaosgame.Explorer
status=0
for f in bin/chaosgame-explorer bin/chaosgame-render \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/$id.xml \
         share/man/man1/chaosgame-explorer.1 share/man/man1/chaosgame-render.1; do
    if [[ ! -s "$prefix/$f" ]]; then
        echo "FAIL: $f not installed" >&2
        status=1
    fi
done
[[ -x "$prefix/bin/chaosgame-explorer" ]] || { echo "FAIL: chaosgame-explorer not executable" >&2; status=1; }
# The icon drawn at each size desktops ask for, in the folder of that size.
for size in 16 22 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    got=$(identify -format '%wx%h' "$png" 2>/dev/null || echo none)
    [[ "$got" == "${size}x${size}" ]] || { echo "FAIL: the ${size}x${size} icon is $got" >&2; status=1; }
done
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop" || { echo "FAIL: the entry names another icon" >&2; status=1; }
grep -q "^Exec=chaosgame-explorer %f\$" "$prefix/share/applications/$id.desktop" || { echo "FAIL: the entry runs another program" >&2; status=1; }
grep -q "^MimeType=application/x-chaos-game-exploration;\$" "$prefix/share/applications/$id.desktop" \
    || { echo "FAIL: the entry does not open explorations" >&2; status=1; }
if update-mime-database "$prefix/share/mime" 2>"$prefix/mime.log"; then
    [[ -s "$prefix/share/mime/application/x-chaos-game-exploration.xml" ]] \
        || { echo "FAIL: the MIME database has no exploration type" >&2; status=1; }
    grep -q "x-chaos-game-exploration" "$prefix/share/mime/globs2" && grep -q '\*\.cge' "$prefix/share/mime/globs2" \
        || { echo "FAIL: .cge files are not explorations in the MIME database" >&2; status=1; }
    grep -aq "chaos-game-exploration" "$prefix/share/mime/magic" \
        || { echo "FAIL: explorations are not recognised by their content" >&2; status=1; }
else
    echo "FAIL: update-mime-database refused the file type: $(cat "$prefix/mime.log")" >&2
    status=1
fi
exit $status
