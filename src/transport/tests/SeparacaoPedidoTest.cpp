#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/loadings/FormConfirmSepPV.h"
#include "transport/loadings/FormDivCar.h"
#include "transport/loadings/FormDivPV.h"
#include "transport/loadings/FormMapPed.h"
#include "transport/loadings/RateioCarregamento.h"
#include "transport/loadings/ServicoDivergencia.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>

using S = TServicoSeparacaoPedido;

// The new loaded total spread over a product's items: shares cut towards zero, whole units
// taken back item by item, then the remainder; each result between 0 and the item's attended
// quantity, adding up to the total.
TEST(RateioCarregamentoTest, Casos)
{
    struct Caso
    {
        QList<double> atendidas;
        double total;
        QList<double> esperadas;
    };
    const Caso casos[] = {
        {{10, 30}, 20, {5, 15}},
        {{10, 30}, 21, {5, 16}}, // 6/16 after the cut, one unit back from the first
        {{10, 30}, 0, {0, 0}},
        {{10, 30}, 40, {10, 30}},    // unchanged
        {{2.6, 3.6}, 0, {0, 0}},     // no whole unit anywhere: the remainder pass empties them
        {{1.5, 2.5}, 2.5, {0, 2.5}}, // one whole unit, then half a unit from the first
        {{1, 1, 1}, 1, {0, 0, 1}},   // repeated whole-unit passes
        {{3, 0, 2}, 4, {2, 0, 2}},
        {{10, 30}, 50, {10, 30}}, // held to the attended total
        {{10, 30}, -5, {0, 0}},   // and to 0
        {{0, 0}, 0, {0, 0}},
    };
    for (const Caso &c : casos) {
        const QList<double> r = RatearQuantidadeCarregada(c.atendidas, c.total);
        ASSERT_EQ(r.size(), c.esperadas.size());
        for (qsizetype i = 0; i < r.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "total " << c.total << " item " << i);
            EXPECT_NEAR(r[i], c.esperadas[i], 1e-9);
            EXPECT_GE(r[i], 0);
            EXPECT_LE(r[i], c.atendidas[i]);
        }
    }
}

class SeparacaoPedidoTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        Conf(QStringLiteral("confmappv"), QStringLiteral("S"));
    }

    static QList<int> Lista(bool mapeados, bool qualquerData = true)
    {
        const QDate hoje = QDate::currentDate();
        auto q = AbreConsultaSQL(S::SqlListaPedidos(mapeados),
                                 S::ParametrosLista(mapeados, 1, hoje, hoje, qualquerData));
        QList<int> codigos;
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
        return codigos;
    }

    static QString Status(int pvcod)
    {
        return Texto(QStringLiteral("select concat_ws('|', pvsta, coalesce(pvcarcod::text, "
                                    "'null')) from pv where pvcod = :0"),
                     pvcod);
    }
};

// Only approved, unblocked orders scheduled up to today are listed for the map; mapping moves
// them to MP in the list's order; an order billed or loaded on another station between the list
// and the map is left as it is and named.
TEST_F(SeparacaoPedidoTest, MapearPedidos)
{
    for (int pv : {301, 302, 303, 304, 305, 306})
        PedidoCarregavel(pv, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvcod = 303"));
    ExecutaSQL(QStringLiteral("update pv set pvdtprog = current_date + 1 where pvcod = 304"));
    // Entered today at distinct minutes (from today's noon, so that no run after midnight
    // pushes one into yesterday).
    ExecutaSQL(QStringLiteral("update pv set pvcadhorario = current_date + interval '12 hours' - "
                              "(pvcod - 300) * interval '1 minute'"));
    EXPECT_EQ(Lista(false), (QList<int>{301, 302, 305, 306}));

    Conf(QStringLiteral("confmappv"), QStringLiteral("N"));
    EXPECT_FALSE(S::SeparaPorPedido(1));
    Conf(QStringLiteral("confmappv"), QStringLiteral("S"));
    EXPECT_TRUE(S::SeparaPorPedido(1));

    TDatabase &outra = TestDatabase::OutraEstacao();
    TCommandBatch muda(outra);
    muda.Add(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 305"));
    muda.Add(QStringLiteral("update pv set pvsta = 'MT' where pvcod = 306"));
    muda.Execute();

    const TResultadoSeparacao r = S::Mapear(1, {306, 302, 305, 301, 303});
    EXPECT_EQ(r.Movidos, (QList<int>{301, 302}));
    EXPECT_EQ(r.Recusados, (QList<int>{303, 305, 306}));
    EXPECT_EQ(S::ListaMapa(r.Movidos), QStringLiteral("0,301,302"));
    EXPECT_EQ(S::TextoIndisponiveis(r.Recusados, false),
              QStringLiteral("Pedido(s) não mais disponível(is) para mapeamento: 303, 305, 306"));
    for (auto [pv, sta] : {std::pair{301, "MP|null"},
                           {302, "MP|null"},
                           {303, "AA|null"},
                           {305, "FT|null"},
                           {306, "MT|null"}})
        EXPECT_EQ(Status(pv), QString::fromLatin1(sta)) << pv;
    EXPECT_EQ(Lista(false), QList<int>{});
    EXPECT_EQ(Lista(true), (QList<int>{301, 302}));
    // An order of another company is never mapped by this one.
    PedidoCarregavel(307, QStringLiteral("AA"), 2);
    EXPECT_EQ(S::Mapear(1, {307}).Recusados, QList<int>{307});
}

// The mapped list by entry date; returning gives AB where the company blocks orders (AA
// otherwise) and clears the loading, only for orders still in MP.
TEST_F(SeparacaoPedidoTest, DevolverPedidos)
{
    for (int pv : {401, 402, 403, 404})
        PedidoCarregavel(pv, QStringLiteral("MP"));
    ExecutaSQL(QStringLiteral("update pv set pvcadhorario = current_date - 10 where pvcod = 404"));
    EXPECT_EQ(Lista(true, false).size(), 3);
    EXPECT_EQ(Lista(true, true).size(), 4);

    TDatabase &outra = TestDatabase::OutraEstacao();
    TCommandBatch muda(outra);
    muda.Add(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 403"));
    muda.Add(QStringLiteral("update pv set pvsta = 'MT', pvcarcod = :0 where pvcod = 404"),
             Carregamento());
    muda.Execute();

    Conf(QStringLiteral("conf_usa_bloq_pv"), QStringLiteral("S"));
    TResultadoSeparacao r = S::Devolver(1, {401, 403, 404});
    EXPECT_EQ(r.Movidos, QList<int>{401});
    EXPECT_EQ(r.Recusados, (QList<int>{403, 404}));
    EXPECT_EQ(Status(401), QStringLiteral("AB|null"));
    EXPECT_EQ(Status(403), QStringLiteral("FT|null"));
    EXPECT_TRUE(Status(404).startsWith(QStringLiteral("MT|")));
    EXPECT_NE(Status(404), QStringLiteral("MT|null"));

    Conf(QStringLiteral("conf_usa_bloq_pv"), QStringLiteral("N"));
    r = S::Devolver(1, {402});
    EXPECT_EQ(r.Movidos, QList<int>{402});
    EXPECT_EQ(Status(402), QStringLiteral("AA|null"));
}

class ConfirmacaoSeparacaoTest : public SeparacaoPedidoTest
{
protected:
    // Order 501 in MP: line 1 product 700 attended 10 at 2,50; line 2 product 701 attended 5 at
    // 4,00; line 3 product 700 again (same packaging) attended 3 at 1,00, loaded 3.
    void SetUp() override
    {
        SeparacaoPedidoTest::SetUp();
        const int outro = Produto(701, {1}).front();
        PedidoCarregavel(501, QStringLiteral("MP"));
        ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = 501"));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivlven) values (1, 501, 1, 700, :0, 1, 10, 10, 10, 2.5), (1, "
                                  "501, 2, 701, :1, 1, 5, 5, 5, 4), (1, 501, 3, 700, :0, 1, 3, 3, "
                                  "3, 1)"),
                   VarArrayOf({Variant(produto_), Variant(outro)}));
    }

    static QString Linhas()
    {
        return Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by pviseq) "
                                    "from pvi where pvipvcod = 501"));
    }
};

