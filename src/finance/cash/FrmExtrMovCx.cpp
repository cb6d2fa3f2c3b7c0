/*
 * Shows the cash movements of a period with running balances, summarises them, and marks them as
 * reconciled. Selecionar drives the screen: it takes one snapshot of the filters, opens QCxmv,
 * lets SomaMovimentos fill balances and descriptions into the fetched rows, and then derives
 * labels, summaries and the bank statement panel. Those later steps read what SomaMovimentos
 * wrote, so the order matters. Marks live in the "check" column, with their count and sum in
 * marcados_ and totalMarcados_. Printing passes the filters to a report, while the export runs its
 * own statement, with the sums done on the server.
 */
#include "finance/cash/FrmExtrMovCx.h"

#include "finance/cash/FormExtOFX.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TQueryPreparada.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

QPointer<TFrmExtrMovCx> FrmExtrMovCx;

namespace {

// Text a code box holds when several codes were picked. The description box then carries the list
// of codes, which is why the filters keep code and description together.
const QString Varios = QStringLiteral("VÁRIOS");
const QString FormatoDinheiroExtrato = QStringLiteral("#,##0.00");
constexpr TColor CorColunaSaldoExtrato = 15780518;

bool VariosCodigos(const QString &codigo)
{
    return codigo.trimmed() == Varios;
}

// The code box's value for a report: the code, or the description's list of codes.
QString CodigoOuLista(const QString &codigo, const QString &descricao)
{
    return VariosCodigos(codigo) ? descricao.trimmed() : codigo.trimmed();
}

// The columns of the movements, under the names the grid, the marks and the reports use, read
// from the cash view; the period and the collection type restrict it.
QString SQLMeioExtrato(const TFiltrosExtrato &f, TFiltroSelecao &filtro)
{
    // The value is split by nature into two columns: a 'CREDITO' of 50 gives credito 50 and debito
    // 0. In the observation, each run of characters outside the printable ranges becomes one
    // blank, and the text is cut to 254. The text ends in "where ", so the date condition has to
    // be the first thing appended.
    QString sql = QStringLiteral(
        "select cast(' ' as varchar(1)) as \"check\", v.filial_id as c_cxmvempparcod, "
        "cast(v.caixa || ' (Cód:' || v.caixa_id || ')' as varchar(80)) as cxmv_cx_des, "
        "v.filial_id as cxmvempparcod, v.id as cxmvcod, v.id as cxmv_cod, v.dtconc as "
        "cxmv_d_conc, v.dtlan as cxmvdlanc, "
        "cast(case when v.natureza = 'CREDITO' then v.vl else 0 end as double precision) as "
        "credito, "
        "cast(case when v.natureza = 'DEBITO' then v.vl else 0 end as double precision) as "
        "debito, "
        "v.conta_id as cxmv_conta_id, v.conta as conta_descricao, v.tipocobranca as tctdoc, "
        "v.numdocumento as doc_notafiscal, v.parc as docparc, v.parceiro as cxmv_par_des, "
        "v.cc_id as cxmv_cc_id, v.cc as cc_descricao, "
        "cast(left(regexp_replace(coalesce(v.observacao, ''), '[^ -~\u00a0-\u00ff]+', ' ', "
        "'g'), 254) as varchar(254)) as cxmvobs, "
        "v.funcionario as cxmv_fun_des, cast(left(v.tipo_movimento, 30) as varchar(30)) as "
        "historico, v.natureza as cxmv_tipo, v.natureza as tipo, v.checkdt as cxmvcheckdt, "
        "v.chack_funcionario_id as cxmvcheckusuparcod, v.caixa_id as cxmv_cx_cod, "
        "v.parceiro_id as cxmv_par_cod, v.funcionario as fun_pardes, "
        "cast(v.vlnat as double precision) as cxmv_vlnat, v.vl as cxmv_vl, "
        "v.conta_codigo as cxmv_conta_codigo, v.conta_dvenc, v.conta_dtemi, v.conta_contabil, "
        "v.grupoconta_id as cxmv_grupoconta_cod, v.grupoconta as cxmv_grupoconta_des, v.caixa as "
        "cxmv_cx_nome "
        "from sd.vw_cxmv_dados v where ");
    // TipoData 1 selects by launch date; the other value selects by reconciliation date. Casting
    // to date makes the last day count whole, whatever time its movements carry.
    sql += f.TipoData == 1 ? QStringLiteral("cast(v.dtlan as date) between :dti and :dtf")
                           : QStringLiteral("cast(v.dtconc as date) between :dti and :dtf");
    // filtro gathers conditions and their parameters over several calls. This function returns
    // just the text its own call added, found by the length before it; the parameters stay in
    // filtro until AplicaParametros. With 40 characters already there, the part from position 40
    // is used.
    const QString antes = filtro.SQL();
    filtro.Codigos(QStringLiteral("v.cobranca_id"), f.TcCod, f.TcDes);
    return sql + filtro.SQL().mid(antes.size());
}

// The movements of the screen's own statement, straight from cxmv with the rule of
// sd.vw_cxmv_dados (the register joined, not reversed, the document's number, instalment and
// party unless the movement is half of a transfer, the value date): only what the grid, the
// marks, the summaries and the totals read, under the same names and types. The descriptions
// the grid shows beside a code (register, account and its group, cost centre, party,
// collection type) are looked up once per code afterwards (LeDescricoesExtrato): joined here
// they were worked out and sent again on every row. The money columns go as the numeric they
// are (the workstation reads a numeric as a double, the same value a cast on the server gave,
// which cost a numeric-to-text-to-double conversion per cell), and an empty observation skips
// the clean-up. The period and the collection type restrict it.
QString SQLMeioExtratoTela(const TFiltrosExtrato &f, TFiltroSelecao &filtro)
{
    // A movement without a reconciliation date takes its launch day as value date, so
    // "cxmv_d_conc" is filled either way. A type 'D' of 30 gives debito 30 and "cxmv_vlnat" -30,
    // which is what the running sums add. "is distinct from 'X'" keeps rows whose status is null,
    // which a plain "<>" would drop.
    QString sql = QStringLiteral(
        "select m.cxmvempparcod, m.cxmvcod, coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) as "
        "cxmv_d_conc, m.cxmvdlanc, "
        "case when m.cxmvtipo = 'C' then m.cxmvv else 0 end as credito, "
        "case when m.cxmvtipo = 'D' then m.cxmvv else 0 end as debito, "
        "m.cxmv_conta_id, ct.conta_gc_id as cxmv_grupoconta_cod, m.cxmvtccod as cxmv_tc_cod, "
        "cast(coalesce(d.doc_notafiscal, m.cxmvnumdoc) as varchar(20)) as doc_notafiscal, "
        "d.docparc, coalesce(m.cxmvparcod, d.docdevparcod) as cxmv_par_cod, m.cxmv_cc_id, "
        "cast(case when m.cxmvobs is null then '' else left(regexp_replace(m.cxmvobs, "
        "'[^ -~\u00a0-\u00ff]+', ' ', 'g'), 254) end as varchar(254)) as cxmvobs, "
        "fun.pardes as cxmv_fun_des, cast(left(tm.tcxmvdes, 30) as varchar(30)) as historico, "
        "cast(case m.cxmvtipo when 'C' then 'CREDITO' when 'D' then 'DEBITO' end as "
        "varchar(7)) as cxmv_tipo, m.cxmvcheckdt, m.cxmvcxcod as cxmv_cx_cod, m.cxmvv as "
        "cxmv_vl, case m.cxmvtipo when 'C' then m.cxmvv when 'D' then -m.cxmvv end as "
        "cxmv_vlnat "
        "from cxmv m join cx c on c.cxcod = m.cxmvcxcod "
        "left join tcxmv tm on tm.tcxmvcod = m.cxmvtcxmvcod "
        "left join doc d on d.doccod = m.cxmvdoccod and coalesce(m.cxmv_cheq_id_transf, 0) = 0 "
        "and coalesce(tm.tcxmvsigla, '') <> 'TR' "
        "left join conta ct on ct.conta_id = m.cxmv_conta_id "
        "left join par fun on fun.parcod = m.cxmvfunparcod "
        "where m.cxmvsta is distinct from 'X' and ");
    // The period is tested on the same expression that is returned as the value date, so a
    // movement without a reconciliation date is found by its launch day.
    sql += f.TipoData == 1
               ? QStringLiteral("cast(m.cxmvdlanc as date) between :dti and :dtf")
               : QStringLiteral("coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) between :dti and :dtf");
    // The collection type is filtered here on the table's own column; as in SQLMeioExtrato, only
    // the newly added text is appended.
    const QString antes = filtro.SQL();
    filtro.Codigos(QStringLiteral("m.cxmvtccod"), f.TcCod, f.TcDes);
    return sql + filtro.SQL().mid(antes.size());
}

// The conditions every statement of the screen shares, on the names of the movement columns.
QString CondicoesExtrato(const TFiltrosExtrato &f, TFiltroSelecao &filtro, bool centroCusto)
{
    // The names are the output names of the inner selects, so this text must be placed outside
    // them, after "where 1=1". An empty filter is expected to add nothing, and
    // LinhasCompletasExtrato relies on that by testing whether the result is empty.
    const QString antes = filtro.SQL();
    filtro.Codigos(QStringLiteral("cxmv_cx_cod"), f.CaixaCod, f.CaixaDes);
    filtro.Codigo(QStringLiteral("cxmv_conta_id"), f.ContaCod);
    filtro.Codigo(QStringLiteral("cxmv_par_cod"), f.ParCod);
    filtro.Codigos(QStringLiteral("cxmvempparcod"), f.EmpCod, f.EmpDes);
    filtro.Padrao(QStringLiteral("doc_notafiscal"), f.DocNum);
    // The value range applies when both ends are filled; with one of them blank the filter is left
    // out. A null value is compared as 0.
    if (!f.ValorDe.trimmed().isEmpty() && !f.ValorAte.trimmed().isEmpty())
        filtro.Entre(QStringLiteral("coalesce(cxmv_vl, 0)"), ExtraiValor(f.ValorDe),
                     StrToFloatDef(f.ValorAte.trimmed(), 0));
    // The summaries pass false here and leave the cost centre out, even when the user filled it
    // in.
    if (centroCusto)
        filtro.Codigos(QStringLiteral("cxmv_cc_id"), f.CCCod, f.CCDes);
    return filtro.SQL().mid(antes.size());
}

// Declares the fields before the dataset is opened, so the columns arrive as floating-point values
// with the two-decimal format already attached.
void DeclaraDinheiroExtrato(TDataSet &q, std::initializer_list<const char *> campos)
{
    for (const char *c : campos)
        q.AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(FormatoDinheiroExtrato)
            .SetEditFormat(FormatoDinheiroExtrato);
}

TQuery *CriaQueryExtrato(QObject *dono, const char *nome)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    return q;
}

TDataSource *CriaFonteExtrato(QObject *dono, const char *nome, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->setObjectName(QString::fromLatin1(nome));
    ds->SetDataSet(q);
    return ds;
}

TDBGrid *CriaGradeExtrato(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

// A width of 0 is not applied and leaves the column at its default.
TColumn *ColunaExtrato(TDBGrid *grade, const char *campo, const char *titulo, int largura = 0)
{
    TColumn *c = grade->Columns().Add();
    c->SetFieldName(QString::fromLatin1(campo));
    c->Title().SetCaption(QString::fromUtf8(titulo));
    if (largura > 0)
        c->SetWidth(largura);
    return c;
}

// The cells of the statement's grids: the balance or difference column light blue, the others
// the hint background; maroon text on a debit (movements) or a negative difference (summaries).
void PintaGradeExtrato(TDBGrid *grade, const char *campoSaldo, bool movimentos)
{
    // The handler outlives this call, so it captures the grid pointer, the column name as a
    // QString and the flag by value.
    const QString saldo = QString::fromLatin1(campoSaldo);
    grade->OnDrawColumnCell = {
        grade, [grade, saldo, movimentos](QObject *, const QRect &rect, int, TColumn *coluna,
                                          TGridDrawState estado) {
            TDataSet *d = grade->DataSet();
            // Without a current row there is no value to choose the colour from, so nothing is
            // drawn here.
            if (!d || !d->Active() || d->IsEmpty() || !coluna)
                return;
            bool vermelho = false;
            // FindField is used instead of FieldByName so that a missing column simply means black
            // text rather than an exception while painting.
            if (movimentos) {
                const TField *tipo = d->FindField(QStringLiteral("cxmv_tipo"));
                vermelho = tipo && tipo->AsString() == QStringLiteral("DEBITO");
            } else {
                const TField *diferenca = d->FindField(QStringLiteral("diferenca"));
                vermelho = diferenca && diferenca->AsFloat() < 0;
            }
            const bool focado = grade->hasFocus();
            TColor fundo = coluna->FieldName().compare(saldo, Qt::CaseInsensitive) == 0
                               ? CorColunaSaldoExtrato
                               : clInfoBk;
            // The selection colour replaces the column colour only while the grid has the focus.
            // Without focus, the selected row keeps its normal background.
            if ((estado & gdSelected) && focado)
                fundo = clHighlight;
            grade->Canvas().Brush().SetColor(fundo);
            DesenhaCelulaGrid(grade, vermelho ? clMaroon : clBlack, rect,
                              qobject_cast<TForm *>(grade->window()), estado, coluna);
        }};
}

} // namespace

