#include "receiving/tests/NFProdTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

using namespace nota_produtor_teste;

namespace {

using ServicoNFProdTest = NFProdTest;

QString Cabecalho(const TServicoNFProd::TChave &c)
{
    return Texto(QStringLiteral("select nfsta || ' ' || nfopnfcod || ' ' || nf_p_form || ' ' || "
                                "nfdevpar || ' ' || round(nfvp, 2) || ' ' || round(nfvc, 2) || ' ' "
                                "|| round(nfbcicms, 2) || ' ' || round(nfvicms, 2) from nf where "
                                "nfempparcod = :0 and nfparcod = :1 "
                                "and nfnum = :2 and nfserie = :3"),
                 VarArrayOf({c.Empresa, c.Fornecedor, c.Numero, c.Serie}));
}

} // namespace

// The whole save: number and series from the operation's series, header, items with stock and
// their units for the other readers, a title with three "E" instalments and documents
// number-1…3, the instalments on the invoice, the status row, the title marked with the invoice.
TEST_F(ServicoNFProdTest, GravaNotaComTituloEstoqueEDocumentos)
{
    auto nota = Nota(OpGC, {Item(Produto1, 3, 300), Item(Produto2, 5, 200)}, {100, 150, 250});
    nota.Observacao = QStringLiteral("SAFRA 2026");
    const auto chave = TServicoNFProd::Grava(nota);
    EXPECT_EQ(chave.Numero, 101);
    EXPECT_EQ(chave.Serie, QStringLiteral("7"));
    EXPECT_EQ(Cabecalho(chave), QStringLiteral("NA 6343 S 6301 500.00 500.00 500.00 0.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfipprocod || ':' || nfiqtde || 'x' || "
                                   "nfipuvemult || ':' || nfiuveun || ':' || nfivv, ' ' order by "
                                   "nfiseq) from nfi join nf on nfcod = nfinfcod where nfnum = "
                                   "101 and nfempparcod = 5001")),
              QStringLiteral("6311:3x12:SC:100.0000 6312:5x1:KG:40.0000"));
    // 3 × 12 = 36 units; "GC" moves managed, blocked and fiscal quantities.
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("136/36/86 9.0000/8.0000"));
    EXPECT_EQ(Estoque(Produto2), QStringLiteral("15/5/10 2.0000/1.0000"));
    EXPECT_EQ(Texto(QStringLiteral("select cprvt || ' ' || cprdocnum || ' ' || cprdocserie || ' "
                                   "' || cprtipo || ' ' || (cprnfcod = (select nfcod from nf "
                                   "where nfnum = 101 and nfempparcod = 5001)) from cpr where "
                                   "cprempparcod = 5001")),
              QStringLiteral("500.00 101 7 CPF true"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgcod || ':' || cprpgsta || ':' || "
                                   "cprpgv || ':' || d.doc_notafiscal || ':' || d.docsta, ' ' "
                                   "order by cprpgcod) from cprpg join cde on "
                                   "cdecprpgcprempparcod = cprpgcprempparcod and cdecprpgcprcod "
                                   "= cprpgcprcod and cdecprpgcod = cprpgcod join doc d on "
                                   "d.doccod = cdedoccod where cprpgcprempparcod = 5001")),
              QStringLiteral("1:E:100.00:101-1:LA 2:E:150.00:101-2:LA 3:E:250.00:101-3:LA"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) || ' ' || sum(nfpgv) from nfpg where "
                                   "nfpgnfempparcod = 5001 and nfpgnfnum = 101")),
              QStringLiteral("3 500.00"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsnfsta || ' ' || nfsobs || ' ' || nfsparcod from "
                                   "nfs where nfsnfempparcod = 5001 and nfsnfnum = 101")),
              QStringLiteral("NA Entrada da Nota fiscal 6302"));
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfnum = 101 and nfempparcod = "
                                   "5001")),
              QStringLiteral("SAFRA 2026"));
}

