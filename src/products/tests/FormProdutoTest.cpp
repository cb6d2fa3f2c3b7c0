/*
 * Drives the product screens through their own controls against a real database and checks three
 * things: what the screen shows, which state the record is in, and what SQL then finds stored. The
 * fixture reseeds the same product 900 before each test, so a test may change or delete its rows
 * freely. Modal dialogs would block the test, so their answers are queued in dialogs before the
 * click or key that opens them. A test types into edits, moves the focus so that the last edit is
 * left, saves, and reads the tables back. The main product form, its image dialog and the two
 * screens for alternative packagings and suppliers are covered.
 */
#include "products/FormProduto.h"
#include "CadastrosProdutosTestSupport.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/FormL.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "products/DMProduto.h"
#include "products/FormImagemProduto.h"
#include "products/FormProdutoAlternativo.h"
#include "testsupport/QtPrinters.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// Company 1 and 2; product 900 complete (packaging 9001, supplier 50), supplier 51; the
// classification tree 1 > 11 > 111 > 1111.
class FormProdutoTest : public CadastrosProdutosTest
{
protected:
    // Runs before each test. The configuration switches are set back as well as the rows, because
    // a test may change them; the image test, for instance, points confdirinst at a temporary
    // folder. Product 900 comes after SemeiaCodigosProduto since its row refers to department,
    // section, category and brand codes that are not inserted here.
    void SetUp() override
    {
        LimpaItensProduto();
        CadastrosProdutosTest::SetUp();
        for (const char *sql :
             {"delete from pv", "delete from pci", "delete from cb", "delete from cstpiscofins",
              "delete from ce", "delete from ncm", "delete from depp",
              "update conf set conf_nfe_cof_ref_prod = '0', confpermitirrefduplicada = 'N', "
              "conf_usa_dv_vux = 'N', conf_permite_dupli_codbarras = 'N', confgerarcodbarauto = "
              "'N', confdirinst = null"})
            ExecutaSQL(QString::fromLatin1(sql));
        SemeiaCodigosProduto();
        // Referenced rows come first: the tax code '01' and the product before the stock row, then
        // the packaging and the suppliers. Later tests count on these values: stock 7 and street 3
        // are compared with the copy made by "&Duplicar", barcode 7890000000017 is used by the
        // quick search, and supplier 50 is principal ("P") while 51 is alternative ("A"). The
        // stock and supplier rows exist for company 1 only.
        for (const char *sql :
             {"insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
              "cstpiscofins_regtribcod, cstpiscofins_nat) values ('01', 'OPERACAO TRIBUTAVEL', "
              "1, 'S')",
              "insert into pro (procod, prodes, prodesreduzida, prodeppcod, prosecpcod, "
              "procatcod, proscatcod, promarcascod, proncm, protipo) values (900, 'FEIJAO "
              "CARIOCA 1KG', 'FEIJAO 1KG', 1, 11, 111, 1111, 1, '10063021', 'PR')",
              "insert into est (estempparcod, estprocod, estappcod, estcecod, estdispven, "
              "estdispfv, estforalinha, estqtde, estqtdemin, estqtdepontoped, "
              "estcstpiscofinscod, estendrua) values (1, 900, 1, 1, 'S', 'S', 'N', 7, 0, 0, "
              "'01', 3)",
              "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, "
              "uvecodbar, uvepesoliq, uvepesobruto, uvevolume, uvelitro, uvepercdifpreco, "
              "uvepermitirvendafracionada, uvedispetiq, uvedispentr, uvedispven, uvedispfv) "
              "values (9001, 900, 'P', 'UN', 'UN', 1, 1, '7890000000017', 0, 0, 0, 0, 0, 'N', "
              "'N', 'S', 'S', 'S')",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
              "fpecodproforn, fpeqtmaster) values (1, 900, 50, 'P', 1, 'F900', 1), (1, 900, 51, "
              "'A', 1, 'A900', 1)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    TFormProduto &AbreProduto() { return Abre(QStringLiteral("formproduto"), FormProduto); }

    // Picks a row in the listing that a button opens. The answer is queued before the click
    // because Click does not return until the modal listing has closed, so the handler runs in the
    // middle of that call.
    void Escolhe(TBitBtn *botao, const char *coluna, int codigo)
    {
        dialogs.AnswerForm("TFormL", [codigo, coluna](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(d.QueryLoc->Locate(QString::fromUtf8(coluna), Variant(codigo), 0));
            // The grid's double-click handler acts on the current row, so Locate has to come
            // first. The handler then returns mrNone, leaving the double click to decide how the
            // listing ends.
            d.DBGridB->OnDblClick(d.DBGridB);
            return mrNone;
        });
        botao->Click();
    }

    static QString Campo(TQuery *q, const char *nome)
    {
        return q->FieldByName(QString::fromLatin1(nome)).AsString();
    }
};

// Driven as a user: a new product with its classification, principal packaging and principal
// supplier (freight as a value) in company 1; the save replicates the stock row and the
// supplier to company 2, and the product read back shows "Valor".
TEST_F(FormProdutoTest, NovoProdutoReplicaEstoqueEFornecedor)
{
    // The button for suppliers is closed while no product is loaded and opens with the insert,
    // which the checks on either side of the click compare.
    TFormProduto &f = AbreProduto();
    EXPECT_TRUE(f.windowTitle().contains(QStringLiteral("Cadastro de Produtos Varejo")));
    EXPECT_FALSE(f.bbFPE->isEnabled());
    Clica(f.tbNovo);
    // An ASSERT, not an EXPECT: everything below types into the new record, so the test stops here
    // if the insert did not start.
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsInsert);
    EXPECT_TRUE(f.DBEditProcod->isVisibleTo(&f));
    EXPECT_TRUE(f.bbFPE->isEnabled());

    // Typed in lower case on purpose; the row is looked up after the save as 'ARROZ BRANCO 5KG',
    // so the screen has to turn the text into capitals.
    Digita(f.DBEdit7, QStringLiteral("arroz branco 5kg"));
    Digita(f.DBEdit34, QStringLiteral("ARROZ 5KG"));
    // Only the deepest level, 1111, is chosen. The department description must follow from it
    // through the tree, which is why "MERCEARIA" is expected without a department having been
    // typed.
    Escolhe(f.bbSCat, "Codigo", 1111);
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("MERCEARIA"));
    Digita(f.DBEditMarca, QStringLiteral("1"));
    Digita(f.DBEditAppCod, QStringLiteral("1"));
    Digita(f.DBEditCECod, QStringLiteral("1"));
    // Moving the focus makes the last edit lose it, so that its exit handling has run before the
    // descriptions are compared. The same step comes before the saves below.
    f.DBEdit7->SetFocus();
    EXPECT_EQ(f.EditMarcaDes->Text(), QStringLiteral("BOA"));
    EXPECT_EQ(f.EditAppDes->Text(), QStringLiteral("REVENDA"));
    Digita(f.DBEditUVEDes, QStringLiteral("FARDO"));
    Digita(f.DBEditUVEMult, QStringLiteral("6"));
    Digita(f.DBEditFPEForCod, QStringLiteral("50"));
    Digita(f.DBEditFPECodProForn, QStringLiteral("ARZ-5"));
    Digita(f.DBEditFPEQtMaster, QStringLiteral("1"));
    f.DBEdit7->SetFocus();
    EXPECT_EQ(f.EditFPEDes->Text(), QStringLiteral("FORNECEDOR"));
    // Item 1 is "Valor", stored as 'V'. The IPI kind is left untouched, so it shows which kind a
    // new supplier line starts with: 'P', "Percentual".
    f.cbFPEFreteTipo->SetItemIndex(1);
    Digita(f.DBEditFPEFrete, QStringLiteral("2,5"));
    f.PageControl1->SetActivePage(f.TabTributacao);
    Digita(f.DBEditNCM, QStringLiteral("10063021"));
    Digita(f.DBEditPisCofins_cst, QStringLiteral("01"));
    f.PageControl1->SetActivePage(f.TabProduto);
    SalvaTela(f, QStringLiteral("FormProduto.png"));

    // The expected code has to be known before the save, because saving the product draws its code
    // from seq_pro and moves the sequence on.
    const int codigo = ProximoDaSequencia(QStringLiteral("seq_pro"));
    f.DBEdit7->SetFocus();
    Clica(f.tbGravar);
    // The text of the last dialog is added to the failure message, so a refused save tells its
    // reason instead of just a wrong state.
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select procod from pro where prodes = 'ARROZ BRANCO 5KG'")),
              codigo);
    // One "company:application" pair per stock row. "1:1 2:1" means that company 2 received its
    // own row with the same application code 1, though the screen was filled in for company 1
    // alone.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(estempparcod || ':' || estappcod, ' ' order "
                                   "by estempparcod) from est where estprocod = :0"),
                    codigo),
              QStringLiteral("1:1 2:1"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(fpeempparcod || ':' || fpeforparcod || "
                                   "fpetipo, ' ' order by fpeempparcod) from fpe where fpeprocod "
                                   "= :0"),
                    codigo),
              QStringLiteral("1:50P 2:50P"));
    // Kind, freight and IPI kind joined: "V" + "2.5" + "P". The comma typed in "2,5" is the
    // screen's decimal sign; the database gives it back with a point. Since || yields null when
    // one part is null, an unset field fails the comparison too.
    EXPECT_EQ(Valor(QStringLiteral("select fpefretetipovalor || fpefrete::text || fpeipitipovalor "
                                   "from fpe where fpeprocod = :0 and fpeempparcod = 1"),
                    codigo),
              QStringLiteral("V2.5P"));
    EXPECT_EQ(Valor(QStringLiteral("select uvetipo || uvedes || uvemult from uve where uveprocod "
                                   "= :0"),
                    codigo),
              QStringLiteral("PFARDO6"));

    // Read back: "Valor" again; the code edit hidden outside an insert.
    f.DMProduto()->AbrirProduto(0);
    // No product is loaded at this point, so the 900 expected below can come only from the search.
    // The barcode belongs to packaging 9001, which leads back to its product.
    f.EditBuscaRapida->SetFocus();
    TypeText(f.EditBuscaRapida, QStringLiteral("7890000000017"));
    QTest::keyClick(f.EditBuscaRapida, Qt::Key_Return);
    EXPECT_EQ(Campo(f.DMProduto()->QPro, "procod"), QStringLiteral("900"));
    // Product 900 was loaded in between, so the kinds compared here were read from the tables
    // again and are not left over from the typing.
    f.DMProduto()->AbrirProduto(codigo);
    EXPECT_EQ(f.cbFPEFreteTipo->Text(), QStringLiteral("Valor"));
    EXPECT_EQ(f.cbFPEIPITipo->Text(), QStringLiteral("Percentual"));
    EXPECT_FALSE(f.DBEditProcod->isVisibleTo(&f));

    f.EditBuscaRapida->SetFocus();
    f.EditBuscaRapida->SetText(QStringLiteral("123"));
    // A search without a match must report the text and leave the loaded product where it is,
    // which the code comparison after the key confirms.
    Responde(QStringLiteral("Não foi possível encontrar o produto com o parâmetro '123'"), mrOk);
    QTest::keyClick(f.EditBuscaRapida, Qt::Key_Return);
    EXPECT_EQ(f.DMProduto()->QPro->FieldByName(QStringLiteral("procod")).AsInteger(), codigo);
}

