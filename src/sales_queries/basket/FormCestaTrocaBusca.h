#pragma once

#include "sales_queries/basket/FormCestaEPBusca.h"

// "Busca Ordem de Produção" of the item exchange: the open orders with a proposal, the typed
// text always searched in the basket's description, whatever the grid's column. The caller
// shows it modally and, when Selecionado, reads OrdemEscolhida().
class TFormCestaTrocaBusca : public TFormBuscaOrdemCesta
{
    Q_OBJECT
public:
    explicit TFormCestaTrocaBusca(QWidget *parent = nullptr);
    ~TFormCestaTrocaBusca() override;

    void MontarSQLBusca(const QString &padrao) override;
    void FormShow(QObject *sender);

protected:
    TColumn *ColunaDeBusca() const override;
};
