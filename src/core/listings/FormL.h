#pragma once

#include "core/listings/FormListagem.h"

#include <QPointer>

// The single-choice listing: the rows of a statement in a grid, narrowed by typing (the query
// runs 400 ms after the last key; on text columns only from the second character, or at once
// on Enter) on the selected column, re-sorted (descending) by a title click. Enter or a double
// click chooses the current row; Esc, or closing the dialog any other way, closes the query,
// so "a row was chosen" is "the query is still open afterwards".
class TFormL : public TFormListagem
{
    Q_OBJECT
public:
    explicit TFormL(QWidget *parent = nullptr);
    ~TFormL() override;

    // Set when a row is confirmed; cleared when a dialog is created.
    static bool Confirmado;
    // Program-wide kind of the typed search (numeric at start).
    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

    // Runs the typed search on the selected column (see the class comment); forced, a single
    // character on a text column runs too.
    void Filtrar(bool forcado);
    // Rewrites the statement to search and sort (descending) by the column.
    void SelecionarColuna(TColumn *coluna);
    // The same by field name, before or after the dialog opened its rows.
    void OrdenarPorCampo(const QString &nomeCampo);

    // Whether showing the dialog prepares the grid (selects the first column and the status).
    bool PreparaAoMostrar = true;
    // The column the statement is sorted on (empty: none yet).
    QString ColunaOrdenada() const { return colunaOrdenada_; }

    void DBGridBKeyPress(QObject *sender, QChar &key);
    void DBGridBDblClick(QObject *sender);
    void DBGridBColEnter(QObject *sender);
    void DBGridBTitleClick(TColumn *coluna);
    void Timer1Timer(QObject *sender);
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);

private:
    void Confirma();
    void ReescreveOrdenacao(const QString &nomeCampo);

    QString colunaOrdenada_;
    int ultimaColuna_ = -1;
    QString ultimoTexto_;
};

// The dialog while it exists (brought to front with the other auxiliary windows).
extern QPointer<TFormL> FormL;
