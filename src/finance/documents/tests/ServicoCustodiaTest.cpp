// Cheque custody and its reversal: the movements posted (one per document or grouped), the
// refusals under the document's lock, the reversal's movement, history and status, the documents
// it leaves out with their reason, the deletion of a document of a grouped custody, and two
// workstations acting on one cheque at once.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoCustodia.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

constexpr int TipoChequeCustodia = 8405; // a cheque type that posts to cash
constexpr int TipoChequePre = 8406;      // a cheque type that does not
constexpr int BarreiraCustodia = 84051;

void CadastrosCustodia()
{
    Cadastros();
    ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (341, 'BANCO 341') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc, tclancx) values (8405, "
                              "'CHEQUE', 'CH', 'S'), (8406, 'CHEQUE PRE', 'CH', 'N') on conflict "
                              "do nothing"));
}

// The movement types and accounts of custody on top of the settlement's.
void LimpaCustodia()
{
    Limpa();
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9406, "
                              "'CUSTODIA', 'CR')"));
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) values "
                              "(845, 'ESTORNO DE CUSTODIA DE CHEQUE', 'S')"));
}

// A cheque of `valor` (invoice "NF" + code).
int ChequeCustodia(double valor, int tipo = TipoChequeCustodia,
                   const QStringList &historico = {"LA"})
{
    const int doc = Documento("LA", valor, tipo, historico);
    ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = 'NF' || doccod, docdpag = null "
                              "where doccod = :0"),
               Variant(doc));
    return doc;
}

TServicoCustodia::TDocumentoCustodia LinhaCustodia(int doc, double desconto = 0, double juros = 0)
{
    TServicoCustodia::TDocumentoCustodia d;
    d.Documento = doc;
    d.Numero = QStringLiteral("N%1").arg(doc);
    d.NotaFiscal = QStringLiteral("NF%1").arg(doc);
    d.TipoCobranca =
        Inteiro(QStringLiteral("select doctccod from doc where doccod = :0"), Variant(doc));
    d.Banco = Variant(341);
    d.Agencia = QStringLiteral("0001");
    d.ContaCorrente = QStringLiteral("12345");
    d.DataPagamento = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    d.Desconto = desconto;
    d.Juros = juros;
    d.Conta = 844;
    return d;
}

// The movements by code: sigla, nature, value, register, document ("-" for none), remark.
QString Movimentos()
{
    return Texto(QStringLiteral(
        "select coalesce(string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
        "m.cxmvcxcod || ':' || coalesce(m.cxmvdoccod::text, '-') || ':' || "
        "coalesce(m.cxmvobs, ''), ',' order by m.cxmvcod), '-') from cxmv m join tcxmv t on "
        "t.tcxmvcod = m.cxmvtcxmvcod"));
}

// Status, "CS" history rows, the movement doccxmvcod points at (sigla), discount, interest.
QString SituacaoCustodia(int doc)
{
    return Texto(
        QStringLiteral(
            "select d.docsta || ' ' || (select count(*) from docs where "
            "docsdoccod = d.doccod and docsdocsta = 'CS') || ' ' || "
            "coalesce(t.tcxmvsigla, '-') || ' ' || coalesce(d.docdescb, 0) || ' ' "
            "|| coalesce(d.docjurosb, 0) || ' ' || coalesce(d.docdbai::text, '-') from doc d "
            "left join cxmv m on m.cxmvcod = d.doccxmvcod left join tcxmv t "
            "on t.tcxmvcod = m.cxmvtcxmvcod where d.doccod = :0"),
        Variant(doc));
}

class ServicoCustodiaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosCustodia();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        LimpaCustodia();
    }

    // Custody of the documents into the bank register, without grouping.
    static void Custodia(const QList<int> &docs, bool agrupa = false, bool distintas = false)
    {
        QList<TServicoCustodia::TDocumentoCustodia> linhas;
        for (const int d : docs)
            linhas << LinhaCustodia(d);
        TServicoCustodia::Custodiar(linhas, CaixaBanco, agrupa, distintas);
    }
};

} // namespace

