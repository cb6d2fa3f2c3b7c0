// The titles' summary (page "Resumo de Títulos" of the title screens, TFrameResumoTitulos) against
// the test database, for the receivable and the payable kinds: the cases of a period, the four
// groupings against hand-written sums, the chart and its totals, the export; the report data
// module TDMCPRRel and the receivable screen's page; the summary report request
// TFormRelCRecebResumo.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/FormExportaArq.h"
#include "core/printing/RelatorioJasper.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormRelCRecebResumo.h"
#include "finance/receivables/ResumoTitulos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/DMFin.h"
#include "shell/Inicializacao.h"
#include "testsupport/VisualizadorTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// These codes are repeated as literals in the SQL of `SetUpTestSuite`, so a constant and its row
// must change together. Party 6903 is also registered as a company. A third collection type, 693,
// exists there without a constant.
constexpr int ClienteResumo = 6901;
constexpr int OutroResumo = 6902;
constexpr int OutraEmpresaResumo = 6903;
constexpr int Duplicata = 691;
constexpr int Cheque = 692;

// The expected texts spell these days out, such as "2031|3|12" for `D2`, and one case uses 13
// March as the first day after the period. Moving either date means rewriting those expectations.
const QDate D1(2031, 3, 10);
const QDate D2(2031, 3, 12);

// One document of the fixture: status, due date, settlement date, value, interest, discount.
struct TDoc
{
    QString Tipo; // empty: the side's first kind
    QString Sta;
    // An invalid (default) date is stored as null, which is how a case describes a document
    // without a settlement date.
    QDate Venc;
    QDate Bai;
    double V = 0;
    // Zero interest or discount is stored as null, not 0, so the sums are also exercised with
    // missing values.
    double Juros = 0;
    double Desc = 0;
    int Cob = Duplicata;
    int Parceiro = ClienteResumo;
    int Empresa = EmpresaTeste;
    // Applies to the settlement date only. The due date is stored at midnight.
    QTime HoraBai = QTime(10, 0);
};

// Keeps the documents of each test in the range 690000 to 699999 and the frames it creates alive
// until the test ends. The frames show their result through the shared `DMCPRRel->QRes`, so a test
// must read one selection before making the next.
class ResumoTitulosTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The rows stay in the database between runs, and "on conflict do nothing" makes a
        // repeated insert harmless. It also means that an edited description does not reach a
        // database that already has the row.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (6901, 'CLIENTE RESUMO', "
                 "'RESUMO'), (6902, 'OUTRO PARCEIRO', null), (6903, 'FILIAL RESUMO', null) on "
                 "conflict do nothing",
                 "insert into emp (empparcod) values (6903) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (691, 'DUPLICATA', 'DP'), (692, "
                 "'CHEQUE', 'CH'), (693, 'BOLETO', 'BO') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The summary is given no document range, so a leftover document due or settled in the
        // period would enter its sums. Clearing the range also frees the numbers that `Insere`
        // hands out again from 690001 in each test.
        ExecutaSQL(QStringLiteral("delete from doc where doccod between 690000 and 699999"));
    }

    void TearDown() override
    {
        // Deleting a null pointer does nothing, so tests that never open these screens pass here
        // as well. The screens go before the base class tears down, while the frames in `frames_`
        // go later, with the fixture object.
        delete FormCPRRec.data();
        delete FormRelCRecebResumo.data();
        ValidacaoTest::TearDown();
    }

    // Stores one document under the next number. `tipos` matters only when the document names no
    // kind of its own: its first entry is then used, which lets one list of cases serve both the
    // receivable and the payable side.
    void Insere(const TDoc &d, const QStringList &tipos)
    {
        ExecutaSQL(QStringLiteral(
                       "insert into doc (doccod, docempparcod, doctipo, docsta, docdvenc, docdbai, "
                       "docv, docjurosb, docdescb, doctccod, docdevparcod) values (:0, :1, :2, "
                       ":3, :4, :5, :6, :7, :8, :9, :10)"),
                   VarArrayOf({Variant(++documento_), Variant(d.Empresa),
                               Variant(d.Tipo.isEmpty() ? tipos.first() : d.Tipo), Variant(d.Sta),
                               Data(d.Venc, QTime(0, 0)), Data(d.Bai, d.HoraBai), Variant(d.V),
                               d.Juros ? Variant(d.Juros) : Variant::Null(),
                               d.Desc ? Variant(d.Desc) : Variant::Null(), Variant(d.Cob),
                               Variant(d.Parceiro)}));
    }

    // Turns a date and time into a bound value, or null when the date is invalid.
    static Variant Data(const QDate &d, const QTime &t)
    {
        return d.isValid() ? Variant(QDateTime(d, t)) : Variant::Null();
    }

    // The frame of a side, its period D1..D2.
    TFrameResumoTitulos *Resumo(const QStringList &tipos)
    {
        // The fixture owns the frame, so the returned pointer stays valid until the end of the
        // test and the caller must not delete it. The dates are only a default and may be changed
        // before the selection button is clicked.
        auto *r = new TFrameResumoTitulos(tipos);
        frames_.emplace_back(r);
        r->DtiResI->SetDate(D1);
        r->DtiResF->SetDate(D2);
        return r;
    }

    // The summary's rows, each "key|key|aberto|pago" with the grid's texts.
    static QStringList Linhas(TDataSet &q)
    {
        // `First` rewinds the dataset, so the same result can be read more than once, but the
        // cursor is left at the end. Every field takes part in the row, so an additional column in
        // the query would change each expected text.
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList celulas;
            for (int i = 0; i < q.FieldCount(); ++i)
                celulas << q.Fields(i).DisplayText();
            linhas << celulas.join(u'|');
        }
        return linhas;
    }

    // Incremented before use, so the first document is 690001. It keeps counting when a test
    // deletes its documents halfway, which avoids duplicate numbers.
    int documento_ = 690000;
    std::vector<std::unique_ptr<TFrameResumoTitulos>> frames_;
};

