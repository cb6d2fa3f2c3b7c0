#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/rules/ServicosFinanceiros.h"
#include "finance/receivables/RegistroFinanceiro.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/DateUtils.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

constexpr int UsuarioEfetivacao = 5301;
constexpr int ClienteEfetivacao = 5302;
constexpr int CaixaEfetivacao = 7201; // closed up to 2026-03-15

using teste::Inteiro;
using teste::Numero;
using teste::Texto;

class ServicoEfetivacaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5302, 'CLIENTE', "
                 "'11144477735'), (5301, 'USUARIO', null) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7201, 5001, "
                 "'CAIXA LOJA', 'A') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioEfetivacao;
        ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7201"));
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7201, '2026-03-14'), (5001, 7201, '2026-03-15')"));
    }
};

} // namespace

TEST_F(ServicoEfetivacaoTest, ClosedRegisterRefusesWithBothDates)
{
    const QList<std::tuple<int, QDateTime, QString>> casos = {
        {CaixaEfetivacao, MakeDateTime(QDate(2026, 3, 15), QTime(23, 0)),
         QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo "
                        "Fechamento:15/03/2026\r\nData Lançamento  :15/03/2026")},
        {CaixaEfetivacao, MakeDateTime(QDate(2026, 3, 2), QTime(8, 0)),
         QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo "
                        "Fechamento:15/03/2026\r\nData Lançamento  :02/03/2026")},
        {CaixaEfetivacao, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QString()},
        {0, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QStringLiteral("Informe o Caixa.")},
    };
    for (const auto &[caixa, data, mensagem] : casos) {
        SCOPED_TRACE(data.toString().toStdString());
        // The closing day comes from core's rule, read once (not read again for the message).
        const quint64 antes = dbvux().RoundTrips();
        try {
            VerificaCaixaFechado(caixa, data);
            EXPECT_TRUE(mensagem.isEmpty());
        } catch (const TExcecaoCaixaFechado &e) {
            EXPECT_EQ(e.Message(), mensagem);
            EXPECT_EQ(e.DataUltimoFechamento().date(), QDate(2026, 3, 15));
            EXPECT_EQ(e.DataLancamento(), data);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
        EXPECT_EQ(dbvux().RoundTrips() - antes, caixa > 0 ? 1u : 0u);
    }
}

TEST_F(ServicoEfetivacaoTest, KindFromItsText)
{
    const QList<std::tuple<QString, bool, int>> casos = {
        {"NF", true, 0}, {"se", true, 1}, {"Ct", true, 2}, {"NFE", false, 0}, {"", false, 0},
    };
    for (const auto &[texto, achou, tipo] : casos) {
        bool encontrado = !achou;
        EXPECT_EQ(static_cast<int>(RetornaTipoEfetivacao(encontrado, texto)), tipo)
            << texto.toStdString();
        EXPECT_EQ(encontrado, achou) << texto.toStdString();
    }
}

TEST_F(ServicoEfetivacaoTest, OriginMarkedWhenItsLastOpenInstalmentIsEffectivated)
{
    struct Caso
    {
        int tipo;
        const char *origem;
        const char *colunaConta;
        const char *consulta;
    };
    const QList<Caso> casos = {
        {0, "insert into nf (nfempparcod, nfparcod) values (5001, 5302) returning nfcod",
         "cprnfcod", "select coalesce(nfefetusuparcod, 0) from nf where nfcod = :0"},
        {1, "insert into serv (servempparcod) values (5001) returning servcod", "cprservcod",
         "select coalesce(servefetusuparcod, 0) from serv where servcod = :0"},
        {2, "insert into cte (cteempparcod) values (5001) returning ctecod", "cprctecod",
         "select coalesce(cteefetusuparcod, 0) from cte where ctecod = :0"},
    };
    const QDateTime data = MakeDateTime(QDate(2026, 3, 20), QTime(10, 0));
    int conta = 900;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.colunaConta);
        const int origem = Inteiro(QString::fromLatin1(caso.origem));
        // Two accounts of the origin, one instalment each, both open.
        const int primeira = ++conta;
        const int segunda = ++conta;
        for (int c : {primeira, segunda}) {
            ExecutaSQL(
                QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, ") +
                    QString::fromLatin1(caso.colunaConta) +
                    QStringLiteral(") values (5001, :0, 'CRC', 5302, :1)"),
                VarArrayOf({Variant(c), Variant(origem)}));
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta) values (5001, :0, 1, 50, 'A')"),
                       Variant(c));
        }
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"),
                   Variant(primeira));
        TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(caso.tipo, primeira, EmpresaTeste,
                                                             data);
        EXPECT_EQ(Inteiro(QString::fromLatin1(caso.consulta), Variant(origem)), 0);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"),
                   Variant(segunda));
        TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(caso.tipo, segunda, EmpresaTeste,
                                                             data);
        EXPECT_EQ(Inteiro(QString::fromLatin1(caso.consulta), Variant(origem)), UsuarioEfetivacao);
    }
    for (int tipo : {3, -1}) {
        try {
            TServicoMarcarComoEfetivada::Marcar(tipo, 1, data);
            ADD_FAILURE() << tipo;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
        }
    }
}

