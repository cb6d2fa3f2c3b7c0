/*
 * Registers, edits and saves outgoing transport documents on one form, bound to the queries of the
 * data module dm_. The linked invoices sit in the form's own cached query, QueryNF, and the
 * instalments in the module's. Moving to a record reloads the controls that are not bound to a
 * field, the invoices and the operation settings kept in opnf_. Choosing an operation or a client
 * applies the taxation, and a change of value or invoices recomputes the ICMS. AtualizaEstado then
 * decides what may be edited. Gravar validates, posts the record and hands the module, the invoice
 * codes and the billing flag to GravaCTe.
 */
#include "transport/cte/FormCTe.h"
#include "transport/cte/FormCTeSefaz.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"
#include "transport/cte/DMCTe.h"
#include "transport/cte/FormCTeIncluirNF.h"
#include "transport/cte/NotasCTe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A guarded pointer: Qt sets it to null when the form is destroyed, so it can be tested instead of
// being left dangling.
QPointer<TFormCTe> FormCTe;

namespace {

// Creates an edit bound to one field. A width of 0 sets no maximum, so the layout may stretch it.
// A read-only edit is also greyed and loses its focus policy, so neither Tab nor a click enters
// it.
TDBEdit *CampoCTe(QWidget *pai, TDataSource *fonte, const QString &nome, const QString &campo,
                  int largura, bool somenteLeitura = false)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Locks or frees an existing edit while the form runs. Unlike the read-only option of CampoCTe it
// leaves the focus policy alone, so a locked field can still be entered and becomes typable again
// once freed.
void SomenteLeitura(TDBEdit *e, bool somenteLeitura)
{
    e->SetReadOnly(somenteLeitura);
    e->SetColor(somenteLeitura ? clBtnFace : clWindow);
}

TGroupBox *Grupo(QWidget *pai, const QString &nome, const QString &titulo)
{
    auto *g = new TGroupBox(pai);
    g->SetName(nome);
    g->SetCaption(titulo);
    return g;
}

// SQL text used both as the column shown and as the one searched, so the user's text is matched
// against what the list displays: description "FRETE" with status "AB" gives "FRETE - AB". In
// standard SQL a null in either part makes the whole text null, and such a row matches no search.
const QString DescricaoOperacao =
    QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");

} // namespace

QString TFormCTe::Banner()
{
    return QStringLiteral("CONHECIMENTO DE TRANSPORTE DE SAÍDA [v16.06.10.03]");
}

