#pragma once

#include "core/forms/FormBase.h"

#include <QList>

class TCheckBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Incluir Notas no Conhecimento de Frete": the invoices of the CT-e's client that the CT-e may
// carry (SelecaoNotasCTe), by date ("Dt.Emissão", "Dt.Lançamento", "Dt.Saída" or "Qualquer
// Data"), number range and loading. The invoices already listed on the CT-e are drawn in green.
// Marking by double click or by the mark column's title; "&Incluir" confirms (the marked rows
// stay marked in QNotas), "&Cancelar" closes unconfirmed, Esc asks first.
class TFormCTeIncluirNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCTeIncluirNF(QWidget *parent = nullptr);
    ~TFormCTeIncluirNF() override;

    // Given before the dialog is shown: the CT-e (0 when new), its operation's status, the
    // invoices it lists and its client.
    void Definir(int ctecod, const QString &statusOperacao, const QList<int> &anexadas,
                 int cliente);

    TToolBar *ToolBarNotas;
    TToolButton *tbSelecionar;
    TEdit *EditCli, *EditCliDes, *EditCliFan, *EditNumIni, *EditNumFim, *EditCar;
    TSpeedButton *bbCar, *BtnIncluir, *BtnCancelar;
    TDateTimePicker *Dti, *Dtf;
    TRadioGroup *RadioData;
    TCheckBox *CheckQualquerData;
    TQuery *QNotas;
    TDataSource *DsNotas;
    TDBGrid *DBGridNotas;
    TGridCustomizado *Grade;

    bool Confirmado() const { return confirmado_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbSelecionarClick(QObject *sender);

private:
    int cte_ = 0;
    QString statusOperacao_;
    QList<int> anexadas_;
    int cliente_ = 0;
    bool confirmado_ = false;
};
