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
        for (const char *sql :
             {"insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('BO', "
              "'BONIFICACAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7301, 'VENDA "
              "REL', 'S', "
              "'VE'), (7302, 'BONIF REL', 'S', 'BO') on conflict do nothing",
              // 730001 sold, two titles 60 + 30 (one deleted); 730002 bonus, no title; a
              // work copy.
              "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
              "nfdtemi, nfvl) values (730001, 7100, 7101, 51, '1', 7301, 'FT', now(), 100), "
              "(730002, 7100, 7102, 52, '1', 7302, 'FT', now(), 40), (-730003, 7100, 7101, 0, "
              "'1', 7301, 'FT', now(), 70) on conflict do nothing",
              "insert into cpr (cprempparcod, cprcod, cprtipo, cprdevparcod, cprnfcod) values "
              "(7100, 730011, 'CRC', 7101, 730001), (7100, 730013, 'CRC', 7101, -730003) on "
              "conflict do nothing",
              "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values "
              "(7100, 730011, 1, 60), (7100, 730011, 2, 30), (7100, 730011, 3, 10), (7100, "
              "730013, 1, 70) on conflict do nothing",
              "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
              "docnum, docnn) values (730101, 7100, 'CRC', 'LA', 7101, 60, 'T1', 'NN1'), "
              "(730102, 7100, 'CRC', 'BA', 7101, 30, 'T2', 'NN2'), (730103, 7100, 'CRC', 'EX', "
              "7101, 10, 'T3', 'NN3'), (730104, 7100, 'CRC', 'LA', 7101, 70, 'T4', 'NN4') on "
              "conflict do nothing",
              "insert into cde values (7100, 730011, 1, 730101), (7100, 730011, 2, 730102), "
              "(7100, 730011, 3, 730103), (7100, 730013, 1, 730104) on conflict do nothing",
              "insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
              "docsfunparcod) select 7100, 730102, sta, now() - make_interval(hours => h), "
              "7110 from (values ('LA', 3), ('AN', 2), ('BA', 1)) v(sta, h) where not exists "
              "(select 1 from docs where docsdoccod = 730102)"})
            ExecutaSQL(QString::fromUtf8(sql));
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
    for (const char *sql :
         {"insert into par (parcod, pardes, parcnpjcpf) values (7400, 'EMPRESA FLUXO', "
          "'11222333000343') on conflict do nothing",
          "insert into emp (empparcod) values (7400) on conflict do nothing",
          "insert into cx (cxcod, cxempparcod, cxdes) values (7401, 7400, 'CAIXA FLUXO') on "
          "conflict do nothing",
          "insert into cxmv (cxmvcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvdlanc) values (740001, "
          "7401, 'C', 100, current_date - 2), (740002, 7401, 'D', 30, current_date - 1) on "
          "conflict do nothing",
          "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdvenc) values "
          "(740101, 7400, 'CRC', 'LA', 50, current_date), (740102, 7400, 'CPF', 'LA', 20, "
          "current_date) on conflict do nothing"})
        ExecutaSQL(QString::fromUtf8(sql));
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
    ExecutaSQL(QStringLiteral("update rca set rca_d_debcred = current_date - 30, rcadclimite = 0 "
                              "where rcaparcod = 7110"));
    ExecutaSQL(QStringLiteral(
        "insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, "
        "rcamvvalor, rcamvnatureza) values (711001, 7100, 7110, 'A', current_date - 20, 40, "
        "'C'), (711002, 7100, 7110, 'A', current_date - 5, 15, 'D') on conflict do nothing"));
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
    for (const char *sql :
         {"insert into grupo_conta (gc_id, gc_descricao) values (7511, 'GRUPO DEMONST') on "
          "conflict do nothing",
          "insert into conta (conta_id, conta_codigo, conta_descricao, conta_tipo, "
          "conta_gc_id) values (7501, '9.1', 'VENDAS DEMONST', 'R', 7511), (7502, '9.2', "
          "'TARIFAS DEMONST', 'D', 7511) on conflict do nothing",
          "insert into cx (cxcod, cxempparcod, cxdes) values (7501, 7100, 'CAIXA DEMONST') on "
          "conflict do nothing",
          "insert into cxmv (cxmvcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvdlanc, cxmv_conta_id, "
          "cxmvsta) values (750001, 7501, 'C', 200, current_date, 7501, null), (750002, 7501, "
          "'D', 20, current_date, 7501, null), (750003, 7501, 'D', 35, current_date, 7502, "
          "null), (750004, 7501, 'C', 999, current_date, 7501, 'X'), (750005, 7501, 'C', 999, "
          "current_date - 40, 7501, null) on conflict do nothing"})
        ExecutaSQL(QString::fromUtf8(sql));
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
