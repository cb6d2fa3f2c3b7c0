// The payable renegotiation (TFormRenDocCPag, its differences on the renegotiation base) driven
// as a user drives it, offscreen against the test database: what it lists, the labels it
// proposes, the save's payable rules (values as typed, credit stored and not moved, the "RN"
// movement as a debit), "&Baixar" and the hand-over from the payable title screen.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "finance/receivables/tests/RenegociacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormCPRPag.h"
#include "finance/cash/FormRenDocCPag.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/receivables/FormBaiRC.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace {

using namespace BaixaTeste;
using namespace RenegociacaoTeste;

constexpr int FornecedorRenegociacao = 5413;

class FormRenDocCPagTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosRenegociacao();
        financas_teste::Executa(
            {"insert into par (parcod, pardes, parfan, parsit) values (5413, 'FORNECEDOR "
             "RENEGOCIA', 'RENEGOCIA', 'A') on conflict do nothing",
             "insert into forn (forparcod) values (5413) on conflict do nothing",
             "insert into cli (cliparcod) values (5413) on conflict do nothing"});
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRenegociacao(FornecedorRenegociacao, 0);
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        delete FormRenDocCPag.data();
        delete FormBaiRCPagar.data();
        delete FormCPRPag.data();
        ValidacaoTest::TearDown();
    }

    // An open document of the supplier: account 844, cost centre, portfolio, emission
    // 10/05/2026, due 10/06/2026, number "N" + code, invoice "NF" + code.
    static int Doc(double valor, const char *status = "LA", const QString &parcela = QString(),
                   const char *tipo = "CPF")
    {
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        ExecutaSQL(
            QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdesc, "
                           "docjuros, doctccod, docnum, doc_notafiscal, doc_conta_id, doc_cc_id, "
                           "doc_cart_codigo, doc_d_competencia, docdlan, docdemi, docdvenc, "
                           "docdevparcod, docobs, docparc) values (:0, 5001, :1, :2, :3, 0, 0, "
                           "8402, :4, :5, 844, 8421, 8422, cast(:6 as date), :6, :6, :7, 5413, "
                           ":8, :9)"),
            VarArrayOf({Variant(doc), Variant(QString::fromLatin1(tipo)),
                        Variant(QString::fromLatin1(status)), Variant(valor),
                        Variant(QStringLiteral("N%1").arg(doc)),
                        Variant(QStringLiteral("NF%1").arg(doc)),
                        Variant(QDateTime(Emissao, QTime(0, 0))),
                        Variant(QDateTime(Vencimento, QTime(0, 0))),
                        Variant(QStringLiteral("OBS %1").arg(doc)),
                        parcela.isEmpty() ? Variant::Null() : Variant(parcela)}));
        return doc;
    }

    // An approved payable title of the supplier with one instalment linked to the document;
    // the document's invoice becomes the title's number.
    static int Liga(int doc)
    {
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt, cprsta) values (5001, :0, 'CPF', 'MA', 5413, "
                                  "5413, :1, '1', :2, :2, 100, 'A')"),
                   VarArrayOf({Variant(conta), Variant(7100 + conta),
                               Variant(QDateTime(Emissao, QTime(9, 0)))}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values (5001, :0, 1, "
                                  "100, 8402, 'E', :1)"),
                   VarArrayOf({Variant(conta), Variant(Vencimento)}));
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                  "cdecprpgcod, cdedoccod) values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(conta), Variant(doc)}));
        ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = :0 where doccod = :1"),
                   VarArrayOf({Variant(QString::number(7100 + conta)), Variant(doc)}));
        return conta;
    }

    // The screen, shown, with the supplier's documents of every date selected.
    TFormRenDocCPag *Tela()
    {
        return Seleciona(MostrarForm(FormRenDocCPag), FornecedorRenegociacao, CaixaBanco);
    }

    // What the save wrote: the old documents' status and history, then each new document (kind,
    // status, value, interest, credit used, label, history, links, its movement as
    // sigla+nature:value:account:cost centre, "!" when it is not the document's), then the
    // supplier's credit balance and its ledger rows.
    static QString Gravado(const QList<int> &antigos)
    {
        QStringList velhos;
        for (const int doc : antigos)
            velhos << Texto(QStringLiteral("select docsta || '/' || coalesce((select "
                                           "string_agg(docsdocsta, ',') from docs where "
                                           "docsdoccod = doccod), '') from doc where doccod = :0"),
                            Variant(doc));
        return velhos.join(u' ') + QStringLiteral(" || ") +
               Texto(QStringLiteral(
                         "select coalesce(string_agg(d.doctipo || ':' || d.docsta || ':' || "
                         "d.docv || ':' || coalesce(d.docjuros, 0) || ':' || "
                         "coalesce(d.docbaicredcli, 0) || ':' || coalesce(d.docparc, '') || ' h=' "
                         "|| coalesce((select string_agg(docsdocsta, ',' order by docsd, "
                         "docsdocsta = 'LA' desc) from docs where docsdoccod = d.doccod), '') || "
                         "' cde=' || (select count(*) from cde where cdedoccod = d.doccod) || ' "
                         "mv=' || coalesce((select string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || "
                         "m.cxmvv || ':' || m.cxmv_conta_id || ':' || m.cxmv_cc_id || case when "
                         "m.cxmvcod = d.doccxmvcod then '' else '!' end, ',') from cxmv m join "
                         "tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvdoccod = d.doccod), "
                         "'-'), ' | ' order by d.doccod), '-') from doc d where d.doccod > :0"),
                     Variant(*std::max_element(antigos.begin(), antigos.end()))) +
               QStringLiteral(" || ") +
               Texto(QStringLiteral("select clicred || ' ' || (select count(*) from clicred) from "
                                    "cli where cliparcod = 5413"));
    }
};

} // namespace

