/*
 * Drives the product screen with typed text, clicks and queued dialog answers, then compares the
 * screen's datasets and the tables with what is expected. SetUp seeds two products complete enough
 * to pass the save's checks, so a test can spoil one thing at a time. Embalagem and Fornecedor go
 * through the line editors, whose lines stay pending in their datasets until the save writes them
 * with the product. Answers are queued before the click or focus change that raises the dialog, in
 * the order the dialogs appear. Results are read back with separate SQL, which does not see lines
 * still pending on the screen.
 */
#include "products/FormPro.h"
#include "CadastrosProdutosTestSupport.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/FormL.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "products/FormLote.h"

namespace {

class FormProTest : public CadastrosProdutosTest
{
protected:
    // The order matters: LimpaItensProduto runs before the base fixture, and SemeiaCodigosProduto
    // before the last inserts, which name a brand, an application and an NCM that this method does
    // not insert itself.
    void SetUp() override
    {
        LimpaItensProduto();
        CadastrosProdutosTest::SetUp();
        // Besides emptying tables, this sets the conf switches for duplicate references and
        // barcodes to N. EditoresDeLinha counts on that when it expects another product's barcode
        // to be refused.
        for (const char *sql :
             {"delete from pv", "delete from pci", "delete from cb", "delete from procorte",
              "delete from proconvert", "delete from inventario", "delete from cstpiscofins",
              "delete from ce", "delete from ncm", "delete from depp",
              "update conf set conf_nfe_cof_ref_prod = '0', confpermitirrefduplicada = 'N', "
              "conf_usa_dv_vux = 'N', conf_permite_dupli_codbarras = 'N', confgerarcodbarauto = "
              "'N'"})
            ExecutaSQL(QString::fromLatin1(sql));
        SemeiaCodigosProduto();
        // Each product has one main packaging, one main supplier and a stock row of quantity 0 in
        // company 1. Product 900 has no reference while 901 has REF-901, and their descriptions
        // and barcodes differ, which gives the duplicate checks something to collide with.
        for (const char *sql :
             {"insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
              "cstpiscofins_regtribcod, cstpiscofins_nat) values ('01', 'OPERACAO TRIBUTAVEL', "
              "1, 'S'), ('50', 'CREDITO NA ENTRADA', 1, 'E')",
              // Two complete products: 900 (without stamps) and 901.
              "insert into pro (procod, prodes, prodesreduzida, proref, prodeppcod, promarcascod, "
              "proncm, protipo) values (900, 'FEIJAO CARIOCA 1KG', 'FEIJAO 1KG', null, 1, 1, "
              "'10063021', 'PR'), (901, 'OUTRO PRODUTO', 'OUTRO', 'REF-901', 1, 1, '10063021', "
              "'PR')",
              "insert into est (estempparcod, estprocod, estappcod, estcecod, estdispven, "
              "estdispfv, estforalinha, estqtde, estqtdemin, estqtdepontoped, "
              "estcstpiscofinscod) values (1, 900, 1, 1, 'S', 'S', 'N', 0, 0, 0, '01'), (1, 901, "
              "1, 1, 'S', 'S', 'N', 0, 0, 0, '01')",
              "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, "
              "uvecodbar, uvepesoliq, uvepesobruto, uvevolume, uvelitro, uvepercdifpreco, "
              "uvepermitirvendafracionada, uvedispetiq, uvedispentr, uvedispven, uvedispfv) "
              "values (9001, 900, 'P', 'UN', 'UN', 1, 1, '7890000000017', 0, 0, 0, 0, 0, 'N', "
              "'N', 'S', 'S', 'S'), (9011, 901, 'P', 'UN', 'UN', 1, 1, '7891111111111', 0, 0, 0, "
              "0, 0, 'N', 'N', 'S', 'S', 'S')",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
              "fpecodproforn, fpeqtmaster) values (1, 900, 50, 'P', 1, 'F900', 1), (1, 901, 50, "
              "'P', 1, 'F901', 1)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    TFormPro &AbrePro() { return Abre(QStringLiteral("formpro"), FormPro); }

    // Enters edit mode unless the dataset is already editing or inserting, so it also serves a new
    // record. It does not post: for a line dataset such as QUVE the caller does that, while the
    // product and stock records stay open for the save.
    static void Set(TQuery *q, const char *campo, const Variant &valor)
    {
        if (q->State() != dsEdit && q->State() != dsInsert)
            q->Edit();
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }

    // The handler is queued first because the click opens the list and waits for it. It finds the
    // row holding the code and double-clicks the grid, then returns mrNone so that the result
    // comes from the double click. A code missing from the list fails the expectation inside the
    // handler.
    void Escolhe(TBitBtn *botao, const char *coluna, int codigo)
    {
        dialogs.AnswerForm("TFormL", [codigo, coluna](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(d.QueryLoc->Locate(QString::fromUtf8(coluna), Variant(codigo), 0));
            d.DBGridBDblClick(d.DBGridB);
            return mrNone;
        });
        botao->Click();
    }

    // A packaging typed into the line editor and confirmed with Enter in "Disp.FV".
    static void Embalagem(TFormPro &f, const QString &des, bool principal,
                          const QString &codbar = QString(), const QString &mult = QString())
    {
        // Leaving the description looks for an existing line of that name, so a caller that
        // repeats a name must first queue an answer to "Registro já existente".
        Escreve(f.EditUVEVDes, des);
        f.cbTipoUVE->SetFocus();
        // Index 0 is the main packaging, saved as P, and index 1 an alternative, saved as A.
        f.cbTipoUVE->SetItemIndex(principal ? 0 : 1);
        f.EditUVEVUn->SetFocus();
        // An empty argument leaves the editor as the screen filled it; a packaging typed without a
        // multiplier is saved with 1.
        if (!codbar.isEmpty())
            Escreve(f.EditUVEVCodBar, codbar);
        if (!mult.isEmpty())
            Escreve(f.EditUVEVMult, mult);
        // The focus passes through the remaining editors so that the exit handling of each one
        // runs, as it would for a user tabbing along. Enter in the last one then confirms the
        // line.
        for (TEdit *e :
             {f.EditUVEVMult, f.EditUVEVDiv, f.EditUVEVPesoLiq, f.EditUVEVPesoBruto,
              f.EditUVEVAltura, f.EditUVEVLargura, f.EditUVEVProfundidade, f.EditUVEVVolume,
              f.EditUVEVLitros, f.EditUVEVPercDifPreco, f.EditUVEUsaQtdeFrac, f.EditUVEDispEtiq,
              f.EditUVEEntr, f.EditUVEVDispVen, f.EditUVEVDispFV})
            e->SetFocus();
        QTest::keyClick(f.EditUVEVDispFV, Qt::Key_Return);
    }

    // A supplier typed into its line editor and confirmed with Enter in "Multiplicador".
    static void Fornecedor(TFormPro &f, int codigo, const QString &codigoProduto, bool principal)
    {
        // A control on a hidden page cannot take the focus that the editors depend on, so the
        // supplier tab is brought to the front first. The product tab is put back for the steps
        // that follow.
        f.PageControl1->SetActivePage(f.TabFornecedor);
        Escreve(f.EditFpeCod, QString::number(codigo));
        Escreve(f.EditFPEcodproforn, codigoProduto);
        f.cbFPETipo->SetFocus();
        f.cbFPETipo->SetItemIndex(principal ? 0 : 1);
        f.EditFPEMult->SetFocus();
        QTest::keyClick(f.EditFPEMult, Qt::Key_Return);
        f.PageControl1->SetActivePage(f.TabProduto);
    }
};

// Driven as a user: a new product with a subcategory chosen from its list (the parents fill in),
// brand, NCM, application, commission category, PIS/COFINS CST, a main and an alternative
// packaging and one main supplier. The save writes the product, its stock row in every
// company, the packagings with codes from "uve_uvecod_seq" and the supplier row.
TEST_F(FormProTest, NovoProdutoGravadoComoUsuario)
{
    TFormPro &f = AbrePro();
    EXPECT_TRUE(f.windowTitle().contains(QStringLiteral("Cadastro de Produtos")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("PRODUTO [v24.05.22.01]"));
    // The packaging editors follow the edit state: disabled while browsing, enabled by tbNovo,
    // which also puts the stock record in insert.
    EXPECT_FALSE(f.EditUVEVDes->Enabled());
    Clica(f.tbNovo);
    EXPECT_EQ(f.QueryPro->State(), dsInsert);
    EXPECT_TRUE(f.EditUVEVDes->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_EQ(f.QueryEst->State(), dsInsert);

    Digita(f.DBEditProdes, QStringLiteral("arroz branco tipo 1 5kg"));
    // Code 1111 brings prodeppcod 1, prosecpcod 11 and procatcod 111 from the choice alone; none
    // of the three is typed.
    Escolhe(f.bbSCat, "Codigo", 1111);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("prodeppcod")).AsInteger(), 1);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("prosecpcod")).AsInteger(), 11);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procatcod")).AsInteger(), 111);
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("MERCEARIA"));
    EXPECT_EQ(f.EditSCatDes->Text(), QStringLiteral("ARROZ BRANCO"));
    Digita(f.DBEditMarca, QStringLiteral("1"));
    Digita(f.DBEditAppCod, QStringLiteral("1"));
    Digita(f.DBEditCECod, QStringLiteral("1"));
    // Leaving the last typed field makes it look up its description, so the focus moves away
    // before the texts are read.
    f.DBEditProdes->SetFocus();
    EXPECT_EQ(f.EditMarcaDes->Text(), QStringLiteral("BOA"));
    EXPECT_EQ(f.EditAppDes->Text(), QStringLiteral("REVENDA"));
    f.PageControl1->SetActivePage(f.TabTributacao);
    Digita(f.DBEditNCM, QStringLiteral("10063021"));
    Digita(f.DBEditPisCofins_cst, QStringLiteral("01"));
    f.DBEditProdes->SetFocus();
    EXPECT_EQ(f.EditNcmDes->Text(), QStringLiteral("ARROZ SEMIBRANQUEADO"));
    EXPECT_EQ(f.EditPisCofinsCstDes->Text(), QStringLiteral("OPERACAO TRIBUTAVEL"));
    f.PageControl1->SetActivePage(f.TabProduto);

