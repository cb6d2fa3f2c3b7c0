/*
 * Runs the retail cash screen on two pages: one settles open instalments of counter invoices, the
 * other lists and totals a period. On the first page data passes from QCliNota, where invoices are
 * marked, to QCPRPG with their instalments and on to QDocEf, an in-memory table where the payment
 * lines are edited; saving validates these and writes them in one transaction. While lancando_ is
 * set, changes in QDocEf do not recalculate the totals. On the second page one set of named
 * parameters feeds three queries, whose rows serve the grids, totals, printout and export.
 */
#include "finance/documents/FrmCxVarejo.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DocumentosEfetivacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFrmCxVarejo> FrmCxVarejo;

namespace {

const QString FormatoValor = QStringLiteral("#,##0.00");
constexpr TColor CorSomenteLeitura = TColor(10789024);
// These positions have to match the order in which MontaTela adds the columns of DBGridDoc: 0 is
// docdvenc, 1 is doctccod and 5 is docbancod. Each of the two code columns is followed directly by
// its description, which the lookups reach as coluna + 1.
constexpr int ColunaVencimento = 0;
constexpr int ColunaCobranca = 1;
constexpr int ColunaBanco = 5;

// The company's counter invoices with open instalments.
const char *const SQLCliNota =
    "select distinct cast('' as varchar(1)) as check,pv_apelido,nfnum,nfserie,nfparcod,"
    "nfempparcod,nfvc from cpr join cprpg on cprpgsta='A' and cprpgcprcod=cprcod and "
    "cprempparcod=:0 and cprpgcprempparcod=cprempparcod join nf on nfnum=cprdocnum and "
    "nfserie=cprdocserie and nfparcod=cprparcod and nfempparcod=cprempparcod join nfi on "
    "nfinfnum=nfnum and nfinfserie=nfserie and nfinfparcod=nfparcod and "
    "nfinfempparcod=nfempparcod join pv on nfippcod = pvcod and nfinfempparcod=pvempparcod and "
    "(pvca ='BL')";

// The open instalments of the invoices given as four parallel arrays (number, series, partner,
// company), bound.
const char *const SQLParcelas =
    "select distinct cprdemi,cprtipo,cprdocnum,cprdevparcod,cprrcaparcod,cprpgcprempparcod,"
    "cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cpr_conta_id,cpr_cart_codigo,cpr_notafiscal,"
    "cprpgmultav,cprpgmultaperc,cprpgmoradiav,cprpgmoradiaperc,cprpgdescv,cprpgdescperc,"
    "cprpgtccod,cprpgnumdoc,cprpg_d_lanc,cprpg_d_competencia,cprpg_arq_remessa,cprpgnn from cpr "
    "join cprpg on cprpgsta='A' and cprpgcprcod=cprcod and cprpgcprempparcod=cprempparcod join "
    "unnest(cast(:0 as integer[]), cast(:1 as varchar[]), cast(:2 as integer[]), cast(:3 as "
    "integer[])) as m(num, serie, par, emp) on cprdocnum = m.num and cprdocserie = m.serie and "
    "cprparcod = m.par and cprempparcod = m.emp order by cprpgcprempparcod, cprpgcprcod, "
    "cprpgcod";

// The summary's filters, bound by name: :caixa register, :fun employee, :rca representative
// (0: any), :di and :df the period's first and last day; `data` the column the period filters.
// The register narrows only the received side.
// The counter invoice's order (its nickname), narrowed by the representative.
const char *const SQLPedidoBalcao =
    " join lateral (select max(pv_apelido) as pv_apelido from nfi join pv on pvcod = nfippcod and "
    "pvempparcod = nfempparcod and pvca = 'BL' and (cast(:rca as integer) = 0 or pvparcod = :rca) "
    "where nfinfcod = "
    "nfcod having count(pvcod) > 0) p on true ";

QString SQLNaoEfetivadas(const QString &data)
{
    // The period's column is pasted into the text because a column name cannot be bound as a
    // parameter; the callers pass fixed names only. In the lateral part, max gives one nickname
    // per invoice, so an invoice with several orders is not repeated, and "having count(pvcod) >
    // 0" removes the row when no order fits, which drops the invoice from the result.
    return QStringLiteral("select nfnum,nfserie,nfparcod,parcod,pardes,cprpgv,cprpgdvenc,"
                          "nfpvcarcod,nfempparcod,tccod,tctdoc,tcdes,cprpgbancod,cprpgag,cprpgcc,"
                          "nfrcaparcod,cliloccod,parfone,pv_apelido,cprdlan,cprpgcprcod,cprpgcod "
                          "from nf") +
           QString::fromLatin1(SQLPedidoBalcao) +
           QStringLiteral("join par on parcod = nfparcod join cli on parcod = cliparcod join cpr "
                          "on cprdocnum = nfnum and cprdocserie = nfserie and cprempparcod = "
                          "nfempparcod and cprparcod = nfparcod join cprpg on cprpgcprcod = cprcod "
                          "and cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod and "
                          "cprpgsta not in ('E','X','D') where cast(") +
           data +
           QStringLiteral(" as date) between :di and :df and (cast(:fun as integer) = 0 or "
                          "cprfunparcod = :fun) "
                          "order by cprdlan, cprpgcprcod, cprpgcod");
}

QString SQLEfetivadas(const QString &colunas, const QString &data, const QString &fim)
{
    // The joins through cde repeat a document for every instalment it settled, and "distinct"
    // folds these rows together again. The column list should therefore hold doccod, or two
    // different documents with equal values would become one. The cast to date removes the time of
    // day, so the whole last day of the period is included.
    return QStringLiteral("select distinct ") + colunas + QStringLiteral(" from nf") +
           QString::fromLatin1(SQLPedidoBalcao) +
           QStringLiteral("join cpr on cprdocnum = nfnum and cprdocserie = nfserie and "
                          "cprempparcod = nfempparcod and cprparcod = nfparcod join cprpg on "
                          "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join cde on "
                          "cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod and "
                          "cdecprpgcod = cprpgcod join doc on cdedoccod = doccod and "
                          "cdecprpgcprempparcod = docempparcod and docsta not in ('EX','RN') and "
                          "(cast(:caixa as integer) = 0 or doc_cx_ef = :caixa) join par on parcod "
                          "= docdevparcod join tc on "
                          "tccod = doctccod where cast(") +
           data +
           QStringLiteral(" as date) between :di and :df and (cast(:fun as integer) = 0 or "
                          "docfunparcod = :fun) ") +
           fim;
}

// docdescb and docjurosb have no column in the grid, but TotalEfetivado reads them, so they have
// to stay in this list.
const QString ColunasEfetivadas = QStringLiteral(
    "doccod,parcod,pardes,docv,docjuros,docdesc,docdlan,docdvenc,tccod,tctdoc,tcdes,docbancod,"
    "docag,doccc,docnum,doc_notafiscal,pv_apelido,docdescb,docjurosb");

// An array literal of texts, each quoted.
QString ArrayTexto(const QStringList &itens)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put in
    // front of a quote would be doubled too. A text a"b becomes "a\"b" in the literal. The quotes
    // also keep a comma inside a text from splitting it and let an empty text count as an element.
    QStringList q;
    for (QString s : itens)
        q << u'"' + s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) +
                 u'"';
    return u'{' + q.join(u',') + u'}';
}

TEdit *EditValorTela(QWidget *pai, QGridLayout *g, int coluna, const char *nome, const char *rotulo)
{
    // The label goes in row 0 and the edit below it in row 1 of the same column. Every amount
    // starts read-only; EstadoRecebendo opens three of them while a payment is being received.
    auto *l = new TLabel(pai);
    l->setText(QString::fromUtf8(rotulo));
    g->addWidget(l, 0, coluna);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    g->addWidget(e, 1, coluna);
    return e;
}

} // namespace

