/*
 * Holds the rules and queries behind entering an invoice: the searches of the editor fields, the
 * checks before saving or excluding, the totals, and the defaults for accounts and installments.
 * The TServicoEntradaNF methods read the database or the datasets handed to them and return a
 * value, a statement or an exception; they write nothing. RetornaSQLPesquisa() gives a statement
 * with its context values, and TSQLPesquisa then binds those values or writes them into the text.
 * TCacheDescricoesNF and TCustoPrevistoNF do keep state between calls, to avoid repeating queries
 * and rebuilding the cost policy for each row.
 */
#include "receiving/ServicoEntradaNF.h"

#include "core/data/ConsultaSQL.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "sales/ReservaEstoque.h"

namespace {

// Description and status as one text: "COMPRA" with status "G" gives "COMPRA - G". The searches
// use it both as the shown column and in the like, so the user can search by what is displayed,
// status included.
const QString DescricaoOperacao =
    QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");

// Walks a dataset from its first row with its controls disabled and puts it back where it was.
template <typename F> void PercorreDataSet(TDataSet *q, F &&porLinha)
{
    // A missing or closed dataset counts as one without rows, so callers may pass null for a part
    // they do not have.
    if (!q || !q->Active())
        return;
    // Taken before First() moves the cursor. `porLinha` must not move it either, because the
    // loop's own Next() would then skip or repeat rows.
    const int posicao = q->RecNo();
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next())
            porLinha(*q);
        // An empty dataset has no record to go back to, hence the test.
        if (posicao > 0)
            q->SetRecNo(posicao);
    } catch (...) {
        // Without this, a failure in `porLinha` would leave the bound controls frozen. The cursor
        // stays on the row that failed.
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

double Valor(TDataSet &q, const char *campo)
{
    return q.FieldByName(QLatin1String(campo)).AsFloat();
}

} // namespace

// Puts the typed value in front of the context, so `codigo` is bound to :0, Parametros[0] to :1
// and so on. The statements of RetornaSQLPesquisa() number their parameters by this order.
Variant TSQLPesquisa::Valores(const Variant &codigo) const
{
    QList<Variant> todos{codigo};
    todos.append(Parametros);
    return VarArrayOf(todos);
}

// Writes the context values into the statement and leaves :0 for the typed value. With the values
// 25 and 'G', "pcforparcod = :1 and opnfsta = :2" becomes "pcforparcod = 25 and opnfsta = 'G'".
QString TSQLPesquisa::SqlComContexto() const
{
    QString texto = Sql;
    // From the last: ":1" must not take the front of ":10".
    for (int i = Parametros.size(); i >= 1; --i) {
        // Parameter :i is at index i - 1, because :0 is not part of Parametros.
        const Variant &v = Parametros[i - 1];
        // Numbers go in bare, as integers; other values go through QuotedStr() to become SQL text
        // literals.
        const QString literal =
            v.IsNumeric() ? QString::number(v.AsInteger()) : QuotedStr(v.AsString());
        texto.replace(QStringLiteral(":") + QString::number(i), literal);
    }
    return texto;
}

// The operation types offered when the context names none; RetornaSQLPesquisa() places them in the
// operation filter.
QStringList TServicoEntradaNF::TiposOperacaoEntrada()
{
    return {QStringLiteral("AI"), QStringLiteral("CO"), QStringLiteral("BO"), QStringLiteral("DC"),
            QStringLiteral("AJ"), QStringLiteral("CI"), QStringLiteral("MP"), QStringLiteral("SR"),
            QStringLiteral("DO"), QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("TR"),
            QStringLiteral("AR"), QStringLiteral("PA"), QStringLiteral("EF"), QStringLiteral("IN"),
            QStringLiteral("DV"), QStringLiteral("TF"), QStringLiteral("RM")};
}

