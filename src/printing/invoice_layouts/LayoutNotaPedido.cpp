/*
 * Prints an invoice as an order form on top of the invoice frame of TLayoutNota, with its
 * variations held as data in `familia_`. The extra client rows are read once for the selection.
 * Each copy of an invoice then loads its values and totals, writes header, payment terms and
 * column titles, and goes through the items, the grouped records, an optional discount, the totals
 * and the note. The steps share the item and volume totals, the page count and the output's own
 * line number. Loading has to come first, because the line tables print the values it defines and
 * the running totals restart there.
 */
#include "printing/invoice_layouts/LayoutNotaPedido.h"

#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/drafts/RascunhoLayout.h"

namespace nota_pedido {

// Columns of a separator rule, the same for the '=' and the '-' ones.
const int LarguraRegra = 127;

// By invoice: the client's locality and who answers for its supply (a party that is no client:
// locality 0, the client itself).
const char *const SqlDadosPedido =
    "select nf.nfcod as chavenota,coalesce(loccod,0) as loccod,coalesce(locdes,'') as locdes,"
    "coalesce(clirespabas,0) as clirespabas,clirespabasfunparcod from nf left join cli on "
    "cliparcod = nf.nfparcod left join loc on loccod = cliloccod where nf.nfcod in (select "
    "unnest(cast(:0 as integer[]))) order by 1";

QString Regra(QChar caractere)
{
    return RepeteCaractere(caractere, LarguraRegra);
}

} // namespace nota_pedido

TLayoutNotaPedido::TLayoutNotaPedido(TQuadroNota quadro, TFamiliaPedido familia)
    : TLayoutNota(std::move(quadro)), familia_(familia)
{
}

// Runs once per selection, so `abastecimento_` holds for the whole run, while the "apelido"
// condition is a function that looks at the current order whenever it is evaluated.
void TLayoutNotaPedido::AoLerSelecao()
{
    dados_ = ConsultaSelecao(QString::fromLatin1(nota_pedido::SqlDadosPedido));
    abastecimento_ = familia_.Abastecimento && UsaAbastecimento(Sessao.CodigoEmpresa);
    Motor().DefineCondicao(QStringLiteral("abastecimento"), [this] { return abastecimento_; });
    Motor().DefineCondicao(QStringLiteral("apelido"), [this] {
        return familia_.Apelido &&
               !Pedido().FieldByName(QStringLiteral("pv_apelido")).AsString().isEmpty();
    });
}

// The number tested against LimiteItens. A layout that breaks with a rule uses its own count,
// restarted by ImprimeCabecalhoNota; the others take the line before the output's current one.
int TLayoutNotaPedido::LinhaAtual()
{
    return familia_.Quebra == TQuebraPedido::RegraEFormFeed ? contaPagina_ : Saida().Linha - 1;
}

// Callers pass 0 as `alvo` when the text simply follows the last line, and a line number when it
// has a fixed place on the form.
void TLayoutNotaPedido::ImprimeLinhaNota(const QString &texto, int alvo)
{
    Motor().ImprimeTexto(texto, alvo);
}

void TLayoutNotaPedido::CarregaDadosNota()
{
    CarregaNota();
    // `dados_` holds the rows of the whole selection, so it must be narrowed to this invoice
    // before the locality and supply values below are read from it.
    FiltraNota(*dados_, Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger());
    TMotorLayout &motor = Motor();
    motor.DefineValor(QStringLiteral("localidade"),
                      QString::number(dados_->FieldByName(QStringLiteral("loccod")).AsInteger()) +
                          QStringLiteral(" - ") +
                          dados_->FieldByName(QStringLiteral("locdes")).AsString());
    // Defined even without supply, as an empty text, so that no value of an earlier invoice stays
    // in the engine.
    motor.DefineValor(QStringLiteral("respabast"),
                      abastecimento_ ? ResponsavelAbastecimento(*dados_) : QString());
    TDataSet &pedido = Pedido();
    motor.DefineValor(QStringLiteral("vendedor"),
                      QString::number(pedido.FieldByName(QStringLiteral("pvparcod")).AsInteger()) +
                          QStringLiteral(" - ") +
                          pedido.FieldByName(QStringLiteral("parfan")).AsString());
    motor.DefineValor(QStringLiteral("apelido"),
                      pedido.FieldByName(QStringLiteral("pv_apelido")).AsString());

    // False makes the discount count for every operation type, not only "VV". An item sold at
    // 10.00 × 3 and invoiced at 27.00 adds 3.00.
    desconto_ = familia_.Desconto ? SomaDescontoIncondicional(false) : 0;
    LiberaAgrupamentos();
    TDataSet &itens = Itens();
    // Grouped items are summed into their records before anything prints; the item loop then skips
    // these rows and the records are written after it.
    if (familia_.Agrupa)
        for (itens.First(); !itens.Eof(); itens.Next())
            if (itens.FieldByName(QStringLiteral("est_agrupamento")).AsInteger() > 0)
                AcumulaAgrupamento(itens.FieldByName(QStringLiteral("vun")).AsFloat(),
                                   itens.FieldByName(QStringLiteral("nfivt")).AsFloat());
    itens.First();
    itens_ = 0;
    volumes_ = 0;
}

