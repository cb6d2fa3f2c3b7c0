// The collection registers: banks (TFormBan on the sales data module) and the bank-slip
// settings (TFormBoleto) with their return occurrences, opened as the menu opens them.
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include "finance/documents/FormBan.h"
#include "finance/documents/FormBoleto.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Drives the bank register and the bank-slip settings through their menu keys, with typed text,
// clicks and Enter, then reads the tables back with SQL to see what was really stored. SetUp
// empties the slip settings and their occurrences and seeds two banks, two internal portfolios and
// a municipality that the tests refer to by code. A dialog answer is queued with Responde before
// the step that raises the dialog, and a check that no answer is pending shows that the dialog did
// appear. Focus matters throughout, because leaving certain edits runs checks of its own.
class FormBoletoTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // The order counts: occurrences go first, then the references in tc and tbe are cleared,
        // so that nothing still points at a settings record when boleto is emptied. The seeds use
        // "on conflict do nothing" because banks, portfolios and municipalities stay between
        // tests. This also restores portfolio 9901 if the rollback test stops after deleting it.
        for (const char *sql : {
                 "delete from boleto_ocorrencia",
                 "update tc set tc_boleto_id = null",
                 "update tbe set tbebolcod = null",
                 "delete from boleto",
                 "insert into ban (bancod, bandes) values (9901, 'BANCO NORTE'), (9902, "
                 "'BANCO SUL') on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (9901, 'SIMPLES'), "
                 "(9902, 'DESCONTADA') on conflict do nothing",
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'VILA BOLETO', "
                 "'SP') on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // The forms go before the base class tears down what they were opened on. A test opens one
        // of the two, and deleting the null pointer of the other does nothing.
        delete FormBan.data();
        delete FormBoleto.data();
        TabelaSimplesTest::TearDown();
    }

    static void Imagem(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    // Replaces the content of a plain edit, not bound to a column. Taking the focus first makes
    // the previous edit run its exit handling, which several tests rely on. Selecting everything
    // lets the first key overwrite the old text; with an empty text there is no key to type, so
    // the old value would remain without the explicit Clear.
    static void DigitaEdit(TEdit *edit, const QString &texto)
    {
        edit->SetFocus();
        edit->selectAll();
        if (texto.isEmpty())
            edit->Clear();
        else
            TypeText(edit, texto);
    }

    // One occurrence typed in the group and confirmed with Enter in the posts-to-cash edit.
    static void Ocorrencia(TFormBoleto &f, const QStringList &valores)
    {
        // The position in this list is the position in valores, and also the column order that
        // Ocorrencias prints: occurrence, portfolio, description, internal portfolio, settles,
        // status, posts to cash. A list shorter than seven leaves the remaining edits empty, since
        // value(i) returns an empty string past the end.
        const QList<TEdit *> edits{f.EditOcorr, f.EditCart, f.EditOcorrDes, f.EditCartCod,
                                   f.EditBaixa, f.EditSta,  f.EditLanCx};
        // The internal portfolio is set, not typed, while another edit has the focus: leaving
        // its edit on a code it does not know opens its listing.
        if (QApplication::focusWidget() == f.EditCartCod)
            f.EditCartCod->Clear();
        for (int i = 0; i < edits.size(); ++i)
            if (i != 3)
                DigitaEdit(edits[i], valores.value(i));
            else
                edits[i]->SetText(valores.value(i));
        f.EditLanCx->SetFocus();
        QTest::keyClick(f.EditLanCx, Qt::Key_Return);
    }

    // Gives the stored occurrences of a bank as one string, fields split by "|" and rows by ";",
    // for example "02|1|ENTRADA|9902|N|EN|N". The filter is the bank and not the settings record,
    // because that is what the rows hang on. With no rows the coalesce gives an empty text, which
    // compares equal to QString(). A null column would be skipped by concat_ws, shortening its
    // row.
    static QString Ocorrencias(int banco)
    {
        return Valor(QStringLiteral("select coalesce(string_agg(concat_ws('|', bo_ocorrencia, "
                                    "bo_carteira, bo_descricao, bo_cartfeldor, bo_baixa, bo_sta, "
                                    "bo_lanc_caixa), ';' order by bo_ocorrencia, bo_carteira), "
                                    "'') from boleto_ocorrencia where bo_ban_codigo = :0"),
                     Variant(banco));
    }

    TFormBoleto &AbreBoleto()
    {
        // EXPECT is used here because the ASSERT macros of GoogleTest return without a value and
        // so do not compile in a function that returns a reference. The window must be active
        // before the form is handed back, otherwise the focusWidget checks and the exit handling
        // of the edits would not work.
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmboleto")));
        TFormBoleto *f = FormBoleto;
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return *f;
    }

    static void AbreRegistro(TFormBoleto &f, int codigo)
    {
        // The query takes the record code as its first parameter, read when it opens, so it has to
        // be closed and opened again to move to another record or to fetch changes made by direct
        // SQL.
        f.QueryCadastro->Close();
        f.QueryCadastro->Params()[0].SetValue(Variant(codigo));
        f.QueryCadastro->Open();
    }
};

} // namespace

