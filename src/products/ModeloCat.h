#pragma once

#include "core/data/ModeloBase.h"

// The product categories (cat) for the simple registration screen: codes from "seq_cat" (a
// copy too, its code being 0), named "a Categoria" in the delete question.
class ModeloCat : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    // False, with the refusal in the messages, while a subcategory belongs to the category
    // ("Exclusão Rejeitada. Categoria está sendo utilizada em Sub-Categoria!") or, checked
    // next, a supplier's category row names it ("… em Fornecedor!").
    bool PodeExcluir();

    QString ClassName() const override { return QStringLiteral("ModeloCat"); }
};
