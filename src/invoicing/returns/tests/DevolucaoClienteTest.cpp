// The client-return screens: the launch dialog's lists, search and choice, and the unsaved
// return the return screen builds from a sale (operations offered, the return CFOP, what is
// still returnable, the checks of quantities and lots, the coupon sale, the client's number,
// printing), on the invoicing fixture's rows.
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "NumerosListados.h"
#include "core/printing/DMImpressao.h"
#include "invoicing/returns/FormDevNF.h"
#include "invoicing/returns/FormLNF.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QTest>

using namespace faturamento_teste;

namespace {

constexpr int Devolucao = 7201;       // entry, "GC", type DC
constexpr int AjusteDevolucao = 7202; // exit, type AJ

// Fixture for the client-return tests. The helpers write sales and returns straight to the tables,
// so a test starts from rows it fully controls. The launch dialog is reached in two ways: Dialogo
// opens it alone for tests of its list and choice, while Novo goes through the return screen's
// button and answers the dialog, leaving an unsaved return in QueryDev, QueryNFIDev and
// QueryNfiLoteDev.
class DevolucaoClienteTest : public TelaFaturamentoTest
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        // Both tables are emptied so that a test can count on the NF-e rows it adds itself and can
        // insert a return reason under a fixed code without a clash.
        ExecutaSQL(QStringLiteral("delete from nfe"));
        ExecutaSQL(QStringLiteral("delete from tdvnf"));
        Operacao(Devolucao, "E", "GC", "opnftopnfcod = 'DC'");
        Operacao(AjusteDevolucao, "S", "GC", "opnftopnfcod = 'AJ'");
        // Runs after Operacao has written the row of Devolucao. With opnfcfop null the return CFOP
        // comes from the sale item's own CFOP and not from the operation, which is what most tests
        // here expect: 5102 gives 1202.
        ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'A', opnfcfop = null where opnfcod "
                                  "in (:0, :1)"),
                   VarArrayOf({Devolucao, Venda}));
        // An upsert and not a plain insert: CFOPDeDevolucaoPelaOperacao sets cfop_devolucao of
        // 5102 to null in its last case, and a row already there must get 1202 back.
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfop_devolucao) values (5102, 1202) "
                                  "on conflict (cfopcod) do update set cfop_devolucao = 1202"));
        ExecutaSQL(
            QStringLiteral("insert into cfop (cfopcod) values (1202) on conflict do nothing"));
    }

    // A sale with its NF-e row (the launch lists only those).
    static int VendaNFe(int numero, int operacao = Venda)
    {
        // The invoice comes first because the NF-e row is keyed by its code. That code is
        // returned, since the tests know the sale by its number but link items, lots and returns
        // by nfcod.
        const int nfcod = Nota(numero, operacao);
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0) on conflict do nothing"),
                   nfcod);
        return nfcod;
    }

    // Writes a sale line priced at 10 per unit under CFOP 5102: a quantity of 5 gives a line value
    // of 50. The expected totals in the tests rest on this price, so a return of 7 units is worth
    // 70. The unit value and the CFOP are set by a second statement on the line Item has just
    // written.
    static void ItemCFOP(int nfcod, int seq, int procod, int uvecod, double qtde)
    {
        Item(nfcod, seq, procod, uvecod, 1, qtde, 10 * qtde);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 5102, nfivlunit = 10 where "
                                  "nfinfcod = :0 and nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
    }

    // A stored return of `qtde` of the sale's product (status `status`).
    static int Retorno(int venda, int numero, int procod, int uvecod, double qtde,
                       const char *status = "FT", int operacao = Devolucao)
    {
        // nfdevolnfcod is what ties the return to its sale. Without it the invoice would take
        // nothing from what the sale still allows.
        const int nfcod = Nota(numero, operacao, status);
        ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
                   VarArrayOf({venda, nfcod}));
        Item(nfcod, 2, procod, uvecod, 1, qtde);
        return nfcod;
    }

    // The dialog in `modo`, shown and left open; the test closes it.
    std::unique_ptr<TFormLNF> Dialogo(QChar modo, const QString &join = {})
    {
        // Modo and SQLJoinExtra are set before Show because the tests read the list straight after
        // it. The caller owns the dialog and keeps it alive through the returned pointer.
        auto d = std::make_unique<TFormLNF>();
        d->Modo = modo;
        d->SQLJoinExtra = join;
        d->Show();
        return d;
    }

    static QList<int> Numeros(TFormLNF &d) { return NumerosListados(d); }

    TFormDevNF &Tela() { return Abre(QStringLiteral("formdevnf"), FormDevNF); }

    // Novo on the screen, the dialog answered by choosing the sale `numero` (Total or not).
    void Novo(TFormDevNF &tela, int numero, bool total)
    {
        // The answer is registered before the click, since the dialog opens and closes inside
        // Clica. The lambda places the query on the sale, picks index 0 (total) or 1 (partial) and
        // returns mrOk itself, so the checks made by the dialog's double click are not exercised
        // here. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
        dialogs.AnswerForm("TFormLNF", [numero, total](TForm &f) {
            auto &d = static_cast<TFormLNF &>(f);
            EXPECT_TRUE(d.QueryNF->Locate(QStringLiteral("nfnum"), numero));
            d.RGDev->SetItemIndex(total ? 0 : 1);
            return mrOk;
        });
        Clica(tela.tbNovo);
    }
};

