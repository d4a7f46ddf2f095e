#!/usr/bin/env bash
# The installer and the .zip under Wine, in a Wine prefix made afresh for the test:
# dnasaver-setup.exe /S puts the saver in the 64-bit system folder, a Start menu entry
# that runs it with /w and an Uninstall entry with its values; the uninstaller, run as
# that entry says, takes all of it away with the user's settings key, and the saver
# chosen in Windows' settings only when it is this one. Wine's exit status says nothing
# of how a program went, so only what the programs leave behind is checked.
#   installer_test.sh DNASAVER_SCR INSTALLER ZIP WINE_PREFIX VERSION
set -uo pipefail
scr="$1" installer="$2" zip="$3" version="$5"
WINEPREFIX="$(realpath -m "$4")"
export WINEPREFIX WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${WINEDEBUG:--all}"
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
trap 'wineserver -k 2>/dev/null' EXIT
# Runs a Windows program and waits for every process it started (an NSIS uninstaller
# starts a copy of itself and returns at once).
run() {
  wine "$@" > /dev/null 2>&1
  timeout 300 wineserver -w
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\dnasaver'
settings_key='HKCU\Software\dnasaver'
desktop_key='HKCU\Control Panel\Desktop'
# The value NAME of KEY as "TYPE DATA"; nothing, with a failing status, when it is absent.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" -F '    ' '$2 == name { print $3, $4; found = 1 } END { exit !found }'
}
key_absent() { ! wine reg query "$1" > /dev/null 2>&1; }
# A path of the prefix's drive C: as this machine names it.
unix_path() { local p="${1#[Cc]:\\}"; echo "$WINEPREFIX/drive_c/${p//\\//}"; }

drive="$WINEPREFIX/drive_c"
system32="$drive/windows/system32"
menu_entry="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/dnasaver.lnk"
rm -rf "$WINEPREFIX"
run wineboot --init
[ -d "$system32" ] || { fail "no Wine prefix made in $WINEPREFIX"; exit 1; }

# ------------------------------------------------------------ installing
# The settings the saver would have written, and the saver chosen in Windows' settings
# (which writes the short, upper-case path).
wine reg add "$settings_key" /v Show /t REG_SZ /d D /f > /dev/null 2>&1
wine reg add "$settings_key" /v Tones /t REG_DWORD /d 1 /f > /dev/null 2>&1
wine reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\WINDOWS\system32\dnasaver.scr' /f > /dev/null 2>&1
[ "$(reg_value "$settings_key" Show)" = "REG_SZ D" ] || fail "the settings key could not be written beforehand"
[ -n "$(reg_value "$desktop_key" SCRNSAVE.EXE)" ] || fail "the chosen screensaver could not be written beforehand"

run "$installer" /S
check "dnasaver.scr is in the 64-bit system folder, as built" cmp -s "$scr" "$system32/dnasaver.scr"
check "nothing went to the 32-bit system folder" test ! -e "$drive/windows/syswow64/dnasaver.scr"
check "the Start menu entry is there" test -f "$menu_entry"
link="$(python3 "$(dirname "$0")/shell_link.py" "$menu_entry" 2>&1)"
check "the Start menu entry runs the saver in System32 ($(grep ^target= <<< "$link"))" \
  grep -qixF 'target=C:\windows\system32\dnasaver.scr' <<< "$link"
check "the Start menu entry gives it /w ($(grep ^arguments= <<< "$link"))" grep -qxF 'arguments=/w' <<< "$link"

# Each value as "TYPE DATA".
declare -A expected=(
  [DisplayName]='REG_SZ dnasaver'
  [DisplayVersion]="REG_SZ $version"
  [Publisher]='REG_SZ the dnasaver developers'
  [DisplayIcon]='REG_SZ C:\windows\system32\dnasaver.scr,0'
  [NoModify]='REG_DWORD 0x1'
  [NoRepair]='REG_DWORD 0x1'
)
for name in DisplayName DisplayVersion Publisher DisplayIcon NoModify NoRepair; do
  got="$(reg_value "$uninstall_key" "$name")"
  if [ "${got,,}" = "${expected[$name],,}" ]; then pass "Uninstall entry: $name is $got"
  else fail "Uninstall entry: $name is '${got:-absent}', not '${expected[$name]}'"; fi
