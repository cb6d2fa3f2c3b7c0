#include "stock/FormOP.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ReservaEstoque.h"
#include "stock/ControlesEstoque.h"
#include "stock/FormOPIncluiMPReprocesso.h"
#include "stock/OrdemProducao.h"

#include <QByteArray>
#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormOP> FormOP;

namespace {

TEdit *CaixaOP(QWidget *pai, QGridLayout *g, int linha, int coluna, const QString &nome,
               const QString &rotulo, int largura, bool somenteLeitura)
{
    if (!rotulo.isEmpty())
        g->addWidget(new TLabel(rotulo, pai), linha, coluna);
    TEdit *e = EditEstoque(pai, nome, largura, somenteLeitura);
    g->addWidget(e, linha + 1, coluna);
    return e;
}

// The products of the panel: a composition, a packaging for entry and a stock row of the
// company (the company's code written as a number).
QString OrigemProdutosOP()
{
    return QStringLiteral(" from pro p join uve u on u.uveprocod = p.procod and u.uvedispentr = "
                          "'S' join est e on e.estprocod = p.procod and e.estempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" where exists (select 1 from promp where prompprocod = p.procod)");
}

int LarguraColunaOP(const char *campo)
{
    const QByteArray c(campo);
    if (c == "prodes")
        return 300;
    if (c == "uvedes")
        return 120;
    if (c == "proref")
        return 100;
    return 90;
}

} // namespace

TFormOP::TFormOP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormOP"));
    SetCaption(QStringLiteral("Manutenção de Ordens de Produção"));
    SetKeyPreview(true);
    resize(960, 690);

    Ordem = new TOrdemProducao(this);

    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime a ordem"), 8);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("MANUTENÇÃO DE ORDENS DE PRODUÇÃO [23.09.11.1]"));
    AdicionaBarraTopo(PanelTitulo);
    PanelCodigo = CriaPainelCodigo(this);
    AdicionaBarraTopo(PanelCodigo);

    auto *v = new QVBoxLayout(Cliente());
    auto *cab = new QGridLayout;
    EditDataLanc = CaixaOP(Cliente(), cab, 0, 0, QStringLiteral("EditDataLanc"),
                           QStringLiteral("Data de Lanc."), 140, true);
    EditFuncionario = CaixaOP(Cliente(), cab, 0, 1, QStringLiteral("EditFuncionario"),
                              QStringLiteral("Funcinário"), 80, true);
    EditFuncionarioDes =
        CaixaOP(Cliente(), cab, 0, 2, QStringLiteral("EditFuncionarioDes"), QString(), 0, true);
    cab->setColumnStretch(2, 1);
    v->addLayout(cab);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabIncluir = new TTabSheet(PageControl1);
    TabIncluir->SetName(QStringLiteral("TabIncluir"));
    TabIncluir->SetCaption(QStringLiteral("Incluir Ítens"));
    TabItens = new TTabSheet(PageControl1);
    TabItens->SetName(QStringLiteral("TabItens"));
    TabItens->SetCaption(QStringLiteral("Itens da Ordem de Produção"));
    v->addWidget(PageControl1, 1);

