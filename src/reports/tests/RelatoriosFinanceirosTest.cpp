// The titles' history and the billed-versus-financial listings on small fixtures: three status
// changes in order, an invoice without titles, a work copy, the operation-type list bound.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosFinanceiros.h"

namespace {

class RelatoriosFinanceirosTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        CriaFaturamento();
    }

    static TParametrosRelatorio Pedido(const char *relatorio, const QStringList &extras)
    {
        return TParametrosRelatorio(QString::fromLatin1(relatorio),
                                    QStringList{QStringLiteral("P_USU=1"),
                                                QStringLiteral("P_EMP=7100"),
                                                QStringLiteral("P_DTQD=S")} +
                                        extras);
    }

    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

// A title with three status changes: three lines under its document, oldest first.
TEST_F(RelatoriosFinanceirosTest, HistoricoEmOrdem)
{
    const auto l = ListagemHistoricoTitulos();
    QStringList linhas;
    for (const TLinhaListagem &linha :
         l->Linhas(Pedido("ov_historico_titulos", {QStringLiteral("P_DOC=T2")})))
        if (linha.Tipo == TLinhaListagem::Detalhe || linha.Tipo == TLinhaListagem::Grupo)
            linhas << (linha.Tipo == TLinhaListagem::Detalhe
                           ? linha.Celulas.mid(0, 7).join(QLatin1Char('|')) + QLatin1Char('|') +
                                 linha.Celulas.at(8)
                           : linha.Celulas.value(0));
    ASSERT_EQ(linhas.size(), 4) << linhas.join('\n').toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("Documento: 730102 - T2"));
    EXPECT_EQ(linhas[1], QStringLiteral("730011|2|T2|NN2|CLIENTE ALFA||LA|VENDEDOR UM"));
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("|AN|")));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("|BA|")));
    // By title and instalment: the same; another instalment, none.
    EXPECT_EQ(l->Linhas(Pedido("ov_historico_titulos",
                               {QStringLiteral("P_TITULO=730011"), QStringLiteral("P_PARC=2")}))
                  .size(),
              l->Linhas(Pedido("ov_historico_titulos", {QStringLiteral("P_DOC=T2")})).size());
    EXPECT_TRUE(l->Linhas(Pedido("ov_historico_titulos",
                                 {QStringLiteral("P_TITULO=730011"), QStringLiteral("P_PARC=1")}))
                    .isEmpty());
}

