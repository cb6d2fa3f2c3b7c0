/*
 * Drives the order search form and the client analysis form against a real test database, through
 * the same handlers and fields a user would reach, and reads the outcome from the forms' own
 * queries. SetUp deletes the orders, invoices and titles and inserts a small known set before each
 * test; the fixture rolls nothing back, so rows stay behind until the next SetUp. Typed text
 * collects in the second panel of the status bar, and the search column is a static of the form
 * class, shared by every instance. Tests that switch column or open a second form have to allow
 * for both.
 */
#include "sales/FormPVBusca.h"
#include "sales/FormExt.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Orders 9101 to 9104 of company 1 typed today, clients in two cities; 9104 is a counter order;
// 9102 was billed by two invoices.
class FormPVBuscaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        // Must be the company under which the orders and invoices below are inserted.
        DefineEmpresaSessao(1);
        Sessao.CodigoUsuario = 1;
        Sessao.Login = LoginSuporte;
        // The deletes take detail rows before their headers, and the inserts put people, cities
        // and operations before the orders and invoices that refer to them. Registers survive from
        // one test to the next, hence "on conflict do nothing"; orders and invoices have just been
        // deleted and need no such clause. Loading 9701 is removed because CodigosCoresETitulos
        // inserts it plainly.
        for (const char *sql : {
                 "delete from nfi",
                 "delete from nf",
                 "delete from doc",
                 "delete from pvi",
                 "delete from pv",
                 "delete from car where carcod = 9701",
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'SAO JOSE', "
                 "'SC'), (9990002, 'SAO PAULO', 'SP') on conflict do nothing",
                 "insert into par (parcod, pardes, parfan) values (1, 'EMPRESA', 'EMP') on "
                 "conflict do nothing",
                 "insert into emp (empparcod) values (1) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (9501, 'BOLETO', 'BO') on "
                 "conflict do nothing",
                 "insert into par (parcod, pardes, parfan) values (9201, 'MERCADO SAO JOAO', "
                 "'SJ'), (9202, 'PADARIA CENTRAL', 'PC') on conflict do nothing",
                 "insert into cli (cliparcod, climuncodent) values (9201, 9990001), (9202, "
                 "9990002) on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                 "values (9301, 'VENDA', 'S', 'VE', 'G', 'NF') on conflict do nothing",
                 "insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvopnfcod, "
                 "pvvltotal, pvcadhorario) values (1, 9101, 'AA', 'TL', 9201, 9301, 12.5, now()), "
                 "(1, 9102, 'AB', 'TL', 9202, 9301, 125, now()), (1, 9103, 'AP', 'FV', 9201, "
                 "9301, 30, now()), (1, 9104, 'AA', 'BL', 9201, 9301, 12.5, now())",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                 "nfpvcod, nfvl, nfdtemi) values (1, 9202, 501, '1', 9301, 'FT', 9102, 60, "
                 "now()), (1, 9202, 502, '1', 9301, 'FT', 9102, 65, now())",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // A static outlives the forms, and two of the tests leave it at 4; without the reset the
        // next test would start on the client column.
        TFormPVBusca::ColunaBusca = 0;
    }

    // Keeps the query's order and its repeated rows. The query is left past its last row, so a
    // caller that needs a current order must use First or Locate afterwards.
    static QList<int> Pedidos(TFormPVBusca &busca)
    {
        QList<int> pedidos;
        auto *q = busca.QueryLoc;
        for (q->First(); !q->Eof(); q->Next())
            pedidos << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
        return pedidos;
    }

    // Each key is added to the text already in the status bar, so a second search on the same form
    // has to empty that panel first.
    static void Digita(TFormPVBusca &busca, const QString &texto)
    {
        for (QChar c : texto) {
            QChar k = c;
            busca.DBGridBKeyPress(busca.DBGridB, k);
        }
    }
};

} // namespace

