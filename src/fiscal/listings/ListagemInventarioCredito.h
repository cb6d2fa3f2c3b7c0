#pragma once

#include "fiscal/listings/ListagemTextoFiscal.h"

#include <memory>

class TQuery;

// "REGISTRO DE INVENTÁRIO - CRÉDITO": the company's inventory at a date — for every product with
// a stock row, the whole units entered less the whole units left up to the date's start, valued
// at its real cost net of the ICMS of the company's latest purchase of it — with a grand total;
// one blank of margin, 131 wide.
class TListagemInventarioCredito : public TListagemTextoFiscal
{
public:
    TListagemInventarioCredito();
    ~TListagemInventarioCredito() override;

    int Empresa = 0; // 0: the session's company
    QDate Data;
    // "Listar somente o total": no product lines; the total still covers every product.
    bool SomenteTotal = false;

    static QString NomeArquivoData(const QDate &data);

protected:
    QString NomeArquivo() const override;
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    TEmpresaListagem empresa_;
    std::unique_ptr<TQuery> produtos_;
    double total_ = 0;
};
