/*
 * Edits one client's special payment plans in the data module's cached dataset. Choosing a client
 * puts his code in a hidden field and in a session setting, then reads his rows. Once editing
 * starts, a plan code found by typing or from the list brings its default column and is checked
 * against the rows already there, and Enter in the last field posts the row into the cache. The
 * edit session object holds the mode and calls back to refresh the fields and buttons. A client
 * must be chosen before the plan lookup is used, because its statements read the session setting.
 */
#include "crm/FormCliPP.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/EdicaoEmCache.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Valores.h"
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
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"
#include "registrations/PrazoMedioDias.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormCliPP> FormCliPP;

namespace {

// Shared by the registration bar and by the key handling in FormKeyDown, so both open the same
// topic.
constexpr int AjudaCliPP = 88;

// The client whose plans are edited, for the plan lookup's statements (bound through the
// session, never written into them).
const QString ClienteSessao =
    QStringLiteral("cast(current_setting('orvalek.clipp_cliente') as integer)");

// The joins run from the client to his locality, from there to its price book and on to the
// columns of that book. A plan gives a row only when its default column is among them, so an
// existing plan outside the book is treated as not found.
const QString SQLPlanoCodigo =
    QStringLiteral("select ppdes from pp,cli,loc,lpclp where ppcod = :0 and cliparcod = ") +
    ClienteSessao +
    QStringLiteral(" and cliloccod = loccod and loclpcod = lpclplpcod and lpclpclpcod = ppclpcod");
// Carries the same joins as the statement by code, so that a plan picked from the list also passes
// CodigoValido when the row is stored. Change the conditions in both together.
const QString SQLPlanoLista =
    QStringLiteral("select ppcod,ppdes from pp,cli,loc,lpclp where ppdes like :0  and "
                   "(cliparcod = ") +
    ClienteSessao +
    QStringLiteral(") and (cliloccod = loccod) and (loclpcod = lpclplpcod) and "
                   "(lpclpclpcod = ppclpcod) order by ppdes");
// Columns are not restricted by client: whatever exists in clp is accepted, even outside the price
// book of his locality.
const QString SQLColunaCodigo = QStringLiteral("select clpdes from clp where clpcod = :0");
const QString SQLColunaLista =
    QStringLiteral("select clpcod,clpdes from clp where clpdes like :0 order by clpdes");

// "Condições (Parc.)" and "Prazo Médio": digits, ";", Backspace and Enter.
void FiltraTeclaCondicoes(QChar &key)
{
    // A null character discards the key. Spaces are refused here, yet CondicoesNormalizadas still
    // strips them, since text can also reach the field from a stored row.
    if (!(key.isDigit() || key == u';' || key == QChar(8) || key == QChar(13)))
        key = QChar();
}

// The days of the conditions in ascending order, the separators tidied; empty when no day is
// left.
QString CondicoesNormalizadas(QString texto)
{
    // Spaces go first, so that a separator behind one is seen by the loops below: " ;60;30; "
    // becomes ";60;30;" and then "60;30", ready for sorting.
    texto.remove(u' ');
    while (texto.startsWith(u';'))
        texto.remove(0, 1);
    while (texto.endsWith(u';'))
        texto.chop(1);
    // Text made only of separators, such as ";;", is empty by now and returns before the sort.
    // Repeated separators between days, as in "30;;60", are passed on as they are.
    return texto.isEmpty() ? QString() : OrdenaListaInteiros(texto);
}

} // namespace

