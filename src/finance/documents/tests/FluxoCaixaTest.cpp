/*
 * Checks the cash flow statement at three depths: the database view that gathers its rows, the
 * daily and monthly SQL built on them, and the screen that shows, colours and exports them. The
 * fixture seeds companies, registers, accounts and types once for the suite, and the tests then
 * add movements and documents through its insert helpers. Its reading helpers turn query results
 * into short texts, so that a whole row is compared as one string. The database is what ties these
 * steps together, so rows have to be inserted before a statement is read or the form is shown.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/FormExportaArq.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "finance/documents/FluxoCaixa.h"
#include "finance/documents/FormFluxoCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

// Companies: 5001 (the session's, the view's cases), 5002 (another one), 5012 (the statements'
// figures), 5013 (no register at all).
constexpr int Outra = 5002;
constexpr int EmpresaFluxo = 5012;
constexpr int SemCaixa = 5013;

// The helpers are static and keep no state of their own: Movimento and Documento write, Visao and
// Extrato read back, and Texto and Valores format what Extrato returned.
class FluxoCaixaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        // Company 5001 is not inserted below, although registers 7701 and 7702 belong to it, so it
        // has to exist before the inserts that follow.
        ValidacaoTest::SetUpTestSuite();
        // A company is a par row plus an emp row with the same code; par goes first because emp
        // refers to it.
        for (int e : {Outra, EmpresaFluxo, SemCaixa}) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'EMPRESA')"),
                       Variant(e));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0)"), Variant(e));
        }
        // The tests rely on these codes. Accounts 8701 and 8702 are shown in the cash flow, one
        // revenue and one expense; 8703 differs by its 'N' flag and serves the hidden case.
        // Movement type 9701 also lends its name to movements without an account.
        for (const char *sql : {
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7701, 5001, "
                 "'CAIXA', 'A'), (7702, 5001, 'BANCO', 'A'), (7703, 5002, 'CAIXA OUTRA', 'A'), "
                 "(7712, 5012, 'CAIXA FLUXO', 'A')",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9701, 'EFETIVACAO', "
                 "'EF'), (9702, 'TRANSFERENCIA', 'TR')",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, "
                 "contaapresentafluxocaixa) values (8701, 'VENDAS', 'R', 'S'), (8702, "
                 "'DESPESAS', 'D', 'S'), (8703, 'OCULTA', 'R', 'N')",
                 "insert into tc (tccod, tcdes, tctdoc) values (701, 'DUPLICATA', 'DP'), (702, "
                 "'BOLETO', 'BO')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A movement of `valor` on the register, counted on `dia` (its value date, or with
    // `soLancamento` its posting day only).
    static void Movimento(int caixa, const char *tipo, double valor, const QDate &dia, int conta,
                          int tcxmv = 9701, const char *sta = "B", const char *legado = nullptr,
                          int chequeTransf = 0, bool soLancamento = false)
    {
        // The company is read from the register's own row, so a movement cannot land in a company
        // other than its register's; a register code that does not exist inserts nothing and
        // raises no error. Account 0 becomes NULL through nullif. The posting stamp carries 14:00,
        // so a reader that compares it with a day has to drop the time. Placeholders :0 and :4 are
        // each used twice but bound once.
        ExecutaSQL(QStringLiteral(
                       "insert into cxmv (cxmvempparcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvsta, "
                       "cxmvdlanc, cxmv_d_conc, cxmv_conta_id, cxmvtcxmvcod, cxmv_legado, "
                       "cxmv_cheq_id_transf) select cxempparcod, :0, :1, :2, :3, cast(:4 as "
                       "date) + time '14:00', case when :5 then null else cast(:4 as date) end, "
                       "nullif(:6, 0), :7, :8, :9 from cx where cxcod = :0"),
                   VarArrayOf({Variant(caixa), Variant(QString::fromLatin1(tipo)), Variant(valor),
                               Variant(QString::fromLatin1(sta)), Variant(dia),
                               Variant(soLancamento), Variant(conta), Variant(tcxmv),
                               legado ? Variant(QString::fromLatin1(legado)) : Variant::Null(),
                               Variant(chequeTransf)}));
    }

    static void Documento(int empresa, const char *tipo, const char *sta, const QDate &vencimento,
                          double valor, int tc, bool baixado = false)
    {
        // Without `baixado` the case has no else branch, so docdbai stays NULL. Unlike the account
        // in Movimento, a collection type of 0 is written as 0, which the view's cases use for a
        // document that matches no type.
        ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docdvenc, "
                                  "docv, doctccod, docdbai) values (:0, :1, :2, :3, :4, :5, "
                                  "case when :6 then now() end)"),
                   VarArrayOf({Variant(empresa), Variant(QString::fromLatin1(tipo)),
                               Variant(QString::fromLatin1(sta)), Variant(vencimento),
                               Variant(valor), Variant(tc), Variant(baixado)}));
    }

    // The rows of the view for a company: "dd/MM|tipo|descricao|valor", in order.
    static QStringList Visao(int empresa)
    {
        TQuery q(&dbvux());
        // The order is by amount and then kind, not by date, so expected lists must be written in
        // ascending value. Whole amounts come out without decimals: 200 reads "200".
        q.SQL().SetText(QStringLiteral("select dt, tipo, descricao, vl from sd.vw_fluxo_caixa "
                                       "where empresa = :0 order by vl, tipo"));
        q.Params().Items(0).SetValue(Variant(empresa));
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next())
            linhas << QStringLiteral("%1|%2|%3|%4")
                          .arg(q.FieldByName(QStringLiteral("dt"))
                                   .AsDateTime()
                                   .date()
                                   .toString(QStringLiteral("dd/MM/yyyy")),
                               q.FieldByName(QStringLiteral("tipo")).AsString(),
                               q.FieldByName(QStringLiteral("descricao")).AsString(),
                               QString::number(q.FieldByName(QStringLiteral("vl")).AsFloat()));
        return linhas;
    }

    // The statement's rows: "tipo|descricao" → the values of the columns asked for ("" NULL).
    struct TLinha
    {
        // Valores is 0-based while the statement's columns are 1-based: column c is kept at index
        // c - 1.
        QString Tipo, Descricao;
        QList<Variant> Valores;
    };
    static QList<TLinha> Extrato(TPeriodoFluxo periodo, const QDate &referencia, int empresa)
    {
        TQuery q(&dbvux());
        // The SQL text depends on the period, but both variants take the same two parameters in
        // the same order: reference date, then company. The date may be any day of the month or
        // year wanted.
        q.SQL().SetText(SQLFluxoCaixa(periodo));
        q.Params().Items(0).SetValue(Variant(referencia));
        q.Params().Items(1).SetValue(Variant(empresa));
        q.Open();
        QList<TLinha> linhas;
        for (; !q.Eof(); q.Next()) {
            TLinha l{q.FieldByName(QStringLiteral("tipo")).AsString(),
                     q.FieldByName(QStringLiteral("descricao")).AsString(),
                     {}};
            // The number of columns belongs to the period, 31 or 12, and not to the month: a daily
            // statement of November also yields 31 values.
            for (int c = 1; c <= ColunasFluxo(periodo); ++c)
                l.Valores << q.FieldByName(CampoColunaFluxo(c)).Value();
            linhas << l;
        }
        return linhas;
    }

    static QString Texto(const Variant &v)
    {
        // NULL and zero must stay apart, since the statement uses both: "-" is a cell with nothing
        // in it, "0.00" a balance that really is zero. The decimal mark is a point whatever the
        // locale.
        return v.IsNull() ? QStringLiteral("-") : QString::number(v.AsFloat(), 'f', 2);
    }

    // Columns `de`…`ate` (1-based) of the row of kind `tipo` (and caption, for the caption
    // rows), as text ("-" for NULL).
    static QString Valores(const QList<TLinha> &linhas, const QString &tipo, int de, int ate,
                           const QString &descricao = QString())
    {
        // The first match wins. ENTRADA and SAIDA can have several rows, one per caption, so give
        // the caption for those; the kind alone is enough for the totals and balances.
        for (const TLinha &l : linhas)
            if (l.Tipo == tipo && (descricao.isEmpty() || l.Descricao == descricao)) {
                QStringList t;
                // `de` and `ate` must lie within the period's columns, because at() does not
                // accept an index outside the list.
                for (int c = de; c <= ate; ++c)
                    t << Texto(l.Valores.at(c - 1));
                return t.join(u' ');
            }
        // A text no value can produce, so a row that is not there fails the comparison visibly and
        // is not mistaken for an empty cell.
        return QStringLiteral("<sem linha>");
    }
};

} // namespace

// The view's definition, case by case, for the session's company.
TEST_F(FluxoCaixaTest, VisaoDoFluxoTabelaDeCasos)
{
    // Today is taken from the database server, so the cases due yesterday, today and tomorrow do
    // not depend on the clock of the machine running the test.
    const QDate hoje = DataHoraServidor().date();
    const QDate d10 = hoje.addDays(-10);
    // Nearly every case has an amount of its own, which identifies it in the result: a stray 7
    // would mean that the reversed movement got through. The two sides of the transfer share 50,
    // and neither may appear.
    Movimento(7701, "C", 100, d10, 8701); // a credit: ENTRADA by its account
    Movimento(7701, "D", 40, hoje.addDays(-9), 8702, 9701, "B", nullptr, 0, true); // posting day
    Movimento(7701, "C", 7, d10, 8701, 9701, "X");       // reversed: left out
    Movimento(7701, "C", 11, d10, 8701, 9701, "B", "S"); // legacy: kept
    Movimento(7701, "D", 50, d10, 0, 9702);              // transfer pair: left out
    Movimento(7702, "C", 50, d10, 0, 9702);
    Movimento(7701, "D", 55, d10, 8702, 9701, "B", nullptr, 3); // transferred cheque: left out
    Movimento(7701, "C", 60, d10, 8703);                        // hidden account: left out
    Movimento(7703, "C", 70, d10, 8701);                        // another company's register
    Movimento(7702, "D", 13, d10, 0);                           // no account: the movement type
    Movimento(7702, "C", 17, d10, 8702);                        // a credit on an expense account
    // A document counts while its status is "LA" and it has no settlement date. The 410 case has
    // the right status and fails on the date alone; 400, 420 and 430 fail on the status.
    Documento(EmpresaTeste, "CRC", "LA", hoje.addDays(1), 200, 701);       // due tomorrow
    Documento(EmpresaTeste, "CRV", "LA", hoje, 210, 701);                  // due today
    Documento(EmpresaTeste, "CRO", "LA", hoje.addDays(-1), 300, 702);      // overdue
    Documento(EmpresaTeste, "CRC", "BA", hoje.addDays(1), 400, 701);       // settled
    Documento(EmpresaTeste, "CRC", "LA", hoje.addDays(1), 410, 701, true); // settlement date
    Documento(EmpresaTeste, "CRC", "RN", hoje.addDays(1), 420, 701);
    Documento(EmpresaTeste, "CRC", "EX", hoje.addDays(1), 430, 701);
    Documento(EmpresaTeste, "CPF", "LA", hoje.addDays(-1), 500, 702); // payable, overdue too
    Documento(EmpresaTeste, "CPO", "LA", hoje.addDays(3), 510, 0);    // no collection type
    Documento(Outra, "CRC", "LA", hoje.addDays(1), 600, 701);

    const auto dia = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    // The direction follows the movement and not the account: 17 is an ENTRADA although DESPESAS
    // is an expense account. Outflows keep a positive amount. Being overdue changes the kind of a
    // receivable (300) but not of a payable (500), and a document due today (210) is not yet
    // overdue.
    EXPECT_EQ(Visao(EmpresaTeste),
              (QStringList{
                  dia(d10) + "|ENTRADA|VENDAS|11",
                  dia(d10) + "|SAIDA|EFETIVACAO|13",
                  dia(d10) + "|ENTRADA|DESPESAS|17",
                  dia(hoje.addDays(-9)) + "|SAIDA|DESPESAS|40",
                  dia(d10) + "|ENTRADA|VENDAS|100",
                  dia(hoje.addDays(1)) + "|ENTRADA|A RECEBER - DUPLICATA|200",
                  dia(hoje) + "|ENTRADA|A RECEBER - DUPLICATA|210",
                  dia(hoje.addDays(-1)) + "|ENTRADA_INADIMPLENTE|A RECEBER - BOLETO|300",
                  dia(hoje.addDays(-1)) + "|SAIDA|A PAGAR - BOLETO|500",
                  dia(hoje.addDays(3)) + "|SAIDA|A PAGAR - |510",
              }));
    // The same view read for the other company returns its own movement and document and none of
    // the rows above.
    EXPECT_EQ(Visao(Outra),
              (QStringList{dia(d10) + "|ENTRADA|VENDAS|70",
                           dia(hoje.addDays(1)) + "|ENTRADA|A RECEBER - DUPLICATA|600"}));

    // f_data gives the first and last day of the month a date falls in.
    TQuery f(&dbvux());
    f.SQL().SetText(QStringLiteral("select fdtprimeirodiames, fdtultimodiames from "
                                   "f_data(cast(:0 as date))"));
    // The three dates cover a February of 28 days, one of 29, and December, whose following month
    // lies in another year. Inside the loop `dia` is the date under test and hides the formatting
    // lambda above.
    for (const auto &[dia, primeiro, ultimo] :
         std::initializer_list<std::tuple<QDate, QDate, QDate>>{
             {QDate(2026, 2, 14), QDate(2026, 2, 1), QDate(2026, 2, 28)},
             {QDate(2028, 2, 29), QDate(2028, 2, 1), QDate(2028, 2, 29)},
             {QDate(2026, 12, 31), QDate(2026, 12, 1), QDate(2026, 12, 31)}}) {
        // Closed before the parameter changes, so that Open runs the query again for the new date.
        f.Close();
        f.Params().Items(0).SetValue(Variant(dia));
        f.Open();
        EXPECT_EQ(f.FieldByName(QStringLiteral("fdtprimeirodiames")).AsDateTime().date(), primeiro);
        EXPECT_EQ(f.FieldByName(QStringLiteral("fdtultimodiames")).AsDateTime().date(), ultimo);
    }
}

// The daily and monthly statements over an opening balance of 1.000,00 (a movement of the year
// before), 300,00 in on day 1 (two captions), 100,00 out on day 2, an overdue receivable of
// 80,00 on day 5 of October and 5,00 in on 30 November (a 30-day month).
TEST_F(FluxoCaixaTest, ExtratosDiarioEMensal)
{
    // Dated before 2026, so it reaches both the October and the yearly statement as opening
    // balance and never as an inflow.
    Movimento(7712, "C", 1000, QDate(2025, 12, 20), 8701);
    // Two credits on the same day, one with an account and one without, give two caption rows,
    // VENDAS and EFETIVACAO, under a single total of 300.
    Movimento(7712, "C", 280, QDate(2026, 10, 1), 8701);
    Movimento(7712, "C", 20, QDate(2026, 10, 1), 0);
    Movimento(7712, "D", 100, QDate(2026, 10, 2), 8702);
    Movimento(7712, "C", 5, QDate(2026, 11, 30), 8701);
    Documento(EmpresaFluxo, "CRC", "LA", QDate(2026, 10, 5), 80, 701);

    const auto outubro = Extrato(TPeriodoFluxo::Diario, QDate(2026, 10, 20), EmpresaFluxo);
    QStringList ordem;
    for (const TLinha &l : outubro)
        ordem << l.Tipo + u'|' + l.Descricao;
    // Fixed rows frame the caption rows: the opening balance comes first, each total follows its
    // captions, then the two balances, and the overdue pair closes the list.
    EXPECT_EQ(ordem, (QStringList{"SALDO_INICIAL|SALDO INICIAL", "ENTRADA|VENDAS",
                                  "ENTRADA|EFETIVACAO", "TOTAL_ENTRADA|TOTAL DAS ENTRADAS",
                                  "SAIDA|DESPESAS", "TOTAL_SAIDA|TOTAL DAS SAIDAS",
                                  "SALDO_OPERACIONAL|SALDO OPERACIONAL (E-S)",
                                  "SALDO_ACUMULADO|SALDO ACUMULADO (SALDO+E-S)",
                                  "TOTAL_INADIMPLENTE|INADIMPLENTES",
                                  "ACUMULADO_INADIMPLENTE|ACUMULADO INADIMPLENTE"}));
    // A day opens with what the day before accumulated: 1000 + 300 = 1300 opens day 2, and 1300 -
    // 100 = 1200 opens day 3.
    EXPECT_EQ(Valores(outubro, "SALDO_INICIAL", 1, 3), "1000.00 1300.00 1200.00");
    EXPECT_EQ(Valores(outubro, "SALDO_ACUMULADO", 1, 3), "1300.00 1200.00 1200.00");
    // Day 3 has no movement, so its net result is NULL while the balances around it still show
    // 1200.
    EXPECT_EQ(Valores(outubro, "SALDO_OPERACIONAL", 1, 3), "300.00 -100.00 -");
    EXPECT_EQ(Valores(outubro, "ENTRADA", 1, 2, "VENDAS"), "280.00 -");
    EXPECT_EQ(Valores(outubro, "TOTAL_ENTRADA", 1, 2), "300.00 -");
    // The outflow is shown as a positive 100; it turns negative only in the net row above.
    EXPECT_EQ(Valores(outubro, "TOTAL_SAIDA", 1, 2), "- 100.00");
    // The overdue receivable counts in its two rows only.
    EXPECT_EQ(Valores(outubro, "TOTAL_INADIMPLENTE", 4, 6), "- 80.00 -");
    // The running sum starts at 0.00 rather than NULL and keeps the 80 after day 5, while the
    // daily row shows it on that day alone.
    EXPECT_EQ(Valores(outubro, "ACUMULADO_INADIMPLENTE", 4, 6), "0.00 80.00 80.00");
    // Still 1200 on day 5: had the overdue 80 entered the balance, this would read 1280.
    EXPECT_EQ(Valores(outubro, "SALDO_ACUMULADO", 5, 5), "1200.00");
    EXPECT_EQ(Valores(outubro, "SALDO_ACUMULADO", 31, 31), "1200.00");

    // November has 30 days: day 31 is empty in the caption rows and carries the sums forward;
    // its last accumulated balance is December's opening.
    const auto novembro = Extrato(TPeriodoFluxo::Diario, QDate(2026, 11, 10), EmpresaFluxo);
    EXPECT_EQ(outubro.first().Valores.size(), 31);
    // October's closing balance, carried over the month boundary.
    EXPECT_EQ(Valores(novembro, "SALDO_INICIAL", 1, 1), "1200.00");
    EXPECT_EQ(Valores(novembro, "TOTAL_ENTRADA", 30, 31), "5.00 -");
    EXPECT_EQ(Valores(novembro, "SALDO_ACUMULADO", 29, 31), "1200.00 1205.00 1205.00");
    EXPECT_EQ(Valores(novembro, "SALDO_INICIAL", 31, 31), "1205.00");
    // The opening balance is asked of the database function too, which answers per register, hence
    // the sum over the company's registers. It must agree with the last column of November, so
    // that the two ways of reaching a balance cannot drift apart.
    const double abertura =
        RetornaValorSQL(QStringLiteral("select sum(fretsaldovlsaldo) from "
                                       "f_retornar_saldo_anterior(date '2026-12-01') join cx on "
                                       "cxcod = fretsaldocxcod where cxempparcod = :0"),
                        Variant(EmpresaFluxo))
            .AsFloat();
    EXPECT_EQ(Texto(Variant(abertura)), Valores(novembro, "SALDO_ACUMULADO", 31, 31));
    // The third route to the same figure: December's own statement opens at 1205.
    EXPECT_EQ(Valores(Extrato(TPeriodoFluxo::Diario, QDate(2026, 12, 1), EmpresaFluxo),
                      "SALDO_INICIAL", 1, 1),
              "1205.00");

    const auto ano = Extrato(TPeriodoFluxo::Mensal, QDate(2026, 11, 10), EmpresaFluxo);
    EXPECT_EQ(ano.first().Valores.size(), 12);
    // September to December. October opens at 1000 because its movements count from the following
    // month on: 1000 + 300 - 100 = 1200 for November, plus 5 for December.
    EXPECT_EQ(Valores(ano, "SALDO_INICIAL", 9, 12), "1000.00 1000.00 1200.00 1205.00");
    EXPECT_EQ(Valores(ano, "TOTAL_ENTRADA", 10, 12), "300.00 5.00 -");
    // October nets 300 - 100 = 200 in one column, where the daily statement splits it over two
    // days.
    EXPECT_EQ(Valores(ano, "SALDO_OPERACIONAL", 10, 12), "200.00 5.00 -");
    EXPECT_EQ(Valores(ano, "SALDO_ACUMULADO", 10, 12), "1200.00 1205.00 1205.00");
    EXPECT_EQ(Valores(ano, "ACUMULADO_INADIMPLENTE", 9, 12), "0.00 80.00 80.00 80.00");

    // A company without registers opens at 0, not empty.
    const auto vazio = Extrato(TPeriodoFluxo::Diario, QDate(2026, 10, 20), SemCaixa);
    EXPECT_EQ(Valores(vazio, "SALDO_INICIAL", 1, 2), "0.00 0.00");
    EXPECT_EQ(Valores(vazio, "SALDO_ACUMULADO", 31, 31), "0.00");
    // The total row is there even with no movement at all, its cells NULL; a missing row would
    // read "<sem linha>".
    EXPECT_EQ(Valores(vazio, "TOTAL_ENTRADA", 1, 1), "-");
}

// The screen: titles of the tabs and of today's columns, the rows of both statements of the
// session's company, the colours by kind of row, the right arrow of a caption grid, and the
// export of the tab shown, read back by the spreadsheet reader.
TEST_F(FluxoCaixaTest, TelaTitulosCoresTeclasEExportacao)
{
    const QDate hoje = DataHoraServidor().date();
    // Inserted before the form is shown, because the test reads the form's queries without
    // selecting again.
    Movimento(7701, "C", 123.45, hoje, 8701);
    TFormFluxoCaixa *tela = MostrarForm(FormFluxoCaixa);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(tela->Caption().startsWith(QStringLiteral("Fluxo de Caixa")));
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabSheetDias);
    EXPECT_EQ(tela->TabSheetDias->Caption(),
              QStringLiteral("Diário - Mês de ") + NomeMesMinusculo(hoje.month()) +
                  QStringLiteral(" de ") + QString::number(hoje.year()));
    EXPECT_EQ(tela->TabSheetMeses->Caption(),
              QStringLiteral("Mensal - Ano de ") + QString::number(hoje.year()));
    // Columns are 0-based, so day d is column d - 1 and month m is column m - 1.
    const auto titulo = [](TDBGrid *g, int i) { return g->Columns()[i]->Title().Caption(); };
    EXPECT_EQ(titulo(tela->DBGridDias, hoje.day() - 1),
              QString::number(hoje.day()) + QStringLiteral(" (hoje)"));
    // A column other than today's must carry the plain title. Normally that is the first one; on
    // the 1st the first is today's, so the second is read and "2" expected. The months do the same
    // in January.
    EXPECT_EQ(titulo(tela->DBGridDias, hoje.day() == 1 ? 1 : 0),
              QString::number(hoje.day() == 1 ? 2 : 1));
    // The current month's title is in lower case with no space before "(hoje)", unlike the day's
    // title; the other months are capitalised.
    EXPECT_EQ(titulo(tela->DBGridMeses, hoje.month() - 1),
              NomeMesMinusculo(hoje.month()) + QStringLiteral("(hoje)"));
    EXPECT_EQ(titulo(tela->DBGridMeses, hoje.month() == 1 ? 1 : 0),
              hoje.month() == 1 ? QStringLiteral("Fevereiro") : QStringLiteral("Janeiro"));
    EXPECT_EQ(titulo(tela->DBGridDescricaoDias, 0), QStringLiteral("."));
    ASSERT_TRUE(tela->QDiaria->Active());
    ASSERT_TRUE(tela->QMensal->Active());
    ASSERT_TRUE(
        tela->QDiaria->Locate(QStringLiteral("tipo"), Variant(QStringLiteral("TOTAL_ENTRADA"))));
    // At least, not exactly: the session's company may have other inflows counted today.
    EXPECT_GE(tela->QDiaria->FieldByName(CampoColunaFluxo(hoje.day())).AsFloat(), 123.45);
    EXPECT_EQ(tela->QDiaria->FieldByName(CampoColunaFluxo(hoje.day())).DisplayFormat(),
              QStringLiteral("#,##0.00"));

    // Colours by kind of row: background, font, bold.
    using C = TFormFluxoCaixa;
    const TColor verde = RGB(0xBB, 0xEE, 0xBB), vermelho = RGB(0xFF, 0xBB, 0xBB),
                 azul = RGB(0xA6, 0xCA, 0xF0);
    struct Caso
    {
        const char *tipo;
        TPeriodoFluxo periodo;
        // Whether the cell belongs to the current day's or month's column.
        bool atual;
        TColor fundo, fonte;
        bool negrito;
    };
    // The cases show what the colour depends on. The period matters for TOTAL_SAIDA, red in the
    // daily grid and green in the monthly one. The current column matters for the caption rows,
    // while SALDO_ACUMULADO keeps its green there.
    for (const Caso &c : std::initializer_list<Caso>{
             {"SALDO_INICIAL", TPeriodoFluxo::Diario, false, clGreen, clWhite, true},
             {"SALDO_ACUMULADO", TPeriodoFluxo::Mensal, true, clGreen, clWhite, true},
             {"TOTAL_ENTRADA", TPeriodoFluxo::Diario, false, verde, clWindowText, false},
             {"SALDO_OPERACIONAL", TPeriodoFluxo::Mensal, false, verde, clWindowText, false},
             {"TOTAL_INADIMPLENTE", TPeriodoFluxo::Diario, false, vermelho, clWindowText, false},
             {"ACUMULADO_INADIMPLENTE", TPeriodoFluxo::Diario, false, vermelho, clWindowText, true},
             {"TOTAL_SAIDA", TPeriodoFluxo::Diario, false, vermelho, clWindowText, false},
             {"TOTAL_SAIDA", TPeriodoFluxo::Mensal, false, verde, clWindowText, false},
             {"ENTRADA", TPeriodoFluxo::Diario, false, clInfoBk, clWindowText, false},
             {"SAIDA", TPeriodoFluxo::Mensal, true, azul, clWindowText, false},
         }) {
        // Called on the class, so the colours are checked without placing the query on a row; the
        // kind streamed after each check tells which case failed.
        const C::TCoresLinha cores = C::CoresLinha(QString::fromLatin1(c.tipo), c.periodo, c.atual);
        EXPECT_EQ(cores.Fundo, c.fundo) << c.tipo;
        EXPECT_EQ(cores.Fonte, c.fonte) << c.tipo;
        EXPECT_EQ(cores.Negrito, c.negrito) << c.tipo;
    }
    // The draw handler: today's column of an inflow row is light blue; a focused cell writes
    // white.
    ASSERT_TRUE(tela->QDiaria->Locate(QStringLiteral("tipo"), Variant(QStringLiteral("ENTRADA"))));
    TCanvas &canvas = tela->DBGridDias->Canvas();
    // The handler is called directly and the canvas read afterwards, since it keeps the last brush
    // and font set. The row's kind is not an argument, which is why the query was placed on an
    // ENTRADA row first.
    tela->DBGridDiasDrawColumnCell(tela->DBGridDias, QRect(0, 0, 80, 18), hoje.day() - 1,
                                   tela->DBGridDias->Columns()[hoje.day() - 1], TGridDrawState());
    EXPECT_EQ(canvas.Brush().Color(), azul);
    EXPECT_EQ(canvas.Font().Color(), clWindowText);
    // This column is not today's, so the highlight can come only from the selected and focused
    // state.
    tela->DBGridDiasDrawColumnCell(tela->DBGridDias, QRect(0, 0, 80, 18), 0,
                                   tela->DBGridDias->Columns()[hoje.day() == 1 ? 1 : 0],
                                   TGridDrawState(gdSelected | gdFocused));
    EXPECT_EQ(canvas.Brush().Color(), clHighlight);
    EXPECT_EQ(canvas.Font().Color(), clWhite);

    // Right arrow in the caption grid: the values grid takes the focus on its first column;
    // the left arrow is refused there.
    tela->DBGridDias->SetSelectedIndex(5);
    // The key is passed by reference and set to 0 by a handler that consumes it. The grid was put
    // on column 5 beforehand, so finding it on 0 proves that the handler moved it.
    int tecla = VK_RIGHT;
    tela->DBGridDescricaoDiasKeyDown(tela->DBGridDescricaoDias, tecla, TShiftState());
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(tela->DBGridDias->SelectedIndex(), 0);
    // The left arrow is tried on the monthly pair of grids, so both caption handlers get
    // exercised.
    tecla = VK_LEFT;
    tela->DBGridDescricaoMesesKeyDown(tela->DBGridDescricaoMeses, tecla, TShiftState());
    EXPECT_EQ(tecla, 0);

    const QString pasta = QDir(QCoreApplication::applicationDirPath()).path();
    tela->grab().save(pasta + QStringLiteral("/FormFluxoCaixa_diario.png"));

    // "&Exportar" with the monthly tab shown: "Fluxo de Caixa Mensal " + the moment, on the
    // desktop; the spreadsheet reader opens it with the statement's rows.
    tela->PageControl1->SetActivePage(tela->TabSheetMeses);
    tela->grab().save(pasta + QStringLiteral("/FormFluxoCaixa_mensal.png"));
    // Exports left from earlier runs are removed first, because the check below expects exactly
    // one file.
    QDir desktop(PastaDesktop());
    for (const QString &velho :
         desktop.entryList({QStringLiteral("Fluxo de Caixa Mensal *.xlsx")}, QDir::Files))
        desktop.remove(velho);
    // The replacement opener reports success without opening anything. The previous one is
    // returned and put back after the click, so that later tests are not affected.
    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    // Both answers are queued before the click, in the order the dialogs come up: the export form,
    // then the message with the file's name. The message is matched by its beginning, as the rest
    // changes with each run.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        // Casting to a reference throws if another form turns up, instead of carrying on with a
        // null pointer.
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: "), mrOk);
    tela->tbExportar->Click();
    SetUrlOpener(abridor);
    // Zero left over means that both dialogs really appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QStringList gerados =
        desktop.entryList({QStringLiteral("Fluxo de Caixa Mensal *.xlsx")}, QDir::Files);
    ASSERT_EQ(gerados.size(), 1);
    // The moment is written with hyphens and bare digits, as in "10-11-2026 143000", because
    // slashes and colons are not allowed in Windows file names.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Fluxo de Caixa Mensal \\d\\d-\\d\\d-\\d{4} \\d{6}\\.xlsx$"))
                    .match(gerados.first())
                    .hasMatch())
        << gerados.first().toStdString();
    const QJsonArray linhas =
        LeXLSX(desktop.filePath(gerados.first())).value(QStringLiteral("rows")).toArray();
    // Removed once read and before the content is checked, so a failing check does not leave the
    // file on the desktop.
    desktop.remove(gerados.first());
    // One row more than the query has, for the headings.
    ASSERT_EQ(linhas.size(), tela->QMensal->RecordCount() + 1);
    // Index 1 holds the row's kind and index 2 its caption, whose heading is the same "." as in
    // the caption grid.
    EXPECT_EQ(linhas.at(0).toArray().at(2).toString(), QStringLiteral("."));
    EXPECT_EQ(linhas.at(1).toArray().at(1).toString(), QStringLiteral("SALDO_INICIAL"));
    delete tela;
}
