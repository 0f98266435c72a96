#!/bin/sh
# Installs what is missing (the test tools included), builds everything with sanitizers and
# runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
exec sh scripts/as-invoking-user.sh make test
