/*
 * Builds four printable documents (promissory notes, protest letters, a client registration sheet
 * and gate occurrences) as A4 pages or as a workbook. For each report, a reader validates the
 * request, runs its queries and returns a list of TDadosDocumento holding labelled, already
 * formatted text. TRelatorioDocumento passes that list either to a drawing function, which looks
 * values up by label and section, or to Planilha, which unfolds it into rows. The labels are
 * therefore the contract between reader and drawing: a label changed on one side alone prints as
 * blank, with no error. RegistrarRelatoriosDocumentos ties each report name to its reader and
 * drawing.
 */
#include "reports/RelatoriosDocumentos.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioPrograma.h"
#include "core/text/Extenso.h"
#include "core/validation/Documentos.h"
#include "finance/documents/FormImprPromissoria.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QPageSize>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A4 portrait in centimetres: the printable band between the margins.
constexpr double Margem = 1.0;
// An absolute X: the 21 cm of the paper less a 1 cm right margin, so the usable width is Direita -
// Margem = 19 cm. Table columns are measured against it; in the letter, the last one starts at
// 15.4 and is 3.6 wide, which ends exactly at 19.
constexpr double Direita = 20.0;
const QString Fonte = QStringLiteral("Arial");

// ---------------------------------------------------------------- texts

