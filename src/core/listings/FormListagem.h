#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>
#include <QStringList>

class QVBoxLayout;
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TStatusBar;
class TTimer;

// Which keys a listing's typed search takes: those of numbers or those of texts.
enum class TTipoColunaBusca { Numerico, Texto };

// Text columns (string, fixed char, memo) and numeric ones (integer and float kinds); other
// kinds (dates, Booleans) leave the search kind as it was.
bool CampoTexto(const TField *campo);
bool CampoNumerico(const TField *campo);

// How a listing's columns take their titles and widths.
struct TOpcoesColunasListagem
{
    TDataSource *Fonte = nullptr;   // screen dataset whose fields give titles and widths
    bool RegraTamanho = false;      // 7 x the column's size when it is 1 to 29
    bool AlinhaEsquerda = false;    // every column left-aligned
    bool ColunaMarca = false;       // the first column is the mark column (no title, width 20)
    bool LarguraCalculadas = false; // computed columns (no table origin) 150 pixels wide
};

// The title of a listing column that the screen's dataset does not label: the column's alias
// as the statement `sql` writes it ("as CNPJCPF", "as Descrição": the server gives it back in
// lower case), else a readable Portuguese name of the schema's column names ("loccod" ->
// "Código", "locdes" -> "Descrição", "parcnpjcpf" -> "CNPJ/CPF"), else RetornaRotuloCampo's
// rule (first letter upper-cased, "_" as a space). Never the raw column name of the schema.
QString RotuloColunaListagem(const QString &nomeCampo, const QString &sql);

// Replaces the grid's columns by one per field of `dados`: titles from the source's labels
// (RotuloColunaListagem for a field the source lacks), widths 7 pixels a character; the last
// column widened to fill the grid's width less 22.
void MontaColunasListagem(TDBGrid &grid, TDataSet &dados, const TOpcoesColunasListagem &opcoes,
                          int larguraGrid);

// Status panel 0 of a listing: "Busca por " + the column's title in upper case + ":", the
// panel widened when the text is longer than its 125 pixels, so it is never cut.
void DefineTextoColunaBusca(TStatusBar *barra, const QString &titulo);

// Title click of the listings and search screens: the form's query (TDMLoc's for the cached
// listing, "QueryListaPreco" for the product price-list screen, the form's "QueryLoc"
// otherwise) is rewritten to search and sort by the column (ascending; descending on a second
// click of an ascending column) and opened with :0 = "%"; the form's StatusBar1 shows
// "Busca por <TITLE>:"; ColunaBuscaAtual := the column's index.
void SelecionaColunaBusca(TColumn *coluna, TForm *form);
// On showing a search: ColunaBuscaAtual back to 0 when out of range, its title click run;
// then, when fonte's first field has a value, the listing placed on the row whose column of
// that name holds it.
void ReposicionaColunaBusca(TForm *form, TDBGrid *grid, TDataSource *fonte);

// The column kind last chosen on the product price-list screen (its grid's key filter).
extern bool ColunaTextoListaPreco;

// The common part of the listing dialogs: the read-only grid DBGridB, the status bar
// StatusBar1 ("Busca por …:", the typed search text, a third panel), the query QueryLoc with
// DsLoc (absent in the cached listing, which shows TDMLoc's) and the timer Timer1.
//
// Rows whose highlight field equals the highlight value are drawn in the highlight colour.
class TFormListagem : public TForm
{
    Q_OBJECT
public:
    explicit TFormListagem(QWidget *parent, bool comQuery);
    ~TFormListagem() override;

    TDBGrid *DBGridB;
    TStatusBar *StatusBar1;
    TQuery *QueryLoc = nullptr;
    TDataSource *DsLoc = nullptr;
    TTimer *Timer1;

    // The query whose rows the dialog shows.
    virtual TQuery *Consulta() const;
    // The dialog's program-wide column kind.
    virtual TTipoColunaBusca &TipoColuna() = 0;

    // Sets the statement (a trailing ";" removed, the limit added when limite > 0 and the
    // statement has none), :0 = "%", opens it. Through AbreTabela when viaAbreTabela.
    void PreparaConsulta(const QString &sql, int limite, bool viaAbreTabela);
    // One grid column per result column, titled and sized as the options say; the last one
    // widened to fill the grid.
    void MontaColunas(const TOpcoesColunasListagem &opcoes);

    // The typed search text (status panel 1).
    QString TextoBusca() const;
    void DefineTextoBusca(const QString &texto);
    // Panel 0 "Busca por <TITLE>:", panel 1 emptied and sized for the field, the kind from
    // the field.
    void AtualizaStatusColuna(TColumn *coluna);
    TColumn *ColunaSelecionada() const;

    // Highlight of rows: field, value and colour.
    void DefineDestaque(const QString &campo, const QString &valor, TColor cor);
    bool DestaqueLigado() const { return destaqueLigado_; }

    // The pattern for the typed text on the column.
    static QString Padrao(const QString &texto, const TField *campo);

protected:
    // The key filter of the typed search: Backspace, Enter, Esc and the keys of the column's
    // kind; numeric columns take "," (made "."), "." and digits, and letters too when
    // letrasEmNumericas. Letters include the accented letters and Ç of Portuguese. A refused
    // key becomes character 0.
    void FiltraTeclaBusca(QChar &key, bool letrasEmNumericas);
    // Backspace drops the last character; a blank as first character is dropped; another
    // character is upper-cased and appended. True when the text changed.
    bool AtualizaTextoBusca(QChar key);
    // Closes the query, sets :0 and opens it again with the controls disabled.
    void ReabreComPadrao(const QString &padrao);

    virtual void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                               TGridDrawState estado);

    QVBoxLayout *Layout() const { return layout_; }

private:
    QVBoxLayout *layout_;
    QString campoDestaque_;
    QString valorDestaque_;
    TColor corDestaque_ = clBlack;
    bool destaqueLigado_ = false;
};

// The listings that search on every key (record search, cached listing, multiple choice): no
// delay and no minimum length; a search on another column than ColunaBuscaAtual rewrites the
// statement for it first (keeping a descending order, or descending when
// OrdemDecrescenteBusca). Title clicks go to SelecionaColunaBusca. Timer1 (300 ms) only
// flashes the window.
class TFormListagemImediata : public TFormListagem
{
    Q_OBJECT
public:
    TFormListagemImediata(QWidget *parent, bool comQuery);

    void DBGridBKeyPress(QObject *sender, QChar &key);
    void DBGridBColEnter(QObject *sender);
    virtual void DBGridBTitleClick(TColumn *coluna);
    virtual void DBGridBDblClick(QObject *sender) = 0;
    void Timer1Timer(QObject *sender);

protected:
    // Esc.
    virtual void Cancela() = 0;
    // The column a typed search runs on (the selected one).
    virtual TColumn *ColunaDeBusca() const { return ColunaSelecionada(); }
    // A key the dialog handles itself before the search (true: taken).
    virtual bool TeclaPropria(QChar &) { return false; }
    void Busca();
};
