#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

#include <memory>

class TDBEdit;
class TGroupBox;
class TMemo;
class TMemoCRUD;
class TUpdateSQL;

// "Manutenção de C.S.T - Código de Substituição Tributária" (form key "formcadcst"): the ICMS
// tax situations (cst) that tax groups and invoices name, one at a time, opened by their number
// (cstid). The code is typed and unique: a new code, or a code changed in edit, that another row
// has is refused with "Código de Substituição tributária já cadastrado." (the table's key gives
// the same text when two workstations save one code at once). The description is a memo of its
// own, written with the row in the transaction that saves it, and only when it changed. One
// instance (FormCadCst).
class TFormCadCst : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormCadCst(QWidget *parent = nullptr);
    ~TFormCadCst() override;

    TQuery *QueryCST;
    TUpdateSQL *UsCST;
    TDataSource *DsCST;
    TGroupBox *GroupBoxCodigo;
    TDBEdit *DBEditCstCod;
    TGroupBox *GroupBoxDescricao;
    TMemo *MemoDescricao; // csttributacao, not bound to the field

    // The memo shows the stored taxation of the row's code; a row without a code, or whose
    // code reads as the number 0, shows it empty. The text shown is remembered.
    void CarregaDescricao();
    // Writes the memo's text into the row of the code when it differs from the text remembered.
    void GravaDescricao();
    QString TextoDescricao() const;

    void QueryCSTBeforePost(TDataSet &dataSet);
    void DsCSTStateChange(QObject *sender);

private:
    void MontaTela();

    std::unique_ptr<TMemoCRUD> descricao_;
};

extern QPointer<TFormCadCst> FormCadCst;
