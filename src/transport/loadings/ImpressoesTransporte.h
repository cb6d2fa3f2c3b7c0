#pragma once

#include <QString>

#include <functional>

// The printouts the loading screens start, written by the printing library (a later one), which
// fills them from its start-up registration. One not registered raises
// "Função ainda não disponível: " + its name.
struct TImpressoesTransporte
{
    // The delivery manifest screen opened with the loading in its loading edit.
    std::function<void(int carregamento)> AbreRomaneioCarregamento;
    // The graphic loading map (layout 5) of the loading, in preview, with its item summary.
    std::function<void(int empresa, int carregamento)> ImprimeMapaCarregamentoLayout5;
    // The separation map of a loading or a comma list of loadings in the company's layout,
    // optionally of the orders listed ("(7)"), with the loadings and orders marked as mapped.
    std::function<void(const QString &carregamentos, const QString &pedidos)> ImprimeMapaSeparacao;
};

void AbreRomaneioCarregamento(int carregamento);
void ImprimeMapaCarregamentoLayout5(int empresa, int carregamento);
// The registered ImprimeMapaSeparacao (its name in the refusal when none is).
void ImprimeMapaSeparacaoCarregamentos(const QString &carregamentos, const QString &pedidos);
// Sets the slots given in `impressoes`; the others stay as they were.
void RegistrarImpressoesTransporte(const TImpressoesTransporte &impressoes);
// Empties every slot (tests).
void LimpaImpressoesTransporte();