// The confirmation writes each edited line by its key (a product on two lines changes only the
// edited one), the value to load (both names), MT, the user and the time.
TEST_F(ConfirmacaoSeparacaoTest, ConfirmaPorLinha)
{
    S::ConfirmarPedido(1, 501, {{1, 8}, {2, 5}}, Variant(ClienteCar));
    EXPECT_EQ(Linhas(), QStringLiteral("8/5/3"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvsta, pvvltotalatecar, pvvtatecar, "
                                   "pvusuparcod, pvhorarioacao is not null) from pv where pvcod "
                                   "= 501")),
              QStringLiteral("MT|43.00|43.00|%1|t").arg(ClienteCar));
}

// A quantity above the attended one, below 0, or an order another station took out of MP:
// refused with its text and nothing of the confirmation stays.
TEST_F(ConfirmacaoSeparacaoTest, RecusasNaoGravamNada)
{
    struct Caso
    {
        QList<TQtdeCarregar> itens;
        const char *antes; // run on the other station first
        QString texto;
    };
    const Caso casos[] = {
        {{{2, 4}, {1, 11}}, nullptr, S::TextoQuantidadeAcima()},
        {{{1, -1}}, nullptr, S::TextoQuantidadeAcima()},
        {{{1, 8}}, "update pv set pvsta = 'MT' where pvcod = 501", S::TextoForaDeSeparacao()},
    };
    for (const Caso &c : casos) {
        if (c.antes) {
            TCommandBatch muda(TestDatabase::OutraEstacao());
            muda.Add(QString::fromLatin1(c.antes));
            muda.Execute();
        }
        try {
            S::ConfirmarPedido(1, 501, c.itens, Variant(ClienteCar));
            ADD_FAILURE() << "confirmed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), c.texto.toStdString());
        }
        EXPECT_EQ(Linhas(), QStringLiteral("10/5/3"));
        EXPECT_FALSE(dbvux().InTransaction());
    }
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(pvusuparcod::text, 'null') from pv where "
                                   "pvcod = 501")),
              QStringLiteral("null"));
}

