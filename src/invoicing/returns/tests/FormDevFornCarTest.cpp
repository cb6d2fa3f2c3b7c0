// The supplier-return screen as the clerk uses it: the header typed with its lookups, the map
// file captured with its critique report, the staging grids, the header frozen once items are
// staged, and the save.
#include "invoicing/returns/FormDevFornCar.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "core/system/Ajuda.h"
#include "invoicing/returns/FormDevFornCarInserir.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"

#include <QTemporaryDir>

using namespace faturamento_teste;

namespace {

// Drives the supplier-return form through its own controls, with dialogs answered by script and
// results read from the form's datasets and the database. SetUp seeds one entry invoice of ten
// units of product 971, known to the supplier as 7071, and the tests return part of it. Answers
// are queued before the click that opens the dialog, because the dialog runs inside that click.
// Header fields are typed through Informa, which moves the focus on so that the lookup runs, and
// the operation has to come before the supplier. The map tests write their XML into the fixture's
// temporary folder.
class FormDevFornCarTest : public TelaFaturamentoTest
{
protected:
    // The base SetUp runs first, since the statements here add to the company and session it
    // prepares. Rows with fixed codes use "on conflict do nothing", so running again over the same
    // database leaves them in place, while nfe, fpe and tdvnf are emptied to start from a known
    // state.
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        for (const char *sql :
             {"delete from nfe", "delete from fpe", "delete from tdvnf",
              "insert into par (parcod, pardes) values (7401, 'FORNECEDOR'), (7402, 'OUTRO "
              "FORNECEDOR') on conflict (parcod) do nothing",
              "insert into forn (forparcod) values (7401), (7402) on conflict do nothing",
              "insert into cfop (cfopcod) values (1102), (5202), (6202) on conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (3, 'AVARIA')"})
            ExecutaSQL(QString::fromLatin1(sql));
        Operacao(7411, "E", "GC", "opnftopnfcod = 'AR'");
        // The return operation carries two CFOPs, 5202 and 6202, and a default note. The staging
        // test expects 5202 on the staged item, and the note is expected in memoObs as soon as the
        // operation is looked up.
        Operacao(7421, "S", "GC",
                 "opnftopnfcod = 'DF', opnfcfopcode = 5202, opnfcfopcodi = 6202, opnfgtcode = "
                 "null, opnfgtcodi = null, opnfsit = 'A', opnfobs = 'MERCADORIA RECUSADA'");
        Sequencia(7421, 500);
        const int emb = Produto(971, {1});
        // This pair links the supplier's code 7071 to product 971. Both the map's CODPROD and the
        // manual dialog's search depend on it; 9999 has no such row, which is what earns it a
        // critique.
        ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, "
                                  "fpecodproforn) values (:0, 7401, 971, '7071')"),
                   Empresa);
        // The entry invoice has number 71, but its nfcod is generated by the database, so it is
        // read back with "returning" and kept in entrada for later queries.
        entrada = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                         "nfopnfcod, nfsta, nfdtemi) values (:0, 7401, 71, '1', "
                                         "7411, 'FT', now()) returning nfcod"),
                          Empresa);
        // Ten units worth 100 are the ceiling for what may be returned. The quantities 3, 10 and
        // 11 used in the tests are chosen around that figure.
        Item(entrada, 1, 971, emb, 1, 10, 100);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 1102 where nfinfcod = :0"), entrada);
    }

    // Hides the base helper of the same name and takes the first packaging code from its list. The
    // list m must therefore hold at least one multiplier, as the {1} in SetUp does.
    static int Produto(int procod, std::initializer_list<double> m)
    {
        return FaturamentoTest::Produto(procod, m)[0];
    }

    // Typed and left, as the clerk does.
    static void Informa(TEdit *edit, const QString &texto, QWidget *proximo)
    {
        // a message box answered before leaves the screen inactive
        QApplication::setActiveWindow(edit->window());
        Digita(edit, texto);
        // Moving the focus away is what makes the edit run its exit check and lookup; the events
        // are then processed so that the result is visible to the next line. The widget passed as
        // proximo must be able to take the focus.
        proximo->setFocus();
        QCoreApplication::processEvents();
    }

    // Both placeholders are filled in one call, so %1 is the quantity and %2 the code although %2
    // comes first in the text. A second call in the same test overwrites mapa.xml, so an earlier
    // path then leads to the new content.
    QString Mapa(const QString &quantidade, const QString &codigo = QStringLiteral("7071"))
    {
        const QString arquivo = pasta.filePath(QStringLiteral("mapa.xml"));
        QFile f(arquivo);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MAPA><NUMCAR>4321"
                               "</NUMCAR><DTSAIDA>01/12/2026</DTSAIDA><DTEMISS>30/11/2026"
                               "</DTEMISS><PRODUTO><CODPROD>%2</CODPROD><NOMEPROD>CAIXA "
                               "FORNECEDOR</NOMEPROD><QUANT>%1</QUANT></PRODUTO></MAPA>")
                    .arg(quantidade, codigo)
                    .toUtf8());
        // The QFile is closed by its destructor on return, so the content is on disk before the
        // caller hands the path to the open dialog.
        return arquivo;
    }

    int entrada = 0;
    // The folder and its files are removed when the fixture is destroyed, and googletest builds a
    // new fixture for each test, so no map is left over from another test.
    QTemporaryDir pasta;
};

