#pragma once

#include "printing/maps/MapaSeparacaoTexto.h"

#include <QString>

// The text maps of layout 1's family: one loading, narrow columns (12/7/12/10/60, rules of
// 131), the page header on the first page only and the printer's part of it (page, date, user,
// loading) never in the file, the summary on the page where the map ends. Layout 1 prints two
// price columns and quantities by the company's fractional option; layout 2 (`procod` under
// "Cod.") and layout 3 (`proref` under "Ref.", boxes and signatures after every address) print
// neither; layout 11 is layout 3 by order, with an order heading before each order and one
// signature block at the end.

// The settings the four layouts share (each only changes what it prints).
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout1();
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout2();
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout3();
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout11();

// The maps of the loading `carcod` of company `empresa` to the port `impressora` or
// "<Arquivo>" ("Mapa.txt"); `avisar` shows the availability and printing-failure messages.
void ImprimeMapaSeparacaoLayout1(int empresa, int carcod, const QString &impressora, bool avisar);
void ImprimeMapaSeparacaoLayout2(int empresa, int carcod, const QString &impressora, bool avisar);
void ImprimeMapaSeparacaoLayout3(int empresa, int carcod, const QString &impressora, bool avisar);
void ImprimeMapaSeparacaoLayout11(int empresa, int carcod, const QString &impressora, bool avisar);

// Layout 1: the frame's steps as this family prints them.
class TMapaSeparacaoLayout1 : public TMapaSeparacaoTexto
{
public:
    TMapaSeparacaoLayout1(TQuadroMapaSeparacao quadro, int empresa, int carcod, QString impressora,
                          bool avisar);

protected:
    void SelecionaDados() override;
    void ImprimeCorpoMapa() override;
    void ImprimeCabecalhoMapa() override;
    void ImprimeLinhasRotas(const QString &rotas) override;
    void QuebraPaginaMapa() override;
    void ImprimeCabecalhoEndereco() override;
    void ImprimeRodapeEndereco() override;
    void ImprimeLinhaObservacao(const QString &linha) override;
    void ImprimeResumoMapa() override;

    // The header's printer-only lines (layout 11 prints its first three in both outputs).
    virtual void ImprimeLinhasImpressora();
    // The column titles of the address heading and the item line.
    virtual QString TitulosColunas() const;
    QString LinhaItem() const override;
    // The locality counts follow the quantity mask.
    QString MascaraContagemLocalidade() const override { return MascaraQtde(); }
    // The mask of quantities: two decimals with the company's fractional option (layout 1).
    virtual QString MascaraQtde() const;

    QString Campo(const char *nome) const;
    QString ReguaItens() const override;
    // The loading's assembly, "dd/mm/yyyy hh:mm:ss" (the zero date-time without one).
    QString DataMontagem() const;
    // The three printer lines of page, date and user.
    QString LinhaPagina() const;
    QString LinhaTitulo() const;
    QString LinhaUsuario() const;
    // Two spaces, the boxes, two spaces … the signature lines: what follows an address (layout
    // 3) or the last item (layout 11).
    void ImprimeQuadroAssinaturas();
    // The start of a pass (page 1, counters at zero) and its end after the last item's block:
    // the notes, the summary and the closing form feed.
    void IniciaCorpo();
    void FinalizaCorpo();

    bool fracionado_ = false;
};

// Layout 2: by address, the product code under "Cod.", whole quantities, no price columns.
class TMapaSeparacaoLayout2 : public TMapaSeparacaoLayout1
{
public:
    using TMapaSeparacaoLayout1::TMapaSeparacaoLayout1;

protected:
    QString TitulosColunas() const override;
    QString LinhaItem() const override;
    bool LocalidadeComValor() const override { return false; }
    QString MascaraQtde() const override { return QStringLiteral("#,##0"); }
    virtual QString TituloCodigo() const { return QStringLiteral("Cod."); }
    virtual QString CampoCodigo() const { return QStringLiteral("procod"); }
};

// Layout 3: layout 2 with the reference under "Ref." and the boxes and signatures after every
// address.
class TMapaSeparacaoLayout3 : public TMapaSeparacaoLayout2
{
public:
    using TMapaSeparacaoLayout2::TMapaSeparacaoLayout2;

protected:
    void ImprimeRodapeEndereco() override;
    QString TituloCodigo() const override { return QStringLiteral("Ref."); }
    QString CampoCodigo() const override { return QStringLiteral("proref"); }
};

// Layout 11: layout 3 by order: an order heading (loading, order, date, locality,
// representative, client) before each order's items, no address headings or footers, one
// boxes and signatures block after the last item.
class TMapaSeparacaoLayout11 : public TMapaSeparacaoLayout3
{
public:
    using TMapaSeparacaoLayout3::TMapaSeparacaoLayout3;

protected:
    void ImprimeCorpoMapa() override;
    void ImprimeLinhasImpressora() override;
    void ImprimeCabecalhoGrupo() override { ImprimeCabecalhoPedido(); }

    void ImprimeCabecalhoPedido();
    void TrocaPedidoMapa();
    void ImprimeRodapeAssinaturas();

    int pedidoAtual_ = 0;
};
