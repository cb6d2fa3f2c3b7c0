// The returned-cheque screens offscreen against the test database: TFormDevDoc (what each
// filter lists, the run through the screen with an edited return date, the refusals that write
// nothing, the reason's re-presentation mark) and TFormReapDoc (what is listed, marks and
// total, the refusal of zero-value marks, the re-presentation).
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/documents/tests/DevolucaoChequeTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/FormDevDoc.h"
#include "finance/documents/FormReapDoc.h"
#include "finance/documents/RegistroTelasDocumentos.h"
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
#include "shell/RegistroTelas.h"

#include <algorithm>
#include <functional>

namespace {

using namespace DevolucaoTeste;

// Grid column of the reason. A double click there takes the re-presentation path, while Prepara
// uses column 0 for the plain mark.
constexpr int ColunaAlinea = 13;

// Both screens share this fixture: SetUp clears the cheques and registers the menu items, Abre
// opens a screen by its item, and each test creates its own cheques before selecting.
class FormDevDocTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosDevolucao();
        // A reason whose "SA" is not "DR", so the screen has to refuse re-presentation with it.
        ExecutaSQL(QStringLiteral("insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values "
                                  "(8412, 'ALINEA 12', 'SA') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (1, 'BANCO A'), (341, "
                                  "'BANCO B') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The screens save under this user: the tests expect 5401 in doccheqdevusuparcod after a
        // return and in docfunparcod after a re-presentation.
        Sessao.CodigoUsuario = Usuario;
        LimpaDevolucao();
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // A test opens one of the two screens; the other pointer is null and deleting it does
        // nothing.
        delete FormDevDoc.data();
        delete FormReapDoc.data();
        ValidacaoTest::TearDown();
    }

    // The pointer is taken by reference and read after the action has run, because the action is
    // what fills it. A copy made at the call would still hold the earlier value.
    template <class T> static T *Abre(const char *item, QPointer<T> &tela)
    {
        auto acao = AcaoItemMenuClassico(QString::fromLatin1(item));
        EXPECT_TRUE(bool(acao));
        acao();
        return tela.data();
    }

    // The returned-cheque screen on register 7402 and return date 2026-03-25, any due date.
    static TFormDevDoc *AbreDevolucao()
    {
        TFormDevDoc *f = Abre("finnrecdevdoc", FormDevDoc);
        f->EditCxCod->SetText(QString::number(CaixaBanco));
        f->DTPConc->SetDateTime(DataDevolucaoTeste);
        f->CheckQData->SetChecked(true);
        return f;
    }

    // A failed ASSERT leaves only this function, so the calling test goes on with the cursor where
    // it was.
    static void Vai(TQuery *q, int doc)
    {
        ASSERT_TRUE(q->Locate(QStringLiteral("doccod"), Variant(doc)));
    }

    // Sorted by code, so the comparison ignores the screen's order and the expected lists must be
    // in ascending code order. The cursor stays at the end; tests that need a certain row go
    // through Vai.
    static QList<int> Listados(TQuery *q)
    {
        QList<int> docs;
        for (q->First(); !q->Eof(); q->Next())
            docs << q->FieldByName(QStringLiteral("doccod")).AsInteger();
        std::sort(docs.begin(), docs.end());
        return docs;
    }

    // Types the row's reason (and its return date when given) and marks it by double click.
    static void Prepara(TFormDevDoc *f, int doc, const Variant &motivo, const QDate &data = {})
    {
        Vai(f->QueryDoc, doc);
        f->QueryDoc->Edit();
        f->QueryDoc->FieldByName(QStringLiteral("doctdvchcod")).SetValue(motivo);
        // Without a date the row keeps the one the screen gave it on selection.
        if (data.isValid())
            f->QueryDoc->FieldByName(QStringLiteral("doccheqdevdt"))
                .SetAsDateTime(QDateTime(data, QTime(0, 0)));
        f->QueryDoc->Post();
        // The row is posted first, then the mark goes through column 0. With ColunaAlinea
        // selected, the same double click would ask about re-presentation instead.
        f->DBGrid1->SetSelectedIndex(0);
        f->DBGrid1DblClick(f->DBGrid1);
    }

    // A column name can't be a bound parameter, so it is put into the SQL text, while the value
    // and the code are bound.
    static void Data(int doc, const char *coluna, const char *valor)
    {
        ExecutaSQL(QStringLiteral("update doc set %1 = :0 where doccod = :1")
                       .arg(QString::fromLatin1(coluna)),
                   VarArrayOf({Variant(QString::fromLatin1(valor)), Variant(doc)}));
    }

    // The smallest size the window accepts is the larger of its layout's hint and its set minimum.
    // That has to fit in 1100 x 690 as well as the current size, or the window could not be shrunk
    // to fit.
    static void CabeNaTela(TForm &f)
    {
        const QSize minimo = f.minimumSizeHint().expandedTo(f.minimumSize());
        EXPECT_LE(f.width(), 1100);
        EXPECT_LE(f.height(), 690);
        EXPECT_LE(minimo.width(), 1100);
        EXPECT_LE(minimo.height(), 690);
    }
};

} // namespace

