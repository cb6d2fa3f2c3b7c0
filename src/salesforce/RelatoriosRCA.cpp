// The representative's report projects: open titles (detailed, per client and by collection
// type), clients, returned invoices, exchanges, bonuses and the receivables he owes.
#include "salesforce/RelatoriosRCA.h"

#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "reports/FormRelPlano.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <memory>

namespace {

// How a cell is written from its field.
enum class TFormatoCelula { Texto, Data, Valor, Inteiro, Bloqueio };

// One printed column. Cells are matched to columns by position, so the order of the list is also
// the order in which a row's cells are produced.
struct TColunaRCA
{
    // Besides being the heading, the title decides the alignment through AlinhaDireita, so
    // rewording it can move the column's values to the left.
    QString Titulo;
    // Empty in the per-client summary, whose cells come ready-made from LinhasPorCliente and not
    // from dataset fields.
    QString Campo;
    // Left edge, in the canvas's units. A column at 1 with width 2 ends at 3, and the next one
    // starts a little after it, for example at 3.1.
    double X;
    double Largura;
    TFormatoCelula Formato = TFormatoCelula::Texto;
};

// One line of the closing block: its label and the parameter whose value follows it.
struct TTotalRCA
{
    QString Rotulo;
    QString Parametro;
};

// Everything that differs between the reports, as data; Desenha is the one routine that draws them
// all.
struct TProjetoRCA
{
    // The name the project is registered under.
    QString Arquivo;
    // The name Desenha uses to find the dataset among the report's parameters. Two projects may
    // share one, as the detailed open titles and their per-client summary do.
    QString Conexao;
    QString Titulo;
    QList<TColunaRCA> Colunas;
    QList<TTotalRCA> Totais;
    // The rows per client instead of per title (the summary of the open titles).
    bool PorCliente = false;
};

// Two decimals and grouped thousands, with a zero before the separator for amounts below 1.
QString Valor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString Celula(const TField &f, TFormatoCelula formato)
{
    // Tested before any conversion, so a null amount or date leaves a blank cell instead of a
    // converted default such as a zero.
    if (f.IsNull())
        return QString();
    switch (formato) {
    case TFormatoCelula::Data:
        return f.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case TFormatoCelula::Valor:
        return Valor(f.AsFloat());
    case TFormatoCelula::Inteiro:
        // Read as a float and rounded to the nearest whole number, so a numeric field holding 12.6
        // prints as 13.
        return QString::number(qRound64(f.AsFloat()));
    // Only "S", after trimming, prints a word; other values leave the cell blank so that blocked
    // clients stand out.
    case TFormatoCelula::Bloqueio:
        return f.AsString().trimmed() == QLatin1String("S") ? QStringLiteral("BLOQUEADO")
                                                            : QString();
    case TFormatoCelula::Texto:
        break;
    }
    return f.AsString().trimmed();
}

// The rows of the dataset, one per record, each cell formatted by its column.
std::function<bool(QStringList &)> LinhasRCA(TDataSet *dados, const QList<TColunaRCA> &colunas)
{
    // The flag lives on the heap because the returned function may be copied: the copies share one
    // position, as they share the dataset's cursor.
    auto primeira = std::make_shared<bool>(true);
    return [dados, colunas, primeira](QStringList &celulas) {
        // A missing or closed dataset gives a report without rows, not an error.
        if (!dados || !dados->Active())
            return false;
        if (*primeira) {
            *primeira = false;
            // The first call rewinds, so the report starts at the first record wherever the cursor
            // was left. Later calls move on by one, and the end is tested after the move, which
            // also covers an empty dataset.
            dados->First();
        } else {
            dados->Next();
        }
        if (dados->Eof())
            return false;
        celulas.clear();
        for (const TColunaRCA &c : colunas) {
            // A field the dataset lacks gives an empty cell. Skipping it would shift the following
            // cells under the wrong headings.
            const TField *f = dados->FindField(c.Campo);
            celulas << (f ? Celula(*f, c.Formato) : QString());
        }
        return true;
    };
}

// The open titles summed per client, in the clients' name order: code, name, phone, titles,
// value and interest.
std::function<bool(QStringList &)> LinhasPorCliente(TDataSet *dados)
{
    struct TCliente
    {
        QString Codigo, Nome, Fone;
        int Titulos = 0;
        // Sums are kept in whole cents, so adding many titles gathers no floating-point error:
        // 10.10 and 20.20 are added as 1010 + 2020 = 3030 and printed as 30.30.
        qint64 Valor = 0, Juros = 0;
    };
    // The rows are built completely when this function is called; the returned function only hands
    // them out and no longer touches the dataset.
    auto linhas = std::make_shared<QList<QStringList>>();
    if (dados && dados->Active()) {
        QMap<QString, TCliente> porNome;
        for (dados->First(); !dados->Eof(); dados->Next()) {
            const QString codigo = dados->FieldByName(QStringLiteral("parcod")).AsString();
            const QString nome = dados->FieldByName(QStringLiteral("pardes")).AsString().trimmed();
            // The map sorts by this key. The code keeps two clients with the same name apart, and
            // the zero character sorts before any letter or space, so "ANA" comes before "ANA
            // MARIA". Names compare by character code, which puts an accented initial after Z.
            TCliente &c = porNome[nome + QChar(0) + codigo];
            c.Codigo = codigo;
            c.Nome = nome;
            // Overwritten by each title of the client, so the last one read supplies the phone.
            c.Fone = dados->FieldByName(QStringLiteral("parfone")).AsString().trimmed();
            ++c.Titulos;
            c.Valor += qRound64(dados->FieldByName(QStringLiteral("docv")).AsFloat() * 100);
            c.Juros += qRound64(dados->FieldByName(QStringLiteral("juros")).AsFloat() * 100);
        }
        // The loop leaves the cursor at the end, so it is put back on the first record.
        dados->First();
        // The six cells follow the order of the columns declared for RCARelTitAbRes.RAV; a change
        // in one needs the same change in the other.
        for (const TCliente &c : porNome)
            linhas->append({c.Codigo, c.Nome, c.Fone, QString::number(c.Titulos),
                            Valor(double(c.Valor) / 100), Valor(double(c.Juros) / 100)});
    }
    auto proxima = std::make_shared<int>(0);
    return [linhas, proxima](QStringList &celulas) {
        if (*proxima >= linhas->size())
            return false;
        celulas = linhas->at((*proxima)++);
        return true;
    };
}

// The table of reports. A new one is added as an entry here, with its dataset name, columns and
// closing lines.
const QList<TProjetoRCA> &ProjetosRCA()
{
    using F = TFormatoCelula;
    // The second text is the name of a report parameter. The totals are printed from parameters
    // and are not summed from the rows drawn.
    const QList<TTotalRCA> totalTitulos = {
        {QStringLiteral("Qt.Títulos: "), QStringLiteral("QtdeTitulos")},
        {QStringLiteral("Total: "), QStringLiteral("Total")}};
    const QList<TTotalRCA> totalFaturas = {
        {QStringLiteral("Qt.Notas: "), QStringLiteral("QtdeTitulos")},
        {QStringLiteral("Valor: "), QStringLiteral("Valor")},
        {QStringLiteral("Desconto (%): "), QStringLiteral("percdesc")},
        {QStringLiteral("Desconto: "), QStringLiteral("Desconto")},
        {QStringLiteral("Total: "), QStringLiteral("Total")}};
    // Shared by exchanges and bonuses, which differ in dataset and title. The last column ends at
    // 17.3 + 2.7 = 20, the right edge that the header and closing block also use.
    const QList<TColunaRCA> colunasFaturas = {
        {QStringLiteral("Emissão"), QStringLiteral("fat_nf_dtemi"), 1, 2, F::Data},
        {QStringLiteral("Nota"), QStringLiteral("fat_nf_num"), 3.1, 1.6, F::Inteiro},
        {QStringLiteral("Série"), QStringLiteral("fat_nf_serie"), 4.8, 1},
        {QStringLiteral("Cliente"), QStringLiteral("fat_par_cod"), 5.9, 1.5, F::Inteiro},
        {QStringLiteral("Nome"), QStringLiteral("fat_par_des"), 7.5, 7},
        {QStringLiteral("Fone"), QStringLiteral("parfone"), 14.6, 2.6},
        {QStringLiteral("Valor"), QStringLiteral("fat_vl"), 17.3, 2.7, F::Valor}};
    // Static, because the drawing functions registered below keep references to these entries and
    // run after registration has returned.
    static const QList<TProjetoRCA> projetos = {
        {QStringLiteral("RCARelTitAb.RAV"),
         QStringLiteral("RvQueryRelTitAb"),
         QStringLiteral("TÍTULOS EM ABERTO"),
         {{QStringLiteral("Vencto."), QStringLiteral("docdvenc"), 1, 1.9, F::Data},
          {QStringLiteral("Cliente"), QStringLiteral("parcod"), 3, 1.4, F::Inteiro},
          {QStringLiteral("Nome"), QStringLiteral("pardes"), 4.5, 5.4},
          {QStringLiteral("Fone"), QStringLiteral("parfone"), 10, 2.4},
          {QStringLiteral("Valor"), QStringLiteral("docv"), 12.5, 2.2, F::Valor},
          {QStringLiteral("Cob."), QStringLiteral("tctdoc"), 14.9, 1},
          {QStringLiteral("Atraso"), QStringLiteral("atraso"), 16, 1.4, F::Inteiro},
          {QStringLiteral("Juros"), QStringLiteral("juros"), 17.5, 2.5, F::Valor}},
         totalTitulos},
        {QStringLiteral("RCARelTitAbRes.RAV"),
         QStringLiteral("RvQueryRelTitAb"),
         QStringLiteral("TÍTULOS EM ABERTO POR CLIENTE"),
         {{QStringLiteral("Cliente"), {}, 1, 1.5},
          {QStringLiteral("Nome"), {}, 2.6, 7},
          {QStringLiteral("Fone"), {}, 9.7, 2.6},
          {QStringLiteral("Títulos"), {}, 12.4, 1.6},
          {QStringLiteral("Valor"), {}, 14.2, 2.8},
          {QStringLiteral("Juros"), {}, 17.2, 2.8}},
         totalTitulos,
         true},
        {QStringLiteral("RCARelTitAbCob.RAV"),
         QStringLiteral("RvQueryRelTitAbCob"),
         QStringLiteral("TÍTULOS EM ABERTO POR COBRANÇA"),
         {{QStringLiteral("Código"), QStringLiteral("tccod"), 1, 1.6, F::Inteiro},
          {QStringLiteral("Cobrança"), QStringLiteral("tcdes"), 2.8, 7},
          {QStringLiteral("Tipo"), QStringLiteral("tctdoc"), 10, 1.2},
          {QStringLiteral("Valor"), QStringLiteral("valor"), 11.5, 3, F::Valor},
          {QStringLiteral("Juros"), QStringLiteral("juros"), 14.8, 3, F::Valor}},
         {{QStringLiteral("Total: "), QStringLiteral("Total")}}},
        {QStringLiteral("RCARelCli.RAV"),
         QStringLiteral("RvQueryRelCli"),
         QStringLiteral("CLIENTES DO RCA"),
         {{QStringLiteral("Código"), QStringLiteral("parcod"), 1, 1.5, F::Inteiro},
          {QStringLiteral("Nome"), QStringLiteral("pardes"), 2.6, 5.8},
          {QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 8.5, 3.2},
          {QStringLiteral("Últ.Compra"), QStringLiteral("cliducomp"), 11.8, 2, F::Data},
          {QStringLiteral("Dias"), QStringLiteral("dia_ult_comp"), 13.9, 1, F::Inteiro},
          {QStringLiteral("Localidade"), QStringLiteral("locdes"), 15, 2.8},
          {QStringLiteral("Situação"), QStringLiteral("clibloq"), 17.9, 2.1, F::Bloqueio}},
         {{QStringLiteral("Qt.Clientes: "), QStringLiteral("QtdeClientes")}}},
        {QStringLiteral("RCARelNFDev.RAV"),
         QStringLiteral("RvQueryRelNfDev"),
         QStringLiteral("NOTAS FISCAIS DEVOLVIDAS"),
         {{QStringLiteral("Emissão"), QStringLiteral("nfdtemi"), 1, 2, F::Data},
          {QStringLiteral("Nota"), QStringLiteral("nfnum"), 3.1, 1.8, F::Inteiro},
          {QStringLiteral("Série"), QStringLiteral("nfserie"), 5, 1},
          {QStringLiteral("Cliente"), QStringLiteral("parcod"), 6.1, 1.6, F::Inteiro},
          {QStringLiteral("Nome"), QStringLiteral("pardes"), 7.8, 8.5},
          {QStringLiteral("Valor"), QStringLiteral("valor"), 16.5, 3.5, F::Valor}},
         totalTitulos},
        {QStringLiteral("RCARelTrocas.RAV"), QStringLiteral("RvQueryRelTrocas"),
         QStringLiteral("TROCAS"), colunasFaturas, totalFaturas},
        {QStringLiteral("RCARelBon.RAV"), QStringLiteral("RvQueryRelBon"),
         QStringLiteral("BONIFICAÇÕES"), colunasFaturas, totalFaturas},
        {QStringLiteral("RCARelCobCart.RAV"),
         QStringLiteral("RvQCart"),
         QStringLiteral("COBRANÇA EM CARTEIRA"),
         {{QStringLiteral("Vencto."), QStringLiteral("creceb_dtvenc"), 1, 1.9, F::Data},
          {QStringLiteral("Documento"), QStringLiteral("creceb_docnum"), 3, 2},
          {QStringLiteral("Nome"), QStringLiteral("pardes"), 5.1, 4.6},
          {QStringLiteral("Cob."), QStringLiteral("creceb_tc_tdoc"), 9.8, 1},
          {QStringLiteral("Sta"), QStringLiteral("creceb_sta"), 10.9, 0.9},
          {QStringLiteral("Valor"), QStringLiteral("creceb_vl"), 11.9, 2.2, F::Valor},
          {QStringLiteral("Juros"), QStringLiteral("juros"), 14.2, 1.9, F::Valor},
          {QStringLiteral("Atraso"), QStringLiteral("atraso"), 16.2, 1.2, F::Inteiro},
          {QStringLiteral("Atual"), QStringLiteral("creceb_vlatual"), 17.5, 2.5, F::Valor}},
         {{QStringLiteral("Qt.Títulos: "), QStringLiteral("QtdeTitulos")},
          {QStringLiteral("Valor: "), QStringLiteral("Valor")}}},
    };
    return projetos;
}

// Matches the whole title exactly, including case and accents. A new numeric column under a title
// not listed here is drawn to the left.
bool AlinhaDireita(const QString &titulo)
{
    static const QStringList direita = {
        QStringLiteral("Valor"),  QStringLiteral("Juros"),   QStringLiteral("Atual"),
        QStringLiteral("Atraso"), QStringLiteral("Dias"),    QStringLiteral("Títulos"),
        QStringLiteral("Nota"),   QStringLiteral("Cliente"), QStringLiteral("Código")};
    return direita.contains(titulo);
}

// Sets up columns, row source, page header and closing block, then runs the engine. The order
// matters where the page header is wrapped: the common frame has to be installed first.
void Desenha(const TProjetoRCA &projeto, TReportCanvas &canvas, const TParametrosRave &p)
{
    canvas.SetFont(QStringLiteral("Arial"), 8);
    TBandReport relatorio(canvas);
    relatorio.HeadingSpacing = 0.3;
    for (const TColunaRCA &c : projeto.Colunas)
        relatorio.Columns << TReportColumn{c.Titulo, c.X, c.Largura,
                                           AlinhaDireita(c.Titulo) ? TTextAlign::Right
                                                                   : TTextAlign::Left};
    TDataSet *dados = p.DataSet(projeto.Conexao);
    // The summary reads the whole dataset at this point; the other reports read one record per row
    // while drawing.
    relatorio.NextRow =
        projeto.PorCliente ? LinhasPorCliente(dados) : LinhasRCA(dados, projeto.Colunas);
    // The plain reports' frame, with the representative's line under the company header.
    MolduraProjetoPlano(relatorio, p, projeto.Titulo);
    // The capture copies the header that MolduraProjetoPlano installed before this assignment
    // replaces it, so the call to moldura draws the company header and does not call itself.
    relatorio.PageHeader = [&p, moldura = relatorio.PageHeader](TReportCanvas &c, double &y) {
        moldura(c, y);
        // Moves up slightly into the space under the company header. With the 0.7 added at the
        // end, the line takes a net 0.5 of height.
        y -= 0.2;
        c.SetFont(QStringLiteral("Arial"), 9, true);
        c.PrintLeft(1, y,
                    QStringLiteral("RCA: ") + p.Parametro(QStringLiteral("RcaCod")) +
                        QStringLiteral(" - ") + p.Parametro(QStringLiteral("RcaDes")));
        c.PrintRight(20, y, QStringLiteral("Celular: ") + p.Parametro(QStringLiteral("RcaFone")));
        // Back to the regular 8-point font set at the start, since the bold one was for the
        // representative's line alone.
        c.SetFont(QStringLiteral("Arial"), 8);
        y += 0.7;
    };
    // Height declared for the closing block: 1.6 for two totals, 3.1 for five. The block below
    // uses 0.4 plus 0.5 per total, so a change to its spacing must be carried over here.
    relatorio.SummaryHeight = 0.6 + 0.5 * projeto.Totais.size();
    relatorio.Summary = [&p, &projeto](TReportCanvas &c, double &y) {
        y += 0.2;
        c.Line(1, y, 20, y);
        y += 0.2;
        c.SetFont(QStringLiteral("Arial"), 9, true);
        for (const TTotalRCA &t : projeto.Totais) {
            // Label and value are both right-aligned, at 16 and 20, so the amounts line up below
            // one another.
            c.PrintRight(16, y, t.Rotulo);
            c.PrintRight(20, y, p.Parametro(t.Parametro));
            y += 0.5;
        }
    };
    // The functions above hold references to the parameters and the project, which are valid here
    // because the report is run before this function returns.
    relatorio.Execute();
}

} // namespace

void RegistrarProjetosRCA()
{
    // Registration draws nothing. The stored function looks up its dataset and parameters anew
    // whenever the project is printed.
    for (const TProjetoRCA &projeto : ProjetosRCA())
        TDMImpressao::RegistrarProjetoRave(
            projeto.Arquivo, [&projeto](TReportCanvas &canvas, const TParametrosRave &p) {
                Desenha(projeto, canvas, p);
            });
}
