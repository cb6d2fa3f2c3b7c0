/*
 * Prints the cancellation receipt of an invoice as plain text lines with printer control bytes.
 * EscreveComprovanteCancelamentoNF opens the invoice, client and instalment queries once and
 * passes them to the page writer for each copy, so the copies share the same cursors. The page
 * writer counts the lines it sends in order to place fixed lines, while operation, debtor and
 * collection type names are looked up as the page is written. The cancelled status is tested by a
 * separate function that the printing does not call, so checking it first is up to the caller.
 */
#include "invoicing/operations/ComprovanteCancelamentoNF.h"

#include "core/data/ConsultaSQL.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QDir>

#include <algorithm>

namespace {

// Contains a NUL byte, so it must be handled by its array size and not as a terminated string.
const char ConfiguracaoImpressoraCancNF[] = "\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1bO\x1b+B";

// The page's lines: a line with a place on the page is reached with blank lines; the others
// follow the previous one.
class TPaginaCancNF
{
public:
    explicit TPaginaCancNF(TRawPrinter &saida) : saida_(saida) {}

    void Na(int linha, const QString &texto)
    {
        while (atual_ < linha - 1) {
            saida_.WriteLine(QStringLiteral(" "));
            ++atual_;
        }
        Proxima(texto);
    }

    void Proxima(const QString &texto)
    {
        // The margin is added here, so the widths used by callers do not include these 8 columns.
        saida_.WriteLine(QString(8, QLatin1Char(' ')) + texto);
        ++atual_;
    }

private:
    // Held by reference: the printer must outlive the page. Bytes sent straight to the printer,
    // such as the set-up and the form feed, are not counted as lines.
    TRawPrinter &saida_;
    // Lines written so far, blank ones included. Each copy builds a new page object and so starts
    // again from 0.
    int atual_ = 0;
};

QString EsquerdaCancNF(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

// A null or empty code prints as zero instead of failing in the conversion: with the mask
// "0000000", 123 gives 0000123 and a missing loading gives 0000000.
QString CodigoCancNF(const Variant &valor, const char *mascara)
{
    return FormatFloat(QString::fromLatin1(mascara),
                       valor.IsNull() || valor.IsEmpty() ? 0.0 : valor.AsFloat());
}

void EscrevePaginaCancNF(TRawPrinter &saida, TQuery &nota, TQuery &cliente, TQuery &parcelas)
{
    // The explicit length keeps the NUL and what follows it; building the array from the pointer
    // alone would stop at that byte. The 1 taken off is the literal's own terminator.
    saida.Write(QByteArray(ConfiguracaoImpressoraCancNF, sizeof(ConfiguracaoImpressoraCancNF) - 1));
    TPaginaCancNF pagina(saida);
    const auto n = [&](const char *nome) -> TField & {
        return nota.FieldByName(QString::fromLatin1(nome));
    };
    // Without a client row every client field prints empty and the labels remain, so the page
    // keeps its layout.
    const auto c = [&](const char *nome) -> QString {
        return cliente.Eof() ? QString()
                             : cliente.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    pagina.Na(1, QStringLiteral("COMPROVANTE DE CANCELAMENTO DE NOTA FISCAL"));
    pagina.Na(2, EsquerdaCancNF(
                     QStringLiteral("NOTA: ") + CodigoCancNF(n("nfnum").Value(), "0000000"), 30) +
                     EsquerdaCancNF(QStringLiteral("SERIE: ") + n("nfserie").AsString(), 25) +
                     EsquerdaCancNF(QStringLiteral("DATA DE EMISSAO: ") +
                                        FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                                       n("nfdtemi").AsDateTime()),
                                    30));
    pagina.Na(3, QStringLiteral("OPERACAO : ") +
                     RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod=:0"),
                                     n("nfopnfcod").Value())
                         .AsString());
    pagina.Na(4, EsquerdaCancNF(QStringLiteral("CARREGAMENTO: ") +
                                    CodigoCancNF(n("nfcarcod").Value(), "0000000"),
                                30));
    // The escape byte and the "2" are separate literals because a hexadecimal escape takes in
    // every hex digit after it: "\x1b2" would be a single character.
    pagina.Na(6, QStringLiteral("\x1b") + QStringLiteral("2") + QStringLiteral("CLIENTE: ") +
                     CodigoCancNF(n("nfparcod").Value(), "000000000") + QStringLiteral(" - ") +
                     c("pardes"));
    pagina.Proxima(QStringLiteral("NOME FANTASIA: ") + c("parfan"));
    pagina.Proxima(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCPFCNPJ(c("parcnpjcpf")) +
                   QStringLiteral("       I.E.: ") + c("parierg"));
    pagina.Proxima(QStringLiteral("ENDERECO: ") + c("cliruaent") + QStringLiteral(" ") +
                   c("clibaient"));
    pagina.Proxima(QStringLiteral("CIDADE: ") + c("mundes") + QStringLiteral("-") +
                   c("munufsigla") + QStringLiteral("    CEP: ") + c("clicepent") +
                   QStringLiteral("    FONE: ") + c("clifoneent"));
    // The previous copy left the cursor at the end. Without this rewind, a second copy would show
    // no debtor and no instalments.
    parcelas.First();
    // The debtor comes from the first instalment. With no instalments the code is 0, printed as
    // 000000000, followed by whatever name the lookup returns for it.
    const Variant devedor =
        parcelas.Eof() ? Variant(0) : parcelas.FieldByName(QStringLiteral("cprdevparcod")).Value();
    pagina.Na(12,
              QStringLiteral("DEVEDOR: ") + CodigoCancNF(devedor, "000000000") +
                  QStringLiteral(" - ") +
                  RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"), devedor)
                      .AsString());
    pagina.Na(14, QStringLiteral("FATURAS CANCELADAS"));
    const QString regua(127, QLatin1Char('='));
    pagina.Proxima(regua);
    pagina.Na(16, EsquerdaCancNF(QStringLiteral("Fat."), 15) +
                      EsquerdaCancNF(QStringLiteral("Venc."), 20) +
                      EsquerdaCancNF(QStringLiteral("Valor"), 20) +
                      EsquerdaCancNF(QStringLiteral("Cobranca"), 40));
    double total = 0;
    bool algum = false;
    for (; !parcelas.Eof(); parcelas.Next()) {
        const auto p = [&](const char *nome) -> TField & {
            return parcelas.FieldByName(QString::fromLatin1(nome));
        };
        algum = true;
        // Replaced on each row, not accumulated: the printed total is the cprvt of the last row
        // read, not a sum of the instalment values.
        total = p("cprvt").AsFloat();
        // The first column joins title and instalment codes, so instalment 2 of title 350 prints
        // as "350-2".
        pagina.Proxima(
            EsquerdaCancNF(
                p("cprpgcprcod").AsString() + QStringLiteral("-") + p("cprpgcod").AsString(), 15) +
            EsquerdaCancNF(
                FormatDateTime(QStringLiteral("dd/mm/yyyy"), p("cprpgdvenc").AsDateTime()), 20) +
            EsquerdaCancNF(FormatFloat(QStringLiteral("#,##0.00"), p("cprpgv").AsFloat()), 20) +
            EsquerdaCancNF(RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                           p("cprpgtccod").Value())
                               .AsString(),
                           40));
    }
    // Without instalments the heading still prints, but the closing ruler and the total are left
    // out.
    if (algum) {
        pagina.Proxima(regua);
        pagina.Proxima(QStringLiteral("Valor Total: ") +
                       EsquerdaCancNF(FormatFloat(QStringLiteral("#,##0.00"), total), 15));
        pagina.Proxima(QString());
    }
    // Ejects the sheet, so the next copy begins at the top of a new one, in step with its line
    // count starting from 0.
    saida.Write(QByteArray("\f"));
}

} // namespace