// The order of construction counts: the data module and queries come first, then the widgets bound
// to them, then the lookups and handlers that take those widgets, and last the initial state,
// which reads all of them.
TFormCTe::TFormCTe(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCTe"));
    SetCaption(QStringLiteral("Conhecimento de Transporte"));
    // Lets the form see a key before the focused control does, which FormKeyPress depends on.
    SetKeyPreview(true);
    resize(1000, 640);

    TConfiguracaoCadastro c;
    c.Titulo = Banner();
    c.PainelCodigo = pcBarra;
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcBuscar | bcAjuda | bcSair;
    MontaCadastro(*this, c);
    tbCTe = AdicionaBotao(ToolBar1, QStringLiteral("tbCTe"), QStringLiteral("CT-e"),
                          QStringLiteral("Envio, consulta, impressão e cancelamento do CT-e"), 8);
    tbNovo->OnClick = {this, &TFormCTe::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCTe::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCTe::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormCTe::tbBuscarClick};
    tbCTe->OnClick = {this, &TFormCTe::tbCTeClick};

    // Also guarantees that dm_ exists, since the lines below use it directly.
    TDataSource *fonte = ObtemDataSource();
    // Values in reais with thousands and cents.
    const QString moeda = QStringLiteral("#,##0.00");
    for (const char *campo :
         {"ctevl", "ctebcicms", "ctevlicms", "ctevlmerc", "ctealiqicms", "ctepercredbcicms"})
        dm_->QCTe->AddField(QString::fromLatin1(campo), ftFloat).SetDisplayFormat(moeda);
    dm_->QCTePlpg->AddField(QStringLiteral("cteplpgv"), ftFloat).SetDisplayFormat(moeda);
    // The payment fields live on the conditions tab (page 1): a refusal of theirs shows it.
    dm_->QCTe->AddField(QStringLiteral("ctetccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cobrança"))
        .SetTag(1);
    dm_->QCTe->AddField(QStringLiteral("cteplpgcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Plano de Pagamento"))
        .SetTag(1);
    // Code 0 is what an unsaved CT-e carries, so the query becomes active without choosing a
    // stored record. A query that is already open keeps its position.
    if (!dm_->QCTe->Active())
        dm_->Abrir(0);
    // The module reopens these two when the CT-e scrolls, but that may not have happened yet. The
    // instalment grid and the panel built below need an active query, so whichever is still closed
    // is opened on 0.
    for (TQuery *q : {dm_->QCTeXML, dm_->QCTePlpg})
        if (!q->Active()) {
            q->Params()[0].SetAsInteger(0);
            q->Open();
        }
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The test nfctecod > 0 looks redundant beside nfctecod = :0 but matters when the parameter is
    // 0: it keeps out invoices stored with link 0, so AbreNotas(0) gives an empty list. The left
    // join on nfe keeps an invoice that has no electronic record, with protocol and key blank.
    QueryNF->SQL().SetText(QStringLiteral(
        "select nfcod, nf.nfnum, nf.nfserie, nfdtemi, nf.nfparcod, pardes, nf.nfempparcod, nfvl, "
        "nfe_infprot_nprot, nfechave from nf join par on parcod = nf.nfparcod join opnf on "
        "opnfcod = nfopnfcod and opnfnat = 'S' left join nfe on nfenfcod = nfcod where "
        "nftipoemissao = 'P' and nfctecod = :0 and nfctecod > 0 order by nf.nfnum, nfcod"));
    // Lines added or removed on the form stay in this query's cache, so double-clicking an invoice
    // takes it off the list without deleting it from nf. Saving passes on the codes found here,
    // through NotasListadas.
    QueryNF->SetCachedUpdates(true);
    QueryNF->AddField(QStringLiteral("nfvl"), ftFloat).SetDisplayFormat(moeda);
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QueryNF);
    AbreNotas(0);

    QWidget *cliente = Cliente();
    auto *v = new QVBoxLayout(cliente);
    PageControl1 = new TPageControl(cliente);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabCadastro->SetName(QStringLiteral("TabCadastro"));
    TabPagamento = PageControl1->AddPage(QStringLiteral("Condições de Pagamento"));
    TabPagamento->SetName(QStringLiteral("TabPagamento"));
    TabInfo = PageControl1->AddPage(QStringLiteral("Informações CT-e"));
    TabInfo->SetName(QStringLiteral("TabInfo"));

    // "Cadastro": the CT-e, its invoices, its values.
    auto *vc = new QVBoxLayout(TabCadastro);
    TGroupBox *gCTe = Grupo(TabCadastro, QStringLiteral("GroupCTe"),
                            QStringLiteral("Conhecimento de Transporte"));
    auto *g = new QGridLayout(gCTe);
    auto rotulo = [](const QString &texto, QWidget *pai) { return new TLabel(texto, pai); };
    DBEditNum =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditNum"), QStringLiteral("ctenum"), 90, true);
    DBEditSerie =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditSerie"), QStringLiteral("cteserie"), 50, true);
    DBEditEmi = CampoCTe(gCTe, fonte, QStringLiteral("DBEditEmi"), QStringLiteral("ctedtemi"), 100);
    DBEditDtSai =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditDtSai"), QStringLiteral("ctedtsai"), 100);
    // Not bound to a field, like cbRespSeguro and MemoObs: a record change or a new CT-e fills the
    // three, and Gravar copies them into the record. A new control of this kind needs the same
    // three places.
    DTPHoraSaida = new TDateTimePicker(gCTe);
    DTPHoraSaida->SetName(QStringLiteral("DTPHoraSaida"));
    DTPHoraSaida->SetKind(dtkTime);
    DTPHoraSaida->SetFormat(QStringLiteral("HH:mm"));
    DTPHoraSaida->setMaximumWidth(80);
    DBEditSta =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditSta"), QStringLiteral("ctesta"), 40, true);
    auto *h1 = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{rotulo(QStringLiteral("Número"), gCTe), DBEditNum,
                                          rotulo(QStringLiteral("Série"), gCTe), DBEditSerie,
                                          rotulo(QStringLiteral("Emissão"), gCTe), DBEditEmi,
                                          rotulo(QStringLiteral("Dt.Saída"), gCTe), DBEditDtSai,
                                          rotulo(QStringLiteral("Hora Saída"), gCTe), DTPHoraSaida,
                                          rotulo(QStringLiteral("Sta."), gCTe), DBEditSta})
        h1->addWidget(w);
    h1->addStretch(1);
    g->addLayout(h1, 0, 0, 1, 2);
    int linha = 1;
    auto linhaCodigo = [&](const QString &texto, QWidget *codigo, QWidget *botao,
                           QList<QWidget *> descricoes) {
        g->addWidget(rotulo(texto, gCTe), linha, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(codigo);
        h->addWidget(botao);
        // A widget without a maximum width has Qt's default of 16777215 and takes the spare room;
        // one capped below 1000, such as the 170 of cbRespSeguro, keeps its size.
        for (QWidget *d : descricoes)
            h->addWidget(d, d->maximumWidth() < 1000 ? 0 : 1);
        g->addLayout(h, linha++, 1);
    };
    DBEditCli =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditCli"), QStringLiteral("ctedestparcod"), 90);
    bbCli = BotaoEstoque(gCTe, QStringLiteral("bbCli"));
    EditCliDes = EditEstoque(gCTe, QStringLiteral("EditCliDes"), 0, true);
    linhaCodigo(QStringLiteral("Cliente"), DBEditCli, bbCli, {EditCliDes});
    DBEditOpnf =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditOpnf"), QStringLiteral("cteopnfcod"), 90);
    bbOpnf = BotaoEstoque(gCTe, QStringLiteral("bbOpnf"));
    EditOpnfDes = EditEstoque(gCTe, QStringLiteral("EditOpnfDes"), 0, true);
    EditOpnfSta = EditEstoque(gCTe, QStringLiteral("EditOpnfSta"), 40, true);
    linhaCodigo(QStringLiteral("Operação"), DBEditOpnf, bbOpnf, {EditOpnfDes, EditOpnfSta});
    DBEditSeg =
        CampoCTe(gCTe, fonte, QStringLiteral("DBEditSeg"), QStringLiteral("ctesegparcod"), 90);
    bbSeg = BotaoEstoque(gCTe, QStringLiteral("bbSeg"));
    EditSegDes = EditEstoque(gCTe, QStringLiteral("EditSegDes"), 0, true);
    cbRespSeguro = new TComboBox(gCTe);
    cbRespSeguro->SetName(QStringLiteral("cbRespSeguro"));
    cbRespSeguro->SetStyle(csDropDownList);
    // The position in this list is the value stored in cterespseguro, so "Emitente" is saved as 4.
    // Reordering or inserting items would change the meaning of stored records, and the range
    // check on loading expects six items.
    for (const char *item :
         {"Remetente", "Expedidor", "Recebedor", "Destinatario", "Emitente", "Tomador do Servico"})
        cbRespSeguro->Items().Add(QString::fromLatin1(item));
    cbRespSeguro->SetItemIndex(0);
    auto *lResp = rotulo(QStringLiteral("Responsável Seguro"), gCTe);
    lResp->setMaximumWidth(140);
    cbRespSeguro->setMaximumWidth(170);
    linhaCodigo(QStringLiteral("Seguradora"), DBEditSeg, bbSeg, {EditSegDes, lResp, cbRespSeguro});
    g->addWidget(rotulo(QStringLiteral("Observação"), gCTe), linha, 0);
    MemoObs = new TMemo(gCTe);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(44);
    g->addWidget(MemoObs, linha++, 1);
    g->setColumnStretch(1, 1);
    vc->addWidget(gCTe);

    GroupNotas = Grupo(TabCadastro, QStringLiteral("GroupNotas"), QStringLiteral("Notas Fiscais"));
    auto *vn = new QVBoxLayout(GroupNotas);
    DBGridNF = new TDBGrid(GroupNotas);
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetDataSource(DsNF);
    // Rows are not typed here: they enter through the invoice picker and leave by double-click,
    // which keeps the goods total in step with the list.
    DBGridNF->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"nfcod", "Código"},
             {"nfnum", "Número"},
             {"nfserie", "Série"},
             {"nfparcod", "Parceiro"},
             {"pardes", "Nome"},
             {"nfdtemi", "Emissão"},
             {"nfvl", "Valor"},
             {"nfe_infprot_nprot", "Protocolo"},
             {"nfechave", "Chave"}})
        AdicionaColuna(DBGridNF, campo, QString::fromUtf8(titulo));
    vn->addWidget(DBGridNF, 1);
    bbIncluirNotas = BotaoEstoque(GroupNotas, QStringLiteral("bbIncluirNotas"),
                                  QStringLiteral("Adicionar Notas"));
    bbIncluirNotas->setMinimumWidth(130);
    auto *hn = new QHBoxLayout;
    hn->addWidget(bbIncluirNotas);
    hn->addStretch(1);
    vn->addLayout(hn);
    vc->addWidget(GroupNotas, 1);

    TGroupBox *gValores =
        Grupo(TabCadastro, QStringLiteral("GroupValores"), QStringLiteral("Valores/Tributação"));
    auto *gv = new QGridLayout(gValores);
    int k = 0;
    // Each tuple carries the address of a member pointer, so one loop creates the edit and stores
    // it in its member. Since k is 0 just for ctevl, the service value is editable and the other
    // seven start read-only; the order of the entries therefore matters. After the loop k is 8,
    // the empty column that takes the spare width.
    for (const auto &[membro, nome, campo, titulo] :
         std::initializer_list<std::tuple<TDBEdit **, const char *, const char *, const char *>>{
             {&DBEditVl, "DBEditVl", "ctevl", "Valor Serviço"},
             {&DBEditBC, "DBEditBC", "ctebcicms", "Base ICMS"},
             {&DBEditPercRed, "DBEditPercRed", "ctepercredbcicms", "% Red. Base"},
             {&DBEditAliq, "DBEditAliq", "ctealiqicms", "Aliq. ICMS"},
             {&DBEditVlICMS, "DBEditVlICMS", "ctevlicms", "Valor ICMS"},
             {&DBEditCST, "DBEditCST", "ctecstcod", "CST"},
             {&DBEditCFOP, "DBEditCFOP", "ctecfopcod", "CFOP"},
             {&DBEditVlMerc, "DBEditVlMerc", "ctevlmerc", "Valor Mercadorias"}}) {
        *membro = CampoCTe(gValores, fonte, QString::fromLatin1(nome), QString::fromLatin1(campo),
                           110, k > 0);
        gv->addWidget(rotulo(QString::fromUtf8(titulo), gValores), 0, k);
        gv->addWidget(*membro, 1, k++);
    }
    gv->setColumnStretch(k, 1);
    vc->addWidget(gValores);

    // "Condições de Pagamento".
    auto *vp = new QVBoxLayout(TabPagamento);
    DBGridParcelas = new TDBGrid(TabPagamento);
    DBGridParcelas->SetName(QStringLiteral("DBGridParcelas"));
    DBGridParcelas->SetDataSource(dm_->DsCTePlpg);
    DBGridParcelas->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"cteplpgparc", "Parc."},
             {"cteplpgtccod", "Cobr."},
             {"tcdes", "Descrição"},
             {"cteplpgv", "Valor"},
             {"cteplpgdtvenc", "Vencimento"}})
        AdicionaColuna(DBGridParcelas, campo, QString::fromUtf8(titulo));
    vp->addWidget(DBGridParcelas, 1);
    auto *hp = new QHBoxLayout;
    GroupAutomatico = Grupo(TabPagamento, QStringLiteral("GroupAutomatico"),
                            QStringLiteral("Lançamento Automático"));
    auto *ga = new QGridLayout(GroupAutomatico);
    DBEditPlpg = CampoCTe(GroupAutomatico, fonte, QStringLiteral("DBEditPlpg"),
                          QStringLiteral("cteplpgcod"), 70);
    bbPlpg = BotaoEstoque(GroupAutomatico, QStringLiteral("bbPlpg"));
    EditPlpgDes = EditEstoque(GroupAutomatico, QStringLiteral("EditPlpgDes"), 0, true);
    DBEditTc = CampoCTe(GroupAutomatico, fonte, QStringLiteral("DBEditTc"),
                        QStringLiteral("ctetccod"), 70);
    bbTc = BotaoEstoque(GroupAutomatico, QStringLiteral("bbTc"));
    EditTcDes = EditEstoque(GroupAutomatico, QStringLiteral("EditTcDes"), 0, true);
    ga->addWidget(rotulo(QStringLiteral("Plano Pag."), GroupAutomatico), 0, 0);
    ga->addWidget(DBEditPlpg, 0, 1);
    ga->addWidget(bbPlpg, 0, 2);
    ga->addWidget(EditPlpgDes, 0, 3);
    ga->addWidget(rotulo(QStringLiteral("Cobrança"), GroupAutomatico), 1, 0);
    ga->addWidget(DBEditTc, 1, 1);
    ga->addWidget(bbTc, 1, 2);
    ga->addWidget(EditTcDes, 1, 3);
    ga->setColumnStretch(3, 1);
    hp->addWidget(GroupAutomatico, 1);
    LabelOu = rotulo(QStringLiteral("Ou"), TabPagamento);
    LabelOu->setObjectName(QStringLiteral("LabelOu"));
    hp->addWidget(LabelOu);
    GroupManual =
        Grupo(TabPagamento, QStringLiteral("GroupManual"), QStringLiteral("Lancamento Manual"));
    auto *gm = new QGridLayout(GroupManual);
    EditParc = EditEstoque(GroupManual, QStringLiteral("EditParc"), 50, false);
    EditParcTc = EditEstoque(GroupManual, QStringLiteral("EditParcTc"), 60, false);
    bbParcTc = BotaoEstoque(GroupManual, QStringLiteral("bbParcTc"));
    EditParcTcDes = EditEstoque(GroupManual, QStringLiteral("EditParcTcDes"), 0, true);
    EditParcVl = EditEstoque(GroupManual, QStringLiteral("EditParcVl"), 100, false);
    EditParcVenc = new TMaskEdit(GroupManual);
    EditParcVenc->SetName(QStringLiteral("EditParcVenc"));
    // The 1 keeps the slashes in the text that is read back, and the underscore marks a position
    // still to be typed.
    EditParcVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    EditParcVenc->setMaximumWidth(100);
    gm->addWidget(rotulo(QStringLiteral("Parcela"), GroupManual), 0, 0);
    gm->addWidget(rotulo(QStringLiteral("Tipo de Cobrança"), GroupManual), 0, 1, 1, 3);
    gm->addWidget(rotulo(QStringLiteral("Valor"), GroupManual), 0, 4);
    gm->addWidget(rotulo(QStringLiteral("Vencimento"), GroupManual), 0, 5);
    gm->addWidget(EditParc, 1, 0);
    gm->addWidget(EditParcTc, 1, 1);
    gm->addWidget(bbParcTc, 1, 2);
    gm->addWidget(EditParcTcDes, 1, 3);
    gm->addWidget(EditParcVl, 1, 4);
    gm->addWidget(EditParcVenc, 1, 5);
    gm->setColumnStretch(3, 1);
    hp->addWidget(GroupManual, 2);
    vp->addLayout(hp);

    // "Informações CT-e": the tax authority's answers, read only.
    auto *gi = new QGridLayout(TabInfo);
    int li = 0;
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"ctexmlchave", "Chave", 400},
             {"ctexml_infprot_nprot", "Nº Protocolo", 200},
             {"ctexml_infprot_dhrecbto", "Dt. Recebimento", 200},
             {"ctexml_infprot_msg", "Mensagem", 0},
             {"ctexml_infprot_tpamb", "Tipo Ambiente", 60},
             {"ctexml_infprot_veraplic", "Versão Aplic.", 200},
             {"ctexml_infprot_digval", "Dig. Value", 360},
             {"ctexml_infprot_cstat", "Cod. Status", 60}}) {
        gi->addWidget(rotulo(QString::fromUtf8(titulo), TabInfo), li, 0);
        TDBEdit *e =
            CampoCTe(TabInfo, dm_->DsCTeXML, QStringLiteral("DBEdit_") + QString::fromLatin1(campo),
                     QString::fromLatin1(campo), largura, true);
        // Minimum and maximum are then equal, so ctexmlchave stays at 400 wide. The message has
        // width 0: it gets neither limit nor alignment and fills the column.
        if (largura > 0)
            e->setMinimumWidth(largura);
        gi->addWidget(e, li++, 1, largura > 0 ? Qt::AlignLeft : Qt::Alignment());
    }
    gi->setColumnStretch(1, 1);
    // li is now one past the last field; stretching that empty row keeps the fields at the top of
    // the tab.
    gi->setRowStretch(li, 1);

    // Lookups and handlers.
    auto sql = [this](QObject *s, int tipo, QString &texto) { SQLLookupCTe(s, tipo, texto); };
    // Each lookup joins a code edit, the edits that show its description and its search button.
    // Either the edit or the button can arrive as the control in SQLLookupCTe, which is why that
    // method tests for both. The click handlers find the lookup again as a child of its code edit.
    TCriadorLookup::Create(DBEditOpnf, {EditOpnfDes, EditOpnfSta}, bbOpnf, sql);
    TCriadorLookup::Create(DBEditCli, {EditCliDes}, bbCli, sql);
    TCriadorLookup::Create(DBEditSeg, {EditSegDes}, bbSeg, sql);
    TCriadorLookup::Create(DBEditPlpg, {EditPlpgDes}, bbPlpg, sql);
    TCriadorLookup::Create(DBEditTc, {EditTcDes}, bbTc, sql);
    TCriadorLookup::Create(EditParcTc, {EditParcTcDes}, bbParcTc, sql);
    // Assigned after the lookups are created, so these handlers are the ones in place whatever
    // Create put on the buttons. They run the lookup themselves and then act on the choice; bbSeg,
    // bbTc and bbParcTc need no further step and get no handler here.
    bbOpnf->OnClick = {this, &TFormCTe::bbOpnfClick};
    bbCli->OnClick = {this, &TFormCTe::bbCliClick};
    bbPlpg->OnClick = {this, &TFormCTe::bbPlpgClick};
    bbIncluirNotas->OnClick = {this, &TFormCTe::bbIncluirNotasClick};
    DBGridNF->OnDblClick = {this, &TFormCTe::DBGridNFDblClick};
    DBGridParcelas->OnDblClick = {this, &TFormCTe::DBGridParcelasDblClick};
    DBEditVl->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                FiltraTeclaDecimal(key, DBEditVl->Text(), false, false);
                            }};
    // The ICMS follows the service value as soon as the field is left. This also fires while
    // merely browsing, where CalcularICMS does nothing.
    DBEditVl->OnExit = {this, [this](QObject *) { CalcularICMS(); }};
    EditParcVl->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                  FiltraTeclaDecimal(key, EditParcVl->Text(), false, false);
                              }};

    TDataSet *parcelas = dm_->QCTePlpg;
    // Ties each instalment field to the edit it is typed in. The code and its description are two
    // separate entries, since tcdes is shown in an edit of its own.
    PainelParcelas = new TPainelGRID(DBGridParcelas);
    PainelParcelas->AdicionarCampo(parcelas->FieldByName(QStringLiteral("cteplpgparc")), EditParc,
                                   false, 0);
    PainelParcelas->AdicionarCampo(parcelas->FieldByName(QStringLiteral("cteplpgtccod")),
                                   EditParcTc, false, 1);
    PainelParcelas->AdicionarCampo(parcelas->FieldByName(QStringLiteral("tcdes")), EditParcTcDes,
                                   false, 1);
    PainelParcelas->AdicionarCampo(parcelas->FieldByName(QStringLiteral("cteplpgv")), EditParcVl,
                                   false, 1);
    PainelParcelas->AdicionarCampo(parcelas->FieldByName(QStringLiteral("cteplpgdtvenc")),
                                   EditParcVenc, false, 2);

    // Connected only now because both callbacks reach widgets from all over the form. Nothing that
    // happened to the datasets earlier in the constructor came through them, hence the explicit
    // calls that finish it.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &) { EstadoCRUD1aoMudarDeRegistro(); };
    PageControl1->SetActivePage(TabCadastro);
    MostraPagamento();
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormCTe::~TFormCTe() = default;