// The cases of a period, on both sides: what each counts, the chart's bars and the totals line.
TEST_F(ResumoTitulosTest, CasosDoPeriodoNosDoisLados)
{
    // One scenario: the documents to insert, the grouping and collection type to choose, and the
    // three results to compare. `Docs` normally leaves the kind empty so that the scenario can run
    // on either side.
    struct TCaso
    {
        const char *Nome;
        QList<TDoc> Docs;
        int Agrupamento;
        QString Cobranca;
        QStringList Linhas;
        QStringList Barras;
        QString Totais;
    };
    // Open documents are placed by due date and settled ones by settlement date. A settled
    // document counts value plus interest minus discount: 80 + 5 - 1 gives 84,00. An open one
    // counts its bare value in the grid but the full amount in the totals: 100 + 10 - 2 shows
    // 100,00 in the row and 108,00 below. "Total de Resgistros" counts grid rows, not documents,
    // so an open and a settled document on one day give 1.
    const QList<TCaso> casos = {
        {"só abertos: pago 0 e uma barra ABERTOS",
         {{{}, "LA", D1, {}, 100}, {{}, "AC", D2, {}, 20, 0, 0, Cheque}},
         arTipoCobranca,
         {},
         {"691|DUPLICATA|100,00|0,00", "692|CHEQUE|20,00|0,00"},
         {"ABERTOS"},
         "Total de Resgistros: 2         Total em Aberto: 120,00        Total Pago: 0,00"},
        {"nenhum documento",
         {},
         arTipoCobranca,
         {},
         {},
         {},
         "Total de Resgistros: 0         Total em Aberto: 0,00        Total Pago: 0,00"},
        {"quitado no período e vencido fora: só pago; vencido no período e quitado depois: nada",
         {{{}, "BA", QDate(2031, 2, 1), D1, 80, 5, 1}, {{}, "BA", D1, QDate(2031, 4, 1), 500}},
         arTipoCobranca,
         {},
         {"691|DUPLICATA|0,00|84,00"},
         {"QUITADOS"},
         "Total de Resgistros: 1         Total em Aberto: 0,00        Total Pago: 84,00"},
        {"o mesmo dia com aberto e quitado dá uma linha",
         {{{}, "LA", D2, {}, 50}, {{}, "BA", QDate(2031, 1, 5), D2, 30, 0, 0, Cheque}},
         arDiaADia,
         {},
         {"2031|3|12|50,00|30,00"},
         {"ABERTOS", "QUITADOS"},
         "Total de Resgistros: 1         Total em Aberto: 50,00        Total Pago: 30,00"},
        {"outra empresa conta; outro parceiro também; cancelado e fora do período não",
         {{{}, "LA", D1, {}, 10, 0, 0, Duplicata, ClienteResumo, OutraEmpresaResumo},
          {{}, "RE", D1, {}, 5, 0, 0, Duplicata, OutroResumo},
          {{}, "EX", D1, {}, 999},
          {{}, "LA", QDate(2031, 3, 13), {}, 999}},
         arMesAMes,
         {},
         {"2031|3|15,00|0,00"},
         {"ABERTOS"},
         "Total de Resgistros: 1         Total em Aberto: 15,00        Total Pago: 0,00"},
        {"tipo de cobrança digitado com só quitados: aberto 0,00",
         {{{}, "BA", D1, D1, 40, 0, 0, Cheque}, {{}, "LA", D1, {}, 70}},
         arTipoCobranca,
         QString::number(Cheque),
         {"692|CHEQUE|0,00|40,00"},
         {"QUITADOS"},
         "Total de Resgistros: 1         Total em Aberto: 0,00        Total Pago: 40,00"},
        {"juros num aberto: a grade soma docv, o gráfico e os totais somam os juros",
         {{{}, "LA", D1, {}, 100, 10, 2}},
         arAnoAAno,
         {},
         {"2031|100,00|0,00"},
         {"ABERTOS"},
         "Total de Resgistros: 1         Total em Aberto: 108,00        Total Pago: 0,00"},
        {"quitado no último segundo do último dia conta",
         {{{},
           "BA",
           D1,
           D2,
           12,
           0,
           0,
           Duplicata,
           ClienteResumo,
           EmpresaTeste,
           QTime(23, 59, 59, 600)}},
         arTipoCobranca,
         {},
         {"691|DUPLICATA|0,00|12,00"},
         {"QUITADOS"},
         "Total de Resgistros: 1         Total em Aberto: 0,00        Total Pago: 12,00"},
    };
    // Every case runs once for each side, with the kinds of the opposite side used for documents
    // that must stay out of the result.
    for (const QStringList &tipos : {TiposResumoReceber, TiposResumoPagar}) {
        const QStringList &outroLado =
            tipos == TiposResumoReceber ? TiposResumoPagar : TiposResumoReceber;
        for (const TCaso &c : casos) {
            SCOPED_TRACE(tipos.first().toStdString() + ": " + c.Nome);
            // The cases share one test, so `SetUp` does not run between them and each has to
            // remove the documents of the one before.
            ExecutaSQL(QStringLiteral("delete from doc where doccod between 690000 and 699999"));
            for (const TDoc &d : c.Docs)
                Insere(d, tipos);
            // The other side's documents never count.
            Insere({outroLado.first(), "LA", D1, {}, 777}, outroLado);
            // One open and one settled document of 777 each, taken from the two ends of the other
            // side's kinds. If the kind filter let one through, either the open or the paid sum
            // would show it.
            Insere({outroLado.last(), "BA", D1, D1, 777}, outroLado);
            TFrameResumoTitulos *r = Resumo(tipos);
            // The grouping constants are used directly as positions in the combo box, so their
            // values must follow the order of its items.
            r->ComboResAgrupar->SetItemIndex(c.Agrupamento);
            r->EditResCobCod->SetText(c.Cobranca);
            r->bbResSel->Click();
            // The rows, the chart's bars and the totals line are compared separately because they
            // do not all add up the same amounts when an open document has interest or discount.
            EXPECT_EQ(Linhas(*DMCPRRel->QRes), c.Linhas);
            EXPECT_EQ(r->DBChart1->Labels(), c.Barras);
            EXPECT_EQ(r->Label30->Caption(), c.Totais);
        }
    }
    // The typed codes travel as values: a text that is no code is refused, never run.
    TFiltroResumoTitulos f;
    f.Tipos = TiposResumoReceber;
    f.Parceiro = QStringLiteral("6901 or 1=1");
    // The exception has to come from the constructor, before any statement text can be obtained
    // from the object.
    EXPECT_THROW(TSQLResumoTitulos{f}, Exception);
    f.Parceiro = QStringLiteral("6901");
    // With a valid code the statement is built, and the code must not appear in its text.
    EXPECT_FALSE(TSQLResumoTitulos(f).Resumo().contains(QStringLiteral("6901")));
}

