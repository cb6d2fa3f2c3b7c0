#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TEdit;
class TMemo;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção de Lançamentos no Caixa": one cash movement posted, corrected or reversed by hand
// (form key "formlanccx"; one instance, FormLancCXMV). The nature follows the account; a closed
// day, a transfer half, a settlement's movement and a reconciled movement are refused.
class TFormLancCXMV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLancCXMV(QWidget *parent = nullptr);
    ~TFormLancCXMV() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBEdit *DBEditCxCod, *DBEditTCxMvCod, *DBEditContaCod, *DBEditCCCod, *DBEditParCod;
    TEdit *EditCxDes, *EditTCxMvDes, *EditContaDes, *EditCCDes, *EditParDes;
    TSpeedButton *bbCx, *bbTCxMv, *bbConta, *bbCC, *bbPar;
    TDBEdit *DBEditNumDoc, *DBEditValor, *DBEditDtLanc;
    TDateTimePicker *Dtconc;
    TMemo *Mcxmvobs;

    TQuery *QueryCxMv;
    TUpdateSQL *UpdateCxMv;
    TDataSource *DsCxMv;

    // The account-nature condition of the account lookups (" and conta_tipo in ('R','E')", its
    // opposite, or empty for a new movement).
    QString FiltroNaturezaConta;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void QueryCxMvAfterScroll();
    void QueryCxMvBeforePost();
    void DsCxMvStateChange();
    void PreencheCaixaFuncionario();
    void CarregaObservacao();
    // Raises "Data de Conciliação não permitida. Caixa fechado." when `data` is on or before the
    // last closing of the movement's company and register.
    void ValidaCaixaFechado(const QDate &data) const;
    void ValidaMovimentoDocumento();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // Opens the movement of that code and company.
    void AbreMovimento(int codigo, int empresa);

    // The caption of an account kind in the account lookups.
    static QString SQLDescricaoConta();

private:
    void MontaTela();
    bool PodeIncluir_ = false, PodeAlterar_ = false, PodeExcluir_ = false;
    bool selecionaCaixa_ = false;
    QString observacao_;
};

extern QPointer<TFormLancCXMV> FormLancCXMV;
