// The telesales approval screen driven as a user drives it, offscreen: the opening from the menu,
// the search and its statuses, an order loaded (situation, book and limits, lines and weight),
// "&Alterar" against the in-use mark, on one and on two workstations, and a new order.
#include "FormPVTestSupport.h"

#include "core/listings/FormL2.h"
#include "platform/ui/RadioGroup.h"
#include "sales/FormPVAprov.h"
#include "sales/RotinasPedido.h"

#include <QKeyEvent>

#include <algorithm>
#include <thread>

namespace {

class FormPVAprovTest : public FormPVTestBase
{
protected:
    static constexpr int Cliente2 = 21;
    static constexpr int Livro2 = 2;
    static constexpr int Vendedor2 = 11;

    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        // A second client with a book, a plan discount and a representative of its own, and the
        // delivery town the search joins.
        Executa({"insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'LIVRO DOIS', "
                 "'SP', 1)",
                 "insert into cr (crcod, crdes, crdesc) values (2, 'CATEGORIA B', 7)",
                 "insert into par (parcod, pardes, parmuncod, parsit, parcnpjcpf) values (11, "
                 "'VENDEDOR DOIS', 3550308, 'A', '11111111111'), (21, 'CLIENTE DOIS', 3550308, "
                 "'A', '12345678000195')",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 2, 'N')",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc, "
                 "clilim) values (21, 2, 1, 11, 'S', 1, 1, 60, 'N', 'N', 0, 5000)",
                 "insert into clipp (clippcliparcod, clippppcod, clippdesc) values (21, 1, 3.5)",
                 "update cli set climuncodent = 3550308"});
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvaprov')"));
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        Executa({"update conf set confpvstadisp = '''AP'',''AB'',''AA''', conf_per_alt_pv_map "
                 "= 'N'"});
    }

    void TearDown() override
    {
        if (FormPVAprov) {
            FormPVAprov->QueryPV->Close();
            delete FormPVAprov.data();
        }
        FormPVTestBase::TearDown();
    }

    // An order of company 1 in `canal` for client 20 (or 21 with its representative).
    static int PedidoAprov(const char *sta, const char *canal = "TA", int cliente = 20)
    {
        const int pvcod = Pedido(QString::fromLatin1(sta));
        ExecutaSQL(
            QStringLiteral("update pv set pvca = :0, pvcliparcod = :1, pvrcaparcod = :2 "
                           "where pvcod = :3"),
            VarArrayOf({QString::fromLatin1(canal), cliente, cliente == 20 ? 10 : 11, pvcod}));
        return pvcod;
    }

    static TFormPVAprov &AbreAprov()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venaprov")), TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormPVAprov.isNull());
        return *FormPVAprov;
    }

    // "&Buscar": the orders the search lists (in its order) and the row colours; then the
    // order `escolher` is chosen (0: the search is closed).
    static QList<int> Busca(TFormPVAprov &tela, TScriptedDialogs &dialogs, int escolher = 0)
    {
        QList<int> listados;
        dialogs.AnswerForm("TFormL2", [&listados, escolher](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TQuery *q = d.Consulta();
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
            EXPECT_EQ(d.Valores, QStringList({"AP", "CA", "AA"}));
            EXPECT_EQ(d.Cores, QList<TColor>({clRed, clBlack, clGreen}));
            if (listados.size() >= 4)
                SalvaImagem(d, QStringLiteral("FormPVAprovBusca.png"));
            if (escolher == 0)
                return mrCancel;
            EXPECT_TRUE(q->Locate(QStringLiteral("pvcod"), escolher));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        tela.tbBuscar->Click();
        return listados;
    }
};

} // namespace

// The menu item opens one screen; a second choice brings the same one back; while it is open
// invoicing by loading refuses to open.
TEST_F(FormPVAprovTest, AberturaUnicaPeloMenu)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = AbreAprov();
    EXPECT_TRUE(
        tela.Caption().startsWith(QStringLiteral("Aprovação de Pedidos de Venda - Telemarketing")));
    EXPECT_EQ(tela.Canal, QStringLiteral("TL"));
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_FALSE(tela.tbAlterar->Enabled());
    EXPECT_TRUE(tela.tbNovo->Enabled());
    EXPECT_EQ(&AbreAprov(), &tela);
    EXPECT_TRUE(TelaPedidoAberta());
    RespondeMensagem(dialogs, MensagemTelaPedidoAberta);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venfatfat")),
              TResultadoAbertura::Indisponivel);
}