    auto *vi = new QVBoxLayout(TabIncluir);
    auto *g = new QGridLayout;
    g->addWidget(new TLabel(QStringLiteral("Produto"), TabIncluir), 0, 0);
    Editcodpro = ::EditEstoque(TabIncluir, QStringLiteral("Editcodpro"), 110, false);
    g->addWidget(Editcodpro, 1, 0);
    bbPro = BotaoEstoque(TabIncluir, QStringLiteral("bbPro"), QStringLiteral("Pro."));
    g->addWidget(bbPro, 1, 1);
    bbseta = BotaoEstoque(TabIncluir, QStringLiteral("bbseta"), QStringLiteral(">"));
    g->addWidget(bbseta, 1, 2);
    EditProDes = CaixaOP(TabIncluir, g, 0, 3, QStringLiteral("EditProDes"), QString(), 0, true);
    EditProRef = CaixaOP(TabIncluir, g, 0, 4, QStringLiteral("EditProRef"),
                         QStringLiteral("Referência"), 100, true);
    EditEmbDes = CaixaOP(TabIncluir, g, 0, 5, QStringLiteral("EditEmbDes"),
                         QStringLiteral("Embalagem"), 120, true);
    EditEmb = ::EditEstoque(TabIncluir, QStringLiteral("EditEmb"), 0, true);
    EditEmb->setVisible(false);
    EditEstoque = CaixaOP(TabIncluir, g, 2, 0, QStringLiteral("EditEstoque"),
                          QStringLiteral("Estoque"), 90, true);
    Editqtderes = CaixaOP(TabIncluir, g, 2, 1, QStringLiteral("Editqtderes"),
                          QStringLiteral("Reservada"), 90, true);
    EditqtdeBloq = CaixaOP(TabIncluir, g, 2, 2, QStringLiteral("EditqtdeBloq"),
                           QStringLiteral("Bloqueada"), 90, true);
    EditqtdeDisp = CaixaOP(TabIncluir, g, 2, 3, QStringLiteral("EditqtdeDisp"),
                           QStringLiteral("Disponível"), 90, true);
    EditQtdeProAcab = CaixaOP(TabIncluir, g, 2, 4, QStringLiteral("EditQtdeProAcab"),
                              QStringLiteral("Qtde. Produto Acabado"), 100, true);
    EditQtde = CaixaOP(TabIncluir, g, 2, 5, QStringLiteral("EditQtde"),
                       QStringLiteral("Quantidade"), 100, false);
    EditQtdeAte = ::EditEstoque(TabIncluir, QStringLiteral("EditQtdeAte"), 0, true);
    EditQtdeAte->setVisible(false);
    bbMPReprocesso = new TBitBtn(QStringLiteral("Reprocesso"), TabIncluir);
    bbMPReprocesso->SetName(QStringLiteral("bbMPReprocesso"));
    g->addWidget(bbMPReprocesso, 3, 6);
    g->setColumnStretch(3, 1);
    vi->addLayout(g);
    auto *grupoMP = new TGroupBox(QStringLiteral("Matéria Prima deste Produto"), TabIncluir);
    auto *vmp = new QVBoxLayout(grupoMP);
    DBGridProMP = new TDBGrid(grupoMP);
    DBGridProMP->SetName(QStringLiteral("DBGridProMP"));
    DBGridProMP->SetDataSource(Ordem->DsProMP);
    // Widths that keep the quantities in view beside the descriptions.
    for (const char *c :
         {"prompmpcod", "prodes", "uvedes", "proref", "prompmpqtde", "qtdedisp", "qtdeFin"})
        AdicionaColuna(DBGridProMP, c)->SetWidth(LarguraColunaOP(c));
    DBGridProMP->SetReadOnly(true);
    vmp->addWidget(DBGridProMP);
    vi->addWidget(grupoMP, 1);

    auto *vt = new QVBoxLayout(TabItens);
    auto *grupoItens = new TGroupBox(QStringLiteral("Itens"), TabItens);
    auto *vgi = new QVBoxLayout(grupoItens);
    DBGridItens = new TDBGrid(grupoItens);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(Ordem->DsOPI);
    for (const char *c : {"opiprocod", "prodes", "uvedes", "proref", "opiqtde"})
        AdicionaColuna(DBGridItens, c)->SetWidth(LarguraColunaOP(c));
    DBGridItens->SetReadOnly(true);
    vgi->addWidget(DBGridItens);
    vt->addWidget(grupoItens, 1);
    auto *grupoComp = new TGroupBox(QStringLiteral("Composição"), TabItens);
    auto *vgc = new QVBoxLayout(grupoComp);
    DBGridComposicao = new TDBGrid(grupoComp);
    DBGridComposicao->SetName(QStringLiteral("DBGridComposicao"));
    DBGridComposicao->SetDataSource(Ordem->DsOpiMp);
    for (const char *c :
         {"opimpprocod", "prodes", "uvedes", "proref", "opimpqtde", "qtdedisp", "qtdeFin"})
        AdicionaColuna(DBGridComposicao, c)->SetWidth(LarguraColunaOP(c));
    DBGridComposicao->SetReadOnly(true);
    vgc->addWidget(DBGridComposicao);
    vt->addWidget(grupoComp, 1);

    v->addWidget(new TLabel(QStringLiteral("Observação"), Cliente()));
    MemoObs = new TMemo(Cliente());
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(70);
    v->addWidget(MemoObs);
    PageControl1->SetActivePage(TabIncluir);

    const QString modo = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    bbPro->SetCaption(modo.isEmpty() ? QStringLiteral("Pro.") : modo);

