/*
 * Drives the basket registration screen from two cached queries, one for the basket's product row
 * and one for its items. Moving to a basket reopens the items for its code, and edits to either
 * stay in memory until the save button. Saving posts the basket, whose before-post step checks it,
 * fills defaults and gives a new one its code, then applies both caches in one transaction. The
 * item entry line works on the item cache and is enabled only while the basket is being edited.
 * Deletion goes round the caches with its own SQL statements in its own transaction.
 */
#include "products/FormCesta.h"
#include "products/ProdutoCesta.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/Listagem.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so it can be tested before use.
QPointer<TFormCesta> FormCesta;

namespace {

TQuery *CriaConsulta(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    // With cached updates, Post and Delete change only memory; the database sees nothing until
    // ApplyUpdates runs in GravaCesta.
    q->SetCachedUpdates(true);
    return q;
}

// Statements left out stay empty. An update object only acts for the operations it has SQL for, so
// the basket, created with no statements at all, depends on the MontaSQLGravacao call in
// QueryCestaBeforePost.
TUpdateSQL *CriaAtualizacao(QObject *dono, TQuery *q, const char *nome, const QString &insercao,
                            const QString &alteracao = QString(),
                            const QString &exclusao = QString())
{
    auto *us = new TUpdateSQL(dono);
    us->setObjectName(QString::fromLatin1(nome));
    us->InsertSQL().SetText(insercao);
    us->ModifySQL().SetText(alteracao);
    us->DeleteSQL().SetText(exclusao);
    q->SetUpdateObject(us);
    return us;
}

// Values are matched to the parameters by position, so the list must follow the order of :0, :1 in
// the SQL and hold no more values than it has parameters. The query is closed first because new
// values only take effect on the next open.
void Reabre(TQuery *q, const QList<Variant> &parametros)
{
    q->Close();
    for (int i = 0; i < parametros.size(); ++i)
        q->Params()[i].SetValue(parametros[i]);
    q->Open();
}

} // namespace

