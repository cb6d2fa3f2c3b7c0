/*
 * Builds and runs the screen that records what was counted for a loading or for an order; modelo_
 * decides which of the two, and whether each reading counts as one unit. The user starts or alters
 * a check, picks the document through a lookup, then reads products, each searched among that
 * document's items. An item is recorded on leaving the code field, or on Enter in the quantity.
 * The form gathers the text and calls dm_, which keeps the check and its items and accepts or
 * refuses each one; hooks on the check's query keep header and controls in step.
 */
#include "transport/blind_check/FormLancConfCega.h"

#include "core/controls/EncadeiaEventos.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "transport/blind_check/DMConfCega.h"
#include "transport/blind_check/ModeloConfCega.h"
#include "transport/blind_check/ProdutoCega.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormLancConfCega> FormLancConfCega;

namespace {

TEdit *Mostrador(QWidget *pai, const char *nome, int largura)
{
    TEdit *e = NovaDescricao(pai, nome);
    e->setFixedWidth(largura);
    return e;
}

QString Valor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

TFormLancConfCega::TFormLancConfCega(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormLancConfCega"));
    SetCaption(QStringLiteral("Lançamento de Conferência Cega"));
    SetKeyPreview(true);
    resize(820, 560);
    // The order matters: this call creates dm_, modelo_ is built on the data source it returns,
    // and the settings below already ask modelo_ for the search SQL and the field to focus.
    TDataSource *fonte = ObtemDataSource();
    modelo_ = ModeloBase::Criar<ModeloConfCega>(fonte);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("LANÇAMENTO DE CONFERÊNCIA CEGA [v15.10.07.01]");
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("cccod");
    c.ObjetoExclusao = QStringLiteral("a Conferência");
    c.SQLBusca = modelo_->SQLPesquisa();
    c.CampoFocoBusca =
        modelo_->PorCarregamento() ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod");
    MontaCadastro(*this, c);

    auto *layout = new QVBoxLayout(Cliente());
    // Both lookups share this handler, which tells them apart by the name of the control that
    // calls it.
    const TSQLLookupEvent sql = &TFormLancConfCega::RetornaSQL;

    GBCarregamento = new TGroupBox(QStringLiteral("Carregamento"), Cliente());
    GBCarregamento->SetName(QStringLiteral("GBCarregamento"));
    {
        auto *g = new QGridLayout(GBCarregamento);
        // The names "DBEdit1" and "bbCar" are compared in RetornaSQL; under another name the
        // control would get the listing of orders instead of loadings.
        DBEdit1 = NovoDBEdit(GBCarregamento, "DBEdit1", fonte, "cccarcod", 0, 80, false);
        bbCar = NovoBotaoLista(GBCarregamento, "bbCar", QStringLiteral("Listagem"));
        EditCarData = Mostrador(GBCarregamento, "EditCarData", 130);
        EditCarPedidos = Mostrador(GBCarregamento, "EditCarPedidos", 60);
        EditCarEntregas = Mostrador(GBCarregamento, "EditCarEntregas", 60);
        EditCarValor = Mostrador(GBCarregamento, "EditCarValor", 100);
        EditCarPeso = Mostrador(GBCarregamento, "EditCarPeso", 100);
        EditCarStatus = Mostrador(GBCarregamento, "EditCarStatus", 40);
        TCriadorLookup::Create(DBEdit1, {}, bbCar, sql);
        int col = 0;
        // The null widget marks the code column, which holds two controls, field and button, and
        // therefore goes in as a layout. The other columns add their single field directly.
        for (const auto &[rotulo, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
                 {"Código", nullptr},
                 {"Data", EditCarData},
                 {"Qtde. de Pedidos", EditCarPedidos},
                 {"Qtde. de Entregas", EditCarEntregas},
                 {"Valor", EditCarValor},
                 {"Peso", EditCarPeso},
                 {"Status", EditCarStatus}}) {
            g->addWidget(new TLabel(QString::fromUtf8(rotulo), GBCarregamento), 0, col);
            if (w)
                g->addWidget(w, 1, col);
            else
                g->addLayout(LinhaControles({DBEdit1, bbCar}), 1, col);
            ++col;
        }
    }
    layout->addWidget(GBCarregamento);

    GBPedido = new TGroupBox(QStringLiteral("Pedido"), Cliente());
    GBPedido->SetName(QStringLiteral("GBPedido"));
    {
        auto *g = new QGridLayout(GBPedido);
        DBEdit2 = NovoDBEdit(GBPedido, "DBEdit2", fonte, "ccpvcod", 0, 80, false);
        bbPedido = NovoBotaoLista(GBPedido, "bbPedido", QStringLiteral("Listagem"));
        EditPvCliente = Mostrador(GBPedido, "EditPvCliente", 70);
        EditPvClienteNome = NovaDescricao(GBPedido, "EditPvClienteNome");
        EditPvData = Mostrador(GBPedido, "EditPvData", 130);
        EditPvValor = Mostrador(GBPedido, "EditPvValor", 100);
        EditPvStatus = Mostrador(GBPedido, "EditPvStatus", 40);
        TCriadorLookup::Create(DBEdit2, {}, bbPedido, sql);
        g->addWidget(new TLabel(QStringLiteral("Código"), GBPedido), 0, 0);
        g->addLayout(LinhaControles({DBEdit2, bbPedido}), 1, 0);
        g->addWidget(new TLabel(QStringLiteral("Cliente"), GBPedido), 0, 1);
        g->addLayout(LinhaControles({EditPvCliente, EditPvClienteNome}), 1, 1);
        g->addWidget(new TLabel(QStringLiteral("Data"), GBPedido), 0, 2);
        g->addWidget(EditPvData, 1, 2);
        g->addWidget(new TLabel(QStringLiteral("Valor"), GBPedido), 0, 3);
        g->addWidget(EditPvValor, 1, 3);
        g->addWidget(new TLabel(QStringLiteral("Status"), GBPedido), 0, 4);
        g->addWidget(EditPvStatus, 1, 4);
        // Column 1 holds the customer's name, the one field of this group without a fixed width,
        // so the spare room goes there.
        g->setColumnStretch(1, 1);
    }
    layout->addWidget(GBPedido);

    Panel1 = CriaPainelProdutoCega(Cliente(), LabelProduto, Editcodpro);
    {
        auto *h = new QHBoxLayout(Panel1);
        EditProDes = NovaDescricao(Panel1, "EditProDes");
        EditUveDes = Mostrador(Panel1, "EditUveDes", 120);
        LabelQtde = new TLabel(QStringLiteral("Quantidade"), Panel1);
        EditQtde = new TEdit(Panel1);
        EditQtde->SetName(QStringLiteral("EditQtde"));
        EditQtde->setFixedWidth(80);
        // Packaging code and barcode stay out of the row added below; LocalizarProduto works on
        // them and LancarItem reads them when the item is recorded.
        EditUvecod = EditOcultoCega(Panel1, "EditUvecod");
        EditCodBar = EditOcultoCega(Panel1, "EditCodBar");
        for (QWidget *w : QList<QWidget *>{LabelProduto, Editcodpro, EditProDes, EditUveDes,
                                           LabelQtde, EditQtde})
            h->addWidget(w);
    }
    layout->addWidget(Panel1);

    auto *gbProdutos = new TGroupBox(QStringLiteral("Produtos"), Cliente());
    {
        auto *v = new QVBoxLayout(gbProdutos);
        DBGrid1 = GradeColunas(gbProdutos, "DBGrid1", dm_->DsCCI,
                               {{"uvecodbar", "Cód. Barras", 120},
                                {"cciprocod", "Produto", 70},
                                {"prodes", ".", 300},
                                {"uvedes", "Embalagem", 120},
                                {"cciqtde", "Qtde", 70}});
        // The grid only shows the items; a double click on it removes one, and quantities go
        // through the entry row.
        DBGrid1->SetReadOnly(true);
        v->addWidget(DBGrid1);
    }
    layout->addWidget(gbProdutos, 1);

    // Both groups are built in either mode and only one is shown, so the rest of the form can
    // touch the controls of both without testing whether they exist.
    GBPedido->SetVisible(!modelo_->PorCarregamento());
    GBCarregamento->SetVisible(modelo_->PorCarregamento());
    // With unit reading there is no quantity to type: EditcodproExit records 1 for each code read.
    LabelQtde->SetVisible(!modelo_->LeituraUnitaria());
    EditQtde->SetVisible(!modelo_->LeituraUnitaria());

    // Copied into the two handlers below, which outlive this local list.
    const QList<QWidget *> descricoes{EditProDes, EditUvecod, EditUveDes, EditCodBar};
    Editcodpro->OnEnter = {this,
                           [descricoes](QObject *s) { RegistraCodigoEntrada(s, descricoes); }};
    Editcodpro->OnChange = {this,
                            [descricoes](QObject *s) { LimpaDescricoesCodigo(s, descricoes); }};
    Editcodpro->OnExit = {this, &TFormLancConfCega::EditcodproExit};
    Editcodpro->OnKeyPress = {this, &TFormLancConfCega::EditcodproKeyPress};
    EditQtde->OnKeyPress = {this, &TFormLancConfCega::EditQtdeKeyPress};
    DBGrid1->OnDblClick = {this, &TFormLancConfCega::DBGrid1DblClick};
    tbNovo->OnClick = {this, &TFormLancConfCega::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormLancConfCega::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormLancConfCega::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormLancConfCega::tbExcluirClick};
    // The lookup attached by TCriadorLookup::Create is found as a child of the field and run
    // first. Refreshing the header before it could show the details of the code held until then.
    DBEdit1->OnExit = {this, [this](QObject *s) {
                           if (auto *l = DBEdit1->findChild<TCriadorLookup *>())
                               l->Executar(s);
                           MostrarDadosCabecalho();
                       }};
    // The same sequence for the order's field: lookup first, header after.
    DBEdit2->OnExit = {this, [this](QObject *s) {
                           if (auto *l = DBEdit2->findChild<TCriadorLookup *>())
                               l->Executar(s);
                           MostrarDadosCabecalho();
                       }};

    // Moving to another check changes both the document shown and whether it has items, so the
    // header and the enabled controls are redone together.
    EncadeiaAposRolar(this, dm_->QConfCega, [this](TDataSet &) {
        MostrarDadosCabecalho();
        AtualizaEstado();
    });
    // Entering or leaving edit does not move the cursor, so the change of state needs a hook of
    // its own.
    EncadeiaMudancaEstado(this, fonte, [this] { AtualizaEstado(); });
    AtualizaEstado();
}

TFormLancConfCega::~TFormLancConfCega() = default;

// Creates the data module on the first call and returns the same data source on later ones; the
// constructor calls it before anything that uses dm_.
TDataSource *TFormLancConfCega::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMConfCega(this);
    return dm_->DsConfCega;
}

