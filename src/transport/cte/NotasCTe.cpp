/*
 * Computes a CT-e's tax data, builds the statement that finds invoices for it and writes the whole
 * document in one transaction. AplicaTributacaoCTe copies the tax group's rates into the row and
 * AplicaICMSCTe calculates from those same fields, so the first has to run before the second.
 * GravaCTe ties the writing together: lock and check, row, instalments, XML row and invoices, with
 * the pending changes marked as stored after the commit. Refusals are raised as exceptions, which
 * is what stops a save halfway.
 */
#include "transport/cte/NotasCTe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "products/GravacaoPreco.h"
#include "stock/ParcelamentoPlano.h"
#include "transport/cte/DMCTe.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString UfDe(const QString &sql, int parcod)
{
    return RetornaValorSQL(sql, Variant(parcod)).AsString().trimmed();
}

} // namespace

TTributacaoCTe TributacaoCTe(int opnfcod, int cliente)
{
    const QString ufEmpresa = UfDe(QStringLiteral("select munufsigla from mun join par on "
                                                  "parmuncod = muncod and parcod = :0"),
                                   Sessao.CodigoEmpresa);
    const QString ufCliente = UfDe(QStringLiteral("select munufsigla from mun join cli on "
                                                  "climuncodent = muncod and cliparcod = :0"),
                                   cliente);
    // Decides which of the operation's two groups applies, so both states have to be read first:
    // SP and SP takes opnfgtcode, SP and PR takes opnfgtcodi.
    const bool estadual = ufEmpresa == ufCliente;
    const int grupo =
        RetornaValorSQL(estadual ? QStringLiteral("select opnfgtcode from opnf where opnfcod = :0")
                                 : QStringLiteral("select opnfgtcodi from opnf where opnfcod = :0"),
                        Variant(opnfcod))
            .AsInteger();
    if (grupo < 1)
        throw Exception(QStringLiteral("Essa Operação não possui Grupo de Tributação ") +
                        (estadual ? QStringLiteral("Estadual") : QStringLiteral("InterEstadual")) +
                        QStringLiteral(" configurado."));
    auto gt = AbreConsultaSQL(QStringLiteral("select gtdes, gtcst, gtcfopcod, gtaliqicms, "
                                             "gtpercredbc from gt where gtcod = :0"),
                              Variant(grupo));
    TTributacaoCTe t;
    t.Grupo = gt->Fields(0).AsString();
    // The CST is text: "00" is a CST like any other, only a missing one is refused.
    const QString cst = gt->Fields(1).AsString().trimmed();
    bool numero = false;
    // The conversion reports through numero, because a failed one also yields 0, which is a valid
    // CST here. So "060" becomes 60, while an empty text is refused.
    t.CST = cst.toInt(&numero);
    if (!numero || t.CST < 0)
        throw Exception(QStringLiteral("O Grupo de Tributação ") + t.Grupo +
                        QStringLiteral(" não possui CST."));
    t.CFOP = gt->Fields(2).AsInteger();
    if (t.CFOP <= 0)
        throw Exception(QStringLiteral("O Grupo de Tributação ") + t.Grupo +
                        QStringLiteral(" não possui CFOP."));
    t.AliqICMS = gt->Fields(3).AsFloat();
    t.PercRedBC = gt->Fields(4).AsFloat();
    return t;
}

TICMSCTe CalculaICMSCTe(double valorServico, double percRedBC, double aliq)
{
    TICMSCTe r;
    r.Base = valorServico;
    // The percentage is the part that stays taxed, not the part taken off, and 0 means no
    // reduction. For a value of 1000.00 at 12 %, 80 gives 800.00 taxed and 96.00 of ICMS, while 0
    // gives 120.00; Base remains 1000.00 in both cases.
    const double tributado = percRedBC > 0 ? percRedBC / 100.0 * r.Base : r.Base;
    // Stored as the document writes it: in cents.
    r.Valor = std::round(aliq / 100.0 * tributado * 100.0) / 100.0;
    return r;
}