// Every copy goes through the full sequence, loading included, so its totals and groupings start
// afresh instead of adding to those of the copy before.
void TLayoutNotaPedido::ImprimeNota()
{
    for (int copia = 0; copia < familia_.Copias; ++copia)
        ImprimeNotaPedido();
}

void TLayoutNotaPedido::ImprimeNotaPedido()
{
    CarregaDadosNota();
    ImprimeCabecalhoNota();
    ImprimeCondicaoPagamento();
    ImprimeCabecalhoItens();

    TDataSet &itens = Itens();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (familia_.Agrupa && itens.FieldByName(QStringLiteral("est_agrupamento")).AsInteger() > 0)
            continue;
        // Tested before the item is written: with a LimiteItens of 50, a count of 50 still takes
        // the item and 51 breaks the page first.
        if (familia_.Quebra != TQuebraPedido::Nenhuma && LinhaAtual() > familia_.LimiteItens)
            QuebraPaginaNota();
        ImprimeItemNota();
    }
    for (const TRegistroAgrupamento &registro : Agrupamentos().Registros()) {
        ImprimeItemAgrupado(registro);
        itens_ += registro.Quantidade;
        ContaLinhas(1);
    }
    if (desconto_ > 0) {
        const int linha = 25;
        ImprimeLinhaNota(QStringLiteral(" "), linha);
        ImprimeLinhaNota(
            AlinhaTexto(QStringLiteral(" Desconto Incondicional : "), 107, QLatin1Char('d'), true) +
                AlinhaTexto(FormatFloat(QStringLiteral("##,##0.00"), desconto_), 13,
                            QLatin1Char('d'), true),
            linha);
        ImprimeLinhaNota(QStringLiteral(" "), linha);
    }
    ImprimeTotaisNota();
    ImprimeObservacaoNota();
    LiberaAgrupamentos();
}

void TLayoutNotaPedido::ImprimeCabecalhoNota()
{
    // Restarts the output's line number for the new page or copy, as the header's targets and the
    // page test of the layouts without a rule count from it.
    Saida().Linha = 1;
    Motor().ImprimeTabela(QStringLiteral("cabecalho"));
    // the page line count of a layout that breaks with a rule: 8 after the header's seven
    // lines, 9 with the supply line
    contaPagina_ = abastecimento_ ? 9 : 8;
}

void TLayoutNotaPedido::ImprimeCondicaoPagamento()
{
    if (familia_.LinhaCondicao == 0)
        ImprimeLinhaNota(QStringLiteral(" "), 0);
    ImprimeLinhaNota(QStringLiteral("COND. PAGAMENTO"), familia_.LinhaCondicao);
    ImprimeLinhaNota(nota_pedido::Regra(QLatin1Char('=')), 0);
    ContaLinhas(2);
    TDataSet &parcelas = Parcelas();
    // Without instalments only the title and its rule are printed; the closing rule is left out
    // too.
    if (parcelas.IsEmpty())
        return;
    QString linha;
    int celulas = 0;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        FormataParcelaNota(linha, celulas);
    // Writes the row still being filled. With 3 cells per row, 7 instalments give two full rows
    // and this one with a single cell; 6 leave it empty, and the empty line is printed and
    // counted.
    ImprimeLinhaNota(linha, 0);
    ContaLinhas(1);
    if (familia_.RegraFechaParcelas)
        ImprimeLinhaNota(nota_pedido::Regra(QLatin1Char('=')), 0);
}