// The order of the steps matters. The dataset members are set first because the controller and the
// edit session use them, and the click handlers are assigned once the controller exists.
// HabilitaEdicao and AtualizaBotoes come last because they touch the controls that MontaTela
// creates.
TFormCliPP::TFormCliPP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCliPP"));
    SetCaption(QStringLiteral("Manutenção dos Planos de Pagamentos do Cliente"));
    SetKeyPreview(true);
    resize(820, 560);

    // The query and its data source belong to the data module. The form only borrows them, so it
    // closes the query when it closes but does not delete it.
    TDMVen *dm = ObtemDMVen();
    QueryCliPP = dm->QueryCliPP;
    DsCliPP = dm->DsCliPP;

    TConfiguracaoCadastro c;
    c.Fonte = DsCliPP;
    c.Titulo = QStringLiteral("Planos de Pagamento do Cliente");
    c.Botoes = bcAlterar | bcGravar | bcExcluir | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = AjudaCliPP;
    c.LigaFormulario = false;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.TeclasProprias = false;
    new TControladorCadastro(this, c);
    tbBuscar->OnClick = {this, &TFormCliPP::tbBuscarClick};
    tbAlterar->OnClick = {this, &TFormCliPP::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCliPP::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCliPP::tbExcluirClick};

    // The first callback rereads the client's rows and the second brings fields and buttons in
    // line with the mode. Both use controls that MontaTela creates later, so neither may run
    // before the screen is built.
    edicao_ = std::make_unique<TEdicaoEmCache>(
        *QueryCliPP, [this] { AbrePlanos(); },
        [this] {
            HabilitaEdicao(EmEdicao());
            AtualizaBotoes();
        });
    MontaTela();
    Cadastro()->DefinePaginas(PageControl1);
    HabilitaEdicao(false);
    AtualizaBotoes();
}

TFormCliPP::~TFormCliPP()
{
    // The global pointer is cleared only when it refers to this instance, so destroying one form
    // does not detach another that has taken its place.
    if (FormCliPP == this)
        FormCliPP = nullptr;
}

bool TFormCliPP::EmEdicao() const
{
    return edicao_->Editando();
}

void TFormCliPP::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheetPlanos = PageControl1->AddPage(QStringLiteral("Planos"));
    TabSheetPlanos->SetName(QStringLiteral("TabSheetPlanos"));
    TabSheetClientes = PageControl1->AddPage(QStringLiteral("Clientes / PP Especiais"));
    TabSheetClientes->SetName(QStringLiteral("TabSheetClientes"));
    coluna->addWidget(PageControl1, 1);
    MontaPaginaPlanos(TabSheetPlanos);
    MontaPaginaClientes(TabSheetClientes);
}

