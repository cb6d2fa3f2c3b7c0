/*
 * Prints invoices on a form with fixed rows, as a set of tables of segments plus a few steps of
 * its own. QuadroLayout16 starts from the standard description and sets the tables, rows and
 * widths of this form; TLayoutNota16 hands that description to TLayoutNota, whose Executa runs the
 * print. The class keeps two things for the invoice in hand, the groupings and the discount. Both
 * are renewed when the items are opened; the groupings are then filled as items are counted and
 * printed as a list, while the discount is only read when the lines before the observation are
 * built.
 */
#include "printing/invoice_layouts/Layout16.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout16 {

using namespace segmentos_nota;

// The first argument of each Linha is a row of the form and the numbers in the segments are column
// widths. Rows 14 and 16 both use 103 columns before their date (77 + 23 + 3 and 100 + 3), so the
// two dates stand one below the other; a change to one width needs the same change in the other
// row.
QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(2, {}),
        Linha(5, {Brancos(86), Condicionado(Seg({T("X")}, 15, 'd', false), "entrada"),
                  Condicionado(Seg({T("X")}, 15, 'e', false), "saida")}),
        Linha(11,
              {S({C("nf", "opnfdes")}, 47, 'e'), S({P::DeValor(QStringLiteral("cfop"))}, 9, 'c'),
               S({P::DeValor(QStringLiteral("iest"))}, 47, 'e')}),
        Linha(14, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 77, 'e'),
                   S({P::DeValor(QStringLiteral("cnpjcpfcliente"))}, 23, 'c'), Brancos(3),
                   Nf("nfdemi", 23, 'd', QStringLiteral("dd/mm/yyyy"))}),
        Linha(16, {S({C("cli", "cliruaent"), T(" "), C("cli", "clibaient"), T(" "),
                      C("cli", "clicepent")},
                     100, 'e'),
                   Brancos(3), Nf("nfdsai", 23, 'd', QStringLiteral("dd/mm/yyyy"))}),
        Linha(18, {S({C("cli", "mundes")}, 54, 'e'), S({C("cli", "clifoneent")}, 23, 'e'),
                   S({C("cli", "munufsigla")}, 5, 'c'), S({C("cli", "parierg")}, 26, 'c'),
                   S({P::DeValor(QStringLiteral("hora"))}, 25, 'c')}),
        Linha(26, {Txt(QStringLiteral("CFOP"), 75, 'd', true)}),
    };
}

// Footer with the totals. The four blanks of row 70 (19 + 20 + 29 + 24 = 92 columns) bring nfvp to
// the fifth column, and row 72 takes the same five widths, so both rows follow one grid. Row 84 is
// described twice under different conditions; each variant fills 41 columns before the invoice
// number, which therefore keeps its place with or without a loading.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    QList<TLinhaLayout> linhas = {
        Linha(70,
              {Brancos(19), Brancos(20), Brancos(29), Brancos(24), Nf("nfvp", 30, 'd', Valores)}),
        LinhaDespesas(72, {19, 20, 29, 24, 30}),
        Linha(75,
              {S({car("pardes")}, 73, 'e'), S({P::DeValor(QStringLiteral("frete"))}, 10, 'e'),
               Brancos(14), Brancos(5),
               S({P::DeValor(QStringLiteral("cnpjcpftransportadora"))}, 30, 'c')},
              QStringLiteral("transportadora")),
        Linha(78,
              {S({car("parrua"), T(", "), car("parbai")}, 62, 'e'), S({car("mundes")}, 30, 'e'),
               S({car("munufsigla")}, 2, 'c'), S({car("parierg")}, 25, 'c')},
              QStringLiteral("transportadora")),
        Linha(80, {S({P::DeValor(QStringLiteral("qtdetotal"), Valores), T(" ")}, 11, 'c'),
                   Txt(QStringLiteral("Diversas"), 30, 'c', true),
                   Txt(QStringLiteral("Diversas"), 24, 'c', true),
                   Txt(QStringLiteral(" "), 16, 'c', true), Nf("nfpesob", 28, 'c'),
                   Nf("nfpesol", 19, 'c')}),
        Linha(83,
              {S(Folha("FOLHA "), 41, 'e'), S({T("Ped Cliente: "), C("pv", "pvpedcli")}, 22, 'e')}),
        Linha(84,
              {Txt(QStringLiteral(" "), 41, 'e', true),
               S({T("Num NF: "), C("nf", "nfnum", QStringLiteral("000000")), T("-"),
                  C("nf", "nfserie")},
                 20, 'e')},
              QStringLiteral("semcarregamento")),
        Linha(84,
              {S({T("Carregamento: "), C("nf", "nfpvcarcod", QStringLiteral("00000000"))}, 41, 'e'),
               S({T("Controle: "), C("nf", "nfnum", QStringLiteral("000000")), T("-"),
                  C("nf", "nfserie")},
                 20, 'e')},
              QStringLiteral("carregamento")),
        Linha(85, {S({T("Pedido Interno: "), C("nfi", "nfippcod", QStringLiteral("00000000"))}, 41,
                     'e'),
                   S({T("Ped Remoto: "), C("pv", "pvcodrem")}, 22, 'e')}),
        Linha(86, {S({T("Cliente: "), C("cli", "parfan")}, 41, 'e'), Seg({C("pv", "pardes")})}),
        Linha(87,
              {S({T("Tipo de Cobr.: "), C("cprpg", "tctdoc")}, 41, 'e'), Seg({C("pv", "parcel")})}),
        Linha(88, {Txt(QStringLiteral(" "))}),
    };
    return linhas;
}

