#include "core/tests/EstacaoTestSupport.h"
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormListagem.h"
#include "core/tests/FormsTestSupport.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/BeepHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ServicoEntradaCega.h"
#include "shell/FormMensSenha.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/ValoresLidos.h"
#include "testsupport/VisualizadorTeste.h"
#include "transport/blind_check/DMConfCega.h"
#include "transport/blind_check/EntradaCega.h"
#include "transport/blind_check/FormConfCega.h"
#include "transport/blind_check/FormEntrCega.h"
#include "transport/blind_check/FormLancConfCega.h"
#include "transport/blind_check/RateioConfCega.h"
#include "transport/blind_check/ServicoConfCega.h"

using S = TServicoConfCega;

// The count spread over the lines as quantities to load; what the cut shares miss goes to the
// first line, then to the next ones, never leaving a line below zero; a count above what was
// asked (or nothing asked) spreads nothing.
TEST(RateioConfCegaTest, Casos)
{
    struct Caso
    {
        QList<double> atendidas;
        double separada;
        std::optional<QList<double>> esperadas;
    };
    const Caso casos[] = {
        {{10, 5}, 12, QList<double>{8, 4}},
        {{3, 3, 4}, 5, QList<double>{1, 2, 2}},
        {{3, 3, 4}, 10, QList<double>{3, 3, 4}}, // counted as asked
        {{10, 5}, 16, std::nullopt},             // counted above what was asked
        {{0, 0}, 0, std::nullopt},
        {{1, 1, 1}, 1, QList<double>{0, 0, 1}}, // the cut keeps 1/1/1: the excess taken in order
        {{7}, 0, QList<double>{0}},
        {{2, 2}, 3, QList<double>{1, 2}}, // the cut leaves 2/2: the excess from the first line
        {{4, 4}, 7, QList<double>{3, 4}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message()
                     << "separada " << c.separada << " linhas " << c.atendidas.size());
        const auto r = RatearProduto(c.atendidas, c.separada);
        ASSERT_EQ(r.has_value(), c.esperadas.has_value());
        if (!r)
            continue;
        ASSERT_EQ(r->size(), c.esperadas->size());
        double soma = 0;
        for (qsizetype i = 0; i < r->size(); ++i) {
            EXPECT_NEAR((*r)[i], (*c.esperadas)[i], 1e-9) << "linha " << i;
            EXPECT_GE((*r)[i], 0);
            soma += (*r)[i];
        }
        EXPECT_NEAR(soma, c.separada, 1e-9);
    }
}

TEST(RateioConfCegaTest, ValidarRateio)
{
    EXPECT_TRUE(ValidarRateioProduto(12, 15, 12, QStringLiteral("801 - P EMB")).isEmpty());
    EXPECT_EQ(ValidarRateioProduto(16, 15, 15, QStringLiteral("801 - P EMB")),
              QStringLiteral("A quantidade separada não pode ser maior que a quantidade pedida no "
                             "romaneio.\r\nProduto: 801 - P EMB\r\nQtde Separada : 16,00\r\nQtde "
                             "Romaneio: 15,00"));
    EXPECT_EQ(ValidarRateioProduto(12, 15, 1234, QStringLiteral("801 - P EMB")),
              QStringLiteral("A quantidade separada não está rateada corretamente.\r\nProduto: "
                             "801 - P EMB\r\nQtde Separada : 12,00\r\nQtde informada: 1.234,00"));
}

// A mapped loading of company 1 with two orders: 401 asks 10 of product 801 in packaging A and
// 3 of 802; 402 asks 5 of 801/A and 1 of 801/B. Both packagings of 801 share one barcode; 803
// is sold but on no order.
class ConfCegaTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        ExecutaSQL(QStringLiteral("delete from cci"));
        ExecutaSQL(QStringLiteral("delete from confcega"));
        MontagemCarregamentoTest::SetUp();
        const auto p801 = Produto(801, {1, 12});
        uveA_ = p801[0];
        uveB_ = p801[1];
        uve802_ = Produto(802, {1}).front();
        uve803_ = Produto(803, {1}).front();
        ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S', uvepesobruto = 2, "
                                  "uvecodbar = '78900' || uveprocod - 800 where uveprocod in "
                                  "(801, 802, 803)"));
        for (int p : {801, 802, 803})
            Estoque(p, 100);
        ExecutaSQL(QStringLiteral("update est set estdispven = 'S'"));
        carregamento_ = Carregamento(Variant(Motorista));
        ExecutaSQL(QStringLiteral("update car set carsta = 'MP', car_conf_cega_liberado = 'N' "
                                  "where carcod = :0"),
                   carregamento_);
        PedidoNoCarregamento(401, {{1, 801, uveA_, 10, 2.5}, {2, 802, uve802_, 3, 4}});
        PedidoNoCarregamento(402, {{1, 801, uveA_, 5, 2.5}, {2, 801, uveB_, 1, 30}});
    }

    struct Linha
    {
        int seq, procod, uvecod;
        double qtdeate, vlven;
    };

    void PedidoNoCarregamento(int pvcod, std::initializer_list<Linha> linhas)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pv_conf_cega_liberado, pvcarcod) values (1, :0, "
                                  "'MP', :1, :2, 'N', :3)"),
                   VarArrayOf({Variant(pvcod), Variant(OpnfGerencial), Variant(ClienteCar),
                               Variant(carregamento_)}));
        for (const Linha &l : linhas)
            ExecutaSQL(
                QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                               "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                               "pviqtdeatecar, pvivlven, pvivltotal) values (1, :0, :1, "
                               ":2, :3, 1, :4, :4, :4, :5, :6)"),
                VarArrayOf({Variant(pvcod), Variant(l.seq), Variant(l.procod), Variant(l.uvecod),
                            Variant(l.qtdeate), Variant(l.vlven), Variant(l.qtdeate * l.vlven)}));
    }

    static QList<int> Codigos(const QString &sql, const Variant &params)
    {
        QList<int> r;
        auto q = AbreConsultaSQL(sql, params);
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0).AsInteger();
        return r;
    }

    static int Conferencia(const Variant &carregamento, const Variant &pedido)
    {
        return RetornaValorSQL(QStringLiteral("insert into confcega (cccod, ccempparcod, ccsta, "
                                              "cccarcod, ccpvcod, ccdata) values "
                                              "(nextval('confcega_cccod_seq'), 1, 'AA', :0, :1, "
                                              "now()) returning cccod"),
                               VarArrayOf({carregamento, pedido}))
            .AsInteger();
    }

    static QString Liberacao(int pvcod)
    {
        return Texto(QStringLiteral("select concat_ws('|', pv_conf_cega_liberado, pvvol, "
                                    "pvvltotalatecar, (select string_agg(concat_ws(':', "
                                    "pviqtdeatecar, pvivltotal, coalesce(pviacao, '-')), '/' "
                                    "order by pviseq) from pvi where pvipvempparcod = 1 and "
                                    "pvipvcod = pvcod)) from pv where pvempparcod = 1 and pvcod "
                                    "= :0"),
                     pvcod);
    }

    QString CarregamentoLiberado() const
    {
        return Texto(QStringLiteral("select car_conf_cega_liberado from car where carcod = :0"),
                     carregamento_);
    }

    int carregamento_ = 0;
    int uveA_ = 0, uveB_ = 0, uve802_ = 0, uve803_ = 0;
};

