#pragma once

// Municipality lookup on the IBGE table: the table compiled into the program (the IBGE file
// fetched by scripts/install-deps, plus our supplement of municipalities created after it),
// cached in a folder as "VUVeVADE.txt" (seven-digit code, name, state; UTF-8, tab-separated).

#include <QHash>
#include <QList>
#include <QString>

struct TFisMunicipio
{
    int Codigo = 0;
    QString Nome;
    QString UF;
};

class TFisIBGE
{
public:
    // Sets the cache folder; the table is (re)loaded from its cache file when present, else
    // from the compiled table, which is then written there. Raises Exception when the folder
    // cannot be used.
    void PrepararCache(const QString &pasta);
    QString ArquivoCache() const { return arquivoCache_; }

    QList<TFisMunicipio> BuscarPorCodigo(int codigo) const;
    // Name compared without regard to case or accents; uf empty matches any state.
    QList<TFisMunicipio> BuscarPorNome(const QString &nome, const QString &uf) const;
    int Count() const { return int(municipios_.size()); }

    static QString NomeArquivoCache() { return QStringLiteral("VUVeVADE.txt"); }

private:
    void CarregaCompilada();
    bool CarregaCache();
    void GravaCache() const;

    QString arquivoCache_;
    QList<TFisMunicipio> municipios_;
    QHash<int, qsizetype> porCodigo_;
};

// The shared lookup object of the process.
TFisIBGE &LookupIBGE();
