#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TEdit;
class TMemo;
class TToolBar;
class TToolButton;

// "Cancelameto de Cupom Fiscal" (key "formcancelarcupom", classic item "VenPedCancECF", one
// instance): the last coupon of the workstation's printer, read through the printer's library
// calls, with the company's invoice that names it in nf_num_cupom; "&Cancelar Cupom" cancels the
// coupon on the printer and shows the printer's status. It writes nothing to the database: the
// invoice is cancelled by its own screen.
class TFormCancelaCupomECF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCancelaCupomECF(QWidget *parent = nullptr);
    ~TFormCancelaCupomECF() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar; // "&Cancelar Cupom"
    TToolButton *tbSair;
    TEdit *Edit_cupom;
    TEdit *edit_nfnum, *edit_nfserie, *Edit_nfvc, *edit_nfparcod, *Edit_pardes;
    TMemo *MemoMotivo; // "Motivo", not used

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void tbGerarClick(QObject *sender);
    void tbSairClick(QObject *sender);

private:
    void CarregaCupom();
};

extern QPointer<TFormCancelaCupomECF> FormCancelaCupomECF;
