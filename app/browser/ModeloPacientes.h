// The search grid's rows: patient name and an RG column bound to nothing.
#pragma once

#include "IndiceExames.h"

#include <QAbstractTableModel>

namespace vk {

// Holds a flat list of patient records for a table view. `define` swaps the whole list between
// beginResetModel and endResetModel, so attached views drop their old indexes and selections.
// `paciente` gives bounds-checked access by row and returns null outside 0..size-1. A valid parent
// has no rows and no columns, so the model never nests. Two columns are reported, but only column
// 0 in the display role yields the patient's name; column 1, headed RG, always stays empty.
class ModeloPacientes : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void define(std::vector<RegistroPaciente> pacientes)
    {
        beginResetModel();
        pacientes_ = std::move(pacientes);
        endResetModel();
    }
    const RegistroPaciente *paciente(int linha) const
    {
        return linha >= 0 && static_cast<size_t>(linha) < pacientes_.size() ? &pacientes_[static_cast<size_t>(linha)]
                                                                            : nullptr;
    }
    int rowCount(const QModelIndex &pai = {}) const override
    {
        return pai.isValid() ? 0 : static_cast<int>(pacientes_.size());
    }
    int columnCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (papel != Qt::DisplayRole || indice.column() != 0) return {};
        const RegistroPaciente *p = paciente(indice.row());
        return p ? QVariant(p->Nome) : QVariant();
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) return {};
        return secao == 0 ? QStringLiteral("Nome do Paciente") : QStringLiteral("RG");
    }

private:
    std::vector<RegistroPaciente> pacientes_;
};

}  // namespace vk
