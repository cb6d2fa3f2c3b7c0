#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/forms/FormMens.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "receiving/imports/FormNFImportacao.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>

using namespace importacao_teste;

namespace {

constexpr int BarreiraCancelamento = 7190;

class FormNFImportacaoTest : public ImportacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ImportacaoTest::SetUpTestSuite();
        RegistrarTelasImportacao();
    }

    void TearDown() override
    {
        if (FormNFImportacao)
            FormNFImportacao->Release();
        ProcessaLiberacoes();
        ImportacaoTest::TearDown();
    }

    // The screen opened from the menu.
    TFormNFImportacao &AbreTela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formnfimport")));
        EXPECT_FALSE(FormNFImportacao.isNull());
        DefineDados(FormNFImportacao->DM());
        return *FormNFImportacao;
    }

    // A saved invoice of `operacao` with 2 boxes of Produto1 (24 units) and, for an operation
    // with payables, one instalment; its code.
    int NotaGravada(int operacao, int produto = Produto1, double qtde = 2, double valor = 240)
    {
        NovaNota(operacao);
        NovoItem(produto, qtde, valor);
        if (dm_->Opnf.GeraConta)
            NovaParcela(valor, 30);
        Grava();
        return Nf("nfcod").AsInteger();
    }

    // The invoice current in the fixture's data module cancelled through the service.
    bool Cancela(int nfcod)
    {
        entrada::AbreComParametros(dm_->QNF, {nfcod});
        return servico_->Excluir();
    }

    static QString Status(int nfcod)
    {
        return Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod);
    }

    static int Titulos(int nfcod)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from cpr where cprnfcod = :0"),
                               nfcod)
            .AsInteger();
    }
};

// Cancelling a saved import invoice, by operation and state: the stock the save moved given
// back (the blocked quantity only while "NA", the fiscal quantity of "GC" once, the quantity on
// order of an order-checking operation), the payables gone, the invoice "EX" with its rows.
TEST_F(FormNFImportacaoTest, CancelamentoPorOperacao)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        std::function<void(int nfcod)> antes; // after the save, before the cancellation
        QString estoqueGravado, estoqueCancelado;
    };
    const Caso casos[] = {
        // The only entry of the product: its last entry is cleared.
        {"G NA", OpG, {}, "124/50/24/0 30 101:3:24", "100/50/0/0 30 -:3:0"},
        // Released by the entry update: no blocked quantity to give back.
        {"G SA", OpG,
         [](int nfcod) {
             ExecutaSQL(QStringLiteral("update nf set nfsta = 'SA' where nfcod = :0"), nfcod);
             ExecutaSQL(QStringLiteral("update est set estqtdebloq = 0 where estempparcod = 5001 "
                                       "and estprocod = 7111"));
         },
         "124/50/24/0 30 101:3:24", "100/50/0/0 30 -:3:0"},
        // Managed and fiscal quantities both back as they were.
        {"GC", OpGC, {}, "124/74/24/0 30 101:3:24", "100/50/0/0 30 101:3:24"},
        // The quantity on order the save took off comes back.
        {"G pedido", OpPedido, {}, "124/50/24/0 6 101:3:24", "100/50/0/0 30 101:3:24"},
        // A fiscal entry moved nothing and reverses nothing; its expense title goes.
        {"EF", OpEF, {}, "100/50/0/0 30 -:-:-", "100/50/0/0 30 -:-:-"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        ExecutaSQL(QStringLiteral(
            "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtdebloq, "
            "estqtdecompra, estqtdepend, estcustocompra, estcustoreal) values (5001, 7111, 100, "
            "50, 0, 30, 0, 8, 7), (5001, 7112, 10, 5, 0, 0, 0, 4, 3)"));
        NovaNota(c.operacao);
        NovoItem(Produto1, 2, 240);
        if (c.operacao == OpEF)
            NovoOutroDocumento(OpFrete, 30);
        if (dm_->Opnf.GeraConta)
            NovaParcela(240, 30);
        Grava();
        const int nfcod = Nf("nfcod").AsInteger();
        EXPECT_EQ(Estoque(Produto1), c.estoqueGravado);
        EXPECT_GT(Titulos(nfcod), c.operacao == OpPedido ? -1 : 0);
        if (c.antes)
            c.antes(nfcod);
        ASSERT_TRUE(Cancela(nfcod));
        EXPECT_EQ(Status(nfcod), QStringLiteral("EX"));
        EXPECT_EQ(Nf("nfsta").AsString(), QStringLiteral("EX")); // the header read again
        EXPECT_EQ(Estoque(Produto1), c.estoqueCancelado);
        EXPECT_EQ(Titulos(nfcod), 0);
        EXPECT_EQ(Texto(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nfcod),
                  QStringLiteral("1"));
    }
}

