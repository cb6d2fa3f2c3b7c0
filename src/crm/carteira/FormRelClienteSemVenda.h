#pragma once

#include "reports/FormRelVenda.h"

#include <QPointer>

class TComboBox;
class TEdit;
class TRadioGroup;

// "Relatório Cliente Sem Venda" (form key "formrelclientesemvenda", also the main screen's link
// to clients without sales): the clients of the seller and address filters that bought nothing
// in the given days, optionally nothing of a supplier, brand, family or product class, in a
// company; the request "ov_cliente_sem_venda". Several codes chosen in a multiple lookup travel
// as "3,7,12". A representative without the right to see others' sales finds his own code fixed.
class TFormRelClienteSemVenda : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelClienteSemVenda(QWidget *parent = nullptr);
    ~TFormRelClienteSemVenda() override;

    TEdit *EditSup, *EditSupDes, *EditCatRCA, *EditCatRCADes, *EditAV, *EditAVDes, *EditGrupoCli,
        *EditGrupoCliDes, *EditLoc, *EditLocDes, *EditRCA, *EditRCADes, *EditEmp, *EditEmpDes,
        *EditForn, *EditFornDes, *EditMarca, *EditFam, *EditDias;
    TClassificacaoRel Classif;
    TComboBox *cbAtraso, *cbOrdem, *cbBloqueado;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_cliente_sem_venda"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelClienteSemVenda> FormRelClienteSemVenda;
