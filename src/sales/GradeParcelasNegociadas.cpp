/*
 * Keeps a document's instalment rows in step with its total while the user edits them in a grid.
 * The constructor hooks the dataset and grid events, and control then flows through them: a post
 * or a deletion recomputes the labels and may rewrite other rows, whose own posts fire the same
 * events again. The flags gerando_, redistribuindo_ and renumerando_ tell those internal posts
 * from the user's, so that one rewrite does not start another. valorEditado_ and valorDigitado_
 * carry the typed value from the start of an edit to its post.
 */
#include "sales/GradeParcelasNegociadas.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Label.h"
#include "sales/FormPVLinhas.h"
#include "sales/Parcelas.h"

#include <QFontMetrics>

namespace grade_parcelas {

const QString BotaoExcluir = QStringLiteral("botaodelete");

} // namespace grade_parcelas

TGradeParcelasNegociadas::TGradeParcelasNegociadas(QObject *dono, TConfiguracao configuracao)
    : QObject(dono), c_(std::move(configuracao))
{
    TDataSet &d = *c_.Parcelas;
    d.OnNewRecord = {this, [this](TDataSet &q) {
                         q.FieldByName(Campo("pvcod")).SetAsInteger(c_.CodigoDocumento());
                         // With three rows stored, the new one takes number 4.
                         q.FieldByName(Campo("parc")).SetAsInteger(q.RecordCount() + 1);
                     }};
    // The value the row had when its edit began, for the typed-value rule of the post.
    d.AfterEdit = {this,
                   [this](TDataSet &q) { valorEditado_ = q.FieldByName(Campo("v")).Value(); }};
    // A value counts as typed when an existing row is edited and its value really changed.
    // Inserted rows and the posts this class makes itself do not set the mark.
    d.BeforePost = {this, [this](TDataSet &q) {
                        if (q.State() == dsEdit && !redistribuindo_ && !gerando_ && !renumerando_ &&
                            !SameFieldValue(q.FieldByName(Campo("v")).Value(), valorEditado_))
                            valorDigitado_ = true;
                    }};
    // Redistribuir clears valorDigitado_ before it posts, so its own posts come back here, refresh
    // the totals and go no further.
    d.AfterPost = {this, [this](TDataSet &q) {
                       AtualizarTotais();
                       if (valorDigitado_ && !gerando_)
                           Redistribuir(q.FieldByName(Campo("parc")).AsInteger());
                   }};
    // Runs for a row deleted by a click and also for those RemoverExcedentes deletes.
    d.AfterDelete = {this, [this](TDataSet &) { AposExcluir(); }};
    d.AfterOpen = {this, [this](TDataSet &) { AtualizarTotais(); }};
    c_.Grade->OnCellClick = {this, [this](TColumn *coluna) { CliqueCelula(coluna); }};
    c_.Grade->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int col, TColumn *c, TGridDrawState estado) {
            if (!c || c->FieldName() != grade_parcelas::BotaoExcluir) {
                c_.Grade->DefaultDrawColumnCell(r, col, c, estado);
                return;
            }
            TCanvas &canvas = c_.Grade->Canvas();
            canvas.Brush().SetColor(clWindow);
            canvas.FillRect(r);
            // TColor keeps red in its lowest byte, so 255 is pure red.
            canvas.Font().SetColor(TColor(255));
            const QString x = QStringLiteral(" X ");
            const QFontMetrics medidas(canvas.Font().QtFont());
            // Centred by halving the spare space: a cell 40 wide with a text 20 wide starts it 10
            // from the left.
            canvas.TextRect(r, r.left() + (r.width() - medidas.horizontalAdvance(x)) / 2,
                            r.top() + (r.height() - medidas.height()) / 2, x);
        }};
}

QString TGradeParcelasNegociadas::Campo(const char *sufixo) const
{
    return c_.Prefixo + QLatin1String(sufixo);
}

void TGradeParcelasNegociadas::AtualizarTotais()
{
    TDataSet &d = *c_.Parcelas;
    double lancado = 0;
    LinhasPV::LeCadaLinha(d, [&] { lancado += LinhasPV::Numero(d.FieldByName(Campo("v"))); });
    // A row being typed counts with the value it shows.
    if (d.State() == dsInsert)
        lancado += LinhasPV::Numero(d.FieldByName(Campo("v")));
    c_.Total->SetCaption(FormataValor(lancado));
    // Taken from the caption just written, so both labels agree in the digits shown: a document of
    // 100 with 90 entered leaves 10.
    c_.Diferenca->SetCaption(FormataValor(c_.TotalDocumento() - ExtraiValor(c_.Total->Caption())));
    if (c_.AposTotais)
        c_.AposTotais();
}