// Three cheques one by one: three "CR" credits, each of its document and dated its payment date,
// three "CS" rows, each document on its own movement, with the cheque data written. Grouped: one
// movement of the sum (interest in, discount out) noting the three invoices, every document on
// it, the last document's number.
TEST_F(ServicoCustodiaTest, UmMovimentoPorChequeOuUmAgrupado)
{
    for (const bool agrupa : {false, true}) {
        SCOPED_TRACE(agrupa ? "grouped" : "one by one");
        LimpaCustodia();
        const int a = ChequeCustodia(100);
        const int b = ChequeCustodia(50);
        const int c = ChequeCustodia(30);
        TServicoCustodia::Custodiar(
            {LinhaCustodia(a, 10), LinhaCustodia(b, 0, 5), LinhaCustodia(c)}, CaixaBanco, agrupa,
            false);
        EXPECT_EQ(Movimentos(),
                  agrupa ? QStringLiteral("CRC:175.00:7402:-:NF%1,NF%2,NF%3").arg(a).arg(b).arg(c)
                         : QStringLiteral("CRC:90.00:7402:%1:,CRC:55.00:7402:%2:,CRC:30.00:7402:"
                                          "%3:")
                               .arg(a)
                               .arg(b)
                               .arg(c));
        EXPECT_EQ(Inteiro("select count(distinct d.doccxmvcod) from doc d join cxmv m on "
                          "m.cxmvcod = d.doccxmvcod and m.cxmv_d_conc = '2026-03-20' where "
                          "d.docsta = 'CS' and d.doccustoddt = d.docdsta and d.docfunparcod = "
                          "5401 and d.docbancod = 341 and d.docag = '0001' and d.doccc = '12345' "
                          "and d.docdbai is null and (select count(*) from docs where docsdoccod "
                          "= d.doccod and docsdocsta = 'CS' and docsd = d.docdsta) = 1"),
                  agrupa ? 1 : 3);
        EXPECT_EQ(Inteiro("select count(*) from doc where docsta = 'CS'"), 3);
        if (agrupa) {
            EXPECT_EQ(Texto("select cxmvnumdoc from cxmv"), QStringLiteral("N%1").arg(c));
        }
        EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvsobs = 'Movimento referente a "
                          "Baixa de Títulos.'"),
                  agrupa ? 1 : 3);
    }
}

// Grouping cheques of a type that posts to cash with one that does not: with distinct types
// allowed only the posting ones join the movement, the first of them giving its number; the
// other goes into custody without a movement.
TEST_F(ServicoCustodiaTest, AgrupamentoComCobrancasDistintas)
{
    const int pre = ChequeCustodia(20, TipoChequePre);
    const int a = ChequeCustodia(100);
    const int b = ChequeCustodia(50);
    Custodia({pre, a, b}, true, true);
    EXPECT_EQ(Movimentos(), QStringLiteral("CRC:150.00:7402:-:NF%1,NF%2").arg(a).arg(b));
    EXPECT_EQ(Texto("select cxmvnumdoc from cxmv"), QStringLiteral("N%1").arg(a));
    EXPECT_EQ(SituacaoCustodia(pre), QStringLiteral("CS 1 - 0.00 0.00 -"));
    EXPECT_EQ(SituacaoCustodia(a), QStringLiteral("CS 1 CR 0.00 0.00 -"));
}

