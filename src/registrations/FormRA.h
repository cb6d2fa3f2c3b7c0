#pragma once

#include "registrations/FormCadastroVenda.h"

#include <QPointer>

// "Manutenção de Ramos de Atividades": the activity branches (ra) that classify clients, on the
// sales data module's QueryRA; deleted after the confirmation alone. Opened by the form key
// "formra"; one instance (FormRA).
class TFormRA : public TFormCadastroVenda
{
    Q_OBJECT
public:
    explicit TFormRA(QWidget *parent = nullptr);
    ~TFormRA() override;
};

extern QPointer<TFormRA> FormRA;