namespace {

// The separation screen driven offscreen, with a print manager that records its requests.
class FormMapPedTest : public SeparacaoPedidoTest
{
protected:
    void SetUp() override
    {
        SeparacaoPedidoTest::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Sessao.CodigoEmpresa = 1;
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &params) {
            impressoes_ << operacao + QLatin1Char('|') + params;
            return true;
        });
        // Orders 801 to 805, nothing cut (attended as ordered); 803 blocked, 804 for tomorrow.
        for (int pv : {801, 802, 803, 804, 805})
            PedidoCarregavel(pv, QStringLiteral("AA"));
        ExecutaSQL(QStringLiteral("update pvi set pviqtde = pviqtdeate"));
        ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvcod = 803"));
        ExecutaSQL(QStringLiteral("update pv set pvdtprog = current_date + 1 where pvcod = 804"));
        ExecutaSQL(QStringLiteral("update pv set pvvltotalate = 31, pvcadhorario = current_date "
                                  "+ interval '12 hours' - (900 - pvcod) * interval '1 minute'"));
    }

    void TearDown() override
    {
        if (FormMapPed)
            delete FormMapPed.data();
        ProcessaLiberacoes();
        RegistrarGerenciadorImpressao({});
        SeparacaoPedidoTest::TearDown();
    }

    TFormMapPed &Abre()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formmapped"));
        TFormMapPed *tela = MostrarForm(FormMapPed);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    static QList<int> Codigos(TQuery &q)
    {
        QList<int> codigos;
        if (!q.Active())
            return codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("pvcod")).AsInteger();
        q.First();
        return codigos;
    }

    // A double click on the row of the order.
    static void Marca(TFormMapPed &tela, TQuery &q, int pvcod)
    {
        ASSERT_TRUE(q.Locate(QStringLiteral("pvcod"), Variant(pvcod), {}));
        tela.DBGridMapPedDblClick(nullptr);
    }

    QStringList impressoes_;
    TScriptedDialogs dialogs_;
};

} // namespace

