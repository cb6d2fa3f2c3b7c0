// The desk order's print, map, loading and billing buttons, the loading by order, the order
// reversal and the order count, driven as a user drives them, offscreen.
#include "FormPVTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/SpeedButton.h"
#include "sales/DMCarregamento.h"
#include "sales/FormCarPV.h"
#include "sales/FormEstPed.h"
#include "shell/MenuDispatcher.h"

namespace {

// The print manager's requests, as a test print manager receives them.
struct Impressoes
{
    // Each entry joins the operation and its parameters with a bar, such as
    // "MAPA_SEP_PED|P_PVCOD=7". Requests pile up for as long as the object lives, so tests compare
    // the whole list, its size or its last entry.
    QStringList pedidos;
    // What the manager answers (false: it did not take the request, e.g. no layout).
    bool aceita = true;
    // The registered lambda keeps a pointer to this object, so the object must stay where it was
    // built until the destructor takes the registration back.
    Impressoes()
    {
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &parametros) {
            // The request is recorded before the answer is given, so a request the manager turns
            // down still shows up in the list.
            pedidos << operacao + QLatin1Char('|') + parametros;
            return aceita;
        });
    }
    // Leaves no manager registered, so a later print can't call into a destroyed recorder.
    ~Impressoes() { RegistrarGerenciadorImpressao(nullptr); }
};

class TelasCarregamentoTest : public FormPVTestBase
{
protected:
    // The base fixture is set up first, then its rows are adjusted for these screens. The loading
    // tables must start empty because the tests read "select ... from car" with no filter and
    // expect a single row.
    void SetUp() override
    {
        FormPVTestBase::SetUp();
        // Packaging 1001 gets weight 2 and volume 0.5, the figures behind every expected total: 10
        // units weigh 20,00 and take up 5,00. The privilege row is deleted before it is inserted,
        // so user ANA has exactly one row for the loading screen.
        Executa({"delete from pvs", "delete from nf", "delete from cars", "delete from car",
                 "update uve_base set uvepesobruto = 2, uvevolume = 0.5 where uvecod = 1001",
                 "update conf set confexccarmap = 'N', confcarregpvsta = 'A'",
                 "delete from priv where privmenuform = 'formcarpv'",
                 "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formcarpv')"});
    }

    void TearDown() override
    {
        // The casts give the list one element type. A screen the test never opened yields a null
        // pointer, and deleting that does nothing. The screens go before the base fixture is torn
        // down.
        for (TForm *f :
             {static_cast<TForm *>(FormCarPV.data()), static_cast<TForm *>(FormEstPed.data())})
            delete f;
        FormPVTestBase::TearDown();
    }

    // An order of company 1 with one line of product 100 (packaging 1001) attended `qtde`.
    static int PedidoComItem(const QString &sta, double qtde, double total)
    {
        // The fixture creates the order's header, and the line added below is what gives it
        // quantity, weight and volume.
        const int pvcod = Pedido(sta);
        // The total is stored as passed, not worked out from the line. Callers keep it in step
        // with the line's price of 10: quantity 10 goes with total 100.
        ExecutaSQL(QStringLiteral("update pv set pvvltotal = :0 where pvcod = :1"),
                   VarArrayOf({total, pvcod}));
        // One parameter fills the ordered quantity and both attended quantities, so the line
        // counts as fully attended whichever of these columns a screen reads.
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivv, pvivlven) values (1, :0, 1, 100, 1001, 1, :1, :1, :1, "
                                  "10, 10)"),
                   VarArrayOf({pvcod, qtde}));
        return pvcod;
    }

    // Reads the status straight from the database, so a test can tell what was saved from what the
    // screen's dataset shows. An order is found by code and company together, hence the second
    // argument for the order of company 2.
    static QString Status(int pvcod, int empresa = 1)
    {
        return Texto(QStringLiteral("select pvsta from pv where pvcod = :0 and pvempparcod = :1"),
                     VarArrayOf({pvcod, empresa}));
    }

    // Joins the boxes in a fixed order: orders marked, value, weight, volume, deliveries. One
    // comparison then checks all of them, as formatted on screen with a decimal comma.
    static QString Totais(TFormCarPV &tela)
    {
        return QStringList{tela.EditQtde->Text(), tela.EditValor->Text(), tela.EditPeso->Text(),
                           tela.EditVolume->Text(), tela.EditEntregas->Text()}
            .join(QLatin1Char('|'));
    }

    // Marking acts on the dataset's current row, so the tests come here before AlternaMarcacao.
    // The result is false when the order isn't in the list, which is why callers assert it.
    static bool VaiParaPedido(TFormCarPV &tela, int pvcod)
    {
        return tela.QueryPV->Locate(QStringLiteral("pvcod"), pvcod);
    }
};

} // namespace

