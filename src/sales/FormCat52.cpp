/*
 * Downloads the fiscal printer's memory tape for a period and turns it into one file per day in a
 * folder the user picks. Showing the form fills in today's date and the desktop folder; the button
 * handlers read everything back from the controls, which are the only state kept between events.
 * Generation runs in a fixed order: check the input, open the port, download the whole period
 * once, then loop over the days against that single download. A failure before the loop leaves the
 * form open for another try, while a failure on one day lets the remaining days go on.
 */
#include "sales/FormCat52.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/system/UtilSistema.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormCat52::TFormCat52(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormCat52"));
    SetCaption(QStringLiteral("Salvar Arquivo CAT-52"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetClientSize(440, 200);

    auto *coluna = new QVBoxLayout(this);
    GroupBox1 = new TGroupBox(QStringLiteral("Geração de CAT52"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QGridLayout(GroupBox1);
    Label1 = new TLabel(QStringLiteral("Pasta Destino dos Arquivos"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    g1->addWidget(Label1, 0, 0, 1, 2);
    EditArquivos = new TEdit(GroupBox1);
    EditArquivos->setObjectName(QStringLiteral("EditArquivos"));
    // Read-only, so the folder changes only through FormShow and the folder dialog, never by
    // typing.
    EditArquivos->SetReadOnly(true);
    g1->addWidget(EditArquivos, 1, 0);
    bbRCA = new TBitBtn(QStringLiteral("..."), GroupBox1);
    bbRCA->setObjectName(QStringLiteral("bbRCA"));
    bbRCA->setFixedWidth(28);
    g1->addWidget(bbRCA, 1, 1);
    coluna->addWidget(GroupBox1);

    GroupBox2 = new TGroupBox(QStringLiteral("Período"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *g2 = new QHBoxLayout(GroupBox2);
    dtpDataIni = new TDateTimePicker(GroupBox2);
    dtpDataIni->setObjectName(QStringLiteral("dtpDataIni"));
    Label2 = new TLabel(QStringLiteral("a"), GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    dtpDataFim = new TDateTimePicker(GroupBox2);
    dtpDataFim->setObjectName(QStringLiteral("dtpDataFim"));
    g2->addWidget(dtpDataIni);
    g2->addWidget(Label2);
    g2->addWidget(dtpDataFim);
    g2->addStretch();
    coluna->addWidget(GroupBox2);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    bbCancel = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    BitBtn7 = new TBitBtn(QStringLiteral("Gerar Arquivos"), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    botoes->addWidget(bbCancel);
    botoes->addWidget(BitBtn7);
    coluna->addLayout(botoes);

    OnShow = {this, &TFormCat52::FormShow};
    bbRCA->OnClick = {this, &TFormCat52::bbRCAClick};
    bbCancel->OnClick = {this, &TFormCat52::bbCancelClick};
    BitBtn7->OnClick = {this, &TFormCat52::BitBtn7Click};
}

QString TFormCat52::ArquivoDownload()
{
    return QDir(TempFolder()).filePath(QStringLiteral("download.mfd"));
}

// Both dates start at the server's day rather than the workstation's, so a wrong local clock does
// not shift the default period. Every showing resets the dates and the folder, dropping an earlier
// choice.
void TFormCat52::FormShow(QObject *)
{
    const QDate hoje = DataHoraServidor().date();
    dtpDataIni->SetDate(hoje);
    dtpDataFim->SetDate(hoje);
    EditArquivos->SetText(PastaDesktop());
}

void TFormCat52::bbRCAClick(QObject *)
{
    // The current folder goes in through the same variable that brings the choice back; the field
    // is rewritten only when the dialog reports success, so cancelling keeps the old folder.
    QString pasta = EditArquivos->Text();
    if (SelectDirectory(QStringLiteral("Selecione uma pasta."), pasta))
        EditArquivos->SetText(pasta);
}

void TFormCat52::bbCancelClick(QObject *)
{
    Close();
}

void TFormCat52::BitBtn7Click(QObject *)
{
    const QString pasta = EditArquivos->Text().trimmed();
    if (pasta.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a pasta dos Arquivos que serão gerados."),
                       MENS_ADVERTENCIA);
        return;
    }
    const QDate inicio = dtpDataIni->Date();
    const QDate fim = dtpDataFim->Date();
    // Equal dates pass this test and give a period of one day.
    if (fim < inicio) {
        MostraMensagem(QStringLiteral("A data final deve ser igual ou posterior à data inicial."),
                       MENS_ADVERTENCIA);
        return;
    }

    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    const QString download = ArquivoDownload();
    // Clears the tape of an earlier run, so the days below are not generated from another period's
    // data.
    QFile::remove(download);
    // A port already open is reused. If opening fails, its code stays in retorno, the download is
    // skipped and the check below reports it like a failed download.
    int retorno = ecf.PortaAberta() ? RetornoECF::Ok : ecf.AbrePorta();
    if (retorno == RetornoECF::Ok)
        retorno = ecf.DownloadMFD(download, TipoDownloadMFD::Data,
                                  inicio.toString(QStringLiteral("ddMMyyyy")),
                                  fim.toString(QStringLiteral("ddMMyyyy")));
    if (!TrataRetornoBematech(retorno)) {
        MostraMensagem(QStringLiteral("Não foi possível fazer o download do Arquivo MFD da "
                                      "memória da impressora."),
                       MENS_ADVERTENCIA);
        return;
    }

    // Both ends are included: from the 1st to the 3rd the loop runs three times. The library takes
    // the day with slashes (05/03/2024), while the download above takes it without them
    // (05032024).
    for (QDate dia = inicio; dia <= fim; dia = dia.addDays(1)) {
        const QString textoDia = dia.toString(QStringLiteral("dd/MM/yyyy"));
        QString gerado;
        if (!TrataRetornoBematech(ecf.GeraRegistrosCAT52MFDEx(download, textoDia, gerado)))
            continue;
        // Only the file name of the generated path is kept; the folder part is replaced by the
        // chosen one.
        const QString destino = QDir(pasta).filePath(QFileInfo(gerado).fileName());
        const QString provisorio = destino + QStringLiteral(".tmp");
        QFile::remove(provisorio);
        // Copied beside the target and renamed over it, so a failed copy leaves the earlier file.
        const bool copiou = QFile::copy(gerado, provisorio) &&
                            (!QFile::exists(destino) || QFile::remove(destino)) &&
                            QFile::rename(provisorio, destino);
        // The partial copy is removed and the loop moves on, so one failed day does not cost the
        // others.
        if (!copiou) {
            QFile::remove(provisorio);
            MostraMensagem(QStringLiteral("Não foi possível copiar o arquivo CAT-52 do dia %1 "
                                          "para a pasta \"%2\".")
                               .arg(textoDia, QDir::toNativeSeparators(pasta)),
                           MENS_ADVERTENCIA);
        }
    }
    Close();
}
