#include "receiving/tests/NFProdTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "testsupport/EstacoesConcorrentes.h"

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
    // Without items, or with an operation that is not a producer purchase, nothing is drawn.
    for (const auto &nota : {Nota(OpGC, {}), Nota(0, {Item(Produto1, 1, 100)})})
        EXPECT_THROW(TServicoNFProd::Grava(nota), Exception);
    EXPECT_EQ(TServicoNFProd::Grava(Nota(OpGC, {Item(Produto1, 1, 100)})).Numero, 102);
}

namespace {

// Deletes the saved invoice `c` as the test's user.
void Exclui(const TServicoNFProd::TChave &c)
{
    TServicoNFProd::Exclui(c, Usuario);
}

QString Titulo()
{
    return Texto(QStringLiteral(
        "select (select string_agg(cprpgsta, '' order by cprpgcod) from cprpg where "
        "cprpgcprempparcod = 5001) || ' ' || (select string_agg(docsta, '' order by doccod) "
        "from doc where docempparcod = 5001)"));
}

} // namespace

// Deleting takes back what the save moved: "G" still "NA" lowers managed and blocked stock,
// after the entry update only the managed; "C" only the fiscal quantity, whatever its status.
// The title, its instalments and documents are cancelled; the status becomes "EX" with its
// history row, and deleting it again refuses.
TEST_F(ServicoNFProdTest, ExcluiDesfazEstoqueECancelaTitulo)
{
    struct Caso
    {
        int operacao;
        const char *status;
        const char *estoque;
    };
    for (const Caso &c :
         {Caso{OpG, "NA", "100/0/50"}, Caso{OpG, "SA", "100/36/50"}, Caso{OpC, "NA", "100/0/50"},
          Caso{OpC, "SA", "100/0/50"}, Caso{OpGC, "NA", "100/0/50"}}) {
        SCOPED_TRACE(std::to_string(c.operacao) + c.status);
        SetUp();
        const auto chave =
            TServicoNFProd::Grava(Nota(c.operacao, {Item(Produto1, 3, 300)}, {100, 200}));
        ExecutaSQL(QStringLiteral("update nf set nfsta = :0 where nfempparcod = 5001"),
                   QString::fromLatin1(c.status));
        Exclui(chave);
        EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0),
                  QString::fromLatin1(c.estoque));
        EXPECT_EQ(Titulo(), QStringLiteral("XX EXEX"));
        EXPECT_EQ(Texto(QStringLiteral("select nfsta || ' ' || (select nfsobs || nfsparcod from "
                                       "nfs where nfsnfempparcod = 5001 and nfsnfsta = 'EX') "
                                       "from nf where nfempparcod = 5001")),
                  QStringLiteral("EX Nota Fiscal Cancelada 6302"));
        try {
            Exclui(chave);
            ADD_FAILURE() << "excluiu duas vezes";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Esta Nota Fiscal já foi excluída!"));
        }
        EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0),
                  QString::fromLatin1(c.estoque));
    }
}

// A settled document refuses the deletion: nothing changes.
TEST_F(ServicoNFProdTest, DocumentoBaixadoRecusaExclusao)
{
    const auto chave = TServicoNFProd::Grava(Nota(OpG, {Item(Produto1, 3, 300)}, {100, 200}));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where docempparcod = 5001 and "
                              "doc_notafiscal like '%-2'"));
    try {
        Exclui(chave);
        ADD_FAILURE() << "excluiu";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TServicoExclusaoEntrada::MensagemFinanceiroAlterado());
    }
    EXPECT_EQ(Titulo(), QStringLiteral("EE LABA"));
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0), QStringLiteral("136/36/50"));
}

// The cost restored from the company's other entries of "G"/"GC" operations (per base unit):
// deleting the newest of E1, E2, E3 gives E2 and E1; the only entry gives 0; an older entry
// leaves the costs alone; an operation that does not update cost never touches them.
TEST_F(ServicoNFProdTest, ExcluiRestauraCustoAnterior)
{
    auto grava = [](int operacao, int dias, double valor) {
        auto n = Nota(operacao, {Item(Produto2, 10, valor)});
        n.Emissao = n.Emissao.addDays(-dias);
        return TServicoNFProd::Grava(n);
    };
    auto custos = [] { return Estoque(Produto2).section(QLatin1Char(' '), 1); };
    struct Caso
    {
        const char *nome;
        QList<double> entradas; // oldest first, 10 units each
        int excluida;           // index in entradas
        int operacao;
        const char *esperado;
    };
    const double e1 = 10, e2 = 20, e3 = 30;
    for (const Caso &c : {Caso{"a mais nova", {e1, e2, e3}, 2, OpCustoG, "20.0000/10.0000"},
                          Caso{"a única", {e1}, 0, OpCustoG, "0.0000/0.0000"},
                          Caso{"a segunda", {e1, e2, e3}, 1, OpCustoG, "30.0000/10.0000"},
                          Caso{"a mais antiga", {e1, e2, e3}, 0, OpCustoG, "30.0000/20.0000"},
                          Caso{"sem custo", {e1, e2, e3}, 2, OpG, "7.0000/6.0000"}}) {
        SCOPED_TRACE(c.nome);
        SetUp();
        QList<TServicoNFProd::TChave> chaves;
        int dias = 30;
        // Without cost update, only the deleted entry is of that operation.
        for (int k = 0; k < c.entradas.size(); ++k, dias -= 10)
            chaves << grava(k == c.excluida ? c.operacao : OpCustoG, dias, c.entradas[k] * 10);
        if (c.operacao == OpG)
            ExecutaSQL(QStringLiteral("update est set estcre = 7, estcustoant = 6 where "
                                      "estempparcod = 5001 and estprocod = 6312"));
        Exclui(chaves[c.excluida]);
        EXPECT_EQ(custos(), QString::fromLatin1(c.esperado));
    }
}

namespace {

constexpr int BarreiraExclusaoProdutor = 630101;

} // namespace

TEST(ServicoNFProdEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty() || qEnvironmentVariableIsEmpty("ORVALEK_NOTA_PRODUTOR"))
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado = QStringLiteral("Nota Excluída.");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraExclusaoProdutor);
        TServicoNFProd::TChave c;
        c.Empresa = EmpresaTeste;
        c.Fornecedor = Produtor;
        c.Numero = qEnvironmentVariableIntValue("ORVALEK_NOTA_PRODUTOR");
        c.Serie = QStringLiteral("7");
        TServicoNFProd::Exclui(c, Usuario);
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations deleting one invoice at once: one deletes it, the other is told it is gone;
// the stock goes back once.
TEST_F(ServicoNFProdTest, DuasEstacoesExcluemAMesmaNota)
{
    const auto chave = TServicoNFProd::Grava(Nota(OpG, {Item(Produto1, 3, 300)}, {300}));
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_NOTA_PRODUTOR"), QString::number(chave.Numero)}};
    const QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("ServicoNFProdEstacao.Estacao"),
                                     BarreiraExclusaoProdutor, {ambiente, ambiente});
    EXPECT_EQ(resultados.filter(QStringLiteral("Nota Excluída.")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(TServicoNFProd::MensagemJaExcluida()).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0), QStringLiteral("100/0/50"));
}
