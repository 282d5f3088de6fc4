#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test. Idempotent and
# non-interactive: packages already present are not touched, and apt-get update runs at
# most once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-translations-l10n libsqlite3-dev sqlite3 libsodium-dev zlib1g-dev libminizip-dev
  googletest libgtest-dev fonts-noto-cjk locales
  fonts-arphic-uming
  python3 python3-aiosmtpd tinyproxy dante-server microsocks zip unzip
  libcurl4-openssl-dev
  kannel
  kannel-extras
  openssl ca-certificates
  xvfb
  xdotool
  xclip
  imagemagick
  openbox
  x11-utils
  afl++
  postgresql
  postgresql-contrib
  libpq-dev
  exfat-fuse
  exfatprogs
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  # Peers such as tinyproxy and danted must not be started as system services here;
  # tests start their own on free ports.
  $SUDO env DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A decimal-comma locale for the tests that prove number text ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
