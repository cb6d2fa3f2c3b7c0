#pragma once

#include "core/forms/FormConsulta.h"
#include "sales_queries/FiltrosConsultaNF.h"

#include <QPointer>

// "Consultar Nota Fiscal": entry and exit invoices of one or more companies found by the filter
// tab, with the current invoice's items and their lots, its instalments as created and the
// current documents of the effectivated ones, its document and print-state history, its
// correction letters and its observation. Exports the result, prints two reports of the
// selection and re-uses an invoice into a new order ("f_nf_salvar_como"); writes nothing else.
// Form key "frmconsultanf", classic item "utilconsultaNF".
class TFormConsultaNF : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaNF(QWidget *parent = nullptr);
    ~TFormConsultaNF() override;

    TToolButton *tbExportar, *tbSalvarComo, *tbAjuda;
    TPageControl *PageControlPrincipal;
    TTabSheet *TabSheetFiltros, *TabSheetResultado;
    TPageControl *PageControl2;
    TTabSheet *TabSheetItens, *TabSheetHistorico, *TabSheetObservacao, *TabSheetParcelas,
        *TabSheetCartas, *TabSheetLotes;

    // Filters.
    TEdit *EditEmp, *EditEmpDes;
    TRadioGroup *rdNatureza;
    TComboBox *ComboData;
    TComboBox *ComboFlagV;
    TEdit *Edit1, *Edit3;
    TLabel *LabelE;
    TRadioGroup *RGEx;
    TEdit *EditCarCod;
    TEdit *Editnfnum, *EditSerie;
    TEdit *Editpar, *EditParDes;
    TEdit *EditOpnfCod, *EditOPNFDes;
    TEdit *EditTipoOpnfCod, *EditTipoOpnfDes;
    TEdit *EditNFEspecie;
    TEdit *EditGrupoCliCod, *EditGrupoCliDes;
    TEdit *EditAVCod, *EditAVDes;
    TEdit *EditPedido;
    TEdit *EditRcaCod, *EditRcaDes;
    TEdit *EditRcaAltCod, *EditRcaAltDes;
    TEdit *EditProCod, *EditProDes;
    TEdit *EditUveCod, *EditUveDes;
    TEdit *EditLoteCod, *EditLoteDes;
    TEdit *EditNfDevNum, *EditNfDevSerie;
    TEdit *EditTCCod, *EditTCDes;
    TEdit *EditPPCod, *EditPPDes;
    TEdit *EditCFOPCod, *EditCFOPDes;
    TComboBox *cbInstituicao, *cbInvestidor;
    TEdit *EditTranspCod, *EditTranspDes;
    TEdit *EditFornCod, *EditFornDes;
    TComboBox *cbTipoForn;
    TComboBox *ComboUF;
    TEdit *EditUF;
    TComboBox *CBSitReceita;
    TComboBox *ComboSta;
    TComboBox *ComboNfDevol;
    TComboBox *ComboNotas;
    TEdit *Edit4, *Edit5;
    TLabel *LabelNotasE;
    TComboBox *ComboBox1; // sort
    TCheckBox *cbCrescente;
    TCriadorLookup *LookupRca = nullptr;

    // Results.
    TQuery *QueryNF, *QueryNFI, *QueryNFILote, *QnEf, *QEf, *QueryDoc, *QueryNFS, *QNFcce;
    TDataSource *DsNF, *DsNFI, *DsNFILote, *DsnEf, *DsEf, *DsDoc, *DsNFS, *DsNFcce;
    TDBGrid *DBGrid2; // invoices
    TDBGrid *DBGrid1; // items
    TDBGrid *DBGridLote, *DBGridnEf, *DBGridEf, *DBGridDoc, *DBGridNFS, *DBGridNFcce;
    TMemo *MemoObs, *MemoTextoSugerido;
    TBitBtn *bbImprimirSintetico, *bbImprimirAnalitico;

    // The filter tab as values.
    TFiltrosConsultaNF Filtros() const;
    // "&Selecionar": the invoices, the totals (status bar panel 2), the switch to "Resultado".
    void Selecionar();
    void Exportar();
    // "&Salvar como" on the current invoice.
    void SalvarComo();
    // The parameters of both reports in the order they are sent (after P_USU).
    QStringList ParametrosRelatorio() const;
    void Imprimir(const QString &relatorio);

    // Font colour of an invoice row: purple with returned invoices, else by its NF-e situation;
    // clNone keeps the grid's drawing.
    static TColor CorNotaFiscal(const QString &situacao, const QString &devolvidas);
    // "Originais": green once effectivated ("E"). "Histórico": by the document's status.
    static TColor CorParcela(const QString &status);
    static TColor CorDocumento(const QString &status);

    void FormShow(QObject *sender) override;

private:
    void MontaFiltros(QWidget *pagina);
    void MontaResultado(QWidget *pagina);
    void LigaLookups();
    void QueryNFAfterScroll();
    void QueryNFIAfterScroll();
    void QNFcceAfterScroll();
    void SituacaoOuDevolvidaChange();
    QString TextoCliend(const TComboBox *combo) const;
};

extern QPointer<TFormConsultaNF> FormConsultaNF;