done
uninstaller=
read -r type data < <(reg_value "$uninstall_key" UninstallString)
if [ "${type:-}" = REG_SZ ] && [[ "$data" =~ ^\"(.+\\uninstall\.exe)\"$ ]]; then
  uninstaller="${BASH_REMATCH[1]}"
  check "Uninstall entry: UninstallString $data names the uninstaller" test -f "$(unix_path "$uninstaller")"
else
  fail "Uninstall entry: UninstallString is '${type:-absent} ${data:-}', no quoted uninstall.exe"
fi
got="$(reg_value "$uninstall_key" QuietUninstallString)"
if [ -n "$uninstaller" ] && [ "$got" = "REG_SZ \"$uninstaller\" /S" ]; then pass "Uninstall entry: QuietUninstallString is $got"
else fail "Uninstall entry: QuietUninstallString is '${got:-absent}', not the uninstaller with /S"; fi
# In KiB, at least the saver's own size.
read -r type data < <(reg_value "$uninstall_key" EstimatedSize)
scr_kib=$(( ($(stat -c %s "$scr") + 1023) / 1024 ))
if [ "${type:-}" = REG_DWORD ] && [ $((data)) -ge $scr_kib ] && [ $((data)) -lt $((scr_kib * 4)) ]; then
  pass "Uninstall entry: EstimatedSize is $((data)) KiB (the saver is $scr_kib)"
else
  fail "Uninstall entry: EstimatedSize is '${type:-absent} ${data:-}', not about the saver's $scr_kib KiB"
fi
check "installing left the user's settings as they were" test "$(reg_value "$settings_key" Show)" = "REG_SZ D"

# ------------------------------------------------------------ uninstalling
if [ -n "$uninstaller" ]; then run "$uninstaller" /S; fi
check "the uninstaller took dnasaver.scr away" test ! -e "$system32/dnasaver.scr"
check "the uninstaller took the Start menu entry away" test ! -e "$menu_entry"
if [ -n "$uninstaller" ]; then
  folder="$(dirname "$(unix_path "$uninstaller")")"
  check "the uninstaller took its folder away" test ! -e "$folder"
fi
check "the Uninstall entry is gone" key_absent "$uninstall_key"
check "the user's settings key is gone" key_absent "$settings_key"
check "Windows' settings no longer name the saver" test -z "$(reg_value "$desktop_key" SCRNSAVE.EXE)"

# Another screensaver, chosen in Windows' settings, stays chosen.
run "$installer" /S
wine reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\windows\system32\other.scr' /f > /dev/null 2>&1
if [ -n "$uninstaller" ]; then run "$uninstaller" /S; fi
check "the uninstaller left another chosen screensaver alone" \
  test "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'REG_SZ C:\windows\system32\other.scr'
check "the second uninstall took dnasaver.scr away too" test ! -e "$system32/dnasaver.scr"

# ------------------------------------------------------------ the .zip
check "the .zip is whole" unzip -tqq "$zip"
entries="$(unzip -Z1 "$zip" | tr '\n' ' ')"
check "the .zip holds LICENSE.txt, README.txt and dnasaver.scr, sorted (it holds: $entries)" \
  test "$entries" = "LICENSE.txt README.txt dnasaver.scr "
check "the .zip's dnasaver.scr is the one built" cmp -s "$scr" <(unzip -p "$zip" dnasaver.scr)
times="$(unzip -Z -T "$zip" | awk '$1 ~ /^-/ { print $7 }' | sort -u)"
check "the .zip's entries all have one time (${times//$'\n'/ })" test "$(wc -l <<< "$times")" -eq 1
readme="$(unzip -p "$zip" README.txt)"
check "the read-me is for version $version" grep -qF "dnasaver $version" <<< "$readme"
check "the read-me says to right-click and Install" grep -qiF "right-click it and choose Install" <<< "$readme"
check "the read-me has Windows' line ends" test "$(grep -c $'\r$' <<< "$readme")" -eq "$(wc -l <<< "$readme")"

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
