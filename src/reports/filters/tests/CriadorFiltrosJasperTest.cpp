/*
 * Checks the filter builder through the controls it leaves on a panel and the parameters it
 * returns. Each test fills a definition, usually with Posiciona, has it built, then finds controls
 * by kind prefix plus filter name ("EditP_VAL") and compares the parameters as "name=value" texts.
 * The fixture owns the definition, form and builder, and the definition outlives a build, so a
 * test can change it and build again. The lookup test also needs the test database prepared by the
 * base fixture.
 */
#include "reports/filters/CriadorFiltrosJasper.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/CriadorLookup.h"
#include "core/tests/ValidacaoTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "reports/filters/DadosRelatorioJasper.h"

#include <QDate>
#include <QImage>
#include <QRadioButton>

#include <functional>

namespace controles_filtros_teste {

// A test form with the filter area, as the run-time form and the designer's preview hold it.
class CriadorFiltrosJasperTest : public ValidacaoTest
{
protected:
    // The base fixture is set up first, and the builder last because it is given both the form and
    // the panel.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        form = std::make_unique<TForm>();
        form->resize(760, 420);
        painel = new TPanel(form.get());
        painel->setObjectName(QStringLiteral("Panel2"));
        painel->setGeometry(0, 0, 760, 420);
        criador = std::make_unique<TCriadorFiltrosJasper>(form.get(), painel);
    }
    // Undone in the reverse order: the builder goes while its form and panel still exist, and the
    // panel goes with its parent form.
    void TearDown() override
    {
        criador.reset();
        form.reset();
        ValidacaoTest::TearDown();
    }

