// The future-sale delivery screen as the clerk uses it: the picker's sales and deliveries, the
// delivery built with "Total" or "Parcial", what is left after stored and cancelled
// deliveries, the quantity checks, lots following the item, a coupon sale, the delivery CFOP,
// saving, finding a stored delivery with its sale, cancelling through the cancellation screen.
#include "invoicing/future/FormVendFut.h"
#include "../../returns/tests/NumerosListados.h"
#include "VendaFuturaTestSupport.h"
#include "invoicing/future/FormLNFVF.h"
#include "invoicing/operations/FormCancNF.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/VisualizadorTeste.h"

using namespace faturamento_teste;

namespace {

// Helpers shared by the screen's tests. VendaNFe writes a sale the picker can list, Tela opens the
// screen, Escolhe scripts the modal picker and clicks the button that opens it, and Posta writes
// one value into a grid's dataset and checks whether the post is taken or refused. The base
// fixture supplies the products, sales, stock readings and `servico`, which stores deliveries
// without the screen.
class FormVendFutTest : public VendaFuturaTest
{
protected:
    void SetUp() override
    {
        VendaFuturaTest::SetUp();
        // An update reaches only rows that already exist, so this has to follow the base set-up.
        ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'A' where opnfcod in (:0, :1)"),
                   VarArrayOf({Entrega, EntregaG}));
    }

    // A future sale with its NF-e row (the picker lists only those), own issue.
    static int VendaNFe(int numero, int operacao = VendaFutura)
    {
        // The order matters: VendaF returns the nfcod that the next two statements need. The
        // picker test shows why both are there, since a sale with another issue type, or without
        // an nfe row, is left off the list.
        const int nfcod = VendaF(numero, operacao);
        ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'P' where nfcod = :0"), nfcod);
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0)"), nfcod);
        return nfcod;
    }

    TFormVendFut &Tela() { return Abre(QStringLiteral("formvendfut"), FormVendFut); }

    static QList<int> Numeros(TFormLNF &d) { return NumerosListados(d); }

    // The picker in `modo` answered by choosing the invoice `numero` (Total or not); `olha`
    // sees it first.
    void Escolhe(TFormVendFut &tela, QChar modo, int numero, bool total,
                 std::function<void(TFormLNFVF &)> olha = {})
    {
        // The answer is registered before the click at the end, because the click is what opens
        // the picker. `olha` runs before anything is chosen, so it sees the list and the
        // Total/Parcial choice as the picker first shows them.
        dialogs.AnswerForm("TFormLNFVF", [=](TForm &f) {
            auto &d = static_cast<TFormLNFVF &>(f);
            if (olha)
                olha(d);
            // EXPECT and not ASSERT: this lambda returns a value, and ASSERT works only in
            // functions returning void. With a number that is not listed the test fails, but the
            // picker is still answered.
            EXPECT_TRUE(d.QueryNF->Locate(QStringLiteral("nfnum"), numero));
            // Index 0 is "Total" and 1 is "Parcial". In the search mode ('L') the choice is not
            // touched, so `total` has no effect there.
            if (modo == QLatin1Char('N'))
                d.RGDev->SetItemIndex(total ? 0 : 1);
            return mrOk;
        });
        Clica(modo == QLatin1Char('N') ? tela.tbNovo : tela.tbBuscar);
    }

    // With `recusa` empty the post has to succeed; otherwise it has to throw TExcecaoDataSet with
    // exactly that message. The value is set outside the try, so a refusal is expected from Post
    // and not from the field: an exception thrown by SetValue would leave this helper and fail the
    // test.
    static void Posta(TQuery &q, const char *campo, double valor, const QString &recusa = {})
    {
        q.Edit();
        q.FieldByName(QString::fromLatin1(campo)).SetValue(Variant(valor));
        if (recusa.isEmpty()) {
            q.Post();
            return;
        }
        try {
            q.Post();
            ADD_FAILURE() << "accepted " << valor;
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
        // A refused post leaves the row in edit with the bad value. Cancelling puts back the
        // former one, so the next call starts from a clean row, as when 7 is refused and 6 is then
        // posted.
        q.Cancel();
    }
};