// What each filter lists: settled, anticipated and in-custody receivable cheques (a "CHDV" one
// too), never an open one, a non-cheque or a payable; the situation with and without its dates,
// the due date, the cheque number, the bank.
TEST_F(FormDevDocTest, SelecaoPorCaso)
{
    // The first four cheques are the ones that may be listed. The next three each miss one
    // condition: one is open ("LA"), one has a type that is not a cheque, and one is a payable.
    const int baixado = ChequeDevolucao("BA", 100, TipoChequeDev, nullptr, 0);
    const int custodia = ChequeDevolucao("CS", 60, TipoChequeDev, nullptr, 0);
    const int custodiaAntiga = ChequeDevolucao("CS", 70, TipoChequeDev, nullptr, 0);
    const int devolvido = ChequeDevolucao("AN", 80, TipoChequeDevolvido, nullptr, 0);
    ChequeDevolucao("LA", 10, TipoChequeDev, nullptr, 0);
    ChequeDevolucao("BA", 20, TipoLancaCaixa, nullptr, 0);
    const int pagar = Documento("BA", 30, TipoChequeDev, {}, "CPF");
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5411 where doccod = :0"),
               Variant(pagar));
    // Has no where clause and gives all the rows a common due date and bank. The updates for
    // single rows come after it, or it would overwrite them.
    ExecutaSQL(QStringLiteral("update doc set docdvenc = '2026-04-20', docbancod = 1"));
    Data(baixado, "docdvenc", "2026-03-10");
    // The afternoon time on the last day of the period asked for below checks that the end date
    // counts as a whole day.
    Data(custodia, "doccustoddt", "2026-03-12 15:00");
    // Lies before the period of 1 to 12 March, so this cheque shows up only when the custody date
    // is not filtered.
    Data(custodiaAntiga, "doccustoddt", "2026-02-01");
    Data(devolvido, "docantecipdt", "2026-03-12");
    ExecutaSQL(QStringLiteral("update doc set docbancod = 341 where doccod = :0"),
               Variant(custodia));

    TFormDevDoc *f = AbreDevolucao();
    struct Caso
    {
        const char *nome;
        std::function<void()> ajusta;
        QList<int> listados;
    };
    // Each case changes only what differs from the one before, so their order matters. "Custodiado
    // no período" still uses the situation chosen in the previous case, and "Antecipado no
    // período" keeps its 1 to 12 March. From "vencimento" on the situation is back to 0, and
    // "banco" first clears the cheque number.
    const QList<Caso> casos{
        {"Todos ignora as datas da situação",
         [&] {
             f->DTPSit1->SetDate(QDate(2026, 1, 1));
             f->DTPSit2->SetDate(QDate(2026, 1, 2));
         },
         {baixado, custodia, custodiaAntiga, devolvido}},
        {"Custodiado em qualquer data",
         [&] {
             f->cbSituacao->SetItemIndex(2);
             f->CheckQDataSit->SetChecked(true);
         },
         {custodia, custodiaAntiga}},
        {"Custodiado no período",
         [&] {
             f->CheckQDataSit->SetChecked(false);
             f->DTPSit1->SetDate(QDate(2026, 3, 1));
             f->DTPSit2->SetDate(QDate(2026, 3, 12));
         },
         {custodia}},
        {"Antecipado no período", [&] { f->cbSituacao->SetItemIndex(3); }, {devolvido}},
        {"vencimento",
         [&] {
             f->cbSituacao->SetItemIndex(0);
             f->CheckQData->SetChecked(false);
             f->DTPVenc1->SetDate(QDate(2026, 3, 10));
             f->DTPVenc2->SetDate(QDate(2026, 3, 10));
         },
         {baixado}},
        {"número do cheque",
         [&] {
             f->CheckQData->SetChecked(true);
             f->EditCheque->SetText(QStringLiteral("N%1").arg(devolvido));
         },
         {devolvido}},
        {"banco",
         [&] {
             f->EditCheque->SetText(QString());
             f->EditBanco->SetText(QStringLiteral("341"));
         },
         {custodia}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.ajusta();
        // The filters take effect only on a new selection, hence one after each adjustment.
        f->tbSelecionarClick(f->tbSelecionar);
        EXPECT_EQ(Listados(f->QueryDoc), c.listados);
    }
    // Every row starts with the screen's return date and its client's name.
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccheqdevdt")).AsDateTime().date(),
              DataDevolucaoTeste.date());
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("clides")).AsString(),
              QStringLiteral("CLIENTE DEV"));
}