// The barcode reading: a product on no order of the loading is not found; a barcode of one
// packaging gives it; one shared by two packagings of the loading counts two (the list opens).
// The requested quantity sums the loading's lines of the product and packaging.
TEST_F(ConfCegaTest, LeituraDoCodigoDeBarras)
{
    const QString sql = S::SqlLocalizarProduto(true);
    auto le = [&](const QString &codbar) {
        return AbreConsultaSQL(sql,
                               VarArrayOf({Variant(codbar), Variant(1), Variant(carregamento_)}));
    };
    EXPECT_TRUE(le(QStringLiteral("789003"))->Eof());
    EXPECT_TRUE(le(QStringLiteral("x' or '1'='1"))->Eof());
    auto um = le(QStringLiteral("789002"));
    ASSERT_FALSE(um->Eof());
    EXPECT_EQ(um->FieldByName(QStringLiteral("procod")).AsInteger(), 802);
    EXPECT_EQ(um->FieldByName(QStringLiteral("uvecod")).AsInteger(), uve802_);
    EXPECT_EQ(um->FieldByName(QStringLiteral("qtde")).AsInteger(), 1);
    auto dois = le(QStringLiteral("789001"));
    ASSERT_FALSE(dois->Eof());
    EXPECT_EQ(dois->FieldByName(QStringLiteral("qtde")).AsInteger(), 2);
    EXPECT_EQ(Codigos(QStringLiteral("select \"EmbCod\" from (") + S::SqlEmbalagensProduto(true) +
                          QStringLiteral(") t order by 1"),
                      VarArrayOf({Variant(801), Variant(1), Variant(carregamento_)})),
              (QList<int>{uveA_, uveB_}));
    // By order: 402 holds 801 only.
    auto pedido =
        AbreConsultaSQL(S::SqlLocalizarProduto(false),
                        VarArrayOf({Variant(QStringLiteral("789002")), Variant(1), Variant(402)}));
    EXPECT_TRUE(pedido->Eof());

    EXPECT_DOUBLE_EQ(S::QtdeRequisitada(true, 1, carregamento_, 801, uveA_), 15);
    EXPECT_DOUBLE_EQ(S::QtdeRequisitada(false, 1, 402, 801, uveA_), 5);
    EXPECT_DOUBLE_EQ(S::QtdeRequisitada(true, 1, carregamento_, 803, uve803_), 0);
    EXPECT_EQ(S::ProdutosPedidos(true, 1, carregamento_),
              (QList<QPair<int, int>>{{801, uveA_}, {801, uveB_}, {802, uve802_}}));

    const TCabecalhoConfCega c = S::DadosCabecalho(true, 1, carregamento_);
    EXPECT_EQ(c.Status, QStringLiteral("MP"));
    EXPECT_DOUBLE_EQ(c.Peso, 2 * (10 + 3 + 5 + 1));
}

