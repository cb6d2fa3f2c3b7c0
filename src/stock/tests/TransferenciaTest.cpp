// Transfers between the sales fixture's companies against PostgreSQL: the tax row of an item
// and the transfer screen (item entry, its checks, the consultation). Company 1 (São Paulo) owns
// the stock; company 2 is in São Paulo too, company 3 in Rio de Janeiro (company 1 has a price
// list for RJ). Operations: 50 the pair's transfer exit ("GC"), 51 its entry, 52 an exit of
// another pair, 53 an inactive one, 54 a "G" exit; 55 ("C", order required), 56 ("GC", order
// required), 57 ("GC", pending stock kept out) and 58 (group, CFOP, IPI and PIS/COFINS forced)
// are used by code.
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/tests/GravacaoPVTestSupport.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "stock/FormTransfEstoque.h"
#include "stock/GravacaoTransferencia.h"
#include "stock/RegistroTelasEstoque.h"
#include "stock/TributosTransferencia.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Set as the session's user in SetUp. It comes back as the user recorded on each checked item line
// (nficadusuparcod) and as P_USU=30 in the report parameters, so changing it means changing that
// literal too.
constexpr int UsuarioTransferencia = 30;

// The database is filled once for the suite, then SetUp puts the rows most tests change back to
// known values. The helpers drive the real screen by setting fields and calling its handlers
// directly, and every expected message is queued in `dialogs` before the action that shows it.
// Rows SetUp does not reset (opnf, eol, emp, estqtderes) must be put back by the test that changes
// them.
class TransferenciaTest : public ::testing::Test
{
protected:
    // Runs once, and later statements build on earlier ones: operation 51 exists before 50 names
    // it in opnfcorresp, and the benefit row exists before group 4 copies its generated ben_id.
    // That copy is a select without a where, so beneficios must hold exactly one row at that point
    // or group 4 would be inserted more than once.
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        // Price list 2 (RJ) and the SP to RJ rule for NCM 10063021 are what let company 1 send to
        // company 3. In tribtransf the pair 1 to 2 names 50, 54 and the inactive 53, while 52
        // belongs to the opposite direction; OperacoesDoParDeEmpresas counts on this.
        for (const char *sql :
             {"insert into par (parcod, pardes, parfan, parmuncod, parsit) values (3, "
              "'EMPRESA TRES', 'TRES', 3304557, 'A')",
              "update par set parfan = 'UM' where parcod = 1",
              "update par set parfan = 'DOIS' where parcod = 2",
              "insert into emp (empparcod, empregtribcod) values (3, 1)",
              "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'LIVRO RJ', 'RJ', 1)",
              "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values "
              "(2, 100, 'S', 20)",
              "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "values (1, 'SP', 'RJ', '10063021', 1)",
              "insert into regtrib (regtribcod, regtribdes) values (2, 'SIMPLES')",
              "insert into cfop (cfopcod, cfopdes) values (5152, 'TRANSFERENCIA'), (5905, "
              "'REMESSA'), (6905, 'REMESSA FORA')",
              "insert into beneficios (ben_cbenef) values ('SP000207')",
              "insert into gt (gtcod, gtdes, gtaliqicms, gtcst, gtcfopcod) values (3, 'ICMS "
              "7', 7, '00', 5152)",
              "insert into gt (gtcod, gtdes, gtaliqicms, gtcst, gtperccredicmssn, gt_ben_id) "
              "select 4, 'FORCADO DENTRO', 12, '20', 2.5, ben_id from beneficios",
              "insert into gt (gtcod, gtdes, gtaliqicms, gtcst) values (5, 'FORCADO FORA', 4, "
              "'00')",
              "insert into topnf (topnfcod, topnfdes) values ('TF', 'TRANSFERENCIA') on "
              "conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
              "values (51, 'TRANSF ENTRADA', 'E', 'TF', 'GC', 'A'), (52, 'TRANSF OUTRO PAR', "
              "'S', 'TF', 'GC', 'A'), (53, 'TRANSF INATIVA', 'S', 'TF', 'GC', 'I'), (54, "
              "'TRANSF GERENCIAL', 'S', 'TF', 'G', 'A')",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcorresp) values (50, 'TRANSF SAIDA', 'S', 'TF', 'GC', 'A', 51)",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfestpend) values (55, 'TRANSF CONTABIL', 'S', 'TF', 'C', 'A', 'S', "
              "'N'), (56, 'TRANSF PEDIDO', 'S', 'TF', 'GC', 'A', 'S', 'N'), (57, 'TRANSF "
              "PENDENTE', 'S', 'TF', 'GC', 'A', 'N', 'S')",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfgt, opnfgtcode, opnfgtcodi, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfipi, "
              "opnfaliqipi, opnfcstipi, opnfpiscofins, opnfpis, opnfpis_cst, opnfcofins) "
              "values (58, 'TRANSF FORCADA', 'S', 'TF', 'GC', 'A', 'S', 4, 5, 'S', 5905, 6905, "
              "'S', 5, '50', 'S', 0.65, '02', 3)",
              "insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, "
              "tribtransfprincopnfcod, tribtransfalternopnfcod, tribtransfalter2nopnfcod) "
              "values (1, 2, 50, 54, 53), (2, 1, 52, null, null)"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Products for the tax-data refusals: no NCM, an NCM ruled under another regime only,
        // no price in the origin's list.
        TFixtureVendas fixture(dbvux());
        // Packaging codes follow the product code: 110 gets 1101, 111 gets 1111 and 112 gets 1121.
        // The tests type these numbers directly. Product 112 has a ruled NCM on purpose, so that
        // its missing price is the only thing left to refuse.
        for (const auto &[codigo, ncm] : std::initializer_list<std::pair<int, const char *>>{
                 {110, ""}, {111, "22222222"}, {112, "10063021"}})
            fixture.Produto({codigo,
                             QStringLiteral("PRODUTO %1").arg(codigo),
                             QStringLiteral("P%1").arg(codigo),
                             QString::fromLatin1(ncm),
                             10,
                             0,
                             0,
                             100,
                             0,
                             {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString()}}});
        // NCM 22222222 gets a rule under regime 2 while company 1 is under regime 1, which
        // separates "no rule for the regime" from "no rule at all". The delete has to come after
        // the products are made, and it leaves 112 without a price in any list.
        for (const char *sql :
             {"insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "values (2, 'SP', 'SP', '22222222', 1)",
              "delete from preco where precoprocod = 112"})
            ExecutaSQL(QString::fromLatin1(sql));
        // For the save: products 120 (a box of 2.4 too) and 121, the stock rows of the
        // destinations, the entry operations, their CFOPs and the exit's number sequence.
        for (int codigo : {120, 121})
            fixture.Produto({codigo,
                             QStringLiteral("PRODUTO %1").arg(codigo),
                             QStringLiteral("P%1").arg(codigo),
                             QStringLiteral("10063021"),
                             10,
                             0,
                             0,
                             100,
                             0,
                             {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString()},
                              {codigo * 10 + 2, QStringLiteral("CAIXA"), 2.4, 0, QString()}}});
        // The unnest pair gives six stock rows: companies 2 and 3, each with products 100, 120 and
        // 121. Product 102 is left out, and two tests depend on its having no row in company 2.
        // Operations 50 and 57 share layout 50, so both draw from the single number row in el.
        // Operation 59 must be inserted before 57 is pointed at it.
        for (const char *sql :
             {"insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values "
              "(2, 120, 'S', 20), (2, 121, 'S', 20)",
              "insert into est (estempparcod, estprocod, estqtde, estqtdecont) select e, p, 0, 0 "
              "from unnest(array[2,3]) e, unnest(array[100,120,121]) p",
              "insert into cfop (cfopcod, cfopdes) values (1152, 'ENTRADA TRANSF'), (2152, "
              "'ENTRADA TRANSF FORA')",
              "update opnf set opnfesp = 'NF' where opnfcod in (50, 57)",
              "update opnf set opnfesp = 'NF', opnfcfopcode = 1152, opnfcfopcodi = 2152, "
              "opnfpis_cst = '50', opnfbloqest = 'S' where opnfcod = 51",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfesp, opnfcfopcode, opnfcfopcodi, opnfpis_cst, opnfbloqest, opnfestpend) values "
              "(59, 'TRANSF ENTRADA PENDENTE', 'E', 'TF', 'GC', 'A', 'NF', 1152, 2152, '50', "
              "'S', 'S')",
              "update opnf set opnfcorresp = 59 where opnfcod = 57",
              "insert into lay (laycod, laydes, laymodelo) values (50, 'TRANSF', '55')",
              "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 50, 0, '1')",
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 50, 50), (1, 57, "
              "50)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Runs before each test. The order matters: an open transaction is ended first, the session is
    // reset before its values are set, and the screens are registered before any test opens one
    // through the menu.
    void SetUp() override
    {
        // A test that stopped halfway may leave its transaction open. The statements below would
        // then run inside it and be lost with a later rollback.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Failures reported by the scripted dialogs become failures of the running test instead of
        // passing unnoticed.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        // The reset comes before the login, company and user are filled in; done afterwards it
        // would wipe them.
        ReiniciaSessao();
        Sessao.Login = LoginSuporte;
        DefineEmpresaSessao(TFixtureVendas::Empresa);
        Sessao.CodigoUsuario = UsuarioTransferencia;
        // The registry is emptied and then given the stock screens, because Abre goes through the
        // menu and needs the transfer screen to be registered.
        LimpaRegistroTelas();
        RegistrarTelasEstoque();
        // Covers every product of company 1, whereas the stock update in the list below names only
        // 100, 120 and 121.
        ExecutaSQL(QStringLiteral("update est set estqtdepend = 0 where estempparcod = 1"));
        // Product 100 starts with 500 units and 120 and 121 with 100, which the tests use as
        // literals. Setting elnfnum to 0 makes the first saved transfer number 1. Reserved stock
        // (estqtderes) is not reset here, so a test that sets it has to clear it itself.
        for (const char *sql :
             {"delete from nf", "delete from estlote", "delete from estmv",
              "update el set elnfnum = 0",
              "update est set estqtde = case estprocod when 100 then 500 else 100 end, "
              "estqtdecont = case estprocod when 100 then 500 else 100 end, estqtdebloq = 0, "
              "estusacontrolelote = 'N' where estempparcod = 1 and estprocod in (100, 120, 121)",
              "update est set estqtde = 0, estqtdecont = 0, estqtdebloq = 0, estqtdepend = 0, "
              "estqtdeultentr = null where estempparcod in (2, 3)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The screen is held by a global pointer that may be null when a test never opened it.
        // Tests of refused saves end with the header still in edit, so the edit is cancelled
        // before the screen is deleted.
        if (FormTransfEstoque) {
            FormTransfEstoque->QueryNF->Cancel();
            delete FormTransfEstoque.data();
        }
        // No event loop runs between tests, so objects queued with deleteLater would outlive this
        // one. A null receiver means the pending deletions of all objects in this thread are
        // carried out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaRegistroTelas();
        ReiniciaSessao();
    }

    // The screen as the menu opens it.
    TFormTransfEstoque &Abre()
    {
        // Opening by the menu item's name also tests the registration made in SetUp. The returned
        // reference does not own the screen; TearDown deletes it.
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("transfernciaentreFiliais1")),
                  TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormTransfEstoque.isNull());
        return *FormTransfEstoque;
    }

    // A new transfer from company 1 to `destino` under `operacao`.
    static void Nova(TFormTransfEstoque &f, int operacao, int destino = TFixtureVendas::Empresa2)
    {
        // Lets the case loops call Nova again after a refused save, which leaves the previous
        // header in edit.
        if (f.QueryNF->EmEdicao())
            f.QueryNF->Cancel();
        f.tbNovo->Click();
        // The fields are set directly, so the handler that a user's choice would trigger is called
        // after each one. The operation goes last because taking another origin clears it, as
        // EmpresasEOperacaoComItemNaoMudam checks.
        f.QueryNF->FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(1);
        f.EscolheuEmpresa(f.DBEditEmpOrig);
        f.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(destino);
        f.EscolheuEmpresa(f.DBEditEmpDest);
        f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacao);
        f.EscolheuOperacao();
    }

    // The product and packaging put in the entry fields and resolved.
    static bool Produto(TFormTransfEstoque &f, int produto, int embalagem)
    {
        // Returns what ResolveProduto returns. False means there is nothing to add: the code was
        // refused, or the product's existing line was found and the user chose to delete it.
        f.EditProCod->SetText(QString::number(produto));
        f.EditUVECod->SetText(QString::number(embalagem));
        return f.ResolveProduto();
    }

    static bool Item(TFormTransfEstoque &f, int produto, int embalagem, const QString &qtde)
    {
        // The quantity is typed after the product is resolved, because resolving a line that
        // already exists loads its own quantity into the field. The text uses the decimal comma,
        // as in "1,5". False from either step means no item was added.
        if (!Produto(f, produto, embalagem))
            return false;
        f.EditQtde->SetText(qtde);
        return f.AdicionaItem();
    }

    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        // Queues one answer for the next message form, so it must be called before the action that
        // shows it. The check is by containment, so part of the message is enough. A wrong text is
        // recorded as a failure but the result is still returned, which lets the screen carry on.
        // Text and result are captured by value because the lambda runs after this method has
        // returned.
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    static double Campo(TFormTransfEstoque &f, const char *campo)
    {
        // Reads the current row of the item list, so when there are several lines the test must
        // first be on the right one, with Locate if needed.
        return f.QueryNFI->FieldByName(QString::fromLatin1(campo)).AsFloat();
    }

    // GoogleTest builds a new fixture object for each test, so the queue of answers starts anew
    // every time.
    TScriptedDialogs dialogs;
};

