// The entry screen's save end to end, offscreen against PostgreSQL: the header check on post,
// the header steps, the items' stock moves and last-entry data, and a failed save that writes
// nothing.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/ServicoSugestaoPreco.h"
#include "receiving/tests/EntradaTestSupport.h"
#include "sales/TravaEstoque.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <chrono>
#include <thread>

namespace entrada_gravacao {

// Drives the real entry form against PostgreSQL and judges the save by reading the tables back
// with SQL. The fixture seeds fixed master rows once, then puts receipts, stock and settings back
// to known values before a test. A test opens an entry with NovaEntrada, types it with Item,
// Parcela or OutroDocumento, queues the expected dialogs and then clicks tbGravar, because the
// dialogs appear inside the click. Tests that loop over saving cases delete the form and call
// SetUp again, so stock and note number start afresh. The concurrency tests add raw connections or
// child processes held at an advisory lock.
constexpr int Fornecedor = 5901, Produto1 = 5911, Produto2 = 5912, SemEstoque = 5913,
              Produto3 = 5914, Compra = 5920, Propria = 5921, Gerencial = 5922, SemConta = 5923,
              Cobranca = 5930;

// The ids in the constants are repeated as literals in the SQL of the fixture and of the tests,
// all under company 5001, so renumbering one means changing both. Item reads the packaging codes
// that SetUpTestSuite stored, so it can't be used from a process that has not run the suite's
// set-up.
class FormNFGravacaoTest : public ValidacaoTest
{
protected:
    // Runs once for the suite. The inserts say "on conflict do nothing", so rows left by an
    // earlier run are kept as they are: a value changed here doesn't reach a database that already
    // holds the row.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The list runs in order, so that a row naming another finds it there: par before forn,
        // topnf before opnf, lay before el and eol. The operations differ in what the tests need:
        // 5920 asks for payables (opnfcpr 'S'), 5923 does not, 5921 issues on the company's own
        // form, 5922 has status "G", and 5924 has opnfcv 'S' without payables, so the cost limit
        // can be tested with no instalments typed.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf, parfan) values (5901, 'FORNECEDOR "
              "GR', '44555666000259', 'FORNGR') on conflict do nothing",
              "insert into forn (forparcod) values (5901) on conflict do nothing",
              "insert into pro (procod, prodes) values (5911, 'ARRUELA GR'), (5912, 'REBITE GR'), "
              "(5913, 'PINO SEM ESTOQUE GR'), (5914, 'BUCHA GR') on conflict do nothing",
              "insert into tc (tccod, tcdes) values (5930, 'BOLETO') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('EF', 'ENTRADA "
              "FISCAL'), ('AJ', 'AJUSTE'), ('DC', 'DEVOLUCAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcv, opnfbloqest) values (5927, 'DEVOLUCAO GR', 'E', 'DC', 'GC', 'A', 'N', 'N') "
              "on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnfcv, opnftipoemissaonf, opnf_nao_mov_est, opnfesp, "
              "opnfbloqest) values "
              "(5920, 'COMPRA GR', 'E', 'CO', 'GC', 'A', 'N', 'S', 'S', 'T', 'N', 'NF', 'N'), "
              "(5921, "
              "'COMPRA PROPRIA', 'E', 'CO', 'GC', 'A', 'N', 'N', 'N', 'P', 'N', 'NF', 'N'), (5922, "
              "'COMPRA GERENCIAL', 'E', 'CO', 'G', 'A', 'N', 'N', 'N', 'T', 'N', 'NF', 'N'), "
              "(5923, "
              "'COMPRA SEM CONTA', 'E', 'CO', 'GC', 'A', 'N', 'N', 'N', 'T', 'N', 'NF', 'N'), "
              "(5924, 'COMPRA CUSTO', 'E', 'CO', 'GC', 'A', 'N', 'N', 'S', 'T', 'N', 'NF', 'N') "
              "on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnftrat) values (5925, 'DESPESA GERAL', 'E', 'CO', 'G', 'A', 'G'), (5926, "
              "'DESPESA PARCIAL', 'E', 'CO', 'G', 'A', 'P') on conflict do nothing",
              "insert into lay (laycod, laydes) values (5940, 'ENTRADA PROPRIA') on conflict do "
              "nothing",
              "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (5001, 5940, 0, "
              "'7') on conflict do nothing",
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (5001, 5921, 5940) on "
              "conflict do nothing",
              "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'LIVRO 1', 'SP', "
              "5001) on conflict do nothing",
              "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 5911, "
              "20) on conflict do nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Product 1 comes in packagings of 12 and the others in packagings of 1. The expected
        // stock figures rest on this: 2 packagings of product 1 are 24 units.
        for (const auto &[produto, mult] :
             {std::pair{Produto1, 12}, {Produto2, 1}, {SemEstoque, 1}, {Produto3, 1}})
            embalagens_[produto] = entrada_teste::EmbalagemCaixa(produto, mult);
    }

    // Called by the test framework before a test and again by hand between the cases of a loop,
    // with no TearDown in between, so everything here and in the base must bear being repeated.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The registry is emptied before the screens are registered, so that a repeated SetUp
        // starts from an empty one rather than adding to the last.
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        entrada_teste::LimpaEntradasEmpresa();
        // The stock rows are deleted for 5911 to 5914 but put back without 5913: that gap is what
        // makes the failed-save test fail. Product 1 starts with 10 units at purchase cost 8, the
        // base of results such as 34 units after a receipt of 24 and a 60 % margin on the price of
        // 20. The settings start with the deferred update on, the blind check off and a cost limit
        // of 50 %, and tests change them from there.
        for (const char *sql :
             {"delete from estmv where estmvempparcod = 5001 and estmvprocod between 5911 and "
              "5914",
              "delete from estpendmv where estpendmvempparcod = 5001 and estpendmvprocod between "
              "5911 and 5914",
              "delete from est where estempparcod = 5001 and estprocod between 5911 and 5914",
              "insert into est (estempparcod, estprocod, estqtde, estqtdebloq, estcustocompra, "
              "estcustoreal) values (5001, 5911, 10, 0, 8, 7), (5001, 5912, 0, 0, 0, 0), (5001, "
              "5914, 0, 0, 0, 0)",
              "update el set elnfnum = 0 where elempparcod = 5001 and ellaycod = 5940",
              "update conf set confusaratualizentrada = 'S', confdifcustoentrada = 50, "
              "conf_critica_tfrete = 'N', confusaautorizacaocpag = 'N', confusaentradacega = "
              "'N' where confempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The screen is closed first, while what the base fixture provides is still in place.
        entrada_teste::FechaTelaNF();
        ValidacaoTest::TearDown();
    }

    // Packaging code by product, filled once in SetUpTestSuite. Item looks it up with operator[],
    // which yields 0 for a product not listed there, so a new test product has to be added to that
    // loop too.
    static inline std::map<int, int> embalagens_;

    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }

    // A new entry of `operacao` from the supplier, number 901, series "1", model "01" (no key),
    // issued and received yesterday, account and cost centre 0.
    TFormNF *NovaEntrada(int operacao)
    {
        // Yesterday by the database server's clock, not the station's. The number 901 matters
        // beyond this call: the NF-e key used in the tests carries the same number and series "1".
        return entrada_teste::AbreNovaEntrada(operacao, Fornecedor, 901,
                                              DataHoraServidor().addDays(-1));
    }