// The inner join drops invoices without an NF-e row. Under status "GC" or "C" the row must also
// carry no cancellation, voiding or denial protocol; under other statuses the row alone is enough.
const QString JoinNFe = QStringLiteral(
    "join nfe on nfenfcod = nf.nfcod and (opnfsta not in ('GC','C') or (nfe_infcanc_nprot is null "
    "and nfe_infinut_nprot is null and nfe_infdeneg_nprot is null))");

// Each invoice number stands for one reason to be listed or left out, so a wrong list shows by its
// numbers which rule failed.
TEST_F(DevolucaoClienteTest, LancamentoListaAsNotasDoModo)
{
    const int n1 = VendaNFe(11);
    VendaNFe(12);
    VendaNFe(13, AjusteDevolucao);      // adjustment: never
    const int cancelada = VendaNFe(14); // cancelled invoice
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), cancelada);
    const int negada = VendaNFe(15); // NF-e denied under "GC"
    ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_nprot = '1' where nfenfcod = :0"),
               negada);
    Nota(16); // no NF-e row
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta) values (-5, :0, :1, 17, '1', :2, 'FT')"),
               VarArrayOf({Empresa, Cliente, Venda})); // a work copy
    ExecutaSQL(QStringLiteral(
        "insert into par (parcod, pardes) values (7009, 'OUTRA') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (7009) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfsta) values (7009, :0, 18, '1', :1, 'FT')"),
               VarArrayOf({Cliente, Venda}));

    // Without the extra join the list still leaves out 13 (adjustment), 14 (cancelled), 17
    // (negative code) and 18 (another company), but keeps 15 and 16. Adding the join removes those
    // two as well: one has a denial protocol, the other no NF-e row. The order is by descending
    // number.
    auto semJoin = Dialogo(QLatin1Char('N'));
    EXPECT_EQ(Numeros(*semJoin), (QList<int>{16, 15, 12, 11}));
    EXPECT_EQ(semJoin->RGDev->ItemIndex(), 1); // "Parcial"
    semJoin->Close();
    auto d = Dialogo(QLatin1Char('N'), JoinNFe);
    EXPECT_EQ(Numeros(*d), (QList<int>{12, 11}));

    // A loading: only its invoices.
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta, carcadhorario) "
                              "values (901, :0, 'FT', now())"),
               Empresa);
    ExecutaSQL(QStringLiteral("update nf set nfcarcod = 901 where nfcod = :0"), n1);
    // Only invoice 11 was given loading 901, so 12 must leave the list once ListaNotas runs again
    // with the code in the field.
    d->EditCarCod->SetText(QStringLiteral("901"));
    d->ListaNotas();
    EXPECT_EQ(Numeros(*d), (QList<int>{11}));
    d->Close();

    // Mode "L": returns of every type the return screen saves with.
    const int venda = VendaNFe(20);
    const int emb = Produto(801, {1})[0];
    int numero = 30;
    for (const char *tipo : {"DC", "DB", "DO", "SR", "RM", "TR"}) {
        // The operation's code is taken from the number before Retorno's argument advances it:
        // operation 7330 goes with invoice 30, and so on to 7335 with 35. A separate operation per
        // type is needed because the type belongs to the operation, not to the invoice.
        const int op = 7300 + numero;
        // The text passed to Operacao points into a temporary byte array that lives until the call
        // returns; keeping the pointer in a variable first would leave it dangling.
        Operacao(
            op, "E", "GC",
            QStringLiteral("opnftopnfcod = '%1'").arg(QLatin1String(tipo)).toLatin1().constData());
        Retorno(venda, numero++, 801, emb, 1, "FT", op);
    }
    // Mode "L" is opened without the join, as these returns have no NF-e row. Sale 20 must not
    // appear, and the total/partial choice is hidden because a stored return is being picked.
    auto l = Dialogo(QLatin1Char('L'));
    EXPECT_EQ(Numeros(*l), (QList<int>{35, 34, 33, 32, 31, 30}));
    EXPECT_FALSE(l->RGDev->isVisible());
    l->Close();
}

