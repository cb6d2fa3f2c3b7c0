// The pieces the NF-e and CT-e writers share.

#include "documents/nfe/xml/writer/EscritaDFe.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisValidador.h"

#include <unordered_map>

namespace TagsNFe {

namespace {

// The texts of a table row, made once: the tables are static, and a note of many items writes
// each row again for every item. Keyed by the row's literals (a row copied to change its type
// keeps them). Only read and filled by a generation, under MutexGeracaoDFe.
struct TTextosTag
{
    QString id;
    QString tag;
    QString descricao;
};

// Compared by address, not by characters: the defaulted == on const char pointers tests the
// pointers. Equal texts at two addresses get two entries with the same strings. The literals must
// live as long as the map.
struct TChaveTextosTag
{
    const char *id;
    const char *tag;
    const char *descricao;
    bool operator==(const TChaveTextosTag &) const = default;
};

struct THashTextosTag
{
    // The shifts keep the fields apart: without them, one pointer in both id and tag would cancel
    // out (h ^ h = 0), and swapped pointers would collide.
    std::size_t operator()(const TChaveTextosTag &c) const noexcept
    {
        const std::hash<const void *> h;
        return h(c.id) ^ (h(c.tag) << 1) ^ (h(c.descricao) << 2);
    }
};

const TTextosTag &TextosDaTag(const TTag &t)
{
    // References to elements of an unordered_map survive a rehash, so the returned reference stays
    // good while later rows are added. Nothing here locks; the caller must hold the mutex.
    static std::unordered_map<TChaveTextosTag, TTextosTag, THashTextosTag> textos;
    const TChaveTextosTag chave{t.id, t.tag, t.descricao};
    auto it = textos.find(chave);
    if (it == textos.end())
        it = textos
                 .emplace(chave, TTextosTag{QString::fromLatin1(t.id), QString::fromLatin1(t.tag),
                                            QString::fromUtf8(t.descricao)})
                 .first;
    return it->second;
}

} // namespace

// Type and maximum come as arguments because a writer may replace those of the row, as
// TNFeXmlWriter::No does for rates; minimum, texts and the limpar flag still come from the row.
std::unique_ptr<TFisXmlNode> NoDaTag(TFisXmlWriter &w, const TTag &t, TTipoCampoXml tipo, int max,
                                     const Variant &valor, TOcorrencia ocorrencia)
{
    const TTextosTag &textos = TextosDaTag(t);
    return w.AddNode(tipo, textos.id, textos.tag, t.min, max, int(ocorrencia), valor,
                     textos.descricao, t.limpar);
}

QString FalhaDaVerificacao(TVerificacao verificacao, const Variant &valor)
{
    const QString invalido = QStringLiteral("Conteúdo inválido");
    const QString texto = VarToStr(valor);
    const QString aparado = texto.trimmed();
    switch (verificacao) {
    case TVerificacao::Nenhuma:
    case TVerificacao::ModeloNFref:
        return {};
    case TVerificacao::CodigoUF:
        return VerificarCodigoUF(valor.AsInteger()) ? QString() : invalido;
    case TVerificacao::CodigoMunicipio:
        return VerificarCodigoMunicipio(valor.AsInteger()) ? QString() : invalido;
    case TVerificacao::SiglaUF:
        return VerificarSiglaUF(texto) ? QString() : invalido;
    case TVerificacao::SiglaUFOpcional:
        // The || binds tighter than the ?:, so a blank value passes without reaching the check.
        // SiglaUF above has no such exemption.
        return aparado.isEmpty() || VerificarSiglaUF(texto) ? QString() : invalido;
    case TVerificacao::CodigoPais:
        // This check reports failure as -1 instead of false, hence the reversed branches.
        return VerificarCodigoPais(valor.AsInteger()) == -1 ? invalido : QString();
    case TVerificacao::AnoMes:
        return VerificarAnoMes(texto) ? QString() : QStringLiteral("Periodo inválido");
    case TVerificacao::ChaveAcesso:
        return VerificarChaveAcesso(texto) ? QString() : invalido;
    case TVerificacao::NVE:
        return VerificarCodigoNVE(texto) ? QString() : invalido;
    case TVerificacao::Drawback:
        return aparado.isEmpty() || VerificarNumeroDrawback(texto) ? QString() : invalido;
    case TVerificacao::NumeroRE:
        return VerificarNumeroRE(texto) ? QString() : invalido;
    case TVerificacao::RECOPI:
        return aparado.isEmpty() || VerificarNumeroRECOPI(texto) ? QString() : invalido;
    case TVerificacao::GTIN:
        // ValidarGTIN returns the alert text itself, so its result goes out unchanged. The
        // exemption is case-sensitive: "sem gtin" is still validated.
        return aparado.isEmpty() || aparado == u"SEM GTIN" ? QString() : ValidarGTIN(aparado);
    }
    // Reached only by a value outside the enumerators, which counts as passing.
    return {};
}

void AlertarTag(TFisXmlWriter &w, const TTag &t, const QString &mensagem)
{
    w.AddAlerta(QString::fromLatin1(t.id), QString::fromLatin1(t.tag),
                QString::fromUtf8(t.descricao), mensagem);
}

void AlertarOcorrencias(TFisXmlWriter &w, const QString &id, const QString &tag,
                        const QString &maximo, const QString &descricao)
{
    w.AddAlerta(id, tag, descricao,
                QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") +
                    maximo);
}

} // namespace TagsNFe

void NormatizarMunicipio(int &cMun, QString &xMun, QString &uf, int cPais, bool normatizar,
                         const QString &pasta)
{
    if (cPais == 0)
        cPais = 1058;
    if (cPais != 1058) {
        // Overwrites whatever the caller passed, even with normatizar false.
        cMun = 9999999;
        xMun = QStringLiteral("EXTERIOR");
        uf = QStringLiteral("EX");
    }
    if (!normatizar)
        return;
    // An address abroad takes neither branch, since by now its code is 9999999 and its name is
    // filled. A code of 0 with an empty name goes to the lookup by name, not to the one by code.
    if (cMun == 0 && xMun != u"EXTERIOR") {
        cMun = ObterCodigoIBGEPorMunicipio(xMun, uf, pasta);
    } else if (xMun.isEmpty() && cMun != 9999999) {
        ObterMunicipioPorCodigoIBGE(cMun, xMun, pasta, true, uf);
    }
}

std::recursive_mutex &MutexGeracaoDFe()
{
    // A function-local static is initialised once even when several threads arrive first together.
    static std::recursive_mutex m;
    return m;
}
