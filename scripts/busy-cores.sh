#!/bin/sh
# Runs a command as a busy machine would: on two cores that twelve busy loops share with it,
# and with the whole command (its process group) frozen for 0.4 s every 1.5 s, as a loaded
# host stalls a process now and then. A test that passes here judges what the program does,
# not how fast this machine runs it. The exit status is the command's; the loops end with it,
# and with this script should it be killed.
#
# usage: sh scripts/busy-cores.sh [-c CORES] COMMAND...
#   CORES is a list for taskset (e.g. 6,7); by default the last two cores this process may use.
#   e.g. sh scripts/busy-cores.sh make test JOBS=2
set -u

# The cores this process may run on, one number a line, from the kernel's list ("0-3,6").
allowed_cores() {
  sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' '\n' |
    awk -F- 'NF == 1 { print $1 } NF == 2 { for (i = $1; i <= $2; i++) print i }'
}

cores=
if [ "${1:-}" = "-c" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [-c CORES] COMMAND..." >&2; exit 2; }
  cores=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-c CORES] COMMAND..." >&2; exit 2; }
command -v taskset >/dev/null 2>&1 || { echo "$0: taskset (util-linux) is needed" >&2; exit 2; }
if [ -z "$cores" ]; then
  cores=$(allowed_cores | tail -n 2 | paste -sd, -)
  [ -n "$cores" ] || { echo "$0: cannot tell which cores this process may use" >&2; exit 2; }
fi
taskset -c "$cores" true 2>/dev/null || { echo "$0: cores $cores cannot be used here" >&2; exit 2; }
echo "busy-cores: cores $cores, 12 busy loops, the command frozen 0.4 s every 1.5 s" >&2

# Each loop spins, looking now and then whether this script still runs, so that none
# outlives it, a kill -9 of the script included.
script=$$
pids=""
i=0
while [ $i -lt 12 ]; do
  taskset -c "$cores" sh -c '
    while kill -0 "$1" 2>/dev/null; do
      n=0
      while [ $n -lt 20000 ]; do n=$((n + 1)); done
    done' busy-loop "$script" &
  pids="$pids $!"
  i=$((i + 1))
done

# The command leads a process group of its own (a background job of a shell without job
# control is no group leader, so setsid makes its group without a fork), which is frozen
# and let go as a whole.
setsid taskset -c "$cores" "$@" &
cmd=$!
stop() {
  kill -CONT -"$cmd" 2>/dev/null
  kill -TERM -"$cmd" 2>/dev/null
  # shellcheck disable=SC2086 # one pid a word
  kill $pids 2>/dev/null
  exit 130
}
trap stop INT TERM HUP
while kill -0 "$cmd" 2>/dev/null; do
  sleep 1.5
  kill -STOP -"$cmd" 2>/dev/null || break
  sleep 0.4
  kill -CONT -"$cmd" 2>/dev/null
done
# A command frozen as it ended still needs its CONT to be reaped.
kill -CONT -"$cmd" 2>/dev/null
wait "$cmd"
status=$?
# shellcheck disable=SC2086
kill $pids 2>/dev/null
exit $status
