#pragma once

#include "transport/fleet/FormCategFrota.h"

class TDmZona;

// "Manuteção de Zona de Frete": the freight zones suppliers are placed in, with "&Copiar"
// inserting a copy of the zone shown (a new key when stored). Opened by the form key
// "formzona"; one instance (FormZona).
class TFormZona : public TFormRegistroFrota
{
    Q_OBJECT
public:
    explicit TFormZona(QWidget *parent = nullptr);
    ~TFormZona() override;

    TDBEdit *DBEditDescricao;

    TDmZona *DmZona() const;

    void tbCopiarClick(QObject *sender);
};

extern QPointer<TFormZona> FormZona;
