// TFormNF: "&Imprimir", the current entry as the page report "NotaFiscal.RAV" or as a draft on a
// dot-matrix printer (the pieces both entry screens share are in ImpressaoEntrada).
#include "receiving/FormNF.h"

#include "receiving/ImpressaoEntrada.h"

void TFormNF::tbImprimirClick(QObject *)
{
    ImprimeEntrada(
        this, tipoImpressora_, tbImprimir, [this] { ImprimeNotaRave(); },
        [this] { ImprimeNotaMatricial(); });
}

void TFormNF::ImprimeNotaRave()
{
    ImprimeRelatorioEntrada(*QueryNF, {{QStringLiteral("RvQNF"), QueryNF},
                                       {QStringLiteral("RvQNFI"), QueryNFI},
                                       {QStringLiteral("RvQNFPG"), QFaturas},
                                       {QStringLiteral("RvQNFOD"), QueryNFOD}});
}

QString TFormNF::MontaSQLImpressaoMatricial() const
{
    return SQLImpressaoMatricialEntrada();
}

void TFormNF::ImprimeNotaMatricial()
{
    ImprimeRascunhoEntrada(*QueryNF, MontaSQLImpressaoMatricial());
}
