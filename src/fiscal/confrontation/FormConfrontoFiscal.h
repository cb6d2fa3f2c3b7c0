#pragma once

#include "NotaConfronto.h"
#include "platform/ui/Form.h"

#include <QPointer>

#include <functional>

class TComboBox;
class TEdit;
class TPanel;
class TBitBtn;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Confronto Fiscal": the month of the accounting office's report set against the stored notes.
// The user picks the report's layout and file and presses "Entradas" or "Saidas"; a run reads
// the file, loads the database, compares and writes and opens the critique on the desktop. One
// instance (MostrarForm), opened by the classic item "utilconfrontofiscal". The file and the
// layout are the user's registry values "ArqConfronto" and "LayConfronto", written after each
// run that completes. While a run goes on the toolbar is disabled and closing is refused; a run
// that fails shows its error, writes nothing and leaves the screen usable.
class TFrmConfrontoFiscal : public TForm
{
    Q_OBJECT
public:
    explicit TFrmConfrontoFiscal(QWidget *parent = nullptr);
    ~TFrmConfrontoFiscal() override;

    TToolBar *ToolBar1;
    TToolButton *tbEntradas, *tbSaidas, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TComboBox *ComboLay; // 0 "Escritório ZORVI PRN", 1 RTF by header, 2 RTF by items
    TEdit *EditArq;
    TBitBtn *SbArq;
    TStatusBar *StatusBar1; // 0 "Aguarde..."; 1 and 2 the progress of the RTF exits

    void FormCreate(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &acao);
    void FormDestroy(QObject *sender);
    void SbArqClick(QObject *sender);
    void tbEntradasClick(QObject *sender);
    void tbSaidasClick(QObject *sender);

    void IniciaProcessamento();
    void FinalizaProcessamento();
    void GravaPreferencias();

    // The runs, each over the report `arquivo`; the path of the critique written.
    QString ConfrontaEntradas(const QString &arquivo);
    QString ConfrontaSaidasPRN(const QString &arquivo);
    QString ConfrontaSaidasRTF(const QString &arquivo, bool porItens);

private:
    void MontaTela();
    // A run from the toolbar: the file checked, the toolbar disabled meanwhile, the settings
    // written when it completes, its error shown once the screen is usable again.
    void Executa(const std::function<void(const QString &arquivo)> &run);
    // The steps of a run of `confronto` with the reader and loader of its variant.
    QString Confronta(TConfrontoFiscal &confronto,
                      const std::function<void(TConfrontoFiscal &)> &leArquivo,
                      const std::function<void(TConfrontoFiscal &)> &leBanco);
};

extern QPointer<TFrmConfrontoFiscal> FrmConfrontoFiscal;
