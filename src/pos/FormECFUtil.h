#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QTextBrowser;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFisECF;
class TGridCustomizado;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Utilitário ECF" (key "formecfutil", classic item "VenPedECFUtil", one instance, a tool window
// centred on the screen, key preview): the fiscal printer of the workstation driven through the
// component FisECF1 (TFisECF) and the printer's library calls. The connection settings (port,
// model, baud rate) are the user's registry values "ecf_porta", "ecf_tipo", "ecf_velocidade".
// Tabs: coupons for the ECF-series invoices still without one (FormECFUtilCupom.cpp), the
// cancellation of the printer's last coupon with its invoice (FormECFUtilCancelamento.cpp), fiscal
// reports, SPED and Sintegra imports
// (FormECFUtilArquivos.cpp), the memory-tape download, tax rates and payment methods. The status
// bar's first panel names the device driven (a simulator with its folder), the third the totals
// of the invoice list.
class TFormECFUtil : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormECFUtil(QWidget *parent = nullptr);
    ~TFormECFUtil() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TGroupBox *GroupConfiguracoes; // "Configurações da Impressora"
    TEdit *EditPorta;
    TComboBox *cbTipo; // "Daruma", "Bematech"
    TEdit *EditBaud;

    TPageControl *PageControl1;
    TTabSheet *TabCupom, *TabCancelamento, *TabRelatorios, *TabSPED, *TabSintegra, *TabMFD,
        *TabAliquotas, *TabCobrancas;

    // Coupon printing.
    TEdit *Editnfnum, *EditSerie, *Editpar;
    TComboBox *ComboFlagV; // "Maior ou igual a :", "Inferior a   :", "Entre :"
    TEdit *Edit1, *Edit3;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData; // "Qualquer Data"
    TComboBox *ComboData;  // "Dt. Lançamento", "Dt. Emissão", "Dt. Saída"
    TBitBtn *bbSelecionar, *bbImprimir;
    TPageControl *PageControl2;
    TTabSheet *TabNotas, *TabSaida;
    TQuery *QueryNF;
    TDataSource *DsNF;
    TDBGrid *DBGrid2;
    TGridCustomizado *MarcacaoNF;
    TQuery *QNFI;
    TMemo *MemoSaidaECF;    // the paper roll's HTML lines
    QTextBrowser *wbBobina; // the paper roll shown

    // Cancellation of the last coupon: the coupon and the printer's serial, its invoice (code,
    // number, series, partner code and name, value); all read-only.
    TEdit *EditCancECFNum, *EditCancECFSerie, *EditCancNFCod, *EditCancNFNum, *EditCancNFSerie,
        *EditCancNFParcod, *EditCancNFParDes, *EditCancNFvl;
    TButton *Button6; // "Cancelar Cupom"

    // Fiscal reports.
    TButton *Button1; // "Totalizadores Parciais"
    TBitBtn *bbLeituraX, *bbReducaoZ, *bbCat52;
    TMemo *Memo1;

    // SPED and Sintegra.
    TComboBox *ComboMesSPED, *cbMFDSPED;
    TEdit *EditAnoSPED, *EditArqSPED;
    TBitBtn *bbImportarSPED;
    TComboBox *ComboMesSintegra, *cbMFDSintegra;
    TEdit *EditAnoSintegra, *EditArqSintegra;
    TBitBtn *bbImportarSintegra;

    // Memory tape, rates, payment methods.
    TDateTimePicker *dtiMFD, *dtfMFD;
    TButton *Button4; // "Download MFD"
    TMemo *MemoAliq;
    TEdit *EditAliq, *EditAliqTipo;
    TButton *Button3; // "Cadastrar Aliq"
    TMemo *MemoCob;
    TEdit *EditCob;
    TButton *Button5; // "Cadastrar Cobrança"

    std::unique_ptr<TFisECF> FisECF1;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;
    void tbSairClick(QObject *sender);

    // The settings into the component, activated when not active (rates and payment methods
    // read then); the status bar names the device.
    void AtivaImpressora();
    void PageControl1Change(QObject *sender);

    void Button1Click(QObject *sender);
    void bbLeituraXClick(QObject *sender);
    void bbReducaoZClick(QObject *sender);
    void bbCat52Click(QObject *sender);
    void cbMFDSPEDChange(QObject *sender);
    void bbImportarSPEDClick(QObject *sender);
    void cbMFDSintegraChange(QObject *sender);
    void bbImportarSintegraClick(QObject *sender);
    void Button4Click(QObject *sender);
    void Button3Click(QObject *sender);
    void Button5Click(QObject *sender);

    // Coupon printing (FormECFUtilCupom.cpp).
    void bbSelecionarClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    void FisECF1BobinaAdicionaLinhas(const QStringList &linhasHtml);
    void CarregaBobina(const QStringList &linhasHtml);
    void RolaBobina();

    // Cancellation of the last coupon (FormECFUtilCancelamento.cpp): the boxes filled from the
    // printer and the coupon's nfecf row; the coupon cancelled on the printer, then its invoice.
    void CarregaUltimoCupom();
    void Button6Click(QObject *sender);

    // The MFD download's files, in the program folder (the library's "C:\DOWNLOAD.MFD" and
    // "C:\SAIDA.TXT").
    static QString ArquivoDownloadMFD();
    static QString ArquivoSaidaMFD();

private:
    void CriaAbaCupom();
    void CriaAbaCancelamento();
    void LimpaCancelamento();
    void CriaAbasImpressora();
    void CriaAbasArquivos();
    void ImprimeCupomNota();
    void ListaAliquotas();
    void ListaCobrancas();
    void EscolheArquivo(TComboBox *escolha, TEdit *arquivo, const QString &titulo);
    // The file of the SPED/Sintegra tab to import: the generated one or the chosen one; empty
    // (after the missing-file warning) when there is none.
    enum class TImportacao { Sped, Sintegra };
    void Importa(TImportacao tipo);
};

extern QPointer<TFormECFUtil> FormECFUtil;
