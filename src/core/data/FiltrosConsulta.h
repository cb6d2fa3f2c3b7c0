#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TQuery;

// The filters of the query and selection screens: what the user typed reaches the statement as a
// bound value, never as its text.

// The text of a selection with the values of its named parameters: conditions built from what
// the user typed name a parameter (":forn", ":emps") and keep its value here, so no typed text
// ever reaches the statement. The names are unique within one selection, so the same conditions
// can be repeated in an outer statement that embeds an inner one.
class TSQLParametrizado
{
public:
    QStringList Linhas;
    QList<QPair<QString, Variant>> Parametros;

    void Add(const QString &linha) { Linhas.append(linha); }
    // Records the value under the name (replacing an earlier one) and returns ":nome".
    QString Parametro(const QString &nome, const Variant &valor);
    QString Texto() const { return Linhas.join(QLatin1Char('\n')); }
    // Gives every parameter of the query that this list names its value.
    void AtribuiParametros(TQuery &query) const;
    void Limpa()
    {
        Linhas.clear();
        Parametros.clear();
    }
};

// A typed code as a whole number (blanks around it ignored); otherwise "Código inválido: " + the
// text as given.
int CodigoFiltroConsulta(const QString &texto);
// The same for codes kept in 64 bits.
qlonglong CodigoLongoFiltroConsulta(const QString &texto);
// `linha` with %1 where the code's parameter `nome` goes; nothing for an empty text.
void FiltroCodigoConsulta(TSQLParametrizado &sql, const QString &texto, const char *linha,
                          const char *nome);
// The text as a LIKE pattern that finds it anywhere: its own "%", "_" and "\" taken literally.
QString PadraoContem(const QString &texto);
// The value line on `coluna`: item 0 ">=" the first value, 1 "<" it, 2 between both (values read
// as numbers, 0 when unreadable); nothing when the first value is empty, unless "between" has a
// second one.
void FiltroValorConsulta(TSQLParametrizado &sql, const QString &coluna, int item,
                         const QString &valor1, const QString &valor2);
