/*
 * Records what an open basket production order really produced and can undo that record. A new
 * entry picks an order and lets the produced quantities be typed into cached rows; saving moves
 * the raw items out of stock and the baskets in, and marks the order 'PD'. The search brings such
 * an order back, and the delete button reverses both movements and returns it to 'AA'. Both paths
 * lock the stock of the products before moving them and redo the reservations last. AbrirOrdem
 * loads header and baskets, and DefineEstado switches between typing and viewing.
 */
#include "sales_queries/basket/FormCestaEP.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"
#include "sales_queries/basket/FormCestaEPBusca.h"
#include "sales_queries/basket/FormOrdemCesta.h"
#include "sales_queries/basket/OrdemProducaoCesta.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TFormCestaEP> FormCestaEP;

// Movimenta also writes this text into the stock movements, so changing it changes what new
// movements record, not just the window.
const QString TFormCestaEP::Titulo =
    QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA [V15.5.18.1]");
TFormCestaEP::TFormCestaEP(QWidget *parent)
    : TFormOrdemCesta(parent, QStringLiteral("FormCestaEP"), QStringLiteral("Entrada de Produção"),
                      900, 560,
                      QStringLiteral("select * from op where opcod=:0 and opempparcod=:1"))
{
    // Typed quantities stay in memory until the save calls ApplyUpdates; AbrirOrdem drops them
    // when another order is loaded or the entry is given up.
    QueryOPI->SetCachedUpdates(true);
    USOPI = new TUpdateSQL(this);
    USOPI->setObjectName(QStringLiteral("USOPI"));
    // The OLD_ values find the row by the order and basket it was loaded with. The rows also carry
    // display columns such as prodes, uvedes and custo, which this statement leaves alone.
    USOPI->ModifySQL().SetText(QStringLiteral(
        "update opi set opiopcod = :opiopcod, opiprocod = :opiprocod, opiqtde = :opiqtde, "
        "opiqtdeate = :opiqtdeate where opiopcod = :OLD_opiopcod and opiprocod = "
        ":OLD_opiprocod"));
    QueryOPI->SetUpdateObject(USOPI);

    tbExcluir = MontaBarraOrdem(true, Titulo).Excluir;
    tbExcluir->SetCaption(QStringLiteral("Excluir"));

    auto *v = new QVBoxLayout(Cliente());
    MontaGrupoOrdem(v, 0, 80, 150, 70);

    GroupBoxProdutos =
        GrupoCestas("GroupBoxProdutos", QStringLiteral("Produtos"), {70, 300, 120, 70, 90});
    // Only the produced quantity is typed.
    for (int i = 0; i < DBGridOPI->Columns().Count(); ++i)
        DBGridOPI->Columns()[i]->SetReadOnly(DBGridOPI->Columns()[i]->FieldName() !=
                                             QLatin1String("opiqtdeate"));
    v->addWidget(GroupBoxProdutos, 1);
    v->addWidget(new TLabel(QStringLiteral("Observação"), Cliente()));
    MemoObs = new TMemo(Cliente());
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(80);
    v->addWidget(MemoObs);

    tbNovo->OnClick = {this, &TFormCestaEP::tbNovoClick};
    tbGravar->OnClick = {this, &TFormCestaEP::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCestaEP::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCestaEP::tbBuscarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // Baskets are never added here.
    QueryOPI->BeforeInsert = {this, [](TDataSet &) { throw EAbort(); }};
    QueryOPI->BeforePost = {this, [this](TDataSet &) { QueryOPIBeforePost(); }};
    // Keeps the employee's name in step with whichever order the header query stands on.
    QueryOP->AfterScroll = {
        this, [this](TDataSet &) { EditFuncDes->SetText(FuncionarioOrdemCesta(*QueryOP)); }};

    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    usaControleLote_ = UsaControleLoteCesta();
    AbrirOrdem(0);
    DefineEstado(false);
    // Has to follow DefineEstado(false), which enables the button although no order is loaded yet.
    tbExcluir->SetEnabled(false);
}

TFormCestaEP::~TFormCestaEP() = default;

// Loads an order, or clears the screen with 0. Pending quantities are cancelled before the item
// query is closed, and an order whose header is not found opens the items with 0, so that the grid
// does not show baskets without their header.
void TFormCestaEP::AbrirOrdem(int codigo)
{
    if (QueryOPI->Active() && QueryOPI->UpdatesPending())
        QueryOPI->CancelUpdates();
    const bool achou = AbreCabecalhoOrdem(codigo);
    QueryOPI->Close();
    QueryOPI->Params()[0].SetAsInteger(achou ? codigo : 0);
    QueryOPI->Open();
}

// Saving is possible only while typing; new, delete, search and help only outside it. The delete
// button is enabled here without looking at the loaded order, so callers that need it off must
// disable it afterwards.
void TFormCestaEP::DefineEstado(bool entrada)
{
    alterando_ = entrada;
    tbNovo->SetEnabled(!entrada);
    tbExcluir->SetEnabled(!entrada);
    tbBuscar->SetEnabled(!entrada);
    tbAjuda->SetEnabled(!entrada);
    tbGravar->SetEnabled(entrada);
    GroupBoxProdutos->SetEnabled(entrada);
    DBGridOPI->SetReadOnly(!entrada);
    MemoObs->SetReadOnly(!entrada);
    // Found by field name, so reordering the columns does not move the white "type here" colour to
    // another one.
    for (int i = 0; i < DBGridOPI->Columns().Count(); ++i)
        if (DBGridOPI->Columns()[i]->FieldName() == QLatin1String("opiqtdeate"))
            DBGridOPI->Columns()[i]->SetColor(entrada ? clWhite : clInfoBk);
}

void TFormCestaEP::QueryOPIBeforePost()
{
    // Equal quantities pass: with 10 planned, 10 is accepted and 10.5 refused. EAbort stops the
    // post without a second message and leaves the row in edit, ready to be corrected.
    if (QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat() >
        QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat()) {
        MostraMensagem(QStringLiteral("A quantidade produzida não pode ser maior que a "
                                      "quantidade que se planejava produzir"),
                       MENS_INFORMACAO);
        if (DBGridOPI->CanFocus())
            DBGridOPI->SetFocus();
        throw EAbort();
    }
}

void TFormCestaEP::Desiste()
{
    // The row being typed is cancelled first; AbrirOrdem then drops the quantities already posted
    // to the cache.
    if (QueryOPI->EmEdicao())
        QueryOPI->Cancel();
    AbrirOrdem(0);
    MemoObs->Clear();
    DefineEstado(false);
}

void TFormCestaEP::tbNovoClick(QObject *)
{
    // Without a chosen order the screen stays as it was, still in viewing state.
    if (!EscolheOrdem(CreateForm<TFormCestaEPBusca>()))
        return;
    MemoObs->Clear();
    DefineEstado(true);
    if (DBGridOPI->CanFocus())
        DBGridOPI->SetFocus();
}

// The products an order touches: its baskets and their items. The union lists each product once
// and the sort keeps ascending codes, so two sessions locking overlapping products ask for them in
// the same order and do not deadlock on each other. Basket 50 made of 7 and 9 plus basket 51 made
// of 7 gives 7, 9, 50, 51.
std::vector<int> TFormCestaEP::ProdutosOrdem(int ordem) const
{
    std::vector<int> produtos;
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select opiprocod from opi where opiopcod = :0 union select "
                                   "opimpprocod from opimp where opimpopiopcod = :0 order by 1"));
    q.Params()[0].SetAsInteger(ordem);
    q.Open();
    for (; !q.Eof(); q.Next())
        produtos.push_back(q.Fields(0).AsInteger());
    return produtos;
}

