#!/bin/bash
# Each program's manual page lists every option its --help lists, with the argument --help names,
# as man shows the page.
# Usage: man_pages_test.sh PROGRAM MANUAL-PAGE
set -euo pipefail
program=$1 page=$2
# man's own rendering, without hyphenation or justification, so that option names stay whole.
shown=$(MANWIDTH=300 man --nh --nj -l "$page" 2>/dev/null | col -b)
[[ -n "$shown" ]] || { echo "FAIL: man shows nothing for $page" >&2; exit 1; }
status=0 count=0
# Option lines of CLI11's help: two spaces, the option(s) and its argument, two or more spaces.
while IFS= read -r entry; do
    count=$((count + 1))
    grep -qF -- "$entry" <<<"$shown" || { echo "FAIL: $page lacks '$entry'" >&2; status=1; }
done < <("$program" --help | sed -n 's/^  \(-[^ ].*[^ ]\)  .*/\1/p; s/^  \(-[^ ]*\)$/\1/p' | sed 's/ *$//')
(( count > 0 )) || { echo "FAIL: no options found in $program --help" >&2; exit 1; }
echo "$count options of $(basename "$program") in its manual page"
exit $status