void TFormLancConfCega::FormKeyPress(QObject *sender, QChar &key)
{
    // While the quantity is active the base form handles no key, which leaves Enter to
    // EditQtdeKeyPress, where it records the item.
    if (ActiveControl() == EditQtde)
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

bool TFormLancConfCega::Editando() const
{
    return dm_->QConfCega->EmEdicao();
}

// Supplies the SQL of the listings for both lookups. For a type other than 1 or 2 the caller's
// text stays untouched, and a null sender has an empty name and so gets the listing of orders.
void TFormLancConfCega::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const QString nome = sender ? sender->objectName() : QString();
    const bool carregamento = nome == QLatin1String("DBEdit1") || nome == QLatin1String("bbCar");
    // The listing binds only its search text; the company is the session's number.
    sql = (carregamento ? TServicoConfCega::SqlLookupCarregamento()
                        : TServicoConfCega::SqlLookupPedido())
              .replace(QStringLiteral(":1"), QString::number(Sessao.CodigoEmpresa));
}

// The code fields become read-only and leave the tab order instead of being disabled, while the
// listing buttons are disabled outright.
void TFormLancConfCega::habilitaCabecalho(bool habilitar)
{
    for (TDBEdit *e : {DBEdit1, DBEdit2}) {
        e->SetReadOnly(!habilitar);
        e->SetTabStop(habilitar);
    }
    bbCar->SetEnabled(habilitar);
    bbPedido->SetEnabled(habilitar);
}