// The run through the screen: two cheques with their reasons, one with its own return date,
// marked (the total follows); one confirmation, one success message after the commit; each
// debit dated by its row; the list selected again without them.
TEST_F(FormDevDocTest, DevolucaoPelaTela)
{
    const int a = ChequeDevolucao("BA", 100, TipoChequeDev, "BR", CaixaBanco);
    const int b = ChequeDevolucao("BA", 50, TipoChequeDev, "BR", CaixaBanco);
    // The bank, branch and account fill the grid for the saved image; the expectations below don't
    // look at them.
    ExecutaSQL(QStringLiteral("update doc set docdemi = '2026-02-10', docdvenc = '2026-03-10', "
                              "docbancod = 341, docag = '0123', doccc = '45678-9'"));
    TFormDevDoc *f = AbreDevolucao();
    f->EditCxDes->SetText(QStringLiteral("BANCO"));
    // Saving stays disabled until a selection has brought rows.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->tbSelecionarClick(f->tbSelecionar);
    EXPECT_TRUE(f->tbGravar->isEnabled());
    // This cheque gets its own return date, one day after the screen's 2026-03-25, which the
    // second one keeps. The two debits can then show whether the date comes from the row or from
    // the screen.
    Prepara(f, a, Variant(MotivoDev), QDate(2026, 3, 26));
    Prepara(f, b, Variant(MotivoDev));
    // Both marked cheques are added up: 100 + 50.
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("150,00"));
    // The cursor is still on the second cheque; the description has followed the reason code typed
    // in Prepara.
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("linha")).AsString(),
              QStringLiteral("ALINEA 11"));
    CabeNaTela(*f);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormDevDoc.png")).isEmpty());

    // Both dialogs are announced before the click, in the order they come up, because they open
    // while tbGravarClick is running.
    EsperaMensagem(QStringLiteral("Prosseguir devolução?"), MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Cheque devolvido com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    // One debit for each cheque on register 7402: 100.00 on the 26th from its own row and 50.00 on
    // the 25th from the screen's date.
    EXPECT_EQ(DebitosDevolucao(),
              QStringLiteral("D:100.00:7402:2026-03-26,D:50.00:7402:2026-03-25"));
    // The returned cheque is open again ("LA"), now with cheque type 8413, its own return date and
    // holder 7402.
    EXPECT_EQ(SituacaoDevolucao(a), QStringLiteral("LA 8413 - - 2026-03-26 1 7402"));
    EXPECT_EQ(SituacaoDevolucao(b), QStringLiteral("LA 8413 - - 2026-03-25 1 7402"));
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod in (:0, :1) and doctdvchcod = 8411 "
                      "and doccheqdevusuparcod = 5401",
                      VarArrayOf({Variant(a), Variant(b)})),
              2);
    // Compares only the 18 characters of the fixed start: the block flag "S" and the beginning of
    // the reason text.
    EXPECT_EQ(BloqueioCliente().left(18), QStringLiteral("S CHEQ DEVOLVIDO: "));
    // The cheques are "LA" now, so the repeated selection no longer finds them and the total
    // starts again from zero.
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("00,00"));
}

