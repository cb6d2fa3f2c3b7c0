#include "FormPVTestSupport.h"

#include "sales/FormPVBalcao.h"

#include "core/validation/Excecoes.h"

namespace {

// The counter order's header choices on the sales fixture: client 20 (book 1 of SP, plan "A
// VISTA", first collection type CARTEIRA), a boleto and a cash collection type besides.
class FormPVBalcaoCabecalhoTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvbalcao')"));
        ExecutaSQL(QStringLiteral(
            "insert into tc (tccod, tcdes, tccom, tctdoc, tctipo, tcpzmediomin, tcpzmediomax) "
            "values (9501, 'BOLETO', 'S', 'BO', 'BOLETO', 0, 999), (9502, 'DINHEIRO', 'S', 'DH', "
            "'DINHEIRO', 0, 999)"));
        ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) "
                                  "values (20, 9501, 2), (20, 9502, 3)"));
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        Executa({"delete from doc",
                 "update cli set clibloqauto = 'N', clinegociacao = 'N', "
                 "clibloq = 'N', climuncodent = 3550308 where cliparcod = 20",
                 "update clitc set clitcseq = case clitctccod when 1 then 1 when 9501 then 2 else "
                 "clitcseq end where clitccliparcod = 20",
                 "update conf set confdiasatraso = 1, conf_cli_pvvarejo = null, "
                 "conf_pv_altera_rca = 'S'"});
    }

    void TearDown() override
    {
        if (FormPVBalcao) {
            if (FormPVBalcao->Editando()) {
                FormPVBalcao->QueryPV->Cancel();
                FormPVBalcao->QueryPV->CancelUpdates();
            }
            FormPVBalcao->QueryPV->Close();
            delete FormPVBalcao.data();
        }
        FormPVTestBase::TearDown();
    }

    // The screen on a new order of the fixture's seller, client and plan (header written).
    static TFormPVBalcao &NovoPedido()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")),
                  TResultadoAbertura::Aberta);
        TFormPVBalcao &tela = *FormPVBalcao;
        tela.tbNovo->Click();
        for (const auto &[campo, valor] : std::initializer_list<std::pair<const char *, int>>{
                 {"pvrcaparcod", TFixtureVendas::Vendedor},
                 {"pvcliparcod", TFixtureVendas::Cliente},
                 {"pvplpgcod", TFixtureVendas::PlanoColuna1},
                 {"pvopnfcod", TFixtureVendas::Operacao}})
            tela.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
        return tela;
    }

    static int Cobranca(TFormPVBalcao &tela)
    {
        return tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger();
    }
};

} // namespace

// Arrears with the automatic block: a cash charge type goes through without a question; a
// boleto loses its charge type after the note and the client's analysis; a client who may
// negotiate keeps it when the user says so.
TEST_F(FormPVBalcaoCabecalhoTest, AtrasoDoClientePorTipoDeCobranca)
{
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S' where cliparcod = 20"));
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) values (1, 9001, 20, 'CRC', "
                              "'AN', current_date - 3, 100, 1)"));
    TFormPVBalcao &tela = NovoPedido();
    struct Caso
    {
        int cobranca;
        const char *negocia;
        TModalResult resposta; // to the negotiation question
        bool mantem;
    };
    const Caso casos[] = {{9502, "N", mrNone, true},
                          {9501, "N", mrNone, false},
                          {9501, "S", mrYes, true},
                          {9501, "S", mrNo, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cobranca) + c.negocia);
        ExecutaSQL(QStringLiteral("update cli set clinegociacao = :0 where cliparcod = 20"),
                   QString::fromLatin1(c.negocia));
        tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(c.cobranca);
        TScriptedDialogs dialogs;
        if (c.resposta != mrNone)
            RespondeMensagem(dialogs, QStringLiteral("Deseja continuar?"), c.resposta);
        if (!c.mantem) {
            RespondeMensagem(dialogs, QStringLiteral("devido parcela em atraso"));
            dialogs.AnswerForm("TFormExt", [](TForm &) { return mrOk; });
        }
        tela.VerificaAtrasoCliente();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Cobranca(tela), c.mantem ? c.cobranca : 0);
    }
}

