#!/usr/bin/env bash
# Builds the packages from the "pacote" preset, checks them with lintian,
# installs them with dpkg, starts the installed program as an ordinary user
# on an X server of its own until its main window shows, checks the user's
# data folder it made, and removes the packages. Skipped (77) when not root
# or when the package is already installed on this machine (it is never
# replaced by the test).
set -u
fonte=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "IGNORADO: instalar o pacote com dpkg exige root (execute como root, como no CI)."
  exit 77
fi
if dpkg-query -W -f='${Status}' vk7315 2> /dev/null | grep -q 'install ok installed'; then
  echo "IGNORADO: o pacote vk7315 já está instalado nesta máquina e o teste não o substitui."
  exit 77
fi
for programa in cpack dpkg-deb dpkg-shlibdeps lintian xdotool Xvfb setpriv; do
  command -v "$programa" > /dev/null || { echo "FALHA: falta $programa (scripts/install-deps)"; exit 1; }
done

pasta=$(mktemp -d)
chmod 755 "$pasta"
x_pid=""
vk_pid=""
instalado=0
encerra() {
  [ -n "$vk_pid" ] && { kill "$vk_pid" 2> /dev/null; wait "$vk_pid" 2> /dev/null; }
  [ -n "$x_pid" ] && { kill "$x_pid" 2> /dev/null; wait "$x_pid" 2> /dev/null; }
  [ "$instalado" = 1 ] && dpkg --purge vk7315-exemplos vk7315 > /dev/null 2>&1
  rm -rf "$pasta"
}
trap encerra EXIT
falha() { echo "FALHA: $*"; exit 1; }
segundos() { date +%s; }

# A release build of only what the package holds, beside the other builds.
inicio=$(segundos)
cd "$fonte" || exit 1
cmake --preset pacote > "$pasta/configura.log" 2>&1 || { tail -30 "$pasta/configura.log"; falha "configuração"; }
nice cmake --build --preset pacote -j "$(nproc)" > "$pasta/build.log" 2>&1 \
  || { tail -40 "$pasta/build.log"; falha "construção"; }
echo "construção da versão do pacote: $(( $(segundos) - inicio )) s"
cd "$fonte/build/pacote" || exit 1
rm -f ./*.deb
cpack -G DEB > "$pasta/cpack.log" 2>&1 || { tail -40 "$pasta/cpack.log"; falha "cpack"; }
principal=$(ls vk7315_*.deb 2> /dev/null | head -1)
exemplos=$(ls vk7315-exemplos_*.deb 2> /dev/null | head -1)
[ -n "$principal" ] && [ -n "$exemplos" ] || { ls; falha "cpack não fez os dois pacotes"; }
echo "pacotes: $principal $exemplos ($(( $(segundos) - inicio )) s)"

dpkg-deb -f "$principal" Depends | grep -q 'libqt6widgets6' || falha "as dependências não vieram do dpkg-shlibdeps"
conteudo=$(dpkg-deb -c "$principal")
for f in ./usr/lib/vk7315/VK7315 ./usr/bin/vk7315 ./usr/lib/vk7315/modulos/Axial.so ./usr/lib/vk7315/modulos/Quiral.so \
         ./usr/lib/vk7315/instrumento/Processamento.so ./usr/share/vk7315/ajuda/ ./usr/share/applications/vk7315.desktop \
         ./usr/share/icons/hicolor/scalable/apps/vk7315.svg ./usr/share/vk7315/padrao/VK7315.INI; do
  grep -q " $f" <<< "$conteudo" || falha "o pacote não tem $f"
done
grep -q '/usr/share/vk7315/exemplos/.*\.tpx$' <<< "$(dpkg-deb -c "$exemplos")" || falha "o pacote de exemplos não tem exames"

# lintian: no error; the warnings are shown.
lintian --fail-on error "$principal" "$exemplos" > "$pasta/lintian.log" 2>&1
resultado=$?
cat "$pasta/lintian.log"
[ "$resultado" = 0 ] || falha "lintian apontou erros"

instalado=1
dpkg -i "$principal" "$exemplos" > "$pasta/dpkg.log" 2>&1 || { cat "$pasta/dpkg.log"; falha "dpkg -i"; }
[ -x /usr/bin/vk7315 ] || falha "vk7315 não está no PATH"

# An ordinary user with a home of its own, on an X server with no
# authorisation to read: the program must find nothing it may write beside it.
casa="$pasta/casa"
mkdir -p "$casa/run"
chmod 700 "$casa/run"
chown -R nobody "$casa"
exec 5> "$pasta/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp > "$pasta/xvfb.log" 2>&1 &
x_pid=$!
for _ in $(seq 1 50); do [ -s "$pasta/display" ] && break; sleep 0.2; done
[ -s "$pasta/display" ] || { cat "$pasta/xvfb.log"; falha "o Xvfb não iniciou"; }
export DISPLAY=":$(head -1 "$pasta/display")"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i HOME="$casa" XDG_RUNTIME_DIR="$casa/run" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 vk7315 > "$pasta/vk7315.log" 2>&1 &
vk_pid=$!
if ! timeout 90 xdotool search --sync --onlyvisible --name '^Top.{1,2}grafo de C.{1,2}rnea$' > "$pasta/janela.txt"; then
  cat "$pasta/vk7315.log"
  falha "a janela principal do programa instalado não apareceu em 90 s"
fi
kill -0 "$vk_pid" 2> /dev/null || { cat "$pasta/vk7315.log"; falha "o programa terminou"; }
echo "janela principal: $(head -1 "$pasta/janela.txt")"

dados="$casa/.local/share/VK7315"
for f in VK7315.INI Medicos.txt dados/imgs/cbr_mov1.dat exames; do
  [ -e "$dados/$f" ] || { find "$casa"; falha "a pasta de dados do usuário não tem $f"; }
done
[ "$(stat -c %U "$dados/VK7315.INI")" = nobody ] || falha "a configuração do usuário não é dele"
grep -q '^DIRMAPAS=/usr/lib/vk7315/modulos' "$dados/VK7315.INI" || falha "a configuração não aponta os módulos instalados"

kill "$vk_pid"
wait "$vk_pid" 2> /dev/null
vk_pid=""

dpkg -r vk7315-exemplos vk7315 > "$pasta/dpkg.log" 2>&1 || { cat "$pasta/dpkg.log"; falha "dpkg -r"; }
dpkg --purge vk7315-exemplos vk7315 > /dev/null 2>&1
instalado=0
[ ! -e /usr/bin/vk7315 ] && [ ! -e /usr/lib/vk7315 ] || falha "a remoção deixou arquivos do programa"
echo "total: $(( $(segundos) - inicio )) s"
echo "OK"
