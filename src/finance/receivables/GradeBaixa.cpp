/*
 * Drives a settlement grid: the user edits discount, interest, late fee, payment date or paid
 * value in a row, and the other amounts are brought into agreement. Grid events feed the column
 * being left into RecalculaValores, which hands the row to the free function
 * RecalculaValoresBaixa; field change events separately fill code descriptions, days late and the
 * running difference of the paid value. PreparaCampos installs the dataset and field handlers, so
 * it has to run once the dataset has its fields. The rule TRegraBaixa decides whether the late fee
 * and the provision exception take part.
 */
#include "finance/receivables/GradeBaixa.h"

#include "core/data/Sessao.h"

#include "core/data/ConsultaSQL.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"

#include <QDateTime>

namespace {

// Takes the field by reference through FieldByName, so it is meant for columns the row must have.
// Optional columns go through FindField and a null test instead.
TField &CampoGradeBaixa(TDataSet &linha, const char *nome)
{
    return linha.FieldByName(QString::fromLatin1(nome));
}

// Amounts are compared as whole cents because doubles that print alike may differ: 0.1 + 0.2 is
// not exactly 0.3, yet both become 30 here.
qint64 CentavosGradeBaixa(double valor)
{
    return qRound64(valor * 100);
}

// The paid value from the value, discount, interest and (for TFormBaiRC) the late fee.
void ValorPagoPelosEncargos(TDataSet &linha, TRegraBaixa regra)
{
    // With value 100, discount 5, interest 2 and late fee 1 the paid value is 98 under the Titulos
    // rule and 97 under the other, which leaves the fee out.
    double pago = CampoGradeBaixa(linha, "docv").AsFloat() -
                  CampoGradeBaixa(linha, "docdescb").AsFloat() +
                  CampoGradeBaixa(linha, "docjurosb").AsFloat();
    if (regra == TRegraBaixa::Titulos)
        pago += CampoGradeBaixa(linha, "docmultab").AsFloat();
    // On a grid prepared by PreparaCampos this write fires FieldChange, so the marked total
    // follows a change of discount or interest too.
    CampoGradeBaixa(linha, "valor_pag").SetAsFloat(RoundTo(pago, -2));
}

// The description that a code column's field check writes.
struct TDescricaoCodigo
{
    // The columns that `sql` selects must stand in the order of `destinos`, since FieldChange
    // pairs them by position.
    const char *campo;
    const char *sql;
    QList<const char *> destinos;
};

const QList<TDescricaoCodigo> &DescricoesCodigos()
{
    // Built on the first call and shared afterwards. A new code column also needs an entry in
    // CampoDescricaoCodigo and RetornaSQLColunaGrade, otherwise the typed code is described but
    // the grid's search and listing ignore the column.
    static const QList<TDescricaoCodigo> lista{
        {"doctccod", "select tctdoc, tcdes from tc where tccod = :0", {"cob", "cobranca"}},
        {"docbancod", "select bandes from ban where bancod = :0", {"banco"}},
        {"doc_conta_id", "select conta_descricao from conta where conta_id = :0", {"conta"}},
        {"doc_cc_id", "select cc_descricao from centro_custo where cc_id = :0", {"centro_custo"}},
    };
    return lista;
}

// The column whose description a code column fills (the column beside it).
QString CampoDescricaoCodigo(const QString &campo)
{
    if (campo == QStringLiteral("doctccod"))
        return QStringLiteral("cobranca");
    if (campo == QStringLiteral("docbancod"))
        return QStringLiteral("banco");
    if (campo == QStringLiteral("doc_conta_id"))
        return QStringLiteral("conta");
    if (campo == QStringLiteral("doc_cc_id"))
        return QStringLiteral("centro_custo");
    // An empty result is how the grid's handlers recognise a column that is not a code column.
    return QString();
}

} // namespace

