// The invoice under entry of "Saída de Outras NFs" without its screen: each user's work copy,
// the item checks, the launch of items with their totals and the header's date checks.
#include "invoicing/other/NotaOutrasNFEs.h"
#include "../../tests/FaturamentoTestSupport.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <functional>

using namespace faturamento_teste;

namespace {

constexpr int BarreiraRascunhos = 74113;

// An item as the entry panel gives it: `qtde` as typed of packaging `uvecod`.
TItemOutrasNFEs ItemOutras(int procod, int uvecod, const QString &qtde, double valor = 10,
                           double mult = 1)
{
    TItemOutrasNFEs i;
    i.Produto = procod;
    i.Embalagem = uvecod;
    i.DescricaoEmbalagem = QStringLiteral("EMB");
    i.Unidade = QStringLiteral("UN");
    i.Multiplicador = mult;
    i.Quantidade = qtde;
    i.Valor = valor;
    i.QtdeDisponivel = 100;
    i.CSTIPI = QStringLiteral("53");
    return i;
}

class NotaOutrasNFEsTest : public FaturamentoTest
{
protected:
    static constexpr int Remessa = 7201; // exit, status "G", type "RE"
    static constexpr int OutroUsuario = 7004;
    static constexpr int Prod = 7301;
    static constexpr int Prod2 = 7302;

    void SetUp() override
    {
        FaturamentoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRO "
                                  "USUARIO') on conflict do nothing"),
                   OutroUsuario);
        Operacao(Remessa, "S", "G", "opnftopnfcod = 'RE', opnfesp = 'NF'");
        Sequencia(Remessa, 100);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_qtde_frac = 'N' where "
                                  "confempparcod = :0"),
                   Empresa);
        embalagens = Produto(Prod, {1, 12}, 1000);
        embalagens2 = Produto(Prod2, {1}, 50);
        ExecutaSQL(QStringLiteral("update est set estcustoreal = 2.5 where estprocod = :0"), Prod);
        TributacaoBasica({Prod, Prod2});
    }

    void TearDown() override
    {
        Sessao.CodigoUsuario = Usuario;
        FaturamentoTest::TearDown();
    }

    // A new invoice of the client under `operacao`.
    static void Cabecalho(TNotaOutrasNFEs &nota, int operacao = Remessa)
    {
        nota.Novo();
        nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacao);
        nota.CarregaOperacao(operacao);
    }

    static TItemOutrasNFEs Item(int procod, int uvecod, const QString &qtde, double valor = 10,
                                double mult = 1)
    {
        return ItemOutras(procod, uvecod, qtde, valor, mult);
    }

    static int ItensNoBanco(int nfcod)
    {
        return Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nfcod);
    }

    static QString Mensagem(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    std::vector<int> embalagens, embalagens2;
    TScriptedDialogs dialogs;
};

// The fixture's company, client and operation, for the workstation processes.
struct DadosNotaOutras : NotaOutrasNFEsTest
{
    using NotaOutrasNFEsTest::Cliente;
    using NotaOutrasNFEsTest::Empresa;
    using NotaOutrasNFEsTest::Remessa;
};

