#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolButton;
class TUpdateSQL;

// One of the two list tabs of the voucher screen ("Vales Abertos", "Vales Quitados"): its
// filters, its grid over its own query, its summary and the count and sum of what it lists.
// The settled list has the collection-type filter and the settlement date besides.
struct TListaVales
{
    bool Quitados = false;
    TEdit *EditParCod = nullptr;
    TEdit *EditParDes = nullptr;
    TEdit *EditParFan = nullptr;
    TSpeedButton *bbPar = nullptr;
    TEdit *EditObs = nullptr;
    TEdit *EditValor = nullptr;
    TEdit *EditTCCod = nullptr; // settled list only
    TEdit *EditTCDes = nullptr;
    TSpeedButton *bbTC = nullptr;
    TCheckBox *CheckQualquerData = nullptr;
    TComboBox *CBData = nullptr; // "D.Lanc", "D.Venc" (, "D.Baixa")
    TDateTimePicker *DTP1 = nullptr;
    TDateTimePicker *DTP2 = nullptr;
    TComboBox *CBOrdem = nullptr; // "Dt.Venc", "Parceiro", "Valor", "N.Fiscal", "Doc/Cheque"
    TCheckBox *CheckCrescente = nullptr;
    TBitBtn *bbSelecionar = nullptr;
    TBitBtn *bbImprimir = nullptr;
    TDBGrid *Grade = nullptr;
    TQuery *Query = nullptr;
    TDataSource *Ds = nullptr;
    TPanel *PanelTotal = nullptr;
    int Quantidade = 0;
    double Total = 0;
};

// "Lançamento de Vales" (form key "formvale"; one instance, FormLancVale): a voucher is money
// handed out of a cash register to an employee, a sales representative or a driver, kept as a
// receivable title "CRV" of one instalment with one open document and a "VL" debit movement.
// The tab "Cadastro" enters, alters, deletes, finds and prints a voucher; "Vales Abertos" and
// "Vales Quitados" list the open and settled voucher documents, with their printouts. Every
// save withdraws the voucher's document (its movement reversed) and writes a new one with a new
// movement, in one transaction that first locks and reads again the documents: a voucher
// settled, anticipated or in custody meanwhile is refused. A deletion is one transaction too,
// its movement reversed, never deleted.
class TFormLancVale : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormLancVale(QWidget *parent = nullptr);
    ~TFormLancVale() override;

    TToolButton *tbImprimir;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TTabSheet *TabAbertos;
    TTabSheet *TabQuitados;

    TRadioGroup *RGGrupo;
    TLabel *LabelParceiro;
    TDBEdit *DBEditParCod;
    TSpeedButton *bbPar;
    TEdit *EditParDes;
    TDBEdit *DBEditContaCod;
    TSpeedButton *bbConta;
    TEdit *EditContaDes;
    TDBEdit *DBEditValor;
    TDBEdit *DBEditObs;
    TEdit *EditTCCod;
    TSpeedButton *bbTC;
    TEdit *EditTCDes;
    TLabel *LabelVenc;
    TMaskEdit *MEditVenc;
    TEdit *EditCX;
    TSpeedButton *bbCX;
    TEdit *EditCXDes;
    TDBEdit *DBEditCCCod;
    TSpeedButton *bbCC;
    TEdit *EditCCDes;
    TMaskEdit *MEConciliacao;

    TQuery *QueryCPR;
    TUpdateSQL *UsCPR;
    TDataSource *DsCPR;
    TQuery *QueryCPRPg;
    TUpdateSQL *UsCPRPg;
    TDataSource *DsCPRPg;
    TQuery *QueryRelCPR;

    TListaVales Abertos;  // DBGridDocAb, bbSelAb, BitBtn1
    TListaVales Quitados; // DBGridDocqui, bbSelQui, bbImprTitCob

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void RGGrupoClick(QObject *sender);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void QueryCPRNewRecord(TDataSet &dataSet);
    void QueryCPRPgNewRecord(TDataSet &dataSet);
    void QueryCPRBeforePost(TDataSet &dataSet);
    void QueryCPRAfterScroll(TDataSet &dataSet);
    void DsCPRStateChange(QObject *sender);

    void bbSelAbClick(QObject *sender);
    void bbSelQuiClick(QObject *sender);
    void BitBtn1Click(QObject *sender);
    void bbImprTitCobClick(QObject *sender);
    void DBGridDocDblClick(TListaVales &lista);

    // Opens the voucher of that title key and company.
    void AbreVale(int codigo, int empresa);
    // The lookups' statements by control (kind 1 by code, kind 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // The vouchers' account lookup: active accounts classified "DESPESA_VENDA" or "FUNCIONARIO"
    // whose kind is neither "R" nor "E" (kind 1 by code, kind 2 the listing).
    static void SQLContaVale(int tipo, QString &sql);
    // The working date: the server's moment when "&Novo" or "&Alterar" was pressed.
    QDateTime DataTrabalho() const { return dataTrabalho_; }

    // The due date the screen opens with: the first day of the month after `hoje`.
    static QDate VencimentoInicial(const QDate &hoje);
    // The group's code stored in doc.doc_vale ("FUN", "RCA", "MOT") and back: "FUN" the first
    // item, "RCA" the second, anything else the third.
    static QString CodigoGrupo(int indice);
    static int IndiceGrupo(const QString &codigo);
    // The open list's colour of a status ("AN" blue, "DR" red, "AC" green); false for the
    // statuses drawn as usual.
    static bool CorStatusAberto(const QString &status, TColor &cor);
    // The list's statement over the filters' conditions (`filtros`, each " and …") in the
    // order chosen (0 "Dt.Venc" … 4 "Doc/Cheque").
    static QString SQLLista(bool quitados, const QString &filtros, int ordem, bool crescente);

    // The stored projects "Vale.RAV", "CPRValeAb.RAV" and "CPRValeQui.RAV".
    static const QString ProjetoVale;
    static const QString ProjetoAbertos;
    static const QString ProjetoQuitados;
    static void RegistrarProjetos();

private:
    void MontaTela();
    void MontaCadastro();
    void MontaLista(TTabSheet *aba, TListaVales &lista, bool quitados);
    void LigaEventos();
    bool Editando() const;
    bool TemVale() const;
    // The tab's selection, its count and sum into the summary panel.
    void Seleciona(TListaVales &lista);
    void ImprimeLista(TListaVales &lista, const QString &projeto);
    // The steps of "&Gravar" after the checks: the instalment written, the title posted and
    // everything written in one transaction.
    void Grava(const QDate &vencimento, const QDate &conciliacao);
    void MostraVale();

    QDateTime dataTrabalho_;
    Variant parceiroInicial_;
    bool gravando_ = false;
};

extern QPointer<TFormLancVale> FormLancVale;
