/*
 * Registers the order, invoice and supplier listings and builds the query each one runs. A listing
 * is set up once at registration with its title, columns, filters and orderings, plus a Consulta
 * function that gets the request's parameters on every run. For orders and invoices that function
 * rebuilds the query screen's filter object, lets the screen's own builder write the statement
 * into a TSQLParametrizado, and has SobreConsultaTela wrap it in an outer select. The supplier
 * listing takes no parameters and uses fixed SQL. Nothing from a request is kept in the listing,
 * so the parameters are the sole input that varies.
 */
#include "reports/RelatoriosConsultas.h"

#include "core/data/FiltrosConsulta.h"
#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "sales_queries/FiltrosConsultaNF.h"
#include "sales_queries/FiltrosConsultaPV.h"

namespace {

using F = TFormatoColunaRelatorio;

// The period of a screen without "Qualquer Data": both days are needed.
void PeriodoTela(const TParametrosRelatorio &p, QDate &de, QDate &ate)
{
    // One loop serves both ends of the period, so the refusal names the exact day that is absent.
    // The dereference relies on RecusaParametro not returning, since the optional is empty in that
    // case. The order of the two days is not compared here.
    for (const auto &[nome, data] : {std::pair{"P_DTDE", &de}, std::pair{"P_DTATE", &ate}}) {
        const std::optional<QDate> lida = p.Data(QLatin1String(nome));
        if (!lida)
            RecusaParametro(p, QLatin1String(nome));
        *data = *lida;
    }
}

// The query screen's filters rebuilt from what it sends. The date is the entry date (the only
// one the request names); the representatives' list "3,7" is the screen's "VÁRIOS".
TFiltrosConsultaPV FiltrosPedido(const TParametrosRelatorio &p)
{
    // Fields not assigned here keep the defaults of TFiltrosConsultaPV. Bad values are refused
    // while the filters are read, before any SQL is built.
    TFiltrosConsultaPV f;
    f.QualquerData = p.Sim(QStringLiteral("P_DTQD"));
    // With P_DTQD set, the two days are neither read nor required, and both dates stay at their
    // defaults.
    if (!f.QualquerData)
        PeriodoTela(p, f.DataInicial, f.DataFinal);
    f.Pedido = p.Texto(QStringLiteral("P_PVCOD"));
    f.Cliente = p.Texto(QStringLiteral("P_CLI"));
    f.GrupoCliente = p.Texto(QStringLiteral("P_GRUPOCLI"));
    const QString rca = p.Texto(QStringLiteral("P_RCA"));
    // The comma alone tells a list from a single code: "3,7" gives Rca "VÁRIOS" and RcaLista
    // "3,7", while "3" gives Rca "3" and leaves RcaLista untouched. The marker text has to match
    // the one the statement builder expects, accent included.
    if (rca.contains(QLatin1Char(','))) {
        f.Rca = QStringLiteral("VÁRIOS");
        f.RcaLista = rca;
    } else {
        f.Rca = rca;
    }
    f.Produto = p.Texto(QStringLiteral("P_PRO"));
    f.AreaVenda = p.Texto(QStringLiteral("P_AV"));
    f.TipoOpnf = p.Texto(QStringLiteral("P_TOPNF"));
    f.Promotor = p.Texto(QStringLiteral("P_PROM"));
    f.Opnf = p.Texto(QStringLiteral("P_OPNFCOD"));
    f.Carregamento = p.Texto(QStringLiteral("P_CARR"));
    f.StatusPedido = p.Textos(QStringLiteral("P_PVSTA"));
    f.Localidade = p.Texto(QStringLiteral("P_LOC"));
    f.Rota = p.Texto(QStringLiteral("P_ROTA"));
    f.Supervisor = p.Texto(QStringLiteral("P_SUP"));
    f.Departamento = p.Texto(QStringLiteral("P_DEPP"));
    f.Categoria = p.Texto(QStringLiteral("P_CAT"));
    f.Ordem = p.Indice(QStringLiteral("P_CLASSIF"));
    f.Cortes = p.Indice(QStringLiteral("P_CORTE"));
    // The limit follows the two orderings ListagemPedidos offers, 0 by entry time and 1 by client.
    // A third ordering needs this limit raised as well as a new entry in both Ordens and
    // Agrupamentos there.
    if (f.Ordem > 1)
        RecusaParametro(p, QStringLiteral("P_CLASSIF"));
    if (f.Cortes > 2)
        RecusaParametro(p, QStringLiteral("P_CORTE"));
    // The listings send the channel as its code, the grouped one as the item's number.
    const QString canal = p.Texto(QStringLiteral("P_CANAL")).toUpper();
    // The position in this list plus one is the filter's number: "TL" gives 1, "BL" 2 and "FV" 3.
    // Text that is not one of these codes is read as the number itself, so "2" and "BL" end up the
    // same. An empty channel leaves the default. Reordering the list would change the meaning of
    // the codes.
    static const QStringList canais = {QStringLiteral("TL"), QStringLiteral("BL"),
                                       QStringLiteral("FV")};
    if (canais.contains(canal))
        f.Canal = int(canais.indexOf(canal)) + 1;
    else if (!canal.isEmpty())
        f.Canal = p.Indice(QStringLiteral("P_CANAL"));
    // Codes from the list cannot exceed 3, so this check matters for a channel sent as a number.
    if (f.Canal > 3)
        RecusaParametro(p, QStringLiteral("P_CANAL"));
    // Either letter case is accepted: "f" or "F" gives 1, "j" or "J" gives 2. Empty text keeps the
    // default, and any other text is refused instead of being ignored, which would widen the
    // result unnoticed.
    const QString pessoa = p.Texto(QStringLiteral("P_TIPOPESSOA")).toUpper();
    if (pessoa == QLatin1String("F"))
        f.TipoPessoa = 1;
    else if (pessoa == QLatin1String("J"))
        f.TipoPessoa = 2;
    else if (!pessoa.isEmpty())
        RecusaParametro(p, QStringLiteral("P_TIPOPESSOA"));
    // A leading "CPF:" in any letter case is cut off, as its four characters are not part of the
    // number: "cpf:123" becomes "123". Text without that prefix passes unchanged.
    QString documento = p.Texto(QStringLiteral("P_CNPJCPF"));
    if (documento.startsWith(QLatin1String("CPF:"), Qt::CaseInsensitive))
        documento = documento.mid(4);
    f.CnpjCpf = documento;
    return f;
}

// The company is mandatory for the order reports and goes to the statement builders as an argument
// of its own, not inside the filters. The invoice reports differ: FiltrosNota takes P_EMP as text
// and accepts a list.
int EmpresaPedido(const TParametrosRelatorio &p)
{
    const std::optional<qint64> empresa = p.Inteiro(QStringLiteral("P_EMP"));
    if (!empresa)
        RecusaParametro(p, QStringLiteral("P_EMP"));
    return int(*empresa);
}

// The found orders, one line each (an order with two live invoices shows both numbers).
const char *const SqlPedidos =
    "select pvcod, pvempparcod, pvcliparcod, pvcadhorario, pvsta, opnfdes, rca_parfan, "
    "coalesce(cast(pvcliparcod as varchar), '') || ' - ' || coalesce(cli_pardes, "
    "pvnomecliente, '') as cliente, pvvltotal, pvvltotalate, "
    "string_agg(distinct cast(nfnum as varchar), ', ') as nfs "
    "from (%1) q group by pvcod, pvempparcod, pvcliparcod, pvcadhorario, pvsta, opnfdes, "
    "rca_parfan, cli_pardes, pvnomecliente, pvvltotal, pvvltotalate";

// Two levels of "%1" are filled in turn. The arg call puts SqlPedidos into externa's placeholder,
// and the "%1" inside SqlPedidos survives that call for SobreConsultaTela to replace with the
// screen's statement. For this to hold, externa may contain no other numbered placeholder. The
// grouping in SqlPedidos merges an order's rows: invoices 101 and 102 become "101, 102", and an
// order without an invoice gets a null nfs.
TConsultaRelatorio ConsultaPedidos(const TParametrosRelatorio &p, const QString &externa)
{
    TSQLParametrizado sql;
    MontaSQLConsultaPV(FiltrosPedido(p), EmpresaPedido(p), sql);
    return SobreConsultaTela(sql, externa.arg(QLatin1String(SqlPedidos)));
}

// The filters shared by the order reports, under the same parameter names FiltrosPedido reads, so
// a renamed parameter must change in both places. The flag tells how the report receives its
// channel.
QList<TFiltroRelatorio> FiltrosLinha(bool canalPorItem)
{
    QList<TFiltroRelatorio> filtros{{"P_PVCOD", "Pedido", {}},
                                    {"P_CLI", "Cliente", {}},
                                    {"P_GRUPOCLI", "Grupo de clientes", {}},
                                    {"P_RCA", "R.C.A.", {}},
                                    {"P_PRO", "Produto", {}},
                                    {"P_AV", "Área de venda", {}},
                                    {"P_TOPNF", "Tipo de operação", {}},
                                    {"P_OPNFCOD", "Operação", {}},
                                    {"P_PROM", "Promotor", {}},
                                    {"P_CARR", "Carregamento", {}},
                                    {"P_PVSTA", "Status", {}},
                                    {"P_LOC", "Localidade", {}},
                                    {"P_ROTA", "Rota", {}},
                                    {"P_SUP", "Supervisor", {}},
                                    {"P_DEPP", "Departamento", {}},
                                    {"P_CAT", "Categoria", {}},
                                    {"P_CORTE", "Cortes", {"", "Com cortes", "Sem cortes"}},
                                    {"P_TIPOPESSOA", "Pessoa", {}},
                                    {"P_CNPJCPF", "CNPJ/CPF", {}}};
    // A channel sent as a number needs labels, and their positions match the numbers in
    // FiltrosPedido: 2 is "BL". A channel sent as its code is already readable and takes no
    // labels.
    if (canalPorItem)
        filtros.append({"P_CANAL", "Canal", {"", "TL", "BL", "FV"}});
    else
        filtros.append({"P_CANAL", "Canal", {}});
    return filtros;
}

// Builds both order listings. The part up to the first return is common or belongs to the
// one-line-per-order form; the rest applies to the form with item lines.
std::shared_ptr<TListagemRelatorio> ListagemPedidos(bool analitico)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = analitico ? QStringLiteral("Consulta de Pedidos - Analítico")
                          : QStringLiteral("Consulta de Pedidos - Sintético");
    l->Paisagem = true;
    l->Periodos = {{"Dt. Lançamento", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = FiltrosLinha(false);
    if (!analitico) {
        l->Colunas = {{"Pedido", "pvcod", 1.6, F::Inteiro},
                      {"Lançamento", "pvcadhorario", 2.8, F::DataHora},
                      {"Sta", "pvsta", 1.0},
                      {"Cliente", "cliente", 6.5},
                      {"R.C.A.", "rca_parfan", 3.2},
                      {"Operação", "opnfdes", 3.4},
                      {"NF", "nfs", 2.2},
                      {"Valor Total", "pvvltotal", 2.6, F::Valor, true},
                      {"Vl. Atendido", "pvvltotalate", 2.6, F::Valor, true}};
        // P_CLASSIF is the position in Ordens: 0 sorts by entry time, 1 by client. The order
        // number closes both sort keys, which keeps the sequence stable when times or clients
        // repeat.
        l->ParametroOrdem = QStringLiteral("P_CLASSIF");
        l->Ordens = {{"Dt. Lançamento", "pvcadhorario, pvcod"}, {"Cliente", "pvcliparcod, pvcod"}};
        l->Consulta = [](const TParametrosRelatorio &p) {
            return ConsultaPedidos(p, QStringLiteral("select * from (%1) r"));
        };
        return l;
    }
    l->Colunas = {{"Seq", "pviseq", 1.0, F::Inteiro},
                  {"Produto", "pviprocod", 1.8, F::Inteiro},
                  {"Descrição", "prodes", 8.0},
                  {"Emb.", "pviuvedes", 2.0},
                  {"Qtde", "pviqtde", 2.2, F::Quantidade, true},
                  {"Qtde Atend.", "pviqtdeate", 2.2, F::Quantidade, true},
                  {"Vl. Unit.", "pvivlven", 2.4, F::Valor},
                  {"Vl. Total", "pvivltotal", 2.6, F::Valor, true}};
    // Each order heads its lines; the orders follow the chosen ordering.
    l->ParametroAgrupamento = QStringLiteral("P_CLASSIF");
    // Both entries print the same heading and differ just in the sort key, because P_CLASSIF now
    // picks the grouping. Ending each key with pvcod keeps an order's lines together when two
    // orders share a time or a client; without it their lines could mix and headings repeat.
    l->Agrupamentos = {{"Pedido", "pedido", "", "pvcadhorario, pvcod"},
                       {"Pedido", "pedido", "", "pvcliparcod, pvcod"}};
    // The single ordering sorts the lines inside an order. ParametroOrdem stays unset here, since
    // P_CLASSIF is already used for the orders themselves.
    l->Ordens = {{"Item", "pviseq"}};
    // Lines are matched by order number and company together, so equal numbers in two companies do
    // not mix. An order without lines disappears through the inner join, while a line whose
    // product is not found stays, with an empty description. In the heading, a null piece would
    // turn the whole concatenation null, hence the coalesce calls; with nfs null, the " - NF "
    // part vanishes too.
    l->Consulta = [](const TParametrosRelatorio &p) {
        return ConsultaPedidos(
            p, QStringLiteral(
                   "select * from (select o.*, pviseq, pviprocod, prodes, pviuvedes, pviqtde, "
                   "pviqtdeate, pvivlven, pvivltotal, o.pvcod || ' - ' || "
                   "o.cliente || ' - ' || coalesce(o.pvsta, '') || ' - ' || "
                   "coalesce(to_char(o.pvcadhorario, 'DD/MM/YYYY HH24:MI'), '') || "
                   "coalesce(' - NF ' || o.nfs, '') as pedido "
                   "from (%1) o join pvi on pvipvcod = o.pvcod and pvipvempparcod = "
                   "o.pvempparcod left join pro on procod = pviprocod) r"));
    };
    return l;
}

// Takes the same filters as the other order reports but another statement builder, which already
// returns summed rows, so SqlPedidos is not involved.
std::shared_ptr<TListagemRelatorio> ListagemAgrupProduto()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Pedidos Agrupados por Produto");
    l->Paisagem = true;
    l->Periodos = {{"Dt. Lançamento", "P_DTQD", "P_DTDE", "P_DTATE"}};
    // This report's channel arrives as the item's number, so the labelled variant of the filter is
    // needed.
    l->Filtros = FiltrosLinha(true);
    l->Colunas = {{"Produto", "pviprocod", 1.8, F::Inteiro},
                  {"Descrição", "prodes", 7.0},
                  {"Emb.", "pviuvedes", 2.0},
                  {"Cód. Barras", "uvecodbar", 3.0},
                  {"Qtde", "qtde", 2.2, F::Quantidade, true},
                  {"Qtde Atend.", "qtdeate", 2.2, F::Quantidade, true},
                  {"Qtde Car.", "qtdecar", 2.2, F::Quantidade, true},
                  {"Corte", "corte", 2.0, F::Quantidade, true},
                  {"Valor", "vl", 2.6, F::Valor, true},
                  {"Pedidos", "qtde_pv", 1.6, F::Inteiro}};
    // Packaging is the second key because a product can take several rows, one for each packaging.
    // No parameter chooses the ordering.
    l->Ordens = {{"Produto", "pviprocod, pviuvedes"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TSQLParametrizado sql;
        MontaSQLAgrupProConsultaPV(FiltrosPedido(p), EmpresaPedido(p), sql);
        return SobreConsultaTela(sql, QStringLiteral("select * from (%1) r"));
    };
    return l;
}

// A code sent alone, or a list "3,7" (the screen's "VÁRIOS").
void CodigoOuLista(const QString &texto, QString &codigo, QString &lista)
{
    // For a single code, lista is not touched, so it should come in empty; "3,7" sets codigo to
    // "VÁRIOS" and lista to "3,7". Empty text counts as a single, empty code.
    if (texto.contains(QLatin1Char(','))) {
        codigo = QStringLiteral("VÁRIOS");
        lista = texto;
    } else {
        codigo = texto;
    }
}

// Reads an index and refuses it above maximo, which is itself allowed: with a maximum of 2, the
// value 2 passes and 3 is refused. Each maximum must follow the number of items in the matching
// choice.
int IndiceAte(const TParametrosRelatorio &p, const QString &nome, int maximo)
{
    const int i = p.Indice(nome);
    if (i > maximo)
        RecusaParametro(p, nome);
    return i;
}

// The invoice query's filters rebuilt from what it sends.
TFiltrosConsultaNF FiltrosNota(const TParametrosRelatorio &p)
{
    TFiltrosConsultaNF f;
    // Unlike the order reports, the company may be a list, and an empty one is not refused here.
    CodigoOuLista(p.Texto(QStringLiteral("P_EMP")), f.Empresa, f.EmpresaLista);
    f.QualquerData = p.Sim(QStringLiteral("P_DTQD"));
    // P_TPDT picks which date the period applies to, in the sequence of the labels in
    // ListagemNotas: 0 entry, 1 issue, 2 exit. It is checked even when any date is accepted.
    f.ItemData = IndiceAte(p, QStringLiteral("P_TPDT"), 2);
    if (!f.QualquerData)
        PeriodoTela(p, f.DataInicial, f.DataFinal);
    f.Parceiro = p.Texto(QStringLiteral("P_CLI"));
    f.GrupoCliente = p.Texto(QStringLiteral("P_GRUPOCLI"));
    f.Rca = p.Texto(QStringLiteral("P_RCA"));
    f.RcaAlt = p.Texto(QStringLiteral("P_RCAALT"));
    f.Produto = p.Texto(QStringLiteral("P_PRO"));
    CodigoOuLista(p.Texto(QStringLiteral("P_OPNF")), f.Opnf, f.OpnfLista);
    // "'0'" none, "'0','VE'" one type, "'VE','BO'" the screen's list.
    QStringList tipos = p.Textos(QStringLiteral("P_TOPNF"));
    // The "0" entries are fillers and must go before counting. "'0','VE'" then leaves one type and
    // sets TipoOpnf to "VE", while "'0'" leaves none and both fields keep their defaults. Counted
    // with the filler, "'0','VE'" would wrongly look like a list.
    tipos.removeAll(QStringLiteral("0"));
    if (tipos.size() == 1)
        f.TipoOpnf = tipos.first();
    else if (tipos.size() > 1) {
        // For "'VE','BO'" the marker goes to TipoOpnf and "VE,BO", without quotes, to the list.
        f.TipoOpnf = QStringLiteral("VÁRIOS");
        f.TipoOpnfLista = tipos.join(QLatin1Char(','));
    }
    f.TipoCobranca = p.Texto(QStringLiteral("P_TC"));
    f.Mostrar = IndiceAte(p, QStringLiteral("P_NFSTA"), 2);
    f.Numero = p.Texto(QStringLiteral("P_NF"));
    f.Serie = p.Texto(QStringLiteral("P_SERIE"));
    f.Especie = p.Texto(QStringLiteral("P_ESPECIE"));
    f.Carregamento = p.Texto(QStringLiteral("P_CARR"));
    f.AreaVenda = p.Texto(QStringLiteral("P_AV"));
    f.Plano = p.Texto(QStringLiteral("P_PLPG"));
    f.Embalagem = p.Texto(QStringLiteral("P_UVE"));
    f.Cfop = p.Texto(QStringLiteral("P_CFOP"));
    f.Fornecedor = p.Texto(QStringLiteral("P_FORN"));
    f.Lote = p.Texto(QStringLiteral("P_LOTE"));
    f.StatusOperacao = IndiceAte(p, QStringLiteral("P_STAOPNF"), 6);
    // An absent P_NAT counts as 2, the item ListagemNotas labels "Todas". The presence test keeps
    // this case apart from a request that sends an index of its own.
    f.Natureza = p.Presente(QStringLiteral("P_NAT")) ? IndiceAte(p, QStringLiteral("P_NAT"), 2) : 2;
    f.ItemUF = IndiceAte(p, QStringLiteral("P_CBUF"), 2);
    f.UF = p.Texto(QStringLiteral("P_UF"));
    f.SituacaoReceita = IndiceAte(p, QStringLiteral("P_SITREC"), 7);
    // The comparison's kind is an index, while its two limits travel as text, unconverted. The
    // invoice count below follows the same pattern.
    f.ItemValor = IndiceAte(p, QStringLiteral("P_CBVLNF"), 2);
    f.Valor1 = p.Texto(QStringLiteral("P_VLININF"));
    f.Valor2 = p.Texto(QStringLiteral("P_VLFIMNF"));
    f.ItemNotas = IndiceAte(p, QStringLiteral("P_CBQTDENF"), 2);
    f.Notas1 = p.Texto(QStringLiteral("P_QTDEININF"));
    f.Notas2 = p.Texto(QStringLiteral("P_QTDEFIMNF"));
    f.NumeroDevolvida = p.Texto(QStringLiteral("P_NFDEVOL"));
    f.SerieDevolvida = p.Texto(QStringLiteral("P_NFDEVOLSERIE"));
    // The maximum of 4 matches the five orderings in ListagemNotas; the two must change together.
    f.Ordem = IndiceAte(p, QStringLiteral("P_ORDEM"), 4);
    f.Crescente = true;
    // Sent with "_" for their blanks.
    f.Investidor = p.Texto(QStringLiteral("P_INVESTIDOR")).replace(QLatin1Char('_'), u' ');
    f.Instituicao = p.Texto(QStringLiteral("P_INSTITUICAO")).replace(QLatin1Char('_'), u' ');
    f.Transportadora = p.Texto(QStringLiteral("P_TRANSP"));
    f.NfDevolvida = IndiceAte(p, QStringLiteral("P_COMBONFDEVOL"), 2);
    return f;
}

// Here externa's "%1" is filled directly with the screen's statement, with no grouping level
// between them as in ConsultaPedidos. The company is already inside the filters, so no separate
// argument is passed.
TConsultaRelatorio ConsultaNotas(const TParametrosRelatorio &p, const QString &externa)
{
    TSQLParametrizado sql;
    MontaSQLConsultaNF(FiltrosNota(p), sql);
    return SobreConsultaTela(sql, externa);
}

// Builds both invoice listings. The item form starts from the settings of the invoice form and
// then turns its orderings into groupings.
std::shared_ptr<TListagemRelatorio> ListagemNotas(bool itens)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = itens ? QStringLiteral("Consulta de Notas Fiscais - Itens")
                      : QStringLiteral("Consulta de Notas Fiscais");
    l->Paisagem = true;
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    // Where labels are given, their position is the value sent: P_TPDT 1 reads "Dt. Emissão". They
    // have to stay in step with the limits in FiltrosNota.
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_TPDT", "Tipo de Data", {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída"}},
                  {"P_NAT", "Natureza", {"", "Saída", "Todas"}},
                  {"P_NFSTA", "Mostrar", {"", "Excluídas", "Todas"}},
                  {"P_CLI", "Parceiro", {}},
                  {"P_GRUPOCLI", "Grupo de clientes", {}},
                  {"P_RCA", "R.C.A.", {}},
                  {"P_RCAALT", "R.C.A. alternativo", {}},
                  {"P_PRO", "Produto", {}},
                  {"P_OPNF", "Operação", {}},
                  {"P_TOPNF", "Tipo de operação", {}},
                  {"P_TC", "Tipo de cobrança", {}},
                  {"P_NF", "Nota", {}},
                  {"P_SERIE", "Série", {}},
                  {"P_ESPECIE", "Espécie", {}},
                  {"P_CARR", "Carregamento", {}},
                  {"P_AV", "Área de venda", {}},
                  {"P_PLPG", "Plano", {}},
                  {"P_UVE", "Embalagem", {}},
                  {"P_CFOP", "CFOP", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_LOTE", "Lote", {}},
                  {"P_UF", "UF", {}},
                  {"P_TRANSP", "Transportadora", {}},
                  {"P_NFDEVOL", "NF devolvida", {}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // P_ORDEM 0 to 4 selects an entry by position, and nfnum settles ties. The item form reuses
    // these keys for its groupings.
    l->Ordens = {{"Dt. Lançamento", "nfcadhorario, nfnum"},
                 {"Dt. Emissão", "nfdtemi, nfnum"},
                 {"Dt. Saída", "nfdtsai, nfnum"},
                 {"Parceiro", "nfparcod, nfnum"},
                 {"Carregamento", "nfcarcod, nfnum"}};
    // Adds the partner's code and name as one column, such as "45 - LOJA", on top of all the
    // screen's columns. The coalesce calls keep the text from turning null when either part is.
    // The "%1" is left open for SobreConsultaTela.
    const QString externa = QStringLiteral(
        "select q.*, coalesce(cast(q.nfparcod as varchar), '') || ' - ' || coalesce(q.pardes, "
        "'') as parceiro from (%1) q");
    if (!itens) {
        l->Colunas = {{"Emp.", "nfempparcod", 1.2, F::Inteiro},
                      {"NF", "nfnum", 1.6, F::Inteiro},
                      {"Série", "nfserie", 1.0},
                      {"Emissão", "nfdtemi", 2.0, F::Data},
                      {"Parceiro", "parceiro", 6.5},
                      {"Operação", "opnfdes", 3.6},
                      {"Sta", "nfsta", 1.0},
                      {"Situação", "nfesituacao", 2.6},
                      {"Vl. Produtos", "nfvlpro", 2.6, F::Valor, true},
                      {"Vl. Total", "nfvl", 2.6, F::Valor, true}};
        // The text is captured by value because this function runs later, when the local variable
        // is gone.
        l->Consulta = [externa](const TParametrosRelatorio &p) {
            return ConsultaNotas(p, QStringLiteral("select * from (") + externa +
                                        QStringLiteral(") r"));
        };
        return l;
    }
    l->Colunas = {{"Seq", "nfiseq", 1.0, F::Inteiro},
                  {"Produto", "nfiprocod", 1.8, F::Inteiro},
                  {"Descrição", "prodes", 8.0},
                  {"Emb.", "nfiuvedes", 2.4},
                  {"Qtde", "nfiqtde", 2.2, F::Quantidade, true},
                  {"Vl. Unit.", "nfivlunit", 2.4, F::Valor},
                  {"Vl. Total", "nfivl", 2.6, F::Valor, true}};
    // Each invoice heads its lines; the invoices follow the chosen ordering.
    l->ParametroAgrupamento = QStringLiteral("P_ORDEM");
    // Copies the invoice orderings into groupings with the same positions, so P_ORDEM 3 still
    // means by partner. It must run before Ordens is replaced below; afterwards the sole entry
    // would be the item sequence.
    for (const TOrdemRelatorio &o : l->Ordens)
        l->Agrupamentos.append({QStringLiteral("NF"), QStringLiteral("nota"), QString(), o.Ordem});
    // P_ORDEM now selects the grouping. Left as the ordering's parameter too, a value such as 3
    // would point past the single item ordering that remains.
    l->ParametroOrdem.clear();
    l->Ordens = {{"Item", "nfiseq"}};
    // Items are joined by the invoice's internal code; number and series serve just for the
    // heading, as in "901/1 - 45 - LOJA - VENDA". Invoices without items drop out, and items with
    // an unknown product stay. The heading's optional parts are guarded against null, and a
    // missing issue date removes its separator as well.
    l->Consulta = [externa](const TParametrosRelatorio &p) {
        return ConsultaNotas(
            p, QStringLiteral("select * from (select n.*, nfiseq, nfiprocod, prodes, nfiuvedes, "
                              "nfiqtde, nfivlunit, nfivl, n.nfnum || '/' || coalesce(n.nfserie, "
                              "'') || ' - ' || n.parceiro || ' - ' || coalesce(n.opnfdes, '') || "
                              "coalesce(' - ' || to_char(n.nfdtemi, 'DD/MM/YYYY'), '') as nota "
                              "from (") +
                   externa +
                   QStringLiteral(") n join nfi on nfinfcod = n.nfcod left join pro on procod = "
                                  "nfiprocod) r"));
    };
    return l;
}

// Every supplier, as the registration's search lists them (by name), with its telephone.
std::shared_ptr<TListagemRelatorio> ListagemFornecedores()
{
    // No periods or filters are declared, so the listing cannot be narrowed. The code follows the
    // name in the ordering to give suppliers of equal name a fixed sequence.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Fornecedores");
    l->Paisagem = true;
    l->Colunas = {{"Código", "forparcod", 1.6, F::Inteiro},
                  {"Descrição", "pardes", 7.5},
                  {"Fantasia", "parfan", 5.0},
                  {"CNPJ/CPF", "parcnpjcpf", 3.4},
                  {"Telefone", "parfone", 2.8},
                  {"Tipo", "tipofornecedor", 3.0},
                  {"Status", "parsit", 1.4}};
    l->Ordens = {{"Descrição", "pardes, forparcod"}};
    // The parameters are ignored on purpose of the fixed statement, which has no placeholders.
    // Four type codes are turned into words, so 'TR' prints "Transportadora"; another code prints
    // as it is, and a null stays null. The inner join leaves out a supplier without a matching par
    // row.
    l->Consulta = [](const TParametrosRelatorio &) {
        return TConsultaRelatorio(QStringLiteral(
            "select * from (select forparcod, pardes, parfan, parcnpjcpf, parfone, "
            "case fortforcod when 'TR' then 'Transportadora' when 'RE' then 'Revenda' when 'SE' "
            "then 'Servico' when 'CO' then 'Consumo' else fortforcod end as tipofornecedor, "
            "parsit from forn join par on parcod = forparcod) r"));
    };
    return l;
}

} // namespace

// Each name is the key under which its listing is registered, so it must stay equal to what
// requests use. The listings are built during this call and no query runs yet; the Consulta
// functions wait for a request. The order and invoice pairs come from one builder each, told apart
// by its flag.
void RegistrarRelatoriosConsultas()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_pedido_sintetico"),
                               ListagemPedidos(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_pedido_analitico"),
                               ListagemPedidos(true));
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_pv_agrup_produto"), ListagemAgrupProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_nf"), ListagemNotas(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_nf_itens"), ListagemNotas(true));
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_fornecedor"), ListagemFornecedores());
}
