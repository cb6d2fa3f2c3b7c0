/*
 * Draws party codes from a database sequence and stores one in a field only where a usable code is
 * lacking, so saving the same row again does not use up another number.
 */
#include "registrations/CodigoParceiro.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variant.h"

qint64 NovoCodigoParceiro()
{
    qint64 codigo = RetornaValorSQL(QStringLiteral("select nextval('seq_par')")).AsLargeInt();
    if (RetornaValorSQL(
            QStringLiteral("select conf_usa_dv_vux_par from conf where confempparcod =:0 "),
            Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S"))
        codigo = AcrescentaDigitosVerificadores(codigo);
    return codigo;
}

qint64 GaranteCodigoParceiro(TField &codigo)
{
    // Zero and negative values count as no code, like null; a field holding 57 is returned as it
    // is.
    if (codigo.IsNull() || codigo.AsLargeInt() <= 0)
        codigo.SetAsLargeInt(NovoCodigoParceiro());
    return codigo.AsLargeInt();
}