// The header lookups: a released loading, or one not mapped, is not offered; an order with a
// live check is not offered, and is again once that check is deleted. Two live checks of one
// order are refused by the database with their own text; a loading keeps several.
TEST_F(ConfCegaTest, EscolhaDoCarregamentoOuPedido)
{
    const Variant todos = VarArrayOf({Variant(QStringLiteral("%")), Variant(1)});
    EXPECT_EQ(Codigos(S::SqlLookupCarregamento(), todos), QList<int>{carregamento_});
    ExecutaSQL(QStringLiteral("update car set car_conf_cega_liberado = 'S'"));
    EXPECT_TRUE(Codigos(S::SqlLookupCarregamento(), todos).isEmpty());
    ExecutaSQL(QStringLiteral("update car set car_conf_cega_liberado = 'N', carsta = 'MT'"));
    EXPECT_TRUE(Codigos(S::SqlLookupCarregamento(), todos).isEmpty());

    EXPECT_EQ(Codigos(S::SqlLookupPedido(), todos), (QList<int>{402, 401}));
    const int primeira = Conferencia(Variant(0), Variant(401));
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(cccarcod::text, 'null') from confcega where "
                                   "cccod = :0"),
                    primeira),
              QStringLiteral("null"));
    EXPECT_EQ(Codigos(S::SqlLookupPedido(), todos), QList<int>{402});
    try {
        Conferencia(Variant::Null(), Variant(401));
        ADD_FAILURE() << "second live check of an order stored";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoRecusaBanco(e),
                  QStringLiteral("Este pedido já possui uma conferência em andamento."));
    }
    ExecutaSQL(QStringLiteral("insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, "
                              "cciqtde) values (:0, 1, 801, :1, 3)"),
               VarArrayOf({Variant(primeira), Variant(uveA_)}));
    S::ExcluirConferencia(primeira, 1);
    EXPECT_EQ(Codigos(S::SqlLookupPedido(), todos), (QList<int>{402, 401}));
    EXPECT_EQ(Texto(QStringLiteral("select ccsta || (select count(*) from cci where ccicccod = "
                                   "cccod) from confcega where cccod = :0"),
                    primeira),
              QStringLiteral("EX1"));
    EXPECT_NO_THROW(Conferencia(Variant::Null(), Variant(401)));
    EXPECT_NO_THROW(Conferencia(Variant(carregamento_), Variant::Null()));
    EXPECT_NO_THROW(Conferencia(Variant(carregamento_), Variant::Null()));
}

// The release of a loading in one transaction: the lines' quantities to load, the flags, each
// order's volumes and value to load, the lines whose total changed with the action text; a
// second release of the same loading is refused.
TEST_F(ConfCegaTest, LiberarCarregamento)
{
    S::Liberar(true, 1, carregamento_, {{401, 1, 8}, {402, 1, 4}}, {{401, 2}}, 0,
               QStringLiteral("ANÁLISE"));
    EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("S"));
    EXPECT_EQ(Liberacao(401),
              QStringLiteral("S|2|32.00|8:20.00:ATUALIZACAO DE VALOR TOTAL - ANÁLISE/3:12.00:-"));
    EXPECT_EQ(Liberacao(402),
              QStringLiteral("S|0|40.00|4:10.00:ATUALIZACAO DE VALOR TOTAL - ANÁLISE/1:30.00:-"));
    try {
        S::Liberar(true, 1, carregamento_, {}, {}, 0, QStringLiteral("ANÁLISE"));
        ADD_FAILURE() << "released twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S::TextoCarregamentoLiberado());
    }
}

// In a workstation of the concurrency tests below: company 1 on the parent's database; false
// when the test runs on its own.
static bool AbreEstacao()
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        return false;
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(1);
    return true;
}

constexpr int BarreiraLiberacao = 8219;

// A workstation of the concurrency test below: releases the loading it is given.
TEST(ConfCegaEstacao, Liberar)
{
    if (!AbreEstacao())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    QString resultado = QStringLiteral("OK");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraLiberacao);
        S::Liberar(true, 1, qEnvironmentVariableIntValue("ORVALEK_ESTACAO_CARREGAMENTO"),
                   {{401, 1, 8}}, {{401, 1}}, 0, QStringLiteral("ESTACAO"));
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations releasing one loading at once: one releases it, the other waits for its
// lock and is refused, so the orders are written once.
TEST_F(ConfCegaTest, DuasEstacoesLiberamOMesmoCarregamento)
{
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_CARREGAMENTO"), QString::number(carregamento_)}};
    QStringList resultados = estacoes_teste::RodaEstacoes(QStringLiteral("ConfCegaEstacao.Liberar"),
                                                          BarreiraLiberacao, {ambiente, ambiente});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], S::TextoCarregamentoLiberado());
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("S"));
    EXPECT_EQ(Liberacao(401),
              QStringLiteral("S|1|32.00|8:20.00:ATUALIZACAO DE VALOR TOTAL - ESTACAO/3:12.00:-"));
}

// Refused releases write nothing: a quantity to load above the attended one, a negative one, a
// line of an order outside the check, and an order released already.
TEST_F(ConfCegaTest, LiberacaoRecusada)
{
    const QString antes = Liberacao(401) + Liberacao(402);
    struct Caso
    {
        bool porCarregamento;
        int codigo;
        QList<TQtdeCarregarConf> itens;
        QString texto;
    };
    const Caso casos[] = {
        {true, 0, {{401, 2, 1}, {401, 1, 11}}, S::TextoQtdeAcimaDoPedido()},
        {true, 0, {{402, 1, -1}}, S::TextoQtdeNegativa()},
        {false,
         402,
         {{401, 1, 1}},
         QStringLiteral("O pedido 401 não pertence a esta conferência.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        try {
            S::Liberar(c.porCarregamento, 1, c.porCarregamento ? carregamento_ : c.codigo, c.itens,
                       {}, 1, QStringLiteral("X"));
            ADD_FAILURE() << "release accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.texto);
        }
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(Liberacao(401) + Liberacao(402), antes);
        EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("N"));
    }
    S::Liberar(false, 1, 402, {{402, 1, 5}}, {}, 3, QStringLiteral("X"));
    EXPECT_EQ(Liberacao(402), QStringLiteral("S|3|42.50|5:12.50:-/1:30.00:-"));
    EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("N"));
    try {
        S::Liberar(false, 1, 402, {}, {}, 3, QStringLiteral("X"));
        ADD_FAILURE() << "order released twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S::TextoPedidoLiberado());
    }
}

