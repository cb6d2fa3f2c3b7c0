// The item panel of the import invoice: the taxes proposed from the last entry, the item's
// write (apportionment, supplier's other expenses, credit flags), altering and deleting items,
// the checks, and three items typed as a user types them.
#include "receiving/imports/tests/ItemImportacaoTestSupport.h"

#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/system/Registry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/FormNFImportacao.h"
#include "receiving/imports/PainelItemImportacao.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroWindows.h"

#include <QTemporaryDir>

#include <QApplication>
#include <QTest>

using namespace importacao_teste;

namespace {

class PainelItemImportacaoTest : public ItemImportacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ItemImportacaoTest::SetUpTestSuite();
        RegistrarTelasImportacao();
    }

    void TearDown() override
    {
        if (FormNFImportacao)
            FormNFImportacao->Release();
        ProcessaLiberacoes();
        ItemImportacaoTest::TearDown();
    }

    // A new invoice of `operacao` from the supplier on the screen; products of 4000,00 with
    // freight 200,00 in the header.
    TPainelItemImportacao &NovaNotaNaTela(int operacao = OpG)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formnfimport")));
        tela_ = FormNFImportacao.data();
        DefineDados(tela_->DM());
        tela_->show();
        tela_->tbNovo->Click();
        Nf("nfopnfcod").SetAsInteger(operacao);
        tela_->AtualizaOperacao();
        Nf("nfparcod").SetAsInteger(Fornecedor);
        Nf("nfvlpro").SetAsFloat(4000);
        Nf("nfvlfrete").SetAsFloat(200);
        if (!Dados()->QNFI->Active())
            entrada::AbreComParametros(Dados()->QNFI, {0});
        return *tela_->PainelItens;
    }

    static void Digita(TPainelItemImportacao &p,
                       std::initializer_list<std::pair<const char *, const char *>> valores)
    {
        for (const auto &[nome, texto] : valores) {
            auto *e = p.PanelProduto->findChild<TCustomEdit *>(QString::fromLatin1(nome));
            ASSERT_TRUE(e) << nome;
            e->SetText(QString::fromUtf8(texto));
        }
    }

    static QString Texto(TPainelItemImportacao &p, const char *nome)
    {
        return p.PanelProduto->findChild<TCustomEdit *>(QString::fromLatin1(nome))->Text();
    }

    // The product typed in "Produto" and left, as the clerk does.
    static void DigitaProduto(TPainelItemImportacao &p, int produto)
    {
        LookupConcluido = true;
        p.Edit10Enter(p.Edit10);
        p.Edit10->SetText(QString::number(produto));
        p.Edit10Exit(p.Edit10);
    }

    // A complete item of `produto` in the panel (ICMS 18 % on its value, DI, clearance).
    static void ItemCompleto(TPainelItemImportacao &p, int produto, const char *qtde,
                             const char *valor)
    {
        DigitaProduto(p, produto);
        Digita(p, {{"EditQtde", qtde},
                   {"EditValor", valor},
                   {"EditCFOP", "3102"},
                   {"EditCST", "100"},
                   {"EditAliqICMS", "18"},
                   {"EditBCICMS", valor},
                   {"EditDInum", "2612345678"},
                   {"EditDIdtReg", "10/12/2026"},
                   {"EditDICodExport", "EXP01"},
                   {"EditDIAdicao", "1"},
                   {"EditDILocal", "SANTOS"},
                   {"EditDIDtDesemb", "12/12/2026"}});
        p.EditICMSExit(p.EditBCICMS);
        p.cbDIUF->SetItemIndex(p.IndiceUF(QStringLiteral("SP")));
    }

    TFormNFImportacao *tela_ = nullptr;
};

