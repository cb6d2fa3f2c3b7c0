// TFrmApoio: the order's entry on "Pedido": the item line of GroupBox19 over the telesales rules
// (ItemPVVarejo.h with channel "TL", PedidoApoio.h), the totals and the global discount, the
// header's follow-ups, the stock simulation, the price explanation, the order search, its
// alteration and its deletion. Lines go into the cached QueryPVI; the attendance's save writes
// them.
#include "crm/apoio/FrmApoio.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/rules/PlanoPagamento.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "crm/apoio/FrmApoioControles.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/ControlesPV.h"
#include "sales/EntradaItemPV.h"
#include "sales/EscolhaCabecalhoPV.h"
#include "sales/ExclusaoPedidoTela.h"
#include "sales/FormDuvida.h"
#include "sales/FormPVLinhas.h"
#include "sales/Protegido.h"
#include "sales/RecalculoPrecosPV.h"
#include "sales/RotinasPedido.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace ped {

// Blank or non-numeric text gives 0, which the callers take as "no code": CarregaDadosProduto, for
// one, stops when the product or the packaging is not above 0.
int Inteiro(const TCustomEdit *e)
{
    return StrToIntDef(e->Text().trimmed(), 0);
}

double Valor(const TCustomEdit *e)
{
    return ExtraiValor(e->Text());
}

TField &Campo(TDataSet &d, const char *nome)
{
    // FieldByName raises when the dataset lacks the field, so a misspelt name shows up at once
    // instead of reading as 0.
    return d.FieldByName(QString::fromLatin1(nome));
}

QString F(const char *mascara, double v)
{
    return FormatFloat(QString::fromLatin1(mascara), v);
}

TEditsItemVarejo EditsItem(const TFrmApoio &t)
{
    // The shared item routines work on these controls and don't know the form. Mind the three
    // values: Valor is the table price (EditValor), Venda the price being charged (EditVunvend)
    // and ValorUnidade the price of one unit (EditVUn).
    TEditsItemVarejo e;
    e.Codigo = t.Editcodpro;
    e.Embalagem = t.EditEmb;
    e.Descricao = t.EditProDes;
    e.ValorUnidade = t.EditVUn;
    e.Valor = t.EditValor;
    e.Venda = t.EditVunvend;
    e.Desconto = t.EditDesconto;
    return e;
}

TEdit *Edit(QWidget *pai, const char *nome, bool somenteLeitura = false)
{
    TEdit *e = somenteLeitura ? CriaExibicao(pai, apoio::L(nome)) : new TEdit(pai);
    e->SetName(apoio::L(nome));
    return e;
}

// A caption over a control.
QWidget *Rotulado(QWidget *pai, const char *rotulo, QWidget *w)
{
    auto *caixa = new QWidget(pai);
    auto *v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(new TLabel(apoio::L(rotulo), caixa));
    w->setParent(caixa);
    v->addWidget(w);
    return caixa;
}

} // namespace ped
} // namespace

// ---- Layout ----

void TFrmApoio::MontaItensPedido(QWidget *p, QBoxLayout *v)
{
    // Creates the widgets that LigaItensPedido connects, so it has to run first. Field order in
    // the layout is also the order in which the user goes through the line, ending at Edit10,
    // where Enter includes the item.
    GroupBox19 = new TGroupBox(p);
    GroupBox19->SetName(QStringLiteral("GroupBox19"));
    GroupBox19->SetCaption(apoio::L("Itens do Pedido"));
    auto *g = new QHBoxLayout(GroupBox19);
    bbPro = new TSpeedButton(GroupBox19);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbseta = new TSpeedButton(GroupBox19);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    // The two buttons share one captioned cell, so they move from the group box to this small
    // container.
    auto *botoes = new QWidget(GroupBox19);
    auto *hb = new QHBoxLayout(botoes);
    hb->setContentsMargins(0, 0, 0, 0);
    bbPro->setParent(botoes);
    bbseta->setParent(botoes);
    hb->addWidget(bbPro);
    hb->addWidget(bbseta);
    g->addWidget(ped::Rotulado(GroupBox19, "Produto", botoes));
    Editcodpro = ped::Edit(GroupBox19, "Editcodpro");
    Editcodpro->setMaximumWidth(90);
    g->addWidget(ped::Rotulado(GroupBox19, " ", Editcodpro));
    EditProDes = ped::Edit(GroupBox19, "EditProDes", true);
    g->addWidget(ped::Rotulado(GroupBox19, "Descrição", EditProDes), 3);
    EditEmb = ped::Edit(GroupBox19, "EditEmb", true);
    // Hidden and kept out of the layout: it holds the packaging code that goes with the product
    // code. The user never sees it, but the product's data, the repeated-item question and the
    // inclusion all read it.
    EditEmb->SetVisible(false);
    // `e` is a reference to the form's member, so the call both creates the edit and stores it.
    // The last argument makes it read-only: of these fields the user types in the sale value, the
    // discount, the quantity and the two bonus fields.
    auto campo = [&](TEdit *&e, const char *nome, const char *rotulo, bool leitura) {
        e = ped::Edit(GroupBox19, nome, leitura);
        e->setMaximumWidth(80);
        g->addWidget(ped::Rotulado(GroupBox19, rotulo, e));
    };
    campo(EditEstoque, "EditEstoque", "Estoque", true);
    campo(EditValor, "EditValor", "Valor", true);
    campo(Editdesc, "Editdesc", "% desc.", true);
    campo(Editaum, "Editaum", "% aum.", true);
    campo(EditPromocao, "EditPromocao", "Promoção", true);
    campo(EditVunvend, "EditVunvend", "Valor Venda", false);
    campo(EditVUn, "EditVUn", "Valor Unitário", true);
    campo(EditDesconto, "EditDesconto", "Desc. %", false);
    campo(EditQtde, "EditQtde", "Quantidade", false);
    campo(Edit11, "Edit11", "Qtde. Bon.", false);
    campo(Edit10, "Edit10", "Desc. Valor de Bon.", false);
    bbJustificar = CriaBotaoPV(GroupBox19, QStringLiteral("bbJustificar"), QStringLiteral("?"));
    g->addWidget(ped::Rotulado(GroupBox19, " ", bbJustificar));
    // The simulation works on a loaded order, while the line is off: beside the group.
    auto *linha = new QHBoxLayout;
    auto *simula = new QWidget(p);
    auto *vs = new QVBoxLayout(simula);
    vs->setContentsMargins(0, 0, 0, 0);
    vs->addWidget(new TLabel(apoio::L("Simular Movimentação"), simula));
    vs->addWidget(new TLabel(apoio::L("de Estoque"), simula));
    bbSimular = CriaBotaoPV(simula, QStringLiteral("bbSimular"), QStringLiteral("Ativar"));
    vs->addWidget(bbSimular);
    linha->addWidget(GroupBox19, 1);
    linha->addWidget(simula);
    v->addLayout(linha);
    DBGrid7 = CriaGradeLeitura(p, QStringLiteral("DBGrid7"), DsPVI);
    ColunasItensApoio(*DBGrid7);
    v->addWidget(DBGrid7, 1);

    auto *totais = new QWidget(p);
    totais->setObjectName(QStringLiteral("PanelTotais"));
    auto *ht = new QHBoxLayout(totais);
    ht->setContentsMargins(0, 0, 0, 0);
    const QString dica =
        apoio::L("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal");
    auto total = [&](QWidget *w, const char *rotulo) {
        w->setMaximumWidth(110);
        ht->addWidget(ped::Rotulado(totais, rotulo, w));
    };
    Edit2 = ped::Edit(totais, "Edit2", true);
    total(Edit2, "Valor de Tabela");
    DBEdit54 = CriaCampoPV(totais, QStringLiteral("DBEdit54"), DsPV, QStringLiteral("pvdesc"));
    total(DBEdit54, "(-)Desconto");
    Edit1 = ped::Edit(totais, "Edit1");
    total(Edit1, "%Desconto");
    DBEdit55 = CriaCampoPV(totais, QStringLiteral("DBEdit55"), DsPV, QStringLiteral("pvfrete"));
    total(DBEdit55, "(+)Frete");
    DBEdit56 = CriaCampoPV(totais, QStringLiteral("DBEdit56"), DsPV, QStringLiteral("pv_seguro"));
    total(DBEdit56, "(+)Seguro");
    DBEdit57 = CriaCampoPV(totais, QStringLiteral("DBEdit57"), DsPV, QStringLiteral("pvvt"));
    // Read-only because the order's value is the result of its lines and totals, not something to
    // type; the same holds for the attended value below.
    DBEdit57->SetReadOnly(true);
    total(DBEdit57, "Valor Pedido");
    DBEdit58 = CriaCampoPV(totais, QStringLiteral("DBEdit58"), DsPV, QStringLiteral("pvvtate"));
    DBEdit58->SetReadOnly(true);
    total(DBEdit58, "Valor Atendido");
    DBEditIndice =
        CriaCampoPV(totais, QStringLiteral("DBEditIndice"), DsPV, QStringLiteral("pv_indice"));
    total(DBEditIndice, "Índice");
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit54, Edit1, DBEdit55})
        w->setToolTip(dica);
    ht->addStretch(1);
    v->addWidget(totais);
}

