// The descriptions of the order-style layouts 2, 3, 4, 5 and 7: layout 2's, and the others as
// their differences from it.
#include "core/text/Texto.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "printing/drafts/SegmentosRascunho.h"
#include "printing/invoice_layouts/LayoutNotaPedido.h"

using namespace rascunho;

// The builders of these descriptions (a named namespace: the target is compiled in batches, and
// other layouts' files have builders of the same names).
namespace descricao_pedido {

// Amounts throughout the family use Valores, and so do quantities unless a layout sets another
// mask; a change here reaches item lines, totals and instalments together.
const QString Valores = QStringLiteral("#,##0.00");
const QString Data = QStringLiteral("dd/mm/yyyy");

// The three shortest builders differ in where a piece gets its text: C from a field of a named
// dataset, T from fixed text, V from a value supplied under a name. These names are plain strings,
// so a misspelt one still compiles.
TParteSegmento C(const char *conjunto, const char *campo, const QString &mascara = {})
{
    return P::DeCampo(QString::fromLatin1(conjunto), QString::fromLatin1(campo), mascara);
}

// fromLatin1 makes one character of each byte, so an accented letter saved as UTF-8 would become
// two and push the columns after it; the labels here are plain ASCII.
TParteSegmento T(const char *texto)
{
    return P::DeTexto(QString::fromLatin1(texto));
}

TParteSegmento V(const char *valor, const QString &mascara = {})
{
    return P::DeValor(QString::fromLatin1(valor), mascara);
}

TLinhaLayout Texto(int alvo, const QString &texto)
{
    return Linha(alvo, {Txt(texto)});
}

// One character wider than the default item table, which takes 12+51+9+11+11+13+13+6 = 126
// columns.
QString Regra(char caractere)
{
    return RepeteCaractere(QLatin1Char(caractere), 127);
}

// The labelled pieces every layout of the family prints.
TParteSegmento Pedido()
{
    // The order code is read from the item dataset, not from the invoice, so an item row has to be
    // current when the header is printed. The zeros pad it: order 123 gives 0000123.
    return C("nfi", "nfippcod", QStringLiteral("0000000"));
}

QList<TParteSegmento> Controle()
{
    return {T("CONTROLE: "), C("nf", "nfnum", QStringLiteral("000000"))};
}

QList<TParteSegmento> Emissao()
{
    return {T("DATA DE EMISSAO: "), C("nf", "nfdemi", Data)};
}

QList<TParteSegmento> Hora()
{
    return {T("HORA: "), V("hora")};
}

QList<TParteSegmento> Carregamento()
{
    return {T("CARREGAMENTO: "), C("nf", "nfpvcarcod", QStringLiteral("0000000"))};
}

QList<TParteSegmento> Peso()
{
    return {T("PESO: "), C("nf", "nfpesob", Valores)};
}

QList<TParteSegmento> Vendedor()
{
    return {T("VENDEDOR: "), V("vendedor")};
}

QList<TParteSegmento> Operacao(const char *rotulo)
{
    return {T(rotulo), C("nf", "nfopnfcod"), T("-"), C("nf", "opnfdes")};
}

QList<TParteSegmento> CodigoCliente()
{
    return {T("CLIENTE: "), C("cli", "cliparcod", QStringLiteral("000000000"))};
}

QList<TParteSegmento> Localidade()
{
    return {T("LOCALIDADE: "), V("localidade")};
}

// The control goes in ComControle's last argument, the mirror of layout 2's client line, which
// fills the middle one with Espaco16.
TSegmento VoltaEspaco18(TSegmento segmento)
{
    return ComControle(std::move(segmento), {}, Espaco18);
}

// The row has a name because not every layout sharing a header prints it: 5 uses layout 2's rows,
// but Familia leaves Abastecimento unset for it.
TLinhaLayout Abastecimento()
{
    return Linha(0, {VoltaEspaco18(Seg({V("respabast")}))}, QStringLiteral("abastecimento"));
}

// Layout 2's header and client lines (5 without the nickname and the supply lines).
QList<TLinhaLayout> CabecalhoPedido()
{
    // Rows with a number have a fixed line on the form; those with 0 follow the row before them.
    // The client line at 9 switches to Espaco16 and the locality line returns to Espaco18, so a
    // row added between the two takes the Espaco16 spacing.
    return {
        Linha(1, {Seg({T("PEDIDO: "), Pedido()}, 30), Seg(Controle())}),
        Linha(2, {Seg(Operacao("Op: "), 40)}),
        Linha(4, {Seg(Emissao(), 30), Seg(Hora())}),
        Linha(5, {Seg(Carregamento(), 30), Seg(Peso())}),
        Linha(7, {Seg(Vendedor())}),
        Linha(9, {ComControle(Seg(CodigoCliente() + QList{T(" - "), C("cli", "pardes")}), Espaco16,
                              {})}),
        Linha(0, {Seg({T("APELIDO: "), V("apelido")})}, QStringLiteral("apelido")),
        Linha(0, {Seg({T("NOME FANTASIA: "), C("cli", "parfan")})}),
        Linha(0, {Seg({T("C.N.P.J./C.P.F.: "), V("cnpjcpfcliente"), T("       I.E.: "),
                       C("cli", "parierg")})}),
        Linha(0, {Seg({T("ENDERECO: "), C("cli", "cliruaent"), T(" "), C("cli", "clibaient")})}),
        Linha(0, {Seg({T("CIDADE: "), C("cli", "mundes"), T("-"), C("cli", "munufsigla"),
                       T("    CEP: "), C("cli", "clicepent"), T("    FONE: "),
                       C("cli", "clifoneent")})}),
        Linha(0, {VoltaEspaco18(Seg(Localidade()))}),
        Abastecimento(),
    };
}

// Layout 4's header rows.
QList<TLinhaLayout> CabecalhoLayout4()
{
    return {
        Linha(1, {Seg({T("PEDIDO: "), Pedido()}, 30), Seg(Controle(), 30),
                  Seg(Operacao("Operacao: "), 60)}),
        Linha(3, {Seg(Emissao(), 30), Seg(Hora(), 30), Seg(Carregamento(), 30), Seg(Peso(), 20)}),
        Linha(5, {Seg(Vendedor())}),
        Linha(7, {Seg(CodigoCliente() + QList{T(" - "), C("cli", "pardes")}, 65),
                  Seg({T("C.N.P.J./C.P.F.: "), V("cnpjcpfcliente")}, 60)}),
        Linha(8, {Seg({T("NOME FANTASIA: "), C("cli", "parfan")}, 65),
                  Seg({T("I.E.: "), C("cli", "parierg")}, 60)}),
        Linha(9, {Seg({T("ENDERECO: "), C("cli", "cliruaent"), T(" "), C("cli", "clibaient")}, 65),
                  Seg({T("CIDADE: "), C("cli", "mundes"), T("-"), C("cli", "munufsigla")}, 49),
                  Seg({T("CEP: "), C("cli", "clicepent")}, 14, 'e', true)}),
        Linha(10,
              {Seg({T("FONE: "), C("cli", "clifoneent")}, 65), Seg(Localidade(), 60, 'e', true)}),
    };
}

// Layout 7's header lines, one after the other.
QList<TLinhaLayout> CabecalhoLayout7()
{
    // Each row with a right-hand block starts it after column 67, either with one segment of 67 or
    // with two that add up to it: 20+47 in the client row, 37+30 in the C.N.P.J. row. When one of
    // a pair changes, the other must take up the difference.
    return {
        Linha(0, {Seg({T("PEDIDO: "), Pedido()}, 67), Seg(Emissao(), 45), Seg(Hora())}),
        Linha(0, {Seg(Operacao("Op: "), 67, 'e', true), Seg(Carregamento(), 45), Seg(Peso())}),
        Linha(0, {Seg(Vendedor(), 67, 'e', true), Seg(Controle(), 48)}),
        Texto(0, QStringLiteral(" ")),
        Linha(0, {Seg(CodigoCliente(), 20, 'e', true),
                  Seg({T(" - "), C("cli", "pardes")}, 47, 'e', true),
                  Seg({T("ENDERECO: "), C("cli", "cliruaent")}, 30, 'e', true),
                  Seg({T(" "), C("cli", "clibaient")})}),
        Linha(0, {Seg({T("NOME FANTASIA: "), C("cli", "parfan")}, 67),
                  Seg({T("CIDADE: "), C("cli", "mundes")}, 15, 'e', true),
                  Seg({T("-"), C("cli", "munufsigla")}, 10),
                  Seg({T("CEP: "), C("cli", "clicepent")}, 15),
                  Seg({T("FONE: "), C("cli", "clifoneent")}, 23)}),
        Linha(0, {Seg({T("C.N.P.J./C.P.F.: "), V("cnpjcpfcliente")}, 37),
                  Seg({T("I.E.: "), C("cli", "parierg")}, 30), Seg(Localidade())}),
        Abastecimento(),
    };
}

// The columns of the item table: the description's width and whether it is cut, the CFOP's
// alignment, the quantities' mask.
struct TColunasItem
{
    // The defaults are layout 2's columns. A braced set may stop early: {50, true, 'c'} leaves the
    // quantity mask at Valores.
    int LarguraDescricao = 51;
    bool CortaDescricao = true;
    char AlinhamentoCfop = 'd';
    QString MascaraQuantidade = Valores;
};

// The widths repeat those of ItemPedido column by column, so a width changed here must change
// there too, and both must be given the same TColunasItem or headings and values drift apart.
QList<TLinhaLayout> Titulos(const TColunasItem &c)
{
    return {
        Linha(0, {Txt(QStringLiteral("QUANTIDADE"), 12),
                  Txt(QStringLiteral("DESCRICAO"), c.LarguraDescricao),
                  Txt(QStringLiteral("UNIDADE"), 9), Txt(QStringLiteral("CODIGO"), 11),
                  Txt(QStringLiteral("REFERENCIA"), 11), Txt(QStringLiteral("PR.UNIT."), 13, 'd'),
                  Txt(QStringLiteral("PR.TOTAL"), 13, 'd'),
                  Txt(QStringLiteral("CFOP"), 6, c.AlinhamentoCfop)}),
        Texto(0, QStringLiteral(" ")),
    };
}

// Cutting is off unless asked for, and in ItemPedido the description is the one column that can
// ask for it.
TSegmento Coluna(const char *campo, int largura, char alinhamento = 'e',
                 const QString &mascara = {}, bool cortar = false)
{
    return Seg({C("nfi", campo, mascara)}, largura, alinhamento, cortar);
}

QList<TLinhaLayout> ItemPedido(const TColunasItem &c)
{
    return {Linha(
        0, {Coluna("nfiqtde", 12, 'e', c.MascaraQuantidade),
            Coluna("prodes", c.LarguraDescricao, 'e', {}, c.CortaDescricao), Coluna("nfipuveun", 9),
            Coluna("nfipprocod", 11, 'e', QStringLiteral("0000000")), Coluna("proref", 11),
            Coluna("vun", 13, 'd', Valores), Coluna("nfivt", 13, 'd', Valores),
            Coluna("nfigtcfopcod", 6, c.AlinhamentoCfop)})};
}

// The cells come from named values instead of the item dataset, at the fixed widths of the default
// columns (description 51, CFOP 'd'). That matches layouts 2 and 5, the two for which Familia sets
// Agrupa; with layout 3's description of 50 these lines would stand one column off.
QList<TLinhaLayout> ItemAgrupado()
{
    const auto v = [](const char *valor, int largura, char alinhamento = 'e',
                      const QString &mascara = {}) {
        return Seg({V(valor, mascara)}, largura, alinhamento);
    };
    return {Linha(0, {v("agr_qtde", 12, 'e', Valores), v("agr_des", 51), v("agr_un", 9),
                      v("agr_codigo", 11, 'e', QStringLiteral("0000000")), v("agr_ref", 11),
                      v("agr_vun", 13, 'd', Valores), v("agr_vtotal", 13, 'd', Valores),
                      v("agr_cfop", 6, 'd')})};
}

// Both forms fill 126 columns, 30+47+49 with the volumes and 47+79 without, so the total ends at
// the same place in either.
TLinhaLayout LinhaTotais(bool volumes)
{
    QList<TSegmento> segmentos;
    if (volumes)
        segmentos << Seg({T("QTDE DE VOLUMES: "), V("volumes", QStringLiteral("#0000"))}, 30);
    segmentos << Seg({T("QTDE DE ITENS: "), V("qtdeitens", QStringLiteral("0000"))}, 47)
              << Seg({T("VALOR TOTAL: "), C("nf", "nfvc", Valores)}, volumes ? 49 : 79, 'd');
    return Linha(0, segmentos);
}

// With duasLinhas the loop runs for 0 and 1, giving two blank lines, then the label and a third
// blank. Without it only i = 1 runs: one blank line and the label.
QList<TLinhaLayout> Observacao(bool duasLinhas)
{
    QList<TLinhaLayout> linhas;
    for (int i = duasLinhas ? 0 : 1; i < 2; ++i)
        linhas << Texto(0, QStringLiteral(" "));
    linhas << Texto(0, QStringLiteral(" Observacao:"));
    if (duasLinhas)
        linhas << Texto(0, QStringLiteral(" "));
    return linhas;
}

// Layout 2: every other layout of the family is its differences from this one.
TQuadroNota QuadroLayout2()
{
    TQuadroNota quadro = QuadroNotaPadrao();
    quadro.Codigo = 2;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout2");
    quadro.Gravacao = TGravacaoNota::Sempre;
    quadro.VerificaCapacidade = false;
    quadro.PedidoDoItem = TItemPedidoNota::Primeiro;
    // The width is held twice, here and in d.Observacao.Largura below; keep the two equal.
    quadro.LarguraObservacao = 131;
    // the receivable instalments; the family writes their cells itself
    quadro.Parcelas = TParcelasNota::Cprpg;
    TDescricaoLayout &d = quadro.Descricao;
    d.Nome = QStringLiteral("layout2");
    // The string holds a zero byte. QByteArrayLiteral takes its length from the literal and keeps
    // what follows, whereas a QByteArray built from a bare char pointer would end at that zero.
    d.Pagina.ControleInicial = QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30");
    d.Pagina.Margem = 8;
    d.Pagina.Arquivo = QStringLiteral("Pedido.txt");
    d.Pagina.MensagemUm = QStringLiteral("Foi impressa uma");
    d.Pagina.MensagemVarios = QStringLiteral("Foram impressas %1");
    // A cell is 11+4+11+8 = 34 characters. The amount is the one piece not marked to be cut, since
    // losing a digit would turn it into another amount.
    d.Parcela.Partes = {
        Seg({C("cprpg", "cprpgcprcod"), T("-"), C("cprpg", "cprpgcod")}, 11, 'e', true),
        Seg({C("cprpg", "tctdoc")}, 4, 'c', true),
        Seg({C("cprpg", "cprpgdvenc", Data)}, 11, 'e', true),
        Seg({C("cprpg", "cprpgv", Valores)}, 8),
    };
    // Four cells of 34 with three gaps of 8 come to 160 characters; layout 7's three cells with
    // two gaps come to 118.
    d.Parcela.Separador = QString(8, QLatin1Char(' '));
    d.Parcela.CelulasPorLinha = 4;
    d.Observacao.Largura = 131;
    // Quadro overrides these tables by name. An insert under an existing name replaces the whole
    // table, so a layout that changes one row must supply all the rows of that table.
    d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoPedido());
    d.Tabelas.insert(QStringLiteral("titulos"), Titulos({}));
    d.Tabelas.insert(QStringLiteral("item"), ItemPedido({}));
    d.Tabelas.insert(QStringLiteral("agrupado"), ItemAgrupado());
    d.Tabelas.insert(QStringLiteral("totais"),
                     {Texto(27, Regra('=')), LinhaTotais(true), Texto(27, Regra('='))});
    d.Tabelas.insert(QStringLiteral("observacao"), Observacao(true));
    return quadro;
}

