#pragma once

#include "crm/visitas/FormVisitasBase.h"

#include <QPointer>

// "Reagendamento de visitas" (classic item "apoioReagVisitas", key "frmreagvisitas"): the
// pending visits of the selected clients, marked in the list's first column "X" and moved
// together to one new date and time ("Reagendar Visita"), in one transaction; a visit performed
// meanwhile by another station is left as it is. The visit box's "Vendedor" (sellers only)
// narrows the list to the visits he scheduled.
class TFrmReagVisitas : public TFormVisitasBase
{
    Q_OBJECT
public:
    explicit TFrmReagVisitas(QWidget *parent = nullptr);
    ~TFrmReagVisitas() override;

    TGridCustomizado *GradeVisitas;
    TButton *BtnReagendar; // "Reagendar Visita"

    void BtnReagendarClick(QObject *sender);
    void DBGridVisitasDblClick(QObject *sender);

protected:
    void MontaSQLVisitas(const TFiltrosVisitas &filtros, TSQLParametrizado &sql) const override;
    void AposSelecionar(const TFiltrosVisitas &filtros) override;
    void SQLVendedorVisita(int tipo, QString &sql) const override;
    void EsqueceInstancia() override;
};

extern QPointer<TFrmReagVisitas> FrmReagVisitas;
