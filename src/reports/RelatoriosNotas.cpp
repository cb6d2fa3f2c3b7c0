/*
 * Draws two invoicing documents, the correction letter and the service note draft, and writes the
 * detail rows of each to a spreadsheet. Each report first checks its parameters against the
 * database, throwing when the document cannot be used, and then reads its queries into lists of
 * ready text. A canvas in centimetres receives the drawing, and a band report set up with columns,
 * a row source and header, summary and footer callbacks runs over it. The callbacks share a
 * running y that each block moves down, and the drawing helpers set the font back to regular 8
 * when they finish. The spreadsheet methods reuse the same checks, so print and sheet refuse the
 * same requests.
 */
#include "reports/RelatoriosNotas.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/Exportacao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QPageSize>

#include <memory>

namespace {

// A4 portrait in centimetres, margins of 1.
constexpr double kEsquerda = 1.0;
// Right edge of the text as an x position, not a width: the printable band goes from 1 to 20, 19
// cm in all.
constexpr double kDireita = 20.0;
// Where the texts under a caption of the summary start.
constexpr double kRecuo = 2.1;
const QString kFonte = QStringLiteral("Arial");

// The text is trimmed so that a column holding only blanks counts as empty in the isEmpty tests
// that decide whether a label such as "CEP: " is printed.
QString Campo(const TQuery &q, const char *nome)
{
    return q.FieldByName(QString::fromUtf8(nome)).AsString().trimmed();
}

// A NULL date gives empty text, so the label on the form stays with nothing after it.
QString DataCampo(const TQuery &q, const char *nome)
{
    const TField &f = q.FieldByName(QString::fromUtf8(nome));
    return f.IsNull() ? QString() : f.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// NULL counts as zero, which lets the sums print as 0 and makes a missing discount behave like no
// discount.
double NumeroCampo(const TQuery &q, const char *nome)
{
    const TField &f = q.FieldByName(QString::fromUtf8(nome));
    return f.IsNull() ? 0.0 : f.AsFloat();
}

QString Dinheiro(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// The pieces that have text, joined.
QString Junta(const QStringList &pecas, const QString &separador = QStringLiteral(" - "))
{
    // Blank pieces are dropped before joining, so no separator is left hanging: {"Rua A", "",
    // "Centro"} gives "Rua A - Centro", and a list of blanks gives empty text. That empty result
    // lets one call be nested in another, as the city and state pair is inside the address.
    QStringList cheias;
    for (const QString &p : pecas)
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    return cheias.join(separador);
}

// An empty document number skips the formatter and stays empty.
QString CPFCNPJ(const QString &cnpjcpf)
{
    return cnpjcpf.isEmpty() ? QString() : FormataCPFCNPJ(cnpjcpf);
}

// "Código - Nome" of a party; empty without a code.
QString Parte(const QString &codigo, const QString &nome)
{
    // Code "0" is treated like a missing code, so the name is not printed either. With code 12 and
    // no name the result is just "12", as Junta drops the blank piece.
    return codigo.isEmpty() || codigo == QLatin1String("0") ? QString() : Junta({codigo, nome});
}

// The issuer of a document: its company's name, address and registrations (a company without a
// municipality prints without a city).
struct TEmitente
{
    QString Nome;
    QString Endereco;
    QString Registros;
};

// Reads the company's row of par and builds the three header texts once, before drawing starts. An
// unknown company gives a TEmitente of empty texts rather than an error; the header then keeps its
// height with those lines blank.
TEmitente LeEmitente(int empresa)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select p.pardes, p.parrua, p.parbai, p.parcep, p.parfone, p.parcnpjcpf, "
                       "p.parierg, m.mundes, m.munufsigla from par p left join mun m on "
                       "m.muncod = p.parmuncod where p.parcod = :0"),
        Variant(empresa));
    TEmitente e;
    if (q->IsEmpty())
        return e;
    e.Nome = Campo(*q, "pardes");
    e.Endereco =
        Junta({Campo(*q, "parrua"), Campo(*q, "parbai"),
               Junta({Campo(*q, "mundes"), Campo(*q, "munufsigla")}, QStringLiteral("/")),
               Campo(*q, "parcep").isEmpty() ? QString()
                                             : QStringLiteral("CEP: ") + Campo(*q, "parcep")});
    // Each registration carries its label only when it has a value, so Junta can drop the whole
    // piece instead of leaving a bare "I.E.: ".
    e.Registros =
        Junta({Campo(*q, "parcnpjcpf").isEmpty()
                   ? QString()
                   : QStringLiteral("CNPJ: ") + CPFCNPJ(Campo(*q, "parcnpjcpf")),
               Campo(*q, "parierg").isEmpty() ? QString()
                                              : QStringLiteral("I.E.: ") + Campo(*q, "parierg"),
               Campo(*q, "parfone").isEmpty() ? QString()
                                              : QStringLiteral("Fone: ") + Campo(*q, "parfone")},
              QStringLiteral("   "));
    return e;
}