TFrmExtrMovCx::TFrmExtrMovCx(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmExtrMovCx"));
    SetCaption(QStringLiteral("Extrato de Movimentação de Caixa"));
    SetKeyPreview(true);
    resize(1100, 680);
    MontaTela();
}

TFrmExtrMovCx::~TFrmExtrMovCx() = default;

void TFrmExtrMovCx::MontaTela()
{
    // The toolbar drives the whole screen. The caption of ToolButton8 is changed later by
    // RgVerificadoClick, but its handler decides from the marked rows whether to reconcile or to
    // undo, not from the caption.
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    ToolButton8 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton8"),
                                QStringLiteral("&Conciliar"), QStringLiteral("Conciliar"), 2);
    ToolButton4 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton4"),
                                QStringLiteral("&Imprimir"), QStringLiteral("Imprimir"), 5);
    ToolButton2 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("&Resumo"),
                                QStringLiteral("Resumo"), 5);
    ToolButton6 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton6"),
                                QStringLiteral("Exportar Mov"), QStringLiteral("Exportar Mov"), 6);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("EXTRATO DE MOVIMENTAÇÃO DE CAIXA [v26.06.25.02]"));
    AdicionaBarraTopo(PanelTitulo);

    ToolButton3->OnClick = {this, [this](QObject *s) { ToolButton3Click(s); }};
    ToolButton8->OnClick = {this, [this](QObject *s) { ToolButton8Click(s); }};
    ToolButton4->OnClick = {this, [this](QObject *s) { ToolButton4Click(s); }};
    ToolButton2->OnClick = {this, [this](QObject *s) { ToolButton2Click(s); }};
    ToolButton6->OnClick = {this, [this](QObject *s) { ToolButton6Click(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *coluna = new QVBoxLayout(Cliente());
    coluna->setContentsMargins(2, 2, 2, 2);
    GroupBoxConfiguracao = new TGroupBox(QStringLiteral("Configuração"), Cliente());
    GroupBoxConfiguracao->setObjectName(QStringLiteral("GroupBoxConfiguracao"));
    MontaConfiguracao(GroupBoxConfiguracao);
    coluna->addWidget(GroupBoxConfiguracao);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1, 1);
    TabMovimentos = PageControl1->AddPage(QStringLiteral("Movimentos"));
    TabMovimentos->SetName(QStringLiteral("TabMovimentos"));
    TabContas = PageControl1->AddPage(QStringLiteral("Contas"));
    TabContas->SetName(QStringLiteral("TabContas"));
    TabGrupoContas = PageControl1->AddPage(QStringLiteral("Grupo de Contas"));
    TabGrupoContas->SetName(QStringLiteral("TabGrupoContas"));
    TabCentroCusto = PageControl1->AddPage(QStringLiteral("Centro de Custos"));
    TabCentroCusto->SetName(QStringLiteral("TabCentroCusto"));
    TabCaixas = PageControl1->AddPage(QStringLiteral("Caixas"));
    TabCaixas->SetName(QStringLiteral("TabCaixas"));
    TabFiltros = PageControl1->AddPage(QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    MontaMovimentos();
    // The code and description names given here become the fields of the memory table, so they
    // must match the Codigo and Descricao entries of the same table in AbreResumos, which writes
    // through those names.
    DBGridConta = MontaResumo(TabContas, QConta, DsConta, QStringLiteral("Conta"), "cxmv_conta_id",
                              "Cód.Conta", "conta_descricao", "Conta");
    DBGridGrupoConta =
        MontaResumo(TabGrupoContas, QGrupoConta, DsGrupoConta, QStringLiteral("GrupoConta"),
                    "cxmv_grupoconta_cod", "Cód.Grupo", "cxmv_grupoconta_des", "Grupo de Conta");
    DBGridCentroCusto =
        MontaResumo(TabCentroCusto, QCentroCusto, DsCentroCusto, QStringLiteral("CentroCusto"),
                    "cxmv_cc_cod", "Cód.CC", "cxmv_cc_desc", "Centro de Custo");
    DBGridCaixa = MontaResumo(TabCaixas, QCaixa, DsCaixa, QStringLiteral("Caixa"), "cxmv_cx_cod",
                              "Cód.Caixa", "cxmv_cx_des", "Caixa");
    MontaFiltros();

    // Has no grid or data source: it is opened by SelecionarRell and read by the export, so
    // exporting does not disturb the rows and marks on screen.
    QCxmvRell = CriaQueryExtrato(this, "QCxmvRell");
    DeclaraDinheiroExtrato(
        *QCxmvRell, {"credito", "debito", "acumulado", "t_acumulado", "t_entrada", "t_saida"});
}

void TFrmExtrMovCx::MontaConfiguracao(QWidget *pai)
{
    auto *h = new QHBoxLayout(pai);
    auto *filtros = new QGridLayout;
    h->addLayout(filtros);
    TLayoutFiltros l(pai, filtros);
    // The position of the items is what the code tests: index 0 is the reconciliation date and
    // index 1 the launch date, kept as TipoData and sent to the report as P_TPDT.
    ComboData = l.Combo(0, 0, "ComboData", "Data", {"Dt. Conciliação", "Dt. Lançamento"});
    ComboData->SetItemIndex(0);
    Dti = l.Data(0, 2, "Dti", "De");
    Dtf = l.Data(0, 4, "Dtf", "Até");
    l.Codigo(1, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    ComboLayoutImpres =
        l.Combo(2, 0, "ComboLayoutImpres", "Layout Impressão", {"Layout - 1", "Layout - 2"});
    ComboLayoutImpres->SetItemIndex(0);
    // Not shown to the user, but its index is still read: RelatorioExtrato sends it as P_VISAO for
    // the second layout. It therefore has to exist and have an item selected.
    ComboBoxTipoCob = new TComboBox(pai);
    ComboBoxTipoCob->SetName(QStringLiteral("ComboBoxTipoCob"));
    for (const char *item : {"Todos", "Débito", "Crédito"})
        ComboBoxTipoCob->Items().Add(QString::fromUtf8(item));
    ComboBoxTipoCob->SetItemIndex(0);
    ComboBoxTipoCob->setVisible(false);

    // The items follow the switch in RgVerificadoClick: 1 keeps the rows with a check date, 2
    // those without, and 0 shows all.
    RgVerificado = new TRadioGroup(pai);
    RgVerificado->SetName(QStringLiteral("RgVerificado"));
    RgVerificado->SetCaption(QStringLiteral("Movimentos Verificados"));
    for (const char *item : {"Todos", "Conciliados", "Não Conciliados"})
        RgVerificado->Items().Add(QString::fromUtf8(item));
    RgVerificado->SetItemIndex(0);
    // Connected after the initial index is set. The handler works on QCxmv, which MontaMovimentos
    // creates later than this panel.
    RgVerificado->OnClick = {this, [this](QObject *s) { RgVerificadoClick(s); }};
    h->addWidget(RgVerificado);

    auto *saldos = new QGridLayout;
    // Each call fills two grid columns, the caption and its value to the right. That is why the
    // second group of labels starts at column 2. The returned label is the value, which
    // MostraSaldos and RecalculaTotais rewrite.
    const auto rotulo = [pai, saldos](int linha, int coluna, const char *texto, const char *nome) {
        saldos->addWidget(new TLabel(QString::fromUtf8(texto), pai), linha, coluna);
        auto *valor = new TLabel(QStringLiteral("0,00"), pai);
        valor->SetName(QString::fromLatin1(nome));
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valor->setMinimumWidth(90);
        saldos->addWidget(valor, linha, coluna + 1);
        return valor;
    };
    lbSaldoInicial = rotulo(0, 0, "Saldo Inicial:", "lbSaldoInicial");
    lbSaldoFinal = rotulo(1, 0, "Saldo Final:", "lbSaldoFinal");
    lbEntradas = rotulo(0, 2, "Entradas:", "lbEntradas");
    lbSaidas = rotulo(1, 2, "Saídas:", "lbSaidas");
    lbDiferenca = rotulo(2, 2, "Diferença:", "lbDiferenca");
    lbUltimoFechamento = new TLabel(QString(), pai);
    lbUltimoFechamento->SetName(QStringLiteral("lbUltimoFechamento"));
    lbUltimoFechamento->setVisible(false);
    h->addLayout(saldos);
    h->addStretch(1);
}

void TFrmExtrMovCx::MontaFiltros()
{
    auto *v = new QVBoxLayout(TabFiltros);
    auto *filtros = new QGridLayout;
    v->addLayout(filtros);
    v->addStretch(1);
    // Partner and account take a single code; the other lookups on this page accept several, as
    // set in CriaLookups. The values are not applied as they are typed: they are read by Filtros
    // when a selection, report or export starts.
    TLayoutFiltros l(TabFiltros, filtros);
    l.Codigo(0, 0, "Parceiro", "Editpar", Editpar, "EditparDes", EditparDes, "bbPar", bbPar);
    l.Codigo(1, 0, "Conta", "EditConta", EditConta, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    l.Codigo(2, 0, "Tipo de Cobrança", "EditTcCod", EditTcCod, "EditTcDes", EditTcDes, "bbTc",
             bbTc);
    l.Codigo(3, 0, "Empresa", "EditEmpCod", EditEmpCod, "EditEmpDes", EditEmpDes, "bbEmp", bbEmp);
    l.Codigo(4, 0, "Centro de Custo", "EditCCCod", EditCCCod, "EditCCDes", EditCCDes, "bbCC", bbCC);
    EditDocnum = l.Edit(5, 0, "EditDocnum", "Doc/ Nota Fiscal");
    Edit1 = l.Edit(6, 0, "Edit1", "Valor do Movimento Entre:");
    Edit3 = l.Edit(6, 2, "Edit3", "e");
}

void TFrmExtrMovCx::MontaMovimentos()
{
    // Kept prepared on the connection: a user pressing "&Selecionar" again with the same filters
    // (other values) does not have the statement analysed again.
    QCxmv = new TQueryPreparada(&dbvux(), this);
    QCxmv->setObjectName(QStringLiteral("QCxmv"));
    // With cached updates the "check" marks can be edited and posted without writing to the
    // database. Reconciling uses separate update statements on cxmv.
    QCxmv->SetCachedUpdates(true);
    // Most of these columns are sent empty by the screen's statement and filled by SomaMovimentos.
    // They are declared as money so that the filled values are shown with the grid's format.
    DeclaraDinheiroExtrato(*QCxmv, {"credito", "debito", "acumulado", "fretsaldovlsaldo",
                                    "t_acumulado", "t_entrada", "t_saida", "valor"});
    DsCxmv = CriaFonteExtrato(this, "DsCxmv", QCxmv);

    auto *v = new QVBoxLayout(TabMovimentos);
    // The bank statement shares the splitter with the movements. Its group starts hidden and
    // AbreOfx shows it when the filter names one bank register.
    SplitterOfx = new TSplitter(Qt::Vertical, TabMovimentos);
    SplitterOfx->setObjectName(QStringLiteral("SplitterOfx"));
    v->addWidget(SplitterOfx, 1);

    DBGridCXMV = CriaGradeExtrato(SplitterOfx, QStringLiteral("DBGridCXMV"), DsCxmv);
    SplitterOfx->AddControl(DBGridCXMV);
    // The mark must stay the first column: Selecionar resets the title of column 0, and
    // DBGridCXMVTitleClick treats a click on column 0 as "mark or unmark all".
    ColunaExtrato(DBGridCXMV, "check", " ", 20);
    ColunaExtrato(DBGridCXMV, "c_cxmvempparcod", "Empresa", 55);
    ColunaExtrato(DBGridCXMV, "cxmv_cx_des", "Caixa", 150);
    ColunaExtrato(DBGridCXMV, "cxmvcod", "Cod.Mov", 60);
    ColunaExtrato(DBGridCXMV, "cxmv_d_conc", "Dt.Conc", 75);
    ColunaExtrato(DBGridCXMV, "cxmvdlanc", "Dt.Lan", 120);
    ColunaExtrato(DBGridCXMV, "credito", "Crédito", 85);
    ColunaExtrato(DBGridCXMV, "debito", "Débito", 85);
    ColunaExtrato(DBGridCXMV, "acumulado", "Acumulado", 95);
    ColunaExtrato(DBGridCXMV, "cxmv_conta_id", "Cód.Conta", 60);
    ColunaExtrato(DBGridCXMV, "conta_descricao", "Conta", 150);
    ColunaExtrato(DBGridCXMV, "tctdoc", "Tipo.Doc", 55);
    ColunaExtrato(DBGridCXMV, "doc_notafiscal", "NF", 70);
    ColunaExtrato(DBGridCXMV, "docparc", "Parcela", 50);
    ColunaExtrato(DBGridCXMV, "cxmv_par_des", "Parceiro", 180);
    ColunaExtrato(DBGridCXMV, "cxmv_cc_id", "Cód.Centro.Custo", 60);
    ColunaExtrato(DBGridCXMV, "cc_descricao", "Centro de Custo", 120);
    ColunaExtrato(DBGridCXMV, "cxmvobs", "Obs", 200);
    ColunaExtrato(DBGridCXMV, "cxmv_fun_des", "Funcionário", 120);
    ColunaExtrato(DBGridCXMV, "historico", "Histórico", 150);
    DBGridCXMV->OnDblClick = {this, [this](QObject *s) { DBGridCXMVDblClick(s); }};
    DBGridCXMV->OnTitleClick = {this, [this](TColumn *c) { DBGridCXMVTitleClick(c); }};
    PintaGradeExtrato(DBGridCXMV, "acumulado", true);

    GroupBoxOfx = new TGroupBox(QStringLiteral("Extrato OFX"), SplitterOfx);
    GroupBoxOfx->setObjectName(QStringLiteral("GroupBoxOfx"));
    SplitterOfx->AddControl(GroupBoxOfx);
    auto *ofx = new QHBoxLayout(GroupBoxOfx);
    QCxmvOfx = CriaQueryExtrato(this, "QCxmvOfx");
    DeclaraDinheiroExtrato(*QCxmvOfx, {"cxmvofxtrnamt", "conciliado", "restante"});
    DsCxmvOfx = CriaFonteExtrato(this, "DsCxmvOfx", QCxmvOfx);
    DBGridOfx = CriaGradeExtrato(GroupBoxOfx, QStringLiteral("DBGridOfx"), DsCxmvOfx);
    ColunaExtrato(DBGridOfx, "cxmvofxdtposted", "Dt.Doc", 110);
    ColunaExtrato(DBGridOfx, "cxmvofxtrntype", "Tipo", 35);
    ColunaExtrato(DBGridOfx, "cxmvofxtrnamt", "Valor", 85);
    ColunaExtrato(DBGridOfx, "conciliado", "Conciliado", 85);
    ColunaExtrato(DBGridOfx, "restante", "Restante", 85);
    ofx->addWidget(DBGridOfx, 1);
    QCxmvOfxDet = CriaQueryExtrato(this, "QCxmvOfxDet");
    DeclaraDinheiroExtrato(*QCxmvOfxDet, {"cxmvofxtrnamt"});
    DsCxmvOfxDet = CriaFonteExtrato(this, "DsCxmvOfxDet", QCxmvOfxDet);
    DBGridOfxDet = CriaGradeExtrato(GroupBoxOfx, QStringLiteral("DBGridOfxDet"), DsCxmvOfxDet);
    ColunaExtrato(DBGridOfxDet, "cxmvofxtrnamt", "Valor", 85);
    ColunaExtrato(DBGridOfxDet, "cxmvofxchecknum", "Documento", 120);
    ColunaExtrato(DBGridOfxDet, "cxmvofxmemo", "Descrição", 260);
    ofx->addWidget(DBGridOfxDet, 1);
    // Keeps the detail list in step with the summary line: moving to another line reloads
    // QCxmvOfxDet for that line's type.
    QCxmvOfx->AfterScroll = {this, [this](TDataSet &) { QCxmvOfxAfterScroll(); }};
    GroupBoxOfx->setVisible(false);

    ProgressBar1 = new TProgressBar(TabMovimentos);
    ProgressBar1->SetName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    v->addWidget(ProgressBar1);
    StatusMovimentos = new TStatusBar(TabMovimentos);
    StatusMovimentos->SetName(QStringLiteral("StatusMovimentos"));
    // The panels are addressed by position. MostraSaldos writes the number of rows into panel 2,
    // so a new panel must not be put before it.
    for (const auto &[texto, largura] : std::initializer_list<std::pair<const char *, int>>{
             {"(Duplo clique no registro para marcar/desmarcar o movimento como 'Verificado')",
              470},
             {"Qtde de Registros:", 110},
             {"0", 80}}) {
        TStatusPanel &p = StatusMovimentos->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        p.SetWidth(largura);
    }
    v->addWidget(StatusMovimentos);
    StatusMarcados = new TStatusBar(TabMovimentos);
    StatusMarcados->SetName(QStringLiteral("StatusMarcados"));
    // Panels 1 and 3 hold the count and the sum of the marked rows; AtualizaMarcados writes them
    // by these positions.
    for (const auto &[texto, largura] : std::initializer_list<std::pair<const char *, int>>{
             {"Movimentos selecionados:", 150}, {"0", 80}, {"Total R$:", 70}, {"0,00", 110}}) {
        TStatusPanel &p = StatusMarcados->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        p.SetWidth(largura);
    }
    v->addWidget(StatusMarcados);
}

TDBGrid *TFrmExtrMovCx::MontaResumo(TTabSheet *pagina, TMemTable *&tabela, TDataSource *&fonte,
                                    const QString &nome, const char *campoCodigo,
                                    const char *tituloCodigo, const char *campoDescricao,
                                    const char *tituloDescricao)
{
    // tabela and fonte are references to members of the form, so the objects created here are
    // stored directly in QConta, DsConta and their counterparts. The names are built from nome:
    // "Conta" gives QConta, DsConta and DBGridConta.
    tabela = new TMemTable(this);
    tabela->setObjectName(QStringLiteral("Q") + nome);
    // A memory table has no statement to take its structure from, so the fields are declared in
    // full. AbreResumos later opens it and appends the rows.
    tabela->AddField(QString::fromLatin1(campoCodigo), ftInteger);
    tabela->AddField(QString::fromLatin1(campoDescricao), ftString, 254);
    DeclaraDinheiroExtrato(*tabela, {"credito", "debito", "diferenca"});
    fonte = new TDataSource(this);
    fonte->setObjectName(QStringLiteral("Ds") + nome);
    fonte->SetDataSet(tabela);
    auto *v = new QVBoxLayout(pagina);
    TDBGrid *grade = CriaGradeExtrato(pagina, QStringLiteral("DBGrid") + nome, fonte);
    ColunaExtrato(grade, campoCodigo, tituloCodigo, 70);
    ColunaExtrato(grade, campoDescricao, tituloDescricao, 260);
    ColunaExtrato(grade, "credito", "Crédito", 100);
    ColunaExtrato(grade, "debito", "Débito", 100);
    ColunaExtrato(grade, "diferenca", "Diferença", 100);
    PintaGradeExtrato(grade, "diferenca", false);
    v->addWidget(grade);
    return grade;
}

void TFrmExtrMovCx::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    PageControl1->SetActivePage(TabMovimentos);
    // The lookups attach to the edits and buttons, so they are created after the constructor has
    // built the screen.
    CriaLookups();
    TCompCtrl::Cria(EditDocnum);
}

void TFrmExtrMovCx::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // With tipo 1 the statement finds the description for a typed code, passed as :0; otherwise it
    // is the search list by description, with the code as its first column. Typing 12 in the
    // register box looks up the description of register 12, provided its status is 'A'.
    const bool codigo = tipo == 1;
    // The edit and its button lead to the same pair of statements, so typing and searching apply
    // the same restrictions. A sender that matches no branch leaves sql as it was.
    if (sender == EditCxCod || sender == bbCx) {
        sql = codigo ? QStringLiteral("select cxdes as Descrição from cx where cxcod=:0 and "
                                      "cxsta = 'A' ")
                     : QStringLiteral("select cxcod as Código,cxdes as Descrição from cx where "
                                      "cxdes like :0 and cxsta = 'A' order by Descrição");
    } else if (sender == Editpar || sender == bbPar) {
        sql = codigo ? QStringLiteral("select pardes from par where parcod=:0 and parsit<>'I' ")
                     : QStringLiteral("select parcod as Código,pardes as Descrição,parcnpjcpf as "
                                      "CPF from par where pardes like :0 and parsit<>'I' order "
                                      "by pardes");
    } else if (sender == EditConta || sender == bbConta) {
        sql = codigo ? QStringLiteral("select conta_descricao as Descrição from conta where "
                                      "conta_id=:0 ")
                     : QStringLiteral("select conta_id,conta_descricao as Descrição from conta "
                                      "where conta_descricao like :0 order by Descrição");
    } else if (sender == EditTcCod || sender == bbTc) {
        sql = codigo ? QStringLiteral("select tcdes as Descrição from tc where tccod=:0 ")
                     : QStringLiteral("select tccod,tcdes as Descrição from tc where tcdes like "
                                      ":0 order by Descrição");
    } else if (sender == EditEmpCod || sender == bbEmp) {
        // The join to emp limits the choice to parties registered as companies. The description
        // returned is "parfan", while the search itself runs on "pardes".
        sql = codigo ? QStringLiteral("select parfan from par join emp on empparcod = parcod "
                                      "where parcod=:0 and parsit<>'I' ")
                     : QStringLiteral("select parcod as Código,parfan as Fantasia,pardes as "
                                      "Razao,parcnpjcpf as CPF from par join emp on empparcod = "
                                      "parcod where pardes like :0 and parsit<>'I' order by "
                                      "pardes");
    } else if (sender == EditCCCod || sender == bbCC) {
        // The cost centres of the company's deepest level.
        const QString nivel =
            QStringLiteral(" and cc_nivel = (select conf_nivel_maximo_cc from conf where "
                           "confempparcod = ") +
            QString::number(Sessao.CodigoEmpresa) + QStringLiteral(")");
        // The level condition goes into both forms: a typed code of a higher-level cost centre is
        // no more accepted than one picked from the list. In the list it must come before the
        // "order by".
        sql = codigo
                  ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 ") + nivel
                  : QStringLiteral("select cc_id as Código,cc_descricao as Descrição from "
                                   "centro_custo where cc_descricao like :0") +
                        nivel + QStringLiteral(" order by Descrição");
    }
}

void TFrmExtrMovCx::CriaLookups()
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // Multiple selection is enabled exactly where the statements filter through filtro.Codigos,
    // which takes the description too. Editpar and EditConta go through filtro.Codigo, which takes
    // one code.
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql)->SetSelecaoMultipla(true);
    TCriadorLookup::Create(Editpar, {EditparDes}, bbPar, sql);
    TCriadorLookup::Create(EditConta, {EditContaDes}, bbConta, sql);
    TCriadorLookup::Create(EditTcCod, {EditTcDes}, bbTc, sql)->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditEmpCod, {EditEmpDes}, bbEmp, sql)->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditCCCod, {EditCCDes}, bbCC, sql)->SetSelecaoMultipla(true);
}

