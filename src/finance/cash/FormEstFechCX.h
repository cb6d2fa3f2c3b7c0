#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TDateTimePicker;
class TEdit;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Estorno de Fechamento de Caixa": reopens a cash register from a day on. Every closing row of
// the register on or after the day is copied into hcxf (with who reversed it and when) and
// deleted, so the register counts as closed up to the day before. One instance
// (FormEstFechCX), opened by the classic item "finncxestornofech" (tree key "formestfechcx").
class TFormEstFechCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstFechCX(QWidget *parent = nullptr);
    ~TFormEstFechCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar; // "&Estornar"
    TToolButton *tbAjuda; // hidden
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TDateTimePicker *DTFech;
    TEdit *EditCaixa, *EditCaixaDes, *EditBanco, *EditAgencia, *EditConta, *EditSigla;
    TSpeedButton *bbCaixa;

    void FormCreate(QObject *sender) override;
    void tbGerarClick(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The reversal itself, in one transaction owned by `dono` under the register's cx row lock
    // (the lock a closing takes): the register's closing rows from `dia` on, of every company,
    // moved into hcxf stamped with `usuario` and the server's time. Returns the rows moved.
    static int Estornar(const void *dono, int caixa, const QDate &dia, int usuario);

private:
    void MontaTela();
};

extern QPointer<TFormEstFechCX> FormEstFechCX;