class DMConfCegaTest : public ConfCegaTest
{
protected:
    // A new check of the loading (or order 401) on a module of the company's configuration.
    std::unique_ptr<TDMConfCega> NovaConferencia(int tipo, int modo)
    {
        Conf(QStringLiteral("conf_tipo_conf_cega"), tipo);
        Conf(QStringLiteral("conf_modo_produto"), modo);
        auto dm = std::make_unique<TDMConfCega>();
        dm->Novo();
        dm->QConfCega
            ->FieldByName(tipo == 1 ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
            .SetAsInteger(tipo == 1 ? carregamento_ : 401);
        return dm;
    }

    static QString Recusa(TDMConfCega &dm, int produto, int embalagem, double quantidade)
    {
        const auto r = dm.LancarItem(produto, embalagem, quantidade);
        return r ? r->Texto + (r->Bipe ? QStringLiteral(" (bipe)") : QString()) : QString();
    }

    // The items as stored: product/packaging letter=quantity, in product order.
    QString Gravados(int cccod) const
    {
        return Texto(QStringLiteral("select string_agg(cciprocod || case cciuvecod when :0 then "
                                    "'B' else '' end || '=' || cciqtde, ' ' order by cciprocod, "
                                    "cciuvecod) from cci where ccicccod = :1"),
                     VarArrayOf({Variant(uveB_), Variant(cccod)}));
    }
};

constexpr int BarreiraPedido = 8220;

// A workstation of the test below: a check of order 401 with one count, saved at the barrier.
TEST(ConfCegaEstacao, GravarPedido)
{
    if (!AbreEstacao())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    QString resultado = QStringLiteral("OK");
    try {
        TDMConfCega dm;
        dm.Novo();
        dm.QConfCega->FieldByName(QStringLiteral("ccpvcod")).SetAsInteger(401);
        const int produto = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PRODUTO");
        const int embalagem = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_EMBALAGEM");
        if (auto recusa = dm.LancarItem(produto, embalagem, 1))
            throw Exception(recusa->Texto);
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraPedido);
        dm.Gravar();
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations saving a check of the same order at once: one is saved, the other is refused
// with the order's own text.
TEST_F(DMConfCegaTest, DuasEstacoesConferemOMesmoPedido)
{
    Conf(QStringLiteral("conf_tipo_conf_cega"), 0);
    Conf(QStringLiteral("conf_modo_produto"), 0);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QStringLiteral("802")},
        {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM"), QString::number(uve802_)}};
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ConfCegaEstacao.GravarPedido"), BarreiraPedido, {ambiente, ambiente});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("Este pedido já possui uma conferência em andamento."));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from confcega where ccpvcod = 401")),
              QStringLiteral("1"));
}

// One unit per reading: three readings give one row of 3, each written at once; the fourth
// of a product asked 3 is refused with the beep; two packagings of a product stay two rows. The
// save fills what was not counted with 0.
TEST_F(DMConfCegaTest, LeituraUnitaria)
{
    auto dm = NovaConferencia(1, 1);
    const int cccod = dm->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select ccsta || coalesce(cccarcod::text, '-') from confcega "
                                   "where cccod = :0"),
                    cccod),
              QStringLiteral("AA-"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Recusa(*dm, 802, uve802_, 1), QString());
    EXPECT_EQ(Gravados(cccod), QStringLiteral("802=3"));
    EXPECT_EQ(Recusa(*dm, 802, uve802_, 1),
              QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada! (bipe)"));
    EXPECT_EQ(Recusa(*dm, 801, uveB_, 1), QString());
    EXPECT_EQ(Recusa(*dm, 801, 0, 1), QStringLiteral("Informe a embalagem de venda."));
    EXPECT_EQ(Recusa(*dm, 0, uveA_, 1), QStringLiteral("Informe o produto."));
    EXPECT_EQ(dm->QCCI->RecordCount(), 2);

    dm->Gravar();
    EXPECT_EQ(Gravados(cccod), QStringLiteral("801=0 801B=1 802=3"));
    EXPECT_EQ(Texto(QStringLiteral("select cccarcod from confcega where cccod = :0"), cccod),
              QString::number(carregamento_));
    EXPECT_EQ(dm->QCCI->RecordCount(), 3);
}

// Typed quantities: 0 refused, a new count replaces the old one; nothing chosen yet is refused;
// a save without items is refused.
TEST_F(DMConfCegaTest, QuantidadeDigitada)
{
    auto dm = NovaConferencia(1, 0);
    const int cccod = dm->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    try {
        dm->Gravar();
        ADD_FAILURE() << "saved without items";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TDMConfCega::TextoSemItens());
    }
    EXPECT_EQ(Recusa(*dm, 801, uveA_, 0), QStringLiteral("A quantidade deve ser maior que zero!"));
    EXPECT_EQ(Recusa(*dm, 801, uveA_, 14), QString());
    EXPECT_EQ(Recusa(*dm, 801, uveA_, 16),
              QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada! (bipe)"));
    EXPECT_EQ(Recusa(*dm, 801, uveA_, 15), QString());
    EXPECT_EQ(Gravados(cccod), QStringLiteral("801=15"));
    dm->QConfCega->FieldByName(QStringLiteral("cccarcod")).SetAsInteger(0);
    EXPECT_EQ(Recusa(*dm, 801, uveA_, 1), QStringLiteral("Informe o Carregamento da conferência."));
}

