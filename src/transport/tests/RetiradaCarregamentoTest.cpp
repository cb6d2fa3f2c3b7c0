// Taking orders and invoices off a loading: the service against PostgreSQL.
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/FormRetCar.h"
#include "transport/loadings/ServicoRetiradaCarregamento.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using TServico = TServicoRetiradaCarregamento;

// The helpers are of two kinds: builders that bring a loading to a chosen state, and readers that
// squeeze several columns into one short text, so that a single comparison covers them together.
class RetiradaCarregamentoTest : public NotasCarregamentoTestBase
{
protected:
    void SetUp() override
    {
        NotasCarregamentoTestBase::SetUp();
        // The code comes back in carsparcod of the "EX" row written when a loading loses its last
        // invoice.
        Sessao.CodigoUsuario = Motorista; // a party signs the status rows
    }

    void TearDown() override
    {
        // A test that stops early may leave the trigger behind, and it would refuse later updates
        // of car, so it goes before the base class cleans up. Tests that never create it rely on
        // "if exists".
        ExecutaSQL(QStringLiteral("drop trigger if exists car_recusa_teste on car"));
        NotasCarregamentoTestBase::TearDown();
    }

    // Orders of the loading with their statuses.
    int CarregamentoComPedidos(const QList<std::pair<int, QString>> &pedidos)
    {
        // The orders are created first and then tied to the loading by an update, so any status
        // can be combined with it, even "FT" on a loading that is still being assembled.
        const int car = Carregamento();
        for (const auto &[pv, sta] : pedidos) {
            PedidoCarregavel(pv, sta);
            ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                       VarArrayOf({car, pv}));
        }
        return car;
    }

    // Gives, for example, "801:AB:false 802:FT:true". The last part says whether the order is on a
    // loading; null and 0 both read as false, and the generated loading code stays out of the
    // expected text.
    static QString Pedidos(const QList<int> &pvs)
    {
        QStringList t;
        for (int pv : pvs)
            t << Texto(QStringLiteral("select concat_ws(':', pvcod, pvsta, (coalesce(pvcarcod, "
                                      "0) > 0)::text) from pv where pvcod = :0"),
                       pv);
        return t.join(QLatin1Char(' '));
    }

    static QString StatusCar(int car)
    {
        return Texto(QStringLiteral("select carsta from car where carcod = :0"), car);
    }

    // An invoice of the loading with one item per order and a receivable instalment in
    // `situacao` ('A' open, 'P' paid).
    void NotaDoCarregamento(int car, int numero, const QList<int> &pvs, const QString &situacao)
    {
        // `pvs` must hold at least one order, since the first is handed to Nota and the loop below
        // adds items for the rest.
        Nota(numero, pvs.front(), ClienteCar, Venda, 100, car);
        // The code is generated, so it is read back by number; the number must therefore be unique
        // among the invoices.
        const int nf =
            RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = :0"), numero)
                .AsInteger();
        // Starts at the second order: index 1 becomes item sequence 2.
        for (int i = 1; i < pvs.size(); ++i)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                      "nfippcod) values (:0, :1, 700, 1, :2)"),
                       VarArrayOf({nf, i + 1, pvs[i]}));
        // Fills the transport columns so that a removal has something to clear; NotaLida checks
        // that they become null.
        ExecutaSQL(QStringLiteral("update nf set nftranspcod = :0, nfveicod = :1, nfmotcod = "
                                  ":2, nf_car_ordenacao = 1 where nfcod = :3"),
                   VarArrayOf({ClienteOutro, Veiculo, Motorista, nf}));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprparcod, "
                                  "cprdevparcod, cprdocnum, cprdocserie) values (1, :0, :1, :1, "
                                  ":0, '1')"),
                   VarArrayOf({numero, ClienteCar}));
        // The status of this single instalment decides whether the invoice is listed for removal.
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgsta) values (1, :0, 1, :1)"),
                   VarArrayOf({numero, situacao}));
    }

    // An invoiced loading (its "MT" and "FT" status rows, the "FT" one open).
    int CarregamentoFaturado()
    {
        const int car = Carregamento();
        ExecutaSQL(QStringLiteral("update car set carsta = 'FT' where carcod = :0"), car);
        // The closed "MT" row is inserted before the open "FT" one, the order in which Historico
        // lists them.
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                                  "carsdhi, carsdhf) values (:0, 1, 'MT', now(), now()), (:0, 1, "
                                  "'FT', now(), null)"),
                   car);
        return car;
    }

    // "971:true:false" means still on the loading with transport data present. The last part turns
    // true only when all four columns are null, so a partial clearing reads as false.
    static QString NotaLida(int numero)
    {
        return Texto(
            QStringLiteral("select concat_ws(':', nfnum, (coalesce(nfpvcarcod, 0) > 0)::text, "
                           "(nftranspcod is null and nfveicod is null and nfmotcod is "
                           "null and nf_car_ordenacao is null)::text) from nf where "
                           "nfnum = :0"),
            numero);
    }

    // Runs the service's own statement with the loading as its parameter, so the listing itself is
    // under test.
    static QList<int> NotasListadas(int car)
    {
        QList<int> numeros;
        for (auto q = AbreConsultaSQL(TServico::SqlNotas(), car); !q->Eof(); q->Next())
            numeros << q->FieldByName(QStringLiteral("nfnum")).AsInteger();
        return numeros;
    }

    // Each row reads as status, whether it is closed, and the observation. concat_ws skips nulls,
    // so a row without an observation ends after the second part, as in "MT:true".
    static QString Historico(int car)
    {
        return Texto(
            QStringLiteral("select string_agg(concat_ws(':', carscarsta, (carsdhf is not "
                           "null)::text, carsobs), ' | ' order by carscod) from cars where "
                           "carscarcod = :0"),
            car);
    }

    // Any change of the loading row fails, so a removal's transaction fails at its end.
    static void RecusaAlteracaoCarregamento()
    {
        // The function outlives the test, as only the trigger is dropped, so it is created with
        // "or replace". Its message is the text the screen tests look for.
        ExecutaSQL(QStringLiteral(
            "create or replace function f_recusa_teste() returns trigger language plpgsql as "
            "$$ begin raise exception 'falha forçada'; end $$"));
        // It fires on updates of car and not on inserts. The create has no "or replace", so an
        // earlier trigger must be dropped before this helper is called again.
        ExecutaSQL(QStringLiteral("create trigger car_recusa_teste before update on car for "
                                  "each row execute function f_recusa_teste()"));
    }
};

