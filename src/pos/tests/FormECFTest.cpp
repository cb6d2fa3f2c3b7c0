// The coupon sale screen driven as a user drives it, offscreen, over the sales fixture: the
// opening from the menu, a new order's defaults, the header's lookups for private persons, the
// client's blocks and representative, the collection type, the plan, the header check, the
// search, the states of the controls and the deletion through the reason dialog.
#include "../../sales/tests/FormPVTestSupport.h"

#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "pos/FormECF.h"
#include "pos/RegistroTelasPDV.h"
#include "sales/ItemPVVarejo.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr int ClienteEmpresa = 41; // a company (CNPJ): never offered here
constexpr int ClienteSemRCA = 42;  // a person without a main representative
constexpr int RCAAlternativo = 43; // an alternative representative of the fixture's client
constexpr int OperacaoCupom = 65;  // the first "VV" operation
constexpr int OperacaoCupom2 = 66; // another "VV"
constexpr int OperacaoTransf = 67; // a transfer: never offered here
constexpr int BoletoCobranca = 5;  // a bank-slip collection type

class FormECFTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        Executa(
            {"insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ANA', "
             "'S', 'S', 'S', 'formecf')",
             "update par set parcnpjcpf = '39053344705' where parcod = 20",
             "insert into par (parcod, pardes, parmuncod, parsit, parcnpjcpf) values (41, "
             "'CLIENTE EMPRESA', 3550308, 'A', '12345678000195'), (42, 'CLIENTE SEM RCA', "
             "3550308, 'A', '11144477735'), (43, 'VENDEDOR DOIS', 3550308, 'A', '52998224725')",
             "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (43, 1, 'N'), (30, 1, "
             "'N')",
             "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
             "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc) "
             "values (41, 1, 1, 10, 'S', 1, 1, 60, 'N', 'N', 0), (42, 1, 1, null, 'N', 1, 1, "
             "60, 'N', 'N', 0)",
             "insert into clitc (clitccliparcod, clitctccod, clitcseq) values (41, 1, 1), (42, 1, "
             "1)",
             "insert into clirca (clircacliparcod, clircarcaparcod) values (20, 43)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
             "(66, 'VENDA CUPOM B', 'S', 'VV', 'G', 'A'), (65, 'VENDA CUPOM', 'S', 'VV', 'G', "
             "'A'), (67, 'TRANSFERENCIA', 'S', 'TR', 'G', 'A')",
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S'), (1, "
             "65, 'S'), (1, 66, 'S'), (1, 67, 'S')",
             "insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 1), (1, 3)",
             "insert into tc (tccod, tcdes, tccom, tctdoc) values (5, 'BOLETO', 'S', 'BO')",
             "insert into tme (tmecod, tmedes, tmettme) values (901, 'DESISTENCIA', 'P') on "
             "conflict do nothing"});
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        RegistrarTelasPDV();
        IniciaModoBuscaProdutoPV();
        Executa({"delete from doc",
                 "update cli set clibloq = 'N', clibloqauto = 'N', clilim = 1000, clidespbol = 0, "
                 "clircaparcod = case when cliparcod = 42 then null else 10 end",
                 "update rca set rca_tipo_comissao = null",
                 "update conf set conf_per_alt_pv_map = 'N', confvenvispedoutven = 'S', "
                 "conf_cestabasica = 'N', confdiasatraso = 5, confchlimcredpzmaior = '60', "
                 "confclipz = null"});
    }

    void TearDown() override
    {
        if (FormECF) {
            FormECF->QueryPV->Close();
            delete FormECF.data();
        }
        FormPVTestBase::TearDown();
    }

    static TFormECF &Abre()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenPedECF")), TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormECF.isNull());
        return *FormECF;
    }

    static int Campo(TFormECF &tela, const char *campo)
    {
        return tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger();
    }

    // A code typed into a header edit and left, as the user types it.
    static void Digita(TFormECF &tela, TDBEdit *edit, const QString &codigo)
    {
        Q_UNUSED(tela);
        edit->SetFocus();
        if (edit->OnEnter)
            edit->OnEnter(edit);
        edit->Field()->SetAsString(codigo);
        edit->OnExit(edit);
    }

    // "&Novo" with the fixture's client typed (his representative and collection type come).
    static TFormECF &NovoComCliente(TScriptedDialogs &)
    {
        TFormECF &tela = Abre();
        tela.tbNovo->Click();
        Digita(tela, tela.DBEdit4, QStringLiteral("20"));
        return tela;
    }

    // The rows a listing statement offers for a pattern, by their first column.
    static QList<int> Listados(const QString &sql)
    {
        QList<int> codigos;
        auto q = AbreConsultaSQL(sql, QStringLiteral("%"));
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->Fields(0).AsInteger();
        return codigos;
    }

    // A counter order of company 1 ("BL") in status `sta` of `rca`.
    static int PedidoBalcao(const char *sta, const char *canal = "BL", int rca = 10)
    {
        const int pvcod = Pedido(QString::fromLatin1(sta));
        ExecutaSQL(QStringLiteral("update pv set pvca = :0, pvrcaparcod = :1, pvopnfcod = 65 "
                                  "where pvcod = :2"),
                   VarArrayOf({QString::fromLatin1(canal), rca, pvcod}));
        return pvcod;
    }

    static QList<int> Busca(TFormECF &tela, TScriptedDialogs &dialogs, int escolhe = 0)
    {
        QList<int> listados;
        dialogs.AnswerForm("TFormL2", [&listados, escolhe](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TQuery *q = d.Consulta();
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
            if (escolhe <= 0 || !q->Locate(QStringLiteral("pvcod"), escolhe))
                return mrCancel;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        tela.tbBuscar->Click();
        std::sort(listados.begin(), listados.end());
        return listados;
    }
};

} // namespace

