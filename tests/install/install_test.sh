#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what arrives there:
# the two programs, the title image and the manual page, nothing else; a
# program that answers --help and --version without a terminal; and a manual
# page that groff and man render without a warning and that describes every
# option --help lists.
#
#     install_test.sh BUILD_DIR REQUIRE_ALL
#
# Exit status 0 when all is well, 1 on a fault, 77 when groff or man is
# missing to check the page (1 instead when REQUIRE_ALL is 1).
set -uo pipefail

build=$1
require_all=${2:-0}
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")

prefix=$(mktemp -d "${TMPDIR:-/tmp}/telvix-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT

faults=0
fault() {
  echo "FAULT: $*" >&2
  faults=$((faults + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  echo "FAULT: cmake --install failed" >&2
  exit 1
fi
rm -f "$prefix.log"

# Exactly these files, so that no test program or library slips in.
expected=$(printf '%s\n' bin/telvix bin/telvix-modemsim share/man/man1/telvix.1 share/telvix/TELVIX21.BSV)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  fault "installed files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$installed") >&2
fi
for p in bin/telvix bin/telvix-modemsim; do
  [ -x "$prefix/$p" ] || fault "$p is not executable"
done
for f in share/telvix/TELVIX21.BSV:data/TELVIX21.BSV share/man/man1/telvix.1:doc/telvix.1; do
  cmp -s "$prefix/${f%%:*}" "$source_dir/${f#*:}" || fault "${f%%:*} is not a copy of ${f#*:}"
done

# The installed program answers --help and --version without a terminal.
telvix=$prefix/bin/telvix
if version=$("$telvix" --version </dev/null 2>&1); then
  grep -q 'telvix.*2\.1' <<<"$version" || fault "--version says: $version"
else
  fault "--version fails: $version"
fi
usage=$("$telvix" --help </dev/null 2>&1) || fault "--help fails: $usage"
# "-d, --device", or "--import" alone, one a line.
options=$(grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' <<<"$usage" | sed 's/^ *//')
[ -n "$options" ] || fault "--help lists no options: $usage"

page=$prefix/share/man/man1/telvix.1
missing=""
if command -v groff >/dev/null; then
  # -ww: every warning; -z: format, print nothing.
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ $? -eq 0 ] && [ -z "$warnings" ] || fault "groff warns about the manual page:"$'\n'"$warnings"
else
  missing+=" groff (the Debian package groff-base)"
fi
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$prefix/man.err")
  status=$?
  warnings=$(cat "$prefix/man.err")
  [ $status -eq 0 ] && [ -z "$warnings" ] || fault "man -l fails or warns (status $status):"$'\n'"$warnings"
  # The page says what it is and how to call the program, in its sections.
  for heading in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" "CONNECTING A MODEM"; do
    grep -qx "$heading" <<<"$rendered" || fault "the rendered page has no section $heading"
  done
  grep -q '^ *telvix - ' <<<"$rendered" || fault "the rendered page does not name telvix"
  # Every option that --help lists has its paragraph under OPTIONS.
  described=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$rendered")
  while read -r option; do
    [ -z "$option" ] || grep -qE "^ +$option( |=|\$)" <<<"$described" ||
      fault "the manual page's OPTIONS do not describe $option"
  done <<<"$options"
else
  missing+=" man (the Debian package man-db)"
fi

if [ "$faults" -gt 0 ]; then
  exit 1
fi
if [ -n "$missing" ]; then
  echo "the manual page was not checked; missing:$missing" >&2
  [ "$require_all" = 1 ] && exit 1
  exit 77
fi
echo "installed and checked: $(echo $expected)"
