#pragma once

#include "core/listings/FormListagem.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TSpeedButton;

// "Lançamento de Devolução de Nota Fiscal" (TFormLNF): the modal dialog in which a return starts.
// It lists the company's invoices of one kind (Modo "N": the open exit invoices a new client
// return may start from; "L": the stored returns; any other: entry invoices, the supplier
// returns'), those of one loading when a loading code is given, and under them the items of the
// invoice under the cursor with what is still returnable. Typing on the invoice grid searches
// the current column as core's type-ahead listings do; Enter or a double click chooses.
//
// The caller sets the mode and, as fixed fragments of its own code, an extra join (mode "N"
// only) and an extra filter, with their values bound by name (ParametrosExtras), shows the
// dialog modally and reads QueryNF's current row (and RGDev) on mrOk.
class TFormLNF : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormLNF(QWidget *parent = nullptr);
    ~TFormLNF() override;

    QChar Modo = QLatin1Char('N');
    QString SQLJoinExtra;
    QString SQLFiltroExtra;
    QList<QPair<QString, Variant>> ParametrosExtras;

    TPanel *PanelCar;
    TGroupBox *GBCar;
    TEdit *EditCarCod;
    TSpeedButton *bbCar;
    TEdit *EditCarData;
    TEdit *EditMotorista;
    TRadioGroup *RGDev;
    TDBGrid *DBGridNF;    // the listing's grid
    TQuery *QueryNF;      // the listing's query
    TDataSource *DsNF;    // its source
    TDBGrid *DBGridItens; // the items of the current invoice
    TQuery *QueryNFItens;
    TDataSource *DsNFItens;

    TTipoColunaBusca &TipoColuna() override { return tipoColuna_; }

    // The invoice statement, rebuilt from the mode, the loading and the caller's fragments,
    // opened with :0 = "%" (the search and sort back on the number).
    void ListaNotas();
    // The statements of the loading lookup (kind 1 by code, kind 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The column becomes the search and sort column of QueryNF.
    void OrdenaPorColuna(TColumn *coluna);

    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void DBGridBDblClick(QObject *sender) override;
    void DBGridBTitleClick(TColumn *coluna) override;
    void EditCarCodExit(QObject *sender);
    void bbCarClick(QObject *sender);

    // The quantity still returnable of the invoice (sum over its items).
    static double QuantidadeRestante(const Variant &nfcod);

protected:
    void Cancela() override;
    bool TeclaPropria(QChar &key) override;

    // What a picker of another kind of document changes (the future-sale deliveries', the ICMS
    // complement's base invoice): the caption and the parts shown for the mode, the conditions of
    // the mode after the company and loading, the order of the invoices, and whether the current
    // invoice may be chosen (a message when not).
    virtual void AjustaModo();
    virtual QStringList CondicoesModo() const;
    virtual QString OrdemNotas() const;
    virtual bool NotaEscolhivel();

private:
    void MontaTela();
    void Escolhe();
    void AbreItens();
    TTipoColunaBusca tipoColuna_ = TTipoColunaBusca::Numerico;
    QString ultimaColuna_;
    QString sqlBase_;
};
