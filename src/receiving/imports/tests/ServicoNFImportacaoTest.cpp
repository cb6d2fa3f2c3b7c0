#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <functional>

using namespace importacao_teste;

namespace {

using ServicoNFImportacaoTest = ImportacaoTest;

QString Linhas(const QString &sql)
{
    return Texto(sql);
}

// What the save stored of the company's import invoices, one count per table.
QString Gravado()
{
    return Texto(QStringLiteral(
        "select (select count(*) from nf where nfempparcod = 5001) || ' ' || (select count(*) "
        "from nfi where nfinfempparcod = 5001) || ' ' || (select count(*) from nfisugpr join nf "
        "on nfcod = nfisugprnfcod where nfempparcod = 5001) || ' ' || (select count(*) from "
        "estmv where estmvempparcod = 5001 and estmvprocod between 7111 and 7114) || ' ' || "
        "(select count(*) from cpr where cprempparcod = 5001) || ' ' || (select count(*) from "
        "doc where docempparcod = 5001) || ' ' || (select count(*) from nfe where "
        "nfenfempparcod = 5001)"));
}

} // namespace

// The whole save of an invoice of an operation with payables: numbered from the operation's
// series, its items keyed and costed with one price suggestion each (the stock row's costs
// before this entry), the stock moved with the blocked quantity and the last entry, the other
// document and its title, the NF-e row, the invoice's title with one document per instalment
// carrying account and cost centre — every value bound (a series with a quote).
TEST_F(ServicoNFImportacaoTest, GravaNotaComEstoqueTitulosESugestoes)
{
    NovaNota(OpG);
    NovoItem(Produto1, 2, 240);
    NovoItem(Produto2, 5, 50);
    NovoOutroDocumento(OpFrete, 30, 880, QStringLiteral("O'1"));
    NovaParcela(140, 30);
    NovaParcela(150, 60);
    Grava();

    EXPECT_EQ(Nf("nfnum").AsInteger(), 101);
    EXPECT_EQ(dm_->QNF->State(), dsBrowse);
    EXPECT_FALSE(dm_->QNF->UpdatesPending());
    const int nfcod = Nf("nfcod").AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select nfnum || '/' || nfserie || ' ' || nfsta || ' ' || "
                                   "nftipoemissao || ' ' || nfespecie || ' ' || nfvl || ' ' || "
                                   "nfnumeracaovolume from nf where nfcod = :0"),
                    nfcod),
              QStringLiteral("101/3 NA P NF 290.00 1 A 3"));
    // The purchase cost is the line's value; the sale value suggested is the real cost per
    // package.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select string_agg(nfiseq || ':' || nfinfnum || ':' || "
                  "nficustocompra || ':' || (nficustoreal > 0) || ':' || "
                  "(nfivlvensug = round(nficustoreal / cast(nfiqtde as numeric), 4)), ' ' order "
                  "by nfiseq) from nfi where nfinfcod = :0"),
              nfcod),
        QStringLiteral("1:101:240.0000:true:true 2:101:50.0000:true:true"));
    // 2 boxes of 12: the managed and blocked quantities, the last entry and its unit costs.
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("124/50/24/0 30 101:3:24"));
    EXPECT_EQ(Texto(QStringLiteral("select estcustocompra || ' ' || (estcustoreal = (select "
                                   "round(nficustoreal / 24, 4) from nfi where nfinfcod = :0 and "
                                   "nfiseq = 1)) || ' ' || estvlnfultentr || ' ' || "
                                   "estvlcredicmsultentr from est where estempparcod = 5001 and "
                                   "estprocod = 7111"),
                    nfcod),
              QStringLiteral("10.0000 true 10.0000 1.0000"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estmvprocod || ':' || estmvqtde || ':' || "
                                   "estmvrotina, ' ' order by estmvprocod) from estmv where "
                                   "estmvempparcod = 5001 and estmvdoccod = 101")),
              QStringLiteral("7111:2:ENTRADA DE IMPORTAÇÃO [teste] 7112:5:ENTRADA DE "
                             "IMPORTAÇÃO [teste]"));
    // The suggestions keep the costs the stock rows had before this entry.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfisugprprocod || ':' || "
                                   "nfisugprcustocompraant || ':' || nfisugprcustorealant, ' ' "
                                   "order by nfisugprseq) from nfisugpr where nfisugprnfcod = "
                                   ":0"),
                    nfcod),
              QStringLiteral("7111:8.0000:7.0000 7112:4.0000:3.0000"));
    EXPECT_EQ(Texto(QStringLiteral("select nfenfnum || '/' || nfenfserie from nfe where "
                                   "nfenfcod = :0"),
                    nfcod),
              QStringLiteral("101/3"));
    EXPECT_EQ(Texto(QStringLiteral("select nfodseq || ':' || nfodnfcod || ':' || nfodserie from "
                                   "nfod where nfodnfcod = :0"),
                    nfcod),
              QStringLiteral("1:%1:O'1").arg(nfcod));
    // The invoice's title and the freight bill's, each instalment with its document and link.
    EXPECT_EQ(Linhas(QStringLiteral(
                  "select string_agg(cprmodg || ':' || cprdocserie || ':' || cprvt || ':' || "
                  "cpr_conta_id || ':' || cpr_cc_id || ':' || (cprnfcod = nf.nfcod), ' ' order "
                  "by cprmodg) from cpr join nf on nf.nfempparcod = cprempparcod and nf.nfnum = "
                  "101 where cprempparcod = 5001")),
              QStringLiteral("NF:3:290.00:7160:7161:true OD:O'1:30.00:7160:7161:true"));
    EXPECT_EQ(Linhas(QStringLiteral(
                  "select string_agg(c.cprmodg || ':' || p.cprpgcod || ':' || p.cprpgv || ':' || "
                  "d.doc_notafiscal || ':' || d.docsta || ':' || d.doc_cc_id || ':' || "
                  "d.docobs, ' | ' order by c.cprmodg, p.cprpgcod) from cpr c join cprpg p on "
                  "p.cprpgcprempparcod = c.cprempparcod and p.cprpgcprcod = c.cprcod join cde on "
                  "cdecprpgcprempparcod = p.cprpgcprempparcod and cdecprpgcprcod = p.cprpgcprcod "
                  "and cdecprpgcod = p.cprpgcod join doc d on d.doccod = cdedoccod where "
                  "c.cprempparcod = 5001")),
              QStringLiteral("NF:1:140.00:101-1:LA:7161:Lancamento automatico ref despesas "
                             "entrada mercadoria | NF:2:150.00:101-2:LA:7161:Lancamento "
                             "automatico ref despesas entrada mercadoria | "
                             "OD:1:30.00:101-1:LA:7161:FRETE DO PORTO"));
    EXPECT_EQ(Contagem("docs", "docsdocempparcod"), 3);
    // The details reloaded from what was stored.
    EXPECT_EQ(dm_->QCPRPg->RecordCount(), 2);
    EXPECT_EQ(dm_->QCPR->FieldByName(QStringLiteral("cprvt")).AsFloat(), 290);
    try {
        servico_->Alterar();
        FAIL() << "alterou uma nota numerada";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não é possível alterar essa Nota Fiscal"));
    }
}