void TFrmExtrMovCx::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The period starts as the current day by the server's clock, so a workstation with a wrong
    // date still proposes the right one. This happens on every show and replaces a period entered
    // before.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFrmExtrMovCx::FormClose(QObject *sender, TCloseAction &action)
{
    QCxmv->Close();
    QGrupoConta->Close();
    TFormBase::FormClose(sender, action);
}

void TFrmExtrMovCx::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsCxmv, key, 54, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Copies the controls into a plain structure. Selecionar passes one such copy to the statement,
// the balances, the summaries and the bank panel, so all of them describe the same choice. The
// texts are copied untrimmed; the code using them trims where needed.
TFiltrosExtrato TFrmExtrMovCx::Filtros() const
{
    TFiltrosExtrato f;
    f.TipoData = ComboData->ItemIndex();
    f.Inicio = Dti->Date();
    f.Fim = Dtf->Date();
    f.CaixaCod = EditCxCod->Text();
    f.CaixaDes = EditCxDes->Text();
    f.ParCod = Editpar->Text();
    f.ContaCod = EditConta->Text();
    f.TcCod = EditTcCod->Text();
    f.TcDes = EditTcDes->Text();
    f.EmpCod = EditEmpCod->Text();
    f.EmpDes = EditEmpDes->Text();
    f.CCCod = EditCCCod->Text();
    f.CCDes = EditCCDes->Text();
    f.DocNum = EditDocnum->Text();
    f.ValorDe = Edit1->Text();
    f.ValorAte = Edit3->Text();
    return f;
}

