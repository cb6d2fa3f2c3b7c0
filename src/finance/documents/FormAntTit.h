#pragma once

#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TQuery;
class TRadioGroup;
class TRelatorioVisualizador;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TButton;

// "Antecipação de Títulos" (classic item "fincranttit", tree key "formanttit"; one instance):
// the company's open receivables of one kind of title (cheque, bank slip, card) listed with
// the days and interest of their anticipation ("f_calcular_juros" in the selection itself) and
// the card fee, marked, given one rate or date with F9, and anticipated into a cash register by
// TServicoAntecipacao; a second tab lists the anticipated documents. Each tab prints its report.
class TFormAntTit : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAntTit(QWidget *parent = nullptr);
    ~TFormAntTit() override;

    // One kind of title on one tab: its page, grid, marking and status bar ("Nº títulos
    // selecionados:", count, "Total títulos selecionados:", total, "Nº de Títulos:", rows).
    struct TGradeTipo
    {
        TTabSheet *Aba = nullptr;
        TDBGrid *Grid = nullptr;
        TGridCustomizado *Marcas = nullptr;
        TStatusBar *Barra = nullptr;
    };

    TPageControl *PageControl1;
    TTabSheet *TabAntecipar;   // "Títulos a Antecipar"
    TTabSheet *TabAntecipados; // "Títulos Antecipados"

    // "Títulos a Antecipar"
    TGroupBox *GroupBoxFiltroAntecip;
    TComboBox *cbTipoDataAntecip;
    TDateTimePicker *DtiAntecip, *DtfAntecip;
    TCheckBox *chkQualquerDataAntecip;
    TEdit *EditNFAntecip, *EditDocAntecip, *EditNossoNumAntecip;
    TEdit *EditDevAntecip, *EditDevDesAntecip;
    TSpeedButton *bbDevAntecip;
    TEdit *EditGrupoCliAntecip, *EditGrupoCliDesAntecip;
    TSpeedButton *bbGrupoCliAntecip;
    TRadioGroup *rgTipoTitAntecip;
    TEdit *EditTCAntecip, *EditTCDesAntecip;
    TSpeedButton *bbTCAntecip;
    TEdit *EditTaxaAntecip;
    TDateTimePicker *DtAntecipacao;
    TRadioGroup *rgTipoJurosAntecip;
    TButton *tbSelecionar1, *bbImprimirAntecipar;
    TGroupBox *GroupBoxDadosAntecip; // "Dados de Antecipação"
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TButton *tbAntecipar;
    TPageControl *PageControlAntecip;
    TGradeTipo Antecipar[3];
    TDBGrid *gridChequeAntecip, *gridBoletoAntecip, *gridCartaoAntecip;
    TQuery *QueryDoc;
    TDataSource *DsDoc;

    // "Títulos Antecipados"
    TGroupBox *GroupBoxFiltroAntecipado;
    TComboBox *cbTipoDataAntecipado;
    TDateTimePicker *DtiAntecipado, *DtfAntecipado;
    TCheckBox *chkQualquerDataAntecipado;
    TEdit *EditNFAntecipado, *EditDocAntecipado, *EditNossoNumAntecipado;
    TEdit *EditDevAntecipado, *EditDevDesAntecipado;
    TSpeedButton *bbDevAntecipado;
    TEdit *EditGrupoCliAntecipado, *EditGrupoCliDesAntecipado;
    TSpeedButton *bbGrupoCliAntecipado;
    TRadioGroup *rgTipoTit;
    TEdit *EditTCAntecipado, *EditTCDesAntecipado;
    TSpeedButton *bbTCAntecipado;
    TButton *bbSelecionar2, *bbImprimirAntecipados;
    TPageControl *PageControlAntecipado;
    TGradeTipo Antecipados[3];
    TDBGrid *DBGrid1, *DBGrid2, *DBGrid3;
    TQuery *QueryDocAntecipado;
    TDataSource *DsDocAntecipado;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;

    void rgTipoTitAntecipClick(QObject *sender);
    void rgTipoTitClick(QObject *sender);
    void SelecionarTitulosAntecipar();
    void SelecionarTitulosAntecipados();
    void GridDblClick(int tipo);
    void GridTitleClick(int tipo, TColumn *coluna);
    // F9 in a grid of the first tab: one value into the selected column of the marked rows.
    void AtribuirMesmoValor(int tipo);
    void tbAnteciparClick(QObject *sender);

    // The report requests of each tab, as "&Imprimir" sends them to the viewer.
    TRelatorioVisualizador RelatorioAntecipar() const;
    TRelatorioVisualizador RelatorioAntecipados() const;

    // The marked rows' count and value sum of the first tab.
    int QuantidadeMarcados() const;
    double TotalMarcados() const;

    // The statement of the titles to anticipate of a kind, before the filters' conditions and
    // the order: :empresa, :taxa (a month, in percent), :dataantecip and :tipojuros ("C"/"S");
    // each row with its days and interest ("f_calcular_juros"), card fee and net value.
    static QString SQLTitulosAntecipar(int tipo);

    // The filters of either tab as its fields hold them: the date kind (0 "Dt. Lançamento",
    // 1 "Dt. Vencimento", 2 "Dt. Antecipação") and its range unless "Qualquer Data", the invoice
    // and document texts (found anywhere in the column), the client and the client group (codes
    // above 0), the collection type (only when its description was found).
    struct TFiltrosTitulos
    {
        bool QualquerData = true;
        int TipoData = 0;
        QDate De, Ate;
        QString NotaFiscal, Documento, Cliente, GrupoCliente, TipoCobranca;
        bool TipoCobrancaEncontrado = false;
    };
    // Each tab's selection of a kind for the filters, with its values, without the order
    // (OrdemTitulos): the titles to anticipate at the rate, date and kind of interest given;
    // the anticipated ones with their stored rate.
    static TSQLParametrizado SelecaoAntecipar(int tipo, const TFiltrosTitulos &filtros, int empresa,
                                              double taxa, const QDate &dataAntecipacao,
                                              bool jurosSimples);
    static TSQLParametrizado SelecaoAntecipados(int tipo, const TFiltrosTitulos &filtros,
                                                int empresa);
    // Both lists' order: due date, document number, code.
    static QString OrdemTitulos();

    // The row's days, interest, card fee and net value again, after its date or a rate changed.
    void RecalculaLinha(TDataSet &linha);

private:
    void MontaTela();
    void MontaAbaAntecipar();
    void MontaAbaAntecipados();
    void CriaLookups();
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    void MostraAbaTipo(TPageControl *paginas, const TGradeTipo *grades, int tipo);
    void AtualizaBarra(const TGradeTipo &grade, bool comLinhas);
    void ConfiguraGradeAntecipar();
    void PreparaCamposAntecipar();

    bool recalculando_ = false;
};

extern QPointer<TFormAntTit> FormAntTit;