// The code of a new product: a code above the sequence or one a product uses is not taken
// on leaving the edit, the listing of free codes opens instead (without the used ones); a free
// code passes and the product is saved under it.
TEST_F(FormProdutoTest, CodigoLivreNaInclusao)
{
    // With setval at 10 the next code drawn is 11. That makes 15 a code above the sequence, 3 a
    // used one below it and 7 a free one, the three cases this test goes through.
    ExecutaSQL(QStringLiteral("select setval('seq_pro', 10)"));
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, prodeppcod, promarcascod, proncm, "
                              "protipo) values (3, 'USADO', 1, 1, '10063021', 'PR')"));
    TFormProduto &f = AbreProduto();
    Clica(f.tbNovo);
    int listagens = 0;
    // Queues the answer for one opening of the listing and counts it when it really opens.
    // usadoAusente is captured by value because this call has ended by the time the listing runs;
    // listagens is captured by reference because it lives until the end of the test.
    auto listagem = [&](bool usadoAusente) {
        dialogs.AnswerForm("TFormL", [&listagens, usadoAusente](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            ++listagens;
            // Locate returns whether the row was found, hence the negation: with usadoAusente
            // true, code 3 must not be found. Code 7 must be offered, and 15 must not, as it lies
            // above the sequence.
            EXPECT_EQ(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(3), 0), !usadoAusente);
            EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(7), 0));
            EXPECT_FALSE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(15), 0));
            return mrCancel;
        });
    };
    // One answer is queued per refused code. No answer left after leaving the edit means that the
    // listing opened for that code, and cancelling it leaves the edit free for the next one.
    for (const char *recusado : {"15", "3"}) {
        listagem(true);
        Digita(f.DBEditProcod, QString::fromLatin1(recusado));
        f.DBEdit7->SetFocus();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << recusado;
    }
    EXPECT_EQ(listagens, 2);
    // A used code still in its edit when "&Gravar" is clicked is checked there.
    Digita(f.DBEditProcod, QStringLiteral("3"));
    // Here the message is expected in place of the listing, so the counter must still be 2 further
    // down.
    Responde(QStringLiteral("Código \"Código\" inexistente!"), mrOk);
    Clica(f.tbGravar);
    // The refused save leaves the insert open, which lets the next lines correct the code to 7 in
    // the same record.
    EXPECT_EQ(f.DMProduto()->QPro->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    Digita(f.DBEditProcod, QStringLiteral("7"));
    f.DBEdit7->SetFocus();
    // The count has not moved from 2: the free code 7 passed without opening the listing.
    EXPECT_EQ(listagens, 2);
    EXPECT_EQ(f.DMProduto()->QPro->FieldByName(QStringLiteral("procod")).AsInteger(), 7);

    Digita(f.DBEdit7, QStringLiteral("LENTILHA 500G"));
    Digita(f.DBEdit34, QStringLiteral("LENTILHA"));
    Escolhe(f.bbSCat, "Codigo", 1111);
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others need only braces and must hold the same two types.
    for (auto [edit, texto] : {std::pair{f.DBEditMarca, "1"},
                               {f.DBEditAppCod, "1"},
                               {f.DBEditCECod, "1"},
                               {f.DBEditUVEDes, "PACOTE"},
                               {f.DBEditFPEForCod, "50"},
                               {f.DBEditFPECodProForn, "LT-5"},
                               {f.DBEditFPEQtMaster, "1"},
                               {f.DBEditNCM, "10063021"},
                               {f.DBEditPisCofins_cst, "01"}})
        Digita(edit, QString::fromLatin1(texto));
    f.DBEdit7->SetFocus();
    Clica(f.tbGravar);
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("select prodes from pro where procod = 7")),
              QStringLiteral("LENTILHA 500G"));
}