// The product's last entry after a cancellation: an invoice that was not the latest leaves it
// alone; the latest one brings back the one before.
TEST_F(FormNFImportacaoTest, UltimaEntradaAoCancelar)
{
    const int primeira = NotaGravada(OpG, Produto2, 5, 50);
    const int segunda = NotaGravada(OpG, Produto2, 3, 60);
    EXPECT_EQ(Estoque(Produto2), QStringLiteral("18/5/8/0 0 102:3:3"));
    ASSERT_TRUE(Cancela(primeira));
    EXPECT_EQ(Estoque(Produto2), QStringLiteral("13/5/3/0 0 102:3:3"));
    const int terceira = NotaGravada(OpG, Produto2, 4, 40);
    ASSERT_TRUE(Cancela(terceira));
    EXPECT_EQ(Estoque(Produto2), QStringLiteral("13/5/3/0 0 102:3:3"));
    EXPECT_EQ(Texto(QStringLiteral("select estvlnfultentr = 20 from est where estempparcod = "
                                   "5001 and estprocod = 7112")),
              QStringLiteral("True"));
    (void)segunda;
}

// Refusals, each shown as a warning with nothing changed: an NF-e authorised and not cancelled
// at the tax authority (accepted once cancelled there), a settled document, an invoice already
// cancelled.
TEST_F(FormNFImportacaoTest, CancelamentoRecusado)
{
    const int nfcod = NotaGravada(OpG);
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_nprot = '135260000000001' where "
                              "nfenfcod = :0"),
               nfcod);
    RespondeMensagemContendo(dialogs, MensagemNFeNaoCancelada());
    EXPECT_FALSE(Cancela(nfcod));
    ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_nprot = '135260000000002' where "
                              "nfenfcod = :0"),
               nfcod);
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod in (select cdedoccod "
                              "from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
                              "cdecprpgcprempparcod where cprnfcod = :0)"),
               nfcod);
    RespondeMensagemContendo(dialogs, TServicoExclusaoEntrada::MensagemFinanceiroAlterado());
    EXPECT_FALSE(Cancela(nfcod));
    EXPECT_EQ(Status(nfcod), QStringLiteral("NA"));
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("124/50/24/0 30 101:3:24"));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where docempparcod = 5001"));
    ASSERT_TRUE(Cancela(nfcod));
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("100/50/0/0 30 -:3:0"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Esta Nota Fiscal já foi excluída!"));
    EXPECT_FALSE(Cancela(nfcod));
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("100/50/0/0 30 -:3:0"));
}

