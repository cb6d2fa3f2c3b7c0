/*
 * Gathers the widget and database helpers of a basket production order. The group is built once
 * with its edits bound to one data source, while the employee's name comes from a separate query
 * that the caller shows itself. CamposProdutoCesta adds the fields that PreencheProdutoCesta later
 * looks up by name, so it goes first. When an order changes, TravaOrdemCesta guards its status,
 * ItensOrdemCesta lists its products and TrataReservaCesta takes that list. The queries share the
 * dbvux() connection, and the company comes from Sessao.
 */
#include "sales_queries/basket/OrdemProducaoCesta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "sales/ParecerDesconto.h"

#include <QHBoxLayout>

TDBEdit *DBEditOrdemCesta(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo,
                          int largura)
{
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetReadOnly(true);
    // Zero or a negative width sets no cap and leaves the size to the layout.
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

// The returned struct only points at the widgets: they hang from the group and the group from
// `pai`, so the pointers are good for as long as `pai` lives.
TGrupoOrdemCesta CriaGrupoOrdemCesta(QWidget *pai, TDataSource *fonte, int larguraCodigo,
                                     int larguraData, int larguraFunc)
{
    TGrupoOrdemCesta r;
    r.Grupo = new TGroupBox(pai);
    r.Grupo->SetName(QStringLiteral("GroupBoxOrdem"));
    r.Grupo->SetCaption(QStringLiteral("Ordem de Produção"));
    auto *h = new QHBoxLayout(r.Grupo);
    h->addWidget(new TLabel(QStringLiteral("Código"), r.Grupo));
    r.Codigo = DBEditOrdemCesta(r.Grupo, fonte, "DBEditCodigo", "opcod", larguraCodigo);
    h->addWidget(r.Codigo);
    h->addWidget(new TLabel(QStringLiteral("Dt. Lanc."), r.Grupo));
    r.DtLanc = DBEditOrdemCesta(r.Grupo, fonte, "DBEditDtLanc", "opcadhorario", larguraData);
    h->addWidget(r.DtLanc);
    h->addWidget(new TLabel(QStringLiteral("Funcionário"), r.Grupo));
    r.Func = DBEditOrdemCesta(r.Grupo, fonte, "DBEditFunc", "opcadusuparcod", larguraFunc);
    h->addWidget(r.Func);
    // This edit is not bound to `fonte`; its text has to be set by the caller, for instance from
    // FuncionarioOrdemCesta.
    r.FuncDes = CriaEditDescricao(r.Grupo, QStringLiteral("EditFuncDes"));
    // The stretch factor of 1 gives the name whatever width the other edits leave free.
    h->addWidget(r.FuncDes, 1);
    return r;
}

void CamposProdutoCesta(TQuery &consulta)
{
    consulta.AddCalcField(QStringLiteral("prodes"), ftString, 120);
    consulta.AddCalcField(QStringLiteral("uvedes"), ftString, 60);
    consulta.AddCalcField(QStringLiteral("uvecod"), ftInteger);
    consulta.AddCalcField(QStringLiteral("uveun"), ftString, 10);
}

void PreencheProdutoCesta(TDataSet &linha, int produto)
{
    TQuery uve(&dbvux());
    uve.SQL().SetText(QStringLiteral("select prodes,uvedes,uvecod,uveun from pro join uve on "
                                     "uveprocod = procod and uvetipo = 'P' where procod = :0"));
    uve.Params()[0].SetAsInteger(produto);
    uve.Open();
    // The inner join returns no row for an unknown product and for one without 'P' packaging
    // alike, and both leave before a field is written.
    if (uve.IsEmpty())
        return;
    linha.FieldByName(QStringLiteral("prodes")).SetAsString(uve.Fields(0).AsString());
    linha.FieldByName(QStringLiteral("uvedes")).SetAsString(uve.Fields(1).AsString());
    linha.FieldByName(QStringLiteral("uvecod")).SetAsInteger(uve.Fields(2).AsInteger());
    linha.FieldByName(QStringLiteral("uveun")).SetAsString(uve.Fields(3).AsString());
}

Variant CustoCestaOrdem(const Variant &ordem, int cesta)
{
    // The distinct works on product and cost together. At a unit cost of 2.00, two rows of one
    // product with quantity 3 count once (6.00), while quantities 3 and 4 both count (6.00 + 8.00
    // = 14.00). An item with no stock row in the company drops out through the join.
    return RetornaValorSQL(
        QStringLiteral("select sum(custo) as custo_real from( select distinct opimpprocod as "
                       "cod,estcustoreal * opimpqtde as custo from opimp join est on "
                       "estprocod = opimpprocod where opimpopiopcod = :0 and estempparcod = "
                       ":1 and opimpopiprocod = :2 ) as tab"),
        VarArrayOf({ordem, Variant(Sessao.CodigoEmpresa), Variant(cesta)}));
}

QString FuncionarioOrdemCesta(TDataSet &ordem)
{
    // Without a row there is no employee code to read, so the query is not run.
    if (ordem.IsEmpty())
        return QString();
    return RetornaValorSQL(QStringLiteral("select pardes from par where parcod =:0"),
                           ordem.FieldByName(QStringLiteral("opcadusuparcod")).Value())
        .AsString();
}

bool UsaControleLoteCesta()
{
    return RetornaValorSQL(QStringLiteral("select conf_usa_controledelote from conf "
                                          "where confempparcod = :0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

void TravaOrdemCesta(int ordem, const QString &status, const QString &indisponivel)
{
    // The row lock lasts until the caller's transaction ends, so the status compared below cannot
    // change before the caller's own writes. Outside a transaction the lock would be gone as soon
    // as the statement finished.
    const Variant atual = RetornaValorSQL(
        QStringLiteral("select opsta from op where opcod = :0 and opempparcod = :1 for update"),
        VarArrayOf({Variant(ordem), Variant(Sessao.CodigoEmpresa)}));
    if (atual.AsString() != status)
        throw Exception(indisponivel);
}

std::vector<int> ItensOrdemCesta(int ordem)
{
    std::vector<int> produtos;
    TQuery q(&dbvux());
    // One product can belong to several baskets of the order, hence the distinct. An order without
    // items gives an empty vector.
    q.SQL().SetText(QStringLiteral(
        "select distinct opimpprocod from opimp where opimpopiopcod = :0 order by 1"));
    q.Params()[0].SetAsInteger(ordem);
    q.Open();
    for (; !q.Eof(); q.Next())
        produtos.push_back(q.Fields(0).AsInteger());
    return produtos;
}

void TrataReservaCesta(const std::vector<int> &produtos)
{
    // The codes travel as one bound text that the database casts to an integer array, so a single
    // call covers the whole list.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
               VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(ListaInteirosSQL(produtos))}));
}
