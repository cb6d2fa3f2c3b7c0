// The server functions of the inbound invoices, called as their callers call them (the
// statement texts and argument lists of the entry saves), each with its effect.
#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "platform/rtl/Exceptions.h"

#include <functional>

using namespace importacao_teste;

namespace {

class FuncoesEntradaTest : public ImportacaoTest
{
public:
    // Product 1's managed and fiscal quantities, then its movements: nature, stock, quantity,
    // balance before, partner, origin.
    static QString Movimentos()
    {
        return Texto(QStringLiteral(
            "select (select estqtde || '/' || estqtdecont from est where estempparcod = 5001 and "
            "estprocod = 7111) || ' ' || coalesce(string_agg(estmvnatcod || estmvesp || ':' || "
            "estmvqtde || ':' || estmvestqtde || ':' || coalesce(estmvparcod::text, '-') || ':' "
            "|| estmvrotina, ' ' order by estmvcod), '') from estmv where estmvempparcod = 5001 "
            "and estmvprocod = 7111"));
    }
};

const QString Estmv16 = QStringLiteral(
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
    "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
    "text),:11,:12,:13,:14,cast(:15 as text));");
const QString Estmv13 = QStringLiteral(
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
    "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
    "text),:11,:12)");

} // namespace

// "f_insert_estmv", sixteen and thirteen arguments: 2 boxes of 12 in or out of the managed
// ("G"), fiscal ("C") or both ("GC") stock, one movement each with its balance before.
TEST_F(FuncoesEntradaTest, MovimentoDeEstoque)
{
    struct Caso
    {
        bool dezesseis;
        const char *natureza, *status, *efeito;
    };
    const Caso casos[] = {{true, "E", "G", "124/50 EG:2:100:7101:IMP"},
                          {true, "E", "C", "100/74 EC:2:50:7101:IMP"},
                          {true, "E", "GC", "124/74 EGC:2:100:7101:IMP"},
                          {true, "S", "GC", "76/26 SGC:2:100:7101:IMP"},
                          {false, "E", "G", "124/50 EG:2:100:-:IMP"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.natureza) + c.status);
        SetUp();
        QList<Variant> v{EmpresaTeste,
                         Produto1,
                         embalagens_[Produto1],
                         QStringLiteral("CAIXA 12"),
                         QStringLiteral("CX"),
                         12,
                         QString::fromLatin1(c.natureza),
                         QString::fromLatin1(c.status),
                         2,
                         QStringLiteral("IMP"),
                         QStringLiteral("LANCAMENTO ENTRADA DE MERCADORIA"),
                         101,
                         Usuario};
        if (c.dezesseis)
            v << Fornecedor << OpG << QStringLiteral("ENTRADA MERCADORIA");
        ExecutaSQL(c.dezesseis ? Estmv16 : Estmv13, VarArrayOf(v));
        EXPECT_EQ(Movimentos(), QString::fromLatin1(c.efeito));
    }
    // A product without a stock row refuses with the stock functions' text.
    try {
        ExecutaSQL(Estmv13, VarArrayOf({EmpresaTeste, SemEstoque, embalagens_[SemEstoque],
                                        QStringLiteral("UNIDADE"), QStringLiteral("UN"), 1,
                                        QStringLiteral("E"), QStringLiteral("G"), 1,
                                        QStringLiteral("IMP"), QStringLiteral("H"), 1, Usuario}));
        FAIL() << "moveu";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O produto 7114 não tem estoque cadastrado na "
                                              "empresa 5001."));
    }
}

// "f_insert_estpendmv" (the pending stock) and "f_insert_estlotemv"/"f_insert_estlotependmv"
// (a lot's stock and pending stock), each in and out, in base units.
TEST_F(FuncoesEntradaTest, EstoquePendenteEDeLote)
{
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, ltempparcod) "
                              "values (7180, 7111, 'L-IMP', 5001) on conflict do nothing"));
    const auto comuns = [this] {
        return QList<Variant>{EmpresaTeste,          Produto1,
                              embalagens_[Produto1], QStringLiteral("CAIXA 12"),
                              QStringLiteral("CX"),  12};
    };
    struct Caso
    {
        const char *funcao;
        bool lote;
        const char *natureza;
        const char *efeito; // estqtdepend, estloteqtde/estloteqtdepend
    };
    const Caso casos[] = {{"f_insert_estpendmv", false, "E", "24 -"},
                          {"f_insert_estpendmv", false, "S", "-24 -"},
                          {"f_insert_estlotemv", true, "E", "0 24/0"},
                          {"f_insert_estlotependmv", true, "E", "0 0/24"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.funcao) + c.natureza);
        SetUp();
        ExecutaSQL(QStringLiteral("delete from estlotemv where estlotemvlotecod = 7180"));
        ExecutaSQL(QStringLiteral("delete from estlotependmv where estlotependmvlotecod = 7180"));
        ExecutaSQL(QStringLiteral("delete from estlote where estlotelotecod = 7180"));
        QList<Variant> v = comuns();
        if (c.lote)
            v << 7180;
        v << QString::fromLatin1(c.natureza) << QStringLiteral("G") << 2 << QStringLiteral("IMP")
          << QStringLiteral("H") << 101 << Usuario;
        const QString args = c.lote ? QStringLiteral(":0,:1,:2,cast(:3 as text),cast(:4 as "
                                                     "text),cast(:5 as numeric),:6,cast(:7 as "
                                                     "text),cast(:8 as text),cast(:9 as "
                                                     "numeric),cast(:10 as text),cast(:11 as "
                                                     "text),:12,:13")
                                    : QStringLiteral(":0,:1,:2,cast(:3 as text),cast(:4 as "
                                                     "text),cast(:5 as numeric),cast(:6 as "
                                                     "text),cast(:7 as text),cast(:8 as "
                                                     "numeric),cast(:9 as text),cast(:10 as "
                                                     "text),:11,:12");
        ExecutaSQL(QStringLiteral("select ") + QString::fromLatin1(c.funcao) + QLatin1Char('(') +
                       args + QLatin1Char(')'),
                   VarArrayOf(v));
        EXPECT_EQ(
            Texto(QStringLiteral(
                "select estqtdepend || ' ' || coalesce((select coalesce(estloteqtde, 0) || '/' || "
                "coalesce(estloteqtdepend, 0) from estlote where estlotelotecod = 7180), "
                "'-') from est where estempparcod = 5001 and estprocod = 7111")),
            QString::fromLatin1(c.efeito));
    }
}

