#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <initializer_list>

class TColumn;
struct TColunaGrade;
class TDataSource;
class TDBGrid;
class TDBEdit;
class TGridCustomizado;
class TPanel;
class TProgressBar;
class TQuery;
class TToolBar;
class TToolButton;

// What the two removal screens share: the loading searched with "&Buscar" into the header
// (`QCar`: company, code, status, carrier, the vehicle's driver, the vehicle), the list of its
// orders or invoices (`QLista`, edited in cache only, the mark column "check" the only one
// typed), marking by double click and by the mark column's title, and "Retirar" (hint
// "Estornar Pedido"), enabled while a loading is shown.
class TFormRetiradaCarregamento : public TFormBase
{
    Q_OBJECT
public:
    TToolBar *ToolBar1;
    TToolButton *tbBuscar, *tbRetirar, *tbSair;
    TPanel *PanelTitulo, *PanelCodigo;
    TQuery *QCar, *QLista;
    TDataSource *DsCar, *DsLista;
    TDBGrid *DBGrid;
    TGridCustomizado *Grade;

    virtual void tbBuscarClick(QObject *sender) = 0;
    virtual void tbRetirarClick(QObject *sender) = 0;
    void DBGridDblClick(QObject *sender);
    virtual void DBGridTitleClick(TColumn *coluna);

    // The shown loading's code (0: none).
    int Carregamento() const;

protected:
    TFormRetiradaCarregamento(QWidget *parent, const QString &nome, const QString &titulo,
                              const QString &banner, const QString &grade,
                              std::initializer_list<TColunaGrade> colunas);
    // After a search: the header read, the list opened for the loading, "Retirar" enabled.
    void AbrirCarregamento();
    // The list's key column ("pvcod", "nfcod") of the marked rows.
    QList<int> Marcados(const QString &campo);
};

// "EXCLUSÃO DE PEDIDO DE CARREGAMENTO" (form key "formretpedcar", classic item
// "vencarretcar"): orders taken off an assembled ("MT") loading through
// TServicoRetiradaCarregamento::RetirarPedidos; invoiced orders stay and are named; when the
// loading is left empty it is removed and "Retirar" disabled. A refusal is shown and the marks
// stay.
class TFormRetPedCar : public TFormRetiradaCarregamento
{
    Q_OBJECT
public:
    explicit TFormRetPedCar(QWidget *parent = nullptr);
    void tbBuscarClick(QObject *sender) override;
    void tbRetirarClick(QObject *sender) override;
};

// "EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO" (form key "formretnfcar", classic item
// "VenCarRetNfCar"): invoices with an open instalment taken off an invoiced loading through
// TServicoRetiradaCarregamento::RetirarNotas; the mark column's title marks or unmarks all with
// the progress bar under the grid, the other titles search ("Busca de Notas").
class TFormRetNFCar : public TFormRetiradaCarregamento
{
    Q_OBJECT
public:
    explicit TFormRetNFCar(QWidget *parent = nullptr);
    TProgressBar *ProgressBar1;
    void tbBuscarClick(QObject *sender) override;
    void tbRetirarClick(QObject *sender) override;
    void DBGridTitleClick(TColumn *coluna) override;
};

extern QPointer<TFormRetPedCar> FormRetPedCar;
extern QPointer<TFormRetNFCar> FormRetNFCar;
