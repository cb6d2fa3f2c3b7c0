// The configuration screen on a company of its own: values changed on several pages saved and
// found again, the entry panels of the default client's collection types and of the terminals
// driven as a user does, the range check of the CPF percentage, and the ruler's e-mail test
// against a local SMTP listener.
#include "ShellTestSupport.h"

#include "core/forms/PrivilegiosTela.h"
#include "core/grids/PainelGRID.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMConf.h"
#include "shell/FormConf.h"
#include "testsupport/TestServers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRadioButton>

namespace {

// Gives a test company 5001 with known settings, two price books and one collection type, and a
// data module whose owner is dono. Tests open the screen with Abre, work its controls, and then
// read the tables with Valor and Conta, so that a value left in a dataset without being stored
// does not pass as saved.
class FormConfTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Rows that hold another table's code go before the rows they name: pdv.pdv carries a cash
        // register and a client, confclipadraotc a collection type. The configuration tables are
        // emptied whole, which lets tests count rows without a filter, while lp, tc, cx and cli
        // lose just the codes from 5000 up.
        for (const char *sql :
             {"delete from pdv.pdv", "delete from pdv.conf", "delete from confreguacob",
              "delete from confclipadraolp", "delete from confclipadraotc",
              "delete from confclipadrao", "delete from esi", "delete from impressora",
              "delete from lp where lpcod >= 5000", "delete from tc where tccod >= 5000",
              "delete from cx where cxcod >= 5000", "delete from cli where cliparcod >= 5000"})
            Outro().Execute(QString::fromLatin1(sql));
        ShellTest::SetUp();
        InsereEmpresa(5001, QStringLiteral("EMPRESA CONF"));
        // Hour, minute and second all differ, and two have a leading zero, so a swapped or badly
        // padded part shows up in the lists. The two 'N' flags give the first test one value to
        // flip and one to find unchanged.
        Outro().Execute(QStringLiteral(
            "update conf set confhorarioinireceberfv = '13:05:09', conf_ordem_map = 2, "
            "conf_parcferiado = 'N', conf_parcdiasemana = 'N' where confempparcod = 5001"));
        // The higher code is inserted first, so finding 5001 as the default price book later
        // proves a choice by lowest code and not by insertion order.
        Outro().Execute(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values "
                                       "(5002, 'LIVRO SUL', 'RS'), (5001, 'LIVRO NORTE', 'PA')"));
        Outro().Execute(QStringLiteral("insert into tc (tccod, tcdes, tccom) values "
                                       "(5001, 'BOLETO CONF', 'S')"));
        DefineEmpresaSessao(5001);
        Sessao.Login = LoginSuporte;
        dono = new QObject;
        // No variable keeps the module; it is reached through DMConf and released when TearDown
        // deletes dono.
        new TDMConf(&dbvux(), dono);
    }

    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave the form open with its row in edit or
        // insert. The pending change is cancelled before the form is deleted, and a query that was
        // never opened is left alone.
        if (FormConf) {
            if (DMConf && DMConf->QueryConf->State() != dsBrowse &&
                DMConf->QueryConf->State() != dsInactive)
                DMConf->QueryConf->Cancel();
            delete FormConf.data();
        }
        // Comes after the form, whose controls work on the module's queries.
        delete dono;
        ShellTest::TearDown();
    }

    // The opening scope named formconf lives until this method returns, so it covers both the
    // creation and the showing of the form. The result is also kept in the global FormConf, which
    // Fecha and TearDown use.
    TFormConf *Abre()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formconf"));
        FormConf = CreateForm<TFormConf>();
        FormConf->Show();
        return FormConf;
    }

    void Fecha()
    {
        FormConf->Close();
        // Closing leaves the deletion pending, so it is delivered here by hand. The ASSERT below
        // leaves just this helper when it fails, not the test that called it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(FormConf.isNull());
    }

    // Selects the page by its caption, so the caller does not depend on page order. An unknown
    // caption records a failure and leaves the active page as it was.
    static void Pagina(TFormConf *f, const QString &caption)
    {
        for (int i = 0; i < f->PageControl1->PageCount(); ++i)
            if (f->PageControl1->Pages(i)->Caption() == caption) {
                f->PageControl1->SetActivePageIndex(i);
                return;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }

    // Into the box, as a user clicks and types.
    static void Digita(TEdit *edit, const QString &texto)
    {
        // Taking the focus makes the previous box run its leaving check, which may look up a code
        // or ask a question, before a character is typed. An answer to such a question must
        // therefore be queued before the call. Clear then removes text that loading a row put in
        // the box, so the typing does not add to it.
        edit->SetFocus();
        edit->Clear();
        TypeText(edit, texto);
    }

    template <class T> static T *Controle(TFormConf *f, const QString &nome)
    {
        // Searches the form's whole tree by object name and type, which reaches controls that have
        // no member of their own. A wrong name or type records a failure and returns null;
        // PortasSoAceitamDigitos stops on that with its own ASSERT.
        T *controle = f->findChild<T *>(nome);
        EXPECT_NE(controle, nullptr) << nome.toStdString();
        return controle;
    }

    QObject *dono = nullptr;
};

