#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBEdit;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção de NCM": the NCM codes (Mercosur goods classification) that products carry, one
// number at a time through the screen's own QueryNCM. Opened by the form key "formncm" and the
// classic menu's "Cadastro de NCM"; one instance (FormNCM), cleared when it goes.
// - A number must have exactly eight characters (digits are not required) and be new.
// - A number a product uses (pro.proncm) can be neither altered nor deleted.
// - Saves and deletes are written and committed at once; a save the database refused keeps the
//   row in edit with what was typed.
class TFormNCM : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormNCM(QWidget *parent = nullptr);
    ~TFormNCM() override;

    TLabel *Label1;
    TDBEdit *DBEdit1; // ncmnum
    TLabel *Label2;
    TDBEdit *DBEdit2; // ncmdes

    TQuery *QueryNCM;
    TUpdateSQL *UsNCM;
    TDataSource *DsNCM;

    void tbAlterarClick(QObject *sender);

    void QueryNCMNewRecord(TDataSet &dataSet);
    void QueryNCMBeforePost(TDataSet &dataSet);
    void QueryNCMAfterPost(TDataSet &dataSet);
    void QueryNCMAfterDelete(TDataSet &dataSet);
    void QueryNCMAfterCancel(TDataSet &dataSet);

private:
    // True (and the refusal shown) when a product uses the current row's number.
    bool NCMEmUsoPorProduto();
};

extern QPointer<TFormNCM> FormNCM;
