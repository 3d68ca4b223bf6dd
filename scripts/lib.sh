# Shared helpers for the project's scripts; sourced, not run.

# Installs the Debian packages given as arguments that are not installed yet.
# Needs root (or sudo) only when something is missing.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "==> installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Another install running at the same time holds the lock: wait for it.
  local wait=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait[@]}" update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -q \
    --no-install-recommends "${missing[@]}"
}

# What every build of the tree needs: CMake, the compiler, GoogleTest and
# Google Benchmark. Each script lists what it installs in an array named
# packages at its top, which doc/testing.md shows (scripts/test-installs
# checks that they agree).
build_packages=(cmake g++ make libgtest-dev libbenchmark-dev)

ensure_build_packages() {
  ensure_packages "${build_packages[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

# The names and the scores of result file $1 (three CR LF lines a record),
# one a line, into files $2 and $3.
split_result_file() {
  tr -d '\r' <"$1" | awk 'NR % 3 == 2' >"$2"
  tr -d '\r' <"$1" | awk 'NR % 3 == 0' >"$3"
}

# Line $2 of settings file $1, without its CR.
settings_line() { tr -d '\r' <"$1" | sed -n "$2p"; }

# Runs each consumer of the library (tests/consumer/consumer.c) named after
# the first six arguments: the folder whose libnamescore.so.1 it must load
# (one whose name ends in _static loads none, and needs no libnamescore.so
# by its dynamic section), the version it must print for
# --version, a names file, the reference and the scan limit to score them
# with, and the file of the scores it must print. Reports with the caller's
# `fail`.
check_consumers() {
  local libdir="$1" version="$2" names="$3" reference="$4" scan_limit="$5"
  local expected="$6"
  shift 6
  local consumer loaded scores
  scores="$(mktemp)"
  for consumer in "$@"; do
    loaded="$({ ldd "$consumer" 2>/dev/null || true; } | sed -n 's/.*libnamescore\.so\.1 => \([^ ]*\).*/\1/p')"
    case "$consumer:$loaded" in
      *_static:)
        if readelf -d "$consumer" | grep -q 'NEEDED.*libnamescore'; then
          fail "$consumer needs $(readelf -d "$consumer" | grep -o 'libnamescore[^]]*')"
          continue
        fi ;;
      *_static:*) fail "$consumer loads $loaded"; continue ;;
      *:"$libdir/libnamescore.so.1") ;;
      *) fail "$consumer loads libnamescore.so.1 from '$loaded', not from $libdir"; continue ;;
    esac
    [ "$("$consumer" --version)" = "$version" ] ||
      { fail "$consumer: --version is not $version"; continue; }
    "$consumer" "$reference" "$scan_limit" <"$names" >"$scores" ||
      { fail "$consumer ended with $?"; continue; }
    cmp -s "$scores" "$expected" ||
      { fail "$consumer: its scores differ from the result file"; continue; }
    echo "    ${consumer##*/}: $(wc -l <"$scores") scores as in the result file"
  done
  rm -f "$scores"
}
