/*
 * Writes text files for a period and sends the chosen ones by FTP, both from one screen. The
 * constructor builds the controls, FormCreate fills them from the registry and FormDestroy writes
 * them back, so the handlers rely on MontaTela having run. The folder field ties the two halves
 * together: Gera passes it as the target folder and refreshes the file list, and Envia joins the
 * names selected in that list to the same folder. Gera and Envia return their result to a caller,
 * while the button handlers ignore it.
 */
#include "fiscal/exports/FormROI.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/system/Arquivos.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/exports/GeradorROI.h"
#include "platform/net/FtpClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormROI> FormROI;

namespace {

// The registry values of the screen.
const QString ChaveDtiROI = QStringLiteral("DtiROI");
// These names are used by both FormCreate and FormDestroy; changing one makes the value saved
// under the old name go unread.
const QString ChaveDtfROI = QStringLiteral("DtfROI");
const QString ChaveFinROI = QStringLiteral("FinROI");
const QString ChaveModNFROI = QStringLiteral("ModNFROI");
const QString ChaveModNFdevROI = QStringLiteral("ModNFdevROI");
const QString ChaveTipo75ROI = QStringLiteral("Tipo75ROI");
const QString ChaveItemNFROI = QStringLiteral("ItemNFROI");
const QString ChaveDirROI = QStringLiteral("DirROI");
const QString ChaveIPROI = QStringLiteral("IPROI");
const QString ChaveUsuarioROI = QStringLiteral("UsuarioROI");

// Returns the group and hands its new grid back through `grade`, replacing whatever the caller's
// pointer held. The grid is created on the group, so its parentWidget() is the group itself.
TGroupBox *Grupo(QWidget *pai, const char *nome, const QString &titulo, QGridLayout *&grade)
{
    auto *g = new TGroupBox(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    grade = new QGridLayout(g);
    return g;
}

TLabel *Texto(QWidget *pai, const char *nome, const QString &texto)
{
    auto *l = new TLabel(pai);
    l->setObjectName(QLatin1String(nome));
    l->SetCaption(texto);
    return l;
}

} // namespace

TFormROI::TFormROI(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormROI"));
    SetCaption(QStringLiteral("Gerar Arquivos ROI"));
    resize(760, 620);
    SetKeyPreview(true);
    // Comes before the events are assigned because FormCreate and FormDestroy use the controls
    // without testing them for null.
    MontaTela();
    OnCreate = {this, &TFormROI::FormCreate};
    OnDestroy = {this, &TFormROI::FormDestroy};
    LigaEventosTelaArquivo(this);
}

// Nothing is saved here: FormDestroy reads the controls, so it has to run while they still exist.
TFormROI::~TFormROI() = default;

// The locals `g` and `pg` are reused for each of the four groups and always mean the latest one. A
// control must therefore be added before the next Grupo call, or it lands in another group.
void TFormROI::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gera Arquivos ROI"), 7);
    ToolButton1 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("Enviar"),
                                QStringLiteral("Enviar"), 8);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    tbGerar->OnClick = {this, &TFormROI::tbGerarClick};
    ToolButton1->OnClick = {this, &TFormROI::ToolButton1Click};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabROI = PageControl1->AddPage(
        QStringLiteral("Arquivos ROI - Validador 11.0.5  - Layout conferido dia 04-04-2006"));
    TabROI->setObjectName(QStringLiteral("TabROI"));
    auto *aba = new QGridLayout(TabROI);

    QGridLayout *g = nullptr;
    aba->addWidget(Grupo(TabROI, "GroupBoxParametros", QStringLiteral("Parâmetros"), g), 0, 0);
    // Grupo has just set `g`, so this is the new group, the parent for the controls that follow.
    QWidget *pg = g->parentWidget();
    Dtinicio = ControleRotulado<TDateTimePicker>(pg, g, 0, "Dtinicio", "Data Inicial");
    Dtfim = ControleRotulado<TDateTimePicker>(pg, g, 1, "Dtfim", "Data Final");
    ComboFinalidade =
        ControleRotulado<TComboBox>(pg, g, 2, "ComboFinalidade", "Finalidade do Arquivo");
    ComboFinalidade->SetStyle(csDropDownList);
    // The position in this list is what gets saved and passed to the generator, not the code in
    // the text: choosing "04 - ..." gives 1. Reordering the items would change the meaning of
    // values already saved.
    ComboFinalidade->addItems(
        {QStringLiteral("01 - Normal                               - (Notas Que ainda não foram "
                        "enviadas)"),
         QStringLiteral("04 - Retificação Corretiva de Arquivo      - (Correção de notas que já "
                        "foram enviadas)"),
         QStringLiteral("05 - Cancelamento                         - (Cancelamento de Notas que "
                        "já foram enviadas)")});
    // Starts with no choice, so Gera refuses to run until the user picks one or FormCreate
    // restores a saved one.
    ComboFinalidade->SetItemIndex(-1);
    EditCodModeloNF =
        ControleRotulado<TEdit>(pg, g, 3, "EditCodModeloNF", "Cod. do Modelo da Nota Fiscal");
    // A default that stays only while the registry holds no value for this field; the same goes
    // for the return model's "01" below.
    EditCodModeloNF->SetText(QStringLiteral("01"));
    EditCodModeloNFDev = ControleRotulado<TEdit>(pg, g, 4, "EditCodModeloNFDev",
                                                 "Cod. do Modelo da Nota Fiscal de Devolução");
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    Check75 = new TCheckBox(QStringLiteral("Gerar Tipo 75 Código de Produto ou Serviço"), pg);
    Check75->SetName(QStringLiteral("Check75"));
    g->addWidget(Check75, 5, 0, 1, 2);
    CheckItemTARE = new TCheckBox(QStringLiteral("Assumir Item TARE do cadastro do produto."), pg);
    CheckItemTARE->SetName(QStringLiteral("CheckItemTARE"));
    g->addWidget(CheckItemTARE, 6, 0, 1, 2);

    aba->addWidget(Grupo(TabROI, "GroupBoxNotas", QStringLiteral("Notas Fiscais"), g), 1, 0);
    pg = g->parentWidget();
    ComboCond = new TComboBox(pg);
    ComboCond->SetName(QStringLiteral("ComboCond"));
    ComboCond->SetStyle(csDropDownList);
    // The order matters: Gera treats position 1, "Diferentes de", as the inverted selection.
    ComboCond->addItems({QStringLiteral("Iguais a"), QStringLiteral("Diferentes de")});
    ComboCond->SetItemIndex(0);
    g->addWidget(ComboCond, 0, 0);
    EditNum = ControleRotulado<TEdit>(pg, g, 1, "EditNum", "Nota Fiscal:");
    EditNum->OnKeyPress = {this, &TFormROI::EditNumKeyPress};
    g->addWidget(Texto(pg, "LabelExplicacao1",
                       QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a "
                                      "serem impressos. Ex.: ?-4; 6; 12-20; 25-?")),
                 2, 0, 1, 2);
    g->addWidget(Texto(pg, "LabelExplicacao2",
                       QStringLiteral("Assim o sistema selecionará os menores que 4, igual a 6, "
                                      "entre 12 e 20 e os maiores que 25.")),
                 3, 0, 1, 2);
    EditSerie = ControleRotulado<TEdit>(pg, g, 4, "EditSerie", "Série");

    aba->addWidget(Grupo(TabROI, "GroupBoxArquivos", QStringLiteral("Arquivos"), g), 0, 1);
    pg = g->parentWidget();
    EditLocal = ControleRotulado<TEdit>(pg, g, 0, "EditLocal", "Local do Arquivo");
    // The path cannot be typed; it comes from the folder button or from the saved registry value.
    EditLocal->SetReadOnly(true);
    EditLocal->SetTabStop(false);
    EditLocal->OnChange = {this, &TFormROI::EditLocalChange};
    bbLocal = CriaBotaoPasta(pg);
    bbLocal->OnClick = {this, &TFormROI::bbLocalClick};
    g->addWidget(bbLocal, 0, 2);
    FileListBox1 = new TFileListBox(pg);
    FileListBox1->SetName(QStringLiteral("FileListBox1"));
    FileListBox1->SetMask(QStringLiteral("*.txt"));
    // Lets Envia send several files in one run.
    FileListBox1->SetMultiSelect(true);
    g->addWidget(FileListBox1, 1, 0, 1, 3);

    aba->addWidget(Grupo(TabROI, "GroupBoxEnvio", QStringLiteral("Dados para Envio"), g), 1, 1);
    pg = g->parentWidget();
    EditIP = ControleRotulado<TEdit>(pg, g, 0, "EditIP", "Endereço/IP");
    EditUsuario = ControleRotulado<TEdit>(pg, g, 1, "EditUsuario", "Usuário");
    EditSenha = ControleRotulado<TEdit>(pg, g, 2, "EditSenha", "Senha");
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    LabelEnvio = Texto(pg, "LabelEnvio", QStringLiteral("A receita recebe arquivos com até 2 Mb."));
    g->addWidget(LabelEnvio, 3, 0, 1, 2);
    LabelStatus = Texto(pg, "LabelStatus", QStringLiteral("..."));
    g->addWidget(LabelStatus, 4, 0, 1, 2);

    for (QWidget *w : std::initializer_list<QWidget *>{
             Dtinicio, Dtfim, ComboFinalidade, EditCodModeloNF, EditCodModeloNFDev, ComboCond,
             EditNum, EditSerie, EditIP, EditUsuario, EditSenha})
        TCompCtrl::Cria(w);
    aba->setColumnStretch(0, 3);
    aba->setColumnStretch(1, 2);
    PageControl1->SetActivePage(TabROI);
}

