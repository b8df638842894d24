/*
 * Builds a fixed-width modal notice: word-wrapped paragraphs of advice on the wizard and the
 * symbols a file name must not hold, with a default OK button at the bottom right. OK does not
 * close the dialog. It only runs the callback given to the constructor, passing the dialog itself,
 * and does nothing when the callback is empty.
 */
#include "TfrmDica.h"

#include "Fontes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

TfrmDica::TfrmDica(std::function<void(TfrmDica *)> aoConfirmar, QWidget *pai) : QDialog(pai)
{
    setObjectName("frmDica");
    setWindowTitle(QStringLiteral("Aviso sobre o Assitente"));
    setModal(true);
    setFixedWidth(460);

    // Every paragraph uses 9-point MS Sans Serif through fonteWindows; only the "Importante:"
    // heading is bold.
    auto texto = [this](const QString &t, bool negrito = false) {
        auto *l = new QLabel(t, this);
        l->setWordWrap(true);
        l->setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 9, negrito));
        return l;
    };
    auto *btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName("btnOK");
    btnOk->setDefault(true);
    // The callback is captured by value, so the connection keeps its own copy after the
    // constructor returns.
    connect(btnOk, &QPushButton::clicked, this, [this, aoConfirmar] {
        if (aoConfirmar) aoConfirmar(this);
    });

    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(texto(QStringLiteral(
        "O assitente irá ajudá-lo a criar um novo exame de forma mais prática e eficiente. Siga os passos do mesmo de "
        "forma sequencial e, em caso de dúvidas, consulte a nossa Ajuda que está disponível em todas as etapas deste "
        "processo.")));
    coluna->addWidget(texto(QStringLiteral("Importante:"), true));
    coluna->addWidget(texto(QStringLiteral(
        "As imagens frontal e lateral somente serão impressas na primeira vez em que o exame for visualizado, ou seja, "
        "no momento da criação do exame. Ao revê-lo as imagens serão exibidas.")));
    coluna->addWidget(texto(QStringLiteral(
        "Ao escolher o nome para salvar o arquivo de exame não utilize os símbolos \\ / : * ? \" < > |")));
    // The stretch factor is 0 and the button is right-aligned, so it keeps its own width instead
    // of spanning the column.
    coluna->addWidget(btnOk, 0, Qt::AlignRight);
}

}  // namespace vk
