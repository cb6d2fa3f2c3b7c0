#pragma once

#include "invoicing/returns/FormDevNF.h"

#include <QPointer>

// "Venda Futura" (form key "formvendfut"): the deliveries of a future sale. Novo picks a stored
// future sale (TFormLNFVF, mode "N") and builds an unsaved delivery from it, on the client
// return screen's base: the header and every item and lot of the sale with what is still to be
// delivered ("Total" fills it in), the reference line in the observation. The clerk chooses the
// delivery operation (type "SR") and types the quantities; saving goes through
// TServicoEntregaVendaFutura. Buscar finds a stored delivery (mode "L") and shows it with its
// sale; Imprimir asks the viewer for the separation map "ov_mapa_sep_nf"; Excluir opens the
// invoice cancellation screen with the delivery loaded.
class TFormVendFut : public TFormDevNF
{
    Q_OBJECT
public:
    explicit TFormVendFut(QWidget *parent = nullptr);
    ~TFormVendFut() override;

    // The picker in mode "N" (a new delivery) or "L" (a stored one).
    void SelecionaNotaVendaFutura(QChar modo) { AbreLancamento(modo); }
    // The unsaved delivery built from the sale in QueryNFV.
    void MontaEntrega(bool total) { CarregaDevolucao(total); }
    void TotalizaEntrega();

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) override;
    void DsDevStateChange() override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbImprimirClick(QObject *sender) override;

protected:
    TFormLNF *NovoLancamento() override;
    Variant VendaDaNotaListada(const Variant &nfcod) override;
    QString Referencia(bool cupom, const QString &numero, const QString &serie,
                       const QString &data) const override;
    void CompletaItem(TDataSet &item, const TDataSet &vendaItem) override;
};

extern QPointer<TFormVendFut> FormVendFut;