// Units come first because the margins that follow are in centimetres. The right margin is what
// remains of the 21 cm A4 width: 21 - 20 = 1. The font set here also matters before any band is
// drawn, since the reports call WrapLines on this canvas and need the lines measured in the size
// they are printed in.
TReportCanvas CanvasDocumento(const QString &titulo)
{
    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Centimetre);
    canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetMargins(kEsquerda, kEsquerda, 21.0 - kDireita, kEsquerda);
    canvas.SetTitle(titulo);
    canvas.SetFont(kFonte, 8);
    return canvas;
}

// The issuer at y, `direita` on the right of its name, the title centred under them; y below.
void CabecalhoEmitente(TReportCanvas &c, double &y, const TEmitente &e, const QString &titulo,
                       const QString &direita)
{
    c.SetFont(kFonte, 11, true);
    // The name is held to 14 cm, ending at x = 15, which leaves 5 cm for the text aligned to the
    // right edge on the same line.
    c.PrintText(kEsquerda, y, e.Nome, TTextAlign::Left, 14);
    c.SetFont(kFonte, 9, true);
    c.PrintRight(kDireita, y, direita);
    // A fixed step, as the name in size 11 and the right-hand text in size 9 share this line.
    y += 0.5;
    c.SetFont(kFonte, 8);
    c.PrintLeft(kEsquerda, y, e.Endereco);
    y += c.LineHeight();
    c.PrintLeft(kEsquerda, y, e.Registros);
    y += c.LineHeight() + 0.2;
    c.SetFont(kFonte, 12, true);
    c.PrintCenter((kEsquerda + kDireita) / 2, y, titulo);
    // The line height is read while the title's font is still set; after the change to size 8
    // below it would be that of the smaller font.
    y += c.LineHeight() + 0.1;
    c.SetPen(0.02);
    c.Line(kEsquerda, y, kDireita, y);
    y += 0.15;
    c.SetFont(kFonte, 8);
}

// Lines "Rótulo: valor" side by side: each pair at its x, on one line; y below.
void LinhaCampos(TReportCanvas &c, double &y, const QList<QPair<QString, QString>> &campos,
                 const QList<double> &xs)
{
    // Each field may use the space up to the next field's x less a 0.2 gap, and the last one up to
    // the right edge. With positions 6.5 and 9.5, the first field ends at 9.3. A position missing
    // from xs falls back to the left edge as a start and to the right edge as an end.
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const double x = xs.value(i, kEsquerda);
        const double fim = i + 1 < campos.size() ? xs.value(i + 1, kDireita) - 0.2 : kDireita;
        c.SetFont(kFonte, 8, true);
        const QString rotulo = campos.at(i).first + QStringLiteral(": ");
        c.PrintLeft(x, y, rotulo);
        // Measured before leaving bold, because the label was printed in bold and the value has to
        // start exactly after it.
        const double largura = c.TextWidth(rotulo);
        c.SetFont(kFonte, 8);
        // The width has a floor of 0.1, since a label wider than its slot would otherwise give a
        // zero or negative width.
        c.PrintText(x + largura, y, campos.at(i).second, TTextAlign::Left,
                    qMax(0.1, fim - x - largura));
    }
    y += c.LineHeight();
    c.SetFont(kFonte, 8);
}

