#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

#include <memory>

class ModeloConfCega;
class TDBEdit;
class TDBGrid;
class TDMConfCega;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;

// "Lançamento de Conferência Cega" (key "formlancconfcega"): the blind count of a loading or
// an order over the TDMConfCega the screen owns. A new check is written at once; the loading
// (order) is chosen while the check has no items; each barcode read is looked up among the
// orders' items and counted (one unit per reading, or the typed quantity) and written at once;
// the save fills what was not counted with 0 in one transaction. One instance.
class TFormLancConfCega : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormLancConfCega(QWidget *parent = nullptr);
    ~TFormLancConfCega() override;

    TGroupBox *GBCarregamento, *GBPedido;
    TDBEdit *DBEdit1, *DBEdit2; // the loading, the order
    TSpeedButton *bbCar, *bbPedido;
    // Header data: loading (date, orders, deliveries, value, weight, status) and order
    // (client code and name, date, value, status).
    TEdit *EditCarData, *EditCarPedidos, *EditCarEntregas, *EditCarValor, *EditCarPeso,
        *EditCarStatus;
    TEdit *EditPvCliente, *EditPvClienteNome, *EditPvData, *EditPvValor, *EditPvStatus;
    TPanel *Panel1;
    TLabel *LabelProduto, *LabelQtde;
    TEdit *Editcodpro, *EditProDes, *EditUveDes, *EditQtde;
    TEdit *EditUvecod, *EditCodBar; // hidden: the packaging and barcode of the product found
    TDBGrid *DBGrid1;

    TDMConfCega *DM() const { return dm_; }
    ModeloConfCega *Modelo() const { return modelo_.get(); }
    TDataSource *ObtemDataSource() override;
    // While the quantity field is active Enter records there: the form's key handling is
    // skipped.
    void FormKeyPress(QObject *sender, QChar &key) override;

    void habilitaCabecalho(bool habilitar);
    void MostrarDadosCabecalho();
    bool LocalizarProduto();
    void VerificarItemExistente();
    bool LancarItem(int produto, int embalagem, double quantidade);
    void LimparEntrada();

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void EditcodproExit(QObject *sender);
    void EditcodproKeyPress(QObject *sender, QChar &key);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void DBGrid1DblClick(QObject *sender);
    void AtualizaEstado();

    static void RetornaSQL(QObject *sender, int tipo, QString &sql);

private:
    bool Editando() const;

    TDMConfCega *dm_ = nullptr;
    std::unique_ptr<ModeloConfCega> modelo_;
    QString ultimoLido_; // the product field's text when its packaging was found
};

extern QPointer<TFormLancConfCega> FormLancConfCega;
