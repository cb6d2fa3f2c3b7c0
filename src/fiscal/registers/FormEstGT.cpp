/*
 * Edits the tax groups that one product takes for pairs of origin and destination states. A search
 * fills the hidden EditProCod, whose text then decides which rows AbreTributacoes loads. Once
 * edicao_ has started the editing mode, a pair typed or taken from the grid is checked, matched
 * against the rows by its two states and posted to QueryEstGT, where it waits until edicao_ saves.
 * The inputs are a scratch area, cleared after an entry is written and whenever HabilitaEdicao
 * runs. The constructor's order matters, because its callbacks use controls and members that are
 * set later.
 */
#include "fiscal/registers/FormEstGT.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/EdicaoEmCache.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormEstGT> FormEstGT;

namespace {

constexpr int AjudaEstGT = 71;

// The two columns that identify a row within a product, in the form Locate takes them. The values
// passed with this list must come in the same order, origin and then destination.
const QString &ParOrigemDestino()
{
    static const QString campos = QStringLiteral("estgtufsiglaorig;estgtufsigladest");
    return campos;
}

} // namespace

TFormEstGT::TFormEstGT(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEstGT"));
    SetCaption(QStringLiteral("Manutenção dos Grupos de Tributações Especiais"));
    SetKeyPreview(true);
    resize(640, 480);

    // The dataset and its source belong to the sales data module. They are taken first because the
    // configuration, edicao_ and the grid are all built on them.
    TDMVen *dm = ObtemDMVen();
    QueryEstGT = dm->QueryEstGT;
    DsEstGT = dm->DsEstGT;

    TConfiguracaoCadastro c;
    c.Fonte = DsEstGT;
    c.Botoes = bcAlterar | bcGravar | bcExcluir | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = AjudaEstGT;
    c.LigaFormulario = false;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.TeclasProprias = false;
    new TControladorCadastro(this, c);
    // The handlers are assigned after the controller is created, so these are the ones that stay
    // on the buttons.
    tbBuscar->OnClick = {this, &TFormEstGT::tbBuscarClick};
    tbAlterar->OnClick = {this, &TFormEstGT::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormEstGT::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormEstGT::tbExcluirClick};

    // The first callback reloads the product's rows and the second brings the screen into line
    // with the mode. Both use members that are not ready yet at this point: HabilitaEdicao needs
    // the inputs from MontaTela, and EmEdicao reads edicao_ itself. Neither may run before the
    // constructor has finished.
    edicao_ = std::make_unique<TEdicaoEmCache>(
        *QueryEstGT, [this] { AbreTributacoes(); },
        [this] {
            HabilitaEdicao(EmEdicao());
            AtualizaBotoes();
        });
    // The controls have to exist before the two calls after it, which dereference them without a
    // test.
    MontaTela();
    HabilitaEdicao(false);
    AtualizaBotoes();
}

// Defined here, where EdicaoEmCache.h is included, because the unique_ptr needs the complete type
// to delete it and the header has just a forward declaration.
TFormEstGT::~TFormEstGT() = default;

// The mode belongs to edicao_, not to the dataset's state: each pair is posted at once, so the
// dataset is back to browsing between two entries while the editing mode goes on.
bool TFormEstGT::EmEdicao() const
{
    return edicao_->Editando();
}

