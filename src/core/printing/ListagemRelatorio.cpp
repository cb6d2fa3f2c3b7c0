/*
 * Turns a report's declared columns, filters, groupings and orderings, together with one request's
 * parameters, into an SQL statement and then into printed lines, a paginated document or a
 * spreadsheet. Consulta returns a TConsultaRelatorio, which collects conditions and their values
 * side by side; Sql adds the ordering and Abre runs the result. Linhas and Documento take their
 * rows from TPercursoListagem, which inserts group headings, subtotals and the total and needs the
 * rows sorted by group. Planilha writes the query's rows without those extra lines.
 */
#include "core/printing/ListagemRelatorio.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QPageSize>

#include <vector>

namespace {

constexpr double kMargem = 1.0;
constexpr double kRodape = 0.8;
const QString kSemRegistros =
    QStringLiteral("Nenhum registro encontrado para os filtros informados.");

// Makes a search text literal inside a like pattern, using the backslash that Contem names in its
// escape clause.
QString EscapaLike(QString texto)
{
    // The backslash has to be doubled first; done later, it would also double the ones added for %
    // and _. The text "50%" becomes "50\%".
    texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    texto.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    texto.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return texto;
}

// Selects the formats whose columns are aligned to the right; dates stay on the left with the
// texts.
bool Numerico(TFormatoColunaRelatorio formato)
{
    return formato == TFormatoColunaRelatorio::Inteiro ||
           formato == TFormatoColunaRelatorio::Valor ||
           formato == TFormatoColunaRelatorio::Quantidade;
}

// An ordering turned around: each term of the list (split at the commas outside parentheses)
// descending, or ascending where it was declared descending.
QString InverteOrdem(const QString &ordem)
{
    QStringList termos;
    int nivel = 0;
    qsizetype inicio = 0;
    // Runs one step past the end so that the last term is closed without a comma. The size test
    // comes first in the condition, which keeps at(i) within the string.
    for (qsizetype i = 0; i <= ordem.size(); ++i) {
        // Commas count only at level 0, so "coalesce(a, b) desc, c" has two terms and becomes
        // "coalesce(a, b), c desc".
        if (i == ordem.size() || (ordem.at(i) == QLatin1Char(',') && nivel == 0)) {
            QString termo = ordem.mid(inicio, i - inicio).trimmed();
            if (termo.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive))
                termo.chop(5);
            else if (termo.endsWith(QStringLiteral(" asc"), Qt::CaseInsensitive))
                termo = termo.left(termo.size() - 4) + QStringLiteral(" desc");
            else
                termo += QStringLiteral(" desc");
            termos << termo;
            inicio = i + 1;
        } else if (ordem.at(i) == QLatin1Char('(')) {
            ++nivel;
        } else if (ordem.at(i) == QLatin1Char(')')) {
            --nivel;
        }
    }
    return termos.join(QStringLiteral(", "));
}

} // namespace

// --- TConsultaRelatorio ----------------------------------------------------------------

QString TConsultaRelatorio::Valor(const Variant &valor)
{
    // Appended before the marker is built, so the marker's number is the value's own index: the
    // first value gives ":0", the next ":1". The markers are tied to this order, so the list must
    // never be reordered.
    valores_ << valor;
    return QLatin1Char(':') + QString::number(valores_.size() - 1);
}

void TConsultaRelatorio::Condicao(const QString &condicao)
{
    // The text enters the statement exactly as given, so a request's values belong in Valor, with
    // only the returned marker written here. Conditions are later joined with "and"; one that
    // contains an "or" needs its own parentheses.
    condicoes_ << condicao;
}

void TConsultaRelatorio::Igual(const QString &expressao, const std::optional<qint64> &valor)
{
    // A missing value adds no condition and so does not restrict the rows. A value of 0 is present
    // and does filter.
    if (valor)
        Condicao(expressao + QStringLiteral(" = ") + Valor(*valor));
}

void TConsultaRelatorio::Igual(const QString &expressao, const QString &valor)
{
    // An empty text means that the filter was not given, not a search for empty fields.
    if (!valor.isEmpty())
        Condicao(expressao + QStringLiteral(" = ") + Valor(valor));
}