// "Atualizar" reads the product again as stored (another workstation's change shows); it is
// offered only for a loaded product outside an edit.
TEST_F(FormProdutoTest, AtualizarLeDeNovo)
{
    TFormProduto &f = AbreProduto();
    EXPECT_FALSE(f.tbAtualizar->isEnabled());
    f.DMProduto()->AbrirProduto(900);
    EXPECT_TRUE(f.tbAtualizar->isEnabled());
    // These updates go straight to the tables, past the form, and touch the product, its stock row
    // and its principal supplier, so the refresh has to read more than the product itself.
    ExecutaSQL(QStringLiteral("update pro set prodes = 'FEIJAO PRETO 1KG' where procod = 900"));
    ExecutaSQL(QStringLiteral("update est set estqtdemin = 4 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update fpe set fpefretetipovalor = 'V' where fpeprocod = 900 and "
                              "fpetipo = 'P'"));
    // The old description is still shown after the update. Without this check, the new one further
    // down would not prove that the button caused the reading.
    EXPECT_EQ(f.DBEdit7->Text(), QStringLiteral("FEIJAO CARIOCA 1KG"));
    Clica(f.tbAtualizar);
    EXPECT_EQ(f.DBEdit7->Text(), QStringLiteral("FEIJAO PRETO 1KG"));
    EXPECT_EQ(f.DBEditEstQtdeMin->Text(), QStringLiteral("4"));
    EXPECT_EQ(f.cbFPEFreteTipo->Text(), QStringLiteral("Valor"));
    // The packaging was not changed; it is compared to see that it is still shown after the
    // refresh.
    EXPECT_EQ(f.DBEditUVEDes->Text(), QStringLiteral("UN"));
    Clica(f.tbAlterar);
    // During an edit both refreshing and duplicating are closed; they act on a product as loaded,
    // not on a half-typed one.
    EXPECT_FALSE(f.tbAtualizar->isEnabled());
    EXPECT_FALSE(f.tbCopiar->isEnabled());
    // Altering, the code is shown on the panel, not in its edit.
    EXPECT_FALSE(f.DBEditProcod->isVisibleTo(&f));
    EXPECT_FALSE(f.LabelCodigo->isVisibleTo(&f));
    EXPECT_TRUE(f.PanelCodigo->isVisibleTo(&f));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 900"));
}

