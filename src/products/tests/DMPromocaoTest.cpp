// The promotion data module on the sales fixture: the new record, the checks before posting a
// promotion with what is written, the items with their names, the in-use rule and the delete.
#include "products/DMPromocao.h"
#include "PromocoesTestSupport.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <array>
#include <functional>
#include <memory>

namespace {

using FxPromocao = TFixtureVendas;

// The helpers split into two groups. NovaPromocao, Grava and Abre work through the data module, so
// its rules run. Promocao and Pedido insert straight into the tables, which gives a test any
// status it needs without passing those rules.
class DMPromocaoTest : public PromocoesTest
{
protected:
    void SetUp() override
    {
        // Lines are deleted before their headers, and order lines before promotions, because they
        // hold the promotion's code in pvipromcod.
        Inicia(
            {"delete from pvi", "delete from pv", "delete from promocaoi", "delete from promocao"});
        // The user the saved promotions are expected to carry in promusuparcod.
        Sessao.CodigoUsuario = 30;
    }

    // Returns the dataset's own field object by reference, so its address can be compared with the
    // field an exception points to.
    static TField &Campo(TDataSet &d, const char *nome)
    {
        return d.FieldByName(QString::fromLatin1(nome));
    }

    // A new promotion of the given kind, period (days from today) and value, with the items
    // (product, packaging, value).
    static void NovaPromocao(TDMPromocao &dm, const QString &tipo, int inicio, int fim,
                             double valor, std::initializer_list<std::array<double, 3>> itens)
    {
        // The dataset is closed before its parameter changes. Code 0 opens it without a stored
        // promotion, leaving only the record about to be inserted.
        dm.QPro->Close();
        dm.QPro->Params()[0].SetValue(Variant(0));
        dm.QPro->Open();
        dm.QPro->Insert();
        // Today is taken from the default start date the insert fills in, so the offsets do not
        // depend on the clock of the machine running the test.
        const QDate hoje = Campo(*dm.QPro, "promdtini").AsDate();
        Campo(*dm.QPro, "promdes").SetAsString(QStringLiteral("PROMOCAO ") + tipo);
        Campo(*dm.QPro, "promtipo").SetAsString(tipo);
        Campo(*dm.QPro, "promdtini").SetAsDate(hoje.addDays(inicio));
        Campo(*dm.QPro, "promdtfim").SetAsDate(hoje.addDays(fim));
        Campo(*dm.QPro, "promvalor").SetAsFloat(valor);
        // Codes travel as double next to the value, and the casts restore them exactly, since
        // integers of this size have no rounding.
        for (const auto &[produto, embalagem, v] : itens) {
            // Items are posted while the promotion is still being inserted and has code 0. They
            // receive the real code in Grava.
            dm.QIPromocao->Append();
            Campo(*dm.QIPromocao, "promiprocod").SetAsInteger(int(produto));
            Campo(*dm.QIPromocao, "promiuvecod").SetAsInteger(int(embalagem));
            Campo(*dm.QIPromocao, "promivalor").SetAsFloat(v);
            dm.QIPromocao->Post();
        }
    }

    // Posts the promotion and writes it with its items, as the promotion screen saves.
    static void Grava(TDMPromocao &dm)
    {
        // The checks run here, so a refused promotion throws before anything reaches the database.
        dm.QPro->Post();
        dm.QPro->ApplyUpdates();
        // The promotion is written first because its items need its final code, passed here as the
        // pair of key fields. The promotion's cached changes are confirmed only after the items
        // succeed.
        AplicaAtualizacoesDetalhe(*dm.QIPromocao, Campo(*dm.QIPromocao, "promipromcod"),
                                  Campo(*dm.QPro, "promcod"));
        dm.QPro->CommitUpdates();
    }

    // Loading another promotion means closing, changing the parameter and opening again. Its items
    // follow without a call of their own.
    static void Abre(TDMPromocao &dm, int codigo)
    {
        dm.QPro->Close();
        dm.QPro->Params()[0].SetValue(Variant(codigo));
        dm.QPro->Open();
    }

    // Takes the code from the sequence beforehand, because the header, the item and the caller all
    // need it. The item is product 102, packaging 1021, at value 5.
    static int Promocao(const char *status)
    {
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('promocao_promcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into promocao (promcod, promdes, promsta, promtipo, "
                                  "promdtini, promdtfim, promvalor) values (:0, 'GRAVADA', :1, "
                                  "'P', current_date, current_date, 0)"),
                   VarArrayOf({codigo, QString::fromLatin1(status)}));
        ExecutaSQL(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                                  "promivalor) values (:0, 102, 1021, 5)"),
                   Variant(codigo));
        return codigo;
    }

    // An order (company, code, status) with a line of the promotion.
    static void Pedido(int empresa, int codigo, const char *status, int promocao)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod) values (:0, :1, :2, 1, :3)"),
                   VarArrayOf({empresa, codigo, QString::fromLatin1(status), FxPromocao::Cliente}));
        // A promotion of 0 gives an order without lines.
        if (promocao)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pvivv, pvipromcod) values (:0, :1, 1, 102, 1021, 1, 5, 5, "
                                      "7.9, :2)"),
                       VarArrayOf({empresa, codigo, promocao}));
    }
};

