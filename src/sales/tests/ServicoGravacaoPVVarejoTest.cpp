// The counter/wholesale order's save against PostgreSQL, without the screen: the checks in their
// order, the served quantities and status by the order's kind, the transaction's writes (history,
// commissions, client, reservation, removed lines), its refusals under the locks, and two
// workstations saving at once.
#include "VendasTestSupport.h"

#include "core/forms/FormMens.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/ui/ScriptedDialogs.h"
#include "sales/GravacaoPVVarejo.h"
#include "testsupport/FixtureVendas.h"

#include <QTemporaryDir>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

constexpr int UsuarioVarejo = 30;

class ServicoGravacaoVarejoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        TFixtureVendas(dbvux()).Monta();
        Sessao.CodigoEmpresa = TFixtureVendas::Empresa;
        Sessao.CodigoUsuario = UsuarioVarejo;
        for (const char *sql :
             {"insert into conf (confempparcod) values (1)",
              "insert into par (parcod, pardes, parsit) values (30, 'OPERADORA ANA', 'A'), (11, "
              "'VENDEDOR DOIS', 'A')",
              "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
              "create sequence if not exists seq_pv1",
              // Commission category 7 of the first product; the seller's rows for it.
              "insert into ce (cecod, cedes, cesigla) values (7, 'GERAL', 'G')",
              "update est set estcecod = 7 where estprocod = 100",
              "insert into crce (crcecrcod, crcececod, crceempparcod, crceperccom, crcepercdesc, "
              "crcepercded, crcepercinter, crcepercmin, crcecarencia) values (1, 7, 1, 3, 1, 0.5, "
              "0, 0, 0)",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
              "(2, 'VENDA CONTABIL', 'S', 'VE', 'C', 'A'), (3, 'CUPOM FISCAL', 'S', 'VE', 'G', "
              "'A')",
              "update opnf set opnfesp = 'CF' where opnfcod = 3"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        for (const char *sql :
             {"delete from pvs", "delete from pvix", "delete from aux_info_est", "delete from pvi",
              "delete from pv",
              "update est set estqtde = 500, estqtderes = 0 where estprocod = 100",
              "update est set estqtde = 200, estqtderes = 0 where estprocod = 101",
              "update est set estqtde = 120, estqtderes = 0 where estprocod = 102",
              "update cli set clibloqauto = 'N', cliultpvcod = null, cli_valorminped = null",
              "update conf set conftravaprodutosemestoque = 'S', conf_critica_deb_cred = 'N', "
              "conf_cli_pvvarejo = null, conf_apel_obrig_pvvarejo = 'N'"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A new order of the fixture's client and seller, cash plan, sale operation "G".
    static TPedidoGravacaoPVVarejo Novo(std::vector<TItemGravacaoPVVarejo> itens)
    {
        TPedidoGravacaoPVVarejo p;
        p.Empresa = TFixtureVendas::Empresa;
        p.Usuario = UsuarioVarejo;
        p.Inserindo = true;
        p.Rca = TFixtureVendas::Vendedor;
        p.Cliente = TFixtureVendas::Cliente;
        p.Plano = TFixtureVendas::PlanoColuna1;
        p.TipoCobranca = TFixtureVendas::TipoCobranca;
        p.Operacao = TFixtureVendas::Operacao;
        p.LivroPreco = TFixtureVendas::Livro;
        p.CnpjCpfCliente = QStringLiteral("12.345.678/0001-90");
        p.DataProgramada = QDateTime::currentDateTime();
        for (const TItemGravacaoPVVarejo &i : itens)
            p.ValorTotal += i.Qtde * i.ValorVenda;
        p.Itens = std::move(itens);
        return p;
    }

    static TItemGravacaoPVVarejo Linha(int produto, int embalagem, double qtde, double valor,
                                       double multiplicador = 1)
    {
        return {produto,
                embalagem,
                qtde,
                multiplicador,
                valor,
                valor,
                QStringLiteral("PRODUTO %1").arg(produto)};
    }

    // The screen's own writes (its header and lines), as its update objects send them inside the
    // save's transaction: a new order's header inserted, the lines written as handed in.
    static std::function<void(TCommandBatch &, int)> Escritas(const TPedidoGravacaoPVVarejo &p)
    {
        return [p](TCommandBatch &lote, int pvcod) {
            if (p.Inserindo)
                lote.Add(
                    QStringLiteral("insert into pv (pvempparcod, pvcod, pvca, pvsta, "
                                   "pvcliparcod, pvparcod, pvrcaaltparcod, pvopnfcod, pvppcod, "
                                   "pvtccod, pvdprog, pvdlanc, pvvt) values (:0, :1, 'BL', 'AA', "
                                   ":2, :3, :4, :5, :6, :7, now(), now(), :8)"),
                    VarArrayOf({p.Empresa, pvcod, p.Cliente, p.Rca, p.RcaAlternativo, p.Operacao,
                                p.Plano, p.TipoCobranca, p.ValorTotal}));
            else
                lote.Add(QStringLiteral("delete from pvi where pvipvempparcod = :0 and pvipvcod = "
                                        ":1"),
                         VarArrayOf({p.Empresa, pvcod}));
            for (const TItemGravacaoPVVarejo &i : p.Itens)
                lote.Add(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                                        "pviuvessegcod, pviuvemult, pviqtde, pviqtdeate, "
                                        "pviqtdeatecar, pvivv, pvivvate, pviprodes) values (:0, "
                                        ":1, :2, :3, :4, :5, 0, 0, :6, :7, :8)"),
                         VarArrayOf({p.Empresa, pvcod, i.Produto, i.Embalagem, i.Multiplicador,
                                     i.Qtde, i.ValorVenda, i.ValorAtendido, i.Descricao}));
        };
    }

    static TResultadoGravacaoPVVarejo Grava(const TPedidoGravacaoPVVarejo &p,
                                            TDatabase *banco = nullptr)
    {
        TServicoGravacaoPVVarejo s(p, banco);
        s.Verificar();
        return s.Gravar(QString(), Escritas(s.Pedido()));
    }

    // The alteration of a stored order as the screen captures it when "&Alterar" takes it.
    static TPedidoGravacaoPVVarejo Alteracao(int pvcod, std::vector<TItemGravacaoPVVarejo> itens)
    {
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = :0 where pvcod = :1"),
                   VarArrayOf({UsuarioVarejo, pvcod}));
        TPedidoGravacaoPVVarejo p = Novo(std::move(itens));
        p.Inserindo = false;
        p.Pedido = pvcod;
        p.StatusAnterior = Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod);
        p.StatusOperacaoAnterior = QStringLiteral("G");
        p.TotalAtendidoAnterior =
            Numero(QStringLiteral("select pvvtate from pv where pvcod = :0"), pvcod);
        auto linhas = AbreConsultaSQL(QStringLiteral("select pviprocod, pviuvessegcod, pviqtde, "
                                                     "pvivv, pviqtdeate, pviuvemult from pvi "
                                                     "where pvipvcod = :0"),
                                      pvcod);
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            RegistraItemPV(p.ItensAnteriores, linhas->Fields(0).AsInteger(),
                           linhas->Fields(1).AsInteger(), linhas->Fields(2).AsFloat(),
                           linhas->Fields(3).AsFloat());
            if (StatusReservaEstoque(p.StatusAnterior))
                RegistraReservaItem(p.Reserva, linhas->Fields(0).AsInteger(),
                                    linhas->Fields(1).AsInteger(), linhas->Fields(4).AsFloat(),
                                    linhas->Fields(5).AsFloat());
        }
        return p;
    }

    static double Reservado(int produto)
    {
        return Numero(QStringLiteral("select estqtderes from est where estprocod = :0 and "
                                     "estempparcod = 1"),
                      produto);
    }

    // What f_tratar_reserva makes of the committed orders.
    static double Recontado(int produto)
    {
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[cast(:0 as integer)])"),
                   produto);
        return Reservado(produto);
    }

    static QStringList Historico(int pvcod)
    {
        QStringList r;
        auto q = AbreConsultaSQL(QStringLiteral("select pvspvsta || ':' || pvsobs || ':' || "
                                                "case when pvsdhf is null then 'aberto' else "
                                                "'fechado' end from pvs where pvspvcod = :0 "
                                                "order by pvscod"),
                                 pvcod);
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0).AsString();
        return r;
    }
};

} // namespace