QString TFrmExtrMovCx::SQLMovimentos(const TFiltrosExtrato &f, TFiltroSelecao &filtro,
                                     bool exportacao)
{
    // The movements that pass every filter; then, for each register listed, its daily opening
    // balances over the days its movements fall on only: the balance before the first of them
    // plus the net of each earlier day (every movement of the register counts there, filtered
    // or not). The day's net is summed from cxmv with the rule of sd.vw_cxmv_dados, whose
    // restriction to one register and a few days reaches the movements' index (sd.vw_fech_caixa,
    // grouped, does not take it).
    if (!exportacao) {
        // The screen's rows are the movements alone, straight from cxmv (SQLMeioExtratoTela), in
        // their order (date, then code: each register's and day's own order); their day's
        // opening balance, the running sums and totals and the descriptions beside the codes are
        // filled in on the workstation (SomaMovimentos), the balances from one statement over
        // the registers and days the rows show (SQLSaldosDiasExtrato).
        const QString meio = SQLMeioExtratoTela(f, filtro);
        // The columns written as typed nulls hold the places SomaMovimentos fills; their casts fix
        // the type and length, such as varchar(80) for the register with its code. The filters are
        // applied outside the inner select because they use its output names. The final order by
        // date and code is a requirement, since the running sums follow the order of the rows.
        return QStringLiteral(
                   "select cast(' ' as varchar(1)) as \"check\", m.cxmvempparcod as "
                   "c_cxmvempparcod, cast(null as varchar(80)) as cxmv_cx_des, "
                   "m.cxmvempparcod, m.cxmvcod, m.cxmv_d_conc, m.cxmvdlanc, m.credito, m.debito, "
                   "m.cxmv_conta_id, cast(null as varchar(60)) as conta_descricao, cast(null as "
                   "varchar(4)) as tctdoc, m.doc_notafiscal, m.docparc, cast(null as "
                   "varchar(120)) as cxmv_par_des, m.cxmv_cc_id, cast(null as varchar(60)) as "
                   "cc_descricao, m.cxmvobs, m.cxmv_fun_des, m.historico, m.cxmv_tipo, "
                   "m.cxmv_tipo as tipo, m.cxmvcheckdt, m.cxmv_cx_cod, m.cxmv_par_cod, "
                   "m.cxmv_grupoconta_cod, cast(null as varchar(60)) as cxmv_grupoconta_des, "
                   "cast(null as varchar(40)) as cxmv_cx_nome, m.cxmv_tc_cod, m.cxmv_vlnat, "
                   "cast(null as date) as fretsaldodt, cast(null as numeric) as "
                   "fretsaldovlsaldo, cast(null as double precision) as acumulado, cast(null as "
                   "double precision) as t_acumulado, cast(null as double precision) as "
                   "t_entrada, cast(null as double precision) as t_saida, case when m.credito = "
                   "0 then m.debito else m.credito end as valor from (") +
               meio + QStringLiteral(") as m where 1=1") + CondicoesExtrato(f, filtro, true) +
               QStringLiteral(" order by m.cxmv_d_conc, m.cxmvcod");
    }
    const QString meio = SQLMeioExtrato(f, filtro);
    const QString condicoes = CondicoesExtrato(f, filtro, true);
    // "mov" holds the filtered movements, "lim" each register's first and last day, and "fech" the
    // opening balance per day. The window sums the nets up to and including the day, and
    // subtracting the day's own net leaves the opening. With 100 before the first day and nets of
    // +30 and -10, the first day opens at 100 + 30 - 30 = 100 and the second at 100 + 20 + 10 =
    // 130.
    const QString movimentosDias =
        QStringLiteral("with mov as (select m.* from cx join (") + meio +
        QStringLiteral(") as m on cxcod = m.cxmv_cx_cod where 1=1") + condicoes +
        QStringLiteral(
            "), lim as (select cxmv_cx_cod as caixa_id, min(cxmv_d_conc) as d0, "
            "max(cxmv_d_conc) as d1 from mov group by cxmv_cx_cod), "
            "fech as (select lim.caixa_id, f.dtmov, coalesce(s.fretsaldovlsaldo, 0) + "
            "sum(f.vlmov) over (partition by lim.caixa_id order by f.dtmov rows between "
            "unbounded preceding and current row) - f.vlmov as vlsaldoinicial from lim "
            "left join lateral (select fretsaldovlsaldo from f_retornar_saldo_anterior(lim.d0) "
            "where fretsaldocxcod = lim.caixa_id) s on true "
            "cross join lateral (select coalesce(n.cxmv_d_conc, n.cxmvdlanc::date) as dtmov, "
            "coalesce(sum(case n.cxmvtipo when 'C' then n.cxmvv when 'D' then -n.cxmvv end), "
            "0) as vlmov from cxmv n where n.cxmvcxcod = lim.caixa_id and "
            "coalesce(n.cxmv_d_conc, n.cxmvdlanc::date) between lim.d0 and lim.d1 and "
            "n.cxmvsta is distinct from 'X' group by 1) f)");
    // "acumulado" starts again from the opening balance for each register and day: an opening of
    // 100 with movements of +50 and -20 gives 150 and 130. The totals use an empty window, so they
    // cover all rows and repeat on each one.
    return movimentosDias +
           QStringLiteral(
               // The running sums are worked out over the few columns they need and joined
               // back to the wide rows by the movement's key: the window's sorts then move
               // narrow rows, and the wide ones are sorted once, for the final order.
               ", w as (select mov.cxmv_cod as w_cod, cast(coalesce(fech.vlsaldoinicial, 0) + "
               "sum(mov.cxmv_vlnat) over (partition by mov.cxmv_cx_cod, fech.dtmov order by "
               "mov.cxmv_d_conc, mov.cxmv_cod) as double precision) as acumulado, "
               "cast(coalesce(fech.vlsaldoinicial, 0) + sum(mov.cxmv_vlnat) over () as double "
               "precision) as t_acumulado, "
               "sum(mov.credito) over () as t_entrada, sum(mov.debito) over () as t_saida "
               "from mov left join fech on fech.caixa_id = mov.cxmv_cx_cod and "
               "fech.dtmov = mov.cxmv_d_conc) "
               "select mov.cxmvdlanc, mov.conta_dtemi, mov.conta_dvenc, mov.doc_notafiscal, "
               "mov.docparc, mov.cxmv_conta_id, mov.conta_descricao, mov.conta_contabil, "
               "mov.conta_descricao as conta_descricao_1, mov.cxmv_par_cod, "
               "mov.cxmv_par_des, mov.credito, mov.debito, w.acumulado, w.t_acumulado, "
               "w.t_entrada, w.t_saida from mov join w on w.w_cod = mov.cxmv_cod order by "
               "mov.cxmv_d_conc, mov.cxmv_cod");
}

namespace {

// The descriptions the screen's statement leaves empty, each with the column of the code it
// belongs to and where it is read (the joins of sd.vw_cxmv_dados).
struct TDescricaoExtrato
{
    const char *CampoCodigo;
    const char *CampoDescricao;
    const char *Tabela;
    const char *Codigo;
    const char *Descricao;
};

// The position in this table is the "tipo" that travels through the union and back, and the index
// of the code sets and result lists. SomaMovimentos takes entry 0 as the registers to build their
// labels, so that entry must stay first.
const TDescricaoExtrato DescricoesExtrato[] = {
    {"cxmv_cx_cod", "cxmv_cx_nome", "cx", "cxcod", "cxdes"},
    {"cxmv_conta_id", "conta_descricao", "conta", "conta_id", "conta_descricao"},
    {"cxmv_grupoconta_cod", "cxmv_grupoconta_des", "grupo_conta", "gc_id", "gc_descricao"},
    {"cxmv_cc_id", "cc_descricao", "centro_custo", "cc_id", "cc_descricao"},
    {"cxmv_par_cod", "cxmv_par_des", "par", "parcod", "pardes"},
    {"cxmv_tc_cod", "tctdoc", "tc", "tccod", "tctdoc"}};
// Serves as the number of kinds and also as the tag of the balance rows in LeDescricoesExtrato,
// being the first value no kind uses.
constexpr int QuantidadeDescricoesExtrato = int(std::size(DescricoesExtrato));

// The first and last day a register's listed movements fall on.
struct TDiasCaixaExtrato
{
    QDate Primeiro;
    QDate Ultimo;
};

// Money in cents, as numeric(15,2) keeps it: sums of cents are exact, and a number of cents
// divided by 100 is the double the server's numeric becomes on the workstation.
qint64 CentavosExtrato(double valor)
{
    // Rounds rather than truncates: 0.29 * 100 is 28.999999999999996 in a double and has to give
    // 29 cents.
    return qRound64(valor * 100);
}

// Each kind's descriptions by code, for the codes given, in one statement (kept prepared).
// With `antes`, the same statement also gives each of those registers' balance before its first
// day ("f_retornar_saldo_anterior"; none is 0), in cents, into `saldosAntes`.
QList<QHash<int, Variant>> LeDescricoesExtrato(const QList<QSet<int>> &codigos,
                                               const QHash<int, TDiasCaixaExtrato> *antes = nullptr,
                                               QHash<int, qint64> *saldosAntes = nullptr)
{
    // Only the kinds with codes to look up: a table no row names is neither planned nor read
    // (nor, on a connection's first press, loaded into the server's catalogue caches).
    QStringList partes;
    // codigos must have one set for each entry of DescricoesExtrato, in the same order.
    for (int i = 0; i < QuantidadeDescricoesExtrato; ++i) {
        if (codigos[i].isEmpty())
            continue;
        const TDescricaoExtrato &d = DescricoesExtrato[i];
        // arg(i) runs first and fills both %1 marks, the tag and the parameter name, so kind 3
        // uses :c3. The later call fills the names. Each description is cast to varchar so that
        // the parts of the union agree in type.
        partes << QStringLiteral("select %1 as tipo, %2 as codigo, cast(%3 as varchar) as "
                                 "descricao from %4 where %2 = any(cast(:c%1 as integer[]))")
                      .arg(i)
                      .arg(QString::fromLatin1(d.Codigo), QString::fromLatin1(d.Descricao),
                           QString::fromLatin1(d.Tabela));
    }
    // The balances travel in the same union as one more part, with the register as code and the
    // balance as text. Registers without an earlier balance come back as 0 because of the left
    // join.
    const bool comSaldos = antes && !antes->isEmpty();
    if (comSaldos)
        partes << QStringLiteral(
                      "select %1 as tipo, l.caixa_id as codigo, cast(coalesce("
                      "s.fretsaldovlsaldo, 0) as varchar) as descricao from unnest(cast(:caixas "
                      "as integer[]), cast(:inicios as date[])) as l(caixa_id, d0) left join "
                      "lateral (select fretsaldovlsaldo from f_retornar_saldo_anterior(l.d0) "
                      "where fretsaldocxcod = l.caixa_id) s on true")
                      .arg(QuantidadeDescricoesExtrato);
    // The result has one hash per kind even when some stay empty, so callers can index it without
    // checking. With nothing to look up it returns before a query is made.
    QList<QHash<int, Variant>> descricoes(QuantidadeDescricoesExtrato);
    if (partes.isEmpty())
        return descricoes;
    TQueryPreparada consulta(&dbvux());
    consulta.SQL().SetText(partes.join(QStringLiteral(" union all ")));
    for (int i = 0; i < QuantidadeDescricoesExtrato; ++i) {
        if (codigos[i].isEmpty())
            continue;
        QStringList numeros;
        for (int c : codigos[i])
            numeros << QString::number(c);
        // The codes go as one array literal, such as {3,7}. The statement's text therefore depends
        // on which kinds are present and not on how many codes there are, which lets the prepared
        // statement be used again.
        consulta.ParamByName(QStringLiteral("c%1").arg(i))
            .SetAsString(u'{' + numeros.join(u',') + u'}');
    }
    if (comSaldos) {
        QStringList caixas, inicios;
        // Both lists are filled in one pass, because unnest pairs them by position: the third date
        // belongs to the third register.
        for (auto it = antes->cbegin(); it != antes->cend(); ++it) {
            caixas << QString::number(it.key());
            inicios << it->Primeiro.toString(Qt::ISODate);
        }
        consulta.ParamByName(QStringLiteral("caixas")).SetAsString(u'{' + caixas.join(u',') + u'}');
        consulta.ParamByName(QStringLiteral("inicios"))
            .SetAsString(u'{' + inicios.join(u',') + u'}');
    }
    consulta.Open();
    TField &tipo = consulta.FieldByName(QStringLiteral("tipo"));
    TField &codigo = consulta.FieldByName(QStringLiteral("codigo"));
    TField &descricao = consulta.FieldByName(QStringLiteral("descricao"));
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const int t = tipo.AsInteger();
        // The tag beyond the last kind marks a balance row. Its text is the server's numeric with
        // a decimal point, so "1234.50" becomes 123450 cents.
        if (t == QuantidadeDescricoesExtrato) {
            if (saldosAntes)
                saldosAntes->insert(codigo.AsInteger(),
                                    CentavosExtrato(descricao.AsString().toDouble()));
        } else {
            descricoes[t].insert(codigo.AsInteger(), descricao.Value());
        }
    }
    return descricoes;
}

// A register and a day (Julian day number).
using TChaveDiaExtrato = QPair<int, qint64>;

// The opening balance of each day with movements of each register, from the first to the last
// day of its listed movements: the balance before the first ("f_retornar_saldo_anterior", one
// indexed sum) plus the net of each earlier day of the range (every movement of the register
// counts there, filtered or not; the rule of sd.vw_cxmv_dados, summed straight from cxmv).
QHash<TChaveDiaExtrato, Variant> LeSaldosDiasExtrato(const QHash<int, TDiasCaixaExtrato> &dias)
{
    QHash<TChaveDiaExtrato, Variant> saldos;
    if (dias.isEmpty())
        return saldos;
    // The three lists are built in the same pass over dias, since the statement pairs register,
    // first day and last day by position.
    QStringList caixas, inicios, fins;
    for (auto it = dias.cbegin(); it != dias.cend(); ++it) {
        caixas << QString::number(it.key());
        inicios << it->Primeiro.toString(Qt::ISODate);
        fins << it->Ultimo.toString(Qt::ISODate);
    }
    TQueryPreparada consulta(&dbvux());
    // Works like "fech" in the export, but over the registers and days given. A day without
    // movements yields no row. Nulls are turned into 0 both in the balance before the range and in
    // the day's net, so a missing value does not blank the balances after it.
    consulta.SQL().SetText(QStringLiteral(
        "select l.caixa_id, f.dtmov, coalesce(s.fretsaldovlsaldo, 0) + sum(f.vlmov) over "
        "(partition by l.caixa_id order by f.dtmov rows between unbounded preceding and current "
        "row) - f.vlmov as vlsaldoinicial "
        "from unnest(cast(:caixas as integer[]), cast(:inicios as date[]), cast(:fins as "
        "date[])) as l(caixa_id, d0, d1) "
        "left join lateral (select fretsaldovlsaldo from f_retornar_saldo_anterior(l.d0) where "
        "fretsaldocxcod = l.caixa_id) s on true "
        "cross join lateral (select coalesce(n.cxmv_d_conc, n.cxmvdlanc::date) as dtmov, "
        "coalesce(sum(case n.cxmvtipo when 'C' then n.cxmvv when 'D' then -n.cxmvv end), 0) as "
        "vlmov from cxmv n where n.cxmvcxcod = l.caixa_id and coalesce(n.cxmv_d_conc, "
        "n.cxmvdlanc::date) between l.d0 and l.d1 and n.cxmvsta is distinct from 'X' group by "
        "1) f"));
    // The parameters are set by position, in the order the statement names them: registers, first
    // days, last days.
    consulta.Params()[0].SetAsString(u'{' + caixas.join(u',') + u'}');
    consulta.Params()[1].SetAsString(u'{' + inicios.join(u',') + u'}');
    consulta.Params()[2].SetAsString(u'{' + fins.join(u',') + u'}');
    consulta.Open();
    TField &caixa = consulta.FieldByName(QStringLiteral("caixa_id"));
    TField &dia = consulta.FieldByName(QStringLiteral("dtmov"));
    TField &saldo = consulta.FieldByName(QStringLiteral("vlsaldoinicial"));
    // Keyed by register and day number, the same pair SomaMovimentos forms for each row, so a row
    // finds its opening balance directly.
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        saldos.insert(qMakePair(caixa.AsInteger(), dia.AsDateTime().date().toJulianDay()),
                      saldo.Value());
    return saldos;
}

} // namespace

