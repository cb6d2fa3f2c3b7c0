#pragma once

#include "platform/rtl/Variant.h"

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The running totals of a loading: its orders, their value, weight, volume and deliveries.
struct TTotaisCarregamento
{
    int Qtde = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;
    int Entregas = 0;
};

// One loading by code and company (QCar, "where carcod = :0 and carempparcod = :1", and DsCar)
// with the running totals of its orders, for the screens that assemble a loading from a list of
// orders; each screen holds an instance of its own. A new loading starts with carcod 0 and
// car_conf_cega_liberado "N"; its post requires vehicle and driver and stamps the user with the
// server's time (the code from car_carcod_seq; the number left to the database, in the
// company's series); the caller applies the updates inside its transaction. The totals are the
// loading's orders with a value to load (CalculaTotais, for a loading above 0) and follow the
// marking of the screen's list (AdicionarPedidoTotais, RemoverPedidoTotais).
class TDMCarregamento : public QObject
{
    Q_OBJECT
public:
    explicit TDMCarregamento(QObject *owner = nullptr);
    ~TDMCarregamento() override;

    TQuery *QCar;
    TUpdateSQL *UsCar;
    TDataSource *DsCar;

    const TTotaisCarregamento &Totais() const { return totais_; }
    // The totals of the current loading's orders (zero for a new loading or none).
    void CalculaTotais();
    void ZeraTotais() { totais_ = TTotaisCarregamento(); }
    // One order added to or taken from the totals: Qtde by 1, the others by the amounts; the
    // counts and the volume rounded to whole numbers at each step.
    void AdicionarPedidoTotais(double entregas, double volume, double peso, double valor);
    void RemoverPedidoTotais(double entregas, double volume, double peso, double valor);

    void QCarNewRecord(TDataSet &dataSet);
    void QCarBeforePost(TDataSet &dataSet);
    // A deleted loading is applied at once, outside any transaction of the module.
    void QCarAfterDelete(TDataSet &dataSet);

private:
    // 'i' adds, 'r' removes.
    void AtualizaTotais(QChar operacao, double entregas, double volume, double peso, double valor);

    TTotaisCarregamento totais_;
};

class TDatabase;

// A driver's standing for new loadings (mot), on `banco` (the shared connection when null).
class ModeloMotorista
{
public:
    explicit ModeloMotorista(int motorista, TDatabase *banco = nullptr)
        : motorista_(motorista), banco_(banco)
    {
    }

    // True when a loading of the driver (not removed) created more than `dias` whole days
    // before the server's date carries outgoing invoices (not "EX") not yet settled, counted per
    // loading and receivable title: without a title, the invoices' value above that of those
    // effectivated (nfefetusuparcod); with one, its instalments' value above that of those
    // effectivated (cprpgsta "E"). False for 0 days or less.
    bool PossuiCarregamentoPendente(int dias) const;
    // mot.motbloqauto = 'S'.
    bool UsaBloqueioAutomatico() const;
    // Sets mot.motbloqauto 'S': the driver is refused while his loadings wait for settlement.
    void Bloquear() const;
    // The driving licence ran out before the server's date (it holds through its last day); a
    // driver without a validity date reads as expired.
    bool CnhVencida() const;

private:
    Variant Valor(const QString &sql, const Variant &params) const;

    int motorista_;
    TDatabase *banco_;
};
