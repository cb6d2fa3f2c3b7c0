#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TEdit;
class TQuery;
class TToolButton;

// "Expedição de Carregamentos" (form key "formexped", classic item "venfatexped"): an invoiced
// and mapped loading of the company found by "&Buscar" is moved to AT by "&Expedir"
// (TServicoExpedicao). The header (date of its MT row, invoice count, value, gross weight,
// volume) is read by the screen itself. Closing with a loading shown asks whether to expedite
// it first.
class TFormExped : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormExped(QWidget *parent = nullptr);
    ~TFormExped() override;

    TToolButton *tbExpedir;
    TQuery *QueryCar;
    TDataSource *DsCar;
    TEdit *EditData, *EditValor, *EditStatus, *EditQtde, *EditPeso, *EditVolume;

    void tbExpedirClick(QObject *sender);
    // The company's loading of that code shown (what the search's choice does).
    void AbreCarregamento(int carcod);
    // Expedites the loading shown: true when it was expedited. A refusal or a failure is shown
    // and the loading stays as it was.
    bool Expedir();

private:
    void Mostra(TDataSet &d);
};

extern QPointer<TFormExped> FormExped;