// Each grouping equals a hand-written sum over the same documents (keys from the due date of the
// open ones and the settlement date of the settled ones), for a partner and for everybody; the
// grid's titles, widths and formats follow the grouping. Changing the grouping without
// "&Selecionar" changes nothing.
TEST_F(ResumoTitulosTest, AgrupamentosIguaisASomasEscritasAMao)
{
    // The period crosses a year end, so even the grouping by year has two rows and a month number
    // alone would not identify a group.
    const QDate inicio(2030, 11, 20);
    const QDate fim(2031, 2, 10);
    int n = 0;
    // Steps of three days from 15 November to 13 February give 31 passes, with documents before,
    // inside and after the period. The pass with n = 29 falls exactly on 10 February, the last
    // day, so the inclusive end is covered for open documents.
    for (QDate d = inicio.addDays(-5); d <= fim.addDays(5); d = d.addDays(3), ++n) {
        // Collection types rotate every three passes and parties every two, so each party ends up
        // with documents of all three types.
        const int cob = n % 3 == 0 ? Duplicata : n % 3 == 1 ? Cheque : 693;
        const int parceiro = n % 2 ? ClienteResumo : OutroResumo;
        // Every fifth open document has 1.5 of interest, which the hand-written sum leaves out
        // because the grid adds only `docv` for open ones. Every fourth has status "DR" instead of
        // "LA".
        Insere({TiposResumoReceber[n % 3],
                n % 4 ? "LA" : "DR",
                d,
                {},
                10.0 + n,
                n % 5 ? 0 : 1.5,
                0,
                cob,
                parceiro},
               TiposResumoReceber);
        // The due date lies 41 days before the settlement date, so grouping or filtering a settled
        // document by the wrong date changes the result. For n = 2 it is due on 12 October,
        // settled on 22 November and worth 14.5 + 0.5 - 0.25 = 14.75.
        Insere({TiposResumoReceber[n % 3], "BA", d.addDays(-40), d.addDays(1), 7.25 * n, 0.5,
                n % 2 ? 0.25 : 0, cob, parceiro},
               TiposResumoReceber);
    }
    // Indexed by the grouping constants, like `titulos` below, so the entries of both tables must
    // keep the order of those constants.
    const QStringList chaves[] = {
        {"doctccod", "tcdes"}, {"ano", "mes", "dia"}, {"ano", "mes"}, {"ano"}};
    // Gives the key columns for one half of the union, computed from the date column passed in.
    // The collection type does not depend on a date, so its branch ignores the argument. The casts
    // to int make the keys read as plain numbers such as "2031".
    const auto expressoes = [](int agrupamento, const char *data) {
        const QString d = QString::fromLatin1(data);
        switch (agrupamento) {
        case arDiaADia:
            return QStringLiteral("extract(year from %1)::int as ano, extract(month from %1)::int "
                                  "as mes, extract(day from %1)::int as dia")
                .arg(d);
        case arMesAMes:
            return QStringLiteral("extract(year from %1)::int as ano, extract(month from %1)::int "
                                  "as mes")
                .arg(d);
        case arAnoAAno:
            return QStringLiteral("extract(year from %1)::int as ano").arg(d);
        default:
            return QStringLiteral("doctccod, tcdes");
        }
    };
    // The number of titles in an entry is also the number of fields the result must have, which is
    // checked at the end of each round.
    const QStringList titulos[] = {{"Cob", ".", "Valor em Aberto", "Valor Pago"},
                                   {"Ano", "Mês", "Dia", "Valor em Aberto", "Valor Pago"},
                                   {"Ano", "Mês", "Valor em Aberto", "Valor Pago"},
                                   {"Ano", "Valor em Aberto", "Valor Pago"}};
    for (const QString &parceiro : {QString(), QString::number(ClienteResumo)}) {
        for (int agrupamento = arTipoCobranca; agrupamento <= arAnoAAno; ++agrupamento) {
            SCOPED_TRACE(agrupamento);
            // Goes into both halves of the union through the same placeholder, so open and settled
            // documents are restricted alike. Empty means everybody.
            const QString filtroParceiro =
                parceiro.isEmpty() ? QString() : QStringLiteral(" and docdevparcod = ") + parceiro;
            const QString k = chaves[agrupamento].join(u',');
            // The first half takes open documents by due date and the second settled ones by
            // settlement date, and the outer query merges both under the same keys. Casting to
            // date drops the time, so the whole last day counts. All replacements are made in one
            // `arg` call, so inserted text is not searched again for placeholders.
            const QString mao =
                QStringLiteral("select %1, sum(aberto), sum(pago) from (select %2, docv as "
                               "aberto, 0 as pago from doc join tc on tccod = doctccod where "
                               "doccod between 690000 and 699999 and docsta in ('LA','DR') and "
                               "docdvenc::date between '2030-11-20' and '2031-02-10'%4 union all "
                               "select %3, 0, docv + coalesce(docjurosb, 0) - coalesce(docdescb, "
                               "0) from doc join tc on tccod = doctccod where doccod between "
                               "690000 and 699999 and docsta = 'BA' and docdbai::date between "
                               "'2030-11-20' and '2031-02-10'%4) s group by %1 order by %1")
                    .arg(k, expressoes(agrupamento, "docdvenc"), expressoes(agrupamento, "docdbai"),
                         filtroParceiro);
            QStringList esperado;
            auto q = AbreConsultaSQL(mao);
            // The last two columns are the sums and everything before them is a key. Keys are
            // compared as plain text, sums in the format the grid uses.
            const int valores = q->FieldCount() - 2;
            for (q->First(); !q->Eof(); q->Next()) {
                QStringList celulas;
                for (int i = 0; i < valores; ++i)
                    celulas << q->Fields(i).AsString();
                for (int i = valores; i < q->FieldCount(); ++i)
                    celulas << FormatFloat(QStringLiteral("#,#0.00"), q->Fields(i).AsFloat());
                esperado << celulas.join(u'|');
            }
            // Prevents an empty or single-row expectation from making the comparison below
            // meaningless.
            ASSERT_GE(esperado.size(), 2);

            TFrameResumoTitulos *r = Resumo(TiposResumoReceber);
            // Replaces the default period set by `Resumo`. These dates must match the literals in
            // the hand-written statement.
            r->DtiResI->SetDate(inicio);
            r->DtiResF->SetDate(fim);
            r->EditResParCod->SetText(parceiro);
            r->ComboResAgrupar->SetItemIndex(agrupamento);
            r->bbResSel->Click();
            TQuery &res = *DMCPRRel->QRes;
            EXPECT_EQ(Linhas(res), esperado);
            QStringList grade;
            for (int i = 0; i < r->DBGrid2->Columns().Count(); ++i)
                grade << r->DBGrid2->Columns().Items(i)->Title().Caption();
            EXPECT_EQ(grade, titulos[agrupamento]);
            EXPECT_EQ(res.FieldByName(QStringLiteral("valor_aberto")).DisplayWidth(), 15);
            EXPECT_EQ(res.FieldByName(QStringLiteral("valor_recebido")).DisplayFormat(),
                      QStringLiteral("#,#0.00"));
            if (agrupamento == arTipoCobranca) {
                EXPECT_EQ(res.FieldByName(QStringLiteral("tipoCob")).DisplayWidth(), 5);
                EXPECT_EQ(res.FieldByName(QStringLiteral("tcdes")).DisplayWidth(), 30);
            }

            // Another grouping chosen without "&Selecionar": the same rows and columns.
            r->ComboResAgrupar->SetItemIndex((agrupamento + 1) % 4);
            // The combo now shows the next grouping, with the last wrapping round to the first: (3
            // + 1) % 4 = 0. Rows and field count must still be those of the selection already
            // made.
            EXPECT_EQ(Linhas(res), esperado);
            EXPECT_EQ(res.FieldCount(), titulos[agrupamento].size());
        }
    }
}

