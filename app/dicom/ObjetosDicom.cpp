/*
 * Builds the DCMTK dataset for each kind of exam object and encodes it. Every builder starts from
 * Novo, which fixes the kind, name, SOP class and instance UID and allocates a DcmFileFormat. It
 * then fills the modules all objects share through ModulosComuns and adds its own. Texts follow
 * the identity's character set: header values arrive already encoded, and fixed or configured
 * texts go through CodificaTexto. BytesDoObjeto turns a finished object into the bytes of an
 * explicit little-endian file.
 */
#include "ObjetosDicom.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>


namespace vk::dicom {

namespace {

const char *const kDesconhecido = "DESCONHECIDO";
// Accession numbers longer than 16 bytes are cut to their first 16.
constexpr std::size_t kMaximoNumeroAcesso = 16;  // a short string (SH)

// Numbers of the series of one exam, by kind: the same in every export.
int NumeroSerie(TipoObjeto tipo) { return static_cast<int>(tipo); }

void Texto(DcmItem &item, const DcmTagKey &tag, const std::string &valor)
{
    item.putAndInsertString(tag, valor.c_str());
}

// The modules every object of the exam shares: patient, study, the series'
// identity, equipment and the SOP's identity.
void ModulosComuns(DcmDataset &ds, const ConteudoExame &c, const ObjetoDicom &o, const char *modalidade,
                   const std::string &descricaoSerie, int numeroInstancia = 1)
{
    const TipoObjeto tipo = o.tipo;
    const auto &id = c.id;
    const auto &conjunto = id.ConjuntoCaracteres;
    Texto(ds, DCM_SpecificCharacterSet, conjunto);
    Texto(ds, DCM_SOPClassUID, o.classeSop);
    Texto(ds, DCM_SOPInstanceUID, o.instanciaSop);

    // Patient
    Texto(ds, DCM_PatientName, id.NomePaciente);
    Texto(ds, DCM_PatientID, id.IdPaciente);
    // Attributes the exam has no value for are still inserted, empty.
    Texto(ds, DCM_PatientBirthDate, "");
    Texto(ds, DCM_PatientSex, "");

    // General Study: one study per exam, dated by the exam.
    Texto(ds, DCM_StudyInstanceUID, c.uids.Estudo);
    Texto(ds, DCM_StudyDate, id.Data);
    Texto(ds, DCM_StudyTime, id.Hora);
    Texto(ds, DCM_ReferringPhysicianName, "");
    Texto(ds, DCM_StudyID, "");
    Texto(ds, DCM_AccessionNumber, c.agendamento.NumeroAcesso.substr(0, kMaximoNumeroAcesso));
    // Fixed texts pass through CodificaTexto so their bytes match the declared character set.
    Texto(ds, DCM_StudyDescription, CodificaTexto("Topografia de Córnea", conjunto));

    // The series' identity (the kind's own series module adds the rest).
    Texto(ds, DCM_Modality, modalidade);
    Texto(ds, DCM_SeriesInstanceUID, c.uids.Serie(tipo));
    Texto(ds, DCM_SeriesNumber, std::to_string(NumeroSerie(tipo)));
    Texto(ds, DCM_SeriesDate, id.Data);
    Texto(ds, DCM_SeriesTime, id.Hora);
    Texto(ds, DCM_SeriesDescription, CodificaTexto(descricaoSerie, conjunto));

    // General Equipment
    const auto &e = c.equipamento;
    Texto(ds, DCM_Manufacturer, CodificaTexto(e.Fabricante, conjunto));
    Texto(ds, DCM_ManufacturerModelName, CodificaTexto(e.Modelo, conjunto));
    // An empty serial number is written as DESCONHECIDO; the institution, below, is left out when
    // empty.
    Texto(ds, DCM_DeviceSerialNumber, e.NumeroSerie.empty() ? kDesconhecido : CodificaTexto(e.NumeroSerie, conjunto));
    Texto(ds, DCM_SoftwareVersions, e.Versao);
    if (!e.Instituicao.empty()) Texto(ds, DCM_InstitutionName, CodificaTexto(e.Instituicao, conjunto));

    // Only keratometry passes a number other than 1: the zone's count among the valid zones.
    Texto(ds, DCM_InstanceNumber, std::to_string(numeroInstancia));
    Texto(ds, DCM_ContentDate, id.Data);
    Texto(ds, DCM_ContentTime, id.Hora);
}

// The doctor responsible for the exam performed it; only objects with a
// general series carry the name (the report page prints it).
void Medico(DcmDataset &ds, const ConteudoExame &c)
{
    if (!c.id.Medico.empty()) Texto(ds, DCM_PerformingPhysicianName, c.id.Medico);
}

// The picture and the report are made by this workstation from the ring data.
void EquipamentoCaptura(DcmDataset &ds, const ConteudoExame &c)
{
    const auto &conjunto = c.id.ConjuntoCaracteres;
    Texto(ds, DCM_ConversionType, "WSD");
    Texto(ds, DCM_SecondaryCaptureDeviceManufacturer, CodificaTexto(c.equipamento.Fabricante, conjunto));
    Texto(ds, DCM_SecondaryCaptureDeviceManufacturerModelName, CodificaTexto(c.equipamento.Modelo, conjunto));
    Texto(ds, DCM_SecondaryCaptureDeviceSoftwareVersions, c.equipamento.Versao);
}

ObjetoDicom Novo(TipoObjeto tipo, std::string nome, const char *classeSop, const ConteudoExame &c, int numero = 1)
{
    // The instance UID comes from the kind and numero. The file object is held by a shared_ptr, so
    // copies of the ObjetoDicom share one dataset.
    return ObjetoDicom{tipo, std::move(nome), classeSop, c.uids.Instancia(tipo, numero), std::make_shared<DcmFileFormat>()};
}

void EixoCeratometrico(DcmItem &olho, const DcmTagKey &sequencia, double raio, double potencia, int eixo)
{
    DcmItem *item = nullptr;
    // Position -2 asks DCMTK for a new item appended to the sequence; if none is given back,
    // nothing is written.
    olho.findOrCreateSequenceItem(sequencia, item, -2);
    if (!item) return;
    item->putAndInsertFloat64(DCM_RadiusOfCurvature, raio);
    item->putAndInsertFloat64(DCM_KeratometricPower, potencia);
    // The integer axis is stored as a 64-bit float, like the other two values.
    item->putAndInsertFloat64(DCM_KeratometricAxis, eixo);
}

}  // namespace

std::string CodificaTexto(const std::string &utf8, const std::string &conjunto)
{
    // For any character set other than Latin-1, the UTF-8 text is returned unchanged.
    if (conjunto != kConjuntoLatin1) return utf8;
    std::string s;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            s += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            s += '?';  // our own fixed texts are all Latin-1; never reached with them
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    return s;
}

ObjetoDicom ObjetoRelatorioPdf(const ConteudoExame &c)
{
    ObjetoDicom o = Novo(TipoObjeto::RelatorioPdf, "relatorio", UID_EncapsulatedPDFStorage, c);
    DcmDataset &ds = *o.arquivo->getDataset();
    // The PDF object carries no performing physician: Medico is not called for it.
    ModulosComuns(ds, c, o, "DOC", "Relatório");
    EquipamentoCaptura(ds, c);
    // Encapsulated Document
    Texto(ds, DCM_AcquisitionDateTime, c.id.Data + c.id.Hora);
    Texto(ds, DCM_BurnedInAnnotation, "YES");  // the page names the patient
    Texto(ds, DCM_DocumentTitle, CodificaTexto(c.tituloRelatorio, c.id.ConjuntoCaracteres));
    ds.insertEmptyElement(DCM_ConceptNameCodeSequence);
    Texto(ds, DCM_MIMETypeOfEncapsulatedDocument, "application/pdf");
    // An odd length is padded to even; the length says where the PDF ends.
    std::string bytes = c.pdf;
    // The length is taken before padding: a 12345-byte PDF records 12345 and stores 12346 bytes.
    ds.putAndInsertUint32(DCM_EncapsulatedDocumentLength, static_cast<Uint32>(bytes.size()));
    if (bytes.size() % 2) bytes.push_back('\0');
    ds.putAndInsertUint8Array(DCM_EncapsulatedDocument, reinterpret_cast<const Uint8 *>(bytes.data()),
                              static_cast<unsigned long>(bytes.size()));
    return o;
}

ObjetoDicom ObjetoImagemMapa(const ConteudoExame &c)
{
    ObjetoDicom o = Novo(TipoObjeto::ImagemMapa, "mapa", UID_SecondaryCaptureImageStorage, c);
    DcmDataset &ds = *o.arquivo->getDataset();
    ModulosComuns(ds, c, o, "OPM", "Mapa colorido");
    Medico(ds, c);
    EquipamentoCaptura(ds, c);
    // General Image: a picture computed from the ring data, without the
    // patient's name on it.
    Texto(ds, DCM_ImageType, "DERIVED\\SECONDARY");
    Texto(ds, DCM_PatientOrientation, "");
    Texto(ds, DCM_BurnedInAnnotation, "NO");
    Texto(ds, DCM_ImageLaterality, c.id.Lateralidade);
    // Image Pixel
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    Texto(ds, DCM_PhotometricInterpretation, "RGB");
    ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(c.alturaMapa));
    ds.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(c.larguraMapa));
    ds.putAndInsertUint16(DCM_BitsAllocated, 8);
    ds.putAndInsertUint16(DCM_BitsStored, 8);
    ds.putAndInsertUint16(DCM_HighBit, 7);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds.putAndInsertUint8Array(DCM_PixelData, c.mapaRgb.data(), static_cast<unsigned long>(c.mapaRgb.size()));
    return o;
}

