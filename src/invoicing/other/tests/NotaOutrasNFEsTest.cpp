// The invoice under entry of "Saída de Outras NFs" without its screen: each user's work copy,
// the item checks, the launch of items with their totals and the header's date checks.
#include "invoicing/other/NotaOutrasNFEs.h"
#include "../../tests/FaturamentoTestSupport.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ScriptedDialogs.h"

#include <functional>

using namespace faturamento_teste;

namespace {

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

    TItemOutrasNFEs Item(int procod, int uvecod, const QString &qtde, double valor = 10,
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

TEST_F(NotaOutrasNFEsTest, CadaUsuarioTemSeuRascunho)
{
    TNotaOutrasNFEs notaA;
    Cabecalho(notaA);
    notaA.ConfirmaItem(Item(Prod, embalagens[0], QStringLiteral("3")));

    Sessao.CodigoUsuario = OutroUsuario;
    TNotaOutrasNFEs notaB;
    EXPECT_FALSE(TNotaOutrasNFEs::ExisteRascunho()); // A's copy is not B's
    Cabecalho(notaB);
    notaB.ConfirmaItem(Item(Prod2, embalagens2[0], QStringLiteral("1")));

    Sessao.CodigoUsuario = Usuario;
    notaA.ConfirmaItem(Item(Prod2, embalagens2[0], QStringLiteral("2")));

    const int a = TNotaOutrasNFEs::ChaveRascunho(Usuario);
    const int b = TNotaOutrasNFEs::ChaveRascunho(OutroUsuario);
    EXPECT_EQ(a, -Usuario);
    EXPECT_EQ(ItensNoBanco(a), 2);
    EXPECT_EQ(ItensNoBanco(b), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), a), 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), a), 50);
    EXPECT_EQ(Texto(QStringLiteral("select nftipoemissao from nf where nfcod = :0"), a), "P");

    // readers of issued invoices never see a work copy
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from sd.vw_fat where fat_nf_cod < 0")), 0);

    // the recovery opens one's own
    TNotaOutrasNFEs recuperada;
    ASSERT_TRUE(TNotaOutrasNFEs::ExisteRascunho());
    recuperada.Abre(TNotaOutrasNFEs::ChaveRascunho());
    EXPECT_EQ(recuperada.QtdeItens, 2);
    EXPECT_DOUBLE_EQ(recuperada.ValorTotal, 50);
    EXPECT_EQ(recuperada.QueryNFI->FieldByName(QStringLiteral("prodes")).AsString().left(7),
              "PRODUTO");

    // No at another opening deletes only B's
    Sessao.CodigoUsuario = OutroUsuario;
    TNotaOutrasNFEs::ExcluiRascunho();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0"), b), 0);
    EXPECT_EQ(ItensNoBanco(a), 2);

    // A's next Novo replaces A's leftover at its first item
    Sessao.CodigoUsuario = Usuario;
    TNotaOutrasNFEs nova;
    Cabecalho(nova);
    EXPECT_EQ(nova.QueryNFI->RecordCount(), 0);
    EXPECT_EQ(ItensNoBanco(a), 2); // still there until the new one is written
    nova.ConfirmaItem(Item(Prod, embalagens[1], QStringLiteral("1"), 2, 12));
    EXPECT_EQ(ItensNoBanco(a), 1);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), a), 24);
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
