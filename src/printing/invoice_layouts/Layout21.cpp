/*
 * Prints layout 20's form with a block of baskets ahead of the ordinary items. `AoLerSelecao`
 * reads the baskets of all selected invoices at once; for each invoice `AoAbrirItens` narrows them
 * down, notes their codes and counts the component items. `ItemProprio` uses those codes to tell
 * components from ordinary items, the two counting methods report the lines needed, and
 * `ImprimeListasProprias` prints each basket with its components. The basket query and the set of
 * codes are the shared state, so the selection has to be read before an invoice's items are
 * opened, and both before anything is printed.
 */
#include "printing/invoice_layouts/Layout21.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout21 {

using namespace segmentos_nota;

// The basket of the order line an item comes from (0: none).
const char *const ColunaCesta =
    "coalesce((select max(pvi_cesta_id) from pvi where pvipvcod=nfippcod and "
    "pvipvempparcod=nfinfempparcod and pviprocod=nfipprocod and pviuvecod=nfiuvecod),0) as cesta";

// Per invoice and basket of its items: the basket's register, the total of its items and the
// issuer's state.
const char *const SqlCestas =
    "select nf.nfcod as chavenota,cesta_id,cesta_descricao,cesta_cst,cesta_aliq_icmse,"
    "cesta_cfope,cesta_aliq_icmsi,cesta_cfopi,sum(nfivt) as total,(select munufsigla from par "
    "join mun on parmuncod=muncod where parcod = nf.nfempparcod) as ufemitente from nf join nfi "
    "on nfinfcod = nf.nfcod and nfinfnum = nf.nfnum and nfinfserie = nf.nfserie and nfinfparcod "
    "= nf.nfparcod and nfinfempparcod = nf.nfempparcod join cesta on cesta_id = nfi_cesta_id "
    "where nf.nfcod in (select unnest(cast(:0 as integer[]))) group by nf.nfcod,cesta_id order "
    "by 1,2";

} // namespace layout21
} // namespace

// Changes a copy of layout 20's description, so layout 20 itself is not affected. The table names
// "cesta" and "itemcesta" added here are the keys the printing methods pass to the engine.
TQuadroNota QuadroLayout21()
{
    using namespace segmentos_nota;
    TQuadroNota quadro = QuadroLayout20();
    quadro.Codigo = 21;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout21");
    quadro.Descricao.Nome = QStringLiteral("layout21");
    // the frame's text file: no page heads, form feeds or print state there
    quadro.Gravacao = TGravacaoNota::SoImpressora;
    // Takes back what layout 20 set up for the file through `PaginasTambemNoArquivo`.
    quadro.InicioPaginaArquivo.clear();
    quadro.SaltoAposNotaArquivo = false;
    quadro.SaltoQuebraArquivo = false;
    // the exit date and time for every operation
    for (TLinhaLayout &linha : quadro.Descricao.Tabelas[QStringLiteral("cabecalho")])
        for (TSegmento &segmento : linha.Segmentos)
            if (segmento.Condicao == QLatin1String("saidacomhora"))
                segmento.Condicao.clear();
    // Adds the `cesta` column that `Cesta()` reads from each item; without it the components could
    // not be told apart.
    quadro.SqlItens = SqlItensLayout19(QString::fromLatin1(layout21::ColunaCesta));
    quadro.ListasAntesDosItens = true;
    // The segments have the widths of layout 20's item row, so basket quantity, unit value and
    // total fall in the same columns as those of the ordinary items.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("cesta"),
        {Linha(33, {V("cesta_id", 8, 'e'), V("cesta_descricao", 61, 'e'), V("cesta_cfop", 7, 'c'),
                    V("cesta_cst", 9, 'c'), Txt(QStringLiteral("UN"), 4, 'e', true),
                    V("cesta_qtde", 10, 'd'), V("cesta_unitario", 14, 'd'),
                    V("cesta_total", 16, 'd'), V("cesta_icms", 5, 'd')})});
    quadro.Descricao.Tabelas.insert(QStringLiteral("itemcesta"),
                                    {Linha(33, {Item("nfipprocod", 8), Item("prodes", 61)})});
    return quadro;
}

TLayoutNota21::TLayoutNota21() : TLayoutNota20(QuadroLayout21()) {}

// One query covers the whole selection, with a row per invoice and basket; `AoAbrirItens` later
// filters it instead of querying again for each invoice. The member owns the result for the rest
// of the run.
void TLayoutNota21::AoLerSelecao()
{
    cestas_ = ConsultaSelecao(QString::fromLatin1(layout21::SqlCestas));
}

// The order matters: the baskets are filtered, their codes collected, and only then are the items
// counted, because `ItemProprio` looks the codes up. With baskets 3 and 7 on the invoice and items
// of baskets 3, 3, 7, 9 and 0, `componentes_` becomes 3.
void TLayoutNota21::AoAbrirItens()
{
    FiltraNota(*cestas_, Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger());
    cestasDaNota_.clear();
    for (cestas_->First(); !cestas_->Eof(); cestas_->Next())
        cestasDaNota_.insert(cestas_->FieldByName(QStringLiteral("cesta_id")).AsInteger());
    // Set back for every invoice, or the components of the previous one would be counted again.
    // The loop leaves the items at their end.
    componentes_ = 0;
    for (Itens().First(); !Itens().Eof(); Itens().Next())
        if (ItemProprio())
            ++componentes_;
}

