#pragma once

#include "core/data/ModeloBase.h"

// The account groups (grupo_conta) for the simple registration screen: keys from "seq_gc",
// named "o Grupo de Conta" in the delete question.
class ModeloGrupoConta : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    // False, with "Exclusão rejeitada: este grupo possui contas vinculadas!" in the messages,
    // while an account belongs to the group shown.
    bool PodeExcluir();

    QString ClassName() const override { return QStringLiteral("ModeloGrupoConta"); }
};
