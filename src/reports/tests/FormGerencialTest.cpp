// The management hub as a user drives it: the pickers start on the month "f_data" gives, each
// "&Imprimir" checks its tab, builds its pairs and hands the address the server builds to the
// report reader (recorded here as the browser would receive it).
#include "reports/tests/GerencialTestSupport.h"

#include "reports/FormGerencial.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/RelatorioLeitor.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/PageControl.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTest>
#include <QUrl>

#include <functional>

namespace {

// Drives the management hub through its widgets and checks its opening state, its lookup
// statements, the report addresses it produces and its closing. Setup shows a new form for each
// test and keeps a guarded pointer to it, which teardown uses to delete the form if the test has
// not already closed it. The address test is table driven: each case fills a tab, clicks its print
// button and expects either one recorded address or a refusal message with nothing opened.
// Expected dates and user come from the form and the database, so they do not depend on the day of
// the run.
class FormGerencialTest : public GerencialTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first and, in TearDown, last, so the form lives entirely inside
        // what the base prepares.
        GerencialTest::SetUp();
        RegistrarTelasRelatorios();
        // The addresses as the reader receives them: none of the hub's reports drawn here.
        for (const char *nome :
             {"ov_venda_acumulada", "ov_comissao_vendedor", "ov_comissao_vendedor_doc",
              "ov_posicao_estoque", "ov_ficha_tecnica_producao"})
            RegistrarRelatorioLeitor(QString::fromLatin1(nome), nullptr);
        form = MostrarForm(FormGerencial);
        // A fatal assertion here keeps the test bodies, which dereference the form unchecked, from
        // running without one.
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        // The Esc test ends with the form already destroyed; the guarded pointer is then null and
        // nothing is deleted twice.
        if (form)
            delete form.data();
        GerencialTest::TearDown();
    }

    // Looks up the id instead of fixing it in the expected addresses, where it is the value of
    // P_USU.
    static QString Usuario()
    {
        return RetornaValorSQL(QStringLiteral("select usuid from usu where usulogin = 'maria'"))
            .AsString();
    }

    // Becomes null by itself when the form is destroyed, which both TearDown and the Esc test rely
    // on.
    QPointer<TFormGerencial> form;
};

TEST_F(FormGerencialTest, AbrePeloMenuComOPeriodoDoMes)
{
    const TAberturaTela abrir = AberturaTela(QStringLiteral("formgerencial"));
    ASSERT_TRUE(abrir);
    abrir();
    // Opening by the form key while the form is already shown must bring back the same instance,
    // not a second one.
    EXPECT_EQ(FormGerencial.data(), form.data());
    // Asks the database for the same period the pickers should show: column 0 is the start date
    // and column 1 the end date.
    const std::optional<Variant> mes =
        RetornaLinhaSQL(QStringLiteral("select * from f_data(DATE(now()))"));
    ASSERT_TRUE(mes.has_value());
    for (TDateTimePicker *d : {form->D1VenAcum, form->D1Comiss})
        EXPECT_EQ(d->Date(), (*mes)[0].AsDate()) << d->objectName().toStdString();
    for (TDateTimePicker *d : {form->D2VenAcum, form->D2Comiss})
        EXPECT_EQ(d->Date(), (*mes)[1].AsDate()) << d->objectName().toStdString();
    EXPECT_EQ(form->cbAprVenAcum->Text(), QStringLiteral("Data"));
    EXPECT_EQ(form->PageControlGrupo->ActivePage(), form->tsMinhasVendas);

    // The four tabs as drawn (PNGs in the test's folder).
    const struct
    {
        TTabSheet *Grupo, *Aba;
        const char *Nome;
    } abas[] = {{form->tsMinhasVendas, form->tsVendasAcumuladas, "VendasAcumuladas"},
                {form->tsMinhasVendas, form->tsComissao, "Comissao"},
                {form->tsEstoque, form->tsPosicaoEstoque, "PosicaoEstoque"},
                {form->tsEstoque, form->tsFichaTecnica, "FichaTecnica"}};
    for (const auto &a : abas) {
        // The inner tab sits inside a group page, so the group is activated first; otherwise the
        // grab would show another page.
        form->PageControlGrupo->SetActivePage(a.Grupo);
        // A sheet's direct parent is an intermediate widget and the page control is one level
        // above it. The cast is unchecked, so this depends on exactly two levels.
        static_cast<TPageControl *>(a.Aba->parentWidget()->parentWidget())->SetActivePage(a.Aba);
        // Lets pending layout and paint events run before the form is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QStringLiteral("FormGerencial-") +
                                      QString::fromLatin1(a.Nome) + QStringLiteral(".png")));
    }
}

