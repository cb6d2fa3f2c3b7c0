/*
 * Describes one printed invoice form as data and runs it through the shared frame `TLayoutNota`.
 * Tables of lines and segments give the header, the item row, the foot of the last page and the
 * foot of the pages before it; `QuadroLayout19` joins them with the queries, printer bytes and
 * line positions, and the layout's constructor hands the result to the base class. During the run
 * only two hooks step in, one for each item's discount percentage and one for the line after the
 * items. The two query builders are shared: layouts 20, 21 and 22 take their items and instalments
 * from them.
 */
#include "printing/invoice_layouts/Layout19.h"

#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout19 {

using namespace segmentos_nota;

// Every line of the form starts after the margin's 22 columns.
QList<TLinhaLayout> Cabecalho()
{
    // In each segment the number is its width in columns and the letter its alignment: 'e' left,
    // 'c' centred, 'd' right. The widths place the text in the form's boxes, so widening one
    // segment shifts those to its right.
    return {
        Linha(2, {Txt(QString(), 67), Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 13), "saida"),
                  Nf("nfnum", 33, 'd', QStringLiteral("000000"))}),
        Linha(6, {Nf("opnfdes", 29, 'e'), V("cfop", 6, 'c'), V("iest", 30, 'c')}),
        Linha(9, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 76, 'e'),
                  V("cnpjcpfcliente", 20, 'c'), Nf("nfdemi", 16, 'd', Data)}),
        Linha(11, {Cli("cliruaent", 56), Cli("clibaient", 20, 'c'), Cli("clicepent", 20, 'c'),
                   Nf("nfdsai", 16, 'd', Data)}),
        Linha(13, {Cli("mundes", 49), Cli("clifoneent", 18, 'c'), Cli("munufsigla", 6, 'c'),
                   Cli("parierg", 21, 'c'), V("hora", 16, 'd')}),
        Linha(20, {Cli("parfan", 110)}),
    };
}

// The invoice number line has to stay the last entry, because `RodapeContinuacao` takes it with
// `constLast()`. A row appended after it would end up at the foot of the continuation pages in its
// place.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        LinhaImpostos(57, {23, 23, 23, 23, 21}),
        LinhaDespesas(59, {23, 23, 23, 23, 21}),
        Linha(62, {S({car("pardes")}, 58, 'e'), V("frete", 16, 'd'), Brancos(23),
                   V("cnpjcpftransportadora", 18, 'c')}),
        Linha(64, {S({car("parrua"), T(", "), car("parbai")}, 58, 'e'), S({car("mundes")}, 35, 'c'),
                   S({car("munufsigla")}, 4, 'c'), S({car("parierg")}, 18, 'c')}),
        Linha(66, {V("qtdetotal", 19, 'e', QStringLiteral("#,##0")),
                   Txt(QStringLiteral("Diversas"), 19, 'c', true),
                   Txt(QStringLiteral("Diversas"), 20, 'c', true), Brancos(21),
                   Nf("nfpesob", 18, 'c', Valores), Nf("nfpesol", 18, 'c', Valores)}),
        Linha(68,
              {S(Folha("FOLHA "), 25, 'e'),
               Condicionado(
                   S({T("No Carga: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 25, 'e'),
                   "carregamento"),
               Condicionado(Txt(QStringLiteral("No Carga: "), 25, 'e', true), "semcarregamento")}),
        Linha(0, {Brancos(5), S({C("nfi", "nfippcod", QStringLiteral("#0000"))}, 20, 'c')}),
        Linha(0, {Brancos(10), S({C("pv", "pvdlanc", Data)}, 15, 'c')}),
        Linha(0, {Brancos(6), S({C("cli", "cliparcod", QStringLiteral("#0000"))}, 20, 'c')}),
        Linha(0, {Brancos(7), S({pv("pardes")}, 18, 'e')}),
        Linha(0, {Brancos(6), S({T("Cel.: "), pv("parcel")}, 19, 'e')}),
        Linha(0, {S({T("Ped.Cli: "), pv("pvpedcli")}, 25, 'e')}),
        Linha(0,
              {S({T("Dev.NF:"), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                  C("nf", "nfdevserie")},
                 25, 'e')},
              QStringLiteral("devolucao")),
        Linha(81, {Brancos(32), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 61, 'e'),
                   Nf("nfnum", 10, 'e', QStringLiteral("000000"))}),
    };
}

// Same places as the last page's foot, but crossed out, so that a page that is not the last shows
// no totals. Only the page number and the closing number line keep their real content.
QList<TLinhaLayout> RodapeContinuacao()
{
    const QString asteriscos = RepeteCaractere(QLatin1Char('*'), 10);
    QList<TLinhaLayout> rodape = RodapeContinuacaoFormulario(
        {57, 59, 62, 64, 66}, 114, Linha(68, {S(Folha("FOLHA "), 25, 'e')}), 0, 0,
        Rodape().constLast());
    // the order lines' places, each crossed out after its own indent
    int posicao = rodape.size() - 1;
    // `posicao` starts at the index of the number line and moves on with each insertion, so the
    // rows keep the order 5, 10, 6, 7, 6 and the number line stays last. The indents repeat those
    // of the first five order rows in `Rodape`; a change there has to be made here too. The client
    // order and return rows get no crossed-out counterpart.
    for (int recuo : {5, 10, 6, 7, 6})
        rodape.insert(posicao++, Linha(0, {Brancos(recuo), Txt(asteriscos)}));
    return rodape;
}

} // namespace layout19
} // namespace

