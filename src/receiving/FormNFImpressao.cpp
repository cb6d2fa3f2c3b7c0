// TFormNF: "&Imprimir", the current entry as the page report "NotaFiscal.RAV" or as a draft on a
// dot-matrix printer.
#include "receiving/FormNF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ImpressaoEntrada.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/FormEscolheImpr.h"

#include <QApplication>

void TFormNF::tbImprimirClick(QObject *)
{
    tipoImpressora_ = EscolheTipoImpressora(tipoImpressora_, this);
    tbImprimir->SetEnabled(false);
    QApplication::processEvents();
    try {
        if (tipoImpressora_ == QLatin1String("MATRICIAL"))
            ImprimeNotaMatricial();
        else
            ImprimeNotaRave();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        tbImprimir->SetEnabled(true);
        MostraMensagemFalha(e);
        return;
    }
    tbImprimir->SetEnabled(true);
}

void TFormNF::ImprimeNotaRave()
{
    if (!QueryNF->Active() || QueryNF->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    const TParametrosNotaEntrada p =
        ParametrosNotaEntrada(CampoNF("nfempparcod").AsInteger(), CampoNF("nfparcod").AsInteger(),
                              CampoNF("nftipofrete").AsString(), CampoNF("nfopnfcod").AsInteger(),
                              CampoNF("nfcadusuparcod").AsInteger());
    TDMImpressao relatorio;
    relatorio.ExecutarProjetoRave(ProjetoNotaEntrada, p.Nomes, p.Valores,
                                  {{QStringLiteral("RvQNF"), QueryNF},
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
    const QString login =
        RetornaValorSQL(QStringLiteral("select usulogin from usu where usufunparcod=:0"),
                        Sessao.CodigoUsuario)
            .AsString()
            .trimmed()
            .toUpper();
    Variant saida;
    EscolheImpressora(QString(), login + QStringLiteral(",n prepare a impressora:"), saida);
    if (!saida.IsArray() || saida.ArrayLength() == 0 || saida[0].AsString().trimmed().isEmpty())
        return;
    TAguardeEscopo aguarde(1);
    const bool temNota = QueryNF->Active() && !QueryNF->IsEmpty();
    const TChaveNotaPV chave{temNota ? CampoNF("nfnum").AsInteger() : 0,
                             temNota ? CampoNF("nfserie").AsString() : QString(),
                             temNota ? CampoNF("nfparcod").AsInteger() : 0,
                             temNota ? CampoNF("nfempparcod").AsInteger() : 0};
    if (!temNota || !ExisteRegistroSQL(MontaSQLImpressaoMatricial() + QStringLiteral(" Limit 1;"),
                                       ParametrosImpressaoMatricial(chave.Empresa, chave.Parceiro,
                                                                    chave.Serie, chave.Numero))) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    // The draft's layout reads the entry by its key; the count is shown, no authorization
    // copies are printed.
    ImprimeRascunhoNF({chave}, saida[0].AsString(), true, false);
}