// "Exportar": an empty summary says so; one with rows writes the spreadsheet named "Resumo de
// títulos" on the desktop, which openpyxl reads back with the grid's titles and rows.
TEST_F(ResumoTitulosTest, ExportarEscreveOArquivoComAsLinhasDaGrade)
{
    TFrameResumoTitulos *r = Resumo(TiposResumoReceber);
    r->bbResSel->Click();
    // The expected message is queued before the click, because the click itself shows it. No
    // pending answer afterwards proves that it appeared.
    EsperaMensagem(QStringLiteral("Não há o que ser Exportado!"));
    r->BitBtn5->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Insere({{}, "LA", D1, {}, 1234.5}, TiposResumoReceber);
    Insere({{}, "BA", D1, D2, 10, 0, 0, Cheque}, TiposResumoReceber);
    // The summary on screen is still the empty one from the first selection, so it has to be
    // selected again before exporting.
    r->bbResSel->Click();
    const QString planilha = ArquivoExportacaoResumo() + QStringLiteral(".xlsx");
    EXPECT_EQ(QFileInfo(planilha).absolutePath(), QDir(DesktopFolder()).absolutePath());
    // Removes the file of an earlier run, so that finding it later proves this export wrote it.
    QFile::remove(planilha);
    QList<QUrl> abertos;
    // Replaces the opener so that the export starts no outside program for the file. The lambda
    // refers to the local `abertos`, so the previous opener must be put back before this test
    // returns.
    const auto abridor = SetUrlOpener([&abertos](const QUrl &url) {
        abertos << url;
        return true;
    });
    // Runs when the export form opens. The cast is to a reference, so a different form raises an
    // exception instead of being used through a wrong type.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    // Queued together with the form's answer because a single click on the export button goes
    // through both dialogs.
    RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: ") + planilha, mrOk);
    r->BitBtn5->Click();
    SetUrlOpener(abridor);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_TRUE(QFileInfo::exists(planilha));
    QStringList saida;
    // Joins the cells with the same separator as `Linhas`, so each spreadsheet row can be compared
    // with a grid row.
    for (const QJsonValue &linha : LeXLSX(planilha).value(QStringLiteral("rows")).toArray()) {
        QStringList celulas;
        for (const QJsonValue &c : linha.toArray())
            celulas << c.toString();
        saida << celulas.join(u'|');
    }
    QFile::remove(planilha);
    // The title row comes first. Amounts are expected without a thousands separator, so 1234.5
    // reads back as "1234,50".
    EXPECT_EQ(saida, QStringList({"Cob|.|Valor em Aberto|Valor Pago", "691|DUPLICATA|1234,50|0,00",
                                  "692|CHEQUE|0,00|10,00"}));
}