    // FARDO gets a multiplier of 6 and PACOTE none. Both are already lines of QUVE although
    // nothing is saved yet, and the emptied description shows the editor ready for another line.
    Embalagem(f, QStringLiteral("FARDO"), true, QString(), QStringLiteral("6"));
    Embalagem(f, QStringLiteral("PACOTE"), false);
    EXPECT_EQ(f.QUVE->RecordCount(), 2);
    EXPECT_TRUE(f.EditUVEVDes->Text().isEmpty());
    Fornecedor(f, 50, QStringLiteral("ARZ-5"), true);
    EXPECT_EQ(f.QueryFPE->RecordCount(), 1);
    EXPECT_EQ(f.QueryFPE->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("FORNECEDOR"));

    SalvaTela(f, QStringLiteral("FormPro-produto.png"));
    // The expected codes are read before the save draws them, so nothing between here and the
    // click may take a number from either sequence.
    const int codigo = ProximoDaSequencia(QStringLiteral("seq_pro"));
    const int embalagem = ProximoDaSequencia(QStringLiteral("uve_uvecod_seq"));
    f.DBEditProdes->SetFocus();
    Clica(f.tbGravar);
    // An assertion, since the queries below look up the saved product's code and would tell
    // nothing after a refused save.
    ASSERT_EQ(f.QueryPro->State(), dsBrowse);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), codigo);
    // The text typed in small letters is stored in capitals. The reduced description was never
    // typed: it comes out as the first 17 of the 23 characters.
    EXPECT_EQ(Valor(QStringLiteral("select prodes || '|' || prodesreduzida || '|' || prodeppcod "
                                   "|| '|' || prosecpcod || '|' || procatcod || '|' || "
                                   "proscatcod || '|' || proncm from pro where procod = :0"),
                    codigo),
              QStringLiteral("ARROZ BRANCO TIPO 1 5KG|ARROZ BRANCO TIPO|1|11|111|1111|10063021"));
    // Company 2 gets its row although the screen edited a single stock record. estgenero is 10,
    // the first two digits of the NCM. The coalesce is needed because a null joined with || makes
    // the whole text null, and string_agg would then drop that company.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(estempparcod || ':' || estappcod || ':' || "
                                   "estcecod || ':' || coalesce(estgenero, '-'), ' ' order by "
                                   "estempparcod) from est where estprocod = :0"),
                    codigo),
              QStringLiteral("1:1:1:10 2:1:1:10"));
    // Packagings take consecutive codes in the order they were entered: if the next number were
    // 500, the text would be "500PFARDO6 501APACOTE1".
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(uvecod || uvetipo || uvedes || uvemult, ' ' "
                                   "order by uvecod) from uve where uveprocod = :0"),
                    codigo),
              QString::number(embalagem) + QStringLiteral("PFARDO6 ") +
                  QString::number(embalagem + 1) + QStringLiteral("APACOTE1"));
    // The freight, which nobody typed, has to stay null and not become 0.
    EXPECT_EQ(Valor(QStringLiteral("select fpeempparcod || ':' || fpeforparcod || fpetipo || "
                                   "fpecodproforn || ':' || coalesce(fpefrete::text, 'null') from "
                                   "fpe where fpeprocod = :0"),
                    codigo),
              QStringLiteral("1:50PARZ-5:null"));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("MERCEARIA"));
    f.PageControl1->SetActivePage(f.TabEstoque);
    SalvaTela(f, QStringLiteral("FormPro-estoque.png"));
}

