// The attendance sheet of complaints against PostgreSQL, driven as a user: the item entry and
// its total, the ten checks of Gravar, saving, finishing, deleting with the items, reloading,
// and the report "ov_ficha_atendimento".
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormListagem.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/fichaatendimento/FormFichaAtendimento.h"
#include "crm/fichaatendimento/RelatorioFichaAtendimento.h"
#include "crm/tests/ConsultaTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

constexpr int ConsumidorFinal = 40;

// The sales fixture (client 20, products 100, 101 and 102 of company 1) with a final consumer
// (client 40) and two departments.
class FichaAtendimentoTest : public FormsTest
{
protected:
    // Builds the shared rows for the suite. Department 1 is the marker that they are already
    // there: when it is found the method returns before any insert, so a second run against the
    // same database does not enter the same codes twice.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        if (ExisteRegistroSQL(QStringLiteral("select 1 from depe where depecod = 1")))
            return;
        // The sales fixture goes in first because the rows below lean on it: the final consumer's
        // client row names representative 10 and price, plan and location codes that are not
        // inserted here.
        TFixtureVendas(dbvux()).Monta();
        // The list order matters: party 40 is inserted before client 40, since cliparcod is the
        // party's code and the screens join cli to par on it.
        for (const char *sql : {
                 "insert into depe (depecod, depedes) values (1, 'QUALIDADE'), (2, 'COMERCIAL')",
                 "insert into par (parcod, pardes, parmuncod, parsit) values "
                 "(40, 'CONSUMIDOR FINAL', 3550308, 'A')",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc) "
                 "values (40, 1, 1, 10, 'N', 1, 1, 0, 'N', 'N', 0)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Prepares one test: the base class first, then the fixture's seller as session user, then a
    // screen registry emptied and refilled with the CRM screens alone, so the menu key used by
    // Abre resolves to the screen under test.
    void SetUp() override
    {
        FormsTest::SetUp();
        SessaoVendedorFixture();
        LimpaRegistroTelas();
        RegistrarTelasCRM();
        // MostraRelatorio is shared by the whole process. The handler found here is kept so that
        // TearDown can put it back.
        mostra_ = TDMImpressao::MostraRelatorio;
        // Printing ends here instead of in a preview window: the call is counted and the document
        // copied, which lets RelatorioDaFicha save it as a PDF after the click has returned.
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) {
            ++previas;
            documento = d;
        };
    }

    // Undoes SetUp and removes the sheets. Windows go before the list of open forms and the
    // registry, and the base class is torn down last, mirroring the order in which things were set
    // up.
    void TearDown() override
    {
        // The replacement handler captures this fixture object. Left in place, it would point to a
        // destroyed object when a later test prints.
        TDMImpressao::MostraRelatorio = mostra_;
        if (FormFichaAtendimento)
            delete FormFichaAtendimento.data();
        // Qt postpones objects released with deleteLater until the event loop runs. Sending those
        // events now destroys them inside this test and not in the middle of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        // The tests count whole tables, for example "select count(*) from fa" expected to be 0, so
        // a sheet left behind by one test would break the next.
        ExecutaSQL(QStringLiteral("delete from fa"));
        FormsTest::TearDown();
    }

    // Opens the sheet by its menu key, as the menu does, so the registration made in SetUp is
    // exercised as well. A missing window throws, because the ASSERT macros need a void function
    // and there would be no form to return a reference to.
    TFormFichaAtendimento &Abre()
    {
        EXPECT_EQ(AbreChaveMenu(QStringLiteral("formfa")), TResultadoAbertura::Aberta);
        if (!FormFichaAtendimento)
            throw std::runtime_error("tela não aberta");
        // Qt gives keyboard focus to widgets of the active window. The tests that type and leave
        // fields depend on this.
        QApplication::setActiveWindow(FormFichaAtendimento);
        return *FormFichaAtendimento;
    }

