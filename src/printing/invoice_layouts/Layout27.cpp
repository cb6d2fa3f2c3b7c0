/*
 * Defines layout 27 as a variation of layout 22's frame and prints it with the plain TLayoutNota
 * run, without hooks of its own. QuadroLayout27 copies 22's frame, has DefineFormulario put in the
 * rows built by the local functions, and then adjusts output, line positions, observation and
 * instalment cells. The order matters: the copy comes first, because the set-up bytes are read
 * back from it and later assignments overwrite what it brought.
 */
#include "printing/invoice_layouts/Layout27.h"

#include "core/text/Texto.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout22.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout27 {

using namespace segmentos_nota;

QList<TLinhaLayout> Cabecalho()
{
    // operation 214: neither the exit date nor the exit time, narrower postal code and IE
    const auto comHora = [](TSegmento segmento) {
        // Postal code and IE appear twice in the header, once under each of the two conditions.
        // Exactly one condition has to hold for an invoice, or these fields would print twice or
        // not at all.
        return Condicionado(std::move(segmento), "saidacomhora");
    };
    const auto semHora = [](TSegmento segmento) {
        return Condicionado(std::move(segmento), "saidasemhora");
    };
    return {
        Linha(1, {Brancos(86), Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 13), "saida"),
                  Nf("nfnum", 33, 'd', QStringLiteral("000000"))}),
        Linha(7, {Nf("opnfdes", 37, 'e'), V("cfop", 6, 'c'), V("iest", 30, 'c')}),
        Linha(11, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 85, 'e'),
                   V("cnpjcpfcliente", 30, 'c'), Nf("nfdemi", 18, 'd', Data)}),
        Linha(14,
              {Cli("cliruaent", 62), Cli("clibaient", 30, 'c'), semHora(Cli("clicepent", 20, 'c')),
               comHora(Cli("clicepent", 30, 'c')), comHora(Nf("nfdsai", 11, 'd', Data))}),
        Linha(17, {Cli("mundes", 50), Cli("clifoneent", 25, 'c'), Cli("munufsigla", 12, 'c'),
                   semHora(Cli("parierg", 26, 'c')), comHora(Cli("parierg", 34, 'c')),
                   comHora(V("hora", 11, 'd'))}),
    };
}

TLinhaLayout Canhoto()
{
    // Stands on both footers at a fixed line, so the stub carries the party and the invoice number
    // on continued pages too.
    return Linha(82,
                 {Brancos(24), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 90, 'e'),
                  Nf("nfnum", 10, 'e', QStringLiteral("000000"))});
}

// The line is a parameter because the sheet number opens the normal footer at 51, above the
// totals, but is written after the continuation line on a continued page.
TLinhaLayout LinhaFolha(int linha)
{
    return Linha(linha, {S(Folha("FOLHA "), 25, 'e')});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaFolha(51),
               Linha(58, {Nf("nfbcicms", 23, 'd', Valores), Nf("nfvicms", 23, 'd', Valores),
                          Nf("nfvf", 33, 'd', Valores), Txt(QStringLiteral("0,00"), 23, 'd', true),
                          Nf("nfvp", 25, 'd', Valores)}),
               LinhaValores(61, {"nfbcicmssub", "nfvicmssub", "nfvodesp", "nfvipi", "nfvc"},
                            {23, 23, 23, 28, 25}, {}),
               Linha(65, {S({car("pardes")}, 65, 'e'), V("frete", 16, 'd'), Brancos(5), Brancos(14),
                          Brancos(4), V("cnpjcpftransportadora", 21, 'c')}),
               Linha(67, {S({car("parrua"), T(", "), car("parbai")}, 58, 'e'),
                          S({car("mundes")}, 35, 'c'), S({car("munufsigla")}, 12, 'c'),
                          S({car("parierg")}, 10, 'c')}),
               Linha(70, {V("qtdetotal", 23, 'e', Valores),
                          Txt(QStringLiteral("Diversas"), 19, 'c', true),
                          Txt(QStringLiteral("Diversas"), 24, 'c', true), Brancos(29),
                          Nf("nfpesob", 20, 'c', Valores), Nf("nfpesol", 18, 'c', Valores)}),
           } +
           LinhasPedidoVendedor(73,
                                "Carregamento: ", "Ped.Feldor: ", "Vendedor: ", {18, 18, 18, 25}) +
           QList<TLinhaLayout>{Canhoto()};
}

// Written after the continuation line of line 71: every target lies above it, so the lines
// follow one another from line 72 and the totals area stays blank.
QList<TLinhaLayout> RodapeContinuacao()
{
    return QList<TLinhaLayout>{LinhaFolha(54)} +
           RodapeContinuacaoFormulario({58, 61, 65, 67}, 134,
                                       Linha(70, {Txt(RepeteCaractere(QLatin1Char('*'), 61))}), 0,
                                       0, Canhoto());
}

} // namespace layout27
} // namespace

TQuadroNota QuadroLayout27()
{
    using namespace segmentos_nota;
    using namespace layout27;
    // Brings 22's queries and whatever neither DefineFormulario nor the assignments below replace,
    // so a change to layout 22's queries reaches this form as well.
    TQuadroNota quadro = QuadroLayout22();
    DefineFormulario(
        quadro, 27, QStringLiteral("ImprimeNFLayout27"), QStringLiteral("layout27"),
        quadro.Descricao.Pagina.ControleInicial, 3, Cabecalho(),
        {Linha(26, {Item("nfipprocod", 8), Item("prodes", 61), Item("nfigtcfopcod", 5, 'c'),
                    Item("nfigtcst", 7, 'c'), Item("nfipuveun", 4),
                    Item("nfiqtde", 7, 'd', QStringLiteral("#000")), Item("vun", 19, 'd', Valores),
                    Item("nfivt", 16, 'd', Valores),
                    Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // a file of its own: the set-up bytes and the feed after an invoice on the printer only;
    // the page heads (1/180" feed) and the page-break feeds in both
    quadro.Descricao.Pagina.Arquivo = QStringLiteral("Pedido.txt");
    // Layout 22 sends the set-up bytes and its form feeds to the file too, and these settings
    // arrive with the copy; they have to be switched off here.
    quadro.ControleTambemNoArquivo = false;
    quadro.SaltoAposNotaArquivo = false;
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x01");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    // Must equal the line of the item row passed to DefineFormulario above.
    quadro.LinhaItem = 26;
    quadro.LinhaObservacao = 31;
    quadro.LinhaContinuacao = 71;
    // Appended to the sources inherited from 22, so the orders' note comes after them; an
    // assignment would drop the tax messages.
    quadro.FontesObservacao << TFonteObservacaoNota::ObservacaoPedidos;
    // three a row in fixed columns after 15 blanks, two rows
    quadro.LinhaParcelas = 21;
    quadro.ParcelasPorLinha = 3;
    // Each cell below is 9 + 14 + 13 = 36 columns wide, so the three instalments of a row start
    // after 15, 51 and 87 columns and end at 123.
    quadro.RecuoParcelas = 15;
    // The separator inherited from 22 would push the second and third cells out of their columns.
    quadro.SeparadorParcelas.clear();
    quadro.CelulaParcela = {
        S({C("cprpg", "cprpgcod")}, 9, 'e'),
        S({C("cprpg", "cprpgdvenc", Data), T("-"), C("cprpg", "fpgto")}, 14, 'c'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 13, 'c'),
    };
    return quadro;
}

void ImprimeNFLayout27(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout27());
    layout.Executa(sql, motivo, destino, avisar);
}