// A subcategory without a category fills no parent: the product's category stays empty, never
// a category of code 0.
TEST_F(FormProTest, SubcategoriaSemCategoria)
{
    ExecutaSQL(QStringLiteral("insert into scat (scatcod, scatdes, scatcatcod) values (1199, "
                              "'SEM CATEGORIA', null) on conflict do nothing"));
    TFormPro &f = AbrePro();
    Clica(f.tbNovo);
    // The code is set straight in the field, so CompletaClassificacao is called by hand to do what
    // a choice on the screen would set off.
    f.QueryPro->FieldByName(QStringLiteral("proscatcod")).SetAsInteger(1199);
    f.CompletaClassificacao(3);
    EXPECT_TRUE(f.QueryPro->FieldByName(QStringLiteral("procatcod")).IsNull());
    EXPECT_TRUE(f.EditCatDes->Text().isEmpty());
}

// The save's checks in their order, each with its message; nothing is written and the product
// stays in edit.
TEST_F(FormProTest, ChecagensDaGravacao)
{
    TFormPro &f = AbrePro();
    // One refused save: nome labels the failure output, prepara spoils the product once it is open
    // for edit, and mensagem is the text expected from the save.
    struct Caso
    {
        const char *nome;
        std::function<void(TFormPro &)> prepara;
        QString mensagem;
    };
    const QString estoque = QStringLiteral("Realize o inventário do produto.");
    // Each prepara aims at one check and leaves the earlier ones satisfied. The description case
    // puts blanks around OUTRO PRODUTO: it must still match product 901, and the message quotes
    // the text as typed.
    const std::vector<Caso> casos = {
        {"estoque sem venda",
         [](TFormPro &g) {
             // The stock goes into the table after the product was loaded with quantity 0, so the
             // check cannot rest on the quantity loaded with it.
             ExecutaSQL(QStringLiteral("update est set estqtde = 5 where estprocod = 900"));
             Set(g.QueryEst, "estdispven", QStringLiteral("N"));
         },
         QStringLiteral("Atenção:  Produto tem estoque e foi marcado como NÃO DISPONIVEL PARA "
                        "VENDA.\r\nRealizando essa ação o produto não ficará disponível pra área "
                        "de venda e relatórios. ") +
             estoque},
        {"estoque fora de linha",
         [](TFormPro &g) {
             ExecutaSQL(QStringLiteral("update est set estqtde = 5 where estprocod = 900"));
             Set(g.QueryEst, "estforalinha", QStringLiteral("S"));
         },
         QStringLiteral("Atenção:  Produto tem estoque e foi marcado como FORA DE LINHA.\r\n"
                        "Realizando essa ação o produto não ficará disponível pra área de venda "
                        "e relatórios. ") +
             estoque},
        {"descricao",
         [](TFormPro &g) { Set(g.QueryPro, "prodes", QStringLiteral(" OUTRO PRODUTO ")); },
         QStringLiteral("A Descrição: ' OUTRO PRODUTO ' já está sendo utilizada no produto: "
                        "901")},
        {"descricao reduzida",
         [](TFormPro &g) { Set(g.QueryPro, "prodesreduzida", QStringLiteral("OUTRO")); },
         QStringLiteral("A Descrição Reduzida: 'OUTRO' já está sendo utilizada no produto: 901")},
        {"sem embalagem",
         [](TFormPro &g) {
             // The loop ends once the last line is gone. These deletions are pending, so the count
             // of uve rows compared after the refused save has not changed.
             while (!g.QUVE->IsEmpty())
                 g.QUVE->Delete();
         },
         QStringLiteral("Informe a(s) embalagem(s) de Saída deste produto.")},
        {"sem embalagem principal",
         [](TFormPro &g) {
             // One packaging remains, so the check for an empty list passes and the missing main
             // packaging is what the save reports.
             Set(g.QUVE, "uvetipo", QStringLiteral("A"));
             g.QUVE->Post();
         },
         QStringLiteral("É necessário pelo menos uma embalagem principal.")},
        {"sem fornecedor",
         [](TFormPro &g) {
             while (!g.QueryFPE->IsEmpty())
                 g.QueryFPE->Delete();
         },
         QStringLiteral("Informe pelo menos um fornecedor para este produto.")},
        {"sem fornecedor principal",
         [](TFormPro &g) {
             // As with the packaging, a supplier line remains but is no longer the main one.
             Set(g.QueryFPE, "fpetipo", QStringLiteral("A"));
             g.QueryFPE->Post();
         },
         QStringLiteral("Informe pelo menos um fornecedor principal para este produto.")},
        {"referencia do produto na NF-e",
         [](TFormPro &g) {
             // With ReferenciaCodigoNFe at 1 the clash is reported with the code and name of
             // product 901. The next case uses the same reference with 0 and gets a shorter
             // message that names no product.
             g.ReferenciaCodigoNFe = 1;
             Set(g.QueryPro, "proref", QStringLiteral("REF-901"));
         },
         QStringLiteral("A Referência: REF-901 já está sendo utilizada no produto: 901 - OUTRO "
                        "PRODUTO")},
        {"referencia no fornecedor",
         [](TFormPro &g) {
             g.ReferenciaCodigoNFe = 0;
             Set(g.QueryPro, "proref", QStringLiteral("REF-901"));
         },
         QStringLiteral("Referência já cadastrada.")},
        {"sem aplicacao", [](TFormPro &g) { Set(g.QueryEst, "estappcod", Variant()); },
         QStringLiteral("Informe a aplicação do produto.")},
        {"minimo acima do ponto de pedido",
         [](TFormPro &g) {
             // By the message's rule equal quantities would pass; 10 against 9 is one unit over.
             Set(g.QueryEst, "estqtdemin", 10.0);
             Set(g.QueryEst, "estqtdepontoped", 9.0);
         },
         QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque "
                        "mínimo!")},
        {"campo obrigatorio", [](TFormPro &g) { Set(g.QueryPro, "promarcascod", Variant()); },
         QStringLiteral("É obrigatório o preenchimento do campo \"Marca\"")},
        {"codigo digitado em uso",
         [](TFormPro &g) {
             // This case needs a new record with a typed code, so the alteration is dropped and a
             // duplicate started. New descriptions and a main packaging carry it past the checks
             // on those, leaving code 901 as the clash.
             g.QueryPro->Cancel();
             Clica(g.tbCopiar);
             Set(g.QueryPro, "procod", 901);
             Set(g.QueryPro, "prodes", QStringLiteral("COPIA NOVA"));
             Set(g.QueryPro, "prodesreduzida", QStringLiteral("COPIA NOVA"));
             g.QUVE->Append();
             g.QUVE->FieldByName(QStringLiteral("uvedes")).SetAsString(QStringLiteral("UN"));
             g.QUVE->FieldByName(QStringLiteral("uvetipo")).SetAsString(QStringLiteral("P"));
             g.QUVE->FieldByName(QStringLiteral("uvecod")).SetAsInteger(0);
             g.QUVE->Post();
         },
         QStringLiteral("Este Código de produto já está sendo utilizado: 'OUTRO PRODUTO'\r\nCaso "
                        "seja necessário este código pode ser deixado em branco para que o "
                        "sistema preencha automaticamente.")},
    };
    // The four row counts catch an insert or a delete. The fifth, of products with proalthorario
    // set, catches an update, which would leave the others alone.
    const QString contagem = QStringLiteral(
        "select (select count(*) from pro) || '/' || (select count(*) from est) || '/' || "
        "(select count(*) from uve) || '/' || (select count(*) from fpe) || '/' || (select "
        "count(*) from pro where proalthorario is not null)");
    const QString antes = Valor(contagem);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the 1 that the NF-e reference case leaves in the form.
        f.ReferenciaCodigoNFe = 0;
        f.AbreProduto(900);
        Clica(f.tbAlterar);
        c.prepara(f);
        // Taken after prepara, because the last case leaves the product in insert and the others
        // in edit.
        const TDataSetState estado = f.QueryPro->State();
        Responde(c.mensagem, mrOk);
        f.DBEditProdes->SetFocus();
        Clica(f.tbGravar);
        // No answer left over means that the expected message was shown; the unchanged state alone
        // would not tell which check refused the save.
        EXPECT_TRUE(dialogs.PendingAnswers() == 0);
        EXPECT_EQ(f.QueryPro->State(), estado);
        EXPECT_EQ(Valor(contagem), antes);
        f.QueryPro->Cancel();
        // Cancel does not reach the stock that the first two cases wrote straight to the table, so
        // it is zeroed here for the next case.
        ExecutaSQL(QStringLiteral("update est set estqtde = 0"));
    }
}

