#include "printing/graphic/MapaGrafico.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/SysUtils.h"
#include "printing/graphic/DMMapa.h"
#include "printing/maps/ImprimeMapaSeparacao.h"
#include "sales/ParecerDesconto.h"

namespace {

const QString Verdana = QStringLiteral("verdana");

// A(n): padded to n, never cut; A(n, cut): also cut to n; A(n, d): padded on the left.
QString A(const QString &texto, int n)
{
    return AlinhaTexto(texto, n, QLatin1Char('e'), false);
}

QString ACorta(const QString &texto, int n)
{
    return AlinhaTexto(texto, n, QLatin1Char('e'), true);
}

QString ADireita(const QString &texto, int n)
{
    return AlinhaTexto(texto, n, QLatin1Char('d'), false);
}

QString Texto(TDataSet &conjunto, const char *campo)
{
    return conjunto.FieldByName(QString::fromLatin1(campo)).AsString();
}

} // namespace

TQuadroMapaGrafico QuadroMapaGrafico2()
{
    return TQuadroMapaGrafico();
}

TMapaGrafico::TMapaGrafico(TQuadroMapaGrafico quadro, TReportCanvas &canvas)
    : quadro_(std::move(quadro)), canvas_(canvas)
{
}

TMapaGrafico::~TMapaGrafico() = default;

QString TMapaGrafico::Restricao() const
{
    return carregamentos_.empty() ? QStringLiteral(" (pvcod = any(cast(:1 as integer[]))) ")
                                  : QStringLiteral(" pvcarcod = any(cast(:1 as integer[])) ");
}

Variant TMapaGrafico::Parametros() const
{
    return VarArrayOf({Sessao.CodigoEmpresa,
                       ListaInteirosSQL(carregamentos_.empty() ? pedidos_ : carregamentos_)});
}

QString TMapaGrafico::Quantidade(double qtde) const
{
    return FormatFloat(fracionado_ ? QStringLiteral("#,##0.00") : QStringLiteral("#0"), qtde);
}

void TMapaGrafico::Executa()
{
    // the lists first: a bad one draws nothing
    carregamentos_ = LeCodigosMapa(CarregamentosMapa);
    pedidos_ = LeCodigosMapa(PedidosMapa);
    fracionado_ = RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                                 "confempparcod=:0"),
                                  Variant(Sessao.CodigoEmpresa))
                      .AsString() == QLatin1String("S");
    emissao_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), DataHoraServidor());
    pagina_ = 1;
    linhasGrupo_ = linhasMapa_ = 0;
    qtdeGrupo_ = qtdeMapa_ = 0;
    grupo_.clear();

    auto linhas = AbreConsultaSQL(SQLProdutosMapa);
    ImprimeCabecalhoMapaGrafico();
    ImprimeRotasVeiculosMapaGrafico();
    linhas->First();
    if (!linhas->Eof())
        grupo_ = linhas->FieldByName(quadro_.ColunaGrupo).AsString();
    ImprimeCabecalhoGrupoMapaGrafico(grupo_);
    for (; !linhas->Eof(); linhas->Next())
        ImprimeItemMapaGrafico(*linhas);
    ImprimeTotalGrupoMapaGrafico();
    ImprimeRodapeMapaGrafico();
}

void TMapaGrafico::ImprimeLinhaMapaGrafico(const QString &texto, bool negrito, bool quebra,
                                           double tamanho, double x)
{
    if (y_ >= LimitePagina)
        NovaPaginaMapaGrafico();
    ImprimeTextoRelatorio(canvas_, texto, Verdana, y_, x, tamanho, 0, negrito, QLatin1Char('e'),
                          Qt::white);
    if (quebra)
        y_ += canvas_.LineHeight();
}

