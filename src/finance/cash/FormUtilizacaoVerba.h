#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>
#include <memory>

class TAvisoExcecaoInstalado;
class TDataSource;
class TDBGrid;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Utilização de Verba" (form key "formutilizacaoverba"; one instance, FormUtilizacaoVerba):
// the contracts with their used and available amounts; for the chosen contract a use is
// recorded, in the money kind as discounts on the supplier's open payable documents
// (GravaUtilizacaoVerba: one transaction, the balance checked under the contract's lock).
class TFormUtilizacaoVerba : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormUtilizacaoVerba(QWidget *parent = nullptr);
    ~TFormUtilizacaoVerba() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetVerbas, *TabSheetUtilizacao;
    TDBGrid *DBGridVerbas;
    TRadioGroup *RadioGroupTipo; // "Tipo da utilização"
    TGroupBox *GroupBoxDinheiro; // "Verba em Dinheiro"
    TDBGrid *DBGridDocs;

    TQuery *QueryVerbas, *QueryDocs;
    TDataSource *DsVerbas, *DsDocs;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbGravarClick(QObject *sender);
    void DBGridVerbasDblClick(QObject *sender);
    void RadioGroupTipoClick(QObject *sender);
    void DBGridDocsDblClick(QObject *sender);
    void AbreVerbas();
    void AbreDocumentos();
    // The three status-bar panels over the marked documents.
    void AtualizaStatusBar();

    int Contrato() const { return contrato_; }
    double Saldo() const { return saldo_; }
    // Sum over the marked documents of the discount typed less the one they had.
    double ValorUtilizado() const;

    // The statement of the document list (the company :0, the supplier :1).
    static QString SQLDocumentos();

private:
    void MontaTela();
    int contrato_ = 0;
    int fornecedor_ = 0;
    double saldo_ = 0;
    TGridCustomizado *grade_ = nullptr;
    std::unique_ptr<TAvisoExcecaoInstalado> aviso_;
};

extern QPointer<TFormUtilizacaoVerba> FormUtilizacaoVerba;
