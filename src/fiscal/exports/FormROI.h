#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TFileListBox;
class TLabel;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Gerar Arquivos ROI": the ROI file of the current company for a period (TGeradorROI) and the
// upload of the chosen files of the folder to the tax office's FTP server. A plain form with its
// own taskbar button, one instance (MostrarForm), opened by the menu key "formroi". The period,
// finality, both model codes, both check boxes, the folder, the host and the user are the user's
// registry values (read at creation when they exist, written at destruction); the password,
// the number selection, its sense and the series live only as long as the screen.
class TFormROI : public TForm
{
    Q_OBJECT
public:
    explicit TFormROI(QWidget *parent = nullptr);
    ~TFormROI() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *ToolButton1, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabROI;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *ComboFinalidade;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev;
    TCheckBox *Check75, *CheckItemTARE;
    TComboBox *ComboCond;
    TEdit *EditNum, *EditSerie;
    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TFileListBox *FileListBox1;
    TEdit *EditIP, *EditUsuario, *EditSenha;
    TLabel *LabelEnvio;  // "A receita recebe arquivos com até 2 Mb.", then the file being sent
    TLabel *LabelStatus; // "...", then "Transmissão concluída." after each stored file

    // The FTP server's port (the protocol's 21; tests point it at their own server).
    int PortaFTP = 21;

    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
    void bbLocalClick(QObject *sender);
    void EditLocalChange(QObject *sender);
    void EditNumKeyPress(QObject *sender, QChar &key);
    // The checks (dates by their day, an existing folder, a finality, the number selection)
    // and the run; false when nothing was written.
    bool Gera();
    void tbGerarClick(QObject *sender);
    // Sends the selected files in list order, each on a connection of its own; a failure is
    // shown as a warning naming the file and the files after it are not sent. The number of
    // files stored.
    int Envia();
    void ToolButton1Click(QObject *sender);

private:
    void MontaTela();
};

extern QPointer<TFormROI> FormROI;