// Sales 11 to 16 differ from the plain sale 11 in one respect each, so a wrong list points at the
// condition that failed. Only 13 and 11 may appear, in that order.
TEST_F(FormVendFutTest, PickerOfereceVendasFuturasEEntregas)
{
    VendaNFe(11);
    const int cancelada = VendaNFe(12); // NF-e cancelled under "GC": not offered
    ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_nprot = '1' where nfenfcod = :0"),
               cancelada);
    const int negadaG = VendaNFe(13, VendaFuturaG); // denied, but "G": offered
    ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_nprot = '1' where nfenfcod = :0"),
               negadaG);
    VendaNFe(14, Venda); // an ordinary sale
    const int terceiros = VendaNFe(15);
    // Replaces the 'P' that VendaNFe has just written; the issue type alone must keep this sale
    // off the list.
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), terceiros);
    VendaF(16); // no NF-e row
    TFormVendFut &tela = Tela();
    Escolhe(tela, QLatin1Char('N'), 11, false, [this](TFormLNFVF &d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Lançamento de Venda Futura"));
        EXPECT_EQ(Numeros(d), (QList<int>{13, 11}));
        EXPECT_EQ(d.RGDev->ItemIndex(), 1); // "Parcial"
        // This Grava takes a form and an image name; it is not the service's Grava, which stores a
        // delivery.
        Grava(d, QStringLiteral("LancamentoVendaFutura.png"));
    });
    // Choosing a sale opened a new delivery in QueryDev; it is dropped so that none is left
    // pending.
    tela.QueryDev->Cancel();
}