TEST_F(DMPromocaoTest, NewPromotionChecksAndWhatIsWritten)
{
    TDMPromocao dm;
    TDMPromocao outro; // several at once, none named
    EXPECT_TRUE(dm.objectName().isEmpty());
    EXPECT_TRUE(outro.objectName().isEmpty());

    // Value 0 and no items would be refused on posting, but this record only serves to show the
    // defaults and is cancelled.
    NovaPromocao(dm, QStringLiteral("P"), 0, 0, 0, {});
    // The default start date must match the server's date.
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(Campo(*dm.QPro, "promcod").AsInteger(), 0);
    EXPECT_EQ(Campo(*dm.QPro, "promsta").AsString(), QStringLiteral("A"));
    EXPECT_EQ(Campo(*dm.QPro, "promtipovalor").AsString(), QStringLiteral("P"));
    EXPECT_EQ(Campo(*dm.QPro, "promdtini").AsDate(), hoje);
    dm.QPro->Cancel();

    // A case passes or fails by erro alone. When an error is expected, campo also decides which
    // kind of exception it must be.
    struct Caso
    {
        const char *nome;
        std::function<void(TDMPromocao &)> monta;
        QString erro;      // empty: posted
        const char *campo; // field of a TExcecaoDataSet, nullptr for a plain error
    };
    const Caso casos[] = {
        {"start and end on the same day",
         [](TDMPromocao &d) {
             // The value 7 is typed on purpose: the table is later expected to hold 0 for this
             // promotion. Start and end on one day are accepted.
             NovaPromocao(d, QStringLiteral("P"), 0, 0, 7, {{100, 1001, 10}});
         },
         QString(), nullptr},
        {"end before start",
         [](TDMPromocao &d) {
             // The start is tomorrow and the end is today, one day short of the smallest valid
             // period.
             NovaPromocao(d, QStringLiteral("P"), 1, 0, 0, {{100, 1001, 10}});
         },
         QStringLiteral("A data de Início deve ser anterior à data de Fim da promoção."),
         "promdtini"},
        {"by product without items",
         [](TDMPromocao &d) { NovaPromocao(d, QStringLiteral("P"), 0, 5, 0, {}); },
         QStringLiteral("No tipo 'Por Produto' deve-se lançar pelo menos um item."), nullptr},
        {"general of value 0",
         [](TDMPromocao &d) { NovaPromocao(d, QStringLiteral("G"), 0, 5, 0, {}); },
         QStringLiteral("No tipo 'Geral' campo 'Valor' deve ser maior do que zero."), "promvalor"},
        {"general of value 10",
         [](TDMPromocao &d) { NovaPromocao(d, QStringLiteral("G"), 0, 5, 10, {}); }, QString(),
         nullptr},
        {"no description",
         [](TDMPromocao &d) {
             // Value 10 satisfies the rule for general promotions, so the emptied description is
             // the only thing left to refuse.
             NovaPromocao(d, QStringLiteral("G"), 0, 5, 10, {});
             Campo(*d.QPro, "promdes").SetAsString(QString());
         },
         QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), "promdes"},
    };
    for (const Caso &c : casos) {
        c.monta(dm);
        if (c.erro.isEmpty()) {
            // Accepted cases are really saved, and the two of them are the rows checked after the
            // loop.
            EXPECT_NO_THROW(Grava(dm)) << c.nome;
            continue;
        }
        try {
            // The handler for TExcecaoDataSet must stand before the one for Exception, because C++
            // takes the first that matches and the field would otherwise go unchecked.
            dm.QPro->Post();
            ADD_FAILURE() << c.nome << ": posted";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), c.erro) << c.nome;
            // Stops the test when a plain error was expected, before the null name is used to look
            // up a field.
            ASSERT_NE(c.campo, nullptr) << c.nome;
            // Compares addresses: the exception must point to the very field object of this
            // dataset, not just one of the same name.
            EXPECT_EQ(e.Campo(), &Campo(*dm.QPro, c.campo)) << c.nome;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.erro) << c.nome;
            EXPECT_EQ(c.campo, nullptr) << c.nome;
        }
        // A refusal keeps the record open for correction, so it has to be cancelled before the
        // next case.
        EXPECT_EQ(dm.QPro->State(), dsInsert) << c.nome;
        dm.QPro->Cancel();
    }

    // The two saved: codes from the sequence, the user and the server's time; a by-product
    // promotion keeps value 0 whatever was typed; its item under the new code.
    EXPECT_EQ(Valor(QStringLiteral(
                  "select string_agg(promtipo || ' ' || promvalor || ' ' || promusuparcod || ' ' "
                  "|| (promhorario is not null) || ' ' || (promcod > 0), ', ' order by promcod) "
                  "from promocao")),
              QStringLiteral("P 0 30 true true, G 10 30 true true"));
    // The join on type 'P' picks the one promotion saved with an item. A match also proves that
    // the item left code 0 behind.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(promiprocod || '/' || promiuvecod || '/' || "
                                   "promivalor, ' ') from promocaoi join promocao on promcod = "
                                   "promipromcod and promtipo = 'P'")),
              QStringLiteral("100/1001/10"));
}

