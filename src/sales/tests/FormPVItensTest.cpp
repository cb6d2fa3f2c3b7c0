// The desk order's items page offscreen against PostgreSQL with the sales fixture: the item line
// (search modes, the product search, prices, tax checks, quantity bands, the repeated
// packaging), writing lines, the totals strip, the general discount, freight and insurance,
// and the round trips of the line.
#include "FormPVTestSupport.h"

#include "core/rules/OperacaoFiscal.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/FormPVBuscaPro.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace {

using Fx = TFixtureVendas;

// Products of these tests (besides the fixture's): table prices 600,00 and 400,00 with 15 %
// permitted, 100,00 with 5 % and 50,00 with 10 %, one priced 0 and one without an NCM.
constexpr int Produto600 = 140;
constexpr int Produto400 = 141;
constexpr int Produto100 = 142;
constexpr int Produto50 = 143;
constexpr int ProdutoSemPreco = 150;
constexpr int ProdutoSemNCM = 151;

void ProdutoTeste(Fx &fixture, int codigo, const char *descricao, double preco, double desconto,
                  const char *ncm)
{
    fixture.Produto({codigo,
                     QString::fromLatin1(descricao),
                     QStringLiteral("R%1").arg(codigo),
                     QString::fromLatin1(ncm),
                     preco,
                     desconto,
                     0,
                     100,
                     0,
                     {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0,
                       QStringLiteral("78900%1").arg(codigo)}}});
    fixture.Executa(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                                   "tribprouforig, tribproufdest, tribprogtcod) values "
                                   "(:0, :1, 'SP', 'SP', :2)"),
                    VarArrayOf({codigo, Fx::RegimeTributario, Fx::GrupoST + 1}));
}

class FormPVItensTest : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        Fx fixture(dbvux());
        fixture.Monta();
        ProdutoTeste(fixture, Produto600, "PRODUTO SEISCENTOS", 600, 15, "15079011");
        ProdutoTeste(fixture, Produto400, "PRODUTO QUATROCENTOS", 400, 15, "15079011");
        ProdutoTeste(fixture, Produto100, "PRODUTO CEM", 100, 5, "15079011");
        ProdutoTeste(fixture, Produto50, "PRODUTO CINQUENTA", 50, 10, "15079011");
        ProdutoTeste(fixture, ProdutoSemPreco, "PRODUTO SEM PRECO", 0, 0, "15079011");
        ProdutoTeste(fixture, ProdutoSemNCM, "PRODUTO SEM NCM", 10, 0, "");
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (30, 'VENDEDORA ANA')"));
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                  "('ANA', md5('1'), 30)"));
        ExecutaSQL(QStringLiteral("insert into usuemp values (30, 1)"));
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvtl')"));
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from conf where confempparcod = 1")))
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1)"));
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        // A message no test scripted fails the test instead of waiting for a user.
        semDialogos_ = std::make_unique<TScriptedDialogs>();
        Executa({"delete from descpv", "delete from pvi", "delete from pvplpg", "delete from pv",
                 "update conf set conf_usa_pv_orc = 'N'"});
        DMPVBuscaProCompartilhado().QueryPro->Close();
    }

    void TearDown() override
    {
        TelaPVTest::TearDown();
        semDialogos_.reset();
    }

    std::unique_ptr<TScriptedDialogs> semDialogos_;

    static TFormPV &NovoPedido() { return NovoPedidoNosItens(); }

    static int Pedido(TFormPV &tela)
    {
        return tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    }

    // Types a code (and a known packaging) and leaves the product code.
    static void Digita(TFormPV &tela, const QString &codigo, int embalagem = 0)
    {
        tela.EditProCod->SetText(codigo);
        if (embalagem > 0)
            tela.EditUVECod->SetText(QString::number(embalagem));
        tela.EditProCodExit(tela.EditProCod);
    }

    static void Quantidade(TFormPV &tela, const QString &qtde)
    {
        tela.EditQtde->SetText(qtde);
        int tecla = qtde.endsWith(u',') ? VK_OEM_COMMA : int('0');
        tela.EditQtdeKeyUp(tela.EditQtde, tecla, {});
    }

    static void Percentual(TFormPV &tela, const QString &percentual)
    {
        tela.EditPercDescAplicado->OnEnter(tela.EditPercDescAplicado);
        tela.EditPercDescAplicado->SetText(percentual);
        int tecla = int('0');
        tela.EditPercDescAplicadoKeyUp(tela.EditPercDescAplicado, tecla, {});
    }

    // A line typed, with quantity and an applied percentage, then Enter.
    static void Inclui(TFormPV &tela, int produto, const QString &qtde,
                       const QString &percentual = QString())
    {
        Digita(tela, QString::number(produto), produto * 10 + 1);
        Quantidade(tela, qtde);
        if (!percentual.isEmpty())
            Percentual(tela, percentual);
        tela.IncluirItem();
    }

    static QString Linhas(int pvcod)
    {
        return Texto(QStringLiteral("select string_agg(pviseq||':'||pviprocod||':'||pviqtde||':'||"
                                    "round(pvivlven,2)||':'||round(pvivltotal,2), ' ' order by "
                                    "pviseq) from pvi where pvipvcod = :0"),
                     pvcod);
    }
};

} // namespace