// The checks before anything is written, each refusing with its text; the number is not
// spent.
TEST_F(ServicoNFImportacaoTest, ConferenciasAntesDeGravar)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        std::function<void(ServicoNFImportacaoTest &)> prepara;
        const char *mensagem;
    };
    const QDateTime amanha(QDate::currentDate().addDays(2), QTime(0, 0));
    const Caso casos[] = {
        {"sem fornecedor", OpSemConta, [](auto &t) { t.Nf("nfparcod").Clear(); },
         "É obrigatório o preenchimento do campo \"Parceiro\""},
        {"sem parcelas", OpG, [](auto &) {}, "Informe as condições de pagamento."},
        {"saída antes da emissão", OpSemConta,
         [](auto &t) { t.Nf("nfdtsai").SetAsDateTime(t.Nf("nfdtemi").AsDateTime().addDays(-1)); },
         "Data de emissão não pode ser posterior à data de saída."},
        {"sem saída", OpSemConta, [](auto &t) { t.Nf("nfdtsai").Clear(); },
         "Data de emissão não pode ser posterior à data de saída."},
        {"emissão futura", OpSemConta,
         [amanha](auto &t) {
             t.Nf("nfdtemi").SetAsDateTime(amanha);
             t.Nf("nfdtsai").SetAsDateTime(amanha);
         },
         "Data de emissão não pode ser posterior à data atual."},
        {"saída futura", OpSemConta, [amanha](auto &t) { t.Nf("nfdtsai").SetAsDateTime(amanha); },
         "A data de saída não pode ser posterior à data atual."},
        {"sem volumes", OpSemConta, [](auto &t) { t.Nf("nfvol").Clear(); },
         "Informe a Qtde do volume"},
        {"sem espécie", OpSemConta, [](auto &t) { t.Nf("nfespecievolume").SetAsString(QString()); },
         "Informe a espécie do volume"},
        {"sem numeração", OpSemConta,
         [](auto &t) { t.Nf("nfnumeracaovolume").SetAsString(QString()); },
         "Informe a numeração do volume"},
        {"despesa não rateada", OpSemConta, [](auto &t) { t.NovoOutroDocumento(OpDespesaP, 20); },
         "Erro no lançamento das despesas não rateadas.\r\nValor Despesas dos Itens:0,00\r\nValor "
         "Despesas Lançado  :20,00"},
        {"parcelas acima do total", OpG, [](auto &t) { t.NovaParcela(1000.01, 30); },
         "O valor total das parcelas não confere com o valor total da nota fiscal."},
        {"frete dos itens", OpSemConta,
         [](auto &t) { t.Nf("nfvlfrete").SetAsFloat(t.Nf("nfvlfrete").AsFloat() + 0.01); },
         "Campo :Vl. Frete. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. "
         ":100,00\r\nVl. Itens:99,99"},
        {"FOB sem conhecimento", OpSemConta,
         [](auto &t) {
             t.Nf("nftipofrete").SetAsString(QStringLiteral("F"));
             ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'S' where "
                                       "confempparcod = 5001"));
         },
         "Lance a despesa com o frete!"},
        {"sem numeração da operação", OpSemLayout, [](auto &) {},
         "Layout de impressão não informado na operação."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        NovaNota(c.operacao);
        NovoItem(Produto1, 1, 600, 49.99);
        NovoItem(Produto2, 1, 400, 50);
        c.prepara(*this);
        try {
            Grava();
            ADD_FAILURE() << "gravou";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
            EXPECT_NE(e.Campo(), nullptr);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(Gravado(), QStringLiteral("0 0 0 0 0 0 0"));
        EXPECT_EQ(Texto(QStringLiteral("select elnfnum from el where ellaycod = 7150")),
                  QStringLiteral("100"));
    }
}

