/*
 * Holds the rules of an order typed on the customer-service screen, working on the order and item
 * datasets the caller passes in. NovoPedidoApoio fills the defaults of a new order and
 * CompletaInsercaoPedidoApoio adds what depends on the client and the representative, then draws
 * its code. LancaItemApoio and ExcluiItemApoio keep the order's total and line count in step with
 * the items and return the weight involved. The general discount functions answer with the reason
 * for a refusal, empty text meaning accepted. CriaCamposItensApoio prepares the item query whose
 * fields ColunasItensApoio shows.
 */
#include "crm/apoio/PedidoApoio.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrid.h"
#include "sales/ControlesPV.h"
#include "sales/FormPVLinhas.h"

#include <QDateTime>
#include <QHash>
#include <QPair>

#include <cmath>
#include <memory>

namespace {

// Gives the first column of the first row, or 0 when the statement finds no row.
double PrimeiroValor(const char *sql, int codigo)
{
    auto q = AbreConsultaSQL(QString::fromLatin1(sql), VarArrayOf({codigo}));
    return q->Eof() ? 0 : q->Fields(0).AsFloat();
}

TField &Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome));
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double QuatroCasas(double v)
{
    return std::round(v * 10000) / 10000;
}

} // namespace

// Only sets fields, so the dataset must already be in insert state.
void NovoPedidoApoio(TDataSet &pedido)
{
    Campo(pedido, "pvempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    Campo(pedido, "pvca").SetAsString(QStringLiteral("CC"));
    Campo(pedido, "pvopnfcod").SetAsInteger(213);
    Campo(pedido, "pvacompanhamento").SetAsString(QStringLiteral("N"));
    // The totals start at 0 rather than null because launching and removing items adds to and
    // subtracts from what is there.
    for (const char *zero : {"pvvt", "pvvtate", "pvvtatecar", "pvdesc", "pvfrete", "pv_seguro",
                             "pvqtdetitens", "pvqtdetitensate"})
        Campo(pedido, zero).SetAsInteger(0);
    // Both dates take the same server instant, not the workstation's clock. TipoVendaApoio later
    // derives the month from pvdlanc.
    const QDateTime agora = DataHoraServidor();
    Campo(pedido, "pvdlanc").SetAsDateTime(agora);
    Campo(pedido, "pvdprog").SetAsDateTime(agora);
}

// Answers "A" when the client has a qualifying "VE" invoice from this company dated before the
// first day of the launch month, otherwise "P". For an order launched on 15 March the limit is 1
// March, so a client whose only invoice is from 2 March still gets "P".
QString TipoVendaApoio(int cliente, int empresa, const QDateTime &lancamento)
{
    const QDate d = lancamento.date();
    const bool comprou = ExisteRegistroSQL(
        QStringLiteral("select nfnum from nf join opnf on opnftopnfcod='VE' and "
                       "opnfcod=nfopnfcod and (nfsta<>'EX') and nfparcod=:0 and nfdemi<:1 and "
                       "nfempparcod=:2 limit 1"),
        VarArrayOf({cliente, QDate(d.year(), d.month(), 1), empresa}));
    return comprou ? QStringLiteral("A") : QStringLiteral("P");
}

void CompletaInsercaoPedidoApoio(TDataSet &pedido)
{
    // An order that is only being edited is left untouched.
    if (pedido.State() != dsInsert)
        return;
    if (Campo(pedido, "pvdesc").IsNull())
        Campo(pedido, "pvdesc").SetAsFloat(0);
    // An order that already has its code stops here, so calling this again draws no second number
    // from the series.
    if (Campo(pedido, "pvcod").AsInteger() > 0)
        return;
    const int empresa = Campo(pedido, "pvempparcod").AsInteger();
    const int cliente = Campo(pedido, "pvcliparcod").AsInteger();
    if (cliente > 0) {
        const Variant cli = RetornaValorSQL(
            QStringLiteral("select cli_av_codigo,cli_cg_codigo from cli where cliparcod=:0"),
            cliente);
        // Without a cli record the two codes keep whatever the order already holds.
        if (cli.IsArray()) {
            Campo(pedido, "pv_av_codigo").SetValue(cli[0]);
            Campo(pedido, "pv_cg_codigo").SetValue(cli[1]);
        }
        // A sale type already filled in is respected; only an empty one is worked out.
        if (Campo(pedido, "pv_tipo_venda").AsString().isEmpty())
            Campo(pedido, "pv_tipo_venda")
                .SetAsString(
                    TipoVendaApoio(cliente, empresa, Campo(pedido, "pvdlanc").AsDateTime()));
    }
    // The supervisor is looked up from the order's representative; with none registered, or code
    // 0, pvsupparcod is not changed.
    const Variant supervisor =
        RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where rcaparcod=:0"),
                        Campo(pedido, "pvparcod").AsInteger());
    if (!supervisor.IsNull() && supervisor.AsInteger() > 0)
        Campo(pedido, "pvsupparcod").SetAsInteger(supervisor.AsInteger());
    // The company's own series (every name draws from the one order series).
    Campo(pedido, "pvcod")
        .SetAsInteger(
            RetornaValorSQL(QStringLiteral("select nextval(cast('seq_pv' || :0 as regclass))"),
                            empresa)
                .AsInteger());
}

