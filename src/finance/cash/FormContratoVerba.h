#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>
#include <memory>

class TAvisoExcecaoInstalado;
class TDataSource;
class TButton;
class TCriadorLookup;
class TDateTimePicker;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TRelatorioVisualizador;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Cadastro de Contrato de Verba" (form key "formcontratoverba"; one instance,
// FormContratoVerba): a supplier's funding contract with its validity and the supplier's
// invoices that belong to it. Contract and invoices are saved in one transaction; a contract
// with uses is not deleted, and its invoices go with it.
class TFormContratoVerba : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormContratoVerba(QWidget *parent = nullptr);
    ~TFormContratoVerba() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbAjuda,
        *tbSair;
    TPanel *PanelTitulo, *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetContrato, *TabSheetNotas;
    TDBEdit *DBEditForParCod, *DBEditDistriCod, *DBEditRepDes, *DBEditRepCnpjCpf, *DBEditValorTotal;
    TEdit *EditForDes, *EditDistriDes;
    TSpeedButton *bbForn, *bbDistri;
    TDBComboBox *DBComboBoxTipoVerba, *DBComboBoxFinalidade;
    TDateTimePicker *DTPInicio, *DTPFim, *DTPPag;
    TDBCheckBox *DBCheckBoxMargem, *DBCheckBoxStatus;
    TMemo *MemoMotivo;
    // Page "Notas Fiscais".
    TPanel *PanelNota;
    TEdit *EditNota, *EditSerie, *EditParCod, *EditParDes, *EditNFCod;
    TSpeedButton *bbNota;
    TButton *bbIncluir;
    TDBGrid *DBGridNotas;

    TQuery *QueryContrato, *QueryNotas;
    TUpdateSQL *UpdateContrato, *UpdateNotas;
    TDataSource *DsContrato, *DsNotas;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void QueryContratoAfterScroll();
    void QueryContratoBeforePost();
    void DsContratoStateChange();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // Leaving the number edit with an invoice found that is already listed: alter, delete or
    // cancel.
    void EditNotaExit(QObject *sender);
    void bbIncluirClick(QObject *sender);
    void DBGridNotasDblClick(QObject *sender);
    void LimpaNota();
    // Opens the contract of that code (0: none).
    void AbreContrato(int codigo);
    // The report "ov_contrato_verba" with P_VERBA (the contract) and P_USU.
    TRelatorioVisualizador Relatorio() const;

private:
    void MontaTela();
    void MontaContrato(QWidget *pagina);
    void MontaNotas(QWidget *pagina);
    bool PodeIncluir_ = false, PodeAlterar_ = false, PodeExcluir_ = false;
    std::unique_ptr<TAvisoExcecaoInstalado> aviso_;
    TCriadorLookup *lookupNota_ = nullptr;
};

extern QPointer<TFormContratoVerba> FormContratoVerba;
