/*
 * Describes an 88-line invoice form and runs it through the shared frame with no printing hooks of
 * its own. `QuadroLayout20` joins the header, item and foot tables with layout 19's queries and
 * sets where instalments, items and observation start. The result goes to `TLayoutNota` through
 * the public constructor; the protected one accepts a finished description instead, which is how
 * layout 21 reuses the form. A change to a table or setting here therefore reaches layout 21 too,
 * unless it overrides that part.
 */
#include "printing/invoice_layouts/Layout20.h"

#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout20 {

using namespace segmentos_nota;

// The exit date and the time carry the condition "saidacomhora". Layout 21 looks for that exact
// text in the "cabecalho" table and clears it to print both every time, so renaming it here alone
// would bring the condition back there.
QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(7, {Txt(QString(), 85), Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 13), "saida"),
                  Nf("nfnum", 33, 'd', QStringLiteral("000000"))}),
        Linha(13, {Nf("opnfdes", 47, 'e'), V("cfop", 6, 'c'), V("iest", 30, 'c')}),
        Linha(17, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 85, 'e'),
                   V("cnpjcpfcliente", 20, 'c'), Nf("nfdemi", 23, 'd', Data)}),
        Linha(20, {Cli("cliruaent", 62), Cli("clibaient", 30, 'c'), Cli("clicepent", 20, 'c'),
                   Condicionado(Nf("nfdsai", 16, 'd', Data), "saidacomhora")}),
        Linha(23, {Cli("mundes", 50), Cli("clifoneent", 25, 'c'), Cli("munufsigla", 12, 'c'),
                   Cli("parierg", 26, 'c'), Condicionado(V("hora", 16, 'd'), "saidacomhora")}),
    };
}

// Shared by both feet, so the page number sits on the same line on the last page and on the ones
// before it.
TLinhaLayout LinhaFolha()
{
    return Linha(56, {S(Folha("FOLHA "), 25, 'e')});
}

// The number line at 84 must remain the final entry: the continuation foot fetches it with
// `constLast()`.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    QList<TLinhaLayout> rodape{
        LinhaFolha(),
        LinhaImpostos(60, {23, 23, 23, 23, 25}),
        LinhaDespesas(63, {23, 23, 23, 23, 25}),
        Linha(67, {S({car("pardes")}, 58, 'e'), V("frete", 16, 'd'), Brancos(23),
                   V("cnpjcpftransportadora", 18, 'c')}),
        Linha(69, {S({car("parrua"), T(", "), car("parbai")}, 58, 'e'), S({car("mundes")}, 35, 'c'),
                   S({car("munufsigla")}, 4, 'c'), S({car("parierg")}, 18, 'c')}),
        Linha(72, {V("qtdetotal", 23, 'e', Valores), Txt(QStringLiteral("Diversas"), 19, 'c', true),
                   Txt(QStringLiteral("Diversas"), 24, 'c', true), Brancos(24),
                   Nf("nfpesob", 20, 'c', Valores), Nf("nfpesol", 18, 'c', Valores)}),
    };
    // the representative's name and mobile whole
    rodape +=
        LinhasPedidoVendedor(75, "Carregamento: ", "Ped.Orvalek: ", "Vendedor: ", {18, 18, 0, 25});
    // Added after the order and representative rows so that the table ends with the invoice
    // number.
    rodape << Linha(84,
                    {Brancos(24), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 90, 'e'),
                     Nf("nfnum", 10, 'e', QStringLiteral("000000"))});
    return rodape;
}

QList<TLinhaLayout> RodapeContinuacao()
{
    // the continuation at line 73, between the crossed-out volumes and the number line
    QList<TLinhaLayout> rodape{LinhaFolha()};
    // The crossed-out rows repeat the lines of the last page's foot, 60, 63, 67, 69 and 72; moving
    // one there means moving it here.
    rodape += RodapeContinuacaoFormulario({60, 63, 67, 69}, 134,
                                          Linha(72, {Txt(RepeteCaractere(QLatin1Char('*'), 61))}),
                                          0, 0, Rodape().constLast());
    rodape.insert(rodape.size() - 1, Linha(73, {V("continuacao", 0, 'e')}));
    return rodape;
}

} // namespace layout20
} // namespace

// Layout 21 starts from a copy of this description, so what is set here is also its default.
TQuadroNota QuadroLayout20()
{
    using namespace segmentos_nota;
    using namespace layout20;
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88-line page
    TQuadroNota quadro = QuadroFormulario(
        20, QStringLiteral("ImprimeNFLayout20"), QStringLiteral("layout20"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58"), 3,
        Cabecalho(),
        {Linha(33, {Item("nfipprocod", 8), Item("prodes", 61), Item("nfigtcfopcod", 7, 'c'),
                    Item("nfigtcst", 9, 'c'), Item("nfipuveun", 4),
                    Item("nfiqtde", 10, 'd', QStringLiteral("#000")), Item("vun", 14, 'd', Valores),
                    Item("nfivt", 16, 'd', Valores),
                    Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // layout 19's queries
    quadro.SqlItens = SqlItensLayout19();
    // Supplies `fpgto`, which the instalment cell below prints after the due date.
    quadro.SqlParcelas = SqlParcelasLayout19();
    // the print state, the page heads (1/180" feed) and the form feeds whatever the destination
    quadro.Gravacao = TGravacaoNota::Sempre;
    PaginasTambemNoArquivo(quadro, QByteArrayLiteral("\x1b\x4a\x01"));
    quadro.LinhaAposRodape = false;
    quadro.LinhaItem = 33;
    quadro.LinhaObservacao = 33;
    quadro.ContinuacaoNoRodape = true;
    // Passes 0 where layout 22 passes 54, since the text already has its place in the foot.
    ContinuacaoLarga(quadro, 0);
    // 134 is the width of the item row: 8 + 61 + 7 + 9 + 4 + 10 + 14 + 16 + 5.
    ObservacaoContribuinteDFAR(quadro, 134);
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.LinhaParcelas = 26;
    quadro.ParcelasPorLinha = 3;
    quadro.LinhasParcelas = 2;
    quadro.RecuoParcelas = 15;
    quadro.CelulaParcela = {
        S({C("cprpg", "cprpgcod")}, 9, 'e'),
        S({C("cprpg", "cprpgdvenc", Data), T("-"), C("cprpg", "fpgto")}, 14, 'c'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 18, 'c'),
    };
    return quadro;
}

TLayoutNota20::TLayoutNota20() : TLayoutNota(QuadroLayout20()) {}

// Takes the description by value and moves it on to the base class, so a derived form can build
// its own and hand it over without another copy.
TLayoutNota20::TLayoutNota20(TQuadroNota quadro) : TLayoutNota(std::move(quadro)) {}

void ImprimeNFLayout20(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota20 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
