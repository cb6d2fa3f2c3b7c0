/*
 * Edits the items of a production order's baskets in a cached dataset and writes them back
 * together. QueryOP holds the order, QueryOPI its baskets and QueryOPIMP the items of the whole
 * order, filtered to the current basket whenever QueryOPI scrolls. tbNovoClick picks an order and
 * turns editing on, the grid or TrocaItem changes the cached rows, and tbGravarClick locks the
 * stock, applies the cache, recounts the reservation and reopens the order. AbrirOrdem drops what
 * is pending, so changes not saved before it are lost. DefineEstado switches buttons and grid
 * between viewing and editing.
 */
#include "sales_queries/basket/FormCestaTroca.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"
#include "sales_queries/basket/FormCestaTrocaBusca.h"
#include "sales_queries/basket/FormCestaTrocaItem.h"
#include "sales_queries/basket/FormOrdemCesta.h"
#include "sales_queries/basket/OrdemProducaoCesta.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

QPointer<TFormCestaTroca> FormCestaTroca;

const QString TFormCestaTroca::Titulo =
    QStringLiteral("ALTERAR ITEM DE PRODUÇÃO DE CESTA BÁSICA [V13.10.3.1]");

// The inner joins return no row for an order that lacks its proposal, client, price book, payment
// plan or collection type. The parameters are the order and then the company.
TFormCestaTroca::TFormCestaTroca(QWidget *parent)
    : TFormOrdemCesta(
          parent, QStringLiteral("FormCestaTroca"),
          QStringLiteral("Alterar Item de Produção de Cesta Básica"), 960, 620,
          QStringLiteral(
              "select op.*,cbproplpcod,lpdes,cbpropcliparcod,pardes,cbpropplpgcod,plpgdes,"
              "cbproptccod,tcdes from op join cbprop on cbpropcod = opcbpropcod join par on parcod "
              "= "
              "cbpropcliparcod join lp on lpcod = cbproplpcod join plpg on plpgcod = cbpropplpgcod "
              "join tc on tccod = cbproptccod where opcod=:0 and opempparcod=:1"))
{
    QueryOPIMP = new TQuery(&dbvux(), this);
    QueryOPIMP->setObjectName(QStringLiteral("QueryOPIMP"));
    // The constant S marks the rows read from the database; TrocaItem empties it on the rows it
    // appends, and the grid colours by it. The statements below leave it out, so it is not stored.
    QueryOPIMP->SQL().SetText(QStringLiteral("select * , cast('S' as varchar(1)) as original "
                                             "from opimp where opimpopiopcod = :0 order by "
                                             "opimpopiprocod, opimpprocod"));
    QueryOPIMP->SetCachedUpdates(true);
    CamposProdutoCesta(*QueryOPIMP);
    QueryOPIMP->OnCalcFields = {this, [this](TDataSet &) { QueryOPIMPCalcFields(); }};
    USOPIMP = new TUpdateSQL(this);
    USOPIMP->setObjectName(QStringLiteral("USOPIMP"));
    USOPIMP->InsertSQL().SetText(QStringLiteral(
        "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, "
        "opimppercdesc, opimpvlven) values (:opimpopiopcod, :opimpopiprocod, :opimpprocod, "
        ":opimpqtde, :opimpvl, :opimppercdesc, :opimpvlven)"));
    // A row is found by order, basket and product as they were when read (OLD_), since the update
    // may also change those three columns.
    USOPIMP->ModifySQL().SetText(QStringLiteral(
        "update opimp set opimpopiopcod = :opimpopiopcod, opimpopiprocod = :opimpopiprocod, "
        "opimpprocod = :opimpprocod, opimpqtde = :opimpqtde, opimpvl = :opimpvl, opimppercdesc "
        "= :opimppercdesc, opimpvlven = :opimpvlven where opimpopiopcod = :OLD_opimpopiopcod "
        "and opimpopiprocod = :OLD_opimpopiprocod and opimpprocod = :OLD_opimpprocod"));
    USOPIMP->DeleteSQL().SetText(
        QStringLiteral("delete from opimp where opimpopiopcod = :OLD_opimpopiopcod and "
                       "opimpopiprocod = :OLD_opimpopiprocod and opimpprocod = "
                       ":OLD_opimpprocod"));
    QueryOPIMP->SetUpdateObject(USOPIMP);
    DsOPIMP = new TDataSource(this);
    DsOPIMP->setObjectName(QStringLiteral("DsOPIMP"));
    DsOPIMP->SetDataSet(QueryOPIMP);

    MontaBarraOrdem(false, Titulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    MontaGrupoOrdem(topo, 1, 70, 140, 60);
    v->addLayout(topo);

    GroupBoxCesta = new TGroupBox(Cliente());
    GroupBoxCesta->SetName(QStringLiteral("GroupBoxCesta"));
    GroupBoxCesta->SetCaption(QStringLiteral("Cesta Básica"));
    auto *hc = new QHBoxLayout(GroupBoxCesta);
    const auto par = [this, hc](const char *titulo, const char *nome, const char *campo,
                                const char *nomeDes, const char *campoDes, TDBEdit *&codigo,
                                TDBEdit *&descricao) {
        hc->addWidget(new TLabel(QString::fromUtf8(titulo), GroupBoxCesta));
        codigo = DBEditOrdemCesta(GroupBoxCesta, DsOP, nome, campo, 60);
        hc->addWidget(codigo);
        auto *des = new TDBEdit(GroupBoxCesta);
        des->SetName(QString::fromLatin1(nomeDes));
        des->SetDataSource(DsOP);
        des->SetDataField(QString::fromLatin1(campoDes));
        des->SetReadOnly(true);
        hc->addWidget(des, 1);
        descricao = des;
    };
    par("Cliente", "DBEditCliente", "cbpropcliparcod", "DBEditClienteDes", "pardes", DBEditCliente,
        DBEditClienteDes);
    par("Livro", "DBEditLivro", "cbproplpcod", "DBEditLivroDes", "lpdes", DBEditLivro,
        DBEditLivroDes);
    par("Plano Pg.", "DBEditPlano", "cbpropplpgcod", "DBEditPlanoDes", "plpgdes", DBEditPlano,
        DBEditPlanoDes);
    par("Cobrança", "DBEditCobranca", "cbproptccod", "DBEditCobrancaDes", "tcdes", DBEditCobranca,
        DBEditCobrancaDes);
    v->addWidget(GroupBoxCesta);

    auto *grades = new QHBoxLayout;
    GroupBoxCestas = GrupoCestas("GroupBoxCestas", QStringLiteral("Cesta"), {60, 200, 100, 60, 80});
    DBGridOPI->SetReadOnly(true);
    grades->addWidget(GroupBoxCestas, 1);

    GroupBoxItens = new TGroupBox(Cliente());
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetCaption(QStringLiteral("Itens da Cesta"));
    auto *vi = new QVBoxLayout(GroupBoxItens);
    DBGridOPIMP = new TDBGrid(GroupBoxItens);
    DBGridOPIMP->SetName(QStringLiteral("DBGridOPIMP"));
    DBGridOPIMP->SetDataSource(DsOPIMP);
    for (const auto &[campo, titulo, largura, editavel] :
         std::initializer_list<std::tuple<const char *, const char *, int, bool>>{
             {"opimpprocod", "Código", 60, false},
             {"prodes", "Descrição", 200, false},
             {"uvedes", "Embalagem", 100, false},
             {"uveun", "Un", 40, false},
             {"opimpqtde", "Qtde", 60, true},
             {"opimpvl", "Valor", 70, true},
             {"opimppercdesc", "% Desc", 60, true},
             {"opimpvlven", "Vl Venda", 70, true}}) {
        TColumn *c = AdicionaColuna(DBGridOPIMP, campo, QString::fromUtf8(titulo));
        c->SetWidth(largura);
        c->SetReadOnly(!editavel);
    }
    vi->addWidget(DBGridOPIMP);
    grades->addWidget(GroupBoxItens, 2);
    v->addLayout(grades, 1);

    tbNovo->OnClick = {this, &TFormCestaTroca::tbNovoClick};
    tbGravar->OnClick = {this, &TFormCestaTroca::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormCestaTroca::tbBuscarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // Item rows come only from an exchange.
    QueryOPIMP->BeforeInsert = {this, [this](TDataSet &) {
                                    // TrocaItem raises the flag around its own appends; an insert
                                    // begun elsewhere, such as from the grid, ends here in EAbort.
                                    if (!permiteInsercaoItem_)
                                        throw EAbort();
                                }};
    QueryOP->AfterScroll = {
        this, [this](TDataSet &) { EditFuncDes->SetText(FuncionarioOrdemCesta(*QueryOP)); }};
    QueryOPI->AfterScroll = {this, [this](TDataSet &) { FiltraItensCesta(); }};
    DBGridOPIMP->OnColExit = {
        this, [this](QObject *) {
            // The check runs just while an item is being edited, and it compares the basket's
            // quantities, not the item's. With opiqtde 10 an opiqtdeate of 10 passes, while 12
            // shows the message, moves to the basket grid and raises EAbort.
            if (!QueryOPIMP->EmEdicao() || QueryOPI->IsEmpty())
                return;
            if (QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat() <=
                QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat())
                return;
            MostraMensagem(QStringLiteral("A quantidade produzida não pode ser maior que a "
                                          "quantidade que se planejava produzir"),
                           MENS_INFORMACAO);
            if (DBGridOPI->CanFocus())
                DBGridOPI->SetFocus();
            throw EAbort();
        }};
    DBGridOPIMP->OnDblClick = {this, [this](QObject *) { TrocaItem(); }};
    DBGridOPIMP->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            // Rows added by an exchange are drawn in red, those read from the database in black. A
            // row that an exchange overwrote in place keeps its S and so stays black.
            const bool incluido = QueryOPIMP->FieldByName(QStringLiteral("original")).AsString() !=
                                  QLatin1String("S");
            DesenhaCelulaGrid(DBGridOPIMP, incluido ? TColor(255) : clBlack, rect, this, estado,
                              coluna);
        }};

    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    usaControleLote_ = UsaControleLoteCesta();
    // Order 0 stands for no order. The call comes after the event handlers are set, as opening the
    // queries already uses them. Inside the constructor these two virtual calls reach this class's
    // versions, not those of a derived class.
    AbrirOrdem(0);
    DefineEstado(false);
}

