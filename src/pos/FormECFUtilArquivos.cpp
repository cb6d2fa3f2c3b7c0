// The SPED and Sintegra tabs of the fiscal-printer utility screen: the month's records generated
// by the printer, or an existing file, brought into the database by the imports of EventosECF.
#include "pos/FormECFUtil.h"
#include "pos/FormECFUtilControles.h"

#include "core/forms/FormMens.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/devices/FisECF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "pos/EventosECF.h"
#include "pos/SintegraECF.h"
#include "sales/GravacaoPVVarejo.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>

using namespace ecfutil;

namespace {

// One tab's boxes: month, year, generate or existing file, the chosen file and its button.
struct TAbaArquivoECF
{
    TComboBox *Mes;
    TEdit *Ano;
    // Index 0 has the printer generate the file and index 1 takes an existing one. EscolheArquivo
    // and Importa both test for 1, so the order of the entries matters.
    TComboBox *Escolha;
    TEdit *Arquivo;
    TBitBtn *Importar;
};

// Builds the layout shared by the SPED and Sintegra tabs and hands the widgets back in a struct,
// so that the caller can store them in its own members. The narrow string arguments become the
// widgets' object names; gerar and caption are the texts shown. The layout is installed on aba,
// which owns the widgets through Qt's parent chain.
TAbaArquivoECF CriaAbaArquivoECF(TTabSheet *aba, const char *mes, const char *ano,
                                 const char *escolha, const QString &gerar, const char *arquivo,
                                 const char *botao, const QString &caption)
{
    TAbaArquivoECF a;
    auto *grade = new QGridLayout(aba);
    a.Mes = ComboMeses(aba, mes);
    a.Ano = Edit(aba, ano, 70);
    a.Ano->SetMaxLength(4);
    a.Escolha = Combo(aba, escolha, {gerar, QStringLiteral("Importar Arquivo existente")});
    a.Arquivo = Edit(aba, arquivo);
    // The path can't be typed: it comes from the file dialog in EscolheArquivo, which also clears
    // it.
    a.Arquivo->SetReadOnly(true);
    a.Importar = new TBitBtn(caption, aba);
    a.Importar->SetName(QString::fromLatin1(botao));
    grade->addWidget(Rotulo(aba, QStringLiteral("Mês")), 0, 0);
    grade->addWidget(a.Mes, 0, 1);
    grade->addWidget(Rotulo(aba, QStringLiteral("Ano")), 0, 2);
    grade->addWidget(a.Ano, 0, 3);
    grade->addWidget(a.Escolha, 1, 0, 1, 2);
    grade->addWidget(a.Arquivo, 1, 2, 1, 3);
    grade->addWidget(a.Importar, 2, 0, 1, 2);
    grade->setColumnStretch(4, 1);
    grade->setRowStretch(3, 1);
    return a;
}

// A single bit (1 << 18) handed to ArquivoMFD_DLL for SPED and Sintegra alike; the purpose
// argument is what tells the two apart.
constexpr int DocumentosMFD = 0x40000;

} // namespace

// Fills both tabs from the same builder and copies the returned pointers into the form's members.
// The handlers are attached last because they read those members.
void TFormECFUtil::CriaAbasArquivos()
{
    const TAbaArquivoECF sped = CriaAbaArquivoECF(
        TabSPED, "ComboMesSPED", "EditAnoSPED", "cbMFDSPED", QStringLiteral("Gerar Arquivo SPED"),
        "EditArqSPED", "bbImportarSPED", QStringLiteral("Importar SPED"));
    ComboMesSPED = sped.Mes;
    EditAnoSPED = sped.Ano;
    cbMFDSPED = sped.Escolha;
    EditArqSPED = sped.Arquivo;
    bbImportarSPED = sped.Importar;
    const TAbaArquivoECF sintegra =
        CriaAbaArquivoECF(TabSintegra, "ComboMesSintegra", "EditAnoSintegra", "cbMFDSintegra",
                          QStringLiteral("Gerar Arquivo Sintegra"), "EditArqSintegra",
                          "bbImportarSintegra", QStringLiteral("Importar Sintegra"));
    ComboMesSintegra = sintegra.Mes;
    EditAnoSintegra = sintegra.Ano;
    cbMFDSintegra = sintegra.Escolha;
    EditArqSintegra = sintegra.Arquivo;
    bbImportarSintegra = sintegra.Importar;
    cbMFDSPED->OnChange = {this, &TFormECFUtil::cbMFDSPEDChange};
    cbMFDSintegra->OnChange = {this, &TFormECFUtil::cbMFDSintegraChange};
    bbImportarSPED->OnClick = {this, &TFormECFUtil::bbImportarSPEDClick};
    bbImportarSintegra->OnClick = {this, &TFormECFUtil::bbImportarSintegraClick};
}

// Keeps the path box in step with the combo: any choice but index 1 empties it, while index 1
// opens the dialog in the program folder. A cancelled dialog leaves the box as it was; if that is
// empty, Importa refuses to start.
void TFormECFUtil::EscolheArquivo(TComboBox *escolha, TEdit *arquivo, const QString &titulo)
{
    if (escolha->ItemIndex() != 1) {
        arquivo->SetText(QString());
        return;
    }
    TFileDialogRequest pedido;
    pedido.Title = titulo;
    pedido.InitialDir = ProgramFolder();
    QStringList escolhidos;
    if (Dialogs().OpenFile(pedido, escolhidos) && !escolhidos.isEmpty())
        arquivo->SetText(escolhidos.first());
}