void TMapaGrafico::TracaLinhaMapaGrafico(bool quebra, double x1, double x2)
{
    // pen 2: two dots of a 96 dpi device; x2 40 runs past the paper's right edge
    canvas_.SetPen(canvas_.FromMm(2 * 25.4 / 96), Qt::black);
    canvas_.Line(x1 == 0 ? 0.3 : x1, y_, x2 == 0 ? 40 : x2, y_);
    if (quebra)
        y_ += canvas_.LineHeight();
}

void TMapaGrafico::NovaPaginaMapaGrafico()
{
    TracaLinhaMapaGrafico(true, 0, 0);
    ++pagina_;
    canvas_.NewPage();
    ImprimeCabecalhoMapaGrafico();
}

void TMapaGrafico::LinhaVazia(double tamanho)
{
    ImprimeLinhaMapaGrafico(QStringLiteral(" "), false, true, tamanho, quadro_.X);
}

void TMapaGrafico::VerificaPagina()
{
    if (y_ >= LimitePagina)
        NovaPaginaMapaGrafico();
}

void TMapaGrafico::ImprimeCabecalhoMapaGrafico()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.X;
    y_ = quadro_.YInicio;
    canvas_.SetFont(Verdana, t);
    TracaLinhaMapaGrafico(true, 0, 0);
    ImprimeLinhaMapaGrafico(A(RetornaFantasiaEmpresa(), 52), false, false, t, x);
    ImprimeLinhaMapaGrafico(
        A(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina_), 15), false,
        true, t, 17.8);
    const QString titulo =
        CarregamentosMapa.isEmpty()
            ? QStringLiteral("MAPA DE SEPARAÇÃO")
            : QStringLiteral("MAPA DE SEPARAÇÃO - CARREGAMENTO: ") + CarregamentosMapa;
    ImprimeLinhaMapaGrafico(A(titulo, 43), true, false, t, x);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Emissao:") + emissao_, 21) +
                                ADireita(QStringLiteral("Usuario:") + Sessao.Login.toUpper(), 10),
                            false, true, t, 13.2);
    TracaLinhaMapaGrafico(true, 0, 0);
}

void TMapaGrafico::ImprimeRotasVeiculosMapaGrafico()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.X;
    const Variant parametros = Parametros();
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Rota(s)/Localidade(s): "), 52), false, false, t, x);
    auto rotas = AbreConsultaSQL(
        QStringLiteral("select distinct rotacod, rotades, loccod, locdes from pv join opnf on "
                       "opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') join "
                       "cli on pvcliparcod = cliparcod join loc on loccod = cliloccod join rota "
                       "on locrotacod = rotacod where pvsta<>'EX' and pvempparcod = :0 and ") +
            Restricao() + QStringLiteral("order by loccod, locdes"),
        parametros);
    for (rotas->First(); !rotas->Eof(); rotas->Next())
        ImprimeLinhaMapaGrafico(A(Texto(*rotas, "rotacod") + QStringLiteral(" - ") +
                                      Texto(*rotas, "rotades") + QLatin1Char('/') +
                                      Texto(*rotas, "loccod") + QStringLiteral(" - ") +
                                      Texto(*rotas, "locdes"),
                                  55),
                                false, true, t, 5.5);
    auto veiculos = AbreConsultaSQL(
        QStringLiteral("select distinct carveicod, veides, veimotcod, veiplaca, pardes from car "
                       "join pv on pvcarcod = carcod and pvempparcod = carempparcod left join "
                       "vei on veicod = carveicod left join par on veimotcod = parcod where "
                       "pvempparcod = :0 and ") +
            Restricao() + QStringLiteral("order by carveicod"),
        parametros);
    for (veiculos->First(); !veiculos->Eof(); veiculos->Next()) {
        ImprimeLinhaMapaGrafico(A(QStringLiteral("Veiculo: ") + Texto(*veiculos, "carveicod") +
                                      QStringLiteral(" - ") + Texto(*veiculos, "veides"),
                                  52),
                                false, false, t, x);
        ImprimeLinhaMapaGrafico(A(QStringLiteral("placa: ") + Texto(*veiculos, "veiplaca"), 52),
                                false, false, t, 10);
        ImprimeLinhaMapaGrafico(A(QStringLiteral("Motorista : ") + Texto(*veiculos, "veimotcod") +
                                      QStringLiteral(" - ") + Texto(*veiculos, "pardes"),
                                  52),
                                false, true, t, 14);
    }
    TracaLinhaMapaGrafico(true, 0, 0);
}

