/*
 * Turns rows of a bill dataset into fixed-column text, one bill per row, in one of four layouts.
 * ImprimeDuplicatasArquivo opens the output and hands it to ImprimeDuplicatasTexto, which walks
 * the rows, sends the printer set-up once and calls the layout's function through a table indexed
 * by the layout number. Layout 0 builds a framed page of its own, while the other three fill a map
 * from line number to text that DupEscreveLinhas spreads over the form. Positions come from
 * padding fields to set widths, so changing one width moves whatever follows it on that line.
 */
#include "finance/documents/DuplicatasTexto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Extenso.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "printing/engine/ImpressaoMatricial.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <map>

namespace {

// Control characters that stay inside a line (and reach the text file too).
const QString DupNegritoLiga = QStringLiteral("\x1b"
                                              "G");
// Closes what DupNegritoLiga opens. Both marks lengthen the string without being text of a column,
// so they are added after aligning; inside DupEsq or DupCentro they would use up part of the
// width.
const QString DupNegritoDesliga = QStringLiteral("\x1b"
                                                 "H");
// Goes ahead of the padding on each line that needs it: layouts 2 and 3 repeat it line by line
// instead of setting it once for the form. The same holds for DupCondensado in layout 3.
const QChar DupExpandido(0x0e);
const QChar DupCondensado(0x0f);

// Cutting is off unless the caller asks for it, here and in DupDir and DupCentro. The calls that
// pass true are those where a long value would push the next column or the frame's right bar out
// of place.
QString DupEsq(const QString &texto, int largura, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), cortar);
}

QString DupDir(const QString &texto, int largura, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), cortar);
}

QString DupCentro(const QString &texto, int largura, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char('c'), cortar);
}

QString DupEspacos(int quantidade)
{
    return QString(quantidade, QLatin1Char(' '));
}

QString DupTracos(int quantidade)
{
    return QString(quantidade, QLatin1Char('-'));
}

// Reads the dataset's current row, as do the three helpers below, so the row must not move while a
// bill is being put together or its lines would mix two bills.
QString DupCampo(TDataSet &duplicatas, const char *nome)
{
    return duplicatas.FieldByName(QString::fromLatin1(nome)).AsString();
}

