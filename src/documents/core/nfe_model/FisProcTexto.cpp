/*
 * Cuts and builds pieces of XML by plain text search, and finds one document's protocol in a batch
 * reply. TextoEntre is the base on which ElementoDaFonte and ChaveDoId rest. CarregaTexto fills a
 * TLeitor, which ProtocoloDoRecibo then walks, so the load must come first.
 */
#include "documents/core/nfe_model/FisProcTexto.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/TipoCampoXml.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

namespace fis_proc {

QString TextoEntre(const QString &texto, const QString &inicio, const QString &fim)
{
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return QString();
    // Searching for the end mark from here skips any earlier one, so the length below cannot be
    // negative.
    const qsizetype de = i + inicio.size();
    const qsizetype f = texto.indexOf(fim, de);
    return f < 0 ? QString() : texto.mid(de, f - de);
}

QString TrechoInclusivo(const QString &texto, const QString &inicio, const QString &fim)
{
    const qsizetype i = texto.indexOf(inicio);
    const qsizetype f = i < 0 ? -1 : texto.indexOf(fim, i + inicio.size());
    // For "x<NFe>a</NFe>" the start is 1 and the end mark is at 7, so 7 + 6 - 1 = 12 characters
    // are taken.
    return f < 0 ? QString() : texto.mid(i, f + fim.size() - i);
}

QString ElementoDaFonte(const QString &fonte, const QString &tag)
{
    // The mark includes the closing bracket, so a start tag with attributes is not found and the
    // element comes out empty.
    const QString inicio = u'<' + tag + u'>';
    const QString fim = QStringLiteral("</") + tag + u'>';
    return inicio + TextoEntre(fonte, inicio, fim) + fim;
}

QString ElementoComValor(const QString &tag, const QString &valor)
{
    return u'<' + tag + u'>' + EscapaTextoXml(valor) + QStringLiteral("</") + tag + u'>';
}

QString ChaveDoId(const QString &texto, const QString &prefixo)
{
    const QString chave =
        TextoEntre(texto, QStringLiteral("Id=\"") + prefixo, QStringLiteral("\""));
    // Single quotes are tried only when the double-quoted form gave nothing.
    return chave.isEmpty()
               ? TextoEntre(texto, QStringLiteral("Id='") + prefixo, QStringLiteral("'"))
               : chave;
}

bool CarregaTexto(const QString &arquivo, QString &texto, TLeitor *leitor)
{
    if (arquivo.isEmpty() || !QFile::exists(arquivo))
        return false;
    TLeitor proprio;
    // With the caller's reader the file stays loaded after the return; the local one is dropped.
    TLeitor &l = leitor ? *leitor : proprio;
    try {
        l.CarregarArquivo(arquivo);
    } catch (const EInOutError &) {
        // On failure texto keeps its former content. Exceptions of other types pass through to the
        // caller.
        return false;
    }
    texto = l.Arquivo;
    return true;
}

QString ProtocoloDoRecibo(TGerador &gerador, TLeitor &leitor, const QString &tagProt,
                          const QString &tagChave, const QString &chave, QString &nProt,
                          const QString &alertaTag)
{
    // Only the protocol of this document is attached: a batch reply holds one protocol per
    // document, and a number kept from an earlier use must never pick another's.
    for (int ocorrencia = 1;; ++ocorrencia) {
        // Occurrences count from 1, and an empty group ends the walk. The fields below are read
        // from the group extracted here, so this call must precede them.
        const QString grupo = leitor.ExtrairGrupo(1, tagProt, QString(), ocorrencia);
        if (grupo.isEmpty())
            break;
        // An empty key is ruled out first, since it would equal the key of a group that has none.
        const bool mesmo = !chave.isEmpty() &&
                           leitor.LerCampo(TTipoCampoXml::ctTexto, tagChave).AsString() == chave;
        if (mesmo) {
            nProt = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("nProt")).AsString();
            if (!nProt.trimmed().isEmpty()) {
                // Groups passed over have left alerts: when the third one matches, two are dropped
                // here.
                gerador.ListaDeAlertas.clear();
                return grupo;
            }
        }
        // Reached for another document's group and also for the right key without a number, after
        // which the walk goes on.
        gerador.AdicionarAlerta(QStringLiteral("XR01"), alertaTag,
                                QStringLiteral("Numero do protocolo"),
                                QStringLiteral("Nenhum valor informado"));
    }
    return QString();
}

} // namespace fis_proc
