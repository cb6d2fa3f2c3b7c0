/*
 * Decides which properties a filter item has, guards access to their values, and makes items from
 * class names. Each kind extends the base's Propriedades, and the checks, the setter and the
 * sorted list all go through that virtual method, so a property is accepted once it is listed
 * there. Classes() is one table shared by the whole program: a class must be registered before
 * CriaItemDaClasse can build it.
 */
#include "reports/filters/ItemRelatorioJasper.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>

#include <algorithm>

namespace {

QList<TPropriedadeItem> Textos(std::initializer_list<const char *> nomes)
{
    QList<TPropriedadeItem> lista;
    for (const char *n : nomes)
        lista << TPropriedadeItem{QString::fromLatin1(n), false};
    return lista;
}

TPropriedadeItem Larga(const char *nome)
{
    return TPropriedadeItem{QString::fromLatin1(nome), true};
}

// A local static is built on the first call, so a registration made during program start-up also
// finds the table ready.
QHash<QString, TFabricaItem> &Classes()
{
    static QHash<QString, TFabricaItem> classes;
    return classes;
}

} // namespace

QList<TPropriedadeItem> TItemRelatorioJasper::Propriedades() const
{
    return Textos({"Nome", "PosX", "PosY", "Rotulo", "Largura"});
}

QList<TPropriedadeItem> TItemRelatorioJasper::PropriedadesAlfabeticas() const
{
    QList<TPropriedadeItem> lista = Propriedades();
    // Sorts a copy, leaving the declaration order alone. A TItemCampoValor gives Cor, Largura,
    // Nome, PosX, PosY, Rotulo, SomenteNumero.
    std::sort(lista.begin(), lista.end(),
              [](const TPropriedadeItem &a, const TPropriedadeItem &b) { return a.Nome < b.Nome; });
    return lista;
}

bool TItemRelatorioJasper::TemPropriedade(const QString &propriedade) const
{
    const QList<TPropriedadeItem> lista = Propriedades();
    return std::any_of(lista.begin(), lista.end(),
                       [&](const TPropriedadeItem &p) { return p.Nome == propriedade; });
}

// The comparison is exact, so "posx" is refused although "PosX" exists.
void TItemRelatorioJasper::Verifica(const QString &propriedade) const
{
    if (!TemPropriedade(propriedade))
        throw Exception(
            QStringLiteral("Propriedade \"%1\" não existe em %2.").arg(propriedade, ClassName()));
}

void TItemRelatorioJasper::DefinirValor(const QString &propriedade, const QString &valor)
{
    Verifica(propriedade);
    valores_[propriedade] = valor;
}

QString TItemRelatorioJasper::ObterValor(const QString &propriedade) const
{
    // A listed property that was never set reads as an empty text; only an unlisted name raises.
    Verifica(propriedade);
    return Valor(propriedade);
}

QList<TPropriedadeItem> TItemCampoValor::Propriedades() const
{
    return TItemRelatorioJasper::Propriedades() + Textos({"Cor", "SomenteNumero"});
}

QList<TPropriedadeItem> TItemCampoSelecao::Propriedades() const
{
    return TItemRelatorioJasper::Propriedades() << Larga("Itens");
}

QList<TPropriedadeItem> TItemCampoRadio::Propriedades() const
{
    return TItemRelatorioJasper::Propriedades()
           << Larga("Itens") << Textos({"Altura", "QtdeColunas"});
}

QList<TPropriedadeItem> TItemCampoBusca::Propriedades() const
{
    // The + binds tighter than the <<, so Largura2 is appended first and SQL comes last.
    return TItemRelatorioJasper::Propriedades() + Textos({"Largura2"}) << Larga("SQL");
}

QString DescricaoTipoFiltro(const TItemRelatorioJasper *item)
{
    // dynamic_cast of a null pointer gives null, so a null item falls through to "Indefinido".
    if (dynamic_cast<const TItemCampoValor *>(item))
        return QStringLiteral("Campo Valor");
    if (dynamic_cast<const TItemCampoData *>(item))
        return QStringLiteral("Campo de Data ou Período");
    if (dynamic_cast<const TItemCampoSelecao *>(item))
        return QStringLiteral("ComboBox");
    if (dynamic_cast<const TItemCampoRadio *>(item))
        return QStringLiteral("Radio");
    if (dynamic_cast<const TItemCampoBusca *>(item))
        return QStringLiteral("LooKup de Busca");
    return QStringLiteral("Indefinido");
}

void RegistrarClasseItem(const QString &nomeClasse, TFabricaItem fabrica)
{
    // Registering a name again replaces its earlier factory.
    Classes().insert(nomeClasse, std::move(fabrica));
}

std::unique_ptr<TItemRelatorioJasper> CriaItemDaClasse(const QString &nomeClasse)
{
    // Looked up with constFind so that an unknown name is not added to the table with an empty
    // factory.
    const auto it = Classes().constFind(nomeClasse);
    return it == Classes().constEnd() ? nullptr : (*it)();
}

bool ClasseItemRegistrada(const QString &nomeClasse)
{
    return Classes().contains(nomeClasse);
}
