// The telesales approval screen driven as a user drives it, offscreen: the opening from the menu,
// the search and its statuses, an order loaded (situation, book and limits, lines and weight),
// "&Alterar" against the in-use mark, on one and on two workstations, and a new order.
#include "FormPVTestSupport.h"

#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormL4.h"
#include "core/text/Valores.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormPVAprov.h"
#include "sales/RotinasPedido.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QKeyEvent>
#include <QThread>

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
    RespondeMensagemContendo(dialogs, MensagemTelaPedidoAberta);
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
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Este pedido não pode ser alterado pois já está sendo "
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
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                                 mrYes);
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
// on "Aprovado"; "&Gravar" without a line refuses and keeps the order in edit.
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
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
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

namespace {

// The approval screen's header and totals while an order is reviewed.
class FormPVAprovRevisaoTest : public FormPVAprovTest
{
protected:
    static void SetUpTestSuite()
    {
        // The suites of this file share one database: the rows are written once.
        ConectaBancoVendas();
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 21")))
            FormPVAprovTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 22")))
            return;
        // Clients 22 to 25: automatic block (an overdue title, a returned cheque), blocked, and a
        // person (11 digits), each with the fixture's representative and collection type.
        Executa({"insert into par (parcod, pardes, parmuncod, parsit, parcnpjcpf) values (22, "
                 "'CLIENTE ATRASO', 3550308, 'A', '12345678000276'), (23, 'CLIENTE CHEQUE', "
                 "3550308, 'A', '12345678000357'), (24, 'CLIENTE BLOQUEADO', 3550308, 'A', "
                 "'12345678000438'), (25, 'CLIENTE PESSOA', 3550308, 'A', '39053344705')",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, clibloqauto, cli_usa_juros_desc, "
                 "cli_pv_desc, clilim, climuncodent) select c, 1, 1, 10, 'S', 1, 1, 60, case when "
                 "c = 24 then 'S' else 'N' end, case when c in (22, 23) then 'S' else 'N' end, "
                 "'N', 0, 800, 3550308 from unnest(array[22, 23, 24, 25]) as c",
                 "insert into clitc (clitccliparcod, clitctccod, clitcseq) select c, 1, 1 from "
                 "unnest(array[21, 22, 23, 24, 25]) as c",
                 "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, "
                 "doctccod) values (1, 22, 'CRC', 'LA', current_date - 10, 100, 1), (1, 23, "
                 "'CRC', 'DD', current_date, 50, 1)",
                 "update conf set confdiasatraso = 5"});
    }

    // "&Novo" with the fixture's representative, client, plan and operation.
    static TFormPVAprov &Novo()
    {
        TFormPVAprov &tela = AbreAprov();
        tela.tbNovo->Click();
        TQuery &pv = *tela.QueryPV;
        pv.FieldByName(QStringLiteral("pvparcod")).SetAsInteger(TFixtureVendas::Vendedor);
        pv.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(TFixtureVendas::Cliente);
        pv.FieldByName(QStringLiteral("pvppcod")).SetAsInteger(TFixtureVendas::PlanoColuna1);
        pv.FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(TFixtureVendas::Operacao);
        return tela;
    }

    // An order of client 20 on plan 1 with lines (product, packaging, quantity, list, sale),
    // loaded and put into alteration.
    struct TLinhaAprov
    {
        int produto;
        int embalagem;
        double qtde;
        double lista;
        double venda;
        double multiplicador = 1;
    };
    static TFormPVAprov &Altera(std::initializer_list<TLinhaAprov> linhas, int *codigo = nullptr)
    {
        const int pvcod = PedidoAprov("AP");
        ExecutaSQL(QStringLiteral("update pv set pvppcod = 1, pvvt = 0 where pvcod = :0"), pvcod);
        int seq = 0;
        for (const TLinhaAprov &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivv, pvivvate) values (1, :0, :1, :2, :3, "
                                      ":4, :5, 0, 0, :6, :7)"),
                       VarArrayOf({pvcod, ++seq, l.produto, l.embalagem, l.multiplicador, l.qtde,
                                   l.lista, l.venda}));
        ExecutaSQL(QStringLiteral("update pv set pvvt = coalesce((select sum(pviqtde * pvivvate) "
                                  "from pvi where pvipvcod = pvcod), 0) where pvcod = :0"),
                   pvcod);
        TFormPVAprov &tela = AbreAprov();
        tela.AbrePedido(pvcod, 1);
        tela.tbAlterar->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        if (codigo)
            *codigo = pvcod;
        return tela;
    }

    static QList<double> Vendas(TFormPVAprov &tela, const char *campo = "pvivvate")
    {
        QList<double> valores;
        TQuery &itens = *tela.QueryPVI;
        for (itens.First(); !itens.Eof(); itens.Next())
            valores << itens.FieldByName(QString::fromLatin1(campo)).AsFloat();
        return valores;
    }
};

} // namespace

