// The cash statement's reports against the statement screen's own figures: the screen driven
// for a register and period, its request drawn to PDF on the desktop and read back; the rows,
// running balances and totals as the screen shows them; the summary per account.
#include "finance/cash/tests/CaixaTestSupport.h"
#include "finance/cash/tests/ExtratoCaixaTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Valores.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TFormPreview.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "reports/RelatoriosCaixa.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFileInfo>

namespace {

class RelatoriosCaixaTest : public CaixaTest
{
protected:
    void SetUp() override
    {
        CaixaTest::SetUp();
        RegistrarRelatoriosCaixa();
    }
    void TearDown() override
    {
        delete FrmExtrMovCx.data();
        CaixaTest::TearDown();
    }

    static TFrmExtrMovCx *Tela(const QDate &de, const QDate &ate, const QString &caixa)
    {
        TFrmExtrMovCx *f = AbreExtratoCaixa(de, ate, caixa);
        f->Selecionar();
        return f;
    }

    // The screen's request drawn to PDF on the desktop; its text, one line a row.
    QString Pdf(TFrmExtrMovCx *f, bool resumo, const TAreaDeTrabalhoTeste &desktop)
    {
        TAbridorGravado abridor;
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        EXPECT_TRUE(f->RelatorioExtrato(resumo).Gerar(frPDF));
        const QString arquivo = UltimoArquivoRelatorioPrograma();
        EXPECT_TRUE(arquivo.startsWith(desktop.Pasta())) << arquivo.toStdString();
        QStringList linhas;
        for (const QString &l : PdfProbe::Text(arquivo).split(QLatin1Char('\n')))
            linhas << l.simplified();
        return linhas.join(QLatin1Char('\n'));
    }
};

} // namespace

// Two registers, a reversed movement and one before the period: the statement of one register
// lists the screen's rows with the screen's running balance on each, and totals the screen's
// entries and exits; the PDF of the screen's "&Imprimir" request carries them, and the summary
// sums the same movements per account.
TEST_F(RelatoriosCaixaTest, ExtratoIgualAoDaTela)
{
    Mov(1, Loja, 100, D1);
    Mov(2, Loja, 999, D5, ClienteA, QDate(), false, "X");
    Mov(3, Banco, 700, D5);
    Mov(10, Loja, 50, D5);
    Mov(11, Loja, -30.25, D5, ClienteB);
    Mov(12, Loja, 5, D6);
    Mov(13, Loja, 1000, D7);
    TFrmExtrMovCx *f = Tela(QDate(2026, 5, 3), D6, QString::number(Loja));

    // The screen's rows: document and running balance.
    QStringList tela;
    for (f->QCxmv->First(); !f->QCxmv->Eof(); f->QCxmv->Next())
        tela << f->QCxmv->FieldByName(QStringLiteral("doc_notafiscal")).AsString() +
                    QLatin1Char(' ') +
                    FormataValor(f->QCxmv->FieldByName(QStringLiteral("acumulado")).AsFloat());
    ASSERT_EQ(tela, QStringList({"D10 150,00", "D11 119,75", "D12 124,75"}));

    const TRelatorioVisualizador pedido = f->RelatorioExtrato(false);
    const TParametrosRelatorio p(pedido.Relatorio(), pedido.Parametros());
    QStringList relatorio;
    QString total;
    const auto l = ListagemExtratoCaixa();
    for (const TLinhaListagem &linha : l->Linhas(p)) {
        if (linha.Tipo == TLinhaListagem::Detalhe)
            relatorio << linha.Celulas.at(2) + QLatin1Char(' ') + linha.Celulas.at(9);
        if (linha.Tipo == TLinhaListagem::Total)
            total = linha.Celulas.at(7) + QLatin1Char(' ') + linha.Celulas.at(8);
    }
    EXPECT_EQ(relatorio, tela);
    EXPECT_EQ(total, f->lbEntradas->Caption() + QLatin1Char(' ') + f->lbSaidas->Caption());
    EXPECT_EQ(relatorio.last().section(QLatin1Char(' '), 1), f->lbSaldoFinal->Caption());

    TAreaDeTrabalhoTeste desktop;
    const QString texto = Pdf(f, false, desktop);
    for (const char *trecho : {"Extrato de Movimentação de Caixa", "Caixa: 7601 - LOJA", "D10",
                               "CLIENTE B", "30,25", "124,75", "55,00", "Período: 03/05/2026"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("999,00")));
    EXPECT_FALSE(texto.contains(QStringLiteral("700,00")));

    // The summary: per account, the screen's "Contas" figures.
    QStringList contas;
    for (const TLinhaListagem &linha : ListagemExtratoCaixaResumo()->Linhas(TParametrosRelatorio(
             QStringLiteral("ov_extrato_caixa_resumo"), f->RelatorioExtrato(true).Parametros())))
        if (linha.Tipo == TLinhaListagem::Detalhe)
            contas << linha.Celulas.mid(1).join(QLatin1Char('|'));
    EXPECT_EQ(contas, QStringList({"ALUGUEL|0,00|30,25|-30,25", "VENDAS|55,00|0,00|55,00"}));
    const QString resumo = Pdf(f, true, desktop);
    EXPECT_TRUE(resumo.contains(QStringLiteral("Resumo"))) << resumo.toStdString();
    EXPECT_TRUE(resumo.contains(QStringLiteral("ALUGUEL"))) << resumo.toStdString();
}

