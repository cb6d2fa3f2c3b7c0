#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <list>

class TForm;

// One entry of the list of open screens. Entries are created on the first registration of a
// screen's name and kept, marked closed, when it closes; the next opening of that screen reuses
// its entry.
struct TipoForm
{
    QPointer<TForm> form; // the screen (null once it is gone)
    QString nome;         // the screen's component name, the key of the entry
    bool aberto = false;
};
// Newest entry first; an entry keeps its address while it is in the list.
using TListaForms = std::list<TipoForm>;

// The program's list of open screens (the screen opener registers, the base form's close
// unregisters, the main form closes them one by one before closing itself).
extern TListaForms ListaFormsAbertos;

// Marks the form's entry open, creating it at the front when its name is new.
void RegistraFormAberto(TListaForms &lista, TForm *form);
// Marks the entry of the form's name closed and returns it (null when there is none).
TipoForm *RegistraFormFechado(TListaForms &lista, TForm *form);
// The first entry, from the newest, whose name is the form's name (open or not); null when none.
TipoForm *LocalizaFormAberto(TListaForms &lista, TForm *form);
// True when no entry is open; otherwise brings the first open screen to front, asks it to close
// (it may ask questions or refuse) and returns false. An open entry whose screen no longer
// exists is marked closed and passed over.
bool FechaPrimeiroFormAberto(TListaForms &lista);
// Empties the list.
void LiberaListaForms(TListaForms &lista);

// The auxiliary windows that must never hide behind a screen, in the order they are looked at.
enum class TJanelaAuxiliar {
    FormL,
    FormL2,
    FormMens,
    FormMensSenha,
    FormImpressoras,
    FormExc,
    FormAguarde,
    FormDuvida,
    FormExportaArq
};
// Each auxiliary window's module tells how to read its global form variable (FormMens and
// FormAguarde are known already).
void DefineJanelaAuxiliar(TJanelaAuxiliar janela, std::function<TForm *()> leitor);
// The first auxiliary window that holds a form, in the order above (null when none); `qual`
// receives which one it is.
TForm *JanelaAuxiliarAberta(TJanelaAuxiliar *qual = nullptr);
// Brings the first auxiliary window that exists to front; before the message dialog comes to
// front, the given form (when any) is sent to back.
void TrazFormsAuxiliaresFrente(TForm *form = nullptr);