// An invalid date gives an empty text, which the caller's padding turns into blanks. The year has
// two digits by default; layouts 2 and 3 ask for four on the issue date only and keep two on the
// due date.
QString DupData(TDataSet &duplicatas, const char *nome, bool anoCompleto = false)
{
    return duplicatas.FieldByName(QString::fromLatin1(nome))
        .AsDateTime()
        .date()
        .toString(anoCompleto ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yy"));
}

QString DupValor(TDataSet &duplicatas, const char *nome)
{
    return FormataValor(duplicatas.FieldByName(QString::fromLatin1(nome)).AsFloat());
}

// Spells out the same `valor` column that DupValor prints in figures, so the two amounts on a bill
// come from one source.
QString DupExtenso(TDataSet &duplicatas)
{
    return ValorPorExtenso(true, duplicatas.FieldByName(QStringLiteral("valor")).AsFloat());
}

// Writes `total` lines, those of `linhas` (numbered from 1) with their text, the others empty.
void DupEscreveLinhas(TImpressaoMatricial &saida, int total, const std::map<int, QString> &linhas)
{
    for (int linha = 1; linha <= total; ++linha) {
        const auto it = linhas.find(linha);
        saida.ImprimirLinha(it == linhas.end() ? QString() : it->second);
    }
}

// The issuing company's party row that layout 0 prints in its heading.
struct TEmpresaDuplicata
{
    // Each member stays an empty string when no company row is found, and the heading then keeps
    // its frame with blank cells.
    QString Nome, Fantasia, Fone, Celular, CNPJ, IE, Rua, Bairro, Municipio, UF;
};

TEmpresaDuplicata DupLeEmpresa()
{
    TEmpresaDuplicata e;
    // The inner join needs a matching municipality: a company whose parmuncod has no row in mun
    // yields no result at all, not a row with the city missing.
    const auto q = AbreConsultaSQL(
        QStringLiteral("select parcod,pardes,parfan,parfone,parcnpjcpf,parierg,parrua,parbai,"
                       "mundes,munufsigla,parcel from par join mun on parmuncod = muncod "
                       "where parcod =:0"),
        Variant(Sessao.CodigoEmpresa));
    if (q->IsEmpty())
        return e;
    // Captures the query by reference, so it is usable only within this function, while `q` is
    // alive.
    const auto f = [&q](const char *nome) {
        return q->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    e.Nome = f("pardes");
    e.Fantasia = f("parfan");
    e.Fone = f("parfone");
    e.Celular = f("parcel");
    e.CNPJ = f("parcnpjcpf");
    e.IE = f("parierg");
    e.Rua = f("parrua");
    e.Bairro = f("parbai");
    e.Municipio = f("mundes");
    e.UF = f("munufsigla");
    return e;
}

// The amount in words broken at spaces into the form's `quantidade` lines of `largura`
// characters (missing ones empty). An amount that does not fit refuses the print: a credit
// instrument never goes out with part of its amount.
QStringList DupLinhasExtenso(const QString &extenso, int largura, int quantidade)
{
    // The wrapped lines are checked for number and for width, because a line longer than the
    // form's would overrun its column even when the count is right.
    QStringList linhas = QuebraTextoLinhas(extenso, largura, true, false);
    const bool cabe = linhas.size() <= quantidade &&
                      std::all_of(linhas.cbegin(), linhas.cend(),
                                  [largura](const QString &l) { return l.size() <= largura; });
    if (!cabe)
        throw Exception(QStringLiteral("O valor por extenso não cabe no formulário da duplicata "
                                       "(%1 de %2 caracteres):\r\n%3\r\nNenhuma duplicata "
                                       "foi impressa.")
                            .arg(quantidade == 1 ? QStringLiteral("1 linha")
                                                 : QStringLiteral("%1 linhas").arg(quantidade))
                            .arg(largura)
                            .arg(extenso));
    // Callers index the result directly with at(0), at(1) and at(2), so the list must have exactly
    // `quantidade` entries. In layout 3 a text that wraps into two lines gets one empty third
    // line, and an empty text still gives three entries.
    while (linhas.size() < quantidade)
        linhas << QString();
    return linhas;
}

} // namespace

QByteArray ControleDuplicata(int layout)
{
    // The case numbers must stay in step with the table of functions in ImprimeDuplicatasTexto.
    // Layouts 0 and 1 differ only in the last byte of their fifth group, so a change meant for
    // both has to be made twice.
    switch (layout) {
    case 0:
        return QByteArray::fromHex("1b7800"
                                   "1b2101"
                                   "1b0f"
                                   "1b30"
                                   "1b432c"
                                   "1b4f");
    case 1:
        return QByteArray::fromHex("1b7800"
                                   "1b2101"
                                   "1b0f"
                                   "1b30"
                                   "1b4330"
                                   "1b4f");
    case 2:
        return QByteArray::fromHex("1b7800"
                                   "1b50"
                                   "1b0f"
                                   "1b30"
                                   "1b39"
                                   "1b4330"
                                   "1b4a06");
    case 3:
        return QByteArray::fromHex("1b7800"
                                   "1b4d"
                                   "1b12"
                                   "1b30"
                                   "1b4f");
    default:
        return {};
    }
}

QStringList QuebraExtensoDuplicata2(const QString &extenso)
{
    return DupLinhasExtenso(extenso, 47, 2);
}

QStringList QuebraExtensoDuplicata3(const QString &extenso)
{
    // Accents go before the text is broken, so the limit of 30 is measured on the characters that
    // are really printed.
    return DupLinhasExtenso(RemoveAcentos(extenso, false, false), 30, 3);
}

void ImprimeDuplicataFormularioContinuo(TImpressaoMatricial &saida, TDataSet &duplicatas)
{
    // Runs once for each bill, as this function is called per row, so a print of 50 bills queries
    // the company 50 times.
    const TEmpresaDuplicata e = DupLeEmpresa();
    const QString margem = DupEspacos(3);
    // Left half of a heading row with nothing in it: 2 + 59 = 61 characters. The right half adds
    // either a bar, 70 characters and a bar, or a bar, a blank, 69 characters and a bar, which
    // makes 133 both ways.
    const QString vazio59 = QStringLiteral("| ") + DupEspacos(59);
    // Sets the width of the frame: 1 + 131 + 1 = 133 characters. Each row below must add up to the
    // same 133 or its right bar falls out of line; `margem` then shifts the whole frame by 3.
    const QString separador = QStringLiteral("|") + DupTracos(131) + QStringLiteral("|");
    const QString emBranco = QStringLiteral("|") + DupEspacos(131) + QStringLiteral("|");
    // Takes text that is already padded, since the marks add four characters that must not count
    // towards the cell's width.
    const auto negrito = [](const QString &texto) {
        return DupNegritoLiga + texto + DupNegritoDesliga;
    };
    // A full-width row: 2 + 130 + 1 = 133.
    const auto moldura = [](const QString &texto) {
        return QStringLiteral("| ") + DupEsq(texto, 130) + QStringLiteral("|");
    };

    // Values under the titles of linha12, in the same order: invoice total and number, instalment
    // amount and order number, then the due date. The width is 2 + 5 × (20 + 1) + 25 + 1 = 133,
    // while the string itself is 20 characters longer because of the five pairs of bold marks.
    QString linha14 = QStringLiteral("| ");
    for (const QString &valor : {DupValor(duplicatas, "nfvc"), DupCampo(duplicatas, "nfnum"),
                                 DupValor(duplicatas, "valor"), DupCampo(duplicatas, "cod_parcela"),
                                 DupData(duplicatas, "dvenc")})
        linha14 += negrito(DupCentro(valor, 20, true)) + QStringLiteral("|");
    linha14 += DupEspacos(25) + QStringLiteral("|");

    // The fifth cell is blank because its title, VENCIMENTO, already stands on the row above,
    // beside the rule under FATURA and DUPLICATA.
    QString linha12 = QStringLiteral("| ");
    for (const char *titulo : {"VALOR R$", "NUMERO", "VALOR R$", "NUM. DE ORDEM"})
        linha12 += DupEsq(QString::fromLatin1(titulo), 20) + QStringLiteral("|");
    linha12 += DupEspacos(20) + QStringLiteral("|") + DupEspacos(25) + QStringLiteral("|");

    // The first run has 21 dashes, not 20, because it also covers the blank that follows the left
    // bar on the rows with text. The last cell has no rule and stays open.
    QString linha13 = QStringLiteral("|") + DupTracos(21) + QStringLiteral("|");
    for (int i = 0; i < 4; ++i)
        linha13 += DupTracos(20) + QStringLiteral("|");
    linha13 += DupEspacos(25) + QStringLiteral("|");

    // The whole bill is built before its first line is printed. An amount in words that does not
    // fit in 130 characters therefore raises its exception here, with nothing of this bill written
    // yet. The rows are in printing order, and linha12, linha13 and linha14 are named after their
    // place in it.
    const QStringList linhas = {
        DupTracos(133),
        QStringLiteral("| ") + negrito(DupEsq(e.Nome, 59, true)) + QStringLiteral("|") +
            DupCentro(e.Rua, 70, true) + QStringLiteral("|"),
        QStringLiteral("| ") + negrito(DupEsq(e.Fantasia, 59, true)) + QStringLiteral("|") +
            DupCentro(e.Bairro + QStringLiteral(" - ") + e.Municipio + QStringLiteral(" - ") + e.UF,
                      70, true) +
            QStringLiteral("|"),
        QStringLiteral("| ") +
            DupEsq(QStringLiteral("Fones: ") + e.Fone + QStringLiteral("/") + e.Celular, 59) +
            QStringLiteral("|") + DupTracos(70) + QStringLiteral("|"),
        vazio59 + QStringLiteral("| ") +
            DupEsq(QStringLiteral("CNPJ: ") + FormataCPFCNPJ(e.CNPJ), 69, true) +
            QStringLiteral("|"),
        vazio59 + QStringLiteral("| ") + DupEsq(QStringLiteral("Insc. Est.:") + e.IE, 69, true) +
            QStringLiteral("|"),
        vazio59 + QStringLiteral("|") + DupTracos(70) + QStringLiteral("|"),
        vazio59 + QStringLiteral("| ") +
            DupCentro(QStringLiteral("Data de Emissao: ") + DupData(duplicatas, "dlan"), 69, true) +
            QStringLiteral("|"),
        separador,
        QStringLiteral("| ") + DupCentro(QStringLiteral("FATURA"), 41) + QStringLiteral("|") +
            DupCentro(QStringLiteral("DUPLICATA"), 41) + QStringLiteral("|") + DupEspacos(20) +
            QStringLiteral("|") + DupEspacos(25) + QStringLiteral("|"),
        QStringLiteral("|") + DupTracos(42) + QStringLiteral("|") + DupTracos(41) +
            QStringLiteral("|") + DupCentro(QStringLiteral("VENCIMENTO"), 20) +
            QStringLiteral("|") + DupEspacos(25) + QStringLiteral("|"),
        linha12,
        linha13,
        linha14,
        separador,
        emBranco,
        QStringLiteral("| Nome do Sacado: ") + DupEsq(DupCampo(duplicatas, "pardes"), 114, true) +
            QStringLiteral("|"),
        QStringLiteral("| Endereco: ") +
            DupEsq(DupCampo(duplicatas, "cliruacob") + QLatin1Char(' ') +
                       DupCampo(duplicatas, "clibaicob"),
                   83, true) +
            QStringLiteral(" Fone: ") + DupEsq(DupCampo(duplicatas, "clifonecob"), 30, true) +
            QStringLiteral("|"),
        QStringLiteral("| Municipio: ") +
            DupEsq(DupCampo(duplicatas, "mundes") + QLatin1Char(' ') +
                       DupCampo(duplicatas, "munufsigla"),
                   83, true) +
            QStringLiteral("CEP: ") + DupEsq(DupCampo(duplicatas, "clicepcob"), 31, true) +
            QStringLiteral("|"),
        QStringLiteral("| CNPJ(MF) CPF: ") + DupEsq(DupCampo(duplicatas, "parcnpjcpf"), 79, true) +
            QStringLiteral(" Inscr. Est.: ") + DupEsq(DupCampo(duplicatas, "parierg"), 23, true) +
            QStringLiteral("|"),
        emBranco,
        separador,
        moldura(QStringLiteral("VALOR POR EXTENSO:")),
        QStringLiteral("| ") +
            DupEsq(
                DupLinhasExtenso(RemoveAcentos(DupExtenso(duplicatas), false, false), 130, 1).at(0),
                130) +
            QStringLiteral("|"),
        separador,
        moldura(QStringLiteral("Reconheco(emos) a exatidao dessa FATURA DE VENDA MERCANTIL, na "
                               "importancia acima que pagarei(emos) a")),
        moldura(e.Nome +
                QStringLiteral(", ou a sua ordem no endereco e vencimento acima indicados.")),
        emBranco,
        emBranco,
        moldura(QStringLiteral("Em: ______/______/______") + DupEspacos(58) +
                QString(31, QLatin1Char('_'))),
        moldura(DupEspacos(7) + QStringLiteral("Data do Aceite") + DupEspacos(67) +
                QStringLiteral("Assinatura do Sacado") + DupEspacos(3)),
        DupTracos(133)};
    // The margin is added only here, so the widths above are counted without it.
    for (const QString &linha : linhas)
        saida.ImprimirLinha(margem + linha);
    saida.QuebraPagina(TModoSaida::Ambos, false);
}

void ImprimeDuplicataPreImpresso1(TImpressaoMatricial &saida, TDataSet &duplicatas)
{
    const QString documento = DupCampo(duplicatas, "documento");
    const QString valor = DupValor(duplicatas, "valor");
    DupEscreveLinhas(
        saida, 39,
        {{8, DupDir(DupData(duplicatas, "dlan"), 115)},
         {13, DupEsq(documento, 38) + DupEsq(valor, 23) + DupEsq(documento, 23) +
                  DupEsq(valor, 32) + DupEsq(DupData(duplicatas, "dvenc"), 27)},
         {20, DupEspacos(42) + DupEsq(DupCampo(duplicatas, "pardes"), 60)},
         {22, DupEspacos(42) +
                  DupEsq(DupCampo(duplicatas, "cliruacob") + QLatin1Char(' ') +
                             DupCampo(duplicatas, "clibaicob"),
                         94) +
                  DupEsq(DupCampo(duplicatas, "clifonecob"), 15)},
         {24, DupEspacos(42) + DupEsq(DupCampo(duplicatas, "mundes"), 77) +
                  DupEsq(DupCampo(duplicatas, "munufsigla"), 27) +
                  DupEsq(DupCampo(duplicatas, "clicepcob"), 10)},
         {26, DupEspacos(50) + DupEsq(DupCampo(duplicatas, "locdes"), 42)},
         {28, DupEspacos(53) + DupEsq(FormataCPFCNPJ(DupCampo(duplicatas, "parcnpjcpf")), 75) +
                  DupEsq(DupCampo(duplicatas, "parierg"), 20)},
         {30, DupEspacos(45) + DupEsq(DupExtenso(duplicatas).toUpper(), 100)}});
    saida.QuebraPagina(TModoSaida::Ambos, false);
}

void ImprimeDuplicataPreImpresso2(TImpressaoMatricial &saida, TDataSet &duplicatas)
{
    // Broken before anything is written, so an amount that does not fit stops the bill before its
    // first line.
    const QStringList extenso = QuebraExtensoDuplicata2(DupExtenso(duplicatas));
    const QString valor = DupValor(duplicatas, "valor");
    DupEscreveLinhas(
        saida, 47,
        {{8, DupExpandido + DupDir(DupData(duplicatas, "dlan", true), 61)},
         {14, DupExpandido + DupCentro(valor, 16, true) +
                  DupCentro(DupCampo(duplicatas, "documento"), 10, true) +
                  DupCentro(valor, 13, true) + DupCentro(DupCampo(duplicatas, "cprcod"), 11, true) +
                  DupCentro(DupData(duplicatas, "dvenc"), 10, true)},
         {23, DupEspacos(45) +
                  DupEsq(DupCampo(duplicatas, "pardes") + QStringLiteral(" - ") +
                             DupCampo(duplicatas, "parcod"),
                         69, true) +
                  DupEspacos(6) + DupEsq(DupCampo(duplicatas, "clicepcob"), 15, true)},
         {25, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "cliruacob"), 90, true)},
         {26, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "clibaicob"), 90, true)},
         {27, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "mundes"), 60, true) + DupEspacos(9) +
                  DupDir(DupCampo(duplicatas, "munufsigla"), 4, true)},
         {29, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "clifonecob"), 90, true)},
         {30, DupEspacos(45) + DupEsq(FormataCPFCNPJ(DupCampo(duplicatas, "parcnpjcpf")), 44) +
                  DupEspacos(25) + DupEsq(DupCampo(duplicatas, "parierg"), 30)},
         {32, DupExpandido + DupEspacos(21) + DupEsq(extenso.at(0), 47)},
         {34, DupExpandido + DupEspacos(21) + DupEsq(extenso.at(1), 47)}});
}

