/*
 * Holds a report's filter definition in memory and stores it as XML. Items live in items_, and
 * classeItems_ holds their class names at the same positions; every method that changes one list
 * brings the other into line. Salvar writes the names and each item's properties, and Carregar
 * uses the names to create the right objects before filling them. That works because the
 * constructor registers the item classes by name.
 */
#include "reports/filters/DadosRelatorioJasper.h"

#include "platform/files/JvAppXMLFileStorage.h"
#include "platform/rtl/Exceptions.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString Relatorio = QStringLiteral("Relatorio");
const QString ListaClasses = QStringLiteral("Relatorio/ClasseItems");
const QString ListaItems = QStringLiteral("Items");
const QString Entrada = QStringLiteral("Item");

template <class T> void Registra()
{
    // The name is asked of a temporary instance, so the registered key is the very text
    // AtualizarClasses later stores for such an item.
    RegistrarClasseItem(T().ClassName(), [] { return std::make_unique<T>(); });
}

template <class T> T *Adiciona(TDadosRelatorioJasper &dados, const char *classe)
{
    // The cast is unchecked, so the name passed must be that of T. An unregistered name throws
    // inside AdicionarItem and never gets here as null.
    return static_cast<T *>(dados.AdicionarItem(QString::fromLatin1(classe)));
}

} // namespace

TDadosRelatorioJasper::TDadosRelatorioJasper()
{
    Registra<TItemRelatorioJasper>();
    Registra<TItemCampoValor>();
    Registra<TItemCampoData>();
    Registra<TItemCampoBusca>();
    Registra<TItemCampoSelecao>();
    Registra<TItemCampoRadio>();
}

TDadosRelatorioJasper::~TDadosRelatorioJasper() = default;

QList<TItemRelatorioJasper *> TDadosRelatorioJasper::Items() const
{
    QList<TItemRelatorioJasper *> lista;
    for (const auto &item : items_)
        lista << item.get();
    return lista;
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionarItem(const QString &nomeClasse)
{
    std::unique_ptr<TItemRelatorioJasper> item = CriaItemDaClasse(nomeClasse);
    // Thrown before either list is touched, so a failed call leaves them at equal length.
    if (!item)
        throw Exception(QStringLiteral("Classe Não Registrada. ") + nomeClasse);
    classeItems_ << nomeClasse;
    items_.push_back(std::move(item));
    return items_.back().get();
}

TItemCampoValor *TDadosRelatorioJasper::AdicionarCampoValor()
{
    return Adiciona<TItemCampoValor>(*this, "TItemCampoValor");
}

TItemCampoData *TDadosRelatorioJasper::AdicionarCampoData()
{
    return Adiciona<TItemCampoData>(*this, "TItemCampoData");
}

TItemCampoBusca *TDadosRelatorioJasper::AdicionarCampoBusca()
{
    return Adiciona<TItemCampoBusca>(*this, "TItemCampoBusca");
}

TItemCampoSelecao *TDadosRelatorioJasper::AdicionarCampoSelecao()
{
    return Adiciona<TItemCampoSelecao>(*this, "TItemCampoSelecao");
}

TItemCampoRadio *TDadosRelatorioJasper::AdicionarCampoRadio()
{
    return Adiciona<TItemCampoRadio>(*this, "TItemCampoRadio");
}

TItemRelatorioJasper *TDadosRelatorioJasper::ItemPorNome(const QString &nome) const
{
    // The match is exact in case, and with repeated names the first item wins.
    for (const auto &item : items_)
        if (item->Nome() == nome)
            return item.get();
    return nullptr;
}

void TDadosRelatorioJasper::RemoverItem(const QString &nome)
{
    const TItemRelatorioJasper *item = ItemPorNome(nome);
    // Compared by address, so only the item found goes even if others share its name. An unknown
    // name gives null, which equals no stored item, and nothing is removed.
    std::erase_if(items_, [item](const auto &i) { return i.get() == item; });
    AtualizarClasses();
}

void TDadosRelatorioJasper::MoverItem(const QString &nome, int direcao)
{
    const TItemRelatorioJasper *item = ItemPorNome(nome);
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [item](const auto &i) { return i.get() == item; });
    if (item && it != items_.end()) {
        const qsizetype indice = it - items_.begin();
        // Direction 0 moves the item up and any other value moves it down. With A, B, C, moving B
        // by 0 swaps positions 1 and 0 and gives B, A, C; moving A up gives -1, which the range
        // check below turns into no move.
        const qsizetype outro = direcao == 0 ? indice - 1 : indice + 1;
        if (outro >= 0 && outro < qsizetype(items_.size()))
            std::swap(items_[indice], items_[outro]);
    }
    AtualizarClasses();
}