QString Dinheiro(double valor)
{
    // In the pattern the comma and the point stand for the thousands and decimal separators. The
    // zeros force one integer digit and two decimals, so an amount of zero still prints as a
    // number instead of a blank.
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

// A null date becomes an empty text, which the rest of the code treats as "nothing to show";
// formatting the null would print a date the record does not have.
QString DataCurta(const TField &campo)
{
    return campo.IsNull() ? QString()
                          : campo.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Same rule as DataCurta, with the time. The occurrence's reader relies on the empty result to
// leave out the user's name when there is no time.
QString DataHoraCurta(const TField &campo)
{
    return campo.IsNull() ? QString()
                          : campo.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

// "17 de dezembro de 2026"
QString DataLonga(const QDate &data)
{
    // The quoted pieces are literal text; unquoted, the "d" of "de" would be read as a day. The
    // day has two digits, so the 5th gives "05 de ...".
    return FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), data);
}

// The non-empty parts joined by `separador`.
QString Junta(const QStringList &partes, const QString &separador)
{
    // Calls can be nested without leaving stray separators: with no street, number "10" and
    // district "CENTRO", the inner join by ", " gives "10" and the outer one by " - " gives "10 -
    // CENTRO".
    QStringList cheias;
    for (const QString &p : partes)
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    return cheias.join(separador);
}

// "12 - NOME"; empty without a code.
QString CodigoNome(const QString &codigo, const QString &nome)
{
    // The text "0" counts as no code, and then the name is dropped as well. A code without a name
    // comes out alone, as "12", because Junta skips the empty part.
    const QString c = codigo.trimmed();
    return c.isEmpty() || c == QLatin1String("0") ? QString()
                                                  : Junta({c, nome}, QStringLiteral(" - "));
}

// The number decides: without it an area code alone gives nothing. With both, "11" and "5555-0000"
// give "(11) 5555-0000"; without the area code the number stands alone, with no empty parentheses.
QString Fone(const QString &ddd, const QString &numero)
{
    if (numero.trimmed().isEmpty())
        return QString();
    return ddd.trimmed().isEmpty()
               ? numero.trimmed()
               : QLatin1Char('(') + ddd.trimmed() + QStringLiteral(") ") + numero.trimmed();
}

// An empty value and the placeholder "*" skip the formatter and come back as they are, since
// neither has digits to punctuate.
QString Documento(const QString &documento)
{
    const QString d = documento.trimmed();
    return d.isEmpty() || d == QLatin1String("*") ? d : FormataCPFCNPJ(d);
}

// The comparison is exact and in capitals. Any other content, blank included, gives an empty text,
// and the client sheet then leaves the field out.
QString SimNao(const QString &valor)
{
    if (valor == QLatin1String("S"))
        return QStringLiteral("Sim");
    if (valor == QLatin1String("N"))
        return QStringLiteral("Não");
    return QString();
}

// The codes of a list after its leading "0", in the order sent, each once.
QList<qint64> CodigosPedidos(const TParametrosRelatorio &p, const QString &nome)
{
    // The order matters to the caller, which uses the index in this list as the position of each
    // title. For example 0, 7, 3, 7 becomes 7, 3, so 7 has position 0 and 3 has position 1.
    QList<qint64> codigos;
    for (qint64 c : p.Inteiros(nome))
        if (c > 0 && !codigos.contains(c))
            codigos << c;
    return codigos;
}

// The refusal naming what a request asked for and was not found.
void RecusaAusentes(const QStringList &pedidos, const QSet<QString> &achados,
                    const QString &mensagem)
{
    // One absent item refuses the whole request, so a user does not receive fewer documents than
    // were marked without notice. The message lists the absent ones in the order asked; both
    // arguments must write their keys the same way, since they are compared as text.
    QStringList faltam;
    for (const QString &c : pedidos)
        if (!achados.contains(c))
            faltam << c;
    if (!faltam.isEmpty())
        throw Exception(mensagem + faltam.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

// The text and the bound values come from the same TConsultaRelatorio, so markers and positions
// agree. Call it after the last condition is added: a later one would not reach the open query.
std::unique_ptr<TQuery> Abre(const TConsultaRelatorio &consulta, const QString &ordem)
{
    return AbreConsultaSQL(consulta.Sql(ordem), VarArrayOf(consulta.Valores()));
}

// ---------------------------------------------------------------- the documents' data

struct TCampoDocumento
{
    // Section and label together identify a field, because labels such as "Nome" or "CEP" repeat
    // from one section to another.
    QString Secao;
    QString Rotulo;
    QString Valor;
};

// A grid of text inside a document. The cells of a row follow the order of Colunas, and a row
// shorter than its columns is read as having empty cells at the end by the workbook and by the
// client sheet.
struct TTabelaDocumento
{
    QString Titulo;
    QList<TReportColumn> Colunas; // X relative to the left margin
    QList<QStringList> Linhas;
};

// One document of a request (a note, a letter, a sheet, an occurrence): its fields in the order
// the page shows them, by section, and its tables. The pages are drawn from it and the workbook
// lists it, so both always carry the same values.
struct TDadosDocumento
{
    // Also fills the workbook's first column, where it tells the documents of one request apart,
    // so it carries a number or a name and not just the kind of document.
    QString Titulo;
    QList<TCampoDocumento> Campos;
    QList<TTabelaDocumento> Tabelas;

    // Stays in force for every Poe() that follows, until the next call. PoeEmpresa changes it too,
    // so a reader names its own section after calling that.
    void Secao(const QString &secao) { secao_ = secao; }
    void Poe(const QString &rotulo, const QString &valor)
    {
        // An empty value is stored as well: the workbook lists the field with nothing in it, and
        // each drawing decides whether to skip it.
        Campos << TCampoDocumento{secao_, rotulo, valor.trimmed()};
    }
    // The field of the section (the first of that label when the section is empty).
    QString Valor(const QString &rotulo, const QString &secao = QString()) const
    {
        // The first match wins, and an unknown label returns an empty text instead of failing.
        // Pass the section when a label repeats: in a promissory note "CNPJ/CPF" without one would
        // give the payee's number, since that section is filled first.
        for (const TCampoDocumento &c : Campos)
            if (c.Rotulo == rotulo && (secao.isEmpty() || c.Secao == secao))
                return c.Valor;
        return QString();
    }

private:
    QString secao_;
};

// Named once because three places must agree on it: PoeEmpresa writes it, Timbre reads it, and
// LinhasFicha skips it so that the letterhead is not repeated in the body of the sheet.
const QString SecaoEmpresa = QStringLiteral("Empresa");

// The company's letterhead fields, in the section "Empresa".
void PoeEmpresa(TDadosDocumento &d, const Variant &empresa)
{
    // The city comes through a left join, so a company without one still returns its row and
    // merely has an empty "Município".
    const auto q = AbreConsultaSQL(
        QStringLiteral("select p.pardes, p.parcnpjcpf, p.parierg, p.parrua, p.parnro, p.parbai, "
                       "p.parcep, p.pardddfone, p.parfone, m.mundes, m.munufsigla from par p "
                       "left join mun m on m.muncod = p.parmuncod where p.parcod = :0"),
        empresa);
    const auto t = [&q](const char *c) {
        return q->FieldByName(QString::fromLatin1(c)).AsString();
    };
    // This section is still the current one on return. A caller that adds fields without setting
    // its own would file them under the company, where the client sheet does not print them.
    d.Secao(SecaoEmpresa);
    d.Poe(QStringLiteral("Razão Social"), t("pardes"));
    d.Poe(QStringLiteral("CNPJ"), Documento(t("parcnpjcpf")));
    d.Poe(QStringLiteral("Inscr.Estadual"), t("parierg"));
    d.Poe(QStringLiteral("Endereço"),
          Junta({Junta({t("parrua"), t("parnro")}, QStringLiteral(", ")), t("parbai")},
                QStringLiteral(" - ")));
    d.Poe(QStringLiteral("Município"),
          Junta({t("mundes"), t("munufsigla")}, QStringLiteral(" - ")));
    d.Poe(QStringLiteral("CEP"), t("parcep"));
    d.Poe(QStringLiteral("Fone"), Fone(t("pardddfone"), t("parfone")));
    // Where the company's documents are dated.
    const QString hoje = DataLonga(DataHoraServidor().date());
    // The city goes before the date, as in "CIDADE, 17 de dezembro de 2026". Without a city the
    // date stands alone, not after a loose comma. The letter prints this field as its dateline.
    d.Poe(QStringLiteral("Local e data"),
          t("mundes").trimmed().isEmpty() ? hoje
                                          : t("mundes").trimmed() + QStringLiteral(", ") + hoje);
}

// The letterhead between x1 and x2 from y; y moves below its rule.
void Timbre(TReportCanvas &c, double &y, const TDadosDocumento &d, double x1 = Margem,
            double x2 = Direita)
{
    // The labels have accents, so they are decoded as UTF-8; as Latin-1, "Razão Social" would not
    // match the stored label. The column names elsewhere are plain ASCII, where fromLatin1 is
    // enough.
    const auto e = [&d](const char *rotulo) {
        return d.Valor(QString::fromUtf8(rotulo), SecaoEmpresa);
    };
    // Three lines of text and a rule, advancing y as it goes so that the caller carries on from
    // the new y. It leaves the font at 8 points and the pen at 0.02, so callers set their own font
    // before printing more.
    c.SetFont(Fonte, 11, true);
    c.PrintText(x1, y, e("Razão Social"), TTextAlign::Left, x2 - x1);
    y += c.LineHeight();
    c.SetFont(Fonte, 8);
    // Each caption is joined to its value before Junta sees it, so a missing number takes its
    // caption with it and no bare "I.E.:" is printed.
    c.PrintLeft(
        x1, y,
        Junta({e("CNPJ").isEmpty() ? QString() : QStringLiteral("CNPJ: ") + e("CNPJ"),
               e("Inscr.Estadual").isEmpty() ? QString()
                                             : QStringLiteral("I.E.: ") + e("Inscr.Estadual")},
              QStringLiteral("   ")));
    y += c.LineHeight();
    // Given a width because the address line can be long: it has to stay between x1 and x2, which
    // the occurrence narrows to keep a corner free.
    c.PrintText(x1, y,
                Junta({e("Endereço"), e("Município"),
                       e("CEP").isEmpty() ? QString() : QStringLiteral("CEP ") + e("CEP"),
                       e("Fone").isEmpty() ? QString() : QStringLiteral("Fone ") + e("Fone")},
                      QStringLiteral(" - ")),
                TTextAlign::Left, x2 - x1);
    y += c.LineHeight() + 0.1;
    c.SetPen(0.02);
    c.Line(x1, y, x2, y);
    y += 0.2;
}

// ---------------------------------------------------------------- the report

using TLeituraDocumentos = std::function<QList<TDadosDocumento>(const TParametrosRelatorio &)>;
using TDesenhoDocumentos = std::function<void(TReportCanvas &, const QList<TDadosDocumento> &)>;

// Joins a reader and a drawing into one report. The drawing receives the documents and not the
// request, so whatever a page needs must be put there by the reader. The object keeps nothing
// between calls: pages and workbook each validate and read afresh, and the two share the reader,
// not a stored result.
class TRelatorioDocumento : public TRelatorioPrograma
{
public:
    TRelatorioDocumento(QString titulo, TLeituraDocumentos leitura, TDesenhoDocumentos desenho)
        : titulo_(std::move(titulo)), leitura_(std::move(leitura)), desenho_(std::move(desenho))
    {
    }

    TReportDocument Documento(const TParametrosRelatorio &parametros) const override
    {
        // Comes before the reader, so a request it refuses stops here and no query is run for it.
        parametros.Verifica();
        const QList<TDadosDocumento> dados = leitura_(parametros);
        TReportCanvas canvas;
        // The unit is set before the margins and before any drawing, because the margins and all
        // the coordinates in this code are centimetres.
        canvas.SetUnits(TReportUnits::Centimetre);
        canvas.SetPageSize(QPageSize(QPageSize::A4));
        canvas.SetMargins(Margem, Margem, Margem, Margem);
        canvas.SetTitle(titulo_);
        canvas.SetFont(Fonte, 9);
        desenho_(canvas, dados);
        return canvas.Document();
    }

    // One row per field: the document, the section, the table row's number (tables only), the
    // field's label and its value as printed.
    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override
    {
        // No canvas is created on this path: the values come straight from the reader, so a change
        // in page layout does not alter the workbook.
        parametros.Verifica();
        const QList<TDadosDocumento> dados = leitura_(parametros);
        TMemTable tabela;
        tabela.AddField(QStringLiteral("documento"), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Documento"));
        tabela.AddField(QStringLiteral("secao"), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Seção"));
        tabela.AddField(QStringLiteral("item"), ftInteger).SetDisplayLabel(QStringLiteral("Item"));
        tabela.AddField(QStringLiteral("campo"), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Campo"));
        // A memo and not a 254-character string like the columns beside it, because values include
        // free text such as a client's notes or an occurrence's remarks.
        tabela.AddField(QStringLiteral("valor"), ftMemo).SetDisplayLabel(QStringLiteral("Valor"));
        tabela.Open();
        const auto linha = [&tabela](const QString &documento, const QString &secao, int item,
                                     const QString &campo, const QString &valor) {
            tabela.Append();
            tabela.FieldByName(QStringLiteral("documento")).SetAsString(documento);
            tabela.FieldByName(QStringLiteral("secao")).SetAsString(secao);
            // Zero marks a plain field and leaves the column null. Table rows count from 1, so the
            // cells of one row can be put together again by their shared number.
            if (item > 0)
                tabela.FieldByName(QStringLiteral("item")).SetAsInteger(item);
            tabela.FieldByName(QStringLiteral("campo")).SetAsString(campo);
            tabela.FieldByName(QStringLiteral("valor")).SetAsString(valor);
            tabela.Post();
        };
        // Fields first, then tables, each cell on a row of its own: a table of 2 titles and 8
        // columns adds 16 rows, eight with item 1 and eight with item 2. A table without rows adds
        // nothing here, although the client sheet prints "Nenhum." for it.
        for (const TDadosDocumento &d : dados) {
            for (const TCampoDocumento &c : d.Campos)
                linha(d.Titulo, c.Secao, 0, c.Rotulo, c.Valor);
            for (const TTabelaDocumento &t : d.Tabelas)
                for (qsizetype i = 0; i < t.Linhas.size(); ++i)
                    for (qsizetype j = 0; j < t.Colunas.size(); ++j)
                        linha(d.Titulo, t.Titulo, int(i + 1), t.Colunas.at(j).Title,
                              t.Linhas.at(i).value(j));
        }
        TOpcoesPlanilha opcoes;
        opcoes.Numeros = true;
        GravaPlanilhaExportacao(tabela, arquivo, opcoes);
    }

private:
    QString titulo_;
    TLeituraDocumentos leitura_;
    TDesenhoDocumentos desenho_;
};

// Runs a band report whose rows are whole blocks drawn by `bloco` (a note, a copy), `porPagina`
// of them on a page, each `altura` high.
void DesenhaBlocos(TReportCanvas &canvas, int quantos, int porPagina, double altura,
                   const std::function<void(TReportCanvas &, int, double)> &bloco)
{
    // The band report supplies the paging and the blocks supply the drawing. `altura` times
    // `porPagina` has to fit the 27.7 cm between the top and bottom margins of an A4 page; both
    // callers use 27.6.
    TBandReport banda(canvas);
    banda.RowHeight = altura;
    banda.MaxRowsPerPage = porPagina;
    // Shared by reference with NextRow, which moves it on. With no blocks the first call already
    // returns false and no block is drawn.
    int proximo = 0;
    banda.NextRow = [&](QStringList &celulas) {
        if (proximo >= quantos)
            return false;
        // A band row is a list of texts, so the block's index travels as the only cell and DrawRow
        // turns it back into a number.
        celulas = {QString::number(proximo++)};
        return true;
    };
    banda.DrawRow = [&](TReportCanvas &c, const QStringList &celulas, double y) {
        bloco(c, celulas.at(0).toInt(), y);
        return true;
    };
    // Has to run before the return, since the callbacks hold references to `proximo`, `bloco` and
    // the other locals.
    banda.Execute();
}

// A label in bold and its value after it, cut at x2.
void Rotulo(TReportCanvas &c, double x, double y, double largura, const QString &rotulo,
            const QString &valor, double x2)
{
    // The value starts at x + largura whatever the length of the label, which keeps a column of
    // values aligned. With x = 1.3, a label width of 2.4 and x2 = 19.7, the value starts at 3.7
    // and has 16 cm. Bold is off on return.
    c.SetBold(true);
    c.PrintText(x, y, rotulo, TTextAlign::Left, largura);
    c.SetBold(false);
    c.PrintText(x + largura, y, valor, TTextAlign::Left, x2 - x - largura);
}

// ---------------------------------------------------------------- ov_promissoria

QList<TDadosDocumento> LePromissorias(const TParametrosRelatorio &p)
{
    // Upper-cased first, so "a" is accepted as "A". An empty value is valid too; anything else is
    // refused with the text exactly as it was sent.
    const QString situacao = p.Texto(QStringLiteral("P_STA")).toUpper();
    if (!situacao.isEmpty() && situacao != QLatin1String("A") && situacao != QLatin1String("E"))
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                        QStringLiteral(": P_STA=") + p.Bruto(QStringLiteral("P_STA")) +
                        QLatin1Char('.'));
    // What was marked: the codes and, when the request sends "P_PARCELA" (the instalment of
    // each code, in the same order), the marked instalments only, not every open instalment of
    // an account of which one was marked.
    const QList<qint64> todosCodigos = p.Inteiros(QStringLiteral("P_CODIGO"));
    // Instalments pair with codes by position, so both lists are kept whole here, leading zero
    // included. Passing the codes through CodigosPedidos would remove entries and shift every
    // later pair.
    const bool porParcela = p.Presente(QStringLiteral("P_PARCELA"));
    const QList<qint64> todasParcelas = p.Inteiros(QStringLiteral("P_PARCELA"));
    // With different lengths an instalment would be matched to the wrong account or read past the
    // end of its list, so the request is refused before any pairing.
    if (porParcela && todasParcelas.size() != todosCodigos.size())
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                        QStringLiteral(": P_PARCELA=") + p.Bruto(QStringLiteral("P_PARCELA")) +
                        QLatin1Char('.'));
    // One key serves three uses: dropping duplicates, matching the rows read, and naming what is
    // absent. It reads "1520 (parcela 2)" by instalment and "1520" by account; in the second form
    // all the instalments of the account share it.
    const auto chave = [porParcela](qint64 codigo, qint64 parcela) {
        return porParcela ? QStringLiteral("%1 (parcela %2)").arg(codigo).arg(parcela)
                          : QString::number(codigo);
    };
    QStringList pedidos;
    QList<qint64> codigos;
    // For codes 0, 15, 15, 15 with instalments 0, 1, 2, 1 the result is "15 (parcela 1)" and "15
    // (parcela 2)": the zero and the repeated pair go. `codigos` then holds 15 twice, which does
    // no harm because it is used only when there are no instalments.
    for (qsizetype i = 0; i < todosCodigos.size(); ++i) {
        const qint64 codigo = todosCodigos.at(i);
        const qint64 parcela = porParcela ? todasParcelas.at(i) : 0;
        if (codigo <= 0 || pedidos.contains(chave(codigo, parcela)))
            continue;
        pedidos << chave(codigo, parcela);
        codigos << codigo;
    }
    // A list with nothing but its leading zero ends here. It also guarantees the filter below at
    // least one pair or code, so its parentheses are not left empty.
    if (pedidos.isEmpty())
        throw Exception(QStringLiteral("Nenhum título informado para a nota promissória."));

    // The screen's own rows: the open instalments of the accounts ("A") or the open documents
    // ("E") it listed, with the company that receives.
    TConsultaRelatorio c(
        QStringLiteral("select n.codigo, n.parcela, n.nfnum, n.dtvenc, n.valor, n.clicod, "
                       "n.clides, n.clifan, n.clicnpj, n.cliruacob, n.clibaicob, n.climundes, "
                       "n.cliuf, n.rcacod, n.rcafan, e.pardes as empdes, e.parcnpjcpf as "
                       "empcnpj, m.mundes as empmun, m.munufsigla as empuf from (") +
        TFormImprPromissoria::SQLPromissorias() +
        QStringLiteral(") n left join par e on e.parcod = n.empcod left join mun m on m.muncod "
                       "= e.parmuncod"));
    c.Igual(QStringLiteral("n.sta"), situacao);
    if (porParcela) {
        QStringList pares;
        // Goes through the raw lists with the same test for zero as above. A repeated pair adds an
        // equal branch to the OR, which does not repeat any row.
        for (qsizetype i = 0; i < todosCodigos.size(); ++i) {
            if (todosCodigos.at(i) <= 0)
                continue;
            // The markers in the order they appear in the text.
            const QString codigo = c.Valor(todosCodigos.at(i));
            // Each marker is taken in a statement of its own because C++ does not fix the order in
            // which the arguments of one call are evaluated, and the values are bound by position.
            const QString parcela = c.Valor(todasParcelas.at(i));
            pares << QStringLiteral("(n.codigo = %1 and n.parcela = %2)").arg(codigo, parcela);
        }
        // The outer parentheses keep the alternatives together: AND binds tighter than OR, so
        // without them another condition of the query would apply to one pair and not to the rest.
        c.Condicao(QLatin1Char('(') + pares.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    } else {
        // Without instalments, every open row of each marked account is taken, which can give
        // several notes for one code.
        c.Em(QStringLiteral("n.codigo"), codigos);
    }
    // This order survives the later sort among notes that share a key, so the instalments of one
    // account come out by due date.
    const auto q = Abre(c, QStringLiteral("n.dtvenc, n.parcela"));

    // Obtained once, before the loop, so that all the notes of a request carry the same place and
    // date.
    const QString localData = DataExtensoEmpresaRave();
    QList<QPair<qsizetype, TDadosDocumento>> notas;
    QSet<QString> achados;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto t = [&q](const char *campo) {
            return q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        };
        // Must go through the same `chave` as the request. Without "P_PARCELA" the instalment
        // passed here is ignored.
        const QString pedido = chave(q->FieldByName(QStringLiteral("codigo")).AsInteger(),
                                     q->FieldByName(QStringLiteral("parcela")).AsInteger());
        achados.insert(pedido);
        const QDate vencimento = q->FieldByName(QStringLiteral("dtvenc")).AsDateTime().date();
        const double valor = q->FieldByName(QStringLiteral("valor")).AsFloat();
        TDadosDocumento n;
        n.Titulo = QStringLiteral("Nota Promissória ") + t("nfnum");
        n.Secao(QStringLiteral("Nota"));
        n.Poe(QStringLiteral("Número"), t("nfnum"));
        n.Poe(QStringLiteral("Vencimento"), vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        n.Poe(QStringLiteral("Valor"), Dinheiro(valor));
        // The words go into the promise and the figures into the header. Both are made from the
        // same `vencimento` and `valor`, so the two forms on a note come from one source.
        n.Poe(QStringLiteral("Vencimento por extenso"), DataPorExtenso(vencimento));
        n.Poe(QStringLiteral("Valor por extenso"), ValorPorExtenso(true, valor));
        n.Poe(QStringLiteral("Vendedor"), CodigoNome(t("rcacod"), t("rcafan")));
        // The company that receives is the payee; the client, in the next section, is the issuer
        // who signs. Both have "Nome" and "CNPJ/CPF", so the drawing must say which section it
        // wants.
        n.Secao(QStringLiteral("Beneficiário"));
        n.Poe(QStringLiteral("Nome"), t("empdes"));
        n.Poe(QStringLiteral("CNPJ/CPF"), Documento(t("empcnpj")));
        n.Poe(QStringLiteral("Pagável em"),
              Junta({t("empmun"), t("empuf")}, QStringLiteral(" - ")));
        n.Secao(QStringLiteral("Emitente"));
        n.Poe(QStringLiteral("Nome"), t("clides"));
        n.Poe(QStringLiteral("CNPJ/CPF"), Documento(t("clicnpj")));
        n.Poe(QStringLiteral("Fantasia"), t("clifan"));
        n.Poe(QStringLiteral("Endereço"),
              Junta({t("cliruacob"), t("clibaicob"),
                     Junta({t("climundes"), t("cliuf")}, QStringLiteral(" - "))},
                    QStringLiteral(", ")));
        n.Poe(QStringLiteral("Local e data"), localData);
        // The note is stored with the position of its key among those marked, since the query
        // returned the rows by due date and not in that order.
        notas << qMakePair(pedidos.indexOf(pedido), n);
    }
    // Checked after the loop, when all the rows are known. It also catches a title that was open
    // when the screen listed it and has since left the open rows.
    RecusaAusentes(pedidos, achados,
                   QStringLiteral("Título não encontrado ou não mais em aberto: "));
    // The notes in the order the codes were marked.
    std::stable_sort(notas.begin(), notas.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // The sort is stable, so equal positions keep the query's order: with codes 8 and 3 marked,
    // and 8 having two open instalments, the notes are 8/1, 8/2 and then those of 3.
    QList<TDadosDocumento> dados;
    for (const auto &n : notas)
        dados << n.second;
    return dados;
}

// Everything is placed at a fixed distance from the top of the block, y, so the same code draws
// the first, second or third note of a page. Text that grows does not push what is below it.
void DesenhaPromissoria(TReportCanvas &c, const TDadosDocumento &n, double y)
{
    const auto v = [&n](const char *rotulo, const char *secao) {
        return n.Valor(QString::fromUtf8(rotulo), QString::fromUtf8(secao));
    };
    // The frame is 8.7 cm high inside a block of 9.2, which leaves half a centimetre between notes
    // to cut along.
    constexpr double altura = 8.7;
    // Text stays 0.3 cm inside the frame, from 1.3 to 19.7, a width of 18.4.
    const double x1 = Margem + 0.3, x2 = Direita - 0.3;
    c.SetPen(0.03);
    c.Rectangle(Margem, y, Direita - Margem, altura);

    c.SetFont(Fonte, 14, true);
    c.PrintLeft(x1, y + 0.3, QStringLiteral("NOTA PROMISSÓRIA"));
    c.SetFont(Fonte, 10, true);
    c.PrintLeft(x1 + 7.5, y + 0.4, QStringLiteral("Nº ") + v("Número", "Nota"));
    c.PrintRight(x2, y + 0.4, QStringLiteral("Vencimento: ") + v("Vencimento", "Nota"));

    c.SetFont(Fonte, 9);
    c.PrintLeft(x1, y + 1.35, QStringLiteral("Vendedor: ") + v("Vendedor", "Nota"));
    // A box for the amount, from X 14.5 to 19.7. The figure is right-aligned 0.2 cm inside it, so
    // longer amounts grow to the left.
    c.Rectangle(x2 - 5.2, y + 1.1, 5.2, 0.8);
    c.SetFont(Fonte, 12, true);
    c.PrintRight(x2 - 0.2, y + 1.25, QStringLiteral("R$ ") + v("Valor", "Nota"));
    c.Line(Margem, y + 2.2, Direita, y + 2.2);

    c.SetFont(Fonte, 9.5);
    // The promise as one paragraph, wrapped inside the frame.
    const QString promessa =
        QStringLiteral("Ao(s) ") + v("Vencimento por extenso", "Nota") +
        QStringLiteral(", pagarei por esta única via de NOTA PROMISSÓRIA a ") +
        v("Nome", "Beneficiário") + QStringLiteral(", CNPJ/CPF ") + v("CNPJ/CPF", "Beneficiário") +
        QStringLiteral(", ou à sua ordem, a quantia de ") + v("Valor por extenso", "Nota") +
        QStringLiteral(" em moeda corrente deste país.");
    // The paragraph has the space from y + 2.5 to y + 4.9, just above the rule at y + 5.0. A
    // longer wording has to fit there, or all the offsets below must move with the rule.
    c.PrintBox(x1, y + 2.5, x2 - x1, 2.4, promessa);
    c.Line(Margem, y + 5.0, Direita, y + 5.0);

    c.SetFont(Fonte, 9);
    Rotulo(c, x1, y + 5.2, 2.4, QStringLiteral("Pagável em:"), v("Pagável em", "Beneficiário"), x2);
    // The name is cut at x2 - 6.5 = 13.2 because the CPF/CNPJ label starts on the same line at x2
    // - 6.3 = 13.4.
    Rotulo(c, x1, y + 5.7, 2.4, QStringLiteral("Emitente:"), v("Nome", "Emitente"), x2 - 6.5);
    Rotulo(c, x2 - 6.3, y + 5.7, 2.0, QStringLiteral("CPF/CNPJ:"), v("CNPJ/CPF", "Emitente"), x2);
    Rotulo(c, x1, y + 6.2, 2.4, QStringLiteral("Fantasia:"), v("Fantasia", "Emitente"), x2);
    Rotulo(c, x1, y + 6.7, 2.4, QStringLiteral("Endereço:"), v("Endereço", "Emitente"), x2);

    // The width of 10.5 ends the text at 11.8, short of the signature line, which starts at 12.2
    // on nearly the same height.
    c.PrintText(x1, y + 7.7, v("Local e data", "Emitente"), TTextAlign::Left, 10.5);
    c.Line(x2 - 7.5, y + 7.9, x2, y + 7.9);
    c.SetFont(Fonte, 7);
    // Centred under the signature line: half of its 7.5 cm is 3.75.
    c.PrintCenter(x2 - 3.75, y + 8.0, QStringLiteral("Assinatura do emitente"));
}

// Three blocks of 9.2 take 27.6 of the 27.7 cm available, so a taller note would mean two to a
// page.
void DesenhaPromissorias(TReportCanvas &canvas, const QList<TDadosDocumento> &notas)
{
    // Three notes a page, each cut along its frame.
    DesenhaBlocos(canvas, int(notas.size()), 3, 9.2, [&notas](TReportCanvas &c, int i, double y) {
        DesenhaPromissoria(c, notas.at(i), y);
    });
}

// ---------------------------------------------------------------- ov_carta_protesto

const QString SecaoCarta = QStringLiteral("Carta");

// Groups the marked titles into letters in two passes. The first reads the rows, opens a letter
// for each new group and sets the titles aside; the second puts the titles in the marked order,
// hands them to their letters and adds up the totals.
QList<TDadosDocumento> LeCartasProtesto(const TParametrosRelatorio &p)
{
    const QList<qint64> codigos = CodigosPedidos(p, QStringLiteral("P_DOCCOD"));
    if (codigos.isEmpty())
        throw Exception(QStringLiteral("Nenhum título informado para a carta de protesto."));
    // The "nf" column joins invoice and instalment: 4521 with instalment 2 gives "4521-2", and
    // with a blank one just "4521". The parties, cities and portfolio are left joins, so a title
    // is not lost for want of one of them.
    TConsultaRelatorio c(QStringLiteral(
        "select d.doccod, d.docempparcod, d.docdevparcod, d.docnum, case when "
        "trim(coalesce(d.docparc, '')) <> '' then d.doc_notafiscal || '-' || d.docparc else "
        "d.doc_notafiscal end as nf, d.docdemi, d.docdvenc, d.docv, d.doc_valor_protesto, "
        "d.doc_orgao_protesto, d.docprotestodt, ca.cart_descricao, p.pardes, p.parcnpjcpf, "
        "p.parrua, p.parnro, p.parbai, p.parcep, pm.mundes, pm.munufsigla, cli.cliruacob, "
        "cli.clinrocob, cli.clibaicob, cli.clicepcob, cm.mundes as mundescob, cm.munufsigla as "
        "ufcob\n"
        "from doc d left join par p on p.parcod = d.docdevparcod left join mun pm on pm.muncod "
        "= p.parmuncod left join cli on cli.cliparcod = d.docdevparcod left join mun cm on "
        "cm.muncod = cli.climuncodcob left join carteiras ca on ca.cart_codigo = "
        "d.doc_cart_codigo"));
    // Protested receivables only: the letter presents titles already sent to protest.
    c.Condicao(QStringLiteral("d.doctipo in ('CRC','CRO') and d.docsta <> 'EX' and "
                              "d.docprotestodt is not null"));
    c.Em(QStringLiteral("d.doccod"), codigos);
    const auto q = Abre(c, QStringLiteral("d.docdvenc, d.docnum"));

    // One row read, before it goes to its letter. The amounts are kept as numbers beside their
    // printed cells so that the totals are added from the values and not parsed back from
    // formatted text.
    struct TTitulo
    {
        qsizetype Posicao;
        QString Chave;
        QStringList Celulas;
        double Valor, Protesto;
    };
    // The titles wait here because the rows come by due date. The hash of letters has no useful
    // order of its own, which is why `ordem` is built later.
    QList<TTitulo> titulos;
    QHash<QString, TDadosDocumento> cartas;
    QSet<QString> achados;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto t = [&q](const char *campo) {
            return q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        };
        const qint64 codigo = q->FieldByName(QStringLiteral("doccod")).AsInteger();
        achados.insert(QString::number(codigo));
        // One letter per company, protest office and debtor.
        const QString chave = t("docempparcod") + QLatin1Char('|') +
                              t("doc_orgao_protesto").toUpper() + QLatin1Char('|') +
                              t("docdevparcod");
        // The first row of a group fills the letter's heading. The key has the protest office in
        // capitals, so two spellings that differ in case share a letter, while the page shows the
        // spelling of the row read first.
        if (!cartas.contains(chave)) {
            TDadosDocumento d;
            d.Titulo = QStringLiteral("Carta de Protesto - ") + t("pardes");
            // Uses the company of the title, not that of the session, since one request can hold
            // titles of several. It runs once per letter, not once per title, and before the
            // section is set because it changes the current one.
            PoeEmpresa(d, q->FieldByName(QStringLiteral("docempparcod")).Value());
            d.Secao(SecaoCarta);
            d.Poe(QStringLiteral("Órgão de protesto"), t("doc_orgao_protesto"));
            d.Poe(QStringLiteral("Devedor"), CodigoNome(t("docdevparcod"), t("pardes")));
            d.Poe(QStringLiteral("CNPJ/CPF"), Documento(t("parcnpjcpf")));
            // The billing address, else the party's.
            const bool cobranca = !t("cliruacob").isEmpty();
            // The billing street alone decides, and address, city and postal code then all come
            // from the same side. Choosing each separately could mix the street of one address
            // with the city of another.
            d.Poe(QStringLiteral("Endereço"),
                  cobranca ? Junta({Junta({t("cliruacob"), t("clinrocob")}, QStringLiteral(", ")),
                                    t("clibaicob")},
                                   QStringLiteral(" - "))
                           : Junta({Junta({t("parrua"), t("parnro")}, QStringLiteral(", ")),
                                    t("parbai")},
                                   QStringLiteral(" - ")));
            d.Poe(QStringLiteral("Município"),
                  cobranca ? Junta({t("mundescob"), t("ufcob")}, QStringLiteral(" - "))
                           : Junta({t("mundes"), t("munufsigla")}, QStringLiteral(" - ")));
            d.Poe(QStringLiteral("CEP"), cobranca ? t("clicepcob") : t("parcep"));
            TTabelaDocumento tabela;
            tabela.Titulo = QStringLiteral("Títulos");
            // Positions are relative to the left margin and total 19 cm. The cells below follow
            // this order, and DesenhaCarta takes columns 4 and 5 as the two amounts to total, so
            // moving a column means changing all three places.
            tabela.Colunas = {{QStringLiteral("Documento"), 0, 2.6},
                              {QStringLiteral("NF"), 2.7, 2.0},
                              {QStringLiteral("Emissão"), 4.8, 1.8},
                              {QStringLiteral("Vencimento"), 6.7, 1.9},
                              {QStringLiteral("Valor"), 8.7, 2.2, TTextAlign::Right},
                              {QStringLiteral("Vl.Protesto"), 11.0, 2.2, TTextAlign::Right},
                              {QStringLiteral("Dt.Protesto"), 13.4, 1.9},
                              {QStringLiteral("Carteira"), 15.4, 3.6}};
            d.Tabelas << tabela;
            // Stored with its table still empty; the rows enter after the titles are sorted.
            cartas.insert(chave, d);
        }
        const double valor = q->FieldByName(QStringLiteral("docv")).AsFloat();
        const double protesto = q->FieldByName(QStringLiteral("doc_valor_protesto")).AsFloat();
        titulos << TTitulo{
            codigos.indexOf(codigo),
            chave,
            {t("docnum"), t("nf"), DataCurta(q->FieldByName(QStringLiteral("docdemi"))),
             DataCurta(q->FieldByName(QStringLiteral("docdvenc"))), Dinheiro(valor),
             Dinheiro(protesto), DataCurta(q->FieldByName(QStringLiteral("docprotestodt"))),
             t("cart_descricao")},
            valor,
            protesto};
    }
    // Written as text because RecusaAusentes compares text. A title that exists but was filtered
    // out as not protested has no row either, so it is named in the same message.
    QStringList pedidos;
    for (qint64 c : codigos)
        pedidos << QString::number(c);
    RecusaAusentes(pedidos, achados, QStringLiteral("Título não encontrado ou não protestado: "));

    // The titles in the order they were marked; the letters in the order of their first title.
    std::stable_sort(titulos.begin(), titulos.end(),
                     [](const TTitulo &a, const TTitulo &b) { return a.Posicao < b.Posicao; });
    // If titles 5, 9 and 6 were marked, and 5 and 6 belong to group A and 9 to group B, the order
    // is A, B: the first letter has 5 and 6, the second has 9.
    QStringList ordem;
    QHash<QString, QPair<double, double>> totais;
    for (const TTitulo &t : titulos) {
        if (!ordem.contains(t.Chave))
            ordem << t.Chave;
        // The index operator gives the stored letter itself, so the row is added in place. The key
        // is certain to exist, because each title was read in the same pass that created its
        // letter.
        cartas[t.Chave].Tabelas.first().Linhas << t.Celulas;
        // An absent key starts as a pair of zeros, so the first title of a group needs no special
        // case.
        totais[t.Chave].first += t.Valor;
        totais[t.Chave].second += t.Protesto;
    }
    QList<TDadosDocumento> dados;
    for (const QString &chave : ordem) {
        TDadosDocumento d = cartas.value(chave);
        d.Secao(SecaoCarta);
        // Added last, once the table is complete; counting or totalling while reading would give a
        // partial figure. In the workbook they follow the letter's other fields.
        d.Poe(QStringLiteral("Quantidade de títulos"),
              QString::number(d.Tabelas.first().Linhas.size()));
        d.Poe(QStringLiteral("Total dos títulos"), Dinheiro(totais.value(chave).first));
        d.Poe(QStringLiteral("Total a protestar"), Dinheiro(totais.value(chave).second));
        dados << d;
    }
    return dados;
}

// Draws one letter as a band report: the letter's text is the heading of the first page, the
// titles are the rows, and the totals and signature are the summary. A long list can therefore run
// over several pages with a shorter heading on the later ones.
void DesenhaCarta(TReportCanvas &canvas, const TDadosDocumento &carta)
{
    // The section is needed here: "Endereço", "Município" and "CEP" also exist for the company,
    // whose fields were added first, so a search by label alone would print the sender's address
    // as the debtor's.
    const auto v = [&carta](const char *rotulo) {
        return carta.Valor(QString::fromUtf8(rotulo), SecaoCarta);
    };
    const TTabelaDocumento &tabela = carta.Tabelas.first();
    TBandReport banda(canvas);
    // Each column is copied so that the left margin can be added to its X; the document's own
    // table keeps its relative positions.
    for (TReportColumn coluna : tabela.Colunas) {
        coluna.X += Margem;
        banda.Columns << coluna;
    }
    // The font is set on the canvas first and then read back, so the rows and the headings start
    // from the same face and size and differ in weight alone.
    canvas.SetFont(Fonte, 8.5);
    banda.DetailFont = canvas.Font();
    banda.HeadingFont = canvas.Font();
    banda.HeadingFont.setBold(true);
    banda.HeadingSpacing = 0.1;
    // The heading callback runs for each page and uses this flag, held by reference, to tell the
    // opening page from a continuation.
    bool primeira = true;
    banda.PageHeader = [&](TReportCanvas &c, double &y) {
        Timbre(c, y, carta);
        // Later pages repeat the letterhead and the debtor's name, so a loose sheet can still be
        // matched to its letter, and skip the text of the letter.
        if (!primeira) {
            c.SetFont(Fonte, 9, true);
            c.PrintLeft(Margem, y,
                        QStringLiteral("Carta de protesto (continuação) - ") + v("Devedor"));
            y += c.LineHeight() + 0.3;
            c.SetFont(Fonte, 8.5);
            return;
        }
        primeira = false;
        c.SetFont(Fonte, 10);
        y += 0.4;
        c.PrintRight(Direita, y, carta.Valor(QStringLiteral("Local e data"), SecaoEmpresa) + u'.');
        y += 1.2;
        c.PrintLeft(Margem, y, QStringLiteral("Ao"));
        y += c.LineHeight();
        c.SetBold(true);
        // Without a protest office on the titles the letter is addressed to a generic registry
        // instead of leaving the addressee blank.
        c.PrintText(Margem, y,
                    v("Órgão de protesto").isEmpty()
                        ? QStringLiteral("Tabelionato de Protesto de Títulos")
                        : v("Órgão de protesto"),
                    TTextAlign::Left, Direita - Margem);
        c.SetBold(false);
        y += c.LineHeight() + 0.6;
        c.SetBold(true);
        c.PrintLeft(Margem, y, QStringLiteral("Ref.: Protesto de títulos"));
        c.SetBold(false);
        y += c.LineHeight() + 0.5;
        c.PrintLeft(Margem, y, QStringLiteral("Prezados Senhores,"));
        y += c.LineHeight() + 0.3;
        const QString texto =
            QStringLiteral("Encaminhamos para protesto os títulos abaixo relacionados, vencidos e "
                           "não pagos, de responsabilidade de ") +
            v("Devedor") +
            (v("CNPJ/CPF").isEmpty() ? QString() : QStringLiteral(", CNPJ/CPF ") + v("CNPJ/CPF")) +
            QStringLiteral(", com endereço em ") +
            Junta({v("Endereço"), v("Município"),
                   v("CEP").isEmpty() ? QString() : QStringLiteral("CEP ") + v("CEP")},
                  QStringLiteral(", ")) +
            QLatin1Char('.');
        // Measured with the font and width used to print it, so SetFont(10) must come earlier. The
        // height varies with the debtor's name and address, and y moves by it, which pushes the
        // table down instead of overlapping it.
        const double altura = c.BoxHeight(Direita - Margem, texto);
        c.PrintBox(Margem, y, Direita - Margem, altura, texto);
        y += altura + 0.5;
        // Back to the size of the table before leaving, because the letter's text was set at 10
        // points.
        c.SetFont(Fonte, 8.5);
    };
    qsizetype proxima = 0;
    banda.NextRow = [&](QStringList &celulas) {
        if (proxima >= tabela.Linhas.size())
            return false;
        celulas = tabela.Linhas.at(proxima++);
        return true;
    };
    // Room for the closing block. The steps below add up to 3.25 cm of fixed gaps plus four lines
    // of text, which fits; anything added to the summary has to stay within this height.
    banda.SummaryHeight = 6.5;
    banda.Summary = [&](TReportCanvas &c, double &y) {
        c.SetPen(0.02);
        c.Line(Margem, y + 0.05, Direita, y + 0.05);
        y += 0.15;
        c.SetFont(Fonte, 8.5, true);
        c.PrintLeft(Margem, y,
                    QStringLiteral("Total (") + v("Quantidade de títulos") +
                        QStringLiteral(" títulos)"));
        // Taken from the band's columns, which already include the margin, so the totals line up
        // with the amounts above: right edges at 9.7 + 2.2 = 11.9 and 12.0 + 2.2 = 14.2.
        const TReportColumn &valor = banda.Columns.at(4);
        const TReportColumn &protesto = banda.Columns.at(5);
        c.PrintRight(valor.X + valor.Width, y, v("Total dos títulos"));
        c.PrintRight(protesto.X + protesto.Width, y, v("Total a protestar"));
        y += c.LineHeight() + 0.6;
        c.SetFont(Fonte, 10);
        c.PrintLeft(Margem, y,
                    QStringLiteral("Solicitamos as providências necessárias ao protesto dos "
                                   "títulos acima."));
        y += c.LineHeight() + 0.4;
        c.PrintLeft(Margem, y, QStringLiteral("Atenciosamente,"));
        // Two centimetres left free above the line for the signature.
        y += 2.0;
        c.Line(Margem, y, Margem + 8.0, y);
        y += 0.1;
        c.SetFont(Fonte, 9, true);
        c.PrintLeft(Margem, y, carta.Valor(QStringLiteral("Razão Social"), SecaoEmpresa));
        y += c.LineHeight();
        c.SetFont(Fonte, 8);
        const QString cnpj = carta.Valor(QStringLiteral("CNPJ"), SecaoEmpresa);
        if (!cnpj.isEmpty())
            c.PrintLeft(Margem, y, QStringLiteral("CNPJ: ") + cnpj);
        y += c.LineHeight();
    };
    banda.FooterHeight = 0.5;
    banda.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(Fonte, 7);
        c.PrintPageNumber(Direita, y + 0.1);
    };
    // The callbacks refer to `primeira`, `proxima`, `tabela` and the band itself, all local to
    // this call, so the report is run to its end here.
    banda.Execute();
}

void DesenhaCartas(TReportCanvas &canvas, const QList<TDadosDocumento> &cartas)
{
    // Each letter starts on a page of its own.
    for (const TDadosDocumento &carta : cartas)
        DesenhaCarta(canvas, carta);
}

// ---------------------------------------------------------------- ov_ficha_cliente

QList<TDadosDocumento> LeFichaCliente(const TParametrosRelatorio &p)
{
    // A missing code becomes 0 and goes through the same search as any other; when no client has
    // it, the refusal below shows 0.
    const qint64 codigo = p.Inteiro(QStringLiteral("P_PARCOD")).value_or(0);
    // The client and its party record are both required (inner join); everything else is a left
    // join, so a missing city, group or seller leaves blanks and not a missing client. `par`
    // enters four times and `mun` three, which is why the repeated columns have aliases:
    // FieldByName needs distinct names.
    const auto q = AbreConsultaSQL(
        QStringLiteral(
            "select p.parcod, p.pardes, p.parfan, p.parcnpjcpf, p.parierg, p.parim, p.parrua, "
            "p.parnro, p.parbai, pm.mundes as parmundes, pm.munufsigla as paruf, p.parcep, "
            "p.pardddfone, p.parfone, p.pardddfax, p.parfax, p.pardddcel, p.parcel, p.paremail, "
            "p.parwww, p.pardcad, p.parsit, p.parcontricms, p.parconsfinal, p.pardianasc, "
            "p.parmesnasc, p.paranonasc, p.parrg, p.parrgorg, p.parrguf,\n"
            "c.clista, c.cliparcodm, mp.pardes as matrizdes, c.clicontato, c.cliracod, ra.rades, "
            "c.cli_outra_atividade, c.cli_simplesnacional, c.clisuframa, c.cli_dt_cad,\n"
            "c.cliruacob, c.clinrocob, c.clibaicob, mc.mundes as muncob, mc.munufsigla as ufcob, "
            "c.clicepcob, c.clifonecob, c.clifaxcob, c.clicontcob, c.cliemailcob, c.clirefcob,\n"
            "c.cliruaent, c.clinroent, c.clibaient, me.mundes as munent, me.munufsigla as ufent, "
            "c.clicepent, c.clifoneent, c.clifaxent, c.clicontent, c.cli_ie_ent, c.clirefent, "
            "c.clihoraent, c.clientsab,\n"
            "c.cliloccod, loc.locdes, c.cli_av_codigo, av.av_descricao, c.cli_cg_codigo, "
            "cg.cg_descricao, c.clircaparcod, rp.pardes as rcades, c.clipromparcod, pp.pardes "
            "as promdes,\n"
            "c.clilim, c.clilimdvenc, c.clibloq, c.clibloqobs, c.clipz, c.clitccod, tc.tcdes, "
            "c.clidpcomp, c.cliducomp, c.cliobs, c.cliobsnf\n"
            "from cli c join par p on p.parcod = c.cliparcod\n"
            "left join mun pm on pm.muncod = p.parmuncod\n"
            "left join mun mc on mc.muncod = c.climuncodcob\n"
            "left join mun me on me.muncod = c.climuncodent\n"
            "left join par mp on mp.parcod = c.cliparcodm\n"
            "left join ra on ra.racod = c.cliracod\n"
            "left join loc on loc.loccod = c.cliloccod\n"
            "left join area_venda av on av.av_codigo = c.cli_av_codigo\n"
            "left join cliente_grupo cg on cg.cg_codigo = c.cli_cg_codigo\n"
            "left join par rp on rp.parcod = c.clircaparcod\n"
            "left join par pp on pp.parcod = c.clipromparcod\n"
            "left join tc on tc.tccod = c.clitccod\n"
            "where c.cliparcod = :0"),
        Variant(codigo));
    // From here on there is a client, so the reader returns exactly one document or throws. The
    // drawing's registration counts on that.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Cliente não encontrado: ") + QString::number(codigo) +
                        QLatin1Char('.'));
    const auto t = [&q](const char *campo) {
        return q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
    };
    const auto data = [&q](const char *campo) {
        return DataCurta(q->FieldByName(QString::fromLatin1(campo)));
    };
    const auto endereco = [&t](const char *rua, const char *nro, const char *bairro) {
        return Junta({Junta({t(rua), t(nro)}, QStringLiteral(", ")), t(bairro)},
                     QStringLiteral(" - "));
    };
    const auto municipio = [&t](const char *mun, const char *uf) {
        return Junta({t(mun), t(uf)}, QStringLiteral(" - "));
    };

    TDadosDocumento d;
    d.Titulo =
        QStringLiteral("Ficha do Cliente ") + t("parcod") + QStringLiteral(" - ") + t("pardes");
    // A client's row names no company of its own here, so the letterhead is that of the company in
    // the session.
    PoeEmpresa(d, Sessao.CodigoEmpresa);

    d.Secao(QStringLiteral("Identificação"));
    // Padded to eight digits, so 123 prints as 00000123. The heading of the continuation pages
    // reads this same field.
    d.Poe(QStringLiteral("Código"), FormatFloat(QStringLiteral("00000000"), double(codigo)));
    d.Poe(QStringLiteral("Razão / Nome"), t("pardes"));
    d.Poe(QStringLiteral("Nome Fantasia"), t("parfan"));
    d.Poe(QStringLiteral("C.N.P.J./C.P.F."), Documento(t("parcnpjcpf")));
    d.Poe(QStringLiteral("I.E./R.G."), t("parierg"));
    d.Poe(QStringLiteral("Inscr.Mun"), t("parim"));
    // A branch also shows its parent: "Filial - Matriz: 12 - NOME", or just "Filial" when there is
    // no parent code. A status other than "F" and "M" is printed as stored.
    const QString status = t("clista");
    d.Poe(QStringLiteral("Status"),
          status == QLatin1String("F")
              ? Junta({QStringLiteral("Filial"),
                       CodigoNome(t("cliparcodm"), t("matrizdes")).isEmpty()
                           ? QString()
                           : QStringLiteral("Matriz: ") +
                                 CodigoNome(t("cliparcodm"), t("matrizdes"))},
                      QStringLiteral(" - "))
          : status == QLatin1String("M") ? QStringLiteral("Matriz")
                                         : status);
    // Only "I" means inactive; an empty or different value is shown as active.
    d.Poe(QStringLiteral("Situação"),
          t("parsit") == QLatin1String("I") ? QStringLiteral("Inativo") : QStringLiteral("Ativo"));
    d.Poe(QStringLiteral("Ramo de Atividade"), CodigoNome(t("cliracod"), t("rades")));
    d.Poe(QStringLiteral("Outra Atividade"), t("cli_outra_atividade"));
    d.Poe(QStringLiteral("Contato"), t("clicontato"));
    const QString contribuinte = t("parcontricms");
    d.Poe(QStringLiteral("Contribuinte ICMS"),
          contribuinte == QLatin1String("S")   ? QStringLiteral("Contribuinte")
          : contribuinte == QLatin1String("N") ? QStringLiteral("Não contribuinte")
          : contribuinte == QLatin1String("I") ? QStringLiteral("Isento")
                                               : QString());
    d.Poe(QStringLiteral("Consumidor Final"), SimNao(t("parconsfinal")));
    d.Poe(QStringLiteral("Simples Nacional"), SimNao(t("cli_simplesnacional")));
    d.Poe(QStringLiteral("Código SUFRAMA"), t("clisuframa"));
    // The date is stored in three numbers and the year is optional: day 5 and month 3 give
    // "05/03", and with 1980 "05/03/1980". Without a day or a month, nothing is shown, even if
    // there is a year.
    const int dia = q->FieldByName(QStringLiteral("pardianasc")).AsInteger();
    const int mes = q->FieldByName(QStringLiteral("parmesnasc")).AsInteger();
    const int ano = q->FieldByName(QStringLiteral("paranonasc")).AsInteger();
    d.Poe(QStringLiteral("Data de Nascimento"),
          dia > 0 && mes > 0 ? QStringLiteral("%1/%2")
                                       .arg(dia, 2, 10, QLatin1Char('0'))
                                       .arg(mes, 2, 10, QLatin1Char('0')) +
                                   (ano > 0 ? QStringLiteral("/%1").arg(ano) : QString())
                             : QString());
    d.Poe(QStringLiteral("RG"),
          Junta({t("parrg"), t("parrgorg"), t("parrguf")}, QStringLiteral(" ")));
    // The party's registration date comes first; the client's own is used when that one is null.
    d.Poe(QStringLiteral("Data de cadastro"),
          data("pardcad").isEmpty() ? data("cli_dt_cad") : data("pardcad"));

    // The three address sections repeat labels such as "Endereço" and "CEP". The sheet goes
    // through the fields in order, so the repetition is harmless there, but a lookup has to name
    // the section.
    d.Secao(QStringLiteral("Endereço Comercial"));
    d.Poe(QStringLiteral("Endereço"), endereco("parrua", "parnro", "parbai"));
    d.Poe(QStringLiteral("Município"), municipio("parmundes", "paruf"));
    d.Poe(QStringLiteral("CEP"), t("parcep"));
    d.Poe(QStringLiteral("Fone"), Fone(t("pardddfone"), t("parfone")));
    d.Poe(QStringLiteral("Fone 2"), Fone(t("pardddfax"), t("parfax")));
    d.Poe(QStringLiteral("Celular"), Fone(t("pardddcel"), t("parcel")));
    d.Poe(QStringLiteral("e-mail"), t("paremail"));
    d.Poe(QStringLiteral("www"), t("parwww"));

    d.Secao(QStringLiteral("Endereço de Cobrança"));
    d.Poe(QStringLiteral("Endereço"), endereco("cliruacob", "clinrocob", "clibaicob"));
    d.Poe(QStringLiteral("Município"), municipio("muncob", "ufcob"));
    d.Poe(QStringLiteral("CEP"), t("clicepcob"));
    // The billing and delivery phones have no separate area code column, so they are shown as
    // typed and do not pass through Fone().
    d.Poe(QStringLiteral("Fone"), t("clifonecob"));
    d.Poe(QStringLiteral("Fone 2"), t("clifaxcob"));
    d.Poe(QStringLiteral("Contato"), t("clicontcob"));
    d.Poe(QStringLiteral("e-mail"), t("cliemailcob"));
    d.Poe(QStringLiteral("Referência"), t("clirefcob"));

    d.Secao(QStringLiteral("Endereço de Entrega"));
    d.Poe(QStringLiteral("Endereço"), endereco("cliruaent", "clinroent", "clibaient"));
    d.Poe(QStringLiteral("Município"), municipio("munent", "ufent"));
    d.Poe(QStringLiteral("CEP"), t("clicepent"));
    d.Poe(QStringLiteral("Fone"), t("clifoneent"));
    d.Poe(QStringLiteral("Fone 2"), t("clifaxent"));
    d.Poe(QStringLiteral("Contato"), t("clicontent"));
    d.Poe(QStringLiteral("Insc. Est."), t("cli_ie_ent"));
    d.Poe(QStringLiteral("Referência"), t("clirefent"));
    d.Poe(QStringLiteral("Horário de Entrega"), t("clihoraent"));
    d.Poe(QStringLiteral("Entrega no Sábado"), SimNao(t("clientsab")));

    d.Secao(QStringLiteral("Dados da Carteira"));
    d.Poe(QStringLiteral("Localidade"), CodigoNome(t("cliloccod"), t("locdes")));
    d.Poe(QStringLiteral("Área de Venda"), CodigoNome(t("cli_av_codigo"), t("av_descricao")));
    d.Poe(QStringLiteral("Grupo"), CodigoNome(t("cli_cg_codigo"), t("cg_descricao")));
    d.Poe(QStringLiteral("RCA"), CodigoNome(t("clircaparcod"), t("rcades")));
    d.Poe(QStringLiteral("Promotor"), CodigoNome(t("clipromparcod"), t("promdes")));

    d.Secao(QStringLiteral("Dados Gerenciais"));
    // No limit and a limit of zero are different: null leaves the field empty and off the sheet,
    // while zero is printed as an amount.
    d.Poe(QStringLiteral("Limite de Crédito"),
          q->FieldByName(QStringLiteral("clilim")).IsNull()
              ? QString()
              : Dinheiro(q->FieldByName(QStringLiteral("clilim")).AsFloat()));
    d.Poe(QStringLiteral("Vencimento do Limite"), data("clilimdvenc"));
    d.Poe(QStringLiteral("Prazo (dias)"), t("clipz"));
    d.Poe(QStringLiteral("Tipo de Cobrança"), CodigoNome(t("clitccod"), t("tcdes")));
    d.Poe(QStringLiteral("Bloqueado"), SimNao(t("clibloq")));
    d.Poe(QStringLiteral("Motivo do Bloqueio"), t("clibloqobs"));
    d.Poe(QStringLiteral("Primeira Compra"), data("clidpcomp"));
    d.Poe(QStringLiteral("Última Compra"), data("cliducomp"));

    // Free text that may be long or have line breaks; LinhasFicha gives such values the full width
    // and as many lines as they need.
    d.Secao(QStringLiteral("Observações"));
    d.Poe(QStringLiteral("Observação"), t("cliobs"));
    d.Poe(QStringLiteral("Observação da Nota Fiscal"), t("cliobsnf"));

    // The sub-registers, in the screen's order.
    const auto tabela = [&d, codigo](const QString &titulo, const QList<TReportColumn> &colunas,
                                     const QString &sql,
                                     const std::function<QStringList(TQuery &)> &linha) {
        // The code is bound as :0 in every query passed in, and `linha` turns the current row into
        // cells. The table is added even without rows, so the sheet can say that there are none.
        TTabelaDocumento t;
        t.Titulo = titulo;
        t.Colunas = colunas;
        const auto r = AbreConsultaSQL(sql, Variant(codigo));
        for (r->First(); !r->Eof(); r->Next())
            t.Linhas << linha(*r);
        d.Tabelas << t;
    };
    // Takes the query as an argument because `t` above is tied to the client's own row, while
    // these rows belong to the sub-register being read.
    const auto campo = [](TQuery &r, const char *nome) {
        return r.FieldByName(QString::fromLatin1(nome)).AsString().trimmed();
    };
    // In this table and the next two, the cells returned must follow the order of the columns,
    // since nothing else links them. The CPF breaks ties between partners of the same name, which
    // keeps their order steady from one printing to the next.
    tabela(QStringLiteral("Sócios"),
           {{QStringLiteral("C.P.F."), 0, 3.2},
            {QStringLiteral("Nome"), 3.4, 10.0},
            {QStringLiteral("Nascimento"), 13.6, 2.2}},
           QStringLiteral("select clisoccpf, clisocdes, clisocdnasc from clisoc where "
                          "clisoccliparcod = :0 order by clisocdes, clisoccpf"),
           [&campo](TQuery &r) {
               return QStringList{Documento(campo(r, "clisoccpf")), campo(r, "clisocdes"),
                                  DataCurta(r.FieldByName(QStringLiteral("clisocdnasc")))};
           });
    tabela(QStringLiteral("Referências"),
           {{QStringLiteral("Contato"), 0, 4.4},
            {QStringLiteral("Fone"), 4.6, 2.6},
            {QStringLiteral("Celular"), 7.4, 2.6},
            {QStringLiteral("E-mail"), 10.2, 4.2},
            {QStringLiteral("Local"), 14.6, 4.4}},
           QStringLiteral("select clircontato, clirfone, clircel, cliremail, clirlocal from clir "
                          "where clircliparcod = :0 order by clircod"),
           [&campo](TQuery &r) {
               return QStringList{campo(r, "clircontato"), campo(r, "clirfone"),
                                  campo(r, "clircel"), campo(r, "cliremail"),
                                  campo(r, "clirlocal")};
           });
    // The bank is a left join: a reference whose bank is not registered still appears, with the
    // code and no name.
    tabela(QStringLiteral("Referências Bancárias"),
           {{QStringLiteral("Banco"), 0, 5.4},
            {QStringLiteral("Agência"), 5.6, 2.0},
            {QStringLiteral("Conta"), 7.8, 2.4},
            {QStringLiteral("Contato"), 10.4, 4.4},
            {QStringLiteral("Fone"), 15.0, 2.6}},
           QStringLiteral("select b.clibanbancod, ban.bandes, b.clibanag, b.clibancc, "
                          "b.clibancontato, b.clibanfone from cliban b left join ban on "
                          "ban.bancod = b.clibanbancod where b.clibancliparcod = :0 order by "
                          "b.clibanid"),
           [&campo](TQuery &r) {
               return QStringList{CodigoNome(campo(r, "clibanbancod"), campo(r, "bandes")),
                                  campo(r, "clibanag"), campo(r, "clibancc"),
                                  campo(r, "clibancontato"), campo(r, "clibanfone")};
           });
    return {d};
}

// A line of a registration sheet.
struct TLinhaFicha
{
    // The type says what Celulas holds: a title for Secao; label and value, once or twice, for
    // Campos; a label, possibly empty, and a piece of text for Texto; one cell per column for
    // Linha; and nothing for Cabecalho, whose texts come from the table's columns.
    enum TTipo { Secao, Campos, Cabecalho, Linha, Texto };
    TTipo Tipo = Campos;
    QStringList Celulas;
    // Set for Cabecalho and Linha, which need the columns' positions. It points into the document
    // and does not own it, so the document must outlive the list of lines and its tables must not
    // change meanwhile.
    const TTabelaDocumento *Tabela = nullptr;
};

// The middle of the page, 10.5, where the second field of a line starts.
constexpr double Meio = (Margem + Direita) / 2;
constexpr double LarguraRotulo = 3.4;

// The sheet's lines: each section's heading, then its filled fields two to a line (a long
// value takes the whole line, wrapped), then each table with its headings and rows.
QList<TLinhaFicha> LinhasFicha(TReportCanvas &c, const TDadosDocumento &d)
{
    // The canvas is here to measure text, so the font of the sheet must already be set on it; with
    // another size the choice between half a line and a full one would be wrong.
    QList<TLinhaFicha> linhas;
    // 19 - 3.4 = 15.6 cm for a value that takes the whole line.
    const double largo = Direita - Margem - LarguraRotulo;
    // 10.5 - 1 - 3.4 - 0.2 = 5.9 cm for a value in the left half, the last 0.2 being the gap
    // before its neighbour. The same limit is applied to the right half.
    const double estreito = Meio - Margem - LarguraRotulo - 0.2;
    QString secao;
    QStringList pendente; // a short field waiting for its neighbour
    // Sends out the waiting line, with one field or two. It does nothing when none is waiting, so
    // it can be called at every boundary.
    const auto fecha = [&] {
        if (!pendente.isEmpty())
            linhas << TLinhaFicha{TLinhaFicha::Campos, pendente};
        pendente.clear();
    };
    for (const TCampoDocumento &campo : d.Campos) {
        if (campo.Secao == SecaoEmpresa || campo.Valor.isEmpty())
            continue;
        // The heading is written at the first filled field, so a section with nothing filled
        // leaves no empty heading. Closing the waiting line first keeps a lone field under its own
        // section.
        if (campo.Secao != secao) {
            fecha();
            secao = campo.Secao;
            linhas << TLinhaFicha{TLinhaFicha::Secao, {secao}};
        }
        // A line break sends even a short value to the wrapped form, because the two-field line
        // prints on a single row.
        if (c.TextWidth(campo.Valor) <= estreito && !campo.Valor.contains(QLatin1Char('\n'))) {
            pendente << campo.Rotulo << campo.Valor;
            // Four texts are two labels and two values: the line is full.
            if (pendente.size() == 4)
                fecha();
            continue;
        }
        // The waiting field goes out before the long one, otherwise it would appear after it and
        // out of the document's order.
        fecha();
        const QStringList partes = c.WrapLines(largo, campo.Valor);
        // The label goes on the first piece only; the following pieces have an empty one and line
        // up under the value.
        for (qsizetype i = 0; i < partes.size(); ++i)
            linhas << TLinhaFicha{TLinhaFicha::Texto,
                                  {i == 0 ? campo.Rotulo : QString(), partes.at(i)}};
    }
    // Without this the last field would be lost whenever it is still waiting for a neighbour.
    fecha();
    // The loop variable must stay a reference: the lines keep its address, and the address of a
    // copy would be dangling after each turn.
    for (const TTabelaDocumento &t : d.Tabelas) {
        linhas << TLinhaFicha{TLinhaFicha::Secao, {t.Titulo}};
        if (t.Linhas.isEmpty()) {
            linhas << TLinhaFicha{TLinhaFicha::Texto, {QString(), QStringLiteral("Nenhum.")}};
            continue;
        }
        // The column titles are one ordinary line of the sheet, so they appear once per table and
        // are not repeated when the table crosses a page.
        linhas << TLinhaFicha{TLinhaFicha::Cabecalho, {}, &t};
        for (const QStringList &l : t.Linhas)
            linhas << TLinhaFicha{TLinhaFicha::Linha, l, &t};
    }
    return linhas;
}

// Lays the whole sheet out as equal lines first and then lets the band report break them into
// pages. Each line type is drawn by one branch of the switch.
void DesenhaFicha(TReportCanvas &canvas, const TDadosDocumento &d)
{
    // Must precede LinhasFicha, which measures with the current font; the rows are later drawn at
    // this same size.
    canvas.SetFont(Fonte, 8.5);
    const QList<TLinhaFicha> linhas = LinhasFicha(canvas, d);
    // Taken once, so every page of the sheet shows the same time.
    const QString impresso = QStringLiteral("Impresso em ") +
                             DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    TBandReport banda(canvas);
    banda.DetailFont = canvas.Font();
    // One height for all line types. The grey bar of a section fits it exactly: 0.02 above, 0.44
    // of bar and 0.02 below.
    banda.RowHeight = 0.48;
    bool primeira = true;
    banda.PageHeader = [&](TReportCanvas &c, double &y) {
        Timbre(c, y, d);
        c.SetFont(Fonte, 12, true);
        c.PrintCenter((Margem + Direita) / 2, y, QStringLiteral("FICHA CADASTRAL DE CLIENTE"));
        y += c.LineHeight() + 0.1;
        if (!primeira) {
            c.SetFont(Fonte, 9, true);
            // These labels can be looked up without a section because the letterhead, which comes
            // first, has neither of them.
            c.PrintLeft(Margem, y,
                        d.Valor(QStringLiteral("Código")) + QStringLiteral(" - ") +
                            d.Valor(QStringLiteral("Razão / Nome")));
            y += c.LineHeight();
        }
        primeira = false;
        y += 0.1;
        // The heading used larger and bold fonts; the rows expect the plain 8.5 points they were
        // measured with.
        c.SetFont(Fonte, 8.5);
    };
    qsizetype proxima = 0;
    banda.NextRow = [&](QStringList &celulas) {
        if (proxima >= linhas.size())
            return false;
        // The row carries the index of the line and not its text, since DrawRow also needs the
        // type and the table.
        celulas = {QString::number(proxima++)};
        return true;
    };
    banda.DrawRow = [&](TReportCanvas &c, const QStringList &celulas, double y) {
        const TLinhaFicha &l = linhas.at(celulas.at(0).toInt());
        switch (l.Tipo) {
        case TLinhaFicha::Secao:
            c.SetFont(Fonte, 9, true);
            // The bar is painted before the title, which it would otherwise cover.
            c.FillRect(Margem, y + 0.02, Direita - Margem, 0.44, QColor(225, 225, 225));
            c.PrintLeft(Margem + 0.1, y + 0.04, l.Celulas.at(0));
            c.SetFont(Fonte, 8.5);
            break;
        case TLinhaFicha::Campos:
            // Cut at 10.3, which leaves the value 10.3 - 1 - 3.4 = 5.9 cm: the same limit
            // LinhasFicha tested, so a value that passed there fits here. The two must change
            // together.
            Rotulo(c, Margem, y + 0.04, LarguraRotulo, l.Celulas.at(0) + u':', l.Celulas.at(1),
                   Meio - 0.2);
            // A line with two cells holds a field that found no neighbour, and its right half
            // stays empty.
            if (l.Celulas.size() == 4)
                Rotulo(c, Meio, y + 0.04, LarguraRotulo, l.Celulas.at(2) + u':', l.Celulas.at(3),
                       Direita);
            break;
        case TLinhaFicha::Texto:
            // The colon belongs to the label, so the continuation pieces of a wrapped value print
            // none.
            Rotulo(c, Margem, y + 0.04, LarguraRotulo,
                   l.Celulas.at(0).isEmpty() ? QString() : l.Celulas.at(0) + u':', l.Celulas.at(1),
                   Direita);
            break;
        case TLinhaFicha::Cabecalho:
        case TLinhaFicha::Linha:
            // Headings and rows share the drawing, which keeps each title above its column; weight
            // and source of the text are the only differences. Bold is switched off again below
            // for the lines that follow.
            c.SetBold(l.Tipo == TLinhaFicha::Cabecalho);
            for (qsizetype i = 0; i < l.Tabela->Colunas.size(); ++i) {
                const TReportColumn &col = l.Tabela->Colunas.at(i);
                const QString texto =
                    l.Tipo == TLinhaFicha::Cabecalho ? col.Title : l.Celulas.value(i);
                c.PrintText(Margem + col.X, y + 0.04, texto, TTextAlign::Left, col.Width);
            }
            c.SetBold(false);
            break;
        }
        return true;
    };
    banda.FooterHeight = 0.6;
    banda.PageFooter = [&impresso](TReportCanvas &c, double y) {
        c.SetFont(Fonte, 7);
        c.SetPen(0.02);
        c.Line(Margem, y + 0.1, Direita, y + 0.1);
        c.PrintLeft(Margem, y + 0.2, impresso);
        c.PrintPageNumber(Direita, y + 0.2);
        // The footer was printed in 7 points; this puts back the size of the rows.
        c.SetFont(Fonte, 8.5);
    };
    banda.Execute();
}

// ---------------------------------------------------------------- ov_ocorrencia_portaria_duplo

const QString SecaoOcorrencia = QStringLiteral("Ocorrência");

// Reads one occurrence into one document. The two copies on the page are made by the drawing, so
// the workbook lists the occurrence once.
QList<TDadosDocumento> LeOcorrenciaPortaria(const TParametrosRelatorio &p)
{
    const qint64 codigo = p.Inteiro(QStringLiteral("P_OCORRCOD")).value_or(0);
    // Everything joined to the occurrence is a left join, so one without a vehicle, a driver or a
    // change still prints. `par` stands for the company, the driver and the two users, each under
    // its own alias.
    const auto q = AbreConsultaSQL(
        QStringLiteral(
            "select o.portocorrcod, o.portocorrdes, o.portocorrsta, o.portocorrempparcod, "
            "e.pardes as empdes, o.portocorrveicod, v.veides, v.veiplaca, v.veiufplaca, "
            "o.portocorrmotparcod, m.pardes as motdes, o.portocorrservportcod, s.servportdes, "
            "o.portocorrservportvl, o.portocorrobs, o.portocorrcadhorario, uc.pardes as cadusu, "
            "o.portocorralthorario, ua.pardes as altusu\n"
            "from portariaocorr o left join par e on e.parcod = o.portocorrempparcod\n"
            "left join vei v on v.veicod = o.portocorrveicod\n"
            "left join par m on m.parcod = o.portocorrmotparcod\n"
            "left join servicoportaria s on s.servportcod = o.portocorrservportcod\n"
            "left join par uc on uc.parcod = o.portocorrcadusuparcod\n"
            "left join par ua on ua.parcod = o.portocorraltusuparcod\n"
            "where o.portocorrcod = :0"),
        Variant(codigo));
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Ocorrência de portaria não encontrada: ") +
                        QString::number(codigo) + QLatin1Char('.'));
    const auto t = [&q](const char *campo) {
        return q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
    };
    // The time decides: without it the user is not shown either. With both the text is "17/12/2026
    // 14:30 por NOME", and without a user just the time.
    const auto quando = [&q, &t](const char *horario, const char *usuario) {
        const QString h = DataHoraCurta(q->FieldByName(QString::fromLatin1(horario)));
        return h.isEmpty() ? QString()
                           : Junta({h, t(usuario).isEmpty() ? QString()
                                                            : QStringLiteral("por ") + t(usuario)},
                                   QStringLiteral(" "));
    };
    TDadosDocumento d;
    d.Titulo = QStringLiteral("Ocorrência de Portaria ") + t("portocorrcod");
    // The letterhead is that of the company recorded in the occurrence, whatever company the
    // session is in.
    PoeEmpresa(d, q->FieldByName(QStringLiteral("portocorrempparcod")).Value());
    d.Secao(SecaoOcorrencia);
    d.Poe(QStringLiteral("Número"), FormatFloat(QStringLiteral("000000"), double(codigo)));
    d.Poe(QStringLiteral("Descrição"), t("portocorrdes"));
    d.Poe(QStringLiteral("Empresa"), CodigoNome(t("portocorrempparcod"), t("empdes")));
    // The word "Placa" is part of the separator, so it appears when there is something on both
    // sides: "7 - NOME - Placa AAA0000/PR". With no plate there is just "7 - NOME", and with no
    // vehicle code just the plate.
    d.Poe(QStringLiteral("Veículo"),
          Junta({CodigoNome(t("portocorrveicod"), t("veides")),
                 Junta({t("veiplaca"), t("veiufplaca")}, QStringLiteral("/"))},
                QStringLiteral(" - Placa ")));
    d.Poe(QStringLiteral("Motorista"), CodigoNome(t("portocorrmotparcod"), t("motdes")));
    d.Poe(QStringLiteral("Serviço"), CodigoNome(t("portocorrservportcod"), t("servportdes")));
    // A null value leaves the field blank; zero is a value and is printed.
    d.Poe(QStringLiteral("Valor do Serviço"),
          q->FieldByName(QStringLiteral("portocorrservportvl")).IsNull()
              ? QString()
              : Dinheiro(q->FieldByName(QStringLiteral("portocorrservportvl")).AsFloat()));
    d.Poe(QStringLiteral("Status"), t("portocorrsta"));
    d.Poe(QStringLiteral("Cadastro"), quando("portocorrcadhorario", "cadusu"));
    d.Poe(QStringLiteral("Alteração"), quando("portocorralthorario", "altusu"));
    d.Poe(QStringLiteral("Observação"), t("portocorrobs"));
    // The driver's name without the code, for the signature line; "Motorista" above has both.
    d.Poe(QStringLiteral("Nome do motorista"), t("motdes"));
    return {d};
}

// Two positions are used: `yy` runs down with the text, while the remarks' lower limit and the
// signatures are measured from the top of the block, y. The signatures so stay in the same place
// on both copies.
void DesenhaViaOcorrencia(TReportCanvas &c, const TDadosDocumento &d, const QString &via, double y)
{
    const auto v = [&d](const char *rotulo) {
        return d.Valor(QString::fromUtf8(rotulo), SecaoOcorrencia);
    };
    // A frame of 13.0 cm in a block of 13.8, with the cut line in the gap.
    constexpr double altura = 13.0;
    const double x1 = Margem + 0.3, x2 = Direita - 0.3;
    c.SetPen(0.03);
    c.Rectangle(Margem, y, Direita - Margem, altura);
    double yy = y + 0.3;
    c.SetFont(Fonte, 7);
    c.PrintRight(x2, yy, via);
    // The letterhead ends 1.5 cm early to leave the right corner to the copy's name, printed on
    // the same height.
    Timbre(c, yy, d, x1, x2 - 1.5);
    c.SetFont(Fonte, 12, true);
    c.PrintCenter((Margem + Direita) / 2, yy + 0.1,
                  QStringLiteral("OCORRÊNCIA DE PORTARIA Nº ") + v("Número"));
    yy += c.LineHeight() + 0.4;
    c.SetFont(Fonte, 9);
    const double passo = 0.55;
    // These texts must equal the labels set by the reader, letter by letter, or the value prints
    // blank. All nine lines are drawn even when empty, so they take a constant 9 × 0.55 = 4.95 cm.
    for (const char *rotulo : {"Descrição", "Empresa", "Veículo", "Motorista", "Serviço",
                               "Valor do Serviço", "Status", "Cadastro", "Alteração"}) {
        const QString r = QString::fromUtf8(rotulo);
        Rotulo(c, x1, yy, 3.2, r + u':', v(rotulo), x2);
        yy += passo;
    }
    c.SetBold(true);
    c.PrintLeft(x1, yy, QStringLiteral("Observação:"));
    c.SetBold(false);
    // The remarks get whatever height is left down to y + 11.0, which keeps a clear centimetre
    // above the signature lines at y + 12.0.
    c.PrintBox(x1 + 3.2, yy, x2 - x1 - 3.2, y + 11.0 - yy, v("Observação"));

    const double assinatura = y + 12.0;
    c.SetPen(0.02);
    c.Line(x1 + 0.5, assinatura, x1 + 8.0, assinatura);
    c.Line(x2 - 8.0, assinatura, x2 - 0.5, assinatura);
    c.SetFont(Fonte, 8);
    // Without a driver Junta drops the empty part and the caption is simply "Motorista", with no
    // colon. The offset 4.25 is the middle of the line from 0.5 to 8.0.
    c.PrintCenter(
        x1 + 4.25, assinatura + 0.1,
        Junta({QStringLiteral("Motorista"), v("Nome do motorista")}, QStringLiteral(": ")));
    c.PrintCenter(x2 - 4.25, assinatura + 0.1, QStringLiteral("Portaria"));
}

void DesenhaOcorrencias(TReportCanvas &canvas, const QList<TDadosDocumento> &ocorrencias)
{
    // Each occurrence twice, one copy above the other on its page, with a cut line between.
    const QStringList vias = {QStringLiteral("1ª via"), QStringLiteral("2ª via")};
    // Blocks are numbered through all the copies: i / 2 is the occurrence and i % 2 the copy, so
    // block 3 is the second copy of the second occurrence. With two blocks to a page, both copies
    // of an occurrence share the sheet; 2 × 13.8 = 27.6 cm fits it.
    DesenhaBlocos(canvas, int(ocorrencias.size() * vias.size()), 2, 13.8,
                  [&](TReportCanvas &c, int i, double y) {
                      DesenhaViaOcorrencia(c, ocorrencias.at(i / 2), vias.at(i % 2), y);
                      // Drawn under the upper copy only, at y + 13.4, halfway between its frame's
                      // end at 13.0 and the next block at 13.8. It runs past the margins, from 0.3
                      // to 20.7, almost the full width of the paper.
                      if (i % 2 == 0) {
                          c.SetPen(0.02, Qt::darkGray, Qt::DashLine);
                          c.Line(0.3, y + 13.4, 20.7, y + 13.4);
                      }
                  });
}

} // namespace

// Has to run before one of these reports is requested by name. One object per report is registered
// and reused, which works because it keeps no data of a request.
void RegistrarRelatoriosDocumentos()
{
    RegistrarRelatorioJasper(
        QStringLiteral("ov_promissoria"),
        std::make_shared<TRelatorioDocumento>(QStringLiteral("Notas Promissórias"), LePromissorias,
                                              DesenhaPromissorias));
    RegistrarRelatorioJasper(
        QStringLiteral("ov_carta_protesto"),
        std::make_shared<TRelatorioDocumento>(QStringLiteral("Carta de Protesto"), LeCartasProtesto,
                                              DesenhaCartas));
    // first() needs no check for an empty list: LeFichaCliente either throws or returns exactly
    // one document. A reader that could return none or several would need a loop here, as in the
    // other reports.
    RegistrarRelatorioJasper(
        QStringLiteral("ov_ficha_cliente"),
        std::make_shared<TRelatorioDocumento>(
            QStringLiteral("Ficha do Cliente"), LeFichaCliente,
            [](TReportCanvas &c, const QList<TDadosDocumento> &d) { DesenhaFicha(c, d.first()); }));
    RegistrarRelatorioJasper(
        QStringLiteral("ov_ocorrencia_portaria_duplo"),
        std::make_shared<TRelatorioDocumento>(QStringLiteral("Ocorrência de Portaria"),
                                              LeOcorrenciaPortaria, DesenhaOcorrencias));
}