void TFormCliPP::MontaPaginaPlanos(QWidget *pagina)
{
    auto *coluna = new QVBoxLayout(pagina);
    auto *cliente = new QHBoxLayout;
    EditCliCod = new TEdit(pagina);
    EditCliCod->SetName(QStringLiteral("EditCliCod"));
    // Holds the chosen client's code for the whole form: reading, storing and deleting take it
    // from here, and an empty text means that no client is chosen.
    EditCliCod->SetVisible(false);
    auto *rotuloCliente = new TLabel(QStringLiteral("Cliente"), pagina);
    EditCliDes = NovaDescricao(pagina, "EditCliDes");
    cliente->addWidget(EditCliCod);
    cliente->addWidget(rotuloCliente);
    cliente->addWidget(EditCliDes, 1);
    coluna->addLayout(cliente);

    DBGrid1 = GradeColunas(pagina, "DBGrid1", DsCliPP,
                           {{"CliPPPPDes", "Plano de Pagamento", 150},
                            {"CliPPCLPDes", "Coluna do Livro de Preços", 150},
                            {"CliPPCLPQtdeDias", "Dias", 40},
                            {"clipptipo", "Tipo", 35},
                            {"clippparc", "Condições (Parc.)", 110},
                            {"clipp_pp_pz_medio", "Prazo Médio", 70},
                            {"clipppercfin", "Perc. Fin.", 65},
                            {"clippdesc", "Desc.", 55},
                            {"clippprorrog", "Prorrog.", 55}});
    // Rows are changed only through the entry fields, where GravaPlano checks them. A double click
    // on the grid loads the row into those fields.
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = {this, &TFormCliPP::DBGrid1DblClick};
    coluna->addWidget(DBGrid1, 1);

    GroupBox1 = new TGroupBox(QStringLiteral("Colunas Especiais"), pagina);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    auto *grade = new QGridLayout(GroupBox1);
    const auto rotulo = [this, grade](int linha, int col, const QString &texto) {
        grade->addWidget(new TLabel(texto, GroupBox1), linha, col);
    };
    const auto edit = [this](const char *nome, int maximo, int largura) {
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetMaxLength(maximo);
        e->setMaximumWidth(largura);
        return e;
    };
    rotulo(0, 0, QStringLiteral("Plano de Pagamento"));
    EditPPCod = edit("EditPPCod", 6, 70);
    bbPP = NovoBotaoLista(GroupBox1, "bbPP", QStringLiteral("Listagem de Planos de Pagamento"));
    EditPPDes = NovaDescricao(GroupBox1, "EditPPDes");
    grade->addWidget(EditPPCod, 0, 1);
    grade->addWidget(bbPP, 0, 2);
    grade->addWidget(EditPPDes, 0, 3, 1, 5);
    rotulo(1, 0, QStringLiteral("Coluna"));
    EditCLPCod = edit("EditCLPCod", 6, 70);
    bbCLP = NovoBotaoLista(GroupBox1, "bbCLP", QStringLiteral("Listagem de Colunas"));
    EditCLPDes = NovaDescricao(GroupBox1, "EditCLPDes");
    EditCLPDias = NovaDescricao(GroupBox1, "EditCLPDias");
    EditCLPDias->setMaximumWidth(50);
    grade->addWidget(EditCLPCod, 1, 1);
    grade->addWidget(bbCLP, 1, 2);
    grade->addWidget(EditCLPDes, 1, 3, 1, 3);
    rotulo(1, 6, QStringLiteral("Dias"));
    grade->addWidget(EditCLPDias, 1, 7);
    // A labelled input at (linha, col): the label, then the edit beside it.
    const auto campo = [&](int linha, int col, const QString &texto, const char *nome, int maximo,
                           int largura) {
        // Label and input take two neighbouring grid columns, so inputs started at columns 0, 3
        // and 5 occupy 0-1, 3-4 and 5-6 without overlapping.
        rotulo(linha, col, texto);
        TEdit *e = edit(nome, maximo, largura);
        grade->addWidget(e, linha, col + 1);
        return e;
    };
    EditTipo = campo(2, 0, QStringLiteral("Tipo"), "EditTipo", 5, 50);
    EditParc = campo(2, 3, QStringLiteral("Condições (Parc.)"), "EditParc", 40, 220);
    EditPzMedio = campo(2, 5, QStringLiteral("Prazo Médio"), "EditPzMedio", 5, 60);
    EditPercFin = campo(3, 0, QStringLiteral("% C. Fin."), "EditPercFin", 10, 70);
    EditDesc = campo(3, 3, QStringLiteral("% Desc."), "EditDesc", 10, 70);
    EditProrrog = campo(3, 5, QStringLiteral("Qtde. Dias Prorr."), "EditProrrog", 5, 60);
    grade->setColumnStretch(4, 1);
    coluna->addWidget(GroupBox1);

    // Each handler captures its own edit by value, because the loop variable is gone by the time a
    // key is pressed. The filter is given the text already in the field along with the new key.
    for (TEdit *e : {EditPercFin, EditDesc, EditTipo})
        e->OnKeyPress = {
            this, [e](QObject *, QChar &key) { FiltraTeclaDecimal(key, e->Text(), false, false); }};
    // The comma is dropped before the numeric filter is asked, which keeps the extension a whole
    // number of days whatever that filter accepts.
    EditProrrog->OnKeyPress = {this, [](QObject *, QChar &key) {
                                   if (key == u',')
                                       key = QChar();
                                   else
                                       FiltraTeclaNumerica(key);
                               }};
    for (TEdit *e : {EditParc, EditPzMedio})
        e->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaCondicoes(key); }};
    EditParc->OnExit = {this, [this](QObject *) { NormalizaCondicoes(); }};

    // One callback serves both lookups, and the control passed in decides which statement is
    // returned.
    auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQLLookup(s, tipo, texto); };
    lookupPP_ = TCriadorLookup::Create(EditPPCod, {EditPPDes}, bbPP, sql);
    lookupPP_->DefinirDependentes({EditCLPCod});
    lookupCLP_ = TCriadorLookup::Create(EditCLPCod, {EditCLPDes}, bbCLP, sql);

    // A plan found (typed or chosen) brings its column and the question about an existing row;
    // a column found brings its days.
    const TNotifyEvent saidaPP = EditPPCod->OnExit;
    EditPPCod->OnExit = {this, [this, saidaPP](QObject *s) {
                             // The change flag is read before the lookup's own exit handler runs,
                             // since that handler may settle the code and reset it. Without a
                             // change, merely tabbing through the field would repeat the question
                             // about an existing row.
                             const bool mudou = lookupPP_->CodigoAlterado();
                             saidaPP(s);
                             if (mudou && !EditPPDes->Text().isEmpty())
                                 VerificaPlanoExistente();
                         }};
    const TNotifyEvent listaPP = bbPP->OnClick;
    // There is no test for a changed code here: a filled description after the list returns is
    // enough, so choosing the same plan again repeats the check.
    bbPP->OnClick = {this, [this, listaPP](QObject *s) {
                         listaPP(s);
                         if (!EditPPDes->Text().isEmpty())
                             VerificaPlanoExistente();
                     }};
    const TNotifyEvent saidaCLP = EditCLPCod->OnExit;
    // The lookup's handler has to run first, because PreencheDiasColuna judges by the description
    // it leaves whether the column was found.
    EditCLPCod->OnExit = {this, [this, saidaCLP](QObject *s) {
                              saidaCLP(s);
                              PreencheDiasColuna();
                          }};
    const TNotifyEvent listaCLP = bbCLP->OnClick;
    bbCLP->OnClick = {this, [this, listaCLP](QObject *s) {
                          listaCLP(s);
                          PreencheDiasColuna();
                      }};
}