// `tipo` 1 asks for the lookup of one typed code and 2 for the listing filtered by a like. In
// both, :0 is what the user typed, and further parameters come from the context through
// r.Parametros, in the order of their numbers. The product search is the exception: it gives its
// listing for both kinds.
TSQLPesquisa TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF editor, int tipo,
                                                   const TContextoPesquisaNF &c)
{
    TSQLPesquisa r;
    // Another kind gives an empty statement without parameters, so the caller has to test Sql
    // before running it.
    if (tipo != 1 && tipo != 2)
        return r;
    const bool codigo = tipo == 1;
    // Both texts are built on each call and this picks one. They share r.Parametros, so the two
    // must use the same context parameters with the same numbers.
    auto sql = [&r](const QString &porCodigo, const QString &listagem, bool porCod) {
        r.Sql = porCod ? porCodigo : listagem;
    };
    switch (editor) {
    case TEditorPesquisaNF::Operacao: {
        const QStringList tipos =
            c.TiposOperacao.isEmpty() ? TiposOperacaoEntrada() : c.TiposOperacao;
        // The join supplies the inner quotes and the text around it the outer ones: CO and BO give
        // in ('CO','BO').
        const QString filtro = QStringLiteral(" and (opnftopnfcod in ('") +
                               tipos.join(QStringLiteral("','")) + QStringLiteral("')) ");
        sql(QStringLiteral("select ") + DescricaoOperacao +
                QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and (opnfcod = :0) "
                               "and (opnfnat = 'E') ") +
                filtro,
            QStringLiteral("select opnfcod,") + DescricaoOperacao +
                QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and (opnfnat = 'E') ") +
                filtro + QStringLiteral(" and (") + DescricaoOperacao +
                QStringLiteral(") like :0 order by Descrição"),
            codigo);
        break;
    }
    case TEditorPesquisaNF::Pedido: {
        // The typed code (:0) comes first: the context is bound after it.
        const QString inicio = QStringLiteral(
            "select pccod as Codigo, pccadusuparcod as Funcionario, pcsta as status, pcvltotal "
            "as total, cast(to_char(pcdtprog,'dd/mm/yyyy') as varchar(20)) as dt_prog from pc "
            "join opnf on opnfcod = pcopnfcod where ");
        // Limits both forms to orders in status 'AA' of this partner whose operation has the
        // chosen status. An order of another supplier is therefore not found even when its exact
        // code is typed.
        const QString contexto =
            QStringLiteral(" and pcsta = 'AA' and pcforparcod = :1 and opnfsta = :2 ");
        sql(inicio + QStringLiteral("pccod = :0") + contexto,
            inicio + QStringLiteral("Cast(pccod as varchar(254)) like :0") + contexto +
                QStringLiteral("order by pccod "),
            codigo);
        // The order matters: the partner is :1 and the operation status is :2.
        r.Parametros = {c.Parceiro, c.StatusOperacao};
        break;
    }
    case TEditorPesquisaNF::Parceiro:
        // The label's text decides which table is searched: forn for "Fornecedor", par for
        // "Parceiro", and cli for any other label. Changing a label on the screen therefore
        // changes the search.
        if (c.RotuloParceiro == QLatin1String("Fornecedor"))
            sql(QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                               "forparcod=parcod"),
                QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as "
                               "CNPJ,parfan as Fantasia from forn join par on cast(pardes as "
                               "varchar(254)) like :0 and forparcod = parcod order by pardes"),
                codigo);
        else if (c.RotuloParceiro == QLatin1String("Parceiro"))
            sql(QStringLiteral("select pardes from par where parcod= :0 "),
                QStringLiteral("select parcod as Código, pardes as Descrição,parcnpjcpf as "
                               "CNPJ,parfan as Fantasia from par where cast(pardes as "
                               "varchar(254)) like :0 order by pardes"),
                codigo);
        else
            sql(QStringLiteral("select pardes from cli join par on cliparcod= :0 and "
                               "cliparcod=parcod"),
                QStringLiteral("select cliparcod as Código, pardes as Descrição,parcnpjcpf as "
                               "CPF_CNPJ,parfan as Fantasia  from cli join par on cast(pardes as "
                               "varchar(254)) like :0 and cliparcod = parcod order by pardes"),
                codigo);
        break;
    case TEditorPesquisaNF::OperacaoDespesa:
        // Expense operations are limited to the types SE, CT and ST. They need a situation other
        // than 'I', while the entry operations above must have exactly 'A'.
        sql(QStringLiteral("select ") + DescricaoOperacao +
                QStringLiteral(" as Descrição from opnf where opnfcod = :0 and opnfsit <> 'I' "
                               "and (opnftopnfcod in ('SE','CT','ST'))"),
            QStringLiteral("select opnfcod,") + DescricaoOperacao +
                QStringLiteral(" as Descrição from opnf where (") + DescricaoOperacao +
                QStringLiteral(" like :0) and (opnftopnfcod in ('SE','CT','ST')) and opnfsit "
                               "<> 'I' order by Descrição"),
            codigo);
        break;
    case TEditorPesquisaNF::FornecedorDespesa:
        sql(QStringLiteral("select pardes,parfan from forn join par on forparcod= :0 and "
                           "forparcod=parcod"),
            QStringLiteral("select forparcod, pardes as Descrição,parcnpjcpf as CNPJ,parfan as "
                           "Fantasia from forn join par on cast(pardes as varchar(254)) like :0 "
                           "and forparcod = parcod order by pardes"),
            codigo);
        break;
    case TEditorPesquisaNF::Transportadora:
        // Carriers are suppliers whose fortforcod is 'TR'. The condition is in the lookup as well,
        // so typing the code of another supplier finds nothing.
        sql(QStringLiteral("select pardes from par join forn on forparcod = parcod where parcod "
                           "= :0 and fortforcod = 'TR'"),
            QStringLiteral("select parcod as Codigo, pardes as Descricao from par join forn on "
                           "forparcod = parcod where cast(pardes as varchar(254)) like :0 and "
                           "fortforcod = 'TR' order by pardes"),
            codigo);
        break;
    case TEditorPesquisaNF::TipoCobranca:
        sql(QStringLiteral("select tcdes from tc where tccod=:0"),
            QStringLiteral("select tccod,tcdes from tc where cast(tcdes as varchar(254)) like :0 "
                           "order by tcdes"),
            codigo);
        break;
    case TEditorPesquisaNF::CST:
        sql(QStringLiteral("select cstcod from cst where cstcod=:0"),
            QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM "
                           "from cst where cast(cstorigem as varchar(254)) like :0 order by "
                           "csttributacao"),
            codigo);
        break;
    case TEditorPesquisaNF::CSTPisCofins: {
        // The codes are reached through the tax regime: the company (:1) gives its regime in emp,
        // and the regime gives its codes in cstpiscofins. A company without a regime gets none.
        const QString base = QStringLiteral(
            " from cstpiscofins join regtrib on cstpiscofins_regtribcod = regtribcod join emp "
            "on empregtribcod = regtribcod where ");
        const QString contexto =
            QStringLiteral(" and empparcod = :1 and cstpiscofins_nat in ('E','A') ");
        sql(QStringLiteral("select cstpiscofins_descricao") + base +
                QStringLiteral("cstpiscofinscod=:0") + contexto,
            QStringLiteral("select cstpiscofinscod, cstpiscofins_descricao") + base +
                QStringLiteral("cstpiscofins_descricao like :0") + contexto +
                QStringLiteral("order by cstpiscofins_descricao"),
            codigo);
        r.Parametros = {c.Empresa};
        break;
    }
    case TEditorPesquisaNF::CSTIPI:
        // In the IPI table the codes below 50 are those of entries. The code is stored as text, so
        // it is cast before the comparison.
        sql(QStringLiteral("select cst_ipides AS DESCRICAO from cst_ipi where cst_ipicod=:0 and "
                           "cast(cst_ipicod as integer) < 50 "),
            QStringLiteral("select cst_ipicod as CST,cst_ipides AS DESCRICAO  from cst_ipi where "
                           "cst_ipides like :0 and cast(cst_ipicod as integer) < 50 order by "
                           "cst_ipides"),
            codigo);
        break;
    case TEditorPesquisaNF::CSOSN:
        sql(QStringLiteral("select cast(csosndes as varchar(254)) as Descricao from csosn where "
                           "csosncod=:0"),
            QStringLiteral("select csosncod as csosn,cast(csosndes as varchar(254)) AS Descricao "
                           "from csosn where csosndes like :0 order by csosncod,csosndes"),
            codigo);
        break;
    case TEditorPesquisaNF::CFOP:
        sql(QStringLiteral("select cfopcod as Código from cfop where cfopcod = :0 and "
                           "cfopnat='E' and cfoporig=:1"),
            QStringLiteral("select cfopcod as Código,cast(cfopdes as varchar(200)) as Descrição "
                           "from cfop where cast(cfopcod as varchar(254)) like :0 and "
                           "cfopnat='E' and cfoporig=:1 order by cfopcod"),
            codigo);
        r.Parametros = {c.OrigemCFOP};
        break;
    case TEditorPesquisaNF::NotaDevolvida:
        // The typed value is the invoice number (nfnum), not its internal code, so partner and
        // company are needed to narrow it down. The listing compares the number as text, because
        // like does not work on an integer.
        sql(QStringLiteral("select nfserie,nfparcod,pardes from opnf join nf on opnfnat='S' and "
                           "opnfcod=nfopnfcod and nfnum=:0 and nfparcod=:1 and nfempparcod=:2 "
                           "join par on nfparcod=parcod"),
            QStringLiteral("select nfnum,nfserie,nfparcod,pardes from opnf join nf on "
                           "opnfnat='S' and opnfcod=nfopnfcod and cast(nfnum as varchar(254)) "
                           "like :0 and nfparcod=:1 and nfempparcod=:2 join par on "
                           "nfparcod=parcod order by nfnum"),
            codigo);
        // Here the partner is :1 and the company :2, the reverse of the product search.
        r.Parametros = {c.Parceiro, c.Empresa};
        break;
    case TEditorPesquisaNF::MotivoDevolucao:
        sql(QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where tdvnf_id "
                           "=:0"),
            QStringLiteral("select tdvnf_id,tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                           "cast(tdvnf_descricao as varchar(254)) like :0 order by "
                           "tdvnf_descricao"),
            codigo);
        break;
    case TEditorPesquisaNF::RCA:
        sql(QStringLiteral("select pardes from par join rca on rcaparcod=:0 and parsit<>'I' and "
                           "rcaparcod=parcod"),
            QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on cast(pardes "
                           "as varchar(254)) like :0 and parsit<>'I' and rcaparcod=parcod order "
                           "by pardes"),
            codigo);
        break;
    case TEditorPesquisaNF::Conta:
        // The join with the group is an inner one even in the lookup that does not show it, so an
        // account without a group is not found in either form.
        sql(QStringLiteral("select conta_descricao from conta join grupo_conta on conta_gc_id = "
                           "gc_id where conta_id=:0 and conta_status<>'I' "),
            QStringLiteral("select conta_id as ID,conta_descricao as Descricao, conta_codigo as "
                           "Codigo,gc_descricao as Grupo from conta join grupo_conta on "
                           "conta_gc_id = gc_id where conta_descricao like :0 and "
                           "conta_status<>'I' order by conta_descricao"),
            codigo);
        break;
    case TEditorPesquisaNF::CentroCusto:
        // A cost centre must be active and of the level given by the context (:1); one of another
        // level is not found even by its code.
        sql(QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 and cc_ativo = "
                           "'S' and cc_nivel = :1"),
            QStringLiteral("select cc_id as Codigo,cc_descricao as Descricao from centro_custo "
                           "where cc_descricao like :0 and cc_ativo = 'S' and cc_nivel = :1 "
                           "order by cc_descricao"),
            codigo);
        r.Parametros = {c.NivelCentroCusto};
        break;
    case TEditorPesquisaNF::Produto: {
        const QString &t = c.TipoOperacao;
        // The operation type puts the search in one of three modes. TR and SR take any product of
        // the company; DC, PA, EF and RM take packagings available for sale; the remaining types
        // take what the partner supplies, in packagings available for entry.
        const bool semFornecedor = t == QLatin1String("TR") || t == QLatin1String("SR");
        const bool vendidas = t == QLatin1String("DC") || t == QLatin1String("PA") ||
                              t == QLatin1String("EF") || t == QLatin1String("RM");
        const bool doFornecedor = !semFornecedor && !vendidas;
        QString s = QStringLiteral(
            "Select procod as Código,uvecod as Embalagem,cast(prodes||' '||uvedes as "
            "varchar(254)) as Descrição, proref as ref,uveun as UN, uvemult as Mult, proncm as "
            "NCM");
        // This column comes from fpe, which is joined in this mode alone, so the same condition
        // must guard both.
        if (doFornecedor)
            s += QStringLiteral(",fpecodproforn as Cod_Fornecedor");
        s += QStringLiteral(", uvecodbar as Cod_Barras from pro join uve on uveprocod = procod "
                            "join est on estprocod = procod");
        // Only products the supplier is registered to supply in this company.
        if (doFornecedor)
            s += QStringLiteral(" join fpe on fpeprocod = procod and fpeempparcod = estempparcod");
        s += QStringLiteral(
            " join marcas on marcascod = promarcascod where Cast(prodes||' '||uvedes "
            "as varchar(254)) like :0 and estempparcod = :1");
        // :2 appears in this mode alone, and the partner is appended to the parameters under the
        // same condition. Otherwise the number of values would not match the statement.
        if (doFornecedor)
            s += QStringLiteral(" and fpeforparcod = :2 and uvedispentr = 'S'");
        else if (vendidas)
            s += QStringLiteral(" and uvedispven = 'S'");
        s += QStringLiteral(" order by Descrição");
        r.Sql = s;
        // The company is :1 in all three modes; it selects the product's stock row in est.
        r.Parametros = {c.Empresa};
        if (doFornecedor)
            r.Parametros.append(c.Parceiro);
        break;
    }
    }
    return r;
}