namespace {

// A grid of instalments as the callers show it: every row ticked.
void Grade(TMemTable &g, int conta, int parcelas, int tipoCobranca)
{
    g.AddField(QStringLiteral("check"), ftString, 1);
    g.AddField(QStringLiteral("cprpgcprempparcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcprcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgtccod"), ftInteger, 0);
    g.Open();
    for (int i = 1; i <= parcelas; ++i) {
        g.Append();
        g.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        g.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(EmpresaTeste);
        g.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(conta);
        g.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(i);
        g.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(tipoCobranca);
        g.Post();
    }
}

} // namespace

TEST_F(ServicoEfetivacaoTest, EffectivationByCollectionType)
{
    ExecutaSQL(QStringLiteral("delete from cxmvs where cxmvscxmvcod in (select cxmvcod from cxmv "
                              "where cxmvcxcod = 7201)"));
    ExecutaSQL(QStringLiteral("delete from cxmv where cxmvcxcod = 7201"));
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7201"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                              "'EFETIVACAO', 'EF') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (601, 'CARTEIRA', 'N', 'N', 'N'), (602, 'CANCELA', 'N', "
                              "'S', 'N'), (603, 'DINHEIRO', 'S', 'N', 'S'), (604, 'DEPOSITO', "
                              "'S', 'N', 'N') on conflict do nothing"));
    struct Caso
    {
        int modo;
        int tipoCobranca;
        QString historico; // of each document
        int movimentos;
    };
    const QList<Caso> casos = {
        {1, 601, "LA", 0},    {1, 602, "LA,EX", 0}, {1, 603, "LA,BA", 2},
        {1, 604, "LA,BA", 0}, {0, 602, "LA,EX", 0}, {0, 603, "LA", 0},
    };
    int conta = 950;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.modo).arg(caso.tipoCobranca).toStdString());
        const int nf =
            Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                   "5302) returning nfcod"));
        ++conta;
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprnfcod, cprdocnum) values (5001, :0, 'CRC', 5302, :1, 77)"),
                   VarArrayOf({Variant(conta), Variant(nf)}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgsta, cprpgtccod) values (5001, :0, 1, 40, 'A', "
                                  ":1), (5001, :0, 2, 60, 'A', :1)"),
                   VarArrayOf({Variant(conta), Variant(caso.tipoCobranca)}));
        TMemTable grade;
        Grade(grade, conta, 2, caso.tipoCobranca);
        TServicoEfetivacaoComContas servico(0);
        if (caso.modo == 1)
            servico.EfetivarPorTipoCobranca(CaixaEfetivacao, 0, grade);
        else
            servico.EfetivarSemRegrasCobranca(CaixaEfetivacao, 0, grade);
        EXPECT_EQ(RetornaValorSQL("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg "
                                  "where cprpgcprcod = :0",
                                  Variant(conta))
                      .AsString(),
                  QStringLiteral("EE"));
        EXPECT_EQ(Inteiro("select count(distinct cdedoccod) from cde where cdecprpgcprcod = :0",
                          Variant(conta)),
                  2);
        EXPECT_EQ(
            Inteiro("select count(*) from cde join doc on doccod = cdedoccod where "
                    "cdecprpgcprcod = :0 and (select string_agg(docsdocsta, ',' order by "
                    "docsd, docsdocsta = 'LA' desc) from docs where docsdoccod = doccod) = :1 "
                    "and docsta = right(:1, 2) and doc_notafiscal = '77' and doccarcod is null",
                    VarArrayOf({Variant(conta), Variant(caso.historico)})),
            2);
        EXPECT_EQ(
            Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod join doc on "
                    "doccod = cxmvdoccod and doccxmvcod = cxmvcod where cdecprpgcprcod = :0 "
                    "and cxmvsta = 'B' and cxmvcxcod = 7201 and cxmvtcxmvcod = 9201",
                    Variant(conta)),
            caso.movimentos);
        EXPECT_EQ(Inteiro("select count(*) from nf where nfcod = :0 and nfefetusuparcod = 5301",
                          Variant(nf)),
                  1);
        // A second run over the instalments, effectivated now, is refused and creates nothing.
        EXPECT_THROW(servico.EfetivarPorTipoCobranca(CaixaEfetivacao, 0, grade), Exception);
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = :0", Variant(conta)), 2);
    }
}

