#pragma once

#include "registrations/FormPapelParceiro.h"

#include <QPointer>

class TComboBox;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TButton;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolButton;
class TUpdateSQL;
struct TFiltroFuncionarios;

// "Manutenção de Funcionários": the company's employees, each a party (par) with its employee
// row (fun: workplace, contract, bank and payroll values), kept by the screen's own QueryPar and
// QueryFun and saved together in one transaction (TFormPapelParceiro). Opened by the form key
// "formfun"; one instance (FormFun), cleared when it goes. Help 30.
// - The trade name is always the name.
// - The section is chosen within the row's department; the cost centre among those of the
//   company's deepest level.
// - The page "Folha de Pagamento" is shown only to a user with the payroll right; the simple
//   payroll values of "Dados Gerenciais" are shown to everybody.
// - Deleting removes only the employee row, refused while purchase orders, invoices, titles or
//   category managers name him, and for the logged user himself.
// - "Relação de Funcionários" lists the employees by situation, department and employee (bound
//   filters, party 100 never listed) and prints the list ("ov_lista_funcionario").
// - "Criar Usuário" brings the users screen up.
class TFormFun : public TFormPapelParceiro
{
    Q_OBJECT
public:
    explicit TFormFun(QWidget *parent = nullptr);
    ~TFormFun() override;

    TTabSheet *TabSheetDadosBasicos;
    TTabSheet *TabSheetDadosGerenciais;
    TTabSheet *TabSheetFolha;
    TTabSheet *TabSheetRelacao;
    TToolButton *tbControleAcesso;

    TDBEdit *DBEditBanCod;
    TSpeedButton *bbBan;
    TEdit *EditBanDes;
    TDBEdit *DBEditDepECod;
    TSpeedButton *bbDepE;
    TEdit *EditDepEDes;
    TDBEdit *DBEditSecECod;
    TSpeedButton *bbSecE;
    TEdit *EditSecEDes;
    TDBEdit *DBEditCxCod;
    TSpeedButton *bbCx;
    TEdit *EditCxDes;
    TDBEdit *DBEditEmpCod;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TDBEdit *DBEditFuncCod;
    TSpeedButton *bbFunc;
    TEdit *EditFuncDes;
    TDBEdit *DBEditCCCod;
    TSpeedButton *bbCC;
    TEdit *EditCCDes;
    TEdit *EditUsuCadDes;
    TEdit *EditUsuAltDes;

    // The list's filters and result.
    TComboBox *ComboSituacao;
    TEdit *EditDepFiltro;
    TSpeedButton *bbDepFiltro;
    TEdit *EditDepFiltroDes;
    TEdit *EditFunFiltro;
    TSpeedButton *bbFunFiltro;
    TEdit *EditFunFiltroDes;
    TComboBox *ComboOrdem;
    TButton *btSelecionar;
    TButton *btImprimir;
    TDBGrid *DBGridFunRel;
    TLabel *LabelQtde;

    TQuery *QueryFun;
    TUpdateSQL *USFun;
    TDataSource *DsFun;
    TQuery *QueryFunRel;
    TDataSource *DsFunRel;

    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) override;

    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender);
    void tbControleAcessoClick(QObject *sender);
    // The section's list button (and leaving its code): a department first.
    void bbSecEClick(QObject *sender);
    void btSelecionarClick(QObject *sender);
    void btImprimirClick(QObject *sender);

    // The list's filters as chosen.
    TFiltroFuncionarios FiltroRelacao() const;

protected:
    void PapelNovoRegistro(TDataSet &dataSet) override;
    void PapelAntesDePostar(TDataSet &dataSet) override;
    void PapelAposRolar(TDataSet &dataSet) override;
    void PapelCancelado(TDataSet &dataSet) override;
    void PapelMudouEstado() override;

private:
    void CriaCampos();
    void MontaTela();
    void MontaDadosBasicos();
    void MontaDadosGerenciais();
    void MontaFolha();
    void MontaRelacao();
    void MostraEmpresa();
};

extern QPointer<TFormFun> FormFun;
