#!/bin/sh
# Runs the program against simulated instruments: varnel-sim puts a Calder (COM3), a
# Brask (COM4) and a GPS generator's NMEA output (COM5) on pseudo-terminals and prints the
# COM-port map, which the program gets through VARNEL_COMPORTS, and the loopback address of
# the generator's command port. The simulators stop when the program ends. The program gets
# a runtime folder of the user's own, also when this script is run directly.
set -e
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=build/release/bin
MAP=$(mktemp)
# shellcheck disable=SC2086 # VARNEL_SIM_ARGS holds the simulators' options, word by word
"$BIN/varnel-sim" $VARNEL_SIM_ARGS >"$MAP" &
SIM=$!
trap 'kill $SIM 2>/dev/null; rm -f "$MAP"' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
  grep -q '^VARNEL_COMPORTS=' "$MAP" && break
  sleep 0.2
done
VARNEL_COMPORTS=$(sed -n 's/^VARNEL_COMPORTS=//p' "$MAP")
[ -n "$VARNEL_COMPORTS" ] || { echo "varnel-sim did not start" >&2; exit 1; }
echo "Simulated instruments: $VARNEL_COMPORTS (varnel-sim is process $SIM)"
echo "Simulated GPS generator address: $(sed -n 's/^PELLAM_ADDRESS=//p' "$MAP")"
export VARNEL_COMPORTS
cd "$BIN" && sh "$HERE/with-runtime-dir.sh" ./varnel "$@"