void TFormCliPP::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    // A control that belongs to neither lookup leaves the statement empty. An edit and its list
    // button give the same answer; kind 1 selects the statement by code and other kinds the
    // listing.
    sql.clear();
    if (controle == EditPPCod || controle == bbPP)
        sql = tipo == 1 ? SQLPlanoCodigo : SQLPlanoLista;
    else if (controle == EditCLPCod || controle == bbCLP)
        sql = tipo == 1 ? SQLColunaCodigo : SQLColunaLista;
}

void TFormCliPP::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsCliPP);
    PageControl1->SetActivePageIndex(0);
    AtualizaBotoes();
}

void TFormCliPP::AbrePlanos()
{
    // The query is closed so that it runs again with the new client. An empty client field
    // converts to 0.
    QueryCliPP->Close();
    QueryCliPP->Params()[0].SetValue(Variant(EditCliCod->Text().toInt()));
    QueryCliPP->Open();
}

void TFormCliPP::AtualizaBotoes()
{
    // The last argument tells the bar whether a client is chosen, so this must be called again
    // whenever EditCliCod changes.
    edicao_->MostraBarra(*this, StatusBar1, !EditCliCod->Text().isEmpty());
}

void TFormCliPP::tbBuscarClick(QObject *)
{
    // Changing client reopens the query, which must not happen while cached rows of the current
    // client are still waiting to be written.
    if (EmEdicao())
        return;
    // Joining par with cli limits the listing to the people registered as clients.
    const QString sql = QStringLiteral(
        "select parcod,pardes,parcnpjcpf as CNPJCPF,parfan as Fantasia from par,cli where "
        "pardes like :0 and parcod = cliparcod order by pardes");
    MostraListagemSemDataSource({EditCliCod}, true, true, false, sql, {EditCliDes});
    if (!EditCliCod->Text().isEmpty())
        EscolheCliente(EditCliCod->Text().toInt());
}

