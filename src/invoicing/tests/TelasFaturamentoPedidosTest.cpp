// The billing screens driven as a clerk drives them: the order list's conditions and filters,
// marking with the totals, the billing with its log and the NF-e sender; the loading screen's
// search, modes, validation log and delivery manifest.
#include "FaturamentoPedidoTestSupport.h"
#include "TelasFaturamentoTestSupport.h"

#include "core/listings/FormL2.h"
#include "core/printing/DMImpressao.h"
#include "invoicing/billing/DadosFaturamentoTela.h"
#include "invoicing/billing/FormFat.h"
#include "invoicing/billing/FormFatPed.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"

#include <QKeyEvent>

using namespace faturamento_teste;

namespace {

// Drives the real billing screens against the test database, with message boxes answered by script
// and the module launcher replaced by a recorder. A test seeds orders through PedidoLiberado(),
// changes single columns by SQL, clicks the screen's own buttons, then checks the datasets, the
// log, the tables and `iniciados`. Answers must be queued before the click that raises the dialog;
// the base TearDown() fails on any left unused.
class TelasFaturamentoPedidosTest : public TelaFaturamentoTestBase<FaturamentoPedidoTest>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<FaturamentoPedidoTest>::SetUp();
        // Runs after the base SetUp(). No loading remains from elsewhere, so a test's loadings are
        // the only ones a search can find, and the flags start off: ConferenciaCega has to switch
        // the blind check on itself.
        for (const char *sql : {"delete from cars", "delete from car",
                                "update conf set confcarregpvsta = 'F', conf_valida_pv_nfe = 'N', "
                                "conf_usa_conf_cega = 'N' where confempparcod = 7001"})
            ExecutaSQL(QString::fromLatin1(sql));
        iniciados.clear();
        TLancadorModulos lancador;
        // Reports no module as running and, below, each one as installed, so neither answer gives
        // the screens a reason to skip a start.
        lancador.EmExecucao = [](const QString &) { return false; };
        // Records the program name and returns success without starting a process. The lambda
        // holds `this`, which ties the launcher to the fixture's lifetime.
        lancador.Executar = [this](const QString &programa) {
            iniciados << programa;
            return true;
        };
        lancador.Instalado = [](const QString &) { return true; };
        DefineLancadorModulos(lancador);
    }

    void TearDown() override
    {
        // Drops the lambda that points at this fixture; left installed, a later start would call
        // into a destroyed object.
        DefineLancadorModulos({});
        // The form variables are QPointers: a screen the test never opened gives null, and
        // deleting null does nothing. Both screens go before the base TearDown() takes down what
        // they work on.
        delete FormFatPed.data();
        delete FormFat.data();
        TelaFaturamentoTestBase<FaturamentoPedidoTest>::TearDown();
    }

    // An approved order not blocked, listed by the billing screen unless changed.
    int PedidoLiberado(int pvcod, int procod, int uve, double qtde)
    {
        // One item whose last value acts as the unit price: a quantity of 2 makes the order worth
        // 20,00 and a quantity of 3 makes it 30,00, the figures the status bar totals rest on.
        Pedido(pvcod, {{procod, uve, 1, qtde, 10}});
        ExecutaSQL(QStringLiteral("update pv set pvbloq = 'N' where pvcod = :0"), pvcod);
        return pvcod;
    }

    // Keeps the dataset's order, so comparisons with it check sorting too; an empty dataset gives
    // an empty list. The cursor is left at the end, so a caller that needs a given row must move
    // there again.
    static QStringList Pedidos(TQuery &q)
    {
        QStringList codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("pvcod")).AsString();
        return codigos;
    }

    // Programs started through the launcher, in order, one entry per start.
    QStringList iniciados;
};

} // namespace

