// The voucher settlement TFormBaiVale offscreen against the test database: what it lists, the
// ticks and their payment date, the save's refusals, the settlement with the typed account and
// the receiving register's "BR" credit, a voucher settled meanwhile by another workstation.
#include "core/tests/ValidacaoTestSupport.h"
#include "testsupport/TestDatabase.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormBaiVale.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/receivables/GradeBaixa.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

namespace baixa_vale {

// This debtor alone gets a row in fun, tied to CentroDevedor, so vouchers of OutroDevedor show the
// case without a cost centre.
constexpr int Devedor = 6601;
constexpr int OutroDevedor = 6602;
constexpr int Usuario = 6605;
constexpr int TipoValeCaixa = 661; // posts its settlements to cash
constexpr int TipoValeSemCaixa = 662;
constexpr int CaixaVale = 766;
// Set in confconta as the account the screen starts with, and also the account stored in each
// document that Vale inserts. ContaRetorno is different from it so that a settlement with the
// typed account can be told from one that kept the old account.
constexpr int ContaVale = 8661;
constexpr int ContaRetorno = 8662;
constexpr int CentroDevedor = 9661;

// Reads one value as text, so that counts, codes and aggregated strings can be compared with plain
// literals. The optional params are bound to :0 onwards.
QString Texto(const QString &sql, const Variant &params = Variant())
{
    return VarToStr(RetornaValorSQL(sql, params));
}

// Fixture with fixed master data per suite and emptied movement tables per test. Tests insert
// documents with Vale, open the screen with Tela, press ToolButton3 to list them and tick them
// with Marca before saving.
class FormBaiValeTest : public ValidacaoTest
{
protected:
    // Rows that others refer to go in first: the debtor and the cost centre before fun, the group
    // before conta. Master rows left by an earlier run are kept by "on conflict do nothing", while
    // confconta is emptied first so that its single row names account 8661.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan, parsit) values (6601, 'JOSE "
                 "MOTORISTA', 'ZE', 'A'), (6602, 'LUIZ VENDEDOR', 'LU', 'A'), (6605, 'CAIXA "
                 "BIA', null, 'A') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9661, "
                 "'LOGISTICA', 2) on conflict do nothing",
                 "insert into fun (funparcod, funcentrocustocod) values (6601, 9661) on "
                 "conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8660, 'PESSOAL') on "
                 "conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "contaclassif) values (8661, 'VALES', 'S', 8660, 'FUNCIONARIO'), (8662, "
                 "'RETORNO DE VALES', 'S', 8660, 'FUNCIONARIO') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tclancx) values (661, 'VALE', 'VL', "
                 "'S'), (662, 'VALE FOLHA', 'VL', 'N') on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (766, 5001, "
                 "'CAIXA DE VALES', 'A', 'CAIXA') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9661, 'BAIXA "
                 "RECEBER', 'BR') on conflict do nothing",
                 "insert into par (parcod, pardes) values (5002, 'OUTRA EMPRESA') on conflict "
                 "do nothing",
                 "insert into emp (empparcod) values (5002) on conflict do nothing",
                 "delete from confconta",
                 "insert into confconta (confcontacod, confcontavalecontacod) values (1, 8661)",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The order of the deletes matters: doc points to cxmv through doccxmvcod and cash movements
    // carry a document code, so that link is set to null first. Then cxmvs goes before cxmv, and
    // docs before doc.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        for (const char *sql : {"delete from cxf", "delete from cde", "delete from docs",
                                "update doc set doccxmvcod = null", "delete from cxmvs",
                                "delete from cxmv", "delete from doc"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The registry is emptied and filled again for each test, so the menu item looked up in
        // SelecaoEFiltros comes from RegistrarTelasCaixa and not from an earlier registration.
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        // The form goes before the base class tears down, and the next test then builds a new one
        // in Tela. A test that never opened the screen deletes a null pointer, which does nothing.
        delete FormBaiVale.data();
        ValidacaoTest::TearDown();
    }

    // Creates and shows the screen on the first call and returns the same one afterwards. It lists
    // nothing by itself: the caller sets the filters and clicks ToolButton3.
    TFormBaiVale *Tela()
    {
        if (!FormBaiVale) {
            FormBaiVale = CreateForm<TFormBaiVale>();
            FormBaiVale->Show();
        }
        return FormBaiVale;
    }

