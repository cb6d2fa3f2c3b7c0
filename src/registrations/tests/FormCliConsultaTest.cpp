/*
 * Checks the consultation pages of the client screen: statement, indicators, purchase history,
 * client's stock, and the filtered client list with its printing and export. SetUp inserts the
 * master data, each test adds the movements it needs, and TearDown deletes them. Movements have to
 * be inserted before the client is loaded, since loading the client is what fills the dependent
 * pages. Dates in the titles are relative to the server's current date, so delays and interest
 * stay the same on whatever day the tests run.
 */
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "registrations/FormCli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Company 8100 (interest 3 % a month, late fee 2 %) and company 8101; the representatives
// "ana" (8300, a user) and 8500; three clients: 8200 of ana, 8201 of 8500 with ana as an
// alternative representative, 8202 of 8500. Titles, sales, orders, products and the list's
// attributes are made by each test.
class FormCliConsultaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    // Runs before each test and inserts each row ahead of those that refer to it. The three
    // clients differ on purpose so that a filter or an ordering can tell them apart: 8201 is
    // blocked, 8202 is inactive, and their trade names run opposite to their codes. The postal
    // code of 8201 contains a quote and a percent sign, doubled in the SQL as the language
    // requires.
    void SetUp() override
    {
        IniciaSessaoTeste();
        Executa({
            "insert into par (parcod, pardes, parfan) values (8100, 'DISTRIBUIDORA', 'DIST'), "
            "(8101, 'FILIAL DOIS', 'FILIAL'), (8300, 'ANA PAULA', 'ANA'), (8500, 'BRUNO "
            "VENDEDOR', 'BRUNO'), (8600, 'FORNECEDOR UM', 'FORN')",
            "insert into emp (empparcod) values (8100), (8101)",
            "insert into conf (confempparcod, conf_tx_juros, conf_mora) values (8100, 3, 2), "
            "(8101, 0, 0)",
            "insert into rca (rcaparcod) values (8300), (8500)",
            "insert into usu (usulogin, usufunparcod) values ('ana', 8300)",
            "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ana', "
            "'S', 'S', 'S', 'formcli')",
            "insert into mun values (9900001, 'BRASILIA', 'DF'), (9900002, 'SAO PAULO', 'SP')",
            "insert into ra (racod, rades) values (8001, 'MERCEARIA'), (8002, 'ATACADISTA')",
            "insert into prac values (8001, 'CENTRO')",
            "insert into rota values (8001, 'ROTA A'), (8002, 'ROTA B')",
            "insert into lp (lpcod, lpdes, lpuf) values (8001, 'LIVRO', 'DF')",
            "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, locseq, "
            "loclpcod) values (8001, 'ASA SUL', 8001, 9900001, 8001, 1, 8001), (8002, 'GAMA', "
            "8001, 9900001, 8002, 1, 8001)",
            "insert into area_venda (av_codigo, av_descricao) values (8001, 'AREA NORTE')",
            "insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp) values "
            "(8002, 'A VISTA', 0, 0, 'S')",
            "insert into ban (bancod, bandes) values (8341, 'BANCO TESTE')",
            "insert into tc (tccod, tcdes, tctdoc, tccom, tcban) values (8001, 'BOLETO', 'BO', "
            "'S', 8341)",
            "insert into par (parcod, pardes, parfan, parcnpjcpf, parsit, parcep, pardcad) values "
            "(8200, 'MERCADO MATRIZ', 'MATRIZ', '33000000000100', 'A', '70000100', "
            "'2026-01-15 10:00'), (8201, 'ATACADO BETA', 'BETA', '11000000000100', 'A', "
            "'7000''%01', '2025-06-01 10:00'), (8202, 'ZEBU COMERCIO', 'ALFA', "
            "'22000000000100', 'I', '71000000', '2026-02-01 10:00')",
            "insert into cli (cliparcod, clista, cliparcodm, clircaparcod, cliloccod, cliracod, "
            "cli_av_codigo, clilpcod, clibloq, clicontricms, cli_simplesnacional, clilim, "
            "clilimd, cli_plano_pagamento, clicepcob, clicepent, clibaient, climuncodent, clipz) "
            "values (8200, 'M', 8200, 8300, 8001, 8001, 8001, 8001, 'N', 'S', 'N', 1000, "
            "'2026-01-15', 8002, '70000200', '70000300', 'C', 9900002, 28), (8201, 'M', 8201, "
            "8500, 8002, 8002, null, null, 'S', 'N', 'S', 0, null, null, '72000000', '72000000', "
            "'A', 9900001, 15), (8202, 'M', 8202, 8500, 8001, 8001, null, null, 'N', 'N', 'N', "
            "0, null, 8002, '73000000', '73000000', 'B', 9900002, 15)",
            "insert into clirca (clircacliparcod, clircarcaparcod) values (8201, 8300)",
            "insert into clitc (clitccliparcod, clitctccod, clitcseq) values (8200, 8001, 1)",
        });
        // Done after the inserts, because the company has to exist by then. The screen takes its
        // initial company from the session.
        DefineEmpresaSessao(8100);
    }

    // The screen goes before the data, so none of its queries is still open on rows being deleted.
    // The deletes then run from dependent rows to the rows they refer to. Conditions such as
    // marcascod >= 8000 or muncod >= 9900001 spare rows that do not belong to these tests, while
    // tables without a condition are emptied completely.
    void TearDown() override
    {
        if (FormCli)
            delete FormCli.data();
        EncerraTelasTeste();
        Executa({"delete from estcli",
                 "delete from nfi",
                 "delete from nf",
                 "delete from pvi",
                 "delete from pv",
                 "delete from doc",
                 "delete from cprpg",
                 "delete from cpr",
                 "delete from fpe",
                 "delete from est",
                 "delete from uve_base",
                 "delete from pro",
                 "delete from marcas where marcascod >= 8000",
                 "delete from clidglog",
                 "delete from clitc",
                 "delete from clirca",
                 "delete from cli",
                 "delete from tc",
                 "delete from ban",
                 "delete from usu where "
                 "usulogin = 'ana'",
                 "delete from priv where privusulogin = 'ana'",
                 "delete from privesp",
                 "delete from rca",
                 "delete from conf where confempparcod in (8100, 8101)",
                 "delete from emp where empparcod in (8100, 8101)",
                 "delete from plpg",
                 "delete from area_venda",
                 "delete from loc",
                 "delete from lp",
                 "delete from rota",
                 "delete from prac",
                 "delete from ra",
                 "delete from opnf",
                 "delete from par where parcod >= 1000",
                 "delete from mun where muncod >= 9900001"});
    }

    // Runs the commands strictly in the order given, which SetUp and TearDown depend on for their
    // parent and child rows.
    static void Executa(std::initializer_list<const char *> comandos)
    {
        for (const char *sql : comandos)
            ExecutaSQL(QString::fromUtf8(sql));
    }

    TFormCli &AbreTela() { return AbreTelaAtiva(QStringLiteral("formcli"), FormCli); }

    // The client loaded as a search loads it.
    static void Carrega(TFormCli &f, int codigo)
    {
        f.QueryCli->Close();
        f.QueryCli->Params()[0].SetValue(Variant(codigo));
        f.QueryCli->Open();
    }

    // "&Buscar", choosing the client in the search dialog.
    void Busca(TFormCli &f, int codigo)
    {
        dialogs.AnswerForm("TFormL2", [codigo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cliparcod"), Variant(codigo)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        Clica(f.tbBuscar);
        ASSERT_EQ(f.QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger(), codigo);
    }

    // The values of one field over the dataset's rows, in order.
    static QStringList Coluna(TDataSet *d, const char *campo)
    {
        QStringList valores;
        if (!d->Active())
            return valores;
        for (d->First(); !d->Eof(); d->Next())
            valores << d->FieldByName(QString::fromUtf8(campo)).AsString();
        d->First();
        return valores;
    }

    // A null result becomes an empty string. The stock test uses this: an aggregate over no rows
    // is null and compares equal to an empty text.
    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return VarToStr(RetornaValorSQL(sql, params));
    }

    // The client's statement titles of company 8100: documents A to F (A late and open, B paid
    // on its day, C paid late, D paid late with a guarantor, E open and not due with a
    // discount, F not due with a guarantor), a deleted one H, an instalment G in transit and a
    // title of the other company.
    static void CriaTitulos()
    {
        Executa({
            "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, doctccod, "
            "docnum, docv, docdesc, docdemi, docdlan, docdvenc, docdpag, docdbai, "
            "doc_notafiscal, docparc, docavalistaparcod) values "
            "(9001, 8100, 'CRC', 'LA', 8200, 8001, 'A1', 100, 0, current_date - 40, "
            "current_date - 40, current_date - 10, null, null, '123', '1/3', null), "
            "(9002, 8100, 'CRC', 'BA', 8200, 8001, 'B2', 200, 0, current_date - 60, "
            "current_date - 60, current_date - 30, current_date - 30, current_date - 30, '123', "
            "'', null), "
            "(9003, 8100, 'CRC', 'BA', 8200, 8001, 'C3', 300, 0, current_date - 60, "
            "current_date - 59, current_date - 20, current_date - 5, current_date - 5, '123', "
            "'3/3', null), "
            "(9004, 8100, 'CRO', 'BA', 8200, 8001, 'D4', 400, 0, current_date - 50, "
            "current_date - 50, current_date - 20, current_date - 5, current_date - 5, null, "
            "null, 8300), "
            "(9005, 8100, 'CRC', 'LA', 8200, 8001, 'E5', 50, 5, current_date - 20, "
            "current_date - 20, current_date + 10, null, null, '125', '1/1', null), "
            "(9006, 8100, 'CRC', 'LA', 8200, 8001, 'F6', 60, 0, current_date - 20, "
            "current_date - 21, current_date + 10, null, null, null, null, 8300), "
            "(9007, 8100, 'CRC', 'EX', 8200, 8001, 'H7', 70, 0, current_date - 20, "
            "current_date - 20, current_date + 5, null, null, null, null, null), "
            "(9008, 8101, 'CRC', 'LA', 8200, 8001, 'I8', 80, 0, current_date - 20, "
            "current_date - 20, current_date - 5, null, null, null, null, null), "
            "(9010, 8100, 'CRC', 'BA', 8201, 8001, 'K1', 90, 0, current_date - 30, "
            "current_date - 30, current_date - 10, current_date - 15, current_date - 15, null, "
            "null, null)",
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdemi, "
            "cprdlan, cpr_notafiscal) values (8100, 7001, 'CRC', 8200, 8200, current_date - 1, "
            "current_date - 1, '124')",
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
            "cprpgsta, cprpgparc, cprpgnumdoc, cprpgtccod) values (8100, 7001, 1, current_date + "
            "4, 80, 'A', '1/1', 'G9', 8001)",
        });
    }

    // Belongs to one test at a time, because the framework builds the fixture anew for each.
    TScriptedDialogs dialogs;
};