void TConsultaRelatorio::Em(const QString &expressao, const QList<qint64> &valores)
{
    // An empty list leaves the rows unrestricted; writing "in ()" would not be valid SQL.
    if (valores.isEmpty())
        return;
    QStringList marcas;
    for (qint64 v : valores)
        marcas << Valor(v);
    // Each element has its own marker: 7 and 9, as the statement's first values, give "in
    // (:0,:1)".
    Condicao(expressao + QStringLiteral(" in (") + marcas.join(QLatin1Char(',')) +
             QLatin1Char(')'));
}

void TConsultaRelatorio::Em(const QString &expressao, const QStringList &valores)
{
    if (valores.isEmpty())
        return;
    QStringList marcas;
    for (const QString &v : valores)
        marcas << Valor(v);
    Condicao(expressao + QStringLiteral(" in (") + marcas.join(QLatin1Char(',')) +
             QLatin1Char(')'));
}

void TConsultaRelatorio::Periodo(const QString &expressao, const std::optional<QDate> &de,
                                 const std::optional<QDate> &ate)
{
    // Timestamps count whole days: the end day up to its last moment.
    if (de)
        Condicao(expressao + QStringLiteral(" >= cast(") + Valor(*de) +
                 QStringLiteral(" as date)"));
    // The end is exclusive on the following day: for an end of 31 March the test is below 1 April,
    // which keeps a row of 31 March at 23:59. Each bound is optional, and a missing one leaves its
    // side open.
    if (ate)
        Condicao(expressao + QStringLiteral(" < cast(") + Valor(*ate) +
                 QStringLiteral(" as date) + 1"));
}

void TConsultaRelatorio::Contem(const QString &expressao, const QString &texto)
{
    if (texto.isEmpty())
        return;
    // The cast lets numeric expressions be searched as well: "23" finds 1234. The wildcards stay
    // in the statement, outside the bound value, so those typed by the user are matched literally.
    Condicao(QStringLiteral("cast(") + expressao + QStringLiteral(" as text) like '%' || ") +
             Valor(EscapaLike(texto)) + QStringLiteral(" || '%' escape '\\'"));
}

QString TConsultaRelatorio::Sql(const QString &ordem) const
{
    QString sql = select_;
    // The where clause is opened here, so when conditions are added the select text must not
    // already carry one at its outer level.
    if (!condicoes_.isEmpty())
        sql += QStringLiteral("\nwhere ") + condicoes_.join(QStringLiteral("\n  and "));
    if (!ordem.isEmpty())
        sql += QStringLiteral("\norder by ") + ordem;
    return sql;
}

// --- TListagemRelatorio ----------------------------------------------------------------

const TAgrupamentoRelatorio *
TListagemRelatorio::Agrupamento(const TParametrosRelatorio &parametros) const
{
    // A listing that declares no groupings gives null, which callers have to test for.
    if (Agrupamentos.isEmpty())
        return nullptr;
    // Without a parameter to choose by, the first declared grouping applies.
    const int i = ParametroAgrupamento.isEmpty() ? 0 : parametros.Indice(ParametroAgrupamento);
    if (i >= Agrupamentos.size())
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") +
                        parametros.Relatorio() + QStringLiteral(": ") + ParametroAgrupamento +
                        QLatin1Char('=') + parametros.Bruto(ParametroAgrupamento) +
                        QLatin1Char('.'));
    // Points into this listing's own list, so it is valid only as long as the listing lives and
    // the list is unchanged.
    return &Agrupamentos.at(i);
}

// Follows the same rules as Agrupamento: null without declared orderings, the first one when no
// parameter chooses, and an exception for an index past the end.
const TOrdemRelatorio *TListagemRelatorio::Ordem(const TParametrosRelatorio &parametros) const
{
    if (Ordens.isEmpty())
        return nullptr;
    const int i = ParametroOrdem.isEmpty() ? 0 : parametros.Indice(ParametroOrdem);
    if (i >= Ordens.size())
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") +
                        parametros.Relatorio() + QStringLiteral(": ") + ParametroOrdem +
                        QLatin1Char('=') + parametros.Bruto(ParametroOrdem) + QLatin1Char('.'));
    return &Ordens.at(i);
}

