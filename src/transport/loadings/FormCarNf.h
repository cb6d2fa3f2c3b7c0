#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "transport/loadings/NotasCarregamento.h"

#include <QHash>
#include <QPointer>

class TColumn;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TQuery;
class TSpeedButton;

// "Montagem de Carregamento" by invoices (form key "formcarnf", classic item "vencarcarnotas"),
// for companies that invoice before loading. "&Novo" lists the company's free invoices
// (optionally of one delivery municipality or state), the user marks the ones that go
// (double click, or all by the mark column's title), types their delivery order, brings others
// through "Outras Notas" (TFormBuscaNotasCar), chooses vehicle, carrier, driver and the loading
// date, and saves: the sales data module's QueryCar posted with the by-invoices context, which
// writes an "FT" loading with its status rows, links the marked invoices and their orders and
// releases the unmarked ones of this loading, all in one transaction, refusing invoices another
// station loaded meanwhile. "&Mapa", "&Romaneio" and "Faturar Carregamento" print and bill a
// saved loading.
//
// The loading is the sales data module's QueryCar, which this screen subscribes to with the
// by-invoices context while open (the module keeps the toolbar, the descriptions and calls
// back AbrirNotas). One instance (FormCarNf).
class TFormCarNf : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCarNf(QWidget *parent = nullptr);
    ~TFormCarNf() override;

    TToolButton *tbImprimir;            // "&Mapa"
    TToolButton *tbImprRom;             // "&Romaneio"
    TToolButton *tbFaturarCarregamento; // "Faturar Carregamento"
    TDBEdit *DBEditCarNum;
    TDBEdit *DBEdit7; // vehicle
    TSpeedButton *bbVei;
    TEdit *EditVeiDes;
    TEdit *EditCapacidade;
    TEdit *EditVolume;
    TDBEdit *DBEdit8; // carrier
    TSpeedButton *bbTransp;
    TEdit *EditTranspDes;
    TDBEdit *DBEdit9; // driver
    TSpeedButton *bbMot;
    TEdit *EditMotDes;
    TDateTimePicker *DtIDataCar; // "Data do Carregamento"
    TEdit *EditUF;
    TEdit *EditMunCod;
    TSpeedButton *bbFMun;
    TEdit *EditMunDes;
    TSpeedButton *bbSelNF; // "Selecionar Notas"
    TSpeedButton *bbSelAb; // "Outras Notas"
    TLabel *LabelQtde;
    TLabel *LabelValor;
    TLabel *LabelPeso;
    TLabel *LabelVolume;
    TQuery *QNotas;
    TDataSource *DsNotas;
    TDBGrid *DBGridNotas;
    TGridCustomizado *Grade;

    TQuery *QueryCar() const;
    const TTotaisNotasCarregamento &Totais() const { return totais_; }

    // The invoice list rebuilt for the loading's state: browsing its invoices, inserting the
    // free ones, altering both.
    void AbrirNotas();
    // At least one marked invoice, else "Marque ao menos uma nota fiscal".
    void VerificarNotasMarcadas();
    void AjustarTotais(int operacao, double volume, double peso, double valor);
    // The lookups' statements: kind 1 by code, kind 2 the listing.
    void RetornaSQL(QObject *edit, int tipo, QString &sql);
    // Adds a row of the search dialog to the list, marked, with its amounts (false when the
    // list already holds the invoice).
    bool IncluirDaBusca(const TDataSet &linha);

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbImprRomClick(QObject *sender);
    void tbFaturarCarregamentoClick(QObject *sender);
    void bbSelAbClick(QObject *sender);
    void bbSelNFClick(QObject *sender);
    void DBGridNotasDblClick(QObject *sender);
    void DBGridNotasTitleClick(TColumn *coluna);

private:
    void LeTotaisCarregamento();
    void MostraTotais();
    void ReabreCarregamento(int carcod);
    TFiltroNotasCarregamento Filtro() const;
    static QString ChaveNota(const TDataSet &linha);

    TTotaisNotasCarregamento totais_;
    bool incluindo_ = false;
    // Invoices brought by the search dialog, by key: the loading they were on when found.
    QHash<QString, int> carregamentoListado_;
};

extern QPointer<TFormCarNf> FormCarNf;
