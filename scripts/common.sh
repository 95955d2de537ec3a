# Shared by the scripts: finding the project, installing what is missing, building.
# shellcheck shell=bash

# The scripts set -e and run functions inside $(...): without this, a step that fails there is
# passed over and the script goes on with what the substitution printed.
shopt -s inherit_errexit

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages PACKAGE...: installs the Debian packages not yet installed. Needs root.
install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (install them, or run this script as root)" >&2
    return 1
  fi
  echo "installing ${missing[*]}"
  # Another apt on the machine may hold the lock for a while: wait for it.
  local lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" install -y -qq "${missing[@]}" >/dev/null
}

# The packages every build and test run needs.
install_build_tools() {
  install_packages cmake make g++ libgtest-dev zlib1g-dev
}

# configure DIR CMAKE_ARGS...: configures a build in DIR; what CMake said is shown only when it
# fails.
configure() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if ! cmake -S "$project_root" -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    return 1
  fi
}

# configure_and_build DIR CMAKE_ARGS...: configures a build in DIR and builds everything.
configure_and_build() {
  local dir=$1
  configure "$@"
  cmake --build "$dir" -j"$(nproc)"
}
