#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TTabSheet;

// "Manutenção de Tipos de Devolução de Cheques": the cheque-return types (tdvch) on the finance
// data module's QueryTDvCh: description, the clearing rules' return reason number ("Alíneas"),
// sigla and reason. Opened by the classic menu item "finntdvch" (the form key "formtdvch" runs
// it); one instance (FormTDvCh).
class TFormTDvCh : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTDvCh(QWidget *parent = nullptr);
    ~TFormTDvCh() override;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditAlinea;
    TDBEdit *DBEditSigla;
    TDBEdit *DBEditMotivo;
};

extern QPointer<TFormTDvCh> FormTDvCh;