// The road of a new order by its kind: a budget serves and reserves nothing; an order is served
// from the free stock (cut with the stock lock), reserves it, gets its commissions and updates
// its client; a "C" operation serves everything and reserves nothing; nothing served is "RE".
TEST_F(ServicoGravacaoVarejoTest, NovoPedidoPorTipo)
{
    struct Caso
    {
        const char *nome;
        bool orcamento;
        int operacao;
        double estoque; // of product 100
        const char *status;
        double atendida100, atendida102;
        double reservado100;
        bool comissao, cliente, recusado;
        const char *historico;
    };
    const Caso casos[] = {
        {"orçamento", true, 1, 500, "AP", 0, 0, 0, false, false, false,
         "AP:Pedido Aceito e Pendente:aberto"},
        {"pedido", false, 1, 500, "AA", 3, 2, 3, true, true, false,
         "AA:Pedido Aceito e Aprovado:aberto"},
        {"pedido cortado", false, 1, 2.6, "AA", 2.6, 2, 2.6, true, true, false,
         "AA:Pedido Aceito e Aprovado:aberto"},
        {"operação C", false, 2, 0, "AA", 3, 2, 0, true, true, false,
         "AA:Pedido Aceito e Aprovado:aberto"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update est set estqtde = :0 where estprocod = 100"), c.estoque);
        TPedidoGravacaoPVVarejo p = Novo({Linha(100, 1001, 3, 10), Linha(102, 1021, 2, 5)});
        p.Orcamento = c.orcamento;
        p.Operacao = c.operacao;
        const TResultadoGravacaoPVVarejo r = Grava(p);
        EXPECT_EQ(r.Status, QString::fromLatin1(c.status));
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), r.Pedido),
                  QString::fromLatin1(c.status));
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0 "
                                               "and pviprocod = 100"),
                                r.Pedido),
                         c.atendida100);
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select pviqtdeatecar from pvi where pvipvcod = "
                                               ":0 and pviprocod = 102"),
                                r.Pedido),
                         c.atendida102);
        EXPECT_DOUBLE_EQ(
            Numero(QStringLiteral("select pvvtate from pv where pvcod = :0"), r.Pedido),
            std::round((c.atendida100 * 10 + c.atendida102 * 5) * 100) / 100);
        EXPECT_DOUBLE_EQ(Reservado(100), c.reservado100);
        EXPECT_DOUBLE_EQ(Recontado(100), c.reservado100);
        EXPECT_EQ(Numero(QStringLiteral("select coalesce(pvicrceperccom, -1) from pvi where "
                                        "pvipvcod = :0 and pviprocod = 100"),
                         r.Pedido),
                  c.comissao ? 3 : -1);
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(cast(cliultpvcod as text), '') || "
                                       "coalesce(clibloqauto, '') from cli where cliparcod = 20")),
                  c.cliente ? QString::number(r.Pedido) + QStringLiteral("S")
                            : QStringLiteral("N"));
        EXPECT_EQ(Historico(r.Pedido), QStringList{QString::fromLatin1(c.historico)});
        EXPECT_EQ(r.Recusado, c.recusado);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from aux_info_est")), 0);
        // A new order's code comes from the company's series.
        EXPECT_EQ(Numero(QStringLiteral("select last_value from seq_pv1")), r.Pedido);
    }
}

