/*
 * Exercises the supervisor's inventory screen: opening a count, typing quantities in its item and
 * lot grids, finishing the count into stock movements and finding an existing one. Typed
 * quantities go straight to the inventory tables, and the finish turns their differences into
 * estmv rows. Dialog answers are queued before the action that raises them, in the order the
 * screen asks. The inventory is opened either by the screen itself or beforehand by the service,
 * in which case the screen shows it on opening.
 */
#include "ContagemEstTestSupport.h"

#include "core/listings/FormL2.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "stock/FiltrosContagem.h"
#include "stock/ServicoInventario.h"

using namespace estoque_teste;

namespace {

class FrmCtrlContagemEstTest : public ContagemEstTest
{
protected:
    TFrmCtrlContagemEst &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("frmctrlcontagemest"), FrmCtrlContagemEst);
    }

    // The column list is spliced into the SQL as text, so one call can read several columns.
    // concat_ws skips nulls, so a null column leaves no gap in the result.
    static QString Item(const char *colunas, int procod)
    {
        return Texto(QStringLiteral("select concat_ws(' ', ") + QString::fromLatin1(colunas) +
                         QStringLiteral(") from itens_inventario where i_proid = :0"),
                     procod);
    }
};

} // namespace

// Opening: a full count is refused while an order is in progress (its warning shown), a
// rotating one opens with its products; the print buttons refuse without an inventory.
TEST_F(FrmCtrlContagemEstTest, AberturaERecusas)
{
    TFrmCtrlContagemEst &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), TFrmCtrlContagemEst::Banner);
    EXPECT_TRUE(f.tbAbrir->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbImpListaProdutos->Enabled());
    // isVisibleTo tells whether the group would show inside the form, whatever the visibility of
    // the form's own window.
    EXPECT_FALSE(f.Filtros->GroupFiltros->isVisibleTo(&f));
    Responde(QStringLiteral("Busque um inventário."), mrOk);
    f.tbImprInventarioClick(f.tbImprInventario);
    Responde(QStringLiteral("Inicie uma contagem ou busque um inventário."), mrOk);
    // The handler is called directly although the button is disabled, so its own refusal is what
    // gets tested.
    f.tbImpListaProdutosClick(f.tbImpListaProdutos);

    // Approved and in status SP, the order counts as in separation. That is why the warning shows
    // 0 approved and 1 in separation.
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (:0, 7301, "
                              "'SP', 'APROVADO')"),
               Empresa);
    RespondeContendo(QStringLiteral("Inventário não pode ser aberto pois existem pedidos "
                                    "em andamento.\r\n0: APROVADOS\r\n1: EM SEPARAÇÃO"),
                     mrOk);
    f.tbAbrirClick(f.tbAbrir);
    EXPECT_EQ(f.Inventario(), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario")), 0);

    f.cbRotativo->SetChecked(true);
    // The tick is set before the handler runs, and the filters then become visible.
    f.cbRotativoClick(f.cbRotativo);
    EXPECT_TRUE(f.Filtros->GroupFiltros->isVisibleTo(&f));
    // The order is still in progress here; a rotating count opens in spite of it.
    f.tbAbrirClick(f.tbAbrir);
    ASSERT_GT(f.Inventario(), 0);
    EXPECT_EQ(f.QItemInv->RecordCount(), 2);
    EXPECT_EQ(f.LabelSituacao->Caption(), QStringLiteral("Situação: Contagem Aberta"));
    EXPECT_FALSE(f.tbAbrir->Enabled());
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbImpListaProdutos->Enabled());
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 7301"));
}

