/*
 * Runs the modal listings in which a user picks rows of a statement's result, and carries the
 * choice into edits, grid fields or the screen's own query. A listing prepares its query, clears
 * the targets if there are no rows, otherwise shows the dialog and copies the chosen row while the
 * query still exists. ListagemAberta is managed by a scope guard, LookupConcluido is set once a
 * choice has been written, and UltimoSQLListagem remembers which statement the shared cached query
 * holds. Record searches instead work on the screen's query and only report the confirmation. Two
 * helpers at the end turn edit contents into filter text.
 */
#include "core/listings/Listagens.h"
#include "core/listings/PesquisaRegistroParametros.h"

#include "core/forms/FormMens.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/DMLoc.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormL4.h"
#include "core/listings/FormLAvanc.h"
#include "core/listings/SQLListagem.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/StatusBar.h"

#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace {

// ListagemAberta is cleared on every way out of a listing routine.
class EscopoListagem
{
public:
    // With false the flag is not raised, but the destructor clears it all the same. Being a
    // destructor, it also runs when opening the query throws.
    explicit EscopoListagem(bool marca)
    {
        if (marca)
            ListagemAberta = true;
    }
    ~EscopoListagem() { ListagemAberta = false; }
    EscopoListagem(const EscopoListagem &) = delete;
    EscopoListagem &operator=(const EscopoListagem &) = delete;
};

// The caller owns the dialog, and with it the dialog's own query. References to that query's rows
// are valid only while this pointer lives, so the choice has to be copied before the routine
// returns.
template <class T> std::unique_ptr<T> CriaDialogo()
{
    return std::unique_ptr<T>(CreateForm<T>());
}

// Puts the field's dataset in edit when it is only browsing, then assigns.
void AtribuiCampo(TField *campo, const Variant &valor)
{
    if (!campo)
        return;
    TDataSet *dados = campo->DataSet();
    if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
    campo->SetValue(valor);
}

// Follows the same edit-state rule as AtribuiCampo but assigns text, leaving the conversion to the
// field's own type.
void AtribuiTextoCampo(TField *campo, const QString &texto)
{
    if (!campo)
        return;
    TDataSet *dados = campo->DataSet();
    if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
    campo->SetAsString(texto);
}

void Foca(QWidget *controle)
{
    TControl *c = ControlOf(controle);
    if (c && c->Visible())
        c->SetFocus();
}

// A code or description edit takes a listing value: a data-aware edit in its field (as text),
// any other control its display text.
void EscreveValor(QWidget *controle, const TField &valor)
{
    if (!controle)
        return;
    if (auto *dbEdit = dynamic_cast<TDBEdit *>(controle)) {
        AtribuiTextoCampo(dbEdit->Field(), valor.AsString());
        return;
    }
    DefineTextoControle(controle, VariantParaTexto(valor.Value()));
}

void EscreveColuna(QWidget *controle, TDataSet &lista, int coluna)
{
    // A column the result lacks leaves its control unchanged. With two codes, one description and
    // a two-column result, the description asks for column 2 and keeps its old text.
    if (coluna >= 0 && coluna < lista.FieldCount())
        EscreveValor(controle, lista.Fields(coluna));
}

// "Listagem vazia!" and the edits emptied.
void ListagemVazia(const QList<QWidget *> &codigos, const QList<QWidget *> &descricoes)
{
    MostraMensagem(QStringLiteral("Listagem vazia!"), MENS_INFORMACAO);
    QWidget *primeiro = codigos.value(0);
    // The first code edit decides the route. If it is data-aware, the data-aware codes get Null in
    // their fields, not an empty text, and the focus is asked for through the field. Otherwise
    // only the texts of the controls are emptied.
    if (auto *dbEdit = dynamic_cast<TDBEdit *>(primeiro)) {
        for (QWidget *codigo : codigos) {
            if (auto *db = dynamic_cast<TDBEdit *>(codigo))
                AtribuiCampo(db->Field(), Variant::Null());
            else
                DefineTextoControle(codigo, QString());
        }
        for (QWidget *descricao : descricoes)
            DefineTextoControle(descricao, QString());
        if (dbEdit->Field())
            dbEdit->Field()->FocusControl();
        return;
    }
    for (QWidget *codigo : codigos)
        DefineTextoControle(codigo, QString());
    for (QWidget *descricao : descricoes)
        DefineTextoControle(descricao, QString());
    Foca(primeiro);
}

