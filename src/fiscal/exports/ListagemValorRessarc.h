#pragma once

#include "fiscal/listings/ListagemTextoFiscal.h"

#include <QDate>
#include <QList>

// "Listagem dos valores para ressarcimento": the ICMS refund value kept on each product's stock
// row of the company, by product code, 135 wide, no margin; "ValoresDeRessarcimento.txt".
// Only products with a section, a brand and a packaging row. A page holds 80 counted lines; the
// closing block moves to a new page when 78 are already on it.
class TListagemValorRessarc : public TListagemTextoFiscal
{
public:
    TListagemValorRessarc();

    int Empresa = 0; // 0: the session's company
    // "Incluindo os que não possuem ressarcimento": also the products whose value is empty or
    // not above 0 (an empty value printed as 0,00).
    bool Todos = false;
    // The date of the header; the server's date when empty.
    QDate Data;

protected:
    QString NomeArquivo() const override;
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    struct TProduto
    {
        int Codigo = 0;
        QString Descricao;
        double Valor = 0;
    };
    TEmpresaListagem empresa_;
    QDate data_;
    QList<TProduto> produtos_;
};