// Compares the state of the partner with that of the company, which is looked up in par by its
// code like any partner. The same state gives "E", another state "I", and a partner without a
// state or with "EX" gives "F".
QString TServicoEntradaNF::OrigemCFOP(int parceiro, int empresa)
{
    const QString sql =
        QStringLiteral("select munufsigla from mun join par on parcod=:0 and parmuncod=muncod");
    const QString ufParceiro = RetornaValorSQL(sql, parceiro).AsString().trimmed();
    const QString ufEmpresa = RetornaValorSQL(sql, empresa).AsString().trimmed();
    // Two empty states are not a match: without the second condition, two parties with no state
    // would give "E" instead of falling through to "F".
    if (ufParceiro == ufEmpresa && !ufParceiro.isEmpty())
        return QStringLiteral("E");
    // Looks at the partner alone. A partner in SP and a company in MG pass this test and give "I",
    // and so does a partner in SP when the company's state is empty.
    if (ufParceiro.isEmpty() || ufParceiro == QLatin1String("EX"))
        return QStringLiteral("F");
    return QStringLiteral("I");
}

// An invoice is the same when company, partner, number and series agree and its operation is an
// entry. Excluded ones do not count, so their number can be entered again; "is distinct from"
// keeps a row with a null status in the test, which "<>" would drop.
bool TServicoEntradaNF::NotaDuplicada(int empresa, int parceiro, int numero, const QString &serie)
{
    return ExisteRegistroSQL(
        QStringLiteral("select nfnum from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'E' "
                       "where nfempparcod = :0 and nfparcod = :1 and nfnum = :2 and nfserie = :3 "
                       "and nfsta is distinct from 'EX'"),
        VarArrayOf({empresa, parceiro, numero, serie}));
}