// Choosing the client on a new order: an automatic block by an overdue title or a returned
// cheque shows its text and the client analysis and clears the client; a blocked client is
// refused; an accepted client brings his main representative, collection type, book and the
// operation filter of his document (a person's 11 digits sell only where eol_vende_cpf is 'S').
TEST_F(FormPVAprovRevisaoTest, ClienteEscolhido)
{
    struct Caso
    {
        int cliente;
        const char *texto;
        bool analise;
        int representante; // 0: refused
        int livro;
        const char *filtro;
    };
    const Caso casos[] = {
        {22,
         "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. Verifique a "
         "movimentação do cliente.",
         true, 0, 0, ""},
        {23,
         "Recepção de Pedido bloqueada automaticamente devido devolução de cheque. Verifique a "
         "movimentação do cliente.",
         true, 0, 0, ""},
        {24, "Cliente Bloqueado.", false, 0, 0, ""},
        {21, nullptr, false, Vendedor2, Livro2, ""},
        {25, nullptr, false, TFixtureVendas::Vendedor, TFixtureVendas::Livro,
         " and eol_vende_cpf= 'S' "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cliente);
        TFormPVAprov &tela = Novo();
        TQuery &pv = *tela.QueryPV;
        pv.FieldByName(QStringLiteral("pvparcod")).Clear();
        {
            TScriptedDialogs dialogs;
            if (c.texto)
                RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
            if (c.analise)
                dialogs.AnswerForm("TFormExt", [&c](TForm &f) {
                    EXPECT_EQ(static_cast<TFormExt &>(f).EditCodigo->Text().toInt(), c.cliente);
                    return mrOk;
                });
            pv.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(c.cliente);
            tela.TrataMudancaCliente();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        EXPECT_EQ(pv.FieldByName(QStringLiteral("pvcliparcod")).AsInteger(),
                  c.representante ? c.cliente : 0);
        EXPECT_EQ(pv.FieldByName(QStringLiteral("pvparcod")).AsInteger(), c.representante);
        EXPECT_EQ(pv.FieldByName(QStringLiteral("pvtccod")).AsInteger(), c.representante ? 1 : 0);
        EXPECT_EQ(tela.LivroPrecoCliente, c.livro);
        EXPECT_EQ(tela.FiltroOperacaoCPF, QString::fromLatin1(c.filtro));
        if (c.representante)
            EXPECT_FALSE(tela.EditCliLimiteDisp->Text().isEmpty());
        else
            EXPECT_TRUE(tela.EditCliCNPJCPF->Text().isEmpty());
        pv.Cancel();
    }
}

// An operation of type "MF" opens "UF" and the header check requires it; another type empties
// the state. The remote number: the order itself is not another order with it; another order of
// the client with the number is shown (the check goes on).
TEST_F(FormPVAprovRevisaoTest, OperacaoManifestoECodigoRemoto)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = Novo();
    TQuery &pv = *tela.QueryPV;
    Executa({"update opnf set opnftopnfcod = 'MF' where opnfcod = 1"});
    tela.VerificaOperacaoMF();
    EXPECT_TRUE(tela.OperacaoManifesto);
    EXPECT_FALSE(tela.DBEditUF->ReadOnly());
    EXPECT_TRUE(tela.bbUF->Enabled());
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe a UF."));
    EXPECT_FALSE(tela.ValidaCabecalho());
    pv.FieldByName(QStringLiteral("pvufmf")).SetAsString(QStringLiteral("SP"));
    EXPECT_TRUE(tela.ValidaCabecalho());
    Executa({"update opnf set opnftopnfcod = 'VE' where opnfcod = 1"});
    tela.VerificaOperacaoMF();
    EXPECT_FALSE(tela.OperacaoManifesto);
    EXPECT_TRUE(pv.FieldByName(QStringLiteral("pvufmf")).IsNull());
    EXPECT_TRUE(tela.DBEditUF->ReadOnly());
    EXPECT_TRUE(tela.ValidaCabecalho());
    pv.Cancel();

    int pvcod = 0;
    TFormPVAprov &altera = Altera({{100, 1001, 1, 10, 10}}, &pvcod);
    ExecutaSQL(QStringLiteral("update pv set pvcodrem = 'R-7' where pvcod = :0"), pvcod);
    altera.QueryPV->FieldByName(QStringLiteral("pvcodrem")).SetAsString(QStringLiteral("R-7"));
    EXPECT_FALSE(altera.VerificaCodigoRemoto());
    EXPECT_TRUE(altera.ValidaCabecalho());
    EXPECT_EQ(dialogs.Shown().size(), 1);
    const int outro = PedidoAprov("AA");
    ExecutaSQL(QStringLiteral("update pv set pvcodrem = 'R-7' where pvcod = :0"), outro);
    RespondeMensagemContendo(dialogs, QStringLiteral("Código Remoto já cadastrado."));
    EXPECT_TRUE(altera.ValidaCabecalho());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A typed collection type that is not a bank slip is taken without the commission check; the
// same type chosen from its list is checked and, without the representative's commission for
// it, refused and cleared.
TEST_F(FormPVAprovRevisaoTest, CobrancaDigitadaOuEscolhida)
{
    TScriptedDialogs dialogs;
    Executa({"update rca set rca_tipo_comissao = 'C' where rcaparcod = 10"});
    TFormPVAprov &tela = Novo();
    TQuery &pv = *tela.QueryPV;
    pv.FieldByName(QStringLiteral("pvtccod")).SetAsInteger(TFixtureVendas::TipoCobranca);
    tela.bbTCClick(tela.DBEditTCCod);
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvtccod")).AsInteger(), TFixtureVendas::TipoCobranca);
    EXPECT_TRUE(dialogs.Shown().isEmpty());

    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), TFixtureVendas::TipoCobranca));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto "
                                            "não se configurar a comissão para a categoria deste "
                                            "R.C.A. e deste tipo de cobrança!"));
    tela.bbTC->Click();
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvtccod")).AsInteger(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    pv.Cancel();
    Executa({"update rca set rca_tipo_comissao = null where rcaparcod = 10"});
}

// The general discount: 10 % on lines of 10,00 and 20,00 gives 9,00 and 18,00, a discount of
// 3,00 and an order of 27,00; 100 % and a value not below the subtotal are refused with the
// previous value back; an amount gives its percentage.
TEST_F(FormPVAprovRevisaoTest, DescontoGeral)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = Altera({{100, 1001, 1, 10, 10}, {102, 1021, 1, 20, 19}});
    TQuery &pv = *tela.QueryPV;
    auto percentual = [&tela](const char *texto) {
        tela.EditPercDesconto->OnEnter(tela.EditPercDesconto);
        tela.EditPercDesconto->SetText(QString::fromLatin1(texto));
        tela.EditPercDesconto->OnExit(tela.EditPercDesconto);
    };
    percentual("10");
    EXPECT_EQ(Vendas(tela), QList<double>({9, 18}));
    EXPECT_DOUBLE_EQ(pv.FieldByName(QStringLiteral("pvdesc")).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(pv.FieldByName(QStringLiteral("pvvt")).AsFloat(), 27);
    EXPECT_EQ(tela.EditSubTotal->Text(), QStringLiteral("30,00"));

    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Só é possível conceder um desconto menor que 100%"));
    percentual("100");
    EXPECT_EQ(tela.EditPercDesconto->Text(), QStringLiteral("10"));
    EXPECT_EQ(Vendas(tela), QList<double>({9, 18}));

    auto valor = [&tela](const char *texto) {
        tela.DBEditDesconto->OnEnter(tela.DBEditDesconto);
        tela.DBEditDesconto->SetText(QString::fromLatin1(texto));
        tela.DBEditDesconto->OnExit(tela.DBEditDesconto);
    };
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"));
    valor("30,00");
    EXPECT_DOUBLE_EQ(pv.FieldByName(QStringLiteral("pvdesc")).AsFloat(), 3);
    // 1,00 of 30,00 is 3,33 %: the rounding's rest goes to the first line.
    valor("1,00");
    EXPECT_EQ(tela.EditPercDesconto->Text(), QStringLiteral("3,33"));
    EXPECT_DOUBLE_EQ(pv.FieldByName(QStringLiteral("pvvt")).AsFloat(), 29);
    const QList<double> vendas = Vendas(tela);
    EXPECT_NEAR(vendas[0] + vendas[1], 29, 0.005);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    tela.PageControl1->SetActivePage(tela.tsItens);
    SalvaImagem(tela, QStringLiteral("FormPVAprovItens.png"));
}

