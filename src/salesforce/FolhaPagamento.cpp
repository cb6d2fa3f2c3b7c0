/*
 * Holds the payroll rules and storage shared by the screens: month names and dates, net pay,
 * saving, deleting, listing employees and totalling. Months 13 and 14 are extra payrolls that
 * borrow the calendar of November and December, so every date goes through the same conversion.
 * Saving runs in one transaction that writes the header, removes the old items and lets a callback
 * insert the new ones. Both changing and deleting a payroll first lock its row and refuse one
 * already generated. The employee list uses one query for new and saved payrolls alike, saved
 * values taking precedence over the employee's defaults.
 */
#include "salesforce/FolhaPagamento.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

#include <cmath>
#include <memory>

// Months 13 and 14 become 11 and 12; 1 to 12 pass unchanged. Without this QDate would get an
// invalid month and return an invalid date.
int MesCalendarioFolha(int mes)
{
    return mes > 12 ? mes - 2 : mes;
}

// The two extra payrolls are named here because they are not calendar months; the rest go to
// TMesUtil.
QString NomeMesFolha(int mes)
{
    if (mes == 13)
        return QStringLiteral("13º Novembro");
    if (mes == 14)
        return QStringLiteral("13º Dezembro");
    return TMesUtil::NomeMes(mes);
}

// Uses the payroll's month, not the calendar one, so month 13 of 2024 reads "13º Novembro de 2024"
// and stays distinct from November's own payroll.
QString DescricaoFolha(int mes, int ano)
{
    return NomeMesFolha(mes) + QStringLiteral(" de ") + QString::number(ano);
}

QDate PrimeiroDiaMesFolha(int mes, int ano)
{
    return QDate(ano, MesCalendarioFolha(mes), 1);
}

// Steps to the first of the next month and back one day, which copes with month lengths and leap
// years. Month 13 of 2024 goes from 1 November to 1 December to 30 November.
QDate UltimoDiaMesFolha(int mes, int ano)
{
    return PrimeiroDiaMesFolha(mes, ano).addMonths(1).addDays(-1);
}

// Finds the fourth day accepted by DiaUtil after the first of the following month. The date moves
// before it is tested, so the first itself never counts: when the 2nd to the 5th are all accepted,
// the due date is the 5th.
QDate VencimentoFolha(int mes, int ano)
{
    QDate dia = PrimeiroDiaMesFolha(mes, ano).addMonths(1);
    for (int contados = 0; contados < 4;) {
        dia = dia.addDays(1);
        // A refused day moves the date on without being counted, so weekends or holidays push the
        // due date later.
        if (DiaUtil(true, dia))
            ++contados;
    }
    return dia;
}

namespace {

// Money read with four decimals, as whole ten-thousandths (exact for what the columns keep).
qint64 DezMilesimos(double valor)
{
    // Rounding to the nearest integer removes the binary error of a double: 1234.5678 becomes
    // 12345678 even if the product falls slightly short of it.
    return std::llround(valor * 10000.0);
}

} // namespace

// Each amount is converted before the sum, so the arithmetic is exact. 1000 + 200 + 50 - 100 - 300
// is held as 8500000, that is 850.00. The result may be negative when deductions and advances
// exceed the earnings.
TPoliticaFolhaPagamento::TPoliticaFolhaPagamento(double salario, double adicional,
                                                 double ajudaCusto, double desconto,
                                                 double adiantamento)
    : liquido_(DezMilesimos(salario) + DezMilesimos(adicional) + DezMilesimos(ajudaCusto) -
               DezMilesimos(desconto) - DezMilesimos(adiantamento))
{
}

double TPoliticaFolhaPagamento::SalarioLiquido() const
{
    return static_cast<double>(liquido_) / 10000.0;
}

// Net pay rounded to cents, halves away from zero. 850.1250 is held as 8501250; adding 50 and
// dividing by 100 gives 85013, so 850.13.
double TPoliticaFolhaPagamento::SalarioLiquidoTitulo() const
{
    // The sign is set aside because integer division truncates towards zero: adding 50 to a
    // negative amount would round it the wrong way. -850.1250 gives -850.13, mirroring the
    // positive case.
    const qint64 absoluto = liquido_ < 0 ? -liquido_ : liquido_;
    const qint64 centavos = (absoluto + 50) / 100;
    return static_cast<double>(liquido_ < 0 ? -centavos : centavos) / 100.0;
}