QStringList TextosCodigos(const QList<QWidget *> &codigos)
{
    QStringList textos;
    for (QWidget *codigo : codigos)
        textos << TextoControle(codigo);
    return textos;
}

void FocaProximo(QWidget *primeiro)
{
    if (!primeiro)
        return;
    if (TForm *form = GetParentForm(primeiro))
        form->SelectNext(primeiro);
}

// Writes the chosen row into the edits; true when a code edit's text changed.
bool EscreveEscolha(TDataSet &lista, const QList<QWidget *> &codigos,
                    const QList<QWidget *> &descricoes, bool codigosPrimeiro)
{
    // The texts are taken before anything is written, as they are the only record of the old
    // codes. Choosing the same row again therefore counts as no change, and a change in a
    // description alone does not count either.
    const QStringList antes = TextosCodigos(codigos);
    if (codigosPrimeiro) {
        // Columns are taken in order: with two codes and one description, columns 0 and 1 go to
        // the codes and column 2 to the description.
        for (int i = 0; i < codigos.size(); ++i)
            EscreveColuna(codigos.at(i), lista, i);
        for (int j = 0; j < descricoes.size(); ++j)
            EscreveColuna(descricoes.at(j), lista, int(codigos.size()) + j);
    } else {
        // Here the last two columns are the code and the description, and only the first edit of
        // each list is written. In a five-column result the code comes from column 3 and the
        // description from column 4.
        const int ultima = lista.FieldCount() - 1;
        EscreveColuna(codigos.value(0), lista, ultima - 1);
        EscreveColuna(descricoes.value(0), lista, ultima);
    }
    return TextosCodigos(codigos) != antes;
}

bool ResultadoDe(TResultadoListagem tipo, bool escolhido, bool alterado)
{
    switch (tipo) {
    case TResultadoListagem::Escolhido:
        return escolhido;
    case TResultadoListagem::Alterado:
        return alterado;
    case TResultadoListagem::EscolhidoAlterado:
        return escolhido && alterado;
    }
    return false;
}

// Steps 4 and on of a single-choice listing, once the dialog closed.
bool ConcluiEscolha(TDataSet &lista, bool escolhido, const TOpcoesListagem &opcoes)
{
    QWidget *primeiro = opcoes.Codigos.value(0);
    // On a cancel the edits and LookupConcluido are left as they were, and the focus returns to
    // the first code edit.
    if (!escolhido) {
        Foca(primeiro);
        return false;
    }
    const bool alterado =
        EscreveEscolha(lista, opcoes.Codigos, opcoes.Descricoes, opcoes.CodigosPrimeiro);
    LookupConcluido = true;
    if (opcoes.FocarProximo)
        FocaProximo(primeiro);
    // A cancel has already returned, so the choice is passed as true and only the kind of result
    // and the change of text still matter.
    return ResultadoDe(opcoes.Resultado, true, alterado);
}

} // namespace

// Common path of the single-choice listings that own their query. The rows are checked before
// columns are built, so an empty result never shows a dialog.
bool ExecutaListagem(const TOpcoesListagem &opcoes)
{
    EscopoListagem escopo(true);
    auto dialogo = CriaDialogo<TFormL>();
    dialogo->PreparaConsulta(opcoes.SQL, opcoes.Limitar ? LimiteListagem : 0, opcoes.ViaAbreTabela);
    TQuery &lista = *dialogo->QueryLoc;
    if (lista.IsEmpty()) {
        ListagemVazia(opcoes.Codigos, opcoes.Descricoes);
        return false;
    }
    TOpcoesColunasListagem colunas;
    colunas.Fonte = opcoes.Fonte;
    colunas.RegraTamanho = opcoes.RegraTamanho;
    dialogo->MontaColunas(colunas);
    if (opcoes.Destaque)
        dialogo->DefineDestaque(opcoes.CampoDestaque, opcoes.ValorDestaque, opcoes.CorDestaque);
    if (!opcoes.OrdenarPor.isEmpty())
        dialogo->OrdenarPorCampo(opcoes.OrdenarPor);
    dialogo->ShowModal();
    // The query's state carries the answer: still open after the dialog means a row was chosen,
    // closed means a cancel.
    return ConcluiEscolha(lista, lista.Active(), opcoes);
}

