#pragma once

// What the electronic fiscal book screen and the LFPD-style export screen share: the options
// both keep in the user's registry under the same names, so the screen closed last wins, and
// the tab of the two values typed for the ICMS settlement.

#include <QString>

class QWidget;
class TComboBox;
class TDateTimePicker;
class TEdit;

// The controls of the shared registry values: "DtiSintegra", "DtfSintegra", "EspSintegra",
// "FinSintegra", "ModNFSintegra", "ModNFdevSintegra", "DirSintegra".
struct TControlesRegistroLivros
{
    TDateTimePicker *Inicio;
    TDateTimePicker *Fim;
    TEdit *Especie;
    TComboBox *Finalidade;
    TEdit *ModeloNF;
    TEdit *ModeloNFDev;
    TEdit *Local;
};

// What a screen shows where a value was never stored. A missing date is the server's day; with
// `FimComoInicio` a missing end date is the start date instead.
struct TPadroesRegistroLivros
{
    QString Especie;
    QString Modelo;
    bool FimComoInicio = false;
};

// Reads the values into the controls (at the screen's creation) and writes them back (at its
// destruction; nothing is kept when the key cannot be opened).
void LeRegistroLivros(const TControlesRegistroLivros &c, const TPadroesRegistroLivros &padroes);
void GravaRegistroLivros(const TControlesRegistroLivros &c);

// The settlement tab's two values, "06- Valor total de "Outros créditos"" (`Edit06`) and
// "09- Valor total de "Saldo credor do período anterior"" (`Edit09`), never stored.
void MontaAbaApuracao(QWidget *aba, TEdit *&edit06, TEdit *&edit09);
