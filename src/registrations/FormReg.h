#pragma once

#include "registrations/FormCadastroVenda.h"

#include <QPointer>

class TEdit;
class TLabel;
class TSpeedButton;

// "Manutenção de Regionais": the regions (reg) on the sales data module's QueryReg. A region is
// the area of a supervisor and is named after him ("REGIONAL " and his name); only employees
// whose job function is "SP" and who head no region yet are offered, by code or by list.
// A supervisor typed and left unresolved is refused on saving. Deleted after the confirmation
// alone. Opened by the form key "formreg"; one instance
// (FormReg).
class TFormReg : public TFormCadastroVenda
{
    Q_OBJECT
public:
    explicit TFormReg(QWidget *parent = nullptr);
    ~TFormReg() override;

    TSpeedButton *bbSup;
    TEdit *EditSupDes;
    TLabel *LabelRegDes;
    TEdit *EditRegDes;

    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void bbSupClick(QObject *sender);
    void DBEdit1Enter(QObject *sender);
    void DBEdit1Change(QObject *sender);
    void DBEdit1KeyPress(QObject *sender, QChar &key);
    void DBEdit1Exit(QObject *sender);

private:
    void NomeiaRegional();
};

extern QPointer<TFormReg> FormReg;
