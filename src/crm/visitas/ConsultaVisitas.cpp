/*
 * Composes the SQL of the visit list, the rescheduling list and the client list from the filters,
 * and adds up the totals of an opened visit list. The helpers return text fragments and bind their
 * values into the same statement object while they build them. The fragments are joined in a fixed
 * order: grouped client selection, party, municipality, visits (not for the client list),
 * performed visits and arrears, then conditions, order and limit. Later fragments use columns of
 * earlier ones, so that order matters. The totals depend on the column names that the visit
 * statement produces.
 */
#include "crm/visitas/ConsultaVisitas.h"
#include "crm/FiltroVazio.h"
#include "crm/visitas/ChavesOrdem.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QSet>

#include <utility>

using namespace OrdemConsulta;

namespace {

// The position is what the filters store: the default 5 is "Razão", so a row inserted above it
// shifts the default and every index after it. Names such as vt and diasatraso are output columns
// of the select, so rows sort by the value shown, with null already turned into 0.
constexpr TChaveOrdem OrdemVisitas[] = {
    {"Código", "visitas_cod"},
    {"Dt. Agendamento", "visitas_data_agendamento"},
    {"Natureza", "visitas_nat"},
    {"Tipo da visita", "tipo"},
    {"Código do cliente", "cliparcod"},
    {"Razão", "razao"},
    {"Tipo do cliente", "tipocli"},
    {"Acumulado de compras", "vt"},
    {"QtdeAnimais", "cli_cabecas_gado"},
    {"Data Ult. Compra", "cliducomp"},
    {"Qtde de visitas realizadas", "qtdev"},
    {"Data Ult. Visita", "dtultvisita"},
    {"Ramo de Atividade", "ramo"},
    {"Dias Atraso", "diasatraso"},
    {"Município", "mundes"},
    {"UF", "munufsigla"},
    {"Localidade", "locdes"},
    {"Dt. Lançamento", "visitas_dlan"},
    {"Vendedor - Lançou", "vendedorlancou"},
    {"Pedido", "visitas_cod_pedido"},
    {"Valor do Pedido", "pvvt"},
    {"Status do Pedido", "pvsta"},
    {"Dt. Realização", "visitas_data_realizacao"},
    {"Vendedor - realizou", "vendedorrealizou"},
};

// Holds no column of the visit itself, since the client statement does not join visitas. The
// default index 2 is "Razão".
constexpr TChaveOrdem OrdemClientes[] = {
    {"Tipo", "tipocli"},
    {"Código", "cliparcod"},
    {"Razão", "razao"},
    {"Acumulado de compras", "vt"},
    {"Data Ult. Compra", "cliducomp"},
    {"Dias Atraso", "diasatraso"},
    {"QtdeAnimais", "cli_cabecas_gado"},
    {"Ramo de Atividade", "ramo"},
    {"Município", "mundes"},
    {"UF", "munufsigla"},
    {"Localidade", "locdes"},
    {"Data Ult. Visita", "dtultvisita"},
    {"Qtde de visitas realizadas", "qtdev"},
};

// Binds a typed code under the given name and returns the text that stands for it in the
// statement. Callers test FiltroVazio first, so an empty edit adds no condition.
QString Codigo(TSQLParametrizado &sql, const char *nome, const QString &texto)
{
    return sql.Parametro(QString::fromLatin1(nome), CodigoFiltroConsulta(texto));
}

// The comparison of `expressao` with the typed values (empty counts as 0): item 0 ">=", 1 "<",
// 2 between; nothing unless the first value is typed, or for "between" the second one.
QString Comparacao(TSQLParametrizado &sql, const QString &expressao, int item,
                   const QString &valor1, const QString &valor2, const char *nome)
{
    // For "between", a second value alone is enough: an empty first value and "50" give a range
    // from 0 to 50. For ">=" and "<" a lone second value is ignored.
    const bool entre = item == 2;
    if (FiltroVazio(valor1) && !(entre && !FiltroVazio(valor2)))
        return {};
    // The prefix keeps two comparisons in one statement apart: "animais" binds animais1 and
    // animais2, "valor" binds valor1 and valor2. The second name is bound only when the range is
    // used.
    const QString base = QString::fromLatin1(nome);
    const QString v1 = QStringLiteral("cast(%1 as numeric)")
                           .arg(sql.Parametro(base + QLatin1Char('1'), ExtraiValor(valor1)));
    if (item == 0)
        return expressao + QStringLiteral(">=") + v1;
    if (item == 1)
        return expressao + QStringLiteral("<") + v1;
    return expressao + QStringLiteral(" between ") + v1 + QStringLiteral(" and ") +
           QStringLiteral("cast(%1 as numeric)")
               .arg(sql.Parametro(base + QLatin1Char('2'), ExtraiValor(valor2)));
}

QString Onde(const QStringList &condicoes)
{
    // Without conditions the word "where" disappears too; conditions a and b give "where a and b
    // ". The closing blank lets the next fragment follow directly.
    return condicoes.isEmpty() ? QString()
                               : QStringLiteral("where ") +
                                     condicoes.join(QStringLiteral(" and ")) + QLatin1Char(' ');
}

// The purchase period's bounds, bound once and named by both the client condition and the
// invoices' join.
std::pair<QString, QString> PeriodoCompra(const TFiltrosVisitas &f, TSQLParametrizado &sql)
{
    return {sql.Parametro(QStringLiteral("compraini"), f.CompraInicial),
            sql.Parametro(QStringLiteral("comprafim"), f.CompraFinal)};
}

// The clients' inner selection (base, alternative seller, invoices, line of business and
// locality, client conditions), grouped by client with the accumulated value "vt".
QString SelecaoClientes(const TFiltrosVisitas &f, TSQLParametrizado &sql)
{
    // The joins below happen before the group by, so a join that returned several rows for one
    // client would multiply vt. For clients without an open visit, "except" takes away every
    // client that has an unperformed one, and the remaining codes are joined back to cli for their
    // columns.
    QString texto = QStringLiteral(
        "(select cliparcod,cliracod,locdes,rades,cli_av_codigo,cliloccod,clidpcomp,cliducomp,"
        "sum(nfvc) as vt,cli_cabecas_gado,climuncodent from ");
    // Base.
    if (f.SemVisitaEmAberto)
        texto += QStringLiteral("(select cliparcod as codcli from cli except select "
                                "visitas_cliparcod from visitas where visitas_data_realizacao "
                                "is null) as sv join cli on codcli=cliparcod ");
    else
        texto += QStringLiteral("cli ");
    // Alternative seller.
    if (!FiltroVazio(f.VendedorAlternativo))
        texto += QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod = ") +
                 Codigo(sql, "rcaext", f.VendedorAlternativo) + QLatin1Char(' ');
    // Sales invoices: with a purchase period only those launched in it, whole days.
    const QString vendas = QStringLiteral(
        "(select * from nf join opnf on opnftopnfcod='VE' and opnfnat='S' and opnfcod=nfopnfcod ");
    if (f.QualquerDataCompra) {
        // The left join keeps clients without any invoice, whose vt is then null. The nfsta test
        // sits inside the subselect for that reason: in the outer where clause it would drop those
        // clients again.
        texto += QStringLiteral("left join ") + vendas +
                 QStringLiteral("and nfsta<>'EX') as n on nfparcod=cliparcod ");
    } else {
        // With a period the join is an inner one, so a client without an invoice in it leaves the
        // list, and vt sums the period's invoices alone.
        const auto [ini, fim] = PeriodoCompra(f, sql);
        texto += QStringLiteral("join ") + vendas +
                 QStringLiteral("and (cast(nfdlan as date) between %1 and %2) and nfsta<>'EX') "
                                "as n on nfparcod=cliparcod ")
                     .arg(ini, fim);
    }
    texto +=
        QStringLiteral("left join ra on cliracod = racod left join loc on cliloccod = loccod ");
    // Client conditions, in the screen's order.
    QStringList c;
    if (!FiltroVazio(f.Cliente))
        c << QStringLiteral("cliparcod = ") + Codigo(sql, "cli", f.Cliente);
    if (!FiltroVazio(f.Vendedor))
        c << QStringLiteral("clircaparcod=") + Codigo(sql, "rca", f.Vendedor);
    if (!FiltroVazio(f.Grupo))
        c << QStringLiteral("cli_cg_codigo=") + Codigo(sql, "cg", f.Grupo);
    if (!f.QualquerDataCompra) {
        // This narrows the list further than the join does: the client's cliducomp must itself lie
        // in the period. With a period of January, a client with an invoice on 10 January but a
        // cliducomp of 5 March is left out.
        const auto [ini, fim] = PeriodoCompra(f, sql);
        c << QStringLiteral("(cliducomp between %1 and %2)").arg(ini, fim);
    }
    if (!FiltroVazio(f.AreaVenda))
        c << QStringLiteral("cli_av_codigo = ") + Codigo(sql, "av", f.AreaVenda);
    if (!FiltroVazio(f.Localidade))
        c << QStringLiteral("cliloccod = ") + Codigo(sql, "loc", f.Localidade);
    // A missing herd size counts as 0, so "<" 10 also finds clients with none entered; a bare null
    // would fail every comparison.
    const QString animais = Comparacao(
        sql,
        QStringLiteral(
            "cast(case when cli_cabecas_gado is null then 0 else cli_cabecas_gado end as "
            "numeric(14,4))"),
        f.ItemAnimais, f.Animais1, f.Animais2, "animais");
    if (!animais.isEmpty())
        c << animais;
    if (!FiltroVazio(f.RamoAtividade))
        c << QStringLiteral("cliracod = ") + Codigo(sql, "ra", f.RamoAtividade);
    texto += Onde(c);
    // Must name every selected column except the sum. A column added to the select above belongs
    // here too, and the outer statements can use only what "v" passes on.
    texto += QStringLiteral(" group by cliparcod,cliracod,locdes,rades,cli_av_codigo,cliloccod,"
                            "clidpcomp,cliducomp,cli_cabecas_gado,climuncodent) as v ");
    return texto;
}

// The municipality of the chosen address; a left join when neither state nor municipality
// restricts it, so clients without one stay listed.
QString JuncaoMunicipio(const TFiltrosVisitas &f, TSQLParametrizado &sql)
{
    // climuncodent comes from the client selection and parmuncod from par, so par has to be joined
    // before this fragment; both callers do so.
    const QString endereco = f.EnderecoEntrega ? QStringLiteral("muncod = climuncodent ")
                                               : QStringLiteral("muncod = parmuncod ");
    if (FiltroVazio(f.Municipio) && FiltroVazio(f.UF))
        return QStringLiteral("left join mun on ") + endereco;
    // Each restriction ends in " and ", and the address condition closes the chain. With only a
    // state typed the result is "join mun on munufsigla = (parameter) and muncod = parmuncod ".
    // The inner join is what drops clients outside the state or municipality.
    QString texto = QStringLiteral("join mun on ");
    if (!FiltroVazio(f.Municipio))
        texto +=
            QStringLiteral("muncod = ") + Codigo(sql, "mun", f.Municipio) + QStringLiteral(" and ");
    if (!FiltroVazio(f.UF))
        texto += QStringLiteral("munufsigla = ") +
                 sql.Parametro(QStringLiteral("uf"), f.UF.trimmed().toUpper()) +
                 QStringLiteral(" and ");
    return texto + endereco;
}

// Performed visits per client and the largest overdue days of open receivables (the due date
// is kept with a time of day: whole days count).
const char *const VisitasEAtrasos =
    "left join (select visitas_cliparcod,Cast(max(visitas_data_realizacao) as Date) as "
    "dtultvisita,Cast(count(visitas_cod) as numeric(14,4)) as qtdev from visitas where "
    "visitas_data_realizacao is not null group by visitas_cliparcod) as vr on "
    "vr.visitas_cliparcod=cliparcod left join (select distinct docdevparcod , "
    "max(cast(now() as date)-cast(docdvenc as date)) as diasatraso from doc where (doctipo in "
    "('CRC','CRO')) and (docsta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE')) and "
    "(cast(now() as date)-cast(docdvenc as date))>0 group by docdevparcod order by docdevparcod) "
    "as devedores on cliparcod = "
    "docdevparcod ";

// The outer conditions: the pending-only condition of the rescheduling list, the accumulated
// value and, for the visit list, the performed visits.
QString CondicoesExternas(const TFiltrosVisitas &f, TSQLParametrizado &sql, bool qtdeVisitas,
                          bool soPendentes = false)
{
    QStringList c;
    if (soPendentes)
        c << QStringLiteral("visitas_data_realizacao is null");
    // The select's vt, with null as 0, is not visible to a where clause, so the expression is
    // repeated on the inner vt. Clients without purchases therefore pass "<" with any positive
    // value.
    const QString valor = Comparacao(
        sql, QStringLiteral("cast(case when vt is null then 0 else vt end as numeric(14,4))"),
        f.ItemValor, f.Valor1, f.Valor2, "valor");
    if (!valor.isEmpty())
        c << valor;
    if (qtdeVisitas && !FiltroVazio(f.QtdeVisitas))
        c << QStringLiteral("qtdev=") + Codigo(sql, "qtdev", f.QtdeVisitas);
    return Onde(c);
}

QString Limite(const TFiltrosVisitas &f, TSQLParametrizado &sql)
{
    if (FiltroVazio(f.Limite))
        return {};
    // The limit applies after the ordering, so the chosen order key also decides which rows
    // remain: 10 with "Razão" ascending gives the first ten names.
    return QStringLiteral(" limit ") + Codigo(sql, "limite", f.Limite);
}

} // namespace