// Refusals leave nothing written: no "CR" type (its message once, a silent stop); a document
// no longer open or already settled; a closed register.
TEST_F(ServicoCustodiaTest, RecusasNaoGravamNada)
{
    struct Caso
    {
        const char *nome;
        const char *preparo; // :0 is the second cheque
        int caixa;
        QString erro; // empty: the silent stop after the message
    };
    for (const Caso &caso : {
             Caso{"no CR type", "delete from tcxmv where tcxmvsigla = 'CR'", CaixaBanco, QString()},
             Caso{"in custody meanwhile", "update doc set docsta = 'CS' where doccod = :0",
                  CaixaBanco,
                  QStringLiteral("O Documento: N%1 está com a situação CS e não pode "
                                 "ser baixado.")},
             Caso{"settled meanwhile", "update doc set docdbai = now() where doccod = :0",
                  CaixaBanco,
                  QStringLiteral("O Documento: N%1 está com a situação LA e não pode "
                                 "ser baixado.")},
             Caso{"closed register", "select :0", CaixaLoja,
                  QStringLiteral("Data de Lançamento não permitida. Caixa fechado.")},
         }) {
        SCOPED_TRACE(caso.nome);
        LimpaCustodia();
        const int a = ChequeCustodia(100);
        const int b = ChequeCustodia(50);
        ExecutaSQL(QString::fromLatin1(caso.preparo), Variant(b));
        if (caso.caixa == CaixaLoja)
            ExecutaSQL(QStringLiteral("update cxf set cxfdfech = current_date + 1"));
        if (caso.erro.isEmpty())
            EsperaMensagem(QStringLiteral("É necessário configurar um tipo de movimentação de "
                                          "caixa com a sigla CR (Custódia de titulos a receber) "),
                           MENS_INFORMACAO);
        try {
            QList<TServicoCustodia::TDocumentoCustodia> linhas{LinhaCustodia(a), LinhaCustodia(b)};
            TServicoCustodia::Custodiar(linhas, caso.caixa, false, false);
            ADD_FAILURE() << "no refusal";
        } catch (const EAbort &) {
            EXPECT_TRUE(caso.erro.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.erro.contains(u'%') ? caso.erro.arg(b) : caso.erro);
        }
        EXPECT_EQ(Movimentos(), QStringLiteral("-"));
        EXPECT_EQ(SituacaoCustodia(a), QStringLiteral("LA 0 - 0 0 -"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

// The reversal by case: the debit "EL" on the reversal account for the document's value, dated
// the custody movement's value date (or the competence given), noting the movement it reverses;
// the "CS" rows gone, the previous status back, discount and interest 0, doccxmvcod the
// reversal. A document without a custody movement (none, or an older settlement's) goes back
// without one.
TEST_F(ServicoCustodiaTest, EstornoPorCaso)
{
    struct Caso
    {
        const char *nome;
        bool movimento;      // custody into the bank register
        bool competencia;    // a competence date of 2026-04-02 instead of the movement's
        const char *preparo; // :0 the document, before the reversal
        QString situacao;
        QString debito; // nature, value, value date, account; empty: none
    };
    for (const Caso &caso : {
             Caso{"movement's date", true, false, "", QStringLiteral("LA 0 EL 0.00 0.00 -"),
                  QStringLiteral("D:95.00:2026-03-20:845")},
             Caso{"competence date", true, true, "", QStringLiteral("LA 0 EL 0.00 0.00 -"),
                  QStringLiteral("D:95.00:2026-04-02:845")},
             Caso{"status before custody", true, false,
                  "insert into docs values (5001, :0, 'DR', '2026-03-01 09:00', 5401)",
                  QStringLiteral("DR 0 EL 0.00 0.00 -"), QStringLiteral("D:95.00:2026-03-20:845")},
             Caso{"without movement", false, false, "", QStringLiteral("LA 0 - 0.00 0.00 -"),
                  QString()},
             Caso{"older settlement movement", false, false,
                  "update doc set doccxmvcod = (select cxmvcod from cxmv where cxmvobs = 'BR') "
                  "where doccod = :0",
                  QStringLiteral("LA 0 BR 0.00 0.00 -"), QString()},
         }) {
        SCOPED_TRACE(caso.nome);
        LimpaCustodia();
        const int doc = ChequeCustodia(100, caso.movimento ? TipoChequeCustodia : TipoChequePre);
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, "
                                  "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv, cxmvsta, cxmvobs, "
                                  "cxmvdoccod) values (5001, nextval('seq_cxmv'), 9401, 'C', "
                                  "7402, '2026-02-01', 100, 'B', 'BR', :0)"),
                   Variant(doc));
        QList<TServicoCustodia::TDocumentoCustodia> linhas{LinhaCustodia(doc, 7, 2)};
        TServicoCustodia::Custodiar(linhas, CaixaBanco, false, false);
        ExecutaSQL(QString::fromLatin1(caso.preparo).isEmpty() ? QStringLiteral("select :0")
                                                               : QString::fromLatin1(caso.preparo),
                   Variant(doc));
        const int antes = Inteiro("select count(*) from cxmv");
        const auto recusas = TServicoCustodia::EstornaCustodias(
            {doc}, !caso.competencia, QDateTime(QDate(2026, 4, 2), QTime(0, 0)));
        EXPECT_TRUE(recusas.isEmpty());
        EXPECT_EQ(SituacaoCustodia(doc), caso.situacao);
        EXPECT_EQ(Inteiro("select count(*) from cxmv") - antes, caso.debito.isEmpty() ? 0 : 1);
        if (!caso.debito.isEmpty()) {
            EXPECT_EQ(Texto("select m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmv_d_conc || ':' "
                            "|| m.cxmv_conta_id from cxmv m join doc d on d.doccxmvcod = "
                            "m.cxmvcod where d.doccod = :0",
                            Variant(doc)),
                      caso.debito);
            EXPECT_EQ(Inteiro("select count(*) from cxmv e join cxmvs s on s.cxmvscxmvcod = "
                              "e.cxmvcod and s.cxmvsobs = 'Movimento referente a Estorno no "
                              "Caixa.' where e.cxmvobs = 'Lançamento de Estorno referente ao "
                              "movimento ' || (select cxmvcod from cxmv where cxmvtcxmvcod = "
                              "9406)"),
                      1);
        }
        EXPECT_EQ(Texto("select string_agg(docsdocsta, ',' order by docsd) from docs where "
                        "docsdoccod = :0",
                        Variant(doc)),
                  QString::fromLatin1(caso.preparo).startsWith(QStringLiteral("insert"))
                      ? QStringLiteral("LA,DR")
                      : QStringLiteral("LA"));
    }
}

// Documents the reversal leaves out, each with its reason, the others reversed: no reversal
// account names all three; a register closed on the competence date names the one in it; a
// document no longer in custody. No "EL" type refuses before anything.
TEST_F(ServicoCustodiaTest, EstornoRecusadoPorDocumento)
{
    const QString semConta =
        QStringLiteral("É necessário configurar uma conta de Saída 'ESTORNO DE CUSTODIA DE "
                       "CHEQUE'.");
    QList<int> docs{ChequeCustodia(100), ChequeCustodia(50), ChequeCustodia(30)};
    Custodia(docs);
    ExecutaSQL(QStringLiteral("delete from conta where conta_id = 845"));
    auto recusas =
        TServicoCustodia::EstornaCustodias(docs, false, QDateTime(QDate(2026, 4, 2), QTime()));
    ASSERT_EQ(recusas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recusas[i].Documento, docs[i]);
        EXPECT_EQ(recusas[i].Nome, QStringLiteral("NF%1").arg(docs[i]));
        EXPECT_EQ(recusas[i].Motivo, semConta);
        EXPECT_EQ(SituacaoCustodia(docs[i]), QStringLiteral("CS 1 CR 0.00 0.00 -"));
    }

    LimpaCustodia();
    const int loja = ChequeCustodia(100);
    const int banco = ChequeCustodia(50);
    TServicoCustodia::Custodiar({LinhaCustodia(loja)}, CaixaLoja, false, false);
    Custodia({banco});
    ExecutaSQL(QStringLiteral("update cxf set cxfdfech = '2026-04-02'"));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = :0"), Variant(banco));
    recusas = TServicoCustodia::EstornaCustodias({loja, banco}, false,
                                                 QDateTime(QDate(2026, 4, 2), QTime(15, 0)));
    ASSERT_EQ(recusas.size(), 2);
    EXPECT_EQ(recusas[0].Motivo,
              QStringLiteral("A Antecipação de custódia de cheque: %1  não pode ser estornada, o "
                             "caixa 7401 - LOJA deste movimento já está fechado.\r\nDt. de "
                             "competencia : 02/04/2026\r\nDt. Útltimo Fechamento : 02/04/2026")
                  .arg(loja));
    EXPECT_EQ(recusas[1].Motivo,
              QStringLiteral("O Documento: N%1 está com a situação LA e não pode ser estornado.")
                  .arg(banco));
    EXPECT_EQ(SituacaoCustodia(loja), QStringLiteral("CS 1 CR 0.00 0.00 -"));

    ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvsigla = 'EL'"));
    EXPECT_THROW(TServicoCustodia::EstornaCustodias({loja}, true, QDateTime()), Exception);
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 2);
}

