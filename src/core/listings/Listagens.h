#pragma once

#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TColumn;
class TDBGrid;
class TDataSource;
class TField;
class TForm;

// The listing routines: a statement with one LIKE parameter (see SQLListagem.h) shown in a
// modal dialog, narrowed by typing, re-sorted by title clicks, and the chosen row written back
// into code and description edits, grid fields or the parameters of the screen's query.
//
// Arguments, as every caller passes them: fonte, a data source whose dataset gives column
// titles and widths (may be null); codigos, the code edits (plain or data-aware, usually one);
// descricoes, edits for the descriptions. limitar adds " limit 50" (200 for the record
// searches) when the statement has no limit of its own; codigosPrimeiro says the code columns
// come first in the result (otherwise the last column is the description and the one before
// it the code); focarProximo moves the focus past the first code edit after a choice.
//
// An empty result shows "Listagem vazia!" and empties the edits (a data-aware code edit's
// field becomes NULL). ListagemAberta is set while a listing is prepared and shown, and
// cleared on every way out, errors included.

// What a listing returns.
enum class TResultadoListagem {
    Escolhido,         // a row was chosen
    Alterado,          // the choice changed a code edit's text
    EscolhidoAlterado, // both
};

// Every option of the single-choice and cached listings; the routines below fill it as their
// contract says (the lookup builder uses it for its own listing).
struct TOpcoesListagem
{
    TDataSource *Fonte = nullptr;
    QList<QWidget *> Codigos;
    QList<QWidget *> Descricoes;
    QString SQL;
    bool Limitar = true;
    bool CodigosPrimeiro = true;
    bool FocarProximo = false;
    bool ViaAbreTabela = false; // opens through AbreTabela ("Erro na abertura da tabela")
    bool RegraTamanho = false;  // 7 x column size for sizes 1 to 29
    TResultadoListagem Resultado = TResultadoListagem::Alterado;
    bool Destaque = false;
    QString CampoDestaque;
    QString ValorDestaque;
    TColor CorDestaque = clBlack;
    QString OrdenarPor; // a column to search and sort by before showing (empty: none)
};

// The single-choice dialog (TFormL) with the options.
bool ExecutaListagem(const TOpcoesListagem &opcoes);

// True when a row was chosen.
bool MostraListagem(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                    bool codigosPrimeiro, bool focarProximo, const QString &sql,
                    const QList<QWidget *> &descricoes);
// True when the choice changed a code.
bool MostraListagemSemDataSource(const QList<QWidget *> &codigos, bool limitar,
                                 bool codigosPrimeiro, bool focarProximo, const QString &sql,
                                 const QList<QWidget *> &descricoes);
// Rows whose `campo` equals `valor` drawn in `cor`. True when the choice changed a code.
bool MostraListagemDestaque(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                            TColor cor, const QString &valor, const QString &campo,
                            bool codigosPrimeiro, bool focarProximo, const QString &sql,
                            const QList<QWidget *> &descricoes);
// The cached listing (TFormL4 on TDMLoc): the statement runs again only when it differs from
// the last one (UltimoSQLListagem); otherwise the rows of the last call come back with their
// filter. True when a row was chosen and it changed a code.
bool MostraListagemDestaqueCache(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                                 TColor cor, const QString &valor, const QString &campo,
                                 bool codigosPrimeiro, bool focarProximo, const QString &sql,
                                 const QList<QWidget *> &descricoes);
// Multiple choice (TFormLAvanc): one marked row writes its code and descriptions; several
// write "VÁRIOS" into the code edit and the comma-separated codes into the first description.
// True when confirmed.
bool MostraListagemMultipla(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                            bool codigosPrimeiro, bool focarProximo, const QString &sql,
                            const QList<QWidget *> &descricoes);
// A code cell of an editable grid: the chosen row goes into the grid's selected field and the
// target fields. Nothing for a read-only grid. True when the selected field's text changed.
// `parametros` are the values of the statement's :1, :2 … (bound, as :0 is).
bool MostraListagemGrid(TDBGrid *grid, const QList<TField *> &campos, bool codigosPrimeiro,
                        bool avancar, const QString &sql, const QList<Variant> &parametros = {});

// Record search (TFormL2): confirming a row closes fonte's query, sets its parameters 0 to n-1
// from the row's columns 0 to n-1 and opens it again. campoFoco (may be null) gets the focus
// afterwards. True when confirmed.
bool PesquisaRegistro(const QString &sql, TDataSource *fonte, TField *campoFoco, bool limitar);
// The same with rows coloured by a status column: a row whose status equals valores[i] is
// drawn in cores[i] (up to 7 pairs), other rows in black. layoutFixo lays out ten columns.
bool PesquisaRegistroCores(const QString &sql, TDataSource *fonte, const QString &campoStatus,
                           bool layoutFixo, bool limitar, TField *campoFoco,
                           const QList<TColor> &cores, const QStringList &valores);

// nome + "=" + valor + "&" (the value percent-encoded); empty when valor is empty.
QString MontaParametroURL(const QString &nome, const QString &valor);
// The edit's text or, when it is "VÁRIOS", editLista's; preceded by "," when virgula. Empty
// when the chosen text is empty.
QString RetornaCodigosFiltro(QWidget *edit, QWidget *editLista, bool virgula);
