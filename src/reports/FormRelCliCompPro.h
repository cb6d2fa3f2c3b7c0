#pragma once

#include "core/data/FiltrosConsulta.h"
#include "reports/FormRelPlano.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;

// The two stored projects of the screen and the connections they read.
extern const QString ProjetoCliXPro; // "CliXPro.RAV": each client with its products
extern const QString ProjetoProXCli; // "ProXCli.RAV": each product with its clients

// "Vendas Geral" (classic item "relclicomppro"): the period's sales crossed by client and
// product, printed as "Clientes X Produtos" (each client with the products it bought) or
// "Produtos X Clientes" (each product with its clients), and exported to the Desktop.
//
// Every statement reads sale-operation invoices ("VE") that are not cancelled ("EX") and are no
// work copy (nfcod > 0); the codes and dates typed are bound, a code that is not a whole number
// refuses the command with "Código inválido: " + the text. The filters are rebuilt by each
// command and kept for the after-scroll handlers that follow the master row.
class TFrmRelCliCompPro : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmRelCliCompPro(QWidget *parent = nullptr);
    ~TFrmRelCliCompPro() override;

    TRadioGroup *RadioGroup1; // 0 "Clientes X Produtos", 1 "Produtos X Clientes"
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQualquerData;
    TEdit *EditPro, *EditProDes, *Edit2; // Edit2: the chosen product's packaging (hidden)
    TSpeedButton *bbPro;
    TEdit *Edit3; // "Qtde Acima de :"
    TEdit *EditCli, *EditCliDes;
    TSpeedButton *bbCli;
    TEdit *EditForCod, *EditForDes;
    TSpeedButton *bbForn;

    void FormDestroy(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void tbExportarClick(QObject *sender);
    void QCliAfterScroll(TDataSet &dataSet);
    void QProAfterScroll(TDataSet &dataSet);
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    // The filters of the last command: supplier, client, product and period, as conditions
    // on the invoice line's product join, with their bound values.
    void MontaFiltros();
    // The statements of the screen on the filters as last rebuilt.
    QString SQLClientes() const;
    QString SQLProdutos(bool doCliente) const;
    QString SQLClientesDoProduto() const;
    QString SQLExportaClientes() const;
    // The desktop file names of the exports, without extension.
    QString ArquivoExportaClientes() const;
    QString ArquivoExportaProdutos() const;

    // Opens q on sql with the filters' values and the master row's code (":mestre").
    void AbreConsulta(TQuery *q, const QString &sql, const Variant &mestre = Variant());

private:
    void MontaTela();
    // The final figures: the sums of the client rows listed.
    QPair<double, double> TotaisClientes();

    TSQLParametrizado filtros_;
    QString fornecedor_, cliente_, produto_, periodo_;
    TCriadorLookup *lookupPro_ = nullptr;
    TCriadorLookup *lookupCli_ = nullptr;
    TCriadorLookup *lookupFor_ = nullptr;
};

extern QPointer<TFrmRelCliCompPro> FrmRelCliCompPro;

// Registers "CliXPro.RAV" and "ProXCli.RAV".
void RegistrarProjetosCliCompPro();