TFormCesta::TFormCesta(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCesta"));
    SetCaption(QStringLiteral("Manutenção de Cesta Básica"));
    SetKeyPreview(true);
    resize(720, 480);

    QueryCesta = CriaConsulta(
        this, "QueryCesta",
        QStringLiteral("select procod, prodes, procadusuparcod, procadhorario, proaltusuparcod, "
                       "proalthorario, proemb, proun, proembmaster, proncm, proref, propesoliq, "
                       "propesobruto, promarcascod, prodeppcod, prosecpcod, procatcod, "
                       "proscatcod, profamcod, proobs from pro where procod = :0"));
    QueryCesta->AddField(QStringLiteral("procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCesta->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    for (const char *campo : {"procadusuparcod", "proaltusuparcod", "proembmaster", "promarcascod",
                              "prodeppcod", "prosecpcod", "procatcod", "proscatcod", "profamcod"})
        QueryCesta->AddField(QString::fromLatin1(campo), ftInteger);
    QueryCesta->AddField(QStringLiteral("procadhorario"), ftDateTime);
    QueryCesta->AddField(QStringLiteral("proalthorario"), ftDateTime);
    for (const char *campo : {"proemb", "proun", "proncm", "proref", "proobs"})
        QueryCesta->AddField(QString::fromLatin1(campo), ftString, 254);
    QueryCesta->AddField(QStringLiteral("propesoliq"), ftFloat);
    QueryCesta->AddField(QStringLiteral("propesobruto"), ftFloat);
    UsCesta = CriaAtualizacao(this, QueryCesta, "UsCesta", QString());
    DsCesta = CriaFonteCadastro(this, QStringLiteral("DsCesta"), QueryCesta);

    QueryItens = CriaConsulta(this, "QueryItens",
                              QStringLiteral("select cbicbprocod, cbiitemprocod, cbiqtde from cbi "
                                             "where cbicbprocod = :0 order by cbiitemprocod"));
    QueryItens->AddField(QStringLiteral("cbicbprocod"), ftInteger).SetVisible(false);
    QueryItens->AddField(QStringLiteral("cbiitemprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // Not a column of the select: QueryItensCalcFields fills it, as it does estdisp, so neither
    // takes part in the insert or update of cbi.
    QueryItens->AddCalcField(QStringLiteral("prodes"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetDisplayWidth(50);
    QueryItens->AddField(QStringLiteral("cbiqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"));
    QueryItens->AddCalcField(QStringLiteral("estdisp"), ftFloat).SetVisible(false);
    // Rows are found by their OLD_ key values, and the update writes the quantity alone. A change
    // of product or basket code on a stored row would therefore not reach the table; new rows take
    // their keys from the insert.
    UsItens = CriaAtualizacao(
        this, QueryItens, "UsItens",
        QStringLiteral("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values "
                       "(:cbicbprocod, :cbiitemprocod, :cbiqtde)"),
        QStringLiteral("update cbi set cbiqtde = :cbiqtde where cbicbprocod = :OLD_cbicbprocod "
                       "and cbiitemprocod = :OLD_cbiitemprocod"),
        QStringLiteral("delete from cbi where cbicbprocod = :OLD_cbicbprocod and cbiitemprocod = "
                       ":OLD_cbiitemprocod"));
    DsItens = CriaFonteCadastro(this, QStringLiteral("DsItens"), QueryItens);

    TConfiguracaoCadastro c;
    c.Fonte = DsCesta;
    c.Titulo = QStringLiteral("MONTAGEM CESTA BÁSICA [v24.11.05.01]");
    c.DicaListagem = QStringLiteral("Listagem de Cestas");
    c.ContextoAjuda = 38;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("procod");
    c.SQLBusca = SQLCestas(true);
    c.CampoFocoBusca = QStringLiteral("prodes");
    c.TituloListagem = QStringLiteral("Cestas");
    c.SQLListagem = SQLCestas(false);
    // This screen keeps its own toolbar states and code panel (the item group follows them).
    c.LigaEstado = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbGravar->OnClick = {this, &TFormCesta::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCesta::tbExcluirClick};
    tbListagem->OnClick = {this, &TFormCesta::tbListagemClick};

    auto *layout = new QVBoxLayout(Cliente());
    auto *linhaDescricao = new QHBoxLayout;
    LabelDescricao = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    DBEdit10 = CriaDBEditCampo(Cliente(), DsCesta, QStringLiteral("DBEdit10"),
                               QStringLiteral("prodes"), 254);
    DBEdit10->SetCharCase(ecUpperCase);
    linhaDescricao->addWidget(LabelDescricao);
    linhaDescricao->addWidget(DBEdit10, 1);
    layout->addLayout(linhaDescricao);

    gbItens = new TGroupBox(QStringLiteral("Itens da Cesta Básica"), Cliente());
    gbItens->SetName(QStringLiteral("gbItens"));
    layout->addWidget(gbItens, 1);
    auto *itens = new QVBoxLayout(gbItens);
    auto *entrada = new QHBoxLayout;
    entrada->addWidget(new TLabel(QStringLiteral("Produto"), gbItens));
    EditProCod = new TEdit(gbItens);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the toInt calls on a typed
    // code cannot overflow.
    EditProCod->SetMaxLength(9);
    EditProCod->setMaximumWidth(90);
    bbPro =
        CriaBotaoLista(gbItens, QStringLiteral("bbPro"), QStringLiteral("Listagem de Produtos"));
    EditProDes = CriaEditDescricao(gbItens, QStringLiteral("EditProDes"));
    EditQt = new TEdit(gbItens);
    EditQt->SetName(QStringLiteral("EditQt"));
    EditQt->setMaximumWidth(90);
    entrada->addWidget(EditProCod);
    entrada->addWidget(bbPro);
    entrada->addWidget(EditProDes, 1);
    entrada->addWidget(new TLabel(QStringLiteral("Qtde"), gbItens));
    entrada->addWidget(EditQt);
    itens->addLayout(entrada);
    DBGridCP = new TDBGrid(gbItens);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsItens);
    DBGridCP->SetReadOnly(true);
    itens->addWidget(DBGridCP, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(new TLabel(QStringLiteral("Núm.Itens"), gbItens));
    EditNumItens = CriaEditDescricao(gbItens, QStringLiteral("EditNumItens"));
    EditNumItens->setMaximumWidth(90);
    rodape->addWidget(EditNumItens);
    itens->addLayout(rodape);

    TCompCtrl::Cria(EditQt)->AceitarDecimal();
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    // Both statements are tied to the current company and to application "RE", so a basket, which
    // belongs to "CB", is not found as an item of another basket. The first resolves a typed code
    // into the description; the second lists products by description. EditProDes is the result
    // that the code below tests.
    TCriadorLookup::Create(
        EditProCod, {EditProDes}, bbPro,
        ConsultasLookup(
            QStringLiteral("select prodes from est join app on estappcod=appcod and "
                           "appsigla='RE' join pro on estprocod=procod join marcas on "
                           "promarcascod=marcascod join uve on estprocod=uveprocod and "
                           "uvetipo='P' where procod=:0 and estempparcod = ") +
                empresa,
            QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as Descrição, "
                           "uvedes as Embalagem, trunc((coalesce(estqtde,0)-coalesce(estqtderes,"
                           "0)-coalesce(estqtdebloq,0)-coalesce(estqtdepend,0)-coalesce("
                           "estqtdediverg,0))/uvemult) as Estoque, uveun as Un, uvemult as Mult "
                           "from est join app on estappcod=appcod and appsigla='RE' join pro on "
                           "estprocod=procod join marcas on promarcascod=marcascod join uve on "
                           "estprocod=uveprocod and uvetipo='P' where estempparcod = ") +
                empresa + QStringLiteral(" and prodes like :0 order by prodes")));
    // The lookup's own exit handler is kept and called first, because the test on EditProDes needs
    // its result. This wrapping has to come after TCriadorLookup::Create, or the handler saved
    // here would not be the lookup's.
    const TNotifyEvent saida = EditProCod->OnExit;
    EditProCod->OnExit = {this, [this, saida](QObject *s) {
                              if (saida)
                                  saida(s);
                              if (!EditProDes->Text().isEmpty())
                                  TratarItemNoPedido();
                          }};
    // Same chaining for the list button: the product is chosen first, and an unresolved choice,
    // with no description, asks nothing.
    const TNotifyEvent lista = bbPro->OnClick;
    bbPro->OnClick = {this, [this, lista](QObject *s) {
                          if (lista)
                              lista(s);
                          if (!EditProDes->Text().isEmpty())
                              TratarItemNoPedido();
                      }};
    DBGridCP->OnDblClick = {this, &TFormCesta::DBGridCPDblClick};
    // Leaving the item group clears its entry line.
    gbItens->OnExit = {this, [this](QObject *) { LimpaItem(); }};

    QueryCesta->AfterScroll = {this, [this](TDataSet &d) { QueryCestaAfterScroll(d); }};
    QueryCesta->BeforePost = {this, [this](TDataSet &d) { QueryCestaBeforePost(d); }};
    // Zero is a provisional code. Items entered meanwhile carry it too, and QueryCestaBeforePost
    // replaces it in both places when the basket is posted.
    QueryCesta->OnNewRecord = {this, [this](TDataSet &d) {
                                   d.FieldByName(QStringLiteral("procod")).SetAsInteger(0);
                                   if (DBEdit10->CanFocus())
                                       DBEdit10->SetFocus();
                               }};
    QueryCesta->AfterCancel = {this, [this](TDataSet &) { AtualizaEstado(); }};
    QueryItens->OnCalcFields = {this, [this](TDataSet &d) { QueryItensCalcFields(d); }};
    DsCesta->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};
    // No query is open yet, so this first call leaves the item group disabled.
    AtualizaEstado();
}

TFormCesta::~TFormCesta() = default;

// With filtro the SQL carries one parameter, :0, for the description pattern of the search;
// without it there is none, and the listing can run it as it is. Both keep to products of
// application "CB" with a stock row in the current company.
QString TFormCesta::SQLCestas(bool filtro) const
{
    // The company is the session's number, never typed text.
    return QStringLiteral("select procod, prodes from pro join est on procod=estprocod and "
                          "estempparcod=") +
           QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" ") +
           QStringLiteral("join app on estappcod=appcod ") +
           QStringLiteral("where appsigla='CB' ") +
           (filtro ? QStringLiteral("and prodes like :0 ") : QString()) +
           QStringLiteral("order by prodes");
}

// Called on each state change of the basket, after a cancel and after a deletion. Items can be
// entered only while the basket itself is in insert or edit, since they are saved together with
// it.
void TFormCesta::AtualizaEstado()
{
    if (Cadastro())
        Cadastro()->AtualizaToolbar();
    const bool editando = QueryCesta->EmEdicao();
    gbItens->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

void TFormCesta::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity adds the item instead of moving on.
    if (key == QChar(u'\r') && EditQt->hasFocus()) {
        // A null key marks Enter as used up; the return keeps the base form from also treating it
        // as a move to the next control.
        key = QChar();
        IncluiItem();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormCesta::QueryCestaAfterScroll(TDataSet &dataSet)
{
    // An empty basket query asks for the items of code 0, so the items of the basket shown before
    // do not stay in the grid.
    const Variant cesta(
        dataSet.IsEmpty() ? 0 : dataSet.FieldByName(QStringLiteral("procod")).AsInteger());
    Reabre(QueryItens, {cesta});
    // Must follow the reopening, since it counts the rows of QueryItens.
    CalcularSumario();
    MostraCodigoPainel(this, &dataSet);
}

// Runs a query of its own for each item calculated. Available stock is what remains after the
// reserved, blocked, pending and divergent quantities, in whole packages: with 100 in stock, 10
// held back and uvemult 12, 90 / 12 = 7.5 is cut to 7. A null quantity counts as zero.
void TFormCesta::QueryItensCalcFields(TDataSet &dataSet)
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select prodes,trunc((coalesce(estqtde,0)-coalesce(estqtderes,0)-coalesce(estqtdebloq,0)"
        "-coalesce(estqtdepend,0)-coalesce(estqtdediverg,0))/uvemult) as estdisp from pro join "
        "est on procod=estprocod join uve on procod=uveprocod and uvetipo='P' where "
        "estempparcod=:0 and procod=:1"));
    q.Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    q.Params()[1].SetValue(dataSet.FieldByName(QStringLiteral("cbiitemprocod")).Value());
    q.Open();
    // Without a stock row in this company or a packaging of type 'P' both calculated fields are
    // left unset.
    if (q.IsEmpty())
        return;
    dataSet.FieldByName(QStringLiteral("prodes")).SetValue(q.Fields(0).Value());
    dataSet.FieldByName(QStringLiteral("estdisp")).SetValue(q.Fields(1).Value());
}

void TFormCesta::CalcularSumario()
{
    const int itens = QueryItens->Active() ? QueryItens->RecordCount() : 0;
    EditNumItens->SetText(FormatFloat(QStringLiteral("#,##0"), itens));
}

void TFormCesta::LimpaItem()
{
    EditProCod->SetText(QString());
    EditProDes->SetText(QString());
    EditQt->SetText(QString());
}

void TFormCesta::TratarItemNoPedido()
{
    // Counted before any early return, so DBGridCPDblClick can tell that this method ran even when
    // it asked nothing.
    ++perguntas_;
    const QString codigo = EditProCod->Text().trimmed();
    // Locate also moves the cursor to the item found; the reads and the Delete below act on that
    // row.
    if (codigo.isEmpty() ||
        !QueryItens->Locate(QStringLiteral("cbiitemprocod"), Variant(codigo.toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditProCod->SetText(QueryItens->FieldByName(QStringLiteral("cbiitemprocod")).AsString());
        EditProDes->SetText(QueryItens->FieldByName(QStringLiteral("prodes")).AsString());
        // A stored fraction such as 1.5 is shown as it is, and ValidaItem then refuses it until a
        // whole number is typed. Enter in the quantity completes the change through IncluiItem,
        // which finds the same item again.
        EditQt->SetText(FloatToStr(QueryItens->FieldByName(QStringLiteral("cbiqtde")).AsFloat()));
        if (EditQt->CanFocus())
            EditQt->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Removes the item from the cache only; its row in cbi goes when the basket is saved.
        QueryItens->Delete();
        CalcularSumario();
    }
    // Reached after a deletion and also for an answer other than change or delete, in which case
    // the item in the basket is left as it was.
    LimpaItem();
}

bool TFormCesta::ValidaItem()
{
    // A code left unresolved (its listing closed without a choice) is no product.
    if (EditProCod->Text().trimmed().toInt() == 0 || EditProDes->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o produto"), MENS_ADVERTENCIA);
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
        return false;
    }
    // Only whole quantities: "1,5" reads as no whole number.
    bool inteiro = false;
    // The flag is needed because toInt also returns 0 on failure. "12" gives 12 and passes; "0" is
    // a valid number but is refused by the second test; empty text fails the first.
    const int quantidade = EditQt->Text().trimmed().toInt(&inteiro);
    if (!inteiro || quantidade == 0) {
        MostraMensagem(QStringLiteral("Informe a Qtde que compoe o produto"), MENS_ADVERTENCIA);
        if (EditQt->CanFocus())
            EditQt->SetFocus();
        return false;
    }
    return true;
}

void TFormCesta::IncluiItem()
{
    if (!ValidaItem())
        return;
    const int item = EditProCod->Text().trimmed().toInt();
    // An item already in the basket has its quantity replaced, not added to: 5 in the basket and 3
    // typed leaves 3. This also keeps one row per product, which the key of the update and delete
    // statements relies on.
    if (QueryItens->Locate(QStringLiteral("cbiitemprocod"), Variant(item)))
        QueryItens->Edit();
    else
        QueryItens->Append();
    // In a new basket this is still the provisional 0, or the code drawn by an earlier save that
    // failed.
    QueryItens->FieldByName(QStringLiteral("cbicbprocod"))
        .SetValue(QueryCesta->FieldByName(QStringLiteral("procod")).Value());
    QueryItens->FieldByName(QStringLiteral("cbiitemprocod")).SetAsInteger(item);
    QueryItens->FieldByName(QStringLiteral("cbiqtde")).SetAsFloat(EditQt->Text().trimmed().toInt());
    QueryItens->Post();
    // Only after Post, because the quantity above is read straight from the entry line. Focus then
    // returns to the product code for the next item.
    LimpaItem();
    CalcularSumario();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

void TFormCesta::DBGridCPDblClick(QObject *)
{
    if (!gbItens->Enabled() || QueryItens->IsEmpty())
        return;
    if (DBGridCP->CanFocus())
        DBGridCP->SetFocus();
    // If the count goes from 4 to 5 during the load, the exit handler has already dealt with the
    // item; if it is still 4, the question has to be asked below. Without the comparison the user
    // could be asked twice.
    const int antes = perguntas_;
    CarregaRegistroGridEdits(DsItens, {EditProCod}, true, {QStringLiteral("cbiitemprocod")});
    // The code may be the one already looked up (leaving it asked nothing): asked here then.
    if (perguntas_ == antes && !EditProDes->Text().isEmpty())
        TratarItemNoPedido();
}

// Last step before the basket enters the cache. Abort raises EAbort, which stops the post and
// which tbGravarClick catches without a further message, since the warning was shown here.
void TFormCesta::QueryCestaBeforePost(TDataSet &dataSet)
{
    if (dataSet.FieldByName(QStringLiteral("prodes")).AsString().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a descrição da cesta básica!"), MENS_ADVERTENCIA);
        if (DBEdit10->CanFocus())
            DBEdit10->SetFocus();
        Abort();
    }
    const TConfiguracaoCesta conf(Sessao.CodigoEmpresa);
    auto cfg = [&conf](const char *nome) { return conf.Valor(nome); };
    auto campo = [&dataSet](const char *nome) -> TField & {
        return dataSet.FieldByName(QString::fromLatin1(nome));
    };
    const QDateTime agora = DataHoraServidor();
    // The second test covers a retry: after a failed write the record is already in the cache and
    // may be back in edit rather than insert, yet it has never reached the database and still
    // needs the treatment of a new one.
    const bool nova = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    if (nova) {
        if (!conf.Existe()) {
            MostraMensagem(TConfiguracaoCesta::MensagemSemConfiguracaoCesta, MENS_ADVERTENCIA);
            Abort();
        }
        campo("procadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("procadhorario").SetAsDateTime(agora);
        // Each pair names a product column and the configuration column its value comes from. On a
        // retry they are copied again from the configuration just read.
        for (const TColunaPadraoCesta &c : ColunasPadraoProdutoCesta)
            campo(c.Produto).SetValue(cfg(c.Padrao));
        campo("propesoliq").SetAsFloat(0);
        campo("propesobruto").SetAsFloat(0);
        campo("proobs").SetAsString(QString());
        // A retried save keeps the code it drew.
        if (campo("procod").AsInteger() <= 0)
            campo("procod").SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_pro')")));
        const Variant cesta = campo("procod").Value();
        // Moves the items from the provisional code to the real one while they are still cached,
        // so that their inserts carry the basket's code.
        for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next()) {
            QueryItens->Edit();
            QueryItens->FieldByName(QStringLiteral("cbicbprocod")).SetValue(cesta);
            QueryItens->Post();
        }
        // Its stock row, packaging and supplier row are written with it (GravaCesta).
    }
    campo("proaltusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("proalthorario").SetAsDateTime(agora);
    // Called last, when the fields above have their final values.
    MontaSQLGravacao(DsCesta, QStringLiteral("pro"), Variant(QStringLiteral("procod")));
}

void TFormCesta::GravaCesta()
{
    // Basket, stock row, packaging, supplier and items: all written or none.
    {
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // Read before ApplyUpdates and CommitUpdates, which can end the record's inserted status;
        // the creation of the dependent rows hangs on it.
        const bool nova = QueryCesta->UpdateStatus() == usInserted;
        if (QueryCesta->UpdatesPending())
            QueryCesta->ApplyUpdates();
        if (nova)
            CriaRegistrosProdutoCesta(TConfiguracaoCesta(Sessao.CodigoEmpresa),
                                      Sessao.CodigoEmpresa,
                                      QueryCesta->FieldByName(QStringLiteral("procod")).AsInteger(),
                                      TEmbalagemCesta{1, true, true});
        // Items go after the product row whose code they carry. An exception anywhere in this
        // block skips Commit, and the scope then undoes the earlier writes as well.
        if (QueryItens->UpdatesPending())
            QueryItens->ApplyUpdates();
        transacao.Commit();
    }
    // The caches are marked as written only once the database has committed. Done earlier, a
    // failed commit would leave nothing pending for the next attempt.
    for (TQuery *q : {QueryCesta, QueryItens})
        q->CommitUpdates();
    // Rereads the items from the table and shows the final code in the panel.
    QueryCestaAfterScroll(*QueryCesta);
}

void TFormCesta::tbGravarClick(QObject *)
{
    if (!QueryCesta->EmEdicao())
        return;
    if (QueryItens->IsEmpty()) {
        MostraMensagem(QStringLiteral("Cesta não possui itens!"), MENS_ADVERTENCIA);
        return;
    }
    RegistraDigitado(QueryCesta);
    try {
        // Runs QueryCestaBeforePost. Only EAbort is handled here; another exception, such as a
        // database error while drawing the code, leaves this method. Post fills the cache, and
        // GravaCesta does the writing.
        QueryCesta->Post();
    } catch (const EAbort &) {
        return;
    }
    try {
        GravaCesta();
    } catch (const Exception &e) {
        // Nothing was written: the basket goes back to edit with what was typed.
        VoltaEdicaoAposFalha(QueryCesta);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCesta::tbExcluirClick(QObject *)
{
    // A basket being inserted or edited must be saved or cancelled first.
    if (!QueryCesta->Active() || QueryCesta->IsEmpty() || QueryCesta->EmEdicao())
        return;
    const int cesta = QueryCesta->FieldByName(QStringLiteral("procod")).AsInteger();
    if (MostraMensagem(QStringLiteral("tem certeza que deseja excluir a Cesta\r\n\"") +
                           QueryCesta->FieldByName(QStringLiteral("prodes")).AsString() +
                           QStringLiteral("\"?"),
                       MENS_EXCLUSAO) != mrYes)
        return;
    try {
        // Runs before the transaction opens and reports a refusal by exception, so none of the
        // deletes below is reached. An EAbort ends the deletion without a message here.
        VerificaExclusaoProduto(cesta);
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        const Variant codigo(cesta);
        // Dependent rows go first and the product row last, so no row is left pointing to a
        // product already gone. All six statements take the same code as :0.
        for (const char *sql :
             {"delete from cbi where cbicbprocod = :0", "delete from est where estprocod = :0",
              "delete from fpe where fpeprocod = :0", "delete from cb where cbprocod = :0",
              "delete from uve_base where uveprocod = :0", "delete from pro where procod = :0"})
            ExecutaSQL(QString::fromLatin1(sql), codigo);
        transacao.Commit();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // The rows are gone from the database, so changes still cached for them are dropped; otherwise
    // a later save would find them pending and try to apply them.
    for (TQuery *q : {QueryCesta, QueryItens})
        if (q->UpdatesPending())
            q->CancelUpdates();
    // Code 0 stands for no basket, which empties the screen after the deletion.
    Reabre(QueryCesta, {Variant(0)});
    AtualizaEstado();
}

void TFormCesta::tbListagemClick(QObject *)
{
    VisualizaListagem(DsCesta, QStringLiteral("Cestas"), SQLCestas(false));
}
