/*
 * Keeps the municipality table in memory as a list plus a hash from code to list position, and
 * answers searches from it. PrepararCache has to run first, as the table is empty until then; it
 * takes the table from the cache file or, failing that, from the compiled resources, which it then
 * writes to the cache. The searches only read what it loaded.
 */
#include "documents/core/fis/FisIBGE.h"

#include "documents/core/FisConversao.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Decomposition splits a letter from its accent, and dropping the marks leaves the letter: "São"
// gives "SAO".
QString SemAcentos(const QString &s)
{
    QString r = s.normalized(QString::NormalizationForm_D);
    r.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return r.toUpper().trimmed();
}

QStringList Linhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler a tabela de municípios \"%1\": %2")
                            .arg(arquivo, f.errorString()));
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void TFisIBGE::CarregaCompilada()
{
    municipios_.clear();
    porCodigo_.clear();
    // IBGE file: state code, state name, five-digit code, name; repeated lines are read once.
    // Supplement: seven-digit code, name; lines starting with "#" are comments.
    auto adiciona = [this](int codigo, const QString &nome) {
        // The first entry for a code wins, so the supplement cannot override the IBGE file. Text
        // that is not a number arrives as 0 and is dropped.
        if (codigo <= 0 || nome.isEmpty() || porCodigo_.contains(codigo))
            return;
        // The size is the position the new item is about to take, so this must come before the
        // append.
        porCodigo_.insert(codigo, municipios_.size());
        // The first two of the seven digits are the state: 3550308 / 100000 gives 35.
        municipios_.append({codigo, nome, ConverteCodigoUFParaSigla(codigo / 100000)});
    };
    for (const QString &linha : Linhas(QStringLiteral(":/ibge/dadosOriginais.txt"))) {
        const QStringList c = linha.trimmed().split(u'\t');
        // The codes are joined as text to keep the zeros of the second: "35" and "00105" give
        // 3500105.
        if (c.size() >= 4)
            adiciona((c[0].trimmed() + c[2].trimmed()).toInt(), c[3].trimmed());
    }
    for (const QString &linha : Linhas(QStringLiteral(":/ibge/municipios-suplemento.txt"))) {
        if (linha.startsWith(u'#'))
            continue;
        const QStringList c = linha.trimmed().split(u'\t');
        if (c.size() >= 2)
            adiciona(c[0].trimmed().toInt(), c[1].trimmed());
    }
}

bool TFisIBGE::CarregaCache()
{
    QFile f(arquivoCache_);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    // Reading into locals leaves the current table untouched when the cache is refused halfway.
    QList<TFisMunicipio> lidos;
    QHash<int, qsizetype> indice;
    for (const QString &linha : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList c = linha.trimmed().split(u'\t');
        if (c.size() < 3 || c[0].toInt() <= 0)
            return false; // a damaged cache is rebuilt from the compiled table
        indice.insert(c[0].toInt(), lidos.size());
        lidos.append({c[0].toInt(), c[1], c[2]});
    }
    if (lidos.isEmpty())
        return false;
    municipios_ = lidos;
    porCodigo_ = indice;
    return true;
}

void TFisIBGE::GravaCache() const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous cache in
    // place.
    QSaveFile f(arquivoCache_);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o cache de municípios \"%1\": %2")
                            .arg(arquivoCache_, f.errorString()));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    for (const auto &m : municipios_)
        out << m.Codigo << '\t' << m.Nome << '\t' << m.UF << '\n';
    // The stream has its own buffer, which must reach the file before the commit.
    out.flush();
    if (!f.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o cache de municípios \"%1\": %2")
                            .arg(arquivoCache_, f.errorString()));
}

void TFisIBGE::PrepararCache(const QString &pasta)
{
    const QString arquivo = QDir(pasta).filePath(NomeArquivoCache());
    if (arquivo == arquivoCache_ && !municipios_.isEmpty())
        return;
    // The folder takes effect only once its cache is read or written.
    const QString anterior = arquivoCache_;
    arquivoCache_ = arquivo;
    try {
        if (CarregaCache())
            return;
        CarregaCompilada();
        if (!QDir().mkpath(pasta))
            throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
        GravaCache();
    } catch (...) {
        // With the old path back, a later call for the same folder tries again instead of
        // returning early.
        arquivoCache_ = anterior;
        throw;
    }
}

QList<TFisMunicipio> TFisIBGE::BuscarPorCodigo(int codigo) const
{
    const auto it = porCodigo_.constFind(codigo);
    if (it == porCodigo_.constEnd())
        return {};
    // The stored position holds because list and hash are always rebuilt together.
    return {municipios_.at(*it)};
}

// Scans the whole table and returns every match, so with no state given, towns sharing a name all
// come back.
QList<TFisMunicipio> TFisIBGE::BuscarPorNome(const QString &nome, const QString &uf) const
{
    QList<TFisMunicipio> r;
    const QString procurado = SemAcentos(nome);
    for (const auto &m : municipios_) {
        if ((uf.isEmpty() || m.UF.compare(uf.trimmed(), Qt::CaseInsensitive) == 0) &&
            SemAcentos(m.Nome) == procurado)
            r.append(m);
    }
    return r;
}

TFisIBGE &LookupIBGE()
{
    static TFisIBGE lookup;
    return lookup;
}
