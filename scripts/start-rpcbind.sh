#!/bin/sh
# Starts rpcbind where it is installed and not running: the VXI-11 tests register a test
# instrument on the system's RPC library with it. Starting it needs root; without root this
# says once that those tests will be skipped. Never fails: the tests say why they skip.
set -u
PATH=$PATH:/usr/sbin:/sbin
[ -x /usr/sbin/rpcbind ] || [ -x /sbin/rpcbind ] || exit 0
running() { rpcinfo -p 127.0.0.1 >/dev/null 2>&1; }
running && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "rpcbind is not running and starting it needs root: the VXI-11 tests on the system's RPC" \
    "library will be skipped (start the test command through sudo to run them)."
  exit 0
fi
echo "Starting rpcbind for the VXI-11 tests."
if [ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1; then
  systemctl start rpcbind.socket rpcbind.service >/dev/null 2>&1 || true
fi
# Without systemd (a container) it is started by hand; it goes into the background itself.
running || rpcbind >/dev/null 2>&1 || true
for _ in 1 2 3 4 5 6 7 8 9 10; do
  running && exit 0
  sleep 0.5
done
echo "rpcbind did not start: the VXI-11 tests on the system's RPC library will be skipped." >&2
exit 0