bool TListagemRelatorio::Decrescente(const TParametrosRelatorio &parametros) const
{
    // Without a direction in the request the ordering is used as declared.
    if (ParametroDirecao.isEmpty() || !parametros.Filtra(ParametroDirecao))
        return false;
    // Accepts the letters in either case; anything other than A or D is an error, not a silent
    // ascending order.
    const QString direcao = parametros.Texto(ParametroDirecao).toUpper();
    if (direcao != QLatin1String("A") && direcao != QLatin1String("D"))
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") +
                        parametros.Relatorio() + QStringLiteral(": ") + ParametroDirecao +
                        QLatin1Char('=') + parametros.Bruto(ParametroDirecao) + QLatin1Char('.'));
    return direcao == QLatin1String("D");
}

QString TListagemRelatorio::Sql(const TParametrosRelatorio &parametros,
                                QList<Variant> &valores) const
{
    // The request is checked and its choices resolved before the conditions are built, so an
    // invalid parameter raises before any SQL is produced.
    parametros.Verifica();
    const TAgrupamentoRelatorio *grupo = Agrupamento(parametros);
    const TOrdemRelatorio *ordem = Ordem(parametros);
    const bool decrescente = Decrescente(parametros);
    const TConsultaRelatorio consulta = Consulta(parametros);
    QStringList ordens;
    // The group's own field always follows its ordering as a tie-breaker. Sorted by name alone,
    // two groups both called "Centro" with codes 3 and 8 could have their rows mixed, and the walk
    // would print a new heading at each change of code. Without a separate ordering the field
    // merely appears twice, which does not alter the sort.
    if (grupo && !grupo->Campo.isEmpty())
        ordens << (grupo->Ordem.isEmpty() ? grupo->Campo : grupo->Ordem) << grupo->Campo;
    // A descending request turns around only the ordering inside the groups; the groups keep their
    // declared order.
    if (ordem && !ordem->Ordem.isEmpty())
        ordens << (decrescente ? InverteOrdem(ordem->Ordem) : ordem->Ordem);
    // Taken from the same object as the statement's text, so that positions and markers agree.
    valores = consulta.Valores();
    return consulta.Sql(ordens.join(QStringLiteral(", ")));
}

std::unique_ptr<TQuery> TListagemRelatorio::Abre(const TParametrosRelatorio &parametros) const
{
    QList<Variant> valores;
    const QString sql = Sql(parametros, valores);
    // A statement without markers gets an unassigned Variant instead of an empty array.
    return AbreConsultaSQL(sql, valores.isEmpty() ? Variant() : VarArrayOf(valores));
}

QString TListagemRelatorio::LinhaFiltros(const TParametrosRelatorio &parametros) const
{
    QStringList partes;
    for (const TPeriodoRelatorio &p : Periodos) {
        // The period's "any date" parameter overrides its dates, even when they are filled in.
        if (parametros.Sim(p.Qualquer))
            continue;
        const auto de = parametros.Data(p.De);
        const auto ate = parametros.Data(p.Ate);
        if (!de && !ate)
            continue;
        // An open end prints as three dots, so a period with only a start still shows both sides.
        const auto texto = [](const std::optional<QDate> &d) {
            return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("...");
        };
        partes << p.Rotulo + QStringLiteral(": ") + texto(de) + QStringLiteral(" a ") + texto(ate);
    }
    for (const TFiltroRelatorio &f : Filtros) {
        if (!parametros.Filtra(f.Parametro))
            continue;
        QString valor = parametros.Texto(f.Parametro);
        // For a filter with a list of items the parameter is an index, and the matching item is
        // shown in its place. An index past the end of the list leaves the parameter's own text.
        if (!f.Itens.isEmpty()) {
            const int i = parametros.Indice(f.Parametro);
            if (i < f.Itens.size())
                valor = f.Itens.at(i);
        }
        partes << f.Rotulo + QStringLiteral(": ") + valor;
    }
    // A grouping with an empty field stands for no grouping, so it is not mentioned.
    if (const TAgrupamentoRelatorio *g = Agrupamento(parametros); g && !g->Campo.isEmpty())
        partes << QStringLiteral("Agrupado por: ") + g->Titulo;
    if (const TOrdemRelatorio *o = Ordem(parametros); o && !o->Titulo.isEmpty())
        partes << QStringLiteral("Ordem: ") + o->Titulo +
                      (Decrescente(parametros) ? QStringLiteral(" (decrescente)") : QString());
    return partes.join(QStringLiteral("; "));
}