void TFormROI::FormCreate(QObject *)
{
    TRegistroWindows registro;
    Dtinicio->SetDateTime(registro.LerData(ChaveDtiROI, QString()));
    // With no end date saved, the end follows the start: a start of 01/03 gives a period from
    // 01/03 to 01/03.
    Dtfim->SetDateTime(registro.Existe(ChaveDtfROI) ? registro.LerData(ChaveDtfROI, QString())
                                                    : Dtinicio->DateTime());
    // Keeps the index within the three items, with -1 for no choice: a stored 7 becomes 2 and a
    // stored -5 becomes -1.
    if (registro.Existe(ChaveFinROI))
        ComboFinalidade->SetItemIndex(qBound(-1, registro.LerInteiro(ChaveFinROI), 2));
    // A missing value leaves the text that MontaTela set, while an existing one replaces it even
    // when it is empty.
    for (const auto &[edit, nome] :
         {std::pair{EditCodModeloNF, ChaveModNFROI},
          std::pair{EditCodModeloNFDev, ChaveModNFdevROI}, std::pair{EditLocal, ChaveDirROI},
          std::pair{EditIP, ChaveIPROI}, std::pair{EditUsuario, ChaveUsuarioROI}})
        if (registro.Existe(nome))
            edit->SetText(registro.LerString(nome));
    // The boxes are stored as integers; whatever is not zero means checked.
    for (const auto &[caixa, nome] :
         {std::pair{Check75, ChaveTipo75ROI}, std::pair{CheckItemTARE, ChaveItemNFROI}})
        if (registro.Existe(nome))
            caixa->SetChecked(registro.LerInteiro(nome) != 0);
}

