#include "TelasEstoqueTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "stock/FormManEstPend.h"

using namespace estoque_teste;

namespace {

class FormManEstPendTest : public TelasEstoqueTest
{
protected:
    void SetUp() override
    {
        TelasEstoqueTest::SetUp();
        ProdutoMarca(10);
        ProdutoMarca(11);
        ProdutoMarca(12, 6, 60);
        Saldos(10, 10, 0, 0, 5);
        Saldos(12, 60, 0, 0, 18);
    }

    TFormManEstPend &Abre()
    {
        TFormManEstPend &f = AbreTelaAtiva(QStringLiteral("formmanestpend"), FormManEstPend);
        f.tbNovoClick(f.tbNovo);
        return f;
    }

    // The quantity typed in the product's row; true when the row took it.
    static bool Digita(TFormManEstPend &f, int procod, double qtde)
    {
        return DigitaLinha(f.QueryEst, "estprocod", procod, "qtde", qtde);
    }

    // "&Gravar" answered Yes; then the messages that follow, in order.
    void Grava(TFormManEstPend &f,
               std::initializer_list<const char *> depois = {"Produtos liberados com sucesso!"})
    {
        Responde(QStringLiteral("Tem certeza que deseja gravar este lançamento?"), mrYes);
        for (const char *texto : depois)
            Responde(QString::fromUtf8(texto), mrOk);
        f.tbGravarClick(f.tbGravar);
    }

    static int Movimentos() { return Inteiro(QStringLiteral("select count(*) from estpendmv")); }
};

} // namespace

// Only products with pending stock are listed; a quantity above the pending one is refused when
// typed; the typed rows are released in full, rows left at 0 are not sent; the screen is idle
// again.
TEST_F(FormManEstPendTest, LiberaQuantidadesDigitadas)
{
    TFormManEstPend &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), TFormManEstPend::Banner);
    EXPECT_FALSE(f.Ocioso());
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());
    ASSERT_EQ(f.QueryEst->RecordCount(), 2);
    SalvaImagemEstoque(f, QStringLiteral("FormManEstPend.png"));

    Responde(QStringLiteral("As quantidades não pode ser maior que que as quatidades pendentes do "
                            "produto.\r\nPendente: 5\r\nContagem: 6"),
             mrOk);
    EXPECT_FALSE(Digita(f, 10, 6));
    EXPECT_TRUE(Digita(f, 10, 5));
    // Product 12 in packages of 6: 3 packages are all of its 18 units, 4 would be 24.
    Responde(QStringLiteral("Pendente: 18\r\nContagem: 24"), mrOk);
    EXPECT_FALSE(Digita(f, 12, 4));
    Grava(f);
    EXPECT_EQ(Estoque(10, "estqtdepend"), 0);
    EXPECT_EQ(Estoque(12, "estqtdepend"), 18);
    EXPECT_EQ(Movimentos(), 1);
    EXPECT_EQ(Texto(QStringLiteral("select estpendmvnatcod || estpendmvesp || estpendmvqtde || "
                                   "estpendmvrotina || estpendmvhistorico from estpendmv")),
              QStringLiteral("SGC5") + TFormManEstPend::Banner +
                  QStringLiteral("LANCAMENTO DE MANUTENÇÃO DE ESTOQUE PENDENTE"));
    EXPECT_TRUE(f.Ocioso());
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
}

// The release is all or none: a second row whose pending quantity another station lowered
// since the list was read is refused under its lock, and the first row is not released either.
TEST_F(FormManEstPendTest, FalhaNaSegundaLinhaNaoLiberaNada)
{
    TFormManEstPend &f = Abre();
    EXPECT_TRUE(Digita(f, 10, 5));
    EXPECT_TRUE(Digita(f, 12, 3));
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 6 where estprocod = 12"));
    Responde(QStringLiteral("Tem certeza que deseja gravar este lançamento?"), mrYes);
    Responde(QStringLiteral("Pendente: 6\r\nContagem: 18"), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Estoque(10, "estqtdepend"), 5);
    EXPECT_EQ(Estoque(12, "estqtdepend"), 6);
    EXPECT_EQ(Movimentos(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_FALSE(f.Ocioso()); // the typed quantities stay for a correction
}

// The destinations: the damaged-goods invoice only opens the other-invoices screen; the
// return invoice releases first, as the conversion does; nothing typed still reports success.
TEST_F(FormManEstPendTest, Destinos)
{
    TFormManEstPend &f = Abre();
    EXPECT_TRUE(Digita(f, 10, 2));
    f.cbEstFim->SetItemIndex(1);
    Grava(f, {"Tela ainda não disponível nesta versão."});
    EXPECT_EQ(Estoque(10, "estqtdepend"), 5);

    f.tbNovoClick(f.tbNovo);
    EXPECT_TRUE(Digita(f, 10, 2));
    f.cbEstFim->SetItemIndex(3);
    Grava(f, {"Produtos liberados com sucesso!", "Tela ainda não disponível nesta versão."});
    EXPECT_EQ(Estoque(10, "estqtdepend"), 3);

    f.tbNovoClick(f.tbNovo);
    f.cbEstFim->SetItemIndex(0);
    Grava(f);
    EXPECT_EQ(Estoque(10, "estqtdepend"), 3);
}