QStringList TConsultaVisitas::ChavesOrdemVisitas()
{
    // Captions keep the table's order, so a combo's item index can go back unchanged into
    // OrdemVisitas.
    return Captions(OrdemVisitas);
}

QStringList TConsultaVisitas::ChavesOrdemClientes()
{
    return Captions(OrdemClientes);
}

void TConsultaVisitas::MontaSQLVisitas(const TFiltrosVisitas &f, int empresa,
                                       TSQLParametrizado &sql)
{
    MontaSQL(f, empresa, sql, false);
}

void TConsultaVisitas::MontaSQLReagendamento(const TFiltrosVisitas &f, int empresa,
                                             TSQLParametrizado &sql)
{
    MontaSQL(f, empresa, sql, true);
}

void TConsultaVisitas::MontaSQL(const TFiltrosVisitas &f, int empresa, TSQLParametrizado &sql,
                                bool reagendamento)
{
    // Comes before the helpers, because they bind parameters while the text is still being built;
    // the finished text is added in one piece at the end.
    sql.Limpa();
    // The rescheduling list: pending visits only, the seller being the one who scheduled.
    const int situacao = reagendamento ? 0 : f.Situacao;
    // Only the leading marking column differs between the two select lists. "check" is an SQL
    // keyword, hence the quotes.
    QString texto = reagendamento ? QStringLiteral("select cast('' as char(1)) as \"check\",")
                                  : QStringLiteral("select ");
    // Totaliza reads visitas_data_realizacao, cliparcod, tipocli, visitas_cod_pedido, pvsta and
    // pvvt from this list, so renaming one of them breaks the totals. The sellers' names are
    // subselects rather than joins: a visit without a performing seller gets a null name and stays
    // listed.
    texto += QStringLiteral(
        "Cast(visitas_data_agendamento as date),visitas_cod,cast(case when "
        "visitas_tipo='N' then 'Normal' when visitas_tipo='R' then 'Retorno' when "
        "visitas_tipo='P' then 'Pós Venda'  else '' end as varchar(15)) as Tipo "
        ",visitas_cod_vendedor,visitas_data_realizacao,visitas_cod_vendedor_realizou,"
        "visitas_cod_pedido, visitas_dlan,qtdev,cast(case when cli_av_codigo=1 then 'Prospect' "
        "else 'Ativo' end as varchar(8)) as TipoCli, visitas_nat,cliparcod,cliracod,pardes as "
        "Razao,cli_av_codigo,cliloccod,cast(case when vt is null then 0 else vt end as "
        "numeric(14,4)) as vt,cliducomp,mundes,munufsigla,Cast(case when diasatraso is null then "
        "0 else diasatraso end as integer) as diasatraso,locdes,rades as "
        "Ramo,cli_cabecas_gado,pvsta,pvvt,dtultvisita,cast((select pardes from par where "
        "parcod=visitas_cod_vendedor) as varchar(254)) as vendedorlancou,cast((select pardes "
        "from par where parcod=visitas_cod_vendedor_realizou) as varchar(254)) as "
        "vendedorrealizou from ");
    texto += SelecaoClientes(f, sql);
    texto += QStringLiteral("join par on cliparcod=parcod ");
    texto += JuncaoMunicipio(f, sql);

    // The visit's seller by situation, the period, the situation and the type.
    texto += QStringLiteral("join visitas on ");
    // The situation decides which seller is meant: the one who scheduled for pending visits, the
    // one who performed for performed ones, either of them for all. In the last case %1 appears
    // twice but stands for a single bound parameter.
    if (!FiltroVazio(f.VendedorVisita)) {
        const QString vend = Codigo(sql, "vend", f.VendedorVisita);
        if (situacao == 0)
            texto += QStringLiteral("visitas_cod_vendedor = ") + vend + QStringLiteral(" and ");
        else if (situacao == 1)
            texto +=
                QStringLiteral("visitas_cod_vendedor_realizou = ") + vend + QStringLiteral(" and ");
        else
            texto += QStringLiteral("((visitas_cod_vendedor = %1) or "
                                    "(visitas_cod_vendedor_realizou = %1)) and ")
                         .arg(vend);
    }
    // Closes the seller condition, which ends in " and "; the restrictions that follow start with
    // "and" instead.
    texto += QStringLiteral("cliparcod=visitas_cliparcod ");
    if (!f.QualquerDataVisita) {
        static const char *const colunas[] = {"visitas_dlan", "visitas_data_agendamento",
                                              "visitas_data_realizacao"};
        // An item outside 0 to 2 falls back to the entry date. The cast drops the time of day, so
        // visits late on the final day count. With item 2 pending visits drop out, because their
        // null date lies in no period.
        const int i = f.ItemDataVisita >= 0 && f.ItemDataVisita < 3 ? f.ItemDataVisita : 0;
        texto += QStringLiteral("and (Cast(%1 as date) between %2 and %3) ")
                     .arg(QString::fromLatin1(colunas[i]),
                          sql.Parametro(QStringLiteral("visitaini"), f.VisitaInicial),
                          sql.Parametro(QStringLiteral("visitafim"), f.VisitaFinal));
    }
    // The rescheduling list gets its pending condition from CondicoesExternas instead. Situation 2
    // matches neither branch and keeps both kinds.
    if (situacao == 0 && !reagendamento)
        texto += QStringLiteral("and (visitas_data_realizacao is null) ");
    else if (situacao == 1)
        texto += QStringLiteral("and (visitas_data_realizacao is not null) ");
    static const char *const tipos[] = {nullptr, "N", "R", "P"};
    // Item 0 means all types and its null entry must never be read, which the lower bound ensures.
    // Item 2 adds visitas_tipo='R'; the letter comes from the fixed table, so it can stand in the
    // text unbound.
    if (f.Tipo > 0 && f.Tipo < 4)
        texto += QStringLiteral(" and visitas_tipo='%1' ").arg(QLatin1String(tipos[f.Tipo]));

    // These subselects work on all of a client's performed visits and receivables, so the period,
    // type and seller chosen above do not change qtdev or diasatraso.
    texto += QString::fromLatin1(VisitasEAtrasos);
    // The company is part of the join condition so that a visit without an order, or with another
    // company's order, stays listed with pvsta and pvvt null. In the where clause it would remove
    // those visits. Totaliza relies on the null pvsta.
    texto += QStringLiteral("left join pv on visitas_cod_pedido=pvcod and (pvcliparcod=cliparcod) "
                            "and pvempparcod = ") +
             sql.Parametro(QStringLiteral("empresa"), empresa) + QLatin1Char(' ');
    texto += CondicoesExternas(f, sql, !reagendamento, reagendamento);
    texto += Ordem(OrdemVisitas, f.OrdemVisitas, f.CrescenteVisitas);
    texto += Limite(f, sql);
    sql.Add(texto);
}