// Footer that fills the same rows as Rodape, 70 to 88, with asterisks in place of values, so a row
// added or moved there has to be matched here. Row 83 is the exception: it still carries the sheet
// text.
QList<TLinhaLayout> RodapeContinuacao()
{
    const TSegmento asteriscos = Txt(RepeteCaractere(QLatin1Char('*'), 120));
    const TSegmento curtos = Txt(RepeteCaractere(QLatin1Char('*'), 51));
    return {
        Linha(70, {asteriscos}), Linha(72, {asteriscos}), Linha(75, {asteriscos}),
        Linha(78, {asteriscos}), Linha(80, {asteriscos}), Linha(83, {Seg(Folha(" FOLHA "))}),
        Linha(84, {curtos}),     Linha(85, {curtos}),     Linha(86, {curtos}),
        Linha(87, {curtos}),     Linha(88, {curtos}),
    };
}

} // namespace layout16
} // namespace

// Builds the whole description by value. Whatever is not set here keeps what QuadroNotaPadrao gave
// it, so a change to the standard description also reaches this layout.
TQuadroNota QuadroLayout16()
{
    using namespace segmentos_nota;
    using namespace layout16;
    TQuadroNota quadro = QuadroNotaPadrao();
    quadro.Codigo = 16;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout16");
    TPaginaLayout &pagina = quadro.Descricao.Pagina;
    pagina.Arquivo = QStringLiteral("Nota.txt");
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 100/360" lines
    pagina.ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x2b\x64");
    pagina.Margem = 2;
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x12");
    quadro.Descricao.Nome = QStringLiteral("layout16");
    quadro.Descricao.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho());
    // Columns of a plain item: 9 + 61 + 7 + 5 + 6 + 6 + 16 + 12 = 122. The unit value and total
    // are named values rather than nfi fields.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("item"),
        {Linha(28, {S({C("nfi", "proref")}, 9, 'e'),
                    S({C("nfi", "prodes"), T(" "), C("nfi", "gtlegenda")}, 61, 'e'),
                    S({C("nfi", "nfigtcfopcod")}, 7, 'c'), S({C("nfi", "nfigtcst")}, 5, 'c'),
                    S({C("nfi", "nfipuveun")}, 6, 'c'),
                    S({C("nfi", "nfiqtde", QStringLiteral("#000"))}, 6, 'd'),
                    V("valorunitario", 16, 'd', Valores), V("valortotal", 12, 'd', Valores)})});
    // A grouping has its own columns, 124 in all, on the same starting row 28. It reads agr_
    // values instead of item fields, since one line stands for a grouping and not for a row of the
    // items.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("agrupado"),
        {Linha(28,
               {V("agr_ref", 12, 'e'), V("agr_des", 49, 'e'), V("agr_cfop", 5, 'c'),
                V("agr_cst", 5, 'c'), V("agr_un", 6, 'c'),
                V("agr_qtde", 6, 'd', QStringLiteral("#000")), V("agr_vun", 16, 'd', Valores),
                V("agr_vtotal", 20, 'd', Valores), V("agr_icms", 5, 'd', QStringLiteral("#00"))})});
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape1"), Rodape());
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape2"), RodapeContinuacao());
    quadro.LinhaItem = 28;
    quadro.LinhaObservacao = 28;
    // The continuation text goes on row 64, above the first footer row, 70. It is 105 asterisks,
    // the 10 characters of " Continua " and 6 more asterisks, 121 columns in all.
    quadro.LinhaContinuacao = 64;
    quadro.Continuacao = {RepeteCaractere(QLatin1Char('*'), 105) + QStringLiteral(" Continua ") +
                          RepeteCaractere(QLatin1Char('*'), 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::Espaco, TFonteObservacaoNota::ObservacaoNotaDF,
                               TFonteObservacaoNota::MensagensFiscais,
                               TFonteObservacaoNota::MensagemEmpresa,
                               TFonteObservacaoNota::ObservacaoPedidos};
    quadro.LarguraObservacao = 131;
    quadro.Parcelas = TParcelasNota::Cprpg;
    // Room for 3 x 3 = 9 instalments from row 21, between header rows 18 and 26. A cell is 15 + 14
    // + 14 = 43 columns, so a full row takes 129.
    quadro.LinhaParcelas = 21;
    quadro.ParcelasPorLinha = 3;
    quadro.LinhasParcelas = 3;
    quadro.CelulaParcela = {
        S({C("nf", "nfnum"), T("-"), C("cprpg", "cprpgcod")}, 15, 'd'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 14, 'd'),
        S({C("cprpg", "cprpgdvenc", QStringLiteral("dd/mm/yyyy"))}, 14, 'd'),
    };
    quadro.PedidoDoItem = TItemPedidoNota::Ultimo;
    return quadro;
}