// The taxes proposed when "Vl. Total" is left, from the last entry of the product from the
// supplier (as percentages of its value) and the PIS/COFINS rule of the operation or product.
TEST_F(PainelItemImportacaoTest, ImpostosPropostosPelaUltimaEntrada)
{
    // Produto1: value 240,00 with an ICMS base of 360,00 (150 %), exempt 24,00 (10 %), other
    // expenses 12,00 (5 %). Produto3: a last entry of value 0 (no division, 0 %).
    UltimaEntrada(Produto1, 240,
                  {{"nfibcicms", 360},
                   {"nfialiqicms", 18},
                   {"nficfopcod", 3102},
                   {"nficstcod", "100"},
                   {"nficstipicod", "01"},
                   {"nfialiqipi", 10},
                   {"nficstpiscofinscod", "50"},
                   {"nfialiqpis", 2.1},
                   {"nfialiqcofins", 9.65},
                   {"nfivlisento", 24},
                   {"nfivloutrasdesp", 12}});
    UltimaEntrada(Produto3, 50, {{"nfivl", 0}, {"nfibcicms", 100}, {"nficstcod", "040"}});
    struct Caso
    {
        const char *nome;
        int operacao, produto;
        std::map<const char *, const char *> esperado;
    };
    const Caso casos[] = {
        {"sem entrada anterior",
         OpG,
         Produto2,
         {{"EditCFOP", ""},
          {"EditCST", ""},
          {"EditBCICMS", ""},
          {"EditCSTPisCofins", "50"},
          {"EditAliqPis", "1,65"},
          {"EditBCPis", "0,00"},
          {"EditAliqCofins", "7,6"},
          {"EditBCCofins", "0,00"},
          {"EditBCII", "0,00"},
          {"EditVlII", "0,00"}}},
        {"com entrada anterior",
         OpG,
         Produto1,
         {{"EditCFOP", "3102"},
          {"EditCST", "100"},
          {"EditAliqICMS", "18,00"},
          {"EditBCICMS", "1500,00"},
          {"EditVLICMS", "270,00"},
          {"EditVlOutros", "0,00"},
          {"EditCSTIPI", "01"},
          {"EditAliqIPI", "10,00"},
          {"EditCSTPisCofins", "50"},
          {"EditBCPis", "1.000,00"},
          {"EditVlPis", "21,00"},
          {"EditBCCofins", "1.000,00"},
          {"EditVlCofins", "96,50"},
          {"EditVlIsento", "100,00"},
          {"EditOutrasDesp", "50,00"},
          {"EditBCII", "1.000,00"}}},
        {"entrada anterior de valor zero",
         OpG,
         Produto3,
         {{"EditCST", "040"},
          {"EditBCICMS", "0,00"},
          {"EditVLICMS", "0,00"},
          {"EditVlOutros", "1000,00"},
          {"EditVlIsento", "0,00"}}},
        {"PIS/COFINS da operação",
         OpPisCofins,
         Produto1,
         {{"EditCSTPisCofins", "70"},
          {"EditAliqPis", "0,65"},
          {"EditAliqCofins", "3"},
          {"EditBCPis", "1.000,00"}}},
    };
    TPainelItemImportacao &p = NovaNotaNaTela();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Nf("nfopnfcod").SetAsInteger(c.operacao);
        Dados()->CarregaOperacao();
        p.LimpaPainel();
        if (c.produto == Produto3) // three packagings: the one of the last entry is picked
            dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
                auto &lista = dynamic_cast<TFormL &>(form);
                TQuery &q = *lista.QueryLoc;
                EXPECT_EQ(q.RecordCount(), 3);
                EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), embalagens_[Produto3]));
                lista.DBGridBDblClick(lista.DBGridB);
                return mrNone;
            });
        DigitaProduto(p, c.produto);
        EXPECT_FALSE(Texto(p, "EditUveCod").isEmpty());
        Digita(p, {{"EditQtde", "1"}, {"EditValor", "1000"}});
        p.EditValorExit(p.EditValor);
        for (const auto &[editor, texto] : c.esperado)
            EXPECT_EQ(Texto(p, editor), QString::fromUtf8(texto)) << editor;
    }
}