// Without separation by order nothing is listed; the first tab lists the approved, unblocked
// orders due up to today; the title marks them all; the map moves to MP the ones still
// approved, names the one billed meanwhile on another station, and prints the moved ones.
TEST_F(FormMapPedTest, MapearPeloTitulo)
{
    Conf(QStringLiteral("confmappv"), QStringLiteral("N"));
    TFormMapPed &tela = Abre();
    EXPECT_EQ(tela.Caption().left(20), QStringLiteral("Separação por Pedido"));
    EXPECT_FALSE(tela.QueryPV->Active());
    EXPECT_FALSE(tela.tbImprimir->isEnabled());

    Conf(QStringLiteral("confmappv"), QStringLiteral("S"));
    tela.tbSelecionar->Click();
    EXPECT_EQ(Codigos(*tela.QueryPV), (QList<int>{805, 802, 801}));
    EXPECT_TRUE(tela.tbImprimir->isEnabled());
    EXPECT_FALSE(tela.tbDevolver->isEnabled());

    // Nothing marked.
    RespondeMensagem(dialogs_, QStringLiteral("selecionado(s)?"), mrYes);
    RespondeMensagem(dialogs_, QStringLiteral("Selecione o(s) Pedido(s)."), mrOk);
    tela.tbImprimir->Click();

    // The search by a column's title.
    dialogs_.AnswerInput(QStringLiteral("802"));
    tela.DBGridMapPedTitleClick(tela.DBGridMapPed->Columns().Items(2));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 802);
    dialogs_.AnswerInput(QStringLiteral("999"));
    RespondeMensagem(dialogs_, QStringLiteral("Documento não encontrado."), mrOk);
    tela.DBGridMapPedTitleClick(tela.DBGridMapPed->Columns().Items(2));

    tela.DBGridMapPedTitleClick(tela.DBGridMapPed->Columns().Items(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormMapPed.png"));
    TCommandBatch fatura(TestDatabase::OutraEstacao());
    fatura.Add(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 805"));
    fatura.Execute();

    RespondeMensagem(dialogs_, QStringLiteral("selecionado(s)?"), mrYes);
    RespondeMensagem(
        dialogs_, QStringLiteral("Pedido(s) não mais disponível(is) para mapeamento: 805"), mrOk);
    RespondeMensagem(dialogs_, QStringLiteral("Número de pedidos mapeados: 2"), mrOk);
    tela.tbImprimir->Click();
    EXPECT_EQ(impressoes_, QStringList{QStringLiteral("MAPA_SEP_PED|P_PVCOD=0,801,802")});
    EXPECT_EQ(Status(801), QStringLiteral("MP|null"));
    EXPECT_EQ(Status(802), QStringLiteral("MP|null"));
    EXPECT_EQ(Status(805), QStringLiteral("FT|null"));
    EXPECT_EQ(Codigos(*tela.QueryPV), QList<int>{});
    EXPECT_EQ(Codigos(*tela.QueryPVCons), (QList<int>{802, 801}));
}

// The mapped tab: a reprint keeps MP and prints again; the return gives AB where the company
// blocks orders, and an order loaded meanwhile on another station is left on its loading.
TEST_F(FormMapPedTest, ReimprimirEDevolver)
{
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP' where pvcod in (801, 802, 805)"));
    Conf(QStringLiteral("conf_usa_bloq_pv"), QStringLiteral("S"));
    TFormMapPed &tela = Abre();
    tela.PageControl1->SetActivePage(tela.TabMapeados);
    tela.CheckQualquerData->SetChecked(true);
    tela.tbSelecionarClick(nullptr);
    EXPECT_EQ(Codigos(*tela.QueryPVCons), (QList<int>{805, 802, 801}));
    EXPECT_TRUE(tela.tbDevolver->isEnabled());

    Marca(tela, *tela.QueryPVCons, 802);
    RespondeMensagem(dialogs_, QStringLiteral("selecionado(s)?"), mrYes);
    RespondeMensagem(dialogs_, QStringLiteral("Número de pedidos impressos: 1"), mrOk);
    tela.tbImprimir->Click();
    EXPECT_EQ(impressoes_, QStringList{QStringLiteral("MAPA_SEP_PED|P_PVCOD=0,802")});
    EXPECT_EQ(Status(802), QStringLiteral("MP|null"));

    Marca(tela, *tela.QueryPVCons, 801);
    Marca(tela, *tela.QueryPVCons, 805);
    TCommandBatch carrega(TestDatabase::OutraEstacao());
    carrega.Add(QStringLiteral("update pv set pvsta = 'MT', pvcarcod = :0 where pvcod = 805"),
                Carregamento());
    carrega.Execute();
    RespondeMensagem(dialogs_, QStringLiteral("para o STATUS anterior?"), mrYes);
    RespondeMensagem(dialogs_,
                     QStringLiteral("Pedido(s) não mais disponível(is) para devolução: 805"), mrOk);
    tela.tbDevolver->Click();
    EXPECT_EQ(Status(801), QStringLiteral("AB|null"));
    EXPECT_TRUE(Status(805).startsWith(QStringLiteral("MT|")));
    EXPECT_NE(Status(805), QStringLiteral("MT|null"));
    EXPECT_EQ(Codigos(*tela.QueryPVCons), QList<int>{802});
}

namespace {

class FormConfirmSepPVTest : public ConfirmacaoSeparacaoTest
{
protected:
    void SetUp() override
    {
        ConfirmacaoSeparacaoTest::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Sessao.CodigoEmpresa = 1;
    }

    void TearDown() override
    {
        if (FormConfirmSepPV)
            delete FormConfirmSepPV.data();
        ProcessaLiberacoes();
        ExecutaSQL(QStringLiteral("drop trigger if exists pv_falha_teste on pv"));
        ConfirmacaoSeparacaoTest::TearDown();
    }

    TFormConfirmSepPV &Abre()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formconfirmseppv"));
        TFormConfirmSepPV *tela = MostrarForm(FormConfirmSepPV);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    // The quantity to load of the order's line typed in the grid and posted.
    static void Digita(TFormConfirmSepPV &tela, int seq, double qtde)
    {
        TQuery &q = *tela.QueryPVI;
        ASSERT_TRUE(q.Locate(QStringLiteral("pviseq"), Variant(seq), {}));
        q.Edit();
        q.FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(qtde);
        q.Post();
    }

    TScriptedDialogs dialogs_;
};

} // namespace

// The order found by its client's name; 11 typed for 10 attended is refused and kept in
// editing; a confirmation the database refuses shows the message, keeps the typed quantities
// and the order in MP; once it passes, the edited line alone changes and the order reaches MT.
TEST_F(FormConfirmSepPVTest, ConfirmaPelaTela)
{
    ExecutaSQL(QStringLiteral("update pv set pvca = 'TL', pvvtate = 43 where pvcod = 501"));
    TFormConfirmSepPV &tela = Abre();
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
    dialogs_.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pvcod"), 501));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 501);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("PARCEIRO %1").arg(ClienteCar));
    EXPECT_EQ(tela.EditValor->Text(), QStringLiteral("43,00"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 3);
    ASSERT_TRUE(tela.tbAlterar->isEnabled());

    tela.tbAlterar->Click();
    EXPECT_EQ(tela.Modo(), 'e');
    EXPECT_FALSE(tela.tbSair->isEnabled());
    // Esc as typed while editing asks first; "Não" stays in editing.
    MostraAtivo(tela);
    RespondeMensagem(dialogs_, QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(tela.Modo(), 'e');
    EXPECT_TRUE(tela.isVisible());
    RespondeMensagem(dialogs_, S::TextoQuantidadeAcima(), mrOk);
    EXPECT_THROW(Digita(tela, 1, 11), EAbort);
    EXPECT_EQ(tela.QueryPVI->State(), dsEdit);
    tela.QueryPVI->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(8);
    tela.QueryPVI->Post();
    Digita(tela, 2, 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormConfirmSepPV.png"));

    ExecutaSQL(QStringLiteral("create or replace function pg_temp.f_falha_teste() returns trigger "
                              "language plpgsql as $$ begin "
                              "raise exception 'Falha de teste na confirmação'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger pv_falha_teste before update of pvsta on pv for "
                              "each row execute function pg_temp.f_falha_teste()"));
    RespondeMensagemContendo(dialogs_, QStringLiteral("Falha de teste na confirmação"), mrOk);
    tela.tbGravar->Click();
    EXPECT_EQ(tela.Modo(), 'e');
    EXPECT_EQ(Linhas(), QStringLiteral("10/5/3"));
    EXPECT_EQ(Status(501), QStringLiteral("MP|null"));
    ASSERT_TRUE(tela.QueryPVI->Locate(QStringLiteral("pviseq"), Variant(1), {}));
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat(), 8);
    ASSERT_TRUE(tela.QueryPVI->Locate(QStringLiteral("pviseq"), Variant(2), {}));
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat(), 4);

    ExecutaSQL(QStringLiteral("drop trigger pv_falha_teste on pv"));
    tela.tbGravar->Click();
    EXPECT_EQ(tela.Modo(), 'b');
    EXPECT_EQ(Linhas(), QStringLiteral("8/4/3"));
    EXPECT_EQ(Status(501), QStringLiteral("MT|null"));
    EXPECT_EQ(tela.EditValorCar->Text(), QStringLiteral("39,00")); // 8 × 2,50 + 4 × 4 + 3 × 1
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
}

namespace {

// A loading (MT) of orders 901 (product 700, 10 attended at 2), 902 (product 700, 30 at 2) and
// 903 (product 701, 5 at 4), all loaded in full.
class DivergenciaTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        // The lots of earlier tests go before the fixture replaces the products.
        ExecutaSQL(QStringLiteral("delete from pvilote"));
        ExecutaSQL(QStringLiteral("delete from lote where lotecod between 9800 and 9899"));
        MontagemCarregamentoTest::SetUp();
        outro_ = Produto(701, {1}).front();
        carregamento_ = Carregamento();
        for (auto [pv, produto, emb, qtde, preco] :
             {std::tuple{901, 700, produto_, 10.0, 2.0}, std::tuple{902, 700, produto_, 30.0, 2.0},
              std::tuple{903, 701, outro_, 5.0, 4.0}}) {
            PedidoCarregavel(pv, QStringLiteral("MT"));
            ExecutaSQL(QStringLiteral("update pvi set pviprocod = :0, pviuvecod = :1, pviqtde = "
                                      ":2, pviqtdeate = :2, pviqtdeatecar = :2, pvivlven = :3 "
                                      "where pvipvcod = :4"),
                       VarArrayOf({Variant(produto), Variant(emb), Variant(qtde), Variant(preco),
                                   Variant(pv)}));
            ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0, pvobsmapa = 'OBS', "
                                      "pvvltotalatecar = :1 where pvcod = :2"),
                       VarArrayOf({Variant(carregamento_), Variant(qtde * preco), Variant(pv)}));
        }
    }

    TDivergencia Divergencia() const
    {
        TDivergencia d;
        d.Carregamento = carregamento_;
        d.Empresa = 1;
        d.Usuario = Variant(ClienteCar);
        d.Itens = {{901, 1, 700, produto_, 10, 10, 2},
                   {902, 1, 700, produto_, 30, 30, 2},
                   {903, 1, 701, outro_, 5, 5, 4}};
        return d;
    }

    QString Pedido(int pvcod) const
    {
        // The loading shows as "CAR".
        return Texto(QStringLiteral("select concat_ws('|', pvsta, case when pvcarcod = :0 then "
                                    "'CAR' else coalesce(pvcarcod::text, 'null') end, case when "
                                    "pvcarcodorig = :0 then 'CAR' else "
                                    "coalesce(pvcarcodorig::text, 'null') end, pvvltotalatecar, "
                                    "pvobsmapa) from pv where pvcod = :1"),
                     VarArrayOf({Variant(carregamento_), Variant(pvcod)}));
    }

    int outro_ = 0;
    int carregamento_ = 0;
};

} // namespace

