/*
 * Runs an incremental search over a result grid: a key press edits the text held in the status
 * bar's second panel, turns it into a LIKE pattern and hands column and pattern to the derived
 * dialog's AbrePorColuna. The panel is the one store of the typed text, so the key handler reads
 * it and writes it back. MontaGrade has to run before the handlers and column helpers, since it
 * creates the grid and status bar they use. The static methods serve a derived dialog's filter
 * panel, lookups and row colours.
 */
#include "sales/FormBuscaPedido.h"

#include "core/data/Conexao.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"

#include <QGridLayout>
#include <QStringList>
#include <QVBoxLayout>

TFormBuscaPedido::TFormBuscaPedido(QWidget *parent, const QString &nome, const QString &titulo)
    : TForm(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    resize(1000, 560);
    QueryLoc = new TQuery(&dbvux(), this);
    QueryLoc->setObjectName(QStringLiteral("QueryLoc"));
    DsLoc = new TDataSource(this);
    DsLoc->setObjectName(QStringLiteral("DsLoc"));
    DsLoc->SetDataSet(QueryLoc);
    // The two money fields are declared while the query has no statement yet, so their format is
    // in place when a derived dialog opens it.
    for (const char *dinheiro : {"pvvltotal", "pvvltotalate"})
        QueryLoc->AddField(QString::fromLatin1(dinheiro), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
}

TFormBuscaPedido::~TFormBuscaPedido() = default;

void TFormBuscaPedido::MontaGrade(QVBoxLayout *layout,
                                  const std::vector<std::pair<const char *, const char *>> &colunas)
{
    DBGridB = new TDBGrid(this);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetDataSource(DsLoc);
    DBGridB->SetReadOnly(true);
    for (const auto &[campo, titulo] : colunas) {
        TColumn *coluna = DBGridB->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(campo));
        coluna->Title().SetCaption(QString::fromUtf8(titulo));
    }
    DBGridB->OnKeyPress = [this](QObject *s, QChar &k) { DBGridBKeyPress(s, k); };
    DBGridB->OnDblClick = [this](QObject *) { Escolher(); };
    DBGridB->OnColEnter = [this](QObject *) { MostraColuna(); };
    DBGridB->OnTitleClick = [this](TColumn *coluna) { DBGridBTitleClick(coluna); };
    DBGridB->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            DesenhaCelulaGrid(DBGridB, CorLinha(), rect, this, estado, coluna);
        }};
    layout->addWidget(DBGridB, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // Panel 0 shows the search column's title and panel 1 holds the typed text; the other methods
    // address them by these positions.
    StatusBar1->Panels().Add().SetWidth(250);
    StatusBar1->Panels().Add().SetWidth(300);
    layout->addWidget(StatusBar1);
}

int TFormBuscaPedido::ColunaGrade() const
{
    // Clamps to the dialog's own columns: with 5 of them an index of -1 gives 0 and 7 gives 4, so
    // the virtual column methods get a number in range.
    return qBound(0, DBGridB->SelectedIndex(), NumeroColunas() - 1);
}

void TFormBuscaPedido::MostraColuna()
{
    StatusBar1->Panels()[0].SetText(QStringLiteral("Busca por ") +
                                    TituloColuna(ColunaGrade()).toUpper() + QStringLiteral(":"));
}

// Does nothing by default. DBGridBKeyPress calls it before reading panel 1, so an override that
// clears the panel makes the key start a new text.
void TFormBuscaPedido::TrocaColunaDigitada(int) {}

bool TFormBuscaPedido::AceitaLetra(QChar key) const
{
    return key.unicode() >= 32;
}

QString TFormBuscaPedido::PadraoDigitado(const QString &digitado) const
{
    // The pieces are escaped before they are joined, so a typed % stays literal while the % put
    // between pieces is a wildcard: "ANA S" gives "ANA%S%", and an empty text gives "%".
    QStringList partes = digitado.split(QLatin1Char(' '));
    for (QString &p : partes)
        p = EscapaCuringasLike(p);
    return partes.join(QLatin1Char('%')) + QStringLiteral("%");
}

