/*
 * Keeps a registry of reports drawn in the preview for addresses built by the server.
 * LeEnderecoLeitor splits such an address into a report name and its pairs, and
 * DesenhaRelatorioLeitor looks the name up, translates the pairs and hands them to
 * GeraRelatorioPrograma. Registering and searching both go through NomeRelatorioPrograma, so case,
 * folder and extension make no difference.
 */
#include "core/printing/RelatorioLeitor.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

struct TRelatorioLeitorRegistrado
{
    std::shared_ptr<const TRelatorioPrograma> Projeto;
    TTraducaoLeitor Traducao;
};

QHash<QString, TRelatorioLeitorRegistrado> &RegistroLeitor()
{
    static QHash<QString, TRelatorioLeitorRegistrado> registro;
    return registro;
}

} // namespace

void RegistrarRelatorioLeitor(const QString &nome,
                              std::shared_ptr<const TRelatorioPrograma> projeto,
                              TTraducaoLeitor traducao)
{
    const QString chave = NomeRelatorioPrograma(nome);
    if (!projeto)
        RegistroLeitor().remove(chave);
    else
        RegistroLeitor().insert(chave, {std::move(projeto), std::move(traducao)});
}

bool RelatorioLeitorRegistrado(const QString &nome)
{
    return RegistroLeitor().contains(NomeRelatorioPrograma(nome));
}

QStringList RelatoriosLeitorRegistrados()
{
    QStringList nomes = RegistroLeitor().keys();
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

bool LeEnderecoLeitor(const QString &endereco, QString &relatorio, QStringList &pecas)
{
    relatorio.clear();
    pecas.clear();
    // Strict parsing turns down a malformed address instead of repairing it; the outputs are
    // already empty by then.
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QUrlQuery consulta(url);
    for (const auto &par : consulta.queryItems(QUrl::FullyDecoded)) {
        // The first non-blank "relatorio" wins and a later one stays among the pairs:
        // "?relatorio=a&X=1&relatorio=b" gives "a" with "X=1" and "relatorio=b".
        if (par.first == QLatin1String("relatorio") && relatorio.isEmpty())
            relatorio = par.second.trimmed();
        else
            pecas << par.first + QLatin1Char('=') + par.second;
    }
    return !relatorio.isEmpty();
}

bool DesenhaRelatorioLeitor(const QString &relatorio, const QStringList &pecas)
{
    // The entry is read in place, so the registry must not change until the drawing ends.
    const auto registro = RegistroLeitor().constFind(NomeRelatorioPrograma(relatorio));
    if (registro == RegistroLeitor().constEnd())
        return false;
    const QStringList traduzidas = registro->Traducao ? registro->Traducao(pecas) : pecas;
    return GeraRelatorioPrograma(relatorio, *registro->Projeto, traduzidas, QStringLiteral("VIS"));
}