// A product's total spread to 21 and to 0: the lines take the spread quantities, their values,
// the user and the action; orders left with nothing to load go back to AP off the loading with
// the observation appended; the others keep the loading with their value summed again.
TEST_F(DivergenciaTest, GravaRateioERetiraPedidosVazios)
{
    TDivergencia d = Divergencia();
    const QList<double> r = RatearQuantidadeCarregada({10, 30}, 21);
    d.Itens[0].Carregada = r[0];
    d.Itens[1].Carregada = r[1];
    d.Itens[0].Alterado = d.Itens[1].Alterado = true;
    d.Produtos = {{700, produto_, QStringLiteral("PRODUTO 700"), 21}};
    QString texto;
    EXPECT_EQ(TServicoDivergencia::ProdutoQueNaoConfere(d, texto), -1);
    TServicoDivergencia::Gravar(d);
    EXPECT_EQ(Pedido(901), QStringLiteral("MT|CAR|null|10.00|OBS"));
    EXPECT_EQ(Pedido(902), QStringLiteral("MT|CAR|null|32.00|OBS"));
    EXPECT_EQ(
        Texto(QStringLiteral("select concat_ws('|', pviqtdeatecar, pvivltotal, "
                             "pvialtusuparcod, pvialthorario is not null, pviacao) from pvi "
                             "where pvipvcod = 902")),
        QStringLiteral("16|32.00|%1|t|ALTERADO PELO LANCAMENTO DE DIVERGENCIAS").arg(ClienteCar));

    const QList<double> zero = RatearQuantidadeCarregada({10, 30}, 0);
    d.Itens[0].Carregada = zero[0];
    d.Itens[1].Carregada = zero[1];
    d.Produtos[0].Total = 0;
    TServicoDivergencia::Gravar(d);
    const QString fora =
        QStringLiteral("AP|null|CAR|0.00|OBS") + TServicoDivergencia::TextoRemovido();
    EXPECT_EQ(Pedido(901), fora);
    EXPECT_EQ(Pedido(902), fora);
    EXPECT_EQ(Pedido(903), QStringLiteral("MT|CAR|null|20.00|OBS"));
}

// The checks before the save: a line edited alone against the product's recorded total, and
// lines whose lots do not add up to their loaded quantity.
TEST_F(DivergenciaTest, VerificacoesAntesDeGravar)
{
    TDivergencia d = Divergencia();
    d.Itens[0].Carregada = 9;
    d.Itens[0].Alterado = true;
    d.Produtos = {{700, produto_, QStringLiteral("PRODUTO 700"), 40}};
    QString texto;
    EXPECT_EQ(TServicoDivergencia::ProdutoQueNaoConfere(d, texto), 0);
    EXPECT_EQ(texto, QStringLiteral("O valor atendido no produto: \"PRODUTO 700\" não confere com "
                                    "a soma dos valores atendidos nos pedidos."));

    d.Lotes = {{901, 700, produto_, 1, 4}, {901, 700, produto_, 2, 6}, {903, 701, outro_, 3, 5}};
    const auto nome = [](int p) { return QStringLiteral("PRODUTO %1").arg(p); };
    EXPECT_EQ(TServicoDivergencia::LotesQueNaoConferem(d, nome),
              QStringLiteral("\r\nProduto :PRODUTO 700\r\nQtde    :9,00\r\nLotes   :10,00"));
    d.Lotes[1].Carregada = 5;
    EXPECT_EQ(TServicoDivergencia::LotesQueNaoConferem(d, nome), QString());
}

