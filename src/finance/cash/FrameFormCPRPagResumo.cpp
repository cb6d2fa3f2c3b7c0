/*
 * Passes TiposResumoPagar to TFrameResumoTitulos and adds only the object name.
 */
#include "finance/cash/FrameFormCPRPagResumo.h"

TFrameFormCPRPagResumo::TFrameFormCPRPagResumo(QWidget *parent)
    : TFrameResumoTitulos(TiposResumoPagar, parent)
{
    setObjectName(QStringLiteral("FrameFormCPRPagResumo1"));
}
