#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBCheckBox;
class TDBEdit;
class TEdit;
class TSpeedButton;
class TTabSheet;

// "Manutenção de Tipos de Bônus": the bonus types (tbon) on the finance data module's
// QueryTBon: description, "Precificação" and the account (active accounts only, looked up while
// the row is edited). No delete while a purchase order's bonus uses the type. Opened by the form
// key "formtbon"; one instance (FormTBon).
class TFormTBon : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTBon(QWidget *parent = nullptr);
    ~TFormTBon() override;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
    TDBCheckBox *DBCheckBoxPP;
    TDBEdit *DBEditConta;
    TEdit *EditContaDes;
    TSpeedButton *bbConta;

    // The lookup statements of the account (kind 1 by code, kind 2 the listing).
    static void SQLConta(QObject *sender, int tipo, QString &sql);
};

extern QPointer<TFormTBon> FormTBon;