// The payable save's cases: an anticipated document renegotiated; interest written beside the
// value as typed, within the allowance; a credit withdrawal counted and stored without moving
// any credit; a settling collection type with one debit "RN" movement on the new document.
TEST_F(FormRenDocCPagTest, GravacaoDoPagar)
{
    struct Caso
    {
        const char *nome;
        const char *status;
        LinhaNova nova;
        double margemJuros;
        QString esperado;
    };
    const QList<Caso> casos{
        {"documento antecipado",
         "AN",
         {100},
         0,
         "RN/RN || CPF:LA:100.00:0.00:0.00:1 h=LA cde=1 mv=-"},
        {"juros de 10 com margem de 10 %",
         "LA",
         {110, 0, 10},
         10,
         "RN/RN || CPF:LA:110.00:10.00:0.00:1 h=LA cde=1 mv=-"},
        {"baixa de crédito",
         "LA",
         {70, 0, 0, 0, 30},
         0,
         "RN/RN || CPF:LA:70.00:0.00:30.00:1 h=LA cde=1 mv=-"},
        {"cobrança que baixa e lança no caixa",
         "LA",
         {100, 0, 0, 0, 0, TipoBaixa},
         0,
         "RN/RN || CPF:BA:100.00:0.00:0.00:1 h=LA,BA cde=1 mv=RND:100.00:844:8421"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update usu set usu_ren_ef_juros = :0"), Variant(c.margemJuros));
        const int doc = Doc(100, c.status, QStringLiteral("1"));
        Liga(doc);
        TFormRenDocCPag *f = Tela();
        Marca(f, doc);
        Nova(f, c.nova);
        EsperaMensagem(QStringLiteral("Número de documentos a renegociar: 1. Prosseguir "
                                      "renegociação?"),
                       MENS_CONFIRMACAO, mrYes);
        f->tbGravarClick(f->tbGravar);
        // No credit moves: the balance stays 100 and no ledger row is written.
        EXPECT_EQ(Gravado({doc}), c.esperado + QStringLiteral(" || 100.00 0"));
        EXPECT_EQ(f->QueryDocRen->RecordCount(), 0);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        TearDown();
    }
    SetUp();

    // The interest raises the gross total by 10 %: without the allowance it is refused.
    const int doc = Doc(100);
    TFormRenDocCPag *f = Tela();
    Marca(f, doc);
    Nova(f, {110, 0, 10});
    EsperaMensagem(QStringLiteral("                  Perc. juros. : 10,00\r\n        Perc. juros. "
                                  "permitido : 0,00"),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Gravado({doc}), QStringLiteral("LA/ || - || 100.00 0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// What the screen lists and proposes: payables only, anticipated ones included; every new row
// proposes the label of the ticked documents (" 1, 2" for two, its own for one) and the kind
// "CPF"; a due date years ahead passes (no maximum term).
TEST_F(FormRenDocCPagTest, SelecaoEProposta)
{
    const int um = Doc(100, "LA", QStringLiteral("1"));
    const int dois = Doc(50, "AN", QStringLiteral("2"), "CPO");
    Doc(30, "BA");
    Doc(30, "EX");
    Doc(30, "RN");
    Doc(30, "LA", QString(), "CRC");

    TFormRenDocCPag *f = Tela();
    EXPECT_EQ(f->Caption().left(30), QStringLiteral("Renegocição de Títulos a Pagar"));
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("RENEGOCIAÇÃO DE TÍTULOS [v21.08.12.01]"));
    QList<int> listados;
    for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
        listados << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
    std::sort(listados.begin(), listados.end());
    EXPECT_EQ(listados, (QList<int>{um, dois}));

    Marca(f, um);
    Marca(f, dois);
    TQuery *q = f->QueryDocRen;
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(um)));
    q->Append();
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral(" 1, 2"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("doctipo")).AsString(), QStringLiteral("CPF"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docv")).AsFloat(), 150);
    // The current document of the list stays the model.
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), um);
    const QDate longe = Emissao.addYears(10);
    q->FieldByName(QStringLiteral("docdvenc")).SetAsDateTime(QDateTime(longe, QTime(0, 0)));
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoSemCaixa);
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("docdvenc")).AsDateTime().date(), longe);
    q->Append();
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral(" 1, 2"));
    q->Cancel();

    // One ticked document: its own label.
    Marca(f, dois);
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(um)));
    q->Append();
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral("1"));
    q->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Alterar" of the payable title screen opens the renegotiation preset to the title and