TEST_F(DevolucaoClienteTest, LancamentoBuscaPorColunaEEscolha)
{
    const int emb = Produto(802, {1})[0];
    for (int n : {12, 120, 3}) {
        const int v = VendaNFe(n);
        ItemCFOP(v, 1, 802, emb, 5);
    }
    // Series 21 tells a "contains" search from a prefix search: typing "1" must find it along with
    // the series 1 of the other two invoices, giving three rows, where "1%" would give two.
    ExecutaSQL(QStringLiteral("update nf set nfserie = '21' where nfnum = 3"));
    auto d = Dialogo(QLatin1Char('N'), JoinNFe);
    d->DBGridNF->setFocus();
    // "12" in "Número": 12%.
    d->DBGridNF->SetSelectedIndex(0);
    // A numeric column is searched by prefix, so "12%" finds 12 and 120 and leaves out 3. The
    // parameter is checked as well as the rows, to pin the pattern itself.
    TypeText(d->DBGridNF, QStringLiteral("12"));
    EXPECT_EQ(d->QueryNF->Params()[0].AsString(), QStringLiteral("12%"));
    EXPECT_EQ(Numeros(*d), (QList<int>{120, 12}));
    // A space in a numeric column is dropped.
    TypeText(d->DBGridNF, QStringLiteral(" "));
    EXPECT_EQ(d->StatusBar1->Panels()[1].Text(), QStringLiteral("12"));
    // "1" in "Série": %1%, the statement searching and sorting on the series.
    d->DBGridNF->SetSelectedIndex(1);
    TypeText(d->DBGridNF, QStringLiteral("1"));
    EXPECT_EQ(d->QueryNF->Params()[0].AsString(), QStringLiteral("%1%"));
    EXPECT_TRUE(d->QueryNF->SQL().Text().contains(QStringLiteral("UPPER(cast(nf.nfserie")));
    EXPECT_EQ(Numeros(*d).size(), 3);
    // A quote, "_" or "\" breaks nothing and matches itself.
    for (const QString &t : {QStringLiteral("'"), QStringLiteral("_"), QStringLiteral("\\")}) {
        // An active query shows that the statement was still accepted with the character in the
        // search, and an empty one that no series holds it. Backspace then takes the character
        // off, so that the three are not piled up in one search.
        TypeText(d->DBGridNF, t);
        EXPECT_TRUE(d->QueryNF->Active());
        EXPECT_TRUE(d->QueryNF->IsEmpty());
        QTest::keyClick(d->DBGridNF, Qt::Key_Backspace);
    }
    d->Close();

    // A fully returned invoice keeps the dialog open with its message; one with something left
    // closes it with OK.
    const int venda = Inteiro(QStringLiteral("select nfcod from nf where nfnum = 12"));
    // Sale 12 has 5 units, and this return takes the 5, leaving nothing. Sale 120 keeps its 5 and
    // serves for the accepted choice further down.
    Retorno(venda, 40, 802, emb, 5);
    auto e = Dialogo(QLatin1Char('N'), JoinNFe);
    e->DBGridNF->setFocus();
    ASSERT_TRUE(e->QueryNF->Locate(QStringLiteral("nfnum"), 12));
    // Responde is called before the double click because the message opens and must be answered
    // inside it. mrNone afterwards means the choice was refused and the dialog stays open.
    Responde(QStringLiteral("Esta nota já foi devolvida completamente."));
    e->DBGridBDblClick(e->DBGridNF);
    EXPECT_EQ(e->ModalResult(), mrNone);
    // The dialog opens with "Parcial" chosen, so the choice has to be cleared to reach the message
    // that asks for one.
    e->RGDev->SetItemIndex(-1);
    ASSERT_TRUE(e->QueryNF->Locate(QStringLiteral("nfnum"), 120));
    Responde(QStringLiteral("Selecione Devolução Total/Parcial"));
    e->DBGridBDblClick(e->DBGridNF);
    e->RGDev->SetItemIndex(0);
    Grava(*e, QStringLiteral("LancamentoDevolucao.png"));
    e->DBGridBDblClick(e->DBGridNF);
    EXPECT_EQ(e->ModalResult(), mrOk);
    e->Close();
}

