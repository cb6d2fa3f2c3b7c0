// The service-note screen's dialogs and commands as a user works them: the search (status boxes,
// client and number filters, typing on a column, the choice shown in the screen), the inclusion
// of goods invoices (only those a note may take; the ones already on the list in green; added,
// saved, removed and freed), the draft print, the tax-authority dialog and the NFS-e sender.
#include "invoicing/service_notes/FormPVServBusca.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "NotaServicoTestSupport.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/FormL.h"
#include "core/listings/SQLListagem.h"
#include "invoicing/service_notes/FormPVServ.h"
#include "invoicing/service_notes/FormPVServIncluirNF.h"
#include "invoicing/service_notes/FormPVServSefaz.h"
#include "invoicing/service_notes/GravacaoNotaServico.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "shell/ConexaoDados.h"
#include "shell/RegistroTelas.h"
#include "testsupport/VisualizadorTeste.h"

#include <QFile>
#include <QTemporaryDir>

using namespace faturamento_teste;

// Named apart from the screen test's helpers (the test programs may be built as one unit).
namespace dialogos_nota_servico {

// SetUp's inserts repeat this number as a literal, so the two must be changed together.
constexpr int OutroCliente = 7741; // "ANA PAULA"

// Base of the tests below. Its helpers write notes and invoices straight into the tables, so a
// test can start from states that would take the screen many steps. Answers to dialogs are queued
// before the click that opens them, because the click does not return until the dialog is closed.
class FormPVServDialogosTest : public TelaFaturamentoTest
{
protected:
    // Typed on the control's page, brought forward first.
    static void Digita(QWidget *controle, const QString &texto)
    {
        MostraPaginasDe(controle);
        // The qualified name is needed: this function hides the base's Digita, and an unqualified
        // call would recurse without end.
        TelaFaturamentoTest::Digita(controle, texto);
    }

    // The registers are inserted with "on conflict do nothing", so running this before each test
    // is harmless. The links of all goods invoices are cleared because the tests give their notes
    // fixed codes, and an old link to such a code would show up as a reference.
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        PreparaCadastrosServico(Cliente);
        for (const char *sql :
             {"insert into par (parcod, pardes, parfan) values (7741, 'ANA PAULA', 'ANINHA') on "
              "conflict do nothing",
              "insert into cli (cliparcod) values (7741) on conflict do nothing",
              "insert into tc (tccod, tcdes, tctdoc) values (7731, 'CARTEIRA SERVICOS', 'DH') on "
              "conflict do nothing",
              "update nf set nfservcod = null"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The search's column and direction live outside the dialog, so a test that moves to
        // another column would otherwise hand its choice to the next one.
        ColunaBuscaAtual = 0;
        OrdemDecrescenteBusca = false;
    }

    // Closing comes before the base's TearDown, while the fixture is still whole. A test that ends
    // with a note half typed must have queued the answer to the question about saving, since it is
    // this Close that asks it.
    void TearDown() override
    {
        // every test opens a screen of its own
        if (FormPVServ)
            FormPVServ->Close();
        // Widgets released with deleteLater are destroyed only when this event is delivered;
        // sending it here ends the screen's life before the base takes down what it may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TelaFaturamentoTest::TearDown();
    }

    // Returns the object behind the global pointer, the same one TearDown closes, so a test must
    // not keep the reference beyond its own end.
    TFormPVServ &AbreTela() { return Abre(QStringLiteral("formpvserv"), FormPVServ); }

    // A note of the company as stored by the screen.
    static void NotaServico(int servcod, const char *sta, int cliente, int nfnum = 0)
    {
        // Stores a header alone, under the operation Saida and with total 100: no item, no
        // instalment and no electronic row. A test that needs those inserts them itself. A number
        // left at 0 becomes NULL through nullif, as in a note not yet numbered.
        ExecutaSQL(QStringLiteral("insert into serv (servcod, servempparcod, servsta, "
                                  "servcliparcod, servopnfcod, servvltotal, servnfnum, "
                                  "servcadhorario) values (:0, :1, :2, :3, :4, 100, nullif(:5, "
                                  "0), now())"),
                   VarArrayOf({servcod, Empresa, QString::fromLatin1(sta), cliente, Saida, nfnum}));
    }

    // An authorised NF-e of the client unless the protocols say otherwise.
    static int NotaAutorizada(int numero, int cliente = Cliente, const char *status = "FT",
                              const char *protocolo = "135260000000001",
                              const char *inutilizacao = "", const char *denegacao = "")
    {
        // Issued now() and with value 250; the new nfcod is returned because the links and the
        // dialog's lists work with that code and not with the number.
        const int nf = Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                           "nfsta, nfdtemi, nfvl) values (:0, :1, :2, '1', :3, :4, now(), 250) "
                           "returning nfcod"),
            VarArrayOf({Empresa, cliente, numero, Venda, QString::fromLatin1(status)}));
        // The upsert makes the electronic row hold exactly the protocols passed, even if one
        // already exists for the invoice, and nullif turns an empty text into NULL. The key is
        // "5226" followed by the number padded to 40 digits, so 601 gives 44 characters ending in
        // 601 and each number has a key of its own.
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave, nfe_infprot_nprot, "
                                  "nfe_infinut_nprot, nfe_infdeneg_nprot) values (:0, :1, "
                                  "nullif(:2, ''), nullif(:3, ''), nullif(:4, '')) on conflict "
                                  "(nfenfcod) do update set nfechave = excluded.nfechave, "
                                  "nfe_infprot_nprot = excluded.nfe_infprot_nprot, "
                                  "nfe_infinut_nprot = excluded.nfe_infinut_nprot, "
                                  "nfe_infdeneg_nprot = excluded.nfe_infdeneg_nprot"),
                   VarArrayOf({nf, QStringLiteral("5226%1").arg(numero, 40, 10, QLatin1Char('0')),
                               QString::fromLatin1(protocolo), QString::fromLatin1(inutilizacao),
                               QString::fromLatin1(denegacao)}));
        return nf;
    }

    // Reads the column in the query's own order, so comparisons with it check the sorting too. An
    // inactive query gives an empty list. The cursor is left at the end, which is why callers use
    // Locate before reading a field.
    static QStringList Valores(TQuery &q, const char *campo)
    {
        QStringList r;
        if (!q.Active())
            return r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QString::fromLatin1(campo)).AsString();
        return r;
    }

    // Selecting the index is followed by a direct call of the enter handler, the step that tells
    // the search which column the keys typed next belong to. An unknown name records a failure but
    // lets the test go on.
    static void Coluna(TFormPVServBusca &f, const char *campo)
    {
        for (int i = 0; i < f.DBGridB->Columns().Count(); ++i)
            if (f.DBGridB->Columns()[i]->FieldName() == QLatin1String(campo)) {
                f.DBGridB->SetSelectedIndex(i);
                f.DBGridBColEnter(f.DBGridB);
                return;
            }
        ADD_FAILURE() << "sem coluna " << campo;
    }

    // Hands the keys to the grid's handler one by one, so "ana" is three calls, each adding to
    // what was typed before.
    static void DigitaNaGrade(TFormPVServBusca &f, const QString &teclas)
    {
        for (QChar c : teclas) {
            QChar k = c;
            f.DBGridBKeyPress(f.DBGridB, k);
        }
    }

    // The client, operation, cost centre and account of a new note, one 60,00 service and one
    // instalment, typed as the clerk does.
    void DigitaCampos(TFormPVServ &t, int operacao)
    {
        // The order is the clerk's: each Digita moves the focus, and leaving a code is what runs
        // its lookup. The client therefore comes first, and the service code is left before its
        // value is needed.
        Digita(t.EditCliCod, QString::number(Cliente));
        Digita(t.EditOpnfCod, QString::number(operacao));
        Digita(t.EditCentroCustoCod, QString::number(CentroCusto));
        Digita(t.EditContaCod, QString::number(Conta));
        Digita(t.EditServCod, QString::number(ServicoA));
        Digita(t.EditQtde, QStringLiteral("1"));
        // No value is typed: leaving the service code has already brought the catalogue's 60,00.
        // Return in this field is what puts the line among the items.
        t.EditValor->setFocus();
        QTest::keyClick(t.EditValor, Qt::Key_Return);
        Digita(t.EditNumParc, QStringLiteral("1"));
        Digita(t.EditCobCod, QString::number(Carteira));
        Digita(t.EditDtVenc, QStringLiteral("10/01/2027"));
        // Return in the due date adds the instalment, in the same way as Return in the value adds
        // the item.
        QTest::keyClick(t.EditDtVenc, Qt::Key_Return);
    }

    // A code filter typed and left.
    static void Sai(TEdit *e, const QString &texto)
    {
        // Setting the text does not run the exit handler, so it is called by hand when there is
        // one. An empty text takes the filter away.
        e->SetText(texto);
        if (e->OnExit)
            e->OnExit(e);
    }
};