// Builds the controls, then the lookups, then the handlers that wrap what the lookups left on the
// inputs and buttons. The wrapping must stay last, since it copies the handlers it finds.
void TFormEstGT::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    auto *produto = new QHBoxLayout;
    // Holds the product's code, though the user never sees it. An empty text means that no product
    // is chosen, and the button handlers test exactly that.
    EditProCod = new TEdit(Cliente());
    EditProCod->SetName(QStringLiteral("EditProCod"));
    EditProCod->SetVisible(false);
    LabelProduto = new TLabel(QStringLiteral("Produto"), Cliente());
    LabelProduto->SetName(QStringLiteral("LabelProduto"));
    EditProDes = NovaDescricao(Cliente(), "EditProDes");
    produto->addWidget(EditProCod);
    produto->addWidget(LabelProduto);
    produto->addWidget(EditProDes, 1);
    coluna->addLayout(produto);

    DBGrid = GradeColunas(Cliente(), "DBGrid", DsEstGT,
                          {{"estgtufsiglaorig", "Origem", 60},
                           {"estgtufsigladest", "Destino", 60},
                           {"estgtgtcod", "Tributação", 80},
                           {"GTDes", "Descrição", 300}});
    // Rows are not typed into the grid. Changes go through the three inputs, where the pair and
    // the group are checked; a double click brings a row there.
    DBGrid->SetReadOnly(true);
    DBGrid->OnDblClick = {this, &TFormEstGT::DBGridColDblClick};
    coluna->addWidget(DBGrid, 1);

    GroupBox1 = new TGroupBox(QStringLiteral("Tributações Especiais"), Cliente());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    auto *grade = new QGridLayout(GroupBox1);
    // Builds one line of inputs. The pointers come in by reference because the lambda fills the
    // form's own members, which the lookups and handlers use afterwards.
    auto entrada = [this, grade](int linha, TLabel *&label, const char *nomeLabel,
                                 const QString &rotulo, TEdit *&edit, const char *nome,
                                 TSpeedButton *&botao, const char *nomeBotao, const QString &dica,
                                 int maximo) {
        label = new TLabel(rotulo, GroupBox1);
        label->SetName(QString::fromLatin1(nomeLabel));
        edit = new TEdit(GroupBox1);
        edit->SetName(QString::fromLatin1(nome));
        // Two characters for a state and eight for a group. Eight typed digits give at most
        // 99999999, which fits the int that GravaTributacaoEspecial converts the text to.
        edit->SetMaxLength(maximo);
        edit->setMaximumWidth(80);
        botao = NovoBotaoLista(GroupBox1, nomeBotao, dica);
        grade->addWidget(label, linha, 0);
        grade->addWidget(edit, linha, 1);
        grade->addWidget(botao, linha, 2);
    };
    entrada(0, LabelOrigem, "LabelOrigem", QStringLiteral("U.F. de Origem"), Edit1, "Edit1", bbOrig,
            "bbOrig", QStringLiteral("Listagem de UFs"), 2);
    entrada(1, LabelDestino, "LabelDestino", QStringLiteral("U.F. de Destino"), Edit2, "Edit2",
            bbDest, "bbDest", QStringLiteral("Listagem de UFs"), 2);
    entrada(2, LabelGT, "LabelGT", QStringLiteral("Gr. Tributação"), Edit3, "Edit3", bbGT, "bbGT",
            QStringLiteral("Listagem de Grupos de Tributações"), 8);
    Edit1->SetCharCase(ecUpperCase);
    Edit2->SetCharCase(ecUpperCase);
    EditGTDes = NovaDescricao(GroupBox1, "EditGTDes");
    grade->addWidget(EditGTDes, 2, 3);
    grade->setColumnStretch(3, 1);
    coluna->addWidget(GroupBox1);
    // An entry not yet written is dropped when the focus leaves the box.
    GroupBox1->OnExit = {this, &TFormEstGT::GroupBox1Exit};

    // The states: letters only, a space opens the list (the lookup's for the group, with its
    // digits-only filter).
    for (auto [edit, botao] : {std::pair{Edit1, bbOrig}, std::pair{Edit2, bbDest}})
        edit->OnKeyPress = {this, [botao](QObject *s, QChar &key) {
                                // The space may be used up here to open the list, which leaves the
                                // key null; the letters filter then has nothing to look at. The
                                // button is captured by value because the loop's variables are
                                // gone when a key arrives.
                                EspacoAbreListagem(s, key, nullptr, botao);
                                if (!key.isNull())
                                    FiltraTeclaLetras(key);
                            }};
    // One function serves the three lookups; RetornaSQLLookup tells them apart by the control it
    // receives.
    auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQLLookup(s, tipo, texto); };
    lookupOrig_ = TCriadorLookup::Create(Edit1, {}, bbOrig, sql);
    // State codes are letters, so the lookup's digits filter is turned off for both of them. The
    // group keeps it.
    lookupOrig_->SetFiltrarNumeros(false);
    lookupDest_ = TCriadorLookup::Create(Edit2, {}, bbDest, sql);
    lookupDest_->SetFiltrarNumeros(false);
    lookupGT_ = TCriadorLookup::Create(Edit3, {EditGTDes}, bbGT, sql);

    // A new origin clears the destination; a destination found or chosen checks the pair.
    const TNotifyEvent saidaOrig = Edit1->OnExit;
    Edit1->OnExit = {this, [this, saidaOrig](QObject *s) {
                         // Asked before the earlier exit handler runs, so nothing that handler
                         // does can change the answer.
                         const bool mudou = lookupOrig_->CodigoAlterado();
                         saidaOrig(s);
                         if (mudou)
                             Edit2->Clear();
                     }};
    const TNotifyEvent listaOrig = bbOrig->OnClick;
    // Unlike the exit above, the button clears the destination without asking whether the origin
    // changed.
    bbOrig->OnClick = {this, [this, listaOrig](QObject *s) {
                           listaOrig(s);
                           Edit2->Clear();
                       }};
    const TNotifyEvent saidaDest = Edit2->OnExit;
    Edit2->OnExit = {this, [this, saidaDest](QObject *s) {
                         const bool mudou = lookupDest_->CodigoAlterado();
                         saidaDest(s);
                         // The text is tested after the lookup's exit, so a code which that exit
                         // emptied is not checked as a pair.
                         if (mudou && !Edit2->Text().isEmpty())
                             VerificaTributacaoExistente();
                     }};
    const TNotifyEvent listaDest = bbDest->OnClick;
    bbDest->OnClick = {this, [this, listaDest](QObject *s) {
                           listaDest(s);
                           VerificaTributacaoExistente();
                       }};
    // Replaces the lookup's handler instead of wrapping it, because a group chosen here must go on
    // to be checked and written. ConfirmaGrupo opens the listing itself.
    bbGT->OnClick = {this, [this](QObject *) { ConfirmaGrupo(true); }};
}