void ImprimeDuplicataPreImpresso3(TImpressaoMatricial &saida, TDataSet &duplicatas)
{
    // As in layout 2, the amount is checked before the first line goes out.
    const QStringList extenso = QuebraExtensoDuplicata3(DupExtenso(duplicatas));
    DupEscreveLinhas(
        saida, 45,
        {{10, DupExpandido + DupEspacos(39) + DupCentro(DupData(duplicatas, "dlan", true), 13)},
         {16, DupEspacos(31) + DupCentro(DupCampo(duplicatas, "documento"), 11, true) +
                  DupCentro(DupValor(duplicatas, "valor"), 16, true) +
                  DupCentro(DupCampo(duplicatas, "cprcod"), 12, true) +
                  DupCentro(DupData(duplicatas, "dvenc"), 15, true)},
         {23, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "pardes") + QStringLiteral(" - ") +
                                          DupCampo(duplicatas, "parcod"),
                                      59, true)},
         {25, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "cliruacob") + QLatin1Char(' ') +
                                          DupCampo(duplicatas, "clibaicob"),
                                      59, true)},
         {27, DupEspacos(45) + DupEsq(DupCampo(duplicatas, "mundes"), 26, true) + DupEspacos(5) +
                  DupCentro(DupCampo(duplicatas, "munufsigla"), 6, true) + DupEspacos(4) +
                  DupCentro(DupCampo(duplicatas, "clicepcob"), 18, true)},
         {29, DupEspacos(104)},
         {31, DupEspacos(45) +
                  DupCentro(FormataCPFCNPJ(DupCampo(duplicatas, "parcnpjcpf")), 26, true) +
                  DupEspacos(9) + DupCentro(DupCampo(duplicatas, "parierg"), 24, true)},
         {33, DupCondensado + DupEspacos(45) + DupEsq(extenso.at(0), 30)},
         {34, DupCondensado + DupEspacos(45) + DupEsq(extenso.at(1), 30)},
         {35, DupCondensado + DupEspacos(45) + DupEsq(extenso.at(2), 30)}});
}