    LigaBotoesEdicao(this);
    tbImprimir->OnClick = {this, &TFormOP::tbImprimirClick};
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(54); };
    tbSair->OnClick = {this, &TFormOP::tbSairClick};
    bbseta->OnClick = {this, &TFormOP::bbsetaClick};
    bbPro->OnClick = {this, &TFormOP::bbProClick};
    Editcodpro->OnEnter = [this](QObject *) { textoEntrada_ = Editcodpro->Text(); };
    Editcodpro->OnExit = {this, &TFormOP::EditcodproExit};
    Editcodpro->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbProClick(bbPro);
            return;
        }
        if (bbPro->Caption() == QLatin1String("Pro."))
            FiltraTeclaNumerica(key);
    };
    EditQtde->OnKeyPress = {this, &TFormOP::EditQtdeKeyPress};
    EditQtde->OnChange = [this](QObject *) {
        if (Ordem->QueryProMP->Active())
            Ordem->CalculaComposicao(ExtraiValor(EditQtdeProAcab->Text()),
                                     ExtraiValor(EditQtde->Text()));
    };
    DBGridItens->OnDblClick = {this, &TFormOP::DBGridItensDblClick};
    bbMPReprocesso->OnClick = {this, &TFormOP::bbMPReprocessoClick};
    DBGridProMP->OnDblClick = {this, &TFormOP::DBGridProMPDblClick};
    Ordem->Abre(0);
    AtualizaTela();
}

TFormOP::~TFormOP() = default;

QString TFormOP::SQLListagemProdutos()
{
    return QStringLiteral("select p.procod as \"Código\", u.uvecod as \"EmbCod\", "
                          "substr(p.proref, 1, 20) as \"Referencia\", p.prodes as "
                          "\"Descrição\", u.uvedes as \"Embalagem\", e.estqtde as \"Qtde\", "
                          "e.estqtderes as \"Qtde_res\", e.estqtdebloq as \"Qtde_bloq\", "
                          "e.estqtdediverg as \"Qtde_diverg\", ") +
           ExprQtdeDisponivel() + QStringLiteral(" as \"Estoque\"") + OrigemProdutosOP() +
           QStringLiteral(" and p.prodes like :0 order by p.prodes");
}

void TFormOP::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    AtualizaTela();
}

void TFormOP::FormClose(QObject *sender, TCloseAction &action)
{
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption());
    TFormBase::FormClose(sender, action);
}

void TFormOP::AtualizaTela()
{
    bool incluir = true, alterar = true, excluir = true;
    LePrivilegiosTela(QStringLiteral("formop"), incluir, alterar, excluir);
    const bool edicao = Ordem->EmEdicao();
    const bool temOrdem = !edicao && Ordem->Codigo() > 0;
    tbNovo->SetEnabled(!edicao && incluir);
    tbBuscar->SetEnabled(!edicao);
    tbAlterar->SetEnabled(temOrdem && alterar);
    tbExcluir->SetEnabled(temOrdem && excluir);
    tbImprimir->SetEnabled(temOrdem);
    tbGravar->SetEnabled(edicao);
    tbSair->SetEnabled(true);
    for (QWidget *w :
         std::initializer_list<QWidget *>{Editcodpro, bbPro, bbseta, EditQtde, bbMPReprocesso})
        w->setEnabled(edicao);
    MemoObs->SetReadOnly(!edicao);
}

void TFormOP::MostraOrdem()
{
    TQuery *q = Ordem->QueryOP;
    MostraCodigoPainel(this, q->FieldByName(QStringLiteral("opcod")));
    EditDataLanc->SetText(
        q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("opcadhorario")).DisplayText());
    EditFuncionario->SetText(q->FieldByName(QStringLiteral("opcadusuparcod")).AsString());
    EditFuncionarioDes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                        q->FieldByName(QStringLiteral("opcadusuparcod")).AsInteger())
            .AsString());
    MemoObs->SetText(
        RetornaValorSQL(QStringLiteral("select opobs from op where opcod = :0 and opempparcod = "
                                       ":1"),
                        VarArrayOf({Ordem->Codigo(), Sessao.CodigoEmpresa}))
            .AsString());
    AtualizaTela();
}

