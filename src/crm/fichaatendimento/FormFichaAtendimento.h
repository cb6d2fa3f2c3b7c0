#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class QToolButton;
class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Ficha de Atendimento" (key "formfa"): the attendance sheet of a customer complaint about
// products sold on an invoice (fa), with its products, their sale value, defect and additional
// information (fai). Page "Cadastro" holds the sheet, page "Itens" the item entry and list.
// - Gravar checks the sheet (ten checks, in order, each with its text) and writes the sheet and
//   its items in one transaction; every save records the server date, the user and the
//   company; a sheet saved as finished is closed ("FA") for good.
// - Excluir deletes the sheet at once; its items go with it (the foreign key's cascade).
// - "&Atualizar" reads the current sheet again.
// - Imprimir shows the report "ov_ficha_atendimento" of the sheet.
class TFormFichaAtendimento : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormFichaAtendimento(QWidget *parent = nullptr);
    ~TFormFichaAtendimento() override;

    TQuery *QueryFa;
    TUpdateSQL *UsFa;
    TDataSource *DsFa;
    TQuery *QueryFai;
    TUpdateSQL *UsFai;
    TDataSource *DsFai;

    TToolButton *tbImprimir;
    TPageControl *PageControl1;
    TTabSheet *TabSheetCadastro, *TabSheetItens;

    // Page "Cadastro".
    TDBEdit *DBEditProtocolo;
    TDateTimePicker *DtLanc, *DtEncaminhamento, *DtFech;
    TDBEdit *DBEditCliCod;
    TBitBtn *bbCli;
    TSpeedButton *bbNovoCli;
    TEdit *EditCliDes;
    TDBEdit *DBEditCFCod;
    TBitBtn *bbCF;
    TSpeedButton *bbNovoCF;
    TEdit *EditCFDes;
    TDBEdit *DBEditNFNum, *DBEditSerie;
    TDBEdit *DBEditReclamante, *DBEditCanal;
    TDBEdit *DBEditDepeCod;
    TBitBtn *bbDepe;
    TEdit *EditDepeDes;
    TDBCheckBox *DBCheckFinalizado;
    TDBEdit *DBEditSta;
    TDBEdit *DBEditURL;

    // Page "Itens".
    TGroupBox *gbItens;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditVl;
    TEdit *EditDefeito;
    TMemo *MemoInf;
    TDBGrid *DBGridItens;
    TEdit *EditTotal;

    // Enter in the additional information: adds or changes the item.
    void IncluiItem();
    void LimpaItem();
    // Double-click on an item: change it or delete it.
    void DBGridItensDblClick(QObject *sender);
    // The sheet as stored shown: descriptions, pickers, total, its items.
    void MostraFicha();
    void DBCheckFinalizadoClick(QObject *sender);

    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormShow(QObject *sender) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbAtualizarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

private:
    void MontaTela();
    void MontaCadastro();
    void MontaItens();
    void QueryFaBeforePost(TDataSet &dataSet);
    void QueryFaAfterDelete(TDataSet &dataSet);
    void AtualizaEstado();
    bool VerificaFicha();
    void SomaItens();
    void AbreFicha(int codigo);
};

extern QPointer<TFormFichaAtendimento> FormFichaAtendimento;
