#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QList>
#include <QPointer>

class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Manutenção de Tipos de Cobrança": the collection types (tc) on the screen's own QueryTC.
// Besides the columns, "Boleto" edits the bank-slip setting the current company links to the
// type (tbe): read with the row, written in the transaction that writes the row (changed,
// added, or removed when cleared). A type that a purchase order's bonus, an instalment or a
// document uses is not deleted; deleting one removes its bank-slip links. Opened by the form key
// "formtc"; one instance (FormTC).
class TFormTC : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTC(QWidget *parent = nullptr);
    ~TFormTC() override;

    TQuery *QueryTC;
    TUpdateSQL *USTC = nullptr;
    TDataSource *DsTC;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditSigla;
    TDBEdit *DBEditBanco;
    TEdit *EditBolCod;
    TEdit *EditBolDes;
    TSpeedButton *bbBoleto;
    TDBEdit *DBEditTaxaCartao;
    TDBEdit *DBEditParCod;
    TEdit *EditParDes;
    TSpeedButton *bbParceiro;
    TDBEdit *DBEditCxCod;
    TEdit *EditCxDes;
    TSpeedButton *bbCaixa;
    // The twelve flags, in the order of the screen.
    QList<TDBCheckBox *> Flags;
    TDBCheckBox *DBCheckBoxTaxaCartao;
    TDBRadioGroup *DBRadioGroupAntecipavel;
    TDBRadioGroup *DBRadioGroupTipo;

    void QueryTCNewRecord(TDataSet &dataSet);
    void QueryTCBeforePost(TDataSet &dataSet);
    void QueryTCAfterScroll(TDataSet &dataSet);
    // Inside the row's write: the current company's bank-slip link as "Boleto" says.
    void GravaBoleto(TDataSet &dataSet);
    void DsTCStateChange(QObject *sender);

    // The lookup statements (kind 1 by code, kind 2 the listing).
    static void SQLBoleto(QObject *sender, int tipo, QString &sql);
    static void SQLParceiro(QObject *sender, int tipo, QString &sql);
    static void SQLCaixa(QObject *sender, int tipo, QString &sql);
};

extern QPointer<TFormTC> FormTC;
