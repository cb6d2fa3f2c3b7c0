/*
 * Holds what the listing dialogs share: the form, the query's preparation, the column captions and
 * widths, and the typed search. The query should be prepared before the columns are built, as they
 * come from its fields. A typed key is filtered by the kind of column, added to the text in the
 * status bar, turned into a pattern and bound before the query reopens; a title click rewrites the
 * statement and starts again from the pattern %. ColunaBuscaAtual joins both paths: it is the
 * index of the column the statement was last rewritten for.
 */
#include "core/listings/FormListagem.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/Listagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"

#include <QRegularExpression>
#include <QVBoxLayout>

bool CampoTexto(const TField *campo)
{
    return campo && IsTextFieldType(campo->DataType());
}

bool CampoNumerico(const TField *campo)
{
    return campo && (IsIntegerFieldType(campo->DataType()) || IsFloatFieldType(campo->DataType()));
}

// With comQuery false no query or data source is created, so the derived class must override
// Consulta and attach the grid itself, as TFormL4 does.
TFormListagem::TFormListagem(QWidget *parent, bool comQuery) : TForm(parent)
{
    SetCaption(QStringLiteral("Pesquisar"));
    SetPosition(poScreenCenter);
    QFont fonte = font();
    fonte.setFamily(QStringLiteral("MS Sans Serif"));
    fonte.setPointSize(8);
    setFont(fonte);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    DBGridB = new TDBGrid(this);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetReadOnly(true);
    DBGridB->SetColor(clInfoBk);
    DBGridB->TitleFont().SetColor(clWhite);
    DBGridB->SetFixedColor(TColor(12615680));
    DBGridB->SetOptions(TDBGridOptions(dgTitles) | dgColumnResize | dgColLines | dgRowLines |
                        dgTabs);
    DBGridB->OnDrawColumnCell = [this](QObject *, const QRect &rect, int dataCol, TColumn *coluna,
                                       TGridDrawState estado) {
        DesenhaCelula(rect, dataCol, coluna, estado);
    };
    layout_->addWidget(DBGridB, 1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // The panels are addressed by position elsewhere: 0 names the searched column and 1 holds the
    // typed text itself, with no other copy kept.
    TStatusPanel &painel0 = StatusBar1->Panels().Add();
    painel0.SetWidth(125);
    painel0.SetText(QStringLiteral("Busca por CÓDIGO:"));
    StatusBar1->Panels().Add().SetWidth(90);
    StatusBar1->Panels().Add().SetWidth(50);
    layout_->addWidget(StatusBar1);

    if (comQuery) {
        QueryLoc = new TQuery(&dbvux(), this);
        QueryLoc->setObjectName(QStringLiteral("QueryLoc"));
        DsLoc = new TDataSource(this);
        DsLoc->setObjectName(QStringLiteral("DsLoc"));
        DsLoc->SetDataSet(QueryLoc);
        DBGridB->SetDataSource(DsLoc);
    }

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    SetActiveControl(DBGridB);
}

TFormListagem::~TFormListagem() = default;

TQuery *TFormListagem::Consulta() const
{
    return QueryLoc;
}

void TFormListagem::PreparaConsulta(const QString &sql, int limite, bool viaAbreTabela)
{
    TQuery *query = Consulta();
    query->Close();
    query->SQL().SetText(PreparaSQLListagem(sql, limite));
    // The pattern % matches any text, so the listing is not narrowed before the first key.
    if (query->ParamCount() > 0)
        query->Params()[0].SetAsString(QStringLiteral("%"));
    if (viaAbreTabela)
        AbreTabela(*query);
    else
        query->Open();
}

namespace {

// Readable names of the schema's columns by their endings (table prefix + meaning): the
// longest ending first.
struct TFinalColuna
{
    const char *Final;
    const char16_t *Rotulo;
};
constexpr TFinalColuna FinaisColuna[] = {
    {"descricao", u"Descrição"}, {"cnpjcpf", u"CNPJ/CPF"}, {"ufsigla", u"UF"},
    {"codigo", u"Código"},       {"serie", u"Série"},      {"bloq", u"Bloqueado"},
    {"fone", u"Fone"},           {"ierg", u"IE/RG"},       {"cod", u"Código"},
    {"des", u"Descrição"},       {"fan", u"Fantasia"},     {"num", u"Número"},
    {"sta", u"Situação"},        {"sit", u"Situação"},     {"cep", u"CEP"},
    {"bai", u"Bairro"},          {"rua", u"Rua"},          {"cel", u"Celular"},
};

// The alias the statement gives the column, as written (case and accents kept); empty when
// the column is not aliased there.
QString AliasEscrito(const QString &nomeCampo, const QString &sql)
{
    if (nomeCampo.isEmpty() || sql.isEmpty())
        return QString();
    // The optional quote must close if it opened, and the lookahead refuses a longer name: for the
    // field nome, "as nome_cliente" does not match. The field name is escaped because it is data
    // inside the pattern. Matching ignores case, but group 2 returns the spelling of the
    // statement, so razao_social can come back as Razao_Social.
    const QRegularExpression alias(
        QStringLiteral("\\bas\\s+(\"?)(") + QRegularExpression::escape(nomeCampo) +
            QStringLiteral(")\\1(?![\\w\\x{00C0}-\\x{024F}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = alias.match(sql);
    return m.hasMatch() ? m.captured(2) : QString();
}

} // namespace

QString RotuloColunaListagem(const QString &nomeCampo, const QString &sql)
{
    const QString alias = AliasEscrito(nomeCampo, sql);
    // An alias written with a capital is the caption its author meant.
    if (alias != alias.toLower())
        return QString(alias).replace(u'_', u' ');
    const QString nome = nomeCampo.toLower();
    static const QRegularExpression soLetras(QStringLiteral("^[a-z]+$"));
    // Only names made of plain letters are looked up by ending, and the first hit wins: clicod
    // becomes Código. A name such as cli_cod, with its underscore, skips the table and gets its
    // label from RetornaRotuloCampo, as does a name with no listed ending.
    if (soLetras.match(nome).hasMatch())
        for (const TFinalColuna &f : FinaisColuna)
            if (nome.endsWith(QLatin1String(f.Final)))
                return QString::fromUtf16(f.Rotulo);
    return RetornaRotuloCampo(nullptr, nomeCampo);
}

void DefineTextoColunaBusca(TStatusBar *barra, const QString &titulo)
{
    if (!barra || barra->Panels().Count() == 0)
        return;
    TStatusPanel &painel = barra->Panels()[0];
    const QString texto = QStringLiteral("Busca por ") + titulo.toUpper() + u':';
    painel.SetText(texto);
    // The panel grows with the title but keeps a minimum: a text 150 pixels wide gives 162, one of
    // 80 gives 125.
    painel.SetWidth(qMax(125, barra->fontMetrics().horizontalAdvance(texto) + 12));
}

void MontaColunasListagem(TDBGrid &grid, TDataSet &dados, const TOpcoesColunasListagem &opcoes,
                          int larguraGrid)
{
    // A dataset that is not a TQuery has no statement to read, so its captions are found without
    // aliases.
    auto *consulta = dynamic_cast<TQuery *>(&dados);
    const QString sql = consulta ? consulta->SQL().Text() : QString();
    TDataSet *dadosFonte = opcoes.Fonte ? opcoes.Fonte->DataSet() : nullptr;
    TDBGridColumns &colunas = grid.Columns();
    colunas.BeginUpdate();
    // The columns are set by hand from here on, and any existing ones are removed, so a second
    // call rebuilds the grid instead of adding to it.
    colunas.SetState(csCustomized);
    while (colunas.Count() > 0)
        colunas.Delete(colunas.Count() - 1);
    int larguraAnteriores = 0;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        TField &campo = dados.Fields(i);
        TColumn *coluna = colunas.Add();
        coluna->SetFieldName(campo.FieldName());
        TField *campoFonte = dadosFonte ? dadosFonte->FindField(campo.FieldName()) : nullptr;
        int largura = 0;
        // The first field is taken as the mark column by position, not by name, so the statement
        // must put it first. Its empty caption is the starting state of a toggle on the title.
        if (opcoes.ColunaMarca && i == 0) {
            coluna->Title().SetCaption(QString());
            largura = 20;
        } else {
            // A label of the screen's field; else (no field, or one that was never labelled)
            // the listing's own readable title.
            const bool rotulada =
                campoFonte && campoFonte->DisplayLabel() != campoFonte->FieldName();
            coluna->Title().SetCaption(rotulada ? campoFonte->DisplayLabel()
                                                : RotuloColunaListagem(campo.FieldName(), sql));
            // The first rule that applies decides the width. A screen field 10 characters wide
            // gives 70 pixels; failing that, a calculated field or one without origin gets 150.
            // Under RegraTamanho a size of 29 gives 203, while 30 falls through to the default of
            // its type.
            if (campoFonte && campoFonte->DisplayWidth() >= 1)
                largura = 7 * campoFonte->DisplayWidth();
            else if (opcoes.LarguraCalculadas && (campo.Calculated() || campo.Origin().isEmpty()))
                largura = 150;
            else if (opcoes.RegraTamanho && campo.Size() >= 1 && campo.Size() <= 29)
                largura = 7 * campo.Size();
            else
                largura = 7 * LarguraPadraoTipoCampo(campo.DataType());
        }
        if (opcoes.AlinhaEsquerda)
            coluna->SetAlignment(taLeftJustify);
        coluna->SetWidth(largura);
        // The last column is stretched to fill the grid when there is room. In a width of 750,
        // with 400 taken by earlier columns and 100 for this one, 500 is below 728, so it becomes
        // 328.
        if (i == dados.FieldCount() - 1 && largura + larguraAnteriores < larguraGrid - 22)
            coluna->SetWidth(larguraGrid - larguraAnteriores - 22);
        larguraAnteriores += largura;
    }
    colunas.EndUpdate();
}

void TFormListagem::MontaColunas(const TOpcoesColunasListagem &opcoes)
{
    // The layout has no margins and the grid fills it, so the form's width serves as the grid's.
    MontaColunasListagem(*DBGridB, *Consulta(), opcoes, width());
}

QString TFormListagem::TextoBusca() const
{
    return StatusBar1->Panels()[1].Text();
}

void TFormListagem::DefineTextoBusca(const QString &texto)
{
    StatusBar1->Panels()[1].SetText(texto);
}

TColumn *TFormListagem::ColunaSelecionada() const
{
    // The index can be out of range, for instance while the grid has no columns; callers get null
    // and must check for it.
    const int indice = DBGridB->SelectedIndex();
    if (indice < 0 || indice >= DBGridB->Columns().Count())
        return nullptr;
    return DBGridB->Columns()[indice];
}

void TFormListagem::AtualizaStatusColuna(TColumn *coluna)
{
    if (!coluna)
        return;
    DefineTextoColunaBusca(StatusBar1, coluna->Title().Caption());
    TStatusPanel &painelTexto = StatusBar1->Panels()[1];
    // The typed text belonged to the column just left, so the search starts empty on the new one.
    painelTexto.SetText(QString());
    TField *campo = coluna->Field();
    if (campo)
        painelTexto.SetWidth(14 * campo->DisplayWidth());
    // A field that is neither text nor number, such as a date, leaves the kind unchanged: reached
    // from a text column it still accepts letters.
    if (CampoTexto(campo))
        TipoColuna() = TTipoColunaBusca::Texto;
    else if (CampoNumerico(campo))
        TipoColuna() = TTipoColunaBusca::Numerico;
}

void TFormListagem::DefineDestaque(const QString &campo, const QString &valor, TColor cor)
{
    // Nothing here repaints the grid, so the new rule shows as cells are next drawn.
    campoDestaque_ = campo;
    valorDestaque_ = valor;
    corDestaque_ = cor;
    destaqueLigado_ = true;
}

QString TFormListagem::Padrao(const QString &texto, const TField *campo)
{
    // A missing field is treated as not being text and passes an empty name.
    return PadraoBusca(texto, CampoTexto(campo), campo ? campo->FieldName() : QString());
}

void TFormListagem::FiltraTeclaBusca(QChar &key, bool letrasEmNumericas)
{
    const char16_t c = key.unicode();
    // Backspace, Enter and Esc pass whatever the column, because the caller acts on them after the
    // filter.
    if (c == 8 || c == 13 || c == 27)
        return;
    const bool digito = c >= u'0' && c <= u'9';
    // Letters are A to Z and the accented letters and Ç of Portuguese names ("JOÃO").
    const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                       QStringView(u"ÁÀÂÃÉÊÍÓÔÕÚÜÇáàâãéêíóôõúüç").contains(QChar(c));
    if (TipoColuna() == TTipoColunaBusca::Numerico) {
        // A comma is turned into the decimal point, so 12,5 is searched as 12.5.
        if (c == u',') {
            key = QChar(u'.');
            return;
        }
        if (c == u'.' || digito || (letrasEmNumericas && letra))
            return;
    } else {
        if (digito || letra)
            return;
        switch (c) {
        case u' ':
        case u'"':
        case u'\'': // "D'ÁVILA": the search text is a bound parameter, never part of the SQL
        case u'&':
        case u',':
        case u'-':
        case u'.':
        case u'/':
        case u'\\':
        case u'_':
            return;
        default:
            break;
        }
    }
    // A null key is how a refusal is reported; DBGridBKeyPress stops on it.
    key = QChar();
}

bool TFormListagem::AtualizaTextoBusca(QChar key)
{
    QString texto = TextoBusca();
    // The result tells whether the text changed, which spares a needless reopening. Backspace on
    // an empty text and a leading space change nothing and return false. Other characters are
    // stored in upper case, so typing j after an empty text gives J.
    if (key.unicode() == 8) {
        if (texto.isEmpty())
            return false;
        texto.chop(1);
    } else if (key == u' ' && texto.isEmpty()) {
        return false;
    } else {
        texto += key.toUpper();
    }
    DefineTextoBusca(texto);
    return true;
}

void TFormListagem::ReabreComPadrao(const QString &padrao)
{
    TQuery *query = Consulta();
    // The grid is kept from following the query while it is closed and reopened. The failure path
    // must enable the controls too before passing the exception on; the query then stays closed
    // unless the caller reopens it.
    query->DisableControls();
    try {
        query->Close();
        // The search pattern is :0 (a statement may bind other values before it).
        if (TParam *parametro = query->Params().FindParam(QStringLiteral("0")))
            parametro->SetAsString(padrao);
        else if (query->ParamCount() > 0)
            query->Params()[0].SetAsString(padrao);
        query->Open();
    } catch (...) {
        query->EnableControls();
        throw;
    }
    query->EnableControls();
}

void TFormListagem::DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                                  TGridDrawState estado)
{
    // Only rows whose campoDestaque_ value equals valorDestaque_ are painted here. The comparison
    // is on the text of the field, so case and spaces count.
    if (!destaqueLigado_ || !coluna || !coluna->Field())
        return;
    TDataSet *dados = coluna->Field()->DataSet();
    TField *campo = dados ? dados->FindField(campoDestaque_) : nullptr;
    if (!campo || campo->AsString() != valorDestaque_)
        return;
    (void)dataCol;
    (void)estado;
    TCanvas &canvas = DBGridB->Canvas();
    // Where the grid highlights the selected row the text keeps the highlight's colour (white),
    // as on every other row.
    canvas.Font().SetColor(canvas.Brush().Color() == clHighlight ? clHighlightText : corDestaque_);
    canvas.FillRect(rect);
    TField *celula = coluna->Field();
    const QString texto = celula->DisplayText();
    // The text is centred vertically: 13 pixels in a cell of 20 start 3 below the top. A text
    // taller than the cell starts at the top instead of above it.
    const int y = rect.top() + std::max(0, (rect.height() - canvas.TextHeight(texto)) / 2);
    const TFieldType tipo = celula->DataType();
    // Numbers are set against the right edge and the rest against the left, both 2 pixels in.
    const bool direita = IsIntegerFieldType(tipo) || IsFloatFieldType(tipo);
    const int x = direita ? rect.right() - canvas.TextWidth(texto) - 2 : rect.left() + 2;
    canvas.TextRect(rect, x, y, texto);
}

TFormListagemImediata::TFormListagemImediata(QWidget *parent, bool comQuery)
    : TFormListagem(parent, comQuery)
{
    Timer1->SetInterval(300);
    // The handlers are wired once here, and a derived dialog changes the behaviour by overriding
    // members such as DBGridBDblClick instead of assigning the grid's events again.
    DBGridB->OnKeyPress = [this](QObject *sender, QChar &key) { DBGridBKeyPress(sender, key); };
    DBGridB->OnDblClick = [this](QObject *sender) { DBGridBDblClick(sender); };
    DBGridB->OnColEnter = [this](QObject *sender) { DBGridBColEnter(sender); };
    DBGridB->OnTitleClick = [this](TColumn *coluna) { DBGridBTitleClick(coluna); };
    Timer1->OnTimer = [this](QObject *sender) { Timer1Timer(sender); };
}

void TFormListagemImediata::DBGridBKeyPress(QObject *sender, QChar &key)
{
    // The derived dialog sees the key before the filter, so it can give even Enter or a space
    // another meaning.
    if (TeclaPropria(key))
        return;
    FiltraTeclaBusca(key, false);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    // The key is copied and then cleared, so the grid does not also act on it.
    key = QChar();
    if (c == 13) {
        DBGridBDblClick(sender);
        return;
    }
    if (c == 27) {
        Cancela();
        return;
    }
    if (AtualizaTextoBusca(QChar(c)))
        Busca();
}

void TFormListagemImediata::Busca()
{
    TColumn *coluna = ColunaDeBusca();
    // A column has no field to search while none is bound to it; the typed text then stays in the
    // status bar and no query runs.
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return;
    const QString padrao = Padrao(TextoBusca(), campo);
    // The statement is rewritten only when the search moves to another column, keeping the sort
    // direction. With ColunaBuscaAtual at 0 and column 2 selected, the first key rewrites it and
    // stores 2; the next key only binds a new pattern.
    if (coluna->Index() != ColunaBuscaAtual) {
        TQuery *query = Consulta();
        query->SQL().SetText(ReescreveSQLColuna(query->SQL().Text(), campo->FieldName(),
                                                TDirecaoBusca::MantemAnterior));
        ColunaBuscaAtual = coluna->Index();
    }
    ReabreComPadrao(padrao);
}

void TFormListagemImediata::DBGridBColEnter(QObject *)
{
    // Entering a column updates the status bar but leaves the statement alone until a key is
    // typed. Asking ColunaDeBusca, not the selection, makes the bar name the column that will
    // really be searched.
    AtualizaStatusColuna(ColunaDeBusca());
}

void TFormListagemImediata::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    SelecionaColunaBusca(coluna, this);
    // Typing goes on searching the clicked column.
    DBGridB->SetSelectedIndex(coluna->Index());
    // This comes last because SelecionaColunaBusca fills the status bar but does not set the kind
    // of column that the key filter reads.
    AtualizaStatusColuna(coluna);
}