void TFormCliPP::EscolheCliente(int cliente)
{
    EditCliCod->SetText(QString::number(cliente));
    // Must run before a plan lookup is used, since both plan statements read this setting. The
    // false argument makes it last for the database session instead of ending with the
    // transaction.
    ExecutaSQL(QStringLiteral("select set_config('orvalek.clipp_cliente', :0, false)"),
               QString::number(cliente));
    // The code is padded with zeros to eight digits: client 57 shows as " Código => 00000057".
    if (PanelCodigo)
        PanelCodigo->SetCaption(QStringLiteral(" Código => ") +
                                QStringLiteral("%1").arg(cliente, 8, 10, QLatin1Char('0')));
    AbrePlanos();
    AtualizaBotoes();
}

// Called on entering as well as leaving the editing mode, and both ways end with empty entry
// fields, so nothing typed for an earlier row is carried over. The description fields only change
// colour.
void TFormCliPP::HabilitaEdicao(bool habilita)
{
    GroupBox1->SetEnabled(habilita);
    for (TEdit *e : {EditPPCod, EditCLPCod, EditTipo, EditParc, EditPzMedio, EditPercFin, EditDesc,
                     EditProrrog}) {
        e->SetEnabled(habilita);
        e->SetColor(habilita ? clWindow : clBtnFace);
    }
    for (TSpeedButton *b : {bbPP, bbCLP})
        b->SetEnabled(habilita);
    for (TEdit *e : {EditPPDes, EditCLPDes, EditCLPDias})
        e->SetColor(habilita ? clInfoBk : clBtnFace);
    LimpaCampos();
}

void TFormCliPP::LimpaCampos()
{
    for (TEdit *e : {EditPPCod, EditPPDes, EditCLPCod, EditCLPDes, EditCLPDias, EditTipo, EditParc,
                     EditPzMedio, EditPercFin, EditDesc, EditProrrog})
        e->Clear();
}

void TFormCliPP::tbAlterarClick(QObject *)
{
    // Editing needs a chosen client, and a second click must not start the session again over
    // pending changes.
    if (EditCliCod->Text().isEmpty() || EmEdicao())
        return;
    edicao_->Inicia();
    LookupConcluido = true;
    // The page is brought forward before the focus is set, because a field on a hidden page cannot
    // take it.
    PageControl1->SetActivePageIndex(0);
    EditPPCod->SetFocus();
}

void TFormCliPP::PreencheColunaPadrao()
{
    auto linha = AbreConsultaSQL(
        QStringLiteral("select clpcod,clpdes,clpqtdedias from pp join clp on clpcod = ppclpcod "
                       "where ppcod = :0"),
        Variant(EditPPCod->Text().toInt()));
    // The inner join gives no row when the plan does not exist or has no valid default column. The
    // column fields then keep what they had.
    if (linha->IsEmpty())
        return;
    EditCLPCod->SetText(linha->Fields(0).AsString());
    EditCLPDes->SetText(linha->Fields(1).AsString());
    EditCLPDias->SetText(linha->Fields(2).AsString());
}

void TFormCliPP::PreencheDiasColuna()
{
    // A code with an empty description was not found by its lookup, so the days of an earlier
    // column are cleared.
    if (EditCLPCod->Text().isEmpty() || EditCLPDes->Text().isEmpty()) {
        EditCLPDias->Clear();
        return;
    }
    EditCLPDias->SetText(
        RetornaValorSQL(QStringLiteral("select clpqtdedias from clp where clpcod = :0"),
                        Variant(EditCLPCod->Text().toInt()))
            .AsString());
}