TFormCestaTroca::~TFormCestaTroca() = default;

// Shows an order, or nothing when its header does not open: the item and basket queries then run
// with 0. A row in edit is cancelled first and the cached changes after it, so nothing typed for
// the former order carries over.
void TFormCestaTroca::AbrirOrdem(int codigo)
{
    if (QueryOPIMP->Active()) {
        if (QueryOPIMP->EmEdicao())
            QueryOPIMP->Cancel();
        if (QueryOPIMP->UpdatesPending())
            QueryOPIMP->CancelUpdates();
    }
    const int aberta = AbreCabecalhoOrdem(codigo) ? codigo : 0;
    // The items are opened before the baskets because opening QueryOPI can already fire its
    // AfterScroll, which filters the items. The call at the end sets the filter in any case.
    QueryOPIMP->Close();
    QueryOPIMP->SetFiltered(false);
    QueryOPIMP->Params()[0].SetAsInteger(aberta);
    QueryOPIMP->Open();
    QueryOPI->Close();
    QueryOPI->Params()[0].SetAsInteger(aberta);
    QueryOPI->Open();
    FiltraItensCesta();
}

// Narrows the view to the current basket; rows of the other baskets stay in the cache with their
// changes. An edit in progress is posted first, since the filter and First move the cursor. For
// basket 120 the filter reads opimpopiprocod = 120; with no basket it compares with 0.
void TFormCestaTroca::FiltraItensCesta()
{
    if (!QueryOPIMP->Active())
        return;
    if (QueryOPIMP->EmEdicao())
        QueryOPIMP->Post();
    const int cesta = QueryOPI->Active() && !QueryOPI->IsEmpty()
                          ? QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger()
                          : 0;
    QueryOPIMP->SetFilter(QStringLiteral(" opimpopiprocod = ") + QString::number(cesta));
    QueryOPIMP->SetFiltered(true);
    QueryOPIMP->First();
}

