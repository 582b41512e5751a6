#!/usr/bin/env bash
# Installs the distribution packages that the build, the tests and the demo need.
# Does nothing when they are all present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache lld pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-translations-l10n
    libsqlite3-dev sqlite3
    unixodbc unixodbc-dev tdsodbc libsqliteodbc
    libxlsxwriter-dev zlib1g-dev
    sqlfluff
    xvfb xauth fonts-dejavu-core
    cups-client
    clang
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Instalando pacotes: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
