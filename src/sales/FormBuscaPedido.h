#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Form.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QGridLayout;
class QVBoxLayout;
class TBitBtn;
class TButton;
class TCheckBox;
class TColumn;
class TDataSource;
class TDBGrid;
class TEdit;
class TQuery;
class TStatusBar;

// The base of the order screens' search dialogs: the result (QueryLoc) in a read-only grid
// (DBGridB) with the search column and the text typed in the status bar; the filter panel's
// controls; the search by typing in the grid: Enter picks the row (Escolher), Esc closes, a
// number column takes digits, "," and ".", a text column letters as the dialog accepts them,
// Backspace takes one back, and each key runs the search again on the column under the cursor
// (a click on a column's title makes it the search column and lists everything again). Rows are
// coloured by the dialog's status text. A dialog derives from it, builds its filters and its
// statement, and tells its columns.
class TFormBuscaPedido : public TForm
{
    Q_OBJECT
public:
    ~TFormBuscaPedido() override;

    TQuery *QueryLoc;
    TDataSource *DsLoc;
    TDBGrid *DBGridB = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TButton *btSelecionar = nullptr;

    // The grid's typing, as above.
    void DBGridBKeyPress(QObject *sender, QChar &key);
    // A click on a column's title: that column becomes the search column.
    void DBGridBTitleClick(TColumn *coluna);
    // Picks the current row (nothing on an empty list).
    virtual void Escolher() = 0;
    // The font colour of the current row.
    virtual TColor CorLinha() const = 0;

protected:
    TFormBuscaPedido(QWidget *parent, const QString &nome, const QString &titulo);

    // The dialog's columns: how many, each one's title and whether it holds text.
    virtual int NumeroColunas() const = 0;
    virtual QString TituloColuna(int coluna) const = 0;
    virtual bool ColunaTexto(int coluna) const = 0;
    // The search on `coluna` by the LIKE pattern `padrao` (the typed text made a pattern).
    virtual void AbrePorColuna(int coluna, const QString &padrao) = 0;
    // Typing moved to another column than the last search's (the typed text may start over).
    virtual void TrocaColunaDigitada(int coluna);
    // A key typed in a text column: true when it joins the text.
    virtual bool AceitaLetra(QChar key) const;
    // The typed text as a pattern: blanks match anything, each other character itself.
    virtual QString PadraoDigitado(const QString &digitado) const;

    // The column under the grid's cursor.
    int ColunaGrade() const;
    // "Busca por <TÍTULO>:" of the column under the cursor.
    void MostraColuna();
    // The grid (its columns by field name and title) and the status bar under the filters.
    void MontaGrade(QVBoxLayout *layout,
                    const std::vector<std::pair<const char *, const char *>> &colunas);
    // The colour of the first text of `cores` that `texto` equals (black for none).
    static TColor CorDoTexto(const QString &texto,
                             std::initializer_list<std::pair<const char *, TColor>> cores);
    // The lookup statements of the filter's code edits: by code (tipo 1) and the listing
    // (tipo 2), from the table of each edit's name.
    struct TLookupFiltro
    {
        const char *Edit;
        const char *Codigo;
        const char *Listagem;
    };
    static void SQLLookupFiltro(QObject *sender, int tipo, QString &sql,
                                std::initializer_list<TLookupFiltro> lookups);

    // The filter panel's controls.
    static TCheckBox *CaixaFiltro(QWidget *pai, const char *nome, const char *caption,
                                  bool marcada);
    static TEdit *CodigoFiltro(QWidget *pai, const char *nome);
    static TEdit *DescricaoFiltro(QWidget *pai, const char *nome);
    static TBitBtn *ListaFiltro(QWidget *pai, const char *nome);
    // A row of the filter grid: its caption, then the controls.
    static void LinhaFiltro(QGridLayout *grade, int linha, const char *rotulo,
                            std::initializer_list<QWidget *> controles);
};