    // The same three calls, in the same order, as TFormFiltroJasperArquivo::MontarFiltros;
    // emptying first is what makes a second call replace the controls.
    void Monta()
    {
        criador->LimparPainel();
        criador->CriarFiltros(dados);
        criador->MontarControles();
    }
    // Returns null when either the name or the type does not match, so a control of the wrong
    // class counts as absent.
    template <class T> T *Controle(const QString &nome) const
    {
        return painel->findChild<T *>(nome, Qt::FindDirectChildrenOnly);
    }
    // Keeps the order in which the builder returns the parameters, so comparing the list checks
    // order as well as values.
    QStringList Parametros() const
    {
        QStringList p;
        for (const TFJParamValor &par : criador->RetornarParametros())
            p << par.Nome + '=' + par.Valor;
        return p;
    }
    // Names of the panel's direct child widgets in Qt's child order, so a comparison also notices
    // a missing, extra or misplaced control.
    QStringList Filhos() const
    {
        QStringList nomes;
        for (QWidget *w : painel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            nomes << w->objectName();
        return nomes;
    }

    TDadosRelatorioJasper dados;
    std::unique_ptr<TForm> form;
    TPanel *painel = nullptr;
    std::unique_ptr<TCriadorFiltrosJasper> criador;
};

// Fills the five properties common to all kinds and hands the same item back. It comes back as the
// base type, so a caller that needs Itens or SQL casts it to the kind it has just added.
TItemRelatorioJasper *Posiciona(TItemRelatorioJasper *item, const char *nome, const char *x,
                                const char *y, const char *largura, const char *rotulo = "")
{
    item->SetNome(nome);
    item->SetPosX(x);
    item->SetPosY(y);
    item->SetLargura(largura);
    item->SetRotulo(rotulo);
    return item;
}

// Where each kind puts its controls and what it sends untouched: captions at (X, Y), inputs
// 15 below, the picker 100 wide, the list button after the code edit and the description after
// the button; a position with letters is 0; an empty combo chooses nothing and sends -1; an
// empty radio group is 20 high with one column; a date sends the day the form opened.
TEST_F(CriadorFiltrosJasperTest, GeometriaEValoresIniciais)
{
    Posiciona(dados.AdicionarCampoValor(), "P_VAL", "50", "100", "50", "Valor");
    // "abc" becomes 0, while the spaces around 7 are ignored: the edit is expected at x 0 and y 7
    // + 15 = 22.
    Posiciona(dados.AdicionarCampoValor(), "P_LETRAS", "abc", " 7 ", "30");
    // The width of 20 is not used for a date; the table below expects 100.
    Posiciona(dados.AdicionarCampoData(), "P_DTINI", "300", "10", "20", "Início");
    Posiciona(dados.AdicionarCampoSelecao(), "P_VAZIO", "10", "200", "120");
    auto *sel = static_cast<TItemCampoSelecao *>(
        Posiciona(dados.AdicionarCampoSelecao(), "P_TIPO", "150", "200", "120"));
    sel->SetItens("Todos\r\nAbertos\r\nFechados\r\n");
    Posiciona(dados.AdicionarCampoRadio(), "P_RADIO", "400", "200", "150", "Situação");
    auto *busca = static_cast<TItemCampoBusca *>(
        Posiciona(dados.AdicionarCampoBusca(), "P_CLI", "20", "300", "60", "Cliente"));
    busca->SetLargura2("200");
    const QDate hoje = QDate::currentDate();
    Monta();

    // The lookup row is worked out from X 20 and width 60: the button starts at 20 + 60 + 2 = 82
    // and is 24 wide, and the description starts at 82 + 24 + 4 = 110. The radio group stays at
    // its own Y of 200, as its caption is part of the group.
    const struct
    {
        const char *Controle;
        QRect Geometria; // width or height -1: not checked
    } casos[] = {
        {"LabelP_VAL", {50, 100, -1, -1}},     {"EditP_VAL", {50, 115, 50, 21}},
        {"EditP_LETRAS", {0, 22, 30, 21}},     {"LabelP_DTINI", {300, 10, -1, -1}},
        {"DTPP_DTINI", {300, 25, 100, 21}},    {"ComboBoxP_VAZIO", {10, 215, 120, 21}},
        {"RadioP_RADIO", {400, 200, 150, 20}}, {"LabelP_CLI", {20, 300, -1, -1}},
        {"EditCodP_CLI", {20, 315, 60, 21}},   {"bbP_CLI", {82, 315, 24, 21}},
        {"EditDesP_CLI", {110, 315, 200, 21}},
    };
    for (const auto &c : casos) {
        QWidget *w = Controle<QWidget>(QString::fromLatin1(c.Controle));
        // ASSERT rather than EXPECT, because the lines after it use the pointer.
        ASSERT_NE(w, nullptr) << c.Controle;
        EXPECT_EQ(w->pos(), c.Geometria.topLeft()) << c.Controle;
        if (c.Geometria.width() >= 0) {
            EXPECT_EQ(w->size(), QSize(c.Geometria.width(), c.Geometria.height())) << c.Controle;
        }
        // isVisibleTo asks whether the control would show once the form does, so the form itself
        // need not be on screen.
        EXPECT_TRUE(w->isVisibleTo(form.get())) << c.Controle;
    }
    EXPECT_EQ(Controle<TLabel>("LabelP_VAL")->Caption(), "Valor");
    EXPECT_EQ(Controle<TRadioGroup>("RadioP_RADIO")->Caption(), "Situação");
    EXPECT_EQ(Controle<TRadioGroup>("RadioP_RADIO")->Columns(), 1);
    EXPECT_EQ(Controle<TComboBox>("ComboBoxP_TIPO")->Style(), csDropDownList);
    // The line break after "Fechados" adds no empty fourth option.
    EXPECT_EQ(Controle<TComboBox>("ComboBoxP_TIPO")->Items().Count(), 3);
    EXPECT_EQ(Controle<TEdit>("EditP_VAL")->Color(), clWhite);
    EXPECT_EQ(Controle<TEdit>("EditDesP_CLI")->Color(), clInfoBk);
    EXPECT_FALSE(Controle<TEdit>("EditDesP_CLI")->TabStop());
    EXPECT_FALSE(Controle<TBitBtn>("bbP_CLI")->TabStop());
    EXPECT_FALSE(Controle<TBitBtn>("bbP_CLI")->Glyph().isNull());
    EXPECT_TRUE(Controle<TBitBtn>("bbP_CLI")->Caption().isEmpty());

    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    // P_TIPO has options and starts on the first, index 0; P_VAZIO and P_RADIO have none and send
    // -1. The lookup sends an empty code.
    EXPECT_EQ(Parametros(), QStringList({"P_VAL=", "P_LETRAS=", "P_DTINI=" + dia, "P_VAZIO=-1",
                                         "P_TIPO=0", "P_RADIO=-1", "P_CLI="}));
}

// What the user chooses is what is sent: the text as typed (digits only when SomenteNumero is
// "S"), the date as yyyy-mm-dd, the combo's and the radio's indexes.
TEST_F(CriadorFiltrosJasperTest, ValoresEscolhidos)
{
    auto *numero = static_cast<TItemCampoValor *>(
        Posiciona(dados.AdicionarCampoValor(), "P_NUM", "10", "10", "80"));
    numero->SetSomenteNumero("S");
    Posiciona(dados.AdicionarCampoValor(), "P_OBS", "10", "60", "80");
    Posiciona(dados.AdicionarCampoData(), "P_DTFIM", "200", "10", "80");
    static_cast<TItemCampoSelecao *>(
        Posiciona(dados.AdicionarCampoSelecao(), "P_SEL", "200", "60", "80"))
        ->SetItens("A\r\nB");
    auto *radio = static_cast<TItemCampoRadio *>(
        Posiciona(dados.AdicionarCampoRadio(), "P_RAD", "10", "120", "300"));
    radio->SetItens("Um\r\nDois\r\nTrês");
    radio->SetAltura("60");
    radio->SetQtdeColunas("3");
    Monta();
    // The keys below go to the focused edit, so the form has to be shown and active before typing
    // starts.
    MostraAtivo(*form);

    const auto digita = [](TEdit *edit, const QString &texto) {
        edit->SetFocus();
        // The key code is taken from the upper-case letter and the text from the character as
        // typed: "a" goes out as code 65 with text "a".
        for (const QChar c : texto)
            Tecla(c.toUpper().unicode(), QString(c));
    };
    // The letter is dropped and the comma is kept, so "1a2,3" leaves "12,3".
    digita(Controle<TEdit>("EditP_NUM"), "1a2,3");
    digita(Controle<TEdit>("EditP_OBS"), "a b");
    Controle<TDateTimePicker>("DTPP_DTFIM")->SetDate(QDate(2024, 2, 29));
    Controle<TComboBox>("ComboBoxP_SEL")->SetItemIndex(1);
    auto *grupo = Controle<TRadioGroup>("RadioP_RAD");
    EXPECT_EQ(grupo->height(), 60);
    EXPECT_EQ(grupo->Columns(), 3);
    // With options present the group starts on the first one, unlike the empty group of the
    // previous test, which sends -1.
    EXPECT_EQ(grupo->ItemIndex(), 0);
    grupo->SetItemIndex(2);
    // Indexes count from 0: "B" is 1 and "Três" is 2.
    EXPECT_EQ(Parametros(),
              QStringList({"P_NUM=12,3", "P_OBS=a b", "P_DTFIM=2024-02-29", "P_SEL=1", "P_RAD=2"}));
}

// Building again after a change replaces every control: one set, the new one; other children of
// the container go too.
TEST_F(CriadorFiltrosJasperTest, MontarDuasVezesDeixaUmConjunto)
{
    Posiciona(dados.AdicionarCampoValor(), "A", "0", "0", "40");
    Posiciona(dados.AdicionarCampoBusca(), "B", "0", "50", "40");
    // A label the builder did not create; it must be gone after the build, which shows that the
    // whole panel is emptied.
    new TLabel(QStringLiteral("solto"), painel);
    Monta();
    Monta();
    // Two controls for the value filter and four for the lookup: six names after two builds, not
    // twelve.
    EXPECT_EQ(Filhos(), QStringList({"LabelA", "EditA", "LabelB", "EditCodB", "bbB", "EditDesB"}));
    // Searched through the whole form, so a lookup helper left over from the first build would be
    // counted too.
    EXPECT_EQ(form->findChildren<TCriadorLookup *>().size(), 1);
    // Removing the item changes only the definition; its four controls go with the next build.
    dados.RemoverItem("B");
    Monta();
    EXPECT_EQ(Filhos(), QStringList({"LabelA", "EditA"}));
    EXPECT_EQ(criador->Count(), 1);
}

// Names the controls cannot take refuse the whole definition before anything is built.
TEST_F(CriadorFiltrosJasperTest, NomesRecusadosSemConstruirNada)
{
    // In each case the first name is acceptable and the second is refused, so the zero count below
    // proves that the good filter is not kept either. Repeats are found without regard to case,
    // and the message quotes the second spelling: "Cliente" then "CLIENTE" reports CLIENTE.
    const struct
    {
        QStringList Nomes;
        const char *Mensagem;
    } casos[] = {
        {{"P_A", "P_A"}, "Nome de filtro repetido: P_A"},
        {{"Cliente", "CLIENTE"}, "Nome de filtro repetido: CLIENTE"},
        {{"P_A", "P B"}, "Nome de filtro inválido: P B"},
        {{"P_A", "1P"}, "Nome de filtro inválido: 1P"},
        {{"P_A", ""}, "Nome de filtro inválido: "},
        {{"P_A", "Preço"}, "Nome de filtro inválido: Preço"},
    };
    for (const auto &c : casos) {
        TDadosRelatorioJasper d;
        // Posiciona takes a plain C string, so the item gets an empty name first and the QString
        // afterwards.
        for (const QString &n : c.Nomes)
            Posiciona(d.AdicionarCampoValor(), "", "0", "0", "10")->SetNome(n);
        criador->LimparPainel();
        // Either call may raise. The failure line is reached only if both return, and it records
        // the case without ending the loop.
        try {
            criador->CriarFiltros(d);
            criador->MontarControles();
            ADD_FAILURE() << c.Mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Mensagem));
        }
        EXPECT_EQ(criador->Count(), 0) << c.Mensagem;
        EXPECT_TRUE(Filhos().isEmpty()) << c.Mensagem;
    }
    // An item of no filter kind gets no control, so its name is not looked at.
    TDadosRelatorioJasper d;
    d.AdicionarItem("TItemRelatorioJasper")->SetNome("nao vale");
    Posiciona(d.AdicionarCampoValor(), "P_A", "0", "0", "10");
    criador->CriarFiltros(d);
    // Two items but one filter: "nao vale" has a space and would have been refused had it been
    // checked.
    EXPECT_EQ(criador->Count(), 1);
}

