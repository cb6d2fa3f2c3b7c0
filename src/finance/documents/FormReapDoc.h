#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TColumn;
class TDataSource;
class TDBGrid;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TToolBar;
class TToolButton;

// "Reapresentação de Cheques" (classic item "finnreapdoc", tree key "formreapdoc"): the
// receivable cheques in "DR" (returned, waiting) listed, marked and re-presented ("RE") by
// TServicoDevolucaoCheque, with their history rows. No money moves here. The list is not limited
// to the company at work.
class TFormReapDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormReapDoc(QWidget *parent = nullptr);
    ~TFormReapDoc() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbGravar = nullptr, *tbSelecionar = nullptr, *tbSair = nullptr;
    TGroupBox *GroupBoxCheques = nullptr;
    TQuery *QueryDoc = nullptr;
    TDataSource *DsDoc = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TGridCustomizado *GradeDoc = nullptr;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1TitleClick(TColumn *coluna);

    // The sum of docv over the marked rows, kept as a number.
    double TotalMarcado() const { return total_; }

private:
    void MostraTotal();

    double total_ = 0;
};

extern QPointer<TFormReapDoc> FormReapDoc;
