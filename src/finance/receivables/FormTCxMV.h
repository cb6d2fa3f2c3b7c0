#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TTabSheet;

// "Manutenção de Tipos de Movimentação do Caixa": the cash-movement types (tcxmv) on the
// finance data module's QueryTCxMv: description and sigla (free upper-case text, both
// required). The reversal type ("EL") cannot be altered; no type is deleted here ("&Excluir"
// does nothing). Opened by the form key "formtcxmv"; one instance (FormTCxMV).
class TFormTCxMV : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTCxMV(QWidget *parent = nullptr);
    ~TFormTCxMV() override;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditSigla;

    void tbAlterarClick(QObject *sender);
};

extern QPointer<TFormTCxMV> FormTCxMV;