// A database failure during the writes rolls everything back and keeps the lines pending; once
// the line is mended the same save writes them.
TEST_F(FormProTest, FalhaDoBancoDesfazTudo)
{
    TFormPro &f = AbrePro();
    f.AbreProduto(900);
    Clica(f.tbAlterar);
    Set(f.QueryPro, "prodes", QStringLiteral("FEIJAO CARIOCA 2KG"));
    // A valid second packaging, there to show what becomes of good lines when another line fails.
    Embalagem(f, QStringLiteral("FARDO"), false);
    // Product 999999 does not exist, so the database refuses this conversion line. It is appended
    // straight to the dataset, past the checks of the line editor.
    f.QProConversao->Append();
    f.QProConversao->FieldByName(QStringLiteral("proconvertmpprocod")).SetAsInteger(999999);
    f.QProConversao->FieldByName(QStringLiteral("proconvertmult")).SetAsInteger(2);
    f.QProConversao->Post();
    Responde(QString(), mrOk);
    f.DBEditProdes->SetFocus();
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryPro->State(), dsEdit);
    // The table still has the old description and, below, a single packaging: the valid changes of
    // the failed save were not kept either.
    EXPECT_EQ(Valor(QStringLiteral("select prodes from pro where procod = 900")),
              QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from uve where uveprocod = 900")), 1);
    // The pending mark must outlast the rollback. If it were cleared, the retry would save the
    // product and leave FARDO out without a word.
    EXPECT_TRUE(f.QUVE->UpdatesPending());

    // An assertion, because the Delete that follows removes whichever line is current.
    ASSERT_TRUE(f.QProConversao->Locate(QStringLiteral("proconvertmpprocod"), Variant(999999)));
    f.QProConversao->Delete();
    // The retry starts from the edit still open, with nothing typed again. The description and
    // FARDO from the first try are written, which makes two packagings.
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryPro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select prodes from pro where procod = 900")),
              QStringLiteral("FEIJAO CARIOCA 2KG"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from uve where uveprocod = 900")), 2);
}

// The line editors: one main packaging and supplier, a loaded line renamed, barcodes of other
// products, packagings in use, conversion multipliers.
TEST_F(FormProTest, EditoresDeLinha)
{
    TFormPro &f = AbrePro();
    f.AbreProduto(900);
    Clica(f.tbAlterar);

    Responde(QStringLiteral("A embalagem: UN já é a embalagem principal."), mrOk);
    Embalagem(f, QStringLiteral("CX"), true);
    EXPECT_EQ(f.QUVE->RecordCount(), 1);

    // Alterar loads the line; a new description renames that line.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // Moving to the type box leaves the description and raises the question; yes loads the line
    // into the editors. EditUveDesAnterior holds the loaded name, so a changed description can
    // still be tied to its line.
    Escreve(f.EditUVEVDes, QStringLiteral("UN"));
    f.cbTipoUVE->SetFocus();
    EXPECT_EQ(f.EditUveDesAnterior->Text(), QStringLiteral("UN"));
    EXPECT_EQ(f.EditUVEVCodBar->Text(), QStringLiteral("7890000000017"));
    Escreve(f.EditUVEVDes, QStringLiteral("UNIDADE"));
    f.EditUVEVDispFV->SetFocus();
    QTest::keyClick(f.EditUVEVDispFV, Qt::Key_Return);
    EXPECT_EQ(f.QUVE->RecordCount(), 1);
    EXPECT_EQ(f.QUVE->FieldByName(QStringLiteral("uvedes")).AsString(), QStringLiteral("UNIDADE"));
    // The code is still 9001, so the line was changed in place and not replaced. The order item
    // added further down refers to that code.
    EXPECT_EQ(f.QUVE->FieldByName(QStringLiteral("uvecod")).AsInteger(), 9001);

    // Another product's barcode: refused unless the company allows duplicates.
    Responde(QStringLiteral("Este Código de Barras esta sendo usado no produto: 901 OUTRO "
                            "PRODUTO"),
             mrOk);
    Embalagem(f, QStringLiteral("CX"), false, QStringLiteral("7891111111111"));
    EXPECT_EQ(f.QUVE->RecordCount(), 1);
    // The form's own flag is switched, not the conf row, and the very call that was refused then
    // adds its line.
    f.PermiteCodigoBarrasDuplicado = true;
    Embalagem(f, QStringLiteral("CX"), false, QStringLiteral("7891111111111"));
    EXPECT_EQ(f.QUVE->RecordCount(), 2);

    // A packaging on a sales order is not deleted.
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 1)"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod) values (1, 1, 1, 900, 9001)"));
    // Three dialogs in a row: no to the first question asks for the deletion, yes confirms it, and
    // then the use in an order is reported.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em "
                            "\"Pedidos de Venda\"!"),
             mrOk);
    // The line is reached by its new name, while the order item holds it by code 9001.
    Escreve(f.EditUVEVDes, QStringLiteral("UNIDADE"));
    f.cbTipoUVE->SetFocus();
    EXPECT_EQ(f.QUVE->RecordCount(), 2);

    // A second main supplier.
    Responde(QStringLiteral("O fornecedor: 50 - FORNECEDOR já é o fornecedor principal."), mrOk);
    // Suppliers follow the rule of the packagings: 51 is refused as main while 50 holds that
    // place, then accepted as an alternative.
    Fornecedor(f, 51, QStringLiteral("X1"), true);
    EXPECT_EQ(f.QueryFPE->RecordCount(), 1);
    Fornecedor(f, 51, QStringLiteral("X1"), false);
    EXPECT_EQ(f.QueryFPE->RecordCount(), 2);

    // Conversion multiplier 0; disaggregation percentage 0 is accepted.
    f.EditProConvertCod->SetText(QStringLiteral("901"));
    f.EditProConvertDes->SetText(QStringLiteral("OUTRO PRODUTO"));
    f.EditProConvertMult->SetText(QStringLiteral("0"));
    Responde(QStringLiteral("O multiplicador do Item deve ser maior que Zero."), mrOk);
    // Confirmar is called on the panel itself, so the texts set above are taken as they stand. The
    // refused multiplier must leave no line behind.
    f.PainelConversao->Confirmar();
    EXPECT_TRUE(f.QProConversao->IsEmpty());
    f.EditProCorteItemCod->SetText(QStringLiteral("901"));
    f.EditProCorteItemDes->SetText(QStringLiteral("OUTRO PRODUTO"));
    f.EditProCortePerc->SetText(QStringLiteral("0"));
    f.PainelDesagregacao->Confirmar();
    EXPECT_EQ(f.QProCorte->RecordCount(), 1);

    f.DBEditProdes->SetFocus();
    // The save succeeds after all the refusals, so none of them left a line that blocks it, and
    // the accepted suppliers and the zero-percentage line reach the tables.
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryPro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(fpeforparcod || fpetipo, ' ' order by "
                                   "fpeforparcod) from fpe where fpeprocod = 900")),
              QStringLiteral("50P 51A"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from procorte where procorteprincprocod = "
                                     "900")),
              1);
}

