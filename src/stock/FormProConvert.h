#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Conversão de Estoque" (key "formproconvert"): stock of one or more source products
// (proconvert) turned into stock of a final product, recorded as a production order born
// produced (GravaConversaoEstoque); then a short report of what each product received or lost.
class TFormProConvert : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormProConvert(QWidget *parent = nullptr);
    ~TFormProConvert() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr;
    TTabSheet *TabSheet2 = nullptr;
    TGroupBox *GroupBoxProduto = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditProEmb = nullptr;
    TEdit *EditProRef = nullptr;
    TEdit *EditEstoque = nullptr;
    TEdit *EditCusto = nullptr;
    TDBGrid *DBGridOrigens = nullptr;
    TMemo *RichEdit1 = nullptr;

    TQuery *QueryPro = nullptr;
    TDataSource *DsPro = nullptr;
    TQuery *QProConvert = nullptr;
    TDataSource *DsProConvert = nullptr;

    bool EmDigitacao() const { return digitando_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // Shows the final product and its sources, quantities at 0, in entry mode.
    void CarregaProduto(int produto);
    // Esc in entry mode: the question, and on Yes browse with the sources read again.
    bool Desiste();

private:
    void QProConvertCalcFields(TDataSet &d);
    void DefineDigitacao(bool digitando);
    void EscreveRelatorio(double total);

    bool digitando_ = false;
};

extern QPointer<TFormProConvert> FormProConvert;