void TGradeParcelasNegociadas::Gerar(int quantidade, int cobranca, int intervalo, bool mensal,
                                     const QDateTime &primeiroVencimento, double total)
{
    LinhasPV::TFlagAtiva gerando(gerando_);
    if (quantidade <= 0) {
        RemoverExcedentes(0);
        return;
    }
    TDataSet &d = *c_.Parcelas;
    if (!d.IsEmpty())
        RemoverExcedentes(quantidade);
    const QList<TParcelaInfo> parcelas =
        GeraParcelas(quantidade, mensal, intervalo, total, primeiroVencimento);
    const QString descricao =
        RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod =:0 "), cobranca)
            .AsString();
    const int documento = c_.CodigoDocumento();
    d.CheckBrowseMode();
    d.First();
    // Rows already there are edited in place, and the missing ones are appended once Next has run
    // past the last: 3 rows and 5 instalments give three edits and two appends.
    for (const TParcelaInfo &p : parcelas) {
        if (d.Eof() || d.IsEmpty())
            d.Append();
        else
            d.Edit();
        d.FieldByName(Campo("pvcod")).SetAsInteger(documento);
        d.FieldByName(Campo("tccod")).SetAsInteger(cobranca);
        // This field has no prefix, so it does not go through Campo.
        d.FieldByName(QStringLiteral("tcdes")).SetAsString(descricao);
        d.FieldByName(Campo("parc")).SetAsInteger(p.Numero);
        d.FieldByName(Campo("v")).SetAsFloat(p.Valor);
        d.FieldByName(Campo("dtvenc")).SetAsDateTime(p.Vencimento);
        d.Post();
        d.Next();
    }
}

void TGradeParcelasNegociadas::RemoverExcedentes(int quantidade)
{
    TDataSet &d = *c_.Parcelas;
    d.CheckBrowseMode();
    while (d.RecordCount() > quantidade) {
        d.Last();
        d.Delete();
    }
}

void TGradeParcelasNegociadas::Redistribuir(int parcela)
{
    TDataSet &d = *c_.Parcelas;
    LinhasPV::TFlagAtiva redistribuindo(redistribuindo_);
    valorDigitado_ = false;
    LinhasPV::MantendoPosicao(d, [&] {
        const double total = c_.TotalDocumento();
        double soma = 0;
        int linha = 0;
        LinhasPV::LeCadaLinha(d, [&] {
            // This counts rows by position while Locate searches by number, so the rows must stand
            // in number order. With a total of 100 in four rows of 25 and the second changed to
            // 35, soma is 60 and the two later rows share 40.
            if (linha++ < parcela)
                soma += LinhasPV::Numero(d.FieldByName(Campo("v")));
        });
        if (total <= soma || !d.Locate(Campo("parc"), parcela))
            return;
        QList<double> valores;
        DivideValorParcelasFinanceiro(d.RecordCount() - parcela, valores, total - soma);
        d.Next();
        // After the last instalment there is no row to rewrite, so what is missing only shows in
        // the difference label.
        for (int k = 0; !d.Eof() && k < valores.size(); ++k) {
            d.Edit();
            d.FieldByName(Campo("v")).SetAsFloat(valores.at(k));
            d.Post();
            d.Next();
        }
    });
}

void TGradeParcelasNegociadas::AposExcluir()
{
    // What remains shares the document's total evenly and is numbered from 1 again.
    TDataSet &d = *c_.Parcelas;
    if (!d.IsEmpty()) {
        QList<double> valores;
        DivideValorParcelasFinanceiro(d.RecordCount(), valores, c_.TotalDocumento());
        LinhasPV::TFlagAtiva renumerando(renumerando_);
        int k = 0;
        LinhasPV::ParaCadaLinha(d, [&] {
            d.Edit();
            d.FieldByName(Campo("parc")).SetAsInteger(k + 1);
            // QList::value gives 0 for a position past the end instead of failing.
            d.FieldByName(Campo("v")).SetAsFloat(valores.value(k));
            d.Post();
            ++k;
        });
    }
    // When the last row is deleted no post follows to refresh the labels, so they are recomputed
    // here.
    AtualizarTotais();
}

void TGradeParcelasNegociadas::CliqueCelula(TColumn *coluna)
{
    TDataSet &d = *c_.Parcelas;
    if (!coluna || coluna->FieldName() != grade_parcelas::BotaoExcluir || !c_.Editando() ||
        d.IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir essa parcela?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    d.Delete();
    // The rows are already renumbered here, since AfterDelete ran inside Delete; the selection
    // then leaves the delete column.
    if (!d.IsEmpty())
        c_.Grade->SetSelectedField(&d.FieldByName(Campo("parc")));
}
