/*
 * Builds the request that voids a range of numbers and reads the authority's answer to it. The
 * request side composes the Id from the fields, writes each group through the tag generator,
 * collects problems as alerts while still finishing the text, and appends the signature block
 * last. The answer side depends on the reader's current group: ExtrairGrupo selects one and the
 * LerCampo calls after it look inside, so the order of extractions decides which element a value
 * comes from.
 */
#include "documents/cte/model/InutCTe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/cte/fiscteConversaoCTe.h"

namespace fiscte {

namespace {

// Pads to a minimum width and never cuts: 57 with 9 digits gives 000000057, while 1234 with 3
// digits stays 1234 and lengthens the Id.
QString Zeros(qint64 valor, int digitos)
{
    return QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0'));
}

// Whether the text declares a DTD or an entity: the tag reader does not parse, so such an
// answer is refused here, as the parser refuses it elsewhere.
bool DeclaraDtd(const QString &texto)
{
    return texto.contains(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive) ||
           texto.contains(QStringLiteral("<!ENTITY"), Qt::CaseInsensitive);
}

} // namespace

bool TinutCTe::GerarXml()
{
    // Punctuation is dropped once and the same cleaned value serves the Id, the CNPJ field and its
    // check, so the three cannot disagree. With cUF 35, mod 57, serie 1 and range 10 to 12, the Id
    // is ID35, the CNPJ, 57, 001, 000000010 and 000000012: 41 characters for a 14-character CNPJ.
    const QString cnpj = LetrasEDigitosMaiusculos(CNPJ);
    Id = QStringLiteral("ID") + Zeros(cUF, 2) + cnpj + Zeros(mod, 2) + Zeros(serie, 3) +
         Zeros(nCTIni, 9) + Zeros(nCTFin, 9);
    // Safe to repeat: 2024 becomes 24, and a second call finds 24 and leaves it alone.
    if (ano > 2000)
        ano -= 2000;

    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.EscreverGrupo(QStringLiteral("inutCTe xmlns=\"") + NamespaceCTe() +
                          QStringLiteral("\" versao=\"") + EscapaTextoXml(versao) + u'"');
    Gerador.EscreverGrupo(QStringLiteral("infInut Id=\"") + EscapaTextoXml(Id) + u'"');
    // The parts other than the CNPJ take at least 27 characters, so an 11-character value gives 38
    // and raises the alert, as does an empty one. The test has to follow the clearing of the alert
    // list.
    if (Id.size() < 39)
        Gerador.AdicionarAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QString(),
                                QStringLiteral("ID de inutilização inválido"));

    const auto texto = [this](const char *id, const char *tag, int min, int max,
                              const QString &valor, const QString &descricao) {
        Gerador.EscreverCampo(TTipoCampoXml::ctTexto, QString::fromLatin1(id),
                              QString::fromLatin1(tag), min, max, 1, Variant(valor), descricao);
    };
    const auto inteiro = [this](const char *id, const char *tag, int min, int max, int valor,
                                const QString &descricao) {
        Gerador.EscreverCampo(TTipoCampoXml::ctInteiro, QString::fromLatin1(id),
                              QString::fromLatin1(tag), min, max, 1, Variant(valor), descricao);
    };

