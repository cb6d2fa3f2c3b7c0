/*
 * Controls a company's stock inventory from opening to finishing, and shows its items and lots
 * with both counts and their differences to the stock. MostraInventario is the central step: it
 * loads the header into QCtrl, then ListaItens loads the items and DefineEstado sets what may be
 * clicked or typed. Moving through the items reloads the lots of the current product. An edited
 * row is checked and its differences computed before the post, and it is written right after.
 * Finaliza gathers all the answers first and then leaves the closing work to TServicoInventario.
 */
#include "stock/FrmCtrlContagemEst.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "stock/BarraEstoque.h"
#include "stock/FiltrosContagem.h"
#include "stock/ServicoInventario.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TFrmCtrlContagemEst> FrmCtrlContagemEst;

namespace {

// The count columns a supervisor may edit while the inventory is open.
bool ColunaEditavelCtrl(const QString &campo)
{
    // Count 2 is not in the list, so this screen shows it without letting it be typed. The
    // constructor uses this test for the fields and DefineEstado uses it for the grid columns.
    return campo == QLatin1String("i_qtde1") || campo == QLatin1String("i_qtdecont") ||
           campo == QLatin1String("ilqtde1") || campo == QLatin1String("ilqtdecont");
}

// Enter in a count grid stores the row and goes to the next one.
void ProximaLinhaCtrl(TDataSet &dataSet, QChar &key)
{
    // Does nothing for other keys or a closed dataset.
    if (key != QChar(u'\r') || !dataSet.Active())
        return;
    // Clearing the key keeps the grid from handling the same Enter again.
    key = QChar();
    // The post runs the BeforePost check. If that aborts, Next is not reached and the cursor stays
    // on the refused row.
    if (dataSet.EmEdicao())
        dataSet.Post();
    dataSet.Next();
}

// A difference of a typed count to the stock (cleared with the count).
void DiferencaCtrl(TDataSet &d, const char *contagem, const char *estoque, const char *diferenca)
{
    // Count minus stock: a count of 8 against a stock of 10 gives -2. An empty count clears the
    // difference, so it does not read as a count of zero.
    const TField &qtde = d.FieldByName(QString::fromLatin1(contagem));
    TField &dif = d.FieldByName(QString::fromLatin1(diferenca));
    if (qtde.IsNull())
        dif.Clear();
    else
        dif.SetAsFloat(qtde.AsFloat() - d.FieldByName(QString::fromLatin1(estoque)).AsFloat());
}

// The write of a count row happens only while its inventory is open (the finishing holds the
// inventory row: the write waits for it and is then refused).
const QString InventarioAindaAberto =
    QStringLiteral(" and exists (select 1 from inventario where inv_id = %1 and inv_sta = 'AB' "
                   "for share)");

} // namespace

