/*
 * Prints a goods entry in two ways, a page report or a text draft, and supplies the data both
 * need. ImprimeEntrada settles the printer type and runs one of two callbacks passed by the
 * screen. For the page report, ImprimeRelatorioEntrada gathers heading values into name and value
 * lists and executes a project whose drawing code RegistrarProjetoNotaEntrada must have registered
 * under the same key. That drawing code copies the item, instalment and expense rows first, then
 * reads the header row while pages are being drawn. For the draft, ImprimeRascunhoEntrada checks
 * through a query that the entry exists before printing it by its key.
 */
#include "receiving/ImpressaoEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ToolBar.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/FormEscolheImpr.h"

#include <QApplication>

// Named (not anonymous): the folder is built as one unit.
namespace impressao_entrada {

// The field of the current row named by `nomes`, one name or the two names of a column pair
// ("nfdtemi|nfdemi"): the first that holds a value, else the first the dataset has. The entry
// screens write the header under either name of a pair, and a row not read back since holds its
// value under the name its screen wrote. Null without a row.
TField *CampoNota(TDataSet *q, const QString &nomes)
{
    // An absent, closed or empty dataset gives null here, so the helpers built on this function
    // can turn it into empty text or 0 instead of touching a missing row.
    if (!q || !q->Active() || q->IsEmpty())
        return nullptr;
    TField *primeiro = nullptr;
    for (const QString &nome : nomes.split(QLatin1Char('|'))) {
        TField *f = q->FindField(nome);
        // A name the dataset lacks and a field that is null are both passed over. With
        // "nfdtemi|nfdemi", a null nfdtemi and a filled nfdemi return nfdemi; if both are null,
        // nfdtemi is returned, so a caller may still receive a null field.
        if (f && !f->IsNull())
            return f;
        if (!primeiro)
            primeiro = f;
    }
    return primeiro;
}

// Takes the display text, so any formatting set on the field reaches the printout, and trims it.
// Accepts the same "a|b" alternatives as CampoNota.
QString CampoTexto(TDataSet *q, const char *nome)
{
    TField *f = CampoNota(q, QString::fromLatin1(nome));
    return f ? f->DisplayText().trimmed() : QString();
}

QString DataCampo(TDataSet *q, const char *nome)
{
    TField *f = CampoNota(q, QString::fromLatin1(nome));
    // The null test is needed even after CampoNota, which falls back to a field without a value
    // when none of the alternatives holds one.
    return f && !f->IsNull() ? f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The number of the current row's field `nomes` (CampoNota); 0 without one.
double ValorNota(TDataSet *q, const char *nomes)
{
    TField *f = CampoNota(q, QString::fromLatin1(nomes));
    return f ? f->AsFloat() : 0.0;
}

// A cell of the printout: dates as "dd/MM/yyyy", money and quantities in their pictures. The
// field may be given by alternatives ("cprpgcod|nfpgcod", CampoNota).
QString Celula(TDataSet &q, const QString &campo)
{
    // The part before the first colon names the field, the rest is the picture:
    // "cprpgdvenc|nfpgdvenc:d" splits into the pair "cprpgdvenc|nfpgdvenc" and the picture "d". A
    // null field leaves the cell blank, not "0.00".
    TField *f = CampoNota(&q, campo.section(QLatin1Char(':'), 0, 0));
    if (!f || f->IsNull())
        return QString();
    const QString formato = campo.section(QLatin1Char(':'), 1);
    if (formato == QLatin1String("d"))
        return f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    // Any picture other than "d" is taken as a number format, so it belongs only on numeric
    // fields. Without a picture the field's own display text is used.
    if (!formato.isEmpty())
        return FormatFloat(formato, f->AsFloat());
    return f->DisplayText().trimmed();
}

// The rows of a dataset as lines of cells, each "field" or "field:picture" ("d" a date); the
// cursor moves over them.
QList<QStringList> Linhas(TDataSet *q, const QStringList &campos)
{
    // The values are copied as text, so the result no longer depends on the dataset. First() makes
    // it independent of where the cursor stood, and the cursor is left at the end, not put back. A
    // closed dataset gives no lines.
    QList<QStringList> linhas;
    if (!q || !q->Active())
        return linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList celulas;
        for (const QString &c : campos)
            celulas << Celula(*q, c);
        linhas << celulas;
    }
    return linhas;
}

// The company's line `i` (1 to 4): "Morvane" + i when given, else "Daravovo" + i.
QString LinhaEmpresa(const TParametrosRave &p, int i)
{
    const QString morvane = p.Parametro(QStringLiteral("Morvane") + QString::number(i));
    return morvane.isEmpty() ? p.Parametro(QStringLiteral("Daravovo") + QString::number(i))
                             : morvane;
}

} // namespace impressao_entrada

