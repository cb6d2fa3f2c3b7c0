// The batch entry of stored goods entries: which entries are offered, the rows' and the sums'
// checks, the batch stock moved by a save (the stored distribution out, the typed one in), a row
// deleted, the batch lookup by product, and two stations: a distribution changed after opening
// and an entry updated meanwhile.
#include "receiving/imports/tests/NotasGravadasTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "receiving/imports/DMEntrLote.h"

#include <memory>
#include <set>

namespace notas_teste {
namespace {

// A stored batch row: item, batch, quantity, pending quantity.
struct TLinha
{
    // Has to be the number of an item already stored for the entry, because the batch row is
    // copied from it.
    int seq;
    int lote;
    double qtde;
    // The default lets a row without pending units be written with three values, as in {1, LoteB,
    // 6}.
    double pend = 0;
};

// Each test stores a note and its items, usually gives it a distribution with Distribui, opens it
// with Abre, and after the save reads three things back: the movements written, the batch stock
// and the stored rows.
class EntrLoteTest : public NotasGravadasTest
{
public:
    // The entry's batch rows written and put into the batch stock, as a former save left them.
    static void Distribui(int nfcod, std::initializer_list<TLinha> linhas)
    {
        // Product and packaging are taken from the item by the select, so with no such item
        // nothing is inserted and no error is raised. Item has to be called before this.
        for (const TLinha &l : linhas)
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfilotenfempparcod, nfiloteprocod, "
                                      "nfiloteuvecod, nfiloteuvedes, nfiloteuveun, "
                                      "nfiloteuvemult, nfiloteqtde, nfiloteqtdedevolpend) select "
                                      "nfinfcod, nfiseq, :0, nfinfempparcod, nfiprocod, "
                                      "nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, :1, :2 from nfi "
                                      "where nfinfcod = :3 and nfiseq = :4"),
                       VarArrayOf({l.lote, l.qtde, l.pend, nfcod, l.seq}));
        // Runs once for each batch row the entry has, not only for those just added, so a second
        // call for the same entry would put the earlier rows into stock again. The text 'TESTE'
        // keeps these movements out of what Movimentos returns.
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(5001, nfiloteprocod, nfiloteuvecod, "
                                  "nfiloteuvedes, nfiloteuveun, nfiloteuvemult::numeric, "
                                  "nfilotelotecod, 'E', 'G', nfiloteqtde::numeric, 'TESTE', "
                                  "'TESTE', 1, 7204) from nfilote where nfilotenfcod = :0"),
                   nfcod);
    }

    // The table name is also the prefix of its columns: "estlote" reads estlotemv and columns such
    // as estlotemvlotecod. Each movement becomes batch, kind and quantity, as in "7221S4", in the
    // order they were written, and the filter on the history keeps only those made by the save.
    static QString Movimentos(const char *tabela)
    {
        const QString t = QString::fromLatin1(tabela);
        return RetornaValorSQL(QStringLiteral("select coalesce(string_agg(%1lotecod || %1natcod "
                                              "|| %1qtde, ' ' order by %1cod), '') from %2 "
                                              "where %1historico like '%LANCAMENTO DE ENTRADA DE "
                                              "LOTE'")
                                   .arg(t + QStringLiteral("mv"), t + QStringLiteral("mv")))
            .AsString();
    }

    // Counted in units, while the rows of an entry count packages: 10 boxes of 6 give 60. A batch
    // without a stock row reads as 0.
    static double EstoqueLote(int lote, const char *coluna = "estloteqtde")
    {
        return Numero(QStringLiteral("select coalesce(sum(%1), 0) from estlote where "
                                     "estlotelotecod = :0")
                          .arg(QString::fromLatin1(coluna)),
                      lote);
    }

    static QString Linhas(int nfcod)
    {
        return RetornaValorSQL(QStringLiteral("select coalesce(string_agg(nfilotelotecod || '=' "
                                              "|| nfiloteqtde, ' ' order by nfilotelotecod), '') "
                                              "from nfilote where nfilotenfcod = :0"),
                               nfcod)
            .AsString();
    }

    // Loading has to come before editing. The module belongs to the fixture and is replaced on the
    // next call, so a reference kept from an earlier call is no longer valid then.
    TDMEntrLote &Abre(int nfcod)
    {
        dm_ = std::make_unique<TDMEntrLote>();
        dm_->Carrega(nfcod);
        dm_->Edita();
        return *dm_;
    }

    std::unique_ptr<TDMEntrLote> dm_;
};

