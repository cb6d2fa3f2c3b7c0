/*
 * Describes and runs the wide form that layout codes 35 and 36 share. QuadroLayout35e36 starts
 * from layout 34's form, replaces the header, item line and both footers, and then resets the
 * fields in which it departs from that base, mainly the transport query and the instalments. The
 * helpers in the anonymous namespace return plain line descriptions, which DefineFormulario
 * receives in one call. Layout 37 builds on this form in turn, so a field changed here reaches it
 * unless it is overridden there.
 */
#include "printing/invoice_layouts/Layout35e36.h"

#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout34.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout35e36 {

using namespace segmentos_nota;

QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(2, {Brancos(86), Condicionado(Txt(QStringLiteral("X"), 14, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 14), "saida"),
                  Nf("nfnum", 35, 'd', QStringLiteral("000000"))}),
        Linha(9, {Nf("opnfdes", 45, 'e'), V("cfop", 10, 'c')}),
        Linha(13, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 77, 'e'),
                   V("cnpjcpfcliente", 37, 'c'), Nf("nfdemi", 21, 'd', Data)}),
        Linha(16, {Cli("cliruaent", 72), Cli("clibaient", 24, 'c'), Cli("clicepent", 18, 'c'),
                   Nf("nfdsai", 21, 'd', Data)}),
        Linha(19, {Cli("mundes", 51), Cli("clifoneent", 20, 'c'), Cli("munufsigla", 6, 'c'),
                   Cli("parierg", 37, 'c')}),
        // after the instalments: the heading of the items' CFOP column
        Linha(25, {Txt(QStringLiteral("CFOP"), 78, 'd', true)}),
    };
}

TLinhaLayout Canhoto()
{
    // DeValor puts the client's formatted number inside a joined text; V, used in the header,
    // makes a whole cell of the same value and could not be mixed with the name.
    return Linha(83, {Brancos(20),
                      S({P::DeValor(QStringLiteral("cnpjcpfcliente")), T(" - "), C("cli", "parfan"),
                         T(" - "), C("cli", "cliparcod")},
                        92, 'e'),
                      Nf("nfnum", 22, 'd', QStringLiteral("000000"))});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return {
        LinhaImpostos(57, {23, 27, 29, 27, 29}),
        LinhaDespesas(60, {23, 27, 29, 27, 29}),
        Linha(64, {S({car("pardes")}, 60, 'e'), V("frete", 16, 'd'), Brancos(18), Brancos(5),
                   V("cnpjcpftransportadora", 36, 'c')}),
        Linha(67, {S({car("parrua"), T(" "), car("parbai")}, 68, 'e'), S({car("mundes")}, 26, 'c'),
                   S({car("munufsigla")}, 6, 'c'), S({car("parierg")}, 35, 'c')}),
        Linha(70, {V("qtdetotal", 14, 'c', Valores), Txt(QStringLiteral("Diversas"), 33, 'c', true),
                   Txt(QStringLiteral("Diversas"), 21, 'c', true), Brancos(19),
                   Nf("nfpesob", 25, 'c', Valores), Nf("nfpesol", 23, 'c', Valores)}),
        Linha(73, {S(Folha("FOLHA "), 17, 'e'),
                   S({T("Car: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 17, 'e'),
                   S({T("RCA: "), C("pv", "pvparcod", QStringLiteral("#0000"))}, 17, 'e'),
                   S({T("MOT: "), C("nf", "nfmotcod", QStringLiteral("#0000"))}, 17, 'e')}),
        Linha(0, {S({T("Ped.Feldor: "), C("nfi", "nfippcod")}, 20, 'e'),
                  S({T("Fantasia: "), C("cli", "parfan")}, 50, 'e')}),
        Linha(0, {S({T("Ped.Cli.: "), C("pv", "pvpedcli")}, 20, 'e'),
                  S({T("Contato: "), C("cli", "clicontato")}, 50, 'e')}),
        LinhaDevolucao(70),
        Canhoto(),
    };
}

} // namespace layout35e36
} // namespace

TQuadroNota QuadroLayout35e36()
{
    using namespace segmentos_nota;
    using namespace layout35e36;
    // Layout 34 supplies the page-start feed and the instalment query with the payment form. The
    // fpgto cell below depends on that query, so a base without it would not do.
    TQuadroNota quadro = QuadroLayout34();
    // draft, 10 cpi, condensed, 1/8" lines, 88-line page
    DefineFormulario(
        quadro, 35, QStringLiteral("ImprimeNFLayout35e36"), QStringLiteral("layout35e36"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x58"), 1, Cabecalho(),
        {Linha(27, {Item("nfipprocod", 13, 'e', QStringLiteral("#0000")), Item("prodes", 61),
                    Item("nfigtcfopcod", 4, 'd'), Item("nfigtcst", 7, 'c'),
                    Item("nfipuveun", 6, 'c'), Item("nfiqtde", 10, 'd', QStringLiteral("#000")),
                    Item("vun", 15, 'd', Valores), Item("nfivt", 16, 'd', Valores)})},
        Rodape(),
        RodapeContinuacaoFormulario({57, 60, 64, 67, 70}, 134,
                                    Linha(73, {S(Folha("FOLHA "), 53, 'e')}), 3, 70, Canhoto()));
    // the carrier, else the driver, whether or not the invoice is in a loading
    quadro.SqlCarregamento = SqlTransportadoraOuMotorista();
    // Must equal the 27 of the item table above, as must LinhaObservacao.
    quadro.LinhaItem = 27;
    quadro.LinhaObservacao = 27;
    quadro.LinhaContinuacao = 54;
    quadro.LarguraObservacao = 135;
    // every instalment, three a row on two rows at 22, no indent
    quadro.ParcelasSoBoletos = false;
    quadro.LinhaParcelas = 22;
    quadro.LinhasParcelas = 2;
    quadro.RecuoParcelas = 0;
    // Undoes the 4 that layout 34 sets for the rows after the first; left in place, the second row
    // would start four columns to the right of the first.
    quadro.RecuoParcelasSeguintes = -1;
    // 3+10+6+11+12 is 42 columns an entry, so three a row take 126 of the 135 available, and the
    // two rows hold six instalments.
    quadro.CelulaParcela = {
        Txt(QStringLiteral(" | "), 3),
        S({C("cprpg", "cprpgcprcod", QStringLiteral("#0000")), T("-"), C("cprpg", "cprpgcod")}, 10,
          'e'),
        S({C("cprpg", "fpgto")}, 6, 'e'),
        S({C("cprpg", "cprpgdvenc", Data)}, 11, 'd'),
        S({C("cprpg", "cprpgv", Valores)}, 12, 'd'),
    };
    return quadro;
}

void ImprimeNFLayout35e36(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                          bool avisar)
{
    TLayoutNota layout(QuadroLayout35e36());
    layout.Executa(sql, motivo, destino, avisar);
}