// The search lists the configured statuses (with "MP" when the company lets mapped orders be
// altered) of the telesales channels only; a setting holding a quote or a statement fragment
// still searches on its valid codes.
TEST_F(FormPVAprovTest, BuscaPorStatusECanal)
{
    TScriptedDialogs dialogs;
    const int ap = PedidoAprov("AP");
    const int aa = PedidoAprov("AA", "TP");
    const int mp = PedidoAprov("MP");
    const int ab = PedidoAprov("AB", "BL");
    const int cc = PedidoAprov("AA", "CC");
    PedidoAprov("AA", "TL");
    PedidoAprov("FT");
    PedidoAprov("RJ", "AV");
    struct Caso
    {
        const char *stadisp;
        const char *mapa;
        QList<int> listados;
    };
    const Caso casos[] = {
        {"'AP','AB','AA'", "N", {ap, aa, ab, cc}},
        {"'AP','AB','AA'", "S", {ap, aa, mp, ab, cc}},
        {"'AP',''AA'',1) or (1=1", "N", {ap}},
        {"'AB'); delete from pv; --", "N", {}},
        {"", "S", {mp}},
    };
    TFormPVAprov &tela = AbreAprov();
    for (const Caso &c : casos) {
        ExecutaSQL(QStringLiteral("update conf set confpvstadisp = :0, conf_per_alt_pv_map = :1"),
                   VarArrayOf({QString::fromLatin1(c.stadisp), QString::fromLatin1(c.mapa)}));
        QList<int> listados = Busca(tela, dialogs);
        std::sort(listados.begin(), listados.end());
        EXPECT_EQ(listados, c.listados) << c.stadisp << " " << c.mapa;
    }
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv")), 8);

    // The chosen order becomes the screen's.
    ExecutaSQL(QStringLiteral("update conf set confpvstadisp = :0, conf_per_alt_pv_map = 'N'"),
               QStringLiteral("'AB'"));
    Busca(tela, dialogs, ab);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), ab);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_TRUE(tela.tbAlterar->Enabled());
}

// "Situação" of a loaded order: a reserving status is approved, a rejected one rejected, any
// other pending.
TEST_F(FormPVAprovTest, SituacaoDoPedidoCarregado)
{
    TFormPVAprov &tela = AbreAprov();
    const std::pair<const char *, int> casos[] = {{"AA", 0}, {"FN", 0}, {"MT", 0}, {"MP", 0},
                                                  {"AP", 1}, {"RE", 1}, {"RJ", 2}};
    for (const auto &[sta, situacao] : casos) {
        tela.AbrePedido(PedidoAprov(sta), 1);
        EXPECT_EQ(tela.RadioGroupSituacao->ItemIndex(), situacao) << sta;
    }
}

