#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TProgressBar;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
struct TControlesRegistroLivros;
struct TTiposOperacaoAtoCotepe;

// "Ambiente Sorvani": the exports for the outside Sorvani environment. One instance
// (FormAmbienteSorvani), opened by the classic item "UtiSorvani" (form key "formsorvani").
// Tabs:
// - "Livro Eletrônico": the LFPD-style file of the current company for a period ("&Gerar" of
//   the toolbar, GeraArquivoAtoCotepe through TGeradorAtoCotepe and the kit) with its progress
//   memo;
// - "REGISTRO E360: APURAÇÃO DO ICMS": the two typed values of the settlement (never stored);
// - "Exportação": the financial export "Exportacao_…" into the program folder
//   (TExportacaoFinanceira) with its validation memo and progress bar;
// - "Relatórios", page "Conta": the cash statement report request.
// The period, species, purpose, model codes and folder are the user's registry values shared
// with the electronic fiscal book screen: read at creation, written at destruction. The nature
// filter starts at "Todas" at every opening.
class TFormAmbienteSorvani : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAmbienteSorvani(QWidget *parent = nullptr);
    ~TFormAmbienteSorvani() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabLivro, *TabApuracao, *TabExportacao, *TabRelatorios;
    // "Livro Eletrônico"
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *cbOpnfNat;
    TEdit *EditEspecie;
    TComboBox *ComboFinalidade;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev;
    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TCheckBox *CheckVendas, *CheckCompras, *CheckSaidas, *CheckEntradas;
    TMemo *Memo1;
    // "REGISTRO E360: APURAÇÃO DO ICMS"
    TEdit *Edit06, *Edit09;
    // "Exportação"
    TRadioGroup *rgExporta;
    TDateTimePicker *dtExpDe, *dtExpAte;
    TEdit *EditEmp, *EditEmpDes, *EditCxCod, *EditCxDes;
    TSpeedButton *bbEmp, *bbCx;
    TBitBtn *bbGerar;
    TProgressBar *ProgressBarExporta;
    TMemo *Memo2;
    // "Relatórios" / "Conta"
    TPageControl *PageControlRelatorios;
    TTabSheet *TabConta;
    TDateTimePicker *Dti, *Dtf;
    TRadioGroup *rgFormato;
    TBitBtn *bbImprimir;

    // The nature filter of the writer: '' every operation, "E" entries, "S" exits.
    QString FiltroNatureza;

    void FormCreate(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void cbOpnfNatChange(QObject *sender);
    void bbLocalClick(QObject *sender);
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // The operation-type groups ticked, in the screen's order.
    TTiposOperacaoAtoCotepe MontaFiltroTiposOperacao() const;
    // The checks (dates by their day, an existing folder) and the run; a failure is shown as a
    // warning.
    void tbGerarClick(QObject *sender);
    // The run: the CFOP question, the memo, the file. False when nothing was written.
    bool GeraArquivoAtoCotepe();
    // The financial export.
    void bbGerarClick(QObject *sender);
    // The cash statement request "ov_extrato_caixa_sorvani".
    void bbImprimirClick(QObject *sender);

private:
    void MontaTela();
    void MontaLivro();
    void MontaExportacao();
    void MontaRelatorios();
    TControlesRegistroLivros Registro() const;
};

extern QPointer<TFormAmbienteSorvani> FormAmbienteSorvani;
