/*
 * Drives the production order screen end to end on a test database, calling its lookups and click
 * handlers directly and then checking both the composition held in memory and the rows stored by
 * the save. An item passes through product lookup, quantity, inclusion and save, in that order.
 * The fixture's flour stock and per-batch quantities are what the expected figures derive from.
 * Dialog answers are queued before the action that raises them, and each test ends by checking
 * that none is left over.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "stock/FormOP.h"
#include "stock/FormOPIncluiMPReprocesso.h"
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
        // The 1.5 is the unit purchase cost and the 25 the stock. Both come back later: 25 as the
        // available flour, and 2 × 1.5 = 3.0000 as the stored material cost.
        ProdutoProducao(8301, "PR", AppMateriaPrima, 1.5, 25);
        ProdutoProducao(8310, "PR", AppRevenda, 0, 0);
        ProdutoProducao(8311, "PR", AppRevenda, 0, 0);
        // There is no where clause, so this marks the packagings that exist at this point. It has
        // to stay after the products have been created.
        ExecutaSQL(QStringLiteral("update uve_base set uvedispentr = 'S'"));
        ExecutaSQL(QStringLiteral("insert into proacabado values (8310, 12)"));
        // Quantities are per batch: 10 batches of 8310 take 20 of flour, and each batch of 8311
        // takes 1 more.
        ExecutaSQL(QStringLiteral("insert into promp values (8310, 8301, 2), (8311, 8301, 1)"));
    }

    void TearDown() override
    {
        // The print manager registered in a test captures a local list by reference. Left
        // registered, a later print would write to a list that no longer exists.
        RegistrarGerenciadorImpressao(nullptr);
        ProducaoTest::TearDown();
    }

    TFormOP &Abre() { return AbreTelaAtiva(QStringLiteral("formop"), FormOP); }

    // The product typed in the panel (mode "Pro."), then the quantity and Enter.
    static void Item(TFormOP &f, int produto, const QString &qtde)
    {
        // The lookup reads the code from the edit, so the text is set first. The caller must
        // already have put bbPro in mode "Pro.", or the number would be taken for a bar code.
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
    // The button's caption is itself the lookup mode, so setting it here frees the test from
    // whatever mode the screen opens in.
    f.bbPro->SetCaption(QStringLiteral("Pro."));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("MANUTENÇÃO DE ORDENS DE PRODUÇÃO [23.09.11.1]"));
    f.tbNovoClick(f.tbNovo);
    f.Editcodpro->SetText(QStringLiteral("8310"));
    f.BuscaProduto();
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("PRODUTO 8310"));
    EXPECT_EQ(f.EditQtdeProAcab->Text(), QStringLiteral("12"));
    // An assertion that stops the test, because the field reads below need a current record.
    ASSERT_EQ(f.Ordem->QueryProMP->RecordCount(), 1);
    EXPECT_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdedisp")).AsFloat(), 25);
    f.EditQtde->SetText(QStringLiteral("10"));
    // Changing the quantity text is enough to recalculate the composition, with no new lookup: 10
    // batches × 2 = 20, within the 25 available.
    EXPECT_EQ(f.Ordem->QueryProMP->FieldByName(QStringLiteral("qtdeFin")).AsFloat(), 20);
    SalvaImagemEstoque(f, QStringLiteral("FormOP_Incluir.png"));
    f.IncluiItem();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabItens);
    // The first item already takes 20 of the 25 although the order is not saved yet, so 5 remain.
    // Ten batches of 8311 need 10 and are refused; the next call needs exactly 5 and fits.
    RespondeContendo(QStringLiteral("Qtde Disp: 5"), mrOk);
    Item(f, 8311, QStringLiteral("10"));
    Item(f, 8311, QStringLiteral("5"));
    EXPECT_EQ(f.Ordem->QueryOPI->RecordCount(), 2);
    SalvaImagemEstoque(f, QStringLiteral("FormOP_Itens.png"));
    f.tbGravarClick(f.tbGravar);
    const int opcod = f.Ordem->Codigo();
    ASSERT_GT(opcod, 0);
    // The save reserves the flour of both items: 10 × 2 + 5 × 1 = 25, the whole stock.
    EXPECT_DOUBLE_EQ(Estoque(8301, "estqtderes"), 25);

    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("AA"));
    QStringList pedidos;
    // Records each request as operation, bar and parameters, so the test can check both what was
    // asked and how many times. With true returned, the order moves to "SP".
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &parametros) {
        pedidos << operacao + QLatin1Char('|') + parametros;
        return true;
    });
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("SP"));
    EXPECT_EQ(
        pedidos,
        QStringList{QStringLiteral("ORDEM_PRODUCAO|P_OPCOD=%1&P_EMP=%2&").arg(opcod).arg(Empresa)});
    // The order is now in "SP", so printing asks first. Answering No must not reach the manager,
    // which is why the list still holds one request.
    Responde(QStringLiteral("Essa ordem de produção já foi impressa.\r\nDeseja imprimir "
                            "novamente?"),
             mrNo);
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(pedidos.size(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Mode "C.B.": a bar code of one sale packaging takes that packaging; one that two sale
// packagings share opens the choice of the product's entry packagings.
TEST_F(FormOPTest, EscolhaDaEmbalagemPeloCodigoDeBarras)
{
    // Read before the second packaging is inserted, while the product still has a single one and
    // the query can give just one code.
    const int principal =
        Inteiro(QStringLiteral("select uvecod from uve_base where uveprocod = 8310"));
    const int fardo = Inteiro(
        QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult, "
                       "uvedispven, uvedispentr, uvecodbar) values (8310, 'A', 'FARDO', 'UN', 6, "
                       "'S', 'S', '7890001') returning uvecod"));
    TFormOP &f = Abre();
    f.tbNovoClick(f.tbNovo);
    f.bbPro->SetCaption(QStringLiteral("C.B."));

    f.Editcodpro->SetText(QStringLiteral("7890001"));
    f.BuscaProduto();
    // The lookup replaces the bar code typed in the field with the product code and puts the
    // packaging in its own edit.
    EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("8310"));
    EXPECT_EQ(f.EditEmb->Text().toInt(), fardo);
    EXPECT_EQ(f.EditEmbDes->Text(), QStringLiteral("FARDO"));

    // Gives the first packaging the same bar code, so the code alone no longer decides between the
    // two.
    ExecutaSQL(QStringLiteral("update uve_base set uvecodbar = '7890001' where uvecod = :0"),
               principal);
    // Empties the panel so that the checks after the second lookup cannot pass on values left by
    // the first.
    f.LimpaPainel();
    bool listou = false;
    // Picks the first packaging rather than FARDO, so the outcome differs from the earlier lookup.
    // The flag proves that the list really opened, and mrNone is returned because the double click
    // has already made the choice.
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        listou = true;
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_TRUE(q.Locate(QStringLiteral("uvecod"), principal));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    f.Editcodpro->SetText(QStringLiteral("7890001"));
    f.BuscaProduto();
    EXPECT_TRUE(listou);
    EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("8310"));
    EXPECT_EQ(f.EditEmb->Text().toInt(), principal);
    EXPECT_EQ(f.EditEmbDes->Text(), QStringLiteral("EMB 1"));
    EXPECT_EQ(f.Ordem->QueryProMP->RecordCount(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A reprocessing raw material: the dialog's refusals, the row added to the composition and
// stored with "N", its purchase cost and no real cost; altering the order brings it back into
// the composition, where a double click alters it in the dialog or removes it.
TEST_F(FormOPTest, MateriaPrimaDeReprocesso)
{
    // Product 8305 is in no composition, which is what lets the dialog accept it. Its cost of 0.9
    // reappears in the dialog and in the stored cost.
    ProdutoProducao(8305, "PR", AppRevenda, 0.9, 0);
    ExecutaSQL(QStringLiteral("update est set estqtdereprocesso = 8 where estprocod = 8305"));
    // Flour enough for the item to be entered again while the order reserves it.
    ExecutaSQL(QStringLiteral("update est set estqtdereprocesso = 3, estqtde = 50 where "
                              "estprocod = 8301"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 30 where estprocod = 8305"));
    TFormOP &f = Abre();
    f.bbPro->SetCaption(QStringLiteral("Pro."));
    f.tbNovoClick(f.tbNovo);
    // No product in the panel yet: nothing to add to.
    Responde(QStringLiteral("Informe o produto."), mrOk);
    f.bbMPReprocessoClick(f.bbMPReprocesso);

    f.Editcodpro->SetText(QStringLiteral("8310"));
    f.BuscaProduto();
    f.EditQtde->SetText(QStringLiteral("10"));
    // Runs while the dialog is open. The refused entries come first and must leave the modal
    // result at mrNone, meaning the dialog stays open; the valid entry then closes it through OK.
    dialogs.AnswerForm("TFormOPIncluiMPReprocesso", [this](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormOPIncluiMPReprocesso &>(form);
        EXPECT_EQ(d.PanelTitulo->Caption(),
                  QStringLiteral("INCLUIR MATERIA PRIMA DE REPROCESSO [v17.06.28.01]"));
        const struct
        {
            const char *codigo, *qtde, *mensagem;
        } recusas[] = {{"", "1", "Informe o Produto"},
                       {"8305", "", "Informe a Quantidade Equivalente"},
                       {"8301", "1",
                        "Esse produto já faz parte da composição do produção e não pode ser "
                        "alterado"}};
        for (const auto &r : recusas) {
            d.EditProCod->SetText(QString::fromLatin1(r.codigo));
            if (*r.codigo)
                d.LookupPro->Executar(d.EditProCod);
            d.EditQtdeEquivalente->SetText(QString::fromLatin1(r.qtde));
            // The messages carry accents and are read as UTF-8, while the codes and quantities are
            // plain digits.
            Responde(QString::fromUtf8(r.mensagem), mrOk);
            d.bbOKClick(d.bbOK);
            EXPECT_EQ(d.ModalResult(), mrNone) << r.mensagem;
        }
        d.EditProCod->SetText(QStringLiteral("8305"));
        d.LookupPro->Executar(d.EditProCod);
        EXPECT_EQ(d.EditProDes->Text(), QStringLiteral("PRODUTO 8305"));
        // This is the reprocessing stock of 8, not the ordinary stock of 30.
        EXPECT_EQ(ExtraiValor(d.EditQtdeReprocesso->Text()), 8);
        EXPECT_DOUBLE_EQ(ExtraiValor(d.EditCustoCompra->Text()), 0.9);
        d.EditQtdeEquivalente->SetText(QStringLiteral("0,5"));
        SalvaImagemEstoque(d, QStringLiteral("FormOPIncluiMPReprocesso.png"));
        d.bbOKClick(d.bbOK);
        return mrNone;
    });
    f.bbMPReprocessoClick(f.bbMPReprocesso);
    // The same query pointer is used through the save and the alteration below, so the test relies
    // on the order keeping this query object.
    TQuery *mp = f.Ordem->QueryProMP;
    ASSERT_EQ(mp->RecordCount(), 2);
    ASSERT_TRUE(mp->Locate(QStringLiteral("prompmpcod"), 8305));
    EXPECT_EQ(mp->FieldByName(QStringLiteral("fazParteDaComposicao")).AsString(), u"N");
    // 0.5 per batch × 10 batches = 5, checked against the reprocessing stock of 8.
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("qtdeFin")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("estdisp")).AsFloat(), 8);
    f.IncluiItem();
    f.tbGravarClick(f.tbGravar);
    const int opcod = f.Ordem->Codigo();
    ASSERT_GT(opcod, 0);
    // One entry per material, holding code, quantity per batch, flag, purchase cost and real cost.
    // Costs are per batch: 2 × 1.5 = 3 for the flour and 0.5 × 0.9 = 0.45 for 8305.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(opimpprocod || ':' || opimpqtde || ':' || "
                                   "opimpreprocesso || ':' || opimpcustocompra || ':' || "
                                   "opimpcustoreal, ' ' order by opimpprocod) from opimp where "
                                   "opimpopiopcod = :0"),
                    opcod),
              QStringLiteral("8301:2:S:3.0000:3.0000 8305:0.5:N:0.4500:0.0000"));

    // Altered: the stored row comes back into the composition as a reprocessing one.
    f.tbAlterarClick(f.tbAlterar);
    // The product is already an item of this order, so the lookup asks what to do, and Yes loads
    // the stored item for alteration.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.Editcodpro->SetText(QStringLiteral("8310"));
    f.BuscaProduto();
    ASSERT_EQ(mp->RecordCount(), 2);
    ASSERT_TRUE(mp->Locate(QStringLiteral("prompmpcod"), 8305));
    EXPECT_EQ(mp->FieldByName(QStringLiteral("fazParteDaComposicao")).AsString(), u"N");
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("prompmpqtde")).AsFloat(), 0.5);
    // The cost comes back as the stored 0.45 for the batch quantity, not as the product's unit
    // cost of 0.9.
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("estcustocompra")).AsFloat(), 0.45);
    // A composition row of the product itself is not for the dialog.
    ASSERT_TRUE(mp->Locate(QStringLiteral("prompmpcod"), 8301));
    // No answer is queued here, since a double click on the flour must open neither the question
    // nor the dialog.
    f.DBGridProMPDblClick(f.DBGridProMP);
    ASSERT_TRUE(mp->Locate(QStringLiteral("prompmpcod"), 8305));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    dialogs.AnswerForm("TFormOPIncluiMPReprocesso", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormOPIncluiMPReprocesso &>(form);
        EXPECT_EQ(d.EditProCod->Text(), QStringLiteral("8305"));
        EXPECT_EQ(d.EditProDes->Text(), QStringLiteral("PRODUTO 8305"));
        EXPECT_EQ(ExtraiValor(d.EditQtdeEquivalente->Text()), 0.5);
        d.EditQtdeEquivalente->SetText(QStringLiteral("1"));
        d.bbOKClick(d.bbOK);
        return mrNone;
    });
    f.DBGridProMPDblClick(f.DBGridProMP);
    ASSERT_EQ(mp->RecordCount(), 2);
    ASSERT_TRUE(mp->Locate(QStringLiteral("prompmpcod"), 8305));
    // The row is altered in place, so there are still two: the quantity goes from 0.5 to 1 and the
    // total to 1 × 10 = 10.
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("prompmpqtde")).AsFloat(), 1);
    EXPECT_DOUBLE_EQ(mp->FieldByName(QStringLiteral("qtdeFin")).AsFloat(), 10);

    // No to altering leads on to the question about removing, so the two answers are queued in
    // that order.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.DBGridProMPDblClick(f.DBGridProMP);
    EXPECT_EQ(mp->RecordCount(), 1);
    // The removal so far affects the composition in memory. Including the item again and saving is
    // what takes the 8305 row out of opimp.
    f.IncluiItem();
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cast(opimpprocod as text), ' ') from opimp "
                                   "where opimpopiopcod = :0"),
                    opcod),
              QStringLiteral("8301"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