void TFormOP::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && Ordem->EmEdicao()) {
        key = 0;
        Desiste();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormOP::FormKeyPress(QObject *sender, QChar &key)
{
    if (key.unicode() == VK_RETURN && ActiveControl() == EditQtde)
        return;
    TFormBase::FormKeyPress(sender, key);
}

bool TFormOP::Desiste()
{
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    Ordem->Cancela();
    LimpaPainel();
    MostraOrdem();
    return true;
}

void TFormOP::tbNovoClick(QObject *)
{
    Ordem->Novo();
    LimpaPainel();
    MostraOrdem();
    MemoObs->Clear();
    PageControl1->SetActivePage(TabIncluir);
    Editcodpro->SetFocus();
}

void TFormOP::tbAlterarClick(QObject *)
{
    try {
        Ordem->Alterar();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    AtualizaTela();
    PageControl1->SetActivePage(TabIncluir);
    Editcodpro->SetFocus();
}

void TFormOP::tbGravarClick(QObject *)
{
    try {
        Ordem->Gravar(MemoObs->Text());
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        AtualizaTela();
        return;
    }
    LimpaPainel();
    MostraOrdem();
}

void TFormOP::tbExcluirClick(QObject *)
{
    const QString status = Ordem->StatusGravado();
    if (status == QLatin1String("PD") || status == QLatin1String("EX")) {
        MostraMensagem(status == QLatin1String("PD")
                           ? QStringLiteral("Esta Ordem de Produção não pode mais ser excluída "
                                            "pois já foi produzida.")
                           : QStringLiteral("Esta Ordem de Produção não pode mais ser excluída "
                                            "pois já está excluída."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        Ordem->Exclui();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    MostraOrdem();
    MostraMensagem(QStringLiteral("Ordem de produção excluída com sucesso!"), MENS_INFORMACAO);
}

void TFormOP::tbBuscarClick(QObject *)
{
    const QString sql =
        QStringLiteral("select o.opcod, o.opempparcod, p.pardes as usuario, o.opcadhorario as "
                       "\"DtLanc\", o.opsta as status from op o left join par p on p.parcod = "
                       "o.opcadusuparcod where o.opempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" and o.opsta in ('AA', 'SP') and cast(o.opcod as text) like :0 order by "
                       "o.opcod");
    if (!PesquisaRegistroCores(sql, Ordem->DsOP, QStringLiteral("status"), false, true,
                               &Ordem->QueryOP->FieldByName(QStringLiteral("opcod")),
                               {TColor(255), TColor(128)},
                               {QStringLiteral("AA"), QStringLiteral("SP")}))
        return;
    Ordem->Abre(Ordem->Codigo());
    LimpaPainel();
    MostraOrdem();
}

void TFormOP::tbImprimirClick(QObject *)
{
    const int opcod = Ordem->Codigo();
    if (opcod <= 0)
        return;
    if (Ordem->StatusGravado() == QLatin1String("SP") &&
        MostraMensagem(QStringLiteral("Essa ordem de produção já foi impressa.\r\nDeseja "
                                      "imprimir novamente?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Marked printed only when a print manager took the request.
    if (!AbreGerenciadorImpressao(
            QStringLiteral("ORDEM_PRODUCAO"),
            MontaParametroURL(QStringLiteral("P_OPCOD"), QString::number(opcod)) +
                MontaParametroURL(QStringLiteral("P_EMP"), QString::number(Sessao.CodigoEmpresa))))
        return;
    ExecutaSQL(QStringLiteral("update op set opsta ='SP' where opcod =:0 and opempparcod =:1 and "
                              "opsta in ('AA', 'SP')"),
               VarArrayOf({opcod, Sessao.CodigoEmpresa}));
    Ordem->Abre(opcod);
    MostraOrdem();
}

void TFormOP::tbSairClick(QObject *)
{
    Close();
}

void TFormOP::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoProduto(bbPro->Caption()));
}

void TFormOP::bbProClick(QObject *)
{
    if (!Ordem->EmEdicao())
        return;
    if (MostraListagemSemDataSource({Editcodpro, EditEmb}, true, true, false, SQLListagemProdutos(),
                                    {EditProRef, EditProDes, EditEmbDes}))
        CarregaProduto();
}

void TFormOP::EditcodproExit(QObject *)
{
    if (Editcodpro->Text() == textoEntrada_)
        return;
    textoEntrada_ = Editcodpro->Text();
    BuscaProduto();
}

bool TFormOP::BuscaProduto()
{
    const QString texto = Editcodpro->Text().trimmed();
    for (TEdit *e : {EditEmb, EditEmbDes, EditProDes, EditProRef})
        e->Clear();
    if (texto.isEmpty())
        return false;
    const QString modo = bbPro->Caption();
    QString condicao;
    if (modo == QLatin1String("Ref."))
        condicao = QStringLiteral(" and p.proref = :0");
    else if (modo == QLatin1String("C.B."))
        condicao = QStringLiteral(" and u.uvecodbar = :0");
    else {
        bool ok = false;
        texto.toInt(&ok);
        if (!ok)
            return false;
        condicao = QStringLiteral(" and p.procod = cast(:0 as integer)");
    }
    // The product's packagings for sale (in mode "C.B." those with the bar code) decide
    // whether the packaging is taken from the row or chosen from a listing.
    const QString vendaCodBar =
        modo == QLatin1String("C.B.") ? QStringLiteral(" and v.uvecodbar = :0") : QString();
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select p.procod, p.proref, p.prodes, u.uvecod, u.uvedes, (select "
                       "count(*) from uve v where v.uveprocod = p.procod and v.uvedispven = 'S'") +
            vendaCodBar + QStringLiteral(") as qtdeemb") + OrigemProdutosOP() + condicao +
            QStringLiteral(" order by u.uvetipo desc, u.uvecod"),
        texto);
    if (q->Eof()) {
        Editcodpro->Clear();
        bbProClick(bbPro);
        return !Editcodpro->Text().isEmpty();
    }
    Editcodpro->SetText(q->Fields(0).AsString());
    textoEntrada_ = Editcodpro->Text();
    EditProRef->SetText(q->Fields(1).AsString());
    EditProDes->SetText(q->Fields(2).AsString());
    if (q->Fields(5).AsInteger() == 1) {
        EditEmb->SetText(q->Fields(3).AsString());
        EditEmbDes->SetText(q->Fields(4).AsString());
    } else {
        // Several packagings for entry: the user picks one.
        TEdit codigo(this);
        MostraListagemSemDataSource(
            {&codigo, EditEmb}, true, true, false,
            QStringLiteral("select p.procod, u.uvecod, p.proref, p.prodes, u.uvedes, u.uveun, "
                           "u.uvemult, u.uvecodbar from pro p join uve u on u.uveprocod = "
                           "p.procod and u.uvedispentr = 'S' where p.procod = ") +
                q->Fields(0).AsString() + QStringLiteral(" and p.prodes like :0 order by u.uvecod"),
            {EditProRef, EditProDes, EditEmbDes});
    }
    CarregaProduto();
    return true;
}

void TFormOP::CarregaProduto()
{
    const int produto = Editcodpro->Text().toInt();
    if (produto <= 0)
        return;
    // An item of the product already in the order: alter, delete or leave it.
    if (Ordem->QueryOPI->Locate(QStringLiteral("opiprocod"), produto)) {
        PageControl1->SetActivePage(TabIncluir);
        const QString resposta = PerguntaRegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            EditQtde->SetText(
                FloatToStr(Ordem->QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat()));
            EditQtdeAte->SetText(
                FloatToStr(Ordem->QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat()));
        } else if (resposta == QLatin1String("mrExcluir")) {
            try {
                Ordem->ExcluiItem(produto);
            } catch (const Exception &e) {
                MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            }
            LimpaPainel();
            return;
        } else {
            LimpaPainel();
            return;
        }
    }
    const Variant v = RetornaValorSQL(
        QStringLiteral("select e.estqtde, e.estqtderes, e.estqtdebloq, ") + ExprQtdeDisponivel() +
            QStringLiteral(", u.uvemult, u.uveun, a.proacabqtde from uve u join est e on "
                           "e.estprocod = u.uveprocod and e.estempparcod = :0 left join "
                           "proacabado a on a.proacabprocod = u.uveprocod where u.uveprocod = "
                           ":1 and u.uvecod = :2"),
        VarArrayOf({Sessao.CodigoEmpresa, produto, EditEmb->Text().toInt()}));
    if (v.IsArray()) {
        const double mult = v[4].AsFloat() != 0 ? v[4].AsFloat() : 1;
        const QList<TEdit *> caixas = {EditEstoque, Editqtderes, EditqtdeBloq, EditqtdeDisp};
        for (int i = 0; i < caixas.size(); ++i)
            caixas[i]->SetText(FormatFloat(QStringLiteral("#0"), v[i].AsFloat() / mult));
        // The yield at full precision.
        EditQtdeProAcab->SetText(v[6].AsFloat() > 0 ? FloatToStr(v[6].AsFloat())
                                                    : QStringLiteral("1"));
    }
    Ordem->AbreComposicao(produto);
    if (!EditQtde->Text().isEmpty())
        Ordem->CalculaComposicao(ExtraiValor(EditQtdeProAcab->Text()),
                                 ExtraiValor(EditQtde->Text()));
}

void TFormOP::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key.unicode() == VK_RETURN) {
        key = QChar();
        IncluiItem();
        return;
    }
    FiltraTeclaNumerica(key);
}

void TFormOP::IncluiItem()
{
    const int produto = Editcodpro->Text().toInt();
    if (produto <= 0) {
        MostraMensagem(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA);
        Editcodpro->SetFocus();
        return;
    }
    if (ExtraiValor(EditQtdeProAcab->Text()) <= 0) {
        MostraMensagem(QStringLiteral("A quantidade de produto acabado deve ser maior que zero"),
                       MENS_ADVERTENCIA);
        return;
    }
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }
    try {
        Ordem->IncluiItem(produto, EditProDes->Text(), EditEmbDes->Text(), EditProRef->Text(),
                          ExtraiValor(EditQtdeProAcab->Text()), ExtraiValor(EditQtde->Text()),
                          ExtraiValor(EditQtdeAte->Text()));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        EditQtde->SetFocus();
        return;
    }
    if (!Ordem->EmEdicao())
        return;
    StatusBar1->Panels().Items(2).SetText(QStringLiteral("Qtde de Ítens: ") +
                                          QString::number(Ordem->QueryOPI->RecordCount()));
    LimpaPainel();
    PageControl1->SetActivePage(TabItens);
}

void TFormOP::LimpaPainel()
{
    for (TEdit *e :
         {Editcodpro, EditProDes, EditProRef, EditEmb, EditEmbDes, EditEstoque, Editqtderes,
          EditqtdeBloq, EditqtdeDisp, EditQtdeProAcab, EditQtde, EditQtdeAte})
        e->Clear();
    textoEntrada_.clear();
    Ordem->QueryProMP->Close();
}

void TFormOP::DBGridItensDblClick(QObject *)
{
    if (!Ordem->EmEdicao() || Ordem->QueryOPI->IsEmpty())
        return;
    PageControl1->SetActivePage(TabIncluir);
    const QString produto = Ordem->QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsString();
    const QString modo = bbPro->Caption();
    bbPro->SetCaption(QStringLiteral("Pro."));
    Editcodpro->SetText(produto);
    textoEntrada_ = produto;
    BuscaProduto();
    bbPro->SetCaption(modo);
}

void TFormOP::bbMPReprocessoClick(QObject *)
{
    if (!Ordem->EmEdicao())
        return;
    // The reprocessing raw material joins the composition of the product in the panel.
    if (!Ordem->QueryProMP->Active()) {
        MostraMensagem(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA);
        Editcodpro->SetFocus();
        return;
    }
    if (TFormOPIncluiMPReprocesso::Executa(Ordem))
        DepoisReprocesso();
}

void TFormOP::DBGridProMPDblClick(QObject *)
{
    TQuery *q = Ordem->QueryProMP;
    if (!Ordem->EmEdicao() || !q->Active() || q->IsEmpty() ||
        q->FieldByName(QStringLiteral("fazParteDaComposicao")).AsString() != QLatin1String("N"))
        return;
    const int mp = q->FieldByName(QStringLiteral("prompmpcod")).AsInteger();
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        if (TFormOPIncluiMPReprocesso::Executa(
                Ordem, mp, q->FieldByName(QStringLiteral("prompmpqtde")).AsFloat()))
            DepoisReprocesso();
    } else if (resposta == QLatin1String("mrExcluir")) {
        Ordem->RemoveReprocesso(mp);
        DepoisReprocesso();
    }
}

void TFormOP::DepoisReprocesso()
{
    if (!EditQtde->Text().isEmpty())
        Ordem->CalculaComposicao(ExtraiValor(EditQtdeProAcab->Text()),
                                 ExtraiValor(EditQtde->Text()));
    if (EditQtde->CanFocus())
        EditQtde->SetFocus();
}