// Each tax is rate × base ÷ 100 rounded once to two decimals (halves to even), by the editors'
// rules; the II base follows the PIS base; items read from a DI file keep their taxes.
TEST_F(PainelItemImportacaoTest, ImpostosArredondadosUmaVez)
{
    TPainelItemImportacao &p = NovaNotaNaTela();
    Digita(p, {{"EditValor", "1000"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "1000,55"},
               {"EditAliqPis", "1,65"},
               {"EditBCPis", "333,33"},
               {"EditAliqCofins", "12,5"},
               {"EditBCCofins", "0,1"},
               {"EditAliqII", "14"},
               {"EditAliqIPI", "6,5"},
               {"EditBCIPI", "1234,57"}});
    p.EditICMSExit(p.EditBCICMS);
    p.EditPisExit(p.EditBCPis);
    p.EditCofinsExit(p.EditBCCofins);
    p.EditIIExit(p.EditBCII);
    p.EditBCIPIExit(p.EditBCIPI);
    EXPECT_EQ(Texto(p, "EditVLICMS"), QStringLiteral("180,10")); // 180,099
    EXPECT_EQ(Texto(p, "EditVlPis"), QStringLiteral("5,50"));    // 5,499945
    EXPECT_EQ(Texto(p, "EditVlCofins"), QStringLiteral("0,01")); // 0,0125
    EXPECT_EQ(Texto(p, "EditBCII"), QStringLiteral("333,33"));
    EXPECT_EQ(Texto(p, "EditVlII"), QStringLiteral("46,67"));  // 46,6662
    EXPECT_EQ(Texto(p, "EditVLIPI"), QStringLiteral("80,25")); // 80,24705
    EXPECT_EQ(Texto(p, "EditVlOutros"), QStringLiteral("0,00"));
    // A DI file's items: ICMS, PIS, COFINS and II stay as the file gave them.
    tela_->ImportadaXML = true;
    Digita(p, {{"EditBCICMS", "500"}, {"EditBCPis", "100"}});
    p.EditICMSExit(p.EditBCICMS);
    p.EditPisExit(p.EditBCPis);
    EXPECT_EQ(Texto(p, "EditVLICMS"), QStringLiteral("180,10"));
    EXPECT_EQ(Texto(p, "EditVlPis"), QStringLiteral("5,50"));
}

// The item written: freight and insurance of the header by the item's share of the products
// value, the supplier's other expenses, the credit flags, the declaration remembered; altering
// it again updates the same row with the totals corrected.
TEST_F(PainelItemImportacaoTest, GravaItemComRateioEOutrasDespesas)
{
    struct Caso
    {
        const char *nome;
        double produtos, frete;
        double freteItem;
    } casos[] = {{"produtos 4000,00", 4000, 200, 50}, {"produtos 0", 0, 200, 0}};
    TPainelItemImportacao &p = NovaNotaNaTela();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Nf("nfvlpro").SetAsFloat(c.produtos);
        Nf("nfvlfrete").SetAsFloat(c.frete);
        if (!Dados()->QNFI->IsEmpty()) // the same product and packaging: altered, not doubled
            RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
        ItemCompleto(p, Produto1, "2", "1000");
        Digita(p, {{"EditBCICMS", "1500"},
                   {"EditVLICMS", "999"},
                   {"EditVLIPI", "100"},
                   {"EditOutrasDesp", "20"},
                   {"EditAliqPis", "1,65"},
                   {"EditBCPis", "1000"},
                   {"EditVlPis", "16,5"}});
        p.IncluiItem();
        ASSERT_EQ(Dados()->QNFI->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(Item("nfivlfrete").AsFloat(), c.freteItem);
        EXPECT_DOUBLE_EQ(Item("nfivloutrasdespforn").AsFloat(), 380);
        EXPECT_DOUBLE_EQ(Item("nfivlunit").AsFloat(), 500);
        EXPECT_DOUBLE_EQ(Item("nfibcfcp").AsFloat(), 1500);
        EXPECT_EQ(Item("nfiuvemult").AsFloat(), 12); // the supplier's multiplier
        EXPECT_EQ(Item("nfiaprovcredicms").AsString() + Item("nfiaprovcredipi").AsString() +
                      Item("nfiaprovcredpiscofins").AsString(),
                  QStringLiteral("SNS"));
        EXPECT_EQ(Item("nfiimpufdesembaraco").AsString(), QStringLiteral("SP"));
        EXPECT_EQ(Item("nfiimpdtdesembaraco").AsDateTime().date(), QDate(2026, 12, 12));
        EXPECT_EQ(Item("nficfopcod").AsInteger(), 3102);
        EXPECT_EQ(Item("nfiseq").AsInteger(), 1);
        EXPECT_EQ(importacao::UltimaDeclaracao.Local, QStringLiteral("SANTOS"));
        EXPECT_TRUE(p.Edit10->Text().isEmpty()); // the panel cleared
        EXPECT_EQ(p.cbDIUF->ItemIndex(), -1);
    }
    // The second write of the same product and packaging updated the first row; the totals
    // hold it once.
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 1000);
    EXPECT_DOUBLE_EQ(p.Totais.BCICMS, 1500);
    EXPECT_DOUBLE_EQ(p.Totais.IPI, 100);
    EXPECT_EQ(tela_->findChild<TLabel *>(QStringLiteral("LabelVlProdutos"))->Caption(),
              QStringLiteral("1.000,00"));
}

