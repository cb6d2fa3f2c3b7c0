/*
 * Shows one visit in a modal sheet together with its client, its order and its comments.
 * AbreVisita creates the form and Carrega fills it, opening the visit first because the client and
 * order pages take their keys from that row. Two separate states drive the screen: the dataset
 * state of QVisita tells whether the visit is being edited, and escrevendo_ tells whether a
 * comment ('C'), an answer ('R') or nothing (0) is being written. AtualizaBotoes derives the
 * controls' state from both, so it has to run after either changes.
 */
#include "crm/visitas/FrmManVisitasVisu.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Ajuda.h"
#include "core/validation/ValidacoesTela.h"
#include "crm/apoio/FrmApoioControles.h"
#include "crm/visitas/CodigosVisita.h"
#include "crm/visitas/ComentariosVisita.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "sales/ControlesPV.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A logical row takes two rows of the layout, the label above its edit: linha 1 puts the label in
// layout row 2 and the edit in row 3. Descricao() follows the same scheme, so both can share a
// grid.
TDBEdit *Campo(QWidget *pai, QGridLayout *grade, int linha, int coluna, const char *nome,
               const char *rotulo, TDataSource *fonte, const char *campo)
{
    auto *edit = new TDBEdit(pai);
    edit->SetName(QString::fromLatin1(nome));
    edit->SetDataSource(fonte);
    edit->SetDataField(QString::fromLatin1(campo));
    // Fields start read-only; AtualizaBotoes later opens the scheduling date while the visit is
    // edited.
    edit->SetReadOnly(true);
    auto *r = new TLabel(QString::fromUtf8(rotulo), pai);
    r->setBuddy(edit);
    grade->addWidget(r, linha * 2, coluna);
    grade->addWidget(edit, linha * 2 + 1, coluna);
    return edit;
}

// Fills the list in table order, so that the combo's index equals the table's index; MostraVisita
// and BtnGravarClick convert between index and code on that basis. The fixed layout rows 4 and 5
// correspond to logical row 2 of Campo(), which must stay free in the grid passed in.
template <class Tabela>
TComboBox *Combo(QWidget *pai, QGridLayout *grade, int coluna, const char *nome, const char *rotulo,
                 const Tabela &tabela)
{
    auto *combo = new TComboBox(pai);
    combo->SetName(QString::fromLatin1(nome));
    combo->SetStyle(csDropDownList);
    for (const auto &c : tabela)
        combo->Items().Add(c.Legenda);
    // The combos are not bound to the dataset; AtualizaBotoes enables them while the visit is
    // being edited.
    combo->SetEnabled(false);
    auto *r = new TLabel(QString::fromUtf8(rotulo), pai);
    r->setBuddy(combo);
    grade->addWidget(r, 4, coluna);
    grade->addWidget(combo, 5, coluna);
    return combo;
}

TButton *Botao(QWidget *pai, QBoxLayout *linha, const char *nome, const char *legenda)
{
    auto *b = new TButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromUtf8(legenda));
    linha->addWidget(b);
    return b;
}

// A memo of the comment area with its "De: " and "Data: " labels.
TMemo *MemoComLegendas(QWidget *pai, QVBoxLayout *v, const char *nome, const char *titulo,
                       TLabel *&de, TLabel *&data)
{
    v->addWidget(new TLabel(QString::fromUtf8(titulo), pai));
    auto *memo = new TMemo(pai);
    memo->SetName(QString::fromLatin1(nome));
    memo->SetReadOnly(true);
    memo->setMaximumHeight(80);
    v->addWidget(memo);
    auto *linha = new QHBoxLayout;
    // Both labels are created anew and returned through the references. A caller that passes the
    // same variables again loses the earlier pointers, but the labels still belong to pai.
    de = new TLabel(pai);
    data = new TLabel(pai);
    linha->addWidget(de, 1);
    linha->addWidget(data);
    v->addLayout(linha);
    return memo;
}

// Reads a single text by its key. Key 0 means "no record" and gives an empty text without going to
// the database, so callers can pass it on without a test of their own.
QString Texto(const char *sql, int chave)
{
    if (chave == 0)
        return {};
    return RetornaValorSQL(QString::fromLatin1(sql), VarArrayOf({chave})).AsString();
}

// Author and date are shown or blanked together, and the author decides: with a null or zero code
// both labels are emptied, even if a date is stored. This is the case of a comment that has no
// answer yet. A known author with a null date leaves "Data: " with nothing after it.
void Legendas(TLabel *de, TLabel *data, const TField &autor, const TField &quando)
{
    const int codigo = autor.IsNull() ? 0 : autor.AsInteger();
    if (codigo == 0) {
        de->SetCaption(QString());
        data->SetCaption(QString());
        return;
    }
    de->SetCaption(QStringLiteral("De: ") +
                   Texto("select pardes from par where parcod =:0", codigo));
    data->SetCaption(
        QStringLiteral("Data: ") +
        (quando.IsNull() ? QString() : quando.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))));
}

// Read-only edits in rows of a grid: {name, caption, source, field, row, column}; a field of
// the descriptions statement is a plain edit given by the caller.
struct TCampoCliente
{
    const char *Nome;
    const char *Rotulo;
    TDataSource *Fonte;
    const char *Campo;
    // Logical position as Campo() takes it: {3, 0} lands in layout rows 6 and 7 of column 0.
    int Linha, Coluna;
};

// A page's layout opened by a grid of read-only fields (`v` the page's layout).
QGridLayout *CamposCliente(QWidget *pagina, QVBoxLayout *&v,
                           std::initializer_list<TCampoCliente> campos)
{
    // Handed back through v so that the caller can go on adding widgets below the grid; the
    // returned grid serves to place descriptions beside the fields.
    v = new QVBoxLayout(pagina);
    auto *g = new QGridLayout;
    v->addLayout(g);
    for (const TCampoCliente &c : campos)
        Campo(pagina, g, c.Linha, c.Coluna, c.Nome, c.Rotulo, c.Fonte, c.Campo);
    return g;
}

// An edit with no dataset behind it, for texts looked up by code; MostraPedido and MostraCliente
// write into it. The label is added even when its caption is empty.
TEdit *Descricao(QWidget *pai, QGridLayout *g, int linha, int coluna, const char *nome,
                 const char *rotulo = "")
{
    TEdit *e = CriaExibicao(pai, QString::fromLatin1(nome));
    g->addWidget(new TLabel(QString::fromUtf8(rotulo), pai), linha * 2, coluna);
    g->addWidget(e, linha * 2 + 1, coluna);
    return e;
}

