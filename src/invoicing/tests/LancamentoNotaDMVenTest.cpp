// The invoice posting of the sales data module, driven as the invoicing routines drive it: the
// header, items and context filled, QueryNF posted inside the caller's transaction, then
// committed; everything read back from the database.
#include "LancamentoNotaTestSupport.h"
#include "platform/ui/ToolBar.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace faturamento_teste;

namespace {

class LancamentoNotaTest : public LancamentoNotaBase
{
};

} // namespace

// Plan charges: three terms and an other charge of 2,00 add 6,00 to the total and to the other
// expenses (shared over the items); the bank-slip charge only for a "BO" collection type; the
// client's own terms win over the plan's; freight and insurance go to their columns and to the
// items by value. Each case read back from the invoice and its title.
TEST_F(LancamentoNotaTest, AcrescimosDoPlanoCobrancaFreteESeguro)
{
    struct Caso
    {
        const char *nome;
        int cobranca;
        bool prazosCliente;
        double frete, seguro;
        double nfvc, nfvodesp;
        int parcelas;
    } casos[] = {
        {"tres prazos, outra despesa", CobrancaCarteira, false, 0, 0, 106, 6, 3},
        {"boleto soma a taxa", CobrancaBoleto, false, 0, 0, 110.5, 10.5, 3},
        {"prazos do cliente", CobrancaCarteira, true, 0, 0, 104, 4, 2},
        {"frete e seguro", CobrancaCarteira, false, 10, 4, 120, 6, 3},
    };
    int numero = 500;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("delete from clipp"));
        if (c.prazosCliente)
            ExecutaSQL(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clipptipo, "
                                      "clippparc) values (:0, :1, '1', '15;45')"),
                       VarArrayOf({Cliente, Plano}));
        TContextoFaturamento ctx = Contexto();
        ctx.TipoCobrancaFaturamento = c.cobranca;
        ctx.FreteFaturamento = c.frete;
        ctx.SeguroFaturamento = c.seguro;
        const int pedido = Pedido(800 + numero, {{10, 4, 10}, {11, 6, 10}});
        const int nfcod = Lanca(++numero, ctx, {{pedido, 10, 4, 10, 40}, {pedido, 11, 6, 10, 60}});
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvc from nf where nfcod = :0"), nfcod),
                         c.nfvc);
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvodesp from nf where nfcod = :0"), nfcod),
                         c.nfvodesp);
        EXPECT_DOUBLE_EQ(
            Numero(QStringLiteral("select sum(nfivdesprat) from nfi where nfinfcod = :0"), nfcod),
            c.nfvodesp);
        EXPECT_EQ(
            Texto(QStringLiteral("select nfvf || '/' || nfvs from nf where nfcod = :0"), nfcod),
            QStringLiteral("%1.00/%2.00").arg(c.frete).arg(c.seguro));
        // Freight by the item's share of the goods: 40 % and 60 %.
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfi_frete from nfi where nfinfcod = :0 "
                                               "and nfipprocod = 11"),
                                nfcod),
                         c.frete * 0.6);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg join cpr on cprpgcprcod = "
                                         "cprcod and cprpgcprempparcod = cprempparcod where "
                                         "cprdocnum = :0"),
                          numero),
                  c.parcelas);
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(cprpgv) from cprpg join cpr on "
                                               "cprpgcprcod = cprcod where cprdocnum = :0"),
                                numero),
                         c.nfvc);
        EXPECT_EQ(Inteiro(QStringLiteral("select nftccod from nf where nfcod = :0"), nfcod),
                  c.cobranca);
    }
}

