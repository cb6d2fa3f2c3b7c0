#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDBDateEdit;
class TDBEdit;
class TDateTimePicker;
class TEdit;
class TLabel;
class TUpdateSQL;

// "Manutenção de Lote": the manufacture batches of the products (lote), one at a time on
// QueryLote: product by code or list, batch number, manufacture date (a picker, the server's
// date on a new batch), expiry date (empty until the user sets it), laboratory, and the
// description composed from them (MontaDescricaoLote). Codes from "lote_lotecod_seq". No delete
// while an invoice item has the batch. Opened by the menu item "ComEnLote" (form key
// "formlote"), empty; MostraLote opens one batch on a screen of its own; MostraFormLote brings
// the open screen to the front or opens one empty.
class TFormLote : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormLote(QWidget *parent = nullptr);
    ~TFormLote() override;

    TQuery *QueryLote;
    TUpdateSQL *UsLote;
    TDataSource *DsLote;

    TLabel *LabelProduto;
    TDBEdit *DBEditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TLabel *LabelPartida;
    TDBEdit *DBEditPartida; // lotepartida
    TLabel *LabelFabricacao;
    TDateTimePicker *DateTimePickerFab;
    TLabel *LabelVencimento;
    TDBDateEdit *DBDateEditVenc; // lotedtvenc
    TLabel *LabelLaboratorio;
    TDBEdit *DBEditLab; // lotelab
    TLabel *LabelDescricao;
    TDBEdit *DBEditDes; // lotedes

    // "LOTE: " + number (when there is one), " Dt. Fab.: " + manufacture date, " Dt. Vencto.: " +
    // expiry date (when set), " Laboratório: " + laboratory (when there is one); written to
    // lotedes only while the batch is being inserted or edited.
    void MontaDescricaoLote();
    // The same text from its parts (the expiry left out when it is null).
    static QString DescricaoLote(const QString &partida, const QDate &fabricacao,
                                 const QDate &vencimento, const QString &laboratorio);
    // Reopens the screen on one batch.
    void CarregaLote(int lotecod);

    void FormShow(QObject *sender) override;
    void DsLoteStateChange();

private:
    TCriadorLookup *lookupPro_ = nullptr;
};

extern QPointer<TFormLote> FormLote;

// The product screens' double click on a batch: a new batch screen on that batch (the form
// variable points to the newest).
TFormLote *MostraLote(int lotecod);
// The "+" of the production and incoming-batch screens: the open batch screen restored and
// brought to the front, or a new one, empty.
TFormLote *MostraFormLote();