// Nomes and Valores are parallel lists: the value sits at the position of its name. An unknown
// name gives an empty string, and a repeated name gives its first value.
QString TParametrosNotaEntrada::Valor(const QString &nome) const
{
    const qsizetype i = Nomes.indexOf(nome);
    return i < 0 ? QString() : Valores.value(i);
}

// Builds the heading values from the company, the partner, the operation and the user who posted
// the entry. In the partner query the union takes its column names from the first branch, so a
// non-client's parrua also arrives as cliruaent; both branches must keep the same column order.
// The "except" keeps clients out of the second branch, so a client's registered address never
// competes with the delivery one. The joins to mun are inner: a party whose municipality is not
// found yields no row.
TParametrosNotaEntrada ParametrosNotaEntrada(int empresa, int parceiro, const QString &tipoFrete,
                                             int operacao, int usuarioLancou)
{
    TParametrosNotaEntrada p;
    // Appends to both lists at once, which keeps name and value at the same index. Add new
    // parameters through it, never to one list alone.
    const auto par = [&p](const char *nome, const QString &valor) {
        p.Nomes << QString::fromLatin1(nome);
        p.Valores << valor;
    };
    const auto texto = [](TQuery &q, const char *nome) {
        return q.FieldByName(QString::fromLatin1(nome)).AsString().trimmed();
    };
    auto emp = AbreConsultaSQL(QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,"
                                              "mundes,munufsigla,parcep,parfone,parfax from par "
                                              "join mun on parcod=:0 and parmuncod=muncod"),
                               empresa);
    // The partner: a client's delivery address, the registered address of any other party.
    auto ent = AbreConsultaSQL(
        QStringLiteral(
            "Select pardes,parfan,parcnpjcpf,parierg,cliruaent,clibaient,mundesent,"
            "munufsiglaent,clicepent,clifoneent,clifaxent From par join mun on parmuncod=muncod "
            "join (select cliparcod,cliruaent,clibaient,clicepent,mundes as mundesent,"
            "clifoneent,clifaxent,munufsigla as munufsiglaent from cli join mun on "
            "climuncodent=muncod union (select p.parcod,p.parrua,p.parbai,p.parcep,mundes,"
            "p.parfone,p.parfax,munufsigla from par as p join mun on p.parmuncod=muncod join "
            "(select parcod from par except select cliparcod from cli) as p2 on "
            "p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod = :0"),
        parceiro);
    par("Data", DataExtensoEmpresaRave());
    // The company's four lines, under both names the project reads.
    const QString linhasEmpresa[] = {
        texto(*emp, "pardes"),
        QStringLiteral("CNPJ:") + FormataCPFCNPJ(texto(*emp, "parcnpjcpf")) +
            QStringLiteral("  Inscr.Est.:") + texto(*emp, "parierg"),
        texto(*emp, "parrua") + QStringLiteral(", ") + texto(*emp, "parbai") +
            QStringLiteral(", ") + texto(*emp, "mundes") + QStringLiteral("-") +
            texto(*emp, "munufsigla"),
        texto(*emp, "parcep") + QStringLiteral(" Fone: ") + texto(*emp, "parfone") +
            QStringLiteral(", Fax: ") + texto(*emp, "parfax")};
    // Writes Daravovo1 to Daravovo4, then Morvane1 to Morvane4, with the same four texts. The
    // temporary byte array lives until the call ends, and par copies the name, so passing its
    // pointer is enough.
    for (const char *prefixo : {"Daravovo", "Morvane"})
        for (int i = 0; i < 4; ++i)
            par((QByteArray(prefixo) + QByteArray::number(i + 1)).constData(), linhasEmpresa[i]);
    par("EntRazao", texto(*ent, "pardes"));
    par("EntFantasia", texto(*ent, "parfan"));
    par("EntCNPJ", texto(*ent, "parcnpjcpf"));
    par("EntIE", texto(*ent, "parierg"));
    par("EntRua", texto(*ent, "cliruaent"));
    par("EntBai", texto(*ent, "clibaient"));
    par("EntMun", texto(*ent, "mundesent") + QStringLiteral("-") + texto(*ent, "munufsiglaent") +
                      QStringLiteral("  CEP:") + texto(*ent, "clicepent"));
    par("EntFone", texto(*ent, "clifoneent"));
    par("EntFax", texto(*ent, "clifaxent"));
    // Only "C", after trimming, prints as CIF. Every other value, an empty one included, prints as
    // FOB.
    par("TipoFrete",
        tipoFrete.trimmed() == QLatin1String("C") ? QStringLiteral("CIF") : QStringLiteral("FOB"));
    // Shows code and description together: operation 7 gives "7 - " followed by its trimmed
    // opnfdes.
    par("Operacao", QString::number(operacao) + QStringLiteral(" - ") +
                        RetornaValorSQL(QStringLiteral("select opnfdes from opnf where "
                                                       "opnfcod=:0"),
                                        operacao)
                            .AsString()
                            .trimmed());
    par("DesFunLancou", RetornaValorSQL(QStringLiteral("select pardes from par join fun on "
                                                       "funparcod = parcod and parcod =:0"),
                                        usuarioLancou)
                            .AsString()
                            .trimmed());
    return p;
}