// "Ref." and "C.B." with one sellable packaging fill the line and put the product code in
// place of the typed text; quotes, semicolons and "%" are searched as text.
TEST_F(FormPVItensTest, LinhaPorReferenciaECodigoDeBarras)
{
    TFormPV &tela = NovoPedido();
    struct Caso
    {
        const char *modo;
        const char *digitado;
    };
    for (const Caso &c : {Caso{"Ref.", "OLS9"}, Caso{"C.B.", "7891000102011"}}) {
        SCOPED_TRACE(c.modo);
        tela.LimparLinhaItem();
        tela.bbPro->SetCaption(QString::fromLatin1(c.modo));
        Digita(tela, QString::fromLatin1(c.digitado));
        EXPECT_EQ(tela.EditProCod->Text(), QString::number(Fx::ProdutoIPI));
        EXPECT_EQ(tela.EditUVECod->Text(), QStringLiteral("1021"));
        EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("OLEO DE SOJA 900ML"));
        EXPECT_EQ(tela.EditEmbDes->Text(), QStringLiteral("UNIDADE"));
        EXPECT_EQ(tela.EditVlProduto->Text(), QStringLiteral("7,90"));
        EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("7,90"));
        EXPECT_EQ(tela.EditPercDescAplicado->Text(), QStringLiteral("0,00"));
        EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("1"));
        EXPECT_EQ(tela.EditEstoqueGerencial->Text(), QStringLiteral("120"));
        // 10 % of IPI on one unit of 7,90.
        EXPECT_EQ(tela.EditPviVlIPI->Text(), QStringLiteral("0,79"));
        EXPECT_EQ(tela.EditPviVlFinal->Text(), QStringLiteral("8,6900"));
    }
    SalvaImagem(tela, QStringLiteral("FormPV_itens_linha.png"));

    // Typed text with SQL characters finds nothing and opens the search unfiltered.
    for (const char *modo : {"C.B.", "Ref."})
        for (const char *digitado : {"789'; delete from pro; --", "AB'C;D%", "%"}) {
            SCOPED_TRACE(std::string(modo) + digitado);
            tela.LimparLinhaItem();
            tela.bbPro->SetCaption(QString::fromLatin1(modo));
            TScriptedDialogs dialogs;
            dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
                auto &busca = static_cast<TFormPVBuscaPro &>(f);
                EXPECT_TRUE(busca.ValorFiltro.isEmpty());
                return mrCancel;
            });
            Digita(tela, QString::fromUtf8(digitado));
            EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
        }
    EXPECT_GT(Numero(QStringLiteral("select count(*) from pro")), 5);
}

// A code matching nothing opens the search unfiltered; a product with several packagings
// opens it filtered on the code, and the packaging picked fills the line; Esc picks nothing.
TEST_F(FormPVItensTest, BuscaDoProdutoPelaLinha)
{
    TFormPV &tela = NovoPedido();
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
            auto &busca = static_cast<TFormPVBuscaPro &>(f);
            EXPECT_TRUE(busca.ValorFiltro.isEmpty());
            EXPECT_EQ(busca.CampoFiltro, QStringLiteral("procod"));
            EXPECT_EQ(busca.Pedido.Cliente, Fx::Cliente);
            int tecla = VK_ESCAPE;
            busca.FormKeyDown(&busca, tecla, {});
            return mrCancel;
        });
        Digita(tela, QStringLiteral("999"));
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_TRUE(tela.EditUVECod->Text().isEmpty());
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
            auto &busca = static_cast<TFormPVBuscaPro &>(f);
            EXPECT_EQ(busca.ValorFiltro, QStringLiteral("100"));
            TQuery &q = *DMPVBuscaProCompartilhado().QueryPro;
            EXPECT_EQ(q.RecordCount(), 3);
            EXPECT_TRUE(q.Locate(QStringLiteral("uvecod"), 1002));
            busca.DBGridBDblClick(busca.DBGridB);
            return mrOk;
        });
        Digita(tela, QStringLiteral("100"));
    }
    EXPECT_EQ(tela.EditProCod->Text(), QStringLiteral("100"));
    EXPECT_EQ(tela.EditUVECod->Text(), QStringLiteral("1002"));
    EXPECT_EQ(tela.EditEmbDes->Text(), QStringLiteral("FARDO 6"));
    // 20,00 × 6 − 2 %.
    EXPECT_EQ(tela.EditVlProduto->Text(), QStringLiteral("117,60"));
    // The statement of the filtered search does not stay for the next one.
    EXPECT_FALSE(DMPVBuscaProCompartilhado().QueryPro->Active());

    // The list button searches without a filter.
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
        EXPECT_TRUE(static_cast<TFormPVBuscaPro &>(f).ValorFiltro.isEmpty());
        return mrCancel;
    });
    tela.bbPro->Click();
}

