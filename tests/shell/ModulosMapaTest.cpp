/*
 * Exercises map-module discovery on temporary installations. Built test modules are copied under
 * chosen file names, so the name alone sets the button caption while the module's code supplies
 * the information lines. The tests cover scan order and exclusions, skipping files that are not
 * modules, what each module kind adds to the toolbar and the information list, icons taken from a
 * bitmap beside a module, and the Dlx clean-up.
 */
#include "Fixture.h"
#include "ModulosMapa.h"
#include "Sequencias.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using teste::Instalacao;
namespace fs = std::filesystem;

// The real reader, so the copied modules are loaded and their exported functions run.
const vk::LeitorInfo kLeitor = [](const fs::path &modulo, int tipo) { return vk::LeInfoModulo(modulo, tipo); };

QStringList legendas(const vk::BarraMapas &barra)
{
    QStringList nomes;
    for (const auto &b : barra.botoes) nomes << b.legenda;
    return nomes;
}

TEST(ProcuraModulos, ButtonsGoInCaseInsensitiveOrderOfFileName)
{
    Instalacao inst;
    for (const char *nome : {"b.so", "A.so", "c.so"}) inst.instala("mod_simples", nome);
    const auto barra = vk::ProcuraModulos(inst.modulos, kLeitor);
    EXPECT_EQ(legendas(barra), (QStringList{"A", "b", "c"}));
    // The information list follows the scan, which runs from the last name.
    ASSERT_EQ(barra.informacoes.size(), 12);
    EXPECT_EQ(barra.informacoes.mid(0, 4), (QStringList{"Mapa de teste", "Simples", "1", "1.0.0"}));
}

TEST(ProcuraModulos, OnlyTheExactNameKelmorIsLeftOut)
{
    Instalacao inst;
    for (const char *nome : {"Kelmor.so", "kelmor.so", "KELMOR.so", "Axial.so"}) inst.instala("mod_simples", nome);
    // Only "Kelmor.so" itself is dropped. The two case variants stay, after "Axial", with the
    // uppercase one first.
    EXPECT_EQ(legendas(vk::ProcuraModulos(inst.modulos, kLeitor)), (QStringList{"Axial", "KELMOR", "kelmor"}))
        << "names equal but for case keep a fixed order";
}

TEST(ProcuraModulos, FilesThatAreNotModulesAreSkippedAndTheScanGoesOn)
{
    Instalacao inst;
    inst.instala("mod_simples", "Bom.so");
    inst.instala("mod_info", "SemInfoMapa.so");  // loads, but has only Info
    teste::escreve(inst.modulos / "Texto.so", "isto não é uma biblioteca");
    teste::escreve(inst.modulos / "Leiame.txt", "outro sufixo");
    fs::create_directories(inst.modulos / "Pasta.so");
    ASSERT_EQ(::mkfifo((inst.modulos / "Fila.so").c_str(), 0600), 0);
    // A link to one of the system's libraries is refused before it is loaded:
    // its code never runs, so it cannot end the scan (or the program).
    Dl_info sistema{};
    // dladdr on dlopen's own address gives the path of the system library that defines it, used as
    // a real library to link to.
    ASSERT_NE(::dladdr(reinterpret_cast<const void *>(&::dlopen), &sistema), 0);
    fs::create_symlink(sistema.dli_fname, inst.modulos / "Sistema.so");
    // Linked only where that path exists, so on other machines this case simply does not occur.
    const fs::path templates = "/usr/lib/x86_64-linux-gnu/libQt6QuickTemplates2.so.6";
    if (fs::exists(templates)) fs::create_symlink(templates, inst.modulos / "Templates.so");

    // A pipe is never opened (it would block); a folder is tried and fails.
    const auto nomes = vk::ListaModulos(inst.modulos);
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "Fila.so"), 0);
    // A folder named like a module is listed, and fails later when it is loaded.
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "Pasta.so"), 1);

    const auto barra = vk::ProcuraModulos(inst.modulos, kLeitor);
    EXPECT_EQ(legendas(barra), (QStringList{"Bom"}));
    // Only Bom adds a button and its four information lines. Every other entry adds neither.
    EXPECT_EQ(barra.informacoes.size(), 4);
}

TEST(ProcuraModulos, AMissingFolderGivesAnEmptyToolbarAndList)
{
    const auto barra = vk::ProcuraModulos("/caminho/que/nao/existe", kLeitor);
    EXPECT_TRUE(barra.botoes.empty());
    EXPECT_TRUE(barra.informacoes.isEmpty());
}

TEST(AdicionaModulo, KindAndNumberOfLinesDecideTheButtonTheActionAndTheListEntries)
{
    struct Caso {
        const char *modulo;
        bool botao;
        vk::AcaoMapa acao;
        QStringList informacoes;
    };
    // The caption is the file name without its suffix ("Modulo"). The hint is the first
    // information line, or "Sem versão" when the module is not listed.
    const Caso casos[] = {
        {"mod_simples", true, vk::AcaoMapa::UmExame, {"Mapa de teste", "Simples", "1", "1.0.0"}},
        {"mod_wizard", true, vk::AcaoMapa::VariosExames, {"Comparação de exames", "Wizard", "3", "2.1"}},
        {"mod_outro", true, vk::AcaoMapa::VariosExames, {"Tipo desconhecido", "Outro", "0", "0.9"}},
        {"mod_tres", true, vk::AcaoMapa::UmExame, {}},  // a button, but not listed
        {"mod_uma", false, vk::AcaoMapa::VariosExames, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modulo);
        Instalacao inst;
        inst.instala(c.modulo, "Modulo.so");
        vk::BarraMapas barra;
        EXPECT_EQ(vk::AdicionaModulo(inst.modulos, "Modulo.so", barra, kLeitor), c.botao);
        EXPECT_EQ(barra.informacoes, c.informacoes);
        ASSERT_EQ(barra.botoes.size(), c.botao ? 1u : 0u);
        if (!c.botao) continue;
        EXPECT_EQ(barra.botoes[0].legenda, "Modulo");
        EXPECT_EQ(barra.botoes[0].dica, c.informacoes.isEmpty() ? "Sem versão" : c.informacoes[0]);
        EXPECT_EQ(barra.botoes[0].acao, c.acao);
        EXPECT_EQ(barra.botoes[0].indiceImagem, 0);
    }
}

