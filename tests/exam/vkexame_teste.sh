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

"$vkexame" --help | grep -q '^uso: vkexame'

# A truncated file made by other means is refused by check, with its line.
head -c 30000 "$pasta/exame.tpx" > "$pasta/curto.tpx"
if "$vkexame" check "$pasta/curto.tpx" 2> "$pasta/erro.txt"; then echo "arquivo truncado aceito"; exit 1; fi
grep -q 'curto.tpx", linha' "$pasta/erro.txt"

# encode writes only what the reader accepts: a folder, an empty file, too
# few lines and garbage are refused, and the existing exam stays as it was.
cp "$pasta/exame.tpx" "$pasta/existente.tpx"
: > "$pasta/vazio.txt"
head -n 500 "$pasta/plano.txt" > "$pasta/curto.txt"
head -c 4000 /dev/urandom > "$pasta/lixo.txt"
for entrada in "$pasta" "$pasta/vazio.txt" "$pasta/curto.txt" "$pasta/lixo.txt" "$pasta/nao-existe.txt" /dev/zero; do
  if "$vkexame" encode "$entrada" "$pasta/existente.tpx" 2> "$pasta/erro.txt"; then
    echo "encode de $entrada aceito"; exit 1
  fi
  test -s "$pasta/erro.txt"
  cmp -s "$pasta/exame.tpx" "$pasta/existente.tpx" || { echo "encode de $entrada alterou o exame"; exit 1; }
done

# It never creates a folder, and says so.
if "$vkexame" encode "$pasta/plano.txt" "$pasta/nova/pasta/exame.tpx" 2> "$pasta/erro.txt"; then
  echo "encode criou pastas"; exit 1
fi
test ! -e "$pasta/nova"
grep -q 'Não foi possível gravar' "$pasta/erro.txt"

# A control character in a file name is not echoed to the terminal.
nome=$(printf 'a\033[31mb.tpx')
if "$vkexame" check "$pasta/$nome" 2> "$pasta/erro.txt"; then echo "arquivo inexistente aceito"; exit 1; fi
if grep -q $'\033' "$pasta/erro.txt"; then echo "caractere de controle ecoado"; exit 1; fi