    // A voucher document straight into the table, due today.
    static int Vale(double valor, const char *status = "LA", int devedor = Devedor,
                    int empresa = 5001, int tipo = TipoValeCaixa, const char *doctipo = "CRV")
    {
        // The sequence gives each voucher its own code, which is returned to the test and also
        // stored as the invoice number.
        const int doc = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        // docdbai is filled only for status "BA", so a settled voucher has its settlement date and
        // the other statuses have null there.
        ExecutaSQL(
            QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docv, "
                           "doctccod, docdvenc, docdlan, docdevparcod, doc_conta_id, "
                           "doc_notafiscal, docdbai) values (:0, :1, :2, :3, :4, :5, "
                           "current_date, now(), :6, 8661, :7, :8)"),
            VarArrayOf({Variant(empresa), Variant(doc), Variant(QString::fromLatin1(doctipo)),
                        Variant(QString::fromLatin1(status)), Variant(valor), Variant(tipo),
                        Variant(devedor), Variant(QString::number(doc)),
                        QLatin1String(status) == QLatin1String("BA")
                            ? Variant(QDateTime::currentDateTime())
                            : Variant::Null()}));
        return doc;
    }

    // Walks the whole dataset and leaves the cursor at its end, so a caller must Locate a row
    // before reading fields.
    static QStringList Listados(TFormBaiVale &f)
    {
        QStringList r;
        for (f.QueryDoc->First(); !f.QueryDoc->Eof(); f.QueryDoc->Next())
            r << f.QueryDoc->FieldByName(QStringLiteral("doccod")).AsString();
        // Sorted as text, so the result doesn't depend on the grid's order. Expected lists with
        // more than one code must be sorted the same way.
        r.sort();
        return r;
    }

    // Ticks the listed document by a double click.
    static void Marca(TFormBaiVale &f, int doc)
    {
        // A failed assertion leaves only this helper: the failure is recorded, but the calling
        // test goes on.
        ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        // The double click toggles: a second Marca on the same document unticks it. The cursor
        // stays located on that document for the checks that follow.
        f.DBGrid1DblClick(f.DBGrid1);
    }

    // Moves the cursor to the document as a side effect. The hours and minutes are part of the
    // text so that a payment date carrying a time of day would not match.
    static QString DataPagamento(TFormBaiVale &f, int doc)
    {
        f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc));
        return f.QueryDoc->FieldByName(QStringLiteral("docdpag"))
            .AsDateTime()
            .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
};

// What is listed: the company's open ("LA") voucher documents only; the filters are bound (a
// code typed as text finds nothing, "Valor" a part of the value); the account comes from the
// configuration; the menu's item opens the screen.
TEST_F(FormBaiValeTest, SelecaoEFiltros)
{
    // The two open vouchers differ in type, debtor and value, so each filter below can pick one
    // and leave the other out.
    const int aberto = Vale(80);
    const int outro = Vale(45.5, "LA", OutroDevedor, 5001, TipoValeSemCaixa);
    // Each of these must be kept out for one reason: its status here, then the company 5002, then
    // the document type "CRC".
    for (const char *s : {"BA", "AN", "RN", "EX", "CS"})
        Vale(10, s);
    Vale(10, "LA", Devedor, 5002);
    Vale(10, "LA", Devedor, 5001, TipoValeCaixa, "CRC");

    ASSERT_TRUE(AcaoItemMenuClassico(QStringLiteral("finrecvalebai")));
    AcaoItemMenuClassico(QStringLiteral("finrecvalebai"))();
    ASSERT_TRUE(FormBaiVale);
    TFormBaiVale &f = *FormBaiVale;
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Baixa de Vales")));
    EXPECT_EQ(f.Editconta->Text(), QString::number(ContaVale));
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("VALES"));
    // Saving is disabled until a selection has been made; the same button is checked as enabled
    // after the loop.
    EXPECT_FALSE(f.tbGravar->isEnabled());
    f.CheckQData->SetChecked(true);

    // Each case fills at most one filter. "5.5" occurs in 45.50 but not in 80.00, so only the
    // second voucher is expected; "ABC" and "X1" must give an empty list and no error.
    const struct
    {
        const char *cobranca, *devedor, *valor;
        QStringList esperados;
    } casos[] = {
        {"", "", "", {QString::number(aberto), QString::number(outro)}},
        {"662", "", "", {QString::number(outro)}},
        {"", "6601", "", {QString::number(aberto)}},
        {"", "ABC", "", {}},
        {"X1", "", "", {}},
        {"", "", "5.5", {QString::number(outro)}},
    };
    for (const auto &c : casos) {
        // All three fields are written on every pass, blanks included, so that no filter of the
        // previous case remains.
        f.EditTCCod->SetText(QString::fromLatin1(c.cobranca));
        f.EditDev->SetText(QString::fromLatin1(c.devedor));
        f.EditValor->SetText(QString::fromLatin1(c.valor));
        f.ToolButton3->Click();
        QStringList esperados = c.esperados;
        esperados.sort();
        EXPECT_EQ(Listados(f), esperados) << c.cobranca << c.devedor << c.valor;
    }
    EXPECT_TRUE(f.tbGravar->isEnabled());
    // The employee's cost centre goes with the document; none for a debtor who is no employee.
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(outro)));
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("doc_cc_id")).IsNull());
    // The last case left "5.5" in this field, which hides the voucher of 80.00. It has to be
    // cleared and the list selected again before that voucher can be located.
    f.EditValor->Clear();
    f.ToolButton3->Click();
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(aberto)));
    EXPECT_EQ(f.QueryDoc->FieldByName(QStringLiteral("doc_cc_id")).AsInteger(), CentroDevedor);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Ticking: one row takes the server's day as its payment date and unticking empties it; the
