#!/bin/bash
# A cross-built package (arm64) holds the same files as the native one, and its renderer, unpacked
# from it and run under the emulator, gives the native build tree's hit grid.
# Usage: cross_package_test.sh CROSS.deb NATIVE.deb NATIVE-BUILD-TREE-RENDERER
set -euo pipefail
cross=$1 native=$2 renderer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Modes and names (the programs' sizes differ, of course).
listing() { dpkg-deb --contents "$1" | awk '{print $1, $NF}' | sort; }
diff <(listing "$native") <(listing "$cross") >"$work/listing.diff" \
    || { cat "$work/listing.diff" >&2; fail "$(basename "$cross") does not hold the files of $(basename "$native")"; }
listing "$cross" >"$work/cross.listing"
for program in chaosgame-explorer chaosgame-render; do
    grep -qx -- "-rwxr-xr-x ./usr/bin/$program" "$work/cross.listing" || fail "$(basename "$cross") has no /usr/bin/$program"
done
arch=$(dpkg-deb --field "$cross" Architecture)
echo "$(basename "$cross"): the files of the $(dpkg-deb --field "$native" Architecture) package, programs for $arch"

dpkg-deb --extract "$cross" "$work/root"
readelf --file-header "$work/root/usr/bin/chaosgame-render" | grep -q "Machine: *AArch64" \
    || fail "its chaosgame-render is not an ARM64 program"
sweep=(--preset pentagon --rule not-same --from 0.40 --to 0.80 --step 0.01 --runs 2)
"$renderer" "${sweep[@]}" --grid "$work/grid.expected" >/dev/null
# The arm64 libraries are the machine's multiarch ones, and so is the loader: the emulator's prefix
# is the root.
qemu-aarch64 -L / "$work/root/usr/bin/chaosgame-render" "${sweep[@]}" --grid "$work/grid.bin" >/dev/null \
    || fail "the unpacked $arch chaosgame-render failed under qemu-aarch64"
cmp -s "$work/grid.bin" "$work/grid.expected" || fail "the unpacked $arch renderer's hit grid differs from the native one's"
echo "the unpacked $arch renderer, under qemu-aarch64, gives the native hit grid"