// A delete refused by purchase, invoice or order items leaves the product and its barcodes; a
// deleted product takes its barcodes and stock rows along.
TEST_F(FormProTest, Exclusao)
{
    ExecutaSQL(QStringLiteral("insert into cb (cbcod, cbprocod) values ('111', 900)"));
    ExecutaSQL(QStringLiteral("insert into pc (pccod) values (1)"));
    // The order goes in before the item that refers to it.
    ExecutaSQL(QStringLiteral("insert into pci (pcipccod, pciseq, pciprocod) values (1, 1, 900)"));
    TFormPro &f = AbrePro();
    f.AbreProduto(900);
    // The confirmation comes first and the refusal after it, so both answers are queued in that
    // order.
    Responde(QStringLiteral("\"FEIJAO CARIOCA 1KG\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em Pedidos!"), mrOk);
    Clica(f.tbExcluir);
    // Barcodes are counted as well as the product, because a delete that removed them before being
    // refused would lose them.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cb")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pro where procod = 900")), 1);

    // With the item gone the same click goes through; the order itself, now empty, does not hold
    // the product.
    ExecutaSQL(QStringLiteral("delete from pci"));
    Responde(QStringLiteral("\"FEIJAO CARIOCA 1KG\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pro where procod = 900")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cb")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from est where estprocod = 900")), 0);
    // The screen is left with no product at all and does not move on to 901.
    EXPECT_TRUE(f.QueryPro->IsEmpty());
}

