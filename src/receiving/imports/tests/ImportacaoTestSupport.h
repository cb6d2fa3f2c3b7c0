/*
 * Prepares company 5001 for import entries and lets a test build one invoice in memory, save it
 * and read the effect in the database. The suite set-up inserts the lasting records and fills the
 * packaging map; each test's SetUp then restores stock and numbering and makes a new data module
 * with a service working on it. A test calls NovaNota first, which zeroes the totals and opens the
 * detail datasets, then adds items, instalments and other documents, and calls Grava last.
 * Estoque, Contagem and Texto query the database, so they show only what has been written there.
 */
#pragma once

// Import invoices for the tests of their data module and service: a foreign supplier, three
// products with stock rows (a box of 12 and two units) and one without, import operations of
// each status and kind, expense operations, the company's numbering of them, a price book for
// the price suggestions and an outgoing invoice a customer return refers to.
#include "receiving/tests/EntradaTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/ServicoNFImportacao.h"

#include <memory>

namespace importacao_teste {

// The SQL in this fixture repeats these codes as literals, so a code changed here must be changed
// there too.
constexpr int Fornecedor = 7101, Transportadora = 7102, Rca = 7103, Supervisor = 7104,
              Usuario = 7105, Cliente = 7106;
// Kept consecutive because Limpa deletes stock and movements with "between 7111 and 7114"; a
// product outside that range would leave rows behind for the next test.
constexpr int Produto1 = 7111, Produto2 = 7112, Produto3 = 7113, SemEstoque = 7114;
constexpr int Cobranca = 7120, Layout = 7150, Conta = 7160, CentroCusto = 7161, Motivo = 7170,
              MotivoAvaria = 7171;
// Import operations ("IM" unless named): status, payables, cost update.
constexpr int OpG = 7131, // G, payables, cost, blocked stock
    OpC = 7132,           // C, cost, checks orders (ignored for "C")
    OpGC = 7133,          // GC
    OpSemConta = 7134,    // G, no payables, no cost
    OpAJ = 7135,          // adjustment, G, cost
    OpEF = 7136,          // fiscal entry, G
    OpDC = 7137,          // customer return, GC
    OpPedido = 7138,      // G, checks purchase orders
    OpSemLayout = 7139;   // G, no numbering layout
// Expense operations of the other documents: a freight bill (payables), treatments "G", "P".
constexpr int OpFrete = 7141, OpDespesaG = 7142, OpDespesaP = 7143;

// One value from the database as text. The parameter may be a single value or a VarArrayOf list,
// and is left out for statements without placeholders.
inline QString Texto(const QString &sql, const Variant &p = Variant())
{
    return RetornaValorSQL(sql, p).AsString();
}

// The records inserted for the suite stay in the database and are shared by its tests. Stock rows,
// movements, entries and the numbering counter belong to a single test and are cleared before and
// after it.
class ImportacaoTest : public ValidacaoTest
{
public:
    // The statements run from referenced to referring rows: people before suppliers and
    // representatives, operation types before operations, products before prices. As existing rows
    // are kept by "on conflict do nothing", a value edited here does not reach a database that
    // already has the row.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7101, 'EXPORTER LTD', ''), "
              "(7102, 'TRANSPORTES IMP', '44555666000259'), (7103, 'REPRESENTANTE IMP', ''), "
              "(7104, 'SUPERVISOR IMP', ''), (7105, 'COMPRADOR IMP', ''), (7106, 'CLIENTE IMP', "
              "'') on conflict do nothing",
              "insert into forn (forparcod) values (7101), (7102) on conflict do nothing",
              "insert into supervisor (sup_parcod) values (7104) on conflict do nothing",
              "insert into rca (rcaparcod, rcasupparcod) values (7103, 7104) on conflict do "
              "nothing",
              "insert into pro (procod, prodes) values (7111, 'MOTOR IMPORTADO'), (7112, 'EIXO "
              "IMPORTADO'), (7113, 'POLIA IMPORTADA'), (7114, 'CORREIA SEM ESTOQUE') on "
              "conflict do nothing",
              "insert into tc (tccod, tcdes) values (7120, 'BOLETO IMP') on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo) values (7160, "
              "'IMPORTACOES', 'D') on conflict do nothing",
              "insert into centro_custo (cc_id, cc_descricao) values (7161, 'COMPRAS') on "
              "conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (7170, "
              "'DESISTENCIA', 'N'), (7171, 'AVARIA', 'S') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('IM', 'IMPORTACAO'), ('AJ', "
              "'AJUSTE'), ('EF', 'ENTRADA FISCAL'), ('DC', 'DEVOLUCAO'), ('CT', 'FRETE'), ('SE', "
              "'SERVICO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr, opnfcv, opnfcped, opnfbloqest, opnfesp, opnftipoemissaonf) values "
              "(7131, 'IMPORTACAO G', 'E', 'IM', 'G', 'A', 'S', 'S', 'N', 'S', 'NF', 'P'), "
              "(7132, 'IMPORTACAO C', 'E', 'IM', 'C', 'A', 'N', 'S', 'S', 'N', 'NF', 'P'), "
              "(7133, 'IMPORTACAO GC', 'E', 'IM', 'GC', 'A', 'S', 'N', 'N', 'S', 'NF', 'P'), "
              "(7134, 'IMPORTACAO SEM CONTA', 'E', 'IM', 'G', 'A', 'N', 'N', 'N', 'S', 'NF', "
              "'P'), (7135, 'AJUSTE IMP', 'E', 'AJ', 'G', 'A', 'N', 'S', 'N', 'N', 'NF', 'P'), "
              "(7136, 'ENTRADA FISCAL IMP', 'E', 'EF', 'G', 'A', 'N', 'N', 'N', 'S', 'NF', 'P'), "
              "(7137, 'DEVOLUCAO IMP', 'E', 'DC', 'GC', 'A', 'N', 'N', 'N', 'S', 'NF', 'P'), "
              "(7138, 'IMPORTACAO PEDIDO', 'E', 'IM', 'G', 'A', 'N', 'N', 'S', 'S', 'NF', 'P'), "
              "(7139, 'IMPORTACAO SEM LAYOUT', 'E', 'IM', 'G', 'A', 'N', 'N', 'N', 'S', 'NF', "
              "'P') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr, opnftrat, opnf_conta_id, opnf_cc_id) values (7141, 'FRETE IMP', 'E', "
              "'CT', 'G', 'A', 'S', 'G', 7160, 7161), (7142, 'DESPESA GERAL IMP', 'E', 'SE', "
              "'G', 'A', 'N', 'G', null, null), (7143, 'DESPESA PARCIAL IMP', 'E', 'SE', 'G', "
              "'A', 'N', 'P', null, null) on conflict do nothing",
              "insert into lay (laycod, laydes, laymodelo) values (7150, 'IMPORTACAO', '55') on "
              "conflict do nothing",
              "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (5001, 7150, "
              "100, '3') on conflict do nothing",
              "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'LIVRO 1', 'SP', "
              "5001) on conflict do nothing",
              "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 7111, "
              "50), (1, 7112, 20), (1, 7113, 10), (1, 7114, 10) on conflict do nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // OpSemLayout is left out on purpose, so that one operation has no numbering. The listed
        // ones share layout 7150 and therefore one counter: a number taken for OpG is followed by
        // the next for OpGC.
        for (int op : {OpG, OpC, OpGC, OpSemConta, OpAJ, OpEF, OpDC, OpPedido})
            ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) "
                                      "values (5001, :0, 7150) on conflict do nothing"),
                       op);
        // Runs even when the packagings already exist, because the map lives in the process and
        // must be filled again from the database on each run.
        for (const auto &[produto, mult] :
             {std::pair{Produto1, 12}, {Produto2, 1}, {Produto3, 1}, {SemEstoque, 1}})
            embalagens_[produto] = Embalagem(produto, mult);
    }

    // The product's packaging of `mult` units, released for entry and sale (made once per
    // database).
    static int Embalagem(int produto, int mult)
    {
        // The minimum makes the choice repeatable if a product has several packagings; 0 stands
        // for none. For an existing packaging the `mult` argument is not looked at.
        const int existente = RetornaValorSQL(QStringLiteral("select coalesce(min(uvecod), 0) from "
                                                             "uve_base where uveprocod = :0"),
                                              produto)
                                  .AsInteger();
        if (existente)
            return existente;
        // The texts fit the one box size used here, 12, and NovoItem writes the same ones on the
        // item; keep the two in step.
        return RetornaValorSQL(
                   QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, "
                                  "uveun, uvemult, uvedispven, uvedispentr) values "
                                  "(:0, 'P', :1, :2, :3, 'S', 'S') returning uvecod"),
                   VarArrayOf({produto,
                               mult > 1 ? QStringLiteral("CAIXA 12") : QStringLiteral("UNIDADE"),
                               mult > 1 ? QStringLiteral("CX") : QStringLiteral("UN"), mult}))
            .AsInteger();
    }

    // May be called again within a test to return to the starting stock, as the tests that loop
    // over cases do.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        // Cleared before the insert below, which has no "on conflict" and would meet rows left by
        // an interrupted test or an earlier call.
        Limpa();
        // Managed and fiscal quantities start apart (100 and 50 for product 1) so that a result
        // shows which of them moved: two boxes of 12 into the managed stock alone give 124/50.
        // Product 7114 gets no row, which is what the refusal tests rely on.
        ExecutaSQL(QStringLiteral(
            "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtdebloq, "
            "estqtdecompra, estqtdepend, estcustocompra, estcustoreal) values (5001, 7111, 100, "
            "50, 0, 30, 0, 8, 7), (5001, 7112, 10, 5, 0, 0, 0, 4, 3), (5001, 7113, 10, 5, 0, 0, "
            "0, 2, 1)"));
        ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'N' where confempparcod "
                                  "= 5001"));
        // The module comes first because the service is built with a plain pointer to it.
        dm_ = std::make_unique<TDMImportacao>();
        servico_ = std::make_unique<TServicoNFImportacao>(
            QStringLiteral("ENTRADA DE IMPORTAÇÃO [teste]"), dm_.get());
    }

    void TearDown() override
    {
        // The service goes before the module whose pointer it was given.
        servico_.reset();
        dm_.reset();
        Limpa();
        ValidacaoTest::TearDown();
    }

    // Removes what a test may have written, entries first and then the movements and stock rows of
    // the four products, and sets the counter back to 100, so the next number given is 101.
    // Product 7114 is included in case a test gave it stock.
    static void Limpa()
    {
        entrada_teste::LimpaEntradasEmpresa();
        for (const char *sql :
             {"delete from estmv where estmvempparcod = 5001 and estmvprocod between 7111 and "
              "7114",
              "delete from estpendmv where estpendmvempparcod = 5001 and estpendmvprocod between "
              "7111 and 7114",
              "delete from est where estempparcod = 5001 and estprocod between 7111 and 7114",
              "update el set elnfnum = 100 where elempparcod = 5001 and ellaycod = 7150"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The data module the helpers below fill: the fixture's, or a screen's (DefineDados).
    TDMImportacao *Dados() const { return dados_ ? dados_ : dm_.get(); }
    // The pointer is only borrowed: its owner must keep the module alive while the helpers use it,
    // and null returns to the fixture's own. Nf, Item, NovoItem and NovaParcela follow the choice,
    // while NovoOutroDocumento and Grava stay with the fixture's module and service.
    void DefineDados(TDMImportacao *dados) { dados_ = dados; }
    // A reference to the live field of the header's current record, so setting it changes the
    // invoice being built.
    TField &Nf(const char *coluna)
    {
        return Dados()->QNF->FieldByName(QString::fromLatin1(coluna));
    }
    TField &Item(const char *coluna)
    {
        return Dados()->QNFI->FieldByName(QString::fromLatin1(coluna));
    }

    // A new invoice of `operacao` from the supplier, issued yesterday, with its volumes.
    void NovaNota(int operacao)
    {
        // Novo starts the invoice, and the operation code must be in the header before
        // CarregaOperacao, which takes no argument.
        servico_->Novo();
        Nf("nfopnfcod").SetAsInteger(operacao);
        dm_->CarregaOperacao();
        Nf("nfparcod").SetAsInteger(Fornecedor);
        // Yesterday by the server's date, at midnight, so a test machine with another date does
        // not shift the issue date.
        const QDateTime ontem(DataHoraServidor().date().addDays(-1), QTime(0, 0));
        Nf("nfdtemi").SetAsDateTime(ontem);
        Nf("nfdtsai").SetAsDateTime(ontem);
        Nf("nfvol").SetAsFloat(3);
        Nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
        Nf("nfnumeracaovolume").SetAsString(QStringLiteral("1 A 3"));
        // NovoItem adds to several of these totals, so they need a number to start from.
        for (const char *c :
             {"nfvlpro", "nfvl", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
              "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
            Nf(c).SetAsFloat(0);
        // The item and other-document datasets open on the new invoice.
        for (TQuery *q : {dm_->QNFI, dm_->QNFOD, dm_->QCPRPg})
            if (!q->Active()) {
                // The parameters get 0 as there is no saved invoice to look up yet. A dataset that
                // is already open is left as it is.
                for (int i = 0; i < q->Params().Count(); ++i)
                    q->Params()[i].SetValue(Variant(0));
                q->Open();
            }
    }

    // An item of `qtde` packages worth `valor` (ICMS 10 % on its value, freight `frete`); the
    // header's totals grow with it.
    void NovoItem(int produto, double qtde, double valor, double frete = 0)
    {
        // Counted before Append, so the first item is number 1 whether or not the dataset counts a
        // row still being inserted.
        const int seq = Dados()->QNFI->RecordCount() + 1;
        Dados()->QNFI->Append();
        Item("nfiseq").SetAsInteger(seq);
        Item("nfiprocod").SetAsInteger(produto);
        Item("nfiuvecod").SetAsInteger(embalagens_[produto]);
        Item("nfiuvedes")
            .SetAsString(produto == Produto1 ? QStringLiteral("CAIXA 12")
                                             : QStringLiteral("UNIDADE"));
        Item("nfiuveun")
            .SetAsString(produto == Produto1 ? QStringLiteral("CX") : QStringLiteral("UN"));
        Item("nfiuvemult").SetAsFloat(produto == Produto1 ? 12 : 1);
        // The quantity is in packages, not units: 2 of product 1 with multiplier 12 stand for 24
        // units of stock.
        Item("nfiqtde").SetAsFloat(qtde);
        Item("nfivl").SetAsFloat(valor);
        Item("nfivlfrete").SetAsFloat(frete);
        Item("nfialiqicms").SetAsFloat(10);
        Item("nfibcicms").SetAsFloat(valor);
        Item("nfivlicms").SetAsFloat(valor / 10);
        Item("nfiimpdecimportnum").SetAsString(QStringLiteral("2612345678"));
        Item("nfiimpnumadicao").SetAsInteger(1);
        Dados()->QNFI->Post();
        // Items of 240 and 30 bring nfvlpro, nfvl and nfbcicms to 270 and nfvlicms to 24 + 3 = 27.
        // Freight goes to nfvlfrete alone and is not added to nfvl.
        for (const auto &[c, v] : {std::pair{"nfvlpro", valor},
                                   {"nfvl", valor},
                                   {"nfbcicms", valor},
                                   {"nfvlicms", valor / 10},
                                   {"nfvlfrete", frete}})
            Nf(c).SetAsFloat(Nf(c).AsFloat() + v);
    }

    // An instalment of `valor` due `dias` days from today.
    void NovaParcela(double valor, int dias)
    {
        // Nothing here compares the instalments with the invoice total; the test chooses values
        // that agree or not. A negative `dias` gives a due date in the past.
        TQuery *p = Dados()->QCPRPg;
        p->Append();
        p->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(p->RecordCount() + 1);
        p->FieldByName(QStringLiteral("cprpgv")).SetAsFloat(valor);
        p->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(Cobranca);
        p->FieldByName(QStringLiteral("cprpgdvenc"))
            .SetAsDateTime(QDateTime(QDate::currentDate().addDays(dias), QTime(0, 0)));
        p->Post();
    }

    // An other document of `operacao` from the carrier, number `numero`, series `serie`.
    void NovoOutroDocumento(int operacao, double valor, int numero = 880,
                            const QString &serie = QStringLiteral("1"))
    {
        // Needs the dataset that NovaNota opens, and writes to the fixture's own module.
        TQuery *od = dm_->QNFOD;
        od->Append();
        // The return type is spelled out because a lambda would otherwise deduce a plain TField
        // and try to copy the field instead of referring to it.
        const auto c = [od](const char *n) -> TField & {
            return od->FieldByName(QString::fromLatin1(n));
        };
        c("nfodopnfcod").SetAsInteger(operacao);
        c("nfodforparcod").SetAsInteger(Transportadora);
        c("nfodnum").SetAsInteger(numero);
        c("nfodserie").SetAsString(serie);
        c("nfodvc").SetAsFloat(valor);
        c("nfodtccod").SetAsInteger(Cobranca);
        const QDateTime ontem(QDate::currentDate().addDays(-1), QTime(0, 0));
        c("nfoddemi").SetAsDateTime(ontem);
        c("nfoddsai").SetAsDateTime(ontem);
        // Thirty days from yesterday, which is 29 days from today.
        c("nfoddvenc").SetAsDateTime(ontem.addDays(30));
        c("nfodobs").SetAsString(QStringLiteral("FRETE DO PORTO"));
        od->Post();
    }

    // Account and cost centre are the same for every save, so a test varies only the invoice. A
    // refused save reaches the test as whatever Gravar raises, since nothing is caught here.
    void Grava() { servico_->Gravar(Conta, CentroCusto); }

    // The stock row of a product: managed/fiscal/blocked/pending quantities, the purchase on
    // order, and the last entry's number, series and base quantity.
    static QString Estoque(int produto)
    {
        // Product 1 as set up begins with "100/50/0/0 30". Nulls in the later columns show as "-",
        // but a null among the first four quantities would make the whole text null, as "||" does
        // in SQL.
        return Texto(
            QStringLiteral(
                "select estqtde || '/' || estqtdecont || '/' || estqtdebloq "
                "|| '/' || estqtdepend || ' ' || coalesce(estqtdecompra::text, '-') || ' ' || "
                "coalesce(estnfultentr::text, '-') || ':' || "
                "coalesce(estserieultentr, '-') || ':' || "
                "coalesce(estqtdeultentr::text, '-') from est where "
                "estempparcod = 5001 and estprocod = :0"),
            produto);
    }

    static int Contagem(const char *tabela, const char *coluna)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text;
        // `coluna` must be the table's company column, as it is compared with 5001.
        return RetornaValorSQL(QStringLiteral("select count(*) from %1 where %2 = 5001")
                                   .arg(QLatin1String(tabela), QLatin1String(coluna)))
            .AsInteger();
    }

    // Declared before the service so that, with members destroyed in reverse order, the service
    // still goes first if TearDown did not release them.
    std::unique_ptr<TDMImportacao> dm_;
    std::unique_ptr<TServicoNFImportacao> servico_;
    TDMImportacao *dados_ = nullptr;
    // Static because SetUpTestSuite fills it before a fixture object exists. Indexing it with a
    // product not prepared there adds an entry with packaging 0 rather than failing.
    static inline std::map<int, int> embalagens_;
};

} // namespace importacao_teste