TEST_F(DevolucaoClienteTest, OperacoesOferecidasPorTipoDaVenda)
{
    // Pairs a sale type with the return operations it may use. The codes follow the order of
    // `tipos` below: 7401 is DC, 7402 DB, 7403 SR, 7404 DO and 7405 RM. So a BO sale is offered
    // just the DB return, DF and AR sales the SR return, and a VE sale the whole set except DB.
    // Reordering `tipos` would change what the expected codes mean.
    const struct
    {
        const char *tipoVenda;
        QList<int> oferecidas;
    } casos[] = {{"BO", {7402}}, {"DF", {7403}}, {"AR", {7403}}, {"VE", {7401, 7403, 7404, 7405}}};
    const char *tipos[] = {"DC", "DB", "SR", "DO", "RM"};
    for (int i = 0; i < 5; ++i)
        Operacao(7401 + i, "E", "GC",
                 QStringLiteral("opnftopnfcod = '%1', opnfsit = 'A'")
                     .arg(QLatin1String(tipos[i]))
                     .toLatin1()
                     .constData());
    Operacao(7410, "E", "G", "opnftopnfcod = 'DC'");                 // another status
    Operacao(7411, "E", "GC", "opnftopnfcod = 'DC', opnfsit = 'I'"); // inactive
    Operacao(7412, "S", "GC", "opnftopnfcod = 'DC'");                // exit
    ExecutaSQL(QStringLiteral("delete from opnf where opnfcod = :0"), Devolucao);
    // The entry operations other tests of this program made (active: written without a
    // situation) leave the list: only this test's are offered.
    ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'I' where opnfnat = 'E' and opnfcod not "
                              "between 7401 and 7412"));
    const int emb = Produto(803, {1})[0];
    TFormDevNF &tela = Tela();
    for (const auto &c : casos) {
        // The sale's operation changes type before the sale is built, so one operation serves the
        // four cases.
        ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = :0 where opnfcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.tipoVenda), Venda}));
        const int v = VendaNFe(50);
        ItemCFOP(v, 1, 803, emb, 2);
        Novo(tela, 50, false);
        QString sql;
        // Takes the statement the operation lookup would run and executes it in a query of its
        // own, so the offered operations are read without opening the lookup. The parameter "%" is
        // the search that matches whatever the text is.
        tela.RetornaSQLLookup(tela.bbOpnf, 2, sql);
        TQuery q(&dbvux());
        q.SQL().SetText(sql);
        q.Params()[0].SetAsString(QStringLiteral("%"));
        q.Open();
        QList<int> codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.Fields(0).AsInteger();
        // The lookup's order is not under test, so the codes are sorted before the comparison with
        // the ascending expected lists.
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos, c.oferecidas) << c.tipoVenda;
        tela.QueryDev->Cancel();
        // The rows that name the invoice go before the invoice itself, and the table is left empty
        // so that the next case can create sale 50 again.
        ExecutaSQL(QStringLiteral("delete from nfe"));
        ExecutaSQL(QStringLiteral("delete from nfi"));
        ExecutaSQL(QStringLiteral("delete from nf"));
    }
    ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = 'VE' where opnfcod = :0"), Venda);
}

