# shellcheck shell=bash
# Shared by the scripts: messages, help and timed steps, the packages, the locale and the builds.
# Sections: paths and messages; packages; locale; build.

# --- paths and messages -------------------------------------------------------------------------
LUMTEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly LUMTEX_ROOT

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# With -h or --help as its first argument, a script prints its opening comment, which is its usage,
# and ends; it needs nothing else for that, no display either.
handle_help() {
  [[ ${1:-} == -h || ${1:-} == --help ]] || return 0
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
  exit 0
}

# Runs one step of a script with its output in LOG, and prints one line to the error output: the
# step and the seconds it took. A failing step shows the end of its output and where the rest is.
# Returns the step's status and leaves its seconds in step_seconds.
step_logged() {
  local name=$1 log=$2 start=$SECONDS status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 || status=$?
  step_seconds=$((SECONDS - start))
  if ((status == 0)); then
    printf '%-58s %5ds\n' "$name" "$step_seconds" >&2
  else
    tail -n 40 "$log" >&2
    printf '%-58s FAILED after %ds (whole output: %s)\n' "$name" "$step_seconds" "$log" >&2
  fi
  return "$status"
}

# The same with the output in build/logs/, in a file named after the step.
step() {
  local name=$1
  shift
  step_logged "$name" "$LUMTEX_ROOT/build/logs/$(printf %s "$name" | tr -cs A-Za-z0-9 -).log" "$@"
}

# --- packages -----------------------------------------------------------------------------------
# What the native Linux program needs to build and run, with the face that stands in for the
# window definition's and Qt's Wayland plugin for a Wayland desktop without XWayland.
readonly LUMTEX_NATIVE_PACKAGES=(
  g++ cmake make googletest libgtest-dev libbenchmark-dev qt6-base-dev fonts-liberation2 qt6-wayland
)
# Everything the builds, the tests and the Wine setup need, from Debian.
readonly LUMTEX_PACKAGES=(
  "${LUMTEX_NATIVE_PACKAGES[@]}"
  clang libclang-rt-dev python3
  g++-mingw-w64-x86-64-posix mingw-w64
  wine wine64 fonts-wine xvfb x11-utils xdotool xclip libxcb1-dev locales imagemagick acl
  cups-daemon cups-client printer-driver-cups-pdf poppler-utils # the tests' PDF printer
  openbox # a window manager, for the tests of the native window's frame
  weston xwayland # a Wayland compositor with XWayland, for the tests of the start on Wayland
  dpkg-dev file lintian desktop-file-utils appstream unzip # the release files
  at-spi2-core dbus python3-dbus python3-gi gir1.2-atspi-2.0 # the accessibility bus, read by tests
  ibus ibus-m17n m17n-db # a real input method for the tests of composing text
)

# What scripts/bench needs: the native build, the X server of the native open, Python for its
# tables, and unix2dos, a peer that converts line breaks beside our code.
readonly LUMTEX_BENCH_PACKAGES=("${LUMTEX_NATIVE_PACKAGES[@]}" xvfb python3 dos2unix)

package_installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == installed ]]
}

# Installs those of the given packages (by default all of the above) that are missing; the package
# lists are refreshed only when something is.
ensure_packages() {
  local missing=() package
  (($#)) || set -- "${LUMTEX_PACKAGES[@]}"
  for package in "$@"; do
    package_installed "$package" || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return
  say "Installing ${missing[*]}"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
    "${missing[@]}"
}

# --- locale -------------------------------------------------------------------------------------
# Wine takes its ANSI code page from LC_CTYPE, and only when the glibc locale exists: the Windows
# tests run once with pl_PL.UTF-8 (code page 1250) and once with C.UTF-8 (code page 1252).

ensure_locale() {
  locale -a 2>/dev/null | grep -qix 'pl_PL.utf8' && return
  say "Generating the locale pl_PL.UTF-8"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
}

# --- build --------------------------------------------------------------------------------------
build_preset() {
  local preset=$1
  say "Building the $preset preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
}

# Builds one target of a preset, and what it needs, nothing else.
build_target() {
  local preset=$1 target=$2
  say "Building $target ($preset preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "$target" -j"$(nproc)"
}