QString TListagemRelatorio::TextoCelula(const Variant &valor, TFormatoColunaRelatorio formato)
{
    // A null stays blank instead of printing as 0, which would look like a real amount.
    if (valor.IsNull() || valor.IsEmpty())
        return QString();
    switch (formato) {
    case TFormatoColunaRelatorio::Inteiro:
        return FormatFloat(QStringLiteral("#,##0"), valor.AsFloat());
    case TFormatoColunaRelatorio::Valor:
        return FormatFloat(QStringLiteral("#,##0.00"), valor.AsFloat());
    case TFormatoColunaRelatorio::Quantidade:
        return FormatFloat(QStringLiteral("#,##0.000"), valor.AsFloat());
    case TFormatoColunaRelatorio::Data:
        return valor.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TFormatoColunaRelatorio::DataHora:
        return valor.AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case TFormatoColunaRelatorio::Texto:
        break;
    }
    return valor.AsString().trimmed();
}

namespace {

// Walks the statement's rows into the printed lines: a heading when a group starts, its
// subtotal when it ends, the total after the last row.
class TPercursoListagem
{
public:
    // Keeps references and field pointers, so the listing, the grouping and the open query must
    // outlive the walk. The fields are stored in the order of Colunas, which lets one index serve
    // the column, its field and its sums.
    TPercursoListagem(const TListagemRelatorio &listagem, const TAgrupamentoRelatorio *grupo,
                      TQuery &dados)
        : l_(listagem)
        , dados_(dados)
        , subtotal_(size_t(listagem.Colunas.size()), 0)
        , total_(size_t(listagem.Colunas.size()), 0)
    {
        for (const TColunaRelatorio &c : l_.Colunas)
            campos_.push_back(&dados_.FieldByName(c.Campo));
        // A grouping with an empty field leaves grupo_ null, and the walk then yields only details
        // and the total.
        if (grupo && !grupo->Campo.isEmpty()) {
            grupo_ = grupo;
            campoGrupo_ = &dados_.FieldByName(grupo->Campo);
            // Without a label field of its own the group uses its key field for both, which
            // Proxima detects by comparing the two pointers.
            rotuloGrupo_ =
                &dados_.FieldByName(grupo->Rotulo.isEmpty() ? grupo->Campo : grupo->Rotulo);
        }
        dados_.First();
    }

    int Registros() const { return registros_; }