// No stock for any line (lock on): "RE", its history, and a report that begins "Pedido
// Recusado." and lists every line without the heading block. Without the lock the same order is
// served whole and the excess is traced.
TEST_F(ServicoGravacaoVarejoTest, SemEstoqueRecusadoOuRastreado)
{
    ExecutaSQL(QStringLiteral("update est set estqtde = 0 where estprocod in (100, 102)"));
    const TPedidoGravacaoPVVarejo p = Novo({Linha(100, 1001, 3, 10), Linha(102, 1021, 2, 5)});
    const TResultadoGravacaoPVVarejo r = Grava(p);
    EXPECT_EQ(r.Status, QStringLiteral("RE"));
    EXPECT_TRUE(r.Recusado);
    EXPECT_EQ(Historico(r.Pedido), QStringList{QStringLiteral("RE:Pedido Recusado:aberto")});
    EXPECT_EQ(r.Cortes.Linhas.mid(0, 3),
              QStringList({QString(), QStringLiteral("Pedido Recusado."), QString()}));
    EXPECT_TRUE(r.Cortes.Linhas[3].startsWith(QStringLiteral("100       PRODUTO 100")));
    EXPECT_TRUE(r.Cortes.Linhas[4].startsWith(QStringLiteral("102       PRODUTO 102")));
    EXPECT_TRUE(r.Cortes.Mostra);
    EXPECT_DOUBLE_EQ(Reservado(100), 0);

    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'N'"));
    const TResultadoGravacaoPVVarejo livre = Grava(p);
    EXPECT_EQ(livre.Status, QStringLiteral("AA"));
    EXPECT_DOUBLE_EQ(Reservado(100), 3);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(aux_info, '|' order by aux_info) from "
                                   "aux_info_est")),
              QStringLiteral("Erro: qtde disp = 0 , qtde a ser reservada = 2|Erro: qtde disp = 0 "
                             ", qtde a ser reservada = 3"));
}

