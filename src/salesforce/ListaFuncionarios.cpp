/*
 * Builds the employee query from a filter and registers a landscape report over that same query.
 * List positions tie the functions together: the place of a text in the situation or order list is
 * the number the query builder and the order clause branch on, so a list and its branches must
 * change together. The order is kept out of the query and comes back as a separate clause.
 */
#include "salesforce/ListaFuncionarios.h"

#include <memory>

namespace {

using F = TFormatoColunaRelatorio;

// An employee needs a department to appear (inner join) but not a login or a `cx` row (left
// joins). A `parsit` other than 'I', null included, reads 'Ativos'.
const QString kFuncionarios =
    QStringLiteral("select parcod, pardes, parfan, paremail, parwww, usulogin, depedes, funcxcod, "
                   "cxdes, funadmissao, cast(case when parsit ='I' then 'Inativo' else 'Ativos' "
                   "end as varchar(15)) as situacao\n"
                   "from par\n"
                   "join fun on funparcod=parcod\n"
                   "join depe on depecod=funsecedepecod\n"
                   "left join usu on usufunparcod=parcod\n"
                   "left join cx on cxcod=funcxcod");

// A code filter: a number is compared as one, anything else as text (so it matches nothing and
// is never part of the statement).
void Codigo(TConsultaRelatorio &c, const QString &coluna, const QString &texto)
{
    const QString codigo = texto.trimmed();
    // An empty text or a plain 0 means no filter, so no condition is added.
    if (codigo.isEmpty() || codigo == QLatin1String("0"))
        return;
    // "12" is compared as the number 12; "12a", or a number too large for 64 bits, fails the
    // conversion and is compared with the column cast to text.
    bool numero = false;
    const qint64 valor = codigo.toLongLong(&numero);
    if (numero)
        c.Igual(coluna, std::optional<qint64>(valor));
    else
        c.Igual(QStringLiteral("cast(") + coluna + QStringLiteral(" as varchar(20))"), codigo);
}

} // namespace

QStringList SituacoesFuncionarios()
{
    return {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")};
}

QStringList OrdensFuncionarios()
{
    return {QStringLiteral("Funcionário"), QStringLiteral("Login"), QStringLiteral("Dt.Admissão")};
}

TConsultaRelatorio ConsultaFuncionarios(const TFiltroFuncionarios &filtro)
{
    TConsultaRelatorio c(kFuncionarios);
    c.Condicao(QStringLiteral("funparcod <> 100"));
    // An index other than 1 and 2 adds no condition.
    if (filtro.Situacao == 1)
        c.Condicao(QStringLiteral("parsit = 'A'"));
    else if (filtro.Situacao == 2)
        c.Condicao(QStringLiteral("parsit = 'I'"));
    Codigo(c, QStringLiteral("funsecedepecod"), filtro.Departamento);
    Codigo(c, QStringLiteral("funparcod"), filtro.Funcionario);
    return c;
}

QString OrdemFuncionarios(int ordem)
{
    // An index outside the list falls back to the order by name.
    switch (ordem) {
    case 1:
        return QStringLiteral("usulogin");
    case 2:
        return QStringLiteral("DATE(funadmissao) desc");
    default:
        return QStringLiteral("pardes");
    }
}

void RegistrarRelatorioFuncionarios()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Funcionários");
    l->Paisagem = true;
    // The second value names a column of `kFuncionarios`, so an alias renamed there, such as
    // `situacao`, must be renamed here too.
    l->Colunas = {{"Código", "parcod", 1.6, F::Inteiro},
                  {"Funcionário", "pardes", 5.0},
                  {"Apelido", "parfan", 3.5},
                  {"Login", "usulogin", 2.2},
                  {"Departamento", "depedes", 3.5},
                  {"Caixa", "cxdes", 3.0},
                  {"Dt. Admissão", "funadmissao", 2.0, F::Data},
                  {"Situação", "situacao", 1.8}};
    l->Filtros = {{"P_STA", "Situação", SituacoesFuncionarios()},
                  {"P_DEPP", "Departamento", {}},
                  {"P_FUN", "Funcionário", {}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    const QStringList ordens = OrdensFuncionarios();
    for (int i = 0; i < ordens.size(); ++i)
        l->Ordens << TOrdemRelatorio{ordens.at(i), OrdemFuncionarios(i)};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TFiltroFuncionarios filtro;
        filtro.Situacao = p.Indice(QStringLiteral("P_STA"));
        filtro.Departamento = p.Texto(QStringLiteral("P_DEPP"));
        filtro.Funcionario = p.Texto(QStringLiteral("P_FUN"));
        return ConsultaFuncionarios(filtro);
    };
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_funcionario"), l);
}