    // An item of `qtde` packagings of `mult` units worth `valor`, ICMS `icms`; the header's
    // product value and total follow.
    static void Item(TFormNF *f, int produto, double qtde, double mult, double valor,
                     double icms = 0)
    {
        f->QueryNFI->Append();
        auto i = [f](const char *c) -> TField & {
            return f->QueryNFI->FieldByName(QString::fromLatin1(c));
        };
        i("nfiprocod").SetAsInteger(produto);
        i("nfiuvecod").SetAsInteger(embalagens_[produto]);
        i("nfiuvemult").SetAsFloat(mult);
        i("nfiqtde").SetAsFloat(qtde);
        i("nfivl").SetAsFloat(valor);
        // The unit value is per packaging, not per stock unit: 240 for 2 packagings gives 120,
        // although the stock cost will be 240 / 24 = 10. The quantity must not be zero.
        i("nfivlunit").SetAsFloat(valor / qtde);
        i("nfivlicms").SetAsFloat(icms);
        // The rate is fixed at 12 whenever there is ICMS, so the amount passed should be 12 % of
        // the value for the line to agree with itself, as 28.8 is of 240.
        i("nfialiqicms").SetAsFloat(icms > 0 ? 12 : 0);
        i("nfibcicms").SetAsFloat(icms > 0 ? valor : 0);
        i("nfivlicmsefet").SetAsFloat(icms);
        f->QueryNFI->Post();
        // The header keeps running totals, because its check on post compares nfvlpro with the sum
        // of the lines. A test that wants freight in the total, or a mismatch, must overwrite
        // these fields after its last Item call, or the next call adds to its figure.
        Nf(f, "nfvlpro").SetAsFloat(Nf(f, "nfvlpro").AsFloat() + valor);
        Nf(f, "nfvlicms").SetAsFloat(Nf(f, "nfvlicms").AsFloat() + icms);
        if (icms > 0)
            Nf(f, "nfbcicms").SetAsFloat(Nf(f, "nfbcicms").AsFloat() + valor);
        Nf(f, "nfvl").SetAsFloat(Nf(f, "nfvl").AsFloat() + valor);
    }

    // Types an instalment through the screen's edits and its own include method, so it passes the
    // same path as a user's. The value is written with two decimals and a decimal comma, 9.99 as
    // "9,99", and the due date is a fixed one far ahead.
    static void Parcela(TFormNF *f, double valor)
    {
        f->EditCprpgCod->SetText(QStringLiteral("1"));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->EditCprpgValor->SetText(QString::number(valor, 'f', 2).replace('.', ','));
        f->MkVenc->SetText(QStringLiteral("10/01/2035"));
        f->IncluiCondicoes();
    }

    // An other document of `operacao` worth `valor` (no payable: its operation has none).
    static void OutroDocumento(TFormNF *f, int operacao, double valor)
    {
        // Opened only when it is closed, so that a second call in the same entry keeps the rows
        // already typed and not yet saved.
        if (!f->QueryNFOD->Active())
            f->ReabreConsultaPorNota(f->QueryNFOD);
        f->QueryNFOD->Append();
        f->QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).SetAsInteger(operacao);
        f->QueryNFOD->FieldByName(QStringLiteral("nfodforparcod")).SetAsInteger(Fornecedor);
        f->QueryNFOD->FieldByName(QStringLiteral("nfodvc")).SetAsFloat(valor);
        f->QueryNFOD->Post();
    }

    static Variant Valor(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p);
    }

    // The refusal of posting the header, or "" when it passed.
    static QString Recusa(TFormNF *f)
    {
        try {
            f->PostaCabecalho();
            return QString();
        } catch (const EAbort &) {
            // A silent abort, such as the one after answering No, has no refusal text to compare,
            // so it gets a fixed text of its own. This handler has to stay ahead of the general
            // one, which would otherwise return the exception's own message.
            return QStringLiteral("(abortado)");
        } catch (const Exception &e) {
            return e.Message();
        }
    }
};