// Creates the data module on the first call, whoever makes it, and returns the same source
// afterwards. The module is a child of the form and is deleted with it.
TDataSource *TFormCTe::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMCTe(this);
    return dm_->DsCTe;
}

void TFormCTe::FormKeyPress(QObject *sender, QChar &key)
{
    // The due date takes its own keys: Enter there confirms the instalment.
    if (ActiveControl() == EditParcVenc)
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// Gives the query for one lookup control. With tipo 1 it fetches the description for an exact
// code, its columns in the order of the description edits; otherwise it lists candidates, with the
// code as first column and :0 as a like pattern. A control it does not know leaves sql empty.
// Gravar passes this same method on to check a typed code.
void TFormCTe::SQLLookupCTe(QObject *controle, int tipo, QString &sql) const
{
    sql.clear();
    // The company is the session's number, never typed text.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    if (controle == DBEditOpnf || controle == bbOpnf) {
        // Shared by both forms of the query, so a typed code is held to the same limits as the
        // list: linked to the session's company through eol, group 'CT', outgoing, and active. A
        // null opnfsit counts as active.
        const QString base =
            QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = ") +
            empresa +
            QStringLiteral(" where opnftopnfcod = 'CT' and coalesce(opnfsit, 'A') = 'A' and "
                           "opnfnat = 'S' ");
        sql = tipo == 1 ? QStringLiteral("select ") + DescricaoOperacao +
                              QStringLiteral(" as \"Descrição\", opnfsta as \"Status\"") + base +
                              QStringLiteral("and opnfcod = :0")
                        : QStringLiteral("select opnfcod as \"Codigo\", ") + DescricaoOperacao +
                              QStringLiteral(" as \"Descrição\", opnfsta as \"Status\"") + base +
                              QStringLiteral("and ") + DescricaoOperacao +
                              QStringLiteral(" like :0 order by 2");
    } else if (controle == DBEditCli || controle == bbCli) {
        // Limits the choice to partners that are also in cli and are active, a null situation
        // counting as active. The search goes by code, cast to text because like needs it: the
        // pattern "12%" finds 12, 120 and 1234, listed by name.
        const QString base = QStringLiteral(" from par join cli on cliparcod = parcod where "
                                            "coalesce(parsit, 'A') = 'A' ");
        sql = tipo == 1 ? QStringLiteral("select pardes as \"Razao\", parfan as \"Fantasia\"") +
                              base + QStringLiteral("and parcod = :0")
                        : QStringLiteral("select parcod as \"Codigo\", pardes as \"Razao\", "
                                         "parfan as \"Fantasia\"") +
                              base +
                              QStringLiteral("and cast(parcod as varchar(254)) like :0 order by "
                                             "pardes");
    } else if (controle == DBEditSeg || controle == bbSeg) {
        sql = tipo == 1
                  ? QStringLiteral("select pardes as \"Descricao\" from par where parcod = :0")
                  : QStringLiteral("select parcod as \"Codigo\", pardes as \"Descricao\" "
                                   "from par where pardes like :0 order by pardes");
    } else if (controle == DBEditPlpg || controle == bbPlpg) {
        sql = tipo == 1 ? QStringLiteral("select plpgdes as \"Descricao\", plpgcondicao as "
                                         "\"Condicao\" from plpg where plpgcod = :0")
                        : QStringLiteral("select plpgcod as \"Codigo\", plpgdes as "
                                         "\"Descricao\", plpgcondicao as \"Condicao\" from plpg "
                                         "where plpgdes like :0 order by plpgdes");
    } else if (controle == DBEditTc || controle == bbTc || controle == EditParcTc ||
               controle == bbParcTc) {
        // Serves the billing type of the whole CT-e as well as that of a single instalment typed
        // by hand.
        sql = tipo == 1 ? QStringLiteral("select tcdes as \"Descricao\" from tc where tccod = :0")
                        : QStringLiteral("select tccod as \"Codigo\", tcdes as \"Descricao\" from "
                                         "tc where tcdes like :0 order by tcdes");
    }
}

