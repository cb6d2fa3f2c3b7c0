#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// Typed readers of single columns of the current company's configuration row (conf). The
// company is the one the login set on the database session (orvalek.empresa).
class ModeloConfig
{
public:
    // value := the column of the company's conf row (its typed default when there is no row);
    // left as it was when the column name is ''. The name must be a plain column name.
    static void LeCampoConf(const QString &coluna, Variant &valor);

    static int DiasBloqueioMotorista();                // confbloqmotefetpend
    static void StatusCarregamentoPV(QString &status); // confcarregpvsta
    static double DiferencaCustoEntrada();             // confdifcustoentrada
    static bool UsaAtualizacaoEntrada();               // confusaratualizentrada = 'S'
    static bool UsaAtualizacaoPrecoFuturo();           // confusaratualizprecofuturo = 'S'
};
