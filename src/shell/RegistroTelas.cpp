/*
 * Keeps, in one object for the whole process, the functions by which the menu opens screens,
 * classic items, the goals screen and custom reports. Registering stores a function under a
 * normalised name, and looking up returns a copy of it, or an empty one the caller must test
 * before calling. There is no locking, so registration and lookup must not run at the same time on
 * different threads.
 */
#include "shell/RegistroTelas.h"

#include <QHash>

#include <map>

namespace {

struct Registro
{
    QHash<QString, TAberturaTela> telas;
    // The first key registered for each screen class.
    std::map<std::type_index, QString> chavesClasses;
    QHash<QString, TAcaoItemMenu> itens;
    std::optional<TTelaMeta> meta;
    TAberturaRelatorioPersonalizado relatorio;
};

Registro &registro()
{
    // Built on first use, so it is ready however early a registration comes.
    static Registro r;
    return r;
}

QString normaliza(const QString &nome)
{
    // Applied when storing and when looking up, so " Menu.X " and "menu.x" are the same entry.
    return nome.trimmed().toLower();
}

} // namespace

namespace RegistroTelasInterno {

void RegistraAbertura(const QString &chave, TAberturaTela abrir, std::type_index classe)
{
    const QString k = normaliza(chave);
    registro().telas.insert(k, std::move(abrir));
    // Unlike insert above, which replaces the opening of a repeated key, emplace keeps the
    // existing entry: a class registered under "a" and then "b" still answers "a".
    registro().chavesClasses.emplace(classe, k);
}

QString ChaveDaClasse(std::type_index classe)
{
    const auto it = registro().chavesClasses.find(classe);
    return it == registro().chavesClasses.end() ? QString() : it->second;
}

void TrazTelaFrente(TForm *tela)
{
    if (tela->WindowState() == wsMinimized)
        tela->SetWindowState(wsNormal);
    tela->BringToFront();
}

} // namespace RegistroTelasInterno

TAberturaTela AberturaTela(const QString &chave)
{
    return registro().telas.value(normaliza(chave));
}

TAcaoItemMenu AcaoItemMenuClassico(const QString &item)
{
    return registro().itens.value(normaliza(item));
}

void RegistraItemMenuClassico(const QString &item, TAcaoItemMenu acao)
{
    registro().itens.insert(normaliza(item), std::move(acao));
}

QStringList ChavesTelasRegistradas()
{
    QStringList chaves = registro().telas.keys();
    // QHash returns its keys in no fixed order.
    chaves.sort();
    return chaves;
}

QStringList ItensMenuClassicoRegistrados()
{
    QStringList itens = registro().itens.keys();
    itens.sort();
    return itens;
}

void RegistraTelaMeta(TTelaMeta tela)
{
    registro().meta = std::move(tela);
}

const TTelaMeta *TelaMetaRegistrada()
{
    // Points into the registry itself, so it must not be kept past LimpaRegistroTelas.
    return registro().meta ? &*registro().meta : nullptr;
}

void RegistraAberturaRelatorioPersonalizado(TAberturaRelatorioPersonalizado abrir)
{
    registro().relatorio = std::move(abrir);
}

TAberturaRelatorioPersonalizado AberturaRelatorioPersonalizado()
{
    return registro().relatorio;
}

void LimpaRegistroTelas()
{
    registro() = Registro();
}
