#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TTabSheet;
class TUpdateSQL;

// "Cadastro de Serviços": the services of the service notes (proserv), one at a time on
// QProServ: description (unique once trimmed), unit, NCM by code or list, reference, value
// above zero, and notes kept apart from the row (read by CarregaObservacao, written by
// GravaObservacao in the transaction of the save). Codes from "proserv_proservcod_seq". No
// delete while a service note item has the service. The page "Relação" lists the company's
// products with their classification, to print ("RelPro.RAV") or export. Opened by the form
// key "formproserv"; one instance (FormProServ).
class TFormProServ : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormProServ(QWidget *parent = nullptr);
    ~TFormProServ() override;

    TQuery *QProServ;
    TUpdateSQL *UsProServ;
    TDataSource *DsProServ;
    TQuery *QRelServ;
    TDataSource *DsRelServ;

    TTabSheet *TabCadastro;
    TTabSheet *TabRelacao;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditUn;
    TDBEdit *DBEditNcm;
    TBitBtn *bbNcm;
    TEdit *EditNcmDes;
    TDBEdit *DBEditRef;
    TDBEdit *DBEditVl;
    TDBEdit *DBEditCadHorario;
    TEdit *EditCadUsu;
    TDBEdit *DBEditAltHorario;
    TEdit *EditAltUsu;
    TMemo *MemoObs;
    TBitBtn *bbSelecionar;
    TBitBtn *bbImprimir;
    TBitBtn *bbExportar;
    TDBGrid *DBGridRel;
    TPanel *PanelTotal;

    // The notes of the service shown into the memo (emptied when none); the text kept as the
    // last saved notes.
    void CarregaObservacao();
    // Writes the memo when it differs from the kept notes, and keeps it.
    void GravaObservacao();
    QString ObservacaoGravada() const { return observacao_; }

    void bbSelecionarClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    void bbExportarClick(QObject *sender);

private:
    void QProServBeforePost(TDataSet &dataSet);
    void QProServAfterPost(TDataSet &dataSet);

    QString observacao_;
};

extern QPointer<TFormProServ> FormProServ;