// The text is cleared first, so an unknown control or kind yields an empty statement. A state has
// no description, so its kind 1 returns the code itself and just proves that it exists; a group's
// kind 1 returns the text for EditGTDes.
void TFormEstGT::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    sql.clear();
    if (controle == Edit1 || controle == bbOrig || controle == Edit2 || controle == bbDest) {
        if (tipo == 1)
            sql = QStringLiteral("select ufsigla from uf where ufsigla=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select ufsigla from uf where ufsigla like :0 order by ufsigla");
    } else if (controle == Edit3 || controle == bbGT) {
        if (tipo == 1)
            sql = QStringLiteral("select gtdes from gt where gtcod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select gtcod,gtdes from gt where gtdes like :0 order by gtdes");
    }
}

void TFormEstGT::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsEstGT);
    AtualizaBotoes();
}

// Parameters go by position, company and then product, and are set while the query is closed so
// that the reopening uses them. An empty product code converts to 0.
void TFormEstGT::AbreTributacoes()
{
    QueryEstGT->Close();
    QueryEstGT->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QueryEstGT->Params()[1].SetValue(Variant(EditProCod->Text().toInt()));
    QueryEstGT->Open();
}

void TFormEstGT::AtualizaBotoes()
{
    edicao_->MostraBarra(*this, StatusBar1, !EditProCod->Text().isEmpty());
}

// Refused while editing: the cached rows belong to the product in EditProCod, and
// GravaTributacaoEspecial stamps that code on each row it writes.
void TFormEstGT::tbBuscarClick(QObject *)
{
    if (EmEdicao())
        return;
    // The filter repeats the joined text because a where clause cannot use the column alias. The
    // joins are inner, so a product without a segment, brand or subsegment is not listed.
    const QString sql = QStringLiteral(
        "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
        "Descrição,ssegdes as SubSegmento,proref from pro join seg on segcod=prosegcod join "
        "marcas on marcascod=promarcascod join sseg on ssegcod=prossegcod where "
        "(segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição");
    MostraListagemSemDataSource({EditProCod}, true, true, false, sql, {EditProDes});
    if (EditProCod->Text().isEmpty())
        return;
    AbreTributacoes();
    AtualizaBotoes();
}

