#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TEdit;
class TSpeedButton;
class TToolButton;

// "Imprimir Relatório de Fechamento de Carga" (banner "FECHAMENTO DE CARGA", form key
// "formrelfechcarga", classic item "RelRelFechCarga", help 125): a formula of loadings (the
// listing appends a code) and "Imprimir", the delivery manifest of TRelatorioFechamentoCarga.
class TFormRelFechCarga : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormRelFechCarga(QWidget *parent = nullptr);
    ~TFormRelFechCarga() override;

    TToolButton *tbImprimir;
    TEdit *EditCar;
    TSpeedButton *bbLCar;

    void tbImprimirClick(QObject *sender);
    void bbLCarClick(QObject *sender);
};

extern QPointer<TFormRelFechCarga> FormRelFechCarga;
