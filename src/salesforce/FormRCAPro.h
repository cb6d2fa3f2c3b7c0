#pragma once

#include "core/forms/FormBase.h"

#include <QList>
#include <QPointer>

class TCriadorLookUpDepartamentalizacao;
class TCriadorLookup;
class TDataSource;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
struct TFiltroRCAPro;

// "Restrição de Produtos" (form key "formrcapro"; one instance, FormRCAPro): the products one or
// several representatives ("VÁRIOS") may sell. "Selecionar" lists the company's products in line
// by the filters, marked where a chosen representative lists them; "Alterar" lets the user mark
// and unmark rows (each change flags the row "modificado"); "Gravar" writes the flagged rows for
// every chosen representative in one transaction (GravaRestricoesRCAPro).
class TFormRCAPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRCAPro(QWidget *parent = nullptr);
    ~TFormRCAPro() override;

    enum TEstadoRCAPro { erConsultando, erAlterando };

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditRcaCod, *EditRcaDes;
    TSpeedButton *bbRca;
    TGroupBox *GroupBoxFiltros;
    TEdit *EditFornCod, *EditFornDes, *EditDepCod, *EditDepDes, *EditSecCod, *EditSecDes,
        *EditCatCod, *EditCatDes, *EditSCatCod, *EditSCatDes, *EditFamCod, *EditFamDes,
        *EditMarcaCod, *EditMarcaDes;
    TSpeedButton *bbForn, *bbDep, *bbSec, *bbCat, *bbSCat, *bbFam, *bbMarca;
    TDBGrid *DBGrid1;
    TQuery *QRcaPro;
    TDataSource *DsRcaPro;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void tbSelecionarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    // The representative's and the supplier's statements (kind 1 by code, kind 2 the listing).
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    TEstadoRCAPro Estado() const { return estado_; }
    void DefineEstado(TEstadoRCAPro estado);
    // The chosen representatives (one code, or the list of "VÁRIOS").
    QList<int> Representantes() const;
    TFiltroRCAPro Filtro() const;
    TGridCustomizado *Grade() const { return grade_; }

private:
    void MontaTela();
    QList<TSpeedButton *> BotoesFiltro() const;
    QList<TEdit *> EditsFiltro() const;

    TEstadoRCAPro estado_ = erConsultando;
    TGridCustomizado *grade_ = nullptr;
    TCriadorLookup *lookupRca_ = nullptr;
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
};

extern QPointer<TFormRCAPro> FormRCAPro;