// Not bound to a field either: MostraCliente fills these memos from one separate statement.
TMemo *MemoCliente(QWidget *pai, QBoxLayout *v, const char *nome, const char *titulo)
{
    v->addWidget(new TLabel(QString::fromUtf8(titulo), pai));
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetReadOnly(true);
    m->SetColor(clInfoBk);
    m->setMaximumHeight(70);
    v->addWidget(m);
    return m;
}

// Returns the query and gives its data source back through fonte. The statement is converted as
// Latin-1, so a literal passed here should stay within ASCII to read the same in any source
// encoding.
TQuery *LeituraCliente(QObject *dono, const char *nome, const char *nomeFonte, const char *sql,
                       TDataSource *&fonte)
{
    return CriaLeituraPV(dono, nome, nomeFonte, QString::fromLatin1(sql), fonte);
}

} // namespace

// Creates the controls, the queries and their handlers, but reads no visit; Carrega() has to
// follow before the sheet is shown.
TFrmManVisitasVisu::TFrmManVisitasVisu(const QString &chaveTela, QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmManVisitasVisu"));
    SetCaption(QStringLiteral("Visita"));
    SetPosition(poMainFormCenter);
    // FormKeyDown and the OnKeyPress handler work for the whole sheet only because the form sees
    // keys before the focused control does.
    SetKeyPreview(true);
    resize(860, 620);
    bool incluir = false;
    // Without a screen key no privileges are looked up, and PodeAlterar and PodeExcluir keep the
    // values they were initialised with.
    if (!chaveTela.isEmpty())
        LePrivilegiosTela(chaveTela, incluir, PodeAlterar, PodeExcluir);

    QVisita = new TQuery(&dbvux(), this);
    QVisita->setObjectName(QStringLiteral("QVisita"));
    // The inner join requires the visit's own seller to exist in par, while the left join keeps a
    // visit that nobody has carried out yet, with vendrealiz null.
    QVisita->SQL().SetText(QStringLiteral(
        "select visitas_cod, visitas_dlan,visitas_tipo,"
        "visitas_atend,visitas_nat,visitas_data_agendamento,visitas_data_realizacao,"
        "vl.pardes as vendlancou,vr.pardes as vendrealiz,visitas_cliparcod,visitas_cod_pedido,"
        "visitas_obs from visitas join par as vl on visitas_cod_vendedor=vl.parcod"
        "                  left join par as vr on visitas_cod_vendedor_realizou=vr.parcod"
        " where visitas_cod = :0"));
    // The statement joins par twice, so saving is done by hand: Post keeps the change in the
    // cache, BeforePost prepares the SQL for the table visitas by its key visitas_cod, and
    // AfterPost applies what is pending. The three pieces depend on each other; dropping one
    // breaks the saving of a visit.
    QVisita->SetCachedUpdates(true);
    UsVisita = new TUpdateSQL(this);
    UsVisita->setObjectName(QStringLiteral("UsVisita"));
    QVisita->SetUpdateObject(UsVisita);
    DsVisita = new TDataSource(this);
    DsVisita->setObjectName(QStringLiteral("DsVisita"));
    DsVisita->SetDataSet(QVisita);
    // Typing in a bound field does not start an edit; that happens through BtnAlterarClick, which
    // depends on the user's privilege.
    DsVisita->SetAutoEdit(false);
    QVisita->BeforePost = [this](TDataSet &) {
        MontaSQLGravacao(DsVisita, QStringLiteral("visitas"), QStringLiteral("visitas_cod"));
    };
    QVisita->AfterPost = [this](TDataSet &) { AplicaAtualizacoesPendentes(*DsVisita, false); };

    QComentario = new TQuery(&dbvux(), this);
    QComentario->setObjectName(QStringLiteral("QComentario"));
    // The highest vc_id comes first, so First() goes to the newest comment and Next() moves to
    // older ones. The comment and answer texts are not part of the list; MostraComentario reads
    // them for the current row.
    QComentario->SQL().SetText(
        QStringLiteral("select vc_id,vc_visitas_cod,vc_c_lido,vc_c_usuparcod,vc_c_data,vc_r_lida,"
                       "vc_r_usuparcod,vc_r_data from visita_comentario where vc_visitas_cod = :0 "
                       "order  by vc_id desc"));
    DsComentario = new TDataSource(this);
    DsComentario->setObjectName(QStringLiteral("DsComentario"));
    DsComentario->SetDataSet(QComentario);
    // Keeps texts and buttons in step with the current comment, so the navigation buttons need do
    // no more than move the cursor.
    QComentario->AfterScroll = [this](TDataSet &) {
        MostraComentario();
        AtualizaBotoes();
    };

    auto *v = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);
    TabSheetVisita = new TTabSheet(PageControl1);
    TabSheetVisita->SetName(QStringLiteral("TabSheetVisita"));
    TabSheetVisita->SetCaption(QStringLiteral("Visita"));
    auto *pagina = new QVBoxLayout(TabSheetVisita);

    auto *cabecalho = new QGridLayout;
    DBEditCodigo =
        Campo(TabSheetVisita, cabecalho, 0, 0, "DBEditCodigo", "Código", DsVisita, "visitas_cod");
    DBEditAgendamento = Campo(TabSheetVisita, cabecalho, 0, 1, "DBEditAgendamento",
                              "Data de Agendamento", DsVisita, "visitas_data_agendamento");
    DBEditVendLancou = Campo(TabSheetVisita, cabecalho, 0, 2, "DBEditVendLancou",
                             "Vendedor que Lançou", DsVisita, "vendlancou");
    DBEditRealizacao = Campo(TabSheetVisita, cabecalho, 1, 0, "DBEditRealizacao",
                             "Data de Realização", DsVisita, "visitas_data_realizacao");
    DBEditVendRealizou = Campo(TabSheetVisita, cabecalho, 1, 2, "DBEditVendRealizou",
                               "Vendedor que Realizou", DsVisita, "vendrealiz");
    DBEditLancamento = Campo(TabSheetVisita, cabecalho, 1, 1, "DBEditLancamento",
                             "Data de Lançamento", DsVisita, "visitas_dlan");
    // The three combos fill logical row 2, below the two rows of fields above.
    ComboTipo = Combo(TabSheetVisita, cabecalho, 0, "ComboTipo", "Tipo", CodigosVisita::Tipo);
    ComboAtend = Combo(TabSheetVisita, cabecalho, 1, "ComboAtend", "Atendimento",
                       CodigosVisita::Atendimento);
    ComboNat = Combo(TabSheetVisita, cabecalho, 2, "ComboNat", "Natureza", CodigosVisita::Natureza);
    pagina->addLayout(cabecalho);
    auto *botoesVisita = new QHBoxLayout;
    BtnAlterar = Botao(TabSheetVisita, botoesVisita, "BtnAlterar", "&Alterar");
    BtnGravar = Botao(TabSheetVisita, botoesVisita, "BtnGravar", "&Gravar");
    BtnExcluir = Botao(TabSheetVisita, botoesVisita, "BtnExcluir", "&Excluir");
    botoesVisita->addStretch();
    pagina->addLayout(botoesVisita);

    pagina->addWidget(new TLabel(QStringLiteral("Texto da Visita"), TabSheetVisita));
    MemoTexto = new TMemo(TabSheetVisita);
    MemoTexto->SetName(QStringLiteral("MemoTexto"));
    MemoTexto->SetReadOnly(true);
    MemoTexto->setMaximumHeight(90);
    pagina->addWidget(MemoTexto);

    // The same two memos serve for reading and for writing; AtualizaBotoes decides by escrevendo_
    // which one accepts text.
    MemoComentario = MemoComLegendas(TabSheetVisita, pagina, "MemoComentario", "Comentário",
                                     LabelcDe, LabelcData);
    MemoResposta =
        MemoComLegendas(TabSheetVisita, pagina, "MemoResposta", "Resposta", LabelrDe, LabelrData);
    auto *botoesCom = new QHBoxLayout;
    BtnIncluirCom = Botao(TabSheetVisita, botoesCom, "BtnIncluirCom", "Incluir");
    BtnExcluirCom = Botao(TabSheetVisita, botoesCom, "BtnExcluirCom", "Excluir");
    BtnGravarCom = Botao(TabSheetVisita, botoesCom, "BtnGravarCom", "Gravar");
    botoesCom->addStretch();
    BtnPrimeiro = Botao(TabSheetVisita, botoesCom, "BtnPrimeiro", "|<");
    BtnAnterior = Botao(TabSheetVisita, botoesCom, "BtnAnterior", "<");
    BtnProximo = Botao(TabSheetVisita, botoesCom, "BtnProximo", ">");
    BtnUltimo = Botao(TabSheetVisita, botoesCom, "BtnUltimo", ">|");
    pagina->addLayout(botoesCom);

    // Called at this point so that the page "Cliente" is created between "Visita" and "Pedido".
    MontaCliente();

    TabSheetPedido = new TTabSheet(PageControl1);
    TabSheetPedido->SetName(QStringLiteral("TabSheetPedido"));
    TabSheetPedido->SetCaption(QStringLiteral("Pedido"));
    auto *pedido = new QVBoxLayout(TabSheetPedido);
    QPedido = new TQuery(&dbvux(), this);
    QPedido->setObjectName(QStringLiteral("QPedido"));
    // An order whose pvsta is 'EX' is treated as absent: QPedido comes back empty and MostraPedido
    // leaves the order's texts blank.
    QPedido->SQL().SetText(
        QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1 and pvsta<>'EX'"));
    DsPedido = new TDataSource(this);
    DsPedido->SetDataSet(QPedido);
    QItens = new TQuery(&dbvux(), this);
    QItens->setObjectName(QStringLiteral("QItens"));
    // MostraPedido sets parameters 0 and 1 to the order and the company for this query as well as
    // for QPedido, so both statements must take them in that order.
    QItens->SQL().SetText(TPainelHistoricoCliente::SQLItensPedido());
    DeclaraCamposDinheiro(*QItens, {"pvivv", "pvivvate", "valor_total"});
    DsItens = new TDataSource(this);
    DsItens->SetDataSet(QItens);
    LabelCodPedido = new TLabel(TabSheetPedido);
    LabelCodPedido->SetName(QStringLiteral("LabelCodPedido"));
    pedido->addWidget(LabelCodPedido);
    {
        auto *g = new QGridLayout;
        EditVendedorPV = Descricao(TabSheetPedido, g, 0, 0, "EditVendedorPV", "Vendedor");
        EditTCPV = Descricao(TabSheetPedido, g, 0, 1, "EditTCPV", "Tipo de Cobrança");
        EditPPPV = Descricao(TabSheetPedido, g, 0, 2, "EditPPPV", "Plano de Pagamento");
        EditOpnfPV = Descricao(TabSheetPedido, g, 1, 0, "EditOpnfPV", "Operação");
        EditTotalPV = Descricao(TabSheetPedido, g, 1, 2, "EditTotalPV", "Total do Pedido");
        pedido->addLayout(g);
    }
    // The order's memos have no author or date. These variables just receive the two label pairs,
    // whose captions are never set.
    TLabel *semUso = nullptr, *semUso2 = nullptr;
    MemoObsNF = MemoComLegendas(TabSheetPedido, pedido, "MemoObsNF", "Observação para a Nota",
                                semUso, semUso2);
    MemoDadosCob = MemoComLegendas(TabSheetPedido, pedido, "MemoDadosCob", "Dados de Cobrança",
                                   semUso, semUso2);
    DBGridItens = CriaGradeLeitura(TabSheetPedido, QStringLiteral("DBGridItens"), DsItens);
    AdicionaColunas(*DBGridItens, {{"pviprocod", "Produto"},
                                   {"des", "Descrição"},
                                   {"pviqtde", "Qtde"},
                                   {"qtde_vend", "Qtde Vendida"},
                                   {"pvivv", "Vl. Unit."},
                                   {"desconto", "Desc."},
                                   {"pvivvate", "Vl. Atendido"},
                                   {"valor_total", "Vl. Total"}});
    pedido->addWidget(DBGridItens, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // MostraPedido writes the weight to panel index 2, so at least three panels are needed.
    for (int largura : {300, 200, 200})
        StatusBar1->Panels().Add().SetWidth(largura);
    v->addWidget(StatusBar1);

    BtnAlterar->OnClick = {this, &TFrmManVisitasVisu::BtnAlterarClick};
    BtnGravar->OnClick = {this, &TFrmManVisitasVisu::BtnGravarClick};
    BtnExcluir->OnClick = {this, &TFrmManVisitasVisu::BtnExcluirClick};
    BtnIncluirCom->OnClick = {this, &TFrmManVisitasVisu::BtnIncluirComClick};
    BtnExcluirCom->OnClick = {this, &TFrmManVisitasVisu::BtnExcluirComClick};
    BtnGravarCom->OnClick = {this, &TFrmManVisitasVisu::BtnGravarComClick};
    // The buttons move the cursor and leave the display to the AfterScroll handler of QComentario.
    BtnPrimeiro->OnClick = [this](QObject *) { QComentario->First(); };
    BtnAnterior->OnClick = [this](QObject *) { QComentario->Prior(); };
    BtnProximo->OnClick = [this](QObject *) { QComentario->Next(); };
    BtnUltimo->OnClick = [this](QObject *) { QComentario->Last(); };

    OnKeyDown = {this, &TFrmManVisitasVisu::FormKeyDown};
    // Closing the window while the visit is edited asks as Esc does; "no" keeps it open.
    OnCloseQuery = [this](QObject *, bool &podeFechar) { podeFechar = CancelaAlteracao(); };
    OnKeyPress = [this](QObject *, QChar &key) { EnterComoTab(this, key); };
    OnShow = [this](QObject *) { IniciaFormulario(this); };
    OnPaint = [this](QObject *) { TrazFormsAuxiliaresFrente(this); };
}

TFrmManVisitasVisu::~TFrmManVisitasVisu() = default;

// Runs the sheet modally and frees it however it ends. The QPointer matters because the form may
// be destroyed while the modal loop runs: it then reads as null, and deleting null does nothing.
// An exception from loading or showing is passed on after the form has been freed.
void TFrmManVisitasVisu::AbreVisita(int visita, const QString &modo, const QString &chaveTela)
{
    QPointer<TFrmManVisitasVisu> folha = new TFrmManVisitasVisu(chaveTela);
    try {
        folha->Carrega(visita, modo);
        folha->ShowModal();
    } catch (...) {
        delete folha.data();
        throw;
    }
    delete folha.data();
}

// Loads everything for one visit. QVisita must be open before the Mostra methods run, since
// MostraCliente and MostraPedido read the client and order codes from its current row.
void TFrmManVisitasVisu::Carrega(int visita, const QString &modo)
{
    visita_ = visita;
    Modo = modo;
    // "G" is the one mode compared by name; with any other value the visit's buttons are hidden
    // and the comment button turns into "Responder".
    const bool gestao = Modo == QLatin1String("G");
    BtnAlterar->setVisible(gestao);
    BtnGravar->setVisible(gestao);
    BtnExcluir->setVisible(gestao);
    BtnIncluirCom->SetCaption(gestao ? QStringLiteral("Incluir") : QStringLiteral("Responder"));
    QVisita->Close();
    QVisita->Params().Items(0).SetValue(visita);
    QVisita->Open();
    MostraVisita();
    MostraCliente();
    MostraPedido();
    // Zero means there is no comment to return to, so the cursor stays where opening leaves it.
    AbreComentarios(0);
}

// Fills the order page for the visit's order. A visit without one uses code 0 and still runs both
// queries, so the page is refreshed by the same path instead of keeping the previous content; what
// QPedido returns then decides whether texts are shown.
void TFrmManVisitasVisu::MostraPedido()
{
    const TField &campo = QVisita->FieldByName(QStringLiteral("visitas_cod_pedido"));
    const int pedido = campo.IsNull() ? 0 : campo.AsInteger();
    // The order is :0 and the company :1, as in the two queries opened below.
    const Variant parametros = VarArrayOf({pedido, Sessao.CodigoEmpresa});
    for (TQuery *q : {QPedido, QItens}) {
        q->Close();
        q->Params().Items(0).SetValue(pedido);
        q->Params().Items(1).SetValue(Sessao.CodigoEmpresa);
        q->Open();
    }
    // Decided by the query and not by the code, because a visit may refer to an order that the
    // 'EX' condition leaves out.
    const bool tem = !QPedido->IsEmpty();
    LabelCodPedido->SetCaption(tem ? QStringLiteral(" Código => ") + QString::number(pedido)
                                   : QString());
    // The notes, the descriptions of the order's codes and its total in one statement.
    const Variant dados =
        tem ? RetornaValorSQL(
                  QStringLiteral(
                      "select pvobs,pvdadoscob,(select pardes from par where parcod=pvparcod),"
                      "(select tcdes from tc where tccod=pvtccod),(select ppdes from pp where "
                      "ppcod=pvppcod),(select opnfdes||' - '||opnfsta from opnf where "
                      "opnfcod=pvopnfcod),coalesce(pvvt,0)+coalesce(pvfrete,0)+"
                      "coalesce(pv_seguro,0) from pv where pvcod = :0 and pvempparcod = :1"),
                  parametros)
            : Variant();
    // Several columns come back as an array. Without an order dados is an empty Variant, and each
    // text then reads as an empty string.
    auto dado = [&](int i) { return dados.IsArray() ? dados[i].AsString() : QString(); };
    MemoObsNF->Lines().SetText(dado(0));
    MemoDadosCob->Lines().SetText(dado(1));
    // Columns 2 to 5 follow the order of the select: seller, charge type, payment plan and
    // operation. The list of edits has to keep the same order.
    int i = 2;
    for (TEdit *e : {EditVendedorPV, EditTCPV, EditPPPV, EditOpnfPV})
        e->SetText(dado(i++));
    // Column 6 adds pvvt, pvfrete and pv_seguro with null taken as zero: 100, null and 5 give 105,
    // shown with two decimals.
    EditTotalPV->SetText(tem ? FormatFloat(QStringLiteral("#,##0.00"), dados[6].AsFloat())
                             : QString());
    // The gross weight of the items, by each item's packaging, in one statement.
    const double peso =
        tem ? RetornaValorSQL(
                  QStringLiteral("select coalesce(sum(pviqtde*uvepesob),0) from pvi left join uve "
                                 "on uveestempparcod=pvipvempparcod and uveestprocod=pviprocod "
                                 "and uvessegcod=pviuvessegcod where pvipvcod=:0 and "
                                 "pvipvempparcod=:1"),
                  parametros)
                  .AsFloat()
            : 0.0;
    // Zero is written without decimals, "0"; other weights get two in the Brazilian format, so
    // 1234.5 becomes "1.234,50".
    StatusBar1->Panels()[2].SetText(
        QStringLiteral("PESO TOTAL: ") +
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(peso, 'f', peso == 0 ? 0 : 2));
}

// The dataset's own state is the flag, so Post, Cancel and Close end the editing without a second
// variable to keep in step.
bool TFrmManVisitasVisu::EditandoVisita() const
{
    return QVisita->State() == dsEdit || QVisita->State() == dsInsert;
}

// Copies the stored codes into the combos and the text into its memo, as none of them is bound to
// the dataset. It runs after loading and again after a cancelled edit, to bring the stored values
// back.
void TFrmManVisitasVisu::MostraVisita()
{
    auto indice = [this](const auto &tabela, const char *campo) {
        return CodigosVisita::IndiceDe(tabela,
                                       QVisita->FieldByName(QString::fromLatin1(campo)).AsString());
    };
    ComboTipo->SetItemIndex(indice(CodigosVisita::Tipo, "visitas_tipo"));
    ComboAtend->SetItemIndex(indice(CodigosVisita::Atendimento, "visitas_atend"));
    ComboNat->SetItemIndex(indice(CodigosVisita::Natureza, "visitas_nat"));
    MemoTexto->Lines().SetText(QVisita->FieldByName(QStringLiteral("visitas_obs")).AsString());
    AtualizaBotoes();
}

// Reads the list again so that it reflects what was just added, answered or deleted. A nonzero
// manterChave puts the cursor back on that comment. Text and buttons are refreshed explicitly at
// the end, so the display does not depend on whether opening or Locate caused a scroll.
void TFrmManVisitasVisu::AbreComentarios(int manterChave)
{
    QComentario->Close();
    QComentario->Params().Items(0).SetValue(visita_);
    QComentario->Open();
    if (manterChave != 0)
        QComentario->Locate(QStringLiteral("vc_id"), Variant(manterChave));
    MostraComentario();
    AtualizaBotoes();
}

// Shows the current comment with its answer, or blanks the area when there is none. The texts come
// from their own statements by vc_id, so what was typed in the memos is replaced by what is
// stored.
void TFrmManVisitasVisu::MostraComentario()
{
    const bool linha = QComentario->Active() && !QComentario->IsEmpty();
    // With no row the key is 0, for which Texto() returns an empty text without a query.
    const int chave = linha ? QComentario->FieldByName(QStringLiteral("vc_id")).AsInteger() : 0;
    MemoComentario->Lines().SetText(
        Texto("Select vc_comentario from visita_comentario where vc_id = :0", chave));
    MemoResposta->Lines().SetText(
        Texto("Select vc_resposta from visita_comentario where vc_id = :0", chave));
    if (!linha) {
        for (TLabel *l : {LabelcDe, LabelcData, LabelrDe, LabelrData})
            l->SetCaption(QString());
        return;
    }
    Legendas(LabelcDe, LabelcData, QComentario->FieldByName(QStringLiteral("vc_c_usuparcod")),
             QComentario->FieldByName(QStringLiteral("vc_c_data")));
    Legendas(LabelrDe, LabelrData, QComentario->FieldByName(QStringLiteral("vc_r_usuparcod")),
             QComentario->FieldByName(QStringLiteral("vc_r_data")));
}

// The single place where buttons, combos and memos get their state. It reads the two editing
// states, the privileges and the current comment and changes no data, so it can be called as often
// as needed.
void TFrmManVisitasVisu::AtualizaBotoes()
{
    const bool editando = EditandoVisita();
    // False once BtnExcluirClick has closed the query, and also when the visit was not found.
    const bool carregada = QVisita->Active() && !QVisita->IsEmpty();
    BtnAlterar->SetEnabled(!editando && carregada && PodeAlterar);
    BtnGravar->SetEnabled(editando);
    BtnExcluir->SetEnabled(!editando && carregada && PodeExcluir);
    for (TComboBox *c : {ComboTipo, ComboAtend, ComboNat})
        c->SetEnabled(editando);
    DBEditAgendamento->SetReadOnly(!editando);

    const bool linha = QComentario->Active() && !QComentario->IsEmpty();
    const bool livre = escrevendo_ == 0;
    // linha is tested first so that no field is read from a closed or empty list. The value "N" in
    // vc_c_lido marks a comment that may still be answered.
    const bool naoRespondido =
        linha &&
        QComentario->FieldByName(QStringLiteral("vc_c_lido")).AsString() == QLatin1String("N");
    // In mode "G" a comment can be added even to an empty list; otherwise the current row must be
    // one still to be answered. Either way nothing else may be in the middle of being written.
    BtnIncluirCom->SetEnabled(livre && (Modo == QLatin1String("G") || naoRespondido));
    // A comment can be deleted just by the one who wrote it: the stored author code must equal the
    // logged user's code from RetornaFuncionarioUsuario().
    BtnExcluirCom->SetEnabled(
        livre && linha &&
        QComentario->FieldByName(QStringLiteral("vc_c_usuparcod")).AsInteger() ==
            RetornaFuncionarioUsuario().AsInteger());
    BtnGravarCom->SetEnabled(!livre);
    // At most one of the two memos is writable: the comment for 'C', the answer for 'R', neither
    // for 0. The colours below mark the same choice.
    MemoComentario->SetReadOnly(escrevendo_ != 'C');
    MemoResposta->SetReadOnly(escrevendo_ != 'R');
    MemoComentario->SetColor(escrevendo_ == 'C' ? clWindow : clInfoBk);
    MemoResposta->SetColor(escrevendo_ == 'R' ? clWindow : clInfoBk);
}

// Edit() moves the dataset into the state that EditandoVisita() tests; the refresh then unlocks
// the combos, the scheduling date and "Gravar".
void TFrmManVisitasVisu::BtnAlterarClick(QObject *)
{
    QVisita->Edit();
    AtualizaBotoes();
}

// The combos are copied into the fields before Post, because Post is what builds the SQL and
// applies it through the events set in the constructor. Had Post failed, the exception would leave
// before the refresh.
void TFrmManVisitasVisu::BtnGravarClick(QObject *)
{
    auto grava = [this](const auto &tabela, TComboBox *combo, const char *campo) {
        const QString codigo = CodigosVisita::CodigoDe(tabela, combo->ItemIndex());
        TField &f = QVisita->FieldByName(QString::fromLatin1(campo));
        // With no code for the chosen index the field is stored as null and not as an empty text.
        if (codigo.isEmpty())
            f.Clear();
        else
            f.SetAsString(codigo);
    };
    grava(CodigosVisita::Tipo, ComboTipo, "visitas_tipo");
    grava(CodigosVisita::Atendimento, ComboAtend, "visitas_atend");
    grava(CodigosVisita::Natureza, ComboNat, "visitas_nat");
    QVisita->Post();
    AtualizaBotoes();
}

// The deletion comes before anything on screen is touched, so an exception from it leaves the
// sheet as it was.
void TFrmManVisitasVisu::BtnExcluirClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta visita?"),
                       MENS_EXCLUSAO) != mrYes)
        return;
    // A failure is shown by the application's handler; nothing is deleted then.
    ComentariosVisita::ExcluiVisita(visita_);
    // Closing the queries makes EditandoVisita() false and leaves no comment row, so the calls
    // below blank the comment area and disable the buttons for the visit.
    QVisita->Close();
    QComentario->Close();
    MostraComentario();
    AtualizaBotoes();
    SetModalResult(mrOk);
}