bool TFormCTe::EditandoCTe() const
{
    return dm_->QCTe->EmEdicao();
}

// A CT-e may be altered while it is in status "AA" and has not been sent. The status is trimmed so
// that a padded value still compares equal, and the emptiness test comes first so that no field is
// read without a record.
bool TFormCTe::CTeAlteravel() const
{
    TQuery *cte = dm_->QCTe;
    return cte->Active() && !cte->IsEmpty() &&
           cte->FieldByName(QStringLiteral("ctesta")).AsString().trimmed() == QLatin1String("AA") &&
           !dm_->FoiEnviado();
}

// Lets the base class decide first and then only narrows its decision: Alterar can be switched off
// here but not on. The null test covers a call made before the CT-e button or the data module
// exists.
void TFormCTe::AtualizaBotoes(TEstadoTela estado)
{
    TFormCRUDDataSet::AtualizaBotoes(estado);
    if (!tbCTe || !dm_)
        return;
    TQuery *cte = dm_->QCTe;
    // An unsaved CT-e still has code 0, so the CT-e dialog, which works from a stored code, stays
    // out of reach until the record is saved and at rest.
    const bool salvo = estado == tetConsulta && cte->Active() && !cte->IsEmpty() &&
                       cte->FieldByName(QStringLiteral("ctecod")).AsInteger() > 0;
    tbCTe->SetEnabled(salvo);
    if (tbAlterar->Enabled() && !(salvo && CTeAlteravel()))
        tbAlterar->SetEnabled(false);
}

