#!/bin/bash
# The package on a Debian system that has never seen the project: a minimal root made with
# mmdebstrap from the archive and suite this machine's apt uses, the package installed into it with
# apt as a user would install it (dependencies and recommendations resolved from the archive). There
# the renderer's sweep must give the build tree's hit grid, the window must open a saved exploration,
# the renderer must say where it looked for a SoundFont when there is none, and removing the
# package must leave no file behind. Needs root (mmdebstrap's root mode) and the archive; when the
# archive cannot be reached the test fails and says so.
# Usage: clean_system_test.sh PACKAGE.deb BUILD-TREE-RENDERER
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    # Run by mmdebstrap once the root is ready, with /proc, /sys and /dev mounted in it.
    root=$2
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"; }
    # Every file of the system, but the package manager's own records, caches and logs, and /tmp.
    files() {
        in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
            -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune \
            -o -print | sort
    }
    fail() { echo "FAIL: $*" >&2; exit 1; }

    deb=$(cd "$root/tmp" && ls chaosgame-explorer_*.deb)
    in_root apt-get install -y -q -o APT::Install-Recommends=true "/tmp/$deb" >"$root/tmp/install.log" 2>&1 \
        || { cat "$root/tmp/install.log" >&2; fail "apt could not install $deb"; }
    echo "installed $deb with its dependencies: $(grep -o '[0-9]* newly installed' "$root/tmp/install.log")"

    # The same sweep as the build tree's renderer, the same hits.
    in_root chaosgame-render $(cat "$root/tmp/sweep-arguments") --grid /tmp/grid.bin >/dev/null \
        || fail "the installed chaosgame-render failed"
    cmp -s "$root/tmp/grid.bin" "$root/tmp/grid.expected" \
        || fail "the installed chaosgame-render's hit grid differs from the build tree's"
    echo "the installed renderer's hit grid equals the build tree's"

    # The window, without a display, until it has opened the exploration: opening a file puts it
    # first among the recent files in the window's settings.
    mkdir -p "$root/tmp/home"
    in_root env HOME=/tmp/home QT_QPA_PLATFORM=offscreen timeout 120 chaosgame-explorer /tmp/start.cge \
        >"$root/tmp/window.log" 2>&1 &
    window=$!
    settings="$root/tmp/home/.config/chaosgame/Chaos Game Explorer.conf"
    for _ in $(seq 600); do
        grep -qs "/tmp/start.cge" "$settings" && break
        kill -0 $window 2>/dev/null || break
        sleep 0.1
    done
    opened=false
    grep -qs "/tmp/start.cge" "$settings" && kill -0 $window 2>/dev/null && opened=true
    pkill -TERM -f "^chaosgame-explorer /tmp/start.cge" || true
    wait $window || true
    $opened || { cat "$root/tmp/window.log" >&2; fail "the installed window did not open the saved exploration"; }
    ! grep -q "SoundFont" "$root/tmp/window.log" \
        || fail "with the recommended SoundFont installed the window says: $(cat "$root/tmp/window.log")"
    echo "the installed window opened the saved exploration"

    # Without a SoundFont (libfluidsynth itself brings one, so it is set aside rather than removed):
    # the renderer says where it looked and what to install.
    mv "$root/usr/share/sounds" "$root/usr/share/sounds.aside"
    if in_root chaosgame-render --preset triangle --row 250 --wav /tmp/row.wav >/dev/null 2>"$root/tmp/row.log"; then
        fail "chaosgame-render wrote a WAV file without a SoundFont"
    fi
    mv "$root/usr/share/sounds.aside" "$root/usr/share/sounds"
    grep -q "looked for .*/usr/share/sounds/sf2/default-GM.sf2" "$root/tmp/row.log" \
        || fail "without a SoundFont chaosgame-render does not say where it looked: $(cat "$root/tmp/row.log")"
    echo "without a SoundFont: $(cat "$root/tmp/row.log")"

    # Removing the package removes its files and every trace of them in the desktop's caches (the
    # MIME database, the applications' index), and adds nothing. What its dependencies leave when
    # they go in turn is their own business.
    files >"$root/tmp/files-installed"
    in_root apt-get purge -y -q chaosgame-explorer >"$root/tmp/purge.log" 2>&1 \
        || { cat "$root/tmp/purge.log" >&2; fail "apt could not remove the package"; }
    files >"$root/tmp/files-removed"
    comm -13 "$root/tmp/files-installed" "$root/tmp/files-removed" >"$root/tmp/files-new"
    [ ! -s "$root/tmp/files-new" ] || fail "removing the package added: $(cat "$root/tmp/files-new")"
    grep -i "chaosgame\|chaos-game" "$root/tmp/files-removed" >"$root/tmp/files-left" || true
    in_root grep -rlis "chaosgame\|chaos-game" /usr/share/mime /usr/share/applications /usr/share/icons /etc \
        >>"$root/tmp/files-left" || true
    [ ! -s "$root/tmp/files-left" ] || fail "removing the package left: $(cat "$root/tmp/files-left")"
    echo "removing the package left no file behind"
    exit 0