// Altering an item through the grid (F2 / double click) fills the panel with its values and the
// clearance state; adding it again updates that row. Deleting the middle one of three renumbers
// the rest 1 and 2, the totals following.
TEST_F(PainelItemImportacaoTest, AlterarEExcluirItens)
{
    TPainelItemImportacao &p = NovaNotaNaTela();
    for (const auto &[produto, valor] :
         {std::pair{Produto1, "100"}, {Produto2, "200"}, {Produto3, "300"}}) {
        if (produto == Produto3) // three packagings: the clerk picks the first
            dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
                auto &lista = dynamic_cast<TFormL &>(form);
                lista.DBGridBDblClick(lista.DBGridB);
                return mrNone;
            });
        ItemCompleto(p, produto, "1", valor);
        p.IncluiItem();
    }
    ASSERT_EQ(Dados()->QNFI->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 600);
    // "AC", the first state, restored from the item.
    ASSERT_TRUE(Dados()->QNFI->Locate(QStringLiteral("nfiprocod"), Produto1));
    Dados()->QNFI->Edit();
    Item("nfiimpufdesembaraco").SetAsString(QStringLiteral("AC"));
    Dados()->QNFI->Post();
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    tela_->DBGrid2DblClick(tela_->DBGrid2);
    EXPECT_EQ(p.cbDIUF->ItemIndex(), 0);
    EXPECT_EQ(p.cbDIUF->Text(), QStringLiteral("AC"));
    EXPECT_EQ(Texto(p, "EditValor"), QStringLiteral("100,00"));
    EXPECT_EQ(Texto(p, "EditDIdtReg"), QStringLiteral("10/12/2026"));
    Digita(p, {{"EditQtde", "4"}, {"EditValor", "150"}, {"EditBCICMS", "150"}});
    p.EditICMSExit(p.EditBCICMS);
    p.IncluiItem();
    ASSERT_EQ(Dados()->QNFI->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 650);
    EXPECT_DOUBLE_EQ(p.Totais.VLICMS, 27 + 36 + 54);
    ASSERT_TRUE(Dados()->QNFI->Locate(QStringLiteral("nfiprocod"), Produto1));
    EXPECT_DOUBLE_EQ(Item("nfiqtde").AsFloat(), 4);
    EXPECT_EQ(Item("nfiseq").AsInteger(), 1);

    // Deleting the middle item.
    ASSERT_TRUE(Dados()->QNFI->Locate(QStringLiteral("nfiprocod"), Produto2));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    tela_->DBGrid2DblClick(tela_->DBGrid2);
    ASSERT_EQ(Dados()->QNFI->RecordCount(), 2);
    QStringList ordem;
    for (Dados()->QNFI->First(); !Dados()->QNFI->Eof(); Dados()->QNFI->Next())
        ordem << Item("nfiprocod").AsString() + ":" + Item("nfiseq").AsString();
    EXPECT_EQ(ordem.join(' '), QStringLiteral("7111:1 7113:2"));
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 450);
    EXPECT_TRUE(p.Edit10->Text().isEmpty());
}

