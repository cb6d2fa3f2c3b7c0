#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/db/DBTypes.h"

#include <QPointer>

class TDBCheckBox;
class TDBEdit;
class TLabel;

// "Manutenção das Colunas do Livro de Preços": the price-book columns (clp), one at a time, on
// the shared sales data module's QueryCLP, which writes each save and delete at once and keeps
// the toolbar and the code panel; this screen subscribes to it while open. Opened by the form
// key "formclp"; one instance (FormCLP).
// - A change of a column's days asks before saving (the prices follow the columns' terms) and,
//   saved, marks every company's configuration for a price recalculation; so does a new column.
//   The question and the mark are this screen's: it wraps the data module's post handlers while
//   it lives and gives them back when it goes.
// - A column used by a price book, a payment plan or a client's plan is not deleted.
class TFormCLP : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCLP(QWidget *parent = nullptr);
    ~TFormCLP() override;

    TLabel *Label1;
    TDBEdit *DBEdit1; // clpdes
    TLabel *Label2;
    TDBEdit *DBEdit2;         // clpqtdedias
    TDBCheckBox *DBCheckBox1; // clp_impr_lp
    TDBCheckBox *DBCheckBox2; // clpcom
    TDBCheckBox *DBCheckBox3; // clpcomav

    // The days the column had when its last alteration in this screen began (0 before any).
    int DiasLembrados() const { return diasLembrados_; }

    void FormCreate(QObject *sender) override;

    void QueryCLPAfterEdit(TDataSet &dataSet);
    void QueryCLPBeforePost(TDataSet &dataSet);
    void QueryCLPAfterPost(TDataSet &dataSet);

private:
    TDataSetNotifyEvent afterEditModulo_;
    TDataSetNotifyEvent beforePostModulo_;
    TDataSetNotifyEvent afterPostModulo_;
    int diasLembrados_ = 0;
    bool marcarAposGravar_ = false;
};

extern QPointer<TFormCLP> FormCLP;