// Titles: with both effectivation flags every instalment is "E" with its document ("LA"
// status row, link in cde); with either clear, "A" and no document. Due dates count from the
// issue date, or the dispatch date with FaturarDataSaida, and move off weekends only with
// ParcelaDiaSemana.
TEST_F(LancamentoNotaTest, TitulosVencimentosEEfetivacao)
{
    struct Caso
    {
        const char *nome;
        bool efetivar, permitida, diaSemana, dataSaida;
        const char *status;
        int documentos;
        const char *vencimentos;
    } casos[] = {
        // issued Friday 2024-03-01, dispatched Monday 2024-03-04; terms 30;60;90
        {"efetiva", true, true, false, false, "E,E,E", 3, "2024-03-31,2024-04-30,2024-05-30"},
        {"sem permissao", true, false, false, false, "A,A,A", 0,
         "2024-03-31,2024-04-30,2024-05-30"},
        {"sem efetivar", false, true, true, false, "A,A,A", 0, "2024-04-01,2024-04-30,2024-05-30"},
        {"data de saida", false, false, false, true, "A,A,A", 0,
         "2024-04-03,2024-05-03,2024-06-02"},
    };
    int numero = 600;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TContextoFaturamento ctx = Contexto();
        ctx.EfetivarAutomatico = c.efetivar;
        ctx.EfetivacaoAutomaticaPermitida = c.permitida;
        ctx.ParcelaDiaSemana = c.diaSemana;
        ctx.FaturarDataSaida = c.dataSaida;
        const int pedido = Pedido(800 + numero, {{10, 3, 10}});
        Lanca(++numero, ctx, {{pedido, 10, 3, 10, 30}});
        const QString onde = QStringLiteral(" from cprpg join cpr on cprpgcprcod = cprcod and "
                                            "cprpgcprempparcod = cprempparcod where cprdocnum = "
                                            ":0");
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, ',' order by cprpgcod)") + onde,
                        numero),
                  QString::fromLatin1(c.status));
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgdvenc::text, ',' order by "
                                       "cprpgcod)") +
                            onde,
                        numero),
                  QString::fromLatin1(c.vencimentos));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde join doc on cdedoccod = doccod "
                                         "join docs on docsdoccod = doccod and docsdocsta = 'LA' "
                                         "where docnum like :0"),
                          QStringLiteral("%1-%").arg(numero)),
                  c.documentos);
    }
}

// One invoice of two orders, one product on two lines of the first order: every order is
// marked invoiced with one "FT" status row (a second posting for an already invoiced order adds
// none); the two lines stay two items with their own values; the stock leaves by the
// operation's status; the state history has one "FT" row; every item is complete for the
// electronic invoice.
TEST_F(LancamentoNotaTest, PedidosFaturadosItensEEstoque)
{
    const int p1 = Pedido(901, {{10, 2, 10}, {10, 3, 12}});
    const int p2 = Pedido(902, {{11, 5, 10}});
    const int nfcod =
        Lanca(701, Contexto(), {{p1, 10, 2, 10, 20}, {p1, 10, 3, 12, 36}, {p2, 11, 5, 10, 50}});
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvsta, ',' order by pvcod) from pv where "
                                   "pvcod in (901, 902)")),
              QStringLiteral("FT,FT"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pvs where pvspvsta = 'FT' and "
                                     "pvspvcod in (901, 902)")),
              2);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiqtde || '=' || nfivt, ';' order by "
                                   "nfiseq) from nfi where nfinfcod = :0"),
                    nfcod),
              QStringLiteral("2=20.0000;3=36.0000;5=50.0000"));
    // Operation "GC": both stocks, the reservation of the attended quantity given back.
    EXPECT_EQ(Estoque(10), 995);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 995);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvdoccod = :0"), nfcod),
              3);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfs where nfsnfnum = 701 and "
                                     "nfsnfsta = 'FT'")),
              1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0 and "
                                     "(nfivlunit is null or nfivlpis is null)"),
                      nfcod),
              0);
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from nfe where nfenfcod = :0"), nfcod));

    // The same order on a further invoice: no second status row.
    Lanca(702, Contexto(), {{p2, 11, 1, 10, 10}});
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pvs where pvspvsta = 'FT' and "
                                     "pvspvcod = 902")),
              1);
}

// A screen subscribed to the invoices sees the items and lots of the invoice it is on, and its
// stock-reversal button only while there is one; without a subscriber the items stay as the
// caller opened them.
TEST_F(LancamentoNotaTest, TelaInscritaSegueItensDaNota)
{
    Lanca(711, Contexto(), {{Pedido(911, {{10, 2, 10}}), 10, 2, 10, 20}});
    Lanca(712, Contexto(),
          {{Pedido(912, {{10, 1, 10}, {11, 1, 10}}), 10, 1, 10, 10}, {912, 11, 1, 10, 10}});
    const auto abreNota = [this](int numero) {
        dm_->QueryNF->Close();
        dm_->QueryNF->Params().SetValues(
            VarArrayOf({numero, QStringLiteral("1"), Cliente, Empresa}));
        dm_->QueryNF->Open();
    };
    const auto itens = [this] {
        return QStringLiteral("%1:%2")
            .arg(dm_->QueryNFI->Params()[0].Value().AsString())
            .arg(dm_->QueryNFI->Active() ? dm_->QueryNFI->RecordCount() : -1);
    };
    dm_->QueryNFI->Close();
    abreNota(711);
    EXPECT_FALSE(dm_->QueryNFI->Active());

    auto tela = std::make_unique<TForm>();
    auto *estorno = new TToolButton(tela.get());
    estorno->setObjectName(QStringLiteral("tbEst"));
    dm_->InscreveTela(dm_->QueryNF, tela.get(), false, false, false);
    abreNota(712);
    EXPECT_EQ(itens(), QStringLiteral("712:2"));
    EXPECT_EQ(dm_->QueryNFILote->Params()[0].Value().AsInteger(), 712);
    EXPECT_EQ(dm_->QueryNFILote->Params()[3].Value().AsInteger(), Empresa);
    EXPECT_TRUE(dm_->QueryNFILote->Active());
    EXPECT_TRUE(estorno->isEnabled());
    // The item's description: its product, the product's brand and its packaging.
    ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (7401, 'MARCA "
                              "BOA') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update pro set promarcascod = 7401 where procod = 10"));
    abreNota(711);
    EXPECT_EQ(itens(), QStringLiteral("711:1"));
    EXPECT_EQ(dm_->QueryNFI->FieldByName(QStringLiteral("ProDes")).AsString(),
              QStringLiteral("PRODUTO 10 MARCA BOA EMB 1"));
    abreNota(799);
    EXPECT_FALSE(estorno->isEnabled());
    dm_->CancelaInscricaoTela(dm_->QueryNF, tela.get());
}

