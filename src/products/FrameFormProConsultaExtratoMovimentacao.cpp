/*
 * Builds a filter bar, a line of totals and a read-only grid, and fills them from one shared SQL
 * statement. The constructor ties the grid to the query through the data source and connects both
 * buttons, but opens nothing, so the list starts empty. A selection runs the statement twice with
 * the same parameters, once as the ordered list and once wrapped in an aggregate, so that rows and
 * totals rest on the same filter. Printing does not touch the query: it hands company, period and
 * product to the report as text.
 */
#include "products/FrameFormProConsultaExtratoMovimentacao.h"
#include "core/controls/UtilTela.h"
#include "core/text/Valores.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

} // namespace

TFrameFormProConsultaExtratoMovimentacao::TFrameFormProConsultaExtratoMovimentacao(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameFormProConsultaExtratoMovimentacao"));
    auto *l = new QVBoxLayout(this);
    GroupBox30 = new TGroupBox(QStringLiteral("Filtros"), this);
    GroupBox30->SetName(QStringLiteral("GroupBox30"));
    auto *lf = new QHBoxLayout(GroupBox30);
    lf->addWidget(new TLabel(QStringLiteral("Período"), GroupBox30));
    DTPEstIni = new TDateTimePicker(GroupBox30);
    DTPEstIni->SetName(QStringLiteral("DTPEstIni"));
    DTPEstFim = new TDateTimePicker(GroupBox30);
    DTPEstFim->SetName(QStringLiteral("DTPEstFim"));
    // Both ends start at the current day, so a selection made without touching the filter lists
    // today's movements.
    DTPEstIni->SetDate(QDate::currentDate());
    DTPEstFim->SetDate(QDate::currentDate());
    bbSelAb = new TBitBtn(GroupBox30);
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetCaption(QStringLiteral("&Selecionar"));
    lf->addWidget(DTPEstIni);
    lf->addWidget(DTPEstFim);
    lf->addWidget(bbSelAb);
    lf->addStretch(1);
    l->addWidget(GroupBox30);

    auto *totais = new QHBoxLayout;
    lbSaldoInicial = new TLabel(QStringLiteral("Saldo inicial:"), this);
    lbEntrada = new TLabel(QStringLiteral("Entrada:"), this);
    lbSaida = new TLabel(QStringLiteral("Saída:"), this);
    lbSaldoFinal = new TLabel(QStringLiteral("Saldo:"), this);
    bbImprExtPro = new TBitBtn(this);
    bbImprExtPro->SetName(QStringLiteral("bbImprExtPro"));
    bbImprExtPro->SetCaption(QStringLiteral("&Imprimir"));
    for (TLabel *r : {lbSaldoInicial, lbEntrada, lbSaida, lbSaldoFinal})
        totais->addWidget(r);
    totais->addStretch(1);
    totais->addWidget(bbImprExtPro);
    l->addLayout(totais);

    auto *extrato = new TGroupBox(QStringLiteral("Extrato"), this);
    extrato->SetName(QStringLiteral("GroupBox1"));
    auto *le = new QVBoxLayout(extrato);
    // The query gets its SQL at selection time; here it is only joined to the grid, query to data
    // source to grid.
    QueryEstMv = new TQuery(&dbvux(), this);
    QueryEstMv->setObjectName(QStringLiteral("QueryEstMv"));
    DsEstMv = new TDataSource(this);
    DsEstMv->SetDataSet(QueryEstMv);
    DBGridDocAb = new TDBGrid(extrato);
    DBGridDocAb->SetName(QStringLiteral("DBGridDocAb"));
    DBGridDocAb->SetDataSource(DsEstMv);
    DBGridDocAb->SetReadOnly(true);
    // The field names must match the column names and aliases in SQLMovimentos. "doccod" is the
    // text built there from the kind of movement, while "estmvdoccod" further down is the raw
    // document code.
    AdicionaColuna(DBGridDocAb, "doccod", QStringLiteral("Nota Fiscal"));
    AdicionaColuna(DBGridDocAb, "estmvcadhorario", QStringLiteral("Horário"));
    AdicionaColuna(DBGridDocAb, "qtdeantesmov", QStringLiteral("Saldo.Ant"));
    AdicionaColuna(DBGridDocAb, "natureza", QStringLiteral("Natureza"));
    AdicionaColuna(DBGridDocAb, "qtdemov", QStringLiteral("Qt.Mov"));
    AdicionaColuna(DBGridDocAb, "qtdedepoismov", QStringLiteral("Saldo"));
    AdicionaColuna(DBGridDocAb, "estmvhistorico", QStringLiteral("Histórico"));
    AdicionaColuna(DBGridDocAb, "estmvrotina", QStringLiteral("Rotina"));
    AdicionaColuna(DBGridDocAb, "estmvdoccod", QStringLiteral("Documento"));
    AdicionaColuna(DBGridDocAb, "opnfcod", QStringLiteral("Cod.Operação"));
    AdicionaColuna(DBGridDocAb, "opnfdes", QStringLiteral("Operação"));
    AdicionaColuna(DBGridDocAb, "parfan", QStringLiteral("Usuário"));
    AdicionaColuna(DBGridDocAb, "estmvesp", QStringLiteral("Esp"));
    le->addWidget(DBGridDocAb);
    l->addWidget(extrato, 1);

    // Exits in red.
    DBGridDocAb->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            // Tests the stored code, not the "Saiu" text shown in the grid, so rewording that text
            // leaves the colouring intact. The field is read from the query's current record,
            // which has to be the row being drawn.
            if (QueryEstMv->FieldByName(QStringLiteral("estmvnatcod")).AsString() ==
                QLatin1String("S"))
                DesenhaCelulaGrid(DBGridDocAb, clRed, rect, qobject_cast<TForm *>(window()), estado,
                                  coluna);
        }};
    bbSelAb->OnClick = {this, &TFrameFormProConsultaExtratoMovimentacao::bbSelAbClick};
    bbImprExtPro->OnClick = {this, &TFrameFormProConsultaExtratoMovimentacao::bbImprExtProClick};
}

