/*
 * Gathers database rules that are mostly independent of one another: invoice state history, the
 * promotion join, the NCM check, the test before deleting a loading and the user's cash register.
 * The company and the user come from Sessao unless a parameter gives the company. The shorter
 * GravaHistoricoStatusNF and ValidaNCMPedidos supply the current company and leave the work to the
 * fuller routine. MontaJoinPromocao runs nothing itself; it returns SQL text for the caller's
 * query.
 */
#include "core/rules/RegrasNegocio.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"

void GravaHistoricoStatusNF(int numero, const QString &serie, int parceiro,
                            const QDateTime &dataHora, const QString &obs, const QString &status)
{
    GravaHistoricoStatusNF(Sessao.CodigoEmpresa, numero, serie, parceiro, dataHora, obs, status);
}

// An open state is a row of nfs whose nfsdhf is null. If state "A" is open and "B" is recorded at
// 11:00, the row of "A" gets nfsdhf 11:00 and a new row for "B" gets nfsdhi 11:00, so the two
// periods meet without a gap. For an invoice with no open state the update matches nothing and
// only the insert has an effect.
void GravaHistoricoStatusNF(int empresa, int numero, const QString &serie, int parceiro,
                            const QDateTime &dataHora, const QString &obs, const QString &status)
{
    // the state that ends and the one that begins, sent together
    TCommandBatch historico(dbvux());
    // Has to come before the insert: run after it, the update would also match the new row, whose
    // nfsdhf is not filled, and end the new state at the moment it starts.
    historico.Add(QStringLiteral("update nfs set nfsdhf =:0 where nfsnfempparcod =:1 and "
                                 "nfsnfparcod =:2 and nfsnfnum = :3 and nfsnfserie =:4 and "
                                 "nfsdhf is null "),
                  VarArrayOf({dataHora, empresa, parceiro, numero, serie}));
    historico.Add(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,nfsnfserie,"
                                 "nfsnfsta,nfsdhi,nfsobs,nfsparcod) "
                                 "values (:0,:1,:2,:3,:4,:5,:6,:7)"),
                  VarArrayOf({empresa, parceiro, numero, serie, status, dataHora, obs,
                              Sessao.CodigoUsuario}));
    historico.Execute();
}

namespace {

// A code typed into an edit as a number for the statement: empty is 0; anything but a whole
// number raises EConvertError, so no text reaches the statement.
QString CodigoNumerico(const QString &texto)
{
    const QString limpo = Trim(texto);
    if (limpo.isEmpty())
        return QStringLiteral("0");
    // Going through a number normalises the text as well: " 0012 " reaches the statement as 12.
    return QString::number(StrToInt64(limpo));
}

} // namespace

// For plan "3", an empty client, representative "12" and company 1 the call reads
// f_retorna_left_join_promocao(cast(:canal_promocao as text),3,0,12,1). The column list after "as"
// names and types the columns of the function's result, so it must agree with what the function
// returns. The join condition uses procod without a table name, so the query that receives it must
// have just one procod in reach.
QString MontaJoinPromocao(const QString &plano, const QString &cliente, const QString &rca)
{
    return QStringLiteral(" left join f_retorna_left_join_promocao(cast(:") +
           ParametroCanalPromocao + QStringLiteral(" as text),") + CodigoNumerico(plano) +
           QLatin1Char(',') + CodigoNumerico(cliente) + QLatin1Char(',') + CodigoNumerico(rca) +
           QLatin1Char(',') + QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(") as (popprocod integer ,popcod integer,popprioridade integer ,"
                          "valor_promo numeric,popdescricao varchar(254),pop_tipo integer) "
                          "on procod = popprocod ");
}