// Sale 60 has 10 units of 811 and 4 of 812. The stored return 61 took 3 of 811, and the cancelled
// 62 must not count. A total return therefore stages 7 and 4, worth 70 + 40 = 110, and the lot,
// sold with 10 and returned with 3, keeps 7.
TEST_F(DevolucaoClienteTest, TotalAposDevolucaoParcialPreencheORestante)
{
    const int a = Produto(811, {1})[0];
    const int b = Produto(812, {1})[0];
    Lote(9101, 811, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 100);
    const int venda = VendaNFe(60);
    ItemCFOP(venda, 1, 811, a, 10);
    ItemCFOP(venda, 2, 812, b, 4);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteqtde) values (:0, 1, 9101, "
                              "811, :1, 10)"),
               VarArrayOf({venda, a}));
    // A partial return of 3 (and 3 of the lot), and a cancelled one that counts for nothing.
    const int parcial = Retorno(venda, 61, 811, a, 3);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteqtde) values (:0, 2, 9101, "
                              "811, :1, 3)"),
               VarArrayOf({parcial, a}));
    Retorno(venda, 62, 812, b, 4, "EX");

    TFormDevNF &tela = Tela();
    // The difference covers the whole of Novo, the dialog's own statements included, so the limit
    // checked below is a ceiling and not an exact count.
    const quint64 antes = dbvux().RoundTrips();
    Novo(tela, 60, true);
    const quint64 viagens = dbvux().RoundTrips() - antes;
    TQuery &itens = *tela.QueryNFIDev;
    ASSERT_EQ(itens.RecordCount(), 2);
    itens.First();
    // nfiqtde is what will be returned and qtde what was sold: 10 - 3 = 7. preco is the value of
    // the returned quantity, 7 x 10 = 70, not the unit price.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfiqtde")).AsFloat(), 7);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtde")).AsFloat(), 10);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nficfopcod")).AsInteger(), 1202);
    EXPECT_DOUBLE_EQ(itens.FieldByName(QStringLiteral("preco")).AsFloat(), 70);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nficstcod")).AsString(), QStringLiteral("000"));
    itens.Next();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfiqtde")).AsFloat(), 4);
    // The lots dataset is filtered to the current item. The cursor must go back to 811, the item
    // that has a lot, before the lots are read.
    itens.First();
    TQuery &lotes = *tela.QueryNfiLoteDev;
    ASSERT_EQ(lotes.RecordCount(), 1);
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("nfiloteqtde")).AsFloat(), 7);
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("lotedes")).AsString(), QStringLiteral("L1"));
    EXPECT_FALSE(tela.GroupBoxNFILotes->isHidden());
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("Total: 110,00"));
    EXPECT_TRUE(tela.Mobs->Text().startsWith(
        QStringLiteral(" Nota de Devolução referente à nota: 60 Serie:1 De:")));
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfparcod")).AsInteger(), Cliente);
    // A constant number of statements, none per row (measured with 990 rows in the benchmark).
    EXPECT_LE(viagens, 20u);

    // Above the remainder refused, equal accepted; damaged and reprocessing above the quantity.
    const struct
    {
        // In the second and third cases the quantity stays at the accepted 7, so only the damaged
        // or the reprocessing value can cause the refusal. The last case shows that these two are
        // each compared with the quantity and not added together: 7 and 7 pass against 7.
        double qtde, pend, repro;
        const char *mensagem;
    } casos[] = {
        {8, 0, 0, "Não se pode devolver mais do que a quantidade restante a ser devolvida."},
        {7, 8, 0, "A Quantidade devolvida pendente não pode ser maior que a quantidade devolvida."},
        {7, 0, 8,
         "A Quantidade devolvida para Reprocesso não pode ser maior que a quantidade devolvida."},
        {7, 7, 7, nullptr},
    };
    for (const auto &c : casos) {
        itens.Edit();
        itens.FieldByName(QStringLiteral("nfiqtde")).SetValue(Variant(c.qtde));
        itens.FieldByName(QStringLiteral("nfiqtdedevolpend")).SetValue(Variant(c.pend));
        itens.FieldByName(QStringLiteral("nfiqtdedevolreprocesso")).SetValue(Variant(c.repro));
        if (c.mensagem) {
            // The inner catch checks the message and throws again so that EXPECT_THROW still sees
            // the exception; swallowing it there would make the check fail.
            EXPECT_THROW(
                {
                    try {
                        itens.Post();
                    } catch (const TExcecaoDataSet &e) {
                        EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
                        throw;
                    }
                },
                TExcecaoDataSet);
            // A refused Post leaves the row being edited. Cancel drops the bad values so that the
            // next case starts its own Edit from the stored ones.
            itens.Cancel();
        } else {
            itens.Post();
        }
    }
    // Lots: above the lot's remainder, damaged above the lot's quantity.
    lotes.Edit();
    // The lot is handled in a single edit: after each refusal the value at fault is corrected in
    // place, and the last Post is accepted with 7 returned and 7 damaged, both at the limit.
    lotes.FieldByName(QStringLiteral("nfiloteqtde")).SetValue(Variant(8));
    EXPECT_THROW(lotes.Post(), TExcecaoDataSet);
    lotes.FieldByName(QStringLiteral("nfiloteqtde")).SetValue(Variant(7));
    lotes.FieldByName(QStringLiteral("nfiloteqtdedevolpend")).SetValue(Variant(8));
    EXPECT_THROW(lotes.Post(), TExcecaoDataSet);
    lotes.FieldByName(QStringLiteral("nfiloteqtdedevolpend")).SetValue(Variant(7));
    lotes.Post();
    // Rows are the building's: the clerk inserts none.
    EXPECT_THROW(itens.Append(), EAbort);
    tela.PageControl1->SetActivePage(tela.TabSheet2);
    Grava(tela, QStringLiteral("DevolucaoClienteItens.png"));
    tela.PageControl1->SetActivePage(tela.TabSheet1);

    // Saving checks the return first: no operation chosen yet, nothing written.
    Responde(QStringLiteral("Informe a operação da nota fiscal de devolução."));
    Clica(tela.tbGravar);
    // The count leaves out the cancelled return 62 by its status and the partial 61 by its code,
    // so zero means the refused save added no return to the sale.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0 and nfsta "
                                     "<> 'EX' and nfcod <> :1"),
                      VarArrayOf({venda, parcial})),
              0);
    // The return is still unsaved, so Escape asks before giving it up; the question is answered
    // yes.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&tela, Qt::Key_Escape);
}

