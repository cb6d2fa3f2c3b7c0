/*
 * Sums the current company's invoiced sales and approved orders, in total and for individuals, and
 * prints the sums with their percentages and a forecast. The print button drives it: LeTotais runs
 * four aggregate statements, the click stores their result in Totais, and RvSystem1Print draws
 * from that field without querying again. Totais must therefore be filled before the canvas
 * callback runs.
 */
#include "reports/FormRelTotalVenCPF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/printing/DMImpressao.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ToolBar.h"
#include "reports/DesenhoRave.h"

#include <QGridLayout>

QPointer<TFormRelTotalVenCPF> FormRelTotalVenCPF;

namespace {

// Sales operations ("VE") of kind "NF" in the statuses "GC" and "C".
const QString OperacaoVenda = QStringLiteral(
    "join opnf on opnfesp='NF' and opnftopnfcod='VE' and opnfsta in ('GC','C') and ");
// Continues the ON clause of a join with par, hence the leading blank and the "and". A CPF has 11
// digits and a CNPJ 14, so the length tells them apart; a null number fails the comparison and is
// left out.
const QString Individuo = QStringLiteral(" and length(parcnpjcpf)<=11");

double Soma(const QString &sql, const Variant &parametros)
{
    return RetornaValorSQL(sql, parametros).AsFloat();
}

// The share of `parte` in `base` in percent; 0 for a base of 0.
QString Participacao(double parte, double base)
{
    // A part of 50 in a base of 200 gives 25 with two decimals.
    return FormatFloat(QStringLiteral("#,##0.00"), base == 0 ? 0 : parte / base * 100) +
           QStringLiteral(" %");
}

} // namespace

TFormRelTotalVenCPF::TFormRelTotalVenCPF(QWidget *parent)
    : TFormRelPlano(
          parent, QStringLiteral("FormRelTotalVenCPF"),
          QStringLiteral("Reltório Total de Vendas para CPF"), true,
          {{QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"), QStringLiteral("Imprimir")}})
{
    resize(420, 150);
    // The list above has a single button, so index 0 is the print button; an entry put before it
    // would shift this index.
    tbImprimir = Botoes.at(0);
    GroupBox1->setFlat(true);
    Grade()->addWidget(PeriodoPlano(GroupBox1, DtmI, DtmF), 0, 0);
    tbImprimir->OnClick = {this, &TFormRelTotalVenCPF::tbImprimirClick};
    OnShow = {this, &TFormRelTotalVenCPF::FormShow};
    OnDestroy = {this, &TFormRelTotalVenCPF::FormDestroy};
}

void TFormRelTotalVenCPF::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFormRelTotalVenCPF::FormDestroy(QObject *)
{
    // Cleared only when it points to this instance, so destroying one form does not drop the
    // reference to another.
    if (FormRelTotalVenCPF == this)
        FormRelTotalVenCPF = nullptr;
}

TTotaisVenCPF TFormRelTotalVenCPF::LeTotais() const
{
    // The order is that of the placeholders :0, :1 and :2 in the invoice statement.
    const Variant nota = VarArrayOf({DtmI->Date(), DtmF->Date(), Sessao.CodigoEmpresa});
    // All conditions stand in the ON clause, without a WHERE, so that the join with par can be
    // appended for individuals. The cast drops the time of day, which keeps invoices of the last
    // day's afternoon inside the period.
    const QString notas = QStringLiteral("select sum(nfvc) from nf ") + OperacaoVenda +
                          QStringLiteral("opnfcod=nfopnfcod and cast(nfdlan as date) between :0 "
                                         "and :1 and nfempparcod=:2 and nfsta<>'EX' and nfcod>0 ");
    // Orders ignore the period on screen: the company is the only bound value, here as :0.
    const QString pedidos = QStringLiteral("select sum(pvvtate) from pv ") + OperacaoVenda +
                            QStringLiteral("opnfcod=pvopnfcod and pvsta in ('AA','MT','FN','MP') "
                                           "and pvempparcod=:0 ");
    TTotaisVenCPF t;
    t.Faturado = Soma(notas, nota);
    t.FaturadoCPF = Soma(notas + QStringLiteral("join par on nfparcod=parcod") + Individuo, nota);
    t.Pedidos = Soma(pedidos, Sessao.CodigoEmpresa);
    t.PedidosCPF = Soma(pedidos + QStringLiteral("join par on pvcliparcod=parcod") + Individuo,
                        Sessao.CodigoEmpresa);
    return t;
}

void TFormRelTotalVenCPF::tbImprimirClick(QObject *)
{
    Totais = LeTotais();
    TDMImpressao impressao;
    impressao.ExecutarRvSystemA4(QPageLayout::Landscape,
                                 [this](TReportCanvas &canvas) { RvSystem1Print(canvas); });
}

void TFormRelTotalVenCPF::RvSystem1Print(TReportCanvas &canvas)
{
    TDesenhoRave d(canvas, 22, 28.0);
    const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
    // The header captures locals by reference, so it is valid only while this method runs.
    d.Cabecalho = [&] {
        d.Separador();
        d.Texto(QStringLiteral("Relatório Total de Vendas para CPF"), 0.3, e, 10, true);
        d.Texto(DataExtensoEmpresaRave(), 28.2, dir, 10, false, true, 40);
        d.Texto(d.TextoPagina(), 28.0, dir, 10, false, true, 15);
        d.Linha();
        d.Separador(true);
    };
    // a line of the body: the label, its amount and, when given, the share
    const auto linha = [&](const QString &rotulo, double valor, const QString &participacao) {
        d.Texto(rotulo, 0.3, e, 10, true);
        // the amount unpadded: blanks on its white background would cover the label's end
        d.Texto(FormatFloat(QStringLiteral("#,##0.00"), valor), 15.0, dir, 10, false);
        if (!participacao.isEmpty())
            d.Texto(participacao, 20.0, dir, 10, false);
        d.Linha();
    };
    const TTotaisVenCPF &t = Totais;
    d.Inicia();
    d.Texto(
        QStringLiteral("Periodo: ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), DtmI->Date()) +
            QStringLiteral(" até ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), DtmF->Date()),
        0.3, e, 10, true, true, 50, true);
    d.Linha();
    linha(QStringLiteral("Total de Notas Fiscais Faturadas: "), t.Faturado, QString());
    linha(QStringLiteral("Total de Notas Fiscais Faturadas para CPF: "), t.FaturadoCPF,
          Participacao(t.FaturadoCPF, t.Faturado));
    d.Linha();
    d.Linha();
    linha(QStringLiteral("Total de Pedidos Aprovados até o momento: "), t.Pedidos, QString());
    linha(QStringLiteral("Total de Pedidos Aprovados até o momento para CPF: "), t.PedidosCPF,
          Participacao(t.PedidosCPF, t.Pedidos));
    d.Linha();
    d.Linha();
    linha(QStringLiteral("Previsão de Faturamento até o momento : "), t.Faturado + t.Pedidos,
          QString());
    // The share is taken from the sums, not averaged from the two shares above: 100 of 1000
    // invoiced and 200 of 500 ordered give 300 of 1500, which is 20 %.
    linha(QStringLiteral("Previsão de Faturamento até o momento para CPF: "),
          t.FaturadoCPF + t.PedidosCPF,
          Participacao(t.FaturadoCPF + t.PedidosCPF, t.Faturado + t.Pedidos));
    d.Separador(true);
}
