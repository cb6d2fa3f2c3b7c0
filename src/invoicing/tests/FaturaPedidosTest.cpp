// Invoices generated from orders inside the program (FaturaPedidos), called as the counter
// screens call it: the order committed, no transaction open, the filter "pvcod in (…)".
#include "FaturamentoPedidoTestSupport.h"
#include "TelasFaturamentoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/tests/EstacaoTestSupport.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Panel.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/RegistroLayoutsNota.h"
#include "registrations/DMVen.h"
#include "sales/FaturaPedidos.h"
#include "sales/FaturamentoPVVarejo.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

using namespace faturamento_teste;

namespace {

// The two-station tests' barrier, company and user (the fixture's).
constexpr int BarreiraFaturamento = 74020;
constexpr int EmpresaEstacao = 7001;
constexpr int UsuarioEstacao = 7003;

struct TLinha
{
    int procod;
    double qtde;
    double preco;
};

class FaturaPedidosTest : public TelaFaturamentoTest
{
protected:
    static_assert(Empresa == EmpresaEstacao && Usuario == UsuarioEstacao);

    void SetUp() override
    {
        for (const char *sql : {"delete from pvplpg", "delete from pvs", "delete from pvi",
                                "delete from pv", "delete from car"})
            ExecutaSQL(QString::fromLatin1(sql));
        TelaFaturamentoTest::SetUp();
        RegistrarParesColunasFaturamento();
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', "
                 "'GO') on conflict do nothing",
                 "insert into par (parcod, pardes) values (7005, 'CLIENTE B'), (7006, "
                 "'CLIENTE C') on conflict do nothing",
                 "insert into cli (cliparcod) values (7005), (7006) on conflict do nothing",
                 "update par set parmuncod = 5208707 where parcod in (7001, 7002, 7005, 7006)",
                 "update cli set climuncodent = 5208707, clicontricms = 'S', cliodesp = 0, "
                 "clidespbol = 0, clidpcomp = null, cliducomp = null, cliloccod = null where "
                 "cliparcod in (7002, 7005, 7006)",
                 "delete from loc where loccod in (7401, 7402)",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
                 "conflict do nothing",
                 "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7301, "
                 "'NORMAL 12', 12, 5102, '000') on conflict do nothing",
                 "update gt set gt_perc_desconto_isencao = null where gtcod = 7301",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol) values (7201, "
                 "'30/60', '30;60', 1) on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (7201, 'CARTEIRA') on conflict do nothing",
                 "update opnf set opnfcpr = 'N', opnfsta = 'GC' where opnfcod = 7101",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        for (int p : {10, 11, 12})
            embalagem_[p] = Produto(p, {1}).front();
        ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
        TDMVen *dm = ObtemDMVen();
        for (TQuery *q : {dm->QueryNF, dm->QueryNFI, dm->QueryNFILote})
            q->Close();
    }

    // An approved order of the client, its lines attended as ordered, reserved; its code.
    int Pedido(int pvcod, const std::vector<TLinha> &linhas, int cliente = Cliente,
               const char *obs = nullptr, int carregamento = 0)
    {
        double total = 0;
        for (const TLinha &l : linhas)
            total += l.qtde * l.preco;
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                                  "pvcliparcod, pvplpgcod, pvtccod, pvobsnf, pvcarcod, pvvltotal, "
                                  "pvvltotalate) values (:0, :1, 'AA', 'APROVADO', :2, :3, :4, "
                                  ":5, :6, :7, :8, :8)"),
                   VarArrayOf({Empresa, pvcod, Venda, cliente, Plano, Cobranca,
                               obs ? Variant(QString::fromUtf8(obs)) : Variant::Null(),
                               carregamento > 0 ? Variant(carregamento) : Variant::Null(), total}));
        int seq = 0;
        for (const TLinha &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivlven, pvivltab) values (:0, :1, :2, "
                                      ":3, :4, 1, :5, :5, :6, :7, :7)"),
                       VarArrayOf({Empresa, pvcod, ++seq, l.procod, embalagem_[l.procod], l.qtde,
                                   carregamento > 0 ? Variant(0) : Variant(l.qtde), l.preco}));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        return pvcod;
    }

    static bool Fatura(const QString &filtro, int carregamento = 0)
    {
        return FaturaPedidos(carregamento, Empresa, 0, 0, 0, filtro,
                             QStringLiteral("balcao_pvvarejo"), false);
    }

    // The invoices of an order as the callers find them (by their items): "number:items" each.
    static QString Notas(int pedido)
    {
        return Texto(QStringLiteral("select string_agg(nfnum || ':' || (select count(*) from nfi "
                                    "i where i.nfinfcod = n.nfcod), ',' order by nfnum) from nf "
                                    "n where exists (select 1 from nfi i where i.nfinfcod = "
                                    "n.nfcod and i.nfippcod = :0)"),
                     pedido);
    }

    // A lot of the product with `qtde` units entered in the company (its only lot stock).
    static void LoteEmpresa(int id, int procod, const char *numero, const char *validade,
                            double qtde)
    {
        ExecutaSQL(
            QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) "
                           "values (:0, :1, :2, cast(:3 as date))"),
            VarArrayOf({id, procod, QString::fromLatin1(numero), QString::fromLatin1(validade)}));
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0, :1, null, 'UN', 'UN', 1, :2, "
                                  "'E', 'G', :3, 'TESTE', 'ENTRADA DE LOTE', null, :4)"),
                   VarArrayOf({Empresa, procod, id, qtde, Usuario}));
    }

    std::map<int, int> embalagem_;
};

} // namespace