// The options every code-edit listing starts from: the screen's source, its code and description
// edits, the statement and the choices of the call.
static TOpcoesListagem OpcoesListagem(TDataSource *fonte, const QList<QWidget *> &codigos,
                                      const QList<QWidget *> &descricoes, const QString &sql,
                                      bool limitar, bool codigosPrimeiro, bool focarProximo,
                                      TResultadoListagem resultado)
{
    TOpcoesListagem opcoes;
    opcoes.Fonte = fonte;
    opcoes.Codigos = codigos;
    opcoes.Descricoes = descricoes;
    opcoes.SQL = sql;
    opcoes.Limitar = limitar;
    opcoes.CodigosPrimeiro = codigosPrimeiro;
    opcoes.FocarProximo = focarProximo;
    opcoes.Resultado = resultado;
    return opcoes;
}

// Returns true for a chosen row even when the codes stay the same, unlike the variants below that
// report a change of text.
bool MostraListagem(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                    bool codigosPrimeiro, bool focarProximo, const QString &sql,
                    const QList<QWidget *> &descricoes)
{
    TOpcoesListagem opcoes =
        OpcoesListagem(fonte, codigos, descricoes, sql, limitar, codigosPrimeiro, focarProximo,
                       TResultadoListagem::Escolhido);
    opcoes.ViaAbreTabela = true;
    opcoes.RegraTamanho = true;
    return ExecutaListagem(opcoes);
}

// Without a source dataset the column titles come from the statement's aliases or from the column
// names.
bool MostraListagemSemDataSource(const QList<QWidget *> &codigos, bool limitar,
                                 bool codigosPrimeiro, bool focarProximo, const QString &sql,
                                 const QList<QWidget *> &descricoes)
{
    return ExecutaListagem(OpcoesListagem(nullptr, codigos, descricoes, sql, limitar,
                                          codigosPrimeiro, focarProximo,
                                          TResultadoListagem::Alterado));
}

bool MostraListagemDestaque(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                            TColor cor, const QString &valor, const QString &campo,
                            bool codigosPrimeiro, bool focarProximo, const QString &sql,
                            const QList<QWidget *> &descricoes)
{
    TOpcoesListagem opcoes =
        OpcoesListagem(fonte, codigos, descricoes, sql, limitar, codigosPrimeiro, focarProximo,
                       TResultadoListagem::Alterado);
    opcoes.Destaque = true;
    opcoes.CampoDestaque = campo;
    opcoes.ValorDestaque = valor;
    opcoes.CorDestaque = cor;
    return ExecutaListagem(opcoes);
}

bool MostraListagemDestaqueCache(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar,
                                 TColor cor, const QString &valor, const QString &campo,
                                 bool codigosPrimeiro, bool focarProximo, const QString &sql,
                                 const QList<QWidget *> &descricoes)
{
    EscopoListagem escopo(true);
    TQuery &lista = *DMLocCompartilhado().QueryLoc;
    // The same statement on a query that is still open reuses the loaded rows without going to the
    // server, so later changes in the database do not show until another statement is loaded or
    // the query is closed.
    if (sql != UltimoSQLListagem || !lista.Active()) {
        // Forgotten before the reload and recorded again only after Open succeeds. If opening
        // throws, the next call does not take the old statement as loaded.
        UltimoSQLListagem.clear();
        lista.Close();
        lista.SQL().SetText(PreparaSQLListagem(sql, limitar ? LimiteListagem : 0));
        if (lista.ParamCount() > 0)
            lista.Params()[0].SetAsString(QStringLiteral("%"));
        lista.Open();
        // The statement is kept as the caller passed it, not as prepared with the limit, because
        // the comparison above uses the caller's text.
        UltimoSQLListagem = sql;
        if (lista.IsEmpty()) {
            ListagemVazia(codigos, descricoes);
            return false;
        }
    }
    auto dialogo = CriaDialogo<TFormL4>();
    TOpcoesColunasListagem colunas;
    colunas.Fonte = fonte;
    dialogo->MontaColunas(colunas);
    dialogo->DefineDestaque(campo, valor, cor);
    dialogo->ShowModal();

    // The source and the statement are left empty because ConcluiEscolha reads only the edits, the
    // column order, the focus choice and the kind of result.
    const TOpcoesListagem opcoes =
        OpcoesListagem(nullptr, codigos, descricoes, QString(), limitar, codigosPrimeiro,
                       focarProximo, TResultadoListagem::EscolhidoAlterado);
    // The shared query outlives the dialog, so its being open does not prove a choice; the
    // dialog's own Escolhido is needed as well.
    return ConcluiEscolha(lista, dialogo->Escolhido && lista.Active(), opcoes);
}