// When several order lines match an item, the query's max() picks the highest basket code, and
// coalesce turns no match into 0.
int TLayoutNota21::Cesta()
{
    return Itens().FieldByName(QStringLiteral("cesta")).AsInteger();
}

// Compares two sources: the item's basket comes from its order line, the set of codes from the
// basket recorded on the invoice's items.
bool TLayoutNota21::ItemProprio()
{
    // an item of a basket the invoice does not carry prints as an ordinary item
    return Cesta() > 0 && cestasDaNota_.contains(Cesta());
}

int TLayoutNota21::LinhasAdicionais()
{
    return int(cestasDaNota_.size());
}

// Must agree with what `ImprimeListasProprias` prints: a line per basket and a line per component.
// Two baskets with three components make 5.
int TLayoutNota21::LinhasListasProprias() const
{
    return int(cestasDaNota_.size()) + componentes_;
}

// Relies on the filter `AoAbrirItens` left on the basket query, so only the current invoice's
// baskets are walked.
void TLayoutNota21::ImprimeListasProprias()
{
    // one block per basket: its line, then its components in the items' order
    for (cestas_->First(); !cestas_->Eof(); cestas_->Next()) {
        const int cesta = cestas_->FieldByName(QStringLiteral("cesta_id")).AsInteger();
        // Each row is tested for room on its own, so a basket may be split between two pages.
        Encaixa(true);
        ImprimeCesta();
        // The items are gone through once per basket, which groups the components whatever their
        // order: items of baskets 3, 7, 3 print as 3, 3 under the first and 7 under the second.
        for (Itens().First(); !Itens().Eof(); Itens().Next())
            if (ItemProprio() && Cesta() == cesta) {
                Encaixa(true);
                ImprimeItemCesta();
            }
    }
}

// Defines all the values the "cesta" table reads and prints it last, since a value defined after
// the print would miss this basket's row.
void TLayoutNota21::ImprimeCesta()
{
    const TDataSet &cesta = *cestas_;
    const auto campo = [&cesta](const char *nome) -> const TField & {
        return cesta.FieldByName(QString::fromLatin1(nome));
    };
    // the rate and CFOP within the state when the issuer's state is the recipient's
    const bool mesmoEstado =
        campo("ufemitente").AsString().trimmed() ==
        Cliente().FieldByName(QStringLiteral("munufsigla")).AsString().trimmed();
    const TField &cfop = campo(mesmoEstado ? "cesta_cfope" : "cesta_cfopi");
    const TField &icms = campo(mesmoEstado ? "cesta_aliq_icmse" : "cesta_aliq_icmsi");
    // The count belongs to the invoice, not to the basket, so every basket line of one invoice
    // shows the same quantity. A basket total of 300 with a count of 10 gives a unit value of 30.
    const double quantidade = Selecao().FieldByName(QStringLiteral("nf_qtde_cestas")).AsFloat();
    const double total = campo("total").AsFloat();
    const QString valores = QStringLiteral("#,##0.00");
    TMotorLayout &motor = Motor();
    motor.DefineValor(QStringLiteral("cesta_id"),
                      FormatFloat(QStringLiteral("#0000"), campo("cesta_id").AsFloat()));
    motor.DefineValor(QStringLiteral("cesta_descricao"), campo("cesta_descricao").AsString());
    motor.DefineValor(QStringLiteral("cesta_cfop"), cfop.AsString());
    motor.DefineValor(QStringLiteral("cesta_cst"), campo("cesta_cst").AsString());
    motor.DefineValor(QStringLiteral("cesta_qtde"),
                      FormatFloat(QStringLiteral("#000"), quantidade));
    // no basket count: no unit value
    motor.DefineValor(QStringLiteral("cesta_unitario"),
                      quantidade != 0 ? FormatFloat(valores, total / quantidade) : QString());
    motor.DefineValor(QStringLiteral("cesta_total"), FormatFloat(valores, total));
    // A rate that is null prints blank, while a rate of 0 prints as "00".
    motor.DefineValor(QStringLiteral("cesta_icms"),
                      icms.IsNull() ? QString()
                                    : FormatFloat(QStringLiteral("#00"), icms.AsFloat()));
    motor.ImprimeTabela(QStringLiteral("cesta"));
}

// The row shows only code and description, yet the component's quantity is still added to the
// running quantity. The basket line adds none, so goods are counted by component.
void TLayoutNota21::ImprimeItemCesta()
{
    Motor().ImprimeTabela(QStringLiteral("itemcesta"));
    AdicionaQuantidade(Itens().FieldByName(QStringLiteral("nfiqtde")).AsFloat());
}

void ImprimeNFLayout21(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota21 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
