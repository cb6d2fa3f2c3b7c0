#include "printing/drafts/RascunhoLay0001.h"

#include "core/text/Texto.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/manager/RotinasTextoGerImpr.h"

namespace {

using P = TParteSegmento;

TSegmento Seg(QList<TParteSegmento> partes, int largura = 0, char alinhamento = 'e',
              bool cortar = false)
{
    return TSegmento::De(std::move(partes), largura, alinhamento, cortar);
}

TSegmento Txt(const QString &texto, int largura = 0, char alinhamento = 'e')
{
    return Seg({P::DeTexto(texto)}, largura, alinhamento);
}

TSegmento ComControle(TSegmento segmento, const QByteArray &antes, const QByteArray &depois)
{
    segmento.ControleAntes = antes;
    segmento.ControleDepois = depois;
    segmento.ModoControle = TModoSaida::Ambos;
    return segmento;
}

TLinhaLayout Linha(int alvo, QList<TSegmento> segmentos, const QString &condicao = QString())
{
    return TLinhaLayout{alvo, std::move(segmentos), condicao};
}

const QByteArray Espaco16 = QByteArrayLiteral("\x1b\x32");
const QByteArray Espaco18 = QByteArrayLiteral("\x1b\x30");

QList<TLinhaLayout> Cabecalho(bool comNumero, bool comAvulso)
{
    QList<TLinhaLayout> linhas;
    linhas << Linha(1, {Txt(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"))},
                    QStringLiteral("autorizacao"))
           << Linha(1, {Seg({P::DeTexto("PEDIDO: "), P::DeCampo("pv", "pvcod", "0000000")}, 30),
                        Seg({P::DeTexto("CONTROLE: "), P::DeCampo("nf", "nfnum", "000000")}, 25),
                        Seg({P::DeTexto("DATA DE EMISSAO: "),
                             P::DeCampo("nf", "nfdtemi", "dd/mm/yyyy")},
                            30),
                        Seg({P::DeTexto(" "), P::DeValor("hora")})})
           << Linha(3, {Seg({P::DeTexto("OPERACAO : "), P::DeValor("digito"), P::DeTexto(" "),
                             P::DeCampo("opnf", "opnfdes")})})
           << Linha(4, {Seg({P::DeTexto("CARREGAMENTO: "), P::DeCampo("nf", "nfcarcod", "0000000")},
                            30),
                        Seg({P::DeTexto("PESO: "), P::DeCampo("nf", "nfpesobruto", "#,##0.00")})})
           << Linha(6, {Seg({P::DeTexto("VENDEDOR: "), P::DeCampo("pv", "pvrcaparcod"),
                             P::DeTexto(" - "), P::DeCampo("pv", "pardes")})});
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

QList<TLinhaLayout> Totais()
{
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

TSegmento Item(const char *campo, int largura, char alinhamento = 'e',
               const QString &mascara = QString())
{
    return Seg({P::DeCampo("nfi", QString::fromLatin1(campo), mascara)}, largura, alinhamento,
               true);
}

TDescricaoLayout Base(bool lay0002)
{
    TDescricaoLayout d;
    d.Nome = lay0002 ? QStringLiteral("lay0002") : QStringLiteral("lay0001");
    d.Pagina.ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x2c");
    d.Pagina.Margem = 8;
    d.Pagina.LinhaEmBranco = QStringLiteral(" ");
    d.Pagina.AlvoLimite = 44;
    d.Pagina.Arquivo = QStringLiteral("Rascunho.txt");
    d.Pagina.MensagemUm = QStringLiteral("Foi impresso um rascunho.");
    d.Pagina.MensagemVarios = QStringLiteral("Foram impressos %1 rascunhos.");
    d.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho(!lay0002, lay0002));
    d.Tabelas.insert(
        QStringLiteral("pagamento"),
        {Linha(15, {Seg({P::DeTexto("COND. PAGAMENTO : "), P::DeCampo("tc", "tcdes")})})});
    d.Tabelas.insert(QStringLiteral("totais"), Totais());
    d.Parcela.Partes = {
        Seg({P::DeCampo("cprpg", "cprpgcprcod"), P::DeTexto("-"), P::DeCampo("cprpg", "cprpgcod")},
            11),
        Seg({P::DeCampo("cprpg", "cprpgdvenc", "dd/mm/yyyy")}, 11),
        Seg({P::DeCampo("cprpg", "cprpgv", "#,##0.00")}, 8)};
    d.Parcela.Separador = RepeteCaractere(QLatin1Char(' '), 8);
    d.Parcela.CelulasPorLinha = 4;
    d.Tabelas.insert(QStringLiteral("observacao"), {Linha(0, {Txt(QStringLiteral(" "))}),
                                                    Linha(0, {Txt(QStringLiteral(" Observacao:"))}),
                                                    Linha(0, {Txt(QStringLiteral(" "))})});
    d.Observacao.Fontes = {P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 129;
    d.Observacao.JuntarLinhas = true;

    const int descricao = lay0002 ? 30 : 35;
    const QList<TSegmento> titulos = {Txt("QUANTIDADE", 12), Txt("DESCRICAO", descricao),
                                      Txt("EMBALAGEM", 17),  Txt("UNIDADE", 9),
                                      Txt("CODIGO", 11),     Txt("REFERENCIA", 11)};
    d.TitulosRascunho = titulos;
    d.TitulosAutorizacao = titulos;
    d.TitulosAutorizacao[1] = Txt("DESCRICAO", 35);
    d.TitulosRascunho << Txt("PR.UNIT.", 15, 'd');
    if (lay0002)
        d.TitulosRascunho << Txt("DESC.", 10, 'd');
    d.TitulosRascunho << Txt("PR.TOTAL", 15, 'd');

    const QList<TSegmento> meio = {Item("uvedes", 17), Item("nfiuveun", 9),
                                   Item("nfiprocod", 11, 'e', "0000000"), Item("proref", 11)};
    d.ItemRascunho = {Item("nfiqtde", 12, 'e', "#,##0.00"), Item("prodes", descricao)};
    d.ItemRascunho << meio << Item("vun", 15, 'd', "#,##0.00");
    if (lay0002)
        d.ItemRascunho << Item("nfivldesc", 10, 'd', "#,##0.00");
    d.ItemRascunho << Item("nfivl", 15, 'd', "#,##0.00");
    d.ItemAutorizacao = {Item("nfiqtde", 10, 'd', "#,##0.00"), Txt("  "), Item("prodes", 35)};
    d.ItemAutorizacao << meio;
    return d;
}

// The client: a client's delivery address, or the party's own address for a party that is no
// client (locality 0); the locality joined.
const char *const SqlCliente =
    "select t.*, coalesce(l.loccod, 0) as loccod, coalesce(l.locdes, '') as locdes from ("
    "select p.parcod as cliparcod, p.pardes, p.parcnpjcpf, p.parierg, p.parfan, c.cliruaent, "
    "c.clibaient, c.clinroent, c.clicepent, c.clifoneent, m.mundes, m.munufsigla, "
    "coalesce(c.cliloccod, 0) as cliloccod, c.clirespabas, c.clirespabasfunparcod "
    "from par p join cli c on c.cliparcod = p.parcod left join mun m on m.muncod = "
    "c.climuncodent where p.parcod = :0 "
    "union all "
    "select p.parcod, p.pardes, p.parcnpjcpf, p.parierg, p.parfan, p.parrua, p.parbai, "
    "p.parnro, p.parcep, p.parfone, m.mundes, m.munufsigla, 0, null, null "
    "from par p left join mun m on m.muncod = p.parmuncod where p.parcod = :0 and not exists "
    "(select 1 from cli where cliparcod = p.parcod)) t left join loc l on l.loccod = "
    "t.cliloccod";

const char *const SqlParcelas =
    "select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod from cpr join cprpg on "
    "cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod where cprtipo = 'CRC' and "
    "coalesce(cprpgsta, '') <> 'D' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 "
    "and cprempparcod = :3 order by cprpgcprcod, cprpgcod";

// Every line of the invoice: a packaging that no longer exists leaves its columns empty
// rather than the line out.
const char *const SqlItens =
    "select nfiqtde, prodes, uvedes, nfiuveun, nfiprocod, proref, nfivlunit as vun, nfivl, "
    "nfinfempparcod, nfivldesc from nfi join pro on procod = nfiprocod left join uve on "
    "uveprocod = procod and uvecod = nfiuvecod where nfinfnum = :0 and nfinfserie = :1 and "
    "nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq";

const char *const SqlQtdeItens =
    "Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and "
    "nfinfempparcod=:3 and nfinfcod > 0";

// The first order of the invoice with its seller, and its guarantor; 0 and empty texts when
// there is none.
const char *const SqlPedido =
    "select coalesce(o.pvrcaparcod, 0) as pvrcaparcod, coalesce(o.pardes, '') as pardes, "
    "coalesce(o.pvcod, 0) as pvcod, coalesce(o.pvavalparcod, 0) as pvavalparcod, "
    "coalesce(a.pardes, '') as avalpardes, coalesce(a.parcnpjcpf, '') as avalparcnpjcpf "
    "from (select 1) u left join (select pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod, "
    "pvavalparcod from pv join nf on nfpvcod = pvcod and nfempparcod = pvempparcod join par on "
    "pvrcaparcod = parcod where nfnum = :0 and nfserie = :1 and nfparcod = :2 and "
    "nfempparcod = :3 and nfcod > 0 group by pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod, "
    "pvavalparcod order by pvcod limit 1) o on true left join par a on a.parcod = "
    "o.pvavalparcod";

TQuadroRascunho Quadro(TDescricaoLayout descricao)
{
    TQuadroRascunho q;
    q.Descricao = std::move(descricao);
    q.ItensPorPagina = 10;
    q.LarguraRegra = 129;
    q.SqlCliente = QString::fromLatin1(SqlCliente);
    q.SqlParcelas = QString::fromLatin1(SqlParcelas);
    q.SqlItens = QString::fromLatin1(SqlItens);
    q.SqlQtdeItens = QString::fromLatin1(SqlQtdeItens);
    q.SqlPedido = QString::fromLatin1(SqlPedido);
    return q;
}

} // namespace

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
    TRascunhoLayout(QuadroRascunhoLay0001())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

void ImprimeRascunhoLay0002(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoLay0002())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

void RegistrarRascunhos()
{
    RegistrarLayoutRascunho(QStringLiteral("lay0001"), ImprimeRascunhoLay0001);
    RegistrarLayoutRascunho(QStringLiteral("lay0002"), ImprimeRascunhoLay0002);
    RegistrarRotinaTextoGerImpr(QStringLiteral("RASCUNHO_NF"), ImprimeRascunhoLayout);
}
