/*
 * Takes one counter order from billing to settlement over four pages: billing, progress of the
 * electronic invoice, entry of the received documents, and the settled instalments. The
 * constructor creates datasets, then widgets, then event links; FormCreate loads the sale and
 * hides the tabs, so the code decides which page comes next. Billing stores the invoice code in a
 * hidden field that NotaFiscal reads back, and later steps, including the list refresh at closing,
 * depend on it. Page moves pass through MudaPagina, and button actions that may throw run inside
 * ExecutaBotao.
 */
#include "pos/FormCaixaBalcaoRecebTEF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/MontagemBaixa.h"
#include "invoicing/nfe/DMNFe.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "pos/CamposCaixaBalcao.h"
#include "pos/ListaPedidosBalcao.h"
#include "pos/SQLRecebimentoBalcao.h"
#include "pos/ServicoFaturamentoBalcao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

// Becomes null by itself once the form is destroyed, so a test of this pointer tells whether a
// receipt form still exists.
QPointer<TFormCaixaBalcaoRecebTEF> FormCaixaBalcaoRecebTEF;

namespace {

// FormCreate reads host and port under these two names and FormClose writes them back. Renaming
// one would lose the value already stored on the machine.
const QString RegistroHostPDV = QStringLiteral("formcaixabalcaorecebtef_host");
const QString RegistroPortaPDV = QStringLiteral("formcaixabalcaorecebtef_porta");

// The fields of the lists the grids show (the others come as the statements give them).
const TCampoListaBalcao CamposParcelaRecebimento[] = {
    {"check", ftString, 1, false},       {"cprpgdvenc", ftDate, 0, false},
    {"cprpgtccod", ftInteger, 0, false}, {"cprpgv", ftFloat, 0, true},
    {"tcdes", ftString, 40, false},      {"cprpgdpag", ftDateTime, 0, false},
};
// Shared by two datasets: QueryDoc passes a predicate that accepts every field, QueryEfetivadas
// one that accepts none. A field added here reaches both.
const TCampoListaBalcao CamposDocumentoRecebimento[] = {
    {"docdvenc", ftDateTime, 0, false},
    {"doctccod", ftInteger, 0, false},
    {"docv", ftFloat, 0, true},
};

const TColunaListaBalcao ColunasParcelaRecebimento[] = {
    {"check", " ", 20},          {"cprpgdvenc", "D.Venc", 80}, {"cprpgtccod", "Cob", 40},
    {"tcdes", "Descrição", 160}, {"cprpgv", "Valor", 80},
};
// The column tcdes is not in the declared fields above; for QueryDoc it is a calculated field that
// CriaDados adds.
const TColunaListaBalcao ColunasDocumentoRecebimento[] = {
    {"docdvenc", "D.Venc", 80},
    {"doctccod", "Cob", 40},
    {"tcdes", "Descrição", 160},
    {"docv", "Valor", 80},
};
// Here cprpgcod, tcdes and tctdoc are not declared either, so the statement behind QueryEfetivadas
// has to return them under exactly these names.
const TColunaListaBalcao ColunasDocumentoEfetivado[] = {
    {"docdvenc", "D.Venc", 80},  {"cprpgcod", "Parcela", 50}, {"doctccod", "Cob", 40},
    {"tcdes", "Descrição", 160}, {"tctdoc", "Tipo", 40},      {"docv", "Valor", 80},
};

// For values that the code fills in: the user can neither edit the box nor reach it with Tab.
TEdit *EditLeitura(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetReadOnly(true);
    e->SetTabStop(false);
    return e;
}

TBitBtn *BotaoRecebimento(QWidget *pai, const char *nome, const char *caption)
{
    auto *b = new TBitBtn(QString::fromUtf8(caption), pai);
    b->SetName(QString::fromLatin1(nome));
    return b;
}

TGroupBox *GrupoRecebimento(QWidget *pai, const char *nome, const char *titulo)
{
    auto *g = new TGroupBox(QString::fromUtf8(titulo), pai);
    g->setObjectName(QString::fromLatin1(nome));
    return g;
}

// The four boxes of the totals, labelled, in one row.
void TotaisRecebimento(QWidget *pai, QGridLayout *grade, const char *sufixo, TEdit *&total,
                       TEdit *&pago, TEdit *&resta, TEdit *&troco)
{
    // Each pair holds the address of the caller's own pointer, so the loop stores the new box
    // straight into the form's member, such as EditTotal or EditTotal2.
    const std::pair<const char *, TEdit **> caixas[] = {
        {"TOTAL", &total}, {"TOTAL PAGO", &pago}, {"RESTA", &resta}, {"TROCO", &troco}};
    // Matched to the captions above by position, so both lists must keep the same order and
    // length. In the third pass, coluna is 2 and a suffix "2" gives the name "EditResta2".
    const char *const nomes[] = {"EditTotal", "EditTotalPago", "EditResta", "EditTroco"};
    int coluna = 0;
    for (const auto &[rotulo, caixa] : caixas) {
        auto *l = new TLabel(QString::fromLatin1(rotulo), pai);
        l->Font().SetStyle(TFontStyles(fsBold));
        *caixa = EditLeitura(pai, (QByteArray(nomes[coluna]) + sufixo).constData());
        (*caixa)->SetAlignment(taRightJustify);
        (*caixa)->Font().SetStyle(TFontStyles(fsBold));
        (*caixa)->Font().SetSize(12);
        grade->addWidget(l, 0, coluna);
        grade->addWidget(*caixa, 1, coluna);
        ++coluna;
    }
}

} // namespace