// The lots are written by their key; a refusal of the database in the middle (a quantity above
// the attended one) leaves every line, lot and order as it was.
TEST_F(DivergenciaTest, LotesEFalhaDesfazTudo)
{
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes) values (9801, 700, "
                              "'L1'), (9802, 700, 'L2') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into pvilote (pvilotepvipvcod, pvilotepvempparcod, "
                              "pviloteprocod, pviloteuvecod, pvilotelotecod, pviloteqtde, "
                              "pviloteqtdeatecar) values (901, 1, 700, :0, 9801, 4, 4), (901, 1, "
                              "700, :0, 9802, 6, 6)"),
               produto_);
    TDivergencia d = Divergencia();
    d.Itens[0].Carregada = 9;
    d.Itens[0].Alterado = true;
    d.Lotes = {{901, 700, produto_, 9802, 5, true}};
    d.Produtos = {{700, produto_, QStringLiteral("PRODUTO 700"), 39}};
    TServicoDivergencia::Gravar(d);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws('|', pviloteqtdeatecar, "
                                   "pvilotealtusuparcod is not null), ',' order by "
                                   "pvilotelotecod) from pvilote")),
              QStringLiteral("4|f,5|t"));

    d.Itens[0].Carregada = 8;
    d.Itens[2].Carregada = 6; // above the 5 attended
    d.Itens[2].Alterado = true;
    d.Lotes[0].Carregada = 4;
    EXPECT_THROW(TServicoDivergencia::Gravar(d), Exception);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by pvipvcod) "
                                   "from pvi")),
              QStringLiteral("9/30/5"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviloteqtdeatecar::text, '/' order by "
                                   "pvilotelotecod) from pvilote")),
              QStringLiteral("4/5"));
    EXPECT_EQ(Pedido(901), QStringLiteral("MT|CAR|null|18.00|OBS"));

    // Another station invoiced the loading, or took an order off it: refused, nothing written.
    d.Itens[2].Carregada = 4;
    struct Caso
    {
        const char *sql;
        const char *texto;
    };
    for (const Caso &c :
         {Caso{"update car set carsta = 'FT' where carcod = :0",
               "Este carregamento não está mais disponível para o lançamento de divergências."},
          Caso{"update pv set pvcarcod = null, pvsta = 'AA' where pvcod = 903 and :0 > 0",
               "Pedido(s) não mais disponível(is) para o lançamento de divergências: 903"}}) {
        TCommandBatch muda(TestDatabase::OutraEstacao());
        muda.Add(QString::fromUtf8(c.sql), Variant(carregamento_));
        muda.Execute();
        try {
            TServicoDivergencia::Gravar(d);
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.texto));
        }
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by "
                                       "pvipvcod) from pvi")),
                  QStringLiteral("9/30/5"));
        ExecutaSQL(QStringLiteral("update car set carsta = 'MT' where carcod = :0"), carregamento_);
    }
    // The order table refuses a lot that does not exist and drops an order's lots with it.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("insert into pvilote (pvilotepvipvcod, "
                                           "pvilotepvempparcod, pviloteprocod, pviloteuvecod, "
                                           "pvilotelotecod) values (901, 1, 700, :0, 999999)"),
                            produto_),
                 Exception);
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 901"));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvilote")), 0);
}

namespace {

class FormDivCarTest : public DivergenciaTest
{
protected:
    void SetUp() override
    {
        DivergenciaTest::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Sessao.CodigoEmpresa = 1;
        ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes) values (9801, "
                                  "700, 'L1'), (9802, 700, 'L2') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into pvilote (pvilotepvipvcod, pvilotepvempparcod, "
                                  "pviloteprocod, pviloteuvecod, pvilotelotecod, pviloteqtde, "
                                  "pviloteqtdeatecar) values (901, 1, 700, :0, 9801, 4, 4), "
                                  "(901, 1, 700, :0, 9802, 6, 6)"),
                   produto_);
    }

    void TearDown() override
    {
        if (FormDivCar) {
            FormDivCar->OnCloseQuery = nullptr;
            delete FormDivCar.data();
        }
        if (FormDivPV) {
            FormDivPV->OnCloseQuery = nullptr;
            delete FormDivPV.data();
        }
        ProcessaLiberacoes();
        ExecutaSQL(QStringLiteral("drop trigger if exists pv_falha_teste on pv"));
        DivergenciaTest::TearDown();
    }

    static void NovoTotal(TFormDivCar &tela, const QString &texto)
    {
        tela.EditQtdeAte->SetText(texto);
        tela.EditQtdeAteEnter();
    }

    static QString Itens(TFormDivCar &tela)
    {
        QStringList q;
        TQuery &ipv = *tela.QueryIPV;
        for (ipv.First(); !ipv.Eof(); ipv.Next())
            q << ipv.FieldByName(QStringLiteral("pviqtdeatecar")).AsString();
        ipv.First();
        return q.join(QLatin1Char('/'));
    }

    void Grava(TFormDivCar &tela, const QString &resposta = QString())
    {
        RespondeMensagem(dialogs_, QStringLiteral("alterações no carregamento?"), mrYes);
        if (!resposta.isEmpty())
            RespondeMensagemContendo(dialogs_, resposta, mrOk);
        tela.tbGravar->Click();
    }

    TScriptedDialogs dialogs_;
};

} // namespace

