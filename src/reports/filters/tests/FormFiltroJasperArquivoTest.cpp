/*
 * Drives the filter form the way a user reaches it: a report definition is stored in the database,
 * the form is opened by its menu key, filters are set and the generate button is clicked. The
 * tests then compare the arguments of the started viewer, or the requests a recording report
 * received, with the values set. The fixture holds what the tests share: it empties both report
 * tables, silences the hook that shows a drawn report, and afterwards destroys the forms and puts
 * the hook back. A test must store its report before opening it, since the menu key is derived
 * from the report code.
 */
#include "reports/filters/FormFiltroJasperArquivo.h"

#include "core/forms/RegistroForms.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "core/tests/ValidacaoTestSupport.h"
#include "platform/files/XmlParse.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "reports/RegistroRelatorios.h"
#include "reports/filters/CriadorFiltrosJasper.h"
#include "reports/filters/DadosRelatorioJasper.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PastaProgramaTeste.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/VisualizadorTeste.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>

namespace formulario_filtros_teste {

// Keeps every request of the report it stands for.
class TRelatorioGravado : public TRelatorioPrograma
{
public:
    // The list stays the caller's and must outlive every request made to this report, which keeps
    // only the pointer.
    explicit TRelatorioGravado(QStringList *pedidos) : pedidos_(pedidos) {}
    // One page with the request written on it.
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        *pedidos_ << QStringLiteral("DOC ") + Resumo(p);
        // The same summary goes to the list and onto the page, so a test can check both the
        // request and the text of the finished PDF. Appending works in a const method because only
        // the pointer is const here, not the list.
        TReportDocument documento;
        TReportItem texto;
        texto.rect = QRectF(20, 20, 0, 0);
        texto.text = Resumo(p);
        texto.font = QFont(QStringLiteral("DejaVu Sans"), 12);
        documento.AddPage() << texto;
        return documento;
    }
    void Planilha(const TParametrosRelatorio &p, const QString &) const override
    {
        *pedidos_ << QStringLiteral("XLS ") + Resumo(p);
    }

private:
    // Gives one line such as "ov_filtro_teste P_DTINI=2024-01-31 P_TIPO=2", from the raw parameter
    // values; other parameters, P_VAL among them, are left out.
    static QString Resumo(const TParametrosRelatorio &p)
    {
        return p.Relatorio() + QStringLiteral(" P_DTINI=") + p.Bruto(QStringLiteral("P_DTINI")) +
               QStringLiteral(" P_TIPO=") + p.Bruto(QStringLiteral("P_TIPO"));
    }
    QStringList *pedidos_;
};

class FormFiltroJasperArquivoTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Menu rows carry a report code in menurelatoriocod, so they go before the reports they
        // refer to.
        ExecutaSQL(QStringLiteral("delete from menurel"));
        ExecutaSQL(QStringLiteral("delete from relatorio"));
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        // The hook is static and outlasts the test, so its value is kept for TearDown before an
        // empty function replaces it.
        mostra_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    }
    void TearDown() override
    {
        // Deleting a form takes its own top-level children (pop-ups) with it.
        QList<QPointer<TFormFiltroJasperArquivo>> formularios;
        // Hidden forms are collected too, unlike in Formularios(), so none is carried into the
        // next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormFiltroJasperArquivo *>(w))
                formularios << f;
        // A QPointer turns null when its form is destroyed, so a form that already went with its
        // parent ends here as a delete of null, which does nothing.
        for (const auto &f : formularios)
            delete f.data();
        TDMImpressao::MostraRelatorio = mostra_;
        // The recorder a test registers under this name points to a list local to that test, which
        // no longer exists at this point; its entry is overwritten with null.
        RegistrarRelatorioJasper(QStringLiteral("ov_filtro_teste"), nullptr);
        ValidacaoTest::TearDown();
    }

    // The report `codigo` in the register and the menu, with the definition `monta` makes
    // stored as the designer stores it.
    void Relatorio(int codigo, const QString &nome, const QString &jasper,
                   const std::function<void(TDadosRelatorioJasper &)> &monta)
    {
        // Removing the old rows first lets one test call this twice with the same code and so
        // replace the definition.
        ExecutaSQL(QStringLiteral("delete from menurel where menurelatoriocod = :0"),
                   Variant(codigo));
        ExecutaSQL(QStringLiteral("delete from relatorio where relatoriocod = :0"),
                   Variant(codigo));
        TDadosRelatorioJasper dados;
        // Code 12 gives "rel12.xml", the name under which the file is looked for once the form has
        // been opened.
        dados.SetArquivo(QStringLiteral("rel%1.xml").arg(codigo));
        dados.SetJasper(jasper);
        monta(dados);
        // This local hides the fixture's member of the same name. Its directory is deleted on
        // return, so the saved file has to be read within this function.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("d.xml"));
        dados.Salvar(arquivo);
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Each byte of the file becomes one character, and the last two characters are dropped
        // before the text is stored.
        ExecutaSQL(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, "
                                  "relatorioarqjasper, relatorioxml) values (:0, :1, :2, :3)"),
                   VarArrayOf({Variant(codigo), Variant(nome), Variant(jasper),
                               Variant(QString::fromLatin1(f.readAll()).chopped(2))}));
        // Three values fill four columns: ":0" occurs twice, so the menu entry and the report
        // share one code. For code 12 the menu key is "rel12".
        ExecutaSQL(QStringLiteral("insert into menurel (menucod, menudes, menuform, "
                                  "menurelatoriocod) values (:0, :1, :2, :0)"),
                   VarArrayOf({Variant(codigo), Variant(nome),
                               Variant(QStringLiteral("rel%1").arg(codigo))}));
    }

    QList<TFormFiltroJasperArquivo *> Formularios() const
    {
        QList<TFormFiltroJasperArquivo *> lista;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormFiltroJasperArquivo *>(w); f && f->isVisible())
                lista << f;
        return lista;
    }
    TFormFiltroJasperArquivo *AbreMenu(const QString &chave)
    {
        // Top-level widgets come in no promised order, so the new form is found by comparing the
        // lists before and after opening. If none is new the test is marked failed and null
        // returned, which callers must check before using the form.
        const auto antes = Formularios();
        EXPECT_TRUE(AbrirTelaPorMenuForm(chave));
        for (TFormFiltroJasperArquivo *f : Formularios())
            if (!antes.contains(f))
                return f;
        ADD_FAILURE() << "nenhum formulário novo";
        return nullptr;
    }
    // Controls are found by a prefix plus the item's name, "DTP" with "P_DTINI" and "ComboBox"
    // with "P_TIPO". The form must come from a definition holding both items, because the lookups
    // are not checked for null.
    static void DataEIndice(TFormFiltroJasperArquivo *f, const QDate &data, int indice)
    {
        f->Panel2->findChild<TDateTimePicker *>(QStringLiteral("DTPP_DTINI"))->SetDate(data);
        f->Panel2->findChild<TComboBox *>(QStringLiteral("ComboBoxP_TIPO"))->SetItemIndex(indice);
    }
    // The order of the three items matters, as the generated parameters are expected in it. No
    // test fills P_VAL, which makes it the case of an empty value.
    static void DefinicaoDataETipo(TDadosRelatorioJasper &d)
    {
        auto *data = d.AdicionarCampoData();
        data->SetNome(QStringLiteral("P_DTINI"));
        data->SetRotulo(QStringLiteral("Data Inicial"));
        data->SetPosX(QStringLiteral("20"));
        data->SetPosY(QStringLiteral("20"));
        auto *tipo = d.AdicionarCampoSelecao();
        tipo->SetNome(QStringLiteral("P_TIPO"));
        // One choice per line, counted from 0: index 1 is "Abertos" and index 2 "Fechados". The
        // index is what gets sent, not the text.
        tipo->SetItens(QStringLiteral("Todos\r\nAbertos\r\nFechados"));
        tipo->SetPosX(QStringLiteral("200"));
        tipo->SetPosY(QStringLiteral("20"));
        tipo->SetLargura(QStringLiteral("120"));
        auto *valor = d.AdicionarCampoValor();
        valor->SetNome(QStringLiteral("P_VAL"));
        valor->SetPosX(QStringLiteral("20"));
        valor->SetPosY(QStringLiteral("70"));
        valor->SetLargura(QStringLiteral("80"));
    }

    TPastaProgramaTeste pasta;
    std::function<void(const TReportDocument &)> mostra_;
};