namespace {

// What the sums read of one row of the statement, read once.
struct TLinhaSomaExtrato
{
    // The flags keep a null apart from a real 0: a null is left out of the sums, while a 0 makes a
    // sum exist.
    int Caixa = 0;
    bool TemCaixa = false;
    qint64 Dia = 0; // Julian day
    bool TemDia = false;
    double Natural = 0, Credito = 0, Debito = 0;
    bool TemNatural = false, TemCredito = false, TemDebito = false;
    int Codigos[QuantidadeDescricoesExtrato] = {};
    bool TemCodigo[QuantidadeDescricoesExtrato] = {};
};

bool LeValorSomaExtrato(const TField &f, double &valor)
{
    // On a missing value the output is left untouched, so the caller keeps the 0 the structure
    // starts with.
    const Variant v = f.Value();
    if (v.IsNull() || v.IsEmpty())
        return false;
    valor = v.AsFloat();
    return true;
}

// A sum of no value is NULL, as on the server.
struct TSomaExtrato
{
    double Valor = 0;
    bool Algum = false;
    // The first value is assigned and later ones are added. Null, 5, null, 7 gives 12; if all
    // values are missing, Algum stays false and the result is NULL rather than 0.
    void Soma(bool tem, double v)
    {
        if (!tem)
            return;
        Valor = Algum ? Valor + v : v;
        Algum = true;
    }
    Variant Resultado() const { return Algum ? Variant(Valor) : Variant::Null(); }
};

// Whether the statement's rows are every live movement of their registers on their days: by
// reconciliation date, with no filter but the registers and the period.
bool LinhasCompletasExtrato(const TFiltrosExtrato &f)
{
    // Selected by launch date, the rows of a value day can be incomplete, because other movements
    // of that day may have been launched outside the period. Their sum would then not be the day's
    // net.
    if (f.TipoData == 1)
        return false;
    // Clears the registers from a copy and builds the remaining conditions as the statement would.
    // If that adds no text, no other filter is active. A filter added to CondicoesExtrato is
    // thereby taken into account here without further change.
    TFiltrosExtrato outros = f;
    outros.CaixaCod.clear();
    outros.CaixaDes.clear();
    TFiltroSelecao filtro;
    filtro.Codigos(QStringLiteral("m.cxmvtccod"), outros.TcCod, outros.TcDes);
    return CondicoesExtrato(outros, filtro, true).isEmpty() && filtro.SQL().trimmed().isEmpty();
}

} // namespace

// The first pass reads the rows, the second fills in what belongs to a row and its day, and the
// third writes the totals that are known only at the end. Passes one and two must meet the rows in
// the same order, since linhas is matched by position.
void TFrmExtrMovCx::SomaMovimentos(const TFiltrosExtrato &f)
{
    // Each row gets its day's opening balance and the descriptions beside its codes, then what
    // the export's windows give, summed in the same order and precision: each register's and
    // day's running sum from its opening balance (the rows come per day by date and code), and
    // over every row the natural values, credits and debits, the balance adding each row's own
    // day opening. The rows' values are read once, then the look-ups made, then the rows
    // filled.
    TDataSet &q = *QCxmv;
    // The fields are resolved once, before the loops, instead of by name for every row.
    TField &caixa = q.FieldByName(QStringLiteral("cxmv_cx_cod"));
    TField &data = q.FieldByName(QStringLiteral("cxmv_d_conc"));
    TField &dia = q.FieldByName(QStringLiteral("fretsaldodt"));
    TField &saldoDia = q.FieldByName(QStringLiteral("fretsaldovlsaldo"));
    TField &natural = q.FieldByName(QStringLiteral("cxmv_vlnat"));
    TField &credito = q.FieldByName(QStringLiteral("credito"));
    TField &debito = q.FieldByName(QStringLiteral("debito"));
    TField &acumulado = q.FieldByName(QStringLiteral("acumulado"));
    TField &tAcumulado = q.FieldByName(QStringLiteral("t_acumulado"));
    TField &tEntrada = q.FieldByName(QStringLiteral("t_entrada"));
    TField &tSaida = q.FieldByName(QStringLiteral("t_saida"));
    TField &caixaCodigo = q.FieldByName(QStringLiteral("cxmv_cx_des"));
    TField *codigos[QuantidadeDescricoesExtrato];
    TField *descricoes[QuantidadeDescricoesExtrato];
    for (int i = 0; i < QuantidadeDescricoesExtrato; ++i) {
        codigos[i] = &q.FieldByName(QString::fromLatin1(DescricoesExtrato[i].CampoCodigo));
        descricoes[i] = &q.FieldByName(QString::fromLatin1(DescricoesExtrato[i].CampoDescricao));
    }
    // every row, whatever the "Verificado" filter shows
    const bool filtrado = q.Filtered();
    // Switching the filter off matters for the sums and for the positions: with rows hidden,
    // totals would be partial and hidden rows would stay without a balance. The earlier state is
    // restored at the end.
    q.SetFiltered(false);
    const bool completas = LinhasCompletasExtrato(f);
    std::vector<TLinhaSomaExtrato> linhas;
    linhas.reserve(size_t(q.RecordCount()));
    QList<QSet<int>> usados(QuantidadeDescricoesExtrato);
    QHash<int, TDiasCaixaExtrato> diasCaixas;
    // With every movement of the days listed, each register's day nets (cents) come from the
    // rows themselves; only the balance before the first day is read.
    QHash<int, QMap<qint64, qint64>> netosDias;
    for (q.First(); !q.Eof(); q.Next()) {
        // Gathers, for each row, the values for the sums and, for all rows together, the distinct
        // codes to look up and the range of days per register.
        TLinhaSomaExtrato l;
        for (int i = 0; i < QuantidadeDescricoesExtrato; ++i) {
            const Variant c = codigos[i]->Value();
            if (c.IsNull() || c.IsEmpty())
                continue;
            l.Codigos[i] = c.AsInteger();
            l.TemCodigo[i] = true;
            usados[i].insert(l.Codigos[i]);
        }
        l.TemNatural = LeValorSomaExtrato(natural, l.Natural);
        l.TemCredito = LeValorSomaExtrato(credito, l.Credito);
        l.TemDebito = LeValorSomaExtrato(debito, l.Debito);
        const Variant c = caixa.Value();
        l.TemCaixa = !(c.IsNull() || c.IsEmpty());
        l.Caixa = l.TemCaixa ? c.AsInteger() : 0;
        const Variant d = data.Value();
        l.TemDia = !(d.IsNull() || d.IsEmpty());
        // A row takes part in the opening balances only with both register and day. The range is
        // widened by comparison, so it does not depend on the order of the rows.
        if (l.TemCaixa && l.TemDia) {
            const QDate dd = d.AsDate();
            l.Dia = dd.toJulianDay();
            auto it = diasCaixas.find(l.Caixa);
            if (it == diasCaixas.end())
                diasCaixas.insert(l.Caixa, {dd, dd});
            else {
                it->Primeiro = qMin(it->Primeiro, dd);
                it->Ultimo = qMax(it->Ultimo, dd);
            }
            // The entry is created even when the movement has no value, adding 0, so that its day
            // still receives an opening balance.
            if (completas)
                netosDias[l.Caixa][l.Dia] += l.TemNatural ? CentavosExtrato(l.Natural) : 0;
        }
        linhas.push_back(l);
    }
    QHash<TChaveDiaExtrato, Variant> saldos;
    QList<QHash<int, Variant>> nomes;
    // QMap walks the days in ascending order, which the carry-over needs. With 10000 cents before
    // the first day and nets of 3000 and -1000, the first day opens at 100.00, the second at
    // 130.00, and 12000 would carry on to a third.
    if (completas) {
        QHash<int, qint64> antes;
        nomes = LeDescricoesExtrato(usados, &diasCaixas, &antes);
        for (auto c = netosDias.cbegin(); c != netosDias.cend(); ++c) {
            qint64 corrente = antes.value(c.key(), 0);
            for (auto d = c->cbegin(); d != c->cend(); ++d) {
                saldos.insert(qMakePair(c.key(), d.key()), Variant(double(corrente) / 100));
                corrente += d.value();
            }
        }
    } else {
        // The listed rows do not show the whole net of their days here, so the balances are read
        // from the database, where the filtered-out movements count as well.
        nomes = LeDescricoesExtrato(usados);
        saldos = LeSaldosDiasExtrato(diasCaixas);
    }
    QHash<int, Variant> caixasComCodigo;
    // Builds labels such as "Central (Cód:5)", in the same form the cash view's statement uses. A
    // register with a null description keeps a null label.
    for (auto it = nomes[0].cbegin(); it != nomes[0].cend(); ++it)
        caixasComCodigo.insert(it.key(),
                               it.value().IsNull()
                                   ? Variant::Null()
                                   : Variant(it.value().AsString() + QStringLiteral(" (Cód:") +
                                             QString::number(it.key()) + u')'));
    QHash<TChaveDiaExtrato, TSomaExtrato> porDia;
    TSomaExtrato naturais, creditos, debitos;
    std::vector<double> aberturas(linhas.size(), 0.0);
    size_t n = 0;
    // The index n advances with the cursor and pairs each row with the values read in the first
    // pass. The bound protects the vector should the two counts differ.
    for (q.First(); !q.Eof() && n < linhas.size(); q.Next(), ++n) {
        const TLinhaSomaExtrato &l = linhas[n];
        for (int i = 0; i < QuantidadeDescricoesExtrato; ++i) {
            if (!l.TemCodigo[i])
                continue;
            const auto nome = nomes[i].constFind(l.Codigos[i]);
            // A code that was not found in its table leaves the description as the null the
            // statement sent.
            if (nome != nomes[i].cend())
                q.SetFetchedValue(*descricoes[i], *nome);
        }
        if (l.TemCaixa)
            q.SetFetchedValue(caixaCodigo, caixasComCodigo.value(l.Caixa));
        // The row's day and its opening balance (none for a row without register or day).
        qint64 chaveDia = std::numeric_limits<qint64>::min();
        // Rows without a register, a day or a known balance keep the minimum key. They form a
        // group of their own per register and start from an opening of 0.
        if (l.TemCaixa && l.TemDia) {
            const auto saldo = saldos.constFind(qMakePair(l.Caixa, l.Dia));
            if (saldo != saldos.cend()) {
                chaveDia = l.Dia;
                q.SetFetchedValue(dia, Variant(QDate::fromJulianDay(l.Dia)));
                q.SetFetchedValue(saldoDia, *saldo);
                aberturas[n] = saldo->IsNull() || saldo->IsEmpty() ? 0 : saldo->AsFloat();
            }
        }
        // The group holds the day's movements alone, and the opening is added when the value is
        // written. Opening at 100 with rows of +50 and -20, "acumulado" shows 150 and then 130.
        TSomaExtrato &s = porDia[qMakePair(l.Caixa, chaveDia)];
        s.Soma(l.TemNatural, l.Natural);
        q.SetFetchedValue(acumulado, s.Algum ? Variant(aberturas[n] + s.Valor) : Variant::Null());
        naturais.Soma(l.TemNatural, l.Natural);
        creditos.Soma(l.TemCredito, l.Credito);
        debitos.Soma(l.TemDebito, l.Debito);
    }
    const Variant entradas = creditos.Resultado();
    const Variant saidas = debitos.Resultado();
    n = 0;
    // A separate pass because the totals exist only after the last row. Each row combines its own
    // day's opening with the sum over all rows: openings of 100 and 130 with a total of 40 give
    // 140 and 170. MostraSaldos uses the first row's figure.
    for (q.First(); !q.Eof() && n < aberturas.size(); q.Next(), ++n) {
        q.SetFetchedValue(tAcumulado, naturais.Algum ? Variant(aberturas[n] + naturais.Valor)
                                                     : Variant::Null());
        q.SetFetchedValue(tEntrada, entradas);
        q.SetFetchedValue(tSaida, saidas);
    }
    q.SetFiltered(filtrado);
}

