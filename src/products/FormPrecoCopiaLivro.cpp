/*
 * Lets the user pick a base price book and mark the books that receive its prices, then holds the
 * statement that does the copying. Choosing the base through the lookup loads the other books into
 * a cached query, whose "check" column carries the marks. The copy button validates, asks, stores
 * the result in LivroBase, LivrosAlvo and Confirmado and closes, so the caller reads them after
 * the modal call returns. CodigosLivros turns the stored list back into numbers for
 * CopiaLivroPreco, which is independent of the dialog and writes everything in a single
 * transaction.
 */
#include "products/FormPrecoCopiaLivro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

QPointer<TFormPrecoCopiaLivro> FormPrecoCopiaLivro;

namespace {

// Writes the numbers as a PostgreSQL array literal: 3 and 7 give "{3,7}". An empty list gives
// "{}", which matches no row when compared with any(). As the items are integers, no quoting is
// needed.
QString ListaInteirosSQL(const QList<int> &valores)
{
    QStringList itens;
    for (int v : valores)
        itens << QString::number(v);
    return QLatin1Char('{') + itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

TFormPrecoCopiaLivro::TFormPrecoCopiaLivro(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPrecoCopiaLivro"));
    SetCaption(QStringLiteral("Copiar Precificação [13.10.25.1]"));
    SetPosition(poScreenCenter);
    // The form has to see keys before the focused control does, or the Esc, F1 and Enter handling
    // below would depend on where the focus is.
    SetKeyPreview(true);
    resize(520, 420);

    QueryLP = new TQuery(&dbvux(), this);
    QueryLP->setObjectName(QStringLiteral("QueryLP"));
    // "check" is a constant made up by the query, not a column of lp, so every book starts
    // unmarked. The parameter is the base book, which is thereby left out of its own targets.
    QueryLP->SQL().SetText(
        QStringLiteral("select cast(' ' as varchar(1)) as \"check\", lpcod,lpdes\n"
                       "from lp where lpcod <> :0\n"
                       "order by lpcod"));
    // Marking a row edits and posts it. With cached updates those posts stay in memory, and
    // nothing in this class applies them to the database.
    QueryLP->SetCachedUpdates(true);
    DsLP = new TDataSource(this);
    DsLP->SetDataSet(QueryLP);

    auto *raiz = new QVBoxLayout(this);
    auto *base = new QHBoxLayout;
    base->addWidget(new TLabel(QStringLiteral("Livro  Base"), this));
    EditLPCod = new TEdit(this);
    EditLPCod->SetName(QStringLiteral("EditLPCod"));
    EditLPCod->SetMaxLength(3);
    EditLPCod->SetWidth(60);
    bbLP = new TBitBtn(this);
    bbLP->SetName(QStringLiteral("bbLP"));
    bbLP->SetCaption(QStringLiteral("..."));
    bbLP->SetWidth(28);
    EditLPDes = new TEdit(this);
    EditLPDes->SetName(QStringLiteral("EditLPDes"));
    EditLPDes->SetReadOnly(true);
    EditLPDes->SetColor(clInfoBk);
    EditLPDes->SetTabStop(false);
    base->addWidget(EditLPCod);
    base->addWidget(bbLP);
    base->addWidget(EditLPDes, 1);
    raiz->addLayout(base);

    auto *alvos = new TGroupBox(this);
    alvos->SetName(QStringLiteral("gbLivrosAlvo"));
    alvos->SetCaption(QStringLiteral("Copiar para - Livros Alvo"));
    auto *la = new QVBoxLayout(alvos);
    DBGridLP = new TDBGrid(alvos);
    DBGridLP->SetName(QStringLiteral("DBGridLP"));
    DBGridLP->SetDataSource(DsLP);
    // Cells cannot be typed in; marks change only through the double click and title click
    // handlers, which edit the dataset directly.
    DBGridLP->SetReadOnly(true);
    DBGridLP->SetOptions(DBGridLP->Options() | dgRowSelect);
    // The mark column must stay first, since the handlers and AbreLivrosAlvo reach it as column 0.
    const std::pair<const char *, QString> colunas[] = {{"check", QStringLiteral(" ")},
                                                        {"lpcod", QStringLiteral("Código")},
                                                        {"lpdes", QStringLiteral("Descrição")}};
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = DBGridLP->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(titulo);
    }
    DBGridLP->Columns()[0]->SetWidth(24);
    la->addWidget(DBGridLP);
    raiz->addWidget(alvos, 1);

    auto *baixo = new QHBoxLayout;
    lbQtdeProd = new TLabel(this);
    lbQtdeProd->SetName(QStringLiteral("lbQtdeProd"));
    bbCopiar = new TBitBtn(this);
    bbCopiar->SetName(QStringLiteral("bbCopiar"));
    bbCopiar->SetCaption(QStringLiteral("&Copiar"));
    baixo->addWidget(lbQtdeProd, 1);
    baixo->addWidget(bbCopiar);
    raiz->addLayout(baixo);

    bbLP->OnClick = {this, [this](QObject *s) { bbLPClick(s); }};
    // The callback holds a QPointer rather than a bare this, so a call arriving after the dialog
    // is gone does nothing.
    LookupLP = TCriadorLookup::Create(
        EditLPCod, {EditLPDes}, bbLP,
        [self = QPointer<TFormPrecoCopiaLivro>(this)](QObject *s, int tipo, QString &sql) {
            if (self)
                self->RetornaSQLLookup(s, tipo, sql);
        });
    bbCopiar->OnClick = {this, [this](QObject *s) { bbCopiarClick(s); }};
    DBGridLP->OnDblClick = {this, [this](QObject *s) { DBGridLPDblClick(s); }};
    DBGridLP->OnTitleClick = {this, [this](TColumn *c) { DBGridLPTitleClick(c); }};
    OnShow = {this, [this](QObject *s) { FormShow(s); }};
    OnKeyDown = {this, [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); }};
    OnKeyPress = {this, [this](QObject *s, QChar &k) { FormKeyPress(s, k); }};
}

