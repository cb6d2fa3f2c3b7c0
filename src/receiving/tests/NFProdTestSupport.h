/*
 * Inserts the reference rows for producer-invoice tests once per suite and builds the invoices in
 * memory. Invoices, stock rows and the series counter of company 5001 are cleared before and after
 * a test, and the starting stock is inserted anew. SetUpTestSuite also stores the packaging codes
 * that the database hands out; Item reads them, so it must run later. Items go into Nota, and
 * Estoque reads the stock row back as one text to compare.
 */
#pragma once

// Producer invoices for the tests of their service and screen: a producer, two products (a box
// of 12 and a unit), purchase operations of each status, the company's series of them.
#include "receiving/tests/EntradaTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "receiving/ServicoNFProd.h"

namespace nota_produtor_teste {

// The SQL below repeats these codes as literals, so a changed value has to be changed there too.
// SemEstoque gets a product and a packaging, but no est row and no fpe row.
constexpr int Produtor = 6301, Usuario = 6302, Produto1 = 6311, Produto2 = 6312, SemEstoque = 6313,
              Cobranca = 6320, Layout = 6330;
// Operations "CP" by status, with payables; the "Custo" ones also update cost.
constexpr int OpG = 6341, OpC = 6342, OpGC = 6343, OpSemConta = 6344, OpCustoG = 6345,
              OpCustoC = 6346;

inline QString Texto(const QString &sql, const Variant &p = Variant())
{
    return RetornaValorSQL(sql, p).AsString();
}

class NFProdTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The order matters: partners come before the rows that use their codes, type CP before
        // its operations, the brand before the products are pointed at it. A row already there
        // keeps its old values, so an edited insert doesn't reach a database filled earlier. Among
        // the operations, 6344 alone has opnfcpr 'N', 6345 and 6346 alone have opnfcv 'S', and
        // 6341 alone has opnfcped 'S'.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (6301, 'PRODUTOR RURAL', "
              "'12345678909'), (6302, 'COMPRADOR', '') on conflict do nothing",
              "insert into forn (forparcod) values (6301) on conflict do nothing",
              "insert into func (funccod, funcdes) values (1, 'DIRETOR'), (3, 'CAIXA') on "
              "conflict do nothing",
              "insert into fun (funparcod, funfunccod) values (6302, 3) on conflict do nothing",
              "insert into pro (procod, prodes) values (6311, 'MILHO'), (6312, 'FEIJAO'), "
              "(6313, 'SOJA') on conflict do nothing",
              "insert into tc (tccod, tcdes) values (6320, 'BOLETO') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CP', 'COMPRA PRODUTOR') on "
              "conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr, opnfcv, opnfcped, opnfesp, opnftipoemissaonf) values "
              "(6341, 'PRODUTOR G', 'E', 'CP', 'G', 'A', 'S', 'N', 'S', 'NF', 'P'), "
              "(6342, 'PRODUTOR C', 'E', 'CP', 'C', 'A', 'S', 'N', 'N', 'NF', 'P'), "
              "(6343, 'PRODUTOR GC', 'E', 'CP', 'GC', 'A', 'S', 'N', 'N', 'NF', 'P'), "
              "(6344, 'PRODUTOR SEM CONTA', 'E', 'CP', 'G', 'A', 'N', 'N', 'N', 'NF', 'P'), "
              "(6345, 'PRODUTOR CUSTO', 'E', 'CP', 'G', 'A', 'S', 'S', 'N', 'NF', 'P'), "
              "(6346, 'PRODUTOR CUSTO C', 'E', 'CP', 'C', 'A', 'S', 'S', 'N', 'NF', 'P') on "
              "conflict do nothing",
              "insert into lay (laycod, laydes, laymodelo) values (6330, 'PRODUTOR', '01') on "
              "conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (6350, 'GRAOS') on conflict do "
              "nothing",
              "update pro set promarcascod = 6350 where procod in (6311, 6312, 6313)",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (5001, "
              "6301, 6311, 'P'), (5001, 6301, 6312, 'A') on conflict do nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // On a later run the existing row keeps its counter; Limpa is what sets it back to 100.
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (5001, 6330, 100, '7') on conflict do nothing"));
        // An operation added above needs its place in this list too, or it has no layout for
        // company 5001.
        for (int op : {OpG, OpC, OpGC, OpSemConta, OpCustoG, OpCustoC})
            ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) "
                                      "values (5001, :0, 6330) on conflict do nothing"),
                       op);
        // Item repeats the multipliers 12 and 1 and the units SC and KG, so both places must
        // agree.
        caixa_ = Embalagem(Produto1, "SACO 12", "SC", 12, "7890000063111");
        unidade_ = Embalagem(Produto2, "KG", "KG", 1, "");
        soja_ = Embalagem(SemEstoque, "KG", "KG", 1, "");
    }

    // The packaging of `produto` (made once per database: every suite of the program runs this
    // set-up), released for entry.
    static int Embalagem(int produto, const char *des, const char *un, int mult, const char *barras)
    {
        // The lookup goes by product and description, with 0 for none found. A new multiplier
        // under the same description is therefore ignored where the row exists: "SACO 12" keeps
        // its 12.
        const int existente = RetornaValorSQL(QStringLiteral("select coalesce(min(uvecod), 0) "
                                                             "from uve_base where uveprocod = "
                                                             ":0 and uvedes = :1"),
                                              VarArrayOf({produto, QString::fromLatin1(des)}))
                                  .AsInteger();
        if (existente)
            return existente;
        return RetornaValorSQL(
                   QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, "
                                  "uvemult, uvedispven, uvedispentr, uvecodbar) values (:0, "
                                  "'P', :1, :2, :3, 'S', 'S', nullif(:4, '')) returning uvecod"),
                   VarArrayOf({produto, QString::fromLatin1(des), QString::fromLatin1(un), mult,
                               QString::fromLatin1(barras)}))
            .AsInteger();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        // Needed before the test as well: an aborted run may have left rows, and the stock insert
        // below has no conflict clause.
        Limpa();
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, "
                                  "estqtdebloq, estqtdecont, estcre, estcustoant) values (5001, "
                                  "6311, 100, 0, 50, 9, 8), (5001, 6312, 10, 0, 5, 2, 1)"));
    }

    void TearDown() override
    {
        Limpa();
        ValidacaoTest::TearDown();
    }

    // Rows of nfpg and nfs, which name an invoice, go before the entries. Those two deletes cover
    // the whole company, while the stock delete is limited to the three products.
    static void Limpa()
    {
        for (const char *sql : {"delete from nfpg where nfpgnfempparcod = 5001",
                                "delete from nfs where nfsnfempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        entrada_teste::LimpaEntradasEmpresa();
        for (const char *sql :
             {"delete from est where estempparcod = 5001 and estprocod in (6311, 6312, 6313)",
              "update el set elnfnum = 100 where elempparcod = 5001 and ellaycod = 6330"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // `total` is the amount of the whole line, not a unit price, and also becomes the ICMS base. A
    // product other than Produto1 and Produto2 gets the soja_ packaging with multiplier 1 and KG.
    static TNotaProdutor::TItem Item(int produto, double qtde, double total)
    {
        TNotaProdutor::TItem i;
        i.Produto = produto;
        i.Embalagem = produto == Produto1 ? caixa_ : produto == Produto2 ? unidade_ : soja_;
        i.Mult = produto == Produto1 ? 12 : 1;
        i.Unidade = produto == Produto1 ? QStringLiteral("SC") : QStringLiteral("KG");
        i.Qtde = qtde;
        i.Total = total;
        i.BaseICMS = total;
        i.CFOP = 1102;
        i.CST = QStringLiteral("000");
        return i;
    }

    // A producer invoice of `operacao` issued today with `itens` and `parcelas` values (due
    // 10, 20, 30 … days ahead).
    static TNotaProdutor Nota(int operacao, const QList<TNotaProdutor::TItem> &itens,
                              const QList<double> &parcelas = {})
    {
        TNotaProdutor n;
        n.Empresa = EmpresaTeste;
        n.Fornecedor = Produtor;
        n.Operacao = operacao;
        n.Usuario = Usuario;
        n.Emissao = QDate::currentDate();
        n.Saida = n.Emissao;
        n.Lancamento = QDateTime::currentDateTime();
        n.Itens = itens;
        // Values {60, 40} fall due 10 and 20 days after issue. Their sum isn't compared with the
        // items, and an empty list leaves the invoice without instalments.
        int d = 10;
        for (double v : parcelas) {
            n.Parcelas << TNotaProdutor::TParcela{Cobranca, v, n.Emissao.addDays(d)};
            d += 10;
        }
        return n;
    }

    // A product's stock row: managed, blocked and fiscal quantities, real and previous cost.
    static QString Estoque(int produto)
    {
        // The server puts the text together, so client number formats play no part: Produto1
        // starts with costs 9.0000/8.0000. A null in one column makes the whole text null.
        return Texto(QStringLiteral("select estqtde || '/' || estqtdebloq || '/' || estqtdecont "
                                    "|| ' ' || round(estcre, 4) || '/' || round(estcustoant, 4) "
                                    "from est where estempparcod = 5001 and estprocod = :0"),
                     produto);
    }

    // Zero until SetUpTestSuite fills them; the codes can differ from one database to another.
    static inline int caixa_ = 0, unidade_ = 0, soja_ = 0;
};

} // namespace nota_produtor_teste