void TFrmApoio::LigaItensPedido()
{
    // The product search mode is kept in bbPro's caption itself: the key filter and BuscaProduto
    // read it from there, and bbsetaClick moves it to the next mode. Changing the caption for
    // looks would change the search.
    CarregaModoBuscaProduto(bbPro);
    Editcodpro->OnEnter = {this, &TFrmApoio::EditcodproEnter};
    Editcodpro->OnExit = {this, &TFrmApoio::EditcodproExit};
    Editcodpro->OnChange = [this](QObject *) {
        // Typing makes the description and packaging of the previous product stale, so they are
        // cleared. The focus test leaves them alone when code fills the field while the focus is
        // elsewhere, as in the double click on the grid.
        if (Editcodpro->hasFocus()) {
            EditProDes->Clear();
            EditEmb->Clear();
        }
    };
    Editcodpro->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaCodigoProduto(k, bbPro->Caption());
    };
    bbPro->OnClick = {this, &TFrmApoio::bbProClick};
    bbseta->OnClick = {this, &TFrmApoio::bbsetaClick};
    EditVunvend->OnExit = {this, &TFrmApoio::EditVunvendExit};
    EditVunvend->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaPrecoVenda(k, EditVunvend->Text());
    };
    EditDesconto->OnExit = {this, &TFrmApoio::EditDescontoExit};
    for (TEdit *e : {EditQtde, Edit11})
        e->OnKeyPress = [](QObject *, QChar &k) {
            // Enter (13) and Backspace (8) skip the filter, so that they keep working in a field
            // that filters its keys.
            if (k != QChar(13) && k != QChar(8))
                FiltraTeclaNumerica(k);
        };
    Edit10->OnKeyPress = [this](QObject *, QChar &k) {
        if (k != QChar(13))
            return;
        // The key is consumed so that Enter includes the item and isn't handled again by the edit
        // or the form.
        k = QChar();
        Protegido([this] { IncluiItem(); });
    };
    DBGrid7->OnDblClick = {this, &TFrmApoio::DBGrid7DblClick};
    // The percentage and the value of the global discount share descontoGeralEntrada_. Each stores
    // its text on entry; its exit handler compares with it to see whether anything was typed and
    // goes back to it on a refusal.
    Edit1->OnEnter = [this](QObject *) { descontoGeralEntrada_ = Edit1->Text(); };
    Edit1->OnExit = {this, &TFrmApoio::Edit1Exit};
    DBEdit54->OnEnter = [this](QObject *) { descontoGeralEntrada_ = DBEdit54->Text(); };
    DBEdit54->OnExit = {this, &TFrmApoio::DBEdit54Exit};
    bbSimular->OnClick = {this, &TFrmApoio::bbSimularClick};
    bbJustificar->OnClick = {this, &TFrmApoio::bbJustificarClick};
    QueryPVI->OnNewRecord = [this](TDataSet &d) { PreencheNovaLinha(d); };
    // Leaving the item group (to another control of this window) clears the line.
    saidaGrupoItens_ = LigaSaidaGrupoItemTL(this, GroupBox19, [this] { LimpaItem(); });
    // The header's follow-ups after its lookups (the code's exit or the list button), once the
    // field holds a code other than the one last followed.
    struct Seguimento
    {
        TDBEdit *Codigo;
        QWidget *Botao;
        const char *CampoPV;
        void (TFrmApoio::*Depois)();
    };
    // The charge type has no button in this table, and the cast of a null pointer below gives
    // null, so just its code field is hooked. The operation has no follow-up method: for it,
    // loading OperacaoPedido is all there is to do.
    for (const Seguimento &s :
         {Seguimento{DBEdit43, bbPP, "pvppcod", &TFrmApoio::PlanoEscolhido},
          Seguimento{DBEdit44, nullptr, "pvtccod", &TFrmApoio::TipoCobrancaEscolhido},
          Seguimento{DBEdit46, bbRCA, "pvparcod", &TFrmApoio::RCAEscolhido},
          Seguimento{DBEdit53, bbRCAAlt, "pvrcaaltparcod", &TFrmApoio::RCAAlternativoEscolhido},
          Seguimento{DBEdit48, bbOpnf, "pvopnfcod", nullptr}}) {
        const QString campo = QString::fromLatin1(s.CampoPV);
        // `campo` and `depois` are captured by value because the handlers outlive this loop and
        // its temporary table.
        auto segue = [this, campo, depois = s.Depois](QObject *) {
            if (!Editando())
                return;
            const int codigo = QueryPV->FieldByName(campo).AsInteger();
            // The operation is reloaded on each pass, before the test for a code already followed,
            // so that emptying the field also updates OperacaoPedido.
            if (campo == QLatin1String("pvopnfcod"))
                CarregaOpnf(codigo, OperacaoPedido);
            // Without this test, merely passing through the field would repeat the questions. With
            // plan 5 already followed, leaving the field with 5 does nothing, while 7 runs
            // PlanoEscolhido.
            if (codigo <= 0 || codigo == seguidos_.value(campo))
                return;
            // Recorded before the follow-up runs, because a follow-up that refuses the code
            // removes the entry again; recording it afterwards would undo that removal.
            seguidos_.insert(campo, codigo);
            if (depois)
                Protegido([&] { (this->*depois)(); });
        };
        // The handler already in place is the lookup. It is kept and run first, so the follow-up
        // sees the field after the lookup has accepted, changed or cleared the code.
        TNotifyEvent saida = s.Codigo->OnExit;
        s.Codigo->OnExit = [saida, segue](QObject *sender) {
            saida(sender);
            segue(sender);
        };
        if (auto *b = qobject_cast<TBitBtn *>(s.Botao)) {
            TNotifyEvent clique = b->OnClick;
            b->OnClick = [clique, segue](QObject *sender) {
                clique(sender);
                segue(sender);
            };
        }
    }
}

