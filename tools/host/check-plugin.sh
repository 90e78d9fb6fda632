#!/usr/bin/env bash
# Runs the host's check of one built plug-in; fails on the check's verdict or on any JUCE assertion,
# leak report or sanitizer report other than the LV2 wrapper's known note about parameter ids.
set -u
host="$1"; plugin="$2"
out=$("$host" check "$plugin" 2>&1); status=$?
printf '%s\n' "$out"
bad=$(printf '%s\n' "$out" | grep -E 'JUCE Assertion failure|Leaked objects|ERROR: AddressSanitizer|runtime error:' \
      | grep -v 'juce_LV2_Client.cpp:132' || true)
if [ -n "$bad" ]; then echo "unexpected reports:"; printf '%s\n' "$bad"; exit 1; fi
exit $status
