#include "CaixaBalcaoTestSupport.h"

#include "testsupport/EstacoesConcorrentes.h"

namespace caixa_balcao_teste {
namespace {

class FaturamentoCaixaBalcaoTest : public CaixaBalcaoTest
{
protected:
    void SetUp() override
    {
        CaixaBalcaoTest::SetUp();
        // Operations of the other kinds, on the company's number sequence.
        for (const auto &[codigo, especie] :
             {std::pair{7102, "CF"}, std::pair{7103, "G"}, std::pair{7104, "OU"}}) {
            Operacao(codigo, "S", "GC",
                     (QStringLiteral("opnfesp = '") + QString::fromLatin1(especie) +
                      QStringLiteral("', opnfsit = 'A'"))
                         .toLatin1()
                         .constData());
            Sequencia(codigo, 100);
        }
        // A coupon operation takes the products' fiscal-printer tax group.
        ExecutaSQL(QStringLiteral("update est set estgtcodecf = :0"), Grupo);
    }

    static int NotaDoPedido(int pvcod)
    {
        return Inteiro(QStringLiteral("select coalesce(max(nfcod), 0) from nf where nfpvcod = :0"),
                       pvcod);
    }

    // What billing must not leave behind when it is refused: the order's row, its lines and
    // the reserved stock, as text.
    static QString EstadoPedido(int pvcod)
    {
        return Texto(
            QStringLiteral("select concat_ws('|', pvsta, pvtccod, pvplpgcod, "
                           "pvnumautorizacao, pvvltotal, (select string_agg(concat_ws(':', "
                           "pviseq, pvivltab, pvivlven, pvivltotal), ',' order by pviseq) "
                           "from pvi where pvipvcod = pvcod), (select string_agg("
                           "estqtderes::text, ',' order by estprocod) from est where "
                           "estempparcod = 7001)) from pv where pvcod = :0"),
            pvcod);
    }
};

// Billing from the list as a user does it: the invoice is made, the order leaves the list, the
// effectivation page comes up with the client, and the invoice goes to its issue by the kind
// of its operation — the one sender of NF-e and NFC-e started unless it runs, the draft print
// asked of the print manager, nothing for another kind or when the company splits first.
TEST_F(FaturamentoCaixaBalcaoTest, FaturaEEncaminhaPorEspecie)
{
    const QString enviador = TServicoFaturamentoPedidos::EnviadorNFe;
    struct Caso
    {
        const char *nome;
        int operacao;
        bool rodando;
        bool desdobramento;
        QStringList iniciados;
        bool rascunho;
    };
    const Caso casos[] = {
        {"NF-e", Venda, false, false, {enviador}, false},
        {"NF-e com o enviador rodando", Venda, true, false, {}, false},
        {"NFC-e", 7102, false, false, {enviador}, false},
        {"rascunho", 7103, false, false, {}, true},
        {"outra espécie", 7104, false, false, {}, false},
        {"com desdobramento", Venda, false, true, {}, false},
    };
    int pvcod = 9100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++pvcod;
        PedidoSimples(pvcod);
        ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0 where pvcod = :1"),
                   VarArrayOf({c.operacao, pvcod}));
        ExecutaSQL(QStringLiteral("update conf set confusadesdobramentocxbalcao = :0 where "
                                  "confempparcod = 7001"),
                   QString::fromLatin1(c.desdobramento ? "S" : "N"));
        emExecucao = c.rodando ? QStringList{enviador} : QStringList{};
        iniciados.clear();
        impressos.clear();
        const double reservado = Estoque(10, "estqtderes");