// A purchase of two products saved with "&Gravar": the header, items numbered 1..n with their
// keys, the NF-e row, the payable, the stock moves and the last-entry data per unit of stock;
// the freight apportioned to the cent. With the deferred update the entry waits "NA" with its
// quantities blocked; without it the save updates the entry ("SA").
TEST_F(FormNFGravacaoTest, EntradaGravadaDePontaAPonta)
{
    // The item post takes the effective ICMS rate from the entry tax rule of product 1.
    ExecutaSQL(QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, "
                              "tribentrforparcod, tribentropnfcod, tribentraliqicms, "
                              "tribentraliqicmsst, tribentriva, tribentraliqicmsenef) values "
                              "(5001, :0, :1, :2, 12, 0, 0, 12) on conflict do nothing"),
               VarArrayOf({Produto1, Fornecedor, Compra}));
    // The two switches run opposite to each other: first deferred update on and blind check off,
    // then deferred update off and blind check on. The two passes thus cover both values of both
    // settings.
    for (const bool adiada : {true, false}) {
        SCOPED_TRACE(adiada ? "atualizacao adiada" : "atualizacao na gravacao");
        ExecutaSQL(QStringLiteral("update conf set confusaratualizentrada = :0, "
                                  "confusaentradacega = :1 where confempparcod = 5001"),
                   VarArrayOf({adiada ? QStringLiteral("S") : QStringLiteral("N"),
                               adiada ? QStringLiteral("N") : QStringLiteral("S")}));
        TFormNF *f = NovaEntrada(Compra);
        Item(f, Produto1, 2, 12, 240, 28.8);
        Item(f, Produto2, 1, 1, 60);
        Item(f, Produto2, 3, 1, 300);
        Nf(f, "nfvlfrete").SetAsFloat(10);
        // Item left the total at 240 + 60 + 300 = 600. The freight of 10 is added by hand, and the
        // instalment below must equal the resulting 610 or the header check refuses the entry.
        Nf(f, "nfvl").SetAsFloat(610);
        Parcela(f, 610);
        f->Mnfobs->SetText(QStringLiteral("CONFERIDO"));
        // Queued before the click because the save shows its message inside it. The same order
        // holds wherever a test expects dialogs.
        EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        f->tbGravar->Click();
        // An assertion that stops the test, since everything below reads rows by the code of the
        // saved entry. Browse state shows that the header was posted.
        ASSERT_EQ(f->QueryNF->State(), dsBrowse);
        const int nfcod = Nf(f, "nfcod").AsInteger();
        ASSERT_GT(nfcod, 0);
        EXPECT_EQ(Valor(QStringLiteral("select nfsta || '/' || nfespecie || '/' || nfmodelo || "
                                       "'/' || nftipoemissao || '/' || nfobs from nf where nfcod "
                                       "= :0"),
                        nfcod)
                      .AsString(),
                  adiada ? QStringLiteral("NA/NF/01/T/CONFERIDO")
                         : QStringLiteral("SA/NF/01/T/CONFERIDO"));
        // The freight follows the value of the lines: 10 x 240 / 600 = 4, 10 x 60 / 600 = 1 and 10
        // x 300 / 600 = 5. The two lines of product 2 keep their own sequence numbers and shares
        // and are not merged.
        EXPECT_EQ(Valor(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                       "nfinfnum || ':' || nfivlfrete, ' ' order by nfiseq) from "
                                       "nfi where nfinfcod = :0"),
                        nfcod)
                      .AsString(),
                  QStringLiteral("1:5911:901:4.0000 2:5912:901:1.0000 3:5912:901:5.0000"))
            << "frete rateado com o resto no primeiro item";
        // A supplier's entry gets an NF-e row marked AUTORIZADO even when it was typed without a
        // key, as here. An own-issue entry leaves the situation null, which the failed-save test
        // checks.
        EXPECT_EQ(Valor(QStringLiteral("select nfesituacao || '/' || nfenfnum from nfe where "
                                       "nfenfcod = :0"),
                        nfcod)
                      .AsString(),
                  QStringLiteral("AUTORIZADO/901"));
        // The joins run from the payable through its instalment and the link row to the document,
        // so a count of 1 shows that all four exist. A missing link would give 0 and a second
        // instalment 2. The total of 610 includes the freight.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from cpr join cprpg on cprpgcprcod = "
                                       "cprcod and cprpgcprempparcod = cprempparcod join cde on "
                                       "cdecprpgcprcod = cprcod join doc on doccod = cdedoccod "
                                       "where cprnfcod = :0 and cprvt = 610"),
                        nfcod)
                      .AsInteger(),
                  1);
        // Movements are written per line and not per product: product 2 stands on two lines, so
        // three movements are expected for two products.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from estmv where estmvempparcod = 5001 "
                                       "and estmvhistorico = 'LANCAMENTO ENTRADA DE MERCADORIA' "
                                       "and estmvdoccod = 901"))
                      .AsInteger(),
                  3);
        // 2 x 12 units of product 1; 4 units of product 2 on two lines.
        auto est = AbreConsultaSQL(
            QStringLiteral("select estprocod, estqtde, estqtdebloq, estqtdeultentr, "
                           "estvlnfultentr, estvlcredicmsultentr, estvlcredicmsefetultentr, "
                           "estnfultentr, estserieultentr, estforparcodultentr from est where "
                           "estempparcod = 5001 and estprocod in (5911, 5912) order by 1"));
        // Reads from the current row of the stock query. The query is ordered by product, so the
        // checks before Next are on 5911 and those after it on 5912; changing the order or the
        // product list moves them to the wrong row.
        auto e = [&](const char *c) { return est->FieldByName(QString::fromLatin1(c)).AsFloat(); };
        // 10 units in stock plus 2 x 12 received. With the deferred update the 24 received are
        // already counted in estqtde and are held back by the same quantity in estqtdebloq.
        EXPECT_EQ(e("estqtde"), 34);
        EXPECT_EQ(e("estqtdebloq"), adiada ? 24 : 0);
        EXPECT_EQ(e("estqtdeultentr"), 24);
        // The line's value over its stock units, 240 / 24 = 10, without the freight. The ICMS
        // credit is divided the same way, 28.8 / 24 = 1.2.
        EXPECT_EQ(e("estvlnfultentr"), 10);
        EXPECT_EQ(e("estvlcredicmsultentr"), 1.2);
        EXPECT_EQ(e("estvlcredicmsefetultentr"), 1.2) << "por unidade, como os demais";
        EXPECT_EQ(e("estnfultentr"), 901);
        EXPECT_EQ(est->FieldByName(QStringLiteral("estserieultentr")).AsString(),
                  QStringLiteral("1"));
        est->Next();
        EXPECT_EQ(e("estqtde"), 4);
        // The last-entry quantity is overwritten line by line, not summed: product 2 comes in 1
        // and then 3, so 3 remains here while the stock shows 4.
        EXPECT_EQ(e("estqtdeultentr"), 3) << "a última linha do produto";
        EXPECT_EQ(e("estqtdebloq"), adiada ? 4 : 0);
        // One suggestion, for the product priced in book 1: the current margin over the
        // earlier purchase cost (8 against 20: 60 %), kept over the new real unit cost.
        EXPECT_EQ(Valor(QStringLiteral("select string_agg(nfisugprseq || ':' || nfisugprprocod || "
                                       "':' || nfisugprcustocompraant || ':' || "
                                       "nfisugprmargatual || ':' || nfisugprvlvendaatual || ':' "
                                       "|| (nfisugprvlvendasug = round(nficustoreal / 24 / 0.4, "
                                       "4)), ' ') from nfisugpr join nfi on nfinfcod = "
                                       "nfisugprnfcod and nfiseq = nfisugprseq where "
                                       "nfisugprnfcod = :0"),
                        nfcod)
                      .AsString(),
                  QStringLiteral("1:5911:8.0000:60.0000:20.0000:true"));
        // The blind check: one line per product and packaging (the two lines of product 2 in
        // one), counted 0.
        EXPECT_EQ(Valor(QStringLiteral("select string_agg(entrcegasta || entrcegaacao || ':' || "
                                       "entrcegaiprocod || ':' || entrcegaiqtdenf || ':' || "
                                       "entrcegaiqtdeconfer, ' ' order by entrcegaiprocod) from "
                                       "entrcega join entrcegai on entrcegaientrcegacodigo = "
                                       "entrcegacodigo where entrceganfcod = :0"),
                        nfcod)
                      .AsString(),
                  adiada ? QString()
                         : QStringLiteral("PINSERÇÃO - CRIAÇÃO DE ENTRADA CEGA:5911:2:0 "
                                          "PINSERÇÃO - CRIAÇÃO DE ENTRADA CEGA:5912:4:0"));
        // The form goes before SetUp clears the receipts under it. Without the reset the second
        // pass would enter number 901 again and start from 34 units instead of 10.
        delete FormNF.data();
        SetUp();
    }
}