// Builds the list from the same client, municipality and arrears fragments as the visit list, but
// without joining visitas, so a client is not repeated for each visit.
void TConsultaVisitas::MontaSQLClientes(const TFiltrosVisitas &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    QString texto = QStringLiteral(
        "select Cast(' ' as char(1)) as chk, cast(case when cli_av_codigo=1 then 'Prospect' else "
        "'Ativo' end as varchar(8)) as TipoCli,cliparcod,cliracod,pardes as "
        "Razao,cli_av_codigo,cliloccod,cast(case when vt is null then 0 else vt end as "
        "numeric(14,4)) as vt,cliducomp,mundes,munufsigla,Cast(case when diasatraso is null then "
        "0 else diasatraso end as integer) as diasatraso,locdes,rades as "
        "Ramo,cli_cabecas_gado,dtultvisita,qtdev from ");
    texto += SelecaoClientes(f, sql);
    // Parties with parsit 'I' cannot be picked for new visits; the visit list has no such test and
    // still shows theirs. A null parsit fails the comparison as well.
    texto += QStringLiteral("join par on cliparcod=parcod and parsit<>'I' ");
    texto += JuncaoMunicipio(f, sql);
    texto += QString::fromLatin1(VisitasEAtrasos);
    // The pending condition must stay off here: visitas_data_realizacao is not a column of this
    // statement.
    texto += CondicoesExternas(f, sql, false);
    texto += Ordem(OrdemClientes, f.OrdemClientes, f.CrescenteClientes);
    texto += Limite(f, sql);
    sql.Add(texto);
}

