// The document conventions of the financial documents: the settlement of documents one by one
// or grouped with their cash, the automatic settlement of a new document, the closed-register
// check, and the derived values valor_pag and dias_atraso.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoDocumento.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

class ServicoDocumentoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tclancx) values (8403, "
                                  "'DEPOSITO', 'S', 'S'), (8404, 'PERMUTA', 'S', 'N') on conflict "
                                  "do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
    }

    static TServicoDocumento::TBaixa Baixa(int doc, double juros = 0, double desconto = 0,
                                           const QDate &pagamento = QDate(2026, 3, 20))
    {
        return {doc, QDateTime(pagamento, QTime(10, 0)), desconto, juros};
    }

    // The movements by code: sigla, nature, value, register, document ("-" for none), note.
    static QString Movimentos()
    {
        return Texto(QStringLiteral(
            "select coalesce(string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
            "m.cxmvcxcod || ':' || coalesce(m.cxmvdoccod::text, '-') || ':' || "
            "coalesce(m.cxmvobs, ''), ',' order by m.cxmvcod), '-') from cxmv m join tcxmv t on "
            "t.tcxmvcod = m.cxmvtcxmvcod"));
    }
};

} // namespace

// Three documents of 100,00, 50,00 (5,00 interest) and 30,00 grouped: one movement of 185,00
// with no document, noting the three codes, its history row noting the settlement at the
// server's moment, and the three documents settled pointing at it. A reversal of one of them
// takes back its own share.
TEST_F(ServicoDocumentoTest, BaixaAgrupadaUmMovimento)
{
    const int a = Documento("LA", 100);
    const int b = Documento("LA", 50);
    const int c = Documento("LA", 30);
    TServicoDocumento::BaixarDocumentos({Baixa(a), Baixa(b, 5), Baixa(c)}, CaixaBanco, true);
    EXPECT_EQ(Movimentos(), QStringLiteral("BRC:185.00:7402:-:%1,%2,%3,").arg(a).arg(b).arg(c));
    EXPECT_EQ(Inteiro("select count(*) from doc d join cxmv m on m.cxmvcod = d.doccxmvcod where "
                      "d.docsta = 'BA' and d.docdbai = d.docdsta and d.docfunparcod = 5401 and "
                      "d.docdpag = '2026-03-20 10:00' and (select count(*) from docs where "
                      "docsdoccod = d.doccod and docsdocsta = 'BA' and docsd = d.docdbai) = 1"),
              3);
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvsobs = 'Movimento referente a Baixa "
                      "de Títulos.' and cxmvsparcod = 5401 and abs(extract(epoch from "
                      "cxmvsdhi - now())) < 600"),
              1);

    TMemTable grade;
    CamposGrade(grade);
    Linha(grade, b, 55);
    TDMDoc dm;
    dm.EstornarBaixas(grade, QStringLiteral("RECEBER"));
    EXPECT_EQ(Texto("select string_agg(m.cxmvtipo || ':' || m.cxmvv, ',') from cxmv m where "
                    "m.cxmvtcxmvcod = 9403 and m.cxmvdoccod = :0",
                    Variant(b)),
              QStringLiteral("D:55.00"));
}

// One by one: each document its own movement of docv + docjurosb - docdescb dated its payment
// date, a payable by "BP" debit; an anticipated or in-custody document and a collection type
// that does not post to cash settle without a movement.
TEST_F(ServicoDocumentoTest, BaixaUmAUmPorSituacaoETipo)
{
    struct Caso
    {
        const char *status;
        int tipoCobranca;
        const char *doctipo;
        QString movimento; // sigla and nature, value; empty: none
    };
    for (const Caso &c : {
             Caso{"LA", TipoLancaCaixa, "CRC", QStringLiteral("BRC:97.00")},
             Caso{"PT", TipoLancaCaixa, "CRO", QStringLiteral("BRC:97.00")},
             Caso{"LA", TipoLancaCaixa, "CPF", QStringLiteral("BPD:97.00")},
             Caso{"AN", TipoLancaCaixa, "CRC", QString()},
             Caso{"CS", TipoLancaCaixa, "CRC", QString()},
             Caso{"LA", TipoSemCaixa, "CRC", QString()},
         }) {
        SCOPED_TRACE(std::string(c.status) + " " + c.doctipo + " " +
                     std::to_string(c.tipoCobranca));
        Limpa();
        const int doc = Documento(c.status, 100, c.tipoCobranca, {}, c.doctipo);
        TServicoDocumento::BaixarDocumentos({Baixa(doc, 2, 5)}, CaixaBanco, false);
        EXPECT_EQ(Texto("select docsta || ' ' || docjurosb || ' ' || docdescb from doc where "
                        "doccod = :0",
                        Variant(doc)),
                  QStringLiteral("BA 2.00 5.00"));
        EXPECT_EQ(Movimentos(), c.movimento.isEmpty()
                                    ? QStringLiteral("-")
                                    : c.movimento + QStringLiteral(":7402:%1:").arg(doc));
        if (!c.movimento.isEmpty()) {
            EXPECT_EQ(Inteiro("select count(*) from doc d join cxmv m on m.cxmvcod = "
                              "d.doccxmvcod and m.cxmv_d_conc = '2026-03-20' where d.doccod = :0",
                              Variant(doc)),
                      1);
        }
    }
}