// Saving is enabled just during an exchange, while choosing another order is blocked then, as
// AbrirOrdem would discard the cached changes. AutoEdit follows the same state, so typing cannot
// put a viewed order into edit.
void TFormCestaTroca::DefineEstado(bool troca)
{
    alterando_ = troca;
    tbNovo->SetEnabled(!troca);
    tbBuscar->SetEnabled(!troca);
    tbAjuda->SetEnabled(!troca);
    tbGravar->SetEnabled(troca);
    DBGridOPIMP->SetReadOnly(!troca);
    DsOPIMP->SetAutoEdit(troca);
}

void TFormCestaTroca::QueryOPIMPCalcFields()
{
    PreencheProdutoCesta(*QueryOPIMP,
                         QueryOPIMP->FieldByName(QStringLiteral("opimpprocod")).AsInteger());
}

void TFormCestaTroca::tbNovoClick(QObject *)
{
    if (!EscolheOrdem(CreateForm<TFormCestaTrocaBusca>()))
        return;
    DefineEstado(true);
    if (DBGridOPIMP->CanFocus())
        DBGridOPIMP->SetFocus();
}

// Lists the company's orders in status PD, highest code first, and matches the typed text against
// the order code as text. The client column takes the name on the proposal, else the client's
// parfan, else pardes.
void TFormCestaTroca::tbBuscarClick(QObject *)
{
    if (Alterando())
        return;
    // The chosen row's first two columns reopen QueryOP: the order and the session's company.
    MostraOrdemProduzida(
        QStringLiteral("select opcod as OP,opempparcod as Empresa,cbpropcod as CodProp, "
                       "cbpropdes as Cesta, coalesce(cbpropclinome,coalesce(c.parfan,c.pardes)) "
                       "as Cliente, v.pardes as Vendedor, opcadhorario as Horario, opsta as "
                       "status from op join par v on opcadusuparcod = v.parcod left join cbprop "
                       "on opcbpropcod=cbpropcod left join par c on cbpropcliparcod=c.parcod "
                       "where opempparcod=") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and opsta='PD' and cast(opcod as varchar(30)) like :0 order by "
                           "opcod desc"),
        false);
}

