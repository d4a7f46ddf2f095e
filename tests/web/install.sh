#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core, as pinned by the lock file)
# into FOLDER, once for each version of the lock file. Run by the test suite rather
# than the build, so that a registry out of reach fails one test, not the build.
# Usage: install.sh FOLDER SOURCE_FOLDER NPM
set -euo pipefail
folder=$1 source=$2 npm=$3
mkdir -p "$folder"
if [ -f "$folder/node_modules/.package-lock.json" ] && cmp -s "$source/package-lock.json" "$folder/package-lock.json"; then
  echo "ok: the browser tests' packages are installed"
  exit 0
fi
cp "$source/package.json" "$source/package-lock.json" "$folder/"
cd "$folder"
"$npm" ci --no-audit --no-fund --loglevel=error
echo "ok: the browser tests' packages installed"
