#!/usr/bin/env bash
# Runs one test executable of a sanitizer build.
#
# Two failures at exit, after every test has passed, are not the program's:
# - LeakSanitizer stops every thread with its own tracer before it looks
#   for leaks, and that tracer now and then crashes ("Tracer caught signal
#   11"): a fault of the sanitizer's runtime, seen on other projects too and
#   with no fix upstream;
# - Qt's own D-Bus thread (the platform's accessibility and theme, which no
#   code of ours calls) now and then leaves a few hundred bytes behind when
#   the process ends while it starts; not one frame of its stacks is ours.
# Either, with no test failed, runs the executable once more. Any other
# failure, a leak with a frame of this project's code in it, or the same
# failure twice, fails the test.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
saida=$(mktemp)
trap 'rm -f "$saida"' EXIT

alheia() {
  grep -q '^\[  PASSED  \]' "$saida" && ! grep -q '^\[  FAILED  \]' "$saida" || return 1
  if grep -q '^Tracer caught signal' "$saida" && grep -q 'LeakSanitizer has encountered a fatal error' "$saida"; then
    ! grep -q 'detected memory leaks' "$saida"
    return
  fi
  grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$saida" &&
    ! sed -n '/ERROR: LeakSanitizer: detected memory leaks/,$p' "$saida" | grep -qF "$raiz/"
}

for tentativa in 1 2; do
  "$@" 2>&1 | tee "$saida"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] && exit 0
  if [ "$tentativa" -eq 1 ] && alheia; then
    echo "-- falha ao sair que não é do programa (o rastreador do LeakSanitizer ou a thread de D-Bus do Qt), depois de todos os testes passarem: roda outra vez" >&2
    continue
  fi
  exit "$rc"
done
