#!/bin/bash
# Two copies of h2hduel on 127.0.0.1 over the real session, with 10% loss and 150 ms delay
# on the line each side receives: both see the other aircraft move, the answering side's
# hits reach the caller's aircraft, and the caller, leaving first, ends the answering side's
# flight with its message.
set -u
tool="$1"
port=$(( 20000 + ($$ % 20000) * 2 % 20000 ))
out=$(mktemp -d)
"$tool" --answer --port "$port" --seconds 40 --loss 0.1 --delay 150 --seed 3 >"$out/answer.txt" 2>&1 &
answer=$!

"$tool" --call 127.0.0.1 --port "$port" --seconds 30 --loss 0.1 --delay 150 --seed 5 >"$out/call.txt" 2>&1
call_status=$?
wait "$answer"
answer_status=$?
echo "--- answering side"; cat "$out/answer.txt"
echo "--- calling side"; cat "$out/call.txt"
fail=0
[ "$call_status" -eq 0 ] || { echo "FAIL: the calling side did not see the other aircraft move"; fail=1; }
[ "$answer_status" -eq 0 ] || { echo "FAIL: the answering side did not see the other aircraft move"; fail=1; }
grep -q "flight ended, outcome 11, last message: Caller has disconnected from the game." "$out/answer.txt" ||
  { echo "FAIL: the answering side's flight did not end with the caller's leaving"; fail=1; }
grep -q "hits sent [1-9]" "$out/answer.txt" || { echo "FAIL: the answering side's guns hit nothing"; fail=1; }
grep -q "hits taken [1-9]" "$out/call.txt" || { echo "FAIL: the calling side's aircraft took no hit"; fail=1; }
grep -q "datagrams dropped by the injected loss: [1-9]" "$out/call.txt" || { echo "FAIL: no loss injected"; fail=1; }
rm -rf "$out"
exit $fail
