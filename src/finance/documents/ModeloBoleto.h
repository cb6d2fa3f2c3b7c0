#pragma once

#include "core/data/ModeloBase.h"

// The bank-slip settings records (boleto): key from "seq_boleto", described by boldes.
class ModeloBoleto : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;

    QString ClassName() const override { return QStringLiteral("ModeloBoleto"); }
};
