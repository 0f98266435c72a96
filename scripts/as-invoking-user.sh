#!/bin/sh
# Runs a command as the user the build belongs to, so that what it builds and writes stays
# theirs: the user who called sudo; under root without sudo (su), the owner of the clone;
# else the caller. The command gets that user's runtime folder (with-runtime-dir.sh).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user=$SUDO_USER
  else
    owner=$(stat -c %u "$top")
    if [ "$owner" -ne 0 ]; then
      if ! user=$(id -un "$owner" 2>/dev/null); then
        echo "This clone belongs to user id $owner, which has no account here: building in it as" \
          "root would leave files its owner cannot replace. Give it to an account" \
          "(chown -R <user>: $top) and start the command again." >&2
        exit 1
      fi
      echo "This clone belongs to $user: building and running as $user."
    fi
  fi
fi
# An earlier build as root (su without this script) leaves files that the user's build cannot
# write over: say what to type rather than fail inside the build.
if [ "$user" != root ] && [ -d "$top/build" ]; then
  foreign=$(find "$top/build" -maxdepth 2 ! -user "$user" -print -quit 2>/dev/null) || true
  if [ -n "$foreign" ]; then
    echo "$foreign belongs to $(stat -c %U "$foreign"), not to $user: an earlier build ran as" \
      "another user. As root, remove the build folder (rm -rf $top/build) or give it to" \
      "$user (chown -R $user: $top/build), then start the command again." >&2
    exit 1
  fi
fi
if [ "$user" = "$(id -un)" ]; then
  exec sh "$here/with-runtime-dir.sh" "$@"
fi

# su - leaves no display behind: the owner's own, taken from a process of their desktop
# session, as sudo would have passed it on from their terminal.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  uid=$(id -u "$user")
  for environ in /proc/[0-9]*/environ; do
    [ "$(stat -c %u "$environ" 2>/dev/null)" = "$uid" ] || continue
    display=$(tr '\0' '\n' <"$environ" 2>/dev/null | sed -n 's/^DISPLAY=//p' | head -n 1) || continue
    [ -n "$display" ] || continue
    DISPLAY=$display
    export DISPLAY
    xauthority=$(tr '\0' '\n' <"$environ" 2>/dev/null | sed -n 's/^XAUTHORITY=//p' | head -n 1) || true
    if [ -n "$xauthority" ]; then
      XAUTHORITY=$xauthority
      export XAUTHORITY
    fi
    break
  done
fi
# runuser keeps the environment (DISPLAY, XAUTHORITY) and sets HOME to the user's.
exec runuser -u "$user" -- sh "$here/with-runtime-dir.sh" "$@"
