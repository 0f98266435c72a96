#!/bin/sh
# Installs the Debian packages the project needs; does nothing when all are present.
# usage: install-deps.sh [run|test]
#   run   what building and running the program needs (the default)
#   test  that, plus the test tools
# As root (directly or through sudo) it installs what is missing; as any other user it names
# what is missing, says how to install it and fails.
set -eu
RUN_PACKAGES="cmake ninja-build g++ make binutils qt6-base-dev libhpdf-dev libjpeg-dev
libsqlite3-dev libcups2-dev fonts-dejavu-core xdg-utils"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev lld
python3 python3-pyvisa python3-pyvisa-py poppler-utils libtirpc-dev rpcsvc-proto rpcbind pkgconf
xvfb openbox x11-utils xdotool procps"
case "${1:-run}" in
  run) PACKAGES="$RUN_PACKAGES" ;;
  test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing:$missing" >&2
  echo "Install them with:  sudo apt-get install$missing" >&2
  echo "or start this command through sudo (it builds and runs as you, not as root)." >&2
  exit 1
fi
echo "Installing:$missing"
# Another apt-get or an automatic update may hold the lock: wait for it instead of failing.
APT="apt-get -o DPkg::Lock::Timeout=600"
$APT update
DEBIAN_FRONTEND=noninteractive $APT install -y --no-install-recommends $missing