// Refusals of the save write nothing and show no success: nothing marked, the new holder
// closed on the return date, the second of three rows without a reason, no "CHDV" type.
TEST_F(FormDevDocTest, RecusasNaoGravamNada)
{
    // Three cheques, so that the row without a reason can stand between two complete ones.
    const int a = ChequeDevolucao("BA", 100, TipoChequeDev, "BR", CaixaBanco);
    const int b = ChequeDevolucao("BA", 50, TipoChequeDev, "BR", CaixaBanco);
    const int c = ChequeDevolucao("BA", 30, TipoChequeDev, "BR", CaixaBanco);
    TFormDevDoc *f = AbreDevolucao();
    f->tbSelecionarClick(f->tbSelecionar);

    // The rows are listed but none is marked, so the save stops before it asks for confirmation.
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);

    Prepara(f, a, Variant(MotivoDev));
    // An empty reason doesn't prevent the mark in column 0; it is the save that refuses it. As the
    // row before it is complete, a save that wrote row by row without undoing would leave traces
    // in the checks below.
    Prepara(f, b, Variant());
    Prepara(f, c, Variant(MotivoDev));
    struct Caso
    {
        const char *nome;
        std::function<void()> ajusta;
        QString mensagem;
        int flag;
        bool confirma;
    };
    // The cases build on each other. The first moves the screen to a register closed on 10 March
    // and is refused before the confirmation; the second puts the open register and date back. In
    // the third, the middle row still has no reason, yet the message is about the missing "CHDV"
    // type, so that type is checked before the rows.
    const QList<Caso> casos{
        {"novo portador fechado",
         [&] {
             f->EditCxCod->SetText(QString::number(CaixaLoja));
             f->DTPConc->SetDate(QDate(2026, 3, 10));
         },
         QStringLiteral("Data de Lançamento não permitida. Caixa fechado."), MENS_ADVERTENCIA,
         false},
        {"segunda linha sem motivo",
         [&] {
             f->EditCxCod->SetText(QString::number(CaixaBanco));
             f->DTPConc->SetDateTime(DataDevolucaoTeste);
         },
         QStringLiteral("Informe o motivo de devolução do documento N%1.").arg(b), MENS_INFORMACAO,
         true},
        {"sem cobrança CHDV",
         [&] { ExecutaSQL(QStringLiteral("update tc set tctdoc = 'CH' where tccod = 8413")); },
         QStringLiteral("Para essa operação é necessário cadastrar cobrança \"CHDV\" para "
                        "cheque devolvido."),
         MENS_INFORMACAO, true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        k.ajusta();
        // The confirmation is expected only where the refusal comes after it.
        if (k.confirma)
            EsperaMensagem(QStringLiteral("Prosseguir devolução?"), MENS_CONFIRMACAO, mrYes);
        EsperaMensagem(k.mensagem, k.flag);
        f->tbGravarClick(f->tbGravar);
        // The same checks follow each refusal: no debit, the client not blocked, the three cheques
        // still "BA", no row in docs, and the list still on screen with its three rows.
        EXPECT_EQ(DebitosDevolucao(), QStringLiteral("-"));
        EXPECT_EQ(BloqueioCliente(), QStringLiteral("N -"));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where docsta = 'BA'")), 3);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs")), 0);
        EXPECT_EQ(f->QueryDoc->RecordCount(), 3);
    }
}

// A double click on the reason cell: without a reason or with one that is not "DR" a warning
// and both marks as they were; with a "DR" reason both marks switch; a reason typed again
// drops the re-presentation mark.
TEST_F(FormDevDocTest, AlineaNoDuploClique)
{
    const int a = ChequeDevolucao("BA", 100, TipoChequeDev, nullptr, 0);
    TFormDevDoc *f = AbreDevolucao();
    f->tbSelecionarClick(f->tbSelecionar);
    Vai(f->QueryDoc, a);
    // Both marks in one string: "/" means neither, "X/X" both, and "X/" the return mark without
    // the re-presentation mark.
    const auto marcas = [f] {
        return f->QueryDoc->FieldByName(QStringLiteral("check")).AsString().trimmed() + u'/' +
               f->QueryDoc->FieldByName(QStringLiteral("checkreap")).AsString().trimmed();
    };
    // Changes the reason through Edit and Post, as typing in the grid would, so that the screen's
    // reaction to a new reason is part of the test.
    const auto motivo = [f](int codigo) {
        f->QueryDoc->Edit();
        f->QueryDoc->FieldByName(QStringLiteral("doctdvchcod")).SetValue(Variant(codigo));
        f->QueryDoc->Post();
    };
    f->DBGrid1->SetSelectedIndex(ColunaAlinea);
    EsperaMensagem(QStringLiteral("Informe a Alínea para reapresentar o cheque."));
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(marcas(), QStringLiteral("/"));
    motivo(8412);
    f->DBGrid1->SetSelectedIndex(ColunaAlinea);
    EsperaMensagem(QStringLiteral("Alínea ALINEA 12 não permite a reapresentação de cheques."));
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(marcas(), QStringLiteral("/"));
    // The refused double clicks must leave the total alone as well.
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("00,00"));
    motivo(MotivoDev);
    f->DBGrid1->SetSelectedIndex(ColunaAlinea);
    // No message is expected this time: reason 8411 allows re-presentation, so the one click sets
    // both marks and brings the 100 into the total.
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(marcas(), QStringLiteral("X/X"));
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("100,00"));
    // Going back to a reason that doesn't allow re-presentation clears that mark only; the cheque
    // stays marked for return.
    motivo(8412);
    EXPECT_EQ(marcas(), QStringLiteral("X/"));
}