// Rows of a band report from a list prepared beforehand.
std::function<bool(QStringList &)> LinhasPreparadas(const QList<QStringList> &linhas)
{
    // The position lives behind a shared pointer so that the lambda can advance it without being
    // mutable and copies of the std::function go on from the same row. The rows are captured by
    // value, so the source does not depend on the caller's list. A source runs through its rows
    // once; printing them again takes a new call, which starts at row 0.
    auto proxima = std::make_shared<qsizetype>(0);
    return [linhas, proxima](QStringList &celulas) {
        if (*proxima >= linhas.size())
            return false;
        celulas = linhas.at((*proxima)++);
        return true;
    };
}

// y is by value here, unlike in the header helpers, so the caller's position does not move. The
// rule at 0.2 and the text at 0.3 have to fit in the FooterHeight of 0.7 set by the letter.
void RodapeUsuario(TReportCanvas &c, double y, const QString &usuario)
{
    c.SetFont(kFonte, 7);
    c.SetPen(0.02);
    c.Line(kEsquerda, y + 0.2, kDireita, y + 0.2);
    if (!usuario.isEmpty())
        c.PrintLeft(kEsquerda, y + 0.3, QStringLiteral("Impresso por: ") + usuario);
    // Printed even when there is no user name.
    c.PrintPageNumber(kDireita, y + 0.3, QStringLiteral("fl. %1/%2"));
    c.SetFont(kFonte, 8);
}

} // namespace

// --- correction letter ---------------------------------------------------------------------

TRelatorioCartaCorrecao::TRelatorioCartaCorrecao(TDocumento documento)
{
    // Both kinds of document go through the same code: the two statements return the same column
    // aliases (codigo, empresa, numero, serie, emissao, chave), and Documento reads them by those
    // names. An alias changed in one statement has to change in the other.
    if (documento == TDocumento::Nota) {
        textos_.Titulo = QStringLiteral("CARTA DE CORREÇÃO");
        textos_.Documento = QStringLiteral("Nota Fiscal");
        // Invoices only (never a work copy).
        textos_.SQLDocumento = QStringLiteral(
            "select nf.nfcod as codigo, nf.nfempparcod as empresa, nf.nfnum as numero, "
            "nf.nfserie as serie, cast(nf.nfdtemi as date) as emissao, nf.nfnfechave as chave, "
            "p.parcod, p.pardes, p.parcnpjcpf, p.parierg\n"
            "from nf left join par p on p.parcod = nf.nfparcod\n"
            "where nf.nfcod = :0 and nf.nfcod > 0");
        // Written with the table alias of SQLDocumento, because the condition is appended to that
        // statement.
        textos_.CampoEmpresa = QStringLiteral("nf.nfempparcod");
        textos_.CampoCarta = QStringLiteral("nfccenfcod");
    } else {
        textos_.Titulo = QStringLiteral("CARTA DE CORREÇÃO - NOTA DE SERVIÇO");
        textos_.Documento = QStringLiteral("Nota de Serviço");
        // The access key comes from a subselect limited to one row, so a note with several nfeserv
        // rows still yields a single row, with the lowest key. Like the invoice statement, this
        // one has to end inside its where clause, since CartaPedida may add " and ..." after it.
        textos_.SQLDocumento = QStringLiteral(
            "select s.servcod as codigo, s.servempparcod as empresa, s.servnfnum as numero, "
            "s.servnfserie as serie, s.servdtemi as emissao, (select e.nfeservchave from nfeserv "
            "e where e.nfeservservcod = s.servcod order by e.nfeservchave limit 1) as chave, "
            "p.parcod, p.pardes, p.parcnpjcpf, p.parierg\n"
            "from serv s left join par p on p.parcod = s.servcliparcod\n"
            "where s.servcod = :0");
        textos_.CampoEmpresa = QStringLiteral("s.servempparcod");
        textos_.CampoCarta = QStringLiteral("nfcceservcod");
    }
}