// Gravar stores the return through the service and shows it; Excluir cancels it after the
// question, bringing the stock back.
TEST_F(DevolucaoClienteTest, GravaEExcluiPelaTela)
{
    const int a = Produto(813, {1})[0];
    const int venda = VendaNFe(63);
    ItemCFOP(venda, 1, 813, a, 10);
    // The sequence stands at 300, so the return must draw 301, the number expected in the stored
    // row below.
    Sequencia(Devolucao, 300);
    ExecutaSQL(QStringLiteral("insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) "
                              "values (5, 'DESISTENCIA', 'N')"));
    TFormDevNF &tela = Tela();
    Novo(tela, 63, true);
    tela.QueryDev->FieldByName(QStringLiteral("nfopnfcod")).SetValue(Variant(Devolucao));
    tela.QueryDev->FieldByName(QStringLiteral("nfmotivdevolnfcod")).SetValue(Variant(5));
    Clica(tela.tbGravar);
    const int nfcod =
        Inteiro(QStringLiteral("select nfcod from nf where nfdevolnfcod = :0"), venda);
    ASSERT_GT(nfcod, 0);
    // After saving, the screen holds the stored invoice under its real code, which the
    // cancellation further down works on.
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger(), nfcod);
    // the bar went through the one returned item
    EXPECT_EQ(tela.pBImportar->Max(), 1);
    EXPECT_EQ(tela.pBImportar->Position(), 1);
    // One text checks the number drawn, the series, the return's value (10 x 10 = 100) and the
    // same 100 credited on the sale in nfvlcreddevol.
    EXPECT_EQ(
        Texto(QStringLiteral("select d.nfnum || '/' || d.nfserie || ' ' || d.nfvl || ' ' || "
                             "v.nfvlcreddevol from nf d join nf v on v.nfcod = d.nfdevolnfcod "
                             "where d.nfcod = :0"),
              nfcod),
        QStringLiteral("301/1 100.00 100.00"));
    // The sale was written directly to the tables and moved no stock, so the product stands at
    // 1000 before the return. The 10 returned units make 1010, and the cancellation below takes
    // them out again.
    EXPECT_DOUBLE_EQ(Estoque(813), 1010);
    EXPECT_TRUE(tela.tbExcluir->Enabled());
    // The two answers are given in the order the messages appear: the question first, then the
    // notice that follows the cancellation.
    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Nota Fiscal cancelada."));
    Clica(tela.tbExcluir);
    // Cancelling keeps the invoice's row and marks it "EX", the status that the remainder and the
    // launch list leave out.
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod),
              QStringLiteral("EX"));
    EXPECT_DOUBLE_EQ(Estoque(813), 1000);
    EXPECT_FALSE(tela.tbExcluir->Enabled());
}

