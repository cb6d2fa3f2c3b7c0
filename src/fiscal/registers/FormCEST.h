#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMCest;
class TLabel;

// "Manutenção de CEST" (form key "formcest"): the tax-substitution specifier codes (cest) that
// products name, one number at a time through its own TDMCest. Number and item take digits
// only, the description capitals without accents. "&Gravar" posts and writes in one transaction
// of the screen (TControleTransacao); any failure cancels it, is shown as a warning and leaves
// the row in edit with what was typed. One instance (FormCEST).
class TFormCEST : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCEST(QWidget *parent = nullptr);
    ~TFormCEST() override;

    TLabel *LabelNumero;
    TDBEdit *DBEditNumero;
    TLabel *LabelItem;
    TDBEdit *DBEditItem;
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;

    TDMCest *DMCest() const { return dmCest_; }
    // Creates the screen's data module (once) and returns its DsCest.
    TDataSource *ObtemDataSource() override;

    void tbGravarClick(QObject *sender);

private:
    TDMCest *dmCest_ = nullptr;
};

extern QPointer<TFormCEST> FormCEST;