// The report module: created by start-up from its registration; its two document lists open on
// their design statements (no row) with the derived columns; the printouts' connections by
// name, the split one being TDMFin's.
TEST_F(ResumoTitulosTest, ModuloDeRelatoriosDosTitulos)
{
    // An existing module is removed first, so that the one checked below can only come from the
    // start-up routine. Registration has to precede creation.
    delete DMCPRRel.data();
    RegistrarDataModulesContasReceber();
    QObject dono;
    const QList<QObject *> criados = CriaDataModulesIniciais(&dono);
    ASSERT_TRUE(DMCPRRel);
    EXPECT_TRUE(criados.contains(DMCPRRel.data()));
    EXPECT_EQ(DMCPRRel->parent(), &dono);

    // Both kinds of document exist here, so the zero record counts below come from "limit 0" and
    // not from an empty table.
    Insere({{}, "LA", D1, {}, 10}, TiposResumoReceber);
    Insere({{}, "BA", D1, D1, 10}, TiposResumoReceber);
    for (TQuery *q : {DMCPRRel->QueyDocAb, DMCPRRel->QueryDocQui}) {
        EXPECT_TRUE(q->SQL().Text().trimmed().endsWith(QStringLiteral("limit 0")));
        q->Open();
        EXPECT_EQ(q->RecordCount(), 0);
        q->Close();
    }
    DMCPRRel->QueyDocAb->Open();
    // `EXPECT_NE` does not stop the test, so all missing columns are reported in one run, each by
    // name.
    for (const char *c : {"pardes", "tcdes", "mundes", "conta_descricao", "cc_descricao", "rotades",
                          "bandes", "rcades", "credito_cliente"})
        EXPECT_NE(DMCPRRel->QueyDocAb->FindField(QString::fromLatin1(c)), nullptr) << c;
    DMCPRRel->QueryDocQui->Open();
    for (const char *c :
         {"montante", "atraso", "valor_final", "docdonousuparcod", "docefetusuparcod"})
        EXPECT_NE(DMCPRRel->QueryDocQui->FindField(QString::fromLatin1(c)), nullptr) << c;
    EXPECT_EQ(DMCPRRel->dsDocQui->DataSet(), DMCPRRel->QueryDocQui);
    EXPECT_EQ(DMCPRRel->DsRes->DataSet(), DMCPRRel->QRes);

    const TDataSetsRave conexoes = DMCPRRel->ConexoesRave();
    QStringList nomes = conexoes.keys();
    // Sorted so that the comparison does not depend on the order in which the container returns
    // its keys.
    nomes.sort();
    EXPECT_EQ(nomes,
              QStringList({"RvQCPR", "RvQCPRPG", "RvQRateio", "RvQueryDocAb", "RvQueryDocQui"}));
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQRateio")), ObtemDMFin()->QueryRateio);
    // The connection name and the member name are spelled differently. The printouts look the
    // connection up by its name, so renaming the member must not change the key.
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQueryDocAb")), DMCPRRel->QueyDocAb);
    // Deleted ahead of `dono`, its parent. A `QObject` child removes itself from its parent when
    // destroyed, so it is not deleted twice.
    delete DMCPRRel.data();
}

