/*
 * Draws a separation map on the report canvas: page header, routes and vehicles, product lines
 * with their group headings and totals, then a footer. The Quadro functions return the layout of
 * each map, and TMapaGrafico follows it, testing its switches at each step. Executa has to run
 * first, because it reads the global lists and sets the issue time, page number and counters the
 * other steps share. Text goes through ImprimeLinhaMapaGrafico, which moves y_ down and starts a
 * new page when the limit is reached.
 */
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

namespace {

TColunaMapaGrafico Coluna(const char *titulo, int larguraTitulo, double x, TValorMapaGrafico valor,
                          int larguraValor)
{
    return {QString::fromUtf8(titulo), larguraTitulo, x, valor, larguraValor};
}

// What the four maps built after the map by address share: the header higher and the left
// column at 0.7, the other title, routes at 5.0 and the vehicle texts at 7 and 13, the orders
// and notes at 0.3 and no boxes or signatures.
TQuadroMapaGrafico QuadroVariante()
{
    using V = TValorMapaGrafico;
    // Whatever is not set here keeps the default of the struct, such as the grouping by estend,
    // the five totals and the 10 and 8 type sizes; a change to those defaults reaches the maps
    // built on this one too.
    TQuadroMapaGrafico q;
    q.YInicio = 0.3;
    q.X = 0.7;
    q.Titulo = QStringLiteral("Mapa de separacao");
    q.TituloCarregamento = QStringLiteral("Mapa de separacao - Carregamento: ");
    q.XRotas = 5.0;
    q.LarguraRotas = 52;
    q.XPlaca = 7;
    q.XMotorista = 13;
    // The order matters as well as the X: the last column ends the printed line, and
    // QuadroMapaGraficoQuintaro inserts its extra column just before it.
    q.Colunas = {Coluna("Qtde", 12, 0.7, V::Qtde, 12), Coluna("Qtde. Sep.", 4, 2, V::Separada, 10),
                 Coluna("UN", 4, 4, V::Unidade, 4), Coluna("Produto", 12, 4.9, V::Produto, 12),
                 Coluna("Codigo", 12, 19, V::Codigo, 6)};
    q.XRotulo = 0.3;
    q.XValor = 5;
    q.XPedidos = 0.3;
    q.LarguraPedidos = 100;
    q.CaixasEAssinaturas = false;
    return q;
}

} // namespace

TQuadroMapaGrafico QuadroMapaGrafico()
{
    using V = TValorMapaGrafico;
    TQuadroMapaGrafico q = QuadroVariante();
    // Without groups there is no group heading to carry the column titles, so the page header
    // prints them and repeats them on each page.
    q.TitulosNoCabecalho = true;
    q.RotasVeiculos = false;
    q.ColunaGrupo.clear();
    // With the flag unread, quantities use the whole-number format whatever the company's setting
    // is.
    q.LeFracionado = false;
    // "Referência" stands over no value and runs into "Embalagem": drawn before it, so that
    // the title of the packaging (a column with values) stays whole
    q.Colunas = {Coluna("Qtde", 12, 0.7, V::Qtde, 12),
                 Coluna("UN", 4, 2, V::Unidade, 4),
                 Coluna("Produto", 12, 2.9, V::Produto, 12),
                 Coluna("Referência", 12, 15, V::Nenhum, 0),
                 Coluna("Embalagem", 12, 16.3, V::Embalagem, 12),
                 Coluna("Codigo", 12, 19, V::Codigo, 6)};
    // The short footer also spares the weight, order count and order list queries, which belong to
    // the other footer.
    q.Rodape = TRodapeMapaGrafico::QtdeItens;
    return q;
}

TQuadroMapaGrafico QuadroMapaGrafico2()
{
    using V = TValorMapaGrafico;
    // Starts from the plain struct instead of QuadroVariante, which makes it the one map with the
    // box counts and signatures; the columns must be given because the struct has none by default.
    TQuadroMapaGrafico q;
    q.Colunas = {
        Coluna("Codigo", 12, 0.9, V::Codigo, 6), Coluna("Referencia", 12, 3, V::Referencia, 6),
        Coluna("Qtde", 12, 5, V::Qtde, 12),      Coluna("Qtde. Sep.", 4, 6, V::Separada, 10),
        Coluna("UN", 4, 8, V::Unidade, 4),       Coluna("Produto", 12, 9, V::Produto, 12)};
    return q;
}