// The duplicate keeps the classification, the suppliers and the stock row's data (quantities
// zeroed); it saves as a new product once its description and packagings are made valid.
TEST_F(FormProTest, Duplicar)
{
    // Gives product 900 values worth following: a classification to be copied, a quantity of 7 to
    // be zeroed and an estendrua of 3 to be kept.
    ExecutaSQL(QStringLiteral("update pro set proscatcod = 1111, prosecpcod = 11, procatcod = "
                              "111 where procod = 900"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 7, estendrua = 3 where estprocod = 900"));
    TFormPro &f = AbrePro();
    f.AbreProduto(900);
    Clica(f.tbCopiar);
    EXPECT_EQ(f.QueryPro->State(), dsInsert);
    // The copy has no code of its own yet; it gets one at the save.
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), 0);
    EXPECT_EQ(f.EditSCatDes->Text(), QStringLiteral("ARROZ BRANCO"));
    EXPECT_EQ(f.QueryFPE->RecordCount(), 1);
    EXPECT_EQ(f.QueryEst->FieldByName(QStringLiteral("estqtde")).AsFloat(), 0.0);
    // The copied description still belongs to 900, so the first save is refused and the record
    // stays in insert, ready to be corrected.
    Responde(QStringLiteral("A Descrição: 'FEIJAO CARIOCA 1KG' já está sendo utilizada no "
                            "produto: 900"),
             mrOk);
    f.DBEditProdes->SetFocus();
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryPro->State(), dsInsert);

    // Both descriptions are changed, since each is checked for duplicates on its own.
    Digita(f.DBEditProdes, QStringLiteral("FEIJAO PRETO 1KG"));
    Digita(f.DBEditProdesreduzida, QStringLiteral("FEIJAO PRETO"));
    // No answer is queued for an existing line, so UN is new here: the copy did not bring the
    // packaging of 900 along, and the save asks for a main one.
    Embalagem(f, QStringLiteral("UN"), true);
    f.DBEditProdes->SetFocus();
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryPro->State(), dsBrowse);
    const int novo = f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    EXPECT_NE(novo, 900);
    // The expected text reads as subcategory 1111, then company 1 with quantity 0 and estendrua 3,
    // then supplier 50. The supplier subquery would fail if it found more than one row.
    EXPECT_EQ(Valor(QStringLiteral("select proscatcod || ':' || (select string_agg(estempparcod "
                                   "|| '/' || estqtde || '/' || estendrua, ' ') from est where "
                                   "estprocod = procod and estempparcod = 1) || ':' || (select "
                                   "fpeforparcod from fpe where fpeprocod = procod) from pro "
                                   "where procod = :0"),
                    novo),
              QStringLiteral("1111:1/0/3:50"));
}