// One order of 1,000 items: two invoices of 990 and 10 items numbered apart, the order's notes
// and freight on the first only; the order billed, its stock and reservation down, the taxes
// computed.
TEST_F(FaturaPedidosTest, MilItensEmDuasNotas)
{
    std::vector<TLinha> linhas;
    for (int i = 0; i < 1000; ++i)
        linhas.push_back({10 + i % 3, 1, 10});
    Pedido(900, linhas, Cliente, "ENTREGAR CEDO");
    ExecutaSQL(QStringLiteral("update pv set pvvlfrete = 30 where pvcod = 900"));
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (900)")));
    EXPECT_EQ(Notas(900), QStringLiteral("101:990,102:10"));
    // the order's freight once, on its first invoice
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfvlfrete || ':' || nfvl, ',' order by "
                                   "nfnum) from nf")),
              QStringLiteral("30.00:9930.00,0.00:100.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || ':' || coalesce(nfobs, '-'), ',' "
                                   "order by nfnum) from nf")),
              QStringLiteral("101:ENTREGAR CEDO,102:-"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', nfvlpro, nfvlicms, nfsta, nfpvcod) from "
                                   "nf where nfnum = 101")),
              QStringLiteral("9900.0000:1188.0000:FT:900"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', nficfopcod, nficstcod, nfialiqicms, "
                                   "nfivlicms, nfiqtde, nfivl) from nfi where nfiprocod = 10 "
                                   "order by nfinfcod, nfiseq limit 1")),
              QStringLiteral("5102:000:12:1.2000:1:10.0000"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 900")),
              QStringLiteral("FT"));
    EXPECT_EQ(Estoque(10), 666);
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
    EXPECT_EQ(Texto(QStringLiteral("select cliultnfnum || ':' || (clidpcomp is not null) from "
                                   "cli where cliparcod = :0"),
                    Cliente),
              QStringLiteral("102:true"));
}

// Clients in route, locality-sequence and client order, a client without route last; an order
// with a product twice is invoiced after the client's other orders, both lines kept; lots of 5
// and 8 for 10 units give 5 + 5 and the next item of the product the 3 left.
TEST_F(FaturaPedidosTest, OrdemDosClientesProdutoRepetidoELotes)
{
    for (const char *sql : {
             "insert into prac (praccod, pracdes) values (7401, 'PRACA') on conflict do nothing",
             "insert into rota (rotacod, rotades) values (7401, 'ROTA 1'), (7402, 'ROTA 2') on "
             "conflict do nothing",
             "insert into lp (lpcod, lpdes, lpuf) values (7401, 'LIVRO', 'GO') on conflict do "
             "nothing",
             "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, "
             "locseq) values (7401, 'LOCAL 2', 7401, 5208707, 7402, 7401, 1), (7402, 'LOCAL 1', "
             "7401, 5208707, 7401, 7401, 5)",
             "update cli set cliloccod = 7401 where cliparcod = 7005",
             "update cli set cliloccod = 7402 where cliparcod = 7006",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    LoteEmpresa(7501, 10, "L2", "2031-01-01", 8);
    LoteEmpresa(7502, 10, "L1", "2030-01-01", 5);
    Pedido(910, {{10, 10, 5}, {11, 1, 5}, {10, 10, 5}}); // product 10 twice: after 911
    Pedido(911, {{10, 2, 5}});
    Pedido(912, {{11, 1, 5}}, 7005); // route 7402
    Pedido(913, {{12, 1, 5}}, 7006); // route 7401
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (910, 911,912 ,913)")));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfparcod || ':' || nfnum || ':' || "
                                   "(select string_agg(distinct nfippcod::text, '/') from nfi "
                                   "where nfinfcod = nfcod), ',' order by nfnum) from nf")),
              QStringLiteral("7006:101:913,7005:102:912,7002:103:911,7002:104:910"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiprocod || 'x' || nfiqtde, ',' order by "
                                   "nfiseq) from nfi where nfippcod = 910")),
              QStringLiteral("10x10,10x10,11x1"));
    // 911 (billed first) took 2 from L1; 910's first line the 3 left and 7 of L2, its second
    // the 1 left: what remains without lot is no failure
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfippcod || ':' || nfiltid || ':' || "
                                   "nfiltqtde, ',' order by nfippcod desc, l.nfilotenfiseq, "
                                   "nfiltvalidade) from nfilote l join nfi i on i.nfinfcod = "
                                   "l.nfilotenfcod and i.nfiseq = l.nfilotenfiseq")),
              QStringLiteral("911:7502:2,910:7502:3,910:7501:7,910:7501:1"));
    EXPECT_EQ(Numero(QStringLiteral("select sum(ltestoque) from lote where lotecod in (7501, "
                                    "7502)")),
              0);
}

// The exemption discount: 10 % on an item of 100.00 gives 110.00 with a discount of 10.00, on
// the item and in the header; a sale keeps the client's first purchase and moves the last.
TEST_F(FaturaPedidosTest, DescontoDeIsencaoEDatasDoCliente)
{
    ExecutaSQL(QStringLiteral("update gt set gt_perc_desconto_isencao = 10 where gtcod = 7301"));
    ExecutaSQL(QStringLiteral("update cli set clidpcomp = '2020-01-01' where cliparcod = :0"),
               Cliente);
    Pedido(920, {{11, 1, 100}});
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (920)")));
    EXPECT_EQ(Texto(QStringLiteral("select nfivl || ':' || nfivldesc from nfi where nfippcod = "
                                   "920")),
              QStringLiteral("110.0000:10.0000"));
    EXPECT_EQ(Texto(QStringLiteral("select nfvlpro || ':' || nfvldesc || ':' || nfvl from nf")),
              QStringLiteral("110.0000:10.0000:100.00"));
    EXPECT_EQ(Texto(QStringLiteral("select to_char(clidpcomp, 'YYYY-MM-DD') || ':' || (cliducomp "
                                   "is not null) || ':' || cliultnfnum from cli where cliparcod "
                                   "= :0"),
                    Cliente),
              QStringLiteral("2020-01-01:true:101"));
}