TFrmCxVarejo::TFrmCxVarejo(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmCxVarejo"));
    SetCaption(QStringLiteral("Caixa Varejo"));
    SetKeyPreview(true);
    // Its own entry on the task bar, maximised.
    setWindowFlag(Qt::Window, true);
    SetWindowState(wsMaximized);
    resize(1100, 680);
    MontaTela();
}

TFrmCxVarejo::~TFrmCxVarejo() = default;

void TFrmCxVarejo::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbReceber = AdicionaBotao(ToolBar1, QStringLiteral("tbReceber"), QStringLiteral("Receber"),
                              QStringLiteral("Receber"), 1);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 1);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    // Both start disabled, as no invoice is loaded yet. Opening QCliNota with rows enables
    // Receber, and EstadoRecebendo enables Gravar.
    tbReceber->SetEnabled(false);
    tbGravar->SetEnabled(false);
    tbReceber->OnClick = {this, [this](QObject *s) { tbReceberClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);
    TabRecebimento = PageControl1->AddPage(QStringLiteral("Recebimento"));
    TabRecebimento->SetName(QStringLiteral("TabRecebimento"));
    auto *r = new QVBoxLayout(TabRecebimento);

    GroupCaixa =
        new TGroupBox(QStringLiteral("Caixa para possíveis baixa de documentos"), TabRecebimento);
    GroupCaixa->setObjectName(QStringLiteral("GroupCaixa"));
    auto *hc = new QHBoxLayout(GroupCaixa);
    EditCxCod = new TEdit(GroupCaixa);
    EditCxCod->SetName(QStringLiteral("EditCxCod"));
    EditCxCod->SetReadOnly(true);
    EditCxCod->setMaximumWidth(80);
    EditCxDes = new TEdit(GroupCaixa);
    EditCxDes->SetName(QStringLiteral("EditCxDes"));
    EditCxDes->SetReadOnly(true);
    bbCx = new TSpeedButton(GroupCaixa);
    bbCx->SetName(QStringLiteral("bbCx"));
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));
    // The register is not chosen on this page: FormShow fills the code and the description, and
    // the list button stays disabled.
    bbCx->setEnabled(false);
    hc->addWidget(EditCxCod);
    hc->addWidget(EditCxDes, 1);
    hc->addWidget(bbCx);
    r->addWidget(GroupCaixa);

    auto *meio = new QHBoxLayout;
    GroupCliente = new TGroupBox(QStringLiteral("Cliente"), TabRecebimento);
    GroupCliente->setObjectName(QStringLiteral("GroupCliente"));
    auto *vc = new QVBoxLayout(GroupCliente);
    QCliNota = new TQuery(&dbvux(), this);
    QCliNota->setObjectName(QStringLiteral("QCliNota"));
    QCliNota->SQL().SetText(QString::fromLatin1(SQLCliNota));
    // The mark is a computed column with no table column behind it. Cached updates keep its Edit
    // and Post in memory, so marking an invoice sends nothing to the database.
    QCliNota->SetCachedUpdates(true);
    QCliNota->AfterOpen = [this](TDataSet &d) { tbReceber->SetEnabled(!d.IsEmpty()); };
    DsCliNota = new TDataSource(this);
    DsCliNota->setObjectName(QStringLiteral("DsCliNota"));
    DsCliNota->SetDataSet(QCliNota);
    // Typing in the grid does not start an edit; the mark changes only through the double click
    // and the title click, which call Edit themselves.
    DsCliNota->SetAutoEdit(false);
    DBGridCli = new TDBGrid(GroupCliente);
    DBGridCli->SetName(QStringLiteral("DBGridCli"));
    DBGridCli->SetDataSource(DsCliNota);
    DBGridCli->SetReadOnly(true);
    struct TColunaCli
    {
        const char *campo, *titulo;
        int largura;
    };
    // The mark has to stay the first column, since DBGridCliTitleClick recognises it as
    // Columns()[0].
    for (const TColunaCli &col :
         {TColunaCli{"check", " ", 20}, TColunaCli{"pv_apelido", "Apelido", 150},
          TColunaCli{"nfnum", "Nota", 70}, TColunaCli{"nfserie", "Série", 40},
          TColunaCli{"nfvc", "Valor", 90}}) {
        TColumn *c = DBGridCli->Columns().Add();
        c->SetFieldName(QString::fromLatin1(col.campo));
        c->Title().SetCaption(QString::fromUtf8(col.titulo));
        c->SetWidth(col.largura);
    }
    DBGridCli->OnDblClick = [this](QObject *s) { DBGridCliDblClick(s); };
    DBGridCli->OnTitleClick = [this](TColumn *c) { DBGridCliTitleClick(c); };
    vc->addWidget(DBGridCli);
    meio->addWidget(GroupCliente, 2);

    GroupPagamento = new TGroupBox(QStringLiteral("Pagamento"), TabRecebimento);
    GroupPagamento->setObjectName(QStringLiteral("GroupPagamento"));
    auto *vp = new QVBoxLayout(GroupPagamento);
    QCPRPG = new TQuery(&dbvux(), this);
    QCPRPG->setObjectName(QStringLiteral("QCPRPG"));
    QCPRPG->SQL().SetText(QString::fromLatin1(SQLParcelas));
    DSCPRPG = new TDataSource(this);
    DSCPRPG->setObjectName(QStringLiteral("DSCPRPG"));
    DSCPRPG->SetDataSet(QCPRPG);
    // The payment lines live in memory only. They reach the database when EfetivaDocumentos hands
    // this table over, so leaving the screen or selecting again discards them.
    QDocEf = new TMemTable(this);
    QDocEf->setObjectName(QStringLiteral("QDocEf"));
    QDocEf->AddField(QStringLiteral("docdvenc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Vencimento"));
    // Typed with a two-digit year; shown with four.
    QDocEf->FieldByName(QStringLiteral("docdvenc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"))
        .SetEditFormat(QStringLiteral("dd/mm/yy"))
        .SetEditMask(QStringLiteral("!99/99/00;1;_"));
    QDocEf->AddField(QStringLiteral("doctccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cod.Cob"));
    QDocEf->AddField(QStringLiteral("cobranca"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Tipo de Cobrança"));
    QDocEf->AddField(QStringLiteral("docv"), ftFloat).SetDisplayLabel(QStringLiteral("Valor"));
    QDocEf->FieldByName(QStringLiteral("docv")).SetDisplayFormat(FormatoValor);
    QDocEf->AddField(QStringLiteral("docnum"), ftString, 18)
        .SetDisplayLabel(QStringLiteral("Doc/Cheque"));
    QDocEf->AddField(QStringLiteral("docbancod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cod.Banco"));
    QDocEf->AddField(QStringLiteral("banco"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Banco"));
    QDocEf->AddField(QStringLiteral("docag"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Agência"));
    QDocEf->AddField(QStringLiteral("doccc"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("C.Corr."));
    // What a line takes from its instalment.
    for (const char *inteiro : {"docempparcod", "docdevparcod", "docrcaparcod", "doc_conta_id",
                                "doc_cart_codigo", "docfunparcod"})
        QDocEf->AddField(QString::fromLatin1(inteiro), ftInteger);
    for (const char *texto : {"doctipo", "docsta", "doc_notafiscal", "doc_arq_remessa", "docnn"})
        QDocEf->AddField(QString::fromLatin1(texto), ftString, 60);
    for (const char *data : {"docdlan", "docdemi", "doc_d_competencia", "docdsta"})
        QDocEf->AddField(QString::fromLatin1(data), ftDateTime);
    for (const char *valor : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        QDocEf->AddField(QString::fromLatin1(valor), ftFloat);
    // Append fires OnNewRecord, which fills the fields taken from the instalment; BeforePost then
    // refuses a line without a positive amount.
    QDocEf->OnNewRecord = [this](TDataSet &d) { QDocEfNewRecord(d); };
    QDocEf->BeforePost = [this](TDataSet &d) { QDocEfBeforePost(d); };
    // Posting and deleting a line both lead to the same recalculation, so the entered total
    // follows the lines whichever way they change.
    QDocEf->AfterPost = [this](TDataSet &) { QDocEfCalcula(); };
    QDocEf->AfterDelete = [this](TDataSet &) { QDocEfCalcula(); };
    DSDocEf = new TDataSource(this);
    DSDocEf->setObjectName(QStringLiteral("DSDocEf"));
    DSDocEf->SetDataSet(QDocEf);
    DBGridDoc = new TDBGrid(GroupPagamento);
    DBGridDoc->SetName(QStringLiteral("DBGridDoc"));
    DBGridDoc->SetDataSource(DSDocEf);
    DBGridDoc->SetReadOnly(true);
    for (const char *campo : {"docdvenc", "doctccod", "cobranca", "docv", "docnum", "docbancod",
                              "banco", "docag", "doccc"}) {
        TColumn *c = DBGridDoc->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        // The captions come from the display labels of QDocEf, so its fields have to be declared
        // before this loop.
        c->Title().SetCaption(QDocEf->FieldByName(QString::fromLatin1(campo)).DisplayLabel());
        c->SetWidth(QByteArray(campo) == "cobranca" || QByteArray(campo) == "banco" ? 140 : 80);
    }
    DBGridDoc->OnColEnter = [this](QObject *s) { DBGridDocColEnter(s); };
    DBGridDoc->OnColExit = [this](QObject *s) { DBGridDocColExit(s); };
    DBGridDoc->OnKeyPress = [this](QObject *s, QChar &k) { DBGridDocKeyPress(s, k); };
    vp->addWidget(DBGridDoc);
    meio->addWidget(GroupPagamento, 3);
    r->addLayout(meio, 1);

    auto *valores = new QGridLayout;
    EditValor = EditValorTela(TabRecebimento, valores, 0, "EditValor", "Valor");
    EditValorLan = EditValorTela(TabRecebimento, valores, 1, "EditValorLan", "Valor Lançado");
    EditDesc = EditValorTela(TabRecebimento, valores, 2, "EditDesc", "Desconto");
    EditDif = EditValorTela(TabRecebimento, valores, 3, "EditDif", "Diferença");
    EditValorPago = EditValorTela(TabRecebimento, valores, 4, "EditValorPago", "Valor Pago");
    EditTroco = EditValorTela(TabRecebimento, valores, 5, "EditTroco", "Troco");
    // The discount is part of both results, so Enter here recalculates the difference and the
    // change.
    EditDesc->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcula(true, true);
    };
    // The amount paid has no part in the difference between purchase and entered lines, so Enter
    // here recalculates the change alone.
    EditValorPago->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcula(false, true);
    };
    r->addLayout(valores);
    MontaTelaResumo();
    PageControl1->SetActivePage(TabRecebimento);
}

double TFrmCxVarejo::Valor(TEdit *edit) const
{
    // The edits themselves store the amounts. DefineValor writes them with two decimals and this
    // reads them back from the text, so the calculations work on rounded values.
    return ExtraiValor(edit->Text());
}

void TFrmCxVarejo::DefineValor(TEdit *edit, double valor)
{
    edit->SetText(FormatFloat(FormatoValor, valor));
}

void TFrmCxVarejo::Recalcula(bool diferenca, bool troco)
{
    if (diferenca)
        DefineValor(EditDif, Valor(EditValor) - Valor(EditValorLan) - Valor(EditDesc));
    if (troco)
        DefineValor(EditTroco, Valor(EditDesc) + Valor(EditValorPago) - Valor(EditValor));
}

void TFrmCxVarejo::QDocEfCalcula()
{
    // While the program itself fills or saves the lines, each Post would otherwise start a full
    // walk through the table, move its cursor and overwrite the totals with partial sums.
    if (lancando_)
        return;
    double lancado = 0;
    // The sum needs a walk through all lines, so the user's position is remembered, and the
    // controls are disabled to keep the grid from following the cursor.
    const TBookmark marca = QDocEf->Bookmark();
    QDocEf->DisableControls();
    for (QDocEf->First(); !QDocEf->Eof(); QDocEf->Next())
        lancado += QDocEf->FieldByName(QStringLiteral("docv")).AsFloat();
    // After the last line was deleted there is no row to go back to.
    if (!QDocEf->IsEmpty())
        QDocEf->GotoBookmark(marca);
    QDocEf->EnableControls();
    DefineValor(EditValorLan, lancado);
    Recalcula(true, true);
}

void TFrmCxVarejo::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    lancando_ = false;
    dataTrabalho_ = DataHoraServidor();
    // The employee's register, else the company's counter register.
    int caixa = RetornaValorSQL(QStringLiteral("select funcxcod from fun where funparcod =:0"),
                                Variant(Sessao.CodigoUsuario))
                    .AsInteger();
    // Zero or less means that the employee has no register. If the company has none either, both
    // edits are left empty.
    if (caixa <= 0)
        caixa = RetornaValorSQL(
                    QStringLiteral("select conf_cx_pvvarejo from conf where confempparcod =:0"),
                    Variant(Sessao.CodigoEmpresa))
                    .AsInteger();
    const QString descricao =
        caixa > 0 ? RetornaValorSQL(QStringLiteral("select cxdes from cx where cxcod =:0"),
                                    Variant(caixa))
                        .AsString()
                  : QString();
    EditCxCod->SetText(caixa > 0 ? QString::number(caixa) : QString());
    EditCxDes->SetText(descricao);
}

// Switches the page between choosing invoices and receiving the payment. While receiving, the
// invoice list is locked, so the marks cannot change under the payment lines, which come from the
// marked invoices.
void TFrmCxVarejo::EstadoRecebendo(bool recebendo)
{
    // Leaving the receiving state does not enable the button by itself; there also has to be an
    // invoice in the list.
    tbReceber->SetEnabled(!recebendo && QCliNota->Active() && !QCliNota->IsEmpty());
    tbGravar->SetEnabled(recebendo);
    tbSelecionar->SetEnabled(!recebendo);
    GroupCliente->setEnabled(!recebendo);
    DBGridDoc->SetReadOnly(!recebendo);
    for (TEdit *e : {EditDesc, EditValorPago, EditTroco}) {
        // The colour follows the read-only state, so the three amounts that accept typing stand
        // out from the others.
        e->SetReadOnly(!recebendo);
        e->SetColor(recebendo ? clWindow : CorSomenteLeitura);
    }
}

void TFrmCxVarejo::LimpaValores()
{
    for (TEdit *e : {EditValor, EditValorLan, EditDesc, EditDif, EditValorPago, EditTroco})
        e->Clear();
}

void TFrmCxVarejo::tbSelecionarClick(QObject *)
{
    // Starts over from nothing: Esc during a payment and a finished save both come through here,
    // so lines and amounts of the previous payment must not survive the new selection.
    QCliNota->Close();
    QDocEf->Close();
    QCPRPG->Close();
    LimpaValores();
    QCliNota->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QCliNota->Open();
    // Has to follow Open, because the state of the Receber button depends on whether the list has
    // rows.
    EstadoRecebendo(false);
}

void TFrmCxVarejo::tbReceberClick(QObject *)
{
    // The instalments were already loaded when the invoices were marked, so only the state of the
    // controls changes here.
    EstadoRecebendo(true);
}

void TFrmCxVarejo::DBGridCliDblClick(QObject *)
{
    if (!QCliNota->Active() || QCliNota->IsEmpty())
        return;
    TField &marca = QCliNota->FieldByName(QStringLiteral("check"));
    QCliNota->Edit();
    // Anything other than X counts as unmarked: the query delivers an empty text and unmarking
    // writes a space, while CarregaParcelas looks for X alone.
    marca.SetAsString(marca.AsString() == QLatin1String("X") ? QStringLiteral(" ")
                                                             : QStringLiteral("X"));
    QCliNota->Post();
    CarregaParcelas();
}

void TFrmCxVarejo::DBGridCliTitleClick(TColumn *coluna)
{
    if (!QCliNota->Active() || QCliNota->IsEmpty())
        return;
    // Only the title of the mark column marks invoices; a click on another title searches in that
    // column.
    if (coluna != DBGridCli->Columns()[0]) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Parcelas"),
                          QStringLiteral("Parcela não encontrada."));
        return;
    }
    // The title itself remembers what the last click did. From a blank title the first click sets
    // X and marks every invoice, the next one sets a space and unmarks them all, whatever was
    // marked singly in between.
    const QString nova =
        coluna->Title().Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    coluna->Title().SetCaption(nova);
    TAguardeEscopo aguarde;
    QCliNota->DisableControls();
    // The instalments are loaded once after the loop and not per row, as CarregaParcelas walks the
    // same dataset and runs several queries.
    for (QCliNota->First(); !QCliNota->Eof(); QCliNota->Next()) {
        QCliNota->Edit();
        QCliNota->FieldByName(QStringLiteral("check")).SetAsString(nova);
        QCliNota->Post();
    }
    QCliNota->First();
    QCliNota->EnableControls();
    CarregaParcelas();
}

// Rebuilds the payment lines from the marked invoices. Each change of a mark starts again from all
// marks, so lines edited before are replaced by one fresh line per open instalment.
void TFrmCxVarejo::CarregaParcelas()
{
    // Four parallel lists in which equal positions describe one invoice; unnest pairs them again
    // in SQLParcelas. Invoice 10 series A of partner 7 and invoice 12 series B of partner 9, both
    // of company 1, give {10,12}, {"A","B"}, {7,9} and {1,1}. A value left out of one list would
    // shift all later pairs.
    QStringList numeros, series, parceiros, empresas;
    const TBookmark marca = QCliNota->Bookmark();
    QCliNota->DisableControls();
    for (QCliNota->First(); !QCliNota->Eof(); QCliNota->Next())
        if (QCliNota->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X")) {
            numeros << QString::number(QCliNota->FieldByName(QStringLiteral("nfnum")).AsInteger());
            series << QCliNota->FieldByName(QStringLiteral("nfserie")).AsString();
            parceiros << QString::number(
                QCliNota->FieldByName(QStringLiteral("nfparcod")).AsInteger());
            empresas << QString::number(
                QCliNota->FieldByName(QStringLiteral("nfempparcod")).AsInteger());
        }
    QCliNota->GotoBookmark(marca);
    QCliNota->EnableControls();
    QCPRPG->Close();
    QDocEf->Close();
    // No invoice marked: nothing left to receive on screen.
    LimpaValores();
    // Both datasets stay closed in this case, which ValidaDocumentos and EfetivaDocumentos test
    // for.
    if (numeros.isEmpty())
        return;
    // The numbers need no quoting inside the array literal; the series are free text and go
    // through ArrayTexto.
    const auto lista = [](const QStringList &l) { return u'{' + l.join(u',') + u'}'; };
    QCPRPG->Params()[0].SetValue(Variant(lista(numeros)));
    QCPRPG->Params()[1].SetValue(Variant(ArrayTexto(series)));
    QCPRPG->Params()[2].SetValue(Variant(lista(parceiros)));
    QCPRPG->Params()[3].SetValue(Variant(lista(empresas)));
    QCPRPG->Open();
    QDocEf->Open();
    double soma = 0;
    // Stops QDocEfCalcula for every line posted below; the totals are set once after the loop.
    lancando_ = true;
    try {
        for (QCPRPG->First(); !QCPRPG->Eof(); QCPRPG->Next()) {
            // Append runs QDocEfNewRecord, which copies from the current row of QCPRPG, so both
            // datasets have to advance together. The fields set below complete what that handler
            // leaves open.
            QDocEf->Append();
            QDocEf->FieldByName(QStringLiteral("doctccod"))
                .SetValue(QCPRPG->FieldByName(QStringLiteral("cprpgtccod")).Value());
            QDocEf->FieldByName(QStringLiteral("docv"))
                .SetAsFloat(QCPRPG->FieldByName(QStringLiteral("cprpgv")).AsFloat());
            QDocEf->FieldByName(QStringLiteral("docdvenc"))
                .SetValue(QCPRPG->FieldByName(QStringLiteral("cprpgdvenc")).Value());
            QDocEf->FieldByName(QStringLiteral("cobranca"))
                .SetValue(
                    RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                    QCPRPG->FieldByName(QStringLiteral("cprpgtccod")).Value()));
            QDocEf->Post();
            soma += QCPRPG->FieldByName(QStringLiteral("cprpgv")).AsFloat();
        }
    } catch (...) {
        // The line refused is not left half-typed.
        if (QDocEf->State() == dsInsert)
            QDocEf->Cancel();
        // Reset before the exception goes on, since otherwise later edits of the lines would no
        // longer update the totals.
        lancando_ = false;
        throw;
    }
    lancando_ = false;
    // The payment starts balanced: instalments of 80.00 and 40.00 put 120.00 in the purchase, the
    // entered and the paid amount, so with a discount of 0 both the difference and the change come
    // out as 0.00.
    DefineValor(EditValor, soma);
    DefineValor(EditValorLan, soma);
    DefineValor(EditValorPago, soma);
    DefineValor(EditDesc, 0);
    Recalcula(true, true);
}

void TFrmCxVarejo::QDocEfNewRecord(TDataSet &d)
{
    TDataSet &p = *QCPRPG;
    // A line takes its company, partner and account from an instalment, so without one the
    // insertion is cancelled quietly.
    if (!p.Active() || p.IsEmpty())
        throw EAbort();
    const auto copia = [&](const char *destino, const char *origem) {
        d.FieldByName(QString::fromLatin1(destino))
            .SetValue(p.FieldByName(QString::fromLatin1(origem)).Value());
    };
    d.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("LA"));
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(DataHoraServidor());
    // The document's launch date and its issue date both come from the issue date of the title,
    // not from the day of the payment.
    copia("docdlan", "cprdemi");
    copia("docdemi", "cprdemi");
    copia("docdevparcod", "cprdevparcod");
    copia("docrcaparcod", "cprrcaparcod");
    for (const char *zero : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsFloat(0);
    copia("doc_conta_id", "cpr_conta_id");
    copia("doc_cart_codigo", "cpr_cart_codigo");
    copia("doc_notafiscal", "cpr_notafiscal");
    // The employee is the user of the session, not one taken from the title. The summary filters
    // received documents by this field.
    d.FieldByName(QStringLiteral("docfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    copia("doc_arq_remessa", "cprpg_arq_remessa");
    copia("doc_d_competencia", "cprpg_d_competencia");
    copia("docempparcod", "cprpgcprempparcod");
    copia("doctipo", "cprtipo");
    copia("docnn", "cprpgnn");
    // The invoice number is only a first value; the column is editable, so a cheque number can
    // replace it.
    d.FieldByName(QStringLiteral("docnum"))
        .SetAsString(p.FieldByName(QStringLiteral("cprdocnum")).AsString());
}

void TFrmCxVarejo::QDocEfBeforePost(TDataSet &d)
{
    // Zero and negative amounts are refused. The exception stops the Post and leaves the line in
    // edit for correction; during CarregaParcelas it ends the loading, which then cancels the line
    // there.
    if (d.FieldByName(QStringLiteral("docv")).AsFloat() <= 0) {
        MostraMensagem(QStringLiteral("Informe o valor do pagamento."), MENS_ADVERTENCIA);
        throw EAbort();
    }
}

// Type 1 returns the description for an exact code, any other type the list to pick from. The
// lists match the typed text against the code cast to text, not against the description. Columns
// without a lookup give an empty text.
QString TFrmCxVarejo::RetornaSQLPesquisaGrid(int coluna, int tipo)
{
    if (coluna == ColunaCobranca)
        return tipo == 1 ? QStringLiteral("Select tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where "
                                          "cast(tccod as varchar(254)) Like :0 order by tccod");
    if (coluna == ColunaBanco)
        return tipo == 1 ? QStringLiteral("Select bandes from ban where bancod = :0")
                         : QStringLiteral("Select bancod as Código,bandes as Descrição from ban "
                                          "where cast(bancod as varchar(254)) Like :0 order by "
                                          "bancod");
    return QString();
}

void TFrmCxVarejo::DBGridDocColEnter(QObject *)
{
    const int coluna = DBGridDoc->SelectedIndex();
    TField *campo = DBGridDoc->SelectedField();
    // Keeps the text found on entering the cell, so that DBGridDocColExit can tell whether the
    // user changed it.
    codigoCelula_ = campo ? campo->Text() : QString();
    if ((coluna == ColunaCobranca || coluna == ColunaBanco) && campo)
        RegistraCodigoCampo(campo);
}

void TFrmCxVarejo::DBGridDocColExit(QObject *)
{
    const int coluna = DBGridDoc->SelectedIndex();
    TField *campo = DBGridDoc->SelectedField();
    // Moving through cells without changing them causes no query and no question.
    if (!campo || (QDocEf->State() != dsEdit && QDocEf->State() != dsInsert) ||
        campo->Text() == codigoCelula_)
        return;
    // A changed date is checked against today; a changed code is looked up and its description
    // written to the column to its right, cobranca or banco.
    if (coluna == ColunaVencimento)
        VerificaVencimento();
    else if (coluna == ColunaCobranca || coluna == ColunaBanco)
        BuscaCodigoGrid(DBGridDoc, {DBGridDoc->Columns()[coluna + 1]->Field()}, true,
                        RetornaSQLPesquisaGrid(coluna, 2), RetornaSQLPesquisaGrid(coluna, 1));
    // The new text becomes the reference, so leaving again does not repeat the check. When the
    // check throws, this line is not reached and the same date is questioned on the next exit.
    codigoCelula_ = campo->Text();
}

void TFrmCxVarejo::DBGridDocKeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGridDoc, key);
    // Read after AvancaColunaGrid, which works on the same grid and may have moved to another
    // column.
    const int coluna = DBGridDoc->SelectedIndex();
    if (key == QLatin1Char(' ') && (coluna == ColunaCobranca || coluna == ColunaBanco)) {
        // The space is consumed as the command for the list and must not end up as a character in
        // the code.
        key = QChar();
        MostraListagemGrid(DBGridDoc, {DBGridDoc->Columns()[coluna + 1]->Field()}, true, true,
                           RetornaSQLPesquisaGrid(coluna, 2));
    }
}

// Asks before accepting a due date in the past; today's date passes without a question. An empty
// date passes here as well and is refused later by ValidaDocumentos.
void TFrmCxVarejo::VerificaVencimento()
{
    TField &vencimento = QDocEf->FieldByName(QStringLiteral("docdvenc"));
    if (vencimento.IsNull())
        return;
    // Today comes from the server, so the clock of the workstation has no say, and only the dates
    // are compared: a due date of today at midnight is not overdue.
    const QDate hoje = DataHoraServidor().date();
    if (vencimento.AsDateTime().date() < hoje &&
        MostraMensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") +
                           hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral("). Continuar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        throw EAbort();
}

void TFrmCxVarejo::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // An enabled Gravar button is the sign that a payment is being received. Esc then drops the
    // payment and selects again, except while a line is being edited, when the key is left to the
    // normal handling so that it does not throw away the whole payment.
    if (key == VK_ESCAPE && tbGravar->Enabled() && QDocEf->State() != dsEdit &&
        QDocEf->State() != dsInsert) {
        key = 0;
        tbSelecionarClick(tbSelecionar);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFrmCxVarejo::tbGravarClick(QObject *)
{
    // The line still being typed has to be posted before the checks, and before lancando_ is set,
    // so that its amount enters the totals. If its amount is refused, the exception ends the save
    // here.
    if (QDocEf->State() == dsEdit || QDocEf->State() == dsInsert)
        QDocEf->Post();
    lancando_ = true;
    try {
        // A false result means that a check failed and its message was shown; the lines stay on
        // screen and the user can correct them and save again.
        if (EfetivaRecebimento()) {
            QDocEf->Close();
            QCPRPG->Close();
            QCliNota->Close();
            LimpaValores();
            tbSelecionarClick(tbSelecionar);
        }
    } catch (...) {
        // The flag is cleared on this path too, so the totals go on following the lines after a
        // failed save.
        lancando_ = false;
        throw;
    }
    lancando_ = false;
}

bool TFrmCxVarejo::EfetivaRecebimento()
{
    // The register must accept the date before anything else is looked at. The checks run in a
    // fixed order and nothing is written until all of them have passed.
    if (!ValidaDataLancamentoCaixaEdit(EditCxCod, DataHoraServidor()))
        return false;
    // The documents are not checked while the amounts are wrong, so the user gets the messages of
    // one group at a time.
    if (!ValidaValores() || !ValidaDocumentos())
        return false;
    EfetivaDocumentos();
    return true;
}

bool TFrmCxVarejo::ValidaValores()
{
    bool valido = true;
    // The difference is read back from text with two decimals, so a floating point residue such as
    // 0.0000001 arrives as 0.00 and the tests against zero hold.
    const double diferenca = Valor(EditDif);
    if (diferenca > 0) {
        MostraMensagem(QStringLiteral("O valor lançado está INFERIOR ao valor da compra ."),
                       MENS_ADVERTENCIA);
        valido = false;
    }
    if (diferenca < 0) {
        MostraMensagem(QStringLiteral("O valor lançado está SUPERIOR ao valor da compra ."),
                       MENS_ADVERTENCIA);
        valido = false;
    }
    // Tested apart from the difference, so both messages can appear in one attempt. A discount of
    // 0.99 passes and one of 1.00 does not, even when it makes the amounts balance.
    if (Valor(EditDesc) > 0.99) {
        MostraMensagem(QStringLiteral("O Desconto não pode ser maior que R$ 0,99"),
                       MENS_ADVERTENCIA);
        valido = false;
    }
    return valido;
}

bool TFrmCxVarejo::ValidaDocumentos()
{
    // With no lines loaded there is nothing to refuse; EfetivaDocumentos then writes nothing.
    if (!QDocEf->Active())
        return true;
    // Stops at the first faulty line and leaves the cursor on it, so the grid shows the user which
    // line the message is about.
    for (QDocEf->First(); !QDocEf->Eof(); QDocEf->Next()) {
        QString mensagem;
        const int tc = QDocEf->FieldByName(QStringLiteral("doctccod")).AsInteger();
        // The kind of document is read from the database for each line, because the user may have
        // changed the collection type in the grid. It is trimmed so that padding does not spoil
        // the comparison with the two-letter codes.
        const QString tipo =
            tc > 0 ? RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"),
                                     Variant(tc))
                         .AsString()
                         .trimmed()
                   : QString();
        // Only the first fault of a line is reported. The document number is required for the
        // kinds CH, DP and NP; other kinds pass with an empty one. The account is not a column of
        // the grid: it comes from the title through QDocEfNewRecord.
        if (QDocEf->FieldByName(QStringLiteral("docdvenc")).IsNull())
            mensagem = QStringLiteral("Informe a data de vencimento");
        else if (tc <= 0)
            mensagem = QStringLiteral("Informe o Tipo de Cobrança");
        else if ((tipo == QLatin1String("CH") || tipo == QLatin1String("DP") ||
                  tipo == QLatin1String("NP")) &&
                 QDocEf->FieldByName(QStringLiteral("docnum")).AsString().trimmed().isEmpty())
            mensagem = QStringLiteral("Informe o Documento");
        else if (QDocEf->FieldByName(QStringLiteral("doc_conta_id")).AsInteger() <= 0)
            mensagem = QStringLiteral("Informe a Conta");
        if (!mensagem.isEmpty()) {
            MostraMensagem(mensagem, MENS_ADVERTENCIA);
            return false;
        }
    }
    return true;
}

// Settles all instalments of QCPRPG with the lines of QDocEf. The two are not paired one to one:
// an instalment of 100.00 may be paid by two lines of 60.00 and 40.00, which is why ValidaValores
// compares totals.
void TFrmCxVarejo::EfetivaDocumentos()
{
    // Nothing to write: no transaction.
    if (!QDocEf->Active() || QDocEf->IsEmpty() || !QCPRPG->Active() || QCPRPG->IsEmpty())
        return;
    TEfetivacaoDocumentos e;
    // An empty register edit gives 0 here, as toInt returns 0 for a text that is not a number.
    e.Caixa = EditCxCod->Text().trimmed().toInt();
    // The documents and movements carry the server's time of the save.
    e.Data = DataHoraServidor();
    e.MovimentoNaContaDoTitulo = false;
    for (QCPRPG->First(); !QCPRPG->Eof(); QCPRPG->Next())
        e.Parcelas << TParcelaPaga{
            QCPRPG->FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(),
            QCPRPG->FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
            QCPRPG->FieldByName(QStringLiteral("cprpgcod")).AsInteger()};
    // Opened after the instalments are collected, so the transaction covers the writing alone.
    // Confirmar is reached only when the writing raised no exception.
    TEscopoTransacao transacao(this);
    GravaDocumentosEfetivacao(e, *QDocEf);
    transacao.Confirmar();
}

void TFrmCxVarejo::MontaTelaResumo()
{
    TabResumo = PageControl1->AddPage(QStringLiteral("Resumo"));
    TabResumo->SetName(QStringLiteral("TabResumo"));
    auto *v = new QVBoxLayout(TabResumo);
    auto *filtros = new QGridLayout;
    // Builds one filter row: label, code, list button and description. The controls are returned
    // through references to the pointer members, so each call stores its three controls directly
    // in the form.
    const auto codigo = [&](int linha, const char *rotulo, const char *nomeCod, const char *nomeDes,
                            const char *nomeBotao, TEdit *&cod, TEdit *&des, TSpeedButton *&botao) {
        auto *l = new TLabel(TabResumo);
        l->setText(QString::fromUtf8(rotulo));
        filtros->addWidget(l, linha, 0);
        cod = new TEdit(TabResumo);
        cod->SetName(QString::fromLatin1(nomeCod));
        cod->setMaximumWidth(80);
        botao = new TSpeedButton(TabResumo);
        botao->SetName(QString::fromLatin1(nomeBotao));
        botao->SetHint(QStringLiteral("Listagem de Regionais"));
        des = new TEdit(TabResumo);
        des->SetName(QString::fromLatin1(nomeDes));
        des->SetReadOnly(true);
        auto *h = new QHBoxLayout;
        h->addWidget(cod);
        h->addWidget(botao);
        filtros->addLayout(h, linha, 1);
        filtros->addWidget(des, linha, 2);
    };
    codigo(0, "RCA", "EditRCACod", "EditRCADes", "bbRCA", EditRCACod, EditRCADes, bbRCA);
    codigo(1, "Caixa", "EditResGCxCod", "EditResGCxDes", "bbResGCx", EditResGCxCod, EditResGCxDes,
           bbResGCx);
    codigo(2, "Funcionário", "EditFunCod", "EditFunDes", "BBFun", EditFunCod, EditFunDes, BBFun);
    // Each filter the lookup way: a space or its button lists, digits only, the code looked up on
    // leaving it.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        // One callback serves the three filters; RetornaSQLPesquisa tells them apart by the
        // control that asks.
        texto = RetornaSQLPesquisa(s, tipo);
    };
    TCriadorLookup::Create(EditRCACod, {EditRCADes}, bbRCA, sql);
    TCriadorLookup::Create(EditResGCxCod, {EditResGCxDes}, bbResGCx, sql);
    TCriadorLookup::Create(EditFunCod, {EditFunDes}, BBFun, sql);
    // The period starts as today to today, by the server's date.
    const QDate hoje = DataHoraServidor().date();
    DTPI = new TDateTimePicker(TabResumo);
    DTPI->SetName(QStringLiteral("DTPI"));
    DTPI->SetDate(hoje);
    DTPF = new TDateTimePicker(TabResumo);
    DTPF->SetName(QStringLiteral("DTPF"));
    DTPF->SetDate(hoje);
    CBDataAb = new TComboBox(TabResumo);
    CBDataAb->SetName(QStringLiteral("CBDataAb"));
    // The order of the items matters: index 1 selects the due date in all three summary queries,
    // and any other index the launch date.
    CBDataAb->Items().Add(QStringLiteral("D.Lanc"));
    CBDataAb->Items().Add(QStringLiteral("D.Venc"));
    CBDataAb->SetItemIndex(0);
    auto *grupoData = new TGroupBox(QStringLiteral("Data"), TabResumo);
    auto *hd = new QHBoxLayout(grupoData);
    hd->addWidget(DTPI);
    hd->addWidget(DTPF);
    hd->addWidget(CBDataAb);
    filtros->addWidget(grupoData, 0, 3, 2, 1);
    auto *barra = CriaBarraBotoes(TabResumo, QStringLiteral("ToolBarResumo"));
    BitBtn2 = AdicionaBotao(barra, QStringLiteral("BitBtn2"), QStringLiteral("&Selecionar"),
                            QStringLiteral("Selecionar"), 7);
    BitBtn2->OnClick = {this, [this](QObject *s) { BitBtn2Click(s); }};
    filtros->addWidget(barra, 2, 3);
    filtros->setColumnStretch(2, 1);
    v->addLayout(filtros);

    using TColunas = QList<std::pair<const char *, const char *>>;
    // Creates a group with its query, data source and grid. The query gets no statement here;
    // AbreComParametros sets the text at each selection, because the column filtered by the period
    // is part of it.
    const auto lista = [&](const char *titulo, const char *nomeQ, const char *nomeDs,
                           const char *nomeGrid, TQuery *&q, TDataSource *&ds, TDBGrid *&g,
                           const TColunas &colunas) {
        auto *grupo = new TGroupBox(QString::fromUtf8(titulo), TabResumo);
        auto *vg = new QVBoxLayout(grupo);
        q = new TQuery(&dbvux(), this);
        q->setObjectName(QString::fromLatin1(nomeQ));
        ds = new TDataSource(this);
        ds->setObjectName(QString::fromLatin1(nomeDs));
        ds->SetDataSet(q);
        g = new TDBGrid(grupo);
        g->SetName(QString::fromLatin1(nomeGrid));
        g->SetDataSource(ds);
        g->SetReadOnly(true);
        for (const auto &[campo, rotulo] : colunas) {
            TColumn *c = g->Columns().Add();
            c->SetFieldName(QString::fromLatin1(campo));
            c->Title().SetCaption(QString::fromUtf8(rotulo));
            c->SetWidth(QByteArray(campo) == "pardes" || QByteArray(campo) == "tcdes" ? 160 : 70);
        }
        vg->addWidget(g);
        v->addWidget(grupo, 1);
    };
    lista("Não Efetivadas(PENDENTES)", "QueryNef", "DsNef", "DBGrid4", QueryNef, DsNef, DBGrid4,
          {{"nfnum", "NF."},
           {"parcod", "Cod."},
           {"pardes", "Descrição"},
           {"pv_apelido", "Apelido"},
           {"cprpgv", "Valor"},
           {"cprpgdvenc", "Dt. Venc."},
           {"tccod", "Cob."},
           {"tctdoc", "tctdoc"},
           {"tcdes", "tcdes"},
           {"cprpgbancod", "Banco"},
           {"cprpgag", "Agência"},
           {"cprpgcc", "C.Corr."}});
    lista("Efetivadas(ACERTADAS)", "QueryEf", "DsEf", "DBGrid3", QueryEf, DsEf, DBGrid3,
          {{"parcod", "Cod."},
           {"pardes", "Descrição"},
           {"pv_apelido", "Apelido"},
           {"docv", "Valor"},
           {"docjuros", "Juros"},
           {"docdesc", "Desc."},
           {"docdlan", "Dt. Lanc."},
           {"docdvenc", "Dt. Venc."},
           {"tccod", "Cob."},
           {"tctdoc", "tctdoc"},
           {"tcdes", "tcdes"},
           {"docnum", "Doc/cheque"},
           {"docbancod", "Banco"},
           {"docag", "Agência"},
           {"doccc", "C. Corr."}});
    // The field "sum" is the alias given in MontaResumo; the two have to agree, as does the format
    // set in AfterOpen below.
    lista("Resumo", "QueryRes", "dsRes", "DBGridDocAb", QueryRes, dsRes, DBGridDocAb,
          {{"tccod", "Cob"}, {"tctdoc", "Sigla"}, {"tcdes", "Descrição"}, {"sum", "Total"}});
    // The display formats are set after each opening, when the fields of the statement just run
    // can be found.
    QueryNef->AfterOpen = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("cprpgv")).SetDisplayFormat(FormatoValor);
    };
    QueryEf->AfterOpen = [](TDataSet &d) {
        for (const char *c : {"docv", "docjuros", "docdesc"})
            d.FieldByName(QString::fromLatin1(c)).SetDisplayFormat(FormatoValor);
    };
    QueryRes->AfterOpen = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("sum")).SetDisplayFormat(FormatoValor);
    };
    auto *totais = new QHBoxLayout;
    // Each entry carries the address of a label member, so the loop can create the label and store
    // it in the form. BitBtn2Click later writes the totals there.
    for (auto [rotulo, nome, alvo] : {std::tuple<const char *, const char *, TLabel **>{
                                          "Total Efetivado:", "LbResEf", &LbResEf},
                                      {"Total Não Efetivado:", "LbResNef", &LbResNef},
                                      {"Total:", "LbTotal", &LbTotal}}) {
        auto *l = new TLabel(TabResumo);
        l->setText(QString::fromUtf8(rotulo));
        totais->addWidget(l);
        *alvo = new TLabel(TabResumo);
        (*alvo)->SetName(QString::fromLatin1(nome));
        (*alvo)->SetCaption(FormatFloat(FormatoValor, 0));
        totais->addWidget(*alvo);
        totais->addSpacing(20);
    }
    totais->addStretch(1);
    auto *barraExporta = CriaBarraBotoes(TabResumo, QStringLiteral("ToolBarExportar"));
    BbResImpr = AdicionaBotao(barraExporta, QStringLiteral("BbResImpr"),
                              QStringLiteral("&Imprimir"), QStringLiteral("Imprimir"), 5);
    BbResImpr->OnClick = {this, [this](QObject *s) { BbResImprClick(s); }};
    BitBtn4 = AdicionaBotao(barraExporta, QStringLiteral("BitBtn4"), QStringLiteral("Exportar"),
                            QStringLiteral("Exportar"), 9);
    BitBtn4->OnClick = {this, [this](QObject *s) { BitBtn4Click(s); }};
    totais->addWidget(barraExporta);
    v->addLayout(totais);
}

