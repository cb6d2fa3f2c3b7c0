#pragma once

#include "core/data/ModeloBase.h"

// The product applications (app) for the simple registration screen: codes from "seq_app",
// named "a Aplicação" in the delete question. An application's appsigla "CB" marks basket
// products and "RE" resale products.
class ModeloApp : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void NovoRegistro(TDataSet &dataSet) override;
    void Configurar() override;

    QString ClassName() const override { return QStringLiteral("ModeloApp"); }
};
