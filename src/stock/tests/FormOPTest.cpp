#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "stock/FormOP.h"
#include "stock/OrdemProducao.h"

using namespace producao_teste;

namespace {

// Flour 8301 (25 available) and the bread 8310 (2 kg per batch, yield 12) and cake 8311 (1 kg).
class FormOPTest : public ProducaoTest
{
protected:
    void SetUp() override
    {
        ProducaoTest::SetUp();
        ProdutoProducao(8301, "PR", AppMateriaPrima, 1.5, 25);
        ProdutoProducao(8310, "PR", AppRevenda, 0, 0);
        ProdutoProducao(8311, "PR", AppRevenda, 0, 0);
        ExecutaSQL(QStringLiteral("update uve_base set uvedispentr = 'S'"));
        ExecutaSQL(QStringLiteral("insert into proacabado values (8310, 12)"));
        ExecutaSQL(QStringLiteral("insert into promp values (8310, 8301, 2), (8311, 8301, 1)"));
    }

    void TearDown() override
    {
        RegistrarGerenciadorImpressao(nullptr);
        ProducaoTest::TearDown();
    }

    TFormOP &Abre() { return AbreTelaAtiva(QStringLiteral("formop"), FormOP); }

    // The product typed in the panel (mode "Pro."), then the quantity and Enter.
    static void Item(TFormOP &f, int produto, const QString &qtde)
    {
        f.Editcodpro->SetText(QString::number(produto));
        f.BuscaProduto();
        f.EditQtde->SetText(qtde);
        f.IncluiItem();
    }
};

} // namespace

// A new order through the panel: the composition with the flour available, a refused item, two
// items saved; printing without a print manager leaves "AA", with one it becomes "SP".
TEST_F(FormOPTest, NovaOrdemPeloPainel)
{
    TFormOP &f = Abre();
    f.bbPro->SetCaption(QStringLiteral("Pro."));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("MANUTENÇÃO DE ORDENS DE PRODUÇÃO [23.09.11.1]"));
    f.tbNovoClick(f.tbNovo);
    f.Editcodpro->SetText(QStringLiteral("8310"));
    f.BuscaProduto();
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("PRODUTO 8310"));
    EXPECT_EQ(f.EditQtdeProAcab->Text(), QStringLiteral("12"));
    ASSERT_EQ(f.Ordem->QueryProMP->RecordCount(), 1);
    EXPECT_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdedisp")).AsFloat(), 25);
    f.EditQtde->SetText(QStringLiteral("10"));
    EXPECT_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdeFin")).AsFloat(), 20);
    SalvaImagemEstoque(f, QStringLiteral("FormOP_Incluir.png"));
    f.IncluiItem();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabItens);
    RespondeContendo(QStringLiteral("Qtde Disp: 5"), mrOk);
    Item(f, 8311, QStringLiteral("10"));
    Item(f, 8311, QStringLiteral("5"));
    EXPECT_EQ(f.Ordem->QueryOPI->RecordCount(), 2);
    SalvaImagemEstoque(f, QStringLiteral("FormOP_Itens.png"));
    f.tbGravarClick(f.tbGravar);
    const int opcod = f.Ordem->Codigo();
    ASSERT_GT(opcod, 0);
    EXPECT_DOUBLE_EQ(Estoque(8301, "estqtderes"), 25);

    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("AA"));
    QStringList pedidos;
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &parametros) {
        pedidos << operacao + QLatin1Char('|') + parametros;
    });
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("SP"));
    EXPECT_EQ(
        pedidos,
        QStringList{QStringLiteral("ORDEM_PRODUCAO|P_OPCOD=%1&P_EMP=%2&").arg(opcod).arg(Empresa)});
    Responde(QStringLiteral("Essa ordem de produção já foi impressa.\r\nDeseja imprimir "
                            "novamente?"),
             mrNo);
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(pedidos.size(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