std::vector<ObjetoDicom> ObjetosCeratometria(const ConteudoExame &c)
{
    std::vector<ObjetoDicom> objetos;
    int numero = 0;
    for (std::size_t zona = 0; zona < c.ceratometria.size(); ++zona) {
        const auto &z = c.ceratometria[zona];
        // Invalid zones are skipped before numero advances, so instance numbers and UIDs stay
        // consecutive: with zone 0 invalid and zones 1 and 2 valid, those become instances 1 and
        // 2.
        if (!z.Valido) continue;
        // The zone's index picks its label, which goes into the object's name and comment, as in
        // "ceratometria3mm".
        const std::string mm = mapa::kTextosZona[zona];
        ObjetoDicom o = Novo(TipoObjeto::Ceratometria, "ceratometria" + mm + "mm", UID_KeratometryMeasurementsStorage,
                             c, ++numero);
        DcmDataset &ds = *o.arquivo->getDataset();
        ModulosComuns(ds, c, o, "KER", "Ceratometria simulada", numero);
        Medico(ds, c);
        Texto(ds, DCM_MeasurementLaterality, c.id.Lateralidade);
        Texto(ds, DCM_ImageComments, "Ceratometria simulada, zona de " + mm + " mm");
        DcmItem *olho = nullptr;
        ds.findOrCreateSequenceItem(
            c.id.Lateralidade == "R" ? DCM_KeratometryRightEyeSequence : DCM_KeratometryLeftEyeSequence, olho, -2);
        if (olho) {
            EixoCeratometrico(*olho, DCM_SteepKeratometricAxisSequence, z.RaioCurvo, z.KCurvo, z.EixoCurvo);
            EixoCeratometrico(*olho, DCM_FlatKeratometricAxisSequence, z.RaioPlano, z.KPlano, z.EixoPlano);
        }
        objetos.push_back(std::move(o));
    }
    return objetos;
}

