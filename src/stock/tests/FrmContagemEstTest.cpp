#include "ContagemEstTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/printing/DMImpressao.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "stock/FiltrosContagem.h"
#include "stock/ServicoInventario.h"

#include <QTemporaryDir>

using namespace estoque_teste;

namespace {

class FrmContagemEstTest : public ContagemEstTest
{
protected:
    TFrmContagemEst &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("frmcontagemest"), FrmContagemEst);
    }

    // "&Nova" on count N.
    static void Nova(TFrmContagemEst &f, int contagem)
    {
        f.cbContagens->SetItemIndex(contagem - 1);
        f.tbNovoClick(f.tbNovo);
    }

    void Grava(TFrmContagemEst &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja gravar este lançamento?"), mrYes);
        f.tbGravarClick(f.tbGravar);
    }

    static QString Item(int procod)
    {
        return Texto(QStringLiteral("select concat_ws(' ', coalesce(i_qtde1::text, '-'), i_usr1, "
                                    "coalesce(i_dif_estoque::text, '-'), i_qtde2, i_usr2) from "
                                    "itens_inventario where i_proid = :0"),
                     procod);
    }

    static QString Vagas()
    {
        return Texto(QStringLiteral("select inv_funparcod_contando_1 || ':' || "
                                    "inv_funparcod_contando_2 || ':' || coalesce(inv_ultcont, 0) "
                                    "from inventario where inv_sta = 'AB'"));
    }
};

} // namespace

// Count 1 and then count 2 of the open inventory: the slot is held while counting and freed by
// the save; count 1 stores the difference to the listed stock, count 2 leaves it; an emptied
// quantity clears the count and records the user; a quantity below reserved + blocked + pending
// is refused.
TEST_F(FrmContagemEstTest, ContagensUmEDois)
{
    TServicoInventario::AbreInventario(Empresa, Usuario, true, {});
    TFrmContagemEst &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), TFrmContagemEst::Banner);
    EXPECT_FALSE(f.tbGravar->Enabled());
    Nova(f, 1);
    ASSERT_TRUE(f.Contando());
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.cbContagens->isEnabled());
    EXPECT_EQ(Vagas(), QStringLiteral("%1:0:0").arg(Usuario));
    EXPECT_EQ(f.QContagem->RecordCount(), 2) << f.QContagem->SQL().Text().toStdString();
    Saldos(10, 10, 2, 1, 1);
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 0 where estprocod = 11"));
    f.ListaProdutos(f.Inventario());
    Responde(TServicoInventario::MensagemPiso(false, 4, 3), mrOk);
    EXPECT_FALSE(DigitaLinha(f.QContagem, "estprocod", 10, "qtde", 3));
    EXPECT_TRUE(DigitaLinha(f.QContagem, "estprocod", 10, "qtde", 7));
    SalvaImagemEstoque(f, QStringLiteral("FrmContagemEst.png"));
    Grava(f);
    EXPECT_FALSE(f.Contando());
    EXPECT_EQ(Item(10), QStringLiteral("7 %1 -3").arg(Usuario));
    EXPECT_EQ(Item(11), QStringLiteral("- %1 -").arg(Usuario));
    EXPECT_EQ(Vagas(), QStringLiteral("0:0:1"));

    Nova(f, 2);
    ASSERT_TRUE(f.Contando());
    EXPECT_TRUE(DigitaLinha(f.QContagem, "estprocod", 10, "qtde", 6));
    EXPECT_TRUE(DigitaLinha(f.QContagem, "estprocod", 11, "qtde", 10));
    Grava(f);
    EXPECT_EQ(Item(10), QStringLiteral("7 %1 -3 6 %1").arg(Usuario));
    EXPECT_EQ(Vagas(), QStringLiteral("0:0:2"));

    // Count 1 again, the product emptied: cleared, the user recorded.
    Nova(f, 1);
    EXPECT_TRUE(DigitaLinha(f.QContagem, "estprocod", 10, "qtde", Variant::Null()));
    Grava(f);
    EXPECT_EQ(Item(10), QStringLiteral("- %1 - 6 %1").arg(Usuario));
}

// Another user's count is refused with his name and stays his when this screen closes; the same
// user resuming his own count is accepted; Esc gives the slot back.
TEST_F(FrmContagemEstTest, VagaDeOutroUsuario)
{
    const int inv = TServicoInventario::AbreInventario(Empresa, Usuario, true, {});
    ExecutaSQL(QStringLiteral("update inventario set inv_funparcod_contando_1 = :0"),
               OutroContador);
    TFrmContagemEst &f = Abre();
    Responde(QStringLiteral("A contagem 1 já está sendo realizada pelo usuário: 7391 - OUTRO"),
             mrOk);
    Nova(f, 1);
    EXPECT_FALSE(f.Contando());
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Vagas(), QStringLiteral("7391:0:0"));

    ExecutaSQL(QStringLiteral("update inventario set inv_funparcod_contando_1 = :0"), Usuario);
    TFrmContagemEst &g = Abre();
    Nova(g, 1);
    EXPECT_TRUE(g.Contando());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    int esc = VK_ESCAPE;
    g.FormKeyDown(&g, esc, {});
    EXPECT_FALSE(g.Contando());
    EXPECT_EQ(Vagas(), QStringLiteral("0:0:0"));
    (void)inv;
}

// Without an open inventory "&Nova" offers the products for printing only (the screen stays in
// browse mode); the count sheet with stock goes to a PDF with its heading and one line per
// product.
TEST_F(FrmContagemEstTest, ListaParaImpressaoEFolhaEmPdf)
{
    TFrmContagemEst &f = Abre();
    Responde(QStringLiteral("Não há nenhuma contagem em aberto.\r\nDeseja buscar os produtos "
                            "apenas para impressão?"),
             mrYes);
    f.tbNovoClick(f.tbNovo);
    EXPECT_FALSE(f.Contando());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(f.QContagem->RecordCount(), 2);

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("contagem.pdf"));
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { d.SaveToPdf(pdf); };
    f.Filtros->EditFpeCod->SetText(QStringLiteral("7390"));
    f.Filtros->EditFpeDes->SetText(QStringLiteral("FORNECEDOR"));
    f.cbImprimeEstoque->SetChecked(true);
    f.tbImprimirClick(f.tbImprimir);
    TDMImpressao::MostraRelatorio = mostra;
    const QString folha = PdfProbe::Text(pdf);
    ASSERT_FALSE(folha.isEmpty());
    EXPECT_TRUE(folha.contains(QStringLiteral("CONTAGEM DE ESTOQUE"))) << folha.toStdString();
    EXPECT_TRUE(folha.contains(QStringLiteral("Fornecedor: 7390 - FORNECEDOR")));
    EXPECT_TRUE(folha.contains(QStringLiteral("Estoque")));
    EXPECT_EQ(folha.count(QStringLiteral("PRODUTO 1")), 2) << folha.toStdString();
    EXPECT_EQ(f.QContagem->RecordCount(), 2);
}