// The checks in their order, each with its text and kind; nothing is written by a refusal.
TEST_F(ServicoGravacaoVarejoTest, VerificacoesRecusam)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TPedidoGravacaoPVVarejo &)> prepara;
        const char *texto;
        int tipo;
    };
    const Caso casos[] = {
        {"RCA igual ao alternativo (antes de tudo)",
         [](TPedidoGravacaoPVVarejo &p) {
             p.RcaAlternativo = p.Rca;
             p.Itens.clear();
         },
         "O RCA Principal não pode ser igual ao RCA Alternativo .", MENS_ADVERTENCIA},
        {"sem itens", [](TPedidoGravacaoPVVarejo &p) { p.Itens.clear(); },
         "Um Pedido deve ter ao menos um Item lançado.", MENS_INFORMACAO},
        {"valor mínimo",
         [](TPedidoGravacaoPVVarejo &) {
             ExecutaSQL(QStringLiteral("update cli set cli_valorminped = 1000"));
         },
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , "
         "definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido "
         "atual:1.000,00.",
         MENS_ADVERTENCIA},
        {"programado para ontem",
         [](TPedidoGravacaoPVVarejo &p) {
             p.DataProgramada = QDateTime::currentDateTime().addDays(-1);
         },
         "A data de programação de um pedido deve ser igual ou posterior à data de hoje.",
         MENS_INFORMACAO},
        {"manifesto sem UF", [](TPedidoGravacaoPVVarejo &p) { p.OperacaoManifesto = true; },
         "Na Venda Manifesto deve ser informado a UF.", MENS_INFORMACAO},
        {"apelido do cliente padrão",
         [](TPedidoGravacaoPVVarejo &) {
             ExecutaSQL(QStringLiteral("update conf set conf_cli_pvvarejo = 20, "
                                       "conf_apel_obrig_pvvarejo = 'S'"));
         },
         "É necessário informar o apelido do cliente.", MENS_INFORMACAO},
        {"crédito a prazo",
         [](TPedidoGravacaoPVVarejo &p) { p.Plano = TFixtureVendas::PlanoColuna3; },
         "Valor ultrapassa o limite de crédito disponível.", MENS_ADVERTENCIA},
        {"cliente CPF",
         [](TPedidoGravacaoPVVarejo &p) { p.CnpjCpfCliente = QStringLiteral("123"); },
         "Essa operação de nota fiscal não permite venda para cliente CPF.\r\nEsse pedido não "
         "pode ser gravado nessa situação.\r\nPara mais detalhes consulte a rotina de "
         "manutenção de operação de vendas de mercadoria.",
         MENS_ADVERTENCIA},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        TPedidoGravacaoPVVarejo p = Novo({Linha(100, 1001, 3, 10)});
        c.prepara(p);
        TServicoGravacaoPVVarejo s(p);
        try {
            s.Verificar();
            ADD_FAILURE() << "aceito";
        } catch (const TRecusaGravacaoPVVarejo &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.texto));
            EXPECT_EQ(e.Tipo(), c.tipo);
        }
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv")), 0);
    }
    // A budget skips the order's checks (credit, CPF).
    TPedidoGravacaoPVVarejo orcamento = Novo({Linha(100, 1001, 3, 10)});
    orcamento.Orcamento = true;
    orcamento.Plano = TFixtureVendas::PlanoColuna3;
    orcamento.CnpjCpfCliente = QStringLiteral("123");
    EXPECT_EQ(Grava(orcamento).Status, QStringLiteral("AP"));
}