QString TFrameFormProConsultaExtratoMovimentacao::SQLMovimentos()
{
    // The stored balance is the one before the movement, and the quantity is multiplied by the
    // unit factor before it is added or taken off. With 100 in stock, a quantity of 2 and a factor
    // of 6, an 'S' row shows 12 moved and 88 after; an 'E' row shows 112. The document text
    // follows the history text: some entries show the document code itself, others the number
    // found through nf, and a stock count shows its code when above zero. The text ends in a space
    // and has no "order by", so callers can append to it or nest it.
    return QStringLiteral(
        "select estmvcod, procod, cast(prodes as varchar(120)) as prodes, estmvuvedes, "
        "estmvuveun, estmvcadhorario, estmvestqtde as qtdeantesmov, estmvnatcod, "
        "cast(case when estmvnatcod = 'S' then 'Saiu' else 'Entrou' end as varchar(10)) as "
        "natureza, estmvuvemult*estmvqtde as qtdemov, "
        "case when estmvnatcod = 'E' then estmvestqtde+(estmvqtde*estmvuvemult) else "
        "estmvestqtde-(estmvqtde*estmvuvemult) end as qtdedepoismov, "
        "cast(estmvhistorico as varchar(120)) as estmvhistorico, estmvdoccod, fun.parfan, "
        "estmvesp, estmvestqtde, estmvuvemult, opnfcod, opnfdes, estmvrotina, "
        "cast(case when trim(estmvhistorico) in ('LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR', "
        "'LANCAMENTO ENTRADA DE MERCADORIA', 'ENTRADA - IMPORTACAO DE MERCADORIA') then 'NF: ' "
        "|| estmvdoccod when trim(estmvhistorico) in ('FATURAMENTO PEDIDO DE VENDA', "
        "'CANCELAMENTO DE NOTAFISCAL', 'EXCLUSÃO DE ENTRADA DE MERCADORIA', 'LANCAMENTO DE "
        "DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE') then 'NF: ' || nfnum when trim(estmvhistorico) "
        "= 'LANCAMENTO DE CONTAGEM DE ESTOQUE' and estmvdoccod > 0 then 'Inventário: ' || "
        "estmvdoccod else '' end as varchar(255)) as doccod "
        "from estmv join pro on estmvprocod = procod join par fun on estmvcadusuparcod = "
        "fun.parcod left join opnf on estmvopnfcod = opnfcod left join nf on estmvdoccod = nfcod "
        "where estmvprocod=:0 and estmvempparcod=:1 and estmvesp in ('G','GC') "
        "and cast(estmvcadhorario as date) between :2 and :3 ");
}