// Works by replacing text in the frame's query, so it depends on the exact wording " as
// vun,nfivt,". If that select list changes, the replacement finds nothing and the stored `nfivt`
// comes through without an error.
QString SqlItensLayout19(const QString &colunas)
{
    QString sql = SqlItensSemAgrupamento(QuadroNotaPadrao().SqlItens, colunas);
    // The product keeps the alias `nfivt`, so the item tables and `ImprimeItem` read the sold
    // total under the usual name: 4 units sold at 12.50 give 50.00.
    sql.replace(QStringLiteral(" as vun,nfivt,"),
                QStringLiteral(" as vun,nfi_val_vendido*nfiqtde as nfivt,"));
    return sql;
}

// Adds `fpgto` beside `tctdoc` instead of replacing it. Layout 19's own instalment cell does not
// show it, but those of layouts 20 and 22 do.
QString SqlParcelasLayout19()
{
    QString sql = QuadroNotaPadrao().SqlParcelas;
    // "CH/DH" fills the varchar(5) exactly; a longer collection type is cut to five characters by
    // the cast. This replacement also relies on the frame's text, here ",tctdoc from ".
    sql.replace(QStringLiteral(",tctdoc from "),
                QStringLiteral(",tctdoc,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end "
                               "as varchar(5)) as fpgto from "));
    return sql;
}

TQuadroNota QuadroLayout19()
{
    using namespace segmentos_nota;
    using namespace layout19;
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88/360" lines
    TQuadroNota quadro = QuadroFormulario(
        19, QStringLiteral("ImprimeNFLayout19"), QStringLiteral("layout19"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x2b\x58"), 22,
        Cabecalho(),
        {Linha(25, {Item("nfipprocod", 8), Item("prodes", 50), Item("nfigtcfopcod", 4, 'c'),
                    Item("nfigtcst", 5, 'c'), Item("nfipuveun", 4, 'c'),
                    Item("nfiqtde", 6, 'd', QStringLiteral("#000")), Item("vun", 8, 'd', Valores),
                    Item("nfivt", 11, 'd', Valores), V("descontopct", 5, 'd'),
                    Item("nfivdesc", 10, 'd', Valores),
                    Item("nfialiqicms", 3, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // Replaces the file name the shared description starts with.
    quadro.Descricao.Pagina.Arquivo = QStringLiteral("Notas.txt");
    // 1/180" paper feed at the top of every page and the form feeds, in the file too
    PaginasTambemNoArquivo(quadro, QByteArrayLiteral("\x1b\x4a\x01"));
    quadro.LinhaSemContagem = 2;
    quadro.LinhaAposRodape = false;
    quadro.MensagemAntesVisualizador = true;
    // `nfivdesc` has to be asked for here: both the item row and the percentage worked out in
    // `ImprimeItem` read it.
    quadro.SqlItens = SqlItensLayout19(QStringLiteral("nfivdesc"));
    quadro.SqlParcelas = SqlParcelasLayout19();
    quadro.LinhaItem = 25;
    quadro.LinhaObservacao = 25;
    quadro.LinhaContinuacao = 54;
    quadro.Continuacao = {LinhaContinua(100, 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::ObservacaoNota, TFonteObservacaoNota::Espaco,
                               TFonteObservacaoNota::MensagemEmpresa};
    quadro.RemoverAcentosObservacao = true;
    quadro.LarguraObservacao = 115;
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.LinhaParcelas = 16;
    quadro.ParcelasPorLinha = 3;
    quadro.LinhasParcelas = 2;
    quadro.CelulaParcela = {
        S({C("cprpg", "cprpgcod")}, 9, 'e'),
        S({C("cprpg", "cprpgdvenc", Data)}, 11, 'c'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 18, 'c'),
    };
    return quadro;
}

TLayoutNota19::TLayoutNota19() : TLayoutNota(QuadroLayout19()) {}

// Works out the percentage from the current item before the base class prints its row, since the
// row's `descontopct` segment reads the value defined here. A discount of 5 on a sold total of 200
// gives 2.5.
void TLayoutNota19::ImprimeItem()
{
    const double total = Itens().FieldByName(QStringLiteral("nfivt")).AsFloat();
    const double desconto = Itens().FieldByName(QStringLiteral("nfivdesc")).AsFloat();
    // A total of 0 defines an empty text instead of skipping the call, which avoids a division by
    // zero and keeps the previous item's percentage from staying in place.
    Motor().DefineValor(QStringLiteral("descontopct"),
                        total != 0 ? FormatFloat(QStringLiteral("#,##0.0"), desconto * 100 / total)
                                   : QString());
    TLayoutNota::ImprimeItem();
}

// Writes directly, without the `Encaixa` call layout 21 makes before its own rows. The class does
// not override `LinhasListasProprias`, so it does not report this line there either.
void TLayoutNota19::ImprimeListasProprias()
{
    EscreveLinha(QStringLiteral(" "), 0);
}

void ImprimeNFLayout19(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    // The layout object lives for one run only, so no state passes from one call to the next.
    TLayoutNota19 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