void ImprimeDuplicatasTexto(TImpressaoMatricial &saida, TDataSet &duplicatas,
                            const QString &colunaMarca, int layout)
{
    using TLayout = void (*)(TImpressaoMatricial &, TDataSet &);
    // The position in the table is the layout number, so a new layout needs an entry here, a case
    // in ControleDuplicata and a wider range in `conhecido`.
    static const TLayout layouts[] = {ImprimeDuplicataFormularioContinuo,
                                      ImprimeDuplicataPreImpresso1, ImprimeDuplicataPreImpresso2,
                                      ImprimeDuplicataPreImpresso3};
    // Guards the table below against an index outside it. With an unknown layout the rows are
    // still walked to the end, but nothing is printed.
    const bool conhecido = layout >= 0 && layout <= 3;
    // The set-up goes once per file, before the first bill printed.
    bool configurada = false;
    // Starts from the first row whatever the current one is, and leaves the dataset at its end;
    // the previous position is not restored.
    for (duplicatas.First(); !duplicatas.Eof(); duplicatas.Next()) {
        if (!conhecido)
            continue;
        // The empty name is tested first, so no field is looked up without a mark column. The
        // comparison is exact: a lower-case "x" counts as unmarked.
        if (!colunaMarca.isEmpty() &&
            duplicatas.FieldByName(colunaMarca).AsString() != QLatin1String("X"))
            continue;
        // Reached only by a row that will be printed, so with nothing marked the printer receives
        // no set-up either. For rows marked X, blank, X the order is set-up, first bill, third
        // bill.
        if (!configurada) {
            saida.ImprimirControle(ControleDuplicata(layout), TModoSaida::SoImpressora);
            configurada = true;
        }
        layouts[layout](saida, duplicatas);
    }
}

void ImprimeDuplicatasArquivo(TDataSet &duplicatas, const QString &colunaMarca, int layout,
                              const QString &destino)
{
    TImpressaoMatricial saida(
        destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Duplicata.txt")));
    // The set-up depends on the layout and goes with the first bill (ImprimeDuplicatasTexto).
    saida.ControleInicial.clear();
    // The lines must be written between Iniciar and Finalizar. An exception raised by a layout,
    // such as an amount that does not fit, leaves this function without reaching Finalizar.
    saida.Iniciar();
    ImprimeDuplicatasTexto(saida, duplicatas, colunaMarca, layout);
    saida.Finalizar();
}