    // A new sheet with every field the checks ask for.
    static void NovaFicha(TFormFichaAtendimento &t)
    {
        // Novo has to be pressed while no sheet is being edited, since the button is disabled
        // during editing. Callers save or cancel the previous sheet first.
        t.tbNovo->Click();
        // A failed ASSERT leaves this helper but not the test that called it, so the first failure
        // reported is the one to read.
        ASSERT_EQ(t.QueryFa->State(), dsInsert);
        // The codes match the fixture: client 20, final consumer 40, department 1. The forwarding
        // date is not typed, yet the complete save in DezVerificacoesEmOrdem passes, so a new
        // sheet must already carry one.
        for (const auto &[edit, texto] :
             QList<QPair<TDBEdit *, const char *>>{{t.DBEditProtocolo, "2024"},
                                                   {t.DBEditCliCod, "20"},
                                                   {t.DBEditCFCod, "40"},
                                                   {t.DBEditNFNum, "123"},
                                                   {t.DBEditSerie, "1"},
                                                   {t.DBEditReclamante, "JOAO"},
                                                   {t.DBEditCanal, "TELEFONE"},
                                                   {t.DBEditDepeCod, "1"}})
            edit->SetText(QString::fromLatin1(texto));
    }

    // An item typed into the entry fields and entered.
    static void Item(TFormFichaAtendimento &t, int produto, const char *valor,
                     const char *defeito = "QUEBRADO", const char *obs = "")
    {
        // Fills the entry fields directly, without focus or keys. Values are written as a user
        // types them, with a decimal comma and an optional thousands point, such as "1.000,25".
        t.EditProCod->SetText(QString::number(produto));
        // The description is written by hand here. FichaDigitadaComoUsuario covers the other way,
        // where leaving EditProCod has to fill it.
        t.EditProDes->SetText(QStringLiteral("PRODUTO ") + QString::number(produto));
        t.EditVl->SetText(QString::fromLatin1(valor));
        t.EditDefeito->SetText(QString::fromLatin1(defeito));
        t.MemoInf->SetText(QString::fromLatin1(obs));
        // Calls the entry method itself; in FichaDigitadaComoUsuario the same result is reached
        // with Enter in MemoInf.
        t.IncluiItem();
    }

    // Lists the items in dataset order as product:value, for example "100:12 101:20". Values come
    // out without padding zeros, so 12,00 reads as 12. The loop leaves the dataset at its end, so
    // a test that needs a current item must Locate it afterwards.
    static QString Itens(TFormFichaAtendimento &t)
    {
        QStringList itens;
        for (t.QueryFai->First(); !t.QueryFai->Eof(); t.QueryFai->Next())
            itens << t.QueryFai->FieldByName(QStringLiteral("faiprocod")).AsString() + u':' +
                         t.QueryFai->FieldByName(QStringLiteral("faiprovl")).AsString();
        return itens.join(u' ');
    }

    // Runs a statement that yields one whole number. Conditions put together in one count(*) give
    // 1 only when the same row meets them all.
    static int Conta(const char *sql)
    {
        return RetornaValorSQL(QString::fromLatin1(sql)).AsInteger();
    }

    // Previews asked for since the test began, counted by the handler set in SetUp.
    int previas = 0;
    // The last document handed to the preview.
    TReportDocument documento;

private:
    // The handler that was in force before SetUp, owned here until TearDown restores it.
    std::function<void(const TReportDocument &)> mostra_;
};

