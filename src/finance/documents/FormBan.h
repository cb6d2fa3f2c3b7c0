#pragma once

#include "registrations/FormCadastroVenda.h"

#include <QPointer>

class TDBEdit;
class TLabel;

// "Manutenção de Bancos": the banks (ban) on the sales data module's QueryBan, which posts them
// and refuses a code another bank has. The code is typed (DBEdit2, shown "000") above the
// description (DBEdit1). Banks are never deleted here: "Excluir" does nothing. While open, the
// screen is subscribed to QueryBan, so the module keeps its toolbar by the rights it read.
// Opened by the form key "formban"; one instance (FormBan).
class TFormBan : public TFormCadastroVenda
{
    Q_OBJECT
public:
    explicit TFormBan(QWidget *parent = nullptr);
    ~TFormBan() override;

    TLabel *Label2;
    TDBEdit *DBEdit2;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender);
};

extern QPointer<TFormBan> FormBan;