TEST_F(ServicoEfetivacaoTest, EffectivationRefusalsWriteNothing)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (605, 'DINHEIRO', 'S', 'N', 'S') on conflict do nothing"));
    const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                          "5302) returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprnfcod) values (5001, 990, 'CRC', 5302, :0)"),
               Variant(nf));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod) values (5001, 990, 1, 40, 'A', 605), "
                              "(5001, 990, 2, 60, 'X', 605)"));
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int caixa;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"cancelled instalment", "", CaixaEfetivacao, "A parcela 2 da conta 990 está cancelada."},
        {"no register", "", 0, "Informe o Caixa para Efetivação"},
        {"pending return credit", "update nf set nfvlcreddevol = 1234.5 where nfcod = %1",
         CaixaEfetivacao,
         "É necessário primeiramente fazer o desdobramento da devolução.\r\nValor Dev.:1.234,50"},
        {"closed today",
         "update nf set nfvlcreddevol = 0 where nfcod = %1; insert into cxf "
         "(cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, 7201, current_date)",
         CaixaEfetivacao, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (*caso.preparo)
            for (const QString &sql : QString::fromUtf8(caso.preparo).split(QLatin1Char(';')))
                ExecutaSQL(QString(sql).replace(QStringLiteral("%1"), QString::number(nf)));
        TMemTable grade;
        Grade(grade, 990, 2, 605);
        TServicoEfetivacaoComContas servico(0);
        try {
            servico.EfetivarPorTipoCobranca(caso.caixa, 0, grade);
            ADD_FAILURE() << "no exception";
        } catch (const TExcecaoCaixaFechado &e) {
            EXPECT_EQ(e.DataLancamento().date(), QDate::currentDate());
            EXPECT_EQ(e.DataUltimoFechamento().date(), QDate::currentDate());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
        }
        EXPECT_FALSE(grade.Filtered());
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 990"), 0);
        EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 990 and cprpgsta = 'E'"),
                  0);
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