// A product without a stock row as the last item: the movement refuses the save with the stock
// functions' text and nothing is written; the entry stays typed, and the own-issue number drawn
// by the failed save is drawn again by the next one.
TEST_F(FormNFGravacaoTest, FalhaNoUltimoItemNadaGrava)
{
    TFormNF *f = NovaEntrada(Propria);
    // NovaEntrada typed 901. An own-issue entry takes its number from the el row during the save,
    // so the field has to be empty for that draw to happen.
    Nf(f, "nfnum").Clear();
    Item(f, Produto1, 1, 1, 50);
    Item(f, SemEstoque, 1, 1, 50);
    EsperaMensagem(QStringLiteral("O produto 5913 não tem estoque cadastrado na empresa 5001."));
    f->tbGravar->Click();
    EXPECT_NE(f->QueryNF->State(), dsBrowse);
    // The queries are written so that 0 means untouched. The last one counts the stock row only if
    // its quantity has moved from 10: product 1 comes before the failing item, so a movement of it
    // that outlived the failure would show here.
    for (const char *sql :
         {"select count(*) from nf where nfempparcod = 5001",
          "select count(*) from nfi where nfinfempparcod = 5001",
          "select count(*) from estmv where estmvempparcod = 5001 and estmvprocod between 5911 "
          "and 5913",
          "select count(*) from est where estempparcod = 5001 and estprocod = 5911 and estqtde "
          "<> 10"})
        EXPECT_EQ(Valor(QString::fromLatin1(sql)).AsInteger(), 0) << sql;
    // The number drawn by the failed save went back with its transaction. Had the counter been
    // committed apart, it would read 1 here and the next entry would skip a number.
    EXPECT_EQ(Valor(QStringLiteral("select elnfnum from el where elempparcod = 5001 and ellaycod "
                                   "= 5940"))
                  .AsInteger(),
              0);

    // The last item goes: the next save numbers the entry 1, series "7".
    f->QueryNFI->Last();
    f->QueryNFI->Delete();
    // Deleting a line does not lower the header in this test's helpers: Item only adds, so the two
    // calls left 100. Both totals are set to the 50 that remain, or the header check would refuse
    // the save.
    Nf(f, "nfvlpro").SetAsFloat(50);
    Nf(f, "nfvl").SetAsFloat(50);
    EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
    f->tbGravar->Click();
    // The counter went from 0 to 1, and the series "7" comes from the el row of layout 5940,
    // replacing the "1" that NovaEntrada typed.
    EXPECT_EQ(Valor(QStringLiteral("select nfnum || '/' || nfserie || '/' || nftipoemissao from "
                                   "nf where nfempparcod = 5001"))
                  .AsString(),
              QStringLiteral("1/7/P"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from nfe where nfenfempparcod = 5001 and "
                                   "nfesituacao is null"))
                  .AsInteger(),
              1)
        << "emissão própria não é marcada autorizada";
}

// The header checks, case by case: each refusal with its text, nothing else posted.
TEST_F(FormNFGravacaoTest, ConferenciaDoCabecalho)
{
    // prepara runs on a freshly opened entry, just before the header is posted. An empty esperado
    // means the header must pass. It is a std::function because some cases capture the key or the
    // fixture, which EsperaMensagem needs.
    struct TCaso
    {
        const char *nome;
        int operacao;
        std::function<void(TFormNF *)> prepara;
        QString esperado;
    };
    // The key agrees with the entry NovaEntrada types. After the state, the year and month and the
    // supplier's tax number come model 55, series 001 and number 000000901. The cases below change
    // the header and leave the key alone, so the key's side of the refusal stays 901 and 1.
    const QString chave = QStringLiteral("35240144555666000259550010000009011000009011");
    const TCaso casos[] = {
        {"total 100,00 contra itens 100,001 passa", SemConta,
         [](TFormNF *f) {
             // The totals are compared in cents: 100.001 counts as 100.00 and passes, while the
             // next case is a whole cent apart and is refused.
             Item(f, Produto1, 1, 1, 100.001);
             Nf(f, "nfvlpro").SetAsFloat(100);
         },
         QString()},
        {"total 99,99 contra 100,00 recusado", SemConta,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 100);
             Nf(f, "nfvlpro").SetAsFloat(99.99);
         },
         QStringLiteral("Campo :nfvlpro. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. "
                        "Cab. :99,99\r\nVl. Itens:100,00\r\n")},
        {"sem itens", SemConta, [](TFormNF *) {},
         QStringLiteral("Informe os itens da nota fiscal.")},
        {"saida antes da emissao", SemConta,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             Nf(f, "nfdtsai").SetAsDateTime(Nf(f, "nfdtemi").AsDateTime().addDays(-1));
         },
         QStringLiteral("Data de emissão não pode ser posterior à data de saída.")},
        {"saida 8 dias depois, respondido Nao", SemConta,
         [this](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             // The issue date is moved back rather than the exit date forward, since the exit is
             // already yesterday. At 8 days the question is the one about 7 days; the case at 11
             // days gets a different one, so both questions are covered, one answered No and the
             // other Yes.
             Nf(f, "nfdtemi").SetAsDateTime(Nf(f, "nfdtsai").AsDateTime().addDays(-8));
             EsperaMensagem(QStringLiteral("Ela supera em 7(sete) dias a data de emissão. Deseja "
                                           "continuar?"),
                            MENS_CONFIRMACAO, mrNo);
         },
         QStringLiteral("(abortado)")},
        {"saida 11 dias depois, respondido Sim", SemConta,
         [this](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             Nf(f, "nfdtemi").SetAsDateTime(Nf(f, "nfdtsai").AsDateTime().addDays(-11));
             EsperaMensagem(QStringLiteral("Deseja lançar mesmo assim?"), MENS_CONFIRMACAO, mrYes);
         },
         QString()},
        {"modelo 55 sem chave", SemConta,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             // Index 0 selects model 55, which asks for a key. NovaEntrada leaves the entry on
             // model "01", and that is why the cases that don't touch this combo need none.
             f->cbModelo->SetItemIndex(0);
         },
         QStringLiteral("Informe a chave da nota fiscal.")},
        {"chave valida", SemConta,
         [chave](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             f->cbModelo->SetItemIndex(0);
             f->QueryNFE->FieldByName(QStringLiteral("nfechave")).SetAsString(chave);
         },
         QString()},
        {"chave de outro numero", SemConta,
         [chave](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             f->cbModelo->SetItemIndex(0);
             // Only the header's number changes, so the refusal can come from nothing but the
             // disagreement with the key.
             Nf(f, "nfnum").SetAsInteger(902);
             f->QueryNFE->FieldByName(QStringLiteral("nfechave")).SetAsString(chave);
         },
         QStringLiteral("Número de Nota na chave diferente do número de nota informado.\r\nNúmero "
                        "da Nota na chave  :901\r\nNúmero da Nota informado :902")},
        {"chave de outra serie", SemConta,
         [chave](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             f->cbModelo->SetItemIndex(0);
             Nf(f, "nfserie").SetAsString(QStringLiteral("2"));
             f->QueryNFE->FieldByName(QStringLiteral("nfechave")).SetAsString(chave);
         },
         QStringLiteral("Série da Nota na chave diferente da série informada.\r\nSérie na chave  "
                        ":1\r\nSérie informada :2")},
        {"gerencial: sem chave, frete exigido", Gerencial,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             f->cbModelo->SetItemIndex(0);
             // Model 55 has no key here either, yet the refusal expected is the freight one: a "G"
             // operation is not held to the key, but it is still held to the freight type.
             Nf(f, "nftipofrete").Clear();
         },
         QStringLiteral("Informe o tipo de Frete")},
        {"emissao propria: sem chave, numero na gravacao", Propria,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             f->cbModelo->SetItemIndex(0);
         },
         QString()},
        {"custo 60 % acima do limite de 50 %", 5924,
         [](TFormNF *f) { Item(f, Produto1, 1, 12, 240); },
         QStringLiteral("Entrada não permitida.\r\nDiferença entre o custo atual e custo entrada "
                        "fora dos limites estabelecidos.\r\nLimite estabelecido: 50,0000%\r\n") +
             QString(41, QLatin1Char('-')) +
             QStringLiteral("\r\nProduto       : ARRUELA GR\r\nCusto Atual   : 8,0000\r\nCusto "
                            "da Nota : 20,0000\r\nDiferença : 60,0000%")},
        {"custo por unidade dentro do limite", 5924,
         [](TFormNF *f) { Item(f, Produto1, 1, 12, 100); }, QString()},
        {"limite 0 recusa qualquer diferenca", 5924,
         [](TFormNF *f) {
             // A limit of 0 is a real limit and does not switch the check off. The setting is
             // changed inside the case, and the end of the loop puts it back to 50.
             ExecutaSQL(QStringLiteral("update conf set confdifcustoentrada = 0 where "
                                       "confempparcod = 5001"));
             // The cost per unit is 100 / 12, rounded to 8.3333 before it is compared. The
             // difference is taken over the entry's cost, not the current one: 0.3333 / 8.3333 =
             // 3.9996 %, where unrounded figures would give 4 %. By the same rule a cost of 20
             // against 8 is 12 / 20 = 60 %.
             Item(f, Produto1, 1, 12, 100);
         },
         QStringLiteral("Entrada não permitida.\r\nDiferença entre o custo atual e custo entrada "
                        "fora dos limites estabelecidos.\r\nLimite estabelecido: 0,0000%\r\n") +
             QString(41, QLatin1Char('-')) +
             QStringLiteral("\r\nProduto       : ARRUELA GR\r\nCusto Atual   : 8,0000\r\nCusto "
                            "da Nota : 8,3333\r\nDiferença : 3,9996%")},
        {"despesa parcial sem a dos itens", SemConta,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             // Operation 5926 has opnftrat 'P', which is not spread over the items: they must
             // already carry the same sum. They carry 0 against the 5 typed, so the entry is
             // refused. Operation 5925, with 'G', is spread by the screen in the next case.
             OutroDocumento(f, 5926, 5);
         },
         QStringLiteral("Erro no lançamento das despesas não rateadas.\r\nValor Despesas dos "
                        "Itens:0,00\r\nValor Despesas Lançado  :5,00")},
        {"despesa geral rateada nos itens", SemConta,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             Item(f, Produto2, 1, 1, 10);
             Item(f, Produto2, 2, 1, 10);
             // The expense of 1.00 is spread over three lines of equal value: 0.33 each leaves
             // 0.01, which goes to the first. The third line has quantity 2 but the same value of
             // 10, so a spread by quantity would give other figures.
             OutroDocumento(f, 5925, 1);
         },
         QString()},
        {"com contas a pagar e sem parcelas", Compra,
         [](TFormNF *f) { Item(f, Produto1, 1, 1, 10); },
         QStringLiteral("Informe as condições de pagamento.")},
        {"parcelas diferentes do total", Compra,
         [](TFormNF *f) {
             Item(f, Produto1, 1, 1, 10);
             Parcela(f, 9.99);
         },
         QStringLiteral("O valor total das parcelas não confere com o valor total da nota "
                        "fiscal.")},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormNF *f = NovaEntrada(c.operacao);
        c.prepara(f);
        EXPECT_EQ(Recusa(f).toStdString(), c.esperado.toStdString());
        if (c.esperado.isEmpty()) {
            // A header that passes already has its code, although the count below still finds no
            // row in nf: posting the header fills the dataset, and the table is written by the
            // save.
            EXPECT_GT(Nf(f, "nfcod").AsInteger(), 0);
        } else {
            EXPECT_NE(f->QueryNF->State(), dsBrowse);
        }
        // Compared through std::string, because two const char pointers would compare addresses
        // and not text.
        if (c.nome == std::string("despesa geral rateada nos itens")) {
            QStringList partes;
            for (f->QueryNFI->First(); !f->QueryNFI->Eof(); f->QueryNFI->Next())
                partes << f->QueryNFI->FieldByName(QStringLiteral("nfivloutrasdesp")).AsString();
            EXPECT_EQ(partes.join(u' '), QStringLiteral("0,34 0,33 0,33")) << "o resto no primeiro";
        }
        EXPECT_EQ(
            Valor(QStringLiteral("select count(*) from nf where nfempparcod = 5001")).AsInteger(),
            0);
        // What has to be undone depends on the outcome. A header that passed is posted and waits
        // as a pending update, so CancelUpdates drops it; a refused one is still being typed, so
        // Cancel does.
        if (f->QueryNF->State() == dsBrowse)
            f->QueryNF->CancelUpdates();
        else
            f->QueryNF->Cancel();
        delete FormNF.data();
        // No SetUp is needed between these cases, because none of them writes to the receipt or
        // stock tables. The cost limit is the one setting a case changes.
        ExecutaSQL(QStringLiteral("update conf set confdifcustoentrada = 50 where confempparcod = "
                                  "5001"));
    }
}