void TFormCliPP::VerificaPlanoExistente()
{
    if (!EmEdicao() || EditPPCod->Text().isEmpty())
        return;
    // The default column is filled in before the search, so a new plan starts with it. If the plan
    // is already there and the user chooses to change it, the stored column replaces it below.
    PreencheColunaPadrao();
    // Besides telling whether the plan exists, Locate leaves the dataset on its row, and both the
    // loading of the fields and the Delete below act on that current row.
    if (!QueryCliPP->Locate(QStringLiteral("clippppcod"), Variant(EditPPCod->Text().toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const auto campo = [this](const char *nome) {
            return QueryCliPP->FieldByName(QString::fromLatin1(nome)).AsString();
        };
        EditCLPCod->SetText(campo("clippclpcod"));
        EditCLPDes->SetText(campo("CliPPCLPDes"));
        EditCLPDias->SetText(campo("CliPPCLPQtdeDias"));
        EditTipo->SetText(campo("clipptipo"));
        EditParc->SetText(campo("clippparc"));
        EditPzMedio->SetText(campo("clipp_pp_pz_medio"));
        EditPercFin->SetText(campo("clipppercfin"));
        EditDesc->SetText(campo("clippdesc"));
        EditProrrog->SetText(campo("clippprorrog"));
        LookupConcluido = true;
        if (EditCLPCod->CanFocus())
            EditCLPCod->SetFocus();
        return;
    }
    // Delete removes the row that Locate found, and only in the cache. Any answer other than
    // changing the row clears the fields and returns to the plan code.
    if (resposta == QLatin1String("mrExcluir"))
        QueryCliPP->Delete();
    LimpaCampos();
    if (EditPPCod->CanFocus())
        EditPPCod->SetFocus();
}

void TFormCliPP::NormalizaCondicoes()
{
    // Typing "60;30" leaves "30;60" in the field. The average is calculated from that text only
    // when its own field is blank, so a value typed by the user is kept.
    const QString condicoes = CondicoesNormalizadas(EditParc->Text());
    EditParc->SetText(condicoes);
    // Leaving the field empty leaves the average alone.
    if (!condicoes.isEmpty() && EditPzMedio->Text().trimmed().isEmpty())
        EditPzMedio->SetText(QString::number(CalculaPrazoMedioDias(condicoes)));
}

bool TFormCliPP::Recusa(TEdit *campo, const QString &mensagem)
{
    // The message comes before the focus change, so the cursor is in the refused field once the
    // message is dismissed.
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
    if (campo->CanFocus())
        campo->SetFocus();
    return false;
}

bool TFormCliPP::CodigoValido(QWidget *codigo)
{
    // Repeats the lookup's own search by code, so a code typed but never confirmed is judged by
    // the same rule. The control has to be a TEdit known to RetornaSQLLookup; text that is not a
    // whole number is searched as code 0.
    QString sql;
    RetornaSQLLookup(codigo, 1, sql);
    return !ValorCodigoNaoEncontrado(
        RetornaValorSQL(sql, Variant(qobject_cast<TEdit *>(codigo)->Text().toInt())));
}

void TFormCliPP::GravaPlano()
{
    // All checks come before the dataset is touched, so a refused entry leaves the cache unchanged
    // and the typed values in place.
    if (!EmEdicao())
        return;
    // A code typed but not taken by its lookup (a plan outside the locality's book, a column
    // that does not exist) counts as not informed.
    if (EditPPCod->Text().trimmed().isEmpty() || !CodigoValido(EditPPCod)) {
        Recusa(EditPPCod, QStringLiteral("Informe o plano de pagamento."));
        return;
    }
    if (EditCLPCod->Text().trimmed().isEmpty() || !CodigoValido(EditCLPCod)) {
        Recusa(EditCLPCod, QStringLiteral("Informe o código da coluna do livro de preço."));
        return;
    }
    // Each stored row gets type 1, whatever was typed or loaded into the field.
    EditTipo->SetText(QStringLiteral("1"));
    // Separators are removed from a copy of the text for this test, so ";;" counts as empty while
    // "30;60" stays intact in the field.
    if (EditParc->Text().remove(u';').trimmed().isEmpty()) {
        Recusa(EditParc, QStringLiteral("Informe as condições."));
        return;
    }
    // Has to come before the zeros below: once the average field holds "0" it no longer counts as
    // blank and would not be calculated.
    NormalizaCondicoes();
    for (TEdit *e : {EditPercFin, EditDesc, EditProrrog, EditPzMedio})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));

    const int plano = EditPPCod->Text().toInt();
    // Searching by plan keeps one row per plan for the client: a plan already in the dataset is
    // edited, and only an unknown one is appended.
    if (QueryCliPP->Locate(QStringLiteral("clippppcod"), Variant(plano)))
        QueryCliPP->Edit();
    else
        QueryCliPP->Append();
    const auto campo = [this](const char *nome) -> TField & {
        return QueryCliPP->FieldByName(QString::fromLatin1(nome));
    };
    campo("clippcliparcod").SetAsInteger(EditCliCod->Text().toInt());
    campo("clippppcod").SetAsInteger(plano);
    campo("clippclpcod").SetAsInteger(EditCLPCod->Text().toInt());
    campo("clipptipo").SetAsInteger(EditTipo->Text().toInt());
    campo("clippparc").SetAsString(EditParc->Text());
    campo("clipp_pp_pz_medio").SetAsString(EditPzMedio->Text());
    campo("clipppercfin").SetAsString(EditPercFin->Text());
    campo("clippdesc").SetAsString(EditDesc->Text());
    campo("clippprorrog").SetAsString(EditProrrog->Text());
    // Post only reaches the cache; the database is written by tbGravarClick. The fields are then
    // cleared and the focus returns to the plan code for the next row.
    QueryCliPP->Post();
    LimpaCampos();
    if (EditPPCod->CanFocus())
        EditPPCod->SetFocus();
}

