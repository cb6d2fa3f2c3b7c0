#include "finance/documents/FrmCxVarejo.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DocumentosEfetivacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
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

// An array literal of texts, each quoted.
QString ArrayTexto(const QStringList &itens)
{
    QStringList q;
    for (QString s : itens)
        q << u'"' + s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) +
                 u'"';
    return u'{' + q.join(u',') + u'}';
}

TEdit *EditValorTela(QWidget *pai, QGridLayout *g, int coluna, const char *nome, const char *rotulo)
{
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
    resize(1100, 700);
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
    QCliNota->SetCachedUpdates(true);
    QCliNota->AfterOpen = [this](TDataSet &d) { tbReceber->SetEnabled(!d.IsEmpty()); };
    DsCliNota = new TDataSource(this);
    DsCliNota->setObjectName(QStringLiteral("DsCliNota"));
    DsCliNota->SetDataSet(QCliNota);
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
    QDocEf = new TMemTable(this);
    QDocEf->setObjectName(QStringLiteral("QDocEf"));
    QDocEf->AddField(QStringLiteral("docdvenc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Vencimento"));
    QDocEf->FieldByName(QStringLiteral("docdvenc")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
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
    QDocEf->OnNewRecord = [this](TDataSet &d) { QDocEfNewRecord(d); };
    QDocEf->BeforePost = [this](TDataSet &d) { QDocEfBeforePost(d); };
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
    EditDesc->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcula(true, true);
    };
    EditValorPago->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcula(false, true);
    };
    r->addLayout(valores);
    PageControl1->SetActivePage(TabRecebimento);
}

double TFrmCxVarejo::Valor(TEdit *edit) const
{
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
    if (lancando_)
        return;
    double lancado = 0;
    const TBookmark marca = QDocEf->Bookmark();
    QDocEf->DisableControls();
    for (QDocEf->First(); !QDocEf->Eof(); QDocEf->Next())
        lancado += QDocEf->FieldByName(QStringLiteral("docv")).AsFloat();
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

void TFrmCxVarejo::EstadoRecebendo(bool recebendo)
{
    tbReceber->SetEnabled(!recebendo && QCliNota->Active() && !QCliNota->IsEmpty());
    tbGravar->SetEnabled(recebendo);
    tbSelecionar->SetEnabled(!recebendo);
    GroupCliente->setEnabled(!recebendo);
    DBGridDoc->SetReadOnly(!recebendo);
    for (TEdit *e : {EditDesc, EditValorPago, EditTroco}) {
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
    QCliNota->Close();
    QDocEf->Close();
    QCPRPG->Close();
    LimpaValores();
    QCliNota->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QCliNota->Open();
    EstadoRecebendo(false);
}

void TFrmCxVarejo::tbReceberClick(QObject *)
{
    EstadoRecebendo(true);
}

void TFrmCxVarejo::DBGridCliDblClick(QObject *)
{
    if (!QCliNota->Active() || QCliNota->IsEmpty())
        return;
    TField &marca = QCliNota->FieldByName(QStringLiteral("check"));
    QCliNota->Edit();
    marca.SetAsString(marca.AsString() == QLatin1String("X") ? QStringLiteral(" ")
                                                             : QStringLiteral("X"));
    QCliNota->Post();
    CarregaParcelas();
}

void TFrmCxVarejo::DBGridCliTitleClick(TColumn *coluna)
{
    if (!QCliNota->Active() || QCliNota->IsEmpty())
        return;
    if (coluna != DBGridCli->Columns()[0]) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Parcelas"),
                          QStringLiteral("Parcela não encontrada."));
        return;
    }
    const QString nova =
        coluna->Title().Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    coluna->Title().SetCaption(nova);
    QCliNota->DisableControls();
    for (QCliNota->First(); !QCliNota->Eof(); QCliNota->Next()) {
        QCliNota->Edit();
        QCliNota->FieldByName(QStringLiteral("check")).SetAsString(nova);
        QCliNota->Post();
    }
    QCliNota->First();
    QCliNota->EnableControls();
    CarregaParcelas();
}

