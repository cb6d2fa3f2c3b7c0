// The attendance save of the customer-service screen, without the screen: client, telesales
// order, status history, attended quantities, reservation, commissions and visit in one
// transaction; the checks and their texts; the cut report; two workstations at once.
#include "testsupport/QtPrinters.h"

#include "crm/apoio/ServicoGravarAtendimento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/PedidoApoio.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <string>

namespace {

constexpr int Prospect = 21;
constexpr int Inativo = 22;
constexpr int SemNotas = 23;
// An operation that the fixture's other cases don't use. It is given permission to sell to a CPF
// in AprovadoSemEstoqueFicaRecusado, so that the order gets past check 6.
constexpr int OperacaoGC = 9002;

// The outcome of a save: the refusal's text (empty when it saved) and its result.
struct Desfecho
{
    QString Recusa;
    TResultadoAtendimento R;
};

// Runs the save in the order it needs: build, Verificar, then Gravar. A refusal in either step
// becomes text, and R keeps its initial values. EAbort is caught first, so a save that was given
// up gets its own marker and not a message. Exceptions of other kinds are not caught and fail the
// test.
Desfecho Grava(const TDadosAtendimento &d)
{
    Desfecho x;
    try {
        TServicoGravarAtendimento s(d);
        s.Verificar();
        x.R = s.Gravar();
    } catch (const EAbort &) {
        x.Recusa = QStringLiteral("(abandonado)");
    } catch (const Exception &e) {
        x.Recusa = e.Message();
    }
    return x;
}

// Valor is the list price and Venda the price sold at; any difference between them is the line's
// discount. Qtde counts packages and mult the units in each. The description matters only to the
// cut report, so it may stay empty elsewhere.
TLinhaAtendimento Linha(int produto, int embalagem, double qtde, double valor, double venda,
                        double mult = 1, const QString &descricao = QString())
{
    TLinhaAtendimento l;
    l.Produto = produto;
    l.Embalagem = embalagem;
    l.Qtde = qtde;
    l.Valor = valor;
    l.Venda = venda;
    l.Multiplicador = mult;
    l.Descricao = descricao;
    return l;
}

// Adds up quantity times sale price. The data carry the total as a separate field, so ValorTotal
// must be set from here again after any change to the lines.
double Total(const TDadosAtendimento &d)
{
    double t = 0;
    for (const TLinhaAtendimento &l : d.Linhas)
        t += l.Qtde * l.Venda;
    return t;
}

// The visits' fixture (clients 20, the prospect 21, the inactive 22, 23 without invoices) with
// the second sales area and client group, commission rules of the seller's category for the
// first product and the collection type, and the order series of the company.
class ServicoGravarAtendimentoTest : public ConsultaVisitasTest
{
protected:
    // The base suite has to come first, since the statements here update its clients, invoices and
    // stock. The second sales area doubles as the sign that all of this was already done, so a
    // later run changes nothing.
    static void SetUpTestSuite()
    {
        ConsultaVisitasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from area_venda where av_codigo = 2")))
            return;
        // The class 5 is inserted before the stock row refers to it. The commission rules added
        // here, 3.5 and 1.5 for the class and 2.25 for the collection type, are the numbers that
        // AprovadoReservaEGravaComissoes expects on the order's lines.
        for (const char *sql : {
                 "insert into area_venda (av_codigo, av_descricao) values (2, 'CLIENTES')",
                 "insert into conf (confempparcod) select 1 where not exists (select 1 from conf "
                 "where confempparcod = 1)",
                 "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values "
                 "(1, 'NOVOS', 'NV'), (2, 'ATIVOS', 'AT')",
                 "update cli set cli_cg_codigo = 1 where cliparcod = 21",
                 "create sequence if not exists seq_pv1",
                 "update nf set nfdemi = nfdlan",
                 "update par set parcnpjcpf = '12345678000195' where parcod in (20, 21, 22, 23)",
                 "insert into ce (cecod, cedes, cesigla) values (5, 'GERAL', 'G')",
                 "update est set estcecod = 5 where estprocod = 100",
                 "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom, "
                 "crcepercdesc) values (1, 1, 5, 3.5, 1.5)",
                 "insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom) values "
                 "(1, 1, 1, 2.25)",
                 "insert into canal_atendimento (ca_cod, ca_des, ca_dt_vinc_inicio) values "
                 "(3, 'TELEFONE', date '2026-01-01')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The saves commit their own transactions, so what a case wrote is removed here at the start
    // of the next one. Orders 700 and 701 and the visits up to 100 belong to the fixture and stay.
    // The rows that refer to orders go before the orders themselves.
    void SetUp() override
    {
        ConsultaVisitasTest::SetUp();
        Sessao.CodigoUsuario = F::Vendedor;
        // The orders and visits of the cases before, with what they reserved.
        for (const char *sql : {"delete from pvix", "delete from pvs",
                                "delete from pvi where pvipvcod not in "
                                "(700, 701)",
                                "delete from pv where pvcod not in (700, 701)",
                                "delete from visitas where visitas_cod > 100"})
            ExecutaSQL(QString::fromUtf8(sql));
        Reinicia();
    }

    // The stock, the configuration and the clients as the cases start from.
    static void Reinicia()
    {
        // Puts the limits back to values that let an ordinary order through: ample stock and
        // credit, minimums at zero, optional checks off. A case then switches on just the check it
        // is about. Client 22 becomes inactive again, because a save reactivates him.
        for (const char *sql : {
                 "update est set estqtde = 500, estqtderes = 0, estqtdebloq = 0",
                 "update conf set conf_emi_msg_pp_dife = 'N', confpercdescpv = 0, "
                 "conf_usavalminped_desk = 'N', conf_critica_deb_cred = 'N', conf_perc_fat_cpf "
                 "= 0",
                 "update rca set rcamargempedido = 0",
                 "update cli set clilim = 100000, clidespbol = 0, cli_valorminbol = 0, "
                 "cli_valorminped = 0",
                 "update par set parsit = 'I' where parcod = 22",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // A new attendance of client 20 with one line of two units at 20,00.
    static TDadosAtendimento Dados(const QString &situacao = QStringLiteral("NC"))
    {
        // The starting point is an order that passes the checks, so a test changes one thing and
        // knows what caused the outcome. List and sale price are equal, which means no discount,
        // and the total is 2 × 20 = 40.
        TDadosAtendimento d;
        d.Empresa = F::Empresa;
        d.Usuario = F::Vendedor;
        d.TipoAtendimento = QStringLiteral("A");
        d.StatusVisita = TStatusVisita::Realizada;
        d.Visita.Texto = QStringLiteral("LIGACAO");
        d.Cliente = F::Cliente;
        d.Situacao = situacao;
        d.Rca = F::Vendedor;
        d.Operacao = F::Operacao;
        d.TipoCobranca = F::TipoCobranca;
        d.Plano = F::PlanoColuna1;
        d.LivroPreco = F::Livro;
        d.CanalAtendimento = 3;
        d.CnpjCpfCliente = QStringLiteral("12345678000195");
        d.Linhas = {Linha(F::ProdutoST, 1001, 2, 20, 20, 1, QStringLiteral("ARROZ"))};
        d.ValorTotal = Total(d);
        return d;
    }

    // The stored order put into alteration as the screen holds it.
    static TDadosAtendimento Alteracao(int pvcod, const TDadosAtendimento &base)
    {
        // The base must be the data last saved for this order, because the previous items are
        // taken from its lines. Status and attended total are read from the database, since the
        // save itself may have decided them.
        TDadosAtendimento d = base;
        d.Inserindo = false;
        d.Pedido = pvcod;
        d.StatusAnterior = Texto("select pvsta from pv where pvcod = :0", pvcod);
        d.TotalAtendidoAnterior = Numero("select pvvtate from pv where pvcod = :0", pvcod);
        for (const TLinhaAtendimento &l : base.Linhas)
            RegistraItemPV(d.ItensAnteriores, l.Produto, l.Embalagem, l.Qtde, l.Venda);
        // Only an order whose status reserves stock has something to give back. What it holds is
        // the attended quantity stored on the line, which may be less than what was ordered.
        if (StatusReservaEstoque(d.StatusAnterior))
            for (const TLinhaAtendimento &l : base.Linhas)
                RegistraReservaItem(
                    d.Reserva, l.Produto, l.Embalagem,
                    Numero("select pviqtdeate from pvi where pvipvcod = :0 and pviprocod = :1",
                           VarArrayOf({pvcod, l.Produto})),
                    l.Multiplicador);
        // An altered order doesn't have to bring a visit: the type and status that a new
        // attendance must define are left blank here, and the save still accepts it.
        d.StatusVisita.reset();
        d.TipoAtendimento.clear();
        return d;
    }

    // These three helpers read the first value of a query straight from the database, so the tests
    // check what was stored and not what the service reports. The second argument may be left out
    // when the SQL has no parameters.
    static QString Texto(const char *sql, const Variant &v = Variant())
    {
        return RetornaValorSQL(QString::fromUtf8(sql), v).AsString();
    }
    static double Numero(const char *sql, const Variant &v = Variant())
    {
        return RetornaValorSQL(QString::fromUtf8(sql), v).AsFloat();
    }
    static int Contagem(const char *sql, const Variant &v = Variant())
    {
        return RetornaValorSQL(QString::fromUtf8(sql), v).AsInteger();
    }

    // What a refused save must leave as it was.
    static QString Rastro()
    {
        // A short text of what a save could have changed, taken before and after it and compared.
        // The number of orders must stay in first place, because AtendimentoSemItens reads it from
        // there. The areas are ordered by client, so the same data give the same text.
        return PrimeiraColunaSQL(
            "select concat_ws('/', (select count(*) from pv), (select count(*) from pvi), "
            "(select count(*) from pvs), (select count(*) from visitas), (select "
            "sum(estqtderes) from est), (select parsit from par where parcod = 22), (select "
            "string_agg(cli_av_codigo::text, ',' order by cliparcod) from cli))");
    }

    // The order's history, "status:text:aberto|fechado" in order.
    static QString Historico(int pvcod)
    {
        // A period without an end date is the open one. The rows are joined in the order of their
        // codes, so the text also shows in what sequence they were written.
        return RetornaValorSQL(
                   QStringLiteral("select string_agg(pvspvsta || ':' || pvsobs || ':' || case "
                                  "when pvsdhf is null then 'aberto' else 'fechado' end, ',' "
                                  "order by pvscod) from pvs where pvspvcod = :0"),
                   pvcod)
            .AsString();
    }

    static double Reserva(int produto = F::ProdutoST)
    {
        return Numero("select estqtderes from est where estprocod = :0 and estempparcod = 1",
                      produto);
    }

    // est.estqtderes against the recount of the orders.
    static void ConfereRecontagem()
    {
        // The text is read first because the function rewrites the reserved quantities in place.
        // If they are the same afterwards, what the saves kept by adding and subtracting equals a
        // count made from the orders.
        const QString antes = PrimeiraColunaSQL(
            "select string_agg(estprocod || '=' || estqtderes, ',' order by estprocod) from est "
            "where estempparcod = 1");
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100, 101, 102])"));
        EXPECT_EQ(antes, PrimeiraColunaSQL("select string_agg(estprocod || '=' || estqtderes, "
                                           "',' order by estprocod) from est where estempparcod "
                                           "= 1"));
    }
};

// Without lines: the client and the visit are saved and no order is written; a header that
// says there is an order is refused.
TEST_F(ServicoGravarAtendimentoTest, AtendimentoSemItens)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TDadosAtendimento &)> muda;
        QString recusa;
    };
    const Caso casos[] = {
        {"cabeçalho vazio", [](TDadosAtendimento &) {}, QString()},
        {"tipo de cobrança", [](TDadosAtendimento &d) { d.TipoCobranca = F::TipoCobranca; },
         QStringLiteral("Informe os Itens do Pedido")},
        {"plano", [](TDadosAtendimento &d) { d.Plano = F::PlanoColuna1; },
         QStringLiteral("Informe os Itens do Pedido")},
        {"pedido do cliente", [](TDadosAtendimento &d) { d.PedidoCliente = QStringLiteral("X1"); },
         QStringLiteral("Informe os Itens do Pedido")},
        {"sem cliente", [](TDadosAtendimento &d) { d.Cliente = 0; },
         QStringLiteral("Escolha um Cliente.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TDadosAtendimento d = Dados();
        // Set before the case's own change, so that the case without a client can still clear it.
        // The inactive client is used because his reactivation shows that the client step ran.
        d.Cliente = Inativo;
        d.Linhas.clear();
        d.TipoCobranca = d.Plano = d.Operacao = d.Rca = 0;
        d.ValorTotal = 0;
        c.muda(d);
        const QString antes = Rastro();
        const int visitas = Contagem("select count(*) from visitas where visitas_cliparcod = 22");
        const Desfecho x = Grava(d);
        EXPECT_EQ(x.Recusa, c.recusa);
        // A refused case must leave the trace as it was, the reactivation included; the checks
        // below apply to the accepted case.
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(Rastro(), antes);
            continue;
        }
        EXPECT_FALSE(x.R.GravouPedido);
        EXPECT_FALSE(x.R.MostraSucesso);
        EXPECT_EQ(Contagem("select count(*) from pv"), antes.section('/', 0, 0).toInt());
        // The inactive client active again, his visit recorded as performed.
        EXPECT_EQ(Texto("select parsit from par where parcod = 22"), QStringLiteral("A"));
        EXPECT_EQ(Contagem("select count(*) from visitas where visitas_cliparcod = 22 and "
                           "visitas_data_realizacao is not null and "
                           "coalesce(visitas_cod_pedido, 0) = 0"),
                  1);
        EXPECT_EQ(Contagem("select count(*) from visitas where visitas_cliparcod = 22"),
                  visitas + 1);
        // Takes the recorded visit away again, so the next case starts without it.
        ExecutaSQL(QStringLiteral("delete from visitas where visitas_cod > 100"));
    }
}

// The save's steps and the checks before the order row, each refusing with its text and
// leaving nothing written (the visit included).
TEST_F(ServicoGravarAtendimentoTest, RecusasNaoGravamNada)
{
    // An approved order that is already stored. Case 3 tries to alter it, and case 9 tries to use
    // its remote code again.
    const int estocado = Grava(Dados(QStringLiteral("AA"))).R.Pedido;
    ASSERT_GT(estocado, 0);
    ExecutaSQL(QStringLiteral("update pv set pvcodrem = 'R-77' where pvcod = :0"), estocado);
    struct Caso
    {
        const char *nome;
        std::function<void(TDadosAtendimento &)> muda;
        // May hold several statements separated by "; ", which are run one by one. An undo
        // statement is needed just for tables that Reinicia doesn't restore, such as the operation
        // and the stored order.
        const char *sql; // put back after the case
        const char *desfaz;
        QString recusa;
    };
    // Some of the limits in numbers: the order is worth 40, which as one instalment is below the
    // 100 needed for a boleto, above a credit of 10 and below a minimum order of 1500. Selling at
    // 15 instead of 20 exceeds a margin of 0.
    const Caso casos[] = {
        {"tipo de atendimento", [](TDadosAtendimento &d) { d.TipoAtendimento.clear(); }, nullptr,
         nullptr, QStringLiteral("Defina o Tipo de Atendimento.")},
        {"status da visita", [](TDadosAtendimento &d) { d.StatusVisita.reset(); }, nullptr, nullptr,
         QStringLiteral("Defina o Status da Visita.")},
        {"status do pedido", [](TDadosAtendimento &d) { d.Situacao.clear(); }, nullptr, nullptr,
         QStringLiteral("Defina o Status do Pedido.")},
        {"reagendar com pedido",
         [](TDadosAtendimento &d) { d.StatusVisita = TStatusVisita::Reagendar; }, nullptr, nullptr,
         QStringLiteral("A visita deve ser finalizada quando se tem pedido lançado.")},
        {"código inexistente",
         [](TDadosAtendimento &d) {
             // The callback takes the place of the screen's check of the code field that has the
             // focus; its exception must stop the save like a refusal of the service's own.
             d.ValidaCodigoFocado = [] {
                 throw Exception(QStringLiteral("Código \"Vendedor\" inexistente!"));
             };
         },
         nullptr, nullptr, QStringLiteral("Código \"Vendedor\" inexistente!")},
        {"sem cliente", [](TDadosAtendimento &d) { d.Cliente = 0; }, nullptr, nullptr,
         QStringLiteral("Escolha um Cliente.")},
        {"sem operação", [](TDadosAtendimento &d) { d.Operacao = 0; }, nullptr, nullptr,
         QStringLiteral("Informe a Operação da Nota Fiscal")},
        {"sem vendedor", [](TDadosAtendimento &d) { d.Rca = 0; }, nullptr, nullptr,
         QStringLiteral("Informe o Vendedor")},
        {"sem tipo de cobrança", [](TDadosAtendimento &d) { d.TipoCobranca = 0; }, nullptr, nullptr,
         QStringLiteral("Informe o Tipo de Cobrança")},
        {"sem plano", [](TDadosAtendimento &d) { d.Plano = 0; }, nullptr, nullptr,
         QStringLiteral("Informe o Plano de Pagamento")},
        {"2 RCA alternativo", [](TDadosAtendimento &d) { d.RcaAlternativo = F::Vendedor; }, nullptr,
         nullptr, QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo .")},
        {"3 pedido faturado",
         [estocado](TDadosAtendimento &d) {
             // The data still say that the order is AA, while the SQL of this case has already set
             // it to FT in the table. The refusal shows that the stored status decides, not the
             // one the screen remembers.
             d.Inserindo = false;
             d.Pedido = estocado;
             d.StatusAnterior = QStringLiteral("AA");
         },
         "update pv set pvsta = 'FT' where pvcodrem = 'R-77'",
         "update pv set pvsta = 'AA' where pvcodrem = 'R-77'",
         QStringLiteral("Este pedido não mais está disponível para alteração.")},
        {"5 parcela abaixo do mínimo do boleto", [](TDadosAtendimento &d) { d.TipoCobranca = 2; },
         "update opnf set opnfcpr = 'S' where opnfcod = 1; update cli set cli_valorminbol = 100",
         "update opnf set opnfcpr = null where opnfcod = 1",
         QStringLiteral("As parcelas deste pedido estão abaixo do valor mínimo para "
                        "boleto!\r\nNúmero de Parcelas:1\r\nValor das Parcelas: "
                        "40,00\r\nValor Mínimo para Boleto: 100,00")},
        {"6 venda a CPF",
         [](TDadosAtendimento &d) { d.CnpjCpfCliente = QStringLiteral("123.456.789-09"); }, nullptr,
         nullptr,
         QStringLiteral("Essa operação de nota fiscal não permite venda para cliente "
                        "CPF.\r\nEsse pedido não pode ser gravado nessa situação.\r\nPara mais "
                        "detalhes consulte a rotina de manutenção de operação de vendas de "
                        "mercadoria.")},
        {"7 plano diferente, resposta Não", [](TDadosAtendimento &d) { d.Plano = F::PlanoColuna3; },
         "update conf set conf_emi_msg_pp_dife = 'S'", nullptr, QStringLiteral("(abandonado)")},
        {"9 código remoto", [](TDadosAtendimento &d) { d.CodigoRemoto = QStringLiteral("R-77"); },
         nullptr, nullptr, QStringLiteral("Código Remoto já cadastrado.")},
        {"11 crédito", [](TDadosAtendimento &d) { d.Plano = F::PlanoColuna3; },
         "update cli set clilim = 10 where cliparcod = 20", nullptr,
         QStringLiteral("Valor ultrapassa o limite de crédito disponível.")},
        {"11 boleto", [](TDadosAtendimento &d) { d.TipoCobranca = 2; },
         "update cli set clidespbol = 50 where cliparcod = 20", nullptr,
         QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto.")},
        {"11 débito/crédito do vendedor", [](TDadosAtendimento &d) { d.Linhas[0].Venda = 19; },
         "update conf set conf_critica_deb_cred = 'S'; update rca set rcamargempedido = 50",
         nullptr,
         QStringLiteral("Valor ultrapassa o limite de débito/crédito disponível do vendedor.")},
        {"13 desconto de bonificação", [](TDadosAtendimento &d) { d.DescontoBonificacao = 5; },
         "update conf set confpercdescpv = 4.99", nullptr,
         QStringLiteral("Esse desconto não é permitido devido ao percentual máximo de desconto "
                        "no pedido configurado na tela de parâmentros.")},
        {"14 margem do RCA", [](TDadosAtendimento &d) { d.Linhas[0].Venda = 15; }, nullptr, nullptr,
         QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste esse "
                        "R.C.A. .")},
        {"15 valor mínimo do pedido", [](TDadosAtendimento &) {},
         "update conf set conf_usavalminped_desk = 'S'; update cli set cli_valorminped = 1500",
         nullptr,
         QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para "
                        "pedido , definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo "
                        "para Pedido atual:1.500,00.")},
    };
    // The collection type that both boleto cases choose. The row stays in the database after the
    // test, hence the tolerance for a conflict.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc) values (2, "
                              "'BOLETO', 'S', 'BO') on conflict do nothing"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The sequence matters: reset the limits, apply the case's SQL, change the data and then
        // take the trace. Taken later than the setup, the trace measures the save alone.
        Reinicia();
        if (c.sql)
            for (const QString &s : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
                ExecutaSQL(s);
        TDadosAtendimento d = Dados(QStringLiteral("AA"));
        c.muda(d);
        // A case may have changed the price of a line, so the total is worked out again; otherwise
        // the header would disagree with its lines.
        d.ValorTotal = Total(d);
        const QString antes = Rastro();
        d.Cliente = d.Cliente == 0 ? 0 : F::Cliente;
        const Desfecho x = Grava(d);
        EXPECT_EQ(x.Recusa, c.recusa);
        EXPECT_EQ(Rastro(), antes);
        // The service must have ended its own transaction after the refusal; one left open would
        // enclose the statements of the following cases.
        EXPECT_FALSE(dbvux().InTransaction());
        if (c.desfaz)
            ExecutaSQL(QString::fromUtf8(c.desfaz));
    }
    // Answered Yes, the other plan is saved.
    Reinicia();
    // Verificar doesn't stop at the different plan but reports it in PlanoDiferente, leaving the
    // question to the caller. Without a Yes, it is Gravar that gives up, which is the
    // "(abandonado)" of case 7.
    ExecutaSQL(QStringLiteral("update conf set conf_emi_msg_pp_dife = 'S'"));
    TDadosAtendimento d = Dados();
    d.Plano = F::PlanoColuna3;
    TServicoGravarAtendimento s(d);
    EXPECT_TRUE(s.Verificar().PlanoDiferente);
    TDadosAtendimento sim = d;
    // The answer travels in the data, so a second service is built with it and goes through both
    // steps again.
    sim.AceitaPlanoDiferente = true;
    TServicoGravarAtendimento s2(sim);
    s2.Verificar();
    EXPECT_EQ(Contagem("select pvppcod from pv where pvcod = :0", s2.Gravar().Pedido),
              F::PlanoColuna3);
}

// The margin is taken over the lines' values: a cheap line bought in bulk weighs by what it
// sells (unit values alone would make 10,99 % of this 5,26 % discount).
TEST_F(ServicoGravarAtendimentoTest, MargemSobreOsValoresDasLinhas)
{
    ExecutaSQL(QStringLiteral("update rca set rcamargempedido = 8"));
    TDadosAtendimento d = Dados(QStringLiteral("AP"));
    // At list prices the lines are worth 100 + 100 = 200 and they sell for 90 + 100 = 190. The
    // margin is the difference over the value sold, 10 / 190 = 5.26 %, so a limit of 8 accepts it
    // and 5 refuses. From the unit values alone it would be 10 / 91 = 10.99 %.
    d.Linhas = {Linha(F::ProdutoST, 1001, 1, 100, 90), Linha(F::ProdutoSemGrupo, 1011, 100, 1, 1)};
    d.ValorTotal = Total(d);
    EXPECT_EQ(Grava(d).Recusa, QString());
    ExecutaSQL(QStringLiteral("update rca set rcamargempedido = 5"));
    // The same data are sent again as a new order; the changed limit is the only difference
    // between the two saves.
    EXPECT_EQ(Grava(d).Recusa,
              QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste esse "
                             "R.C.A. ."));
}

// Each status's history rows; an alteration without a change of status writes none, one that
// changes it closes the period before.
TEST_F(ServicoGravarAtendimentoTest, HistoricoDeStatus)
{
    struct Caso
    {
        const char *status;
        QString historico;
    };
    // A new order also gets the rows of the stages before its status, already closed, and just the
    // final one is open. AP begins at NC, but CA and AA begin at AP. The texts are compared letter
    // by letter, and "Credito" and "Crédito" differ between the CA and AA rows.
    const Caso casos[] = {
        {"NC", QStringLiteral("NC:Pedido Não Confirmado. (Orcamento):aberto")},
        {"AP", QStringLiteral("NC:Pedido Não Confirmado. (Orcamento):fechado,AP:Pedido "
                              "Pendente:aberto")},
        {"CA", QStringLiteral("AP:Pedido Pendente:fechado,CA:Credito Analisado:aberto")},
        {"AA", QStringLiteral("AP:Pedido Pendente:fechado,CA:Crédito Analisado:fechado,AA:Aceito "
                              "Aprovado:aberto")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        const Desfecho x = Grava(Dados(QString::fromLatin1(c.status)));
        ASSERT_EQ(x.Recusa, QString());
        EXPECT_EQ(x.R.Status, QString::fromLatin1(c.status));
        EXPECT_EQ(Historico(x.R.Pedido), c.historico);
        // The number of commas plus one is the number of rows expected: two commas for AA mean
        // three rows. The filter makes sure that each carries the seller, the collection type and
        // the plan of the order.
        EXPECT_EQ(Contagem("select count(*) from pvs where pvspvcod = :0 and pvsparcod = 10 and "
                           "pvspvtccod = 1 and pvspvppcod = 1",
                           x.R.Pedido),
                  c.historico.count(QLatin1Char(',')) + 1);
    }
    // An order budgeted, altered without a change, then made pending.
    const TDadosAtendimento base = Dados();
    const int pvcod = Grava(base).R.Pedido;
    // The quantity changes but the status stays NC, so the line is rewritten and no history is
    // added.
    TDadosAtendimento d = Alteracao(pvcod, base);
    d.Linhas[0].Qtde = 3;
    d.ValorTotal = Total(d);
    ASSERT_EQ(Grava(d).Recusa, QString());
    EXPECT_EQ(Historico(pvcod), QStringLiteral("NC:Pedido Não Confirmado. (Orcamento):aberto"));
    EXPECT_EQ(Numero("select pviqtde from pvi where pvipvcod = :0", pvcod), 3);
    // Built from the data just saved, with quantity 3, because the previous items must match what
    // is stored now.
    d = Alteracao(pvcod, d);
    d.Situacao = QStringLiteral("AP");
    ASSERT_EQ(Grava(d).Recusa, QString());
    EXPECT_EQ(Historico(pvcod), QStringLiteral("NC:Pedido Não Confirmado. (Orcamento):fechado,"
                                               "AP:Pedido Pendente:aberto"));
    // An order is in one status at a time, so exactly one period may be open after the change.
    EXPECT_EQ(Contagem("select count(*) from pvs where pvspvcod = :0 and pvsdhf is null", pvcod),
              1);
}

// An approved insert reserves the attended packages times their multiplier and keeps the
// commission data of both representatives and of the collection type; the order carries the
// channel, the client's area and group, and the sale kind.
TEST_F(ServicoGravarAtendimentoTest, AprovadoReservaEGravaComissoes)
{
    // Two packagings of the same product are used so that the reservation has to be added up
    // across lines: 3 packages of 6 units plus 4 single units make 22.
    TDadosAtendimento d = Dados(QStringLiteral("AA"));
    d.RcaAlternativo = 11;
    d.Linhas = {Linha(F::ProdutoST, 1002, 3, 60, 60, 6, QStringLiteral("ARROZ FARDO")),
                Linha(F::ProdutoST, 1001, 4, 10, 10, 1, QStringLiteral("ARROZ"))};
    d.ValorTotal = Total(d);
    const Desfecho x = Grava(d);
    ASSERT_EQ(x.Recusa, QString());
    EXPECT_EQ(x.R.Status, QStringLiteral("AA"));
    EXPECT_TRUE(x.R.MostraSucesso);
    EXPECT_FALSE(x.R.MostraCortes);
    EXPECT_EQ(Reserva(), 22);
    ConfereRecontagem();
    // Sequence and attended quantities come first, then class 5, category 1 and its 3.5 and 1.5,
    // then the second representative's category and 3.5, and last the 2.25 of the collection type.
    // Both lines share the product, so they differ just in sequence and quantity.
    EXPECT_EQ(Texto("select string_agg(concat_ws(':', pviseq, pviqtdeate, pviqtdeatecar, "
                    "pvicecod, pvicrcecrcod, pvicrceperccom, pvicrcepercdesc, pvialtcrcecrcod, "
                    "pvialtcrceperccom, pvicrtcperccom), ',' order by pviseq) from pvi where "
                    "pvipvcod = :0",
                    x.R.Pedido),
              QStringLiteral("1:3:3:5:1:3.5:1.5:1:3.5:2.25,2:4:4:5:1:3.5:1.5:1:3.5:2.25"));
    // The attended total is 3 × 60 + 4 × 10 = 220. concat writes nulls as nothing, so the gaps
    // between the colons are the area and group that client 20 doesn't have.
    EXPECT_EQ(Texto("select concat(pvsta, ':', pvvtate, ':', pvqtdetitensate, ':', "
                    "pv_canal_atendimento, ':', pv_av_codigo, ':', pv_cg_codigo, ':', pvcanal, "
                    "':', pvusuparcodalterando, ':', pvsupparcod is null) from pv where pvcod = "
                    ":0",
                    x.R.Pedido),
              QStringLiteral("AA:220.00:2:3:::TL:0:t"));
    EXPECT_EQ(Texto("select clibloqauto from cli where cliparcod = 20"), QStringLiteral("S"));
    // The visit performed with the order.
    EXPECT_EQ(Contagem("select count(*) from visitas where visitas_cod_pedido = :0 and "
                       "visitas_data_realizacao is not null",
                       x.R.Pedido),
              1);
    // Altered: a line removed is logged and its reservation released.
    TDadosAtendimento a = Alteracao(x.R.Pedido, d);
    // Removes the line of 4 single units. The reservation falls from 22 to 18, which is what the
    // remaining 3 packages of 6 hold, and the removed line leaves one row in pvix.
    a.Linhas.pop_back();
    a.ValorTotal = Total(a);
    ASSERT_EQ(Grava(a).Recusa, QString());
    EXPECT_EQ(Reserva(), 18);
    ConfereRecontagem();
    EXPECT_EQ(Contagem("select count(*) from pvix where pvixpvcod = :0", x.R.Pedido), 1);
}

// Approved with nothing available: "RE", no check of billing to persons, the refusal reported;
// with stock the same order meets that check.
TEST_F(ServicoGravarAtendimentoTest, AprovadoSemEstoqueFicaRecusado)
{
    // Client 23 gets an eleven-digit document, a CPF, and the operation is allowed to sell to
    // persons. The order can then reach the check of the share billed to persons, which is set
    // very low below.
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '12345678909' where parcod = 23"));
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values "
                              "(1, 9002, 'S') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update conf set conf_perc_fat_cpf = 0.01"));
    TDadosAtendimento d = Dados(QStringLiteral("AA"));
    d.Cliente = SemNotas;
    d.Operacao = OperacaoGC;
    d.CnpjCpfCliente = QStringLiteral("123.456.789-09");
    EXPECT_TRUE(Grava(d).Recusa.startsWith(QStringLiteral("Pedido não aceito! Este pedido "
                                                          "totalizaria : ")));
    // With no stock nothing can be attended and so nothing would be billed; the data refused a
    // moment ago now pass that check and are saved as RE.
    ExecutaSQL(QStringLiteral("update est set estqtde = 0 where estprocod = 100"));
    const Desfecho x = Grava(d);
    ASSERT_EQ(x.Recusa, QString());
    EXPECT_EQ(x.R.Status, QStringLiteral("RE"));
    EXPECT_EQ(Texto("select pvsta from pv where pvcod = :0", x.R.Pedido), QStringLiteral("RE"));
    EXPECT_EQ(x.R.ItensAtendidos, 0);
    EXPECT_EQ(Reserva(), 0);
    EXPECT_TRUE(x.R.MostraCortes);
    // Compares the first four lines of the report: for a refused order the heading says so, and
    // the line shows 2 ordered and 0 attended.
    EXPECT_EQ(x.R.Cortes.mid(0, 4),
              QStringList({QString(), QStringLiteral("Pedido Recusado."), QString(),
                           QStringLiteral("100       ARROZ                                     "
                                          "2           0           ")}));
    // A refused order is stored, but it gets no rows in the status history.
    EXPECT_EQ(Contagem("select count(*) from pvs where pvspvcod = :0", x.R.Pedido), 0);
}

// The cut report: two cut lines with the heading and the attended value; a fractional line
// attended in full is no cut; a budget reports nothing.
TEST_F(ServicoGravarAtendimentoTest, RelatorioDeCortes)
{
    // Two products are left with less than is ordered, 3 of 5 and 1 of 4. The first product keeps
    // its full stock, so its 2.5 units are attended whole and must not appear as a cut.
    ExecutaSQL(QStringLiteral("update est set estqtde = 3 where estprocod = 101"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 1 where estprocod = 102"));
    TDadosAtendimento d = Dados(QStringLiteral("AA"));
    d.Linhas = {Linha(F::ProdutoST, 1001, 2.5, 20, 20, 1, QStringLiteral("ARROZ")),
                Linha(F::ProdutoSemGrupo, 1011, 5, 8, 8, 1, QStringLiteral("FEIJAO")),
                Linha(F::ProdutoIPI, 1021, 4, 7.5, 7.5, 1,
                      QStringLiteral("OLEO DE SOJA 900ML EMBALAGEM PET COM TAMPA ROSCA"))};
    d.ValorTotal = Total(d);
    const Desfecho x = Grava(d);
    ASSERT_EQ(x.Recusa, QString());
    // The attended quantities come back in the order of the lines, so a caller can match them by
    // position.
    EXPECT_EQ(x.R.Atendidas, (std::vector<double>{2.5, 3, 1}));
    EXPECT_TRUE(x.R.MostraCortes);
    EXPECT_FALSE(x.R.MostraSucesso);
    // The attended value is 2.5 × 20 + 3 × 8 + 1 × 7.5 = 81,50. A description longer than its
    // column is not shortened: it pushes the quantity to the right, with no space between them.
    EXPECT_EQ(x.R.Cortes,
              QStringList({QString(),
                           QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :"),
                           QString(),
                           QStringLiteral("Cod.      Descrição                                 "
                                          "Qtde.Pedida Qtde.Atend. "),
                           QString(),
                           QStringLiteral("101       FEIJAO                                    "
                                          "5           3           "),
                           QStringLiteral("102       OLEO DE SOJA 900ML EMBALAGEM PET COM TAMPA "
                                          "ROSCA4           1           "),
                           QString(),
                           QStringLiteral("Valor Atendido :              81,50                "
                                          "    ")}));
    const Desfecho orcamento = Grava(Dados(QStringLiteral("NC")));
    EXPECT_TRUE(orcamento.R.Cortes.isEmpty());
    EXPECT_TRUE(orcamento.R.MostraSucesso);
}

// The prospect becomes a client (area 2, group 2) when his approved order is saved again, and
// the order then carries 2 and 2; a new order is saved in the status it had before (a new
// order's is "NC"), so it only takes the client's area and group. The sale is "A" after an
// earlier sales invoice, else "P".
TEST_F(ServicoGravarAtendimentoTest, ProspectETipoDeVenda)
{
    struct Caso
    {
        int cliente;
        const char *novo;     // the new order: pv_av_codigo:pv_cg_codigo:pv_tipo_venda
        const char *alterado; // the order saved again
        const char *cliente_; // the client's area and group afterwards
    };
    // An empty place means null. The prospect starts with area and group 1, which the new order
    // copies, and moves to 2 and 2 on the second save. Client 20 has neither and gets neither, so
    // the promotion concerns the prospect and not clients in general.
    const Caso casos[] = {
        {Prospect, "1:1:", "2:2:A", "2:2"},
        {F::Cliente, "::", "::A", ":"},
        {SemNotas, "::", "::P", ":"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cliente);
        TDadosAtendimento d = Dados(QStringLiteral("AA"));
        d.Cliente = c.cliente;
        const Desfecho novo = Grava(d);
        ASSERT_EQ(novo.Recusa, QString());
        const char *pedido = "select concat(pv_av_codigo, ':', pv_cg_codigo, ':', pv_tipo_venda) "
                             "from pv where pvcod = :0";
        EXPECT_EQ(Texto(pedido, novo.R.Pedido), QString::fromLatin1(c.novo));
        // Here the status before is AA, read from the stored order; this is what sets the second
        // save apart from the first and fills in the sale kind.
        ASSERT_EQ(Grava(Alteracao(novo.R.Pedido, d)).Recusa, QString());
        EXPECT_EQ(Texto(pedido, novo.R.Pedido), QString::fromLatin1(c.alterado));
        EXPECT_EQ(Texto("select concat(cli_av_codigo, ':', cli_cg_codigo) from cli where "
                        "cliparcod = :0",
                        c.cliente),
                  QString::fromLatin1(c.cliente_));
    }
}

// A failure in the visit step undoes the client, the order, its history and its reservation,
// and no success is reported.
TEST_F(ServicoGravarAtendimentoTest, FalhaNaVisitaDesfazTudo)
{
    // The trigger makes the database refuse the visit. When that happens the client and the order
    // have already been written in the same transaction, so all of it has to be undone.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_visita() returns trigger language plpgsql as "
        "$$ begin raise exception 'visita recusada no teste'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_visita before insert on visitas for "
                              "each row execute function f_teste_falha_visita()"));
    TDadosAtendimento d = Dados(QStringLiteral("AA"));
    d.Cliente = Inativo;
    bool clienteGravado = false;
    // The service calls this to save the client and takes the returned code as the order's client.
    // The change runs on the same connection, so it belongs to the transaction that fails.
    d.GravaCliente = [&clienteGravado] {
        ExecutaSQL(QStringLiteral("update par set pardes = 'GAMA ALTERADO' where parcod = 22"));
        clienteGravado = true;
        return Inativo;
    };
    const QString antes = Rastro();
    const Desfecho x = Grava(d);
    // Dropped right after the save and before the checks, so that the following cases can write
    // visits again.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_visita on visitas"));
    EXPECT_TRUE(x.Recusa.contains(QStringLiteral("visita recusada no teste")))
        << x.Recusa.toStdString();
    // Proves that the client was really written first; otherwise the old name found below could
    // just mean that the step never ran.
    EXPECT_TRUE(clienteGravado);
    EXPECT_FALSE(x.R.MostraSucesso);
    EXPECT_EQ(Rastro(), antes);
    EXPECT_EQ(Texto("select pardes from par where parcod = 22"), QStringLiteral("GAMA"));
    EXPECT_EQ(Reserva(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}

// An order altered here while another workstation moved it out of this screen's reach.
TEST_F(ServicoGravarAtendimentoTest, PedidoQueSaiuDoAlcanceNaOutraEstacao)
{
    const TDadosAtendimento base = Dados(QStringLiteral("AP"));
    const int pvcod = Grava(base).R.Pedido;
    // Taken while the order is still AP, so the data hold the status that the screen saw before
    // the other station changed it.
    TDadosAtendimento d = Alteracao(pvcod, base);
    d.Situacao = QStringLiteral("AA");
    // The second station has its own connection, and its update is committed before the save here
    // begins. Gravar or Verificar must therefore look at the stored status again instead of
    // relying on StatusAnterior.
    TQuery outra(&TestDatabase::OutraEstacao());
    outra.SQL().SetText(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"));
    outra.Params().Items(0).SetAsInteger(pvcod);
    outra.ExecSQL();
    EXPECT_EQ(Grava(d).Recusa,
              QStringLiteral("Este pedido não mais está disponível para alteração."));
    // The refused alteration neither closes the AP period nor opens another.
    EXPECT_EQ(Historico(pvcod), QStringLiteral("NC:Pedido Não Confirmado. (Orcamento):fechado,"
                                               "AP:Pedido Pendente:aberto"));
    EXPECT_EQ(Reserva(), 0);
}

// Identifies the barrier. The parent test and its child stations must use the same number, or the
// stations would not be released together.
constexpr int BarreiraAtendimento = 7341;

// One workstation of the two-agent test, run by it as a child process: an approved order of
// ORVALEK_ESTACAO_QTDE units of the first product for client ORVALEK_ESTACAO_CLIENTE, saved
// when the barrier opens; prints the status and the attended quantity.
TEST(ServicoGravarAtendimentoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    // In an ordinary run no database is handed over, so the test skips itself; it does its work
    // only when DuasEstacoesDisputamOsUltimosDez starts it as a process.
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(F::Empresa);
    Sessao.CodigoUsuario = F::Vendedor;
    // The data are written out here because this test has no fixture class, and so no access to
    // its Dados. The database was already prepared by the parent, and this process must not reset
    // it.
    TDadosAtendimento d;
    d.Empresa = F::Empresa;
    d.Usuario = F::Vendedor;
    d.TipoAtendimento = QStringLiteral("A");
    d.StatusVisita = TStatusVisita::Realizada;
    d.Cliente = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_CLIENTE");
    d.Situacao = QStringLiteral("AA");
    d.Rca = F::Vendedor;
    d.Operacao = F::Operacao;
    d.TipoCobranca = F::TipoCobranca;
    d.Plano = F::PlanoColuna1;
    d.CnpjCpfCliente = QStringLiteral("12345678000195");
    d.Linhas = {
        Linha(F::ProdutoST, 1001, qEnvironmentVariableIntValue("ORVALEK_ESTACAO_QTDE"), 20, 20)};
    d.ValorTotal = Total(d);
    TServicoGravarAtendimento s(d);
    // The checks run before the barrier, so both stations pass them while the stock is still free
    // and only Gravar runs in competition. The division of the last units therefore has to be
    // settled inside the save.
    s.Verificar();
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraAtendimento);
    QString resultado;
    try {
        const TResultadoAtendimento r = s.Gravar();
        resultado = r.Status + QLatin1Char(' ') + QString::number(r.Atendidas.at(0));
    } catch (const Exception &e) {
        // A failure is sent back as text as well, so the parent shows it in its comparison instead
        // of a missing result.
        resultado = QStringLiteral("falhou ") + e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two agents approving at once for the last 10 units: 10 reserved in all, the second order cut
// (or refused), the kept reservation equal to the recount and never above the stock.
TEST_F(ServicoGravarAtendimentoTest, DuasEstacoesDisputamOsUltimosDez)
{
    ExecutaSQL(QStringLiteral("update est set estqtde = 10 where estprocod = 100"));
    // Describes one station by the two environment variables that it reads at its start.
    const auto estacao = [](int cliente, int qtde) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_CLIENTE"), QString::number(cliente)},
            {QStringLiteral("ORVALEK_ESTACAO_QTDE"), QString::number(qtde)}};
    };
    // The stations serve different clients, so the stock of the product is what they compete for.
    // Together they ask for 16 units and there are 10.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ServicoGravarAtendimentoEstacao.Estacao"), BarreiraAtendimento,
        {estacao(F::Cliente, 8), estacao(SemNotas, 8)});
    ASSERT_EQ(resultados.size(), 2);
    // Either station may win, so the results are sorted before the comparison: whoever comes first
    // gets 8 and the other the remaining 2. A partly attended order is still approved.
    QStringList ordenados = resultados;
    ordenados.sort();
    EXPECT_EQ(ordenados, QStringList({QStringLiteral("AA 2"), QStringLiteral("AA 8")}))
        << resultados.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Reserva(), 10);
    ConfereRecontagem();
}

// The screen as the agent uses it: client 20 attended, the visit performed, "AA" chosen, a line
// entered into the screen's line dataset, "Gravar". Without the operation the save refuses with
// its text and the order stays in edit with its line, nothing written; with it, the order, its
// line with what was attended and its history are written and the success is shown.
TEST_F(ServicoGravarAtendimentoTest, GravarPelaTela)
{
    RegistrarTelasCRM();
    // Has to exist before the screen opens, because it answers the message dialogs that would
    // otherwise wait for a person.
    TScriptedDialogs dialogs;
    const TAcaoItemMenu abre = AcaoItemMenuClassico(QStringLiteral("venpvapoioap"));
    ASSERT_TRUE(bool(abre));
    abre();
    ASSERT_FALSE(FrmApoio.isNull());
    TFrmApoio &f = *FrmApoio;
    Clica(f.tbNovo);
    f.AbreCliente(F::Cliente);
    f.DsPVStateChange(f.DsPV);
    f.ComboAtend->SetItemIndex(0);
    f.ComboStatus->SetItemIndex(1); // performed
    // The status is found by the code at the start of its text, so the test doesn't depend on the
    // position of the entry in the list.
    for (int i = 0; i < f.ComboSit->Items().Count(); ++i)
        if (f.ComboSit->Items()[i].startsWith(QStringLiteral("AA ")))
            f.ComboSit->SetItemIndex(i);
    ASSERT_GE(f.ComboSit->ItemIndex(), 0);
    for (const auto &[campo, valor] : {std::pair<const char *, int>{"pvparcod", F::Vendedor},
                                       {"pvtccod", F::TipoCobranca},
                                       {"pvppcod", F::PlanoColuna1}})
        f.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    // The line goes in through LancaItemApoio and not through the entry fields, with the values
    // that the screen would have read for the product.
    TLinhaPedidoApoio linha;
    linha.Produto = F::ProdutoST;
    linha.Embalagem = 1001;
    linha.Valor = linha.Venda = 20;
    linha.Qtde = 2;
    linha.Dados.Multiplicador = 1;
    linha.Dados.Unidade = QStringLiteral("UN");
    // The new order's lines, empty until the first is entered.
    if (!f.QueryPVI->Active()) {
        // Order code 0 belongs to no stored order, so the dataset opens empty and ready for the
        // first line.
        f.QueryPVI->Params().Items(0).SetAsInteger(0);
        f.QueryPVI->Params().Items(1).SetAsInteger(F::Empresa);
        f.QueryPVI->Open();
    }
    LancaItemApoio(*f.QueryPV, *f.QueryPVI, linha);

    const auto grava = [&] {
        QString texto;
        // The answer must be set up before the click, since the message appears while the click is
        // still being handled. If no message comes, the text stays empty and the comparison fails.
        dialogs.AnswerForm("TFormMens", [&texto](TForm &mens) {
            texto = mens.DialogText();
            return mrOk;
        });
        Clica(f.tbGravar);
        return texto.trimmed().toStdString();
    };
    // Counts orders of the client, history rows and new visits in one text, so a single comparison
    // shows whether the refused save wrote anything.
    const QString escrito = QStringLiteral(
        "select (select count(*) from pv where pvcliparcod = 20) || '/' || (select count(*) "
        "from pvs) || '/' || (select count(*) from visitas where visitas_cod > 100)");

    const QString antes = VarToStr(RetornaValorSQL(escrito));
    // A new order comes with the telesales operation; without one the save refuses.
    f.QueryPV->FieldByName(QStringLiteral("pvopnfcod")).Clear();
    EXPECT_EQ(grava(), std::string("Informe a Operação da Nota Fiscal"));
    // The order stays in edit with its line, which is what lets the same screen be corrected and
    // saved again below without entering anything twice.
    EXPECT_TRUE(f.QueryPV->EmEdicao());
    EXPECT_EQ(f.QueryPVI->RecordCount(), 1);
    EXPECT_EQ(VarToStr(RetornaValorSQL(escrito)), antes);

    f.QueryPV->FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(F::Operacao);
    EXPECT_EQ(grava(), std::string("Pedido Gravado com Sucesso"));
    // The screen doesn't return the new code, so the order is looked up as the client's highest
    // one, leaving out the two of the fixture.
    const int pedido = RetornaValorSQL(QStringLiteral("select max(pvcod) from pv where "
                                                      "pvcliparcod = 20 and pvcod not in (700, "
                                                      "701)"))
                           .AsInteger();
    ASSERT_GT(pedido, 0);
    // Status AA, operation 1, one line ordered and one attended, and an attended value of 2 × 20 =
    // 40. The casts to float8 drop the trailing zeros of the stored decimals.
    EXPECT_EQ(
        VarToStr(RetornaValorSQL(
            QStringLiteral("select concat_ws('/', pvsta, pvopnfcod, pvqtdetitens, "
                           "pvqtdetitensate, cast(pvvtate as float8)) from pv where pvcod = :0"),
            pedido)),
        QStringLiteral("AA/1/1/1/40"));
    EXPECT_EQ(
        VarToStr(RetornaValorSQL(
            QStringLiteral("select concat_ws('/', pviseq, pviprocod, cast(pviqtde as float8), "
                           "cast(pviqtdeate as float8)) "
                           "from pvi where pvipvcod = :0"),
            pedido)),
        QStringLiteral("1/100/2/2"));
    // The asterisk marks the open period: AP and CA were closed on the way to AA, the same
    // sequence that HistoricoDeStatus expects from a direct save.
    EXPECT_EQ(VarToStr(RetornaValorSQL(
                  QStringLiteral("select string_agg(pvspvsta || case when pvsdhf is null then "
                                 "'*' else '' end, ',' order by pvspvsta) from pvs where "
                                 "pvspvcod = :0"),
                  pedido)),
              QStringLiteral("AA*,AP,CA"));
    EXPECT_FALSE(f.QueryPV->EmEdicao());
    // The screen is deleted while the scripted dialogs and the database connection still exist, so
    // it can still use them as it closes.
    delete FrmApoio.data();
}

} // namespace
