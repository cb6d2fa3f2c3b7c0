#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// One party row of par for a role screen that keeps no party dataset of its own. Any number
// of instances may exist (each owned by its screen); the owner posts, cancels and applies QPar
// itself, the module applies nothing.
// - New row: the lookup-code tracking reset and the document focused, parcod 0, the document's
//   edit mask removed, parsit "A".
// - Before post: the required fields (the first empty one focused); pardua the workstation's
//   date and time; on insert pardcad := pardua, the document reduced to its letters and digits
//   in upper case (unless "*"), and the code from seq_par, with its two check digits when the
//   company's conf_usa_dv_vux_par is "S".
// - Before delete: always "Exclusão Rejeitada. Não é possível excluir um parceiro!".
// - After scroll: the document's edit mask follows its content.
class TDMPar : public QObject
{
    Q_OBJECT
public:
    explicit TDMPar(QObject *owner = nullptr);
    ~TDMPar() override;

    TDataSource *DsPar;
    TQuery *QPar;
    TUpdateSQL *UsPar;

    void QParNewRecord(TDataSet &dataSet);
    void QParBeforePost(TDataSet &dataSet);
    void QParBeforeDelete(TDataSet &dataSet);
    void QParAfterScroll(TDataSet &dataSet);
};