// Counts typed by the supervisor are written at once with their differences, never below
// reserved + blocked + pending (items) or the lot's pending quantity; the finish checks the lots
// first, asks every question before writing (No to a divergence leaves everything), and applies
// the counts into stock.
TEST_F(FrmCtrlContagemEstTest, EdicaoEFinalizacao)
{
    // Opened through the service before the screen exists, so the next check proves that the
    // screen picks up the open inventory by itself.
    const int inv = TServicoInventario::AbreInventario(Empresa, Usuario, true, {});
    TFrmCtrlContagemEst &f = Abre();
    ASSERT_EQ(f.Inventario(), inv);
    EXPECT_TRUE(DigitaLinha(f.QItemInv, "i_proid", 10, "i_qtde1", 8));
    EXPECT_TRUE(DigitaLinha(f.QItemInv, "i_proid", 10, "i_qtdecont", 10));
    // Each count has its own difference to the listed 10: 8 gives -2 and 10 gives 0.
    EXPECT_EQ(Item("i_qtde1, i_dif_estoque, i_qtdecont, i_dif_estoque_cont", 10),
              QStringLiteral("8 -2 10 0"));
    // The floor becomes 3 + 0 + 1 = 4, so typing 2 is refused and the earlier 8 must remain. The
    // balances are zeroed again afterwards so the floor does not interfere with the rest.
    Saldos(10, 10, 3, 0, 1);
    Responde(TServicoInventario::MensagemPiso(false, 4, 2), mrOk);
    EXPECT_FALSE(DigitaLinha(f.QItemInv, "i_proid", 10, "i_qtde1", 2));
    EXPECT_EQ(Item("i_qtde1", 10), QStringLiteral("8"));
    Saldos(10, 10, 0, 0, 0);

    // The count of 12 is deliberately at odds with the 9 typed for the product's lot further down,
    // which sets up the first refusal of the finish.
    EXPECT_TRUE(DigitaLinha(f.QItemInv, "i_proid", 11, "i_qtde1", 12));
    ASSERT_EQ(f.QLoteInv->RecordCount(), 1);
    // For a lot the floor is its pending quantity alone: 4 is below 5 and refused, while 9 is
    // accepted with a difference of 9 - 10 = -1.
    ExecutaSQL(QStringLiteral("update estlote set estloteqtdepend = 5"));
    Responde(TServicoInventario::MensagemPiso(true, 5, 4), mrOk);
    EXPECT_FALSE(DigitaLinha(f.QLoteInv, "illotecod", 1, "ilqtde1", 4));
    EXPECT_TRUE(DigitaLinha(f.QLoteInv, "illotecod", 1, "ilqtde1", 9));
    EXPECT_EQ(Texto(QStringLiteral("select ilqtde1 || ' ' || ildifestoque from ilotes_inventario")),
              QStringLiteral("9 -1"));

    // The lots do not add up to the product's count: stopped before any question.
    Responde(QStringLiteral("A Quatidade informada no produto é diferente das quantidades "
                            "informadas no(s) lote(s).\r\nProduto: 11 - PRODUTO 11\r\nQtde. "
                            "Produto: 12,00\r\nQtde. Lote   : 9"),
             mrOk);
    EXPECT_FALSE(f.Finaliza());
    // Brings the product's count in line with its lot, so the finish can get as far as its
    // questions.
    EXPECT_TRUE(DigitaLinha(f.QItemInv, "i_proid", 11, "i_qtde1", 9));

    Responde(QStringLiteral("Deseja realmente finalizar este processo de contagem?"), mrYes);
    Responde(QStringLiteral("Deseja aplicar esta contagem no estoque?"), mrYes);
    // No at this point comes after two Yes answers, yet the inventory must stay open and estmv
    // empty, because nothing is written before the last question.
    RespondeContendo(QStringLiteral("As contagens de Produtos estão divergentes!"), mrNo);
    EXPECT_FALSE(f.Finaliza());
    EXPECT_EQ(f.Situacao(), QStringLiteral("AB"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 0);

    // The finish starts over and asks everything again. The product divergence is now accepted, so
    // the one about lots follows.
    Responde(QStringLiteral("Deseja realmente finalizar este processo de contagem?"), mrYes);
    Responde(QStringLiteral("Deseja aplicar esta contagem no estoque?"), mrYes);
    RespondeContendo(QStringLiteral("As contagens de Produtos estão divergentes!"), mrYes);
    RespondeContendo(QStringLiteral("As contagens de Lotes estão divergentes!"), mrYes);
    EXPECT_TRUE(f.Finaliza());
    EXPECT_EQ(f.Situacao(), QStringLiteral("FA"));
    // Going from 10 to 8 gives an exit of 2 and from 10 to 9 an exit of 1. Both are of kind G;
    // product 10's book count matched its stock, so it moves nothing.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, "
                                   "estmvesp, estmvqtde), ', ' order by estmvprocod) from estmv")),
              QStringLiteral("10 S G 2, 11 S G 1"));
    EXPECT_EQ(EstoqueLote(1), 9);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbImpListaProdutos->Enabled());
    SalvaImagemEstoque(f, QStringLiteral("FrmCtrlContagemEst.png"));
}

// "Buscar" lists the company's counts, sorted and searched by their code: the search cancelled
// (Esc) leaves the screen as it was, without a message; a count chosen (Enter) is shown.
TEST_F(FrmCtrlContagemEstTest, BuscaDeContagens)
{
    const int inv = TServicoInventario::AbreInventario(Empresa, Usuario, true, {});
    TFrmCtrlContagemEst &f = Abre();
    // Empties the screen, so that cancelling (still 0) can be told apart from choosing (the
    // inventory's code).
    f.MostraInventario(0);
    ASSERT_EQ(f.Inventario(), 0);
    // Esc comes first because it must leave the screen empty, which is also the state the Enter
    // turn starts from.
    for (const Qt::Key tecla : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(tecla == Qt::Key_Escape ? "Esc" : "Enter");
        dialogs.AnswerForm("TFormL2", [inv, tecla](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Active());
            EXPECT_EQ(d.Consulta()->Fields(0).AsInteger(), inv);
            // A real key event with its text is sent to the grid, so the list's own key handling
            // decides whether to cancel or choose.
            QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier,
                             tecla == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                     : QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &evento);
            return mrNone;
        });
        Clica(f.tbBuscar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.Inventario(), tecla == Qt::Key_Escape ? 0 : inv);
    }
}