// The search dialog answered with the loading `car` chosen.
void EscolheCarregamento(TScriptedDialogs &dialogs, int car)
{
    // The answer is queued here and runs when the dialog opens, after this function has returned;
    // for that reason `car` is captured by value.
    dialogs.AnswerForm("TFormL2", [car](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("carcod"), car));
        // The choice is made by the Return key sent to the grid, as a user would do it, so the
        // handler itself returns mrNone.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
}

// The status the removed orders take follows the company's blocking of orders; invoiced
// orders stay on the loading and are named; the loading stays while orders remain.
TEST_F(RetiradaCarregamentoTest, PedidosRetiradosVoltamAoStatusDeAprovacao)
{
    // Only "S" leads to "AB"; "N" and an empty setting both lead to "AA".
    for (const auto &[bloqueia, status] :
         {std::pair{"S", "AB"}, std::pair{"N", "AA"}, std::pair{"", "AA"}}) {
        SCOPED_TRACE(bloqueia);
        // Each pass creates orders 801 to 803 again, so those of the pass before must go first:
        // taken off their loading, then the items, then the orders.
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = null"));
        ExecutaSQL(QStringLiteral("delete from pvi"));
        ExecutaSQL(QStringLiteral("delete from pv"));
        Conf(QStringLiteral("conf_usa_bloq_pv"), QString::fromLatin1(bloqueia));
        const int car = CarregamentoComPedidos({{801, QStringLiteral("MT")},
                                                {802, QStringLiteral("FT")},
                                                {803, QStringLiteral("MT")}});
        // 803 is left out of the call: it must stay untouched and keep the loading from becoming
        // empty. 802 is asked for but refused as invoiced.
        const TResultadoRetiradaPedidos r = TServico::RetirarPedidos(car, 1, {801, 802});
        EXPECT_EQ(r.Retirados, QList<int>{801});
        EXPECT_EQ(r.Faturados, QList<int>{802});
        EXPECT_FALSE(r.CarregamentoExcluido);
        EXPECT_EQ(
            Pedidos({801, 802, 803}),
            QStringLiteral("801:%1:false 802:FT:true 803:MT:true").arg(QLatin1String(status)));
        EXPECT_EQ(StatusCar(car), QStringLiteral("MT"));
    }
}

