/*
 * Runs the production entry screen from choosing an order to saving, printing and reversing it,
 * and compares the stock and order rows afterwards. SetUp plans one order of bread and cake
 * through TOrdemProducao, and its code in `opcod` is what both tests work on. A test queues the
 * answer to the order search with EscolheOrdem, presses the button that opens it, fills rows with
 * Digita and lotes with Lote, then saves. Lote acts on the current item, so the cake has to be
 * located first.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL2.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "stock/EntradaProducao.h"
#include "stock/FormNFEP.h"
#include "stock/OrdemProducao.h"

#include <QApplication>
#include <QKeyEvent>

using namespace producao_teste;

namespace {

// Flour 8501 (100 kg); the bread 8510 (2 kg a batch, yield 12) and the cake 8511 (1 kg a batch,
// yield 1, kept by lote: lotes 85111 "LOTE A" and 85112 "LOTE B").
class FormNFEPTest : public ProducaoTest
{
protected:
    static constexpr int Farinha = 8501, Pao = 8510, Bolo = 8511;
    static constexpr int LoteA = 85111, LoteB = 85112;

    void SetUp() override
    {
        ProducaoTest::SetUp();
        ProdutoProducao(Farinha, "PR", AppMateriaPrima, 1.5, 100);
        ProdutoProducao(Pao, "PR", AppRevenda, 0.5, 0);
        ProdutoProducao(Bolo, "PR", AppRevenda, 0, 0);
        ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = :0"),
                   Bolo);
        ExecutaSQL(QStringLiteral("insert into proacabado values (:0, 12), (:1, 1)"),
                   VarArrayOf({Pao, Bolo}));
        // Parameter :1 is the flour in both rows: a batch of bread takes 2 kg and a batch of cake
        // takes 1 kg.
        ExecutaSQL(QStringLiteral("insert into promp values (:0, :1, 2), (:2, :1, 1)"),
                   VarArrayOf({Pao, Farinha, Bolo}));
        ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotepartida) "
                                  "values (:0, :1, 'LOTE A', 'P1'), (:2, :1, 'LOTE B', 'P2')"),
                   VarArrayOf({LoteA, Bolo, LoteB}));
        ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formnfep'"));
        TOrdemProducao op;
        op.Novo();
        // The tuples hold product, batches and yield. Ten batches of bread and two of cake need 10
        // x 2 + 2 x 1 = 22 kg of flour, the reserve checked after the reversal.
        for (auto [produto, qtde, rendimento] :
             {std::tuple{Pao, 10.0, 12.0}, std::tuple{Bolo, 2.0, 1.0}}) {
            op.AbreComposicao(produto);
            op.IncluiItem(produto, QStringLiteral("PRODUTO %1").arg(produto),
                          QStringLiteral("EMB 1"), QString(), rendimento, qtde, 0);
        }
        opcod = op.Gravar(QStringLiteral("PARA SEXTA"));
    }

    void TearDown() override
    {
        // The printing test registers a lambda that holds a local list by reference. That list is
        // gone when the test body ends, so the lambda must not stay registered.
        RegistrarGerenciadorImpressao(nullptr);
        delete FormNFEP.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProducaoTest::TearDown();
    }

    TFormNFEP &Abre() { return AbreTelaAtiva(QStringLiteral("formnfep"), FormNFEP); }

    // The next order search: its orders checked, then `escolhido` chosen.
    void EscolheOrdem(const QString &listadas, int escolhido)
    {
        // The handler runs later, when the search opens and this method has already returned, so
        // it captures its arguments by copy.
        dialogs.AnswerForm("TFormL2", [=](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TDataSet &q = *d.Consulta();
            QStringList codigos;
            for (q.First(); !q.Eof(); q.Next())
                codigos << q.Fields(0).AsString();
            EXPECT_EQ(codigos.join(u' '), listadas);
            EXPECT_TRUE(q.Locate(QStringLiteral("opcod"), escolhido));
            // Enter in the grid makes the choice as a user would; mrNone leaves the closing to the
            // search form itself.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
    }

    // Batches produced now and the loss typed on an item's row.
    static void Digita(TFormNFEP &f, int produto, double qtde, double perda)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with
        // the row untouched.
        ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), produto));
        f.QueryOPI->Edit();
        f.QueryOPI->FieldByName(QStringLiteral("qtde")).SetAsFloat(qtde);
        f.QueryOPI->FieldByName(QStringLiteral("opiqtdeperda")).SetAsFloat(perda);
        f.QueryOPI->Post();
    }

    // A lote typed in the panel of the current item, with Enter in its quantity.
    static void Lote(TFormNFEP &f, int lote, const QString &qtde)
    {
        f.EditLote->SetText(QString::number(lote));
        // The exit handler has to run before the quantity is set: for a lote already entered it
        // asks what to do and can load the old quantity.
        f.EditLoteExit(f.EditLote);
        f.EditQtdeLote->SetText(qtde);
        f.LancaLote();
    }

    int opcod = 0;
};

} // namespace

// Two entries through the screen, the second completing the order, then its reversal: the
// modes, the lote panel of the lote-controlled cake, the complete rows, the messages.
TEST_F(FormNFEPTest, EntradasEEstornoPelaTela)
{
    // This order is already produced, so the searches for a new entry must not list it; the later
    // "&Buscar" must.
    const int outra = Ordem(Pao, "PD", 1);
    TFormNFEP &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), TFormNFEP::Banner);
    EXPECT_EQ(f.Caption(), QStringLiteral("Entrada de Produção"));
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EscolheOrdem(QString::number(opcod), opcod);
    f.tbNovoClick(f.tbNovo);
    ASSERT_TRUE(f.EmEntrada());
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_EQ(f.EditFunDes->Text(), QStringLiteral("USUARIO FATURAMENTO"));
    ASSERT_EQ(f.QueryOPI->RecordCount(), 2);
    // The bread: its unit cost (2 kg at 1.5 over a yield of 12), no lote panel.
    ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), Pao));
    EXPECT_EQ(f.QueryOPI->FieldByName(QStringLiteral("custo")).DisplayText(),
              QStringLiteral("0,25"));
    EXPECT_FALSE(f.GroupBoxLotes->isVisibleTo(&f));
    Digita(f, Pao, 4, 0);
    // The remaining quantity still reads 10 after 4 is typed, so it does not count what is being
    // entered now.
    EXPECT_DOUBLE_EQ(f.QueryOPI->FieldByName(QStringLiteral("qtdeRestante")).AsFloat(), 10);
    ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), Bolo));
    EXPECT_TRUE(f.GroupBoxLotes->isVisibleTo(&f));
    // The cake is the current item here. Its lotes must add up to what is produced, 1 batch with a
    // yield of 1, or the save is refused.
    Lote(f, LoteA, QStringLiteral("1"));
    EXPECT_EQ(f.QOPILote->RecordCount(), 1);
    EXPECT_EQ(f.QOPILote->FieldByName(QStringLiteral("lotedes")).AsString(), u"LOTE A");
    Digita(f, Bolo, 1, 0);
    f.Mobs->SetText(QStringLiteral("FORNO 2"));
    SalvaImagemEstoque(f, QStringLiteral("FormNFEP.png"));
    Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de produção gravada com sucesso!"), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_FALSE(f.EmEntrada());
    // Stock rises in units, not batches: 4 batches of bread at 12 each are 48, and 1 batch of cake
    // is 1.
    EXPECT_DOUBLE_EQ(Estoque(Pao), 48);
    EXPECT_DOUBLE_EQ(Estoque(Bolo), 1);
    // The entry's note goes to its own column and leaves the planning note as it was. The status
    // is still AA because both items have batches left.
    EXPECT_EQ(Texto(QStringLiteral("select opsta || ' ' || opobsentrada || ' ' || opobs from op "
                                   "where opcod = :0"),
                    opcod),
              QStringLiteral("AA FORNO 2 PARA SEXTA"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(opiloteprocod || ':' || opilotelotecod || "
                                   "':' || opiloteqtde, ' ') from opilote where opiloteopcod = "
                                   ":0"),
                    opcod),
              QStringLiteral("8511:85111:1"));

    // The second entry completes both items: complete rows, the order produced.
    EscolheOrdem(QString::number(opcod), opcod);
    f.tbNovoClick(f.tbNovo);
    EXPECT_EQ(f.Mobs->Text(), QStringLiteral("FORNO 2"));
    // The loss counts towards completion: 4 batches from the first entry, 5 now and 1 lost make
    // the 10 planned.
    Digita(f, Pao, 5, 1);
    ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), Bolo));
    EXPECT_EQ(f.QOPILote->RecordCount(), 1);
    // The lote from the first entry is shown again with its quantity as the earlier one, so only
    // LOTE B is new.
    EXPECT_DOUBLE_EQ(f.QOPILote->FieldByName(QStringLiteral("qtdeanterior")).AsFloat(), 1);
    Lote(f, LoteB, QStringLiteral("1"));
    Digita(f, Bolo, 1, 0);
    for (int produto : {Pao, Bolo}) {
        ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), produto));
        EXPECT_EQ(f.QueryOPI->FieldByName(QStringLiteral("QtdeCompleta")).AsString(), u"S");
    }
    SalvaImagemEstoque(f, QStringLiteral("FormNFEP_Lotes.png"));
    Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de produção gravada com sucesso!"), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("PD"));

    // Printing asks the print manager for the entry's report.
    QStringList pedidos;
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &parametros) {
        pedidos << operacao + QLatin1Char('|') + parametros;
        return true;
    });
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("ENTRADA_PRODUCAO|P_OPCOD=%1&").arg(opcod)});

    // The reversal of the produced order found with "&Buscar" (newest first).
    EscolheOrdem(QStringLiteral("%1 %2").arg(opcod).arg(outra), opcod);
    f.tbBuscarClick(f.tbBuscar);
    EXPECT_FALSE(f.EmEntrada());
    EXPECT_TRUE(f.tbExcluir->Enabled());
    Responde(QStringLiteral("Deseja realmente Estornar essa entrada de produção?"), mrYes);
    Responde(QStringLiteral("Ordem de Produção estornada com sucesso."), mrOk);
    f.tbExcluirClick(f.tbExcluir);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), opcod),
              QStringLiteral("AA"));
    EXPECT_DOUBLE_EQ(Estoque(Pao), 0);
    EXPECT_DOUBLE_EQ(Estoque(Farinha), 100);
    // The reversal also brings back the reserve: the flour is at 100 kg again, with 22 kg of it
    // held for the reopened order.
    EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), 22);
    // A second reversal gives this message straight away, without asking for confirmation.
    Responde(QStringLiteral("Ordem de Produção já estornada"), mrOk);
    f.tbExcluirClick(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The refusals of the screen: the save's checks (the screen stays in entry), the lote panel's,
// the column check, the existing lote's question, the calculator and giving up with Esc.
TEST_F(FormNFEPTest, RecusasECalculadora)
{
    TFormNFEP &f = Abre();
    EscolheOrdem(QString::number(opcod), opcod);
    f.tbNovoClick(f.tbNovo);
    ASSERT_TRUE(f.EmEntrada());

    // One batch more than the 10 remaining is enough for the save to be refused; the row is then
    // set to 2 so that the next check is reached.
    Digita(f, Pao, 11, 0);
    Responde(MensagemQtdeAcimaRestante(QStringLiteral("PRODUTO 8510 - EMB 1")), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_TRUE(f.EmEntrada());
    Digita(f, Pao, 2, 0);
    Digita(f, Bolo, 2, 0);
    // The cake has 2 units produced and 0 in lotes, the two numbers passed to the message.
    Responde(MensagemLotesDiferentes(QStringLiteral("PRODUTO 8511"), 2, 0), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_TRUE(f.EmEntrada());
    // The bread's row was valid in the second attempt, yet its stock is still 0: a refused save
    // stores nothing.
    EXPECT_DOUBLE_EQ(Estoque(Pao), 0);

    // The lote panel of the cake.
    ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), Bolo));
    Responde(QStringLiteral("Informe o Lote."), mrOk);
    f.LancaLote();
    f.EditLote->SetText(QString::number(LoteA));
    Responde(QStringLiteral("Informe a Quantidade."), mrOk);
    f.LancaLote();
    Lote(f, LoteA, QStringLiteral("2"));
    // Typed again: alter loads its quantity; delete takes the row out.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.EditLote->SetText(QString::number(LoteA));
    f.EditLoteExit(f.EditLote);
    EXPECT_EQ(f.EditQtdeLote->Text(), QStringLiteral("2"));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    // EditLote still holds LOTE A, so leaving it again repeats the question; No now means delete,
    // which asks for its own confirmation.
    f.EditLoteExit(f.EditLote);
    EXPECT_EQ(f.QOPILote->RecordCount(), 0);
    EXPECT_TRUE(f.EditLote->Text().isEmpty());

    // Produced so far above planned while editing the grid.
    ASSERT_TRUE(f.QueryOPI->Locate(QStringLiteral("opiprocod"), Pao));
    // The row is left in edit without Post, because the check under test runs on leaving the
    // column. 12 is above the 10 planned, so the focus must stay on qtde.
    f.QueryOPI->Edit();
    f.QueryOPI->FieldByName(QStringLiteral("qtde")).SetAsFloat(12);
    Responde(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se "
                            "planejava produzir"),
             mrOk);
    f.DBGridOPIColExit(f.DBGridOPI);
    EXPECT_EQ(f.DBGridOPI->SelectedField()->FieldName(), QStringLiteral("qtde"));
    // The 12 is dropped here, otherwise it would still be pending when the calculator is opened.
    f.QueryOPI->Cancel();

    // The calculator: 24 units of a packaging of 4 are 6.
    ExecutaSQL(QStringLiteral("update uve_base set uvemult = 4 where uveprocod = :0"), Pao);
    // The handler is queued before AbreCalculadora and runs inside it. The 24 units are divided by
    // the multiplier 4 just stored, giving 6, and the OK button closes the form.
    dialogs.AnswerForm("TFormNFEPCalc", [](TForm &form) -> TModalResult {
        auto &c = dynamic_cast<TFormNFEPCalc &>(form);
        EXPECT_EQ(c.Caption(), QStringLiteral("Calcular Quantidade Produzida"));
        EXPECT_DOUBLE_EQ(c.Multiplicador(), 4);
        c.EditQtdeInformada->SetText(QStringLiteral("24"));
        c.EditQtdeInformadaExit(c.EditQtdeInformada);
        EXPECT_EQ(c.EditQtdeCalculada->Text(), QStringLiteral("6"));
        SalvaImagemEstoque(c, QStringLiteral("FormNFEPCalc.png"));
        c.bbOK->Click();
        return mrNone;
    });
    f.DBGridOPI->SetSelectedField(&f.QueryOPI->FieldByName(QStringLiteral("qtde")));
    f.AbreCalculadora();
    EXPECT_DOUBLE_EQ(f.QueryOPI->FieldByName(QStringLiteral("qtde")).AsFloat(), 6);
    // The calculated 6 goes into the quantity of this entry and leaves the amount produced so far
    // at 0.
    EXPECT_DOUBLE_EQ(f.QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat(), 0);

    // Esc: No keeps the entry, Yes leaves it without the order.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    // Desiste returns whether the entry was given up, so No gives false and the order stays
    // loaded; after Yes, Codigo() is 0.
    EXPECT_FALSE(f.Desiste());
    EXPECT_TRUE(f.EmEntrada());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    EXPECT_TRUE(f.Desiste());
    EXPECT_FALSE(f.EmEntrada());
    EXPECT_EQ(f.Codigo(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