// Every code edit's two statements run, and the description statement finds its row.
TEST_F(FormGerencialTest, ConsultasDosCodigos)
{
    // The supervisor lookup needs this row to find its description; the conflict clause lets the
    // insert run again on a database that already has it.
    ExecutaSQL(QStringLiteral("insert into supervisor (sup_parcod) values (7110) on conflict do "
                              "nothing"));
    const struct
    {
        TEdit *Edit;
        int Codigo;
        // Three meanings: a text is the exact description expected, an empty string means the
        // lookup must find nothing, and null means the statement only has to run.
        const char *Descricao;
    } casos[] = {
        {form->EditEmpVenAcum, EmpresaRel, "EMPRESA RELATORIO"},
        {form->EditSupVenAcum, VendedorRel, "VENDEDOR UM"},
        {form->EditRCAComiss, VendedorRel, "VENDEDOR UM"},
        {form->EditGrupoCliVenAcum, 71, "GRUPO SETENTA"},
        {form->EditLocVenAcum, 7171, "CENTRO"},
        {form->EditMarcaVenAcum, 7601, "MARCA G"},
        {form->EditAppPosEst, 7601, "CESTA BASICA G"},
        {form->EditProCBFichaTec, ProCestaG, "CESTA G"},
        {form->EditProCBFichaTec, ProArrozG, ""}, // not a basket product
        {form->EditCatRCAVenAcum, 1, nullptr},
        {form->EditFornVenAcum, 1, nullptr},
        {form->EditDeppVenAcum, 1, nullptr},
        {form->EditSecpVenAcum, 1, nullptr},
        {form->EditCatVenAcum, 1, nullptr},
        {form->EditSCatVenAcum, 1, nullptr},
        {form->EditFamVenAcum, 1, nullptr},
        {form->EditFornPosEst, 1, nullptr},
        {form->EditDeppPosEst, 1, nullptr},
        {form->EditEmpFichaTec, EmpresaRel, "EMPRESA RELATORIO"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Edit->objectName().toStdString());
        QString codigo, lista;
        // Mode 1 yields the statement that finds a description by code, mode 2 the one that fills
        // the list; each is written into the string passed.
        form->RetornaSQL(c.Edit, 1, codigo);
        form->RetornaSQL(c.Edit, 2, lista);
        ASSERT_FALSE(codigo.isEmpty());
        ASSERT_FALSE(lista.isEmpty());
        // Runs for null descriptions too, so a broken statement still shows up even though its
        // result is not compared.
        const Variant des = RetornaValorSQL(codigo, Variant(c.Codigo));
        if (c.Descricao) {
            EXPECT_EQ(des.AsString(), QString::fromUtf8(c.Descricao));
        }
        // The list statement takes one text parameter; as a LIKE pattern, "%" matches any text.
        EXPECT_NO_THROW(AbreConsultaSQL(lista, Variant(QStringLiteral("%"))));
    }
}