TEST_F(FormPVBuscaTest, FiltrosEBuscaPorColuna)
{
    auto busca = std::make_unique<TFormPVBusca>();
    busca->Selecionar();
    // Counter orders are never listed; an order with two invoices comes twice.
    EXPECT_EQ(Pedidos(*busca), (QList<int>{9103, 9102, 9102, 9101}));

    // The client column: blanks match anything, the text anywhere in the name.
    busca->DBGridB->SetSelectedIndex(4);
    // Upper-cased, the text is found inside MERCADO SAO JOAO, the client of 9101, 9103 and 9104;
    // the last is a counter order and stays out.
    Digita(*busca, QStringLiteral("sao jo"));
    EXPECT_EQ(busca->StatusBar1->Panels()[1].Text(), QStringLiteral("SAO JO"));
    EXPECT_EQ(busca->StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por CLIENTE:"));
    QList<int> porCliente = Pedidos(*busca);
    // Only which orders are found matters here, not their order.
    std::sort(porCliente.begin(), porCliente.end());
    EXPECT_EQ(porCliente, (QList<int>{9101, 9103}));
    busca->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormPVBusca.png"));

    // A number column: the comma is a decimal point, matched from the start.
    busca->DBGridB->SetSelectedIndex(5);
    // Otherwise the digits would be added to "SAO JO".
    busca->StatusBar1->Panels()[1].SetText(QString());
    // The total of 9102 is 125, so it shares the first two digits with 12.5 and drops out only
    // once the decimal point is typed. 9104 has the same 12.5 as 9101 but is a counter order.
    Digita(*busca, QStringLiteral("12,5"));
    EXPECT_EQ(busca->StatusBar1->Panels()[1].Text(), QStringLiteral("12.5"));
    EXPECT_EQ(Pedidos(*busca), (QList<int>{9101}));

    // Every box unchecked lists nothing.
    busca->StatusBar1->Panels()[1].SetText(QString());
    // With the text emptied and the column back at the start, the check boxes are the only filter
    // that differs from the first list.
    TFormPVBusca::ColunaBusca = 0;
    for (TCheckBox *c : {busca->cbAP, busca->cbAB, busca->cbAA, busca->cbMP, busca->cbMT})
        c->SetChecked(false);
    busca->Selecionar();
    EXPECT_TRUE(Pedidos(*busca).isEmpty());
    busca->cbAB->SetChecked(true);
    // Of the two invoices of 9102 only 502 matches, so the order now comes once instead of twice.
    busca->EditNota->SetText(QStringLiteral("502"));
    busca->Selecionar();
    EXPECT_EQ(Pedidos(*busca), (QList<int>{9102}));
    // Pedidos left the query at its end, and Escolher takes the current row.
    busca->QueryLoc->First();
    busca->Escolher();
    EXPECT_EQ(busca->PedidoEscolhido(), 9102);
    EXPECT_EQ(busca->ModalResult(), mrOk);

    // The search column is remembered for the next opening.
    TFormPVBusca::ColunaBusca = 4;
    // A second instance beside the first: the column can only have reached it through the static.
    auto outra = std::make_unique<TFormPVBusca>();
    outra->Selecionar();
    EXPECT_EQ(outra->DBGridB->SelectedIndex(), 4);
}

// The client analysis: open titles with their delay; a client whose titles are all settled
// shows an empty summary and still his invoices.
TEST_F(FormPVBuscaTest, AnaliseDoCliente)
{
    // Due today, so its delay is 0; the next title fell due yesterday and has a delay of 1. Dates
    // relative to the current day keep both numbers true on any day.
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) select 1, 9401, 9201, 'CRC', "
                              "'AN', current_date, 100, 9501"));
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) select 1, 9402, 9201, 'CRC', "
                              "'AN', current_date - 1, 100, 9501"));
    // Already paid and belonging to the other client, whose list of open titles must therefore
    // come out empty.
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod, docdpag) select 1, 9403, 9202, "
                              "'CRC', 'BA', current_date - 5, 100, 9501, now()"));
    auto ext = std::make_unique<TFormExt>();
    EXPECT_EQ(ext->PanelTitulo->Caption(), QStringLiteral("ANÁLISE DO CLIENTE"));
    ext->AbrirExtrato(9201);
    ASSERT_EQ(ext->QueryExt->RecordCount(), 2);
    ext->QueryExt->First();
    // The older due date comes first, so the delayed title is on the first row.
    EXPECT_EQ(ext->QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 1);
    ext->QueryExt->Next();
    EXPECT_EQ(ext->QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 0);
    EXPECT_EQ(ext->EditCliente->Text(), QStringLiteral("MERCADO SAO JOAO"));
    // Both titles of 100 are in the sum, including the one that falls due today.
    EXPECT_EQ(ext->EditVencido->Text(), QStringLiteral("200,00"));
    EXPECT_EQ(ext->DBGridTitulos->Columns()[2]->Title().Caption(), QStringLiteral("Carteira"));
    EXPECT_EQ(ext->DBGridTitulos->Columns()[8]->Title().Caption(), QStringLiteral("Vl+Juros"));

    // The same form is used again, so this also checks that the first client's name does not
    // remain. The two invoices are 501 and 502, both made out to 9202.
    ext->AbrirExtrato(9202);
    EXPECT_TRUE(ext->QueryExt->IsEmpty());
    EXPECT_TRUE(ext->EditCliente->Text().isEmpty());
    EXPECT_EQ(ext->QueryNF->RecordCount(), 2);
}

