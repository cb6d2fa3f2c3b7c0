// The screens of stored invoices opened from the menu and driven as a user drives them: the
// incoming maintenance (an invoice shown, altered and saved; the party's lookup by the
// operation), the batch entry (a customer return distributed among batches, the row checks as
// warnings) and the reversal of a cancellation (refused for lack of stock, then reversed).
#include "receiving/imports/tests/NotasGravadasTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "receiving/imports/DMEntrLote.h"
#include "receiving/imports/DMManNFEnt.h"
#include "receiving/imports/FormEntrLote.h"
#include "receiving/imports/FormEstCancNF.h"
#include "receiving/imports/FormManNFEnt.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "shell/MenuDispatcher.h"

namespace notas_teste {
namespace {

// Drives the stored-invoice screens offscreen: each test stores an invoice through the base
// fixture's helpers, opens one screen by its menu key with Abre, and then calls the screen's
// handlers directly with a null sender. What a handler did is checked twice, on the controls and,
// after a save or a reversal, by SQL on the tables. Expected messages are queued before the
// handler that raises them, because the handler runs to its end within the call.
class TelasNotasGravadasTest : public NotasGravadasTest
{
public:
    // The menu keys in the privilege rows are the ones the tests hand to Abre, so a new screen
    // needs both its registration and a row here. Rows left by an earlier run are kept by the
    // conflict clause.
    static void SetUpTestSuite()
    {
        NotasGravadasTest::SetUpTestSuite();
        RegistrarTelasImportacao();
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('maria', 'S', 'S', 'S', 'formmannf'), "
                                  "('maria', 'S', 'S', 'S', 'formentrlote'), ('maria', 'S', 'S', "
                                  "'S', 'formestcancnf') on conflict do nothing"));
    }

    // A test opens one of the three screens, so the other pointers are null and are skipped. The
    // pending releases are processed before the base teardown, so no screen outlives the fixture
    // it was opened under.
    void TearDown() override
    {
        for (TForm *f : std::initializer_list<TForm *>{FormManNFEnt.data(), FormEntrLote.data(),
                                                       FormEstCancNF.data()})
            if (f)
                f->Release();
        ProcessaLiberacoes();
        NotasGravadasTest::TearDown();
    }

    // The pointer is taken by reference because it is still null when the call is made: opening by
    // the menu key is what fills it. The returned reference is good until TearDown releases the
    // screen.
    template <typename T> static T &Abre(const char *chave, QPointer<T> &tela)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QString::fromLatin1(chave)));
        EXPECT_FALSE(tela.isNull());
        return *tela;
    }
};

TEST_F(TelasNotasGravadasTest, ManutencaoDeNotaDeEntrada)
{
    const int nfcod = Nota(OpCompraG, 801, QStringLiteral("SA"));
    // The two items are worth 40 and 60, which is where the 100,00 of the products label comes
    // from.
    Item(nfcod, 1, ProdutoCaixa, 2, 40);
    Item(nfcod, 2, ProdutoSemLote, 5, 60);
    ExecutaSQL(QStringLiteral("update nf set nftranspcod = 7203, nfobs = 'ENTREGA PARCIAL' where "
                              "nfcod = :0"),
               nfcod);
    TFormManNFEnt &tela = Abre("formmannf", FormManNFEnt);
    EXPECT_TRUE(tela.Caption().startsWith(QStringLiteral("Manutenção de Notas de Entrada")));
    EXPECT_EQ(tela.PanelTitulo->Caption(),
              QStringLiteral("MANUTENÇÃO DE NOTAS DE ENTRADA [v22.11.24.01]"));
    tela.DM()->Carrega(nfcod);
    EXPECT_EQ(tela.EditForDes->Text(), QStringLiteral("FORNECEDOR NOTAS"));
    EXPECT_EQ(tela.EditTDes->Text(), QStringLiteral("TRANSPORTES NOTAS"));
    EXPECT_EQ(tela.lbValorProduto->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.Mnfobs->Text(), QStringLiteral("ENTREGA PARCIAL"));
    EXPECT_TRUE(tela.tbAlterar->Enabled());
    tela.tbAlterarClick(nullptr);
    EXPECT_TRUE(tela.tbGravar->Enabled());
    EXPECT_FALSE(tela.tbBuscar->Enabled());
    // The volume is changed through the dataset and the remark through its memo, so the stored
    // text '7 CONFERIDA' shows that both routes reach the row in one save.
    tela.DM()->QueryNF->FieldByName(QStringLiteral("nfvol")).SetAsFloat(7);
    tela.Mnfobs->SetText(QStringLiteral("CONFERIDA"));
    SalvaImagem(tela, QStringLiteral("FormManNFEnt.png"));
    tela.tbGravarClick(nullptr);
    EXPECT_FALSE(tela.DM()->Editando());
    // Joining the two columns checks them with one query; in SQL a null in either would make the
    // whole result null and fail the comparison.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfvol || ' ' || nfobs from nf where nfcod = "
                                             ":0"),
                              nfcod)
                  .AsString(),
              QStringLiteral("7 CONFERIDA"));
    // The party's code checked against the suppliers, or the clients for a customer return.
    for (const auto &[operacao, achaCliente] : {std::pair{OpCompraG, false}, {OpDevolucao, true}}) {
        // The operation is changed in the table behind the screen, so the invoice has to be loaded
        // again before the screen is asked for its lookup.
        ExecutaSQL(QStringLiteral("update nf set nfopnfcod = :0 where nfcod = :1"),
                   VarArrayOf({operacao, nfcod}));
        tela.DM()->Carrega(nfcod);
        QString sql;
        // The screen writes its lookup text into sql, which is then run with each party's code.
        // Exactly one of the two may be found: the supplier for the purchase, the client for the
        // return.
        tela.RetornaSQLCabecalho(tela.DBEditPar, 1, sql);
        EXPECT_EQ(ExisteRegistroSQL(sql, Cliente), achaCliente);
        EXPECT_EQ(ExisteRegistroSQL(sql, Fornecedor), !achaCliente);
    }
}

