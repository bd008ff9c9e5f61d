# shellcheck shell=bash
# Wine for the project: who runs it, its prefixes, and the Xvfb display for the tests.
# Sections: the Wine user; running; prefixes; display.
#
# As root Wine ignores the read-only attribute, so when the scripts run as root (as CI does) the
# Windows programs run as the unprivileged user below, with a home and prefixes of its own.

# --- the Wine user ------------------------------------------------------------------------------
readonly LUMTEX_WINE_USER=lumtex-wine
readonly LUMTEX_WINE_USER_HOME=/var/lib/lumtex-wine

# Whether Wine runs as the Wine user: when the caller is root, unless the caller asked to run it
# itself (scripts/run does, so that the program reaches the caller's display).
switches_user() { ((EUID == 0)) && [[ -z ${LUMTEX_WINE_AS_CALLER:-} ]]; }
wine_user() {
  if switches_user; then echo "$LUMTEX_WINE_USER"; else id -un; fi
}
wine_user_home() {
  if switches_user; then echo "$LUMTEX_WINE_USER_HOME"; else echo "$HOME"; fi
}

ensure_wine_user() {
  switches_user || return 0
  id -u "$LUMTEX_WINE_USER" >/dev/null 2>&1 && return
  say "Creating the user $LUMTEX_WINE_USER to run Wine"
  useradd --system --create-home --home-dir "$LUMTEX_WINE_USER_HOME" \
    --shell /usr/sbin/nologin "$LUMTEX_WINE_USER"
}

# The Windows test programs read data of the checkout by absolute path, so the Wine user must be
# able to reach it: a folder above it that others cannot enter (such as /root) lets that one user
# pass through, by an access control entry, and nobody else.
ensure_wine_user_reaches_checkout() {
  switches_user || return 0
  local folder=$LUMTEX_ROOT
  while [[ $folder != / ]]; do
    folder=$(dirname "$folder")
    if ! runuser -u "$LUMTEX_WINE_USER" -- test -x "$folder"; then
      say "Letting $LUMTEX_WINE_USER pass through $folder"
      setfacl -m "u:$LUMTEX_WINE_USER:x" "$folder"
    fi
  done
}

# --- running ------------------------------------------------------------------------------------
# Whether Wine is to see the system's fonts as a user's Wine does (LUMTEX_WINE_SYSTEM_FONTS set):
# all of them, Liberation's included, and none of Wine's own, which Debian's Wine does not find.
# Otherwise it sees the font configuration of wine-fonts.conf and Wine's own fonts.
system_fonts() { [[ -n ${LUMTEX_WINE_SYSTEM_FONTS:-} ]]; }

# Runs a command as the Wine user with the given prefix and the current display and locale.
as_wine_user() {
  local prefix=$1
  shift
  local environment=(
    HOME="$(wine_user_home)" USER="$(wine_user)" WINEPREFIX="$prefix"
    WINEDEBUG="${WINEDEBUG:--all}" DISPLAY="${DISPLAY:-}"
    LANG="${LANG:-C.UTF-8}" LC_CTYPE="${LC_CTYPE:-${LANG:-C.UTF-8}}"
  )
  system_fonts || environment+=(FONTCONFIG_FILE="$LUMTEX_ROOT/scripts/lib/wine-fonts.conf")
  local name
  for name in $(compgen -e); do # the tests' own settings, and the run's default printer
    [[ $name == LUMTEX_* || $name == PRINTER || $name == LPDEST ]] &&
      environment+=("$name=${!name}")
  done
  if switches_user; then
    runuser -u "$LUMTEX_WINE_USER" -- env -i PATH="$PATH" "${environment[@]}" "$@"
  else
    env "${environment[@]}" "$@"
  fi
}

# --- prefixes -----------------------------------------------------------------------------------
# The prefix of the tests shares one virtual desktop between the driver and the program; the
# prefix of scripts/run leaves the windows to the user's own window manager.
# One prefix per checkout, so that test runs of different checkouts never share a desktop.
checkout_id() { sha1sum <<<"$LUMTEX_ROOT" | cut -c1-8; }
test_prefix() {
  echo "$(wine_user_home)/.wine-lumtex-test-$(checkout_id)$(system_fonts && echo -system-fonts)"
}
run_prefix() { echo "$(wine_user_home)/.wine-lumtex-run"; }

