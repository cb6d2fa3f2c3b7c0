#pragma once

#include "core/forms/FormConsulta.h"

#include <QPointer>

// "Relatório de Estoque - Preços" (classic item "relEst"): the current company's stock valued
// against one price book, one row per product and principal supplier ("por Produto") or summed
// per principal supplier ("por Fornecedor"), with the totals line of the selection just made on
// either page; both exported to files. Codes, days and the value are bound; a code or a number
// of days that is not a whole number is refused with "Código inválido: " before anything runs.
class TFrmRelEstPreco : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFrmRelEstPreco(QWidget *parent = nullptr);
    ~TFrmRelEstPreco() override;

    static inline const QString Banner = QStringLiteral("REL. POSIÇÃO DO ESTOQUE [V15.01.26.01]");

    TToolButton *ToolButton1 = nullptr; // "&Selecionar"
    TToolButton *tbExportar = nullptr;
    TPageControl *PageControl2 = nullptr;
    TTabSheet *TabFiltros = nullptr;
    TTabSheet *TabResultado = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabProduto = nullptr;
    TTabSheet *TabFornecedor = nullptr;
    TEdit *EditLP = nullptr;
    TEdit *EditLPDes = nullptr;
    TEdit *EditAV2 = nullptr; // supplier
    TEdit *EditAVDes2 = nullptr;
    TEdit *EditRelDepCod = nullptr;
    TEdit *EditRelDepDes = nullptr;
    TEdit *EditRelSecpCod = nullptr;
    TEdit *EditRelSecpDes = nullptr;
    TEdit *EditRelCatCod = nullptr;
    TEdit *EditRelCatDes = nullptr;
    TEdit *EditRelScatCod = nullptr;
    TEdit *EditRelScatDes = nullptr;
    TEdit *EditMarcasCod = nullptr;
    TEdit *EditMarcasDes = nullptr;
    TComboBox *ComboQtde = nullptr;
    TComboBox *ComboV = nullptr;     // "Custo", "Valor de Venda"
    TComboBox *ComboFlagV = nullptr; // "Superior a :", "Inferior a   :"
    TEdit *EditValor = nullptr;
    TComboBox *ComboBox1 = nullptr; // minimum stock, none chosen at first
    TComboBox *cbEstoque = nullptr;
    TCheckBox *CheckDispVen = nullptr;
    TEdit *EditSemVenda = nullptr;
    TComboBox *cbAgrup = nullptr;
    TComboBox *ComboOrdem = nullptr; // hidden
    TComboBox *ComboSeq = nullptr;   // hidden
    TQuery *QRelEstPro = nullptr;
    TQuery *QRelEstForn = nullptr;
    TDataSource *DsRelEstPro = nullptr;
    TDataSource *DsRelEstForn = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TPanel *Panel2 = nullptr; // the totals line

    // The per-product statement with its bound values; raises "Código inválido: " + the text.
    TSQLParametrizado SQLProduto() const;
    // The totals line's statement over a per-product selection (its values are the selection's).
    static QString SQLTotais(const TSQLParametrizado &produto);
    // "&Selecionar" on the result page shown: false when nothing ran (no book, a refused code).
    bool Selecionar();
    QString NomeExportacao() const;

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void PreencheOrdem();
};

extern QPointer<TFrmRelEstPreco> FrmRelEstPreco;