    texto("DP05", "tpAmb", 1, 1, TipoAmbienteToStr(tpAmb),
          QStringLiteral("Identificação do Ambiente"));
    texto("DP06", "xServ", 10, 10, QStringLiteral("INUTILIZAR"), QString());
    inteiro("DP07", "cUF", 2, 2, cUF, QStringLiteral("Código IBGE da UF"));
    // The two-digit limit cannot tell whether the code belongs to a state, hence this separate
    // check. The field is already written by then, so the text stays complete.
    if (!VerificarCodigoUF(cUF))
        Gerador.AdicionarAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"),
                                QStringLiteral("Código IBGE da UF"),
                                QStringLiteral("Conteúdo inválido"));
    inteiro("DP08", "ano", 2, 2, ano, QStringLiteral("Ano"));
    texto("DP09", "CNPJ", 14, 14, cnpj, QStringLiteral("CNPJ(MF)"));
    // The CNPJ as written: a punctuated one is the same CNPJ.
    if (!VerificarCNPJDFe(cnpj))
        Gerador.AdicionarAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"),
                                QStringLiteral("CNPJ(MF)"), QStringLiteral("Conteúdo inválido"));
    inteiro("DP10", "mod", 2, 2, mod, QStringLiteral("Modelo do Documento Fiscal"));
    inteiro("DP11", "serie", 1, 3, serie, QStringLiteral("Série do Documento Fiscal"));
    inteiro("DP12", "nCTIni", 1, 9, nCTIni, QStringLiteral("Numero inicial"));
    inteiro("DP13", "nCTFin", 1, 9, nCTFin, QStringLiteral("Numero final"));
    // Equal bounds are accepted: 10 to 10 voids a single number.
    if (nCTFin < nCTIni)
        Gerador.AdicionarAlerta(QStringLiteral("DP13"), QStringLiteral("nCTFin"),
                                QStringLiteral("Numero final"),
                                QStringLiteral("O numero final não pode ser menor que o inicial"));
    // Accents, blank runs and line breaks (as ";") here; the markup characters are escaped by
    // the field writer, once.
    texto("CP14", "xJust", 15, 255,
          FiltraTextoXml(xJust, true, true, false, true, QStringLiteral(";")),
          QStringLiteral("Justificativa"));
    Gerador.EscreverGrupo(QStringLiteral("/infInut"));

    // The signature is a sibling of infInut, not part of it, so it is written after that group
    // closes. Indentation is copied to keep both pieces alike. Its alerts stay in its own
    // generator and do not affect the result returned below.
    if (!Signature.URI.isEmpty()) {
        Signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        Signature.GerarXml();
        Gerador.EscreverTexto(Signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.EscreverGrupo(QStringLiteral("/inutCTe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetInutCTe::LerXml()
{
    try {
        // Tested before any field is assigned, which is what leaves the object unchanged on
        // refusal.
        if (DeclaraDtd(Leitor.Arquivo))
            return false;
        const QString retorno = QStringLiteral("retInutCTe");
        const QString inf = QStringLiteral("infInut");
        const bool resposta = !Leitor.ExtrairGrupo(1, retorno).isEmpty();
        if (!resposta && Leitor.ExtrairGrupo(1, inf).isEmpty())
            return false;

        // An answer wrapped with its request: the request's Id.
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("inutCTe")).isEmpty())
            Id = Leitor.LerAtributo(QStringLiteral("Id=")).AsString();

        // Looking for inutCTe may have moved the reader to the request, so the answer is selected
        // again; otherwise tpAmb and cUF could come from the wrong element. A bare infInut is read
        // the same way, with versao left empty.
        Leitor.ExtrairGrupo(1, resposta ? retorno : inf);
        versao =
            resposta ? Leitor.LerAtributo(QStringLiteral("versao"), retorno).AsString() : QString();
        bool ok = false;
        tpAmb = ConverteStrParaTipoAmbiente(
            ok, Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("tpAmb")).AsString());
        verAplic = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("verAplic")).AsString();
        cStat = Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cStat")).AsInteger();
        xMotivo = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMotivo")).AsString();
        cUF = Leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cUF")).AsInteger();
        // For another status these fields are not cleared but keep what they held, so check cStat
        // before using them on a reused object.
        if (cStat == 102) {
            const auto inteiro = [this](const char *tag) {
                return Leitor.LerCampo(TTipoCampoXml::ctInteiro, QString::fromLatin1(tag))
                    .AsInteger();
            };
            ano = inteiro("ano");
            CNPJ = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("CNPJ")).AsString();
            mod = inteiro("mod");
            serie = inteiro("serie");
            nCTIni = inteiro("nCTIni");
            nCTFin = inteiro("nCTFin");
            dhRecbto =
                Leitor.LerCampo(TTipoCampoXml::ctDataHora, QStringLiteral("dhRecbto")).AsDateTime();
            nProt = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("nProt")).AsString();
        }
        // The first infInut of the text: in a wrapped answer, the request's justification.
        Leitor.ExtrairGrupo(1, inf);
        xJust = Leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xJust")).AsString();
        // True means the answer was read, not that the voiding was accepted; cStat tells that.
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace fiscte
