#!/usr/bin/env bash
# Runs the host's check of one built plug-in; fails on the check's verdict or on any JUCE assertion,
# leak report or sanitizer report other than two known notes of the LV2 wrapper: that parameter ids
# need escaping (line 132), and that its own scratch buffer, which it leaves uninitialised when an
# instance is activated, held a NaN before the first block (line 557). The instrument has no inputs
# and clears that buffer before it writes; the check itself fails on any output that is not finite.
# Further arguments go to the check (--reference <plugin>).
set -u
host="$1"; plugin="$2"; shift 2
out=$("$host" check "$plugin" "$@" 2>&1); status=$?
printf '%s\n' "$out"
bad=$(printf '%s\n' "$out" | grep -E 'JUCE Assertion failure|Leaked objects|ERROR: AddressSanitizer|runtime error:' \
      | grep -v -e 'juce_LV2_Client.cpp:132' -e 'juce_LV2_Client.cpp:557' || true)
if [ -n "$bad" ]; then echo "unexpected reports:"; printf '%s\n' "$bad"; exit 1; fi
exit $status