// Builds a summary grouped by the code and description named by the caller, whose texts go
// straight into the statement and must therefore be column names of the inner select. The inner
// select renames the view's columns to the names CondicoesExtrato uses.
QString TFrmExtrMovCx::SQLResumo(const TFiltrosExtrato &f, TFiltroSelecao &filtro,
                                 const QString &codigo, const QString &descricao,
                                 const QString &ordem)
{
    // Always by the reconciliation date, whatever the period applies to on the movements.
    const QString antes = filtro.SQL();
    // The collection type is not among the columns the inner select returns, so its condition is
    // put inside, right after the period. The remaining conditions follow outside.
    filtro.Codigos(QStringLiteral("cxmv_tc_cod"), f.TcCod, f.TcDes);
    const QString cobranca = filtro.SQL().mid(antes.size());
    return QStringLiteral("select ") + codigo + QStringLiteral(", ") + descricao +
           QStringLiteral(
               ", sum(credito) as credito, sum(debito) as debito, sum(credito)-sum(debito) as "
               "diferenca from cx left join f_retornar_saldo_anterior(:dti) on "
               "cxcod=fretsaldocxcod join (select cxmv_cx_cod, cxmv_cx_des, cxmv_conta_cod as "
               "cxmv_conta_id, cxmv_conta_des as conta_descricao, cxmv_grupoconta_cod, "
               "cxmv_grupoconta_des, cxmv_cc_cod, cxmv_cc_desc, cxmv_par_cod, cxmv_emp_cod as "
               "cxmvempparcod, cxmv_numdoc as doc_notafiscal, cxmv_vl, case when cxmv_natureza "
               "= 'CREDITO' then cxmv_vl else 0 end as credito, case when cxmv_natureza = "
               "'DEBITO' then cxmv_vl else 0 end as debito from sd.vw_cxmv where cxmv_dtconc "
               "between :dti and :dtf") +
           cobranca + QStringLiteral(") as cxmv on cxcod=cxmv_cx_cod where 1=1") +
           CondicoesExtrato(f, filtro, false) + QStringLiteral(" group by ") + codigo +
           QStringLiteral(", ") + descricao + QStringLiteral(" order by ") + ordem;
}

QString TFrmExtrMovCx::SQLOfx(const TFiltrosExtrato &f, TFiltroSelecao &filtro)
{
    // The inner query adds to each bank line the sum of checked movements of the same register,
    // day and type. That sum repeats on every line of the group, so it is grouped by and not
    // summed. Bank lines of 300 and 200 with 350 checked give 500, 350 and a remainder of 150.
    const QString antes = filtro.SQL();
    filtro.Codigos(QStringLiteral("o.cxmvofxcxcod"), f.CaixaCod, f.CaixaDes);
    return QStringLiteral(
               "select cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
               "sum(cxmvofxtrnamt) as cxmvofxtrnamt, conciliado as conciliado, "
               "sum(cxmvofxtrnamt) - conciliado as restante from (select o.*, (select "
               "coalesce(sum(cxmvv),0) from cxmv where cxmvsta <> 'X' and cxmvcheckdt is not "
               "null and cxmvcxcod = o.cxmvofxcxcod and cxmv_d_conc = date(o.cxmvofxdtposted) "
               "and cxmvtipo = o.cxmvofxtrntype) as conciliado from cxmvofx o where 1=1") +
           filtro.SQL().mid(antes.size()) +
           QStringLiteral(
               ") a where cast(a.cxmvofxdtposted as date) between :dti and :dtf group by "
               "cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, conciliado "
               "order by cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
               "conciliado");
}

namespace {

// Common way to open the statements with a period. The text must name :dti and :dtf, and filtro
// must be the object used to build it, as it carries the values for the conditions. The query is
// closed before its text is replaced.
void AbreConsultaExtrato(TQuery &q, const QString &sql, const TFiltroSelecao &filtro,
                         const TFiltrosExtrato &f)
{
    q.Close();
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("dti")).SetAsDate(f.Inicio);
    q.ParamByName(QStringLiteral("dtf")).SetAsDate(f.Fim);
    filtro.AplicaParametros(q);
    AbreTabela(q);
}

// While it lives, the connection plans without parallel workers. The screen's movements are a
// few thousand rows read through an index, but the planner, weighing the whole table, gives the
// statement parallel workers whenever it plans it for the values at hand (the first runs of a
// prepared statement): starting them cost the server ten times the statement itself (hundreds
// of milliseconds on a busy server). The statement's balances part ("f_retornar_saldo_anterior")
// kept it serial while both were one statement.
class TSemTrabalhadoresParalelosExtrato
{
public:
    // The setting belongs to the connection and would otherwise apply to every later statement, so
    // it is tied to the lifetime of a local object and taken back when the block ends, with or
    // without an exception.
    TSemTrabalhadoresParalelosExtrato()
    {
        dbvux().Execute(QStringLiteral("set max_parallel_workers_per_gather = 0"));
    }
    ~TSemTrabalhadoresParalelosExtrato()
    {
        // The destructor may run while an exception from the query is on its way. A second one
        // leaving it would end the program, so it is held here.
        try {
            dbvux().Execute(QStringLiteral("reset max_parallel_workers_per_gather"));
        } catch (...) {
            // a failed transaction undoes the setting itself
        }
    }
    // A copy would reset the setting when destroyed, while the original still relies on it.
    TSemTrabalhadoresParalelosExtrato(const TSemTrabalhadoresParalelosExtrato &) = delete;
    TSemTrabalhadoresParalelosExtrato &
    operator=(const TSemTrabalhadoresParalelosExtrato &) = delete;
};

} // namespace

void TFrmExtrMovCx::Selecionar()
{
    // The filters are taken once, so a control changed while the queries run cannot make the parts
    // of the screen disagree.
    const TFiltrosExtrato f = Filtros();
    TFiltroSelecao filtro;
    const QString sql = SQLMovimentos(f, filtro);
    QCxmv->DisableControls();
    try {
        {
            // The block ends the object's life as soon as the rows are open, so the look-ups and
            // summaries that follow are planned with the usual setting.
            const TSemTrabalhadoresParalelosExtrato serial;
            AbreConsultaExtrato(*QCxmv, sql, filtro, f);
        }
        // Fills the opening balances and totals that MostraSaldos reads from the current row. The
        // cursor is put on the first row between the two, because that row carries the first day's
        // opening.
        SomaMovimentos(f);
        QCxmv->First();
        MostraSaldos(f);
    } catch (...) {
        // The controls are enabled again on failure as well; otherwise the grid would stay frozen
        // on its former content.
        QCxmv->EnableControls();
        throw;
    }
    QCxmv->EnableControls();
    // The title doubles as the state of "mark all". Left at "X" after a reload, the next click
    // would unmark rows that are not marked.
    if (TColumn *marca = DBGridCXMV->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    // The marks vanish with the rows they were on.
    marcados_ = 0;
    totalMarcados_ = 0;
    AtualizaMarcados();
    // Comes after SomaMovimentos, because the summaries may be built from the rows in QCxmv
    // together with the descriptions filled in there.
    AbreResumos(f);
    AbreOfx(f);
    PageControl1->SetActivePage(TabMovimentos);
}

// Adds one opening balance per register, taken from its first row and summed in cents. Register 1
// with openings of 100 and 130 on two days and register 2 with 50 give 150.00. The cursor is left
// on the first row.
double TFrmExtrMovCx::SaldoInicialCaixasListados()
{
    if (!QCxmv->Active())
        return 0;
    TField &caixa = QCxmv->FieldByName(QStringLiteral("cxmv_cx_cod"));
    TField &saldo = QCxmv->FieldByName(QStringLiteral("fretsaldovlsaldo"));
    QSet<int> vistos;
    qint64 centavos = 0;
    // The rows come by day: a register's first row carries its balance at its first day.
    for (QCxmv->First(); !QCxmv->Eof(); QCxmv->Next())
        if (!vistos.contains(caixa.AsInteger())) {
            vistos.insert(caixa.AsInteger());
            centavos += qRound64(saldo.AsFloat() * 100);
        }
    QCxmv->First();
    return centavos / 100.0;
}

void TFrmExtrMovCx::MostraSaldos(const TFiltrosExtrato &f)
{
    // An empty list shows zeros in the labels that are written, instead of reading from a row that
    // does not exist.
    const bool temLinha = !QCxmv->IsEmpty();
    const auto valor = [this, temLinha](const char *campo) {
        return temLinha ? QCxmv->FieldByName(QString::fromLatin1(campo)).AsFloat() : 0.0;
    };
    const QString caixa = f.CaixaCod.trimmed();
    // With a single register the first row is enough: rows come by day, so it holds the opening of
    // the first listed day, and its "t_acumulado" is that opening plus all listed movements. This
    // requires the cursor on the first row, where Selecionar puts it.
    if (!caixa.isEmpty() && !VariosCodigos(caixa)) {
        lbSaldoInicial->SetCaption(FormataValor(valor("fretsaldovlsaldo")));
        lbSaldoFinal->SetCaption(FormataValor(valor("t_acumulado")));
        lbUltimoFechamento->SetCaption(
            temLinha
                ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                 QCxmv->FieldByName(QStringLiteral("fretsaldodt")).AsDateTime())
                : QString());
    }
    // Read before SaldoInicialCaixasListados moves the cursor, although the totals are the same on
    // all rows.
    const double entradas = valor("t_entrada");
    const double saidas = valor("t_saida");
    if (caixa.isEmpty() || VariosCodigos(caixa)) {
        // Several registers: each one's balance before its first listed movement, and the
        // final balance those balances and the period's movements make, so the four figures
        // agree for the registers listed.
        const double inicial = SaldoInicialCaixasListados();
        // For openings adding up to 150, entries of 80 and exits of 30, the final balance is shown
        // as 200. No single row's "t_acumulado" could give this, as it starts from one register's
        // opening.
        lbSaldoInicial->SetCaption(FormataValor(inicial));
        lbSaldoFinal->SetCaption(FormataValor(inicial + entradas - saidas));
        lbUltimoFechamento->SetCaption(QString());
    }
    lbEntradas->SetCaption(FormataValor(entradas));
    lbSaidas->SetCaption(FormataValor(saidas));
    lbDiferenca->SetCaption(FormataValor(entradas - saidas));
    StatusMovimentos->Panels()[2].SetText(QString::number(QCxmv->RecordCount()));
}

namespace {

// One summary: its table, the summary statement's code and description columns and order, the
// movements' columns that hold the same values, and whether it is ordered by description (else
// by code).
struct TResumoExtrato
{
    TMemTable *Tabela;
    const char *Codigo;
    const char *Descricao;
    const char *Ordem;
    const char *CodigoMov;
    const char *DescricaoMov;
    bool PorDescricao;
};

struct TLinhaResumo
{
    // SemDescricao keeps a null description apart from an empty one, which the text alone cannot
    // do. Such groups are sorted last and written back as null.
    Variant Codigo;
    QString Descricao;
    bool SemDescricao = false;
    qint64 Credito = 0; // cents
    qint64 Debito = 0;
};

// Writes one line, with the difference as credits less debits: 80 and 30 give 50, and a negative
// result is painted maroon. The table must be open and have the fields MontaResumo declared.
void GravaLinhaResumo(TMemTable &tabela, const TResumoExtrato &r, const Variant &codigo,
                      const Variant &descricao, double credito, double debito)
{
    tabela.Append();
    tabela.FieldByName(QString::fromLatin1(r.Codigo)).SetValue(codigo);
    tabela.FieldByName(QString::fromLatin1(r.Descricao)).SetValue(descricao);
    tabela.FieldByName(QStringLiteral("credito")).SetAsFloat(credito);
    tabela.FieldByName(QStringLiteral("debito")).SetAsFloat(debito);
    tabela.FieldByName(QStringLiteral("diferenca")).SetAsFloat(credito - debito);
    tabela.Post();
}

} // namespace