void TDadosRelatorioJasper::AtualizarClasses()
{
    classeItems_.clear();
    for (const auto &item : items_)
        classeItems_ << item->ClassName();
}

std::unique_ptr<TItemRelatorioJasper> TDadosRelatorioJasper::CriarItem(int indice) const
{
    return CriaItemDaClasse(classeItems_.value(indice));
}

void TDadosRelatorioJasper::Limpar()
{
    nome_.clear();
    arquivo_.clear();
    jasper_.clear();
    classeItems_.clear();
    // Destroys the items, so pointers obtained earlier from Items, ItemPorNome or AdicionarItem no
    // longer point at anything.
    items_.clear();
}

void TDadosRelatorioJasper::Salvar(const QString &arquivo) const
{
    TJvAppXMLFileStorage armazenamento(arquivo);
    armazenamento.WriteString(Relatorio + QStringLiteral("/Nome"), nome_);
    armazenamento.WriteString(Relatorio + QStringLiteral("/Arquivo"), arquivo_);
    armazenamento.WriteString(Relatorio + QStringLiteral("/Jasper"), jasper_);
    armazenamento.WriteStringList(ListaClasses, classeItems_, Entrada);
    for (int i = 0; i < Count(); ++i) {
        const TItemRelatorioJasper &item = *items_.at(i);
        const QString caminho = TJvAppXMLFileStorage::ListItemPath(ListaItems, Entrada, i);
        // Each item names its own properties, and the property name doubles as the XML element
        // name; renaming one makes values in existing files go unread.
        for (const TPropriedadeItem &p : item.Propriedades()) {
            const QString valor = item.ObterValor(p.Nome);
            const QString alvo = caminho + QLatin1Char('/') + p.Nome;
            // Carregar picks the wide or plain read by the same flag, so the two must change
            // together.
            if (p.Larga)
                armazenamento.WriteWideString(alvo, valor);
            else
                armazenamento.WriteString(alvo, valor);
        }
    }
    // Carregar compares this count with the number of class names and refuses the file if they
    // differ.
    armazenamento.WriteListCount(ListaItems, Count(), Entrada);
    armazenamento.Flush();
}

void TDadosRelatorioJasper::Carregar(const QString &arquivo)
{
    // Any failure, even halfway through the items, empties the object and passes the exception on:
    // the caller gets a whole definition or none, and the previous one is not kept.
    try {
        TJvAppXMLFileStorage armazenamento(arquivo);
        // The storage reads a file that exists; one that does not is the open error here.
        if (!QFileInfo::exists(arquivo))
            armazenamento.Reload();

        const auto invalida = [&arquivo] {
            return Exception(QStringLiteral("Definição de filtros inválida: ") + arquivo);
        };
        const QStringList classes = armazenamento.ReadStringList(ListaClasses, Entrada);
        const int quantidade = armazenamento.ReadListCount(ListaItems);
        // Three items with two class names, for example, are refused here, before any member is
        // changed.
        if (quantidade < 0 || armazenamento.ReadListCount(ListaClasses) != quantidade ||
            classes.size() != quantidade)
            throw invalida();
        // All names are checked up front, so CriarItem in the loop below finds a registered class
        // for every index.
        for (const QString &classe : classes)
            if (!ClasseItemRegistrada(classe))
                throw invalida();

        // Absent elements leave the texts as they were.
        nome_ = armazenamento.ReadString(Relatorio + QStringLiteral("/Nome"), nome_);
        arquivo_ = armazenamento.ReadString(Relatorio + QStringLiteral("/Arquivo"), arquivo_);
        jasper_ = armazenamento.ReadString(Relatorio + QStringLiteral("/Jasper"), jasper_);
        // Set before the loop because CriarItem looks up the class name in classeItems_.
        classeItems_ = classes;
        items_.clear();
        for (int i = 0; i < quantidade; ++i) {
            std::unique_ptr<TItemRelatorioJasper> item = CriarItem(i);
            const QString caminho = TJvAppXMLFileStorage::ListItemPath(ListaItems, Entrada, i);
            for (const TPropriedadeItem &p : item->Propriedades()) {
                const QString alvo = caminho + QLatin1Char('/') + p.Nome;
                // A property missing from the file keeps the value the new item was created with.
                if (!armazenamento.ValueStored(alvo))
                    continue;
                item->DefinirValor(p.Nome, p.Larga ? armazenamento.ReadWideString(alvo)
                                                   : armazenamento.ReadString(alvo));
            }
            items_.push_back(std::move(item));
        }
    } catch (...) {
        Limpar();
        throw;
    }
}