// Loading orders of two clients in turn: each brings its own client's book, plan discount, its
// representative's category discount and the available limit; the lines show their
// descriptions and values, the status bar their count and weight.
TEST_F(FormPVAprovTest, PedidoCarregadoTrazDadosDoSeuCliente)
{
    TFormPVAprov &tela = AbreAprov();
    const int um = PedidoAprov("AA");
    const int dois = PedidoAprov("AP", "TA", Cliente2);
    Executa({"update uve_base set uvepesobruto = 2.5 where uvecod = 1001"});
    ExecutaSQL(QStringLiteral("update pv set pvppcod = 1 where pvcod = :0"), dois);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) values (1, :0, 1, 100, 1001, 1, 4, 3, 0, 10, 9)"),
               dois);
    struct Esperado
    {
        int pvcod;
        int livro;
        double categoria;
        double plano;
        const char *cnpj;
    };
    const Esperado esperados[] = {{um, TFixtureVendas::Livro, 4, 0, ""},
                                  {dois, Livro2, 7, 3.5, "12.345.678/0001-95"},
                                  {um, TFixtureVendas::Livro, 4, 0, ""}};
    for (const Esperado &e : esperados) {
        tela.AbrePedido(e.pvcod, 1);
        EXPECT_EQ(tela.LivroPrecoCliente, e.livro) << e.pvcod;
        EXPECT_DOUBLE_EQ(tela.DescontoCategoriaRCA, e.categoria) << e.pvcod;
        EXPECT_DOUBLE_EQ(tela.DescontoPlanoCliente, e.plano) << e.pvcod;
        EXPECT_EQ(tela.EditCliCNPJCPF->Text(), QString::fromLatin1(e.cnpj));
        EXPECT_FALSE(tela.EditCliLimiteDisp->Text().isEmpty());
    }
    tela.AbrePedido(dois, 1);
    SalvaImagem(tela, QStringLiteral("FormPVAprov.png"));
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE DOIS"));
    EXPECT_EQ(tela.EditRcaDes->Text(), QStringLiteral("VENDEDOR DOIS"));
    EXPECT_EQ(tela.EditCliLimite->Text(), QStringLiteral("5.000,00"));
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde de Ítens: 1"));
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 10"));
    EXPECT_EQ(tela.PanelCodigo->Caption(),
              QStringLiteral(" Código => %1").arg(dois, 8, 10, QLatin1Char('0')));
    TQuery &itens = *tela.QueryPVI;
    ASSERT_EQ(itens.RecordCount(), 1);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("ProDes")).AsString(),
              Texto(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as "
                                   "varchar(254)) from pro join seg on prosegcod=segcod join "
                                   "marcas on promarcascod=marcascod join uve on "
                                   "procod=uveestprocod join sseg on uvessegcod=ssegcod where "
                                   "procod=100 and uvessegcod=1001")));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("proref")).AsString(),
              Texto(QStringLiteral("select proref from pro where procod=100")));
    for (const auto &[campo, valor] :
         std::initializer_list<std::pair<const char *, double>>{{"ValorTotal", 36},
                                                                {"VlTotalAte", 27},
                                                                {"ValorUnit", 9},
                                                                {"Desconto", 1},
                                                                {"DescontoPerc", 10}})
        EXPECT_DOUBLE_EQ(itens.FieldByName(QString::fromLatin1(campo)).AsFloat(), valor) << campo;
}

// "&Alterar" refuses any mark, the user's own left behind included, naming its holder and
// leaving the order as it was; a free order is marked, and after a cancel it can be altered
// again at once.
TEST_F(FormPVAprovTest, AlterarRespeitaMarcaDoPedido)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = AbreAprov();
    const int pvcod = PedidoAprov("AP");
    const std::pair<int, const char *> marcas[] = {{OutroUsuario, "OPERADOR BETO"},
                                                   {Usuario, "VENDEDORA ANA"}};
    for (const auto &[dono, nome] : marcas) {
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = :0 where pvcod = :1"),
                   VarArrayOf({dono, pvcod}));
        tela.AbrePedido(pvcod, 1);
        RespondeMensagem(dialogs,
                         QStringLiteral("Este pedido não pode ser alterado pois já está sendo "
                                        "pelo usuário :%1!")
                             .arg(QString::fromUtf8(nome)));
        tela.tbAlterar->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
        EXPECT_EQ(Marca(pvcod), dono);
    }
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0, pvdprog = '2020-01-01' "
                              "where pvcod = :0"),
               pvcod);
    tela.AbrePedido(pvcod, 1);
    for (int vez = 0; vez < 2; ++vez) {
        tela.tbAlterar->Click();
        ASSERT_EQ(tela.QueryPV->State(), dsEdit);
        EXPECT_EQ(Marca(pvcod), Usuario);
        EXPECT_EQ(tela.StatusAnterior, QStringLiteral("AP"));
        EXPECT_GT(tela.QueryPV->FieldByName(QStringLiteral("pvdprog")).AsDateTime().date().year(),
                  2020);
        EXPECT_TRUE(tela.DBEditCliCod->ReadOnly());
        EXPECT_TRUE(tela.RadioGroupSituacao->Enabled());
        EXPECT_FALSE(tela.bbCli->Enabled());
        EXPECT_TRUE(tela.bbPP->Enabled());
        RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        int esc = VK_ESCAPE;
        tela.FormKeyDown(&tela, esc, {});
        EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
        EXPECT_EQ(Marca(pvcod), 0);
    }
}