// What passes: instalments of 1000,004 against 1000,00 (both 1000,00 in cents); a FOB invoice
// with a freight bill whatever the configuration; an operation without payables writes no title,
// instalment or document.
TEST_F(ServicoNFImportacaoTest, GravacoesAceitas)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        std::function<void(ServicoNFImportacaoTest &)> prepara;
        const char *financeiro; // cpr, cprpg, doc, cde, docs
    };
    const Caso casos[] = {{"parcelas arredondadas", OpG,
                           [](auto &t) {
                               t.NovaParcela(500.002, 30);
                               t.NovaParcela(500.002, 60);
                           },
                           "1 2 2 2 2"},
                          {"FOB com conhecimento", OpSemConta,
                           [](auto &t) {
                               t.Nf("nftipofrete").SetAsString(QStringLiteral("F"));
                               ExecutaSQL(
                                   QStringLiteral("update conf set conf_critica_tfrete = 'S' where "
                                                  "confempparcod = 5001"));
                               t.NovoOutroDocumento(OpFrete, 30);
                           },
                           "1 1 1 1 1"},
                          {"sem contas a pagar", OpSemConta, [](auto &) {}, "0 0 0 0 0"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        NovaNota(c.operacao);
        NovoItem(Produto1, 1, 600);
        NovoItem(Produto2, 1, 400);
        c.prepara(*this);
        Grava();
        EXPECT_EQ(Nf("nfnum").AsInteger(), 101);
        EXPECT_EQ(Texto(QStringLiteral(
                      "select (select count(*) from cpr where cprempparcod = 5001) || ' ' || "
                      "(select count(*) from cprpg where cprpgcprempparcod = 5001) || ' ' || "
                      "(select count(*) from doc where docempparcod = 5001) || ' ' || (select "
                      "count(*) from cde where cdecprpgcprempparcod = 5001) || ' ' || (select "
                      "count(*) from docs where docsdocempparcod = 5001)")),
                  QString::fromLatin1(c.financeiro));
    }
}