// "Impr.&Ped" and "Mapear": the refusals, the print manager's requests, the map's status, and
// an order billed on another workstation before the map is refused and keeps "FT".
TEST_F(TelasCarregamentoTest, ImprimirEMapearPedido)
{
    Impressoes impressoes;
    TScriptedDialogs dialogs;
    TFormPV &tela = Abre();
    // The reply is queued before the click because the click itself raises the message. The check
    // for pending answers at the end then proves that each expected message really appeared.
    RespondeMensagemContendo(dialogs, QStringLiteral("Busque um pedido!"));
    tela.tbImprPed->Click();

    const int pvcod = Pedido(QStringLiteral("AA"));
    tela.AbrePedido(pvcod, 1);
    // An open edit is enough for the print button to refuse. After Cancel the same click goes
    // through with no message.
    tela.QueryPV->Edit();
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("É necessário gravar os dados antes de imprimir."));
    tela.tbImprPed->Click();
    tela.QueryPV->Cancel();
    tela.tbImprPed->Click();
    // Comparing the whole list also proves that the two refused clicks sent nothing. User 30 is
    // the one the fixture logs in as.
    EXPECT_EQ(impressoes.pedidos,
              QStringList{QStringLiteral("PEDIDO_VENDA|P_PVCOD=%1&P_USU=30&P_EMP=1").arg(pvcod)});

    // One refusal: the status and blocked flag written to the order, and the message the map
    // button must then show.
    struct Caso
    {
        const char *sta;
        const char *bloq;
        QString recusa;
    };
    // Each row isolates one reason: the first order is approved but blocked, the second is not
    // blocked but still pending.
    const Caso recusas[] = {
        {"AA", "S", QStringLiteral("Pedido pendente de autorização de desconto!")},
        {"AP", "N",
         QStringLiteral("Pedido com status PENDENTE, por favor mudar o status para APROVADO "
                        "primeiro.")},
    };
    for (const Caso &c : recusas) {
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvbloq = :1 where pvcod = :2"),
                   VarArrayOf({QString::fromLatin1(c.sta), QString::fromLatin1(c.bloq), pvcod}));
        // The row was changed by SQL behind the screen, so the order is opened again for the
        // dataset to pick up the new status and flag.
        tela.AbrePedido(pvcod, 1);
        RespondeMensagemContendo(dialogs, c.recusa);
        tela.tbMapear->Click();
        EXPECT_EQ(Status(pvcod), QString::fromLatin1(c.sta));
    }
    // Still only the earlier order print: a refused map doesn't reach the print manager.
    EXPECT_EQ(impressoes.pedidos.size(), 1);

    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA', pvbloq = 'N' where pvcod = :0"), pvcod);
    tela.AbrePedido(pvcod, 1);
    tela.tbMapear->Click();
    EXPECT_EQ(impressoes.pedidos.last(), QStringLiteral("MAPA_SEP_PED|P_PVCOD=%1").arg(pvcod));
    // The new status is checked twice, in the database and in the open dataset, since the screen
    // must show it without the order being reopened.
    EXPECT_EQ(Status(pvcod), QStringLiteral("MP"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("MP"));

    // Billed on another workstation after this one loaded it.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = :0"), pvcod);
    // The order of steps matters: the screen loads "AA" first, and only then does the second
    // connection write "FT". The click therefore starts from a stale row and has to find out the
    // current status for itself.
    tela.AbrePedido(pvcod, 1);
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"), pvcod);
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Este pedido não está mais disponível para alteração."));
    tela.tbMapear->Click();
    EXPECT_EQ(Status(pvcod), QStringLiteral("FT"));
    // The refusal also refreshes the screen, which had loaded "AA" and now shows the other
    // workstation's "FT".
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("FT"));

    // A manager that does not take the request (an operation without layouts): the order keeps
    // its status.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = :0"), pvcod);
    tela.AbrePedido(pvcod, 1);
    // From here the recorder still notes the request but answers false, so the status must depend
    // on the manager's answer and not just on the request being made.
    impressoes.aceita = false;
    tela.tbMapear->Click();
    EXPECT_EQ(impressoes.pedidos.last(), QStringLiteral("MAPA_SEP_PED|P_PVCOD=%1").arg(pvcod));
    EXPECT_EQ(Status(pvcod), QStringLiteral("AA"));

    // Without a print manager the map is never handed over: the order keeps its status.
    RegistrarGerenciadorImpressao(nullptr);
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = :0"), pvcod);
    tela.AbrePedido(pvcod, 1);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tela ainda não disponível nesta versão."));
    tela.tbMapear->Click();
    EXPECT_EQ(Status(pvcod), QStringLiteral("AA"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));

    // The loading by route and the billing screens are not in this version; the loading by
    // order opens (once).
    for (TToolButton *b : {tela.tbMontarCarregamentoRota, tela.tbFaturarPedido}) {
        // The reply is queued inside the loop, one for each button, because each click raises its
        // own message.
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Tela ainda não disponível nesta versão."));
        b->Click();
    }
    tela.tbMontarCarregamentoPedido->Click();
    ASSERT_FALSE(FormCarPV.isNull());
    // The address is kept so that the second click can be shown to reuse the open screen instead
    // of building another.
    TFormCarPV *car = FormCarPV;
    tela.tbMontarCarregamentoPedido->Click();
    EXPECT_EQ(FormCarPV.data(), car);
    // Zero means that every queued reply was used, so no expected message failed to appear.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The loading by order: the company's free orders listed (another company's never), the totals