TQuadroMapaGrafico QuadroMapaGrafico3()
{
    TQuadroMapaGrafico q = QuadroVariante();
    q.LeFracionado = false;
    q.LinhasTotais = 3;
    q.ListaNumaLinha = true;
    return q;
}

TQuadroMapaGrafico QuadroMapaGrafico4()
{
    TQuadroMapaGrafico q = QuadroVariante();
    // The group value is then an order code, which ImprimeCabecalhoPedido uses to look up the
    // client and seller. The product SELECT has to return pvcod for this map.
    q.ColunaGrupo = QStringLiteral("pvcod");
    q.CabecalhoPedido = true;
    q.TextoTotalGrupo = QStringLiteral(" iten(s) do pedido - ");
    q.PesoPorItem = true;
    return q;
}

TQuadroMapaGrafico QuadroMapaGraficoQuintaro()
{
    using V = TValorMapaGrafico;
    TQuadroMapaGrafico q = QuadroVariante();
    q.TamanhoCabecalho = 12;
    q.TamanhoLinha = 10;
    q.XEmissao = 11.2;
    q.RotuloEmissao = QStringLiteral("Emissao: ");
    q.FormatoEmissao = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    q.DatasCarregamento = true;
    q.XRotas = 5.5;
    q.LarguraRotas = 55;
    // Goes in before Codigo, giving Qtde, Qtde. Sep., UN, Produto, Referencia, Codigo, so the
    // columns stay in left-to-right order and Codigo still ends the line.
    q.Colunas.insert(q.Colunas.end() - 1, Coluna("Referencia", 12, 15, V::Referencia, 6));
    q.Observacao = true;
    q.XRotulo = 0.7;
    q.XValor = 6.4;
    q.LarguraPedidos = 60;
    q.LarguraListaPedidos = 70;
    return q;
}

TMapaGrafico::TMapaGrafico(TQuadroMapaGrafico quadro, TReportCanvas &canvas)
    : quadro_(std::move(quadro)), canvas_(canvas)
{
}

TMapaGrafico::~TMapaGrafico() = default;

// Loadings take precedence: the orders restrict the map only when no loading was given. The text
// is pasted between "and " and "order by", so the blanks at both ends are needed, and the
// statement must have pv among its tables.
QString TMapaGrafico::Restricao() const
{
    return carregamentos_.empty() ? QStringLiteral(" (pvcod = any(cast(:1 as integer[]))) ")
                                  : QStringLiteral(" pvcarcod = any(cast(:1 as integer[])) ");
}

Variant TMapaGrafico::Parametros() const
{
    // The choice of list must use the same test as Restricao, or order codes would be compared
    // with pvcarcod or loading codes with pvcod.
    return VarArrayOf({Sessao.CodigoEmpresa,
                       ListaInteirosSQL(carregamentos_.empty() ? pedidos_ : carregamentos_)});
}

QString TMapaGrafico::Quantidade(double qtde) const
{
    // A quantity of 3 prints as "3" without the fractional flag and with two decimals when it is
    // on.
    return FormatFloat(fracionado_ ? QStringLiteral("#,##0.00") : QStringLiteral("#0"), qtde);
}