namespace {

const QString MensagemMesRepetido = QStringLiteral("Já existe uma Folha para esse mês/ano");

// Refuses a payroll that is not an open one of this screen; locks its row.
void TravaFolhaAberta(int codigo, const QString &tipo, const QString &recusaGerada)
{
    // "for update" holds the row until the transaction ends, so the status cannot change between
    // this check and the caller's write. It must therefore be called inside a transaction.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select folhasta, folhatipo from folha where folhacod = :0 for update"),
        Variant(codigo));
    // An empty type skips the type check, as deletion does. A payroll of another type is reported
    // as not found.
    if (q->IsEmpty() ||
        (!tipo.isEmpty() && q->FieldByName(QStringLiteral("folhatipo")).AsString() != tipo))
        throw Exception(QStringLiteral("Folha de Pagamento não encontrada."));
    if (q->FieldByName(QStringLiteral("folhasta")).AsString() == QLatin1String("G"))
        throw Exception(recusaGerada);
}

} // namespace

namespace {

// For optional references, where 0 means none chosen and must be stored as NULL.
Variant CodigoOuNulo(int codigo)
{
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

} // namespace

// Inserts the header when its code is not above zero, otherwise updates it, then replaces all the
// items through the callback. Returns the code and also stores it in the header.
int GravarCabecalhoFolha(TCabecalhoFolha &cabecalho,
                         const std::function<void(int codigo)> &gravarItens)
{
    const Variant usuario = CodigoOuNulo(Sessao.CodigoUsuario);
    TEscopoTransacao transacao(&cabecalho);
    // Kept in a local until the commit: if anything fails, a new header still has no code and a
    // second attempt inserts it again instead of updating a row that was never committed.
    int codigo = cabecalho.Codigo;
    try {
        if (codigo <= 0) {
            // Drawn before the insert because the items need the same code.
            codigo =
                RetornaValorSQL(QStringLiteral("select nextval('folha_folhacod_seq')")).AsInteger();
            ExecutaSQL(
                QStringLiteral("insert into folha (folhacod, folhades, folhames, "
                               "folhaano, folhasta, folhacontacod, folhatccod, "
                               "folhadtvenc, folhatipo, folhacadusuparcod, "
                               "folhacadhorario) values (:0, :1, :2, :3, 'A', :4, :5, :6, "
                               ":7, :8, :9)"),
                VarArrayOf({Variant(codigo), Variant(cabecalho.Descricao), Variant(cabecalho.Mes),
                            Variant(cabecalho.Ano), CodigoOuNulo(cabecalho.Conta),
                            CodigoOuNulo(cabecalho.Cobranca), Variant(cabecalho.Vencimento),
                            Variant(cabecalho.Tipo), usuario, Variant(DataHoraServidor())}));
        } else {
            TravaFolhaAberta(codigo, cabecalho.Tipo,
                             QStringLiteral("Esta Folha de Pagamento já foi gerada."));
            // Type, status and creation stamps are left as they were; only the change stamps are
            // written.
            ExecutaSQL(QStringLiteral("update folha set folhades = :0, folhames = :1, folhaano = "
                                      ":2, folhacontacod = :3, folhatccod = :4, folhadtvenc = :5, "
                                      "folhaaltusuparcod = :6, folhaalthorario = :7 where "
                                      "folhacod = :8"),
                       VarArrayOf({Variant(cabecalho.Descricao), Variant(cabecalho.Mes),
                                   Variant(cabecalho.Ano), CodigoOuNulo(cabecalho.Conta),
                                   CodigoOuNulo(cabecalho.Cobranca), Variant(cabecalho.Vencimento),
                                   usuario, Variant(DataHoraServidor()), Variant(codigo)}));
        }
    } catch (const EDatabaseError &e) {
        // 23505 is the SQLSTATE of a unique violation, turned here into a message the user
        // understands. The item statements run outside this try, so a duplicate among them is not
        // reported as a repeated month.
        if (e.SqlState() == QLatin1String("23505"))
            throw Exception(MensagemMesRepetido);
        throw;
    }
    // Items are replaced as a whole rather than compared one by one, so an employee dropped from
    // the list leaves no row behind. For a new payroll this deletes nothing.
    ExecutaSQL(QStringLiteral("delete from folhai where folhaifolhacod = :0"), Variant(codigo));
    // Runs inside the transaction and before the commit; an exception from the callback leaves
    // without confirming.
    gravarItens(codigo);
    transacao.Confirmar();
    cabecalho.Codigo = codigo;
    return codigo;
}

int GravarFolhaPagamento(TCabecalhoFolha &cabecalho, const QList<TItemFolha> &itens)
{
    // The account always comes from the configuration, overwriting whatever the caller put in the
    // header.
    cabecalho.Conta =
        RetornaValorSQL(QStringLiteral("select confcontafolhacontacod from confconta limit 1"))
            .AsInteger();
    // Refused before the save opens its transaction, so no sequence number is spent.
    if (cabecalho.Conta <= 0)
        throw Exception(QStringLiteral("A conta para folha de pagamento não está configurada"));
    return GravarCabecalhoFolha(cabecalho, [&itens](int codigo) {
        // Unmarked employees are stored too, with "N", so reopening the payroll shows them again
        // with their values. An empty list saves a header without items.
        for (const TItemFolha &i : itens)
            ExecutaSQL(QStringLiteral("insert into folhai (folhaifolhacod, folhaifunparcod, "
                                      "folhaicentrocustocod, folhaisalario, folhaiadicional, "
                                      "folhaiajudacusto, folhaidesconto, folhaiadiantsalario, "
                                      "folhaisalarioliq, folhaivalida, folhaiobs) values (:0, :1, "
                                      ":2, :3, :4, :5, :6, :7, :8, :9, :10)"),
                       VarArrayOf({Variant(codigo), Variant(i.Funcionario),
                                   CodigoOuNulo(i.CentroCusto), Variant(i.Salario),
                                   Variant(i.Adicional), Variant(i.AjudaCusto), Variant(i.Desconto),
                                   Variant(i.Adiantamento), Variant(i.SalarioLiquido()),
                                   Variant(i.Marcado ? "S" : "N"), Variant(i.Observacao)}));
    });
}

void ExcluirFolhaPagamento(int codigo)
{
    TEscopoTransacao transacao(&codigo);
    // The empty type lets one routine delete payrolls of any type, as long as they are not
    // generated.
    TravaFolhaAberta(codigo, QString(),
                     QStringLiteral("Uma Folha de Pagamento gerada não pode ser excluída."));
    ExecutaSQL(QStringLiteral("delete from folha where folhacod = :0"), Variant(codigo));
    transacao.Confirmar();
}

// A negative percentage reduces the value: 1500 with 10 gives 1650, with -10 gives 1350.
double AjustePercentualValor(double valor, double percentual)
{
    return ArredondaDuasCasas(valor + valor * percentual / 100.0);
}

// The member pointer chooses which amount to adjust, for example &TItemFolha::Salario. Unmarked
// items change as well, and repeated calls compound: 100 raised twice by 10 percent becomes 121.
void AjustePercentualFolha(QList<TItemFolha> &itens, double TItemFolha::*valor, double percentual)
{
    for (TItemFolha &i : itens)
        i.*valor = AjustePercentualValor(i.*valor, percentual);
}

// Shared source of the employee list. When :0 to :2 match a payroll, only employees with an item
// in it remain; otherwise folhacod is NULL and the case falls to employees whose parsit is not
// 'I'. The left join on doc keeps employees without documents but yields one row per document, so
// the query using this must group and sum.
QString SQLOrigemFuncionariosFolha()
{
    return QStringLiteral(
        "from fun join par on parcod = funparcod "
        "left join folha on folhames = :0 and folhaano = :1 and folhacod = :2 "
        "left join folhai on folhaifunparcod = funparcod and folhaifolhacod = folhacod "
        "left join doc on parcod = docdevparcod and docempparcod = :3 and "
        "docsta not in ('BA','RN','EX','DD') and doctipo in ('CRV') and "
        "cast(docdvenc as date) between :4 and :5 "
        "where case when folhacod > 0 then folhaifunparcod > 0 else parsit <> 'I' end "
        "and parcod <> 100 ");
}

// Coalesce takes the saved item first, then the employee's default, then 0; a saved 0 is not NULL
// and therefore stays 0. The advance falls back to the sum of the documents, which is also
// returned alone as adiantsalariocalculado so that both can be compared. Every plain column
// selected must also appear in the group by.
const QString SQLFuncionariosFolha =
    QStringLiteral(
        "select cast(case when folhaivalida = 'S' then 'X' else '' end as varchar(1)) as chk, "
        "funparcod, pardes, funcentrocustocod, folhaivalida, "
        "cast(coalesce(folhaisalario, funfolhasalario, 0) as numeric(14,4)) as funfolhasalario, "
        "cast(coalesce(folhaiadicional, funfolhaadicional, 0) as numeric(14,4)) as "
        "funfolhaadicional, "
        "cast(coalesce(folhaiajudacusto, funfolhaajudacusto, 0) as numeric(14,4)) as "
        "funfolhaajudacusto, "
        "cast(coalesce(folhaidesconto, funfolhadesconto, 0) as numeric(14,4)) as funfolhadesconto, "
        "cast(coalesce(folhaiadiantsalario, sum(docv), 0) as numeric(14,4)) as adiantsalario, "
        "cast(coalesce(sum(docv), 0) as numeric(14,4)) as adiantsalariocalculado, folhaiobs ") +
    SQLOrigemFuncionariosFolha() +
    QStringLiteral("group by funparcod, pardes, funcentrocustocod, folhaivalida, folhaisalario, "
                   "funfolhasalario, folhaiadicional, funfolhaadicional, folhaiajudacusto, "
                   "funfolhaajudacusto, folhaidesconto, funfolhadesconto, folhaiadiantsalario, "
                   "folhaiobs order by pardes, funparcod");

// The order must follow the numbered parameters of the source SQL: month, year, payroll, company,
// first day and last day. The month goes in as 13 or 14 to match folhames, while the two dates use
// its calendar month.
Variant ParametrosFuncionariosFolha(int folhacod, int mes, int ano)
{
    return VarArrayOf({Variant(mes), Variant(ano), Variant(folhacod), Variant(Sessao.CodigoEmpresa),
                       Variant(PrimeiroDiaMesFolha(mes, ano)),
                       Variant(UltimoDiaMesFolha(mes, ano))});
}

// Copies the current row of a list that has the column names of SQLFuncionariosFolha, without
// moving the cursor.
TItemFolha ItemFolhaDaLinha(const TDataSet &lista)
{
    const auto campo = [&lista](const char *nome) -> TField & {
        return lista.FieldByName(QString::fromLatin1(nome));
    };
    TItemFolha i;
    i.Funcionario = campo("funparcod").AsInteger();
    i.Nome = campo("pardes").AsString();
    i.CentroCusto = campo("funcentrocustocod").AsInteger();
    // The mark is read from chk, not from folhaivalida, so it follows the list as it stands rather
    // than what was saved.
    i.Marcado = campo("chk").AsString() == QLatin1String("X");
    i.Salario = campo("funfolhasalario").AsFloat();
    i.Adicional = campo("funfolhaadicional").AsFloat();
    i.AjudaCusto = campo("funfolhaajudacusto").AsFloat();
    i.Desconto = campo("funfolhadesconto").AsFloat();
    i.Adiantamento = campo("adiantsalario").AsFloat();
    i.AdiantamentoDocumentos = campo("adiantsalariocalculado").AsFloat();
    i.Observacao = campo("folhaiobs").AsString();
    return i;
}

// A code that matches no payroll for that month and year yields the employees with their default
// values.
QList<TItemFolha> CarregarFuncionariosFolha(int folhacod, int mes, int ano)
{
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLFuncionariosFolha, ParametrosFuncionariosFolha(folhacod, mes, ano));
    QList<TItemFolha> itens;
    for (q->First(); !q->Eof(); q->Next())
        itens << ItemFolhaDaLinha(*q);
    return itens;
}

// Totals the stored items marked "S", so unsaved edits do not count. The net is recalculated from
// its parts instead of summing folhaisalarioliq. With no group by, the query returns one row even
// when no item matches.
TTotaisFolha TotaisFolha(int folhacod)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select sum(folhaisalario), sum(folhaiadicional), sum(folhaiajudacusto), "
                       "sum(folhaidesconto), sum(folhaiadiantsalario), sum(folhaisalario + "
                       "folhaiadicional + folhaiajudacusto - folhaidesconto - "
                       "folhaiadiantsalario) from folha join folhai on folhacod = "
                       "folhaifolhacod where folhaivalida = 'S' and folhacod = :0"),
        Variant(folhacod));
    TTotaisFolha t;
    // The order must match the six sums of the select, because the fields are read by position.
    double *valores[] = {&t.Salario,  &t.Adicional,    &t.AjudaCusto,
                         &t.Desconto, &t.Adiantamento, &t.Liquido};
    for (int i = 0; i < 6; ++i)
        *valores[i] = q->Fields(i).AsFloat();
    return t;
}
