/*
 * Turns a model name into a fiscal printer object and keeps the one printer the whole process
 * shares. The workstation functions go through a single static holder: an installed printer wins,
 * otherwise the first use reads the ini file and builds one with CreateFiscalPrinter. While the
 * holder is filled, the ini file is not read again.
 */
#include "platform/devices/FiscalPrinterFactory.h"

#include "platform/devices/SimulatedFiscalPrinter.h"

#include <QDir>
#include <QSettings>

namespace {

const QString Simulador = QStringLiteral("SIMULADOR");

QString PastaPrograma()
{
    QString base = qEnvironmentVariable("ORVALEK_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/orvalek");
    return base;
}

QString PastaPadrao()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("ecf"));
}

// The model the workstation's configuration names; empty when none.
QString ModeloConfigurado()
{
    const QSettings ini(QDir(PastaPrograma()).filePath(QStringLiteral("ecf.ini")),
                        QSettings::IniFormat);
    return ini.value(QStringLiteral("ECF/Modelo")).toString().trimmed();
}

std::unique_ptr<FiscalPrinter> &Estacao()
{
    static std::unique_ptr<FiscalPrinter> impressora;
    return impressora;
}

} // namespace

std::unique_ptr<FiscalPrinter> CreateFiscalPrinter(const QString &modelo, const QString &pasta)
{
    const QString nome = modelo.trimmed().toUpper();
    if (nome.isEmpty() || nome == Simulador)
        return std::make_unique<SimulatedFiscalPrinter>(pasta.isEmpty() ? PastaPadrao() : pasta);
    throw EFiscalPrinter(QStringLiteral("Modelo de impressora fiscal desconhecido: ") + modelo);
}

QStringList FiscalPrinterModels()
{
    return {Simulador};
}

FiscalPrinter &WorkstationFiscalPrinter()
{
    std::unique_ptr<FiscalPrinter> &impressora = Estacao();
    if (!impressora) {
        const QString modelo = ModeloConfigurado();
        // Tested here because CreateFiscalPrinter takes an empty name for the simulator.
        if (modelo.isEmpty())
            throw EFiscalPrinter(QStringLiteral("Nenhuma impressora fiscal configurada nesta "
                                                "estação (arquivo ecf.ini, seção [ECF], "
                                                "Modelo)."));
        impressora = CreateFiscalPrinter(modelo);
    }
    return *impressora;
}

bool WorkstationFiscalPrinterConfigured()
{
    return Estacao() || !ModeloConfigurado().isEmpty();
}

void SetWorkstationFiscalPrinter(std::unique_ptr<FiscalPrinter> impressora)
{
    // Destroys the printer held before, so references obtained earlier from
    // WorkstationFiscalPrinter become invalid. A null pointer empties the holder, and the next use
    // builds a printer from the configuration again.
    Estacao() = std::move(impressora);
}