void TFrmExtrMovCx::AbreResumos(const TFiltrosExtrato &f)
{
    // The names on the two sides can differ: the cost centre is "cxmv_cc_cod" in the summary and
    // "cxmv_cc_id" in the movements. For the registers the movements' "cxmv_cx_nome" is used,
    // because "cxmv_cx_des" there has the code appended.
    const TResumoExtrato resumos[] = {{QConta, "cxmv_conta_id", "conta_descricao",
                                       "conta_descricao", "cxmv_conta_id", "conta_descricao", true},
                                      {QGrupoConta, "cxmv_grupoconta_cod", "cxmv_grupoconta_des",
                                       "cxmv_grupoconta_des", "cxmv_grupoconta_cod",
                                       "cxmv_grupoconta_des", true},
                                      {QCentroCusto, "cxmv_cc_cod", "cxmv_cc_desc", "cxmv_cc_desc",
                                       "cxmv_cc_id", "cc_descricao", true},
                                      {QCaixa, "cxmv_cx_cod", "cxmv_cx_des", "cxmv_cx_cod",
                                       "cxmv_cx_cod", "cxmv_cx_nome", false}};
    for (const TResumoExtrato &r : resumos) {
        // The controls stay disabled from here until all four summaries are written, so the grids
        // do not follow each appended line. The exception path has to enable them too.
        r.Tabela->DisableControls();
        r.Tabela->Close();
        r.Tabela->Open();
    }
    // The summaries count the movements of the period by reconciliation date, with every filter
    // but the cost centre's: when the statement selected by that date without a cost centre, the
    // movements fetched are those rows, and the summaries are their sums.
    const bool mesmasLinhas = f.TipoData != 1 && f.CCCod.trimmed().isEmpty();
    try {
        // The rows are walked once for all four summaries, without another trip to the database.
        if (mesmasLinhas) {
            constexpr int n = int(std::size(resumos));
            // Grouped by code alone: the descriptions of these rows are looked up by their
            // code (SomaMovimentos), so one code never shows two descriptions.
            QList<QHash<qint64, TLinhaResumo>> grupos(n);
            TQuery &m = *QCxmv;
            TField &credito = m.FieldByName(QStringLiteral("credito"));
            TField &debito = m.FieldByName(QStringLiteral("debito"));
            QList<TField *> codigos;
            QList<TField *> descricoes;
            for (const TResumoExtrato &r : resumos) {
                codigos << &m.FieldByName(QString::fromLatin1(r.CodigoMov));
                descricoes << &m.FieldByName(QString::fromLatin1(r.DescricaoMov));
            }
            // The scan runs over the dataset of the visible grid, so its position is kept and its
            // controls are disabled meanwhile.
            const TBookmark marca = m.GetBookmark();
            m.DisableControls();
            for (m.First(); !m.Eof(); m.Next()) {
                // Converted to cents once per row and then added to four groups, so the sums stay
                // exact however many rows there are.
                const qint64 c = qRound64(credito.AsFloat() * 100);
                const qint64 d = qRound64(debito.AsFloat() * 100);
                for (int i = 0; i < n; ++i) {
                    // Rows without a code share one group under the minimum value, which keeps
                    // them apart from a real code 0.
                    const qint64 chave = codigos[i]->IsNull() ? std::numeric_limits<qint64>::min()
                                                              : codigos[i]->AsLargeInt();
                    auto it = grupos[i].find(chave);
                    if (it == grupos[i].end()) {
                        // The first row of a group supplies its code and description; later rows
                        // add just their amounts.
                        TLinhaResumo linha;
                        linha.Codigo = codigos[i]->Value();
                        linha.Descricao = descricoes[i]->AsString();
                        linha.SemDescricao = descricoes[i]->IsNull();
                        it = grupos[i].insert(chave, linha);
                    }
                    it->Credito += c;
                    it->Debito += d;
                }
            }
            // An empty list may have given no usable bookmark, so it is checked before going back
            // to it.
            if (m.BookmarkValid(marca))
                m.GotoBookmark(marca);
            m.EnableControls();
            for (int i = 0; i < n; ++i) {
                const TResumoExtrato &r = resumos[i];
                QList<TLinhaResumo> linhas = grupos[i].values();
                // By description (an empty one last), then code; the registers by code.
                std::sort(linhas.begin(), linhas.end(),
                          [&r](const TLinhaResumo &a, const TLinhaResumo &b) {
                              // Returning b.SemDescricao puts a line with a description before one
                              // without. The comparison follows the locale, so accented names sort
                              // where a reader expects them. Equal descriptions fall through to
                              // the code, which keeps two accounts of the same name in a fixed
                              // order.
                              if (r.PorDescricao) {
                                  if (a.SemDescricao != b.SemDescricao)
                                      return b.SemDescricao;
                                  const int comparacao =
                                      QString::localeAwareCompare(a.Descricao, b.Descricao);
                                  if (comparacao != 0)
                                      return comparacao < 0;
                              }
                              // A line without a code follows those with one. Testing this first
                              // also keeps the integer comparison from treating a null as an
                              // ordinary number.
                              if (a.Codigo.IsNull() != b.Codigo.IsNull())
                                  return b.Codigo.IsNull();
                              return a.Codigo.AsInteger() < b.Codigo.AsInteger();
                          });
                for (const TLinhaResumo &l : std::as_const(linhas))
                    GravaLinhaResumo(*r.Tabela, r, l.Codigo,
                                     l.SemDescricao ? Variant::Null() : Variant(l.Descricao),
                                     double(l.Credito) / 100, double(l.Debito) / 100);
            }
        } else {
            // The fetched rows do not match what the summaries count, so each summary is asked
            // from the server. The result is copied into the memory table, and the grids work the
            // same way in both cases.
            for (const TResumoExtrato &r : resumos) {
                TFiltroSelecao filtro;
                const QString sql =
                    SQLResumo(f, filtro, QString::fromLatin1(r.Codigo),
                              QString::fromLatin1(r.Descricao), QString::fromLatin1(r.Ordem));
                TQuery consulta(&dbvux());
                AbreConsultaExtrato(consulta, sql, filtro, f);
                for (consulta.First(); !consulta.Eof(); consulta.Next())
                    GravaLinhaResumo(*r.Tabela, r,
                                     consulta.FieldByName(QString::fromLatin1(r.Codigo)).Value(),
                                     consulta.FieldByName(QString::fromLatin1(r.Descricao)).Value(),
                                     consulta.FieldByName(QStringLiteral("credito")).AsFloat(),
                                     consulta.FieldByName(QStringLiteral("debito")).AsFloat());
            }
        }
    } catch (...) {
        // All the tables were disabled before the try block, so all are enabled again, whichever
        // one failed.
        for (const TResumoExtrato &r : resumos)
            r.Tabela->EnableControls();
        throw;
    }
    for (const TResumoExtrato &r : resumos) {
        r.Tabela->First();
        r.Tabela->EnableControls();
    }
}

// The bank panel makes sense for one register of type 'BANCO'. An empty box, a text that is not a
// number or several registers are looked up as code 0, instead of using part of the text.
void TFrmExtrMovCx::AbreOfx(const TFiltrosExtrato &f)
{
    const QString caixa = f.CaixaCod.trimmed();
    bool ok = false;
    const int codigo = VariosCodigos(caixa) ? 0 : caixa.toInt(&ok);
    const bool banco = ExisteRegistroSQL(
        QStringLiteral("select cxtipo from cx where cxtipo = 'BANCO' and cxcod = :0"),
        Variant(ok ? codigo : 0));
    // The detail is closed before the bank lines change, so it does not keep showing lines of the
    // previous register.
    QCxmvOfxDet->Close();
    if (banco) {
        TFiltroSelecao filtro;
        const QString sql = SQLOfx(f, filtro);
        AbreConsultaExtrato(*QCxmvOfx, sql, filtro, f);
        // Called directly so the detail of the first line is loaded together with the list.
        QCxmvOfxAfterScroll();
    } else {
        QCxmvOfx->Close();
    }
    GroupBoxOfx->setVisible(banco);
}

// Runs on each move in the bank list and from AbreOfx. The detail is closed first, so with no line
// to follow it stays empty.
void TFrmExtrMovCx::QCxmvOfxAfterScroll()
{
    QCxmvOfxDet->Close();
    if (!QCxmvOfx->Active() || QCxmvOfx->IsEmpty())
        return;
    const TFiltrosExtrato f = Filtros();
    TFiltroSelecao filtro;
    filtro.Codigos(QStringLiteral("cxmvofxcxcod"), f.CaixaCod, f.CaixaDes);
    // The detail covers the whole period for the type of the current line, not just that line's
    // day. Lines whose memo contains "saldo total", in upper or lower case, are left out.
    // filtro.SQL() is appended whole because this filter holds nothing but the register condition.
    QCxmvOfxDet->SQL().SetText(
        QStringLiteral("select cxmvofxcod, cxmvofxtrntype, cxmvofxdtposted, cxmvofxtrnamt, "
                       "cxmvofxchecknum, cxmvofxmemo from cxmvofx where cxmvofxmemo not ilike "
                       "'%saldo total%'") +
        filtro.SQL() +
        QStringLiteral(" and cast(cxmvofxdtposted as date) between :dti and :dtf and "
                       "cxmvofxtrntype = :tipo order by cxmvofxdtposted, cxmvofxcod"));
    QCxmvOfxDet->ParamByName(QStringLiteral("dti")).SetAsDate(f.Inicio);
    QCxmvOfxDet->ParamByName(QStringLiteral("dtf")).SetAsDate(f.Fim);
    QCxmvOfxDet->ParamByName(QStringLiteral("tipo"))
        .SetAsString(QCxmvOfx->FieldByName(QStringLiteral("cxmvofxtrntype")).AsString());
    filtro.AplicaParametros(*QCxmvOfxDet);
    AbreTabela(*QCxmvOfxDet);
}

void TFrmExtrMovCx::SelecionarRell()
{
    const TFiltrosExtrato f = Filtros();
    TFiltroSelecao filtro;
    // filtro is passed by reference, so the parameters SQLMovimentos adds while building the text
    // are in it when AbreConsultaExtrato applies them.
    AbreConsultaExtrato(*QCxmvRell, SQLMovimentos(f, filtro, true), filtro, f);
}

void TFrmExtrMovCx::ToolButton3Click(QObject *)
{
    Selecionar();
}

// Collects the marked rows first and then picks one path from them: undo when all are reconciled,
// refuse mixed or unsuitable selections, hand over to the OFX screen for a register that uses it,
// or stamp the rows directly. The paths end in restaura, which reloads the list.
void TFrmExtrMovCx::ToolButton8Click(QObject *)
{
    if (!QCxmv->Active())
        return;
    // The marked rows, whatever the verification filter shows.
    struct Marcado
    {
        // The values are copied out of the dataset because the later steps no longer depend on its
        // cursor. Code and company together identify the row in the updates.
        int codigo;
        int empresa;
        int caixa;
        QDate conciliacao;
        double valor;
        QString natureza;
        QString parceiro;
    };
    QList<Marcado> marcados;
    int conciliados = 0;
    bool variosCaixas = false;
    bool naturezasDiferentes = false;
    QString natureza;
    const QString filtro = QCxmv->Filter();
    const bool filtrado = QCxmv->Filtered();
    QCxmv->DisableControls();
    // Reloads with the filter off and then puts back the user's filter text and state. Selecionar
    // also clears the marks, so a refused selection has to be marked again. The controls are
    // enabled here to match the single disable before the loop.
    const auto restaura = [&] {
        QCxmv->EnableControls();
        ProgressBar1->setVisible(false);
        QCxmv->SetFiltered(false);
        Selecionar();
        QCxmv->SetFilter(filtro);
        QCxmv->SetFiltered(filtrado);
    };
    try {
        QCxmv->SetFiltered(false);
        for (QCxmv->First(); !QCxmv->Eof(); QCxmv->Next()) {
            if (QCxmv->FieldByName(QStringLiteral("check")).AsString() != QStringLiteral("X"))
                continue;
            const QString tipo = QCxmv->FieldByName(QStringLiteral("cxmv_tipo")).AsString();
            const Marcado m{QCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger(),
                            QCxmv->FieldByName(QStringLiteral("cxmvempparcod")).AsInteger(),
                            QCxmv->FieldByName(QStringLiteral("cxmv_cx_cod")).AsInteger(),
                            QCxmv->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date(),
                            ValorLinha(),
                            tipo,
                            QCxmv->FieldByName(QStringLiteral("cxmv_par_des")).AsString()};
            // The first marked row sets the register and nature against which the others are
            // compared. One differing row is enough to raise either flag for good.
            if (marcados.isEmpty())
                natureza = tipo;
            else {
                variosCaixas = variosCaixas || m.caixa != marcados.first().caixa;
                naturezasDiferentes = naturezasDiferentes || tipo != natureza;
            }
            // A check date is what makes a movement reconciled. The count is compared with the
            // number of marked rows below: 2 out of 5 is a mixed selection and is refused.
            if (!QCxmv->FieldByName(QStringLiteral("cxmvcheckdt")).IsNull())
                ++conciliados;
            marcados << m;
        }

        if (conciliados > 0) {
            if (conciliados != marcados.size()) {
                MostraMensagem(QStringLiteral("Seleção contem títulos já conciliados e outros "
                                              "não conciliados. Separe a seleção."),
                               MENS_ADVERTENCIA);
            } else if (!ModeloPrivAcaoUsuario::PermiteDesconciliarCxmv()) {
                MostraMensagem(QStringLiteral("Usuário sem permissão para estornar conciliação."),
                               MENS_INFORMACAO);
            } else {
                // All or nothing; a movement of a closed day keeps its mark.
                for (const Marcado &m : marcados)
                    if (CaixaFechadoNaData(m.caixa, m.conciliacao))
                        throw Exception(QStringLiteral("Data de Conciliação não permitida. "
                                                       "Caixa fechado."));
                // All dates have been checked before the transaction is opened, so a closed
                // register stops the operation before the first update. Confirmar follows the last
                // row, and an exception on the way skips it.
                TEscopoTransacao transacao(this);
                for (const Marcado &m : marcados)
                    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null, "
                                              "cxmvcheckusuparcod = null, cxmvcxmvofxcod = null "
                                              "where cxmvcod = :0 and cxmvempparcod = :1"),
                               VarArrayOf({Variant(m.codigo), Variant(m.empresa)}));
                transacao.Confirmar();
                MostraMensagem(QStringLiteral("Conciliação estornada."), MENS_INFORMACAO);
            }
        } else if (marcados.isEmpty()) {
            MostraMensagem(QStringLiteral("Nenhum título marcado para conciliação."),
                           MENS_ADVERTENCIA);
        } else if (naturezasDiferentes) {
            MostraMensagem(QStringLiteral("Existem títulos com tipos diferentes "
                                          "(crédito/débito). Marque apenas um tipo antes de "
                                          "conciliar via OFX."),
                           MENS_ADVERTENCIA);
        } else if (!variosCaixas &&
                   ExisteRegistroSQL(QStringLiteral("select cxtipo from cx where cxcod = :0 and "
                                                    "cxtipo = 'BANCO' and cxusaofx = 'S'"),
                                     Variant(marcados.first().caixa))) {
            // There is one OFX screen at a time. If it is open already it is brought to the front
            // and keeps the selection it has; the new one is dropped, as the message says.
            if (FormExtOFX) {
                MostraMensagem(QStringLiteral("A tela de conciliação OFX já está aberta. A nova "
                                              "seleção não foi adicionada."),
                               MENS_INFORMACAO);
                FormExtOFX->showNormal();
                FormExtOFX->raise();
                FormExtOFX->activateWindow();
            } else {
                QStringList linhas;
                double total = 0;
                QDate comparacao;
                for (const Marcado &m : marcados) {
                    linhas << TFormExtOFX::LinhaSelecao(m.codigo, m.empresa, m.valor, m.natureza,
                                                        m.caixa, m.conciliacao, m.parceiro);
                    total += m.valor;
                    // Looks for the earliest reconciliation day and skips invalid dates and the
                    // zero date, which would otherwise win. Days 12, 10 and 15 of a month give the
                    // 10th.
                    if (m.conciliacao.isValid() && m.conciliacao != DataZero() &&
                        (!comparacao.isValid() || m.conciliacao < comparacao))
                        comparacao = m.conciliacao;
                }
                // If no marked movement has a usable day, the current date is proposed. The
                // register of the first row stands for all, since this branch requires that they
                // share it.
                ConciliaPorOfx(linhas, total, natureza, marcados.first().caixa,
                               comparacao.isValid() ? comparacao : Date());
            }
        } else {
            // One transaction, the server's moment, and only rows nobody stamped meanwhile.
            const QDateTime momento = DataHoraServidor();
            // The list cannot be empty here because an earlier branch dealt with that, so the
            // division is sound. Four movements advance the bar by 25 each.
            const double passo = 100.0 / marcados.size();
            ProgressBar1->SetPosition(0);
            ProgressBar1->setVisible(true);
            TEscopoTransacao transacao(this);
            for (int i = 0; i < marcados.size(); ++i) {
                ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = :0, cxmvcheckusuparcod "
                                          "= :1 where cxmvcod = :2 and cxmvempparcod = :3 and "
                                          "cxmvcheckdt is null"),
                           VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario),
                                       Variant(marcados[i].codigo), Variant(marcados[i].empresa)}));
                // Computed from the index instead of by adding steps, so rounding does not build
                // up: three movements end at exactly 100.
                ProgressBar1->SetPosition(int(std::lround(passo * (i + 1))));
            }
            transacao.Confirmar();
        }
    } catch (...) {
        // Runs before the exception goes on, so the screen is usable again when the error is
        // shown. The call after the block serves the normal end, which keeps it to one reload per
        // path.
        restaura();
        throw;
    }
    restaura();
}