// Selects the header of one entry, provided its operation has nature 'E' and its status is not
// 'EX'; a null status also fails that comparison. The placeholders follow the order of
// ParametrosImpressaoMatricial. The text ends without a semicolon or a limit, because
// ImprimeRascunhoEntrada appends " Limit 1;" to the selection it is given.
QString SQLImpressaoMatricialEntrada()
{
    return QStringLiteral(
        "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,"
        "nfdsai,nfbcicms,nfvlicms,nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,"
        "nfpesol,nfpesob,nfsta,nfpvcarcod,nfppcod,nfnumvol From nf join opnf on opnfnat = 'E' "
        "and opnfcod = nfopnfcod and nfsta <> 'EX' and nfempparcod = :0 and nfparcod = :1 and "
        "nfserie = cast(:2 as text) and nfnum = :3");
}

// The position of each value is its placeholder number: company :0, partner :1, series :2, number
// :3. Change the order only together with SQLImpressaoMatricialEntrada.
Variant ParametrosImpressaoMatricial(int empresa, int parceiro, const QString &serie, int numero)
{
    return VarArrayOf({empresa, parceiro, serie, numero});
}

// Registers the drawing callback under ProjetoNotaEntrada, so it has to run before
// ImprimeRelatorioEntrada executes that project. The callback captures nothing; the datasets and
// parameters come in through p at print time.
void RegistrarProjetoNotaEntrada()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoNotaEntrada, [](TReportCanvas &canvas,
                                                              const TParametrosRave &p) {
        using impressao_entrada::CampoTexto;
        using impressao_entrada::DataCampo;
        // Kept as a pointer and read whenever a page header or the summary is drawn, so its cursor
        // must stay on the entry during printing. This is why it is not passed to Linhas, which
        // moves the cursor.
        TDataSet *nf = p.DataSet(QStringLiteral("RvQNF"));
        // The entry screen's titles, or the instalments typed against an order.
        const QList<QStringList> parcelas = impressao_entrada::Linhas(
            p.DataSet(QStringLiteral("RvQNFPG")),
            {QStringLiteral("cprpgcod|nfpgcod"), QStringLiteral("tcdes"),
             QStringLiteral("cprpgdvenc|nfpgdvenc:d"), QStringLiteral("cprpgv|nfpgv:#,##0.00")});
        const QList<QStringList> despesas = impressao_entrada::Linhas(
            p.DataSet(QStringLiteral("RvQNFOD")),
            {QStringLiteral("nfodnum"), QStringLiteral("nfodserie"),
             QStringLiteral("nfodforparcod"), QStringLiteral("nfoddvenc:d"),
             QStringLiteral("nfodvc:#,##0.00")});
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        // The numbers are each column's left edge and width. The last one ends at 17.4 + 2.6 = 20,
        // the same right edge the header, the summary rule and the page number use; widening a
        // column means shifting those after it.
        relatorio.Columns = {{QStringLiteral("Seq"), 1, 0.8, TTextAlign::Right},
                             {QStringLiteral("Produto"), 2, 1.4, TTextAlign::Right},
                             {QStringLiteral("Descrição"), 3.6, 7},
                             {QStringLiteral("Emb."), 10.7, 2.3},
                             {QStringLiteral("Qtde"), 13, 1.8, TTextAlign::Right},
                             {QStringLiteral("Vl. Unit."), 14.9, 2.3, TTextAlign::Right},
                             {QStringLiteral("Vl. Total"), 17.4, 2.6, TTextAlign::Right}};
        // The seven fields stand in the order of the seven columns above, since cells are matched
        // to columns by position. Quantities show up to four decimals without padding, unit prices
        // exactly four and totals two.
        const QList<QStringList> itens = impressao_entrada::Linhas(
            p.DataSet(QStringLiteral("RvQNFI")),
            {QStringLiteral("nfiseq"), QStringLiteral("nfiprocod"), QStringLiteral("prodes"),
             QStringLiteral("uvedes"), QStringLiteral("nfiqtde:#,##0.####"),
             QStringLiteral("nfivlunit:#,##0.0000"), QStringLiteral("nfivl:#,##0.00")});
        // The lambda owns its copy of the rows and a counter that starts at 0 and is never reset,
        // so it serves a single pass. Returning false ends the items; with no items it does so on
        // the first call.
        relatorio.NextRow = [itens, i = qsizetype(0)](QStringList &celulas) mutable {
            if (i >= itens.size())
                return false;
            celulas = itens[i++];
            return true;
        };
        // Each printed line moves y on, and the items start wherever y ends: 0.45 + 3 × 0.4 + 0.2
        // + 0.6 + 6 × 0.4 + 0.6 = 5.45 below the start. The header reads p by reference, which
        // works because the report is executed inside this callback.
        relatorio.PageHeader = [&p, nf](TReportCanvas &c, double &y) {
            const auto par = [&p](const char *nome) {
                return p.Parametro(QString::fromLatin1(nome));
            };
            c.SetFont(QStringLiteral("Arial"), 10, true);
            c.PrintLeft(1, y, impressao_entrada::LinhaEmpresa(p, 1));
            c.SetFont(QStringLiteral("Arial"), 8);
            c.PrintRight(20, y, par("Data"));
            y += 0.45;
            for (int linha = 2; linha <= 4; ++linha) {
                c.PrintLeft(1, y, impressao_entrada::LinhaEmpresa(p, linha));
                y += 0.4;
            }
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 11, true);
            c.PrintCenter(10.5, y, QStringLiteral("ENTRADA DE MERCADORIA"));
            y += 0.6;
            c.SetFont(QStringLiteral("Arial"), 8);
            c.PrintLeft(1, y,
                        QStringLiteral("Nota: ") + CampoTexto(nf, "nfnum") +
                            QStringLiteral("   Série: ") + CampoTexto(nf, "nfserie") +
                            QStringLiteral("   Emissão: ") + DataCampo(nf, "nfdtemi|nfdemi") +
                            QStringLiteral("   Entrada: ") + DataCampo(nf, "nfdtsai|nfdsai") +
                            QStringLiteral("   Frete: ") + par("TipoFrete"));
            y += 0.4;
            c.PrintLeft(1, y, QStringLiteral("Operação: ") + par("Operacao"));
            y += 0.4;
            c.PrintLeft(1, y,
                        QStringLiteral("Parceiro: ") + par("EntRazao") +
                            QStringLiteral("   Fantasia: ") + par("EntFantasia"));
            y += 0.4;
            c.PrintLeft(1, y,
                        QStringLiteral("CNPJ/CPF: ") + par("EntCNPJ") +
                            QStringLiteral("   Inscr. Est.: ") + par("EntIE"));
            y += 0.4;
            c.PrintLeft(1, y,
                        par("EntRua") + QStringLiteral(", ") + par("EntBai") +
                            QStringLiteral("   ") + par("EntMun"));
            y += 0.4;
            c.PrintLeft(1, y,
                        QStringLiteral("Fone: ") + par("EntFone") + QStringLiteral("   Fax: ") +
                            par("EntFax"));
            y += 0.4;
            c.PrintLeft(1, y, QStringLiteral("Lançado por: ") + par("DesFunLancou"));
            y += 0.6;
        };
        // Room for the closing block, with 0.4 for each instalment and expense line. Three
        // instalments and one expense give 2.6 + 1.6 = 4.2, while the drawing below moves y by 1.7
        // + 1.6 = 3.3. Raise the 2.6 when adding fixed lines to the summary.
        relatorio.SummaryHeight = 2.6 + 0.4 * (parcelas.size() + despesas.size());
        relatorio.Summary = [nf, parcelas, despesas](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            // The total goes through the column pair too, so it is found whether the screen filled
            // nfvl or nfvc; without a header row it prints as zero.
            c.PrintRight(20, y,
                         QStringLiteral("Valor Total: ") +
                             FormatFloat(QStringLiteral("#,##0.00"),
                                         impressao_entrada::ValorNota(nf, "nfvl|nfvc")));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 8, true);
            c.PrintLeft(1, y, QStringLiteral("Parcelas"));
            y += 0.4;
            c.SetFont(QStringLiteral("Arial"), 8);
            // The indexes follow the field list given to Linhas: code, description, due date,
            // value. The headings of both lists are printed even when a list is empty.
            for (const QStringList &l : parcelas) {
                c.PrintLeft(1, y, l.value(0) + QStringLiteral("  ") + l.value(1));
                c.PrintLeft(8, y, l.value(2));
                c.PrintRight(13, y, l.value(3));
                y += 0.4;
            }
            c.SetFont(QStringLiteral("Arial"), 8, true);
            c.PrintLeft(1, y, QStringLiteral("Outros Documentos"));
            y += 0.4;
            c.SetFont(QStringLiteral("Arial"), 8);
            for (const QStringList &l : despesas) {
                c.PrintLeft(1, y,
                            l.value(0) + QStringLiteral(" / ") + l.value(1) +
                                QStringLiteral("   Fornecedor: ") + l.value(2));
                c.PrintLeft(8, y, l.value(3));
                c.PrintRight(13, y, l.value(4));
                y += 0.4;
            }
        };
        relatorio.FooterHeight = 0.6;
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        relatorio.Execute();
    });
}