TEST_F(EntrLoteTest, EntradasOferecidas)
{
    const auto entrada = [](int op, int numero, const char *status, const char *emissao,
                            int produto) {
        const int nfcod =
            Nota(op, numero, QString::fromLatin1(status), QString::fromLatin1(emissao));
        Item(nfcod, 1, produto, 1, 10);
        return nfcod;
    };
    const int oferecida = entrada(OpCompraG, 301, "NA", "T", ProdutoCaixa);
    const int importacao = entrada(OpImportacao, 302, "NA", "P", ProdutoUnidade);
    // Each of these differs from the accepted purchase in one point: status SA, emission P, the
    // adjustment operation, and a product without batch control. Emission P is refused for the
    // purchase but accepted for the import above.
    const std::set<int> recusadas = {entrada(OpCompraG, 303, "SA", "T", ProdutoCaixa),
                                     entrada(OpCompraG, 304, "NA", "P", ProdutoCaixa),
                                     entrada(OpAjuste, 305, "NA", "T", ProdutoCaixa),
                                     entrada(OpCompraG, 306, "NA", "T", ProdutoSemLote)};
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(TDMEntrLote::SQLPesquisa(), QStringLiteral("%"));
    std::set<int> oferecidas;
    for (q->First(); !q->Eof(); q->Next())
        oferecidas.insert(q->Fields(0).AsInteger());
    // The sets are compared whole, so a refused entry that was offered would make this fail as
    // well.
    EXPECT_EQ(oferecidas, (std::set<int>{oferecida, importacao}));
    (void)recusadas;
}