// A user without a row has a discount of 0.
double DescontoUsuarioApoio(int usuario)
{
    return PrimeiroValor("select usu_desconto from usu where usufunparcod=:0", usuario);
}

double DescontoCategoriaRCAApoio(int rca)
{
    return PrimeiroValor("select crdesc from cr join rca on crcod=rcacrcod where rcaparcod=:0",
                         rca);
}

// Combines values already loaded and runs no query: the product's side comes from dados, the
// limits of the user and of the representative from contexto. Only the channel and the user
// ceiling flag are fixed here.
TRegrasItemPV RegrasItemApoio(const TDadosProdutoPV &dados, const TContextoItemApoio &contexto)
{
    TRegrasItemPV r;
    r.Canal = QStringLiteral("TL");
    r.TetoDescontoUsuario = true;
    r.DescontoUsuario = contexto.DescontoUsuario;
    r.DescontoProduto = dados.DescontoProduto;
    r.DescontoCategoriaRCA = contexto.DescontoCategoriaRCA;
    r.DescontoCategoriaUsuario = contexto.DescontoCategoriaAgente;
    r.Promocao = dados.Promocao;
    r.TemComissao = dados.TemComissao;
    r.TemTributacao = dados.TemTributacao;
    return r;
}

double LancaItemApoio(TDataSet &pedido, TDataSet &itens, const TLinhaPedidoApoio &l)
{
    TField &total = Campo(pedido, "pvvt");
    const double peso = l.Dados.PesoBruto;
    double variacaoPeso = 0;
    if (itens.Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                     VarArrayOf({l.Produto, l.Embalagem}))) {
        // The old quantity and price must be taken out of the total before the fields are
        // overwritten below; afterwards they are gone.
        const double antiga = Campo(itens, "pviqtde").AsFloat();
        variacaoPeso -= antiga * peso;
        total.SetAsFloat(total.AsFloat() - antiga * Campo(itens, "pvivvate").AsFloat());
        itens.Edit();
    } else {
        itens.Append();
        // Only a new line raises the count; a replaced one is already in it.
        TField &qtdeItens = Campo(pedido, "pvqtdetitens");
        qtdeItens.SetAsInteger(qtdeItens.AsInteger() + 1);
    }
    Campo(itens, "pviprocod").SetAsInteger(l.Produto);
    Campo(itens, "pviuvessegcod").SetAsInteger(l.Embalagem);
    LinhasPV::DefinePreco(Campo(itens, "pvivv"), l.Valor);
    LinhasPV::DefinePreco(Campo(itens, "pvivvate"), l.Venda);
    LinhasPV::DefinePreco(Campo(itens, "pvi_val_vendido"), l.Venda);
    Campo(itens, "pviuveun").SetAsString(l.Dados.Unidade);
    Campo(itens, "pviuvemult").SetAsFloat(l.Dados.Multiplicador);
    Campo(itens, "pviqtde").SetAsFloat(l.Qtde);
    Campo(itens, "pvi_qtde_bon").SetAsFloat(l.QtdeBonificada);
    Campo(itens, "pvipopcod").SetAsInteger(l.Promocao);
    // The names follow the positions of Dados.Custos, from pvivcre at 0 to pvivccb at 4.
    const char *custos[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
    for (int i = 0; i < 5; ++i)
        Campo(itens, custos[i]).SetAsFloat(l.Dados.Custos[i]);
    // The price is read back from the item instead of taken from l.Venda, so the total uses the
    // value the field really holds after DefinePreco.
    LinhasPV::DefineMoeda(total, total.AsFloat() + l.Qtde * Campo(itens, "pvivvate").AsFloat());
    itens.Post();
    return variacaoPeso + l.Qtde * peso;
}