// A filter is recognised by its edit or by its button, since either can start the lookup. The
// register is the case left at the end, so a new filter needs its own test above it. Type 1
// searches by code, other types by name.
QString TFrmCxVarejo::RetornaSQLPesquisa(QObject *controle, int tipo) const
{
    const bool codigo = tipo == 1;
    if (controle == EditRCACod || controle == bbRCA)
        return codigo ? QStringLiteral("select pardes from par join rca on rcaparcod=:0 and "
                                       "parsit<>'I' and rcaparcod=parcod")
                      : QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on "
                                       "pardes like :0 and parsit<>'I' and rcaparcod=parcod order "
                                       "by pardes;");
    if (controle == EditFunCod || controle == BBFun)
        return codigo ? QStringLiteral("select pardes from par join fun on funparcod=:0 and "
                                       "parsit<>'I' and funparcod=parcod")
                      : QStringLiteral("select parcod,pardes as Descrição from par join fun on "
                                       "pardes like :0 and parsit<>'I' and funparcod=parcod order "
                                       "by pardes;");
    return codigo ? QStringLiteral("select cxdes from cx where cxcod=:0")
                  : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes");
}

QList<QPair<QString, Variant>> TFrmCxVarejo::ParametrosResumo() const
{
    // An empty filter becomes 0, which the statements read as "any". The names have to match the
    // parameters in the SQL texts, as the values are bound by name.
    return {{QStringLiteral("caixa"), Variant(EditResGCxCod->Text().trimmed().toInt())},
            {QStringLiteral("fun"), Variant(EditFunCod->Text().trimmed().toInt())},
            {QStringLiteral("rca"), Variant(EditRCACod->Text().trimmed().toInt())},
            {QStringLiteral("di"), Variant(DTPI->Date())},
            {QStringLiteral("df"), Variant(DTPF->Date())}};
}

