#pragma once

#include "finance/receivables/FormCRecebBusca.h"

class TRadioGroup;

// "Busca - [v23.03.09.01]": the payable titles' search of the payables screen, on the shared
// title search: besides its filters the accounting account ("Conta Contábil"), the issue date
// as a third date kind and the approval status ("Todos", "Aprovados", "Pendentes"); pending
// titles are drawn in red. The caller gives the title query it reopens (`QueryCPR`).
class TFormCPagBusca : public TFormBuscaTitulo
{
    Q_OBJECT
public:
    explicit TFormCPagBusca(QWidget *parent = nullptr);
    ~TFormCPagBusca() override;

    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

    TEdit *EditContaC, *EditContaCDes;
    TSpeedButton *bbContaC;
    TRadioGroup *rgTipo;

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const override;

protected:
    QString SQLSelecao(const QString &filtros) const override;
    QString ColunaData() const override;
    void FiltrosProprios(TFiltroSelecao &filtro) const override;
};