TEST_F(RetiradaCarregamentoTest, UltimosPedidosExcluemOCarregamento)
{
    Conf(QStringLiteral("conf_usa_bloq_pv"), QStringLiteral("N"));
    const int car =
        CarregamentoComPedidos({{811, QStringLiteral("MT")}, {812, QStringLiteral("MT")}});
    // Both orders leave in one call, so the loading becomes empty within it; the flag in the
    // result and the stored status must agree.
    const TResultadoRetiradaPedidos r = TServico::RetirarPedidos(car, 1, {811, 812});
    EXPECT_EQ(r.Retirados, (QList<int>{811, 812}));
    EXPECT_TRUE(r.CarregamentoExcluido);
    EXPECT_EQ(StatusCar(car), QStringLiteral("EX"));
}

// A loading mapped meanwhile is refused; a failure at the end of the transaction leaves every
// order on the loading.
TEST_F(RetiradaCarregamentoTest, RetiradaDePedidosRecusadaNaoGravaNada)
{
    const int car = CarregamentoComPedidos({{821, QStringLiteral("MT")}});
    // Armed after the loading is built, so that the setup's own updates are not refused.
    RecusaAlteracaoCarregamento();
    // 821 is the only order, so its removal goes on to mark the loading "EX", and that update
    // raises the error. The change already made to the order has to be undone with it.
    EXPECT_THROW(TServico::RetirarPedidos(car, 1, {821}), Exception);
    EXPECT_EQ(Pedidos({821}), QStringLiteral("821:MT:true"));
    // Dropped before the next line, which updates car itself.
    ExecutaSQL(QStringLiteral("drop trigger car_recusa_teste on car"));
    ExecutaSQL(QStringLiteral("update car set carsta = 'MP' where carcod = :0"), car);
    try {
        TServico::RetirarPedidos(car, 1, {821});
        // Reached only if the call is accepted; without it a missing refusal would pass unnoticed.
        ADD_FAILURE() << "aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TServico::TextoCarregamentoIndisponivel);
    }
    EXPECT_EQ(Pedidos({821}), QStringLiteral("821:MT:true"));
}

// Only invoices with an open instalment are listed, and only loadings that have one are found.
TEST_F(RetiradaCarregamentoTest, NotasComParcelaAbertaNaBusca)
{
    // One loading has an open and a paid invoice, the other just a paid one.
    const int aberto = CarregamentoFaturado(), quitado = CarregamentoFaturado();
    PedidoCarregavel(831, QStringLiteral("FT"));
    PedidoCarregavel(832, QStringLiteral("FT"));
    PedidoCarregavel(833, QStringLiteral("FT"));
    NotaDoCarregamento(aberto, 931, {831}, QStringLiteral("A"));
    NotaDoCarregamento(aberto, 932, {832}, QStringLiteral("P"));
    NotaDoCarregamento(quitado, 933, {833}, QStringLiteral("P"));
    EXPECT_EQ(NotasListadas(aberto), QList<int>{931});
    EXPECT_TRUE(NotasListadas(quitado).isEmpty());
    QList<int> achados;
    // The pattern "%" matches any loading, so the open instalment is what narrows the result.
    // `aberto` must come once although it holds two invoices.
    for (auto q = AbreConsultaSQL(TServico::SqlBuscaCarregamentoNotas(1), QStringLiteral("%"));
         !q->Eof(); q->Next())
        achados << q->FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_EQ(achados, QList<int>{aberto});
}

