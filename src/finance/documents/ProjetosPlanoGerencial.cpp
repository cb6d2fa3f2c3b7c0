/*
 * Prints trees of accounts and of cost centres from datasets that hold one level each. The tree is
 * first read into a flat list of text lines by walking the levels recursively, and the report then
 * takes its rows from that list. The walk moves the datasets' cursors, and each child dataset must
 * follow its parent's current row while that happens.
 */
#include "finance/documents/ProjetosPlanoGerencial.h"

#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TBandReport.h"

namespace {

// Adds the rows of one level to `linhas` and, after each row, calls itself for the level below.
void LinhasNivelRave(const QList<TNivelArvoreRave> &niveis, int nivel, QList<QStringList> &linhas)
{
    // Ends the recursion below the last level given.
    if (nivel >= niveis.size())
        return;
    TDataSet *d = niveis[nivel].DataSet;
    if (!d || !d->Active())
        return;
    // Four spaces per level: none for level 0, 4 for level 1, 8 for level 2.
    const QString recuo(nivel * 4, QLatin1Char(' '));
    // First is needed on every call, because the same child dataset is walked again for each
    // parent row and was left at its end by the previous one.
    for (d->First(); !d->Eof(); d->Next()) {
        QStringList celulas;
        for (const QString &campo : niveis[nivel].Campos) {
            const TField *f = d->FindField(campo);
            // A field the dataset lacks gives an empty cell, so the cells after it stay under
            // their own columns.
            celulas << (f ? f->DisplayText() : QString());
        }
        // A level given without fields has no first cell to indent.
        if (!celulas.isEmpty())
            celulas[0].prepend(recuo);
        linhas << celulas;
        // The children are read before Next moves this level on; after it the child dataset would
        // belong to the following parent.
        LinhasNivelRave(niveis, nivel + 1, linhas);
    }
}

// The company header, the tree's lines under the column headings and the page number.
void DesenhaArvoreRave(TReportCanvas &canvas, const TParametrosRave &p, const QString &titulo,
                       const QList<TReportColumn> &colunas, const QList<TNivelArvoreRave> &niveis)
{
    canvas.SetFont(QStringLiteral("Arial"), 8);
    // The whole tree is read before drawing starts, so page breaks and headers cannot disturb the
    // datasets' positions.
    const QList<QStringList> linhas = LinhasArvoreRave(niveis);
    int proxima = 0;
    TBandReport relatorio(canvas);
    relatorio.Top = 1;
    relatorio.Bottom = 28.7;
    relatorio.Columns = colunas;
    // Hands out one line per call and returns false at the end. The list and the counter are
    // captured by reference, so both must live until Execute is done.
    relatorio.NextRow = [&linhas, &proxima](QStringList &celulas) {
        if (proxima >= linhas.size())
            return false;
        celulas = linhas[proxima++];
        return true;
    };
    relatorio.PageHeader = [&p, &titulo](TReportCanvas &c, double &y) {
        CabecalhoEmpresaRave(c, p, y, titulo);
        y += 0.8;
    };
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
    relatorio.Execute();
}

} // namespace

QList<QStringList> LinhasArvoreRave(const QList<TNivelArvoreRave> &niveis)
{
    QList<QStringList> linhas;
    LinhasNivelRave(niveis, 0, linhas);
    return linhas;
}

void RegistrarProjetosPlanoGerencial()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoPlanoConta, [](TReportCanvas &canvas, const TParametrosRave &p) {
            // Groups fill only the first two of the four columns; purpose and status come from the
            // account lines. The fields of each level follow the order of the columns.
            DesenhaArvoreRave(canvas, p, QStringLiteral("PLANO DE CONTAS GERENCIAIS"),
                              {{QStringLiteral("Código"), 1, 3.5},
                               {QStringLiteral("Descrição"), 4.7, 9.5},
                               {QStringLiteral("Finalidade"), 14.4, 3.2},
                               {QStringLiteral("Status"), 17.8, 2.2}},
                              {{p.DataSet(QStringLiteral("RQCGC")),
                                {QStringLiteral("gc_codigo"), QStringLiteral("gc_descricao")}},
                               {p.DataSet(QStringLiteral("RQCRelConta")),
                                {QStringLiteral("conta_codigo"), QStringLiteral("conta_descricao"),
                                 QStringLiteral("finalidade"), QStringLiteral("situacao")}}});
        });
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCentroCusto, [](TReportCanvas &canvas, const TParametrosRave &p) {
            // The three levels share one table's fields, so one list serves them all. The depth
            // printed is the number of levels listed here.
            const QStringList campos{QStringLiteral("cc_codigo"), QStringLiteral("cc_descricao"),
                                     QStringLiteral("situacao")};
            DesenhaArvoreRave(canvas, p, QStringLiteral("CENTROS DE CUSTOS"),
                              {{QStringLiteral("Código"), 1, 4.5},
                               {QStringLiteral("Descrição"), 5.7, 11.5},
                               {QStringLiteral("Ativo"), 17.8, 2.2}},
                              {{p.DataSet(QStringLiteral("RQCCC0")), campos},
                               {p.DataSet(QStringLiteral("RQCCC1")), campos},
                               {p.DataSet(QStringLiteral("RQCCC2")), campos}});
        });
}
