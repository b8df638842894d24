/*
 * Tests the regional-settings layer. ArmazemRegionalProcesso reads and writes the named settings
 * in kNomes against the process's Qt default locale and its C and C++ locales. localePrograma
 * returns the program's fixed number and date conventions, and formataDataHoraPrograma and
 * converteDataHoraPrograma write and read the program's date-time text. The fixture starts from a
 * German default locale with a C.UTF-8 C locale, and its TearDown puts back Qt's C locale, the C
 * numeric category and the classic global C++ locale.
 */
#include "Regional.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <sstream>

namespace {

// Each of these settings is read, then overwritten with the program's value, then written back
// with the value read. Every read must succeed.
const char *const kNomes[] = {"sDecimal", "sShortDate", "sThousand", "sTimeFormat", "s1159", "s2359"};

// The user's conventions differ from the program's in everything that
// matters: a comma decimal and day-month-year with dots.
class ArmazemProcessoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // German uses a comma as the decimal point, so reading sDecimal must give ",".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The user's character handling, which the program must keep.
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // TearDown runs even when an assertion stops a test midway, so later tests never inherit
    // German or program conventions.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(std::locale::classic());
    }
};

TEST_F(ArmazemProcessoTest, ImposesTheProgramsConventionsAndPutsTheUsersBack)
{
    vk::ArmazemRegionalProcesso armazem;
    std::map<std::string, std::optional<std::string>> lidos;
    // lidos[nome] creates the map entry, and le fills that optional. le reports success for each
    // name.
    for (const char *nome : kNomes) ASSERT_TRUE(armazem.le(nome, lidos[nome]));
    EXPECT_EQ(lidos["sDecimal"], ",");

    const std::map<std::string, std::string> programa = {{"sDecimal", "."}, {"sShortDate", "dd/mm/yyyy"},
                                                         {"sThousand", ","}, {"sTimeFormat", "HH:mm"},
                                                         {"s1159", ""},      {"s2359", ""}};
    // The last two settings are written as empty strings, and every write must report success.
    for (const auto &[nome, valor] : programa) ASSERT_TRUE(armazem.escreve(nome, valor));
    // 1234.5 comes out with a dot and no thousands separator, and 7 March 2026 comes out as
    // 07/03/2026 under sShortDate dd/mm/yyyy.
    EXPECT_EQ(QLocale().toString(1234.5), "1234.5");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 7), QLocale::ShortFormat), "07/03/2026");
    char texto[32];
    // printf and a stream imbued with the global C++ locale must also use the dot. This shows the
    // writes reach LC_NUMERIC and std::locale::global, not only Qt.
    std::snprintf(texto, sizeof texto, "%.2f", 1.25);
    EXPECT_STREQ(texto, "1.25");
    std::ostringstream fluxo;
    fluxo.imbue(std::locale());
    fluxo << 0.5;
    EXPECT_EQ(fluxo.str(), "0.5");
    // Character handling is untouched: LC_CTYPE stays C.UTF-8 while only LC_NUMERIC becomes "C".
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // Writing back the values read must restore the comma decimal, a whole C locale of C.UTF-8,
    // and the German short date format.
    for (const auto &[nome, valor] : lidos) ASSERT_TRUE(armazem.escreve(nome, valor));
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 7), QLocale::ShortFormat),
              QLocale(QLocale::German, QLocale::Germany).toString(QDate(2026, 3, 7), QLocale::ShortFormat));
}

TEST(LocalePrograma, FormatsWithDotDecimalNoGroupingAndDayMonthYear)
{
    // localePrograma is fixed: 1234567.25 gets no grouping, the short date format is dd/MM/yyyy,
    // and "0.02" parses with its dot.
    const QLocale local = vk::localePrograma();
    EXPECT_EQ(local.toString(1234567.25, 'f', 2), "1234567.25");
    EXPECT_EQ(local.dateFormat(QLocale::ShortFormat), "dd/MM/yyyy");
    bool ok = false;
    EXPECT_DOUBLE_EQ(local.toDouble("0.02", &ok), 0.02);
    EXPECT_TRUE(ok);
}

TEST(DataHoraPrograma, ReadsWhatTheProgramWritesAndRefusesTheRest)
{
    const QDateTime momento(QDate(2026, 12, 13), QTime(9, 5, 7));
    EXPECT_EQ(vk::formataDataHoraPrograma(momento), "13/12/2026 09:05:07");

    struct Caso { const char *texto; std::optional<QDateTime> esperado; };
    // Accepted forms are an unpadded hour, missing seconds, and a date alone, which reads as
    // midnight. Rejected forms are empty text, the impossible date 31/02, the ISO layout and plain
    // words.
    const Caso casos[] = {
        {"13/12/2026 09:05:07", momento},
        {"13/12/2026 9:05:07", momento},
        {"13/12/2026 09:05", QDateTime(QDate(2026, 12, 13), QTime(9, 5))},
        {"1/2/2026", QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {"", std::nullopt},
        {"31/02/2026 10:00:00", std::nullopt},
        {"2026-12-13T09:05:07", std::nullopt},
        {"ontem", std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(vk::converteDataHoraPrograma(QString::fromUtf8(c.texto)), c.esperado);
    }
}

}  // namespace
