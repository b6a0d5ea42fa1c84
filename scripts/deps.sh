#!/usr/bin/env bash
# Installs the Debian packages a build needs. As root it runs apt-get; as
# anyone else it prints the exact line to run and stops.
# Usage: scripts/deps.sh [--wasm | --web | --fuzz]
#   --wasm  adds emscripten and node (the wasm preset)
#   --web   adds those, npm, chromium (the browser game and its tests) and
#           zopfli (the icons' PNG packer), then installs apps/web's npm
#           packages from its package-lock.json
#   --fuzz  adds clang and its libFuzzer runtime (the fuzz preset)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libsqlite3-dev libbullet-dev clang clang-format clang-tidy ccache)
# Node, npm and chromium count as present when their commands are (a machine
# may carry node from elsewhere, whose npm conflicts with Debian's package).
wanted_command() {
  command -v "$1" >/dev/null 2>&1 || packages+=("$2")
}
case "${1:-}" in
  --wasm)
    packages+=(emscripten)
    wanted_command node nodejs
    ;;
  --web)
    packages+=(emscripten zopfli)
    wanted_command node nodejs
    wanted_command npm npm
    wanted_command chromium chromium
    ;;
  --fuzz)
    packages+=(clang libclang-rt-14-dev)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

if [[ "${1:-}" == "--web" ]]; then
  # Again only when the lock file changed since the last install.
  stamp=apps/web/node_modules/.package-lock.json
  if [[ ! -f $stamp || apps/web/package-lock.json -nt $stamp ]]; then
    (cd apps/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
