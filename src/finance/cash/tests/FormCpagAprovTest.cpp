// The approval of pending payables (TFormCpagAprov) driven as a user drives it, offscreen against
// the test database: what it lists and its filters, the marks and their counters, the approval
// of each marked instalment in a transaction of its own (the due date and account shown, a
// failure stopping the run, an instalment no longer pending skipped and named), and two
// workstations approving the same instalment.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormCpagAprov.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace BaixaTeste;

constexpr int FornecedorAprovacao = 5423;
constexpr int OutroUsuario = 5424;
constexpr int OutraEmpresaAprovacao = 5002;
const QDate Lancamento(2026, 5, 2);

class FormCpagAprovTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (5423, 'FORNECEDOR APROVA', "
                 "'APROVA'), (5424, 'OUTRO USUARIO', 'OUTRO'), (5002, 'OUTRA EMPRESA', 'OUTRA') "
                 "on conflict do nothing",
                 "insert into emp (empparcod) values (5002) on conflict do nothing",
                 "insert into conf (confempparcod) values (5002) on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        for (const char *sql : {"delete from cprpg", "delete from cpr",
                                "insert into conta (conta_id, conta_descricao, conta_tipo) "
                                "values (845, 'ALUGUEL', 'D')"})
            ExecutaSQL(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        delete FormCpagAprov.data();
        DefineEmpresaSessao(EmpresaTeste);
        ValidacaoTest::TearDown();
    }

    // A payable title of the supplier (company, number, kind, status, entered by `usuario`,
    // account 844, launched 02/05/2026 09:00) with one instalment per value given, each of
    // status `parcela`, due on the 10th, 11th … of June 2026, labelled "n / count".
    static void Titulo(int empresa, int numero, const QList<double> &valores,
                       const char *tipo = "CPO", const char *status = "P",
                       const char *parcela = "P", int usuario = Usuario)
    {
        ExecutaSQL(
            QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                           "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                           "cprdlan, cprvt, cprsta, cprfunparcod, cpr_conta_id, "
                           "cpr_notafiscal, cprprovisionado, cprobs) values (:0, :1, :2, "
                           "'MA', 5423, 5423, :1, '1', :3, :3, 0, :4, :5, 844, :6, 'S', "
                           "'ALUGUEL')"),
            VarArrayOf({Variant(empresa), Variant(numero), Variant(QString::fromLatin1(tipo)),
                        Variant(QDateTime(Lancamento, QTime(9, 0))),
                        Variant(QString::fromLatin1(status)), Variant(usuario),
                        Variant(QStringLiteral("NF%1").arg(numero))}));
        for (int i = 0; i < valores.size(); ++i)
            ExecutaSQL(
                QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                               "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc, "
                               "cprpgdvenco, cprpgparc, cprpg_d_lanc) values (:0, :1, :2, "
                               ":3, 8402, :4, :5, :5, :6, :7)"),
                VarArrayOf({Variant(empresa), Variant(numero), Variant(i + 1), Variant(valores[i]),
                            Variant(QString::fromLatin1(parcela)), Variant(QDate(2026, 6, 10 + i)),
                            Variant(QStringLiteral("%1 / %2").arg(i + 1).arg(valores.size())),
                            Variant(Lancamento)}));
    }

    // The screen, shown, with every date selected.
    TFormCpagAprov *Tela()
    {
        TFormCpagAprov *f = MostrarForm(FormCpagAprov);
        f->CheckQData->SetChecked(true);
        f->Selecionar();
        return f;
    }

    // The listed instalments as "number/instalment", in list order, separated by blanks.
    static QString Listadas(TFormCpagAprov *f)
    {
        QStringList r;
        for (f->QueryCPRPG->First(); !f->QueryCPRPG->Eof(); f->QueryCPRPG->Next())
            r << f->QueryCPRPG->FieldByName(QStringLiteral("cprpgcprcod")).AsString() + u'/' +
                     f->QueryCPRPG->FieldByName(QStringLiteral("cprpgcod")).AsString();
        return r.join(u' ');
    }

    static void Marca(TFormCpagAprov *f, int titulo, int parcela)
    {
        ASSERT_TRUE(f->QueryCPRPG->Locate(QStringLiteral("cprpgcprcod;cprpgcod"),
                                          VarArrayOf({Variant(titulo), Variant(parcela)})));
        f->DBGrid1->SetSelectedIndex(0);
        f->DBGrid1DblClick(f->DBGrid1);
    }

    static QString Contadores(TFormCpagAprov *f)
    {
        return f->StatusSelect->Panels()[1].Text() + u' ' + f->StatusSelect->Panels()[3].Text();
    }

    // Each instalment of the company as "title/instalment:status", with its documents
    // (status, due date, original due date, account) when it has any.
    static QString Parcelas(int empresa = EmpresaTeste)
    {
        return Texto(QStringLiteral(
                         "select string_agg(p.cprpgcprcod || '/' || p.cprpgcod || ':' || "
                         "p.cprpgsta || coalesce((select string_agg(' ' || d.docsta || ' ' || "
                         "to_char(d.docdvenc, 'DD/MM') || ' ' || to_char(d.docdvenco, 'DD/MM') || "
                         "' ' || d.doc_conta_id, ',') from cde join doc d on d.doccod = "
                         "cde.cdedoccod where cde.cdecprpgcprempparcod = p.cprpgcprempparcod and "
                         "cde.cdecprpgcprcod = p.cprpgcprcod and cde.cdecprpgcod = p.cprpgcod), "
                         "''), ', ' order by p.cprpgcprcod, p.cprpgcod) from cprpg p where "
                         "p.cprpgcprempparcod = :0"),
                     Variant(empresa));
    }
};

} // namespace