// The stock by the operation (2 boxes of 12 of product 1, which had 100 managed, 50 fiscal, 30
// on order): an adjustment moves stock without blocking it or taking the last entry, its
// totals zeroed to the items'; a fiscal entry moves nothing; "C" the fiscal quantity with the
// costs only; a customer return treating damage the pending stock too, its supervisor and the
// returned invoice's credit; an operation that checks orders lowers the quantity on order.
TEST_F(ServicoNFImportacaoTest, EstoquePelaOperacao)
{
    struct Caso
    {
        int operacao;
        const char *estoque;
        const char *status;
        const char *custo; // estcustocompra after the entry
    };
    const Caso casos[] = {{OpAJ, "124/50/0/0 30 -:-:-", "SA", "10.0000"},
                          {OpEF, "100/50/0/0 30 -:-:-", "SA", "8.0000"},
                          {OpC, "100/74/0/0 30 -:-:-", "SA", "10.0000"},
                          {OpDC, "124/74/24/24 30 101:3:24", "NA", "8.0000"},
                          {OpPedido, "124/50/24/0 6 101:3:24", "NA", "8.0000"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.operacao);
        TearDown();
        SetUp();
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfsta, nfvlcreddevol) values (5001, 7106, 555, '1', 'FT', 5)"));
        NovaNota(c.operacao);
        NovoItem(Produto1, 2, 240, 10);
        if (c.operacao == OpDC) {
            Nf("nfrcaparcod").SetAsInteger(Rca);
            Nf("nfmotivdevolnfcod").SetAsInteger(MotivoAvaria);
            Nf("nfdevolnfcod")
                .SetValue(RetornaValorSQL(QStringLiteral(
                    "select nfcod from nf where nfnum = 555 and nfempparcod = 5001")));
        }
        Grava();
        EXPECT_EQ(Estoque(Produto1), QString::fromLatin1(c.estoque));
        EXPECT_EQ(Texto(QStringLiteral("select estcustocompra::text from est where estempparcod "
                                       "= 5001 and estprocod = 7111")),
                  QString::fromLatin1(c.custo));
        EXPECT_EQ(Texto(QStringLiteral("select nfsta || ' ' || nfnum from nf where nfcod = :0"),
                        Nf("nfcod").AsInteger()),
                  QStringLiteral("%1 101").arg(QLatin1String(c.status)));
        if (c.operacao == OpAJ) {
            // The adjustment: the server's date, the items' total, no freight.
            EXPECT_EQ(Texto(QStringLiteral("select nfvlpro || ' ' || nfvl || ' ' || nfvlfrete "
                                           "|| ' ' || (nfdtemi::date = current_date) from nf "
                                           "where nfcod = :0"),
                            Nf("nfcod").AsInteger()),
                      QStringLiteral("240.0000 240.00 0.00 true"));
        }
        if (c.operacao == OpDC) {
            EXPECT_EQ(Texto(QStringLiteral("select (select nfsupparcod from nf where nfcod = :0) "
                                           "|| ' ' || nfvlcreddevol from nf where nfnum = 555 "
                                           "and nfempparcod = 5001"),
                            Nf("nfcod").AsInteger()),
                      QStringLiteral("7104 245.00"));
        }
    }
}

// A save that fails on its last item (a product without a stock row: the stock functions'
// text) stores nothing and spends no number; once the product has its stock row, saving the
// same invoice again stores it once, with the same number and one suggestion per item.
TEST_F(ServicoNFImportacaoTest, FalhaNoUltimoItemENovaTentativa)
{
    NovaNota(OpSemConta);
    NovoItem(Produto1, 1, 120);
    NovoItem(Produto2, 2, 20);
    NovoItem(SemEstoque, 3, 30);
    try {
        Grava();
        FAIL() << "gravou";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("não tem estoque cadastrado")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Gravado(), QStringLiteral("0 0 0 0 0 0 0"));
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("100/50/0/0 30 -:-:-"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtdebloq, "
                              "estcustocompra, estcustoreal) values (5001, 7114, 0, 0, 1, 1)"));
    Grava();
    EXPECT_EQ(Nf("nfnum").AsInteger(), 101);
    EXPECT_EQ(Gravado(), QStringLiteral("1 3 3 3 0 0 1"));
    EXPECT_EQ(Estoque(SemEstoque), QStringLiteral("3/0/3/0 - 101:3:3"));
}