        TFormCaixaBalcao &tela = Abre();
        Fatura(tela, pvcod);
        EXPECT_TRUE(dialogs.Failures().isEmpty());
        const int nota = NotaDoPedido(pvcod);
        ASSERT_GT(nota, 0);
        EXPECT_EQ(Situacao(pvcod), QStringLiteral("FT"));
        EXPECT_EQ(Estoque(10, "estqtderes"), reservado - 2);
        EXPECT_FALSE(PedidosListados(tela).contains(pvcod));
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabDesdobramento);
        EXPECT_EQ(tela.ClienteEfetivacao.Codigo, Cliente);
        EXPECT_EQ(tela.ClienteEfetivacao.Fantasia, QStringLiteral("CLIENTE FAT"));
        EXPECT_EQ(iniciados, c.iniciados);
        if (c.rascunho) {
            ASSERT_EQ(impressos.size(), 1);
            EXPECT_EQ(impressos[0].first, QStringLiteral("RASCUNHO_NF"));
            EXPECT_EQ(impressos[0].second, QStringLiteral("P_NFCOD=") + QString::number(nota) +
                                               QStringLiteral("&P_CARCOD=0&P_PVCOD=0&P_STA=0"));
        } else {
            EXPECT_TRUE(impressos.isEmpty());
        }
        FormCaixaBalcao->Close();
        ProcessaLiberacoes();
        delete FormCaixaBalcao.data();
    }
}

// A billing the server refuses leaves nothing of the cashier's behind: the changed collection
// type, the authorisation number and the reservation stay as they were, and the list keeps the
// edit for another attempt. An authorisation number longer than the order keeps is asked again.
TEST_F(FaturamentoCaixaBalcaoTest, RecusaNaoDeixaNada)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes) values (7202, 'OUTRA') on conflict "
                              "(tccod) do nothing"));
    ExecutaSQL(QStringLiteral("update tc set tc_usa_cod_operacao = 'S' where tccod in (7201, "
                              "7202)"));
    ExecutaSQL(QStringLiteral("delete from eol where eolopnfcod = 7101"));
    Privilegio(QStringLiteral("ALTERAR_COBRANCA_CAIXA_BALCAO"));
    const int pvcod = PedidoSimples(9201);
    const QString antes = EstadoPedido(pvcod);
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, pvcod);
    tela.QueryPV->Edit();
    tela.QueryPV->FieldByName(QStringLiteral("tccod")).SetAsInteger(7202);
    tela.QueryPV->Post();

    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja FATURAR"), mrYes);
    dialogs.AnswerInput(QString(61, QLatin1Char('9')));
    RespondeMensagem(dialogs, QStringLiteral("Número de autorização inválido."), mrOk);
    dialogs.AnswerInput(QStringLiteral("A1"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Erro no faturamento: Nenhuma sequência de nota fiscal para "
                                    "a operação 7101 na empresa 7001."),
                     mrOk);
    tela.DBGridB->OnDblClick(tela.DBGridB);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(EstadoPedido(pvcod), antes);
    EXPECT_EQ(NotaDoPedido(pvcod), 0);
    EXPECT_TRUE(PedidosListados(tela).contains(pvcod));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("tccod")).AsInteger(), 7202);
}

// A billing that fails half-way (a repriced line the database refuses, after the terms and the
// authorisation number were written) is undone whole.
TEST_F(FaturamentoCaixaBalcaoTest, FalhaNoMeioDesfazTudo)
{
    const int pvcod = PedidoSimples(9211);
    const QString antes = EstadoPedido(pvcod);
    TAlteracoesPedidoBalcao a;
    a.Empresa = Empresa;
    a.Pedido = pvcod;
    a.Plano = 7201;
    a.TipoCobranca = 7201;
    a.NumeroAutorizacao = QStringLiteral("X");
    a.Itens.push_back({1, 10, emb10[0], {2, 2, 1e12, 1e12, 2e12, 0, 0}});
    EXPECT_THROW(TServicoFaturamentoBalcao::Faturar(a), Exception);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(EstadoPedido(pvcod), antes);
    EXPECT_EQ(NotaDoPedido(pvcod), 0);
}