// "Estoque" and "Tributação": the descriptions of CEST, gender and the two users come with the
// product; the ICMS credit of the last entry is open only while the stock row uses the credit;
// the shelf life, warehouse address, fiscal data and the packaging's measures are saved.
TEST_F(FormProdutoTest, EstoqueETributacao)
{
    // CEST, gender and user rows are inserted before the updates that make product 900 and its
    // stock row point to them.
    for (const char *sql :
         {"insert into cest (cestnum, cestdes) values ('1700100', 'ARROZ E CEREAIS'), "
          "('1700200', 'FEIJOES')",
          "insert into genero (gencod, gendes) values ('10', 'CEREAIS'), ('07', 'LEGUMES')",
          "insert into par (parcod, pardes) values (60, 'MARIA CADASTRO'), (61, 'JOAO "
          "ALTERACAO')",
          "update pro set procest = '1700100', procadusuparcod = 60, proaltusuparcod = 61 where "
          "procod = 900",
          "update est set estgenero = '10', estaprovcredicms = 'S', estperccredicmsultentr = 12, "
          "estvlcredicmsultentr = 1.2, estvlnfultentr = 10, estcustoreal = 9.5 where estprocod "
          "= 900"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormProduto &f = AbreProduto();
    f.DMProduto()->AbrirProduto(900);
    EXPECT_EQ(f.EditCestDes->Text(), QStringLiteral("ARROZ E CEREAIS"));
    EXPECT_EQ(f.EditGeneroDes->Text(), QStringLiteral("CEREAIS"));
    // The member and the control's object name differ here, as they do for DBEditCredICMSPerc and
    // "DBEdit22" below. findChild searches by object name, so both have to be kept in step when
    // one is renamed.
    EXPECT_EQ(f.EditCadUsuario->objectName(), QStringLiteral("EditCadUsuDes"));
    EXPECT_EQ(f.EditCadUsuario->Text(), QStringLiteral("MARIA CADASTRO"));
    EXPECT_EQ(f.EditAltUsuario->Text(), QStringLiteral("JOAO ALTERACAO"));
    EXPECT_EQ(f.DBEditCredICMSPerc->objectName(), QStringLiteral("DBEdit22"));
    EXPECT_TRUE(f.DBEditCredICMSPerc->isEnabled());
    EXPECT_TRUE(f.DBEditCredICMSVl->isEnabled());
    // isHidden looks at whether the widget itself was hidden, not at whether its page is the one
    // in front, so the check holds whichever tab is active.
    EXPECT_FALSE(f.GroupBoxUltimaEntrada->isHidden());
    EXPECT_EQ(f.findChild<TDBEdit *>(QStringLiteral("DBEditCustoRealAtual"))->Text(),
              QStringLiteral("9,50"));
    f.PageControl1->SetActivePage(f.TabEstoque);
    SalvaTela(f, QStringLiteral("FormProdutoEstoque.png"));

    Clica(f.tbAlterar);
    // Finds an edit by its object name. findChild gives a null pointer for a name that no TDBEdit
    // under the form carries, so the names in the list below must match exactly.
    auto edit = [&f](const char *nome) {
        return f.findChild<TDBEdit *>(QString::fromLatin1(nome));
    };
    // Numbers are typed with the decimal comma. The two codes "1700200" and "07" replace the ones
    // loaded, so that their descriptions must change from "ARROZ E CEREAIS" and "CEREAIS" before
    // the save.
    for (auto [nome, texto] : {std::pair{"DBEditProQtDiaVenc", "30"},
                               {"DBEditEstEndRua", "7"},
                               {"DBEditEstEndResumido", "R7-P2"},
                               {"DBEditEstQtdeMin", "2"},
                               {"DBEditEstQtdePontoPed", "5"},
                               {"DBEditUVEAltura", "0,3"},
                               {"DBEditUVEVolume", "2"},
                               {"DBEditUVELitros", "1,5"},
                               {"DBEditCestCod", "1700200"},
                               {"DBEditGenero", "07"},
                               {"DBEdit30", "01"},
                               {"DBEditVLPautaICMS", "1,25"},
                               {"DBEditVlPautaPis", "0,5"},
                               {"DBEditAliqIPI", "5"},
                               {"DBEditNatRec", "101"},
                               {"DBEditest_renasem", "RN-123"},
                               {"DBEditestclfiscal", "CF9"}})
        Digita(edit(nome), QString::fromLatin1(texto));
    f.DBEdit7->SetFocus();
    EXPECT_EQ(f.EditCestDes->Text(), QStringLiteral("FEIJOES"));
    EXPECT_EQ(f.EditGeneroDes->Text(), QStringLiteral("LEGUMES"));
    // The two clicks are seen again in the saved rows: probalanca becomes S, and estaprovcredicms
    // goes from S to N, which closes the credit boxes at the end of the test.
    f.DBCheckBox3->click();
    f.DBCheckBox1->click();
    f.PageControl1->SetActivePage(f.TabTributacao);
    SalvaTela(f, QStringLiteral("FormProdutoTributacao.png"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // The parts are the shelf life 30, the new CEST, the "01" typed into DBEdit30 and the S of the
    // check box.
    EXPECT_EQ(Valor(QStringLiteral("select proqtdiavenc || ':' || procest || ':' || proncmex || "
                                   "':' || probalanca from pro where procod = 900")),
              QStringLiteral("30:1700200:01:S"));
    // Eleven values in the order of the select. The two "pauta" values come back with four
    // decimals, so "1,25" reads 1.2500 and "0,5" reads 0.5000. concat_ws leaves out nulls, so a
    // value that was not saved shortens the text and the comparison fails.
    EXPECT_EQ(Valor(QStringLiteral(
                  "select concat_ws(':', estendrua, estendresumido, estqtdemin, estgenero, "
                  "estvlpautaicms, estvlpautapis, estaliqipi, estnatreceita, estrenasem, "
                  "estclassiffiscal, estaprovcredicms) from est where estprocod = 900 and "
                  "estempparcod = 1")),
              QStringLiteral("7:R7-P2:2:07:1.2500:0.5000:5:101:RN-123:CF9:N"));
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws(':', uvealtura, uvevolume, uvelitro) from "
                                   "uve where uveprocod = 900 and uvetipo = 'P'")),
              QStringLiteral("0.3:2:1.5"));
    // The stock row no longer uses the ICMS credit: its boxes close.
    EXPECT_FALSE(f.DBEditCredICMSPerc->isEnabled());
    EXPECT_FALSE(f.DBEditCredICMSVl->isEnabled());
}

// Without "PERMITIR_VER_CUSTO_PRODUTO" the retail screen shows neither the last entry nor the
// costs, as the wholesale one; the DANFE packaging stays at hand.
TEST_F(FormProdutoTest, CustosSomenteComPrivilegio)
{
    // The user is changed before the form is constructed, and the groups are checked straight
    // after, so the hiding has to happen during construction. This is also why the form is built
    // here directly instead of being opened through AbreProduto.
    Sessao.Login = QStringLiteral("VENDEDOR");
    Sessao.CodigoUsuario = 77;
    TFormProduto f;
    EXPECT_TRUE(f.GroupBoxCustos->isHidden());
    EXPECT_TRUE(f.GroupBoxUltimaEntrada->isHidden());
    EXPECT_FALSE(f.DBRadioGroup1->isHidden());
}

// "&Duplicar": the copy's description ends with " - COPIA", it has the source's suppliers and
// classification and one new, empty principal packaging; saved, the source is unchanged.
TEST_F(FormProdutoTest, DuplicarComEmbalagemNova)
{
    TFormProduto &f = AbreProduto();
    f.DMProduto()->AbrirProduto(900);
    f.DMProduto()->FiltrarEmbalagemPrincipal();
    f.DMProduto()->FiltrarFornecedorPrincipal();
    // The copy starts from the loaded product, so what is checked next is an unsaved insert that
    // already holds the source's description and classification.
    Clica(f.tbCopiar);
    TQuery *pro = f.DMProduto()->QPro, *uve = f.DMProduto()->QUVE;
    ASSERT_EQ(pro->State(), dsInsert);
    EXPECT_EQ(Campo(pro, "prodes"), QStringLiteral("FEIJAO CARIOCA 1KG - COPIA"));
    EXPECT_EQ(Campo(pro, "proscatcod"), QStringLiteral("1111"));
    EXPECT_EQ(f.EditSCatDes->Text(), QStringLiteral("ARROZ BRANCO"));
    // The packaging is an insert of its own and not a copied row: its description is empty, while
    // the source's is "UN". In Qt a null QString equals an empty one, so the comparison with
    // QString() accepts both.
    EXPECT_EQ(uve->State(), dsInsert);
    EXPECT_EQ(Campo(uve, "uvedes"), QString());
    EXPECT_EQ(f.EditFPEDes->Text(), QStringLiteral("FORNECEDOR"));

    // The user clears the code (a new one is drawn) and names the new packaging.
    pro->FieldByName(QStringLiteral("procod")).SetAsInteger(0);
    Digita(f.DBEdit34, QStringLiteral("FEIJAO COPIA"));
    Digita(f.DBEditUVEDes, QStringLiteral("PACOTE"));
    f.DBEdit7->SetFocus();
    Clica(f.tbGravar);
    ASSERT_EQ(pro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // The code was cleared to 0 above, so it is known only after the save and has to be read from
    // the record.
    const int copia = pro->FieldByName(QStringLiteral("procod")).AsInteger();
    EXPECT_NE(copia, 900);
    // Both supplier rows are carried over with their kinds, 50 as principal and 51 as alternative.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(fpeforparcod || fpetipo, ' ' order by "
                                   "fpeforparcod) from fpe where fpeprocod = :0 and fpeempparcod "
                                   "= 1"),
                    copia),
              QStringLiteral("50P 51A"));
    // The source has quantity 7 and street 3. The copy gets "0:3": the address is taken over, but
    // a new product starts without stock.
    EXPECT_EQ(Valor(QStringLiteral("select estqtde || ':' || estendrua from est where estprocod = "
                                   ":0 and estempparcod = 1"),
                    copia),
              QStringLiteral("0:3"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(uveprocod || uvetipo || uvedes, ' ') from "
                                   "uve where uveprocod in (900, :0)"),
                    copia),
              QStringLiteral("900PUN ") + QString::number(copia) + QStringLiteral("PPACOTE"));
    EXPECT_EQ(Valor(QStringLiteral("select prodes from pro where procod = 900")),
              QStringLiteral("FEIJAO CARIOCA 1KG"));
}

