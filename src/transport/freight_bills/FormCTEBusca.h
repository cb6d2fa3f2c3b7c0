#pragma once

#include "core/listings/FormListagem.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TQuery;
class TSpeedButton;

// "Busca - [v23.09.27.01]": the search of the entry freight bills, opened modal by "Buscar" of
// the freight bill screen, on the program's type-ahead listing: typing narrows the list on the
// current column, a title click searches and sorts by that column, newest bill first. The
// filters are bound parameters; the typed pattern is the statement's :0. Choosing a row (double
// click or Enter) reopens the bill screen's query (QCFrete, parameter the bill's key) on it and
// closes with OK.
class TFormCTEBusca : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormCTEBusca(QWidget *parent = nullptr);
    ~TFormCTEBusca() override;

    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

    // The freight bill screen's query (parameter: cfrete_id), reopened on the chosen row.
    TQuery *QCFrete = nullptr;

    TComboBox *cbData; // "Lançamento", "Emissão"
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQData; // "Qualquer Data"
    TEdit *EditCTe, *EditNota, *EditValor;
    TEdit *EditPar, *EditParDes, *EditParFan;
    TSpeedButton *bbPar;
    TEdit *EditEmp, *EditEmpDes, *EditEmpFan;
    TSpeedButton *bbEmp;
    TBitBtn *bbSelecionar;

    void Selecionar();
    void DBGridBDblClick(QObject *sender) override;
    void ELookUP(QObject *sender, int tipo, QString &sql) const;

protected:
    void Cancela() override;
};

// Opens the search over the freight bill screen's query; true when a bill was chosen.
bool BuscaCFrete(TQuery *qcfrete);
