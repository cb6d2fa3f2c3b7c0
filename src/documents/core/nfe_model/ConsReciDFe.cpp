/*
 * Asks for the result of a batch by its receipt number and reads the answer. SufixoTag completes
 * the element names, as in consReciNFe or protCTe, so both document types share the code. The
 * reply is read by successive extractions from Leitor: first the retConsReci group with the header
 * fields, then, for status 104, one prot group at a time with its infProt. LerCampo is called with
 * the same names at both levels, so the order of extractions and reads matters.
 */
#include "documents/core/nfe_model/ConsReciDFe.h"

#include "documents/core/FisConversao.h"

TConsReciDFe::TConsReciDFe(const QString &versao_, const QString &xmlns_, const QString &sufixoTag)
    : versao(versao_), xmlns(xmlns_), SufixoTag(sufixoTag)
{
}

bool TConsReciDFe::GerarXml()
{
    // The generator is a member and outlives the call. Without clearing both, a second call would
    // add to the earlier text, and old alerts would still make the result false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.EscreverGrupo(QStringLiteral("consReci") + SufixoTag + u' ' + xmlns +
                          QStringLiteral(" versao=\"") + versao + u'"');
    Gerador.EscreverCampo(TTipoCampoXml::ctTexto, QStringLiteral("BP03"), QStringLiteral("tpAmb"),
                          1, 1, 1, Variant(TipoAmbienteToStr(tpAmb)),
                          QStringLiteral("Identificação do Ambiente"));
    Gerador.EscreverCampo(TTipoCampoXml::ctDigitos, QStringLiteral("BP04"), QStringLiteral("nRec"),
                          15, 15, 1, Variant(nRec), QStringLiteral("Numero do recibo"));
    Gerador.EscreverGrupo(QStringLiteral("/consReci") + SufixoTag);
    return Gerador.ListaDeAlertas.isEmpty();
}

namespace {

// Whether the text holds "<!DOCTYPE" or "<!ENTITY" (in any case). It looks only where a "!"
// stands (a fast search: a reply rarely holds one), not at every character of a long reply.
bool DeclaraDtd(const QString &texto)
{
    const QStringView v(texto);
    // Each "!" is judged by its neighbours: in "<!doctype x>" p is 1, the character before is "<"
    // and the rest starts with DOCTYPE, case ignored. The "<!--" of a comment fails the second
    // test and the search goes on.
    for (qsizetype p = v.indexOf(u'!'); p >= 0; p = v.indexOf(u'!', p + 1)) {
        if (p == 0 || v[p - 1] != u'<')
            continue;
        const QStringView resto = v.sliced(p + 1);
        if (resto.startsWith(u"DOCTYPE", Qt::CaseInsensitive) ||
            resto.startsWith(u"ENTITY", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool TRetConsReciDFe::LerXml()
{
    // Emptied before anything can fail, so a false result does not leave the protocols of an
    // earlier reply behind.
    ProtDFe.Clear();
    try {
        // The tag reader does not parse: a reply that declares a DTD is refused here, as every
        // other reply is by the parser.
        if (DeclaraDtd(Leitor.Arquivo))
            return false;
        // Grupo starts again from the whole reply, because the same Leitor may have been left on a
        // group of the previous read.
        Leitor.Grupo = Leitor.Arquivo;
        const QString tagRet = QStringLiteral("retConsReci") + SufixoTag;
        if (Leitor.ExtrairGrupo(1, tagRet).isEmpty())
            return false;
        bool ok = false;
        versao = Leitor.LerAtributo(QStringLiteral("versao"), tagRet).AsString();
        tpAmb = ConverteStrParaTipoAmbiente(
            ok, Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("tpAmb")).AsString());
        verAplic = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("verAplic")).AsString();
        nRec = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("nRec")).AsString();
        cStat = Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cStat")).AsInteger();
        xMotivo = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMotivo")).AsString();
        cUF = Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cUF")).AsInteger();
        cMsg = Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cMsg")).AsInteger();
        xMsg = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMsg")).AsString();

        const QString tagProt = QStringLiteral("prot") + SufixoTag;
        // cStat is the reply's own status and does not change in the loop (the protocol's goes to
        // item->cStat). With 104 the loop ends at the first empty group; with another status it
        // does not start.
        for (int ocorrencia = 1; cStat == 104; ++ocorrencia) {
            const QString grupo = Leitor.ExtrairGrupo(1, tagProt, QString(), ocorrencia);
            if (grupo.isEmpty())
                break;
            TProtDFeCollectionItem *item = ProtDFe.New();
            item->XmlProt = grupo;
            // A protocol without infProt stays in the list with only XmlProt filled.
            if (Leitor.ExtrairGrupo(2, QStringLiteral("infProt")).isEmpty())
                continue;
            item->Id =
                Leitor.LerAtributo(QStringLiteral("Id="), QStringLiteral("infProt")).AsString();
            item->tpAmb = ConverteStrParaTipoAmbiente(
                ok, Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("tpAmb")).AsString());
            item->verAplic =
                Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("verAplic")).AsString();
            item->chDFe = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("ch") + SufixoTag)
                              .AsString();
            item->dhRecbto =
                Leitor.LerCampo(TTipoCampoXml::ctDataHora, QStringLiteral("dhRecbto")).AsDateTime();
            item->nProt =
                Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("nProt")).AsString();
            item->digVal =
                Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("digVal")).AsString();
            item->cStat =
                Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cStat")).AsInteger();
            item->xMotivo =
                Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMotivo")).AsString();
            item->cMsg =
                Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cMsg")).AsInteger();
            item->xMsg = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMsg")).AsString();
        }
        return true;
    } catch (const std::exception &) {
        // A value that cannot be converted ends the read here; fields and protocols stored before
        // it keep their new values.
        return false;
    }
}
