// Supplier returns typed against one entry invoice: what is still returnable, the rules of the
// typed quantities, and the save through the one writer of supplier returns with lots, pending
// and blocked stock and the receivable title.
#include "receiving/imports/DevolucaoNotaEntrada.h"
#include "../../../invoicing/tests/FaturamentoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "core/validation/Excecoes.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/EstacoesConcorrentes.h"

using namespace faturamento_teste;

namespace {

constexpr int Fornecedor = 7401;
constexpr int Compra = 7411;    // entry, AR
constexpr int Devolucao = 7421; // exit DF, "G", CFOP 5202 / 6202
constexpr int SemCfop = 7422;   // exit DF, no CFOP
constexpr int Motivo = 3;
constexpr int Cobranca = 7420;
constexpr int Barreira = 918821;
const QString Tela = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR [v26.05.08.1]");

class DevolucaoNotaEntradaTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        for (const char *sql :
             {"delete from nfe",
              "delete from fpe",
              "delete from tdvnf",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO'), "
              "(3550308, 'SAO PAULO', 'SP') on conflict do nothing",
              "insert into par (parcod, pardes, parmuncod) values (7401, 'FORNECEDOR', 5208707) "
              "on conflict (parcod) do update set parmuncod = 5208707",
              "insert into forn (forparcod) values (7401) on conflict do nothing",
              "update par set parmuncod = 5208707 where parcod = 7001",
              "insert into regtrib (regtribcod, regtribdes) values (7301, 'NORMAL') on conflict "
              "do nothing",
              "update emp set empregtribcod = 7301, empdestacaripistdevolforn = 'N' where "
              "empparcod = 7001",
              "update conf set conf_perm_cpr_nfdev = 'N' where confempparcod = 7001",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstdevol) values ('50', 7301, '98') on conflict do nothing",
              "insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('00', '49') on conflict "
              "(cst_ipicod) do update set cst_ipi_devol = excluded.cst_ipi_devol",
              "insert into cfop (cfopcod, cfopnat) values (1102, 'E'), (5202, 'S'), (6202, 'S') "
              "on conflict (cfopcod) do update set cfopnat = excluded.cfopnat",
              "update cfop set cfop_devolucao = null where cfopcod = 1102",
              "insert into marcas (marcascod, marcasdes) values (7401, 'MARCA') on conflict do "
              "nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (3, 'AVARIA')",
              "insert into tc (tccod, tcdes) values (7420, 'BOLETO') on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo) values (7460, "
              "'DEVOLUCOES', 'C') on conflict do nothing",
              "insert into centro_custo (cc_id, cc_descricao) values (7461, 'COMPRAS') on "
              "conflict do nothing",
              "create sequence if not exists seq_cpr7001"})
            ExecutaSQL(QString::fromLatin1(sql));
        Operacao(Compra, "E", "GC", "opnftopnfcod = 'AR'");
        for (int op : {Devolucao, SemCfop}) {
            Operacao(op, "S", "G",
                     "opnftopnfcod = 'DF', opnfcfopcode = 5202, opnfcfopcodi = 6202, "
                     "opnftipoemissaonf = 'P', opnfpis_cst = null, opnf_conta_id = 7460, "
                     "opnf_cc_id = 7461, opnfgtcode = null");
            Sequencia(op, 500);
        }
        ExecutaSQL(QStringLiteral("update opnf set opnfcfopcode = null, opnfcfopcodi = null where "
                                  "opnfcod = :0"),
                   SemCfop);
    }

    // A product of the brand with its packaging of 1 and 1000 units in stock.
    static int ProdutoMarca(int procod)
    {
        const int emb = Produto(procod, {1})[0];
        ExecutaSQL(QStringLiteral("update pro set promarcascod = 7401 where procod = :0"), procod);
        return emb;
    }

    static int Entrada(int numero)
    {
        return Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                      "nfopnfcod, nfsta, nfdtemi) values (:0, :1, :2, '1', :3, "
                                      "'FT', now()) returning nfcod"),
                       VarArrayOf({Empresa, Fornecedor, numero, Compra}));
    }

    // A line of the entry: `qtde` units worth `valor`, CFOP 1102, PIS/COFINS CST "50".
    static void Linha(int nfcod, int seq, int procod, int emb, double qtde, double valor = 100)
    {
        Item(nfcod, seq, procod, emb, 1, qtde, valor);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 1102, nficstpiscofinscod = '50' "
                                  "where nfinfcod = :0 and nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
    }

    // A stored return of `entrada` (status `status`) taking `qtde` of the product.
    static int Devolvida(int entrada, int numero, int procod, int emb, double qtde,
                         const char *status = "FT")
    {
        const int nf = Nota(numero, Devolucao, status);
        ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0, nfparcod = :1 where nfcod = "
                                  ":2"),
                   VarArrayOf({entrada, Fornecedor, nf}));
        Item(nf, 1, procod, emb, 1, qtde);
        return nf;
    }

    // The lot `lote` of the entry's line with `qtde`.
    static void LoteEntrada(int nfcod, int seq, int procod, int emb, int lote, double qtde)
    {
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from lote where lotecod = :0"), lote))
            Lote(lote, procod, QStringLiteral("L%1").arg(lote), QStringLiteral("2030-01-01"), 100);
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, "
                                  "nfiloteuveun, nfiloteuvemult, nfiloteqtde) values (:0, :1, "
                                  ":2, :3, :4, 'EMB', 'UN', 1, :5)"),
                   VarArrayOf({nfcod, seq, lote, procod, emb, qtde}));
    }

    static TNotaDevolucaoEntrada NotaDevolucao(int entrada, const TCargaDevolucao &c)
    {
        TNotaDevolucaoEntrada n;
        n.Operacao = Devolucao;
        n.Fornecedor = Fornecedor;
        n.Motivo = Motivo;
        n.Entrada = entrada;
        n.NumeroEntrada = Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), entrada);
        n.SerieEntrada = QStringLiteral("1");
        n.Itens = c.Itens;
        n.Lotes = c.Lotes;
        return n;
    }

    // "product:returnable" of the load, and "lot:returnable" of its lots.
    static QStringList Resumo(const TCargaDevolucao &c)
    {
        QStringList r;
        for (const auto &i : c.Itens)
            r << QStringLiteral("%1:%2").arg(i.Produto).arg(
                i.Valor(QStringLiteral("qtde_disp_devol")));
        for (const auto &l : c.Lotes)
            r << QStringLiteral("L%1:%2").arg(l.Lote).arg(l.QtdeDisponivel);
        return r;
    }
};

