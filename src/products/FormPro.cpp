/*
 * Edits a product together with its stock row, sale packagings, suppliers, barcodes,
 * disaggregation and conversion items. Opening a code triggers CarregaProduto, which reopens the
 * detail queries for it; the edited ones cache their changes. Line editors change those cached
 * lines through Confirma methods, and nothing reaches the database until the save. The save has
 * two stages: posting the product runs the checks and assigns its code, then GravaProduto stamps
 * that code on the pending lines and applies them in one transaction. EstadoGravacao carries the
 * insert or edit state from the first stage to the second.
 */
#include "products/FormPro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/ControlesProduto.h"
#include "products/DMProduto.h"
#include "products/FormLote.h"
#include "products/FormUnidade.h"
#include "products/FrameConsultaProduto.h"
#include "products/PoliticaCusto.h"
#include "products/RotinasProduto.h"
#include "products/ServicoSalvarImagemProduto.h"
#include "shell/MenuDispatcher.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>

#include <array>

// Tracks the open instance: the constructor sets it and the destructor clears it only if it still
// points to that instance. As a QPointer it also becomes null by itself when the form is
// destroyed.
QPointer<TFormPro> FormPro;

namespace {

const QString S = QStringLiteral("S");

// With cache on, posted lines stay in memory until ApplyUpdates, which is what lets the save write
// them together and a cancel drop them. The queries created with cache off only feed grids that
// are looked at, so they need no update object.
TQuery *NovaQuery(QObject *dono, const char *nome, const QString &sql, bool cache = true)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(cache);
    return q;
}

// Update object over a fixed column list: every column updated and inserted, rows found by the
// old key.
TUpdateSQL *NovoUpdate(QObject *dono, TQuery *q, const char *nome, const QString &tabela,
                       const QString &colunas, const QStringList &chaves)
{
    // For the barcodes, the columns cbcod, cbprocod and cbtcbdes with key cbcod give "update cb
    // set cbcod = :cbcod, cbprocod = :cbprocod, cbtcbdes = :cbtcbdes where cbcod = :OLD_cbcod".
    // The OLD_ parameter is needed because key columns are in the set list too: a line whose key
    // was changed is still found by its former value.
    auto *us = new TUpdateSQL(dono);
    us->setObjectName(QString::fromLatin1(nome));
    const QStringList lista = colunas.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList sets, params, onde;
    for (const QString &c : lista) {
        sets << c + QStringLiteral(" = :") + c;
        params << QLatin1Char(':') + c;
    }
    for (const QString &k : chaves)
        onde << k + QStringLiteral(" = :OLD_") + k;
    // An empty column list leaves the update and insert statements unwritten and creates only the
    // delete. The product and the stock row use this, as their statements are built by
    // MontaComandosGravacao when they are posted.
    if (!lista.isEmpty()) {
        us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                                sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                                onde.join(QStringLiteral(" and ")));
        us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                                lista.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                                params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            onde.join(QStringLiteral(" and ")));
    q->SetUpdateObject(us);
    return us;
}

// Drops whatever the query still holds, first the line being edited and then the cached changes,
// before closing and reading again. Callers must therefore use it only when pending lines may be
// lost. The parameters are set by position, so the list has to follow the numbering in the query's
// own text.
void Reabre(TQuery *q, const QList<Variant> &parametros)
{
    if (q->State() == dsEdit || q->State() == dsInsert)
        q->Cancel();
    if (q->Active() && q->UpdatesPending())
        q->CancelUpdates();
    q->Close();
    for (int i = 0; i < parametros.size(); ++i)
        q->Params()[i].SetValue(parametros[i]);
    q->Open();
}

// A size or width of 0 means no limit, so the edit keeps the control's default.
TEdit *NovoEdit(QWidget *pai, const char *nome, int tamanho = 0, int largura = 0)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (tamanho > 0)
        e->SetMaxLength(tamanho);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TSpeedButton *BotaoMais(QWidget *pai, const char *nome)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("+"));
    return b;
}

// The first item is selected from the start, and the code elsewhere relies on positions: index 0
// is the principal line in the type combos and the percentage in the supplier's cost combos.
// Reordering the items changes what is saved.
TComboBox *Escolha(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    for (const QString &i : itens)
        c->Items().Add(i);
    c->SetItemIndex(0);
    return c;
}

TDBGrid *Grade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

// Null entries are skipped, so callers can pass an optional button. A control whose object name
// ends in "Des" takes the spare width, which works only if its name was set before this call.
QHBoxLayout *Linha(const QList<QWidget *> &controles)
{
    auto *l = new QHBoxLayout;
    for (QWidget *c : controles)
        if (c)
            l->addWidget(c, c->objectName().endsWith(QLatin1String("Des")) ? 1 : 0);
    return l;
}

// A page of items of another product (disaggregation, conversion): the item's code, list
// button and description with the page's value beside them, the grid of the items under them.
struct TAbaItensProduto
{
    TEdit *Cod;
    TEdit *Des;
    TBitBtn *Botao;
    TEdit *Valor;
    TDBGrid *Grade;
};

// Builds the layout and returns the controls in a structure, because two pages share it while the
// form keeps separate members for each. The caller copies the pointers over; the widgets
// themselves belong to the page.
TAbaItensProduto CriaAbaItensProduto(QWidget *aba, const char *cod, const char *des,
                                     const char *botao, const char *valor,
                                     const QString &rotuloValor, const char *grade,
                                     TDataSource *fonte)
{
    TAbaItensProduto a{};
    a.Cod = NovoEdit(aba, cod, 8, 90);
    a.Des = CriaEditDescricao(aba, QString::fromLatin1(des));
    a.Botao =
        CriaBotaoLista(aba, QString::fromLatin1(botao), QStringLiteral("Listagem de Produtos"));
    a.Valor = NovoEdit(aba, valor, 0, 80);
    auto *l = new QVBoxLayout(aba);
    auto *le = new QHBoxLayout;
    le->addWidget(new TLabel(QStringLiteral("Item"), aba));
    le->addLayout(Linha({a.Cod, a.Botao, a.Des}), 1);
    le->addWidget(new TLabel(rotuloValor, aba));
    le->addWidget(a.Valor);
    l->addLayout(le);
    a.Grade = Grade(aba, grade, fonte);
    l->addWidget(a.Grade, 1);
    return a;
}

// The supplier's five value kinds (freight, IPI, ST, other expenses, the supplier's other
// expenses): the value column, its "P"/"V" column, and the line editor's edit and combo.
struct TCustoFornecedor
{
    // valor and tipo are column names of the supplier line, not values. Loading and confirming a
    // line both walk this structure, so a new kind of cost is added in one place.
    const char *valor, *tipo;
    TEdit *edit;
    TComboBox *combo;
};

// The pointers are taken from the form at the time of the call, so it may be used only after
// CriaAbaFornecedor has created the edits and combos.
std::array<TCustoFornecedor, 5> CustosFornecedor(const TFormPro &f)
{
    return {{{"fpefrete", "fpefretetipovalor", f.EditFPEPercValorFrete, f.cbFPEFreteTipo},
             {"fpeipi", "fpeipitipovalor", f.EditFPEPercValorIPI, f.cbFPEIPITipo},
             {"fpest", "fpesttipovalor", f.EditFPEPercValorST, f.cbFPESTTipo},
             {"fpeoutrasdesp", "fpeoutrasdesptipovalor", f.EditFPEPercValorOutrasDesp,
              f.cbFPEOutrasDespTipo},
             {"fpeoutrasdespforn", "fpeoutrasdespforntipovalor", f.EditFPEPercValorOutrasDespForn,
              f.cbFPEOutrasDespFornTipo}}};
}

// A number typed in a line editor, strictly: a text that is not a number stops the line.
double Numero(const TEdit *e)
{
    return StrToFloat(e->Text().trimmed());
}

Variant NumeroOuNulo(const TEdit *e)
{
    // Empty text becomes a null column instead of 0, so a cost that was not filled in stays
    // distinct from a cost of zero. TextoNumero makes the way back: a null is shown as empty text.
    const QString t = e->Text().trimmed();
    return t.isEmpty() ? Variant() : Variant(StrToFloat(t));
}

QString TextoNumero(const TField &f)
{
    return f.IsNull() ? QString() : FloatToStr(f.AsFloat());
}

} // namespace

// The order of the steps carries dependencies. The datasets come first because the registration
// controller and the bound controls need DsPro. The lookups come after the controls they are
// attached to. The dataset events are connected last, when everything CarregaProduto and
// AtualizaEstado touch already exists.
TFormPro::TFormPro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPro"));
    SetCaption(QStringLiteral("Cadastro de Produtos"));
    SetKeyPreview(true);
    resize(1000, 690);

    CriaDataSets();

    TConfiguracaoCadastro c;
    c.Fonte = DsPro;
    c.Titulo = QStringLiteral("PRODUTO [v24.05.22.01]");
    c.Botoes = bcPadrao | bcAtualizar | bcCopiar;
    c.DicaListagem = QStringLiteral("Listagem de Produtos");
    c.ContextoAjuda = 44;
    c.PainelCodigo = pcBarra;
    c.TituloListagem = QStringLiteral("Produtos");
    c.SQLListagem = QStringLiteral("select procod,cast(prodes as varchar(50)) as Descrição,"
                                   "marcasdes as SubSegmento from pro       join marcas on "
                                   "promarcascod=marcascod order by Descrição");
    // State and code display are handled by this screen itself: AtualizaEstado reacts to the data
    // source's state change, and CarregaProduto refreshes the code panel.
    c.LigaEstado = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbAtualizar->SetCaption(QStringLiteral("Atualizar"));
    tbCopiar->SetCaption(QStringLiteral("&Duplicar"));
    // The buttons used here exist only once the controller above has been built, so their handlers
    // are assigned after it and point to this screen's own versions.
    tbNovo->OnClick = {this, &TFormPro::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPro::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPro::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormPro::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormPro::tbBuscarClick};
    tbAtualizar->OnClick = {this, &TFormPro::tbAtualizarClick};
    tbListagem->OnClick = {this, &TFormPro::tbListagemClick};
    tbCopiar->OnClick = {this, &TFormPro::tbCopiarClick};

    // Read once, for the current company.
    const Variant empresa(Sessao.CodigoEmpresa);
    // The setting is stored as text. Anything that is not a whole number, an empty value included,
    // becomes 0; only the value 1 switches on the check for repeated references when the product
    // is posted.
    bool ok = false;
    ReferenciaCodigoNFe =
        RetornaValorSQL(
            QStringLiteral("select conf_nfe_cof_ref_prod from conf where confempparcod=:0"),
            empresa)
            .AsString()
            .trimmed()
            .toInt(&ok);
    if (!ok)
        ReferenciaCodigoNFe = 0;
    PermiteCodigoBarrasDuplicado =
        RetornaValorSQL(
            QStringLiteral("select conf_permite_dupli_codbarras from conf where confempparcod=:0"),
            empresa)
            .AsString() == S;
    AproveitaCredPisCofins =
        RetornaValorSQL(
            QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), empresa)
            .AsString() == S;
    // Asked once and then used to hide the cost and last entry groups, which is why those groups
    // must already have been created by CriaTela when the visibility is set.
    PermiteVerCusto = ModeloPrivAcaoUsuario::PermitirVerCustoProduto();

    CriaTela();
    GroupBoxCustos->SetVisible(PermiteVerCusto);
    GroupBoxUltimaEntrada->SetVisible(PermiteVerCusto);
    LigaLookups();

    // AfterScroll is the single point where a product is loaded: opening, inserting or cancelling
    // all end in CarregaProduto. Cancelling also resets EstadoGravacao, so a state left by an
    // earlier attempt to save cannot be taken for the next one.
    QueryPro->OnNewRecord = {this, [this](TDataSet &d) { QueryProNewRecord(d); }};
    QueryPro->BeforePost = {this, [this](TDataSet &d) { QueryProBeforePost(d); }};
    QueryPro->AfterScroll = {this, [this](TDataSet &) { CarregaProduto(); }};
    QueryPro->AfterCancel = {this, [this](TDataSet &) {
                                 EstadoGravacao = dsBrowse;
                                 CarregaProduto();
                             }};
    QueryEst->OnNewRecord = {this, [this](TDataSet &d) { QueryEstNewRecord(d); }};
    QueryEst->BeforePost = {this, [this](TDataSet &d) { QueryEstBeforePost(d); }};
    QueryEst->OnCalcFields = {this, [this](TDataSet &d) { QueryEstCalcFields(d); }};
    // Throwing here stops the deletion while the line is still only in the cache, so a packaging
    // used by a sale order or an invoice never becomes a pending delete. Both checks look for one
    // row with this product and this packaging code. A packaging not yet saved has code 0.
    QUVE->BeforeDelete = {
        this, [this](TDataSet &d) {
            const Variant chave =
                VarArrayOf({CodigoProduto(), d.FieldByName(QStringLiteral("uvecod")).AsInteger()});
            if (ExisteRegistroSQL(QStringLiteral("select pvipvcod from pvi "
                                                 "where pviprocod=:0 and "
                                                 "pviuvecod=:1 limit 1"),
                                  chave))
                throw Exception(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo "
                                               "utilizada em \"Pedidos de Venda\"!"));
            if (ExisteRegistroSQL(QStringLiteral("select nfinfcod from nfi "
                                                 "where nfiprocod=:0 and "
                                                 "nfiuvecod=:1 limit 1"),
                                  chave))
                throw Exception(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo "
                                               "utilizada em \"Notas Fiscais\"!"));
        }};
    // A new product still has code 0 here unless one was typed. The line takes whatever code there
    // is, and GravaProduto replaces a code that is 0 or less with the final one before the line is
    // written.
    QProCorte->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("procorteprincprocod")).SetAsInteger(CodigoProduto());
        }};
    QProConversao->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("proconvertprocod")).SetAsInteger(CodigoProduto());
        }};
    // Runs at each post of a conversion line, so the user and time are stamped when a line is
    // changed as well as when it is created. An empty multiplier counts as 0 and is refused.
    QProConversao->BeforePost = {
        this, [](TDataSet &d) {
            if (!(d.FieldByName(QStringLiteral("proconvertmult")).AsInteger() > 0))
                throw Exception(QStringLiteral("O multiplicador do Item deve ser maior que Zero."));
            d.FieldByName(QStringLiteral("proconvertcadusuparcod"))
                .SetAsInteger(Sessao.CodigoUsuario);
            d.FieldByName(QStringLiteral("proconvertcadhorario"))
                .SetValue(Variant(DataHoraServidor()));
        }};
    // Follows the batch under the cursor: its movements are read for the current company and
    // product. With no batch the code 0 is passed instead of a field of an empty row. The movement
    // grid is disabled while its query is closed and reopened underneath it.
    QLote->AfterScroll = {
        this, [this](TDataSet &d) {
            DBGridLoteMv->SetEnabled(false);
            Reabre(
                QueryEstLoteMv,
                {Variant(Sessao.CodigoEmpresa), Variant(CodigoProduto()),
                 Variant(d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("lotecod")).AsInteger())});
            DBGridLoteMv->SetEnabled(true);
        }};
    DsPro->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};

    // Code 0 stands for no product. It gives the query a valid parameter before the first search,
    // so tbNovoClick can open it without asking for an existing product.
    QueryPro->Params()[0].SetValue(Variant(0));
    AtualizaEstado();
    FormPro = this;
}

// The datasets are children of the form and are destroyed only after this body, when the form's
// own members are gone. Their handlers capture the form, so they are removed first; an event
// raised while a dataset closes would otherwise run on a half-destroyed object. A query or event
// added to the constructor with such a handler belongs in this list as well.
TFormPro::~TFormPro()
{
    for (TQuery *q : {QueryPro, QueryEst, QUVE, QueryFPE, QueryCB, QProCorte, QProConversao,
                      QueryItens, QLote, QueryEstLoteMv, QTribE}) {
        q->AfterScroll = nullptr;
        q->AfterCancel = nullptr;
        q->BeforePost = nullptr;
        q->BeforeDelete = nullptr;
        q->OnNewRecord = nullptr;
        q->OnCalcFields = nullptr;
    }
    DsPro->OnStateChange = nullptr;
    if (FormPro == this)
        FormPro = nullptr;
}