// Plain counters count rows, while the sets keep codes so that repeats count once. With client 1
// on two visits sharing order 50 of value 100, and client 2 on one visit whose order 60 has no
// pvsta, the result is 3 visits, 2 clients, 2 clients who bought, 1 order and a value of 100.
TTotaisVisitas TConsultaVisitas::Totaliza(TDataSet &visitas)
{
    TTotaisVisitas t;
    QSet<int> clientes;
    QSet<int> prospects;
    QSet<int> compraram;
    QSet<int> pedidos;
    // One pass without what the list does when a row becomes current (the screen reads the
    // visit's text then) and without telling the controls.
    const auto rolagem = visitas.AfterScroll;
    visitas.AfterScroll = nullptr;
    visitas.DisableControls();
    // The destructor restores the list also when reading a field throws. The scroll handler goes
    // back last, so whatever EnableControls sets off still finds none.
    struct TRestaura
    {
        TDataSet &d;
        decltype(TDataSet::AfterScroll) rolagem;
        ~TRestaura()
        {
            d.EnableControls();
            d.AfterScroll = rolagem;
        }
    } restaura{visitas, rolagem};
    for (visitas.First(); !visitas.Eof(); visitas.Next()) {
        ++t.Selecionadas;
        if (visitas.FieldByName(QStringLiteral("visitas_data_realizacao")).IsNull())
            ++t.Pendentes;
        else
            ++t.Realizadas;
        const int cliente = visitas.FieldByName(QStringLiteral("cliparcod")).AsInteger();
        clientes.insert(cliente);
        if (visitas.FieldByName(QStringLiteral("tipocli")).AsString() == QLatin1String("Prospect"))
            prospects.insert(cliente);
        const TField &pedido = visitas.FieldByName(QStringLiteral("visitas_cod_pedido"));
        // A visit without an order already has its share in the visit and client counts; the rest
        // concerns orders.
        if (pedido.IsNull())
            continue;
        // Stands before the status checks, so a client counts as having bought even when the order
        // is another company's or has an ignored status.
        compraram.insert(cliente);
        const TField &sta = visitas.FieldByName(QStringLiteral("pvsta"));
        if (sta.IsNull())
            continue; // no order of this company
        static const QStringList ignorados = {QStringLiteral("EX"), QStringLiteral("NC"),
                                              QStringLiteral("RJ"), QStringLiteral("RE")};
        // An order linked to several visits is skipped from its second row on, which keeps its
        // value from being added again.
        if (ignorados.contains(sta.AsString()) || pedidos.contains(pedido.AsInteger()))
            continue;
        pedidos.insert(pedido.AsInteger());
        t.ValorPedidos += visitas.FieldByName(QStringLiteral("pvvt")).AsFloat();
    }
    // The groups overlap: a prospect who bought counts in all three client totals.
    t.Clientes = int(clientes.size());
    t.Prospects = int(prospects.size());
    t.ClientesCompraram = int(compraram.size());
    t.Pedidos = int(pedidos.size());
    return t;
}
