// Settling and reversing documents through TDMDoc: the checks, the status read again under
// the document's lock, the one movement of a settlement and the amount a reversal takes back.
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/tests/FechamentoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

using namespace BaixaTeste;

class DMDocBaixaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        CamposGrade(grade);
    }

    // One row of the settlement grid.
    void Linha(int doc, double valorPago, double desconto = 0, double juros = 0,
               int tipoCobranca = TipoLancaCaixa, const QDate &pagamento = QDate(2026, 3, 20))
    {
        BaixaTeste::Linha(grade, doc, valorPago, desconto, juros, tipoCobranca, pagamento);
    }

    static int NovoMovimento(int doc, int tipo, double valor, const char *dia,
                             const char *natureza = "C")
    {
        const int mv = Inteiro(QStringLiteral("select nextval('seq_cxmv')"));
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                  "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                  "cxmvdoccod) values (:0, 5001, :1, 'B', :2, 7402, cast(:3 as "
                                  "timestamp), cast(:3 as date), :4, :5)"),
                   VarArrayOf({Variant(mv), Variant(tipo), Variant(QString::fromLatin1(natureza)),
                               Variant(QString::fromLatin1(dia)), Variant(valor), Variant(doc)}));
        return mv;
    }

    void Esvazia()
    {
        grade.Close();
        grade.Open();
    }

    TMemTable grade;
};

} // namespace

// "LA" posting to cash: earlier movements legacy, one "BR" of the value paid on the payment
// date, kept in doccxmvcod; "AN"/"CS" keep their holder and post nothing; a type that does not
// post to cash posts nothing.
TEST_F(DMDocBaixaTest, BaixaPorSituacaoETipoDeCobranca)
{
    const int aberto = Documento("LA", 100);
    NovoMovimento(aberto, 9405, 100, "2026-03-16");
    const int antecipado = Documento("AN", 50);
    const int custodia = Documento("CS", 30);
    const int semCaixa = Documento("LA", 20, TipoSemCaixa);
    Linha(aberto, 105, 0, 5);
    Linha(antecipado, 50);
    Linha(custodia, 30);
    Linha(semCaixa, 20, 0, 0, TipoSemCaixa);
    TDMDoc dm;
    ASSERT_TRUE(
        dm.BaixarDocumentos(grade, CaixaBanco, QStringLiteral("RECEBER"), false, false, false));
    EXPECT_EQ(Estado(aberto),
              QStringLiteral("BA 1 EFC:100.00:2026-03-16:LS,BRC:105.00:2026-03-20"));
    EXPECT_EQ(Inteiro("select count(*) from doc d join cxmv m on m.cxmvcod = d.doccxmvcod and "
                      "m.cxmvtcxmvcod = 9401 where d.doccod = :0 and d.docdonocxcod = 7402",
                      Variant(aberto)),
              1);
    EXPECT_EQ(Estado(antecipado), QStringLiteral("BA 1 -"));
    EXPECT_EQ(Estado(custodia), QStringLiteral("BA 1 -"));
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod in (:0, :1) and docdonocxcod = 7401 "
                      "and doc_cart_codigo = 1",
                      VarArrayOf({Variant(antecipado), Variant(custodia)})),
              2);
    EXPECT_EQ(Estado(semCaixa), QStringLiteral("BA 1 -"));
}