// "select numero,serie from f_seqnf(:0,:1)": the next number of the operation's numbering,
// undone with the caller's transaction; zeros for an operation without one. "f_elseqserie" the
// same as "number;series", refusing an operation without numbering.
TEST_F(FuncoesEntradaTest, Numeracao)
{
    const auto seqnf = [](int operacao) {
        return Texto(QStringLiteral("select numero || ';' || serie from f_seqnf(:0,:1)"),
                     VarArrayOf({EmpresaTeste, operacao}));
    };
    const auto elseqserie = [](int operacao) {
        return Texto(QStringLiteral("select f_elseqserie(:0, :1)"),
                     VarArrayOf({EmpresaTeste, operacao}));
    };
    struct Caso
    {
        std::function<QString()> chamada;
        const char *resultado;
    };
    const Caso casos[] = {{[&] { return seqnf(OpG); }, "101;3"},
                          {[&] { return seqnf(OpGC); }, "102;3"},
                          {[&] { return elseqserie(OpAJ); }, "103;3"},
                          {[&] { return seqnf(OpSemLayout); }, "0;"}};
    for (const Caso &c : casos)
        EXPECT_EQ(c.chamada(), QString::fromLatin1(c.resultado));
    {
        TEscopoTransacao transacao(this);
        EXPECT_EQ(seqnf(OpG), QStringLiteral("104;3"));
    } // rolled back
    EXPECT_EQ(seqnf(OpG), QStringLiteral("104;3"));
    EXPECT_THROW(elseqserie(OpSemLayout), Exception);
}

// "f_tratar_bloqueada", "f_corrige_bloq" (company, and company with products) bring the blocked
// quantity in step with the entries awaiting update of operations that block stock;
// "f_corrige_res" the reserved one with the open orders (none here): the products listed only.
TEST_F(FuncoesEntradaTest, QuantidadesRecalculadas)
{
    NovaNota(OpSemConta);
    NovoItem(Produto1, 2, 240);
    NovoItem(Produto2, 3, 30);
    Grava(); // "NA": 24 units of product 1 and 3 of product 2 blocked
    struct Caso
    {
        const char *chamada;
        bool comProdutos;
        const char *efeito; // blocked of products 1 and 2 / reserved of product 1
    };
    const Caso casos[] = {
        {"select f_tratar_bloqueada(:0)", false, "24 3 / 9"},
        {"select f_corrige_bloq(:0)", false, "24 3 / 9"},
        {"select f_tratar_bloqueada(:0, cast(:1 as integer[]))", true, "24 99 / 9"},
        {"select f_corrige_res(:0, cast(:1 as integer[]))", true, "5 99 / 0"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chamada);
        ExecutaSQL(QStringLiteral("update est set estqtdebloq = case estprocod when 7111 then 5 "
                                  "else 99 end, estqtderes = 9 where estempparcod = 5001 and "
                                  "estprocod in (7111, 7112)"));
        ExecutaSQL(QString::fromLatin1(c.chamada),
                   c.comProdutos ? VarArrayOf({EmpresaTeste, QStringLiteral("{7111}")})
                                 : Variant(EmpresaTeste));
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(estqtdebloq::text, ' ' order by "
                                       "estprocod) || ' / ' || (select estqtderes from est where "
                                       "estempparcod = 5001 and estprocod = 7111) from est where "
                                       "estempparcod = 5001 and estprocod in (7111, 7112)")),
                  QString::fromLatin1(c.efeito));
    }
}

// "f_preco"(1, null, null, null, null, product as text, null) as the price suggestion joins it:
// the product's packagings priced in book 1 with the price's tax-substitution percentage.
TEST_F(FuncoesEntradaTest, PrecoDoProduto)
{
    struct Caso
    {
        int produto;
        int linhas;
    };
    for (const Caso &c : {Caso{Produto1, 1}, Caso{Produto2, 1}, Caso{999999, 0}}) {
        SCOPED_TRACE(c.produto);
        auto q = AbreConsultaSQL(
            QStringLiteral("select fprprocod, fprembcod, fprstp from "
                           "f_preco(1,null,null,null,null,cast(:0 as text),null) where fprprocod "
                           "= :1"),
            VarArrayOf({QString::number(c.produto), c.produto}));
        EXPECT_EQ(q->RecordCount(), c.linhas);
        if (c.linhas) {
            EXPECT_EQ(q->Fields(1).AsInteger(), embalagens_[c.produto]);
            EXPECT_FALSE(q->Fields(2).IsNull());
        }
    }
}