// A second live check of an order is refused at the save by the database, with its own text;
// the check stays in edit with its items, and a deleted check frees the order.
TEST_F(DMConfCegaTest, SegundaConferenciaDoPedido)
{
    auto primeira = NovaConferencia(0, 0);
    EXPECT_EQ(Recusa(*primeira, 802, uve802_, 3), QString());
    primeira->Gravar();
    auto segunda = NovaConferencia(0, 0);
    EXPECT_EQ(Recusa(*segunda, 801, uveA_, 10), QString());
    try {
        segunda->Gravar();
        ADD_FAILURE() << "second check of order 401 saved";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoRecusaBanco(e),
                  QStringLiteral("Este pedido já possui uma conferência em andamento."));
    }
    EXPECT_EQ(segunda->QConfCega->State(), dsEdit);
    EXPECT_EQ(segunda->QCCI->RecordCount(), 1);
    primeira->Excluir();
    EXPECT_NO_THROW(segunda->Gravar());
    const int cccod = segunda->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    EXPECT_EQ(Gravados(cccod), QStringLiteral("801=10 802=0"));
}

// An entry invoice of number 123456 with 10 of 801/A, 2 of 801/B and 10 of 802, and its
// pending blind entry as the entry's save creates it.
class EntradaCegaTest : public ConfCegaTest
{
protected:
    void SetUp() override
    {
        ConfCegaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from entrcega"));
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta) values (7901, 'COMPRA', 'E', 'CO', 'G') on conflict "
                                  "do nothing"));
        nota_ = RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                               "nfserie, nfsta, nfopnfcod, nftipoemissao) values "
                                               "(1, :0, 123456, '1', 'NA', 7901, 'T') returning "
                                               "nfcod"),
                                ClienteCar)
                    .AsInteger();
        int seq = 0;
        for (const auto &[produto, embalagem, qtde] :
             {std::tuple{801, uveA_, 10.0}, std::tuple{801, uveB_, 2.0},
              std::tuple{802, uve802_, 10.0}})
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfiuvemult) values (:0, :1, :2, :3, :4, 1)"),
                       VarArrayOf({Variant(nota_), Variant(++seq), Variant(produto),
                                   Variant(embalagem), Variant(qtde)}));
        TServicoLancarEntradaCega(nota_).Executar();
        entrada_ = TEntradaCega::EntradaDaNota(nota_);
        dm_ = std::make_unique<TDMEntrCega>();
        dm_->QEntrCega->Params()[0].SetAsInteger(entrada_);
        dm_->QEntrCega->Open();
        dm_->QEntrCegaAfterScroll();
        TEntradaCega::AplicarFiltro(*dm_);
        dm_->QEntrCega->Edit();
    }

    QString Recusa(int produto, int embalagem, double devolvida, double conferida)
    {
        const auto r = TEntradaCega::LancarItem(*dm_, produto, embalagem, devolvida, conferida);
        return r ? r->Texto : QString();
    }

    QString Linhas() const
    {
        return Texto(QStringLiteral("select string_agg(entrcegaiprocod || case entrcegaiuvecod "
                                    "when :0 then 'B' else '' end || '=' || "
                                    "coalesce(entrcegaiqtdeconfer::text, '-') || '/' || "
                                    "coalesce(entrcegaiqtdedevol::text, '-'), ' ' order by "
                                    "entrcegaiprocod, entrcegaiuvecod) from entrcegai where "
                                    "entrcegaientrcegacodigo = :1"),
                     VarArrayOf({Variant(uveB_), Variant(entrada_)}));
    }

    int nota_ = 0, entrada_ = 0;
    std::unique_ptr<TDMEntrCega> dm_;
};

// The search finds a pending entry by its whole number (five digits and more too); the
// reading finds only products of the invoice, two packagings of one barcode counted as two.
TEST_F(EntradaCegaTest, PesquisaELeitura)
{
    auto achadas = [](const QString &texto) {
        return Codigos(TEntradaCega::SqlPesquisarNota(), VarArrayOf({Variant(texto), Variant(1)}));
    };
    EXPECT_EQ(achadas(QStringLiteral("123456")), QList<int>{nota_});
    EXPECT_EQ(achadas(QStringLiteral("1234%")), QList<int>{nota_});
    EXPECT_TRUE(achadas(QStringLiteral("1234")).isEmpty());
    auto le = [&](const QString &codbar) {
        return AbreConsultaSQL(TEntradaCega::SqlLocalizarProduto(),
                               VarArrayOf({Variant(codbar), Variant(1), Variant(nota_)}));
    };
    EXPECT_TRUE(le(QStringLiteral("789003"))->Eof());
    auto dois = le(QStringLiteral("789001"));
    ASSERT_FALSE(dois->Eof());
    EXPECT_EQ(dois->FieldByName(QStringLiteral("qtde")).AsInteger(), 2);

    TEntradaCega::Aprovar(entrada_, QStringLiteral("ENTRADA CEGA [v18.11.06.01]"));
    EXPECT_EQ(Texto(QStringLiteral("select entrcegasta || ' ' || entrcegaacao from entrcega "
                                   "where entrcegacodigo = :0"),
                    entrada_),
              QStringLiteral("A ALTERACAO - ENTRADA CEGA APROVADA NA ROTINA: ENTRADA CEGA "
                             "[v18.11.06.01]"));
    EXPECT_TRUE(achadas(QStringLiteral("123456")).isEmpty());
}

