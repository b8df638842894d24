// The exam header as DICOM values, and the UIDs derived from the exam.
#include "IdentidadeDicom.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using vk::dicom::IdentidadeExame;

// Builds an exam whose header holds only the fields these tests vary; the other entries stay
// empty.
std::unique_ptr<vk::TExame> Exame(const std::string &nome, const std::string &rg, const std::string &olho,
                                  const std::string &data, const std::string &hora, const std::string &medico)
{
    auto e = std::make_unique<vk::TExame>();
    e->Cabecalho = {nome, "", rg, olho, data, hora, medico, "", ""};
    return e;
}

// One header case: the inputs, then either the expected DICOM values or, when erro is not empty, a
// part of the refusal text.
struct CasoCabecalho {
    const char *descricao;
    std::string nome, rg, olho, data, hora, medico;
    // Expected: the character set and the bytes of the name and doctor, or
    // a part of the refusal.
    std::string conjunto, nomeDicom, medicoDicom, lado, dataDicom, horaDicom, erro;
};

class Cabecalho : public ::testing::TestWithParam<CasoCabecalho> {};

// IdentidadeDoCabecalho gives either the identity or a refusal text. An error case only checks
// that the text contains erro.
TEST_P(Cabecalho, ViraValoresDicom)
{
    const auto &c = GetParam();
    const auto e = Exame(c.nome, c.rg, c.olho, c.data, c.hora, c.medico);
    const auto resultado = vk::dicom::IdentidadeDoCabecalho(*e);
    if (!c.erro.empty()) {
        ASSERT_TRUE(std::holds_alternative<std::string>(resultado)) << c.descricao;
        EXPECT_NE(std::get<std::string>(resultado).find(c.erro), std::string::npos) << std::get<std::string>(resultado);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<IdentidadeExame>(resultado)) << std::get<std::string>(resultado);
    const auto &id = std::get<IdentidadeExame>(resultado);
    EXPECT_EQ(id.ConjuntoCaracteres, c.conjunto) << c.descricao;
    EXPECT_EQ(id.NomePaciente, c.nomeDicom) << c.descricao;
    EXPECT_EQ(id.Medico, c.medicoDicom) << c.descricao;
    EXPECT_EQ(id.Lateralidade, c.lado) << c.descricao;
    EXPECT_EQ(id.Data, c.dataDicom) << c.descricao;
    EXPECT_EQ(id.Hora, c.horaDicom) << c.descricao;
}

// Dates go from day/month/year to YYYYMMDD and times lose their colons: 25/08/2008 14:30:55
// becomes 20080825 and 143055. Olho Direito maps to R and Olho Esquerdo to L, and any other
// spelling is refused. A name left empty once delimiters become spaces is refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, Cabecalho,
    ::testing::Values(
        CasoCabecalho{"acentos de Latin-1", "João Conceição", "12.345", "Olho Direito", "25/08/2008", "14:30:55",
                      "Dra. Inês", "ISO_IR 100", "Jo\xE3o Concei\xE7\xE3o", "Dra. In\xEAs", "R", "20080825", "143055", ""},
        // Windows-1252 has letters (0x80..0x9F) that Latin-1 lacks: the whole
        // object then goes in UTF-8, the doctor's name included.
        CasoCabecalho{"letra só do Windows-1252", "Šárka Œuvre", "", "Olho Esquerdo", "29/02/2024", "00:00:00",
                      "Dr. Luís", "ISO_IR 192", "Šárka Œuvre", "Dr. Luís", "L", "20240229", "000000", ""},
        // The value delimiters of a name, and line breaks, become single spaces.
        CasoCabecalho{"delimitadores", "  Ana^Maria\\Souza=X \r\n B  ", "", "Olho Direito", "01/01/2000", "23:59:59",
                      "", "ISO_IR 100", "Ana Maria Souza X B", "", "R", "20000101", "235959", ""},
        CasoCabecalho{"nome longo cortado em 64", std::string(70, 'A'), "", "Olho Direito", "01/01/2000", "10:00:00",
                      "", "ISO_IR 100", std::string(64, 'A'), "", "R", "20000101", "100000", ""},
        CasoCabecalho{"olho desconhecido", "Ana", "", "Olho direito", "01/01/2000", "10:00:00", "", "", "", "", "", "",
                      "", "Olho Direito"},
        CasoCabecalho{"29 de fevereiro fora de ano bissexto", "Ana", "", "Olho Direito", "29/02/2023", "10:00:00", "",
                      "", "", "", "", "", "", "data do exame"},
        CasoCabecalho{"data noutro formato", "Ana", "", "Olho Direito", "2008-08-25", "10:00:00", "", "", "", "", "",
                      "", "", "data do exame"},
        CasoCabecalho{"hora impossível", "Ana", "", "Olho Direito", "01/01/2000", "24:00:00", "", "", "", "", "", "",
                      "", "hora do exame"},
        CasoCabecalho{"sem nome", " ^ ", "", "Olho Direito", "01/01/2000", "10:00:00", "", "", "", "", "", "", "",
                      "nome do paciente"}));