// Four notes cover the three statuses and two clients. Their codes are chosen for the typing step:
// 312 contains 12 but does not start with it, so a search for text anywhere in the code would be
// caught.
TEST_F(FormPVServDialogosTest, BuscaPorStatusClienteNumeroEDigitacao)
{
    NotaServico(12, "AA", Cliente, 501);
    NotaServico(120, "SA", Cliente, 502);
    NotaServico(312, "FT", Cliente, 503);
    NotaServico(7, "AA", OutroCliente);
    ExecutaSQL(QStringLiteral("insert into nfeserv (nfeservservcod, nfeserv_infprot_nprot) "
                              "values (312, '135260000000312')"));

    TFormPVServBusca f;
    f.Show();
    TQuery &q = *f.QueryLoc;
    // "Aberto" ticked at first
    EXPECT_EQ(Valores(q, "servcod"), (QStringList{QStringLiteral("12"), QStringLiteral("7")}));
    // Valores left the cursor past the last row, so the note is located again before its fields
    // are read.
    ASSERT_TRUE(q.Locate(QStringLiteral("servcod"), 12));
    EXPECT_EQ(q.FieldByName(QStringLiteral("servsta")).AsString(), QStringLiteral("ABERTO"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("opnf")).AsString(),
              QStringLiteral("SE-%1-NF").arg(Saida));

    // The ticked boxes for open, billed and "SA", and the codes expected in the order of the list.
    struct Caso
    {
        bool ap, ft, sa;
        QStringList notas;
    };
    // With no box ticked the list is empty, not complete. The last case also fixes the order: 312,
    // 120, 12, 7 is descending by number, whereas descending as text would put 7 first.
    for (const Caso &c :
         {Caso{false, false, false, {}}, Caso{false, false, true, {QStringLiteral("120")}},
          Caso{false, true, false, {QStringLiteral("312")}},
          Caso{true,
               true,
               true,
               {QStringLiteral("312"), QStringLiteral("120"), QStringLiteral("12"),
                QStringLiteral("7")}}}) {
        f.cbAP->SetChecked(c.ap);
        f.cbFT->SetChecked(c.ft);
        f.cbSA->SetChecked(c.sa);
        // Ticking by code is followed by an explicit search, so each case is judged on a fresh
        // list.
        f.Selecionar();
        EXPECT_EQ(Valores(q, "servcod"), c.notas) << c.ap << c.ft << c.sa;
    }
    // row colours: authorised green whatever its status, billed grey, open black, entry green
    struct Cor
    {
        const char *sta, *protocolo;
        TColor cor;
    };
    for (const Cor &c : {Cor{"FATURADO", "135", clGreen}, Cor{"FATURADO", "", clGray},
                         Cor{"ABERTO", "", clBlack}, Cor{"ENTRADA", "", clGreen}})
        EXPECT_EQ(
            TFormPVServBusca::CorNota(QString::fromLatin1(c.sta), QString::fromLatin1(c.protocolo)),
            c.cor)
            << c.sta << c.protocolo;

    // the client and number filters
    Sai(f.EditDev, QString::number(OutroCliente));
    EXPECT_EQ(f.EditDevDes->Text(), QStringLiteral("ANA PAULA"));
    EXPECT_EQ(Valores(q, "servcod"), QStringList{QStringLiteral("7")});
    // Each filter is emptied before the next is tried, otherwise client 7741 and number 502 would
    // be combined and find nothing.
    Sai(f.EditDev, QString());
    Sai(f.EditNota, QStringLiteral("502"));
    EXPECT_EQ(Valores(q, "servcod"), QStringList{QStringLiteral("120")});
    Sai(f.EditNota, QString());
    // All three boxes are still ticked from the last case of the loop, so without filters the four
    // notes return.
    EXPECT_EQ(Valores(q, "servcod").size(), 4);

    // typing: the codes starting with 12, the clients whose name holds "ana"
    DigitaNaGrade(f, QStringLiteral("12"));
    // 312 stays out although it contains "12": on the code column the typed text must be at the
    // beginning.
    EXPECT_EQ(Valores(q, "servcod"), (QStringList{QStringLiteral("120"), QStringLiteral("12")}));
    // Character 8 is Backspace. Two are sent for the two digits typed, so the search text is empty
    // before the column changes and "12" is not carried over to the client's name.
    QChar volta(8);
    f.DBGridBKeyPress(f.DBGridB, volta);
    f.DBGridBKeyPress(f.DBGridB, volta);
    Coluna(f, "cliente");
    // Typed in small letters against a name stored as "ANA PAULA", so the match must ignore case.
    DigitaNaGrade(f, QStringLiteral("ana"));
    EXPECT_EQ(Valores(q, "servcod"), QStringList{QStringLiteral("7")});
    EXPECT_FALSE(q.SQL().Text().contains(QString::number(Empresa))) << "a empresa vai como valor";
}

// Note 13 alone has an item, so finding one record in the items afterwards proves that the whole
// chosen note was loaded and not just its code.
TEST_F(FormPVServDialogosTest, BuscarNaTelaMostraNotaEscolhida)
{
    NotaServico(12, "AA", Cliente);
    NotaServico(13, "AA", Cliente);
    ExecutaSQL(QStringLiteral("insert into servi (serviservempparcod, serviservcod, "
                              "serviproservcod, serviqtde, servivltotal) values (:0, 13, :1, 1, "
                              "100)"),
               VarArrayOf({Empresa, ServicoA}));
    TFormPVServ &t = AbreTela();
    // Runs while the search is open inside the click below. The cast relies on the class name
    // given here, which is what the answer is matched to.
    dialogs.AnswerForm("TFormPVServBusca", [](TForm &f) {
        auto &busca = static_cast<TFormPVServBusca &>(f);
        Grava(busca, QStringLiteral("FormPVServBusca.png"));
        EXPECT_TRUE(busca.QueryLoc->Locate(QStringLiteral("servcod"), 13));
        // The double click chooses the current row, so the Locate before it decides which note
        // reaches the screen.
        busca.DBGridBDblClick(busca.DBGridB);
        return mrOk;
    });
    Clica(t.tbBuscar);
    EXPECT_EQ(t.EditCodigo->Text(), QStringLiteral("13"));
    EXPECT_EQ(t.QServ->FieldByName(QStringLiteral("servcod")).AsInteger(), 13);
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    EXPECT_TRUE(t.tbAlterar->Enabled());
    // Esc: nothing chosen, the note stays
    dialogs.AnswerForm("TFormPVServBusca", [](TForm &f) {
        auto &busca = static_cast<TFormPVServBusca &>(f);
        // Character 27 is Esc. It goes through the grid's key handler, which must leave
        // Selecionado false; the screen then has no choice to load and keeps note 13.
        QChar esc(27);
        busca.DBGridBKeyPress(busca.DBGridB, esc);
        EXPECT_FALSE(busca.Selecionado);
        return mrCancel;
    });
    Clica(t.tbBuscar);
    EXPECT_EQ(t.EditCodigo->Text(), QStringLiteral("13"));
}

