#pragma once

#include "finance/receivables/MontagemBaixa.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// What the reversal screens of receivables taken out of the company's hands (cheques in
// custody, anticipated titles) share: a plain form with its own taskbar button, the filters
// (period by date kind, document, invoice, value, collection type, client), the group "Dados do
// Estorno" shown by the company's conf_alt_comp_est_ant with its date and "Mesma da
// Antecipação", the documents of every company listed and ticked with the total of the ticked
// "Valor.Pag", and "&Estornar". A twin gives its texts, columns and statement, and its reversal;
// its own FormDestroy (wired in its constructor) clears its single-instance reference.
class TFormEstornoDocumentos : public TForm
{
    Q_OBJECT
public:
    // The texts and the list of a twin.
    struct TTextos
    {
        QString Nome;       // objectName
        QString Titulo;     // window caption
        QString Painel;     // title panel
        QString RotuloData; // label of DTPcompetencia
        QString SQLSelecao; // the documents, before the filters' conditions ("d" the doc)
        QList<TColunaGradeBaixa> Colunas;
    };

    TFormEstornoDocumentos(const TTextos &textos, QWidget *parent);
    ~TFormEstornoDocumentos() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;    // "&Estornar"
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TStatusBar *StatusBar1;

    TGroupBox *GroupBoxFiltro;
    TComboBox *ComboData;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditDoc, *EditNF, *EditValor;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TGroupBox *GroupBoxDadosEstorno; // "Dados do Estorno"
    TDateTimePicker *DTPcompetencia;
    TCheckBox *CBCompetencia; // "Mesma da Antecipação"

    TGroupBox *GroupBoxDocumentos; // "Documentos a Baixar"
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TStatusBar *StatusBar2; // panel 1: the total of the ticked rows
    TProgressBar *Prgss;

    virtual void FormCreate(QObject *sender);
    virtual void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);
    void CBCompetenciaClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    virtual void tbGravarClick(QObject *sender) = 0;

    // "&Selecionar": the documents by the filters (every company).
    void SelecionaDocumentos();

    double TotalMarcados() const;

protected:
    // The lookup statements (kind 1 by code, kind 2 the listing) of "tc" and "par".
    virtual QString SQLPesquisa(const QString &tabela, int tipo) const = 0;
    // The grid's look after a selection.
    virtual void ConfiguraGrade();

private:
    void MontaTela();
    void AtualizaTotal();

    TTextos textos_;
};
