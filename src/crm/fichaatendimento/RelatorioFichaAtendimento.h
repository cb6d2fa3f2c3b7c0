#pragma once

#include "core/printing/RelatorioPrograma.h"

// The report "ov_ficha_atendimento" (parameter P_FACOD, the sheet's code): the attendance sheet
// with its client, final consumer, invoice, department, dates and status, then its products with
// their sale value, defect and additional information, and the total. A sheet that does not
// exist is refused ("Ficha de atendimento não encontrada: " + the code).
class TRelatorioFichaAtendimento : public TRelatorioPrograma
{
public:
    TReportDocument Documento(const TParametrosRelatorio &parametros) const override;
    // The products of the sheet.
    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override;
};

// Registers "ov_ficha_atendimento" with the program's reports.
void RegistrarRelatorioFichaAtendimento();