TEST_F(FormDevFornCarTest, CapturaMapaEGrava)
{
    TFormDevFornCar &tela = Abre(QStringLiteral("formdevforncar"), FormDevFornCar);
    tela.resize(1000, 680);
    // An idle screen offers neither saving nor loading. Pressing Novo swaps the pair: saving
    // becomes possible and Novo itself is disabled until the save.
    EXPECT_FALSE(tela.tbGravar->isEnabled());
    EXPECT_FALSE(tela.bbCarregarXML->isEnabled());
    Clica(tela.tbNovo);
    EXPECT_TRUE(tela.tbGravar->isEnabled());
    EXPECT_FALSE(tela.tbNovo->isEnabled());

    // the header checks, in order
    tela.PageControl1->SetActivePage(tela.TabImportar);
    Responde(QStringLiteral("Informe a operação."));
    SafeCall(tela.bbCarregarXML, [&tela] { tela.bbCarregarXML->Click(); });
    // The refusal also brings the clerk back from the import page to the page where the missing
    // operation is typed.
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabDevolucao);
    Responde(QStringLiteral("Informe a operação desta nota fiscal."));
    Informa(tela.EditFornCod, QStringLiteral("7401"), tela.EdittdvnfCod);
    // A supplier typed before the operation is wiped, not kept for later, so it has to be typed
    // again once the operation is there.
    EXPECT_TRUE(tela.EditFornCod->Text().isEmpty());

    Informa(tela.EditOpnfCod, QStringLiteral("7421"), tela.EditFornCod);
    EXPECT_EQ(tela.EditOpNFDes->Text(), QStringLiteral("OPERACAO - GC"));
    EXPECT_EQ(tela.memoObs->Text(), QStringLiteral("MERCADORIA RECUSADA"));
    Informa(tela.EditFornCod, QStringLiteral("7401"), tela.EdittdvnfCod);
    EXPECT_EQ(tela.EditFornDes->Text(), QStringLiteral("FORNECEDOR"));
    Responde(QStringLiteral("Informe o Motivo da Devolução."));
    // Operation and supplier are now filled, so the click gets past the first checks and stops at
    // the reason.
    SafeCall(tela.bbCarregarXML, [&tela] { tela.bbCarregarXML->Click(); });
    Informa(tela.EdittdvnfCod, QStringLiteral("3"), tela.memoObs);
    EXPECT_EQ(tela.EditTDVNFDes->Text(), QStringLiteral("AVARIA"));
    Grava(tela, QStringLiteral("DevFornCarCabecalho.png"));

    // the map: report, loading list, staging
    dialogs.AnswerOpenFile({Mapa(QStringLiteral("3"))});
    Responde(QStringLiteral("Confirme as informações na tela e clique em gravar."));
    SafeCall(tela.bbCarregarXML, [&tela] { tela.bbCarregarXML->Click(); });
    EXPECT_EQ(tela.EditCarCod->Text(), QStringLiteral("4321"));
    EXPECT_TRUE(
        tela.RichEditXML->Text().endsWith(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 0")));
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabItens);
    EXPECT_EQ(tela.QueryItensCar->RecordCount(), 1);
    // The ten available are the entry item's whole quantity, as nothing has been returned yet. The
    // three from the map show up separately, as qtde_devol in QueryNFI.
    EXPECT_DOUBLE_EQ(tela.QueryItensCar->FieldByName(QStringLiteral("qtde_disponivel")).AsFloat(),
                     10);
    EXPECT_EQ(tela.QueryCab->RecordCount(), 1);
    EXPECT_EQ(tela.QueryCab->FieldByName(QStringLiteral("nfnum")).AsInteger(), 71);
    EXPECT_EQ(tela.QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(tela.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).AsFloat(), 3);
    // The staged item takes the CFOP of the return operation, 5202, not the 1102 stored on the
    // entry item.
    EXPECT_EQ(tela.QueryNFI->FieldByName(QStringLiteral("nficfopcod")).AsInteger(), 5202);
    Grava(tela, QStringLiteral("DevFornCarItens.png"));
    tela.PageControl1->SetActivePage(tela.TabImportar);
    Grava(tela, QStringLiteral("DevFornCarCriticas.png"));

    // a file with a critique leaves the loading list as it was; the staging is rebuilt from it
    dialogs.AnswerOpenFile({Mapa(QStringLiteral("5"), QStringLiteral("9999"))});
    SafeCall(tela.bbCarregarXML, [&tela] { tela.bbCarregarXML->Click(); });
    EXPECT_TRUE(
        tela.RichEditXML->Text().endsWith(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 1")));
    EXPECT_TRUE(tela.RichEditXML->Text().contains(QStringLiteral("NAO CADASTR |9999")));
    EXPECT_EQ(tela.QueryItensCar->RecordCount(), 1);
    // The second map asked for 5, so finding 3 here shows that the staging came from the loading
    // list kept from the first map.
    EXPECT_DOUBLE_EQ(tela.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).AsFloat(), 3);

    // operation, supplier and reason frozen once items are staged
    tela.PageControl1->SetActivePage(tela.TabDevolucao);
    // Each row gives a field, the value typed over it, the value that must come back and the
    // message. Reason 4 has no row in tdvnf, yet the expected text is the frozen one, so that
    // check has to come before the lookup.
    const struct
    {
        TEdit *edit;
        const char *novo, *antes, *texto;
    } recusas[] = {
        {tela.EditOpnfCod, "7411", "7421",
         "A operação não pode ser alterada quando se tem item lançado!"},
        {tela.EditFornCod, "7402", "7401",
         "O fornecedor não pode ser alterado quando se tem item lançado!"},
        {tela.EdittdvnfCod, "4", "3", "O motivo não pode ser alterado quando se tem item lançado!"},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.texto);
        Responde(QString::fromUtf8(r.texto));
        Informa(r.edit, QString::fromLatin1(r.novo), tela.memoObs);
        EXPECT_EQ(r.edit->Text(), QString::fromLatin1(r.antes));
    }

    // the save
    Responde(QStringLiteral("Nota Cadastrada com sucesso."));
    Clica(tela.tbGravar);
    // The saved return points to its entry invoice through nfdevolnfcod, so counting by that
    // column finds it without knowing its number. One count also shows that the single staged
    // header gave a single invoice.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), entrada),
              1);
    // section(…, 0, 0) keeps the text before the first line break, so the operation's note must
    // open the observation and whatever follows it is not compared.
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfdevolnfcod = :0"), entrada)
                  .section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("MERCADORIA RECUSADA"));
    EXPECT_TRUE(tela.tbNovo->isEnabled());
    EXPECT_FALSE(tela.tbGravar->isEnabled());
}

