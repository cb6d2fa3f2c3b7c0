/*
 * Maintains a campaign made of a header row and two product lists, the products due and the
 * products given as bonus. Moving to a campaign reopens both lists for its number; a typed code or
 * barcode is resolved to a product and then entered in the list it belongs to. Header and lists
 * use cached updates, so edits stay in memory until tbGravarClick applies them in one transaction.
 * A new campaign gets its number only when the header is posted, and the list rows entered before
 * that are renumbered during the save. Both lists run through the same methods, which receive a
 * TListaProdutos with the controls, query and field names of one list.
 */
#include "products/FormBrinde.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormBrinde> FormBrinde;

namespace {

// Any query using this expression must have seg, marcas and sseg in its from clause. In SQL a null
// in one of the three parts makes the whole description null.
const QString DescricaoProduto = QStringLiteral("cast(segdes||' '||marcasdes||' '||ssegdes as "
                                                "varchar(254))");

// The product list of both lists: the company's products in their packagings for sale.
QString SQLListaProdutos()
{
    // Only the description pattern is bound, as :0. The column order, code, packaging and
    // description, is the order of the edits given to the lookup in the constructor.
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,") + DescricaoProduto +
           QStringLiteral(" as Descrição from pro join seg on segcod=prosegcod join est on "
                          "estprocod=procod join uve on estprocod=uveestprocod and "
                          "estempparcod=uveestempparcod join sseg on ssegcod=uvessegcod and "
                          "uvecom='S' join marcas on marcascod=promarcascod where "
                          "(segdes||' '||marcasdes||' '||ssegdes) like :0 and estempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" order by Descrição");
}

// A list of the campaign: its description (not stored), campaign and product.
QString SQLLista(const QString &tabela, const QString &descricao)
{
    // The column names derive from the table name: "promoi" gives promoi_procod and
    // promoi_promo_id. The table therefore has to follow this naming.
    const QString produto = tabela + QStringLiteral("_procod");
    // A product can have several packagings for sale, so the limit keeps the subquery to the
    // single row that a column value allows.
    return QStringLiteral("select (Select ") + DescricaoProduto +
           QStringLiteral(" from pro join seg on segcod=prosegcod join est on estprocod=procod "
                          "join uve on estprocod=uveestprocod and estempparcod=uveestempparcod "
                          "join sseg on ssegcod=uvessegcod and uvecom='S' join marcas on "
                          "marcascod=promarcascod where estprocod=") +
           produto + QStringLiteral(" limit 1) as ") + descricao + QStringLiteral(", ") + tabela +
           QStringLiteral("_promo_id, ") + produto + QStringLiteral("\nfrom ") + tabela +
           QStringLiteral("\nwhere ") + tabela + QStringLiteral("_promo_id=:0");
}

// Builds the query of one list together with the statements that write it back. Both objects are
// owned by dono; the update object is also handed out through the reference parameter.
TQuery *CriaLista(QObject *dono, const QString &tabela, const QString &descricao,
                  const QString &rotulo, TUpdateSQL *&atualizacao)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(tabela == u"promoi" ? QStringLiteral("QPromoi") : QStringLiteral("QPromob"));
    q->SQL().SetText(SQLLista(tabela, descricao));
    // The field name has to equal the alias given to the subquery in SQLLista. The description is
    // for display and appears in none of the write statements below.
    q->AddField(descricao, ftString, 254).SetDisplayLabel(rotulo).SetDisplayWidth(50);
    q->AddField(tabela + QStringLiteral("_promo_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Campanha"));
    q->AddField(tabela + QStringLiteral("_procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"));
    // A posted row stays in memory until ApplyUpdates, which lets a cancel drop the whole list
    // edit.
    q->SetCachedUpdates(true);
    atualizacao = new TUpdateSQL(dono);
    const QString campanha = tabela + QStringLiteral("_promo_id");
    const QString produto = tabela + QStringLiteral("_procod");
    // The :OLD_ parameters carry the values as they were read, so the row is still found after its
    // key has changed: turning product 10 into 12 updates the row whose product is 10.
    const QString chave = QStringLiteral(" where ") + campanha + QStringLiteral(" = :OLD_") +
                          campanha + QStringLiteral(" and ") + produto +
                          QStringLiteral(" = :OLD_") + produto;
    // For "promoi" this gives: insert into promoi (promoi_promo_id, promoi_procod) values
    // (:promoi_promo_id, :promoi_procod).
    atualizacao->InsertSQL().SetText(QStringLiteral("insert into ") + tabela +
                                     QStringLiteral(" (") + campanha + QStringLiteral(", ") +
                                     produto + QStringLiteral(") values (:") + campanha +
                                     QStringLiteral(", :") + produto + u')');
    atualizacao->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                                     campanha + QStringLiteral(" = :") + campanha +
                                     QStringLiteral(", ") + produto + QStringLiteral(" = :") +
                                     produto + chave);
    atualizacao->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + chave);
    q->SetUpdateObject(atualizacao);
    return q;
}

