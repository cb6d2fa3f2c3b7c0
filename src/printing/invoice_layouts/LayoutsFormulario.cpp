#include "printing/invoice_layouts/LayoutsFormulario.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout13 {

using namespace segmentos_nota;

const QString Data = QStringLiteral("dd/mm/yyyy");

// The batches of every item of the selection, by invoice and item line.
const char *const SqlLotes =
    "select nf.nfcod as chavenota,nfilotenfiseq,nfiltclassificacao from nf join nfilote on "
    "nfilotenfcod = nf.nfcod where nf.nfcod in (select unnest(cast(:0 as integer[]))) order by "
    "1,2,nfilotelotecod";

// Every line of the form starts at column 9 (6 blanks after the margin).
TSegmento Recuo()
{
    return Brancos(6);
}

// The number line, the page number and the page count after `brancos` blanks.
TLinhaLayout LinhaNumero(int linha, int brancos)
{
    return Linha(linha,
                 {Brancos(brancos),
                  Seg(QList<TParteSegmento>{C("nf", "nfnum", QStringLiteral("000000")), T(" - ")} +
                      Folha(""))});
}

QList<TLinhaLayout> Cabecalho()
{
    const auto cli = [](const char *campo, int largura, char alinhamento = 'e') {
        return S({C("cli", campo)}, largura, alinhamento);
    };
    return {
        LinhaNumero(2, 125),
        Linha(3, {Brancos(97), Condicionado(Txt(QStringLiteral("X"), 1), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 15, 'd'), "entrada")}),
        Linha(6, {Brancos(89), V("cnpjempresa", 31, 'c')}),
        Linha(8, {Recuo(), Nf("opnfdes", 45, 'e'), V("cfop", 12, 'c'), V("iest", 33, 'e'),
                  V("ieempresa", 10, 'c')}),
        Linha(11, {Recuo(), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 89, 'e'),
                   V("cnpjcpfcliente", 24, 'e'), Brancos(3), Nf("nfdemi", 10, 'e', Data)}),
        Linha(13, {Recuo(), cli("cliruaent", 73), cli("clibaient", 27), cli("clicepent", 16),
                   Nf("nfdsai", 10, 'd', Data)}),
        Linha(15, {Recuo(), cli("mundes", 68), cli("clifoneent", 16), cli("munufsigla", 2, 'c'),
                   cli("parierg", 18, 'c'), Brancos(12), V("hora", 10, 'd')}),
    };
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        Linha(57, {Recuo(), Nf("nfbcicms", 22, 'd', Valores), Nf("nfvicms", 27, 'd', Valores),
                   Nf("nfbcicmssub", 26, 'd', Valores), Nf("nfvicmssub", 26, 'd', Valores),
                   Nf("nfvp", 26, 'd', Valores)}),
        Linha(59, {Recuo(), Nf("nfvf", 22, 'd', Valores), Nf("nfvs", 27, 'd', Valores),
                   Nf("nfvodesp", 26, 'd', Valores), Nf("nfvipi", 26, 'd', Valores),
                   Nf("nfvc", 26, 'd', Valores)}),
        Linha(63, {Recuo(), S({car("pardes")}, 74, 'e'), V("frete", 33, 'e'),
                   V("cnpjcpftransportadora", 18, 'e')}),
        Linha(65, {Recuo(), S({car("parrua"), T(", "), car("parbai")}, 66, 'e'),
                   S({car("mundes")}, 34, 'e'), S({car("munufsigla")}, 10, 'e'),
                   S({car("parierg")}, 14, 'e')}),
        Linha(67, {Recuo(), V("qtdetotal", 17, 'e', Valores), Txt(QStringLiteral("Diversas"), 50),
                   Txt(QStringLiteral("Diversas"), 40), Nf("nfpesob", 17, 'e', Valores),
                   Nf("nfpesol", 7, 'e', Valores)}),
        Linha(70, {Recuo(), Seg(Folha(" FOLHA "))}),
        Linha(0,
              {Recuo(),
               Seg({T("Carregamento: "), C("nf", "nfpvcarcod", QStringLiteral("00000000")),
                    T(" - Pedido Interno: "), C("pv", "pvcod", QStringLiteral("00000000"))})},
              QStringLiteral("carregamento")),
        Linha(0, {Recuo(), S({T("Pagto: "), pv("ppdes")}, 51, 'e')}),
        Linha(0, {Recuo(), Seg({T("Pedido Cliente: "), pv("pvcodrem")})}),
        Linha(0, {Recuo(), Seg({T("Cliente: "), C("cli", "parfan")})}),
        Linha(0, {Recuo(), Seg({T("Vend.: "), pv("pardes"), T(" - Cel.: "), pv("parcel")})}),
        Linha(0, {Recuo(), Seg({T("Tipo de Cobr.: "), C("cprpg", "tctdoc")})}),
        Linha(0, {Recuo(), Txt(QStringLiteral("-- DEUS É PODER --"))}),
        LinhaNumero(83, 117),
    };
}

