#pragma once

#include "core/data/FiltrosConsulta.h"
#include "crm/visitas/ConsultaVisitas.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>
#include <functional>

class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class QGridLayout;

// The base of the two visit screens: the toolbar ("Selecionar", "A&juda", "&Sair"), the
// "Filtro" page with every client, purchase and visit criterion, its defaults and look-ups, the
// "Visitas" page with the visit list (`QVisitas`, 24 columns), its eight totals and its popup
// ("Visualizar" and the "Expurgar" / "Lista Marrom" item, which has no action and stays
// disabled). A plain form that keeps the base form's window behaviour itself. The screens add
// what differs: which visit list "Selecionar" builds, what follows it, the seller look-up of
// the visit box and their own page and action panel.
class TFormVisitasBase : public TForm
{
    Q_OBJECT
public:
    // With `marcaVisitas` the visit list starts with the marking column "check" ("X").
    explicit TFormVisitasBase(bool marcaVisitas, QWidget *parent = nullptr);
    ~TFormVisitasBase() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltro, *TabSheetVisitas;

    // Box "Cliente".
    TGroupBox *GroupBoxCliente;
    TEdit *EditLoc, *EditLocDes;
    TSpeedButton *bbLoc;
    TEdit *EditAV, *EditAVDes;
    TSpeedButton *bbAV;
    TEdit *EditRCA, *EditRCADes;
    TSpeedButton *bbRCA;
    TEdit *EditRCAExt, *EditRCAExtDes;
    TSpeedButton *bbRCAExt;
    TEdit *EditUF;
    TEdit *EditMun, *EditMunDes;
    TSpeedButton *bbMun;
    TComboBox *ComboEnd;
    TEdit *EditRA, *EditRADes;
    TSpeedButton *bbRA;
    TEdit *EditCGCod, *EditCGDes;
    TSpeedButton *bbCG;
    TEdit *EditCli, *EditCliDes;
    TSpeedButton *bbCli;
    TCheckBox *CheckCliSemVisita;
    TComboBox *ComboFlagQtde;
    TEdit *EditQtdeAnimais, *EditQtdeAnimais2;
    TLabel *LabelEAnimais;
    TComboBox *ComboOrdem, *ComboCresc;
    TEdit *EditNumRegistros;

    // Box "Acumulado de Compras".
    TGroupBox *GroupBoxCompras;
    TDateTimePicker *DtiUC, *DtfUC;
    TCheckBox *CheckQdataUC;
    TComboBox *ComboFlagV;
    TEdit *Edit1, *Edit2;
    TLabel *LabelEValor;

    // Box "Visita".
    TGroupBox *GroupBoxVisita;
    TComboBox *ComboData;
    TDateTimePicker *DtiV, *DtfV;
    TCheckBox *CheckQdataVisita;
    TComboBox *ComboSit, *ComboTipo;
    TEdit *EditVisita;
    TEdit *EditVend, *EditVendDes;
    TSpeedButton *bbVend;
    TComboBox *ComboOrdemV, *ComboCrescV;

    // Page "Visitas".
    TQuery *QVisitas;
    TDataSource *DsVisitas;
    TDBGrid *DBGridVisitas;
    TPanel *PanelTotais;
    // "Visitas Selecionadas", "Visitas Pendentes", "Visitas realizadas", "Clientes
    // Selecionados", "Prospects", "Clientes que compraram", "Pedidos de venda", "Valor dos
    // Pedidos": the figures, in this order.
    QList<TLabel *> LabelsTotais;
    TPopupMenu *PopupMenu1;
    TMenuItem *Visualizar1, *Expurgar1;

    // The scheduling date of the action panel (created by CriaPainelAgendamento).
    TDateTimePicker *DtVisita = nullptr;

    // The "Filtro" page as typed.
    TFiltrosVisitas FiltrosDaTela() const;
    const TTotaisVisitas &Totais() const { return totais_; }

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);
    void tbSelecionarClick(QObject *sender);
    void PopupMenu1Popup(QObject *sender);
    void Visualizar1Click(QObject *sender);

protected:
    // The visit list "Selecionar" opens.
    virtual void MontaSQLVisitas(const TFiltrosVisitas &filtros, TSQLParametrizado &sql) const = 0;
    // What follows the visit list and its totals (the client list of the scheduling page).
    virtual void AposSelecionar(const TFiltrosVisitas &) {}
    // The look-up statements of the visit box's "Vendedor" (default: sellers and employees).
    virtual void SQLVendedorVisita(int tipo, QString &sql) const;
    // The screen's own datasets closed when it closes.
    virtual void FechaConsultas() {}
    // The screen's form variable emptied when it goes.
    virtual void EsqueceInstancia() = 0;

    // The grid of a list on its page: read-only columns by field and title; a marking column
    // ("X") as the first when `marca` names its field, ticked as TGridCustomizado does, with the
    // title search's texts.
    struct TColunaVisitas
    {
        const char *campo;
        const char *titulo;
        int largura;
    };
    TDBGrid *CriaGrade(QWidget *pai, const QString &nome, TDataSource *fonte,
                       const QList<TColunaVisitas> &colunas);

public:
    // (Also for the other marking lists of customer relations.)
    static TGridCustomizado *CriaMarcacao(TDBGrid *grade, const QString &tituloBusca,
                                          const QString &naoEncontrado);
    // A title click on a marked grid: the wait window while the marking column's title marks or
    // unmarks every row (the title shows the mark given last; a list just read is unmarked, so
    // the first click marks every row); another column's title searches.
    static void TituloGradeMarcada(TGridCustomizado *marcacao, TColumn *coluna);
    // The codes of the marked rows (`marca` "X") in list order.
    static QList<int> CodigosMarcados(TQuery &lista, const QString &marca, const QString &campo);
    // The marking column's title back to unmarked (" ") for a list just read.
    static void TituloDesmarcado(TDBGrid *grade);

protected:
    // The action on the marked rows (`marca` "X", the codes of `campo` in list order): none
    // marked, "Marque algum cliente." and nothing else; otherwise the button disabled and
    // `grava` run, a failure shown. True when it was written.
    bool GravaMarcados(TQuery &lista, const QString &marca, const QString &campo, TButton *botao,
                       const std::function<void(const QList<int> &)> &grava);
    // The action panel: "Data de Agendamento" (`DtVisita`, "dddd  dd/MM/yyyy") and the button
    // (hint "Se já possuir visita em aberto o sistema reagendará"); the layout's columns after
    // the date are left for the screen.
    QGridLayout *CriaPainelAgendamento(QWidget *pai, const QString &nomeBotao,
                                       const QString &captionBotao, TButton *&botao);
    // A filter control hidden with its label.
    static void EscondeFiltro(QWidget *controle);
    // Opens a list from its statement and parameters, with the visit columns' labels and formats.
    static void AbreLista(TQuery &lista, const TSQLParametrizado &sql);
    // A code edit with its description and list button, looked up on exit (only when the code
    // changed unless `sempre`; the code "0" never when `semZero`).
    TCriadorLookup *Lookup(TEdit *codigo, TEdit *descricao, TSpeedButton *botao, bool sempre,
                           bool semZero = false);
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    TSQLParametrizado sqlVisitas_;

private:
    void MontaTela();
    void MontaFiltroCliente(QWidget *pai);
    void MontaFiltroCompras(QWidget *pai);
    void MontaFiltroVisita(QWidget *pai);
    void MontaPaginaVisitas(bool marcaVisitas);
    void MostraTotais();

    TTotaisVisitas totais_;
};