// Under the lock the status is read again: a document another station settled, cancelled,
// renegotiated or deleted after the grid was filled stops the whole run by its number, and
// nothing of it is written.
TEST_F(DMDocBaixaTest, SituacaoRelidaSobTravaRecusaARodada)
{
    struct Caso
    {
        const char *outraEstacao;
        QString mensagem;
    };
    for (const Caso &c : {
             Caso{"update doc set docsta = 'BA' where doccod = :0",
                  QStringLiteral(" já foi baixado anteriormente")},
             Caso{"update doc set docsta = 'EX' where doccod = :0",
                  QStringLiteral(" está com a situação EX e não pode ser baixado.")},
             Caso{"update doc set docsta = 'RN' where doccod = :0",
                  QStringLiteral(" está com a situação RN e não pode ser baixado.")},
             Caso{"delete from doc where doccod = :0",
                  QStringLiteral(" não existe mais (foi excluído em outra estação) e não pode "
                                 "ser baixado.")},
         }) {
        SCOPED_TRACE(c.outraEstacao);
        Esvazia();
        const int primeiro = Documento("LA", 10);
        const int segundo = Documento("LA", 20);
        Linha(primeiro, 10);
        Linha(segundo, 20);
        TDatabase &outra = TestDatabase::OutraEstacao();
        TQuery q(&outra);
        q.SQL().SetText(QString::fromLatin1(c.outraEstacao)
                            .replace(QStringLiteral(":0"), QString::number(segundo)));
        q.ExecSQL();
        TDMDoc dm;
        try {
            dm.BaixarDocumentos(grade, CaixaBanco, QStringLiteral("RECEBER"), false, false, false);
            ADD_FAILURE() << "baixou";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("O Documento: N%1").arg(segundo) + c.mensagem);
        }
        EXPECT_EQ(Estado(primeiro), QStringLiteral("LA 0 -"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
    // A status the caller did not list.
    Esvazia();
    const int protestado = Documento("PT", 10);
    Linha(protestado, 10);
    TDMDoc dm;
    EXPECT_THROW(dm.BaixarDocumentos(grade, CaixaBanco, QStringLiteral("RECEBER"), false, false,
                                     false, {QStringLiteral("LA")}),
                 Exception);
    EXPECT_EQ(Estado(protestado), QStringLiteral("PT 0 -"));
}

// The checks before the settlement: 10 % of discount or interest asks nothing, above it asks
// (No ends with nothing written); a document of value 0 asks nothing; grouping refuses an
// anticipated title and two collection types; a closed register refuses.
TEST_F(DMDocBaixaTest, ValidacoesAntesDaBaixa)
{
    TDMDoc dm;
    const int doc = Documento("LA", 100);
    Linha(doc, 90, 10);
    EXPECT_TRUE(dm.ValidarBaixaDocumentos(grade, CaixaBanco, false, false));

    grade.Edit();
    grade.FieldByName(QStringLiteral("docdescb")).SetAsFloat(10.01);
    grade.Post();
    EsperaMensagem(QStringLiteral("Valor de descontos informado no documento %1 - CLIENTE excede "
                                  "a 10%. Deseja continuar?")
                       .arg(doc),
                   MENS_CONFIRMACAO, mrNo);
    EXPECT_FALSE(dm.ValidarBaixaDocumentos(grade, CaixaBanco, false, false));

    grade.Edit();
    grade.FieldByName(QStringLiteral("docdescb")).SetAsFloat(0);
    grade.FieldByName(QStringLiteral("docjurosb")).SetAsFloat(10.5);
    grade.FieldByName(QStringLiteral("docv")).SetAsFloat(0);
    grade.Post();
    EXPECT_TRUE(dm.ValidarBaixaDocumentos(grade, CaixaBanco, false, false));

    // Grouping.
    Esvazia();
    Linha(Documento("LA", 10), 10);
    Linha(Documento("LA", 10, TipoSemCaixa), 10, 0, 0, TipoSemCaixa);
    try {
        dm.ValidarBaixaDocumentos(grade, CaixaBanco, true, false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo Tipo de "
            "Cobrança.\r\nDINHEIRO\r\nBONIFICACAO")));
    }
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em "
                                  "um mesmo Movimento de caixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EXPECT_TRUE(dm.ValidarBaixaDocumentos(grade, CaixaBanco, true, true));
    Esvazia();
    Linha(Documento("AN", 10), 10);
    EXPECT_THROW(dm.ValidarBaixaDocumentos(grade, CaixaBanco, true, true), TExcecaoDataSet);

    // A register closed on the payment day.
    Esvazia();
    Linha(Documento("LA", 10), 10, 0, 0, TipoLancaCaixa, QDate(2026, 3, 15));
    EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado para a Data : "
                                  "15/03/2026"));
    EXPECT_FALSE(dm.ValidarBaixaDocumentos(grade, CaixaLoja, false, false));
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
}