namespace {

// Replaces the statement of a query, binds the values and opens it. The dataset is closed first
// because its text changes.
void AbreComParametros(TQuery *q, const QString &sql, const QList<QPair<QString, Variant>> &valores)
{
    q->Close();
    q->SQL().SetText(sql);
    // Names that the statement does not use are skipped: the pending instalments have no :caixa,
    // yet receive the same list of values as the other two queries.
    for (const auto &[nome, valor] : valores)
        if (TParam *p = q->Params().FindParam(nome))
            p->SetValue(valor);
    q->Open();
}

} // namespace

void TFrmCxVarejo::MontaNaoEfetivadas()
{
    // "D.Venc" filters the pending instalments by due date.
    AbreComParametros(QueryNef,
                      SQLNaoEfetivadas(CBDataAb->ItemIndex() == 1 ? QStringLiteral("cprpgdvenc")
                                                                  : QStringLiteral("cprdlan")),
                      ParametrosResumo());
}

// The order columns docdlan and doccod have to be in ColunasEfetivadas, because "select distinct"
// accepts only selected columns in its order.
void TFrmCxVarejo::MontaEfetivadas()
{
    AbreComParametros(QueryEf,
                      SQLEfetivadas(ColunasEfetivadas,
                                    CBDataAb->ItemIndex() == 1 ? QStringLiteral("docdvenc")
                                                               : QStringLiteral("docdlan"),
                                    QStringLiteral("order by docdlan, doccod")),
                      ParametrosResumo());
}

