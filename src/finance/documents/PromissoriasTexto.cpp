/*
 * Prints promissory notes as fixed-width text inside a frame of dashes and bars. The file routine
 * opens the output, walks the notes and closes it; the walk picks the marked notes, sends the
 * printer set-up once and has each note drawn. Every framed line must be exactly as wide as the
 * others between its bars, so its pieces are sized to add up to that width. The notes' dataset
 * supplies the values and the keys for the parties, whose data is looked up for each note.
 */
#include "finance/documents/PromissoriasTexto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Extenso.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"

#include <QDateTime>

namespace {

constexpr int LarguraPromissoria = 91; // between the frame's bars

QString CampoPromissoria(TDataSet &notas, const char *nome)
{
    return notas.FieldByName(QString::fromLatin1(nome)).AsString();
}

// "  | " + the text in 90 columns (cut) + "|".
QString LinhaTextoPromissoria(const QString &texto)
{
    // The space after the bar and the 90 columns of text make the 91 of the frame.
    return QStringLiteral("  | ") + AlinhaTexto(texto, 90, QLatin1Char('e'), true) +
           QLatin1Char('|');
}

QString LinhaTracosPromissoria(bool barras)
{
    // Without bars, a third space takes the place of the left one, so the dashes of the outer
    // edges stay in line with those of the inner rules.
    const QString tracos = RepeteCaractere(QLatin1Char('-'), LarguraPromissoria);
    return barras ? QStringLiteral("  |") + tracos + QLatin1Char('|')
                  : QStringLiteral("   ") + tracos;
}

QString LinhaVaziaPromissoria()
{
    return QStringLiteral("  |") + QString(LarguraPromissoria, QLatin1Char(' ')) + QLatin1Char('|');
}

} // namespace

QByteArray ControlePromissorias()
{
    // The length is given because the third byte is zero: read as a plain C string, the sequence
    // would end after two bytes. It must be 13, the sum of the pieces (3 + 3 + 2 + 3 + 2), and has
    // to change with them.
    return QByteArray("\x1b\x78\x00"
                      "\x1b\x21\x01"
                      "\x1b\x30"
                      "\x1b\x43\x1d"
                      "\x1b\x4f",
                      13);
}