// A missing or null field counts as 0, which the form treats as "no campaign" or "not numbered
// yet".
int Inteiro(const TDataSet &d, const QString &campo)
{
    const TField *f = d.FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

// The queries come first because the controller and the data-aware edits are built on their data
// sources. The lookups and events come after the controls they refer to.
TFormBrinde::TFormBrinde(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBrinde"));
    SetCaption(QStringLiteral("Manutenção de Campanhas"));
    SetKeyPreview(true);
    resize(820, 600);

    QPromo = new TQuery(&dbvux(), this);
    QPromo->setObjectName(QStringLiteral("QPromo"));
    // The campaign's own columns (not the generated key of its user).
    QPromo->SQL().SetText(QStringLiteral("select promo_id, promo_des, promo_dini, promo_dfim, "
                                         "promo_dcad, promo_funparcod, promo_qtdev, promo_qtdeb\n"
                                         "from promo\nwhere promo_id=:0"));
    QPromo->AddField(QStringLiteral("promo_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Sequência"));
    QPromo->AddField(QStringLiteral("promo_des"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QPromo->AddField(QStringLiteral("promo_dini"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data Início"));
    QPromo->AddField(QStringLiteral("promo_dfim"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data Fim"));
    QPromo->AddField(QStringLiteral("promo_dcad"), ftDate);
    QPromo->AddField(QStringLiteral("promo_funparcod"), ftInteger);
    QPromo->AddField(QStringLiteral("promo_qtdev"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde Devida"));
    QPromo->AddField(QStringLiteral("promo_qtdeb"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde Bonificada"));
    QPromo->SetCachedUpdates(true);
    // Only the delete statement is fixed here; QPromoBeforePost calls MontaSQLGravacao for the
    // header at each post.
    UsPromo = new TUpdateSQL(this);
    UsPromo->DeleteSQL().SetText(
        QStringLiteral("delete from promo where promo_id = :OLD_promo_id"));
    QPromo->SetUpdateObject(UsPromo);
    DsPromo = CriaFonteCadastro(this, QStringLiteral("DsPromo"), QPromo);
    // The two lists name their description column differently, "Descri" here and "Des" in the
    // other. Requeridos and Bonificados below must repeat these names exactly.
    QPromoi = CriaLista(this, QStringLiteral("promoi"), QStringLiteral("Descri"),
                        QStringLiteral("Des"), UsPromoi);
    DsPromoi = CriaFonteCadastro(this, QStringLiteral("DsPromoi"), QPromoi);
    QPromob = CriaLista(this, QStringLiteral("promob"), QStringLiteral("Des"),
                        QStringLiteral("Des"), UsPromob);
    DsPromob = CriaFonteCadastro(this, QStringLiteral("DsPromob"), QPromob);

    TConfiguracaoCadastro c;
    c.Fonte = DsPromo;
    c.Titulo = QStringLiteral("Brindes");
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar | bcListagem | bcAjuda | bcSair;
    c.DicaListagem = QStringLiteral("Listagem de Campanhas");
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = 63;
    c.LigaCodigo = false;
    c.SQLBusca =
        QStringLiteral("select promo_id,promo_des from promo where promo_des like :0 order by "
                       "promo_des");
    c.CampoFocoBusca = QStringLiteral("promo_des");
    c.TituloListagem = QStringLiteral("Promocao");
    c.SQLListagem = QStringLiteral("select promo_id,promo_des from promo order by promo_des");
    new TControladorCadastro(this, c);
    // Assigned once the controller exists, so that saving and deleting go through this form's
    // methods, which also handle the two lists.
    tbNovo->OnClick = {this, &TFormBrinde::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormBrinde::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormBrinde::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormBrinde::tbExcluirClick};

    auto *layout = new QVBoxLayout(Cliente());
    auto *grade = new QGridLayout;
    layout->addLayout(grade);
    CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 =
        CriaDBEditCampo(Cliente(), DsPromo, QStringLiteral("DBEdit1"), QStringLiteral("promo_des"));
    grade->addWidget(DBEdit1, 0, 1);
    auto *linha = new QHBoxLayout;
    DBEdit2 = CriaDBEditCampo(Cliente(), DsPromo, QStringLiteral("DBEdit2"),
                              QStringLiteral("promo_qtdev"));
    DBEdit3 = CriaDBEditCampo(Cliente(), DsPromo, QStringLiteral("DBEdit3"),
                              QStringLiteral("promo_qtdeb"));
    Dti = new TDateTimePicker(Cliente());
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetFormat(QStringLiteral("dd/MM/yyyy"));
    Dtf = new TDateTimePicker(Cliente());
    Dtf->SetName(QStringLiteral("Dtf"));
    Dtf->SetFormat(QStringLiteral("dd/MM/yyyy"));
    // The two pickers are not bound to the query: QPromoAfterScroll fills them from the record and
    // QPromoBeforePost copies them back. Until a campaign is loaded they show the server's date.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    // The array order is the order on the screen from left to right. The captions contain accented
    // letters, hence the conversion from UTF-8.
    for (const auto &[rotulo, controle] :
         {std::pair<const char *, QWidget *>{"Qtde Devida", DBEdit2},
          std::pair<const char *, QWidget *>{"Qtde Bonificada", DBEdit3},
          std::pair<const char *, QWidget *>{"Data Início", Dti},
          std::pair<const char *, QWidget *>{"Data Fim", Dtf}}) {
        linha->addWidget(new TLabel(QString::fromUtf8(rotulo), Cliente()));
        linha->addWidget(controle);
    }
    linha->addStretch(1);
    grade->addLayout(linha, 1, 0, 1, 2);
    grade->setColumnStretch(1, 1);

    auto listas = new QHBoxLayout;
    layout->addLayout(listas, 1);
    // Builds the group of one list. The control parameters are references to the form's own
    // pointers, so the calls below fill the members directly.
    auto monta = [&](TGroupBox *&grupo, const char *nomeGrupo, const char *titulo, TEdit *&codigo,
                     const char *nomeCodigo, TBitBtn *&botao, const char *nomeBotao,
                     TEdit *&descricao, const char *nomeDescricao, TEdit *&embalagem,
                     const char *nomeEmbalagem, TDBGrid *&grid, const char *nomeGrid,
                     TDataSource *fonte) {
        grupo = new TGroupBox(QString::fromUtf8(titulo), Cliente());
        grupo->SetName(QString::fromLatin1(nomeGrupo));
        auto *v = new QVBoxLayout(grupo);
        auto *h = new QHBoxLayout;
        codigo = new TEdit(grupo);
        codigo->SetName(QString::fromLatin1(nomeCodigo));
        codigo->setMaximumWidth(90);
        botao = CriaBotaoLista(grupo, QString::fromLatin1(nomeBotao),
                               QStringLiteral("Listagem de Produtos"));
        descricao = CriaEditDescricao(grupo, QString::fromLatin1(nomeDescricao));
        embalagem = new TEdit(grupo);
        embalagem->SetName(QString::fromLatin1(nomeEmbalagem));
        // Kept hidden because it only carries the packaging code: the lookup or a barcode fills it
        // and ResolverProduto reads it.
        embalagem->SetVisible(false);
        h->addWidget(codigo);
        h->addWidget(botao);
        h->addWidget(descricao, 1);
        v->addLayout(h);
        grid = new TDBGrid(grupo);
        grid->SetName(QString::fromLatin1(nomeGrid));
        grid->SetDataSource(fonte);
        // Products are not typed into the grid; they come in through the code edit, where they are
        // resolved and checked first.
        grid->SetReadOnly(true);
        v->addWidget(grid, 1);
        listas->addWidget(grupo, 1);
    };
    monta(gbProReq, "gbProReq", "Produtos Devidos", EditProReqCod, "EditProReqCod", bbProreq,
          "bbProreq", EditProReqDes, "EditProReqDes", Edit3, "Edit3", DBGridProReq, "DBGridProReq",
          DsPromoi);
    monta(gbProOfe, "gbProOfe", "Produtos Bonificados", EditProOfeCod, "EditProOfeCod", bbProOfe,
          "bbProOfe", EditProOfeDes, "EditProOfeDes", Edit6, "Edit6", DBGridProOfe, "DBGridProOfe",
          DsPromob);

    // The values are positional, so their order must match the members of TListaProdutos. The
    // lookup is filled in by the loop below, and the last value, the code resolved last, starts
    // empty.
    Requeridos = {EditProReqCod,
                  Edit3,
                  EditProReqDes,
                  bbProreq,
                  QPromoi,
                  QStringLiteral("promoi_promo_id"),
                  QStringLiteral("promoi_procod"),
                  QStringLiteral("Descri"),
                  nullptr,
                  QString()};
    Bonificados = {EditProOfeCod,
                   Edit6,
                   EditProOfeDes,
                   bbProOfe,
                   QPromob,
                   QStringLiteral("promob_promo_id"),
                   QStringLiteral("promob_procod"),
                   QStringLiteral("Des"),
                   nullptr,
                   QString()};
    // The loop goes over pointers to the members, not copies, because the handlers keep the
    // pointer and later update the same Resolvido that the other methods read.
    for (TListaProdutos *lista : {&Requeridos, &Bonificados}) {
        // The code is resolved by the screen when its edit is left; the lookup gives the list.
        lista->Codigo->OnExit = {this, [this, lista](QObject *) { ResolverProduto(*lista); }};
        lista->Lookup = TCriadorLookup::Create(lista->Codigo, {lista->Embalagem, lista->Descricao},
                                               lista->Botao, [](QObject *, int tipo, QString &sql) {
                                                   // Only the list query is answered here. For the
                                                   // search by code sql stays untouched, since
                                                   // ResolverProduto does that work.
                                                   if (tipo == 2)
                                                       sql = SQLListaProdutos();
                                               });
    }
    DBGridProReq->OnDblClick = {this, [this](QObject *) { ProdutoExistente(Requeridos); }};
    DBGridProOfe->OnDblClick = {this, [this](QObject *) { ProdutoExistente(Bonificados); }};
    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEdit2)->AceitarDecimal();
    TCompCtrl::Cria(DBEdit3)->AceitarDecimal();

    QPromo->AfterScroll = {this, [this](TDataSet &d) { QPromoAfterScroll(d); }};
    QPromo->AfterCancel = {this, [this](TDataSet &d) {
                               // The controller's own handling is called explicitly, then the
                               // lists are read again so that products entered since the last save
                               // disappear with the cancelled header.
                               Cadastro()->AposCancelar(d);
                               AbreListas(Inteiro(d, QStringLiteral("promo_id")));
                               HabilitaEntrada(false);
                               MostraCodigo();
                           }};
    QPromo->BeforePost = {this, [this](TDataSet &d) { QPromoBeforePost(d); }};
    // Entry stays locked until tbNovoClick or tbAlterarClick puts the header in insert or edit
    // state.
    HabilitaEntrada(false);
}

TFormBrinde::~TFormBrinde() = default;

// Switches the product entry and the save button together, so that products can be typed only
// while there is a campaign to save.
void TFormBrinde::HabilitaEntrada(bool habilitado)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditProReqCod, EditProOfeCod, bbProreq, bbProOfe})
        w->setEnabled(habilitado);
    tbGravar->SetEnabled(habilitado);
}

// Loads both lists for a campaign and discards changes not yet applied. With 0 it serves a new
// campaign, whose lists start empty.
void TFormBrinde::AbreListas(int campanha)
{
    for (TQuery *q : {QPromoi, QPromob}) {
        // Pending rows are dropped before closing, so they cannot be carried over to the campaign
        // opened next.
        if (q->UpdatesPending())
            q->CancelUpdates();
        // The new parameter value takes effect only when the query is opened again, hence the
        // close first.
        q->Close();
        q->Params()[0].SetValue(Variant(campanha));
        q->Open();
    }
}

void TFormBrinde::MostraCodigo()
{
    MostraCodigoPainel(this, QPromo);
}

// Brings what is not bound to the header in line with the current record: the two lists, the date
// pickers and the code panel.
void TFormBrinde::QPromoAfterScroll(TDataSet &d)
{
    AbreListas(Inteiro(d, QStringLiteral("promo_id")));
    // A null date leaves the picker on the date it already shows.
    if (!d.FieldByName(QStringLiteral("promo_dini")).IsNull())
        Dti->SetDate(d.FieldByName(QStringLiteral("promo_dini")).AsDate());
    if (!d.FieldByName(QStringLiteral("promo_dfim")).IsNull())
        Dtf->SetDate(d.FieldByName(QStringLiteral("promo_dfim")).AsDate());
    MostraCodigo();
    // The record can also change while the edit is hidden or disabled, when it should not be given
    // the focus.
    if (DBEdit1->isVisible() && DBEdit1->isEnabled())
        DBEdit1->SetFocus();
}

// Completes the header just before it is posted, with the values the user does not type into bound
// controls.
void TFormBrinde::QPromoBeforePost(TDataSet &d)
{
    TField &codigo = d.FieldByName(QStringLiteral("promo_id"));
    if (d.State() == dsInsert) {
        // The sequence is used only when there is no number yet. If a save fails after 57 was
        // assigned, the next attempt keeps 57, and the list rows already renumbered still match.
        if (codigo.IsNull() || codigo.AsInteger() <= 0)
            codigo.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_promo')")));
        // The creation date is set on insert alone, from the database clock; later changes leave
        // it as it was.
        d.FieldByName(QStringLiteral("promo_dcad"))
            .SetValue(RetornaValorSQL(QStringLiteral("select cast(now() as date) ")));
    }
    // Written on every post, so the field holds the user of the latest change and not necessarily
    // of the creation.
    d.FieldByName(QStringLiteral("promo_funparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("promo_dini")).SetAsDate(Dti->Date());
    d.FieldByName(QStringLiteral("promo_dfim")).SetAsDate(Dtf->Date());
    // Called last, when the number, user and dates are already in the record.
    MontaSQLGravacao(DsPromo, QStringLiteral("promo"), Variant(QStringLiteral("promo_id")));
}

// Opens the header with number 0, so that the new record does not share the dataset with the
// campaign shown before.
void TFormBrinde::tbNovoClick(QObject *)
{
    QPromo->Close();
    QPromo->Params()[0].SetValue(Variant(0));
    QPromo->Open();
    QPromo->Insert();
    QPromo->FieldByName(QStringLiteral("promo_des")).SetAsString(QString());
    // Comes after the insert and empties both lists, dropping unsaved rows of the campaign left
    // behind.
    AbreListas(0);
    HabilitaEntrada(true);
    DBEdit1->SetFocus();
}

void TFormBrinde::tbAlterarClick(QObject *)
{
    if (!QPromo->Active() || QPromo->IsEmpty())
        return;
    // The header has to be in edit state before products can be entered, because EntraProduto and
    // ProdutoExistente both test that state.
    QPromo->Edit();
    HabilitaEntrada(true);
    tbAlterar->SetEnabled(false);
}

// Saves in three stages: checks that change nothing, the post of the header in memory, then one
// transaction for the header and both lists. A failure at any stage leaves what was typed
// available for another attempt.
void TFormBrinde::tbGravarClick(QObject *)
{
    if (QPromo->State() != dsInsert && QPromo->State() != dsEdit)
        return;
    // Brings text still sitting in a bound edit into the record, so that the name check below
    // compares what is on the screen.
    QPromo->UpdateRecord();
    // A campaign needs at least one product in each list; the focus goes to the list that is still
    // empty.
    if (QPromoi->IsEmpty()) {
        MostraMensagem(QStringLiteral("Insira os produtos Requeridos"), MENS_INFORMACAO);
        EditProReqCod->SetFocus();
        return;
    }
    if (QPromob->IsEmpty()) {
        MostraMensagem(QStringLiteral("Insira os produtos Bonificados"), MENS_INFORMACAO);
        EditProOfeCod->SetFocus();
        return;
    }
    // The name is the campaign's alone: compared with every other campaign.
    if (ExisteRegistroSQL(QStringLiteral("select promo_id from promo where promo_des = :0 and "
                                         "promo_id <> :1"),
                          VarArrayOf({QPromo->FieldByName(QStringLiteral("promo_des")).AsString(),
                                      Inteiro(*QPromo, QStringLiteral("promo_id"))}))) {
        // For a campaign without a number Inteiro gives 0, so any stored campaign of that name is
        // a match. A campaign being changed is left out by its own number and can keep its name.
        MostraMensagem(
            QStringLiteral("Ja existe uma Promoção com esse nome por favor insira outo nome"),
            MENS_INFORMACAO);
        return;
    }
    try {
        QPromo->Post();
    } catch (const EAbort &) {
        // EAbort is by convention the silent exception, so the save stops without a message.
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Read after the post, because a new campaign has its number only once QPromoBeforePost has
    // run.
    const int campanha = Inteiro(*QPromo, QStringLiteral("promo_id"));
    try {
        // Header and lists are confirmed together; an exception leaves this block before Confirmar
        // is reached.
        TEscopoTransacao transacao(this);
        // The header goes first, so that the campaign already exists when the rows pointing to it
        // are written.
        QPromo->ApplyUpdates();
        for (TListaProdutos *lista : {&Requeridos, &Bonificados}) {
            TQuery *q = lista->Dados;
            // The loop moves through the dataset, and the grid should not follow each step.
            q->DisableControls();
            for (q->First(); !q->Eof(); q->Next())
                if (Inteiro(*q, lista->CampoCampanha) != campanha) {
                    // Rows entered before the campaign had a number carry 0. If the sequence gave
                    // 57, they are changed from 0 to 57 here; rows already holding 57 are skipped
                    // and cause no needless update.
                    q->Edit();
                    q->FieldByName(lista->CampoCampanha).SetAsInteger(campanha);
                    q->Post();
                }
            q->EnableControls();
            q->ApplyUpdates();
        }
        transacao.Confirmar();
    } catch (const Exception &e) {
        // The exception may have come between DisableControls and EnableControls. Only a query
        // that is still locked is released, which keeps the calls in pairs.
        for (TQuery *q : {QPromoi, QPromob})
            if (q->ControlsDisabled())
                q->EnableControls();
        // Nothing was written: the campaign stays in edit as typed.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // Back in edit state, the header passes the state test at the top of this method when the
        // user saves again.
        if (QPromo->UpdatesPending())
            QPromo->Edit();
        return;
    }
    // The cached changes are cleared only after the transaction is confirmed; earlier, a failure
    // would leave nothing to apply again.
    for (TQuery *q : {QPromo, QPromoi, QPromob})
        q->CommitUpdates();
    HabilitaEntrada(false);
    Cadastro()->AtualizaToolbar();
    MostraCodigo();
}

void TFormBrinde::tbExcluirClick(QObject *)
{
    // A closed or empty header counts as 0 and ends the method before the question is asked.
    const int campanha =
        QPromo->Active() && !QPromo->IsEmpty() ? Inteiro(*QPromo, QStringLiteral("promo_id")) : 0;
    if (campanha <= 0)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse Promoção?"),
                       MENS_CONFIRMACAO) == 6) {
        try {
            TEscopoTransacao transacao(this);
            // The products of both lists go before the campaign they refer to, and all three
            // deletes share one transaction. They run directly on the tables, not through the
            // cached queries.
            ExecutaSQL(QStringLiteral("delete from promoi where promoi_promo_id=:0 "),
                       Variant(campanha));
            ExecutaSQL(QStringLiteral("delete from promob where promob_promo_id=:0 "),
                       Variant(campanha));
            ExecutaSQL(QStringLiteral("delete from promo where promo_id=:0"), Variant(campanha));
            transacao.Confirmar();
        } catch (const Exception &e) {
            MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            // After a failure the campaign stays open on the screen, as the queries have not been
            // closed yet.
            return;
        }
    }
    for (TQuery *q : {QPromo, QPromoi, QPromob})
        q->Close();
    EditProReqCod->Clear();
    EditProOfeCod->Clear();
    MostraCodigo();
}

// Turns the typed text into a product and its description. With a packaging already set, a number
// is taken as a product code; otherwise the text is searched as a barcode, and if that finds
// nothing the product list opens. It runs when the edit is left and again from EntraProduto.
void TFormBrinde::ResolverProduto(TListaProdutos &lista)
{
    const QString texto = lista.Codigo->Text().trimmed();
    // Leading zeros are ignored when comparing with the last code, so "00123" equals "123". The
    // barcode search uses the text with its zeros, which can be part of the barcode.
    const QString codigo = RemoveZerosEsquerda(texto);
    if (codigo == lista.Resolvido)
        return;
    // Stored before any query or list is run, so that leaving the edit again with the same text
    // returns at the test above.
    lista.Resolvido = codigo;
    if (texto.isEmpty()) {
        lista.Embalagem->Clear();
        lista.Descricao->Clear();
        return;
    }
    int produto = 0;
    // Here the packaging is known, so the description is read for exactly this product and
    // packaging.
    if (!lista.Embalagem->Text().isEmpty() && TryStrToInt(codigo, produto)) {
        lista.Descricao->SetText(
            RetornaValorSQL(QStringLiteral("select ") + DescricaoProduto +
                                QStringLiteral(" from pro join seg on segcod=prosegcod join "
                                               "marcas on marcascod=promarcascod join sseg on "
                                               "ssegcod=:0 where procod=:1"),
                            VarArrayOf({StrToIntDef(lista.Embalagem->Text(), 0), produto}))
                .AsString());
        return;
    }
    // The text as a barcode of the company's packagings for sale.
    const int empresa = Sessao.CodigoEmpresa;
    // Result by index: 0 name without packaging, 1 packaging code, 2 packaging description, 3 how
    // many packagings of the product carry this barcode, 4 product code. Any change to the select
    // list must keep these positions.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)), ssegcod, ssegdes, "
                       "(select cast(count(*) as integer) from uve u2 where u2.uveprocod = "
                       "procod and u2.uvecom = 'S' and u2.uve_cod_barras = Cast(:0 as "
                       "VarChar(254))), procod from pro join seg on segcod=prosegcod join marcas "
                       "on marcascod=promarcascod join uve on uveprocod=procod and uvecom='S' "
                       "join est on estprocod=procod and estempparcod=:1 and estdispven='S' join "
                       "sseg on ssegcod=uvessegcod where uve_cod_barras= Cast(:0 as "
                       "VarChar(254)) limit 1"),
        VarArrayOf({texto, empresa}));
    // No product has this barcode, so the user picks from the list. What is then in the edit is
    // recorded as resolved and is not searched again on exit.
    if (!linha.IsArray() || linha[4].AsInteger() <= 0) {
        lista.Lookup->Executar(lista.Botao);
        lista.Resolvido = RemoveZerosEsquerda(lista.Codigo->Text().trimmed());
        return;
    }
    produto = linha[4].AsInteger();
    // The product code takes the place of the barcode. Resolvido must receive the same value, or
    // leaving the edit would search the product code as if it were new text.
    lista.Codigo->SetText(QString::number(produto));
    lista.Resolvido = QString::number(produto);
    lista.Descricao->SetText(linha[0].AsString());
    // With a count of 1 the barcode also settles the packaging, and its text is added to the
    // description. With 2 or more the user has to choose.
    if (linha[3].AsInteger() == 1) {
        lista.Embalagem->SetText(linha[1].AsString());
        lista.Descricao->SetText(linha[0].AsString() + u' ' + linha[2].AsString());
        return;
    }
    // Several packagings carry the barcode: the product's packagings for sale, with the stock.
    MostraListagem(
        nullptr, {lista.Codigo, lista.Embalagem}, true, true, false,
        QStringLiteral("select procod as Código, uvecod as Embalagem, ") + DescricaoProduto +
            QStringLiteral(" as Descrição, proref as Referência, uve_cod_barras as "
                           "Código_Barras, f_qtdedisp(procod, uvecod, ") +
            QString::number(empresa) +
            QStringLiteral(", 'GC', 'VE') as Estoque from pro join seg on segcod=prosegcod join "
                           "marcas on marcascod=promarcascod join uve on uveprocod=procod and "
                           "uvecom='S' join est on estprocod=procod and estdispven='S' and "
                           "estempparcod=") +
            QString::number(empresa) +
            QStringLiteral(" join sseg on ssegcod=uvessegcod where (segdes||' '||marcasdes||' "
                           "'||ssegdes) like :0 and procod = ") +
            QString::number(produto) + QStringLiteral(" order by Descrição"),
        {lista.Descricao});
    // The choice in the list may have rewritten the code, so it is read back from the edit.
    lista.Resolvido = RemoveZerosEsquerda(lista.Codigo->Text().trimmed());
}

// Puts the typed product in the list, in memory only. Outside insert or edit of the header, or for
// a product that does not exist, no row is written and the edits are just cleared.
void TFormBrinde::EntraProduto(TListaProdutos &lista)
{
    if (lista.Codigo->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA);
        lista.Codigo->SetFocus();
        return;
    }
    // A barcode typed and entered at once is resolved first.
    ResolverProduto(lista);
    // Text that is still not a number after resolving gives 0 and is refused by the test below.
    const int produto = StrToIntDef(lista.Codigo->Text().trimmed(), 0);
    const bool editando = QPromo->State() == dsInsert || QPromo->State() == dsEdit;
    if (editando && produto > 0 &&
        ExisteRegistroSQL(QStringLiteral("select procod from pro where procod = :0"),
                          Variant(produto))) {
        TQuery *q = lista.Dados;
        // A product already listed is edited in place, so entering it twice does not create a
        // second row.
        if (q->Locate(lista.CampoProduto, Variant(produto)))
            q->Edit();
        else
            q->Append();
        q->FieldByName(lista.CampoProduto).SetAsInteger(produto);
        // For a campaign not saved yet this is 0, and tbGravarClick replaces it with the real
        // number.
        q->FieldByName(lista.CampoCampanha)
            .SetAsInteger(Inteiro(*QPromo, QStringLiteral("promo_id")));
        // The description comes from a subquery when the list is read, so for a new row it has to
        // be filled by hand to show in the grid.
        q->FieldByName(lista.CampoDescricao).SetAsString(lista.Descricao->Text());
        q->Post();
    }
    lista.Codigo->SetFocus();
    EditProReqCod->Clear();
    EditProOfeCod->Clear();
}

// Handles a double click on a listed product by asking what to do with it. It does nothing unless
// the header is being edited and the list has rows.
void TFormBrinde::ProdutoExistente(TListaProdutos &lista)
{
    TQuery *q = lista.Dados;
    if ((QPromo->State() != dsInsert && QPromo->State() != dsEdit) || !q->Active() || q->IsEmpty())
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == u"mrAlterar") {
        lista.Codigo->SetText(q->FieldByName(lista.CampoProduto).AsString());
        // The code came from the list and is already known, so it is marked as resolved to avoid a
        // barcode search. Entering it again finds the same row and edits it.
        lista.Resolvido = lista.Codigo->Text();
        lista.Descricao->SetText(q->FieldByName(lista.CampoDescricao).AsString());
        lista.Codigo->SetFocus();
    } else if (resposta == u"mrExcluir") {
        // The row leaves the cached list only; the table changes when the campaign is saved, and a
        // cancel brings it back.
        q->Delete();
    } else {
        CarregaRegistroGridPrimeiroEdit(lista.Dados == QPromoi ? DsPromoi : DsPromob,
                                        {lista.Codigo}, false, {lista.CampoProduto});
    }
}

// Makes Enter confirm a product in the entry edits. The key is cleared in those cases, so the
// keystroke is not handled a second time.
void TFormBrinde::FormKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r')) {
        if (EditProReqCod->hasFocus() || EditProReqDes->hasFocus()) {
            key = QChar();
            EntraProduto(Requeridos);
            return;
        }
        if (EditProOfeCod->hasFocus()) {
            key = QChar();
            EntraProduto(Bonificados);
            return;
        }
        if (EditProOfeDes->hasFocus()) {
            // In this description Enter is consumed without entering a product.
            key = QChar();
            return;
        }
    }
    // Other keys, and Enter in the remaining controls, follow the standard handling of the base
    // form.
    TFormBase::FormKeyPress(sender, key);
}