// Derives every enabled control and colour from the state of the check and its items. It must run
// again after anything that adds or removes an item, since that can lock or free the document.
void TFormLancConfCega::AtualizaEstado()
{
    const TDataSetState s = dm_->QConfCega->State();
    const bool semItens = !dm_->QCCI->Active() || dm_->QCCI->IsEmpty();
    // The document can be chosen in a new check, or in an edit while there are no items. With one
    // item recorded, an edit keeps its loading or order, because the items were searched within
    // it.
    habilitaCabecalho(s == dsInsert || (s == dsEdit && semItens));
    const bool editando = Editando();
    for (QWidget *w : QList<QWidget *>{LabelProduto, Editcodpro, LabelQtde, EditQtde})
        w->setEnabled(editando);
    Editcodpro->SetColor(editando ? clWindow : clBtnFace);
    EditQtde->SetColor(editando ? clWindow : clBtnFace);
    EditProDes->SetColor(editando ? clInfoBk : clBtnFace);
    EditUveDes->SetColor(editando ? clInfoBk : clBtnFace);
}

// Shows the details of the loading or order of the current check. The fields are emptied before
// the early return, so a check with no document yet shows blanks and not the previous details.
void TFormLancConfCega::MostrarDadosCabecalho()
{
    const bool aberto = dm_->QConfCega->Active() && !dm_->QConfCega->IsEmpty();
    const int car =
        aberto ? dm_->QConfCega->FieldByName(QStringLiteral("cccarcod")).AsInteger() : 0;
    const int pv = aberto ? dm_->QConfCega->FieldByName(QStringLiteral("ccpvcod")).AsInteger() : 0;
    for (TEdit *e :
         {EditCarData, EditCarPedidos, EditCarEntregas, EditCarValor, EditCarPeso, EditCarStatus,
          EditPvCliente, EditPvClienteNome, EditPvData, EditPvValor, EditPvStatus})
        e->Clear();
    if (car <= 0 && pv <= 0)
        return;
    // The mode, and not whichever column is filled, selects the code sent: the loading in one
    // mode, the order in the other.
    const TCabecalhoConfCega d = TServicoConfCega::DadosCabecalho(
        modelo_->PorCarregamento(), Sessao.CodigoEmpresa, modelo_->PorCarregamento() ? car : pv);
    // In this format MM is the month and mm the minutes. An invalid date gives an empty text.
    const QString data =
        d.Data.isValid() ? d.Data.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
    if (modelo_->PorCarregamento()) {
        EditCarData->SetText(data);
        EditCarPedidos->SetText(QString::number(d.QtdePedidos));
        EditCarValor->SetText(Valor(d.Valor));
        EditCarPeso->SetText(Valor(d.Peso));
        EditCarEntregas->SetText(QString::number(d.QtdeEntregas));
        EditCarStatus->SetText(d.Status);
    } else {
        EditPvCliente->SetText(QString::number(d.Cliente));
        EditPvClienteNome->SetText(d.NomeCliente);
        EditPvData->SetText(data);
        EditPvValor->SetText(Valor(d.Valor));
        EditPvStatus->SetText(d.Status);
    }
}

