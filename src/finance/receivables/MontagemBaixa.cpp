/*
 * Builds and drives the shared parts of the settlement screens: the document list, its grid, the
 * filter fields, the toolbar and the totals bar. A column list decides the order, titles and
 * editability of the grid columns, and the configuring functions match it to the grid by position.
 * Opening a list binds the company and filter parameters, then sets the grid up according to
 * whether rows came back. Ticking goes through TMarcacaoBaixa, which writes the mark and payment
 * date into the row and keeps running totals that the status bar shows. While it posts, the grid's
 * recalculation is switched off.
 */
#include "finance/receivables/MontagemBaixa.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Valores.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

#include <cmath>

// Position matters as well as content: code that treats grid column 0 as the mark column relies on
// "check" coming first in the full list. The second list is derived from the first, so a column
// added to `todas` shows up in both unless it is skipped below.
const QList<TColunaGradeBaixa> &ColunasDocumentosBaixa(bool titulos)
{
    static const QList<TColunaGradeBaixa> todas{
        {"check", " ", true},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Cliente/Fornecedor", false},
        {"docv", "Valor", false},
        {"doc_notafiscal", "N.Fiscal", true},
        {"docnum", "Doc/Cheque", true},
        {"docdescb", "Desc.B", true},
        {"docjurosb", "Juros.B", true},
        {"docmultab", "Multa.B", true},
        {"valor_pag", "Valor Pag", true},
        {"docdpag", "Dt.Pag", true},
        {"dias_atraso", "Dias Atraso", false},
        {"docbancod", "Cod.Banco", true},
        {"banco", "Banco", false},
        {"docag", "Agência", true},
        {"doccc", "C.Corr", true},
        {"doc_conta_id", "Cod.Conta", true},
        {"conta", "Conta", false},
        {"doctccod", "Cod.Cob", true},
        {"cobranca", "Cobrança", false},
        {"cob", "Tipo Doc.", false},
        {"docsta", "Situação", false},
        {"docnn", "N.Número", false},
        {"docobs", "Obs.", false},
        {"docobsbol", "Obs. Boleto", false},
        {"vend", "Vendedor", false},
        {"docdlan", "Dt.Lanc", false},
        {"docdemi", "Dt.Emi", false},
        {"doccod", "Código", false},
    };
    // Built once, on the first call, and kept static so that the returned reference stays valid.
    // Dropping two of the 29 columns leaves 27, starting with docdvenc, so this list has no mark
    // column.
    static const QList<TColunaGradeBaixa> navegador = [] {
        QList<TColunaGradeBaixa> colunas;
        for (const TColunaGradeBaixa &c : todas) {
            const QByteArray campo(c.campo);
            if (campo == "check" || campo == "docmultab")
                continue;
            colunas << (campo == "pardes" ? TColunaGradeBaixa{c.campo, "Cliente", false} : c);
        }
        return colunas;
    }();
    return titulos ? todas : navegador;
}

TConfBaixa LeConfBaixa()
{
    // The indexes passed to `ligado` below follow the order of this select; moving a column here
    // means moving its index too.
    const Variant conf = RetornaValorSQL(
        QStringLiteral("select conf_sug_dtpag_venc, conf_sug_dtpag_venc_receber, "
                       "conf_agrup_doc_baixa, conf_permite_agrup_cob_dist, conf_sug_valor_juros "
                       "from conf where confempparcod = :0"),
        Variant(Sessao.CodigoEmpresa));
    // Just an upper-case "S", once blanks are trimmed, turns an option on; other content counts as
    // off.
    const auto ligado = [&conf](int i) { return conf[i].AsString().trimmed() == u'S'; };
    TConfBaixa c;
    c.SugDtPagVenc = ligado(0);
    c.SugDtPagVencReceber = ligado(1);
    c.AgrupDocBaixa = ligado(2);
    c.PermiteAgrupCobDist = ligado(3);
    c.SugValorJuros = ligado(4);
    return c;
}

// The user's own cash box is filled in first, whatever the rights. The right then decides whether
// it can be changed: without it the code is read-only and the lookup button is disabled.
// `suporteLivre` lets support users through without the privilege.
void PreparaCaixaBaixa(TEdit *codigo, TEdit *descricao, QWidget *botao, const QString &privilegio,
                       bool suporteLivre)
{
    PreencheCaixaUsuario(codigo, descricao);
    const bool livre = (suporteLivre && UsuarioSuporte()) || PossuiPrivilegioEspecial(privilegio);
    codigo->SetReadOnly(!livre);
    botao->setEnabled(livre);
}

