#pragma once

#include "reports/FormRelPlano.h"

#include <QPointer>

class TComboBox;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TEdit;
class TQuery;
class TSpeedButton;

extern const QString ProjetoCliQtdeAnimais; // "CliQtdeAnimais.RAV"

// "Relatório Clientes X Produto." (classic item "relcliqtdeanimais"): the clients chosen by herd
// size, each with its address and contact, its last sale invoice with that invoice's items, and
// its total sold. The last invoice is the client's highest number among its sale invoices ("VE",
// not cancelled "EX", no work copy); two of that number in other series or companies give a
// row each. The herd size typed is compared as a number (0 when it does not convert); an empty
// one, whatever the comparison, and an empty client add no condition.
class TFrmRelCliQtdeAnimais : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmRelCliQtdeAnimais(QWidget *parent = nullptr);

    TComboBox *ComboFlagV; // 0 "Superior a :", 1 "Inferior a   :", 2 "Igual a :"
    TEdit *EditQtdeAnimais;
    TEdit *EditCli, *EditCliDes;
    TSpeedButton *bbCli;

    void FormDestroy(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void QCliAfterScroll(TDataSet &dataSet);
    // Selects the clients of the filters into QCli.
    void SelecionaClientes();

private:
    TCriadorLookup *lookupCli_ = nullptr;
};

extern QPointer<TFrmRelCliQtdeAnimais> FrmRelCliQtdeAnimais;

void RegistrarProjetoCliQtdeAnimais();