// The receivable screen's page: the summary of the receivable kinds on "Resumo de Títulos", its
// dates on the server's day; closing the screen closes the summary and the document lists.
TEST_F(ResumoTitulosTest, PaginaDaTelaDeContasAReceber)
{
    FormCPRRec = CreateForm<TFormCPRRec>();
    FormCPRRec->Show();
    TFormCPRRec *f = FormCPRRec;
    ASSERT_NE(f->Resumo, nullptr);
    EXPECT_TRUE(f->TabResumo->isAncestorOf(f->Resumo));
    EXPECT_EQ(f->Resumo->Tipos(), TiposResumoReceber);
    // The default dates are compared with the server's day, which may differ from that of the
    // machine running the test.
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(f->Resumo->DtiResI->Date(), hoje);
    EXPECT_EQ(f->Resumo->DtiResF->Date(), hoje);
    EXPECT_EQ(f->Resumo->DBGrid2->DataSource(), DMCPRRel->DsRes);

    Insere({{}, "LA", D1, {}, 10}, TiposResumoReceber);
    Insere({{}, "LA", D2, {}, 35.5, 0, 0, Cheque}, TiposResumoReceber);
    Insere({{}, "BA", D1, D2, 22.4, 1.2, 0, Cheque}, TiposResumoReceber);
    f->Resumo->DtiResI->SetDate(D1);
    f->Resumo->DtiResF->SetDate(D2);
    f->Resumo->bbResSel->Click();
    // The summary and both document lists must be open before the screen closes, otherwise the
    // final check would pass without the screen closing anything.
    EXPECT_TRUE(DMCPRRel->QRes->Active());
    DMCPRRel->QueyDocAb->Open();
    DMCPRRel->QueryDocQui->Open();
    f->PageControl1->SetActivePage(f->TabResumo);
    f->resize(1000, 680);
    SalvaImagem(*f, QStringLiteral("FormCPRRec_resumo.png"));
    // After this the test reads only the data module and no longer touches `f`, because the screen
    // may be gone once the pending releases are processed.
    f->Close();
    ProcessaLiberacoes();
    for (TQuery *q : {DMCPRRel->QRes, DMCPRRel->QueyDocAb, DMCPRRel->QueryDocQui})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();
}