// Starts from a full copy of layout 2 and replaces what differs, so a change in QuadroLayout2
// reaches all five codes except where a case below overrides it.
TQuadroNota Quadro(int codigo)
{
    TQuadroNota quadro = QuadroLayout2();
    TDescricaoLayout &d = quadro.Descricao;
    quadro.Codigo = codigo;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout%1").arg(codigo);
    d.Nome = QStringLiteral("layout%1").arg(codigo);
    switch (codigo) {
    // 5 keeps layout 2's description as it is; what sets it apart is in Familia.
    case 2:
    case 5:
        break;
    case 3: {
        // This adds to layout 2's control string while 4 and 7 replace it, so a change to the base
        // string reaches 3 but not those two.
        d.Pagina.ControleInicial += QByteArrayLiteral("\x1b\x4f\x1b\x43\x2c");
        const TColunasItem colunas{50, true, 'c'};
        d.Tabelas.insert(QStringLiteral("titulos"), Titulos(colunas));
        d.Tabelas.insert(QStringLiteral("item"), ItemPedido(colunas));
        d.Tabelas.insert(QStringLiteral("totais"), {Texto(27, Regra('=')), LinhaTotais(false)});
        break;
    }
    case 4: {
        d.Pagina.ControleInicial =
            QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x58");
        d.Observacao.MaximoLinhas = 3;
        const TColunasItem colunas{51, false, 'c', QStringLiteral("#,##0.000")};
        d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoLayout4());
        d.Tabelas.insert(QStringLiteral("titulos"), Titulos(colunas));
        d.Tabelas.insert(QStringLiteral("item"), ItemPedido(colunas));
        d.Tabelas.insert(QStringLiteral("totais"), {Texto(35, Regra('=')), LinhaTotais(false)});
        // Layout 2 has no "fim" table, so this one is an addition and not an override.
        d.Tabelas.insert(QStringLiteral("fim"),
                         {Texto(42, Regra('.')), Texto(0, QStringLiteral(" "))});
        break;
    }
    case 7: {
        d.Pagina.ControleInicial =
            QByteArrayLiteral("\x1b\x78\x00\x1b\x4d\x1b\x0f\x1b\x32\x1b\x4f\x1b\x43\x21");
        d.Pagina.Margem = 0;
        d.Pagina.Arquivo = QStringLiteral("Nota.txt");
        d.Parcela.CelulasPorLinha = 3;
        // a line holding a form feed after every invoice, into the file too
        quadro.SaltoAposNotaArquivo = true;
        quadro.FimDeLinhaSaltoNota = true;
        const TColunasItem colunas{51, false, 'c'};
        d.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoLayout7());
        // The rule is joined in front to become the first row of the table, above the headings.
        d.Tabelas.insert(QStringLiteral("titulos"), QList{Texto(0, Regra('='))} + Titulos(colunas));
        d.Tabelas.insert(QStringLiteral("item"), ItemPedido(colunas));
        d.Tabelas.insert(QStringLiteral("totais"), {Texto(0, Regra('=')), LinhaTotais(false)});
        d.Tabelas.insert(QStringLiteral("observacao"), Observacao(false));
        break;
    }
    default:
        // An unknown code stops here; without this it would print as layout 2, whose description
        // the copy already holds.
        throw Exception(QStringLiteral("Layout de pedido desconhecido: %1").arg(codigo));
    }
    return quadro;
}

