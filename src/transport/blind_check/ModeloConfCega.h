#pragma once

#include "core/data/ModeloBase.h"
#include "transport/blind_check/ServicoConfCega.h"

// The blind check's model over a header dataset of confcega: the company's kind of check (by
// loading or by order) and reading mode, the header data of the loading or order under check,
// and the release of the analysis (TServicoConfCega's statements for the current check, inside
// the caller's transaction).
class ModeloConfCega : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    bool PorCarregamento() const { return tipo_ == 1; }
    bool LeituraUnitaria() const { return modo_ == 1; }

    void NovoRegistro(TDataSet &dataSet) override;
    void Configurar() override;

    TCabecalhoConfCega DadosCabecalho() const;
    void LiberarCarregamento(const QList<TPedidoVolume> &volumes, const QString &texto);
    void LiberarPedido(int volume, const QString &texto);
    void LiberarUmPedido(int pedido, int volume, const QString &texto);

    QString ClassName() const override { return QStringLiteral("ModeloConfCega"); }

private:
    int Campo(const char *nome) const;

    int tipo_ = 0;
    int modo_ = 0;
};
