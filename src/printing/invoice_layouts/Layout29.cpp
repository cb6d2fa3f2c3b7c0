/*
 * Builds the frame of layout 29 and prints it on layout 23's run, with a vehicle, a supply line
 * and IPI columns added. The hooks call the base class first, which loads and filters the first
 * instalment, and then prepare the vehicle query and the "abastecimento" value. AposCabecalho
 * replaces 23's single reference line with up to three lines, drawing on the base's instalment,
 * route and page order. ImprimeItem sets the two IPI values that the item row reads before it
 * passes the item on to the base.
 */
#include "printing/invoice_layouts/Layout29.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/LayoutsFormulario.h"
#include "printing/invoice_layouts/SegmentosNota.h"

#include <algorithm>
#include <cmath>

namespace {
namespace layout29 {

using namespace segmentos_nota;

const QByteArray DuplaLargura = QByteArrayLiteral("\x0e");

// The number, double width on a printer (SO before the line).
TLinhaLayout LinhaNumero(int linha)
{
    return Linha(linha, {ComControle(Nf("nfnum", 67, 'd', QStringLiteral("000000")), DuplaLargura,
                                     QByteArray(), TModoSaida::SoImpressora)});
}

QList<TLinhaLayout> Cabecalho()
{
    return {
        LinhaNumero(1),
        Linha(4, {Txt(QString(), 88), Condicionado(Txt(QStringLiteral("X"), 13), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada")}),
        Linha(14, {Nf("opnfdes", 68, 'e'), V("cfop", 19, 'c')}),
        Linha(18, {Cli("pardes", 63), Cli("cliparcod", 23, 'c'), V("cnpjcpfcliente", 34, 'c'),
                   Nf("nfdemi", 16, 'd', Data)}),
        Linha(20, {Cli("cliruaent", 63), Cli("clibaient", 32, 'c'), Cli("clicepent", 25, 'c'),
                   Nf("nfdsai", 16, 'd', Data)}),
        Linha(23, {Cli("mundes", 42), Cli("clifoneent", 33, 'c'), Cli("munufsigla", 11, 'c'),
                   Cli("parierg", 34, 'c'), V("hora", 16, 'd')}),
    };
}

// The party's line and the number line, on both footers.
QList<TLinhaLayout> Fecho()
{
    return {
        Linha(81, {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 80, 'e')}),
        LinhaNumero(83)};
}

TLinhaLayout LinhaFolha()
{
    return Linha(72, {Brancos(58), S(Folha("FOLHA "), 60, 'e')});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               Linha(57, {Nf("nfbcicms", 30, 'd', Valores), Nf("nfvicms", 35, 'd', Valores),
                          Nf("nfvipi", 41, 'd', Valores), Nf("nfvp", 30, 'd', Valores)}),
               // the total in double width in both modes
               Linha(60, {Nf("nfvf", 30, 'd', Valores), Nf("nfvs", 35, 'd', Valores),
                          Nf("nfvodesp", 41, 'd', Valores),
                          ComControle(Nf("nfvc", 14, 'd', Valores), DuplaLargura, QByteArray(),
                                      TModoSaida::Ambos)}),
               Linha(64, {S({car("pardes")}, 61, 'e'), V("frete", 14, 'd'),
                          S({C("vei", "veiplaca")}, 26, 'c'), S({C("vei", "veiufplaca")}, 5, 'c'),
                          V("cnpjcpftransportadora", 30, 'c')}),
               Linha(67, {S({car("parrua"), T(" "), car("parbai")}, 61, 'e'),
                          S({car("mundes")}, 40, 'c'), S({car("munufsigla")}, 5, 'c'),
                          S({car("parierg")}, 30, 'c')}),
               Linha(69, {V("qtdetotal", 12, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 22, 'c', true),
                          Txt(QStringLiteral("Diversas"), 27, 'c', true), Brancos(22),
                          Nf("nfpesob", 30, 'c'), Nf("nfpesol", 22, 'c')}),
               LinhaFolha(),
           } +
           LinhasClientePedido(60, {Brancos(58)}) +
           QList<TLinhaLayout>{
               Linha(0, {Brancos(58), S({P::DeValor(QStringLiteral("abastecimento"))}, 60, 'e')}),
           } +
           Fecho();
}

QList<TLinhaLayout> RodapeContinuacao()
{
    // The helper ends its list with the closing row it is given. An empty row is passed for that
    // place and removed again, which leaves the sheet line last, so that the five rows below can
    // be added with the 58-column indent of the normal footer. Without removeLast a blank line
    // would separate them from it.
    QList<TLinhaLayout> rodape =
        RodapeContinuacaoFormulario({58, 60, 64, 67, 70}, 134, LinhaFolha(), 0, 0, Linha(0, {}));
    rodape.removeLast();
    for (int i = 0; i < 5; ++i)
        rodape << Linha(0, {Brancos(58), Txt(RepeteCaractere(QLatin1Char('*'), 60))});
    return rodape + Fecho();
}

QString Centro(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('c'), true);
}

} // namespace layout29
} // namespace