// From the menu: the report's name as caption and title, its filters built, the parameters in
// item order after "P_USU" (the date as yyyy-mm-dd, the combo's index, an empty value as 0),
// "PDF" chosen at first.
TEST_F(FormFiltroJasperArquivoTest, MenuAbreFormularioEGerarEnviaParametros)
{
    Relatorio(12, QStringLiteral("Vendas por Região"), QStringLiteral("ov_vendas_regiao"),
              DefinicaoDataETipo);
    TVisualizadorTeste visualizador({QStringLiteral("ov_vendas_regiao")});
    TFormFiltroJasperArquivo *f = AbreMenu(QStringLiteral("rel12"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Vendas por Região"));
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("Vendas por Região"));
    EXPECT_EQ(f->size(), QSize(910, 601));
    EXPECT_EQ(f->rgFormato->Caption(), QStringLiteral("Formato Saída"));
    EXPECT_EQ(f->rgFormato->ItemIndex(), 1);
    EXPECT_EQ(f->tbSair->Hint(), QStringLiteral("Retorna"));
    EXPECT_TRUE(QFile::exists(pasta.Arquivo(QStringLiteral("rel12.xml"))));
    ASSERT_NE(LocalizaFormAberto(ListaFormsAbertos, f), nullptr);
    EXPECT_TRUE(LocalizaFormAberto(ListaFormsAbertos, f)->aberto);

    DataEIndice(f, QDate(2024, 3, 5), 1);
    // The form starts on index 1; index 0 is the choice whose viewer arguments must include "VIS".
    f->rgFormato->SetItemIndex(0);
    f->tbGerar->Click();
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    const QStringList args = visualizador.Iniciados.first();
    EXPECT_TRUE(args.join(' ').contains(QStringLiteral("relatorios/ov_vendas_regiao")))
        << args.join(' ').toStdString();
    // Comparing everything from P_USU to the end of the list also catches a surplus or misplaced
    // parameter, while the arguments before it stay open.
    const qsizetype usu = args.indexOf(QStringLiteral("P_USU=%1").arg(Sessao.CodigoUsuario));
    ASSERT_GE(usu, 0) << args.join(' ').toStdString();
    EXPECT_EQ(args.mid(usu), QStringList({QStringLiteral("P_USU=%1").arg(Sessao.CodigoUsuario),
                                          "P_DTINI=2024-03-05", "P_TIPO=1", "P_VAL=0"}));
    EXPECT_TRUE(args.contains(QStringLiteral("VIS")));
}

// A definition without items shows only the format choice and sends only "P_USU".
TEST_F(FormFiltroJasperArquivoTest, SemItensEnviaSoUsuario)
{
    Relatorio(14, QStringLiteral("Simples"), QStringLiteral("ov_simples"),
              [](TDadosRelatorioJasper &) {});
    TVisualizadorTeste visualizador({QStringLiteral("ov_simples")});
    TFormFiltroJasperArquivo *f = AbreMenu(QStringLiteral("rel14"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Panel2->findChildren<QWidget *>().isEmpty());
    f->rgFormato->SetItemIndex(0);
    f->tbGerar->Click();
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    // P_USU being the last argument shows that no filter parameter follows it.
    EXPECT_EQ(visualizador.Iniciados.first().last(),
              QStringLiteral("P_USU=%1").arg(Sessao.CodigoUsuario));
}

// A report file given as a path whose name is a report the program draws: that report gets the
// request and draws it in the format chosen (the PDF read back, "Excel(XLS)" the workbook).
TEST_F(FormFiltroJasperArquivoTest, ArquivoDeRelatorioDoProgramaDesenhadoNoFormatoEscolhido)
{
    TAreaDeTrabalhoTeste desktop;
    QStringList pedidos;
    // Registered in lower case without folder or extension, while the stored path has a folder,
    // capitals and ".jasper": the request must still reach this report, under the lower-case name.
    RegistrarRelatorioJasper(QStringLiteral("ov_filtro_teste"),
                             std::make_shared<TRelatorioGravado>(&pedidos));
    Relatorio(15, QStringLiteral("Filtro"),
              QStringLiteral("/opt/relatorios/OV_FILTRO_TESTE.jasper"), DefinicaoDataETipo);
    TFormFiltroJasperArquivo *f = AbreMenu(QStringLiteral("rel15"));
    ASSERT_NE(f, nullptr);
    DataEIndice(f, QDate(2024, 1, 31), 2);
    // The expected message is announced before the click that brings it up, and again before the
    // second click.
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    f->tbGerar->Click();
    const QString pdf = UltimoArquivoRelatorioPrograma();
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString();
    EXPECT_TRUE(PdfProbe::Text(pdf).contains(QStringLiteral("P_DTINI=2024-01-31 P_TIPO=2")))
        << PdfProbe::Text(pdf).toStdString();
    f->rgFormato->SetItemIndex(2);
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    f->tbGerar->Click();
    // Exactly one entry per click: the PDF choice asks only for the document, the workbook choice
    // only for the sheet.
    EXPECT_EQ(pedidos, QStringList({"DOC ov_filtro_teste P_DTINI=2024-01-31 P_TIPO=2",
                                    "XLS ov_filtro_teste P_DTINI=2024-01-31 P_TIPO=2"}));
}

// The same entry twice: the file written again from the database, a second form.
TEST_F(FormFiltroJasperArquivoTest, MesmaEntradaDuasVezesReescreveEAbreOutro)
{
    Relatorio(16, QStringLiteral("Duas"), QStringLiteral("ov_duas"), DefinicaoDataETipo);
    TFormFiltroJasperArquivo *primeiro = AbreMenu(QStringLiteral("rel16"));
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(primeiro->FCriador()->Count(), 3);
    // Same code and menu key, but now a single item instead of three, so the item count tells
    // which definition a form was built from.
    Relatorio(16, QStringLiteral("Duas"), QStringLiteral("ov_duas"), [](TDadosRelatorioJasper &d) {
        d.AdicionarCampoData()->SetNome(QStringLiteral("P_SO_DATA"));
    });
    TFormFiltroJasperArquivo *segundo = AbreMenu(QStringLiteral("rel16"));
    ASSERT_NE(segundo, nullptr);
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(Formularios().size(), 2);
    EXPECT_EQ(segundo->FCriador()->Count(), 1);
    // The first form keeps the definition it was opened with, although the stored one has changed
    // since.
    EXPECT_EQ(primeiro->FCriador()->Count(), 3);
    SalvaImagem(*primeiro, QStringLiteral("filtro-arquivo.png"));

    // A stored definition that is cut: the error reaches the caller, the form has no filters.
    ExecutaSQL(QStringLiteral("update relatorio set relatorioxml = '<Configuration><Items>' "
                              "where relatoriocod = 16"));
    const auto antes = Formularios();
    // Both elements are left unclosed, so parsing throws. The form opened for this entry stays
    // visible even so, which is why the lines below can inspect it.
    EXPECT_THROW(AbrirTelaPorMenuForm(QStringLiteral("rel16")), EXmlError);
    for (TFormFiltroJasperArquivo *f : Formularios())
        if (!antes.contains(f)) {
            EXPECT_TRUE(f->Panel2->findChildren<QWidget *>().isEmpty());
            EXPECT_EQ(f->FDados()->Count(), 0);
        }
    // Two earlier forms plus the one whose definition failed. Without this count the loop above
    // would also pass if it had found no new form.
    EXPECT_EQ(Formularios().size(), 3);
}

} // namespace formulario_filtros_teste