void CriaListaDocumentos(QObject *dono, const char *nomeQuery, const char *nomeFonte,
                         TQuery *&query, TDataSource *&fonte)
{
    query = new TQuery(&dbvux(), dono);
    query->setObjectName(QString::fromLatin1(nomeQuery));
    // Row posts stay in the query's cache instead of going straight to the database, so ticking
    // and editing can be abandoned.
    query->SetCachedUpdates(true);
    // Abort raises before the operation starts, which keeps the list to the rows the select
    // returned: they can be edited, but not added to or removed.
    query->BeforeInsert = [](TDataSet &) { Abort(); };
    query->BeforeDelete = [](TDataSet &) { Abort(); };
    fonte = new TDataSource(dono);
    fonte->setObjectName(QString::fromLatin1(nomeFonte));
    fonte->SetDataSet(query);
}

// The question appears only when an open list has rows to lose. A null, closed or empty list
// closes the screen at once, and an answer other than yes leaves it open.
void SaidaTelaBaixa(TForm *tela, TDataSet *documentos)
{
    if (documentos && documentos->Active() && !documentos->IsEmpty() &&
        MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    tela->Close();
}

// Columns are added in list order, so grid column i belongs to `colunas[i]`; the configuring
// functions depend on this match.
void AdicionaColunasBaixa(TDBGrid *grid, const QList<TColunaGradeBaixa> &colunas)
{
    for (const TColunaGradeBaixa &c : colunas)
        AdicionaColuna(grid, c.campo, QString::fromUtf8(c.titulo));
}

// `colunas` must begin with the mark column, because column 0 is handed over as such. The columns
// therefore have to exist before DefinirColunaMarcacao runs. The new grid goes back through
// `grid`, with `pai` as its parent.
TGridCustomizado *CriaGradeMarcacao(QWidget *pai, TDataSource *fonte,
                                    const QList<TColunaGradeBaixa> &colunas,
                                    const QString &tituloBusca, const QString &naoEncontrado,
                                    TDBGrid *&grid)
{
    grid = new TDBGrid(pai);
    grid->SetName(QStringLiteral("DBGrid1"));
    grid->SetDataSource(fonte);
    AdicionaColunasBaixa(grid, colunas);
    TGridCustomizado *grade = TGridCustomizado::Create(grid);
    grade->DefinirColunaMarcacao(grid->Columns().Items(0));
    grade->DefinirBusca(tituloBusca, naoEncontrado);
    return grade;
}

void ConfiguraGradeMarcacao(TDBGrid *grid, const QList<TColunaGradeBaixa> &colunas, bool comLinhas,
                            int larguraMaxima)
{
    ModoGradeLinhas(grid, comLinhas);
    // Both bounds are checked, so a grid with more or fewer columns than the list is configured
    // only as far as the two match.
    for (int i = 0; i < grid->Columns().Count() && i < colunas.size(); ++i) {
        TColumn *coluna = grid->Columns().Items(i);
        // The mark changes by double click, space or its title only.
        coluna->SetReadOnly(!colunas.at(i).editavel);
        if (coluna->Width() > larguraMaxima)
            coluna->SetWidth(larguraMaxima);
        // Column 0 gets the input colour even if its entry is not editable, since it can still be
        // ticked. With rows the colour is white; without rows it is clInfoBk.
        if (i == 0 || colunas.at(i).editavel)
            coluna->SetColor(comLinhas ? clWhite : clInfoBk);
    }
}

void CliqueTituloMarcacao(TGridCustomizado &grade, TColumn *coluna)
{
    TDataSet *dados = grade.Grid() ? grade.Grid()->DataSet() : nullptr;
    if (!coluna || !dados || !dados->Active() || dados->IsEmpty())
        return;
    // Titles other than the mark column's go straight through, with no wait window and no move of
    // the cursor.
    if (coluna != grade.Grid()->Columns().Items(0)) {
        grade.GridTitleClick(coluna);
        return;
    }
    TAguardeEscopo aguarde;
    grade.GridTitleClick(coluna);
    // A click on the mark title can leave the cursor elsewhere in the list, so the user is taken
    // back to the first row.
    dados->First();
}

// `sql` must contain the :empresa parameter. The order is fixed: the query is closed before its
// text changes, and the parameters exist only once the text is set, so they are bound after it and
// before opening.
void AbreDocumentosMarcacao(TQuery &documentos, const QString &sql, const TFiltroSelecao &filtro,
                            TDBGrid *grid, const std::function<void()> &configuraGrade)
{
    documentos.Close();
    documentos.SQL().SetText(sql);
    documentos.ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(documentos);
    try {
        AbreTabela(documentos);
    } catch (...) {
        // The grid is configured on failure too, so that it matches the list that did not open;
        // the error then goes on to the caller.
        configuraGrade();
        throw;
    }
    documentos.First();
    configuraGrade();
    // A hidden grid cannot take the focus, so it is left alone.
    if (grid->isVisible())
        grid->SetFocus();
}

void CliqueTituloComProgresso(TGridCustomizado &grade, TDataSet &dados, QWidget *progresso,
                              TColumn *coluna)
{
    if (!coluna || !dados.Active() || dados.IsEmpty())
        return;
    // Progress shows only for the mark column's title, and is hidden again on both the normal and
    // the error path.
    progresso->setVisible(coluna == grade.Grid()->Columns().Items(0));
    try {
        grade.GridTitleClick(coluna);
    } catch (...) {
        progresso->setVisible(false);
        throw;
    }
    progresso->setVisible(false);
}

TGridCustomizado *CriaGradeDocumentosSituacao(TForm *tela, QWidget *pai, TDataSource *fonte,
                                              const QList<TColunaGradeBaixa> &colunas,
                                              TDBGrid *&grid)
{
    TGridCustomizado *grade =
        CriaGradeMarcacao(pai, fonte, colunas, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."), grid);
    TDBGrid *g = grid;
    g->OnDrawColumnCell = [g, tela, fonte](QObject *, const QRect &rect, int, TColumn *coluna,
                                           TGridDrawState estado) {
        // While the grid paints, the dataset stands on the row being drawn, so docsta is that
        // row's status. Black means no special status, and the default drawing stays.
        const TColor cor = CorSituacaoDocumento(
            fonte->DataSet()->FieldByName(QStringLiteral("docsta")).AsString());
        if (cor != clBlack)
            DesenhaCelulaGrid(g, cor, rect, tela, estado, coluna);
    };
    // A document without an account code cannot be ticked. This tests for null alone, while
    // TMarcacaoBaixa::PossuiConta also wants a code above zero.
    grade->PodeMarcar = [](TDataSet &d) {
        return !d.FieldByName(QStringLiteral("doc_conta_id")).IsNull();
    };
    return grade;
}

void RotulaCamposBaixa(TDataSet &dados, const QList<TColunaGradeBaixa> &colunas)
{
    if (!dados.Active())
        return;
    // Fields the select did not return are skipped. A blank title would leave messages without a
    // field name, so "check", titled " ", keeps its own name as label.
    for (const TColunaGradeBaixa &c : colunas)
        if (TField *campo = dados.FindField(QString::fromLatin1(c.campo)))
            campo->SetDisplayLabel(QString::fromUtf8(c.titulo).trimmed().isEmpty()
                                       ? QString::fromLatin1(c.campo)
                                       : QString::fromUtf8(c.titulo));
}

// Row selection and cell editing exclude each other in the grid, so one is removed as the other is
// added. With rows the cells can be edited; without rows the grid is read-only and selects whole
// lines.
void ModoGradeLinhas(TDBGrid *grid, bool comLinhas)
{
    TDBGridOptions opcoes = grid->Options();
    if (comLinhas) {
        opcoes &= ~TDBGridOptions(dgRowSelect);
        opcoes |= dgEditing;
    } else {
        opcoes |= dgRowSelect;
        opcoes &= ~TDBGridOptions(dgEditing);
    }
    grid->SetOptions(opcoes);
    grid->SetReadOnly(!comLinhas);
}

void PreparaGradeBaixa(TGradeBaixa &grade, const QList<TColunaGradeBaixa> &colunas)
{
    TDBGrid *grid = grade.Grid();
    TDataSet *dados = grid->DataSet();
    const bool comLinhas = dados && dados->Active() && !dados->IsEmpty();
    // An open but empty list still gets its labels, formats and field checks; only the editing
    // mode below depends on there being rows.
    if (dados && dados->Active()) {
        RotulaCamposBaixa(*dados, colunas);
        grade.PreparaCampos();
    }
    ModoGradeLinhas(grid, comLinhas);
    for (int i = 0; i < grid->Columns().Count() && i < colunas.size(); ++i) {
        TColumn *coluna = grid->Columns().Items(i);
        const bool editavel = colunas.at(i).editavel;
        coluna->SetReadOnly(!editavel);
        // 220 is a ceiling, not a fixed width: a column of 300 shrinks to 220 and one of 150 stays
        // as it is.
        if (coluna->Width() > 220)
            coluna->SetWidth(220);
        if (editavel)
            coluna->SetColor(comLinhas ? clWhite : clInfoBk);
    }
}

// Narrows the list to the ticked rows for as long as this object lives. It replaces a filter
// already set and the destructor clears it instead of restoring it. The list must outlive the
// object.
TFiltroMarcados::TFiltroMarcados(TQuery *lista) : lista_(lista)
{
    lista_->SetFilter(QStringLiteral("check = 'X'"));
    lista_->SetFiltered(true);
}

TFiltroMarcados::~TFiltroMarcados()
{
    lista_->SetFiltered(false);
    lista_->SetFilter(QString());
}

// Keeps one rule: `outras` may be ticked only while `agrupa` is. Unticking `agrupa` clears
// `outras`, and ticking `outras` ticks `agrupa`. The starting states are set before the handlers
// are attached, so they do not trigger them. `descontoCheque` may be null.
void AcoplaChecksBaixa(TCheckBox *agrupa, TCheckBox *outras, TCheckBox *descontoCheque,
                       bool agrupaVisivel, bool outrasVisivel)
{
    agrupa->setVisible(agrupaVisivel);
    agrupa->SetChecked(agrupaVisivel);
    outras->setVisible(outrasVisivel);
    outras->SetChecked(false);
    agrupa->OnClick = [agrupa, outras](QObject *) {
        if (!agrupa->Checked())
            outras->SetChecked(false);
    };
    if (descontoCheque)
        descontoCheque->OnClick = [descontoCheque, outras](QObject *) {
            // This link runs one way: unticking clears `outras`, but ticking `outras` leaves this
            // box unchanged.
            if (!descontoCheque->Checked())
                outras->SetChecked(false);
        };
    outras->OnClick = [agrupa, outras](QObject *) {
        if (outras->Checked())
            agrupa->SetChecked(true);
    };
}

// The label takes the given cell and callers put the control in the next column, so a labelled
// field uses two columns. The buddy link lets the label's shortcut key focus the control.
void TLayoutFiltros::Rotulo(int linha, int coluna, const char *rotulo, QWidget *controle)
{
    auto *l = new TLabel(QString::fromUtf8(rotulo), pai_);
    l->setBuddy(controle);
    grade_->addWidget(l, linha, coluna);
}

TComboBox *TLayoutFiltros::Combo(int linha, int coluna, const char *nome, const char *rotulo,
                                 const QStringList &itens)
{
    auto *c = new TComboBox(pai_);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    for (const QString &item : itens)
        c->Items().Add(item);
    // Selected after the items are added, because index 0 has to exist; the filter then starts on
    // its first option.
    c->SetItemIndex(0);
    Rotulo(linha, coluna, rotulo, c);
    grade_->addWidget(c, linha, coluna + 1);
    return c;
}

TDateTimePicker *TLayoutFiltros::Data(int linha, int coluna, const char *nome, const char *rotulo)
{
    auto *d = new TDateTimePicker(pai_);
    d->SetName(QString::fromLatin1(nome));
    Rotulo(linha, coluna, rotulo, d);
    grade_->addWidget(d, linha, coluna + 1);
    return d;
}

TCheckBox *TLayoutFiltros::Check(int linha, int coluna, const char *nome, const char *titulo)
{
    auto *c = new TCheckBox(QString::fromUtf8(titulo), pai_);
    c->SetName(QString::fromLatin1(nome));
    // Spans two columns, the width of a label and its field, since the box carries its own
    // caption.
    grade_->addWidget(c, linha, coluna, 1, 2);
    return c;
}

TEdit *TLayoutFiltros::Edit(int linha, int coluna, const char *nome, const char *rotulo)
{
    auto *e = new TEdit(pai_);
    e->SetName(QString::fromLatin1(nome));
    Rotulo(linha, coluna, rotulo, e);
    grade_->addWidget(e, linha, coluna + 1);
    return e;
}

// Takes four columns: label, code, then button and description sharing the last two. Starting at
// column 0 it fills 0 to 3, so the next field on that line starts at 4. The description is
// read-only and takes the spare width.
void TLayoutFiltros::Codigo(int linha, int coluna, const char *rotulo, const char *nomeCodigo,
                            TEdit *&codigo, const char *nomeDescricao, TEdit *&descricao,
                            const char *nomeBotao, TSpeedButton *&botao)
{
    codigo = Edit(linha, coluna, nomeCodigo, rotulo);
    codigo->setMaximumWidth(80);
    auto *caixa = new QHBoxLayout;
    descricao = new TEdit(pai_);
    descricao->SetName(QString::fromLatin1(nomeDescricao));
    descricao->SetReadOnly(true);
    botao = new TSpeedButton(pai_);
    botao->SetName(QString::fromLatin1(nomeBotao));
    botao->setText(QStringLiteral("..."));
    caixa->addWidget(botao);
    caixa->addWidget(descricao, 1);
    grade_->addLayout(caixa, linha, coluna + 2, 1, 2);
}

TMarcacaoBaixa::TMarcacaoBaixa(TDataSet &documentos, TGradeBaixa &grade, TProgressBar *barra)
    : documentos_(documentos), grade_(grade), barra_(barra)
{
}

void TMarcacaoBaixa::Zera()
{
    quantidade_ = 0;
    valor_ = 0;
    pago_ = 0;
}

bool TMarcacaoBaixa::PossuiConta() const
{
    TField &conta = documentos_.FieldByName(QStringLiteral("doc_conta_id"));
    return !conta.IsNull() && conta.AsInteger() > 0;
}

// Changes the current row, which must already be in edit state, and leaves posting to the caller.
void TMarcacaoBaixa::Marca(bool marcar, const QDateTime &pagamento)
{
    TField &check = documentos_.FieldByName(QStringLiteral("check"));
    TField &dataPagamento = documentos_.FieldByName(QStringLiteral("docdpag"));
    const bool marcada = check.AsString().trimmed() == QStringLiteral("X");
    // A row already in the wanted state is left alone, so it is not counted twice and its payment
    // date is kept.
    if (marcar == marcada)
        return;
    const double valor = documentos_.FieldByName(QStringLiteral("docv")).AsFloat();
    const double pago = documentos_.FieldByName(QStringLiteral("valor_pag")).AsFloat();
    const int sinal = marcar ? 1 : -1;
    if (marcar) {
        check.SetAsString(QStringLiteral("X"));
        dataPagamento.SetAsDateTime(pagamento);
    } else {
        check.SetAsString(QString());
        dataPagamento.Clear();
    }
    // Ticking a row with docv 100 and valor_pag 90 adds 1, 100 and 90; unticking subtracts what
    // the row holds at that moment. A valor_pag edited while ticked must therefore reach `pago_`
    // separately, which is what OnValorPagMarcadoAlterado reports.
    quantidade_ += sinal;
    valor_ += sinal * valor;
    pago_ += sinal * pago;
}

bool TMarcacaoBaixa::AlternaLinha(const QDateTime &pagamento)
{
    if (!documentos_.Active() || documentos_.IsEmpty())
        return false;
    if (!PossuiConta()) {
        MostraMensagem(QStringLiteral("Esse documento não possui uma conta."), MENS_ADVERTENCIA);
        return false;
    }
    // Ticking changes no value: the grid's recalculation waits.
    grade_.SemRecalculo = true;
    try {
        // An edit already under way is continued, so the user's typed values are posted together
        // with the mark.
        if (documentos_.State() != dsEdit)
            documentos_.Edit();
        Marca(documentos_.FieldByName(QStringLiteral("check")).AsString().trimmed() !=
                  QStringLiteral("X"),
              pagamento);
        TField &numero = documentos_.FieldByName(QStringLiteral("docnum"));
        // A blank document number takes the first 18 characters of the invoice number, in the same
        // post as the mark. This happens on unticking as well.
        if (numero.AsString().trimmed().isEmpty())
            numero.SetAsString(
                documentos_.FieldByName(QStringLiteral("doc_notafiscal")).AsString().left(18));
        documentos_.Post();
    } catch (...) {
        grade_.SemRecalculo = false;
        throw;
    }
    grade_.SemRecalculo = false;
    return true;
}

// Rebuilds marks and totals from zero over the whole list. `pagamento` is called once for each row
// ticked, with the cursor on that row, so the date may depend on the document. Rows without an
// account end up unticked.
void TMarcacaoBaixa::MarcaTodas(bool marcar, const std::function<QDateTime()> &pagamento)
{
    Zera();
    const int linhas = documentos_.RecordCount();
    if (barra_) {
        barra_->SetPosition(0);
        barra_->setVisible(true);
    }
    // The step is a rounded percentage: 3 rows give 33 each and end at 99. An empty list gets 0
    // instead of a division by zero.
    const int passo = linhas > 0 ? int(std::lround(100.0 / linhas)) : 0;
    grade_.SemRecalculo = true;
    documentos_.DisableControls();
    // Runs on success and on failure, otherwise the grid would stay frozen and the recalculation
    // switched off. The cursor moves before the controls are enabled, so the grid redraws once, on
    // the first row.
    const auto fim = [this] {
        documentos_.First();
        documentos_.EnableControls();
        grade_.SemRecalculo = false;
        if (barra_)
            barra_->setVisible(false);
    };
    try {
        // A pending edit is posted first, so that moving through the rows starts from a settled
        // record.
        if (documentos_.State() == dsEdit)
            documentos_.Post();
        for (documentos_.First(); !documentos_.Eof(); documentos_.Next()) {
            documentos_.Edit();
            // Clearing first matters: Marca skips rows already ticked, and after Zera those would
            // be missing from the totals.
            documentos_.FieldByName(QStringLiteral("check")).SetAsString(QString());
            documentos_.FieldByName(QStringLiteral("docdpag")).Clear();
            if (marcar && PossuiConta())
                Marca(true, pagamento());
            documentos_.Post();
            if (barra_)
                barra_->SetPosition(barra_->Position() + passo);
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

TStatusBar *NovaBarraTotaisBaixa(QWidget *pai)
{
    auto *barra = new TStatusBar(pai);
    barra->SetName(QStringLiteral("StatusLanc"));
    for (const char *texto :
         {"Qt Documentos selecionados:", "0", "Valor Total Documentos selecionados:", "00,00",
          "Valor Total Pago Documentos selecionados:", "00,00"}) {
        TStatusPanel &p = barra->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        // Length tells captions from values: "0" and "00,00" have at most 6 characters and get 80,
        // the captions get 250.
        p.SetWidth(QString::fromUtf8(texto).size() > 6 ? 250 : 80);
    }
    return barra;
}

// Captions sit in the even panels and values in 1, 3 and 5, so a change to the panel order has to
// be repeated here and in ZeraTotaisBaixa.
void MostraTotaisBaixa(TStatusBar *barra, const TMarcacaoBaixa &marcacao)
{
    barra->Panels()[1].SetText(QString::number(marcacao.Quantidade()));
    barra->Panels()[3].SetText(FormataValor(marcacao.Valor()));
    barra->Panels()[5].SetText(FormataValor(marcacao.Pago()));
}

void ZeraTotaisBaixa(TStatusBar *barra)
{
    barra->Panels()[1].SetText(QStringLiteral("0"));
    barra->Panels()[3].SetText(QStringLiteral("00,00"));
    barra->Panels()[5].SetText(QStringLiteral("00,00"));
}

// Counters and panels are reset together, so the bar does not show totals of a list that is gone.
void TTelaMarcacaoBaixa::ZeraTotais()
{
    marcacao_->Zera();
    ZeraTotaisBaixa(StatusLanc);
}

void TTelaMarcacaoBaixa::AtualizaTotais()
{
    MostraTotaisBaixa(StatusLanc, *marcacao_);
}

TToolBar *NovaBarraBaixa(TForm *tela, TToolButton *&gravar, TToolButton *&selecionar,
                         TToolButton *&sair)
{
    auto *barra = new TToolBar(tela);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetShowCaptions(true);
    barra->SetButtonWidth(70);
    barra->SetButtonHeight(36);
    gravar = barra->AddButton(QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    selecionar = barra->AddButton(QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    sair = barra->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Closes directly, without the question SaidaTelaBaixa asks when documents are listed.
    sair->OnClick = [tela](QObject *) { tela->Close(); };
    // Saving starts disabled; the screen has to enable it once there is something to save.
    gravar->setEnabled(false);
    return barra;
}