TEST(RotuloTipo, NamesTheKindsAndGivesEveryOtherValueOneLabel)
{
    const std::pair<const char *, const char *> casos[] = {
        {"1", "Simples"}, {"2", "Wizard"}, {" 2", "Wizard"}, {"3", "Outro"}, {"", "Outro"}, {"dois", "Outro"}, {"0", "Outro"}};
    for (const auto &[linha, rotulo] : casos) EXPECT_EQ(vk::RotuloTipo(linha), rotulo) << linha;
}

// 48 x 24: the left half red, the right half blue, fuchsia in each top-left corner.
QImage iconeTeste()
{
    QImage bmp(48, 24, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    for (int y = 0; y < 24; ++y)
        for (int x = 24; x < 48; ++x) bmp.setPixel(x, y, qRgb(0, 0, 255));
    // The top-left pixel of each 24x24 half is fuchsia. Both icons are expected to have that pixel
    // fully transparent.
    bmp.setPixel(0, 0, qRgb(255, 0, 255));
    bmp.setPixel(24, 0, qRgb(255, 0, 255));
    return bmp;
}

TEST(AdicionaModulo, ABitmapBesideTheModuleGivesItsHotAndNormalIcons)
{
    Instalacao inst;
    inst.instala("mod_simples", "m.so");
    inst.instala("mod_simples", "n.so");
    inst.instala("mod_simples", "p.so");
    // m and p get real bitmaps, and n gets a text file named .bmp.
    ASSERT_TRUE(iconeTeste().save(QString::fromStdString((inst.modulos / "m.bmp").string()), "BMP"));
    ASSERT_TRUE(iconeTeste().save(QString::fromStdString((inst.modulos / "p.bmp").string()), "BMP"));
    teste::escreve(inst.modulos / "n.bmp", "não é um bitmap");

    const auto barra = vk::ProcuraModulos(inst.modulos, kLeitor);
    ASSERT_EQ(legendas(barra), (QStringList{"m", "n", "p"}));
    ASSERT_EQ(barra.icones.size(), 2u);
    // p is scanned first, so its icons are appended first.
    EXPECT_EQ(barra.botoes[2].indiceImagem, vk::kIconesProprios);
    EXPECT_EQ(barra.botoes[0].indiceImagem, vk::kIconesProprios + 1);
    EXPECT_EQ(barra.botoes[1].indiceImagem, 0);  // unreadable bitmap: the default icon

    // The second icon pair belongs to m. The red left half became `quente` and the blue right half
    // became `normal`.
    const auto &icone = barra.icones[1];
    ASSERT_EQ(icone.quente.size(), QSize(24, 24));
    ASSERT_EQ(icone.normal.size(), QSize(24, 24));
    EXPECT_EQ(icone.quente.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(icone.normal.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(icone.quente.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icone.normal.pixel(0, 0)), 0);
}

TEST(LimpaModulos, RemovesDlxOnlyWhenDeltrixIsThere)
{
    struct Caso { std::vector<const char *> presentes; std::vector<const char *> restantes; };
    // Dlx.so is removed only when a file named exactly Deltrix.so is present. The lowercase
    // "deltrix.so" does not count. Results are sorted bytewise, which puts "Dlx.so" before
    // "deltrix.so".
    const Caso casos[] = {
        {{"Deltrix.so", "Dlx.so"}, {"Deltrix.so"}},
        {{"Dlx.so"}, {"Dlx.so"}},
        {{"Deltrix.so"}, {"Deltrix.so"}},
        {{"deltrix.so", "Dlx.so"}, {"Dlx.so", "deltrix.so"}},
    };
    for (const auto &c : casos) {
        Instalacao inst;
        for (const char *nome : c.presentes) teste::escreve(inst.modulos / nome, "x");
        vk::LimpaModulos(inst.modulos);
        std::vector<std::string> restantes;
        for (const auto &e : fs::directory_iterator(inst.modulos)) restantes.push_back(e.path().filename().string());
        std::sort(restantes.begin(), restantes.end());
        // The number of files present identifies the failing case.
        EXPECT_EQ(restantes, std::vector<std::string>(c.restantes.begin(), c.restantes.end())) << c.presentes.size();
    }
}

TEST(LimpaModulos, AnEmptyModuleFolderSettingTouchesNothingInTheCurrentFolder)
{
    Instalacao inst;
    for (const char *nome : {"Deltrix.so", "Dlx.so"}) teste::escreve(inst.pasta / nome, "x");
    const auto antes = fs::current_path();
    // The working folder is switched to one holding both files. An empty module path must neither
    // delete nor list anything there. The old folder is restored before the expectations run.
    fs::current_path(inst.pasta);
    vk::LimpaModulos("");
    const auto nomes = vk::ListaModulos("");
    fs::current_path(antes);
    EXPECT_TRUE(fs::exists(inst.pasta / "Dlx.so"));
    EXPECT_TRUE(nomes.empty());
}

}  // namespace
