#pragma once

#include <QtGlobal>
#include <functional>

class TDataSet;
class TDataSource;
class TDMComp;
class TForm;

// The party record shared by the role screens (clients, suppliers, representatives, drivers
// …): the party row in the main data module's QueryPar and the role row in a dataset of the
// main or the sales data module, saved together.

// The role screens, in the order the open one is looked for.
enum class TTelaParceiro { Forn, Emp, Fun, Rep, RCA, Cli, Mot, Sup, Prom };

// Each role screen's module tells how to read its global form variable (a screen is open while
// it holds one) and, for the roles saved through the party, its role data source. The main
// data module cannot name the screens, which come in later libraries.
void DefineTelaCadastroParceiro(TTelaParceiro tela, std::function<TForm *()> form,
                                std::function<TDataSource *()> fonte = {});
// Forgets every role screen (tests).
void LimpaTelasCadastroParceiro();
bool TelaCadastroParceiroAberta(TTelaParceiro tela);

// The role screen that puts the party into insert or edit names its role: from then until the
// post or the cancel, every role step (the role row, the trade name, the company's series, the
// screen that is refreshed) follows that role alone, whatever other role screens are open.
// Inserts or edits QueryPar for that role; the role is forgotten when the insert or edit fails.
void InsereParceiro(TTelaParceiro papel);
void AlteraParceiro(TTelaParceiro papel);
// The role named by the screen editing the party; false when none is (then the open screens
// decide as below).
bool PapelParceiroEmEdicao(TTelaParceiro *papel = nullptr);

// The open role screen: the posting role's screen while one is named; otherwise the last open
// one in the order Forn, Emp, Fun, Rep, RCA, Cli, Mot, Sup, Prom; null when none is open.
TForm *RetornaFormCadastroParceiro();
// The role dataset of the posting role while one is named (null for a role without one);
// otherwise of the last open one in the order Rep, Sup, RCA, Cli, Mot, Prom; null when none of
// them is open.
TDataSet *RetornaDataSetCadastroParceiro();

// Reopens QueryPar on the party, unless it is being edited or inserted; when no row is found,
// its AfterScroll runs once so the role screen clears what depends on it.
void SincronizaParceiro(qint64 codigo);
// The update statements of the open role screens' rows, built before the party is posted.
void PreparaGravacaoCadastroParceiro();
// After the party is written: a new party's code goes to its role row (and, for a company, its
// order, purchase and payable sequences are created), then the role row is written.
void GravaCadastroDependenteParceiro();

// The persistent fields and the events of the main data module's party dataset.
void LigaEventosParceiro(TDMComp &dm);