// A map with a DOCTYPE is refused whole: nothing read, nothing staged.
TEST_F(FormDevFornCarTest, MapaComDoctypeRecusado)
{
    TFormDevFornCar &tela = Abre(QStringLiteral("formdevforncar"), FormDevFornCar);
    // The header is completed first. Otherwise the load would stop at a header check and the file
    // would not be opened at all.
    Clica(tela.tbNovo);
    Informa(tela.EditOpnfCod, QStringLiteral("7421"), tela.EditFornCod);
    Informa(tela.EditFornCod, QStringLiteral("7401"), tela.EdittdvnfCod);
    Informa(tela.EdittdvnfCod, QStringLiteral("3"), tela.memoObs);
    const QString arquivo = pasta.filePath(QStringLiteral("doctype.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Product code and quantity are ones the other map test accepts, which leaves the DOCTYPE as
    // the reason for refusal. NUMCAR refers to the declared entity, so an empty EditCarCod also
    // shows that nothing of it reached the screen.
    f.write("<?xml version=\"1.0\"?><!DOCTYPE MAPA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
            "<MAPA><NUMCAR>&x;</NUMCAR><PRODUTO><CODPROD>7071</CODPROD><QUANT>3</QUANT>"
            "</PRODUTO></MAPA>");
    // Closing flushes the text; f is still in scope when the screen opens the file, so its
    // destructor would come too late.
    f.close();
    dialogs.AnswerOpenFile({arquivo});
    Responde(QStringLiteral("XML com DOCTYPE não é aceito."));
    SafeCall(tela.bbCarregarXML, [&tela] { tela.bbCarregarXML->Click(); });
    EXPECT_TRUE(tela.EditCarCod->Text().isEmpty());
    EXPECT_EQ(tela.QueryItensCar->RecordCount(), 0);
    EXPECT_EQ(tela.QueryNFI->RecordCount(), 0);
}

// The manual dialog: the supplier's code found, what may be returned, the quantity's checks
// with their texts, and OK staging the product.
TEST_F(FormDevFornCarTest, InsercaoManual)
{
    QList<int> ajuda;
    // The opener is replaced by one that records the help context. The lambda holds a reference to
    // the local list, so the previous opener has to be put back before the list goes out of scope.
    const TAbridorAjuda anterior = DefineAbridorAjuda([&](int c) { ajuda << c; });
    ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S' where uveprocod = 971"));
    // Stock of 8 is set below the 10 that the entry invoice allows, so that the two limits can be
    // told apart: 9 breaks the stock limit and not the other.
    ExecutaSQL(QStringLiteral("update est set estqtde = 8 where estprocod = 971"));
    TFormDevFornCar &tela = Abre(QStringLiteral("formdevforncar"), FormDevFornCar);
    Clica(tela.tbNovo);
    tela.PageControl1->SetActivePage(tela.TabImportar);
    Responde(QStringLiteral("Selecione o fornecedor."));
    SafeCall(tela.bbInserirManual, [&tela] { tela.bbInserirManual->Click(); });
    Informa(tela.EditOpnfCod, QStringLiteral("7421"), tela.EditFornCod);
    Informa(tela.EditFornCod, QStringLiteral("7401"), tela.memoObs);
    // The handler runs while the dialog is open, inside the click further down, and its return
    // value closes the dialog. It is registered before that click for this reason. No reason for
    // the return has been typed, and the dialog opens without it.
    dialogs.AnswerForm("TFormDevFornCarInserir", [this, &ajuda](TForm &f) {
        auto &d = static_cast<TFormDevFornCarInserir &>(f);
        EXPECT_EQ(d.Caption(), QStringLiteral("Inserir Produtos Manualmente"));
        d.EditProCod->SetText(QStringLiteral("7071"));
        d.BuscarProdutoFornecedor();
        EXPECT_EQ(d.EditProCod->Text(), QStringLiteral("971"));
        EXPECT_EQ(d.EditProDes->Text(), QStringLiteral("PRODUTO 971"));
        EXPECT_EQ(d.EditCodForn->Text(), QStringLiteral("7071"));
        EXPECT_EQ(d.EditQtdeDisp->Text(), QStringLiteral("8"));
        EXPECT_EQ(d.EditQtdeDispDevol->Text(), QStringLiteral("10,00"));
        d.EditProCod->SetText(QString());
        d.EditQtdeEntr->SetText(QStringLiteral("1"));
        // The failure line is reached when IncluiPro returns normally. Catching the exception
        // here, unlike EXPECT_THROW, lets its text be compared.
        try {
            d.IncluiPro();
            ADD_FAILURE() << "no product";
        } catch (const TExcecaoEdit &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Informe o produto."));
        }
        d.EditProCod->SetText(QStringLiteral("971"));
        // An empty quantity counts as zero. Nine is above the stock of 8 but under the returnable
        // 10, so the message must be the stock one.
        const struct
        {
            const char *qtde, *texto;
        } casos[] = {
            {"", "A quantidade deve ser maior que zero."},
            {"9", "A quantidade informada é maior que a quantidade disponível."},
        };
        for (const auto &c : casos) {
            d.EditQtdeEntr->SetText(QString::fromLatin1(c.qtde));
            try {
                d.IncluiPro();
                ADD_FAILURE() << c.texto;
            } catch (const TExcecaoEdit &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.texto));
            }
        }
        // Stock rises to 100 so that the returnable 10 becomes the limit that 11 breaks.
        // MostraDados is called to bring the new stock into the dialog before IncluiPro checks it.
        ExecutaSQL(QStringLiteral("update est set estqtde = 100 where estprocod = 971"));
        d.MostraDados();
        d.EditQtdeEntr->SetText(QStringLiteral("11"));
        try {
            d.IncluiPro();
            ADD_FAILURE() << "more than the entry invoices allow";
        } catch (const TExcecaoEdit &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("A quantidade informada é maior que a quantidade "
                                                  "disponível para Devolução ."));
        }
        d.EditQtdeEntr->SetText(QStringLiteral("3"));
        d.IncluiPro();
        EXPECT_EQ(d.QueryProd->RecordCount(), 1);
        EXPECT_TRUE(d.EditProCod->Text().isEmpty());
        // a double click on the grid brings the row's product back, to alter it
        Responde(QStringLiteral("O que deseja fazer?"), mrYes);
        // Yes means alter and No means delete in this question. Altering puts the row's values
        // back in the edits.
        d.DBGridNFEntr->OnDblClick(d.DBGridNFEntr);
        EXPECT_EQ(d.EditProCod->Text(), QStringLiteral("971"));
        EXPECT_EQ(d.EditQtdeEntr->Text(), QStringLiteral("3"));
        // leaving the product group clears it; F1 opens the dialog's help
        d.GroupBoxProd->OnExit(d.GroupBoxProd);
        EXPECT_TRUE(d.EditProCod->Text().isEmpty());
        int tecla = VK_F1;
        d.FormKeyDown(&d, tecla, {});
        EXPECT_EQ(ajuda, (QList<int>{0}));
        // Emptied so that the final comparison holds just the contexts opened from the screen
        // itself.
        ajuda.clear();
        // a listed product again: altered (its row back in the edits) or deleted
        Responde(QStringLiteral("O que deseja fazer?"), mrYes);
        d.EditProCod->SetText(QStringLiteral("971"));
        d.CopiaPro();
        EXPECT_EQ(d.EditQtdeEntr->Text(), QStringLiteral("3"));
        Responde(QStringLiteral("O que deseja fazer?"), mrNo);
        // Choosing to delete asks a second question, so two answers are queued, in the order in
        // which they are used.
        Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        d.CopiaPro();
        EXPECT_EQ(d.QueryProd->RecordCount(), 0);
        d.EditProCod->SetText(QStringLiteral("7071"));
        d.BuscarProdutoFornecedor();
        d.EditQtdeEntr->SetText(QStringLiteral("3"));
        d.IncluiPro();
        Responde(QStringLiteral("Tem certeza limpar a tabelas?"), mrNo);
        d.bbLimparClick(nullptr);
        // Answering No keeps the row, and that row is what the screen stages after OK.
        EXPECT_EQ(d.QueryProd->RecordCount(), 1);
        return mrOk;
    });
    SafeCall(tela.bbInserirManual, [&tela] { tela.bbInserirManual->Click(); });
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabItens);
    EXPECT_EQ(tela.QueryItensCar->RecordCount(), 1);
    // ASSERT stops the test here when there is no row, since the next line reads a field of the
    // current one.
    ASSERT_EQ(tela.QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(tela.QueryNFI->FieldByName(QStringLiteral("qtde_devol")).AsFloat(), 3);
    // the screen's help button and F1
    Clica(tela.tbAjuda);
    QTest::keyClick(tela.memoObs, Qt::Key_F1);
    // The button opens context 53, while F1 on the memo opens 0, as it did in the dialog.
    EXPECT_EQ(ajuda, (QList<int>{53, 0}));
    DefineAbridorAjuda(anterior);
}

// Esc while editing asks, and Yes leaves the screen idle and cleared.
TEST_F(FormDevFornCarTest, EscDesisteDaOperacao)
{
    TFormDevFornCar &tela = Abre(QStringLiteral("formdevforncar"), FormDevFornCar);
    Clica(tela.tbNovo);
    Informa(tela.EditOpnfCod, QStringLiteral("7421"), tela.EditFornCod);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    // Esc is sent to the supplier edit, which has the focus after the operation was typed. After
    // No the screen must still be editing, so the second Esc asks again.
    QTest::keyClick(tela.EditFornCod, Qt::Key_Escape);
    EXPECT_TRUE(tela.Editando());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(tela.EditFornCod, Qt::Key_Escape);
    EXPECT_FALSE(tela.Editando());
    EXPECT_TRUE(tela.tbNovo->isEnabled());
    EXPECT_TRUE(tela.EditOpnfCod->Text().isEmpty());
    // The memo had been filled from the operation's note, so finding it empty shows that looked-up
    // text is cleared along with typed text.
    EXPECT_TRUE(tela.memoObs->Text().isEmpty());
}

} // namespace
