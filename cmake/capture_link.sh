#!/bin/sh
# A link launcher: runs the link command it is given and writes what the linker prints to a
# file instead of the build's output. A failed link still shows its messages.
#   sh capture_link.sh <output file> <link command...>
out=$1
shift
"$@" >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$out" >&2
fi
exit "$status"
