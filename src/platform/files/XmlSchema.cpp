/*
 * Validates libxml2 documents against XML Schema files, compiling a schema on first use and
 * reusing it afterwards. Registering a folder and validating both begin by installing a loader
 * that answers libxml2's file requests from the registered folders. Validation then finds or
 * compiles the schema and collects the errors in a list through a callback. The folder list and
 * the two schema maps are shared between threads under one mutex. A folder has to be registered
 * before a schema in it is first compiled.
 */
#include "platform/files/XmlSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>
#include <map>
#include <mutex>
#include <set>

namespace {

// Guards the folder list, both schema maps and the names already registered. It is not recursive,
// so nothing may call Permitido while holding it.
std::mutex &Trava()
{
    static std::mutex m;
    return m;
}

QStringList &Pastas()
{
    static QStringList pastas;
    return pastas;
}

struct TSchemaCompilado
{
    xmlSchemaPtr schema = nullptr;
};

// The compiled schemas, freed at shut-down.
struct TCacheSchemas : std::map<QString, TSchemaCompilado>
{
    // PorNomeDado holds the same pointers without owning them, so they are freed from this map
    // alone.
    ~TCacheSchemas()
    {
        for (auto &[arquivo, compilado] : *this)
            xmlSchemaFree(compilado.schema);
    }
};

TCacheSchemas &Compilados()
{
    static TCacheSchemas compilados;
    return compilados;
}

xmlExternalEntityLoader &CarregadorOriginal()
{
    static xmlExternalEntityLoader original = nullptr;
    return original;
}

// The resolved local path of a URL or file name, empty for anything that is not a local file.
QString CaminhoLocal(const char *url)
{
    if (!url)
        return QString();
    const QString texto = QString::fromUtf8(url);
    const QUrl u(texto);
    QString caminho;
    // A Windows path such as "C:/x.xsd" parses as a URL with the one-letter scheme "c", so it is
    // taken as a plain file name.
    if (u.isLocalFile())
        caminho = u.toLocalFile();
    else if (u.scheme().isEmpty() || (u.scheme().size() == 1 && texto.at(1) == u':'))
        caminho = texto;
    else
        return QString(); // http, https, ftp …: never fetched
    // The canonical path has links and ".." resolved, so Permitido judges where the file really
    // lies; a missing file gives an empty path, which it refuses.
    const QFileInfo info(caminho);
    return info.exists() ? info.canonicalFilePath() : QString();
}

bool Permitido(const QString &caminho)
{
    if (caminho.isEmpty())
        return false;
    std::lock_guard<std::mutex> trava(Trava());
    for (const QString &pasta : Pastas()) {
        // The added slash keeps "/a/xsd2/t.xsd" from passing for the folder "/a/xsd".
        if (caminho.startsWith(pasta + u'/'))
            return true;
    }
    return false;
}

xmlParserInputPtr CarregadorSeguro(const char *url, const char *id, xmlParserCtxtPtr ctxt)
{
    Q_UNUSED(id);
    const QString caminho = CaminhoLocal(url);
    if (!Permitido(caminho))
        return nullptr; // libxml2 reports the file as not loaded

    return xmlNewInputFromFile(ctxt, caminho.toUtf8().constData());
}

void InstalaCarregador()
{
    static std::once_flag once;
    // The loader is global to libxml2, so from here on it also answers parses that have nothing to
    // do with schemas.
    std::call_once(once, [] {
        InicializaLibXml2();
        CarregadorOriginal() = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(CarregadorSeguro);
    });
}

void ColetaErro(void *dados, xmlError *erro)
{
    if (!erro || erro->level < XML_ERR_ERROR)
        return;
    auto *lista = static_cast<QList<TErroSchemaXml> *>(dados);
    TErroSchemaXml e;
    e.Linha = erro->line;
    if (erro->node) {
        auto *no = static_cast<xmlNodePtr>(erro->node);
        if (no->name)
            e.Elemento = QString::fromUtf8(reinterpret_cast<const char *>(no->name));
        // An error that carries no line takes the line of its node.
        if (e.Linha == 0)
            e.Linha = int(xmlGetLineNo(no));
    }
    e.Mensagem = QString::fromUtf8(erro->message ? erro->message : "").trimmed();
    lista->append(e);
}

// The name as the caller gave it, mapped to its compiled schema: a repeated validation resolves
// no path on disk.
std::map<QString, xmlSchemaPtr> &PorNomeDado()
{
    static std::map<QString, xmlSchemaPtr> porNome;
    return porNome;
}

xmlSchemaPtr Compila(const QString &arquivo)
{
    {
        std::lock_guard<std::mutex> trava(Trava());
        auto it = PorNomeDado().find(arquivo);
        if (it != PorNomeDado().end())
            return it->second;
    }
    const QFileInfo info(arquivo);
    const QString caminho = info.exists() ? info.canonicalFilePath() : arquivo;
    {
        std::lock_guard<std::mutex> trava(Trava());
        auto it = Compilados().find(caminho);
        if (it != Compilados().end()) {
            // Another spelling of the same path shares the schema and is found by name next time.
            PorNomeDado().emplace(arquivo, it->second.schema);
            return it->second.schema;
        }
    }
    if (!info.exists())
        throw EXmlError(QStringLiteral("Arquivo de schema não encontrado: %1").arg(arquivo),
                        EXmlError::TKind::Malformed);
    if (!Permitido(caminho))
        throw EXmlError(
            QStringLiteral("Arquivo de schema fora das pastas de schemas: %1").arg(caminho),
            EXmlError::TKind::Malformed);
    // Compiled without the lock: the parser calls CarregadorSeguro, which takes it in Permitido,
    // so holding it here would deadlock.
    QList<TErroSchemaXml> erros;
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(caminho.toUtf8().constData());
    xmlSchemaSetParserStructuredErrors(pctxt, ColetaErro, &erros);
    xmlSchemaPtr schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!schema) {
        throw EXmlError(QStringLiteral("Schema inválido \"%1\": %2")
                            .arg(caminho, erros.isEmpty() ? QStringLiteral("erro desconhecido")
                                                          : erros.first().Mensagem),
                        EXmlError::TKind::Malformed);
    }
    std::lock_guard<std::mutex> trava(Trava());
    // If another thread got here first, emplace keeps its schema; this one is freed and both
    // callers share the kept pointer.
    auto [it, novo] = Compilados().emplace(caminho, TSchemaCompilado{schema});
    if (!novo)
        xmlSchemaFree(schema); // compiled meanwhile by another thread
    PorNomeDado().emplace(arquivo, it->second.schema);
    return it->second.schema;
}

} // namespace