void TFormLancConfCega::LimparEntrada()
{
    for (TEdit *e : {Editcodpro, EditUvecod, EditCodBar, EditQtde, EditProDes, EditUveDes})
        e->Clear();
    // The last reading is emptied with the fields, as LocalizaProdutoCega works on all of them
    // together.
    ultimoLido_.clear();
    // Called after an item was recorded or removed, so the lock on the document is worked out
    // again: the first item of a check in edit closes the header.
    AtualizaEstado();
}

// Searches the code typed or read within the document being checked. The mode selects the variant
// of each query and CodigoConferido supplies the document's code, so the two have to agree.
// Company and code go in this order to both the description and the search.
bool TFormLancConfCega::LocalizarProduto()
{
    const bool porCar = modelo_->PorCarregamento();
    const int codigo = dm_->CodigoConferido();
    const Variant documento = VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(codigo)});
    // Several packagings of the product share the barcode: the list of those the orders ask for.
    return LocalizaProdutoCega(
        {Editcodpro, EditProDes, EditUvecod, EditUveDes, EditCodBar, &ultimoLido_},
        {TServicoConfCega::SqlDescricaoItem(porCar), documento,
         TServicoConfCega::SqlLocalizarProduto(porCar), documento,
         TServicoConfCega::SqlEmbalagensProduto(porCar), Sessao.CodigoEmpresa, codigo,
         QStringLiteral("Produto não presente nesse romaneio.")});
}

// When the product and packaging are already in the check, asks whether to alter, delete or give
// up. Without a code, or without such an item, it returns and the quantity is typed as usual.
void TFormLancConfCega::VerificarItemExistente()
{
    if (Editcodpro->Text().isEmpty())
        return;
    if (!dm_->LocalizaItem(Editcodpro->Text().toInt(), EditUvecod->Text().toInt()))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // LocalizaItem has left the cursor on the item, so this is its recorded quantity, without
        // trailing zeros: 4 shows as 4. The product stays in the entry row, and Enter then sends
        // the new quantity for it.
        EditQtde->SetText(FormatFloat(QStringLiteral("0.##"),
                                      dm_->QCCI->FieldByName(QStringLiteral("cciqtde")).AsFloat()));
        EditQtde->SetFocus();
        return;
    }
    // ExcluirItem takes no key and works on the item just located, so nothing may move the cursor
    // in between.
    if (resposta == QLatin1String("mrExcluir"))
        dm_->ExcluirItem();
    // Giving up and deleting both end here, with the entry row empty.
    LimparEntrada();
}

