/*
 * Connects a code edit, its descriptions and its list button to the searches that fill them.
 * Entering the edit stores its text, changing it drops that text and the descriptions, and leaving
 * it runs either the screen's own button handler or Executar. Executar opens the listing for a
 * button; for any other sender it resolves the typed code with the code statement or, when that is
 * switched off, with the listing statement. The statements come from the callback at each search,
 * kind 1 for the code and kind 2 for the listing. ListagemAberta blocks nested searches, and
 * LookupConcluido marks a lookup as finished.
 */
#include "core/listings/CriadorLookup.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/ConsultaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "core/listings/Listagens.h"
#include "core/listings/SQLListagem.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>

namespace {

// Text a multiple selection shows in the code edit in place of a code; CodigosSQLIn then reads the
// real list from the first description.
const QString Varios = QStringLiteral("VÁRIOS");

// A hidden control, or a widget with no TControl behind it, is left alone.
void Foca(QWidget *controle)
{
    TControl *c = ControlOf(controle);
    if (c && c->Visible())
        c->SetFocus();
}

// The name of the first select item: the text after "select" up to the first "," without an
// " as " alias.
QString PrimeiraColuna(const QString &sql)
{
    // The search for "select" is case-sensitive, while the one for " as " is not. "select clicod
    // as Codigo,clides from cli" gives "clicod". The first item should hold no comma of its own,
    // since the text is cut at the first one found.
    const int select = sql.indexOf(QStringLiteral("select"));
    if (select < 0)
        return QString();
    QString item = sql.mid(select + 6);
    const int virgula = item.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        item = item.left(virgula);
    const int as = item.indexOf(QStringLiteral(" as "), 0, Qt::CaseInsensitive);
    if (as >= 0)
        item = item.left(as);
    return item.trimmed();
}

// Whether the form owning the edit has the button as its active control.
bool BotaoAtivo(QWidget *codigo, QWidget *botao)
{
    TForm *form = codigo ? GetParentForm(codigo) : nullptr;
    return form && botao && form->ActiveControl() == botao;
}

} // namespace

// The edit becomes the QObject parent, so it deletes the lookup. Handlers are examined once, here:
// the screen must set its own before creating the lookup, because one assigned later would replace
// the lookup's.
TCriadorLookup::TCriadorLookup(QWidget *codigo, const QList<QWidget *> &descricoes, QWidget *botao,
                               TSQLLookupEvent sql)
    : QObject(codigo), codigo_(codigo), descricoes_(descricoes), botao_(botao), sql_(std::move(sql))
{
    // The installed handlers stay in the controls and can be called after the lookup is gone. The
    // guarded pointer turns such calls into no-ops.
    QPointer<TCriadorLookup> self(this);
    if (TControl *edit = ControlOf(codigo)) {
        if (edit->OnEnter)
            enterTela_ = edit->OnEnter;
        else
            edit->OnEnter = [self](QObject *sender) {
                if (self)
                    self->EditEnter(sender);
            };
        if (edit->OnChange)
            changeTela_ = edit->OnChange;
        else
            edit->OnChange = [self](QObject *sender) {
                if (self)
                    self->EditChange(sender);
            };
        if (edit->OnExit)
            exitTela_ = edit->OnExit;
        else
            edit->OnExit = [self](QObject *sender) {
                if (self)
                    self->EditExit(sender);
            };
        if (edit->OnKeyPress)
            keyPressTela_ = edit->OnKeyPress;
        else
            edit->OnKeyPress = [self](QObject *sender, QChar &key) {
                if (self)
                    self->EditKeyPress(sender, key);
            };
    }
    // A click handler found here is kept because EditExit runs it instead of Executar.
    if (TControl *lista = ControlOf(botao)) {
        if (lista->OnClick)
            cliqueBotaoTela_ = lista->OnClick;
        else
            lista->OnClick = [self](QObject *sender) {
                if (self)
                    self->BotaoClick(sender);
            };
    }
}

TCriadorLookup::~TCriadorLookup() = default;

TCriadorLookup *TCriadorLookup::Create(QWidget *codigo, const QList<QWidget *> &descricoes,
                                       QWidget *botao, TSQLLookupEvent sql)
{
    return new TCriadorLookup(codigo, descricoes, botao, std::move(sql));
}