// What refuses an item: each check's text, the item not written and the panel kept.
TEST_F(PainelItemImportacaoTest, ItemRecusado)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TPainelItemImportacao &)> prepara;
        QString texto;
    };
    const Caso casos[] = {
        {"sem embalagem", [](TPainelItemImportacao &p) { p.EditUveCod->SetText(QString()); },
         QStringLiteral("Informe a embalagem do produto.")},
        {"sem CST de PIS/COFINS",
         [](TPainelItemImportacao &p) {
             p.Edit10->SetText(QString::number(SemEstoque));
             p.EditUveCod->SetText(QString::number(embalagens_[SemEstoque]));
         },
         QStringLiteral("Não foi encontrado um CST de PIS/COFINS configurado para esse produto.")},
        {"sem data de registro",
         [](TPainelItemImportacao &p) { p.EditDIdtReg->SetText(QString()); },
         QStringLiteral("Informe a Data de Registro da Declaração de Importação corretamente.")},
        {"data de registro inválida",
         [](TPainelItemImportacao &p) { p.EditDIdtReg->SetText(QStringLiteral("31/02/2026")); },
         QStringLiteral("A data está incorreta.")},
        {"sem UF", [](TPainelItemImportacao &p) { p.cbDIUF->SetItemIndex(-1); },
         QStringLiteral("Informe a UF do Desembaraço Aduaneiro.")},
        {"sem adição", [](TPainelItemImportacao &p) { p.EditDIAdicao->SetText(QString()); },
         QStringLiteral("Informe o número de adição.")},
        {"valor zero", [](TPainelItemImportacao &p) { p.EditValor->SetText(QStringLiteral("0")); },
         QStringLiteral("O valor total do item deve ser maior que zero!")},
    };
    TPainelItemImportacao &p = NovaNotaNaTela();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ItemCompleto(p, Produto1, "2", "1000");
        c.prepara(p);
        const QString produto = p.Edit10->Text();
        RespondeMensagemContendo(dialogs, c.texto);
        // "Valor SISCOMEX" takes Enter: the checks run.
        QChar enter(13);
        p.EditDIVlSiscomexKeyPress(p.EditDIVlSiscomex, enter);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_TRUE(Dados()->QNFI->IsEmpty());
        EXPECT_EQ(p.Edit10->Text(), produto);
        p.LimpaPainel();
    }
    // Enter in "Valor SISCOMEX" without a DI number, then without an operation.
    ItemCompleto(p, Produto1, "2", "1000");
    p.EditDInum->SetText(QString());
    RespondeMensagemContendo(dialogs, QStringLiteral("Preencha o campo: Número da declaração de "
                                                     "importação"));
    QChar enter(13);
    p.EditDIVlSiscomexKeyPress(p.EditDIVlSiscomex, enter);
    p.EditDInum->SetText(QStringLiteral("2612345678"));
    Nf("nfopnfcod").Clear();
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe a operação da nota fiscal."));
    enter = QChar(13);
    p.EditDIVlSiscomexKeyPress(p.EditDIVlSiscomex, enter);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(Dados()->QNFI->IsEmpty());
    // Under an adjustment Enter in the quantity checks the same and adds nothing.
    Nf("nfopnfcod").SetAsInteger(OpAJ);
    Dados()->CarregaOperacao();
    p.EditDInum->SetText(QString());
    p.EditQtde->SetFocus();
    RespondeMensagemContendo(dialogs, QStringLiteral("Preencha o campo: Número da declaração de "
                                                     "importação"));
    enter = QChar(13);
    tela_->FormKeyPress(tela_, enter);
    EXPECT_EQ(enter, QChar());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(Dados()->QNFI->IsEmpty());
}