// The order list: approved "AA"/"MP", not blocked, in no loading, with an attended value; the
// client filter; the blind check. Marking by double click and by the mark column's title with
// the status bar's totals; no mark refused; billing the marked orders logs one line per
// invoice and starts the NF-e sender once.
TEST_F(TelasFaturamentoPedidosTest, FaturarPedidosMarcados)
{
    // 970 and 971 are the two orders meant to be listed, worth 20,00 and 30,00. Each of 972 to 976
    // then has exactly one condition broken below, so a wrongly listed code tells which filter
    // failed.
    PedidoLiberado(970, 10, emb10[0], 2);
    PedidoLiberado(971, 11, emb11[0], 3);
    for (int p : {972, 973, 974, 975, 976})
        PedidoLiberado(p, 12, emb12[0], 1);
    // 971 stays eligible: it proves that 'MP' is accepted beside the 'AA' of 970.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP' where pvcod = 971"));
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AB' where pvcod = 972"));
    ExecutaSQL(QStringLiteral("update pv set pvsit = 'BLOQUEADO' where pvcod = 973"));
    ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvcod = 974"));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (7902, "
                              "7001, 'MT')"));
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 7902 where pvcod = 975"));
    ExecutaSQL(QStringLiteral("update pv set pvvltotalate = 0 where pvcod = 976"));

    TFormFatPed &tela = Abre(QStringLiteral("formfatped"), FormFatPed);
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Faturar Pedido"));
    EXPECT_EQ(tela.PanelTitulo->Caption(), QStringLiteral("FATURAR PEDIDO [v26.05.21.01]"));
    // This click is what runs the selection into QPv; changed filters have no effect on the list
    // until it is clicked again.
    tela.bbImprimir->Click();
    EXPECT_EQ(Pedidos(*tela.QPv), (QStringList{"970", "971"}));
    EXPECT_TRUE(tela.bbFaturar->Enabled());
    // A client without orders: the empty list must also disable the billing button, which the
    // first search had enabled.
    tela.EditCliCod->SetText(QStringLiteral("7099"));
    tela.bbImprimir->Click();
    EXPECT_TRUE(tela.QPv->IsEmpty());
    EXPECT_FALSE(tela.bbFaturar->Enabled());
    tela.EditCliCod->SetText(QStringLiteral("7002"));
    tela.CBQDataAb->SetChecked(true);
    tela.bbImprimir->Click();
    EXPECT_EQ(Pedidos(*tela.QPv), (QStringList{"970", "971"}));

    // With nothing marked, billing stops at the message: no sender is started and the page with
    // the list stays in front.
    Responde(QStringLiteral("Selecione pelo menos um pedido para ser faturado."));
    tela.bbFaturar->Click();
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabSheetFaturamento);

    // Pedidos() left the cursor at the end, and the double click acts on the current row. Back on
    // 970, the total is 20,00.
    tela.QPv->First();
    tela.DBGrid1DblClick(tela.DBGrid1);
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde Total: 1"));
    EXPECT_EQ(tela.StatusBar1->Panels()[1].Text(), QStringLiteral("Valor Total: 20,00"));
    // A second double click takes the mark off again, so the title click below starts from no
    // marks and its total is 20,00 + 30,00 = 50,00.
    tela.DBGrid1DblClick(tela.DBGrid1);
    EXPECT_EQ(tela.QtdeTotal(), 0);
    tela.DBGrid1TitleClick(tela.DBGrid1->Columns()[0]);
    EXPECT_EQ(tela.StatusBar1->Panels()[1].Text(), QStringLiteral("Valor Total: 50,00"));
    EXPECT_EQ(tela.DBGrid1->Columns()[0]->Title().Caption(), QStringLiteral("X"));
    tela.PageControl1->SetActivePage(tela.TabSheetFaturamento);
    Grava(tela, QStringLiteral("FormFatPed.png"));

    tela.bbFaturar->Click();
    EXPECT_EQ(tela.MemoLog->Lines().Text().trimmed(),
              QStringLiteral("Nota Fiscal: 101 - Nota fiscal 101/1 gerada.\r\nNota Fiscal: 102 - "
                             "Nota fiscal 102/1 gerada."));
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabSheetResultado);
    // Two invoices but a single entry: the sender is started per run, not per invoice.
    EXPECT_EQ(iniciados, QStringList{QStringLiteral("orvalek-nfe")});
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvsta, ',' order by pvcod) from pv where "
                                   "pvcod in (970, 971)")),
              QStringLiteral("FT,FT"));
    Grava(tela, QStringLiteral("FormFatPed-resultado.png"));

    // A failed run (the first order's invoice refused, the second billed already) still
    // starts the sender; the list is not selected again.
    ExecutaSQL(QStringLiteral("create or replace function f_teste_recusa_nf() returns trigger "
                              "language plpgsql as $$ begin raise exception 'recusada'; end $$"));
    // Only 970 becomes billable again; 971 keeps 'FT' from the first run, so neither order can
    // yield an invoice this time.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 970"));
    // Makes the database itself refuse the invoice, so the error comes up from the insert and not
    // from the screen's validation.
    ExecutaSQL(QStringLiteral("create trigger teste_recusa_nf before insert on nf for each row "
                              "execute function f_teste_recusa_nf()"));
    // Matches with contains() because the database's error text follows the order number;
    // Responde() would compare the end of the message.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(
            mens.DialogText().contains(QStringLiteral("Erro no Faturamento do Pedido: 970 - ")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    tela.bbFaturar->Click();
    // The trigger goes first, since PostgreSQL refuses to drop a function that a trigger still
    // depends on.
    ExecutaSQL(QStringLiteral("drop trigger teste_recusa_nf on nf"));
    ExecutaSQL(QStringLiteral("drop function f_teste_recusa_nf()"));
    // One start from each run. A fresh selection would have dropped 971, now 'FT', so two records
    // show the old list is still there, and the two invoices are those of the first run.
    EXPECT_EQ(iniciados.size(), 2);
    EXPECT_EQ(tela.QPv->RecordCount(), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 2);
}