// whole column (its title) the same day, no time; the three panels follow; F9 writes only the
// ticked rows.
TEST_F(FormBaiValeTest, MarcacaoEDataDePagamento)
{
    const int a = Vale(80);
    const int b = Vale(20.25);
    TFormBaiVale &f = *Tela();
    f.CheckQData->SetChecked(true);
    f.ToolButton3->Click();
    // Built from the server's date, not the workstation's, with midnight added to match the format
    // of DataPagamento.
    const QString hoje =
        DataHoraServidor().date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00");
    Marca(f, a);
    EXPECT_EQ(DataPagamento(f, a), hoje);
    EXPECT_EQ(f.QuantidadeMarcados(), 1);
    EXPECT_EQ(f.StatusLanc->Panels()[3].Text(), QStringLiteral("80,00"));
    Marca(f, a);
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).IsNull());
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    // Ticked again so that the title click starts from a mixed state, one row ticked and one not.
    // A count of 2 afterwards shows that the title ticks the remaining rows; inverting each row
    // would give 1.
    Marca(f, a);
    EXPECT_EQ(DataPagamento(f, a), hoje);

    TColumn *marca = f.DBGrid1->Columns().Items(0);
    f.DBGrid1TitleClick(marca);
    EXPECT_EQ(marca->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(f.QuantidadeMarcados(), 2);
    // 80.00 + 20.25 = 100.25; panel 5 must show the same total with a decimal comma.
    EXPECT_DOUBLE_EQ(f.TotalPagoMarcados(), 100.25);
    EXPECT_EQ(f.StatusLanc->Panels()[5].Text(), QStringLiteral("100,25"));
    EXPECT_EQ(DataPagamento(f, a), hoje);
    EXPECT_EQ(DataPagamento(f, b), hoje);
    // With every row already ticked, the same click clears them all, payment dates included.
    f.DBGrid1TitleClick(marca);
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).IsNull());

    // F9 on "Observação": only the ticked row takes the text.
    Marca(f, b);
    // The column is found by its field name, so the test doesn't depend on the column order.
    // docobs must be one of the grid's columns, since only a match ends the search.
    int coluna = 0;
    while (f.DBGrid1->Columns().Items(coluna)->FieldName() != QStringLiteral("docobs"))
        ++coluna;
    f.DBGrid1->SetSelectedIndex(coluna);
    // The answer is queued before the call that asks for it. No pending answers at the end of the
    // test shows that the prompt did appear.
    dialogs.AnswerInput(QStringLiteral("DEVOLVIDO"));
    f.GradeDoc->AtribuiMesmoValor();
    f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(b));
    EXPECT_EQ(f.QueryDoc->FieldByName(QStringLiteral("docobs")).AsString(),
              QStringLiteral("DEVOLVIDO"));
    f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(a));
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("docobs")).AsString().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save: its refusals leave every document open; then the ticked vouchers settle with the
// typed account, the paid value equal to the value, a "BR" credit in the register for the type
// that posts to cash and none for the other; the list is selected again.
TEST_F(FormBaiValeTest, GravarBaixaOsMarcados)
{
    // One voucher that posts to cash, one that doesn't, and one that is never ticked and must
    // remain open.
    const int caixa = Vale(80);
    const int semCaixa = Vale(20, "LA", Devedor, 5001, TipoValeSemCaixa);
    const int fica = Vale(5);
    TFormBaiVale &f = *Tela();
    f.CheckQData->SetChecked(true);
    f.ToolButton3->Click();

    // The refusals are met one after another, each step supplying what the previous one lacked: a
    // tick, the register, then the account. Each expected message is set up before the click that
    // raises it.
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_ADVERTENCIA);
    f.tbGravar->Click();
    Marca(f, caixa);
    EsperaMensagem(QStringLiteral("Informe o caixa para possíveis baixas."), MENS_ADVERTENCIA);
    f.tbGravar->Click();
    f.EditCxCod->SetText(QString::number(CaixaVale));
    f.Editconta->Clear();
    EsperaMensagem(QStringLiteral("Informe a Conta."), MENS_ADVERTENCIA);
    f.tbGravar->Click();
    // A register closed today refuses, nothing settled.
    Marca(f, semCaixa);
    f.Editconta->SetText(QString::number(ContaRetorno));
    // A row in cxf for today closes register 766, so the save now passes the field checks and is
    // refused by the closing.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 766, current_date)"));
    // Answers the message form with OK whatever its text, so the wording of this refusal is not
    // checked here.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrOk; });
    f.tbGravar->Click();
    // Three documents still at "LA" give "LALALA"; a settled one would put "BA" somewhere in the
    // string.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta, '') from doc")),
              QStringLiteral("LALALA"));
    // The refused save keeps both ticks and leaves no filter on the list, so the next click can
    // save again without any new ticking.
    EXPECT_EQ(f.QuantidadeMarcados(), 2);
    EXPECT_FALSE(f.QueryDoc->Filtered());
    ExecutaSQL(QStringLiteral("delete from cxf"));

    // Both types together (no grouping): each settled with the typed account, paid its value.
    f.tbGravar->Click();
    // The expected text reads: status BA, the typed account 8662, discount plus interest 0.00, a
    // settlement date present ("t"), and one "BA" row in docs.
    for (int doc : {caixa, semCaixa})
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', docsta, doc_conta_id, "
                                       "coalesce(docdescb, 0) + coalesce(docjurosb, 0), docdbai "
                                       "is not null, (select count(*) from docs where docsdoccod "
                                       "= doccod and docsdocsta = 'BA')) from doc where doccod = "
                                       ":0"),
                        Variant(doc)),
                  QStringLiteral("BA:8662:0.00:t:1"))
            << doc;
    // A single credit of 80.00 in register 766, tied to the first voucher. A posting for the 20.00
    // of the other type would add a second entry after a comma.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', tcxmvsigla, cxmvtipo, "
                                   "cxmvcxcod, cxmvv, cxmvdoccod), ',') from cxmv join tcxmv on "
                                   "tcxmvcod = cxmvtcxmvcod")),
              QStringLiteral("BR:C:766:80.00:%1").arg(caixa));
    EXPECT_EQ(Listados(f), QStringList{QString::number(fica)});
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A voucher settled by another workstation after it was listed: the save is refused by its
// number and nothing is settled.
TEST_F(FormBaiValeTest, BaixaDeOutraEstacao)
{
    const int a = Vale(80);
    const int b = Vale(30);
    TFormBaiVale &f = *Tela();
    f.CheckQData->SetChecked(true);
    // The register is filled in beforehand and the account comes from the configuration, so
    // neither missing field can refuse the save before the settled voucher does.
    f.EditCxCod->SetText(QString::number(CaixaVale));
    f.ToolButton3->Click();
    Marca(f, a);
    Marca(f, b);
    // Runs after the listing and the ticks, so the screen still holds this voucher as open while
    // the table already has it as "BA".
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = :0"),
        Variant(b));
    EsperaMensagem(QStringLiteral("O Documento: %1 já foi baixado anteriormente").arg(b),
                   MENS_ADVERTENCIA);
    f.tbGravar->Click();
    // The first voucher could have been settled on its own, but one refused document stops the
    // whole batch: it stays "LA" and no cash movement exists for it.
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(a)),
              QStringLiteral("LA"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cxmv")), QStringLiteral("0"));
    EXPECT_EQ(f.QuantidadeMarcados(), 2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The screen with its ticked rows.
    f.resize(1100, 640);
    // The refused save left both rows ticked, so the picture shows the grid with its marks.
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormBaiVale.png")).isEmpty());
}

} // namespace baixa_vale
