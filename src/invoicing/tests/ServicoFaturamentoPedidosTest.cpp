// The billing run of orders and loadings (TServicoFaturamentoPedidos) against PostgreSQL: its
// checks, the per-order validation log, the all-or-nothing transaction, the loadings it makes,
// and two workstations billing at once.
#include "FaturamentoPedidoTestSupport.h"

#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ServicoCarregamento.h"
#include "sales/ServicoGravacaoPV.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <thread>

using namespace faturamento_teste;

namespace {

constexpr int BarreiraCarregamento = 74021;

class ServicoFaturamentoTest : public FaturamentoPedidoTest
{
public:
    static TDadosFaturamento Dados()
    {
        TDadosFaturamento d;
        d.Empresa = Empresa;
        d.Funcionario = Usuario;
        d.Emissao = DataHoraServidor().date();
        d.Saida = d.Emissao;
        d.HoraSaida = QTime(8, 30);
        return d;
    }

    // The loading-by-order screen's save of one order, on `banco` (the shared connection when
    // null); its loading's code.
    static int Carrega(int pedido, TDatabase *banco = nullptr)
    {
        TDadosCarregamento d;
        d.Empresa = Empresa;
        d.Cadastro = DataHoraServidor();
        return TServicoCarregamento::MontarCarregamento(d, {pedido}, banco).Codigo;
    }

protected:
    void SetUp() override
    {
        FaturamentoPedidoTest::SetUp();
        for (const char *sql :
             {"delete from cars", "delete from car", "delete from doc where doccod >= 7900",
              "update conf set confcarregpvsta = 'F', conf_valida_pv_nfe = 'N' where "
              "confempparcod = 7001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The run's log and its answer to the questions asked (recorded).
    QStringList log, perguntas;
    bool resposta = true;

    TServicoFaturamentoPedidos Servico(TDatabase *banco = nullptr)
    {
        TServicoFaturamentoPedidos s(Dados(), banco);
        s.Registra = [this](const QString &l) { log << l; };
        s.Pergunta = [this](const QString &p) {
            perguntas << p;
            return resposta;
        };
        return s;
    }

    // Every order loaded whole (as the desk save leaves an order it cuts for loading).
    static void Carregados()
    {
        ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = pviqtdeate"));
        ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = pvvltotalate"));
    }

    static int NotasDe(int pvcod)
    {
        return Inteiro(QStringLiteral("select count(*) from nf where nfpvcod = :0"), pvcod);
    }
};

} // namespace

// The four date rules against the server's date: departure today and issue yesterday pass,
// five days between issue and departure pass, six fail.
TEST_F(ServicoFaturamentoTest, RegrasDasDatas)
{
    const QDate hoje(2024, 3, 1);
    const struct
    {
        int emissao, saida;
        const char *erro;
    } casos[] = {
        {-1, 0, ""},
        {0, 5, ""},
        {0, 6, "A data de Saída não pode ser cinco dias a mais do que data de Emissão."},
        {0, -1, "A data de saída não pode ser anterior à data atual."},
        {-2, 0, "A data de emissão não pode ser anterior à data de ontem."},
        {1, 0, "A data de Saída não pode ser anterior à data de Emissão."},
    };
    for (const auto &c : casos) {
        QString erro;
        try {
            TServicoFaturamentoPedidos::ConfereDatas(hoje, hoje.addDays(c.emissao),
                                                     hoje.addDays(c.saida));
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, QString::fromUtf8(c.erro)) << c.emissao << "/" << c.saida;
    }
}

// Three marked orders, the second refused by the validation: its messages logged, the first
// and third billed and committed, one line per invoice. An empty mark list and a generic bank
// slip without "Boleto" are refused before anything is written.
TEST_F(ServicoFaturamentoTest, SegundoPedidoRecusadoOsOutrosFaturados)
{
    Pedido(930, {{10, emb10[0], 1, 2, 5}});
    Pedido(931, {{11, emb11[0], 1, 1, 5}});
    Pedido(932, {{12, emb12[0], 1, 3, 5}});
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 931"));
    EXPECT_THROW(
        {
            try {
                Servico().FaturarPedidos({});
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Selecione pelo menos um pedido para ser faturado."));
                throw;
            }
        },
        Exception);

    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (7202, 'BOLETO', "
                              "'BO') on conflict (tccod) do update set tctdoc = 'BO', tcban = "
                              "null"));
    ExecutaSQL(QStringLiteral("update pv set pvtccod = 7202 where pvcod = 932"));
    EXPECT_THROW(Servico().FaturarPedidos({930, 931, 932}), TExcecaoBoleto);
    ExecutaSQL(QStringLiteral("update pv set pvtccod = 7201 where pvcod = 932"));

    TServicoFaturamentoPedidos s = Servico();
    int resultados = 0;
    s.MostraResultado = [&resultados] { ++resultados; };
    const TResultadoFaturamento r = s.FaturarPedidos({930, 931, 932});
    EXPECT_EQ(r.Notas, 2);
    EXPECT_EQ(resultados, 1);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(log, (QStringList{QStringLiteral("Nota Fiscal: 101 - Nota fiscal 101/1 gerada."),
                                QStringLiteral("Pedido já faturado."),
                                QStringLiteral("Nota Fiscal: 102 - Nota fiscal 102/1 gerada.")}));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfpvcod || ':' || nfnum, ',' order by "
                                   "nfnum) from nf")),
              QStringLiteral("930:101,932:102"));
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
}

