#!/usr/bin/env bash
# vkmapa from outside: help, the messages for bad arguments, pictures in the
# format their names ask for, and an honest exit code when nothing was written.
set -euo pipefail
vkmapa=$1 exame=$2 modulo=$3
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHOU: $*"; exit 1; }

"$vkmapa" --help > "$pasta/ajuda.txt" || falha "--help saiu com erro"
grep -q '^uso: vkmapa' "$pasta/ajuda.txt" || falha "--help não escreveu o uso na saída padrão"

# A bad number names the option, the value and the range; a decimal comma is a number.
if "$vkmapa" inspect "$exame" --fator abc > /dev/null 2> "$pasta/erro.txt"; then falha "--fator abc aceito"; fi
grep -q -- '--fator: "abc" não é um número entre 0.001 e 1' "$pasta/erro.txt" || falha "mensagem de --fator: $(cat "$pasta/erro.txt")"
if "$vkmapa" inspect "$exame" --fator 5 > /dev/null 2>&1; then falha "--fator fora da faixa aceito"; fi
"$vkmapa" inspect "$exame" --fator 0,02 > /dev/null || falha "--fator 0,02 recusado"

# Each name gets its own format: the first bytes tell.
"$vkmapa" render "$exame" --mapa cor --out "$pasta/mapa.png"
"$vkmapa" render "$exame" --mapa cor --out "$pasta/mapa.jpg"
"$vkmapa" render "$exame" --mapa cor --out "$pasta/mapa.bmp"
[ "$(head -c 4 "$pasta/mapa.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || falha "png"
[ "$(head -c 3 "$pasta/mapa.jpg" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || falha "jpg"
[ "$(head -c 2 "$pasta/mapa.bmp")" = BM ] || falha "bmp"
if "$vkmapa" render "$exame" --mapa cor --out "$pasta/mapa.xyz" 2> "$pasta/erro.txt"; then falha ".xyz aceito"; fi
grep -q 'formato de imagem desconhecido' "$pasta/erro.txt" || falha "mensagem de formato"
[ ! -e "$pasta/mapa.xyz" ] || falha ".xyz gravado"

# Nothing written means a failure: a missing folder, a device.
for destino in "$pasta/nao/existe.png" /dev/full; do
  if "$vkmapa" render "$exame" --mapa cor --out "$destino" 2> /dev/null; then falha "render em $destino saiu com 0"; fi
  if "$vkmapa" miniatura "$modulo" "$exame" --out "$destino" > /dev/null 2>&1; then falha "miniatura em $destino saiu com 0"; fi
done
[ ! -e "$pasta/nao" ] || falha "pasta criada"

# A module path that is a FIFO is refused at once instead of blocking.
mkfifo "$pasta/fifo.so"
if timeout 20 "$vkmapa" miniatura "$pasta/fifo.so" "$exame" --out "$pasta/m.png" 2> "$pasta/erro.txt"; then falha "fifo aceito"; fi
grep -q 'não é um arquivo comum' "$pasta/erro.txt" || falha "mensagem da fifo: $(cat "$pasta/erro.txt")"
# So is an exam that is a device.
if timeout 20 "$vkmapa" inspect /dev/zero > /dev/null 2>&1; then falha "/dev/zero aceito"; fi
echo ok