// Eight invoices are written and two may be listed: 601, which is free, and 602, which is already
// on the screen's list. Each of the others breaks exactly one condition, so a condition lost from
// the query shows up as one extra number.
TEST_F(FormPVServDialogosTest, InclusaoListaSoNotasQueANotaPodeReferenciar)
{
    const int livre = NotaAutorizada(601);
    const int naLista = NotaAutorizada(602);
    const int deOutraNota = NotaAutorizada(603);
    NotaServico(50, "AA", Cliente);
    // Linked in the database to note 50 and absent from the list passed to the dialog, so it
    // counts as taken, even though both notes belong to the same client.
    ExecutaSQL(QStringLiteral("update nf set nfservcod = 50 where nfcod = :0"), deOutraNota);
    NotaAutorizada(604, Cliente, "FT", "135", "", "301"); // denied
    NotaAutorizada(605, Cliente, "FT", "135", "999", ""); // voided
    NotaAutorizada(606, Cliente, "FT", "");               // never authorised
    NotaAutorizada(607, Cliente, "EX");                   // cancelled
    NotaAutorizada(608, OutroCliente);                    // another client's

    TFormPVServIncluirNF f;
    f.CliParCod = Cliente;
    // The dialog receives the screen's list as text, invoice codes separated by commas. It cannot
    // learn of 602 from the database, because nothing has been saved yet.
    f.NotasReferenciadas = QStringLiteral("0,%1").arg(naLista);
    f.Show();
    EXPECT_EQ(f.EditCliParDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    TQuery &q = *f.QueryNFIncluir;
    EXPECT_EQ(Valores(q, "nfnum"), (QStringList{QStringLiteral("601"), QStringLiteral("602")}));
    // Both invoices are listed, so the flag is what tells them apart: "S" for the one already on
    // the list, "N" for the free one.
    ASSERT_TRUE(q.Locate(QStringLiteral("nfcod"), naLista));
    EXPECT_EQ(q.FieldByName(QStringLiteral("jaselecionada")).AsString(), QStringLiteral("S"));
    ASSERT_TRUE(q.Locate(QStringLiteral("nfcod"), livre));
    EXPECT_EQ(q.FieldByName(QStringLiteral("jaselecionada")).AsString(), QStringLiteral("N"));
    // the number range and the date
    f.EditNFIni->SetText(QStringLiteral("602"));
    // Just the lower end of the range is filled, so it reads as "602 or above" and an empty upper
    // end sets no limit.
    f.bbSelecionarClick(nullptr);
    EXPECT_EQ(Valores(q, "nfnum"), QStringList{QStringLiteral("602")});
    f.EditNFIni->Clear();
    // The invoices were issued now(), so a period from ten to five days ago must leave both out.
    f.DTPIni->SetDate(QDate::currentDate().addDays(-10));
    f.DTPFim->SetDate(QDate::currentDate().addDays(-5));
    f.bbSelecionarClick(nullptr);
    EXPECT_EQ(Valores(q, "nfnum"), QStringList());
    // The dates stay as they are; the box alone switches them off and brings both invoices back.
    f.cbQualquerData->SetChecked(true);
    f.bbSelecionarClick(nullptr);
    EXPECT_EQ(Valores(q, "nfnum").size(), 2);

    // Esc asks; No keeps the dialog, Yes closes without confirming
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    // The same key is sent twice with different answers. After No the dialog must still be
    // visible, otherwise the second key would have nothing to act on.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.Confirmado);
}

// Added through the dialog, saved (the link written), removed and saved again (freed).
TEST_F(FormPVServDialogosTest, NotaAdicionadaGravadaERemovidaELiberada)
{
    // Both are free and belong to the client that DigitaCampos types, so the dialog offers them
    // both.
    const int nf1 = NotaAutorizada(611);
    const int nf2 = NotaAutorizada(612);
    TFormPVServ &t = AbreTela();
    // Queued before the new note is started and used up by the inclusion button, which refuses
    // while no client is typed because the dialog lists one client's invoices.
    Responde(QStringLiteral("Selecione o Cliente"));
    Clica(t.tbNovo);
    t.bbIncluirNotas->Click();

    DigitaCampos(t, Saida);

    // both marked; confirmed
    dialogs.AnswerForm("TFormPVServIncluirNF", [](TForm &f) {
        auto &d = static_cast<TFormPVServIncluirNF &>(f);
        // InverterMarcacao toggles the mark of the current row, so the dataset is walked and each
        // row is toggled once; a second toggle would unmark it.
        for (d.QueryNFIncluir->First(); !d.QueryNFIncluir->Eof(); d.QueryNFIncluir->Next())
            d.GridMarcacao->InverterMarcacao();
        Grava(d, QStringLiteral("FormPVServIncluirNF.png"));
        d.bbIncluir->Click();
        return mrOk;
    });
    t.bbIncluirNotas->Click();
    EXPECT_EQ(Valores(*t.QueryNF, "nfnum"),
              (QStringList{QStringLiteral("611"), QStringLiteral("612")}));
    // opened again: the two on the list are listed in green, none added twice
    dialogs.AnswerForm("TFormPVServIncluirNF", [](TForm &f) {
        auto &d = static_cast<TFormPVServIncluirNF &>(f);
        EXPECT_EQ(Valores(*d.QueryNFIncluir, "jaselecionada"),
                  (QStringList{QStringLiteral("S"), QStringLiteral("S")}));
        // One invoice already on the list is marked again and included. The count checked
        // afterwards stays 2, so the screen must recognise it by itself.
        d.QueryNFIncluir->First();
        d.GridMarcacao->InverterMarcacao();
        d.bbIncluir->Click();
        return mrOk;
    });
    t.bbIncluirNotas->Click();
    EXPECT_EQ(t.QueryNF->RecordCount(), 2);
    MostraPaginasDe(t.DBGridNotas);
    Grava(t, QStringLiteral("FormPVServNotas.png"));
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    const int codigo = t.EditCodigo->Text().toInt();
    ASSERT_GT(codigo, 0);
    // Returns the code of the note an invoice points to, with NULL turned into 0 so that a free
    // invoice can be compared as a number.
    auto referencia = [](int nf) {
        return Inteiro(QStringLiteral("select coalesce(nfservcod, 0) from nf where nfcod = :0"),
                       nf);
    };
    // The link appears only with the save: until then both invoices were on the screen's list and
    // free in the database.
    EXPECT_EQ(referencia(nf1), codigo);
    EXPECT_EQ(referencia(nf2), codigo);
    EXPECT_EQ(t.QueryNF->RecordCount(), 2);

    // removed (No first keeps it), saved: freed
    Clica(t.tbAlterar);
    // The double click removes the current row, so the cursor is placed first. The question names
    // the invoice by its number, 611, not by the nfcod used to find it.
    ASSERT_TRUE(t.QueryNF->Locate(QStringLiteral("nfcod"), nf1));
    Responde(QStringLiteral("Tem certeza que deseja remover a nota: 611?"), mrNo);
    t.DBGridNotasDblClick(t.DBGridNotas);
    EXPECT_EQ(t.QueryNF->RecordCount(), 2);
    // Located again because the refused removal may have left the cursor elsewhere.
    ASSERT_TRUE(t.QueryNF->Locate(QStringLiteral("nfcod"), nf1));
    Responde(QStringLiteral("Tem certeza que deseja remover a nota: 611?"), mrYes);
    t.DBGridNotasDblClick(t.DBGridNotas);
    EXPECT_EQ(t.QueryNF->RecordCount(), 1);
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    // The save has to compare the new list with the old one: the invoice dropped from it is freed
    // and the one kept still points to the same note.
    EXPECT_EQ(referencia(nf1), 0);
    EXPECT_EQ(referencia(nf2), codigo);
}

// A save that fails (the invoice taken by another note meanwhile) writes nothing and keeps
// everything typed on the screen, to be saved again once the cause is gone.
TEST_F(FormPVServDialogosTest, GravacaoRecusadaMantemOQueFoiDigitado)
{
    // Included in the normal way while it is free, so the dialog has no reason to refuse it and
    // the conflict is met only on saving.
    const int nf = NotaAutorizada(621);
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    DigitaCampos(t, Saida);
    Digita(t.MemoObs, QStringLiteral("MANTIDA"));
    dialogs.AnswerForm("TFormPVServIncluirNF", [](TForm &f) {
        auto &d = static_cast<TFormPVServIncluirNF &>(f);
        d.QueryNFIncluir->First();
        d.GridMarcacao->InverterMarcacao();
        d.bbIncluir->Click();
        return mrOk;
    });
    t.bbIncluirNotas->Click();
    ASSERT_EQ(t.QueryNF->RecordCount(), 1);
    // The competing note is written directly, after the invoice is on the list and before the
    // save, which reproduces another user saving first. The save must check the invoice again in
    // the database and not rely on what the dialog showed.
    NotaServico(7795, "AA", Cliente);
    ExecutaSQL(QStringLiteral("update nf set nfservcod = 7795 where nfcod = :0"), nf);

    Responde(QStringLiteral("Nota fiscal já referenciada em outra nota de serviço: 621"));
    Clica(t.tbGravar);
    // Apart from 7795 there is no note at all, so not even the header survived the refusal. The
    // count holds because this test stores no other note before this point.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv where servcod <> 7795")), 0);
    // The save button still being enabled shows that the screen stayed in editing; the counts
    // below show that items, instalments and invoices were not reloaded from the database.
    EXPECT_TRUE(t.tbGravar->Enabled());
    EXPECT_EQ(t.QServi->RecordCount(), 1);
    EXPECT_EQ(t.QServPlpg->RecordCount(), 1);
    EXPECT_EQ(t.QueryNF->RecordCount(), 1);
    EXPECT_EQ(t.MemoObs->Text(), QStringLiteral("MANTIDA"));
    EXPECT_EQ(t.EditCliCod->Text(), QString::number(Cliente));

    // Frees the invoice so that the very same content can be saved. Nothing is typed again between
    // the two clicks.
    ExecutaSQL(QStringLiteral("update nf set nfservcod = null where nfcod = :0"), nf);
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    const int codigo = t.EditCodigo->Text().toInt();
    EXPECT_EQ(Inteiro(QStringLiteral("select coalesce(nfservcod, 0) from nf where nfcod = :0"), nf),
              codigo);
    // The observation is checked in the stored row because it had already been typed when the
    // first save failed, and a flag lost there would leave it unwritten.
    EXPECT_EQ(Texto(QStringLiteral("select servobs from serv where servcod = :0"), codigo),
              QStringLiteral("MANTIDA"));
}

// Note 21 is used throughout: first for the draft print and its two refusals, then for the
// tax-authority dialog, and last for the sender, which is tried with replaced hooks and then with
// its own start.
TEST_F(FormPVServDialogosTest, RascunhoEnvioEEnviadorNFSe)
{
    NotaServico(21, "AA", Cliente);
    TFormPVServ &t = AbreTela();
    // outside the Federal District: the other states' sender
    EXPECT_EQ(t.tbNFse40->Caption(), QStringLiteral("NFSe"));
    {
        // Records viewer starts instead of running them. It lives in this block alone, so the
        // sender's start further down is recorded by an object of its own.
        TVisualizadorTeste visualizador({QStringLiteral("ov_rascunho_nfserv_2vias")});
        Responde(QStringLiteral("Busque uma Nota de Serviço!"));
        Clica(t.ToolButton5);
        t.CarregaNota(21);
        Clica(t.tbAlterar);
        // Printing reads the stored note, so while it is being edited the print is refused.
        // Loading the note again drops the editing, and the next click prints.
        Responde(QStringLiteral("É necessário gravar os dados antes de imprimir."));
        Clica(t.ToolButton5);
        // Checked after both refusals, so that neither the missing note nor the one being edited
        // reached the viewer.
        EXPECT_TRUE(visualizador.Iniciados.isEmpty());
        t.CarregaNota(21); // editing given up
        Clica(t.ToolButton5);
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        const QString linha = visualizador.Iniciados[0].join(u' ');
        EXPECT_TRUE(linha.contains(QStringLiteral("ov_rascunho_nfserv_2vias")))
            << linha.toStdString();
        EXPECT_TRUE(linha.contains(QStringLiteral("P_SERVCOD=21"))) << linha.toStdString();
    }

    // "NFe": the note's tax-authority dialog, for the note shown
    int codigoDialogo = 0;
    // The callback copies the code out because the dialog exists only during the click. The
    // variable starts at 0, so 21 afterwards also proves that the dialog was opened.
    dialogs.AnswerForm("FormPVServSefaz", [&](TForm &f) {
        auto &d = static_cast<TFormPVServSefaz &>(f);
        codigoDialogo = d.CodigoServico;
        EXPECT_EQ(d.Caption(), QStringLiteral("NF - e"));
        return mrCancel;
    });
    Clica(t.tbEnviar);
    EXPECT_EQ(codigoDialogo, 21);

    // twice: started once; not installed: the notice, not silence
    QStringList iniciados;
    // Executar sets this flag and EmExecucao reads it, so the second click finds the program
    // running and starts nothing. The hooks hold references to these local variables.
    bool rodando = false;
    TLancadorModulos lancador;
    lancador.EmExecucao = [&](const QString &) { return rodando; };
    lancador.Instalado = [](const QString &) { return true; };
    lancador.Executar = [&](const QString &programa) {
        iniciados << programa;
        rodando = true;
        return true;
    };
    DefineLancadorModulos(lancador);
    Clica(t.tbNFse40);
    Clica(t.tbNFse40);
    EXPECT_EQ(iniciados, QStringList{QStringLiteral("NFSe")});
    // Not running and not installed: the click must end in the notice, and the list of started
    // programs stays at one.
    lancador.EmExecucao = [](const QString &) { return false; };
    lancador.Instalado = [](const QString &) { return false; };
    DefineLancadorModulos(lancador);
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."));
    Clica(t.tbNFse40);
    EXPECT_EQ(iniciados.size(), 1);

    // started for real: the program beside ours, given the data source's alias, never its
    // password
    QTemporaryDir pasta;
    // The previous value is kept because the variable belongs to the whole test process. A null
    // array means it was not set, which differs from set but empty and decides how it is restored.
    const QByteArray casaAnterior = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());
    {
        // The inner block closes the file before the connection data is read, so its content is
        // complete on disk by then.
        QFile fonte(pasta.filePath(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(fonte.open(QIODevice::WriteOnly));
        fonte.write((QStringLiteral("[") + AliasBanco() +
                     QStringLiteral("]\nDatabase=d\nServername=h\nUID=u\nPassword=segredo\n"))
                        .toUtf8());
    }
    // Connection data read earlier is dropped, so that the alias file just written is the one
    // used. The same call further down, after the variable is restored, keeps this temporary
    // folder out of later tests.
    DescartaDadosConexao();
    // Emptied first, so Executar is left unset and the click takes the program's own way of
    // starting a module, which the recorder then catches.
    lancador = {};
    lancador.EmExecucao = [](const QString &) { return false; };
    lancador.Instalado = [](const QString &) { return true; };
    DefineLancadorModulos(lancador);
    {
        TVisualizadorTeste iniciador; // records the program started and its arguments
        Clica(t.tbNFse40);
        // The first entry is the program and the rest are its arguments. They must equal the
        // standard ones, and the password written in the file above must appear nowhere in the
        // line.
        ASSERT_EQ(iniciador.Iniciados.size(), 1);
        EXPECT_TRUE(iniciador.Iniciados[0][0].endsWith(QStringLiteral("/NFSe")))
            << iniciador.Iniciados[0][0].toStdString();
        EXPECT_EQ(iniciador.Iniciados[0].mid(1), ArgumentosModulo());
        EXPECT_FALSE(iniciador.Iniciados[0].join(u' ').contains(QStringLiteral("segredo")));
    }
    // Restored by unsetting when it was not set before; writing an empty value instead would leave
    // a variable that exists.
    if (casaAnterior.isNull())
        qunsetenv("ORVALEK_HOME");
    else
        qputenv("ORVALEK_HOME", casaAnterior);
    DescartaDadosConexao();
    DefineLancadorModulos({});
}

// In a company of the Federal District: the district's NFS-e sender and the service codes of
// the entry line, with their listings.
TEST_F(FormPVServDialogosTest, EmpresaDoDistritoFederal)
{
    // Reads the company's municipality before it is changed. 0 stands for NULL here, and the
    // restoring statement turns it back with nullif.
    const int municipio =
        Inteiro(QStringLiteral("select coalesce(parmuncod, 0) from par where parcod = 7001"));
    // Restores the municipality from a destructor, so it also happens when the test leaves early.
    // Without it the company would stay in the Federal District and change the sender and the
    // visible fields in other tests.
    struct TVolta
    {
        int municipio;
        ~TVolta()
        {
            ExecutaSQL(QStringLiteral("update par set parmuncod = nullif(:0, 0) where parcod = "
                                      "7001"),
                       municipio);
        }
    } volta{municipio};
    // The municipality row comes before the update that refers to it, and both must be in place
    // before the screen is opened, because the button's caption is checked right after.
    for (const char *sql :
         {"insert into mun (muncod, mundes, munufsigla) values (5300108, 'BRASILIA', 'DF') on "
          "conflict do nothing",
          "update par set parmuncod = 5300108 where parcod = 7001",
          "insert into cnae (cnaecod, cnaedes) values ('6201501', 'DESENVOLVIMENTO DE "
          "PROGRAMAS') on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormPVServ &t = AbreTela();
    EXPECT_EQ(t.tbNFse40->Caption(), QStringLiteral("NFSe DF"));
    MostraPaginasDe(t.EditCNAECod);
    EXPECT_TRUE(t.EditCNAECod->isVisible());
    EXPECT_TRUE(t.bbTribMun->isVisible());
    QString sql;
    // Asks the screen for the statement of its CNAE lookup without opening a listing. Texto runs
    // it without values, so the parameter is replaced by a literal, in a copy because replace
    // changes the string it is called on.
    t.RetornaSQLLookupServ(t.EditCNAECod, 1, sql);
    EXPECT_EQ(Texto(QString(sql).replace(QStringLiteral(":0"), QStringLiteral("'6201501'"))),
              QStringLiteral("6201501"));
    TLancadorModulos lancador;
    QStringList iniciados;
    lancador.EmExecucao = [](const QString &) { return false; };
    lancador.Instalado = [](const QString &) { return true; };
    lancador.Executar = [&](const QString &programa) {
        iniciados << programa;
        return true;
    };
    DefineLancadorModulos(lancador);
    Clica(t.tbNFse40);
    // Taken away as soon as the click is done: the hooks refer to a local list and must not
    // outlive the test.
    DefineLancadorModulos({});
    EXPECT_EQ(iniciados, QStringList{QStringLiteral("NFSeDF")});
}

// Billing from the screen: an entry saved is billed at once with its typed number; an outgoing
// note is billed after the question, numbered by its operation, with its title.
class FormPVServFaturaTest : public FormPVServDialogosTest
{
protected:
    void SetUp() override
    {
        FormPVServDialogosTest::SetUp();
        // The creation of the company's series runs only when its sequence is missing, since this
        // SetUp is repeated for each test.
        if (!Inteiro(QStringLiteral("select count(*) from pg_class where relname = 'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
        // With "GC" in place of "G" a billed note is not effectivated at once, so its title can be
        // examined. Cost centre and account are cleared so that the ones typed by DigitaCampos are
        // used; a test that wants the operation to bring them sets them again.
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC', opnfesp = 'SE', opnfcpr = 'S', "
                                  "opnf_cc_id = null, opnf_conta_id = null where opnfcod in (:0, "
                                  ":1)"),
                   VarArrayOf({Saida, Entrada}));
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
                   Empresa);
        // Leaves the outgoing operation's numbering at 100, so the first note billed under it
        // receives 101.
        Sequencia(Saida, 100);
    }

    // A note of one 60,00 service in one instalment typed under `operacao`.
    void DigitaNota(TFormPVServ &t, int operacao)
    {
        // Starts from a screen that is not editing, because the button for a new note comes first;
        // the note is left typed but not saved.
        Clica(t.tbNovo);
        DigitaCampos(t, operacao);
    }

    static void LimpaLinha(TFormPVServ &t)
    {
        // The focus goes to the value first, so the field being left runs its exit handler while
        // its text is still there. Emptying the code afterwards then runs none and asks nothing.
        t.EditValor->setFocus();
        for (TEdit *e : {t.EditServCod, t.EditServDes, t.EditQtde, t.EditValor})
            e->Clear();
    }

    // Puts status, number, series and instalment values into one text, such as "FT101/1:60.00". In
    // SQL a NULL makes the whole concatenation NULL, so a note without number, series or title
    // cannot match an expected text by accident.
    static QString Situacao(int servcod)
    {
        return Texto(QStringLiteral("select servsta || servnfnum || '/' || servnfserie || ':' || "
                                    "(select string_agg(cprpgv::text, ',') from cpr join cprpg "
                                    "on cprpgcprcod = cprcod and cprpgcprempparcod = "
                                    "cprempparcod where cprservcod = servcod) from serv where "
                                    "servcod = :0"),
                     servcod);
    }
};

// Freight, carrier, vehicle, worked area and hours typed on a new note, saved, shown again; an
// unknown carrier (or one that is no carrier) warns and clears.
TEST_F(FormPVServFaturaTest, FreteTransportadoraVeiculoAreaEHorasGravados)
{
    // The carrier needs both a person and a supplier of type 'TR'. The client used for the refusal
    // has a code that exists as a person, so the warning must come from the supplier's type and
    // not from an unknown code.
    for (const char *sql :
         {"insert into tforn (tforcod, tfordes) values ('TR', 'TRANSPORTADORA') on conflict do "
          "nothing",
          "insert into par (parcod, pardes) values (7751, 'TRANSPORTES RAPIDOS') on conflict do "
          "nothing",
          "insert into forn (forparcod, fortforcod) select 7751, 'TR' where not exists (select 1 "
          "from forn where forparcod = 7751)",
          "insert into vei (veicod, veides, veiplaca) values (7752, 'CAMINHAO BAU', 'ABC1D23') on "
          "conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormPVServ &t = AbreTela();
    DigitaNota(t, Saida);
    Responde(QStringLiteral("Transportadora não encontrada."));
    Digita(t.DBEditTranspCod, QString::number(Cliente));
    // Moving the focus is what checks the carrier, so the warning queued above is used here and
    // the field is empty afterwards.
    t.DBEditVeiCod->setFocus();
    EXPECT_EQ(t.DBEditTranspCod->Text(), QString());
    Digita(t.DBEditTranspCod, QStringLiteral("7751"));
    Digita(t.DBEditVeiCod, QStringLiteral("7752"));
    Digita(t.DBEdit7, QStringLiteral("12,5"));
    Digita(t.DBEdit8, QStringLiteral("3"));
    EXPECT_EQ(t.EditTranspDes->Text(), QStringLiteral("TRANSPORTES RAPIDOS"));
    EXPECT_EQ(t.EditVeiDes->Text(), QStringLiteral("CAMINHAO BAU"));
    // The options are counted from 0 and the index is not what is stored: the fourth one, index 3,
    // is saved as "9".
    t.DBRadioGroup1->SetItemIndex(3);
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    const int codigo = t.EditCodigo->Text().toInt();
    ASSERT_GT(codigo, 0);
    // Reads the row itself. The area typed as "12,5" is stored as 12.5, so the comma was taken as
    // the decimal sign and not as text.
    EXPECT_EQ(Texto(QStringLiteral("select servtipofrete || '|' || servtranspcod || '|' || "
                                   "servveicod || '|' || servareatrabalhada || '|' || "
                                   "servhoratrabalhada from serv where servcod = :0"),
                    codigo),
              QStringLiteral("9|7751|7752|12.5|3"));
    // After the save the screen shows the stored note, so "9" must be turned back into index 3 and
    // the vehicle's name looked up again. The disabled carrier field shows that editing has ended.
    EXPECT_EQ(t.DBRadioGroup1->ItemIndex(), 3);
    EXPECT_EQ(t.EditVeiDes->Text(), QStringLiteral("CAMINHAO BAU"));
    EXPECT_EQ(t.DBEdit7->Text(), QStringLiteral("12,5"));
    EXPECT_FALSE(t.DBEditTranspCod->isEnabled());
}

// The entry line: a service typed again asks what to do (alter loads it back, delete lowers
// the total, cancel clears the line); the line's extras reach the item and the saved row; the
// entry line's refusals in their order.
TEST_F(FormPVServFaturaTest, ServicoRepetidoEExtrasDaLinha)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7753, 'PRESTADOR UM') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) select 7753 where not exists (select "
                              "1 from forn where forparcod = 7753)"));
    TFormPVServ &t = AbreTela();
    DigitaNota(t, Saida); // service A: 60,00
    // CNAE, list item and municipal code only in the Federal District
    EXPECT_FALSE(t.EditCNAECod->isVisible());
    Digita(t.EditServCod, QString::number(ServicoB));
    Digita(t.EditQtde, QStringLiteral("2"));
    // Here the unit value is typed, not the total: 2 × 15 gives the item's 30,00, and with service
    // A's 60,00 the note reaches 90,00.
    Digita(t.EditVlVendaUnit, QStringLiteral("15"));
    Digita(t.EditServIObs, QStringLiteral("no local"));
    Digita(t.EditPrestCod, QStringLiteral("7753"));
    Digita(t.EditDtPrest, QStringLiteral("05/12/2026"));
    Digita(t.EditArea, QStringLiteral("40"));
    t.EditValor->setFocus();
    QTest::keyClick(t.EditValor, Qt::Key_Return);
    EXPECT_EQ(t.DBEditValor->Text(), QStringLiteral("90,00"));
    ASSERT_TRUE(t.QServi->Locate(QStringLiteral("serviproservcod"), ServicoB));
    EXPECT_EQ(t.QServi->FieldByName(QStringLiteral("servivltotal")).AsFloat(), 30);
    // Typed in small letters and expected in capitals, so the observation is converted on its way
    // to the item.
    EXPECT_EQ(t.QServi->FieldByName(QStringLiteral("serviobs")).AsString(),
              QStringLiteral("NO LOCAL"));

    // What the user answers, and what the entry line, the total and the item count must be
    // afterwards.
    struct Caso
    {
        QList<TModalResult> respostas; // Alterar = yes; Excluir = no, then the confirmation
        const char *qtde;              // the entry line after the answer
        const char *total;
        int itens;
    };
    // The cases run on the same note, so their order matters. Cancel and alter leave two items and
    // 90,00; the deletion comes last because it takes service B away and leaves 60,00.
    for (const Caso &c : {Caso{{mrCancel}, "", "90,00", 2}, Caso{{mrYes}, "2", "90,00", 2},
                          Caso{{mrNo, mrYes}, "", "60,00", 1}}) {
        Digita(t.EditServCod, QString::number(ServicoB));
        // The answers are used in the order queued: for the deletion, No to the first question
        // chooses it and Yes to the second confirms it.
        for (TModalResult r : c.respostas)
            dialogs.AnswerForm("TFormMens", r);
        // Leaving the code is what finds the repeated service and asks, so the answers must
        // already be queued.
        t.EditQtde->setFocus();
        EXPECT_EQ(t.EditQtde->Text(), QString::fromLatin1(c.qtde)) << c.respostas.size();
        EXPECT_EQ(t.DBEditValor->Text(), QString::fromLatin1(c.total)) << c.respostas.size();
        EXPECT_EQ(t.QServi->RecordCount(), c.itens) << c.respostas.size();
        // True only for the alter case, since the deletion's first answer is No. It checks that
        // value, provider and date came back from the item and then empties the line without
        // entering it, so the stored item remains for the next case.
        if (c.respostas.first() == mrYes) {
            EXPECT_EQ(t.EditValor->Text(), QStringLiteral("30,00"));
            EXPECT_EQ(t.EditPrestDes->Text(), QStringLiteral("PRESTADOR UM"));
            EXPECT_EQ(t.EditDtPrest->Text(), QStringLiteral("05/12/2026"));
            for (TEdit *e : {t.EditServCod, t.EditQtde, t.EditValor})
                e->Clear();
        }
    }

    // a double click on the item asks the same; Alterar loads it into the line
    ASSERT_TRUE(t.QServi->Locate(QStringLiteral("serviproservcod"), ServicoA));
    // The grid's handler is called directly for the current row. Service A is the one left after
    // the deletion, and Yes loads it into the line with its 60,00.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    t.DBGridServi->OnDblClick(t.DBGridServi);
    EXPECT_EQ(t.EditServCod->Text(), QString::number(ServicoA));
    EXPECT_EQ(t.EditValor->Text(), QStringLiteral("60,00"));

    // the line's refusals, in order
    struct Recusa
    {
        const char *servico, *valor, *qtde, *texto;
    };
    // Each case spoils one field and fills the others, so the message identifies the check that
    // spoke. A quantity of 0 counts as filled but is still refused.
    for (const Recusa &r : {Recusa{"", "10", "1", "Informe o Serviço."},
                            Recusa{"7712", "", "1", "Informe o valor Total do Serviço."},
                            Recusa{"7712", "10", "0", "A quantidade deve ser maior que zero!"}}) {
        t.EditValor->setFocus(); // the texts set below run no exit handler
        t.EditServCod->SetText(QString::fromLatin1(r.servico));
        // The description is set by hand because the lookup that normally fills it runs on leaving
        // the code, which does not happen here.
        t.EditServDes->SetText(*r.servico ? QStringLiteral("INSTALACAO") : QString());
        t.EditValor->SetText(QString::fromLatin1(r.valor));
        t.EditQtde->SetText(QString::fromLatin1(r.qtde));
        Responde(QString::fromUtf8(r.texto));
        QTest::keyClick(t.EditValor, Qt::Key_Return);
        // The single item left is service A; a refused line must not be added and must not change
        // it.
        EXPECT_EQ(t.QServi->RecordCount(), 1) << r.texto;
    }

    // the extras saved with the item
    LimpaLinha(t);
    // Service B was deleted above, so typing it again is a new entry and asks nothing.
    Digita(t.EditServCod, QString::number(ServicoB));
    Digita(t.EditQtde, QStringLiteral("2"));
    Digita(t.EditPrestCod, QStringLiteral("7753"));
    Digita(t.EditDtPrest, QStringLiteral("05/12/2026"));
    Digita(t.EditArea, QStringLiteral("40"));
    Digita(t.EditValor, QStringLiteral("30,00"));
    QTest::keyClick(t.EditValor, Qt::Key_Return);
    // The instalment is typed once more because the note now totals 90,00, while the one entered
    // by DigitaNota was made for 60,00, and a save requires the instalments to add up to the
    // total.
    Digita(t.EditNumParc, QStringLiteral("1"));
    Digita(t.EditCobCod, QString::number(Carteira));
    Digita(t.EditDtVenc, QStringLiteral("10/01/2027"));
    QTest::keyClick(t.EditDtVenc, Qt::Key_Return);
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    // The value is typed as a total this time, 30,00 for quantity 2, and is stored unmultiplied.
    // The date reaches the row as a date, hence its year-first form.
    EXPECT_EQ(Texto(QStringLiteral("select servivltotal || '|' || serviprestcod || '|' || "
                                   "servdtlanc || '|' || serviarea from servi where serviservcod "
                                   "= :0 and serviproservcod = :1"),
                    VarArrayOf({t.EditCodigo->Text().toInt(), ServicoB})),
              QStringLiteral("30|7753|2026-12-05|40"));
}

// The list buttons: the company's active service operations only; the clients with the blocked
// ones highlighted; the row chosen fills code and description and runs the code's checks.
TEST_F(FormPVServFaturaTest, ListagensDosCodigos)
{
    // The other client is blocked, not removed: the list must still contain him, with the
    // highlight switched on.
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S' where cliparcod = :0"), OutroCliente);
    // the operation brings its cost centre and account
    ExecutaSQL(QStringLiteral("update opnf set opnf_cc_id = :0, opnf_conta_id = :1 where opnfcod "
                              "= :2"),
               VarArrayOf({CentroCusto, Conta, Saida}));
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    // Queues the answer for the next listing: it collects the first column, notes whether
    // highlighting is on and picks a row. The inner function copies its values because it runs
    // later, at the click, when this call has ended; the pointers therefore have to refer to
    // variables that are still alive then.
    auto escolhe = [this](const char *campo, int codigo, QStringList *listados, bool *destaque) {
        dialogs.AnswerForm("TFormL", [=](TForm &f) -> TModalResult {
            auto &l = dynamic_cast<TFormL &>(f);
            for (l.QueryLoc->First(); !l.QueryLoc->Eof(); l.QueryLoc->Next())
                *listados << l.QueryLoc->Fields(0).AsString();
            if (destaque)
                *destaque = l.DestaqueLigado();
            // The loop above ended past the last row, so the wanted one is located before the
            // double click chooses it.
            EXPECT_TRUE(l.QueryLoc->Locate(QString::fromLatin1(campo), codigo));
            l.DBGridBDblClick(l.DBGridB);
            return mrNone;
        });
    };
    QStringList operacoes;
    escolhe("cod", Saida, &operacoes, nullptr);
    t.bbOPNF->Click();
    EXPECT_TRUE(operacoes.contains(QString::number(Saida)));
    // The entry operation exists but is not linked to the company, so its absence proves that the
    // list is narrowed by company.
    EXPECT_FALSE(operacoes.contains(QString::number(Entrada))) << "sem vínculo com a empresa";
    EXPECT_EQ(t.EditOpnfCod->Text(), QString::number(Saida));
    EXPECT_EQ(t.EditOpnfDes->Text(), QStringLiteral("SERVICO PRESTADO"));
    // Nobody typed a cost centre or an account: choosing the operation ran the same steps as
    // leaving its code, and these brought both.
    EXPECT_EQ(t.EditCentroCustoCod->Text(), QString::number(CentroCusto));
    EXPECT_EQ(t.EditContaDes->Text(), QStringLiteral("RECEITA DE SERVICOS"));

    QStringList clientes;
    bool destaque = false;
    escolhe("cod_cli", Cliente, &clientes, &destaque);
    t.bbCli->Click();
    EXPECT_TRUE(clientes.contains(QString::number(OutroCliente)));
    EXPECT_TRUE(destaque);
    EXPECT_EQ(t.EditCliCod->Text(), QString::number(Cliente));
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    // Not for a click in this test: the note is still being typed, and TearDown's Close asks this
    // question.
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
}

// The client brings his plan and his first collection type that is no bank slip (hidden on
// the screen, kept for the save); their list buttons ask for a client first and a bank slip
// chosen tells the client's minimum for the plan's instalments. The status bar counts the
// items; leaving the service code again brings the catalogue value back; "+" opens the client
// register with this screen's rights.
TEST_F(FormPVServFaturaTest, CobrancaEPlanoDoClienteBarraDeStatusEValorDoCatalogo)
{
    // The same numbers stand as literals in the statements below and must be changed along with
    // these.
    constexpr int Plano = 7761, Boleto = 7762;
    for (const char *sql :
         {"insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgdisp, plpgtipo, plpgpzmedio) "
          "values (7761, 'TRES VEZES', 3, 'S', 'P', 30) on conflict do nothing",
          "insert into tc (tccod, tcdes, tctdoc, tccom) values (7762, 'BOLETO SERVICOS', 'BO', "
          "'S') on conflict do nothing",
          "update tc set tccom = 'S' where tccod = 7731"})
        ExecutaSQL(QString::fromLatin1(sql));
    // Earlier collection types of the client are removed, so Carteira is certain to be his first
    // one.
    ExecutaSQL(QStringLiteral("delete from clitc where clitccliparcod = :0"), Cliente);
    ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) values "
                              "(:0, :1, 1)"),
               VarArrayOf({Cliente, Carteira}));
    // Sets the figures checked later: 2.5 per bank slip for the minimum, a term of 30 for the list
    // of plans and a credit limit of 1500.
    ExecutaSQL(QStringLiteral("update cli set cli_plano_pagamento = :0, clidespbol = 2.5, clipz = "
                              "30, clilim = 1500 where cliparcod = :1"),
               VarArrayOf({Plano, Cliente}));
    ExecutaSQL(QStringLiteral("insert into tbe (tbeempparcod, tbetccod) values (:0, :1) on "
                              "conflict do nothing"),
               VarArrayOf({Empresa, Boleto}));
    TFormPVServ &t = AbreTela();
    Clica(t.tbNovo);
    EXPECT_FALSE(t.DBEditTCCod->isVisible());
    // Expected by the collection button, pressed while the note has no client yet.
    Responde(QStringLiteral("Selecione o Cliente"));
    t.bbTC->Click();
    Digita(t.EditCliCod, QString::number(Cliente));
    // Leaving the client's code loads his data, so the focus moves before the fields are read.
    t.EditOpnfCod->setFocus();
    EXPECT_EQ(t.DBEditTCCod->Text(), QString::number(Carteira));
    EXPECT_EQ(t.DBEditPlPgCod->Text(), QString::number(Plano));
    EXPECT_EQ(t.EditPlPgDes->Text(), QStringLiteral("TRES VEZES"));
    EXPECT_EQ(t.EditLimDes->Text(), QStringLiteral("1.500,00"));
    EXPECT_FALSE(t.EditLimDispDes->Text().isEmpty());

    QStringList listados;
    dialogs.AnswerForm("TFormL", [&](TForm &f) -> TModalResult {
        auto &l = dynamic_cast<TFormL &>(f);
        for (l.QueryLoc->First(); !l.QueryLoc->Eof(); l.QueryLoc->Next())
            listados << l.QueryLoc->Fields(0).AsString();
        EXPECT_TRUE(l.QueryLoc->Locate(QStringLiteral("cod"), Boleto));
        l.DBGridBDblClick(l.DBGridB);
        return mrNone;
    });
    Responde(QStringLiteral("Valor mínimo para boleto: 07,50")); // 2,50 × 3 instalments
    t.bbTC->Click();
    // Sorted so that the comparison checks which types are listed, whatever order the listing
    // uses.
    listados.sort();
    EXPECT_EQ(listados, (QStringList{QString::number(Carteira), QString::number(Boleto)}));
    // DadosNota is what the save would receive. The collection field is hidden, so this shows that
    // the choice is kept although the user cannot see it.
    EXPECT_EQ(t.DadosNota().TipoCobranca.AsInteger(), Boleto);
    EXPECT_EQ(t.DadosNota().Plano.AsInteger(), Plano);
    // the plans within the client's term, and one linked to him beyond it
    ExecutaSQL(
        QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgdisp, plpgtipo, "
                       "plpgpzmedio) values (7763, 'SEIS VEZES', 6, 'S', 'P', 90), (7764, "
                       "'ESPECIAL', 1, 'S', 'E', 0) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("delete from cliplpg where cliplpgcliparcod = :0"), Cliente);
    QString planos;
    t.RetornaSQLLookupServ(t.bbPlPg, 2, planos);
    // The listing's own statement is wrapped and run: '%' as the search text matches any
    // description, and the range of codes keeps other plans in the database from disturbing the
    // result.
    planos = QStringLiteral("select string_agg(cod::text, ',' order by cod) from (") +
             planos.replace(QStringLiteral(":0"), QStringLiteral("'%'")) +
             QStringLiteral(") x where cod between 7761 and 7764");
    // Plan 7761, with an average term of 30, equals the client's limit of 30 and is accepted, so
    // the limit is inclusive. 7763 has 90 and is left out; 7764 is of type 'E' and is in neither
    // result.
    EXPECT_EQ(Texto(planos), QStringLiteral("7761"));
    ExecutaSQL(QStringLiteral("insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values (:0, "
                              "7763)"),
               Cliente);
    // The text of the statement is unchanged; the link just inserted is enough to admit 7763 in
    // spite of its 90.
    EXPECT_EQ(Texto(planos), QStringLiteral("7761,7763"));

    // the catalogue value comes back each time the code is left
    Digita(t.EditServCod, QString::number(ServicoA));
    Digita(t.EditValor, QStringLiteral("99,00"));
    Digita(t.EditServCod, QString::number(ServicoA));
    // The code is the same as before, yet leaving it must replace the typed 99,00 with the
    // catalogue's 60,00.
    t.EditQtde->setFocus();
    EXPECT_EQ(t.EditValor->Text(), QStringLiteral("60,00"));
    t.EditValor->setFocus();
    QTest::keyClick(t.EditValor, Qt::Key_Return);
    // The third panel holds the number of items, which becomes 1 when Return enters the line.
    EXPECT_EQ(t.StatusBar1->Panels()[2].Text(), QStringLiteral("1"));

    // The first click finds no client register to open and gives the notice; the second comes
    // after an opener is registered.
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."));
    t.sbCli->Click();
    QString chave;
    // The opener creates nothing. It notes the key in force while it runs, which must be this
    // screen's, because the register takes its rights from that key.
    RegistroTelasInterno::RegistraAbertura(
        QStringLiteral("formcli"), [&chave] { chave = ChaveTelaEmAbertura(); },
        std::type_index(typeid(TFormL)));
    t.sbCli->Click();
    EXPECT_EQ(chave, QStringLiteral("formpvserv"));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
}