// The inner statement reduces the rows to one per document before the outer one adds them up: a
// document of 100.00 that settled two instalments counts as 100.00, not 200.00. No order is passed
// to the inner statement, as the grouping would not keep it.
void TFrmCxVarejo::MontaResumo()
{
    // The received documents of the period by collection type, each document once.
    AbreComParametros(
        QueryRes,
        QStringLiteral("select tccod, tctdoc, tcdes, sum(docv) as sum, tclancx from (") +
            SQLEfetivadas(QStringLiteral("doccod, docv, tccod"),
                          CBDataAb->ItemIndex() == 1 ? QStringLiteral("docdvenc")
                                                     : QStringLiteral("docdlan"),
                          QString()) +
            QStringLiteral(") d join tc using (tccod) group by tccod, tctdoc, tcdes, tclancx "
                           "order by tccod"),
        ParametrosResumo());
}

double TFrmCxVarejo::TotalNaoEfetivado()
{
    double total = 0;
    for (QueryNef->First(); !QueryNef->Eof(); QueryNef->Next())
        total += QueryNef->FieldByName(QStringLiteral("cprpgv")).AsFloat();
    // The walk leaves the cursor at the end, so the grid is put back on its first row.
    QueryNef->First();
    return total;
}

double TFrmCxVarejo::TotalEfetivado()
{
    // The received total counts the settlement's discount and interest.
    double total = 0;
    // The discount is subtracted and the interest added: a document of 100.00 with docdescb 5.00
    // and docjurosb 2.00 counts as 97.00. These are not the docdesc and docjuros shown in the
    // grid.
    for (QueryEf->First(); !QueryEf->Eof(); QueryEf->Next())
        total += QueryEf->FieldByName(QStringLiteral("docv")).AsFloat() -
                 QueryEf->FieldByName(QStringLiteral("docdescb")).AsFloat() +
                 QueryEf->FieldByName(QStringLiteral("docjurosb")).AsFloat();
    QueryEf->First();
    return total;
}