TEST_F(TelasNotasGravadasTest, EntradaDeLoteDeUmaDevolucao)
{
    const int nfcod = Nota(OpDevolucao, 802);
    Item(nfcod, 1, ProdutoCaixa, 10, 100);
    Item(nfcod, 2, ProdutoSemLote, 3, 30);
    ExecutaSQL(QStringLiteral("update nfi set nfiqtdedevolpend = 1 where nfinfcod = :0 and "
                              "nfiseq = 1"),
               nfcod);
    TFormEntrLote &tela = Abre("formentrlote", FormEntrLote);
    EXPECT_EQ(tela.PanelTitulo->Caption(), QStringLiteral("ENTRADA DE LOTE [v15.02.06.01]"));
    tela.AbreEntrada(nfcod);
    // only the batch-controlled item, with its pending quantities
    EXPECT_EQ(tela.DM()->QueryNFI->RecordCount(), 1);
    EXPECT_TRUE(tela.DBGridNFILote->Columns()[3]->Visible());
    EXPECT_TRUE(tela.tbGravar->Enabled());
    // Fills the three entry fields as typed text and runs the quantity handler, which either
    // refuses the row with a message or adds it to the batches. An empty text stands for a field
    // left blank.
    const auto lanca = [&tela](const char *lote, const char *qtde, const char *pend) {
        tela.EditLoteCod->SetText(QString::fromLatin1(lote));
        tela.EditQtde->SetText(QString::fromLatin1(qtde));
        tela.EditQtdePend->SetText(QString::fromLatin1(pend));
        tela.EditQtdeEnter();
    };
    // Each refusal is queued just before the row that causes it: first a row without a batch, then
    // one with 4 pending out of a quantity of 3.
    EsperaMensagem(QStringLiteral("Informe o Lote."));
    lanca("", "3", "");
    EsperaMensagem(QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade."));
    lanca("7221", "3", "4");
    // No message is queued here, as this row is valid. The emptied batch field below is the sign
    // that it was taken and that the next one can be typed.
    lanca("7221", "4", "1");
    EXPECT_TRUE(tela.EditLoteCod->Text().isEmpty());
    // With the 4 of the first batch this makes the item's 10, and the single pending unit was
    // already given there, so the invoice can be saved.
    lanca("7222", "6", "");
    EXPECT_EQ(tela.DM()->QueryNFILote->RecordCount(), 2);
    SalvaImagem(tela, QStringLiteral("FormEntrLote.png"));
    tela.tbGravarClick(nullptr);
    EXPECT_FALSE(tela.DM()->Editando());
    EXPECT_EQ(Numero(QStringLiteral("select sum(estloteqtde) from estlote where "
                                    "estloteempparcod = 5001")),
              60);
    // an entry of another operation hides the pending quantities
    const int outra = Nota(OpCompraG, 803);
    Item(outra, 1, ProdutoUnidade, 2, 10);
    tela.AbreEntrada(outra);
    EXPECT_FALSE(tela.DBGridNFILote->Columns()[3]->Visible());
}

TEST_F(TelasNotasGravadasTest, EstornoDeCancelamento)
{
    const int nfcod = Venda(804, true, true);
    Cancela(nfcod);
    TFormEstCancNF &tela = Abre("formestcancnf", FormEstCancNF);
    EXPECT_FALSE(tela.tbEst->Enabled());
    tela.MostraNota(nfcod);
    // The button opens up only once a cancelled invoice is shown; before that there is nothing to
    // reverse.
    EXPECT_TRUE(tela.tbEst->Enabled());
    EXPECT_EQ(tela.DBEditParDes->Text(), QStringLiteral("CLIENTE NOTAS"));
    EXPECT_EQ(tela.QueryNFI->RecordCount(), 2);
    SalvaImagem(tela, QStringLiteral("FormEstCancNF.png"));
    // not enough stock: the warning, nothing asked
    ExecutaSQL(QStringLiteral("update est set estqtderes = estqtde - 5 where estprocod = 7211 and "
                              "estempparcod = 5001"));
    // The reservation was set to the stock less 5, so what is available is estqtde - (estqtde - 5)
    // = 5, short of the item's 12.
    EsperaMensagem(QStringLiteral("Qtde Disp: 5,00\r\nQtde Item: 12,00\r\n"));
    tela.tbEstClick(nullptr);
    ExecutaSQL(QStringLiteral("update est set estqtderes = 0 where estempparcod = 5001"));
    // With the reservation back to zero the same click gets as far as the question, and the notice
    // of success follows the answer, so the two are queued in that order.
    EsperaMensagem(QStringLiteral("Deseja realmente estornar o cancelamento desta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota Fiscal Estornada."), MENS_INFORMACAO);
    tela.tbEstClick(nullptr);
    // A reversed invoice no longer offers the button, so it cannot be reversed a second time from
    // the same screen.
    EXPECT_FALSE(tela.tbEst->Enabled());
    EXPECT_TRUE(tela.MemoObs->Text().isEmpty());
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod).AsString(),
        QStringLiteral("SA"));
}

} // namespace
} // namespace notas_teste