// The authorisation number is asked until something is typed (Cancel asks again); blanks stop
// the billing without a word and nothing is written; a number is stored as typed.
TEST_F(FaturamentoCaixaBalcaoTest, NumeroDeAutorizacao)
{
    ExecutaSQL(QStringLiteral("update tc set tc_usa_cod_operacao = 'S' where tccod = 7201"));
    struct Caso
    {
        const char *nome;
        QString resposta;
        bool faturado;
    };
    const Caso casos[] = {
        {"brancos", QStringLiteral("   "), false},
        {"número", QStringLiteral(" AUT 77 "), true},
    };
    int pvcod = 9300;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PedidoSimples(++pvcod);
        TFormCaixaBalcao &tela = Abre();
        Posiciona(tela, pvcod);
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja FATURAR"), mrYes);
        dialogs.CancelInput();
        dialogs.AnswerInput(c.resposta);
        tela.DBGridB->OnDblClick(tela.DBGridB);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        const auto &registros = dialogs.Records();
        ASSERT_GE(registros.size(), 3);
        EXPECT_EQ(registros[1].Caption, QStringLiteral("Aplicação"));
        EXPECT_EQ(registros[1].Text, QStringLiteral("Informe o número de autorização."));
        EXPECT_EQ(Situacao(pvcod), c.faturado ? QStringLiteral("FT") : QStringLiteral("MP"));
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(pvnumautorizacao, '-') from pv where "
                                       "pvcod = :0"),
                        pvcod),
                  c.faturado ? c.resposta : QStringLiteral("-"));
        FormCaixaBalcao->Close();
        ProcessaLiberacoes();
        delete FormCaixaBalcao.data();
    }
}

// The refusals before anything is written: a blocked order, no order, the overdue titles.
TEST_F(FaturamentoCaixaBalcaoTest, RecusasAntesDeGravar)
{
    const int bloqueado = PedidoBalcao(9401, {{10, emb10[0], 1, 10, 10}}, "BL", "AA", Empresa, "S");
    const int atrasado = PedidoSimples(9402);
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docdvenc, docv, "
                              "doctccod, docdevparcod) values (7001, 'CRC', 'LA', current_date "
                              "- 3, 10, 7201, 7002)"));
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, bloqueado);
    RespondeMensagem(dialogs, QStringLiteral("Pedido pendente de autorização de desconto!"), mrOk);
    tela.DBGridB->OnDblClick(tela.DBGridB);
    Posiciona(tela, atrasado);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja FATURAR"), mrYes);
    RespondeMensagem(dialogs,
                     QStringLiteral("Faturamento do Pedido bloqueado automaticamente devido "
                                    "parcela em atraso. Verifique a movimentação do cliente."),
                     mrOk);
    tela.DBGridB->OnDblClick(tela.DBGridB);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Situacao(atrasado), QStringLiteral("MP"));
    EXPECT_EQ(Situacao(bloqueado), QStringLiteral("AA"));

    // An empty list.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AB' where pvcod in (9401, 9402)"));
    tela.SelecionarPedidos();
    RespondeMensagem(dialogs, QStringLiteral("Selecione um pedido."), mrOk);
    tela.DBGridB->OnDblClick(tela.DBGridB);
    RespondeMensagem(dialogs, QStringLiteral("Selecione o pedido!"), mrOk);
    tela.ToolButton4Click(tela.ToolButton4);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Devolver": the order goes back to its seller with who and when; an order that another
