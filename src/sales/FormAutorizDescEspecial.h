#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

#include <vector>

class TBitBtn;
class TDataSource;
class TDataSet;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TEdit;
class TGridCustomizado;
class TLabel;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Autorização Especial de Pedido": the authoriser's list of open discount requests, by order
// ("Requisições por Pedido": one order request at a time, "&Aprovar" / "&Negar") and by item
// ("Requisições por Itens": marked requests of any listed order, "&Aprovar Selecionados" /
// "Negar Selecionados"), and the report of the requests ("Consulta", "&Imprimir"). Orders still
// being typed, budgets ("AP") and deleted orders ("EX") are not listed. An opinion is one
// transaction (RegistraParecer); the lists are reread after it. Key "formautorizdescespecial".
class TFormAutorizDescEspecial : public TForm
{
    Q_OBJECT
public:
    explicit TFormAutorizDescEspecial(QWidget *parent = nullptr);
    ~TFormAutorizDescEspecial() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetPedidos;
    TTabSheet *TabSheetConsulta;
    TPageControl *PageControlPedidos;
    TTabSheet *TabSheetReqPedido;
    TTabSheet *TabSheetReqItens;

    TQuery *QueryPedDescPV;
    TQuery *QueryPedDescPVI;
    TQuery *QueryItensDescPV;
    TQuery *QueryItensDescPVIReq;
    TQuery *QueryItensDescPVI;
    TDataSource *DsPedDescPV;
    TDataSource *DsPedDescPVI;
    TDataSource *DsItensDescPV;
    TDataSource *DsItensDescPVIReq;
    TDataSource *DsItensDescPVI;

    TDBGrid *DBGridPedDescPV;
    TDBGrid *DBGridPedDescPVI;
    TDBGrid *DBGridItensDescPV;
    TDBGrid *DBGridItensDescPVIReq;
    TDBGrid *DBGridItensDescPVI;
    TGridCustomizado *GridMarcacao;
    TDBMemo *DBMemoAcao;
    TBitBtn *bbAprovar;
    TBitBtn *bbNegar;
    TBitBtn *bbAprovarSelecionados;
    TBitBtn *bbNegarSelecionados;

    TDateTimePicker *DateDe;
    TDateTimePicker *DateAte;
    TEdit *EditEmpCod, *EditEmpDes;
    TEdit *EditAVCod, *EditAVDes;
    TEdit *EditRCACod, *EditRCADes;
    TEdit *EditSupCod, *EditSupDes;
    TEdit *EditGrupoCliCod, *EditGrupoCliDes;
    TEdit *EditLocCod, *EditLocDes;
    TSpeedButton *bbEmp, *bbAV, *bbRCA, *bbSup, *bbGrupoCli, *bbLoc;
    TRadioGroup *RadioGroupFormato;
    TBitBtn *bbImprimir;

    // Reloads both request pages and their captions' counts.
    void Selecionar();
    // The opinion on the requests (approve or deny, with its text), in one transaction owned
    // by the screen.
    void RegistraParecer(const std::vector<int> &requisicoes, bool aprovar, const QString &parecer);
    // The report request of "&Imprimir" (name and parameters), as it is handed to the viewer.
    QStringList ParametrosRelatorio() const;

    // The datasets' statements.
    static QString SQLPedDescPV();
    static QString SQLPedDescPVI();
    static QString SQLItensDescPV();
    static QString SQLItensDescPVIReq();
    static QString SQLItensDescPVI();

private:
    void CarregaPedidos();
    void CarregaItens();
    void AtualizaContagens();
    void bbAprovarClick(QObject *sender);
    void bbNegarClick(QObject *sender);
    // Approves or refuses (its reason asked) the current order's request, after the question.
    void ParecerPedido(bool aprovar);
    void ParecerSelecionados(bool aprovar);
    void bbImprimirClick(QObject *sender);
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    bool PedeParecer(QString &parecer);
};

extern QPointer<TFormAutorizDescEspecial> FormAutorizDescEspecial;