// The loading's products with the lines of the current one and the lots of the current line; a
// new total spread over the lines; the lots report stops the save until the lots add up; a line
// edited alone stops it with "não confere"; a database failure keeps what was typed; a total of
// 0 takes the emptied orders off the loading.
TEST_F(FormDivCarTest, DivergenciasPelaTela)
{
    TFormDivCar *tela = MostrarForm(FormDivCar);
    ASSERT_NE(tela, nullptr);
    tela->AbreCarregamento(carregamento_);
    EXPECT_EQ(tela->EditQtde->Text(), QStringLiteral("3"));
    EXPECT_EQ(tela->QueryItens->RecordCount(), 2);
    EXPECT_EQ(tela->EditLPro->Text(), QStringLiteral("700"));
    EXPECT_EQ(tela->EditQtdeAte->Text(), QStringLiteral("40"));
    EXPECT_EQ(Itens(*tela), QStringLiteral("10/30"));
    EXPECT_TRUE(tela->GroupLotes->isVisibleTo(tela));

    // "Localizar Produto".
    tela->EditLPro->SetText(QStringLiteral("701"));
    tela->EditLProEnter();
    EXPECT_EQ(Itens(*tela), QStringLiteral("5"));
    EXPECT_FALSE(tela->GroupLotes->isVisibleTo(tela));
    tela->EditLPro->SetText(QStringLiteral("555"));
    RespondeMensagem(dialogs_,
                     QStringLiteral("Não existe este produto pertencentes a este carregamento."),
                     mrOk);
    tela->EditLProEnter();
    EXPECT_EQ(tela->EditLPro->Text(), QStringLiteral("701"));
    tela->EditLPro->SetText(QStringLiteral("700"));
    tela->EditLProEnter();

    tela->tbAlterar->Click();
    ASSERT_TRUE(tela->Editando());
    RespondeMensagem(dialogs_, QStringLiteral("que a qtde atendida no pedido."), mrOk);
    NovoTotal(*tela, QStringLiteral("41"));
    EXPECT_EQ(tela->EditQtdeAte->Text(), QStringLiteral("40"));
    NovoTotal(*tela, QStringLiteral("39"));
    EXPECT_EQ(Itens(*tela), QStringLiteral("9/30"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(*tela, QStringLiteral("FormDivCar.png"));

    Grava(*tela, QStringLiteral("\r\nProduto :PRODUTO 700\r\nQtde    :9,00\r\nLotes   :10,00"));
    EXPECT_TRUE(tela->Editando());
    ASSERT_TRUE(tela->QueryLotes->Locate(QStringLiteral("pvilotelotecod"), Variant(9802), {}));
    tela->QueryLotes->Edit();
    tela->QueryLotes->FieldByName(QStringLiteral("pviloteqtdeatecar")).SetAsFloat(5);
    tela->QueryLotes->Post();
    Grava(*tela);
    EXPECT_FALSE(tela->Editando());
    EXPECT_TRUE(tela->ProdutosAlterados().isEmpty());
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by pvipvcod) "
                                   "from pvi")),
              QStringLiteral("9/30/5"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws('|', pviloteqtdeatecar, "
                                   "pvilotealthorario is not null), ',' order by "
                                   "pvilotelotecod) from pvilote")),
              QStringLiteral("4|f,5|t"));
    EXPECT_EQ(Pedido(901), QStringLiteral("MT|CAR|null|18.00|OBS"));

    // A line edited alone: the product's recorded total is its stored one.
    tela->tbAlterar->Click();
    ASSERT_TRUE(tela->QueryIPV->Locate(QStringLiteral("pvcod"), Variant(902), {}));
    tela->QueryIPV->Edit();
    tela->QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(29);
    tela->QueryIPV->Post();
    EXPECT_EQ(tela->EditQtdeAte->Text(), QStringLiteral("39"));
    Grava(*tela, QStringLiteral("O valor atendido no produto: \"PRODUTO 700\" não confere com a "
                                "soma dos valores atendidos nos pedidos."));
    int esc = VK_ESCAPE;
    RespondeMensagem(dialogs_, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    tela->FormKeyDown(nullptr, esc, TShiftState());
    EXPECT_FALSE(tela->Editando());
    EXPECT_EQ(Itens(*tela), QStringLiteral("9/30"));

    // A database failure keeps the typed quantities; once it passes, the emptied orders leave.
    tela->tbAlterar->Click();
    NovoTotal(*tela, QStringLiteral("0"));
    ExecutaSQL(QStringLiteral("create or replace function pg_temp.f_falha_teste() returns trigger "
                              "language plpgsql as $$ begin "
                              "raise exception 'Falha de teste na divergência'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger pv_falha_teste before update of pvsta on pv for "
                              "each row execute function pg_temp.f_falha_teste()"));
    for (int lote : {9801, 9802}) {
        ASSERT_TRUE(tela->QueryLotes->Locate(QStringLiteral("pvilotelotecod"), Variant(lote), {}));
        tela->QueryLotes->Edit();
        tela->QueryLotes->FieldByName(QStringLiteral("pviloteqtdeatecar")).SetAsFloat(0);
        tela->QueryLotes->Post();
    }
    Grava(*tela, QStringLiteral("Falha de teste na divergência"));
    EXPECT_TRUE(tela->Editando());
    EXPECT_EQ(Itens(*tela), QStringLiteral("0/0"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by pvipvcod) "
                                   "from pvi")),
              QStringLiteral("9/30/5"));
    ExecutaSQL(QStringLiteral("drop trigger pv_falha_teste on pv"));
    Grava(*tela);
    EXPECT_FALSE(tela->Editando());
    const QString fora =
        QStringLiteral("AP|null|CAR|0.00|OBS") + TServicoDivergencia::TextoRemovido();
    EXPECT_EQ(Pedido(901), fora);
    EXPECT_EQ(Pedido(902), fora);
    EXPECT_EQ(Pedido(903), QStringLiteral("MT|CAR|null|20.00|OBS"));
}