void TFormPrecoCopiaLivro::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // For another sender, or a tipo other than 1 and 2, sql is left as it came.
    if (sender != EditLPCod && sender != bbLP)
        return;
    if (tipo == 1)
        sql = QStringLiteral("select lpdes from lp where lpcod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select lpcod as Código,        cast(lpdes as varchar(100)) as "
                             "Descrição from lp where lpdes like :0 order by lpcod desc ");
}

void TFormPrecoCopiaLivro::bbLPClick(QObject *sender)
{
    // The targets are reloaded only when the lookup reports success; otherwise the listed books
    // and their marks stay.
    if (LookupLP->Executar(sender))
        AbreLivrosAlvo();
}

void TFormPrecoCopiaLivro::AbreLivrosAlvo()
{
    // Closing first makes the query run again with the new base book, which also discards the
    // marks made for the previous one.
    if (QueryLP->Active())
        QueryLP->Close();
    QueryLP->Params()[0].SetValue(Variant(EditLPCod->Text().trimmed().toInt()));
    AbreTabela(*QueryLP);
    // The title doubles as the state of the mark-all toggle. The new rows are unmarked, so a
    // leftover "X" would make the first click unmark instead of mark.
    DBGridLP->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
}

// Acts on the current row only, so callers place the cursor and make sure the query is open.
void TFormPrecoCopiaLivro::MarcaLinha(const QString &marca)
{
    QueryLP->Edit();
    QueryLP->FieldByName(QStringLiteral("check")).SetAsString(marca);
    QueryLP->Post();
}

void TFormPrecoCopiaLivro::DBGridLPDblClick(QObject *)
{
    // Only a double click in the mark column counts; the others are ignored.
    if (!QueryLP->Active() || QueryLP->IsEmpty() || DBGridLP->SelectedIndex() != 0)
        return;
    MarcaLinha(QueryLP->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X")
                   ? QStringLiteral(" ")
                   : QStringLiteral("X"));
}

void TFormPrecoCopiaLivro::DBGridLPTitleClick(TColumn *coluna)
{
    if (!QueryLP->Active())
        return;
    if (coluna == DBGridLP->Columns()[0]) {
        // The next state comes from the title, not from the rows. With a blank title and two books
        // already marked by hand, a click marks them all, and the next click clears them all.
        const QString marca = coluna->Title().Caption() == QLatin1String("X") ? QStringLiteral(" ")
                                                                              : QStringLiteral("X");
        coluna->Title().SetCaption(marca);
        QueryLP->DisableControls();
        for (QueryLP->First(); !QueryLP->Eof(); QueryLP->Next())
            MarcaLinha(marca);
        // The cursor ends on the first book, not on the one that was current before the click.
        QueryLP->First();
        QueryLP->EnableControls();
        return;
    }
    QString valor;
    const QString rotulo = coluna->Title().Caption();
    if (!InputQuery(QStringLiteral("Busca de Livro"),
                    QStringLiteral("Informe (o/a) ") + rotulo + QStringLiteral("."), valor))
        return;
    // The search ignores case and accepts the beginning of a value, so "ata" finds a description
    // starting with "Atacado".
    if (!QueryLP->Locate(coluna->FieldName(), Variant(valor), loCaseInsensitive | loPartialKey))
        MostraMensagem(QStringLiteral("Livro não encontrado."), MENS_INFORMACAO);
}

