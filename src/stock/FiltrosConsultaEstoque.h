#pragma once

#include <QString>

#include <initializer_list>
#include <tuple>

class QGridLayout;
class QWidget;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPageControl;
class TSpeedButton;
class TSQLParametrizado;
class TTabSheet;

// The filter page of the stock query screens (production orders, purchase orders): the two pages,
// the code rows, the period and the status boxes, and a typed code in the statement.

// The pages "Filtros" (TabFiltros) and "Resultado" (TabResultado) of PageControl1.
struct TPaginasConsultaEstoque
{
    TPageControl *Paginas;
    TTabSheet *Filtros;
    TTabSheet *Resultado;
};
TPaginasConsultaEstoque CriaPaginasConsultaEstoque(QWidget *pai);

// Row `linha` of `grade`: the caption, a code edit `nome` (digits only, 80 wide) and, when `botao`
// is given, its list button `nomeBotao` and the description edit `nome` + "Des" taking the rest.
TEdit *LinhaCodigoConsultaEstoque(QGridLayout *grade, int linha, QWidget *pai,
                                  const QString &rotulo, const QString &nome,
                                  const QString &nomeBotao, TSpeedButton **botao,
                                  TEdit **descricao);

// "Período" (gbPeriodo): `rotulo` first when given, Dti "a" Dtf and "Qualquer Data" (CheckQData).
TGroupBox *CriaPeriodoConsultaEstoque(QWidget *pai, const QString &rotulo, TDateTimePicker *&dti,
                                      TDateTimePicker *&dtf, TCheckBox *&qualquerData);

// The status group (gbStatus) titled `titulo`: one ticked box a status (box, name, caption).
using TStatusConsultaEstoque = std::tuple<TCheckBox **, const char *, const char *>;
TGroupBox *CriaStatusConsultaEstoque(QWidget *pai, const QString &titulo,
                                     std::initializer_list<TStatusConsultaEstoque> caixas);

// A typed code as a whole number bound under `nome` into `linha` (its "%1"); nothing when the
// edit is empty; "Código inválido: " and the text when it is not a whole number.
void FiltroCodigoConsultaEstoque(TSQLParametrizado &sql, const TEdit *edit, const QString &linha,
                                 const char *nome);