TEST_F(ServicoEfetivacaoTest, TwoStationsEffectivatingTheSameInstalment)
{
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                              "'EFETIVACAO', 'EF') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (606, 'DINHEIRO', 'S', 'N', 'S') on conflict do nothing"));
    const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                          "5302) returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprnfcod) values (5001, 995, 'CRC', 5302, :0)"),
               Variant(nf));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod) values (5001, 995, 1, 80, 'A', 606)"));

    const int docAntes = Inteiro(QStringLiteral("select coalesce(max(doccod), 0) from doc"));
    const int mvAntes = Inteiro(QStringLiteral("select coalesce(max(cxmvcod), 0) from cxmv"));
    // The other cashier's effectivation holds the instalment and writes its document, link and
    // movement and marks the invoice; it commits while this station's run waits for the instalment.
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("begin"));
    outra.Execute(QStringLiteral("select 1 from cprpg where cprpgcprempparcod = 5001 and "
                                 "cprpgcprcod = 995 and cprpgcod = 1 for update"));
    outra.Execute(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv) "
                                 "values (nextval('seq_doc'), 5001, 'CRC', 'BA', 80)"));
    outra.Execute(QStringLiteral("insert into cde values (5001, 995, 1, currval('seq_doc'))"));
    outra.Execute(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                 "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                 "cxmvdoccod) values (nextval('seq_cxmv'), 5001, 9201, 'B', 'C', "
                                 "7201, now(), current_date, 80, currval('seq_doc'))"));
    outra.Execute(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = 995"));
    outra.Execute(QStringLiteral("update nf set nfefetusuparcod = 5301, nfefetdt = now() where "
                                 "nfcod = ") +
                  QString::number(nf));
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.Execute(QStringLiteral("commit"));
    });
    TMemTable grade;
    Grade(grade, 995, 1, 606);
    QElapsedTimer relogio;
    relogio.start();
    // This cashier is told the other station did it; nothing of this run is written.
    QString mensagem;
    try {
        TServicoEfetivacaoComContas(0).EfetivarPorTipoCobranca(CaixaEfetivacao, 0, grade);
    } catch (const Exception &e) {
        mensagem = e.Message();
    } catch (...) {
        confirma.join();
        throw;
    }
    const qint64 espera = relogio.elapsed();
    confirma.join();
    EXPECT_GE(espera, 400); // it did wait for the other station
    EXPECT_EQ(mensagem, QStringLiteral("A parcela 1 da conta 995 já foi efetivada por outra "
                                       "estação."));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 995"), 1);
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod > :0", Variant(docAntes)), 1);
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvcod > :0", Variant(mvAntes)), 1);
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 995 and cprpgsta = 'E'"), 1);
    EXPECT_EQ(
        Inteiro("select count(*) from nf where nfcod = :0 and nfefetusuparcod = 5301", Variant(nf)),
        1);
}

namespace {

// The renegotiation's fixture: collection types (cash that settles and posts, a portfolio type
// that stays open, a return credit "DC"), the "EF" movement type, an account and cost centre.
struct TRenegociacao
{
    int conta = 0;      // conta_id of the titles
    int centro = 0;     // cc_id
    int contaTroco = 0; // conf.confcontatroco
};

TRenegociacao PreparaRenegociacao()
{
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7201"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                              "'EFETIVACAO', 'EF') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, "
                              "tctdoc) values (611, 'DINHEIRO', 'S', 'N', 'S', 'DI'), (612, "
                              "'CARTEIRA', 'N', 'N', 'N', 'CA'), (613, 'CRED. DEVOLUCAO', 'S', "
                              "'N', 'N', 'DC') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (5302) on conflict do nothing"));
    // Read back when a second test of the program prepared them already.
    const auto registro = [](const char *existente, const char *novo) {
        const int codigo = Inteiro(QString::fromLatin1(existente));
        return codigo > 0 ? codigo : Inteiro(QString::fromLatin1(novo));
    };
    TRenegociacao r;
    r.conta = registro("select coalesce(max(conta_id), 0) from conta where conta_codigo = '3.01'",
                       "insert into conta (conta_codigo, conta_descricao, conta_tipo) values "
                       "('3.01', 'VENDAS', 'E') returning conta_id");
    r.contaTroco =
        registro("select coalesce(max(conta_id), 0) from conta where conta_codigo = '9.30'",
                 "insert into conta (conta_codigo, conta_descricao, conta_tipo) values ('9.30', "
                 "'TROCO', 'S') returning conta_id");
    r.centro = registro("select coalesce(max(cc_id), 0) from centro_custo where cc_codigo = '1.1'",
                        "insert into centro_custo (cc_codigo, cc_descricao, cc_nivel) values "
                        "('1.1', 'LOJA', 3) returning cc_id");
    return r;
}

// A receivable of invoice `nf` with instalments of `valores`, all open.
void Titulo(const TRenegociacao &r, int conta, int nf, const QList<double> &valores)
{
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprnfcod, cprdevparcod, cpr_conta_id, cpr_cc_id) values (5001, :0, "
                              "'CRC', 5302, :1, 5302, :2, :3)"),
               VarArrayOf({Variant(conta), Variant(nf), Variant(r.conta), Variant(r.centro)}));
    for (int i = 0; i < valores.size(); ++i)
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgsta, cprpgtccod) values (5001, :0, :1, :2, 'A', "
                                  "612)"),
                   VarArrayOf({Variant(conta), Variant(i + 1), Variant(valores[i])}));
}