// Checks the request and returns the code of the letter to print, passing the document's code back
// through `documento`. The document is checked before the letter, so a wrong code or company is
// reported as a document not found and not as one without a letter.
int TRelatorioCartaCorrecao::CartaPedida(const TParametrosRelatorio &parametros,
                                         int &documento) const
{
    parametros.Verifica();
    const std::optional<qint64> codigo = parametros.Inteiro(QStringLiteral("P_NFCOD"));
    // A missing P_NFCOD becomes code 0 and goes through the same lookup; for an invoice it can
    // match nothing, because that statement also asks for nfcod > 0.
    documento = codigo ? int(*codigo) : 0;
    // The company sent must be the document's.
    QString sql = textos_.SQLDocumento;
    // The order of the values follows the placeholders: the code is :0 and the company, when sent,
    // is :1.
    QList<Variant> valores{Variant(documento)};
    // Without P_EMP the document is accepted whatever its company.
    if (const auto empresa = parametros.Inteiro(QStringLiteral("P_EMP"))) {
        sql += QStringLiteral(" and ") + textos_.CampoEmpresa + QStringLiteral(" = :1");
        valores << Variant(*empresa);
    }
    if (!ExisteRegistroSQL(sql, VarArrayOf(valores)))
        throw Exception(textos_.Documento + QStringLiteral(" não encontrada: ") +
                        QString::number(documento));
    // The highest sequence wins: with letters 1, 2 and 3 on a document, number 3 is printed.
    // Invoices and service notes share the table nfcce, and CampoCarta picks the column that links
    // the letter to this kind of document.
    const Variant carta =
        RetornaValorSQL(QStringLiteral("select nfccecod from nfcce where ") + textos_.CampoCarta +
                            QStringLiteral(" = :0 order by nfcceseq desc "
                                           "limit 1"),
                        Variant(documento));
    // NULL, as well as a code that is not positive, counts as having no letter.
    if (carta.IsNull() || carta.AsInteger() <= 0)
        throw Exception(textos_.Documento + QLatin1Char(' ') + QString::number(documento) +
                        QStringLiteral(" não tem carta de correção."));
    return carta.AsInteger();
}

