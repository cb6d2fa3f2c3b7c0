/*
 * Builds what pre-printed invoice forms have in common and puts it on a TQuadroNota frame.
 * QuadroFormulario starts from the default frame and runs DefineFormulario, which can also be
 * called alone to put a form's tables on a frame prepared elsewhere. The other functions either
 * change fields of a given frame or return lines, text or SQL for the caller to place. Nothing is
 * kept between calls, so the only order that matters is that a later setter overwrites the same
 * fields of an earlier one.
 */
#include "printing/invoice_layouts/FormularioNota.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "printing/drafts/SegmentosRascunho.h"
#include "printing/invoice_layouts/SegmentosNota.h"

using rascunho::Linha;

TQuadroNota QuadroFormulario(int codigo, const QString &rotina, const QString &nome,
                             const QByteArray &controle, int margem, QList<TLinhaLayout> cabecalho,
                             QList<TLinhaLayout> item, QList<TLinhaLayout> rodape,
                             QList<TLinhaLayout> continuacao)
{
    TQuadroNota quadro = QuadroNotaPadrao();
    DefineFormulario(quadro, codigo, rotina, nome, controle, margem, std::move(cabecalho),
                     std::move(item), std::move(rodape), std::move(continuacao));
    // DefineFormulario touches neither the file name nor the capacity discount, so they are set
    // here; a layout that calls DefineFormulario directly keeps those of the frame it was given.
    quadro.Descricao.Pagina.Arquivo = QStringLiteral("Nota.txt");
    quadro.DescontoCapacidade = 2;
    return quadro;
}

void DefineFormulario(TQuadroNota &quadro, int codigo, const QString &rotina, const QString &nome,
                      const QByteArray &controle, int margem, QList<TLinhaLayout> cabecalho,
                      QList<TLinhaLayout> item, QList<TLinhaLayout> rodape,
                      QList<TLinhaLayout> continuacao)
{
    quadro.Codigo = codigo;
    quadro.Rotina = rotina;
    TPaginaLayout &pagina = quadro.Descricao.Pagina;
    pagina.ControleInicial = controle;
    pagina.Margem = margem;
    quadro.Descricao.Nome = nome;
    // The four lists share one type, so swapping two arguments still compiles; the normal footer
    // belongs under "rodape1" and the continued one under "rodape2".
    quadro.Descricao.Tabelas.insert(QStringLiteral("cabecalho"), std::move(cabecalho));
    quadro.Descricao.Tabelas.insert(QStringLiteral("item"), std::move(item));
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape1"), std::move(rodape));
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape2"), std::move(continuacao));
}

QList<TLinhaLayout> RodapeContinuacaoFormulario(std::initializer_list<int> linhas, int largura,
                                                const TLinhaLayout &folha, int curtas,
                                                int larguraCurta, const TLinhaLayout &numero,
                                                const QList<TSegmento> &recuo)
{
    QList<TLinhaLayout> rodape;
    // Builds the list in print order. With lines {60, 62} and two short rows it holds six entries:
    // asterisks at 60 and 62, the page line, two short rows and the number line.
    for (int linha : linhas)
        rodape << Linha(linha, recuo + QList<TSegmento>{rascunho::Txt(
                                           RepeteCaractere(QLatin1Char('*'), largura))});
    rodape << folha;
    // Target 0 puts each short row on the line after the last one written, so they follow `folha`
    // wherever it stands.
    for (int i = 0; i < curtas; ++i)
        rodape << Linha(0, recuo + QList<TSegmento>{rascunho::Txt(
                                       RepeteCaractere(QLatin1Char('*'), larguraCurta))});
    return rodape << numero;
}

QString SqlItensSemAgrupamento(QString sql, const QString &colunas)
{
    // Both replacements look for this exact text, spaces included. If the frame's query is worded
    // differently, nothing is replaced and no error is raised, so the two must be changed
    // together.
    sql.replace(QStringLiteral("coalesce(est_agrupamento,0) as est_agrupamento"),
                QStringLiteral("0 as est_agrupamento"));
    // `colunas` comes without a leading comma: "a,b" turns "nfiseq " into "nfiseq,a,b ". The blank
    // put back keeps the list apart from the word that follows.
    if (!colunas.isEmpty())
        sql.replace(QStringLiteral("nfi_val_vendido,nfiseq "),
                    QStringLiteral("nfi_val_vendido,nfiseq,") + colunas + QLatin1Char(' '));
    return sql;
}

double SomaVendaSobreTotal(TDataSet &itens, const QString &venda)
{
    // Walks the whole dataset and leaves it at the end, so a caller that needs a row must position
    // it again. Items sold at 110 and 45 but invoiced at 100 and 50 give 10 - 5 = 5; no items give
    // 0.
    double soma = 0;
    for (itens.First(); !itens.Eof(); itens.Next())
        soma += itens.FieldByName(venda).AsFloat() -
                itens.FieldByName(QStringLiteral("nfivt")).AsFloat();
    return soma;
}