// Without "PERMITIR_VER_CUSTO_PRODUTO" neither the last entry nor the costs are shown.
TEST_F(FormProTest, CustosSomenteComPrivilegio)
{
    {
        // Built under the session the fixture leaves, in a block of its own so that this form is
        // gone before the user changes.
        TFormPro suporte;
        // isHidden is asked because the test never shows the form: isVisible would be false for
        // both groups with or without the privilege.
        EXPECT_FALSE(suporte.GroupBoxCustos->isHidden());
        EXPECT_FALSE(suporte.GroupBoxUltimaEntrada->isHidden());
    }
    // The user changes before the second form is built, since its groups are read right after
    // construction with no step between.
    Sessao.Login = QStringLiteral("VENDEDOR");
    Sessao.CodigoUsuario = 77;
    TFormPro f;
    EXPECT_TRUE(f.GroupBoxCustos->isHidden());
    EXPECT_TRUE(f.GroupBoxUltimaEntrada->isHidden());
}

// The quick search binds the typed barcode; a barcode of nobody says so.
TEST_F(FormProTest, BuscaRapidaPorCodigoDeBarras)
{
    TFormPro &f = AbrePro();
    f.EditBuscaRapida->SetFocus();
    TypeText(f.EditBuscaRapida, QStringLiteral("7891111111111"));
    QTest::keyClick(f.EditBuscaRapida, Qt::Key_Return);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), 901);
    f.EditBuscaRapida->SetFocus();
    // The quotes must stay part of the text sought, so the message repeats the whole string as one
    // barcode. If they acted as SQL, the condition would hold for every row and some product would
    // be found.
    f.EditBuscaRapida->SetText(QStringLiteral("1' or '1'='1"));
    Responde(QStringLiteral("Não foi possível encontrar o produto com o parâmetro '1' or "
                            "'1'='1'"),
             mrOk);
    QTest::keyClick(f.EditBuscaRapida, Qt::Key_Return);
    // A search that finds nobody leaves the product already on the screen in place.
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), 901);
}