TSelecaoNotasCTe SelecaoNotasCTe(const TFiltroNotasCTe &f)
{
    TSelecaoNotasCTe s;
    QList<Variant> &p = s.Parametros;
    // Stores a value and returns its placeholder, the first being :0, so text and list stay in
    // step as long as the values go in through here.
    auto param = [&p](const Variant &v) {
        p.append(v);
        return QStringLiteral(":") + QString::number(p.size() - 1);
    };
    const bool gerencial = f.StatusOperacao.trimmed() == QLatin1String("G");
    // Numbered in the order they appear in the text, one after another.
    const QString pAnexadas = param(Variant(ListaInteiros(f.Anexadas)));
    const QString pCliente = param(Variant(f.Cliente));
    const QString pEmpresa = param(Variant(Sessao.CodigoEmpresa));
    const QString pCTe = param(Variant(f.CTe));
    // The invoices already listed are not filtered out, only flagged in jaSelecionada. The left
    // join keeps invoices without an nfe row, which the "G" branch accepts and the other branch
    // drops by asking for a protocol. "is distinct from" keeps invoices whose status is null, and
    // one tied to an "EX" CT-e counts as free again.
    QString sql =
        QStringLiteral(
            "select nfcod, nf.nfnum, nf.nfserie, nfdtemi, nf.nfparcod, pardes, nf.nfempparcod, "
            "nfvl, nfe_infprot_nprot, nfechave, cast('' as varchar(1)) as \"check\", "
            "case when nfcod = any(cast(%1 as integer[])) then 'S' else 'N' end as "
            "jaSelecionada from nf join opnf on opnfcod = nfopnfcod join par on "
            "parcod = nf.nfparcod and parcod = %2 left join nfe on nfenfcod = nfcod "
            "where nf.nfempparcod = %3 and opnfnat = 'S' and nftipoemissao = 'P' and "
            "nfsta is distinct from 'EX' and (nfctecod is null or nfctecod = %4 or "
            "exists (select 1 from cte where ctecod = nfctecod and ctesta = 'EX'))")
            .arg(pAnexadas, pCliente, pEmpresa, pCTe);
    if (gerencial)
        sql += QStringLiteral(" and opnfsta = 'G'");
    else
        sql += QStringLiteral(" and opnfsta in ('GC', 'C') and coalesce(trim(nfe_infprot_nprot), "
                              "'') <> '' and coalesce(trim(nfe_infinut_nprot), '') = '' and "
                              "coalesce(trim(nfe_infdeneg_nprot), '') = ''");
    if (!f.QualquerData) {
        static const char *const colunas[] = {"nfdtemi", "nfcadhorario", "nfdtsai"};
        // A column name cannot be a bound parameter, so it comes from the fixed list; an index out
        // of range is brought to the nearest end, so 5 reads nfdtsai.
        const QString coluna = QString::fromLatin1(colunas[std::clamp(f.ColunaData, 0, 2)]);
        const QString pDe = param(Variant(f.De));
        const QString pAte = param(Variant(f.Ate));
        // The cast drops the time of day, so an entry at 15:00 on the last day still falls within
        // the range; both ends are included.
        sql += QStringLiteral(" and cast(%1 as date) between %2 and %3").arg(coluna, pDe, pAte);
    }
    // Zero or less leaves that end open. The placeholder number depends on the filters before it:
    // NumeroDe is :6 after a date range and :4 without one.
    if (f.NumeroDe > 0)
        sql += QStringLiteral(" and nf.nfnum >= ") + param(Variant(f.NumeroDe));
    if (f.NumeroAte > 0)
        sql += QStringLiteral(" and nf.nfnum <= ") + param(Variant(f.NumeroAte));
    const QString carregamento = f.Carregamento.trimmed();
    if (!carregamento.isEmpty()) {
        bool numero = false;
        const int car = carregamento.toInt(&numero);
        if (!numero)
            throw Exception(QStringLiteral("Carregamento inválido: ") + carregamento);
        sql += QStringLiteral(" and nfcarcod = ") + param(Variant(car));
    }
    sql += QStringLiteral(" order by nf.nfnum, nfcod");
    s.Sql = sql;
    return s;
}