// A reversal restores the status before the settlement, takes back the money the movement
// carried (105,00 of a 100,00 document), on its register, and refuses a closed register
// without changing anything.
TEST_F(DMDocBaixaTest, EstornoDeBaixas)
{
    const int comHistorico = Documento("LA", 100, TipoLancaCaixa, {"LA", "PT"});
    const int soBaixa = Documento("LA", 100);
    Linha(comHistorico, 105, 0, 5);
    Linha(soBaixa, 100);
    TDMDoc dm;
    ASSERT_TRUE(
        dm.BaixarDocumentos(grade, CaixaBanco, QStringLiteral("RECEBER"), false, false, false));
    ASSERT_TRUE(dm.EstornarBaixas(grade, QStringLiteral("RECEBER")));
    EXPECT_EQ(Texto("select docsta || ' ' || coalesce(docdbai::text, '-') || ' ' || docjurosb "
                    "from doc where doccod = :0",
                    Variant(comHistorico)),
              QStringLiteral("PT - 0.00"));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(soBaixa)),
              QStringLiteral("LA"));
    EXPECT_EQ(Texto("select string_agg(m.cxmvtipo || m.cxmvcxcod || ':' || m.cxmvv || ':' || "
                    "m.cxmv_conta_id, ',' order by m.cxmvcod) from cxmv m where m.cxmvdoccod = "
                    ":0 and m.cxmvtcxmvcod = 9403",
                    Variant(comHistorico)),
              QStringLiteral("D7402:105.00:841"));

    // A second reversal of the same rows is refused: they are no longer settled.
    EXPECT_THROW(dm.EstornarBaixas(grade, QStringLiteral("RECEBER")), Exception);
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9403"), 2);

    // A closed register at the reversal date.
    Esvazia();
    const int fechado = Documento("LA", 40);
    Linha(fechado, 40);
    ASSERT_TRUE(
        dm.BaixarDocumentos(grade, CaixaLoja, QStringLiteral("RECEBER"), false, false, true));
    ExecutaSQL(
        QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
        VarArrayOf({Variant(NovoMovimento(fechado, 9401, 40, "2026-03-10")), Variant(fechado)}));
    EscreveAntesDoFechamento(7401, [&] {
        ExecutaSQL(QStringLiteral("update cxmv set cxmvcxcod = 7401 where cxmvdoccod = :0"),
                   Variant(fechado));
    });
    grade.Edit();
    grade.FieldByName(QStringLiteral("dtconciliacao"))
        .SetAsDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    grade.Post();
    try {
        dm.EstornarBaixas(grade, QStringLiteral("RECEBER"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Estorno para o documento: 4455")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(fechado)),
              QStringLiteral("BA"));
}

// An anticipation goes back on the company's anticipation-reversal account; a transfer half
// whose pair code equals a document's code is never that document's movement.
TEST_F(DMDocBaixaTest, EstornoDeAntecipacaoEMeiaTransferencia)
{
    const int doc = Documento("AN", 80, TipoLancaCaixa, {"LA", "AN"});
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9407, "
                              "'ANTECIPACAO DE CHEQUE', 'ANCH')"));
    // The anticipation's credit, which the document keeps in doccxmvcod.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
               VarArrayOf({Variant(NovoMovimento(doc, 9407, 80, "2026-03-16")), Variant(doc)}));
    // The half of a transfer whose other half's code happens to be this document's code.
    NovoMovimento(doc, 9404, 999, "2026-03-17");
    Linha(doc, 80);
    TDMDoc dm;
    ASSERT_TRUE(dm.EstornarAntecipacoes(grade, false, QDateTime(QDate(2026, 3, 20), QTime(8, 0))));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)),
              QStringLiteral("LA"));
    EXPECT_EQ(Texto("select string_agg(m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmv_conta_id, "
                    "',') from cxmv m where m.cxmvdoccod = :0 and m.cxmvtcxmvcod = 9403",
                    Variant(doc)),
              QStringLiteral("D:80.00:843"));
}