// The image: a chosen file is copied into the installation's image folder at save and the
// product keeps that path; a product whose file is gone opens the selection dialog with the
// warning, and "&Limpar" then "&OK" clears the name.
TEST_F(FormProdutoTest, ImagemCopiadaNaGravacaoEArquivoAusente)
{
    // The folder is deleted together with this object, so it must live until the last file check.
    // Only "orvalek" is created inside it; the "imagem" folder expected below has to be made when
    // the product is saved.
    QTemporaryDir pasta;
    const QString origem = pasta.filePath(QStringLiteral("foto.png"));
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(origem));
    QDir(pasta.path()).mkpath(QStringLiteral("orvalek"));
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0"), Variant(pasta.path()));

    TFormProduto &f = AbreProduto();
    f.DMProduto()->AbrirProduto(900);
    f.DMProduto()->FiltrarEmbalagemPrincipal();
    f.DMProduto()->FiltrarFornecedorPrincipal();
    Clica(f.tbAlterar);
    dialogs.AnswerForm("TFormSelecionarImagem", [origem, this](TForm &form) {
        // The file answer is queued inside the handler, before bbBuscar is clicked, because that
        // click asks for the file while the selection dialog is itself still open.
        dialogs.AnswerOpenFile({origem});
        auto &s = dynamic_cast<TFormSelecionarImagem &>(form);
        EXPECT_FALSE(s.bbSalvar->isEnabled());
        s.bbBuscar->Click();
        EXPECT_TRUE(s.bbSalvar->isEnabled());
        s.bbOK->Click();
        return mrNone;
    });
    // F4 depends on the state of the record: while altering it opens the selection dialog, and
    // while browsing it shows the image. Both uses occur in this test, so the order of tbAlterar
    // and the key matters.
    QTest::keyClick(&f, Qt::Key_F4);
    f.DBEdit7->SetFocus();
    Clica(f.tbGravar);
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // The stored path is not the chosen one. "foto.png" was copied under the product's code as
    // "900.png", so the product no longer depends on the original file.
    const QString guardada = Valor(QStringLiteral("select proarqfoto from pro where procod = 900"));
    EXPECT_EQ(guardada, QDir(pasta.path()).filePath(QStringLiteral("orvalek/imagem/900.png")));
    EXPECT_TRUE(QFileInfo::exists(guardada));

    // The stored file goes away: viewing reports it, the selection dialog still opens.
    QFile::remove(guardada);
    // The record is in browse after the save, so this F4 tries to view the image and gives the
    // message.
    Responde(QStringLiteral("Arquivo de imagem não encontrado: ") + guardada, mrOk);
    QTest::keyClick(&f, Qt::Key_F4);
    Clica(f.tbAlterar);
    dialogs.AnswerForm("TFormSelecionarImagem", [guardada](TForm &form) {
        auto &s = dynamic_cast<TFormSelecionarImagem &>(form);
        // In the selection dialog the same text appears in a label and not as a message, so the
        // user can still go on. "&Limpar" is open because a name is stored, even though its file
        // is gone.
        EXPECT_EQ(s.FrameImgPro1->LabelAviso->Caption(),
                  QStringLiteral("Arquivo de imagem não encontrado: ") + guardada);
        EXPECT_TRUE(s.bbLimpar->isEnabled());
        s.bbLimpar->Click();
        s.bbOK->Click();
        return mrNone;
    });
    QTest::keyClick(&f, Qt::Key_F4);
    // A cleared name ends up as null in the record, not as empty text. The product is still being
    // altered here, so this looks at the record and not at the table.
    EXPECT_TRUE(f.DMProduto()->QPro->FieldByName(QStringLiteral("proarqfoto")).IsNull());
}

