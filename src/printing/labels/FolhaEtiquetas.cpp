/*
 * Places text labels on the pages of an ordinary report canvas. A geometry is read from a database
 * row, and the sheet object keeps its own copy together with the place of the next label. Each
 * call to Imprime draws one label there and moves the place along the columns, then the rows.
 * Filling a sheet only sets a flag; the page break itself waits for the next label.
 */
#include "printing/labels/FolhaEtiquetas.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"

#include <QColor>

// Reads the row the dataset stands on without moving it, so the caller must have it open on a row
// with all these columns.
TGeometriaEtiqueta TGeometriaEtiqueta::DoRegistro(const TDataSet &dados)
{
    const auto texto = [&dados](const char *campo) {
        return dados.FieldByName(QString::fromLatin1(campo)).AsString();
    };
    const auto valor = [&dados](const char *campo) {
        return dados.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    const auto inteiro = [&dados](const char *campo) {
        return dados.FieldByName(QString::fromLatin1(campo)).AsInteger();
    };
    TGeometriaEtiqueta g;
    g.Impressora = texto("confgetiqimpr");
    g.Pagina = texto("confgetiqpag");
    g.Fonte = texto("confgetiqfonte");
    g.MargemSuperior = valor("confgetiqms");
    g.MargemEsquerda = valor("confgetiqme");
    g.Largura = valor("confgetiqew");
    g.Altura = valor("confgetiqeh");
    g.MargemSuperiorEtiqueta = valor("confgetiqems");
    g.MargemEsquerdaEtiqueta = valor("confgetiqeme");
    g.LinhasPorEtiqueta = inteiro("confgetiqeql");
    g.Caracteres = inteiro("confgetiqecar");
    g.Linhas = inteiro("confgetiqle");
    g.Colunas = inteiro("confgetiqce");
    return g;
}

std::optional<TGeometriaEtiqueta> TGeometriaEtiqueta::Le(int id)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select confgetiqimpr,confgetiqpag,confgetiqfonte,confgetiqms,"
                       "confgetiqme,confgetiqew,confgetiqeh,confgetiqems,confgetiqeme,"
                       "confgetiqeql,confgetiqecar,confgetiqle,confgetiqce from confgetiq "
                       "where confgetiqid=:0"),
        Variant(id));
    if (q->IsEmpty())
        return std::nullopt;
    return DoRegistro(*q);
}

// The geometry is copied but the canvas is only referenced, so the canvas must outlive this
// object.
TFolhaEtiquetas::TFolhaEtiquetas(TReportCanvas &canvas, const TGeometriaEtiqueta &geometria,
                                 TPosicaoEtiqueta inicio)
    : canvas_(canvas), geometria_(geometria), atual_(inicio)
{
}

void TFolhaEtiquetas::Imprime(const QStringList &linhas)
{
    if (!geometria_.Valida())
        return;
    // The break is made here and not when the sheet fills, because only now is it known that
    // another label follows.
    if (folhaCheia_) {
        canvas_.NewPage();
        folhaCheia_ = false;
    }
    const TGeometriaEtiqueta &g = geometria_;
    // With a pitch of 6.5, a sheet margin of 0.5 and an inner margin of 0.2, column 2 starts at 2
    // * 6.5 + 0.5 + 0.2 = 13.7.
    const double x = atual_.Coluna * g.Largura + g.MargemEsquerda + g.MargemEsquerdaEtiqueta;
    double y = atual_.Linha * g.Altura + g.MargemSuperior + g.MargemSuperiorEtiqueta;
    // Every line given is drawn; keeping to LinhasPorEtiqueta is up to the caller.
    for (const QString &linha : linhas) {
        ImprimeTextoRelatorio(canvas_, AlinhaTexto(linha, qMax(0, g.Caracteres), u'e', true),
                              g.Fonte, y, x, 10, 0, false, u'e', QColor(Qt::white));
        y += canvas_.LineHeight();
    }
    ++impressas_;
    // On a sheet of 2 rows and 3 columns, (0,1) moves to (0,2), (0,2) to (1,0), and (1,2) back to
    // (0,0) with the sheet marked full.
    if (++atual_.Coluna < g.Colunas)
        return;
    atual_.Coluna = 0;
    if (++atual_.Linha < g.Linhas)
        return;
    atual_.Linha = 0;
    folhaCheia_ = true;
}
