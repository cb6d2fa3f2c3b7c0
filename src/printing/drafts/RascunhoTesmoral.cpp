/*
 * Builds two draft invoices as data and prints them. Header, payment, totals and observation lines
 * and the item columns go into a description; the description and the queries go into a frame, and
 * TRascunhoLayout prints from that frame. Columns refer to query fields by name, so a renamed
 * alias in an item query needs the same change in its column. The values apelido, subtotal and
 * desconto exist for the first layout through SomasTesmoral, which its frame hooks to the loading
 * of the data. Each print call builds its frame anew, so no state passes between runs.
 */
#include "printing/drafts/RascunhoTesmoral.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/drafts/RascunhoLay0001.h"
#include "printing/drafts/SegmentosRascunho.h"

namespace {

using namespace rascunho;

// Asks for the cut that Seg leaves off by default, so a value longer than its column cannot push
// the columns to its right out of place.
TSegmento Corta(QList<TParteSegmento> partes, int largura, char alinhamento = 'e')
{
    return Seg(std::move(partes), largura, alinhamento, true);
}

QList<TLinhaLayout> CabecalhoTesmoral()
{
    // The client and CNPJ lines both put 12 + 60 characters before their second label, so
    // "Fantasia:" and "I.E.:" start at the same column, 73; change those widths together. The last
    // line is the one with a condition, "abastecimento", and its segment has no fixed width.
    return {
        Linha(1, {Txt(QStringLiteral("PEDIDO:"), 12, 'e', true),
                  Corta({P::DeCampo("pv", "pvcod", "0000000")}, 12),
                  Corta({P::DeTexto("DATA DE EMISSAO: "),
                         P::DeCampo("nf", "nfdemi", "dd/mm/yyyy hh:nn")},
                        35),
                  Corta({P::DeTexto("CONTROLE: "), P::DeCampo("nf", "nfnum", "000000")}, 20),
                  Corta({P::DeTexto("OPERACAO : "), P::DeCampo("nf", "nfopnfcod"), P::DeTexto(" "),
                         P::DeCampo("opnf", "opnfdes")},
                        59)}),
        Linha(0, {Txt(QStringLiteral("VENDEDOR:"), 12, 'e', true),
                  Corta({P::DeCampo("pv", "pardes"), P::DeTexto(" - "),
                         P::DeCampo("pv", "pvrcaparcod")},
                        60)}),
        Linha(0, {Txt(QStringLiteral("CLIENTE:"), 12, 'e', true),
                  Corta({P::DeValor("apelido"), P::DeTexto(" - "), P::DeCampo("cli", "cliparcod")},
                        60),
                  Txt(QStringLiteral("Fantasia:"), 11, 'e', true),
                  Corta({P::DeCampo("cli", "parfan")}, 40)}),
        Linha(0, {Txt(QStringLiteral("CNPJ/CPF.:"), 12, 'e', true),
                  Corta({P::DeValor("cnpjcpf")}, 60), Txt(QStringLiteral("I.E.:"), 11, 'e', true),
                  Corta({P::DeCampo("cli", "parierg")}, 40)}),
        Linha(0, {Txt(QStringLiteral("ENDERECO:"), 12, 'e', true),
                  Corta({P::DeCampo("cli", "cliruaent"), P::DeTexto(" "),
                         P::DeCampo("cli", "clibaient")},
                        100)}),
        Linha(
            0,
            {Txt(QStringLiteral("CIDADE:"), 12, 'e', true),
             Corta({P::DeCampo("cli", "mundes"), P::DeTexto("-"), P::DeCampo("cli", "munufsigla")},
                   40),
             Corta({P::DeTexto("CEP:"), P::DeCampo("cli", "clicepent"), P::DeTexto(" FONE: "),
                    P::DeCampo("cli", "clifoneent")},
                   40),
             Txt(QStringLiteral("LOCALIDADE:"), 12, 'e', true),
             Corta({P::DeCampo("cli", "loccod"), P::DeTexto(" - "), P::DeCampo("cli", "locdes")},
                   40)}),
        Linha(0, {Seg({P::DeValor("respabast")})}, QStringLiteral("abastecimento")),
    };
}

// Holds the settings both descriptions share. It returns a fresh value, so DescricaoVironeza can
// change its page breaks afterwards without affecting the other layout.
TPaginaLayout Pagina44(int margem)
{
    TPaginaLayout p;
    // The qualifier is needed: inside this namespace the plain name Pagina44 finds this function,
    // which hides the byte constant of the same name.
    p.ControleInicial = rascunho::Pagina44;
    p.Margem = margem;
    p.LinhaEmBranco = QStringLiteral(" ");
    p.Arquivo = QStringLiteral("Rascunho.txt");
    p.MensagemUm = QStringLiteral("Foi impresso um rascunho.");
    p.MensagemVarios = QStringLiteral("Foram impressos %1 rascunhos.");
    return p;
}

TDescricaoLayout DescricaoTesmoral()
{
    TDescricaoLayout d;
    d.Nome = QStringLiteral("LAY_RASCUNHO_TESMORAL");
    d.Pagina = Pagina44(1);
    d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoTesmoral());
    d.Tabelas.insert(QStringLiteral("pagamento"), PagamentoRascunho44(7));
    d.Parcela = ParcelaRascunho44();
    // The totals line adds up to the width of the rule above it: 25 + 25 + 25 + 25 + 29 = 129.
    // Subtotal and discount carry no mask because SomasTesmoral stores them already formatted. The
    // final total is the invoice's own nfvc and is not worked out from the other two.
    d.Tabelas.insert(
        QStringLiteral("totais"),
        {Linha(36, {Txt(RepeteCaractere(QLatin1Char('='), 129))}),
         Linha(0, {Corta({P::DeTexto("QTDE DE ITENS: "), P::DeValor("qtdeitens")}, 25),
                   Corta({P::DeTexto("PESO TOTAL: "), P::DeCampo("nf", "nfpesob", "#,##0.00")}, 25),
                   Seg({P::DeTexto("SUB TOTAL: "), P::DeValor("subtotal")}, 25, 'd'),
                   Seg({P::DeTexto("DESCONTO: "), P::DeValor("desconto")}, 25, 'd'),
                   Seg({P::DeTexto("VALOR TOTAL: "), P::DeCampo("nf", "nfvc", "#,##0.00")}, 29,
                       'd')})});
    // No heading lines here: the label is the first source of the text below, so it takes up part
    // of the 129 columns and of the two lines.
    d.Tabelas.insert(QStringLiteral("observacao"), {});
    d.Observacao.Fontes = {P::DeTexto(QStringLiteral("Observacao: ")),
                           P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 129;
    d.Observacao.MaximoLinhas = 2;
    // The two blanks after QTDE match the two-blank segment after the quantity. Right-aligned in
    // 7, the word ends at column 5, where the 5-wide quantity also ends, and the description
    // starts at column 8 in both lists.
    d.TitulosRascunho = {Txt("QTDE  ", 7, 'd'), Txt("DESCRICAO", 82),     Txt("UN", 5, 'c'),
                         Txt("CODIGO", 11),     Txt("PR.UNIT.", 12, 'd'), Txt("PR.TOTAL", 12, 'd')};
    // The widths must add up to those of the titles: 5 + 2 + 82 + 5 + 11 + 12 + 12 = 129, the same
    // as the rule.
    d.ItemRascunho = {Item("nfiqtde", 5, 'd', "#,##0"),
                      Txt("  "),
                      Item("prodes", 82),
                      Item("nfipuveun", 5, 'c'),
                      Item("nfipprocod", 11, 'e', "0000000"),
                      Item("nfivv", 12, 'd', "#,##0.00"),
                      Item("nfivtotal", 12, 'd', "#,##0.00")};
    // These are copies, taken once both draft lists are complete; a column added to the draft
    // lists below this point would not reach them.
    d.TitulosAutorizacao = d.TitulosRascunho;
    d.ItemAutorizacao = d.ItemRascunho;
    return d;
}

TDescricaoLayout DescricaoVironeza()
{
    TDescricaoLayout d;
    d.Nome = QStringLiteral("LAY_RASCUNHO_VIRONEZA");
    d.Pagina = Pagina44(8);
    // A page holds 83 lines on the run's count; the new page goes into the text file too.
    d.Pagina.LinhasPorPagina = 83;
    d.Pagina.ModoQuebra = TModoSaida::Ambos;
    // Asks for a line end after the form feed, so that in the text file the next page's first line
    // does not share a row with the form feed byte.
    d.Pagina.FimDeLinhaQuebra = true;
    d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoRascunho44(false, false, true));
    d.Tabelas.insert(QStringLiteral("pagamento"), PagamentoRascunho44(15));
    d.Parcela = ParcelaRascunho44();
    d.Tabelas.insert(
        QStringLiteral("totais"),
        {Linha(27, {Txt(RepeteCaractere(QLatin1Char('='), 127))}),
         Linha(0, {Seg({P::DeTexto("QTDE DE ITENS: "), P::DeValor("qtdeitens")}, 47),
                   Seg({P::DeTexto("QTDE DE VOL: "), P::DeCampo("nf", "nfvol", "0000")}, 30),
                   Seg({P::DeTexto("VALOR TOTAL: "), P::DeCampo("nf", "nfvc", "#,##0.00")}, 49,
                       'd')})});
    // The heading takes four lines of its own, so the observation's source further down is the
    // bare field, without a label.
    d.Tabelas.insert(QStringLiteral("observacao"),
                     {Linha(0, {Txt(QStringLiteral(" "))}), Linha(0, {Txt(QStringLiteral(" "))}),
                      Linha(0, {Txt(QStringLiteral(" Observacao:"))}),
                      Linha(0, {Txt(QStringLiteral(" "))})});
    d.Observacao.Fontes = {P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 131;
    // The five columns without prices, 95 characters in all. The authorization copy uses them as
    // they are; the draft adds two price columns of 15, which makes 125.
    const QList<TSegmento> titulos = {Txt("QUANTIDADE", 12), Txt("DESCRICAO", 52),
                                      Txt("UNIDADE", 9), Txt("CODIGO", 11), Txt("REFERENCIA", 11)};
    // The columns between quantity and prices, shared by the draft and the authorization item.
    // Their widths repeat those of the titles from DESCRICAO to REFERENCIA: 52, 9, 11 and 11.
    const QList<TSegmento> meio = {Item("prodes", 52), Item("nfipuveun", 9),
                                   Item("nfipprocod", 11, 'e', "0000000"), Item("proref", 11)};
    d.TitulosAutorizacao = titulos;
    d.TitulosRascunho = titulos;
    d.TitulosRascunho << Txt("PR.UNIT.", 15, 'd') << Txt("PR.TOTAL", 15, 'd');
    d.ItemRascunho = {Item("nfiqtde", 12, 'e', "#,##0.00")};
    // vun and nfivt have different bases. The query divides the stored line value by the quantity
    // for vun, but gives the name nfivt to nfi_val_vendido times the quantity, so the printed
    // total need not equal the printed unit price times the quantity.
    d.ItemRascunho << meio << Item("vun", 15, 'd', "#,##0.00")
                   << Item("nfivt", 15, 'd', "#,##0.00");
    // The quantity is right-aligned here, unlike in the draft. Its 10 characters and the two
    // blanks make 12, so the shared columns still start under their titles.
    d.ItemAutorizacao = {Item("nfiqtde", 10, 'd', "#,##0.00"), Txt("  ")};
    d.ItemAutorizacao << meio;
    return d;
}

// The invoice's lines by the product view of the company (a line without its row still prints).
const char *const SqlItensTesmoral =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, nfivv, (nfivv * nfiqtde) as "
    "nfivtotal, nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, nfinfempparcod from nfi "
    "left join vw_produto on nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = "
    "nfinfempparcod left join gt on nfigtcod = gtcod where nfinfnum = :0 and nfinfserie = :1 and "
    "nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq";

// The unit price is the line value over the quantity (0 for a quantity of 0).
const char *const SqlItensVironeza =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, "
    "coalesce(nfivt / nullif(nfiqtde, 0), 0) as vun, (nfi_val_vendido * nfiqtde) as nfivt, "
    "nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda from nfi left join vw_produto on "
    "nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join "
    "gt on nfigtcod = gtcod where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
    "nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq";

// The order's short name of the invoice's first item, and the sums of its items: the subtotal
// of the gross values and the discount (gross value less the line value).
const char *const SqlSomasTesmoral =
    "select coalesce((select pv_apelido from nfi join pro on procod = nfiprocod join pv on pvcod "
    "= nfippcod and pvempparcod = nfinfempparcod where nfinfnum = :0 and nfinfserie = :1 and "
    "nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq limit 1), "
    "'') as apelido, coalesce(sum(nfivv * nfiqtde), 0) as subtotal, "
    "coalesce(sum(nfiqtde * nfivv - nfivt), 0) as desconto from nfi where nfinfnum = :0 and "
    "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0";

// Supplies the three values that the header and totals refer to by name. The key binds number,
// series, nfinfparcod and company as :0 to :3, and both the subquery and the sums use them. An
// item of 3 at 10.00 with a line value of 27.00 adds 30.00 to the subtotal and 3.00 to the
// discount.
void SomasTesmoral(TMotorLayout &motor, const Variant &chave)
{
    // An aggregate without "group by" gives one row even for an invoice without items, and
    // coalesce turns its nulls into '' and 0, so the fields are read without a test for an empty
    // result.
    const auto somas = AbreConsultaSQL(QString::fromLatin1(SqlSomasTesmoral), chave);
    const QString apelido = somas->FieldByName(QStringLiteral("apelido")).AsString();
    // An order without a short name falls back to the client's pardes, composed by the engine from
    // its "cli" data, so that data has to be there when this runs.
    motor.DefineValor(QStringLiteral("apelido"),
                      apelido.isEmpty() ? motor.ComporParte(P::DeCampo("cli", "pardes")) : apelido);
    const QString mascara = QStringLiteral("#,##0.00");
    motor.DefineValor(
        QStringLiteral("subtotal"),
        FormatFloat(mascara, somas->FieldByName(QStringLiteral("subtotal")).AsFloat()));
    motor.DefineValor(
        QStringLiteral("desconto"),
        FormatFloat(mascara, somas->FieldByName(QStringLiteral("desconto")).AsFloat()));
}

// Joins a description to the queries both layouts share; only the item query differs. That query
// must accept the same four key values in the same order and return every field named in the
// description's item columns.
TQuadroRascunho QuadroPorNumero(TDescricaoLayout descricao, int itensPorPagina, int regra,
                                const char *sqlItens)
{
    TQuadroRascunho q = QuadroRascunho(std::move(descricao), itensPorPagina, regra);
    q.SqlItens = QString::fromLatin1(sqlItens);
    q.SqlPedido = SqlPedidoItensRascunho();
    q.SqlObservacao = SqlObservacaoItensRascunho();
    return q;
}

} // namespace

TQuadroRascunho QuadroRascunhoTesmoral()
{
    TQuadroRascunho q = QuadroPorNumero(DescricaoTesmoral(), 27, 129, SqlItensTesmoral);
    q.BrancoAntesTitulos = false;
    q.AoCarregarDados = SomasTesmoral;
    return q;
}

TQuadroRascunho QuadroRascunhoVironeza()
{
    // There is no item count here (0); the 83 lines set in the description bound the page instead.
    TQuadroRascunho q = QuadroPorNumero(DescricaoVironeza(), 0, 127, SqlItensVironeza);
    q.NovaPaginaAposNota = true;
    return q;
}

// The authorization flag is accepted so that the signature matches the other layouts' in the
// registry, but it is ignored: Executa gets false whatever the caller asks for.
void ImprimeRascunhoTesmoral(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool /*imprimeAutorizacao*/, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoTesmoral())
        .Executa(selecao, parametros, porta, mostraTotal, false);
}

void ImprimeRascunhoVironeza(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoVironeza())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}