// A register closed on the 15th refuses a payment dated the 15th, with nothing of the run
// written, and accepts the 16th; no register: "Informe o Caixa.". A document settled by another
// workstation after it was listed refuses the run by its number.
TEST_F(ServicoDocumentoTest, CaixaFechadoEDocumentoJaBaixado)
{
    struct Caso
    {
        int caixa;
        QDate pagamento;
        QString erro;
    };
    for (const Caso &c : {
             Caso{CaixaLoja, QDate(2026, 3, 15),
                  QStringLiteral("Data de Lançamento não permitida. Caixa fechado.")},
             Caso{0, QDate(2026, 3, 20), QStringLiteral("Informe o Caixa.")},
             Caso{CaixaLoja, QDate(2026, 3, 16), QString()},
         }) {
        SCOPED_TRACE(c.pagamento.toString().toStdString());
        Limpa();
        const int primeiro = Documento("LA", 10);
        const int segundo = Documento("LA", 20);
        try {
            TServicoDocumento::BaixarDocumentos(
                {Baixa(primeiro), Baixa(segundo, 0, 0, c.pagamento)}, c.caixa, false);
            EXPECT_TRUE(c.erro.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.erro);
        }
        EXPECT_EQ(Estado(primeiro), c.erro.isEmpty() ? QStringLiteral("BA 1 BRC:10.00:2026-03-20")
                                                     : QStringLiteral("LA 0 -"));
        EXPECT_FALSE(dbvux().InTransaction());
    }

    Limpa();
    const int doc = Documento("LA", 10);
    TQuery outra(&TestDatabase::OutraEstacao());
    outra.SQL().SetText(QStringLiteral("update doc set docsta = 'BA' where doccod = %1").arg(doc));
    outra.ExecSQL();
    try {
        TServicoDocumento::BaixarDocumentos({Baixa(doc)}, CaixaBanco, false);
        ADD_FAILURE() << "baixou";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("O Documento: N%1 já foi baixado anteriormente").arg(doc));
    }
    EXPECT_EQ(Movimentos(), QStringLiteral("-"));
}

// A new document whose collection type settles at once: "BA" at the operation's moment, its
// history row, and its movement when the type posts to cash; a type that does not settle at
// once leaves it open.
TEST_F(ServicoDocumentoTest, BaixaAutomatica)
{
    const QDateTime momento(QDate(2026, 3, 18), QTime(9, 30));
    const int deposito = Documento("LA", 70, 8403);
    const int permuta = Documento("LA", 40, 8404);
    const int comum = Documento("LA", 25);
    EXPECT_TRUE(TServicoDocumento::BaixaAutomatica(deposito, CaixaBanco, momento));
    EXPECT_TRUE(TServicoDocumento::BaixaAutomatica(permuta, CaixaBanco, momento));
    EXPECT_FALSE(TServicoDocumento::BaixaAutomatica(comum, CaixaBanco, momento));
    EXPECT_EQ(Estado(deposito), QStringLiteral("BA 1 BRC:70.00:2026-03-18"));
    EXPECT_EQ(Estado(permuta), QStringLiteral("BA 1 -"));
    EXPECT_EQ(Estado(comum), QStringLiteral("LA 0 -"));
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod in (:0, :1) and docdbai = "
                      "'2026-03-18 09:30' and docdpag = docdbai",
                      VarArrayOf({Variant(deposito), Variant(permuta)})),
              2);
}

// valor_pag and dias_atraso as the lists show them.
TEST_F(ServicoDocumentoTest, ValorAPagarEDiasDeAtraso)
{
    struct Caso
    {
        const char *vencimento; // days from today
        const char *pagamento;  // days from today, or NULL
        int dias;
    };
    const int doc = Documento("LA", 100);
    ExecutaSQL(QStringLiteral("update doc set docdescb = 10, docjurosb = 5 where doccod = :0"),
               Variant(doc));
    for (const Caso &c : {
             Caso{"10", nullptr, 0}, // due in the future, unpaid
             Caso{"-5", nullptr, 5}, // five days late, unpaid
             Caso{"-5", "-3", 2},    // paid two days late
             Caso{"0", "-2", -2},    // paid two days early
         }) {
        SCOPED_TRACE(c.vencimento);
        ExecutaSQL(
            QStringLiteral("update doc set docdvenc = current_date + cast(:0 as integer), "
                           "docdpag = current_date + cast(:1 as integer) where doccod = :2"),
            VarArrayOf({Variant(QString::fromLatin1(c.vencimento)),
                        c.pagamento ? Variant(QString::fromLatin1(c.pagamento)) : Variant::Null(),
                        Variant(doc)}));
        EXPECT_EQ(Texto(QStringLiteral("select ") + SQLValorPag(QStringLiteral("d")) +
                            QStringLiteral(" || ' ' || ") + SQLDiasAtraso(QStringLiteral("d")) +
                            QStringLiteral(" from doc d where d.doccod = :0"),
                        Variant(doc)),
                  QStringLiteral("95.00 %1").arg(c.dias));
    }
}
