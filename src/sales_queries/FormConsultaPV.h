#pragma once

#include "core/forms/FormConsulta.h"
#include "sales_queries/FiltrosConsultaPV.h"

#include <QPointer>

class TMaskEdit;

// "Consulta Pedido de Venda": the company's sales orders found by the filter tab, one row per
// order and live invoice, with the current order's items, observations and the order as the
// sales-force program received it; the found orders' lines grouped by product; three reports of
// the selection and "Salvar Como" (the re-use of the current order, TPedido). Writes nothing
// itself. Form key "formconpv", classic item "VenPedConPv".
class TFormConsultaPV : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaPV(QWidget *parent = nullptr);
    ~TFormConsultaPV() override;

    TToolButton *ToolButton3; // "Salvar Como"
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltros;
    TTabSheet *TabSheetResultado;
    TPageControl *PageControl3;
    TTabSheet *TabSheetPedido;
    TTabSheet *TabSheetAgrupado;
    TPageControl *PageControl2;
    TTabSheet *TabSheetItens;

    // Filters.
    TComboBox *ComboData;
    TEdit *Editpvcod;
    TEdit *EditpvCodRem;
    TEdit *Editpvpedcli;
    TCheckBox *cbBloq;
    TEdit *EditCarCod;
    TComboBox *ComboFlagV;
    TEdit *Edit1;
    TEdit *Edit3;
    TLabel *LabelE;
    TEdit *Editcli, *EditCliDes;
    TEdit *EditApelido;
    TEdit *EditRcaCod, *EditRcaDes;
    TCheckBox *cbSit;
    TEdit *EditRcaAltCod, *EditRcaAltDes;
    TEdit *EditOpnfCod, *EditOpnfDes;
    TComboBox *cbTOPNFCod;
    TEdit *EditGrupoCliCod, *EditGrupoCliDes;
    TEdit *EditAVCod, *EditAVDes;
    TEdit *EditRotaCod, *EditRotaDes;
    TEdit *EditLoccod, *EditLocDes;
    TEdit *EditPromCod, *EditPromDes;
    TEdit *EditSup, *EditSupDes;
    TEdit *EditDepp, *EditDeppDes;
    TEdit *EditCat, *EditCatDes;
    TComboBox *cbPfPj;
    TLabel *Label20;
    TMaskEdit *MaskCnpjCpf;
    TComboBox *ComboSta;
    TGroupBox *gbSta;
    TCheckBox *chkPVAP, *chkPVAB, *chkPVAA, *chkPVMP, *chkPVMT, *chkPVFT, *chkPVEX;
    TCheckBox *cbMarcarTodos;
    TEdit *EditProCod, *EditProDes;
    TEdit *EditUveCod, *EditUveDes;
    TComboBox *cbCortes;
    TComboBox *cbCanalAtendimento;
    TComboBox *ComboBox1; // sort
    TCheckBox *cbCrescente;
    TCriadorLookup *LookupRca = nullptr;

    // Results.
    TQuery *QueryPV, *QueryPVI, *QueryFVPed, *QueryFVPedi, *QueryAgrupPro;
    TQuery *QueryPVS, *QueryPVIX, *QueryPVIOrig;
    TDataSource *DsPV, *DsPVI, *DsFVPed, *DsFVPedi, *DsAgrupPro, *DsPVS, *DsPVIX, *DsPVIOrig;
    TDBGrid *DBGrid2; // orders
    TDBGrid *DBGrid1; // items
    TDBGrid *DBGrid6; // grouped by product
    TDBGrid *DBGridFVPed, *DBGridFVPedi, *DBGridPVS, *DBGridPVIX, *DBGridPVIOrig;
    TMemo *MemoObsNF, *MemoObsPed, *MemoObsMapa, *MemoRetornoFV;
    TRadioGroup *rgFormato;
    TRadioGroup *rgFormatoAgrupPro;
    TBitBtn *bbImprimirSintetico, *bbImprimirAnalitico, *bbImprimirAgrupPro;

    // The filter tab as values.
    TFiltrosConsultaPV Filtros() const;
    // "&Selecionar": the orders, the totals (status bar panel 2) and the grouped lines.
    void Selecionar();
    // "Salvar Como" on the current order.
    void SalvarComo();
    // The parameters of a report in the order they are sent (after P_USU): "ov_consulta_pedido_
    // sintetico" / "…_analitico" (agrupado false) or "ov_lista_pv_agrup_produto".
    QStringList ParametrosRelatorio(bool agrupado) const;
    void Imprimir(const QString &relatorio, bool agrupado, int formato);

    // Font colours: an order with an observation green, else blocked or a budget red; a line
    // attended below its ordered quantity red.
    static TColor CorPedido(const TDataSet &pedido);
    static TColor CorItem(double qtde, double qtdeate);

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void MontaFiltros(QWidget *pagina);
    void MontaResultado(QWidget *pagina);
    void LigaLookups();
    void QueryPVAfterScroll();
    void QueryFVPedAfterScroll();
    void AbreDetalhes();
    void cbPfPjChange();
    void cbMarcarTodosClick();
    QString StatusMarcados() const;

    TSQLParametrizado sqlPV_;
};

extern QPointer<TFormConsultaPV> FormConsultaPV;