void TFormCTe::EstadoCRUD1aoMudarDeEstado(TEstadoTela)
{
    AtualizaEstado();
}

// The one place that sets what can be edited, recomputed from the datasets on each call. Call it
// after anything that changes the edit state, the CT-e status or the invoice list. Being in edit
// frees the departure time, the invoice button and the service value; the other controls need a
// further condition.
void TFormCTe::AtualizaEstado()
{
    if (!dm_ || !bbIncluirNotas)
        return;
    const bool editando = EditandoCTe();
    DTPHoraSaida->setEnabled(editando);
    bbIncluirNotas->setEnabled(editando);
    // The operation stays while invoices are listed; the client and the insurer with it.
    const bool livre = editando && QueryNF->IsEmpty();
    // Adding the first invoice locks these, and removing the last one frees them again, because
    // the invoices were picked for the operation and client chosen at the time.
    for (TSpeedButton *b : {bbOpnf, bbCli, bbSeg})
        b->setEnabled(livre);
    for (TDBEdit *e : {DBEditOpnf, DBEditCli, DBEditSeg})
        SomenteLeitura(e, !livre);
    MemoObs->SetReadOnly(!livre);
    // The payment controls also require status "AA", the status a new CT-e starts with. The field
    // is read after the edit test, so there is a current record.
    const bool aberto =
        editando && dm_->QCTe->FieldByName(QStringLiteral("ctesta")).AsString().trimmed() ==
                        QLatin1String("AA");
    for (QWidget *w : std::initializer_list<QWidget *>{EditParc, EditParcTc, EditParcVl,
                                                       EditParcVenc, bbPlpg, bbTc, bbParcTc})
        w->setEnabled(aberto);
    for (TDBEdit *e : {DBEditPlpg, DBEditTc})
        SomenteLeitura(e, !aberto);
    SomenteLeitura(DBEditVl, !editando);
    // The screen state is worked out from the dataset instead of being kept apart. The buttons are
    // refreshed directly because this method is itself what aoMudarDeEstado runs.
    AtualizaBotoes(Editando() ? (dm_->QCTe->State() == dsInsert ? tetInsercao : tetAlteracao)
                              : tetConsulta);
}