// Invoice value, titles' value (deleted titles left out) and the difference; an invoice
// without titles differs by its value; a work copy is not listed; the operation-type list.
TEST_F(RelatoriosFinanceirosTest, FaturadoXFinanceiro)
{
    const auto l = ListagemFaturadoXFinanceiro();
    const struct
    {
        QStringList Extras;
        QStringList Notas; // "number value titles difference"
    } casos[] = {
        {{QStringLiteral("P_TOPNFA=S"), QStringLiteral("P_TOPNF='0'")},
         {"51 100 90 10", "52 40 0 40"}},
        {{QStringLiteral("P_TOPNFA=N"), QStringLiteral("P_TOPNF='0','VE'")}, {"51 100 90 10"}},
        {{QStringLiteral("P_TOPNFA=N"), QStringLiteral("P_TOPNF='VE','BO'")},
         {"51 100 90 10", "52 40 0 40"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        QStringList notas;
        for (const TLinhaListagem &linha : l->Linhas(
                 Pedido("ov_consulta_faturado_x_financeiro", c.Extras + QStringList{"P_ORDEM=1"})))
            if (linha.Tipo == TLinhaListagem::Detalhe)
                notas << linha.Celulas.at(1) + QLatin1Char(' ') + linha.Celulas.at(7) +
                             QLatin1Char(' ') + linha.Celulas.at(8) + QLatin1Char(' ') +
                             linha.Celulas.at(9);
        QStringList esperadas;
        for (const QString &n : c.Notas) {
            const QStringList v = n.split(QLatin1Char(' '));
            esperadas << v[0] + QLatin1Char(' ') + Valor(v[1].toDouble()) + QLatin1Char(' ') +
                             Valor(v[2].toDouble()) + QLatin1Char(' ') + Valor(v[3].toDouble());
        }
        notas.sort();
        EXPECT_EQ(notas, esperadas);
    }
    // A list that is not plain quoted codes is refused before any statement runs.
    EXPECT_ANY_THROW(l->Linhas(
        Pedido("ov_consulta_faturado_x_financeiro",
               {QStringLiteral("P_TOPNFA=N"), QStringLiteral("P_TOPNF='0','X'' or ''1''=''1'")})));
}

// The cash flow of a company of its own: realised movements and forecast documents by day, each
// day's balance and the balance carried from day to day.
TEST_F(RelatoriosFinanceirosTest, FluxoDeCaixaComSaldoAcumulado)
{
    CriaFluxoCaixa();
    const QDate hoje = Hoje();
    const QStringList pedido = {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7400"),
                                QStringLiteral("P_DTDE=") + hoje.addDays(-2).toString(Qt::ISODate),
                                QStringLiteral("P_DTATE=") + hoje.toString(Qt::ISODate)};
    const auto l = ListagemFluxoCaixa();
    QStringList linhas;
    QString total;
    for (const TLinhaListagem &linha : l->Linhas(TParametrosRelatorio(
             QStringLiteral("ov_demonstrativo_fluxo_caixa"), pedido + QStringList{"P_APR=1"}))) {
        if (linha.Tipo == TLinhaListagem::Detalhe)
            linhas << linha.Celulas.mid(1).join(QLatin1Char(' '));
        else if (linha.Tipo == TLinhaListagem::Total)
            total = linha.Celulas.at(5);
    }
    const auto v = [](double x) { return Valor(x); };
    EXPECT_EQ(
        linhas,
        (QStringList{v(100) + " " + v(0) + " " + v(0) + " " + v(0) + " " + v(100) + " " + v(100),
                     v(0) + " " + v(30) + " " + v(0) + " " + v(0) + " " + v(-30) + " " + v(70),
                     v(0) + " " + v(0) + " " + v(50) + " " + v(20) + " " + v(30) + " " + v(100)}));
    EXPECT_EQ(total, v(100));
    // By month or year the period's total is the same.
    for (const char *apr : {"P_APR=2", "P_APR=3"}) {
        QString t;
        for (const TLinhaListagem &linha : l->Linhas(TParametrosRelatorio(
                 QStringLiteral("ov_demonstrativo_fluxo_caixa"), pedido + QStringList{apr})))
            if (linha.Tipo == TLinhaListagem::Total)
                t = linha.Celulas.at(5);
        EXPECT_EQ(t, v(100)) << apr;
    }
}

// The debit/credit listing over a period counts only that period's movements; with "Qualquer
// data" it shows the representative's whole balance, as the function's NULL form.
TEST_F(RelatoriosFinanceirosTest, DebitoCreditoPorPeriodo)
{
    CriaDebitoCredito();
    const auto l = ListagemDebitoCredito();
    const QDate hoje = Hoje();
    const auto saldo = [&](const QStringList &extras) {
        QString s;
        for (const TLinhaListagem &linha :
             l->Linhas(TParametrosRelatorio(QStringLiteral("ov_debito_credito"),
                                            QStringList{"P_USU=1", "P_RCA=7110"} + extras)))
            if (linha.Tipo == TLinhaListagem::Detalhe)
                s = linha.Celulas.at(0) + QLatin1Char(' ') + linha.Celulas.at(5);
        return s;
    };
    const QString base = hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(saldo({QStringLiteral("P_DTQD=S")}), base + QLatin1Char(' ') + Valor(25));
    EXPECT_EQ(saldo({QStringLiteral("P_DTQD=N"),
                     QStringLiteral("P_DTDE=") + hoje.addDays(-10).toString(Qt::ISODate),
                     QStringLiteral("P_DTATE=") + hoje.toString(Qt::ISODate)}),
              hoje.addDays(-10).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                  Valor(-15));
    // The NULL form is the representative screen's figure.
    EXPECT_EQ(Valor(RetornaValorSQL(QStringLiteral("select dc_saldo from f_calc_debcred(null, "
                                                   "7110, null, null, null)"))
                        .AsFloat()),
              Valor(25));
}

// The account statement: each account's credits, debits and balance in the period, the group's
// subtotal; a cancelled movement and one outside the period left out.
TEST_F(RelatoriosFinanceirosTest, DemonstrativoDeConta)
{
    CriaDemonstrativo();
    const QDate hoje = Hoje();
    const auto l = ListagemDemonstrativoConta();
    QStringList linhas;
    for (const TLinhaListagem &linha : l->Linhas(TParametrosRelatorio(
             QStringLiteral("ov_demonstrativo_conta"),
             {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
              QStringLiteral("P_GRUPOCONTA=7511"), QStringLiteral("P_APR=0"),
              QStringLiteral("P_DTDE=") + hoje.addDays(-5).toString(Qt::ISODate),
              QStringLiteral("P_DTATE=") + hoje.toString(Qt::ISODate)})))
        if (linha.Tipo != TLinhaListagem::Grupo)
            linhas << linha.Celulas.mid(3).join(QLatin1Char(' '));
    const auto v = [](double x) { return Valor(x); };
    EXPECT_EQ(
        linhas,
        (QStringList{v(200) + " " + v(20) + " " + v(180), v(0) + " " + v(35) + " " + v(-35),
                     v(200) + " " + v(55) + " " + v(145), v(200) + " " + v(55) + " " + v(145)}));
}

} // namespace