void TFrmCxVarejo::CarregaParcelas()
{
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
    if (numeros.isEmpty())
        return;
    const auto lista = [](const QStringList &l) { return u'{' + l.join(u',') + u'}'; };
    QCPRPG->Params()[0].SetValue(Variant(lista(numeros)));
    QCPRPG->Params()[1].SetValue(Variant(ArrayTexto(series)));
    QCPRPG->Params()[2].SetValue(Variant(lista(parceiros)));
    QCPRPG->Params()[3].SetValue(Variant(lista(empresas)));
    QCPRPG->Open();
    QDocEf->Open();
    double soma = 0;
    lancando_ = true;
    try {
        for (QCPRPG->First(); !QCPRPG->Eof(); QCPRPG->Next()) {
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
        lancando_ = false;
        throw;
    }
    lancando_ = false;
    DefineValor(EditValor, soma);
    DefineValor(EditValorLan, soma);
    DefineValor(EditValorPago, soma);
    DefineValor(EditDesc, 0);
    Recalcula(true, true);
}

void TFrmCxVarejo::QDocEfNewRecord(TDataSet &d)
{
    TDataSet &p = *QCPRPG;
    if (!p.Active() || p.IsEmpty())
        throw EAbort();
    const auto copia = [&](const char *destino, const char *origem) {
        d.FieldByName(QString::fromLatin1(destino))
            .SetValue(p.FieldByName(QString::fromLatin1(origem)).Value());
    };
    d.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("LA"));
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(DataHoraServidor());
    copia("docdlan", "cprdemi");
    copia("docdemi", "cprdemi");
    copia("docdevparcod", "cprdevparcod");
    copia("docrcaparcod", "cprrcaparcod");
    for (const char *zero : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsFloat(0);
    copia("doc_conta_id", "cpr_conta_id");
    copia("doc_cart_codigo", "cpr_cart_codigo");
    copia("doc_notafiscal", "cpr_notafiscal");
    d.FieldByName(QStringLiteral("docfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    copia("doc_arq_remessa", "cprpg_arq_remessa");
    copia("doc_d_competencia", "cprpg_d_competencia");
    copia("docempparcod", "cprpgcprempparcod");
    copia("doctipo", "cprtipo");
    copia("docnn", "cprpgnn");
    d.FieldByName(QStringLiteral("docnum"))
        .SetAsString(p.FieldByName(QStringLiteral("cprdocnum")).AsString());
}

void TFrmCxVarejo::QDocEfBeforePost(TDataSet &d)
{
    if (d.FieldByName(QStringLiteral("docv")).AsFloat() <= 0) {
        MostraMensagem(QStringLiteral("Informe o valor do pagamento."), MENS_ADVERTENCIA);
        throw EAbort();
    }
}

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
    codigoCelula_ = campo ? campo->Text() : QString();
    if ((coluna == ColunaCobranca || coluna == ColunaBanco) && campo)
        RegistraCodigoCampo(campo);
}

void TFrmCxVarejo::DBGridDocColExit(QObject *)
{
    const int coluna = DBGridDoc->SelectedIndex();
    TField *campo = DBGridDoc->SelectedField();
    if (!campo || (QDocEf->State() != dsEdit && QDocEf->State() != dsInsert) ||
        campo->Text() == codigoCelula_)
        return;
    if (coluna == ColunaVencimento)
        VerificaVencimento();
    else if (coluna == ColunaCobranca || coluna == ColunaBanco)
        BuscaCodigoGrid(DBGridDoc, {DBGridDoc->Columns()[coluna + 1]->Field()}, true,
                        RetornaSQLPesquisaGrid(coluna, 2), RetornaSQLPesquisaGrid(coluna, 1));
    codigoCelula_ = campo->Text();
}

void TFrmCxVarejo::DBGridDocKeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGridDoc, key);
    const int coluna = DBGridDoc->SelectedIndex();
    if (key == QLatin1Char(' ') && (coluna == ColunaCobranca || coluna == ColunaBanco)) {
        key = QChar();
        MostraListagemGrid(DBGridDoc, {DBGridDoc->Columns()[coluna + 1]->Field()}, true, true,
                           RetornaSQLPesquisaGrid(coluna, 2));
    }
}

void TFrmCxVarejo::VerificaVencimento()
{
    TField &vencimento = QDocEf->FieldByName(QStringLiteral("docdvenc"));
    if (vencimento.IsNull())
        return;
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
    if (QDocEf->State() == dsEdit || QDocEf->State() == dsInsert)
        QDocEf->Post();
    lancando_ = true;
    try {
        if (EfetivaRecebimento()) {
            QDocEf->Close();
            QCPRPG->Close();
            QCliNota->Close();
            LimpaValores();
            tbSelecionarClick(tbSelecionar);
        }
    } catch (...) {
        lancando_ = false;
        throw;
    }
    lancando_ = false;
}

bool TFrmCxVarejo::EfetivaRecebimento()
{
    if (!ValidaDataLancamentoCaixaEdit(EditCxCod, DataHoraServidor()))
        return false;
    if (!ValidaValores() || !ValidaDocumentos())
        return false;
    EfetivaDocumentos();
    return true;
}

bool TFrmCxVarejo::ValidaValores()
{
    bool valido = true;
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
    if (Valor(EditDesc) > 0.99) {
        MostraMensagem(QStringLiteral("O Desconto não pode ser maior que R$ 0,99"),
                       MENS_ADVERTENCIA);
        valido = false;
    }
    return valido;
}

bool TFrmCxVarejo::ValidaDocumentos()
{
    if (!QDocEf->Active())
        return true;
    for (QDocEf->First(); !QDocEf->Eof(); QDocEf->Next()) {
        QString mensagem;
        const int tc = QDocEf->FieldByName(QStringLiteral("doctccod")).AsInteger();
        const QString tipo =
            tc > 0 ? RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"),
                                     Variant(tc))
                         .AsString()
                         .trimmed()
                   : QString();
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

void TFrmCxVarejo::EfetivaDocumentos()
{
    // Nothing to write: no transaction.
    if (!QDocEf->Active() || QDocEf->IsEmpty() || !QCPRPG->Active() || QCPRPG->IsEmpty())
        return;
    TEfetivacaoDocumentos e;
    e.Caixa = EditCxCod->Text().trimmed().toInt();
    // The documents and movements carry the server's time of the save.
    e.Data = DataHoraServidor();
    e.MovimentoNaContaDoTitulo = false;
    for (QCPRPG->First(); !QCPRPG->Eof(); QCPRPG->Next())
        e.Parcelas << TParcelaPaga{
            QCPRPG->FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(),
            QCPRPG->FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
            QCPRPG->FieldByName(QStringLiteral("cprpgcod")).AsInteger()};
    TEscopoTransacao transacao(this);
    GravaDocumentosEfetivacao(e, *QDocEf);
    transacao.Confirmar();
}