// Refusals and failures: a failure rolls everything back (the number unused, the order still
// approved), shows its text and answers False; an open transaction is refused, never joined; a
// filter of another form is refused; an order already billed is left alone; a loading no longer
// available answers its text and True.
TEST_F(FaturaPedidosTest, FalhasERecusas)
{
    Pedido(930, {{10, 1, 5}, {11, 1, 5}});
    ExecutaSQL(QStringLiteral("update est set estgtcode = 0, estgtcodi = 0 where estprocod = "
                              "11"));
    Responde(QStringLiteral("É necessário configurar um grupo de tributação para o produto: 11"));
    EXPECT_FALSE(Fatura(QStringLiteral("pvcod in (930)")));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa),
              100);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 930")),
              QStringLiteral("AA"));

    ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
    Responde(QStringLiteral("Filtro de pedidos inválido para o faturamento: \"pvcod in (930) or "
                            "true\". Informe \"pvcod in (...)\" com os códigos dos pedidos."));
    EXPECT_FALSE(Fatura(QStringLiteral("pvcod in (930) or true")));

    dbvux().StartTransaction();
    Responde(QStringLiteral("Há uma transação aberta no banco de dados: o faturamento precisa de "
                            "uma transação própria."));
    EXPECT_FALSE(Fatura(QStringLiteral("pvcod in (930)")));
    EXPECT_TRUE(dbvux().InTransaction());
    dbvux().Rollback();

    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (930)")));
    EXPECT_EQ(Notas(930), QStringLiteral("101:2"));
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (930)")));
    EXPECT_EQ(Notas(930), QStringLiteral("101:2"));

    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (7601, :0, "
                              "'FT')"),
               Empresa);
    for (int carregamento : {7601, 7699}) {
        Responde(QStringLiteral("Este carregamento não mais está disponível para faturamento."));
        EXPECT_TRUE(Fatura(QString(), carregamento));
    }
}

// A loading's orders: the lines loaded are billed; an order with nothing loaded gives the
// reservation of its lines back into the divergence, unless its operation has status 'C'.
TEST_F(FaturaPedidosTest, CarregamentoEDevolucaoDaReserva)
{
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (7602, :0, "
                              "'MT')"),
               Empresa);
    Pedido(940, {{10, 4, 5}, {11, 3, 5}}, Cliente, nullptr, 7602);
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = 4 where pvipvcod = 940 and "
                              "pviprocod = 10"));
    Pedido(941, {{12, 6, 5}}, Cliente, nullptr, 7602);
    EXPECT_EQ(Estoque(12, "estqtderes"), 6);
    ASSERT_TRUE(Fatura(QString(), 7602));
    EXPECT_EQ(Notas(940), QStringLiteral("101:1"));
    EXPECT_EQ(Notas(941), QString());
    EXPECT_EQ(Estoque(12, "estqtderes"), 0);
    EXPECT_EQ(Estoque(12, "estqtdediverg"), 6);
    EXPECT_EQ(Estoque(10), 996);

    ExecutaSQL(QStringLiteral("update est set estqtderes = 6, estqtdediverg = 0 where estprocod "
                              "= 12"));
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'C' where opnfcod = :0"), Venda);
    ASSERT_TRUE(Fatura(QString(), 7602));
    EXPECT_EQ(Estoque(12, "estqtderes"), 6);
    EXPECT_EQ(Estoque(12, "estqtdediverg"), 0);
}

// With the company's automatic packaging conversion on, a loading's served line of boxes of 12
// is billed in its conversion packaging (6): twice the quantity at half the price, the earlier
// packaging and quantities kept on the item, the same units out of stock; with it off the line
// is billed as ordered.
TEST_F(FaturaPedidosTest, ConversaoDeEmbalagemDoCarregamento)
{
    const std::vector<int> emb = Produto(13, {6, 12});
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
    ExecutaSQL(QStringLiteral("update uve_base set uve_conv_ssegcod = :0, uveun = 'CX' where "
                              "uvecod = :1"),
               VarArrayOf({emb[0], emb[1]}));
    ExecutaSQL(QStringLiteral("update uve_base set uveun = 'MC' where uvecod = :0"), emb[0]);
    struct TCaso
    {
        const char *conversao;
        int carregamento;
        int embalagem;    // the item's packaging: 0 the 6, 1 the 12
        const char *item; // unit, multiplier, quantity, unit value, total; the earlier unit,
                          // multiplier, quantities and value
    };
    const TCaso casos[] = {
        {"S", 7611, 0, "MC:6:8:60.0000:480.0000:CX:12:4:4:4:120.0000"},
        {"N", 7612, 1, "CX:12:4:120.0000:480.0000"},
    };
    double estoque = 1000;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.conversao);
        ExecutaSQL(QStringLiteral("update conf set conf_conversao_de_emb_auto = :0 where "
                                  "confempparcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.conversao), Empresa}));
        ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (:0, :1, "
                                  "'MT')"),
                   VarArrayOf({c.carregamento, Empresa}));
        const int pedido = c.carregamento - 7611 + 985;
        embalagem_[13] = emb[1];
        Pedido(pedido, {{13, 4, 120}}, Cliente, nullptr, c.carregamento);
        ExecutaSQL(QStringLiteral("update pvi set pviuvemult = 12, pviuveun = 'CX', "
                                  "pviqtdeatecar = 4, pvivv = 120, pvivvate = 120 where "
                                  "pvipvcod = :0"),
                   pedido);
        ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = 480 where pvcod = :0"), pedido);
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        ASSERT_TRUE(Fatura(QString(), c.carregamento));
        EXPECT_EQ(
            Inteiro(QStringLiteral("select nfipuvessegcod from nfi where nfippcod = :0"), pedido),
            emb[c.embalagem]);
        EXPECT_EQ(Inteiro(QStringLiteral("select coalesce(nfi_orig_uvessegcod, 0) from nfi where "
                                         "nfippcod = :0"),
                          pedido),
                  c.embalagem == 0 ? emb[1] : 0);
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', nfipuveun, "
                                       "nfipuvemult, nfiqtde, nfivlunit, nfivl, "
                                       "nfi_orig_uveun, nfi_orig_uvemult, "
                                       "nfi_orig_qtde, nfi_orig_qtdeate, nfi_orig_qtdeatecar, "
                                       "nfi_orig_vv) from nfi where nfippcod = :0"),
                        pedido),
                  QString::fromLatin1(c.item));
        estoque -= 48;
        EXPECT_EQ(Estoque(13), estoque);
        EXPECT_EQ(Estoque(13, "estqtderes"), 0);
    }
}