// The instalments grid, every row ticked, with its values.
void GradeValores(TMemTable &g, int conta, const QList<double> &valores)
{
    g.AddField(QStringLiteral("check"), ftString, 1);
    g.AddField(QStringLiteral("cprpgcprempparcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcprcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgv"), ftFloat, 0);
    g.Open();
    for (int i = 0; i < valores.size(); ++i) {
        g.Append();
        g.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        g.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(EmpresaTeste);
        g.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(conta);
        g.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(i + 1);
        g.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(valores[i]);
        g.Post();
    }
    g.First();
}

// A typed document: collection type, value, discount, change, credit given, credit used.
struct TDocDigitado
{
    int tc;
    double docv;
    double desc = 0;
    double troco = 0;
    double lanc = 0;
    double bai = 0;
};

void Documentos(TMemTable &d, const TRenegociacao &r, const QList<TDocDigitado> &docs)
{
    d.AddField(QStringLiteral("docdvenc"), ftDateTime, 0);
    for (const char *inteiro : {"doctccod", "docdevparcod", "doc_conta_id", "doc_cc_id"})
        d.AddField(QString::fromLatin1(inteiro), ftInteger, 0);
    for (const char *valor : {"docv", "docdesc", "doctroco", "doclanccredcli", "docbaicredcli"})
        d.AddField(QString::fromLatin1(valor), ftFloat, 0);
    d.AddField(QStringLiteral("docnum"), ftString, 18);
    d.Open();
    for (const TDocDigitado &doc : docs) {
        d.Append();
        d.FieldByName(QStringLiteral("docdvenc"))
            .SetAsDateTime(MakeDateTime(QDate(2026, 12, 20), QTime(0, 0)));
        d.FieldByName(QStringLiteral("doctccod")).SetAsInteger(doc.tc);
        d.FieldByName(QStringLiteral("docdevparcod")).SetAsInteger(ClienteEfetivacao);
        d.FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(r.conta);
        d.FieldByName(QStringLiteral("doc_cc_id")).SetAsInteger(r.centro);
        d.FieldByName(QStringLiteral("docv")).SetAsFloat(doc.docv);
        d.FieldByName(QStringLiteral("docdesc")).SetAsFloat(doc.desc);
        d.FieldByName(QStringLiteral("doctroco")).SetAsFloat(doc.troco);
        d.FieldByName(QStringLiteral("doclanccredcli")).SetAsFloat(doc.lanc);
        d.FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(doc.bai);
        d.FieldByName(QStringLiteral("docnum")).SetAsString(QStringLiteral("123"));
        d.Post();
    }
}

} // namespace