// As a user: "&Imprimir" opens the statement in the preview and "Salvar PDF" there leaves it on
// the desktop, with the screen's rows; with "Layout - 2" the same button draws the movements by
// account group, the credits and debits summing to the screen's entries and exits.
TEST_F(RelatoriosCaixaTest, ImprimirComoUsuarioNosDoisLayouts)
{
    Mov(10, Loja, 50, D5);
    Mov(11, Loja, -30.25, D5, ClienteB);
    Mov(12, Loja, 5, D6);
    TFrmExtrMovCx *f = Tela(QDate(2026, 5, 3), D6, QString::number(Loja));
    TAreaDeTrabalhoTeste desktop;
    QString pdf;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &documento) {
        TFormPreview preview(documento);
        preview.AskPdfFileName = [&](const QString &sugerido) {
            pdf = desktop.Arquivo(QFileInfo(sugerido).fileName());
            return pdf;
        };
        preview.tbSalvarPDFClick();
    };
    struct Restaura
    {
        std::function<void(const TReportDocument &)> Anterior;
        ~Restaura() { TDMImpressao::MostraRelatorio = Anterior; }
    } restaura{anterior};

    f->ToolButton4->Click();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    QString texto = PdfProbe::Text(pdf);
    for (const char *trecho :
         {"Extrato de Movimentação de Caixa", "D10", "D11", "D12", "CLIENTE B", "24,75"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();

    pdf.clear();
    f->ComboLayoutImpres->SetItemIndex(1);
    f->ToolButton4->Click();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    texto = PdfProbe::Text(pdf);
    for (const char *trecho : {"Layout 2", "Grupo de Contas: 8652 - DESPESAS", "D10", "D11", "D12"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();

    const TRelatorioVisualizador pedido = f->RelatorioExtrato(false);
    ASSERT_EQ(pedido.Relatorio(), QStringLiteral("ov_extrato_cx_layout_II"));
    const auto totais = [&](const QStringList &troca) {
        QStringList parametros = pedido.Parametros();
        for (const QString &t : troca)
            for (QString &p : parametros)
                if (p.section(u'=', 0, 0) == t.section(u'=', 0, 0))
                    p = t;
        QStringList documentos;
        QString total;
        for (const TLinhaListagem &linha : ListagemExtratoCaixaLayout2()->Linhas(
                 TParametrosRelatorio(pedido.Relatorio(), parametros))) {
            if (linha.Tipo == TLinhaListagem::Detalhe)
                documentos << linha.Celulas.at(2);
            if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(7) + QLatin1Char(' ') + linha.Celulas.at(8);
        }
        documentos.sort();
        return documentos.join(u' ') + QStringLiteral(" | ") + total;
    };
    EXPECT_EQ(totais({}), QStringLiteral("D10 D11 D12 | ") + f->lbEntradas->Caption() +
                              QLatin1Char(' ') + f->lbSaidas->Caption());
    EXPECT_EQ(totais({QStringLiteral("P_VISAO=1")}), QStringLiteral("D11 | 0,00 30,25"));
    EXPECT_EQ(totais({QStringLiteral("P_VISAO=2")}), QStringLiteral("D10 D12 | 55,00 0,00"));
}