// The electronic note's answer on its own page, read only; the service-list items narrowed to
// the CNAE typed (its digits only reach the statement).
TEST_F(FormPVServDialogosTest, DadosSefazEItensDaListaPelaCNAE)
{
    // Unlike the billing tests, this one keeps the operation's original status, which is why "G"
    // is expected further down.
    NotaServico(7791, "FT", Cliente, 55);
    ExecutaSQL(QStringLiteral("insert into nfeserv (nfeservservcod, nfeservchave, "
                              "nfeserv_infprot_nprot, nfeserv_infprot_dhrecbto, "
                              "nfeserv_infprot_cstat) values (7791, '52260000000000000055', "
                              "'135260000000777', '2026-12-01 10:20:30', '100')"));
    TFormPVServ &t = AbreTela();
    t.CarregaNota(7791);
    EXPECT_EQ(t.PageControl1->Pages(3)->Caption(), QStringLiteral("Dados Sefaz"));
    EXPECT_EQ(t.DBEdit28->Text(), QStringLiteral("52260000000000000055"));
    EXPECT_EQ(t.DBEditNProt->Text(), QStringLiteral("135260000000777"));
    // Stored as '2026-12-01 10:20:30' and shown with the day first and the time kept.
    EXPECT_EQ(t.DBEditDhRecbto->Text(), QStringLiteral("01/12/2026 10:20:30"));
    EXPECT_EQ(t.DBEditCStat->Text(), QStringLiteral("100"));
    EXPECT_EQ(t.DBEdit1->Text(), QStringLiteral("FT"));
    EXPECT_FALSE(t.DBEdit3->Text().isEmpty()); // created at
    EXPECT_EQ(t.EditOPNFSta->Text(), QStringLiteral("G"));
    // The page only displays the answer received, so its fields must not accept typing.
    EXPECT_TRUE(t.DBEdit28->ReadOnly());
    t.PageControl1->SetActivePage(t.TabSefaz);
    Grava(t, QStringLiteral("FormPVServSefaz.png"));
    t.PageControl1->SetActivePage(t.TabNota);

    for (const char *sql :
         {"insert into cnae (cnaecod, cnaedes) values ('6201501', 'PROGRAMAS'), ('4321500', "
          "'INSTALACAO ELETRICA') on conflict do nothing",
          "insert into itemlistaserv (itemlistaservcod, itemlistaservdes, itemlistaservcnaecod) "
          "values ('1.05', 'LICENCIAMENTO', '6201501'), ('7.02', 'EXECUCAO DE OBRAS', "
          "'4321500') on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The text in the CNAE field and the item codes the lookup may then return, joined in order.
    struct Caso
    {
        const char *cnae;
        const char *itens;
    };
    // An empty CNAE does not narrow the list. The last text is reduced to its digits, 111, which
    // no item has, so the result is empty; with its quotes kept, the condition would have held for
    // both items.
    for (const Caso &c : {Caso{"", "1.05,7.02"}, Caso{"6201501", "1.05"}, Caso{"4321500", "7.02"},
                          Caso{"1' or '1'='1", ""}}) {
        t.EditCNAECod->SetText(QString::fromUtf8(c.cnae));
        QString sql;
        t.RetornaSQLLookupServ(t.bbLC, 2, sql);
        // string_agg over no rows gives NULL, which coalesce turns into the empty text expected by
        // the last case. Limiting the codes to the two inserted above keeps other items out of the
        // comparison.
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(string_agg(cod, ',' order by cod), '') "
                                       "from (") +
                        QString(sql).replace(QStringLiteral(":0"), QStringLiteral("'%'")) +
                        QStringLiteral(") x where cod in ('1.05', '7.02')")),
                  QString::fromLatin1(c.itens))
            << c.cnae;
    }
}