// Every order of a removed invoice leaves the loading keeping its status; the loading stays
// while another invoice (a paid one, not listed) is on it, and goes "EX" with its history
// when the last leaves.
TEST_F(RetiradaCarregamentoTest, NotasRetiradasLiberamSeusPedidos)
{
    const int car = CarregamentoFaturado();
    for (int pv : {841, 842, 843}) {
        PedidoCarregavel(pv, QStringLiteral("FT"));
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                   VarArrayOf({car, pv}));
    }
    // 941 covers two orders, to show that a removal frees the orders of all its items and not just
    // the first.
    NotaDoCarregamento(car, 941, {841, 842}, QStringLiteral("A"));
    NotaDoCarregamento(car, 942, {843}, QStringLiteral("P"));
    // RetirarNotas takes invoice codes, not the numbers used elsewhere in the test.
    const int nf941 =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = 941")).AsInteger();
    // False means that the loading was kept, here because 942 is still on it.
    EXPECT_FALSE(TServico::RetirarNotas(car, 1, {nf941}));
    EXPECT_EQ(NotaLida(941), QStringLiteral("941:false:true"));
    EXPECT_EQ(NotaLida(942), QStringLiteral("942:true:false"));
    EXPECT_EQ(Pedidos({841, 842, 843}), QStringLiteral("841:FT:false 842:FT:false 843:FT:true"));
    EXPECT_EQ(StatusCar(car), QStringLiteral("FT"));

    const int nf942 =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = 942")).AsInteger();
    // The paid instalment keeps 942 out of the listing, but the service removes the invoice when
    // given its code. The loading is then empty and the result is true.
    EXPECT_TRUE(TServico::RetirarNotas(car, 1, {nf942}));
    EXPECT_EQ(StatusCar(car), QStringLiteral("EX"));
    // The "FT" row, open until now, has been closed, and the new "EX" row is open and carries the
    // reason.
    EXPECT_EQ(Historico(car), QStringLiteral("MT:true | FT:true | EX:false:") +
                                  TServico::ObservacaoCarregamentoSemNotas);
    EXPECT_EQ(Texto(QStringLiteral("select carsparcod from cars where carscarsta = 'EX' and "
                                   "carscarcod = :0"),
                    car),
              QString::number(Sessao.CodigoUsuario));
}

TEST_F(RetiradaCarregamentoTest, FalhaNaRetiradaDeNotasNaoGravaNada)
{
    const int car = CarregamentoFaturado();
    PedidoCarregavel(851, QStringLiteral("FT"));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = 851"), car);
    NotaDoCarregamento(car, 951, {851}, QStringLiteral("A"));
    const int nf =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = 951")).AsInteger();
    // 951 is the only invoice, so the removal reaches the update of car that the trigger refuses.
    RecusaAlteracaoCarregamento();
    EXPECT_THROW(TServico::RetirarNotas(car, 1, {nf}), Exception);
    // Invoice, order and history are read separately: the transport data is still there, the order
    // is still tied, and the "FT" row is still open with no "EX" row after it.
    EXPECT_EQ(NotaLida(951), QStringLiteral("951:true:false"));
    EXPECT_EQ(Pedidos({851}), QStringLiteral("851:FT:true"));
    EXPECT_EQ(Historico(car), QStringLiteral("MT:true | FT:false"));
}

// The order screen: the invoiced order stays and is named; a forced failure is shown and changes
// nothing; the last orders make the loading EX and disable "Retirar".
TEST_F(RetiradaCarregamentoTest, TelaRetiraPedidos)
{
    Conf(QStringLiteral("conf_usa_bloq_pv"), QStringLiteral("N"));
    const int car = CarregamentoComPedidos(
        {{861, QStringLiteral("MT")}, {862, QStringLiteral("FT")}, {863, QStringLiteral("MT")}});
    TScriptedDialogs dialogs;
    TFormRetPedCar tela;
    EXPECT_FALSE(tela.tbRetirar->isEnabled());
    // Queued before the click, because the search dialog opens and is answered inside it.
    EscolheCarregamento(dialogs, car);
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.Carregamento(), car);
    EXPECT_EQ(tela.QLista->RecordCount(), 3);
    EXPECT_TRUE(tela.tbRetirar->isEnabled());
    // The double click acts on the current record of the list, so the cursor is moved between the
    // two calls. This marks 861 and 862 and leaves 863 unmarked.
    tela.QLista->First();
    tela.DBGridDblClick(nullptr);
    tela.QLista->Next();
    tela.DBGridDblClick(nullptr);
    tela.resize(900, 560);
    // No event loop is running, so the layout work posted by the resize is delivered by hand
    // before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormRetPedCar.png"));
    RespondeMensagem(
        dialogs,
        QStringLiteral("Tem certeza que deseja retirar esse(s) pedido(s) desse carregamento?"),
        mrNo);
    tela.tbRetirar->Click();
    // Answering No leaves the order on the loading; the marks stay as well, since the next click
    // removes without marking again.
    EXPECT_EQ(Pedidos({861}), QStringLiteral("861:MT:true"));

    // The confirmation comes first, then the message that names the invoiced order that was kept.
    RespondeMensagem(dialogs, QStringLiteral("desse carregamento?"), mrYes);
    RespondeMensagem(dialogs, TServico::TextoPedidosFaturadosMantidos + QStringLiteral("862"),
                     mrOk);
    tela.tbRetirar->Click();
    EXPECT_EQ(Pedidos({861, 862, 863}), QStringLiteral("861:AA:false 862:FT:true 863:MT:true"));
    // The list was read again: 861 is gone, 862 and 863 remain.
    EXPECT_EQ(tela.QLista->RecordCount(), 2);

    // With 862 no longer invoiced, all that is left can be removed and the loading can become
    // empty. The title click on the next line marks both rows at once.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MT' where pvcod = 862"));
    tela.DBGridTitleClick(tela.DBGrid->Columns().Items(0));
    // A failure at the end of the removal: shown, and every order stays with its mark.
    RecusaAlteracaoCarregamento();
    RespondeMensagem(dialogs, QStringLiteral("desse carregamento?"), mrYes);
    // Matched by a part of the text, as the database's error message may hold more than the phrase
    // raised by the trigger.
    RespondeMensagemContendo(dialogs, QStringLiteral("falha forçada"), mrOk);
    tela.tbRetirar->Click();
    EXPECT_EQ(Pedidos({862, 863}), QStringLiteral("862:MT:true 863:MT:true"));
    EXPECT_TRUE(tela.tbRetirar->isEnabled());
    ExecutaSQL(QStringLiteral("drop trigger car_recusa_teste on car"));
    RespondeMensagem(dialogs, QStringLiteral("desse carregamento?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Pedidos removidos do carregamento com sucesso!"),
                     mrOk);
    // Shown after the success message, when the removal has emptied the loading.
    RespondeMensagem(dialogs, QStringLiteral("Carregamento excluido por não haver mais podidos."),
                     mrOk);
    // Nothing is marked again after the failure, so this removal also proves that the marks
    // survived it.
    tela.tbRetirar->Click();
    EXPECT_EQ(StatusCar(car), QStringLiteral("EX"));
    EXPECT_FALSE(tela.tbRetirar->isEnabled());
}