// One sale is followed through its whole life. Of 10 units of product 931, 4 are delivered as 301
// and 3 as 302, which is then marked cancelled, so 6 are left; product 932 still has its 5. The
// delivery saved by the screen becomes 303 and takes both remainders.
TEST_F(FormVendFutTest, TotalParcialQuantidadesLotesGravacaoECancelamento)
{
    const int a = Produto(931, {1})[0];
    const int b = Produto(932, {1})[0];
    Lote(9301, 931, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 100);
    const int venda = VendaNFe(31);
    ItemVenda(venda, 1, 931, a, 10, 100);
    ItemVenda(venda, 2, 932, b, 5, 50);
    // With no CST on the sale's items, the "102" expected further down has to be filled in by the
    // screen.
    ExecutaSQL(QStringLiteral("update nfi set nficstcod = null where nfinfcod = :0"), venda);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteqtde) values (:0, 1, 9301, "
                              "931, :1, 10)"),
               VarArrayOf({venda, a}));
    // 4 delivered, 3 more on a cancelled delivery (counting for nothing)
    TEntregaVendaFutura quatro = Pedido(venda, 931, a, 4);
    // The lot quantity equals the item's 4, since lots that are given must add up to their item.
    // The sale's lot row holds 10, so 6 of the lot are left for the screen.
    quatro.Lotes.push_back({931, a, 9301, 4});
    servico.Grava(quatro);
    const int cancelada = servico.Grava(Pedido(venda, 931, a, 3)).Nfcod;
    // Marked straight in the table and not through the cancellation manager, so the 3 units stop
    // counting as delivered but their stock is not given back. The client stock checked after
    // saving depends on this.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), cancelada);

    TFormVendFut &tela = Tela();
    EXPECT_EQ(tela.PanelTitulo->Caption(),
              QStringLiteral("ENTREGA DE VENDA FUTURA [v21.01.04.01]"));
    TQuery &itens = *tela.QueryNFIDev;
    TQuery &lotes = *tela.QueryNfiLoteDev;
    Escolhe(tela, QLatin1Char('N'), 31, false);
    ASSERT_EQ(itens.RecordCount(), 2);
    // "Parcial" brings the items with the quantity blank, for the clerk to type; "Total", chosen
    // next, fills in what is left.
    EXPECT_TRUE(itens.FieldByName(QStringLiteral("nfiqtde")).IsNull());
    tela.QueryDev->Cancel();

    Escolhe(tela, QLatin1Char('N'), 31, true);
    ASSERT_EQ(itens.RecordCount(), 2);
    itens.First();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfiqtde")).AsFloat(), 6);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtde")).AsFloat(), 10);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtde_restante")).AsFloat(), 6);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nficstcod")).AsString(), QStringLiteral("102"));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nficfopcod")).AsInteger(), 5117);
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfparcod")).AsInteger(), Cliente);
    EXPECT_TRUE(tela.Mobs->Text().startsWith(
        QStringLiteral(" Nota de venda futura referente à nota: 31 Serie:1 De:")));
    // the lots follow the item: the first has one, 6 left of it; the second none
    ASSERT_EQ(lotes.RecordCount(), 1);
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("nfiloteqtde")).AsFloat(), 6);
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("qtde_restante")).AsFloat(), 6);
    // isHidden looks at the widget's own state, so the check does not depend on whether the page
    // that holds the box is showing.
    EXPECT_FALSE(tela.GroupBoxNFILotes->isHidden());
    itens.Next();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfiqtde")).AsFloat(), 5);
    EXPECT_TRUE(tela.GroupBoxNFILotes->isHidden());
    itens.First();
    EXPECT_FALSE(tela.GroupBoxNFILotes->isHidden());
    // 6 units at 100 / 10 plus 5 units at 50 / 5: 60 + 50 = 110.
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("Total: 110,00"));

    // 7 refused, 6 accepted at 6 x the unit value; a lot above what is left refused
    Posta(itens, "nfiqtde", 7,
          QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser vendida."));
    Posta(itens, "nfiqtde", 6);
    EXPECT_DOUBLE_EQ(itens.FieldByName(QStringLiteral("preco")).AsFloat(), 60);
    Posta(lotes, "nfiloteqtde", 7,
          QStringLiteral("Não se pode devolver mais do que a quantidade restante."));
    QStringList titulos;
    for (int i = 0; i < tela.DBGridNFIDev->Columns().Count(); ++i)
        if (tela.DBGridNFIDev->Columns()[i]->Visible())
            titulos << tela.DBGridNFIDev->Columns()[i]->Title().Caption();
    EXPECT_EQ(titulos, QStringList({"Código", "Ref", "Produto", "Embalagem", "Qt.Total",
                                    "Qt.Disp.p/Entrega", "Qt.Entrega", "Vl.Entrega", "CFOP"}));
    tela.PageControl1->SetActivePage(tela.TabSheet2);
    Grava(tela, QStringLiteral("EntregaVendaFutura.png"));
    tela.PageControl1->SetActivePage(tela.TabSheet1);

    // no operation: refused, nothing written
    Responde(QStringLiteral("Informe a operação da nota fiscal de venda futura."));
    // The refusal must keep the delivery open on the screen: the operation is then filled in and
    // the same delivery saved by a second click.
    Clica(tela.tbGravar);
    tela.QueryDev->FieldByName(QStringLiteral("nfopnfcod")).SetValue(Variant(Entrega));
    Clica(tela.tbGravar);
    // The 4-unit delivery also belongs to this sale and is not cancelled, so the highest nfcod is
    // what picks the one just saved.
    const int entrega = Inteiro(QStringLiteral("select max(nfcod) from nf where nfvendfutnfcod = "
                                               ":0 and nfsta <> 'EX'"),
                                venda);
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger(), entrega);
    EXPECT_EQ(tela.QueryNFV->FieldByName(QStringLiteral("nfnum")).AsInteger(), 31);
    // 4 + 3 + 6 = 13 units taken from a client stock that had no row and so counts from 0. The lot
    // fell by 4 + 6 only, from 100 to 90, as the delivery of 3 named no lot.
    EXPECT_DOUBLE_EQ(EstoqueCliente(931), -13); // the cancelled one was only marked
    EXPECT_DOUBLE_EQ(EstoqueCliente(932), -5);
    EXPECT_DOUBLE_EQ(EstoqueLote(9301), 90);

    // Imprimir: the separation map of the delivery in the viewer
    {
        TVisualizadorTeste visualizador({QStringLiteral("ov_mapa_sep_nf")});
        Clica(tela.tbImprimir);
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        EXPECT_TRUE(visualizador.Iniciados[0]
                        .join(QLatin1Char(' '))
                        .contains(QStringLiteral("ov_mapa_sep_nf")));
        // Here the argument has to match as a whole, while the check above looks for the map's
        // name anywhere in the joined command.
        EXPECT_TRUE(visualizador.Iniciados[0].contains(QStringLiteral("P_NFCOD=%1").arg(entrega)));
    }

    // Buscar: the delivery with its sale, what is left counted against the sale
    tela.QueryNFV->Close();
    Escolhe(tela, QLatin1Char('L'), 303, false, [this](TFormLNFVF &d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Listando Notas de Venda Futura"));
        EXPECT_EQ(Numeros(d), (QList<int>{303, 301}));
    });
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger(), entrega);
    EXPECT_EQ(tela.QueryNFV->FieldByName(QStringLiteral("nfcod")).AsInteger(), venda);
    itens.First();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtde")).AsFloat(), 10);
    // The loaded delivery counts among those already made: 10 - 4 - 6 = 0.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtde_restante")).AsFloat(), 0);

    // Excluir: the question, then the cancellation screen with the delivery loaded
    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Clica(tela.tbExcluir);
    ASSERT_FALSE(FormCancNF.isNull());
    EXPECT_EQ(FormCancNF->QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), entrega);
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), entrega);
    // The cancellation screen was opened in the meantime, so the delivery screen is made the
    // active window again before its button is clicked. The delivery was marked cancelled in the
    // table, and the second Excluir must notice it.
    QApplication::setActiveWindow(&tela);
    Responde(QStringLiteral("Esta nota fical já está cancelada"));
    Clica(tela.tbExcluir);
}

