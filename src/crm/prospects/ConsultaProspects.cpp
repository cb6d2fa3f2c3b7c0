/*
 * Builds the parametrised query that lists clients nothing refers to yet, and removes chosen ones
 * from the database. MontaSQL turns a TFiltrosProspects into statement text and bound values, held
 * together in TSQLParametrizado for the caller to run. Search and sort captions come from the same
 * tables as their SQL columns, so a combo position is also the index used here. ExcluiProspects
 * does not rely on the list shown earlier: it applies CondicaoProspect to each code again, inside
 * its own transaction.
 */
#include "crm/prospects/ConsultaProspects.h"
#include "crm/FiltroVazio.h"
#include "crm/maladireta/ConsultaMalaDireta.h"
#include "crm/visitas/ChavesOrdem.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>

using namespace OrdemConsulta;

namespace {

// "Valor Acumulado" and "Qtde Dias de Atraso" name no column of the prospect list: not offered.
constexpr TChaveOrdem Ordens[] = {
    {"Código", "cliparcod"},
    {"Razão", "pardes"},
    {"Qtde. Animais", "cli_cabecas_gado"},
    {"Data Ult. Compra", "cliducomp"},
    {"Ramo de Atividade", "ramo"},
    {"Município", "mundes"},
    {"UF", "munufsigla"},
    {"Localidade", "locdes"},
};

// Caption first, column second; the row number is the value of CampoBusca. MontaSQL has the 3
// written into its range check, so a new row needs that bound raised too.
constexpr const char *CamposDaBusca[][2] = {
    {"Razão", "pardes"}, {"Fantasia", "parfan"}, {"CNPJ/CPF", "parcnpjcpf"}};

} // namespace

QStringList TConsultaProspects::ChavesOrdem()
{
    return Captions(Ordens);
}

QStringList TConsultaProspects::CamposBusca()
{
    QStringList l;
    for (const auto &c : CamposDaBusca)
        l << QString::fromUtf8(c[0]);
    return l;
}

// ExcluiProspects appends this text straight after an `and`, with no parentheses, so a top-level
// `or` added here would escape the test on the code. The same five tables stand again in the last
// join of MontaSQL: a further one belongs in both places.
QString TConsultaProspects::CondicaoProspect()
{
    return QStringLiteral(
        "cli_av_codigo = 1 and not exists (select 1 from nf where nfparcod=cliparcod) and not "
        "exists (select 1 from pv where pvcliparcod=cliparcod) and not exists (select 1 from pc "
        "where pcforparcod=cliparcod) and not exists (select 1 from cpr where "
        "cprparcod=cliparcod) and not exists (select 1 from doc where docdevparcod=cliparcod)");
}