// A client with overdue titles: the question names the client, asked before the transaction;
// No aborts with nothing written. A billing answered 0 on the third order undoes the whole run.
TEST_F(ServicoFaturamentoTest, AtrasoRecusadoOuFalhaNaoDeixamNada)
{
    Pedido(933, {{10, emb10[0], 1, 2, 5}});
    Pedido(934, {{11, emb11[0], 1, 1, 5}});
    Pedido(935, {{12, emb12[0], 1, 1, 5}});
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, docsta, docdvenc, "
                              "docdevparcod, docv) values (7900, 7001, 'LA', now() - interval "
                              "'10 days', 7002, 10)"));
    resposta = false;
    EXPECT_THROW(Servico().FaturarPedidos({933, 934, 935}), EAbort);
    EXPECT_EQ(perguntas.value(0), QStringLiteral("O cliente: CLIENTE FATURAMENTO cliente possui "
                                                 "títulos em atraso, deseja continuar?"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);
    EXPECT_FALSE(dbvux().InTransaction());

    // The invoice of the third order is refused inside the billing function (answered 0).
    resposta = true;
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_recusa_nf() returns trigger language plpgsql as $$ "
        "begin if new.nfpvcod = 935 then raise exception 'recusada pelo teste'; end if; return "
        "new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_recusa_nf before insert on nf for each row "
                              "execute function f_teste_recusa_nf()"));
    try {
        Servico().FaturarPedidos({933, 934, 935});
        ADD_FAILURE() << "faturamento aceito";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro no Faturamento do Pedido: 935 - ")))
            << e.Message().toStdString();
    }
    ExecutaSQL(QStringLiteral("drop trigger teste_recusa_nf on nf"));
    ExecutaSQL(QStringLiteral("drop function f_teste_recusa_nf()"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvsta, ',' order by pvcod) from pv")),
              QStringLiteral("AA,AA,AA"));
    EXPECT_EQ(UltimoNumero(), 100);
}

