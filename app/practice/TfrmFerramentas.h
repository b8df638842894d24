// The tools dialog: installed map modules, the desktop's settings tools,
// the clinic data and logo printed on the reports, the default exams
// folder. Clinic data and exams folder are written when it closes; the
// logo at once.
#pragma once

#include "Ferramentas.h"

#include <QDialog>
#include <QImage>

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;

namespace vk {

struct ContextoFerramentas {
    QStringList infoModulos;               // four texts per module (module discovery)
    std::filesystem::path pastaDados;      // instrument data folder
    ArquivoIni *ini = nullptr;             // the program's settings file
    std::string *exames = nullptr;         // the exams folder in use
    // Opens the browser on an exam found by the advanced search.
    std::function<void(QWidget *pai, const QString &paciente, const QString &exame)> abreExame;
    LocalizadorPrograma localiza = localizadorPadrao();
    IniciadorPrograma inicia = iniciadorPadrao();
};

class TfrmFerramentas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFerramentas(ContextoFerramentas contexto, QWidget *pai = nullptr);
    ~TfrmFerramentas() override;

    const QImage &logo() const { return logo_; }
    void LogoClinicaDblClick();
    void BitBtn1Click();
    void ToolsDblClick(QListWidgetItem *item);
    // "Busca Avançada": a criterion from the three fields, and the search.
    void AdicionaCriterioClick();
    void RemoveCriterioClick();
    void LocalizarAgoraClick();
    void ResultadoDblClick(int linha);

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void done(int resultado) override;  // Esc closes too
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    QWidget *paginaModulos();
    QWidget *paginaAplicativos();
    QWidget *paginaDadosClinica();
    QWidget *paginaBuscaAvancada();
    QWidget *paginaDiretorio();
    void mostraLogo();
    void defineLogo(const QImage &logo);

    ContextoFerramentas contexto_;
    std::unique_ptr<ArquivoIni> dadosClinica_;
    std::vector<FerramentaDisponivel> ferramentas_;
    QImage logo_;
    bool fechado_ = false;
    QTabWidget *PageControl1_ = nullptr;
    QTreeWidget *Mapas_ = nullptr;
    QListWidget *Tools_ = nullptr;
    QLineEdit *edtNome_ = nullptr, *edtEndereco_ = nullptr, *edtCidadeEstado_ = nullptr, *edtFone_ = nullptr;
    QCheckBox *CheckBox1_ = nullptr, *CheckBox2_ = nullptr, *CheckBox3_ = nullptr;
    QLabel *LogoClinica_ = nullptr;
    QLineEdit *edtNovoDir_ = nullptr;
    QComboBox *cbCampo_ = nullptr, *cbFiltro_ = nullptr;
    QLineEdit *edtInformacao_ = nullptr;
    QTreeWidget *lvCriterios_ = nullptr, *lvResultados_ = nullptr;
    QPushButton *btnLocalizar_ = nullptr;
    QLabel *lblLocalizando_ = nullptr;
    QProgressBar *pbLocalizando_ = nullptr;
};

}  // namespace vk
