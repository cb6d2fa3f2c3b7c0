// The document history TFormHistDoc, opened through core's MostraHistoricoDocumento, offscreen
// against the test database: the titles of the document, the moments of their documents and,
// for each moment, the documents before and after (a launch, a title saved at one moment, a
// settlement, a renegotiation, two statuses at one moment).
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/system/Arquivos.h"
#include "finance/receivables/FormHistDoc.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/RegistroTelas.h"

namespace {

constexpr int Devedor = 6601;

class FormHistDocTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6601, 'DEVEDOR "
                                  "HISTORICO') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        for (const char *sql : {"delete from cde where cdecprpgcprcod between 9901 and 9909",
                                "delete from docs where docsdoccod between 99001 and 99099",
                                "delete from doc where doccod between 99001 and 99099",
                                "delete from cprpg where cprpgcprcod between 9901 and 9909",
                                "delete from cpr where cprcod between 9901 and 9909"})
            ExecutaSQL(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    void TearDown() override
    {
        delete FormHistDoc.data();
        ValidacaoTest::TearDown();
    }

    static void Titulo(int titulo, int numero)
    {
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdevparcod, cprdocnum, cprdocserie, cprvt) values (5001, :0, "
                                  "'CRC', 6601, 6601, :1, '1', 100)"),
                   VarArrayOf({Variant(titulo), Variant(numero)}));
    }

    // A document of the title's instalment with its status rows ("LA@08:00", "BA@09:00" …, on
    // 01/03/2026).
    static void Documento(int titulo, int parcela, int doc, const QStringList &historico)
    {
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgsta) values (5001, :0, :1, 10, 'E')"),
                   VarArrayOf({Variant(titulo), Variant(parcela)}));
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docnum, docdevparcod, docfunparcod) values (:0, 5001, 'CRC', "
                                  "'LA', :1, 'D', 6601, 6601)"),
                   VarArrayOf({Variant(doc), Variant(10.0 * parcela)}));
        for (const QString &h : historico) {
            const QStringList partes = h.split(QLatin1Char('@'));
            ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, timestamp "
                                      "'2026-03-01 00:00' + cast(:2 as interval), 6601)"),
                       VarArrayOf({Variant(doc), Variant(partes.at(0)),
                                   Variant(partes.at(1) + QStringLiteral(":00"))}));
        }
        ExecutaSQL(QStringLiteral("insert into cde values (5001, :0, :1, :2)"),
                   VarArrayOf({Variant(titulo), Variant(parcela), Variant(doc)}));
    }

    static QStringList Linhas(TQuery *q, const char *a, const char *b)
    {
        QStringList linhas;
        if (!q->Active())
            return linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QString::fromLatin1(a)).AsString() + QLatin1Char(':') +
                          q->FieldByName(QString::fromLatin1(b)).AsString();
        q->First();
        return linhas;
    }

    // For each moment of the first title: "hh:mm" then the documents before and after.
    static QStringList Etapas(TFormHistDoc *f)
    {
        QStringList etapas;
        for (f->QEtapas->First(); !f->QEtapas->Eof(); f->QEtapas->Next())
            etapas << f->QEtapas->FieldByName(QStringLiteral("docsd"))
                              .AsDateTime()
                              .toString(QStringLiteral("hh:mm")) +
                          QStringLiteral(" antes ") +
                          Linhas(f->QAntes, "doccod", "status").join(QLatin1Char(',')) +
                          QStringLiteral(" depois ") +
                          Linhas(f->QDepois, "doccod", "status").join(QLatin1Char(','));
        return etapas;
    }
};

} // namespace

// Code 0 shows nothing; the opener of core shows the screen of the document given.
TEST_F(FormHistDocTest, CodigoZeroEAbridor)
{
    MostraHistoricoDocumento(0);
    TFormHistDoc *f = FormHistDoc.data();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->QNotas->Active());
    EXPECT_FALSE(f->QEtapas->Active());
    EXPECT_EQ(f->Caption(), QStringLiteral("Histórico do Documento"));
}

// The moments as the cases of the screen: a launch alone, a title saved at one moment, a
// settlement, a renegotiation of two documents into three, "LA" and "BA" at one moment.
TEST_F(FormHistDocTest, AntesEDepoisPorMomento)
{
    Titulo(9901, 501);
    Documento(9901, 1, 99001, {"LA@08:00", "BA@09:00"});
    Documento(9901, 2, 99002, {"LA@08:00"});
    Documento(9901, 3, 99003, {"LA@08:00"});
    Titulo(9902, 502);
    Documento(9902, 1, 99011, {"LA@08:00", "RN@11:00"});
    Documento(9902, 2, 99012, {"LA@08:30", "RN@11:00"});
    Documento(9902, 3, 99013, {"LA@11:00"});
    Documento(9902, 4, 99014, {"LA@11:00"});
    Documento(9902, 5, 99015, {"LA@11:00"});
    Titulo(9903, 503);
    Documento(9903, 1, 99021, {"LA@07:00"});
    Titulo(9904, 504);
    Documento(9904, 1, 99031, {"LA@12:00", "BA@12:00"});

    const std::initializer_list<std::pair<int, QStringList>> casos{
        {99001,
         {"08:00 antes  depois 99001:LA,99002:LA,99003:LA",
          "09:00 antes 99001:LA depois 99001:BA"}},
        {99012,
         {"08:00 antes  depois 99011:LA", "08:30 antes  depois 99012:LA",
          "11:00 antes 99011:LA,99012:LA depois 99013:LA,99014:LA,99015:LA"}},
        {99021, {"07:00 antes  depois 99021:LA"}},
        {99031, {"12:00 antes  depois 99031:BA"}},
    };
    for (const auto &[doc, etapas] : casos) {
        AbreHistoricoDocumento(doc);
        TFormHistDoc *f = FormHistDoc.data();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->QNotas->RecordCount(), 1) << doc;
        EXPECT_EQ(f->QNotas->FieldByName(QStringLiteral("pardes")).AsString(),
                  QStringLiteral("DEVEDOR HISTORICO"));
        EXPECT_EQ(Etapas(f), etapas) << doc;
    }

    // Another company's view of the same document lists nothing.
    DefineEmpresaSessao(5002);
    AbreHistoricoDocumento(99001);
    EXPECT_EQ(FormHistDoc->QNotas->RecordCount(), 0);
    DefineEmpresaSessao(EmpresaTeste);
    AbreHistoricoDocumento(99012);
    FormHistDoc->QEtapas->Last();
    FormHistDoc->resize(760, 640);
    EXPECT_FALSE(SalvaImagem(*FormHistDoc, QStringLiteral("FormHistDoc.png")).isEmpty());
}