void TFormECFUtil::cbMFDSPEDChange(QObject *)
{
    EscolheArquivo(cbMFDSPED, EditArqSPED, QStringLiteral("Selecione o arquivo SPED"));
}

void TFormECFUtil::cbMFDSintegraChange(QObject *)
{
    EscolheArquivo(cbMFDSintegra, EditArqSintegra, QStringLiteral("Selecione o arquivo Sintegra"));
}

void TFormECFUtil::bbImportarSPEDClick(QObject *)
{
    Importa(TImportacao::Sped);
}

void TFormECFUtil::bbImportarSintegraClick(QObject *)
{
    Importa(TImportacao::Sintegra);
}

// Common path of both import buttons. It picks the tab's widgets by tipo, then splits first by
// printer model and then by generated or existing file. Each route that handles a file here ends
// in importaArquivo with the printer's serial number; the generated SPED of a Bematech goes
// entirely through ImportarSpedECF.
void TFormECFUtil::Importa(TImportacao tipo)
{
    const bool sped = tipo == TImportacao::Sped;
    TComboBox *escolha = sped ? cbMFDSPED : cbMFDSintegra;
    TEdit *escolhido = sped ? EditArqSPED : EditArqSintegra;
    const QString nome = sped ? QStringLiteral("SPED") : QStringLiteral("Sintegra");
    const bool existente = escolha->ItemIndex() == 1;
    // Checked before the try, so the Abort isn't caught below and reported a second time as an
    // import error.
    if (existente && escolhido->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o arquivo ") + nome, MENS_ADVERTENCIA);
        Abort();
    }
    try {
        // The combo counts from 0 and the month from 1: index 2 gives mes 3.
        const int mes = (sped ? ComboMesSPED : ComboMesSintegra)->ItemIndex() + 1;
        // Converted inside the try, so a year that isn't a number ends in the error message below.
        const int ano = StrToInt((sped ? EditAnoSPED : EditAnoSintegra)->Text().trimmed());
        // Only the ArquivoMFD_DLL call uses these start and end dates; the other routes take mes
        // and ano.
        const TPeriodoECF periodo = TPeriodoECF::Mes(mes, ano);
        // The branch follows the model chosen on the screen, activated or not.
        FisECF1->SetModelo(cbTipo->ItemIndex() == 0 ? TFisECF::ecfDaruma : TFisECF::ecfBematech);
        const auto importaArquivo = [&](const QString &arquivo, const QString &serie) {
            if (sped)
                ImportarArquivoSpedECF(mes, ano, arquivo, serie);
            else
                ImportarArquivoSintegraECF(mes, ano, arquivo, serie);
        };
        // A file that is not there (deleted since it was chosen, or not generated) is told.
        const auto arquivoExiste = [](const QString &arquivo) {
            if (QFileInfo::exists(arquivo))
                return true;
            MostraMensagem(TextoArquivoInexistenteECF(arquivo), MENS_ADVERTENCIA);
            return false;
        };
        if (FisECF1->Modelo() == TFisECF::ecfBematech) {
            if (!existente) {
                FisECF1->Desativar(); // the library uses the port
                if (sped) {
                    ImportarSpedECF(mes, ano);
                } else {
                    // With the component deactivated, the serial number is read straight from the
                    // printer object instead of from NumSerie.
                    FiscalPrinter &ecf = FisECF1->Impressora();
                    QString serie;
                    // A port already open is reused. The serial is read only once the port result
                    // is accepted, and a failure of either step ends the import before a file is
                    // generated.
                    if (!TrataRetornoBematech(ecf.PortaAberta() ? RetornoECF::Ok
                                                                : ecf.AbrePorta()) ||
                        !LeNumeroSerieECF(ecf, serie))
                        return;
                    const QString arquivo = ArquivoSintegraECF();
                    // The file is looked for only after the generation reports success, so a
                    // failed one doesn't also bring up the missing-file warning.
                    if (GeraArquivoSintegraECF(ecf, mes, ano, arquivo) && arquivoExiste(arquivo))
                        importaArquivo(arquivo, serie);
                }
            } else {
                // An existing file needs the printer too: its serial number goes along with the
                // records.
                AtivaImpressora();
                if (arquivoExiste(escolhido->Text()))
                    importaArquivo(escolhido->Text(), FisECF1->NumSerie());
            }
        } else {
            AtivaImpressora();
            // Holds the chosen path for an existing file and is replaced below when the printer
            // generates one.
            QString arquivo = escolhido->Text();
            if (!existente) {
                arquivo = QDir(ProgramFile(QStringLiteral("arquivos")))
                              .filePath(sped ? QStringLiteral("SPED.TXT")
                                             : QStringLiteral("SINTEGRA.TXT"));
                // Creates the "arquivos" folder when it is missing, so the library has somewhere
                // to write.
                QDir().mkpath(QFileInfo(arquivo).absolutePath());
                // The file name is the same for every month. Without this removal, a generation
                // that wrote nothing would leave the previous file in place, and arquivoExiste
                // would let it be imported as the month asked for.
                QFile::remove(arquivo);
                FisECF1->ArquivoMFD_DLL(periodo.Inicio, periodo.Fim, arquivo, DocumentosMFD,
                                        sped ? TFisECF::FinalidadeSped
                                             : TFisECF::FinalidadeSintegra);
            }
            if (arquivoExiste(arquivo))
                importaArquivo(arquivo, FisECF1->NumSerie());
        }
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Erro ao Importar ") + nome + QStringLiteral(": \r\n") +
                           e.Message(),
                       MENS_ADVERTENCIA);
    }
}