// selected; "&Baixar" says so on an empty list, and for a linked open document closes an open
// payables settlement screen and opens a new one preset to the document.
TEST_F(FormRenDocCPagTest, AlterarDoTituloEBaixar)
{
    const int doc = Doc(100);
    const int conta = Liga(doc);
    Doc(70); // another document of the supplier, of another invoice

    TFormRenDocCPag *vazia = MostrarForm(FormRenDocCPag);
    EsperaMensagem(QStringLiteral("Selecione um documento para ser baixado."), MENS_INFORMACAO);
    vazia->ToolButton4Click(vazia->ToolButton4);
    delete vazia;

    TFormCPRPag *titulo = MostrarForm(FormCPRPag);
    titulo->AbreTitulo(conta, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Renegociação de Contas a Pagar para "
                                  "realizar a alteração?"),
                   MENS_CONFIRMACAO, mrYes);
    titulo->tbAlterar->Click();
    ASSERT_TRUE(FormRenDocCPag);
    TFormRenDocCPag *f = FormRenDocCPag;
    EXPECT_EQ(f->EditDev->Text(), QString::number(FornecedorRenegociacao));
    EXPECT_EQ(f->EditNF->Text(), QString::number(7100 + conta));
    EXPECT_EQ(f->DTPVenc1->Date(), Emissao);
    EXPECT_EQ(f->DTPVenc2->Date(), Emissao);
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), doc);

    QPointer<TFormBaiRC> antiga = AbreBaixaTitulos(QStringLiteral("PAGAR"));
    antiga->EditDev->SetText(QStringLiteral("999"));
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Pagar para realizar a "
                                  "operação?"),
                   MENS_CONFIRMACAO, mrYes);
    f->ToolButton4Click(f->ToolButton4);
    EXPECT_TRUE(antiga.isNull());
    ASSERT_TRUE(FormBaiRCPagar);
    EXPECT_EQ(FormBaiRCPagar->TipoConta, QStringLiteral("PAGAR"));
    EXPECT_EQ(FormBaiRCPagar->EditDev->Text(), QString::number(FornecedorRenegociacao));
    EXPECT_EQ(FormBaiRCPagar->EditNF->Text(), QStringLiteral("N%1").arg(doc));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The screen with two documents ticked and two new rows, as a picture beside the test program.
TEST_F(FormRenDocCPagTest, Imagem)
{
    const int a = Doc(100, "LA", QStringLiteral("1/2"));
    const int b = Doc(50, "AN", QStringLiteral("2/2"));
    Doc(80);
    TFormRenDocCPag *f = Tela();
    Marca(f, a);
    Marca(f, b);
    Nova(f, {80});
    Nova(f, {70});
    f->resize(1280, 800);
    f->show();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormRenDocCPag.png"))));
}