TEST_F(ServicoEfetivacaoTest, RenegotiationTotalsCreditsChangeAndReturnCredit)
{
    RegistrarServicosContasReceber();
    const TRenegociacao r = PreparaRenegociacao();
    struct Caso
    {
        const char *nome;
        QList<TDocDigitado> docs;
        int carregamento = 0;
        double creditoCliente = 0;
        double creditoDevolucao = 0;
        bool contaTroco = true;
        const char *parcelaEfetivada = ""; // instalment already "E"
        QString mensagem;                  // empty: passes
        double clicredDepois = 0;
        int movimentosD = 0; // change on the change account
        int movimentosC = 0; // settled cash
        double devolucaoDepois = 0;
    };
    const QString somas = QStringLiteral("Soma total das parcelas não confere com a soma total dos "
                                         "documentos.Soma Títulos a Efetivar: 100,00\r\nSoma "
                                         "Documentos        : ");
    const QList<Caso> casos = {
        {"discount", {{611, 90, 10}}, 0, 0, 0, true, "", QString(), 0, 0, 1, 0},
        {"credit given", {{612, 105, 0, 0, 5}}, 0, 0, 0, true, "", QString(), 5, 0, 0, 0},
        {"change not counted", {{611, 100, 0, 5}}, 0, 0, 0, true, "", somas + "95,00", 0, 0, 0, 0},
        {"change", {{611, 105, 0, 5}}, 0, 0, 0, true, "", QString(), 0, 1, 1, 0},
        {"credit used", {{612, 90, 0, 0, 0, 10}}, 0, 10, 0, true, "", QString(), 0, 0, 0, 0},
        {"credit used above the balance",
         {{612, 80, 0, 0, 0, 20}},
         0,
         10,
         0,
         true,
         "",
         "Crédito insuficiente para esse cliente.",
         10,
         0,
         0,
         0},
        {"return credit", {{611, 70}, {613, 30}}, 0, 0, 50, true, "", QString(), 0, 0, 1, 20},
        {"return credit above the invoice's",
         {{611, 60}, {613, 40}},
         0,
         0,
         30,
         true,
         "",
         "Crédito de devolução insuficiente para essa nota.\r\nValor Dev.:30,00",
         0,
         0,
         0,
         30},
        {"loading below 0",
         {{611, 100}},
         -1,
         0,
         0,
         true,
         "",
         "Informe o Carregamento da Efetivação",
         0,
         0,
         0,
         0},
        {"failure after the first document (no change account)",
         {{612, 50}, {611, 55, 0, 5}},
         0,
         0,
         0,
         false,
         "",
         "Informe a conta de troco na configuração da empresa.",
         0,
         0,
         0,
         0},
        {"instalment effectivated meanwhile",
         {{611, 100}},
         0,
         0,
         0,
         true,
         "2",
         QString("A parcela 2 da conta %1 já foi efetivada."),
         0,
         0,
         0,
         0},
    };
    int conta = 1100;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++conta;
        ExecutaSQL(QStringLiteral("update cli set clicred = :0 where cliparcod = 5302"),
                   Variant(caso.creditoCliente));
        ExecutaSQL(QStringLiteral("update conf set confcontatroco = :0 where confempparcod = 5001"),
                   caso.contaTroco ? Variant(r.contaTroco) : Variant::Null());
        const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, "
                                              "nfvlcreddevol) values (5001, 5302, :0) returning "
                                              "nfcod"),
                               Variant(caso.creditoDevolucao));
        Titulo(r, conta, nf, {60, 40});
        if (*caso.parcelaEfetivada)
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0 and "
                                      "cprpgcod = :1"),
                       VarArrayOf({Variant(conta),
                                   Variant(QString::fromLatin1(caso.parcelaEfetivada).toInt())}));
        const int ledger = Inteiro(QStringLiteral("select count(*) from clicred"));
        TMemTable parcelas;
        GradeValores(parcelas, conta, {60, 40});
        TMemTable documentos;
        Documentos(documentos, r, caso.docs);
        const QString esperado =
            caso.mensagem.contains(QLatin1String("%1")) ? caso.mensagem.arg(conta) : caso.mensagem;
        try {
            ServicosFinanceiros().EfetivarComRenegociacao(0, CaixaEfetivacao, caso.carregamento,
                                                          documentos, parcelas);
            EXPECT_TRUE(esperado.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), esperado);
        }
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_FALSE(parcelas.Filtered());
        EXPECT_NEAR(Numero("select clicred from cli where cliparcod = 5302"),
                    esperado.isEmpty() ? caso.clicredDepois : caso.creditoCliente, 0.001);
        EXPECT_NEAR(Numero("select nfvlcreddevol from nf where nfcod = :0", Variant(nf)),
                    esperado.isEmpty() ? caso.devolucaoDepois : caso.creditoDevolucao, 0.001);
        const int docs = esperado.isEmpty() ? int(caso.docs.size()) : 0;
        // Every document linked to both instalments; nothing of a refused run.
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = :0", Variant(conta)),
                  docs * 2);
        EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = :0 and cprpgsta = 'E'",
                          Variant(conta)),
                  esperado.isEmpty() ? 2 : (*caso.parcelaEfetivada ? 1 : 0));
        EXPECT_EQ(Inteiro("select count(*) - :0 from clicred", Variant(ledger)),
                  esperado.isEmpty() ? int(caso.docs[0].lanc > 0) + int(caso.docs[0].bai > 0) : 0);
        EXPECT_EQ(Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod and "
                          "cdecprpgcod = 1 where cdecprpgcprcod = :0 and cxmvtipo = 'D' and "
                          "cxmv_conta_id = :1 and cxmvcxcod = 7201 and cxmvtcxmvcod = 9201",
                          VarArrayOf({Variant(conta), Variant(r.contaTroco)})),
                  caso.movimentosD);
        EXPECT_EQ(Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod and "
                          "cdecprpgcod = 1 where cdecprpgcprcod = :0 and cxmvtipo = 'C' and "
                          "cxmv_conta_id = :1",
                          VarArrayOf({Variant(conta), Variant(r.conta)})),
                  caso.movimentosC);
        if (!esperado.isEmpty())
            continue;
        // Loading 0 is no loading; a settled document keeps "LA" then "BA".
        EXPECT_EQ(Inteiro("select count(*) from doc join cde on cdedoccod = doccod and "
                          "cdecprpgcod = 1 where cdecprpgcprcod = :0 and doccarcod is null and "
                          "doc_cx_ef = 7201 and docefetusuparcod = 5301 and docsta = case "
                          "doctccod when 612 then 'LA' else 'BA' end and (select "
                          "string_agg(docsdocsta, ',' order by docsdocsta = 'LA' desc) from docs "
                          "where docsdoccod = doccod) = case docsta when 'LA' then 'LA' else "
                          "'LA,BA' end",
                          Variant(conta)),
                  docs);
        EXPECT_EQ(Inteiro("select count(*) from nf where nfcod = :0 and nfefetusuparcod = 5301",
                          Variant(nf)),
                  1);
    }
}

