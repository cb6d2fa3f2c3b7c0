#pragma once

#include "finance/receivables/ResumoTitulos.h"

// The page "Resumo de Títulos" of the payable title screen: the titles' summary
// (TFrameResumoTitulos) over the payable kinds "CPF", "CPO" and "CPV".
class TFrameFormCPRPagResumo : public TFrameResumoTitulos
{
    Q_OBJECT
public:
    explicit TFrameFormCPRPagResumo(QWidget *parent = nullptr);
};