// Calls the tax lookup without the screen. Its arguments are operation, product, origin,
// destination and quantity, and the result must be tested before it is read because it can be
// absent. The cases go up in priority: NCM rule, then product rule, then a group forced by the
// operation.
TEST_F(TransferenciaTest, LinhaDeTributacao)
{
    // The NCM rule of product 100 (group 1: ICMS 18 %, ST 18 % with IVA 40 %).
    auto l = LeTributacaoTransferencia(50, TFixtureVendas::ProdutoST, 1, 2, 3);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->AliqIcms, 18);
    EXPECT_DOUBLE_EQ(l->AliqIcmsRet, 18);
    EXPECT_DOUBLE_EQ(l->AliqIva, 40);
    EXPECT_EQ(l->OpnfSta, QStringLiteral("GC"));
    EXPECT_EQ(l->PisCst, QStringLiteral("01"));

    // A product rule comes before the NCM rule; the CFOP is then the group's.
    ExecutaSQL(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                              "tribprouforig, tribproufdest, tribprogtcod) values (100, 1, 'SP', "
                              "'SP', 3)"));
    l = LeTributacaoTransferencia(50, TFixtureVendas::ProdutoST, 1, 2, 3);
    // The product rule is removed before the assertions: a failing ASSERT leaves the test at once,
    // and a rule left in the table would win over the NCM rule in the later tests.
    ExecutaSQL(QStringLiteral("delete from tribpro where tribproprocod = 100"));
    ASSERT_TRUE(l);
    // Group 3 answers now: 7 % and CFOP 5152 from its own row, in place of the 18 % of group 1.
    EXPECT_DOUBLE_EQ(l->AliqIcms, 7);
    EXPECT_EQ(l->Cfop, QStringLiteral("5152"));
    EXPECT_EQ(l->Cst, QStringLiteral("00"));

    // The operation forces group and CFOP: within the state (1 → 2, SP) and between states
    // (1 → 3, RJ); the forced group carries its benefit code and Simples credit (3 × 10 × 2.5 %);
    // IPI and PIS/COFINS come from the operation instead of the stock row.
    struct Caso
    {
        int destino;
        double aliq;
        const char *cfop;
        const char *beneficio;
        double credito;
    };
    // Company 2 is in the origin's state, so the operation's in-state pair applies: group 4 with
    // 12 % and CFOP 5905. Company 3 is in RJ, so group 5 with 4 % and CFOP 6905 applies. Group 5
    // has neither a benefit nor a credit rate, so the text is expected empty and the credit 0.
    for (const Caso &c : {Caso{2, 12, "5905", "SP000207", 0.75}, Caso{3, 4, "6905", "", 0}}) {
        SCOPED_TRACE(c.destino);
        l = LeTributacaoTransferencia(58, TFixtureVendas::ProdutoST, 1, c.destino, 3);
        ASSERT_TRUE(l);
        EXPECT_DOUBLE_EQ(l->AliqIcms, c.aliq);
        EXPECT_EQ(l->Cfop, QString::fromLatin1(c.cfop));
        EXPECT_EQ(l->CBenef, QString::fromLatin1(c.beneficio));
        EXPECT_DOUBLE_EQ(l->VlCredIcmsSN, c.credito);
        // From here on the values are the same for both destinations: operation 58 has a single
        // IPI, PIS and COFINS setting, unlike its group and CFOP, which come in pairs.
        EXPECT_DOUBLE_EQ(l->PercIpi, 5);
        EXPECT_EQ(l->IpiCst, QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(l->PisAliq, 0.65);
        EXPECT_EQ(l->PisCst, QStringLiteral("02"));
        EXPECT_DOUBLE_EQ(l->CofinsAliq, 3);
    }

    // No row: a product without stock in the origin, an unknown operation.
    EXPECT_FALSE(LeTributacaoTransferencia(50, TFixtureVendas::ProdutoST, 2, 1, 1));
    EXPECT_FALSE(LeTributacaoTransferencia(999, TFixtureVendas::ProdutoST, 1, 2, 1));
}