namespace {

constexpr int BarreiraEfetivacao = 74104;

} // namespace

// One workstation of the concurrency test, run by it as a child process: on the database
// ORVALEK_ESTACAO_BANCO it renegotiates the one instalment of 100 of account
// ORVALEK_ESTACAO_CONTA with a document using ORVALEK_ESTACAO_CREDITO of the client's credit,
// released from the barrier, and prints "RESULTADO:" followed by "OK" or the refusal.
TEST(RenegociacaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, UsuarioEfetivacao);
    const int conta = qgetenv("ORVALEK_ESTACAO_CONTA").toInt();
    const double credito = qgetenv("ORVALEK_ESTACAO_CREDITO").toDouble();
    TRenegociacao r;
    r.conta = qgetenv("ORVALEK_ESTACAO_CONTA_ID").toInt();
    r.centro = qgetenv("ORVALEK_ESTACAO_CC").toInt();
    QString resultado = QStringLiteral("OK");
    try {
        TMemTable parcelas;
        GradeValores(parcelas, conta, {100});
        TMemTable documentos;
        Documentos(documentos, r, {{612, 100 - credito, 0, 0, 0, credito}});
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraEfetivacao);
        TServicoEfetivacaoComContas(0).EfetivarComRenegociacao(CaixaEfetivacao, 0, parcelas,
                                                               documentos);
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations renegotiating the same instalment: one receipt, the other refused with
// nothing written. Then two instalments and both stations using the client's last 30 of
// credit: one is refused.
TEST_F(ServicoEfetivacaoTest, TwoStationsRenegotiating)
{
    const TRenegociacao r = PreparaRenegociacao();
    const auto ambiente = [&r](int conta, const char *credito) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_CONTA"), QString::number(conta)},
            {QStringLiteral("ORVALEK_ESTACAO_CREDITO"), QString::fromLatin1(credito)},
            {QStringLiteral("ORVALEK_ESTACAO_CONTA_ID"), QString::number(r.conta)},
            {QStringLiteral("ORVALEK_ESTACAO_CC"), QString::number(r.centro)}};
    };
    const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                          "5302) returning nfcod"));
    Titulo(r, 1201, nf, {100});
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("RenegociacaoEstacao.Estacao"), BarreiraEfetivacao,
        {ambiente(1201, "0"), ambiente(1201, "0")});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("A parcela 1 da conta 1201 já foi efetivada."));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 1201"), 1);

    ExecutaSQL(QStringLiteral("update cli set clicred = 30 where cliparcod = 5302"));
    const int ledger = Inteiro(QStringLiteral("select count(*) from clicred"));
    Titulo(r, 1202, nf, {100});
    Titulo(r, 1203, nf, {100});
    resultados = estacoes_teste::RodaEstacoes(QStringLiteral("RenegociacaoEstacao.Estacao"),
                                              BarreiraEfetivacao,
                                              {ambiente(1202, "30"), ambiente(1203, "30")});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("Crédito insuficiente para esse cliente."));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Texto(QStringLiteral("select clicred || ' ' || (select count(*) - :0 from clicred) "
                                   "from cli where cliparcod = 5302"),
                    Variant(ledger)),
              QStringLiteral("0.00 1"));
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod in (1202, 1203)"), 1);
}