void RegistrarPastaSchemas(const QString &pasta)
{
    InstalaCarregador();
    static std::set<QString> jaRegistradas; // names as given, already resolved
    {
        std::lock_guard<std::mutex> trava(Trava());
        if (jaRegistradas.count(pasta) != 0)
            return;
    }
    const QFileInfo info(pasta);
    const QString caminho = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(pasta);
    std::lock_guard<std::mutex> trava(Trava());
    if (!Pastas().contains(caminho))
        Pastas().append(caminho);
    // A folder that does not exist yet is left out, so a later call resolves it again and adds its
    // canonical path.
    if (info.exists())
        jaRegistradas.insert(pasta);
}

QList<TErroSchemaXml> ValidarXmlSchema(xmlDoc *doc, const QString &arquivoSchema)
{
    InstalaCarregador();
    xmlSchemaPtr schema = Compila(arquivoSchema);
    QList<TErroSchemaXml> erros;
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctxt, ColetaErro, &erros);
    const int resultado = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaFreeValidCtxt(vctxt);
    // A failure that reported nothing must not look like a valid document, which is what an empty
    // list means.
    if (resultado != 0 && erros.isEmpty())
        erros.append({0, QString(), QStringLiteral("Documento não validado pelo schema.")});
    return erros;
}

QList<TErroSchemaXml> ValidarXmlSchema(const QString &xml, const QString &arquivoSchema)
{
    TXmlDocPtr doc = ParseXml(xml);
    return ValidarXmlSchema(doc.get(), arquivoSchema);
}

QString DescreverErrosSchema(const QList<TErroSchemaXml> &erros)
{
    QStringList linhas;
    // Elemento and Mensagem go in by one arg call, so a "%3" inside the element's name is not
    // replaced by the message.
    for (const auto &e : erros)
        linhas
            << QStringLiteral("Linha %1, elemento %2: %3").arg(e.Linha).arg(e.Elemento, e.Mensagem);
    return linhas.join(u'\n');
}