// The counts: counted less given back above 0 and not above the invoice's quantity; a count
// written at once and shown; clearing hides the row but keeps the line; the save refuses an
// entry with nothing counted and writes its action text.
TEST_F(EntradaCegaTest, Contagem)
{
    try {
        TEntradaCega::Gravar(*dm_);
        ADD_FAILURE() << "saved with nothing counted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TDMConfCega::TextoSemItens());
    }
    EXPECT_EQ(Recusa(802, uve802_, 10, 10),
              QStringLiteral("A Qtde conferida menos a Qtde Devolvida deve ser maior que zero."));
    EXPECT_EQ(Recusa(802, uve802_, 1, 12),
              QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!"));
    EXPECT_TRUE(dm_->QEntrCegaI->Filtered());
    EXPECT_EQ(Recusa(802, uve802_, 1, 11), QString());
    EXPECT_EQ(Recusa(801, uveA_, 0, 4), QString());
    EXPECT_EQ(Recusa(801, uveB_, 0, 2), QString());
    EXPECT_EQ(Linhas(), QStringLiteral("801=4/0 801B=2/0 802=11/1"));
    EXPECT_EQ(dm_->QEntrCegaI->RecordCount(), 3);

    ASSERT_TRUE(dm_->QEntrCegaI->Locate(QStringLiteral("entrcegaiprocod;entrcegaiuvecod"),
                                        VarArrayOf({Variant(801), Variant(uveA_)})));
    TEntradaCega::LimparContagem(*dm_);
    EXPECT_EQ(dm_->QEntrCegaI->RecordCount(), 2);
    EXPECT_EQ(Linhas(), QStringLiteral("801=-/- 801B=2/0 802=11/1"));

    dm_->QEntrCega->Edit();
    TEntradaCega::Gravar(*dm_);
    EXPECT_EQ(Texto(QStringLiteral("select entrcegasta || ' ' || entrcegaacao from entrcega "
                                   "where entrcegacodigo = :0"),
                    entrada_),
              QStringLiteral("P ") + TEntradaCega::AcaoGravacao);
}

// A screen test as the checker TESTECC: a dialog no test scripted fails the test, an exception
// reaches the test, and with `tela` the checker has every right on that screen.
static void PreparaTelaConferente(const char *tela = nullptr)
{
    TScriptedDialogs::SetDefaultFailureHandler(
        [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
    Application().OnException = nullptr;
    Sessao.Login = QStringLiteral("TESTECC");
    if (!tela)
        return;
    ExecutaSQL(QStringLiteral("delete from priv where privusulogin = 'TESTECC'"));
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, privmenuform) "
                              "values ('TESTECC', 'S', 'S', 'S', :0)"),
               QString::fromLatin1(tela));
}

// The counting screen driven as a checker does, barcodes typed as the reader sends them.
class FormLancConfCegaTest : public DMConfCegaTest
{
protected:
    void SetUp() override
    {
        DMConfCegaTest::SetUp();
        PreparaTelaConferente("formlancconfcega");
        SetBeepHandler([this] { ++bipes_; });
    }
    void TearDown() override
    {
        SetBeepHandler(nullptr);
        delete FormLancConfCega.data();
        ProcessaLiberacoes();
        DMConfCegaTest::TearDown();
    }

    TFormLancConfCega &Tela(int tipo, int modo)
    {
        Conf(QStringLiteral("conf_tipo_conf_cega"), tipo);
        Conf(QStringLiteral("conf_modo_produto"), modo);
        FormLancConfCega = new TFormLancConfCega;
        MostraAtivo(*FormLancConfCega);
        return *FormLancConfCega;
    }

    TScriptedDialogs dialogs_;
    int bipes_ = 0;
};

