/*
 * Holds one replaceable label-printing function and forwards print requests to it, or warns while
 * none is registered.
 */
#include "core/printing/ImpressaoEtiquetas.h"

#include "core/printing/AvisosImpressao.h"

namespace {

TImpressaoEtiquetas &MotorEtiquetas()
{
    // Created on first use, so an engine may register even during another file's static
    // initialisation.
    static TImpressaoEtiquetas motor;
    return motor;
}

} // namespace

void RegistrarImpressaoEtiquetas(TImpressaoEtiquetas impressao)
{
    MotorEtiquetas() = std::move(impressao);
}

bool ImprimirEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo,
                       const TLogEtiquetas &log)
{
    if (!MotorEtiquetas()) {
        MostraAviso(QStringLiteral("Função ainda não disponível: ImprimirEtiquetas"));
        return false;
    }
    MotorEtiquetas()(layout, itens, intervalo, log);
    return true;
}
