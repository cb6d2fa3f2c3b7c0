// The protest services: a protest and its reversal on the protest columns, the protest statuses
// taken back to "LA" with their history, and the refusals under the document's lock, each
// writing nothing.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoProtesto.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace BaixaTeste;

class ServicoProtestoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5402, 'JOAO "
                                  "COBRANCA') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        ExecutaSQL(QStringLiteral("update doc set doc_cart_codigo = null"));
        ExecutaSQL(QStringLiteral("delete from carteiras"));
        ExecutaSQL(QStringLiteral("insert into carteiras (cart_codigo, cart_descricao) values "
                                  "(1, 'CARTEIRA'), (3, 'JURIDICO')"));
    }

    // An open document without payment date, launched 2026-03-05 by employee 5401.
    static int Aberto(const char *status, double valor = 100)
    {
        const int doc = Documento(status, valor);
        ExecutaSQL(QStringLiteral("update doc set docdpag = null, docdlan = '2026-03-05 14:30', "
                                  "docfunparcod = 5401, docdsta = '2026-03-20 09:00' where "
                                  "doccod = :0"),
                   Variant(doc));
        return doc;
    }

    static void Historico(int doc, const char *status, const char *quando, int funcionario)
    {
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, "
                                  "docsd, docsfunparcod) values (5001, :0, :1, :2, :3)"),
                   VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)),
                               Variant(QString::fromLatin1(quando)), Variant(funcionario)}));
    }

    static QString Protesto(int doc)
    {
        return Texto("select coalesce(to_char(docprotestodt, 'DD/MM/YYYY'), '-') || ' ' || "
                     "coalesce(doc_valor_protesto::text, '-') || ' ' || "
                     "coalesce(doc_orgao_protesto, '-') || ' ' || "
                     "coalesce(docprotestousuparcod::text, '-') || ' ' || "
                     "coalesce(doc_cart_codigo::text, '-') from doc where doccod = :0",
                     Variant(doc));
    }

    static QString Situacao(int doc)
    {
        return Texto("select docsta || ' ' || to_char(docdsta, 'DD/MM/YYYY HH24:MI') || ' ' || "
                     "docfunparcod || ' ' || coalesce(to_char(docdpag, 'DD/MM'), '-') || ' ' || "
                     "coalesce((select string_agg(docsdocsta, ',' order by docsd) from docs "
                     "where docsdoccod = doccod), '-') from doc where doccod = :0",
                     Variant(doc));
    }

    static TTituloProtesto Titulo(int doc, const QDateTime &data = QDateTime())
    {
        TTituloProtesto t;
        t.Documento = doc;
        t.Valor = Variant(150.5);
        t.Orgao = QStringLiteral("CARTORIO 2");
        t.Data = data;
        t.Carteira = Variant(3);
        return t;
    }
};

} // namespace

// A protest writes its columns, the wallet and the user; one without date leaves the title
// unprotested; the reversal clears the protest and keeps the wallet.
TEST_F(ServicoProtestoTest, ProtestoEEstorno)
{
    const int datado = Aberto("LA");
    const int semData = Aberto("AC");
    ProtestaTitulos({Titulo(datado, QDateTime(QDate(2026, 4, 2), QTime(10, 0))), Titulo(semData)},
                    5402);
    EXPECT_EQ(Protesto(datado), QStringLiteral("02/04/2026 150.50 CARTORIO 2 5402 3"));
    EXPECT_EQ(Protesto(semData), QStringLiteral("- 150.50 CARTORIO 2 5402 3"));
    EstornaProtestosTitulos({datado});
    EXPECT_EQ(Protesto(datado), QStringLiteral("- - - - 3"));
    EXPECT_EQ(Situacao(datado), QStringLiteral("LA 20/03/2026 09:00 5401 - -"));
}

// The latest "LA" history row gives the status date and employee; without one, the launch date
// and the employee the document has; the protest rows go, no payment date is written, and an
// edited protest value and office are written with it.
TEST_F(ServicoProtestoTest, EstornoSituacaoProtesto)
{
    const int protestado = Aberto("PT");
    Historico(protestado, "LA", "2026-03-01 08:00", 5401);
    Historico(protestado, "LA", "2026-03-10 16:45", 5402);
    Historico(protestado, "EP", "2026-03-11 08:00", 5401);
    Historico(protestado, "PT", "2026-03-12 08:00", 5401);
    const int semLancamento = Aberto("NE");
    Historico(semLancamento, "NE", "2026-03-12 08:00", 5402);
    TEstornoSituacaoProtesto a{protestado, 5001, false, Variant(), QString()};
    TEstornoSituacaoProtesto b{semLancamento, 5001, true, Variant(80.0),
                               QStringLiteral("2 OFICIO")};
    EstornaSituacoesProtesto({a, b});
    EXPECT_EQ(Situacao(protestado), QStringLiteral("LA 10/03/2026 00:00 5402 - LA,LA"));
    EXPECT_EQ(Situacao(semLancamento), QStringLiteral("LA 05/03/2026 00:00 5401 - -"));
    EXPECT_EQ(Protesto(semLancamento), QStringLiteral("- 80.00 2 OFICIO - -"));
}

// A document changed by another station since it was listed refuses the whole run by its
// number; the good document listed before it is not written either.
TEST_F(ServicoProtestoTest, RecusasSobTrava)
{
    using TExecuta = std::function<void(int bom, int mudado)>;
    const TExecuta protesta = [](int bom, int mudado) {
        ProtestaTitulos({Titulo(bom), Titulo(mudado)}, 5401);
    };
    struct Caso
    {
        const char *nome;
        const char *bom;    // status of the good document
        const char *mudado; // status of the changed one
        bool bomProtestado, mudadoProtestado, mudadoBaixado;
        TExecuta executa;
        const char *situacao;
    };
    const QList<Caso> casos{
        {"protest of a protested title", "LA", "LA", false, true, false, protesta, "Protestado"},
        {"protest of a settled title", "LA", "LA", false, false, true, protesta, "LA"},
        {"protest of an excluded title", "LA", "EX", false, false, false, protesta, "EX"},
        {"reversal of a title no longer protested", "LA", "LA", true, false, false,
         [](int bom, int mudado) {
             EstornaProtestosTitulos({bom, mudado});
         },
         "Não Protestado"},
        {"status reversal of a document back in LA", "PT", "LA", false, false, false,
         [](int bom, int mudado) {
             EstornaSituacoesProtesto({{bom, 5001, false, Variant(), QString()},
                                       {mudado, 5001, false, Variant(), QString()}});
         },
         "LA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        const int bom = Aberto(c.bom);
        const int mudado = Aberto(c.mudado);
        ExecutaSQL(QStringLiteral("update doc set docprotestodt = case when doccod = :0 then "
                                  "case when :1 then timestamp '2026-03-01' end else case when "
                                  ":2 then timestamp '2026-03-01' end end, docdbai = case when "
                                  "doccod = :3 and :4 then now() end"),
                   VarArrayOf({Variant(bom), Variant(c.bomProtestado), Variant(c.mudadoProtestado),
                               Variant(mudado), Variant(c.mudadoBaixado)}));
        const QString antes = Protesto(bom) + Situacao(bom);
        try {
            c.executa(bom, mudado);
            ADD_FAILURE() << "sem recusa";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("O Documento: N%1 está com a situação %2 e "
                                                  "não pode ser alterado.")
                                       .arg(mudado)
                                       .arg(QString::fromUtf8(c.situacao)));
        }
        EXPECT_EQ(Protesto(bom) + Situacao(bom), antes);
    }
}