// confcarregpvsta 'A': every billed order gets its own new loading "MT", numbered from the
// company's series one after the other; the derived order of an order with a price index joins
// its source's loading and is billed too. Its orders billed, each loading leaves the loadings
// to bill: "FT", with its history row.
TEST_F(ServicoFaturamentoTest, CarregamentoPorPedidoEDerivado)
{
    ExecutaSQL(QStringLiteral("update conf set confcarregpvsta = 'A' where confempparcod = 7001"));
    Pedido(936, {{10, emb10[0], 1, 2, 5}});
    Pedido(937, {{11, emb11[0], 1, 2, 10}});
    Carregados();
    ExecutaSQL(QStringLiteral("update pv set pvindice = 0.5 where pvcod = 937"));
    const TResultadoFaturamento r = Servico().FaturarPedidos({936, 937});
    ASSERT_EQ(r.Carregamentos.size(), 2);
    EXPECT_EQ(r.Notas, 3);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(carsta || ':' || caracao || ':' || carobs, "
                                   "',' order by carnum) from car")),
              QStringLiteral("FT: INSERT - FATURAMENTO DE PEDIDO.:CLIENTEFATURAMENTO - "
                             "CARREGAMENTO VIA FATURAMENTO DE PEDIDO.,"
                             "FT: INSERT - FATURAMENTO DE PEDIDO.:CLIENTEFATURAMENTO - "
                             "CARREGAMENTO VIA FATURAMENTO DE PEDIDO."));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(carscarsta || ':' || carsobs || ':' || "
                                   "(carsdhf is null), ',' order by carscarcod) from cars")),
              QStringLiteral("FT:Carregamento faturado.:true,FT:Carregamento faturado.:true"));
    EXPECT_EQ(Inteiro(QStringLiteral("select max(carnum) - min(carnum) from car")), 1);
    EXPECT_EQ(log.value(0),
              QStringLiteral("Carregamento: %1 gerado com sucesso.").arg(r.Carregamentos[0]));
    // the derived order: in the second loading, billed
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvcarcod || ':' || pvsta, ',' order by "
                                   "pvcod) from pv where pvcod = 937 or pvrefpvcod = 937")),
              QStringLiteral("%1:FT,%1:FT").arg(r.Carregamentos[1]));
}

// A loading billed whole: validation messages on one order bill nothing (logged); once
// cleared, every order and the derived one are billed; without a carrier the question, No
// refusing with its text.
TEST_F(ServicoFaturamentoTest, CarregamentoInteiro)
{
    Pedido(938, {{10, emb10[0], 1, 2, 5}});
    Pedido(939, {{11, emb11[0], 1, 2, 10}});
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (7901, "
                              "7001, 'MT')"));
    // (the billing function bills orders "AA" and "MP" only)
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 7901 where pvcod in (938, 939)"));
    Carregados();
    resposta = false;
    try {
        Servico().FaturarCarregamento(7901);
        ADD_FAILURE() << "sem transportadora aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe a transportadora para continuar."));
    }
    EXPECT_EQ(perguntas.value(0), QStringLiteral("Esse faturamento não tem uma transportadora, "
                                                 "deseja continuar mesmo assim?"));
    resposta = true;
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 939"));
    TResultadoFaturamento r = Servico().FaturarCarregamento(7901);
    EXPECT_TRUE(r.Validacao);
    EXPECT_EQ(log, QStringList{QStringLiteral("Pedido já faturado.")});
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = 7901")),
              QStringLiteral("MT"));

    log.clear();
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA', pvindice = 0.5 where pvcod = 939"));
    r = Servico().FaturarCarregamento(7901);
    EXPECT_FALSE(r.Validacao);
    EXPECT_EQ(r.Notas, 3);
    EXPECT_EQ(NotasDe(938) + NotasDe(939), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pv where pvcarcod = 7901 and pvsta = "
                                     "'FT'")),
              3);
    // Billed whole: no longer a loading to bill.
    EXPECT_EQ(Texto(QStringLiteral("select carsta || ' ' || (select string_agg(carscarsta, ',') "
                                   "from cars where carscarcod = carcod) from car where carcod = "
                                   "7901")),
              QStringLiteral("FT FT"));
}