// The code filters look their codes up and select again when a code changed; rows take their
// status's colour; a title click makes its column the search column.
TEST_F(FormPVBuscaTest, CodigosCoresETitulos)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan) values (9601, 'MOTORISTA "
                              "UM', 'M1') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into mot (motparcod) values (9601) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into car (carempparcod, carcod, carsta, carmotparcod) "
                              "values (1, 9701, 'AB', 9601)"));
    auto busca = std::make_unique<TFormPVBusca>();
    busca->Selecionar();
    // The unfiltered list, kept to show later that emptying a filter really brings everything
    // back.
    const QList<int> todos = Pedidos(*busca);

    busca->EditDev->SetText(QStringLiteral("9202"));
    // Setting the text does not leave the field, so the exit handler is called by hand; it looks
    // the code up and selects again.
    busca->EditDev->OnExit(busca->EditDev);
    EXPECT_EQ(busca->EditDevDes->Text(), QStringLiteral("PADARIA CENTRAL"));
    EXPECT_EQ(busca->EditDevFan->Text(), QStringLiteral("PC"));
    EXPECT_EQ(Pedidos(*busca), (QList<int>{9102, 9102}));
    busca->EditDev->SetText(QString());
    busca->EditDev->OnExit(busca->EditDev);
    EXPECT_EQ(Pedidos(*busca), todos);

    busca->EditCarCod->SetText(QStringLiteral("9701"));
    busca->EditCarCod->OnExit(busca->EditCarCod);
    // A loading has no name of its own here: the text is that of driver 9601, reached through
    // carmotparcod.
    EXPECT_EQ(busca->EditCarDes->Text(), QStringLiteral("MOTORISTA UM"));
    {
        // A loading that does not exist is not found: the listing opens.
        TScriptedDialogs dialogs;
        // The answer has to be queued before the exit handler runs, because the handler opens the
        // listing itself. No answer left over at the end proves that the listing was opened.
        dialogs.AnswerForm("TFormL", mrCancel);
        busca->EditCarCod->SetText(QStringLiteral("9799"));
        busca->EditCarCod->OnExit(busca->EditCarCod);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_TRUE(busca->EditCarDes->Text().isEmpty());

    struct Cor
    {
        int pvcod;
        TColor cor;
    };
    // Takes away the unknown loading, which would otherwise keep filtering the list and hide the
    // orders located below.
    busca->EditCarCod->SetText(QString());
    busca->EditCarCod->OnExit(busca->EditCarCod);
    // One order for each status: 9101 is AA, 9102 is AB and 9103 is AP.
    for (const Cor &c :
         {Cor{9101, RGB(0, 128, 192)}, Cor{9102, RGB(128, 0, 128)}, Cor{9103, RGB(128, 0, 0)}}) {
        // CorLinha has no parameter and judges the current row, so the order must be located
        // first.
        ASSERT_TRUE(busca->QueryLoc->Locate(QStringLiteral("pvcod"), c.pvcod));
        EXPECT_EQ(busca->CorLinha(), c.cor) << c.pvcod;
    }

    busca->DBGridBTitleClick(busca->DBGridB->Columns()[4]);
    EXPECT_EQ(TFormPVBusca::ColunaBusca, 4);
    EXPECT_EQ(busca->StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por CLIENTE:"));
    EXPECT_EQ(busca->DBGridB->Columns()[5]->Title().Caption(), QStringLiteral("Total"));
    ASSERT_TRUE(busca->QueryLoc->Locate(QStringLiteral("pvcod"), 9102));
    EXPECT_EQ(busca->QueryLoc->FieldByName(QStringLiteral("pvvltotal")).DisplayText(),
              QStringLiteral("125,00"));
}