TEST_F(TransferenciaTest, OperacoesDoParDeEmpresas)
{
    TFormTransfEstoque &f = Abre();
    Nova(f, 50);
    QString sql;
    // SQLLookupTransf writes the statement for the given control into `sql`. Type 2 is the list,
    // run here with "%" as the search text, and type 1 looks up a single code.
    f.SQLLookupTransf(f.bbOpnf, 2, sql);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, QStringLiteral("%"));
    QList<int> codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->Fields(0).AsInteger();
    // Sorted so that the test fixes which operations are offered and not the order in which the
    // statement returns them.
    std::sort(codigos.begin(), codigos.end());
    // The pair 1 to 2 names 50, 54 and 53 in tribtransf. Operation 53 drops out as inactive, and
    // 52 never enters because it is tied to the pair 2 to 1.
    EXPECT_EQ(codigos, QList<int>({50, 54}));
    f.SQLLookupTransf(f.DBEditOpnf, 1, sql);
    EXPECT_EQ(RetornaValorSQL(sql, 54).AsString(), QStringLiteral("TRANSF GERENCIAL - G"));
    // Typing a code must obey the same limits as the list: 52 exists and is active, but it is not
    // an operation of this pair.
    EXPECT_FALSE(ExisteRegistroSQL(sql, 52));
    // The companies of the row reach the server bound, never written into the statements.
    static const QRegularExpression empresaNoTexto(QStringLiteral("empparcod\\s*=\\s*\\d"));
    // Covers the operation list, the typed operation and the product list, since each of them
    // filters by the companies of the row being edited.
    for (const auto &[botao, tipo] :
         {std::pair<QObject *, int>{f.bbOpnf, 2}, {f.DBEditOpnf, 1}, {f.bbPro, 2}}) {
        f.SQLLookupTransf(botao, tipo, sql);
        EXPECT_FALSE(sql.contains(empresaNoTexto)) << sql.toStdString();
    }
    // The model is offered for "G" operations only.
    EXPECT_FALSE(f.cbModelo->isEnabled());
    // Operation 54 is the pair's "G" exit. The field is set by code, so EscolheuOperacao has to be
    // called for the screen to react to it.
    f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(54);
    f.EscolheuOperacao();
    EXPECT_TRUE(f.cbModelo->isEnabled());
}

TEST_F(TransferenciaTest, EmpresasEOperacaoComItemNaoMudam)
{
    TFormTransfEstoque &f = Abre();
    Nova(f, 50);
    // Each company's names in its own fields.
    EXPECT_EQ(f.EditEmpOrigDes->Text(), QStringLiteral("EMPRESA UM"));
    EXPECT_EQ(f.EditEmpOrigFan->Text(), QStringLiteral("UM"));
    EXPECT_EQ(f.EditEmpDestDes->Text(), QStringLiteral("EMPRESA DOIS"));
    EXPECT_EQ(f.EditEmpDestFan->Text(), QStringLiteral("DOIS"));
    EXPECT_EQ(f.EditOpnfDes->Text(), QStringLiteral("TRANSF SAIDA - GC"));
    // Without items another origin is taken and clears the operation.
    f.QueryNF->FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(3);
    f.EscolheuEmpresa(f.DBEditEmpOrig);
    // Operations belong to a pair of companies, so one chosen for 1 to 2 cannot be kept when the
    // origin becomes 3.
    EXPECT_TRUE(f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).IsNull());

    Nova(f, 50);
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoIPI, 1021, QStringLiteral("2")));
    // With an item in the list the same change is refused: the message appears and the field goes
    // back from 3 to 1. The item's taxes and cost were read for the old companies and would no
    // longer fit.
    f.QueryNF->FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(3);
    Responde(TFormTransfEstoque::MensagemFilialComItem);
    f.EscolheuEmpresa(f.DBEditEmpOrig);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfempparcod")).AsInteger(), 1);
    Responde(TFormTransfEstoque::MensagemFilialComItem);
    // The search buttons are refused too, each with its own queued answer, so neither the typed
    // code nor the lookup can get round the rule.
    f.bbEmpresaClick(f.bbEmpDest);
    Responde(TFormTransfEstoque::MensagemOperacaoComItem);
    f.bbOpnfClick(f.bbOpnf);
    f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(54);
    Responde(TFormTransfEstoque::MensagemOperacaoComItem);
    f.DBEditOpnfExit(f.DBEditOpnf);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger(), 50);
    // The screen keeps the operation's data in Opnf besides the code in the field. Both must still
    // be 50; with only the field restored, the item checks would go on under the rules of 54.
    EXPECT_EQ(f.Opnf.Codigo, 50);
}

