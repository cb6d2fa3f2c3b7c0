#pragma once

#include "core/data/ModeloBase.h"

// The product sections (secp) for the simple registration screen: codes from "seq_secp",
// named "a Seção" in the delete question.
class ModeloSecp : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    // False, with "Exclusão Rejeitada. Seção do Produto está sendo utilizada em Categorias!" in
    // the messages, while a category belongs to the section shown.
    bool PodeExcluir();

    QString ClassName() const override { return QStringLiteral("ModeloSecp"); }
};