// Stock by the operation's status: "C" the accounting stock only, "G" the managerial stock with
// reservation and divergence, another status nothing.
TEST_F(LancamentoNotaTest, EstoquePorStatusDaOperacao)
{
    struct Caso
    {
        const char *status;
        double estqtde, estqtdecont, estqtdediverg;
    } casos[] = {
        {"C", 1000, 996, 0}, {"G", 996, 1000, 1}, {"GC", 996, 996, 1}, {"X", 1000, 1000, 0}};
    int numero = 710;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        ExecutaSQL(QStringLiteral("update est set estqtde = 1000, estqtdecont = 1000, "
                                  "estqtdediverg = 0 where estprocod = 10"));
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = :0 where opnfcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.status), Venda}));
        // Five attended, four invoiced: one unit of divergence.
        const int pedido = Pedido(800 + numero, {{10, 5, 10}});
        Lanca(++numero, Contexto(), {{pedido, 10, 4, 10, 40}});
        EXPECT_EQ(Estoque(10), c.estqtde);
        EXPECT_EQ(Estoque(10, "estqtdecont"), c.estqtdecont);
        EXPECT_EQ(Estoque(10, "estqtdediverg"), c.estqtdediverg);
    }
}

// Invoiced orders leave the reservation whole, once: a line of a box of 12 invoiced in units, a
// line left off the invoice, an order invoiced again and an invoice that moves no stock all end
// with the reservation a full recount gives (nothing held by the invoiced orders).
TEST_F(LancamentoNotaTest, ReservaDoPedidoFaturado)
{
    auto reserva = [](int produto) { return Estoque(produto, "estqtderes"); };
    // Two boxes of 12 attended on product 10; product 11's line not on the invoice.
    const int p1 = Pedido(921, {{10, 2, 10}, {11, 3, 10}});
    ExecutaSQL(QStringLiteral("update pvi set pviuvemult = 12 where pvipvcod = :0 and pviprocod "
                              "= 10"),
               p1);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
    const int p2 = Pedido(922, {{10, 1, 10}});
    ASSERT_EQ(reserva(10), 25);
    ASSERT_EQ(reserva(11), 3);
    Lanca(721, Contexto(), {{p1, 10, 24, 10, 240}});
    EXPECT_EQ(reserva(10), 1);
    EXPECT_EQ(reserva(11), 0);
    // The order again on a further invoice: nothing released twice.
    Lanca(722, Contexto(), {{p1, 10, 1, 10, 10}});
    EXPECT_EQ(reserva(10), 1);
    // An operation that moves no stock still takes the order out of the reservation.
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'X' where opnfcod = :0"), Venda);
    Lanca(723, Contexto(), {{p2, 10, 1, 10, 10}});
    EXPECT_EQ(reserva(10), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa).AsInteger(),
              0);
}

