/*
 * Builds the SQL text of the screen's lookups, with :0 left for the code or the pattern.
 * SQLBuscaApoio turns away kinds other than 1 and 2 and then chooses by lookup: plain registers go
 * through Registro, those limited to the user's clients add the join of DoUsuario, and operations,
 * collection types and plans assemble their own conditions. Sales-area and client-group statements
 * read a session setting when they run, so DefineUsuarioBuscaApoio must have been called earlier
 * on the same database session.
 */
#include "crm/apoio/SQLBuscaApoio.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

namespace {

QString Texto(const char *s)
{
    return QString::fromUtf8(s);
}

// The areas or groups that occur among the user's own clients (as principal representative).
QString DoUsuario(const char *colunaCli, const char *colunaTabela)
{
    // The distinct leaves one row per code, so the join does not repeat a register's row for each
    // client. The one-argument current_setting raises an error when the setting was not defined in
    // the session. The fragment ends in a space because Registro puts "where" right after it.
    return QStringLiteral("join (select distinct %1 from cli where clircaparcod=cast("
                          "current_setting('orvalek.apoio_usuario') as integer)) as v on %1=%2 ")
        .arg(Texto(colunaCli), Texto(colunaTabela));
}

// A description by code and a listing by description of a register restricted by `juncao`.
QString Registro(int tipo, const char *tabela, const char *codigo, const char *descricao,
                 const QString &juncao)
{
    const QString t = Texto(tabela), c = Texto(codigo), d = Texto(descricao);
    // `juncao` must be empty or end in a space. With an empty one, tipo 1 on "ban" gives "select
    // bandes from ban where bancod=:0".
    if (tipo == 1)
        return QStringLiteral("select %1 from %2 %3where %4=:0").arg(d, t, juncao, c);
    return QStringLiteral("select %1,%2 from %3 %4where %2 like :0 order by %2")
        .arg(c, d, t, juncao);
}

QString Operacao(int tipo, const TContextoLookupApoio &c)
{
    // The description and its status in one text, such as "Venda - X". The listing's pattern is
    // matched against the whole of it.
    const QString descricao = QStringLiteral("cast(opnfdes||' - '||opnfsta as varchar(254))");
    // StatusOperacao goes right after "in", so it must bring its own parentheses. Operation 302 is
    // accepted whatever its opnftopnfcod, but still has to meet the status, opnfnat and opnfsit
    // conditions. Both kinds share these conditions, so a code typed by hand finds only what the
    // listing would offer.
    QString condicoes = QStringLiteral(" and opnfsta in") + c.StatusOperacao +
                        QStringLiteral(" and opnfnat='S' and opnfsit <> 'I' and ((opnftopnfcod in "
                                       "('BO','VE','SR','OU')) or (opnfcod=302))");
    // Added to the conditions above, not replacing them: 213 must still pass the status list, and
    // 302 is out for a representative.
    if (c.Representante)
        condicoes += QStringLiteral(" and opnfcod in (213,223)");
    if (tipo == 1)
        return QStringLiteral("select ") + descricao +
               QStringLiteral(" from opnf where opnfcod=:0") + condicoes;
    // The where clause repeats the expression because SQL does not let it use the alias Descrição;
    // "order by" can.
    return QStringLiteral("select opnfcod,") + descricao +
           QStringLiteral(" as Descrição from opnf where ") + descricao +
           QStringLiteral(" like :0") + condicoes + QStringLiteral(" order by Descrição");
}

} // namespace

QString SQLBuscaApoio(TLookupApoio lookup, int tipo, const TContextoLookupApoio &c)
{
    // With other kinds gone, each "tipo == 1 ? ... : ..." below can take its second branch as the
    // listing.
    if (tipo != 1 && tipo != 2)
        return QString();
    const QString cliente = QString::number(c.Cliente);
    switch (lookup) {
    case TLookupApoio::RCA:
        return tipo == 1 ? QStringLiteral("select pardes from par join rca on parcod=:0 and "
                                          "parsit<>'I' and rcaparcod=parcod")
                         : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CPF "
                                          "from par join rca on pardes like :0 and parsit<>'I' "
                                          "and rcaparcod=parcod order by pardes");
    case TLookupApoio::Municipio:
        return tipo == 1 ? QStringLiteral("select mundes,munufsigla from mun where muncod=:0")
                         : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                          "like :0 order by mundes");
    case TLookupApoio::RamoAtividade:
        return Registro(tipo, "ra", "racod", "rades", QString());
    case TLookupApoio::Localidade:
        return Registro(tipo, "loc", "loccod", "locdes", QString());
    case TLookupApoio::AreaVenda:
        return Registro(tipo, "area_venda", "av_codigo", "av_descricao",
                        DoUsuario("cli_av_codigo", "av_codigo"));
    case TLookupApoio::GrupoCliente:
        return Registro(tipo, "cliente_grupo", "cg_codigo", "cg_descricao",
                        DoUsuario("cli_cg_codigo", "cg_codigo"));
    case TLookupApoio::Operacao:
        return Operacao(tipo, c);
    case TLookupApoio::TipoCobranca:
        // Only the collection types of the client shown that serve sales.
        return tipo == 1 ? QStringLiteral("select tcdes from clitc join tc on clitctccod=tccod "
                                          "and tccom='S' where clitccliparcod=") +
                               cliente + QStringLiteral(" and tccod=:0")
                         : QStringLiteral("select clitctccod,tcdes as Descrição from clitc join "
                                          "tc on clitctccod=tccod and tccom='S' where "
                                          "clitccliparcod=") +
                               cliente + QStringLiteral(" and tcdes like :0 order by clitcseq");
    case TLookupApoio::Plano: {
        // The sales plans of the client's book whose average term is within his own (a client
        // without a term takes only plans without one).
        const QString condicoes =
            QStringLiteral(" and ppcom='S' and coalesce(pp_pz_medio,0) <= coalesce((select clipz "
                           "from cli where cliparcod=") +
            cliente + QStringLiteral("),0)");
        // Restricts lpclp to the book's own rows, so a plan is found only when its column
        // (ppclpcod) belongs to that book. On the term, a client with clipz 30 gets a plan
        // averaging 28 and not one averaging 35; a null clipz counts as 0.
        const QString juncao = QStringLiteral(" from pp join lpclp on lpclplpcod=") +
                               QString::number(c.Livro) +
                               QStringLiteral(" and lpclpclpcod=ppclpcod");
        return tipo == 1 ? QStringLiteral("select ppdes") + juncao +
                               QStringLiteral(" where ppcod=:0") + condicoes
                         : QStringLiteral("select ppcod,ppdes") + juncao +
                               QStringLiteral(" where ppdes like :0") + condicoes +
                               QStringLiteral(" order by ppdes");
    }
    case TLookupApoio::Banco:
        return Registro(tipo, "ban", "bancod", "bandes", QString());
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets the
    // compiler warn when a new lookup lacks its case.
    return QString();
}

// The false makes the setting last for the session instead of the current transaction, so it
// survives a commit. A new session, or another user, needs a new call. set_config takes text,
// hence the number as a string and the cast back in DoUsuario.
void DefineUsuarioBuscaApoio(int usuario)
{
    ExecutaSQL(QStringLiteral("select set_config('orvalek.apoio_usuario', :0, false)"),
               Variant(QString::number(usuario)));
}