void TFrmExtrMovCx::ConciliaPorOfx(const QStringList &linhas, double total, const QString &natureza,
                                   int caixa, const QDate &comparacao)
{
    // The pointer owns the screen for the length of this call. FormExtOFX is set to it so that
    // ToolButton8Click can tell that a reconciliation is already open.
    std::unique_ptr<TFormExtOFX> tela(CreateForm<TFormExtOFX>());
    FormExtOFX = tela.get();
    // The fields are filled before ShowModal, since that call returns only after the user has
    // closed the screen. Those without a single value for a group of movements are cleared.
    tela->Selecao = linhas;
    tela->EditCxmvV->SetText(FormatFloat(QStringLiteral("#,##0.00"), total));
    tela->EditCxcod->SetText(QString::number(caixa));
    tela->EditTipo->SetText(natureza);
    tela->EditParDes->SetText(
        Format(QStringLiteral("%d títulos selecionados"), {Variant(int(linhas.size()))}));
    tela->EditDtComp->SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), comparacao));
    tela->EditDtComp2->Clear();
    tela->EditCob->Clear();
    tela->EditCxmvCod->Clear();
    tela->ShowModal();
    // The result is copied to the form's members here, because the screen is destroyed when the
    // function returns.
    ofxConfirmou_ = tela->Confirmou;
    ofxCredito_ = tela->TotalCredito;
    ofxDebito_ = tela->TotalDebito;
}

TRelatorioVisualizador TFrmExtrMovCx::RelatorioExtrato(bool resumo) const
{
    // The second layout takes precedence over resumo, so with it selected "&Imprimir" and
    // "&Resumo" produce the same report.
    const bool layout2 = ComboLayoutImpres->ItemIndex() == 1;
    TRelatorioVisualizador r(layout2  ? QStringLiteral("ov_extrato_cx_layout_II")
                             : resumo ? QStringLiteral("ov_extrato_caixa_resumo")
                                      : QStringLiteral("ov_extrato_caixa"));
    r.AdicionarParametro(QStringLiteral("P_TPDT"), QString::number(ComboData->ItemIndex()));
    // The report receives the filters and not the rows on screen. Both limits are sent at
    // midnight, so the time of day carries no information.
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(Dti->Date(), QTime(0, 0)));
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(Dtf->Date(), QTime(0, 0)));
    r.AdicionarParametro(QStringLiteral("P_CX"),
                         CodigoOuLista(EditCxCod->Text(), EditCxDes->Text()));
    r.AdicionarParametro(QStringLiteral("P_EMPCOD"),
                         CodigoOuLista(EditEmpCod->Text(), EditEmpDes->Text()));
    r.AdicionarParametro(QStringLiteral("P_PARCOD"), Editpar->Text().trimmed());
    r.AdicionarParametro(QStringLiteral("P_TCCOD"),
                         CodigoOuLista(EditTcCod->Text(), EditTcDes->Text()));
    r.AdicionarParametro(QStringLiteral("P_DOCNUM"), EditDocnum->Text());
    r.AdicionarParametro(QStringLiteral("P_VLRINI"), FormataValorSQL(ExtraiValor(Edit1->Text())));
    r.AdicionarParametro(QStringLiteral("P_VLRFIM"), FormataValorSQL(ExtraiValor(Edit3->Text())));
    r.AdicionarParametro(QStringLiteral("P_CONTACOD"), EditConta->Text().trimmed());
    // This parameter is added for the second layout alone; the other two reports are called
    // without it.
    if (layout2)
        r.AdicionarParametro(QStringLiteral("P_VISAO"),
                             QString::number(ComboBoxTipoCob->ItemIndex()));
    r.AdicionarParametro(QStringLiteral("P_CCCOD"),
                         CodigoOuLista(EditCCCod->Text(), EditCCDes->Text()));
    return r;
}

void TFrmExtrMovCx::ImprimeExtrato(bool resumo)
{
    // Selecting again makes the test for an empty result refer to the filters as they are now, the
    // same ones RelatorioExtrato reads from the controls. It also clears the marks.
    Selecionar();
    if (QCxmv->IsEmpty()) {
        MostraMensagem(QStringLiteral("não há o que ser impresso!"), MENS_ADVERTENCIA);
        return;
    }
    RelatorioExtrato(resumo).Gerar(frVisualizar);
}

void TFrmExtrMovCx::ToolButton4Click(QObject *)
{
    ImprimeExtrato(false);
}

void TFrmExtrMovCx::ToolButton2Click(QObject *)
{
    ImprimeExtrato(true);
}

void TFrmExtrMovCx::ToolButton6Click(QObject *)
{
    // Opens the export's own statement, so the list on screen and its marks are untouched. An
    // empty result ends with a message and no file.
    SelecionarRell();
    if (QCxmvRell->IsEmpty()) {
        MostraMensagem(QStringLiteral("não há o que ser exportado!"), MENS_ADVERTENCIA);
        return;
    }
    ExportaParaArquivo(*QCxmvRell, QDir(PastaDesktop())
                                       .filePath(QStringLiteral("Extrato de Movimentação de "
                                                                "Caixa")));
}

// Works out the movement's amount from the two columns of the current row: credito 0 and debito 30
// give 30. The result carries no sign, so sums of marked rows add debits and credits alike.
double TFrmExtrMovCx::ValorLinha() const
{
    const double credito = QCxmv->FieldByName(QStringLiteral("credito")).AsFloat();
    return credito == 0 ? QCxmv->FieldByName(QStringLiteral("debito")).AsFloat() : credito;
}

void TFrmExtrMovCx::AtualizaMarcados()
{
    StatusMarcados->Panels()[1].SetText(QString::number(marcados_));
    StatusMarcados->Panels()[3].SetText(FormataValor(totalMarcados_));
}

// Toggles the mark of the current row and adjusts the count and sum by that row alone, without
// scanning the list. The two members must therefore agree with the marks beforehand, which
// Selecionar, the title click and RecalculaTotais take care of.
void TFrmExtrMovCx::DBGridCXMVDblClick(QObject *)
{
    try {
        if (!QCxmv->Active() || QCxmv->IsEmpty())
            return;
        TField &check = QCxmv->FieldByName(QStringLiteral("check"));
        // The amount is read while the row is still unchanged, so marking and unmarking use the
        // same figure and cancel out.
        const double valor = ValorLinha();
        QCxmv->Edit();
        if (check.AsString() != QStringLiteral("X")) {
            check.SetAsString(QStringLiteral("X"));
            ++marcados_;
            totalMarcados_ += valor;
        } else {
            check.SetAsString(QStringLiteral(" "));
            --marcados_;
            totalMarcados_ -= valor;
        }
        QCxmv->Post();
        AtualizaMarcados();
    } catch (const EAbort &) {
        // The silent exception is passed on, while the others are shown as a warning and end here.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFrmExtrMovCx::DBGridCXMVTitleClick(TColumn *coluna)
{
    if (!coluna || !QCxmv->Active())
        return;
    // A click on another title serves for searching in that column; the first column alone marks.
    if (coluna != DBGridCXMV->Columns().Items(0)) {
        LocalizaPorColuna(coluna);
        return;
    }
    // The caption holds the state: a blank title means the next click marks the rows and an "X"
    // that it clears them.
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // Counting starts from zero because the loop visits the visible rows afresh. Adding to the
    // earlier values would count rows already marked by double click twice.
    marcados_ = 0;
    totalMarcados_ = 0;
    const int linhas = QCxmv->RecordCount();
    // Guards the division when there are no rows. With 200 rows each step is 0.5, which is why the
    // position is kept as a double and rounded only for the bar.
    const double passo = linhas > 0 ? 100.0 / linhas : 0;
    double progresso = 0;
    ProgressBar1->SetPosition(0);
    ProgressBar1->setVisible(true);
    QCxmv->DisableControls();
    try {
        for (QCxmv->First(); !QCxmv->Eof(); QCxmv->Next()) {
            QCxmv->Edit();
            QCxmv->FieldByName(QStringLiteral("check"))
                .SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
            QCxmv->Post();
            if (marcar) {
                ++marcados_;
                totalMarcados_ += ValorLinha();
            }
            progresso += passo;
            ProgressBar1->SetPosition(int(std::lround(progresso)));
        }
    } catch (...) {
        // Restores the same things as the normal end below. Rows changed before the failure keep
        // their new marks, and the panels show the count reached up to then.
        QCxmv->First();
        QCxmv->EnableControls();
        ProgressBar1->setVisible(false);
        AtualizaMarcados();
        throw;
    }
    QCxmv->First();
    QCxmv->EnableControls();
    ProgressBar1->setVisible(false);
    AtualizaMarcados();
}

void TFrmExtrMovCx::RgVerificadoClick(QObject *)
{
    // Changes only which of the fetched rows are visible, so no query runs. The filter text is set
    // before it is switched on, and the caption of ToolButton8 tells what the visible rows allow.
    switch (RgVerificado->ItemIndex()) {
    case 1:
        QCxmv->SetFilter(QStringLiteral(" not cxmvcheckdt is null "));
        QCxmv->SetFiltered(true);
        ToolButton8->SetCaption(QStringLiteral("&Desconciliar"));
        break;
    case 2:
        QCxmv->SetFilter(QStringLiteral(" cxmvcheckdt is null "));
        QCxmv->SetFiltered(true);
        ToolButton8->SetCaption(QStringLiteral("&Conciliar"));
        break;
    default:
        // Here the filter is switched off first and then emptied, so an empty text is not applied
        // as an active filter.
        QCxmv->SetFiltered(false);
        QCxmv->SetFilter(QString());
        ToolButton8->SetCaption(QStringLiteral("&Conciliar"));
        break;
    }
    // The labels and marks have to follow the rows now visible, so they are summed again after
    // each change.
    RecalculaTotais();
}

// Sums the rows the current filter shows. The entries, exits and difference change with the
// filter, while the opening and final balances keep what MostraSaldos wrote. Without an open list
// all the figures become 0.
void TFrmExtrMovCx::RecalculaTotais()
{
    double entradas = 0;
    double saidas = 0;
    marcados_ = 0;
    totalMarcados_ = 0;
    if (QCxmv->Active()) {
        QCxmv->DisableControls();
        for (QCxmv->First(); !QCxmv->Eof(); QCxmv->Next()) {
            entradas += QCxmv->FieldByName(QStringLiteral("credito")).AsFloat();
            saidas += QCxmv->FieldByName(QStringLiteral("debito")).AsFloat();
            // Hidden rows keep their mark but leave the count while they are hidden.
            // ToolButton8Click switches the filter off and acts on them too, so the panel can show
            // fewer than are processed.
            if (QCxmv->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X")) {
                ++marcados_;
                totalMarcados_ += ValorLinha();
            }
        }
        QCxmv->First();
        QCxmv->EnableControls();
    }
    lbEntradas->SetCaption(FormataValor(entradas));
    lbSaidas->SetCaption(FormataValor(saidas));
    lbDiferenca->SetCaption(FormataValor(entradas - saidas));
    AtualizaMarcados();
}
