#include "platform/devices/FiscalPrinterFactory.h"

#include "platform/devices/SimulatedFiscalPrinter.h"

#include <QDir>

namespace {

const QString Simulador = QStringLiteral("SIMULADOR");

QString PastaPadrao()
{
    QString base = qEnvironmentVariable("ORVALEK_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/orvalek");
    return QDir(base).filePath(QStringLiteral("ecf"));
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
    if (!impressora)
        impressora = CreateFiscalPrinter();
    return *impressora;
}

void SetWorkstationFiscalPrinter(std::unique_ptr<FiscalPrinter> impressora)
{
    Estacao() = std::move(impressora);
}