// following the marks (one by one and by the title), the save writing the loading and its orders,
// then a removal with a reason.
TEST_F(TelasCarregamentoTest, CarregamentoPorPedido)
{
    // Quantities of 10, 20 and 30 with totals of 100, 200 and 300 let the boxes show which orders
    // are marked. Order a alone adds 100,00 in value, 20,00 in weight and 5,00 in volume.
    const int a = PedidoComItem(QStringLiteral("AA"), 10, 100);
    const int b = PedidoComItem(QStringLiteral("AA"), 20, 200);
    const int c = PedidoComItem(QStringLiteral("AA"), 30, 300);
    // A blocked order is kept out of the list of free orders and shown in the separate list of
    // blocked ones.
    const int bloqueado = PedidoComItem(QStringLiteral("AA"), 5, 50);
    ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvcod = :0"), bloqueado);
    // An order already mapped belongs in neither list, so it must not change the record counts
    // checked below.
    PedidoComItem(QStringLiteral("MP"), 5, 50);
    // A free order of company 2.
    const int outraEmpresa =
        RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    // Written by hand because PedidoComItem fixes company 1. Apart from the company it is an
    // approved, unblocked order, so only the company can keep it out of the list.
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, "
                              "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvbloq) values (2, :0, "
                              "'AA', 20, 10, 1, 1, 1, 'N')"),
               outraEmpresa);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv) "
                              "values (2, :0, 1, 100, 1001, 1, 1, 1, 1, 10)"),
               outraEmpresa);

    TScriptedDialogs dialogs;
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("vencarpv")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormCarPV.isNull());
    TFormCarPV &tela = *FormCarPV;
    EXPECT_EQ(tela.PanelTitulo->Caption(), QStringLiteral("CARREGAMENTO POR PEDIDO [v18.09.26.1]"));
    // The replies follow the order in which the messages appear: the confirmation comes first, and
    // only after "yes" does the screen notice that no order is marked.
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Tem certeza que deseja montar o(s) pedido(s)?"), mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("Selecione pelo menos um pedido."));
    tela.tbGravar->Click();

    // Starts a new loading: the header goes into insert state with its default remark, the driver
    // button is enabled and the order lists are filled.
    tela.tbNovo->Click();
    EXPECT_EQ(tela.DMCarregamento()->QCar->State(), dsInsert);
    EXPECT_EQ(tela.DMCarregamento()->QCar->FieldByName(QStringLiteral("carobs")).AsString(),
              QStringLiteral("Carregamento por Pedido"));
    EXPECT_TRUE(tela.bbMot->Enabled());
    // Orders a, b and c are listed as free and the blocked order is counted apart. The mapped
    // order and the one of company 2 appear in neither count.
    EXPECT_EQ(tela.QueryPV->RecordCount(), 3);
    EXPECT_EQ(tela.QueryPvBloq->RecordCount(), 1);
    for (int pv : {a, b, c}) {
        ASSERT_TRUE(VaiParaPedido(tela, pv));
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(), 1);
        tela.AlternaMarcacao();
    }
    // Marked units are 10 + 20 + 30 = 60, so the weight is 60 x 2 = 120,00 and the volume 60 x 0.5
    // = 30,00.
    EXPECT_EQ(Totais(tela), QStringLiteral("3|600,00|120,00|30,00|3"));
    ASSERT_TRUE(VaiParaPedido(tela, b));
    tela.AlternaMarcacao();
    // Taking b out removes 200,00 and 20 units, leaving 40 units: weight 80,00 and volume 20,00.
    EXPECT_EQ(Totais(tela), QStringLiteral("2|400,00|80,00|20,00|2"));
    TColumn *marca = tela.DBGridPV->Columns()[0];
    // With b unmarked, the first click on the mark column's title marks all the orders. The second
    // click finds them all marked and clears them.
    tela.DBGridPVTitleClick(marca);
    EXPECT_EQ(Totais(tela), QStringLiteral("3|600,00|120,00|30,00|3"));
    tela.DBGridPVTitleClick(marca);
    EXPECT_EQ(Totais(tela), QStringLiteral("0|0,00|0,00|0,00|0"));
    // Only a and c are marked again, so that b can show that a listed but unmarked order is left
    // alone by the save.
    for (int pv : {a, c}) {
        ASSERT_TRUE(VaiParaPedido(tela, pv));
        tela.AlternaMarcacao();
    }
    EXPECT_EQ(Totais(tela), QStringLiteral("2|400,00|80,00|20,00|2"));
    SalvaImagem(tela, QStringLiteral("FormCarPV.png"));

    RespondeMensagemContendo(
        dialogs, QStringLiteral("Tem certeza que deseja montar o(s) pedido(s)?"), mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("Número de pedidos montados: 2"));
    tela.tbGravar->Click();
    // Works without a filter because SetUp emptied the table and this save wrote its only row.
    const int carcod = RetornaValorSQL(QStringLiteral("select carcod from car")).AsInteger();
    // In PostgreSQL concat_ws skips nulls, so a column left null would shorten the string and fail
    // the comparison. The last value, 30, is the logged-in user.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', carempparcod, carnum, carsta, caracao, "
                                   "cartf, carobs, carcadusuparcod) from car")),
              QStringLiteral("1|1|MT|CARREGAMENTO VIA PEDIDO BALCAO|F|Carregamento por Pedido|30"));
    EXPECT_EQ(Status(a), QStringLiteral("MT"));
    EXPECT_EQ(Status(c), QStringLiteral("MT"));
    EXPECT_EQ(Status(b), QStringLiteral("AA"));
    EXPECT_EQ(Status(outraEmpresa, 2), QStringLiteral("AA"));
    // After the save the screen stays on the new loading: the header holds its code, the list
    // shrinks to its two orders and the totals don't change.
    EXPECT_EQ(tela.DMCarregamento()->QCar->FieldByName(QStringLiteral("carcod")).AsInteger(),
              carcod);
    EXPECT_EQ(tela.QueryPV->RecordCount(), 2);
    EXPECT_EQ(Totais(tela), QStringLiteral("2|400,00|80,00|20,00|2"));

    // "Impr.Mapa", then the removal with a reason: the orders freed.
    {
        // The recorder lives only in this block, so the manager is unregistered again before the
        // removal below.
        Impressoes impressoes;
        tela.tbImprMapa->Click();
        EXPECT_EQ(impressoes.pedidos,
                  QStringList{QStringLiteral("MAPA_SEP_CAR|P_CARCOD=%1&P_EMP=1").arg(carcod)});
    }
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (71, 'ROTA "
                              "CANCELADA', 'C') on conflict do nothing"));
    // The reply runs when the reason dialog opens. It fills in the reason and remark and presses
    // the dialog's own confirm button, so the dialog's checks run as they would for a user. The
    // cast relies on the class name given as the key.
    dialogs.AnswerForm("TFormExc", [](TForm &f) {
        auto &exc = static_cast<TFormExc &>(f);
        exc.EditMotivoCod->SetText(QStringLiteral("71"));
        exc.EditMotivoDes->SetText(QStringLiteral("ROTA CANCELADA"));
        exc.MemoObs->SetText(QStringLiteral("o caminhão quebrou na saída"));
        exc.tbConfirmar->Click();
        return mrOk;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."));
    tela.tbExcluir->Click();
    // The removal keeps the loading's row and marks it "EX". Its orders go from "MT" back to "AA",
    // free to be loaded again.
    EXPECT_EQ(Texto(QStringLiteral("select carsta from car")), QStringLiteral("EX"));
    EXPECT_EQ(Status(a), QStringLiteral("AA"));
    EXPECT_EQ(Status(c), QStringLiteral("AA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The order reversal: an order once billed is not offered; an order in "MP" goes back to "AP",
// losing its "AA" and "MP" history and releasing its reservation. The count: operation 213,
// every company, "EX", "RJ" and "NC" left out.
TEST_F(TelasCarregamentoTest, EstornoEContagemDePedidos)
{
    const int mapeado = PedidoComItem(QStringLiteral("MP"), 4, 40);
    const int faturadoAntes = PedidoComItem(QStringLiteral("AA"), 1, 10);
    // The second order is "AA" now but has "FT" in its history, so it tests that the search looks
    // at past statuses and not just the current one.
    for (const auto &[pv, sta] :
         std::initializer_list<std::pair<int, const char *>>{{mapeado, "AP"},
                                                             {mapeado, "AA"},
                                                             {mapeado, "MP"},
                                                             {faturadoAntes, "FT"},
                                                             {faturadoAntes, "AA"}})
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) "
                                  "values (1, :0, :1, now())"),
                   VarArrayOf({pv, QString::fromLatin1(sta)}));
    // The orders were inserted by SQL, so the reservation is worked out explicitly here. It comes
    // to 4 + 1 = 5 units of product 100.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estempparcod = 1 and "
                                    "estprocod = 100")),
              5);
    // Runs the screen's own search statement with "%" so that it matches broadly. The order code
    // is its first column.
    auto oferecidos = AbreConsultaSQL(TFormEstPed::SQLBusca(), QStringLiteral("%"));
    QList<int> codigos;
    for (; !oferecidos->Eof(); oferecidos->Next())
        codigos << oferecidos->Fields(0).AsInteger();
    EXPECT_TRUE(codigos.contains(mapeado));
    EXPECT_FALSE(codigos.contains(faturadoAntes));

    TScriptedDialogs dialogs;
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvoltarpedidos")),
              TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormEstPed.isNull());
    TFormEstPed &tela = *FormEstPed;
    EXPECT_FALSE(tela.tbEstornar->Enabled());
    // Selects the order by reopening the query with a new parameter, without going through the
    // search dialog. Opening it is what enables the button and fills in the caption.
    tela.QPV->Close();
    tela.QPV->Params()[0].SetAsInteger(mapeado);
    tela.QPV->Open();
    EXPECT_TRUE(tela.tbEstornar->Enabled());
    // The code is padded with zeros to six digits, so 42 would read 000042.
    EXPECT_EQ(tela.PanelCodigo->Caption(), QString::number(mapeado).rightJustified(6, '0'));
    SalvaImagem(tela, QStringLiteral("FormEstPed.png"));
    // Answering "no" must leave the order as it was. The same click is then repeated with "yes".
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Tem Certeza que deseja Estornar esse Pedido ?"), mrNo);
    tela.tbEstornar->Click();
    EXPECT_EQ(Status(mapeado), QStringLiteral("MP"));
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Tem Certeza que deseja Estornar esse Pedido ?"), mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("Pedido Estornado com sucesso."));
    tela.tbEstornar->Click();
    EXPECT_EQ(Status(mapeado), QStringLiteral("AP"));
    // Of the order's "AP", "AA" and "MP" rows only "AP" is left. It appears once, so the reversal
    // adds no second "AP" row either.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvspvsta, ',' order by pvspvsta) from pvs "
                                   "where pvspvcod = :0"),
                    mapeado),
              QStringLiteral("AP"));
    // The reversed order gives back its 4 units: 5 - 4 = 1, which is the other order's
    // reservation.
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estempparcod = 1 and "
                                    "estprocod = 100")),
              1);
    // A successful reversal closes the query, so the reversed order is no longer selected on the
    // screen.
    EXPECT_FALSE(tela.QPV->Active());

    // The count.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta) values (213, 'VENDA 213', 'S', 'VE', 'G') on conflict "
                              "do nothing"));
    // "AA", "FT" and "AP" count, giving 3 across companies 1 and 2, while "EX", "NC" and "RJ" are
    // left out. All share one month, so the query returns a single row.
    for (const auto &[empresa, sta] : std::initializer_list<std::pair<int, const char *>>{
             {1, "AA"}, {2, "FT"}, {1, "EX"}, {1, "NC"}, {2, "RJ"}, {1, "AP"}})
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcadhorario) values (:0, nextval('pv_pvcod_seq'), :1, 213, "
                                  "'2026-03-05 10:00')"),
                   VarArrayOf({empresa, QString::fromLatin1(sta)}));
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvqtdepv")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FrmQtdePV.isNull());
    EXPECT_EQ(FrmQtdePV->StatusBar1->SimpleText(), QStringLiteral("Total de Pedidos: 3"));
    EXPECT_EQ(FrmQtdePV->Query1->RecordCount(), 1);
    EXPECT_EQ(FrmQtdePV->Query1->FieldByName(QStringLiteral("qtde")).AsInteger(), 3);
    EXPECT_EQ(FrmQtdePV->Query1->FieldByName(QStringLiteral("mes")).AsInteger(), 3);
    // TearDown doesn't delete this screen, so the test does it here.
    delete FrmQtdePV.data();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A driver with a loading older than the company's days and an outgoing invoice not yet