// Writes one stock movement through the database function. `qtde` is passed as a positive number
// and `natureza` gives the direction: "E" into stock, "S" out of it. It opens no transaction of
// its own, so callers must run it inside theirs for a group of movements to stand or fall
// together.
void TFormCestaEP::Movimenta(int ordem, int produto, int uvecod, const QString &uvedes,
                             const QString &uveun, const QString &natureza, double qtde,
                             const QString &texto, const QString &tipo) const
{
    // The sixteen values are matched by position with :0 to :15, so a change in one list needs the
    // same change in the other. The casts fix the argument types by which the database finds the
    // function.
    RetornaValorSQL(
        QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                       "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as "
                       "numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as "
                       "text));"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(produto), Variant(uvecod),
                    Variant(uvedes), Variant(uveun), Variant(1), Variant(natureza),
                    Variant(QStringLiteral("G")), Variant(qtde), Variant(Titulo), Variant(texto),
                    Variant(ordem), RetornaFuncionarioUsuario(), Variant(Sessao.CodigoEmpresa),
                    Variant(0), Variant(tipo)}));
}

void TFormCestaEP::tbGravarClick(QObject *)
{
    const auto confere = [this] {
        // Each basket of the order needs a produced quantity above zero. On the first one without
        // it the cursor stays there, so the user lands on the row to fill in; it returns to the
        // top only when all pass.
        for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next())
            if (!(QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat() > 0)) {
                MostraMensagem(QStringLiteral("Não foi informada nenhuma quantidade produzida "
                                              "para o produto: ") +
                                   QueryOPI->FieldByName(QStringLiteral("prodes")).AsString() +
                                   QStringLiteral(" - ") +
                                   QueryOPI->FieldByName(QStringLiteral("uvedes")).AsString() +
                                   QStringLiteral("!"),
                               MENS_ADVERTENCIA);
                return false;
            }
        QueryOPI->First();
        return true;
    };
    // The arguments are, in order, the item query, the check above, the question, the error text,
    // the writing itself and a last step that puts the cursor back on the first row. A result of 0
    // or less means that nothing was saved, and the typed entry stays on the screen.
    const int ordem = GravaOrdem(
        *QueryOPI, confere,
        QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"),
        QStringLiteral("Ocorreu um erro na gravação dessa Entrada de produção!"),
        [this](int ordem) {
            const std::vector<int> produtos = ProdutosOrdem(ordem);
            // Baskets and items are locked together before the first movement, because this save
            // changes the stock of both.
            TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
            ExecutaSQL(QStringLiteral("update op set opsta='PD' where opcod =:0"), ordem);
            for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
                const int cesta = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
                // Read again from the database, so the limit and the item consumption rest on the
                // stored plan and not on the copy loaded when the order was picked.
                const double planejada =
                    RetornaValorSQL(QStringLiteral("select opiqtde from opi "
                                                   "where opiopcod = :0 and "
                                                   "opiprocod = :1"),
                                    VarArrayOf({Variant(ordem), Variant(cesta)}))
                        .AsFloat();
                const double produzida =
                    QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat();
                // Repeats the rule of QueryOPIBeforePost against the stored plan; the exception
                // ends the save before this basket is moved.
                if (produzida > planejada)
                    throw Exception(
                        QStringLiteral("A quantidade produzida não pode ser maior que a "
                                       "quantidade que se planejava produzir"));
                TQuery itens(&dbvux());
                itens.SQL().SetText(QStringLiteral(
                    "select opimpprocod,opimpqtde,uvecod,uvedes,uveun from opimp join uve on "
                    "opimpprocod = uveprocod and uvetipo = 'P' where opimpopiopcod = :0 and "
                    "opimpopiprocod = :1 order by opimpprocod"));
                itens.Params()[0].SetAsInteger(ordem);
                itens.Params()[1].SetAsInteger(cesta);
                itens.Open();
                // The items leave for the planned baskets, not the produced ones: with 10 planned,
                // 2 units per basket and 8 produced, 20 units go out here while 8 baskets come in
                // below. The cancellation relies on the same product.
                for (; !itens.Eof(); itens.Next())
                    Movimenta(
                        ordem, itens.Fields(0).AsInteger(), itens.Fields(2).AsInteger(),
                        itens.Fields(3).AsString(), itens.Fields(4).AsString(), QStringLiteral("S"),
                        itens.Fields(1).AsFloat() * planejada,
                        QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Saida de Item de "
                                       "Cesta Basica"),
                        QStringLiteral("ENTRADA PRODUCAO"));
                Movimenta(ordem, cesta, QueryOPI->FieldByName(QStringLiteral("uvecod")).AsInteger(),
                          QueryOPI->FieldByName(QStringLiteral("uvedes")).AsString(),
                          QueryOPI->FieldByName(QStringLiteral("uveun")).AsString(),
                          QStringLiteral("E"), produzida,
                          QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Entrada da Cesta "
                                         "Basica"),
                          QStringLiteral("ENTRADA PRODUCAO"));
                // The basket's real cost in this company is replaced by the order's cost, not
                // averaged with the earlier one.
                ExecutaSQL(QStringLiteral("update est set estcustoreal = :0 where estprocod=:1 and "
                                          "estempparcod=:2"),
                           VarArrayOf({QueryOPI->FieldByName(QStringLiteral("custo")).Value(),
                                       Variant(cesta), Variant(Sessao.CodigoEmpresa)}));
            }
            // The cached quantities reach the table only here. The reservations follow, once
            // status, movements and quantities are written, so that they are worked out from the
            // order's new state.
            QueryOPI->ApplyUpdates();
            TrataReservaCesta(produtos);
        },
        [this] { QueryOPI->First(); });
    if (ordem <= 0)
        return;
    // Loaded again so that the screen shows what was stored; the order stays open and can be
    // cancelled at once.
    AbrirOrdem(ordem);
    DefineEstado(false);
    MostraMensagem(QStringLiteral("Entrada de produção gravada com sucesso!"), MENS_INFORMACAO);
}

