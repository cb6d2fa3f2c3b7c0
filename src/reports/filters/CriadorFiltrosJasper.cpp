/*
 * Builds report filters from a definition in two steps, and later reads their values back.
 * CriarFiltros checks the names, then picks a filter class for each item by the item's class name
 * and stores the filters in filtros_. MontarControles empties the container and lets each stored
 * filter place its controls, so CriarFiltros has to run first or the panel ends up bare.
 * RetornarParametros walks the same list, which keeps parameters, controls and items in one order.
 */
#include "reports/filters/CriadorFiltrosJasper.h"

#include "platform/rtl/Exceptions.h"
#include "reports/filters/DadosRelatorioJasper.h"

#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace {

bool Identificador(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

} // namespace

TCriadorFiltrosJasper::TCriadorFiltrosJasper(QWidget *owner, QWidget *parent)
    : criador_(owner, parent)
{
}

TCriadorFiltrosJasper::~TCriadorFiltrosJasper() = default;

template <class T> TFiltroJasper *TCriadorFiltrosJasper::Adiciona(const TItemRelatorioJasper *item)
{
    // The filter receives the address of criador_, a member of this object, which is why the class
    // forbids copying: a copied object's filters would point at another object's factory.
    filtros_.push_back(std::make_unique<T>(&criador_, item));
    return filtros_.back().get();
}

TFiltroJasper *TCriadorFiltrosJasper::CriarFiltroValor(const TItemRelatorioJasper *item)
{
    return Adiciona<TFCampoValor>(item);
}

TFiltroJasper *TCriadorFiltrosJasper::CriarFiltroData(const TItemRelatorioJasper *item)
{
    return Adiciona<TFCampoData>(item);
}

TFiltroJasper *TCriadorFiltrosJasper::CriarFiltroSelecao(const TItemRelatorioJasper *item)
{
    return Adiciona<TFCampoSelecao>(item);
}

TFiltroJasper *TCriadorFiltrosJasper::CriarFiltroRadio(const TItemRelatorioJasper *item)
{
    return Adiciona<TFCampoRadio>(item);
}

TFiltroJasper *TCriadorFiltrosJasper::CriarFiltroBusca(const TItemRelatorioJasper *item)
{
    return Adiciona<TFCampoBusca>(item);
}

void TCriadorFiltrosJasper::CriarFiltros(const TDadosRelatorioJasper &dados)
{
    // Cleared before the checks, so a refused definition leaves no filters of the previous one
    // behind.
    filtros_.clear();
    using TCriar = TFiltroJasper *(TCriadorFiltrosJasper::*)(const TItemRelatorioJasper *);
    // Maps a class name to the member function that makes its filter; null means the class has no
    // filter, and both loops below skip such an item.
    const auto criadorDe = [](const QString &classe) -> TCriar {
        if (classe == QStringLiteral("TItemCampoValor"))
            return &TCriadorFiltrosJasper::CriarFiltroValor;
        if (classe == QStringLiteral("TItemCampoData"))
            return &TCriadorFiltrosJasper::CriarFiltroData;
        if (classe == QStringLiteral("TItemCampoSelecao"))
            return &TCriadorFiltrosJasper::CriarFiltroSelecao;
        if (classe == QStringLiteral("TItemCampoRadio"))
            return &TCriadorFiltrosJasper::CriarFiltroRadio;
        if (classe == QStringLiteral("TItemCampoBusca"))
            return &TCriadorFiltrosJasper::CriarFiltroBusca;
        return nullptr;
    };
    // Entry i of ClasseItems names the class of item i; the item's own class is asked, so a
    // filter always gets the item it expects.
    // The names first: the controls are named after them, so a bad or repeated one refuses
    // the whole definition before anything is made.
    QSet<QString> nomes;
    for (int i = 0; i < dados.Count(); ++i) {
        if (!criadorDe(dados.Item(i)->ClassName()))
            continue;
        const QString nome = dados.Item(i)->Nome();
        if (!Identificador(nome))
            throw Exception(QStringLiteral("Nome de filtro inválido: ") + nome);
        // Compared in upper case: with "Cliente" already taken, "CLIENTE" is refused too.
        if (nomes.contains(nome.toUpper()))
            throw Exception(QStringLiteral("Nome de filtro repetido: ") + nome);
        nomes.insert(nome.toUpper());
    }
    for (int i = 0; i < dados.Count(); ++i)
        if (const TCriar criar = criadorDe(dados.Item(i)->ClassName()))
            (this->*criar)(dados.Item(i));
}

void TCriadorFiltrosJasper::LimparPainel()
{
    QWidget *painel = criador_.Parent();
    if (!painel)
        return;
    // Direct children only: deleting a child also deletes its own children, so a recursive list
    // would hold pointers already freed by the time the loop reached them.
    for (QWidget *filho : painel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete filho;
}

void TCriadorFiltrosJasper::MontarControles()
{
    LimparPainel();
    for (const auto &filtro : filtros_)
        filtro->MontarControles();
}

QList<TFJParamValor> TCriadorFiltrosJasper::RetornarParametros() const
{
    QList<TFJParamValor> parametros;
    for (const auto &filtro : filtros_)
        parametros << filtro->RetornarParametro();
    return parametros;
}