// Turns the violation of a known constraint into the message for the user. An empty result means
// the error is not one of these, and the caller has to deal with the original exception.
QString TServicoEntradaNF::MensagemRecusaGravacao(const Exception &e)
{
    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
    if (!d)
        return QString();
    // The match is by the constraint's exact name in the database. Renaming one there without
    // changing it here makes its message disappear.
    const QString restricao = d->ConstraintName();
    if (restricao == QLatin1String("nf_numero_key") ||
        restricao == QLatin1String("nf_numero_proprio_key") ||
        restricao == QLatin1String("nf_chave_acesso_key"))
        return QStringLiteral("Nota Fiscal já cadastrada.");
    if (restricao == QLatin1String("nfod_documento_key"))
        return QStringLiteral("Despesa já lançada no Sistema.");
    return QString();
}

// The column states the opposite ("nao valida"), so 'N' means that the returned invoice is to be
// validated. Any other value gives false.
bool TServicoEntradaNF::ValidaNotaDevolvidaOperacao(int opnfcod)
{
    return RetornaValorSQL(QStringLiteral("select opnfnaovalidanfentrada from opnf where "
                                          "opnfcod = :0"),
                           opnfcod)
               .AsString() == QLatin1String("N");
}

// Finds the outgoing invoice that an entry returns, by number, series, partner, company and
// operation status, and gives its code and sales representative. It raises when there is none, so
// a returned TNotaDevolvida has a code above 0.
TNotaDevolvida TServicoEntradaNF::LocalizaNotaDevolvida(const QString &statusOperacao, int numero,
                                                        const QString &serie, int parceiro,
                                                        int empresa)
{
    // The representative is joined with a left join, so an invoice without one is still found. The
    // indexes used below follow the order of the selected columns.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select nfcod, parcod, pardes from nf join opnf on opnfcod = nfopnfcod "
                       "and opnfnat = 'S' left join par on nfrcaparcod = parcod where nfnum = "
                       ":0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3 and opnfsta "
                       "= :4"),
        VarArrayOf({numero, serie, parceiro, empresa, statusOperacao}));
    TNotaDevolvida nota;
    nota.NFCod = linha[0].AsInteger();
    if (nota.NFCod <= 0) {
        // These two names are read on the failing path alone, to show the user what was searched
        // for.
        const QString nomeParceiro =
            RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), parceiro)
                .AsString();
        const QString fantasiaEmpresa =
            RetornaValorSQL(QStringLiteral("select parfan from par where parcod = :0"), empresa)
                .AsString();
        throw Exception(QStringLiteral("Não foi possível encontrar a nota de saída informada.\r\n"
                                       "Sta.Operação : ") +
                        statusOperacao + QStringLiteral("\r\nNúmero  : ") +
                        QString::number(numero) + QStringLiteral("\r\nSérie   : ") + serie +
                        QStringLiteral("\r\nParceiro: ") + QString::number(parceiro) +
                        QStringLiteral(" - ") + nomeParceiro + QStringLiteral("\r\nEmpresa : ") +
                        QString::number(empresa) + QStringLiteral(" - ") + fantasiaEmpresa);
    }
    nota.RCA = linha[1].AsInteger();
    nota.RCADes = linha[2].AsString();
    return nota;
}

