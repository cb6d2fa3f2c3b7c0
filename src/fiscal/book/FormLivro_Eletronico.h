#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
struct TControlesRegistroLivros;

// "Livro Eletrônico": the electronic fiscal book of the current company for a period, plain or
// under the TARE benefit (TGeradorLivroEletronico). A plain form, one instance (MostrarForm),
// opened by the classic item "contLivroEletronico". The dates, purpose, species, both model codes
// and the folder are the user's registry values, shared with the LFPD-style export screen: read
// at creation, written at destruction (nothing is saved when the key cannot be opened). The TARE
// box, the nature and the two settlement amounts live only as long as the screen.
class TFormLivro_Eletronico : public TForm
{
    Q_OBJECT
public:
    explicit TFormLivro_Eletronico(QWidget *parent = nullptr);
    ~TFormLivro_Eletronico() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabLivro, *TabApuracao;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *cbOpnfNat;
    TEdit *EditEspecie;
    TCheckBox *CBTare;
    TComboBox *ComboFinalidade;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev;
    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TMemo *Memo1;
    TEdit *Edit06, *Edit09;

    // The nature filter of the writers: '' every operation, "E" entries, "S" exits.
    QString FiltroNatureza;

    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
    void cbOpnfNatChange(QObject *sender);
    void bbLocalClick(QObject *sender);
    // The checks (dates by their day, an existing folder) and the run; false when nothing was
    // written.
    bool Gera();
    void tbGerarClick(QObject *sender);

private:
    void MontaTela();
    TControlesRegistroLivros Registro() const;
};

extern QPointer<TFormLivro_Eletronico> FormLivro_Eletronico;