// The captured XML is filed after the commit as its original bytes, named by its key, in the
// month's folder; an Id that is not "NFe" + 44 digits is refused after the success message and
// nothing is written outside the folder; an entry typed by hand files nothing.
TEST_F(FormNFGravacaoTest, XMLCapturadoArquivado)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 5001"),
               raiz.path());
    const QString chave = QStringLiteral("35240144555666000259550010000009011000009011");
    // The content mixes CRLF and LF line ends and has double spaces inside the signature. Parsing
    // and writing the XML again could change these, so the byte comparison below would show it.
    const QByteArray conteudo = "<?xml version=\"1.0\"?>\r\n<nfeProc><NFe><infNFe Id=\"NFe" +
                                chave.toLatin1() +
                                "\"/><Signature>  abc==\n</Signature></NFe></nfeProc>";
    // The folder 2024/Janeiro follows from this captured date; the entry itself is issued
    // yesterday.
    const QDate emissao(2024, 1, 15);
    struct TCaso
    {
        QString id;
        QString aviso;
    };
    const TCaso casos[] = {{QStringLiteral("NFe") + chave, QString()},
                           {QStringLiteral("NFe../../x"),
                            QStringLiteral("Identificador da NF-e inválido: NFe../../x")},
                           {QString(), QString()}};
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.id.toStdString());
        TFormNF *f = NovaEntrada(SemConta);
        Item(f, Produto1, 1, 1, 10);
        if (!c.id.isEmpty())
            f->DefineXMLCapturado({conteudo, c.id, emissao});
        EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        if (!c.aviso.isEmpty())
            EsperaMensagem(c.aviso);
        f->tbGravar->Click();
        // The captured XML is dropped after the save in all three cases, the refused Id included,
        // so it can't be filed with a later entry typed on the same screen.
        EXPECT_TRUE(f->XMLCapturado().Vazio());
        // Filing comes after the commit, so a refused Id costs the entry its file but not its
        // rows.
        EXPECT_EQ(
            Valor(QStringLiteral("select count(*) from nf where nfempparcod = 5001")).AsInteger(),
            1);
        const QString pasta = raiz.filePath(QStringLiteral("XML_AUTOMATICO/5001/2024/Janeiro/"
                                                           "ENTRADAS"));
        // A folder that does not exist lists as empty, so the cases that file nothing pass whether
        // or not the folder was created.
        const QStringList arquivos = QDir(pasta).entryList(QDir::Files);
        if (c.id == QStringLiteral("NFe") + chave) {
            ASSERT_EQ(arquivos, QStringList{chave + QStringLiteral("-nfe.xml")});
            QFile arquivo(QDir(pasta).filePath(arquivos.first()));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            EXPECT_EQ(arquivo.readAll(), conteudo);
            arquivo.close();
            // The temporary root is shared by the whole loop. The file is removed so that the next
            // cases, which expect an empty folder, don't find it.
            arquivo.remove();
        } else {
            EXPECT_TRUE(arquivos.isEmpty());
        }
        EXPECT_FALSE(QFile::exists(raiz.filePath(QStringLiteral("XML_AUTOMATICO/5001/2024/x"))));
        delete FormNF.data();
        SetUp();
    }
}