// The order screen (separation by order): the order's lines and the current line's lots; a
// quantity above the attended one is refused; the lots report stops the save; once they add up
// the line, the lot and the order's loaded value are written.
TEST_F(FormDivCarTest, DivergenciaDoPedido)
{
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP', pvcarcod = null where pvcod = 901"));
    TFormDivPV *tela = MostrarForm(FormDivPV);
    ASSERT_NE(tela, nullptr);
    tela->AbrePedido(901);
    EXPECT_EQ(tela->EditCliente->Text(), QStringLiteral("%1 - PARCEIRO %1").arg(ClienteCar));
    EXPECT_TRUE(tela->GroupLotes->isVisibleTo(tela));
    tela->tbAlterar->Click();
    ASSERT_TRUE(tela->Editando());
    TQuery &pvi = *tela->QueryPVI;
    pvi.Edit();
    pvi.FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(11);
    RespondeMensagem(dialogs_, S::TextoQuantidadeAcima(), mrOk);
    EXPECT_THROW(pvi.Post(), EAbort);
    pvi.FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(9);
    pvi.Post();
    RespondeMensagem(dialogs_, QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
    RespondeMensagemContendo(dialogs_, QStringLiteral("Qtde    :9,00\r\nLotes   :10,00"), mrOk);
    tela->tbGravar->Click();
    EXPECT_TRUE(tela->Editando());
    ASSERT_TRUE(tela->QueryLotes->Locate(QStringLiteral("pvilotelotecod"), Variant(9802), {}));
    tela->QueryLotes->Edit();
    tela->QueryLotes->FieldByName(QStringLiteral("pviloteqtdeatecar")).SetAsFloat(5);
    tela->QueryLotes->Post();
    RespondeMensagem(dialogs_, QStringLiteral("Tem certeza que deseja prosseguir?"), mrYes);
    tela->tbGravar->Click();
    EXPECT_FALSE(tela->Editando());
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pviqtdeatecar, pvivltotal) from pvi "
                                   "where pvipvcod = 901")),
              QStringLiteral("9|18.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviloteqtdeatecar::text, '/' order by "
                                   "pvilotelotecod) from pvilote")),
              QStringLiteral("4/5"));
    EXPECT_EQ(Pedido(901), QStringLiteral("MP|null|null|18.00|OBS"));
    EXPECT_EQ(tela->EditValorCar->Text(), QStringLiteral("18,00"));
}

// "Divergências" opens the order's screen where the company separates by order, else the
// loading's; the separation keys open their screens.
TEST_F(FormDivCarTest, MenuDivergenciasPeloModo)
{
    LimpaRegistroTelas();
    RegistrarTelasTransporte();
    for (const char *modo : {"S", "N"}) {
        Conf(QStringLiteral("confmappv"), QString::fromLatin1(modo));
        AcaoItemMenuClassico(QStringLiteral("vencardiv"))();
        EXPECT_EQ(!FormDivPV.isNull(), QByteArray(modo) == "S") << modo;
        EXPECT_EQ(!FormDivCar.isNull(), QByteArray(modo) == "N") << modo;
        delete FormDivPV.data();
        delete FormDivCar.data();
    }
    for (const char *chave : {"formmapped", "formremapped", "formconfirmseppv"})
        EXPECT_TRUE(AberturaTela(QString::fromLatin1(chave))) << chave;
    EXPECT_TRUE(AcaoItemMenuClassico(QStringLiteral("venfatconfirmseppv")));
    LimpaRegistroTelas();
}

// Without "Ratear nos Itens" a new total is only recorded (the lines are typed one by one);
// ticking the box again spreads the same total on the next Enter.
TEST_F(FormDivCarTest, RateioDesmarcado)
{
    TFormDivCar *tela = MostrarForm(FormDivCar);
    ASSERT_NE(tela, nullptr);
    tela->AbreCarregamento(carregamento_);
    QList<int> ajuda;
    const TAbridorAjuda anterior = DefineAbridorAjuda([&](int contexto) { ajuda << contexto; });
    int f1 = VK_F1;
    tela->FormKeyDown(nullptr, f1, TShiftState());
    tela->tbAjuda->Click();
    DefineAbridorAjuda(anterior);
    EXPECT_EQ(ajuda, (QList<int>{93, 93}));
    tela->tbAlterar->Click();
    tela->CheckRateio->SetChecked(false);
    NovoTotal(*tela, QStringLiteral("20"));
    EXPECT_EQ(Itens(*tela), QStringLiteral("10/30"));
    EXPECT_EQ(tela->ProdutosAlterados().value({700, produto_}), 20);
    tela->CheckRateio->SetChecked(true);
    NovoTotal(*tela, QStringLiteral("20"));
    EXPECT_EQ(Itens(*tela), QStringLiteral("5/15"));

    // Closing while editing: "Cancelar" keeps the screen, "Não" closes writing nothing.
    RespondeMensagem(dialogs_, QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    tela->Close();
    EXPECT_TRUE(tela->Editando());
    RespondeMensagem(dialogs_, QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    tela->Close();
    ProcessaLiberacoes();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeatecar::text, '/' order by pvipvcod) "
                                   "from pvi")),
              QStringLiteral("10/30/5"));
}