// ---- State ----

void TFrmApoio::LiberaListasPedido()
{
    LiberaListaReservaPV(ReservaPV);
    LiberaListaItensPV(ItensAnterioresPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
}

TContextoVarejo TFrmApoio::ContextoItens() const
{
    // Starts from what the order holds and then overrides it with the screen's state: client,
    // price book, product list layout and the representative's restriction. It looks up the price
    // column when there is a client (0 otherwise), which is why BuscaProduto keeps the result for
    // the next step.
    TContextoVarejo c = ContextoPedidoVarejo(*QueryPV, CanalPreco);
    c.Cliente = ClienteAtual();
    c.Livro = LivroCliente;
    c.LivroCliente = LivroCliente;
    c.ColunaPreco = c.Cliente > 0 ? RetornaColunaPrecoPlano(c.Cliente, c.Plano) : 0;
    c.Layout = LayoutListaProdutos;
    c.StatusOperacao = ContextoLookup().StatusOperacao;
    c.Produto = ped::Inteiro(Editcodpro);
    c.RestricaoRCA = RestricaoRCA;
    return c;
}

TContextoItemApoio TFrmApoio::ContextoItemTela() const
{
    // The values are matched by position, so they must follow the order of the members in
    // TContextoItemApoio.
    return {DescontoUsuario, DescontoCategoriaRCA, DescontoCategoriaAgente};
}

void TFrmApoio::MostraTotais()
{
    if (!QueryPV->Active())
        return;
    StatusBar1->Panels()[0].SetText(apoio::L("Qtde Itens: ") +
                                    ped::Campo(*QueryPV, "pvqtdetitens").AsString());
    StatusBar1->Panels()[2].SetText(apoio::L("PESO TOTAL: ") + FloatToStr(PesoTotal));
    // The totals are written into the order: only while it is edited (a loaded order shows its
    // own, MostraTotaisCarregados).
    if (!QueryPVI->Active() || !Editando())
        return;
    // TotaisApoio also updates the order's own fields, so this call is more than a display step.
    // The percentage is left blank, not shown as zero, when there is none.
    const TTotaisApoio t = TotaisApoio(*QueryPV, *QueryPVI);
    Edit2->SetText(ped::F("#,#0.00", t.Tabela));
    if (t.TemPercentual)
        Edit1->SetText(ped::F("#,##0.00", t.Percentual));
    else
        Edit1->Clear();
}

// ---- Product ----

void TFrmApoio::EditcodproEnter(QObject *sender)
{
    DestacaControle(sender);
    // Leading zeros are dropped here and on exit, so changing "0012" to "12" doesn't count as
    // another product.
    codigoProdutoEntrada_ = RemoveZerosEsquerda(Editcodpro->Text().trimmed());
}

void TFrmApoio::EditcodproExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    const QString codigo = RemoveZerosEsquerda(Editcodpro->Text().trimmed());
    // An unchanged code stops here; otherwise passing through the field again would reload the
    // price and overwrite a sale value already typed.
    if (codigo == codigoProdutoEntrada_)
        return;
    Protegido([&] {
        // The order needs its client before the check below and before the price context is built.
        // It is written just when different, to leave the field untouched otherwise.
        if (ClienteAtual() > 0 && ped::Campo(*QueryPV, "pvcliparcod").AsInteger() != ClienteAtual())
            ped::Campo(*QueryPV, "pvcliparcod").SetAsInteger(ClienteAtual());
        if (!VendedorEClienteInformados("pvparcod", Editcodpro, TabSheetPV, DBEdit46, nullptr))
            return;
        if (codigo.isEmpty()) {
            EditEmb->Clear();
            EditProDes->Clear();
            return;
        }
        if (!BuscaProduto())
            return;
        // The search may have replaced what was typed, for instance another kind of code, with the
        // product's code, so the remembered text is read again from the field.
        codigoProdutoEntrada_ = RemoveZerosEsquerda(Editcodpro->Text().trimmed());
        // Has to come before CarregaDadosProduto: when the user chooses to alter the line, this
        // puts its quantity in the entry, and the load keeps a quantity that is already there.
        if (!VerificaItemRepetido())
            return;
        CarregaDadosProduto();
        if (!Editcodpro->Text().isEmpty())
            FocaControle(EditQtde);
    });
}

bool TFrmApoio::BuscaProduto()
{
    // The search's context is kept for the product's data that follow.
    return BuscaProdutoItemTL(ped::EditsItem(*this), bbPro->Caption(), Editcodpro->Text(), [this] {
        // The search calls back when it needs the context. It is kept along with its flag so that
        // CarregaDadosProduto doesn't run the same queries again, and LimpaItem drops the flag.
        temContextoLinha_ = true;
        return contextoLinha_ = ContextoItens();
    });
}