// Each case starts a new transfer, resolves the product, applies its own change and then tries to
// add the item. One table holds refusals and accepted items together, so the limits are tested
// from both sides.
TEST_F(TransferenciaTest, VerificacoesDoItem)
{
    TFormTransfEstoque &f = Abre();
    struct Caso
    {
        const char *nome;
        int operacao;
        int produto;
        int embalagem;
        const char *qtde;
        std::function<void()> antes; // after the product was resolved
        QString mensagem;            // empty: the item is added
    };
    // Wraps a statement so that it runs when the case does and not while the table is being built.
    // Capturing the bare pointer is enough because the texts are string literals.
    auto sql = [](const char *texto) { return [texto] { ExecutaSQL(QString::fromUtf8(texto)); }; };
    // Pending stock set aside, then the product resolved again (the available quantity is read
    // when the product is).
    auto pendente = [&f] {
        // With 450 of 500 units pending, 50 remain available. The 100 units of the two pending
        // cases are therefore refused under operation 50 and accepted under 57, which keeps
        // pending stock out of the sum.
        ExecutaSQL(QStringLiteral(
            "update est set estqtdepend = 450 where estprocod = 100 and estempparcod = 1"));
        ASSERT_TRUE(Produto(f, TFixtureVendas::ProdutoST, 1001));
    };
    // The values sit just past each limit: 501 units against a stock of 500, for example.
    // Operation 55 requires an order and gets the same 501 units, yet the item is added, because a
    // "C" operation checks neither. The three NCM cases differ in what is missing: any rule (101),
    // the NCM itself (110), or a rule for the company's regime (111).
    const std::vector<Caso> casos = {
        {"empresas iguais", 50, 100, 1001, "1",
         [&f] { f.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(1); },
         QStringLiteral("As Empresas Origem e Destino devem ser diferentes.")},
        {"quantidade zero",
         50,
         100,
         1001,
         "0",
         {},
         QStringLiteral("A quantidade do item deve ser maior que zero!")},
        {"fração sem permissão",
         50,
         100,
         1001,
         "1,5",
         {},
         TFormTransfEstoque::MensagemQtdeFracionada},
        {"multiplicador zero", 50, 100, 1001, "1",
         [&f] { f.EditMult->SetText(QStringLiteral("0")); },
         QStringLiteral("O multiplicador do item deve ser maior que zero!")},
        {"pedido exigido", 56, 100, 1001, "1", {}, QStringLiteral("Informe o pedido deste item.")},
        {"acima do disponível",
         50,
         100,
         1001,
         "501",
         {},
         QStringLiteral("A quantidade Disponível é menor que a quantidade informada!")},
        {"contábil não confere pedido nem estoque", 55, 100, 1001, "501", {}, QString()},
        {"pendente conta", 50, 100, 1001, "100", pendente,
         QStringLiteral("A quantidade Disponível é menor que a quantidade informada!")},
        {"pendente fora da conta", 57, 100, 1001, "100", pendente, QString()},
        {"sem regra",
         50,
         101,
         1011,
         "1",
         {},
         QStringLiteral("Tributação não cadastrada para esse produto.\r\n NCM: 07133399!")},
        {"sem NCM", 50, 110, 1101, "1", {}, QStringLiteral("NCM não cadastrado para o produto!")},
        {"regra de outro regime",
         50,
         111,
         1111,
         "1",
         {},
         QStringLiteral("Tributação não cadastrada para o Regime desse produto\r\n NCM: "
                        "22222222!")},
        {"empresa sem regime", 50, 100, 1001, "1",
         sql("update emp set empregtribcod = null where empparcod = 1"),
         QStringLiteral("Regime de Tributação não cadastrado para empresa: \r\n1 - EMPRESA UM")},
        {"sem preço na lista", 50, 112, 1121, "1", {}, MensagemSemTributacaoTransferencia},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what the previous case may have changed. It must come before the product is
        // resolved, since that is when the available quantity is read.
        ExecutaSQL(QStringLiteral("update est set estqtdepend = 0 where estempparcod = 1"));
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = 1 where empparcod = 1"));
        Nova(f, c.operacao);
        ASSERT_TRUE(Produto(f, c.produto, c.embalagem));
        if (c.antes)
            c.antes();
        // Typed after `antes`, because that step may resolve the product again and so touch the
        // entry fields.
        f.EditQtde->SetText(QString::fromUtf8(c.qtde));
        if (!c.mensagem.isEmpty())
            Responde(c.mensagem);
        // The return value and the list have to agree: a refused item leaves no row behind, and an
        // accepted one leaves exactly one.
        EXPECT_EQ(f.AdicionaItem(), c.mensagem.isEmpty());
        EXPECT_EQ(f.QueryNFI->RecordCount(), c.mensagem.isEmpty() ? 1 : 0);
    }
    // Repeated after the loop for the sake of the last case and of later tests, as SetUp does not
    // restore the company's tax regime.
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 0 where estempparcod = 1"));
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = 1 where empparcod = 1"));
    // The operation first of all.
    Nova(f, 50);
    // No product is resolved after this Nova, so several checks could fail; the expected message
    // shows that the operation is the one tested first.
    f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Clear();
    Responde(QStringLiteral("Informe a operação da nota fiscal."));
    EXPECT_FALSE(f.AdicionaItem());
}

TEST_F(TransferenciaTest, ItensValoresETotais)
{
    TFormTransfEstoque &f = Abre();
    Nova(f, 50);
    // Two units of the IPI product at its real cost 3.95: values and taxes of the tax row.
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoIPI, 1021, QStringLiteral("2")));
    // 2 × 3.95 = 7.90. ICMS at 18 % gives 1.422, kept with its third decimal, and IPI at 10 %
    // gives 0.79.
    EXPECT_DOUBLE_EQ(Campo(f, "nfivl"), 7.9);
    EXPECT_DOUBLE_EQ(Campo(f, "nfipvlunit"), 3.95);
    EXPECT_DOUBLE_EQ(Campo(f, "nfivlicms"), 1.422);
    EXPECT_DOUBLE_EQ(Campo(f, "nfivlipi"), 0.79);
    // The quantity counted in the base packaging: 2 units × 1 = 2. Further down, one 6-pack gives
    // 1 × 6 = 6. The column nfipuvecod holds the code of that base packaging.
    EXPECT_DOUBLE_EQ(Campo(f, "nfipqtde"), 2);
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("nfipuvecod")).AsInteger(), 1021);
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("nfiforparcod")).AsInteger(), 2);
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("nficadusuparcod")).AsInteger(),
              UsuarioTransferencia);

    // Product 100 by the unit, then by the 6-pack: one line, replaced; its cost is every unit's.
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoST, 1001, QStringLiteral("2")));
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoST, 1002, QStringLiteral("1")));
    // One line for product 102 and one for product 100: the 6-pack took the place of the 2 units
    // instead of being added to them.
    EXPECT_EQ(f.QueryNFI->RecordCount(), 2);
    ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(100)));
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsInteger(), 1002);
    // The pack's cost is that of its six units: 6 × 10 = 60. With the 7.90 of the first line this
    // makes the total of 67.90 checked below.
    EXPECT_DOUBLE_EQ(Campo(f, "nficustoreal"), 60);
    EXPECT_DOUBLE_EQ(Campo(f, "nfipqtde"), 6);
    EXPECT_EQ(f.QtdeItens, 2);
    EXPECT_EQ(f.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde. Itens: 2"));
    EXPECT_EQ(f.StatusBar1->Panels()[4].Text(), QStringLiteral("Valor Total: 67,90"));
    EXPECT_DOUBLE_EQ(f.QueryNF->FieldByName(QStringLiteral("nfvlpro")).AsFloat(), 67.9);

    // The same product and packaging again: the question; Alterar loads the line back.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    ASSERT_TRUE(Produto(f, TFixtureVendas::ProdutoST, 1002));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("1"));
    // The value loaded back is that of one unit, 10, and not the 60 of the pack.
    EXPECT_EQ(f.EditValor->Text(), QStringLiteral("10"));
    // Excluir (confirmed) takes it out of the list and the totals.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    // Two questions follow each other, so two answers are queued in the order they are asked: No
    // selects Excluir in the first, Yes confirms it in the second.
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    // False, because the line has been deleted and no entry is left to complete. The Item call
    // below then adds the product anew with no answer queued.
    EXPECT_FALSE(Produto(f, TFixtureVendas::ProdutoST, 1002));
    EXPECT_EQ(f.QtdeItens, 1);
    EXPECT_EQ(f.StatusBar1->Panels()[4].Text(), QStringLiteral("Valor Total: 7,90"));
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoST, 1003, QStringLiteral("1")));
    // The picture is written beside the test program for a person to look at; no assertion depends
    // on it.
    f.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("transferencia.png")));
}