void TFormListagemImediata::Timer1Timer(QObject *)
{
    Application().FlashTaskbar(this);
}

// --- title clicks ---------------------------------------------------------------------------

bool ColunaTextoListaPreco = false;

namespace {

// The query a title click rewrites: the cached listing's own (it is not its QueryLoc), the
// price-list screen's "QueryListaPreco", or the form's "QueryLoc".
TQuery *ConsultaDoForm(TForm *form, bool &listaPreco)
{
    listaPreco = false;
    // A dialog that overrides Consulta, such as TFormL4, is recognised by the two pointers being
    // different, and is served before any search by component name.
    if (auto *listagem = qobject_cast<TFormListagem *>(form);
        listagem && listagem->Consulta() != listagem->QueryLoc)
        return listagem->Consulta();
    if (auto *preco =
            qobject_cast<TQuery *>(form->FindComponent(QStringLiteral("QueryListaPreco")))) {
        listaPreco = true;
        return preco;
    }
    return qobject_cast<TQuery *>(form->FindComponent(QStringLiteral("QueryLoc")));
}

} // namespace

void SelecionaColunaBusca(TColumn *coluna, TForm *form)
{
    if (!coluna || !form)
        return;
    bool listaPreco = false;
    TQuery *query = ConsultaDoForm(form, listaPreco);
    if (!query)
        throw Exception(QStringLiteral("A tela não tem a consulta da pesquisa."));
    // The name is read before the query closes, while the field is still bound; a column without a
    // field gives its own stored name.
    const QString nome = coluna->Field() ? coluna->Field()->FieldName() : coluna->FieldName();
    const int indice = coluna->Index();
    query->Close();
    // The last argument tells whether the sorted column was clicked again, so it must be worked
    // out before ColunaBuscaAtual changes below. With 2 stored, a click on column 2 passes true
    // and one on column 3 passes false.
    query->SQL().SetText(ReescreveSQLColuna(query->SQL().Text(), nome, TDirecaoBusca::Alterna,
                                            indice == ColunaBuscaAtual));
    // The search pattern is :0 (a statement may bind other values before it).
    if (TParam *padrao = query->Params().FindParam(QStringLiteral("0")))
        padrao->SetAsString(QStringLiteral("%"));
    else if (query->ParamCount() > 0)
        query->Params()[0].SetAsString(QStringLiteral("%"));
    query->Open();
    // The field is fetched again after the reopening, as the one read earlier may not have
    // survived the close.
    TField *campo = coluna->Field();
    if (auto *barra =
            qobject_cast<TStatusBar *>(form->FindComponent(QStringLiteral("StatusBar1")))) {
        if (barra->Panels().Count() > 1) {
            DefineTextoColunaBusca(barra, coluna->Title().Caption());
            barra->Panels()[1].SetText(QString());
            if (campo)
                barra->Panels()[1].SetWidth(14 * campo->DisplayWidth());
        }
    }
    ColunaBuscaAtual = indice;
    // The flag follows the price list alone, and a column of another type, such as a date, leaves
    // its last value.
    if (listaPreco && campo &&
        (IsTextFieldType(campo->DataType()) || IsIntegerFieldType(campo->DataType()) ||
         IsFloatFieldType(campo->DataType())))
        ColunaTextoListaPreco = IsTextFieldType(campo->DataType());
}