// Follows one set of changes through four stages: shown from the table, altered in edit state,
// saved by a single Gravar, and shown again by a new form. A second save without edits sits
// between the last two.
TEST_F(FormConfTest, AlteraVariasPaginasGravaEReabre)
{
    // The terminal's cash register and default client.
    for (const char *sql :
         {"insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (5007, 5001, 'CAIXA 7', 'A')",
          "insert into par (parcod, pardes) values (5003, 'CLIENTE BALCAO')",
          "insert into cli (cliparcod) values (5003)"})
        Outro().Execute(QString::fromLatin1(sql));
    TFormConf *f = Abre();
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("CONFIGURAÇÕES[v23.12.01.01]"));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Configurações do Sistema")));
    // Pages 0 and 18 are selected by index further down, so adding or moving a page affects those
    // calls as well as this count.
    EXPECT_EQ(f->PageControl1->PageCount(), 20);
    // Only altering: no insert or delete, whatever the rights.
    EXPECT_FALSE(f->tbNovo->Enabled());
    EXPECT_FALSE(f->tbExcluir->Enabled());
    EXPECT_TRUE(f->tbAlterar->Enabled());
    // The stored hour 13:05:09 in the start lists, the map order as its position.
    EXPECT_EQ(f->ComboHoraIni->Text(), QStringLiteral("13"));
    EXPECT_EQ(f->ComboMinIni->Text(), QStringLiteral("05"));
    EXPECT_EQ(f->ComboSegIni->Text(), QStringLiteral("09"));
    EXPECT_EQ(f->ComboOrdemMap->ItemIndex(), 1);
    EXPECT_FALSE(f->ComboOrdemMap->isEnabled());
    // Passwords are never shown.
    EXPECT_EQ(Controle<TDBEdit>(f, QStringLiteral("DBEdit_conf_regua_email_senha"))->echoMode(),
              QLineEdit::Password);
    EXPECT_EQ(f->EditPdvPass->echoMode(), QLineEdit::Password);

    f->tbAlterar->Click();
    TDMConf *dm = f->DM();
    ASSERT_EQ(dm->QueryConf->State(), dsEdit);
    // No point-of-sale settings yet: a row is being inserted for the company.
    EXPECT_EQ(dm->QueryPDV->State(), dsInsert);
    EXPECT_TRUE(f->ComboOrdemMap->isEnabled());
    EXPECT_TRUE(f->EditDias->isEnabled());

    // Configurações: one check box, one column.
    Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_parcdiasemana"))->click();
    // Configurações 3: the coupled check boxes.
    Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_permite_agrup_cob_dist"))->click();
    // The click was on the other box, conf_permite_agrup_cob_dist; this column has to follow
    // without being touched itself.
    EXPECT_EQ(dm->QueryConf->FieldByName(QStringLiteral("conf_agrup_doc_baixa")).AsString(),
              QStringLiteral("S"));
    // Força de Vendas: a radio group and the two "always pending" columns apart.
    Controle<TDBRadioGroup>(f, QStringLiteral("DBRadioGroup_confcondicaocortepvfv"))
        ->Buttons(2)
        ->click();
    // The twin column conf_fv_sempre_pendente is left alone on purpose: it must still read N after
    // the save.
    Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_b2b_sempre_pendente"))->click();
    // In these lists the position equals the number shown, so items 18, 30 and 0 are saved as
    // 18:30:00.
    f->ComboHoraFim->SetItemIndex(18);
    f->ComboMinFim->SetItemIndex(30);
    f->ComboSegFim->SetItemIndex(0);
    // The column counts from one and the list from zero: the stored 2 was shown as item 1, and
    // item 0 is saved as 1.
    f->ComboOrdemMap->SetItemIndex(0);
    // Notas Fiscais - Saída: the invoice remark memo.
    f->MemoObsNF->SetText(QStringLiteral("Mercadoria conferida na entrega."));
    // Configurações: a box.
    dm->QueryConf->FieldByName(QStringLiteral("confdirinst"))
        .SetAsString(QStringLiteral("/opt/orv"));
    // PDV: a check box of the point-of-sale settings and a terminal.
    Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_pdvusatef"))->click();
    f->EditPdvNum->SetText(QStringLiteral("01"));
    f->EditPdvDes->SetText(QStringLiteral("CAIXA FRENTE"));
    f->EditPdvCx->SetText(QStringLiteral("5007"));
    f->EditPdvCli->SetText(QStringLiteral("5003"));
    f->EditPdvIP->SetText(QStringLiteral("10.0.0.5"));
    f->EditPdvPass->SetText(QStringLiteral("segredo"));
    // Called directly instead of pressing Enter, so this test covers storing the terminal; the
    // keyboard path is covered by PaineisDeCobrancasETerminaisComoUsuario.
    f->PainelPDV->Confirmar();
    EXPECT_TRUE(f->EditPdvNum->Text().isEmpty());
    // Regua de cobrança: 30 days entered twice keeps one row with the last message.
    for (const char *mensagem : {"Primeiro aviso", "Aviso de 30 dias"}) {
        f->EditDias->SetText(QStringLiteral("30"));
        f->EditMensagem->SetText(QLatin1String(mensagem));
        f->EditSMS->SetText(QStringLiteral("SMS 30"));
        f->ConfirmaRegua();
    }
    // Cliente Padrão: a collection type.
    f->EditTipoCob->SetText(QStringLiteral("5001"));
    f->EditSeqTC->SetText(QStringLiteral("1"));
    f->PainelTC->Confirmar();
    EXPECT_EQ(dm->QConfCliPadraoTC->RecordCount(), 1);

    // Two pages as the user sees them.
    f->resize(1000, 700);
    f->PageControl1->SetActivePageIndex(0);
    // The images are for looking at; no check compares them.
    f->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/FormConf1.png"));
    f->PageControl1->SetActivePageIndex(18);
    f->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/FormConf2.png"));

    // This one call must store the company row, the point-of-sale settings, the terminal, the
    // reminder row, the collection type and the default price book. The checks that follow look
    // for them in their own tables.
    ASSERT_TRUE(f->Gravar());
    EXPECT_EQ(dm->QueryConf->State(), dsBrowse);
    // The letters follow the column order: S for the clicked conf_parcdiasemana, N for the
    // untouched conf_parcferiado, S and S for the coupled pair, R for the third radio button, S
    // for the clicked b2b column and N for its twin. A null in one column would make the whole
    // concatenation null, so that fails too.
    const QString linha =
        QStringLiteral("select conf_parcdiasemana || conf_parcferiado || "
                       "conf_agrup_doc_baixa || conf_permite_agrup_cob_dist || "
                       "confcondicaocortepvfv || conf_b2b_sempre_pendente || "
                       "conf_fv_sempre_pendente from conf where confempparcod = 5001");
    EXPECT_EQ(Valor(linha).AsString(), QStringLiteral("SNSSRSN"));
    EXPECT_EQ(Valor(QStringLiteral("select confhorarioinireceberfv || ' ' || "
                                   "confhorariofimreceberfv || ' ' || conf_ordem_map || ' ' || "
                                   "confdirinst from conf where confempparcod = 5001"))
                  .AsString(),
              QStringLiteral("13:05:09 18:30:00 1 /opt/orv"));
    EXPECT_EQ(
        Valor(QStringLiteral("select confmensnf from conf where confempparcod = 5001")).AsString(),
        QStringLiteral("Mercadoria conferida na entrega."));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from confreguacob where "
                                   "confreguacob_empparcod = 5001")),
              1);
    EXPECT_EQ(Valor(QStringLiteral("select confreguacob_mensagem from confreguacob where "
                                   "confreguacob_dias = 30"))
                  .AsString(),
              QStringLiteral("Aviso de 30 dias"));
    EXPECT_EQ(Valor(QStringLiteral("select conf_pdvusatef from pdv.conf where "
                                   "conf_pdvempparcod = 5001"))
                  .AsString(),
              QStringLiteral("S"));
    EXPECT_EQ(Valor(QStringLiteral("select pdvdes || '/' || pdvcxcod || '/' || pdvpass from "
                                   "pdv.pdv where pdvlojacod = 5001 and pdvnum = '01'"))
                  .AsString(),
              QStringLiteral("CAIXA FRENTE/5007/segredo"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from confclipadraotc where ccptctccod = 5001")),
              1);
    // The default client's price book: the lowest book, with that book's state.
    EXPECT_EQ(Valor(QStringLiteral("select ccplplpcod || ccplpuf from confclipadraolp where "
                                   "ccplpempparcod = 5001"))
                  .AsString(),
              QStringLiteral("5001PA"));

    // Saving again without changes writes nothing twice and leaves the memo alone.
    Outro().Execute(QStringLiteral("update conf set confmensnf = 'outro posto' "
                                   "where confempparcod = 5001"));
    // The row was just changed behind the open screen, which still comes from the first save. As
    // the memo is not edited this time, Gravar must keep 'outro posto' and not write its earlier
    // text back.
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Gravar());
    // SetUp emptied these tables, so a count of 1 without a filter means the second save inserted
    // no duplicate.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from confreguacob")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pdv.pdv")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pdv.conf")), 1);
    EXPECT_EQ(
        Valor(QStringLiteral("select confmensnf from conf where confempparcod = 5001")).AsString(),
        QStringLiteral("outro posto"));
    // The start time is shown in three separate lists; saving twice must put it together again
    // with its leading zeros.
    EXPECT_EQ(Valor(QStringLiteral("select confhorarioinireceberfv from conf "
                                   "where confempparcod = 5001"))
                  .AsString(),
              QStringLiteral("13:05:09"));

    // Reopened, the screen shows what was saved.
    Fecha();
    // Fecha destroyed the previous form, so f and any control or data module pointer taken from it
    // must be fetched again.
    f = Abre();
    EXPECT_TRUE(
        Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_parcdiasemana"))->Checked());
    EXPECT_FALSE(
        Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_parcferiado"))->Checked());
    EXPECT_TRUE(Controle<TDBCheckBox>(f, QStringLiteral("DBCheckBox_conf_pdvusatef"))->Checked());
    EXPECT_EQ(Controle<TDBRadioGroup>(f, QStringLiteral("DBRadioGroup_confcondicaocortepvfv"))
                  ->ItemIndex(),
              2);
    EXPECT_EQ(f->MemoObsNF->Text(), QStringLiteral("outro posto"));
    EXPECT_EQ(f->ComboHoraFim->Text(), QStringLiteral("18"));
    EXPECT_EQ(f->ComboMinFim->Text(), QStringLiteral("30"));
    EXPECT_EQ(f->ComboOrdemMap->ItemIndex(), 0);
    // The screen shows the description of book 5001, which the save chose and no step of this test
    // typed.
    EXPECT_EQ(Controle<TEdit>(f, QStringLiteral("EditDes_ccplplpcod"))->Text(),
              QStringLiteral("LIVRO NORTE"));
    EXPECT_EQ(f->DM()->QueryConfReguaCob->RecordCount(), 1);
    EXPECT_EQ(f->DM()->QueryPDVi->RecordCount(), 1);
}

// The ports, kept as text, take digits only: "80a80" typed is 8080.
TEST_F(FormConfTest, PortasSoAceitamDigitos)
{
    TFormConf *f = Abre();
    f->tbAlterar->Click();
    for (const char *coluna : {"confwebporta", "conf_jasper_porta", "conf_regua_porta"}) {
        SCOPED_TRACE(coluna);
        auto *edit = Controle<TDBEdit>(f, QStringLiteral("DBEdit_") + QLatin1String(coluna));
        ASSERT_NE(edit, nullptr);
        // Climbs from the box through its parents until one of them is a page, and activates that
        // page. A box on a hidden page could not take the focus, and the typing needs it.
        for (QWidget *w = edit; w; w = w->parentWidget())
            for (int i = 0; i < f->PageControl1->PageCount(); ++i)
                if (f->PageControl1->Pages(i) == w)
                    f->PageControl1->SetActivePageIndex(i);
        edit->SetFocus();
        // With the stored port selected, the first digit typed replaces it instead of being added
        // to it.
        edit->selectAll();
        TypeText(edit, QStringLiteral("80a80"));
        EXPECT_EQ(edit->Text(), QStringLiteral("8080"));
    }
    // Drops the typed ports and takes the row out of edit, so nothing of this test is stored.
    f->DM()->QueryConf->Cancel();
}

// The two entry panels as a user works them: a code typed and Enter in the last box adds a row,
// a key already in the grid asks what to do (alter loads the row, delete removes it, cancel
// empties the boxes), a double click brings a row back; the terminal's password only ever in
// its masked box.
TEST_F(FormConfTest, PaineisDeCobrancasETerminaisComoUsuario)
{
    // Type 5002 starts in the grid and terminal 01 exists, so both panels have a key to collide
    // with. Type 5003 has tccom 'N', which makes it a code that exists but cannot be used in
    // sales. The register and the client are inserted before the terminal that names them.
    for (const char *sql :
         {"insert into tc (tccod, tcdes, tccom) values (5002, 'CARTEIRA CONF', 'S'), "
          "(5003, 'SO COMPRAS', 'N')",
          "insert into confclipadraotc (ccptctccod, ccptcseq) values (5002, 1)",
          "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (5001, 5001, 'CAIXA CONF', "
          "'A')",
          "insert into par (parcod, pardes) values (5003, 'CLIENTE BALCAO')",
          "insert into cli (cliparcod) values (5003)",
          "insert into pdv.pdv (pdvlojacod, pdvnum, pdvdes, pdvcxcod, pdvclipadrao, pdvusu, "
          "pdvpass) values (5001, '01', 'CAIXA FRENTE', 5001, 5003, 'pdv', 'segredo')"})
        Outro().Execute(QString::fromLatin1(sql));
    TFormConf *f = Abre();
    // A widget reports having the focus just while its window is active, and this test relies on
    // hasFocus throughout.
    MostraAtivo(*f);
    TDMConf *dm = f->DM();
    TQuery *tipos = dm->QConfCliPadraoTC;
    TQuery *terminais = dm->QueryPDVi;
    // Entry boxes and their list buttons wait for "&Alterar".
    EXPECT_FALSE(f->EditTipoCob->isEnabled());
    EXPECT_FALSE(f->EditPdvNum->isEnabled());
    EXPECT_FALSE(f->bbPdvCx->isEnabled());
    f->tbAlterar->Click();
    ASSERT_EQ(dm->QueryConf->State(), dsEdit);
    EXPECT_TRUE(f->EditTipoCob->isEnabled());
    EXPECT_TRUE(f->bbPdvCli->isEnabled());

    // --- collection types
    Pagina(f, QStringLiteral("Cliente Padrão"));
    Digita(f->EditTipoCob, QStringLiteral("5001"));
    // Leaving the code box is what looks the type up and fills in its description.
    f->EditSeqTC->SetFocus();
    EXPECT_EQ(f->EditTipoCobDes->Text(), QStringLiteral("BOLETO CONF"));
    TypeText(f->EditSeqTC, QStringLiteral("2"));
    // Enter in the last box confirms the panel: the seeded 5002 and the new 5001 make two rows,
    // and the boxes are emptied for the next entry.
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(vistas.isEmpty());
    EXPECT_EQ(tipos->RecordCount(), 2);
    EXPECT_EQ(tipos->Lookup(QStringLiteral("ccptctccod"), 5001, QStringLiteral("tcdes")).AsString(),
              QStringLiteral("BOLETO CONF"));
    EXPECT_TRUE(f->EditTipoCob->Text().isEmpty());
    EXPECT_TRUE(f->EditTipoCobDes->Text().isEmpty());
    EXPECT_TRUE(f->EditSeqTC->Text().isEmpty());
    EXPECT_TRUE(f->EditTipoCob->hasFocus());

    // A type already in the grid: "Alterar" loads it, Enter writes the new sequence into it.
    EsperaMensagem(mrYes);
    // In this question mrYes means "Alterar", mrNo "Excluir" and mrCancel "Cancelar". The answer
    // is queued first because the dialog opens inside the SetFocus below, when the box holding
    // 5002 is left.
    Digita(f->EditTipoCob, QStringLiteral("5002"));
    f->EditSeqTC->SetFocus();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(
        vistas[0].Texto.endsWith(QStringLiteral("Registro já existente. O que deseja fazer?")));
    EXPECT_EQ(f->EditSeqTC->Text(), QStringLiteral("1"));
    EXPECT_EQ(f->EditTipoCobDes->Text(), QStringLiteral("CARTEIRA CONF"));
    Digita(f->EditSeqTC, QStringLiteral("3"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    // Still two rows: Enter updated the loaded row and did not insert a second 5002.
    EXPECT_EQ(tipos->RecordCount(), 2);
    EXPECT_EQ(
        tipos->Lookup(QStringLiteral("ccptctccod"), 5002, QStringLiteral("ccptcseq")).AsInteger(),
        3);

    // A double click on a row brings its type back; "Excluir" and the confirmation remove it.
    vistas.clear();
    ASSERT_TRUE(tipos->Locate(QStringLiteral("ccptctccod"), 5001));
    // The answers are used in the order they are queued: mrNo chooses "Excluir" in the first
    // question and mrYes confirms the removal in the second. The double click acts on the current
    // row, hence the Locate before it.
    EsperaMensagem(mrNo);
    EsperaMensagem(mrYes);
    f->GridTC->DblClick();
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_TRUE(vistas[1].Texto.endsWith(QStringLiteral("Tem certeza que deseja excluir?")));
    EXPECT_EQ(tipos->RecordCount(), 1);
    EXPECT_TRUE(f->EditTipoCob->Text().isEmpty());

    // Enter with no type: refused, the type's box takes the focus.
    vistas.clear();
    Digita(f->EditSeqTC, QStringLiteral("4"));
    EsperaMensagem();
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(QStringLiteral("Informe o valor do campo : Tipo Cobr.")));
    EXPECT_TRUE(f->EditTipoCob->hasFocus());
    // A code that is no type usable in sales: leaving it opens the list of types; the user
    // closes it and stays on the code.
    for (const char *codigo : {"5999", "5003"}) {
        // 5999 is in no row at all, while 5003 exists but is not for sales; both must be treated
        // alike.
        SCOPED_TRACE(codigo);
        vistas.clear();
        Digita(f->EditTipoCob, QLatin1String(codigo));
        dialogs.AnswerForm(QStringLiteral("TFormL"), mrCancel);
        // The list opens during this call, and cancelling it must send the focus back to the code,
        // with the text kept for correction.
        f->EditSeqTC->SetFocus();
        EXPECT_TRUE(f->EditTipoCob->hasFocus());
        EXPECT_EQ(f->EditTipoCob->Text(), QLatin1String(codigo));
        EXPECT_TRUE(f->EditTipoCobDes->Text().isEmpty());
        // Confirmed all the same, it is refused rather than saved against no type.
        EsperaMensagem();
        f->PainelTC->Confirmar();
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].Texto.endsWith(QStringLiteral("Tipo de cobrança não encontrado: ") +
                                             QLatin1String(codigo)));
        // The refusal comes before a row is added, so the grid keeps its single row and the query
        // is not left inserting.
        EXPECT_EQ(tipos->RecordCount(), 1);
        EXPECT_EQ(tipos->State(), dsBrowse);
    }
    // Leaving the type's box with 5003 still in it would open the list again with no answer
    // queued, so it is emptied before the page changes.
    f->EditTipoCob->Clear();
    f->EditSeqTC->Clear();

    // --- terminals
    Pagina(f, QStringLiteral("PDV"));
    // No grid column for the password.
    for (int i = 0; i < f->GridPDV->Columns().Count(); ++i)
        EXPECT_NE(f->GridPDV->Columns()[i]->FieldName(), QStringLiteral("pdvpass"));
    // A double click and "Alterar": the terminal in the boxes, its password masked.
    vistas.clear();
    EsperaMensagem(mrYes);
    f->GridPDV->DblClick();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(f->EditPdvNum->Text(), QStringLiteral("01"));
    EXPECT_EQ(f->EditPdvDes->Text(), QStringLiteral("CAIXA FRENTE"));
    EXPECT_EQ(f->EditPdvCx->Text(), QStringLiteral("5001"));
    EXPECT_EQ(f->EditPdvCli->Text(), QStringLiteral("5003"));
    EXPECT_EQ(f->EditPdvPass->Text(), QStringLiteral("segredo"));
    EXPECT_EQ(f->EditPdvPass->echoMode(), QLineEdit::Password);
    Digita(f->EditPdvDes, QStringLiteral("CAIXA FUNDOS"));
    // The password is the terminal panel's last box, where Enter confirms. It is entered without
    // typing, so the stored "segredo" must come through the alteration unchanged.
    f->EditPdvPass->SetFocus();
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(terminais->RecordCount(), 1);
    EXPECT_EQ(terminais->FieldByName(QStringLiteral("pdvdes")).AsString(),
              QStringLiteral("CAIXA FUNDOS"));
    EXPECT_EQ(terminais->FieldByName(QStringLiteral("pdvpass")).AsString(),
              QStringLiteral("segredo"));
    EXPECT_TRUE(f->EditPdvPass->Text().isEmpty());
    // The focus returns to the first box after confirming, which is where the loop below expects
    // to start.
    EXPECT_TRUE(f->EditPdvNum->hasFocus());

    // A new terminal typed box after box, Enter moving on and, in the password, confirming;
    // the cash register and the client are looked up on the way.
    vistas.clear();
    const QList<QPair<TEdit *, QString>> caixas = {
        {f->EditPdvNum, QStringLiteral("02")},       {f->EditPdvDes, QStringLiteral("CAIXA 2")},
        {f->EditPdvCx, QStringLiteral("5001")},      {f->EditPdvCli, QStringLiteral("5003")},
        {f->EditPdvIP, QStringLiteral("127.0.0.2")}, {f->EditPdvDB, QStringLiteral("pdv2")},
        {f->EditPdvPorta, QStringLiteral("5433")},   {f->EditPdvUsu, QStringLiteral("caixa2")},
        {f->EditPdvPass, QStringLiteral("outra")}};
    // The list follows the order in which Enter moves through the boxes, and the focus is checked
    // before typing so that a skipped box is reported by name. The ninth Enter, in the password,
    // adds the terminal.
    for (const auto &[caixa, texto] : caixas) {
        EXPECT_TRUE(caixa->hasFocus()) << caixa->objectName().toStdString();
        TypeText(caixa, texto);
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
    }
    // No message means that terminal number 02 was free and that register 5001 and client 5003
    // were found.
    EXPECT_TRUE(vistas.isEmpty());
    EXPECT_EQ(terminais->RecordCount(), 2);
    EXPECT_TRUE(f->EditPdvNum->hasFocus());
    f->resize(1000, 700);
    f->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/FormConfPDV.png"));

    // Leaving the number of a terminal in the grid: "Cancelar" empties the boxes, "Excluir"
    // removes it.
    EsperaMensagem(mrCancel);
    // Typing the number asks nothing yet. The question comes when the next Digita moves to the
    // description, and its queued mrCancel empties the number box.
    Digita(f->EditPdvNum, QStringLiteral("02"));
    Digita(f->EditPdvDes, QStringLiteral("OUTRO NOME"));
    EXPECT_TRUE(f->EditPdvNum->Text().isEmpty());
    EsperaMensagem(mrNo);
    EsperaMensagem(mrYes);
    Digita(f->EditPdvNum, QStringLiteral("01"));
    // Leaving the number 01 takes the two queued answers, "Excluir" and then its confirmation, so
    // just terminal 02 remains.
    f->EditPdvDes->SetFocus();
    EXPECT_EQ(terminais->RecordCount(), 1);
    // One question for 02 and two for 01; the loop over the boxes added none since the list was
    // last cleared.
    EXPECT_EQ(vistas.size(), 3);

    ASSERT_TRUE(f->Gravar());
    // Type 5001 was added and removed again within the same edit, so just 5002 with its new
    // sequence 3 reaches the table.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(ccptctccod || '/' || ccptcseq, ',') "
                                   "from confclipadraotc"))
                  .AsString(),
              QStringLiteral("5002/3"));
    // concat_ws leaves out null values, so a column that was not saved would shorten the text and
    // fail the comparison. The removed terminal 01 must be gone from the table as well.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(concat_ws('/', pdvnum, pdvdes, pdvcxcod, "
                                   "pdvclipadrao, pdvip, pdvdb, pdvporta, pdvusu, pdvpass), ',') "
                                   "from pdv.pdv where pdvlojacod = 5001"))
                  .AsString(),
              QStringLiteral("02/CAIXA 2/5001/5003/127.0.0.2/pdv2/5433/caixa2/outra"));
}

