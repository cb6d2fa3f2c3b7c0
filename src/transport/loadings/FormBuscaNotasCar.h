#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFormCarNf;
class TGridCustomizado;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Busca de Documentos": other invoices for the loading being assembled by invoices, found by
// number, value, client, period ("D.Lanc" / "D.Venc", or "Qualquer Data") and loading, also
// invoices already on another loading. "Selecionar" lists them (ConsultaBuscaNotasCarregamento),
// marking by double click or all by the mark column's title, the marked count in the status
// bar's third panel; "&Incluir" adds the marked ones the loading's list does not hold yet,
// marked and with their amounts, and closes. "Doc/Cheque", "N.Número" and "Cobrança" are shown
// and take no part in the search.
class TFormBuscaNotasCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBuscaNotasCar(QWidget *parent = nullptr);
    ~TFormBuscaNotasCar() override;

    // The assembly screen whose list "&Incluir" fills.
    void SetDestino(TFormCarNf *destino) { destino_ = destino; }

    TToolBar *ToolBarBusca;
    TToolButton *tbSelecionar, *tbAjuda, *tbSair;
    TEdit *EditNF, *EditValor, *EditCli, *EditCliDes, *EditCar, *EditDoc, *EditNNumero, *EditTc,
        *EditTcDes;
    TSpeedButton *bbCli, *bbCar, *bbIncluir;
    TDateTimePicker *Dti, *Dtf;
    TRadioGroup *RadioData;
    TCheckBox *CheckQualquerData;
    TQuery *QBusca;
    TDataSource *DsBusca;
    TDBGrid *DBGridBusca;
    TGridCustomizado *Grade;

    int Marcadas() const { return marcadas_; }

    void FormShow(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void bbIncluirClick(QObject *sender);
    void DBGridBuscaDblClick(QObject *sender);
    void DBGridBuscaTitleClick(TColumn *coluna);

private:
    void DefineMarcadas(int quantidade);
    QPointer<TFormCarNf> destino_;
    int marcadas_ = 0;
};