// Draws one note at the dataset's current row without moving it. The fixed part takes 21 lines and
// the promise adds as many as it wraps into, so with pages of 29 lines there is room for 8 of
// those.
void ImprimePromissoria(TImpressaoMatricial &saida, TDataSet &notas)
{
    const QDate vencimento = notas.FieldByName(QStringLiteral("dtvenc")).AsDateTime().date();
    const double valor = notas.FieldByName(QStringLiteral("valor")).AsFloat();
    // The columns come back by position: 0 name, 1 document, 2 municipality, 3 state. Changing
    // their order in the statement means changing the indexes used below.
    const Variant beneficiario = RetornaValorSQL(
        QStringLiteral("select pardes,parcnpjcpf,mundes,munufsigla from par join mun on muncod "
                       "= parmuncod and parcod =:0"),
        notas.FieldByName(QStringLiteral("empcod")).Value());
    // The issuer's address is the client's collection address.
    const Variant emitente = RetornaValorSQL(
        QStringLiteral("select pardes,parcnpjcpf,cliruacob,clibaicob,mundes,munufsigla,parfan "
                       "from par join cli on parcod =:0 and cliparcod = parcod join mun on "
                       "climuncodcob = muncod"),
        notas.FieldByName(QStringLiteral("clicod")).Value());
    // The place beside the signature is that of the session's company, while "Pagavel em" uses the
    // municipality of the note's own company.
    const QString praca =
        RetornaValorSQL(QStringLiteral("select mundes from par join mun on parcod=:0 and "
                                       "parmuncod=muncod"),
                        Sessao.CodigoEmpresa)
            .AsString();

    saida.ImprimirLinha(LinhaTracosPromissoria(false));
    // After the left bar: 9 for " Numero: ", 47 for the number, 2 for the middle bar and its
    // space, 32 for the due date and 1 space, 91 in all. The words in the date pattern are quoted
    // because an unquoted "d" would be read as the day.
    saida.ImprimirLinha(
        QStringLiteral("  | Numero: ") +
        AlinhaTexto(CampoPromissoria(notas, "nfnum"), 47, QLatin1Char('e'), false) +
        QStringLiteral("| ") +
        AlinhaTexto(QStringLiteral("Vencimento: ") +
                        FormatDateTime(QStringLiteral("' 'dd' de 'mmmm 'de' yyyy"), vencimento),
                    32, QLatin1Char('d'), true) +
        QStringLiteral(" |"));
    saida.ImprimirLinha(LinhaTracosPromissoria(true));
    // The same sum with other parts: 1 + 55 + 2 + 33 = 91. The middle bar therefore stands one
    // column left of the one above.
    saida.ImprimirLinha(
        QStringLiteral("  | ") +
        AlinhaTexto(QStringLiteral("R$: ") + FormatFloat(QStringLiteral("#,##0.00"), valor), 55,
                    QLatin1Char('e'), true) +
        QStringLiteral("| ") +
        AlinhaTexto(QStringLiteral("Vendedor: ") + CampoPromissoria(notas, "rcacod") +
                        QLatin1Char('-') + CampoPromissoria(notas, "rcafan"),
                    33, QLatin1Char('c'), true) +
        QLatin1Char('|'));
    saida.ImprimirLinha(LinhaTracosPromissoria(true));
    saida.ImprimirLinha(LinhaVaziaPromissoria());
    saida.ImprimirLinha(
        LinhaTextoPromissoria(QStringLiteral("Ao(s) ") + DataPorExtenso(vencimento)));
    saida.ImprimirLinha(LinhaVaziaPromissoria());
    saida.ImprimirLinha(
        LinhaTextoPromissoria(QStringLiteral("Pagarei por esta unica via de NOTA PROMISSORIA a ") +
                              beneficiario[0].AsString()));
    // Amounts in words vary in length, so the promise is joined into one text and wrapped at 90,
    // the width LinhaTextoPromissoria takes, and each piece gets its own bars.
    const QString promessa = QStringLiteral("CNPJ/CPF: ") + beneficiario[1].AsString() +
                             QStringLiteral(" ou a sua ordem a quantia de: ") +
                             ValorPorExtenso(true, valor) +
                             QStringLiteral(" em moeda corrente desse pais.");
    for (const QString &pedaco : QuebraTextoLinhas(promessa, 90, true, false))
        saida.ImprimirLinha(LinhaTextoPromissoria(pedaco));
    saida.ImprimirLinha(LinhaTracosPromissoria(true));
    saida.ImprimirLinha(LinhaVaziaPromissoria());
    saida.ImprimirLinha(LinhaTextoPromissoria(QStringLiteral("Pagavel em: ") +
                                              beneficiario[2].AsString() + QStringLiteral(" - ") +
                                              beneficiario[3].AsString()));
    saida.ImprimirLinha(
        LinhaTextoPromissoria(QStringLiteral("Emitente:   ") + emitente[0].AsString()));
    saida.ImprimirLinha(LinhaTextoPromissoria(QStringLiteral("CPF/CNPJ:   ") +
                                              FormataCPFCNPJ(emitente[1].AsString())));
    saida.ImprimirLinha(
        LinhaTextoPromissoria(QStringLiteral("Fantasia:   ") + emitente[6].AsString()));
    saida.ImprimirLinha(
        LinhaTextoPromissoria(QStringLiteral("Endereco:   ") + emitente[2].AsString() +
                              QLatin1Char(' ') + emitente[3].AsString() + QLatin1Char(' ') +
                              emitente[4].AsString() + QLatin1Char(' ') + emitente[5].AsString()));
    saida.ImprimirLinha(LinhaVaziaPromissoria());
    // The municipality is written as it is, never read as part of the date's pattern (a name
    // with an apostrophe, "D'OESTE", would otherwise break the pattern).
    const QString localData =
        praca + FormatDateTime(QStringLiteral("', 'dd' de 'mmmm' de 'yyyy"), DataHoraServidor());
    // 1 + 50 + 38 + 2 = 91, with the underscores as the line to sign on. A long municipality name
    // is cut at 50 with its date, so the underscores keep their place.
    saida.ImprimirLinha(QStringLiteral("  | ") +
                        AlinhaTexto(localData, 50, QLatin1Char('e'), true) +
                        RepeteCaractere(QLatin1Char('_'), 38) + QStringLiteral("  |"));
    // 1 + 77 + 13 = 91; the word is set to the right of its 77 columns, which brings it under the
    // signing line.
    saida.ImprimirLinha(QStringLiteral("  | ") +
                        AlinhaTexto(QStringLiteral("Assinatura"), 77, QLatin1Char('d'), false) +
                        QString(13, QLatin1Char(' ')) + QLatin1Char('|'));
    saida.ImprimirLinha(LinhaVaziaPromissoria());
    saida.ImprimirLinha(LinhaTracosPromissoria(false));
    // The break is asked for the printer only; each note ends its own page.
    saida.QuebraPagina(TModoSaida::SoImpressora, false);
}

void ImprimePromissoriasTexto(TImpressaoMatricial &saida, TDataSet &notas,
                              const QString &colunaMarca, int layout)
{
    // The set-up goes out with the first note printed, so a run in which no note is marked sends
    // nothing to the printer.
    bool configurada = false;
    for (notas.First(); !notas.Eof(); notas.Next()) {
        // An empty column name means there are no marks and every note passes; otherwise only rows
        // with "X" do.
        if (!colunaMarca.isEmpty() &&
            notas.FieldByName(colunaMarca).AsString() != QLatin1String("X"))
            continue;
        if (layout != 0)
            continue;
        if (!configurada) {
            saida.ImprimirControle(ControlePromissorias(), TModoSaida::SoImpressora);
            configurada = true;
        }
        ImprimePromissoria(saida, notas);
    }
}

void ImprimePromissoriasArquivo(int layout, const QString &destino, TDataSet &notas,
                                const QString &colunaMarca)
{
    TImpressaoMatricial saida(
        destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Promissoria.txt")));
    // The set-up is the layout's own, sent with the first note.
    saida.ControleInicial.clear();
    // The page length is set before Iniciar opens the output, like the cleared set-up above.
    saida.LinhasPorPagina = 29;
    saida.Iniciar();
    // The walk moves through the whole dataset; with its controls disabled, the screen's grid does
    // not follow every step.
    notas.DisableControls();
    try {
        ImprimePromissoriasTexto(saida, notas, colunaMarca, layout);
    } catch (...) {
        // Enabled again before the error goes on to the caller, or the screen would stay cut off
        // from the dataset.
        notas.EnableControls();
        throw;
    }
    notas.EnableControls();
    saida.Finalizar();
}
