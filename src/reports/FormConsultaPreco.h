#pragma once

#include "core/forms/FormConsulta.h"

#include <QPointer>

class TCriadorLookUpDepartamentalizacao;

// "Cotação de Preço" (form key "formconsultapreco"): for one price book, the sellable main
// packaging of every selected product with its base price, unit price, mark-up over the purchase
// cost and its price in each of the eight payment-plan columns (titled "C<n> - <days>" from the
// main plan of the column); filtered by supplier, the department tree, brand, family, product and
// stock; exported to a file. Every typed code is bound; a code that is not a whole number is
// refused with "Código inválido: " before anything runs.
class TFormConsultaPreco : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaPreco(QWidget *parent = nullptr);
    ~TFormConsultaPreco() override;

    static inline const QString Banner = QStringLiteral("CONSULTA DE PREÇOS [v16.09.29.01]");

    TToolButton *bbSel = nullptr;       // "Selecionar"
    TToolButton *ToolButton1 = nullptr; // "Exportar"
    TEdit *EditLP = nullptr;
    TEdit *EditLPDes = nullptr;
    TEdit *EditFornCod = nullptr;
    TEdit *EditFornDes = nullptr;
    TEdit *EditDep = nullptr;
    TEdit *EditDepDes = nullptr;
    TEdit *EditSec = nullptr;
    TEdit *EditSecDes = nullptr;
    TEdit *EditCat = nullptr;
    TEdit *EditCatDes = nullptr;
    TEdit *EditSubCat = nullptr;
    TEdit *EditSubCatDes = nullptr;
    TEdit *EditMarcasCod = nullptr;
    TEdit *EditMarcasDes = nullptr;
    TEdit *EditFam = nullptr;
    TEdit *EditFamDes = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditUveCod = nullptr; // the product's packaging (hidden)
    TEdit *EditProDes = nullptr;
    TEdit *EditEmbDes = nullptr;
    TComboBox *cbEstoque = nullptr; // "Todos", "Com Estoque", "Sem Estoque"
    TCheckBox *cbDispVen = nullptr; // "Apenas disponíveis p/ Venda"
    TQuery *QContacao = nullptr;
    TDataSource *DsCotacao = nullptr;
    TDBGrid *DBGridPrecos = nullptr;

    // The quotation's statement for the filters as typed, with its bound values (:livro first).
    // Raises "Código inválido: " + the text for a code that is not a whole number.
    TSQLParametrizado MontaSQL() const;
    // "Selecionar": false when nothing ran (no book, a refused code or a failing statement, all
    // shown as warnings); the grid keeps its previous result then.
    bool Selecionar();
    // The name the export proposes, without its extension.
    QString NomeExportacao() const;

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
};

extern QPointer<TFormConsultaPreco> FormConsultaPreco;