TLayoutNota16::TLayoutNota16() : TLayoutNota(QuadroLayout16()) {}

TLayoutNota16::TLayoutNota16(TQuadroNota quadro) : TLayoutNota(std::move(quadro)) {}

double TLayoutNota16::CalculaDesconto()
{
    return SomaDescontoIncondicional(true);
}

// Groupings left by the invoice before are dropped first, or its products would be printed with
// this one. The discount is computed once here and kept in desconto_, which LinhasDesconto only
// reads.
void TLayoutNota16::AoAbrirItens()
{
    LiberaAgrupamentos();
    desconto_ = CalculaDesconto();
}

QStringList TLayoutNota16::LinhasAntesObservacao()
{
    return LinhasDesconto();
}

// A zero or negative discount gives an empty list, so not even the blank spacer line is printed.
// Otherwise the text takes 104 columns and the amount 23, together 127, within the 131 of the
// observation.
QStringList TLayoutNota16::LinhasDesconto() const
{
    if (desconto_ <= 0)
        return {};
    return {QString(),
            AlinhaTexto(QStringLiteral(" Desconto Incondicional : "), 104, QLatin1Char('d'), true) +
                AlinhaTexto(FormatFloat(QStringLiteral("##,##0.00"), desconto_), 23,
                            QLatin1Char('d'), true)};
}

// Passes the item's unit value and total to the base overload, which is why the header brings that
// overload back into view with a using declaration.
bool TLayoutNota16::AcumulaAgrupamento()
{
    return TLayoutNota::AcumulaAgrupamento(ValorUnitarioItem(), ValorTotalItem());
}

// Counting is not a mere query: it puts the current item into its grouping and turns the answer
// into 1 or 0. An extra call for the same item would accumulate it again.
int TLayoutNota16::ContaItemProprio()
{
    return AcumulaAgrupamento() ? 1 : 0;
}

// One line per grouping, matching what ImprimeListasProprias writes: the "agrupado" table has a
// single row. If that table grew, this count would have to grow with it.
int TLayoutNota16::LinhasListasProprias() const
{
    return int(Agrupamentos().Registros().size());
}

// Encaixa runs before every grouping rather than once for the list, and each grouping's quantity
// is added once, together with its line.
void TLayoutNota16::ImprimeListasProprias()
{
    for (const TRegistroAgrupamento &registro : Agrupamentos().Registros()) {
        Encaixa(true);
        ImprimeItemAgrupado(registro);
        AdicionaQuantidade(registro.Quantidade);
    }
}

void TLayoutNota16::LiberaListasProprias()
{
    LiberaAgrupamentos();
}

// Has the signature of TImprimeLayoutNota; its second argument is the one named motivo there. The
// layout object lives for this call only, so no grouping or discount passes from one run to the
// next.
void ImprimeNFLayout16(const TSQLNotasLayout &sql, const QString &observacao,
                       const QString &destino, bool avisar)
{
    TLayoutNota16 layout;
    layout.Executa(sql, observacao, destino, avisar);
}