void TMapaGrafico::ImprimeCabecalhoGrupoMapaGrafico(const QString &endereco)
{
    const double t = quadro_.TamanhoLinha;
    const double x = quadro_.X;
    VerificaPagina();
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Endereçamento:"), 12), true, false, t, x);
    ImprimeLinhaMapaGrafico(A(endereco, 12), false, true, t, 4);
    LinhaVazia(t);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Codigo"), 12), true, false, t, x);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Referencia"), 12), true, false, t, 3);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Qtde"), 12), true, false, t, 5);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Qtde. Sep."), 4), true, false, t, 6);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("UN"), 4), true, false, t, 8);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Produto"), 12), true, true, t, 9);
}

void TMapaGrafico::ImprimeItemMapaGrafico(TDataSet &linha)
{
    const double t = quadro_.TamanhoLinha;
    const double x = quadro_.X;
    VerificaPagina();
    const QString grupo = linha.FieldByName(quadro_.ColunaGrupo).AsString();
    if (grupo != grupo_) {
        ImprimeTotalGrupoMapaGrafico();
        grupo_ = grupo;
        ImprimeCabecalhoGrupoMapaGrafico(grupo_);
    }
    const double qtde = linha.FieldByName(QStringLiteral("qtde")).AsFloat();
    const QString referencia = Texto(linha, "proref");
    ImprimeLinhaMapaGrafico(A(FormatFloat(QStringLiteral("#0000"),
                                          linha.FieldByName(QStringLiteral("procod")).AsFloat()),
                              6),
                            false, false, t, x);
    ImprimeLinhaMapaGrafico(A(referencia.isEmpty() ? QStringLiteral(" ") : referencia, 6), false,
                            false, t, 3);
    ImprimeLinhaMapaGrafico(A(Quantidade(qtde), 12), false, false, t, 5);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("_______"), 10), true, false, t, 6);
    ImprimeLinhaMapaGrafico(A(Texto(linha, "proun"), 4), false, false, t, 8);
    ImprimeLinhaMapaGrafico(A(Texto(linha, "prodes"), 12), false, true, t, 9);
    ++linhasGrupo_;
    ++linhasMapa_;
    qtdeGrupo_ += qtde;
    qtdeMapa_ += qtde;
}

void TMapaGrafico::ImprimeTotalGrupoMapaGrafico()
{
    const double t = quadro_.TamanhoLinha;
    VerificaPagina();
    LinhaVazia(t);
    ImprimeLinhaMapaGrafico(A(QString::number(linhasGrupo_) +
                                  QStringLiteral(" iten(s) do endereço - ") +
                                  FloatToStr(qtdeGrupo_) + QStringLiteral(" volume(s) "),
                              10),
                            false, true, t, quadro_.X);
    TracaLinhaMapaGrafico(true, 0, 0);
    linhasGrupo_ = 0;
    qtdeGrupo_ = 0;
}