// Shows the payment tab only for an operation that generates accounts. It depends on opnf_ alone,
// so it has to follow each CarregaOpnf or the tab keeps reflecting the previous operation.
void TFormCTe::MostraPagamento()
{
    TabPagamento->SetTabVisible(opnf_.GeraConta);
    GroupAutomatico->setVisible(opnf_.GeraConta);
    LabelOu->setVisible(opnf_.GeraConta);
}

// Reloads the invoices of one CT-e; 0 gives an empty list. Closing the query drops lines added or
// removed but not saved, so this must not run in the middle of an edit whose list is still wanted.
void TFormCTe::AbreNotas(int ctecod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(ctecod);
    QueryNF->Open();
}

// Returns the codes as listed now, unsaved additions included. Walking the query leaves its cursor
// past the last row despite the const, so read whatever you need from the current row before
// calling this.
QList<int> TFormCTe::NotasListadas() const
{
    QList<int> notas;
    for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next())
        notas << QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    return notas;
}

// Brings everything that is not bound to a field in line with the current CT-e. Without a record
// the code is 0 and each part falls back to blank, midnight or the first item.
void TFormCTe::EstadoCRUD1aoMudarDeRegistro()
{
    TQuery *cte = dm_->QCTe;
    const bool tem = cte->Active() && !cte->IsEmpty();
    const int ctecod = tem ? cte->FieldByName(QStringLiteral("ctecod")).AsInteger() : 0;
    // The columns fill the controls by position, so the select list and the list of edits must
    // keep the same order. The par table is joined twice, as client and as insurer, and the left
    // joins let a CT-e without insurer, billing type or plan still show its other descriptions.
    CarregaControlesSQL(
        QStringLiteral("select opnfdes, opnfsta, dest.pardes, tcdes, plpgdes, seg.pardes from "
                       "cte join opnf on opnfcod = cteopnfcod left join par dest on dest.parcod "
                       "= ctedestparcod left join par seg on seg.parcod = ctesegparcod left join "
                       "tc on tccod = ctetccod left join plpg on plpgcod = cteplpgcod where "
                       "ctecod = :0"),
        Variant(ctecod),
        {EditOpnfDes, EditOpnfSta, EditCliDes, EditTcDes, EditPlpgDes, EditSegDes});
    // A missing departure time shows as 00:00, since the picker needs some time to display.
    const Variant hora = tem ? cte->FieldByName(QStringLiteral("ctehrsai")).Value() : Variant();
    DTPHoraSaida->SetTime(hora.IsNull() || hora.IsEmpty() ? QTime(0, 0) : hora.AsTime());
    MemoObs->Lines().SetText(tem ? cte->FieldByName(QStringLiteral("cteobs")).AsString()
                                 : QString());
    const int resp = tem ? cte->FieldByName(QStringLiteral("cterespseguro")).AsInteger() : 0;
    // A stored value outside 0 to 5, say 6, selects the first item instead of an index the list
    // does not have.
    cbRespSeguro->SetItemIndex(resp >= 0 && resp < 6 ? resp : 0);
    // The invoices and opnf_ are loaded before the last two calls because those read them: the tab
    // follows opnf_.GeraConta, and the locks follow whether QueryNF is empty.
    AbreNotas(ctecod);
    CarregaOpnf(tem ? cte->FieldByName(QStringLiteral("cteopnfcod")).AsInteger() : 0, opnf_);
    MostraPagamento();
    AtualizaEstado();
}

