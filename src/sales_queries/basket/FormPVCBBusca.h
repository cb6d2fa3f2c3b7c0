#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

class TBitBtn;
class TCheckBox;
class TEdit;

// "Busca": finds a basket sales order (channels "BL" and "BR") of the current company, newest
// first, by status ("Venda", "Separando" and "No Caixa" ticked at first), client,
// representative, loading and invoice number; a representative who may not see other
// representatives' orders (confvenvispedoutven "N" in his company's configuration) sees only
// his own. An order with two invoices is listed once per invoice. Choosing an order reopens
// the order screen's QueryPV (set by the caller) on it.
class TFormPVCBBusca : public TFormBuscaCesta
{
    Q_OBJECT
public:
    explicit TFormPVCBBusca(QWidget *parent = nullptr);
    ~TFormPVCBBusca() override;

    // The order screen's "select * from pv where pvcod=:0  and pvempparcod=:1".
    TQuery *QueryPV = nullptr;

    TCheckBox *cbAP, *cbAA, *cbMP, *cbMT, *cbFT;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TEdit *EditRca, *EditRcaDes;
    TEdit *EditCarCod, *EditCarMotDes;
    TEdit *EditNota;
    TBitBtn *bbDev, *bbRCA, *bbCar;

    // The statement with the filters, opened with "%"; the status bar on the current column.
    void MontarSQLBusca(const QString &padrao) override;
    void DBGridBDblClick(QObject *sender) override;

    // The lookup statements of the client, representative and loading filters.
    void MontarSQLLookup(QObject *controle, int tipo, QString &sql) const;

    // The colour of an order row by its status text.
    static TColor CorStatus(const QString &status);

protected:
    void Cancela() override;
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;
};
