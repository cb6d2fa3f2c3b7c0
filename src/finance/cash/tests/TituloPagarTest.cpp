// The approval rules of payable titles and the delete of a payable title: the status texts, the
// company setting with the user's two privileges, and the delete in one transaction under the
// title's locks.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/TituloPagar.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace BaixaTeste;

// Each test starts from emptied title, instalment and privilege tables, while the registration
// rows are made once for the whole suite. Titulo builds a title whose documents stand in chosen
// statuses, and Estado reads the same title back as one string, so a test can compare the whole
// state before and after a call.
class TituloPagarTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // The supplier 5403 is the party that the titles below name in cprparcod and cprdevparcod.
        // The conflict clause lets the suite start on a database that already holds the row.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (5403, "
                                  "'FORNECEDOR', '11222333000181') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The privilege rows are inserted for this same user, and TAutorizacaoCPag::Le() receives
        // no user as an argument.
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        // Instalments carry the code of their title, so cprpg is emptied before cpr. The tests
        // reuse fixed title codes such as 1, 2, 3 and 10, which would collide with rows left
        // behind.
        for (const char *sql : {"delete from cprpg", "delete from cpr", "delete from privesp"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A payable title with one instalment and one document per status given.
    static int Titulo(int conta, const QStringList &status)
    {
        // Each instalment is worth 10, so the total follows from the number of statuses: three
        // statuses give a title of 30. The title code also serves as its document number.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt, cprsta) values (5001, :0, 'CPO', 'MA', 5403, "
                                  "5403, :0, '1', now(), now(), :1, 'A')"),
                   VarArrayOf({Variant(conta), Variant(10.0 * status.size())}));
        for (int i = 0; i < status.size(); ++i) {
            // The instalment is "E" whatever the status of its document, and its code is the list
            // position plus one. The statuses {"LA", "BA"} therefore read back from Estado as
            // "E:LA,E:BA".
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values "
                                      "(5001, :0, :1, 10, :2, 'E', current_date + 30)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(TipoLancaCaixa)}));
            const int doc =
                Documento(status.at(i).toLatin1().constData(), 10, TipoLancaCaixa, {}, "CPO");
            // This link row is the path from an instalment to its document; Estado joins through
            // it, and an instalment without one would drop out of the string.
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(doc)}));
        }
        return conta;
    }

    static QString Estado(int conta)
    {
        // The pairs are ordered by instalment code, which keeps the text stable for comparison.
        // The filter uses the title code without the company, which is enough while all titles
        // here belong to 5001.
        return Texto(
            QStringLiteral("select string_agg(p.cprpgsta || ':' || d.docsta, ',' order by "
                           "p.cprpgcod) from cprpg p join cde on cdecprpgcprcod = p.cprpgcprcod "
                           "and cdecprpgcod = p.cprpgcod join doc d on d.doccod = cde.cdedoccod "
                           "where p.cprpgcprcod = :0"),
            Variant(conta));
    }
};

} // namespace

TEST_F(TituloPagarTest, SituacaoEmTexto)
{
    // Of these texts only "P" gives the pending status; an empty text and the unknown "X" both
    // count as approved.
    const struct
    {
        const char *texto;
        TSituacaoCPR situacao;
    } casos[] = {{"A", sitAprovado}, {"", sitAprovado}, {"P", sitPendente}, {"X", sitAprovado}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoParaSituacaoCPR(QString::fromLatin1(c.texto)), c.situacao) << c.texto;
    // The way back is not a full round trip: "" and "X" are read as approved and would be written
    // as "A".
    EXPECT_EQ(SituacaoCPRParaTexto(sitAprovado), QStringLiteral("A"));
    EXPECT_EQ(SituacaoCPRParaTexto(sitPendente), QStringLiteral("P"));
}