// The same order billed by FaturaPedidos and, in a copy, by the billing function gives the same
// invoice: header totals, items (with what the NF-e completion adds), lots and titles, apart
// from number, dates and free texts (and the expense share, which the invoice post writes 0
// where the function leaves it empty without expenses).
TEST_F(FaturaPedidosTest, IgualAoFaturamentoDoServidor)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'S' where opnfcod = :0"), Venda);
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from pg_class where relname = "
                                          "'seq_cpr7001'")))
        ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
    ExecutaSQL(QStringLiteral("update est set estpis = 1.65, estpis_cst = '01', estcofins = 7.6, "
                              "estcofins_cst = '01' where estprocod = 11"));
    for (int pvcod : {950, 951})
        Pedido(pvcod, {{10, 3, 5.25}, {11, 2, 20}, {12, 1, 10.5}});
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (950)")));
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select * from f_realizar_faturamento(:0, :1, 951, 0, now()::"
                                   "timestamp, now()::timestamp, 0, 0, 0)"));
    q.Params().SetValues(VarArrayOf({Usuario, Empresa}));
    q.Open();
    ASSERT_GT(q.Fields(0).AsInteger(), 0) << q.Fields(3).AsString().toStdString();
    const QString cabecalho = QStringLiteral(
        "select concat_ws(':', nfvl, nfvlpro, nfvldesc, nfbcicms, nfvlicms, nfvlisento, "
        "nfvloutros, nfvlipi, nfbcicmsst, nfvlicmsst, nfpesobruto, nfpesoliq, nfvol, nfplpgcod, "
        "nftccod, nfopnfcod, nfopnfesp, nfsta, nfmodelo, nfrcaparcod) from nf where nfpvcod = :0");
    EXPECT_EQ(Texto(cabecalho, 950), Texto(cabecalho, 951));
    const QString itens = QStringLiteral(
        "select string_agg((to_jsonb(i) - array['nfinfcod', 'nfinfnum', 'nfippcod', "
        "'nficadhorario', 'nficadusuparcod', 'nficadusuparcod_chave', 'nfivdesprat', "
        "'nfivldesprat'])::text, ',' "
        "order by nfiseq) from nfi i where nfippcod = :0");
    EXPECT_EQ(Texto(itens, 950), Texto(itens, 951));
    const QString titulos = QStringLiteral(
        "select string_agg(concat_ws(':', cprpgcod, cprpgdvenc - nfdtemi, cprpgv, cprpgsta, "
        "cprpgtccod), ',' order by cprpgcod) from nf join cpr on cprnfcod = nfcod join cprpg on "
        "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod where nfpvcod = :0");
    EXPECT_EQ(Texto(titulos, 950), Texto(titulos, 951));
}

// The items of FaturaPedidos are written complete: the completion the invoice post ends with
// ("f_atualizar_nfidet") rewrites none of them, nor any of the billing function's; an item with
// a value emptied afterwards is the one it rewrites, with that value back.
TEST_F(FaturaPedidosTest, ItensGravadosCompletos)
{
    ExecutaSQL(QStringLiteral("update est set estpis = 1.65, estpis_cst = '01', estcofins = 7.6, "
                              "estcofins_cst = '01' where estprocod = 11"));
    ExecutaSQL(QStringLiteral("update est set estpis_cst = '03', estcofins_cst = '03' where "
                              "estprocod = 12"));
    // product 11 also under IPI 5 %
    ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst, "
                              "gtpercipi, gtipi_cst) values (7302, 'NORMAL 12 IPI 5', 12, 5102, "
                              "'000', 5, '50') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estgtcode = 7302, estgtcodi = 7302 where estprocod "
                              "= 11"));
    for (int pvcod : {952, 953})
        Pedido(pvcod, {{10, 3, 5.25}, {11, 2, 20.125}, {12, 7, 10.33}});
    for (const char *sql :
         {"create table teste_nfi_reescritos (nfinfcod integer, nfiseq integer)",
          "create function f_teste_nfi_reescrito() returns trigger language plpgsql as $$ "
          "begin insert into teste_nfi_reescritos values (new.nfinfcod, new.nfiseq); return "
          "new; end $$",
          "create trigger teste_nfi_reescrito after update on nfi for each row execute function "
          "f_teste_nfi_reescrito()"})
        ExecutaSQL(QString::fromLatin1(sql));
    const auto limpa = qScopeGuard([] {
        ExecutaSQL(QStringLiteral("drop trigger if exists teste_nfi_reescrito on nfi"));
        ExecutaSQL(QStringLiteral("drop function if exists f_teste_nfi_reescrito()"));
        ExecutaSQL(QStringLiteral("drop table if exists teste_nfi_reescritos"));
    });
    ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (952)")));
    const int nota =
        Inteiro(QStringLiteral("select nfcod from nf where nfpvcod = 952 and nfnum > 0"));
    ASSERT_GT(nota, 0);
    const QString reescritos = QStringLiteral("select count(*) from teste_nfi_reescritos");
    EXPECT_EQ(Inteiro(reescritos), 0);
    // every value the NF-e reads is there
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfiseq, nfivlunit, "
                                   "nfivltabunit, nfivv, nfivlicms, nfivlipi, nfibcpis, "
                                   "nfivlpis, nfibccofins, nfivlcofins, coalesce("
                                   "nficstpiscofinscod, '-'), coalesce(nficofins_cst, '-'), "
                                   "coalesce(nficstipicod, '-'), nfivloutrasdesp, "
                                   "nfivlpautapis), ',' order by nfiseq) from nfi where "
                                   "nfinfcod = :0"),
                    nota),
              QStringLiteral("1:5.2500:5.2500:5.2500:1.8900:0.0000:0.0000:0.0000:0.0000:0.0000:-:"
                             "-:-:0.0000:0.0000,"
                             "2:20.1250:20.1250:20.1250:4.8300:2.0125:40.2500:0.6600:40.2500:"
                             "3.0600:01:01:50:0.0000:0.0000,"
                             "3:10.3300:10.3300:10.3300:8.6800:0.0000:0.0000:0.0000:0.0000:"
                             "0.0000:03:03:-:0.0000:0.0000"));
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), nota), 3);
    EXPECT_EQ(Inteiro(reescritos), 0);
    // the billing function's invoice: complete as well
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select * from f_realizar_faturamento(:0, :1, 953, 0, now()::"
                                   "timestamp, now()::timestamp, 0, 0, 0)"));
    q.Params().SetValues(VarArrayOf({Usuario, Empresa}));
    q.Open();
    const int outra = q.Fields(0).AsInteger();
    ASSERT_GT(outra, 0) << q.Fields(3).AsString().toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), outra), 3);
    EXPECT_EQ(Inteiro(reescritos), 0);
    // a value emptied: that item alone is rewritten, the value worked out again
    const QString item2 = QStringLiteral(
        "select concat_ws(':', nfivlicms, nfivlcofins, nfialiqicmsst) from nfi where nfinfcod = "
        ":0 and nfiseq = 2");
    const QString antes = Texto(item2, nota);
    ExecutaSQL(QStringLiteral("update nfi set nfivlicms = null, nfivlcofins = null where "
                              "nfinfcod = :0 and nfiseq = 2"),
               nota);
    ExecutaSQL(QStringLiteral("delete from teste_nfi_reescritos"));
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), nota), 3);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiseq::text, ',') from "
                                   "teste_nfi_reescritos")),
              QStringLiteral("2"));
    EXPECT_EQ(Texto(item2, nota), antes);
}