void EscreveComprovanteCancelamentoNF(TRawPrinter &saida, int nfcod, int copias)
{
    const auto nota = AbreConsultaSQL(
        QStringLiteral("select nfnum, nfserie, nfparcod, nfempparcod, nfdtemi, nfopnfcod, "
                       "nfcarcod from nf where nfcod = :0"),
        nfcod);
    // An unknown invoice writes nothing at all, not even the set-up bytes.
    if (nota->Eof())
        return;
    // The client by its bound code; a client without municipality still shows.
    const auto cliente = AbreConsultaSQL(
        QStringLiteral("select cliparcod,pardes,parfan,parcnpjcpf,cliruaent,clibaient,clicepent,"
                       "mundes, clifoneent,munufsigla,parierg,cliloccod from par join cli on "
                       "parcod = :0 and parcod = cliparcod left join mun on climuncodent = "
                       "muncod"),
        nota->FieldByName(QStringLiteral("nfparcod")).Value());
    // The titles are found by company, number, series and party, not by the invoice code. Their
    // status is selected but not filtered on. The ordering puts the lowest title and instalment
    // first, which decides the debtor shown on the page.
    const auto parcelas = AbreConsultaSQL(
        QStringLiteral("select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cprvt,cprpgtccod,cprparcod,"
                       "cprdevparcod,cprpgsta from cpr join cprpg on cprtipo='CRC' and "
                       "cprempparcod = :0 and cprdocnum = :1 and cprdocserie = :2 and cprparcod = "
                       ":3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod order by "
                       "cprpgcprcod,cprpgcod"),
        VarArrayOf({nota->FieldByName(QStringLiteral("nfempparcod")).Value(),
                    nota->FieldByName(QStringLiteral("nfnum")).Value(),
                    nota->FieldByName(QStringLiteral("nfserie")).Value(),
                    nota->FieldByName(QStringLiteral("nfparcod")).Value()}));
    // Zero or negative copies still print one page.
    for (int i = 0; i < std::max(1, copias); ++i)
        EscrevePaginaCancNF(saida, *nota, *cliente, *parcelas);
}

bool NotaCanceladaParaComprovante(int nfcod)
{
    // The code is first exchanged for the four key values, which come back as an array in select
    // order; the status is then read by that key.
    const Variant chave = RetornaValorSQL(
        QStringLiteral("select nfnum, nfserie, nfparcod, nfempparcod from nf where nfcod = :0"),
        nfcod);
    return RetornaValorSQL(QStringLiteral("select nfsta from nf where nfnum=:0 and nfserie=:1 and "
                                          "nfparcod=:2 and nfempparcod=:3"),
                           VarArrayOf({chave[0], chave[1], chave[2], chave[3]}))
               .AsString() == QLatin1String("EX");
}

QString ArquivoComprovanteCancelamentoNF()
{
    // Only builds the path; the file is neither created nor checked here.
    return QDir(PastaDesktop()).filePath(QStringLiteral("CancelamentoNF.txt"));
}
