/*
 * Describes two draft layouts of an invoice, lay0001 and lay0002, as data: tables of lines, column
 * titles, item columns and the query that feeds them. Base assembles the description from the
 * header, payment, totals and instalment pieces, with one flag for the differences between the
 * two. Quadro adds the item query, and the ImprimeRascunho functions hand the result to
 * TRascunhoLayout, which does the printing. The header, payment and instalment builders are open
 * to callers elsewhere.
 */
#include "printing/drafts/RascunhoLay0001.h"

#include "core/text/Texto.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/drafts/SegmentosRascunho.h"

using namespace rascunho;

// `porNumero` switches to other field names for issue date, loading and weight, drops the digit
// before the operation and adds the guarantor line. `comAvulso` adds a second client block, and
// `comNumero` puts clinroent at the end of the address. Base passes false for `porNumero`.
QList<TLinhaLayout> CabecalhoRascunho44(bool comNumero, bool comAvulso, bool porNumero)
{
    const char *emissao = porNumero ? "nfdemi" : "nfdtemi";
    const char *carga = porNumero ? "nfpvcarcod" : "nfcarcod";
    const char *peso = porNumero ? "nfpesob" : "nfpesobruto";
    QList<TParteSegmento> operacao = {P::DeTexto("OPERACAO : ")};
    if (!porNumero)
        operacao << P::DeValor("digito") << P::DeTexto(" ");
    operacao << P::DeCampo("opnf", "opnfdes");
    QList<TLinhaLayout> linhas;
    linhas << Linha(1, {Txt(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"))},
                    QStringLiteral("autorizacao"))
           << Linha(1,
                    {Seg({P::DeTexto("PEDIDO: "), P::DeCampo("pv", "pvcod", "0000000")}, 30),
                     Seg({P::DeTexto("CONTROLE: "), P::DeCampo("nf", "nfnum", "000000")}, 25),
                     Seg({P::DeTexto("DATA DE EMISSAO: "), P::DeCampo("nf", emissao, "dd/mm/yyyy")},
                         30),
                     Seg({P::DeTexto(" "), P::DeValor("hora")})})
           << Linha(3, {Seg(operacao)})
           << Linha(4, {Seg({P::DeTexto("CARREGAMENTO: "), P::DeCampo("nf", carga, "0000000")}, 30),
                        Seg({P::DeTexto("PESO: "), P::DeCampo("nf", peso, "#,##0.00")})})
           << Linha(6, {Seg({P::DeTexto("VENDEDOR: "), P::DeCampo("pv", "pvrcaparcod"),
                             P::DeTexto(" - "), P::DeCampo("pv", "pardes")})});
    // With `comAvulso` both client blocks are built and told apart by the tags cadastrado and
    // avulso. Without it there is a single block, which therefore carries no tag.
    const QString cadastrado = comAvulso ? QStringLiteral("cadastrado") : QString();
    linhas << Linha(8,
                    {ComControle(
                        Seg({P::DeTexto("CLIENTE: "), P::DeCampo("cli", "cliparcod", "000000000"),
                             P::DeTexto(" - "), P::DeCampo("cli", "pardes")}),
                        Espaco16, QByteArray())},
                    cadastrado)
           << Linha(0, {Seg({P::DeTexto("NOME FANTASIA: "), P::DeCampo("cli", "parfan")})},
                    cadastrado)
           << Linha(0,
                    {Seg({P::DeTexto("C.N.P.J./C.P.F.: "), P::DeValor("cnpjcpf"),
                          P::DeTexto("       I.E.: "), P::DeCampo("cli", "parierg")})},
                    cadastrado);
    if (porNumero)
        linhas << Linha(0, {Seg({P::DeValor("avalista")})}, QStringLiteral("avalista"));
    // Name and document come from the invoice here and not from the client record; the address
    // lines below are shared by both blocks.
    if (comAvulso)
        linhas << Linha(8,
                        {ComControle(
                            Seg({P::DeTexto("CLIENTE: "), P::DeCampo("nf", "pvnomecliente")}),
                            Espaco16, QByteArray())},
                        QStringLiteral("avulso"))
               << Linha(0, {Seg({P::DeTexto("C.N.P.J./C.P.F.: "), P::DeValor("cnpjcpfavulso")})},
                        QStringLiteral("avulso"));
    QList<TParteSegmento> endereco = {P::DeTexto("ENDERECO: "), P::DeCampo("cli", "cliruaent"),
                                      P::DeTexto(" "), P::DeCampo("cli", "clibaient")};
    if (comNumero)
        endereco << P::DeTexto(" ") << P::DeCampo("cli", "clinroent");
    linhas << Linha(0, {Seg(endereco)})
           << Linha(0, {Seg({P::DeTexto("CIDADE: "), P::DeCampo("cli", "mundes"), P::DeTexto("-"),
                             P::DeCampo("cli", "munufsigla"), P::DeTexto("    CEP: "),
                             P::DeCampo("cli", "clicepent"), P::DeTexto("    FONE: "),
                             P::DeCampo("cli", "clifoneent")})})
           << Linha(0, {ComControle(Seg({P::DeTexto("LOCALIDADE: "), P::DeCampo("cli", "loccod"),
                                         P::DeTexto(" - "), P::DeCampo("cli", "locdes")}),
                                    QByteArray(), Espaco18)})
           << Linha(0, {ComControle(Seg({P::DeValor("respabast")}), QByteArray(), Espaco18)},
                    QStringLiteral("abastecimento"));
    return linhas;
}

namespace {

QList<TLinhaLayout> Totais()
{
    // 100 blanks, a label of 16 and a value of 13 make 129 columns, the length of the rule above
    // the totals. The line with the item count reaches the same 129 as 20 + 80 + 16 + 13.
    const QString vazio100 = RepeteCaractere(QLatin1Char(' '), 100);
    auto valor = [&](const char *rotulo, const char *campo) {
        return Linha(0, {Txt(vazio100), Txt(QString::fromLatin1(rotulo), 16, 'd'),
                         Seg({P::DeCampo("nf", QString::fromLatin1(campo), "#,##0.00")}, 13, 'd')});
    };
    return {Linha(30, {Txt(RepeteCaractere(QLatin1Char('='), 129))}),
            Linha(0, {Seg({P::DeTexto("QTDE DE ITENS: "), P::DeValor("qtdeitens")}, 20),
                      Txt(RepeteCaractere(QLatin1Char(' '), 80)),
                      Txt(QStringLiteral("VALOR PRODUTOS: "), 16),
                      Seg({P::DeCampo("nf", "nfvlpro", "#,##0.00")}, 13, 'd')}),
            valor("VALOR ICMS-ST : ", "nfvlicmsst"),
            valor("VALOR IPI     : ", "nfvlipi"),
            valor("VALOR FRETE   : ", "nfvlfrete"),
            valor("VALOR TOTAL   : ", "nfvl")};
}

TDescricaoLayout Base(bool lay0002)
{
    TDescricaoLayout d;
    d.Nome = lay0002 ? QStringLiteral("lay0002") : QStringLiteral("lay0001");
    d.Pagina.ControleInicial = Pagina44;
    d.Pagina.Margem = 8;
    d.Pagina.LinhaEmBranco = QStringLiteral(" ");
    d.Pagina.AlvoLimite = 44;
    d.Pagina.Arquivo = QStringLiteral("Rascunho.txt");
    d.Pagina.MensagemUm = QStringLiteral("Foi impresso um rascunho.");
    d.Pagina.MensagemVarios = QStringLiteral("Foram impressos %1 rascunhos.");
    // The two layouts differ in the header as well: lay0001 prints the address number, lay0002 has
    // the second client block.
    d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoRascunho44(!lay0002, lay0002, false));
    d.Tabelas.insert(QStringLiteral("pagamento"), PagamentoRascunho44(15));
    d.Tabelas.insert(QStringLiteral("totais"), Totais());
    d.Parcela = ParcelaRascunho44();
    d.Tabelas.insert(QStringLiteral("observacao"), {Linha(0, {Txt(QStringLiteral(" "))}),
                                                    Linha(0, {Txt(QStringLiteral(" Observacao:"))}),
                                                    Linha(0, {Txt(QStringLiteral(" "))})});
    d.Observacao.Fontes = {P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 129;
    d.Observacao.JuntarLinhas = true;

    // lay0002 has an extra discount column of 10 and gives up 5 columns of the description for
    // part of it.
    const int descricao = lay0002 ? 30 : 35;
    const QList<TSegmento> titulos = {Txt("QUANTIDADE", 12), Txt("DESCRICAO", descricao),
                                      Txt("EMBALAGEM", 17),  Txt("UNIDADE", 9),
                                      Txt("CODIGO", 11),     Txt("REFERENCIA", 11)};
    d.TitulosRascunho = titulos;
    // Copied before the price columns are appended below, so the authorisation shows no prices.
    d.TitulosAutorizacao = titulos;
    // Index 1 is DESCRICAO. The authorisation has no discount column to make room for and keeps 35
    // in both layouts, so this index must follow if the titles are reordered.
    d.TitulosAutorizacao[1] = Txt("DESCRICAO", 35);
    d.TitulosRascunho << Txt("PR.UNIT.", 15, 'd');
    if (lay0002)
        d.TitulosRascunho << Txt("DESC.", 10, 'd');
    d.TitulosRascunho << Txt("PR.TOTAL", 15, 'd');

    // The columns shared by both item lines, with the widths of their titles: 17, 9, 11 and 11. A
    // width changed here has to change in `titulos` too.
    const QList<TSegmento> meio = {Item("uvedes", 17), Item("nfiuveun", 9),
                                   Item("nfiprocod", 11, 'e', "0000000"), Item("proref", 11)};
    d.ItemRascunho = {Item("nfiqtde", 12, 'e', "#,##0.00"), Item("prodes", descricao)};
    d.ItemRascunho << meio << Item("vun", 15, 'd', "#,##0.00");
    // Takes the same place as DESC. among the titles, between unit price and total; adding one
    // without the other would shift the last column.
    if (lay0002)
        d.ItemRascunho << Item("nfivldesc", 10, 'd', "#,##0.00");
    d.ItemRascunho << Item("nfivl", 15, 'd', "#,##0.00");
    // A quantity of 10 plus two blanks fills the 12 columns of QUANTIDADE, so the description
    // still starts under its title.
    d.ItemAutorizacao = {Item("nfiqtde", 10, 'd', "#,##0.00"), Txt("  "), Item("prodes", 35)};
    d.ItemAutorizacao << meio;
    return d;
}

// Every line of the invoice: a packaging that no longer exists leaves its columns empty
// rather than the line out.
const char *const SqlItens =
    "select nfiqtde, prodes, uvedes, nfiuveun, nfiprocod, proref, nfivlunit as vun, nfivl, "
    "nfinfempparcod, nfivldesc from nfi join pro on procod = nfiprocod left join uve on "
    "uveprocod = procod and uvecod = nfiuvecod where nfinfnum = :0 and nfinfserie = :1 and "
    "nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq";

TQuadroRascunho Quadro(TDescricaoLayout descricao)
{
    TQuadroRascunho q = QuadroRascunho(std::move(descricao), 10, 129);
    // The item columns name fields of this query, the unit price under its alias vun; a field
    // added to an item line must be selected here as well.
    q.SqlItens = QString::fromLatin1(SqlItens);
    return q;
}

} // namespace

// `alvo` becomes the first argument of Linha, which lets a layout choose its own value; Base uses
// 15.
QList<TLinhaLayout> PagamentoRascunho44(int alvo)
{
    return {Linha(alvo, {Seg({P::DeTexto("COND. PAGAMENTO : "), P::DeCampo("tc", "tcdes")})})};
}

TCelulaParcela ParcelaRascunho44()
{
    TCelulaParcela c;
    // One instalment takes 11 + 11 + 8 = 30 columns: the two codes joined by a hyphen, the due
    // date and the amount.
    c.Partes = {
        Seg({P::DeCampo("cprpg", "cprpgcprcod"), P::DeTexto("-"), P::DeCampo("cprpg", "cprpgcod")},
            11),
        Seg({P::DeCampo("cprpg", "cprpgdvenc", "dd/mm/yyyy")}, 11),
        Seg({P::DeCampo("cprpg", "cprpgv", "#,##0.00")}, 8)};
    c.Separador = RepeteCaractere(QLatin1Char(' '), 8);
    return c;
}

// The bare description, without the item query that QuadroRascunhoLay0001 adds.
TDescricaoLayout DescricaoRascunhoLay0001()
{
    return Base(false);
}

TDescricaoLayout DescricaoRascunhoLay0002()
{
    return Base(true);
}

TQuadroRascunho QuadroRascunhoLay0001()
{
    return Quadro(Base(false));
}

TQuadroRascunho QuadroRascunhoLay0002()
{
    return Quadro(Base(true));
}

void ImprimeRascunhoLay0001(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros)
{
    // The layout object is built for this one call and gone after it, so no state passes from one
    // print to the next.
    TRascunhoLayout(QuadroRascunhoLay0001())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

void ImprimeRascunhoLay0002(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoLay0002())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}
