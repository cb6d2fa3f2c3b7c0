#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The pre-authorised discounts (descontopv) for a representative, client and negotiated plan,
// one row at a time by descpvcod; an order consumes one once (descpvsta "D" available, "U"
// used). One instance per screen, owned by it.
// - New row: code 0 (the next value of "descontopv_descpvcod_seq" when saved), status "D".
// - Before post: the required fields; the percentage must be above zero; an insert is stamped
//   with the user, the server's date and time and "LANÇAMENTO DE DESCONTO DE PEDIDO DE VENDA",
//   an alteration with "ALTERAÇÃO DE DESCONTO DE PEDIDO DE VENDA".
// - A discount already used is neither altered nor deleted.
class TDMDescPV : public QObject
{
    Q_OBJECT
public:
    explicit TDMDescPV(QObject *owner = nullptr);
    ~TDMDescPV() override;

    TQuery *QueryDescPV;
    TUpdateSQL *UsDescPV;
    TDataSource *DsDescPV;

    void QueryDescPVNewRecord(TDataSet &dataSet);
    void QueryDescPVBeforeEdit(TDataSet &dataSet);
    void QueryDescPVBeforePost(TDataSet &dataSet);
    void QueryDescPVBeforeDelete(TDataSet &dataSet);
};