TEST_F(TransferenciaTest, ProdutoDaOrigemPeloCodigo)
{
    // The session in company 2, which has no stock row of product 102: typed, it is found in
    // the origin, with the origin's cost.
    DefineEmpresaSessao(TFixtureVendas::Empresa2);
    TFormTransfEstoque &f = Abre();
    Nova(f, 50);
    f.EditProCod->SetText(QStringLiteral("102"));
    // With no packaging typed, resolving the product has to choose one itself; 1021 is expected.
    f.EditUVECod->Clear();
    ASSERT_TRUE(f.ResolveProduto());
    EXPECT_EQ(f.EditUVECod->Text(), QStringLiteral("1021"));
    EXPECT_EQ(f.EditValor->Text(), QStringLiteral("3,95"));
    EXPECT_EQ(f.EditQtdeDisp->Text(), QStringLiteral("120"));
    // With no destination the code is refused.
    f.QueryNF->FieldByName(QStringLiteral("nfparcod")).Clear();
    Responde(QStringLiteral("Informe o Empresa Origem desta nota fiscal."));
    EXPECT_FALSE(f.ResolveProduto());
    EXPECT_TRUE(f.EditProCod->Text().isEmpty());
}

TEST_F(TransferenciaTest, Consulta)
{
    // Inserts a note dated the given number of days ago, by the server's own date, and returns the
    // code the database generated for it. The items below need that code.
    auto nota = [](int empresa, int parceiro, int operacao, const char *sta, int diasAtras) {
        return RetornaValorSQL(
                   QStringLiteral(
                       "insert into nf (nfempparcod, nfparcod, nfopnfcod, nfsta, "
                       "nfdtemi) values (:0, :1, :2, :3, current_date - cast(:4 as integer)) "
                       "returning nfcod"),
                   VarArrayOf({empresa, parceiro, operacao, QString::fromLatin1(sta), diasAtras}))
            .AsInteger();
    };
    auto item = [](int nf, int seq, int produto, int embalagem, double qtde, double mult) {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfiuvemult) values (:0, :1, :2, :3, :4, :5)"),
                   VarArrayOf({nf, seq, produto, embalagem, qtde, mult}));
    };
    // This exit and the entry that follows are the notes that count. The other two carry 100 units
    // each and must stay out, one for its status "EX" and one for being 40 days old; if either
    // slipped in, the exit of product 100 would be 112 instead of 12.
    const int saida = nota(1, 2, 50, "FT", 0);
    item(saida, 1, 100, 1002, 2, 6);
    item(saida, 2, 102, 1021, 5, 1);
    item(nota(1, 2, 51, "FT", 1), 1, 100, 1001, 3, 1);
    item(nota(1, 2, 50, "EX", 0), 1, 100, 1001, 100, 1);
    item(nota(1, 2, 50, "FT", 40), 1, 100, 1001, 100, 1);

    TFormTransfEstoque &f = Abre();
    f.PageControl1->SetActivePage(f.TabConsulta);
    // Only the start of the period is set. The end is left at the screen's own value, which the
    // report parameters further down show to be today.
    f.dtDe->SetDate(QDate::currentDate().addDays(-7));
    for (const auto &[origem, destino, mensagem] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"", "2", "Selecione a Empresa Origem."},
             {"1", "", "Selecione a Empresa Destino."},
             {"1", "1", "Você deve selecionar empresas diferentes."}}) {
        f.EditConsOrig->SetText(QString::fromLatin1(origem));
        f.EditConsDest->SetText(QString::fromLatin1(destino));
        Responde(QString::fromUtf8(mensagem));
        EXPECT_FALSE(f.SelecionaConsulta());
        // The same message is queued a second time because the print button makes the same check
        // on its own, without a selection having been run first.
        Responde(QString::fromUtf8(mensagem));
        f.bbImprExtProClick(f.bbImprExtPro);
    }
    f.EditConsOrig->SetText(QStringLiteral("1"));
    f.EditConsDest->SetText(QStringLiteral("2"));
    ASSERT_TRUE(f.SelecionaConsulta());
    TQuery *q = f.QueryTransf;
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("procod")).AsInteger(), 100);
    // Quantities are converted to units before they are summed: 2 packs × 6 = 12 out and 3 × 1 in,
    // which leaves a balance of 9.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qt_saida")).AsFloat(), 12);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qt_entrada")).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qt_saldo")).AsFloat(), 9);
    q->Next();
    // Product 102 left but never came back; it still has its row, with an entry of 0.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qt_saida")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qt_entrada")).AsFloat(), 0);
    EXPECT_EQ(f.StatusBarConsulta->Panels()[0].Text(), QStringLiteral("Registros: 2"));

    const QString de = QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyy-MM-dd"));
    const QString ate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(f.RelatorioConsulta().Relatorio(), QStringLiteral("ov_consulta_transf_mercadoria"));
    // The report gets the same period and companies as the list on the screen, with the dates in
    // year-month-day order, plus the session's user.
    EXPECT_EQ(f.RelatorioConsulta().Parametros(),
              QStringList({QStringLiteral("P_USU=30"), QStringLiteral("P_DTDE=") + de,
                           QStringLiteral("P_DTATE=") + ate, QStringLiteral("P_EMPTRANSF1=1"),
                           QStringLiteral("P_EMPTRANSF2=2")}));
    f.grab().save(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("transferencia_consulta.png")));
    ExecutaSQL(QStringLiteral("delete from nf"));
}

// The number of rows of a statement (or its first value as an integer).
int Conta(const QString &sql, const Variant &p = Variant())
{
    // Several bind values are passed as one array in `p`, matching :0, :1 and so on in the
    // statement.
    return RetornaValorSQL(sql, p).AsInteger();
}

QString Linha(const QString &sql, const Variant &p = Variant())
{
    // The first value as text. Callers join a whole row or several lines into it with concat_ws
    // and string_agg, so that one comparison covers them all. Since concat_ws skips nulls, a null
    // column shortens the text instead of leaving an empty place in it.
    return RetornaValorSQL(sql, p).AsString();
}

double EstoqueEmpresa(int empresa, int produto, const char *coluna = "estqtde")
{
    // The column name is joined into the text because an identifier cannot be a bind value, so
    // pass only literal column names here; company and product are bound.
    return RetornaValorSQL(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                               QStringLiteral(" from est where estempparcod = :0 and estprocod = "
                                              ":1"),
                           VarArrayOf({empresa, produto}))
        .AsFloat();
}