fi

deb=$(realpath "$1") renderer=$(realpath "$2")
[ "$(id -u)" -eq 0 ] || { echo "FAIL: the clean-system test needs root (mmdebstrap builds the root as root)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sweep, and an exploration to open, from the build tree.
sweep=(--preset pentagon --rule not-same --from 0.40 --to 0.80 --step 0.01 --runs 2)
echo "${sweep[*]}" >"$work/sweep-arguments"
"$renderer" "${sweep[@]}" --grid "$work/grid.expected" --save "$work/start.cge" >/dev/null

# The Debian archive and suites this machine's apt uses, and its network settings (a proxy).
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' "Identifier: Packages" \
    | awk -v suite="$codename" '$2 == suite || index($2, suite "-") == 1 {print "deb " $0}' | sort -u)
[ ${#sources[@]} -gt 0 ] || { echo "FAIL: this machine's apt has no source for Debian $codename" >&2; exit 1; }
apt-config dump Acquire::http::Proxy Acquire::https::Proxy Acquire::ftp::Proxy >"$work/network.conf"
network=()
if [ -s "$work/network.conf" ]; then network=(--aptopt="$work/network.conf"); fi

echo "clean system: Debian $codename from ${sources[*]}"
# The root is thrown away at the end: dpkg need not wait for each file to reach the disk. Packages
# this machine's apt has already fetched are linked into the root's cache (apt checks each against
# the archive's checksums before using it); the others are downloaded.
if ! mmdebstrap --mode=root --variant=apt --format=null --dpkgopt=force-unsafe-io "${network[@]}" \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives" && { cp -l /var/cache/apt/archives/*.deb "$1/var/cache/apt/archives/" 2>/dev/null || true; }' \
    --customize-hook="copy-in $deb $work/sweep-arguments $work/grid.expected $work/start.cge /tmp" \
    --customize-hook="\"$(realpath "$0")\" --inside \"\$1\"" \
    "$codename" /dev/null "${sources[@]}" 2>"$work/mmdebstrap.log"; then
    if grep -q "^FAIL:" "$work/mmdebstrap.log"; then
        grep -v "^I: \|^W: " "$work/mmdebstrap.log" >&2
    elif grep -qiE "failed to fetch|could not resolve|temporary failure|unable to connect|connection failed" \
        "$work/mmdebstrap.log"; then
        grep -iE "^E:|^W:" "$work/mmdebstrap.log" >&2
        echo "FAIL: the Debian archive (${sources[*]}) cannot be reached, so the package cannot be tried on a clean system" >&2
    else
        tail -n 30 "$work/mmdebstrap.log" >&2
        echo "FAIL: mmdebstrap could not make the clean system" >&2
    fi
    exit 1
fi
grep -v "^I: \|^W: " "$work/mmdebstrap.log" || true