void TMapaGrafico::Executa()
{
    // the lists first: a bad one draws nothing
    carregamentos_ = LeCodigosMapa(CarregamentosMapa);
    pedidos_ = LeCodigosMapa(PedidosMapa);
    // The && skips the query when the map does not read the flag; otherwise only an exact "S"
    // turns the decimals on.
    fracionado_ = quadro_.LeFracionado &&
                  RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                                 "confempparcod=:0"),
                                  Variant(Sessao.CodigoEmpresa))
                          .AsString() == QLatin1String("S");
    // Read from the server once, so the headers of all pages show the same moment, which also
    // serves as the fallback for the loading dates.
    emissao_ = DataHoraServidor();
    pagina_ = 1;
    // Set to zero here as well as in the declaration, so a second run on the same object does not
    // add to the first.
    linhasGrupo_ = linhasMapa_ = 0;
    qtdeGrupo_ = qtdeMapa_ = 0;
    grupo_.clear();

    // Opened before the page header, so a SELECT that fails leaves nothing drawn.
    auto linhas = AbreConsultaSQL(SQLProdutosMapa);
    const bool agrupa = !quadro_.ColunaGrupo.isEmpty();
    // Must come before any other text: it sets y_ and the font whose line height moves it.
    ImprimeCabecalhoMapaGrafico();
    if (quadro_.RotasVeiculos)
        ImprimeRotasVeiculosMapaGrafico();
    linhas->First();
    // The first group is taken from the first row, so that the first item sees no change of group
    // and prints no total for an empty one. With no rows the heading still appears, with an empty
    // group.
    if (agrupa) {
        if (!linhas->Eof())
            grupo_ = linhas->FieldByName(quadro_.ColunaGrupo).AsString();
        ImprimeCabecalhoGrupoMapaGrafico(grupo_);
    }
    // Items compare their group only with the previous one, so the SELECT must return the rows
    // ordered by the grouping column; a value that came back later would open a second group.
    for (; !linhas->Eof(); linhas->Next())
        ImprimeItemMapaGrafico(*linhas);
    // A total is printed inside the loop only when the group changes, so the last group is closed
    // here.
    if (agrupa)
        ImprimeTotalGrupoMapaGrafico();
    ImprimeRodapeMapaGrafico();
}

// With quebra false y_ stays where it is, so several calls at different x build one printed line
// and the last one passes true. Since they share the same y_, the page test gives the same answer
// for all of them and a line is not split between pages.
void TMapaGrafico::ImprimeLinhaMapaGrafico(const QString &texto, bool negrito, bool quebra,
                                           double tamanho, double x)
{
    // This cannot recurse without end: NovaPaginaMapaGrafico reaches the header, which puts y_
    // back at the top before it prints any text.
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
    // Zero stands for the default end: (0, 0) draws from 0.3 to 40, while (4, 10) draws just that
    // stretch. There is no page test here, so a caller that may be at the limit tests first.
    canvas_.Line(x1 == 0 ? 0.3 : x1, y_, x2 == 0 ? 40 : x2, y_);
    if (quebra)
        y_ += canvas_.LineHeight();
}

void TMapaGrafico::NovaPaginaMapaGrafico()
{
    // The closing rule belongs to the old page, so it comes before NewPage; the page number goes
    // up before the header because the header prints it.
    TracaLinhaMapaGrafico(true, 0, 0);
    ++pagina_;
    canvas_.NewPage();
    ImprimeCabecalhoMapaGrafico();
}

void TMapaGrafico::LinhaVazia(double tamanho)
{
    // The single blank goes through the normal text path, so an empty line can also start a new
    // page.
    ImprimeLinhaMapaGrafico(QStringLiteral(" "), false, true, tamanho, quadro_.X);
}

// For blocks that must settle the page before they begin, such as the short footer, which starts
// with a rule and not with a text.
void TMapaGrafico::VerificaPagina()
{
    if (y_ >= LimitePagina)
        NovaPaginaMapaGrafico();
}

QString TMapaGrafico::DataHoraCarregamento(const QString &status) const
{
    QDateTime momento = emissao_;
    // one loading only: with several, or with orders, the issue date-time stands for it
    if (carregamentos_.size() == 1) {
        // Descending order would put null dates first in PostgreSQL; with nulls last, an undated
        // row is returned only when no dated one exists.
        auto historico = AbreConsultaSQL(
            QStringLiteral("select carscarcod, carsdhi from cars where carscarempparcod = :0 and "
                           "carscarcod = :1 and carscarsta = :2 order by carsdhi desc nulls last "
                           "limit 1"),
            VarArrayOf({Sessao.CodigoEmpresa, carregamentos_.front(), status}));
        // Without a usable row momento keeps the issue date-time it started with.
        if (!historico->Eof() &&
            historico->FieldByName(QStringLiteral("carscarcod")).AsInteger() > 0 &&
            !historico->FieldByName(QStringLiteral("carsdhi")).IsNull())
            momento = historico->FieldByName(QStringLiteral("carsdhi")).AsDateTime();
    }
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), momento);
}