void TFormCliPP::DBGrid1DblClick(QObject *)
{
    if (!EmEdicao() || QueryCliPP->IsEmpty())
        return;
    // Setting the text from code does not go through the field's exit handler, so the check is
    // called directly. It finds the clicked row and asks what to do with it.
    EditPPCod->SetText(QueryCliPP->FieldByName(QStringLiteral("clippppcod")).AsString());
    EditPPDes->SetText(QueryCliPP->FieldByName(QStringLiteral("CliPPPPDes")).AsString());
    VerificaPlanoExistente();
}

void TFormCliPP::tbGravarClick(QObject *)
{
    if (EmEdicao())
        edicao_->Grava();
}

void TFormCliPP::tbExcluirClick(QObject *)
{
    if (EmEdicao() || EditCliCod->Text().isEmpty())
        return;
    // Deletes the client's plans with a statement of its own, not through the cache, which is why
    // it is refused during editing.
    ConfirmaExcluiSQL(DsCliPP, QStringLiteral("delete from clipp where clippcliparcod=:0"),
                      Variant(EditCliCod->Text().toInt()));
    AtualizaBotoes();
}

void TFormCliPP::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The edit session sees the key first, and the base form gets only what it did not handle.
    if (!edicao_->TrataTeclas(key, AjudaCliPP))
        TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCliPP::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in "Qtde. Dias Prorr." stores the row instead of moving on.
    if (EditProrrog->hasFocus() && key == QChar(u'\r')) {
        // Clearing the key stops the same Enter from being handled again after the row is stored.
        key = QChar();
        GravaPlano();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormCliPP::FormClose(QObject *sender, TCloseAction &action)
{
    // The session receives the saving action so that it can run it before closing. If it refuses,
    // caNone keeps the form open with its pending rows.
    if (!edicao_->PodeFechar([this] { tbGravarClick(this); })) {
        action = caNone;
        return;
    }
    // The query outlives the form in the data module, so it is closed here.
    QueryCliPP->Close();
    TFormBase::FormClose(sender, action);
}