TFormCaixaBalcaoRecebTEF::TFormCaixaBalcaoRecebTEF(const TPedidoRecebimentoBalcao &pedido,
                                                   QWidget *parent)
    : TFormBase(parent), pedido_(pedido)
{
    setObjectName(QStringLiteral("FormCaixaBalcaoRecebTEF"));
    SetCaption(QStringLiteral("Recebimento Caixa Balcão"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    resize(1000, 660);
    // The order of these three calls matters: MontaTela hands the data sources made by CriaDados
    // to the grids, and LigaEventos dereferences widgets that MontaTela creates.
    CriaDados();
    MontaTela();
    LigaEventos();
}

TFormCaixaBalcaoRecebTEF::~TFormCaixaBalcaoRecebTEF() = default;

int TFormCaixaBalcaoRecebTEF::NotaFiscal() const
{
    // An empty or non-numeric text converts to 0, so 0 means that no invoice has been recorded on
    // this form yet. FormClose relies on this.
    return EditNFCod->Text().toInt();
}

// ---- Data ----

void TFormCaixaBalcaoRecebTEF::CriaDados()
{
    // Picks out the two fields check and cprpgdpag. The names are C strings, so they are compared
    // by content with qstrcmp; == would compare addresses.
    const auto marcas = [](const char *nome) {
        return qstrcmp(nome, "check") == 0 || qstrcmp(nome, "cprpgdpag") == 0;
    };
    QueryCprpg = ListaBalcao(this, QStringLiteral("QueryCprpg"));
    DeclaraCamposBalcao(*QueryCprpg, CamposParcelaRecebimento, marcas);
    QueryCprpg->FieldByName(QStringLiteral("cprpgdvenc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    DsCprpg = new TDataSource(this);
    DsCprpg->setObjectName(QStringLiteral("DsCprpg"));
    DsCprpg->SetDataSet(QueryCprpg);

    // The documents the cashier enters: rows of the cache only, which the settlement writes.
    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    QueryDoc->SetCachedUpdates(true);
    DeclaraCamposBalcao(*QueryDoc, CamposDocumentoRecebimento, [](const char *) { return true; });
    QueryDoc->FieldByName(QStringLiteral("docdvenc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // These two fields are not stored with the document; both are derived from its doctccod by the
    // handler below.
    QueryDoc->AddCalcField(QStringLiteral("tcdes"), ftString, 40);
    QueryDoc->AddCalcField(QStringLiteral("tctdoc"), ftString, 4);
    // Runs a query whenever a row is calculated, so its cost grows with the rows shown. The result
    // is read by position: index 0 is tcdes and index 1 is tctdoc, as in the select list.
    QueryDoc->OnCalcFields = [](TDataSet &d) {
        const Variant tipo =
            RetornaValorSQL(QStringLiteral("select tcdes,tctdoc from tc where tccod = :0 "),
                            d.FieldByName(QStringLiteral("doctccod")).Value());
        d.FieldByName(QStringLiteral("tcdes")).SetAsString(tipo[0].AsString());
        d.FieldByName(QStringLiteral("tctdoc")).SetAsString(tipo[1].AsString());
    };
    QueryDoc->BeforeDelete = [this](TDataSet &d) { QueryDocBeforeDelete(d); };
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);

    QueryEfetivadas = ListaBalcao(this, QStringLiteral("QueryEfetivadas"));
    DeclaraCamposBalcao(*QueryEfetivadas, CamposDocumentoRecebimento,
                        [](const char *) { return false; });
    QueryEfetivadas->FieldByName(QStringLiteral("docdvenc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    DsEfetivadas = new TDataSource(this);
    DsEfetivadas->setObjectName(QStringLiteral("DsEfetivadas"));
    DsEfetivadas->SetDataSet(QueryEfetivadas);
}

// ---- Layout ----

void TFormCaixaBalcaoRecebTEF::MontaTela()
{
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("RECEBIMENTO CAIXA BALCÃO [V13.10.19.1]"));
    AdicionaBarraTopo(PanelTitulo);
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    // Must come before the next line, because it creates GroupDadosVenda, which is then added to
    // the layout.
    MontaCabecalho(Cliente());
    v->addWidget(GroupDadosVenda);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    const auto pagina = [this](const char *nome, const char *titulo) {
        TTabSheet *p = PageControl1->AddPage(QString::fromUtf8(titulo));
        p->SetName(QString::fromLatin1(nome));
        return p;
    };
    // The order of creation fixes the page indexes, 0 to 3, and AvancaPaginas moves by counting
    // them. Inserting or swapping a page changes where its callers land.
    TabFaturamento = pagina("TabFaturamento", "Faturamento");
    TabProgresso = pagina("TabProgresso", "Progresso");
    TabRecebimento = pagina("TabRecebimento", "Recebimento");
    TabEfetivadas = pagina("TabEfetivadas", "Parcelas Efetivadas");
    MontaPaginaFaturamento();
    MontaPaginaProgresso();
    MontaPaginaRecebimento();
    MontaPaginaEfetivadas();
}

void TFormCaixaBalcaoRecebTEF::MontaCabecalho(QWidget *pai)
{
    GroupDadosVenda = GrupoRecebimento(pai, "GroupDadosVenda", "Dados da Venda");
    auto *g = new QGridLayout(GroupDadosVenda);
    // Holds the addresses of the form's members, which the loop fills. The names below are paired
    // with these entries by position, so a new box needs an entry in both lists at the same place.
    const std::pair<const char *, TEdit **> campos[] = {
        {"Pedido", &EditPvCod},      {"Cliente", &EditCliente},
        {"Vendedor", &EditVendedor}, {"Plano de Pagamento", &EditPlano},
        {"Operação", &EditOpnf},     {"Nota Fiscal", &EditNFNum}};
    const char *const nomes[] = {"EditPvCod", "EditCliente", "EditVendedor",
                                 "EditPlano", "EditOpnf",    "EditNFNum"};
    int coluna = 0;
    for (const auto &[rotulo, edit] : campos) {
        *edit = EditLeitura(GroupDadosVenda, nomes[coluna]);
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), GroupDadosVenda), 0, coluna);
        g->addWidget(*edit, 1, coluna);
        ++coluna;
    }
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);
    // Holds the invoice code for NotaFiscal and is kept out of the grid and hidden. The visible
    // EditNFNum shows the invoice number, which is a different value of the billing result.
    EditNFCod = EditLeitura(GroupDadosVenda, "EditNFCod");
    EditNFCod->SetVisible(false);
}

void TFormCaixaBalcaoRecebTEF::MontaPaginaFaturamento()
{
    auto *h = new QHBoxLayout(TabFaturamento);
    auto *botoes = new QVBoxLayout;
    bbNF = BotaoRecebimento(TabFaturamento, "bbNF", "1-&NF");
    bbNFE = BotaoRecebimento(TabFaturamento, "bbNFE", "2-&NFe");
    bbECF = BotaoRecebimento(TabFaturamento, "bbECF", "3-&Cupom Fiscal");
    for (TBitBtn *b : {bbNF, bbNFE, bbECF}) {
        b->setMinimumSize(260, 56);
        b->Font().SetSize(14);
        b->Font().SetStyle(TFontStyles(fsBold));
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    bbCancelar1 = BotaoRecebimento(TabFaturamento, "bbCancelar1", "Cancelar");
    botoes->addWidget(bbCancelar1);
    h->addLayout(botoes);

    GroupECF = GrupoRecebimento(TabFaturamento, "GroupECF", "Configurações ECF");
    auto *g = new QGridLayout(GroupECF);
    TLayoutFiltros campos(GroupECF, g);
    EditHost = campos.Edit(0, 0, "EditHost", "Host");
    EditPorta = campos.Edit(1, 0, "EditPorta", "Porta");
    MemoPDV = new TMemo(GroupECF);
    MemoPDV->SetName(QStringLiteral("MemoPDV"));
    MemoPDV->SetReadOnly(true);
    g->addWidget(MemoPDV, 2, 0, 1, 2);
    g->setRowStretch(2, 1);
    h->addWidget(GroupECF, 1);
}

void TFormCaixaBalcaoRecebTEF::MontaPaginaProgresso()
{
    auto *v = new QVBoxLayout(TabProgresso);
    WebProgresso = new QTextBrowser(TabProgresso);
    WebProgresso->setObjectName(QStringLiteral("WebProgresso"));
    v->addWidget(WebProgresso, 1);
    // The buttons sit in a panel of their own so that they can be hidden together while
    // WebProgresso stays visible; FormCreate and both invoice buttons hide it.
    PanelEnvioNFe = new TPanel(TabProgresso);
    PanelEnvioNFe->SetName(QStringLiteral("PanelEnvioNFe"));
    auto *h = new QHBoxLayout(PanelEnvioNFe);
    bbNFEEnviar = BotaoRecebimento(PanelEnvioNFe, "bbNFEEnviar", "Enviar  Nota");
    bbNFEConsultar = BotaoRecebimento(PanelEnvioNFe, "bbNFEConsultar", "Consultar");
    bbNFEProximo = BotaoRecebimento(PanelEnvioNFe, "bbNFEProximo", "Próximo ->");
    bbCancelar2 = BotaoRecebimento(PanelEnvioNFe, "bbCancelar2", "Cancelar");
    for (TBitBtn *b : {bbNFEEnviar, bbNFEConsultar, bbNFEProximo, bbCancelar2})
        h->addWidget(b);
    h->addStretch(1);
    v->addWidget(PanelEnvioNFe);
}

void TFormCaixaBalcaoRecebTEF::MontaPaginaRecebimento()
{
    auto *v = new QVBoxLayout(TabRecebimento);

    GroupCaixa = GrupoRecebimento(TabRecebimento, "GroupCaixa", "Caixa");
    auto *gc = new QGridLayout(GroupCaixa);
    TLayoutFiltros caixa(GroupCaixa, gc);
    caixa.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    EditCxDes->SetTabStop(false);
    gc->setColumnStretch(3, 1);
    v->addWidget(GroupCaixa);

    auto *listas = new QHBoxLayout;
    // Wraps an existing grid in a titled group with a total line under it. The total label comes
    // back through the reference, so the caller can name it and its text can be updated later.
    const auto grupoLista = [this](const char *nome, const char *titulo, TDBGrid *grade,
                                   TLabel *&total) {
        TGroupBox *g = GrupoRecebimento(TabRecebimento, nome, titulo);
        auto *vg = new QVBoxLayout(g);
        // The grid was created on the page itself, so it is moved into the group before it joins
        // the group's layout.
        grade->setParent(g);
        vg->addWidget(grade, 1);
        auto *linha = new QHBoxLayout;
        linha->addStretch(1);
        linha->addWidget(new TLabel(QStringLiteral("Valor Total:"), g));
        // Starts as a formatted zero, so the label shows a proper amount before a total has been
        // worked out.
        total = new TLabel(FormatFloat(FormatoValorBalcao, 0), g);
        total->Font().SetStyle(TFontStyles(fsBold));
        linha->addWidget(total);
        vg->addLayout(linha);
        return g;
    };
    // The grid has to exist before grupoLista is called, as it is passed by value and placed at
    // once, unlike the label, which grupoLista creates.
    DBGridCprpg = GradeBalcao(TabRecebimento, QStringLiteral("DBGridCprpg"), DsCprpg,
                              ColunasParcelaRecebimento);
    DBGridCprpg->SetReadOnly(true);
    GroupParcelas = grupoLista("GroupParcelas", "Parcelas", DBGridCprpg, LabelTotalParcelas);
    LabelTotalParcelas->SetName(QStringLiteral("LabelTotalParcelas"));
    DBGridDoc = GradeBalcao(TabRecebimento, QStringLiteral("DBGridDoc"), DsDoc,
                            ColunasDocumentoRecebimento);
    DBGridDoc->SetReadOnly(true);
    GroupDocumentos = grupoLista("GroupDocumentos", "Documentos", DBGridDoc, LabelTotalDocumentos);
    LabelTotalDocumentos->SetName(QStringLiteral("LabelTotalDocumentos"));
    listas->addWidget(GroupParcelas, 1);
    listas->addWidget(GroupDocumentos, 1);
    v->addLayout(listas, 1);

    GroupEfetivacao = GrupoRecebimento(TabRecebimento, "GroupEfetivacao", "Efetivação");
    auto *ge = new QGridLayout(GroupEfetivacao);
    EditDocDVenc = new TMaskEdit(GroupEfetivacao);
    EditDocDVenc->SetName(QStringLiteral("EditDocDVenc"));
    EditDocDVenc->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    EditDocDVenc->setMaximumWidth(110);
    auto *labelVenc = new TLabel(QStringLiteral("Dt. Venc"), GroupEfetivacao);
    labelVenc->setBuddy(EditDocDVenc);
    ge->addWidget(labelVenc, 0, 0);
    ge->addWidget(EditDocDVenc, 0, 1);
    TLayoutFiltros cobranca(GroupEfetivacao, ge);
    cobranca.Codigo(1, 0, "Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC", bbTC);
    EditTCDes->SetTabStop(false);
    EditDocV = cobranca.Edit(2, 0, "EditDocV", "Valor");
    EditDocV->SetAlignment(taRightJustify);
    EditDocV->setMaximumWidth(140);
    BitBtn7 = BotaoRecebimento(GroupEfetivacao, "BitBtn7", "Cheque CMC7 (F2)");
    BitBtn7->SetTabStop(false);
    ge->addWidget(BitBtn7, 2, 2, 1, 2, Qt::AlignLeft);
    // The cheque's data: no editor of its own.
    EditDocNum = EditLeitura(GroupEfetivacao, "EditDocNum");
    EditBanCod = EditLeitura(GroupEfetivacao, "EditBanCod");
    EditDocAg = EditLeitura(GroupEfetivacao, "EditDocAg");
    EditDocCC = EditLeitura(GroupEfetivacao, "EditDocCC");
    for (TEdit *e : {EditDocNum, EditBanCod, EditDocAg, EditDocCC})
        e->SetVisible(false);
    ge->setColumnStretch(3, 1);

    GroupTotais = GrupoRecebimento(TabRecebimento, "GroupTotais", "Totais");
    auto *gt = new QGridLayout(GroupTotais);
    // The empty suffix keeps the plain names here; the settled page passes "2". The two sets of
    // boxes are separate widgets, so filling one does not fill the other.
    TotaisRecebimento(GroupTotais, gt, "", EditTotal, EditTotalPago, EditResta, EditTroco);
    auto *baixo = new QHBoxLayout;
    baixo->addWidget(GroupEfetivacao, 3);
    baixo->addWidget(GroupTotais, 2);
    v->addLayout(baixo);

    auto *botoes = new QHBoxLayout;
    bbVoltar = BotaoRecebimento(TabRecebimento, "bbVoltar", "<- Voltar");
    bbCancelar5 = BotaoRecebimento(TabRecebimento, "bbCancelar5", "Cancelar");
    for (TBitBtn *b : {bbVoltar, bbCancelar5})
        b->SetTabStop(false);
    botoes->addWidget(bbVoltar);
    botoes->addStretch(1);
    botoes->addWidget(bbCancelar5);
    v->addLayout(botoes);
}

void TFormCaixaBalcaoRecebTEF::MontaPaginaEfetivadas()
{
    auto *v = new QVBoxLayout(TabEfetivadas);
    DBGridEfetivadas = GradeBalcao(TabEfetivadas, QStringLiteral("DBGridEfetivadas"), DsEfetivadas,
                                   ColunasDocumentoEfetivado);
    DBGridEfetivadas->SetReadOnly(true);
    v->addWidget(DBGridEfetivadas, 1);
    auto *totais = GrupoRecebimento(TabEfetivadas, "GroupTotais2", "Totais");
    auto *gt = new QGridLayout(totais);
    TotaisRecebimento(totais, gt, "2", EditTotal2, EditTotalPago2, EditResta2, EditTroco2);
    v->addWidget(totais);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BitBtn9 = BotaoRecebimento(TabEfetivadas, "BitBtn9", "&Concluir");
    botoes->addWidget(BitBtn9);
    v->addLayout(botoes);
}

void TFormCaixaBalcaoRecebTEF::LigaEventos()
{
    // MudaPagina also calls these two handlers directly, so a change in them affects moves made by
    // the code as well.
    PageControl1->OnChanging = {this, &TFormCaixaBalcaoRecebTEF::PageControl1Changing};
    PageControl1->OnChange = {this, &TFormCaixaBalcaoRecebTEF::PageControl1Change};
    bbNF->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbNFClick};
    bbNFE->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbNFEClick};
    bbECF->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbECFClick};
    bbCancelar1->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbCancelar1Click};
    // EmitirNFe is wrapped here and not linked directly, because bbNFEClick also calls it from
    // inside its own ExecutaBotao. Either way an Exception ends as a message.
    bbNFEEnviar->OnClick = [this](QObject *) { ExecutaBotao([this] { EmitirNFe(); }); };
    bbNFEConsultar->OnClick = [this](QObject *) { ExecutaBotao([this] { ConsultarNFe(); }); };
    bbNFEProximo->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbNFEProximoClick};
    bbCancelar2->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbCancelar2Click};
    DBGridCprpg->OnDblClick = {this, &TFormCaixaBalcaoRecebTEF::DBGridCprpgDblClick};
    DBGridCprpg->OnKeyPress = {this, &TFormCaixaBalcaoRecebTEF::DBGridCprpgKeyPress};
    DBGridCprpg->OnTitleClick = [this](TColumn *c) { DBGridCprpgTitleClick(c); };
    DBGridDoc->OnDblClick = {this, &TFormCaixaBalcaoRecebTEF::DBGridDocDblClick};
    EditDocV->OnKeyPress = {this, &TFormCaixaBalcaoRecebTEF::EditDocVKeyPress};
    GroupEfetivacao->OnExit = [this](QObject *) { LimpaCobranca(); };
    BitBtn7->OnClick = {this, &TFormCaixaBalcaoRecebTEF::BitBtn7Click};
    bbVoltar->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbVoltarClick};
    bbCancelar5->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbCancelar5Click};
    BitBtn9->OnClick = {this, &TFormCaixaBalcaoRecebTEF::BitBtn9Click};
}