// Two users type an invoice each at once, each at a workstation of its own (a process with its
// own connection), both with an item of one same product: each work copy holds its user's items
// and totals only. At the next opening each recovers only its own, and No deletes only the copy
// of the user who answered it; a user's next new invoice replaces that user's leftover when its
// first item is written.
TEST_F(NotaOutrasNFEsTest, CadaUsuarioTemSeuRascunho)
{
    for (int p = 7331; p <= 7342; ++p)
        Produto(p, {1}, 100);
    ExecutaSQL(QStringLiteral("update pro set proncm = '12345678' where procod between 7331 and "
                              "7342"));
    const auto estacao = [](int usuario, const char *acao, const QString &itens = QString()) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(usuario)},
            {QStringLiteral("ORVALEK_ESTACAO_ACAO"), QString::fromLatin1(acao)},
            {QStringLiteral("ORVALEK_ESTACAO_ITENS"), itens}};
    };
    // A: 7331..7336 (1 to 6 units) and 2 of Prod2; B: 7337..7342 (1 unit each) and 1 of Prod2
    QStringList itensA, itensB;
    for (int k = 0; k < 6; ++k) {
        itensA << QStringLiteral("%1:%2").arg(7331 + k).arg(k + 1);
        itensB << QStringLiteral("%1:1").arg(7337 + k);
        if (k == 2) {
            itensA << QStringLiteral("%1:2").arg(Prod2);
            itensB << QStringLiteral("%1:1").arg(Prod2);
        }
    }
    QStringList r = estacoes_teste::RodaEstacoes(
        QStringLiteral("NotaOutrasNFEsEstacao.Estacao"), BarreiraRascunhos,
        {estacao(Usuario, "digita", itensA.join(u',')),
         estacao(OutroUsuario, "digita", itensB.join(u','))});
    EXPECT_EQ(r, QStringList({QStringLiteral("1 2 3 4 5 6 7"), QStringLiteral("1 2 3 4 5 6 7")}));

    const int a = TNotaOutrasNFEs::ChaveRascunho(Usuario);
    const int b = TNotaOutrasNFEs::ChaveRascunho(OutroUsuario);
    EXPECT_EQ(a, -Usuario);
    const QString produtos = QStringLiteral(
        "select string_agg(nfiprocod || 'x' || nfiqtde::integer, ' ' order by nfiprocod) from nfi "
        "where nfinfcod = :0");
    EXPECT_EQ(Texto(produtos, a),
              QStringLiteral("7302x2 7331x1 7332x2 7333x3 7334x4 7335x5 7336x6"));
    EXPECT_EQ(Texto(produtos, b),
              QStringLiteral("7302x1 7337x1 7338x1 7339x1 7340x1 7341x1 7342x1"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || ' ' || nfvl::float8 || ' ' || "
                                   "nftipoemissao, ';' order by nfcod) from nf")),
              QStringLiteral("0 70 P;0 230 P")); // B's key is the lower
    // readers of issued invoices never see a work copy
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from sd.vw_fat where fat_nf_cod < 0")), 0);

    // the next opening: A recovers its own, B answers No and deletes only its own
    r = estacoes_teste::RodaEstacoes(
        QStringLiteral("NotaOutrasNFEsEstacao.Estacao"), BarreiraRascunhos,
        {estacao(Usuario, "recupera"), estacao(OutroUsuario, "exclui")});
    EXPECT_EQ(r, QStringList({QStringLiteral("7 230 PRODUTO 7331"), QStringLiteral("excluída")}));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0"), b), 0);
    EXPECT_EQ(ItensNoBanco(a), 7);

    // A's next Novo replaces A's leftover at its first item
    TNotaOutrasNFEs nova;
    Cabecalho(nova);
    EXPECT_EQ(nova.QueryNFI->RecordCount(), 0);
    EXPECT_EQ(ItensNoBanco(a), 7); // still there until the new one is written
    nova.ConfirmaItem(Item(Prod, embalagens[1], QStringLiteral("1"), 2, 12));
    EXPECT_EQ(ItensNoBanco(a), 1);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), a), 24);
}