// The company setting and the two privileges: who may enter a title, its status when new,
// whether the choice is shown and typed, and that an authorised title never goes back.
TEST_F(TituloPagarTest, AutorizacaoPorPrivilegio)
{
    // With the setting at "S" and no privilege, entry is refused although the status for a new
    // title is still approved, so PodeLancar must be asked separately. Holding both privileges
    // makes a new title start pending, yet leaves the choice open to the user.
    const struct
    {
        const char *usa;
        QStringList privilegios;
        bool lanca;
        TSituacaoCPR novo;
        bool editavel;
    } casos[] = {
        {"N", {}, true, sitAprovado, false},
        {"S", {}, false, sitAprovado, false},
        {"S", {"PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE"}, true, sitPendente, false},
        {"S", {"PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"}, true, sitAprovado, true},
        {"S",
         {"PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE", "PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"},
         true,
         sitPendente,
         true},
    };
    for (const auto &c : casos) {
        const QString nome = QString::fromLatin1(c.usa) + u' ' + c.privilegios.join(u',');
        // Privileges of the previous case would otherwise add up: the fourth case would still hold
        // the entry privilege of the third and no longer be a test of the authorising privilege
        // alone.
        ExecutaSQL(QStringLiteral("delete from privesp"));
        for (const QString &p : c.privilegios)
            ExecutaSQL(QStringLiteral("insert into privesp values (:0, :1)"),
                       VarArrayOf({Variant(Usuario), Variant(p)}));
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = :0 where "
                                  "confempparcod = 5001"),
                   Variant(QString::fromLatin1(c.usa)));
        // The reading comes after both the privileges and the setting are stored, so it reflects
        // the current case.
        const TAutorizacaoCPag a = TAutorizacaoCPag::Le();
        EXPECT_EQ(a.PodeLancar(), c.lanca) << nome.toStdString();
        EXPECT_EQ(a.SituacaoNovoTitulo(), c.novo) << nome.toStdString();
        EXPECT_EQ(a.SituacaoVisivel(), QByteArray(c.usa) == "S") << nome.toStdString();
        EXPECT_EQ(a.SituacaoEditavel(), c.editavel) << nome.toStdString();
        // With "S" the step from approved back to pending is refused even for a user with both
        // privileges; with "N" it is accepted.
        EXPECT_EQ(a.AceitaSituacao(sitAprovado, sitPendente), QByteArray(c.usa) != "S")
            << nome.toStdString();
        EXPECT_TRUE(a.AceitaSituacao(sitPendente, sitAprovado)) << nome.toStdString();
    }
    // The setting lives in a company row that SetUp here does not restore, so it is put back for
    // the tests that follow.
    ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'N' where confempparcod "
                              "= 5001"));
}

// A settled or cheque-paid document refuses the delete and nothing changes; otherwise in one
// transaction the live documents are deleted (an anticipation's money reversed) and every
// instalment becomes "X".
TEST_F(TituloPagarTest, ExclusaoEmUmaTransacao)
{
    const QString recusa = QStringLiteral("Esse Conta a pagar possui parcelas que já foram "
                                          "baixadas.\r\nPrimeiro, deve-se estornar a baixa destas "
                                          "parcelas!");
    for (const char *status : {"BA", "AC"}) {
        // The two rounds use titles 1 and 2 because the first title is still there after its
        // refusal. The "LA" document comes first, so a delete that worked through the documents
        // before checking them all would show up as a changed first pair.
        const int conta = Titulo(status[0] == 'B' ? 1 : 2, {"LA", QString::fromLatin1(status)});
        try {
            ExcluiTituloPagar(conta, 5001);
            ADD_FAILURE() << status;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
        EXPECT_EQ(Estado(conta), QStringLiteral("E:LA,E:") + QString::fromLatin1(status));
    }

    // The three instalments cover a live document, an anticipation and a document already deleted.
    const int conta = Titulo(3, {"LA", "AN", "EX"});
    const int antecipado = Inteiro("select cdedoccod from cde where cdecprpgcprcod = 3 and "
                                   "cdecprpgcod = 2");
    // The anticipation's movement, which the document keeps in doccxmvcod.
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9407, "
                              "'ANTECIPACAO', 'ANCH')"));
    // The movement points to the document through cxmvdoccod, and the next update points the
    // document back to it. That update relies on currval, so it must run in the same database
    // session, before another nextval on the sequence.
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                              "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) "
                              "values (nextval('seq_cxmv'), 5001, 9407, 'B', 'D', 7402, "
                              "'2026-03-18', '2026-03-18', 10, :0)"),
               Variant(antecipado));
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod = currval('seq_cxmv') where doccod = :0"),
               Variant(antecipado));
    ExcluiTituloPagar(conta, 5001);
    // The instalment whose document was already "EX" becomes "X" as well.
    EXPECT_EQ(Estado(conta), QStringLiteral("X:EX,X:EX,X:EX"));
    // The movement inserted above has type 9407, so the single 9403 row counted here can only come
    // from the delete.
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvdoccod = :0 and cxmvtcxmvcod = 9403",
                      Variant(antecipado)),
              1);
    // The title row itself stays; the delete shows in the statuses of its instalments and
    // documents.
    EXPECT_EQ(Inteiro("select count(*) from cpr where cprcod = 3"), 1);
}