// A missing column, a blank value and "N" (in either case, spaces ignored) mean not provisioned;
// any other text counts as provisioned.
bool DocumentoProvisionado(TDataSet &linha)
{
    TField *campo = linha.FindField(QStringLiteral("docprovisionado"));
    if (!campo)
        return false;
    const QString valor = campo->AsString().trimmed().toUpper();
    return !valor.isEmpty() && valor != QStringLiteral("N");
}

// Asks the database function for interest and late fee as two columns, computed on the document's
// value and due date up to `data`. A null fee comes back as 0 through the coalesce. The result is
// only handed back; writing it to the row is the caller's job.
void JurosDocumentoNaData(TDataSet &linha, const QDate &data, double &juros, double &multa)
{
    const Variant r = RetornaValorSQL(
        QStringLiteral("select j.fcalcjurosvljuros, coalesce(j.fcalcjurosvlmora, 0) from "
                       "f_calc_juros(cast(:0 as integer), cast(:1 as timestamp), cast(:2 as "
                       "numeric), 'J', cast(:3 as text)) j"),
        VarArrayOf({CampoGradeBaixa(linha, "docempparcod").Value(),
                    CampoGradeBaixa(linha, "docdvenc").Value(),
                    Variant(CampoGradeBaixa(linha, "docv").AsFloat()),
                    Variant(data.toString(Qt::ISODate))}));
    juros = r[0].AsFloat();
    multa = r[1].AsFloat();
}

namespace {

// The charges (interest and late fee together) of the number form, as the browser's window
// loads them.
double EncargosDocumentoNaData(TDataSet &linha, const QDate &data)
{
    return RetornaValorSQL(
               QStringLiteral("select f_calc_juros(cast(:0 as integer), cast(:1 as "
                              "timestamp), cast(:2 as numeric), 'J', cast(:3 as "
                              "date))"),
               VarArrayOf({CampoGradeBaixa(linha, "docempparcod").Value(),
                           CampoGradeBaixa(linha, "docdvenc").Value(),
                           Variant(CampoGradeBaixa(linha, "docv").AsFloat()), Variant(data)}))
        .AsFloat();
}

} // namespace

// Works in one of three directions, chosen by the column that was edited. A charge gives the paid
// value; the paid value gives the discount or the interest; the payment date gives the charges and
// then the paid value. Other columns change nothing. The row must already be in edit or insert
// state, because fields are written directly.
void RecalculaValoresBaixa(TDataSet &linha, const QString &campo, TRegraBaixa regra,
                           bool sugereJuros)
{
    const QString nome = campo.toLower();
    const bool titulos = regra == TRegraBaixa::Titulos;
    TField &desconto = CampoGradeBaixa(linha, "docdescb");
    TField &juros = CampoGradeBaixa(linha, "docjurosb");
    if (nome == QStringLiteral("docdescb") || nome == QStringLiteral("docjurosb") ||
        (titulos && nome == QStringLiteral("docmultab"))) {
        // The discount and charges stay as typed here; the paid value is the one that yields.
        ValorPagoPelosEncargos(linha, regra);
    } else if (nome == QStringLiteral("valor_pag")) {
        const qint64 valor = CentavosGradeBaixa(CampoGradeBaixa(linha, "docv").AsFloat());
        const qint64 pago = CentavosGradeBaixa(CampoGradeBaixa(linha, "valor_pag").AsFloat());
        const auto define = [&desconto, &juros](qint64 d, qint64 j) {
            desconto.SetAsFloat(double(d) / 100);
            juros.SetAsFloat(double(j) / 100);
        };
        // For a value of 100, paying 90 gives discount 10 and interest 0, while paying 112.50
        // gives discount 0 and interest 12.50. A provision paid below its value gets no discount
        // under the Titulos rule and falls to the last branch. Outside that rule, equal amounts
        // leave discount and interest as they were.
        if (valor > pago && !(titulos && DocumentoProvisionado(linha)))
            define(valor - pago, 0);
        else if (pago > valor)
            define(0, pago - valor);
        else if (titulos)
            define(0, 0); // equal, or below the value of a provision
    } else if (nome == QStringLiteral("docdpag") && sugereJuros &&
               !(titulos && DocumentoProvisionado(linha))) {
        TField &pagamento = CampoGradeBaixa(linha, "docdpag");
        // Without a payment date there is no day to compute to, so the charges and the paid value
        // keep their contents.
        if (pagamento.IsNull())
            return;
        const QDate data = pagamento.AsDateTime().date();
        if (titulos) {
            double j = 0;
            double m = 0;
            JurosDocumentoNaData(linha, data, j, m);
            juros.SetAsFloat(j);
            CampoGradeBaixa(linha, "docmultab").SetAsFloat(m);
        } else {
            juros.SetAsFloat(EncargosDocumentoNaData(linha, data));
        }
        // Must come after the charges are written, as it reads them back from the row.
        ValorPagoPelosEncargos(linha, regra);
    }
}