// Replaces the current item by the lines of the dialog. A row in edit is posted first, so that the
// dialog starts from the values just typed.
void TFormCestaTroca::TrocaItem()
{
    if (!alterando_ || QueryOPIMP->IsEmpty() || QueryOPI->IsEmpty())
        return;
    if (QueryOPIMP->EmEdicao())
        QueryOPIMP->Post();
    auto *dialogo = CreateForm<TFormCestaTrocaItem>();
    dialogo->Livro = QueryOP->FieldByName(QStringLiteral("cbproplpcod")).AsInteger();
    dialogo->Cliente = QueryOP->FieldByName(QStringLiteral("cbpropcliparcod")).AsInteger();
    dialogo->Plano = QueryOP->FieldByName(QStringLiteral("cbpropplpgcod")).AsInteger();
    dialogo->TipoCobranca = QueryOP->FieldByName(QStringLiteral("cbproptccod")).AsInteger();
    dialogo->CarregaItemTroca(QueryOPIMP->FieldByName(QStringLiteral("opimpprocod")).AsInteger(),
                              QueryOPIMP->FieldByName(QStringLiteral("prodes")).AsString(),
                              QueryOPIMP->FieldByName(QStringLiteral("uvedes")).AsString(),
                              QueryOPIMP->FieldByName(QStringLiteral("opimpvl")).AsFloat(),
                              QueryOPIMP->FieldByName(QStringLiteral("opimpvlven")).AsFloat(),
                              QueryOPIMP->FieldByName(QStringLiteral("opimpqtde")).AsFloat());
    dialogo->ShowModal();
    // A dialog left unfinished or without lines changes nothing; otherwise the old item would be
    // deleted with no product in its place.
    if (dialogo->Finalizado && !dialogo->QueryItens->IsEmpty()) {
        const int ordem = QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
        const int cesta = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
        permiteInsercaoItem_ = true;
        // Deleting before the loop keeps Locate from finding the old row, so a line with the same
        // product is appended as a new row. The filter is still on, so Locate looks in the current
        // basket and a match in another basket is left alone.
        QueryOPIMP->Delete();
        TMemTable &linhas = *dialogo->QueryItens;
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            const int codigo = linhas.FieldByName(QStringLiteral("codigo")).AsInteger();
            const double tabela = linhas.FieldByName(QStringLiteral("valortab")).AsFloat();
            const double venda = linhas.FieldByName(QStringLiteral("valorven")).AsFloat();
            // A product already in the basket takes the line's values in place of its own.
            if (QueryOPIMP->Locate(QStringLiteral("opimpprocod"), codigo)) {
                QueryOPIMP->Edit();
            } else {
                QueryOPIMP->Append();
                QueryOPIMP->FieldByName(QStringLiteral("original")).SetAsString(QString());
            }
            // Both codes must be set before Post: they form the key with the product, and the
            // basket code also keeps the row inside the active filter.
            QueryOPIMP->FieldByName(QStringLiteral("opimpopiopcod")).SetAsInteger(ordem);
            QueryOPIMP->FieldByName(QStringLiteral("opimpopiprocod")).SetAsInteger(cesta);
            QueryOPIMP->FieldByName(QStringLiteral("opimpprocod")).SetAsInteger(codigo);
            QueryOPIMP->FieldByName(QStringLiteral("opimpqtde"))
                .SetAsFloat(linhas.FieldByName(QStringLiteral("qtde")).AsFloat());
            QueryOPIMP->FieldByName(QStringLiteral("opimpvl")).SetAsFloat(tabela);
            QueryOPIMP->FieldByName(QStringLiteral("opimpvlven")).SetAsFloat(venda);
            // Without a table value there is no discount to tell.
            QueryOPIMP->FieldByName(QStringLiteral("opimppercdesc"))
                .SetAsFloat(tabela != 0 ? (tabela - venda) / tabela * 100 : 0);
            QueryOPIMP->Post();
        }
        permiteInsercaoItem_ = false;
    }
    dialogo->Release();
}

