#pragma once

#include "platform/ui/Form.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TQuery;

// "Incluir Notas": the client's goods invoices a service note may refer to — own-issue
// outgoing NF-e of the company, authorised, neither voided, denied nor cancelled, and referred
// to by no service note yet — by date, number and loading. The invoices already on the note's
// list (not yet saved) are listed again in green. The user marks rows; "&Incluir" confirms.
class TFormPVServIncluirNF : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVServIncluirNF(QWidget *parent = nullptr);
    ~TFormPVServIncluirNF() override;

    // Given by the screen before showing: the client, the note, and the codes already on its
    // list ("0" followed by ",nfcod" for each).
    int CliParCod = 0;
    int ServCod = 0;
    QString NotasReferenciadas = QStringLiteral("0");
    // Set by "&Incluir" only; the marked rows are those of QueryNFIncluir with check "X".
    bool Confirmado = false;

    TEdit *EditCliParCod, *EditCliParDes, *EditCliParFan;
    TComboBox *ComboData;
    TDateTimePicker *DTPIni, *DTPFim;
    TCheckBox *cbQualquerData;
    TEdit *EditNFIni, *EditNFFim, *EditCarCod;
    TBitBtn *bbCar, *bbSelecionar, *bbIncluir, *bbCancelar;
    TQuery *QueryNFIncluir;
    TDataSource *DSNFIncluir;
    TDBGrid *DBGridNF;
    TGridCustomizado *GridMarcacao;

    // Lists the invoices with the filters typed; the grid focused.
    void bbSelecionarClick(QObject *sender);
    void FormShow(QObject *sender);
    // Esc asks "Deseja realmente desistir da operação?"; Yes closes without confirming.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

    // The loading filter's lookup statements (no description; kind 2 the list).
    static QString SQLLookupCarregamento(int tipo);
};