// The text is appended to a statement that already has a where clause, hence the leading "and". An
// empty account type means no restriction, and anything other than "PAGAR" is treated as the
// receivable side.
QString CondicaoTiposContaGrade(const QString &tipoConta)
{
    if (tipoConta.isEmpty())
        return QString();
    return tipoConta == QStringLiteral("PAGAR") ? QStringLiteral(" and conta_tipo in "
                                                                 "('D','I','C','S') ")
                                                : QStringLiteral(" and conta_tipo in ('E','R') ");
}

// Differs from CondicaoTiposContaGrade in two ways: "PAGAR" excludes types R and E instead of
// listing the accepted ones, and an empty account type still restricts to R and E.
QString CondicaoTiposContaFiltro(const QString &tipoConta)
{
    return tipoConta == QStringLiteral("PAGAR")
               ? QStringLiteral(" and conta_tipo not in ('R','E') ")
               : QStringLiteral(" and conta_tipo in ('R','E') ");
}

// Kind 1 finds the description for an exact code; another kind gives the listing, whose code is
// cast to text so that ":0" can be a Like pattern. Columns without a lookup return an empty
// string.
QString RetornaSQLColunaGrade(const QString &campo, int tipo, const QString &tipoConta)
{
    const QString nome = campo.toLower();
    if (nome == QStringLiteral("docbancod"))
        return tipo == 1 ? QStringLiteral("Select bandes from ban where bancod = :0")
                         : QStringLiteral("Select bancod as Código,bandes as Descrição from ban "
                                          "where cast(bancod as varchar(254)) Like :0 order by "
                                          "bancod");
    // Both kinds carry the same status and account type conditions, so a code typed by hand is
    // held to the same accounts as one picked from the listing.
    if (nome == QStringLiteral("doc_conta_id"))
        return tipo == 1
                   ? QStringLiteral("Select distinct conta_descricao from conta where "
                                    "conta_id = :0 and conta_status<>'I' ") +
                         CondicaoTiposContaGrade(tipoConta)
                   : QStringLiteral("Select distinct conta_id as Código,conta_descricao as "
                                    "Descrição, gc_descricao as grupo from conta join "
                                    "grupo_conta on conta_gc_id = gc_id where cast(conta_id "
                                    "as varchar(254)) Like :0 and conta_status<>'I' ") +
                         CondicaoTiposContaGrade(tipoConta) + QStringLiteral(" order by conta_id");
    if (nome == QStringLiteral("doc_cc_id")) {
        // Only centres of the company's last level (read at start-up, the program's own number).
        const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
        return tipo == 1 ? QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0 "
                                          "and cc_nivel = ") +
                               nivel
                         : QStringLiteral("Select cc_id as Código,cc_descricao as Descrição from "
                                          "centro_custo where cast(cc_id as varchar(254)) Like :0 "
                                          "and cc_nivel = ") +
                               nivel + QStringLiteral(" order by cc_descricao");
    }
    if (nome == QStringLiteral("doctccod"))
        return tipo == 1 ? QStringLiteral("Select tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc "
                                          "where cast(tccod as varchar(254)) Like :0 order by "
                                          "tccod");
    return QString();
}