// The same product entered twice keeps one line and counts once; deleting the second of three
// items subtracts exactly its value.
TEST_F(FichaAtendimentoTest, ItensUmaLinhaPorProdutoETotal)
{
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    Item(t, 100, "10,50");
    Item(t, 101, "20");
    // Product 100 again, with another value and defect: its line is replaced, so the total is 12 +
    // 20 = 32 and not 10,50 + 20 + 12 = 42,50.
    Item(t, 100, "12,00", "RISCADO");
    EXPECT_EQ(Itens(t), QStringLiteral("100:12 101:20"));
    EXPECT_EQ(t.EditTotal->Text(), QStringLiteral("32,00"));
    // The sheet's own field follows the items at once, before anything is saved.
    EXPECT_DOUBLE_EQ(t.QueryFa->FieldByName(QStringLiteral("favl")).AsFloat(), 32);
    // The value stays for the next item; the rest is cleared.
    EXPECT_EQ(t.EditVl->Text(), QStringLiteral("12,00"));
    EXPECT_TRUE(t.EditProCod->Text().isEmpty());
    EXPECT_TRUE(t.EditDefeito->Text().isEmpty());

    Item(t, 102, "1.000,25");
    // 32 + 1000,25. The total is shown without a thousands point, while the entry field further
    // down shows 1.000,25.
    EXPECT_EQ(t.EditTotal->Text(), QStringLiteral("1032,25"));
    // The double click acts on the current item, and Itens has just moved the dataset, so the row
    // is chosen explicitly.
    ASSERT_TRUE(t.QueryFai->Locate(QStringLiteral("faiprocod"), Variant(101)));
    // The answers are prepared before the click because the questions come up while it is being
    // handled. "No" to the first one chooses deletion instead of alteration and leads to the
    // second question, which confirms it.
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    t.DBGridItensDblClick(t.DBGridItens);
    EXPECT_EQ(Itens(t), QStringLiteral("100:12 102:1000,25"));
    // 1032,25 less the 20 of product 101.
    EXPECT_EQ(t.EditTotal->Text(), QStringLiteral("1012,25"));

    // "Alterar" brings the item back into the entry fields.
    ASSERT_TRUE(t.QueryFai->Locate(QStringLiteral("faiprocod"), Variant(102)));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    t.DBGridItensDblClick(t.DBGridItens);
    EXPECT_EQ(t.EditProCod->Text(), QStringLiteral("102"));
    EXPECT_EQ(t.EditVl->Text(), QStringLiteral("1.000,25"));
    EXPECT_EQ(t.EditDefeito->Text(), QStringLiteral("QUEBRADO"));

    // The entry's own checks.
    t.EditProCod->SetText(QString());
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe o produto"));
    t.IncluiItem();
    // Two items are left: the refused entry added nothing, and bringing product 102 back into the
    // fields did not take its line out of the list.
    EXPECT_EQ(t.QueryFai->RecordCount(), 2);
}