TEST_F(TransferenciaTest, GravaNotasDeSaidaEEntrada)
{
    TFormTransfEstoque &f = Abre();
    struct Caso
    {
        int destino;
        const char *cfop;
    };
    // Counts across both cases. They run in the same test, with no SetUp between them, so the
    // second transfer must get number 2.
    int numero = 0;
    for (const Caso &c : {Caso{2, "1152"}, Caso{3, "2152"}}) {
        SCOPED_TRACE(c.destino);
        Nova(f, 50, c.destino);
        // The freight type is chosen so that the two notes can be told apart by it: the exit is
        // stored with 1 and the entry with 0.
        f.DBRGTipoFrete->SetItemIndex(1);
        ASSERT_TRUE(Item(f, 100, 1002, QStringLiteral("1")));
        ASSERT_TRUE(Item(f, 120, 1202, QStringLiteral("2")));
        // Read before the save, so that the stored total is compared with what the user saw and
        // not with a value read back afterwards.
        const double total = f.QueryNF->FieldByName(QStringLiteral("nfvlpro")).AsFloat();
        // The save tells the number it made.
        ++numero;
        Responde(QStringLiteral("Transferência gravada.\r\nNota fiscal: %1 Série: 1").arg(numero));
        f.tbGravar->Click();
        // Shows that the success message really appeared; without this, a save that said nothing
        // would leave its answer queued and go unnoticed.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // The save is judged by the header having left edit. The test stops otherwise, as there
        // would be no saved note to read, and prints the last message shown.
        ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
        const int saida = f.QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
        EXPECT_EQ(f.QueryNFI->RecordCount(), 2);
        // Status, number, series, the two companies, kind, model, freight and emission type of the
        // exit in one text. Number and series come from el, and model 55 from the layout tied to
        // operation 50.
        EXPECT_EQ(Linha(QStringLiteral("select concat_ws('|', nfsta, nfnum, nfserie, nfempparcod, "
                                       "nfparcod, nfespecie, nfmodelo, nftipofrete, "
                                       "nftipoemissao) from nf where nfcod = :0"),
                        saida),
                  QStringLiteral("FT|%1|1|1|%2|NF|55|1|P").arg(numero).arg(c.destino));
        EXPECT_DOUBLE_EQ(
            RetornaValorSQL(QStringLiteral("select nfvlpro from nf where nfcod = :0"), saida)
                .AsFloat(),
            total);
        // The entry: same number and series, under the corresponding operation, awaiting its
        // update; its lines with the entry CFOP, the entry CST and the exit's multipliers.
        const int entrada =
            Conta(QStringLiteral("select nfcod from nf where nfempparcod = :0 and nfnum = :1"),
                  VarArrayOf({c.destino, numero}));
        EXPECT_EQ(Linha(QStringLiteral("select concat_ws('|', nfsta, nfparcod, nfserie, "
                                       "nfopnfcod, nfespecie, nftipoemissao, nftipofrete) from "
                                       "nf where nfcod = :0"),
                        entrada),
                  QStringLiteral("NA|1|1|51|NF|T|0"));
        // One nfe row for each of the two notes.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from nfe where nfenfcod in (:0, :1)"),
                        VarArrayOf({saida, entrada})),
                  2);
        // Each line reads sequence/product/CFOP/CST/multiplier/quantity. Operation 51 supplies CST
        // 50 and the CFOP: 1152 inside the state (company 2), 2152 outside it (company 3). For
        // company 2 the text is therefore "1/100/1152/50/6/1 2/120/1152/50/2.4/2".
        EXPECT_EQ(
            Linha(QStringLiteral("select string_agg(concat_ws('/', nfiseq, nfiprocod, "
                                 "nficfopcod, nficstpiscofinscod, nfiuvemult, nfiqtde), ' ' "
                                 "order by nfiseq) from nfi where nfinfcod = :0"),
                  entrada),
            QStringLiteral("1/100/%1/50/6/1 2/120/%1/50/2.4/2").arg(QString::fromLatin1(c.cfop)));
        // Stock: out of the origin, into the destination and blocked there; two boxes of 2.4
        // enter as the 4.8 units that left.
        EXPECT_DOUBLE_EQ(EstoqueEmpresa(c.destino, 100), 6);
        // All of the received stock is blocked, as operation 51 has opnfbloqest set and the entry
        // is still waiting to be updated.
        EXPECT_DOUBLE_EQ(EstoqueEmpresa(c.destino, 100, "estqtdebloq"), 6);
        EXPECT_NEAR(EstoqueEmpresa(c.destino, 120), 4.8, 1e-9);
        EXPECT_NEAR(EstoqueEmpresa(c.destino, 120, "estqtdebloq"), 4.8, 1e-9);
        // The movement keeps quantity and multiplier apart, and only their product gives units: 2
        // × 2.4 = 4.8. The tolerance is there because 2.4 has no exact binary form.
        EXPECT_NEAR(RetornaValorSQL(QStringLiteral("select sum(estmvqtde * estmvuvemult) from "
                                                   "estmv where estmvprocod = 120 and "
                                                   "estmvdoccod = :0"),
                                    entrada)
                        .AsFloat(),
                    4.8, 1e-9);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from estmv where estmvhistorico = 'SAIDA "
                                       "DE TRANSFERENCIA ENTRE FILIAIS' and estmvdoccod = :0"),
                        saida),
                  2);
    }
    // The origin has served both destinations by now: 2 × 6 = 12 units of product 100 and 2 × 4.8
    // = 9.6 of product 120.
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(1, 100), 500 - 12);
    EXPECT_NEAR(EstoqueEmpresa(1, 120), 100 - 9.6, 1e-9);
    f.grab().save(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("transferencia_gravada.png")));
}

TEST_F(TransferenciaTest, EstoquePendenteEEntradaAtualizada)
{
    // Of the 500 units, 450 are pending. Operation 57 works on that pending stock, and its entry
    // runs under 59, which is marked in the same way.
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 450 where estempparcod = 1 and "
                              "estprocod = 100"));
    TFormTransfEstoque &f = Abre();
    Nova(f, 57);
    ASSERT_TRUE(Item(f, 100, 1001, QStringLiteral("10")));
    Responde(QStringLiteral("Transferência gravada."));
    f.tbGravar->Click();
    ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
    // The 10 units move from one pending balance to the other: 450 − 10 = 440 in the origin and 0
    // + 10 in the destination.
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(1, 100, "estqtdepend"), 440);
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(2, 100, "estqtdepend"), 10);
    // The entry was updated at once: "SA", nothing left blocked, its last entry recorded.
    EXPECT_EQ(Linha(QStringLiteral("select nfsta from nf where nfempparcod = 2")),
              QStringLiteral("SA"));
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(2, 100, "estqtdebloq"), 0);
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(2, 100, "estqtdeultentr"), 10);
}