TCriadorLookup *TCriadorLookup::CreateComDataSet(QWidget *codigo,
                                                 const QList<QWidget *> &descricoes, QWidget *botao,
                                                 TDataSet *, TSQLLookupEvent sql)
{
    return new TCriadorLookup(codigo, descricoes, botao, std::move(sql));
}

void TCriadorLookup::DefinirDependentes(const QList<QWidget *> &dependentes)
{
    dependentes_ = dependentes;
}

void TCriadorLookup::DefinirDestaque(const QString &campo, const QString &valor, TColor cor)
{
    destaque_ = std::make_unique<TLookupDestaque>(campo, valor, cor);
}

// Null for a plain edit and for a data-aware one without a data source, so callers must expect
// that.
TDataSet *TCriadorLookup::DataSet() const
{
    auto *dbEdit = dynamic_cast<TDBEdit *>(codigo_.data());
    TDataSource *fonte = dbEdit ? dbEdit->DataSource() : nullptr;
    return fonte ? fonte->DataSet() : nullptr;
}

QString TCriadorLookup::Codigo() const
{
    return TextoControle(codigo_);
}

// Only the current text loses its leading zeros, not the stored one. An edit entered with 007 and
// left untouched compares 7 with 007 and counts as changed.
bool TCriadorLookup::CodigoAlterado() const
{
    return RemoveZerosEsquerda(Codigo()) != ultimoCodigo_;
}

QString TCriadorLookup::CodigosSQLIn() const
{
    QString codigos = Codigo();
    // With several codes chosen the edit holds only the marker, and the comma-separated codes are
    // in the first description.
    if (codigos == Varios)
        codigos = TextoControle(descricoes_.value(0));
    if (codigos.isEmpty())
        return QString();
    QStringList itens = codigos.split(QLatin1Char(','));
    // Inner quotes are doubled before the outer ones are added, so an item cannot end its literal
    // early: O'B,2 gives 'O''B','2'. Spaces around an item are kept.
    for (QString &item : itens)
        item = QLatin1Char('\'') + item.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return itens.join(QLatin1Char(','));
}

// Without a callback the result is an empty statement.
QString TCriadorLookup::Sql(int tipo)
{
    QString sql;
    if (sql_)
        sql_(codigo_, tipo, sql);
    return sql;
}

void TCriadorLookup::EditEnter(QObject *)
{
    RegistraCodigoEntrada(codigo_, descricoes_);
    DestacaControle(codigo_);
    // Kept so that Executar can recognise an untouched code when the edit is left.
    ultimoCodigo_ = Codigo();
}

void TCriadorLookup::EditChange(QObject *)
{
    LimpaDescricoesCodigo(codigo_, descricoes_);
    // Clearing the stored text forces a new search even if the same code is typed again. This is
    // needed because the descriptions were just cleared: entering with 15 and retyping 15 compares
    // 15 with an empty text.
    ultimoCodigo_.clear();
    if (!dependentes_.isEmpty())
        LimpaDescricoesCodigo(codigo_, dependentes_);
}

void TCriadorLookup::EditExit(QObject *)
{
    RestauraCorControle(codigo_);
    if (Codigo().isEmpty())
        return;
    // The code edit is passed as sender, which makes Executar search for the code instead of
    // opening the listing. If the search raises, the edit is emptied so that a refused code does
    // not stay, and the exception goes on to the caller. The edit is tested again because a
    // handler may have destroyed it.
    try {
        if (cliqueBotaoTela_)
            cliqueBotaoTela_(codigo_);
        else
            Executar(codigo_);
    } catch (...) {
        if (codigo_)
            DefineTextoControle(codigo_, QString());
        throw;
    }
}

void TCriadorLookup::EditKeyPress(QObject *, QChar &key)
{
    // The space has to be handled before the numeric filter, which deals with digits. A null key
    // has already been consumed and skips the filter.
    EspacoAbreListagem(codigo_, key, DataSet(), botao_);
    if (filtrarNumeros_ && !key.isNull())
        FiltraTeclaNumerica(key);
}

void TCriadorLookup::BotaoClick(QObject *sender)
{
    Executar(sender);
}