// Returns the weight taken out as a positive amount, where LancaItemApoio returns a signed change.
// If the line is not found nothing changes and the result is 0.
double ExcluiItemApoio(TDataSet &pedido, TDataSet &itens, int produto, int embalagem,
                       double pesoEmbalagem)
{
    if (!itens.Locate(QStringLiteral("pviprocod;pviuvessegcod"), VarArrayOf({produto, embalagem})))
        return 0;
    // Quantity and price are read while the cursor is on the line, since after Delete it no longer
    // stands there.
    const double qtde = Campo(itens, "pviqtde").AsFloat();
    TField &total = Campo(pedido, "pvvt");
    LinhasPV::DefineMoeda(total, total.AsFloat() - qtde * Campo(itens, "pvivvate").AsFloat());
    TField &qtdeItens = Campo(pedido, "pvqtdetitens");
    qtdeItens.SetAsInteger(qtdeItens.AsInteger() - 1);
    itens.Delete();
    return QuatroCasas(qtde) * QuatroCasas(pesoEmbalagem);
}

TTotaisApoio TotaisApoio(TDataSet &pedido, TDataSet &itens)
{
    const TTotaisPV t = RecalculaTotaisPedidoPV(pedido, itens);
    // The values are filled by position, so they must follow the field order of TTotaisApoio.
    return {t.Bruto, t.Percentual, t.TemPercentual};
}

QString DescontoGeralPercentualApoio(TDataSet &pedido, TDataSet &itens, double percentual)
{
    // An order without items accepts any percentage and just has its discount reset to 0;
    // DescontoGeralValorApoio refuses in the same situation.
    if (itens.IsEmpty()) {
        Campo(pedido, "pvdesc").SetAsFloat(0);
        return {};
    }
    // Refused before any field is written, so the order keeps its previous discount.
    if (percentual >= 100)
        return QStringLiteral("Só é possível conceder um desconto menor que 100%");
    const double tabela = TotaisApoio(pedido, itens).Tabela;
    // The discount is rounded to cents before it is stored and spread over the lines: 7% of 150.30
    // is 10.521, so 10.52 is used for both.
    const double valor = ArredondaDuasCasas(percentual * tabela / 100);
    LinhasPV::DefineMoeda(Campo(pedido, "pvdesc"), valor);
    RateiaDescontoGeralPV(pedido, itens, tabela, valor, percentual);
    return {};
}

// Works the other way round: the amount is already in pvdesc and the percentage is derived from
// it. The percentual argument is written only when the discount is accepted.
QString DescontoGeralValorApoio(TDataSet &pedido, TDataSet &itens, double &percentual)
{
    if (itens.IsEmpty())
        return QStringLiteral("Não há nenhum valor a ser descontado");
    const double valor = Campo(pedido, "pvdesc").AsFloat();
    double tabela = 0;
    // Adds up quantity times list price (pvivv), not the sale price in pvivvate, so a discount
    // already spread over the sale prices does not shrink the base.
    LinhasPV::ParaCadaLinha(itens, [&] {
        tabela += Campo(itens, "pviqtde").AsFloat() * Campo(itens, "pvivv").AsFloat();
    });
    // In cents: a sum of lines is no exact number, and a discount of the whole order must not
    // pass by a binary trace.
    tabela = ArredondaDuasCasas(tabela);
    // The comparison is strict, so a discount equal to the whole order is refused. For a discount
    // of zero or more it also ensures that the division below has a positive divisor.
    if (!(tabela > valor))
        return QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido");
    // A discount of 25.00 on 200.00 gives 12.5.
    percentual = valor / tabela * 100;
    RateiaDescontoGeralPV(pedido, itens, tabela, valor, percentual);
    return {};
}

