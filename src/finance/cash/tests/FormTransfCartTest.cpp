// The portfolio transfer TFormTransfCart driven as a user drives it, offscreen against the test
// database: which titles are listed, the marks and their panels, the refusals and the transfer
// with one history row per title.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/cash/CarteiraTitulos.h"
#include "finance/cash/FormTransfCart.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

namespace {

using namespace BaixaTeste;

// Checks the wallet transfer form from listing to stored result, using titles whose wallet, status
// and settlement are set by Titulo. The form lists titles through SelecionaDocumentos, GradeDoc
// marks them and bbTransferirClick moves the marked ones to the destination wallet. The status bar
// is the visible record of this: panel 1 holds the marked count, panel 3 their sum and panel 5 the
// number listed. Expected dialogs must be queued before the click that raises them. The form lives
// in the global FormTransfCart and is deleted after each test.
class FormTransfCartTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // Wallets 1 and 2 are where titles start and 3 is the destination. The refusal test relies
        // on 99 not being among them.
        ExecutaSQL(QStringLiteral("insert into carteiras (cart_codigo, cart_descricao) values "
                                  "(1, 'CARTEIRA'), (2, 'BANCO'), (3, 'JURIDICO') on conflict do "
                                  "nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        // The screen registry is emptied before the cash screens are registered, so the menu key
        // used by the test resolves to a fresh registration.
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        // The form is destroyed before the base fixture is torn down; deleting a null pointer is
        // harmless if it was never opened.
        delete FormTransfCart.data();
        ValidacaoTest::TearDown();
    }

    // A receivable title of client 5401 in the wallet (0: none).
    static int Titulo(double valor, int carteira = 1, const char *status = "LA",
                      bool baixado = false)
    {
        const int doc = Documento(status, valor);
        // Wallet 0 is written as null, and the case without an else leaves docdbai null for an
        // unsettled title. The array follows the placeholders: wallet, settled flag, title code.
        ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5401, docdlan = '2026-03-01', "
                                  "docdvenc = '2026-03-10', doc_cart_codigo = :0, docdbai = "
                                  "case when :1 then now() end where doccod = :2"),
                   VarArrayOf({carteira > 0 ? Variant(carteira) : Variant::Null(), Variant(baixado),
                               Variant(doc)}));
        return doc;
    }
};

} // namespace

// Only open ("LA", unsettled) titles with a wallet are listed; two marked show 2 and 150,00,
// cleared 0 and 0,00; the transfer moves them with one "LA" history row each and lists again.
TEST_F(FormTransfCartTest, ListaMarcaETransfere)
{
    const int cem = Titulo(100);
    const int cinquenta = Titulo(50, 2);
    // These three must stay out of the list, each for one reason: settled, status other than "LA",
    // no wallet. That leaves 100 and 50.
    Titulo(70, 1, "LA", true);
    Titulo(80, 1, "AN");
    Titulo(90, 0);
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formtransfcart")));
    TFormTransfCart *f = FormTransfCart.data();
    f->Filtro.CheckQData->SetChecked(true);
    f->SelecionaDocumentos();
    ASSERT_EQ(f->QueryDoc->RecordCount(), 2);
    EXPECT_EQ(f->StatusTitulos->Panels()[5].Text(), QStringLiteral("2"));

    TColumn *marca = f->DBGrid1->Columns().Items(0);
    // Clicking the first column's title marks all listed rows, 100 + 50 = 150,00, and a second
    // click clears them.
    f->GradeDoc->GridTitleClick(marca);
    EXPECT_EQ(f->StatusTitulos->Panels()[1].Text(), QStringLiteral("2"));
    EXPECT_EQ(f->StatusTitulos->Panels()[3].Text(), QStringLiteral("150,00"));
    f->GradeDoc->GridTitleClick(marca);
    EXPECT_EQ(f->StatusTitulos->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(f->StatusTitulos->Panels()[3].Text(), QStringLiteral("0,00"));

    // Neither a wallet nor a mark is given at this point, so this message also shows that the
    // wallet is checked first.
    EsperaMensagem(QStringLiteral("Informe a carteira."));
    f->bbTransferirClick(f->bbTransferir);
    f->EditCartDestCod->SetText(QStringLiteral("3"));
    EsperaMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
    f->bbTransferirClick(f->bbTransferir);

    for (const int doc : {cem, cinquenta}) {
        // InverterMarcacao acts on the current row, so the cursor has to be placed on the title
        // first.
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->GradeDoc->InverterMarcacao();
    }
    // No keeps the marks.
    EsperaMensagem(QStringLiteral("Deseja transfeir de carteira os títulos selecionados?"),
                   MENS_CONFIRMACAO, mrNo);
    f->bbTransferirClick(f->bbTransferir);
    EXPECT_EQ(f->StatusTitulos->Panels()[1].Text(), QStringLiteral("2"));
    EsperaMensagem(QStringLiteral("Deseja transfeir de carteira os títulos selecionados?"),
                   MENS_CONFIRMACAO, mrYes);
    f->bbTransferirClick(f->bbTransferir);
    // Each title yields its wallet and its history statuses. A second history row would read
    // "3:LA,LA", and a title without history would drop out because joining text with null gives
    // null.
    EXPECT_EQ(Texto("select string_agg(doc_cart_codigo || ':' || (select string_agg(docsdocsta, "
                    "',') from docs where docsdoccod = doccod), ' ' order by doccod) from doc "
                    "where doccod in (:0, :1)",
                    VarArrayOf({Variant(cem), Variant(cinquenta)})),
              QStringLiteral("3:LA 3:LA"));
    // The test does not select again here, so the new wallet name shows that the transfer
    // refreshed the list itself.
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("cart_descricao")).AsString(),
              QStringLiteral("JURIDICO"));
    EXPECT_EQ(f->StatusTitulos->Panels()[1].Text(), QStringLiteral("0"));

    // The wallet filter; a wallet that does not exist is refused and nothing moves.
    f->EditCartCod->SetText(QStringLiteral("2"));
    // The 50 title started in wallet 2 but is now in 3, so the filter finds nothing.
    f->SelecionaDocumentos();
    EXPECT_EQ(f->QueryDoc->RecordCount(), 0);
    // Calls the move directly, bypassing the form's checks, to show that the function itself
    // rejects an unknown wallet. The title must still be in 3 afterwards.
    EXPECT_THROW(MoveDocumentosCarteira({cem}, 99), Exception);
    EXPECT_EQ(Inteiro("select doc_cart_codigo from doc where doccod = :0", Variant(cem)), 3);

    // Removing the filter brings the titles back, so the saved picture has rows and one of them
    // marked.
    f->EditCartCod->SetText(QString());
    f->SelecionaDocumentos();
    f->GradeDoc->InverterMarcacao();
    f->resize(1200, 700);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormTransfCart.png")).isEmpty());
}