// The identity of a fixed exam in which only the name and time vary. std::get throws if the header
// is refused, so callers must pass valid values.
const IdentidadeExame Identidade(const std::string &nome, const std::string &hora)
{
    const auto e = Exame(nome, "1", "Olho Direito", "01/02/2003", hora, "Dr. A");
    return std::get<IdentidadeExame>(vk::dicom::IdentidadeDoCabecalho(*e));
}

// The same header twice gives the same UIDs, and one second later gives another study. A different
// doctor still gives the same study.
TEST(Uids, OMesmoExameDaOsMesmosUidsEOutroExameOutros)
{
    const std::string raiz = vk::dicom::kRaizUidPadrao;
    const auto a = vk::dicom::DerivaUids(raiz, Identidade("Ana", "10:00:00").ChaveExame);
    const auto b = vk::dicom::DerivaUids(raiz, Identidade("Ana", "10:00:00").ChaveExame);
    const auto c = vk::dicom::DerivaUids(raiz, Identidade("Ana", "10:00:01").ChaveExame);
    EXPECT_EQ(a.Estudo, b.Estudo);
    EXPECT_EQ(a.Instancia(vk::dicom::TipoObjeto::ImagemMapa), b.Instancia(vk::dicom::TipoObjeto::ImagemMapa));
    EXPECT_NE(a.Estudo, c.Estudo);
    // The doctor is not part of what the exam is.
    auto comOutroMedico = Exame("Ana", "1", "Olho Direito", "01/02/2003", "10:00:00", "Dr. B");
    const auto d = std::get<IdentidadeExame>(vk::dicom::IdentidadeDoCabecalho(*comOutroMedico));
    EXPECT_EQ(vk::dicom::DerivaUids(raiz, d.ChaveExame).Estudo, a.Estudo);
}

TEST(Uids, TodosValidosDistintosEDentroDe64Caracteres)
{
    using vk::dicom::TipoObjeto;
    // The third root takes 41 characters, leaving at most 22 after its dot for the derived part
    // within 64.
    for (const std::string &raiz : {std::string(vk::dicom::kRaizUidPadrao), std::string("1.2.3"),
                                   std::string("1.2.826.0.1.3680043.10.999.12345678901234")}) {
        // ValidaRaizUid returns a false value for a root it accepts.
        ASSERT_FALSE(vk::dicom::ValidaRaizUid(raiz)) << raiz;
        std::set<std::string> todos;
        // Each of 200 exams gives 42 UIDs: the study, the frame of reference, and for each of the
        // four object types one series and nine instances. All must be valid, start with the root
        // and a dot, and never repeat within one root.
        for (int i = 0; i < 200; ++i) {
            const auto u = vk::dicom::DerivaUids(raiz, "exame " + std::to_string(i));
            std::vector<std::string> deste = {u.Estudo, u.FrameReferencia};
            for (auto tipo : {TipoObjeto::RelatorioPdf, TipoObjeto::ImagemMapa, TipoObjeto::Ceratometria,
                              TipoObjeto::Topografia}) {
                deste.push_back(u.Serie(tipo));
                for (int n = 1; n <= 9; ++n) deste.push_back(u.Instancia(tipo, n));
            }
            for (const auto &uid : deste) {
                EXPECT_TRUE(vk::dicom::UidValido(uid)) << uid;
                EXPECT_EQ(uid.rfind(raiz + ".", 0), 0u) << uid;
                EXPECT_TRUE(todos.insert(uid).second) << "repetido: " << uid;
            }
        }
    }
}

TEST(Uids, OEstudoDaWorklistEOEstudoDoExame)
{
    // A study UID from the worklist replaces the derived one, while series still start with the
    // configured root.
    const auto u = vk::dicom::DerivaUids("1.2.3", "exame", "1.2.840.99.7");
    EXPECT_EQ(u.Estudo, "1.2.840.99.7");
    EXPECT_EQ(u.Serie(vk::dicom::TipoObjeto::ImagemMapa).rfind("1.2.3.", 0), 0u);
    // A malformed one from the network is not used.
    EXPECT_NE(vk::dicom::DerivaUids("1.2.3", "exame", "1.2.abc").Estudo, "1.2.abc");
}

// Refused roots include the empty one, empty components, a leading zero, a letter or space, and a
// root of 54 characters.
TEST(Uids, RaizesRecusadas)
{
    for (const std::string raiz : {"", "1..2", "1.2.", ".1.2", "1.02", "1.2.a", "1 .2",
                                   "1.2.826.0.1.3680043.10.999.1234567890.1234567890.12345"})
        EXPECT_TRUE(vk::dicom::ValidaRaizUid(raiz)) << "aceita: " << raiz;
}

}  // namespace
