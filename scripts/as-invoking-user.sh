#!/bin/sh
# Runs a command as the user who started the calling script through sudo, so that what it
# builds and writes belongs to that user; as that user directly otherwise.
set -eu
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  # runuser keeps the environment (DISPLAY, XAUTHORITY) and sets HOME to the user's.
  exec runuser -u "$SUDO_USER" -- "$@"
fi
exec "$@"