// The parameters are, from :0 to :5, operation status, operation type, product, packaging, partner
// and company. Each percentage is worked out from the line's stored values: nfivl 200 with
// nfibcicms 150 gives a perc_bc of 75. The newest issue date wins, and nfdtemi must stay among the
// selected columns because PostgreSQL requires it for ordering a select distinct.
QString TServicoEntradaNF::SQLUltimaEntrada()
{
    // The last entry of a product from the partner: a line of value 0 gives 0 %, never a
    // division error.
    return QStringLiteral(
        "select distinct nfinfnum,nfivl,nfinfserie,nfinfparcod,nfinfempparcod,nfdtemi,nfiqtde, "
        "nficstcod,nficfopcod, nfialiqicms, nfivlpautaicms, coalesce(nfibcicms/nullif(nfivl,0)*"
        "100,0) as perc_bc, nfibcicms, nfipercredbcicms, coalesce(nfivlicms/nullif(nfivl,0)*100,"
        "0) as perc_vlicms, nfivlicms, nficsosncod, nfialiqcredsn, coalesce(nfivlcredicmssn/"
        "nullif(nfivl,0)*100,0) as perc_cresn, nfialiqicmsst, nfivlpautaicmsst, coalesce("
        "nfibcicmsst/nullif(nfivl,0)*100,0) as perc_bc_st, nfibcicmsst, nfipercredbcicmsst, "
        "coalesce(nfivlicmsst/nullif(nfivl,0)*100,0) as perc_vlicms_st, nfivlicmsst, "
        "nficstipicod, nfialiqipi, nfivlpautaipi, coalesce(nfivlipi/nullif(nfivl,0)*100,0) as "
        "perc_vlipi, nficstpiscofinscod, nfialiqpis, nfivlpautapis, coalesce(nfivlpis/nullif("
        "nfivl,0)*100,0) as perc_vlpis, nfialiqcofins, nfivlpautacofins, coalesce(nfivlcofins/"
        "nullif(nfivl,0)*100,0) as perc_vlcofins, coalesce(nfivlisento/nullif(nfivl,0)*100,0) as "
        "perc_isento, nfivlisento, coalesce(nfivlseguro/nullif(nfivl,0)*100,0) as perc_seguro, "
        "nfivlseguro, coalesce(nfivloutros/nullif(nfivl,0)*100,0) as perc_outros, nfivloutros, "
        "coalesce(nfivloutrasdesp/nullif(nfivl,0)*100,0) as perc_outrasdesp, nfivloutrasdesp "
        "from nf join nfi on nfinfcod = nfcod join opnf on nfopnfcod = opnfcod and opnfnat = 'E' "
        "and nfsta <> 'EX' and opnfcv = 'S' where opnfsta = :0 and opnftopnfcod =:1 and "
        "nfiprocod =:2 and nfiuvecod = :3 and nfparcod =:4 and nfempparcod =:5 order by nfdtemi "
        "desc limit 1");
}