void TFrmApoio::bbProClick(QObject *)
{
    if (!Editando())
        return;
    Protegido([&] {
        if (ClienteAtual() > 0)
            ped::Campo(*QueryPV, "pvcliparcod").SetAsInteger(ClienteAtual());
        if (!VendedorEClienteInformados("pvparcod", Editcodpro, TabSheetPV, DBEdit46, nullptr))
            return;
        // Choosing from the list follows the same steps as leaving the code field, but with no
        // test for an unchanged code: picking the same product again loads it again. If nothing is
        // chosen, the line stays as it was.
        if (!ListaProdutosItemTL(ped::EditsItem(*this), ContextoItens()))
            return;
        codigoProdutoEntrada_ = RemoveZerosEsquerda(Editcodpro->Text().trimmed());
        if (!VerificaItemRepetido())
            return;
        CarregaDadosProduto();
        FocaControle(EditQtde);
    });
}

void TFrmApoio::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
}

bool TFrmApoio::VerificaItemRepetido()
{
    // Returns true when the entry may go on: the product isn't on the order yet, or the user wants
    // to alter its line. On false the line has been cleared and the focus is back on the code, so
    // the caller just stops.
    const int produto = ped::Inteiro(Editcodpro);
    const int embalagem = ped::Inteiro(EditEmb);
    const QString resposta = PerguntaItemRepetidoTL(*QueryPVI, produto, embalagem);
    if (resposta.isEmpty())
        return true;
    if (resposta == QLatin1String("mrAlterar")) {
        // The line's values into the entry; the product's data that follow bring the current
        // price, so what stays of the line is its quantity.
        EditVunvend->SetText(ped::F("#0.00", ped::Campo(*QueryPVI, "pvivvate").AsFloat()));
        ExibeQtdeEdit(*EditQtde, ped::Campo(*QueryPVI, "pviqtde").AsFloat());
        Edit11->SetText(ped::Campo(*QueryPVI, "pvi_qtde_bon").AsString());
        EditPromocao->SetText(ped::Campo(*QueryPVI, "pvipopcod").AsString());
        return true;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The weight is read first because ExcluiItemApoio needs it, and the product's attended
        // quantity is zeroed so that its stock counts as free for the next lines.
        const double peso = PesoBrutoEmbalagemTL(produto, embalagem);
        ZeraAtendimentoItem(AtendimentoPV, produto, embalagem);
        // The running weight is rounded to four decimals before the subtraction, which removes the
        // residue that repeated floating-point sums leave: 10.30000001 becomes 10.3, and less 2.5
        // gives 7.8.
        PesoTotal = SimpleRoundTo(PesoTotal, -4) -
                    ExcluiItemApoio(*QueryPV, *QueryPVI, produto, embalagem, peso);
        MostraTotais();
    }
    LimpaItem();
    FocaControle(Editcodpro);
    return false;
}

void TFrmApoio::CarregaDadosProduto()
{
    const int produto = ped::Inteiro(Editcodpro);
    const int embalagem = ped::Inteiro(EditEmb);
    if (produto <= 0 || embalagem <= 0)
        return;
    // The search's context when it just ran (the same order, client and plan).
    TContextoVarejo contexto = temContextoLinha_ ? contextoLinha_ : ContextoItens();
    // The kept context was built when the search ran, perhaps before the final code was in the
    // field, so the product is set again here.
    contexto.Produto = produto;
    ProdutoCarregado = CarregaDadosProdutoPV(contexto, OperacaoPedido.Status,
                                             OperacaoPedido.TipoOperacao, produto, embalagem, true);
    const TDadosProdutoPV &d = ProdutoCarregado;
    // Negative stock is shown as 0. With a multiplier, the figure is then worked out again from
    // what this order already reserved and what its lines have taken; without one, it stays as
    // loaded.
    double disponivel = std::max(0.0, d.Disponivel);
    if (d.Multiplicador != 0)
        disponivel = CalculaDisponivelItemPV(
            OperacaoPedido.Status, ped::Campo(*QueryPV, "pvsta").AsString(), ReservaPV,
            AtendimentoPV, produto, embalagem, d.Multiplicador, disponivel);
    ExibeQtdeEdit(*EditEstoque, disponivel);
    EditValor->SetText(ped::F("#0.00", d.Preco));
    // The sale price starts at the table price even when an existing line is being altered, so a
    // price negotiated earlier has to be typed again.
    EditVunvend->SetText(ped::F("#0.00", d.Preco));
    EditVunvend->SelectAll();
    EditDesconto->SetText(QStringLiteral("0,00"));
    // The default of 1 fills just a blank field, so the quantity brought by VerificaItemRepetido
    // or by the grid survives.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditPromocao->SetText(QString::number(d.Promocao));
    Editdesc->SetText(ped::F("#0.00", d.DescontoProduto));
    Editaum->SetText(ped::F("#0.00", d.AcrescimoProduto));
    // The price of one unit: 24.00 for a package with divisor 12 shows 2.00. Without a divisor
    // above 0 there is nothing to divide and the field keeps its content.
    if (d.Divisor > 0)
        EditVUn->SetText(ped::F("#0.00", d.Preco / d.Divisor));
}

void TFrmApoio::EditVunvendExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Uses the divisor of the product last loaded, so the entry and ProdutoCarregado must belong
    // to the same product; LimpaItem resets both together.
    VendaDigitadaItemTL(ped::EditsItem(*this), ProdutoCarregado.Divisor);
}

void TFrmApoio::EditDescontoExit(QObject *sender)
{
    RestauraCorControle(sender);
    DescontoDigitadoItemTL(ped::EditsItem(*this), ProdutoCarregado.Divisor);
}

// ---- The line ----