// Deleting one document of a grouped custody posts its own share back, on the group's movement.
TEST_F(ServicoCustodiaTest, ExclusaoDeChequeAgrupadoEstornaSuaParte)
{
    const int a = ChequeCustodia(100);
    const int b = ChequeCustodia(50);
    TServicoCustodia::Custodiar({LinhaCustodia(a), LinhaCustodia(b, 5)}, CaixaBanco, true, false);
    TDMDoc dm;
    dm.Abrir(VarArrayOf({Variant(b), Variant(5001)}));
    ASSERT_TRUE(dm.ExcluirDocumento());
    EXPECT_EQ(Texto("select string_agg(m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmv_conta_id, "
                    "',') from cxmv m where m.cxmvtcxmvcod = 9403 and m.cxmvdoccod = :0",
                    Variant(b)),
              QStringLiteral("D:45.00:845"));
}

// A workstation of the concurrency test: on ORVALEK_ESTACAO_BANCO it waits at the barrier, then
// puts ORVALEK_ESTACAO_DOC into custody (or reverses it with ORVALEK_ESTACAO_ESTORNO) and prints
// "OK" or the refusal.
TEST(ServicoCustodiaEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    ConectaEstacaoTeste(banco, Usuario);
    const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
    const bool estorno = !qgetenv("ORVALEK_ESTACAO_ESTORNO").isEmpty();
    QString resultado = QStringLiteral("OK");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraCustodia);
        if (estorno) {
            const auto recusas = TServicoCustodia::EstornaCustodias({doc}, true, QDateTime());
            if (!recusas.isEmpty())
                resultado = recusas.first().Motivo;
        } else {
            TServicoCustodia::Custodiar({LinhaCustodia(doc)}, CaixaBanco, false, false);
        }
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations putting one cheque into custody: one movement, one "CS" row, the other
// refused; two reversing it: one reversal.
TEST_F(ServicoCustodiaTest, DuasEstacoesNoMesmoCheque)
{
    const int doc = ChequeCustodia(100);
    const QMap<QString, QString> custodia{
        {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc)}};
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ServicoCustodiaEstacao.Estacao"), BarreiraCustodia, {custodia, custodia});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("O Documento: N%1 está com a situação CS e não pode "
                                            "ser baixado.")
                                 .arg(doc));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9406"), 1);
    EXPECT_EQ(SituacaoCustodia(doc), QStringLiteral("CS 1 CR 0.00 0.00 -"));

    QMap<QString, QString> estorno = custodia;
    estorno.insert(QStringLiteral("ORVALEK_ESTACAO_ESTORNO"), QStringLiteral("1"));
    resultados = estacoes_teste::RodaEstacoes(QStringLiteral("ServicoCustodiaEstacao.Estacao"),
                                              BarreiraCustodia, {estorno, estorno});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0],
              QStringLiteral("O Documento: N%1 está com a situação LA e não pode ser estornado.")
                  .arg(doc));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9403"), 1);
    EXPECT_EQ(SituacaoCustodia(doc), QStringLiteral("LA 0 EL 0.00 0.00 -"));
}
