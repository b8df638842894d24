#!/usr/bin/env bash
# Sending an exam to an archive: an Orthanc started here on 127.0.0.1, with
# its own temporary configuration and free ports, receives every object of
# the exam with the right tags (read back through its REST API); sending
# again stores nothing twice; a wrong AE title is an association rejected,
# a port without a server a connection refused, both said plainly and fast.
set -eu
vkexame=$1
fixo=$2
pasta=$(mktemp -d)
orthanc_pid=""
encerra() {
  if [ -n "$orthanc_pid" ]; then kill "$orthanc_pid" 2> /dev/null || true; wait "$orthanc_pid" 2> /dev/null || true; fi
  rm -rf "$pasta"
}
trap encerra EXIT
export QT_QPA_PLATFORM=offscreen
falha() { echo "FALHA: $*"; [ -f "$pasta/orthanc.log" ] && tail -20 "$pasta/orthanc.log"; exit 1; }

portas_livres() {
  python3 -c 'import socket
ss=[socket.socket() for _ in range(3)]
for s in ss: s.bind(("127.0.0.1",0))
print(" ".join(str(s.getsockname()[1]) for s in ss))
for s in ss: s.close()'
}
read -r http dicom livre <<< "$(portas_livres)"

mkdir -p "$pasta/orthanc"
cat > "$pasta/orthanc/config.json" <<JSON
{
  "Name": "PACS de teste",
  "StorageDirectory": "$pasta/orthanc/dados",
  "IndexDirectory": "$pasta/orthanc/dados",
  "HttpPort": $http,
  "DicomPort": $dicom,
  "DicomAet": "PACSTESTE",
  "DicomCheckCalledAet": true,
  "DicomAlwaysAllowStore": true,
  "RemoteAccessAllowed": false,
  "AuthenticationEnabled": false,
  "Plugins": [],
  "DicomModalities": {},
  "OrthancPeers": {}
}
JSON
Orthanc "$pasta/orthanc/config.json" > "$pasta/orthanc.log" 2>&1 &
orthanc_pid=$!
api="http://127.0.0.1:$http"
for i in $(seq 1 60); do
  curl -s -m 2 "$api/system" > /dev/null 2>&1 && break
  kill -0 "$orthanc_pid" 2> /dev/null || falha "o Orthanc não iniciou"
  sleep 0.5
done
curl -s -m 2 "$api/system" > /dev/null || falha "o Orthanc não respondeu em 30 s"

"$vkexame" decode "$fixo" | sed '1s/.*/Conceição Araújo/' > "$pasta/plano.txt"
"$vkexame" encode "$pasta/plano.txt" "$pasta/OS_030425_102030.tpx"
ini() {
  printf '[VK7315]\r\nFATORCORRECAO=0.02\r\n[DICOM]\r\nAETITULO=VK7315\r\nAEPACS=%s\r\nHOSTPACS=127.0.0.1\r\nPORTAPACS=%s\r\nTEMPOLIMITE=5\r\n' "$1" "$2" > "$pasta/VK7315.INI"
}

# Every object arrives, with the tags of the files the export writes.
mkdir "$pasta/local"
"$vkexame" dicom "$pasta/OS_030425_102030.tpx" --out "$pasta/local" > /dev/null
ini PACSTESTE "$dicom"
timeout 120 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1 \
  || { cat "$pasta/saida.txt"; falha "envio ao PACS"; }
grep -q "Exame enviado ao PACS" "$pasta/saida.txt" || falha "mensagem de sucesso"
confere() {
  python3 - "$api" "$pasta/local" <<'PY'
import json, subprocess, sys, urllib.request
api, local = sys.argv[1], sys.argv[2]
def get(caminho):
    with urllib.request.urlopen(api + caminho, timeout=10) as r:
        return json.load(r)
import glob, os
esperados = {}
for f in glob.glob(os.path.join(local, "*.dcm")):
    dump = subprocess.run(["dcmdump", "-q", "+U8", f], capture_output=True, text=True).stdout
    tags = {}
    for linha in dump.splitlines():
        for tag, nome in (("(0008,0018)", "SOPInstanceUID"), ("(0008,0016)", "SOPClassUID"),
                          ("(0020,000d)", "StudyInstanceUID"), ("(0010,0010)", "PatientName"),
                          ("(0010,0020)", "PatientID"), ("(0008,0060)", "Modality")):
            if linha.startswith(tag) and "[" in linha:
                tags[nome] = linha[linha.index("[") + 1:linha.rindex("]")]
            elif linha.startswith(tag) and "=" in linha:
                tags[nome] = linha.split("=")[1].split()[0]
    esperados[tags["SOPInstanceUID"]] = tags
instancias = get("/instances")
assert len(instancias) == len(esperados), f"{len(instancias)} instâncias no PACS, {len(esperados)} objetos"
classes = {"EncapsulatedPDFStorage": "1.2.840.10008.5.1.4.1.1.104.1",
           "SecondaryCaptureImageStorage": "1.2.840.10008.5.1.4.1.1.7",
           "KeratometryMeasurementsStorage": "1.2.840.10008.5.1.4.1.1.78.3"}
for i in instancias:
    t = get(f"/instances/{i}/simplified-tags")
    e = esperados.get(t["SOPInstanceUID"])
    assert e, "instância desconhecida " + t["SOPInstanceUID"]
    for nome in ("StudyInstanceUID", "PatientName", "PatientID", "Modality"):
        assert t.get(nome) == e[nome], f"{nome}: {t.get(nome)!r} != {e[nome]!r}"
    assert t["SOPClassUID"] == classes.get(e["SOPClassUID"], e["SOPClassUID"]), t["SOPClassUID"]
    assert t["PatientName"] == "Conceição Araújo", t["PatientName"]
print("ok", len(instancias))
PY
}
confere > "$pasta/confere.txt" 2>&1 || { cat "$pasta/confere.txt"; falha "objetos no PACS"; }
# Sending again replaces, never duplicates: the UIDs are the exam's.
timeout 120 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > /dev/null 2>&1 || falha "segundo envio"
confere > "$pasta/confere.txt" 2>&1 || { cat "$pasta/confere.txt"; falha "objetos duplicados no PACS"; }