void TFrameFormProConsultaExtratoMovimentacao::bbSelAbClick(QObject *)
{
    // The field is 0 until a product has been chosen; stopping here leaves the previous list and
    // totals as they were.
    if (CodigoProduto <= 0) {
        MostraMensagem(QStringLiteral("Selecione o produto no botão 'Buscar'. "), MENS_ADVERTENCIA);
        return;
    }
    const QDate de = DTPEstIni->Date(), ate = DTPEstFim->Date();
    // The order is that of the placeholders :0 to :3, and the same array serves both statements
    // below.
    const Variant params = VarArrayOf({CodigoProduto, Sessao.CodigoEmpresa, de, ate});
    // Keeps the grid from following the query while it is closed, given new SQL and reopened.
    QueryEstMv->DisableControls();
    try {
        QueryEstMv->Close();
        // Ordering by the movement code puts first the same row that the totals take as their
        // start, the one with the lowest code.
        QueryEstMv->SQL().SetText(SQLMovimentos() + QStringLiteral("order by estmvcod"));
        for (int i = 0; i < 4; ++i)
            QueryEstMv->Params()[i].SetValue(params[i]);
        QueryEstMv->Open();
        // The opening balance is the stored balance of the lowest movement code in the period, and
        // the closing one is worked out from the sums. With 100 before the first movement, 20 in
        // and 12 out, the four values are 100, 20, 12 and 108. With no movements the lowest code
        // is null, the sums are 0 and the coalesces make the closing balance 0.
        const Variant t = RetornaValorSQL(
            QStringLiteral("select (select estmvestqtde from estmv where estmvcod = mvcod) as "
                           "saldo_inicial, entrada, saida, coalesce((select estmvestqtde from "
                           "estmv where estmvcod = mvcod),0)+coalesce(entrada,0)-"
                           "coalesce(saida,0) as saldo from (select min(estmvcod) as mvcod, "
                           "coalesce(sum(case when estmvnatcod = 'E' then qtdemov end),0) as "
                           "entrada, coalesce(sum(case when estmvnatcod = 'S' then qtdemov "
                           "end),0) as saida from (") +
                SQLMovimentos() + QStringLiteral(") as mv) as t"),
            params);
        // The indexes follow the select list: opening balance, entries, exits, closing balance.
        // The captions change only after both statements have run, so a database error leaves the
        // earlier totals on screen.
        lbSaldoInicial->SetCaption(QStringLiteral("Saldo inicial: ") +
                                   FormataValor(t[0].AsFloat()));
        lbEntrada->SetCaption(QStringLiteral("Entrada: ") + FormataValor(t[1].AsFloat()));
        lbSaida->SetCaption(QStringLiteral("Saída: ") + FormataValor(t[2].AsFloat()));
        lbSaldoFinal->SetCaption(QStringLiteral("Saldo: ") + FormataValor(t[3].AsFloat()));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    // Placed after the catch so that the grid is switched on again when a statement has failed
    // too.
    QueryEstMv->EnableControls();
}

void TFrameFormProConsultaExtratoMovimentacao::bbImprExtProClick(QObject *)
{
    // The filter is read at the click, so the report follows the dates now in the pickers even if
    // the list was loaded with others. The dates go out in a fixed day/month/year form,
    // independent of the system's locale.
    AbreGerenciadorImpressao(
        QStringLiteral("EXTRATO_PRODUTO"),
        QStringLiteral("P_EMP=") + QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral("&P_DTDE=") + DTPEstIni->Date().toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("&P_DTATE=") + DTPEstFim->Date().toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("&P_PRO=") + QString::number(CodigoProduto));
}