// An entry and an outgoing note go through the same screen one after the other, so the second also
// shows that nothing of the first, such as its number or the enabled number field, stays behind.
TEST_F(FormPVServFaturaTest, EntradaGravadaEFaturadaSemPerguntaESaidaFaturadaComSucesso)
{
    TFormPVServ &t = AbreTela();
    DigitaNota(t, Entrada);
    // An entry carries the number given by its issuer, so the field must accept typing; if it does
    // not, the rest of the test makes no sense and stops here.
    ASSERT_TRUE(t.EditNFNum->Enabled());
    Digita(t.EditNFNum, QStringLiteral("321"));
    Digita(t.EditNFSerie, QStringLiteral("7"));
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar); // no question: billed at once
    const int entrada = t.EditCodigo->Text().toInt();
    ASSERT_GT(entrada, 0);
    // The typed number and series are kept: the billing did not draw a number from the operation's
    // sequence.
    EXPECT_EQ(Situacao(entrada), QStringLiteral("FT321/7:60.00"));

    EXPECT_FALSE(t.tbFaturar->Enabled()) << "uma entrada é faturada ao gravar";
    DigitaNota(t, Saida);
    EXPECT_FALSE(t.EditNFNum->Enabled());
    EXPECT_EQ(t.TabObs->Caption(), QStringLiteral("Observação"));
    Digita(t.MemoObs, QStringLiteral("TEXTO"));
    // The caption changes with the typing, before any save, so the user can see from another page
    // that there is a new observation.
    EXPECT_EQ(t.TabObs->Caption(), QStringLiteral("Observação - NOVA OBSERVAÇÃO"));
    Responde(QStringLiteral("gravada."));
    Clica(t.tbGravar);
    const int saida = t.EditCodigo->Text().toInt();
    ASSERT_TRUE(t.tbFaturar->Enabled());
    // Two answers are queued for one click: first the question, then the notice of success.
    Responde(QStringLiteral("Tem certeza que deseja faturar essa nota de serviço ?"), mrYes);
    Responde(QStringLiteral("Serviço Faturado com Sucesso."));
    Clica(t.tbFaturar);
    // SetUp left the sequence at 100, so this is 101. The entry billed before it took no number
    // from it.
    EXPECT_EQ(Situacao(saida), QStringLiteral("FT101/1:60.00"));
    EXPECT_EQ(t.EditNFNum->Text(), QStringLiteral("101"));
    EXPECT_FALSE(t.tbFaturar->Enabled());
    // A billed note can be neither billed again nor altered, so both buttons are off without the
    // note being searched for again.
    EXPECT_FALSE(t.tbAlterar->Enabled());
}

} // namespace dialogos_nota_servico