// What each "&Imprimir" hands the reader, from the tab as the user left it.
TEST_F(FormGerencialTest, EnderecosEntreguesAoLeitor)
{
    // These dates also serve the commission cases, because both tabs' pickers start on the same
    // period and no case changes them.
    const QString de = form->D1VenAcum->Date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString ate = form->D2VenAcum->Date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString usu = Usuario();
    ASSERT_FALSE(usu.isEmpty());
    const QString base = QStringLiteral("http://relatorios.local:8080/leitor?relatorio=");
    struct Caso
    {
        const char *Nome;
        // Runs after the common reset, so a case sets only what differs from blank edits and the
        // default choices.
        std::function<void()> Preenche;
        TBitBtn *Botao;
        QString Mensagem; // the check that stops it; empty: a request
        QString Endereco;
    };
    const QList<Caso> casos = {
        {"vendas acumuladas em branco",
         [] {},
         form->bbImprVenAcum,
         {},
         base + QStringLiteral("ov_venda_acumulada&P_USU=") + usu + QStringLiteral("&P_DTDE=") +
             de + QStringLiteral("&P_DTATE=") + ate +
             QStringLiteral("&P_EMP=0&P_SUP=0&P_RCA=0&P_FORN=0&P_DEPP=0&P_SECP=0&P_CAT=0&"
                            "P_SCAT=0&P_MARCA=0&P_FAM=0&P_GRUPOCLI=0&P_LOC=0&P_APR=4")},
        {"vendas acumuladas por seção",
         [this] {
             form->EditEmpVenAcum->SetText(QStringLiteral("7100"));
             // Text that is not a number goes out as 0, the same as a blank edit: P_SUP=0.
             form->EditSupVenAcum->SetText(QStringLiteral("abc"));
             // Codes are sent as numbers, so the leading zeros disappear: "007171" becomes
             // P_LOC=7171.
             form->EditLocVenAcum->SetText(QStringLiteral("007171"));
             // P_APR is the item index plus one: 13 gives 14 here, and the reset's index 3 gives 4
             // in the blank case.
             form->cbAprVenAcum->SetItemIndex(13);
             // Neither this choice nor the edit filled next has a parameter in the expected
             // address, so setting them must not change it.
             form->cbClassifVenAcum->SetItemIndex(1);
             form->EditCatRCAVenAcum->SetText(QStringLiteral("3"));
         },
         form->bbImprVenAcum,
         {},
         base + QStringLiteral("ov_venda_acumulada&P_USU=") + usu + QStringLiteral("&P_DTDE=") +
             de + QStringLiteral("&P_DTATE=") + ate +
             QStringLiteral("&P_EMP=7100&P_SUP=0&P_RCA=0&P_FORN=0&P_DEPP=0&P_SECP=0&P_CAT=0&"
                            "P_SCAT=0&P_MARCA=0&P_FAM=0&P_GRUPOCLI=0&P_LOC=7171&P_APR=14")},
        {"comissão sem empresa",
         [] {},
         form->bbImprComiss,
         QStringLiteral("Informe a Empresa."),
         {}},
        {"comissão resumo sem vendedor",
         [this] { form->EditEmpComiss->SetText(QStringLiteral("7100")); },
         form->bbImprComiss,
         {},
         base + QStringLiteral("ov_comissao_vendedor&P_DTDE=") + de + QStringLiteral("&P_DTATE=") +
             ate + QStringLiteral("&P_EMP=7100&P_RCA=0&P_USU=") + usu},
        {"comissão detalhada sem vendedor",
         [this] {
             form->EditEmpComiss->SetText(QStringLiteral("7100"));
             // Item 1 makes the salesperson mandatory, whereas item 0 accepts a blank one and
             // sends P_RCA=0.
             form->CBAprComiss->SetItemIndex(1);
         },
         form->bbImprComiss,
         QStringLiteral("Informe o Vendedor."),
         {}},
        {"comissão detalhada",
         [this] {
             form->EditEmpComiss->SetText(QStringLiteral("7100"));
             form->EditRCAComiss->SetText(QStringLiteral("7110"));
             // The same choice also selects another report: ov_comissao_vendedor_doc instead of
             // ov_comissao_vendedor.
             form->CBAprComiss->SetItemIndex(1);
         },
         form->bbImprComiss,
         {},
         base + QStringLiteral("ov_comissao_vendedor_doc&P_DTDE=") + de +
             QStringLiteral("&P_DTATE=") + ate + QStringLiteral("&P_EMP=7100&P_RCA=7110&P_USU=") +
             usu},
        {"posição sem empresa",
         [] {},
         form->bbImprPosEst,
         QStringLiteral("Informe a Empresa."),
         {}},
        {"posição",
         [this] {
             form->EditEmpPosEst->SetText(QStringLiteral("7100"));
             form->EditAppPosEst->SetText(QStringLiteral("7601"));
         },
         form->bbImprPosEst,
         {},
         base +
             QStringLiteral("ov_posicao_estoque&P_EMP=7100&P_FORN=0&P_APP=7601&P_DEPP=0&"
                            "P_SECP=0&P_CAT=0&P_SCAT=0&P_USU=") +
             usu},
        {"ficha sem empresa",
         [] {},
         form->bbImprFichaTec,
         QStringLiteral("Informe a Empresa."),
         {}},
        {"ficha sem produto",
         [this] { form->EditEmpFichaTec->SetText(QStringLiteral("7100")); },
         form->bbImprFichaTec,
         QStringLiteral("Informe o Produto Cesta Básica."),
         {}},
        {"ficha",
         [this] {
             form->EditEmpFichaTec->SetText(QStringLiteral("7100"));
             form->EditProCBFichaTec->SetText(QStringLiteral("7610"));
         },
         form->bbImprFichaTec,
         {},
         base + QStringLiteral("ov_ficha_tecnica_producao&P_EMP=7100&P_PROCB=7610&P_USU=") + usu},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // All cases share one form, so each edit is emptied to keep one case's codes out of the
        // next one's address.
        for (TEdit *e : form->findChildren<TEdit *>())
            e->SetText(QString());
        form->cbAprVenAcum->SetItemIndex(3);
        form->CBAprComiss->SetItemIndex(0);
        c.Preenche();
        // Created anew for each case and before the click, so the count below covers this case's
        // request alone.
        TAbridorGravado abridor;
        // The expected message has to be in place before the click that raises it.
        if (!c.Mensagem.isEmpty())
            EsperaMensagem(c.Mensagem, MENS_INFORMACAO);
        c.Botao->Click();
        if (c.Mensagem.isEmpty()) {
            // Fatal, because taking the first element of an empty list below would be invalid.
            ASSERT_EQ(abridor.Abertos.size(), 1);
            // The recorded address is percent-encoded; decoding it lets the expected text keep
            // plain slashes in dates such as 01/02/2024.
            EXPECT_EQ(QUrl::fromPercentEncoding(abridor.Abertos.first().toUtf8()), c.Endereco);
        } else {
            EXPECT_TRUE(abridor.Abertos.isEmpty());
        }
    }
}

TEST_F(FormGerencialTest, EscPerguntaAntesDeFechar)
{
    // Answering No must leave the form open and visible; the second Esc, answered Yes, closes it.
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrNo);
    QTest::keyClick(form.data(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrYes);
    QTest::keyClick(form.data(), Qt::Key_Escape);
    QApplication::processEvents();
    // Ordinary event processing does not deliver deferred deletions posted at this level, so they
    // are sent explicitly; without this the pointers below could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    // The global pointer must be cleared along with the fixture's own, so that nothing keeps
    // referring to the destroyed form.
    EXPECT_FALSE(FormGerencial);
}

} // namespace
