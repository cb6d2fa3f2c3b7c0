#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDataSet;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TQuery;
class TRelatorioVisualizador;
class TSpeedButton;
class TTabSheet;
class TToolButton;

// "Manutenção de Contas Gerênciais": the managerial accounts (conta) on the finance data
// module's QueryConta. A new account starts active and shown everywhere; the reserved account
// "ESTORNO BAIXA" is shown but neither altered nor deleted; an account a bonus type, a fiscal
// operation, a title or a movement uses is kept with the first matching message. The search
// shows inactive accounts in red; "&Listar" prints the chart by group ("RelPlanoConta.RAV"),
// "&Imprimir" asks the viewer for "ov_contas_gerenciais". Opened by the classic item
// "fincontas" (form key "formconta"); one instance (FormConta).
class TFormConta : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormConta(QWidget *parent = nullptr);
    ~TFormConta() override;

    TTabSheet *TabSheet1, *TabSheet2;
    TDBEdit *DBEdit1; // description
    TDBEdit *DBEdit2; // group of accounts
    TEdit *EditGrupo_ContaDes;
    TSpeedButton *bbGrupo_Conta;
    TSpeedButton *SpeedButton3; // "+": the group register
    TDBEdit *DBEdit3;           // code
    TDBRadioGroup *DBRadioGroup1, *DBRadioGroup2, *DBRadioGroup3;
    TDBEdit *DBEdit4, *DBEdit5;
    TDBCheckBox *DBChkOpnf, *DBChkCPR, *DBChkCxmv, *DBChkEst, *DBChkAnt, *DBChkRen;
    TDBEdit *DBEdit6; // managerial-balance account
    TEdit *EditContaBalGerencDes;
    TSpeedButton *bbContaBalGerenc;
    TDBCheckBox *DBFluxocaixa;
    TDBRadioGroup *DBRGClassif, *DBRGNatureza;
    TDBCheckBox *DBCheckBox1; // "Mostra na DRE"
    TToolButton *tbImpr;

    static inline const QString ContaReservada = QStringLiteral("ESTORNO BAIXA");

    void tbAlterarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbImprClick(QObject *sender);
    void SpeedButton3Click(QObject *sender);
    // The lookups of the group (DBEdit2) and of the managerial-balance account (DBEdit6).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // The viewer's request of "&Imprimir": P_USU is the logged user's usuid.
    TRelatorioVisualizador RelatorioContas() const;

private:
    bool Reservada() const;
    void QueryRelContaAbre(TDataSet &grupos);

    TQuery *QueryGC_;
    TQuery *QueryRelConta_;
};

extern QPointer<TFormConta> FormConta;