// Another workstation bills one of the run's orders with the billing function and holds its
// transaction: the run waits for that order's lock, finds it billed and leaves it alone, bills
// the other order (sharing a product with it) under the next number, with no deadlock.
TEST_F(FaturaPedidosTest, OutraEstacaoFaturandoAoMesmoTempo)
{
    Pedido(960, {{10, 2, 5}, {11, 1, 5}});
    Pedido(961, {{11, 1, 5}, {10, 1, 5}});
    std::atomic<bool> faturado = false;
    std::string erro;
    std::thread outra([&faturado, &erro] {
        try {
            auto db = OutraConexao();
            db->StartTransaction();
            const Variant r =
                Valor(*db, QStringLiteral("select resultado from "
                                          "f_realizar_faturamento(7003, 7001, 960, 0, "
                                          "now()::timestamp, now()::timestamp, 0, 0, "
                                          "0)"));
            if (r.AsInteger() <= 0)
                erro = "não faturou";
            faturado = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            db->Commit();
        } catch (const Exception &x) {
            erro = x.Message().toStdString();
            faturado = true;
        }
    });
    while (!faturado)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Fatura(QStringLiteral("pvcod in (960, 961)")));
    outra.join();
    EXPECT_EQ(erro, std::string());
    EXPECT_EQ(Notas(960), QStringLiteral("101:2"));
    EXPECT_EQ(Notas(961), QStringLiteral("102:2"));
    EXPECT_EQ(Estoque(10), 997);
}

// The statements of a run grow by the same number per item: orders of 10, 20 and 30 items of
// distinct products cost round trips in equal steps.
TEST_F(FaturaPedidosTest, IdasAoServidorPorItemConstantes)
{
    for (int p = 13; p < 40; ++p)
        embalagem_[p] = Produto(p, {1}).front();
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
    std::vector<quint64> idas;
    for (int n : {10, 20, 30}) {
        std::vector<TLinha> linhas;
        for (int i = 0; i < n; ++i)
            linhas.push_back({10 + i, 1, 5});
        Pedido(970 + n, linhas);
        const quint64 antes = dbvux().RoundTrips();
        ASSERT_TRUE(Fatura(QStringLiteral("pvcod in (%1)").arg(970 + n)));
        idas.push_back(dbvux().RoundTrips() - antes);
    }
    EXPECT_EQ(idas[2] - idas[1], idas[1] - idas[0]);
    // per item: its product's lots (read once a run), and in the invoice post its stock lock,
    // movement and divergence (read and write)
    EXPECT_LE(idas[1] - idas[0], 10u * 5);
}

namespace {

// One workstation of the two-station test, run by it as a child process of this program: on
// the parent's database it waits at the barrier, then runs FaturaPedidos over the filter
// ORVALEK_ESTACAO_FILTRO as a counter screen does and prints "RESULTADO:" with its answer and
// the message it showed, if any.
TEST(FaturaPedidosEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    RegistrarParesColunasFaturamento();
    DefineEmpresaSessao(EmpresaEstacao);
    Sessao.CodigoUsuario = UsuarioEstacao;
    TScriptedDialogs dialogs;
    QString mensagem;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
        mensagem = QStringLiteral(" ") + mens.DialogText();
        return mrOk;
    });
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraFaturamento);
    const bool faturou = FaturaPedidos(0, EmpresaEstacao, 0, 0, 0,
                                       QString::fromUtf8(qgetenv("ORVALEK_ESTACAO_FILTRO")),
                                       QStringLiteral("balcao_pv"), false);
    estacoes_teste::InformaResultado(QString::fromLatin1(faturou ? "true" : "false") + mensagem);
}

} // namespace