// Two workstations altering one order: the second waits for the first's transaction and is
// refused with the first one's name; nothing of it is written.
TEST_F(FormPVAprovTest, DuasEstacoesAlterandoOMesmoPedido)
{
    const int pvcod = PedidoAprov("AP");
    dbvux().StartTransaction();
    EXPECT_EQ(TomaMarcaPedidoExclusiva(pvcod, 1, Usuario), QString());
    QString recusa;
    std::thread estacao([&] {
        recusa = TomaMarcaPedidoExclusiva(pvcod, 1, OutroUsuario, &TestDatabase::OutraEstacao());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dbvux().Commit();
    estacao.join();
    EXPECT_EQ(recusa, QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo "
                                     "usuário :VENDEDORA ANA!"));
    EXPECT_EQ(Marca(pvcod), Usuario);
}

// A new order starts approved in the telesales attendance channel with zero totals, "Situação"
// on "Aprovado"; its representative and client are chosen from their lists; "&Gravar" reports
// that the write is not available yet and keeps the order in edit.
TEST_F(FormPVAprovTest, NovoPedido)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = AbreAprov();
    tela.tbNovo->Click();
    TQuery &pv = *tela.QueryPV;
    ASSERT_EQ(pv.State(), dsInsert);
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvca")).AsString(), QStringLiteral("TA"));
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvempparcod")).AsInteger(), 1);
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvacompanhamento")).AsString(), QStringLiteral("N"));
    for (const char *zero : {"pvvt", "pvvtate", "pvqtdetitens", "pvfrete", "pv_seguro"})
        EXPECT_EQ(pv.FieldByName(QString::fromLatin1(zero)).AsFloat(), 0) << zero;
    EXPECT_EQ(tela.RadioGroupSituacao->ItemIndex(), 0);
    EXPECT_TRUE(tela.bbCli->Enabled());
    EXPECT_TRUE(tela.bbRCA->Enabled());
    EXPECT_FALSE(tela.DBEditCliCod->ReadOnly());
    EXPECT_EQ(tela.TotalAtendidoAnterior, 0);

    pv.FieldByName(QStringLiteral("pvparcod")).SetAsInteger(TFixtureVendas::Vendedor);
    pv.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(TFixtureVendas::Cliente);
    pv.FieldByName(QStringLiteral("pvtccod")).SetAsInteger(TFixtureVendas::TipoCobranca);
    pv.FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(TFixtureVendas::Operacao);
    RespondeMensagem(dialogs, QStringLiteral("Função ainda não disponível"));
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv")), 0);
}

// The header lookups: the order's codes go in as numbers, the fixed fragments only as the
// program writes them.
TEST(SQLBuscaAprov, CodigosDoPedidoEFragmentosFixos)
{
    TContextoLookupAprov c;
    c.Empresa = 1;
    c.Cliente = 20;
    c.RCA = 10;
    c.Livro = 3;
    c.StatusOperacao = QStringLiteral(" ('G','GC','C') ");
    c.FiltroOperacaoCPF = QStringLiteral(" and eol_vende_cpf= 'S' ");
    EXPECT_TRUE(SQLBuscaAprov(TLookupAprov::Cliente, 1, c).contains("clircaparcod=10 "));
    EXPECT_TRUE(SQLBuscaAprov(TLookupAprov::RCA, 2, c).contains("cliparcod=20 "));
    EXPECT_TRUE(SQLBuscaAprov(TLookupAprov::Plano, 1, c).contains("lpclplpcod=3 "));
    const QString operacao = SQLBuscaAprov(TLookupAprov::Operacao, 1, c);
    EXPECT_TRUE(operacao.contains("eolempparcod=1 and eol_vende_cpf= 'S'"));
    EXPECT_TRUE(operacao.contains("opnfsta in ('G','GC','C')"));
    // Anything but the program's own fragments reads as none.
    c.StatusOperacao = QStringLiteral("('G') or 1=1 --");
    c.FiltroOperacaoCPF = QStringLiteral("; drop table pv");
    const QString recusada = SQLBuscaAprov(TLookupAprov::Operacao, 2, c);
    EXPECT_FALSE(recusada.contains("1=1"));
    EXPECT_FALSE(recusada.contains("drop"));
    EXPECT_TRUE(recusada.contains("opnfsta in ('')"));
    c.Cliente = 0;
    c.RCA = 0;
    EXPECT_FALSE(SQLBuscaAprov(TLookupAprov::RCA, 1, c).contains("cliparcod="));
    EXPECT_TRUE(SQLBuscaAprov(TLookupAprov::Cliente, 2, c).contains("clibloq"));
    EXPECT_TRUE(SQLBuscaAprov(TLookupAprov::UF, 3, c).isEmpty());
}