// A workstation of CadaUsuarioTemSeuRascunho, as user ORVALEK_ESTACAO_USUARIO on a connection
// of its own. ORVALEK_ESTACAO_ACAO "digita": a new invoice of the client under the operation,
// the items of ORVALEK_ESTACAO_ITENS ("product:quantity,…", value 10, the main packaging)
// confirmed one by one, printing the item count after each; "recupera": the user's work copy
// opened as the recovery does (item count, total and the first item's description); "exclui":
// the answer No at the opening.
TEST(NotaOutrasNFEsEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the two users' test, run by it";
    FaturamentoTest::ConectaEstacao(banco);
    const QByteArray acao = qgetenv("ORVALEK_ESTACAO_ACAO");
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraRascunhos);
    QStringList resultado;
    try {
        TNotaOutrasNFEs nota;
        if (acao == "digita") {
            nota.Novo();
            nota.QueryNF->FieldByName(QStringLiteral("nfparcod"))
                .SetAsInteger(DadosNotaOutras::Cliente);
            nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod"))
                .SetAsInteger(DadosNotaOutras::Remessa);
            nota.CarregaOperacao(DadosNotaOutras::Remessa);
            for (const QString &i : qEnvironmentVariable("ORVALEK_ESTACAO_ITENS").split(u',')) {
                const int produto = i.section(u':', 0, 0).toInt();
                const int embalagem = Inteiro(QStringLiteral("select uvecod from uve_base where "
                                                             "uveprocod = :0 and uvemult = 1"),
                                              produto);
                nota.ConfirmaItem(ItemOutras(produto, embalagem, i.section(u':', 1, 1)));
                resultado << QString::number(nota.QtdeItens);
            }
        } else if (!TNotaOutrasNFEs::ExisteRascunho()) {
            resultado << QStringLiteral("nenhuma");
        } else if (acao == "recupera") {
            nota.Abre(TNotaOutrasNFEs::ChaveRascunho());
            nota.QueryNFI->Locate(QStringLiteral("nfiseq"), 1);
            resultado << QString::number(nota.QtdeItens)
                      << QString::number(
                             nota.QueryNF->FieldByName(QStringLiteral("nfvl")).AsFloat())
                      << nota.QueryNFI->FieldByName(QStringLiteral("prodes")).AsString();
        } else {
            TNotaOutrasNFEs::ExcluiRascunho();
            resultado << QStringLiteral("excluída");
        }
    } catch (const Exception &e) {
        resultado << e.Message();
    }
    estacoes_teste::InformaResultado(resultado.join(u' '));
}

TEST_F(NotaOutrasNFEsTest, ValidaItemNaOrdem)
{
    TNotaOutrasNFEs nota;
    Cabecalho(nota);
    const QString fracionada =
        QStringLiteral("O sistema está configurado para utilizar somente quantidades inteiras.\n"
                       "Não é permitido inserir valores fracionados!\n"
                       "Se você deseja trabalhar com quantidades fracionadas vá em: \n"
                       "Parâmetros -> Parâmetros, na aba Pedidos de venda e marque a opção \"usar "
                       "quantidade fracionada.\" ");
    struct Caso
    {
        const char *nome;
        std::function<void(TItemOutrasNFEs &)> ajuste;
        QString esperado;
    };
    const Caso casos[] = {
        {"quantidade vazia", [](TItemOutrasNFEs &i) { i.Quantidade.clear(); },
         QStringLiteral("A quantidade do item deve ser maior que zero!")},
        {"quantidade zero", [](TItemOutrasNFEs &i) { i.Quantidade = QStringLiteral("0"); },
         QStringLiteral("A quantidade do item deve ser maior que zero!")},
        {"sem CST de IPI", [](TItemOutrasNFEs &i) { i.CSTIPI.clear(); },
         QStringLiteral("Informe o CST de IPI")},
        {"fracionada", [](TItemOutrasNFEs &i) { i.Quantidade = QStringLiteral("2,5"); },
         fracionada},
        {"multiplicador", [](TItemOutrasNFEs &i) { i.Multiplicador = 0; },
         QStringLiteral("O multiplicador do item deve ser maior que zero!")},
        {"acima do disponível", [](TItemOutrasNFEs &i) { i.QtdeDisponivel = 2; },
         QStringLiteral("A quantidade Disponível é menor que a quantidade informada!")},
        {"válido", [](TItemOutrasNFEs &) {}, QString()},
    };
    for (const auto &c : casos) {
        TItemOutrasNFEs i = Item(Prod, embalagens[0], QStringLiteral("3"));
        c.ajuste(i);
        EXPECT_EQ(Mensagem([&] { nota.ValidaItem(i); }), c.esperado) << c.nome;
    }

    // status "C" may exceed the available quantity; "GC" may not
    TItemOutrasNFEs acima = Item(Prod, embalagens[0], QStringLiteral("3"));
    acima.QtdeDisponivel = 1;
    nota.Operacao.Status = QStringLiteral("C");
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(acima); }), QString());
    nota.Operacao.Status = QStringLiteral("GC");
    EXPECT_FALSE(Mensagem([&] { nota.ValidaItem(acima); }).isEmpty());

    // an operation that requires an order
    nota.Operacao.ConsistePedido = true;
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod, embalagens[0], QStringLiteral("3"))); }),
              QStringLiteral("Informe o pedido deste item."));
    nota.Operacao.ConsistePedido = false;

    // fractional quantities when the company allows them
    nota.UsaQtdeFracionada = true;
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod, embalagens[0], QStringLiteral("2,5"))); }),
              QString());

    // the tax data last: a product without NCM, a partner whose state has no price list
    ExecutaSQL(QStringLiteral("update pro set proncm = null where procod = :0"), Prod);
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod, embalagens[0], QStringLiteral("3"))); }),
              QStringLiteral("NCM não cadastrado para o produto!"));
    ExecutaSQL(QStringLiteral("delete from lp where lpuf = 'GO'"));
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod2, embalagens2[0], QStringLiteral("3"))); }),
              QStringLiteral("Não foi possível encontrar dados de tributação para esse produto!"));

    // partner and operation first
    nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(0);
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod, embalagens[0], QStringLiteral("3"))); }),
              QStringLiteral("Informe a Empresa Destino."));
    nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Clear();
    EXPECT_EQ(Mensagem([&] { nota.ValidaItem(Item(Prod, embalagens[0], QStringLiteral("3"))); }),
              QStringLiteral("Informe a operação da transferência."));
}