void TFormCTe::tbNovoClick(QObject *)
{
    PageControl1->SetActivePage(TabCadastro);
    Controle()->Incluir();
    TQuery *cte = dm_->QCTe;
    // If no insertion was started, the method stops here, so the record on screen is not touched
    // and no control is cleared.
    if (!cte->EmEdicao())
        return;
    cte->FieldByName(QStringLiteral("cteempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    cbRespSeguro->SetItemIndex(0);
    MemoObs->Clear();
    // Takes the hour the module put in the new record, which keeps the picker and the field in
    // agreement from the start.
    DTPHoraSaida->SetTime(cte->FieldByName(QStringLiteral("ctehrsai")).Value().AsTime());
    for (TEdit *e : {EditOpnfDes, EditOpnfSta, EditCliDes, EditSegDes, EditTcDes, EditPlpgDes})
        e->Clear();
    // The invoices of the CT-e shown before must go: left in the list, they would lock the client
    // and operation and be saved with the new CT-e. Loading operation 0 resets the payment tab in
    // the same way.
    AbreNotas(0);
    CarregaOpnf(0, opnf_);
    MostraPagamento();
    AtualizaEstado();
    // Focusing a control that is not visible raises an error in this kind of UI library, hence the
    // test, repeated wherever a handler moves the focus.
    if (DBEditCli->isVisible())
        DBEditCli->SetFocus();
}

void TFormCTe::tbAlterarClick(QObject *)
{
    // Asked again here, so the rule holds even if the click arrives while the button state is out
    // of date.
    if (!CTeAlteravel())
        return;
    Controle()->Alterar();
    AtualizaEstado();
}

// Searches the session company's CT-es by code as text, so "1%" lists 1, 10 and 100. Rows with
// status 'EX' are left out, and so are those with a null status, because the comparison is not
// true for null.
void TFormCTe::tbBuscarClick(QObject *)
{
    const QString sql =
        QStringLiteral("select ctecod, ctenum, cteserie, ctesta, ctevl, cteopnfcod as "
                       "\"Codigo_operacao\", opnfdes as \"Descricao_Operacao\" from cte left join "
                       "opnf on opnfcod = cteopnfcod where ctesta <> 'EX' and cteempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" and cast(ctecod as varchar(254)) like :0 order by ctecod");
    if (PesquisaRegistro(sql, dm_->DsCTe, nullptr, true))
        PageControl1->SetActivePage(TabCadastro);
}

void TFormCTe::tbCTeClick(QObject *)
{
    TQuery *cte = dm_->QCTe;
    if (!cte->Active() || cte->IsEmpty())
        return;
    const int ctecod = cte->FieldByName(QStringLiteral("ctecod")).AsInteger();
    AbreDialogoCTe(ctecod);
    // The dialog may have numbered, sent or cancelled it.
    dm_->Abrir(ctecod);
    // The status may no longer be "AA" once the dialog closes, in which case Alterar has to go
    // off.
    AtualizaEstado();
}

// Needs nothing but a code, so it can be called without this form. The code is set before the
// dialog is shown, and the dialog lives on the stack, gone when the modal loop ends.
void AbreDialogoCTe(int ctecod)
{
    TFormCTeSefaz dialogo;
    dialogo.CodigoCTe = ctecod;
    dialogo.ShowModal();
}

// The client comes first because the taxation depends on the client's state. Without one the
// operation is cleared together with its descriptions, so that no operation remains chosen with no
// taxation behind it.
void TFormCTe::bbOpnfClick(QObject *sender)
{
    TQuery *cte = dm_->QCTe;
    if (!cte->EmEdicao())
        return;
    if (cte->FieldByName(QStringLiteral("ctedestparcod")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Selecione o Cliente"), MENS_ADVERTENCIA);
        cte->FieldByName(QStringLiteral("cteopnfcod")).Clear();
        EditOpnfDes->Clear();
        EditOpnfSta->Clear();
        if (DBEditCli->isVisible())
            DBEditCli->SetFocus();
        return;
    }
    auto *lookup = DBEditOpnf->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender))
        AplicarTributacao();
}

void TFormCTe::bbCliClick(QObject *sender)
{
    auto *lookup = DBEditCli->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->Executar(sender) || !EditandoCTe())
        return;
    // The group depends on the client's state: another client takes it again.
    if (dm_->QCTe->FieldByName(QStringLiteral("cteopnfcod")).AsInteger() > 0)
        AplicarTributacao();
}

// Applies the chosen operation to the CT-e being edited; the callers make sure it is in edit. If
// any step throws, the user sees the reason and the operation, its descriptions and opnf_ are
// reset, so the CT-e does not keep an operation whose taxation could not be applied.
void TFormCTe::AplicarTributacao()
{
    TQuery *cte = dm_->QCTe;
    try {
        CarregaOpnf(cte->FieldByName(QStringLiteral("cteopnfcod")).AsInteger(), opnf_);
        MostraPagamento();
        // The tax fields have to be filled before CalcularICMS, which works on the same record
        // afterwards.
        AplicaTributacaoCTe(*cte);
        CalcularICMS();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        cte->FieldByName(QStringLiteral("cteopnfcod")).Clear();
        EditOpnfDes->Clear();
        EditOpnfSta->Clear();
        CarregaOpnf(0, opnf_);
        MostraPagamento();
    }
}

// Does nothing outside edit, which lets handlers such as the exit of the value field call it
// without checking first.
void TFormCTe::CalcularICMS()
{
    if (EditandoCTe())
        AplicaICMSCTe(*dm_->QCTe);
}

// Builds the instalments from the plan, the billing type and the service value, all of which must
// be filled in by then. The payment tab is shown meanwhile. If generation throws, the previous tab
// is not restored and the user stays where the problem is; the callers handle the exception.
void TFormCTe::GerarParcelasPlano()
{
    TQuery *cte = dm_->QCTe;
    TTabSheet *anterior = PageControl1->ActivePage();
    PageControl1->SetActivePage(TabPagamento);
    GeraParcelasPlanoCTe(*dm_->QCTePlpg, cte->FieldByName(QStringLiteral("cteplpgcod")).AsInteger(),
                         cte->FieldByName(QStringLiteral("ctetccod")).AsInteger(),
                         cte->FieldByName(QStringLiteral("ctevl")).AsFloat());
    PageControl1->SetActivePage(anterior);
}

void TFormCTe::bbPlpgClick(QObject *sender)
{
    TQuery *cte = dm_->QCTe;
    if (!cte->EmEdicao())
        return;
    // The billing type is passed to the generator along with the plan, so it has to be chosen
    // before the plan is looked up.
    if (cte->FieldByName(QStringLiteral("ctetccod")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Selecione a Cobrança"), MENS_ADVERTENCIA);
        if (DBEditTc->isVisible())
            DBEditTc->SetFocus();
        return;
    }
    auto *lookup = DBEditPlpg->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->Executar(sender))
        return;
    try {
        GerarParcelasPlano();
    } catch (const Exception &e) {
        // Prefers the text TextoExcecao extracts and falls back to the plain message when that is
        // empty, so the user does not get a blank warning.
        MostraMensagem(TextoExcecao(e).isEmpty() ? e.Message() : TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// Adds an invoice value to the goods total, or takes it off when negative. Rounding to cents on
// each call stops binary error from building up: 0.1 + 0.2 gives 0.30000000000000004, which
// becomes 30 after scaling and rounding, and then 0.3.
void TFormCTe::SomaMercadorias(double valor)
{
    TField &merc = dm_->QCTe->FieldByName(QStringLiteral("ctevlmerc"));
    merc.SetAsFloat(std::round((merc.AsFloat() + valor) * 100.0) / 100.0);
}

void TFormCTe::bbIncluirNotasClick(QObject *)
{
    TQuery *cte = dm_->QCTe;
    if (!cte->EmEdicao())
        return;
    try {
        // The picker is given the operation's status and the client's code, so both must be set. A
        // refusal is shown against its field and the picker does not open.
        Validar::CampoPreenchido(cte->FieldByName(QStringLiteral("cteopnfcod")),
                                 QStringLiteral("Selecione a Operação"));
        Validar::CampoPreenchido(cte->FieldByName(QStringLiteral("ctedestparcod")),
                                 QStringLiteral("Selecione o Cliente"));
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
        return;
    }
    const QList<int> listadas = NotasListadas();
    auto *picker = new TFormCTeIncluirNF(this);
    // The picker might be destroyed while its modal loop runs. The guard then reads as null, which
    // stops Confirmado from being called on a dead object and makes the later delete harmless.
    const QPointer<TFormCTeIncluirNF> guarda(picker);
    picker->Definir(cte->FieldByName(QStringLiteral("ctecod")).AsInteger(), opnf_.Status, listadas,
                    cte->FieldByName(QStringLiteral("ctedestparcod")).AsInteger());
    // ShowModal must be evaluated first: the guard is worth testing only after the modal loop has
    // ended.
    const bool confirmado = picker->ShowModal() == mrOk && guarda && picker->Confirmado();
    if (confirmado) {
        TQuery *q = picker->QNotas;
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("check")).AsString() != QLatin1String("X"))
                continue;
            const int nfcod = q->FieldByName(QStringLiteral("nfcod")).AsInteger();
            // Two tests because listadas was taken before the picker opened: it knows the invoices
            // already there, while Locate also finds those appended in this loop. If code 10 came
            // up twice, the second would be skipped and its value not added again.
            if (listadas.contains(nfcod) ||
                QueryNF->Locate(QStringLiteral("nfcod"), Variant(nfcod)))
                continue;
            QueryNF->Append();
            // Copied by name, so the picker's query must offer the same ten columns that QueryNF
            // selects. A column added to one has to be added to the other and to this list.
            for (const char *campo : {"nfcod", "nfnum", "nfserie", "nfdtemi", "nfparcod", "pardes",
                                      "nfempparcod", "nfvl", "nfe_infprot_nprot", "nfechave"})
                QueryNF->FieldByName(QString::fromLatin1(campo))
                    .SetValue(q->FieldByName(QString::fromLatin1(campo)).Value());
            QueryNF->Post();
            SomaMercadorias(q->FieldByName(QStringLiteral("nfvl")).AsFloat());
        }
    }
    // Deleted only after the loop, which reads the picker's own query.
    delete guarda.data();
    if (!confirmado)
        return;
    // The goods total and the list have both changed: the ICMS is recomputed, and the first
    // invoice now locks the operation and the client.
    CalcularICMS();
    AtualizaEstado();
}

// Takes the double-clicked invoice off the list after confirmation, and only while the CT-e is in
// edit.
void TFormCTe::DBGridNFDblClick(QObject *)
{
    if (!EditandoCTe() || QueryNF->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja remover a nota: ") +
                           QueryNF->FieldByName(QStringLiteral("nfnum")).AsString() +
                           QStringLiteral("?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Subtracted before the delete, because afterwards the current row is another invoice or none
    // and its value would be the wrong one.
    SomaMercadorias(-QueryNF->FieldByName(QStringLiteral("nfvl")).AsFloat());
    QueryNF->Delete();
    CalcularICMS();
    AtualizaEstado();
}

// Puts the row's number in EditParc, the edit tied to cteplpgparc, and leaves the rest of the
// instalment to the panel.
void TFormCTe::DBGridParcelasDblClick(QObject *)
{
    if (!EditandoCTe() || dm_->QCTePlpg->IsEmpty())
        return;
    EditParc->SetText(dm_->QCTePlpg->FieldByName(QStringLiteral("cteplpgparc")).AsString());
    PainelParcelas->TratarItemExistente();
}

// Returns false when there is nothing in edit or the user declines, and true once everything is
// stored. A refused check or a failed write leaves by exception, so a caller has to be ready for
// both. The checks come before the post, so a refusal leaves the CT-e in edit.
bool TFormCTe::Gravar()
{
    TQuery *cte = dm_->QCTe;
    if (!cte->EmEdicao())
        return false;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    RegistraDigitado(cte);
    cte->FieldByName(QStringLiteral("cterespseguro")).SetAsInteger(cbRespSeguro->ItemIndex());
    // Saving can begin with the cursor still in the value field, before its exit handler has run,
    // so the ICMS is computed once more from the final value.
    CalcularICMS();
    // The focused control may hold a code that its lookup has not checked yet. It is tested with
    // the same SQL the lookup uses.
    ValidaCodigoExistente(ActiveControl(),
                          [this](QObject *s, int t, QString &sql) { SQLLookupCTe(s, t, sql); });
    Validar::CampoMaiorQueZero(cte->FieldByName(QStringLiteral("ctevl")));
    Validar::DataSetComRegistros(*QueryNF, QStringLiteral("Informe as notas relacionadas ao CT-e"));
    TQuery *parcelas = dm_->QCTePlpg;
    // Instalments are required and checked only for an operation that generates accounts; for
    // others this whole block is skipped.
    if (opnf_.GeraConta) {
        // With no instalments entered they are generated from the plan. The payment tab is opened
        // first so that a refusal shows beside its fields. GerarParcelasPlano returns to the tab
        // it found, which is now that one, so the main tab is restored separately.
        if (parcelas->IsEmpty()) {
            PageControl1->SetActivePage(TabPagamento);
            Validar::CampoPreenchidoMaiorQueZero(cte->FieldByName(QStringLiteral("ctetccod")),
                                                 QStringLiteral("Preencha a Cobrança"));
            Validar::CampoPreenchidoMaiorQueZero(cte->FieldByName(QStringLiteral("cteplpgcod")),
                                                 QStringLiteral("Preencha o Plano de Pagamento"));
            GerarParcelasPlano();
            PageControl1->SetActivePage(TabCadastro);
        }
        // Summed for generated and hand-typed instalments alike. For a service value of 100.00,
        // instalments of 33.33, 33.33 and 33.34 reach the check as 100.00 against 100.00, give or
        // take floating-point error.
        double soma = 0;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
            soma += parcelas->FieldByName(QStringLiteral("cteplpgv")).AsFloat();
        ConfereParcelasCTe(cte->FieldByName(QStringLiteral("ctevl")).AsFloat(), soma);
    }
    // Created after the question and the checks, so the wait notice does not cover a dialog;
    // leaving the scope ends it, by return or by exception.
    TAguardeEscopo aguarde;
    // These two controls are not bound, so their contents must be in the record before it is
    // posted.
    cte->FieldByName(QStringLiteral("cteobs")).SetAsString(MemoObs->Text());
    cte->FieldByName(QStringLiteral("ctehrsai")).SetValue(Variant(DTPHoraSaida->Time()));
    // Collected before posting, while the list is still the one on screen: a record change would
    // reload QueryNF through AbreNotas.
    const QList<int> notas = NotasListadas();
    // Posting runs the module's checks and gives an inserted CT-e its code, so it has to come
    // before GravaCTe, which works from the module.
    PostaVoltandoAEditar(cte);
    try {
        GravaCTe(*dm_, notas, opnf_.GeraConta);
    } catch (...) {
        // Nothing was written: the CT-e goes back to edit with what was entered.
        VoltaEdicaoAposFalha(cte);
        // Passed on so that tbGravarClick reports the failure; the record is already back in edit
        // by then.
        throw;
    }
    // The details as stored.
    cte->AfterScroll(*cte);
    MudarEstado(tetConsulta);
    AtualizaEstado();
    return true;
}

// EAbort is a silent stop by convention and derives from Exception, so it must be caught first or
// it would be shown as a failure. The final refresh runs whether saving worked, was declined or
// failed.
void TFormCTe::tbGravarClick(QObject *)
{
    try {
        Gravar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraFalhaGravacao(e, PageControl1);
    }
    AtualizaEstado();
}
