#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TQuery;
class TSpeedButton;
struct TFiltroAdmCarregamento;
struct TAplicacaoCarregamento;

// "Administração de Carregamentos" (form key "formadmcarreg"): invoices selected by the filters
// ("Selecionar", ConsultaAdmCarregamento) into `QNotas`, marked by double click or by the mark
// column's title with the totals of the marked ones under the grid, and "Aplicar" giving the
// marked invoices carrier, driver, vehicle and loading, taking them off their loading ("Sem
// Carregamento") or onto a new invoiced loading ("Criar Novo Carregamento") through
// AplicarAdmCarregamento. A refusal is shown and the list keeps its marks; after an apply the
// "Aplicar" box is cleared and the list closed.
class TFormAdmCarreg : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmCarreg(QWidget *parent = nullptr);
    ~TFormAdmCarreg() override;

    TDateTimePicker *Dti, *Dtf, *DtCar;
    TCheckBox *CheckQualquerData, *CheckQualquerDataCar, *cbSemCar, *CheckDecrescente;
    TComboBox *ComboData, *ComboNatureza, *ComboOrdem;
    TEdit *EditNota, *EditPedido, *EditCar, *EditRca, *EditRcaDes, *EditCli, *EditCliDes, *EditOpnf,
        *EditOpnfDes, *EditVei, *EditVeiDes, *EditTransp, *EditTranspDes, *EditMot, *EditMotDes;
    TLabel *LabelCapacidade, *LabelVolumeTotal;
    TEdit *EditAplTransp, *EditAplTranspDes, *EditAplMot, *EditAplMotDes, *EditAplVei,
        *EditAplVeiDes, *EditAplCar;
    TCheckBox *cbApagaCar, *cbNovoCarregamento;
    TSpeedButton *tbBuscar, *bbAplicar;
    TQuery *QNotas;
    TDataSource *DsNotas;
    TDBGrid *DBGrid1;
    TGridCustomizado *Grade;
    TLabel *LabelQtde, *LabelValor, *LabelPeso, *LabelVolume;

    void FormShow(QObject *sender) override;
    void tbBuscarClick(QObject *sender);
    void bbAplicarClick(QObject *sender);
    void cbApagaCarClick(QObject *sender);
    void cbNovoCarregamentoClick(QObject *sender);
    void cbSemCarClick(QObject *sender);

    TFiltroAdmCarregamento Filtro() const;
    TAplicacaoCarregamento Aplicacao() const;

private:
    void MostraTotais(double qtde, double valor, double peso, double volume);
    void ZeraTotais();
    void LimpaAplicacao();
};

extern QPointer<TFormAdmCarreg> FormAdmCarreg;
