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

// The open role screen: the last open one in the order Forn, Emp, Fun, Rep, RCA, Cli, Mot, Sup,
// Prom; null when none is open.
TForm *RetornaFormCadastroParceiro();
// The role dataset of the open role screen: the last open one in the order Rep, Sup, RCA, Cli,
// Mot, Prom; null when none of them is open.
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
