#pragma once

#include <QObject>

class TBitBtn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFormCestaProp;
class TQuery;
class TSpeedButton;
class TTabSheet;

// The proposal screen's three query tabs, which help size and price a proposal and write
// nothing: "Consulta Reserva" (in the proposal's page control) — a raw material's stock and the
// open basket orders holding it; "Vendas Acumuladas" — the company's invoiced sales of a period
// grouped by one of twelve dimensions; "Histórico de Compras do Cliente" — the proposal client's
// invoices of a period with their items. They work in any state of the proposal. Owned by the
// form; its components carry the names the screen gives them.
class TAbasConsultaCestaProp : public QObject
{
    Q_OBJECT
public:
    explicit TAbasConsultaCestaProp(TFormCestaProp *form);

    TTabSheet *tsConsultaReserva, *tsVendasAcumuladas, *tsHistorico;

    TQuery *QueryRes, *QueryVenAcum, *QueryNF, *QueryNFI;
    TDataSource *DsRes, *DsVenAcum, *DsNF, *DsNFI;

    TEdit *EditProCodRes, *EditProDesRes;
    TSpeedButton *bbProRes;
    TBitBtn *BitBtn2; // "Consultar"
    TEdit *EditQtde, *EditQtdeBloq, *EditQtdeRes, *EditQtdeDiverg, *EditQtdePend, *EditQtdeDisp;
    TDBGrid *DBGrid1;

    TEdit *EditVenAcumEmp, *EditVenAcumEmpDes;
    TSpeedButton *bbVenAcumEmp;
    TDateTimePicker *DtiVenAcum, *DtfVenAcum;
    TComboBox *cbApresentacao, *cbClass;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGrid2;

    TEdit *EditHistEmp, *EditHistEmpDes;
    TSpeedButton *bbHistEmp;
    TDateTimePicker *DtiHist, *DtfHist;
    TBitBtn *bbSelHist;
    TDBGrid *DBGrid4, *DBGrid3;

    void BitBtn2Click();
    void bbSelecionarClick();
    void bbSelHistClick();
    void QueryNFAfterScroll();
    // The filters' start values: the current company, the server date's month, "Data",
    // "Alfabética".
    void IniciaFiltros();
    // Another proposal opened: the history is closed.
    void FechaHistorico();

private:
    void MontaReserva();
    void MontaVendasAcumuladas();
    void MontaHistorico();
    void LigaLookups();

    TFormCestaProp *form_;
};