TQuadroNota QuadroLayout29()
{
    using namespace segmentos_nota;
    using namespace layout29;
    // draft, 10 cpi, condensed, 1/8" lines, paper-out detector, 88-line page
    TQuadroNota quadro = QuadroFormulario(
        29, QStringLiteral("ImprimeNFLayout29"), QStringLiteral("layout29"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x39\x1b\x43\x58"), 0,
        Cabecalho(),
        {Linha(35, {Item("proref", 10), Item("prodes", 45), Brancos(4), Item("nfigtcst", 6, 'c'),
                    Item("nfipuveun", 4, 'c'), Item("nfiqtde", 8, 'd', QStringLiteral("#0000")),
                    Item("vunvendido", 12, 'd', Valores), Item("nfivt", 33, 'd', Valores),
                    S({C("nfi", "nfialiqicms", QStringLiteral("#00")), T("%")}, 5, 'd'),
                    V("ipitaxa", 4, 'd'), V("ipivalor", 6, 'd')})},
        Rodape(), RodapeContinuacao());
    // and the client's punctual-payment discount (0 for a party that is no client)
    quadro.SqlCliente = SqlClienteComContato();
    // These three replacements search for text that SqlClienteComContato has itself just inserted.
    // A change of wording there makes them match nothing, silently, and AposCabecalho would then
    // ask for a discount field that the query does not return.
    quadro.SqlCliente.replace(QStringLiteral("clicontato From nf"),
                              QStringLiteral("clicontato,cli_perc_desc_pontual_bol From nf"));
    quadro.SqlCliente.replace(
        QStringLiteral("cliloccod,clicontato from cli"),
        QStringLiteral("cliloccod,clicontato,cli_perc_desc_pontual_bol from cli"));
    quadro.SqlCliente.replace(
        QStringLiteral("as clicontato from par"),
        QStringLiteral(
            "as clicontato,cast(0 as numeric(15,4)) as cli_perc_desc_pontual_bol from par"));
    // the sold total and its unit value (none for a quantity of 0), the IPI value
    quadro.SqlItens = SqlItensLayout19(
        QStringLiteral("nfivipi,nfi_val_vendido*nfiqtde/nullif(nfiqtde,0) as vunvendido"));
    quadro.LinhaAposRodape = false;
    quadro.DescontoCapacidade = 1;
    // Equals the line of the item row in the frame call; the observation is set one line higher,
    // at 34.
    quadro.LinhaItem = 35;
    quadro.LinhaObservacao = 34;
    ContinuacaoLarga(quadro, 53);
    ObservacaoParagrafoDFAR(quadro, 135);
    return quadro;
}

TLayoutNota29::TLayoutNota29() : TLayoutNota23(QuadroLayout29()) {}

TLayoutNota29::~TLayoutNota29() = default;

// Reads the client's supply code and leaves the choice of text to ResponsavelAbastecimento, which
// receives the label, the two fixed answers and a function for the employee's name.
QString ResponsavelAbastecimentoNota(int nfparcod)
{
    const int codigo =
        RetornaValorSQL(QStringLiteral("select clirespabas from cli where cliparcod = :0"),
                        nfparcod)
            .AsInteger();
    return ResponsavelAbastecimento(
        codigo, QStringLiteral("Resp. Abast.: "), QStringLiteral("CLIENTE"),
        QStringLiteral("ENTREGADOR"), [nfparcod] {
            // Inside a function, so this second query runs only if the employee is really asked
            // for. The result joins code and name, in the form "57 - NAME".
            const std::unique_ptr<TQuery> funcionario = AbreConsultaSQL(
                QStringLiteral("select clirespabasfunparcod,pardes from cli join par on parcod = "
                               "clirespabasfunparcod and cliparcod =:0"),
                nfparcod);
            return funcionario->FieldByName(QStringLiteral("clirespabasfunparcod")).AsString() +
                   QStringLiteral(" - ") +
                   funcionario->FieldByName(QStringLiteral("pardes")).AsString();
        });
}

void TLayoutNota29::AoLerSelecao()
{
    // Creates the instalment query and sets the issuer's telephone; AoAbrirItens and AposCabecalho
    // depend on that query.
    TLayoutNota23::AoLerSelecao();
    veiculo_ = ConsultaSelecao(SqlVeiculoNota());
    // The engine gets a plain pointer while this object keeps the query, so veiculo_ must not be
    // replaced or released while rows are being printed. Registering once is enough: filtering
    // later changes the rows of the same object.
    Motor().DefineConjunto(QStringLiteral("vei"), veiculo_.get());
}

void TLayoutNota29::AoAbrirItens()
{
    // Also resets the first-page flag and reads the route, both needed by the reference lines of
    // this form.
    TLayoutNota23::AoAbrirItens();
    // The vehicle rows were read for the whole selection; this leaves those of the current invoice
    // for the "vei" cells of the footer.
    FiltraNota(*veiculo_, Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger());
    Motor().DefineValor(QStringLiteral("abastecimento"),
                        ResponsavelAbastecimentoNota(
                            Selecao().FieldByName(QStringLiteral("nfparcod")).AsInteger()));
}

void TLayoutNota29::AposCabecalho()
{
    using layout29::Centro;
    const QString mascara = QStringLiteral("#0000");
    const QString pedido = Centro(FormatFloat(mascara, PedidoDaPagina()), 21);
    const QString vendedor = Centro(
        FormatFloat(mascara, Pedido().FieldByName(QStringLiteral("pvparcod")).AsFloat()), 30);
    TQuery &parcela = PrimeiraParcela();
    if (parcela.IsEmpty()) {
        EscreveLinha(pedido + Centro(Rota(), 29) + QLatin1Char(' ') + vendedor, 30);
        return;
    }
    // The value of the first instalment alone, not of the invoice, and the base for the discount:
    // 2 percent of 150.00 gives 3.00, while -5 percent is raised to 0.
    const double valor = parcela.FieldByName(QStringLiteral("cprpgv")).AsFloat();
    const QString vencimento =
        FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                       parcela.FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime());
    // a negative percentage gives no discount
    const double desconto =
        std::max(0.0, Cliente().FieldByName(QStringLiteral("cli_perc_desc_pontual_bol")).AsFloat() /
                          100 * valor);
    EscreveLinha(AlinhaTexto(QStringLiteral("R$ ") + FormatFloat(segmentos_nota::Valores, desconto),
                             111, QLatin1Char('d'), true) +
                     QString(14, QLatin1Char(' ')) +
                     AlinhaTexto(vencimento, 12, QLatin1Char('d'), true),
                 26);
    EscreveLinha(Centro(Selecao().FieldByName(QStringLiteral("nfnum")).AsString(), 21) +
                     Centro(FormatFloat(segmentos_nota::Valores, valor), 28) +
                     Centro(parcela.FieldByName(QStringLiteral("cprpgcprcod")).AsString(), 20) +
                     AlinhaTexto(vencimento, 17, QLatin1Char('d'), true),
                 27);
    // The five cells fill 136 columns, 21 + 28 + 30 + 29 + 28.
    EscreveLinha(pedido + Centro(Rota(), 28) + vendedor +
                     Centro(Pedido().FieldByName(QStringLiteral("ppdes")).AsString(), 29) +
                     Centro(parcela.FieldByName(QStringLiteral("tcdes")).AsString(), 28),
                 30);
}

// The rate and value are worked out here because the item row reads them as engine values and not
// as query fields. Both must be defined before the base prints the row.
void TLayoutNota29::ImprimeItem()
{
    const double ipi = Itens().FieldByName(QStringLiteral("nfivipi")).AsFloat();
    const double total = Itens().FieldByName(QStringLiteral("nfivt")).AsFloat();
    QString taxa, valor;
    // no IPI, or a total of 0 to take its rate over: both blank
    if (ipi > 0 && total != 0) {
        valor = FormatFloat(segmentos_nota::Valores, ipi);
        // The rate is cut and not rounded: an IPI of 7.99 on a total of 100.00 gives 7.99 and
        // prints as 07%. The mask alone would round it up to 08.
        taxa = FormatFloat(QStringLiteral("#00"), std::trunc(ipi * 100 / total)) + QLatin1Char('%');
    }
    // Set for every item, blank ones included; otherwise an item without IPI would repeat the rate
    // and value of the item before it.
    Motor().DefineValor(QStringLiteral("ipitaxa"), taxa);
    Motor().DefineValor(QStringLiteral("ipivalor"), valor);
    TLayoutNota23::ImprimeItem();
}

void ImprimeNFLayout29(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota29 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