// The menu opens one screen in the counter channel, empty; "&Novo" starts an order with the
// logged user as RCA and the first "VV" operation; the client typed brings his representative
// and collection type, the plan typed passes the header check and the product code takes the
// focus. The two PNGs: the empty screen and the header filled.
TEST_F(FormECFTest, NovoPedidoComoUsuario)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = Abre();
    EXPECT_TRUE(tela.Caption().startsWith(QStringLiteral("ECF - Emissor de Cupom Fiscal")));
    EXPECT_EQ(tela.Canal, QStringLiteral("BL"));
    EXPECT_EQ(&Abre(), &tela);
    EXPECT_EQ(tela.tsPedido->Caption(), QStringLiteral("Pedido"));
    EXPECT_EQ(tela.tsRetorno->Caption(), QStringLiteral("Retorno da Impressora"));
    EXPECT_TRUE(tela.QueryPV->IsEmpty());
    EXPECT_FALSE(tela.GroupBoxItens->isHidden());
    EXPECT_FALSE(tela.EditCodPro->Enabled());
    EXPECT_TRUE(tela.sbCesta->isHidden());
    SalvaImagem(tela, QStringLiteral("FormECF-vazio.png"));

    AtivaJanela(tela);
    tela.tbNovo->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsInsert);
    EXPECT_EQ(Campo(tela, "pvparcod"), Usuario);
    EXPECT_EQ(tela.EditRCADes->Text(), QStringLiteral("VENDEDORA ANA"));
    EXPECT_EQ(Campo(tela, "pvopnfcod"), OperacaoCupom);
    EXPECT_EQ(tela.EditOPNFDes->Text(), QStringLiteral("VENDA CUPOM"));
    EXPECT_EQ(tela.OperacaoPedido.TipoOperacao, QStringLiteral("VV"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvca")).AsString(), QStringLiteral("BL"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));
    EXPECT_TRUE(tela.EditCodPro->Enabled());

    Digita(tela, tela.DBEdit4, QStringLiteral("20"));
    EXPECT_EQ(Campo(tela, "pvcliparcod"), 20);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(tela.EditCNPJCPFDes->Text(), QStringLiteral("390.533.447-05"));
    EXPECT_EQ(tela.EditLimDes->Text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(Campo(tela, "pvparcod"), TFixtureVendas::Vendedor);
    EXPECT_EQ(tela.EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(Campo(tela, "pvtccod"), TFixtureVendas::TipoCobranca);
    EXPECT_EQ(tela.LivroPreco, TFixtureVendas::Livro);
    EXPECT_EQ(tela.DescontoCategoriaRCA, 4);

    Digita(tela, tela.DBEdit7, QStringLiteral("1"));
    EXPECT_EQ(Campo(tela, "pvppcod"), 1);
    EXPECT_EQ(tela.EditCPDes->Text(), QStringLiteral("A VISTA"));
    EXPECT_EQ(QApplication::focusWidget(), tela.EditCodPro);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    SalvaImagem(tela, QStringLiteral("FormECF-novo.png"));
    tela.QueryPV->Cancel();
}

// The lookups of the coupon sale: only persons (11 characters or fewer) are found or listed; the
// plans within the client's term in his book; the sale operations ("VE", "VV"); the
// representatives of a client are his main and alternative ones.
TEST_F(FormECFTest, LookupsDoCupom)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = Abre();
    tela.tbNovo->Click();
    auto existe = [&](TDBEdit *edit, int codigo) {
        return ExisteRegistroSQL(tela.MontaSQLBusca(edit, 1), codigo);
    };
    EXPECT_TRUE(existe(tela.DBEdit4, 20));
    EXPECT_FALSE(existe(tela.DBEdit4, ClienteEmpresa));
    const QList<int> clientes = Listados(tela.MontaSQLBusca(tela.bbCli, 2));
    EXPECT_TRUE(clientes.contains(20));
    EXPECT_TRUE(clientes.contains(ClienteSemRCA));
    EXPECT_FALSE(clientes.contains(ClienteEmpresa));

    EXPECT_EQ(Listados(tela.MontaSQLBusca(tela.bbOPNF, 2)),
              (QList<int>{TFixtureVendas::Operacao, OperacaoCupom, OperacaoCupom2}));
    EXPECT_FALSE(existe(tela.DBEdit8, OperacaoTransf));

    Digita(tela, tela.DBEdit4, QStringLiteral("20"));
    // Plan 2 (30 days) fits the client's 60 days; with 20 it is no longer offered.
    EXPECT_EQ(Listados(tela.MontaSQLBusca(tela.bbPP, 2)), (QList<int>{2, 1})); // by description
    Executa({"update cli set clipz = 20 where cliparcod = 20"});
    EXPECT_EQ(Listados(tela.MontaSQLBusca(tela.bbPP, 2)), (QList<int>{1}));
    Executa({"update cli set clipz = 60 where cliparcod = 20"});
    auto rcas = AbreConsultaSQL(tela.MontaSQLBusca(tela.bbRCA, 2), QStringLiteral("%"));
    QStringList situacoes;
    for (rcas->First(); !rcas->Eof(); rcas->Next())
        situacoes << rcas->Fields(0).AsString() + QLatin1Char(' ') +
                         rcas->FieldByName(QStringLiteral("STA")).AsString();
    EXPECT_EQ(situacoes,
              (QStringList{QStringLiteral("43 ALTERNATIVO"), QStringLiteral("10 PRINCIPAL")}));
    EXPECT_FALSE(existe(tela.DBEdit1, Usuario));
    tela.QueryPV->Cancel();
}

// The client chosen: an automatic block (an overdue instalment, a returned cheque, the
// guarantor's instalment) shows its text and the statement of the refused client, then clears
// him; a blocked client is refused as information; a client without a representative is kept
// with the warning and the RCA focused.
TEST_F(FormECFTest, ClienteEscolhido)
{
    struct Caso
    {
        const char *nome;
        std::initializer_list<const char *> preparo;
        int cliente;
        int avalista;
        const char *texto; // the refusal or warning
        bool extrato;
        bool aceito;
        int rca;
    };
    const char *atraso = "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                         "Verifique a movimentação do cliente.";
    const char *cheque = "Recepção de Pedido bloqueada automaticamente devido devolução de cheque. "
                         "Verifique a movimentação do cliente.";
    const char *parcela = "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, "
                          "docv, doctccod) values (1, 20, 'CRC', 'LA', current_date - 10, 100, 1)";
    const Caso casos[] = {
        {"parcela em atraso",
         {"update cli set clibloqauto = 'S'", parcela},
         20,
         0,
         atraso,
         true,
         false,
         0},
        {"atraso e cheque: só o cheque",
         {"update cli set clibloqauto = 'S'", parcela,
          "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, "
          "doctccod) values (1, 20, 'CRC', 'DD', current_date, 50, 1)"},
         20,
         0,
         cheque,
         true,
         false,
         0},
        {"parcela do avalista",
         {"update cli set clibloqauto = 'S'",
          "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, "
          "doctccod) values (1, 43, 'CRC', 'LA', current_date - 10, 100, 1)"},
         20,
         RCAAlternativo,
         atraso,
         true,
         false,
         0},
        {"bloqueio automático desligado", {parcela}, 20, 0, nullptr, false, true, 10},
        {"bloqueado",
         {"update cli set clibloq = 'S' where cliparcod = 20"},
         20,
         0,
         "Cliente Bloqueado.",
         false,
         false,
         0},
        {"sem RCA",
         {},
         ClienteSemRCA,
         0,
         "Não existe RCA configurado para este cliente. Informe um!",
         false,
         true,
         0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(c.preparo);
        TFormECF &tela = Abre();
        tela.tbNovo->Click();
        if (c.avalista)
            tela.QueryPV->FieldByName(QStringLiteral("pvavalparcod")).SetAsInteger(c.avalista);
        {
            TScriptedDialogs dialogs;
            if (c.texto)
                RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
            if (c.extrato)
                dialogs.AnswerForm("TFormExt", [&c](TForm &f) {
                    EXPECT_EQ(static_cast<TFormExt &>(f).QueryExt->Params()[0].AsInteger(),
                              c.cliente);
                    return mrOk;
                });
            Digita(tela, tela.DBEdit4, QString::number(c.cliente));
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        EXPECT_EQ(Campo(tela, "pvcliparcod"), c.aceito ? c.cliente : 0);
        EXPECT_EQ(tela.EditCliDes->Text().isEmpty(), !c.aceito);
        EXPECT_EQ(Campo(tela, "pvtccod"), c.aceito ? 1 : 0);
        if (c.aceito) {
            EXPECT_EQ(Campo(tela, "pvparcod"), c.rca);
        }
        tela.QueryPV->Cancel();
        Executa({"delete from doc", "update cli set clibloq = 'N', clibloqauto = 'N'"});
    }
}

// An RCA chosen from the list clears the client, collection type and plan already entered.
TEST_F(FormECFTest, RCADaListaLimpaCliente)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = NovoComCliente(dialogs);
    Digita(tela, tela.DBEdit7, QStringLiteral("1"));
    ASSERT_EQ(Campo(tela, "pvppcod"), 1);
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), RCAAlternativo));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    tela.bbRCA->Click();
    EXPECT_EQ(Campo(tela, "pvparcod"), RCAAlternativo);
    for (const char *campo : {"pvcliparcod", "pvtccod", "pvppcod"})
        EXPECT_EQ(Campo(tela, campo), 0) << campo;
    for (TEdit *e : {tela.EditCliDes, tela.EditTCDes, tela.EditCPDes, tela.EditCNPJCPFDes})
        EXPECT_TRUE(e->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    tela.QueryPV->Cancel();
}

// The collection type: a typed bank slip shows its minimum only above 0 and checks the
// commission; a typed other type skips the commission check, one chosen from the list does
// not; without a client both are refused.
TEST_F(FormECFTest, TipoCobranca)
{
    struct Caso
    {
        const char *nome;
        int tipo;
        bool lista;
        double despesa; // clidespbol
        bool semComissao;
        const char *minimo;
        bool recusado;
    };
    const Caso casos[] = {
        {"boleto digitado com mínimo", BoletoCobranca, false, 2.5, false,
         "Valor mínimo para boleto: 02,50", false},
        {"boleto digitado sem mínimo, sem comissão", BoletoCobranca, false, 0, true, nullptr, true},
        {"carteira digitada sem comissão", 1, false, 2.5, true, nullptr, false},
        {"carteira da lista sem comissão", 1, true, 2.5, true, nullptr, true},
    };
    const QString semComissao =
        QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a "
                       "comissão para a categoria deste R.C.A. e deste tipo de cobrança!");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update cli set clidespbol = :0 where cliparcod = 20"),
                   c.despesa);
        ExecutaSQL(QStringLiteral("update rca set rca_tipo_comissao = :0 where rcaparcod = 10"),
                   c.semComissao ? Variant(QStringLiteral("C")) : Variant::Null());
        TScriptedDialogs dialogs;
        TFormECF &tela = NovoComCliente(dialogs);
        tela.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(1);
        tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(c.tipo);
        if (c.minimo)
            RespondeMensagemContendo(dialogs, QString::fromUtf8(c.minimo));
        if (c.recusado)
            RespondeMensagemContendo(dialogs, semComissao);
        tela.SelecionaTipoCobranca(c.lista);
        EXPECT_EQ(Campo(tela, "pvtccod"), c.recusado ? 0 : c.tipo);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        tela.QueryPV->Cancel();
    }
    TScriptedDialogs dialogs;
    TFormECF &tela = Abre();
    AtivaJanela(tela);
    tela.tbNovo->Click();
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe o cliente"));
    tela.bbTC->Click();
    EXPECT_EQ(QApplication::focusWidget(), tela.DBEdit4);
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe o cliente."));
    tela.bbPP->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    tela.QueryPV->Cancel();
}