void CriaCamposItensApoio(TQuery &itens, TUpdateSQL &us)
{
    // These are the columns handed over for the item update commands. Calculated fields such as
    // ProDes and qtde_vend are left out, as they exist only in the dataset; a new stored column
    // has to be added here.
    MontaComandosItensPV(us, {"pvipvempparcod",
                              "pvipvcod",
                              "pviprocod",
                              "pviuvessegcod",
                              "pviuveun",
                              "pviuvemult",
                              "pviqtde",
                              "pvi_qtde_bon",
                              "pviqtdeate",
                              "pviqtdeatecar",
                              "pvivv",
                              "pvivvate",
                              "pvi_val_vendido",
                              "pvivcre",
                              "pvivcfi",
                              "pvivcme",
                              "pvivcmf",
                              "pvivccb",
                              "pvipopcod",
                              "pvicecod",
                              "pvicrcecrcod",
                              "pvicrceperccom",
                              "pvicrcepercdesc",
                              "pvicrcepercded",
                              "pvicrcepercinter",
                              "pvicrcepercmin",
                              "pvicrcecarencia",
                              "pvialtcrcecrcod",
                              "pvialtcrceperccom",
                              "pvialtcrcepercdesc",
                              "pvialtcrcepercded",
                              "pvialtcrcepercinter",
                              "pvialtcrcepercmin",
                              "pvialtcrcecarencia",
                              "pvicrtcperccom",
                              "pvicrtcpercdesc",
                              "pvicrtcpercded"});
    // Codes show with leading zeros up to eight digits: 123 appears as 00000123.
    for (const char *codigo : {"pvipvempparcod", "pvipvcod", "pviprocod"})
        itens.AddField(QString::fromLatin1(codigo), ftInteger)
            .SetDisplayFormat(QStringLiteral("00000000"));
    for (const char *valor : {"pvivv", "pvivvate"})
        itens.AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The size matches the varchar(254) of the cast in the description query below.
    itens.AddCalcField(QStringLiteral("ProDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    itens.AddCalcField(QStringLiteral("qtde_vend"), ftFloat);
    CamposCalculadosDinheiroPV(itens, {{"ValorTotal", "Vl. Total"},
                                       {"VlTotalAte", "Vl. Total Ate."},
                                       {"ValorUnit", "Vl. Unit."},
                                       {"Desconto", "Desc(R$)"},
                                       {"DescontoPerc", "Desc(%)"}});
    // The handler keeps a shared pointer, so the cache outlives this function and lasts as long as
    // the handler does.
    auto descricoes = std::make_shared<QHash<QPair<int, int>, QString>>();
    itens.OnCalcFields = [descricoes](TDataSet &d) {
        const QPair<int, int> chave{Campo(d, "pviprocod").AsInteger(),
                                    Campo(d, "pviuvessegcod").AsInteger()};
        // Calculated fields are worked out again and again for the same rows, so each product and
        // packaging pair is queried only once. A pair with no description is kept as empty text
        // and is not looked up again either.
        auto achado = descricoes->constFind(chave);
        if (achado == descricoes->cend()) {
            auto q = AbreConsultaSQL(
                QStringLiteral("select cast(segdes||' '||ssegdes as varchar(254)) from pro join "
                               "seg on prosegcod=segcod join uve on procod=uveestprocod join sseg "
                               "on uvessegcod=ssegcod where procod=:0 and uvessegcod=:1"),
                VarArrayOf({chave.first, chave.second}));
            achado = descricoes->insert(chave, q->Eof() ? QString() : q->Fields(0).AsString());
        }
        Campo(d, "ProDes").SetAsString(*achado);
        CalculaValoresItemPV(d);
        // The quantity sold leaves out the bonus units: 12 ordered with 2 of them as bonus give
        // 10.
        Campo(d, "qtde_vend")
            .SetAsFloat(Campo(d, "pviqtde").AsFloat() - Campo(d, "pvi_qtde_bon").AsFloat());
    };
}

void ColunasItensApoio(TDBGrid &grade)
{
    // ProDes and the calculated money columns exist only after CriaCamposItensApoio has run on the
    // query behind the grid, and the names must match the ones created there.
    AdicionaColunas(grade, {{"pviprocod", "Código"},
                            {"ProDes", "Descrição"},
                            {"ValorUnit", "Vl. Unit."},
                            {"pvivv", "Valor Tab."},
                            {"Desconto", "Desc(R$)"},
                            {"DescontoPerc", "Desc(%)"},
                            {"pvivvate", "Valor Un. Ate"},
                            {"pviqtde", "Qtde. Ped"},
                            {"pviqtdeate", "Qtde. Ate"},
                            {"ValorTotal", "Vl. Total"},
                            {"VlTotalAte", "Vl. Total Ate."}});
}