void TravaCTeParaGravar(int ctecod)
{
    if (ctecod <= 0)
        return;
    // Locked first (a CT-e not stored yet has nothing to lock); read in a statement of its
    // own, which sees what another station committed while this one waited for the lock.
    if (!ExisteRegistroSQL(QStringLiteral("select ctecod from cte where ctecod = :0 for update"),
                           Variant(ctecod)))
        return;
    // The left join lets a CT-e without a ctexml row pass as having no protocol.
    const bool livre = ExisteRegistroSQL(
        QStringLiteral("select 1 from cte left join ctexml on ctexmlctecod = ctecod where ctecod "
                       "= :0 and ctesta = 'AA' and coalesce(trim(ctexml_infprot_nprot), '') = "
                       "''"),
        Variant(ctecod));
    if (!livre)
        throw Exception(QStringLiteral("Este CT-e não pode mais ser alterado."));
}

// Take CT-e 10 holding invoices 1 and 2, saved with the list 2, 3: rows 1, 2 and 3 are locked, 1
// is freed, 3 is attached and 2 is not written, as it already points to 10. Locking the invoices
// to be freed as well keeps another save from changing them in between.
void VinculaNotasCTe(int ctecod, const QList<int> &notas)
{
    QList<int> ordenadas = notas;
    std::sort(ordenadas.begin(), ordenadas.end());
    ordenadas.erase(std::unique(ordenadas.begin(), ordenadas.end()), ordenadas.end());
    const Variant lista = Variant(ListaInteiros(ordenadas));
    // The locks first; the check in a statement of its own, which sees what another station
    // committed while this one waited for them.
    ExecutaSQL(QStringLiteral("select count(*) from (select 1 from nf where nfcod = any(cast(:0 "
                              "as integer[])) or nfctecod = :1 order by nfcod for update) t"),
               VarArrayOf({lista, Variant(ctecod)}));
    // An invoice with no CT-e falls out at the join, and one held by an "EX" CT-e may be taken
    // over. The conflicting numbers are all collected, so that the message names them at once.
    auto outras = AbreConsultaSQL(
        QStringLiteral("select nfnum from nf join cte on ctecod = nfctecod where nfcod = "
                       "any(cast(:0 as integer[])) and nfctecod <> :1 and ctesta is distinct "
                       "from 'EX' order by nfnum"),
        VarArrayOf({lista, Variant(ctecod)}));
    QStringList numeros;
    for (; !outras->Eof(); outras->Next())
        numeros << outras->Fields(0).AsString();
    if (!numeros.isEmpty())
        throw Exception(QStringLiteral("Nota(s) já vinculada(s) a outro CT-e: ") +
                        numeros.join(QStringLiteral(", ")));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = null where nfctecod = :0 and not nfcod "
                              "= any(cast(:1 as integer[]))"),
               VarArrayOf({Variant(ctecod), lista}));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = any(cast(:1 as "
                              "integer[])) and nfctecod is distinct from :0"),
               VarArrayOf({Variant(ctecod), lista}));
}

void ConfereParcelasCTe(double valorCTe, double somaParcelas)
{
    // Comparing the formatted texts compares at cents, so the tiny remainders of adding doubles do
    // not count: 33.33, 33.33 and 33.34 match a value of 100.00, while a sum of 99.99 does not.
    const QString valor = FormatFloat(QStringLiteral("#,##0.00"), valorCTe);
    const QString soma = FormatFloat(QStringLiteral("#,##0.00"), somaParcelas);
    if (valor != soma)
        throw Exception(QStringLiteral("O valor do Conhecimento difere do somatório das parcelas "
                                       "lançadas nas condições de pagamento\r\nValor do "
                                       "Conhecimento: ") +
                        valor + QStringLiteral("\r\nValor das Parcelas: ") + soma);
}