// What is still returnable: earlier returns (cancelled ones not counted) per product and per
// lot, a fully returned invoice, and products without a brand not offered.
TEST_F(DevolucaoNotaEntradaTest, ItensELotesAindaDevolviveis)
{
    const int a = ProdutoMarca(801), b = ProdutoMarca(802);
    const int sem = Produto(803, {1})[0]; // no brand
    const int nf = Entrada(31);
    Linha(nf, 1, 801, a, 10);
    Linha(nf, 2, 802, b, 5);
    Linha(nf, 3, 803, sem, 5);
    LoteEntrada(nf, 1, 801, a, 8101, 6);
    LoteEntrada(nf, 1, 801, a, 8102, 4);
    EXPECT_EQ(Resumo(CarregaItensDevolucao(nf, Devolucao)),
              (QStringList{"801:10", "802:5", "L8101:6", "L8102:4"}));
    const int primeira = Devolvida(nf, 900, 801, a, 4);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteqtde) values (:0, 1, 8101, "
                              "801, :1, 4)"),
               VarArrayOf({primeira, a}));
    Devolvida(nf, 901, 801, a, 6, "EX"); // cancelled: not counted
    EXPECT_EQ(Resumo(CarregaItensDevolucao(nf, Devolucao)),
              (QStringList{"801:6", "802:5", "L8101:2", "L8102:4"}));
    Devolvida(nf, 902, 801, a, 6);
    Devolvida(nf, 903, 802, b, 5);
    EXPECT_EQ(MensagemDe([&] { CarregaItensDevolucao(nf, Devolucao); }),
              QStringLiteral("Não há ítens disponíveis para devolução."));
}

