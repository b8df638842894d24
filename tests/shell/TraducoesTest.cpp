// Qt's own dialogs speak Portuguese once the program installed Qt's
// translations.
#include "TraducoesQt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Works only if no Qt catalogue was installed earlier in this process, since the first assertion
// expects Qt's built-in English text.
TEST(TraducoesQt, DialogosDoQtEmPortugues)
{
    QDialogButtonBox antes(QDialogButtonBox::Cancel);
    // This English baseline shows that the later "Cancelar" comes from the catalogue.
    ASSERT_EQ(antes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel")) << "no catalogue yet";

    // The returned path names the file that was loaded; an empty path means no catalogue was
    // found.
    const QString arquivo = vk::CarregaTraducoesQt(*qApp);
    ASSERT_FALSE(arquivo.isEmpty()) << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("qtbase_pt_BR.qm"))) << arquivo.toStdString();

    // A new box is built so that its text is looked up with the catalogue already in place.
    QDialogButtonBox depois(QDialogButtonBox::Cancel);
    EXPECT_EQ(depois.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QPrintPreviewDialog previa;
    // Checks only that the title is no longer the English one, not any particular wording.
    EXPECT_NE(previa.windowTitle(), QStringLiteral("Print Preview")) << previa.windowTitle().toStdString();
}

}  // namespace