void TMapaGrafico::ImprimeTitulosColunas()
{
    const double t = quadro_.TamanhoLinha;
    const auto &colunas = quadro_.Colunas;
    // Goes through every column, including those with no value under them; the last title alone
    // ends the line.
    for (size_t i = 0; i < colunas.size(); ++i)
        ImprimeLinhaMapaGrafico(A(colunas[i].Titulo, colunas[i].LarguraTitulo), true,
                                i + 1 == colunas.size(), t, colunas[i].X);
}

void TMapaGrafico::ImprimeCabecalhoMapaGrafico()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.X;
    // Has to be the first step, since after a page break y_ is still at or beyond the limit.
    y_ = quadro_.YInicio;
    // Set before the rule, because the rule moves y_ by the line height of the current font.
    canvas_.SetFont(Verdana, t);
    TracaLinhaMapaGrafico(true, 0, 0);
    ImprimeLinhaMapaGrafico(A(RetornaFantasiaEmpresa(), 52), false, false, t, x);
    ImprimeLinhaMapaGrafico(
        A(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina_), 15), false,
        true, t, 17.8);
    // The title shows the loadings exactly as the caller wrote them. It is padded to 43 characters
    // but not cut, so a long list stays whole.
    const QString titulo = CarregamentosMapa.isEmpty()
                               ? quadro_.Titulo
                               : quadro_.TituloCarregamento + CarregamentosMapa;
    ImprimeLinhaMapaGrafico(A(titulo, 43), true, false, t, x);
    // "Emissao:" with dd/mm/yyyy takes 18 characters and is padded to 21 before the user; the
    // longer form with the time takes 28 and stays uncut.
    ImprimeLinhaMapaGrafico(
        A(quadro_.RotuloEmissao + FormatDateTime(quadro_.FormatoEmissao, emissao_), 21) +
            ADireita(QStringLiteral("Usuario:") + Sessao.Login.toUpper(), 10),
        false, true, t, quadro_.XEmissao);
    // Each page header looks both dates up again, so these two queries run once per page.
    if (quadro_.DatasCarregamento) {
        ImprimeLinhaMapaGrafico(
            A(QStringLiteral("Data/hora Montagem:   ") + DataHoraCarregamento(QStringLiteral("MT")),
              21),
            false, true, t, x);
        ImprimeLinhaMapaGrafico(
            A(QStringLiteral("Data/hora Mapeamento: ") + DataHoraCarregamento(QStringLiteral("MP")),
              21),
            false, true, t, x);
    }
    TracaLinhaMapaGrafico(true, 0, 0);
    // Maps with groups leave this off and print the titles under each group heading instead.
    if (quadro_.TitulosNoCabecalho)
        ImprimeTitulosColunas();
}

void TMapaGrafico::ImprimeRotasVeiculosMapaGrafico()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.X;
    // Both statements below use the same :0 and :1, so one set of parameters serves them.
    const Variant parametros = Parametros();
    // No line break, so the first route lands on the label's line at XRotas and the others follow
    // below it.
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Rota(s)/Localidade(s): "), 52), false, false, t, x);
    auto rotas = AbreConsultaSQL(
        QStringLiteral("select distinct rotacod, rotades, loccod, locdes from pv join opnf on "
                       "opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') join "
                       "cli on pvcliparcod = cliparcod join loc on loccod = cliloccod join rota "
                       "on locrotacod = rotacod where pvsta<>'EX' and pvempparcod = :0 and ") +
            Restricao() + QStringLiteral("order by loccod, locdes"),
        parametros);
    // The query is distinct, so many orders to one locality give one line. Its inner joins drop an
    // order whose client has no locality, or whose locality has no route.
    for (rotas->First(); !rotas->Eof(); rotas->Next())
        ImprimeLinhaMapaGrafico(A(Texto(*rotas, "rotacod") + QStringLiteral(" - ") +
                                      Texto(*rotas, "rotades") + QLatin1Char('/') +
                                      Texto(*rotas, "loccod") + QStringLiteral(" - ") +
                                      Texto(*rotas, "locdes"),
                                  quadro_.LarguraRotas),
                                false, true, t, quadro_.XRotas);
    // every map restricts the vehicles to the current company: a loading of the same code of
    // another company keeps its vehicle
    auto veiculos = AbreConsultaSQL(
        QStringLiteral("select distinct carveicod, veides, veimotcod, veiplaca, pardes from car "
                       "join pv on pvcarcod = carcod and pvempparcod = carempparcod left join "
                       "vei on veicod = carveicod left join par on veimotcod = parcod where "
                       "pvempparcod = :0 and ") +
            Restricao() + QStringLiteral("order by carveicod"),
        parametros);
    // The left joins keep a loading whose vehicle or driver is not found, with those texts left
    // blank; distinct reduces its many orders to one row.
    for (veiculos->First(); !veiculos->Eof(); veiculos->Next()) {
        ImprimeLinhaMapaGrafico(A(QStringLiteral("Veiculo: ") + Texto(*veiculos, "carveicod") +
                                      QStringLiteral(" - ") + Texto(*veiculos, "veides"),
                                  52),
                                false, false, t, x);
        // Second of three texts on the same line; only the driver's text moves y_ down.
        ImprimeLinhaMapaGrafico(A(QStringLiteral("placa: ") + Texto(*veiculos, "veiplaca"), 52),
                                false, false, t, quadro_.XPlaca);
        ImprimeLinhaMapaGrafico(A(QStringLiteral("Motorista : ") + Texto(*veiculos, "veimotcod") +
                                      QStringLiteral(" - ") + Texto(*veiculos, "pardes"),
                                  52),
                                false, true, t, quadro_.XMotorista);
    }
    TracaLinhaMapaGrafico(true, 0, 0);
}