TEST_F(TransferenciaTest, LotesDeSaidaEEntrada)
{
    // Lot control is switched on for 100 and 120 only. Product 121 has lot stock as well, but
    // without the flag its lot must stay untouched. Rows in lote are never deleted by the fixture,
    // hence the "on conflict", while estlote is emptied in SetUp.
    for (const char *sql :
         {"update est set estusacontrolelote = 'S' where estempparcod = 1 and estprocod in (100, "
          "120)",
          "insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) values (951, 100, 'A1', "
          "'2027-01-01'), (952, 100, 'A2', '2027-06-01'), (953, 120, 'B1', null), (954, 121, "
          "'C1', null) on conflict do nothing",
          "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) "
          "values (1, 100, 951, 4), (1, 100, 952, 10), (1, 120, 953, 20), (1, 121, 954, 50)"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormTransfEstoque &f = Abre();
    Nova(f, 50);
    // One pack needs 6 units. Lot 951, which expires first, gives its 4 and lot 952 the other 2.
    ASSERT_TRUE(Item(f, 100, 1002, QStringLiteral("1")));
    ASSERT_TRUE(Item(f, 120, 1201, QStringLiteral("2")));
    ASSERT_TRUE(Item(f, 121, 1211, QStringLiteral("1")));
    Responde(QStringLiteral("Transferência gravada."));
    f.tbGravar->Click();
    ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
    // The cast to numeric is needed because PostgreSQL rounds to a given number of decimals only
    // for that type. Ordering inside string_agg keeps the text stable.
    const QString lotes = QStringLiteral(
        "select string_agg(concat_ws('/', nfilotenfiseq, nfiloteprocod, nfiloteuvecod, "
        "nfilotelotecod, round(nfiloteqtde::numeric, 4), nfilotenfempparcod, nfilotenfparcod, "
        "nfilotepuvecod), ' ' order by nfilotenfiseq, nfilotelotecod) from nfilote join nf on "
        "nfcod = nfilotenfcod where nfempparcod = :0");
    // Lot quantities are in the packaging of the line, not in units: 4 of 6 is 0.6667 and 2 of 6
    // is 0.3333. Product 120 goes by the unit, so its 2 stay 2. Product 121 has no lot line.
    EXPECT_EQ(Linha(lotes, 1), QStringLiteral("1/100/1002/951/0.6667/1/2/1001 "
                                              "1/100/1002/952/0.3333/1/2/1001 "
                                              "2/120/1201/953/2.0000/1/2/1201"));
    // The entry repeats the same lots and fractions, with company and partner swapped.
    EXPECT_EQ(Linha(lotes, 2), QStringLiteral("1/100/1002/951/0.6667/2/1/1001 "
                                              "1/100/1002/952/0.3333/2/1/1001 "
                                              "2/120/1201/953/2.0000/2/1/1201"));
    // The lot balances are in units: 951 falls from 4 to 0, 952 from 10 to 8 and 953 from 20 to
    // 18. The destination had no lot rows, so its three were made by the save.
    EXPECT_EQ(Linha(QStringLiteral("select string_agg(concat_ws(':', estloteempparcod, "
                                   "estlotelotecod, round(estloteqtde::numeric, 4)), ' ' order by "
                                   "estloteempparcod, estlotelotecod) from estlote")),
              QStringLiteral("1:951:0.0000 1:952:8.0000 1:953:18.0000 1:954:50.0000 2:951:4.0000 "
                             "2:952:2.0000 2:953:2.0000"));

    // Lots that do not cover the quantity: refused, nothing written.
    Nova(f, 50);
    // The item itself is accepted, since 98 units of product 120 are still in stock. Only the lots
    // fall short, with 18 against 30, so the refusal comes at the save.
    ASSERT_TRUE(Item(f, 120, 1201, QStringLiteral("30")));
    Responde(QStringLiteral("Lotes insuficientes para o produto: 120 - PRODUTO 120."));
    f.tbGravar->Click();
    EXPECT_TRUE(f.QueryNF->EmEdicao());
    // The two notes are those of the first transfer, and the sequence is still at 1: the refused
    // save used up no number.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from nf")), 2);
    EXPECT_EQ(Conta(QStringLiteral("select elnfnum from el where ellaycod = 50")), 1);
}

// Each case breaks one condition after a valid item has been entered, so the check under test is
// the one made by the save and not by the item entry.
TEST_F(TransferenciaTest, RecusasAntesDeGravar)
{
    TFormTransfEstoque &f = Abre();
    // The return type is written out because a lambda would otherwise deduce a plain TField and
    // return a copy instead of the row's own field.
    const auto nf = [&f](const char *campo) -> TField & {
        return f.QueryNF->FieldByName(QString::fromLatin1(campo));
    };
    const auto sql = [](const char *texto) {
        return [texto] { ExecutaSQL(QString::fromUtf8(texto)); };
    };
    const QDateTime agora = QDateTime::currentDateTime();
    struct Caso
    {
        const char *nome;
        // Runs after the item has been added, just before the save.
        std::function<void()> antes;
        const char *depois; // restores what `antes` changed
        QString mensagem;
        // Marks messages that the user could accept; answering No has to stop the save just as a
        // plain refusal does.
        bool pergunta = false; // answered No
        bool semItem = false;
    };
    // The dates are chosen to reach one check each: 12 days passes the ten-day limit, while 5 days
    // passes only the three-day one. In the last case the item is added with 500 units available,
    // then 499 are reserved; one is left for the 2 asked, so the save must read the stock again
    // instead of relying on the earlier check.
    const std::vector<Caso> casos = {
        {"sem operação", [&] { nf("nfopnfcod").Clear(); }, "",
         QStringLiteral("Informe a operação da nota fiscal.")},
        {"saída sem espécie", sql("update opnf set opnfesp = null where opnfcod = 50"),
         "update opnf set opnfesp = 'NF' where opnfcod = 50",
         QStringLiteral("A operação de Saída: 50 não possui Espécie.")},
        {"sem correspondente", sql("update opnf set opnfcorresp = null where opnfcod = 50"),
         "update opnf set opnfcorresp = 51 where opnfcod = 50",
         QStringLiteral("Não foi encontrada uma operação de Entrada correspondente à operação: "
                        "50")},
        {"entrada sem espécie", sql("update opnf set opnfesp = '' where opnfcod = 51"),
         "update opnf set opnfesp = 'NF' where opnfcod = 51",
         QStringLiteral("A operação de Entrada correspondente: 51 não possui Espécie.")},
        {"sem CFOP de entrada", sql("update opnf set opnfcfopcode = null where opnfcod = 51"),
         "update opnf set opnfcfopcode = 1152 where opnfcod = 51",
         QStringLiteral("Não foi encontrada um CFOP de Entrada na operação: 51")},
        {"sem CST de entrada", sql("update opnf set opnfpis_cst = ' ' where opnfcod = 51"),
         "update opnf set opnfpis_cst = '50' where opnfcod = 51",
         QStringLiteral("Não foi encontrada um CST Pis/Cofins de Entrada na operação: 51")},
        {"sem itens", {}, "", QStringLiteral("Informe os itens da nota fiscal."), false, true},
        {"saída antes da emissão", [&] { nf("nfdtsai").SetAsDateTime(agora.addDays(-1)); }, "",
         QStringLiteral("Data de emissão não pode ser posterior à data de saída.")},
        {"emissão futura",
         [&] {
             // Both dates go forward together. With only the emission moved, it would be later
             // than the exit date and the previous message would appear instead.
             nf("nfdtemi").SetAsDateTime(agora.addDays(2));
             nf("nfdtsai").SetAsDateTime(agora.addDays(2));
         },
         "", QStringLiteral("Data de emissão não pode ser posterior à data atual.")},
        {"saída futura", [&] { nf("nfdtsai").SetAsDateTime(agora.addDays(1)); }, "",
         QStringLiteral("A data de saída não pode ser posterior à data atual.")},
        {"mais de dez dias", [&] { nf("nfdtemi").SetAsDateTime(agora.addDays(-12)); }, "",
         QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! "
                        "Deseja lançar mesmo assim?"),
         true},
        {"mais de três dias", [&] { nf("nfdtemi").SetAsDateTime(agora.addDays(-5)); }, "",
         QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de "
                        "emissão. Deseja continuar?"),
         true},
        {"sem numeração", sql("delete from eol where eolopnfcod = 50"),
         "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 50, 50)",
         QStringLiteral("Não foi encontrado um número de nota para a operação :50 e Empresa: 1 - "
                        "EMPRESA UM")},
        {"disponível consumido",
         sql("update est set estqtderes = 499 where estempparcod = 1 and estprocod = 100"),
         "update est set estqtderes = 0 where estempparcod = 1 and estprocod = 100",
         MensagemDisponivelTransferencia},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Nova(f, 50);
        if (!c.semItem) {
            ASSERT_TRUE(Item(f, 100, 1001, QStringLiteral("2")));
        }
        if (c.antes)
            c.antes();
        Responde(c.mensagem, c.pergunta ? mrNo : mrOk);
        f.tbGravar->Click();
        // Put back before the next case starts its own Nova, because SetUp restores neither
        // operations, number links nor reserved stock, and it does not run between cases anyway.
        if (*c.depois)
            ExecutaSQL(QString::fromUtf8(c.depois));
        // A refused save keeps the transfer open for correction, writes no note, leaves the
        // sequence at 0 and does not leave a transaction open on the connection.
        EXPECT_TRUE(f.QueryNF->EmEdicao());
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from nf")), 0);
        EXPECT_EQ(Conta(QStringLiteral("select elnfnum from el where ellaycod = 50")), 0);
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

TEST_F(TransferenciaTest, FalhaNoUltimoItemNaoGastaNumero)
{
    TFormTransfEstoque &f = Abre();
    // Product 102 has no stock row in company 2: its entry movement fails, the last one.
    Nova(f, 50);
    // Product 100 comes first so that there is finished work to undo when the second item fails.
    ASSERT_TRUE(Item(f, 100, 1001, QStringLiteral("1")));
    ASSERT_TRUE(Item(f, TFixtureVendas::ProdutoIPI, 1021, QStringLiteral("1")));
    Responde(QString());
    f.tbGravar->Click();
    EXPECT_TRUE(f.QueryNF->EmEdicao());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from nf")), 0);
    // The movement and the stock of product 100 were handled before the failure, so finding
    // neither changed shows that the whole save is one transaction.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from estmv where estmvempparcod = 1 and "
                                   "estmvprocod = 100")),
              0);
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(1, 100), 500);
    // The next transfer takes the number the failed one drew.
    Nova(f, 50);
    ASSERT_TRUE(Item(f, 100, 1001, QStringLiteral("1")));
    Responde(QStringLiteral("Transferência gravada.\r\nNota fiscal: 1 Série: 1"));
    f.tbGravar->Click();
    ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
    // Number 1 and not 2: the draw from the sequence was undone together with the rest of the
    // failed save.
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 1);
}