void GravaCTe(TDMCTe &dm, const QList<int> &notas, bool geraTitulos)
{
    TQuery &cte = *dm.QCTe;
    TQuery &parcelas = *dm.QCTePlpg;
    TQuery &xml = *dm.QCTeXML;
    const int ctecod = cte.FieldByName(QStringLiteral("ctecod")).AsInteger();
    TEscopoTransacao transacao;
    // Comes before the first write, because a later statement in the same transaction would see
    // the status this save has just written instead of the stored one.
    TravaCTeParaGravar(ctecod);
    cte.ApplyUpdates();
    if (geraTitulos) {
        if (parcelas.State() == dsEdit || parcelas.State() == dsInsert)
            parcelas.Post();
        // Instalments entered before they had a CT-e code are given it now; those that already
        // carry one are left alone.
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            TField &codigo = parcelas.FieldByName(QStringLiteral("cteplpgctecod"));
            if (codigo.AsInteger() <= 0) {
                parcelas.Edit();
                codigo.SetAsInteger(ctecod);
                parcelas.Post();
            }
        }
        parcelas.ApplyUpdates();
    } else {
        parcelas.CancelUpdates();
    }
    if (xml.IsEmpty())
        xml.Append();
    else
        xml.Edit();
    xml.FieldByName(QStringLiteral("ctexmlctecod")).SetAsInteger(ctecod);
    xml.Post();
    xml.ApplyUpdates();
    VinculaNotasCTe(ctecod, notas);
    transacao.Confirmar();
    // Only after the commit: marking the changes as stored earlier would lose them for a second
    // attempt if the transaction were rolled back.
    cte.CommitUpdates();
    parcelas.CommitUpdates();
    xml.CommitUpdates();
}

bool GeraParcelasPlanoCTe(TQuery &parcelas, int plano, int cobranca, double valor)
{
    if (!parcelas.IsEmpty() || valor <= 0)
        return false;
    // The plan and the description are obtained before the first row is added, so a failure in
    // either leaves the instalments untouched.
    const TParcelamentoPlano plan(plano, valor);
    const QString descricao =
        RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod = :0"), Variant(cobranca))
            .AsString();
    try {
        // The loop does not set the CT-e's code; GravaCTe fills in cteplpgctecod at the save.
        for (const auto &p : plan.Parcelas) {
            parcelas.Append();
            parcelas.FieldByName(QStringLiteral("cteplpgparc")).SetAsInteger(p->Numero);
            parcelas.FieldByName(QStringLiteral("cteplpgtccod")).SetAsInteger(cobranca);
            parcelas.FieldByName(QStringLiteral("tcdes")).SetAsString(descricao);
            parcelas.FieldByName(QStringLiteral("cteplpgv")).SetAsFloat(p->Valor);
            parcelas.FieldByName(QStringLiteral("cteplpgdtvenc")).SetAsDateTime(p->Vencimento);
            parcelas.Post();
        }
    } catch (...) {
        // None of the plan's instalments stays: the rows are read again as stored.
        if (parcelas.State() == dsInsert)
            parcelas.Cancel();
        parcelas.CancelUpdates();
        throw;
    }
    return true;
}

void AplicaTributacaoCTe(TQuery &cte)
{
    const TTributacaoCTe t =
        TributacaoCTe(cte.FieldByName(QStringLiteral("cteopnfcod")).AsInteger(),
                      cte.FieldByName(QStringLiteral("ctedestparcod")).AsInteger());
    cte.FieldByName(QStringLiteral("ctecstcod")).SetAsInteger(t.CST);
    cte.FieldByName(QStringLiteral("ctecfopcod")).SetAsInteger(t.CFOP);
    cte.FieldByName(QStringLiteral("ctealiqicms")).SetAsFloat(t.AliqICMS);
    cte.FieldByName(QStringLiteral("ctepercredbcicms")).SetAsFloat(t.PercRedBC);
}

void AplicaICMSCTe(TQuery &cte)
{
    // All three inputs come from the row, so this needs calling again after a change of the value,
    // the rate or the reduction.
    const TICMSCTe icms =
        CalculaICMSCTe(cte.FieldByName(QStringLiteral("ctevl")).AsFloat(),
                       cte.FieldByName(QStringLiteral("ctepercredbcicms")).AsFloat(),
                       cte.FieldByName(QStringLiteral("ctealiqicms")).AsFloat());
    cte.FieldByName(QStringLiteral("ctebcicms")).SetAsFloat(icms.Base);
    cte.FieldByName(QStringLiteral("ctevlicms")).SetAsFloat(icms.Valor);
}