void TFormCestaTroca::tbGravarClick(QObject *)
{
    // The basket is remembered before the save, because AbrirOrdem reopens the queries and loses
    // the cursor's place; Locate returns to it afterwards.
    const int cesta =
        QueryOPI->IsEmpty() ? 0 : QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
    const int ordem = GravaOrdem(
        *QueryOPIMP, [] { return true; },
        QStringLiteral("Tem certeza que deseja gravar as alterações nessa ordem de produção?"),
        QStringLiteral("Ocorreu um erro na Troca de itens dessa Ordem de produção!"),
        [this](int ordem) {
            // The stored items of the order, whose reservation the save releases.
            std::vector<int> produtos = ItensOrdemCesta(ordem);
            // With the filter off the loop covers the items of all baskets of the order, not just
            // the one on screen. An item removed in the cache is still covered by the stored list
            // above.
            QueryOPIMP->SetFiltered(false);
            for (QueryOPIMP->First(); !QueryOPIMP->Eof(); QueryOPIMP->Next())
                produtos.push_back(
                    QueryOPIMP->FieldByName(QStringLiteral("opimpprocod")).AsInteger());
            FiltraItensCesta();
            // Each product is locked once and in rising order: 7, 3, 7, 5 becomes 3, 5, 7. Saves
            // that lock in the same order cannot block each other in a circle.
            std::sort(produtos.begin(), produtos.end());
            produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
            TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
            // The changes are written after the lock and before the reservation is recounted, as
            // the recount must see the new items.
            QueryOPIMP->ApplyUpdates();
            // The former items and those on screen: the open order now reserves its new
            // composition.
            TrataReservaCesta(produtos);
        },
        [this] { FiltraItensCesta(); });
    if (ordem <= 0)
        return;
    // Reopening reads the stored rows, so items that were appended come back marked S and are no
    // longer red.
    AbrirOrdem(ordem);
    QueryOPI->Locate(QStringLiteral("opiprocod"), cesta);
    DefineEstado(false);
    MostraMensagem(QStringLiteral("Troca de Itens da Ordem de Produção gravada com sucesso!"),
                   MENS_INFORMACAO);
}