# A wrong AE title: the archive rejects the association; nothing is stored.
ini OUTROPACS "$dicom"
if timeout 60 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1; then
  falha "AE errado aceito"
fi
grep -q "recusou a associação" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "mensagem de associação recusada"; }
grep -q "Nenhum objeto foi enviado" "$pasta/saida.txt" || falha "associação recusada sem dizer o que não foi enviado"

# A port where nothing listens: connection refused, at once.
ini PACSTESTE "$livre"
if timeout 60 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1; then
  falha "porta sem servidor aceita"
fi
grep -q "conexão recusada" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "mensagem de conexão recusada"; }

# An archive that takes only pictures: the picture is stored, each other
# object says its class was not accepted, and the run says what was not sent.
mkdir -p "$pasta/scp/recebidos"
cat > "$pasta/scp/so_imagens.cfg" <<CFG
[[TransferSyntaxes]]
[Descomprimidas]
TransferSyntax1 = LittleEndianExplicit
TransferSyntax2 = LittleEndianImplicit

[[PresentationContexts]]
[SoImagens]
PresentationContext1 = SecondaryCaptureImageStorage\\Descomprimidas

[[Profiles]]
[SoImagens]
PresentationContexts = SoImagens
CFG
storescp -xf "$pasta/scp/so_imagens.cfg" SoImagens -od "$pasta/scp/recebidos" -aet SOIMAGENS "$livre" > "$pasta/scp.log" 2>&1 &
scp_pid=$!
for i in $(seq 1 40); do (exec 3<> "/dev/tcp/127.0.0.1/$livre") 2> /dev/null && break; sleep 0.25; done
ini SOIMAGENS "$livre"
if timeout 60 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1; then
  kill "$scp_pid"; falha "envio parcial dado como sucesso"
fi
kill "$scp_pid" 2> /dev/null || true; wait "$scp_pid" 2> /dev/null || true
grep -q "^mapa: enviado" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "a imagem não foi enviada"; }
grep -q "^relatorio: o PACS não aceita objetos desta classe" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "classe não aceita"; }
grep -q "1 de 5 objetos DICOM foram armazenados" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "resumo do envio parcial"; }
[ "$(ls "$pasta/scp/recebidos" | wc -l)" = 1 ] || falha "o servidor só de imagens recebeu outra coisa"

# A server that takes the connection and never answers: said after the
# configured time, not a hang (the outer timeout would end a hang without
# this message).
python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(4)
conexoes = []
fim = time.time() + 60
while time.time() < fim:
    s.settimeout(1)
    try: conexoes.append(s.accept()[0])
    except socket.timeout: pass' "$livre" &
mudo_pid=$!
for i in $(seq 1 40); do (exec 3<> "/dev/tcp/127.0.0.1/$livre") 2> /dev/null && break; sleep 0.25; done
printf '[DICOM]\r\nAEPACS=MUDO\r\nHOSTPACS=127.0.0.1\r\nPORTAPACS=%s\r\nTEMPOLIMITE=2\r\n' "$livre" > "$pasta/VK7315.INI"
if timeout 50 "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1; then
  kill "$mudo_pid"; falha "servidor mudo aceito"
fi
kill "$mudo_pid" 2> /dev/null || true; wait "$mudo_pid" 2> /dev/null || true
grep -q "não respondeu em 2 segundos" "$pasta/saida.txt" || { cat "$pasta/saida.txt"; falha "mensagem de servidor mudo"; }

# No archive configured: said so, and nothing is tried.
printf '[DICOM]\r\n' > "$pasta/VK7315.INI"
if "$vkexame" pacs "$pasta/OS_030425_102030.tpx" --ini "$pasta/VK7315.INI" > "$pasta/saida.txt" 2>&1; then
  falha "envio sem configuração"
fi
grep -q "não está configurado" "$pasta/saida.txt" || falha "mensagem sem configuração"
echo ok