// Black doubles as "no special colour": GridDrawColumnCell leaves such cells to the grid's own
// drawing.
TColor CorSituacaoDocumento(const QString &situacao)
{
    const QString s = situacao.trimmed();
    if (s == QStringLiteral("AN"))
        return clBlue;
    if (s == QStringLiteral("DR"))
        return clRed;
    if (s == QStringLiteral("AC"))
        return clGreen;
    return clBlack;
}

TLabel *NovaLegendaSituacao(QWidget *pai)
{
    auto *legenda = new TLabel(pai);
    legenda->SetName(QStringLiteral("LabelLegenda"));
    legenda->setTextFormat(Qt::RichText);
    // The colours are written out here and must be kept in step with CorSituacaoDocumento: green
    // for AC, red for DR, blue for AN and black for the rest.
    legenda->setText(
        QStringLiteral("Legenda - Situação: <span style='color:#000000'>Aguardando Baixa</span> "
                       "&nbsp; <span style='color:#008000'>Aguardando Compensação</span> &nbsp; "
                       "<span style='color:#ff0000'>Devolvidos Reapresentáveis</span> &nbsp; "
                       "<span style='color:#0000ff'>Antecipados</span>"));
    return legenda;
}

// The grid becomes the QObject parent, so this object is destroyed with it. The constructor
// assigns the grid's column, key and drawing events, replacing handlers set earlier; a screen that
// needs its own must chain them afterwards.
TGradeBaixa::TGradeBaixa(TDBGrid *grid, TForm *tela, TRegraBaixa regra)
    : QObject(grid), grid_(grid), tela_(tela), regra_(regra)
{
    grid->OnColEnter = [this](QObject *sender) { GridColEnter(sender); };
    grid->OnColExit = [this](QObject *sender) { GridColExit(sender); };
    grid->OnKeyDown = [this](QObject *sender, int &key, TShiftState shift) {
        GridKeyDown(sender, key, shift);
    };
    grid->OnKeyPress = [this](QObject *sender, QChar &key) { GridKeyPress(sender, key); };
    grid->OnDrawColumnCell = [this](QObject *, const QRect &rect, int dataCol, TColumn *,
                                    TGridDrawState) { GridDrawColumnCell(rect, dataCol); };
}

TGradeBaixa::~TGradeBaixa() = default;

TDataSet *TGradeBaixa::DataSet() const
{
    return grid_ ? grid_->DataSet() : nullptr;
}

// With no marking column set, a row counts as marked; otherwise the column must hold "X", spaces
// ignored.
bool TGradeBaixa::Marcada(TDataSet &dados) const
{
    if (campoMarcacao_.isEmpty())
        return true;
    return dados.FieldByName(campoMarcacao_).AsString().trimmed() == QStringLiteral("X");
}