// The summary report's request: with every filter empty each of the 29 parameters travels in
// its order, the empty ones as "0"; the chosen filters, "VÁRIOS" lists and options as the
// report expects them.
TEST_F(ResumoTitulosTest, RequisicaoDoRelatorioResumo)
{
    FormRelCRecebResumo = CreateForm<TFormRelCRecebResumo>();
    TFormRelCRecebResumo *f = FormRelCRecebResumo;
    f->Show();
    f->FormShow(f);
    // Set before the request is built, since the user code travels as its first parameter, P_USU.
    Sessao.CodigoUsuario = 77;
    EXPECT_EQ(f->Caption(), QStringLiteral("Relatório de Contas a Receber Resumo"));
    // "CH" is the `tctdoc` of collection type 692 in the fixture. An index of at least 1 means
    // that another entry stands before it.
    EXPECT_GE(f->cbTipoCobranca->Items().IndexOf(QStringLiteral("CH")), 1);
    EXPECT_EQ(f->cbTipoCobranca->Text(), QStringLiteral("Todos"));
    const QString hoje = DataHoraServidor().date().toString(QStringLiteral("yyyy-MM-dd"));

    TRelatorioVisualizador vazio = f->RelatorioResumo();
    EXPECT_EQ(vazio.Relatorio(), QStringLiteral("ov_creceb_resumo"));
    EXPECT_EQ(
        vazio.Parametros(),
        QStringList({"P_USU=77",      "P_DTQD1=N",       "P_DTDE1=" + hoje,  "P_DTATE1=" + hoje,
                     "P_DTQD2=N",     "P_DTDE2=" + hoje, "P_DTATE2=" + hoje, "P_EMP=0",
                     "P_CLI=0",       "P_GRUPOCLI=0",    "P_RCA=0",          "P_NF=0",
                     "P_DOCNUM=0",    "P_NNUM=0",        "P_POSICAO=0",      "P_TCTDOC=Todos",
                     "P_CARCOD=0",    "P_CARTCLI=0",     "P_CRFORN=CRO",     "P_CRVALE=CRV",
                     "P_CRCLI=CRC",   "P_COB=0",         "P_CART=0",         "P_SIT=0",
                     "P_STA=0",       "P_APR=1",         "P_CUSTODIA=0",     "P_ANTECIPAR=0",
                     "P_DEPOSITAR=0", "P_ANTECIPACAO=0"}));

    // The client's titles are "CRC" (billing writes them so), the supplier's "CRO": each box
    // sends its own kind alone.
    const struct
    {
        // Each row ticks one box and names the two parameters expected. The request is rebuilt
        // from the screen on every call, so the form needs no reset between rows.
        bool cliente, fornecedor;
        const char *crcli, *crforn;
    } tipos[] = {{true, false, "P_CRCLI=CRC", "P_CRFORN=0"},
                 {false, true, "P_CRCLI=0", "P_CRFORN=CRO"}};
    for (const auto &t : tipos) {
        f->cbCliente->SetChecked(t.cliente);
        f->cbFornecedor->SetChecked(t.fornecedor);
        const QStringList p = f->RelatorioResumo().Parametros();
        EXPECT_TRUE(p.contains(QString::fromLatin1(t.crcli))) << p.join(' ').toStdString();
        EXPECT_TRUE(p.contains(QString::fromLatin1(t.crforn))) << p.join(' ').toStdString();
    }

    f->cbQualquerdata1->SetChecked(true);
    f->Dti2->SetDate(QDate(2031, 1, 2));
    f->Dtf2->SetDate(QDate(2031, 2, 3));
    // With "VÁRIOS" in the code box the list is taken from the description box beside it, so
    // "5001,6903" is what reaches P_EMP. A single code, as in `EditCli`, is sent as typed.
    f->EditEmp->SetText(QStringLiteral("VÁRIOS"));
    f->EditEmpDes->SetText(QStringLiteral("5001,6903"));
    f->EditCli->SetText(QStringLiteral("6901"));
    f->EditCob->SetText(QStringLiteral("VÁRIOS"));
    f->EditCobDes->SetText(QStringLiteral("691,692"));
    f->EditCart->SetText(QStringLiteral("3"));
    f->EditCartCli->SetText(QStringLiteral("VÁRIOS"));
    f->EditCartCliDes->SetText(QStringLiteral("4,8"));
    f->EditNF->SetText(QStringLiteral("1520"));
    // Looked up by text because its position depends on the collection types registered in the
    // database.
    f->cbTipoCobranca->SetItemIndex(f->cbTipoCobranca->Items().IndexOf(QStringLiteral("CH")));
    // The option groups do not share one encoding. Position 2 here is sent as 2, position 8 of
    // `rgApresentacao` becomes 9, and position 5 of `rgStatus` becomes the code "CS".
    f->rgPosicao->SetItemIndex(2);
    f->cbFornecedor->SetChecked(false);
    f->cbCliente->SetChecked(false);
    f->rgTipoconta->SetItemIndex(1);
    f->rgStatus->SetItemIndex(5);
    f->rgApresentacao->SetItemIndex(8);
    f->rgCustodia->SetItemIndex(2);
    f->rgAntecipacao->SetItemIndex(1);
    f->rgDeposito->SetItemIndex(1);
    f->cbAntecipaveis->SetChecked(true);
    const QStringList p = f->RelatorioResumo().Parametros();
    // Stops the test if the size is wrong, because the checks below read the list by position.
    ASSERT_EQ(p.size(), 30);
    // The dates still travel when "any date" is ticked: only the flag P_DTQD1 changes to S. The
    // second pair keeps its flag N and carries the typed dates.
    EXPECT_EQ(p.mid(1, 7),
              QStringList({"P_DTQD1=S", "P_DTDE1=" + hoje, "P_DTATE1=" + hoje, "P_DTQD2=N",
                           "P_DTDE2=2031-01-02", "P_DTATE2=2031-02-03", "P_EMP=5001,6903"}));
    EXPECT_EQ(p[8], QStringLiteral("P_CLI=6901"));
    EXPECT_EQ(p[11], QStringLiteral("P_NF=1520"));
    EXPECT_EQ(p.mid(14), QStringList({"P_POSICAO=2", "P_TCTDOC=CH", "P_CARCOD=0", "P_CARTCLI=4,8",
                                      "P_CRFORN=0", "P_CRVALE=CRV", "P_CRCLI=0", "P_COB=691,692",
                                      "P_CART=3", "P_SIT=1", "P_STA=CS", "P_APR=9", "P_CUSTODIA=2",
                                      "P_ANTECIPAR=1", "P_DEPOSITAR=1", "P_ANTECIPACAO=1"}));
    SalvaImagem(*f, QStringLiteral("FormRelCRecebResumo.png"));
}

