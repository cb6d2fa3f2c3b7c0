/*
 * Reads single columns of the current company's conf row and turns them into a plain number, text
 * or flag. Each typed reader hands its column to LeCampoConf, which asks for the value again on
 * each call and keeps no copy here.
 */
#include "core/data/ModeloConfig.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QRegularExpression>

void ModeloConfig::LeCampoConf(const QString &coluna, Variant &valor)
{
    if (coluna.isEmpty())
        return;
    // The column is code's own text, never the user's; still, only a plain name is accepted.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name is joined into the SQL text, since a column cannot be a bound parameter; this check
    // must therefore come before the query.
    if (!nome.match(coluna).hasMatch())
        throw Exception(QStringLiteral("Nome de coluna inválido: ") + coluna);
    // nullif turns an empty setting into NULL, which matches no row; casting '' to integer would
    // raise an error.
    valor = RetornaValorSQL(
        QStringLiteral("select ") + coluna +
            QStringLiteral(" from conf where confempparcod = "
                           "cast(nullif(current_setting('orvalek.empresa', true), '') as integer)"),
        Variant(QString()));
}

int ModeloConfig::DiasBloqueioMotorista()
{
    Variant valor(0);
    LeCampoConf(QStringLiteral("confbloqmotefetpend"), valor);
    // NULL or empty text counts as 0, tested before the conversion.
    return VarIsNullOrEmpty(valor) ? 0 : valor.AsInteger();
}

void ModeloConfig::StatusCarregamentoPV(QString &status)
{
    Variant valor{QString()};
    LeCampoConf(QStringLiteral("confcarregpvsta"), valor);
    status = VarToStr(valor);
}

double ModeloConfig::DiferencaCustoEntrada()
{
    Variant valor(0.0);
    LeCampoConf(QStringLiteral("confdifcustoentrada"), valor);
    return VarIsNullOrEmpty(valor) ? 0 : valor.AsFloat();
}

bool ModeloConfig::UsaAtualizacaoEntrada()
{
    Variant valor{QString()};
    LeCampoConf(QStringLiteral("confusaratualizentrada"), valor);
    // Just the exact capital "S" turns the flag on; "s", "N" and empty are false.
    return VarToStr(valor) == QLatin1String("S");
}

bool ModeloConfig::UsaAtualizacaoPrecoFuturo()
{
    Variant valor{QString()};
    LeCampoConf(QStringLiteral("confusaratualizprecofuturo"), valor);
    return VarToStr(valor) == QLatin1String("S");
}