TEST(FormNFImportacaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado = QStringLiteral("cancelada");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraCancelamento);
        TServicoExclusaoEntrada::ExcluiNota(qEnvironmentVariableIntValue("ORVALEK_NOTA"), Usuario,
                                            QStringLiteral("ENTRADA DE IMPORTAÇÃO [teste]"),
                                            TServicoExclusaoEntrada::TRegrasExclusao::Importacao());
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two stations cancelling one invoice at once: one cancels it, the other is told it is gone;
// the stock goes back once.
TEST_F(FormNFImportacaoTest, DuasEstacoesCancelamAMesmaNota)
{
    const int nfcod = NotaGravada(OpG);
    const QMap<QString, QString> ambiente{{QStringLiteral("ORVALEK_NOTA"), QString::number(nfcod)}};
    const QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("FormNFImportacaoEstacao.Estacao"),
                                     BarreiraCancelamento, {ambiente, ambiente});
    EXPECT_EQ(resultados.filter(QStringLiteral("cancelada")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(QStringLiteral("Esta Nota Fiscal já foi excluída!")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("100/50/0/0 30 -:3:0"));
}

// A new invoice typed on the screen: the operation sets the account and cost centre up, the
// supplier is refused once an item exists (the previous one comes back), the dates' questions,
// the invoice value by its ICMS base, and the save through the service with the observation.
TEST_F(FormNFImportacaoTest, NovaNotaPelaTela)
{
    ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = 7160, opnf_cc_id = 7161 where "
                              "opnfcod = 7131"));
    ExecutaSQL(QStringLiteral("update centro_custo set cc_nivel = (select coalesce(max(cc_nivel), "
                              "0) from centro_custo), cc_ativo = 'S' where cc_id = 7161"));
    TFormNFImportacao &tela = AbreTela();
    tela.show();
    EXPECT_EQ(tela.PanelTitulo->Caption(), QStringLiteral("ENTRADA DE IMPORTAÇÃO [v26.01.26.01]"));
    EXPECT_EQ(tela.Caption(), QStringLiteral("Entrada de Importação"));
    tela.tbNovo->Click();
    ASSERT_EQ(Dados()->QNF->State(), dsInsert);
    // Supplier before the operation.
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe a operação desta nota fiscal."));
    const auto fornecedor = [&](int codigo) {
        tela.DBEdit1Enter(tela.DBEdit1);
        Nf("nfparcod").SetAsInteger(codigo); // as the editor leaves it
        tela.DBEdit1Exit(tela.DBEdit1);
    };
    fornecedor(Fornecedor);
    EXPECT_TRUE(Nf("nfparcod").IsNull());
    // The operation typed and left: the payable's defaults.
    Nf("nfopnfcod").SetAsInteger(OpG);
    tela.bbOpNFClick(tela.DBEditOpnfCod);
    EXPECT_EQ(tela.EditOpNFDes->Text(), QStringLiteral("IMPORTACAO G - G"));
    EXPECT_EQ(tela.EditContaCod->Text(), QStringLiteral("7160"));
    EXPECT_EQ(tela.EditCentroCustoCod->Text(), QStringLiteral("7161"));
    EXPECT_FALSE(tela.PanelTf->isEnabled());
    fornecedor(Fornecedor);
    EXPECT_EQ(Nf("nfparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(tela.EditForDes->Text(), QStringLiteral("EXPORTER LTD"));
    SalvaImagem(tela, QStringLiteral("FormNFImportacao_nova.png"));

    // An item locks the supplier.
    NovoItem(Produto1, 2, 240);
    RespondeMensagemContendo(dialogs, QStringLiteral("O fornecedor não pode ser alterado quando "
                                                     "se tem item lançado!"));
    fornecedor(Transportadora);
    EXPECT_EQ(Nf("nfparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(tela.EditForDes->Text(), QStringLiteral("EXPORTER LTD"));

    // The invoice's value: its ICMS base, or products + IPI + ICMS + other expenses.
    Nf("nfvlipi").SetAsFloat(10);
    Nf("nfvloutrasdesp").SetAsFloat(5);
    Nf("nfbcicms").SetAsFloat(0);
    tela.DBEdit5Exit(tela.EditorValor(QStringLiteral("nfvlpro")));
    EXPECT_DOUBLE_EQ(Nf("nfvl").AsFloat(), 240 + 10 + 24 + 5);
    Nf("nfbcicms").SetAsFloat(300);
    tela.DBEdit5Exit(tela.EditorValor(QStringLiteral("nfvloutrasdesp")));
    EXPECT_DOUBLE_EQ(Nf("nfvl").AsFloat(), 300);
    Nf("nfvlipi").SetAsFloat(0);
    Nf("nfvloutrasdesp").SetAsFloat(0);
    Nf("nfbcicms").SetAsFloat(240);
    tela.DBEdit5Exit(tela.EditorValor(QStringLiteral("nfbcicms")));

    Nf("nfvol").SetAsFloat(3);
    Nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
    Nf("nfnumeracaovolume").SetAsString(QStringLiteral("1 A 3"));
    NovaParcela(240, 30);
    // Exit 8 and 11 days after the emission: each question answered No stops the save.
    const QDate hoje = DataHoraServidor().date();
    struct Pergunta
    {
        int dias;
        QString texto;
    };
    for (const Pergunta &p :
         {Pergunta{8, QStringLiteral("Ela supera em 7(sete) dias a data de emissão.")},
          Pergunta{11, QStringLiteral("não pode exceder em mais de dez dias")}}) {
        Nf("nfdtemi").SetAsDateTime(QDateTime(hoje.addDays(-p.dias), QTime(0, 0)));
        Nf("nfdtsai").SetAsDateTime(QDateTime(hoje, QTime(0, 0)));
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar"), mrYes);
        RespondeMensagemContendo(dialogs, p.texto, mrNo);
        tela.tbGravarClick(nullptr);
        EXPECT_EQ(Nf("nfnum").AsInteger(), 0);
    }
    // 7 days asks nothing.
    Nf("nfdtemi").SetAsDateTime(QDateTime(hoje.addDays(-7), QTime(0, 0)));
    tela.Mnfobs->SetText(QStringLiteral("CONTAINER 42"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar"), mrYes);
    tela.tbGravarClick(nullptr);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Nf("nfnum").AsInteger(), 101);
    const int nfcod = Nf("nfcod").AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select nfobs || ' ' || nfmodelo || ' ' || nfvl || ' ' || "
                                   "nftipoemissao from nf where nfcod = :0"),
                    nfcod),
              QStringLiteral("CONTAINER 42 55 240.00 P"));
    EXPECT_EQ(Texto(QStringLiteral("select cpr_conta_id || '/' || cpr_cc_id from cpr where "
                                   "cprnfcod = :0"),
                    nfcod),
              QStringLiteral("7160/7161"));
    EXPECT_EQ(tela.EditNFNum->Text(), QStringLiteral("101"));
    EXPECT_EQ(tela.EstadoAtual(), tetConsulta);
    SalvaImagem(tela, QStringLiteral("FormNFImportacao_gravada.png"));

    // A saved invoice is not altered.
    RespondeMensagemContendo(dialogs, QStringLiteral("Não é possível alterar essa Nota Fiscal"));
    tela.tbAlterarClick(nullptr);
    EXPECT_EQ(Dados()->QNF->State(), dsBrowse);
}

// Required codes when saving: the cost centre first, then the account.
TEST_F(FormNFImportacaoTest, GravarSemContaOuCentroCusto)
{
    TFormNFImportacao &tela = AbreTela();
    tela.tbNovo->Click();
    for (const auto &[centro, texto] :
         {std::pair{QString(), QStringLiteral("Informe o Centro de Custo.")},
          {QStringLiteral("7161"), QStringLiteral("Informe a Conta Gerencial.")}}) {
        tela.EditCentroCustoCod->SetText(centro);
        tela.EditContaCod->Clear();
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar"), mrYes);
        RespondeMensagemContendo(dialogs, texto);
        tela.tbGravarClick(nullptr);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Dados()->QNF->State(), dsInsert);
}

// "&Buscar" lists the company's own-issue import invoices that are not cancelled; the chosen
// one is shown with its payable's account and cost centre. "&Excluir" on it: an invoice still
// "NA" needs no job function; an updated one by job function 7 is refused.
TEST_F(FormNFImportacaoTest, BuscarEExcluir)
{
    const int nfcod = NotaGravada(OpG);
    const int cancelada = NotaGravada(OpG, Produto2, 1, 10);
    ASSERT_TRUE(Cancela(cancelada));
    TFormNFImportacao &tela = AbreTela();
    tela.show();
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 1);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("nfcod"), nfcod));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(Nf("nfcod").AsInteger(), nfcod);
    EXPECT_EQ(tela.EditContaCod->Text(), QStringLiteral("7160"));
    EXPECT_EQ(tela.EditCentroCustoCod->Text(), QStringLiteral("7161"));
    EXPECT_EQ(tela.EditForDes->Text(), QStringLiteral("EXPORTER LTD"));

    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (7, 'COMPRADOR') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into fun (funparcod, funfunccod) values (7105, 7) on "
                              "conflict (funparcod) do update set funfunccod = 7"));
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'SA' where nfcod = :0"), nfcod);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir"), mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
    tela.tbExcluirClick(nullptr);
    EXPECT_EQ(Status(nfcod), QStringLiteral("SA"));

    // Still "NA": the job function is not asked.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'NA' where nfcod = :0"), nfcod);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir"), mrYes);
    tela.tbExcluirClick(nullptr);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Status(nfcod), QStringLiteral("EX"));
    ExecutaSQL(QStringLiteral("delete from fun where funparcod = 7105"));
}