TReportDocument TRelatorioCartaCorrecao::Documento(const TParametrosRelatorio &parametros) const
{
    int codigo = 0;
    // Has to run before the queries below: it throws for a bad request and fills `codigo`, which
    // the document query uses.
    const int carta = CartaPedida(parametros, codigo);
    const QString usuario = parametros.Texto(QStringLiteral("P_USU"));
    // The company condition is not repeated, as CartaPedida has already applied it to this code.
    const std::unique_ptr<TQuery> doc = AbreConsultaSQL(textos_.SQLDocumento, Variant(codigo));
    const std::unique_ptr<TQuery> cab = AbreConsultaSQL(
        QStringLiteral("select nfcceseq, nfccecadhorario from nfcce where nfccecod = :0"),
        Variant(carta));
    const std::unique_ptr<TQuery> itens =
        AbreConsultaSQL(QStringLiteral("select nfcceiseq, nfcceidescricao from nfccei where "
                                       "nfcceinfccecod = :0 order by nfcceiseq"),
                        Variant(carta));
    // The issuer comes from the company stored in the document, not from P_EMP, so it is also
    // right when that parameter is not sent.
    const TEmitente emitente = LeEmitente(doc->FieldByName(QStringLiteral("empresa")).AsInteger());
    const QString numeroCarta = Campo(*cab, "nfcceseq");
    const QDateTime quando = cab->FieldByName(QStringLiteral("nfccecadhorario")).AsDateTime();

    TReportCanvas canvas = CanvasDocumento(textos_.Titulo);
    TBandReport banda(canvas);
    constexpr double kTexto = kEsquerda + 1.4;
    // The item column spans 1.0 to 2.0 and the text starts at 2.4, leaving 17.6 cm up to the right
    // edge. The wrapping below uses that same width, so a change to kTexto reaches both.
    banda.Columns = {{QStringLiteral("Item"), kEsquerda, 1.0, TTextAlign::Right},
                     {QStringLiteral("Correção"), kTexto, kDireita - kTexto}};
    banda.HeadingSpacing = 0.1;
    // Each sentence wrapped at its column, the item number on its first line.
    QList<QStringList> linhas;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QStringList partes =
            canvas.WrapLines(kDireita - kTexto, Campo(*itens, "nfcceidescricao"));
        // One band row per wrapped line. A correction numbered 2 that wraps into three lines gives
        // {"2", first line}, {"", second line} and {"", third line}.
        for (qsizetype i = 0; i < partes.size(); ++i)
            linhas << QStringList{i == 0 ? Campo(*itens, "nfcceiseq") : QString(), partes.at(i)};
    }
    banda.NextRow = LinhasPreparadas(linhas);
    // Captures by reference the queries, the issuer and the texts of this method, which is sound
    // because Execute runs before it returns. The queries must therefore stay open, on their row,
    // until the drawing is done.
    banda.PageHeader = [&](TReportCanvas &c, double &y) {
        CabecalhoEmitente(c, y, emitente, textos_.Titulo,
                          QStringLiteral("Carta Nº ") + numeroCarta);
        LinhaCampos(c, y,
                    {{textos_.Documento, Campo(*doc, "numero")},
                     {QStringLiteral("Série"), Campo(*doc, "serie")},
                     {QStringLiteral("Emissão"), DataCampo(*doc, "emissao")},
                     {QStringLiteral("Carta de Correção"),
                      numeroCarta + QStringLiteral(" de ") +
                          quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))}},
                    {kEsquerda, 6.5, 9.5, 13.0});
        // The key has a line to itself, from margin to margin, because of its length.
        LinhaCampos(c, y, {{QStringLiteral("Chave de Acesso"), Campo(*doc, "chave")}}, {kEsquerda});
        LinhaCampos(
            c, y,
            {{QStringLiteral("Destinatário"), Parte(Campo(*doc, "parcod"), Campo(*doc, "pardes"))},
             {QStringLiteral("CNPJ/CPF"), CPFCNPJ(Campo(*doc, "parcnpjcpf"))},
             {QStringLiteral("I.E."), Campo(*doc, "parierg")}},
            {kEsquerda, 11.5, 16.0});
        c.SetPen(0.02);
        c.Line(kEsquerda, y + 0.05, kDireita, y + 0.05);
        y += 0.25;
    };
    // A letter without corrections is still printed, with a sentence in the summary saying so;
    // only a missing letter is refused.
    const bool semCorrecoes = linhas.isEmpty();
    // Has to cover what the summary draws: 0.15 below the rule plus one line of text.
    banda.SummaryHeight = 1.0;
    banda.Summary = [semCorrecoes](TReportCanvas &c, double &y) {
        c.SetPen(0.02);
        c.Line(kEsquerda, y + 0.05, kDireita, y + 0.05);
        y += 0.15;
        if (semCorrecoes) {
            c.SetFont(kFonte, 8, true);
            c.PrintLeft(kEsquerda, y, QStringLiteral("Nenhuma correção registrada nesta carta."));
            c.SetFont(kFonte, 8);
        }
        y += c.LineHeight();
    };
    banda.FooterHeight = 0.7;
    banda.PageFooter = [&usuario](TReportCanvas &c, double y) { RodapeUsuario(c, y, usuario); };
    banda.Execute();
    return canvas.Document();
}

// Exports the same letter that Documento would print, as it is chosen by the same CartaPedida. The
// sheet also brings the tag and the values before and after, while the print shows only the
// sentence.
void TRelatorioCartaCorrecao::Planilha(const TParametrosRelatorio &parametros,
                                       const QString &arquivo) const
{
    int codigo = 0;
    const int carta = CartaPedida(parametros, codigo);
    const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
        QStringLiteral("select nfcceiseq as \"Item\", nfcceiitem as \"Campo\", "
                       "nfcceivaloranterior as \"Onde se lê\", nfcceivaloratual as \"Leia-se\", "
                       "nfcceidescricao as \"Correção\" from nfccei where nfcceinfccecod = :0 "
                       "order by nfcceiseq"),
        Variant(carta));
    GravaPlanilhaExportacao(*itens, arquivo);
}

// --- service note draft --------------------------------------------------------------------