// The plan: beyond the company's credit term "Prazo maior que o permitido.", a term plan without
// credit "Sem crédito disponível para compra."; either clears the plan.
TEST_F(FormECFTest, PlanoPagamento)
{
    struct Caso
    {
        const char *preparo;
        int plano;
        const char *recusa;
    };
    const Caso casos[] = {
        {"update conf set confchlimcredpzmaior = '10'", 2, "Prazo maior que o permitido."},
        {"update cli set clilim = 0 where cliparcod = 20", 2,
         "Sem crédito disponível para compra."},
        {"update cli set clilim = 0 where cliparcod = 20", 1, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.preparo);
        Executa({c.preparo});
        TScriptedDialogs dialogs;
        TFormECF &tela = NovoComCliente(dialogs);
        if (c.recusa)
            RespondeMensagemContendo(dialogs, QString::fromUtf8(c.recusa));
        tela.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(c.plano);
        EXPECT_EQ(tela.SelecionaPlanoPagamento(), c.recusa == nullptr);
        EXPECT_EQ(Campo(tela, "pvppcod"), c.recusa ? 0 : c.plano);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        tela.QueryPV->Cancel();
        Executa({"update conf set confchlimcredpzmaior = '60'", "update cli set clilim = 1000"});
    }
}

// The header check's seven texts in their order, each field filled in turn; the save stops on a
// code typed in the focused field that does not exist.
TEST_F(FormECFTest, CabecalhoCompletoECodigoInexistente)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = Abre();
    tela.tbNovo->Click();
    TQuery &pv = *tela.QueryPV;
    for (const char *campo : {"pvparcod", "pvopnfcod", "pvdprog"})
        pv.FieldByName(QString::fromLatin1(campo)).Clear();
    Executa({"update cli set clipz = 20 where cliparcod = 20"});
    const std::pair<const char *, std::function<void()>> passos[] = {
        {"Informe o R.C.A..", [&] { pv.FieldByName(QStringLiteral("pvparcod")).SetAsInteger(10); }},
        {"Informe o Cliente.",
         [&] { pv.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(20); }},
        {"Informe o Tipo de Cobrança.",
         [&] { pv.FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1); }},
        {"Informe a Data de Programação.",
         [&] { pv.FieldByName(QStringLiteral("pvdprog")).SetAsDateTime(DataHoraServidor()); }},
        {"Informe o Plano de Pagamento.",
         [&] { pv.FieldByName(QStringLiteral("pvppcod")).SetAsInteger(2); }},
        {"Prazo maior que o permitido.",
         [&] { pv.FieldByName(QStringLiteral("pvppcod")).SetAsInteger(1); }},
        {"Informe a Operação da Nota Fiscal.",
         [&] { pv.FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(OperacaoCupom); }},
    };
    for (const auto &[texto, preenche] : passos) {
        SCOPED_TRACE(texto);
        RespondeMensagem(dialogs, QString::fromUtf8(texto), mrOk);
        EXPECT_FALSE(tela.CabecalhoCompleto());
        preenche();
    }
    EXPECT_TRUE(tela.CabecalhoCompleto());
    Executa({"update cli set clipz = 60"});

    AtivaJanela(tela);
    tela.DBEdit4->SetFocus();
    tela.DBEdit4->SetText(QStringLiteral("999"));
    RespondeMensagem(dialogs, QStringLiteral("Código \"Cliente\" inexistente!"), mrOk);
    tela.tbGravar->Click();
    EXPECT_EQ(pv.State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    pv.Cancel();
}