void TFormCestaEP::tbBuscarClick(QObject *)
{
    // A search would replace the order whose quantities are being typed.
    if (Alterando())
        return;
    // The company is the session's own code.
    MostraOrdemProduzida(
        QStringLiteral("select opcod,opempparcod as Empresa,cbpropcod as CodProp,cbpropdes as "
                       "Cesta, coalesce(cbpropclinome,coalesce(c.parfan,c.pardes)) as Cliente, "
                       "v.pardes as Vendedor,opcadhorario as Horario,opsta as status from op "
                       "join par v on opcadusuparcod = v.parcod left join cbprop on opcbpropcod "
                       "= cbpropcod left join par c on cbpropcliparcod= c.parcod left join pv on "
                       "opcod = pvcbopcod and opempparcod= pvempparcod where opempparcod = ") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and pvcbopcod is null and opsta='PD' and cast(opcod as "
                           "varchar(30)) like :0 order by opcod desc"),
        true);
    // Enabled only when an order was really loaded; leaving the search without one keeps the
    // button off.
    tbExcluir->SetEnabled(!QueryOP->IsEmpty() &&
                          QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger() > 0);
}

void TFormCestaEP::tbExcluirClick(QObject *)
{
    if (alterando_ || QueryOP->IsEmpty())
        return;
    const int ordem = QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    // The produced baskets must still be in stock.
    const auto faltaCesta = [this]() -> QString {
        // Compares each basket's produced quantity with what the company has available: 8 produced
        // and 8 available passes, 5 available is refused with the product's name. An empty text
        // means that nothing is short. It runs twice, before the question for a quick answer and
        // again under the locks, since stock may be sold in between.
        for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
            const double disponivel =
                RetornaValorSQL(
                    QStringLiteral("select ") + ExprQtdeDisponivel() +
                        QStringLiteral(" from est where estprocod = :0 and "
                                       "estempparcod =:1"),
                    VarArrayOf({QueryOPI->FieldByName(QStringLiteral("opiprocod")).Value(),
                                Variant(Sessao.CodigoEmpresa)}))
                    .AsFloat();
            if (QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat() > disponivel)
                return QStringLiteral("A Cesta não pode ser excluída pois não há quantidade em "
                                      "estoque para o produto: ") +
                       QueryOPI->FieldByName(QStringLiteral("prodes")).AsString();
        }
        QueryOPI->First();
        return QString();
    };
    if (const QString falta = faltaCesta(); !falta.isEmpty()) {
        QueryOPI->First();
        MostraMensagem(falta, MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente cancelar esta entrada de produção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // From here each way out must call FechaAguarde, which is why both the catch block and the
    // normal end do so.
    MostraAguarde(2);
    try {
        // All the steps down to Commit belong together. An exception in any of them jumps to the
        // catch block without reaching Commit, so a half-reversed order is not confirmed.
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // The order itself is claimed first, as one still in 'PD', because another session may
        // have cancelled it since it was loaded here.
        TravaOrdemCesta(ordem, QStringLiteral("PD"), MensagemIndisponivel);
        // The search offers only orders without a sales order, but one may have been linked since
        // then.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pv where pvcbopcod = :0 and "
                                             "pvempparcod = :1"),
                              VarArrayOf({Variant(ordem), Variant(Sessao.CodigoEmpresa)})))
            throw Exception(MensagemIndisponivel);
        // Listed and locked only once the order is held, so the product list belongs to the order
        // as it now stands.
        const std::vector<int> produtos = ProdutosOrdem(ordem);
        TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
        // Reloads the quantities inside the transaction; the second check and the movements below
        // then use current values, not those on the screen when the button was pressed.
        AbrirOrdem(ordem);
        if (const QString falta = faltaCesta(); !falta.isEmpty())
            throw Exception(falta);
        // The baskets go out by the quantity that was produced, the same one that came in at the
        // save.
        for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next())
            Movimenta(ordem, QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger(),
                      QueryOPI->FieldByName(QStringLiteral("uvecod")).AsInteger(),
                      QueryOPI->FieldByName(QStringLiteral("uvedes")).AsString(),
                      QueryOPI->FieldByName(QStringLiteral("uveun")).AsString(),
                      QStringLiteral("S"),
                      QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat(),
                      QStringLiteral("CANCELAMENTO DE ENTRADA DE PRODUCAO DE CESTA BASICA - Saida "
                                     "da Cesta Basica"),
                      QStringLiteral("CANCELAMENTO"));
        // Back among the open orders, so a new entry can be recorded for it.
        ExecutaSQL(QStringLiteral("Update op set opsta = 'AA' where opempparcod=:0 and opcod=:1"),
                   VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(ordem)}));
        // The reopened order has produced nothing: it holds all its items again.
        ExecutaSQL(QStringLiteral("update opi set opiqtdeate = null where opiopcod = :0"), ordem);
        for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
            TQuery itens(&dbvux());
            itens.SQL().SetText(QStringLiteral(
                "select opimpprocod,opimpqtde,uvecod,uvedes,uveun from opimp join uve on "
                "uveprocod = opimpprocod and uvetipo = 'P' where opimpopiopcod = :0 and "
                "opimpopiprocod = :1 order by opimpprocod"));
            itens.Params()[0].SetAsInteger(ordem);
            itens.Params()[1].SetValue(QueryOPI->FieldByName(QStringLiteral("opiprocod")).Value());
            itens.Open();
            // The items come back by the planned quantity, mirroring the save: 10 planned at 2
            // units each returns the 20 that went out, even if only 8 baskets were produced.
            const double planejada = QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat();
            for (; !itens.Eof(); itens.Next())
                Movimenta(ordem, itens.Fields(0).AsInteger(), itens.Fields(2).AsInteger(),
                          itens.Fields(3).AsString(), itens.Fields(4).AsString(),
                          QStringLiteral("E"), itens.Fields(1).AsFloat() * planejada,
                          QStringLiteral("CANCELAMENTO DE ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - "
                                         "Entrada de Item de Cesta Basica"),
                          QStringLiteral("CANCELAMENTO"));
        }
        // Comes after the status and the produced quantities are reset, since the open order holds
        // stock again, and before Commit, so that movements and reservations become visible
        // together.
        TrataReservaCesta(produtos);
        transacao.Commit();
    } catch (const Exception &e) {
        // The wait window is closed before the message, and the cursor, which may have stopped on
        // any basket, goes back to the first.
        FechaAguarde();
        QueryOPI->First();
        MostraMensagem(QStringLiteral("Ocorreu um erro no cancelamento dessa Entrada de "
                                      "produção!\r\n") +
                           TextoExcecao(e),
                       MENS_ADVERTENCIA);
        return;
    }
    FechaAguarde();
    // Shows the order as stored after the cancellation, with its produced quantities empty.
    AbrirOrdem(ordem);
    MostraMensagem(QStringLiteral("Entrada de Produção cancelada."), MENS_INFORMACAO);
    // The order on the screen is no longer 'PD', so there is nothing left to cancel until another
    // one is searched.
    tbExcluir->SetEnabled(false);
    MemoObs->SetReadOnly(true);
}
