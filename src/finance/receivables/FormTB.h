#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TTabSheet;

// "Manutenção de Tipos de Baixa": the write-off types (tb) on the finance data module's QueryTB,
// one row at a time. Opened by the form key "formtb"; one instance (FormTB).
class TFormTB : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTB(QWidget *parent = nullptr);
    ~TFormTB() override;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
};

extern QPointer<TFormTB> FormTB;
