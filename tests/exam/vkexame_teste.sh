#!/usr/bin/env bash
# The vkexame tool end to end: encode plain lines, check, decode back to the
# same lines, JSON, and a refused truncated file.
set -euo pipefail
vkexame=$1
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT

{
  printf '%s\n' "Conceição Araújo" "" "123" "Olho Esquerdo" "01/02/2003" "04:05:06" "Dr. Luís" 'linha 1\r\nlinha 2' "obs"
  echo "#"
  linha=$(for j in $(seq 0 16); do printf '%02d.%02d ' $((40 + j % 7)) $((j * 5)); done)
  for m in $(seq 1 360); do echo "$linha"; done
  echo "#"
  for m in $(seq 1 360); do echo "$linha"; done
  echo "#"
  echo "320"; echo "240.5"; echo "@"
  printf '%s\n' 280 200 360 281
  for m in $(seq 1 360); do echo "16"; done
} > "$pasta/plano.txt"

"$vkexame" encode "$pasta/plano.txt" "$pasta/exame.tpx"
"$vkexame" check "$pasta/exame.tpx" | grep -qx ok
"$vkexame" decode "$pasta/exame.tpx" > "$pasta/volta.txt"
diff "$pasta/plano.txt" "$pasta/volta.txt"
if grep -q "Conceição" "$pasta/exame.tpx"; then echo "o arquivo não está embaralhado"; exit 1; fi
"$vkexame" json "$pasta/exame.tpx" > "$pasta/exame.json"
grep -q '"Cabecalho": \["Conceição Araújo", "", "123", "Olho Esquerdo"' "$pasta/exame.json"
grep -q '"linha 1\\r\\nlinha 2"' "$pasta/exame.json"
grep -q '"CentroY": 240.5' "$pasta/exame.json"
grep -q '"Pupila": {"Esquerda": 280, "Topo": 200, "Direita": 360, "Base": 281}' "$pasta/exame.json"

head -n 500 "$pasta/plano.txt" > "$pasta/curto.txt"
"$vkexame" encode "$pasta/curto.txt" "$pasta/curto.tpx"
if "$vkexame" check "$pasta/curto.tpx" 2> "$pasta/erro.txt"; then echo "arquivo truncado aceito"; exit 1; fi
grep -q 'curto.tpx", linha 501' "$pasta/erro.txt"