// The unnamed argument has no effect: codes are taken from column 1 onwards and descriptions after
// them.
bool MostraListagemMultipla(TDataSource *fonte, const QList<QWidget *> &codigos, bool limitar, bool,
                            bool focarProximo, const QString &sql,
                            const QList<QWidget *> &descricoes)
{
    EscopoListagem escopo(true);
    static const QRegularExpression select(QStringLiteral(R"(\bselect\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = select.match(sql);
    if (!m.hasMatch())
        throw Exception(QStringLiteral("A listagem precisa de uma instrução select."));
    // An empty one-character mark column is put in front of the caller's columns. "select loccod,
    // locdes from loc" becomes "select cast('' as varchar(1)) as check, loccod, locdes from loc",
    // which moves each original column one place to the right.
    const QString comMarca = sql.left(m.capturedStart()) +
                             QStringLiteral("select cast('' as varchar(1)) as check, ") +
                             sql.mid(m.capturedEnd());

    auto dialogo = CriaDialogo<TFormLAvanc>();
    dialogo->PreparaConsulta(comMarca, limitar ? LimiteListagem : 0, false);
    TQuery &lista = *dialogo->QueryLoc;
    if (lista.IsEmpty()) {
        ListagemVazia(codigos, descricoes);
        return false;
    }
    TOpcoesColunasListagem colunas;
    colunas.Fonte = fonte;
    colunas.ColunaMarca = true;
    dialogo->MontaColunas(colunas);
    const bool confirmado = dialogo->ShowModal() == mrOk && TFormLAvanc::Confirmado;

    QWidget *primeiro = codigos.value(0);
    if (!confirmado || !lista.Active()) {
        Foca(primeiro);
        return false;
    }
    const int quantosCodigos = int(codigos.size());
    // From here until the filter is removed, only the marked rows are visible to the loop and to
    // the reads after it.
    lista.SetFilter(QStringLiteral("check = 'X'"));
    lista.SetFiltered(true);
    QStringList valores;
    for (lista.First(); !lista.Eof(); lista.Next()) {
        // Starts at 1 to skip the mark column and collects row by row. Two marked rows with codes
        // 1, 10 and 2, 20 give "1,10,2,20".
        for (int c = 1; c <= quantosCodigos && c < lista.FieldCount(); ++c)
            valores << lista.Fields(c).AsString();
    }
    const QString juntos = valores.join(u',');
    // The loop ends past the last row, so the query is moved back before a single choice is read
    // from it.
    lista.First();
    // No comma means a single code value was collected, which is written as an ordinary choice.
    // Two rows, or one row with two codes, take the other branch.
    if (!juntos.contains(u',')) {
        if (auto *dbEdit = dynamic_cast<TDBEdit *>(primeiro))
            AtribuiTextoCampo(dbEdit->Field(), lista.Fields(1).AsString());
        else
            EscreveColuna(primeiro, lista, 1);
        // The descriptions follow the code columns: mark column, codes, then descriptions.
        for (int j = 0; j < descricoes.size(); ++j)
            EscreveColuna(descricoes.at(j), lista, quantosCodigos + 1 + j);
    } else {
        if (auto *dbEdit = dynamic_cast<TDBEdit *>(primeiro))
            AtribuiTextoCampo(dbEdit->Field(), QStringLiteral("VÁRIOS"));
        else
            DefineTextoControle(primeiro, QStringLiteral("VÁRIOS"));
        // The joined codes go to the first description edit, and the other descriptions keep their
        // text. RetornaCodigosFiltro reads the list back from such an edit when the code edit
        // shows "VÁRIOS".
        if (!descricoes.isEmpty())
            DefineTextoControle(descricoes.first(), juntos);
    }
    lista.SetFiltered(false);
    lista.SetFilter(QString());
    LookupConcluido = true;
    if (focarProximo)
        FocaProximo(primeiro);
    return true;
}

bool MostraListagemGrid(TDBGrid *grid, const QList<TField *> &campos, bool codigosPrimeiro,
                        bool avancar, const QString &sql, const QList<Variant> &parametros)
{
    if (!grid || grid->ReadOnly())
        return false;
    // This listing does not raise ListagemAberta, yet clears it on leaving.
    EscopoListagem escopo(false);
    auto dialogo = CriaDialogo<TFormL>();
    TQuery &lista = *dialogo->QueryLoc;
    lista.SQL().SetText(sql);
    if (lista.ParamCount() > 0)
        lista.Params()[0].SetAsString(QStringLiteral("%"));
    // Parameter 0 is the search pattern, so the caller's values start at 1: parametros[0] goes to
    // the second parameter. Values beyond the statement's parameters are ignored.
    for (int i = 0; i < parametros.size() && i + 1 < lista.ParamCount(); ++i)
        lista.Params()[i + 1].SetValue(parametros.at(i));
    lista.Open();
    TField *selecionado = grid->SelectedField();
    if (lista.IsEmpty()) {
        MostraMensagem(QStringLiteral("Listagem vazia!"), MENS_INFORMACAO);
        // An empty result also clears the grid's row: the selected field and the given fields
        // become Null, and null entries in the list are skipped.
        AtribuiCampo(selecionado, Variant::Null());
        for (TField *campo : campos)
            AtribuiCampo(campo, Variant::Null());
        return false;
    }
    TOpcoesColunasListagem colunas;
    colunas.Fonte = grid->DataSource();
    dialogo->MontaColunas(colunas);
    dialogo->ShowModal();
    if (!lista.Active() || !selecionado)
        return false;

    const QString antes = selecionado->AsString();
    // Only the selected field's dataset is put in edit. The fields in `campos` are then assigned
    // without a check of their own, so they should belong to this same dataset.
    TDataSet *dados = selecionado->DataSet();
    if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
    const int ultima = lista.FieldCount() - 1;
    if (codigosPrimeiro) {
        // Column 0 goes to the selected field and column i + 1 to campos[i]. A null entry skips
        // its column without shifting the others, and missing columns leave their fields
        // untouched.
        selecionado->SetValue(lista.Fields(0).Value());
        for (int i = 0; i < campos.size() && i + 1 <= ultima; ++i)
            if (campos.at(i))
                campos.at(i)->SetValue(lista.Fields(i + 1).Value());
    } else {
        // The last two columns are the code and the description. With four columns the selected
        // field takes column 2 and the first further field column 3; a single column fills only
        // the further field.
        if (ultima >= 1)
            selecionado->SetValue(lista.Fields(ultima - 1).Value());
        if (!campos.isEmpty() && campos.first())
            campos.first()->SetValue(lista.Fields(ultima).Value());
    }
    const bool alterado = selecionado->AsString() != antes;
    LookupConcluido = true;
    if (avancar) {
        // An Enter key is made up and handed to the grid navigation, so the selection moves on as
        // it would after typing. It comes last, when the values are already in the row.
        QChar enter(13);
        AvancaColunaGrid(grid, enter);
    }
    return alterado;
}

namespace {

// Throws for a missing source, for a dataset that is not a TQuery and for a query without
// parameters. It runs before the dialog is created, since the search needs parameter 0 for its
// pattern.
void VerificaFonteRegistro(TDataSource *fonte)
{
    auto *consulta = fonte ? qobject_cast<TQuery *>(fonte->DataSet()) : nullptr;
    if (!consulta || consulta->ParamCount() == 0)
        throw Exception(
            QStringLiteral("A pesquisa precisa da consulta da tela, com ao menos um parâmetro."));
}

// The defaults describe the plain record search; only PesquisaRegistroCores changes them.
struct TOpcoesRegistro
{
    bool Cores = false;
    QString CampoStatus;
    QList<TColor> ListaCores;
    QStringList Valores;
    bool LayoutFixo = false;
};

bool ExecutaPesquisaRegistro(const QString &sql, TDataSource *fonte, TField *campoFoco,
                             bool limitar, const TOpcoesRegistro &opcoes,
                             const QList<Variant> &parametros = {})
{
    VerificaFonteRegistro(fonte);
    // The search reopens the screen's query, whose fields may be built anew: the field to focus
    // is found again by its name afterwards.
    TDataSet *dataSetFoco = campoFoco ? campoFoco->DataSet() : nullptr;
    const QString nomeFoco = campoFoco ? campoFoco->FieldName() : QString();
    bool confirmado = false;
    {
        // The inner block destroys the dialog before the focus is set, so the screen's field is
        // focused with the dialog already gone.
        auto dialogo = CriaDialogo<TFormL2>();
        dialogo->Fonte = fonte;
        if (!parametros.isEmpty()) {
            // The further values are set first: the statement prepared below keeps them.
            TQuery *consulta = dialogo->Consulta();
            // The text is set first because it is what gives the query its parameters. The loop
            // has no bounds check, so two further values need a statement with at least three
            // parameters: 0 for the search, then 1 and 2.
            consulta->SQL().SetText(sql);
            for (int i = 0; i < parametros.size(); ++i)
                consulta->Params()[i + 1].SetValue(parametros[i]);
        }
        dialogo->PreparaConsulta(sql, limitar ? LimitePesquisaRegistro : 0, false);
        TOpcoesColunasListagem colunas;
        colunas.Fonte = fonte;
        colunas.AlinhaEsquerda = true;
        colunas.RegraTamanho = opcoes.Cores;
        colunas.LarguraCalculadas = opcoes.Cores;
        dialogo->MontaColunas(colunas);
        // Overrides the alignments and widths that MontaColunas has just set, so it has to come
        // after it. Only the first ten columns are touched, and a shorter result is accepted:
        // column 5 goes right, 6 and 7 are centred, the others go left.
        if (opcoes.LayoutFixo) {
            static const int larguras[] = {37, 24, 232, 112, 100, 105, 62, 116, 169, 22};
            TDBGridColumns &grade = dialogo->DBGridB->Columns();
            for (int i = 0; i < 10 && i < grade.Count(); ++i) {
                TAlignment alinhamento = taLeftJustify;
                if (i == 5)
                    alinhamento = taRightJustify;
                else if (i == 6 || i == 7)
                    alinhamento = taCenter;
                grade[i]->SetAlignment(alinhamento);
                grade[i]->SetWidth(larguras[i]);
            }
            dialogo->LayoutFixo = true;
        }
        if (opcoes.Cores) {
            constexpr int maximo = 7;
            dialogo->ModoCores = true;
            dialogo->CampoStatus = opcoes.CampoStatus;
            // At most seven values and seven colours are kept, counted from the start; shorter
            // lists are taken whole.
            dialogo->Valores = opcoes.Valores.mid(0, maximo);
            dialogo->Cores = opcoes.ListaCores.mid(0, maximo);
        }
        confirmado = dialogo->ShowModal() == mrOk;
    }
    if (dataSetFoco) {
        // The dataset may no longer have a field of that name after the search, in which case the
        // focus is left alone.
        if (TField *campo = dataSetFoco->FindField(nomeFoco))
            campo->FocusControl();
    }
    return confirmado;
}

} // namespace

bool PesquisaRegistro(const QString &sql, TDataSource *fonte, TField *campoFoco, bool limitar)
{
    return ExecutaPesquisaRegistro(sql, fonte, campoFoco, limitar, TOpcoesRegistro());
}

// The values fill the statement's parameters from the second one on; the first stays reserved for
// the typed search.
bool PesquisaRegistroParametros(const QString &sql, const QList<Variant> &parametros,
                                TDataSource *fonte, TField *campoFoco, bool limitar)
{
    return ExecutaPesquisaRegistro(sql, fonte, campoFoco, limitar, TOpcoesRegistro(), parametros);
}

bool PesquisaRegistroCores(const QString &sql, TDataSource *fonte, const QString &campoStatus,
                           bool layoutFixo, bool limitar, TField *campoFoco,
                           const QList<TColor> &cores, const QStringList &valores)
{
    TOpcoesRegistro opcoes;
    opcoes.Cores = true;
    opcoes.CampoStatus = campoStatus;
    opcoes.ListaCores = cores;
    opcoes.Valores = valores;
    opcoes.LayoutFixo = layoutFixo;
    return ExecutaPesquisaRegistro(sql, fonte, campoFoco, limitar, opcoes);
}

QString MontaParametroURL(const QString &nome, const QString &valor)
{
    // An empty value leaves the parameter out altogether. Otherwise the piece ends in "&" so that
    // pieces can be joined directly: name "cod" with value "1,2 3" gives "cod=1,2%203&". An "&"
    // inside the value becomes "%26" and cannot start another parameter, but the name is not
    // encoded.
    if (valor.isEmpty())
        return QString();
    return nome + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(valor, ",;:/")) + u'&';
}

QString RetornaCodigosFiltro(QWidget *edit, QWidget *editLista, bool virgula)
{
    QString texto = TextoControle(edit);
    // "VÁRIOS" is the mark left by a multiple choice, so the codes are read from the list edit
    // instead.
    if (texto == QStringLiteral("VÁRIOS"))
        texto = TextoControle(editLista);
    if (texto.isEmpty())
        return QString();
    // The comma is put in front only when there is a text: "3,7" becomes ",3,7", while an empty
    // edit gives an empty result in both modes.
    return virgula ? u',' + texto : texto;
}