// A plan change answered Yes reprices every line in one statement: a promoted line takes its
// promoted price as list value and keeps its discount percentage; a line stored without a list
// value takes the new price; 100 lines cost the same round trips.
TEST_F(FormPVAprovRevisaoTest, PlanoRecalculaPrecos)
{
    TScriptedDialogs dialogs;
    Executa({"insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, "
             "promtipovalor, promvalor, promplpgcod) values (1, 'DEZ', 'A', current_date, "
             "current_date, 'G', 'P', 10, null)"});
    TFormPVAprov &tela = Altera({{100, 1001, 2, 20, 19}, {102, 1021, 1, 0, 5}});
    const double preco102 =
        RetornaPrecoItemTabela(QStringLiteral("TL"), TFixtureVendas::Cliente, TFixtureVendas::Livro,
                               1, 102, 1021, 1, TFixtureVendas::Vendedor, true);
    ASSERT_GT(preco102, 0);
    RespondeMensagemContendo(
        dialogs,
        QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano "
                       "de pagamento selecionado?"),
        mrYes);
    quint64 viagens = dbvux().RoundTrips();
    tela.TrataMudancaPlano();
    viagens = dbvux().RoundTrips() - viagens;
    EXPECT_EQ(Vendas(tela, "pvivv"), QList<double>({18, preco102}));
    const QList<double> vendas = Vendas(tela);
    EXPECT_NEAR(vendas[0], 17.1, 1e-9);
    EXPECT_NEAR(vendas[1], preco102, 1e-9);
    EXPECT_NEAR(tela.QueryPV->FieldByName(QStringLiteral("pvvt")).AsFloat(),
                ArredondaDuasCasas(2 * 17.1 + preco102), 1e-9);
    tela.QueryPV->Cancel();

    // 100 lines: the repricing's statements do not grow with the lines.
    int pvcod = 0;
    TFormPVAprov &cem = Altera({}, &pvcod);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) select 1, :0, s, 100, 1001, 1, 1, 0, 0, 20, 19 from "
                              "generate_series(1, 100) as s"),
               pvcod);
    cem.QueryPVI->Close();
    cem.QueryPVI->Open();
    const quint64 antes = dbvux().RoundTrips();
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja recalcular"), mrYes);
    cem.TrataMudancaPlano();
    EXPECT_EQ(dbvux().RoundTrips() - antes, viagens);
    EXPECT_EQ(Vendas(cem).count(17.1), 100);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Excluir": an order another user holds is refused with his name; a free approved order goes