// One unit per reading: a barcode outside the loading shows the text and beeps; three readings
// give one row of 3 and the fourth is refused; a barcode of two packagings opens their list;
// the save leaves a row for every product and packaging asked for.
TEST_F(FormLancConfCegaTest, LeiturasPorCarregamento)
{
    TFormLancConfCega &f = Tela(1, 1);
    EXPECT_FALSE(f.GBPedido->isVisible());
    EXPECT_FALSE(f.EditQtde->isVisible());
    f.tbNovo->Click();
    EXPECT_TRUE(f.DBEdit1->isEnabled());
    TypeAndLeave(f.DBEdit1, QString::number(carregamento_));
    EXPECT_EQ(f.EditCarStatus->Text(), QStringLiteral("MP"));

    f.Editcodpro->SetFocus();
    TypeAndLeave(f.Editcodpro, QStringLiteral("789003"));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("Produto não presente nesse romaneio."));
    EXPECT_EQ(bipes_, 1);
    for (int i = 0; i < 3; ++i)
        TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    EXPECT_EQ(f.DM()->QCCI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.DM()->QCCI->FieldByName(QStringLiteral("cciqtde")).AsFloat(), 3);
    RespondeMensagem(dialogs_,
                     QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!"),
                     mrOk);
    TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    EXPECT_EQ(bipes_, 2);
    // The header is locked once an item exists.
    EXPECT_TRUE(f.DBEdit1->ReadOnly());

    const int uveB = uveB_;
    dialogs_.AnswerForm(QStringLiteral("TFormL"), [uveB](TForm &lista) {
        TQuery *q = static_cast<TFormListagem &>(lista).Consulta();
        EXPECT_EQ(q->RecordCount(), 2);
        EXPECT_TRUE(q->Locate(QStringLiteral("EmbCod"), uveB));
        return mrOk;
    });
    TypeAndLeave(f.Editcodpro, QStringLiteral("789001"));
    EXPECT_EQ(f.DM()->QCCI->RecordCount(), 2);
    SalvaImagem(f, QStringLiteral("FormLancConfCega.png"));

    f.tbGravar->Click();
    const int cccod = f.DM()->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    EXPECT_EQ(Gravados(cccod), QStringLiteral("801=0 801B=1 802=3"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// The entry check screen: the invoice found through the search, a barcode outside the invoice
// beeps, a count typed and recorded, read again and altered, saved; the sheet's request and the
// approval.
class FormEntrCegaTest : public EntradaCegaTest
{
protected:
    void SetUp() override
    {
        EntradaCegaTest::SetUp();
        dm_->QEntrCega->Cancel();
        PreparaTelaConferente("formentrcega");
        SetBeepHandler([this] { ++bipes_; });
        visualizador_ = std::make_unique<TVisualizadorTeste>(
            QStringList{QStringLiteral("ov_ficha_entrada_cega")});
    }
    void TearDown() override
    {
        SetBeepHandler(nullptr);
        visualizador_.reset();
        delete FormEntrCega.data();
        ProcessaLiberacoes();
        EntradaCegaTest::TearDown();
    }

    TScriptedDialogs dialogs_;
    std::unique_ptr<TVisualizadorTeste> visualizador_;
    int bipes_ = 0;
};

TEST_F(FormEntrCegaTest, ContagemPelaTela)
{
    FormEntrCega = new TFormEntrCega;
    TFormEntrCega &f = *FormEntrCega;
    MostraAtivo(f);
    dialogs_.AnswerForm(QStringLiteral("TFormL"), [](TForm &) { return mrOk; });
    f.tbBuscar->Click();
    EXPECT_EQ(f.EditNfNum->Text(), QStringLiteral("123456"));
    EXPECT_TRUE(f.tbAprovar->Enabled());
    f.tbAlterar->Click();
    EXPECT_FALSE(f.tbAprovar->Enabled());

    f.Editcodpro->SetFocus();
    TypeAndLeave(f.Editcodpro, QStringLiteral("789003"));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("Produto não presente nessa Nota Fiscal."));
    EXPECT_EQ(bipes_, 1);
    TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    EXPECT_EQ(f.EditUvecod->Text(), QString::number(uve802_));
    TypeAndLeave(f.EditQtdeDevol, QStringLiteral("1"));
    TypeAndLeave(f.EditQtdeConfer, QStringLiteral("11"), Qt::Key_Return);
    EXPECT_EQ(Linhas(), QStringLiteral("801=0/0 801B=0/0 802=11/1"));
    EXPECT_EQ(f.DM()->QEntrCegaI->RecordCount(), 1);

    RespondeMensagemContendo(dialogs_, QStringLiteral("Registro já existente"), mrYes);
    TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    EXPECT_EQ(f.EditQtdeConfer->Text(), QStringLiteral("11"));
    EXPECT_EQ(f.EditQtdeDevol->Text(), QStringLiteral("1"));
    TypeAndLeave(f.EditQtdeConfer, QStringLiteral("9"), Qt::Key_Return);
    EXPECT_EQ(Linhas(), QStringLiteral("801=0/0 801B=0/0 802=9/1"));
    SalvaImagem(f, QStringLiteral("FormEntrCega.png"));

    f.tbGravar->Click();
    EXPECT_EQ(Texto(QStringLiteral("select entrcegaacao from entrcega where entrcegacodigo = :0"),
                    entrada_),
              TEntradaCega::AcaoGravacao);
    f.tbImprimir->Click();
    ASSERT_EQ(visualizador_->Iniciados.size(), 1);
    const QString pedido = visualizador_->Iniciados[0].join(QLatin1Char(' '));
    EXPECT_TRUE(pedido.contains(QStringLiteral("ov_ficha_entrada_cega"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("P_ENTRCOD=") + QString::number(nota_)))
        << pedido.toStdString();
    RespondeMensagemContendo(dialogs_, QStringLiteral("aprovar essa Entrada Cega"), mrYes);
    RespondeMensagem(dialogs_, QStringLiteral("Entrada Cega aprovada com sucesso"), mrOk);
    f.tbAprovar->Click();
    EXPECT_EQ(Texto(QStringLiteral("select entrcegasta from entrcega where entrcegacodigo = :0"),
                    entrada_),
              QStringLiteral("A"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// The analysis of a check of the loading that counted 12 of 801/A (asked 10 + 5), 1 of 801/B
// and 3 of 802.
class FormConfCegaTest : public ConfCegaTest
{
protected:
    void SetUp() override
    {
        ConfCegaTest::SetUp();
        PreparaTelaConferente();
        Sessao.CodigoUsuario = Motorista;
        ExecutaSQL(QStringLiteral("delete from usu where usulogin = 'TESTECC'"));
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                  "('TESTECC', md5('Segredo1'), :0)"),
                   Motorista);
        Conf(QStringLiteral("conf_tipo_conf_cega"), 1);
        cccod_ = Conferencia(Variant(carregamento_), Variant::Null());
        for (const auto &[produto, embalagem, qtde] :
             {std::tuple{801, uveA_, 12.0}, std::tuple{801, uveB_, 1.0},
              std::tuple{802, uve802_, 3.0}})
            ExecutaSQL(
                QStringLiteral("insert into cci (ccicccod, cciccempparcod, cciprocod, "
                               "cciuvecod, cciqtde) values (:0, 1, :1, :2, :3)"),
                VarArrayOf({Variant(cccod_), Variant(produto), Variant(embalagem), Variant(qtde)}));
    }
    void TearDown() override
    {
        delete FormConfCega.data();
        ProcessaLiberacoes();
        ConfCegaTest::TearDown();
    }

    void RespondeSenha(const char *senha)
    {
        dialogs_.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &f = static_cast<TFormMensSenha &>(form);
            f.EditSenha->SetText(QString::fromLatin1(senha));
            f.bbOk->Click();
            return mrNone;
        });
    }

    QString Carregar(TFormConfCega &f) const
    {
        QStringList r;
        for (f.QueryIPV->First(); !f.QueryIPV->Eof(); f.QueryIPV->Next())
            r << f.QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).AsString();
        return r.join(QLatin1Char('/'));
    }

    TScriptedDialogs dialogs_;
    int cccod_ = 0;
};