// An alteration: the order moved by another user is refused under the lock; a line removed is
// logged and its reservation released; served quantities cut to the stock plus what the order
// held; 2,6 of 3 served is no cut in the report; the budget that becomes an order closes its
// pending row.
TEST_F(ServicoGravacaoVarejoTest, Alteracao)
{
    const int pvcod = Grava(Novo({Linha(100, 1001, 3, 10), Linha(102, 1021, 2, 5)})).Pedido;
    ASSERT_DOUBLE_EQ(Reservado(100), 3);

    // Moved meanwhile to a status outside AP/AA/MP: refused, nothing written.
    TPedidoGravacaoPVVarejo p = Alteracao(pvcod, {Linha(100, 1001, 5, 10)});
    TServicoGravacaoPVVarejo movido(p);
    movido.Verificar();
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"), pvcod);
    try {
        movido.Gravar(QString(), {});
        ADD_FAILURE() << "aceito";
    } catch (const TRecusaGravacaoPVVarejo &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Este pedido não mais está disponível para "
                                              "alteração."));
    }
    EXPECT_FALSE(dbvux().InTransaction());
    TServicoGravacaoPVVarejo depois(p);
    EXPECT_THROW(depois.Verificar(), TRecusaGravacaoPVVarejo);
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = :0"), pvcod);

    // Line 102 removed, line 100 raised to 5 with only 2,6 more free: 5,6 would fit, 5 served.
    ExecutaSQL(QStringLiteral("update est set estqtde = 5.6 where estprocod = 100"));
    p = Alteracao(pvcod, {Linha(100, 1001, 5, 10)});
    TResultadoGravacaoPVVarejo r = Grava(p);
    EXPECT_EQ(r.Atendidas, std::vector<double>{5});
    EXPECT_DOUBLE_EQ(Reservado(100), 5);
    EXPECT_DOUBLE_EQ(Reservado(102), 0);
    EXPECT_DOUBLE_EQ(Recontado(100), 5);
    EXPECT_EQ(Texto(QStringLiteral("select pvixprocod || ':' || pvixqtde || ':' || "
                                   "pvixusuparcod from pvix where pvixpvcod = :0"),
                    pvcod),
              QStringLiteral("102:2:30"));
    // An alteration of an approved order writes no history.
    EXPECT_EQ(Historico(pvcod).size(), 1);

    // Raised to 8 with 0,6 free beyond the 5 held: 5,6 served and listed as a cut.
    p = Alteracao(pvcod, {Linha(100, 1001, 8, 10)});
    r = Grava(p);
    EXPECT_DOUBLE_EQ(r.Atendidas[0], 5.6);
    EXPECT_TRUE(r.Cortes.Linhas.join(QLatin1Char('|')).contains(QStringLiteral("100       ")));
    // 5,6 of 6 rounds to 6: no cut listed, only the value served below the total.
    p = Alteracao(pvcod, {Linha(100, 1001, 6, 10)});
    r = Grava(p);
    EXPECT_DOUBLE_EQ(r.Atendidas[0], 5.6);
    EXPECT_FALSE(r.Cortes.Linhas.join(QLatin1Char('|')).contains(QStringLiteral("100       ")));
    EXPECT_EQ(r.Cortes.Linhas.last(),
              QStringLiteral("Valor Atendido :              56,00                    "));
    EXPECT_DOUBLE_EQ(Recontado(100), 5.6);

    // A budget turned into an order: the pending row closed, the approved one opened.
    TPedidoGravacaoPVVarejo orcamento = Novo({Linha(101, 1011, 2, 8)});
    orcamento.Orcamento = true;
    const int orc = Grava(orcamento).Pedido;
    p = Alteracao(orc, {Linha(101, 1011, 2, 8)});
    r = Grava(p);
    EXPECT_EQ(r.Status, QStringLiteral("AA"));
    EXPECT_EQ(Historico(orc), QStringList({QStringLiteral("AP:Pedido Aceito e Pendente:fechado"),
                                           QStringLiteral("AA:Pedido Aceito e Aprovado:aberto")}));
    EXPECT_DOUBLE_EQ(Reservado(101), 2);
}