// through the reason dialog: deleted, its reservation released, the screen emptied. "Análise"
// opens the client analysis of the order's client.
TEST_F(FormPVAprovRevisaoTest, ExclusaoEAnalise)
{
    TScriptedDialogs dialogs;
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (901, "
                              "'DESISTENCIA', 'P') on conflict do nothing"));
    TFormPVAprov &tela = AbreAprov();
    const int pvcod = PedidoAprov("AA");
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) values (1, :0, 1, 100, 1001, 1, 5, 5, 5, 10, 10)"),
               pvcod);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100])"));
    const QString reserva =
        QStringLiteral("select estqtderes from est where estprocod = 100 and estempparcod = 1");
    ASSERT_EQ(Numero(reserva), 5);

    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = :0 where pvcod = :1"),
               VarArrayOf({OutroUsuario, pvcod}));
    tela.AbrePedido(pvcod, 1);
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado "
                                            "pelo usuário :OPERADOR BETO!"));
    tela.tbExcluir->Click();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA"));

    dialogs.AnswerForm("TFormExt", mrOk);
    tela.tbAnalise->Click();

    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0"), pvcod);
    tela.AbrePedido(pvcod, 1);
    dialogs.AnswerForm("TFormExc", [](TForm &f) {
        auto &exc = static_cast<TFormExc &>(f);
        EXPECT_EQ(exc.Chave, QStringLiteral("formpv"));
        exc.EditMotivoCod->SetText(QStringLiteral("901"));
        exc.EditMotivoDes->SetText(QStringLiteral("DESISTENCIA"));
        exc.MemoObs->SetText(QStringLiteral("CLIENTE DESISTIU"));
        exc.tbConfirmar->Click();
        return exc.Excluiu() ? mrOk : mrCancel;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."));
    tela.tbExcluir->Click();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
              QStringLiteral("EX"));
    EXPECT_EQ(Numero(reserva), 0);
    EXPECT_TRUE(tela.QueryPV->IsEmpty());
    EXPECT_FALSE(tela.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

namespace {

// The item entry of an order under review, on the counter/wholesale rules with channel "TL":
// every product of the fixture has its tax groups and the representative's commission, and no
// promotion runs unless a test starts one.
class FormPVAprovItensTest : public FormPVAprovRevisaoTest
{
protected:
    void SetUp() override
    {
        FormPVAprovRevisaoTest::SetUp();
        Executa({"insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G') on conflict do "
                 "nothing",
                 "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) select 1, "
                 "1, 1, 2 where not exists (select 1 from crce where crceempparcod = 1 and "
                 "crcecrcod = 1 and crcececod = 1)",
                 "update est set estcecod = 1, estgtcode = 1, estgtcodi = 1, estcre = 3.456, "
                 "estqtde = 500, estqtderes = 0, estqtdebloq = 0, estqtdepend = 0, "
                 "estqtdediverg = 0",
                 "update preco set precovlvendaatual = 7.9 where precoprocod = 102",
                 "update conf set conftravaprodutosemestoque = 'N', conf_lay_col_disp_pvi = 0",
                 "delete from rcapro", "delete from promocao"});
    }

    // "&Novo" with the fixture's client chosen (his representative, book and limits), on the
    // items page.
    static TFormPVAprov &NovoComCliente()
    {
        TFormPVAprov &tela = Novo();
        tela.TrataMudancaCliente();
        tela.PageControl1->SetActivePage(tela.tsItens);
        tela.bbPro->SetCaption(QStringLiteral("Pro."));
        return tela;
    }

    // The product typed and the edit left.
    static void Digita(TFormPVAprov &tela, int produto)
    {
        tela.EditProCodEnter(tela.EditProCod);
        tela.EditProCod->SetText(QString::number(produto));
        tela.EditProCodExit(tela.EditProCod);
    }

    // Enter in the quantity.
    static void Enter(TFormPVAprov &tela, const char *qtde)
    {
        tela.EditQtde->SetText(QString::fromLatin1(qtde));
        QChar enter(13);
        tela.EditQtde->OnKeyPress(tela.EditQtde, enter);
    }

    static void Promocao()
    {
        Executa({"insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, "
                 "promtipo, promtipovalor, promvalor, promplpgcod) values (1, 'DEZ', 'A', "
                 "current_date, current_date, 'G', 'P', 10, null)"});
    }

    static double Campo(TDataSet &d, const char *nome)
    {
        return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
    }
};

} // namespace

// A product typed on the order: the list value without the promotion and the sale value with
// it, the promotion's price read-only, "% desc." of the book; Enter in the quantity adds the line
// to the cached lines (nothing written) with its costs, and the order's value, count and weight
// follow.
TEST_F(FormPVAprovItensTest, LinhaComPromocaoSemGravarNada)
{
    TScriptedDialogs dialogs;
    Promocao();
    Executa({"update uve_base set uvepesobruto = 2 where uvecod = 1021"});
    TFormPVAprov &tela = NovoComCliente();
    Digita(tela, TFixtureVendas::ProdutoIPI);
    ASSERT_EQ(tela.EditUveCod->Text(), QStringLiteral("1021"));
    EXPECT_EQ(tela.EditValor->Text(), QStringLiteral("7,90"));
    EXPECT_EQ(tela.EditValorVenda->Text(), QStringLiteral("7,11"));
    EXPECT_EQ(tela.EditDesconto->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(tela.EditPromocao->Text(), QStringLiteral("1"));
    EXPECT_TRUE(tela.EditValorVenda->ReadOnly());
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("500"));
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("1"));
    const int linhas = RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger();
    Enter(tela, "3");
    EXPECT_EQ(dialogs.Shown(), QStringList());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger(), linhas);
    TQuery &i = *tela.QueryPVI;
    ASSERT_EQ(i.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Campo(i, "pvivv"), 7.9);
    EXPECT_DOUBLE_EQ(Campo(i, "pvivvate"), 7.11);
    EXPECT_DOUBLE_EQ(Campo(i, "pvi_val_vendido"), 7.11);
    EXPECT_DOUBLE_EQ(Campo(i, "pviqtde"), 3);
    EXPECT_EQ(i.FieldByName(QStringLiteral("pvipopcod")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Campo(i, "pvivcre"), 3.46);
    EXPECT_EQ(i.FieldByName(QStringLiteral("ProDes")).AsString().isEmpty(), false);
    EXPECT_NEAR(Campo(*tela.QueryPV, "pvvt"), 21.33, 1e-9);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(tela.PesoTotal, 6);
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde de Ítens: 1"));
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 6"));
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_FALSE(tela.EditValorVenda->ReadOnly());
}

// The line's checks at Enter in the quantity, with their texts: a product without a list value
// (its discount shown as 0), a discount beyond the greatest of the book's, the representative's
// and the user's category (4 %), the same discount on a promoted line, a quantity of 0.
TEST_F(FormPVAprovItensTest, ChecagensDaLinha)
{
    struct Caso
    {
        const char *nome;
        bool promocao;
        double preco;
        const char *desconto; // typed, then the edit left ("" keeps the loaded one)
        const char *qtde;
        const char *texto; // nullptr: accepted
    };
    const Caso casos[] = {
        {"sem valor", false, 0, "", "1",
         "Este produto está sem valor para venda. Escolha outro produto."},
        {"desconto acima", false, 7.9, "5", "1", "Desconto não permitido."},
        {"desconto no limite", false, 7.9, "4", "1", nullptr},
        {"promoção", true, 7.9, "", "1", nullptr},
        {"quantidade zero", false, 7.9, "", "0", "A quantidade deve ser maior que zero!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from promocao"});
        if (c.promocao)
            Promocao();
        ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = :0 where precoprocod = "
                                  "102"),
                   c.preco);
        TScriptedDialogs dialogs;
        TFormPVAprov &tela = NovoComCliente();
        Digita(tela, TFixtureVendas::ProdutoIPI);
        if (&c == casos) {
            // A minus sign typed on the quantity is refused aloud, never dropped in silence.
            RespondeMensagemContendo(dialogs,
                                     QStringLiteral("Não é permitido informar valor negativo."));
            QChar menos = u'-';
            tela.EditQtde->OnKeyPress(tela.EditQtde, menos);
            EXPECT_TRUE(menos.isNull());
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        if (c.preco == 0) {
            EXPECT_EQ(tela.EditDesconto->Text(), QStringLiteral("0,00"));
        }
        if (*c.desconto) {
            tela.EditDesconto->SetText(QString::fromLatin1(c.desconto));
            tela.EditDescontoExit(tela.EditDesconto);
        }
        if (c.texto)
            RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
        Enter(tela, c.qtde);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), c.texto ? 0 : 1);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        tela.QueryPV->Cancel();
    }
}