void TFrmCxVarejo::BitBtn2Click(QObject *)
{
    // The three queries run with the filters as they are now, and have to be open before the
    // totals walk through two of them.
    MontaNaoEfetivadas();
    MontaEfetivadas();
    MontaResumo();
    const double efetivado = TotalEfetivado();
    const double naoEfetivado = TotalNaoEfetivado();
    // Kept as numbers for the printout, which adds them and uses its own format. It shows the
    // totals of the last selection even if the filters were changed since.
    totalEfetivado_ = efetivado;
    totalNaoEfetivado_ = naoEfetivado;
    LbResEf->SetCaption(FormatFloat(FormatoValor, efetivado));
    LbResNef->SetCaption(FormatFloat(FormatoValor, naoEfetivado));
    LbTotal->SetCaption(FormatFloat(FormatoValor, efetivado + naoEfetivado));
}

void TFrmCxVarejo::BitBtn4Click(QObject *)
{
    // The files hold the rows of the last selection, as the filters are not read again here. Their
    // names are fixed, one for each of the three lists.
    const QString pasta = PastaDesktop();
    ExportaParaArquivo(*QueryNef, pasta + QStringLiteral("/Nao Efetivadas"));
    ExportaParaArquivo(*QueryEf, pasta + QStringLiteral("/Efetivadas"));
    ExportaParaArquivo(*QueryRes, pasta + QStringLiteral("/Resumo"));
}