// Starts writing without touching the database; nothing is stored until BtnGravarComClick runs,
// and Esc goes back through CancelaComentario.
void TFrmManVisitasVisu::BtnIncluirComClick(QObject *)
{
    escrevendo_ = Modo == QLatin1String("G") ? 'C' : 'R';
    // A new comment has no answer, author or date yet, so the whole area is cleared. When
    // answering, the comment stays visible and just the answer's memo is emptied.
    if (escrevendo_ == 'C') {
        MemoComentario->Lines().Clear();
        for (TLabel *l : {LabelcDe, LabelcData, LabelrDe, LabelrData})
            l->SetCaption(QString());
        MemoResposta->Lines().Clear();
    } else {
        MemoResposta->Lines().Clear();
    }
    // Must follow the change of escrevendo_ and precede SetFocus(), so that the memo already
    // accepts text when the focus reaches it.
    AtualizaBotoes();
    (escrevendo_ == 'C' ? MemoComentario : MemoResposta)->SetFocus();
}

// Stores the comment or the answer, depending on escrevendo_, and then shows the list again at
// that same comment.
void TFrmManVisitasVisu::BtnGravarComClick(QObject *)
{
    const int usuario = RetornaFuncionarioUsuario().AsInteger();
    int chave = 0;
    if (escrevendo_ == 'C') {
        // The returned key lets the reopened list stop at the new comment. An exception here goes
        // straight out, with escrevendo_ still 'C' and the typed text in the memo, so the user can
        // try again.
        chave = ComentariosVisita::Inclui(visita_, usuario, MemoComentario->Text());
    } else if (escrevendo_ == 'R') {
        // The answer belongs to the current row, so its key is read before the list is reopened.
        chave = QComentario->FieldByName(QStringLiteral("vc_id")).AsInteger();
        try {
            ComentariosVisita::Responde(chave, usuario, MemoResposta->Text());
        } catch (...) {
            // Answered meanwhile by someone else: the stored answer is shown.
            CancelaComentario();
            // The list is read again at the same comment before the exception is passed on, so the
            // buttons already follow the stored state when the error is reported.
            AbreComentarios(chave);
            throw;
        }
    }
    // Cleared before the list is reopened, because AbreComentarios ends in AtualizaBotoes, which
    // would otherwise keep the memo writable and "Gravar" enabled.
    escrevendo_ = 0;
    AbreComentarios(chave);
}