namespace {

// Used both to check that the note exists and to read it, so the two cannot disagree about which
// notes are allowed. The status test leaves out 'EX' and also a NULL status, since a comparison
// with NULL is not true in SQL. The left joins keep a note whose operation, client or municipality
// is missing.
const char *const SQLNotaRascunho =
    "select s.servcod, s.servempparcod, s.servsta, s.servnfnum, s.servnfserie, s.servdtemi, "
    "s.servdtlanc, s.servtipofrete, s.servvltotal, s.servvldesc, s.servobs, s.servopnfcod, "
    "o.opnfdes, s.servcliparcod, p.pardes, p.parfan, p.parcnpjcpf, p.parierg, p.parrua, "
    "p.parbai, p.parcep, p.parfone, m.mundes, m.munufsigla\n"
    "from serv s left join opnf o on o.opnfcod = s.servopnfcod\n"
    "left join par p on p.parcod = s.servcliparcod\n"
    "left join mun m on m.muncod = p.parmuncod\n"
    "where s.servcod = :0 and s.servsta <> 'EX'";

// The unit value is worked out, not stored: a total of 300 for quantity 4 gives 75. With a zero or
// NULL quantity it is the total itself, which avoids the division by zero. Documento reads these
// columns by their quoted aliases, accents included, so renaming one for the sheet also means
// changing the name there.
const char *const SQLItensRascunho =
    "select i.serviproservcod as \"Código\", ps.proservdes as \"Serviço\", pr.pardes as "
    "\"Prestador\", i.serviqtde as \"Qtde\", case when coalesce(i.serviqtde, 0) <> 0 then "
    "i.servivltotal / i.serviqtde else i.servivltotal end as \"Vl.Unit\", i.servivltotal as "
    "\"Vl.Total\", i.serviobs as \"Obs.\"\n"
    "from servi i left join proserv ps on ps.proservcod = i.serviproservcod\n"
    "left join par pr on pr.parcod = i.serviprestcod\n"
    "where i.serviservcod = :0 order by i.serviproservcod";

// Returns the code of the note or throws when the statement finds no row. A missing P_SERVCOD is
// looked up as 0, and the message then shows that 0.
int NotaPedida(const TParametrosRelatorio &parametros)
{
    parametros.Verifica();
    const std::optional<qint64> codigo = parametros.Inteiro(QStringLiteral("P_SERVCOD"));
    const int nota = codigo ? int(*codigo) : 0;
    if (!ExisteRegistroSQL(QString::fromUtf8(SQLNotaRascunho), Variant(nota)))
        throw Exception(QStringLiteral("Nota de Serviço não encontrada: ") + QString::number(nota));
    return nota;
}

// Freight codes outside the four known ones are printed as stored, and an empty one stays empty.
QString TextoFrete(const QString &frete)
{
    if (frete == QLatin1String("0"))
        return QStringLiteral("0 - Emitente");
    if (frete == QLatin1String("1"))
        return QStringLiteral("1 - Destinatário");
    if (frete == QLatin1String("2"))
        return QStringLiteral("2 - Terceiros");
    if (frete == QLatin1String("9"))
        return QStringLiteral("9 - Sem Frete");
    return frete;
}

} // namespace