// A failure inside the transaction rolls everything back: no order, no history, no reservation,
// the series' code kept for the next save, which succeeds once.
TEST_F(ServicoGravacaoVarejoTest, FalhaNaTransacaoNadaGrava)
{
    const TPedidoGravacaoPVVarejo p = Novo({Linha(100, 1001, 3, 10)});
    TServicoGravacaoPVVarejo s(p);
    s.Verificar();
    const auto escritas = Escritas(s.Pedido());
    EXPECT_THROW(s.Gravar(QString(),
                          [&](TCommandBatch &lote, int pvcod) {
                              escritas(lote, pvcod);
                              lote.Add(QStringLiteral("select 1 / 0"));
                          }),
                 Exception);
    EXPECT_FALSE(dbvux().InTransaction());
    for (const char *t : {"pv", "pvi", "pvs"})
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t))), 0);
    EXPECT_DOUBLE_EQ(Reservado(100), 0);
    const TResultadoGravacaoPVVarejo r = s.Gravar(QString(), escritas);
    EXPECT_EQ(r.Pedido, s.Pedido().Pedido);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv")), 1);
    EXPECT_DOUBLE_EQ(Reservado(100), 3);
}

// The round trips do not grow with the lines: the checks in one, the transaction in two.
TEST_F(ServicoGravacaoVarejoTest, ViagensIndependemDasLinhas)
{
    for (int i = 0; i < 50; ++i) {
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (:0, :1) on conflict "
                                  "do nothing"),
                   VarArrayOf({5000 + i, QStringLiteral("PRODUTO %1").arg(5000 + i)}));
        for (const char *sql :
             {"insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uvemult) values (:0, :0, "
              "'P', 'UN', 1) on conflict do nothing",
              "insert into est (estempparcod, estprocod, estqtde, estqtderes) values (1, :0, 100, "
              "0) on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql), 5000 + i);
    }
    std::vector<quint64> viagens;
    for (int linhas : {1, 50}) {
        std::vector<TItemGravacaoPVVarejo> itens;
        for (int i = 0; i < linhas; ++i)
            itens.push_back(Linha(5000 + i, 5000 + i, 1, 2));
        TServicoGravacaoPVVarejo s(Novo(itens));
        s.Verificar();
        const quint64 verificacao = s.Viagens();
        const TResultadoGravacaoPVVarejo r = s.Gravar(QString(), Escritas(s.Pedido()));
        viagens.push_back(verificacao * 100 + s.Viagens());
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0 and "
                                        "pviqtdeate = 1"),
                         r.Pedido),
                  linhas);
    }
    EXPECT_EQ(viagens[0], viagens[1]);
    EXPECT_EQ(viagens[0], 102u);
}

