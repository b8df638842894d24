/*
 * Tests the screen-mode service. interpretaXRandR parses xrandr text into the first connected
 * output's name, its current mode and its listed modes. ServicoTelaXRandR runs whichever xrandr
 * comes first on PATH to read the mode and to switch to a mode the output offers. The parsing
 * tests pass text in directly. The fixture puts a shell script named xrandr first on PATH; it
 * prints one fixed display and logs its arguments, so the command lines can be checked.
 */
#include "Tela.h"

#include <gtest/gtest.h>

namespace {

TEST(XRandR, TakesTheModesOfTheFirstConnectedOutput)
{
    // HDMI-1 is disconnected, so its 1024x768 must be ignored. eDP-1 is the first connected
    // output, and the "primary" word after it does not change its name. The later DP-1 is ignored.
    const char *saida =
        "Screen 0: minimum 320 x 200, current 1920 x 1080, maximum 16384 x 16384\n"
        "HDMI-1 disconnected (normal left inverted right x axis y axis)\n"
        "   1024x768      60.00\n"
        "eDP-1 connected primary 1920x1080+0+0 (normal left inverted right x axis y axis) 344mm x 193mm\n"
        "   1920x1080     60.02*+  59.93\n"
        "   1280x1024     60.02\n"
        "   800x600       60.32    56.25\n"
        "   640x480i      59.94\n"
        "DP-1 connected 1280x1024+1920+0\n"
        "   1280x1024     60.02*+\n";
    const auto consulta = vk::interpretaXRandR(saida);
    ASSERT_TRUE(consulta.has_value());
    EXPECT_EQ(consulta->saida, "eDP-1");
    EXPECT_EQ(consulta->atual, (vk::ModoTela{1920, 1080}));
    // Modes keep their listed order, with the refresh columns dropped. The interlaced 640x480i
    // becomes {640, 480}.
    const std::vector<vk::ModoTela> esperados{{1920, 1080}, {1280, 1024}, {800, 600}, {640, 480}};
    EXPECT_EQ(consulta->modos, esperados);
}

TEST(XRandR, WithoutAConnectedOutputThereIsNothingToChange)
{
    // Empty output, output with only disconnected outputs, or an error line must each give no
    // result.
    for (const char *saida : {"", "Screen 0: minimum 1 x 1\nVGA disconnected\n   800x600 60.00\n",
                              "xrandr: Failed to get size of gamma for output default\n"}) {
        SCOPED_TRACE(saida);
        EXPECT_FALSE(vk::interpretaXRandR(saida).has_value());
    }
}

TEST(XRandR, AnXvfbScreenOffersOnlyItsOwnMode)
{
    // A single mode whose refresh rate is 0.00 must still be listed.
    const auto consulta = vk::interpretaXRandR(
        "Screen 0: minimum 1 x 1, current 1280 x 1024, maximum 1280 x 1024\n"
        "screen connected 1280x1024+0+0 0mm x 0mm\n"
        "   1280x1024     0.00*\n");
    ASSERT_TRUE(consulta.has_value());
    EXPECT_EQ(consulta->modos, (std::vector<vk::ModoTela>{{1280, 1024}}));
}

}  // namespace

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// A stand-in `xrandr` first on the PATH: prints a display with 800 x 600
// and logs every call.
class XRandRFalso : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service needs an X display, so the test is skipped on any platform other than xcb.
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
        log = pasta.filePath("chamadas.txt");
        QFile script(pasta.filePath("xrandr"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script appends its arguments, joined by spaces, as one line of the log file. It then
        // reports one connected output, VGA-1, at 1280x1024, offering 800x600 as well.
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                    "echo 'Screen 0: minimum 1 x 1, current 1280 x 1024, maximum 1280 x 1024'\n"
                                    "echo 'VGA-1 connected primary 1280x1024+0+0'\n"
                                    "echo '   1280x1024     60.02*+'\n"
                                    "echo '   800x600       60.32'\n")
                         .arg(log)
                         .toUtf8());
        script.close();
        // Without owner execute permission the shell would not run the script from PATH.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        caminhoAntigo = qgetenv("PATH");
        // Prepending the temporary folder makes this script win over any installed xrandr.
        qputenv("PATH", pasta.path().toUtf8() + ":" + caminhoAntigo);
    }
    void TearDown() override
    {
        // PATH is put back only when it had a value before SetUp.
        if (!caminhoAntigo.isEmpty()) qputenv("PATH", caminhoAntigo);
    }
    QStringList chamadas() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Each line of the log is one invocation; empty lines are skipped.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir pasta;
    QString log;
    QByteArray caminhoAntigo;
};

TEST_F(XRandRFalso, SwitchesTheConnectedOutputAndRefusesModesItDoesNotOffer)
{
    vk::ServicoTelaXRandR tela;
    EXPECT_EQ(tela.modoAtual(), (vk::ModoTela{1280, 1024}));
    EXPECT_TRUE(tela.mudaModo({800, 600}));
    EXPECT_FALSE(tela.mudaModo({1024, 768}));
    // Exactly three invocations happen, in this order. The refused 1024x768 never reaches an
    // --output command.
    EXPECT_EQ(chamadas(), (QStringList{"--current", "--output VGA-1 --mode 800x600", "--current"}));
}

}  // namespace
