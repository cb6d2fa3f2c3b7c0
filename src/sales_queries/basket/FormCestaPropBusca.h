#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

class TBitBtn;
class TCheckBox;
class TEdit;
class TPanel;

// "Busca Proposta": finds a basket proposal to open on the proposal screen. The newest 50
// proposals of every company, narrowed by "Minhas propostas" (those the user created) and
// "Pendente" (both ticked at first), a reference basket and a client; approved proposals in
// green. The caller shows it modally and, when Selecionado, reads cbpropcod of QueryLoc.
class TFormCestaPropBusca : public TFormBuscaCesta
{
    Q_OBJECT
public:
    explicit TFormCestaPropBusca(QWidget *parent = nullptr);
    ~TFormCestaPropBusca() override;

    TPanel *PanelTitulo;
    TCheckBox *cbMinhasPropostas, *cbPendente;
    TEdit *EditProCod, *EditProDes, *EditCliCod, *EditCliDes;
    TBitBtn *bbPro, *bbCli, *bbFechar;

    void MontarSQLBusca(const QString &padrao) override;
    void FormShow(QObject *sender);

    // The lookup statements of the basket and client filters: kind 1 by code, kind 2 the list.
    void MontarSQLLookup(QObject *controle, int tipo, QString &sql) const;
};