namespace {

// The selection filters reach the server as values: a typed "%" or "'" finds only what holds
// it, "VÁRIOS" of three codes selects those three; the walk over the marked rows leaves the
// others alone.
TEST_F(DMDocBaixaTest, FiltroDeSelecaoComParametros)
{
    for (const char *sql : {
             "insert into par (parcod, pardes) values (5411, 'LOJA 100% FRIOS'), (5412, 'LOJA "
             "100 FRIOS'), (5413, 'D''AVILA'), (5414, 'DAVILA') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    const auto seleciona = [](const TFiltroSelecao &filtro) {
        TQuery q(&dbvux());
        q.SQL().SetText(QStringLiteral("select parcod from par where parcod between 5411 and "
                                       "5414") +
                        filtro.SQL() + QStringLiteral(" order by parcod"));
        filtro.AplicaParametros(q);
        q.Open();
        QStringList codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.Fields(0).AsString();
        return codigos.join(u',');
    };
    struct Caso
    {
        std::function<void(TFiltroSelecao &)> monta;
        QString esperado;
    };
    const QList<Caso> casos = {
        {[](TFiltroSelecao &f) { f.Contem(QStringLiteral("pardes"), QStringLiteral("100%")); },
         QStringLiteral("5411")},
        {[](TFiltroSelecao &f) { f.Contem(QStringLiteral("pardes"), QStringLiteral("D'A")); },
         QStringLiteral("5413")},
        {[](TFiltroSelecao &f) {
             f.Contem(QStringLiteral("pardes"), QStringLiteral("' or 1=1 --"));
         },
         QString()},
        {[](TFiltroSelecao &f) {
             f.Codigos(QStringLiteral("parcod"), QStringLiteral("VÁRIOS"),
                       QStringLiteral("5411, 5413,5414"));
         },
         QStringLiteral("5411,5413,5414")},
        {[](TFiltroSelecao &f) {
             f.Codigos(QStringLiteral("parcod"), QStringLiteral("5412"), QStringLiteral("X"));
         },
         QStringLiteral("5412")},
        {[](TFiltroSelecao &f) { f.Contem(QStringLiteral("pardes"), QString()); },
         QStringLiteral("5411,5412,5413,5414")},
    };
    for (const Caso &c : casos) {
        TFiltroSelecao filtro;
        c.monta(filtro);
        EXPECT_EQ(seleciona(filtro), c.esperado) << filtro.SQL().toStdString();
    }
    TFiltroSelecao invalido;
    EXPECT_THROW(invalido.Codigos(QStringLiteral("parcod"), QStringLiteral("VÁRIOS"),
                                  QStringLiteral("1,2); drop table par; --")),
                 Exception);

    // Values and dates.
    const int doc = Documento("LA", 1234.56);
    TFiltroSelecao valor;
    valor.Valor(QStringLiteral("docv"), QStringLiteral("1.234,56"));
    valor.Periodo(QStringLiteral("coalesce(docdvenc, '2026-03-10')"), QDate(2026, 3, 10),
                  QDate(2026, 3, 10));
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select doccod from doc where 1=1") + valor.SQL());
    valor.AplicaParametros(q);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), doc);
}

} // namespace