// Another station's statements, on a connection of its own, in a thread: in one transaction that
// lasts a while, the number and stock locks a transfer from `origem` to `destino` takes (company
// then product) and then `acao`. Returns once the locks are held.
std::thread OutraEstacao(int origem, int destino, int produto, const QString &acao, QString &erro)
{
    // Held by a shared pointer because a promise cannot be copied into the lambda, and because the
    // thread goes on using it after this function has returned.
    auto travado = std::make_shared<std::promise<void>>();
    std::future<void> pronto = travado->get_future();
    // Everything is copied into the thread except `erro`. The caller's string must therefore
    // outlive the thread and be read only after join.
    std::thread t([=, &erro] {
        try {
            // A separate connection is essential: locks taken on the test's own connection would
            // not make its save wait.
            auto db = std::make_unique<TDatabase>();
            db->SetConnectionString(TestDatabase::ConnectionString());
            // In milliseconds: should the two stations ever block each other, the wait ends in an
            // error instead of hanging the test.
            db->SetLockTimeout(5000);
            db->Open();
            db->StartTransaction();
            db->Execute(QStringLiteral("select * from f_seqnf(:0, 50)"), Variant(origem));
            // The lower company is locked first whatever the direction, so a transfer 2 to 1 takes
            // company 1 and then company 2, just like 1 to 2. Two opposite transfers locking in
            // their own direction could each hold the row the other needs.
            for (int empresa : {std::min(origem, destino), std::max(origem, destino)})
                db->Execute(QStringLiteral("select 1 from est where estempparcod = :0 and "
                                           "estprocod = :1 for update"),
                            VarArrayOf({empresa, produto}));
            db->Execute(acao);
            // Signalled only once the locks are held and the update is made, so the caller's save
            // is sure to start after them.
            travado->set_value();
            // Keeps the transaction open long enough for the caller's save to run into the locks,
            // and well below the lock timeout.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            db->Commit();
        } catch (const std::exception &e) {
            // An exception leaving the thread function would end the program, so its text is
            // handed to the caller instead. The promise is also fulfilled here, or a failure
            // before the locks would leave the caller waiting for good.
            erro = QString::fromUtf8(e.what());
            travado->set_value();
        }
    });
    pronto.wait();
    // The caller has to join the returned thread before destroying or reassigning it; a thread
    // still joinable at that point ends the program.
    return t;
}

TEST_F(TransferenciaTest, DuasEstacoes)
{
    TFormTransfEstoque &f = Abre();
    // The last 5 units of product 120: the other station takes them first; this save waits for
    // its locks and is then refused.
    ExecutaSQL(QStringLiteral("update est set estqtderes = 95 where estempparcod = 1 and "
                              "estprocod = 120"));
    Nova(f, 50);
    // With 95 of 100 units reserved exactly 5 are available, so the item is accepted before the
    // other station acts.
    ASSERT_TRUE(Item(f, 120, 1201, QStringLiteral("5")));
    QString erro;
    std::thread outra =
        OutraEstacao(1, 2, 120,
                     QStringLiteral("update est set estqtde = estqtde - 5 where estempparcod = 1 "
                                    "and estprocod = 120"),
                     erro);
    // Once the other station commits, the stock is 95 with 95 reserved: nothing is left for the 5
    // asked. The save passes only if it reads the quantity before getting the lock, so the refusal
    // shows it reads it afterwards.
    Responde(MensagemDisponivelTransferencia);
    f.tbGravar->Click();
    // Joined before `erro` is read, because the other thread may still be writing to it.
    outra.join();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(f.QueryNF->EmEdicao());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from nf")), 0);
    // The 1 was drawn and committed by the other station; the refused save adds nothing to it.
    EXPECT_EQ(Conta(QStringLiteral("select elnfnum from el where ellaycod = 50")), 1);
    // SetUp does not clear the reserved quantity, so it is done here before the second half and
    // the tests that follow.
    ExecutaSQL(QStringLiteral("update est set estqtderes = 0 where estprocod = 120"));

    // A transfer from 2 to 1 holding its locks (company 1 first, as every transfer takes them)
    // while this one goes from 1 to 2: both finish.
    Nova(f, 50);
    ASSERT_TRUE(Item(f, 100, 1001, QStringLiteral("3")));
    // The variable can be reused because the first thread has been joined. This time the other
    // station holds both companies' rows for product 100 while this save needs the same two.
    outra = OutraEstacao(2, 1, 100,
                         QStringLiteral("update est set estqtde = estqtde + 1 where "
                                        "estempparcod = 2 and estprocod = 100"),
                         erro);
    Responde(QStringLiteral("Transferência gravada."));
    f.tbGravar->Click();
    outra.join();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
    // 1 from the other station plus 3 from this transfer: neither change overwrote the other.
    EXPECT_DOUBLE_EQ(EstoqueEmpresa(2, 100), 4);
}

} // namespace