void TFrmCxVarejo::BbResImprClick(QObject *)
{
    // A query that was never opened counts as empty, which covers a print asked for before the
    // first selection.
    const auto vazio = [](TDataSet *d) { return !d->Active() || d->IsEmpty(); };
    // One list with rows is enough to print.
    if (vazio(QueryRes) && vazio(QueryEf) && vazio(QueryNef)) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    const QString formato = QStringLiteral("#,#0.00");
    TDMImpressao impressao;
    // Names and values of the parameters are paired by position, so both lists have to keep the
    // same order. The names given to the three queries are the ones RegistrarProjetoEfRes asks
    // for.
    impressao.ExecutarProjetoRave(QStringLiteral("EfRes.RAV"),
                                  {QStringLiteral("Data"), QStringLiteral("TotalEfe"),
                                   QStringLiteral("TotalNefe"), QStringLiteral("Total")},
                                  {DataExtensoEmpresaRave(), FormatFloat(formato, totalEfetivado_),
                                   FormatFloat(formato, totalNaoEfetivado_),
                                   FormatFloat(formato, totalEfetivado_ + totalNaoEfetivado_)},
                                  {{QStringLiteral("RvQueryNef"), QueryNef},
                                   {QStringLiteral("RvQEf"), QueryEf},
                                   {QStringLiteral("RvQRes"), QueryRes}});
}