// Builds the header, the options and the two query, update and grid sets, then wires the handlers
// and loads the open inventory. The handlers come before that load because opening the items has
// to trigger them.
TFrmCtrlContagemEst::TFrmCtrlContagemEst(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmCtrlContagemEst"));
    SetCaption(QStringLiteral("Controle da Contagem de Estoque"));
    SetKeyPreview(true);
    resize(1180, 680);

    ToolBar1 = CriaBarraBotoes(this);
    tbAbrir = AdicionaBotao(ToolBar1, QStringLiteral("tbAbrir"), QStringLiteral("&Abrir"),
                            QStringLiteral("Abre um inventário"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Finalizar"),
                             QStringLiteral("Finaliza o inventário"), 1);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca um inventário"), 4);
    tbImpListaProdutos =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImpListaProdutos"),
                      QStringLiteral("&Lista de Produtos"), QStringLiteral("Lista de produtos"), 8);
    tbImprInventario =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprInventario"), QStringLiteral("&Inventário"),
                      QStringLiteral("Imprime o inventário"), 8);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Banner);
    AdicionaBarraTopo(PanelTitulo);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    auto *cabecalho = new QHBoxLayout;
    // Pairs each label member with its object name, so one loop creates them and stores them
    // through the pointer. MostraInventario fills in the captions.
    for (auto [rotulo, nome] : {std::pair{&LabelContagem, "LabelContagem"},
                                {&LabelData, "LabelData"},
                                {&LabelUsuario, "LabelUsuario"},
                                {&LabelSituacao, "LabelSituacao"},
                                {&LabelUltCont, "LabelUltCont"}}) {
        *rotulo = new TLabel(c);
        (*rotulo)->SetName(QString::fromLatin1(nome));
        cabecalho->addWidget(*rotulo);
    }
    cabecalho->addStretch(1);
    v->addLayout(cabecalho);

    auto *opcoes = new QHBoxLayout;
    cbRotativo = new TCheckBox(c);
    cbRotativo->SetName(QStringLiteral("cbRotativo"));
    cbRotativo->SetCaption(QStringLiteral("Inventário ROTATIVO"));
    opcoes->addWidget(cbRotativo);
    // The item order matters: Finaliza reads index 1 as the choice to zero the stock of uncounted
    // products. The default leaves that stock alone.
    rgCamposVazios = new TRadioGroup(c);
    rgCamposVazios->SetName(QStringLiteral("rgCamposVazios"));
    rgCamposVazios->SetCaption(QStringLiteral("Campos Vazios"));
    rgCamposVazios->SetColumns(2);
    rgCamposVazios->Items().Add(QStringLiteral("Não Zerar Estoque"));
    rgCamposVazios->Items().Add(QStringLiteral("Zerar Estoque"));
    rgCamposVazios->SetItemIndex(0);
    opcoes->addWidget(rgCamposVazios);
    opcoes->addStretch(1);
    v->addLayout(opcoes);
    Filtros = new TFiltrosContagem(c, true);
    // Hidden until cbRotativo is checked; cbRotativoClick switches it.
    Filtros->GroupFiltros->SetVisible(false);
    v->addWidget(Filtros->GroupFiltros);

    QCtrl = new TQuery(&dbvux(), this);
    QCtrl->setObjectName(QStringLiteral("QCtrl"));
    // The company is part of the condition, so a code from another company finds no row. inv_sta
    // is selected next to its description because Situacao needs the raw code.
    QCtrl->SQL().SetText(QStringLiteral(
        "select inv_id, inv_dt, p.pardes as usuario, case inv_sta when 'AB' then 'Contagem "
        "Aberta' when 'FA' then 'Contagem Finalizada e Aplicada' when 'FN' then 'Contagem "
        "Finalizada e Não Aplicada' end as situacao, inv_ultcont, inv_sta, inv_parcial from "
        "inventario left join par p on p.parcod = inv_usrid where inv_id = :0 and inv_empparcod "
        "= :1"));
    DsCtrl = new TDataSource(this);
    DsCtrl->setObjectName(QStringLiteral("DsCtrl"));
    DsCtrl->SetDataSet(QCtrl);

    QItemInv = new TQuery(&dbvux(), this);
    QItemInv->setObjectName(QStringLiteral("QItemInv"));
    // One table for fields and columns, as a null label leaves a field out of the grid. The hidden
    // i_inv_id and i_estempparcod are still needed, because the update finds its row by them.
    const std::tuple<const char *, TFieldType, const char *> camposItem[] = {
        {"i_inv_id", ftInteger, nullptr},
        {"i_estempparcod", ftInteger, nullptr},
        {"i_proid", ftInteger, "Código"},
        {"prodes", ftString, "Descrição"},
        {"uvedes", ftString, "Emb"},
        {"proref", ftString, "Referência"},
        {"uvecodbar", ftString, "Cód Barras"},
        {"i_qtde1", ftFloat, "Contagem 1"},
        {"i_qtde2", ftFloat, "Contagem 2"},
        {"i_qtdecont", ftFloat, "Contábil"},
        {"dif_contagens", ftFloat, "Dif. Contagens"},
        {"estqtde", ftFloat, "Estoque"},
        {"estqtdecont", ftFloat, "Est. Contábil"},
        {"i_dif_estoque", ftFloat, "Dif. Estoque"},
        {"i_dif_estoque_cont", ftFloat, "Dif. Contábil"},
        {"usuario1", ftString, "Usuário Contagem 1"},
        {"usuario2", ftString, "Usuário Contagem 2"},
        {"i_estqtde", ftFloat, "Estoque (Fech.)"},
        {"i_estqtderes", ftFloat, "Reservado (Fech.)"},
        {"i_estqtdebloq", ftFloat, "Bloqueado (Fech.)"},
        {"i_estqtdepend", ftFloat, "Pendente (Fech.)"},
        {"i_estqtdiverg", ftFloat, "Divergente (Fech.)"},
        {"i_estqtdecont", ftFloat, "Contábil (Fech.)"}};
    for (const auto &[campo, tipo, rotulo] : camposItem) {
        TField &f =
            QItemInv->AddField(QString::fromLatin1(campo), tipo, tipo == ftString ? 254 : 0);
        if (rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        // The two difference fields must stay writable, since QItemInvBeforePost fills them in.
        // The user still can't type in them, because DefineEstado makes their columns read-only.
        if (!ColunaEditavelCtrl(f.FieldName()) && f.FieldName() != QLatin1String("i_dif_estoque") &&
            f.FieldName() != QLatin1String("i_dif_estoque_cont"))
            f.SetReadOnly(true);
    }
    QItemInv->SetCachedUpdates(true);
    USItemInv = new TUpdateSQL(this);
    USItemInv->setObjectName(QStringLiteral("USItemInv"));
    // Finds the row by the old key values and writes count 1, the accounting count and their
    // differences. i_qtde2 is left out, so editing here can't overwrite the second count. With the
    // added condition, no row matches once the inventory is no longer open.
    USItemInv->ModifySQL().SetText(
        QStringLiteral("update itens_inventario set i_qtde1 = :i_qtde1, i_qtdecont = :i_qtdecont, "
                       "i_dif_estoque = :i_dif_estoque, i_dif_estoque_cont = :i_dif_estoque_cont "
                       "where i_inv_id = :OLD_i_inv_id and i_proid = :OLD_i_proid and "
                       "i_estempparcod = :OLD_i_estempparcod") +
        InventarioAindaAberto.arg(QStringLiteral(":OLD_i_inv_id")));
    QItemInv->SetUpdateObject(USItemInv);
    DsItemInv = new TDataSource(this);
    DsItemInv->setObjectName(QStringLiteral("DsItemInv"));
    DsItemInv->SetDataSet(QItemInv);

    QLoteInv = new TQuery(&dbvux(), this);
    QLoteInv->setObjectName(QStringLiteral("QLoteInv"));
    // The left join keeps a counted lot that has no stock row, and its stock then shows as zero.
    // The parameters are the inventory and the product, set in QItemInvAfterScroll.
    QLoteInv->SQL().SetText(QStringLiteral(
        "select ilinvcod, ilprocod, illotecod, lotedes, lotepartida, ilqtde1, ilqtde2, "
        "ilqtdecont, coalesce(estloteqtde,0) as estloteqtde, ildifestoque, ilestqtde from "
        "ilotes_inventario join lote on lotecod = illotecod left join estlote on "
        "estloteempparcod = ilestempparcod and estloteprocod = ilprocod and estlotelotecod = "
        "illotecod where ilinvcod = :0 and ilprocod = :1 order by lotedes"));
    const std::tuple<const char *, TFieldType, const char *> camposLote[] = {
        {"ilinvcod", ftInteger, nullptr},         {"ilprocod", ftInteger, nullptr},
        {"illotecod", ftInteger, "Cód."},         {"lotedes", ftString, "Lote"},
        {"lotepartida", ftString, "Partida"},     {"ilqtde1", ftFloat, "Contagem 1"},
        {"ilqtde2", ftFloat, "Contagem 2"},       {"ilqtdecont", ftFloat, "Contábil"},
        {"estloteqtde", ftFloat, "Estoque"},      {"ildifestoque", ftFloat, "Dif. Estoque"},
        {"ilestqtde", ftFloat, "Estoque (Fech.)"}};
    for (const auto &[campo, tipo, rotulo] : camposLote) {
        TField &f =
            QLoteInv->AddField(QString::fromLatin1(campo), tipo, tipo == ftString ? 254 : 0);
        if (rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        // As with the items, the difference field is left writable for the code in
        // QLoteInvBeforePost.
        if (!ColunaEditavelCtrl(f.FieldName()) && f.FieldName() != QLatin1String("ildifestoque"))
            f.SetReadOnly(true);
    }
    QLoteInv->SetCachedUpdates(true);
    USLoteInv = new TUpdateSQL(this);
    USLoteInv->setObjectName(QStringLiteral("USLoteInv"));
    // Writes count 1, the accounting count and the difference of one lot, under the same
    // open-inventory condition as the items. ilqtde2 is not touched.
    USLoteInv->ModifySQL().SetText(
        QStringLiteral("update ilotes_inventario set ilqtde1 = :ilqtde1, ilqtdecont = "
                       ":ilqtdecont, ildifestoque = :ildifestoque where ilinvcod = :OLD_ilinvcod "
                       "and ilprocod = :OLD_ilprocod and illotecod = :OLD_illotecod") +
        InventarioAindaAberto.arg(QStringLiteral(":OLD_ilinvcod")));
    QLoteInv->SetUpdateObject(USLoteInv);
    DsLoteInv = new TDataSource(this);
    DsLoteInv->setObjectName(QStringLiteral("DsLoteInv"));
    DsLoteInv->SetDataSet(QLoteInv);

    // The items get three parts of the height and the lots one, following the order in which the
    // grids are added.
    auto *divisor = new QSplitter(Qt::Vertical, c);
    DBGridItens = new TDBGrid(divisor);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(DsItemInv);
    for (const auto &[campo, tipo, rotulo] : camposItem)
        if (rotulo)
            AdicionaColuna(DBGridItens, campo)->SetWidth(qstrcmp(campo, "prodes") == 0 ? 260 : 80);
    DBGridLotes = new TDBGrid(divisor);
    DBGridLotes->SetName(QStringLiteral("DBGridLotes"));
    DBGridLotes->SetDataSource(DsLoteInv);
    for (const auto &[campo, tipo, rotulo] : camposLote)
        if (rotulo)
            AdicionaColuna(DBGridLotes, campo)->SetWidth(qstrcmp(campo, "lotedes") == 0 ? 200 : 80);
    divisor->addWidget(DBGridItens);
    divisor->addWidget(DBGridLotes);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    v->addWidget(divisor, 1);

    tbAbrir->OnClick = {this, &TFrmCtrlContagemEst::tbAbrirClick};
    tbGravar->OnClick = {this, &TFrmCtrlContagemEst::tbGravarClick};
    tbBuscar->OnClick = {this, &TFrmCtrlContagemEst::tbBuscarClick};
    tbImpListaProdutos->OnClick = {this, &TFrmCtrlContagemEst::tbImpListaProdutosClick};
    tbImprInventario->OnClick = {this, &TFrmCtrlContagemEst::tbImprInventarioClick};
    tbSair->OnClick = {this, &TFrmCtrlContagemEst::tbSairClick};
    cbRotativo->OnClick = {this, &TFrmCtrlContagemEst::cbRotativoClick};
    DBGridItens->OnKeyPress = {this, &TFrmCtrlContagemEst::DBGridItensKeyPress};
    DBGridLotes->OnKeyPress = {this, &TFrmCtrlContagemEst::DBGridLotesKeyPress};
    DBGridItens->OnTitleClick = {this, &TFrmCtrlContagemEst::DBGridItensTitleClick};
    DBGridLotes->OnTitleClick = {this, &TFrmCtrlContagemEst::DBGridLotesTitleClick};
    QItemInv->BeforePost = {this, &TFrmCtrlContagemEst::QItemInvBeforePost};
    QItemInv->AfterPost = {this, &TFrmCtrlContagemEst::QItemInvAfterPost};
    // Links the two grids: each move to another item reloads QLoteInv.
    QItemInv->AfterScroll = {this, &TFrmCtrlContagemEst::QItemInvAfterScroll};
    QLoteInv->BeforePost = {this, &TFrmCtrlContagemEst::QLoteInvBeforePost};
    QLoteInv->AfterPost = {this, &TFrmCtrlContagemEst::QLoteInvAfterPost};
    // Both lists accept changes to existing rows only, and their update objects are given just a
    // modify statement.
    for (TQuery *q : {QItemInv, QLoteInv}) {
        q->BeforeInsert = {this, &TFrmCtrlContagemEst::RecusaInclusaoExclusao};
        q->BeforeDelete = {this, &TFrmCtrlContagemEst::RecusaInclusaoExclusao};
    }

    // The company's open inventory, when there is one.
    MostraInventario(TServicoInventario::InventarioAberto(Sessao.CodigoEmpresa));
}

TFrmCtrlContagemEst::~TFrmCtrlContagemEst() = default;

void TFrmCtrlContagemEst::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

// Closes the lots before the items and the items before the header, so no detail stays open
// without the row it belongs to.
void TFrmCtrlContagemEst::FormClose(QObject *sender, TCloseAction &action)
{
    QLoteInv->Close();
    QItemInv->Close();
    QCtrl->Close();
    TFormBase::FormClose(sender, action);
}

// Returns the status code loaded with the header, or an empty text when no inventory is shown,
// which then fails the comparison with "AB". It is as old as the last load; the update statements
// test the status again in the database.
QString TFrmCtrlContagemEst::Situacao() const
{
    return QCtrl->Active() && !QCtrl->IsEmpty()
               ? QCtrl->FieldByName(QStringLiteral("inv_sta")).AsString()
               : QString();
}

// Closes everything and shows the given inventory. A code of 0, or one not found for this company,
// leaves inventario_ at 0 and the labels without values. Also used to refresh after opening,
// searching and finishing.
void TFrmCtrlContagemEst::MostraInventario(int codigo)
{
    QLoteInv->Close();
    QItemInv->Close();
    QCtrl->Close();
    inventario_ = 0;
    if (codigo > 0) {
        QCtrl->Params()[0].SetAsInteger(codigo);
        QCtrl->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        QCtrl->Open();
        // The code is accepted only once its header row is found, so a positive inventario_ means
        // that QCtrl has a row.
        if (!QCtrl->IsEmpty())
            inventario_ = codigo;
    }
    const bool tem = inventario_ > 0;
    // Reads a header field. The calls below are guarded by tem, because without an inventory the
    // query may be closed.
    auto campo = [this](const char *nome) {
        return QCtrl->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    LabelContagem->SetCaption(QStringLiteral("Contagem: ") + (tem ? campo("inv_id") : QString()));
    LabelData->SetCaption(QStringLiteral("Data: ") +
                          (tem ? QCtrl->FieldByName(QStringLiteral("inv_dt"))
                                     .AsDateTime()
                                     .toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                               : QString()));
    LabelUsuario->SetCaption(QStringLiteral("Usuário que Liberou: ") +
                             (tem ? campo("usuario") : QString()));
    LabelSituacao->SetCaption(QStringLiteral("Situação: ") + (tem ? campo("situacao") : QString()));
    LabelUltCont->SetCaption(QStringLiteral("Ultima Contagem: ") +
                             (tem ? campo("inv_ultcont") : QString()));
    // Without an inventory the box keeps the user's choice, which tbAbrirClick reads for the next
    // opening.
    if (tem)
        cbRotativo->SetChecked(campo("inv_parcial") == QLatin1String("S"));
    // Called without an inventory as well, because it ends in DefineEstado, which sets the buttons
    // for the empty screen.
    ListaItens();
}

// Loads the items of inventario_, narrowed by the current filters. estqtde and estqtdecont come
// from the stock table as it is now, while the i_ columns come from the inventory's own item rows.
void TFrmCtrlContagemEst::ListaItens()
{
    QLoteInv->Close();
    QItemInv->Close();
    if (inventario_ > 0) {
        // The values numbered in the order the statement names them.
        QList<Variant> valores;
        // A missing count is taken as zero in dif_contagens, so 5 against an empty count 2 shows
        // 5. The lateral subquery picks one 'P' unit per product, the one with the lowest uvecod,
        // so several units do not repeat the item.
        QString sql = QStringLiteral(
            "select i_inv_id, i_estempparcod, i_proid, prodes, uvedes, proref, uvecodbar, "
            "i_qtde1, i_qtde2, i_qtdecont, coalesce(i_qtde1,0) - coalesce(i_qtde2,0) as "
            "dif_contagens, coalesce(estqtde,0) as estqtde, coalesce(estqtdecont,0) as "
            "estqtdecont, i_dif_estoque, i_dif_estoque_cont, u1.pardes as usuario1, u2.pardes as "
            "usuario2, i_estqtde, i_estqtderes, i_estqtdebloq, i_estqtdepend, i_estqtdiverg, "
            "i_estqtdecont from itens_inventario join est on estempparcod = i_estempparcod and "
            "estprocod = i_proid and coalesce(estforalinha,'N') = 'N' join pro on procod = "
            "i_proid left join lateral (select uvedes, uvecodbar from uve where uveprocod = "
            "procod and uvetipo = 'P' order by uvecod limit 1) u on true left join marcas on "
            "marcascod = promarcascod ");
        sql += Filtros->JuncaoFornecedor(valores, QStringLiteral("procod"));
        // These go in after any supplier values, and the placeholders are numbered from the list's
        // size. With three values in the list they are :1 and :2. Condicoes then gets the same
        // list for its own values.
        valores << Variant(inventario_) << Variant(Sessao.CodigoEmpresa);
        sql += QStringLiteral("left join par u1 on u1.parcod = i_usr1 left join par u2 on "
                              "u2.parcod = i_usr2 where i_inv_id = :%1 and i_estempparcod = :%2")
                   .arg(valores.size() - 2)
                   .arg(valores.size() - 1);
        sql += Filtros->Condicoes(valores, QStringLiteral(" and estdispven = 'S' "));
        // The product code breaks ties between equal descriptions, so the order is the same on
        // each load.
        sql += QStringLiteral(" order by prodes, i_proid");
        QItemInv->SQL().SetText(sql);
        TFiltrosContagem::AtribuiParametros(*QItemInv, valores);
        QItemInv->Open();
    }
    DefineEstado();
}

// Derives the buttons and the editing rights from two facts: whether items are listed and whether
// the inventory is open. Run it after each change of either query, or the controls show an old
// state.
void TFrmCtrlContagemEst::DefineEstado()
{
    const bool itens = QItemInv->Active() && !QItemInv->IsEmpty();
    const bool aberto = Situacao() == QLatin1String("AB");
    // Opening, searching and filtering are available only while no items are listed.
    tbAbrir->SetEnabled(!itens);
    tbBuscar->SetEnabled(!itens);
    Filtros->GroupFiltros->SetEnabled(!itens);
    cbRotativo->SetEnabled(!itens);
    // Finishing needs both facts: a finished inventory can be viewed but not finished again.
    tbGravar->SetEnabled(itens && aberto);
    tbImpListaProdutos->SetEnabled(itens);
    for (TDBGrid *grid : {DBGridItens, DBGridLotes}) {
        for (int i = 0; i < grid->Columns().Count(); ++i) {
            TColumn *coluna = grid->Columns()[i];
            // While the inventory is open, the editable count columns get the window colour and
            // the rest the info colour. Otherwise all columns are closed and both grids are
            // read-only.
            const bool editavel = aberto && ColunaEditavelCtrl(coluna->FieldName());
            coluna->SetReadOnly(!editavel);
            coluna->SetColor(editavel ? clWindow : clInfoBk);
        }
        TDBGridOptions opcoes = grid->Options();
        opcoes.setFlag(dgEditing, aberto);
        grid->SetOptions(opcoes);
        grid->SetReadOnly(!aberto);
    }
}

// The filters are offered only for a rotating inventory, the kind that tbAbrirClick opens as
// partial.
void TFrmCtrlContagemEst::cbRotativoClick(QObject *)
{
    Filtros->GroupFiltros->SetVisible(cbRotativo->Checked());
}

// Opens an inventory after the service has listed its objections. One objection is enough to stop,
// but all are shown first, so the user can deal with them together.
void TFrmCtrlContagemEst::tbAbrirClick(QObject *)
{
    const bool parcial = cbRotativo->Checked();
    // Every refusal is shown, each in its own warning.
    const QStringList recusas = TServicoInventario::VerificaAbertura(Sessao.CodigoEmpresa, parcial);
    for (const QString &recusa : recusas)
        MostraMensagem(recusa, MENS_ADVERTENCIA);
    if (!recusas.isEmpty())
        return;
    int codigo = 0;
    // Opening can still fail after the checks passed. The message is shown and the screen stays as
    // it was.
    try {
        codigo = TServicoInventario::AbreInventario(Sessao.CodigoEmpresa, Sessao.CodigoUsuario,
                                                    parcial, Filtros->Filtro());
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Loads the new inventory from the database, so the labels, items and buttons come from what
    // was stored.
    MostraInventario(codigo);
}

// Searches the company's inventories, newest code first. The code is compared as text, so a
// pattern like 12% finds both 12 and 120. nullif turns an empty company setting into null, which
// would otherwise fail the cast to integer; with null no row matches.
void TFrmCtrlContagemEst::tbBuscarClick(QObject *)
{
    // The session's company, as every connection carries it.
    PesquisaRegistro(
        QStringLiteral("select inv_id as \"Contagem\", inv_empparcod as \"Empresa\", "
                       "to_char(inv_dt,'dd/mm/yyyy hh24:mi') as \"Data\", p.pardes as "
                       "\"Usuário\", case inv_sta when 'AB' then 'Contagem Aberta' when 'FA' then "
                       "'Contagem Finalizada e Aplicada' when 'FN' then 'Contagem Finalizada e Não "
                       "Aplicada' end as \"Situação\" from inventario left join par p on p.parcod "
                       "= inv_usrid where inv_empparcod = cast(nullif(current_setting("
                       "'orvalek.empresa', true), '') as integer) and cast(inv_id as "
                       "varchar(254)) like :0 order by inv_id desc"),
        DsCtrl, nullptr, true);
    // The search works on DsCtrl, so the inventory is read back from QCtrl. Going through
    // MostraInventario loads its items and sets the buttons too.
    if (QCtrl->Active() && !QCtrl->IsEmpty())
        MostraInventario(QCtrl->FieldByName(QStringLiteral("inv_id")).AsInteger());
}

// Gives both reports the same parameters, so a printed list follows the inventory and the filters
// on screen. The parameter names are a contract with the report definitions and can't be changed
// here alone.
void TFrmCtrlContagemEst::AdicionaParametrosRelatorio(TRelatorioJasper &relatorio) const
{
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_INVCOD"), inventario_);
    const std::pair<const char *, TEdit *> codigos[] = {
        {"P_FORN", Filtros->EditFpeCod},  {"P_DEPP", Filtros->EditDepCod},
        {"P_SECP", Filtros->EditSecCod},  {"P_CAT", Filtros->EditCatCod},
        {"P_SCAT", Filtros->EditSCatCod}, {"P_MARCA", Filtros->EditMarcasCod},
        {"P_FAM", Filtros->EditFam}};
    // Each filter goes in as the integer that TFiltrosContagem::Codigo reads from its edit.
    for (const auto &[nome, edit] : codigos)
        relatorio.AdicionarParametroInteiro(QString::fromLatin1(nome),
                                            TFiltrosContagem::Codigo(edit));
    relatorio.AdicionarParametro(QStringLiteral("P_DISPVEN"), Filtros->cbDispVenda->Checked()
                                                                  ? QStringLiteral("S")
                                                                  : QStringLiteral("N"));
}

// The check on inventario_ keeps the report from running with an inventory code of 0.
void TFrmCtrlContagemEst::tbImpListaProdutosClick(QObject *)
{
    if (inventario_ <= 0) {
        MostraMensagem(QStringLiteral("Inicie uma contagem ou busque um inventário."),
                       MENS_INFORMACAO);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("ov_contagem_estoque_inventario"));
    AdicionaParametrosRelatorio(relatorio);
    relatorio.Gerar(frVisualizar);
}

// DefineEstado does not switch this button, so the check here is what stops a print with no
// inventory loaded.
void TFrmCtrlContagemEst::tbImprInventarioClick(QObject *)
{
    if (inventario_ <= 0) {
        MostraMensagem(QStringLiteral("Busque um inventário."), MENS_INFORMACAO);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("ov_inventario"));
    AdicionaParametrosRelatorio(relatorio);
    relatorio.Gerar(frVisualizar);
}

void TFrmCtrlContagemEst::tbSairClick(QObject *)
{
    Close();
}

void TFrmCtrlContagemEst::DBGridItensKeyPress(QObject *, QChar &key)
{
    ProximaLinhaCtrl(*QItemInv, key);
}

void TFrmCtrlContagemEst::DBGridLotesKeyPress(QObject *, QChar &key)
{
    ProximaLinhaCtrl(*QLoteInv, key);
}

void TFrmCtrlContagemEst::DBGridItensTitleClick(TColumn *column)
{
    LocalizaPorColuna(column, QStringLiteral("Busca de Produto"),
                      QStringLiteral("Produto não encontrado."));
}

void TFrmCtrlContagemEst::DBGridLotesTitleClick(TColumn *column)
{
    LocalizaPorColuna(column, QStringLiteral("Busca de Lote"),
                      QStringLiteral("Lote não encontrado."));
}

// Shared by the insert and delete events of both queries. Abort ends the operation before the
// dataset changes.
void TFrmCtrlContagemEst::RecusaInclusaoExclusao(TDataSet &)
{
    Abort();
}

// Checks count 1 against the product's floor and then fills in both differences, so they are part
// of the same post. The floor is asked from the service at this moment instead of being taken from
// the list, which may be older.
void TFrmCtrlContagemEst::QItemInvBeforePost(TDataSet &d)
{
    const TField &qtde = d.FieldByName(QStringLiteral("i_qtde1"));
    if (!qtde.IsNull()) {
        const double soma = TServicoInventario::PisoProduto(
            Sessao.CodigoEmpresa, d.FieldByName(QStringLiteral("i_proid")).AsInteger());
        // With a floor of 4, a count of 3 is refused and 4 is accepted; the small margin absorbs
        // floating-point rounding. An empty count skips the test.
        if (qtde.AsFloat() < soma - 1e-9) {
            MostraMensagem(TServicoInventario::MensagemPiso(false, soma, qtde.AsFloat()),
                           MENS_ADVERTENCIA);
            DBGridItens->SetFocus();
            Abort();
        }
    }
    // Comes after the check, so a refused row keeps its earlier differences. A count of 7 against
    // a stock of 10 stores -3. The accounting count has a difference of its own and no floor.
    DiferencaCtrl(d, "i_qtdecont", "estqtdecont", "i_dif_estoque_cont");
    DiferencaCtrl(d, "i_qtde1", "estqtde", "i_dif_estoque");
}

// The query caches its updates, so without this step a posted row would stay in memory. Applying
// it here sends each row to the database as soon as it is posted.
void TFrmCtrlContagemEst::QItemInvAfterPost(TDataSet &)
{
    AplicaAtualizacoesPendentes(*DsItemInv, false);
}

// Loads the lots of the item under the cursor. The close comes first, so an empty item list does
// not leave the lots of an earlier product on screen.
void TFrmCtrlContagemEst::QItemInvAfterScroll(TDataSet &d)
{
    QLoteInv->Close();
    if (!d.Active() || d.IsEmpty())
        return;
    QLoteInv->Params()[0].SetAsInteger(inventario_);
    QLoteInv->Params()[1].SetAsInteger(d.FieldByName(QStringLiteral("i_proid")).AsInteger());
    QLoteInv->Open();
}

// The lot version of the item check: the floor is asked for the product and lot together, and the
// true passed to MensagemPiso selects the lot message. Only count 1 has a stored difference here.
void TFrmCtrlContagemEst::QLoteInvBeforePost(TDataSet &d)
{
    const TField &qtde = d.FieldByName(QStringLiteral("ilqtde1"));
    if (!qtde.IsNull()) {
        const double soma = TServicoInventario::PisoLote(
            Sessao.CodigoEmpresa, d.FieldByName(QStringLiteral("ilprocod")).AsInteger(),
            d.FieldByName(QStringLiteral("illotecod")).AsInteger());
        if (qtde.AsFloat() < soma - 1e-9) {
            MostraMensagem(TServicoInventario::MensagemPiso(true, soma, qtde.AsFloat()),
                           MENS_ADVERTENCIA);
            DBGridLotes->SetFocus();
            Abort();
        }
    }
    DiferencaCtrl(d, "ilqtde1", "estloteqtde", "ildifestoque");
}

// Sends the posted lot to the database at once, as the items do.
void TFrmCtrlContagemEst::QLoteInvAfterPost(TDataSet &)
{
    AplicaAtualizacoesPendentes(*DsLoteInv, false);
}

// Finishes the open inventory and returns true only when the service did so. Each early return
// leaves the inventory open, although rows posted on the way remain written.
bool TFrmCtrlContagemEst::Finaliza()
{
    if (inventario_ <= 0 || Situacao() != QLatin1String("AB"))
        return false;
    // Rows still being edited are stored first, so the checks below and the service work with what
    // the user typed.
    if (!GravaEdicaoPendente(*QItemInv) || !GravaEdicaoPendente(*QLoteInv))
        return false;
    const int empresa = Sessao.CodigoEmpresa;
    // A text returned here means that the lots do not allow finishing; it is shown and nothing is
    // closed.
    const QString lotes = TServicoInventario::VerificaLotes(inventario_, empresa);
    if (!lotes.isEmpty()) {
        MostraMensagem(lotes, MENS_ADVERTENCIA);
        return false;
    }
    // Every question before anything is written.
    if (MostraMensagem(QStringLiteral("Deseja realmente finalizar este processo de contagem?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    // Index 1 is "Zerar Estoque". Because it affects products nobody counted, it needs a second
    // confirmation, and refusing that cancels the whole finishing.
    const bool zerar = rgCamposVazios->ItemIndex() == 1;
    if (zerar && MostraMensagem(QStringLiteral("Você selecionou a opção para zerar o estoque dos "
                                               "produtos com os campos vazios. Tem certeza de que "
                                               "quer fazer isso?"),
                                MENS_CONFIRMACAO) != mrYes)
        return false;
    // The question about applying appears only if the service finds something to apply. Answering
    // no does not cancel: the inventory is still finished, with Aplicar false.
    const bool aplicar = TServicoInventario::ContagemInformada(inventario_, zerar) &&
                         MostraMensagem(QStringLiteral("Deseja aplicar esta contagem no estoque?"),
                                        MENS_CONFIRMACAO) == mrYes;
    // Differences between the two counts matter only when applying, since count 1 is the one that
    // goes to the stock. Refusing either question cancels the finishing, not just the applying.
    if (aplicar) {
        if (TServicoInventario::ItensDivergentes(inventario_) &&
            MostraMensagem(QStringLiteral("As contagens de Produtos estão divergentes!\r\nDeseja "
                                          "realmente aplicar no estoque a Contagem1?"),
                           MENS_CONFIRMACAO) != mrYes)
            return false;
        if (TServicoInventario::LotesDivergentes(inventario_) &&
            MostraMensagem(QStringLiteral("As contagens de Lotes estão divergentes!\r\nDeseja "
                                          "realmente aplicar no estoque a Contagem1?"),
                           MENS_CONFIRMACAO) != mrYes)
            return false;
    }
    // Carries all the answers in one record, so the service needs no further questions once it
    // starts writing.
    TServicoInventario::TFinalizacao f;
    f.Inventario = inventario_;
    f.Empresa = empresa;
    f.Usuario = Sessao.CodigoUsuario;
    f.Aplicar = aplicar;
    f.ZerarEstoque = zerar;
    f.Origem = Banner;
    bool finalizado = true;
    try {
        TServicoInventario::Finaliza(f);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        finalizado = false;
    }
    // Reloads after success and failure alike, so the screen shows the status now in the database.
    // The code is passed by value, which matters because MostraInventario sets inventario_ to 0
    // before loading.
    MostraInventario(inventario_);
    return finalizado;
}

// The result is not needed here, because Finaliza shows the warnings and refreshes the screen
// itself.
void TFrmCtrlContagemEst::tbGravarClick(QObject *)
{
    Finaliza();
}
