#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

class TBitBtn;
class TCheckBox;
class TEdit;
class TQuery;

// "Busca": the company's service notes, newest first, by status ("Aberto" ticked at first,
// "Faturado", "Entrada"; none ticked lists nothing), client and note number, narrowed by typing
// on the grid's current column (the search of the other type-ahead dialogs). Choosing a note
// reopens the screen's note query (set by the caller) on it.
class TFormPVServBusca : public TFormBuscaCesta
{
    Q_OBJECT
public:
    explicit TFormPVServBusca(QWidget *parent = nullptr);
    ~TFormPVServBusca() override;

    // The screen's note query (parameters :0 servcod, :1 company); may be null.
    TQuery *QServ = nullptr;
    // The note chosen (0: none).
    int ServcodEscolhido = 0;

    TCheckBox *cbAP, *cbFT, *cbSA;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TEdit *EditNota;
    TBitBtn *bbDev;

    // The statement with the filters, opened with "%"; the status bar on the current column.
    void MontarSQLBusca(const QString &padrao) override;
    void DBGridBDblClick(QObject *sender) override;

    // The client filter's lookup statements: kind 1 by code, kind 2 the list.
    static QString SQLLookupCliente(int tipo);
    // The colour of a note row: green once authorised, grey billed, black open, green else.
    static TColor CorNota(const QString &status, const QString &protocolo);

protected:
    void Cancela() override;
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;
};