// "&Imprimir" runs the viewer in the chosen format: "Visualização" the viewer itself, "PDF" and
// "Excel(XLS)" the viewer writing the file; the report and its parameters reach it as
// arguments, one each.
TEST_F(ResumoTitulosTest, ImprimirNoFormatoEscolhido)
{
    const TRelatoriosInstaladosTeste instalados({QStringLiteral("ov_creceb_resumo")});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Points the registry to a file in the temporary folder, so the settings written below do not
    // reach the user's own.
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    const QString java = pasta.filePath(QStringLiteral("java"));
    const QString argumentos = pasta.filePath(QStringLiteral("argumentos.txt"));
    {
        QFile script(java);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ORV_JAVA_ARGS\"\n");
        // Closed before anything runs it: the text must be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        // A newly written file is not executable by default, so the owner's execute permission is
        // added.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        QFile jar(pasta.filePath(QStringLiteral("jasperviewer.jar")));
        ASSERT_TRUE(jar.open(QIODevice::WriteOnly));
    }
    // The script reads this variable from the environment it inherits from the test process.
    qputenv("ORV_JAVA_ARGS", argumentos.toUtf8());
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(QStringLiteral("Java"), java);
        r.WriteString(QStringLiteral("Visualizador"),
                      pasta.filePath(QStringLiteral("jasperviewer.jar")));
    }
    QList<QStringList> iniciados;
    const auto anterior =
        SetProgramStarter([&iniciados](const QString &p, const QStringList &a, const QString &) {
            iniciados << (QStringList{p} + a);
            return true;
        });
    FormRelCRecebResumo = CreateForm<TFormRelCRecebResumo>();
    TFormRelCRecebResumo *f = FormRelCRecebResumo;
    f->FormShow(f);
    const QStringList parametros = f->RelatorioResumo().Parametros();

    f->bbImprimir->Click();
    ASSERT_EQ(iniciados.size(), 1);
    // Index 4 holds the report's path, 5 the format, 6 the "N", and the report's parameters start
    // at 7.
    EXPECT_EQ(iniciados[0].mid(5, 2), QStringList({"VIS", "N"}));
    EXPECT_TRUE(iniciados[0][4].endsWith(QStringLiteral("relatorios/ov_creceb_resumo")));
    EXPECT_EQ(iniciados[0].mid(7), parametros);

    for (const auto &[indice, formato] : {std::pair{1, "PDF"}, std::pair{2, "XLS"}}) {
        SCOPED_TRACE(formato);
        // Without this the XLS round could read the arguments left by the PDF round.
        QFile::remove(argumentos);
        f->rgFormato->SetItemIndex(indice);
        RespondeMensagem(
            dialogs, QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."), mrOk);
        f->bbImprimir->Click();
        // The program runs as a separate process, so the test waits up to ten seconds for the
        // success message to be answered before reading the file.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.PendingAnswers(), 0, 10000);
        QFile lido(argumentos);
        ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
        QStringList recebidos = QString::fromUtf8(lido.readAll()).split(u'\n');
        // Every argument ends with a line break, so splitting leaves one empty text at the end:
        // "a\nb\n" gives a, b and an empty item.
        recebidos.removeLast();
        // The script does not record its own name, so every position is one lower than in
        // `iniciados`: format at 4, parameters from 6.
        EXPECT_EQ(recebidos.mid(4, 2), QStringList({QString::fromLatin1(formato), "N"}));
        EXPECT_EQ(recebidos.mid(6), parametros);
    }
    // Still the single start from "Visualização", which shows that the file formats do not use the
    // replaced starter.
    EXPECT_EQ(iniciados.size(), 1);
    // The replaced starter refers to the local `iniciados`, so the previous one has to be back
    // before the test returns. The registry file and the environment variable are likewise reset
    // for the tests that follow.
    SetProgramStarter(anterior);
    TRegistry::SetStoreFileName(QString());
    qunsetenv("ORV_JAVA_ARGS");
}

} // namespace
