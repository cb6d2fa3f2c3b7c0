/*
 * Builds the printed sheet and the spreadsheet of one attendance record from two queries that
 * share the record code, one for the header row and one for its items. The print path reads the
 * header first and stops with an exception if there is no such row, then hands a band report
 * callbacks that pull the items row by row while it runs. The spreadsheet path exports the item
 * query alone. Registration ties both outputs to a report key.
 */
#include "crm/fichaatendimento/RelatorioFichaAtendimento.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/Exportacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QPageSize>

#include <memory>

namespace {

constexpr double MargemFicha = 10; // mm

// Names come from subselects, so a sheet with no customer, consumer or department still returns
// its row, with a null name.
const char *const SQLFichaRelatorio =
    "select facod, faprotocolo, fadtlanc, fadtfech, fadtencaminhamento, fanfnum, fanfserie, "
    "favl, facanal, fareclamante, fasta, faurl, facliparcod, facfparcod, fadepecod, "
    "(select pardes from par where parcod = facliparcod) as cliente, "
    "(select pardes from par where parcod = facfparcod) as consumidor, "
    "(select depedes from depe where depecod = fadepecod) as departamento "
    "from fa where facod = :0";

// The print reads these columns by position, so a change in their order must be repeated in
// NextRow. The inner join leaves out an item whose product is not in pro.
const char *const SQLItensRelatorio =
    "select faiprocod as \"Cod\", prodes as \"Produto\", faiprovl as \"Vl.Venda\", faidefeito "
    "as \"Defeito\", faiobs as \"Inf.Adicionais\" from fai join pro on procod = faiprocod where "
    "faifacod = :0 order by faiprocod";

// Gives 0 when P_FACOD is absent, so both queries then look for code 0.
int FichaPedida(const TParametrosRelatorio &parametros)
{
    parametros.Verifica();
    const std::optional<qint64> codigo = parametros.Inteiro(QStringLiteral("P_FACOD"));
    return codigo ? int(*codigo) : 0;
}

// A null date becomes empty text, so a sheet not yet closed prints a blank closing date.
QString DataCampo(const TField &campo)
{
    return campo.IsNull() ? QString()
                          : campo.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TReportDocument TRelatorioFichaAtendimento::Documento(const TParametrosRelatorio &parametros) const
{
    const int codigo = FichaPedida(parametros);
    const std::unique_ptr<TQuery> ficha =
        AbreConsultaSQL(QString::fromLatin1(SQLFichaRelatorio), Variant(codigo));
    if (ficha->IsEmpty())
        throw Exception(QStringLiteral("Ficha de atendimento não encontrada: ") +
                        QString::number(codigo));
    const std::unique_ptr<TQuery> itens =
        AbreConsultaSQL(QString::fromLatin1(SQLItensRelatorio), Variant(codigo));
    const auto texto = [&ficha](const char *campo) {
        return ficha->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    const auto data = [&ficha](const char *campo) {
        return DataCampo(ficha->FieldByName(QString::fromLatin1(campo)));
    };
    // Code 12 with name "Ana" gives "12 - Ana"; an empty code gives empty text rather than a lone
    // dash.
    const auto parte = [&texto](const char *codigo, const char *descricao) {
        const QString c = texto(codigo);
        return c.isEmpty() ? QString() : c + QStringLiteral(" - ") + texto(descricao);
    };

    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Millimetre);
    canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetMargins(MargemFicha, MargemFicha, MargemFicha, MargemFicha);
    canvas.SetTitle(QStringLiteral("Ficha de Atendimento"));
    canvas.SetFont(QStringLiteral("Arial"), 8);

    TBandReport relatorio(canvas);
    // Positions and widths are in mm from the page edge. The last column starts at 154 and is 46
    // wide, ending at 200, which is the right margin of a 210 mm page.
    relatorio.Columns = {{QStringLiteral("Cod"), MargemFicha, 15, TTextAlign::Right},
                         {QStringLiteral("Produto"), MargemFicha + 17, 55},
                         {QStringLiteral("Vl.Venda"), MargemFicha + 74, 20, TTextAlign::Right},
                         {QStringLiteral("Defeito"), MargemFicha + 97, 45},
                         {QStringLiteral("Inf.Adicionais"), MargemFicha + 144, 46}};
    // Values are read once into text here, so the header callback can draw them without touching
    // the query. Any status other than "FA", null included, prints as "Aberta".
    const QList<QPair<QString, QString>> campos = {
        {QStringLiteral("Protocolo"), texto("faprotocolo")},
        {QStringLiteral("Dt. Lançamento"), data("fadtlanc")},
        {QStringLiteral("Cliente"), parte("facliparcod", "cliente")},
        {QStringLiteral("Consumidor Final"), parte("facfparcod", "consumidor")},
        {QStringLiteral("NFe / NFCe"),
         texto("fanfnum") + QStringLiteral("   Serie: ") + texto("fanfserie")},
        {QStringLiteral("Reclamante"), texto("fareclamante")},
        {QStringLiteral("Canal de Atendimento"), texto("facanal")},
        {QStringLiteral("Departamento"), parte("fadepecod", "departamento")},
        {QStringLiteral("Dt. Encaminhamento"), data("fadtencaminhamento")},
        {QStringLiteral("Status"), texto("fasta") == QLatin1String("FA")
                                       ? QStringLiteral("Encerrada")
                                       : QStringLiteral("Aberta")},
        {QStringLiteral("Dt. Fechamento"), data("fadtfech")},
        {QStringLiteral("URL dos Documentos"), texto("faurl")},
    };
    // Moves y past what it draws, so the rows start below it.
    relatorio.PageHeader = [&](TReportCanvas &c, double &y) {
        c.SetFont(QStringLiteral("Arial"), 12, true);
        c.PrintCenter(c.PageWidth() / 2, y, QStringLiteral("FICHA DE ATENDIMENTO"));
        y += c.LineHeight() + 2;
        c.SetFont(QStringLiteral("Arial"), 9);
        for (const auto &[rotulo, valor] : campos) {
            c.SetBold(true);
            c.PrintLeft(MargemFicha, y, rotulo + QLatin1Char(':'));
            c.SetBold(false);
            // Values start at 48 mm and get 210 - 20 - 38 = 152 mm, ending at the right margin.
            c.PrintText(MargemFicha + 38, y, valor, TTextAlign::Left,
                        c.PageWidth() - 2 * MargemFicha - 38);
            y += c.LineHeight();
        }
        y += 3;
        // Back to the 8 point font of the rows, since the canvas keeps the last font set.
        c.SetFont(QStringLiteral("Arial"), 8);
    };
    itens->First();
    // Copies the current item into the cells before moving on; false at the end of the query stops
    // the rows. An empty item list gives false on the first call.
    relatorio.NextRow = [&itens](QStringList &celulas) {
        if (itens->Eof())
            return false;
        celulas = {itens->Fields(0).AsString(), itens->Fields(1).AsString(),
                   FormatFloat(QStringLiteral("#,##0.00"), itens->Fields(2).AsFloat()),
                   itens->Fields(3).AsString(), itens->Fields(4).AsString()};
        itens->Next();
        return true;
    };
    // The total is the one stored in the sheet, not a sum of the printed items.
    const double total = ficha->FieldByName(QStringLiteral("favl")).AsFloat();
    relatorio.SummaryHeight = 8;
    relatorio.Summary = [total](TReportCanvas &c, double &y) {
        y += 1;
        c.Line(MargemFicha, y, c.PageWidth() - MargemFicha, y);
        y += 1;
        c.SetBold(true);
        c.PrintLeft(MargemFicha + 17, y, QStringLiteral("Vl. Total"));
        // 104 mm is the right edge of the "Vl.Venda" column (84 + 20), so the total lines up under
        // the sale values.
        c.PrintRight(MargemFicha + 94, y, FormatFloat(QStringLiteral("#,##0.00"), total));
        c.SetBold(false);
        y += c.LineHeight();
    };
    relatorio.FooterHeight = 5;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.PrintPageNumber(c.PageWidth() - MargemFicha, y + 1);
    };
    // Runs the callbacks, which hold references to locals of this method, so it must happen before
    // they go out of scope and before the document is taken from the canvas.
    relatorio.Execute();
    return canvas.Document();
}

void TRelatorioFichaAtendimento::Planilha(const TParametrosRelatorio &parametros,
                                          const QString &arquivo) const
{
    // Does not look up the sheet itself: an unknown code raises no "não encontrada" error here,
    // and the export simply receives an empty query.
    const std::unique_ptr<TQuery> itens =
        AbreConsultaSQL(QString::fromLatin1(SQLItensRelatorio), Variant(FichaPedida(parametros)));
    GravaPlanilhaExportacao(*itens, arquivo);
}

void RegistrarRelatorioFichaAtendimento()
{
    // The key has to match the one the form asks for when printing.
    RegistrarRelatorioJasper(QStringLiteral("ov_ficha_atendimento"),
                             std::make_shared<TRelatorioFichaAtendimento>());
}