void TMapaGrafico::ImprimeRodapeMapaGrafico()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.X;
    const Variant parametros = Parametros();
    VerificaPagina();
    LinhaVazia(t);
    const double peso =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(pviqtdeatecar * uvepesob), 0) from "
                                       "pv join pvi on pvipvcod = pvcod and pvipvempparcod = "
                                       "pvempparcod join opnf on opnfcod = pvopnfcod and opnfnat "
                                       "= 'S' and opnfsta in ('GC','G') join uve on "
                                       "uveestprocod = pviprocod and uvessegcod = pviuvessegcod "
                                       "and uveestempparcod = pvempparcod where pvsta<>'EX' and "
                                       "pvempparcod = :0 and ") +
                            Restricao(),
                        parametros)
            .AsFloat();
    const Variant contagem = RetornaValorSQL(
        QStringLiteral("select count(pvcod), coalesce(sum(case when opnftopnfcod in ('VE') then 1 "
                       "else 0 end), 0) from pv join opnf on opnfcod = pvopnfcod where "
                       "pvempparcod = :0 and ") +
            Restricao(),
        parametros);
    const QString valor = QStringLiteral("#,##0.00");
    const std::pair<QString, QString> totais[] = {
        {QStringLiteral("Itens na carga:  "), FormatFloat(valor, linhasMapa_)},
        {QStringLiteral("Volumes na carga:  "), FormatFloat(valor, qtdeMapa_)},
        {QStringLiteral("Peso Bruto na carga:  "),
         FormatFloat(valor, peso) + QStringLiteral(" Kg.")},
        {QStringLiteral("Qtde Pedidos:  "), contagem[0].AsString()},
        {QStringLiteral("Qtde Entregas:  "), contagem[1].AsString()},
    };
    for (const auto &[rotulo, texto] : totais) {
        ImprimeLinhaMapaGrafico(ACorta(rotulo, 50), true, false, t, x);
        ImprimeLinhaMapaGrafico(ACorta(texto, 50), false, true, t, 7);
    }
    LinhaVazia(t);
    if (!PedidosMapa.isEmpty()) {
        for (const QString &l :
             QuebraTextoLinhas(QStringLiteral("Pedidos: ") + PedidosMapa, 60, false, false))
            ImprimeLinhaMapaGrafico(l, false, true, t, x);
    } else {
        auto pedidos = AbreConsultaSQL(
            QStringLiteral("select pvcod, pvobsmap from pv join opnf on opnfcod = pvopnfcod and "
                           "opnfnat = 'S' and opnfsta in ('GC','G') where pvempparcod = :0 and ") +
                Restricao() + QStringLiteral("order by pvcod"),
            parametros);
        QStringList codigos;
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            codigos << Texto(*pedidos, "pvcod");
        const QString lista =
            codigos.isEmpty() ? QString() : QLatin1Char(' ') + codigos.join(QStringLiteral(", "));
        for (const QString &l : QuebraTextoLinhas(
                 QStringLiteral("Pedidos constantes nessa carga: ") + lista, 100, false, false))
            ImprimeLinhaMapaGrafico(l, false, true, t, x);
        LinhaVazia(t);
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            const QString obs = Texto(*pedidos, "pvobsmap");
            if (!obs.isEmpty())
                ImprimeLinhaMapaGrafico(QStringLiteral("Obs pedido ") + Texto(*pedidos, "pvcod") +
                                            QStringLiteral(" :") + obs,
                                        false, true, t, x);
        }
    }
    LinhaVazia(t);
    ImprimeLinhaMapaGrafico(QStringLiteral("Qtde. de caixas:______________"), false, true, t, x);
    ImprimeLinhaMapaGrafico(QStringLiteral("Qtde. de caixas devolvidas:______________"), false,
                            true, t, x);
    LinhaVazia(t);
    LinhaVazia(t);
    TracaLinhaMapaGrafico(false, 4, 10);
    TracaLinhaMapaGrafico(false, 12, 18);
    LinhaVazia(t);
    LinhaVazia(t);
    ImprimeLinhaMapaGrafico(QStringLiteral("Ass. Estoquista"), false, false, t, 6);
    ImprimeLinhaMapaGrafico(QStringLiteral("Ass. Motorista"), false, true, t, 14);
    LinhaVazia(t);
    TracaLinhaMapaGrafico(true, 0, 0);
}