// The return's taxes and the stock shown: CSTs by default or by their return tables, the CFOP
// of the operation or of the entry CFOP, blocked stock by the operation.
TEST_F(DevolucaoNotaEntradaTest, TributosEEstoqueDaCarga)
{
    const int a = ProdutoMarca(811);
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 100 where estprocod = 811"));
    const int nf = Entrada(32);
    Linha(nf, 1, 811, a, 10);
    const struct
    {
        const char *cstIcms, *cstIpi, *bloqest;
        int operacao, cfopDevolucao;
        const char *esperado; // cst cstipi cfop cstpc estqtdedisp, or the message's start
    } casos[] = {
        {nullptr, nullptr, "N", Devolucao, 0, "040 - 5202 98 900"},
        {"000", "00", "S", Devolucao, 0, "000 49 5202 98 1000"},
        {"000", "00", nullptr, SemCfop, 5202, "000 49 5202 98 1000"},
        {"000", "00", "N", SemCfop, 0,
         "O produto: PRODUTO 811 não possui um cfop reverso compatível com o CFOP: 1102 para "
         "esse fornecedor \r\nou \r\na operação 7422 não possui um CFOP padrão configurado."
         "\r\nNão é possivel prosseguir com a devolução."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        ExecutaSQL(
            QStringLiteral("update nfi set nficstcod = :0, nficstipicod = :1 where "
                           "nfinfcod = :2"),
            VarArrayOf({c.cstIcms ? Variant(QString::fromLatin1(c.cstIcms)) : Variant::Null(),
                        c.cstIpi ? Variant(QString::fromLatin1(c.cstIpi)) : Variant::Null(), nf}));
        ExecutaSQL(
            QStringLiteral("update opnf set opnfbloqest = :0 where opnfcod = :1"),
            VarArrayOf({c.bloqest ? Variant(QString::fromLatin1(c.bloqest)) : Variant::Null(),
                        c.operacao}));
        ExecutaSQL(QStringLiteral("update cfop set cfop_devolucao = :0 where cfopcod = 1102"),
                   c.cfopDevolucao ? Variant(c.cfopDevolucao) : Variant::Null());
        QString r;
        try {
            const auto carga = CarregaItensDevolucao(nf, c.operacao);
            const auto &i = carga.Itens.at(0);
            r = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(i.Texto(QStringLiteral("nficstcod")),
                         i.Campo(QStringLiteral("nficstipicod")).IsNull()
                             ? QStringLiteral("-")
                             : i.Texto(QStringLiteral("nficstipicod")),
                         i.Texto(QStringLiteral("nficfopcod")),
                         i.Texto(QStringLiteral("nficstpiscofinscod")))
                    .arg(i.Valor(QStringLiteral("estqtdedisp")));
        } catch (const Exception &e) {
            r = e.Message();
        }
        EXPECT_EQ(r, QString::fromUtf8(c.esperado));
    }
}

// The rules of a typed quantity, in their order, and the lots that must add up to their item
// (not checked under a "C" operation).
TEST_F(DevolucaoNotaEntradaTest, RegrasDasQuantidades)
{
    TItemDevolucaoFornecedor i;
    i.Produto = 821;
    i.Campos = {{QStringLiteral("estqtdedisp"), 5},
                {QStringLiteral("estqtdecontdisp"), 3},
                {QStringLiteral("qtde_disp_devol"), 4},
                {QStringLiteral("qtdepend_disp_devol"), 1},
                {QStringLiteral("nfiuvecod"), 9}};
    const struct
    {
        double qtde, pend;
        const char *status, *inicio;
    } casos[] = {
        {6, 0, "G", "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em"},
        {4, 0, "GC", "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil"},
        {5, 0, "C", "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil"},
        {5, 0, "", "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para"},
        {3, 2, "G", "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade Pend"},
        {0.5, 1, "", "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a D"},
        {4, 1, "G", ""},
    };
    for (const auto &c : casos) {
        i.QtdeDevol = c.qtde;
        i.QtdePend = c.pend;
        const QString m = RegraItemDevolucao(i, QString::fromLatin1(c.status));
        EXPECT_TRUE(*c.inicio ? m.startsWith(QString::fromUtf8(c.inicio)) : m.isEmpty())
            << c.qtde << " " << c.status << " "
            << RegraItemDevolucao(i, QString::fromLatin1(c.status)).toStdString();
    }
    EXPECT_EQ(RegraItemDevolucao(i, QString()), QString());
    i.QtdeDevol = 6;
    EXPECT_EQ(RegraItemDevolucao(i, QStringLiteral("G")),
              QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                             "disponível em Estoque!\r\nQtde. Devol.:6,00\r\nQtde.       :5,00"));
    TLoteDevolucaoFornecedor l;
    l.Produto = 821;
    l.Embalagem = 9;
    l.QtdeDisponivel = 2;
    l.QtdeDevol = 3;
    EXPECT_TRUE(RegraLoteDevolucao(l).startsWith(QStringLiteral("A Quantidade a devolver")));
    l.QtdeDevol = 2;
    l.QtdePend = 3;
    EXPECT_TRUE(RegraLoteDevolucao(l).startsWith(QStringLiteral("A Quantidade Pendente")));
    l.QtdePend = 0;
    i.QtdeDevol = 3;
    i.QtdePend = 0;
    EXPECT_EQ(ValidaLotesDevolucao({i}, {l}, QStringLiteral("G")), MensagemSomaLotes(821, 2, 3));
    EXPECT_EQ(ValidaLotesDevolucao({i}, {l}, QStringLiteral("C")), QString());
    l.QtdeDevol = 3;
    l.QtdePend = 1;
    EXPECT_TRUE(ValidaLotesDevolucao({i}, {l}, QStringLiteral("GC"))
                    .startsWith(QStringLiteral(" A quantitdade Pendente devolvida")));
}

