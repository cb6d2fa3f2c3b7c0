#pragma once

#include "platform/ui/Frame.h"

#include <QList>
#include <QString>

class TEdit;
class TField;
class TLabel;
class TParams;

// The rounded outline drawn around the quick-search edit; its brush follows the focus.
class TMolduraBusca : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TMolduraBusca(QWidget *parent = nullptr);

    TColor CorPincel() const { return corPincel_; }
    void SetCorPincel(TColor cor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor corPincel_ = clWhite;
};

// The quick-search box of list screens: "Busca Rápida" above an upper-case edit that shows
// "PESQUISAR" while nothing is typed. MontarFiltro turns the typed text into a condition over
// several fields (a row matches when one of them, as text, starts with the typed text), for
// the screen to append to its statement's WHERE clause. The typed text never becomes part of
// the statement: the condition holds the parameter :textobusca, which the screen fills with
// AtribuirParametroBusca before opening its query.
class TFrameEditBusca : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameEditBusca(QWidget *parent = nullptr);

    TLabel *Label1;
    TMolduraBusca *Shape1;
    TEdit *EditBusca;

    // The text typed by the user (empty at first).
    QString TextoBusca;
    QString GetTextoBusca() const { return TextoBusca; }

    // The parameter of the condition and the value it takes: the typed text with its LIKE
    // wildcards escaped (EscapaCuringasLike), then "%".
    static QString NomeParametroBusca() { return QStringLiteral("textobusca"); }
    QString ValorParametroBusca() const;
    // Sets :textobusca in the parameters when the statement holds it.
    void AtribuirParametroBusca(TParams &params) const;

    // " and (", "     1 <> 1 ", one " or … like :textobusca " line per field and ")", each
    // ending in a line break; empty when nothing is typed. Numbers (float and currency
    // fields) are compared in the program's format ("1.234,5"), dates as dd/mm/yyyy and
    // date-times as dd/mm/yyyy hh:nn:ss.
    QString MontarFiltro(const QList<TField *> &campos) const;

    void EditBuscaEnter(QObject *sender);
    void EditBuscaExit(QObject *sender);
    void EditBuscaKeyUp(QObject *sender, int &key, TShiftState shift);
};
