/*
 * Posts one received item to stock as up to three statements: the movement, the pending quantity
 * if there is one, and an update of the product's est row for the company. EntradaEstoqueDaNota
 * gathers what the invoice's items have in common, and LancaEstoqueItemEntrada is then called with
 * it for each item. The fiscal operation and the flags in TEntradaEstoque decide which est columns
 * are written. With a batch the statements are queued in that order; without one each runs at
 * once. The unit costs worked out on the way are returned to the caller.
 */
#include "receiving/EstoqueItemEntrada.h"

#include "core/data/ConsultaPreparada.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Variant.h"
#include "products/PoliticaCusto.h"

#include <QList>

namespace entrada {

namespace {

const QString HistoricoEntrada = QStringLiteral("LANCAMENTO ENTRADA DE MERCADORIA");

} // namespace

// Reads the current row of `nf` and keeps only the address of `opnf`, which must outlive the
// result. UltimaEntrada, FornecedorCustos, Taxas, CreditoICMSEfetivo and CustosUnitarios are not
// set here, so a caller that needs them sets them before posting items.
TEntradaEstoque EntradaEstoqueDaNota(const TDataSet &nf, const RegistroOpnf &opnf,
                                     const QDate &data, const QString &origem)
{
    const auto campo = [&nf](const char *nome) -> TField & {
        return nf.FieldByName(QString::fromLatin1(nome));
    };
    TEntradaEstoque e;
    e.Opnf = &opnf;
    e.Empresa = campo("nfempparcod").AsInteger();
    e.Numero = campo("nfnum").AsInteger();
    e.Serie = campo("nfserie").AsString();
    e.Fornecedor = campo("nfparcod").AsInteger();
    e.Data = data;
    e.Origem = origem;
    e.Usuario = Sessao.CodigoUsuario;
    return e;
}

TCustosUnitariosEntrada LancaEstoqueItemEntrada(TDataSet &item, const TEntradaEstoque &e,
                                                double qtdePendente, TCommandBatch *lote)
{
    const RegistroOpnf &opnf = *e.Opnf;
    const auto campo = [&item](const char *nome) -> TField & {
        return item.FieldByName(QString::fromLatin1(nome));
    };
    const auto valor = [&campo](const char *nome) { return campo(nome).AsFloat(); };
    const auto executa = [lote](const QString &sql, const Variant &valores) {
        if (lote)
            lote->Add(sql, valores);
        else
            ExecutaSQLPreparado(sql, valores);
    };
    const int produto = campo("nfiprocod").AsInteger();
    // The first eight arguments, :0 to :7, of both stock functions; adding or moving one here
    // shifts the placeholders of both calls.
    const QList<Variant> comuns{e.Empresa,
                                produto,
                                campo("nfiuvecod").Value(),
                                campo("nfiuvedes").AsString(),
                                campo("nfiuveun").AsString(),
                                valor("nfiuvemult"),
                                opnf.Natureza,
                                opnf.Status};
    QList<Variant> mv = comuns;
    // Fills :8 to :15. The quantity goes in the item's own unit, since the multiplier is already
    // passed as :5.
    mv << valor("nfiqtde") << e.Origem << HistoricoEntrada << e.Numero << e.Usuario << e.Fornecedor
       << opnf.Codigo << QStringLiteral("ENTRADA MERCADORIA");
    executa(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                           "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as "
                           "text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                           "text),:11,:12,:13,:14,cast(:15 as text))"),
            VarArrayOf(mv));
    // A zero or negative pending quantity records nothing. The five values added below fill :8 to
    // :12.
    if (qtdePendente > 0) {
        QList<Variant> pend = comuns;
        pend << qtdePendente << e.Origem << HistoricoEntrada << e.Numero << e.Usuario;
        executa(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as "
                               "text),cast(:4 as text),cast(:5 as numeric),cast(:6 as "
                               "text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                               "text),cast(:10 as text),:11,:12)"),
                VarArrayOf(pend));
    }

    // The stock row: one bound statement, its columns chosen by the operation only.
    const double qtde = valor("nfiqtde");
    // The quantity in stock units, used for the est quantities and as the divisor of unit values:
    // 10 boxes of 12 give 120, so an nfivl of 600 becomes 5.0000 per unit.
    const double q = qtde * valor("nfiuvemult");
    // Assigning the column to itself changes nothing, but it lets each later column start with a
    // comma and keeps the statement valid when none is added.
    QString sql = QStringLiteral("update est set estappcod = estappcod");
    QList<Variant> valores;
    // Stores the value and returns the placeholder of its position, the first being ":0", so the
    // text and the list stay in step whichever columns are chosen.
    const auto parametro = [&](const Variant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    const auto coluna = [&](const char *nome, const Variant &v) {
        sql +=
            QStringLiteral(", ") + QString::fromLatin1(nome) + QStringLiteral(" = ") + parametro(v);
    };
    const auto numero = [](double v) { return Variant(RoundTo(v, -4)); };
    // A zero quantity or multiplier gives 0 instead of a division by zero.
    const auto porUnidade = [&](double v) { return numero(q != 0 ? v / q : 0); };
    // Identifies the last entry. It is called from two places, but each requires a different
    // UltimaEntrada, so the columns are not assigned twice in one update, which SQL rejects.
    const auto identidade = [&] {
        coluna("estdtultentr", Variant(e.Data));
        coluna("estnfultentr", e.Numero);
        coluna("estforparcodultentr", e.Fornecedor);
        coluna("estserieultentr", e.Serie);
        coluna("estqtdeultentr", numero(q));
    };
    const QString tipo = opnf.TipoOperacao;
    if (opnf.Status == QLatin1String("G") || opnf.Status == QLatin1String("GC")) {
        // Received goods leave the quantity on order only when the operation checks orders.
        if (opnf.ConsistePedido)
            sql += QStringLiteral(", estqtdecompra = estqtdecompra - cast(") +
                   parametro(numero(q)) + QStringLiteral(" as numeric)");
        if (tipo != QLatin1String("AJ") && tipo != QLatin1String("PA")) {
            // Types "AJ" and "PA" do not reach this, so they add no blocked quantity. The coalesce
            // makes a null count as 0; without it the sum would stay null.
            sql += QStringLiteral(", estqtdebloq = coalesce(estqtdebloq, 0) + cast(") +
                   parametro(numero(q)) + QStringLiteral(" as numeric)");
            if (e.UltimaEntrada == TEntradaEstoque::TUltimaEntrada::ComBloqueio)
                identidade();
        }
    }
    // Keeps its initial values when the operation does not calculate cost, and is returned like
    // that.
    TCustosUnitariosEntrada unitarios;
    if (opnf.CalculaCusto) {
        // Does not depend on the status test above, unlike the ComBloqueio case: here calculating
        // cost is enough.
        if (e.UltimaEntrada == TEntradaEstoque::TUltimaEntrada::ComCustos)
            identidade();
        coluna("estvlnfultentr", porUnidade(valor("nfivl")));
        coluna("estvldescultentr", porUnidade(valor("nfivldesc")));
        // Rates held by the caller are passed on only together with a supplier code above zero;
        // otherwise the object is built without them.
        TFPECusto custo = e.FornecedorCustos > 0 && e.Taxas
                              ? TFPECusto(produto, e.FornecedorCustos, *e.Taxas)
                              : TFPECusto(produto, e.FornecedorCustos);
        // The object takes the line's totals with its quantity and multiplier, so all of them are
        // set before any unit value is asked for.
        custo.VlMercadoria = valor("nfivl");
        custo.Qtde = qtde;
        custo.UveMult = valor("nfiuvemult");
        custo.VlFrete = valor("nfivlfrete");
        custo.VlIPI = valor("nfivlipi");
        custo.VlST = valor("nfivlicmsst");
        custo.VlOutrasDesp = valor("nfivloutrasdesp");
        custo.VlDespNRat = valor("nfivldespnrat");
        custo.VlSeguro = valor("nfivlseguro");
        custo.VlOutrasDespForn = valor("nfivloutrasdespforn");
        // Rounded once to four decimals, so the est row and the caller receive the same figures.
        unitarios = {RoundTo(custo.FreteUnitario(), -4), RoundTo(custo.IPIUnitario(), -4),
                     RoundTo(custo.STUnitario(), -4), RoundTo(custo.OutrasDespUnitario(), -4),
                     RoundTo(custo.OutrasDespFornUnitario(), -4)};
        coluna("estvlfreteultentr", unitarios.Frete);
        coluna("estvlipiultentr", unitarios.IPI);
        coluna("estvlstultentr", unitarios.ST);
        coluna("estvloutrosultentr", unitarios.OutrasDespesas);
        coluna("estvloutrosdespfornultentr", unitarios.OutrasDespesasFornecedor);
        coluna("estperccredicmsultentr", numero(valor("nfialiqicms")));
        coluna("estvlcredicmsultentr", porUnidade(valor("nfivlicms")));
        if (e.CreditoICMSEfetivo) {
            coluna("estperccredicmsefetultentr", numero(valor("nfialiqicmsefet")));
            // Per unit of stock, as every other last-entry value.
            coluna("estvlcredicmsefetultentr", porUnidade(valor("nfivlicmsefet")));
        }
        // PIS and COFINS share one column; they are added first and rounded once, so 1.65 and 7.60
        // are stored as 9.25.
        coluna("estperccredpiscofinsultentr", numero(valor("nfialiqpis") + valor("nfialiqcofins")));
        coluna("estvlcredpiscofinsultentr", porUnidade(valor("nfivlpis") + valor("nfivlcofins")));
        // The purchase and real costs are divided by the stock quantity like the other values, so
        // the item's columns are taken as line totals.
        if (e.CustosUnitarios) {
            coluna("estperccredipiultentr", numero(valor("nfialiqipi")));
            coluna("estvlcredipiultentr", porUnidade(valor("nfivlipi")));
            coluna("estcustocompra", porUnidade(valor("nficustocompra")));
            coluna("estcustoreal", porUnidade(valor("nficustoreal")));
        }
    }
    // The number of values before this point varies, so the filter takes its placeholders from
    // `parametro` too: with no optional column they are :0 and :1.
    sql += QStringLiteral(" where estprocod = ") + parametro(produto);
    sql += QStringLiteral(" and estempparcod = ") + parametro(e.Empresa);
    executa(sql, VarArrayOf(valores));
    return unitarios;
}

} // namespace entrada