// ---- Opening and closing ----

void TFormCaixaBalcaoRecebTEF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    dmNFe_ = std::make_unique<TDMNFe>();
    // The wait is set before DefinirTela so that it is already in force during that call.
    dmNFe_->EsperaDefinirTelaMs = EsperaModuloNFeMs;
    dmNFe_->DefinirTela(this);
    // Pages change under the program's control only.
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        PageControl1->Pages(i)->SetTabVisible(false);
    PageControl1->SetActivePage(TabFaturamento);
    PanelEnvioNFe->SetVisible(false);
    bbVoltar->SetVisible(false);
    CarregaDadosVenda();
    EditHost->SetText(LeRegistro(RegistroHostPDV));
    EditPorta->SetText(LeRegistro(RegistroPortaPDV));

    // One callback serves both lookups: RetornaSQLLookup tells them apart by the control that
    // asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        texto = RetornaSQLLookup(s, tipo);
    };
    bbCx->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbCxClick};
    lookupCx_ = TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
    bbTC->OnClick = {this, &TFormCaixaBalcaoRecebTEF::bbTCClick};
    lookupTC_ = TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCompCtrl::Cria(EditDocV);
    TCompCtrl::Cria(EditDocDVenc);
}

void TFormCaixaBalcaoRecebTEF::CarregaDadosVenda()
{
    // The parameters go in as order, then company, and the result is read by position, so the
    // column order of SQLDadosVendaRecebimento must stay customer-side fields as used below:
    // indexes 0 to 3 fill order, customer, seller and plan. Operation and invoice number stay
    // blank until billing succeeds.
    const Variant venda =
        RetornaValorSQL(SQLDadosVendaRecebimento(),
                        VarArrayOf({Variant(pedido_.Pedido), Variant(pedido_.Empresa)}));
    EditPvCod->SetText(venda[0].AsString());
    EditCliente->SetText(venda[1].AsString());
    EditVendedor->SetText(venda[2].AsString());
    EditPlano->SetText(venda[3].AsString());
}