TEST_F(DMPromocaoTest, ItemsOfTheCurrentPromotionWithTheirNames)
{
    const int codigo = Promocao("A");
    TDMPromocao dm;
    Abre(dm, codigo);
    // An assertion, because the reads that follow make no sense if opening the promotion did not
    // open its items.
    ASSERT_TRUE(dm.QIPromocao->Active());
    ASSERT_EQ(dm.QIPromocao->RecordCount(), 1);
    // The item row stores only the codes 102 and 1021. The names come from the product and
    // packaging tables.
    EXPECT_EQ(Campo(*dm.QIPromocao, "prodes").AsString(), QStringLiteral("OLEO DE SOJA 900ML"));
    EXPECT_EQ(Campo(*dm.QIPromocao, "uvedes").AsString(), QStringLiteral("UNIDADE"));

    // An alteration goes through the update objects (items keyed by promotion and product).
    dm.QPro->Edit();
    Campo(*dm.QPro, "promdes").SetAsString(QStringLiteral("ALTERADA"));
    dm.QIPromocao->Edit();
    Campo(*dm.QIPromocao, "promivalor").SetAsFloat(6.5);
    // Grava posts the promotion but not the items, so the item must be posted first.
    dm.QIPromocao->Post();
    Grava(dm);
    // Both new values must be in the tables, replacing 'GRAVADA' and 5.
    EXPECT_EQ(Valor(QStringLiteral("select promdes || ' ' || promivalor from promocao join "
                                   "promocaoi on promipromcod = promcod where promcod = :0"),
                    codigo),
              QStringLiteral("ALTERADA 6.5"));
}

TEST_F(DMPromocaoTest, InUseAndDelete)
{
    const int usada = Promocao("A");
    const int excluida = Promocao("A");
    const int pendente = Promocao("P");
    const int outraEmpresa = Promocao("A");
    // Each order tests one condition: an active promotion in a live order counts, an order with
    // status EX does not, and a promotion with status P stays free even though order 902 uses it.
    Pedido(1, 900, "AA", usada);
    Pedido(1, 901, "EX", excluida);
    Pedido(1, 902, "AP", pendente);
    Pedido(2, 903, "AB", outraEmpresa); // an order of any company counts

    TDMPromocao dm;
    const struct
    {
        int codigo;
        bool emUso;
    } casos[] = {{usada, true}, {excluida, false}, {pendente, false}, {outraEmpresa, true}};
    for (const auto &c : casos) {
        Abre(dm, c.codigo);
        // The answer concerns the promotion currently open, hence the Abre before each call.
        EXPECT_EQ(dm.PromocaoEmUso(), c.emUso) << c.codigo;
    }

    // The loop ended on another promotion, so the one in use is opened again.
    Abre(dm, usada);
    try {
        dm.QPro->Delete();
        ADD_FAILURE() << "deleted while in use";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Exclusão Rejeitada. Promoção já foi utilizada em pedido de "
                                 "venda!"));
    }
    // The refusal must come before the delete reaches the table.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from promocao where promcod = :0"), usada),
              QStringLiteral("1"));

    // Status "P": deleted although an order used it, its items with it, written at once.
    Abre(dm, pendente);
    dm.QPro->Delete();
    // No Grava follows: Delete itself writes and commits, so neither pending changes nor an open
    // transaction may remain.
    EXPECT_FALSE(dm.QPro->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from promocao where promcod = :0"), pendente),
              QStringLiteral("0"));
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from promocaoi where promipromcod = :0"), pendente),
        QStringLiteral("0"));
}

} // namespace