// The selection dialog alone: an empty name disables "&Salvar" and "&Limpar"; "&Cancelar"
// keeps the old name.
TEST_F(FormProdutoTest, DialogoDeSelecao)
{
    {
        // The dialog is never shown here; SetNomeArquivo alone has to set the buttons. The inner
        // block destroys it before the next dialog is opened.
        TFormSelecionarImagem s;
        s.SetNomeArquivo(QString());
        EXPECT_FALSE(s.bbSalvar->isEnabled());
        EXPECT_FALSE(s.bbLimpar->isEnabled());
    }
    // Clearing and then cancelling is the sharper case: the cleared name must be dropped, so
    // Selecionar returns false and the text passed in stays "antigo".
    dialogs.AnswerForm("TFormSelecionarImagem", [](TForm &form) {
        auto &s = dynamic_cast<TFormSelecionarImagem &>(form);
        s.bbLimpar->Click();
        s.bbCancelar->Click();
        return mrNone;
    });
    QString escolhido = QStringLiteral("antigo");
    EXPECT_FALSE(TFormSelecionarImagem::Selecionar(QStringLiteral("/nao/existe.png"), escolhido));
    EXPECT_EQ(escolhido, QStringLiteral("antigo"));
}

// The alternative packaging screen: an empty grid is refused; a line typed and confirmed is a
// packaging "A"; a barcode of another loaded packaging is refused.
TEST_F(FormProdutoTest, EmbalagemAlternativa)
{
    auto &f = Abre(QStringLiteral("formprodutouve"), FormProdutoUVE);
    EXPECT_EQ(f.windowTitle().contains(QStringLiteral("Embalagem Alternativa de Produto")), true);
    f.DMProduto()->AbrirProduto(900);
    // Product 900 does have packaging 9001, but it is the principal one; a count of 0 shows that
    // this screen loads only the alternative ones.
    EXPECT_EQ(f.DMProduto()->QUVE->RecordCount(), 0);
    EXPECT_FALSE(f.EditUVEDes->isEnabled());
    Clica(f.tbAlterar);
    EXPECT_TRUE(f.EditUVEDes->isEnabled());
    // One click on "&Gravar" uses both answers: first the confirmation, then the refusal of the
    // empty grid. The alteration stays open after it, so lines can be typed without clicking
    // tbAlterar again.
    Responde(QStringLiteral("Tem certeza que deseja salvar as alterações?"), mrYes);
    Responde(QStringLiteral("Informe a(s) embalagem(s) Alternativas deste produto."), mrOk);
    Clica(f.tbGravar);

    // Types one line as a user would, going through the edits in screen order so that each one is
    // entered and left. The multiplier is fixed at 6, so "CX 12" gets 6 as well; its description
    // is only a label.
    auto linha = [&f](const QString &des, const QString &codbar) {
        Escreve(f.EditUVEDes, des);
        for (TEdit *e : {f.EditUVEUn, f.EditUVEMult})
            e->SetFocus();
        Escreve(f.EditUVEMult, QStringLiteral("6"));
        if (!codbar.isEmpty())
            Escreve(f.EditUVECodBar, codbar);
        // Nothing is typed into these edits; the line is confirmed with the values they hold when
        // the focus passes through them.
        for (TEdit *e : {f.EditUVEDiv, f.EditUVEPesoLiq, f.EditUVEPesoBruto, f.EditUVEAltura,
                         f.EditUVELargura, f.EditUVEProfundidade, f.EditUVEVolume, f.EditUVELitros,
                         f.EditUVEPercDifPreco, f.EditUVEUsaQtdeFrac, f.EditUVEDispEtiq,
                         f.EditUVEDispEntr, f.EditUVEDispVen, f.EditUVEDispFV})
            e->SetFocus();
        // Return in the last edit confirms the line and puts it into QUVE, which the record counts
        // after each call check.
        QTest::keyClick(f.EditUVEDispFV, Qt::Key_Return);
    };
    linha(QStringLiteral("CX 6"), QStringLiteral("7899999999999"));
    EXPECT_EQ(f.DMProduto()->QUVE->RecordCount(), 1);
    // "CX 6" has not been saved yet, so the clash can be found only among the loaded rows. The
    // refused line is not added and the count stays at 1.
    Responde(QStringLiteral("Este Código de Barras esta sendo usado nesse DataSet na "
                            "embalagem: CX 6"),
             mrOk);
    linha(QStringLiteral("CX 12"), QStringLiteral("7899999999999"));
    EXPECT_EQ(f.DMProduto()->QUVE->RecordCount(), 1);
    SalvaTela(f, QStringLiteral("FormProdutoUVE.png"));
    Responde(QStringLiteral("Tem certeza que deseja salvar as alterações?"), mrYes);
    Clica(f.tbGravar);
    // Each part is kind, description, multiplier and barcode, so "ACX 66" reads "A", "CX 6" and 6.
    // Descending order puts "P" before "A". The coalesce matters because a null barcode would make
    // the whole part null, and string_agg would drop the row unnoticed.
    EXPECT_EQ(
        Valor(QStringLiteral("select string_agg(uvetipo || uvedes || uvemult || ':' || "
                             "coalesce(uvecodbar, ''), ' ' order by uvetipo desc) from uve where "
                             "uveprocod = 900")),
        QStringLiteral("PUN1:7890000000017 ACX 66:7899999999999"));
}