// Creates each query with its update object and data source, without opening any of them. Fields
// are declared ahead of the data where the screen needs a label, a required mark, a display width
// or hiding, since these settings must be there before a grid or a check first uses the field.
void TFormPro::CriaDataSets()
{
    QueryPro = NovaQuery(this, "QueryPro", QStringLiteral("select *\nfrom pro\nwhere procod = :0"));
    {
        // A null label leaves the field with its default one. The required marks on description,
        // department, brand and NCM are set on the reference that this helper returns.
        auto f = [this](const char *nome, TFieldType tipo, int tamanho,
                        const char *rotulo) -> TField & {
            TField &campo = QueryPro->AddField(QString::fromLatin1(nome), tipo, tamanho);
            if (rotulo)
                campo.SetDisplayLabel(QString::fromUtf8(rotulo));
            return campo;
        };
        f("procod", ftInteger, 0, "Código");
        f("prodes", ftString, 254, "prodes").SetRequired(true);
        f("proembmaster", ftInteger, 0, "Emb. Master");
        f("prodeppcod", ftInteger, 0, "Departamento").SetRequired(true);
        f("prosecpcod", ftInteger, 0, "Seção");
        f("procatcod", ftInteger, 0, "Categoria");
        f("proscatcod", ftInteger, 0, "Sub-Categoria");
        f("promarcascod", ftInteger, 0, "Marca").SetRequired(true);
        f("proref", ftString, 60, "Referência");
        f("proobs", ftMemo, 0, nullptr);
        f("profamcod", ftInteger, 0, nullptr);
        f("propesoliq", ftFloat, 0, "Peso Líq");
        f("propesobruto", ftFloat, 0, "Pelo Bruto");
        f("procadusuparcod", ftInteger, 0, "Usuário que Cadastrou");
        f("proaltusuparcod", ftInteger, 0, "Usuário que Alterou");
        f("proncm", ftString, 254, "NCM").SetRequired(true);
        f("procadhorario", ftDateTime, 0, nullptr);
        f("proalthorario", ftDateTime, 0, nullptr);
        f("proncmex", ftString, 2, nullptr);
        f("prodesreduzida", ftString, 30, nullptr);
        f("prouvenf", ftString, 1, nullptr);
        f("proarqfoto", ftString, 120, nullptr);
        f("probalanca", ftString, 1, nullptr);
        f("proqtdiavenc", ftInteger, 0, nullptr);
        f("protipo", ftString, 2, "Tipo");
        f("procest", ftString, 15, "CEST");
        f("proespecificacao", ftString, 250, nullptr);
    }
    // No columns are given, so only the delete statement is written here. The insert and update
    // are produced in QueryProBeforePost, after the stamps and defaults have been filled in.
    UsPro = NovoUpdate(this, QueryPro, "UsPro", QStringLiteral("pro"), QString(),
                       {QStringLiteral("procod")});
    DsPro = CriaFonteCadastro(this, QStringLiteral("DsPro"), QueryPro);

    // The available quantity is computed by the database, not stored. An estqtde of 100 with
    // estqtderes 10, estqtdebloq 5, estqtdepend 3 and estqtdediverg 2 gives 80. If one of these
    // columns is null, the result is null, as in any SQL sum. The field is read-only because no
    // column of the table stands behind it.
    QueryEst = NovaQuery(
        this, "QueryEst",
        QStringLiteral("select est.*,\nestqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg "
                       "as qtdedisp\nfrom est\nwhere estprocod = :0 and estempparcod = :1"));
    QueryEst->AddField(QStringLiteral("estappcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código da Aplicação"))
        .SetRequired(true);
    QueryEst->AddField(QStringLiteral("estcecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Categoria de Comissão"))
        .SetRequired(true);
    QueryEst->AddField(QStringLiteral("estcstpiscofinscod"), ftString, 4)
        .SetDisplayLabel(QStringLiteral("CST Pis/Cofins"))
        .SetRequired(true);
    QueryEst->AddField(QStringLiteral("qtdedisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("DISPONÍVEL"))
        .SetReadOnly(true);
    // Has no column in the query; QueryEstCalcFields fills it, and the company's setting for
    // PIS/COFINS credit, read once in the constructor, enters into the result.
    QueryEst->AddCalcField(QStringLiteral("custorealCalculado"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.0000"));
    UsEst = NovoUpdate(this, QueryEst, "UsEst", QStringLiteral("est"), QString(),
                       {QStringLiteral("estempparcod"), QStringLiteral("estprocod")});
    // A row put in edit and posted unchanged writes nothing.
    UsEst->ModifySQL().SetText(QStringLiteral("update est set estprocod = :OLD_estprocod where "
                                              "estempparcod = :OLD_estempparcod and estprocod = "
                                              ":OLD_estprocod"));
    DsEst = CriaFonteCadastro(this, QStringLiteral("DsEst"), QueryEst);

    // One list serves the select, the field declarations and the update statements, so its order
    // matters. Titles are matched to it by position, and the two codes stand at the end because
    // they have no title.
    const QString colunasUVE = QStringLiteral(
        "uvedes,uvetipo,uveun,uvemult,uvedivunit,uvecodbar,uvepesoliq,uvepesobruto,uvealtura,"
        "uvelargura,uveprofundidade,uvevolume,uvelitro,uvepercdifpreco,"
        "uvepermitirvendafracionada,uvedispetiq,uvedispentr,uvedispven,uvedispfv,uvecod,"
        "uveprocod");
    QUVE = NovaQuery(this, "QUVE",
                     QStringLiteral("select ") + colunasUVE +
                         QStringLiteral("\nfrom uve\nwhere uveprocod =:0"));
    {
        const QStringList titulos{QStringLiteral("Embalagem"),
                                  QStringLiteral("Tipo"),
                                  QStringLiteral("UN"),
                                  QStringLiteral("Mult"),
                                  QStringLiteral("Divisor"),
                                  QStringLiteral("Cód. Barras"),
                                  QStringLiteral("Peso Líq."),
                                  QStringLiteral("Peso Bruto"),
                                  QStringLiteral("Altura"),
                                  QStringLiteral("Largura"),
                                  QStringLiteral("Profundidade"),
                                  QStringLiteral("Volume"),
                                  QStringLiteral("Litros"),
                                  QStringLiteral("%Dif.Pr"),
                                  QStringLiteral("Vende Qtde Frac."),
                                  QStringLiteral("Disp.Etiq"),
                                  QStringLiteral("Disp. Entr"),
                                  QStringLiteral("Disp. Venda"),
                                  QStringLiteral("Disp. FV")};
        const QStringList nomes = colunasUVE.split(QLatin1Char(','));
        // Position i picks both the column and its title: 19 titles cover the first 19 of the 21
        // columns, and the remaining uvecod and uveprocod are hidden. A column inserted in the
        // middle of the list needs its title at the same place. Text widths depend on the position
        // too: index 0, the description, gets 20, index 5, the barcode, gets 14 and other texts 4.
        for (int i = 0; i < nomes.size(); ++i) {
            const QString &n = nomes[i];
            const bool texto = n == QLatin1String("uvedes") || n == QLatin1String("uvetipo") ||
                               n == QLatin1String("uveun") || n == QLatin1String("uvecodbar") ||
                               n.startsWith(QLatin1String("uvedisp")) ||
                               n == QLatin1String("uvepermitirvendafracionada");
            const bool inteiro = n == QLatin1String("uvecod") || n == QLatin1String("uveprocod");
            TField &campo = QUVE->AddField(n, texto ? ftString : (inteiro ? ftInteger : ftFloat),
                                           texto ? 60 : 0);
            if (i < titulos.size()) {
                campo.SetDisplayLabel(titulos[i]);
                campo.SetDisplayWidth(texto ? (i == 0 ? 20 : (i == 5 ? 14 : 4)) : 8);
            } else
                campo.SetVisible(false);
        }
    }
    UsUVE = NovoUpdate(this, QUVE, "UsUVE", QStringLiteral("uve"), colunasUVE,
                       {QStringLiteral("uvecod")});
    DsUVE = CriaFonteCadastro(this, QStringLiteral("DsUVE"), QUVE);

    // Holds the table's own columns and nothing else, as it also feeds the insert and update
    // statements. The supplier's name, pardes, is read by a subquery and stays out of this list,
    // so it can be shown and set in the line without being written to fpe.
    const QString colunasFPE =
        QStringLiteral("fpeforparcod,fpecodproforn,fpeqtmaster,fpetipo,fpefrete,fpeipi,fpest,"
                       "fpeoutrasdesp,fpeoutrasdespforn,fpemult,fpeprodes,fpeempparcod,fpeprocod,"
                       "fpefretetipovalor,fpeipitipovalor,fpesttipovalor,fpeoutrasdesptipovalor,"
                       "fpeoutrasdespforntipovalor");
    // The supplier code is written by hand so that the name can follow it directly; section with
    // start 1 then adds the list without its first column, which avoids selecting the code twice.
    QueryFPE = NovaQuery(
        this, "QueryFPE",
        QStringLiteral("select fpeforparcod,(select pardes from par where parcod = fpeforparcod) "
                       "as pardes,") +
            colunasFPE.section(QLatin1Char(','), 1) +
            QStringLiteral("\nfrom fpe\nwhere fpeprocod=:0 and fpeempparcod =:1"));
    {
        struct C
        {
            const char *nome;
            TFieldType tipo;
            int tamanho;
            const char *titulo;
        };
        const C campos[] = {{"fpeforparcod", ftInteger, 0, "Fornecedor"},
                            {"pardes", ftString, 254, "."},
                            {"fpecodproforn", ftString, 60, "Cod Produto"},
                            {"fpeqtmaster", ftInteger, 0, "Qt. Master"},
                            {"fpetipo", ftString, 1, "Tipo"},
                            {"fpefrete", ftFloat, 0, "Frete"},
                            {"fpeipi", ftFloat, 0, "IPI"},
                            {"fpest", ftFloat, 0, "ST"},
                            {"fpeoutrasdesp", ftFloat, 0, "Outras Desp"},
                            {"fpeoutrasdespforn", ftFloat, 0, "Outras Desp Forn"},
                            {"fpemult", ftFloat, 0, "Mult"},
                            {"fpeprodes", ftString, 254, "Des.Produto"},
                            {"fpeempparcod", ftInteger, 0, nullptr},
                            {"fpeprocod", ftInteger, 0, nullptr},
                            {"fpefretetipovalor", ftString, 1, nullptr},
                            {"fpeipitipovalor", ftString, 1, nullptr},
                            {"fpesttipovalor", ftString, 1, nullptr},
                            {"fpeoutrasdesptipovalor", ftString, 1, nullptr},
                            {"fpeoutrasdespforntipovalor", ftString, 1, nullptr}};
        // Entries without a title are fields the program needs but the grid must not show: the
        // keys and the flags telling whether a cost is a percentage or a value.
        for (const C &c : campos) {
            TField &campo = QueryFPE->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
            if (c.titulo)
                campo.SetDisplayLabel(QString::fromUtf8(c.titulo));
            else
                campo.SetVisible(false);
        }
        QueryFPE->FieldByName(QStringLiteral("fpefrete"))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    UsFPE = NovoUpdate(this, QueryFPE, "UsFPE", QStringLiteral("fpe"), colunasFPE,
                       {QStringLiteral("fpeempparcod"), QStringLiteral("fpeprocod"),
                        QStringLiteral("fpeforparcod")});
    DsFPE = CriaFonteCadastro(this, QStringLiteral("DsFPE"), QueryFPE);

    QueryCB = NovaQuery(this, "QueryCB", QStringLiteral("Select *\nFrom cb\nwhere cbprocod = :0"));
    UsCB = NovoUpdate(this, QueryCB, "UsCB", QStringLiteral("cb"),
                      QStringLiteral("cbcod,cbprocod,cbtcbdes"), {QStringLiteral("cbcod")});

    // prodes comes from the join and is there only for display. The update object lists just the
    // three columns of procorte, so a description set in the line is never written. The key is the
    // pair of main product and item.
    QProCorte = NovaQuery(this, "QProCorte",
                          QStringLiteral("select procorte.*,prodes\nfrom procorte\n  join pro on "
                                         "procod = procorteitemprocod\nwhere procorteprincprocod "
                                         "= :0"));
    QProCorte->AddField(QStringLiteral("procorteprincprocod"), ftInteger).SetVisible(false);
    QProCorte->AddField(QStringLiteral("procorteitemprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Item "))
        .SetRequired(true);
    QProCorte->AddField(QStringLiteral("procortepercdesag"), ftFloat)
        .SetDisplayLabel(QStringLiteral("% Desagregação"));
    QProCorte->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descricao"));
    // Both key columns are also in the set list, which allows the item of an existing line to be
    // changed: the update searches by the old pair and stores the new one.
    UsProCorte =
        NovoUpdate(this, QProCorte, "UsProCorte", QStringLiteral("procorte"),
                   QStringLiteral("procorteprincprocod,procorteitemprocod,procortepercdesag"),
                   {QStringLiteral("procorteprincprocod"), QStringLiteral("procorteitemprocod")});
    DsProCorte = CriaFonteCadastro(this, QStringLiteral("DsProCorte"), QProCorte);

    // Same pattern as the disaggregation, with user and time stamps added. Those columns are
    // hidden in the grid but must be declared and listed in the update object to be saved.
    QProConversao = NovaQuery(this, "QProConversao",
                              QStringLiteral("select proconvert.*,prodes\nfrom proconvert\n  "
                                             "join pro on procod = proconvertmpprocod\nwhere "
                                             "proconvertprocod= :0"));
    QProConversao->AddField(QStringLiteral("proconvertprocod"), ftInteger).SetVisible(false);
    QProConversao->AddField(QStringLiteral("proconvertmpprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Item"));
    QProConversao->AddField(QStringLiteral("proconvertmult"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Mult."));
    for (const char *c : {"proconvertcadusuparcod", "proconvertaltusuparcod"})
        QProConversao->AddField(QString::fromLatin1(c), ftInteger).SetVisible(false);
    for (const char *c : {"proconvertcadhorario", "proconvertalthorario"})
        QProConversao->AddField(QString::fromLatin1(c), ftDateTime).SetVisible(false);
    QProConversao->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descricao"));
    UsProConversao = NovoUpdate(
        this, QProConversao, "UsProConversao", QStringLiteral("proconvert"),
        QStringLiteral("proconvertprocod,proconvertmpprocod,proconvertmult,proconvertcadusuparcod,"
                       "proconvertcadhorario,proconvertaltusuparcod,proconvertalthorario"),
        {QStringLiteral("proconvertprocod"), QStringLiteral("proconvertmpprocod")});
    DsProConversao = CriaFonteCadastro(this, QStringLiteral("DsProConversao"), QProConversao);

    QueryItens = NovaQuery(this, "QueryItens",
                           QStringLiteral("select cbicbprocod,cbiitemprocod,prodes,cbiqtde from "
                                          "cbi join pro on cbiitemprocod=procod where "
                                          "cbicbprocod=:0"),
                           false);
    QueryItens->AddField(QStringLiteral("cbicbprocod"), ftInteger).SetVisible(false);
    QueryItens->AddField(QStringLiteral("cbiitemprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryItens->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryItens->AddField(QStringLiteral("cbiqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"));
    DsItens = CriaFonteCadastro(this, QStringLiteral("DsItens"), QueryItens);

    // The left join keeps a batch that has no stock row in this company; its quantity is then
    // null. Note the parameters: here the company is :0 and the product :1, the reverse of the
    // supplier and stock queries, and ReabreDetalhes passes them in that order.
    QLote = NovaQuery(this, "QLote",
                      QStringLiteral("select lotecod,lotedes,lotepartida,lotedtfab,lotedtvenc,"
                                     "estloteqtde\nfrom lote\n  left join estlote on "
                                     "estlotelotecod = lotecod\n                       and "
                                     "estloteprocod = loteprocod\n                       and "
                                     "estloteempparcod = :0\nwhere loteprocod = :1"),
                      false);
    {
        const char *nomes[] = {"lotecod",   "lotedes",    "lotepartida",
                               "lotedtfab", "lotedtvenc", "estloteqtde"};
        const char *titulos[] = {"Código", "Descrição", "Partida", "Dt. Fab", "Dt. Venc", "Qtde"};
        const TFieldType tipos[] = {ftInteger, ftString, ftString, ftDate, ftDate, ftFloat};
        for (int i = 0; i < 6; ++i)
            QLote->AddField(QString::fromLatin1(nomes[i]), tipos[i], tipos[i] == ftString ? 200 : 0)
                .SetDisplayLabel(QString::fromUtf8(titulos[i]));
    }
    DsLote = CriaFonteCadastro(this, QStringLiteral("DsLote"), QLote);

    // Filled from the scroll event of the batch query and listed with the newest movement first.
    // The routine and history are cast to varchar so that the grid receives plain text fields.
    QueryEstLoteMv = NovaQuery(
        this, "QueryEstLoteMv",
        QStringLiteral("select estlotemvcod,estlotemvcadhorario,estlotemvnatcod,estlotemvesp,"
                       "estlotemvuvemult,estlotemvqtde,estlotemvqtdelote,"
                       "cast(estlotemvrotina as varchar(254)) as estlotemvrotina,"
                       "cast(estlotemvhistorico as varchar(254)) as estlotemvhistorico,"
                       "estlotemvdoccod,estlotemvcadusuparcod,pardes,estlotemvempparcod,"
                       "estlotemvprocod\nfrom estlotemv\n  left join par on parcod = "
                       "estlotemvcadusuparcod\nwhere estlotemvempparcod = :0\n      and "
                       "estlotemvprocod = :1\n      and estlotemvlotecod = :2\norder by "
                       "estlotemvcadhorario desc"),
        false);
    DsEstLoteMv = CriaFonteCadastro(this, QStringLiteral("DsEstLoteMv"), QueryEstLoteMv);

    QTribE = CriaQueryTribE(this);
    DsTribE = CriaFonteCadastro(this, QStringLiteral("DsTribE"), QTribE);
}

// Creates the header, the quick search and the pages in the order they appear. All the pages are
// added before DefinePaginas receives the page control, and the contents of most are built after
// that. LigaLookups depends on each edit, button and description made here.
void TFormPro::CriaTela()
{
    auto *layout = new QVBoxLayout(Cliente());
    auto *cabecalho = new QGridLayout;
    DBEditProdes = CriaDBEditCampo(Cliente(), DsPro, QStringLiteral("DBEditProdes"),
                                   QStringLiteral("prodes"), 254);
    DBEditProdes->SetCharCase(ecUpperCase);
    DBEditProref = CriaDBEditCampo(Cliente(), DsPro, QStringLiteral("DBEditProref"),
                                   QStringLiteral("proref"), 20);
    DBEditProdesreduzida = CriaDBEditCampo(Cliente(), DsPro, QStringLiteral("DBEditProdesreduzida"),
                                           QStringLiteral("prodesreduzida"), 30);
    DBEditProdesreduzida->SetCharCase(ecUpperCase);
    DBEditProespecificacao =
        CriaDBEditCampo(Cliente(), DsPro, QStringLiteral("DBEditProespecificacao"),
                        QStringLiteral("proespecificacao"), 250);
    LabelProcod = new TLabel(QStringLiteral("Código"), Cliente());
    LabelProcod->SetName(QStringLiteral("LabelProcod"));
    DBEditProcod = CriaDBEditCampo(Cliente(), DsPro, QStringLiteral("DBEditProcod"),
                                   QStringLiteral("procod"), 9);
    DBEditProcod->setMaximumWidth(90);
    bbProcod = CriaBotaoLista(Cliente(), QStringLiteral("bbProcod"),
                              QStringLiteral("Códigos disponíveis"));
    PoeRotulado(cabecalho, 0, 0, QStringLiteral("Descrição"), DBEditProdes);
    PoeRotulado(cabecalho, 0, 2, QStringLiteral("Referência"), DBEditProref);
    PoeRotulado(cabecalho, 1, 0, QStringLiteral("Descrição Reduzida"), DBEditProdesreduzida);
    PoeRotulado(cabecalho, 1, 2, QStringLiteral("Especificação"), DBEditProespecificacao);
    cabecalho->addWidget(LabelProcod, 0, 4);
    cabecalho->addLayout(Linha({DBEditProcod, bbProcod}), 0, 5);
    cabecalho->setColumnStretch(1, 3);
    cabecalho->setColumnStretch(3, 2);
    layout->addLayout(cabecalho);

    for (TDBEdit *e : {DBEditProdes, DBEditProref, DBEditProdesreduzida, DBEditProespecificacao}) {
        e->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
        e->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    }

    GroupBoxBuscaRapida = new TGroupBox(QStringLiteral("Busca Rápida"), Cliente());
    GroupBoxBuscaRapida->SetName(QStringLiteral("GroupBoxBuscaRapida"));
    EditBuscaRapida = NovoEdit(GroupBoxBuscaRapida, "EditBuscaRapida");
    cbBuscaRapida =
        Escolha(GroupBoxBuscaRapida, "cbBuscaRapida", {QStringLiteral("por Cód. Barras")});
    auto *busca = new QHBoxLayout(GroupBoxBuscaRapida);
    busca->addWidget(EditBuscaRapida, 1);
    busca->addWidget(cbBuscaRapida);
    layout->addWidget(GroupBoxBuscaRapida);
    // Limits the quick search to the characters of a number, in line with its only option, the
    // barcode.
    TCompCtrl::Cria(EditBuscaRapida)->AceitarDecimal();
    LigaTextoBuscaRapida(this, EditBuscaRapida);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    // The page pointer is a reference to the form's member, so one call both adds the page and
    // stores it.
    auto pagina = [this](TTabSheet *&aba, const char *nome, const QString &titulo) {
        aba = PageControl1->AddPage(titulo);
        aba->SetName(QString::fromLatin1(nome));
    };
    pagina(TabProduto, "TabProduto", QStringLiteral("Produto"));
    pagina(TabFornecedor, "TabFornecedor", QStringLiteral("Fornecedor"));
    pagina(TabEstoque, "TabEstoque", QStringLiteral("Estoque"));
    pagina(TabTributacao, "TabTributacao", QStringLiteral("Tributação"));
    pagina(TabItensCesta, "TabItensCesta", QStringLiteral("Itens da Cesta Básica"));
    pagina(TabLotes, "TabLotes", QStringLiteral("Lotes"));
    pagina(TabDesagregacao, "TabDesagregacao", QStringLiteral("Desagregação"));
    pagina(TabConversao, "TabConversao", QStringLiteral("Conversão de Estoque"));
    pagina(TabConsulta, "TabConsulta", QStringLiteral("Consulta"));
    {
        auto *lc = new QVBoxLayout(TabConsulta);
        FrameConsulta = new TFrameConsultaProduto(TabConsulta);
        lc->addWidget(FrameConsulta);
        FrameConsulta->IniciaDatas();
    }
    if (Cadastro())
        Cadastro()->DefinePaginas(PageControl1);
    CriaAbaProduto(TabProduto);
    CriaAbaFornecedor(TabFornecedor);
    CriaAbaEstoque(TabEstoque);
    CriaAbaTributacao(TabTributacao);
    CriaAbasMenores();
    PageControl1->SetActivePage(TabProduto);
    // Leaving a tab ends the lookup under way.
    PageControl1->OnChanging = {this, [](QObject *, bool &) { LookupConcluido = true; }};
}

// Builds the classification codes, the image box and the packaging editor with its grid. The
// packaging edits are not bound to the dataset: a line is typed in them, checked as a whole and
// copied by ConfirmaEmbalagem, so a half-typed packaging never reaches QUVE.
void TFormPro::CriaAbaProduto(QWidget *p)
{
    auto *layout = new QVBoxLayout(p);
    auto *topo = new QHBoxLayout;
    auto *grade = new QGridLayout;
    // The edit, description and button are passed as references to the form's members, and this
    // call creates and stores all three. The data source differs by line: the application and the
    // commission category belong to the stock row, the others to the product.
    auto codigo = [&](TDBEdit *&edit, const char *nome, const char *campo, TDataSource *fonte,
                      TEdit *&des, const char *nomeDes, TBitBtn *&botao, const char *nomeBotao,
                      const QString &dica) {
        edit = CriaDBEditCampo(p, fonte, QString::fromLatin1(nome), QString::fromLatin1(campo), 6);
        edit->setMaximumWidth(80);
        des = CriaEditDescricao(p, QString::fromLatin1(nomeDes));
        botao = CriaBotaoLista(p, QString::fromLatin1(nomeBotao), dica);
    };
    codigo(DBEditMarca, "DBEditMarca", "promarcascod", DsPro, EditMarcaDes, "EditMarcaDes", bbMarca,
           "bbMarca", QStringLiteral("Listagem de Marcas dos Produtos"));
    SBMarca = BotaoMais(p, "SBMarca");
    codigo(DBEditFamilia, "DBEditFamilia", "profamcod", DsPro, EditFamDes, "EditFamDes", bbFam,
           "bbFam", QStringLiteral("Listagem de Famílias"));
    sbFam = BotaoMais(p, "sbFam");
    codigo(DBEditAppCod, "DBEditAppCod", "estappcod", DsEst, EditAppDes, "EditAppDes", bbApp,
           "bbApp", QStringLiteral("Listagem de Aplicações"));
    codigo(DBEditDeppCod, "DBEditDeppCod", "prodeppcod", DsPro, EditDepPDes, "EditDepPDes", bbDepp,
           "bbDepp", QStringLiteral("Listagem de Departamentos"));
    sbDepp = BotaoMais(p, "sbDepp");
    codigo(DBEditSecpCod, "DBEditSecpCod", "prosecpcod", DsPro, EditSecPDes, "EditSecPDes", bbSecp,
           "bbSecp", QStringLiteral("Listagem de Seções"));
    sbSecp = BotaoMais(p, "sbSecp");
    codigo(DBEditCatCod, "DBEditCatCod", "procatcod", DsPro, EditCatDes, "EditCatDes", bbCat,
           "bbCat", QStringLiteral("Listagem de Categorias"));
    sbCat = BotaoMais(p, "sbCat");
    codigo(DBEditScatCod, "DBEditScatCod", "proscatcod", DsPro, EditSCatDes, "EditSCatDes", bbSCat,
           "bbSCat", QStringLiteral("Listagem de Sub-Categorias"));
    sbSCat = BotaoMais(p, "sbSCat");
    codigo(DBEditCECod, "DBEditCECod", "estcecod", DsEst, EditCEDes, "EditCEDes", bbCE, "bbCE",
           QStringLiteral("Listagem de Categorias de Comissão"));
    struct L
    {
        const char *rotulo;
        QWidget *cod, *botao, *mais, *des;
    };
    const L linhas[] = {{"Marca", DBEditMarca, bbMarca, SBMarca, EditMarcaDes},
                        {"Família", DBEditFamilia, bbFam, sbFam, EditFamDes},
                        {"Aplicação", DBEditAppCod, bbApp, nullptr, EditAppDes},
                        {"Departamento", DBEditDeppCod, bbDepp, sbDepp, EditDepPDes},
                        {"Seção", DBEditSecpCod, bbSecp, sbSecp, EditSecPDes},
                        {"Categoria", DBEditCatCod, bbCat, sbCat, EditCatDes},
                        {"Sub-Categoria", DBEditScatCod, bbSCat, sbSCat, EditSCatDes},
                        {"Comissão", DBEditCECod, bbCE, nullptr, EditCEDes}};
    int r = 0;
    // The row number drives the position, so a line is added just by extending the table above. A
    // null third control marks a classification without a "+" button.
    for (const L &l : linhas) {
        grade->addWidget(new TLabel(QString::fromUtf8(l.rotulo), p), r, 0);
        PoeLinhaCodigo(grade, r, l.cod, l.botao, l.mais, l.des);
        ++r;
    }
    topo->addLayout(grade, 1);

    auto *imagem = new TGroupBox(QStringLiteral("Imagem"), p);
    imagem->SetName(QStringLiteral("GroupBoxImagem"));
    auto *li = new QVBoxLayout(imagem);
    ImgFotoProduto = new TImage(imagem);
    ImgFotoProduto->SetName(QStringLiteral("ImgFotoProduto"));
    ImgFotoProduto->setMinimumSize(160, 120);
    EditImagem = NovoEdit(imagem, "EditImagem");
    EditImagem->SetReadOnly(true);
    sbSelecionarImagem = new TSpeedButton(imagem);
    sbSelecionarImagem->SetName(QStringLiteral("sbSelecionarImagem"));
    sbSelecionarImagem->SetCaption(QStringLiteral("..."));
    sbSelecionarImagem->SetHint(QStringLiteral("Buscar imagem"));
    sbLimparImagem = new TSpeedButton(imagem);
    sbLimparImagem->SetName(QStringLiteral("sbLimparImagem"));
    sbLimparImagem->SetCaption(QStringLiteral("X"));
    li->addWidget(ImgFotoProduto, 1);
    li->addLayout(Linha({EditImagem, sbSelecionarImagem, sbLimparImagem}));
    topo->addWidget(imagem);
    layout->addLayout(topo);
    // Only the chosen path is put into the product at this point. The file itself is handled at
    // the save, when ArmazenaImagem replaces this path by that of the stored image. Outside an
    // edit the click does nothing.
    sbSelecionarImagem->OnClick = {
        this, [this](QObject *) {
            if (!Editando())
                return;
            TFileDialogRequest pedido;
            pedido.Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
                                           "(*.jpeg)|*.jpeg");
            QStringList arquivos;
            if (!Dialogs().OpenFile(pedido, arquivos) || arquivos.isEmpty())
                return;
            const QString arquivo = arquivos.first();
            QueryPro->FieldByName(QStringLiteral("proarqfoto")).SetAsString(arquivo);
            MostraImagem();
        }};
    // Clearing the field also keeps the save from storing an image, because ArmazenaImagem is
    // called only for a path that is not empty.
    sbLimparImagem->OnClick = {this, [this](QObject *) {
                                   if (!Editando())
                                       return;
                                   QueryPro->FieldByName(QStringLiteral("proarqfoto")).Clear();
                                   MostraImagem();
                               }};

    // Sale packagings.
    GroupBoxEmbalagens = new TGroupBox(QStringLiteral("Embalagens de venda"), p);
    GroupBoxEmbalagens->SetName(QStringLiteral("GroupBoxEmbalagens"));
    auto *le = new QVBoxLayout(GroupBoxEmbalagens);
    QWidget *g = GroupBoxEmbalagens;
    EditUVEVDes = NovoEdit(g, "EditUVEVDes", 20);
    EditUVEVDes->SetCharCase(ecUpperCase);
    EditUVEVUn = NovoEdit(g, "EditUVEVUn", 8, 50);
    EditUVEVUn->SetCharCase(ecUpperCase);
    bbUnidade =
        CriaBotaoLista(g, QStringLiteral("bbUnidade"), QStringLiteral("Listagem de Unidades"));
    bbUnidade->SetVisible(false);
    sbUnidade = BotaoMais(g, "sbUnidade");
    EditUVEVCodBar = NovoEdit(g, "EditUVEVCodBar", 20, 130);
    EditUVEVMult = NovoEdit(g, "EditUVEVMult", 8, 60);
    EditUVEVDiv = NovoEdit(g, "EditUVEVDiv", 8, 60);
    EditUVEVPesoLiq = NovoEdit(g, "EditUVEVPesoLiq", 8, 60);
    EditUVEVPesoBruto = NovoEdit(g, "EditUVEVPesoBruto", 8, 60);
    EditUVEVAltura = NovoEdit(g, "EditUVEVAltura", 8, 60);
    EditUVEVLargura = NovoEdit(g, "EditUVEVLargura", 8, 60);
    EditUVEVProfundidade = NovoEdit(g, "EditUVEVProfundidade", 8, 60);
    EditUVEVVolume = NovoEdit(g, "EditUVEVVolume", 8, 60);
    EditUVEVLitros = NovoEdit(g, "EditUVEVLitros", 8, 60);
    EditUVEVPercDifPreco = NovoEdit(g, "EditUVEVPercDifPreco", 8, 60);
    EditUVEUsaQtdeFrac = NovoEdit(g, "EditUVEUsaQtdeFrac", 8, 40);
    EditUVEDispEtiq = NovoEdit(g, "EditUVEDispEtiq", 8, 40);
    EditUVEEntr = NovoEdit(g, "EditUVEEntr", 8, 40);
    EditUVEVDispVen = NovoEdit(g, "EditUVEVDispVen", 8, 40);
    EditUVEVDispFV = NovoEdit(g, "EditUVEVDispFV", 8, 40);
    for (TEdit *e :
         {EditUVEUsaQtdeFrac, EditUVEDispEtiq, EditUVEEntr, EditUVEVDispVen, EditUVEVDispFV})
        e->SetCharCase(ecUpperCase);
    cbTipoUVE =
        Escolha(g, "cbTipoUVE", {QStringLiteral("Principal"), QStringLiteral("Alternativo")});
    // Hidden memory of the line loaded for alteration. Empty means that a new packaging is being
    // typed; otherwise it holds the description under which the line is known, which
    // ConfirmaEmbalagem needs when the description itself has been changed.
    EditUveDesAnterior = NovoEdit(g, "EditUveDesAnterior");
    EditUveDesAnterior->SetVisible(false);
    auto *ge = new QGridLayout;
    struct E
    {
        const char *rotulo;
        QWidget *w;
    };
    const E editores[] = {{"Embalagem", EditUVEVDes},
                          {"Tipo", cbTipoUVE},
                          {"UN", EditUVEVUn},
                          {"Cod.Barras", EditUVEVCodBar},
                          {"Mult", EditUVEVMult},
                          {"Divisor", EditUVEVDiv},
                          {"Peso Líq.", EditUVEVPesoLiq},
                          {"Peso Bruto", EditUVEVPesoBruto},
                          {"Altura", EditUVEVAltura},
                          {"Largura", EditUVEVLargura},
                          {"Profundidade", EditUVEVProfundidade},
                          {"Volume", EditUVEVVolume},
                          {"Litros", EditUVEVLitros},
                          {"%Dif.Pr", EditUVEVPercDifPreco},
                          {"Usa Qtde Fracionada", EditUVEUsaQtdeFrac},
                          {"Disp.Etiq", EditUVEDispEtiq},
                          {"Disp.Entr", EditUVEEntr},
                          {"Disp.Ven", EditUVEVDispVen},
                          {"Disp.FV", EditUVEVDispFV}};
    int col = 0;
    // Editors are laid out ten to a band, and each band takes two grid rows, labels above and
    // edits below. Index 12, the litres, gives band 1 and column 2: its label is in row 2 and its
    // edit in row 3.
    for (const E &e : editores) {
        ge->addWidget(new TLabel(QString::fromUtf8(e.rotulo), g), (col / 10) * 2, col % 10);
        if (e.w == EditUVEVUn)
            ge->addLayout(Linha({EditUVEVUn, bbUnidade, sbUnidade}), (col / 10) * 2 + 1, col % 10);
        else
            ge->addWidget(e.w, (col / 10) * 2 + 1, col % 10);
        ++col;
    }
    le->addLayout(ge);
    DBGridUVE = Grade(g, "DBGridUVE", DsUVE);
    le->addWidget(DBGridUVE, 1);
    layout->addWidget(GroupBoxEmbalagens, 1);

    // Line-editor behaviour: defaults on entering, key filters, the line's own events.
    const QList<QPair<TEdit *, QString>> padroes{
        {EditUVEVUn, QStringLiteral("UN")},          {EditUVEVMult, QStringLiteral("1")},
        {EditUVEVDiv, QStringLiteral("1")},          {EditUVEVPesoLiq, QStringLiteral("0")},
        {EditUVEVPesoBruto, QStringLiteral("0")},    {EditUVEVAltura, QStringLiteral("0")},
        {EditUVEVLargura, QStringLiteral("0")},      {EditUVEVProfundidade, QStringLiteral("0")},
        {EditUVEVVolume, QStringLiteral("0")},       {EditUVEVLitros, QStringLiteral("0")},
        {EditUVEVPercDifPreco, QStringLiteral("0")}, {EditUVEUsaQtdeFrac, QStringLiteral("N")},
        {EditUVEDispEtiq, QStringLiteral("N")},      {EditUVEEntr, QStringLiteral("S")},
        {EditUVEVDispVen, QStringLiteral("S")},      {EditUVEVDispFV, QStringLiteral("S")}};
    // The default is filled in on entering, and only into an empty edit, so a loaded value is
    // never replaced. The edit and its default are copied into the handler because the list is
    // local to this method. A handler that was already there is kept and called afterwards.
    for (const auto &pd : padroes) {
        TEdit *e = pd.first;
        const QString valor = pd.second;
        TNotifyEvent anterior = e->OnEnter;
        e->OnEnter = {this, [e, valor, anterior](QObject *s) {
                          if (e->Text().isEmpty())
                              e->SetText(valor);
                          e->SelectAll();
                          if (anterior)
                              anterior(s);
                      }};
    }
    for (TEdit *e :
         {EditUVEVCodBar, EditUVEVMult, EditUVEVPesoLiq, EditUVEVPesoBruto, EditUVEVAltura,
          EditUVEVLargura, EditUVEVProfundidade, EditUVEVDiv, EditUVEVLitros, EditUVEVPercDifPreco})
        TCompCtrl::Cria(e)->AceitarDecimal();
    TCompCtrl::Cria(EditUVEVVolume)->AceitarNumeros();
    TCompCtrl::Cria(EditUVEVUn)->AceitarLetras();
    TCompCtrl::Cria(EditUVEVDispFV)->AceitarLetras();
    // Control characters such as Backspace and Enter lie below the space and pass untouched. Of
    // the printable keys only S and N are accepted, in either case, and are turned into capitals:
    // "s" enters as "S" and "x" is dropped.
    for (TEdit *e : {EditUVEUsaQtdeFrac, EditUVEDispEtiq, EditUVEEntr, EditUVEVDispVen})
        e->OnKeyPress = {this, [](QObject *, QChar &k) {
                             const QChar u = k.toUpper();
                             if (k >= QChar(u' ') && u != QChar(u'S') && u != QChar(u'N'))
                                 k = QChar();
                             else if (k >= QChar(u' '))
                                 k = u;
                         }};
    EditUVEVDes->OnExit = {this, [this](QObject *) { CarregaEmbalagemExistente(); }};
    // Proposes the type on entry. A new line starts as principal, and it becomes alternative as
    // soon as another packaging is found to be principal. The line with the same description is
    // left out, so a principal line being altered does not rule itself out. The search moves the
    // cursor of QUVE, which is harmless only because ConfirmaEmbalagem locates its line again.
    cbTipoUVE->OnEnter = {
        this, [this](QObject *) {
            if (EditUveDesAnterior->Text().isEmpty())
                cbTipoUVE->SetItemIndex(0);
            const QString des = EditUVEVDes->Text();
            for (QUVE->First(); !QUVE->Eof(); QUVE->Next())
                if (QUVE->FieldByName(QStringLiteral("uvedes")).AsString() != des &&
                    QUVE->FieldByName(QStringLiteral("uvetipo")).AsString() == QLatin1String("P")) {
                    cbTipoUVE->SetItemIndex(1);
                    break;
                }
        }};
    // Takes the description from the grid's row and then follows the same path as typing it,
    // including the question about what to do with the existing line.
    DBGridUVE->OnDblClick = {this, [this](QObject *) {
                                 if (!Editando() || QUVE->IsEmpty())
                                     return;
                                 EditUVEVDes->SetText(
                                     QUVE->FieldByName(QStringLiteral("uvedes")).AsString());
                                 CarregaEmbalagemExistente();
                             }};
    sbUnidade->OnClick = {this, [](QObject *) { MostrarForm(FormUnidade); }};
}

// Builds the supplier editor on the same principle as the packagings: free edits, a hidden code of
// the loaded line, and a grid over the cached lines. The edit for the multiplier ends the line, as
// Enter there calls ConfirmaFornecedor.
void TFormPro::CriaAbaFornecedor(QWidget *p)
{
    auto *layout = new QVBoxLayout(p);
    GBFPE = new TGroupBox(QString(), p);
    GBFPE->SetName(QStringLiteral("GBFPE"));
    QWidget *g = GBFPE;
    EditFpeCod = NovoEdit(g, "EditFpeCod", 8, 80);
    EditFPEDes = CriaEditDescricao(g, QStringLiteral("EditFPEDes"));
    bbFPE = CriaBotaoLista(g, QStringLiteral("bbFPE"), QStringLiteral("Listagem de Fornecedores"));
    sbForn = BotaoMais(g, "sbForn");
    EditFPEcodproforn = NovoEdit(g, "EditFPEcodproforn", 50);
    cbFPETipo =
        Escolha(g, "cbFPETipo", {QStringLiteral("Principal"), QStringLiteral("Alternativo")});
    EditFPEMult = NovoEdit(g, "EditFPEMult", 0, 80);
    EditFPEqtMaster = NovoEdit(g, "EditFPEqtMaster", 0, 80);
    EditFPEqtMaster->SetText(QStringLiteral("1"));
    MemoFornProDes = new TMemo(g);
    MemoFornProDes->SetName(QStringLiteral("MemoFornProDes"));
    MemoFornProDes->setMaximumHeight(50);
    // Remembers the supplier code of the line loaded for alteration and is empty for a new line.
    // It lets the supplier of an existing line be exchanged without creating a second one.
    EditFPECodAnterior = NovoEdit(g, "EditFPECodAnterior");
    EditFPECodAnterior->SetVisible(false);
    const QStringList pv{QStringLiteral("Percentual"), QStringLiteral("Valor")};
    EditFPEPercValorFrete = NovoEdit(g, "EditFPEPercValorFrete", 0, 80);
    EditFPEPercValorIPI = NovoEdit(g, "EditFPEPercValorIPI", 0, 80);
    EditFPEPercValorST = NovoEdit(g, "EditFPEPercValorST", 0, 80);
    EditFPEPercValorOutrasDesp = NovoEdit(g, "EditFPEPercValorOutrasDesp", 0, 80);
    EditFPEPercValorOutrasDespForn = NovoEdit(g, "EditFPEPercValorOutrasDespForn", 0, 80);
    cbFPEFreteTipo = Escolha(g, "cbFPEFreteTipo", pv);
    cbFPEIPITipo = Escolha(g, "cbFPEIPITipo", pv);
    cbFPESTTipo = Escolha(g, "cbFPESTTipo", pv);
    cbFPEOutrasDespTipo = Escolha(g, "cbFPEOutrasDespTipo", pv);
    cbFPEOutrasDespFornTipo = Escolha(g, "cbFPEOutrasDespFornTipo", pv);
    auto *grade = new QGridLayout(g);
    grade->addWidget(new TLabel(QStringLiteral("Fornecedor"), g), 0, 0);
    grade->addLayout(Linha({EditFpeCod, bbFPE, sbForn, EditFPEDes}), 0, 1, 1, 5);
    PoeRotulado(grade, 1, 0, QStringLiteral("Código do Produto"), EditFPEcodproforn);
    PoeRotulado(grade, 1, 2, QStringLiteral("Tipo"), cbFPETipo);
    PoeRotulado(grade, 2, 0, QStringLiteral("Multiplicador"), EditFPEMult);
    PoeRotulado(grade, 2, 2, QStringLiteral("Qt. Master"), EditFPEqtMaster);
    grade->addWidget(new TLabel(QStringLiteral("Descrição do Produto para o Fornecedor"), g), 3, 0);
    grade->addWidget(MemoFornProDes, 3, 1, 1, 5);
    // Gives each kind of cost its own box in row 4 of the grid, at the column passed in, and
    // limits its value to decimal input.
    auto custo = [&](int c, const char *titulo, TEdit *valor, TComboBox *tipo) {
        auto *gb = new TGroupBox(QString::fromUtf8(titulo), g);
        auto *l = new QGridLayout(gb);
        PoeRotulado(l, 0, 0, QStringLiteral("Valor/Perc"), valor);
        PoeRotulado(l, 1, 0, QStringLiteral("Tipo"), tipo);
        grade->addWidget(gb, 4, c);
        TCompCtrl::Cria(valor)->AceitarDecimal();
    };
    custo(0, "Frete", EditFPEPercValorFrete, cbFPEFreteTipo);
    custo(1, "IPI", EditFPEPercValorIPI, cbFPEIPITipo);
    custo(2, "Subst. Tributária", EditFPEPercValorST, cbFPESTTipo);
    custo(3, "Outras Desp.", EditFPEPercValorOutrasDesp, cbFPEOutrasDespTipo);
    custo(4, "Outras Desp. Fornecedor", EditFPEPercValorOutrasDespForn, cbFPEOutrasDespFornTipo);
    layout->addWidget(GBFPE);
    DBGridFPE = Grade(p, "DBGridFPE", DsFPE);
    layout->addWidget(DBGridFPE, 1);

    TCompCtrl::Cria(EditFPEMult)->AceitarDecimal();
    TCompCtrl::Cria(EditFPEqtMaster)->AceitarNumeros();
    EditFPEMult->OnEnter = {this, [this](QObject *) {
                                if (EditFPEMult->Text().isEmpty())
                                    EditFPEMult->SetText(QStringLiteral("1"));
                            }};
    // Works like the packaging type: principal by default for a new line, alternative when a
    // different supplier is already principal. Both the typed code and the loaded one are skipped,
    // so a principal supplier being replaced by another does not count against itself. Text that
    // is not a number counts as 0.
    cbFPETipo->OnEnter = {
        this, [this](QObject *) {
            if (EditFPECodAnterior->Text().isEmpty())
                cbFPETipo->SetItemIndex(0);
            const int digitado = EditFpeCod->Text().trimmed().toInt();
            const int carregado = EditFPECodAnterior->Text().trimmed().toInt();
            for (QueryFPE->First(); !QueryFPE->Eof(); QueryFPE->Next()) {
                const int f = QueryFPE->FieldByName(QStringLiteral("fpeforparcod")).AsInteger();
                if (f != digitado && f != carregado &&
                    QueryFPE->FieldByName(QStringLiteral("fpetipo")).AsString() ==
                        QLatin1String("P")) {
                    cbFPETipo->SetItemIndex(1);
                    break;
                }
            }
        }};
    // Noting the code in ultimoFornecedor_ before loading keeps the exit handler of EditFpeCod
    // from looking the same supplier up and asking the question a second time.
    DBGridFPE->OnDblClick = {
        this, [this](QObject *) {
            if (!Editando() || QueryFPE->IsEmpty())
                return;
            EditFpeCod->SetText(QueryFPE->FieldByName(QStringLiteral("fpeforparcod")).AsString());
            EditFPEDes->SetText(QueryFPE->FieldByName(QStringLiteral("pardes")).AsString());
            ultimoFornecedor_ = EditFpeCod->Text();
            CarregaFornecedorExistente();
        }};
    sbForn->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formforn")); }};
}

// CriaGruposEstoque has to run first, because the rest of the method adds its controls to
// GradeEstoque, GroupBoxUltimaEntrada and GradeUltimaEntrada. Most marks belong to the stock row
// and so hold for the current company only; the scale mark and the product type belong to the
// product.
void TFormPro::CriaAbaEstoque(QWidget *p)
{
    CriaGruposEstoque(
        p, DsPro, DsEst,
        {"DBEditCredICMSPerc", "DBEditCredICMSVl", "EditCadUsuario", "EditAltUsuario"});
    GradeEstoque->addWidget(
        CriaGrupoMarcas(p, QStringLiteral("GroupBoxDisponivel"), QStringLiteral("Disponível para"),
                        {{&DBCheckBoxForaLinha, "DBCheckBoxForaLinha", QStringLiteral("Fora Linha"),
                          DsEst, "estforalinha"},
                         {&DBCheckBoxDispFV, "DBCheckBoxDispFV", QStringLiteral("Força de Vendas"),
                          DsEst, "estdispfv"},
                         {&DBCheckBoxDispVen, "DBCheckBoxDispVen", QStringLiteral("Venda"), DsEst,
                          "estdispven"},
                         {&DBCheckBoxControleLote, "DBCheckBoxControleLote",
                          QStringLiteral("Usa controle de lote"), DsEst, "estusacontrolelote"},
                         {&DBCheckBoxBalanca, "DBCheckBoxBalanca", QStringLiteral("Balança"), DsPro,
                          "probalanca"}}),
        1, 1);
    DBCheckBoxForaLinha->SetHint(
        QStringLiteral("Fora de linha é um produto que não será mais fabricado."));
    GradeEstoque->addWidget(
        CriaGrupoMarcas(p, QStringLiteral("GroupBoxFinanceiro"), QStringLiteral("Financeiro"),
                        {{&DBCheckBoxCalcDebCred, "DBCheckBoxCalcDebCred",
                          QStringLiteral("Calcula Débito/Crédito"), DsEst, "estcalcdebcred"}}),
        2, 1);
    DBRadioGroupTipo = CriaRadioTipoProduto(p, "DBRadioGroupTipo", DsPro);
    GradeEstoque->addWidget(DBRadioGroupTipo, 3, 1);

    // The benefit ICMS credit and the DANFE packaging sit with the last entry.
    QWidget *u = GroupBoxUltimaEntrada;
    auto editavel = [&](const char *nome, const char *campo) {
        TDBEdit *e =
            CriaDBEditCampo(u, DsEst, QString::fromLatin1(nome), QString::fromLatin1(campo));
        e->setMaximumWidth(150);
        return e;
    };
    PoeRotulado(GradeUltimaEntrada, 2, 4, QStringLiteral("Créd ICMS Benef Perc(%)"),
                editavel("DBEditCredICMSEfetPerc", "estperccredicmsefetultentr"));
    PoeRotulado(GradeUltimaEntrada, 3, 4, QStringLiteral("Créd ICMS Benef Vlr (R$)"),
                editavel("DBEditCredICMSEfetVl", "estvlcredicmsefetultentr"));
    DBRadioGroupUveNF = CriaRadioEmbalagemDANFE(u, "DBRadioGroupUveNF", DsPro);
    GradeUltimaEntrada->addWidget(DBRadioGroupUveNF, 4, 4, 2, 2);
}

void TFormPro::CriaAbaTributacao(QWidget *p)
{
    DBGridTribE = TControlesTributacaoProduto::CriaAbaTributacao(
        p, DsPro, DsEst, DsTribE, QStringLiteral("DBGridTribE"), true);
}

// Fills the basket, batch, disaggregation and conversion pages. The last two share one builder,
// whose returned controls are copied into the form's members before LigaLookups attaches the
// lookups and grid panels to them.
void TFormPro::CriaAbasMenores()
{
    DBGridItens = Grade(TabItensCesta, "DBGridItens", DsItens);
    (new QVBoxLayout(TabItensCesta))->addWidget(DBGridItens);

    auto *ll = new QVBoxLayout(TabLotes);
    auto *gLote = new TGroupBox(QStringLiteral("Lotes"), TabLotes);
    DBGridLote = Grade(gLote, "DBGridLote", DsLote);
    (new QVBoxLayout(gLote))->addWidget(DBGridLote);
    auto *gMv = new TGroupBox(QStringLiteral("Movimentação dos Lotes"), TabLotes);
    DBGridLoteMv = Grade(gMv, "DBGridLoteMv", DsEstLoteMv);
    (new QVBoxLayout(gMv))->addWidget(DBGridLoteMv);
    ll->addWidget(gLote, 1);
    ll->addWidget(gMv, 1);
    // Both grids open the batch under the cursor of QLote. That also fits the lower grid, since it
    // lists the movements of just that batch.
    DBGridLote->OnDblClick = {this, &TFormPro::AbreLote};
    DBGridLoteMv->OnDblClick = {this, &TFormPro::AbreLote};
    // Colours a movement by its nature: "E" in green and any other value in red.
    DBGridLoteMv->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            const bool entrada =
                QueryEstLoteMv->FieldByName(QStringLiteral("estlotemvnatcod")).AsString() ==
                QLatin1String("E");
            DesenhaCelulaGrid(DBGridLoteMv, entrada ? clGreen : clRed, rect, this, estado, coluna);
        }};

    const TAbaItensProduto d = CriaAbaItensProduto(
        TabDesagregacao, "EditProCorteItemCod", "EditProCorteItemDes", "bbProCorte",
        "EditProCortePerc", QStringLiteral("Percentual"), "DBGridDesagregacao", DsProCorte);
    EditProCorteItemCod = d.Cod;
    EditProCorteItemDes = d.Des;
    bbProCorte = d.Botao;
    EditProCortePerc = d.Valor;
    DBGridDesagregacao = d.Grade;
    TCompCtrl::Cria(EditProCortePerc)->AceitarDecimal();

    const TAbaItensProduto c =
        CriaAbaItensProduto(TabConversao, "EditProConvertCod", "EditProConvertDes", "bbProConvert",
                            "EditProConvertMult", QStringLiteral("Multiplicador"),
                            "DBGridProConversao", DsProConversao);
    EditProConvertCod = c.Cod;
    EditProConvertDes = c.Des;
    bbProConvert = c.Botao;
    EditProConvertMult = c.Valor;
    DBGridProConversao = c.Grade;
    TCompCtrl::Cria(EditProConvertMult)->AceitarNumeros();
}

// Attaches the code lookups. One closure sends every statement request made through it to
// SQLLookup, which recognises the asking control by its address, so a new lookup that uses it
// needs a branch there. The product code, the classification levels and the supplier get exit
// handlers of their own, set before their lookup is created.
void TFormPro::LigaLookups()
{
    auto sql = [this](QObject *s, int t, QString &q) { SQLLookup(s, t, q); };
    // The code of a new product: only a typed code other than 0 is looked up among the free
    // ones.
    DBEditProcod->OnExit = {this, [this](QObject *) {
                                // The handler is installed before the lookup exists, so the member
                                // is read at each exit and tested for null. Outside an insert the
                                // code cannot be chosen, and a code left at 0 is drawn at the
                                // save; both cases end here without a search.
                                TCriadorLookup *l = lookupProcod_;
                                if (!l || QueryPro->State() != dsInsert ||
                                    DBEditProcod->Text().trimmed().toInt() == 0 ||
                                    !l->CodigoAlterado())
                                    return;
                                l->Executar(DBEditProcod);
                            }};
    lookupProcod_ = TCriadorLookup::Create(DBEditProcod, {}, bbProcod, sql);
    TCriadorLookup::Create(DBEditMarca, {EditMarcaDes}, bbMarca, sql);
    TCriadorLookup::Create(DBEditFamilia, {EditFamDes}, bbFam, sql);
    TCriadorLookup::Create(DBEditAppCod, {EditAppDes}, bbApp, sql);
    TCriadorLookup::Create(DBEditCECod, {EditCEDes}, bbCE, sql);
    lookupNcm_ = TCriadorLookup::Create(DBEditNCM, {EditNcmDes}, bbNcm, sql);
    // The NCM and the tax situation codes are kept as text, so the number filter is turned off for
    // them.
    lookupNcm_->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditPisCofins_cst, {EditPisCofinsCstDes}, bbcstpiscofins, sql)
        ->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditIPI_CST, {EditIPICSTDes}, bbCST_IPI, sql)
        ->SetFiltrarNumeros(false);
    LigaLookupsCestGenero(this);
    // Choosing an NCM from its list reopens the tax groups (of the stored NCM).
    bbNcm->OnClick = {this, [this](QObject *) {
                          if (!Editando())
                              return;
                          // When no NCM is chosen the tax groups are closed rather than left
                          // showing, and a later reload of the product opens them again.
                          const bool escolheu = lookupNcm_ && lookupNcm_->Executar(bbNcm);
                          if (escolheu)
                              Reabre(QTribE, {Variant(CodigoProduto())});
                          else
                              QTribE->Close();
                      }};

    // The classification chain: the screen's own exit and list handlers, so that each level
    // clears those below and completes those above after its lookup.
    struct N
    {
        // The lookup is held as a pointer to the form's member because the handlers are written
        // before the lookup is created. They follow the pointer when they run, by which time the
        // end of the loop body has filled it in.
        TDBEdit *edit;
        TBitBtn *botao;
        TEdit *des;
        TCriadorLookup **lookup;
    };
    const N niveis[] = {{DBEditDeppCod, bbDepp, EditDepPDes, &lookupDepp_},
                        {DBEditSecpCod, bbSecp, EditSecPDes, &lookupSecp_},
                        {DBEditCatCod, bbCat, EditCatDes, &lookupCat_},
                        {DBEditScatCod, bbSCat, EditSCatDes, &lookupScat_}};
    // The index doubles as the level passed to ClassificacaoAlterada: 0 department, 1 section, 2
    // category, 3 subcategory. The entry is copied into the handlers, since the table disappears
    // when this method returns.
    for (int i = 0; i < 4; ++i) {
        const N n = niveis[i];
        n.edit->OnExit = {this, [this, n, i](QObject *) {
                              // Leaving the edit with an unchanged code must not run
                              // ClassificacaoAlterada, as that would clear the levels below for
                              // nothing. The lookup is only marked as finished.
                              if (!Editando() || !(*n.lookup)->CodigoAlterado()) {
                                  LookupConcluido = true;
                                  return;
                              }
                              (*n.lookup)->Executar(n.edit);
                              ClassificacaoAlterada(i);
                          }};
        n.botao->OnClick = {this, [this, n, i](QObject *) {
                                if (!Editando())
                                    return;
                                // The list button changes the classification only if something was
                                // chosen; closing the list leaves all the levels as they were.
                                if ((*n.lookup)->Executar(n.botao))
                                    ClassificacaoAlterada(i);
                            }};
        *n.lookup = TCriadorLookup::Create(n.edit, {n.des}, n.botao, sql);
    }
    SBMarca->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formmarca")); }};
    sbFam->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formfam")); }};
    sbDepp->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formdepp")); }};
    sbSecp->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formsecp")); }};
    sbCat->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formcat")); }};
    sbSCat->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formscat")); }};

    // Packaging unit: looked up when left with a changed code while editing.
    lookupUn_ = TCriadorLookup::Create(EditUVEVUn, {}, bbUnidade, sql);
    lookupUn_->SetFiltrarNumeros(false);

    // Supplier of the line editor: a found supplier leads to the existing line's question.
    EditFpeCod->OnExit = {
        this, [this](QObject *) {
            // Leading zeros are removed before comparing, so "0012" after "12" counts as the same
            // supplier and is not asked about again. Nothing happens outside an edit or for an
            // empty code.
            const QString codigo = RemoveZerosEsquerda(EditFpeCod->Text().trimmed());
            if (!Editando() || codigo.isEmpty() || codigo == ultimoFornecedor_)
                return;
            // A supplier is accepted when the lookup succeeds or when a description is already on
            // screen. The code is then read from the edit once more, because the lookup may have
            // rewritten it.
            if (lookupFpe_->Executar(EditFpeCod) || !EditFPEDes->Text().isEmpty()) {
                ultimoFornecedor_ = RemoveZerosEsquerda(EditFpeCod->Text());
                CarregaFornecedorExistente();
            }
        }};
    bbFPE->OnClick = {this, [this](QObject *) {
                          if (!Editando())
                              return;
                          if (lookupFpe_->Executar(bbFPE)) {
                              ultimoFornecedor_ = RemoveZerosEsquerda(EditFpeCod->Text());
                              CarregaFornecedorExistente();
                          }
                      }};
    lookupFpe_ = TCriadorLookup::Create(EditFpeCod, {EditFPEDes}, bbFPE, sql);

    // Disaggregation and conversion line editors.
    auto *lookupCorte =
        TCriadorLookup::Create(EditProCorteItemCod, {EditProCorteItemDes}, bbProCorte,
                               TCriadorSQL::Create(QStringLiteral("pro"), QStringLiteral("procod"),
                                                   QStringLiteral("prodes as Descricao"), this)
                                   ->Callback());
    // The panel ties the grid to its line editors in the order code, description, value. The
    // description takes part so that a new line shows its product at once; it is not among the
    // columns that are saved.
    PainelDesagregacao = TPainelGRID::Create(DBGridDesagregacao);
    PainelDesagregacao->DefinirLookup(lookupCorte);
    PainelDesagregacao->AdicionarCampo(QProCorte->FieldByName(QStringLiteral("procorteitemprocod")),
                                       EditProCorteItemCod, false, 0);
    PainelDesagregacao->AdicionarCampo(QProCorte->FieldByName(QStringLiteral("prodes")),
                                       EditProCorteItemDes, false, 1);
    PainelDesagregacao->AdicionarCampo(QProCorte->FieldByName(QStringLiteral("procortepercdesag")),
                                       EditProCortePerc, false, 2);
    auto *lookupConv =
        TCriadorLookup::Create(EditProConvertCod, {EditProConvertDes}, bbProConvert, sql);
    // Works like the disaggregation panel, but its lookup goes through SQLLookup, whose statement
    // leaves out the product itself: a product cannot be converted from its own stock row.
    PainelConversao = TPainelGRID::Create(DBGridProConversao);
    PainelConversao->DefinirLookup(lookupConv);
    PainelConversao->AdicionarCampo(
        QProConversao->FieldByName(QStringLiteral("proconvertmpprocod")), EditProConvertCod, false,
        0);
    PainelConversao->AdicionarCampo(QProConversao->FieldByName(QStringLiteral("prodes")),
                                    EditProConvertDes, false, 1);
    PainelConversao->AdicionarCampo(QProConversao->FieldByName(QStringLiteral("proconvertmult")),
                                    EditProConvertMult, false, 2);
}

// Supplies the statement for whichever control asks: tipo 1 finds a description by its code, tipo
// 2 lists by a typed text, and any other tipo leaves sql as it came. The two forms of a lookup
// must carry the same filters, or a code refused when typed could still be picked from the list.
void TFormPro::SQLLookup(QObject *sender, int tipo, QString &sql)
{
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    const QString produto = QString::number(CodigoProduto());
    // A level that is null or 0 gives an empty text and so no filter. The value goes through an
    // integer, so only a number can become part of the statement.
    auto campo = [this](const char *nome) -> QString {
        const TField &f = QueryPro->FieldByName(QString::fromLatin1(nome));
        return f.IsNull() || f.AsInteger() == 0 ? QString() : QString::number(f.AsInteger());
    };
    auto par = [&](const QString &porCodigo, const QString &listagem) {
        sql = tipo == 1 ? porCodigo : tipo == 2 ? listagem : sql;
    };
    // Filters of the classification statements: numbers of the product's own fields.
    const QString dep = campo("prodeppcod"), sec = campo("prosecpcod"), cat = campo("procatcod");
    // With department 3 filled in and no section or category, filtroDep is " and deppcod = 3" and
    // the other two are empty. They can be added only to statements that join the tables these
    // columns come from.
    const QString filtroDep = dep.isEmpty() ? QString() : QStringLiteral(" and deppcod = ") + dep;
    const QString filtroSec = sec.isEmpty() ? QString() : QStringLiteral(" and secpcod = ") + sec;
    const QString filtroCat = cat.isEmpty() ? QString() : QStringLiteral(" and catcod = ") + cat;

    if (sender == DBEditProcod) {
        // Lists the gaps in the numbering: the numbers from 1 to the last one drawn from seq_pro
        // that neither pro nor est uses. If 5 was the last and 1, 2, 4 and 5 are taken, only 3 is
        // offered. Before the sequence is first used the series runs from 1 to 0 and is empty.
        const QString livres =
            QStringLiteral("from generate_series(1, (select case when is_called then last_value "
                           "else 0 end from seq_pro)) as seq_procod left join pro on procod = "
                           "seq_procod left join est on estprocod = seq_procod where procod is "
                           "null and estprocod is null ");
        par(QStringLiteral("select distinct seq_procod ") + livres +
                QStringLiteral("and seq_procod =:0"),
            QStringLiteral("select distinct seq_procod as Codigo, cast('' as varchar(1)) as "
                           "Disponivel ") +
                livres +
                QStringLiteral("and cast(seq_procod as text) like :0 order by Codigo desc"));
    } else if (sender == DBEditNCM) {
        par(QStringLiteral("select ncmdes from ncm where ncmnum =:0 "),
            QStringLiteral("select ncmnum,ncmdes as Descrição from ncm where cast(ncmdes as "
                           "varchar(254)) like :0 order by ncmdes"));
    } else if (sender == EditProConvertCod) {
        par(QStringLiteral("select prodes from pro where procod =:0       and procod <>") + produto,
            QStringLiteral("select procod as Codigo,prodes as Descrição from pro where "
                           "cast(prodes as varchar(254)) like :0       and procod <>") +
                produto + QStringLiteral(" order by prodes"));
    } else if (sender == DBEditDeppCod) {
        par(QStringLiteral("select deppdes from depp where deppcod = :0"),
            QStringLiteral("select deppcod,deppdes from depp where deppdes like :0 order by "
                           "deppdes"));
    } else if (sender == EditUVEVUn) {
        par(QStringLiteral("select undes from unidade where uncod = :0"),
            QStringLiteral("select uncod as Código, undes as Descrição from unidade where (undes "
                           "like :0) order by undes"));
    } else if (sender == DBEditSecpCod) {
        // Filters on the section's own column instead of using filtroDep, because the search by
        // code does not join the department table.
        const QString f = dep.isEmpty() ? QString() : QStringLiteral(" and secpdeppcod = ") + dep;
        par(QStringLiteral("select secpdes from secp where secpcod = :0 ") + f,
            QStringLiteral("select secpcod as Codigo, secpdes as Descricao,        deppcod as "
                           "Cod_Dep,deppdes as Des_Dep from secp       join depp on deppcod = "
                           "secpdeppcod where (secpdes like :0) ") +
                f + QStringLiteral(" order by secpdes"));
    } else if (sender == DBEditCatCod) {
        // Limits the categories to the section and department already chosen. With both empty all
        // the categories are offered, and the levels above are then completed from the one picked.
        const QString f = filtroSec + filtroDep;
        par(QStringLiteral("select catdes from cat      join secp on secpcod = catsecpcod      "
                           "join depp on deppcod = secpdeppcod where catcod = :0 ") +
                f,
            QStringLiteral("select  catcod as Código, catdes as Descricao,         secpcod as "
                           "Cod_Sec,secpdes as Des_Sec,        deppcod as Cod_Dep, deppdes as "
                           "Des_Dep from cat      join secp on secpcod = catsecpcod      join "
                           "depp on deppcod = secpdeppcod where (catdes like :0) ") +
                f + QStringLiteral(" order by catdes"));
    } else if (sender == DBEditScatCod) {
        // Puts together the filters of the three levels above; the shared join brings in the
        // tables they refer to, for the search by code and for the list alike.
        const QString f = filtroCat + filtroSec + filtroDep;
        const QString juncao =
            QStringLiteral("from scat      join cat on catcod = scatcatcod      join secp on "
                           "secpcod = catsecpcod      join depp on deppcod = secpdeppcod ");
        par(QStringLiteral("select scatdes ") + juncao + QStringLiteral("where scatcod=:0 ") + f,
            QStringLiteral("select scatcod as Codigo, scatdes as Descricao,        catcod as "
                           "Cod_Cat, catdes as Des_Cat,       secpcod as Cod_Sec, secpdes as "
                           "Des_Sec,        deppcod as Cod_Dep, deppdes as Des_Dep ") +
                juncao + QStringLiteral("where scatdes like :0 ") + f +
                QStringLiteral(" order by scatdes"));
    } else if (sender == DBEditMarca) {
        par(QStringLiteral("SELECT DISTINCT marcasdes FROM marcas JOIN pro ON marcascod = "
                           "promarcascod JOIN est ON estprocod = procod WHERE estforalinha = 'N' "
                           "and marcascod=:0"),
            QStringLiteral("SELECT DISTINCT marcascod, marcasdes FROM marcas JOIN pro ON "
                           "marcascod = promarcascod JOIN est ON estprocod = procod WHERE "
                           "estforalinha = 'N' and marcasdes like :0 ORDER BY marcasdes"));
    } else if (sender == DBEditCECod) {
        par(QStringLiteral("select cedes from ce where cecod=:0"),
            QStringLiteral("select cecod,cedes from ce where cedes like :0  order by cedes;"));
    } else if (sender == DBEditFamilia) {
        par(QStringLiteral("select famdes from fam where famcod=:0;"),
            QStringLiteral("select famcod,famdes from fam where famdes like :0 order by famdes;"));
    } else if (sender == EditFpeCod) {
        par(QStringLiteral("select pardes,parfan from par      join forn on forparcod = parcod "
                           "where parcod=:0"),
            QStringLiteral("select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as "
                           "CNPJ from par      join forn on forparcod = parcod where pardes like "
                           ":0 order by pardes"));
    } else if (sender == DBEditAppCod) {
        par(QStringLiteral("select appdes from app where appcod = :0"),
            QStringLiteral("select appcod, appdes from app where appdes like :0 order by appdes"));
    } else if (sender == DBEditPisCofins_cst) {
        // Only the situations of the current company's tax regime are offered, and those whose
        // nature is "E" are left out.
        const QString juncao =
            QStringLiteral(" from cstpiscofins join regtrib on regtribcod = "
                           "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and "
                           "empparcod = ") +
            empresa + QStringLiteral(" and cstpiscofins_nat <> 'E' ");
        par(QStringLiteral("select cast(cstpiscofins_descricao as varchar(254))") + juncao +
                QStringLiteral("where cstpiscofinscod = :0"),
            QStringLiteral("select cstpiscofinscod as Codigo, cast(cstpiscofins_descricao as "
                           "varchar(254)) as Descricao") +
                juncao +
                QStringLiteral("where cstpiscofins_descricao like :0 order by "
                               "cstpiscofins_descricao"));
    } else if (sender == DBEditIPI_CST) {
        par(QStringLiteral("select cast(cst_ipides as varchar(254)) from cst_ipi where "
                           "cst_ipicod=:0       and cast(cst_ipicod as integer ) >= 50 "),
            QStringLiteral("select cast(cst_ipicod as varchar(10)) as CST,cast(cst_ipides as "
                           "varchar(254)) AS DESCRICAO  from cst_ipi where cst_ipides like :0   "
                           "    and cast(cst_ipicod as integer ) >= 50 order by cst_ipides;"));
    }
}

bool TFormPro::Editando() const
{
    return QueryPro->Active() && QueryPro->EmEdicao();
}

// Returns 0 when no product is open. An insert over an empty result still has a record in
// preparation, so its code is read: 0 at first, or the one the user typed.
int TFormPro::CodigoProduto() const
{
    return QueryPro->Active() && !(QueryPro->IsEmpty() && QueryPro->State() != dsInsert)
               ? QueryPro->FieldByName(QStringLiteral("procod")).AsInteger()
               : 0;
}

// Runs at each state change of the product. The controller adjusts the toolbar first and the
// buttons this screen treats differently are set after it, so their order must not be swapped. The
// rights are read again each time, since duplicating depends on the right to include.
void TFormPro::AtualizaEstado()
{
    if (Cadastro()) {
        PodeIncluir = Cadastro()->DireitoIncluir();
        PodeAlterar = Cadastro()->DireitoAlterar();
        PodeExcluir = Cadastro()->DireitoExcluir();
        Cadastro()->AtualizaToolbar();
    }
    const bool editando = Editando();
    const bool inserindo = QueryPro->State() == dsInsert;
    const bool mostrando = QueryPro->Active() && !QueryPro->IsEmpty() && !editando;
    tbAtualizar->SetEnabled(!editando);
    tbCopiar->SetEnabled(mostrando && PodeIncluir);
    tbListagem->SetEnabled(true);
    tbAjuda->SetEnabled(true);
    // The code can be typed only while inserting. For an existing product the edit and its button
    // give way to the code panel.
    LabelProcod->SetVisible(inserindo);
    DBEditProcod->SetVisible(inserindo);
    bbProcod->SetVisible(inserindo);
    if (PanelCodigo)
        PanelCodigo->SetVisible(!inserindo);

    HabilitaControlesCor({EditProCorteItemDes, EditFPEDes}, editando, clInfoBk);
    // These line editors are not bound to DsPro, so they do not follow its state by themselves and
    // have to be switched here. A new line editor must be added to this list or it would accept
    // typing outside an edit.
    HabilitaControlesCor({EditProCorteItemCod,
                          EditProCortePerc,
                          EditUVEVDes,
                          EditUVEVUn,
                          EditUVEVMult,
                          EditUVEVDiv,
                          EditUVEVCodBar,
                          EditUVEVPesoLiq,
                          EditUVEVPesoBruto,
                          EditUVEVAltura,
                          EditUVEVLargura,
                          EditUVEVProfundidade,
                          EditUVEVVolume,
                          EditUVEVLitros,
                          EditUVEVPercDifPreco,
                          EditUVEUsaQtdeFrac,
                          EditUVEDispEtiq,
                          EditUVEEntr,
                          EditUVEVDispVen,
                          EditUVEVDispFV,
                          EditFpeCod,
                          EditFPEcodproforn,
                          EditFPEqtMaster,
                          EditFPEPercValorFrete,
                          EditFPEPercValorIPI,
                          EditFPEPercValorST,
                          EditFPEPercValorOutrasDesp,
                          EditFPEPercValorOutrasDespForn,
                          EditFPEMult,
                          MemoFornProDes,
                          EditProConvertCod,
                          EditProConvertMult},
                         editando, clWhite);
    // The same holds for the buttons and combos around the line editors and for the "+" and image
    // buttons.
    HabilitaControles({bbProCorte,
                       bbProConvert,
                       bbDepp,
                       bbSecp,
                       bbCat,
                       bbSCat,
                       bbFam,
                       bbNcm,
                       bbCest,
                       bbGenero,
                       bbcstpiscofins,
                       bbCST_IPI,
                       bbMarca,
                       bbFPE,
                       bbApp,
                       bbCE,
                       cbFPETipo,
                       cbFPEFreteTipo,
                       cbFPEIPITipo,
                       cbFPESTTipo,
                       cbFPEOutrasDespTipo,
                       cbFPEOutrasDespFornTipo,
                       cbTipoUVE,
                       SBMarca,
                       sbFam,
                       sbSCat,
                       sbDepp,
                       sbSecp,
                       sbCat,
                       sbForn,
                       sbUnidade,
                       sbSelecionarImagem,
                       sbLimparImagem},
                      editando);
}

// Reads the details of the current product again and drops their pending changes, as Reabre does.
// A new product has code 0 here, so its lists open without lines of another product. Opening the
// batches also refreshes their movements through the scroll event. The parameter order differs
// between the queries and must match the text of each.
void TFormPro::ReabreDetalhes()
{
    const Variant produto(CodigoProduto());
    const Variant empresa(Sessao.CodigoEmpresa);
    Reabre(QProCorte, {produto});
    Reabre(QProConversao, {produto});
    Reabre(QueryFPE, {produto, empresa});
    Reabre(QueryCB, {produto});
    Reabre(QueryEst, {produto, empresa});
    Reabre(QLote, {empresa, produto});
    Reabre(QUVE, {produto});
    Reabre(QueryItens, {produto});
    Reabre(QTribE, {produto});
}

// Order matters here. The descriptions are loaded for the code, and in an insert the
// classification is then completed from the fields of the new record. The details are reopened
// before QueryEst goes into insert, because reopening cancels an insert under way. The image and
// the ICMS credit are shown last, from the rows just read.
void TFormPro::CarregaProduto()
{
    MostraCodigoPainel(this, QueryPro);
    const int procod = CodigoProduto();
    FrameConsulta->DefineProduto(procod);
    CarregaDescricoesProduto(procod, {EditSCatDes, EditCatDes, EditSecPDes, EditDepPDes,
                                      EditMarcaDes, EditAppDes, EditCEDes, EditFamDes, EditNcmDes,
                                      EditCestDes, EditGeneroDes, EditCadUsuario, EditAltUsuario,
                                      EditIPICSTDes, EditPisCofinsCstDes});
    if (QueryPro->State() == dsInsert)
        CompletaClassificacao(3);
    ReabreDetalhes();
    if (QueryPro->State() == dsInsert)
        QueryEst->Insert();
    MostraImagem();
    MostraCreditoICMS(QueryEst->FieldByName(QStringLiteral("estaprovcredicms")).AsString() == S);
}

// Clears the picture and the path first, so nothing of the previous product remains when there is
// no image or its file cannot be found. The reader is fixed to JPEG, the only kind the file dialog
// offers. A file that exists but cannot be decoded shows its path without a picture.
void TFormPro::MostraImagem()
{
    ImgFotoProduto->Clear();
    EditImagem->SetText(QString());
    const QString caminho = QueryPro->Active() && !QueryPro->IsEmpty()
                                ? QueryPro->FieldByName(QStringLiteral("proarqfoto")).AsString()
                                : QString();
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return;
    QImageReader leitor(caminho, "jpeg");
    const QImage imagem = leitor.read();
    if (!imagem.isNull())
        ImgFotoProduto->SetPicture(imagem);
    EditImagem->SetText(caminho);
}

// Keeps the four levels consistent after the one at nivel has changed. If the new code was found,
// the levels above are completed from it; the levels below are cleared in any case, because they
// belonged to the old value. Choosing a section (1) fills the department and clears category and
// subcategory, while a subcategory (3) only fills upwards. RegistraDigitado comes first because
// CompletaClassificacao reads the fields, not the edits.
void TFormPro::ClassificacaoAlterada(int nivel)
{
    RegistraDigitado(QueryPro);
    auto limpa = [this](const char *campo, TEdit *des) {
        QueryPro->FieldByName(QString::fromLatin1(campo)).Clear();
        des->SetText(QString());
    };
    const bool achou = nivel == 0   ? !EditDepPDes->Text().isEmpty()
                       : nivel == 1 ? !EditSecPDes->Text().isEmpty()
                       : nivel == 2 ? !EditCatDes->Text().isEmpty()
                                    : !EditSCatDes->Text().isEmpty();
    if (achou && nivel > 0)
        CompletaClassificacao(nivel);
    // The comparisons build on each other: level 0 meets all three and clears section, category
    // and subcategory, level 2 meets only the last.
    if (nivel <= 0)
        limpa("prosecpcod", EditSecPDes);
    if (nivel <= 1)
        limpa("procatcod", EditCatDes);
    if (nivel <= 2)
        limpa("proscatcod", EditSCatDes);
}

// Climbs from the given level to the department. Each step reads the code written by the step
// before: subcategory 40 of category 12 sets procatcod to 12, the next step looks up the section
// of 12, and the last one the department of that section. The screen's description is set along
// with each code.
void TFormPro::CompletaClassificacao(int nivel)
{
    if (!Editando())
        return;
    struct P
    {
        const char *campo, *sql, *campoPai;
        TEdit *desPai;
    };
    const P passos[] = {
        {"prosecpcod",
         "select deppcod,deppdes from depp join secp on secpdeppcod = deppcod where secpcod =:0 ",
         "prodeppcod", EditDepPDes},
        {"procatcod",
         "select secpcod,secpdes from secp join cat on catsecpcod = secpcod where catcod =:0 ",
         "prosecpcod", EditSecPDes},
        {"proscatcod",
         "select catcod,catdes from cat join scat on scatcatcod = catcod where scatcod =:0 ",
         "procatcod", EditCatDes}};
    for (int n = nivel; n >= 1; --n) {
        const P &p = passos[n - 1];
        const TField &codigo = QueryPro->FieldByName(QString::fromLatin1(p.campo));
        // An empty level ends the climb, because there is no code from which to find its parent.
        // Starting at level 3 for a product without a subcategory therefore changes nothing.
        if (codigo.IsNull() || codigo.AsInteger() == 0)
            return;
        // A level without a parent (a subcategory without a category) fills nothing above it.
        const std::optional<Variant> r =
            RetornaLinhaSQL(QString::fromLatin1(p.sql), codigo.Value());
        if (!r)
            return;
        QueryPro->FieldByName(QString::fromLatin1(p.campoPai)).SetValue((*r)[0]);
        p.desPai->SetText(VarToStr((*r)[1]));
    }
}

// --- Toolbar ------------------------------------------------------------------------------

void TFormPro::QueryProNewRecord(TDataSet &d)
{
    // Starting values of a new product. Code 0 means that none was chosen: the save then draws the
    // number from the sequence, unless the user picks a free code first.
    d.FieldByName(QStringLiteral("prouvenf")).SetAsString(QStringLiteral("V"));
    d.FieldByName(QStringLiteral("protipo")).SetAsString(QStringLiteral("PR"));
    d.FieldByName(QStringLiteral("procadhorario")).SetValue(Variant(DataHoraServidor()));
    d.FieldByName(QStringLiteral("procadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("procod")).SetAsInteger(0);
}

// The query may never have been opened if no product was searched for; it then opens for code 0.
// Clearing EstadoGravacao before the insert keeps the state of an earlier save from affecting this
// one.
void TFormPro::tbNovoClick(QObject *)
{
    if (!QueryPro->Active())
        QueryPro->Open();
    EstadoGravacao = dsBrowse;
    QueryPro->Insert();
    PageControl1->SetActivePage(TabProduto);
    FocaCampoCodigo(&QueryPro->FieldByName(QStringLiteral("prodes")));
}

// The stock row goes into edit together with the product, or into insert if this company has none
// yet, since the save posts it only when it is being edited. The reference is kept as it was so
// that the save can tell whether it changed.
void TFormPro::tbAlterarClick(QObject *)
{
    if (!QueryPro->Active() || QueryPro->IsEmpty() || Editando())
        return;
    QueryPro->Edit();
    if (QueryEst->IsEmpty())
        QueryEst->Insert();
    else
        QueryEst->Edit();
    ReferenciaAnterior = QueryPro->FieldByName(QStringLiteral("proref")).AsString();
}

// Everything pending is thrown away before the query is closed, first in the details and then in
// the product, so a caller must have saved or given up the changes. Loading the screen is not done
// here: the scroll event of the opened query does it.
void TFormPro::AbreProduto(int procod)
{
    DescartaPendentes();
    if (QueryPro->EmEdicao())
        QueryPro->Cancel();
    if (QueryPro->Active() && QueryPro->UpdatesPending())
        QueryPro->CancelUpdates();
    QueryPro->Close();
    QueryPro->Params()[0].SetValue(Variant(procod));
    QueryPro->Open();
}

// Uses the parameter of the last opening rather than the record, so it works even when the result
// is empty, for instance after the product was deleted elsewhere.
void TFormPro::tbAtualizarClick(QObject *)
{
    if (Editando())
        return;
    AbreProduto(QueryPro->Params()[0].Value().AsInteger());
}

// Lists the products of the current company, with the main packaging and main supplier where they
// exist; the left joins keep products that lack one. Rows whose Disponivel is "N" are shown in
// red. The pending lines are dropped before the search because it moves DsPro to another product.
void TFormPro::tbBuscarClick(QObject *)
{
    if (Editando())
        return;
    DescartaPendentes();
    PesquisaRegistroCores(
        QStringLiteral("select procod, uvedispven as Disponivel, prodes as descricao,uvedes as "
                       "Embalagem,       marcasdes as Marca,proref as Ref,       proncm as NCM, "
                       "fpecodproforn as Cod_Fornecedor, uvecodbar as Cod_Barras from pro      "
                       "join est    on estprocod    = procod      join marcas on promarcascod = "
                       "marcascod      left join uve on uveprocod = procod and                  "
                       "     uvetipo = 'P'             left join fpe on fpeprocod = procod      "
                       "                     and fpeempparcod = estempparcod                    "
                       "   and fpetipo = 'P'        where  estempparcod = ") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and        prodes like :0        and protipo = 'PR' order by prodes"),
        DsPro, QStringLiteral("Disponivel"), false, true,
        &QueryPro->FieldByName(QStringLiteral("prodes")), {clRed}, {QStringLiteral("N")});
}

void TFormPro::tbListagemClick(QObject *)
{
    if (Cadastro())
        Cadastro()->Lista();
}

// An empty text simply moves on to the description, and a barcode that is not found keeps the
// focus in the search for another try. Only when a product is found is an edit in progress
// cancelled and the other product opened.
void TFormPro::BuscaRapida()
{
    const QString texto = EditBuscaRapida->Text().trimmed();
    if (texto.isEmpty()) {
        if (DBEditProdes->CanFocus())
            DBEditProdes->SetFocus();
        return;
    }
    const int procod = ProcuraProdutoBuscaRapida(texto);
    if (procod <= 0) {
        if (EditBuscaRapida->CanFocus())
            EditBuscaRapida->SetFocus();
        return;
    }
    if (Editando())
        QueryPro->Cancel();
    AbreProduto(procod);
    if (DBEditProdes->CanFocus())
        DBEditProdes->SetFocus();
}

// F3 is used up here; the other keys go to the base form, which handles the common shortcuts.
void TFormPro::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F3) {
        key = 0;
        if (EditBuscaRapida->CanFocus())
            EditBuscaRapida->SetFocus();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPro::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter confirms the line in these editors instead of moving on.
    if (key == QChar(u'\r')) {
        // The sales force flag is the last edit of the packaging line, so Enter there completes
        // the line. The key is cleared even outside an edit, so it does not travel further.
        if (EditUVEVDispFV->hasFocus()) {
            key = QChar();
            if (Editando())
                ConfirmaEmbalagem();
            return;
        }
        if (EditFPEMult->hasFocus()) {
            key = QChar();
            if (Editando())
                ConfirmaFornecedor();
            return;
        }
        if (EditBuscaRapida->hasFocus()) {
            key = QChar();
            BuscaRapida();
            return;
        }
        // In the last edits of the disaggregation and conversion lines Enter is neither used nor
        // cleared, which leaves it to the handlers of the edit and its grid panel.
        if (EditProCortePerc->hasFocus() || EditProConvertMult->hasFocus())
            return;
    }
    // Other keys typed in these editors skip the base form's handling as well and go straight to
    // the edit.
    if (EditUVEVDispFV->hasFocus() || EditFPEMult->hasFocus() || EditBuscaRapida->hasFocus() ||
        EditProCortePerc->hasFocus() || EditProConvertMult->hasFocus())
        return;
    TFormBase::FormKeyPress(sender, key);
}

// --- Save ---------------------------------------------------------------------------------

void TFormPro::QueryEstNewRecord(TDataSet &d)
{
    IniciaEstoqueNovo(d, CodigoProduto());
}

// Builds the statements from the row as it is being posted and so replaces the neutral update set
// in CriaDataSets. It runs again when GravaProduto posts the row with the final product code, so
// the statements include that code.
void TFormPro::QueryEstBeforePost(TDataSet &)
{
    MontaComandosGravacao(
        DsEst, QStringLiteral("est"),
        VarArrayOf({QStringLiteral("estempparcod"), QStringLiteral("estprocod")}));
}

void TFormPro::QueryEstCalcFields(TDataSet &d)
{
    CalculaCustoRealEstoque(d, AproveitaCredPisCofins);
}

// All the checks and assignments of the save, run as the product is posted; an exception stops the
// post and leaves the database unwritten by it. The refusals come first and a number is drawn from
// the sequence only after them. The image follows, as its file name contains the code. Recording
// the state at the end tells GravaProduto whether it saves a new product, which it could no longer
// ask the dataset after the post.
void TFormPro::QueryProBeforePost(TDataSet &d)
{
    const Variant empresa(Sessao.CodigoEmpresa);
    TField &procod = d.FieldByName(QStringLiteral("procod"));
    const QString prodes = d.FieldByName(QStringLiteral("prodes")).AsString();
    const QString reduzida = d.FieldByName(QStringLiteral("prodesreduzida")).AsString();
    const QString referencia = d.FieldByName(QStringLiteral("proref")).AsString();
    auto est = [this](const char *c) -> TField & {
        return QueryEst->FieldByName(QString::fromLatin1(c));
    };

    // 1. Stock in the company: still for sale and in line.
    if (ExisteRegistroSQL(QStringLiteral("select estprocod from est where estqtde > 0 and "
                                         "estempparcod =:0 and estprocod = :1"),
                          VarArrayOf({Sessao.CodigoEmpresa, procod.AsInteger()}))) {
        // The quantity is read from the database, while the two marks come from the row on screen.
        // The refusal therefore compares what is about to be saved with the stock that exists.
        if (est("estdispven").AsString() != S)
            throw Exception(QStringLiteral(
                "Atenção:  Produto tem estoque e foi marcado como NÃO DISPONIVEL PARA VENDA.\r\n"
                "Realizando essa ação o produto não ficará disponível pra área de venda e "
                "relatórios. Realize o inventário do produto."));
        if (est("estforalinha").AsString() == S)
            throw Exception(QStringLiteral(
                "Atenção:  Produto tem estoque e foi marcado como FORA DE LINHA.\r\nRealizando "
                "essa ação o produto não ficará disponível pra área de venda e relatórios. "
                "Realize o inventário do produto."));
    }
    // 2, 3. Descriptions, compared trimmed.
    int outro = RetornaValorSQL(QStringLiteral("select procod from pro where trim(prodes) = :0 "
                                               "and procod <> :1"),
                                VarArrayOf({prodes.trimmed(), procod.AsInteger()}))
                    .AsInteger();
    if (outro > 0)
        throw Exception(QStringLiteral("A Descrição: '") + prodes +
                        QStringLiteral("' já está sendo utilizada no produto: ") +
                        QString::number(outro));
    outro = RetornaValorSQL(QStringLiteral("select procod from pro where trim(prodesreduzida) = "
                                           ":0 and procod <> :1"),
                            VarArrayOf({reduzida.trimmed(), procod.AsInteger()}))
                .AsInteger();
    if (outro > 0)
        throw Exception(QStringLiteral("A Descrição Reduzida: '") + reduzida +
                        QStringLiteral("' já está sendo utilizada no produto: ") +
                        QString::number(outro));
    // 4 to 7. Packagings and suppliers.
    bool principal = false;
    // The search for a principal line runs over the whole cache, so new lines count too. The empty
    // list is reported before the missing principal, because an empty list would fail both tests
    // and deserves the more precise message.
    for (QUVE->First(); !QUVE->Eof(); QUVE->Next())
        principal = principal ||
                    QUVE->FieldByName(QStringLiteral("uvetipo")).AsString() == QLatin1String("P");
    if (QUVE->IsEmpty())
        throw Exception(QStringLiteral("Informe a(s) embalagem(s) de Saída deste produto."));
    if (!principal)
        throw Exception(QStringLiteral("É necessário pelo menos uma embalagem principal."));
    principal = false;
    for (QueryFPE->First(); !QueryFPE->Eof(); QueryFPE->Next())
        principal = principal || QueryFPE->FieldByName(QStringLiteral("fpetipo")).AsString() ==
                                     QLatin1String("P");
    if (QueryFPE->IsEmpty())
        throw Exception(QStringLiteral("Informe pelo menos um fornecedor para este produto."));
    if (!principal)
        throw Exception(
            QStringLiteral("Informe pelo menos um fornecedor principal para este produto."));
    // The loop above left the cursor at the end. The reference check further down reads the
    // supplier from the current row, so the cursor is brought back to the first line, and that is
    // the supplier compared. That check runs only for a new product or a changed reference, so
    // saving a product again is not refused because of its own reference.
    QueryFPE->First();
    // 8. One reference per product when the reference stands for it in the NF-e.
    if (ReferenciaCodigoNFe == 1 &&
        RetornaValorSQL(QStringLiteral("select confpermitirrefduplicada from conf where "
                                       "confempparcod=:0"),
                        empresa)
                .AsString() == QLatin1String("N") &&
        !referencia.isEmpty()) {
        const Variant r = RetornaValorSQL(
            QStringLiteral("select procod,prodes from pro where procod <> :0 and proref = :1 "),
            VarArrayOf({procod.AsInteger(), referencia}));
        if (r[0].AsInteger() > 0)
            throw Exception(QStringLiteral("A Referência: ") + referencia +
                            QStringLiteral(" já está sendo utilizada no produto: ") +
                            r[0].AsString() + QStringLiteral(" - ") + r[1].AsString());
    }
    // 9. One reference per supplier.
    if (!referencia.isEmpty() && (d.State() == dsInsert || referencia != ReferenciaAnterior) &&
        ExisteRegistroSQL(
            QStringLiteral("Select proref from pro join fpe on fpeforparcod = :0 "
                           "and fpeprocod = procod and proref = :1"),
            VarArrayOf(
                {QueryFPE->FieldByName(QStringLiteral("fpeforparcod")).AsInteger(), referencia})))
        throw Exception(QStringLiteral("Referência já cadastrada."));
    // 10 to 12. The stock row.
    if (est("estappcod").IsNull())
        throw Exception(QStringLiteral("Informe a aplicação do produto."));
    // When no genre was given, the first two characters of the NCM serve as one: 22030000 gives
    // "22". It is filled in only while the stock row is in edit and before that row is posted.
    if (QueryEst->EmEdicao() && est("estgenero").AsString().isEmpty() &&
        !d.FieldByName(QStringLiteral("proncm")).AsString().isEmpty())
        est("estgenero").SetAsString(d.FieldByName(QStringLiteral("proncm")).AsString().left(2));
    // Equal quantities pass, so leaving both at 0 is accepted; a minimum of 10 with an order point
    // of 5 is refused.
    if (est("estqtdemin").AsFloat() > est("estqtdepontoped").AsFloat())
        throw Exception(QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. "
                                       "de estoque mínimo!"));
    // 13, 14. Stamp, required fields and statements.
    d.FieldByName(QStringLiteral("proalthorario")).SetValue(Variant(DataHoraServidor()));
    d.FieldByName(QStringLiteral("proaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    // Comes after the stamps, so that the changed fields are already in place when the statements
    // are built.
    MontaComandosGravacao(DsPro, QStringLiteral("pro"), Variant(QStringLiteral("procod")));
    // 15. The stock row.
    if (QueryEst->EmEdicao())
        QueryEst->Post();
    // 16. The code of a new product.
    if (d.State() == dsInsert) {
        // A code chosen by the user is only checked to be still free, as someone else may have
        // taken it since it was listed. Otherwise the next number of the sequence is used. The
        // stock row has been posted already, still with its earlier code, and is stamped later in
        // GravaProduto.
        if (procod.AsInteger() != 0) {
            VerificaCodigoProdutoLivre(procod.AsInteger());
        } else {
            qint64 codigo =
                RetornaValorSQL(QStringLiteral("select nextval ('seq_pro')")).AsInteger();
            // Where the company's setting is "S", the check digits are added to the number drawn.
            // Codes typed by the user do not pass through here.
            if (RetornaValorSQL(QStringLiteral("select conf_usa_dv_vux from conf where "
                                               "confempparcod =:0 "),
                                empresa)
                    .AsString() == S)
                codigo = AcrescentaDigitosVerificadores(codigo);
            procod.SetValue(Variant(codigo));
        }
    }
    // 17. The image.
    if (!d.FieldByName(QStringLiteral("proarqfoto")).AsString().isEmpty()) {
        ArmazenaImagem();
        // The stored path is part of the statements.
        MontaComandosGravacao(DsPro, QStringLiteral("pro"), Variant(QStringLiteral("procod")));
    }
    // 18.
    EstadoGravacao = d.State();
}

// The file name is the product code followed by the packaging code filled up to five digits:
// product 123 with packaging 45 gives "12300045". The packaging is the first one marked for the
// sales force; with none marked, or one not saved yet, the code is 0 and the name "12300000". The
// field ends up holding the stored path, so the caller has to build the statements again.
void TFormPro::ArmazenaImagem()
{
    TField &foto = QueryPro->FieldByName(QStringLiteral("proarqfoto"));
    int embalagem = 0;
    for (QUVE->First(); !QUVE->Eof(); QUVE->Next())
        if (QUVE->FieldByName(QStringLiteral("uvedispfv")).AsString() == S) {
            embalagem = QUVE->FieldByName(QStringLiteral("uvecod")).AsInteger();
            break;
        }
    const QString nome =
        RetornaValorSQL(
            QStringLiteral(
                "select cast(cast(:0 as text)||lpad(cast(:1 as text),5,'0') as varchar)"),
            VarArrayOf({QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), embalagem}))
            .AsString();
    const QString base =
        RetornaValorSQL(QStringLiteral("select confdirinst from conf where confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    TServicoSalvarImagemProduto servico(base, nome, foto.AsString());
    servico.Salvar();
    foto.SetAsString(servico.CaminhoArquivoDestino());
}

// Gives each other company a stock row for the product, copied from the row on screen, so the
// product exists everywhere after a save. A company that already has a row is left untouched. Only
// the application, commission, marks, fiscal classification and location columns are copied;
// quantities and costs are not, as they belong to one company.
void TFormPro::ReplicaEstoque(int procod)
{
    std::unique_ptr<TQuery> empresas =
        AbreConsultaSQL(QStringLiteral("select empparcod from emp where empparcod <> :0"),
                        Variant(Sessao.CodigoEmpresa));
    auto est = [this](const char *c) {
        return QueryEst->FieldByName(QString::fromLatin1(c)).Value();
    };
    // The check and the insert run inside the caller's transaction, so either all the missing rows
    // are added with the product or none is.
    for (; !empresas->Eof(); empresas->Next()) {
        const int empresa = empresas->Fields(0).AsInteger();
        if (ExisteRegistroSQL(QStringLiteral("select estempparcod from est where estempparcod = "
                                             ":0 and estprocod =:1 limit 1"),
                              VarArrayOf({empresa, procod})))
            continue;
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estappcod, "
                                  "estcecod, estdispven, estdispfv, estforalinha, estgenero, "
                                  "estrenasem, estclassiffiscal, estendresumido, estenddeposito, "
                                  "estendrua, estendpredio, estendnivel, estendapto) values "
                                  "(:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, "
                                  ":14, :15)"),
                   VarArrayOf({empresa, procod, est("estappcod"), est("estcecod"),
                               est("estdispven"), est("estdispfv"), est("estforalinha"),
                               est("estgenero"), est("estrenasem"), est("estclassiffiscal"),
                               est("estendresumido"), est("estenddeposito"), est("estendrua"),
                               est("estendpredio"), est("estendnivel"), est("estendapto")}));
    }
}

// Writes the cached changes in one transaction, with the product first and then the lines that
// carry its code. The code is taken from the posted record, so a newly drawn number is already
// known. It throws on any failure; the caller then puts the product back into edit, with the lines
// still pending in the cache.
void TFormPro::GravaProduto()
{
    const int procod = CodigoProduto();
    const bool novo = EstadoGravacao == dsInsert;
    // Writes the product code into the lines of a query. With sempre each line is changed; without
    // it only those whose code is 0 or less, meaning lines added before the code was known. A
    // query without pending changes is skipped, so saving does not create updates where nothing
    // was edited.
    auto carimba = [](TQuery *q, const char *campo, int codigo, bool sempre) {
        if (!q->UpdatesPending())
            return;
        for (q->First(); !q->Eof(); q->Next()) {
            TField &f = q->FieldByName(QString::fromLatin1(campo));
            if (sempre || f.AsInteger() <= 0) {
                q->Edit();
                f.SetAsInteger(codigo);
                q->Post();
            }
        }
    };
    TEscopoTransacao transacao(this);
    QueryPro->ApplyUpdates();
    // Fills a missing short description with the first 17 characters of the full one. The
    // condition names no product, so it covers each row whose short description is null.
    ExecutaSQL(QStringLiteral("update pro set prodesreduzida = substr(prodes,1,17) where "
                              "prodesreduzida is null;"));
    if (novo)
        carimba(QueryCB, "cbprocod", procod, true);
    if (QueryCB->UpdatesPending())
        QueryCB->ApplyUpdates();
    // The stock row was posted with the code the product had before one was drawn, so for a new
    // product it is stamped without asking. Editing it fires its BeforePost, which rebuilds the
    // insert with the final code.
    if (novo)
        carimba(QueryEst, "estprocod", procod, true);
    if (QueryEst->UpdatesPending())
        QueryEst->ApplyUpdates();
    // Existing supplier, disaggregation and conversion lines already carry the code and are left
    // alone; only the lines added under code 0 are stamped.
    carimba(QueryFPE, "fpeprocod", procod, false);
    if (QueryFPE->UpdatesPending())
        QueryFPE->ApplyUpdates();
    carimba(QProCorte, "procorteprincprocod", procod, false);
    if (QProCorte->UpdatesPending())
        QProCorte->ApplyUpdates();
    carimba(QProConversao, "proconvertprocod", procod, false);
    if (QProConversao->UpdatesPending())
        QProConversao->ApplyUpdates();
    if (QUVE->UpdatesPending()) {
        // A packaging needs two codes before it is applied: its own, drawn from the sequence when
        // it is still 0, and that of the product. Lines that already have both are passed over, so
        // they do not become pending without reason.
        for (QUVE->First(); !QUVE->Eof(); QUVE->Next()) {
            if (QUVE->FieldByName(QStringLiteral("uvecod")).AsInteger() > 0 &&
                QUVE->FieldByName(QStringLiteral("uveprocod")).AsInteger() == procod)
                continue;
            QUVE->Edit();
            if (QUVE->FieldByName(QStringLiteral("uvecod")).AsInteger() <= 0)
                QUVE->FieldByName(QStringLiteral("uvecod"))
                    .SetValue(RetornaValorSQL(QStringLiteral("select nextval('uve_uvecod_seq') ")));
            QUVE->FieldByName(QStringLiteral("uveprocod")).SetAsInteger(procod);
            QUVE->Post();
        }
        QUVE->ApplyUpdates();
    }
    // Must follow the packagings and the stock row of this company, and precede the confirmation,
    // so that the rows for the other companies belong to the same save.
    ReplicaEstoque(procod);
    // Where the company asks for it, packagings with a null or empty barcode receive a generated
    // one. Product 123 and packaging 45 are joined as "0012300045", five digits each, and passed
    // to the database function with the type EAN13. It runs after the packagings have been
    // applied, because it works on the table and needs their final codes.
    if (RetornaValorSQL(QStringLiteral("select confgerarcodbarauto from conf where confempparcod "
                                       "= :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() == S)
        ExecutaSQL(QStringLiteral(
            "update uve set uvecodbar = codbar from (      select procod as a_procod,uvecod as "
            "a_uvecod,            f_gerar_codbar(lpad(cast(procod as text),5,'0')||lpad(cast("
            "uvecod as text),5,'0'),'EAN13') as codbar      from pro           join uve on "
            "procod=uveprocod ) as u    where (uvecodbar is null or uvecodbar='')       and "
            "uveprocod=a_procod and uvecod=a_uvecod "));
    // The transaction counts only from here; an exception on the way undoes all the statements
    // above.
    transacao.Confirmar();
}

// Saves in two stages with different recoveries. The first posts the product into the cache, which
// runs its checks; the second writes to the database. A failure in either shows its message and
// leaves the product in edit, so the user can correct it and save again. An EAbort ends the first
// stage without a message.
void TFormPro::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    try {
        // A code left at 0 is drawn at the save.
        QObject *foco = QApplication::focusWidget();
        if (foco == DBEditProcod && DBEditProcod->Text().trimmed().toInt() == 0)
            foco = nullptr;
        // The edit that still has the focus has not been left, so its code may not have been
        // looked up yet. It is validated here with the same statements as its lookup, and the
        // typed text is then passed to the dataset before the post.
        if (foco)
            ValidaCodigoExistente(foco,
                                  [this](QObject *s, int t, QString &q) { SQLLookup(s, t, q); });
        RegistraDigitado(QueryPro);
        QueryPro->Post();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // Nothing written: the product stays in its edit state.
        if (!Editando())
            VoltaEdicaoAposFalha(QueryPro);
        MostraTextoExcecao(e);
        return;
    }
    try {
        GravaProduto();
    } catch (const Exception &e) {
        // Rolled back: the product and its lines stay pending in the cache, in edit again.
        VoltaEdicaoAposFalha(QueryPro);
        MostraTextoExcecao(e);
        return;
    }
    // The caches are marked as applied only after the transaction has been confirmed. Doing it
    // earlier would lose the pending lines if the database undid the save. The product is then
    // read again, so the screen shows what the database holds, including generated barcodes.
    const int procod = CodigoProduto();
    for (TQuery *q : {QueryPro, QueryCB, QueryEst, QueryFPE, QProCorte, QProConversao, QUVE})
        q->CommitUpdates();
    EstadoGravacao = dsBrowse;
    AbreProduto(procod);
}

// --- Delete and duplicate -----------------------------------------------------------------

void TFormPro::tbExcluirClick(QObject *)
{
    if (!QueryPro->Active() || QueryPro->IsEmpty() || Editando())
        return;
    const int procod = CodigoProduto();
    if (MostraMensagem(QStringLiteral("tem certeza que deseja excluir o Produto\r\n\"") +
                           QueryPro->FieldByName(QStringLiteral("prodes")).AsString() +
                           QStringLiteral("\"?"),
                       MENS_EXCLUSAO) != mrYes)
        return;
    try {
        // Refuses the deletion by throwing, before a transaction is even opened. The deletes that
        // follow start with the tables holding the product's code and end with the product itself.
        VerificaExclusaoProduto(procod);
        // The barcodes, the stock rows and the product together, or nothing.
        TEscopoTransacao transacao(this);
        ExecutaSQL(QStringLiteral("delete from cb where cbprocod =:0"), Variant(procod));
        ExecutaSQL(QStringLiteral("delete from est where estprocod =:0"), Variant(procod));
        ExecutaSQL(QStringLiteral("delete from pro where procod =:0"), Variant(procod));
        transacao.Confirmar();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return;
    }
    // Opening code 0 leaves the screen without a product, and the state is set again because the
    // dataset may not have changed its own.
    AbreProduto(0);
    AtualizaEstado();
}

void TFormPro::tbCopiarClick(QObject *)
{
    if (!QueryPro->Active() || QueryPro->IsEmpty() || Editando())
        return;
    // The code and family are taken now, because CopiaRegistro moves the dataset on to a new
    // record. From then on the source is read from the database by this code.
    const int origem = CodigoProduto();
    const Variant familia = QueryPro->FieldByName(QStringLiteral("profamcod")).Value();
    const Variant empresa(Sessao.CodigoEmpresa);
    DescartaPendentes();
    // The rules ask for a copy with a zeroed key, so the duplicate gets a number of its own at the
    // save like any new product.
    TRegraCopia regra;
    regra.CampoCodigo = QueryPro->FieldByName(QStringLiteral("proscatcod")).Index();
    regra.ZeraChave = true;
    regra.MarcaCopia = false;
    regra.PrimeiroControle = 0;
    CopiaRegistro(
        DsPro,
        {EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes, EditMarcaDes, EditAppDes, EditCEDes},
        QStringLiteral("select * from pro where procod=:0"), Variant(origem), regra);
    // Generated columns are the database's to fill.
    std::unique_ptr<TQuery> geradas = AbreConsultaSQL(
        QStringLiteral("select column_name from information_schema.columns where table_schema = "
                       "current_schema() and table_name = 'pro' and is_generated = 'ALWAYS'"));
    for (; !geradas->Eof(); geradas->Next())
        if (TField *campo = QueryPro->FindField(geradas->Fields(0).AsString()))
            campo->Clear();
    // Derives the upper levels again from the copied subcategory. A source without a subcategory
    // keeps the codes that were copied.
    CompletaClassificacao(3);
    const Variant agora(DataHoraServidor());
    QueryPro->FieldByName(QStringLiteral("profamcod")).SetValue(familia);
    QueryPro->FieldByName(QStringLiteral("procadhorario")).SetValue(agora);
    QueryPro->FieldByName(QStringLiteral("proalthorario")).SetValue(agora);
    QueryPro->FieldByName(QStringLiteral("procadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    QueryPro->FieldByName(QStringLiteral("proaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);

    // The suppliers of the current company, for product 0 (the save stamps the new code).
    std::unique_ptr<TQuery> fornecedores = AbreConsultaSQL(
        QStringLiteral("select fpeempparcod,fpeforparcod,fpecodproforn,fpetipo,fpemult,"
                       "fpeqtmaster,(select pardes from par where parcod = fpeforparcod) from fpe "
                       "where fpeprocod = :0 and fpeempparcod = :1"),
        VarArrayOf({origem, Sessao.CodigoEmpresa}));
    // The first six columns are copied by position, so the names in the list must stay in the
    // order of the select; the seventh is the supplier's name, for display only. Freight, taxes
    // and other expenses are not copied. The lines carry product 0 until the save.
    for (; !fornecedores->Eof(); fornecedores->Next()) {
        QueryFPE->Append();
        const char *campos[] = {"fpeempparcod", "fpeforparcod", "fpecodproforn",
                                "fpetipo",      "fpemult",      "fpeqtmaster"};
        for (int i = 0; i < 6; ++i)
            QueryFPE->FieldByName(QString::fromLatin1(campos[i]))
                .SetValue(fornecedores->Fields(i).Value());
        QueryFPE->FieldByName(QStringLiteral("fpeprocod")).SetAsInteger(0);
        QueryFPE->FieldByName(QStringLiteral("pardes")).SetValue(fornecedores->Fields(6).Value());
        QueryFPE->Post();
    }
    QueryFPE->First();

    // The stock row: classification, fiscal data and flags of the source; no quantities.
    std::unique_ptr<TQuery> estoque = AbreConsultaSQL(
        QStringLiteral("select * from est where estprocod = :0 and estempparcod = :1"),
        VarArrayOf({origem, Sessao.CodigoEmpresa}));
    // The insert of the new record has normally put the stock row into insert already; the test
    // covers the case in which it is not being edited. If the source has no row in this company,
    // the starting values remain.
    if (!estoque->IsEmpty()) {
        if (!QueryEst->EmEdicao())
            QueryEst->Edit();
        for (const char *c : {"estempparcod",   "estappcod",        "estcecod",
                              "estdispven",     "estdispfv",        "estforalinha",
                              "estgenero",      "estrenasem",       "estclassiffiscal",
                              "estendresumido", "estenddeposito",   "estendrua",
                              "estendpredio",   "estendnivel",      "estendapto",
                              "estvlpautaicms", "estvlpautast",     "estvlpautaicmsncontrib",
                              "estvlpautapis",  "estvlpautacofins", "estcstpiscofinscod",
                              "estnatreceita",  "estcstipicod",     "estaliqipi",
                              "estvlpautaipi",  "estaprovcredicms", "estaprovcredipi",
                              "estcalcdebcred"})
            QueryEst->FieldByName(QString::fromLatin1(c))
                .SetValue(estoque->FieldByName(QString::fromLatin1(c)).Value());
        // A duplicate begins without stock, so the quantities, the minimum and the order point are
        // set to 0 and never taken from the source.
        for (const char *c :
             {"estqtde", "estqtdecont", "estqtdebloq", "estqtderes", "estqtdediverg", "estqtdepend",
              "estqtdecompra", "estqtdemin", "estqtdepontoped"})
            QueryEst->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    }
    // Setting the codes directly does not run their lookups, so the two descriptions that depend
    // on the stock row are fetched here.
    EditAppDes->SetText(RetornaValorSQL(QStringLiteral("select appdes from app where appcod = :0"),
                                        QueryEst->FieldByName(QStringLiteral("estappcod")).Value())
                            .AsString());
    EditCEDes->SetText(RetornaValorSQL(QStringLiteral("select cedes from ce where cecod=:0"),
                                       QueryEst->FieldByName(QStringLiteral("estcecod")).Value())
                           .AsString());
}

// Covers the cached details but not the product itself, which AbreProduto cancels on its own. A
// new query with cached changes must be added here, or its lines could survive into the next
// product.
void TFormPro::DescartaPendentes()
{
    for (TQuery *q : {QueryCB, QueryEst, QueryFPE, QProCorte, QProConversao, QUVE})
        if (q->Active() && q->UpdatesPending())
            q->CancelUpdates();
}

// --- Packagings ---------------------------------------------------------------------------

void TFormPro::LimpaEmbalagem()
{
    // The hidden former description is emptied along with the rest; if it stayed, the next
    // packaging typed would be taken for an alteration of the last one.
    for (TEdit *e :
         {EditUVEVDes, EditUVEVUn, EditUVEVCodBar, EditUVEVMult, EditUVEVDiv, EditUVEVPesoLiq,
          EditUVEVPesoBruto, EditUVEVAltura, EditUVEVLargura, EditUVEVProfundidade, EditUVEVVolume,
          EditUVEVLitros, EditUVEVPercDifPreco, EditUVEUsaQtdeFrac, EditUVEDispEtiq, EditUVEEntr,
          EditUVEVDispVen, EditUVEVDispFV, EditUveDesAnterior})
        e->SetText(QString());
    cbTipoUVE->SetItemIndex(0);
}

// Runs when the description is left and asks what to do if the product already has that packaging.
// Nothing is asked for an unknown description, which is simply a new line, nor for the line
// already loaded, so passing through the edit again does not overwrite what was typed. Any answer
// other than altering ends with an empty editor.
void TFormPro::CarregaEmbalagemExistente()
{
    const QString des = EditUVEVDes->Text();
    if (!Editando() || des.isEmpty() || des == EditUveDesAnterior->Text() ||
        !QUVE->Locate(QStringLiteral("uvedes"), Variant(des)))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        auto t = [this](const char *c) {
            return QUVE->FieldByName(QString::fromLatin1(c)).AsString();
        };
        auto n = [this](const char *c) {
            return TextoNumero(QUVE->FieldByName(QString::fromLatin1(c)));
        };
        // A type other than "P" is shown as alternative, an empty one included.
        cbTipoUVE->SetItemIndex(t("uvetipo") == QLatin1String("P") ? 0 : 1);
        EditUVEVUn->SetText(t("uveun"));
        EditUVEVCodBar->SetText(t("uvecodbar"));
        EditUVEVMult->SetText(n("uvemult"));
        EditUVEVDiv->SetText(n("uvedivunit"));
        EditUVEVPesoLiq->SetText(n("uvepesoliq"));
        EditUVEVPesoBruto->SetText(n("uvepesobruto"));
        EditUVEVAltura->SetText(n("uvealtura"));
        EditUVEVLargura->SetText(n("uvelargura"));
        EditUVEVProfundidade->SetText(n("uveprofundidade"));
        EditUVEVVolume->SetText(n("uvevolume"));
        EditUVEVLitros->SetText(n("uvelitro"));
        EditUVEVPercDifPreco->SetText(n("uvepercdifpreco"));
        EditUVEUsaQtdeFrac->SetText(t("uvepermitirvendafracionada"));
        EditUVEDispEtiq->SetText(t("uvedispetiq"));
        EditUVEEntr->SetText(t("uvedispentr"));
        EditUVEVDispVen->SetText(t("uvedispven"));
        EditUVEVDispFV->SetText(t("uvedispfv"));
        // Marks the line as loaded only after the edits are filled. From here on the same
        // description no longer triggers the question, and a changed one is understood as a new
        // name.
        EditUveDesAnterior->SetText(des);
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The shared question has asked for the confirmation.
        try {
            // Removes the line from the cache only; the database follows at the save. The deletion
            // check may refuse it because orders or invoices use the packaging, and the message is
            // then shown.
            QUVE->Delete();
        } catch (const Exception &e) {
            MostraTextoExcecao(e);
        }
    }
    LimpaEmbalagem();
    if (EditUVEVDes->CanFocus())
        EditUVEVDes->SetFocus();
}

// Checks the typed packaging and copies it into the cached lines as a new or altered one. The
// checks and number conversions come before the line is touched, so a refusal leaves both the line
// and the typed text as they were. After success the editor is emptied and the focus returns to
// the description for the next packaging.
void TFormPro::ConfirmaEmbalagem()
{
    try {
        const QString des = EditUVEVDes->Text();
        const QString anterior = EditUveDesAnterior->Text();
        Validar::EditPreenchido(EditUVEVDes, QStringLiteral("Informe a Embalagem."));
        Validar::EditPreenchido(EditUVEVUn, QStringLiteral("Informe a Unidade."));
        Validar::EditPreenchidoMaiorQueZero(EditUVEVMult,
                                            QStringLiteral("Informe um Multiplicador maior que "
                                                           "zero."));
        Validar::EditPreenchidoMaiorQueZero(EditUVEVDiv,
                                            QStringLiteral("Informe o divisor (P/conversão em "
                                                           "unitário)."));
        const QString codbar = EditUVEVCodBar->Text().trimmed();
        // Unless the company allows repeated barcodes, the code is searched in two places: in the
        // database among other products, and in the cache among the other packagings of this one,
        // whose lines may not have been saved yet. An empty barcode is not checked.
        if (!codbar.isEmpty() && !PermiteCodigoBarrasDuplicado) {
            const Variant r = RetornaValorSQL(
                QStringLiteral("select procod,prodes as Descrição from pro      join uve on "
                               "procod = uveprocod where uvecodbar like :0 and uveprocod <> :1 "
                               "limit 1"),
                VarArrayOf({codbar, CodigoProduto()}));
            if (r[0].AsInteger() > 0)
                throw TExcecaoEdit(
                    QStringLiteral("Este Código de Barras esta sendo usado no produto: ") +
                        r[0].AsString() + QLatin1Char(' ') + r[1].AsString(),
                    true, EditUVEVCodBar);
            // Both the typed and the former description are left out, so a packaging may keep its
            // own barcode even when it is being renamed.
            for (QUVE->First(); !QUVE->Eof(); QUVE->Next())
                if (QUVE->FieldByName(QStringLiteral("uvedes")).AsString() != des &&
                    QUVE->FieldByName(QStringLiteral("uvedes")).AsString() != anterior &&
                    QUVE->FieldByName(QStringLiteral("uvecodbar")).AsString() == codbar)
                    throw TExcecaoEdit(QStringLiteral("Código de Barras já está sendo utilizado."),
                                       true, EditUVEVCodBar);
        }
        Validar::EditPreenchido(EditUVEVPesoLiq, QStringLiteral("Informe o Peso Líquido."));
        Validar::EditPreenchido(EditUVEVPesoBruto, QStringLiteral("Informe o Peso Bruto."));
        Validar::EditPreenchido(EditUVEVVolume, QStringLiteral("Informe o Volume."));
        Validar::EditSimNao(EditUVEUsaQtdeFrac, QStringLiteral("Vende Quantidade Fracionada"));
        Validar::EditSimNao(EditUVEDispEtiq, QStringLiteral("Etiqueta Disponível"));
        Validar::EditSimNao(EditUVEEntr, QStringLiteral("Disponível para Entrada"));
        Validar::EditSimNao(EditUVEVDispVen, QStringLiteral("Disponível para Venda"));
        Validar::EditSimNao(EditUVEVDispFV, QStringLiteral("Disponível para Força de Vendas"));
        const bool principal = cbTipoUVE->ItemIndex() == 0;
        // Allows one principal packaging per product. The line itself is skipped under its old and
        // new name; another principal has to be made alternative first. That at least one exists
        // is checked only at the save.
        if (principal)
            for (QUVE->First(); !QUVE->Eof(); QUVE->Next()) {
                const QString outra = QUVE->FieldByName(QStringLiteral("uvedes")).AsString();
                if (outra != des && outra != anterior &&
                    QUVE->FieldByName(QStringLiteral("uvetipo")).AsString() == QLatin1String("P"))
                    throw Exception(QStringLiteral("A embalagem: ") + outra +
                                    QStringLiteral(" já é a embalagem principal."));
            }
        // The numbers first: a text that is not a number stops before the line is touched.
        const double mult = Numero(EditUVEVMult), div = Numero(EditUVEVDiv),
                     liq = Numero(EditUVEVPesoLiq), bruto = Numero(EditUVEVPesoBruto),
                     volume = Numero(EditUVEVVolume), litros = Numero(EditUVEVLitros),
                     dif = Numero(EditUVEVPercDifPreco);
        // Looks for the line under the typed description and then under the former one. Loading
        // "CX 12" and typing "CX 24" fails the first search and succeeds in the second, so the
        // same line is renamed and keeps its uvecod. Only when both fail is a line added, with
        // code 0 for the save to replace.
        if (QUVE->Locate(QStringLiteral("uvedes"), Variant(des)) ||
            (!anterior.isEmpty() && QUVE->Locate(QStringLiteral("uvedes"), Variant(anterior))))
            QUVE->Edit();
        else {
            QUVE->Append();
            QUVE->FieldByName(QStringLiteral("uvecod")).SetAsInteger(0);
        }
        auto f = [this](const char *c) -> TField & {
            return QUVE->FieldByName(QString::fromLatin1(c));
        };
        f("uvetipo").SetAsString(principal ? QStringLiteral("P") : QStringLiteral("A"));
        f("uveprocod").SetAsInteger(CodigoProduto());
        f("uvecodbar").SetAsString(codbar);
        f("uvedes").SetAsString(des);
        f("uveun").SetAsString(EditUVEVUn->Text());
        f("uvemult").SetAsFloat(mult);
        f("uvedivunit").SetAsFloat(div);
        f("uvepesoliq").SetAsFloat(liq);
        f("uvepesobruto").SetAsFloat(bruto);
        f("uvevolume").SetAsFloat(volume);
        f("uvelitro").SetAsFloat(litros);
        f("uvepercdifpreco").SetAsFloat(dif);
        // These three measures are read leniently by ExtraiValor, unlike the numbers above, which
        // must be valid before the line is opened.
        f("uvealtura").SetAsFloat(ExtraiValor(EditUVEVAltura->Text()));
        f("uvelargura").SetAsFloat(ExtraiValor(EditUVEVLargura->Text()));
        f("uveprofundidade").SetAsFloat(ExtraiValor(EditUVEVProfundidade->Text()));
        f("uvepermitirvendafracionada").SetAsString(EditUVEUsaQtdeFrac->Text());
        f("uvedispetiq").SetAsString(EditUVEDispEtiq->Text());
        f("uvedispentr").SetAsString(EditUVEEntr->Text());
        f("uvedispven").SetAsString(EditUVEVDispVen->Text());
        f("uvedispfv").SetAsString(EditUVEVDispFV->Text());
        QUVE->Post();
    } catch (const TExcecaoEdit &e) {
        // This kind of exception names the edit at fault, and the typed line stays in the editor
        // for correction.
        MostraExcecaoEdit(e);
        return;
    } catch (const Exception &e) {
        // The error may have come after the line was opened, so an edit under way is cancelled;
        // otherwise the half-filled line would stay open in the cache.
        if (QUVE->EmEdicao())
            QUVE->Cancel();
        MostraTextoExcecao(e);
        return;
    }
    LimpaEmbalagem();
    if (EditUVEVDes->CanFocus())
        EditUVEVDes->SetFocus();
}

// --- Suppliers ----------------------------------------------------------------------------

void TFormPro::LimpaFornecedor()
{
    // Besides the visible edits this resets the two memories of the editor: the code of the loaded
    // line and the last supplier looked up. With the latter emptied, the same supplier can be
    // typed again and is looked up anew. The master quantity goes back to 1 rather than to empty.
    for (TEdit *e : {EditFpeCod, EditFPEDes, EditFPEcodproforn, EditFPEMult, EditFPEPercValorFrete,
                     EditFPEPercValorIPI, EditFPEPercValorST, EditFPEPercValorOutrasDesp,
                     EditFPEPercValorOutrasDespForn, EditFPECodAnterior})
        e->SetText(QString());
    MemoFornProDes->Clear();
    EditFPEqtMaster->SetText(QStringLiteral("1"));
    for (TComboBox *c : {cbFPETipo, cbFPEFreteTipo, cbFPEIPITipo, cbFPESTTipo, cbFPEOutrasDespTipo,
                         cbFPEOutrasDespFornTipo})
        c->SetItemIndex(0);
    ultimoFornecedor_.clear();
}

// The counterpart of CarregaEmbalagemExistente for suppliers, with the code as the key. Text that
// is not a number gives 0 and is ignored, as are a supplier without a line and the one already
// loaded. Altering loads the line and keeps the editor open; any other answer ends by clearing it.
void TFormPro::CarregaFornecedorExistente()
{
    const int codigo = EditFpeCod->Text().trimmed().toInt();
    if (codigo <= 0 || codigo == EditFPECodAnterior->Text().trimmed().toInt() ||
        !QueryFPE->Locate(QStringLiteral("fpeforparcod"), Variant(codigo)))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        auto t = [this](const char *c) {
            return QueryFPE->FieldByName(QString::fromLatin1(c)).AsString();
        };
        auto n = [this](const char *c) {
            return TextoNumero(QueryFPE->FieldByName(QString::fromLatin1(c)));
        };
        EditFPEcodproforn->SetText(t("fpecodproforn"));
        cbFPETipo->SetItemIndex(t("fpetipo") == QLatin1String("P") ? 0 : 1);
        EditFPEMult->SetText(n("fpemult"));
        EditFPEqtMaster->SetText(t("fpeqtmaster"));
        MemoFornProDes->SetText(t("fpeprodes"));
        // Loads the five costs through the shared table. A null cost appears as empty text, and a
        // kind other than "P" is shown as a value.
        for (const TCustoFornecedor &c : CustosFornecedor(*this)) {
            c.edit->SetText(n(c.valor));
            c.combo->SetItemIndex(t(c.tipo) == QLatin1String("P") ? 0 : 1);
        }
        EditFPECodAnterior->SetText(QString::number(codigo));
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        QueryFPE->Delete();
    LimpaFornecedor();
    if (EditFpeCod->CanFocus())
        EditFpeCod->SetFocus();
}

// Validates the supplier line and stores it in the cache, in the same sequence as the packagings:
// checks, conversion of the multiplier, search for the line, and then the fields. The database is
// not touched before the save.
void TFormPro::ConfirmaFornecedor()
{
    try {
        const int codigo = EditFpeCod->Text().trimmed().toInt();
        const int anterior = EditFPECodAnterior->Text().trimmed().toInt();
        // An empty or non-numeric code also arrives here as 0, so one test covers the missing and
        // the invalid supplier.
        if (codigo <= 0)
            throw TExcecaoEdit(QStringLiteral("Preencha o Código do Fornecedor"), true, EditFpeCod);
        Validar::EditPreenchido(EditFPEcodproforn,
                                QStringLiteral("Preencha o Código do produto nesse Fornecedor."));
        Validar::EditPreenchidoMaiorQueZero(EditFPEqtMaster,
                                            QStringLiteral("Preencha a Qt. Master do produto "
                                                           "nesse Fornecedor."));
        Validar::EditPreenchido(EditFPEMult, QStringLiteral("Preencha o Multiplicador de Entrada "
                                                            "para esse Fornecedor."));
        Validar::EditMaiorQueZero(EditFPEMult, QStringLiteral("O Multiplicador de Entrada deve ser "
                                                              "maior que zero."));
        const bool principal = cbFPETipo->ItemIndex() == 0;
        // Allows one principal supplier per product. The typed and the loaded supplier are both
        // skipped, so the principal one can be exchanged for another in a single step.
        if (principal)
            for (QueryFPE->First(); !QueryFPE->Eof(); QueryFPE->Next()) {
                const int outro = QueryFPE->FieldByName(QStringLiteral("fpeforparcod")).AsInteger();
                if (outro != codigo && outro != anterior &&
                    QueryFPE->FieldByName(QStringLiteral("fpetipo")).AsString() ==
                        QLatin1String("P"))
                    throw Exception(QStringLiteral("O fornecedor: ") + QString::number(outro) +
                                    QStringLiteral(" - ") +
                                    QueryFPE->FieldByName(QStringLiteral("pardes")).AsString() +
                                    QStringLiteral(" já é o fornecedor principal."));
            }
        const double mult = Numero(EditFPEMult);
        // If the typed supplier has no line but one was loaded, that loaded line is altered:
        // loading supplier 10 and typing 25 turns the line of 10 into one of 25. Without either a
        // new line is added.
        if (QueryFPE->Locate(QStringLiteral("fpeforparcod"), Variant(codigo)) ||
            (anterior > 0 && QueryFPE->Locate(QStringLiteral("fpeforparcod"), Variant(anterior))))
            QueryFPE->Edit();
        else {
            QueryFPE->Append();
            QueryFPE->FieldByName(QStringLiteral("fpeprocod")).SetAsInteger(CodigoProduto());
        }
        auto f = [this](const char *c) -> TField & {
            return QueryFPE->FieldByName(QString::fromLatin1(c));
        };
        f("fpeempparcod").SetAsInteger(Sessao.CodigoEmpresa);
        f("fpecodproforn").SetAsString(EditFPEcodproforn->Text());
        bool ok = false;
        const int master = EditFPEqtMaster->Text().trimmed().toInt(&ok);
        f("fpeqtmaster").SetAsInteger(ok ? master : 0);
        // The kind is saved as the first letter of the combo's text, "P" for Percentual and "V"
        // for Valor, so these items cannot be renamed freely. An empty cost is stored as null, and
        // text that is not a number throws and cancels the line.
        for (const TCustoFornecedor &c : CustosFornecedor(*this)) {
            f(c.tipo).SetAsString(c.combo->Text().left(1).toUpper());
            f(c.valor).SetValue(NumeroOuNulo(c.edit));
        }
        // Written for existing lines too, because the supplier may have been exchanged. The update
        // still finds the stored row, as it searches by the old key.
        f("fpeforparcod").SetAsInteger(codigo);
        f("pardes").SetAsString(EditFPEDes->Text());
        f("fpetipo").SetAsString(principal ? QStringLiteral("P") : QStringLiteral("A"));
        f("fpemult").SetAsFloat(mult);
        f("fpeprodes").SetAsString(MemoFornProDes->Text());
        QueryFPE->Post();
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
        return;
    } catch (const Exception &e) {
        // Cancels a line already opened, for instance when one of the costs is not a number, so
        // that no partial supplier line remains in the cache.
        if (QueryFPE->EmEdicao())
            QueryFPE->Cancel();
        MostraTextoExcecao(e);
        return;
    }
    LimpaFornecedor();
    if (EditFpeCod->CanFocus())
        EditFpeCod->SetFocus();
}

// --- Batches ------------------------------------------------------------------------------

void TFormPro::AbreLote(QObject *)
{
    // The batch can be opened only while the company has no stock count in progress, which is a
    // row of inventario with inv_sta "AB". The count is looked up at each double click, so one
    // started after the screen was opened is noticed too.
    if (QLote->IsEmpty())
        return;
    if (ExisteRegistroSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' and "
                                         "inv_empparcod = :0  limit 1"),
                          Variant(Sessao.CodigoEmpresa))) {
        MostraMensagem(QStringLiteral("Não é possível alterar o Lote enquanto estiver aberto o "
                                      "processo de contagem de estoque."),
                       MENS_INFORMACAO);
        return;
    }
    MostraLote(QLote->FieldByName(QStringLiteral("lotecod")).AsInteger());
}

void MostraFormProCadastro()
{
    TEscopoAberturaTela escopo(QStringLiteral("copropro"));
    MostrarForm(FormPro);
}