bool TCriadorLookup::Executar(QObject *sender)
{
    if (!codigo_)
        return false;
    const QList<QWidget *> codigos{codigo_.data()};

    // Multiple selection is tested first, so a highlight defined for the lookup plays no part in
    // that listing.
    if (qobject_cast<QAbstractButton *>(sender)) {
        const QString sql = Sql(2);
        if (selecaoMultipla_)
            return MostraListagemMultipla(fonteListagem_, codigos, false, true, true, sql,
                                          descricoes_);
        if (destaque_)
            return MostraListagemDestaque(fonteListagem_, codigos, true, destaque_->Cor(),
                                          destaque_->Valor(), destaque_->Campo(), true, true, sql,
                                          descricoes_);
        return MostraListagem(fonteListagem_, codigos, true, true, true, sql, descricoes_);
    }

    // Repeated here because a screen with its own exit handler calls Executar directly, without
    // passing through EditExit.
    RestauraCorControle(codigo_);
    const QString texto = Codigo();
    if (texto.isEmpty()) {
        LookupConcluido = true;
        return false;
    }
    const QWidget *primeira = descricoes_.value(0);
    // An untouched code whose first description is still filled needs no statement. An edit
    // without descriptions passes on the code alone. The result is false although the lookup is
    // complete, so LookupConcluido is what tells the two apart.
    if (RemoveZerosEsquerda(texto) == ultimoCodigo_ &&
        (!primeira || !TextoControle(primeira).isEmpty())) {
        MemorizaDescricoes(descricoes_, u'p');
        LookupConcluido = true;
        return false;
    }

    // A numeric code edit (FiltrarNumeros, one code) takes digits only, typed or pasted:
    // anything else is refused with the program's text for an invalid value before a statement
    // could compare it with a number, and leaving the edit then empties it.
    if (filtrarNumeros_ && !selecaoMultipla_) {
        // Comparing with '0' and '9' accepts only those ten digits, not the digits of other
        // scripts. 12a is refused at the a and -5 at the sign.
        for (const QChar c : texto)
            if (c < u'0' || c > u'9')
                throw Exception(QStringLiteral("Valor inválido para o campo."));
    }
    // Switching the code statement off takes precedence over multiple selection.
    if (!usarSQLCodigo_)
        return BuscaPorListagem(Sql(2));
    if (selecaoMultipla_)
        return BuscaPorCodigoVarios(fonteListagem_, codigo_, descricoes_, false, true, botao_,
                                    Sql(2), Sql(1));
    return BuscaCodigo();
}

// The code search of the lookup: as BuscaPorCodigo, with the lookup's own listing (its
// highlight, true only when the choice changed the code) when the code is not found.
bool TCriadorLookup::BuscaCodigo()
{
    if (ListagemAberta)
        return false;
    const QString sqlLista = Sql(2);
    const Variant valores = ValoresDoCodigo(Sql(1), Codigo());
    // The statement's result may be a single value or an array; both forms are handled, and the
    // first value decides whether the code was found.
    const Variant primeiro = valores.IsArray() ? valores[0] : valores;
    if (!ValorCodigoNaoEncontrado(primeiro)) {
        const int quantos = valores.IsArray() ? valores.ArrayLength() : 1;
        // The values hold descriptions only, without the code, so value 0 belongs to description
        // 0. The shorter list sets the limit: three values and two descriptions fill two controls.
        for (int i = 0; i < descricoes_.size() && i < quantos; ++i)
            DefineTextoControle(descricoes_.at(i),
                                VariantParaTexto(valores.IsArray() ? valores[i] : valores));
        LookupConcluido = true;
        return true;
    }
    TOpcoesListagem opcoes;
    opcoes.Fonte = fonteListagem_;
    opcoes.Codigos = {codigo_.data()};
    opcoes.Descricoes = descricoes_;
    opcoes.SQL = sqlLista;
    opcoes.Limitar = true;
    opcoes.CodigosPrimeiro = true;
    opcoes.FocarProximo = BotaoAtivo(codigo_, botao_);
    opcoes.ViaAbreTabela = true;
    opcoes.RegraTamanho = true;
    opcoes.Resultado = TResultadoListagem::Alterado;
    if (destaque_) {
        opcoes.Destaque = true;
        opcoes.CampoDestaque = destaque_->Campo();
        opcoes.ValorDestaque = destaque_->Valor();
        opcoes.CorDestaque = destaque_->Cor();
    }
    return ExecutaListagem(opcoes);
}