// The search lists the counter orders "AP" and "AA" ("MP" too with conf_per_alt_pv_map), only
// the user's own when he is an RCA who may not see the others'; the order chosen is shown with
// its descriptions, book, subtotal and discount, its grid on the served quantities. Then the
// states: browse (deletion by the right, the item entry greyed), alteration (RCA and client read
// only, the lists but the client's and RCA's enabled). The PNG of the order found.
TEST_F(FormECFTest, BuscaEEstados)
{
    TScriptedDialogs dialogs;
    const int ap = PedidoBalcao("AP");
    const int aa = PedidoBalcao("AA");
    const int mp = PedidoBalcao("MP");
    PedidoBalcao("FT");
    PedidoBalcao("AA", "TL");
    const int daAna = PedidoBalcao("AA", "BL", Usuario);
    TFormECF &tela = Abre();
    EXPECT_EQ(Busca(tela, dialogs), (QList<int>{ap, aa, daAna}));
    Executa({"update conf set conf_per_alt_pv_map = 'S'"});
    EXPECT_EQ(Busca(tela, dialogs), (QList<int>{ap, aa, mp, daAna}));
    Executa({"update conf set confvenvispedoutven = 'N'"});
    EXPECT_EQ(Busca(tela, dialogs), (QList<int>{daAna}));
    Executa({"update conf set confvenvispedoutven = 'S'"});

    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) values (1, :0, 1, 100, 1001, 1, 4, 2, 2, 10, 9)"),
               aa);
    ExecutaSQL(QStringLiteral("update pv set pvvt = 36, pvvtate = 18 where pvcod = :0"), aa);
    Busca(tela, dialogs, aa);
    ASSERT_EQ(Campo(tela, "pvcod"), aa);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(tela.EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(tela.EditOPNFDes->Text(), QStringLiteral("VENDA CUPOM - G"));
    EXPECT_EQ(tela.EditCPDes->Text(), QStringLiteral("A VISTA"));
    EXPECT_EQ(tela.EditLimDes->Text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(tela.EditCNPJCPFDes->Text(), QStringLiteral("390.533.447-05"));
    EXPECT_EQ(tela.LivroPreco, TFixtureVendas::Livro);
    EXPECT_EQ(tela.Edit11->Text(), QStringLiteral("20,00"));
    EXPECT_EQ(tela.Edit10->Text(), QStringLiteral("10"));
    EXPECT_TRUE(tela.StatusBar1->Panels()[2].Text().startsWith(QStringLiteral("PESO TOTAL: ")));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    auto colunaQtde = [&tela] {
        for (int i = 0; i < tela.DBGrid2->Columns().Count(); ++i)
            if (tela.DBGrid2->Columns()[i]->Title().Caption() == QLatin1String("Qtde."))
                return tela.DBGrid2->Columns()[i]->FieldName();
        return QString();
    };
    EXPECT_EQ(colunaQtde(), QStringLiteral("pviqtdeate"));
    EXPECT_TRUE(tela.tbExcluir->Enabled());
    EXPECT_FALSE(tela.bbCli->Enabled());
    EXPECT_FALSE(tela.EditCodPro->Enabled());
    EXPECT_TRUE(tela.MemoObs->ReadOnly());
    SalvaImagem(tela, QStringLiteral("FormECF-busca.png"));

    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_TRUE(tela.DBEdit1->ReadOnly());
    EXPECT_TRUE(tela.DBEdit4->ReadOnly());
    EXPECT_FALSE(tela.bbCli->Enabled());
    EXPECT_FALSE(tela.bbRCA->Enabled());
    EXPECT_TRUE(tela.bbPP->Enabled());
    EXPECT_TRUE(tela.EditCodPro->Enabled());
    EXPECT_FALSE(tela.tbExcluir->Enabled());
    EXPECT_FALSE(tela.MemoObs->ReadOnly());
    EXPECT_EQ(colunaQtde(), QStringLiteral("pviqtde"));
    EXPECT_EQ(tela.StatusAnterior, QStringLiteral("AA"));
    EXPECT_EQ(tela.TotalAtendidoAnterior, 18);
    tela.QueryPV->Cancel();

    // Without the delete right the button stays off.
    Executa({"update priv set prive = 'N' where privmenuform = 'formecf'"});
    delete FormECF.data();
    TFormECF &semDireito = Abre();
    semDireito.AbrePedido(aa, 1);
    semDireito.DsPVStateChange(semDireito.DsPV);
    EXPECT_FALSE(semDireito.tbExcluir->Enabled());
    Executa({"update priv set prive = 'S' where privmenuform = 'formecf'"});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Excluir" hands the order shown to the reason dialog (key "formpv"): the order is deleted with
// its reason and its reservation released; the repairs of the company follow.
TEST_F(FormECFTest, ExclusaoPeloDialogo)
{
    TScriptedDialogs dialogs;
    const int pvcod = PedidoBalcao("AA");
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) values (1, :0, 1, 100, 1001, 1, 5, 5, 5, 10, 10)"),
               pvcod);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100])"));
    const QString reserva =
        QStringLiteral("select estqtderes from est where estprocod = 100 and estempparcod = 1");
    ASSERT_EQ(RetornaValorSQL(reserva).AsFloat(), 5);
    TFormECF &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    tela.DsPVStateChange(tela.DsPV);
    dialogs.AnswerForm("TFormExc", [pvcod](TForm &f) {
        auto &exc = static_cast<TFormExc &>(f);
        EXPECT_EQ(exc.Chave, QStringLiteral("formpv"));
        exc.EditMotivoCod->SetText(QStringLiteral("901"));
        exc.EditMotivoDes->SetText(QStringLiteral("DESISTENCIA"));
        exc.MemoObs->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        exc.tbConfirmar->Click();
        return exc.Excluiu() ? mrOk : mrCancel;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."));
    tela.tbExcluir->Click();
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod).AsString(),
        QStringLiteral("EX"));
    EXPECT_EQ(RetornaValorSQL(reserva).AsFloat(), 0);
    EXPECT_TRUE(tela.QueryPV->IsEmpty());
    EXPECT_FALSE(tela.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