void TMapaGrafico::ImprimeCabecalhoPedido(const QString &pedido)
{
    const double t = quadro_.TamanhoLinha;
    QString cliente, representante;
    bool numero = false;
    // The group arrives as text. One that is not a number, such as the empty group of a map
    // without lines, skips the query and prints the labels with blank names.
    const int codigo = pedido.toInt(&numero);
    if (numero) {
        // The seller is a left join, so an order without one still shows its client; the client is
        // an inner join, and without it both names stay blank.
        auto dados = AbreConsultaSQL(
            QStringLiteral("select pvcod, pvcliparcod, c.pardes as clides, pvparcod, r.parfan as "
                           "rcafan from pv join par c on c.parcod = pvcliparcod left join par r "
                           "on r.parcod = pvparcod where pvempparcod = :0 and pvcod = :1"),
            VarArrayOf({Sessao.CodigoEmpresa, codigo}));
        if (!dados->Eof()) {
            cliente =
                Texto(*dados, "clides") + QStringLiteral(" - ") + Texto(*dados, "pvcliparcod");
            representante =
                Texto(*dados, "rcafan") + QStringLiteral(" - ") + Texto(*dados, "pvparcod");
        }
    }
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Cliente: "), 12), true, false, t, quadro_.X);
    ImprimeLinhaMapaGrafico(A(cliente, 12), false, false, t, 2);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("R.C.A.: "), 12), true, false, t, 10);
    ImprimeLinhaMapaGrafico(A(representante, 12), false, false, t, 11.5);
    ImprimeLinhaMapaGrafico(A(QStringLiteral("Pedido: "), 12), true, false, t, 17);
    ImprimeLinhaMapaGrafico(A(pedido, 12), false, true, t, 19);
}

void TMapaGrafico::ImprimeCabecalhoGrupoMapaGrafico(const QString &grupo)
{
    const double t = quadro_.TamanhoLinha;
    // Tested before the heading starts, so at the limit the heading opens the new page.
    VerificaPagina();
    if (quadro_.CabecalhoPedido) {
        ImprimeCabecalhoPedido(grupo);
    } else {
        ImprimeLinhaMapaGrafico(A(QStringLiteral("Endereçamento:"), 12), true, false, t, quadro_.X);
        ImprimeLinhaMapaGrafico(A(grupo, 12), false, true, t, 4);
        LinhaVazia(t);
    }
    // The titles come last in the heading, directly above the first item of the group.
    ImprimeTitulosColunas();
}