TEST_F(FormConfTest, PercentualDeFaturamentoCPFForaDaFaixaRecusado)
{
    struct Caso
    {
        double Valor;
        bool Aceito;
    };
    // The accepted value comes last because it is stored: the refused cases expect the column
    // still at 0. The value 100 itself is accepted, so the upper limit belongs to the range.
    for (const Caso &caso : {Caso{100.5, false}, Caso{-1, false}, Caso{100, true}}) {
        SCOPED_TRACE(caso.Valor);
        TFormConf *f = Abre();
        f->PageControl1->SetActivePageIndex(5);
        f->tbAlterar->Click();
        f->DM()->QueryConf->FieldByName(QStringLiteral("conf_perc_fat_cpf")).SetAsFloat(caso.Valor);
        if (!caso.Aceito)
            EsperaMensagem();
        EXPECT_EQ(f->Gravar(), caso.Aceito);
        if (caso.Aceito) {
            EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select conf_perc_fat_cpf from conf where "
                                                  "confempparcod = 5001"))
                                 .AsFloat(),
                             100);
        } else {
            ASSERT_EQ(vistas.size(), 1);
            EXPECT_TRUE(vistas[0].Texto.contains(
                QStringLiteral("percentual de limite de faturamento para CPF")));
            EXPECT_TRUE(vistas[0].Texto.contains(caso.Valor > 0 ? QStringLiteral("100,00")
                                                                : QStringLiteral("0,00")));
            // Nothing saved, the row still in edit on the page of the box.
            EXPECT_EQ(f->DM()->QueryConf->State(), dsEdit);
            EXPECT_EQ(f->PageControl1->ActivePage()->Caption(), QStringLiteral("Configurações"));
            EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select conf_perc_fat_cpf from conf where "
                                                  "confempparcod = 5001"))
                                 .AsFloat(),
                             0);
            // Takes the refused row out of edit before the form is closed, and the message list is
            // emptied so that the next case can again expect exactly one.
            f->DM()->QueryConf->Cancel();
            vistas.clear();
        }
        Fecha();
    }
}

