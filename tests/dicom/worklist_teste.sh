#!/usr/bin/env bash
# The worklist: a wlmscpfs started here on 127.0.0.1 with its own database
# in a temporary folder answers the query with the patients scheduled for
# our station (names in Latin-1 arrive whole); the accession number and the
# study UID of the one picked go into every object of that exam; a server
# that is down and an AE title the server does not know are said plainly.
set -eu
vkexame=$1
fixo=$2
pasta=$(mktemp -d)
wl_pid=""
encerra() {
  if [ -n "$wl_pid" ]; then kill "$wl_pid" 2> /dev/null || true; wait "$wl_pid" 2> /dev/null || true; fi
  rm -rf "$pasta"
}
trap encerra EXIT
export QT_QPA_PLATFORM=offscreen
falha() { echo "FALHA: $*"; [ -f "$pasta/wl.log" ] && tail -20 "$pasta/wl.log"; exit 1; }

read -r porta livre <<< "$(python3 -c 'import socket
ss=[socket.socket() for _ in range(2)]
for s in ss: s.bind(("127.0.0.1",0))
print(" ".join(str(s.getsockname()[1]) for s in ss))
for s in ss: s.close()')"

# One step for us, one for another station.
mkdir -p "$pasta/wl/WORKLIST"
touch "$pasta/wl/WORKLIST/lockfile"
agendado() {  # accession, station, name (Latin-1 bytes), study UID
  printf '(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [%s]\n(0010,0010) PN [%b]\n(0010,0020) LO [98.765.432-1]\n' "$1" "$3"
  printf '(0020,000d) UI [%s]\n(0032,1060) LO [Topografia de c\xf3rnea]\n(0040,1001) SH [RP%s]\n' "$4" "$1"
  printf '(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n'
  printf '(0008,0060) CS [OPM]\n(0040,0001) AE [%s]\n(0040,0002) DA [20250403]\n(0040,0003) TM [102000]\n' "$2"
  printf '(0040,0007) LO [Topografia]\n(0040,0009) SH [SPS%s]\n' "$1"
  printf '(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n'
}
agendado ACC0001 VK7315 'Ara\xfajo^Concei\xe7\xe3o' 1.2.826.0.1.3680043.10.999.7.1 > "$pasta/a.txt"
agendado ACC0002 OUTRA 'Silva^Jos\xe9' 1.2.826.0.1.3680043.10.999.7.2 > "$pasta/b.txt"
dump2dcm -q "$pasta/a.txt" "$pasta/wl/WORKLIST/a.wl"
dump2dcm -q "$pasta/b.txt" "$pasta/wl/WORKLIST/b.wl"
wlmscpfs -dfp "$pasta/wl" -dhl "$porta" > "$pasta/wl.log" 2>&1 &
wl_pid=$!
for i in $(seq 1 40); do
  (exec 3<> "/dev/tcp/127.0.0.1/$porta") 2> /dev/null && break
  kill -0 "$wl_pid" 2> /dev/null || falha "o wlmscpfs não iniciou"
  sleep 0.25
done

ini() {  # worklist AE, port
  printf '[DICOM]\r\nAETITULO=VK7315\r\nAEWORKLIST=%s\r\nHOSTWORKLIST=127.0.0.1\r\nPORTAWORKLIST=%s\r\nTEMPOLIMITE=5\r\n' "$1" "$2"
}
ini WORKLIST "$porta" > "$pasta/VK7315.INI"
timeout 60 "$vkexame" worklist --ini "$pasta/VK7315.INI" > "$pasta/lista.txt" 2> "$pasta/erro.txt" || { cat "$pasta/erro.txt"; falha "consulta"; }
[ "$(wc -l < "$pasta/lista.txt")" = 1 ] || { cat "$pasta/lista.txt"; falha "a consulta deveria trazer só o paciente desta estação"; }
grep -qx "Conceição Araújo|98.765.432-1|ACC0001|1.2.826.0.1.3680043.10.999.7.1|20250403|102000|Topografia de córnea" "$pasta/lista.txt" \
  || { cat "$pasta/lista.txt"; falha "paciente agendado"; }

# The accession number and the study travel into the exam's objects.
"$vkexame" decode "$fixo" | sed '1s/.*/Conceição Araújo/' > "$pasta/plano.txt"
"$vkexame" encode "$pasta/plano.txt" "$pasta/OS_030425_102030.tpx"
timeout 60 "$vkexame" agenda "$pasta/OS_030425_102030.tpx" --acesso ACC0001 --ini "$pasta/VK7315.INI" || falha "agenda"
if "$vkexame" agenda "$pasta/OS_030425_102030.tpx" --acesso ACC0002 --ini "$pasta/VK7315.INI" 2> "$pasta/erro.txt"; then
  falha "agendado de outra estação aceito"
fi
mkdir "$pasta/saida"
"$vkexame" dicom "$pasta/OS_030425_102030.tpx" --out "$pasta/saida" > /dev/null
for f in "$pasta/saida"/*.dcm; do
  dcmdump -q "$f" > "$pasta/dump.txt"
  grep -q '(0008,0050) SH \[ACC0001\]' "$pasta/dump.txt" || falha "$(basename "$f"): número de acesso"
  grep -q '(0020,000d) UI \[1.2.826.0.1.3680043.10.999.7.1\]' "$pasta/dump.txt" || falha "$(basename "$f"): estudo da worklist"
  dciodvfy "$f" 2>&1 | grep -a '^Error' && falha "$(basename "$f"): dciodvfy"
done

# An AE title the server does not know: association rejected.
ini NINGUEM "$porta" > "$pasta/VK7315.INI"
if timeout 60 "$vkexame" worklist --ini "$pasta/VK7315.INI" 2> "$pasta/erro.txt"; then falha "AE desconhecido aceito"; fi
grep -q "recusou a associação" "$pasta/erro.txt" || { cat "$pasta/erro.txt"; falha "mensagem de associação recusada"; }

# No server at the port: connection refused.
ini WORKLIST "$livre" > "$pasta/VK7315.INI"
if timeout 60 "$vkexame" worklist --ini "$pasta/VK7315.INI" 2> "$pasta/erro.txt"; then falha "porta sem servidor aceita"; fi
grep -q "conexão recusada" "$pasta/erro.txt" || { cat "$pasta/erro.txt"; falha "mensagem de conexão recusada"; }
echo ok
