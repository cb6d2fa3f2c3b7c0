// Settling and reversing documents through TDMDoc: the checks, the status read again under
// the document's lock, the one movement of a settlement and the amount a reversal takes back.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "testsupport/TestDatabase.h"

namespace {

constexpr int Usuario = 5401;
constexpr int CaixaLoja = 7401;  // closed up to 2026-03-15
constexpr int CaixaBanco = 7402; // never closed
constexpr int TipoLancaCaixa = 8401;
constexpr int TipoSemCaixa = 8402;

int Inteiro(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsInteger();
}

QString Texto(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsString();
}

class DMDocBaixaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5401, 'CAIXA ANA', "
                 "'52998224725') on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7401, 5001, 'LOJA', "
                 "'A'), (7402, 5001, 'BANCO', 'A') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tclancx) values (8401, 'DINHEIRO', 'S'), (8402, "
                 "'BONIFICACAO', 'N') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        for (const char *sql :
             {"delete from cxmvs", "update doc set doccxmvcod = null", "delete from cxmv",
              "delete from cxf", "delete from cde", "delete from docs", "delete from clicred",
              "delete from rateio_conta", "delete from doc", "delete from tcxmv",
              "update conf set confcontaestornoantecip = null", "delete from conta"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                                  "(9401, 'BAIXA RECEBER', 'BR'), (9402, 'BAIXA PAGAR', 'BP'), "
                                  "(9403, 'ESTORNO', 'EL'), (9404, 'TRANSFERENCIA', 'TR'), "
                                  "(9405, 'EFETIVACAO', 'EF')"));
        ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                                  "values (841, 'ESTORNO BAIXA', 'S'), (842, 'ESTORNO BAIXA', "
                                  "'E'), (843, 'ESTORNO ANTECIPACAO', 'S'), (844, 'VENDAS', 'R')"));
        ExecutaSQL(QStringLiteral("update conf set confcontaestornoantecip = 843 where "
                                  "confempparcod = 5001"));
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7401, '2026-03-15')"));
        grade.AddField(QStringLiteral("doccod"), ftInteger);
        grade.AddField(QStringLiteral("docempparcod"), ftInteger);
        grade.AddField(QStringLiteral("docnum"), ftString, 18);
        grade.AddField(QStringLiteral("docsta"), ftString, 2);
        grade.AddField(QStringLiteral("docv"), ftFloat);
        grade.AddField(QStringLiteral("valor_pag"), ftFloat);
        grade.AddField(QStringLiteral("docdescb"), ftFloat);
        grade.AddField(QStringLiteral("docjurosb"), ftFloat);
        grade.AddField(QStringLiteral("docdpag"), ftDateTime);
        grade.AddField(QStringLiteral("doc_conta_id"), ftInteger);
        grade.AddField(QStringLiteral("doc_cc_id"), ftInteger);
        grade.AddField(QStringLiteral("doctccod"), ftInteger);
        grade.AddField(QStringLiteral("docbancod"), ftInteger);
        grade.AddField(QStringLiteral("docag"), ftString, 10);
        grade.AddField(QStringLiteral("doccc"), ftString, 10);
        grade.AddField(QStringLiteral("docobs"), ftString, 254);
        grade.AddField(QStringLiteral("doc_notafiscal"), ftString, 20);
        grade.AddField(QStringLiteral("pardes"), ftString, 40);
        grade.AddField(QStringLiteral("dtconciliacao"), ftDateTime);
        grade.Open();
    }

    // A document straight into the tables, with its history.
    static int Documento(const char *status, double valor, int tipoCobranca = TipoLancaCaixa,
                         const QStringList &historico = {})
    {
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docnum, doc_notafiscal, doctccod, docdonocxcod) values (:0, "
                                  "5001, 'CRC', :1, :2, :3, '4455', :4, 99)"),
                   VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)), Variant(valor),
                               Variant(QStringLiteral("N%1").arg(doc)), Variant(tipoCobranca)}));
        int minuto = 0;
        for (const QString &s : historico)
            ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, timestamp "
                                      "'2026-03-01 08:00' + :2 * interval '1 minute', 5401)"),
                       VarArrayOf({Variant(doc), Variant(s), Variant(minuto++)}));
        return doc;
    }

    // One row of the settlement grid.
    void Linha(int doc, double valorPago, double desconto = 0, double juros = 0,
               int tipoCobranca = TipoLancaCaixa, const QDate &pagamento = QDate(2026, 3, 20))
    {
        grade.Append();
        const auto define = [this](const char *nome, const Variant &v) {
            grade.FieldByName(QString::fromLatin1(nome)).SetValue(v);
        };
        define("doccod", Variant(doc));
        define("docempparcod", Variant(EmpresaTeste));
        define("docnum", Variant(QStringLiteral("N%1").arg(doc)));
        define("docsta", Variant(Texto("select docsta from doc where doccod = :0", Variant(doc))));
        define("docv",
               Variant(Texto("select docv from doc where doccod = :0", Variant(doc)).toDouble()));
        define("valor_pag", Variant(valorPago));
        define("docdescb", Variant(desconto));
        define("docjurosb", Variant(juros));
        define("docdpag", Variant(QDateTime(pagamento, QTime(10, 0))));
        define("doc_conta_id", Variant(844));
        define("doctccod", Variant(tipoCobranca));
        define("pardes", Variant(QStringLiteral("CLIENTE")));
        define("dtconciliacao", Variant(QDateTime(pagamento, QTime(10, 0))));
        grade.Post();
    }

    // The document's status, its "BA" history rows, and its live movements (type:value:date).
    static QString Estado(int doc)
    {
        return Texto(QStringLiteral(
                         "select d.docsta || ' ' || (select count(*) from docs where docsdoccod = "
                         "d.doccod and docsdocsta = 'BA') || ' ' || coalesce((select "
                         "string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
                         "m.cxmv_d_conc || coalesce(':L' || m.cxmv_legado, ''), ',' order by "
                         "m.cxmvcod) from cxmv m join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod "
                         "where m.cxmvdoccod = d.doccod), '-') from doc d where d.doccod = :0"),
                     Variant(doc));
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
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod in (:0, :1) and docdonocxcod = 99 "
                      "and doc_cart_codigo = 1",
                      VarArrayOf({Variant(antecipado), Variant(custodia)})),
              2);
    EXPECT_EQ(Estado(semCaixa), QStringLiteral("BA 1 -"));
}

// Under the lock the status is read again: a document another station settled or deleted after
// the grid was filled stops the whole run, and nothing of it is written.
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
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcxcod = 7401 where cxmvdoccod = :0"),
               Variant(fechado));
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
    NovoMovimento(doc, 9405, 80, "2026-03-16");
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