// A seller with a product list sells only those products: one of the list fills the line,
// another opens the search, which lists the list's products only.
TEST_F(FormPVItensTest, ListaDeProdutosDoVendedor)
{
    ExecutaSQL(QStringLiteral("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (:0, :1)"),
               VarArrayOf({Fx::Vendedor, Produto600}));
    TFormPV &tela = NovoPedido();
    tela.SelecionarVendedor();
    EXPECT_EQ(tela.VendedorListaProdutos, Fx::Vendedor);
    Digita(tela, QString::number(Produto600));
    EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("PRODUTO SEISCENTOS"));
    tela.LimparLinhaItem();
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
            EXPECT_EQ(static_cast<TFormPVBuscaPro &>(f).Pedido.VendedorLista, Fx::Vendedor);
            TQuery &q = *DMPVBuscaProCompartilhado().QueryPro;
            EXPECT_GT(q.RecordCount(), 0);
            for (q.First(); !q.Eof(); q.Next())
                EXPECT_EQ(q.FieldByName(QStringLiteral("procod")).AsInteger(), Produto600);
            return mrCancel;
        });
        Digita(tela, QString::number(Produto400));
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    ExecutaSQL(QStringLiteral("delete from rcapro"));
    tela.SelecionarVendedor();
    EXPECT_EQ(tela.VendedorListaProdutos, 0);
    Digita(tela, QString::number(Produto400));
    EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("PRODUTO QUATROCENTOS"));
}

// Price 0 keeps the previous line; a product without NCM is refused and its code cleared; the
// header must be complete first.
TEST_F(FormPVItensTest, PrecoZeroSemNCMECabecalho)
{
    TFormPV &tela = NovoPedido();
    Digita(tela, QString::number(Produto100), Produto100 * 10 + 1);
    ASSERT_EQ(tela.EditVlVenda->Text(), QStringLiteral("100,00"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Produto sem valor de venda."));
        Digita(tela, QString::number(ProdutoSemPreco), ProdutoSemPreco * 10 + 1);
    }
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.EditPercDesc->Text(), QStringLiteral("5,00"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Produto sem NCM."));
        Digita(tela, QString::number(ProdutoSemNCM), ProdutoSemNCM * 10 + 1);
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Produto sem Tributação ICMS.\r\nEstado :SP\r\nNCM:    07133399"));
        Digita(tela, QString::number(Fx::ProdutoSemGrupo), 1011);
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());

    // Without a plan the header page comes back with its message and the code is cleared.
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).Clear();
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Informe o Plano de Pagamento."));
        Digita(tela, QString::number(Produto100));
    }
    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 0);
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
}

// The PIS/COFINS situation is one code under three names: whichever of them a writer sets, the
// item check accepts the product and billing reads the same code for PIS and COFINS; a product
// without it is refused at entry and billed without it. Two different codes in one write are
// refused.
TEST_F(FormPVItensTest, SituacaoPisCofinsDeUmaColunaSo)
{
    struct Caso
    {
        const char *coluna; // the one column written, nullptr: none
        bool aceito;
    };
    const QString faturado = QStringLiteral(
        "select coalesce(nfipis_cst, '-') || ':' || coalesce(nficofins_cst, '-') from "
        "f_fat_impostos_item(:0, null, null, true, :1, null, 'SP', 'SP', 1, 100)");
    TFormPV &tela = NovoPedido();
    for (const Caso &c : {Caso{"estcstpiscofinscod", true}, Caso{"estpis_cst", true},
                          Caso{"estcofins_cst", true}, Caso{nullptr, false}}) {
        SCOPED_TRACE(c.coluna ? c.coluna : "nenhuma");
        Executa({"update est set estcstpiscofinscod = null where estprocod = 142"});
        if (c.coluna)
            ExecutaSQL(QStringLiteral("update est set %1 = '01' where estprocod = :0")
                           .arg(QString::fromLatin1(c.coluna)),
                       Produto100);
        EXPECT_EQ(Texto(faturado, VarArrayOf({Fx::Empresa, Produto100})),
                  c.aceito ? QStringLiteral("01:01") : QStringLiteral("-:-"));
        tela.EditProCod->Clear();
        if (c.aceito) {
            Digita(tela, QString::number(Produto100), Produto100 * 10 + 1);
            EXPECT_EQ(tela.EditProCod->Text(), QString::number(Produto100));
            EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("100,00"));
        } else {
            TScriptedDialogs dialogs;
            RespondeMensagemContendo(dialogs, QStringLiteral("Produto sem Tributação Federal."));
            Digita(tela, QString::number(Produto100), Produto100 * 10 + 1);
            EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
        }
    }
    EXPECT_THROW(ExecutaSQL(QStringLiteral("update est set estpis_cst = '01', estcofins_cst = "
                                           "'06' where estprocod = :0"),
                            Produto100),
                 EDatabaseError);
    Executa({"update est set estcstpiscofinscod = '01' where estprocod = 142"});
}

