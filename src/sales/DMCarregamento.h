#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;

// The running totals of a loading: its orders, their value, weight, volume and deliveries.
struct TTotaisCarregamento
{
    int Qtde = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;
    int Entregas = 0;
};

// The loading data of the loading-by-order screen, which creates and owns it (a guest of the
// loading subsystem): QCar, one loading by code and company ("where carcod = :0 and
// carempparcod = :1"), and DsCar. A new loading starts with carcod 0 and
// car_conf_cega_liberado "N"; it is written by TServicoCarregamento::MontarCarregamento (code,
// number and stamps there), never posted by this module. The totals are the loading's orders'
// (CalculaTotais, for a loading above 0) and follow the marking of the screen's list
// (AdicionarPedidoTotais, RemoverPedidoTotais).
class TDMCarregamento : public QObject
{
    Q_OBJECT
public:
    explicit TDMCarregamento(QObject *owner = nullptr);
    ~TDMCarregamento() override;

    TQuery *QCar;
    TDataSource *DsCar;

    const TTotaisCarregamento &Totais() const { return totais_; }
    // The totals of the current loading's orders (zero for a new loading or none).
    void CalculaTotais();
    void ZeraTotais() { totais_ = TTotaisCarregamento(); }
    // One order added to or taken from the totals: Qtde by 1, the others by the amounts.
    void AdicionarPedidoTotais(int entregas, double volume, double peso, double valor);
    void RemoverPedidoTotais(int entregas, double volume, double peso, double valor);

    void QCarNewRecord(TDataSet &dataSet);

private:
    TTotaisCarregamento totais_;
};

// A driver's standing for new loadings (mot).
class ModeloMotorista
{
public:
    explicit ModeloMotorista(int motorista) : motorista_(motorista) {}

    // True when the driver has a loading (not removed) created more than `dias` days ago with
    // an invoice not yet settled (effectivated); False for 0 days or less.
    bool PossuiCarregamentoPendente(int dias) const;
    // mot.motbloqauto = 'S'.
    bool UsaBloqueioAutomatico() const;

private:
    int motorista_;
};