// The stock moves by operation: type "EF" and "no stock move" move nothing but still number the
// items and suggest prices; "damaged goods" records the whole quantity as pending; "G"/"GC"
// block the quantity, never for an adjustment, whose series, dates and totals come from its
// items; the observation is written only when typed.
TEST_F(FormNFGravacaoTest, MovimentoPorOperacao)
{
    // naoMovimenta and pendente are written to the operation's opnf_nao_mov_est and opnfestpend.
    // The numbers are the rows expected in estmv and estpendmv and the blocked quantity of product
    // 1.
    struct TCaso
    {
        const char *nome;
        const char *tipo, *status, *naoMovimenta, *pendente;
        int movimentos, pendentes;
        double bloqueado;
        const char *serie;
    };
    // SetUp leaves the deferred update on, so a moving "G" or "GC" purchase blocks its 2 x 12 = 24
    // units. Status "C" moves the stock without blocking, and the adjustment does the same even
    // with "GC". Damaged goods block the 24 and add a pending movement.
    const TCaso casos[] = {
        {"compra", "CO", "GC", "N", "N", 1, 0, 24, "1"},
        {"entrada fiscal", "EF", "GC", "N", "N", 0, 0, 0, "1"},
        {"nao movimenta", "CO", "GC", "S", "N", 0, 0, 0, "1"},
        {"avaria", "CO", "G", "N", "S", 1, 1, 24, "1"},
        {"contabil", "CO", "C", "N", "N", 1, 0, 0, "1"},
        {"ajuste", "AJ", "GC", "N", "N", 1, 0, 0, "AJ"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // One operation, 5929, is rewritten for each case. SetUp does not delete it, so from the
        // second case on the insert meets the existing row and the update branch sets the columns
        // that vary.
        ExecutaSQL(
            QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                           "opnfsta, opnfsit, opnfcped, opnfcpr, opnfcv, opnftipoemissaonf, "
                           "opnf_nao_mov_est, opnfestpend, opnfesp, opnfbloqest) values "
                           "(5929, 'VARIANTE', 'E', :0, :1, 'A', 'N', 'N', 'N', 'T', :2, "
                           ":3, 'NF', 'N') on conflict (opnfcod) do update set "
                           "opnftopnfcod = :0, opnfsta = :1, opnf_nao_mov_est = :2, "
                           "opnfestpend = :3"),
            VarArrayOf({QString::fromLatin1(c.tipo), QString::fromLatin1(c.status),
                        QString::fromLatin1(c.naoMovimenta), QString::fromLatin1(c.pendente)}));
        TFormNF *f = NovaEntrada(5929);
        Item(f, Produto1, 2, 12, 240);
        // Damaged goods bring a notice of their own before the success message, so it is queued
        // first.
        if (QLatin1String(c.pendente) == QLatin1String("S"))
            EsperaMensagem(QStringLiteral("Todos os produtos serão laçados com o estoque "
                                          "\"Pendente\"."),
                           MENS_INFORMACAO);
        EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        f->tbGravar->Click();
        const int nfcod = Nf(f, "nfcod").AsInteger();
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from estmv where estmvempparcod = 5001 "
                                       "and estmvprocod = 5911"))
                      .AsInteger(),
                  c.movimentos);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from estpendmv where estpendmvempparcod "
                                       "= 5001 and estpendmvprocod = 5911"))
                      .AsInteger(),
                  c.pendentes);
        EXPECT_EQ(Valor(QStringLiteral("select estqtdebloq from est where estempparcod = 5001 "
                                       "and estprocod = 5911"))
                      .AsFloat(),
                  c.bloqueado);
        // One string gathers the series, total, item number, pending quantity, number of
        // suggestions and observation. The pending quantity is in packagings, 2 and not 24. The
        // suggestion count stays 1 when nothing moves, the "-" stands for an observation left
        // null, and the adjustment's series replaces the "1" that was typed.
        EXPECT_EQ(Valor(QStringLiteral("select nfserie || ':' || nfvl || ':' || nfiseq || ':' || "
                                       "coalesce(nfiqtdedevolpend, 0) || ':' || (select count(*) "
                                       "from nfisugpr where nfisugprnfcod = nfcod) || ':' || "
                                       "coalesce(nfobs, '-') from nf join nfi on nfinfcod = nfcod "
                                       "where nfcod = :0"),
                        nfcod)
                      .AsString(),
                  QString::fromLatin1(c.serie) + QStringLiteral(":240.00:1:") +
                      (QLatin1String(c.pendente) == QLatin1String("S") ? QStringLiteral("2")
                                                                       : QStringLiteral("0")) +
                      QStringLiteral(":1:-"));
        delete FormNF.data();
        SetUp();
    }
}

// An item typed with a pending quantity: the save asks once, before its transaction; No stops it
// with nothing written, Yes saves the pending quantity.
TEST_F(FormNFGravacaoTest, PendentePerguntadoAntesDaTransacao)
{
    TFormNF *f = NovaEntrada(SemConta);
    Item(f, Produto1, 3, 1, 30);
    f->QueryNFI->Edit();
    // 1 of the 3 units is pending. The multiplier is 1, so the pending movement at the end is also
    // 1 unit.
    f->QueryNFI->FieldByName(QStringLiteral("nfiqtdedevolpend")).SetAsFloat(1);
    f->QueryNFI->Post();
    const QString pergunta =
        QStringLiteral("O produto ARRUELA GR foi marcado como pendente, deseja continuar mesmo "
                       "assim?");
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
    f->tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from nf where nfempparcod = 5001")).AsInteger(),
              0);
    // The same form is saved again: answering No leaves the entry typed, and the question returns
    // on the next attempt.
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
    f->tbGravar->Click();
    // The quantities are joined rather than summed, so a second pending movement would show as "1
    // 1".
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(estpendmvqtde::text, ' ') from estpendmv "
                                   "where estpendmvempparcod = 5001 and estpendmvprocod = 5911"))
                  .AsString(),
              QStringLiteral("1"));
}

// Closing the screen with an entry typed asks first; "Não" drops it with its captured XML and
// closes the datasets.
TEST_F(FormNFGravacaoTest, FechaTelaComEntradaDigitada)
{
    TFormNF *f = NovaEntrada(SemConta);
    Item(f, Produto1, 1, 1, 10);
    f->DefineXMLCapturado({QByteArray("<x/>"), QStringLiteral("NFe1"), QDate(2024, 1, 1)});
    // The answer is given by a callback because the dialog opens inside Close. Just the end of its
    // text is compared, which leaves room for a varying beginning.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(
            mens.DialogText().endsWith(QStringLiteral("Deseja salvar alterações antes de sair?")))
            << mens.DialogText().toStdString();
        return mrNo;
    });
    f->Close();
    EXPECT_TRUE(f->XMLCapturado().Vazio());
    EXPECT_FALSE(f->QueryNF->Active());
    EXPECT_FALSE(f->QueryNFI->Active());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from nf where nfempparcod = 5001")).AsInteger(),
              0);
}