// The operation's status decides which quantities move; an operation without payables writes
// no title and none of the typed instalments.
TEST_F(ServicoNFProdTest, EstoquePorStatusEOperacaoSemContas)
{
    struct Caso
    {
        int operacao;
        const char *estoque;
        int titulos;
    };
    for (const Caso &c :
         {Caso{OpC, "100/0/86 9.0000/8.0000", 1}, Caso{OpG, "136/36/50 9.0000/8.0000", 1},
          Caso{OpGC, "136/36/86 9.0000/8.0000", 1},
          Caso{OpSemConta, "136/36/50 9.0000/8.0000", 0}}) {
        SCOPED_TRACE(c.operacao);
        SetUp();
        TServicoNFProd::Grava(Nota(c.operacao, {Item(Produto1, 3, 300)}, {300}));
        EXPECT_EQ(Estoque(Produto1), QString::fromLatin1(c.estoque));
        EXPECT_EQ(
            Texto(QStringLiteral("select count(*) from cpr where cprempparcod = 5001")).toInt(),
            c.titulos);
        EXPECT_EQ(Texto(QStringLiteral("select count(*) from nfpg where nfpgnfempparcod = "
                                       "5001"))
                      .toInt(),
                  c.titulos);
    }
}

// nfvc = products + freight + insurance + other expenses + IPI + ST − discount; the items'
// other expenses raise the ICMS base and value.
TEST_F(ServicoNFProdTest, TotaisDaNota)
{
    auto nota = Nota(OpG, {Item(Produto1, 1, 60), Item(Produto2, 1, 40)});
    nota.Itens[0].IPI = 2;
    nota.Frete = 10;
    nota.Desconto = 5;
    auto t = TServicoNFProd::CalculaTotaisNota(nota);
    EXPECT_DOUBLE_EQ(t.Produtos, 100);
    EXPECT_DOUBLE_EQ(t.Total, 107);
    nota.Itens[1].OutrasDespesas = 10;
    nota.Itens[1].AliqICMS = 12;
    t = TServicoNFProd::CalculaTotaisNota(nota);
    EXPECT_DOUBLE_EQ(t.BaseICMS, 110);
    EXPECT_DOUBLE_EQ(t.ICMS, 50 * 0.12);
}

// A cost-updating operation writes the line's real cost per base unit into estcre (the old
// one into estcustoant): never 0, never the line's total.
TEST_F(ServicoNFProdTest, CustoRealPorUnidadeBase)
{
    TServicoNFProd::Grava(Nota(OpCustoG, {Item(Produto1, 3, 360)}));
    const double linha = RetornaValorSQL(QStringLiteral("select nficre from nfi where "
                                                        "nfinfempparcod = 5001"))
                             .AsFloat();
    EXPECT_GT(linha, 0);
    EXPECT_EQ(Estoque(Produto1),
              QStringLiteral("136/36/50 %1/9.0000").arg(RoundTo(linha / 36, -4), 0, 'f', 4));
    EXPECT_EQ(Texto(QStringLiteral("select nficustocompra > 0 from nfi where nfinfempparcod = "
                                   "5001")),
              QStringLiteral("True"));
}

// A product without a stock row, last of the items: the stock functions' refusal, nothing
// stored, and the next save takes the same number.
TEST_F(ServicoNFProdTest, FalhaNoUltimoItemNaoGuardaNadaNemGastaNumero)
{
    try {
        TServicoNFProd::Grava(Nota(OpGC, {Item(Produto1, 1, 100), Item(SemEstoque, 1, 50)}, {150}));
        FAIL() << "gravou";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("não tem estoque cadastrado")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Texto(QStringLiteral("select (select count(*) from nf where nfempparcod = 5001) + "
                                   "(select count(*) from cpr where cprempparcod = 5001) + "
                                   "(select count(*) from doc where docempparcod = 5001)")),
              QStringLiteral("0"));
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("100/0/50 9.0000/8.0000"));
    EXPECT_EQ(TServicoNFProd::Grava(Nota(OpGC, {Item(Produto1, 1, 100)})).Numero, 101);
}
