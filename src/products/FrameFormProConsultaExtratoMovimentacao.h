#pragma once

#include <QString>
#include <QWidget>

class TBitBtn;
class TDBGrid;
class TDataSource;
class TDateTimePicker;
class TGroupBox;
class TLabel;
class TQuery;

// The stock movements (species "G" and "GC") of one product in the current company over a
// period, with the balance before and after each one and the period's totals. The owning screen
// writes CodigoProduto whenever its product changes; the list is read only on "&Selecionar".
class TFrameFormProConsultaExtratoMovimentacao : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameFormProConsultaExtratoMovimentacao(QWidget *parent = nullptr);

    int CodigoProduto = 0;

    TGroupBox *GroupBox30;
    TDateTimePicker *DTPEstIni;
    TDateTimePicker *DTPEstFim;
    TBitBtn *bbSelAb;
    TLabel *lbSaldoInicial;
    TLabel *lbEntrada;
    TLabel *lbSaida;
    TLabel *lbSaldoFinal;
    TBitBtn *bbImprExtPro;
    TDBGrid *DBGridDocAb;
    TQuery *QueryEstMv;
    TDataSource *DsEstMv;

    void bbSelAbClick(QObject *sender);
    void bbImprExtProClick(QObject *sender);

    // The movement statement: :0 product, :1 company, :2 and :3 the first and last day.
    static QString SQLMovimentos();
};
