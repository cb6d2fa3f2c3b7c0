/*
 * Keeps one table of print functions for the whole program and forwards each print call to its
 * slot. Registration merges the filled slots into that table, so it has to run before the first
 * print call that needs them. An empty slot raises an exception carrying the slot's name.
 */
#include "transport/loadings/ImpressoesTransporte.h"

#include "platform/rtl/Exceptions.h"

#include <QString>

namespace {

TImpressoesTransporte &Impressoes()
{
    // Built on first use, so a registration made during static initialisation of another unit
    // already finds the table constructed.
    static TImpressoesTransporte impressoes;
    return impressoes;
}

[[noreturn]] void Indisponivel(const char *nome)
{
    throw Exception(QStringLiteral("Função ainda não disponível: ") + QString::fromLatin1(nome));
}

} // namespace

void AbreRomaneioCarregamento(int carregamento)
{
    // Calling an empty std::function would throw std::bad_function_call, which has no text for the
    // user; the test gives a readable refusal instead.
    if (!Impressoes().AbreRomaneioCarregamento)
        Indisponivel("AbreRomaneioCarregamento");
    Impressoes().AbreRomaneioCarregamento(carregamento);
}

void ImprimeMapaCarregamentoLayout5(int empresa, int carregamento)
{
    if (!Impressoes().ImprimeMapaCarregamentoLayout5)
        Indisponivel("ImprimeMapaCarregamentoLayout5");
    Impressoes().ImprimeMapaCarregamentoLayout5(empresa, carregamento);
}

void ImprimeMapaSeparacaoCarregamentos(const QString &carregamentos, const QString &pedidos)
{
    if (!Impressoes().ImprimeMapaSeparacao)
        Indisponivel("ImprimeMapaSeparacao");
    Impressoes().ImprimeMapaSeparacao(carregamentos, pedidos);
}

void RegistrarImpressoesTransporte(const TImpressoesTransporte &impressoes)
{
    TImpressoesTransporte &r = Impressoes();
    if (impressoes.AbreRomaneioCarregamento)
        r.AbreRomaneioCarregamento = impressoes.AbreRomaneioCarregamento;
    if (impressoes.ImprimeMapaCarregamentoLayout5)
        r.ImprimeMapaCarregamentoLayout5 = impressoes.ImprimeMapaCarregamentoLayout5;
    if (impressoes.ImprimeMapaSeparacao)
        r.ImprimeMapaSeparacao = impressoes.ImprimeMapaSeparacao;
}

void LimpaImpressoesTransporte()
{
    Impressoes() = TImpressoesTransporte();
}
