#!/bin/sh
# Installs what is missing, builds everything with sanitizers and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
exec make test