// Two workstations billing overlapping marked sets in opposite orders while a third saves a
// desk order on a shared product: each order invoiced once, numbers distinct, no deadlock;
// the orders the first run billed are logged "Pedido já faturado." by the second. Then a run
// making loadings and a counter loading of the same company at once: numbers consecutive, none
// twice.
TEST_F(ServicoFaturamentoTest, DuasEstacoesETerceiraGravando)
{
    for (int p = 940; p < 946; ++p)
        Pedido(p, {{10, emb10[0], 1, 1, 5}, {11, emb11[0], 1, 1, 5}});
    const QList<int> conjuntos[2] = {{940, 941, 942, 943}, {945, 944, 943, 942}};
    QStringList logs[2];
    std::string erros[3];
    std::thread estacoes[3];
    const TDadosFaturamento dados = Dados();
    for (int e = 0; e < 2; ++e)
        estacoes[e] = std::thread([e, &conjuntos, &logs, &erros, dados] {
            try {
                auto db = OutraConexao(20000);
                TServicoFaturamentoPedidos s(dados, db.get());
                s.Registra = [&logs, e](const QString &l) { logs[e] << l; };
                s.FaturarPedidos(conjuntos[e]);
            } catch (const Exception &x) {
                erros[e] = x.Message().toStdString();
            }
        });
    estacoes[2] =
        std::thread([&erros, uve = emb10[0]] { erros[2] = GravaPedidosBalcao(950, uve); });
    for (auto &t : estacoes)
        t.join();
    for (const std::string &erro : erros)
        EXPECT_EQ(erro, std::string());
    const QStringList todas = logs[0] + logs[1];
    EXPECT_EQ(todas.count(QStringLiteral("Pedido já faturado.")), 2)
        << todas.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum::text, ',' order by nfnum) from nf")),
              QStringLiteral("101,102,103,104,105,106"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(distinct nfpvcod) from nf")), 6);

    // loadings of one company drawn at once by a billing run and a counter loading
    ExecutaSQL(QStringLiteral("update conf set confcarregpvsta = 'A' where confempparcod = 7001"));
    for (int p = 960; p < 967; ++p)
        Pedido(p, {{12, emb12[0], 1, 1, 5}});
    Carregados();
    std::string erroRun;
    std::thread run([&erroRun, dados] {
        try {
            auto db = OutraConexao(20000);
            TServicoFaturamentoPedidos s(dados, db.get());
            s.FaturarPedidos({960, 961, 962, 963});
        } catch (const Exception &x) {
            erroRun = x.Message().toStdString();
        }
    });
    // One counter loading per order (an order that has one keeps it).
    for (int i = 0; i < 3; ++i)
        TServicoGravacaoPV::CriaCarregamentoBalcao(964 + i, Empresa);
    run.join();
    EXPECT_EQ(erroRun, std::string());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car")), 7);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(distinct carnum) from car")), 7);
    EXPECT_EQ(Inteiro(QStringLiteral("select max(carnum) - min(carnum) from car")), 6);
}

// An order put on a loading after the billing screen read its list of free orders: billed from
// that list, under the order's lock, it is refused with its text and left on its loading,
// whether the billing makes loadings or not; nothing is invoiced and no loading is made.
TEST_F(ServicoFaturamentoTest, PedidoQueEntrouEmCarregamentoDepoisDaLista)
{
    int pedido = 947;
    for (const char *modo : {"A", "F"}) {
        ExecutaSQL(QStringLiteral("update conf set confcarregpvsta = :0 where confempparcod = "
                                  "7001"),
                   QString::fromLatin1(modo));
        Pedido(pedido, {{10, emb10[0], 1, 2, 5}});
        Carregados();
        const int carregamento = Carrega(pedido);
        log.clear();
        const TResultadoFaturamento r = Servico().FaturarPedidos({pedido});
        EXPECT_EQ(r.Notas, 0) << modo;
        EXPECT_TRUE(r.Carregamentos.isEmpty()) << modo;
        EXPECT_EQ(log, QStringList{QStringLiteral("Pedido %1: entrou no carregamento %2 depois "
                                                  "que a lista de pedidos foi lida; fature-o "
                                                  "pelo carregamento.")
                                       .arg(pedido)
                                       .arg(carregamento)})
            << modo;
        EXPECT_EQ(Texto(QStringLiteral("select pvcarcod || ':' || pvsta from pv where pvcod = :0"),
                        pedido),
                  QStringLiteral("%1:MT").arg(carregamento));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car")), 1) << modo;
        EXPECT_EQ(NotasDe(pedido), 0);
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = null where pvcod = :0"), pedido);
        ExecutaSQL(QStringLiteral("delete from car"));
        ++pedido;
    }
    EXPECT_FALSE(dbvux().InTransaction());
}