// An approved title's documents: one "LA" document per live instalment with the title's and the
// instalment's values, its history and link, every split row pointing at the last; a refusal
// of "f_tratar_cpr" for the second instalment leaves nothing of the call.
TEST_F(TituloPagarTest, DocumentosDoTitulo)
{
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, "
                              "cprdevparcod, cprdocnum, cprdocserie, cprdemi, cprdlan, cprvt, "
                              "cprsta, cprobs, cpr_conta_id, cprprovisionado) values (5001, 10, "
                              "'CPO', 'MA', 5403, 5403, 4100, '1', '2026-03-01', '2026-03-02 "
                              "09:00', 100, 'A', 'ALUGUEL', 844, 'S')"));
    // The live instalments, 60 and 40, add up to the title's 100. The third, with 99, is already
    // "X" and must yield no document.
    for (const char *sql :
         {"insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, "
          "cprpgsta, cprpgdvenc, cprpgdvenco, cprpgparc) values (5001, 10, 1, 60, 8401, 'E', "
          "'2026-04-10', '2026-04-10', '1 / 2'), (5001, 10, 2, 40, 8401, 'E', '2026-05-10', "
          "'2026-05-10', '2 / 2'), (5001, 10, 3, 99, 8401, 'X', '2026-06-10', '2026-06-10', '3 "
          "/ 3')",
          "insert into rateio_conta (rc_cprcod, rc_cprempparcod, rc_conta_id, rc_perc) values "
          "(10, 5001, 844, 70), (10, 5001, 844, 30)"})
        ExecutaSQL(QString::fromLatin1(sql));

    // The server refuses the second instalment's document: nothing is left.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_tratar_cpr(p_doccod integer) returns void language plpgsql "
        "as $$ begin if (select docparc from doc where doccod = p_doccod) like '2 %' then raise "
        "exception 'recusado pelo servidor'; end if; end $$"));
    // The function lets "1 / 2" pass and raises on "2 / 2", so the failure comes when the first
    // document has already been accepted. The zero counts below thus prove a rollback across
    // instalments.
    EXPECT_THROW(GeraDocumentosTituloPagar(10, 5001), Exception);
    EXPECT_EQ(Inteiro("select count(*) from doc"), 0);
    EXPECT_EQ(Inteiro("select count(*) from cde"), 0);
    EXPECT_EQ(Inteiro("select count(*) from rateio_conta where rc_doccod is not null"), 0);
    // The refusing function would stay in the database, so it is replaced by an empty one before
    // the call that has to succeed.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_tratar_cpr(p_doccod integer) returns void language plpgsql "
        "as $$ begin end $$"));

    const QList<int> docs = GeraDocumentosTituloPagar(10, 5001);
    ASSERT_EQ(docs.size(), 2);
    // The inner join on docs also requires a history row with status "LA" for each document; its
    // date is the title's entry time, 09:00 on 2026-03-02, and not the moment of the call.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select string_agg(concat_ws('|', d.doctipo, d.docsta, d.docv, d.docdvenc::date, "
                  "d.docnum, d.doc_notafiscal, d.docparc, d.docprovisionado, d.docobs, "
                  "d.docdevparcod, d.docdlan, c.cdecprpgcod, s.docsd), ';' order by d.doccod) "
                  "from doc d join cde c on c.cdedoccod = d.doccod join docs s on s.docsdoccod = "
                  "d.doccod and s.docsdocsta = 'LA'")),
              QStringLiteral("CPO|LA|60.00|2026-04-10|4100|4100|1 / 2|S|ALUGUEL|5403|2026-03-02 "
                             "09:00:00|1|2026-03-02 09:00:00;CPO|LA|40.00|2026-05-10|4100|4100|2 "
                             "/ 2|S|ALUGUEL|5403|2026-03-02 09:00:00|2|2026-03-02 09:00:00"));
    // The two rows counted are the shares of 70 and 30; each holds a single document code, so the
    // second document replaces the first there.
    EXPECT_EQ(
        Inteiro("select count(*) from rateio_conta where rc_doccod = :0", Variant(docs.at(1))), 2);
}