// With the deferred entry update, a customer return is still updated by its save; a purchase
// waits for the entry-update screen.
TEST_F(FormNFGravacaoTest, AtualizacaoAdiadaMenosDevolucao)
{
    // The operations differ in type: 5927 is a "DC" return and 5923 a "CO" purchase. The setting
    // that defers the update comes from SetUp.
    for (const auto &[operacao, esperado] : {std::pair{5927, "SA"}, {SemConta, "NA"}}) {
        SCOPED_TRACE(operacao);
        TFormNF *f = NovaEntrada(operacao);
        // The entry's row is put straight into nf as "NA" and the form's header is pointed at it.
        // That tests the update step alone, without the rest of a save.
        const int nfcod =
            Valor(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                 "nfopnfcod, nfdtemi) values (5001, 5901, 951, '1', 'NA', :0, "
                                 "now()) returning nfcod"),
                  operacao)
                .AsInteger();
        Nf(f, "nfcod").SetAsInteger(nfcod);
        Nf(f, "nfnum").SetAsInteger(951);
        Nf(f, "nfsta").SetAsString(QStringLiteral("NA"));
        {
            // The step writes inside a transaction, as it does in a save. It has to be confirmed
            // before the block ends for the status read below to see the result.
            TEscopoTransacao escopo(f);
            f->ExecutaAtualizacaoEntrada();
            escopo.Confirmar();
        }
        EXPECT_EQ(Valor(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod).AsString(),
                  QString::fromLatin1(esperado));
        // The header typed on the form was never posted; it is dropped before the form is freed.
        f->QueryNF->Cancel();
        delete FormNF.data();
        SetUp();
    }
}

// The price suggestions of an entry written again: the earlier rows go, only the new ones stay.
// The screen never saves an entry twice (a saved entry is not altered, only excluded and entered
// again; a failed save rolls its rows back), so the service is driven directly, as a second
// save would.
TEST_F(FormNFGravacaoTest, SugestoesGravadasDuasVezesFicamAsSegundas)
{
    TFormNF *f = NovaEntrada(SemConta);
    Item(f, Produto1, 2, 12, 240);
    EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
    f->tbGravar->Click();
    const int nfcod = Nf(f, "nfcod").AsInteger();
    ASSERT_GT(nfcod, 0);
    const QString linhas = QStringLiteral("select string_agg(nfisugprseq || ':' || "
                                          "nfisugprvlvendasug, ' ') from nfisugpr where "
                                          "nfisugprnfcod = :0");
    const auto contagem = [nfcod] {
        return Valor(QStringLiteral("select count(*) from nfisugpr where nfisugprnfcod = :0"),
                     nfcod)
            .AsInteger();
    };
    ASSERT_EQ(contagem(), 1);
    {
        // Constructing the service for an entry is what deletes its earlier suggestions, which is
        // why the count is 0 before anything new is inserted. A caller must construct it before
        // inserting, or it would wipe its own rows.
        TServicoLancarSugestaoPreco segunda(nfcod);
        EXPECT_EQ(contagem(), 0);
        // Margin 60 % kept over a real unit cost of 4: 4 / 0.4 = 10.
        TServicoLancarSugestaoPreco::InsereSugestao(nfcod, 7, Produto1, embalagens_[Produto1], 4,
                                                    5001);
    }
    // Sequence 7 is not one the save could have given this entry of one item, so the row left is
    // clearly the second one.
    EXPECT_EQ(Valor(linhas, nfcod).AsString(), QStringLiteral("7:10.0000"));
}

// A reservation of a product the receipt carries (the stock rows' lock every order save takes,
// on a connection of its own) waits while the receipt holds the row and, once the receipt
// commits, sees the received stock. The receipt is held inside its transaction, after its
// stock rows are locked, by an advisory lock its NF-e row's trigger asks for.
TEST_F(FormNFGravacaoTest, ReservaEsperaORecebimentoEVeOEstoque)
{
    // The key of the advisory lock. The trigger, the lock taken below and the search in pg_locks
    // must all use this number, and it must differ from the barrier key of the two-station test.
    constexpr int Pausa = 74219;
    ExecutaSQL(QStringLiteral("create or replace function teste_pausa_nfe() returns trigger "
                              "language plpgsql as $$ begin perform pg_advisory_xact_lock(%1); "
                              "return new; end $$")
                   .arg(Pausa));
    // The trigger fires for any NF-e row inserted in the database, not just this test's, so it is
    // dropped at the end.
    ExecutaSQL(QStringLiteral("create trigger teste_pausa_nfe before insert on nfe for each row "
                              "execute function teste_pausa_nfe()"));
    const QByteArray conexao = TestDatabase::ConnectionString();
    // Two connections besides the form's: one holds the pause and watches pg_locks, the other
    // plays the order save. They can't be one, since the second is itself stuck waiting while the
    // first looks at it.
    PGconn *pausa = PQconnectdb(conexao.constData());
    PGconn *reserva = PQconnectdb(conexao.constData());
    ASSERT_EQ(PQstatus(pausa), CONNECTION_OK);
    ASSERT_EQ(PQstatus(reserva), CONNECTION_OK);
    // Returns the first column of the first row, or an empty value when there is none, a failed
    // statement included. The value is copied before PQclear, which frees the memory it points to.
    auto exec = [](PGconn *c, const QByteArray &sql) {
        PGresult *r = PQexec(c, sql.constData());
        const QByteArray valor = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        PQclear(r);
        return valor;
    };
    // Taken before the thread and the save start. Otherwise the receipt could pass its trigger
    // without stopping and there would be no wait to observe.
    exec(pausa, "select pg_advisory_lock(" + QByteArray::number(Pausa) + ")");

    // Both variables are written by the thread and read here after join, so they need no lock.
    bool esperou = false;
    QByteArray estoqueVisto;
    // The click on the main thread does not return until the pause is released, so the other side
    // has to run on its own thread: wait for the receipt to stop, ask for the stock lock, see that
    // request wait, release the receipt, then read the stock.
    std::thread estacao([&] {
        using namespace std::chrono_literals;
        // Asks up to 1500 times, 20 ms apart, so it gives up after about 30 seconds and returns
        // false instead of hanging the suite.
        auto aguarda = [&](const QByteArray &sql) {
            for (int i = 0; i < 1500; ++i) {
                if (exec(pausa, sql) == "1")
                    return true;
                std::this_thread::sleep_for(20ms);
            }
            return false;
        };
        // The receipt waits at its NF-e row, its stock rows locked.
        if (aguarda("select 1 from pg_locks where locktype = 'advisory' and objid = " +
                    QByteArray::number(Pausa) + " and not granted limit 1")) {
            // The row locks last until the end of the transaction, so the reservation keeps the
            // stock row while it reads it.
            exec(reserva, "begin");
            const QByteArray trava = ParseSqlParams(SqlTravaEstoqueProdutos()).Text;
            const char *valores[] = {"5001", "{5914}"};
            // Sent without waiting for the result. A blocking call would stop this thread on the
            // lock, and it could neither see the wait nor release the receipt that causes it.
            PQsendQueryParams(reserva, trava.constData(), 2, nullptr, valores, nullptr, nullptr, 0);
            esperou = aguarda(
                "select 1 from pg_locks where pid = " + QByteArray::number(PQbackendPID(reserva)) +
                " and not granted limit 1");
        }
        // Stands outside the condition on purpose: even when the receipt was not seen waiting in
        // time, the pause is released, or the click on the main thread could stay blocked.
        exec(pausa, "select pg_advisory_unlock(" + QByteArray::number(Pausa) + ")");
        // Reads until there are no more results, which waits for the stock lock to be granted.
        // libpq accepts no new command on the connection before that. If nothing was sent, the
        // loop ends at once.
        while (PGresult *r = PQgetResult(reserva))
            PQclear(r);
        // A new statement, started after the receipt's commit, so under PostgreSQL's default
        // isolation it sees the received stock: 0 from SetUp plus 5.
        estoqueVisto = exec(reserva, "select estqtde from est where estempparcod = 5001 and "
                                     "estprocod = 5914");
        exec(reserva, "commit");
    });

    TFormNF *f = NovaEntrada(SemConta);
    Item(f, Produto3, 5, 1, 50);
    EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
    f->tbGravar->Click();
    // Joined before the connections are closed and before the results are read, since the thread
    // uses both.
    estacao.join();
    PQfinish(pausa);
    PQfinish(reserva);
    // The trigger goes before the function, because PostgreSQL refuses to drop a function that a
    // trigger still depends on.
    ExecutaSQL(QStringLiteral("drop trigger teste_pausa_nfe on nfe"));
    ExecutaSQL(QStringLiteral("drop function teste_pausa_nfe()"));
    EXPECT_TRUE(esperou) << "a reserva esperou a entrada";
    EXPECT_EQ(estoqueVisto.toDouble(), 5);
}