// One band from 10 to 20 at 5 %: 10 sets the price 5 % below and the band's code, 9 returns
// to the book's price and 0,00, 10,5 uses the band; the band list button.
TEST_F(FormPVItensTest, FaixaDeDescontoPorQuantidade)
{
    TFormPV &tela = NovoPedido();
    Digita(tela, QString::number(Fx::ProdutoST), 1001);
    ASSERT_EQ(tela.EditVlProduto->Text(), QStringLiteral("20,00"));
    EXPECT_TRUE(tela.bbDescQtde->Enabled());
    struct Caso
    {
        const char *qtde;
        const char *venda;
        const char *percentual;
        const char *faixa;
    };
    for (const Caso &c : {Caso{"10", "19,00", "5,00", "1"}, Caso{"9", "20,00", "0,00", ""},
                          Caso{"10,5", "19,00", "5,00", "1"}, Caso{"21", "20,00", "0,00", ""}}) {
        SCOPED_TRACE(c.qtde);
        Quantidade(tela, QString::fromLatin1(c.qtde));
        EXPECT_EQ(tela.EditVlVenda->Text(), QString::fromLatin1(c.venda));
        EXPECT_EQ(tela.EditPercDescAplicado->Text(), QString::fromLatin1(c.percentual));
        EXPECT_EQ(tela.EditDescQtdeCod->Text(), QString::fromLatin1(c.faixa));
        EXPECT_EQ(tela.DescontoQuantidadeAplicado, *c.faixa != 0);
    }
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("\r\n de 10 à 20 quantidades => 5,00% de desconto "));
    tela.bbDescQtde->Click();
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Nenhum desconto por quantidade encontrado para esse produto."));
    Digita(tela, QString::number(Fx::ProdutoIPI), 1021);
    tela.bbDescQtdeClick(tela.bbDescQtde);
}

// Lines written at Enter: the sequence, the values and the totals; the same packaging again
// asks alter/delete/cancel (alter keeps the row and its sequence, delete removes its requests);
// with repeated packagings allowed it becomes a new line; after the last line is deleted the
// company, seller and client open again.
TEST_F(FormPVItensTest, IncluirAlterarEExcluirLinhas)
{
    // One packaging of 0,1 × 0,2 × 0,5 = 0,01 m³.
    ExecutaSQL(QStringLiteral("update uve_base set uvealtura = 0.1, uvelargura = 0.2, "
                              "uveprofundidade = 0.5 where uvecod = :0"),
               Produto50 * 10 + 1);
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    auto volume = [&tela] {
        return tela.QueryPV->FieldByName(QStringLiteral("pvmetrocubico")).AsFloat();
    };
    Inclui(tela, Produto100, QStringLiteral("2"));
    Inclui(tela, Produto50, QStringLiteral("3"), QStringLiteral("10"));
    EXPECT_NEAR(volume(), 0.03, 1e-9);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:100.00:200.00 2:143:3:45.00:135.00"));
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("2"));
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("350,00"));
    EXPECT_EQ(tela.EditSubTotal->Text(), QStringLiteral("335,00"));
    EXPECT_EQ(Numero(QStringLiteral("select pvvltotal from pv where pvcod = :0"), pvcod), 335);
    EXPECT_EQ(Numero(QStringLiteral("select pvvldesc from pv where pvcod = :0"), pvcod), 15);
    EXPECT_EQ(Texto(QStringLiteral("select pvicanal||' '||pvicadusuparcod||' '||pvidescflex||' '"
                                   "||pvibasedebcred from pvi where pvipvcod = :0 and pviseq = 2"),
                    pvcod),
              QStringLiteral("TL 30 10 45.0000"));
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_TRUE(tela.DBEditCliCod->ReadOnly());

    // The same packaging: alter loads the stored prices and writing keeps the sequence; the
    // line's old total and volume leave the order's before the new ones enter.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
        Digita(tela, QString::number(Produto50), Produto50 * 10 + 1);
    }
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("45,00"));
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("3"));
    EXPECT_EQ(tela.EditPercDescAplicado->Text(), QStringLiteral("10,00"));
    Quantidade(tela, QStringLiteral("5"));
    tela.IncluirItem();
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:100.00:200.00 2:143:5:45.00:225.00"));
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("2"));
    EXPECT_EQ(Numero(QStringLiteral("select pvvltotal from pv where pvcod = :0"), pvcod), 425);
    EXPECT_NEAR(Numero(QStringLiteral("select pvmetrocubico from pv where pvcod = :0"), pvcod),
                0.05, 1e-9);

    // Allowed twice: a new line with the next sequence.
    tela.PermiteUveRepetida = true;
    Inclui(tela, Produto50, QStringLiteral("1"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:100.00:200.00 2:143:5:45.00:225.00 "
                                            "3:143:1:50.00:50.00"));
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("3"));

    // The grid's double click finds the row picked; delete takes its requests with it.
    tela.PermiteUveRepetida = false;
    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvpviprocod, "
                              "descpvpviseq, descpvcadusuparcod) values ('I', :0, :1, 2, 30)"),
               VarArrayOf({pvcod, Produto50}));
    ASSERT_TRUE(tela.QueryPVI->Locate(QStringLiteral("pviseq"), 2));
    for (int excluir = 0; excluir < 2; ++excluir) {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente."), mrNo);
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        tela.QueryPVI->Locate(QStringLiteral("pviprocod"), Produto50);
        tela.DBGrid2DblClick(tela.DBGrid2);
    }
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from descpv where descpvpvcod = :0"), pvcod),
              0);
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("1"));
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("200,00"));
    EXPECT_NEAR(volume(), 0, 1e-9);
    // The deletions reach the database with the next write.
    tela.GravarCabecalhoEItens();
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:100.00:200.00"));

    // The last line goes; an order of freight only shows no discount.
    tela.QueryPV->FieldByName(QStringLiteral("pvvlfrete")).SetAsFloat(10);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente."), mrNo);
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        Digita(tela, QString::number(Produto100), Produto100 * 10 + 1);
    }
    tela.GroupBox1Exit(tela.GroupBox1);
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("0"));
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("0"));
    EXPECT_FALSE(tela.DBEditCliCod->ReadOnly());
    EXPECT_FALSE(tela.DBEditRcaCod->ReadOnly());
    EXPECT_FALSE(tela.DBEditEmpCod->ReadOnly());
}