// Hands the item to dm_, which returns a refusal or nothing. On refusal the message is shown and
// the entry row keeps its contents; on success the row is emptied, which also refreshes the lock
// on the document.
bool TFormLancConfCega::LancarItem(int produto, int embalagem, double quantidade)
{
    // The texts come from the screen as the lookup left them, so this has to run before
    // LimparEntrada empties the fields.
    const TItemLido lido{EditCodBar->Text(), EditProDes->Text(), EditUveDes->Text()};
    const auto recusa = dm_->LancarItem(produto, embalagem, quantidade, lido);
    if (recusa) {
        if (recusa->Bipe)
            Beep();
        switch (recusa->Foco) {
        case TFocoConfCega::Carregamento:
            DBEdit1->SetFocus();
            break;
        case TFocoConfCega::Pedido:
            DBEdit2->SetFocus();
            break;
        case TFocoConfCega::Produto:
            Editcodpro->SetFocus();
            break;
        case TFocoConfCega::Quantidade:
            EditQtde->SetFocus();
            break;
        case TFocoConfCega::Nenhum:
            break;
        }
        MostraMensagem(recusa->Texto, MENS_ADVERTENCIA);
        return false;
    }
    LimparEntrada();
    return true;
}

// Decides what follows a reading, when the code field loses focus in edit. A document is required
// first, because the product is searched among its items; if the product is not located, nothing
// is recorded.
void TFormLancConfCega::EditcodproExit(QObject *)
{
    if (!Editando())
        return;
    if (dm_->CodigoConferido() <= 0) {
        MostraMensagem(modelo_->PorCarregamento()
                           ? QStringLiteral("É necessário escolher um carregamento.")
                           : QStringLiteral("É necessário escolher um Pedido."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (!LocalizarProduto())
        return;
    // Unit reading records at once and skips the question about an existing item: three readings
    // of one barcode make three calls with quantity 1.
    if (modelo_->LeituraUnitaria()) {
        EditQtde->SetText(QStringLiteral("1"));
        LancarItem(Editcodpro->Text().toInt(), EditUvecod->Text().toInt(), 1);
        // Focus returns to the code, ready for the next reading.
        Editcodpro->SetFocus();
    } else {
        VerificarItemExistente();
    }
}

void TFormLancConfCega::EditcodproKeyPress(QObject *, QChar &key)
{
    // A null key cancels the keystroke, which keeps spaces out of the code.
    if (key == QLatin1Char(' '))
        key = QChar();
}

// Enter records the item and is swallowed; other keys pass through unchanged.
void TFormLancConfCega::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key != QLatin1Char('\r'))
        return;
    key = QChar();
    bool ok = false;
    // Either decimal mark is accepted: "1,5" gives 1.5. Text that is no number, or an empty field,
    // goes on as 0, and dm_ decides what to do with it.
    double q = EditQtde->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        q = 0;
    LancarItem(Editcodpro->Text().toInt(), EditUvecod->Text().toInt(), q);
    Editcodpro->SetFocus();
}

void TFormLancConfCega::DBGrid1DblClick(QObject *)
{
    if (!Editando() || !dm_->QCCI->Active() || dm_->QCCI->IsEmpty())
        return;
    // Only the answer 6 goes ahead with the deletion.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir este registro"),
                       MENS_CONFIRMACAO) != 6)
        return;
    dm_->ExcluirItem();
    // Removing the last item of a check in edit lets the loading or order be changed again, so the
    // state is worked out once more.
    AtualizaEstado();
}

void TFormLancConfCega::tbNovoClick(QObject *)
{
    // A refusal to start a check arrives as an exception and is shown as a warning. The refresh
    // after the block runs in both cases, so the screen follows whatever record is current.
    try {
        dm_->Novo();
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    MostrarDadosCabecalho();
    AtualizaEstado();
}

void TFormLancConfCega::tbAlterarClick(QObject *)
{
    // With no check open there is no record to put in edit, and the click does nothing.
    if (!dm_->QConfCega->Active() || dm_->QConfCega->IsEmpty())
        return;
    dm_->QConfCega->Edit();
    AtualizaEstado();
}

void TFormLancConfCega::tbGravarClick(QObject *)
{
    // A code not yet recorded is discarded: what is saved is the check with the items already
    // accepted by dm_.
    Editcodpro->Clear();
    // The controls change only if the helper reports that the save went through; otherwise they
    // stay as they were.
    if (GravaConferenciaCega([this] { dm_->Gravar(); }))
        AtualizaEstado();
}

void TFormLancConfCega::tbExcluirClick(QObject *)
{
    if (!dm_->QConfCega->Active() || dm_->QConfCega->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir essa conferência?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // An exception here leaves the method at once, so the success message appears only after a
    // deletion that completed. The header is redone first, to stop showing the document of the
    // deleted check behind the message.
    dm_->Excluir();
    MostrarDadosCabecalho();
    MostraMensagem(QStringLiteral("Conferência excluída com sucesso!"), MENS_INFORMACAO);
}
