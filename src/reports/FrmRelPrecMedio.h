#pragma once

#include "core/forms/FormConsulta.h"
#include "reports/FiltrosPrecoMedio.h"

#include <QPointer>

#include <memory>

// "Relatório de Preço Médio" by product and operation (form key "frmrelprecmedio"): the invoice
// items issued in a period summed per product and invoice operation, with quantity, value and
// average price, the overall totals below the grid, the export and the project "PrecoMedio.RAV".
class TFrmRelPrecMedio : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFrmRelPrecMedio(QWidget *parent = nullptr);
    ~TFrmRelPrecMedio() override;

    TQuery *QRelEst;
    TDataSource *DSRelEst;
    TDBGrid *DBGrid1;
    TToolButton *ToolButton1 = nullptr, *ToolButton4 = nullptr, *tbImprimir = nullptr,
                *tbAjuda = nullptr;
    TDateTimePicker *DTP1Qui, *DTP2Qui;
    TComboBox *ComboOrdem;
    TCheckBox *CheckBox1;
    TPanel *Panel1;
    std::unique_ptr<TFiltrosPrecoMedio> Filtros;
    // The totals of the last selection: quantity, value, average (NULL when the quantities sum
    // to zero).
    Variant Totais[3];

    // The selection's statement with its values, as "&Selecionar" runs it.
    TSQLParametrizado MontaSQL(bool totais) const;
    void Selecionar();
    void Imprimir();
    void Exportar();
    // The text of Panel1 for the totals.
    static QString TextoTotais(const Variant totais[3]);

};

extern QPointer<TFrmRelPrecMedio> FrmRelPrecMedio;

// Registers "PrecoMedio.RAV": the company header with "Data", a line per row of
// "RvQueryPrecMedio" and the totals "qtde", "valor", "media".
void RegistrarProjetoPrecoMedio();