// Everything is read and formatted once, then drawn twice on the same canvas, so both copies carry
// the same data.
TReportDocument
TRelatorioRascunhoNotaServico::Documento(const TParametrosRelatorio &parametros) const
{
    const int codigo = NotaPedida(parametros);
    const std::unique_ptr<TQuery> nota =
        AbreConsultaSQL(QString::fromUtf8(SQLNotaRascunho), Variant(codigo));
    const std::unique_ptr<TQuery> itens =
        AbreConsultaSQL(QString::fromUtf8(SQLItensRascunho), Variant(codigo));
    const std::unique_ptr<TQuery> parcelas = AbreConsultaSQL(
        QStringLiteral("select g.servplpgparc, g.servplpgdtvenc, g.servplpgv, t.tcdes from "
                       "servplpg g left join tc t on t.tccod = g.servplpgtccod where "
                       "g.servplpgpvcod = :0 order by g.servplpgparc"),
        Variant(codigo));
    const TEmitente emitente =
        LeEmitente(nota->FieldByName(QStringLiteral("servempparcod")).AsInteger());
    const QString titulo = QStringLiteral("RASCUNHO DA NOTA FISCAL DE SERVIÇO");

    // The services are copied into a list because each copy needs to go through them from the
    // start, while the query is walked only once. The quantity shows up to three decimals and the
    // values always two.
    QList<QStringList> linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas << QStringList{Campo(*itens, "Código"),
                              Campo(*itens, "Serviço"),
                              Campo(*itens, "Prestador"),
                              FormatFloat(QStringLiteral("#,##0.###"), NumeroCampo(*itens, "Qtde")),
                              Dinheiro(NumeroCampo(*itens, "Vl.Unit")),
                              Dinheiro(NumeroCampo(*itens, "Vl.Total"))};
    // One line of text per instalment: number, due date, tcdes and value, three spaces apart. An
    // instalment with no due date or no tc row just has a shorter line.
    QStringList textoParcelas;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        textoParcelas << Junta({Campo(*parcelas, "servplpgparc"),
                                DataCampo(*parcelas, "servplpgdtvenc"), Campo(*parcelas, "tcdes"),
                                Dinheiro(NumeroCampo(*parcelas, "servplpgv"))},
                               QStringLiteral("   "));
    const double total = NumeroCampo(*nota, "servvltotal");
    const double desconto = NumeroCampo(*nota, "servvldesc");
    const QString obs = Campo(*nota, "servobs");

    TReportCanvas canvas = CanvasDocumento(titulo);
    // Wrapped before the copies are drawn because the number of lines enters the summary's height.
    // The width is 20 - 1 - 2.1 = 16.9, the room left from the x = 3.1 where these lines are
    // printed.
    const QStringList linhasObs =
        obs.isEmpty() ? QStringList() : canvas.WrapLines(kDireita - kEsquerda - kRecuo, obs);
    // Each copy has its own band report and its own row source, since a source is used up after
    // one pass. Execute is called inside the loop because the header and footer callbacks refer to
    // this turn's textoVia.
    for (int via = 1; via <= 2; ++via) {
        TBandReport banda(canvas);
        banda.Columns = {{QStringLiteral("Código"), kEsquerda, 1.4, TTextAlign::Right},
                         {QStringLiteral("Serviço"), 2.6, 6.6},
                         {QStringLiteral("Prestador"), 9.4, 4.0},
                         {QStringLiteral("Qtde"), 13.5, 1.6, TTextAlign::Right},
                         {QStringLiteral("Vl.Unit"), 15.2, 2.2, TTextAlign::Right},
                         {QStringLiteral("Vl.Total"), 17.6, 2.4, TTextAlign::Right}};
        banda.HeadingSpacing = 0.1;
        banda.NextRow = LinhasPreparadas(linhas);
        const QString textoVia = QString::number(via) + QStringLiteral("ª VIA");
        banda.PageHeader = [&](TReportCanvas &c, double &y) {
            CabecalhoEmitente(c, y, emitente, titulo, textoVia);
            LinhaCampos(c, y,
                        {{QStringLiteral("Código"), Campo(*nota, "servcod")},
                         {QStringLiteral("Número"), Campo(*nota, "servnfnum")},
                         {QStringLiteral("Série"), Campo(*nota, "servnfserie")},
                         {QStringLiteral("Emissão"), DataCampo(*nota, "servdtemi")},
                         {QStringLiteral("Lançamento"), DataCampo(*nota, "servdtlanc")},
                         {QStringLiteral("Status"), Campo(*nota, "servsta")}},
                        {kEsquerda, 4.2, 7.4, 9.6, 13.2, 17.4});
            LinhaCampos(
                c, y,
                {{QStringLiteral("Operação"),
                  Parte(Campo(*nota, "servopnfcod"), Campo(*nota, "opnfdes"))},
                 {QStringLiteral("Tipo de Frete"), TextoFrete(Campo(*nota, "servtipofrete"))}},
                {kEsquerda, 13.2});
            LinhaCampos(c, y,
                        {{QStringLiteral("Cliente"),
                          Parte(Campo(*nota, "servcliparcod"), Campo(*nota, "pardes"))},
                         {QStringLiteral("CNPJ/CPF"), CPFCNPJ(Campo(*nota, "parcnpjcpf"))},
                         {QStringLiteral("I.E."), Campo(*nota, "parierg")}},
                        {kEsquerda, 11.5, 16.0});
            LinhaCampos(c, y,
                        {{QStringLiteral("Endereço"),
                          Junta({Campo(*nota, "parrua"), Campo(*nota, "parbai"),
                                 Junta({Campo(*nota, "mundes"), Campo(*nota, "munufsigla")},
                                       QStringLiteral("/"))})},
                         {QStringLiteral("CEP"), Campo(*nota, "parcep")},
                         {QStringLiteral("Fone"), Campo(*nota, "parfone")}},
                        {kEsquerda, 13.2, 16.4});
            c.SetPen(0.02);
            c.Line(kEsquerda, y + 0.05, kDireita, y + 0.05);
            y += 0.25;
        };
        const double linha = 0.4;
        // Reserves more than the lines take. With 3 instalments and 2 observation lines it is 1.6
        // + 0.4 * 7 = 4.4, while the drawing below moves y by 0.15 + 0.5 + 5 * 0.4 = 2.65. A line
        // added to the summary has to be counted here too.
        banda.SummaryHeight = 1.6 + linha * double(textoParcelas.size() + linhasObs.size() + 2);
        banda.Summary = [&](TReportCanvas &c, double &y) {
            c.SetPen(0.02);
            c.Line(kEsquerda, y + 0.05, kDireita, y + 0.05);
            y += 0.15;
            c.SetFont(kFonte, 8, true);
            QString totais = QStringLiteral("Total dos Serviços: ") + Dinheiro(total);
            // The discount appears only when it is not zero, and it is just shown: the total is
            // printed as stored, with nothing subtracted from it.
            if (desconto != 0)
                totais += QStringLiteral("   Desconto: ") + Dinheiro(desconto);
            c.PrintRight(kDireita, y, totais);
            y += linha + 0.1;
            if (!textoParcelas.isEmpty()) {
                // y does not move after the label, so the first instalment is printed beside it,
                // indented by kRecuo. The observation below works in the same way.
                c.PrintLeft(kEsquerda, y, QStringLiteral("Parcelas:"));
                c.SetFont(kFonte, 8);
                for (const QString &p : textoParcelas) {
                    c.PrintLeft(kEsquerda + kRecuo, y, p);
                    y += linha;
                }
                // Back to bold for the observation's label, since the instalments were printed in
                // regular.
                c.SetFont(kFonte, 8, true);
            }
            if (!linhasObs.isEmpty()) {
                c.PrintLeft(kEsquerda, y, QStringLiteral("Observação:"));
                c.SetFont(kFonte, 8);
                for (const QString &l : linhasObs) {
                    c.PrintLeft(kEsquerda + kRecuo, y, l);
                    y += linha;
                }
            }
            c.SetFont(kFonte, 8);
        };
        banda.FooterHeight = 0.7;
        // Carries the copy's label at the foot, in place of the user and page number of the
        // letter's footer.
        banda.PageFooter = [&textoVia](TReportCanvas &c, double y) {
            c.SetFont(kFonte, 7);
            c.SetPen(0.02);
            c.Line(kEsquerda, y + 0.2, kDireita, y + 0.2);
            c.PrintRight(kDireita, y + 0.3, textoVia);
            c.SetFont(kFonte, 8);
        };
        banda.Execute();
    }
    return canvas.Document();
}