// A lookup filter against the database: the code typed finds its description, and the code is
// what is sent.
TEST_F(CriadorFiltrosJasperTest, BuscaEnviaCodigoNaoDescricao)
{
    auto *busca = static_cast<TItemCampoBusca *>(
        Posiciona(dados.AdicionarCampoBusca(), "P_EMP", "10", "10", "60", "Empresa"));
    busca->SetLargura2("200");
    // The first column is the code and the second the description expected in EditDesP_EMP.
    busca->SetSQL("select parcod, pardes from par");
    Monta();
    auto *codigo = Controle<TEdit>("EditCodP_EMP");
    codigo->SetText(QString::number(EmpresaTeste));
    // The description is looked up when the code edit is left, so the test calls that handler
    // itself after setting the text; the assertion stops the test if no handler is attached.
    ASSERT_TRUE(codigo->OnExit);
    codigo->OnExit(codigo);
    EXPECT_EQ(Controle<TEdit>("EditDesP_EMP")->Text(), "EMPRESA TESTE");
    EXPECT_EQ(Parametros(), QStringList({"P_EMP=" + QString::number(EmpresaTeste)}));
}

// A form with one filter of each kind, as the user sees it.
TEST_F(CriadorFiltrosJasperTest, ImagemComUmFiltroDeCadaTipo)
{
    static_cast<TItemCampoValor *>(
        Posiciona(dados.AdicionarCampoValor(), "P_PEDIDO", "20", "10", "100", "Pedido"))
        ->SetSomenteNumero("S");
    // A width of "0" does no harm here, as the date picker does not take its width from the item.
    Posiciona(dados.AdicionarCampoData(), "P_DTINI", "20", "60", "0", "Data Inicial");
    static_cast<TItemCampoSelecao *>(
        Posiciona(dados.AdicionarCampoSelecao(), "P_SIT", "200", "60", "150", "Situação"))
        ->SetItens("Todas\r\nAbertas\r\nFechadas");
    auto *radio = static_cast<TItemCampoRadio *>(
        Posiciona(dados.AdicionarCampoRadio(), "P_ORDEM", "20", "110", "330", "Ordem"));
    radio->SetItens("Código\r\nNome\r\nValor");
    radio->SetAltura("60");
    radio->SetQtdeColunas("3");
    auto *busca = static_cast<TItemCampoBusca *>(
        Posiciona(dados.AdicionarCampoBusca(), "P_CLI", "20", "185", "70", "Cliente"));
    busca->SetLargura2("230");
    busca->SetSQL("select parcod, pardes from par");
    Monta();
    MostraAtivo(*form);
    // Only checks that the saved picture can be read back; its contents are not compared.
    const QString arquivo = SalvaImagem(*form, QStringLiteral("filtros-relatorio.png"));
    EXPECT_FALSE(QImage(arquivo).isNull());
    // Counts filters, not widgets: the lookup is one filter although it has several controls.
    EXPECT_EQ(criador->Count(), 5);
}

} // namespace controles_filtros_teste
