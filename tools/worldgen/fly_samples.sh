#!/usr/bin/env bash
# Flies every sample mission headless with tools/flightrun (computer pilots, the player's
# group on autopilot) over its theater and prints a table of what the aircraft did.
#   bash tools/worldgen/fly_samples.sh [build folder] [ticks]
set -euo pipefail
build=${1:-build/rel}
ticks=${2:-216000}   # one hour at 60 ticks a second
world=$build/game
printf '| mission | took off | met the enemy | landed | shot down | shot down by side | broke up | out of fuel | crashed | still flying | flight end |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|\n'
cd "$world/MISSIONS"
total_met=0 total_down=0 total_broke=0 fights=0 fights_without=0
for m in $(find . -name '*.msn' | sed 's|^\./||' | sort); do
  stem=$("$OLDPWD/$build/tools/worldgen/worldgen" --stem "$m")
  out=$("$OLDPWD/$build/tools/flightrun/flightrun" --theater "../SUPPORT/$stem.odt" --mission "$m" --ticks "$ticks" 2>&1) || {
    printf '| %s | error: %s |\n' "$m" "$(echo "$out" | tail -1)"; continue; }
  took=$(echo "$out" | sed -n 's/^took off: \([0-9]*\) of \([0-9]*\).*/\1 of \2/p')
  met=$(echo "$out" | sed -n 's/^met the enemy: \([0-9]*\) of \([0-9]*\).*/\1 of \2/p')
  ends=$(echo "$out" | grep '^computer aircraft:')
  num() { echo "$ends" | sed -n "s/.* \([0-9]*\) $1.*/\1/p" | head -1; }
  landed=$(echo "$ends" | sed -n 's/^computer aircraft: \([0-9]*\) landed.*/\1/p')
  outcome=$(echo "$out" | sed -n 's/^outcome [0-9]* (\(.*\))/\1/p')
  tk=$(echo "$out" | sed -n 's/^ticks \([0-9]*\)/\1/p')
  sides=$(echo "$out" | sed -n 's/^shot down by side: *//p')
  broke=$(echo "$out" | sed -n 's/^broke up: \([0-9]*\)/\1/p')
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s at %d min |\n' "$m" "$took" "$met" "$landed" \
    "$(num 'shot down')" "${sides:--}" "${broke:-0}" "$(num 'out of fuel')" "$(num crashed)" "$(num 'in flight')" \
    "$outcome" $((tk / 3600))
  n_met=${met%% of*}; n_down=$(num 'shot down')
  total_met=$((total_met + ${n_met:-0})); total_down=$((total_down + ${n_down:-0})); total_broke=$((total_broke + ${broke:-0}))
  if [ "${n_met:-0}" -gt 0 ]; then fights=$((fights + 1)); [ "${n_down:-0}" -gt 0 ] || fights_without=$((fights_without + 1)); fi
done
printf '\nmet the enemy: %d aircraft; shot down: %d; broke up: %d; missions where the sides met: %d, of them without a kill: %d\n' \
  "$total_met" "$total_down" "$total_broke" "$fights" "$fights_without"