TEST_F(DevolucaoClienteTest, CFOPDeDevolucaoPelaOperacao)
{
    // opnfcfop "S": non-contributor / contributor in the same state / another state; else the
    // CFOP's own return CFOP; 0 refuses the quantity.
    ExecutaSQL(
        QStringLiteral("insert into uf (ufsigla) values ('SP'), ('RJ') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (3550308, "
                              "'SAO PAULO', 'SP'), (3304557, 'RIO', 'RJ') on conflict do nothing"));
    // The company is placed in SP, so a client in 3550308 is in the same state and one in 3304557
    // in another.
    ExecutaSQL(QStringLiteral("update par set parmuncod = 3550308 where parcod = :0"), Empresa);
    for (int c : {1201, 2201, 1411})
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod) values (:0) on conflict do nothing"),
                   c);
    // Each of the three columns gets a different CFOP, so the code found on the item tells which
    // rule chose it: 1201 same state, 2201 another state, 1411 non-contributor.
    ExecutaSQL(QStringLiteral("update opnf set opnfcfopcode = 1201, opnfcfopcodi = 2201, "
                              "opnfcfopcodincontricms = 1411 where opnfcod = :0"),
               Devolucao);
    const int emb = Produto(821, {1})[0];
    // A null contributor flag is not taken as "N": the third case goes by the state and gives
    // 2201. The last two rows differ only in the expected CFOP, where 0 stands for a sale CFOP
    // left without a return CFOP.
    const struct
    {
        const char *usaCFOP;
        const char *contribuinte;
        int municipio;
        int cfop;
    } casos[] = {{"S", "N", 3550308, 1411},
                 {"S", "S", 3550308, 1201},
                 {"S", nullptr, 3304557, 2201},
                 {"N", "S", 3550308, 1202},
                 {"N", "S", 3550308, 0}};
    TFormDevNF &tela = Tela();
    for (const auto &c : casos) {
        ExecutaSQL(QStringLiteral("update cfop set cfop_devolucao = :0 where cfopcod = 5102"),
                   c.cfop == 0 ? Variant::Null() : Variant(1202));
        ExecutaSQL(QStringLiteral("update opnf set opnfcfop = :0 where opnfcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.usaCFOP), Devolucao}));
        ExecutaSQL(
            QStringLiteral("update par set parcontricms = :0, parmuncod = :1 where parcod = :2"),
            VarArrayOf(
                {c.contribuinte ? Variant(QString::fromLatin1(c.contribuinte)) : Variant::Null(),
                 c.municipio, Cliente}));
        const int v = VendaNFe(70);
        ItemCFOP(v, 1, 821, emb, 5);
        Novo(tela, 70, false);
        tela.QueryDev->FieldByName(QStringLiteral("nfopnfcod")).SetValue(Variant(Devolucao));
        TQuery &itens = *tela.QueryNFIDev;
        itens.Edit();
        if (c.cfop == 0) {
            Responde(QStringLiteral("Se Não usa CFOP da Operação então verificar se CFOP de "
                                    "Devolução foi informado no cadastro de CFOP.\r\n"));
            // In a partial return the quantity starts empty, and the CFOP is resolved when it is
            // set. With no CFOP to be found, the assignment shows the message, aborts and leaves
            // the field null again.
            EXPECT_THROW(itens.FieldByName(QStringLiteral("nfiqtde")).SetValue(Variant(2)), EAbort);
            EXPECT_TRUE(itens.FieldByName(QStringLiteral("nfiqtde")).IsNull());
        } else {
            // Setting the quantity fills the CFOP and the value at once, before any Post: 2 units
            // at 10 give 20.
            itens.FieldByName(QStringLiteral("nfiqtde")).SetValue(Variant(2));
            EXPECT_EQ(itens.FieldByName(QStringLiteral("nficfopcod")).AsInteger(), c.cfop);
            EXPECT_DOUBLE_EQ(itens.FieldByName(QStringLiteral("preco")).AsFloat(), 20);
        }
        itens.Cancel();
        tela.QueryDev->Cancel();
        ExecutaSQL(QStringLiteral("delete from nfe"));
        ExecutaSQL(QStringLiteral("delete from nfi"));
        ExecutaSQL(QStringLiteral("delete from nf"));
    }
}

TEST_F(DevolucaoClienteTest, CupomEmissaoDoClienteEImpressao)
{
    // A coupon sale: the company is the party, the reference line names the PDV.
    ExecutaSQL(QStringLiteral("update opnf set opnfesp = 'CF' where opnfcod = :0"), Venda);
    const int emb = Produto(831, {1})[0];
    const int v = VendaNFe(80);
    // The leading zero checks the conversion of the series to a PDV number: "0123" must appear as
    // PDV:123 in the reference line.
    ExecutaSQL(QStringLiteral("update nf set nfserie = '0123' where nfcod = :0"), v);
    ItemCFOP(v, 1, 831, emb, 5);
    TFormDevNF &tela = Tela();
    Novo(tela, 80, false);
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfparcod")).AsInteger(), Empresa);
    EXPECT_EQ(tela.EditPardes->Text(), QStringLiteral("EMPRESA FATURAMENTO"));
    EXPECT_TRUE(tela.Mobs->Text().startsWith(
        QStringLiteral(" Nota de Devolução referente ao Cupom Fiscal: 80 PDV:123 De:")));
    ExecutaSQL(QStringLiteral("update opnf set opnfesp = 'NF' where opnfcod = :0"), Venda);

    // Own issue: key, number and series read-only; client issue opens them, and a number the
    // client already has is refused.
    tela.DBEditOPNFCod->SetText(QString::number(Devolucao));
    EXPECT_TRUE(tela.DBEdit7->ReadOnly());
    EXPECT_TRUE(tela.EditChave->isReadOnly());
    ExecutaSQL(QStringLiteral("update opnf set opnftipoemissaonf = 'T' where opnfcod = :0"),
               Devolucao);
    // The issue type was changed in the database alone, behind the open screen. Altering the
    // code's text and putting it back makes the field change, so that the operation is looked at
    // again and the fields open.
    tela.DBEditOPNFCod->SetText(QString::number(Devolucao) + QStringLiteral(" "));
    tela.DBEditOPNFCod->SetText(QString::number(Devolucao));
    EXPECT_FALSE(tela.DBEdit7->ReadOnly());
    EXPECT_FALSE(tela.EditChave->isReadOnly());
    Nota(81);
    // The party of this return is the company, since the sale is a coupon. Invoice 81 must belong
    // to that same party to count as a number already in use.
    ExecutaSQL(QStringLiteral("update nf set nfparcod = :0 where nfnum = 81"), Empresa);
    tela.QueryDev->FieldByName(QStringLiteral("nfnum")).SetValue(Variant(81));
    tela.QueryDev->FieldByName(QStringLiteral("nfserie")).SetAsString(QStringLiteral("1"));
    Responde(QStringLiteral("Nota fiscal já cadastrada."));
    EXPECT_THROW(tela.ValidarNF(), EAbort);
    Grava(tela, QStringLiteral("DevolucaoClienteNota.png"));
    tela.QueryDev->Cancel();

    // Printing a stored return reaches the print manager with its code.
    const int retorno = Retorno(v, 82, 831, emb, 1);
    QString pedido;
    // The callback stands in for the print manager and writes to a local variable by reference, so
    // it must be unregistered before the test ends.
    RegistrarGerenciadorImpressao([&pedido](const QString &op, const QString &p) {
        pedido = op + QLatin1Char('|') + p;
        return true;
    });
    // The choice of total or partial is not touched here, as the search is for a stored return and
    // not for a sale.
    dialogs.AnswerForm("TFormLNF", [](TForm &f) {
        auto &d = static_cast<TFormLNF &>(f);
        EXPECT_TRUE(d.QueryNF->Locate(QStringLiteral("nfnum"), 82));
        return mrOk;
    });
    Clica(tela.tbBuscar);
    Clica(tela.tbImprimir);
    EXPECT_EQ(pedido, QStringLiteral("NF_DEVOLUCAO_CLI|P_NFCOD=") + QString::number(retorno));
    RegistrarGerenciadorImpressao(nullptr);
}

TEST_F(DevolucaoClienteTest, ConstrucaoSemInstrucoesPorLinha)
{
    // A sale of 3 items and one of 60, each item with a lot: building either return ("Total")
    // sends the same number of statements (after a first build, which opens the screen's
    // statements for the first time).
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) select g, 'P' || g from "
                              "generate_series(9001, 9060) g"));
    ExecutaSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult) "
                              "select g, 'P', 'UN', 'UN', 1 from generate_series(9001, 9060) g"));
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes) select g, g, 'L' "
                              "|| g from generate_series(9001, 9060) g"));
    // One count per build. The first is stored but not compared, as it includes the opening of the
    // screen's statements; the second and third, with 3 and 60 items, must be equal.
    quint64 viagens[3] = {};
    int k = 0;
    for (int itens : {3, 3, 60}) {
        const int v = VendaNFe(90 + k);
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiuvemult, nfiqtde, nfivl, nfivlunit, nficfopcod) select :0, "
                                  "g - 9000, g, u.uvecod, 1, 5, 50, 10, 5102 from "
                                  "generate_series(9001, 9000 + :1) g join uve_base u on "
                                  "u.uveprocod = g"),
                   VarArrayOf({v, itens}));
        // The lots were created with the product's code as their own, which is why nfiprocod also
        // fills the lot column.
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteuvecod, nfiloteqtde) "
                                  "select :0, nfiseq, nfiprocod, nfiprocod, nfiuvecod, 5 from nfi "
                                  "where nfinfcod = :0"),
                   v);
        TFormDevNF &tela = Tela();
        const quint64 antes = dbvux().RoundTrips();
        Novo(tela, 90 + k, true);
        viagens[k] = dbvux().RoundTrips() - antes;
        EXPECT_EQ(tela.QueryNFIDev->RecordCount(), itens);
        // With the filter on, only the current item's lots would be counted. It is lifted to count
        // the lots of the whole return and then put back for the screen.
        tela.QueryNfiLoteDev->SetFiltered(false);
        EXPECT_EQ(tela.QueryNfiLoteDev->RecordCount(), itens);
        tela.QueryNfiLoteDev->SetFiltered(true);
        tela.QueryDev->Cancel();
        // the return given up leaves nothing in the grids
        EXPECT_EQ(tela.QueryNFIDev->RecordCount(), 0);
        tela.QueryNfiLoteDev->SetFiltered(false);
        EXPECT_EQ(tela.QueryNfiLoteDev->RecordCount(), 0);
        tela.QueryNfiLoteDev->SetFiltered(true);
        ++k;
    }
    EXPECT_EQ(viagens[1], viagens[2]);
}

} // namespace