TFamiliaPedido Familia(int codigo)
{
    // Fields that a case leaves alone keep the defaults of TFamiliaPedido. The codes must match
    // those in Quadro: a layout added to one switch only ends in the other's exception.
    TFamiliaPedido f;
    switch (codigo) {
    case 2:
        f.Apelido = f.Abastecimento = f.Agrupa = f.Desconto = true;
        break;
    case 5:
        f.Agrupa = true;
        f.Volumes = TVolumesPedido::SomaDosItens;
        break;
    case 3:
        f.Apelido = f.Abastecimento = true;
        f.Quebra = TQuebraPedido::FormFeed;
        f.LimiteItens = 35;
        break;
    case 4:
        f.LinhaCondicao = 12;
        f.Copias = 2;
        break;
    case 7:
        f.Abastecimento = true;
        f.Quebra = TQuebraPedido::RegraEFormFeed;
        f.LimiteItens = 26;
        f.LinhaCondicao = 0;
        f.RegraFechaParcelas = false;
        f.BrancoAntesTitulos = false;
        break;
    default:
        throw Exception(QStringLiteral("Layout de pedido desconhecido: %1").arg(codigo));
    }
    return f;
}

} // namespace descricao_pedido

TQuadroNota QuadroLayoutPedido(int codigo)
{
    return descricao_pedido::Quadro(codigo);
}

TFamiliaPedido FamiliaLayoutPedido(int codigo)
{
    return descricao_pedido::Familia(codigo);
}

void ImprimeNFLayoutPedido(int codigo, const TSQLNotasLayout &sql, const QString &motivo,
                           const QString &destino, bool avisar)
{
    // Both halves must come from the same code, since the flags refer to rows of the description.
    // An unknown code throws while these arguments are built, so Executa is not reached.
    TLayoutNotaPedido layout(QuadroLayoutPedido(codigo), FamiliaLayoutPedido(codigo));
    layout.Executa(sql, motivo, destino, avisar);
}