// A product already in the order offers alter (its quantity comes back), delete (count, value
// and weight lowered) or cancel; the grid's double click asks the same. With
// conftravaprodutosemestoque 'S' a product without availability cannot be entered on
// "Aprovado" and can on "Pendente".
TEST_F(FormPVAprovItensTest, ItemRepetidoEEstoque)
{
    TScriptedDialogs dialogs;
    Executa({"update uve_base set uvepesobruto = 2 where uvecod = 1021",
             "update uve_base set uvepesobruto = 0 where uvecod = 1011"});
    TFormPVAprov &tela = NovoComCliente();
    Digita(tela, TFixtureVendas::ProdutoIPI);
    Enter(tela, "3");
    Digita(tela, TFixtureVendas::ProdutoSemGrupo);
    Enter(tela, "1");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);
    TQuery &pv = *tela.QueryPV;
    const double total = Campo(pv, "pvvt");

    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    Digita(tela, TFixtureVendas::ProdutoIPI);
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("3"));
    EXPECT_EQ(tela.EditValorVenda->Text(), QStringLiteral("7,90"));
    tela.LimpaItem();

    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrCancel);
    tela.QueryPVI->Locate(QStringLiteral("pviprocod"), TFixtureVendas::ProdutoIPI);
    tela.DBGridItensDblClick(tela.DBGridItens);
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());

    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(tela, TFixtureVendas::ProdutoIPI);
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_NEAR(Campo(pv, "pvvt"), total - 3 * 7.9, 0.005);
    EXPECT_DOUBLE_EQ(tela.PesoTotal, 0);
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Executa({"update conf set conftravaprodutosemestoque = 'S'",
             "update est set estqtde = 0 where estprocod = 102"});
    for (int situacao : {0, 1}) {
        SCOPED_TRACE(situacao);
        tela.RadioGroupSituacao->SetItemIndex(situacao);
        if (situacao == 0)
            RespondeMensagemContendo(dialogs, QStringLiteral("Não existe estoque deste produto."));
        Digita(tela, TFixtureVendas::ProdutoIPI);
        EXPECT_EQ(tela.EditValor->Text().isEmpty(), situacao == 0);
        EXPECT_EQ(tela.EditProCod->Text().isEmpty(), situacao == 0);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        tela.LimpaItem();
    }
}

// The product list binds nothing but its pattern: the representative chosen with a product list
// sees only his products (every sold packaging), promotions flagged; leaving the item group clears
// the entry and leaves the header rows closed once the order has lines; the price explanation asks
// for what is missing, then explains with channel "TL".
TEST_F(FormPVAprovItensTest, ListaRestricaoEExplicacaoDoPreco)
{
    TScriptedDialogs dialogs;
    Executa({"insert into rcapro (rcaprorcaparcod, rcaproprocod) values (10, 102), (10, 100)"});
    Promocao();
    TFormPVAprov &tela = NovoComCliente();
    tela.RestricaoProdutoRCA = TFixtureVendas::Vendedor;
    QStringList listados;
    dialogs.AnswerForm("TFormL4", [&listados](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL4 &>(form);
        TQuery &q = *lista.Consulta();
        for (q.First(); !q.Eof(); q.Next())
            listados << q.Fields(1).AsString() + QLatin1Char(':') +
                            q.FieldByName(QStringLiteral("Tem_Promocao")).AsString();
        EXPECT_TRUE(q.Locate(QStringLiteral("Embalagem"), 1021));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    tela.bbProClick(tela.bbPro);
    listados.sort();
    EXPECT_EQ(listados, QStringList({"1001:S", "1002:S", "1003:S", "1021:S"}));
    EXPECT_EQ(tela.EditProCod->Text(), QStringLiteral("102"));
    EXPECT_EQ(tela.EditUveCod->Text(), QStringLiteral("1021"));

    dialogs.AnswerForm("TFormDuvida", mrOk);
    tela.bbDuvida->Click();
    Enter(tela, "2");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    RespondeMensagemContendo(dialogs, QStringLiteral("Selecione o Produto."));
    tela.bbDuvida->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    tela.EditProCod->SetText(QStringLiteral("100"));
    tela.GroupBoxItensExit();
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_FALSE(tela.PanelCliente->isEnabled());
    tela.PageControl1->SetActivePage(tela.tsItens);
    SalvaImagem(tela, QStringLiteral("FormPVAprovItensDigitados.png"));
}

namespace {

// The approver's save on the screen: stock of product 100 (packaging 1001, multiplier 1) set by
// each test, a margin the fixture's lines pass, the fixture's operation sold to persons.
class FormPVAprovGravacaoTest : public FormPVAprovRevisaoTest
{
protected:
    void SetUp() override
    {
        FormPVAprovRevisaoTest::SetUp();
        Executa({"delete from pvs",
                 "update est set estqtderes = 0, estqtdebloq = 0, estqtdepend "
                 "= 0, estqtdediverg = 0",
                 "update rca set rcamargempedido = 50",
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S') on "
                 "conflict (eolempparcod, eolopnfcod) do update set eol_vende_cpf = 'S'",
                 "update opnf set opnfsta = 'G', opnftopnfcod = 'VE' where opnfcod = 1",
                 "update cli set clibloqauto = 'N' where cliparcod = 20"});
    }

    static void Estoque(double qtde)
    {
        ExecutaSQL(QStringLiteral("update est set estqtde = :0 where estprocod = 100 and "
                                  "estempparcod = 1"),
                   qtde);
    }

    static double Reserva()
    {
        return Numero(QStringLiteral("select estqtderes from est where estprocod = 100 and "
                                     "estempparcod = 1"));
    }

    static QString Historico(int pvcod)
    {
        return Texto(QStringLiteral("select string_agg(pvspvsta || ':' || pvsobs || ':' || "
                                    "case when pvsdhf is null then 'aberto' else 'fechado' end, "
                                    "',' order by pvscod) from pvs where pvspvcod = :0"),
                     pvcod);
    }

    // "&Gravar" with the decision (0 approved, 1 pending, 2 rejected); the messages expected.
    static void Grava(TFormPVAprov &tela, int situacao, const QStringList &textos)
    {
        TScriptedDialogs dialogs;
        for (const QString &t : textos)
            RespondeMensagemContendo(dialogs, t);
        tela.RadioGroupSituacao->SetItemIndex(situacao);
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0)
            << dialogs.Shown().join(" | ").toStdString() << " estado " << tela.QueryPV->State()
            << " situacao " << situacao << " anterior " << tela.StatusAnterior.toStdString();
    }
};

} // namespace

// The status written for each decision and status before the alteration.
TEST(StatusAprovacao, TabelaDeDecisoes)
{
    const std::tuple<int, const char *, int, const char *> casos[] = {
        {1, "AA", 3, "AP"}, {1, "", 0, "AP"},   {2, "AA", 3, "RJ"}, {2, "AP", 0, "RJ"},
        {0, "AA", 0, "AA"}, {0, "MP", 0, "AA"}, {0, "FN", 0, "AA"}, {0, "AP", 2, "AA"},
        {0, "AP", 0, "RE"}, {0, "RJ", 1, "AA"}, {0, "RE", 0, "RE"}, {0, "", 0, "RE"},
    };
    for (const auto &[situacao, anterior, atendidos, esperado] : casos)
        EXPECT_EQ(StatusAprovacao(situacao, QString::fromLatin1(anterior), atendidos),
                  QString::fromLatin1(esperado))
            << situacao << anterior << atendidos;
}

// The margin counts the lines' values: 100 units at 1 % under list and one unit at 20 % under
// stay within 5 %; counted by unit prices (the two lines alike) they would not.
TEST(MargemPedidoAprov, PorValorDasLinhas)
{
    const std::vector<TLinhaAprov> emVolume = {{1, "", 100, 0, 10, 9.9}, {2, "", 1, 0, 10, 8}};
    EXPECT_LT(MargemPedidoAprov(emVolume), 5);
    EXPECT_NEAR(MargemPedidoAprov(emVolume), (1010.0 - 998) / 998 * 100, 1e-9);
    EXPECT_GT(MargemPedidoAprov({{1, "", 1, 0, 10, 9.9}, {2, "", 1, 0, 10, 8}}), 5);
    EXPECT_EQ(MargemPedidoAprov({{1, "", 3, 0, 10, 0}}), 0);
    EXPECT_LT(MargemPedidoAprov({{1, "", 1, 0, 10, 11}}), 0);
}

// Approving a pending order as the stock allows: whole, in part (the cut report instead of the
// success), nothing (refused), and under an operation "C" (whole, nothing reserved). The open
// pending period is closed and the approval's row written; the kept reservation ends equal to
// its recount.
TEST_F(FormPVAprovGravacaoTest, AprovacaoConformeEstoque)
{
    struct Caso
    {
        const char *nome;
        double estoque;
        const char *opnfsta;
        const char *status;
        double atendida;
        double reserva;
        const char *historico;
        bool relatorio;
    };
    const Caso casos[] = {
        {"inteiro", 50, "G", "AA", 5, 5,
         "AP:Pedido Aceito Pendente:fechado,AA:Pedido Aceito e Aprovado:aberto", false},
        {"parte", 3, "G", "AA", 3, 3,
         "AP:Pedido Aceito Pendente:fechado,AA:Pedido Aceito e Aprovado:aberto", true},
        {"nada", 0, "G", "RE", 0, 0, "AP:Pedido Aceito Pendente:fechado,RE:Pedido Recusado:aberto",
         true},
        {"operação C", 0, "C", "AA", 5, 0,
         "AP:Pedido Aceito Pendente:fechado,AA:Pedido Aceito e Aprovado:aberto", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Estoque(c.estoque);
        ExecutaSQL(QStringLiteral("update est set estqtdecont = 100 where estprocod = 100"));
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = :0 where opnfcod = 1"),
                   QString::fromLatin1(c.opnfsta));
        int pvcod = 0;
        TFormPVAprov &tela = Altera({{100, 1001, 5, 10, 10}}, &pvcod);
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                  "pvspvsta, pvsdhi, pvsobs) values (1, :0, 30, 'AP', now(), "
                                  "'Pedido Aceito Pendente')"),
                   pvcod);
        QStringList textos =
            QString::fromLatin1(c.status) == QLatin1String("RE")
                ? QStringList{QStringLiteral("Nenhum item foi atendido. Pedido recusado.")}
            : c.relatorio ? QStringList{}
                          : QStringList{QStringLiteral("Pedido gravado com sucesso.")};
        Grava(tela, 0, textos);
        EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                  QString::fromLatin1(c.status));
        EXPECT_EQ(Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0"), pvcod),
                  c.atendida);
        EXPECT_EQ(Historico(pvcod), QString::fromUtf8(c.historico));
        EXPECT_EQ(Marca(pvcod), 0);
        EXPECT_EQ(tela.MemoCorte->isVisibleTo(&tela), c.relatorio);
        if (c.relatorio) {
            const QString relatorio = tela.MemoCorte->Text();
            EXPECT_TRUE(relatorio.contains(QStringLiteral("Valor Atendido : ")))
                << relatorio.toStdString();
            EXPECT_TRUE(relatorio.contains(QStringLiteral("100       ")))
                << relatorio.toStdString();
            EXPECT_EQ(relatorio.contains(QStringLiteral("Pedido Recusado.")), c.atendida == 0);
            if (c.atendida == 3)
                SalvaImagem(tela, QStringLiteral("FormPVAprovCorte.png"));
        }
        EXPECT_EQ(Reserva(), c.reserva);
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100])"));
        EXPECT_EQ(Reserva(), c.reserva);
        Executa({"update est set estqtderes = 0", "delete from pvs", "delete from pvi",
                 "delete from pv"});
    }
}