// Choosing the client: his plan, the charge type from the plan unless his first one is a
// boleto, his book; a book of another state than the client's delivery is refused with both.
TEST_F(FormPVBalcaoCabecalhoTest, EscolhaDoCliente)
{
    TFormPVBalcao &tela = NovoPedido();
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(9502);
    tela.TrataMudancaCliente();
    EXPECT_EQ(Cobranca(tela), TFixtureVendas::TipoCobranca);
    EXPECT_EQ(tela.EditTcDes->Text(), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(tela.LivroPrecoCliente, TFixtureVendas::Livro);
    EXPECT_EQ(tela.Editlpdes->Text(), QStringLiteral("LIVRO EMPRESA UM"));
    EXPECT_EQ(tela.EditFixoCliCod->Text(), QStringLiteral("20"));
    EXPECT_FALSE(tela.EditCliLimiteDisp->Text().isEmpty());

    // A client whose first charge type is a boleto keeps the one typed.
    ExecutaSQL(QStringLiteral("update clitc set clitcseq = case clitctccod when 9501 then 1 "
                              "when 1 then 2 else clitcseq end where clitccliparcod = 20"));
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(9502);
    tela.TrataMudancaCliente();
    EXPECT_EQ(Cobranca(tela), 9502);

    // The book's state against the client's delivery state.
    ExecutaSQL(QStringLiteral("update cli set climuncodent = :0 where cliparcod = 20"),
               TFixtureVendas::MunicipioRJ);
    try {
        tela.TrataMudancaCliente();
        ADD_FAILURE() << "aceitou o livro de outra UF";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("UF Venda difere da UF Livro de Preço.\r\nUF Venda: RJ\r\nUF Livro: "
                           "SP")))
            << e.Message().toStdString();
    }
    // Blocked: refused with its note; through the button the client is cleared.
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S', clibloqobs = 'SEM CADASTRO', "
                              "climuncodent = 3550308 where cliparcod = 20"));
    EXPECT_THROW(tela.TrataMudancaCliente(), TExcecaoDataSet);
}

// The header check: the five codes in order, an NF-e client's delivery data, and an NFC-e
// operation for a client of another state than the company's.
TEST_F(FormPVBalcaoCabecalhoTest, ValidaCabecalho)
{
    TFormPVBalcao &tela = NovoPedido();
    auto recusa = [&tela]() -> QString {
        try {
            tela.ValidaCabecalho();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(recusa(), QStringLiteral("Informe a Cobrança."));
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).Clear();
    EXPECT_EQ(recusa(), QStringLiteral("Informe o Vendedor."));
    tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(10);
    EXPECT_EQ(recusa(), QString());

    ExecutaSQL(QStringLiteral("insert into lay (laycod, laymodelo) values (9065, '65') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod) values (1, 9065) on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, "
                              "1, 9065) on conflict (eolempparcod, eolopnfcod) do update set "
                              "eollaycod = 9065"));
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioRJ);
    EXPECT_EQ(recusa(),
              QStringLiteral("UF do cliente diferente da UF da empresa para emissão de NFCe."));
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioSP);
    EXPECT_EQ(recusa(), QString());
    ExecutaSQL(QStringLiteral("update eol set eollaycod = null where eolopnfcod = 1"));
}

// The operation lookup: with items under a "C" operation only "C" and "GC" operations; the
// codes the statements name are the order's own numbers.
TEST_F(FormPVBalcaoCabecalhoTest, BuscasDoCabecalho)
{
    TFormPVBalcao &tela = NovoPedido();
    tela.OperacaoPedido.Status = QStringLiteral("C");
    const QString semItens = tela.SQLBusca(QStringLiteral("DBEditOpnfCod"), 2);
    EXPECT_TRUE(semItens.contains(QStringLiteral("'G','GC','C'"))) << semItens.toStdString();
    EXPECT_TRUE(semItens.contains(QStringLiteral("eolempparcod = 1 "))) << semItens.toStdString();
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviqtde, pviqtdeate, pvivltab, pvivlven) values (1, "
                              ":0, 1, 100, 1001, 1, 1, 10, 10)"),
               tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    tela.QueryPVI->Close();
    tela.QueryPVI->Open();
    const QString comItens = tela.SQLBusca(QStringLiteral("DBEditOpnfCod"), 2);
    EXPECT_TRUE(comItens.contains(QStringLiteral("('C','GC')"))) << comItens.toStdString();
    EXPECT_TRUE(tela.SQLBusca(QStringLiteral("DBEditPPCod"), 1)
                    .contains(QStringLiteral("cliparcod = 20 ")));
    // Every statement runs.
    for (const char *controle : {"DBEditEmpCod", "DBEditRcaCod", "DBEditCliCod", "DBEditTCCod",
                                 "DBEditPPCod", "DBEditOpnfCod"}) {
        SCOPED_TRACE(controle);
        auto q =
            AbreConsultaSQL(tela.SQLBusca(QString::fromLatin1(controle), 2), QStringLiteral("%"));
        EXPECT_TRUE(q->Active());
    }
}