TEST_F(FormVendFutTest, CupomFiscalECFOPDeEntrega)
{
    Operacao(7405, "S", "GC", "opnfusaentregafutura = 'S', opnfesp = 'CF'");
    const int a = Produto(941, {1})[0];
    const int cupom = VendaNFe(41, 7405);
    // The leading zero is there on purpose: the observation must show the series as "PDV:123".
    ExecutaSQL(QStringLiteral("update nf set nfserie = '0123' where nfcod = :0"), cupom);
    ItemVenda(cupom, 1, 941, a, 2, 20);
    TFormVendFut &tela = Tela();
    Escolhe(tela, QLatin1Char('N'), 41, true);
    EXPECT_EQ(tela.QueryDev->FieldByName(QStringLiteral("nfparcod")).AsInteger(), Empresa);
    EXPECT_TRUE(tela.Mobs->Text().startsWith(
        QStringLiteral(" Nota de venda futura referente ao Cupom Fiscal: 41 PDV:123 De:")));
    tela.QueryDev->Cancel();

    // a sale CFOP without delivery CFOP: the message, the quantity refused
    ExecutaSQL(QStringLiteral("update cfop set cfop_devolucao = null where cfopcod = 5922"));
    Escolhe(tela, QLatin1Char('N'), 41, false);
    tela.QueryDev->FieldByName(QStringLiteral("nfopnfcod")).SetValue(Variant(Entrega));
    TQuery &itens = *tela.QueryNFIDev;
    itens.Edit();
    Responde(QStringLiteral("Se Não usa CFOP da Operação então verificar se CFOP de "
                            "Devolução foi informado no cadastro de CFOP.\r\n"));
    // The refusal comes while the quantity is being set, before any post. The user has already
    // been told by the message, so EAbort just stops the change, and the field must stay blank.
    EXPECT_THROW(itens.FieldByName(QStringLiteral("nfiqtde")).SetValue(Variant(1)), EAbort);
    EXPECT_TRUE(itens.FieldByName(QStringLiteral("nfiqtde")).IsNull());
    itens.Cancel();
    tela.QueryDev->Cancel();
}

} // namespace