// 3 of 10 units worth 100,00: 30,00 and 3; the item left at 0 and its lot not stored; the rest
// numbered from 1; lots, pending stock, the NF-e row, the observation lines of IPI and ST.
TEST_F(DevolucaoNotaEntradaTest, GravaDevolucaoProporcional)
{
    const int a = ProdutoMarca(831), b = ProdutoMarca(832);
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 5 where estprocod = 832"));
    const int nf = Entrada(33);
    Linha(nf, 1, 831, a, 10, 100);
    Linha(nf, 2, 832, b, 4, 80);
    ExecutaSQL(QStringLiteral("update nfi set nfivlipi = 10, nfibcicmsst = 50, nfivlicmsst = 9, "
                              "nfialiqicms = 12, nfivlfrete = 5 where nfinfcod = :0 and nfiseq = "
                              "2"),
               nf);
    LoteEntrada(nf, 1, 831, a, 8301, 10);
    LoteEntrada(nf, 2, 832, b, 8302, 4);
    TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, Devolucao));
    n.Observacao = QStringLiteral("Nota de Devolução referente à Nota: 33");
    n.Itens[1].QtdeDevol = 3; // 832: 3 of 4, 1 of them pending
    n.Itens[1].QtdePend = 1;
    n.Lotes[1].QtdeDevol = 3;
    n.Lotes[1].QtdePend = 1;
    const TNotaDevolucaoGravada g = GravaDevolucaoNotaEntrada(n, Tela);
    EXPECT_EQ(g.Numero, 501);
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                    "nfiqtde || ':' || nfivl || ':' || nfivlipi || ':' || "
                                    "nfivlicmsst || ':' || nfivlfrete || ':' || nfialiqicms || ':' "
                                    "|| nfiqtdedevolpend, ' ' order by nfiseq) from nfi where "
                                    "nfinfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:832:3:60.0000:7.5000:6.7500:3.7500:12:1"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfilotenfiseq || ':' || nfilotelotecod || "
                                    "':' || nfiloteqtde || ':' || nfiloteqtdedevolpend, ' ') from "
                                    "nfilote where nfilotenfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:8302:3:1"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select nfvl || ' ' || nfvlpro || ' ' || nfvlipi || ' ' || "
                                    "nfvlicmsst || ' ' || nfvlfrete || ' ' || nfdevolnfcod || ' ' "
                                    "|| nfdevolnum || ' ' || nfmotivdevolnfcod || ' ' || "
                                    "nftipoemissao || ' ' || nftipofrete || ' ' || "
                                    "coalesce(nfpvcod::text, '-') from nf where nfcod = :0"),
                     g.Nfcod),
        QStringLiteral("78.00 60.0000 7.5000 6.7500 3.75 %1 33 3 P C -").arg(nf));
    EXPECT_EQ(teste::Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), g.Nfcod),
              QStringLiteral("Nota de Devolução referente à Nota: 33\r\nTotal IPI:7,50 \r\nBase "
                             "Calc ICMS ST:37,50 \r\nValor ICMS ST:6,75 "));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0 and nfenfnum "
                                     "= 501"),
                      g.Nfcod),
              1);
    EXPECT_DOUBLE_EQ(Estoque(832), 997);
    EXPECT_DOUBLE_EQ(Estoque(832, "estqtdepend"), 4);
    EXPECT_DOUBLE_EQ(Estoque(831), 1000);
    EXPECT_DOUBLE_EQ(EstoqueLote(8302), 97);
    EXPECT_DOUBLE_EQ(EstoqueLote(8301), 100);
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(distinct estmvhistorico, ',') from estmv "
                                    "where estmvprocod = 832")),
        QStringLiteral("LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR"));
}

