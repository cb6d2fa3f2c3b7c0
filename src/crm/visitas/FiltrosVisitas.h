#pragma once

#include <QString>

#include <functional>

class QGridLayout;
class QWidget;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TLayoutFiltros;
class TCriadorLookup;
class TSpeedButton;
class QObject;

// The pieces of the client filters that the visit screens and the prospect administration lay
// out alike.
namespace FiltrosVisitas {

// The state typed for the municipality look-up: letters only, so it can stand in the statement
// (" and munufsigla='SP'"; nothing without letters).
QString CondicaoUF(const QString &uf);
// The municipality look-up's statements (1 by code, otherwise the listing) within that state.
QString SQLMunicipio(int tipo, const QString &uf);
// Every editable edit of a filter page stands out while focused (an edit with its own enter or
// exit handler keeps it).
void DestacaEditsFiltro(QWidget *pagina);
// The second value's edit and its label "e" only for "Entre :".
void LigaComparacao(TComboBox *combo, TEdit *segundo, TLabel *rotulo);
void SoDigitos(TEdit *edit);
void SoDecimal(TEdit *edit);
// "Cresc." / "Decre." beside an order combo.
TComboBox *Sentido(TLayoutFiltros &l, int linha, int coluna, const char *nome);
// A comparison: the combo ("Maior ou igual a :", "Inferior a   :", "Entre :") and the first
// value, then the second value with its label "e", both shown only for "Entre :".
void CampoComparacao(TLayoutFiltros &l, QWidget *pai, QGridLayout *grade, int linha, int coluna,
                     const char *rotulo, const char *nomeCombo, const char *nome1,
                     const char *nome2, TComboBox *&combo, TEdit *&valor1, TEdit *&valor2,
                     TLabel *&e);
// A period: its two dates ("até" before the second) and "Qualquer Data", checked.
TCheckBox *Periodo(TLayoutFiltros &l, int linha, int coluna, const char *rotulo,
                   const char *nomeInicio, const char *nomeFim, const char *nomeCheck,
                   TDateTimePicker *&inicio, TDateTimePicker *&fim);
// A box of a "Filtro" page with its grid.
TGroupBox *Caixa(QWidget *pai, const char *titulo, const char *nome, QGridLayout *&grade);

// A code edit with its description and list button, looked up on exit (only when the code
// changed unless `sempre`; the code "0" never when `semZero`); `sql` gives the statements
// (1 by code, otherwise the listing).
TCriadorLookup *LookupFiltro(TEdit *codigo, TEdit *descricao, TSpeedButton *botao, bool sempre,
                             bool semZero, std::function<void(QObject *, int, QString &)> sql);

} // namespace FiltrosVisitas