// A discount beyond the permitted one: refused with its details, or filed as a request when the
// company uses them and the user says Yes (the line is written with it); a refused line writes
// nothing and keeps what was typed.
TEST_F(FormPVItensTest, DescontoAlemDoPermitido)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Desconto não permitido.\r\n\r\n%Desc.Permitido: 5,00"));
        Inclui(tela, Produto100, QStringLiteral("1"), QStringLiteral("8"));
    }
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("92,00"));
    EXPECT_TRUE(Linhas(pvcod).isEmpty());

    tela.UsaSolicitacaoDesconto = true;
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Gostaria de solicitar uma autorização de desconto"), mrYes);
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Foi envidada uma solicitação para autorização de "
                                                "desconto.\r\nAguarde aprovação."));
        tela.IncluirItem();
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:1:92.00:92.00"));
    EXPECT_EQ(Texto(QStringLiteral("select descpvtipo||' '||descpvpviprocod||' '||descpvpviseq||' '"
                                   "||descpvdesctab||' '||descpvdescsolicitado from descpv where "
                                   "descpvpvcod = :0"),
                    pvcod),
              QStringLiteral("I 142 1 5 8"));

    // Over the stock: "Estoque insuficiente!" on the quantity, nothing written.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Estoque insuficiente!"));
        Inclui(tela, Produto50, QStringLiteral("101"));
    }
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("101"));
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod), 1);
}

// Leaving the product code with a known product costs at most 6 round trips, each key released
// in "Quantidade" exactly one, the 10th line written costs what the 1st did, and a general
// discount over the lines at most 5.
TEST_F(FormPVItensTest, IdasEVoltasDaLinha)
{
    TFormPV &tela = NovoPedido();
    quint64 antes = dbvux().RoundTrips();
    Digita(tela, QString::number(Fx::ProdutoIPI));
    EXPECT_LE(dbvux().RoundTrips() - antes, 6u);
    EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("OLEO DE SOJA 900ML"));
    for (const char *qtde : {"1", "12", "12,", "12,5"}) {
        SCOPED_TRACE(qtde);
        antes = dbvux().RoundTrips();
        Quantidade(tela, QString::fromLatin1(qtde));
        EXPECT_EQ(dbvux().RoundTrips() - antes, 1u);
    }
    tela.LimparLinhaItem();

    std::vector<quint64> idas;
    for (int linha = 0; linha < 10; ++linha) {
        Digita(tela, QString::number(linha % 2 ? Produto50 : Produto100),
               (linha % 2 ? Produto50 : Produto100) * 10 + 1);
        Quantidade(tela, QStringLiteral("1"));
        tela.PermiteUveRepetida = true;
        antes = dbvux().RoundTrips();
        tela.IncluirItem();
        idas.push_back(dbvux().RoundTrips() - antes);
    }
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), Pedido(tela)),
              10);
    EXPECT_EQ(idas.front(), idas.back());
    EXPECT_LE(idas.back(), 5u);

    // A general discount over the lines: their reads in one trip, the write in one transaction.
    tela.QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(37.5);
    antes = dbvux().RoundTrips();
    tela.RatearDescontoGeral(37.5, 5);
    EXPECT_LE(dbvux().RoundTrips() - antes, 5u);
    EXPECT_EQ(
        Numero(QStringLiteral("select sum(pvivltotal) from pvi where pvipvcod = :0"), Pedido(tela)),
        712.5);
}