void TFrmApoio::IncluiItem()
{
    // Checks run from the typed text to the order's state: the discount's range, the item's rules,
    // then whether the order is being edited. Nothing is written to the order until all have
    // passed.
    const QString faixa = RecusaPercentualLinha(EditDesconto->Text(), apoio::L("Desc. %"), false);
    if (!faixa.isEmpty()) {
        MostraRecusaLinha(faixa, false, EditDesconto);
        return;
    }
    // The unit value answers for the line's value (a product without a sale value).
    TItemDigitadoPV item{
        Editcodpro->Text(),   EditEmb->Text(),  EditVUn->Text(),     EditVunvend->Text(),
        EditDesconto->Text(), EditQtde->Text(), EditEstoque->Text(), QString()};
    // Once a sale value or a discount is given, a blank discount or quantity counts as 0. The
    // assignment inside SetText changes the copy being validated and the screen together, so both
    // show the same value.
    if (!(item.Venda.trimmed().isEmpty() && item.Desconto.trimmed().isEmpty())) {
        if (item.Desconto.trimmed().isEmpty())
            EditDesconto->SetText(item.Desconto = QStringLiteral("0"));
        if (item.Qtde.trimmed().isEmpty())
            EditQtde->SetText(item.Qtde = QStringLiteral("0"));
    }
    const TRecusaItemPV recusa =
        ValidaItemPV(item, RegrasItemApoio(ProdutoCarregado, ContextoItemTela()));
    if (recusa) {
        // Indexed by the refusal's Foco value, so the order must follow that enumeration: 1 is the
        // product, 2 the sale value, 3 the discount and 4 the quantity. The null entries leave the
        // focus without a target.
        QWidget *const focos[] = {nullptr,      Editcodpro, EditVunvend,
                                  EditDesconto, EditQtde,   nullptr};
        MostraRecusaLinha(recusa.Texto, recusa.Informacao, focos[int(recusa.Foco)]);
        return;
    }
    if (!Editando())
        return;
    if (!QueryPVI->Active())
        QueryPVI->Open();
    TLinhaPedidoApoio l;
    l.Produto = ped::Inteiro(Editcodpro);
    l.Embalagem = ped::Inteiro(EditEmb);
    l.Valor = ped::Valor(EditValor);
    l.Venda = ped::Valor(EditVunvend);
    l.Qtde = ped::Valor(EditQtde);
    l.QtdeBonificada = ped::Valor(Edit11);
    l.Promocao = ped::Inteiro(EditPromocao);
    l.Dados = ProdutoCarregado;
    // LancaItemApoio writes the line and returns the weight to add to the order's total, which
    // MostraTotais shows below.
    PesoTotal += LancaItemApoio(*QueryPV, *QueryPVI, l);
    // Records what this line takes from the stock, so that the availability shown for later lines
    // accounts for it. It reads EditEstoque and therefore must run before LimpaItem empties it.
    AcumulaAtendimentoItem(AtendimentoPV, l.Produto, l.Embalagem, l.Dados.Multiplicador, l.Qtde,
                           ped::Valor(EditEstoque));
    LimpaItem();
    MostraTotais();
    FocaControle(Editcodpro);
}

void TFrmApoio::LimpaItem()
{
    for (TEdit *e : {Editcodpro, EditProDes, EditEmb, EditEstoque, EditVUn, EditValor, EditVunvend,
                     EditDesconto, EditQtde, Edit11, Edit10, EditPromocao, Editdesc, Editaum})
        e->Clear();
    // Forgetting the entry code lets the same product be typed again as a new one. The loaded
    // product and the kept context go too, so nothing of this line reaches the next.
    codigoProdutoEntrada_.clear();
    ProdutoCarregado = TDadosProdutoPV();
    temContextoLinha_ = false;
}

void TFrmApoio::DBGrid7DblClick(QObject *)
{
    if (!Editando() || !TrazLinhaItemTL(ped::EditsItem(*this), *QueryPVI))
        return;
    // With the entry code empty, the call below sees the line's code as changed and runs the full
    // path of search, repeated-item question and load, as if it had been typed.
    codigoProdutoEntrada_.clear();
    EditcodproExit(Editcodpro);
}

// ---- Global discount ----

void TFrmApoio::Edit1Exit(QObject *)
{
    if (!Editando() || Edit1->Text() == descontoGeralEntrada_)
        return;
    Protegido([&] {
        const QString recusa = DescontoGeralPercentualApoio(*QueryPV, *QueryPVI, ped::Valor(Edit1));
        // On a refusal the percentage goes back to the text it had on entry and the focus returns
        // to it, so the screen doesn't show a discount that the order didn't take.
        if (!recusa.isEmpty()) {
            MostraMensagem(recusa, MENS_INFORMACAO);
            Edit1->SetText(descontoGeralEntrada_);
            FocaControle(Edit1);
            return;
        }
        if (QueryPVI->IsEmpty())
            Edit1->Clear();
        // The accepted text becomes the new reference, so leaving the field again without a change
        // does nothing.
        descontoGeralEntrada_ = Edit1->Text();
        Edit2->SetText(ped::F("#,#0.00", TotaisApoio(*QueryPV, *QueryPVI).Tabela));
    });
}

void TFrmApoio::DBEdit54Exit(QObject *)
{
    if (!Editando() || DBEdit54->Text() == descontoGeralEntrada_)
        return;
    Protegido([&] {
        TField &desconto = ped::Campo(*QueryPV, "pvdesc");
        const double digitado = ExtraiValor(DBEdit54->Text());
        // The value is put in the field here, so the calculation below uses what was typed whether
        // or not the data control has already passed it on.
        if (desconto.AsFloat() != digitado)
            desconto.SetAsFloat(digitado);
        double percentual = 0;
        const QString recusa = DescontoGeralValorApoio(*QueryPV, *QueryPVI, percentual);
        if (!recusa.isEmpty()) {
            MostraMensagem(recusa, MENS_INFORMACAO);
            // With no lines there is nothing to spread the discount over: the percentage is
            // cleared and the typed value stays in the order. With lines, the value from before is
            // restored, so 500,00 refused after 10,00 brings pvdesc back to 10.
            if (QueryPVI->IsEmpty()) {
                Edit1->Clear();
                return;
            }
            ped::Campo(*QueryPV, "pvdesc").SetAsFloat(ExtraiValor(descontoGeralEntrada_));
            FocaControle(DBEdit54);
            return;
        }
        Edit1->SetText(ped::F("#,##0.00", percentual));
        descontoGeralEntrada_ = DBEdit54->Text();
    });
}

// ---- Header follow-ups ----

void TFrmApoio::PlanoEscolhido()
{
    const int plano = ped::Campo(*QueryPV, "pvppcod").AsInteger();
    const int cliente = ClienteAtual();
    const QString recusa = RecusaPlanoCliente(plano, cliente);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        ped::Campo(*QueryPV, "pvppcod").Clear();
        EditPPDes->Clear();
        // Forgets the refused code as well; otherwise choosing the same plan again would look
        // already followed and would skip this check.
        seguidos_.remove(QStringLiteral("pvppcod"));
        FocaControle(DBEdit43);
        return;
    }
    // The question comes last in the condition, so it is asked just when there are lines to
    // reprice. On "No" the plan stays and the lines keep their prices.
    if (QueryPVI->Active() && !QueryPVI->IsEmpty() &&
        MostraMensagem(apoio::L("Deseja recalcular os preços dos itens de acordo com o plano de "
                                "pagamento selecionado?"),
                       MENS_CONFIRMACAO) == mrYes)
        RecalculaPrecosPlano();
}

