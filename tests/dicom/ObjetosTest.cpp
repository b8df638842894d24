// The objects carry what the map core computed, read back from the bytes
// written: the keratometry of each zone (steep and flat not swapped, power
// and radius not swapped), the PDF whole, the picture's size and pixels,
// and the worklist's accession number and study.
#include "Agendamento.h"
#include "Calculo.h"
#include "ExportacaoDicom.h"
#include "TextoDicom.h"
#include "Preparacao.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace vk;

// A left-eye exam kept in the exam tests' data folder; both tests below read it.
const fs::path kExameFixo = fs::path(VK_FONTE_TESTES) / ".." / "exam" / "dados" / "exame_fixo.tpx";

// The object as a receiver sees it: decoded from its file bytes.
std::unique_ptr<DcmFileFormat> Relido(const dicom::ObjetoDicom &objeto)
{
    std::string bytes;
    // A falsy result means the bytes were produced. A failure is recorded, but parsing still goes
    // on with whatever came back.
    EXPECT_FALSE(dicom::BytesDoObjeto(objeto, bytes));
    auto ff = std::make_unique<DcmFileFormat>();
    DcmInputBufferStream entrada;
    entrada.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    // setEos marks the buffer as the whole stream, so read takes the bytes as complete and does
    // not expect more.
    entrada.setEos();
    // read runs between transferInit and transferEnd, the order DCMTK uses when it reads a file
    // format from a stream.
    ff->transferInit();
    EXPECT_TRUE(ff->read(entrada).good());
    ff->transferEnd();
    return ff;
}

// Reads one Float64 from the first item of a sequence. When the item or the tag is missing, v
// stays -1, so the caller's comparison fails instead of dereferencing null.
double Numero(DcmItem &item, const DcmTagKey &sequencia, const DcmTagKey &tag)
{
    DcmItem *eixo = nullptr;
    EXPECT_TRUE(item.findAndGetSequenceItem(sequencia, eixo, 0).good());
    Float64 v = -1;
    if (eixo) eixo->findAndGetFloat64(tag, v);
    return v;
}

TEST(ObjetosDicom, CeratometriaDeCadaZonaEADoNucleoDoMapa)
{
    auto exame = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(kExameFixo, *exame));
    dicom::OpcoesDicom opcoes;
    // Default options and an empty second argument. The same opcoes.FatorCorrecao is handed to the
    // session below, so both computations use one correction factor.
    const auto montados = dicom::MontaObjetosExame(*exame, {}, opcoes);
    // The result holds either the objects or an error text; on failure that text is printed.
    ASSERT_TRUE(std::holds_alternative<std::vector<dicom::ObjetoDicom>>(montados)) << std::get<std::string>(montados);
    const auto &objetos = std::get<std::vector<dicom::ObjetoDicom>>(montados);

    // The session computed here, as the map window computes it.
    std::string dadosPac;
    // The first kLinhasDadosPac header lines, each ended by CR LF, the same shape MontaDadosPac
    // gives in the exam tests.
    for (int i = 0; i < kLinhasDadosPac; ++i) dadosPac += exame->Cabecalho[static_cast<std::size_t>(i)] + "\r\n";
    mapa::ArgumentosSessao a;
    a.MatAnel1 = &exame->MatAnel1;
    a.MatAnel2 = &exame->MatAnel2;
    a.MatAng = &exame->MatAng;
    a.Pupila = &exame->Pupila;
    a.CentroX = exame->CentroX;
    a.CentroY = exame->CentroY;
    a.FatorCorrecao = opcoes.FatorCorrecao;
    a.DadosPac = dadosPac;
    auto sessao = std::make_unique<mapa::Sessao>();
    mapa::PreparaSessao(*sessao, a);
    ASSERT_FALSE(mapa::CalculaSessao(*sessao));

    // Keratometry objects are counted in the order they come. The n-th one is matched to
    // sessao->Ceratometria[n] and kTextosZona[n], so objects must be built in zone order.
    int zonas = 0;
    for (const auto &o : objetos) {
        auto ff = Relido(o);
        DcmDataset &ds = *ff->getDataset();
        // Every object, not only keratometry, must carry its own SOP instance UID once decoded.
        EXPECT_EQ(TextoDicom(ds, DCM_SOPInstanceUID), o.instanciaSop);
        if (o.tipo != dicom::TipoObjeto::Ceratometria) continue;
        const std::size_t zona = static_cast<std::size_t>(zonas++);
        const auto &k = sessao->Ceratometria[zona];
        ASSERT_TRUE(k.Valido);
        // The comments of the image must name the zone's text followed by " mm".
        EXPECT_NE(TextoDicom(ds, DCM_ImageComments).find(std::string(mapa::kTextosZona[zona]) + " mm"), std::string::npos);
        EXPECT_EQ(TextoDicom(ds, DCM_MeasurementLaterality), "L");  // the fixture is a left eye
        DcmItem *olho = nullptr;
        ASSERT_TRUE(ds.findAndGetSequenceItem(DCM_KeratometryLeftEyeSequence, olho, 0).good());
        // Only the left-eye sequence may be present for a left-eye exam.
        EXPECT_FALSE(ds.tagExists(DCM_KeratometryRightEyeSequence));
        // Each of the six values is read from its own sequence and tag. If steep and flat were
        // swapped, or power and radius, these would differ.
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_SteepKeratometricAxisSequence, DCM_KeratometricPower), k.KCurvo);
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_SteepKeratometricAxisSequence, DCM_RadiusOfCurvature), k.RaioCurvo);
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_SteepKeratometricAxisSequence, DCM_KeratometricAxis), k.EixoCurvo);
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_FlatKeratometricAxisSequence, DCM_KeratometricPower), k.KPlano);
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_FlatKeratometricAxisSequence, DCM_RadiusOfCurvature), k.RaioPlano);
        EXPECT_DOUBLE_EQ(Numero(*olho, DCM_FlatKeratometricAxisSequence, DCM_KeratometricAxis), k.EixoPlano);
        // The session itself must label the steeper power as KCurvo.
        EXPECT_GE(k.KCurvo, k.KPlano);
    }
    // Exactly three keratometry objects, one per zone.
    EXPECT_EQ(zonas, 3);
}

