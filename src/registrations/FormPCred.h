#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDBEdit;
class TDBRadioGroup;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Manutenção de Proteções ao Crédito": the credit-protection bodies (pcred) on the shared
// sales data module's QueryPCred, which writes each save at once and keeps this screen's
// toolbar by the rights it read at creation. Bodies are not deleted here: the delete button
// does nothing. Opened by the form key "formpcred"; one instance (FormPCred).
class TFormPCred : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPCred(QWidget *parent = nullptr);
    ~TFormPCred() override;

    TLabel *LabelDes;
    TDBEdit *DBEdit1;
    TDBRadioGroup *DBRadioGroupOrg;
};

extern QPointer<TFormPCred> FormPCred;