// workstation billed since the list was read is refused and the list read again.
TEST_F(FaturamentoCaixaBalcaoTest, DevolverAoVendedor)
{
    const int devolvido = PedidoSimples(9501);
    const int faturadoLa = PedidoSimples(9502);
    PedidoSimples(9503);
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, devolvido);
    RespondeMensagem(dialogs,
                     QStringLiteral("Tem certeza que deseja devolver o pedido do cliente "
                                    "\"CLIENTE FAT\" para o vendedor?"),
                     mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Pedido devolvido com sucesso."), mrOk);
    tela.ToolButton4Click(tela.ToolButton4);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvsta, pvaltusuparcod, pvacao, "
                                   "pvalthorario is not null) from pv where pvcod = :0"),
                    devolvido),
              QStringLiteral("AA|7003|DEVOLUCAO DE PEDIDO PARA O VENDEDOR|t"));
    EXPECT_EQ(PedidosListados(tela), (QList<int>{9503, 9502}));

    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"), faturadoLa);
    Posiciona(tela, faturadoLa);
    RespondeMensagemContendo(dialogs, QStringLiteral("devolver o pedido"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Não é possível devolver pedido já faturado!"), mrOk);
    tela.ToolButton4Click(tela.ToolButton4);
    EXPECT_EQ(Situacao(faturadoLa), QStringLiteral("FT"));
    EXPECT_EQ(PedidosListados(tela), QList<int>{9503});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The first page as the cashier sees it: an "NF" order (green), a "CF" one (blue), a blocked
// one (red) and one with a promotion item (purple).
TEST_F(FaturamentoCaixaBalcaoTest, ImagemDaPrimeiraPagina)
{
    PedidoSimples(9601);
    PedidoSimples(9602);
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = 7102 where pvcod = 9602"));
    PedidoBalcao(9603, {{10, emb10[0], 1, 10, 10}}, "BL", "AA", Empresa, "S");
    PedidoBalcao(9604, {{12, emb12[0], 4, 2.5, 2.5, 7001}});
    TFormCaixaBalcao &tela = Abre();
    const std::pair<int, TColor> cores[] = {
        {9601, clGreen}, {9602, clBlue}, {9603, clRed}, {9604, clPurple}};
    for (const auto &[pvcod, cor] : cores) {
        Posiciona(tela, pvcod);
        EXPECT_EQ(tela.CorPedido(), cor) << pvcod;
    }
    Posiciona(tela, 9601);
    tela.resize(1366, 740);
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcao.png"));
}

} // namespace

namespace {

constexpr int BarreiraCaixaBalcao = 181011;

// One cashier of the two-workstation test, run by it as a child process: on the parent's
// database it waits at the barrier, then bills the order ORVALEK_ESTACAO_PEDIDO with its own
// collection type ORVALEK_ESTACAO_COBRANCA, as the screen hands it to the billing, and prints the
// invoice or the refusal.
TEST(CaixaBalcaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de dois caixas, executada por ele";
    FaturamentoTest::ConectaEstacao(banco);
    TAlteracoesPedidoBalcao a;
    a.Empresa = 7001;
    a.Pedido = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO");
    a.TipoCobranca = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_COBRANCA");
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraCaixaBalcao);
    QString resultado;
    try {
        const TResultadoFaturamentoBalcao r = TServicoFaturamentoBalcao::Faturar(a);
        resultado = r.Nota > 0 ? QStringLiteral("nota %1").arg(r.Nota)
                               : QStringLiteral("Erro no faturamento: ") + r.Mensagem;
    } catch (const Exception &e) {
        resultado = QStringLiteral("falhou: ") + e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two cashiers billing the same counter order at once, each a process of its own: one invoice;
// the other waits for the first, then reads the server's refusal, and nothing of his (his
// collection type) is written.
TEST_F(FaturamentoCaixaBalcaoTest, DoisCaixasFaturamOMesmoPedido)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes) values (7202, 'OUTRA'), (7203, "
                              "'MAIS UMA') on conflict (tccod) do nothing"));
    for (int pvcod = 9701; pvcod <= 9703; ++pvcod) {
        SCOPED_TRACE(pvcod);
        PedidoSimples(pvcod);
        const auto caixa = [pvcod](int cobranca) {
            return QMap<QString, QString>{
                {QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pvcod)},
                {QStringLiteral("ORVALEK_ESTACAO_COBRANCA"), QString::number(cobranca)},
                {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)}};
        };
        const QStringList r =
            estacoes_teste::RodaEstacoes(QStringLiteral("CaixaBalcaoEstacao.Estacao"),
                                         BarreiraCaixaBalcao, {caixa(7202), caixa(7203)});
        ASSERT_EQ(r.size(), 2);
        const int vencedor = r[0].startsWith(QStringLiteral("nota ")) ? 0 : 1;
        EXPECT_TRUE(r[vencedor].startsWith(QStringLiteral("nota "))) << r.join(u'/').toStdString();
        EXPECT_EQ(r[1 - vencedor], QStringLiteral("Erro no faturamento: Pedido já faturado."));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfpvcod = :0"), pvcod), 1);
        EXPECT_EQ(Inteiro(QStringLiteral("select pvtccod from pv where pvcod = :0"), pvcod),
                  vencedor == 0 ? 7202 : 7203);
        EXPECT_EQ(Inteiro(QStringLiteral("select nftccod from nf where nfpvcod = :0"), pvcod),
                  vencedor == 0 ? 7202 : 7203);
    }
}

} // namespace

} // namespace caixa_balcao_teste
