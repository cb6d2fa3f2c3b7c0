/*
 * Chooses which date group and which time group of a programmed delivery applies, from two
 * independent selectors, without changing the object.
 */
#include "documents/cte/model/CTeClasses.h"

namespace fiscte {

TGrupoDataEntrega TEntrega::GrupoData() const
{
    switch (TipoData) {
    // This is the zero value, so an untouched TEntrega selects semData, not Nenhum; the time
    // selector behaves alike.
    case TtpPer::dpSemData:
        return TGrupoDataEntrega::semData;
    case TtpPer::dpNaData:
    case TtpPer::dpAteData:
    case TtpPer::dpAPartirData:
        return TGrupoDataEntrega::comData;
    case TtpPer::dpNoPeriodo:
        return TGrupoDataEntrega::noPeriodo;
    // Not informed leaves the switch and gives Nenhum.
    case TtpPer::dpNaoInformado:
        break;
    }
    return TGrupoDataEntrega::Nenhum;
}

TGrupoHoraEntrega TEntrega::GrupoHora() const
{
    switch (TipoHora) {
    case TtpHor::hrSemHora:
        return TGrupoHoraEntrega::semHora;
    case TtpHor::hrNoHorario:
    case TtpHor::hrAteHorario:
    case TtpHor::hrAPartirHorario:
        return TGrupoHoraEntrega::comHora;
    case TtpHor::hrNoIntervalo:
        return TGrupoHoraEntrega::noInter;
    case TtpHor::hrNaoInformado:
        break;
    }
    return TGrupoHoraEntrega::Nenhum;
}

} // namespace fiscte
