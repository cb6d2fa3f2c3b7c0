#pragma once

#include <QWidget>

class TBitBtn;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TDBGrid;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TFrameFormProConsultaExtratoMovimentacao;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;

// The "Consulta" page of the product screens: "Relação" (the company's products by filters,
// printed through "RelPro.RAV" or exported), "Extrato movimentação" (the movement frame) and
// "Extrato movimentação de lote" (the product's invoice items with their batches). The owning
// screen writes the current product with DefineProduto after every record change.
class TFrameConsultaProduto : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameConsultaProduto(QWidget *parent = nullptr);

    TPageControl *PageControlConsulta;
    TTabSheet *TabRelacao, *TabExtrato, *TabExtratoLote;

    // "Relação".
    TPanel *Panel20; // "Qtde Total: "
    TBitBtn *bbSelVend, *BitBtn2, *BitBtn1;
    TPageControl *PageControl4;
    TTabSheet *TabFiltros, *TabResultados;
    TEdit *EditForCod, *EditForDes;
    TBitBtn *bbForn;
    TComboBox *cbTipoForn;
    TEdit *EditRelDepCod, *EditRelDepDes, *EditRelSecpCod, *EditRelSecpDes, *EditRelCatCod,
        *EditRelCatDes, *EditRelScatCod, *EditRelScatDes;
    TBitBtn *bbRelDepP, *bbRelSec, *bbRelCat, *bbRelSCat;
    TComboBox *cbDispVenda;
    TEdit *EditRelCeCod, *EditRelCeDes, *EditRelAppCod, *EditRelAppDes, *EditRelFamCod,
        *EditRelFamDes;
    TBitBtn *bbRelCe, *bbRelApp, *bbRelFam;
    TQuery *QRelPro;
    TDataSource *DsRelPro;
    TDBGrid *GridAbaPro;

    // "Extrato movimentação".
    TFrameFormProConsultaExtratoMovimentacao *FrameExtrato;

    // "Extrato movimentação de lote".
    TDateTimePicker *DTPExtLoteIni, *DTPExtLoteFim;
    TBitBtn *bbSelExtLote, *bbImprExtLote;
    TQuery *QueryExtLote;
    TDataSource *DsExtLote;
    TDBGrid *DBGrid1;

    void DefineProduto(int procod);
    int Produto() const { return produto_; }
    // The batch-extract dates take the server date (when the screen is shown).
    void IniciaDatas();

    void bbSelVendClick(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void BitBtn1Click(QObject *sender);
    void bbSelExtLoteClick(QObject *sender);
    void bbImprExtLoteClick(QObject *sender);

private:
    int produto_ = 0;
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
};