    // Yields one printed line per call and returns false when there are no more. Headings and
    // subtotals are given without moving the dataset, so the same row is examined again at the
    // next call. Rows of groups A, A, B come out as heading A, two details, subtotal, heading B,
    // one detail, subtotal, total.
    bool Proxima(TLinhaListagem &linha)
    {
        linha.Celulas.clear();
        if (fim_)
            return false;
        if (dados_.Eof()) {
            // The last group is still open here, as no following row closed it. Its subtotal goes
            // out first, and the next call continues to the total.
            if (emGrupo_) {
                emGrupo_ = false;
                Totais(linha, TLinhaListagem::Subtotal, subtotal_, registrosGrupo_);
                return true;
            }
            // Set before the total is returned, so the call after it ends the walk. Without any
            // rows there is no total line at all.
            fim_ = true;
            if (registros_ == 0)
                return false;
            Totais(linha, TLinhaListagem::Total, total_, registros_);
            return true;
        }
        if (grupo_) {
            const QString chave = campoGrupo_->AsString();
            // A different key closes the open group. The current row belongs to the next one and
            // stays unread until that group's heading is out.
            if (emGrupo_ && chave != chave_) {
                emGrupo_ = false;
                Totais(linha, TLinhaListagem::Subtotal, subtotal_, registrosGrupo_);
                return true;
            }
            if (!emGrupo_) {
                emGrupo_ = true;
                chave_ = chave;
                // The group's sums and count restart at its heading, after the previous subtotal
                // has used them.
                std::fill(subtotal_.begin(), subtotal_.end(), 0);
                registrosGrupo_ = 0;
                QString rotulo =
                    TListagemRelatorio::TextoCelula(rotuloGrupo_->Value(), grupo_->Formato);
                // A separate label is preceded by the key, as in "12 - Centro"; when both are the
                // same field, the value is not repeated.
                if (rotuloGrupo_ != campoGrupo_ && !chave.isEmpty())
                    rotulo = chave + QStringLiteral(" - ") + rotulo;
                linha.Tipo = TLinhaListagem::Grupo;
                linha.Celulas << grupo_->Titulo + QStringLiteral(": ") +
                                     (rotulo.trimmed().isEmpty() ? QStringLiteral("(não informado)")
                                                                 : rotulo);
                return true;
            }
        }
        linha.Tipo = TLinhaListagem::Detalhe;
        for (size_t i = 0; i < campos_.size(); ++i) {
            const TColunaRelatorio &c = l_.Colunas[qsizetype(i)];
            const Variant valor = campos_[i]->Value();
            linha.Celulas << TListagemRelatorio::TextoCelula(valor, c.Formato);
            // Sums use the stored values and not the rounded texts, so a total can differ slightly
            // from adding up the printed cells. A null adds nothing.
            if (c.Total && !valor.IsNull()) {
                subtotal_[i] += valor.AsFloat();
                total_[i] += valor.AsFloat();
            }
        }
        ++registrosGrupo_;
        ++registros_;
        // The only place where the walk advances the dataset; every other line leaves the row
        // current.
        dados_.Next();
        return true;
    }

private:
    // Produces one cell per column, blank where the column is not totalled, so that the sums fall
    // under their columns. Cells are appended, so linha must arrive empty, as Proxima ensures.
    void Totais(TLinhaListagem &linha, TLinhaListagem::TTipo tipo,
                const std::vector<double> &valores, int registros) const
    {
        linha.Tipo = tipo;
        for (qsizetype i = 0; i < l_.Colunas.size(); ++i)
            linha.Celulas << (l_.Colunas[i].Total ? TListagemRelatorio::TextoCelula(
                                                        valores[size_t(i)], l_.Colunas[i].Formato)
                                                  : QString());
        // The caption takes the first cell, replacing a sum there if that column is totalled. It
        // reads "Subtotal (1 registro)" or "Total geral (25 registros)".
        if (!linha.Celulas.isEmpty())
            linha.Celulas[0] = (tipo == TLinhaListagem::Total ? QStringLiteral("Total geral")
                                                              : QStringLiteral("Subtotal")) +
                               (registros == 1 ? QStringLiteral(" (1 registro)")
                                               : QStringLiteral(" (%1 registros)").arg(registros));
    }

    const TListagemRelatorio &l_;
    TQuery &dados_;
    std::vector<TField *> campos_;
    const TAgrupamentoRelatorio *grupo_ = nullptr;
    TField *campoGrupo_ = nullptr;
    TField *rotuloGrupo_ = nullptr;
    std::vector<double> subtotal_, total_;
    // Key of the open group as text; meaningful only while emGrupo_ is true.
    QString chave_;
    // True from a group's heading until its subtotal.
    bool emGrupo_ = false;
    bool fim_ = false;
    int registrosGrupo_ = 0;
    int registros_ = 0;
};

} // namespace

// Returns the whole walk as a list, including the total line that Documento moves into its
// summary.
QList<TLinhaListagem> TListagemRelatorio::Linhas(const TParametrosRelatorio &parametros) const
{
    const TAgrupamentoRelatorio *grupo = Agrupamento(parametros);
    std::unique_ptr<TQuery> dados = Abre(parametros);
    TPercursoListagem percurso(*this, grupo, *dados);
    QList<TLinhaListagem> linhas;
    TLinhaListagem linha;
    while (percurso.Proxima(linha))
        linhas << linha;
    return linhas;
}