// Two workstations (two processes) run FaturaPedidos at the same moment over overlapping
// orders of three clients sharing a product: both succeed, each order is invoiced once, the
// three invoices get consecutive distinct numbers, the stock goes down once per order.
TEST_F(FaturaPedidosTest, DuasEstacoesFaturandoAoMesmoTempo)
{
    Pedido(990, {{10, 2, 5}, {11, 1, 5}});
    Pedido(991, {{10, 3, 5}}, 7005);
    Pedido(992, {{12, 1, 5}, {10, 4, 5}}, 7006);
    const auto filtro = [](const char *texto) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_FILTRO"), QString::fromLatin1(texto)}};
    };
    EXPECT_EQ(estacoes_teste::RodaEstacoes(
                  QStringLiteral("FaturaPedidosEstacao.Estacao"), BarreiraFaturamento,
                  {filtro("pvcod in (990, 991)"), filtro("pvcod in (991, 992)")}),
              QStringList({QStringLiteral("true"), QStringLiteral("true")}));
    QStringList numeros;
    for (int pedido : {990, 991, 992}) {
        const QString notas = Notas(pedido);
        EXPECT_EQ(notas.count(QLatin1Char(',')), 0) << pedido << ": " << notas.toStdString();
        numeros << notas.section(QLatin1Char(':'), 0, 0);
    }
    numeros.sort();
    EXPECT_EQ(numeros,
              QStringList({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 3);
    EXPECT_EQ(Estoque(10), 991);
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
}

// ---- The counter/wholesale screen's billing right after a save (TFaturamentoPVVarejo) ----

namespace {

class FaturamentoPVVarejoTest : public FaturaPedidosTest
{
protected:
    void SetUp() override
    {
        FaturaPedidosTest::SetUp();
        LimpaImpressoesVendas();
        ReiniciaAvisosImpressaoIndisponivel();
        ExecutaSQL(QStringLiteral("delete from esi where esiempparcod = :0"), Empresa);
        ExecutaSQL(QStringLiteral("update conf set confimprascauto = 'N', confimpmapauto = 'N', "
                                  "confimpbolauto = 'N' where confempparcod = :0"),
                   Empresa);
        ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'N' where cliparcod = :0"),
                   Cliente);
        impressas_.clear();
        rascunhos_.clear();
        limpezas_ = 0;
        faturadas_ = 0;
    }
    void TearDown() override
    {
        LimpaImpressoesVendas();
        FaturaPedidosTest::TearDown();
    }

    // The order as the save left it, billed through the screen's steps.
    TResultadoFaturamentoPVVarejo FaturaGravado(int pvcod, const char *status,
                                                const char *statusOperacao = "GC",
                                                const char *especie = "NF")
    {
        TPedidoFaturamentoPVVarejo p;
        p.Empresa = Empresa;
        p.Pedido = pvcod;
        p.Cliente = Cliente;
        p.TipoCobranca = Cobranca;
        p.Plano = Plano;
        p.Usuario = Usuario;
        p.Status = QString::fromLatin1(status);
        p.StatusOperacao = QString::fromLatin1(statusOperacao);
        p.EspecieOperacao = QString::fromLatin1(especie);
        TFaturamentoPVVarejo f(p);
        f.AoFaturar = [this](const TChaveNotaPV &) { ++faturadas_; };
        f.LimpaTela = [this] { ++limpezas_; };
        f.EscolhePorta = [this](QString &porta) {
            ++perguntas_;
            porta = QStringLiteral("COM7");
        };
        return f.Executa();
    }

    // The message that tells what the billing made (and, after it, `mais`).
    void RespondeFaturado(int pvcod, const QString &mais = QString())
    {
        dialogs.AnswerForm("TFormMens", [pvcod, mais](TForm &mens) {
            const QString texto = mens.DialogText();
            EXPECT_TRUE(
                texto.contains(QStringLiteral("Pedido %1 faturado.\r\nNota fiscal: ").arg(pvcod)))
                << texto.toStdString();
            EXPECT_TRUE(texto.endsWith(mais)) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Erro na Impressão")));
            return mrOk;
        });
    }

    // The printouts recorded instead of printed.
    void RegistraImpressoes()
    {
        TImpressoesVendas i;
        i.ImprimeNFBalcao = [this](const std::vector<TChaveNotaPV> &notas, int) {
            for (const TChaveNotaPV &n : notas)
                impressas_ << QString::number(n.Numero);
        };
        i.ImprimeRascunhoNF = [this](const std::vector<TChaveNotaPV> &notas,
                                     const QString &impressora, bool, bool) {
            for (const TChaveNotaPV &n : notas)
                rascunhos_ << QString::number(n.Numero) + QLatin1Char('@') + impressora;
        };
        i.ImprimeMapaSeparacaoLayout0 = [this](int, int carregamento, const std::vector<int> &pv,
                                               const QString &impressora, bool mensagens) {
            mapas_ << QStringLiteral("%1:%2@%3:%4")
                          .arg(carregamento)
                          .arg(pv.empty() ? 0 : pv.front())
                          .arg(impressora)
                          .arg(mensagens);
        };
        i.ImprimeBoletosCarregamento = [this](int carregamento, const QString &, bool,
                                              const std::vector<TChaveNotaPV> &notas) {
            boletos_ << QStringLiteral("%1:%2")
                            .arg(carregamento)
                            .arg(notas.size() == 1 ? notas.front().Numero : -1);
        };
        RegistrarImpressoesVendas(i);
    }

    static QString Historico(int pvcod)
    {
        return Texto(QStringLiteral("select string_agg(pvspvsta || ':' || pvsobs || ':' || case "
                                    "when pvsdhf is null then 'aberto' else 'fechado' end, '|' "
                                    "order by pvscod) from pvs where pvspvcod = :0"),
                     pvcod);
    }

    QStringList impressas_, rascunhos_, mapas_, boletos_;
    int limpezas_ = 0, faturadas_ = 0, perguntas_ = 0;
};

} // namespace