void ReposicionaColunaBusca(TForm *form, TDBGrid *grid, TDataSource *fonte)
{
    if (!grid)
        return;
    const int colunas = grid->Columns().Count();
    // The index is shared between listings, so one left by a wider grid can be out of range here:
    // 6 in a grid of 4 columns falls back to 0.
    if (ColunaBuscaAtual < 0 || ColunaBuscaAtual >= colunas)
        ColunaBuscaAtual = 0;
    if (colunas == 0)
        return;
    TColumn *coluna = grid->Columns()[ColunaBuscaAtual];
    // The grid's own handler is preferred, since a dialog does more on a title click than sort,
    // such as updating its kind of column.
    if (grid->OnTitleClick)
        grid->OnTitleClick(coluna);
    else
        SelecionaColunaBusca(coluna, form);
    TDataSet *dados = fonte ? fonte->DataSet() : nullptr;
    TDataSet *lista = grid->DataSet();
    if (!dados || !dados->Active() || dados->FieldCount() == 0 || !lista || !lista->Active())
        return;
    // The first field of the screen's current row serves as the key: if it holds 15, the listing
    // moves to the row with 15 in the column of the same name. An empty key, or a listing without
    // that column, leaves the position as the reopening set it.
    TField &primeiro = dados->Fields(0);
    if (primeiro.IsNull() || primeiro.AsString().isEmpty())
        return;
    if (lista->FindField(primeiro.FieldName()))
        lista->Locate(primeiro.FieldName(), primeiro.Value());
}
