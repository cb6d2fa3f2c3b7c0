#pragma once

#include "core/data/ModeloBase.h"

// The fleet service types (tipo_servico): codes from "seq_tservico", described by tservdes.
class ModeloTipoServico : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;

    QString ClassName() const override { return QStringLiteral("ModeloTipoServico"); }
};

// The services launched for a type (servico), keyed by code and company, codes from
// "seq_servico". At most one launched ("LA") service of a type per company: a save finding
// another one is refused with TextoServicoEmAberto (the unique index servico_lancado_key is the
// guarantee against two stations, refused with the same text); otherwise the row takes the
// launching user and its status note.
class ModeloServico : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void NovoRegistro(TDataSet &dataSet) override;
    void AntesGravar(TDataSet &dataSet) override;
    void Configurar() override;

    QString ClassName() const override { return QStringLiteral("ModeloServico"); }
};

QString TextoServicoEmAberto();