// Asks first, then passes the logged user's code along with the key of the current comment.
void TFrmManVisitasVisu::BtnExcluirComClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir este comentário?"),
                       MENS_EXCLUSAO) != mrYes)
        return;
    ComentariosVisita::Exclui(QComentario->FieldByName(QStringLiteral("vc_id")).AsInteger(),
                              RetornaFuncionarioUsuario().AsInteger());
    // The deleted key can no longer be found, so the list opens without a comment to return to.
    AbreComentarios(0);
}

// Drops the text being written: the state goes back to 0 and both memos are read again from the
// stored comment. Used by Esc and by a failed answer.
void TFrmManVisitasVisu::CancelaComentario()
{
    escrevendo_ = 0;
    MostraComentario();
    AtualizaBotoes();
}

// Esc undoes one level at a time: first a comment or answer being written, then the edit of the
// visit after a question, and it closes the sheet when neither is going on. With both open, the
// first Esc cancels the text and the second asks about the visit.
void TFrmManVisitasVisu::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(HelpContext());
        return;
    }
    if (key != VK_ESCAPE)
        return;
    // Zeroing the key marks it as handled, so the focused control does not act on it as well.
    key = 0;
    if (escrevendo_ != 0) {
        CancelaComentario();
        return;
    }
    if (!EditandoVisita()) {
        // OnCloseQuery runs CancelaAlteracao too, but with no edit in progress it agrees without
        // asking.
        Close();
        return;
    }
    CancelaAlteracao();
}