// The stations wait on this key and the launching test passes the same one to RodaEstacoes.
constexpr int BarreiraGravacao = 74218;

// One workstation of the concurrency test (a child process): a new entry numbered
// ORVALEK_NUMERO of one unit of each product in ORVALEK_PRODUTOS (in that order), saved with
// "&Gravar" at the barrier; prints "RESULTADO:" and the message the save showed.
TEST(FormNFGravacaoEstacao, Estacao)
{
    // Empty in an ordinary run of the suite, where this test skips itself. It does its work when
    // the two-station test starts it in a child process.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    // An unexpected dialog is not reported as a failure here: what counts is the text handed back
    // at the end, which the launching test judges.
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, EmpresaTeste);
    QString resultado;
    try {
        // The child does not run the fixture, so it creates the form and fills it by hand, and
        // deletes it itself after the save.
        auto *f = new TFormNF;
        f->Show();
        const auto nf = [f](const char *c) -> TField & {
            return f->QueryNF->FieldByName(QString::fromLatin1(c));
        };
        f->tbNovo->Click();
        nf("nfopnfcod").SetAsInteger(SemConta);
        f->ConfiguraTelaOperacao();
        nf("nfparcod").SetAsInteger(Fornecedor);
        nf("nfnum").SetAsInteger(qEnvironmentVariableIntValue("ORVALEK_NUMERO"));
        nf("nfserie").SetAsString(QStringLiteral("1"));
        nf("nftipofrete").SetAsString(QStringLiteral("C"));
        f->cbModelo->SetItemIndex(1);
        f->EditContaCod->SetText(QStringLiteral("0"));
        f->EditCentroCustoCod->SetText(QStringLiteral("0"));
        double total = 0;
        for (const QString &p : qEnvironmentVariable("ORVALEK_PRODUTOS").split(u',')) {
            f->QueryNFI->Append();
            f->QueryNFI->FieldByName(QStringLiteral("nfiprocod")).SetAsInteger(p.toInt());
            // The packaging code is read from the database because embalagens_ was filled in the
            // parent process and is empty in this one.
            f->QueryNFI->FieldByName(QStringLiteral("nfiuvecod"))
                .SetValue(RetornaValorSQL(QStringLiteral("select min(uvecod) from uve_base where "
                                                         "uveprocod = :0"),
                                          p.toInt()));
            f->QueryNFI->FieldByName(QStringLiteral("nfiuvemult")).SetAsFloat(1);
            f->QueryNFI->FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(1);
            f->QueryNFI->FieldByName(QStringLiteral("nfivl")).SetAsFloat(10);
            f->QueryNFI->Post();
            total += 10;
        }
        // Each product adds 10, so three of them make 30. Product value and total must both match
        // the lines for the header check to pass.
        for (const char *c : {"nfvl", "nfvlpro"})
            nf(c).SetAsFloat(total);
        for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                              "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
            nf(c).SetAsFloat(0);
        // Keeps the text of the message shown and answers OK. If more than one appears, the later
        // replaces the earlier.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&resultado](TForm &mens) {
            resultado = mens.DialogText();
            return mrOk;
        });
        // The barrier comes after all the typing, so that just the saves race and the slower start
        // of one process does not keep them apart.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraGravacao);
        f->tbGravar->Click();
        delete f;
    } catch (const Exception &e) {
        // A failure becomes the station's result instead of ending it silently, so the parent can
        // print what went wrong.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two stations saving entries of products {1, 2, 3} and {3, 2, 1} at once: the stock rows are
// taken in one order, so both commit and the stock has both.
TEST_F(FormNFGravacaoTest, DuasEstacoesProdutosEmOrdemInversa)
{
    // The name must match the test above exactly, because it selects what the child processes run.
    // The numbers 711 and 712 differ so that the entries don't collide as duplicates and the stock
    // rows are what they compete for.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormNFGravacaoEstacao.Estacao"), BarreiraGravacao,
        {{{QStringLiteral("ORVALEK_NUMERO"), "711"},
          {QStringLiteral("ORVALEK_PRODUTOS"), "5911,5912,5914"}},
         {{QStringLiteral("ORVALEK_NUMERO"), "712"},
          {QStringLiteral("ORVALEK_PRODUTOS"), "5914,5912,5911"}}});
    ASSERT_EQ(resultados.size(), 2);
    // Were the rows locked in typing order, each station could hold what the other needs and
    // PostgreSQL would abort one of them; its message would then not be the success one.
    EXPECT_EQ(resultados.filter(QStringLiteral("Nota fiscal gravada com sucesso!")).size(), 2)
        << resultados.join(u'|').toStdString();
    // One unit from each station on top of the starting stock: 10 + 1 + 1 = 12 for product 1, and
    // 0 + 1 + 1 = 2 for the others. A lost update would leave 11 or 1.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(estprocod || ':' || estqtde, ' ' order by "
                                   "estprocod) from est where estempparcod = 5001 and estprocod "
                                   "in (5911, 5912, 5914)"))
                  .AsString(),
              QStringLiteral("5911:12 5912:2 5914:2"));
}

} // namespace entrada_gravacao