// Runs `relatorio` or `rascunho` according to the printer type. `tipo` is both input and output:
// the present type goes in and the chosen one is stored back for the caller.
void ImprimeEntrada(QWidget *tela, QString &tipo, TToolButton *botao,
                    const std::function<void()> &relatorio, const std::function<void()> &rascunho)
{
    tipo = EscolheTipoImpressora(tipo, tela);
    // Disabled before events are processed, so that clicks already waiting reach a disabled button
    // and cannot start a second print.
    botao->SetEnabled(false);
    QApplication::processEvents();
    // EAbort is the silent exception and derives from Exception, so its handler must come first;
    // otherwise a cancelled print would show a message. After it, control falls through to the
    // line that enables the button again.
    try {
        if (tipo == QLatin1String("MATRICIAL"))
            rascunho();
        else
            relatorio();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // This path returns early and therefore enables the button itself, before the message is
        // shown.
        botao->SetEnabled(true);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    botao->SetEnabled(true);
}

// Prints the current row of `nf` as the page report. `conexoes` maps the names the project looks
// up, such as RvQNF and RvQNFI, to open datasets, which must stay alive until the call returns.
void ImprimeRelatorioEntrada(TDataSet &nf, const QHash<QString, TDataSet *> &conexoes)
{
    if (!nf.Active() || nf.IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    // Each screen writes the header under its own names of the column pairs.
    const auto inteiro = [&nf](const char *nome) {
        // Codes pass through a double, which holds every int exactly. A column missing under all
        // its names gives code 0.
        return int(impressao_entrada::ValorNota(&nf, nome));
    };
    const TParametrosNotaEntrada p =
        ParametrosNotaEntrada(inteiro("nfempparcod"), inteiro("nfparcod"),
                              impressao_entrada::CampoTexto(&nf, "nftipofrete|nftf"),
                              inteiro("nfopnfcod"), inteiro("nfcadusuparcod|nffunparcod"));
    TDMImpressao relatorio;
    relatorio.ExecutarProjetoRave(ProjetoNotaEntrada, p.Nomes, p.Valores, conexoes);
}

// Prints the current row of `nf` as a text draft on a printer the user picks. `selecao` must take
// the four values of ParametrosImpressaoMatricial and carry no limit or closing semicolon of its
// own.
void ImprimeRascunhoEntrada(TDataSet &nf, const QString &selecao)
{
    const QString login =
        RetornaValorSQL(QStringLiteral("select usulogin from usu where usufunparcod=:0"),
                        Sessao.CodigoUsuario)
            .AsString()
            .trimmed()
            .toUpper();
    TImpressoraEscolhida saida;
    // Leaving the printer choice ends the routine without a message, before the waiting scope is
    // opened.
    if (!EscolheImpressora(saida, login + QStringLiteral(",n prepare a impressora:")))
        return;
    // The object lasts until the function returns, so every exit below ends the waiting scope
    // without an explicit call.
    TAguardeEscopo aguarde(1);
    const bool temNota = nf.Active() && !nf.IsEmpty();
    const auto campo = [&nf](const char *nome) -> TField & {
        return nf.FieldByName(QString::fromLatin1(nome));
    };
    // Without a row the key is filled with zeros and an empty series, so the fields are never
    // read. The values go in as number, series, partner, company, the reverse of the query's
    // order.
    const TChaveNotaPV chave{temNota ? campo("nfnum").AsInteger() : 0,
                             temNota ? campo("nfserie").AsString() : QString(),
                             temNota ? campo("nfparcod").AsInteger() : 0,
                             temNota ? campo("nfempparcod").AsInteger() : 0};
    // The test of temNota comes first, so no query runs for an empty key. The query then confirms
    // that the entry still meets the conditions of `selecao`, which the row on screen alone does
    // not show.
    if (!temNota || !ExisteRegistroSQL(selecao + QStringLiteral(" Limit 1;"),
                                       ParametrosImpressaoMatricial(chave.Empresa, chave.Parceiro,
                                                                    chave.Serie, chave.Numero))) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    // The draft's layout reads the entry by its key; the count is shown, no authorization
    // copies are printed.
    ImprimeRascunhoNF({chave}, saida.Porta, true, false);
}