TEST(ObjetosDicom, PdfInteiroEImagemComAsDimensoesDoMapa)
{
    auto exame = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(kExameFixo, *exame));
    // Both the second argument and the options are left at their defaults.
    const auto montados = dicom::MontaObjetosExame(*exame, {}, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<dicom::ObjetoDicom>>(montados));
    for (const auto &o : std::get<std::vector<dicom::ObjetoDicom>>(montados)) {
        auto ff = Relido(o);
        DcmDataset &ds = *ff->getDataset();
        if (o.tipo == dicom::TipoObjeto::RelatorioPdf) {
            Uint32 tamanho = 0;
            // The declared length is the PDF's true size. The element may be one byte longer,
            // because DICOM values have even length, so bytes must be at least tamanho and even.
            ASSERT_TRUE(ds.findAndGetUint32(DCM_EncapsulatedDocumentLength, tamanho).good());
            const Uint8 *pdf = nullptr;
            unsigned long bytes = 0;
            ASSERT_TRUE(ds.findAndGetUint8Array(DCM_EncapsulatedDocument, pdf, &bytes).good());
            ASSERT_GE(bytes, tamanho);
            EXPECT_EQ(bytes % 2, 0u);
            // Only the declared length is kept. It must begin with "%PDF-" and contain "%%EOF", so
            // a cut document fails.
            const std::string documento(reinterpret_cast<const char *>(pdf), tamanho);
            EXPECT_EQ(documento.rfind("%PDF-", 0), 0u);
            EXPECT_NE(documento.find("%%EOF"), std::string::npos);
        } else if (o.tipo == dicom::TipoObjeto::ImagemMapa) {
            Uint16 linhas = 0, colunas = 0;
            ds.findAndGetUint16(DCM_Rows, linhas);
            ds.findAndGetUint16(DCM_Columns, colunas);
            // The picture is 480 rows by 758 columns: 118 for the legend plus 640 for the map.
            EXPECT_EQ(linhas, 480);
            EXPECT_EQ(colunas, 118 + 640);  // the legend, then the map
            const Uint8 *pixels = nullptr;
            unsigned long bytes = 0;
            ASSERT_TRUE(ds.findAndGetUint8Array(DCM_PixelData, pixels, &bytes).good());
            // Three bytes per pixel with no row padding: 480 × 758 × 3 = 1,091,520 bytes.
            ASSERT_EQ(bytes, std::size_t(linhas) * colunas * 3);
            // The map is in colour: some pixel is neither white nor grey.
            bool colorido = false;
            // Walks whole RGB triples and stops at the first one whose three bytes differ; i + 2 <
            // bytes keeps each triple in range.
            for (unsigned long i = 0; i + 2 < bytes && !colorido; i += 3)
                colorido = pixels[i] != pixels[i + 1] || pixels[i + 1] != pixels[i + 2];
            EXPECT_TRUE(colorido);
        }
    }
}

TEST(ObjetosDicom, AgendamentoDaWorklistVaiParaTodosOsObjetos)
{
    QTemporaryDir pasta;
    // A copy in a temporary folder, so writing the schedule never touches the shared exam file.
    const fs::path exame = fs::path(pasta.path().toStdString()) / "OS_1.tpx";
    fs::copy_file(kExameFixo, exame);
    // A value from the network with a line break stays one line of the file,
    // and an accession number longer than its 16 characters is cut.
    ASSERT_FALSE(dicom::GravaAgendamento(exame, {"AC\r\nUIDESTUDO=9.9", "1.2.840.99.1", "RP"}));
    const auto lido = dicom::LeAgendamento(exame);
    // The "UIDESTUDO=" text inside the accession number did not become an entry of its own: the
    // study UID read back is the one passed.
    EXPECT_EQ(lido.UidEstudo, "1.2.840.99.1");
    // Builds the objects from the exam file together with the schedule saved beside it.
    const auto montados = dicom::MontaObjetosArquivo(exame, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<dicom::ObjetoDicom>>(montados));
    for (const auto &o : std::get<std::vector<dicom::ObjetoDicom>>(montados)) {
        auto ff = Relido(o);
        // CR and LF each show up as a space: "AC  UIDESTUDO=9.9" is 17 characters, cut to 16,
        // which drops the last "9".
        EXPECT_EQ(TextoDicom(*ff->getDataset(), DCM_AccessionNumber), "AC  UIDESTUDO=9.");
        EXPECT_EQ(TextoDicom(*ff->getDataset(), DCM_StudyInstanceUID), "1.2.840.99.1");
    }
}

}  // namespace
