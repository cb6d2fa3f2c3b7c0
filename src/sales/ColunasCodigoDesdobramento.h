#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QChar;
class TDBGrid;

// The code columns of the settlement grids (the instalments' and the typed documents'), shared
// by the counter/wholesale order's settlement page, the loading effectivation's unfolding page
// and the counter cash register's effectivation page.

// The lookup statements of a code column, by its field: the collection type (cprpgtccod,
// doctccod), the bank (cprpgbancod, docbancod), the active accounts (cpr_conta_id,
// doc_conta_id) and the cost centres of the company's deepest level (cpr_cc_id, doc_cc_id;
// Sessao.NivelMaximoCentroCusto). Kind 1 the description by code (:0), kind 2 the listing (:0
// the typed pattern); empty for any other field or kind.
QString SQLColunaCodigoDesdobramento(const QString &campo, int tipo);

// The code columns of one grid, each described by the column right after it. Entering a column
// registers its text (Registra); leaving a code column whose text changed since, while the row
// is edited, looks the code up into the description (Busca); a space on a code column lists
// (Lista). The statements are SQLColunaCodigoDesdobramento's unless the screen gives its own.
class TColunasCodigoDesdobramento
{
public:
    using TSQL = std::function<QString(const QString &campo, int tipo)>;

    TColunasCodigoDesdobramento(TDBGrid *grade, const QStringList &campos, TSQL sql = {});

    // Whether the grid's selected column is one of the code columns.
    bool NaColunaCodigo() const;
    // The selected cell's text becomes the registered code.
    void Registra();
    void Registra(const QString &codigo) { registrado_ = codigo; }
    // Whether the selected cell's text differs from the registered code.
    bool Alterada() const;
    // The look-up of a changed code column of a row in edit or insert; then its text is
    // registered. A code not found opens the listing, and choosing nothing aborts silently.
    void Busca();
    // A space on a code column opens its listing and is consumed (true); otherwise false.
    bool Lista(QChar &key);

private:
    QString Sql(int tipo) const;

    TDBGrid *grade_;
    QStringList campos_;
    TSQL sql_;
    QString registrado_;
};

// The question of closing a screen whose loading still has instalments to effectivate:
// "Carregamento ainda possui parcelas não efetivadas. Continuar mesmo assim?"; true on yes.
bool ConfirmaCarregamentoPendente();
