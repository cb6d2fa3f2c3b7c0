#pragma once

#include "core/forms/FormConsulta.h"
#include "core/printing/RelatorioJasper.h"
#include "reports/RelacaoEstoque.h"

#include <QPointer>

// "Imprimir Relatório de Estoque" (classic item "relrelEst"): the stock rows of one company or
// all, with product, packaging (an alternative packaging's quantities in packagings), counted,
// physical, available and minimum quantities, in a zebra grid; exported to a file or printed as
// "ov_relacao_estoque" with the same filters. Codes are bound; one that is not a whole number is
// refused with "Código inválido: " before anything runs.
class TFrmRelEst : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFrmRelEst(QWidget *parent = nullptr);
    ~TFrmRelEst() override;

    static inline const QString Banner = QStringLiteral("RELAÇÃO ESTOQUE [v25.10.01.01]");

    TToolButton *ToolButton1 = nullptr; // "&Selecionar"
    TToolButton *tbExportar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TEdit *EditEmp = nullptr;
    TEdit *EditEmpDes = nullptr;
    TEdit *EditForn = nullptr;
    TEdit *editFornDes = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditProDes = nullptr;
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
    TEdit *EditFam = nullptr;
    TEdit *EditFamDes = nullptr;
    TComboBox *ComboQtde = nullptr;
    TComboBox *ComboBox1 = nullptr; // "Estoque mínimo"
    TCheckBox *CheckDispVen = nullptr;
    TComboBox *cbSituacao = nullptr;
    TComboBox *ComboOrdem = nullptr;
    TComboBox *ComboUve = nullptr;
    TCheckBox *cbZebrar = nullptr; // hidden, checked
    TLabel *contadorRegistro = nullptr;
    TQuery *QRelEst = nullptr;
    TDataSource *DSRelEst = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    // The filters as typed; raises "Código inválido: " + the text for a code that is not a
    // whole number.
    TFiltrosRelacaoEstoque Filtros() const;
    // The selection's statement with its bound values; raises as Filtros does.
    TSQLParametrizado SQLSelecao() const;
    // "&Selecionar": false when a code was refused (shown) and nothing ran.
    bool Selecionar();
    // The print request: the 15 parameters of the filters as typed (empty as "0").
    TRelatorioVisualizador Relatorio() const;
    QString NomeExportacao() const;

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
};

extern QPointer<TFrmRelEst> FrmRelEst;