// The batches of the product with their stock and movements; the batch screen opens unless a
// stock count of the company is open. Esc asks before giving up the edit and then drops the
// pending lines.
TEST_F(FormProTest, LotesEDesistencia)
{
    // The batch goes in before the stock and movement rows that refer to it. The inventario row
    // with inv_sta AB is the open count that blocks the first attempt below.
    for (const char *sql :
         {"insert into lote (lotecod, loteprocod, lotedes) values (5, 900, 'L5')",
          "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) "
          "values (1, 900, 5, 12)",
          "insert into estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvlotecod, "
          "estlotemvnatcod, estlotemvqtde) values (1, 900, 5, 'E', 12)",
          "insert into inventario (inv_empparcod, inv_sta) values (1, 'AB')"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormPro &f = AbrePro();
    f.AbreProduto(900);
    ASSERT_EQ(f.QLote->RecordCount(), 1);
    EXPECT_EQ(f.QLote->FieldByName(QStringLiteral("estloteqtde")).AsFloat(), 12.0);
    EXPECT_EQ(f.QueryEstLoteMv->RecordCount(), 1);
    Responde(QStringLiteral("Não é possível alterar o Lote enquanto estiver aberto o processo "
                            "de contagem de estoque."),
             mrOk);
    f.AbreLote(f.DBGridLote);
    EXPECT_TRUE(FormLote.isNull());
    // The row changes in the table while the product stays open, and the next call obeys it, so
    // the state of the count is not fixed when the product is loaded.
    ExecutaSQL(QStringLiteral("update inventario set inv_sta = 'FA'"));
    f.AbreLote(f.DBGridLote);
    ASSERT_FALSE(FormLote.isNull());
    // The batch screen is deleted by the test itself, and the steps below go on with the product
    // screen alone.
    delete FormLote.data();

    Clica(f.tbAlterar);
    Set(f.QueryPro, "prodes", QStringLiteral("OUTRA DESCRICAO"));
    Embalagem(f, QStringLiteral("CX"), false);
    EXPECT_EQ(f.QUVE->RecordCount(), 2);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    // The key goes to a grid inside the form, so the form has to catch Esc from a child control.
    // The answer no keeps the product in edit.
    QTest::keyClick(f.DBGridUVE, Qt::Key_Escape);
    EXPECT_EQ(f.QueryPro->State(), dsEdit);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBGridUVE, Qt::Key_Escape);
    EXPECT_EQ(f.QueryPro->State(), dsBrowse);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(f.QUVE->RecordCount(), 1);
    // Nothing may stay pending: a CX line kept in QUVE could be written by a later save, after the
    // user had given it up.
    EXPECT_FALSE(f.QUVE->UpdatesPending());
}

} // namespace