// Adds the current instalment to a row that the caller keeps between calls in `linha` and
// `celulas`. A full row is printed and both are reset; a partial one is left for the caller to
// print.
void TLayoutNotaPedido::FormataParcelaNota(QString &linha, int &celulas)
{
    const TCelulaParcela &celula = Motor().Descricao().Parcela;
    if (celulas > 0)
        linha += celula.Separador;
    linha += Motor().JuntaSegmentos(celula.Partes);
    if (++celulas < celula.CelulasPorLinha)
        return;
    ImprimeLinhaNota(linha, 0);
    ContaLinhas(1);
    linha.clear();
    celulas = 0;
}

void TLayoutNotaPedido::ImprimeCabecalhoItens()
{
    const QList<TLinhaLayout> &titulos =
        Motor().Descricao().Tabelas.value(QStringLiteral("titulos"));
    // A target one past the output's current line leaves a blank line above the first title when
    // the family asks for it.
    for (int i = 0; i < titulos.size(); ++i)
        Motor().ImprimeLinha(titulos.at(i),
                             i == 0 && familia_.BrancoAntesTitulos ? Saida().Linha + 1 : 0);
    // A fixed count, independent of the size of "titulos" and of the blank line, so a change to
    // that table has to be matched here.
    ContaLinhas(3);
}

void TLayoutNotaPedido::ImprimeItemNota()
{
    Motor().ImprimeTabela(QStringLiteral("item"));
    itens_ += 1;
    // Sums the quantities of the items printed one by one; ImprimeTotaisNota uses the sum unless
    // the family takes the invoice's own nfvol.
    volumes_ += Itens().FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    ContaLinhas(1);
}

// A plain form feed goes to the printer only and the new page repeats the payment terms. The other
// kind closes the page with a dashed rule, sends its form feed and line end to the text file as
// well, and repeats just the header and the titles. Both restart the line counts through
// ImprimeCabecalhoNota.
void TLayoutNotaPedido::QuebraPaginaNota()
{
    if (familia_.Quebra == TQuebraPedido::FormFeed) {
        Saida().ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::SoImpressora);
        ImprimeCabecalhoNota();
        ImprimeCondicaoPagamento();
    } else {
        ImprimeLinhaNota(nota_pedido::Regra(QLatin1Char('-')), 0);
        Saida().ImprimirControle(QByteArrayLiteral("\x0c\r\n"), TModoSaida::Ambos);
        ImprimeCabecalhoNota();
    }
    ImprimeCabecalhoItens();
}

void TLayoutNotaPedido::ImprimeTotaisNota()
{
    // Both numbers must be defined before "totais" is printed, since its lines take them from the
    // engine.
    Motor().DefineValorNumerico(QStringLiteral("qtdeitens"), itens_);
    Motor().DefineValorNumerico(QStringLiteral("volumes"),
                                familia_.Volumes == TVolumesPedido::DaNota
                                    ? Selecao().FieldByName(QStringLiteral("nfvol")).AsFloat()
                                    : volumes_);
    Motor().ImprimeTabela(QStringLiteral("totais"));
}

void TLayoutNotaPedido::ImprimeObservacaoNota()
{
    Motor().ImprimeTabela(QStringLiteral("observacao"));
    const TObservacaoLayout &observacao = Motor().Descricao().Observacao;
    QStringList linhas = QuebraTextoLinhas(
        Selecao().FieldByName(QStringLiteral("nfobs")).AsString(), observacao.Largura, true, false);
    // A MaximoLinhas of 0 means no limit; otherwise the wrapped lines beyond it are dropped, not
    // carried to another page.
    if (observacao.MaximoLinhas > 0 && linhas.size() > observacao.MaximoLinhas)
        linhas = linhas.mid(0, observacao.MaximoLinhas);
    for (const QString &linha : linhas)
        ImprimeLinhaNota(linha, 0);
    // The closing table is optional: a description without "fim" ends with the note.
    if (Motor().Descricao().Tabelas.contains(QStringLiteral("fim")))
        Motor().ImprimeTabela(QStringLiteral("fim"));
}