std::optional<std::string> BytesDoObjeto(const ObjetoDicom &objeto, std::string &bytes)
{
    DcmFileFormat &ff = *objeto.arquivo;
    const E_TransferSyntax sintaxe = EXS_LittleEndianExplicit;
    // Fills the file meta information for explicit little-endian before the length is computed and
    // the file is written.
    OFCondition cond = ff.validateMetaInfo(sintaxe);
    if (cond.bad()) return cond.text();
    // The buffer is the computed length plus 1024 bytes of spare room; the stream writes into it
    // in place.
    const Uint32 tamanho = ff.calcElementLength(sintaxe, EET_ExplicitLength) + 1024;
    std::string buffer(tamanho, '\0');
    DcmOutputBufferStream saida(buffer.data(), tamanho);
    ff.transferInit();
    cond = ff.write(saida, sintaxe, EET_ExplicitLength, nullptr);
    ff.transferEnd();
    if (cond.bad()) return cond.text();
    void *dados = nullptr;
    offile_off_t escritos = 0;
    // flushBuffer hands back the start of the written data and its byte count, which are then
    // copied; on any earlier failure, `bytes` is left as it was.
    saida.flushBuffer(dados, escritos);
    bytes.assign(static_cast<const char *>(dados), static_cast<std::size_t>(escritos));
    return std::nullopt;
}

}  // namespace vk::dicom