// By the saved status and the operation: a budget or a refused order is neither finalised nor
// billed; an approved one is finalised ("FN" with its history) and billed, its invoice printed,
// the screen cleared, the switch on again and the client blocked; "G" with the automatic draft
// marks the invoice printed ('IM' with its history row) and prints the draft on the company's
// "RC" printer instead. The origin of the billing by the document kind.
TEST_F(FaturamentoPVVarejoTest, PorStatusEOperacao)
{
    EXPECT_EQ(OrigemFaturamentoPVVarejo(QStringLiteral("CF")), QStringLiteral("balcao_ecf"));
    EXPECT_EQ(OrigemFaturamentoPVVarejo(QStringLiteral("NF")), QStringLiteral("balcao_pvvarejo"));
    EXPECT_EQ(OrigemFaturamentoPVVarejo(QString()), QStringLiteral("balcao_pvvarejo"));
    struct Caso
    {
        const char *nome, *status, *statusOperacao;
        bool rascunhoAuto, faturado;
        const char *pvsta, *nfsta, *impressas, *rascunhos;
    };
    const Caso casos[] = {
        {"orçamento", "AP", "GC", false, false, "AP", "", "", ""},
        {"recusado", "RE", "GC", false, false, "RE", "", "", ""},
        {"aprovado", "AA", "GC", false, true, "FT", "FT", "101", ""},
        {"aprovado G com rascunho", "AA", "G", true, true, "FT", "IM", "", "101@LPT2"},
    };
    int pvcod = 940;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        RegistraImpressoes();
        ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) values "
                                  "(:0, 'RC', 0, 'LPT2')"),
                   Empresa);
        ExecutaSQL(QStringLiteral("update conf set confimprascauto = :0 where confempparcod = :1"),
                   VarArrayOf({c.rascunhoAuto ? "S" : "N", Empresa}));
        Pedido(++pvcod, {{10, 2, 5}});
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0 where pvcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.status), pvcod}));
        if (c.faturado)
            RespondeFaturado(pvcod, QStringLiteral("Nota fiscal: 101 Série: 1"));
        const TResultadoFaturamentoPVVarejo r = FaturaGravado(pvcod, c.status, c.statusOperacao);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(r.Finalizado, c.faturado);
        EXPECT_EQ(r.Faturado, c.faturado);
        EXPECT_EQ(Texto(QStringLiteral("select trim(pvsta) from pv where pvcod = :0"), pvcod),
                  QString::fromLatin1(c.pvsta));
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(max(nfsta), '') from nf")),
                  QString::fromLatin1(c.nfsta));
        EXPECT_EQ(impressas_.join(u','), QString::fromLatin1(c.impressas));
        EXPECT_EQ(rascunhos_.join(u','), QString::fromLatin1(c.rascunhos));
        EXPECT_EQ(limpezas_, c.faturado ? 1 : 0);
        EXPECT_EQ(faturadas_, c.faturado ? 1 : 0);
        EXPECT_TRUE(Sessao.EfetivacaoAutomaticaPermitida);
        EXPECT_EQ(
            Texto(QStringLiteral("select clibloqauto from cli where cliparcod = :0"), Cliente),
            QString::fromLatin1(c.faturado ? "S" : "N"));
        if (c.faturado) {
            EXPECT_EQ(r.Nota.Numero, 101);
            EXPECT_TRUE(Historico(pvcod).contains(QStringLiteral("FN:Pedido Finalizado:")));
        } else {
            EXPECT_TRUE(Historico(pvcod).isEmpty());
        }
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(string_agg(nfsnfsta, ',' order by "
                                       "nfsdhi), '') from nfs where nfsnfsta = 'IM'")),
                  QString::fromLatin1(c.nfsta) == QLatin1String("IM") ? QStringLiteral("IM")
                                                                      : QString());
    }
}

// The printouts that follow a billing: none registered yet, each is told once in the run as not
// available in this version — the invoice's notice with the numbers the billing made, never a
// printer error, no printer asked for — and the next still runs (the screen cleared all the
// same); a second billing tells only its numbers. Registered, the map asks for a port when the
// company has no "MP" printer; the bank slips are asked for this sale's invoice only.
TEST_F(FaturamentoPVVarejoTest, ImpressoesSeguintes)
{
    ExecutaSQL(QStringLiteral("update conf set confimpmapauto = 'S', confimpbolauto = 'S' where "
                              "confempparcod = :0"),
               Empresa);
    Pedido(950, {{10, 1, 5}});
    RespondeFaturado(
        950, QStringLiteral("\r\nA impressão da nota fiscal não está disponível nesta versão."));
    Responde(QStringLiteral("A impressão do mapa de separação não está disponível nesta versão."));
    Responde(QStringLiteral("A impressão dos boletos não está disponível nesta versão."));
    TResultadoFaturamentoPVVarejo r = FaturaGravado(950, "AA");
    EXPECT_TRUE(r.Faturado);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(limpezas_, 1);
    EXPECT_EQ(perguntas_, 0);
    EXPECT_EQ(Texto(QStringLiteral("select clibloqauto from cli where cliparcod = :0"), Cliente),
              QStringLiteral("S"));
    Pedido(952, {{10, 1, 5}});
    RespondeFaturado(952, QStringLiteral("Série: ") + NotaDoPedidoPV(950, Empresa).Serie);
    r = FaturaGravado(952, "AA");
    EXPECT_TRUE(r.Faturado);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    RegistraImpressoes();
    ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) values "
                              "(:0, 'MP', 0, 'LPT1')"),
               Empresa);
    Pedido(951, {{10, 1, 5}});
    RespondeFaturado(951);
    r = FaturaGravado(951, "AA");
    EXPECT_EQ(perguntas_, 0);
    EXPECT_EQ(mapas_, QStringList{QStringLiteral("0:951@LPT1:0")});
    EXPECT_EQ(boletos_, QStringList{QStringLiteral("0:%1").arg(r.Nota.Numero)});
    EXPECT_EQ(impressas_, QStringList{QString::number(r.Nota.Numero)});
    EXPECT_EQ(NotaDoPedidoPV(951, Empresa).Numero, r.Nota.Numero);
}