// Re-presentation: the "DR" cheques of a plain cheque type are listed (not a "CHDV" one, not an
// open one); marks and total; zero-value marks refused; two cheques re-presented.
TEST_F(FormDevDocTest, Reapresentacao)
{
    const int a = ChequeDevolucao("DR", 100, TipoChequeDev, nullptr, 0);
    const int b = ChequeDevolucao("DR", 50, TipoChequeDev, nullptr, 0);
    // A zero-value cheque is listed like the others, but marking it adds nothing to the total,
    // which the steps below rely on.
    const int zero = ChequeDevolucao("DR", 0, TipoChequeDev, nullptr, 0);
    ChequeDevolucao("DR", 30, TipoChequeDevolvido, nullptr, 0);
    ChequeDevolucao("LA", 30, TipoChequeDev, nullptr, 0);
    ExecutaSQL(QStringLiteral("update doc set doctdvchcod = 8411, docdvenc = '2026-03-10', "
                              "docbancod = 341, docag = '0123', doccc = '45678-9'"));
    TFormReapDoc *f = Abre("finnreapdoc", FormReapDoc);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Reapresentação de Cheques - [") +
                                        Sessao.Login.toUpper() + u']'))
        << f->Caption().toStdString();
    EXPECT_TRUE(f->Caption().endsWith(QStringLiteral("] - EMPRESA TESTE")));
    // The list must start empty, whether the query is still closed or open without rows; IsEmpty
    // is asked only when it is open.
    EXPECT_FALSE(f->QueryDoc->Active() && !f->QueryDoc->IsEmpty());
    f->tbSelecionarClick(f->tbSelecionar);
    EXPECT_EQ(Listados(f->QueryDoc), QList<int>({a, b, zero}));

    TColumn *marca = f->DBGrid1->Columns().Items(0);
    struct Passo
    {
        const char *nome;
        std::function<void()> acao;
        const char *total;
        double valor;
    };
    // The steps run on the marks left by the one before. The title marks all three (100 + 50 + 0 =
    // 150), and unmarking the 50 leaves 100. The second title click then clears the remaining
    // marks rather than marking the missing row, since the total falls to 0. Last, the zero-value
    // cheque is marked alone.
    const QList<Passo> passos{
        {"todas pelo título", [&] { f->DBGrid1TitleClick(marca); }, "150,00", 150},
        {"uma desmarcada", [&] { Vai(f->QueryDoc, b), f->DBGrid1DblClick(f->DBGrid1); }, "100,00",
         100},
        {"título de novo", [&] { f->DBGrid1TitleClick(marca); }, "00,00", 0},
        {"só a de valor zero", [&] { Vai(f->QueryDoc, zero), f->DBGrid1DblClick(f->DBGrid1); },
         "00,00", 0},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nome);
        p.acao();
        EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QString::fromLatin1(p.total));
        // The number behind the status bar text is checked too, because the text shows "00,00" for
        // a zero total.
        EXPECT_DOUBLE_EQ(f->TotalMarcado(), p.valor);
    }
    // One row is marked, but its total is 0, and the save answers as if nothing were.
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where docsta = 'RE'")), 0);

    f->DBGrid1DblClick(f->DBGrid1); // the zero one off again
    // The double click acts on the current row, so each cheque is located before its mark is
    // switched.
    Vai(f->QueryDoc, a), f->DBGrid1DblClick(f->DBGrid1);
    Vai(f->QueryDoc, b), f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_DOUBLE_EQ(f->TotalMarcado(), 150.0);
    CabeNaTela(*f);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormReapDoc.png")).isEmpty());
    // The count in the question is of marked cheques: 2, with the zero-value one left out.
    EsperaMensagem(QStringLiteral("Número de documentos a reapresentar: 2. Prosseguir "
                                  "reapresentação?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbGravarClick(f->tbGravar);
    // Builds one item for each cheque, in code order: status, payment date, settlement date, user,
    // and number of "RE" rows in docs. "RE:-:-:5401:1" therefore means re-presented, both dates
    // null, and recorded once in the history.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta || ':' || coalesce(docdpag::text, "
                                   "'-') || ':' || coalesce(docdbai::text, '-') || ':' || "
                                   "docfunparcod || ':' || (select count(*) from docs where "
                                   "docsdoccod = doccod and docsdocsta = 'RE'), ' ' order by "
                                   "doccod) from doc where doccod in "
                                   "(:0, :1)"),
                    VarArrayOf({Variant(a), Variant(b)})),
              QStringLiteral("RE:-:-:5401:1 RE:-:-:5401:1"));
    // The list was selected again after the save, and only the cheque still in "DR" remains.
    EXPECT_EQ(Listados(f->QueryDoc), QList<int>({zero}));
}