// The blind check in use: an order of an operation other than 'C' needs its release.
TEST_F(TelasFaturamentoPedidosTest, ConferenciaCega)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_conf_cega = 'S' where confempparcod = "
                              "7001"));
    // The two orders differ in their release alone, so the flag decides why 978 is listed and 977
    // is not.
    PedidoLiberado(977, 10, emb10[0], 1);
    PedidoLiberado(978, 11, emb11[0], 1);
    ExecutaSQL(QStringLiteral("update pv set pv_conf_cega_liberado = 'S' where pvcod = 978"));
    TFormFatPed &tela = Abre(QStringLiteral("formfatped"), FormFatPed);
    tela.bbImprimir->Click();
    EXPECT_EQ(Pedidos(*tela.QPv), QStringList{QStringLiteral("978")});
}

// The loading screen: the search lists the company's loadings not removed nor billed; the
// choice enters billing mode with the loading's vehicle and carrier; validation messages bill
// nothing and return to idle; the manifest needs a loading and goes to the print manager.
TEST_F(TelasFaturamentoPedidosTest, FaturarCarregamento)
{
    // Three loadings of the same company differ in status: 'MT' must be found, 'FT' and 'EX' must
    // not. The registry rows tolerate existing ones; the loadings need not, as SetUp() emptied
    // their table.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (7611, 'TRANSPORTADORA FAT') on conflict do "
          "nothing",
          "insert into tforn (tforcod, tfordes) values ('TR', 'TRANSPORTADORA') on conflict do "
          "nothing",
          "insert into forn (forparcod, fortforcod) values (7611, 'TR') on conflict do nothing",
          "insert into vei (veicod, veides, veiplaca) values (7611, 'TRUCK FAT', 'FAT1234') on "
          "conflict do nothing",
          "insert into car (carcod, carempparcod, carsta, carveicod, cartranspparcod) values "
          "(7903, 7001, 'MT', 7611, 7611), (7904, 7001, 'FT', null, null), (7905, 7001, 'EX', "
          "null, null)"})
        ExecutaSQL(QString::fromLatin1(sql));
    PedidoLiberado(980, 10, emb10[0], 2);
    // The order enters the loading already billed, which sets up the refused attempt; its attended
    // value is copied to the loading's column, as the next statement does for item quantities.
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 7903, pvsta = 'FT', pvvltotalatecar = "
                              "pvvltotalate where pvcod = 980"));
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = pviqtdeate"));
    QStringList impressos;
    // Captures a local list by reference, so the handler must be unregistered before the test
    // returns.
    RegistrarGerenciadorImpressao([&impressos](const QString &op, const QString &p) {
        impressos << op + QLatin1Char('|') + p;
        return true;
    });

    TFormFat &tela = Abre(QStringLiteral("formfat"), FormFat);
    EXPECT_FALSE(tela.tbFaturar->Enabled());
    // No loading is open yet, so the manifest is refused. The single entry in `impressos` at the
    // end confirms that this click printed nothing.
    Responde(QStringLiteral("Fature o carregamento."));
    tela.tbImprRomaneio->Click();

    QStringList listados;
    dialogs.AnswerForm("TFormL2", [&listados](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        TQuery &q = *d.Consulta();
        for (q.First(); !q.Eof(); q.Next())
            listados << q.FieldByName(QStringLiteral("carcod")).AsString();
        // The loop above ran to the end, so the cursor is moved back to the row to be chosen.
        EXPECT_TRUE(q.Locate(QStringLiteral("carcod"), Variant(7903)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent() delivers the key before returning, so the grid handles Enter while the
        // dialog is open; mrNone leaves the choice to that key press.
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbNovo->Click();
    EXPECT_EQ(listados, QStringList{QStringLiteral("7903")});
    EXPECT_TRUE(tela.Faturando());
    EXPECT_EQ(tela.PanelCodigo->Caption(), QStringLiteral(" Código => 7903"));
    EXPECT_EQ(tela.Dados->EditVDes->Text(), QStringLiteral("TRUCK FAT"));
    EXPECT_EQ(tela.Dados->EditTDes->Text(), QStringLiteral("TRANSPORTADORA FAT"));
    // Counts 1 although the order's item has quantity 2, so it is not a sum of units.
    EXPECT_EQ(tela.QueryCar->FieldByName(QStringLiteral("qtde")).AsInteger(), 1);
    Grava(tela, QStringLiteral("FormFat-carregamento.png"));

    tela.tbFaturar->Click();
    EXPECT_EQ(tela.MemoMensagem->Lines().Text().trimmed(), QStringLiteral("Pedido já faturado."));
    EXPECT_FALSE(tela.Faturando());
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);

    // The refused run left billing mode, so the loading is opened again, directly and without the
    // search dialog.
    tela.AbreCarregamento(7903);
    // Changed after the loading was opened: billing has to go by the order's current status. The
    // number 101 shows that the refused run used none up.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 980"));
    tela.tbFaturar->Click();
    EXPECT_EQ(tela.MemoMensagem->Lines().Text().trimmed(),
              QStringLiteral("Nota Fiscal: 101 - Nota fiscal 101/1 gerada."));
    EXPECT_EQ(iniciados, QStringList{QStringLiteral("orvalek-nfe")});
    EXPECT_FALSE(tela.Faturando());
    Grava(tela, QStringLiteral("FormFat.png"));

    // The screen is idle again after billing, yet it still knows the loading and can print its
    // manifest.
    tela.tbImprRomaneio->Click();
    EXPECT_EQ(impressos, QStringList{QStringLiteral("ROMANEIO|P_CARCOD=7903")});
    RegistrarGerenciadorImpressao(nullptr);
}
