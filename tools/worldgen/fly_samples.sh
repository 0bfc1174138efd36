#!/usr/bin/env bash
# Flies every sample mission headless with tools/flightrun (computer pilots, the player's
# group on autopilot) over its theater and prints a table of what the aircraft did.
#   bash tools/worldgen/fly_samples.sh [build folder] [ticks] [jobs]
# The flights run side by side, at most [jobs] at once (1 unless given); the table is the same.
set -euo pipefail
build=${1:-build/rel}
ticks=${2:-216000}   # one hour at 60 ticks a second
jobs=${3:-1}
world=$build/game
printf '| mission | took off | met the enemy | landed | shot down | shot down by side | broke up | out of fuel | crashed | still flying | flight end | player'"'"'s seat |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|\n'
cd "$world/MISSIONS"
total_met=0 total_down=0 total_broke=0 fights=0 fights_without=0
total_landed=0 total_fuel=0 total_crashed=0 total_flying=0
declare -A by_side=()
missions=$(find . -name '*.msn' | sed 's|^\./||' | sort)
outs=$(mktemp -d)
trap 'rm -rf "$outs"' EXIT
i=0
for m in $missions; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  stem=$("$OLDPWD/$build/tools/worldgen/worldgen" --stem "$m")
  ( "$OLDPWD/$build/tools/flightrun/flightrun" --theater "../SUPPORT/$stem.odt" --mission "$m" --ticks "$ticks" \
      >"$outs/$i.out" 2>&1; echo $? >"$outs/$i.rc" ) &
  i=$((i + 1))
done
wait
i=0
for m in $missions; do
  out=$(cat "$outs/$i.out"); rc=$(cat "$outs/$i.rc"); i=$((i + 1))
  [ "$rc" -eq 0 ] || { printf '| %s | error: %s |\n' "$m" "$(echo "$out" | tail -1)"; continue; }
  took=$(echo "$out" | sed -n 's/^took off: \([0-9]*\) of \([0-9]*\).*/\1 of \2/p')
  met=$(echo "$out" | sed -n 's/^met the enemy: \([0-9]*\) of \([0-9]*\).*/\1 of \2/p')
  ends=$(echo "$out" | grep '^computer aircraft:')
  num() { echo "$ends" | sed -n "s/.* \([0-9]*\) $1.*/\1/p" | head -1; }
  landed=$(echo "$ends" | sed -n 's/^computer aircraft: \([0-9]*\) landed.*/\1/p')
  outcome=$(echo "$out" | sed -n 's/^outcome [0-9]* (\(.*\))/\1/p')
  tk=$(echo "$out" | sed -n 's/^ticks \([0-9]*\)/\1/p')
  sides=$(echo "$out" | sed -n 's/^shot down by side: *//p')
  broke=$(echo "$out" | sed -n 's/^broke up: \([0-9]*\)/\1/p')
  seat=$(echo "$out" | sed -n "s/^the player's seat: \(.*\) at tick \([0-9]*\)/\1 \2/p")
  seat_text=flying; [ -z "$seat" ] || seat_text="${seat% *} at $(( ${seat##* } / 3600 )) min"
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s at %d min | %s |\n' "$m" "$took" "$met" "$landed" \
    "$(num 'shot down')" "${sides:--}" "${broke:-0}" "$(num 'out of fuel')" "$(num crashed)" "$(num 'in flight')" \
    "$outcome" $((tk / 3600)) "$seat_text"
  total_landed=$((total_landed + ${landed:-0})); total_fuel=$((total_fuel + $(num 'out of fuel')))
  total_crashed=$((total_crashed + $(num crashed))); total_flying=$((total_flying + $(num 'in flight')))
  for kv in $sides; do by_side[${kv%%:*}]=$(( ${by_side[${kv%%:*}]:-0} + ${kv##*:} )); done
  n_met=${met%% of*}; n_down=$(num 'shot down')
  total_met=$((total_met + ${n_met:-0})); total_down=$((total_down + ${n_down:-0})); total_broke=$((total_broke + ${broke:-0}))
  if [ "${n_met:-0}" -gt 0 ]; then fights=$((fights + 1)); [ "${n_down:-0}" -gt 0 ] || fights_without=$((fights_without + 1)); fi
done
printf '\nmet the enemy: %d aircraft; shot down: %d; broke up: %d; missions where the sides met: %d, of them without a kill: %d\n' \
  "$total_met" "$total_down" "$total_broke" "$fights" "$fights_without"
printf 'landed: %d; out of fuel: %d; crashed: %d; still flying: %d; shot down by side:' \
  "$total_landed" "$total_fuel" "$total_crashed" "$total_flying"
for side in $(printf '%s\n' "${!by_side[@]}" | sort); do printf ' %s:%d' "$side" "${by_side[$side]}"; done
printf '\n'
