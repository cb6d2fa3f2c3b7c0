#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QStringList>

class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TQuery;
class TStatusBar;
class TButton;

// "Busca - [v23.09.26.01]": finds a telesales or sales-force order of the desk order screen. At
// most 200 orders by the filters (every value bound), newest first; typing in the grid searches
// the current column (remembered while the program runs); a choice (double click or Enter)
// gives the order and its company and ends with OK. Writes nothing.
class TFormPVBusca : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVBusca(QWidget *parent = nullptr);
    ~TFormPVBusca() override;

    // Shows the dialog modally; true with the chosen order.
    static bool Escolhe(int &pvcod, int &empresa, const QString &canal = QString());

    void Selecionar();
    // The grid's typing: the text typed so far searched in the current column.
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void Escolher();
    int PedidoEscolhido() const { return pedido_; }
    int EmpresaEscolhida() const { return empresa_; }

    QString Canal; // the order screen's channel ("BL" shows "Caixa" for cbMT)

    TQuery *QueryLoc;
    TDataSource *DsLoc;
    TDBGrid *DBGridB;
    TStatusBar *StatusBar1;
    TCheckBox *CheckQData;
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    TCheckBox *cbAP;
    TCheckBox *cbAB;
    TCheckBox *cbAA;
    TCheckBox *cbMP;
    TCheckBox *cbMT;
    TCheckBox *cbFT;
    TCheckBox *cbBloq;
    TCheckBox *chkObservacao;
    TEdit *EditDev;
    TEdit *EditRca;
    TEdit *EditCarCod;
    TEdit *EditEmpCod;
    TEdit *EditNota;
    TEdit *EditLoccod;
    TComboBox *cbCanalVenda;
    TCheckBox *CBG;
    TCheckBox *CBGC;
    TCheckBox *CBC;
    TButton *btSelecionar;

    // The search column remembered between openings.
    static int ColunaBusca;

private:
    QString ExpressaoColuna(int coluna) const;
    bool ColunaTexto(int coluna) const;
    void Abre(const QString &padrao);
    void MostraColuna();

    int pedido_ = 0;
    int empresa_ = 0;
};