// Each of the ten checks refuses with its text and writes nothing; a series "1" is accepted.
TEST_F(FichaAtendimentoTest, DezVerificacoesEmOrdem)
{
    // One refusal: the message expected and the change that spoils an otherwise complete sheet.
    struct Caso
    {
        const char *texto;
        std::function<void(TFormFichaAtendimento &)> estraga;
    };
    // Makes a step that empties one edit. It takes a pointer to member because the table of cases
    // is built before the form is opened, when there is no edit to point to yet.
    const auto limpa = [](TDBEdit *TFormFichaAtendimento::*edit) {
        return [edit](TFormFichaAtendimento &t) { (t.*edit)->SetText(QString()); };
    };
    // Eleven cases for ten checks, as the protocol is tried both empty and as "0". The claimant is
    // two blanks, which must count as missing. The last case deletes the only item, so the sheet
    // itself is complete but has no product.
    const Caso casos[] = {
        {"Informe o protocolo.", limpa(&TFormFichaAtendimento::DBEditProtocolo)},
        {"Informe o protocolo.",
         [](TFormFichaAtendimento &t) { t.DBEditProtocolo->SetText(QStringLiteral("0")); }},
        {"Informe o cliente.", limpa(&TFormFichaAtendimento::DBEditCliCod)},
        {"Informe o consumidor final.", limpa(&TFormFichaAtendimento::DBEditCFCod)},
        {"Informe a nota.", limpa(&TFormFichaAtendimento::DBEditNFNum)},
        {"Informe a serie da nota.", limpa(&TFormFichaAtendimento::DBEditSerie)},
        {"Informe qual o departamento responsável.", limpa(&TFormFichaAtendimento::DBEditDepeCod)},
        {"Informe data do encaminhamento.",
         [](TFormFichaAtendimento &t) { t.DtEncaminhamento->SetDateTime(DataNula()); }},
        {"Informe o reclamante.",
         [](TFormFichaAtendimento &t) { t.DBEditReclamante->SetText(QStringLiteral("  ")); }},
        {"Informe o canal de atendimento.", limpa(&TFormFichaAtendimento::DBEditCanal)},
        {"Informe o produto.", [](TFormFichaAtendimento &t) { t.QueryFai->Delete(); }},
    };
    TFormFichaAtendimento &t = Abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // Each round starts from a complete sheet with one item, so the field spoiled by the case
        // is the only reason left for a refusal.
        NovaFicha(t);
        Item(t, 100, "5");
        c.estraga(t);
        RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
        t.tbGravar->Click();
        // A refused sheet stays in insertion with what was typed, and no row has reached the
        // table.
        EXPECT_EQ(t.QueryFa->State(), dsInsert);
        EXPECT_EQ(Conta("select count(*) from fa"), 0);
        // Cancels on the dataset itself, which leaves the form ready for the next Novo without
        // going through its question about giving up.
        t.QueryFa->Cancel();
        ASSERT_FALSE(t.QueryFa->EmEdicao());
    }
    // The counterpart of the cases: the same sheet left unspoiled is saved, open (AA), not
    // finished, with the session's company 1 and user 10.
    NovaFicha(t);
    Item(t, 100, "5");
    t.tbGravar->Click();
    EXPECT_EQ(t.QueryFa->State(), dsBrowse);
    EXPECT_EQ(Conta("select count(*) from fa where fanfserie = '1' and fasta = 'AA' and "
                    "fafinalizado = 'N' and faempparcod = 1 and facadusuparcod = 10"),
              1);
}

// Saving twice moves the entry date; a sheet saved as finished is closed for good.
TEST_F(FichaAtendimentoTest, GravarDuasVezesEFinalizar)
{
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    Item(t, 100, "5");
    Item(t, 101, "7,5");
    t.tbGravar->Click();
    ASSERT_EQ(t.QueryFa->State(), dsBrowse);
    const int ficha = t.QueryFa->FieldByName(QStringLiteral("facod")).AsInteger();
    // currval answers per database session, so this also shows that the form saved through the
    // same connection the helper reads from.
    EXPECT_EQ(ficha, Conta("select currval('seq_fa')"));
    EXPECT_EQ(Conta("select count(*) from fai where faifacod = currval('seq_fa')"), 2);
    // 5 + 7,50 = 12,50, compared as the whole number 1250 to keep fractions out of the comparison.
    EXPECT_EQ(Conta("select (favl * 100)::integer from fa"), 1250);
    EXPECT_EQ(t.EditTotal->Text(), QStringLiteral("12,50"));
    // Moves the entry date to the past behind the form's back. Without this the date would already
    // be today's, and the later check could not show that saving again changes it.
    ExecutaSQL(QStringLiteral("update fa set fadtlanc = date '2020-01-01'"));
    t.tbAtualizar->Click();
    EXPECT_EQ(t.DtLanc->Date(), QDate(2020, 1, 1));

    // While a sheet is altered, refreshing and starting another one are blocked and saving is
    // open. The closing date stays locked until the sheet is marked as finished.
    t.tbAlterar->Click();
    ASSERT_EQ(t.QueryFa->State(), dsEdit);
    EXPECT_FALSE(t.tbAtualizar->Enabled());
    EXPECT_FALSE(t.tbNovo->Enabled());
    EXPECT_TRUE(t.tbGravar->Enabled());
    EXPECT_TRUE(t.DBCheckFinalizado->isEnabled());
    EXPECT_FALSE(t.DtFech->isEnabled());
    // Ticking the box swaps the two controls: the closing date opens and the box locks itself, so
    // the mark cannot be taken back on screen.
    t.DBCheckFinalizado->click();
    EXPECT_TRUE(t.DtFech->isEnabled());
    EXPECT_FALSE(t.DBCheckFinalizado->isEnabled());
    // Another item entered meanwhile leaves the box as it is.
    Item(t, 102, "1");
    EXPECT_FALSE(t.DBCheckFinalizado->isEnabled());
    t.tbGravar->Click();
    ASSERT_EQ(t.QueryFa->State(), dsBrowse);
    // One row must meet every condition: entry date moved from the past to today, status FA,
    // finished, and a closing date of today although none was typed.
    EXPECT_EQ(Conta("select count(*) from fa where fadtlanc = current_date and fasta = 'FA' and "
                    "fafinalizado = 'S' and fadtfech = current_date"),
              1);
    EXPECT_FALSE(t.DBCheckFinalizado->isEnabled());
    EXPECT_TRUE(t.DtFech->isEnabled());

    // Not even a field set behind the box opens it again.
    t.tbAlterar->Click();
    EXPECT_FALSE(t.DBCheckFinalizado->isEnabled());
    t.QueryFa->FieldByName(QStringLiteral("fafinalizado")).SetAsString(QStringLiteral("N"));
    t.tbGravar->Click();
    EXPECT_EQ(Conta("select count(*) from fa where fasta = 'FA' and fafinalizado = 'S'"), 1);
}

