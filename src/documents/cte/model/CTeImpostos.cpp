/*
 * Maps an ICMS tax situation to the one group of TICMS that holds its values, with several
 * situations sharing a group.
 */
#include "documents/cte/model/CTeImpostos.h"

namespace fiscte {

TGrupoICMSCTe TICMS::Grupo() const
{
    switch (SituacaoTributaria) {
    case TCSTIcms::cst00:
        return TGrupoICMSCTe::ICMS00;
    case TCSTIcms::cst20:
        return TGrupoICMSCTe::ICMS20;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst51:
        return TGrupoICMSCTe::ICMS45;
    case TCSTIcms::cst60:
        return TGrupoICMSCTe::ICMS60;
    case TCSTIcms::cst90:
        return TGrupoICMSCTe::ICMS90;
    case TCSTIcms::cst90OutraUF:
        return TGrupoICMSCTe::ICMSOutraUF;
    case TCSTIcms::cstSN:
        return TGrupoICMSCTe::ICMSSN;
    // Also takes a value later added to TCSTIcms until it gets a case above.
    default:
        return TGrupoICMSCTe::Nenhum;
    }
}

} // namespace fiscte
