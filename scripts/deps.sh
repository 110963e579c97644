# Installs the Debian packages named in its arguments that are not installed yet.
# Sourced by the run and test scripts; uses apt-get as root, sudo otherwise.
install_missing_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local apt=(apt-get)
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      apt=(sudo apt-get)
    else
      echo "Missing packages. Install them as root, then run this again:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing ${missing[*]}" >&2
  "${apt[@]}" update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# What building and running the program needs: fonts with Arial's metrics and Cyrillic letters
# included, as the window asks for Arial.
BUILD_PACKAGES=(cmake make g++ pkg-config libgtk2.0-dev fonts-liberation)
# What the tests and benchmarks need on top: test libraries, an X server with a window
# manager and its tools, the accessibility module, the validators and packaging tools, clang
# for the sanitizer build and the fuzzer, valgrind, and the locales (Russian among them) that
# the number texts must not depend on; the picture loaders that the package recommends, and
# lintian for the package.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool openbox x11-utils
  libgail-common desktop-file-utils appstream dpkg-dev groff-base lintian
  xclip imagemagick clang libclang-rt-14-dev valgrind locales-all
  webp-pixbuf-loader heif-gdk-pixbuf libavif-gdk-pixbuf)