// Does nothing without a dataset, and skips columns the dataset lacks, so screens with different
// column sets can share it. It takes over the dataset's insert, delete, post and scroll events and
// the change event of the listed fields.
void TGradeBaixa::PreparaCampos()
{
    TDataSet *dados = DataSet();
    if (!dados)
        return;
    // The grid never gains or loses a row: only the settlement writes, and the totals count
    // the rows as selected.
    dados->BeforeInsert = [](TDataSet &) { Abort(); };
    dados->BeforeDelete = [](TDataSet &) { Abort(); };
    // Covers a row posted while the cursor is still in the edited cell, when GridColExit has not
    // yet run for it. SemRecalculo lets code that writes the amounts itself post without having
    // them derived again.
    dados->BeforePost = [this](TDataSet &) {
        if (!SemRecalculo && grid_ && grid_->SelectedField())
            RecalculaValores(grid_->SelectedField()->FieldName());
    };
    // Remembers the paid value of the row just reached; without it, the first change there would
    // be measured against the previous row's amount.
    dados->AfterScroll = [this](TDataSet &d) {
        if (TField *pago = d.FindField(QStringLiteral("valor_pag")))
            valorPagVisto_ = pago->AsFloat();
    };
    for (const char *nome :
         {"docv", "docdescb", "docjurosb", "docmultab", "valor_pag", "docdesc", "docjuros"})
        if (TField *campo = dados->FindField(QString::fromLatin1(nome))) {
            campo->SetDisplayFormat(QStringLiteral("#,#00.00"));
            campo->SetEditFormat(QStringLiteral("0.00"));
        }
    // Discount, interest and late fee have no change handler, and FieldChange itself does not
    // recalculate amounts. That keeps the writes made by RecalculaValoresBaixa from starting
    // another recalculation.
    for (const char *nome :
         {"doctccod", "docbancod", "doc_conta_id", "doc_cc_id", "docdpag", "valor_pag"})
        if (TField *campo = dados->FindField(QString::fromLatin1(nome)))
            campo->OnChange = [this](TField &c) { FieldChange(c); };
    // The current row was reached before AfterScroll was assigned, so its paid value is recorded
    // here.
    if (TField *pago = dados->FindField(QStringLiteral("valor_pag")))
        valorPagVisto_ = pago->AsFloat();
}

// Reacts to a value as soon as it is stored in the field, whether the user or code wrote it. It
// handles what depends on that single field; the balance between amounts is left to
// RecalculaValores.
void TGradeBaixa::FieldChange(TField &campo)
{
    TDataSet &linha = *campo.DataSet();
    const QString nome = campo.FieldName().toLower();
    if (nome == QStringLiteral("valor_pag")) {
        const double novo = campo.AsFloat();
        // Going from 100 to 95 reports -5, which lets the listener adjust a total without summing
        // the rows again. The remembered value moves on even for an unmarked row, so a later
        // difference starts from the right amount.
        const double diferenca = novo - valorPagVisto_;
        valorPagVisto_ = novo;
        // The listener is called only when a marking column exists and the row is marked in it.
        if (Marcada(linha) && !campoMarcacao_.isEmpty() && OnValorPagMarcadoAlterado)
            OnValorPagMarcadoAlterado(diferenca);
        return;
    }
    if (nome == QStringLiteral("docdpag")) {
        TField *atraso = linha.FindField(QStringLiteral("dias_atraso"));
        TField &vencimento = CampoGradeBaixa(linha, "docdvenc");
        if (!atraso || vencimento.IsNull())
            return;
        const QDate venc = vencimento.AsDateTime().date();
        // With a payment date the count is signed: due on the 10th and paid on the 7th gives -3.
        // Without one, the days run to the server's date and do not go below 0, so a document not
        // yet due shows 0.
        if (!campo.IsNull())
            atraso->SetAsInteger(int(venc.daysTo(campo.AsDateTime().date())));
        else
            atraso->SetAsInteger(qMax(0, int(venc.daysTo(DataHoraServidor().date()))));
        return;
    }
    for (const TDescricaoCodigo &d : DescricoesCodigos()) {
        if (nome != QLatin1String(d.campo))
            continue;
        Variant valores;
        // One query serves the destinations together. It is skipped for a null code, whose
        // descriptions are cleared below.
        if (!campo.IsNull())
            valores = RetornaValorSQL(QString::fromLatin1(d.sql), campo.Value());
        for (int i = 0; i < d.destinos.size(); ++i) {
            TField *destino = linha.FindField(QString::fromLatin1(d.destinos.at(i)));
            if (!destino)
                continue;
            // A single destination takes the result whole, while several take it by index, so an
            // entry's number of destinations has to match the columns its statement selects.
            if (campo.IsNull())
                destino->Clear();
            else
                destino->SetValue(d.destinos.size() == 1 ? valores : valores[i]);
        }
    }
}