TEST_F(EntrLoteTest, LinhasESomasConferidas)
{
    const int nfcod = Nota(OpDevolucao, 310);
    // The item has 10 units, 2 of them pending; the batches typed below have to reach both sums.
    Item(nfcod, 1, ProdutoUnidade, 10, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfiqtdedevolpend = 2 where nfinfcod = :0"), nfcod);
    TDMEntrLote &dm = Abre(nfcod);
    EXPECT_TRUE(dm.Devolucao());
    // the row checks, nothing posted
    struct Caso
    {
        int lote;
        double qtde, pend;
        QString mensagem;
    };
    for (const Caso &c : std::vector<Caso>{
             {0, 3, 0, QStringLiteral("Informe o Lote.")},
             {LoteUnidade, 0, 0, QStringLiteral("Informe a Quantidade.")},
             {LoteUnidade, 3, 4,
              QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade.")}})
        EXPECT_EQ(Desfecho([&] { dm.LancaLote(c.lote, c.qtde, c.pend); }), c.mensagem);
    // A refused row must not be left half inserted, or it would count in the sums checked at the
    // save.
    EXPECT_EQ(dm.QueryNFILote->RecordCount(), 0);
    // pending equal to the quantity is accepted; the same batch again edits its row
    dm.LancaLote(LoteUnidade, 2, 2);
    // The second call replaces the 2 by 3 instead of adding to it, so the sum is 3 and not 5.
    dm.LancaLote(LoteUnidade, 3, 2);
    EXPECT_EQ(dm.QueryNFILote->RecordCount(), 1);
    EXPECT_EQ(Desfecho([&] { dm.Gravar(this); }),
              QStringLiteral("A quantidade em lotes lançada difere com a quantidade do item.\r\n"
                             "Qtde Item: 10,00\r\nQtde Lotes: 3,00"));
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes) values (7224, "
                              "7212, 'LOTE ARRUELA 2') on conflict do nothing"));
    // 3 + 6 = 9, still one short of 10.
    dm.LancaLote(7224, 6, 1);
    EXPECT_EQ(Desfecho([&] { dm.Gravar(this); }),
              QStringLiteral("A quantidade em lotes lançada difere com a quantidade do item.\r\n"
                             "Qtde Item: 10,00\r\nQtde Lotes: 9,00"));
    // The quantities now match, 3 + 7 = 10, and only then does the pending sum show up, 2 + 1 = 3
    // against 2: quantity is checked before pending.
    dm.LancaLote(7224, 7, 1);
    EXPECT_EQ(Desfecho([&] { dm.Gravar(this); }),
              QStringLiteral("A quantidade pendente em lotes lançada difere com a quantidade "
                             "pendente do item.\r\nQtde Pend. Item: 2,00\r\nQtde Pend. Lotes: "
                             "3,00"));
    // A refused save leaves the editing open, so the rows can be corrected and saved again; only
    // the accepted save below ends it.
    EXPECT_TRUE(dm.Editando());
    dm.LancaLote(7224, 7, 0);
    EXPECT_EQ(Desfecho([&] { dm.Gravar(this); }), QString());
    EXPECT_EQ(Linhas(nfcod), QStringLiteral("7223=3 7224=7"));
    // Nothing was stored for this note before, so the stock is just what was typed: 3 units in the
    // batch, 2 of them pending.
    EXPECT_EQ(EstoqueLote(LoteUnidade), 3);
    EXPECT_EQ(EstoqueLote(LoteUnidade, "estloteqtdepend"), 2);
    EXPECT_FALSE(dm.Editando());
}

TEST_F(EntrLoteTest, DistribuicaoInalteradaSaiEVolta)
{
    const int nfcod = Nota(OpDevolucao, 320);
    Item(nfcod, 1, ProdutoCaixa, 10, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfiqtdedevolpend = 1 where nfinfcod = :0"), nfcod);
    Distribui(nfcod, {{1, LoteA, 4, 1}, {1, LoteB, 6}});
    // Kept to compare with after the save, since taking a distribution out and putting the same
    // one back must leave the balance where it was.
    const double ltA = Numero(QStringLiteral("select ltestoque from lote where lotecod = 7221"));
    ASSERT_EQ(ltA, 24); // 4 boxes of 6
    // Nothing is changed between opening and saving, and the movements are still written.
    Abre(nfcod).Gravar(this);
    // two movements per row with opposite kinds, the pending one twice too
    EXPECT_EQ(Movimentos("estlote"), QStringLiteral("7221S4 7222S6 7221E4 7222E6"));
    // Only the row of batch A has a pending unit, so batch B gets no movement here.
    EXPECT_EQ(Movimentos("estlotepend"), QStringLiteral("7221S1 7221E1"));
    EXPECT_EQ(Numero(QStringLiteral("select ltestoque from lote where lotecod = 7221")), ltA);
    EXPECT_EQ(EstoqueLote(LoteB), 36);
    EXPECT_EQ(Linhas(nfcod), QStringLiteral("7221=4 7222=6"));
}

TEST_F(EntrLoteTest, LinhaExcluidaSaiSemVoltar)
{
    const int nfcod = Nota(OpCompraG, 330);
    Item(nfcod, 1, ProdutoCaixa, 10, 100);
    Distribui(nfcod, {{1, LoteA, 4}, {1, LoteB, 6}});
    TDMEntrLote &dm = Abre(nfcod);
    EXPECT_FALSE(dm.Devolucao());
    // The distribution read on opening has to be filled before anything is edited; an empty one
    // would make the rest of the test meaningless.
    ASSERT_EQ(dm.DistribuicaoAnterior.size(), 2u);
    ASSERT_TRUE(dm.ExcluiLote(LoteB));
    dm.LancaLote(LoteA, 10, 0);
    dm.Gravar(this);
    // Both stored rows go out, 4 and 6, and only the typed one comes in. The deleted row needs no
    // movement of its own, because the stored distribution is taken out whole.
    EXPECT_EQ(Movimentos("estlote"), QStringLiteral("7221S4 7222S6 7221E10"));
    EXPECT_EQ(Linhas(nfcod), QStringLiteral("7221=10"));
    // In units, batch A goes 24 - 24 + 60 = 60 and batch B 36 - 36 = 0.
    EXPECT_EQ(EstoqueLote(LoteA), 60);
    EXPECT_EQ(EstoqueLote(LoteB), 0);
}

TEST_F(EntrLoteTest, LoteDeOutroProdutoNaoEncontrado)
{
    const auto acha = [](int lote, int produto) {
        // With 1 the query looks for a batch by its code; with 2, used below, it takes a search
        // pattern. Both are limited to the product given.
        return ExisteRegistroSQL(TDMEntrLote::SQLLote(1, produto), lote);
    };
    EXPECT_TRUE(acha(LoteA, ProdutoCaixa));
    EXPECT_FALSE(acha(LoteUnidade, ProdutoCaixa));
    const std::unique_ptr<TQuery> lista =
        AbreConsultaSQL(TDMEntrLote::SQLLote(2, ProdutoCaixa), QStringLiteral("%"));
    EXPECT_EQ(lista->RecordCount(), 2);
}

TEST_F(EntrLoteTest, OutraEstacaoMudouADistribuicao)
{
    const int nfcod = Nota(OpCompraG, 340);
    Item(nfcod, 1, ProdutoCaixa, 10, 100);
    Distribui(nfcod, {{1, LoteA, 4}, {1, LoteB, 6}});
    TDMEntrLote &aqui = Abre(nfcod);
    // another station moves everything to batch A meanwhile
    {
        // A second module with its own data plays the other station; the block ends before this
        // station goes on.
        TDMEntrLote outra;
        outra.Carrega(nfcod);
        outra.Edita();
        outra.ExcluiLote(LoteB);
        outra.LancaLote(LoteA, 10, 0);
        outra.Gravar(&outra);
    }
    // Has to hold first: all 10 boxes in batch A, 60 units, is the state the next save must find.
    ASSERT_EQ(EstoqueLote(LoteA), 60);
    // this station typed 5 + 5: what is stored now goes out, not what was read on opening
    aqui.LancaLote(LoteA, 5, 0);
    aqui.LancaLote(LoteB, 5, 0);
    // What goes out is the stored 10 of batch A, then 5 and 5 come in: 60 - 60 + 30 = 30 and 0 +
    // 30 = 30. Taking out the 4 and 6 read on opening would leave 66 in A and -6 in B.
    aqui.Gravar(this);
    EXPECT_EQ(EstoqueLote(LoteA), 30);
    EXPECT_EQ(EstoqueLote(LoteB), 30);
    EXPECT_EQ(Linhas(nfcod), QStringLiteral("7221=5 7222=5"));
}

TEST_F(EntrLoteTest, EntradaAtualizadaNoMeioRecusada)
{
    const int nfcod = Nota(OpCompraG, 350);
    Item(nfcod, 1, ProdutoCaixa, 10, 100);
    Distribui(nfcod, {{1, LoteA, 10}});
    TDMEntrLote &dm = Abre(nfcod);
    // Changed after opening, so only a check of the status made during the save can notice it.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'SA' where nfcod = :0"), nfcod);
    dm.ExcluiLote(LoteA);
    dm.LancaLote(LoteB, 10, 0);
    EXPECT_EQ(Desfecho([&] { dm.Gravar(this); }),
              QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
    // The refusal comes before any stock has lasting movements, and the stored row still has all
    // 10 boxes in batch A.
    EXPECT_EQ(Movimentos("estlote"), QString());
    EXPECT_EQ(Linhas(nfcod), QStringLiteral("7221=10"));
    // the screen shows what is stored
    EXPECT_EQ(dm.QueryNFILote->RecordCount(), 1);
}

TEST_F(EntrLoteTest, AvisosDaDataDeSaida)
{
    const int nfcod = Nota(OpCompraG, 360);
    TDMEntrLote &dm = Abre(nfcod);
    // The note as created gives no warning; an empty text means that nothing is wrong with the
    // date.
    EXPECT_EQ(dm.ConfereSaida(), QString());
    TQuery &nf = *dm.QueryNF;
    nf.Edit();
    // The value is set in the open record and never posted, so the check reads what is on the
    // screen and not what is stored.
    nf.FieldByName(QStringLiteral("nfdtsai"))
        .SetAsDateTime(QDateTime::currentDateTime().addDays(3));
    EXPECT_EQ(dm.ConfereSaida(),
              QStringLiteral("A data de saída não pode ser posterior à data atual."));
    nf.FieldByName(QStringLiteral("nfdtsai"))
        .SetAsDateTime(QDateTime::currentDateTime().addDays(-9));
    EXPECT_EQ(dm.ConfereSaida(),
              QStringLiteral("A data de saída não pode ser anterior à data de emissão."));
    // Discards the dates typed for the check, so nothing of them reaches the database.
    nf.Cancel();
}

} // namespace
} // namespace notas_teste