bool TCriadorLookup::BuscaPorListagem(const QString &sql)
{
    const QString texto = Codigo();
    // This test must precede the scope object below. Otherwise a nested call would reset the flag
    // of the listing still open.
    if (texto.isEmpty() || ListagemAberta)
        return false;

    // The destructor lowers the flag on each way out, including an exception from the statement or
    // the dialog.
    struct TEscopo
    {
        TEscopo() { ListagemAberta = true; }
        ~TEscopo() { ListagemAberta = false; }
    } escopo;

    std::unique_ptr<TFormL> dialogo(CreateForm<TFormL>());
    // The dialog's own query is used even when the dialog is never shown, so the single-row and
    // several-row cases read the same data.
    TQuery &lista = *dialogo->QueryLoc;
    lista.Close();
    lista.SQL().SetText(PreparaSQLListagem(sql, LimiteListagem));
    dialogo->OrdenarPorCampo(PrimeiraColuna(sql));

    // Closing first lets the statement be opened again with another value. A statement without
    // parameters runs as it stands.
    const auto abre = [&lista](const QString &valor) {
        lista.Close();
        if (lista.ParamCount() > 0)
            lista.Params()[0].SetAsString(valor);
        AbreTabela(lista);
    };
    abre(texto);
    if (lista.IsEmpty())
        abre(QStringLiteral("%"));

    const QList<QWidget *> codigos{codigo_.data()};
    // Even the unrestricted search found nothing. The code and descriptions are emptied and the
    // focus returns to the edit.
    if (lista.IsEmpty()) {
        MostraMensagem(QStringLiteral("Listagem vazia!"), MENS_INFORMACAO);
        for (QWidget *codigo : codigos) {
            if (auto *dbEdit = dynamic_cast<TDBEdit *>(codigo)) {
                if (TField *campo = dbEdit->Field()) {
                    // Clearing a field is a change to its record, so a dataset that is only
                    // browsing is put into edit mode first.
                    if (campo->DataSet() && !campo->DataSet()->EmEdicao())
                        campo->DataSet()->Edit();
                    campo->Clear();
                }
            } else {
                DefineTextoControle(codigo, QString());
            }
        }
        for (QWidget *descricao : descricoes_)
            DefineTextoControle(descricao, QString());
        Foca(codigo_);
        return false;
    }

    // A single row is taken straight from the open query. With several, the query is already open
    // and the columns are built here, so the dialog's preparation on showing is turned off
    // beforehand.
    if (lista.RecordCount() > 1) {
        dialogo->PreparaAoMostrar = false;
        dialogo->MontaColunas(TOpcoesColunasListagem());
        dialogo->ShowModal();
    }

    // A query closed by the dialog means no row was chosen; the edit and the descriptions keep
    // their contents.
    if (!lista.Active()) {
        Foca(codigo_);
        return false;
    }
    const int quantosCodigos = int(codigos.size());
    // Fields are matched by position: the code takes field 0, and the descriptions take fields 1,
    // 2 and so on, as far as the statement has columns. A data-aware edit is written through its
    // field, and only while its dataset is being edited.
    for (int i = 0; i < quantosCodigos && i < lista.FieldCount(); ++i) {
        if (auto *dbEdit = dynamic_cast<TDBEdit *>(codigos.at(i))) {
            if (dbEdit->Field() && dbEdit->Field()->DataSet() &&
                dbEdit->Field()->DataSet()->EmEdicao())
                dbEdit->Field()->SetAsString(VariantParaTexto(lista.Fields(i).Value()));
        } else {
            DefineTextoControle(codigos.at(i), VariantParaTexto(lista.Fields(i).Value()));
        }
    }
    // The descriptions have to follow the code, since EditChange clears them when the code edit
    // changes.
    for (int j = 0; j < descricoes_.size() && quantosCodigos + j < lista.FieldCount(); ++j)
        DefineTextoControle(descricoes_.at(j),
                            VariantParaTexto(lista.Fields(quantosCodigos + j).Value()));
    LookupConcluido = true;
    return true;
}