// The blocked stock is recomputed for the invoice's products only: another product's stays.
TEST_F(ServicoNFImportacaoTest, BloqueadoSoDosProdutosDaNota)
{
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 99 where estempparcod = 5001 and "
                              "estprocod = 7113"));
    NovaNota(OpSemConta);
    NovoItem(Produto1, 1, 120);
    Grava();
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("112/50/12/0 30 101:3:12"));
    EXPECT_EQ(Texto(QStringLiteral("select estqtdebloq from est where estempparcod = 5001 and "
                                   "estprocod = 7113")),
              QStringLiteral("99"));
}

namespace {

constexpr int BarreiraImportacao = 74263;

} // namespace

// One workstation of the concurrency test (a child process): a new import invoice of one unit
// of each product in ORVALEK_PRODUTOS, in that order, saved at the barrier; prints the number
// it took or the failure.
TEST(ServicoNFImportacaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado;
    try {
        TDMImportacao dm;
        TServicoNFImportacao servico(QStringLiteral("ENTRADA DE IMPORTAÇÃO [estação]"), &dm);
        servico.Novo();
        const auto nf = [&dm](const char *c) -> TField & {
            return dm.QNF->FieldByName(QString::fromLatin1(c));
        };
        nf("nfopnfcod").SetAsInteger(OpSemConta);
        dm.CarregaOperacao();
        nf("nfparcod").SetAsInteger(Fornecedor);
        nf("nfvol").SetAsFloat(1);
        nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
        nf("nfnumeracaovolume").SetAsString(QStringLiteral("1"));
        double total = 0;
        int seq = 0;
        for (const QString &p : qEnvironmentVariable("ORVALEK_PRODUTOS").split(u',')) {
            dm.QNFI->Append();
            const auto item = [&dm](const char *c) -> TField & {
                return dm.QNFI->FieldByName(QString::fromLatin1(c));
            };
            item("nfiseq").SetAsInteger(++seq);
            item("nfiprocod").SetAsInteger(p.toInt());
            item("nfiuvecod")
                .SetValue(RetornaValorSQL(
                    QStringLiteral("select min(uvecod) from uve_base where uveprocod = :0"),
                    p.toInt()));
            item("nfiuvemult").SetAsFloat(1);
            item("nfiqtde").SetAsFloat(1);
            item("nfivl").SetAsFloat(10);
            item("nfiimpdecimportnum").SetAsString(QStringLiteral("2612345678"));
            dm.QNFI->Post();
            total += 10;
        }
        for (const char *c : {"nfvl", "nfvlpro"})
            nf(c).SetAsFloat(total);
        for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                              "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
            nf(c).SetAsFloat(0);
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraImportacao);
        servico.Gravar(0, 0);
        resultado = QStringLiteral("gravada ") + nf("nfnum").AsString();
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two stations saving import invoices of products {1, 2, 3} and {3, 2, 1} at once: the
// number's sequence and then the stock rows are taken in one order, so both commit, with two
// numbers, and the stock has both.
TEST_F(ServicoNFImportacaoTest, DuasEstacoesProdutosEmOrdemInversa)
{
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ServicoNFImportacaoEstacao.Estacao"), BarreiraImportacao,
        {{{QStringLiteral("ORVALEK_PRODUTOS"), "7111,7112,7113"}},
         {{QStringLiteral("ORVALEK_PRODUTOS"), "7113,7112,7111"}}});
    ASSERT_EQ(resultados.size(), 2);
    QStringList ordenados = resultados;
    ordenados.sort();
    EXPECT_EQ(ordenados.join(u'|'), QStringLiteral("gravada 101|gravada 102"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtde, ' ' order by "
                                   "estprocod) from est where estempparcod = 5001 and estprocod "
                                   "in (7111, 7112, 7113)")),
              QStringLiteral("7111:102 7112:12 7113:12"));
}