void TFrmApoio::RecalculaPrecosPlano()
{
    const TContextoVarejo c = ContextoItens();
    // Repricing changes the lines' values, so the totals are worked out again right after it.
    // Unlike MostraTotais, this shows 0 when there is no percentage.
    ReprecificaItensPlanoPV(*QueryPV, *QueryPVI, CanalPreco, c.Cliente, c.Livro, c.ColunaPreco,
                            c.Plano, c.RCA);
    const TTotaisApoio t = TotaisApoio(*QueryPV, *QueryPVI);
    Edit2->SetText(ped::F("#,#0.00", t.Tabela));
    Edit1->SetText(ped::F("#,##0.00", t.TemPercentual ? t.Percentual : 0));
}

void TFrmApoio::TipoCobrancaEscolhido()
{
    const int tc = ped::Campo(*QueryPV, "pvtccod").AsInteger();
    // The notice concerns charge types whose tctdoc is BO; the others end here.
    if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tc)
            .AsString()
            .trimmed() != QLatin1String("BO"))
        return;
    // Number of instalments times the client's clidespbol: 3 instalments at 2.50 give 7.50. The
    // message informs and blocks nothing, and a result of 0 shows none.
    const double minimo =
        QuantidadeParcelasPlano(ped::Campo(*QueryPV, "pvppcod").AsInteger()) *
        RetornaValorSQL(QStringLiteral("select clidespbol from cli where cliparcod=:0"),
                        ClienteAtual())
            .AsFloat();
    if (minimo > 0)
        MostraMensagem(apoio::L("Valor mínimo para boleto: ") + ped::F("#,#00.00", minimo),
                       MENS_INFORMACAO);
}