// The alternative supplier screen: a supplier "A" with its value kinds.
TEST_F(FormProdutoTest, FornecedorAlternativo)
{
    // The fixture gives product 900 an alternative supplier, 51. It is removed so that the grid
    // starts empty and the first save is refused, and so that 51 can be typed in again below.
    ExecutaSQL(QStringLiteral("delete from fpe where fpetipo = 'A'"));
    auto &f = Abre(QStringLiteral("formprodutofpe"), FormProdutoFPE);
    f.DMProduto()->AbrirProduto(900);
    Clica(f.tbAlterar);
    Responde(QStringLiteral("Tem certeza que deseja salvar as alterações?"), mrYes);
    Responde(QStringLiteral("Informe o(s) fornecedor(s) Alternativo(s) deste produto."), mrOk);
    Clica(f.tbGravar);

    Escreve(f.EditFpeCod, QStringLiteral("51"));
    // Leaving the code edit is what looks the supplier up, so the description is compared only
    // after the focus has moved.
    f.EditFPEcodproforn->SetFocus();
    EXPECT_EQ(f.EditFPEDes->Text(), QStringLiteral("OUTRO FORNECEDOR"));
    Escreve(f.EditFPEcodproforn, QStringLiteral("ALT-9"));
    Escreve(f.EditFPEqtMaster, QStringLiteral("2"));
    Escreve(f.EditFPEMult, QStringLiteral("1"));
    // Only the IPI kind is switched to "Valor"; the freight kind stays as the screen sets it, so
    // the saved row must hold one of each.
    f.cbFPEIPITipo->SetItemIndex(1);
    Escreve(f.EditFPEPercValorIPI, QStringLiteral("3"));
    Escreve(f.EditFPEPercValorOutrasDespForn, QStringLiteral("0"));
    QTest::keyClick(f.EditFPEPercValorOutrasDespForn, Qt::Key_Return);
    EXPECT_EQ(f.DMProduto()->QFPE->RecordCount(), 1);
    SalvaTela(f, QStringLiteral("FormProdutoFPE.png"));
    Responde(QStringLiteral("Tem certeza que deseja salvar as alterações?"), mrYes);
    Clica(f.tbGravar);
    // Reads as supplier 51, kind "A", code "ALT-9", then after the colon IPI kind "V" with 3 and
    // freight kind "P".
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(fpeforparcod || fpetipo || fpecodproforn || "
                                   "':' || fpeipitipovalor || fpeipi::text || fpefretetipovalor, "
                                   "' ' order by fpeforparcod) from fpe where fpeprocod = 900 and "
                                   "fpeempparcod = 1 and fpetipo = 'A'"),
                    Variant()),
              QStringLiteral("51AALT-9:V3P"));
}

// Esc while editing asks; "Não" keeps the edit, "Sim" gives it up and shows the product again.
TEST_F(FormProdutoTest, EscPerguntaAntesDeDesistir)
{
    TFormProduto &f = AbreProduto();
    f.DMProduto()->AbrirProduto(900);
    Clica(f.tbAlterar);
    Digita(f.DBEdit7, QStringLiteral("OUTRO NOME"));
    // The answer is queued before the key, since the question opens while Esc is being handled.
    // After "Não" the state must still be dsEdit, which the second Esc needs in order to ask
    // again.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.DMProduto()->QPro->State(), dsEdit);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.DMProduto()->QPro->State(), dsBrowse);
    // "OUTRO NOME" was typed but never saved, so the stored description must be back in the
    // record, and the packaging must be shown again too.
    EXPECT_EQ(Campo(f.DMProduto()->QPro, "prodes"), QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(f.DBEditUVEDes->Text(), QStringLiteral("UN"));
    // No answer is left over, so the question was really asked both times.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