QList<TLinhaLayout> RodapeContinuacao()
{
    const TSegmento asteriscos = Txt(RepeteCaractere(QLatin1Char('*'), 134));
    const TSegmento curtos = Txt(RepeteCaractere(QLatin1Char('*'), 51));
    QList<TLinhaLayout> linhas;
    for (int linha : {57, 60, 62, 65, 67, 69})
        linhas << Linha(linha, {Recuo(), asteriscos});
    linhas << Linha(71, {Recuo(), Seg(Folha(" FOLHA "))});
    for (int i = 0; i < 5; ++i)
        linhas << Linha(0, {Recuo(), curtos});
    linhas << LinhaNumero(83, 117);
    return linhas;
}

} // namespace layout13
} // namespace

TQuadroNota QuadroLayout13()
{
    using namespace segmentos_nota;
    using namespace layout13;
    TQuadroNota quadro = QuadroNotaPadrao();
    quadro.Codigo = 13;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout13");
    TPaginaLayout &pagina = quadro.Descricao.Pagina;
    pagina.Arquivo = QStringLiteral("Nota.txt");
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88-line page
    pagina.ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58");
    pagina.Margem = 2;
    // 18/180" paper feed at the top of every form, in the file too
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x12");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    quadro.Descricao.Nome = QStringLiteral("layout13");
    quadro.Descricao.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho());
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("item"),
        {Linha(23, {Recuo(), Item("nfipprocod", 12), Item("prodes", 46),
                    Item("nfigtcfopcod", 5, 'c'), Item("nfigtcst", 8, 'c'),
                    Item("nfipuveun", 8, 'c'), Item("nfiqtde", 7, 'd', QStringLiteral("#000")),
                    Item("vun", 16, 'd', Valores), Item("nfivt", 18, 'd', Valores),
                    Item("nfialiqicms", 9, 'd', QStringLiteral("#00"))})});
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape1"), Rodape());
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape2"), RodapeContinuacao());
    // every item on its own line, groupings or not
    quadro.SqlItens.replace(QStringLiteral("coalesce(est_agrupamento,0) as est_agrupamento"),
                            QStringLiteral("0 as est_agrupamento"));
    quadro.SqlCarregamento = SqlTransportadoraDaNota();
    quadro.DescontoCapacidade = 2;
    quadro.LinhaItem = 23;
    quadro.LinhaObservacao = 23;
    quadro.LinhaContinuacao = 56;
    quadro.Continuacao = {RepeteCaractere(QLatin1Char('*'), 119) + QStringLiteral(" Continua ") +
                          RepeteCaractere(QLatin1Char('*'), 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::Espaco, TFonteObservacaoNota::ObservacaoNota,
                               TFonteObservacaoNota::MensagemEmpresaSalvoAC};
    quadro.LarguraObservacao = 129;
    quadro.JuntarQuebrasObservacao = false;
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.ParcelasFixas = true;
    quadro.LinhaParcelas = 18;
    quadro.ParcelasPorLinha = 1;
    quadro.LinhasParcelas = 3;
    // the cell from column 9; the 60 columns from 69 stay blank
    quadro.CelulaParcela = {
        Recuo(),
        S({C("nf", "nfnum"), T("-"), C("cprpg", "cprpgcod")}, 16, 'e'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 17, 'c'),
        S({C("cprpg", "cprpgdvenc", Data)}, 15, 'd'),
        Brancos(12),
        Brancos(60),
    };
    return quadro;
}

TLayoutNota13::TLayoutNota13() : TLayoutNota(QuadroLayout13()) {}

void TLayoutNota13::AoLerSelecao()
{
    classificacoes_.clear();
    for (auto q = ConsultaSelecao(QString::fromLatin1(layout13::SqlLotes)); !q->Eof(); q->Next())
        classificacoes_[{q->Fields(0).AsInteger(), q->Fields(1).AsInteger()}]
            << q->Fields(2).AsString();
    const Variant empresa = RetornaValorSQL(
        QStringLiteral("select parcnpjcpf,parierg from par where parcod=:0"), Sessao.CodigoEmpresa);
    Motor().DefineValor(QStringLiteral("cnpjempresa"),
                        empresa.IsArray() ? FormataCPFCNPJ(empresa[0].AsString()) : QString());
    Motor().DefineValor(QStringLiteral("ieempresa"),
                        empresa.IsArray() ? empresa[1].AsString() : QString());
}

QStringList TLayoutNota13::LinhasAposItem()
{
    QStringList linhas;
    const QPair<int, int> chave{Itens().FieldByName(QStringLiteral("chavenota")).AsInteger(),
                                Itens().FieldByName(QStringLiteral("nfiseq")).AsInteger()};
    for (const QString &classificacao : classificacoes_.value(chave))
        linhas << QString(6, QLatin1Char(' ')) +
                      AlinhaTexto(QStringLiteral("Classificacao: "), 15, QLatin1Char('e'), true) +
                      AlinhaTexto(classificacao, 105, QLatin1Char('e'), true);
    return linhas;
}

void ImprimeNFLayout13(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota13 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