void TFrmApoio::RCAEscolhido()
{
    const int rca = ped::Campo(*QueryPV, "pvparcod").AsInteger();
    // Both this discount and the restriction below depend on the representative, and both are read
    // at the next item: the first by ContextoItemTela, the second by ContextoItens. A restriction
    // of 0 means no limit on products.
    DescontoCategoriaRCA = DescontoCategoriaRCAApoio(rca);
    // The restriction follows the representative now chosen: one without a list sells all.
    RestricaoRCA =
        ExisteRegistroSQL(
            QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"), rca)
            ? rca
            : 0;
}

void TFrmApoio::RCAAlternativoEscolhido()
{
    // The alternative that equals the main one is cleared and also forgotten in seguidos_, so
    // typing it again is refused again.
    if (ped::Campo(*QueryPV, "pvrcaaltparcod").AsInteger() !=
        ped::Campo(*QueryPV, "pvparcod").AsInteger())
        return;
    MostraMensagem(apoio::L("O RCA Principal não pode ser igual ao RCA Alternativo ."),
                   MENS_ADVERTENCIA);
    ped::Campo(*QueryPV, "pvrcaaltparcod").Clear();
    EditRCAAltDes->Clear();
    seguidos_.remove(QStringLiteral("pvrcaaltparcod"));
    FocaControle(DBEdit53);
}

void TFrmApoio::RCAAutomatico()
{
    const int cliente = ClienteAtual();
    if (!Editando() || !AgenteRepresentante || cliente <= 0)
        return;
    // The server's date is used, so a wrong clock on the workstation doesn't change which month
    // counts.
    const QDate hoje = DataHoraServidor().date();
    // Looks for a sale invoiced to the client by this company before the first day of the current
    // month. On 15 March, an invoice of 28 February counts and one of 3 March doesn't.
    const bool comprou = ExisteRegistroSQL(
        QStringLiteral("select nfnum from nf join opnf on opnftopnfcod='VE' and opnfcod=nfopnfcod "
                       "and (nfsta<>'EX') and nfparcod=:0 and nfdemi<:1 and nfempparcod =:2 "
                       "limit 1"),
        VarArrayOf({cliente, QDate(hoje.year(), hoje.month(), 1), Sessao.CodigoEmpresa}));
    // A client with earlier purchases stays with the representative on his record; any other goes
    // to the current user. With no code above 0 the order's field is left as it is.
    const int rca = comprou ? QueryCli->FieldByName(QStringLiteral("clircaparcod")).AsInteger()
                            : Sessao.CodigoUsuario;
    if (rca <= 0)
        return;
    ped::Campo(*QueryPV, "pvparcod").SetAsInteger(rca);
    EditRCADes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"), rca).AsString());
    // Setting the field by code doesn't pass through the exit handler, so the follow-up is called
    // here. The code is recorded so that leaving DBEdit46 later doesn't run it a second time.
    seguidos_.insert(QStringLiteral("pvparcod"), rca);
    RCAEscolhido();
}

// ---- Simulation and price explanation ----

void TFrmApoio::bbSimularClick(QObject *)
{
    Protegido([&] {
        // The button is a switch. Turning it on requires a loaded order that isn't being edited
        // and whose status doesn't reserve stock; then each line gets the quantity that the stock
        // could serve now.
        if (!SimulacaoAtiva) {
            if (Editando()) {
                MostraMensagem(apoio::L("Não é possivel simular a movimentação de estoque para um "
                                        "pedido que está sendo inserido ou alterado!"),
                               MENS_INFORMACAO);
                return;
            }
            if (!QueryPV->Active() || QueryPV->IsEmpty() || !QueryPVI->Active())
                return;
            if (PedidoReservaEstoque(OperacaoPedido.Status,
                                     ped::Campo(*QueryPV, "pvsta").AsString())) {
                MostraMensagem(apoio::L("Não é possível simular a movimentação de estoque para "
                                        "pedidos que já foram aprovados"),
                               MENS_INFORMACAO);
                return;
            }
            // A list for this run alone: it collects what the lines already visited took, so a
            // product that appears twice isn't offered the same stock twice. The order's own
            // AtendimentoPV stays unchanged.
            ListaAtendimentoPV servidos;
            const QString status = ped::Campo(*QueryPV, "pvsta").AsString();
            LinhasPV::ParaCadaLinha(*QueryPVI, [&] {
                const int produto = ped::Campo(*QueryPVI, "pviprocod").AsInteger();
                const int embalagem = ped::Campo(*QueryPVI, "pviuvessegcod").AsInteger();
                const double mult = ped::Campo(*QueryPVI, "pviuvemult").AsFloat();
                const double qtde = ped::Campo(*QueryPVI, "pviqtde").AsFloat();
                double disponivel = std::max(0.0, QtdeDisponivelItem(OperacaoPedido.Status,
                                                                     OperacaoPedido.TipoOperacao,
                                                                     produto, embalagem));
                if (mult != 0)
                    disponivel =
                        CalculaDisponivelItemPV(OperacaoPedido.Status, status, ReservaPV, servidos,
                                                produto, embalagem, mult, disponivel);
                // The line gets what it asks for, up to what is available: 8 asked with 5 in stock
                // gives 5.
                const double atendida = std::min(qtde, disponivel);
                AcumulaAtendimentoItem(servidos, produto, embalagem, mult, atendida, disponivel);
                QueryPVI->Edit();
                ped::Campo(*QueryPVI, "pviqtdeate").SetAsFloat(atendida);
                QueryPVI->Post();
            });
            LiberaListaAtendimentoPV(servidos);
            SimulacaoAtiva = true;
            bbSimular->SetCaption(QStringLiteral("Desativar"));
            // The toolbar stays off while the lines hold simulated quantities, so no other order
            // action starts from it until the simulation is switched off.
            ToolBar1->setEnabled(false);
            GroupBox19->SetColor(clGray);
            return;
        }
        if (QueryPVI->Active())
            LinhasPV::ParaCadaLinha(*QueryPVI, [&] {
                // Switching off writes 0 as the attended quantity of each line. Orders whose
                // status reserves stock were turned away when switching on, so their real
                // quantities don't pass through here.
                QueryPVI->Edit();
                ped::Campo(*QueryPVI, "pviqtdeate").SetAsFloat(0);
                QueryPVI->Post();
            });
        SimulacaoAtiva = false;
        bbSimular->SetCaption(QStringLiteral("Ativar"));
        ToolBar1->setEnabled(true);
        GroupBox19->SetColor(clBtnFace);
    });
    // Neither path changes the state of QueryPV, so the refresh of the controls that depend on it
    // is called by hand.
    DsPVStateChange(DsPV);
}

void TFrmApoio::bbJustificarClick(QObject *)
{
    Protegido([&] {
        // Works without an open order too: the representative and the plan then go as 0 and the
        // explanation rests on the client and the item in the entry.
        const int rca = QueryPV->Active() ? ped::Campo(*QueryPV, "pvparcod").AsInteger() : 0;
        const int plano = QueryPV->Active() ? ped::Campo(*QueryPV, "pvppcod").AsInteger() : 0;
        const int cliente = ClienteAtual();
        const int produto = ped::Inteiro(Editcodpro);
        const int embalagem = ped::Inteiro(EditEmb);
        ExplicaPrecoItemTL(rca, cliente, plano, produto, embalagem, CanalPreco);
    });
}

// ---- The order: new, scrolled to, searched, altered, deleted ----

void TFrmApoio::QueryPVNewRecord(TDataSet &d)
{
    NovoPedidoApoio(d);
    // An alteration made earlier leaves its status and its stock lists in the form. They are
    // cleared so that the new order isn't compared with another one.
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    LiberaListasPedido();
    seguidos_.clear();
    // Loads the operation a new order begins with, as the item rules need OperacaoPedido before
    // the user has chosen one; the choice in DBEdit48 replaces it.
    CarregaOpnf(213, OperacaoPedido);
}

void TFrmApoio::QueryPVBeforePost(TDataSet &d)
{
    CarregaOpnf(ped::Campo(d, "pvopnfcod").AsInteger(), OperacaoPedido);
    for (const char *zero : {"pvfrete", "pv_seguro"})
        if (ped::Campo(d, zero).IsNull())
            ped::Campo(d, zero).SetAsFloat(0);
    CompletaInsercaoPedidoApoio(d);
    // Comes last, when the fields have been filled in by the steps above. The order's key is its
    // number together with the company.
    MontaSQLGravacao(DsPV, QStringLiteral("pv"),
                     VarArrayOf({QStringLiteral("pvcod"), QStringLiteral("pvempparcod")}));
}

void TFrmApoio::MostraPedidoRolado(TDataSet &d)
{
    if (!d.Active())
        return;
    // Brings everything that depends on the current order in line with it: operation,
    // descriptions, lines, weight, followed codes, representative limits, memos and totals. State
    // added to the form for one order needs its refresh here as well.
    const int pvcod = ped::Campo(d, "pvcod").AsInteger();
    const int empresa = ped::Campo(d, "pvempparcod").AsInteger();
    CarregaOpnf(ped::Campo(d, "pvopnfcod").AsInteger(), OperacaoPedido);
    MostraCodigoPainel(this, ped::Campo(d, "pvcod"));
    // The five columns fill the five edits by position, so the select and the list must be changed
    // together. A new order, or one being edited, keeps the descriptions its lookups have set.
    if (d.State() == dsBrowse && pvcod > 0)
        CarregaControlesSQL(
            QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select "
                           "pardes from par where parcod=pvrcaaltparcod) as rcaext,(select tcdes "
                           "from tc where tccod=pvtccod) as tcdes,(select ppdes from pp where "
                           "ppcod=pvppcod) as ppdes,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                           "varchar(2)) as varchar(254)) From pv join opnf on pvopnfcod=opnfcod "
                           "Where pvcod = :0 and pvempparcod = :1"),
            VarArrayOf({pvcod, empresa}),
            {EditRCADes, EditRCAAltDes, EditTCDes, EditPPDes, EditOpnfDes});
    QueryPVI->Close();
    QueryPVI->Params().Items(0).SetAsInteger(pvcod);
    // A new order may have no company yet, so the session's is used. The lines are opened in any
    // case, with no rows for a new order, which leaves the dataset ready to receive items.
    QueryPVI->Params().Items(1).SetAsInteger(empresa > 0 ? empresa : Sessao.CodigoEmpresa);
    QueryPVI->Open();
    // Total weight from the stored lines, quantity times uvepesob: 3 of 2.5 and 4 of 1 make 11.5.
    // From here on, including and deleting items adjusts this figure without another query.
    PesoTotal =
        pvcod > 0
            ? RetornaValorSQL(QStringLiteral("select coalesce(sum(pviqtde*uvepesob),0) from pvi "
                                             "join uve on uveestempparcod=pvipvempparcod and "
                                             "uveestprocod=pviprocod and "
                                             "uvessegcod=pviuvessegcod where pvipvcod=:0 and "
                                             "pvipvempparcod=:1"),
                              VarArrayOf({pvcod, empresa}))
                  .AsFloat()
            : 0;
    // The codes the order came with count as already followed, so walking through the header of a
    // loaded order doesn't ask about prices or show notices until a code changes.
    seguidos_.clear();
    for (const char *campo : {"pvppcod", "pvtccod", "pvparcod", "pvrcaaltparcod", "pvopnfcod"})
        seguidos_.insert(QString::fromLatin1(campo), ped::Campo(d, campo).AsInteger());
    const int rca = ped::Campo(d, "pvparcod").AsInteger();
    DescontoCategoriaRCA = rca > 0 ? DescontoCategoriaRCAApoio(rca) : 0;
    RestricaoRCA = rca > 0 && ExisteRegistroSQL(QStringLiteral("select rcaprorcaparcod from "
                                                               "rcapro where rcaprorcaparcod =:0"),
                                                rca)
                       ? rca
                       : 0;
    // The order's memos as stored, remembered for the save.
    MemosPedidoCarregados.clear();
    if (pvcod > 0) {
        auto memos =
            AbreConsultaSQL(QStringLiteral("select pvobs, pvdadoscob, pvobspv, pvobsmap "
                                           "from pv where pvcod = :0 and pvempparcod = :1"),
                            VarArrayOf({pvcod, empresa}));
        if (!memos->Eof())
            for (int i = 0; i < memos->FieldCount(); ++i)
                MemosPedidoCarregados.insert(memos->Fields(i).FieldName(),
                                             memos->Fields(i).AsString());
    }
    // The second call must follow the first: MostraTotais fills the status bar and, outside an
    // edit, stops before the totals, which MostraTotaisCarregados then reads from the stored
    // lines.
    MostraTotais();
    if (pvcod > 0 && d.State() == dsBrowse)
        MostraTotaisCarregados();
}

