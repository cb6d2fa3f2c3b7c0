#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The menu dispatcher: turns a lower-case form key (menu.menuform, menurel.menuform) into what it
// names: a screen (through MostrarForm), a handler of the classic main menu, a companion program,
// the goals screen preset to one kind of goal or, for a key found nowhere, the custom report
// bound to it in menurel. Screens and handlers of other subsystems are reached through the
// registry of RegistroTelas.h; a key of the table that nobody registered is a screen not built
// yet and says "Tela ainda não disponível nesta versão.".

// What a key of the dispatcher table names.
enum class TTipoChaveMenu {
    Nenhum,           // not in the table: a custom report, if one is bound to it
    Tela,             // a screen class, shown through MostrarForm
    ItemMenuClassico, // a handler of the classic main menu
    Modulo,           // a companion program
    Meta              // the goals screen preset to one kind of goal
};

struct TDestinoChaveMenu
{
    TTipoChaveMenu Tipo = TTipoChaveMenu::Nenhum;
    QString Alvo;              // screen class, menu item or executable file name
    bool SempreInicia = false; // companion program started at every choice
    int TipoGrupo = 0;         // goals: group kind, item kind, group box shown, extra condition
    int TipoItem = 0;
    bool MostraGrupo = false;
    QString Condicao;
};

// What the key names (case ignored).
TDestinoChaveMenu DestinoChaveMenu(const QString &chave);
// Every key of the dispatcher table.
QStringList ChavesMenu();

// The outcome of an opening.
enum class TResultadoAbertura {
    Aberta,       // done (also: its companion program was already running)
    Indisponivel, // known, but not available in this version; the user was told
    NaoEncontrada // the key names nothing
};

inline const QString MensagemTelaIndisponivel =
    QStringLiteral("Tela ainda não disponível nesta versão.");

// Tells the user MensagemTelaIndisponivel (information) and answers Indisponivel.
TResultadoAbertura MostraTelaIndisponivel();

// Opens what the key names and tells how it went. A key that is known but not available shows
// MensagemTelaIndisponivel (information); a key that names nothing shows nothing.
TResultadoAbertura AbreChaveMenu(const QString &chave);

// Opens what the key names; true when it was opened. Screens call it to open a sibling screen by
// key and may ignore the result: an unavailable key has told the user already.
bool AbrirTelaPorMenuForm(const QString &chave);

// Opens the filter screen of the custom report bound to the key in menurel; false when no report
// is bound (and, having said so, when the report screens are not available).
bool AbrirRelatorioMenu(const QString &chave);
TResultadoAbertura AbreRelatorioMenu(const QString &chave);

// Opens the goals screen preset to one kind of goal. An open goals screen is only restored and
// brought to front (its kinds stay); a new one is created, its show handler runs once more and
// it is preset with the group kind, the item kind, the extra condition and the group-box flag.
// Either way it is registered as open. False (having told the user) when the goals screen is not
// available.
bool MostrarFormMeta(int tipoGrupo, int tipoItem, bool mostraGrupo, const QString &condicao);

// How companion programs are looked for and started: ProgramaEmExecucao and ExecutarModulo of
// ConexaoDados.h (with an empty extra text), unless replaced (tests); empty functions restore
// them.
struct TLancadorModulos
{
    std::function<bool(const QString &executavel)> EmExecucao;
    std::function<bool(const QString &executavel)> Executar;
    // Whether the program is installed (beside the program's executable); a program that is not
    // is an entry not available in this version. Without it, a launcher that replaces Executar
    // decides by starting.
    std::function<bool(const QString &executavel)> Instalado;
};
void DefineLancadorModulos(TLancadorModulos lancador);

// Starts the companion program (through the launcher above) unless a process of it runs or it
// is not installed, silently: true when it was started now.
bool IniciaModuloSeParado(const QString &executavel);
// The same, telling the user when the program is not installed (MostraTelaIndisponivel) rather
// than staying silent; a program already running is left alone without a word. True when it
// was started now.
bool IniciaModuloOuAvisa(const QString &executavel);