namespace {

// One workstation of the loading-against-billing test, run by it as a child process: on the
// parent's database it waits at the barrier, then either saves a loading of the order
// ORVALEK_ESTACAO_PEDIDO ("carregamento") or bills it from the list read before
// ("faturamento"), and prints what happened.
TEST(CarregamentoContraFaturamentoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    FaturamentoTest::ConectaEstacao(banco);
    const int pedido = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO");
    const bool carrega = qgetenv("ORVALEK_ESTACAO_PAPEL") == "carregamento";
    const TDadosFaturamento dados = ServicoFaturamentoTest::Dados();
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraCarregamento);
    QString resultado;
    try {
        if (carrega) {
            resultado = QStringLiteral("carregou %1").arg(ServicoFaturamentoTest::Carrega(pedido));
        } else {
            QStringList log;
            TServicoFaturamentoPedidos s(dados);
            s.Registra = [&log](const QString &l) { log << l; };
            const TResultadoFaturamento r = s.FaturarPedidos({pedido});
            resultado = QStringLiteral("faturou %1|").arg(r.Notas) + log.join(QLatin1Char('|'));
        }
    } catch (const Exception &e) {
        resultado = QStringLiteral("recusou|") + e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

} // namespace

// Two workstations (two processes) at the same moment: one saves a loading of an order, the
// other bills it from a list read while it was free, the billing making loadings of its own.
// Whichever goes first, the order ends on exactly one loading, billed or loaded, and no loading
// is left "MT" without orders.
TEST_F(ServicoFaturamentoTest, DuasEstacoesCarregamentoEFaturamento)
{
    ExecutaSQL(QStringLiteral("update conf set confcarregpvsta = 'A' where confempparcod = 7001"));
    // the company's loading series exists before the stations draw from it
    ExecutaSQL(QStringLiteral("select f_proximo_carnum(7001)"));
    for (int pedido = 970; pedido < 976; ++pedido) {
        Pedido(pedido, {{10, emb10[0], 1, 1, 5}});
        Carregados();
        const auto papel = [pedido](const char *p) {
            return QMap<QString, QString>{
                {QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pedido)},
                {QStringLiteral("ORVALEK_ESTACAO_PAPEL"), QString::fromLatin1(p)},
                {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)}};
        };
        const QStringList r = estacoes_teste::RodaEstacoes(
            QStringLiteral("CarregamentoContraFaturamentoEstacao.Estacao"), BarreiraCarregamento,
            {papel("carregamento"), papel("faturamento")});
        ASSERT_EQ(r.size(), 2);
        const bool carregou = r[0].startsWith(QStringLiteral("carregou "));
        const QString estado = Texto(
            QStringLiteral("select pvsta || ':' || (select count(*) from car where carcod = "
                           "pvcarcod) || ':' || (select count(*) from nf where nfpvcod = pvcod) "
                           "from pv where pvcod = :0"),
            pedido);
        if (carregou) {
            EXPECT_EQ(r[1], QStringLiteral("faturou 0|Pedido %1: entrou no carregamento %2 "
                                           "depois que a lista de pedidos foi lida; fature-o "
                                           "pelo carregamento.")
                                .arg(pedido)
                                .arg(r[0].mid(9)));
            EXPECT_EQ(estado, QStringLiteral("MT:1:0"));
        } else {
            EXPECT_EQ(r[0], QStringLiteral("recusou|Pedidos não mais disponíveis para o "
                                           "carregamento: %1")
                                .arg(pedido));
            EXPECT_TRUE(r[1].startsWith(QStringLiteral("faturou 1|"))) << r[1].toStdString();
            EXPECT_EQ(estado, QStringLiteral("FT:1:1"));
        }
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car where carsta = 'MT' and not "
                                         "exists (select 1 from pv where pvcarcod = carcod)")),
                  0)
            << r.join(QLatin1Char(';')).toStdString();
    }
}
