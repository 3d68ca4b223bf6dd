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
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

ensure_build_packages() {
  ensure_packages cmake g++ make libgtest-dev libbenchmark-dev
}

jobs() { nproc 2>/dev/null || echo 2; }