// The general discount: 10 % of 1.000,00; an amount of 123,47 over 600,00 and 400,00 with the
// rounding rest on the first line; the refusals; a new line afterwards keeps its own price.
TEST_F(FormPVItensTest, DescontoGeral)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Não há nenhum valor a ser descontado"));
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QStringLiteral("10"));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    }
    EXPECT_TRUE(tela.EditTotalPercDesc->Text().isEmpty());

    Inclui(tela, Produto600, QStringLiteral("1"));
    Inclui(tela, Produto400, QStringLiteral("1"));
    ASSERT_EQ(tela.EditValorTabela->Text(), QStringLiteral("1.000,00"));
    tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
    tela.EditTotalPercDesc->SetText(QStringLiteral("10"));
    tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:140:1:540.00:540.00 2:141:1:360.00:360.00"));
    EXPECT_EQ(Texto(QStringLiteral("select round(pvvldesc,2)||' '||round(pvvltotal,2) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("100.00 900.00"));
    EXPECT_TRUE(tela.ValorAnteriorDesconto.isEmpty());

    // By amount: 12,35 % shown; 525,90 and 350,60, then the first line takes the rest.
    tela.DBEdit17Enter(tela.DBEdit17);
    tela.QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(123.47);
    tela.DBEdit17Exit(tela.DBEdit17);
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("12,35"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:140:1:525.93:525.93 2:141:1:350.60:350.60"));
    EXPECT_EQ(Numero(QStringLiteral("select round(pvvltotal,2) from pv where pvcod = :0"), pvcod),
              876.53);

    struct Recusa
    {
        bool porValor;
        double valor;
        const char *mensagem;
    };
    for (const Recusa &r :
         {Recusa{false, 100, "Só é possível conceder um desconto menor que 100%"},
          Recusa{true, 1000, "Só é possível conceder um desconto menor que o valor do pedido"}}) {
        SCOPED_TRACE(r.mensagem);
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QString::fromUtf8(r.mensagem));
        if (r.porValor) {
            tela.DBEdit17Enter(tela.DBEdit17);
            tela.QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(r.valor);
            tela.DBEdit17Exit(tela.DBEdit17);
            EXPECT_NEAR(tela.QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat(), 123.47,
                        0.005);
        } else {
            tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
            tela.EditTotalPercDesc->SetText(QStringLiteral("100"));
            tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
            EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("12,35"));
        }
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:140:1:525.93:525.93 2:141:1:350.60:350.60"));

    // A new line keeps its own price; the discount is measured again from every line.
    Inclui(tela, Produto100, QStringLiteral("1"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:140:1:525.93:525.93 2:141:1:350.60:350.60 "
                                            "3:142:1:100.00:100.00"));
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("1.100,00"));
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("11,22"));
    EXPECT_EQ(Numero(QStringLiteral("select round(pvvldesc,2) from pv where pvcod = :0"), pvcod),
              123.47);
}

// Above the lines' average flexible discount the authorisation is asked: No restores the
// percentage, Yes files the header request; an item with an open request blocks the general
// discount and is listed.
TEST_F(FormPVItensTest, DescontoGeralAcimaDaMediaEPendencias)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    Inclui(tela, Produto100, QStringLiteral("1"));
    Inclui(tela, Produto50, QStringLiteral("1"));
    EXPECT_EQ(tela.MediaFlexItens(), 7.5);
    auto desconto = [&tela](const char *p) {
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QString::fromLatin1(p));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    };
    const QString pergunta = QStringLiteral(
        "Desconto no cabeçalho maior que a média dos flexíveis nos itens.\r\nPercentual Desconto "
        "Informado: 8,00\r\nMédia Itens: 7,50\r\nDeseja requisitar autorização de desconto para "
        "esse pedido?");
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, pergunta, mrNo);
        desconto("8");
    }
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("0"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:1:100.00:100.00 2:143:1:50.00:50.00"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, pergunta, mrYes);
        desconto("8");
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:1:92.00:92.00 2:143:1:46.00:46.00"));
    const int requisicao =
        RetornaValorSQL(QStringLiteral("select descpvcod from descpv where descpvpvcod = :0 and "
                                       "descpvtipo = 'P' and descpvdesctab = 7.5 and "
                                       "descpvdescsolicitado = 8"),
                        pvcod)
            .AsInteger();
    EXPECT_GT(requisicao, 0);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger(), requisicao);
    // At or below the average the header request goes.
    desconto("5");
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from descpv where descpvpvcod = :0"), pvcod),
              0);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger(), 0);

    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvpviprocod, "
                              "descpvpviseq, descpvcadusuparcod, descpvparecerusuparcod) values "
                              "('I', :0, :1, 2, 30, 0)"),
               VarArrayOf({pvcod, Produto50}));
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(
        dialogs, QStringLiteral("possuem autorização de desconto pendente.\r\n143 - PRODUTO "
                                "CINQUENTA"));
    desconto("6");
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("5"));
}