// The statement by situation, delay and order: which titles, their "Nota Fiscal", the totals
// of the labels; an empty or non-numeric company shows nothing and raises nothing.
TEST_F(FormCliConsultaTest, ExtratoSituacoesETotais)
{
    CriaTitulos();
    TFormCli &f = AbreTela();
    f.PageControl1->SetActivePage(f.TabConsulta);
    EXPECT_EQ(f.PageControlConsulta->ActivePage(), f.TabExtrato);
    Carrega(f, 8200);
    // The statement starts with the session's company, and its name is looked up without anything
    // being typed.
    EXPECT_EQ(f.EditEmpresa->Text(), QStringLiteral("8100"));
    EXPECT_EQ(f.EditEmpresaDes->Text(), QStringLiteral("DISTRIBUIDORA"));

    // Initially "Aberto" by due date.
    EXPECT_EQ(Coluna(f.QueryExt, "creceb_docnum"), QStringList({"A1", "E5", "F6"}));
    EXPECT_EQ(Coluna(f.QueryExt, "situacao"), QStringList({"ABERTO", "ABERTO", "ABERTO"}));
    // Invoice number and instalment are joined by a hyphen. F6 has neither, and its text is empty
    // rather than a lone hyphen.
    EXPECT_EQ(Coluna(f.QueryExt, "creceb_nfnum"), QStringList({"123-1/3", "125-1/1", ""}));
    EXPECT_EQ(f.LabelQtdeExt->Caption(), QStringLiteral("Nº registros: 3"));
    // 100 for A1, 50 less the discount of 5 for E5, and 60 for F6 give 205.
    EXPECT_EQ(f.LabelTotalExt->Caption(), QStringLiteral("Total: 205,00"));
    // A1 alone is overdue: 3 % a month on 100 for 10 of 30 days is 1,00 and the late fee of 2 % is
    // 2,00. The current total is the face value of 210 plus these 3.
    EXPECT_EQ(f.LabelJurosExt->Caption(), QStringLiteral("Juros: 1,00"));
    EXPECT_EQ(f.LabelMultaExt->Caption(), QStringLiteral("Multa: 2,00"));
    EXPECT_EQ(f.LabelTotalAtualExt->Caption(), QStringLiteral("Total Atual: 213,00"));

    // Situacao and Ordem are positions in the radio groups. Situation 0 is all, 1 in transit, 2
    // open and 3 paid; order 0 is by due date, 1 issue, 2 launch, 3 invoice and 4 document.
    struct Caso
    {
        const char *Nome;
        int Situacao;
        bool Atraso;
        int Ordem;
        QStringList Documentos;
        QStringList Situacoes;
    };
    // With the delay box on, B2 drops out because it was paid on its due day, while C3 and D4 stay
    // although they are paid. In invoice order, titles with invoice and instalment come first. B2
    // has an invoice but an empty instalment and follows with those lacking an invoice, in due
    // date order. H7 has an empty situation since its status is neither open nor paid.
    const QList<Caso> casos = {
        {"todos por vencimento",
         0,
         false,
         0,
         {"B2", "C3", "D4", "A1", "G9", "H7", "E5", "F6"},
         {"BAIXADO", "BAIXADO", "BAIXADO", "ABERTO", "TRANSITO", "", "ABERTO", "ABERTO"}},
        {"em trânsito", 1, false, 0, {"G9"}, {"TRANSITO"}},
        {"quitados por emissão",
         3,
         false,
         1,
         {"B2", "C3", "D4"},
         {"BAIXADO", "BAIXADO", "BAIXADO"}},
        {"todos com atraso por lançamento",
         0,
         true,
         2,
         {"C3", "D4", "A1"},
         {"BAIXADO", "BAIXADO", "ABERTO"}},
        {"todos por nota fiscal",
         0,
         false,
         3,
         {"A1", "C3", "G9", "E5", "B2", "D4", "H7", "F6"},
         {"ABERTO", "BAIXADO", "TRANSITO", "ABERTO", "BAIXADO", "BAIXADO", "", "ABERTO"}},
        {"abertos por documento", 2, false, 4, {"A1", "E5", "F6"}, {"ABERTO", "ABERTO", "ABERTO"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Changing these controls is enough to reload the statement; no button is pressed. All
        // three are set in each case, so nothing carries over from the case before.
        f.RadioGroupSituacaoExt->SetItemIndex(c.Situacao);
        f.CheckAtraso->SetChecked(c.Atraso);
        f.RadioGroupOrdenacao->SetItemIndex(c.Ordem);
        EXPECT_EQ(Coluna(f.QueryExt, "creceb_docnum"), c.Documentos);
        EXPECT_EQ(Coluna(f.QueryExt, "situacao"), c.Situacoes);
        EXPECT_EQ(f.LabelQtdeExt->Caption(),
                  QStringLiteral("Nº registros: ") + QString::number(c.Documentos.size()));
    }
    f.CheckAtraso->SetChecked(false);
    f.RadioGroupSituacaoExt->SetItemIndex(0);
    // Face values of the eight titles add up to 1.260; less the discount of 5 that is 1.255. The
    // current total is 1.260 plus the 3 of interest and fee on A1: titles that were paid late add
    // nothing.
    EXPECT_EQ(f.LabelTotalExt->Caption(), QStringLiteral("Total: 1.255,00"));
    EXPECT_EQ(f.LabelTotalAtualExt->Caption(), QStringLiteral("Total Atual: 1.263,00"));

    // Another company, and companies that are no number: nothing, no error.
    for (const QString &empresa :
         {QStringLiteral("8101"), QString(), QStringLiteral("81x"), QStringLiteral("1'0")}) {
        SCOPED_TRACE(empresa.toStdString());
        f.EditEmpresa->SetText(empresa);
        EXPECT_EQ(Coluna(f.QueryExt, "creceb_docnum"),
                  empresa == QLatin1String("8101") ? QStringList({"I8"}) : QStringList());
        if (empresa != QLatin1String("8101")) {
            EXPECT_EQ(f.LabelQtdeExt->Caption(), QStringLiteral("Nº registros: 0"));
        }
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Stronger than having no pending answers: it proves that no dialog appeared at all during the
    // test.
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.LastShown().toStdString();
}

// The text colour of each kind of title; the page drawn with them.
TEST_F(FormCliConsultaTest, CoresDoExtrato)
{
    CriaTitulos();
    TFormCli &f = AbreTela();
    Carrega(f, 8200);
    f.RadioGroupSituacaoExt->SetItemIndex(0);
    // The guarantor decides before the delay does: D4 was paid late like C3 but is purple, not
    // fuchsia. Red is for open and overdue, green for paid on time, and black for the rest,
    // including the title in transit and the deleted one.
    const QHash<QString, TColor> esperado = {{"A1", clRed},    {"B2", clGreen}, {"C3", clFuchsia},
                                             {"D4", clPurple}, {"E5", clBlack}, {"F6", clPurple},
                                             {"G9", clBlack},  {"H7", clBlack}};
    int linhas = 0;
    for (f.QueryExt->First(); !f.QueryExt->Eof(); f.QueryExt->Next(), ++linhas) {
        const QString documento =
            f.QueryExt->FieldByName(QStringLiteral("creceb_docnum")).AsString();
        SCOPED_TRACE(documento.toStdString());
        // A document missing from the table is compared with -1, so an unexpected title fails here
        // instead of passing unnoticed.
        EXPECT_EQ(TFormCli::CorLinhaExtrato(*f.QueryExt), esperado.value(documento, -1));
    }
    // Without this count an empty statement would pass, since the loop would check nothing.
    EXPECT_EQ(linhas, esperado.size());

    f.PageControl1->SetActivePage(f.TabConsulta);
    f.PageControlConsulta->SetActivePage(f.TabExtrato);
    f.resize(1200, 760);
    QCoreApplication::processEvents();
    // The picture is written beside the test program for a person to look at. The test itself
    // checks just that it could be saved, not what it shows.
    const QString arquivo = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("FormCli_Extrato.png"));
    EXPECT_TRUE(f.grab().save(arquivo));
}

// The indicators of company 8100: the largest sale and the sales' totals (neither excluded
// invoices, other operations nor the other company), the largest delay (never below 0), the
// overdue principal, and the quarterly mean.
TEST_F(FormCliConsultaTest, Indicadores)
{
    CriaTitulos();
    // Of the five invoices two count, 500 and 1200. The others are each ruled out by one
    // condition: status EX, an operation of type TR, or company 8101. Their amounts are large, so
    // letting one in would change the results visibly.
    Executa({
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (8510, 'VENDA', 'S', "
        "'VE'), (8511, 'TROCA', 'S', 'TR')",
        "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, nfdtemi) "
        "values (8100, 8200, 1, '1', 8510, 'FT', 500, now()), (8100, 8200, 2, '1', 8510, 'FT', "
        "1200, now()), (8100, 8200, 3, '1', 8510, 'EX', 5000, now()), (8100, 8200, 4, '1', 8511, "
        "'FT', 9000, now()), (8101, 8200, 5, '1', 8510, 'FT', 7000, now())",
        "update cli set cliducomp = '2026-03-10', clidpcomp = '2026-03-10' where cliparcod = 8200",
    });
    TFormCli &f = AbreTela();
    Carrega(f, 8200);
    auto indicador = [&f](const char *campo) {
        return f.EditIndicador(QString::fromUtf8(campo))->Text();
    };
    // The two sales of 500 and 1200 give a largest of 1.200, a total of 1.700, a count of 2 and a
    // mean of 850.
    EXPECT_EQ(indicador("maior_compra"), QStringLiteral("1.200,00"));
    EXPECT_EQ(indicador("total_compras"), QStringLiteral("1.700,00"));
    EXPECT_EQ(indicador("qtde_compras"), QStringLiteral("2"));
    EXPECT_EQ(indicador("media_compras"), QStringLiteral("850,00"));
    // C3 and D4 were paid 15 days late, which is more than the 10 days A1 has been overdue so far.
    // Paid titles therefore count for the largest delay, whereas the overdue sum takes just the
    // open A1, without interest or fee.
    EXPECT_EQ(indicador("maior_atraso"), QStringLiteral("15"));
    EXPECT_EQ(indicador("vencido"), QStringLiteral("100,00"));
    EXPECT_EQ(indicador("clipz"), QStringLiteral("28"));
    EXPECT_EQ(indicador("cliducomp"), QStringLiteral("10/03/2026"));
    // First and last purchase on one day: the quarterly mean is the total.
    EXPECT_EQ(indicador("media_trimestral"), QStringLiteral("1.700,00"));

    // Two quarters between them: half.
    ExecutaSQL(QStringLiteral("update cli set clidpcomp = date '2026-03-10' - 180 where "
                              "cliparcod = 8200"));
    Carrega(f, 8200);
    EXPECT_EQ(indicador("media_trimestral"), QStringLiteral("850,00"));

    // A client whose only title was paid before it was due was never late; no sales.
    Carrega(f, 8201);
    // K1 was paid 5 days before it was due, so its raw delay is -5 and has to be shown as 0. With
    // no sales the sums and means are 0,00 and not blank.
    EXPECT_EQ(indicador("maior_atraso"), QStringLiteral("0"));
    EXPECT_EQ(indicador("maior_compra"), QStringLiteral("0,00"));
    EXPECT_EQ(indicador("vencido"), QStringLiteral("0,00"));
    EXPECT_EQ(indicador("media_trimestral"), QStringLiteral("0,00"));
}

// The invoices and their items, the items bought, the finished and pending orders with their
// items, each page by its own company.
TEST_F(FormCliConsultaTest, Historicos)
{
    // One order is finished (88001) and one pending (88002) in company 8100, and a third (88003)
    // has no status in company 8101. Order 88001 sells product 8801 on two lines at different
    // prices, which is what the totals further down examine.
    Executa({
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (8510, 'VENDA', 'S', "
        "'VE'), (8512, 'AJUSTE', 'S', 'AJ')",
        "insert into marcas (marcascod, marcasdes) values (8801, 'MARCA')",
        "insert into pro (procod, prodes, promarcascod) values (8801, 'ARROZ TESTE', 8801), "
        "(8802, 'FEIJAO TESTE', 8801)",
        "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes) values (9801, 8801, 'P', "
        "'UN'), (9802, 8802, 'P', 'UN')",
        "insert into pv (pvempparcod, pvcod, pvcliparcod, pvrcaparcod, pvsta, pvcadhorario, "
        "pvvltotal, pvvltotalate, pvvlfrete, pvvlseguro) values (8100, 88001, 8200, 8300, 'FT', "
        "now() - interval '2 day', 40, 40, 5, 1), (8100, 88002, 8200, 8300, 'AA', now(), 10, 0, "
        "null, null), (8101, 88003, 8200, 8300, null, now(), 7, 0, 0, 0)",
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
        "pviqtdeate, pvivltab, pvivlven) values (8100, 88001, 1, 8801, 9801, 10, 10, 2.5, 2), "
        "(8100, 88001, 2, 8801, 9801, 5, 5, 2.5, 3), (8100, 88001, 3, 8802, 9802, 1, 1, 0, 5), "
        "(8100, 88002, 1, 8802, 9802, 2, 0, 5, 5), (8101, 88003, 1, 8801, 9801, 1, 0, 7, 7)",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
        "nfdtemi, nfpvcod, nfrcaparcod, nfvlfrete) values (88101, 8100, 8200, 10, '1', 8510, "
        "'FT', 40, now() - interval '1 day', 88001, 8300, 5), (88102, 8100, 8200, 11, '1', "
        "8512, 'FT', 1, now(), null, null, null)",
        "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivlunit, nfivl) values "
        "(88101, 1, 8801, 15, 2.33, 35), (88101, 2, 8802, 1, 5, 5)",
    });
    TFormCli &f = AbreTela();
    Carrega(f, 8200);

    // Invoices (no adjustments) and the items of the current one.
    EXPECT_EQ(Coluna(f.QueryNF, "nfnum"), QStringList({"10"}));
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("vendedor")).AsString(),
              QStringLiteral("ANA PAULA"));
    // Works without moving the cursor, because Coluna has just left the invoices on their first
    // row and the items follow the current invoice.
    EXPECT_EQ(Coluna(f.QueryNFI, "prodes"), QStringList({"ARROZ TESTE", "FEIJAO TESTE"}));

    // Items bought: a product sold on two lines is summed line by line.
    ASSERT_EQ(Coluna(f.QHistPvItem, "pviprocod"), QStringList({"8801", "8802"}));
    f.QHistPvItem->First();
    // 10 at 2 and 5 at 3 make 35, for a quantity of 15.
    EXPECT_DOUBLE_EQ(f.QHistPvItem->FieldByName(QStringLiteral("vltotalvenda")).AsFloat(), 35.0);
    EXPECT_DOUBLE_EQ(f.QHistPvItem->FieldByName(QStringLiteral("qtde")).AsFloat(), 15.0);
    // The table price is 2,5 on both lines. One was sold 20 % below it and the other 20 % above,
    // so the discounts cancel out. Weighing by quantity would not give 0, as 35 would stand
    // against 37,5.
    EXPECT_DOUBLE_EQ(f.QHistPvItem->FieldByName(QStringLiteral("desconto")).AsFloat(), 0.0);
    EXPECT_DOUBLE_EQ(f.QHistPvItem->FieldByName(QStringLiteral("menorvlvenda")).AsFloat(), 2.0);
    f.QHistPvItem->Next();
    // No table price: no discount.
    EXPECT_DOUBLE_EQ(f.QHistPvItem->FieldByName(QStringLiteral("desconto")).AsFloat(), 0.0);

    // Finished and pending orders, each with its items.
    EXPECT_EQ(Coluna(f.QHistPV, "pvcod"), QStringList({"88001"}));
    // The order total of 40 with freight of 5 and insurance of 1.
    EXPECT_DOUBLE_EQ(f.QHistPV->FieldByName(QStringLiteral("vlfinal")).AsFloat(), 46.0);
    EXPECT_EQ(Coluna(f.QHistPVI, "pviprocod"), QStringList({"8801", "8801", "8802"}));
    EXPECT_EQ(Coluna(f.QiPV, "pvcod"), QStringList({"88002"}));
    // The pending order has one line, 2 units at 5.
    EXPECT_EQ(Coluna(f.QiPVI, "total"), QStringList({"10"}));

    // The pending orders of the other company, with items of that company; the other pages
    // keep theirs.
    f.EditEmpresaPendentes->SetText(QStringLiteral("8101"));
    EXPECT_EQ(Coluna(f.QiPV, "pvcod"), QStringList({"88003"}));
    EXPECT_EQ(Coluna(f.QiPVI, "pviprocod"), QStringList({"8801"}));
    EXPECT_EQ(Coluna(f.QHistPV, "pvcod"), QStringList({"88001"}));
    f.EditEmpresaNF->SetText(QString());
    EXPECT_TRUE(Coluna(f.QueryNF, "nfnum").isEmpty());
    // With no valid company the invoices are empty and the items query is closed outright, so no
    // items of an earlier invoice remain visible.
    EXPECT_FALSE(f.QueryNFI->Active());
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.LastShown().toStdString();
}

// A representative without the right to see other representatives' sales sees the pages of
// his own clients and of those he is an alternative representative of, not of another's.
TEST_F(FormCliConsultaTest, VisibilidadeParaRepresentante)
{
    CriaTitulos();
    // The session is changed before the screen is opened, so the screen runs as the representative
    // from the start. This user has menu rights on the client screen but not the special right
    // over other representatives' sales.
    Sessao.Login = QStringLiteral("ana");
    Sessao.CodigoUsuario = 8300;
    TFormCli &f = AbreTela();
    EXPECT_TRUE(f.TabExtrato->TabVisible()); // until the first search

    struct Caso
    {
        int Cliente;
        bool Visivel;
    };
    // Client 8202 comes both first and last, so the pages are seen to hide, to show and to hide
    // again. 8200 belongs to the representative, and 8201 is allowed through the alternative link
    // in clirca.
    for (const Caso &c :
         {Caso{8202, false}, Caso{8200, true}, Caso{8201, true}, Caso{8202, false}}) {
        SCOPED_TRACE(c.Cliente);
        Busca(f, c.Cliente);
        for (TTabSheet *p : {f.TabExtrato, f.TabHistNotas, f.TabHistItens, f.TabHistPedidos,
                             f.TabPedidosPendentes, f.TabEstoqueCliente, f.TabMovCredito})
            EXPECT_EQ(p->TabVisible(), c.Visivel) << p->Caption().toStdString();
        // The client list does not depend on the current client, so it stays visible whichever
        // client is chosen.
        EXPECT_TRUE(f.TabRelacao->TabVisible());
        // Hiding the page is not enough: the queries behind it must stay closed too, so that
        // another representative's figures are not loaded.
        EXPECT_EQ(f.QueryExt->Active(), c.Visivel);
        EXPECT_EQ(f.QDados->Active(), c.Visivel);
        EXPECT_EQ(f.QueryEstCli->Active(), c.Visivel);
        if (c.Cliente == 8200) {
            EXPECT_EQ(Coluna(f.QueryExt, "creceb_docnum"), QStringList({"A1", "E5", "F6"}));
        }
    }

    // With the right, every client.
    ExecutaSQL(QStringLiteral("insert into privesp values (8300, "
                              "'VISUALIZAR_VENDA_DE_TERCEIROS')"));
    Busca(f, 8202);
    EXPECT_TRUE(f.TabExtrato->TabVisible());
    EXPECT_TRUE(f.QueryExt->Active());
}

// The client's stock: the company's products on sale with the client's marks; edited only while
// the client is; written by the client's save (marked rows linked, unmarked ones unlinked,
// changed limits updated); a failed save writes none and keeps the marks.
TEST_F(FormCliConsultaTest, EstoqueDoCliente)
{
    // Product 8804 is not on sale and must not appear, and the row of 8801 in company 8101 must
    // not duplicate it. Client 8200 starts with one linked product, 8802. The two updates complete
    // the client's record because this test, unlike the others, saves it through the screen.
    Executa({
        "insert into pro (procod, prodes, proref) values (8801, 'ARROZ', 'R1'), (8802, "
        "'FEIJAO', 'R2'), (8803, 'SAL', 'R3'), (8804, 'OCULTO', 'R4')",
        "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uvecodbar) values (9801, "
        "8801, 'P', 'UN', '789001'), (9802, 8802, 'P', 'UN', null), (9812, 8802, 'A', 'CX', "
        "'789999'), (9803, 8803, 'P', 'UN', ''), (9804, 8804, 'P', 'UN', null)",
        "insert into est (estempparcod, estprocod, estdispven) values (8100, 8801, 'S'), (8100, "
        "8802, 'S'), (8100, 8803, 'S'), (8100, 8804, 'N'), (8101, 8801, 'S')",
        "insert into estcli values (8200, 8802, 9802, 5, 2, 10)",
        "update par set parrua = 'R', parbai = 'B', parcep = '01001000', pardddfone = '11', "
        "parfone = '1', parpaiscod = 1, parcontricms = 'S', parmuncod = 9900002, parierg = "
        "'ISENTO' where parcod = 8200",
        "update cli set cliruaent = 'R', climuncodcob = 9900002, cli_ie_ent = '110042490114', "
        "cliruacob = 'R', clibaicob = 'B', clicontcob = 'C' where cliparcod = 8200",
    });
    TFormCli &f = AbreTela();
    Carrega(f, 8200);
    TQuery *q = f.QueryEstCli;
    EXPECT_EQ(Coluna(q, "descricao"), QStringList({"ARROZ", "FEIJAO", "SAL"}));
    EXPECT_EQ(Coluna(q, "x"), QStringList({" ", "X", " "}));
    // The barcode is the one of the unit of type P. Product 8802 has none there, and the barcode
    // of its other unit is not used; 8803 has an empty one. Both show the product code instead.
    EXPECT_EQ(Coluna(q, "codbarras"), QStringList({"789001", "8802", "8803"}));
    EXPECT_TRUE(f.DBGridEstCli->ReadOnly());
    f.DBGridEstCli->OnDblClick(f.DBGridEstCli); // not editing: nothing
    EXPECT_FALSE(q->UpdatesPending());

    // The title search: by the column's title, case and start only.
    TColumn *descricao = f.DBGridEstCli->Columns()[4];
    dialogs.AnswerInput(QStringLiteral("sa"));
    f.DBGridEstCli->OnTitleClick(descricao);
    EXPECT_EQ(q->FieldByName(QStringLiteral("descricao")).AsString(), QStringLiteral("SAL"));
    dialogs.AnswerInput(QStringLiteral("zzz"));
    RespondeMensagem(dialogs, QStringLiteral("Produto não encontrado."), mrOk);
    f.DBGridEstCli->OnTitleClick(descricao);
    // The last record is the not-found message, so the input box with its title is the one before
    // it.
    EXPECT_EQ(dialogs.Records().at(dialogs.Records().size() - 2).Caption,
              QStringLiteral("Busca de Produto"));

    // Rice marked, beans' standard stock changed, saved with the client.
    Clica(f.tbAlterar);
    ASSERT_EQ(f.QueryCli->State(), dsEdit);
    EXPECT_FALSE(f.DBGridEstCli->ReadOnly());
    // Rice is the first row and is marked by the double click, now that the client is being
    // edited. The second row, beans, has its limit changed in the grid's dataset; Post keeps it as
    // a pending update and the table is not written until the client is saved.
    q->First();
    f.DBGridEstCli->OnDblClick(f.DBGridEstCli);
    q->Next();
    q->Edit();
    q->FieldByName(QStringLiteral("estcliestmin")).SetAsFloat(7);
    q->Post();
    EXPECT_THROW(q->Append(), EAbort); // rows are never added
    EXPECT_EQ(q->RecordCount(), 3);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // One text for all the links of the client: product/unit/minimum/maximum percentage, ordered
    // by product. A null limit is shown as -1, because joining text with a null would make the
    // whole entry null.
    const QString links = QStringLiteral(
        "select string_agg(estcliprocod||'/'||estcliuvessegcod||'/'||coalesce(estcliestmin,-1)"
        "||'/'||coalesce(estclipercmax,-1), ' ' order by estcliprocod) from estcli where "
        "estcliparcod = 8200");
    // Rice is a new link without limits. Beans keeps its maximum of 10 and carries the new minimum
    // of 7, so its row was updated, not replaced.
    EXPECT_EQ(Texto(links), QStringLiteral("8801/9801/-1/-1 8802/9802/7/10"));
    EXPECT_EQ(Coluna(q, "x"), QStringList({"X", "X", " "}));

    // Every product out: asked by the title "X", answered yes.
    Clica(f.tbAlterar);
    TColumn *marca = f.DBGridEstCli->Columns()[0];
    // The title of the mark column decides the direction of a click: while it reads "X", a click
    // offers to take every product out, and after that it offers to mark them all.
    EXPECT_EQ(marca->Title().Caption(), QStringLiteral("X"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Deseja que todos os produtos saiam do estoque do "
                                    "cliente?"),
                     mrYes);
    f.DBGridEstCli->OnTitleClick(marca);
    EXPECT_EQ(Coluna(q, "x"), QStringList({" ", " ", " "}));
    Clica(f.tbGravar);
    EXPECT_EQ(Texto(links), QString());

    // Every product in, and a save that fails: nothing written, the marks stay for the next.
    Clica(f.tbAlterar);
    RespondeMensagem(dialogs,
                     QStringLiteral("Deseja marcar todos para que apareçam no estoque do cliente?"),
                     mrYes);
    f.DBGridEstCli->OnTitleClick(marca);
    EXPECT_EQ(marca->Title().Caption(), QStringLiteral("X"));
    // The step fails on its first call and works from then on, so the same screen can show a
    // failed save followed by a successful one.
    int chamadas = 0;
    f.EtapasListas.Grava = [&chamadas](int) {
        if (++chamadas == 1)
            throw Exception(QStringLiteral("Falha forçada."));
    };
    RespondeMensagem(dialogs, QStringLiteral("Falha forçada."), mrOk);
    Clica(f.tbGravar);
    // The failure occurs while the client is being saved, and the links belong to the same save:
    // they must be undone with it and the transaction closed.
    EXPECT_EQ(Texto(links), QString());
    EXPECT_FALSE(dbvux().InTransaction());
    // The marks, the pending updates and the edit state all have to survive, otherwise the next
    // click on save would have nothing to write.
    EXPECT_EQ(Coluna(q, "x"), QStringList({"X", "X", "X"}));
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(f.QueryCli->State(), dsEdit);
    Clica(f.tbGravar);
    // Beans now has no limits. Its earlier row with 7 and 10 was deleted when every product was
    // taken out, and marking it again creates a plain link.
    EXPECT_EQ(Texto(links), QStringLiteral("8801/9801/-1/-1 8802/9802/-1/-1 8803/9803/-1/-1"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The client list: each filter and each ordering against the rows it must give (typed values
// with quotes or wildcards found as typed); the count in the status bar; the available credit
// and the first collection type of each client; a code that is no number refused with a
// message.
TEST_F(FormCliConsultaTest, RelacaoFiltrosEOrdenacoes)
{
    CriaTitulos();
    // Product 8801 has supplier 8600 as its main one (P) and 8500 as an alternative (A). The
    // invoice has two lines of that product, so a supplier filter that returned one row per line
    // would list client 8200 twice.
    Executa({
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (8510, 'VENDA', 'S', "
        "'VE')",
        "insert into pro (procod, prodes) values (8801, 'ARROZ')",
        "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes) values (9801, 8801, 'P', 'UN')",
        "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (8100, 8600, "
        "8801, 'P'), (8100, 8500, 8801, 'A')",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl) "
        "values (88201, 8100, 8200, 20, '1', 8510, 'FT', 10)",
        "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl) values (88201, 1, 8801, 1, "
        "6), (88201, 2, 8801, 1, 4)",
        "insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone) values (8200, "
        "1, 'C', 'JOAO', '1111'), (8200, 2, 'P', 'MARIA', '2222')",
    });
    TFormCli &f = AbreTela();
    f.PageControl1->SetActivePage(f.TabConsulta);
    f.PageControlConsulta->SetActivePage(f.TabRelacao);
    EXPECT_EQ(f.PageControlRelacao->ActivePage(), f.TabFiltros);
    // The starting state lists active and inactive clients alike but leaves out blocked ones,
    // ordered by name, with any registration date.
    EXPECT_EQ(f.RadioGroupSitCli->ItemIndex(), 2);
    EXPECT_EQ(f.RadioGroupSitParc->ItemIndex(), 0);
    EXPECT_EQ(f.RadioGroupOrdenarPor->ItemIndex(), 1);
    EXPECT_TRUE(f.CheckQualquerDataCad->Checked());

    // Puts each filter back to its starting state, so a case depends on nothing but its own
    // adjustment. The two dates need no reset because the any-date box makes the list ignore them.
    const auto padrao = [&f] {
        for (TEdit *e :
             {f.EditFiltroVendedor, f.EditFiltroLoc, f.EditFiltroRota, f.EditFiltroTC,
              f.EditFiltroRA, f.EditFiltroAV, f.EditFiltroLP, f.EditFiltroForn, f.EditCEP})
            e->SetText(QString());
        f.RadioGroupSitCli->SetItemIndex(2);
        f.RadioGroupSitParc->SetItemIndex(0);
        f.RadioGroupTipoContribuinte->SetItemIndex(0);
        f.RadioGroupOrdenarPor->SetItemIndex(1);
        f.RadioGroupCEP->SetItemIndex(0);
        f.CheckQualquerDataCad->SetChecked(true);
        f.CheckClientesNovos->SetChecked(false);
    };
    using TAjuste = std::function<void(TFormCli &)>;
    // Client 8201 is blocked and hidden by default, so cases that expect it have to widen the
    // situation first.
    const auto todos = [](TFormCli &g) { g.RadioGroupSitParc->SetItemIndex(2); };
    // Ajuste runs on top of the default filters, and Clientes lists the expected codes in the
    // default order, by name: ATACADO, MERCADO, ZEBU, that is 8201, 8200, 8202.
    struct Caso
    {
        const char *Nome;
        TAjuste Ajuste;
        QStringList Clientes;
    };
    const QList<Caso> casos = {
        {"padrão", [](TFormCli &) {}, {"8200", "8202"}},
        {"vendedor",
         [](TFormCli &g) { g.EditFiltroVendedor->SetText(QStringLiteral("8300")); },
         {"8200"}},
        {"localidade",
         [&](TFormCli &g) {
             todos(g);
             g.EditFiltroLoc->SetText(QStringLiteral("8002"));
         },
         {"8201"}},
        {"rota",
         [](TFormCli &g) { g.EditFiltroRota->SetText(QStringLiteral("8001")); },
         {"8200", "8202"}},
        {"cobrança",
         [](TFormCli &g) { g.EditFiltroTC->SetText(QStringLiteral("8001")); },
         {"8200"}},
        {"ramo",
         [&](TFormCli &g) {
             todos(g);
             g.EditFiltroRA->SetText(QStringLiteral("8002"));
         },
         {"8201"}},
        {"área de venda",
         [](TFormCli &g) { g.EditFiltroAV->SetText(QStringLiteral("8001")); },
         {"8200"}},
        {"livro de preço",
         [](TFormCli &g) { g.EditFiltroLP->SetText(QStringLiteral("8001")); },
         {"8200"}},
        {"fornecedor principal",
         [](TFormCli &g) { g.EditFiltroForn->SetText(QStringLiteral("8600")); },
         {"8200"}},
        {"fornecedor alternativo",
         [](TFormCli &g) { g.EditFiltroForn->SetText(QStringLiteral("8500")); },
         {}},
        {"ativos", [](TFormCli &g) { g.RadioGroupSitCli->SetItemIndex(0); }, {"8200"}},
        {"inativos", [](TFormCli &g) { g.RadioGroupSitCli->SetItemIndex(1); }, {"8202"}},
        {"bloqueados", [](TFormCli &g) { g.RadioGroupSitParc->SetItemIndex(1); }, {"8201"}},
        {"todas as situações", todos, {"8201", "8200", "8202"}},
        {"data de cadastro",
         [&](TFormCli &g) {
             todos(g);
             // Registration dates count only with this box off. January 2026 takes in 8200,
             // registered on the 15th; 8202 came on 1 February and 8201 the year before.
             g.CheckQualquerDataCad->SetChecked(false);
             g.DtCadIni->SetDate(QDate(2026, 1, 1));
             g.DtCadFim->SetDate(QDate(2026, 1, 31));
         },
         {"8200"}},
        {"cep de entrega",
         [](TFormCli &g) {
             // The radio group chooses which postal code is compared: 0 the client's own, 1
             // collection, 2 delivery. The text may stand anywhere in it: "000300" is found inside
             // 70000300.
             g.RadioGroupCEP->SetItemIndex(2);
             g.EditCEP->SetText(QStringLiteral("000300"));
         },
         {"8200"}},
        {"cep com curinga é texto",
         [](TFormCli &g) {
             // As a pattern, "0%3" would match the delivery code 70000300 of client 8200. Taken as
             // plain text it matches nothing, which is what is expected.
             g.RadioGroupCEP->SetItemIndex(2);
             g.EditCEP->SetText(QStringLiteral("0%3"));
         },
         {}},
        {"cep com aspa e porcento",
         [&](TFormCli &g) {
             // Found inside the stored 7000'%01, so both the quote and the percent sign are
             // searched for as they were typed.
             todos(g);
             g.EditCEP->SetText(QStringLiteral("0'%0"));
         },
         {"8201"}},
        {"cep de cobrança",
         [](TFormCli &g) {
             g.RadioGroupCEP->SetItemIndex(1);
             g.EditCEP->SetText(QStringLiteral("73"));
         },
         {"8202"}},
        {"clientes novos", [](TFormCli &g) { g.CheckClientesNovos->SetChecked(true); }, {"8202"}},
        {"novos e bloqueados",
         [](TFormCli &g) {
             // The filters add up. The one blocked client, 8201, does not count as new, so nothing
             // is left.
             g.CheckClientesNovos->SetChecked(true);
             g.RadioGroupSitParc->SetItemIndex(1);
         },
         {}},
        {"contribuinte",
         [](TFormCli &g) { g.RadioGroupTipoContribuinte->SetItemIndex(1); },
         {"8200"}},
        {"simples nacional",
         [&](TFormCli &g) {
             todos(g);
             g.RadioGroupTipoContribuinte->SetItemIndex(2);
         },
         {"8201"}},
        {"sem contribuição",
         [](TFormCli &g) { g.RadioGroupTipoContribuinte->SetItemIndex(3); },
         {"8202"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        padrao();
        c.Ajuste(f);
        // Selecting switches to the page of clients. Going back first makes the last check of the
        // loop prove that this click did the switching, and not the one from the case before.
        f.PageControlRelacao->SetActivePage(f.TabFiltros);
        f.bbSelecionarRel->Click();
        EXPECT_EQ(Coluna(f.QRelCli, "cliparcod"), c.Clientes);
        EXPECT_EQ(f.StatusBar1->Panels()[2].Text(),
                  QStringLiteral(" Qtde de Clientes: ") + QString::number(c.Clientes.size()));
        EXPECT_EQ(f.PageControlRelacao->ActivePage(), f.TabClientes);
    }

    // Each pair is a position in the ordering group and the codes in the order expected. For
    // example, position 0 goes by code, and position 2 matches the trade names ALFA, BETA, MATRIZ,
    // which gives 8202, 8201, 8200.
    const QList<std::pair<int, QStringList>> ordens = {
        {0, {"8200", "8201", "8202"}}, {1, {"8201", "8200", "8202"}}, {2, {"8202", "8201", "8200"}},
        {3, {"8201", "8202", "8200"}}, {4, {"8201", "8200", "8202"}}, {5, {"8200", "8202", "8201"}},
        {6, {"8201", "8200", "8202"}}, {7, {"8201", "8202", "8200"}}};
    for (const auto &[ordem, clientes] : ordens) {
        SCOPED_TRACE(f.RadioGroupOrdenarPor->Items()[ordem].toStdString());
        padrao();
        // Blocked clients are let in so that all three rows take part in the comparison.
        todos(f);
        f.RadioGroupOrdenarPor->SetItemIndex(ordem);
        f.bbSelecionarRel->Click();
        EXPECT_EQ(Coluna(f.QRelCli, "cliparcod"), clientes);
    }

    // The calculated columns, as the server computes them for the current company.
    ASSERT_TRUE(f.QRelCli->Locate(QStringLiteral("cliparcod"), Variant(8200)));
    // The list has to agree with the server's function for company 8100. The next check fixes the
    // amount: the limit of 1000 less 290, the sum of 100, 50 and 60 still open and 80 in transit.
    EXPECT_DOUBLE_EQ(
        f.QRelCli->FieldByName(QStringLiteral("limdisp")).AsFloat(),
        RetornaValorSQL(QStringLiteral("select f_calc_clilimdisp(8100, 8200)")).AsFloat());
    EXPECT_DOUBLE_EQ(f.QRelCli->FieldByName(QStringLiteral("limdisp")).AsFloat(), 710.0);
    EXPECT_EQ(f.QRelCli->FieldByName(QStringLiteral("tipocobranca")).AsString(),
              QStringLiteral("BO - BOLETO"));
    EXPECT_EQ(f.QRelCli->FieldByName(QStringLiteral("refcontato1")).AsString(),
              QStringLiteral("JOAO"));
    EXPECT_EQ(f.QRelCli->FieldByName(QStringLiteral("reffone2")).AsString(),
              QStringLiteral("2222"));
    ASSERT_TRUE(f.QRelCli->Locate(QStringLiteral("cliparcod"), Variant(8201)));
    // A client without a collection type still appears in the list, with a null in this column.
    EXPECT_TRUE(f.QRelCli->FieldByName(QStringLiteral("tipocobranca")).IsNull());

    f.resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormCli_Clientes.png"))));

    // A code with a quote: said, and the list stays as it was.
    padrao();
    // The default filters would list two clients, while the last selection left three. Finding 3
    // afterwards shows that the refused code stopped the query before it ran.
    f.EditFiltroLP->SetText(QStringLiteral("1'"));
    RespondeMensagem(dialogs, QStringLiteral("Informe um código válido em \"Livro de Preço\"."),
                     mrOk);
    f.bbSelecionarRel->Click();
    EXPECT_EQ(f.QRelCli->RecordCount(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Imprimir": nothing to print is said; the chosen model's project gets the representative's
// name and the count; without the project, the message that it is not available.
TEST_F(FormCliConsultaTest, RelacaoImprimir)
{
    TFormCli &f = AbreTela();
    // Nothing has been selected yet, so the list is empty and printing has to stop at this
    // message.
    RespondeMensagem(dialogs, QStringLiteral("Nao há o que ser Impresso"), mrOk);
    f.bbImprimirRel->Click();
    // Representative 8500 has two clients, but 8201 is blocked and left out by default, so one row
    // remains.
    f.EditFiltroVendedor->SetText(QStringLiteral("8500"));
    f.bbSelecionarRel->Click();
    ASSERT_EQ(f.QRelCli->RecordCount(), 1);
    // This has to come before the projects are registered below, since it needs the print model to
    // be absent.
    RespondeMensagem(dialogs,
                     QStringLiteral("/RAV/ListaCli.RAV\" não está disponível nesta versão."), mrOk);
    f.bbImprimirRel->Click();

    // Static because the drawing functions registered below stay registered after this test has
    // returned and still refer to it. Clearing it keeps a repeated run from counting earlier
    // calls.
    static QList<std::pair<QString, TParametrosRave>> recebidos;
    recebidos.clear();
    for (const char *projeto : {"ListaCli.RAV", "ListaCliSintetico.RAV"}) {
        const QString nome = QString::fromUtf8(projeto);
        // The name is captured by value, as the loop variable is gone by the time the report is
        // drawn. Each function notes which project was asked for and with what parameters.
        TDMImpressao::RegistrarProjetoRave(
            nome, [nome](TReportCanvas &c, const TParametrosRave &p) {
                recebidos << std::pair{nome, p};
                c.PrintLeft(1, 1, p.Parametro(QStringLiteral("Vendedor")));
            });
    }
    // The display step is replaced by one that does nothing, so no preview opens. The original is
    // put back before the first ASSERT, which could leave the test early and pass the replacement
    // on to later tests.
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    // The representative's description as the lookup shows it.
    f.DescricaoFiltro(f.EditFiltroVendedor)->SetText(QStringLiteral("BRUNO VENDEDOR"));
    f.bbImprimirRel->Click();
    f.RadioGroupModeloImpressao->SetItemIndex(1);
    f.bbImprimirRel->Click();
    TDMImpressao::MostraRelatorio = mostra;
    // An ASSERT because the lines below index both entries.
    ASSERT_EQ(recebidos.size(), 2);
    EXPECT_EQ(recebidos[0].first, QStringLiteral("ListaCli.RAV"));
    EXPECT_EQ(recebidos[1].first, QStringLiteral("ListaCliSintetico.RAV"));
    for (const auto &[nome, p] : recebidos) {
        EXPECT_EQ(p.Parametro(QStringLiteral("Vendedor")), QStringLiteral("BRUNO VENDEDOR"));
        EXPECT_EQ(p.Parametro(QStringLiteral("QtdeClientes")), QStringLiteral("1"));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Exportar" writes the list into the desktop folder under "Relacao_de_clientes " and the
// server's date and time.
TEST_F(FormCliConsultaTest, RelacaoExportar)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // Both values are kept so that they can be restored. The desktop folder is derived from the
    // home folder but may be redirected by a file in the configuration folder, so both variables
    // have to point into the temporary folder; otherwise the export could land on the user's own
    // desktop.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral("config")).toUtf8());
    TFormCli &f = AbreTela();
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        // Choice 1 is the one that produces a .txt file, which the message queued below and the
        // file name further down both confirm.
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeMensagem(dialogs, QStringLiteral(".txt"), mrOk);
    // No selection was made beforehand, unlike in the printing test: the export fills the list
    // itself with the filters as they stand.
    f.bbExportarRel->Click();
    qputenv("HOME", home);
    // A variable that was not set reads as a null array, which differs from an empty one. It is
    // removed again in that case, since an empty value is not the same as no value. The restoring
    // happens before the checks, so that a failure cannot leave the environment changed.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);

    const QStringList arquivos =
        QDir(casa.filePath(QStringLiteral("Desktop"))).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << dialogs.LastShown().toStdString();
    // The time has six digits without separators, and the date uses hyphens, so the name contains
    // no character that file systems reject.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Relacao_de_clientes \\d{2}-\\d{2}-\\d{4} \\d{6}\\.txt$"))
                    .match(arquivos.first())
                    .hasMatch())
        << arquivos.first().toStdString();
    QFile arquivo(QDir(casa.filePath(QStringLiteral("Desktop"))).filePath(arquivos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The file is read as Latin-1 with CR LF line ends. Skipping empty parts drops the piece after
    // the last line end, which would otherwise count as a fourth line.
    const QStringList linhas =
        QString::fromLatin1(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A heading and two clients, 8200 and 8202, because the default filters leave out the blocked
    // one. Ordered by name, MERCADO MATRIZ comes first.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Cod.Cliente;Cliente;")))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("8200;MERCADO MATRIZ;")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