TReportDocument TListagemRelatorio::Documento(const TParametrosRelatorio &parametros) const
{
    // Everything the request says is read before the statement runs.
    const QString filtros = LinhaFiltros(parametros);
    const TAgrupamentoRelatorio *grupo = Agrupamento(parametros);
    std::unique_ptr<TQuery> dados = Abre(parametros);
    // The company's name even when it has no municipality (the header's date line then has no
    // city).
    const QString nomeEmpresa =
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString()
            .trimmed();
    const QString dataEmpresa = DataExtensoEmpresaRave();

    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Centimetre);
    canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetOrientation(Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    canvas.SetMargins(kMargem, kMargem, kMargem, kMargem);
    canvas.SetTitle(Titulo);
    canvas.SetFont(QStringLiteral("Arial"), 8);
    // Right edge of the printable area: 20 on a portrait A4 page, which is 21 wide.
    const double direita = canvas.PageWidth() - kMargem;

    TBandReport banda(canvas);
    // Columns wider than the page together: the text columns give up the difference alike
    // (their texts are cut), so numbers and dates, and the last columns, are printed whole.
    constexpr double kEntreColunas = 0.15;
    double fixas = 0, textos = 0;
    for (const TColunaRelatorio &c : Colunas)
        (c.Formato == TFormatoColunaRelatorio::Texto ? textos : fixas) += c.Largura;
    // One gap is counted for each column, the last included, to match how x advances below.
    fixas += kEntreColunas * double(Colunas.size());
    const double disponivel = direita - kMargem;
    // With 19 available, 9 taken by fixed columns and gaps, and 20 wanted by texts, the scale is
    // 10 / 20 = 0.5, so a text column of 6 prints 3 wide. The test on textos avoids a division by
    // zero, and qMax keeps the widths from going negative when the fixed columns alone exceed the
    // page.
    const double escala =
        fixas + textos > disponivel && textos > 0 ? qMax(0.0, disponivel - fixas) / textos : 1.0;
    double x = kMargem;
    for (const TColunaRelatorio &c : Colunas) {
        const double largura =
            c.Formato == TFormatoColunaRelatorio::Texto ? c.Largura * escala : c.Largura;
        banda.Columns << TReportColumn{c.Titulo, x, largura,
                                       Numerico(c.Formato) ? TTextAlign::Right : TTextAlign::Left};
        x += largura + kEntreColunas;
    }
    banda.HeadingFont = canvas.Font();
    banda.HeadingFont.setBold(true);
    banda.DetailFont = canvas.Font();
    banda.HeadingSpacing = 0.1;
    banda.FooterHeight = kRodape;

    // Moves y down past what it prints, so the rows start below a heading whose height varies with
    // the filter text. It ends by restoring size 8 for the rows.
    banda.PageHeader = [&](TReportCanvas &c, double &y) {
        c.SetFont(QStringLiteral("Arial"), 9, true);
        c.PrintLeft(kMargem, y, nomeEmpresa);
        c.SetFont(QStringLiteral("Arial"), 8);
        c.PrintRight(direita, y, dataEmpresa);
        y += c.LineHeight();
        c.SetFont(QStringLiteral("Arial"), 12, true);
        c.PrintCenter((kMargem + direita) / 2, y, Titulo);
        y += c.LineHeight();
        c.SetFont(QStringLiteral("Arial"), 7);
        if (!filtros.isEmpty()) {
            // Measured with the same font and width that PrintBox uses next, so a filter line that
            // wraps pushes the rule down by the right amount.
            const double altura = c.BoxHeight(direita - kMargem, filtros);
            c.PrintBox(kMargem, y, direita - kMargem, altura, filtros);
            y += altura;
        }
        c.SetPen(0.02);
        c.Line(kMargem, y + 0.05, direita, y + 0.05);
        y += 0.15;
        c.SetFont(QStringLiteral("Arial"), 8);
    };
    banda.PageFooter = [&](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.SetPen(0.02);
        c.Line(kMargem, y + 0.2, direita, y + 0.2);
        c.PrintPageNumber(direita, y + 0.3, QStringLiteral("fl. %1/%2"));
        c.SetFont(QStringLiteral("Arial"), 8);
    };

    // Headings and totals in bold: the group's heading across the page, the sums under their
    // columns.
    const auto linhaEspecial = [&](TReportCanvas &c, const TLinhaListagem &linha, double y) {
        c.SetFont(QStringLiteral("Arial"), 8, true);
        // Bounded by both lists because a group heading has a single cell, while subtotals and
        // totals have one per column.
        for (qsizetype i = 0; i < banda.Columns.size() && i < linha.Celulas.size(); ++i) {
            const TReportColumn &col = banda.Columns.at(i);
            if (i == 0)
                c.PrintText(col.X, y, linha.Celulas.at(i), TTextAlign::Left, direita - col.X);
            else if (!linha.Celulas.at(i).isEmpty())
                c.PrintText(col.X + col.Width, y, linha.Celulas.at(i), TTextAlign::Right,
                            col.Width);
        }
        c.SetFont(QStringLiteral("Arial"), 8);
    };

    TPercursoListagem percurso(*this, grupo, *dados);
    // linha is shared: NextRow fills it and DrawRow reads its type and cells, so each row has to
    // be drawn before the next is fetched.
    TLinhaListagem linha, total;
    banda.NextRow = [&](QStringList &celulas) {
        if (!percurso.Proxima(linha))
            return false;
        if (linha.Tipo == TLinhaListagem::Total) {
            // The total goes into the summary.
            total = linha;
            // Returning false here ends the rows one line early, keeping the total out of the
            // body.
            return false;
        }
        celulas = linha.Celulas;
        return true;
    };
    // False leaves a detail row to the report's own column layout; true says that the line has
    // been drawn here.
    banda.DrawRow = [&](TReportCanvas &c, const QStringList &, double y) {
        if (linha.Tipo == TLinhaListagem::Detalhe)
            return false;
        linhaEspecial(c, linha, y);
        return true;
    };
    banda.SummaryHeight = 1.0;
    banda.Summary = [&](TReportCanvas &c, double &y) {
        c.SetPen(0.02);
        c.Line(kMargem, y + 0.05, direita, y + 0.05);
        y += 0.15;
        // Reads the count after the walk has ended. With no rows total was never filled, so a
        // message takes its place.
        if (percurso.Registros() == 0) {
            c.SetFont(QStringLiteral("Arial"), 8, true);
            c.PrintLeft(kMargem, y, kSemRegistros);
            c.SetFont(QStringLiteral("Arial"), 8);
        } else {
            linhaEspecial(c, total, y);
        }
        y += c.LineHeight();
    };
    // The closures above hold references to local variables, so the report has to run before this
    // function returns.
    banda.Execute();
    return canvas.Document();
}

void TListagemRelatorio::Planilha(const TParametrosRelatorio &parametros,
                                  const QString &arquivo) const
{
    std::unique_ptr<TQuery> dados = Abre(parametros);
    TOpcoesPlanilha opcoes;
    opcoes.Numeros = true;
    for (const TColunaRelatorio &c : Colunas) {
        // The column titles become the fields' labels on this query alone, which is released at
        // the end of the export.
        dados->FieldByName(c.Campo).SetDisplayLabel(c.Titulo);
        // Appended in the order of Colunas, because the text callback below looks up its format by
        // column position.
        opcoes.Campos << c.Campo;
    }
    // Dates and texts as the pages print them; an empty date stays empty.
    opcoes.Texto = [this](int coluna, const TField &campo) {
        return TextoCelula(campo.Value(), Colunas.at(coluna).Formato);
    };
    GravaPlanilhaExportacao(*dados, arquivo, opcoes);
}

void RegistrarListagemRelatorio(const QString &nome, std::shared_ptr<TListagemRelatorio> listagem)
{
    RegistrarRelatorioJasper(nome, std::move(listagem));
}