QString TFrmApoio::SQLBuscaPedidosApoio(const QString &perfil)
{
    // The profile decides which statuses the search offers: "AC", for one, lists AP and CA. The
    // list is joined into the text because a single parameter can't stand for a whole "in" list,
    // while the number searched stays a parameter, compared as text with "like".
    const QString status = perfil == QLatin1String("OR")   ? QStringLiteral("('NC','AP')")
                           : perfil == QLatin1String("AC") ? QStringLiteral("('AP','CA')")
                           : perfil == QLatin1String("AP") ? QStringLiteral("('CA','AA')")
                                                           : QStringLiteral("('')");
    return QStringLiteral("select pvcod,pvempparcod,cli.pardes as Cliente,cli.parfan as "
                          "Fantasia,ven.pardes as RCA,pvsta,pvvt as Valor,pvdlanc as Lancamento "
                          "from pv join par as ven on pvsta in ") +
           status +
           QStringLiteral(" and pvparcod=ven.parcod join par as cli on pvcliparcod=cli.parcod "
                          "where cast(pvcod as varchar(254)) like :0 and pvempparcod="
                          "cast(current_setting('orvalek.empresa') as integer) order by pvcod");
}

void TFrmApoio::MostraTotaisCarregados()
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    const QString status = ped::Campo(*QueryPV, "pvsta").AsString();
    // An order whose status reserves stock is summed by the quantity attended, any other by the
    // quantity ordered.
    const QString quantidade =
        StatusReservaEstoque(status) ? QStringLiteral("pviqtdeate") : QStringLiteral("pviqtde");
    const double soma =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(pvivv*") + quantidade +
                            QStringLiteral("),0) as soma from pvi where pvipvcod=:0 and "
                                           "pvipvempparcod=:1"),
                        VarArrayOf({pvcod, empresa}))
            .AsFloat();
    Edit2->SetText(ped::F("#,##0.00", soma));
    const bool atendido = QStringList{QStringLiteral("AA"), QStringLiteral("MP"),
                                      QStringLiteral("MT"), QStringLiteral("FN")}
                              .contains(status);
    // For these four statuses the discount is measured against the attended value, otherwise
    // against the order's value.
    const double valor = ped::Campo(*QueryPV, atendido ? "pvvtate" : "pvvt").AsFloat();
    // What the order's value falls short of the lines' sum, in percent: 180 on a sum of 200 gives
    // 10. An order whose lines add up to 0 shows 0,00 and avoids the division.
    Edit1->SetText(soma > 0 ? ped::F("#,##0", 100 - valor / soma * 100) : QStringLiteral("0,00"));
}

void TFrmApoio::tbBuscarClick(QObject *)
{
    // Remembered before the search window takes the focus, and given back when it closes.
    QWidget *ativo = QApplication::focusWidget();
    Protegido([&] {
        // Colours and statuses are matched by position: NC blue, AP red, CA black, AA green. A
        // status added to one list needs its partner in the other.
        PesquisaRegistroCores(SQLBuscaPedidosApoio(PerfilStatus), DsPV, QStringLiteral("pvsta"),
                              false, true, nullptr, {clBlue, clRed, clBlack, clGreen},
                              {QStringLiteral("NC"), QStringLiteral("AP"), QStringLiteral("CA"),
                               QStringLiteral("AA")});
    });
    FocaControle(ativo);
    DsPVStateChange(DsPV);
}

void TFrmApoio::tbAlterarClick(QObject *)
{
    int empresa = 0;
    const int pedido = PedidoParaAlterar(empresa);
    if (pedido <= 0)
        return;
    // Takes the order for this user alone; if that fails, nothing on the screen has changed yet.
    if (!AlteraPedidoExclusivo(pedido, empresa))
        return;
    // The row as the mark left it, so the save finds its old values.
    AbrePedido(pedido, empresa);
    // From here to the Edit, the old state is captured while the dataset still shows stored
    // values. Once editing starts, these fields may change and the save could no longer tell
    // before from after.
    StatusAnterior = ped::Campo(*QueryPV, "pvsta").AsString();
    StatusOperacaoAnterior = OperacaoPedido.Status;
    LiberaListasPedido();
    // The lists were emptied first so that none of another order's lines remain. The reservation
    // is captured before CalculaAtendimentoPV, which takes it as input.
    CapturaReservaPV(ReservaPV, *DsPV, *DsPVI, OperacaoPedido.Status);
    CapturaItensPV(ItensAnterioresPV, *DsPVI);
    CalculaAtendimentoPV(ReservaPV, AtendimentoPV, pedido, OperacaoPedido.Status,
                         OperacaoPedido.TipoOperacao);
    // The save compares with the attended value as stored.
    TotalAtendidoAnteriorAtendimento = ped::Campo(*QueryPV, "pvvtate").AsFloat();
    PedidoNovo = false;
    QueryPV->Edit();
    // Done after Edit because a field can be set just while the row is being edited. It spares the
    // totals a null freight or insurance.
    for (const char *zero : {"pvfrete", "pv_seguro"})
        if (ped::Campo(*QueryPV, zero).IsNull())
            ped::Campo(*QueryPV, zero).SetAsFloat(0);
    DsPVStateChange(DsPV);
}

void TFrmApoio::tbExcluirClick(QObject *)
{
    // Deleting needs a loaded order at rest; while one is being inserted or altered the click does
    // nothing.
    if (!QueryPV->Active() || QueryPV->IsEmpty() || Editando())
        return;
    const int pvcod = CodigoPedidoTela();
    if (pvcod <= 0)
        return;
    if (!ExcluiPedidoPeloDialogo(DsPV, pvcod))
        return;
    // Reads the order again so that the screen shows what the deletion left, and then turns the
    // button off so that the same order isn't deleted twice.
    AbrePedido(pvcod, EmpresaPedidoTela());
    tbExcluir->SetEnabled(false);
}