// The invoice screen: all marked by the title with the bar hidden again, a forced failure shown
// with the list and marks kept, then the removal empties the loading.
TEST_F(RetiradaCarregamentoTest, TelaRetiraNotas)
{
    const int car = CarregamentoFaturado();
    for (int pv : {871, 872}) {
        PedidoCarregavel(pv, QStringLiteral("FT"));
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                   VarArrayOf({car, pv}));
    }
    NotaDoCarregamento(car, 971, {871}, QStringLiteral("A"));
    NotaDoCarregamento(car, 972, {872}, QStringLiteral("A"));
    TScriptedDialogs dialogs;
    TFormRetNFCar tela;
    EscolheCarregamento(dialogs, car);
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QLista->RecordCount(), 2);
    // The click on the title marks both invoices; the bar has run to 100 and is hidden again by
    // the time the call returns.
    tela.DBGridTitleClick(tela.DBGrid->Columns().Items(0));
    EXPECT_TRUE(tela.ProgressBar1->isHidden());
    EXPECT_EQ(tela.ProgressBar1->Position(), 100);
    tela.resize(900, 560);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormRetNFCar.png"));

    RecusaAlteracaoCarregamento();
    RespondeMensagem(
        dialogs,
        QStringLiteral("Tem certeza que deseja retirar essa(s) nota(s) desse carregamento?"),
        mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("falha forçada"), mrOk);
    tela.tbRetirar->Click();
    // The trigger fails the update of the loading, and the invoice is found with its loading and
    // transport data as before.
    EXPECT_EQ(NotaLida(971), QStringLiteral("971:true:false"));
    EXPECT_EQ(tela.QLista->RecordCount(), 2);
    ExecutaSQL(QStringLiteral("drop trigger car_recusa_teste on car"));

    // The confirmation is the only answer queued for this removal, and the marks from before the
    // failure are used again.
    RespondeMensagem(dialogs, QStringLiteral("desse carregamento?"), mrYes);
    tela.tbRetirar->Click();
    EXPECT_EQ(NotaLida(971), QStringLiteral("971:false:true"));
    EXPECT_EQ(NotaLida(972), QStringLiteral("972:false:true"));
    EXPECT_EQ(StatusCar(car), QStringLiteral("EX"));
    // With the loading emptied, the list is closed rather than left open with no rows, and the
    // button is disabled until another loading is chosen.
    EXPECT_FALSE(tela.QLista->Active());
    EXPECT_FALSE(tela.tbRetirar->isEnabled());
}

} // namespace