// A sale of operation 214 whose order asks for it gets a remittance of operation 216, numbered
// by the operation's sequence, with the sale's model, items and the note text; any other
// operation's remittance is 270.
TEST_F(LancamentoNotaTest, RemessaSimples)
{
    struct Caso
    {
        int venda, remessa;
    } casos[] = {{214, 216}, {Venda, 270}};
    int numero = 720;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.venda);
        const int pedido = Pedido(800 + numero, {{10, 2, 10}});
        ExecutaSQL(QStringLiteral("update pv set pvacompanhamento = 'S' where pvcod = :0"), pedido);
        const int antes = Inteiro(QStringLiteral("select elnfnum from el where elempparcod = "
                                                 ":0 and ellaycod = :1"),
                                  VarArrayOf({Empresa, LayoutRemessa}));
        Lanca(++numero, Contexto(), {{pedido, 10, 2, 10, 20}}, c.venda);
        const Variant remessa = RetornaValorSQL(
            QStringLiteral("select nfcod, nfnum, nfserie, nfmodelo, nfobs, nfvc from nf where "
                           "nfopnfcod = :0 order by nfcod desc limit 1"),
            c.remessa);
        ASSERT_GT(remessa[0].AsInteger(), 0);
        EXPECT_EQ(remessa[1].AsInteger(), antes + 1);
        EXPECT_EQ(remessa[2].AsString(), QStringLiteral("2"));
        EXPECT_EQ(remessa[3].AsString(), QStringLiteral("55"));
        EXPECT_EQ(remessa[4].AsString(),
                  QStringLiteral("Nota Fiscal de Simples Remessa Referente a Nota Fiscal "
                                 "Tributada de Venda \r\nNo.: %1 Data: 01/03/2024")
                      .arg(numero));
        EXPECT_DOUBLE_EQ(remessa[5].AsFloat(), 20);
        EXPECT_EQ(Texto(QStringLiteral("select nfigtcfopcod || '/' || nfivoutros || '/' || "
                                       "nfivbcicms from nfi where nfinfcod = :0"),
                        remessa[0]),
                  QStringLiteral("5949/20.0000/0.0000"));
    }
}

// A posting that fails leaves nothing in the database and the caches pending; tried again
// once the cause is mended it is written once, with its charges added once.
TEST_F(LancamentoNotaTest, FalhaNadaGravadoERepeticaoSemDobrarAcrescimos)
{
    // A plan kind that gives no instalments: a title with nothing to collect is refused.
    ExecutaSQL(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clipptipo, "
                              "clippparc) values (:0, :1, '2', '30;60;90')"),
               VarArrayOf({Cliente, Plano}));
    const int pedido = Pedido(950, {{10, 4, 10}});
    TDMVen &dm = Prepara(730, Contexto(), {{pedido, 10, 4, 10, 40}});
    {
        TEscopoTransacao transacao;
        try {
            dm.QueryNF->Post();
            ADD_FAILURE() << "lançada";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("não gera parcelas")))
                << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfnum = 730")));
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from cpr where cprdocnum = 730")));
    EXPECT_EQ(Estoque(10), 1000);
    EXPECT_TRUE(dm.QueryNF->UpdatesPending());
    EXPECT_TRUE(dm.QueryNFI->UpdatesPending());

    ExecutaSQL(QStringLiteral("delete from clipp"));
    {
        TEscopoTransacao transacao;
        dm.QueryNF->Edit();
        dm.QueryNF->Post();
        transacao.Confirmar();
    }
    EXPECT_FALSE(dm.QueryNF->UpdatesPending());
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvc from nf where nfnum = 730")), 46);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfivdesprat from nfi where nfinfnum = 730")), 6);
    EXPECT_EQ(Estoque(10), 996);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pedido),
              QStringLiteral("FT"));
}

// Postings on this workstation and order saves at the counter of another, on the same two
// products, both finish: the posting takes its orders and then the stock rows in product order
// (its items name them in the other order), as the counter does.
TEST_F(LancamentoNotaTest, LancamentoEPedidoNoBalcaoNaoSeTravam)
{
    std::vector<int> pedidos;
    for (int i = 0; i < 5; ++i)
        pedidos.push_back(Pedido(960 + i, {{11, 1, 10}, {10, 1, 10}}));
    std::string erro;
    std::thread balcao([&erro, embalagem = embalagens_[10]] {
        try {
            auto db = OutraConexao(60000);
            for (int i = 0; i < 5; ++i) {
                db->StartTransaction();
                db->Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, "
                                           "pvopnfcod, pvcliparcod) values (7001, 980 + :0, 'AA', "
                                           "'APROVADO', 7101, 7002)"),
                            i);
                db->Execute(QStringLiteral("select 1 from est where estempparcod = 7001 and "
                                           "estprocod in (10, 11) order by estprocod for update"));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                db->Execute(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                           "pviprocod, pviuvecod, pviqtde, pviqtdeate) values "
                                           "(7001, 980 + :0, 1, 10, :1, 1, 1)"),
                            VarArrayOf({i, embalagem}));
                db->Commit();
            }
        } catch (const Exception &x) {
            erro = x.Message().toStdString();
        }
    });
    std::string falha;
    try {
        for (int i = 0; i < 5; ++i)
            Lanca(740 + i, Contexto(),
                  {{pedidos[size_t(i)], 11, 1, 10, 10}, {pedidos[size_t(i)], 10, 1, 10, 10}});
    } catch (const Exception &x) {
        falha = x.Message().toStdString();
    }
    balcao.join();
    EXPECT_EQ(erro, std::string());
    EXPECT_EQ(falha, std::string());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pv where pvsta = 'FT'")), 5);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pv where pvcod >= 980")), 5);
}