// effectivated is refused for a new loading when he is blocked automatically; a second deletion
// dialog is never opened.
TEST_F(TelasCarregamentoTest, MotoristaComPendenciasEUmaExclusaoPorVez)
{
    // The limit is 3 days and the loading inserted below is 10 days old, so it is well past it.
    ExecutaSQL(QStringLiteral("update conf set confbloqmotefetpend = 3 where confempparcod = 1"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parsit) values (7001, "
                              "'MOTORISTA ZE', 'ZE', 'A') on conflict do nothing"));
    // An upsert, so the driver ends up blocked automatically whether or not his row was already
    // there.
    ExecutaSQL(QStringLiteral("insert into mot (motparcod, motbloqauto) values (7001, 'S') on "
                              "conflict (motparcod) do update set motbloqauto = 'S'"));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta, carmotparcod, "
                              "carcadhorario) values (nextval('car_carcod_seq'), 1, 'FT', 7001, "
                              "now() - interval '10 days')"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (7002, 'VENDA', 'S', 'VE', 'G', 'NF') on "
                              "conflict do nothing"));
    // Selecting from car ties the invoice to the loading just inserted. SetUp emptied that table,
    // so exactly one invoice is written.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfcarcod, nfopnfcod, nfvl) select 1, 20, 9, '1', 'FT', carcod, "
                              "7002, 100 from car"));

    TScriptedDialogs dialogs;
    TFormCarPV *tela = MostrarForm(FormCarPV);
    ASSERT_NE(tela, nullptr);
    tela->tbNovo->Click();
    // The check hangs on the field itself: assigning the driver raises the message, so the reply
    // is queued before the assignment.
    TField &motorista = tela->DMCarregamento()->QCar->FieldByName(QStringLiteral("carmotparcod"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Este motorista possui pendências de acerto "
                                                     "(efetivação) de 3 dias."));
    motorista.SetAsInteger(7001);
    // A refused driver is cleared from the field, so the code can't be saved by mistake.
    EXPECT_TRUE(motorista.IsNull());
    // Settled, or not blocked automatically: accepted.
    ExecutaSQL(QStringLiteral("update mot set motbloqauto = 'N' where motparcod = 7001"));
    // The old loading and its invoice are still there. Only the driver's flag changed, and the
    // same code is now accepted with no message.
    motorista.SetAsInteger(7001);
    EXPECT_EQ(motorista.AsInteger(), 7001);
    // Drops the new loading before the removal button is tried.
    tela->DMCarregamento()->QCar->Cancel();

    // Stands in for a reason dialog that is already open, which the screen finds through the
    // global pointer. The guarded pointer becomes null if the dialog is destroyed elsewhere, so
    // the delete below can't free it twice.
    QPointer<TFormExc> aberto = new TFormExc;
    FormExc = aberto;
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Apenas uma exclusão com motivo pode ser efetuada por vez!"));
    tela->tbExcluir->Click();
    delete aberto.data();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
