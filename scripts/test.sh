#!/bin/sh
# Installs what is missing (the test tools included), starts rpcbind for the VXI-11 tests,
# builds everything with sanitizers and runs every test; the skipped ones are listed with
# their reasons before CTest's summary.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
sh scripts/start-rpcbind.sh
exec sh scripts/as-invoking-user.sh make test
