#!/bin/sh
# Installs the Debian packages the project needs; does nothing when all are present.
set -eu
PACKAGES="cmake ninja-build g++ make binutils libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev libhpdf-dev libjpeg-dev libsqlite3-dev libcups2-dev fonts-dejavu-core
poppler-utils python3 python3-pyvisa python3-pyvisa-py clang libclang-rt-14-dev
libtirpc-dev rpcsvc-proto rpcbind pkgconf xdg-utils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