void TFormROI::FormDestroy(QObject *)
{
    // Drops the global reference before saving, but only when it points to this screen.
    if (FormROI == this)
        FormROI = nullptr;
    TRegistroWindows registro;
    // Every value is written, even one never changed, so after the first closing the tests with
    // Existe find them. The index may be saved as -1, which the lower bound in FormCreate lets
    // back in.
    registro.GravarData(ChaveDtiROI, Dtinicio->DateTime());
    registro.GravarData(ChaveDtfROI, Dtfim->DateTime());
    registro.GravarInteiro(ChaveFinROI, ComboFinalidade->ItemIndex());
    registro.GravarString(ChaveModNFROI, EditCodModeloNF->Text());
    registro.GravarString(ChaveModNFdevROI, EditCodModeloNFDev->Text());
    registro.GravarInteiro(ChaveTipo75ROI, Check75->Checked() ? 1 : 0);
    registro.GravarInteiro(ChaveItemNFROI, CheckItemTARE->Checked() ? 1 : 0);
    registro.GravarString(ChaveDirROI, EditLocal->Text());
    registro.GravarString(ChaveIPROI, EditIP->Text());
    registro.GravarString(ChaveUsuarioROI, EditUsuario->Text());
}

void TFormROI::bbLocalClick(QObject *)
{
    SelecionaDiretorio(EditLocal);
}

void TFormROI::EditLocalChange(QObject *)
{
    FileListBox1->SetDirectory(EditLocal->Text());
}

void TFormROI::EditNumKeyPress(QObject *, QChar &key)
{
    FiltraTeclaFormula(key);
}