// Lists the entries that are not excluded and whose number matches :0. PostgreSQL's
// current_setting() raises an error for a setting that was not defined, so orvalek.empresa must be
// set on the connection before this runs.
QString TServicoEntradaNF::SQLPesquisaEntradas()
{
    // The company is the session's, read by the server: nothing but the typed number is sent.
    return QStringLiteral(
        "select nfcod,nfnum,nfserie,nfparcod,parcnpjcpf as CNPJ, pardes as Razao,nfcadhorario,"
        "nfvl,nfcadusuparcod from nf join par on cast(nfnum as varchar(254)) like :0 and "
        "nfempparcod = current_setting('orvalek.empresa')::integer and parcod = nfparcod join "
        "opnf on opnfcod=nfopnfcod and opnfnat='E' and nfsta <> 'EX' order by nfnum");
}

// Takes the account and cost centre from the payables (cpr) of the entry. The joins are inner
// ones, so a payable counts only when it has both.
TContaCentroCusto TServicoEntradaNF::ContaCentroCustoEntrada(int nfcod)
{
    const Variant l = RetornaValorSQL(
        QStringLiteral("select distinct cpr_conta_id,conta_descricao,cpr_cc_id,cc_descricao from "
                       "nf join cpr on cprnfcod = nfcod join conta on conta_id = cpr_conta_id "
                       "join centro_custo on cc_id = cpr_cc_id where nfcod = :0"),
        nfcod);
    TContaCentroCusto r;
    // Without such a payable the result keeps its initial values, account and cost centre alike.
    if (l[0].AsInteger() > 0) {
        r.Conta = {l[0].AsInteger(), l[1].AsString()};
        r.CentroCusto = {l[2].AsInteger(), l[3].AsString()};
    }
    return r;
}

// The defaults registered on the operation itself. They are read by two statements so that one can
// be present without the other: a single inner join would lose the cost centre of an operation
// that has no account.
TContaCentroCusto TServicoEntradaNF::ContaCentroCustoOperacao(int opnfcod)
{
    TContaCentroCusto r;
    const Variant cc = RetornaValorSQL(
        QStringLiteral("select distinct cc_id,cc_descricao from opnf join centro_custo on "
                       "opnf_cc_id = cc_id where opnfcod = :0"),
        opnfcod);
    r.CentroCusto = {cc[0].AsInteger(), cc[1].AsString()};
    const Variant conta = RetornaValorSQL(
        QStringLiteral("select distinct conta_id,conta_descricao from opnf join conta on "
                       "opnf_conta_id = conta_id where opnfcod = :0"),
        opnfcod);
    r.Conta = {conta[0].AsInteger(), conta[1].AsString()};
    return r;
}

// A null flag is read as 'S', so an operation moves stock only when opnf_nao_mov_est is explicitly
// 'N'.
bool TServicoEntradaNF::OperacaoNaoMovimentaEstoque(int opnfcod)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(opnf_nao_mov_est,'S') from opnf where "
                                          "opnfcod = :0"),
                           opnfcod)
               .AsString() != QLatin1String("N");
}

// The status for a new installment: 'P' when the company's configuration has
// confusaautorizacaocpag as 'S', otherwise 'E'.
QString TServicoEntradaNF::StatusParcelaNova(int empresa)
{
    const bool autorizacao =
        RetornaValorSQL(QStringLiteral("select confusaautorizacaocpag from conf where "
                                       "confempparcod = :0"),
                        empresa)
            .AsString() == QLatin1String("S");
    return autorizacao ? QStringLiteral("P") : QStringLiteral("E");
}

