#pragma once

#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <typeindex>
#include <typeinfo>

// What the menu reaches in subsystems built after the shell. Each subsystem fills it from its
// RegistrarTelas… function, called by main in the subsystems' order:
// - screens by lower-case form key (RegistraTela): the key opens the screen through MostrarForm;
//   keys registered with the same form variable share its single instance;
// - classic-menu items by component name (RegistraItemMenuClassico): the handler the dispatcher
//   runs for the keys of that item; an item whose handler does nothing is not registered;
// - the goals screen (RegistraTelaMeta) and the opener of custom reports
//   (RegistraAberturaRelatorioPersonalizado).
// A key or item nobody registered is a screen not built yet: the dispatcher says so.

using TAberturaTela = std::function<void()>;
using TAcaoItemMenu = std::function<void()>;

namespace RegistroTelasInterno {
void RegistraAbertura(const QString &chave, TAberturaTela abrir, std::type_index classe);
QString ChaveDaClasse(std::type_index classe);
// An open screen: restored when minimised and brought to front.
void TrazTelaFrente(TForm *tela);
} // namespace RegistroTelasInterno

// The opening registered for the key (case ignored); empty when none.
TAberturaTela AberturaTela(const QString &chave);
// The handler registered for the classic-menu item (case ignored); empty when none.
TAcaoItemMenu AcaoItemMenuClassico(const QString &item);
void RegistraItemMenuClassico(const QString &item, TAcaoItemMenu acao);

// Every key registered with RegistraTela and every classic-menu item registered with
// RegistraItemMenuClassico (lower case, sorted).
QStringList ChavesTelasRegistradas();
QStringList ItensMenuClassicoRegistrados();

// Forgets every registration (tests).
void LimpaRegistroTelas();

// The show-or-create rule of every screen opened from a menu, one instance per class:
// - when the variable holds the screen, it is restored when minimised and brought to front;
// - otherwise the screen is created into the variable and shown; the presets, when given, are
//   set; its show handler runs once more so that it takes them into account.
// Either way it is registered in the list of open screens. While the screen is created, the key
// being opened is the one of the opening in progress, else the first key registered for the
// class, so the screen reads its own rights (LePrivilegiosTela).
template <class T>
T *MostrarForm(QPointer<T> &variavel, const std::function<void(T *)> &preajustes = {})
{
    std::optional<TEscopoAberturaTela> escopo;
    if (ChaveTelaEmAbertura().isEmpty()) {
        const QString chave = RegistroTelasInterno::ChaveDaClasse(std::type_index(typeid(T)));
        if (!chave.isEmpty())
            escopo.emplace(chave);
    }
    if (variavel) {
        RegistroTelasInterno::TrazTelaFrente(variavel);
    } else {
        variavel = CreateForm<T>();
        if (variavel)
            variavel->Show();
        if (variavel && preajustes)
            preajustes(variavel);
        if (variavel && variavel->OnShow)
            variavel->OnShow(variavel);
    }
    if (variavel)
        RegistraFormAberto(ListaFormsAbertos, variavel);
    return variavel;
}

// The key opens the screen of that form variable through MostrarForm.
template <class T> void RegistraTela(const QString &chave, QPointer<T> &variavel)
{
    RegistroTelasInterno::RegistraAbertura(
        chave, [&variavel] { MostrarForm(variavel); }, std::type_index(typeid(T)));
}

// The goals screen, opened preset to one kind of goal by MostrarFormMeta: T has
// DefinirTipos(int tipoGrupo, int tipoItem, const QString &condicao, bool mostraGrupo).
struct TTelaMeta
{
    std::function<TForm *()> Aberta; // the open instance, or null
    std::function<TForm *()> Cria;   // creates it into its variable
    std::function<void(TForm *, int, int, const QString &, bool)> DefinirTipos;
};
void RegistraTelaMeta(TTelaMeta tela);
const TTelaMeta *TelaMetaRegistrada();

template <class T> void RegistraTelaMeta(QPointer<T> &variavel)
{
    TTelaMeta tela;
    tela.Aberta = [&variavel]() -> TForm * { return variavel.data(); };
    tela.Cria = [&variavel]() -> TForm * {
        variavel = CreateForm<T>();
        return variavel.data();
    };
    tela.DefinirTipos = [](TForm *form, int tipoGrupo, int tipoItem, const QString &condicao,
                           bool mostraGrupo) {
        static_cast<T *>(form)->DefinirTipos(tipoGrupo, tipoItem, condicao, mostraGrupo);
    };
    RegistraTelaMeta(std::move(tela));
}

// Opens the filter screen of a custom report: the menurel key, the report's code and its
// description. Registered by the reports subsystem.
using TAberturaRelatorioPersonalizado =
    std::function<void(const QString &chave, int relatorioCod, const QString &relatorioDes)>;
void RegistraAberturaRelatorioPersonalizado(TAberturaRelatorioPersonalizado abrir);
TAberturaRelatorioPersonalizado AberturaRelatorioPersonalizado();