TEST_F(FormConfTest, TestarEmailPeloServidorLocal)
{
    // Held by pointer so that the test can destroy the listener halfway and repeat the click with
    // nobody answering.
    auto servidor = std::make_unique<TTestSmtpServer>();
    servidor->OfferAuth = true;
    ASSERT_TRUE(servidor->Listen());
    // Read after Listen, when the port is known, and stored as text because the column keeps it
    // that way.
    const quint16 porta = servidor->Port();
    Outro().Execute(
        QStringLiteral("update conf set conf_regua_host = '127.0.0.1', conf_regua_porta = :0, "
                       "conf_regua_email = 'cobranca@empresa.com.br', conf_regua_from = "
                       "'financeiro@empresa.com.br', conf_regua_assunto = 'Financeiro', "
                       "conf_regua_ssl = 'N', conf_regua_tsl = 'N', conf_regua_email_senha = "
                       ":1 where confempparcod = 5001"),
        VarArrayOf(
            {Variant(QString::number(porta)), Variant(QString::fromLatin1(servidor->Password))}));
    // The test e-mail takes its text from this reminder row; the sentence is looked for in the
    // message the listener receives.
    Outro().Execute(QStringLiteral("insert into confreguacob (confreguacob_empparcod, "
                                   "confreguacob_dias, confreguacob_mensagem) values "
                                   "(5001, 5, 'Seu boleto vence em 5 dias.')"));
    servidor->User = "cobranca@empresa.com.br";
    TFormConf *f = Abre();

    QStringList erros;
    // Collects the errors that reach the application's handler. The first click must add none, and
    // the second adds the connection failure.
    Application().OnException = [&erros](QObject *, const Exception &e) { erros << e.Message(); };
    EsperaMensagem();
    f->btTestar->Click();
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(
        QStringLiteral("E-mail de teste enviado para cobranca@empresa.com.br.")));
    // The sender comes from conf_regua_from, while the login and the recipient are
    // conf_regua_email. The two addresses differ so that a mix-up between them is noticed.
    EXPECT_EQ(servidor->MailFrom, QByteArray("<financeiro@empresa.com.br>"));
    EXPECT_EQ(servidor->Recipients, QList<QByteArray>{"<cobranca@empresa.com.br>"});
    EXPECT_TRUE(servidor->AuthPlain.contains("cobranca@empresa.com.br"));
    EXPECT_TRUE(servidor->Message.contains("Seu boleto vence em 5 dias."));
    EXPECT_TRUE(servidor->Message.contains("Disposition-Notification-To: "));
    // The text of conf_regua_assunto appears as the sender's display name, in front of the
    // address.
    EXPECT_TRUE(servidor->Message.contains("\"Financeiro\" <financeiro@empresa.com.br>"));

    // The listener is gone: the failure reaches the application's handler, no success.
    servidor.reset();
    // Removes the success message of the first click. No answer is queued for the second one,
    // since no dialog is expected.
    vistas.clear();
    f->btTestar->Click();
    EXPECT_EQ(erros.size(), 1);
    EXPECT_FALSE(erros.value(0).isEmpty());
    EXPECT_TRUE(vistas.isEmpty());
}

} // namespace