// Three partial returns of an entry add up to its values, IPI and ST included; a quantity a
// rule refuses is never stored.
TEST_F(DevolucaoNotaEntradaTest, TresDevolucoesSomamAEntrada)
{
    const int a = ProdutoMarca(841);
    const int nf = Entrada(34);
    Linha(nf, 1, 841, a, 3, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfivlipi = 10, nfivlicmsst = 10, nfibcicmsst = 10 "
                              "where nfinfcod = :0"),
               nf);
    ExecutaSQL(QStringLiteral("update emp set empdestacaripistdevolforn = 'S' where empparcod = "
                              ":0"),
               Empresa);
    for (int k = 0; k < 3; ++k) {
        TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, Devolucao));
        n.Itens[0].QtdeDevol = k == 0 ? 2 : 1; // more than returnable at first: refused
        if (k == 0) {
            EXPECT_EQ(MensagemDe([&] {
                          n.Itens[0].QtdeDevol = 4;
                          GravaDevolucaoNotaEntrada(n, Tela);
                      }),
                      QStringLiteral("A Quantidade a devolver deve ser menor ou igual à "
                                     "Quantidade disponível para devolução!"));
        }
        n.Itens[0].QtdeDevol = 1;
        EXPECT_TRUE(GravaDevolucaoNotaEntrada(n, Tela).Nfcod > 0);
    }
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfivl || '/' || nfivlipi || '/' || "
                                    "nfivlicmsst, ' ' order by nfinfcod) from nfi join nf on nfcod "
                                    "= nfinfcod where nfdevolnfcod = :0"),
                     nf),
        QStringLiteral("33.3300/3.3300/3.3300 33.3300/3.3300/3.3300 33.3400/3.3400/3.3400"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select coalesce(nfobs, '') from nf where nfdevolnfcod = :0 "
                                    "limit 1"),
                     nf),
        QString());
}