// The services are exported once, as the two copies exist only in print. NotaPedida runs while the
// query's arguments are built, so a refused note throws before the items are read.
void TRelatorioRascunhoNotaServico::Planilha(const TParametrosRelatorio &parametros,
                                             const QString &arquivo) const
{
    const std::unique_ptr<TQuery> itens =
        AbreConsultaSQL(QString::fromUtf8(SQLItensRascunho), Variant(NotaPedida(parametros)));
    GravaPlanilhaExportacao(*itens, arquivo);
}

// The names are the keys under which the reports are registered, so they must match what the
// screens ask for. The two letters are separate objects of one class, each fixed to its kind of
// document when built.
void RegistrarRelatoriosNotas()
{
    RegistrarRelatorioJasper(
        QStringLiteral("ov_carta_correcao_nfcce"),
        std::make_shared<TRelatorioCartaCorrecao>(TRelatorioCartaCorrecao::TDocumento::Nota));
    RegistrarRelatorioJasper(
        QStringLiteral("ov_carta_correcao_nfcce_serv"),
        std::make_shared<TRelatorioCartaCorrecao>(TRelatorioCartaCorrecao::TDocumento::Servico));
    RegistrarRelatorioJasper(QStringLiteral("ov_rascunho_nfserv_2vias"),
                             std::make_shared<TRelatorioRascunhoNotaServico>());
}