// Ignored unless the row is being edited or inserted, so merely moving through the columns of a
// browsed row alters nothing.
void TGradeBaixa::RecalculaValores(const QString &campo)
{
    TDataSet *dados = DataSet();
    if (!dados || (dados->State() != dsEdit && dados->State() != dsInsert))
        return;
    RecalculaValoresBaixa(*dados, campo, regra_, sugereJuros_);
}

// Keeps the text the cell had on entry; GridColExit compares against it to look up a code only
// when it changed.
void TGradeBaixa::GridColEnter(QObject *)
{
    TField *campo = grid_ ? grid_->SelectedField() : nullptr;
    codigoEntrada_ = campo ? campo->AsString() : QString();
}

void TGradeBaixa::BuscaCodigoColuna()
{
    TField *campo = grid_ ? grid_->SelectedField() : nullptr;
    if (!campo)
        return;
    const QString nome = campo->FieldName().toLower();
    const QString descricao = CampoDescricaoCodigo(nome);
    if (descricao.isEmpty())
        return;
    TField *destino = campo->DataSet()->FindField(descricao);
    // Hands over both statements, the listing and the search by code, with the description column
    // to be filled.
    BuscaCodigoGrid(grid_, {destino}, true, RetornaSQLColunaGrade(nome, 2, tipoConta_),
                    RetornaSQLColunaGrade(nome, 1, tipoConta_));
}

void TGradeBaixa::ListagemColuna()
{
    TField *campo = grid_ ? grid_->SelectedField() : nullptr;
    // The listing can write the chosen code into the row, so a read-only grid does not open it.
    if (!campo || grid_->ReadOnly())
        return;
    const QString nome = campo->FieldName().toLower();
    const QString descricao = CampoDescricaoCodigo(nome);
    if (descricao.isEmpty())
        return;
    MostraListagemGrid(grid_, {campo->DataSet()->FindField(descricao)}, true, false,
                       RetornaSQLColunaGrade(nome, 2, tipoConta_));
}

// Relies on the grid still having the column being left as its selected one. The code search comes
// first and the recalculation second; the latter runs even if the cell's text is unchanged,
// provided the row is in edit or insert.
void TGradeBaixa::GridColExit(QObject *)
{
    TDataSet *dados = DataSet();
    TField *campo = grid_ ? grid_->SelectedField() : nullptr;
    if (!dados || !campo || (dados->State() != dsEdit && dados->State() != dsInsert))
        return;
    const QString nome = campo->FieldName().toLower();
    if (!CampoDescricaoCodigo(nome).isEmpty() && campo->AsString() != codigoEntrada_ &&
        !campo->IsNull())
        BuscaCodigoColuna();
    RecalculaValores(nome);
}

void TGradeBaixa::GridKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F9) {
        // Clearing the key marks it as handled, so F9 goes no further.
        key = 0;
        AtribuiMesmoValor();
    }
}

void TGradeBaixa::GridKeyPress(QObject *, QChar &key)
{
    // In a code column the space opens the listing and is swallowed so that it does not end up in
    // the cell; in other columns it is typed as usual.
    if (key == QChar(u' ')) {
        TField *campo = grid_ ? grid_->SelectedField() : nullptr;
        if (campo && !CampoDescricaoCodigo(campo->FieldName().toLower()).isEmpty()) {
            key = QChar();
            ListagemColuna();
        }
        return;
    }
    if (key == QChar(u'\r'))
        AvancaColunaGrid(grid_, key);
}

void TGradeBaixa::GridDrawColumnCell(const QRect &rect, int coluna)
{
    TDataSet *dados = DataSet();
    if (!dados || !grid_ || coluna < 0 || coluna >= grid_->Columns().Count())
        return;
    // The colour comes from the situation of the row being drawn and applies to its cells in
    // whichever column. A dataset without "docsta" is drawn normally.
    TField *situacao = dados->FindField(QStringLiteral("docsta"));
    const TColor cor = situacao ? CorSituacaoDocumento(situacao->AsString()) : clBlack;
    if (cor == clBlack)
        return;
    DesenhaCelulaGrid(grid_, cor, rect, tela_, TGridDrawState(), grid_->Columns().Items(coluna));
}

