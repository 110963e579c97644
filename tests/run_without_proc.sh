#!/usr/bin/env bash
# Runs a command where there is no /proc, as in a chroot or a small container: in a mount
# namespace of its own (in a user namespace, so that no privilege is needed) with an empty
# file system mounted over /proc.
# Usage: run_without_proc.sh COMMAND [ARGUMENT...]
set -euo pipefail
exec unshare --user --map-root-user --mount sh -c \
  'mount -t tmpfs none /proc && ! test -e /proc/self && exec "$@"' - "$@"