QString TFormCaixaBalcaoRecebTEF::RetornaSQLLookup(QObject *sender, int tipo) const
{
    // The request may come from the code field or from its search button, so both are tested. Any
    // other sender is answered with the tc statements.
    const bool caixa = sender == EditCxCod || sender == bbCx;
    // Type 1 turns an exact code into its description and type 2 lists rows by description. Any
    // other type falls through to a null string.
    if (tipo == 1)
        return caixa ? QStringLiteral("select cxdes from cx where cxcod=:0")
                     : QStringLiteral("select tcdes from tc where tccod=:0");
    if (tipo == 2)
        return caixa ? QStringLiteral("select cxcod as Código,cxdes as Descrição from cx where "
                                      "cxdes like :0 order by cxdes")
                     : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                      "tcdes");
    return QString();
}

void TFormCaixaBalcaoRecebTEF::FormClose(QObject *sender, TCloseAction &action)
{
    // The module was given this form as its screen in FormCreate, so it is released while the form
    // and its widgets still exist.
    dmNFe_.reset();
    // Host and port are stored at every close, whether or not the order was billed.
    GravaRegistro(RegistroHostPDV, EditHost->Text());
    GravaRegistro(RegistroPortaPDV, EditPorta->Text());
    TFormBase::FormClose(sender, action);
    // A billed order has left the orders waiting for payment.
    if (NotaFiscal() > 0 && pedido_.AtualizarLista)
        pedido_.AtualizarLista();
}