namespace {

TEST_F(DMDocBaixaTest, PercorreSoOsMarcados)
{
    TMemTable dados;
    dados.AddField(QStringLiteral("check"), ftFixedChar, 1);
    dados.AddField(QStringLiteral("doccod"), ftInteger);
    dados.Open();
    for (int i = 1; i <= 4; ++i) {
        dados.Append();
        dados.FieldByName(QStringLiteral("check"))
            .SetAsString(i % 2 ? QStringLiteral("X") : QStringLiteral(" "));
        dados.FieldByName(QStringLiteral("doccod")).SetAsInteger(i);
        dados.Post();
    }
    TDataSource fonte;
    fonte.SetDataSet(&dados);
    TDBGrid grid;
    grid.SetDataSource(&fonte);
    TGridCustomizado *marcas = TGridCustomizado::Create(&grid);
    marcas->DefinirColunaMarcacao(grid.Columns()[0]);
    dados.Last();
    QStringList visitados;
    EXPECT_EQ(PercorreMarcados(*marcas,
                               [&visitados](TDataSet &d) {
                                   visitados << d.FieldByName(QStringLiteral("doccod")).AsString();
                               }),
              2);
    EXPECT_EQ(visitados, QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(dados.FieldByName(QStringLiteral("doccod")).AsInteger(), 4);
    EXPECT_EQ(dados.FieldByName(QStringLiteral("check")).AsString().trimmed(), QString());
}

} // namespace

namespace {

constexpr int Barreira = 74010;

// One workstation of the concurrency test, run by it as a child process of this program: on
// the database ORVALEK_ESTACAO_BANCO it waits at the barrier (an advisory lock the parent
// holds), then settles ("baixa") or reverses ("estorno") the document ORVALEK_ESTACAO_DOC
// through TDMDoc and prints "RESULTADO:" followed by "OK" or the refusal.
TEST(DMDocBaixaEstacao, Estacao)
{
    const QByteArray banco = qgetenv("ORVALEK_ESTACAO_BANCO");
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(EmpresaTeste);
    Sessao.CodigoUsuario = Usuario;
    const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
    TMemTable grade;
    CamposGrade(grade);
    Linha(grade, doc, 100);
    {
        TEscopoTransacao espera;
        ExecutaSQL(QStringLiteral("set local lock_timeout = 0"));
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock_shared(:0)"), Variant(Barreira));
        espera.Confirmar();
    }
    QString resultado = QStringLiteral("OK");
    try {
        TDMDoc dm;
        if (qgetenv("ORVALEK_ESTACAO_OPERACAO") == "estorno")
            dm.EstornarBaixas(grade, QStringLiteral("RECEBER"));
        else
            dm.BaixarDocumentos(grade, CaixaBanco, QStringLiteral("RECEBER"), false, false, false);
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    std::printf("RESULTADO:%s\n", resultado.toUtf8().constData());
    std::fflush(stdout);
}

// Two workstations, two processes, the same document at the same moment: the parent holds the
// barrier until both wait at it, then lets them go. One settles, the other is refused by the
// document's number; one movement and one history row. Then both reverse it: one reversal.
TEST_F(DMDocBaixaTest, DuasEstacoesAoMesmoTempo)
{
    const int doc = Documento("LA", 100);
    const auto rodada = [doc](const char *operacao) {
        TDatabase &outra = TestDatabase::OutraEstacao();
        TQuery trava(&outra);
        trava.SQL().SetText(QStringLiteral("select pg_advisory_lock(%1)").arg(Barreira));
        trava.Open();
        QList<QProcess *> estacoes;
        for (int i = 0; i < 2; ++i) {
            auto *p = new QProcess;
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_BANCO"),
                            QString::fromUtf8(TestDatabase::DatabaseName()));
            ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc));
            ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_OPERACAO"),
                            QString::fromLatin1(operacao));
            p->setProcessEnvironment(ambiente);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=DMDocBaixaEstacao.Estacao")});
            estacoes << p;
        }
        // Both wait at the barrier before it opens.
        QDeadlineTimer limite(120000);
        int esperando = 0;
        while (esperando < 2 && !limite.hasExpired()) {
            TQuery q(&outra);
            q.SQL().SetText(QStringLiteral("select count(*) from pg_locks where locktype = "
                                           "'advisory' and objid = %1 and not granted")
                                .arg(Barreira));
            q.Open();
            esperando = q.Fields(0).AsInteger();
            if (esperando < 2)
                QThread::msleep(20);
        }
        EXPECT_EQ(esperando, 2);
        TQuery libera(&outra);
        libera.SQL().SetText(QStringLiteral("select pg_advisory_unlock(%1)").arg(Barreira));
        libera.Open();
        QStringList resultados;
        for (QProcess *p : estacoes) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QString saida = QString::fromUtf8(p->readAllStandardOutput());
            const qsizetype inicio = saida.indexOf(QStringLiteral("RESULTADO:"));
            resultados << (inicio < 0 ? saida
                                      : saida.mid(inicio + 10,
                                                  saida.indexOf(u'\n', inicio) - inicio - 10));
            delete p;
        }
        resultados.sort();
        return resultados;
    };

    EXPECT_EQ(rodada("baixa"),
              QStringList({QStringLiteral("O Documento: N%1 já foi baixado anteriormente").arg(doc),
                           QStringLiteral("OK")}));
    EXPECT_EQ(Estado(doc), QStringLiteral("BA 1 BRC:100.00:2026-03-20"));

    EXPECT_EQ(rodada("estorno"),
              QStringList({QStringLiteral("O Documento: N%1 está com a situação LA e não pode ser "
                                          "estornado.")
                               .arg(doc),
                           QStringLiteral("OK")}));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)),
              QStringLiteral("LA"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvdoccod = :0 and cxmvtcxmvcod = 9403",
                      Variant(doc)),
              1);
}

} // namespace
