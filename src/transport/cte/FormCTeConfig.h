#pragma once

#include "platform/ui/Form.h"

#include <memory>

class TBitBtn;
class TComboBox;
class TDBComboBox;
class TDBEdit;
class TDMConfCTe;
class TGroupBox;
class TLabel;
class TPageControl;
class TSpeedButton;
class TTabSheet;

// "Configurações de CTe": the session company's CT-e settings, a new row when it has none.
// "&Salvar" stores the environment chosen (1 "Producão", 2 "Homologação"), posts and writes the
// row and closes; a failure is shown and the dialog stays open with the row in editing.
// "&Cancelar" and Esc close without saving.
class TFormCTeConfig : public TForm
{
    Q_OBJECT
public:
    explicit TFormCTeConfig(QWidget *parent = nullptr);
    ~TFormCTeConfig() override;

    std::unique_ptr<TDMConfCTe> DMConfCTe;

    TPageControl *PageControl1;
    TTabSheet *TabDiretorios;
    TTabSheet *TabCertificados;
    TDBEdit *DBEditXml;
    TSpeedButton *BtnDiretorioXml;
    TGroupBox *GroupCertificado;
    TDBEdit *DBEditNumeroSerie;
    TLabel *LabelOrientacao;
    TGroupBox *GroupWebService;
    TComboBox *CbAmbiente;
    TDBComboBox *CbUF;
    TBitBtn *BtnSalvar;
    TBitBtn *BtnCancelar;

    void Salvar();

private:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
};