// The spread shown for the first product, the differing product in red; 11 for an item served
// 10 refused; a volume of 0 refused on page "Volumes"; a wrong password changes nothing; the
// release writes the lines, flags, volumes and values.
TEST_F(FormConfCegaTest, AnaliseELiberacao)
{
    FormConfCega = new TFormConfCega;
    TFormConfCega &f = *FormConfCega;
    MostraAtivo(f);
    EXPECT_FALSE(f.tbLiberar->Enabled());
    dialogs_.AnswerForm(QStringLiteral("TFormL"), [](TForm &) { return mrOk; });
    f.tbBuscar->Click();
    EXPECT_TRUE(f.tbLiberar->Enabled());
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_EQ(f.EditStatus->Text(), QStringLiteral("MP"));
    EXPECT_EQ(f.EditConfCodigo->Text(), QString::number(cccod_));
    EXPECT_EQ(f.EditConfStatus->Text(), QStringLiteral("AA"));
    EXPECT_EQ(f.QueryCCI->RecordCount(), 3);
    EXPECT_EQ(f.QueryCCI->FieldByName(QStringLiteral("dif")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(Carregar(f), QStringLiteral("8/4"));
    SalvaImagem(f, QStringLiteral("FormConfCega.png"));

    f.QueryIPV->First();
    f.QueryIPV->Edit();
    f.QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(11);
    RespondeMensagem(dialogs_, S::TextoQtdeAcimaDoPedido(), mrOk);
    EXPECT_THROW(f.QueryIPV->Post(), EAbort);
    f.QueryIPV->Cancel();

    RespondeMensagem(dialogs_, QStringLiteral("Preencha o Volume do Pedido: 401"), mrOk);
    f.tbLiberar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabVolumes);
    for (f.QPvVolume->First(); !f.QPvVolume->Eof(); f.QPvVolume->Next()) {
        f.QPvVolume->Edit();
        f.QPvVolume->FieldByName(QStringLiteral("volume")).SetAsInteger(2);
        f.QPvVolume->Post();
    }
    dialogs_.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &) { return mrNo; });
    RespondeMensagemContendo(dialogs_, QStringLiteral("Senha Incorreta"), mrOk);
    f.tbLiberar->Click();
    RespondeSenha("Errada");
    RespondeMensagemContendo(dialogs_, QStringLiteral("Senha Incorreta"), mrOk);
    f.tbLiberar->Click();
    EXPECT_TRUE(f.tbLiberar->Enabled());
    EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("N"));

    RespondeSenha("Segredo1");
    RespondeMensagem(dialogs_, QStringLiteral("Carregamento Liberado com sucesso."), mrOk);
    f.tbLiberar->Click();
    EXPECT_FALSE(f.tbLiberar->Enabled());
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_EQ(CarregamentoLiberado(), QStringLiteral("S"));
    EXPECT_EQ(Liberacao(401), QStringLiteral("S|2|32.00|8:20.00:ATUALIZACAO DE VALOR TOTAL - "
                                             "ANÁLISE DE CONFERÊNCIA CEGA [v15.04.09.02]/"
                                             "3:12.00:-"));
    EXPECT_EQ(Liberacao(402), QStringLiteral("S|2|40.00|4:10.00:ATUALIZACAO DE VALOR TOTAL - "
                                             "ANÁLISE DE CONFERÊNCIA CEGA [v15.04.09.02]/"
                                             "1:30.00:-"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// Typed quantities by order: a text is no quantity; a product read again asks, and "Alterar"
// with a new quantity replaces the count; the save adds the order's other product at 0.
TEST_F(FormLancConfCegaTest, QuantidadesDigitadasPorPedido)
{
    TFormLancConfCega &f = Tela(0, 0);
    EXPECT_FALSE(f.GBCarregamento->isVisible());
    f.tbNovo->Click();
    TypeAndLeave(f.DBEdit2, QStringLiteral("401"));
    EXPECT_EQ(f.EditPvStatus->Text(), QStringLiteral("MP"));

    f.Editcodpro->SetFocus();
    TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    RespondeMensagem(dialogs_, QStringLiteral("A quantidade deve ser maior que zero!"), mrOk);
    TypeAndLeave(f.EditQtde, QStringLiteral("abc"), Qt::Key_Return);
    TypeAndLeave(f.EditQtde, QStringLiteral("2"), Qt::Key_Return);
    const int cccod = f.DM()->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    EXPECT_EQ(Gravados(cccod), QStringLiteral("802=2"));

    RespondeMensagemContendo(dialogs_, QStringLiteral("Registro já existente"), mrYes);
    TypeAndLeave(f.Editcodpro, QStringLiteral("789002"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("2"));
    TypeAndLeave(f.EditQtde, QStringLiteral("3"), Qt::Key_Return);
    EXPECT_EQ(Gravados(cccod), QStringLiteral("802=3"));

    f.tbGravar->Click();
    EXPECT_EQ(Gravados(cccod), QStringLiteral("801=0 802=3"));
    EXPECT_EQ(Texto(QStringLiteral("select ccpvcod from confcega where cccod = :0"), cccod),
              QStringLiteral("401"));

    // Found again through the search of the company's live checks.
    f.DM()->Abrir(0);
    dialogs_.AnswerForm(QStringLiteral("TFormL2"), [cccod](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cccod"), cccod));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DM()->QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger(), cccod);
    EXPECT_EQ(f.DM()->QCCI->RecordCount(), 2);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}