// The pending invoice (entered, never numbered) of the logged user is offered on opening: Yes
// opens it in alteration with the account and cost centre of its payable; No deletes it with its
// items. Another user's is not offered.
TEST_F(FormNFImportacaoTest, NotaPendente)
{
    const auto pendente = [](int usuario) {
        const int nfcod =
            RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, "
                                  "nfopnfcod, nfsta, nftipoemissao, nfcadusuparcod, nfcadhorario) "
                                  "values (:0, 5001, 0, '0', 7101, 7131, 'NA', 'P', :1, now())"),
                   VarArrayOf({nfcod, usuario}));
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfnum, "
                                  "nfinfserie, nfinfparcod, nfiprocod, nfiqtde) values (:0, 1, "
                                  "5001, 0, '0', 7101, 7111, 1)"),
                   nfcod);
        return nfcod;
    };
    const int outro = pendente(Transportadora);
    // Another user's: nothing asked.
    {
        TFormNFImportacao &tela = AbreTela();
        EXPECT_EQ(tela.NotaPendente, 0);
        tela.Close();
        ProcessaLiberacoes();
    }
    const int minha = pendente(Usuario);
    RespondeMensagemContendo(dialogs, QStringLiteral("Você possui nota de importação pendente."),
                             mrNo);
    {
        TFormNFImportacao &tela = AbreTela();
        EXPECT_EQ(tela.NotaPendente, 0);
        tela.Close();
        ProcessaLiberacoes();
    }
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nf where nfcod = :0"), minha),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), minha),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nf where nfcod = :0"), outro),
              QStringLiteral("1"));

    // Yes: in alteration, account and cost centre from the operation (no payable yet).
    ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = 7160, opnf_cc_id = 7161 where "
                              "opnfcod = 7131"));
    const int outra = pendente(Usuario);
    RespondeMensagemContendo(dialogs, QStringLiteral("Você possui nota de importação pendente."),
                             mrYes);
    TFormNFImportacao &tela = AbreTela();
    tela.show();
    EXPECT_EQ(tela.NotaPendente, outra);
    EXPECT_EQ(Nf("nfcod").AsInteger(), outra);
    EXPECT_EQ(Dados()->QNF->State(), dsEdit);
    EXPECT_EQ(tela.EditContaCod->Text(), QStringLiteral("7160"));
    EXPECT_EQ(tela.EditCentroCustoCod->Text(), QStringLiteral("7161"));
    Dados()->QNF->Cancel();
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod in (:0, :1)"),
               VarArrayOf({outro, outra}));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod in (:0, :1)"),
               VarArrayOf({outro, outra}));
}

} // namespace