// The checks run one after another and the first that fails returns false before GeraArquivoROI is
// called, so a refused run writes nothing.
bool TFormROI::Gera()
{
    // Compares the days without their times, so a period of a single day passes, 10/03 to 10/03
    // for instance.
    if (Dtfim->Date() < Dtinicio->Date()) {
        MostraMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."),
                       MENS_ADVERTENCIA);
        return false;
    }
    if (!ConfirmaPastaArquivo(EditLocal->Text()))
        return false;
    if (ComboFinalidade->ItemIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe a finalidade do arquivo."), MENS_ADVERTENCIA);
        return false;
    }
    TParametrosROI p;
    // An empty field skips validation and leaves `Faixas` as TParametrosROI creates it. Otherwise
    // the normalised text goes back into the field first, so the user sees exactly what is
    // validated, and ValidaFormula receives `Faixas` to fill.
    if (!EditNum->Text().isEmpty()) {
        EditNum->SetText(NormalizaFormula(EditNum->Text()));
        if (!ValidaFormula(EditNum->Text(), p.Faixas))
            return false;
    }
    // The times held by the pickers are dropped and the last day is taken up to its last second:
    // 01/03 to 31/03 becomes 01/03 00:00:00 to 31/03 23:59:59.
    p.Inicio = QDateTime(Dtinicio->Date(), QTime(0, 0));
    p.Fim = QDateTime(Dtfim->Date(), QTime(23, 59, 59));
    // The position 0, 1 or 2; -1 was turned away above.
    p.Finalidade = ComboFinalidade->ItemIndex();
    p.Modelo = EditCodModeloNF->Text();
    p.ModeloDevolucao = EditCodModeloNFDev->Text();
    p.Registro75 = Check75->Checked();
    p.ItemTARE = CheckItemTARE->Checked();
    p.Diferentes = ComboCond->ItemIndex() == 1;
    p.Serie = EditSerie->Text();
    p.Pasta = EditLocal->Text();
    const bool gerado = GeraArquivoROI(p);
    // Done whatever the result, and before returning, so the list shows the folder as the run left
    // it.
    FileListBox1->Update();
    return gerado;
}

void TFormROI::tbGerarClick(QObject *)
{
    Gera();
}

int TFormROI::Envia()
{
    int enviados = 0;
    // Read once, so all the names are joined to the same folder during the whole run.
    const QString pasta = EditLocal->Text();
    for (const QString &nome : FileListBox1->SelectedFiles()) {
        LabelEnvio->SetCaption(QStringLiteral("Enviando arquivo ") + nome);
        try {
            // A new client for each file, fully configured before Upload. It goes out of scope
            // with the try block, so it is already destroyed when the warning of a failure is
            // shown.
            TFtpClient ftp;
            ftp.SetHost(EditIP->Text());
            ftp.SetPort(PortaFTP);
            ftp.SetUser(EditUsuario->Text());
            ftp.SetPassword(EditSenha->Text());
            // In active mode the server opens the data connection back to this machine, so the
            // local network must accept incoming connections for a transfer to work.
            ftp.SetActiveMode(true);
            // "MODE S" is the FTP command for stream transfer mode.
            ftp.SetPreTransferCommands({QStringLiteral("MODE S")});
            // The local side needs the full path, the server gets the bare name: "a.txt" in the
            // folder "C:/roi" is read from "C:/roi/a.txt" and stored as "a.txt".
            ftp.Upload(QDir(pasta).filePath(nome), nome);
        } catch (const std::exception &e) {
            MostraMensagem(QStringLiteral("Não foi possível enviar o arquivo %1.\r\n%2")
                               .arg(nome, MensagemExcecao(e)),
                           MENS_ADVERTENCIA);
            // Ends the run with the count so far: with three files selected and the second
            // failing, the result is 1 and the third is not tried.
            return enviados;
        }
        // Reached only when Upload did not throw, so the count holds completed uploads alone. With
        // nothing selected the loop does not run and the result is 0.
        ++enviados;
        LabelStatus->SetCaption(QStringLiteral("Transmissão concluída."));
        LabelEnvio->SetCaption(QStringLiteral("Concluído."));
    }
    return enviados;
}

void TFormROI::ToolButton1Click(QObject *)
{
    // The count is not needed here, since Envia has already shown the outcome in the labels or in
    // a warning.
    Envia();
}