QString LinhaDesconto(int largura, double desconto)
{
    return AlinhaTexto(QStringLiteral(" Desconto : "), largura, QLatin1Char('d'), true) +
           AlinhaTexto(FormatFloat(QStringLiteral("##,##0.00"), desconto), 19, QLatin1Char('d'),
                       true);
}

QString LinhaContinua(int n, int m)
{
    // The text is n + 10 + m characters long, since " Continua " takes ten.
    return RepeteCaractere(QLatin1Char('*'), n) + QStringLiteral(" Continua ") +
           RepeteCaractere(QLatin1Char('*'), m);
}

void ContinuacaoLarga(TQuadroNota &quadro, int linha)
{
    quadro.LinhaContinuacao = linha;
    // These come to 135 columns before an item (119 + 10 + 6) and 121 before an observation line
    // (105 + 10 + 6).
    quadro.Continuacao = {LinhaContinua(119, 6)};
    quadro.ContinuacaoObservacao = {LinhaContinua(105, 6)};
}

void ObservacaoParagrafoDFAR(TQuadroNota &quadro, int largura)
{
    quadro.FontesObservacao = {
        TFonteObservacaoNota::ObservacaoNotaDFAR, TFonteObservacaoNota::Espaco,
        TFonteObservacaoNota::MensagensFiscaisDFAR, TFonteObservacaoNota::MensagemEmpresa};
    quadro.LarguraObservacao = largura;
    quadro.JuntarQuebrasObservacao = true;
    quadro.EspacoAntesObservacao = true;
}

namespace {

// One line of the last page's tail: `recuo` and the parts cut to `largura` (0: whole).
TLinhaLayout LinhaFinal(int alvo, QList<TParteSegmento> partes, int largura,
                        const QList<TSegmento> &recuo, const char *condicao = "")
{
    using namespace segmentos_nota;
    // A width of 0 or less goes through Seg, which gets no width to cut to. Only LinhaDevolucao
    // passes a condition; the other lines leave it empty.
    return Linha(alvo,
                 recuo + QList<TSegmento>{largura > 0 ? S(std::move(partes), largura, 'e')
                                                      : Seg(std::move(partes))},
                 QString::fromLatin1(condicao));
}

} // namespace

TLinhaLayout LinhaDevolucao(int largura, const QList<TSegmento> &recuo)
{
    using namespace segmentos_nota;
    // Both lists below put this line last, so when an ordinary sale leaves it out no other line of
    // the list moves.
    return LinhaFinal(0,
                      {T("Dev.NF:"), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                       C("nf", "nfdevserie")},
                      largura, recuo, "devolucao");
}

QList<TLinhaLayout> LinhasPedidoVendedor(int alvo, const char *rotuloCarga,
                                         const char *rotuloPedido, const char *rotuloVendedor,
                                         std::array<int, 4> larguras, const QList<TSegmento> &recuo)
{
    using namespace segmentos_nota;
    // The mask asks for at least four digits: 57 becomes 0057, while 12345 stays whole.
    const QString numero = QStringLiteral("#0000");
    return {
        LinhaFinal(alvo, {T(rotuloCarga), C("nf", "nfpvcarcod", numero)}, larguras[0], recuo),
        LinhaFinal(0, {T(rotuloPedido), C("nfi", "nfippcod", numero)}, larguras[1], recuo),
        LinhaFinal(0, {T(rotuloVendedor), C("pv", "pardes"), T(" - Cel.: "), C("pv", "parcel")},
                   larguras[2], recuo),
        LinhaDevolucao(larguras[3], recuo),
    };
}

QList<TLinhaLayout> LinhasClientePedido(int largura, const QList<TSegmento> &recuo)
{
    using namespace segmentos_nota;
    return {
        LinhaFinal(0, {T("Car.: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, largura,
                   recuo),
        LinhaFinal(0, {T("Fantasia: "), C("cli", "parfan")}, largura, recuo),
        LinhaFinal(0, {T("Ped.Cli.: "), C("pv", "pvpedcli")}, largura, recuo),
        LinhaFinal(0, {T("Contato: "), C("cli", "clicontato")}, largura, recuo),
        LinhaDevolucao(largura, recuo),
    };
}

void ObservacaoContribuinteDFAR(TQuadroNota &quadro, int largura)
{
    // Unlike ObservacaoParagrafoDFAR, this leaves JuntarQuebrasObservacao and
    // EspacoAntesObservacao as the frame has them.
    quadro.FontesObservacao = {TFonteObservacaoNota::ObservacaoNotaDFAR,
                               TFonteObservacaoNota::Espaco,
                               TFonteObservacaoNota::MensagensFiscaisContribuinteDFAR,
                               TFonteObservacaoNota::MensagemEmpresa};
    quadro.LarguraObservacao = largura;
}

void PaginasTambemNoArquivo(TQuadroNota &quadro, const QByteArray &inicioPagina)
{
    // The same bytes go to both outputs, but only the file's form-feed flags are switched on; this
    // function leaves the printer's side of those to the frame.
    quadro.InicioPaginaImpressora = inicioPagina;
    quadro.InicioPaginaArquivo = inicioPagina;
    quadro.SaltoAposNotaArquivo = true;
    quadro.SaltoQuebraArquivo = true;
}