// Two packagings of one product take from one pool: 10 units free, a bundle of 6 and 6 single
// units ordered. The bundle is served what the free units make of it less the units the single
// line asks (2/3 of a bundle, 4 units); the single units then see what the bundle took in this
// pass, not what it asked, and take the 6 left: the whole pool served, never more.
TEST_F(FormPVAprovGravacaoTest, DuasEmbalagensDoMesmoProdutoUmSoEstoque)
{
    Estoque(10);
    int pvcod = 0;
    TFormPVAprov &tela = Altera({{100, 1002, 1, 60, 60, 6}, {100, 1001, 6, 10, 10}}, &pvcod);
    Grava(tela, 0, {});
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_NEAR(Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0 and "
                                      "pviuvecod = 1002"),
                       pvcod),
                2.0 / 3, 1e-9);
    EXPECT_NEAR(Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0 and "
                                      "pviuvecod = 1001"),
                       pvcod),
                6, 1e-9);
    EXPECT_NEAR(Reserva(), 10, 1e-9);
    Executa(
        {"update est set estqtderes = 0", "delete from pvs", "delete from pvi", "delete from pv"});
}

// "Pendente" and "Rejeitado" write their row once; re-approving an approved order writes no
// history and moves the kept reservation by the line's change; the representative equal to the
// alternative and a discount beyond the representative's margin stop every decision.
TEST_F(FormPVAprovGravacaoTest, HistoricoUnicoEReaprovacao)
{
    Estoque(50);
    int pvcod = 0;
    for (int vez = 0; vez < 2; ++vez) {
        TFormPVAprov &tela = Altera({{100, 1001, 5, 10, 10}}, &pvcod);
        if (vez == 1)
            ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                      "pvspvsta, pvsdhi, pvsobs) values (1, :0, 30, 'RJ', now(), "
                                      "'Pedido Rejeitado!'), (1, :0, 30, 'AP', now(), 'X')"),
                       pvcod);
        Grava(tela, vez == 0 ? 1 : 2, {QStringLiteral("Pedido gravado com sucesso.")});
        if (vez == 0) {
            EXPECT_EQ(Historico(pvcod), QStringLiteral("AP:Pedido Aceito Pendente:aberto"));
            // Pending again: still one row.
            tela.tbAlterar->Click();
            Grava(tela, 1, {QStringLiteral("Pedido gravado com sucesso.")});
            EXPECT_EQ(Historico(pvcod), QStringLiteral("AP:Pedido Aceito Pendente:aberto"));
        } else {
            EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                      QStringLiteral("RJ"));
            EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvs where pvspvcod = :0 and "
                                            "pvspvsta = 'RJ'"),
                             pvcod),
                      1);
        }
        Executa({"delete from pvs"});
    }
    EXPECT_EQ(Reserva(), 0);

    // An approved order holding 5 re-approved with 3: no history, 2 released.
    TFormPVAprov &tela = Altera({{100, 1001, 5, 10, 10}}, &pvcod);
    Grava(tela, 0, {QStringLiteral("Pedido gravado com sucesso.")});
    ASSERT_EQ(Reserva(), 5);
    Executa({"delete from pvs"});
    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_EQ(tela.StatusAnterior, QStringLiteral("AA"));
    tela.QueryPVI->First();
    tela.QueryPVI->Edit();
    tela.QueryPVI->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(3);
    tela.QueryPVI->Post();
    tela.QueryPV->FieldByName(QStringLiteral("pvvt")).SetAsFloat(30);
    Grava(tela, 0, {QStringLiteral("Pedido gravado com sucesso.")});
    EXPECT_EQ(Reserva(), 3);
    EXPECT_EQ(Historico(pvcod), QString());

    // The stops: nothing written, the order in edit.
    struct Parada
    {
        int margem;
        int alternativo;
        int situacao;
        const char *texto;
    };
    const char *margem = "Esse desconto não é permitido devido a margem de pedido deste esse "
                         "R.C.A. .";
    const Parada paradas[] = {
        {5, 0, 0, margem},
        {5, 0, 1, margem},
        {5, 0, 2, margem},
        {50, 10, 0, "O RCA Principal não pode ser igual ao RCA Alternativo ."},
    };
    for (const Parada &p : paradas) {
        SCOPED_TRACE(p.texto);
        ExecutaSQL(QStringLiteral("update rca set rcamargempedido = :0"), p.margem);
        TFormPVAprov &t = Altera({{100, 1001, 2, 10, 8}}, &pvcod);
        if (p.alternativo)
            t.QueryPV->FieldByName(QStringLiteral("pvrcaaltparcod")).SetAsInteger(p.alternativo);
        Grava(t, p.situacao, {QString::fromUtf8(p.texto)});
        EXPECT_EQ(t.QueryPV->State(), dsEdit);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                  QStringLiteral("AP"));
        EXPECT_EQ(Historico(pvcod), QString());
        t.QueryPV->Cancel();
    }
}

