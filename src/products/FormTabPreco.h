#pragma once

#include "core/printing/FormBaseJasper.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;

// "Tabela de Preços": the request of the web report "kq_tabpreco_paisagem", the printed price
// table of one price book filtered by supplier and product classification (each one code or
// several, "VÁRIOS") for one sales channel. "&Gerar" needs the book, builds the parameter text
// after the base's "formato" and "P_USU" and hands it to AbreRelatorioNavegador; while that
// builds no address it says the report is not available yet. Opened by the form key
// "formtabpreco" and the classic item "VenLpTabPreco"; one instance (FormTabPreco).
class TFormTabPreco : public TFormBaseJasper
{
    Q_OBJECT
public:
    explicit TFormTabPreco(QWidget *parent = nullptr);
    ~TFormTabPreco() override;

    static const QString NomeRelatorio; // "kq_tabpreco_paisagem"

    TPanel *PanelTitulo;
    TGroupBox *gbFiltros;
    TEdit *EditLP;
    TBitBtn *bbLP;
    TEdit *EditLPDes;
    TEdit *EditForn;
    TBitBtn *bbForn;
    TEdit *EditForDes;
    TEdit *EditDeppCod;
    TBitBtn *bbDepP;
    TEdit *EditDeppDes;
    TEdit *EditSecpCod;
    TBitBtn *bbSecp;
    TEdit *EditSecpDes;
    TEdit *EditCatCod;
    TBitBtn *bbCat;
    TEdit *EditCatDes;
    TEdit *EditSCatCod;
    TBitBtn *bbSCat;
    TEdit *EditSCatDes;
    TRadioGroup *RgCanal;
    TCheckBox *checkContribuinte;
    TCheckBox *CheckSemEstoque;
    TGroupBox *gbAgrupamento;
    TComboBox *cbAgrupamento;

    // The report's own pairs, in order, after "formato" and "P_USU".
    QString ParametrosRelatorio() const;

    void tbImprimirClick(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
};

extern QPointer<TFormTabPreco> FormTabPreco;