void TFormEstGT::HabilitaEdicao(bool habilita)
{
    GroupBox1->SetEnabled(habilita);
    for (TLabel *l : {LabelOrigem, LabelDestino, LabelGT})
        l->SetEnabled(habilita);
    for (TEdit *e : {Edit1, Edit2, Edit3}) {
        e->SetEnabled(habilita);
        e->SetColor(habilita ? clWindow : clBtnFace);
    }
    for (TSpeedButton *b : {bbOrig, bbDest, bbGT})
        b->SetEnabled(habilita);
    EditGTDes->SetColor(habilita ? clInfoBk : clBtnFace);
    // Entering and leaving the editing mode both start from empty inputs.
    GroupBox1Exit(GroupBox1);
}

void TFormEstGT::tbAlterarClick(QObject *)
{
    if (EditProCod->Text().isEmpty() || EmEdicao())
        return;
    // Has to come before SetFocus: Edit1 stays disabled until HabilitaEdicao(true) runs, and that
    // is reached through the callback given to edicao_.
    edicao_->Inicia();
    LookupConcluido = true;
    Edit1->SetFocus();
}

// Empties the inputs and leaves the dataset alone. It is also called directly, after a pair is
// written and to abandon one, and so ignores its sender.
void TFormEstGT::GroupBox1Exit(QObject *)
{
    for (TEdit *e : {Edit1, Edit2, Edit3, EditGTDes})
        e->Clear();
}

// Stops at the first input missing, in the order they are typed, and puts the focus there. Text
// made of blanks counts as missing.
bool TFormEstGT::ValidaTributacaoEspecial()
{
    auto recusa = [](TEdit *edit, const QString &mensagem) {
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        if (edit->CanFocus())
            edit->SetFocus();
        return false;
    };
    if (Edit1->Text().trimmed().isEmpty())
        return recusa(Edit1, QStringLiteral("Informe o Estado de origem."));
    if (Edit2->Text().trimmed().isEmpty())
        return recusa(Edit2, QStringLiteral("Informe o Estado de Destino."));
    if (Edit3->Text().trimmed().isEmpty())
        return recusa(Edit3, QStringLiteral("Informe o grupo de tributação."));
    return true;
}