// The receivable title: instalments by due date numbered 1..n with their documents; no
// account or cost centre, or a failure forced on the title, leaves nothing and the next save
// takes the same number; blocked stock released by an operation that blocks.
TEST_F(DevolucaoNotaEntradaTest, TituloDaDevolucaoEFalhas)
{
    const int a = ProdutoMarca(851);
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 10 where estprocod = 851"));
    ExecutaSQL(QStringLiteral("update conf set conf_perm_cpr_nfdev = 'S' where confempparcod = "
                              ":0"),
               Empresa);
    ExecutaSQL(QStringLiteral("update opnf set opnfbloqest = 'S' where opnfcod = :0"), Devolucao);
    const int nf = Entrada(35);
    Linha(nf, 1, 851, a, 10, 100);
    TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, Devolucao));
    n.Itens[0].QtdeDevol = 4;
    n.Parcelas = {{Cobranca, 25, QDate(2027, 3, 10)}, {Cobranca, 15, QDate(2027, 2, 10)}};
    const struct
    {
        const char *ajuste, *mensagem;
    } falhas[] = {
        {"update opnf set opnf_conta_id = null where opnfcod = 7421",
         "É necessário configurar uma conta de crédito para a operação de nota fiscal: 7421"},
        {"update opnf set opnf_cc_id = null where opnfcod = 7421",
         "É necessário configurar um centro de custo para a operação de nota fiscal: 7421"},
        {"drop sequence seq_cpr7001", nullptr},
    };
    for (const auto &f : falhas) {
        SCOPED_TRACE(f.ajuste);
        ExecutaSQL(QString::fromLatin1(f.ajuste));
        const QString m = MensagemDe([&] { GravaDevolucaoNotaEntrada(n, Tela); });
        if (f.mensagem)
            EXPECT_EQ(m, QString::fromUtf8(f.mensagem));
        else
            EXPECT_FALSE(m.isEmpty());
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), nf),
                  0);
        EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 500);
        EXPECT_DOUBLE_EQ(Estoque(851), 1000);
        ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = 7460, opnf_cc_id = 7461 "
                                  "where opnfcod = 7421"));
        ExecutaSQL(QStringLiteral("create sequence if not exists seq_cpr7001"));
    }
    const TNotaDevolucaoGravada g = GravaDevolucaoNotaEntrada(n, Tela);
    EXPECT_EQ(g.Numero, 501);
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select cprtipo || ' ' || cprvt || ' ' || cpr_conta_id || ' ' "
                                    "|| cpr_cc_id || ' ' || cprobs || ' ' || cprdevparcod from cpr "
                                    "where cprnfcod = :0"),
                     g.Nfcod),
        QStringLiteral("CRO 40.00 7460 7461 Referente a devolução de Mercadoria 7401"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(p.cprpgcod || ':' || p.cprpgv || ':' || "
                                    "d.doctipo || ':' || d.doc_notafiscal || ':' || d.doc_cc_id, "
                                    "' ' order by p.cprpgcod) from cpr c join cprpg p on "
                                    "p.cprpgcprcod = c.cprcod join cde on cdecprpgcprcod = "
                                    "p.cprpgcprcod and cdecprpgcod = p.cprpgcod join doc d on "
                                    "d.doccod = cdedoccod where c.cprnfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:15.00:CRO:501-1:7461 2:25.00:CRO:501-2:7461"));
    EXPECT_DOUBLE_EQ(Estoque(851, "estqtdebloq"), 6);
    // titles allowed and none typed: stored without a title
    n.Parcelas.clear();
    n.Itens = CarregaItensDevolucao(nf, Devolucao).Itens;
    n.Itens[0].QtdeDevol = 1;
    const TNotaDevolucaoGravada semTitulo = GravaDevolucaoNotaEntrada(n, Tela);
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from cpr where cprnfcod = :0"), semTitulo.Nfcod),
        0);
}

// ---------------------------------------------------------------- two workstations at once

TEST(DevolucaoNotaEntradaEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency tests, run by them";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    FaturamentoTest::ConectaEstacao(banco);
    const int entrada = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_ENTRADA");
    QString resultado;
    TNotaDevolucaoEntrada n;
    try {
        // both load the last 5 units and type them
        const TCargaDevolucao c = CarregaItensDevolucao(entrada, Devolucao);
        n.Operacao = Devolucao;
        n.Fornecedor = Fornecedor;
        n.Motivo = Motivo;
        n.Entrada = entrada;
        n.NumeroEntrada = 36;
        n.SerieEntrada = QStringLiteral("1");
        n.Itens = c.Itens;
        n.Itens[0].QtdeDevol = 5;
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::EsperaBarreira(dbvux(), Barreira);
    try {
        if (resultado.isEmpty())
            resultado = QString::number(GravaDevolucaoNotaEntrada(n, Tela).Numero);
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

TEST_F(DevolucaoNotaEntradaTest, DuasEstacoesUltimasUnidades)
{
    const int a = ProdutoMarca(861);
    const int nf = Entrada(36);
    Linha(nf, 1, 861, a, 10);
    Devolvida(nf, 960, 861, a, 5);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)},
        {QStringLiteral("ORVALEK_ESTACAO_ENTRADA"), QString::number(nf)}};
    QStringList r = estacoes_teste::RodaEstacoes(
        QStringLiteral("DevolucaoNotaEntradaEstacao.Estacao"), Barreira, {ambiente, ambiente});
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("501"));
    EXPECT_EQ(r[1], QStringLiteral("A quantidade informada é maior que a quantidade disponível "
                                   "para Devolução .  Produto: 861 - PRODUTO 861"));
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi join nf on nfcod = "
                                           "nfinfcod where nfdevolnfcod = :0"),
                            nf),
                     10);
}

} // namespace