// The fiscal printer's serial number: read from the printer; a printer that does not answer
// refuses with its message.
TEST_F(ServicoGravacaoVarejoTest, NumeroSerieDaImpressora)
{
    QTemporaryDir pasta;
    SimulatedFiscalPrinter ecf(pasta.path());
    ASSERT_EQ(ecf.AbrePorta(), RetornoECF::Ok);
    QString serie;
    EXPECT_TRUE(LeNumeroSerieECF(ecf, serie));
    EXPECT_EQ(serie, QStringLiteral("SIMULADOR00000000001"));

    TPedidoGravacaoPVVarejo p = Novo({Linha(100, 1001, 3, 10)});
    p.Operacao = 3;
    // The workstation's printer, over the same folder.
    SetWorkstationFiscalPrinter(std::make_unique<SimulatedFiscalPrinter>(pasta.path()));
    TServicoGravacaoPVVarejo s(p);
    const TVerificacaoPVVarejo v = s.Verificar();
    SetWorkstationFiscalPrinter(nullptr);
    EXPECT_TRUE(v.CupomFiscal);
    EXPECT_FALSE(v.CupomNFCe);
    EXPECT_TRUE(v.PerguntaCnpjCpf);
    const TResultadoGravacaoPVVarejo r = s.Gravar(serie, Escritas(s.Pedido()));
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(pv_numserieecf, '-') || '|' || "
                                   "coalesce(pvecfnumserie, '-') from pv where pvcod = :0"),
                    r.Pedido),
              QStringLiteral("SIMULADOR00000000001|SIMULADOR00000000001"));

    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    ecf.SetDesligada(true);
    QString outra;
    EXPECT_FALSE(LeNumeroSerieECF(ecf, outra));
    EXPECT_TRUE(outra.isEmpty());
}

// Two workstations: two new orders for the last 5 units (lock on), both checked while 5 were
// free, reserve 5 in all: the second reads the free stock again under its locks and is cut; the
// kept reservation equals the recompute of the committed orders.
TEST_F(ServicoGravacaoVarejoTest, DuasEstacoes)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    ExecutaSQL(QStringLiteral("update est set estqtde = 5 where estprocod = 100"));
    TServicoGravacaoPVVarejo primeira(Novo({Linha(100, 1001, 4, 10)}), &outra);
    primeira.Verificar();
    TServicoGravacaoPVVarejo segunda(Novo({Linha(100, 1001, 4, 10)}));
    EXPECT_EQ(segunda.Verificar().Atendidas, std::vector<double>{4});
    const TResultadoGravacaoPVVarejo r1 = primeira.Gravar(QString(), Escritas(primeira.Pedido()));
    const TResultadoGravacaoPVVarejo r2 = segunda.Gravar(QString(), Escritas(segunda.Pedido()));
    EXPECT_EQ(r1.Atendidas, std::vector<double>{4});
    EXPECT_EQ(r2.Atendidas, std::vector<double>{1});
    EXPECT_TRUE(r2.Cortes.Mostra);
    EXPECT_DOUBLE_EQ(Reservado(100), 5);
    EXPECT_DOUBLE_EQ(Recontado(100), 5);
}