void TMapaGrafico::ImprimeItemMapaGrafico(TDataSet &linha)
{
    const double t = quadro_.TamanhoLinha;
    VerificaPagina();
    // The old group must be closed before this row is counted. With rows A 2, A 3 and B 4,
    // reaching B prints a total of 2 items and 5 volumes for A, then the heading of B, and only
    // afterwards is the 4 added to the cleared counters.
    if (!quadro_.ColunaGrupo.isEmpty()) {
        const QString grupo = linha.FieldByName(quadro_.ColunaGrupo).AsString();
        if (grupo != grupo_) {
            ImprimeTotalGrupoMapaGrafico();
            grupo_ = grupo;
            ImprimeCabecalhoGrupoMapaGrafico(grupo_);
        }
    }
    const double qtde = linha.FieldByName(QStringLiteral("qtde")).AsFloat();
    // Title-only columns are taken out first, so that the line break falls on the last column that
    // really prints a value, wherever a title-only one stands.
    std::vector<const TColunaMapaGrafico *> valores;
    for (const TColunaMapaGrafico &coluna : quadro_.Colunas)
        if (coluna.Valor != TValorMapaGrafico::Nenhum)
            valores.push_back(&coluna);
    for (size_t i = 0; i < valores.size(); ++i) {
        const TColunaMapaGrafico &coluna = *valores[i];
        QString texto;
        bool negrito = false;
        switch (coluna.Valor) {
        case TValorMapaGrafico::Codigo:
            // At least four digits: 42 prints as "0042" and 12345 in full.
            texto = FormatFloat(QStringLiteral("#0000"),
                                linha.FieldByName(QStringLiteral("procod")).AsFloat());
            break;
        case TValorMapaGrafico::Referencia:
            texto = Texto(linha, "proref");
            if (texto.isEmpty())
                texto = QStringLiteral(" ");
            break;
        case TValorMapaGrafico::Qtde:
            texto = Quantidade(qtde);
            break;
        case TValorMapaGrafico::Separada:
            texto = QStringLiteral("_______");
            negrito = true;
            break;
        case TValorMapaGrafico::Unidade:
            texto = Texto(linha, "proun");
            break;
        case TValorMapaGrafico::Produto:
            texto = Texto(linha, "prodes");
            break;
        case TValorMapaGrafico::Embalagem:
            texto = Texto(linha, "embalagem");
            break;
        case TValorMapaGrafico::Nenhum:
            break;
        }
        // The width only pads: a long description is not cut and can run on towards the next
        // column.
        ImprimeLinhaMapaGrafico(A(texto, coluna.LarguraValor), negrito, i + 1 == valores.size(), t,
                                coluna.X);
    }
    // Counted after the change of group, so the row belongs to the group just opened. The map
    // counters are not cleared until the next run, because the footer prints them.
    ++linhasGrupo_;
    ++linhasMapa_;
    // The sum takes the quantity as read and not as printed, so fractions count even where the
    // line shows a whole number.
    qtdeGrupo_ += qtde;
    qtdeMapa_ += qtde;
}

void TMapaGrafico::ImprimeTotalGrupoMapaGrafico()
{
    const double t = quadro_.TamanhoLinha;
    VerificaPagina();
    LinhaVazia(t);
    // The middle text comes from the frame with its own blanks: 2 rows and 5 units in an order
    // give "2 iten(s) do pedido - 5 volume(s) ". The padding of 10 does not cut it.
    ImprimeLinhaMapaGrafico(A(QString::number(linhasGrupo_) + quadro_.TextoTotalGrupo +
                                  FloatToStr(qtdeGrupo_) + QStringLiteral(" volume(s) "),
                              10),
                            false, true, t, quadro_.X);
    TracaLinhaMapaGrafico(true, 0, 0);
    // Only the group counters go back to zero, ready for the next group; the map counters go on.
    linhasGrupo_ = 0;
    qtdeGrupo_ = 0;
}