void TFormBuscaPedido::DBGridBKeyPress(QObject *, QChar &key)
{
    if (key == QChar(13)) {
        key = QChar();
        Escolher();
        return;
    }
    if (key == QChar(27)) {
        key = QChar();
        QueryLoc->Close();
        SetModalResult(mrCancel);
        return;
    }
    const int coluna = ColunaGrade();
    const bool texto = ColunaTexto(coluna);
    TrocaColunaDigitada(coluna);
    QString digitado = StatusBar1->Panels()[1].Text();
    if (key == QChar(8)) {
        digitado.chop(1);
    } else if (!texto) {
        if (!key.isDigit() && key != QLatin1Char(',') && key != QLatin1Char('.')) {
            key = QChar();
            return;
        }
        // A comma is stored as a point, so "12," followed by 5 searches for "12.5%"; number
        // columns get no leading % and match from the start.
        digitado += key == QLatin1Char(',') ? QLatin1Char('.') : key;
    } else {
        // A leading blank would add nothing but another wildcard, so it is refused like the keys
        // AceitaLetra rejects: the key is cleared and no search runs.
        if (!AceitaLetra(key) || (key == QLatin1Char(' ') && digitado.isEmpty())) {
            key = QChar();
            return;
        }
        digitado += key.toUpper();
    }
    key = QChar();
    StatusBar1->Panels()[1].SetText(digitado);
    QString padrao = PadraoDigitado(digitado);
    if (texto)
        padrao.prepend(QLatin1Char('%'));
    AbrePorColuna(coluna, padrao);
    // Written again so the panel shows the typed text whatever AbrePorColuna did to it; the next
    // key builds on this value.
    StatusBar1->Panels()[1].SetText(digitado);
}

void TFormBuscaPedido::DBGridBTitleClick(TColumn *coluna)
{
    const int indice = DBGridB->Columns().IndexOf(coluna);
    if (indice < 0)
        return;
    const int escolhida = qBound(0, indice, NumeroColunas() - 1);
    StatusBar1->Panels()[1].SetText(QString());
    AbrePorColuna(escolhida, QStringLiteral("%"));
    // The cursor moves before MostraColuna runs, because that method reads the selected column to
    // build its caption.
    DBGridB->SetSelectedIndex(escolhida);
    if (DBGridB->isVisible())
        DBGridB->SetFocus();
    MostraColuna();
}

TColor TFormBuscaPedido::CorDoTexto(const QString &texto,
                                    std::initializer_list<std::pair<const char *, TColor>> cores)
{
    for (const auto &[t, cor] : cores)
        if (texto == QString::fromUtf8(t))
            return cor;
    return clBlack;
}

void TFormBuscaPedido::SQLLookupFiltro(QObject *sender, int tipo, QString &sql,
                                       std::initializer_list<TLookupFiltro> lookups)
{
    // A null sender, another tipo or a name absent from the table leaves sql as the caller passed
    // it.
    if (!sender || (tipo != 1 && tipo != 2))
        return;
    for (const TLookupFiltro &l : lookups)
        if (sender->objectName() == QLatin1String(l.Edit)) {
            sql = QString::fromUtf8(tipo == 1 ? l.Codigo : l.Listagem);
            return;
        }
}

TCheckBox *TFormBuscaPedido::CaixaFiltro(QWidget *pai, const char *nome, const char *caption,
                                         bool marcada)
{
    auto *c = new TCheckBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetCaption(QString::fromUtf8(caption));
    c->SetChecked(marcada);
    return c;
}

TEdit *TFormBuscaPedido::CodigoFiltro(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    return e;
}

TEdit *TFormBuscaPedido::DescricaoFiltro(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetReadOnly(true);
    e->SetTabStop(false);
    return e;
}

TBitBtn *TFormBuscaPedido::ListaFiltro(QWidget *pai, const char *nome)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("..."));
    return b;
}

void TFormBuscaPedido::LinhaFiltro(QGridLayout *grade, int linha, const char *rotulo,
                                   std::initializer_list<QWidget *> controles)
{
    grade->addWidget(new TLabel(QString::fromUtf8(rotulo), grade->parentWidget()), linha, 0);
    // Column 0 holds the caption, so three controls land in columns 1, 2 and 3.
    int coluna = 1;
    for (QWidget *w : controles)
        grade->addWidget(w, linha, coluna++);
}