# Holds a lock on the prefix until the calling script ends: runs of one checkout take turns.
lock_prefix() {
  exec {prefix_lock}>>"$1.lock"
  flock "$prefix_lock"
}

# Closes the locks of the script (the prefix's, the printers'), in a subshell that starts a process
# which may outlive the script: a run killed before its end must not leave its locks held.
close_run_locks() {
  [[ -z ${prefix_lock:-} ]] || exec {prefix_lock}>&-
  [[ -z ${printer_lock:-} ]] || exec {printer_lock}>&-
}

# What a prefix of the scripts holds. A prefix made by another setup is made again: Wine keeps the
# fonts it found when the prefix was made in the prefix's registry.
prefix_setup() {
  if system_fonts; then
    echo "1: no Mono or Gecko, the system's fonts as a user's Wine sees them"
  else
    echo "3: no Mono or Gecko, Wine's fonts, system fonts but Liberation"
  fi
}

# Creates a prefix once: no Mono or Gecko prompts, Wine's own fonts where its GDI finds them
# (Debian's fonts-wine folder is not searched) unless it is to see the system's fonts alone, and
# optionally a virtual desktop.
ensure_prefix() {
  local prefix=$1 desktop=$2
  [[ -f $prefix/.lumtex-ready && $(<"$prefix/.lumtex-ready") == "$(prefix_setup)" ]] && return
  if [[ -d $prefix ]]; then
    say "Making the Wine prefix $prefix again for a new setup"
    stop_wineserver "$prefix"
    rm -rf "$prefix"
  fi
  say "Creating the Wine prefix $prefix"
  as_wine_user "$prefix" env WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
  system_fonts || as_wine_user "$prefix" cp /usr/share/wine/fonts/. "$prefix/drive_c/windows/Fonts/" -r
  if [[ $desktop == desktop ]]; then
    as_wine_user "$prefix" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
    as_wine_user "$prefix" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' \
      /v Default /d "$LUMTEX_SCREEN_SIZE" /f
  fi
  prefix_setup | as_wine_user "$prefix" tee "$prefix/.lumtex-ready" >/dev/null
}

# A warm wineserver makes each start of a program ~20 times faster; it ends with the scripts.
keep_wineserver_warm() {
  stop_wineserver "$1" # one that is still up would refuse to become persistent
  (
    close_run_locks
    as_wine_user "$1" wineserver -p >/dev/null 2>&1
  )
}
stop_wineserver() {
  as_wine_user "$1" wineserver -k 2>/dev/null || true
  as_wine_user "$1" wineserver -w
}

# --- display ------------------------------------------------------------------------------------
readonly LUMTEX_SCREEN_SIZE=1400x900

# Starts Xvfb on a display number of its own choosing and exports DISPLAY; stop_xvfb ends it.
# -noreset: by default the server resets when its last client leaves, and a program that connects
# during the reset fails to start; tests start and end many clients one after another.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  (
    close_run_locks
    exec Xvfb -displayfd 3 -noreset -screen 0 "${LUMTEX_SCREEN_SIZE}x24" -nolisten tcp
  ) 3>"$number_file" >/dev/null 2>&1 &
  LUMTEX_XVFB_PID=$!
  for _ in {1..100}; do
    if [[ -s $number_file ]]; then
      DISPLAY=":$(<"$number_file")"
      export DISPLAY
      rm -f "$number_file"
      return
    fi
    kill -0 "$LUMTEX_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  die "Xvfb did not start"
}

stop_xvfb() {
  [[ -n ${LUMTEX_XVFB_PID:-} ]] || return 0
  kill "$LUMTEX_XVFB_PID" 2>/dev/null || true
  wait "$LUMTEX_XVFB_PID" 2>/dev/null || true
}