void TMapaGrafico::ImprimeRodapeMapaGrafico()
{
    // Needed because the short footer begins with a rule, which does not test the page itself.
    VerificaPagina();
    if (quadro_.Rodape == TRodapeMapaGrafico::QtdeItens) {
        ImprimeRodapeQtdeItens();
        return;
    }
    const double t = quadro_.TamanhoCabecalho;
    LinhaVazia(t);
    // The totals use the map counters, so the footer can only come after the last item.
    ImprimeTotais();
    LinhaVazia(t);
    ImprimePedidos();
    LinhaVazia(t);
    if (quadro_.CaixasEAssinaturas) {
        const double x = quadro_.X;
        ImprimeLinhaMapaGrafico(QStringLiteral("Qtde. de caixas:______________"), false, true, t,
                                x);
        ImprimeLinhaMapaGrafico(QStringLiteral("Qtde. de caixas devolvidas:______________"), false,
                                true, t, x);
        // The empty lines leave room to sign above the two rules.
        LinhaVazia(t);
        LinhaVazia(t);
        // Neither rule moves y_, so both stand side by side at the same height, with their
        // captions two lines below at 6 and 14.
        TracaLinhaMapaGrafico(false, 4, 10);
        TracaLinhaMapaGrafico(false, 12, 18);
        LinhaVazia(t);
        LinhaVazia(t);
        ImprimeLinhaMapaGrafico(QStringLiteral("Ass. Estoquista"), false, false, t, 6);
        ImprimeLinhaMapaGrafico(QStringLiteral("Ass. Motorista"), false, true, t, 14);
        LinhaVazia(t);
    }
    TracaLinhaMapaGrafico(true, 0, 0);
}

void TMapaGrafico::ImprimeTotais()
{
    const double t = quadro_.TamanhoCabecalho;
    const Variant parametros = Parametros();
    // An observation belongs to one loading, so with several loadings, or with a list of orders,
    // it is neither read nor printed.
    if (quadro_.Observacao && carregamentos_.size() == 1) {
        const QString observacao =
            RetornaValorSQL(QStringLiteral("select carobs from car where carempparcod = :0 and "
                                           "carcod = :1"),
                            VarArrayOf({Sessao.CodigoEmpresa, carregamentos_.front()}))
                .AsString();
        if (!observacao.isEmpty()) {
            ImprimeLinhaMapaGrafico(ACorta(QStringLiteral("Observação: "), 50), true, false, t,
                                    quadro_.XRotulo);
            // Cut at 250 characters because it is printed as a single text and is not broken into
            // lines.
            ImprimeLinhaMapaGrafico(ACorta(observacao, 250), false, true, t, quadro_.XValor);
        }
    }
    // Casting each product first changes the sum: two items of 1.00004 give 2.0000 with the cast
    // and 2.00008 without it.
    const QString pesoItem = quadro_.PesoPorItem
                                 ? QStringLiteral("cast(pviqtdeatecar * uvepesob as numeric(14,4))")
                                 : QStringLiteral("pviqtdeatecar * uvepesob");
    // The coalesce turns the null sum of an empty result into 0. Orders with status EX are left
    // out, as are those whose opnf row does not match the filters.
    const double peso =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(") + pesoItem +
                            QStringLiteral("), 0) from pv join pvi on pvipvcod = pvcod and "
                                           "pvipvempparcod = pvempparcod join opnf on opnfcod = "
                                           "pvopnfcod and opnfnat = 'S' and opnfsta in "
                                           "('GC','G') join uve on uveestprocod = pviprocod and "
                                           "uvessegcod = pviuvessegcod and uveestempparcod = "
                                           "pvempparcod where pvsta<>'EX' and pvempparcod = :0 "
                                           "and ") +
                            Restricao(),
                        parametros)
            .AsFloat();
    // One row with two values, read below as contagem[0] and contagem[1]: all the orders, and
    // those whose opnftopnfcod is VE. A count over no rows is 0 but a sum is null, hence the
    // coalesce on the second alone. Unlike the weight, it does not filter on order status or on
    // opnfnat and opnfsta.
    const Variant contagem = RetornaValorSQL(
        QStringLiteral("select count(pvcod), coalesce(sum(case when opnftopnfcod in ('VE') then 1 "
                       "else 0 end), 0) from pv join opnf on opnfcod = pvopnfcod where "
                       "pvempparcod = :0 and ") +
            Restricao(),
        parametros);
    const QString valor = QStringLiteral("#,##0.00");
    // The order here is the printed order, and LinhasTotais takes rows from the top: 3 stops after
    // the weight. The loop indexes this array directly, so LinhasTotais may not exceed its five
    // rows.
    const std::pair<QString, QString> totais[] = {
        {QStringLiteral("Itens na carga:  "), FormatFloat(valor, linhasMapa_)},
        {QStringLiteral("Volumes na carga:  "), FormatFloat(valor, qtdeMapa_)},
        {QStringLiteral("Peso Bruto na carga:  "),
         FormatFloat(valor, peso) + QStringLiteral(" Kg.")},
        {QStringLiteral("Qtde Pedidos:  "), contagem[0].AsString()},
        {QStringLiteral("Qtde Entregas:  "), contagem[1].AsString()},
    };
    for (int i = 0; i < quadro_.LinhasTotais; ++i) {
        ImprimeLinhaMapaGrafico(ACorta(totais[i].first, 50), true, false, t, quadro_.XRotulo);
        ImprimeLinhaMapaGrafico(ACorta(totais[i].second, 50), false, true, t, quadro_.XValor);
    }
}