namespace {

// Polls `sql` (a count) on `banco` until it is above 0, at most five seconds.
bool AguardaNoServidor(TDatabase &banco, const QString &sql)
{
    for (int i = 0; i < 500; ++i) {
        TQuery q(&banco);
        q.SQL().SetText(sql);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// A save's relative reservation and a company recompute (f_tratar_reserva) at the same time on
// two workstations lose nothing, whichever holds the stock rows first: the recompute started
// while an alteration's save holds them waits and counts the saved lines; a save started while
// a recompute holds them waits and moves the recomputed figure. The kept reservation equals the
// recompute of the committed orders.
TEST_F(ServicoGravacaoVarejoTest, ReservaRelativaERecontagemAoMesmoTempo)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    const int pvcod = Grava(Novo({Linha(100, 1001, 3, 10)})).Pedido;
    ASSERT_DOUBLE_EQ(Reservado(100), 3);

    // The alteration 3 -> 7 on the other workstation holds the stock rows (its writes pause
    // behind the locks); the recompute here starts then.
    TServicoGravacaoPVVarejo alteracao(Alteracao(pvcod, {Linha(100, 1001, 7, 10)}), &outra);
    alteracao.Verificar();
    const auto escritas = Escritas(alteracao.Pedido());
    QString erro;
    std::thread primeira([&] {
        try {
            alteracao.Gravar(QString(), [&](TCommandBatch &lote, int codigo) {
                lote.Add(QStringLiteral("select pg_sleep(0.5)"));
                escritas(lote, codigo);
            });
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    const bool pausada = AguardaNoServidor(
        dbvux(), QStringLiteral("select count(*) from pg_stat_activity where wait_event = "
                                "'PgSleep' and datname = current_database()"));
    QElapsedTimer relogio;
    relogio.start();
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    const qint64 espera = relogio.elapsed();
    primeira.join();
    EXPECT_TRUE(pausada);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_GE(espera, 300); // held at the stock rows until the save committed
    EXPECT_DOUBLE_EQ(Reservado(100), 7);
    EXPECT_DOUBLE_EQ(Recontado(100), 7);
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0"), pvcod);

    // A recompute holds the stock rows on the other workstation (a figure gone wrong meanwhile,
    // 99, put right by it); a new order of 4 saved here waits for it and adds to its figure.
    ExecutaSQL(QStringLiteral("update est set estqtderes = 99 where estprocod = 100"));
    TServicoGravacaoPVVarejo novo(Novo({Linha(100, 1001, 4, 10)}));
    novo.Verificar();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select f_tratar_reserva(1)"));
    TResultadoGravacaoPVVarejo r;
    erro.clear();
    std::thread segunda([&] {
        try {
            r = novo.Gravar(QString(), Escritas(novo.Pedido()));
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    const bool esperando = AguardaNoServidor(
        outra, QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = "
                              "'Lock' and datname = current_database()"));
    outra.Commit();
    segunda.join();
    EXPECT_TRUE(esperando);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(r.Atendidas, std::vector<double>{4});
    EXPECT_DOUBLE_EQ(Reservado(100), 11);
    EXPECT_DOUBLE_EQ(Recontado(100), 11);
}

// An order left finalised ("FN") when its billing never ran is found again and saved: back to
// "AA" for the billing that follows, its reservation kept (not counted twice).
TEST_F(ServicoGravacaoVarejoTest, PedidoFinalizadoSalvoDeNovo)
{
    const int pvcod = Grava(Novo({Linha(100, 1001, 3, 10)})).Pedido;
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FN' where pvcod = :0"), pvcod);
    TPedidoGravacaoPVVarejo p = Alteracao(pvcod, {Linha(100, 1001, 3, 10)});
    EXPECT_EQ(p.StatusAnterior, QStringLiteral("FN"));
    const TResultadoGravacaoPVVarejo r = Grava(p);
    EXPECT_EQ(r.Status, QStringLiteral("AA"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA"));
    EXPECT_DOUBLE_EQ(Reservado(100), 3);
    EXPECT_DOUBLE_EQ(Recontado(100), 3);
}