// Decides whether the user may exclude the entry and tells the caller which case it is. The order
// of the tests is the rule: an excluded entry is refused to everybody, one in "NA" is open to
// everybody, and any other status depends on the user's function.
TExclusaoNF TServicoEntradaNF::VerificaStatusExclusao(int nfcod, int usuario)
{
    const QString status =
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod =:0 "), nfcod).AsString();
    if (status == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
    if (status == QLatin1String("NA"))
        return TExclusaoNF::NaoAtualizada;
    // `usuario` is looked up as an employee. The function is read this late because an entry in
    // "NA" does not need it.
    const int funcao =
        RetornaValorSQL(QStringLiteral("select funfunccod from fun where funparcod=:0"), usuario)
            .AsInteger();
    // With status "SA", a user of function 16 gets Atualizada, while one of function 5 gets the
    // exception.
    if (funcao != 1 && funcao != 16)
        throw Exception(QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
    return TExclusaoNF::Atualizada;
}

// Refuses the exclusion when the stock that the entry brought in is no longer available. It raises
// at the first short item, in the order of the invoice, and returns silently when each line is
// covered.
void TServicoEntradaNF::VerificaEstoqueParaExclusao(int nfcod, int empresa,
                                                    const RegistroOpnf &opnf)
{
    // For operations with a status other than G or GC the stock is not looked at.
    if (opnf.Status != QLatin1String("G") && opnf.Status != QLatin1String("GC"))
        return;
    // The operation chooses which availability is compared. The expression goes into a subselect
    // on est, so it can use just the columns of the product's stock row in this company.
    const QString expressao = opnf.EstoquePendente == QLatin1String("S")
                                  ? ExprQtdeDisponivelSemPendente()
                                  : ExprQtdeDisponivel();
    std::unique_ptr<TQuery> itens = AbreConsultaSQL(
        QStringLiteral("select nfiprocod, prodes, nfiqtde * coalesce(nfiuvemult, 1) as qtde, (") +
            QStringLiteral("select ") + expressao +
            QStringLiteral(" from est where estprocod = nfiprocod and estempparcod = :0) as disp "
                           "from nfi join pro on procod = nfiprocod where nfinfcod = :1 order by "
                           "nfiseq"),
        VarArrayOf({empresa, nfcod}));
    for (; !itens->Eof(); itens->Next()) {
        TDataSet &q = *itens;
        const double qtde = Valor(q, "qtde");
        const double disponivel = Valor(q, "disp");
        // Both sides are in stock units: 3 boxes with a multiplier of 12 are 36, refused when 30
        // are available and accepted when exactly 36 are. A null multiplier counts as 1.
        if (qtde > disponivel)
            throw Exception(
                QStringLiteral(" O produto: ") +
                q.FieldByName(QStringLiteral("nfiprocod")).AsString() + QStringLiteral(" - ") +
                q.FieldByName(QStringLiteral("prodes")).AsString() +
                QStringLiteral(" não possui quantidade disponível compatível com a quantidade do "
                               "item na nota fiscal.\r\n Qtde. a ser excluída: ") +
                FloatToStr(qtde) + QStringLiteral("\r\n Qtde. disponível em estoque: ") +
                FloatToStr(disponivel) +
                QStringLiteral("\r\n Isso ocorreu provavelmente porque a quantidade de estoque "
                               "liberada nessa nota está sendo utilizada em algum pedido de "
                               "venda ou ordem de produção.\r\n Verifique quais desses estão "
                               "reservando a mercadoria e tente novamente."));
    }
}

// Any freight document number above 0 leads to the exception. The query does not decide anything;
// it supplies the number and supplier shown in the message.
void TServicoEntradaNF::VerificaConhecimentoFrete(int conhecimento, int empresa)
{
    if (conhecimento <= 0)
        return;
    const QString descricao =
        RetornaValorSQL(
            QStringLiteral("select cast(cfrete_conhecimento||' - '||pardes as varchar(254)) from "
                           "cfrete join par on cfrete_fornecedor_cod = parcod where cfrete_id = "
                           ":0 and cfrete_empparcod = :1 "),
            VarArrayOf({conhecimento, empresa}))
            .AsString();
    throw Exception(QStringLiteral("Essa nota já está presente em um Conhecimento de frete. "
                                   "\r\nConhecimento: ") +
                    descricao);
}

// Adds up the items, installments and expenses from the datasets, so rows not yet saved count too.
// Each dataset returns to the row it was on, and a null or closed one adds nothing.
TTotaisEntradaNF TServicoEntradaNF::SomaTotais(TDataSet *itens, TDataSet *parcelas,
                                               TDataSet *despesas, double valorNota)
{
    TTotaisEntradaNF t;
    PercorreDataSet(itens, [&t](TDataSet &q) {
        t.BCICMS += Valor(q, "nfibcicms");
        t.VLICMS += Valor(q, "nfivlicms");
        t.BCICMSST += Valor(q, "nfibcicmsst");
        t.VLICMSST += Valor(q, "nfivlicmsst");
        t.Frete += Valor(q, "nfivlfrete");
        t.Seguro += Valor(q, "nfivlseguro");
        t.Desconto += Valor(q, "nfivldesc");
        t.Isento += Valor(q, "nfivlisento");
        t.IPI += Valor(q, "nfivlipi");
        t.VlProdutos += Valor(q, "nfivl");
        t.DespNaoRateadas += Valor(q, "nfivldespnrat");
    });
    // Tells "no installments yet" apart from installments that add up to 0, which the sum alone
    // cannot do.
    bool temParcela = false;
    PercorreDataSet(parcelas, [&](TDataSet &q) {
        t.Parcelas += Valor(q, "cprpgv");
        temParcela = true;
    });
    // An invoice of 1000 with three installments of 300 gives 100, and the result is negative when
    // the installments exceed the invoice. With no installments the difference keeps its initial
    // value instead of showing the whole invoice as missing.
    if (temParcela)
        t.DifTotalNF = valorNota - t.Parcelas;
    PercorreDataSet(despesas, [&t](TDataSet &q) { t.OutrosDocumentos += Valor(q, "nfodvc"); });
    return t;
}

// Returns product description, packaging description and reference, in that order, and queries
// once per pair of product and packaging. A later change in the database is not seen until
// Limpa().
QStringList TCacheDescricoesNF::Item(int produto, int embalagem)
{
    const QPair<int, int> chave(produto, embalagem);
    auto it = itens_.constFind(chave);
    if (it != itens_.constEnd())
        return *it;
    // The packaging is a subselect rather than a join, so an unknown packaging still leaves the
    // product's description and reference.
    const Variant l = RetornaValorSQL(
        QStringLiteral("select prodes, (select uvedes from uve where uvecod = :0), proref from "
                       "pro where procod = :1"),
        VarArrayOf({embalagem, produto}));
    const QStringList r{l[0].AsString(), l[1].AsString(), l[2].AsString()};
    // Stored whatever the query gave, so a pair without descriptions is not queried again on each
    // repaint or row.
    itens_.insert(chave, r);
    return r;
}

// Lets a caller that already has the texts spare the query, replacing what was stored for the
// pair. `descricoes` must follow the order of Item(), which hands it back unchanged.
void TCacheDescricoesNF::DefineItem(int produto, int embalagem, const QStringList &descricoes)
{
    itens_.insert(QPair<int, int>(produto, embalagem), descricoes);
}

// The three descriptions are kept apart, each by its own code, so expenses that share an operation
// or a supplier reuse them in any combination.
QStringList TCacheDescricoesNF::Despesa(int operacao, int fornecedor, int tipoCobranca)
{
    const bool falta = !operacoes_.contains(operacao) || !fornecedores_.contains(fornecedor) ||
                       !cobrancas_.contains(tipoCobranca);
    // One missing description is enough to read the three again in a single statement: with
    // operation 5 and supplier 9 known but charge type 3 new, all are refreshed. Separate
    // subselects keep an unknown code from emptying the other two.
    if (falta) {
        const Variant l = RetornaValorSQL(
            QStringLiteral("select (select opnfdes from opnf where opnfcod = :0), (select pardes "
                           "from par where parcod = :1), (select tcdes from tc where tccod = "
                           ":2)"),
            VarArrayOf({operacao, fornecedor, tipoCobranca}));
        operacoes_.insert(operacao, l[0].AsString());
        fornecedores_.insert(fornecedor, l[1].AsString());
        cobrancas_.insert(tipoCobranca, l[2].AsString());
    }
    return {operacoes_.value(operacao), fornecedores_.value(fornecedor),
            cobrancas_.value(tipoCobranca)};
}

// Clears the four maps together, so the next lookups read current descriptions.
void TCacheDescricoesNF::Limpa()
{
    itens_.clear();
    operacoes_.clear();
    fornecedores_.clear();
    cobrancas_.clear();
}

// Defined here, where PoliticaCusto.h is included, because destroying the held policy requires the
// complete TPoliticaCusto.
TCustoPrevistoNF::TCustoPrevistoNF() = default;
TCustoPrevistoNF::~TCustoPrevistoNF() = default;

// Gives the expected cost per unit of the current row of `dsNFI`. The policy is kept between calls
// and rebuilt when product or partner changes, while the row's values are loaded afresh each time,
// so edits to the item show in the result.
Variant TCustoPrevistoNF::Custo(TDataSource *dsNFI, int parceiro, bool usaCreditoPisCofins)
{
    TDataSet &q = *dsNFI->DataSet();
    const double qtde = Valor(q, "nfiqtde");
    // Without a positive quantity there is nothing to divide by, and Null tells the caller that
    // there is no cost, as opposed to a cost of 0. Written as a negation, the test also catches a
    // quantity that is not a number.
    if (!(qtde > 0))
        return Variant::Null();
    const int produto = q.FieldByName(QStringLiteral("nfiprocod")).AsInteger();
    if (!politica_ || produto_ != produto || parceiro_ != parceiro) {
        // The rates already loaded are used only when they belong to this supplier and include
        // this product; otherwise the policy is built from the product and partner codes alone.
        politica_ = taxas_ && taxas_->CodFornecedor() == parceiro && taxas_->Contem(produto)
                        ? std::make_unique<TPoliticaCusto>(produto, parceiro, *taxas_)
                        : std::make_unique<TPoliticaCusto>(produto, parceiro);
        // The key is recorded after the construction. If that raises, the previous policy stays in
        // place together with the key it belongs to.
        produto_ = produto;
        parceiro_ = parceiro;
        ++criadas_;
    }
    CarregaCustoDosDataSets(*politica_, dsNFI);
    // Set on each call, since the kept policy may have been used with another choice, and before
    // CustoCompra() is asked for.
    politica_->SetAproveitaCredPisCofins(usaCreditoPisCofins);
    // The purchase cost is for the whole line: 240 for a quantity of 12 gives 20 per unit.
    return Variant(politica_->CustoCompra() / qtde);
}
