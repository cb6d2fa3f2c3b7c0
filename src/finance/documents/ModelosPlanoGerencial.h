#pragma once

#include "core/data/ModeloBase.h"

// The main groups of the managerial chart (grupo_princ) for their registration screen: keys
// from "seq_gp", named "o Grupo Principal" in the delete question.
class ModeloGrupoPrinc : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    // False, with "Exclusão Rejeitada. Grupo Principal está sendo utilizado em Grupo de
    // Contas!" in the messages, while a group of accounts belongs to the main group shown.
    bool PodeExcluir();

    QString ClassName() const override { return QStringLiteral("ModeloGrupoPrinc"); }
};

// The cost centres (centro_custo), a tree, for their registration screen: keys from "seq_cc",
// named "o Centro de Custo" in the delete question.
class ModeloCentroCusto : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    // A new centre starts active.
    void NovoRegistro(TDataSet &dataSet) override;
    // Refuses a code another centre has ("Esse código de Centro de Custo já está sendo
    // utilizado", in the messages; the centre's own code again is accepted), then sets the
    // level: the superior's plus 1, 0 without a superior (none or 0).
    void AntesGravar(TDataSet &dataSet) override;
    // False, with the reason in the messages, while the centre shown is used by a cash
    // movement, a title, a document, another centre (its superior: the child is named) or a
    // fiscal operation, checked in that order.
    bool PodeExcluir();

    QString ClassName() const override { return QStringLiteral("ModeloCentroCusto"); }
};
