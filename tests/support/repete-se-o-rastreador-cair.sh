#!/usr/bin/env bash
# Runs one test executable of a sanitizer build.
#
# LeakSanitizer stops every thread with its own tracer before it looks for
# leaks at exit, and that tracer now and then crashes ("Tracer caught signal
# 11") after every test has passed: a fault of the sanitizer's runtime, seen
# on other projects too and with no fix upstream. Only that exact failure,
# with no test failed and no leak reported, runs the executable once more;
# any other failure, or the same one twice, fails the test.
set -uo pipefail
saida=$(mktemp)
trap 'rm -f "$saida"' EXIT
for tentativa in 1 2; do
  "$@" 2>&1 | tee "$saida"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] && exit 0
  if [ "$tentativa" -eq 1 ] &&
     grep -q '^Tracer caught signal' "$saida" &&
     grep -q 'LeakSanitizer has encountered a fatal error' "$saida" &&
     grep -q '^\[  PASSED  \]' "$saida" &&
     ! grep -q 'detected memory leaks' "$saida" &&
     ! grep -q '^\[  FAILED  \]' "$saida"; then
    echo "-- o rastreador do LeakSanitizer caiu ao sair, depois de todos os testes passarem: roda outra vez" >&2
    continue
  fi
  exit "$rc"
done