// Tells whether the sheet may close: true when nothing is being edited or the user agrees to drop
// the changes, false when the user wants to go on. The Esc path ignores the result, since there it
// cancels the edit and leaves the sheet open.
bool TFrmManVisitasVisu::CancelaAlteracao()
{
    if (!EditandoVisita())
        return true;
    if (MostraMensagem(QStringLiteral("Deseja realmente cancelar a alteração desta visita?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    QVisita->Cancel();
    // Cancel() restores the bound fields, but the combos are loose controls and must be set again
    // from the restored row.
    MostraVisita();
    return true;
}

// ---- Page "Cliente" ----

void TFrmManVisitasVisu::MontaCliente()
{
    // The four client queries take the client's code as their one parameter, which lets
    // MostraCliente open them in a single loop.
    QPar = LeituraCliente(this, "QPar", "DsPar", "select * from par where parcod = :0", DsPar);
    // Pads the code to eight digits: client 123 is displayed as "00000123", and MostraCliente uses
    // that text in the page's title.
    QPar->AddField(QStringLiteral("parcod"), ftInteger)
        .SetDisplayFormat(QStringLiteral("00000000"));
    QCli = LeituraCliente(this, "QCli", "DsCli", "select * from cli where cliparcod = :0", DsCli);
    // Types 'C' and 'P' get a readable text; any other value is shown as stored.
    QCliR = LeituraCliente(this, "QCliR", "DsCliR",
                           "select clircod,case clirtipo when 'C' then 'C - Comercial' when 'P' "
                           "then 'P - Pessoal' else clirtipo end as clirtipo,clircontato,"
                           "clirfone,clircel,cliremail from clir where clircliparcod = :0 "
                           "order by clircod",
                           DsCliR);
    // The left join keeps a bank reference whose bank is not found in ban, with an empty name.
    QCliBan = LeituraCliente(this, "QCliBan", "DsCliBan",
                             "select clibanbancod,bandes,clibanag,clibancc,clibanfone,"
                             "clibancontato,clibanobs from cliban left join ban on "
                             "bancod=clibanbancod where clibancliparcod = :0 order by clibanid",
                             DsCliBan);

    TabSheetCliente = new TTabSheet(PageControl1);
    TabSheetCliente->SetName(QStringLiteral("TabSheetCliente"));
    TabSheetCliente->SetCaption(QStringLiteral("Cliente"));
    auto *v = new QVBoxLayout(TabSheetCliente);
    LabelCodCli = new TLabel(TabSheetCliente);
    LabelCodCli->SetName(QStringLiteral("LabelCodCli"));
    v->addWidget(LabelCodCli);
    PageControlCli = new TPageControl(TabSheetCliente);
    PageControlCli->SetName(QStringLiteral("PageControlCli"));
    v->addWidget(PageControlCli, 1);
    // The pages are created in the order of these calls, and PainelHistorico is added later, ahead
    // of the contents of "Dados da Carteira".
    auto pagina = [this](const char *nome, const char *legenda) {
        auto *p = new TTabSheet(PageControlCli);
        p->SetName(QString::fromLatin1(nome));
        p->SetCaption(QString::fromUtf8(legenda));
        return p;
    };
    TabSheetCadastro = pagina("TabSheetCadastro", "Cadastro");
    TabSheetEnderecos = pagina("TabSheetEnderecos", "Endereços");
    TabSheetReferencias = pagina("TabSheetReferencias", "Referências");
    TabSheetCarteira = pagina("TabSheetCarteira", "Dados da Carteira");

    {
        QWidget *p = TabSheetCadastro;
        QVBoxLayout *vc = nullptr;
        // The fields leave cells free beside the codes of the city (row 3), the line of business
        // (row 6) and the locality (row 7), where the descriptions below are placed.
        QGridLayout *g =
            CamposCliente(p, vc,
                          {{"DBEditCNPJCPF", "C.N.P.J./C.P.F.", DsPar, "parcnpjcpf", 0, 0},
                           {"DBEditParierg", "Insc. Estadual", DsPar, "parierg", 0, 1},
                           {"DBEditDNasc", "Dt. Nascimento", DsCli, "clidnasc", 0, 2},
                           {"DBEditPardes", "Razão Social / Nome", DsPar, "pardes", 1, 0},
                           {"DBEditParfan", "Fantasia", DsPar, "parfan", 1, 1},
                           {"DBEditContato", "Contato", DsCli, "clicontato", 1, 2},
                           {"DBEditParrua", "Rua / Fazenda", DsPar, "parrua", 2, 0},
                           {"DBEditParbai", "Bairro", DsPar, "parbai", 2, 1},
                           {"DBEditParcep", "C.E.P.", DsPar, "parcep", 2, 2},
                           {"DBEditParmun", "Cidade", DsPar, "parmuncod", 3, 0},
                           {"DBEditParfone", "Fone", DsPar, "parfone", 4, 0},
                           {"DBEditParfax", "Fax", DsPar, "parfax", 4, 1},
                           {"DBEditParcel", "Celular", DsPar, "parcel", 4, 2},
                           {"DBEditParemail", "e-mail", DsPar, "paremail", 5, 0},
                           {"DBEditRA", "Ramo de Atividade", DsCli, "cliracod", 6, 0},
                           {"DBEditLoc", "Localidade", DsCli, "cliloccod", 7, 0},
                           {"DBEditCabecas", "Qtde. de Animais", DsCli, "cli_cabecas_gado", 5, 2}});
        EditMunDes = Descricao(p, g, 3, 1, "EditMunDes");
        EditMunUF = Descricao(p, g, 3, 2, "EditMunUF");
        EditRADes = Descricao(p, g, 6, 1, "EditRADes");
        EditLocDes = Descricao(p, g, 7, 1, "EditLocDes");
        MemoCliObs = MemoCliente(p, vc, "MemoCliObs", "Observação");
        vc->addStretch(1);
    }
    {
        QWidget *p = TabSheetEnderecos;
        auto *ve = new QVBoxLayout(p);
        // Both address boxes come from one loop, since their columns differ just in the suffix:
        // "rua" with "Ent" gives the control DBEditruaEnt on the field cliruaent, and with "Cob"
        // DBEditruaCob on cliruacob. A renamed suffix would break the bindings.
        for (const char *tipo : {"Ent", "Cob"}) {
            const bool entrega = tipo[0] == 'E';
            auto *caixa = new TGroupBox(p);
            caixa->SetName(entrega ? QStringLiteral("GroupBoxEntrega")
                                   : QStringLiteral("GroupBoxCobranca"));
            caixa->SetCaption(entrega ? QStringLiteral("Entrega") : QStringLiteral("Cobrança"));
            auto *vg = new QVBoxLayout(caixa);
            auto *g = new QGridLayout;
            vg->addLayout(g);
            const QString t = QString::fromLatin1(tipo);
            const QString s = t.toLower();
            int coluna = 0;
            for (const auto &[campo, rotulo] :
                 std::initializer_list<std::pair<const char *, const char *>>{
                     {"rua", "Rua / Fazenda"}, {"bai", "Bairro"}, {"cep", "C.E.P."}}) {
                // The arrays are named variables because Campo() takes plain pointers, which stay
                // valid only while the arrays exist.
                const QByteArray nome = ("DBEdit" + QString::fromLatin1(campo) + t).toLatin1();
                const QByteArray f = ("cli" + QString::fromLatin1(campo) + s).toLatin1();
                Campo(caixa, g, 0, coluna++, nome.constData(), rotulo, DsCli, f.constData());
            }
            // The city is built apart from the loops because its field has another pattern,
            // climuncodent or climuncodcob, and needs the name and the state beside it.
            const QByteArray mun = ("DBEditMun" + t).toLatin1();
            const QByteArray fmun = ("climuncod" + s).toLatin1();
            Campo(caixa, g, 1, 0, mun.constData(), "Cidade", DsCli, fmun.constData());
            (entrega ? EditMunEntDes : EditMunCobDes) =
                Descricao(caixa, g, 1, 1, entrega ? "EditMunEntDes" : "EditMunCobDes");
            (entrega ? EditMunEntUF : EditMunCobUF) =
                Descricao(caixa, g, 1, 2, entrega ? "EditMunEntUF" : "EditMunCobUF");
            // The second row of fields starts again at the first column.
            coluna = 0;
            for (const auto &[campo, rotulo] :
                 std::initializer_list<std::pair<const char *, const char *>>{
                     {"fone", "Fone"}, {"fax", "Fax"}, {"cont", "Contato"}}) {
                const QByteArray nome = ("DBEdit" + QString::fromLatin1(campo) + t).toLatin1();
                const QByteArray f = ("cli" + QString::fromLatin1(campo) + s).toLatin1();
                Campo(caixa, g, 2, coluna++, nome.constData(), rotulo, DsCli, f.constData());
            }
            (entrega ? MemoRefEnt : MemoRefCob) =
                MemoCliente(caixa, vg, entrega ? "MemoRefEnt" : "MemoRefCob", "Referência");
            ve->addWidget(caixa);
        }
        ve->addStretch(1);
    }
    {
        QWidget *p = TabSheetReferencias;
        auto *vr = new QVBoxLayout(p);
        vr->addWidget(new TLabel(QStringLiteral("Referências Comerciais e Pessoais"), p));
        TDBGrid *refs = CriaGradeLeitura(p, QStringLiteral("DBGridCliR"), DsCliR);
        AdicionaColunas(*refs, {{"clirtipo", "Tipo"},
                                {"clircontato", "Contato"},
                                {"clirfone", "Fone"},
                                {"clircel", "Celular"},
                                {"cliremail", "e-mail"}});
        vr->addWidget(refs, 1);
        vr->addWidget(new TLabel(QStringLiteral("Referências Bancárias"), p));
        TDBGrid *bancos = CriaGradeLeitura(p, QStringLiteral("DBGridCliBan"), DsCliBan);
        AdicionaColunas(*bancos, {{"clibanbancod", "Banco"},
                                  {"bandes", "Nome"},
                                  {"clibanag", "Agência"},
                                  {"clibancc", "Conta"},
                                  {"clibanfone", "Fone"},
                                  {"clibancontato", "Contato"},
                                  {"clibanobs", "Obs."}});
        vr->addWidget(bancos, 1);
    }

    // Must exist before the next block, which takes the panel's GroupBoxLimite into the "Dados da
    // Carteira" page.
    PainelHistorico =
        new TPainelHistoricoCliente(TCondicoesHistoricoCliente(), PageControlCli, this);
    {
        QWidget *p = TabSheetCarteira;
        QVBoxLayout *vd = nullptr;
        QGridLayout *g =
            CamposCliente(p, vd,
                          {{"DBEditVend", "Vendedor", DsCli, "clircaparcod", 0, 0},
                           {"DBEditProm", "Promotor", DsCli, "clipromparcod", 1, 0},
                           {"DBEditLP", "Tabela de Preço", DsCli, "clilpcod", 2, 0},
                           {"DBEditGrupo", "Grupo", DsCli, "cli_cg_codigo", 3, 0},
                           {"DBEditArea", "Área de Venda", DsCli, "cli_av_codigo", 4, 0}});
        EditVendDes = Descricao(p, g, 0, 1, "EditVendDes");
        EditPromDes = Descricao(p, g, 1, 1, "EditPromDes");
        EditLPDes = Descricao(p, g, 2, 1, "EditLPDes");
        EditGrupoDes = Descricao(p, g, 3, 1, "EditGrupoDes");
        EditAreaDes = Descricao(p, g, 4, 1, "EditAreaDes");
        g->setColumnStretch(1, 1);
        // The credit limit lives here, not on the statement page.
        vd->addWidget(PainelHistorico->GroupBoxLimite);
        vd->addWidget(new TLabel(QStringLiteral("Benefício Fiscal"), p));
        ComboBen = new TComboBox(p);
        ComboBen->SetName(QStringLiteral("ComboBen"));
        ComboBen->SetStyle(csDropDownList);
        ComboBen->SetEnabled(false);
        // The list is filled once, here; MostraCliente just selects the client's entry in it.
        apoio::PreencheComboCodigo(
            ComboBen, QStringLiteral("select ben_id,ben_des from beneficios order by ben_id"), 4);
        vd->addWidget(ComboBen);
        vd->addStretch(1);
    }
}

// Fills the client page from the visit's client code. No visit or a null code becomes 0, and the
// queries are still reopened with it, so the page does not keep another client's data.
void TFrmManVisitasVisu::MostraCliente()
{
    const TField &campo = QVisita->FieldByName(QStringLiteral("visitas_cliparcod"));
    const int cliente = QVisita->IsEmpty() || campo.IsNull() ? 0 : campo.AsInteger();
    for (TQuery *q : {QPar, QCli, QCliR, QCliBan}) {
        q->Close();
        q->Params().Items(0).SetValue(cliente);
        q->Open();
    }
    // Done after the opening, because the field is taken from the row just read; without a row
    // there is nothing to format.
    if (!QPar->IsEmpty())
        AplicaMascaraCPFCNPJ(QPar->FieldByName(QStringLiteral("parcnpjcpf")));
    LabelCodCli->SetCaption(QPar->IsEmpty()
                                ? QString()
                                : QStringLiteral(" Código => ") +
                                      QPar->FieldByName(QStringLiteral("parcod")).DisplayText());
    // One statement brings the client's long texts. Without a client no query is made and memo()
    // returns empty strings.
    const Variant memos =
        cliente > 0 ? RetornaValorSQL(QStringLiteral("Select clirefent,clirefcob,clibloqobs,cliobs "
                                                     "from cli where cliparcod = :0"),
                                      cliente)
                    : Variant();
    auto memo = [&](int i) { return memos.IsArray() ? memos[i].AsString() : QString(); };
    MemoRefEnt->Lines().SetText(memo(0));
    MemoRefCob->Lines().SetText(memo(1));
    // cliobs is the fourth column of the statement above, hence index 3; clibloqobs sits at index
    // 2.
    MemoCliObs->Lines().SetText(memo(3));
    // The descriptions of the client's codes come from one statement, and its thirteen columns are
    // matched to the thirteen edits by position. The promoter and the price table come before the
    // seller, unlike on the page, so a new column needs its edit at the same place in the list.
    CarregaControlesSQL(
        QStringLiteral(
            "Select (Select mundes from mun where muncod=parmuncod),(Select munufsigla from mun "
            "where muncod=parmuncod),(select mundes from mun where muncod=climuncodent),(select "
            "munufsigla from mun where muncod=climuncodent),(select mundes from mun where "
            "muncod=climuncodcob),(select munufsigla from mun where muncod=climuncodcob),(select "
            "rades from ra where racod=cliracod),(select locdes from loc where loccod=cliloccod),"
            "(select p.pardes from par p where p.parcod=clipromparcod),(select lpdes from lp where "
            "lpcod=clilpcod),(select v.pardes from par v where v.parcod=clircaparcod),(select "
            "cg_descricao from cliente_grupo where cg_codigo=cli_cg_codigo),(select av_descricao "
            "from area_venda where av_codigo=cli_av_codigo) From par join cli on cliparcod = :0 "
            "and cliparcod=parcod"),
        cliente > 0 ? Variant(cliente) : Variant(QString()),
        {EditMunDes, EditMunUF, EditMunEntDes, EditMunEntUF, EditMunCobDes, EditMunCobUF, EditRADes,
         EditLocDes, EditPromDes, EditLPDes, EditVendDes, EditGrupoDes, EditAreaDes});
    // Without a client row the selection is cleared, so that the benefit of a client shown earlier
    // does not remain.
    if (QCli->IsEmpty())
        ComboBen->SetItemIndex(-1);
    else
        apoio::PosicionaCodigo(ComboBen,
                               QCli->FieldByName(QStringLiteral("clibeneficio")).AsInteger());
    // The history panel loads its own data and also receives 0 when the visit has no client.
    PainelHistorico->Carrega(cliente, Sessao.CodigoEmpresa);
}