namespace {

bool NCMValido(const QString &ncm)
{
    // The length is tested on the text as it stands, with no trimming, so an empty NCM is invalid.
    // "1234.567" has eight characters but fails in the loop because of the point.
    if (ncm.size() != 8)
        return false;
    for (const QChar c : ncm)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QStringList LinhasNCMPedidos(TDatabase &banco, int empresa, const QString &filtro,
                             const Variant &parametro)
{
    QStringList linhas;
    // Returns the first field of the first row, or an empty text when there is no row. Each call
    // has its own TQuery, so it can run inside the loop below without disturbing the query being
    // read there.
    const auto valor = [&banco](const QString &sql, const Variant &params) {
        TQuery q(&banco);
        q.SQL().SetText(sql);
        q.Params().SetValues(params);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    };
    // A company without a conf row yields an empty text here, which also switches the check off.
    if (valor(QStringLiteral("select conf_valida_pv_nfe from conf where confempparcod =:0 "),
              Variant(empresa)) != QLatin1String("S"))
        return linhas;

    // The grouping returns a product once however many orders or items contain it, so it is
    // reported once. The joins are inner: an item with no matching product or unit row is left out
    // of the check.
    const QString sql = QStringLiteral("select ") + QStringLiteral("procod,proncm") +
                        QStringLiteral(" ") + QStringLiteral("from pv ") +
                        QStringLiteral("     join opnf on opnfcod = pvopnfcod and opnfsta in "
                                       "('GC','C') ") +
                        QStringLiteral("     join pvi on pvcod = pvipvcod and pvipvempparcod = "
                                       "pvempparcod ") +
                        QStringLiteral("     join pro on procod = pviprocod ") +
                        QStringLiteral("     join uve on uveprocod = pviprocod and uvecod = "
                                       "pviuvecod ") +
                        QStringLiteral("where pvempparcod =:0 ") + filtro + QStringLiteral(" ") +
                        QStringLiteral("group by ") + QStringLiteral("procod,proncm");
    TQuery query(&banco);
    query.SQL().SetText(sql);
    // The company is bound to :0 in both cases; the second value is sent only when the caller gave
    // one for the filter's :1.
    query.Params().SetValues(parametro.IsEmpty() ? Variant(empresa)
                                                 : VarArrayOf({Variant(empresa), parametro}));
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString ncm = query.FieldByName(QStringLiteral("proncm")).AsString();
        if (NCMValido(ncm))
            continue;
        const int produto = query.FieldByName(QStringLiteral("procod")).AsInteger();
        // The description is fetched separately, and only for products that fail, so a run without
        // errors costs no extra queries here.
        const QString descricao =
            valor(QStringLiteral("select prodes          from pro        where procod = :0"),
                  Variant(produto));
        linhas << QStringLiteral("Produto: ") + QString::number(produto) + QStringLiteral(" - ") +
                      descricao;
        linhas << QStringLiteral("Erro código NCM: ") + ncm;
    }
    return linhas;
}

QString ValidaNCMPedidos(const QString &filtro, TCustomMemo *memo, const Variant &parametro)
{
    QString erros;
    for (const QString &linha :
         LinhasNCMPedidos(dbvux(), Sessao.CodigoEmpresa, filtro, parametro)) {
        if (memo) {
            // Lines are added below whatever the memo already holds; a caller that wants only this
            // check's result clears it first.
            memo->Lines().Add(linha);
            erros = QStringLiteral("erro");
        } else {
            erros += QStringLiteral("\r\n") + linha;
        }
    }
    return erros;
}

// Looks for the loading in a blocking state and allows deletion when no such row is found, so a
// code that does not exist also gives True. A loading in state "MP" is refused with the list
// 'FT','MP' but allowed when the option reduces it to 'FT'. The option is read for the session's
// company, while the loading is looked up in `empresa`.
bool PermiteExcluirCarregamento(int carregamento, int empresa)
{
    const bool excluiMapeado =
        RetornaValorSQL(QStringLiteral("select confexccarmap from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    // The blocking states are constants of this routine, never caller text.
    const QString estados = excluiMapeado ? QStringLiteral("'FT'") : QStringLiteral("'FT','MP'");
    return !ExisteRegistroSQL(QStringLiteral("select carsta from car where carcod=:0 and "
                                             "carempparcod=:1 and carsta in (") +
                                  estados + QStringLiteral(")"),
                              VarArrayOf({carregamento, empresa}));
}

void PreencheCaixaUsuario(TCustomEdit *editCodigo, TCustomEdit *editDescricao)
{
    const Variant caixa = RetornaValorSQL(
        QStringLiteral("select cxcod, cxdes from fun left join cx on funcxcod=cxcod where "
                       "funparcod=:0"),
        Sessao.CodigoUsuario);
    // The code is taken from cx, not from funcxcod, so a user without a register, or whose
    // funcxcod matches no cx row, gives 0 and stops here. Below, either edit may be null on its
    // own.
    if (caixa[0].AsInteger() <= 0)
        return;
    if (editCodigo)
        editCodigo->SetText(QString::number(caixa[0].AsInteger()));
    if (editDescricao)
        editDescricao->SetText(caixa[1].AsString());
}