// Deleting a sheet removes its items; "&Atualizar" reads the current sheet again.
TEST_F(FichaAtendimentoTest, ExcluirLevaOsItensEAtualizarRelê)
{
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    Item(t, 100, "5");
    Item(t, 102, "6");
    t.tbGravar->Click();
    ASSERT_EQ(Conta("select count(*) from fai"), 2);
    // Changed directly in the table, so MARIA can appear on screen only if Atualizar reads the row
    // again.
    ExecutaSQL(QStringLiteral("update fa set fareclamante = 'MARIA'"));
    ASSERT_TRUE(t.tbAtualizar->Enabled());
    t.tbAtualizar->Click();
    EXPECT_EQ(t.DBEditReclamante->Text(), QStringLiteral("MARIA"));
    // The descriptions are not typed in this test; they have to be found from codes 20, 40 and 1
    // when the sheet is shown.
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(t.EditCFDes->Text(), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_EQ(t.EditDepeDes->Text(), QStringLiteral("QUALIDADE"));

    RespondeMensagemContendo(dialogs, QStringLiteral("excluir o Protocolo"), mrYes);
    t.tbExcluir->Click();
    EXPECT_EQ(Conta("select count(*) from fa"), 0);
    EXPECT_EQ(Conta("select count(*) from fai"), 0);
    // The form's own item list must be empty too, not just the table.
    EXPECT_TRUE(t.QueryFai->IsEmpty());
}

// "&Buscar" finds sheets of every company by protocol; the chosen one is shown with its items.
TEST_F(FichaAtendimentoTest, BuscarMostraAFichaEscolhida)
{
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    Item(t, 100, "5");
    t.tbGravar->Click();
    // Kept because the search below has to return to this sheet while the second one is on screen.
    const int primeira = t.QueryFa->FieldByName(QStringLiteral("facod")).AsInteger();
    NovaFicha(t);
    t.DBEditProtocolo->SetText(QStringLiteral("3030"));
    Item(t, 101, "8");
    Item(t, 102, "9");
    t.tbGravar->Click();
    ASSERT_NE(t.QueryFa->FieldByName(QStringLiteral("facod")).AsInteger(), primeira);
    // The first sheet goes to company 2 while the session is in company 1. Finding both sheets
    // below proves that the search does not filter by company.
    ExecutaSQL(QStringLiteral("update fa set faempparcod = 2 where facod = :0"), Variant(primeira));

    // The script runs when the search window opens. It moves to the first sheet and sends Enter to
    // the grid, as a user would; it returns mrNone, so the choice has to come from that key and
    // not from the script's answer.
    dialogs.AnswerForm(QStringLiteral("TFormL2"), [primeira](TForm &form) {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 2);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("facod"), Variant(primeira)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    t.tbBuscar->Click();
    EXPECT_EQ(t.QueryFa->FieldByName(QStringLiteral("facod")).AsInteger(), primeira);
    EXPECT_EQ(t.DBEditProtocolo->Text(), QStringLiteral("2024"));
    // The second sheet, with products 101 and 102, was on screen before, so "100:5" shows that the
    // items were exchanged together with the sheet.
    EXPECT_EQ(Itens(t), QStringLiteral("100:5"));
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
}

// The product listing holds the session company's products for sale, the company taken from the
// session, never from the statement's text.
TEST_F(FichaAtendimentoTest, ListagemDeProdutosDaEmpresa)
{
    // Takes product 101 off sale in company 1 and puts its other products on sale, so the listing
    // has something to leave out.
    ExecutaSQL(QStringLiteral("update est set estdispven = case when estprocod = 101 then 'N' "
                              "else 'S' end where estempparcod = 1"));
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    ClickTab(t.PageControl1, t.TabSheetItens);
    QStringList produtos;
    // Collects the first column, the product code, of every row offered and then cancels, so no
    // product is taken into the entry fields.
    dialogs.AnswerForm(QStringLiteral("TFormL"), [&produtos](TForm &form) {
        TQuery *q = dynamic_cast<TFormListagem &>(form).Consulta();
        for (q->First(); !q->Eof(); q->Next())
            produtos << q->Fields(0).AsString();
        return mrCancel;
    });
    t.bbPro->Click();
    // Sorted as text to match the statement below, which orders by estprocod::text; in both, "100"
    // comes before "99".
    produtos.sort();
    const QString esperado =
        RetornaValorSQL(QStringLiteral("select string_agg(estprocod::text, ' ' order by "
                                       "estprocod::text) from est where estempparcod = 1 and "
                                       "estdispven = 'S'"))
            .AsString();
    EXPECT_EQ(produtos.join(u' '), esperado);
    EXPECT_FALSE(produtos.contains(QStringLiteral("101")));
    // Without this, an empty listing would equal an empty expected text and the comparison above
    // would pass.
    EXPECT_FALSE(produtos.isEmpty());
}

// "ov_ficha_atendimento" as PDF: the sheet's fields, its items and the total equal to the rows.
TEST_F(FichaAtendimentoTest, RelatorioDaFicha)
{
    TFormFichaAtendimento &t = Abre();
    NovaFicha(t);
    Item(t, 100, "10,5", "TAMPA SOLTA", "TROCAR");
    Item(t, 101, "20", "VENCIDO");
    t.tbGravar->Click();
    ASSERT_EQ(t.QueryFa->State(), dsBrowse);
    // The click reaches the handler set in SetUp, which leaves the document in documento.
    t.tbImprimir->Click();
    ASSERT_EQ(previas, 1);

    // The folder and the PDF in it are removed when this object goes out of scope.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("ficha.pdf"));
    documento.SaveToPdf(pdf);
    // Text taken from a PDF has line breaks and runs of blanks that depend on the layout.
    // simplified reduces them to single blanks, so a label and its value can be searched as one
    // text.
    const QString texto = PdfProbe::Text(pdf).simplified();
    for (const char *esperado :
         {"FICHA DE ATENDIMENTO", "Protocolo: 2024", "20 - CLIENTE UM", "40 - CONSUMIDOR FINAL",
          "123 Serie: 1", "1 - QUALIDADE", "Status: Aberta", "TAMPA SOLTA", "TROCAR", "VENCIDO",
          "10,50", "20,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // Computed from the stored items, 10,50 + 20 = 30,50, and not from the form, so the report is
    // compared with the database.
    const QString total =
        FormatFloat(QStringLiteral("#,##0.00"),
                    RetornaValorSQL(QStringLiteral("select sum(faiprovl) from fai")).AsFloat());
    EXPECT_TRUE(texto.contains(QStringLiteral("Vl. Total ") + total)) << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ficha-atendimento"));

    // A sheet that does not exist is refused.
    EXPECT_THROW(TRelatorioFichaAtendimento().Documento(TParametrosRelatorio(
                     QStringLiteral("ov_ficha_atendimento"), {QStringLiteral("P_FACOD=999")})),
                 Exception);
}

// As a user: a sheet typed with two items (Enter in the additional information adds each),
// saved, finished and printed; Esc while inserting asks, and "Não" keeps everything.
TEST_F(FichaAtendimentoTest, FichaDigitadaComoUsuario)
{
    TFormFichaAtendimento &t = Abre();
    t.tbNovo->Click();
    EXPECT_EQ(t.PageControl1->ActivePageIndex(), 0);
    // TypeAndLeave moves on after typing, which triggers what the form does when a field is left,
    // such as finding the client's name. The protocol "77,1" is not a whole number and is stored
    // as typed.
    TypeAndLeave(t.DBEditProtocolo, QStringLiteral("77,1"));
    TypeAndLeave(t.DBEditCliCod, QStringLiteral("20"));
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    TypeAndLeave(t.DBEditCFCod, QStringLiteral("40"));
    TypeAndLeave(t.DBEditNFNum, QStringLiteral("555"));
    TypeAndLeave(t.DBEditSerie, QStringLiteral("2"));
    TypeAndLeave(t.DBEditReclamante, QStringLiteral("ANA"));
    TypeAndLeave(t.DBEditCanal, QStringLiteral("WHATSAPP"));
    TypeAndLeave(t.DBEditDepeCod, QStringLiteral("2"));
    EXPECT_EQ(t.EditDepeDes->Text(), QStringLiteral("COMERCIAL"));
    ClickTab(t.PageControl1, t.TabSheetItens);
    for (const auto &[produto, valor] :
         QList<QPair<const char *, const char *>>{{"100", "3,25"}, {"101", "4"}}) {
        TypeAndLeave(t.EditProCod, QString::fromLatin1(produto));
        EXPECT_FALSE(t.EditProDes->Text().isEmpty());
        TypeAndLeave(t.EditVl, QString::fromLatin1(valor));
        TypeAndLeave(t.EditDefeito, QStringLiteral("AMASSADO"));
        // The last field of an item is handled apart, because here the Enter key matters: it has
        // to enter the item instead of starting a new line in the memo.
        t.MemoInf->SetFocus();
        TypeText(t.MemoInf, QStringLiteral("CAIXA"));
        QTest::keyClick(t.MemoInf, Qt::Key_Return);
    }
    EXPECT_EQ(Itens(t), QStringLiteral("100:3,25 101:4"));
    // 3,25 + 4.
    EXPECT_EQ(t.EditTotal->Text(), QStringLiteral("7,25"));

    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                             mrNo);
    QTest::keyClick(t.EditProCod, Qt::Key_Escape);
    // After "Não" the sheet is still being inserted and both items are there; the saving below
    // relies on that.
    EXPECT_EQ(t.QueryFa->State(), dsInsert);
    EXPECT_EQ(t.QueryFai->RecordCount(), 2);

    t.tbGravar->Click();
    ASSERT_EQ(t.QueryFa->State(), dsBrowse);
    // The sheet is finished in a second step, after reopening the saved one, as in everyday use.
    t.tbAlterar->Click();
    t.DBCheckFinalizado->click();
    t.tbGravar->Click();
    EXPECT_EQ(Conta("select count(*) from fa where faprotocolo = '77,1' and fasta = 'FA' and "
                    "fadepecod = 2 and favl = 7.25"),
              1);
    EXPECT_EQ(t.DBEditSta->Text(), QStringLiteral("FA"));
    t.tbImprimir->Click();
    EXPECT_EQ(previas, 1);
    GuardaImagemTela(t, QStringLiteral("ficha-atendimento-itens"));
    // The items page was photographed first because it is the one in front; the main page needs
    // the change of tab.
    ClickTab(t.PageControl1, t.TabSheetCadastro);
    GuardaImagemTela(t, QStringLiteral("ficha-atendimento"));
}

} // namespace
