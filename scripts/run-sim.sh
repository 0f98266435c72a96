#!/bin/sh
# Runs the program against simulated instruments: varnel-sim puts a Calder (COM3) and a
# Brask (COM4) on pseudo-terminals and prints the COM-port map, which the program gets
# through VARNEL_COMPORTS. The simulators stop when the program ends.
set -e
BIN=build/release/bin
MAP=$(mktemp)
"$BIN/varnel-sim" >"$MAP" &
SIM=$!
trap 'kill $SIM 2>/dev/null; rm -f "$MAP"' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
  grep -q '^VARNEL_COMPORTS=' "$MAP" && break
  sleep 0.2
done
VARNEL_COMPORTS=$(sed -n 's/^VARNEL_COMPORTS=//p' "$MAP")
[ -n "$VARNEL_COMPORTS" ] || { echo "varnel-sim did not start" >&2; exit 1; }
echo "Simulated instruments: $VARNEL_COMPORTS"
export VARNEL_COMPORTS
cd "$BIN" && ./varnel "$@"