// A failure while the general discount writes leaves every line, the header and the requests
// as stored, and the strip as it was.
TEST_F(FormPVItensTest, FalhaNoDescontoGeralNadaGrava)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    Inclui(tela, Produto100, QStringLiteral("1"));
    Inclui(tela, Produto50, QStringLiteral("1"));
    const QString linhas = Linhas(pvcod);
    const QString total = tela.EditVlTotal->Text();
    // The second line's update is refused after the first line and the header were written.
    ExecutaSQL(QStringLiteral("alter table pvi add constraint pvi_teste_falha check (pvivlven > "
                              "47 or pvivlven = 50) not valid"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Desconto no cabeçalho maior que a média"),
                                 mrYes);
        RespondeMensagemContendo(dialogs, QStringLiteral("Valor não permitido"));
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QStringLiteral("8"));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    }
    ExecutaSQL(QStringLiteral("alter table pvi drop constraint pvi_teste_falha"));
    EXPECT_EQ(Linhas(pvcod), linhas);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from descpv where descpvpvcod = :0"), pvcod),
              0);
    EXPECT_EQ(Texto(QStringLiteral("select round(pvvldesc,2)||' '||round(pvvltotal,2) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("0.00 150.00"));
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("0"));
    EXPECT_EQ(tela.EditVlTotal->Text(), total);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger(), 0);
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pvivlven")).AsFloat(), 100);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    // The screen goes on: the same discount without the refusal writes.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Desconto no cabeçalho maior que a média"),
                                 mrYes);
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QStringLiteral("8"));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:1:92.00:92.00 2:143:1:46.00:46.00"));
}

// Freight counts at every key, insurance once its edit is left; the running weight.
TEST_F(FormPVItensTest, FreteSeguroEPeso)
{
    ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 2.5 where uvecod = :0"),
               Produto100 * 10 + 1);
    TFormPV &tela = NovoPedido();
    Inclui(tela, Produto100, QStringLiteral("2"));
    Inclui(tela, Produto50, QStringLiteral("1"));
    EXPECT_EQ(tela.EditVlTotal->Text(), QStringLiteral("250,00"));
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 5,000"));
    // Typed key by key: the freight counts at every key, the insurance once its edit is left.
    // Entered as the keyboard enters it: the shown value selected, so typing replaces it.
    tela.DBEditVlFrete->SetFocus();
    tela.DBEditVlFrete->selectAll();
    QTest::keyClicks(tela.DBEditVlFrete, QStringLiteral("12"));
    EXPECT_EQ(tela.EditVlTotal->Text(), QStringLiteral("262,00"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvvltotal")).AsFloat(), 262);
    tela.DBEditVlSeguro->SetFocus();
    tela.DBEditVlSeguro->selectAll();
    QTest::keyClicks(tela.DBEditVlSeguro, QStringLiteral("8"));
    EXPECT_EQ(tela.EditVlTotal->Text(), QStringLiteral("262,00"));
    tela.DBEditVlSeguro->DoExit();
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvvlseguro")).AsFloat(), 8);
    EXPECT_EQ(tela.EditVlTotal->Text(), QStringLiteral("270,00"));
    EXPECT_EQ(tela.DBEdit17->MaxLength(), 8);
    EXPECT_TRUE(tela.DBEditVlFrete->Hint().contains(
        QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota "
                       "Fiscal")));
    // Three lines and the strip.
    Inclui(tela, Produto400, QStringLiteral("1"));
    tela.resize(1200, 720);
    SalvaImagem(tela, QStringLiteral("FormPV_itens_totais.png"));
}

// The small buttons of the line: the search mode cycles, the price origin checks the header
// and the line first, the basket button the header.
TEST_F(FormPVItensTest, BotoesDaLinha)
{
    TFormPV &tela = NovoPedido();
    for (const char *modo : {"Ref.", "C.B.", "Pro."}) {
        tela.bbseta->Click();
        EXPECT_EQ(tela.bbPro->Caption(), QString::fromLatin1(modo));
    }
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs, QStringLiteral("Selecione o Produto."));
    tela.bbOrigemPrecoClick(tela.bbOrigemPreco);
    Digita(tela, QString::number(Fx::ProdutoIPI));
    RespondeMensagemContendo(dialogs, QStringLiteral("Preço Final: 7,90"));
    tela.bbOrigemPrecoClick(tela.bbOrigemPreco);
    tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).Clear();
    RespondeMensagemContendo(dialogs, QStringLiteral("Selecione o RCA."));
    tela.bbOrigemPrecoClick(tela.bbOrigemPreco);
    // The basket button prices its lines for the order's seller: without one the header's
    // check stops it before the dialog opens.
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe o Vendedor."));
    tela.sbCestaClick(tela.sbCesta);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Prices and totals with more decimals than their columns keep: the rows hold what the database
