#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class TForm;

// One entry of the list of open screens: a singly linked chain whose head is the newest entry.
// Entries are created on the first registration of a screen's name and kept, marked closed,
// when it closes; the next opening of that screen reuses its entry.
struct TipoForm
{
    QPointer<TForm> form; // the screen (null once it is gone)
    QString nome;         // the screen's component name, the key of the entry
    bool aberto = false;
    TipoForm *proximo = nullptr;
};

// The program's list of open screens (the screen opener registers, the base form's close
// unregisters, the main form closes them one by one before closing itself).
extern TipoForm *ListaFormsAbertos;

// Marks the form's entry open, creating it at the head when its name is new.
void RegistraFormAberto(TipoForm *&lista, TForm *form);
// Marks the entry of the form's name closed and returns it (null when there is none).
TipoForm *RegistraFormFechado(TipoForm *&lista, TForm *form);
// The first entry, from the head, whose name is the form's name (open or not); null when none.
TipoForm *LocalizaFormAberto(TipoForm *lista, TForm *form);
// True when no entry is open; otherwise brings the first open screen to front, asks it to close
// (it may ask questions or refuse) and returns false. An open entry whose screen no longer
// exists is marked closed and passed over.
bool FechaPrimeiroFormAberto(TipoForm *&lista);
// Disposes of every entry and empties the list.
void LiberaListaForms(TipoForm *&lista);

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