// Only the company's pending instalments of pending "CPO"/"CPF" titles are listed; the filters
// are bound (the value compared as an amount, the launching user by the title's cprfunparcod);
// "N.Fiscal" sorts by the title's invoice.
TEST_F(FormCpagAprovTest, SelecaoEFiltros)
{
    Titulo(EmpresaTeste, 11, {10, 5.5});
    Titulo(EmpresaTeste, 12, {12.5}, "CPF", "P", "P", OutroUsuario);
    Titulo(EmpresaTeste, 13, {12.5}, "CPC");
    Titulo(EmpresaTeste, 14, {12.5}, "CRO");
    Titulo(EmpresaTeste, 15, {12.5}, "CPO", "A");
    Titulo(EmpresaTeste, 16, {12.5}, "CPO", "P", "E");
    Titulo(OutraEmpresaAprovacao, 11, {12.5});

    TFormCpagAprov *f = MostrarForm(FormCpagAprov);
    EXPECT_EQ(f->Caption().left(27), QStringLiteral("Aprovação de Contas a Pagar"));
    EXPECT_TRUE(f->QueryCPRPG->IsEmpty());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_EQ(f->DTPVenc1->Date(), QDate::currentDate().addDays(-7));

    struct Caso
    {
        const char *nome;
        std::function<void(TFormCpagAprov *)> filtra;
        const char *esperado;
    };
    const QList<Caso> casos{
        {"sem filtro", [](TFormCpagAprov *) {}, "11/1 12/1 11/2"},
        {"valor 12,50", [](TFormCpagAprov *t) { t->EditValorAb->SetText("12,50"); }, "12/1"},
        {"valor 5,5", [](TFormCpagAprov *t) { t->EditValorAb->SetText("5,5"); }, "11/2"},
        {"usuário de lançamento",
         [](TFormCpagAprov *t) { t->EditUsu->SetText(QString::number(OutroUsuario)); }, "12/1"},
        {"nota fiscal com apóstrofo", [](TFormCpagAprov *t) { t->EditNF->SetText("'"); }, ""},
        {"ordem N.Fiscal decrescente",
         [](TFormCpagAprov *t) {
             t->CBOrdem->SetItemIndex(3);
             t->CBCresc->SetChecked(false);
         },
         "12/1 11/2 11/1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        for (TEdit *e : {f->EditValorAb, f->EditUsu, f->EditNF})
            e->SetText(QString());
        f->CBOrdem->SetItemIndex(0);
        f->CBCresc->SetChecked(true);
        f->CheckQData->SetChecked(true);
        c.filtra(f);
        f->Selecionar();
        EXPECT_EQ(Listadas(f), QString::fromLatin1(c.esperado));
    }

    // The other company lists its own title of the same number, and approving it leaves this
    // company's alone.
    DefineEmpresaSessao(OutraEmpresaAprovacao);
    f->EditNF->SetText(QString());
    f->Selecionar();
    EXPECT_EQ(Listadas(f), QStringLiteral("11/1"));
    Marca(f, 11, 1);
    EsperaMensagem(QStringLiteral("Documentos APROVADOS com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Parcelas(OutraEmpresaAprovacao), QStringLiteral("11/1:E LA 10/06 10/06 844"));
    EXPECT_EQ(Parcelas(), QStringLiteral("11/1:P, 11/2:P, 12/1:P, 13/1:P, 14/1:P, 15/1:P, 16/1:E"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The counters follow the marks: 10,00 and 5,50 show 02 and 15,50; selecting again 00 and
// 00,00, one mark then 01; all marked, one unmarked, the title again: 00. A double click off the
// mark column marks nothing; the column search finds by prefix or says so.
TEST_F(FormCpagAprovTest, MarcacaoEContadores)
{
    Titulo(EmpresaTeste, 21, {10, 5.5, 7});
    TFormCpagAprov *f = Tela();
    EXPECT_EQ(Contadores(f), QStringLiteral("00 00,00"));
    Marca(f, 21, 1);
    Marca(f, 21, 2);
    EXPECT_EQ(Contadores(f), QStringLiteral("02 15,50"));
    f->DBGrid1->SetSelectedIndex(6);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(Contadores(f), QStringLiteral("02 15,50"));
    f->Selecionar();
    EXPECT_EQ(Contadores(f), QStringLiteral("00 00,00"));
    Marca(f, 21, 3);
    EXPECT_EQ(Contadores(f), QStringLiteral("01 07,00"));

    TColumn *marca = f->DBGrid1->Columns()[0];
    f->DBGrid1TitleClick(marca);
    EXPECT_EQ(Contadores(f), QStringLiteral("03 22,50"));
    Marca(f, 21, 2);
    EXPECT_EQ(Contadores(f), QStringLiteral("02 17,00"));
    f->DBGrid1TitleClick(marca);
    EXPECT_EQ(Contadores(f), QStringLiteral("00 00,00"));

    dialogs.AnswerInput(QStringLiteral("2 /"));
    f->DBGrid1TitleClick(f->DBGrid1->Columns()[7]);
    EXPECT_EQ(f->QueryCPRPG->FieldByName(QStringLiteral("cprpgcod")).AsInteger(), 2);
    dialogs.AnswerInput(QStringLiteral("9 /"));
    EsperaMensagem(QStringLiteral("Documento não encontrado."), MENS_INFORMACAO);
    f->DBGrid1TitleClick(f->DBGrid1->Columns()[7]);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Approving: nothing marked says so and writes nothing; a marked instalment whose due date and
// account were changed in the list gets its document due on the date shown with the account
// shown, its original due date the instalment's, and becomes 'E' with its due date unchanged;
// the document is written as the title's save writes it (history, link, split, provision).
TEST_F(FormCpagAprovTest, AprovacaoComVencimentoEConta)
{
    Titulo(EmpresaTeste, 31, {10, 5.5});
    ExecutaSQL(QStringLiteral("insert into rateio_conta (rc_cprcod, rc_cprempparcod, rc_conta_id, "
                              "rc_perc) values (31, 5001, 844, 100)"));
    TFormCpagAprov *f = Tela();
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Parcelas(), QStringLiteral("31/1:P, 31/2:P"));

    Marca(f, 31, 2);
    TQuery *q = f->QueryCPRPG;
    q->Edit();
    q->FieldByName(QStringLiteral("cprpgdvenc")).SetAsDateTime(QDateTime(QDate(2026, 12, 20), {}));
    q->FieldByName(QStringLiteral("cpr_conta_id")).SetAsInteger(845);
    q->Post();
    EsperaMensagem(QStringLiteral("Documentos APROVADOS com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Parcelas(), QStringLiteral("31/1:P, 31/2:E LA 20/12 11/06 845"));
    EXPECT_EQ(Texto(QStringLiteral("select to_char(cprpgdvenc, 'DD/MM') from cprpg where "
                                   "cprpgcprcod = 31 and cprpgcod = 2")),
              QStringLiteral("11/06"));
    EXPECT_EQ(Texto(QStringLiteral(
                  "select concat_ws('|', d.doctipo, d.docv, d.docnum, d.docparc, "
                  "d.docprovisionado, d.docobs, d.docfunparcod, d.docdlan, s.docsdocsta, s.docsd, "
                  "(select string_agg(rc_doccod::text, ',') from rateio_conta) = d.doccod::text) "
                  "from doc d join docs s on s.docsdoccod = d.doccod")),
              QStringLiteral("CPO|5.50|31|2 / 2|S|ALUGUEL|5401|2026-05-02 09:00:00|LA|2026-05-02 "
                             "09:00:00|t"));
    // The approved instalment left the list; the other stays.
    EXPECT_EQ(Listadas(f), QStringLiteral("31/1"));
    EXPECT_EQ(Contadores(f), QStringLiteral("00 00,00"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "f_tratar_cpr" refusing the second of three marked instalments: the first stays approved, the
// second and third untouched, the message names the second. Then an instalment approved
// elsewhere after the selection is skipped and named, never given a second document.
TEST_F(FormCpagAprovTest, FalhaEParcelaJaAprovada)
{
    Titulo(EmpresaTeste, 41, {10, 20, 30});
    ExecutaSQL(QStringLiteral(
        "create or replace function f_tratar_cpr(p_doccod integer) returns void language plpgsql "
        "as $$ begin if (select docparc from doc where doccod = p_doccod) like '2 %' then raise "
        "exception 'recusado pelo servidor'; end if; end $$"));
    TFormCpagAprov *f = Tela();
    f->DBGrid1TitleClick(f->DBGrid1->Columns()[0]);
    EsperaMensagem(QStringLiteral("Erro ao aprovar a parcela 2 / 3 do documento 41:\r\nrecusado "
                                  "pelo servidor"));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Parcelas(), QStringLiteral("41/1:E LA 10/06 10/06 844, 41/2:P, 41/3:P"));
    ExecutaSQL(QStringLiteral("create or replace function f_tratar_cpr(p_doccod integer) returns "
                              "void language plpgsql as $$ begin end $$"));

    // Pressed again: the first is no longer pending and is named; the others are approved.
    EsperaMensagem(QStringLiteral("Documentos APROVADOS com sucesso.\r\n\r\nAs parcelas abaixo "
                                  "não estão mais pendentes e não foram aprovadas:\r\nParcela 1 "
                                  "/ 3 do documento 41"),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Parcelas(), QStringLiteral("41/1:E LA 10/06 10/06 844, 41/2:E LA 11/06 11/06 844, "
                                         "41/3:E LA 12/06 12/06 844"));
    EXPECT_TRUE(f->QueryCPRPG->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The screen with rows marked, as a picture beside the test program; the menu's key opens it.
TEST_F(FormCpagAprovTest, ImagemEChave)
{
    Titulo(EmpresaTeste, 51, {10, 5.5});
    Titulo(EmpresaTeste, 52, {1234.56}, "CPF");
    AbrirTelaPorMenuForm(QStringLiteral("formcpagaprov"));
    ASSERT_TRUE(FormCpagAprov);
    TFormCpagAprov *f = Tela();
    Marca(f, 51, 1);
    Marca(f, 52, 1);
    f->resize(1200, 700);
    f->show();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormCpagAprov.png"))));
}

namespace {

constexpr int BarreiraAprovacao = 74143;

} // namespace

// One workstation of the concurrency test, run by it as a child process of this program: on the
// database ORVALEK_ESTACAO_BANCO it lists every pending instalment, marks them all, waits at the
// barrier, approves, and prints "RESULTADO:" followed by the closing message.
TEST(FormCpagAprovEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&resultado](TForm &mens) {
        resultado = mens.DialogText();
        return mrOk;
    });
    try {
        TFormCpagAprov *f = MostrarForm(FormCpagAprov);
        f->CheckQData->SetChecked(true);
        f->Selecionar();
        f->DBGrid1TitleClick(f->DBGrid1->Columns()[0]);
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraAprovacao);
        f->tbGravarClick(f->tbGravar);
        delete f;
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations approving the same instalment at once: one document and one 'E'; the other
// names it as no longer pending.
TEST_F(FormCpagAprovTest, DuasEstacoes)
{
    Titulo(EmpresaTeste, 61, {10});
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormCpagAprovEstacao.Estacao"), BarreiraAprovacao, {{}, {}});
    ASSERT_EQ(resultados.size(), 2);
    const QString aprovou = QStringLiteral("Documentos APROVADOS com sucesso.");
    const QString pulou = QStringLiteral("Parcela 1 / 1 do documento 61");
    EXPECT_EQ(resultados.filter(aprovou).size(), 1) << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(pulou).size(), 1) << resultados.join(u'|').toStdString();
    EXPECT_EQ(Parcelas(), QStringLiteral("61/1:E LA 10/06 10/06 844"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc")), 1);
}
