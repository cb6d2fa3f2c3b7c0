// The Sorvani environment's cash statement against the cash statement screen's own figures for
// the company and the period (every register): the same movements, credits and debits, grouped
// per account; drawn to PDF on the desktop from the environment screen's "&Imprimir".
#include "finance/cash/tests/CaixaTestSupport.h"
#include "finance/cash/tests/ExtratoCaixaTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioPrograma.h"
#include "fiscal/book/FormAmbienteSorvani.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "reports/RelatoriosAmbienteFiscal.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTemporaryDir>

namespace {

class RelatoriosAmbienteFiscalTest : public CaixaTest
{
protected:
    void SetUp() override
    {
        CaixaTest::SetUp();
        TRegistry::SetStoreFileName(registro_.filePath(QStringLiteral("registro.ini")));
        RegistrarRelatoriosAmbienteFiscal();
        // Before, reversed, in the period on both registers, after.
        Mov(1, Loja, 100, D1);
        Mov(2, Loja, 999, D5, ClienteA, QDate(), false, "X");
        Mov(3, Banco, 700, D5);
        Mov(10, Loja, 50, D5);
        Mov(11, Loja, -30.25, D5, ClienteB);
        Mov(12, Loja, 5, D6);
        Mov(13, Loja, 1000, D7);
    }
    void TearDown() override
    {
        delete FrmExtrMovCx.data();
        CaixaTest::TearDown();
    }

    QTemporaryDir registro_;
};

// The statement lists the screen's movements of the company (every register) and totals the
// screen's entries and exits; each account apart.
TEST_F(RelatoriosAmbienteFiscalTest, ExtratoIgualAoDaTelaDeExtrato)
{
    TFrmExtrMovCx *f = AbreExtratoCaixa(QDate(2026, 5, 3), D6, QString());
    f->EditEmpCod->SetText(QString::number(EmpresaTeste));
    f->Selecionar();
    QStringList tela;
    for (f->QCxmv->First(); !f->QCxmv->Eof(); f->QCxmv->Next())
        tela << f->QCxmv->FieldByName(QStringLiteral("doc_notafiscal")).AsString();
    tela.sort();
    ASSERT_EQ(tela, QStringList({"D10", "D11", "D12", "D3"}));

    const QStringList pedido = {"P_DTDE=2026-05-03", "P_DTATE=2026-05-06",
                                QStringLiteral("P_EMP=%1").arg(EmpresaTeste)};
    QStringList relatorio, grupos;
    QString total;
    for (const TLinhaListagem &l : ListagemExtratoCaixaSorvani()->Linhas(
             TParametrosRelatorio(QStringLiteral("ov_extrato_caixa_sorvani"), pedido))) {
        if (l.Tipo == TLinhaListagem::Detalhe)
            relatorio << l.Celulas.at(2);
        if (l.Tipo == TLinhaListagem::Grupo)
            grupos << l.Celulas.first();
        if (l.Tipo == TLinhaListagem::Total)
            total = l.Celulas.at(6) + QLatin1Char(' ') + l.Celulas.at(7);
    }
    // Per account: the rent's movement, then the sales' in date order.
    EXPECT_EQ(relatorio, QStringList({"D11", "D3", "D10", "D12"}));
    EXPECT_EQ(grupos.size(), 2);
    relatorio.sort();
    EXPECT_EQ(relatorio, tela);
    EXPECT_EQ(total, f->lbEntradas->Caption() + QLatin1Char(' ') + f->lbSaidas->Caption());
    EXPECT_EQ(total, QStringLiteral("755,00 30,25"));

    // Another company's request lists nothing; one without company or dates is refused.
    const auto l = ListagemExtratoCaixaSorvani();
    EXPECT_TRUE(
        l->Linhas(TParametrosRelatorio(QStringLiteral("ov_extrato_caixa_sorvani"),
                                       {"P_DTDE=2026-05-03", "P_DTATE=2026-05-06", "P_EMP=7100"}))
            .isEmpty());
    const struct
    {
        QStringList Pecas;
        const char *Recusa;
    } recusas[] = {
        {{"P_DTDE=2026-05-03", "P_DTATE=2026-05-06", "P_EMP=0"}, "Informe a empresa"},
        {{"P_DTATE=2026-05-06", "P_EMP=5001"}, "Informe a data inicial"},
        {{"P_DTDE=2026-05-03", "P_EMP=5001"}, "Informe a data final"},
    };
    for (const auto &r : recusas) {
        try {
            l->Linhas(TParametrosRelatorio(QStringLiteral("ov_extrato_caixa_sorvani"), r.Pecas));
            ADD_FAILURE() << r.Recusa;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QString::fromUtf8(r.Recusa) +
                          QStringLiteral(" para o relatório ov_extrato_caixa_sorvani."));
        }
    }
}

// "&Imprimir" in "PDF" on the environment screen, as the user does: the statement of the
// session's company on the desktop, its movements, accounts and totals in the text.
TEST_F(RelatoriosAmbienteFiscalTest, ImprimirPelaTelaEmPdf)
{
    TAreaDeTrabalhoTeste desktop;
    TFormAmbienteSorvani *f = CreateForm<TFormAmbienteSorvani>();
    f->Dti->SetDate(QDate(2026, 5, 3));
    f->Dtf->SetDate(D6);
    f->rgFormato->SetItemIndex(1);
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    f->bbImprimir->click();
    const QString arquivo = UltimoArquivoRelatorioPrograma();
    ASSERT_TRUE(arquivo.startsWith(desktop.Pasta())) << arquivo.toStdString();
    const QString texto = PdfProbe::Text(arquivo);
    PdfProbe::SaveArtefact(arquivo, 1, QStringLiteral("ov_extrato_caixa_sorvani"));
    for (const char *t : {"Extrato de Caixa por Conta", "Período: 03/05/2026", "Empresa: 5001",
                          "VENDAS", "ALUGUEL", "D10", "BANCO X", "CLIENTE B", "30,25", "755,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    for (const char *t : {"999,00", "1.000,00", "D13"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    delete f;
}

} // namespace
