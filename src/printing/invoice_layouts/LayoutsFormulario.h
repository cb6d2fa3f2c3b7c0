#pragma once

#include "printing/invoice_layouts/Layout16.h"
#include "printing/invoice_layouts/LayoutNota.h"

#include <QHash>
#include <QPair>
#include <array>

// The pre-printed invoice forms with the number line at the foot (88 and 96 lines).

// Layout 13: the header down to line 15, three instalment lines from 18 whatever the count,
// items from line 23 each followed by the classification lines of its batches, the footer from
// line 57 and the number line at 83. The form's carrier is the invoice's (nftranspcod, else the
// driver nfmotcod) within its loading.
TQuadroNota QuadroLayout13();

class TLayoutNota13 : public TLayoutNota
{
public:
    TLayoutNota13();

protected:
    void AoLerSelecao() override;
    // "Classificacao: " and the classification of each batch of the current item.
    QStringList LinhasAposItem() override;

private:
    // By invoice and item line, the batches' classifications.
    QHash<QPair<int, int>, QStringList> classificacoes_;
};

// The entry of layout code 13.
void ImprimeNFLayout13(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);

// Layout 15 (and 43): the header down to line 25, up to nine instalments three by three from
// line 18, items from line 26 with the grouped lines after them, the "VV" values, the driver and
// the vehicle in the footer from line 65, and the number line at 92. A "VV" discount is told
// after the observation lines.
TQuadroNota QuadroLayout15e43();

// The plate and plate state of every invoice's vehicle (nfveicod) of the selection, by invoice
// (TLayoutNota::ConsultaSelecao; no vehicle, no row).
QString SqlVeiculoNota();

class TLayoutNota15e43 : public TLayoutNota16
{
public:
    TLayoutNota15e43();

protected:
    void AoLerSelecao() override;
    void AoAbrirItens() override;
    QStringList LinhasAntesObservacao() override { return {}; }
    QStringList LinhasAposObservacao() override { return LinhasDesconto(); }

private:
    std::unique_ptr<TQuery> motorista_;
    std::unique_ptr<TQuery> veiculo_;
};

// The entry of layout codes 15 and 43.
void ImprimeNFLayout15e43(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                          bool avisar);

// Layout 26: no margin, the header from line 1 down to 18 (ESC 3 27 after line 2, ESC 0 after
// line 8, in both modes), items from line 22 at the sale value per unit (nfivv) and times the
// quantity, no instalment rows (the order's payment plan and collection type), the discount of
// the sale values over the totals before the observation, the footer from line 60 and the
// number line at 83.
TQuadroNota QuadroLayout26();

class TLayoutNota26 : public TLayoutNota
{
public:
    TLayoutNota26();

protected:
    void AposLinhaCabecalho(int linha) override;
    void AoAbrirItens() override;
    QStringList LinhasAntesObservacao() override;

private:
    double desconto_ = 0;
};

// The entry of layout code 26.
void ImprimeNFLayout26(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);

// Layout 25: margin 8 on a 68-line form, the header from line 4 down to 18 (the delivery address
// and the producer's registration rule for "AC"), items from line 22 at the invoiced unit value
// and the sold total, no instalment rows (the order's payment plan and the first receivable
// document's payment form), the discount before the observation for every operation type, the
// footer from line 42 and the number line at 65.
TQuadroNota QuadroLayout25();

class TLayoutNota25 : public TLayoutNota
{
public:
    TLayoutNota25();

protected:
    // A form of the same rules (both addresses and the producer's registration for "AC", the
    // discount before the observation) on its own description; the "AC" registration switch read
    // from the order of the first or the last item.
    TLayoutNota25(TQuadroNota quadro, TItemPedidoNota itemDaInscricao);
    void AoLerSelecao() override;
    void AoAbrirItens() override;
    QStringList LinhasAntesObservacao() override;

private:
    TItemPedidoNota itemDaInscricao_ = TItemPedidoNota::Primeiro;
    std::unique_ptr<TQuery> documentos_;
    double desconto_ = 0;
};

// The recipient lines of layout 25's rules: name and code, CNPJ/CPF and issue date at
// `linhaNome`; street, district and postal code at `linhaRua`; city, phone, state and the state
// registration ("inscricao") at `linhaCidade`: the delivery address for "AC", the party's own for
// another type. Each line's widths in order.
QList<TLinhaLayout> LinhasDestinatarioPorTipo(int linhaNome, std::array<int, 3> nome, int linhaRua,
                                              std::array<int, 3> rua, int linhaCidade,
                                              std::array<int, 4> cidade);

// The entry of layout code 25.
void ImprimeNFLayout25(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