// There is no where clause: filters extend the `on` condition of the join written before them,
// which drops rows because the joins are inner. The order of the Add calls is therefore syntax: a
// fragment starting with ` and` must follow a complete condition.
void TConsultaProspects::MontaSQL(const TFiltrosProspects &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    sql.Add(QStringLiteral(
        "select Cast(' ' as char(1)) as check,parcnpjcpf,cliracod,cliparcod,pardes,"
        "cli_av_codigo,cliloccod,Cast((select pardes from par where clircaparcod=parcod) as "
        "varchar(254)) as vendedor,Cast((select locdes from loc where loccod=cliloccod) as "
        "varchar(254)) as locdes,mundes,munufsigla,cast(rades as varchar(54)) as Ramo,"
        "cli_cabecas_gado"));
    sql.Add(QStringLiteral("from cli join par on cliparcod = parcod"));
    FiltroCodigoConsulta(sql, f.Cliente, " and cliparcod = %1", "cliente");
    FiltroCodigoConsulta(sql, f.Vendedor, " and clircaparcod = %1", "rca");
    FiltroCodigoConsulta(sql, f.VendedorAlternativo,
                         " join clirca on cliparcod=clircacliparcod and clircarcaparcod = %1",
                         "rcaalt");
    // The condition stays open here. The municipality and state fragments end in `and `, so the
    // address comparison has to close it before the next ` and` filter.
    sql.Add(QStringLiteral(" join mun on "));
    FiltroCodigoConsulta(sql, f.Municipio, "muncod = %1 and ", "mun");
    // Only the letters of the state reach the statement, bound.
    const QString uf = LetrasUF(f.UF);
    if (!uf.isEmpty())
        sql.Add(
            QStringLiteral("munufsigla = %1 and ").arg(sql.Parametro(QStringLiteral("uf"), uf)));
    sql.Add(f.EnderecoEntrega ? QStringLiteral("muncod = climuncodent ")
                              : QStringLiteral("muncod = parmuncod "));
    FiltroCodigoConsulta(sql, f.Grupo, " and cli_cg_codigo = %1", "grupo");
    if (!f.QualquerData) {
        // Both whole days: from the first's start to the end of the last.
        sql.Add(QStringLiteral(" and (pardcad >= %1 and pardcad < %2)")
                    .arg(sql.Parametro(QStringLiteral("cadini"),
                                       QDateTime(f.CadastroInicial, QTime(0, 0))),
                         sql.Parametro(QStringLiteral("cadfim"),
                                       QDateTime(f.CadastroFinal.addDays(1), QTime(0, 0)))));
    }
    FiltroCodigoConsulta(sql, f.Localidade, " and cliloccod = %1", "loc");
    FiltroValorConsulta(sql, QStringLiteral("cli_cabecas_gado"), f.ItemAnimais, f.Animais1,
                        f.Animais2);
    // A CPF has 11 digits and a CNPJ 14. The length of a null document is null and satisfies
    // neither test, so such a party is listed only under "any".
    if (f.Documento == 1)
        sql.Add(QStringLiteral(" and length(parcnpjcpf)<=11 "));
    else if (f.Documento == 2)
        sql.Add(QStringLiteral(" and length(parcnpjcpf)>11 "));
    if (!FiltroVazio(f.Busca)) {
        // The column name enters the text unbound, so it is taken from the table only. An index
        // outside 0 to 2, such as -1, falls back to "Razão".
        const int campo = f.CampoBusca >= 0 && f.CampoBusca < 3 ? f.CampoBusca : 0;
        sql.Add(QStringLiteral(" and %1 ilike %2")
                    .arg(QString::fromLatin1(CamposDaBusca[campo][1]),
                         sql.Parametro(QStringLiteral("busca"), PadraoContem(f.Busca.trimmed()))));
    }
    sql.Add(QStringLiteral(" join ra on racod = cliracod "));
    FiltroCodigoConsulta(sql, f.RamoAtividade, " and cliracod = %1", "ra");
    // The parentheses round the unions matter: `except` and `union` bind equally, left to right,
    // so without them only the invoiced clients would be subtracted and those of the other four
    // tables added back.
    sql.Add(QStringLiteral(
        " join  (select cliparcod as clicod from cli where cli_av_codigo = 1 except ( (select "
        "distinct nfparcod as p from nf ) union (select distinct pvcliparcod as p from pv ) "
        "union (select distinct pcforparcod as p from pc ) union (select distinct cprparcod  as "
        "p from cpr ) union (select distinct docdevparcod from doc ) ) ) as u on clicod = "
        "cliparcod "));
    sql.Add(Ordem(Ordens, f.Ordem, f.Crescente));
    if (!FiltroVazio(f.Limite))
        sql.Add(QStringLiteral(" limit %1")
                    .arg(sql.Parametro(QStringLiteral("limite"), CodigoFiltroConsulta(f.Limite))));
}

QList<int> TConsultaProspects::ExcluiProspects(const QList<int> &codigos)
{
    QList<int> naoProspects;
    TEscopoTransacao transacao(&naoProspects);
    for (int codigo : codigos) {
        // The party is locked first: an order, invoice or title given to it meanwhile by another
        // station waits for this transaction, or is seen by the test below.
        const auto linha = RetornaLinhaSQL(
            QStringLiteral("select parcnpjcpf from par where parcod = :0 for update"),
            VarArrayOf({codigo}));
        if (!linha ||
            !ExisteRegistroSQL(QStringLiteral("select 1 from cli where cliparcod = :0 and ") +
                                   CondicaoProspect(),
                               VarArrayOf({codigo}))) {
            naoProspects << codigo;
            continue;
        }
        const QString documento = linha->IsNull() ? QString() : linha->AsString();
        TCommandBatch lote(dbvux());
        const Variant p = VarArrayOf({codigo});
        if (ValidaCPFCNPJ(documento, QLatin1Char('A'))) {
            lote.Add(QStringLiteral("update par set parsit = 'I' where parcod =:0"), p);
        } else {
            // Comments go first because they are found through the visits, which the next
            // statement removes.
            lote.Add(QStringLiteral("delete from visita_comentario where vc_visitas_cod in "
                                    "(select visitas_cod from visitas where visitas_cliparcod = "
                                    ":0)"),
                     p);
            lote.Add(QStringLiteral("delete from visitas where visitas_cliparcod = :0"), p);
            lote.Add(QStringLiteral("delete from cli where cliparcod =:0"), p);
            lote.Add(QStringLiteral("delete from par where parcod =:0"), p);
        }
        lote.Execute();
    }
    transacao.Confirmar();
    return naoProspects;
}