void TFormCaixaBalcaoRecebTEF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // F2 acts as the cheque button only on the receipt page. Setting the key to 0 marks it as
    // used, and the return keeps the base class from handling it too; on other pages it goes to
    // the base as usual.
    if (key == VK_F2 && PageControl1->ActivePage() == TabRecebimento) {
        key = 0;
        BitBtn7Click(BitBtn7);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCaixaBalcaoRecebTEF::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the value field skips the base handling and keeps its key, because EditDocVKeyPress
    // deals with it.
    if (key == QLatin1Char('\r') && ActiveControl() == EditDocV)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormCaixaBalcaoRecebTEF::Foca(QWidget *controle)
{
    // The request is dropped silently when no TControl belongs to the widget or when it cannot
    // take the focus at that moment.
    TControl *c = ControlOf(controle);
    if (c && c->CanFocus())
        c->SetFocus();
}

void TFormCaixaBalcaoRecebTEF::ExecutaBotao(const std::function<void()> &acao)
{
    // An exception ends the action at the point where it was thrown, so the steps after it do not
    // run. EAbort is swallowed without a message, which makes it the way to stop quietly; its
    // handler comes first so that the general one does not show it. Other Exception types become a
    // warning.
    try {
        acao();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// ---- Pages ----

void TFormCaixaBalcaoRecebTEF::PageControl1Changing(QObject *, bool &allowChange)
{
    // The settled page is final: once it is active, no move to another page is allowed.
    allowChange = PageControl1->ActivePage() != TabEfetivadas;
}

void TFormCaixaBalcaoRecebTEF::PageControl1Change(QObject *)
{
    // Loads the data of the page just entered. The billing and progress pages need nothing here.
    if (PageControl1->ActivePage() == TabRecebimento)
        EntraRecebimento();
    else if (PageControl1->ActivePage() == TabEfetivadas)
        CarregaParcelasEfetivadas();
}

bool TFormCaixaBalcaoRecebTEF::MudaPagina(TTabSheet *pagina)
{
    // A null page or the page already active counts as no move, so the entry work is not repeated.
    if (!pagina || pagina == PageControl1->ActivePage())
        return false;
    bool permite = true;
    // The handlers are called by hand around SetActivePage, so a move made in code meets the same
    // veto and the same loading as a change by the page control. A refused move returns false and
    // leaves the page as it was.
    PageControl1Changing(PageControl1, permite);
    if (!permite)
        return false;
    PageControl1->SetActivePage(pagina);
    PageControl1Change(PageControl1);
    return true;
}

bool TFormCaixaBalcaoRecebTEF::AvancaPaginas(int quantas)
{
    // Counts from the active page: from billing, index 0, a step of 1 reaches Progresso and a step
    // of 2 reaches Recebimento.
    return MudaPagina(PageControl1->Pages(PageControl1->ActivePageIndex() + quantas));
}

// ---- "Faturamento" ----

bool TFormCaixaBalcaoRecebTEF::RealizaFaturamento(int operacao)
{
    // Returns false only when the user declines. A failed billing throws instead, so callers need
    // no error test, but they must run inside ExecutaBotao for the message to appear.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    TAlteracoesPedidoBalcao alteracao;
    alteracao.Empresa = pedido_.Empresa;
    alteracao.Pedido = pedido_.Pedido;
    alteracao.Operacao = operacao;
    TResultadoFaturamentoBalcao r;
    {
        // The inner block ends the hourglass as soon as the service returns, before an error is
        // raised and its message box waits for the user.
        THourglass ampulheta;
        r = TServicoFaturamentoBalcao::Faturar(alteracao);
    }
    // A code of 0 or less means that nothing was billed. The throw comes before the fields are
    // filled, so NotaFiscal does not take a value from a failed attempt.
    if (r.Nota <= 0)
        throw Exception(QStringLiteral("Erro no Faturamento do Pedido: ") +
                        QString::number(pedido_.Pedido) + QStringLiteral(" - ") + r.Mensagem);
    EditOpnf->SetText(QString::number(operacao));
    // From here on NotaFiscal returns the new code, and closing the form will refresh the list of
    // waiting orders.
    EditNFCod->SetText(QString::number(r.Nota));
    EditNFNum->SetText(QString::number(r.Numero));
    return true;
}

void TFormCaixaBalcaoRecebTEF::bbNFClick(QObject *)
{
    ExecutaBotao([this] {
        if (!RealizaFaturamento(OperacaoNF))
            return;
        // Needs the code that RealizaFaturamento has just stored: for invoice 1234 the parameter
        // is "P_NFCOD=1234".
        AbreGerenciadorImpressao(QStringLiteral("RASCUNHO_NF"),
                                 QStringLiteral("P_NFCOD=") + QString::number(NotaFiscal()));
        PanelEnvioNFe->SetVisible(false);
        // Two steps skip the progress page, which serves only the electronic invoice.
        AvancaPaginas(2);
    });
}

void TFormCaixaBalcaoRecebTEF::bbNFEClick(QObject *)
{
    ExecutaBotao([this] {
        // This question comes on top of the one in RealizaFaturamento, so the user confirms twice,
        // and a refusal at either point leaves the order unbilled.
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal "
                                          "Eletrônica?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        if (!RealizaFaturamento(OperacaoNFe))
            return;
        // The send, consult and next buttons are hidden before the progress page appears.
        PanelEnvioNFe->SetVisible(false);
        // The page changes before the emission starts, so the progress page is already the active
        // one while EmitirNFe runs.
        AvancaPaginas(1);
        EmitirNFe();
    });
}

void TFormCaixaBalcaoRecebTEF::bbCancelar1Click(QObject *)
{
    // Only an explicit yes closes the form. Closing passes through FormClose, so host and port are
    // saved even when the receipt is cancelled.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar essa ação?"),
                       MENS_CONFIRMACAO) == mrYes)
        Close();
}
