#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Impressão de Etiquetas Zebra" (key "formimpretiq", classic item "ComProdImprEtiq"): a label
// layout of the current company, a list of products and packagings with their copies, and
// "&Imprimir", which hands them to the label engine (ImprimirEtiquetas) with the send interval
// and the screen's command log. The list lives in memory only (QueryProd is never applied);
// rows whose product the layout's view has are green, the others red (they print nothing).
// Products are searched by bar code, code or reference ("C.B.", "Pro.", "Ref."); the typed text
// is always bound. One instance.
class TFormImprEtiq : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprEtiq(QWidget *parent = nullptr);
    ~TFormImprEtiq() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditLayEtiqCod, *EditLayEtiqDes, *EditIntervalo;
    TSpeedButton *bbLayEtiq;
    TPanel *PanelProduto; // the entry panel: product and copies
    TEdit *Editcodpro;
    TBitBtn *bbPro, *bbseta;
    TEdit *EditEmbCod, *EditProDes, *EditEmbDes; // hidden
    TEdit *EditQtde;
    TQuery *QueryProd;
    TDataSource *DsProd;
    TDBGrid *DBGrid_ListaProdutos;
    TGroupBox *GroupBoxComandos;
    TMemo *Memo1;

    // The chosen layout's view ("" until a layout is found).
    QString ViewLayout() const { return viewLayout_; }
    // The search mode: bbPro's caption.
    QString ModoBusca() const;

    void FormCreate(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void EditLayEtiqCodExit(QObject *sender);
    void bbLayEtiqClick(QObject *sender);
    void EditcodproExit(QObject *sender);
    void EditcodproKeyPress(QObject *sender, QChar &key);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void PanelProdutoEnter(QObject *sender);
    void PanelProdutoExit(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void DBGrid_ListaProdutosDblClick(QObject *sender);
    void QueryProdCalcFields(TDataSet &dataSet);
    void tbImprimirClick(QObject *sender);

    // Enter in the copies: the checks, then the row of the product and packaging (one per
    // pair, the last copies kept).
    void IncluiProduto();

private:
    QString SQLLayout(int tipo) const;
    void LeViewLayout();
    void LimpaProduto();

    QString viewLayout_;
};

extern QPointer<TFormImprEtiq> FormImprEtiq;