// A product searched without a supplier on the invoice.
TEST_F(PainelItemImportacaoTest, ProdutoSemFornecedor)
{
    TPainelItemImportacao &p = NovaNotaNaTela();
    Nf("nfparcod").Clear();
    RespondeMensagemContendo(dialogs, QStringLiteral("Selecione o Fornecedor"));
    DigitaProduto(p, Produto1);
    EXPECT_TRUE(p.Edit10->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The search mode of "Produto" is the user's, kept as "nf_bbpro_Caption" from one opening of
// the screen to the next; bbseta turns it "Pro." → "Ref." → "C.B." → "Pro.".
TEST_F(PainelItemImportacaoTest, ModoDeBuscaGuardado)
{
    QTemporaryDir pasta; // the user's values of this test only
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    TRegistroWindows().GravarString(QStringLiteral("nf_bbpro_Caption"), QStringLiteral("Ref."));
    TPainelItemImportacao &p = NovaNotaNaTela();
    EXPECT_EQ(p.bbPro->Caption(), QStringLiteral("Ref."));
    QStringList modos;
    for (int i = 0; i < 3; ++i) {
        p.bbsetaClick(p.bbseta);
        modos << p.bbPro->Caption();
    }
    EXPECT_EQ(modos.join(' '), QStringLiteral("C.B. Pro. Ref."));
    p.bbsetaClick(p.bbseta);
    Dados()->QNF->Cancel();
    tela_->Release();
    ProcessaLiberacoes();
    EXPECT_EQ(TRegistroWindows().LerString(QStringLiteral("nf_bbpro_Caption")),
              QStringLiteral("C.B."));
    TRegistry::SetStoreFileName(QString());
}

// As a user: three items typed on a new import invoice, each added by Enter in "Valor
// SISCOMEX", the declaration carried from one item to the next and the totals following.
TEST_F(PainelItemImportacaoTest, TresItensDigitados)
{
    TPainelItemImportacao &p = NovaNotaNaTela();
    tela_->PageControl1->SetActivePageIndex(2);
    const auto tecla = [](QWidget *w, const QString &texto) {
        w->setFocus();
        for (QChar c : texto)
            QTest::keyClick(w, c.toLatin1());
    };
    struct Linha
    {
        int produto;
        const char *qtde, *valor;
    } linhas[] = {{Produto1, "2", "1000"}, {Produto2, "5", "250,5"}, {Produto3, "1", "99,9"}};
    bool primeiro = true;
    for (const Linha &l : linhas) {
        if (l.produto == Produto3)
            dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
                auto &lista = dynamic_cast<TFormL &>(form);
                lista.DBGridBDblClick(lista.DBGridB);
                return mrNone;
            });
        DigitaProduto(p, l.produto);
        Digita(p, {{"EditQtde", l.qtde}, {"EditValor", l.valor}});
        p.EditValorExit(p.EditValor);
        Digita(p, {{"EditCFOP", "3102"},
                   {"EditCST", "100"},
                   {"EditAliqICMS", "18"},
                   {"EditBCICMS", l.valor}});
        p.EditICMSExit(p.EditBCICMS);
        if (primeiro) {
            // The first item's declaration; the next ones take it from memory.
            Digita(p, {{"EditDInum", "2612345678"},
                       {"EditDIdtReg", "10/12/2026"},
                       {"EditDICodExport", "EXP01"},
                       {"EditDILocal", "SANTOS"},
                       {"EditDIDtDesemb", "12/12/2026"}});
            p.cbDIUF->SetItemIndex(p.IndiceUF(QStringLiteral("SP")));
            primeiro = false;
        } else {
            EXPECT_EQ(Texto(p, "EditDInum"), QStringLiteral("2612345678"));
            EXPECT_EQ(p.cbDIUF->Text(), QStringLiteral("SP"));
        }
        Digita(p, {{"EditDIAdicao", "1"}});
        tecla(p.EditDIVlSiscomex, QStringLiteral("15,3"));
        QTest::keyClick(p.EditDIVlSiscomex, Qt::Key_Return);
    }
    ASSERT_EQ(Dados()->QNFI->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 1350.4);
    EXPECT_DOUBLE_EQ(p.Totais.VLICMS, 180 + 45.09 + 17.98);
    EXPECT_EQ(tela_->findChild<TLabel *>(QStringLiteral("LabelVlProdutos"))->Caption(),
              QStringLiteral("1.350,40"));
    EXPECT_DOUBLE_EQ(Item("nfiimpvlsiscomex").AsFloat(), 15.3);
    // Another invoice: the totals are those of its items.
    tela_->EstadoCRUD1aoMudarDeRegistro(*Dados()->QNF);
    EXPECT_DOUBLE_EQ(p.Totais.VlProdutos, 1350.4);
    SalvaImagem(*tela_, QStringLiteral("FormNFImportacao_itens.png"));

    // The typed items are what the save stores.
    const QDateTime ontem(DataHoraServidor().date().addDays(-1), QTime(0, 0));
    Nf("nfdtemi").SetAsDateTime(ontem);
    Nf("nfdtsai").SetAsDateTime(ontem);
    Nf("nfvol").SetAsFloat(3);
    Nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
    Nf("nfnumeracaovolume").SetAsString(QStringLiteral("1 A 3"));
    for (const char *c : {"nfvlipi", "nfvlisento", "nfvldesc", "nfvloutrasdesp", "nfbcicmsst",
                          "nfvlicmsst", "nfvlseguro"})
        Nf(c).SetAsFloat(0);
    Nf("nfvlpro").SetAsFloat(p.Totais.VlProdutos);
    Nf("nfbcicms").SetAsFloat(p.Totais.BCICMS);
    Nf("nfvlicms").SetAsFloat(p.Totais.VLICMS);
    Nf("nfvl").SetAsFloat(p.Totais.VlProdutos);
    Nf("nfvlfrete").SetAsFloat(p.Totais.Frete); // the freight the items took
    if (!Dados()->QCPRPg->Active())
        entrada::AbreComParametros(Dados()->QCPRPg, {0});
    NovaParcela(p.Totais.VlProdutos, 30);
    tela_->Servico()->Gravar(Conta, CentroCusto);
    EXPECT_EQ(importacao_teste::Texto(
                  QStringLiteral("select count(*) || ' ' || sum(nfivl) || ' ' || "
                                 "string_agg(distinct nfiimpufdesembaraco, ',') || ' ' || "
                                 "sum(nfiimpvlsiscomex) || ' ' || sum(nfivlfrete) from nfi "
                                 "where nfinfcod = :0"),
                  Nf("nfcod").AsInteger()),
              QStringLiteral("3 1350.4000 SP 45.9000 67.5200"));
}

} // namespace
