/*
 * Checks the two number readers against one table: each text, with what vk::LeReal gives reading a
 * dot, what it gives when a comma also counts as the decimal mark, and what vk::LeInteiro gives,
 * an empty optional meaning the text is refused.
 */
#include "Numeros.h"

#include <gtest/gtest.h>

#include <optional>

TEST(Numeros, TheWholeTextIsTheNumberOrThereIsNone)
{
    struct Caso {
        const char *texto;
        std::optional<double> ponto;       // the program's files
        std::optional<double> comVirgula;  // what an operator types
        std::optional<int> inteiro;
    };
    // Surrounding blanks are accepted, but the rest must be the whole number: trailing letters, a
    // second sign, nan, inf, values beyond a double's range and grouping commas are refused, and
    // 99999999999 does not fit an int.
    const Caso casos[] = {
        {"1.05", 1.05, 1.05, std::nullopt},
        {"1,05", std::nullopt, 1.05, std::nullopt},
        {"2", 2.0, 2.0, 2},
        {" 3 ", 3.0, 3.0, 3},
        {"\t-0.25", -0.25, -0.25, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"1e-2", 0.01, 0.01, std::nullopt},
        {"12abc", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt, std::nullopt},
        {"+7", 7.0, 7.0, 7},
        {"+-7", std::nullopt, std::nullopt, std::nullopt},
        {"--7", std::nullopt, std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt, std::nullopt},
        {"1,000.5", std::nullopt, std::nullopt, std::nullopt},
        {"1,2,3", std::nullopt, std::nullopt, std::nullopt},
        {"99999999999", 99999999999.0, 99999999999.0, std::nullopt},
        {"-2147483648", -2147483648.0, -2147483648.0, -2147483647 - 1},
    };
    for (const auto &c : casos) {
        // Names the text being tried in every failure below.
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(vk::LeReal(c.texto), c.ponto);
        EXPECT_EQ(vk::LeReal(c.texto, vk::Separador::PontoOuVirgula), c.comVirgula);
        EXPECT_EQ(vk::LeInteiro(c.texto), c.inteiro);
    }
}
