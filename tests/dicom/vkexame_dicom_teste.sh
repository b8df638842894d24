#!/usr/bin/env bash
# vkexame dicom end to end: every object of an exam passes dciodvfy without
# errors and reads back with dcmdump; exporting again gives the same UIDs;
# accented names arrive whole, in Latin-1 when they fit, else in UTF-8; a
# configured UID root is used and a bad one refused; nothing is written for
# an exam that cannot be exported.
set -eu  # no pipefail: "grep -q" may close a pipe early
vkexame=$1
fixo=$2
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
export QT_QPA_PLATFORM=offscreen

falha() { echo "FALHA: $*"; exit 1; }

# An exam with the given header line 0 (name) and 3 (eye), from the fixture.
exame_com() {
  local nome=$1 olho=$2 destino=$3
  "$vkexame" decode "$fixo" > "$pasta/plano.txt"
  { printf '%s\n' "$nome"; sed -n 2,3p "$pasta/plano.txt"; printf '%s\n' "$olho"; sed -n '5,$p' "$pasta/plano.txt"; } > "$pasta/plano2.txt"
  "$vkexame" encode "$pasta/plano2.txt" "$destino"
}

uids() { for f in "$1"/*.dcm; do dcmdump "$f" | grep -E '\((0020,000d|0020,000e|0008,0018)\)' ; done; }

# name, eye, expected character set, expected laterality
casos=(
  "Conceição Araújo|Olho Esquerdo|ISO_IR 100|L"
  "Šárka Œuvre Nuñez|Olho Direito|ISO_IR 192|R"
)
for caso in "${casos[@]}"; do
  IFS='|' read -r nome olho conjunto lado <<< "$caso"
  rm -rf "$pasta/saida" "$pasta/de_novo"; mkdir -p "$pasta/saida" "$pasta/de_novo"
  exame_com "$nome" "$olho" "$pasta/OD_010203_040506.tpx"
  "$vkexame" dicom "$pasta/OD_010203_040506.tpx" --out "$pasta/saida" > "$pasta/lista.txt"
  n=$(ls "$pasta/saida"/*.dcm | wc -l)
  [ "$n" -ge 3 ] || falha "$nome: só $n objetos"
  for tipo in relatorio mapa ceratometria3mm; do
    test -s "$pasta/saida/OD_010203_040506_$tipo.dcm" || falha "$nome: falta o objeto $tipo"
  done
  for f in "$pasta/saida"/*.dcm; do
    dciodvfy "$f" > "$pasta/vfy.txt" 2>&1 || true
    if grep -a '^Error' "$pasta/vfy.txt"; then falha "$(basename "$f"): dciodvfy"; fi
    grep -aqE '^(EncapsulatedPDF|SCImage|KeratometryMeasurements)$' "$pasta/vfy.txt" || falha "$(basename "$f"): IOD não reconhecida"
    dcmdump -q "$f" > "$pasta/dump.txt" || falha "$(basename "$f"): dcmdump"
    grep -q "(0008,0005) CS \[$conjunto\]" "$pasta/dump.txt" || falha "$(basename "$f"): conjunto de caracteres"
    dcmdump -q +U8 "$f" | grep -q "(0010,0010) PN \[$nome\]" || falha "$(basename "$f"): nome do paciente"
    grep -q "(0010,0020) LO \[98.765.432-1\]" "$pasta/dump.txt" || falha "$(basename "$f"): RG"
    grep -q "(0008,0020) DA \[20250403\]" "$pasta/dump.txt" || falha "$(basename "$f"): data"
  done
  dcmdump -q "$pasta/saida/OD_010203_040506_mapa.dcm" | grep -q "(0020,0062) CS \[$lado\]" || falha "lateralidade da imagem"
  dcmdump -q "$pasta/saida/OD_010203_040506_ceratometria3mm.dcm" | grep -q "(0024,0113) CS \[$lado\]" || falha "lateralidade da ceratometria"
  # The PDF inside is the report page, whole.
  dcm2pdf "$pasta/saida/OD_010203_040506_relatorio.dcm" "$pasta/relatorio.pdf" > /dev/null 2>&1 || falha "dcm2pdf"
  pdftotext "$pasta/relatorio.pdf" - | grep -q "Ceratometrias" || falha "o PDF não é o relatório"
  # One study for every object of the exam, and the same UIDs again.
  [ "$(for f in "$pasta/saida"/*.dcm; do dcmdump "$f" | grep '(0020,000d)'; done | sort -u | wc -l)" = 1 ] || falha "mais de um estudo"
  "$vkexame" dicom "$pasta/OD_010203_040506.tpx" --out "$pasta/de_novo" > /dev/null
  diff <(uids "$pasta/saida") <(uids "$pasta/de_novo") || falha "UIDs diferentes na reexportação"
done

# Another exam (another time) gets other UIDs.
"$vkexame" decode "$fixo" | sed '6s/.*/10:20:31/' > "$pasta/plano3.txt"
"$vkexame" encode "$pasta/plano3.txt" "$pasta/outro.tpx"
rm -rf "$pasta/outro"; mkdir "$pasta/outro"
"$vkexame" dicom "$pasta/outro.tpx" --out "$pasta/outro" > /dev/null
estudo1=$(dcmdump "$pasta/saida/OD_010203_040506_mapa.dcm" | grep '(0020,000d)')
estudo2=$(dcmdump "$pasta/outro/outro_mapa.dcm" | grep '(0020,000d)')
[ "$estudo1" != "$estudo2" ] || falha "dois exames com o mesmo estudo"

# A configured root is the root of every UID; a bad one is refused and
# nothing is written.
printf '[DICOM]\r\nRAIZUID=1.2.826.0.1.3680043.10.999\r\nNUMEROSERIE=VK-0042\r\n' > "$pasta/VK7315.INI"
rm -rf "$pasta/raiz"; mkdir "$pasta/raiz"
"$vkexame" dicom "$pasta/outro.tpx" --out "$pasta/raiz" --ini "$pasta/VK7315.INI" > /dev/null
for f in "$pasta/raiz"/*.dcm; do
  dcmdump "$f" | grep '(0008,0018)' | grep -q '\[1.2.826.0.1.3680043.10.999\.' || falha "raiz configurada não usada"
  dcmdump "$f" | grep -q '(0018,1000) LO \[VK-0042\]' || falha "número de série"
done
for raiz in "1.2.03" "1.2.abc" "1.2.826.0.1.3680043.10.999.1234567890.1234567890.12345"; do
  printf '[DICOM]\r\nRAIZUID=%s\r\n' "$raiz" > "$pasta/VK7315.INI"
  rm -rf "$pasta/ruim"; mkdir "$pasta/ruim"
  if "$vkexame" dicom "$pasta/outro.tpx" --out "$pasta/ruim" --ini "$pasta/VK7315.INI" 2> "$pasta/erro.txt"; then
    falha "raiz $raiz aceita"
  fi
  grep -q "raiz de UID" "$pasta/erro.txt" || falha "mensagem da raiz $raiz"
  [ -z "$(ls -A "$pasta/ruim")" ] || falha "arquivos gravados com a raiz $raiz"
done

# An exam whose eye is neither eye is refused, with the reason.
exame_com "Fulano" "Olho Nenhum" "$pasta/ruim.tpx"
if "$vkexame" dicom "$pasta/ruim.tpx" --out "$pasta/ruim" 2> "$pasta/erro.txt"; then falha "olho inválido aceito"; fi
grep -q "Olho Direito" "$pasta/erro.txt" || falha "mensagem do olho"
[ -z "$(ls -A "$pasta/ruim")" ] || falha "arquivos gravados para um exame recusado"
# A missing output folder is refused.
if "$vkexame" dicom "$pasta/outro.tpx" --out "$pasta/nao/existe" 2> /dev/null; then falha "pasta inexistente aceita"; fi
echo ok