void TGradeBaixa::AtribuiMesmoValor()
{
    if (!grid_ || grid_->ReadOnly())
        return;
    AtribuiMesmoValorMarcados(grid_, campoMarcacao_, barra_);
}

// Asks for one value and writes it to the selected column in the marked rows, or in all rows when
// no marking column is given. It is a free function, so grids without a TGradeBaixa can use it
// too.
void AtribuiMesmoValorMarcados(TDBGrid *grid, const QString &campoMarcacao, TStatusBar *barra)
{
    TDataSet *dados = grid ? grid->DataSet() : nullptr;
    TField *campo = grid ? grid->SelectedField() : nullptr;
    if (!dados || !dados->Active() || !campo || campo->ReadOnly())
        return;
    const auto marcada = [&campoMarcacao](TDataSet &d) {
        return campoMarcacao.isEmpty() ||
               d.FieldByName(campoMarcacao).AsString().trimmed() == QStringLiteral("X");
    };
    const QString rotulo = campo->DisplayLabel();
    QString valor;
    // Cancelling the question changes nothing, whereas confirming an empty text clears the column
    // in the marked rows.
    if (!InputQuery(QStringLiteral("Mesmo valor"),
                    QStringLiteral("Atribuir para ") + rotulo + QStringLiteral(" o Valor: "),
                    valor))
        return;
    if (barra && barra->Panels().Count() > 1)
        barra->Panels()[1].SetText(QStringLiteral("Atribuindo para ") + rotulo +
                                   QStringLiteral(" o Valor: ") + valor);
    const QString nome = campo->FieldName();
    // The loop walks the whole dataset, so the user's row is remembered and the controls are
    // disabled to keep the grid from following the cursor.
    const TBookmark marca = dados->Bookmark();
    dados->DisableControls();
    // Shared by the normal and the failing exit, because controls left disabled would freeze the
    // grid. The bookmark is tested first, as the row may no longer be reachable.
    const auto fim = [&] {
        if (dados->BookmarkValid(marca))
            dados->GotoBookmark(marca);
        dados->EnableControls();
        if (barra && barra->Panels().Count() > 1)
            barra->Panels()[1].SetText(QString());
    };
    try {
        // A pending edit is stored before the cursor moves. It sits inside the try so that a
        // refused post also restores the controls.
        if (dados->State() == dsEdit)
            dados->Post();
        for (dados->First(); !dados->Eof(); dados->Next()) {
            if (!marcada(*dados))
                continue;
            dados->Edit();
            TField &alvo = dados->FieldByName(nome);
            const QString texto = valor.trimmed();
            if (texto.isEmpty())
                alvo.Clear();
            else if (alvo.DataType() == ftFloat || alvo.DataType() == ftCurrency ||
                     alvo.DataType() == ftBCD)
                alvo.SetAsFloat(ExtraiValor(texto));
            else if (alvo.DataType() == ftDateTime || alvo.DataType() == ftDate) {
                // Text such as "31/02/2024" gives an invalid date and stops the run with an
                // exception; rows already posted by the loop keep the new value.
                const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
                if (!data.isValid())
                    throw Exception(QStringLiteral("A data está incorreta."));
                alvo.SetAsDateTime(QDateTime(data, QTime()));
            } else
                alvo.SetAsString(texto);
            // On a grid prepared by TGradeBaixa, this post runs the recalculation for the selected
            // column, which is the one being assigned. A discount given to several rows therefore
            // updates the paid value in each of them, unless SemRecalculo is set.
            dados->Post();
        }
    } catch (...) {
        // The half-edited row is cancelled before moving back, since changing rows would otherwise
        // try to post it. The exception then continues to the caller.
        if (dados->State() == dsEdit)
            dados->Cancel();
        fim();
        throw;
    }
    fim();
}
