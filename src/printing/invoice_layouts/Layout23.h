#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

#include <memory>

// Layout 23: an 88-line form without margin. The number in double width at lines 2 and 82 (on a
// printer), the issuer's telephone and the run's exit time in the header, one reference line at
// 27 (order, delivery route, seller, payment plan and, with receivable instalments, the first
// one's collection type and due date), items from line 32 with two blank value columns, the
// observation as one paragraph, the footer from line 57.
TQuadroNota QuadroLayout23();

// The frame's recipient with the client's contacts (clicontato; blank for a party that is no
// client).
QString SqlClienteComContato();

class TLayoutNota23 : public TLayoutNota
{
public:
    TLayoutNota23();

protected:
    // A form on 23's run (the first instalment, the route, the order of the page's first item).
    explicit TLayoutNota23(TQuadroNota quadro);

    // The issuer's telephone; the first instalment of every invoice.
    void AoLerSelecao() override;
    void AoAbrirItens() override;
    // The reference line (ImprimeDuplicatas of this form).
    void AposCabecalho() override;

    // The invoice's first receivable instalment (empty: none); the party's route as "0000"; the
    // order that opens the current page (on the first page the first item's; later, the item
    // about to print), called once per page.
    TQuery &PrimeiraParcela() { return *primeiraParcela_; }
    const QString &Rota() const { return rota_; }
    int PedidoDaPagina();

private:
    std::unique_ptr<TQuery> primeiraParcela_;
    QString rota_;
    // The order of the first item on the first page; later pages, the item that opens them.
    bool primeiraPagina_ = true;
    int pedidoPrimeiroItem_ = 0;
};

// The entry of layout code 23.
void ImprimeNFLayout23(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
