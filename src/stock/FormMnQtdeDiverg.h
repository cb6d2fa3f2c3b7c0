#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção da Quantidade Divergente" (classic item "ManutenodeQuantidadeDivergente1", form
// key "formmnqtdediverg"): every product of the current company with its divergent quantity
// est.estqtdediverg, edited in the grid and written after each post. Rows are neither added
// nor removed. A write changes the column only while it still holds the value read, so another
// station's change is refused, never overwritten.
class TFormMnQtdeDiverg : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMnQtdeDiverg(QWidget *parent = nullptr);
    ~TFormMnQtdeDiverg() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TQuery *QQtdeDiverg = nullptr;
    TUpdateSQL *USQdteDiverg = nullptr;
    TDataSource *DsQtdeDiverg = nullptr;
    TDBGrid *DBGrid = nullptr;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormPaint(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void tbSairClick(QObject *sender);
    void DBGridKeyPress(QObject *sender, QChar &key);
    void DBGridTitleClick(TColumn *column);
    void QQtdeDivergAfterPost(TDataSet &dataSet);
    void QQtdeDivergBeforeInsert(TDataSet &dataSet);
    void QQtdeDivergBeforeDelete(TDataSet &dataSet);

    // Opens the list of the current company.
    void AbreLista();
};

extern QPointer<TFormMnQtdeDiverg> FormMnQtdeDiverg;
