/*
 * Seeds rows with fixed codes for company 5001, drives the real entry screen to save an entry on
 * them, and reads back what the save wrote. The registers go in once per suite; each test then
 * starts from cleared entries, known stock rows and known settings. Grava fills header, items and
 * one instalment on the screen and clicks the save button, while Estoque and Rastro turn the
 * resulting rows into one text each for comparing. A test of the variant operation must call
 * Operacao first, since no set-up creates that row.
 */
#pragma once

// Entries saved by the entry screen's "&Gravar", for the tests of what follows a save (deletion,
// printouts): a supplier, two products, a purchase operation with payables and costs, and a
// variant operation the test shapes.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/tests/EntradaTestSupport.h"
#include "shell/RegistroTelas.h"

namespace entrada_gravada {

constexpr int Fornecedor = 5951, Usuario = 5952, Produto1 = 5961, Produto2 = 5962, Compra = 5970,
              Variante = 5979, Cobranca = 5980, Lote1 = 5991, Lote2 = 5992;

// The stock row of a product: quantity, blocked, accounting and on-order quantities.
inline QString Estoque(int produto)
{
    // Only the last two columns are coalesced: a null estqtde or estqtdebloq makes the whole text
    // null, as || does in SQL. SetUp gives both a number.
    return RetornaValorSQL(QStringLiteral("select estqtde || '/' || estqtdebloq || '/' || "
                                          "coalesce(estqtdecont, 0) || '/' || "
                                          "coalesce(estqtdecompra, 0) from est where "
                                          "estempparcod = 5001 and estprocod = :0"),
                           produto)
        .AsString();
}

// What the entry still has: status, titles, instalments, documents, other documents.
inline QString Rastro(int nfcod)
{
    // Titles, instalments and other documents are counted for this entry, but doc is counted for
    // the whole company, so a second saved entry raises that number too. Once the nf row is
    // deleted the query finds no row and gives no counts.
    return RetornaValorSQL(
               QStringLiteral(
                   "select nfsta || ' cpr:' || (select count(*) from cpr where cprnfcod = nfcod) "
                   "|| ' cprpg:' || (select count(*) from cprpg join cpr on cprpgcprcod = cprcod "
                   "and cprpgcprempparcod = cprempparcod where cprnfcod = nfcod) || ' doc:' || "
                   "(select count(*) from doc where docempparcod = 5001) || ' nfod:' || (select "
                   "count(*) from nfod where nfodnfcod = nfcod) from nf where nfcod = :0"),
               nfcod)
        .AsString();
}

class EntradaGravadaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Rows that others refer to go in first: par before forn, rca and fun, func before fun,
        // pro before lote, topnf before opnf. A row already there is kept as it stands, so a value
        // edited here does not reach a database seeded before.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf, parfan) values (5951, 'FORNECEDOR "
              "EX', '44555666000330', 'FORNEX'), (5952, 'GERENTE EX', '', 'GERENTE') on "
              "conflict do nothing",
              "insert into forn (forparcod) values (5951) on conflict do nothing",
              "insert into rca (rcaparcod) values (5952) on conflict do nothing",
              "insert into func (funccod, funcdes) values (16, 'GERENTE') on conflict do nothing",
              "insert into fun (funparcod, funfunccod) values (5952, 16) on conflict do nothing",
              "insert into pro (procod, prodes) values (5961, 'ARRUELA EX'), (5962, 'REBITE EX') "
              "on conflict do nothing",
              "insert into tc (tccod, tcdes) values (5980, 'BOLETO') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('EF', 'ENTRADA "
              "FISCAL'), ('DC', 'DEVOLUCAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnfcv, opnftipoemissaonf, opnf_nao_mov_est, opnfesp, "
              "opnfbloqest) values (5970, 'COMPRA EX', 'E', 'CO', 'GC', 'A', 'N', 'S', 'S', 'T', "
              "'N', 'NF', 'N') on conflict do nothing",
              "insert into lote (lotecod, loteprocod, lotedes) values (5991, 5961, 'L1'), (5992, "
              "5961, 'L2') on conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, "
              "tdvnf_trataavaria) values (5981, 'ERRO DE PEDIDO EX', 0, 'N') on conflict do "
              "nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The database gives each packing a new code on every run, so the codes are kept by
        // product instead of being constants. Produto1 comes in boxes of 12, Produto2 in boxes of
        // 1.
        for (const auto &[produto, mult] : {std::pair{Produto1, 12}, {Produto2, 1}})
            embalagens_[produto] = entrada_teste::EmbalagemCaixa(produto, mult);
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        Sessao.CodigoUsuario = Usuario;
        // Must run before the stock insert below, which has no conflict clause and would clash
        // with or double the rows of an interrupted test.
        Limpa();
        // Produto1 starts with 10 in stock and costs of 8 and 7, Produto2 with no stock and no
        // cost. TearDown does not put the conf settings back.
        for (const char *sql :
             {"insert into est (estempparcod, estprocod, estqtde, estqtdebloq, estqtdecont, "
              "estqtdecompra, estcustocompra, estcustoreal) values (5001, 5961, 10, 0, 0, 0, 8, "
              "7), (5001, 5962, 0, 0, 0, 0, 0, 0)",
              "update conf set confusaratualizentrada = 'S', confdifcustoentrada = 1000, "
              "conf_critica_tfrete = 'N', confusaautorizacaocpag = 'N', confusaentradacega = "
              "'N' where confempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        entrada_teste::FechaTelaNF();
        Limpa();
        ValidacaoTest::TearDown();
    }

    // The company's entries and what they wrote, and these products' stock.
    static void Limpa()
    {
        // The lot tables are cleared for 5961 alone because both lots belong to that product.
        entrada_teste::LimpaEntradasEmpresa();
        for (const char *sql :
             {"delete from estlotemv where estlotemvprocod = 5961",
              "delete from estlotependmv where estlotependmvprocod = 5961",
              "delete from estlote where estloteprocod = 5961",
              "delete from estmv where estmvempparcod = 5001 and estmvprocod in (5961, 5962)",
              "delete from estpendmv where estpendmvempparcod = 5001 and estpendmvprocod in "
              "(5961, 5962)",
              "delete from est where estempparcod = 5001 and estprocod in (5961, 5962)",
              "delete from tribentr where tribentrprocod in (5961, 5962)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Filled by SetUpTestSuite. Reading it with operator[] for a product it lacks yields packing
    // code 0, so a new product needs its packing made there.
    static inline std::map<int, int> embalagens_;

    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }

    // valor is the worth of the whole line, not of one unit: qtde 2 and valor 96 give a unit price
    // of 48. qtde must not be zero, as Grava divides by it.
    struct TItem
    {
        int produto;
        double qtde, mult, valor, icms = 0;
    };

    // Saves with "&Gravar" an entry of `operacao`, number `numero`, issued `dias` days ago,
    // with `itens` and one instalment of the total; returns its code.
    int Grava(int operacao, int numero, int dias, const std::vector<TItem> &itens,
              const std::function<void(TFormNF *)> &ajusta = {})
    {
        // The header comes back with its totals at 0, which the additions in the item loop count
        // on.
        TFormNF *f = entrada_teste::AbreNovaEntrada(operacao, Fornecedor, numero,
                                                    DataHoraServidor().addDays(-dias));
        double total = 0;
        for (const TItem &i : itens) {
            f->QueryNFI->Append();
            auto c = [f](const char *n) -> TField & {
                return f->QueryNFI->FieldByName(QString::fromLatin1(n));
            };
            c("nfiprocod").SetAsInteger(i.produto);
            c("nfiuvecod").SetAsInteger(embalagens_[i.produto]);
            c("nfiuvemult").SetAsFloat(i.mult);
            c("nfiqtde").SetAsFloat(i.qtde);
            c("nfivl").SetAsFloat(i.valor);
            c("nfivlunit").SetAsFloat(i.valor / i.qtde);
            c("nfivlicms").SetAsFloat(i.icms);
            // The rate and base are not worked out from the amount: any icms above 0 gets 12 and
            // the full item value. For figures that agree, pass 12% of valor, such as 12 on 100.
            c("nfialiqicms").SetAsFloat(i.icms > 0 ? 12 : 0);
            c("nfibcicms").SetAsFloat(i.icms > 0 ? i.valor : 0);
            f->QueryNFI->Post();
            total += i.valor;
            // The header follows what the post left (the entry tax rule may set the ICMS).
            for (const auto &[cab, item] : {std::pair{"nfbcicms", "nfibcicms"},
                                            {"nfvlicms", "nfivlicms"},
                                            {"nfbcicmsst", "nfibcicmsst"},
                                            {"nfvlicmsst", "nfivlicmsst"}})
                Nf(f, cab).SetAsFloat(Nf(f, cab).AsFloat() + c(item).AsFloat());
        }
        Nf(f, "nfvlpro").SetAsFloat(total);
        Nf(f, "nfvl").SetAsFloat(total);
        f->EditCprpgCod->SetText(QStringLiteral("1"));
        f->EditTCCod->SetText(QString::number(Cobranca));
        // Typed with a decimal comma and no thousands separator: 1234.5 becomes 1234,50.
        f->EditCprpgValor->SetText(QString::number(total, 'f', 2).replace('.', ','));
        f->MkVenc->SetText(QStringLiteral("10/01/2035"));
        f->IncluiCondicoes();
        // Runs last before the save, so it can override what was filled above or add rows, as
        // OutroDocumento does. A total changed here leaves the instalment at the old value unless
        // the callback changes that too.
        if (ajusta)
            ajusta(f);
        // Announced before the click because the message appears while Click is still running.
        EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        f->tbGravar->Click();
        // ASSERT cannot be used in a function that returns a value, so after a failed save the
        // code still goes on and returns whatever nfcod holds.
        EXPECT_EQ(f->QueryNF->State(), dsBrowse);
        const int nfcod = Nf(f, "nfcod").AsInteger();
        EXPECT_GT(nfcod, 0);
        // The code is read before this because the fields go with the form; the callback must not
        // keep its pointer.
        delete f;
        return nfcod;
    }

    // An other document of the supplier on the entry being saved: a purchase, number `numero`,
    // issued yesterday, due in 30 days, worth `valor`.
    static void OutroDocumento(TFormNF *f, int numero, double valor)
    {
        if (!f->QueryNFOD->Active())
            f->ReabreConsultaPorNota(f->QueryNFOD);
        f->QueryNFOD->Append();
        auto od = [f](const char *n) -> TField & {
            return f->QueryNFOD->FieldByName(QString::fromLatin1(n));
        };
        od("nfodopnfcod").SetAsInteger(Compra);
        od("nfodforparcod").SetAsInteger(Fornecedor);
        od("nfodnum").SetAsInteger(numero);
        od("nfodserie").SetAsString(QStringLiteral("1"));
        od("nfoddemi").SetAsDateTime(DataHoraServidor().addDays(-1));
        od("nfoddvenc").SetAsDateTime(DataHoraServidor().addDays(30));
        od("nfodtccod").SetAsInteger(Cobranca);
        od("nfodvc").SetAsFloat(valor);
        f->QueryNFOD->Post();
    }

    // Inserts the operation or reshapes the one an earlier test left. The placeholders do not
    // follow the parameter order: :2 is geraConta and :3 is naoMovimenta. A column missing from
    // the update list keeps its earlier value, so a test that changes another one must add it
    // there.
    static void Operacao(const char *tipo, const char *status, const char *naoMovimenta,
                         const char *geraConta = "S")
    {
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta, opnfsit, opnfcped, opnfcpr, opnfcv, "
                                  "opnftipoemissaonf, opnf_nao_mov_est, opnfesp, opnfbloqest, "
                                  "opnfnaovalidanfentrada) values (5979, 'VARIANTE EX', 'E', :0, "
                                  ":1, 'A', 'N', :2, 'N', 'T', :3, 'NF', 'N', 'S') on conflict "
                                  "(opnfcod) do update set opnftopnfcod = :0, opnfsta = :1, "
                                  "opnfcpr = :2, opnf_nao_mov_est = :3, opnfcped = 'N', "
                                  "opnfestpend = 'N'"),
                   VarArrayOf({QString::fromLatin1(tipo), QString::fromLatin1(status),
                               QString::fromLatin1(geraConta), QString::fromLatin1(naoMovimenta)}));
    }
};

} // namespace entrada_gravada
