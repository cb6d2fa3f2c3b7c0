#pragma once

#include "reports/FormRelPlano.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TComboBox;
class TDataSet;
class TDBGrid;
class TEdit;
class TGroupBox;
class TSpeedButton;
class TStatusBar;
class TToolButton;

extern const QString ProjetoRelCliRef; // "RelCliRef.RAV"

// "Imprimir Listagem de boletos" (classic item "VenCliRelRef"): the clients chosen by
// representative, sales area, locality, route, first collection type, line of business, state
// and municipality, with the commercial or personal references (at most five) and the bank
// references (at most two) of the client under the cursor; printed through "RelCliRef.RAV" and
// exported client by client with both kinds of references.
//
// A client is listed when it has a delivery municipality, a locality and a line of business;
// the grid's municipality and the state filter are the delivery ones, the municipality filter
// tests the registration or the delivery municipality as ComboEnd says. The codes and the state
// typed are bound; a code that is not a whole number refuses the selection with "Código
// inválido: " + the text. The clients come by name, the references by their numbers.
class TFrmRelRefCli : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmRelRefCli(QWidget *parent = nullptr);

    TToolButton *tbImprimir, *ToolButton1; // "&Imprimir", "Exportar"
    TEdit *EditVen2, *EditAVDes2;
    TSpeedButton *bbAv2;
    TEdit *EditRelAv, *EditRelAvDes;
    TSpeedButton *bbRelAv;
    TEdit *EditLocCod, *EditLocDes2;
    TSpeedButton *bbLoc2;
    TEdit *EditRotaCod, *EditRotaDes;
    TSpeedButton *bbRota;
    TEdit *EditTcCod, *EditTcDes;
    TSpeedButton *bbTc;
    TEdit *EditRaCod, *EditRaDes2;
    TSpeedButton *bbRa2;
    TEdit *EditFUF;
    TEdit *EditFMunCod, *EditFMunDes;
    TSpeedButton *bbFMun;
    TComboBox *ComboEnd; // 0 "Endereço de Cadastro", 1 "Endereço de Entrega"
    TBitBtn *bbSelecionar;

    // The clients (QCli of the base), their references and bank references.
    TQuery *QRef, *QRefBanc;
    TDataSource *DsRef, *dsRefBanc;
    TDBGrid *DBGrid1, *DBGrid3, *DBGrid2;
    TStatusBar *StBar;

    void FormShow(QObject *sender);
    void FormDestroy(QObject *sender);
    void bbSelecionarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void QCliAfterScroll(TDataSet &dataSet);
    // The lookups' statements: kind 1 by code (:0 the code), kind 2 the listing (:0 the
    // pattern).
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    // The export's file on the Desktop, stamped with the server's date and time.
    QString ArquivoExportacao() const;

private:
    void MontaTela();
};

extern QPointer<TFrmRelRefCli> FrmRelRefCli;

// Registers "RelCliRef.RAV": each client with its references and bank references.
void RegistrarProjetoRelCliRef();
