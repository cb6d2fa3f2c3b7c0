#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Fechamento de Caixa": closes one cash register up to a day (one cxf row per day with the
// balance at its end) and lists the closings of a period. One instance (FormFechCX), opened by
// the form key "formfechcx" (menu and the main form's panel of pending closings).
class TFormFechCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFechCX(QWidget *parent = nullptr);
    ~TFormFechCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar; // "&Fechar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabFechar;  // "Fechar"
    TTabSheet *TabRelacao; // "Relação de Fechamentos"

    TDateTimePicker *DTFech;
    TEdit *EditCaixa, *EditCaixaDes, *EditBanco, *EditAgencia, *EditConta, *EditSigla;
    TSpeedButton *bbCaixa;

    TEdit *EditCxCodFech, *EditCxDesFech;
    TSpeedButton *bbCxFech;
    TDateTimePicker *DTIFech, *DTFFech;
    TCheckBox *CheckCrescente;
    TComboBox *ComboOrdem; // "Ordenar por": shown, the list is always by day
    TBitBtn *bbSelAb, *bbImprimir, *bbExportar;
    TQuery *QueryFech;
    TDataSource *DsFech;
    TDBGrid *DBGridFech;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    void tbGerarClick(QObject *sender);
    // Writes the closing rows from the day after `inicio` up to `fim` (see Fechar) and says
    // "Fechamento Concluído!".
    void GeraFechamentos(const QDate &inicio, const QDate &fim);
    void bbSelAbClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    void bbExportarClick(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The day a closing of the register up to `fim` starts after: its last closed day; never
    // closed, the day before its earliest live movement; without either, the day before `fim`.
    static QDate DiaInicial(int caixa, const QDate &fim);
    // Refuses ("Existem N movimentos não conciliados …") when live movements of the register
    // without a reconciliation mark count on a day from its last closed day (every earlier day
    // when never closed) up to `fim`; `inicio` is the day the message names.
    static void VerificaNaoConciliados(int caixa, const QDate &inicio, const QDate &fim);
    // The closing itself, in one transaction owned by `dono`: the register's cx row locked
    // exclusively, its start day and unreconciled movements read again under the lock ("Os
    // movimentos desta data já foram fechados neste caixa!" when another closing got there
    // first), then one row per day up to `fim` with the balance carried from the start day's
    // row (0 without one) plus each day's live movements signed by cxmvtipo. Returns the rows
    // written.
    static int Fechar(const void *dono, int empresa, int caixa, int usuario, const QDate &fim);
    // The rows of one closing as one statement (:empresa, :caixa, :inicio exclusive, :fim,
    // :usuario), answering the count it wrote; Fechar runs it under the lock.
    static QString SQLGravaFechamentos();
    // The list of closings: every day from :dti to :dtf, once per closing of the day (of the
    // register :caixa when `comCaixa`), else once as " CAIXA ABERTO ".
    static QString SQLFechamentos(bool comCaixa, bool crescente);

private:
    void MontaTela();
};

extern QPointer<TFormFechCX> FormFechCX;

// The date and register boxes of the closing screens on a grid of their own in `pai`: "Data de
// Fechamento", "Caixa" with its list button and the read-only description, bank, branch,
// account and sigla.
void MontaCaixaFechamento(QWidget *pai, TDateTimePicker *&data, TEdit *&caixa, TEdit *&descricao,
                          TEdit *&banco, TEdit *&agencia, TEdit *&conta, TEdit *&sigla,
                          TSpeedButton *&botao);
// The register lookup of the closing screens: the current company's registers by code (kind 1,
// ":0" the code) and listed by the code's text (kind 2), with the description alone or with
// bank, branch, account and sigla (`detalhes`).
void SQLLookupCaixaFechamento(int tipo, QString &sql, bool detalhes);

// The stored project "RelFechamentos.RAV": the company header, the register ("CaixaCod",
// "CaixaDes") and one line per listed day of the connection "RvQFech".
extern const QString ProjetoRelFechamentos;
void RegistrarProjetoRelFechamentos();
