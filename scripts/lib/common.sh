# shellcheck shell=bash
# Shared by scripts/test and scripts/run: the packages, the locale and the builds.
# Sections: paths and messages; packages; locale; build.

# --- paths and messages -------------------------------------------------------------------------
LUMTEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly LUMTEX_ROOT

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# --- packages -----------------------------------------------------------------------------------
# What the native Linux program needs to build and run, with the face that stands in for the
# window definition's.
readonly LUMTEX_NATIVE_PACKAGES=(
  g++ cmake make googletest libgtest-dev libbenchmark-dev qt6-base-dev fonts-liberation2
)
# Everything the builds, the tests and the Wine setup need, from Debian.
readonly LUMTEX_PACKAGES=(
  "${LUMTEX_NATIVE_PACKAGES[@]}"
  clang libclang-rt-dev python3
  g++-mingw-w64-x86-64-posix mingw-w64
  wine wine64 fonts-wine xvfb x11-utils xdotool libxcb1-dev locales imagemagick acl
  cups-daemon cups-client printer-driver-cups-pdf poppler-utils # the tests' PDF printer
  dpkg-dev file lintian desktop-file-utils appstream unzip # the release files
  at-spi2-core dbus python3-dbus # the accessibility bus that the tests read the window over
)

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