void TMapaGrafico::ImprimePedidos()
{
    const double t = quadro_.TamanhoCabecalho;
    const double x = quadro_.XPedidos;
    // A list given by the caller is printed as it came, without a query and without the notes of
    // the orders.
    if (!PedidosMapa.isEmpty()) {
        ImprimePedidosDados();
        return;
    }
    // every order of the loading, whatever its status, as the order count above
    auto pedidos = AbreConsultaSQL(
        QStringLiteral("select pvcod, pvobsmap from pv join opnf on opnfcod = pvopnfcod and "
                       "opnfnat = 'S' and opnfsta in ('GC','G') where pvempparcod = :0 and ") +
            Restricao() + QStringLiteral("order by pvcod"),
        Parametros());
    // The codes are gathered in a first pass because the complete list is printed above the notes.
    QStringList codigos;
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
        codigos << Texto(*pedidos, "pvcod");
    // Orders 101 and 102 give " 101, 102"; with no order the list is empty and the label stands
    // alone.
    const QString lista =
        codigos.isEmpty() ? QString() : QLatin1Char(' ') + codigos.join(QStringLiteral(", "));
    const QString rotulo = QStringLiteral("Pedidos constantes nessa carga: ");
    // On one line the list is cut at 200 characters; otherwise label and list are broken together
    // at LarguraListaPedidos, and each piece passes the page test separately.
    if (quadro_.ListaNumaLinha) {
        ImprimeLinhaMapaGrafico(ACorta(rotulo, 30), true, false, t, x);
        ImprimeLinhaMapaGrafico(ACorta(lista, 200), false, true, t, 7);
    } else {
        for (const QString &l :
             QuebraTextoLinhas(rotulo + lista, quadro_.LarguraListaPedidos, false, false))
            ImprimeLinhaMapaGrafico(l, false, true, t, x);
    }
    LinhaVazia(t);
    // The first pass left the query at its end, so First goes back to read the notes from the same
    // result. Orders without a note print nothing.
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
        const QString obs = Texto(*pedidos, "pvobsmap");
        if (!obs.isEmpty())
            ImprimeLinhaMapaGrafico(QStringLiteral("Obs pedido ") + Texto(*pedidos, "pvcod") +
                                        QStringLiteral(" :") + obs,
                                    false, true, t, x);
    }
}

void TMapaGrafico::ImprimePedidosDados()
{
    // The label is part of the broken text, so it counts towards the width of the first line.
    for (const QString &l : QuebraTextoLinhas(QStringLiteral("Pedidos: ") + PedidosMapa,
                                              quadro_.LarguraPedidos, false, false))
        ImprimeLinhaMapaGrafico(l, false, true, quadro_.TamanhoCabecalho, quadro_.XPedidos);
}

void TMapaGrafico::ImprimeRodapeQtdeItens()
{
    const double t = quadro_.TamanhoCabecalho;
    TracaLinhaMapaGrafico(true, 0, 0);
    if (!PedidosMapa.isEmpty())
        ImprimePedidosDados();
    // The label takes 16 characters and the four digits fill the 20 exactly, as in "Qtde de Itens:
    // 0012" for 12 lines; a longer label needs a larger cut or the number loses digits.
    ImprimeLinhaMapaGrafico(ACorta(QStringLiteral("Qtde de Itens:  ") +
                                       FormatFloat(QStringLiteral("#0000"), linhasMapa_),
                                   20),
                            false, true, t, quadro_.XPedidos);
    TracaLinhaMapaGrafico(true, 0, 0);
}