void RegistrarProjetoEfRes()
{
    // Stores the drawing routine under the name that BbResImprClick prints. The routine runs at
    // print time and gets the datasets and texts of that print through p.
    TDMImpressao::RegistrarProjetoRave(QStringLiteral("EfRes.RAV"), [](TReportCanvas &canvas,
                                                                       const TParametrosRave &p) {
        // One section of the report. colunas and campos run in parallel: the first field fills the
        // first column and so on, so both need the same length and order.
        struct TSecao
        {
            const char *titulo;
            const char *conexao;
            QList<TReportColumn> colunas;
            QStringList campos;
        };
        // The sections are printed in this order. Each conexao must be one of the names under
        // which BbResImprClick passes its queries.
        const QList<TSecao> secoes = {
            {"NÃO EFETIVADAS (PENDENTES)",
             "RvQueryNef",
             {{QStringLiteral("NF."), 1, 1.6, TTextAlign::Right},
              {QStringLiteral("Cliente"), 2.8, 6},
              {QStringLiteral("Apelido"), 9, 3.5},
              {QStringLiteral("Valor"), 12.6, 2.2, TTextAlign::Right},
              {QStringLiteral("Dt. Venc."), 15.2, 2},
              {QStringLiteral("Cobrança"), 17.3, 2.7}},
             {QStringLiteral("nfnum"), QStringLiteral("pardes"), QStringLiteral("pv_apelido"),
              QStringLiteral("cprpgv"), QStringLiteral("cprpgdvenc"), QStringLiteral("tcdes")}},
            {"EFETIVADAS (ACERTADAS)",
             "RvQEf",
             {{QStringLiteral("Cliente"), 1, 6},
              {QStringLiteral("Apelido"), 7.2, 3},
              {QStringLiteral("Valor"), 10.3, 2, TTextAlign::Right},
              {QStringLiteral("Desc."), 12.4, 1.5, TTextAlign::Right},
              {QStringLiteral("Dt. Lanc."), 14.2, 2},
              {QStringLiteral("Cobrança"), 16.4, 3.6}},
             {QStringLiteral("pardes"), QStringLiteral("pv_apelido"), QStringLiteral("docv"),
              QStringLiteral("docdesc"), QStringLiteral("docdlan"), QStringLiteral("tcdes")}},
            {"RESUMO POR TIPO DE COBRANÇA",
             "RvQRes",
             {{QStringLiteral("Cob"), 1, 1.5, TTextAlign::Right},
              {QStringLiteral("Sigla"), 2.8, 1.5},
              {QStringLiteral("Descrição"), 4.5, 8},
              {QStringLiteral("Total"), 13, 3, TTextAlign::Right}},
             {QStringLiteral("tccod"), QStringLiteral("tctdoc"), QStringLiteral("tcdes"),
              QStringLiteral("sum")}}};
        canvas.SetFont(QStringLiteral("Arial"), 8);
        for (const TSecao &secao : secoes) {
            // Each section gets a report of its own on the shared canvas, because columns, rows
            // and title differ; the page header is drawn with the title of its section.
            TBandReport relatorio(canvas);
            relatorio.Top = 1;
            relatorio.Bottom = 28.7;
            relatorio.Columns = secao.colunas;
            relatorio.NextRow =
                LinhasDataSetRave(p.DataSet(QString::fromLatin1(secao.conexao)), secao.campos);
            const QString titulo = QString::fromUtf8(secao.titulo);
            // The title is captured by value and the parameters by reference; p outlives the use,
            // as Execute runs within this same callback.
            relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
                CabecalhoEmpresaRave(c, p, y, QStringLiteral("CAIXA VAREJO - ") + titulo);
                // y is the running position on the page and is passed by reference. The two steps
                // of 0.5 and 0.7 make the rows start 1.2 below the company header, with the line
                // of totals in between.
                y += 0.5;
                c.SetFont(QStringLiteral("Arial"), 9);
                c.PrintLeft(
                    1, y,
                    QStringLiteral("Total Efetivado: ") + p.Parametro(QStringLiteral("TotalEfe")) +
                        QStringLiteral("   Total Não Efetivado: ") +
                        p.Parametro(QStringLiteral("TotalNefe")) + QStringLiteral("   Total: ") +
                        p.Parametro(QStringLiteral("Total")));
                y += 0.7;
                // Back to the size used for the rows, since the line of totals was printed in size
                // 9.
                c.SetFont(QStringLiteral("Arial"), 8);
            };
            relatorio.Execute();
        }
    });
}