TEST_F(NotaOutrasNFEsTest, LancaSubstituiExcluiEAtualizaTotais)
{
    TNotaOutrasNFEs nota;
    Cabecalho(nota);
    nota.ConfirmaItem(Item(Prod, embalagens[0], QStringLiteral("3"), 10));
    nota.ConfirmaItem(Item(Prod2, embalagens2[0], QStringLiteral("2"), 5));
    EXPECT_EQ(nota.QtdeItens, 2);
    EXPECT_DOUBLE_EQ(nota.ValorTotal, 40);

    // the same product in another packaging replaces its item
    nota.ConfirmaItem(Item(Prod, embalagens[1], QStringLiteral("1"), 2, 12));
    const int chave = TNotaOutrasNFEs::ChaveRascunho();
    EXPECT_EQ(nota.QtdeItens, 2);
    EXPECT_DOUBLE_EQ(nota.ValorTotal, 34);
    EXPECT_EQ(ItensNoBanco(chave), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select nfiuvecod from nfi where nfinfcod = :0 and "
                                     "nfiprocod = :1"),
                      VarArrayOf({chave, Prod})),
              embalagens[1]);
    // the main packaging 'P' and the quantity in it
    EXPECT_EQ(Inteiro(QStringLiteral("select nfipuvecod from nfi where nfinfcod = :0 and "
                                     "nfiprocod = :1"),
                      VarArrayOf({chave, Prod})),
              embalagens[0]);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfipqtde from nfi where nfinfcod = :0 and "
                                           "nfiprocod = :1"),
                            VarArrayOf({chave, Prod})),
                     12);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvlpro from nf where nfcod = :0"), chave), 34);

    // deletion takes the item out of the totals at once, in the database too
    ASSERT_TRUE(nota.LocalizaItem(Prod2, embalagens2[0]));
    nota.ExcluiItemAtual();
    EXPECT_EQ(nota.QtdeItens, 1);
    EXPECT_DOUBLE_EQ(nota.ValorTotal, 24);
    EXPECT_EQ(ItensNoBanco(chave), 1);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), chave), 24);
    // and the last one too
    ASSERT_TRUE(nota.LocalizaItem(Prod, embalagens[1]));
    nota.ExcluiItemAtual();
    EXPECT_EQ(nota.QtdeItens, 0);
    EXPECT_EQ(ItensNoBanco(chave), 0);
}