// stored, so a second general discount and a change of the line write without a refusal.
TEST_F(FormPVItensTest, DescontosSeguidosComCentavos)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    Inclui(tela, Produto50, QStringLiteral("3"));
    auto desconto = [&tela](const char *p) {
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QString::fromLatin1(p));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    };
    const QString somas = QStringLiteral("select (select sum(pvivltotal) from pvi where pvipvcod "
                                         "= :0) - pvvltotal from pv where pvcod = :0");
    for (const char *p : {"7,77", "3,33", "9,99"}) {
        SCOPED_TRACE(p);
        desconto(p);
        EXPECT_EQ(Numero(somas, pvcod), 0);
    }
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente."), mrYes);
        Digita(tela, QString::number(Produto50), Produto50 * 10 + 1);
    }
    Quantidade(tela, QStringLiteral("4"));
    tela.IncluirItem();
    EXPECT_EQ(Numero(QStringLiteral("select pviqtde from pvi where pvipvcod = :0"), pvcod), 4);
}

// Enter in "%Desc.Apl" adds the line whatever the screen's origin.
TEST_F(FormPVItensTest, EnterNoDescontoAplicadoIncluiEmQualquerOrigem)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    int linhas = 0;
    for (const auto &[origem, produto] : std::initializer_list<std::pair<const char *, int>>{
             {"OP", Produto100}, {"", Produto50}, {"TL", Produto400}}) {
        SCOPED_TRACE(origem);
        tela.Origem = QString::fromLatin1(origem);
        Digita(tela, QString::number(produto), produto * 10 + 1);
        Quantidade(tela, QStringLiteral("1"));
        QApplication::setActiveWindow(&tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
        tela.EditPercDescAplicado->SetFocus();
        ASSERT_TRUE(tela.EditPercDescAplicado->Focused());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(tela.EditPercDescAplicado, &enter);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod),
                  ++linhas);
        EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    }
}

// In "Pro." mode a text that is not a whole number is no product code: no statement runs without
// its parameter, the search opens unfiltered and the line stays empty.
TEST_F(FormPVItensTest, CodigoComLetrasAbreABusca)
{
    TFormPV &tela = NovoPedido();
    for (const char *digitado : {"ABC", "12A", "1e3", "99999999999"}) {
        SCOPED_TRACE(digitado);
        tela.LimparLinhaItem();
        tela.bbPro->SetCaption(QStringLiteral("Pro."));
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
            EXPECT_TRUE(static_cast<TFormPVBuscaPro &>(f).ValorFiltro.isEmpty());
            return mrCancel;
        });
        EXPECT_NO_THROW(Digita(tela, QString::fromLatin1(digitado)));
        EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// The applied discount as a clerk types it: clicked into, "5" replaces the "0,00" shown (the
// price follows); Tab out of it adds the line as Enter does; a percentage outside 0 to 100 and a
// minus sign in the sale price are refused with a word; leaving the line another way with a
// product loaded says the line was not added.
TEST_F(FormPVItensTest, DescontoAplicadoComoOBalconistaDigita)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    QApplication::setActiveWindow(&tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    auto clicaEDigita = [&](TEdit *edit, const QString &texto) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        TypeText(edit, texto);
    };

    Digita(tela, QString::number(Produto100), Produto100 * 10 + 1);
    Quantidade(tela, QStringLiteral("2"));
    ASSERT_EQ(tela.EditPercDescAplicado->Text(), QStringLiteral("0,00"));
    clicaEDigita(tela.EditPercDescAplicado, QStringLiteral("5"));
    EXPECT_EQ(tela.EditPercDescAplicado->Text(), QStringLiteral("5"));
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("95,00"));
    QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Tab);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:95.00:190.00"));
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());

    for (const char *fora : {"150", "-5"}) {
        SCOPED_TRACE(fora);
        Digita(tela, QString::number(Produto50), Produto50 * 10 + 1);
        Quantidade(tela, QStringLiteral("1"));
        Percentual(tela, QString::fromLatin1(fora));
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("O valor de: %Desc.Apl deve estar entre 0,00 e 100,00."));
        tela.IncluirItem();
        EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:95.00:190.00"));
        EXPECT_EQ(tela.EditProCod->Text(), QString::number(Produto50));
    }
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Não é permitido informar valor negativo."));
        tela.EditVlVenda->SetFocus();
        TypeText(tela.EditVlVenda, QStringLiteral("-"));
    }
    EXPECT_FALSE(tela.EditVlVenda->Text().contains(u'-'));
    // A minus sign typed on the quantity is refused aloud, never dropped in silence.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Não é permitido informar valor negativo."));
        QChar menos = u'-';
        tela.EditQtde->OnKeyPress(tela.EditQtde, menos);
        EXPECT_TRUE(menos.isNull());
    }

    // The line left for the grid: cleared, and the clerk is told.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("O item em digitação não foi incluído no pedido."));
        tela.DBGrid2->SetFocus();
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:95.00:190.00"));

    // A negative general discount would raise every price: refused.
    tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
    tela.EditTotalPercDesc->SetText(QStringLiteral("-10"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("O desconto não pode ser negativo."));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:142:2:95.00:190.00"));
}
