/*
 * Describes an 88-line invoice form without margin and runs it on the plain `TLayoutNota`, with no
 * class of its own because no step of the run needs changing. `QuadroLayout22` gathers the header,
 * item and foot tables, takes its queries from layout 19 and sets the line positions. Both feet
 * end with the row built by `Canhoto`, which gives every page the same closing line with client
 * and invoice number. Everything particular to this form is therefore in the description, and a
 * change of position or width is a change of data only.
 */
#include "printing/invoice_layouts/Layout22.h"

#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout22 {

using namespace segmentos_nota;

// With no margin, the widths count from the first column: the invoice number, right-aligned in
// 135, ends at column 135, and the entry and exit marks start after 87 blanks.
QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(2, {Nf("nfnum", 135, 'd', QStringLiteral("000000"))}),
        Linha(4, {Brancos(87), Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 13), "saida")}),
        Linha(9, {Nf("opnfdes", 47, 'e'), V("cfop", 8, 'c'), V("iest", 28, 'c')}),
        Linha(13, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 136, 'e')}),
        Linha(16, {Cli("parfan", 85), V("cnpjcpfcliente", 20, 'c'), Nf("nfdemi", 26, 'd', Data)}),
        Linha(18, {Cli("cliruaent", 66), Cli("clibaient", 30, 'c'), Cli("clicepent", 20, 'c'),
                   Nf("nfdsai", 15, 'd', Data)}),
        Linha(21, {Cli("mundes", 50), Cli("clifoneent", 25, 'c'), Cli("munufsigla", 12, 'c'),
                   Cli("parierg", 26, 'c'), V("hora", 16, 'd')}),
    };
}

TLinhaLayout Canhoto()
{
    return Linha(83,
                 {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 90, 'e'),
                  Nf("nfnum", 10, 'e', QStringLiteral("000000"))});
}

// The carrier's rows keep blanks where layout 20 prints its address and registration number. These
// blanks hold the later columns in place: 79 + 3 + 18 + 6 + 30 and 72 + 28 + 6 + 30 both make 136.
// The order and representative rows get 0 instead of a line number, where layout 20 gives 75.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(58, {24, 28, 28, 28, 28}),
               LinhaDespesas(61, {24, 28, 28, 28, 28}),
               Linha(65, {S({car("pardes")}, 79, 'e'), V("frete", 3, 'd'), Brancos(18), Brancos(6),
                          Brancos(30)}),
               Linha(67, {Brancos(72), S({car("mundes")}, 28, 'c'), S({car("munufsigla")}, 6, 'c'),
                          Brancos(30)}),
               Linha(70, {V("qtdetotal", 13, 'e', Valores),
                          Txt(QStringLiteral("Diversas"), 36, 'c', true),
                          Txt(QStringLiteral("Diversas"), 19, 'c', true), Brancos(22),
                          Nf("nfpesob", 24, 'c', Valores), Nf("nfpesol", 22, 'c', Valores)}),
               Linha(73, {S(Folha("FOLHA "), 129, 'e')}),
           } +
           LinhasPedidoVendedor(0, "Car.: ", "Ped.Orvalek: ", "Ven.: ", {18, 18, 22, 25}) +
           QList<TLinhaLayout>{Canhoto()};
}

} // namespace layout22
} // namespace

// The line positions here and those inside the tables describe the same page and have to be moved
// together: header to 21, instalments from 23, items from 29, foot from 58.
TQuadroNota QuadroLayout22()
{
    using namespace segmentos_nota;
    using namespace layout22;
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88-line page
    TQuadroNota quadro = QuadroFormulario(
        22, QStringLiteral("ImprimeNFLayout22"), QStringLiteral("layout22"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58"), 0,
        Cabecalho(),
        {Linha(29, {Item("nfipprocod", 14), Item("prodes", 52), Item("nfigtcfopcod", 5, 'd'),
                    Brancos(7), Item("nfigtcst", 5, 'c'), Item("nfipuveun", 6, 'c'),
                    Item("nfiqtde", 11, 'd', QStringLiteral("#000")), Item("vun", 13, 'd', Valores),
                    Item("nfivt", 14, 'd', Valores),
                    Item("nfialiqicms", 6, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({57, 60, 64, 67, 69}, 134,
                                    Linha(73, {S(Folha("FOLHA "), 25, 'e')}), 0, 0, Canhoto()));
    // the invoiced value per unit and the sold total; the instalments with their payment form
    quadro.SqlItens = SqlItensLayout19();
    // The instalment cell below prints `fpgto`, which only this variant of the frame's query
    // supplies.
    quadro.SqlParcelas = SqlParcelasLayout19();
    // no file of its own: the set-up bytes, every form feed and the print state whatever the
    // destination
    quadro.Gravacao = TGravacaoNota::Sempre;
    quadro.ControleTambemNoArquivo = true;
    // The empty byte array means no paper feed at the top of the pages, unlike layouts 19 and 20;
    // the call is still needed for the form feeds in the file.
    PaginasTambemNoArquivo(quadro, QByteArray());
    quadro.LinhaAposRodape = false;
    quadro.LinhaItem = 29;
    // One line above the first item line, whereas layouts 19 and 20 use the same line for both.
    quadro.LinhaObservacao = 28;
    ContinuacaoLarga(quadro, 54);
    ObservacaoContribuinteDFAR(quadro, 134);
    // "n - date form  R$ value", four a row after 5 blanks, two rows
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.LinhaParcelas = 23;
    quadro.ParcelasPorLinha = 4;
    quadro.LinhasParcelas = 2;
    quadro.RecuoParcelas = 5;
    quadro.SeparadorParcelas = QStringLiteral(" ");
    // The first segment has no width, so its length follows its text and a longer payment form
    // pushes the value to the right. Only the value has a fixed width, 13 columns aligned left.
    quadro.CelulaParcela = {
        Seg({C("cprpg", "cprpgcod"), T(" - "), C("cprpg", "cprpgdvenc", Data), T(" "),
             C("cprpg", "fpgto"), T("  R$ ")}),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 13, 'e'),
    };
    return quadro;
}

void ImprimeNFLayout22(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    // The description is built anew for each call, and the base class runs it as it stands.
    TLayoutNota layout(QuadroLayout22());
    layout.Executa(sql, motivo, destino, avisar);
}
