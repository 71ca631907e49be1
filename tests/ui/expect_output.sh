#!/bin/sh
# Runs a command and checks its exit status and what it writes to standard error.
# Usage: expect_output.sh STATUS [PATTERN...] -- COMMAND [ARGUMENT...]
# Each PATTERN (an extended regular expression) must match a line of standard error, in the order
# given; standard output is shown on failure only.
set -u
expected_status=$1
shift
patterns_file=$(mktemp)
errors=$(mktemp)
output=$(mktemp)
trap 'rm -f "$patterns_file" "$errors" "$output"' EXIT
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    printf '%s\n' "$1" >>"$patterns_file"
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: $0 STATUS [PATTERN...] -- COMMAND [ARGUMENT...]" >&2
    exit 2
fi
shift

"$@" >"$output" 2>"$errors"
status=$?

failed=0
if [ "$status" -ne "$expected_status" ]; then
    echo "exit status $status, expected $expected_status" >&2
    failed=1
fi
# The patterns in order: each one is looked for after the line the previous one matched.
line=0
while IFS= read -r pattern; do
    found=$(tail -n +"$((line + 1))" "$errors" | grep -n -E -m1 -e "$pattern" | cut -d: -f1)
    if [ -z "$found" ]; then
        echo "standard error has no line matching: $pattern" >&2
        failed=1
        break
    fi
    line=$((line + found))
done <"$patterns_file"

if [ "$failed" -ne 0 ]; then
    echo "--- standard error of: $*" >&2
    cat "$errors" >&2
    echo "--- standard output" >&2
    cat "$output" >&2
fi
exit "$failed"
