#pragma once

// The situation query of one CT-e by its access key ("consSitCTe"): one line, no declaration.

#include "documents/core/FisDFeConversao.h"

#include <QString>

namespace fiscte {

class TConsSitCTe
{
public:
    TFisTipoAmbiente tpAmb{};
    QString chCTe;
    QString versao;

    // The request text; values are neither checked nor trimmed, only escaped (a valid key comes
    // out unchanged).
    QString GerarXml() const;
};

} // namespace fiscte
