#include "salesforce/FolhaPagamento.h"

#include "shell/Feriados.h"

#include <cmath>

int MesCalendarioFolha(int mes)
{
    return mes > 12 ? mes - 2 : mes;
}

QString NomeMesFolha(int mes)
{
    if (mes == 13)
        return QStringLiteral("13º Novembro");
    if (mes == 14)
        return QStringLiteral("13º Dezembro");
    return TMesUtil::NomeMes(mes);
}

QString DescricaoFolha(int mes, int ano)
{
    return NomeMesFolha(mes) + QStringLiteral(" de ") + QString::number(ano);
}

QDate PrimeiroDiaMesFolha(int mes, int ano)
{
    return QDate(ano, MesCalendarioFolha(mes), 1);
}

QDate UltimoDiaMesFolha(int mes, int ano)
{
    return PrimeiroDiaMesFolha(mes, ano).addMonths(1).addDays(-1);
}

QDate VencimentoFolha(int mes, int ano)
{
    QDate dia = PrimeiroDiaMesFolha(mes, ano).addMonths(1);
    for (int contados = 0; contados < 4;) {
        dia = dia.addDays(1);
        if (DiaUtil(true, dia))
            ++contados;
    }
    return dia;
}

namespace {

// Money read with four decimals, as whole ten-thousandths (exact for what the columns keep).
qint64 DezMilesimos(double valor)
{
    return std::llround(valor * 10000.0);
}

} // namespace

TPoliticaFolhaPagamento::TPoliticaFolhaPagamento(double salario, double adicional,
                                                 double ajudaCusto, double desconto,
                                                 double adiantamento)
    : liquido_(DezMilesimos(salario) + DezMilesimos(adicional) + DezMilesimos(ajudaCusto) -
               DezMilesimos(desconto) - DezMilesimos(adiantamento))
{
}

double TPoliticaFolhaPagamento::SalarioLiquido() const
{
    return static_cast<double>(liquido_) / 10000.0;
}

double TPoliticaFolhaPagamento::SalarioLiquidoTitulo() const
{
    const qint64 absoluto = liquido_ < 0 ? -liquido_ : liquido_;
    const qint64 centavos = (absoluto + 50) / 100;
    return static_cast<double>(liquido_ < 0 ? -centavos : centavos) / 100.0;
}