// Checks the base book first and then the marks, showing one message for the first thing that is
// missing. It moves the cursor of QueryLP and does not put it back.
bool TFormPrecoCopiaLivro::ValidaCopia()
{
    if (EditLPCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o Livro Base."), MENS_ADVERTENCIA);
        EditLPCod->SetFocus();
        return false;
    }
    bool algum = false;
    // Stops soon after the first "X", as one mark is enough. A query that was never opened leaves
    // algum false and gets the same message as a list without marks.
    if (QueryLP->Active())
        for (QueryLP->First(); !QueryLP->Eof() && !algum; QueryLP->Next())
            algum = QueryLP->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X");
    if (!algum) {
        MostraMensagem(QStringLiteral("Selecione o(s) livro(s) onde deseja aplicar a cópia"),
                       MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormPrecoCopiaLivro::bbCopiarClick(QObject *)
{
    if (!ValidaCopia())
        return;
    // Any answer but yes keeps the dialog open with its marks, and Confirmado stays false.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja copiar o livro ") +
                           EditLPCod->Text() + QStringLiteral(" - ") + EditLPDes->Text() +
                           QStringLiteral(" para os livros selecionados?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    LivroBase = EditLPCod->Text().trimmed();
    QStringList codigos{QStringLiteral("0")};
    // Starts again from the first row because ValidaCopia has moved the cursor, and goes to the
    // end to gather every marked code.
    for (QueryLP->First(); !QueryLP->Eof(); QueryLP->Next())
        if (QueryLP->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X"))
            codigos << QueryLP->FieldByName(QStringLiteral("lpcod")).AsString();
    LivrosAlvo = QLatin1Char('(') + codigos.join(QLatin1Char(',')) + QLatin1Char(')');
    // Set only once both results are filled in, since the caller takes it as the sign that they
    // can be used.
    Confirmado = true;
    Close();
}

void TFormPrecoCopiaLivro::FormShow(QObject *)
{
    IniciaFormulario(this);
    EditLPCod->SetFocus();
}

void TFormPrecoCopiaLivro::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F1) {
        // Zeroing the key marks it as handled, so it does not go on to the focused control.
        key = 0;
        AbreAjuda(0);
        return;
    }
    if (key != VK_ESCAPE)
        return;
    key = 0;
    // Esc works in two steps. While targets are listed it asks and, on yes, only closes the list;
    // with no list open or an empty one, it closes the dialog.
    if (!QueryLP->Active() || QueryLP->IsEmpty()) {
        Close();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Drops an edit in progress before closing the query. The form stays open, and the next Esc
    // takes the closing branch above.
    QueryLP->Cancel();
    QueryLP->Close();
}

void TFormPrecoCopiaLivro::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

QList<int> TFormPrecoCopiaLivro::CodigosLivros(const QString &lista)
{
    QList<int> codigos;
    QString texto = lista;
    texto.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    // Entries that are not numbers are skipped along with the 0, so "(0,x,7)" gives only 7 and
    // "(0)" gives an empty list.
    for (const QString &item : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = item.trimmed().toInt(&ok);
        if (ok && codigo != 0)
            codigos << codigo;
    }
    return codigos;
}

int CopiaLivroPreco(int livroBase, const QList<int> &livrosAlvo, const QList<int> &produtos)
{
    // Each base row is joined with each target book: two products and targets 3 and 7 make four
    // rows. The conflict clause relies on a unique key over book and product, and "excluded" is
    // the row that could not be inserted. On an update, its user and time go to the altering
    // columns, so the record of who first created the row survives. Since localtimestamp is fixed
    // at the start of the transaction, all rows of one copy carry the same time.
    const QString sql = QStringLiteral(
        "insert into preco as p (precolpcod, precoprocod, precodisp, precoperccom, "
        "precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, "
        "precocadusuparcod, precocadhorario, acao)\n"
        "select a.lpcod, b.precoprocod, b.precodisp, b.precoperccom, b.precomargideal, "
        "b.precovlvendafuturo, b.precovlvendaatual, b.precodesc, b.precoaum, :0, "
        "localtimestamp, :1\n"
        "from preco b\n"
        "join lp a on a.lpcod = any(cast(:2 as integer[])) and a.lpcod <> b.precolpcod\n"
        "where b.precolpcod = :3 and b.precoprocod = any(cast(:4 as integer[]))\n"
        "order by a.lpcod, b.precoprocod\n"
        "on conflict (precolpcod, precoprocod) do update set\n"
        " precodisp = excluded.precodisp, precoperccom = excluded.precoperccom,\n"
        " precomargideal = excluded.precomargideal,\n"
        " precovlvendafuturo = excluded.precovlvendafuturo,\n"
        " precovlvendaatual = excluded.precovlvendaatual, precodesc = excluded.precodesc,\n"
        " precoaum = excluded.precoaum, precoaltusuparcod = excluded.precocadusuparcod,\n"
        " precoalthorario = excluded.precocadhorario, acao = excluded.acao");
    // Opened before the statement and confirmed after it. If Execute throws, Confirmar is never
    // reached and no row is kept.
    TEscopoTransacao transacao;
    // The values are bound by position: user, acao, target books, base book, products. Their order
    // must follow the numbers :0 to :4 in the statement.
    const int linhas =
        dbvux().Execute(sql, VarArrayOf({Variant(Sessao.CodigoUsuario),
                                         Variant(QStringLiteral("PRECIFICAÇÃO - CÓPIA DE LIVRO")),
                                         Variant(ListaInteirosSQL(livrosAlvo)), Variant(livroBase),
                                         Variant(ListaInteirosSQL(produtos))}));
    transacao.Confirmar();
    return linhas;
}