void TFormEstGT::VerificaTributacaoExistente()
{
    if (Edit1->Text().isEmpty() || Edit2->Text().isEmpty())
        return;
    // Locate also moves the dataset to the row it finds, and the reads and the Delete below rely
    // on that position.
    if (!QueryEstGT->Locate(ParOrigemDestino(), VarArrayOf({Edit1->Text(), Edit2->Text()})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        Edit3->SetText(QueryEstGT->FieldByName(QStringLiteral("estgtgtcod")).AsString());
        EditGTDes->SetText(QueryEstGT->FieldByName(QStringLiteral("GTDes")).AsString());
        LookupConcluido = true;
        if (Edit3->CanFocus())
            Edit3->SetFocus();
        // Returns before the clearing below, so the pair and its group stay in the inputs. With
        // SP, RJ and group 5 stored, altering leaves all three ready and the focus on the group.
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        QueryEstGT->Delete();
    GroupBox1Exit(GroupBox1);
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}

// The single way to a written pair, reached from the list button and from Enter. Outside the
// editing mode it does nothing.
void TFormEstGT::ConfirmaGrupo(bool listagem)
{
    if (!EmEdicao())
        return;
    if (listagem) {
        // The listing fills the group; then the three inputs are checked.
        if (!MostraListagemSemDataSource({Edit3}, true, true, false,
                                         QStringLiteral("select gtcod,gtdes from gt where gtdes "
                                                        "like :0 order by gtdes"),
                                         {EditGTDes}) &&
            Edit3->Text().isEmpty())
            return;
        if (!ValidaTributacaoEspecial())
            return;
    } else {
        // The order matters: the group is looked up when all three inputs are filled, and a lookup
        // that fails stops the write.
        if (!ValidaTributacaoEspecial() || !lookupGT_->Executar(Edit3))
            return;
    }
    IncluiTributacaoEspecial();
}

void TFormEstGT::IncluiTributacaoEspecial()
{
    GravaTributacaoEspecial();
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}

// Keeps one row per pair of states. If SP to RJ is stored with group 5 and the user enters it with
// 7, Locate finds the row and its group becomes 7; a pair not found is appended.
void TFormEstGT::GravaTributacaoEspecial()
{
    const QString origem = Edit1->Text().trimmed();
    const QString destino = Edit2->Text().trimmed();
    if (QueryEstGT->Locate(ParOrigemDestino(), VarArrayOf({origem, destino})))
        QueryEstGT->Edit();
    else
        QueryEstGT->Append();
    QueryEstGT->FieldByName(QStringLiteral("estgtestprocod"))
        .SetAsInteger(EditProCod->Text().toInt());
    QueryEstGT->FieldByName(QStringLiteral("estgtufsiglaorig")).SetAsString(origem);
    QueryEstGT->FieldByName(QStringLiteral("estgtufsigladest")).SetAsString(destino);
    QueryEstGT->FieldByName(QStringLiteral("estgtgtcod")).SetAsInteger(Edit3->Text().toInt());
    QueryEstGT->Post();
    // Cleared after Post, so an exception raised there leaves the user's entry in place.
    GroupBox1Exit(GroupBox1);
}

// Loads the row's two states as if they had been typed. The check then finds that same row and
// asks what to do with it.
void TFormEstGT::DBGridColDblClick(QObject *)
{
    if (!EmEdicao() || QueryEstGT->IsEmpty())
        return;
    Edit1->SetText(QueryEstGT->FieldByName(QStringLiteral("estgtufsiglaorig")).AsString());
    Edit2->SetText(QueryEstGT->FieldByName(QStringLiteral("estgtufsigladest")).AsString());
    VerificaTributacaoExistente();
}

void TFormEstGT::tbGravarClick(QObject *)
{
    if (!EmEdicao())
        return;
    // A product left with no pairs is not saved from here; removing them all is the work of
    // tbExcluirClick.
    if (QueryEstGT->IsEmpty()) {
        MostraMensagem(QStringLiteral("Informe ao menos uma Tributação Especial para o Produto: ") +
                           EditProDes->Text(),
                       MENS_ADVERTENCIA);
        return;
    }
    // The cache written in a transaction of its own; a refusal keeps the cache and the
    // editing mode for another try.
    edicao_->Grava();
}

// Works on the table by a direct statement and not on the cached rows, which is why it is refused
// while editing.
void TFormEstGT::tbExcluirClick(QObject *)
{
    if (EmEdicao() || EditProCod->Text().isEmpty())
        return;
    ConfirmaExcluiSQL(
        DsEstGT,
        QStringLiteral("delete from estgt where estgtestempparcod=:0 and "
                       "estgtestprocod=:1"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(EditProCod->Text().toInt())}));
    AtualizaBotoes();
}

void TFormEstGT::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (!edicao_->TrataTeclas(key, AjudaEstGT))
        TFormBase::FormKeyDown(sender, key, shift);
}

void TFormEstGT::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the group input writes the pair instead of moving on.
    if (Edit3->hasFocus()) {
        if (key == QChar(u'\r')) {
            // The key is emptied so that Enter is not handled again after the pair is written.
            key = QChar();
            ConfirmaGrupo(false);
        }
        // Other keys typed in the group input also skip the form's own key handling.
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormEstGT::FormClose(QObject *sender, TCloseAction &action)
{
    // Sim saves; a save refused (or an empty list) keeps the screen open in editing mode.
    if (!edicao_->PodeFechar([this] { tbGravarClick(this); })) {
        action = caNone;
        return;
    }
    // The query is the data module's and does not go away with the form, so it is closed here,
    // once closing has been accepted.
    QueryEstGT->Close();
    TFormBase::FormClose(sender, action);
}