// The counter print itself behind the slot, as the print library registers it: the billed
// invoice reaches its layout on the layout's printer without a question; with the company's
// "choose the printer" switch on, through the printer question, the layout asked for its count
// message.
TEST_F(FaturamentoPVVarejoTest, NotaDoBalcaoPeloLayoutDaEmpresa)
{
    struct TImpressa
    {
        QList<int> Numeros;
        QString Destino;
        bool Avisar;
    };
    std::vector<TImpressa> impressas;
    RegistrarTelasLayoutsNota();
    RegistrarLayoutNota(2, [&impressas](const TSQLNotasLayout &sql, const QString &,
                                        const QString &destino, bool avisar) {
        QList<int> numeros;
        auto q = AbreConsultaSQL(sql.Texto, sql.Parametros);
        for (q->First(); !q->Eof(); q->Next())
            numeros << q->FieldByName(QStringLiteral("nfnum")).AsInteger();
        impressas.push_back({numeros, destino, avisar});
    });
    const auto desregistra = qScopeGuard([] { RegistrarLayoutNota(2, nullptr); });
    for (const char *sql :
         {"delete from eol", "delete from el",
          "insert into lay (laycod, laydes) values (2, 'LAYOUT 2') on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
    ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie, elserie, "
                              "elimp) values (:0, 2, 300, '1', '1', 'LPT5')"),
               Empresa);
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (:0, "
                              ":1, 2)"),
               VarArrayOf({Empresa, Venda}));
    ExecutaSQL(QStringLiteral("delete from impressora where impr_nome = 'BALCAO'"));
    ExecutaSQL(QStringLiteral("insert into impressora (impr_nome, impr_porta) values ('BALCAO', "
                              "'LPT9')"));

    for (const bool escolhe : {false, true}) {
        SCOPED_TRACE(escolhe ? "escolhe a impressora" : "impressora do layout");
        impressas.clear();
        ExecutaSQL(QStringLiteral("update conf set conf_balcao_nf_escolhe_impr = :0 where "
                                  "confempparcod = :1"),
                   VarArrayOf({escolhe ? "S" : "N", Empresa}));
        const int pvcod = escolhe ? 961 : 960;
        Pedido(pvcod, {{10, 1, 5}});
        if (escolhe)
            dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
                auto &f = dynamic_cast<TFormImpressoras &>(form);
                EXPECT_EQ(f.PanelMensagem->Caption(),
                          QStringLiteral("Prepare a impressora com o Layout : 2"));
                f.ComboBox1->SetItemIndex(
                    f.ComboBox1->Items().ToStringList().indexOf(QStringLiteral("   BALCAO")));
                f.Button2->Click();
                return mrNone;
            });
        RespondeFaturado(pvcod);
        const TResultadoFaturamentoPVVarejo r = FaturaGravado(pvcod, "AA");
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        ASSERT_TRUE(r.Faturado);
        ASSERT_EQ(impressas.size(), 1u);
        EXPECT_EQ(impressas[0].Numeros, QList<int>{r.Nota.Numero});
        EXPECT_EQ(impressas[0].Destino, escolhe ? QStringLiteral("LPT9") : QStringLiteral("LPT5"));
        EXPECT_EQ(impressas[0].Avisar, escolhe);
    }
}

// A billing that fails brings the order back to "AA" with its history and the billing's own
// message, the switch on again; an order left in "FN" without billing (its save found it by the
// search and saved it again, back to "AA") is billed once. The switch always comes back as the
// session had it.
TEST_F(FaturamentoPVVarejoTest, FalhaNoFaturamento)
{
    RegistraImpressoes();
    Pedido(960, {{10, 1, 5}, {11, 1, 5}});
    ExecutaSQL(QStringLiteral("update est set estgtcode = 0, estgtcodi = 0 where estprocod = "
                              "11"));
    Responde(QStringLiteral("É necessário configurar um grupo de tributação para o produto: 11"));
    TResultadoFaturamentoPVVarejo r = FaturaGravado(960, "AA");
    EXPECT_TRUE(r.Finalizado);
    EXPECT_FALSE(r.Faturado);
    EXPECT_TRUE(Sessao.EfetivacaoAutomaticaPermitida);
    EXPECT_EQ(limpezas_, 0);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 960")),
              QStringLiteral("AA"));
    EXPECT_EQ(Historico(960), QStringLiteral("FN:Pedido Finalizado:fechado|AA:Pedido retornado AA "
                                             "devido a um erro no faturamento:aberto"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);

    // Left in "FN" (the program stopped before billing); saved again it is "AA" and billed once.
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
    ASSERT_TRUE(FinalizaPedidoPV(Empresa, 960, Usuario, Cobranca, Plano));
    EXPECT_FALSE(FinalizaPedidoPV(Empresa, 960, Usuario, Cobranca, Plano));
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 960"));
    RespondeFaturado(960);
    r = FaturaGravado(960, "AA");
    EXPECT_TRUE(r.Faturado);
    EXPECT_EQ(Notas(960), QStringLiteral("101:2"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pvs where pvspvcod = 960 and pvspvsta "
                                     "= 'FN' and pvsdhf is null")),
              Texto(QStringLiteral("select pvsta from pv where pvcod = 960")) == QLatin1String("FN")
                  ? 1
                  : 0);
    // Saved again after its billing: no longer "AA", nothing billed twice.
    r = FaturaGravado(960, "AA");
    EXPECT_FALSE(r.Finalizado);
    EXPECT_EQ(Notas(960), QStringLiteral("101:2"));

    // The switch comes back as the session had it, also when it was off.
    for (const bool permitida : {false, true}) {
        SCOPED_TRACE(permitida);
        const int pvcod = permitida ? 963 : 962;
        Pedido(pvcod, {{10, 1, 5}});
        Sessao.EfetivacaoAutomaticaPermitida = permitida;
        RespondeFaturado(pvcod);
        EXPECT_TRUE(FaturaGravado(pvcod, "AA").Faturado);
        EXPECT_EQ(Sessao.EfetivacaoAutomaticaPermitida, permitida);
    }
}

// With the drafts registered, a "G" billing with the automatic draft prints the draft of the
// invoice it billed on the company's "RC" printer, in the company's draft layout, without a count
// message.
TEST_F(FaturamentoPVVarejoTest, RascunhoDaNotaFaturada)
{
    QTemporaryDir portas;
    TRawPrinter::SetPortMap({{QStringLiteral("LPT2"), portas.filePath(QStringLiteral("lpt2"))}});
    const auto restaura = qScopeGuard([] { TRawPrinter::SetPortMap({}); });
    RegistrarRascunhos();
    ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) values "
                              "(:0, 'RC', 0, 'LPT2')"),
               Empresa);
    ExecutaSQL(QStringLiteral("update conf set confimprascauto = 'S', conflayrascunho = 1 where "
                              "confempparcod = :0"),
               Empresa);
    Pedido(960, {{10, 2, 5}});
    RespondeFaturado(960);
    const TResultadoFaturamentoPVVarejo r = FaturaGravado(960, "AA", "G");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_TRUE(r.Faturado);
    QFile rascunho(portas.filePath(QStringLiteral("lpt2")));
    ASSERT_TRUE(rascunho.open(QIODevice::ReadOnly));
    const QByteArray dados = rascunho.readAll();
    EXPECT_TRUE(dados.contains(
        QStringLiteral("CONTROLE: %1").arg(r.Nota.Numero, 6, 10, QLatin1Char('0')).toLatin1()))
        << dados.toStdString();
    EXPECT_TRUE(dados.contains("QTDE DE ITENS: 0001"));
}