// A new order typed on the screen takes its code from the company's series, its supervisor from
// the representative, its sales area and client group from the client.
TEST_F(FormPVAprovGravacaoTest, NovoPedidoGravado)
{
    Estoque(50);
    Executa({"insert into par (parcod, pardes) values (33, 'SUPERVISORA DINA') on conflict do "
             "nothing",
             "insert into supervisor (sup_parcod) values (33) on conflict do nothing",
             "insert into area_venda (av_codigo, av_descricao) values (7, 'NORTE') on conflict do "
             "nothing",
             "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (8, 'REDE', "
             "'RD') on conflict do nothing",
             "update rca set rcasupparcod = 33 where rcaparcod = 10",
             "update cli set cli_av_codigo = 7, cli_cg_codigo = 8 where cliparcod = 20",
             "select f_criar_series_empresa(1) where not exists (select 1 from pg_sequences "
             "where sequencename = 'seq_pv1')"});
    const int esperado = Numero(QStringLiteral(
        "select case when is_called then last_value + 1 else last_value end from seq_pv1"));
    TFormPVAprov &tela = Novo();
    TQuery &pv = *tela.QueryPV;
    pv.FieldByName(QStringLiteral("pvtccod")).SetAsInteger(TFixtureVendas::TipoCobranca);
    if (!tela.QueryPVI->Active())
        tela.QueryPVI->Open();
    tela.QueryPVI->Append();
    for (const auto &[campo, valor] :
         std::initializer_list<std::pair<const char *, double>>{{"pviprocod", 100},
                                                                {"pviuvessegcod", 1001},
                                                                {"pviuvemult", 1},
                                                                {"pviqtde", 4},
                                                                {"pvivv", 10},
                                                                {"pvivvate", 10}})
        tela.QueryPVI->FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    tela.QueryPVI->Post();
    pv.FieldByName(QStringLiteral("pvvt")).SetAsFloat(40);
    Grava(tela, 1, {QStringLiteral("Pedido gravado com sucesso.")});
    EXPECT_EQ(pv.State(), dsBrowse);
    const int pvcod = pv.FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(pvcod, esperado);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvsta, pvsupparcod, pv_av_codigo, "
                                   "pv_cg_codigo, pvqtdetitensate) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AP:33:7:8:0"));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod), 1);
    EXPECT_EQ(Historico(pvcod), QStringLiteral("AP:Pedido Aceito Pendente:aberto"));
}

// A write that fails inside the transaction is shown; nothing is written (the client's automatic
// block neither), the order stays in edit with its mark; the retry writes it once.
TEST_F(FormPVAprovGravacaoTest, FalhaNaTransacaoMantemOPedido)
{
    Estoque(50);
    Executa({"create or replace function pg_temp.falha_pvs() returns trigger language plpgsql as "
             "$$ begin if current_setting('orvalek.teste_falha', true) = 'S' then raise "
             "exception 'falha forcada'; end if; return new; end $$",
             "create trigger falha_pvs before insert on pvs for each row execute function "
             "pg_temp.falha_pvs()",
             "select set_config('orvalek.teste_falha', 'S', false)"});
    int pvcod = 0;
    TFormPVAprov &tela = Altera({{100, 1001, 5, 10, 10}}, &pvcod);
    Grava(tela, 0, {QStringLiteral("falha forcada")});
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_EQ(Marca(pvcod), Usuario);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ':' || clibloqauto from pv join cli on "
                                   "cliparcod = pvcliparcod where pvcod = :0"),
                    pvcod),
              QStringLiteral("AP:N"));
    EXPECT_EQ(Reserva(), 0);
    ExecutaSQL(QStringLiteral("select set_config('orvalek.teste_falha', 'N', false)"));
    Grava(tela, 0, {QStringLiteral("Pedido gravado com sucesso.")});
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ':' || clibloqauto from pv join cli on "
                                   "cliparcod = pvcliparcod where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA:S"));
    EXPECT_EQ(Historico(pvcod), QStringLiteral("AA:Pedido Aceito e Aprovado:aberto"));
    EXPECT_EQ(Reserva(), 5);
    Executa({"drop trigger falha_pvs on pvs"});
}

