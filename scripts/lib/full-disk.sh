# shellcheck shell=bash
# The full disk of the tests: a tmpfs of 64 KiB, owned by the Wine user, on which a write beyond
# the free room comes up short and then fails with "disk full". The tests find its root in
# LUMTEX_FULL_DISK; where the machine refuses to mount it (no root, or a sandbox that forbids
# mounting), they find the reason in LUMTEX_FULL_DISK_MISSING instead and skip.

mount_full_disk() {
  local sudo=() folder error
  ((EUID == 0)) || sudo=(sudo -n)
  folder=$(mktemp -d "${TMPDIR:-/tmp}/lumtex-full-disk.XXXXXX")
  if error=$("${sudo[@]}" mount -t tmpfs -o "size=64k,mode=0700,uid=$(id -u "$(wine_user)")" \
    lumtex-full-disk "$folder" 2>&1); then
    LUMTEX_FULL_DISK=$folder
    export LUMTEX_FULL_DISK
  else
    rmdir "$folder"
    LUMTEX_FULL_DISK_MISSING="the machine refuses to mount a tmpfs: ${error:-no reason given}"
    say "No full disk for the tests: $LUMTEX_FULL_DISK_MISSING"
    export LUMTEX_FULL_DISK_MISSING
  fi
}

unmount_full_disk() {
  [[ -n ${LUMTEX_FULL_DISK:-} ]] || return 0
  local sudo=()
  ((EUID == 0)) || sudo=(sudo -n)
  "${sudo[@]}" umount --lazy "$LUMTEX_FULL_DISK" && rmdir "$LUMTEX_FULL_DISK"
}