TEST_F(NotaOutrasNFEsTest, FalhaNaGravacaoDesfazEPermiteConfirmarDeNovo)
{
    TNotaOutrasNFEs nota;
    Cabecalho(nota);
    TItemOutrasNFEs item = Item(Prod, embalagens[0], QStringLiteral("3"));
    item.CFOP = 9999; // no such CFOP: the item's insert is refused
    EXPECT_FALSE(Mensagem([&] { nota.ConfirmaItem(item); }).isEmpty());
    const int chave = TNotaOutrasNFEs::ChaveRascunho();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0"), chave), 0);
    EXPECT_EQ(nota.QtdeItens, 0);
    EXPECT_DOUBLE_EQ(nota.QueryNF->FieldByName(QStringLiteral("nfvl")).AsFloat(), 0);
    EXPECT_TRUE(nota.EmEdicao());

    item.CFOP = 0;
    nota.ConfirmaItem(item);
    EXPECT_EQ(nota.QtdeItens, 1);
    EXPECT_EQ(ItensNoBanco(chave), 1);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), chave), 30);
}

TEST_F(NotaOutrasNFEsTest, EmbalagemMostraDisponivelPeloTipo)
{
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 40, estqtderes = 100 where "
                              "estprocod = :0"),
               Prod);
    TNotaOutrasNFEs nota;
    Cabecalho(nota);
    struct Caso
    {
        const char *tipo;
        double esperado;
    };
    // 1000 in stock, 100 reserved, 40 pending; packaging of 12
    for (const Caso &c : {Caso{"RE", 71}, Caso{"AV", 900}, Caso{"RM", 40}}) {
        nota.Operacao.TipoOperacao = QString::fromLatin1(c.tipo);
        const auto e = nota.CarregaEmbalagem(Prod, embalagens[1]);
        ASSERT_TRUE(e.Encontrada);
        EXPECT_DOUBLE_EQ(e.QtdeDisponivel, c.esperado) << c.tipo;
        EXPECT_DOUBLE_EQ(e.Multiplicador, 12);
        EXPECT_DOUBLE_EQ(e.Custo, 2.5);
    }
    EXPECT_FALSE(nota.CarregaEmbalagem(Prod, embalagens2[0]).Encontrada);
}

TEST_F(NotaOutrasNFEsTest, ChecaDatasDoCabecalho)
{
    const QDateTime agora(QDate(2026, 12, 15), QTime(10, 0));
    const QDateTime hoje = agora;
    struct Caso
    {
        const char *nome;
        QDateTime emissao, saida;
        QString erro;
        QString pergunta;
        int resposta;
    };
    const QString dez = QStringLiteral("A data de saída não pode exceder em mais de dez dias a "
                                       "data de emissão! Deseja lançar mesmo assim?");
    const QString tres = QStringLiteral("A data de saída pode estar errada. Ela supera em três "
                                        "dias a data de emissão. Deseja continuar?");
    const Caso casos[] = {
        {"saída antes da emissão",
         hoje,
         hoje.addDays(-1),
         QStringLiteral("Data de emissão não pode ser posterior à data de saída."),
         {},
         0},
        {"emissão futura",
         hoje.addDays(1),
         hoje.addDays(1),
         QStringLiteral("Data de emissão não pode ser posterior à data atual."),
         {},
         0},
        {"saída futura",
         hoje,
         hoje.addDays(1),
         QStringLiteral("A data de saída não pode ser posterior à data atual."),
         {},
         0},
        {"três dias", hoje.addDays(-3), hoje, {}, {}, 0},
        {"quatro dias, sim", hoje.addDays(-4), hoje, {}, tres, 6},
        {"dez dias, não", hoje.addDays(-10), hoje, QStringLiteral("abortada"), tres, 7},
        {"onze dias, sim", hoje.addDays(-11), hoje, {}, dez, 6},
        {"onze dias, não", hoje.addDays(-11), hoje, QStringLiteral("abortada"), dez, 7},
    };
    for (const auto &c : casos) {
        if (!c.pergunta.isEmpty())
            dialogs.AnswerForm("TFormMens", [c](TForm &mens) {
                EXPECT_TRUE(mens.DialogText().endsWith(c.pergunta)) << c.nome;
                return TModalResult(c.resposta);
            });
        QString erro;
        try {
            TNotaOutrasNFEs::ChecaDatas(c.emissao, c.saida, agora);
        } catch (const EAbort &) {
            erro = QStringLiteral("abortada");
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, c.erro) << c.nome;
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.nome;
    }
}

} // namespace