// A bank is saved with the code typed; another with that code is refused; "Excluir" leaves the
// bank; the listing shows every bank by description.
TEST_F(FormBoletoTest, BancosCodigoExclusaoEListagem)
{
    // This test leaves bank 9341 behind, since the delete button does not remove it and SetUp does
    // not clear the banks. Without this line a second run on the same database would be refused as
    // a duplicate code.
    ExecutaSQL(QStringLiteral("delete from ban where bancod = 9341"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formban")));
    TFormBan *f = FormBan;
    ASSERT_TRUE(f);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Bancos")));
    TDataSet *q = f->DBEdit2->DataSource()->DataSet();

    Clica(f->tbNovo);
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit2);
    Digita(f->DBEdit2, QStringLiteral("9341"));
    Digita(f->DBEdit1, QStringLiteral("banco leste"));
    Clica(f->tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    // The description was typed in lower case and is expected in capitals, so the conversion is
    // part of what is checked.
    EXPECT_EQ(Valor(QStringLiteral("select bandes from ban where bancod = 9341")),
              QStringLiteral("BANCO LESTE"));
    Imagem(*f, QStringLiteral("FormBan.png"));

    Clica(f->tbNovo);
    Digita(f->DBEdit2, QStringLiteral("9901"));
    Digita(f->DBEdit1, QStringLiteral("outro"));
    // Queued before the click because the message appears while the click is still being handled.
    // After it the record must still be in insert state, and the existing bank 9901 must keep its
    // description.
    Responde(QStringLiteral("Código do Banco já cadastrado."), mrOk);
    Clica(f->tbGravar);
    EXPECT_NE(q->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select bandes from ban where bancod = 9901")),
              QStringLiteral("BANCO NORTE"));
    // The refused insert is still open. It is given up here so that the query can be closed and
    // pointed at bank 9341, which makes that bank the current record when the delete button is
    // pressed.
    q->Cancel();

    q->Close();
    static_cast<TQuery *>(q)->Params()[0].SetValue(Variant(9341));
    q->Open();
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from ban where bancod = 9341")),
              QStringLiteral("1"));

    QStringList bancos;
    // The expected lines are built from the table itself, as "code description", because the
    // database may hold banks other than the seeded ones. The order by description has to match
    // that of the listing.
    auto todos = AbreConsultaSQL(
        QStringLiteral("select bancod::text || ' ' || bandes from ban order by bandes"));
    for (; !todos->Eof(); todos->Next())
        bancos << todos->Fields(0).AsString();
    EsperaListagem(QStringLiteral("Listagem de Bancos"), bancos);
    f->tbListagem->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The occurrences: typed before the new record's bank, they are saved with it; "S" forces
// "BA"; an existing pair offers alter, delete or cancel, and alter then Enter updates the
// same row; a double-click in browse does nothing; two records of one bank share them; an
// internal portfolio the program does not have is refused.
TEST_F(FormBoletoTest, OcorrenciasDoBanco)
{
    TFormBoleto &f = AbreBoleto();
    EXPECT_FALSE(f.GBBolOcorr->isEnabled());
    Clica(f.tbNovo);
    EXPECT_TRUE(f.GBBolOcorr->isEnabled());
    Digita(f.DBEditBolDes, QStringLiteral("COBRANCA NORTE"));

    struct Caso
    {
        QStringList valores;
        const char *recusa; // empty: accepted
        // Names the edit that must hold the focus after a refusal, as a pointer to member so that
        // the table can be written without a form; f.*c.foco resolves it. Accepted cases leave it
        // null and do not read it.
        TEdit *TFormBoleto::*foco;
    };
    // Each refused case is valid up to the value under test, so the message shows which check
    // stopped it. An empty internal portfolio and the unknown code 9999 get the same message. The
    // status is demanded when the occurrence does not settle: "02" with "N" and no status is
    // refused, while "06" with "S" and no status is accepted, because "BA" is filled in.
    const Caso casos[] = {
        {{"", "1", "X", "9901", "S", "", "S"}, "Informe a Ocorrencia.", &TFormBoleto::EditOcorr},
        {{"06", "", "X", "9901", "S", "", "S"},
         "Informe a Carteira da Ocorrência.",
         &TFormBoleto::EditCart},
        {{"06", "1", "", "9901", "S", "", "S"},
         "Informe a Descrição da Ocorrência.",
         &TFormBoleto::EditOcorrDes},
        {{"06", "1", "X", "", "S", "", "S"},
         "Informe a Carteira interna do sistema Orvalek que será aplicada ao documento.",
         &TFormBoleto::EditCartCod},
        {{"06", "1", "X", "9999", "S", "", "S"},
         "Informe a Carteira interna do sistema Orvalek que será aplicada ao documento.",
         &TFormBoleto::EditCartCod},
        {{"06", "1", "X", "9901", "X", "", "S"},
         "Informe se essa Ocorrência Baixa o documento S/N.",
         &TFormBoleto::EditBaixa},
        {{"02", "1", "X", "9901", "N", "", "S"},
         "Informe o Status futuro do documento quando atingido por essa Ocorrência.",
         &TFormBoleto::EditSta},
        {{"02", "1", "X", "9901", "N", "AB", ""},
         "Informe se essa Ocorrência Lança no caixa S/N.",
         &TFormBoleto::EditLanCx},
        {{"06", "1", "LIQUIDACAO", "9901", "S", "", "S"}, "", nullptr},
        {{"02", "1", "ENTRADA", "9902", "N", "EN", "N"}, "", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valores.join(u'|').toStdString());
        if (*c.recusa)
            Responde(QString::fromUtf8(c.recusa), mrOk);
        Ocorrencia(f, c.valores);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // A refusal puts the cursor on the faulty edit and keeps what was typed, so the user
        // corrects one value. An accepted occurrence clears the group and returns to the first
        // edit, ready for the next one.
        if (*c.recusa) {
            EXPECT_EQ(QApplication::focusWidget(), f.*c.foco);
            EXPECT_EQ(f.EditOcorr->Text(), c.valores.value(0)); // the typed values stay
        } else {
            EXPECT_EQ(QApplication::focusWidget(), f.EditOcorr);
            EXPECT_TRUE(f.EditOcorrDes->Text().isEmpty());
        }
    }
    // Both accepted rows are in the grid's query but not yet in the table: they wait in memory
    // until the record is saved, which is also when they receive the bank.
    EXPECT_EQ(f.QueryBolOcor->RecordCount(), 2);
    EXPECT_EQ(Ocorrencias(9901), QString());

    // The bank typed last: both rows are saved with it, the one settling with "BA".
    Digita(f.DBEditCodBan, QStringLiteral("9901"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    const int primeiro = f.QueryCadastro->FieldByName(QStringLiteral("bolcod")).AsInteger();
    EXPECT_EQ(Ocorrencias(9901), QStringLiteral("02|1|ENTRADA|9902|N|EN|N;06|1|LIQUIDACAO|9901|S|"
                                                "BA|S"));
    // The current row after the save is "02", the first in order, and its internal portfolio 9902
    // is described as DESCONTADA in the seed.
    EXPECT_EQ(f.QueryBolOcor->FieldByName(QStringLiteral("cart_des")).AsString(),
              QStringLiteral("DESCONTADA"));

    // Browse: the double-click does nothing.
    f.DBGridBolCorrDblClick(f.DBGridBolCorr);
    EXPECT_TRUE(f.EditCart->Text().isEmpty());

    // A second record of the bank shows the same occurrences.
    Clica(f.tbNovo);
    // A new record has no bank yet, so it starts with an empty list. Once it is saved with bank
    // 9901 the two rows of that bank appear, although none was typed here.
    EXPECT_EQ(f.QueryBolOcor->RecordCount(), 0);
    Digita(f.DBEditBolDes, QStringLiteral("COBRANCA NORTE 2"));
    Digita(f.DBEditCodBan, QStringLiteral("9901"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_NE(f.QueryCadastro->FieldByName(QStringLiteral("bolcod")).AsInteger(), primeiro);
    EXPECT_EQ(f.QueryBolOcor->RecordCount(), 2);

    // In edit, the double-click asks about the row; alter loads it, Enter updates that row.
    Clica(f.tbAlterar);
    ASSERT_TRUE(
        f.QueryBolOcor->Locate(QStringLiteral("bo_ocorrencia"), Variant(QStringLiteral("02"))));
    // The three answers of this question are told apart by their result: mrYes alters the row,
    // mrNo deletes it and mrCancel gives up.
    Responde(QStringLiteral("O que deseja fazer?"), mrYes);
    f.DBGridBolCorrDblClick(f.DBGridBolCorr);
    EXPECT_EQ(f.EditOcorrDes->Text(), QStringLiteral("ENTRADA"));
    EXPECT_EQ(f.EditCartDes->Text(), QStringLiteral("DESCONTADA"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditCart);
    // Leaving the portfolio on the pair asks again.
    Responde(QStringLiteral("O que deseja fazer?"), mrYes);
    // The focus is in the portfolio edit at this point, so the first step of DigitaEdit, taking
    // the focus to the description, is what raises the second question. The new text then replaces
    // the loaded one, and Enter below stores it in the row being altered.
    DigitaEdit(f.EditOcorrDes, QStringLiteral("ENTRADA CONFIRMADA"));
    f.EditLanCx->SetFocus();
    QTest::keyClick(f.EditLanCx, Qt::Key_Return);
    // The same pair typed again, given up with cancel; then another pair deleted.
    DigitaEdit(f.EditOcorr, QStringLiteral("06"));
    DigitaEdit(f.EditCart, QStringLiteral("1"));
    Responde(QStringLiteral("O que deseja fazer?"), mrCancel);
    // Typing the pair 06 and 1 asks nothing by itself; the question comes when the focus leaves
    // the portfolio edit. Cancel empties the group and leaves the stored row alone.
    f.EditOcorrDes->SetFocus();
    EXPECT_TRUE(f.EditOcorr->Text().isEmpty());
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    // Still two rows: the altered one has its new description instead of gaining a duplicate, and
    // the cancelled one is unchanged.
    EXPECT_EQ(Ocorrencias(9901), QStringLiteral("02|1|ENTRADA CONFIRMADA|9902|N|EN|N;06|1|"
                                                "LIQUIDACAO|9901|S|BA|S"));

    Clica(f.tbAlterar);
    DigitaEdit(f.EditOcorr, QStringLiteral("06"));
    DigitaEdit(f.EditCart, QStringLiteral("1"));
    // Deleting asks twice, so the answers are queued in the order of the questions. The row leaves
    // the table with the save that follows.
    Responde(QStringLiteral("O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.EditOcorrDes->SetFocus();
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Ocorrencias(9901), QStringLiteral("02|1|ENTRADA CONFIRMADA|9902|N|EN|N"));
    // The deletion was made through the second record. Opening the first one must show it too,
    // leaving one row, because both share the bank's occurrences.
    AbreRegistro(f, primeiro);
    EXPECT_EQ(f.QueryBolOcor->RecordCount(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A failing occurrence write rolls the record back too; the changes stay pending.
TEST_F(FormBoletoTest, FalhaNasOcorrenciasDesfazORegistro)
{
    TFormBoleto &f = AbreBoleto();
    Clica(f.tbNovo);
    Digita(f.DBEditBolDes, QStringLiteral("COBRANCA SUL"));
    Digita(f.DBEditCodBan, QStringLiteral("9902"));
    f.DBEditBolDes->SetFocus();
    // The occurrence is typed while portfolio 9901 still exists, so it passes the checks of the
    // group. Deleting the portfolio afterwards moves the failure to the moment the row is written
    // during the save.
    Ocorrencia(f, {"09", "1", "BAIXADO", "9901", "S", "", "N"});
    ASSERT_EQ(f.QueryBolOcor->RecordCount(), 1);
    // Another workstation removes the internal portfolio meanwhile.
    ExecutaSQL(QStringLiteral("delete from carteiras where cart_codigo = 9901"));
    bool falhou = false;
    try {
        // The handler is called directly, not through a simulated click, so that the exception
        // arrives at this catch. Qt does not support exceptions passing through its event
        // delivery.
        f.tbGravarClick(f.tbGravar);
    } catch (const Exception &) {
        falhou = true;
    }
    EXPECT_TRUE(falhou);
    // SetUp emptied the table, so a count of zero means the record written in the same save was
    // undone together with its occurrence.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from boleto")), QStringLiteral("0"));
    EXPECT_EQ(Ocorrencias(9902), QString());
    // The pending rows, the edit state and the closed transaction are what make a retry possible:
    // the save below succeeds without anything being typed again.
    EXPECT_TRUE(f.QueryBolOcor->UpdatesPending());
    EXPECT_NE(f.QueryCadastro->State(), dsBrowse);
    EXPECT_FALSE(dbvux().InTransaction());
    // Put back, the same save goes through.
    ExecutaSQL(QStringLiteral("insert into carteiras (cart_codigo, cart_descricao) values (9901, "
                              "'SIMPLES')"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Ocorrencias(9902), QStringLiteral("09|1|BAIXADO|9901|S|BA|N"));
}

// Every column the screen edits survives a save and a reload, and the columns no control
// edits are kept by a later save; the secrets echo as bullets (a held button shows them).
// The pages are drawn in edit state.
TEST_F(FormBoletoTest, ColunasGravadasERelidas)
{
    struct Coluna
    {
        const char *coluna;
        const char *digitado; // the caption chosen, for a combo
        const char *gravado;  // as the database gives it back as text
    };
    // The typed and stored texts differ where the screen or the column converts: streets and
    // districts go to capitals, "2,5" comes back as "2.5000", 15/03/2026 as a timestamp at
    // midnight, and a combo stores a code for its caption, such as "H" for "Homologação". A column
    // added to the screen needs a row here to be covered.
    const Coluna colunas[] = {
        {"boldes", "COBRANCA COMPLETA", "COBRANCA COMPLETA"},
        {"bolcodban", "9901", "9901"},
        {"boldesban", "BANCO NORTE SA", "BANCO NORTE SA"},
        {"boldiretorio", "/srv/boletos", "/srv/boletos"},
        {"boldesced", "EMPRESA CEDENTE", "EMPRESA CEDENTE"},
        {"bolagced", "1234", "1234"},
        {"boldvag", "5", "5"},
        {"bolccced", "98765", "98765"},
        {"boldvcc", "X", "X"},
        {"bolagcedcorr", "4321", "4321"},
        {"bolcccedcorr", "56789", "56789"},
        {"bolagceddes", "AGENCIA CENTRO", "AGENCIA CENTRO"},
        {"boldatacontrato", "15/03/2026", "2026-03-15 00:00:00"},
        {"bolnumcontrato", "CT-77", "CT-77"},
        {"bolcedcnpjcpf", "12.345.678/0001-90", "12.345.678/0001-90"},
        {"bolcedmuncod", "9990001", "9990001"},
        {"bolcedcep", "01310-100", "01310-100"},
        {"bolcedrua", "rua um", "RUA UM"},
        {"bolcedbai", "centro", "CENTRO"},
        {"boljuros", "2,5", "2.5000"},
        {"bolmulta", "0,33", "0.3300"},
        {"boldiasprot", "5", "5"},
        {"bolconv", "123456", "123456"},
        {"boldbase", "07/10/1997", "1997-10-07"},
        {"bolsacaval", "AVALISTA", "AVALISTA"},
        {"bollocalpag", "PAGAVEL EM QUALQUER BANCO", "PAGAVEL EM QUALQUER BANCO"},
        {"bolnn", "000123", "000123"},
        {"bolnumarq", "42", "42"},
        {"bolcart", "109", "109"},
        {"bolcodigoempresa", "EMP1", "EMP1"},
        {"bol_arq_logo", "/srv/logo.bmp", "/srv/logo.bmp"},
        {"bol_esp_doc", "DM", "DM"},
        {"bolsacnomeavalista", "SACADOR", "SACADOR"},
        {"bolsaccnpjcpf", "123.456.789-09", "123.456.789-09"},
        {"bolsacmuncod", "9990001", "9990001"},
        {"bolsaccep", "11010-000", "11010-000"},
        {"bolsacrua", "rua dois", "RUA DOIS"},
        {"bolsacbai", "porto", "PORTO"},
        {"bollin1", "NAO RECEBER APOS VENCIMENTO", "NAO RECEBER APOS VENCIMENTO"},
        {"bollin2", "L2", "L2"},
        {"bollin3", "L3", "L3"},
        {"bollin4", "L4", "L4"},
        {"bollin5", "L5", "L5"},
        {"bollin6", "L6", "L6"},
        {"bol_exibe_mens_padrao", "Não", "N"},
        {"bol_cnab_modalidade", "01", "01"},
        {"bol_cnab_cadas_titulo_banco", "1", "1"},
        {"bol_cnab_ocorrencia", "01", "01"},
        {"bol_cnab_instrucao_1", "06", "06"},
        {"bol_cnab_instrucao_2", "07", "07"},
        {"bolclientid", "cliente-id", "cliente-id"},
        {"bolclientsecret", "s3gr3d0", "s3gr3d0"},
        {"bolscope", "cobranca.boletos", "cobranca.boletos"},
        {"bolkeyuser", "chave-usuario", "chave-usuario"},
        {"boldir", "/srv/remessa", "/srv/remessa"},
        {"boldircertificadoapi", "/srv/cert.pem", "/srv/cert.pem"},
        {"boldirchaveprivadaapi", "/srv/chave.pem", "/srv/chave.pem"},
        {"bolchavepix", "pix@empresa", "pix@empresa"},
        {"bolindicadorpix", "Sim", "S"},
        {"bolambiente", "Homologação", "H"},
        {"bolusaws", "Não", "N"},
        {"bolusaocor09", "Sim", "S"},
        {"boldiasbaixa", "2", "2"},
        {"bollancajuros", "Sim", "S"},
        {"bollancvlliq", "Não", "N"},
        {"bollancaiof", "Sim", "S"},
        {"bol_email_smtp", "smtp.empresa", "smtp.empresa"},
        {"bol_email_porta_smtp", "587", "587"},
        {"bol_email_usuario", "cobranca", "cobranca"},
        {"bol_email_nome", "Cobranca", "Cobranca"},
        {"bol_email_senha", "senha9", "senha9"},
        {"bol_email_usa_ssl", "Não", "N"},
        {"bol_email_usa_aut", "Sim", "S"},
        {"bol_email_titulo", "Seu boleto", "Seu boleto"},
        {"bol_email_text", "Segue o boleto.", "Segue o boleto."},
    };

    TFormBoleto &f = AbreBoleto();
    Clica(f.tbNovo);
    for (const Coluna &c : colunas) {
        SCOPED_TRACE(c.coluna);
        QWidget *w = f.ControleColuna(QString::fromLatin1(c.coluna));
        ASSERT_NE(w, nullptr);
        const QString texto = QString::fromUtf8(c.digitado);
        if (auto *combo = qobject_cast<TDBComboBox *>(w)) {
            const int i = combo->findText(texto);
            ASSERT_GE(i, 0);
            combo->SetFocus();
            // Setting the index from code does not emit activated, which Qt reserves for a choice
            // made by the user. The signal is therefore emitted by hand, so that the control
            // handles the new index as a user's choice.
            combo->QComboBox::setCurrentIndex(i);
            Q_EMIT combo->activated(i);
        } else if (auto *memo = qobject_cast<TDBMemo *>(w)) {
            memo->SetFocus();
            TypeText(memo, texto);
        } else {
            Digita(qobject_cast<TDBEdit *>(w), texto);
        }
    }
    f.DBEditBolDes->SetFocus();
    // The name was not typed: it is looked up from municipality code 9990001, which the seed calls
    // VILA BOLETO.
    EXPECT_EQ(f.EditCedMunDes->Text(), QStringLiteral("VILA BOLETO"));
    // The secrets: bullets on screen, the text while the button is held.
    for (auto [edit, botao] : {std::pair{f.DBEditClientSecret, f.SbMostraSecret},
                               std::pair{f.DBEditEmailSenha, f.SbMostraSenha}}) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_NE(edit->displayText(), edit->text());
        // Pressed and released are emitted separately to have a moment in which the button is
        // held. A whole click would already have hidden the text again before the check.
        Q_EMIT botao->pressed();
        EXPECT_EQ(edit->displayText(), edit->text());
        Q_EMIT botao->released();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
    for (int i = 0; i < f.PageControl2->PageCount(); ++i) {
        f.PageControl2->SetActivePageIndex(i);
        Imagem(f, QStringLiteral("FormBoleto_%1.png").arg(i + 1));
    }
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    const int codigo = f.QueryCadastro->FieldByName(QStringLiteral("bolcod")).AsInteger();
    // A column name cannot be a bound parameter, so it is placed in the statement text; the names
    // come from the table above. The cast to text lets numbers, dates and strings be compared in
    // the same way.
    const auto gravado = [codigo](const char *coluna) {
        return Valor(QStringLiteral("select %1::text from boleto where bolcod = :0")
                         .arg(QString::fromLatin1(coluna)),
                     Variant(codigo));
    };
    // Keeps each field as the form's query shows it after the save. The reload is compared with
    // these texts and not with the stored ones, since the query may format a number or date
    // differently from the database's own cast.
    QHash<QString, QString> mostrados;
    for (const Coluna &c : colunas) {
        EXPECT_EQ(gravado(c.coluna), QString::fromUtf8(c.gravado)) << c.coluna;
        mostrados.insert(QString::fromLatin1(c.coluna),
                         f.QueryCadastro->FieldByName(QString::fromLatin1(c.coluna)).AsString());
    }

    // The columns without a control are kept by a later save; the reload shows every value.
    ExecutaSQL(QStringLiteral("update boleto set bolaceite = 'N', bolrespnome = 'RESPONSAVEL', "
                              "bol_usa_rateio_boleto = 'S' where bolcod = :0"),
               Variant(codigo));
    // The update above went round the form, whose record still holds the old values. Reading it
    // again brings in the new ones before the next edit starts.
    AbreRegistro(f, codigo);
    for (const Coluna &c : colunas)
        EXPECT_EQ(f.QueryCadastro->FieldByName(QString::fromLatin1(c.coluna)).AsString(),
                  mostrados.value(QString::fromLatin1(c.coluna)))
            << c.coluna;
    // The reverse of the conversion on saving: the stored "H" must be shown again as its caption.
    EXPECT_EQ(qobject_cast<TDBComboBox *>(f.ControleColuna(QStringLiteral("bolambiente")))->Text(),
              QStringLiteral("Homologação"));
    Clica(f.tbAlterar);
    Digita(f.DBEditBolDes, QStringLiteral("COBRANCA REVISTA"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCadastro->State(), dsBrowse);
    // Only the description was edited, so the three columns set by SQL must come through
    // untouched. The client secret is read as well, to show that the real text and not its bullets
    // is what a later save keeps.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', boldes, bolaceite, bolrespnome, "
                                   "bol_usa_rateio_boleto, bolclientsecret) from boleto where "
                                   "bolcod = :0"),
                    Variant(codigo)),
              QStringLiteral("COBRANCA REVISTA|N|RESPONSAVEL|S|s3gr3d0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