namespace {

constexpr int BarreiraAprovacao = 7162;

// One workstation of the two-station approval test, run by it as a child process of this
// program on its database: the screen loads the order ORVALEK_ESTACAO_PEDIDO as user
// ORVALEK_ESTACAO_USUARIO, waits at the barrier, then alters it, holds it for
// ORVALEK_ESTACAO_ESPERA milliseconds and approves it; prints "RESULTADO:" with the screen's
// state after each step and the messages it showed.
TEST(FormPVAprovEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    ConectaEstacaoVendas(banco);
    ReiniciaSessao();
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_USUARIO");
    const int pvcod = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO");
    TScriptedDialogs dialogs;
    QStringList mensagens;
    for (int i = 0; i < 4; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
            mensagens << mens.DialogText().simplified();
            return mrYes;
        });
    auto *tela = new TFormPVAprov;
    tela->DoCreate();
    tela->AbrePedido(pvcod, TFixtureVendas::Empresa);
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraAprovacao);
    tela->tbAlterarClick(tela->tbAlterar);
    QString resultado = tela->Editando() ? QStringLiteral("alterou") : QStringLiteral("recusou");
    if (tela->Editando()) {
        QThread::msleep(qEnvironmentVariableIntValue("ORVALEK_ESTACAO_ESPERA"));
        tela->RadioGroupSituacao->SetItemIndex(0);
        tela->tbGravarClick(tela->tbGravar);
        resultado += tela->Editando() ? QStringLiteral(",em edição") : QStringLiteral(",gravou");
        if (tela->MemoCorte->isVisibleTo(tela))
            resultado += QStringLiteral(",corte ") + tela->MemoCorte->Text().simplified();
    }
    estacoes_teste::InformaResultado(resultado + QLatin1Char('|') +
                                     mensagens.join(QLatin1Char('|')));
    if (tela->Editando())
        tela->QueryPV->Cancel();
    delete tela;
}

} // namespace

// Two workstations (two processes, each with its own shared connection) approving at the same
// moment: two pending orders of 5 units each over the last 8 in stock are served 5 and 3 — the
// second cut under the stock lock, nothing reserved twice; the same order approved on both is
// altered by one, refused to the other with the holder's name, and written once with one
// approval row in its history.
TEST_F(FormPVAprovGravacaoTest, DuasEstacoesAprovando)
{
    Estoque(8);
    // Credit enough for both orders whichever is checked first.
    Executa({"update cli set clilim = 100000 where cliparcod = 20"});
    const auto estacao = [](int pvcod, int usuario, int espera) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pvcod)},
            {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(usuario)},
            {QStringLiteral("ORVALEK_ESTACAO_ESPERA"), QString::number(espera)}};
    };
    const auto pendente = [](int linhas) {
        const int pvcod = PedidoAprov("AP");
        ExecutaSQL(QStringLiteral("update pv set pvppcod = 1, pvvt = :0 where pvcod = :1"),
                   VarArrayOf({10.0 * linhas, pvcod}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivv, pvivvate) values (1, :0, 1, 100, 1001, 1, :1, 0, 0, 10, "
                                  "10)"),
                   VarArrayOf({pvcod, linhas}));
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                  "pvspvsta, pvsdhi, pvsobs) values (1, :0, 30, 'AP', now(), "
                                  "'Pedido Aceito Pendente')"),
                   pvcod);
        return pvcod;
    };
    const int primeiro = pendente(5);
    const int segundo = pendente(5);
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormPVAprovEstacao.Estacao"), BarreiraAprovacao,
        {estacao(primeiro, Usuario, 0), estacao(segundo, OutroUsuario, 0)});
    ASSERT_EQ(resultados.size(), 2);
    // One served whole (the success), the other cut (the report instead).
    QStringList desfechos;
    for (const QString &r : resultados) {
        EXPECT_TRUE(r.startsWith(QStringLiteral("alterou,gravou"))) << r.toStdString();
        desfechos << (r.contains(QStringLiteral("Pedido gravado com sucesso.")) ? "sucesso"
                      : r.contains(QStringLiteral(",corte "))                   ? "corte"
                                                                                : r);
    }
    desfechos.sort();
    EXPECT_EQ(desfechos, QStringList({"corte", "sucesso"}));
    QList<double> atendidas;
    for (int pvcod : {primeiro, segundo}) {
        atendidas << Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0"),
                            pvcod);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                  QStringLiteral("AA"));
    }
    std::sort(atendidas.begin(), atendidas.end());
    EXPECT_EQ(atendidas, QList<double>({3, 5}));
    EXPECT_EQ(Reserva(), 8);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100])"));
    EXPECT_EQ(Reserva(), 8);

    // The same order on both workstations.
    Estoque(50);
    Executa({"update est set estqtderes = 0"});
    const int mesmo = pendente(2);
    const QStringList disputa = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormPVAprovEstacao.Estacao"), BarreiraAprovacao,
        {estacao(mesmo, Usuario, 700), estacao(mesmo, OutroUsuario, 700)});
    ASSERT_EQ(disputa.size(), 2);
    const int venceu = disputa[0].startsWith(QStringLiteral("alterou")) ? 0 : 1;
    EXPECT_TRUE(disputa[venceu].startsWith(QStringLiteral("alterou,gravou|")) &&
                disputa[venceu].contains(QStringLiteral("Pedido gravado com sucesso.")))
        << disputa[venceu].toStdString();
    const QString holder =
        venceu == 0 ? QStringLiteral("VENDEDORA ANA") : QStringLiteral("OPERADOR BETO");
    EXPECT_TRUE(disputa[1 - venceu].startsWith(QStringLiteral("recusou|")) &&
                disputa[1 - venceu].contains(holder))
        << disputa[1 - venceu].toStdString();
    EXPECT_EQ(
        Historico(mesmo),
        QStringLiteral("AP:Pedido Aceito Pendente:fechado,AA:Pedido Aceito e Aprovado:aberto"));
    EXPECT_EQ(Marca(mesmo), 0);
    EXPECT_EQ(Reserva(), 2);
}
