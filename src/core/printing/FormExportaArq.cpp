/*
 * Asks the user for a spreadsheet or a text file and runs the matching export. ExportaParaArquivo
 * creates the dialog, gives it the dataset and base name, shows it modally and reads the outcome
 * from Exportou afterwards. The spreadsheet choice depends on the installation: with the Java
 * exporter present a text file is written and handed to it, otherwise the workbook is written
 * directly.
 */
#include "core/printing/FormExportaArq.h"

#include "core/forms/RegistroForms.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDataSet.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Strings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

QPointer<TFormExportaArq> FormExportaArq;

TFormExportaArq::TFormExportaArq(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormExportaArq"));
    FormExportaArq = this;
    // The function reads the global pointer when it is called. That pointer is a QPointer, so it
    // gives null once the dialog is destroyed instead of a dangling address.
    DefineJanelaAuxiliar(TJanelaAuxiliar::FormExportaArq,
                         []() -> TForm * { return FormExportaArq.data(); });
    SetCaption(QStringLiteral("Exportar para Arquivo"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    auto *layout = new QVBoxLayout(this);
    LabelTitulo = new TLabel(QStringLiteral("Utilitário de Exportação de Arquivo."), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    LabelTitulo->Font().SetStyle(fsBold);
    layout->addWidget(LabelTitulo);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->Items().AddStrings({QStringLiteral("Exportar para Planilha (Excel) "),
                                     QStringLiteral("Exportar para Arquivo de texto .txt")});
    // Index 0 is the spreadsheet, the value bbSelAbClick tests for; the other item falls to the
    // text file.
    RadioGroup1->SetItemIndex(0);
    layout->addWidget(RadioGroup1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    bbSelAb = new TBitBtn(QStringLiteral("Ok"), this);
    bbSelAb->setObjectName(QStringLiteral("bbSelAb"));
    bbSelAb->SetDefault(true);
    BitBtn1 = new TBitBtn(QStringLiteral("Sair"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->SetCancel(true);
    botoes->addWidget(bbSelAb);
    botoes->addWidget(BitBtn1);
    layout->addLayout(botoes);

    bbSelAb->OnClick = [this](QObject *sender) { bbSelAbClick(sender); };
    BitBtn1->OnClick = [this](QObject *sender) { BitBtn1Click(sender); };
}

// An empty result means there is no exporter, and bbSelAbClick chooses the spreadsheet route by
// it.
QString TFormExportaArq::ExportadorExcel()
{
    const QString jar = ProgramFile(QStringLiteral("exportarexcel.jar"));
    return QFileInfo(jar).isFile() ? jar : QString();
}

// Expects fileName to be written already, which is why the missing Java warning can point the user
// to it. True means only that the process started, not that a spreadsheet exists.
bool TFormExportaArq::ExecutaExportadorExcel(const QString &fileName)
{
    const QString java = ProgramaJava();
    if (java.isEmpty()) {
        MostraAviso(QStringLiteral("O Java não foi encontrado neste computador; a planilha não "
                                   "pode ser gerada.\r\nArquivo de texto gerado: ") +
                    fileName);
        return false;
    }
    if (!StartProgram(
            java,
            {QStringLiteral("-jar"), ProgramFile(QStringLiteral("exportarexcel.jar")), fileName},
            ProgramFolder())) {
        MostraAviso(QStringLiteral("Não foi possível iniciar o exportador de planilhas."));
        return false;
    }
    return true;
}

void TFormExportaArq::bbSelAbClick(QObject *)
{
    // Closing does not destroy the dialog, which ExportaParaArquivo owns, so its members stay
    // usable during the export below.
    Close();
    if (!dataSet_)
        return;
    exportou_ = true;
    if (RadioGroup1->ItemIndex() == 0) {
        if (!ExportadorExcel().isEmpty()) {
            const QString texto = nomeArquivo_ + QStringLiteral(".txt");
            ExportaArquivoTexto(*dataSet_, texto);
            // The result is not needed: the text file is already on disk and the function shows
            // its own warnings.
            ExecutaExportadorExcel(texto);
        } else {
            ExportaDataSetExcel(*dataSet_, nomeArquivo_ + QStringLiteral(".xlsx"));
        }
    } else
        ExportaDataSetCSV(*dataSet_, nomeArquivo_ + QStringLiteral(".txt"));
}

void TFormExportaArq::BitBtn1Click(QObject *)
{
    Close();
}

// A closed dataset is treated like an empty one, and Active is tested first so that IsEmpty is
// asked only of an open one. The dialog keeps just a pointer to the dataset, which is enough
// because it is destroyed before this call returns. baseName carries no extension: lista becomes
// lista.txt or lista.xlsx according to the choice.
bool ExportaParaArquivo(TDataSet &dataSet, const QString &baseName)
{
    if (!dataSet.Active() || dataSet.IsEmpty()) {
        MostraAviso(QStringLiteral("Não há o que ser Exportado!"));
        return false;
    }
    std::unique_ptr<TFormExportaArq> form(CreateForm<TFormExportaArq>());
    form->SetDataSet(&dataSet);
    form->SetNomeArquivo(baseName);
    form->ShowModal();
    return form->Exportou();
}
