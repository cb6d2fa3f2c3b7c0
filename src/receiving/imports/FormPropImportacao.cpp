/*
 * Runs the import proposal window: one header record with its product lines and expenses, held in
 * the datasets of a data module that the form creates the first time its data source is asked for.
 * When the current record changes, the notes, party names and totals are refreshed by hand,
 * because they are not bound to fields; when the screen state changes, the product panel and the
 * notes are enabled or disabled. The column totals live in somas_, which is either rebuilt by a
 * pass over the lines or adjusted by a single line, and in the second case the header amounts move
 * with it. New, change, save and delete go through servico_, which is created in FormCreate, so
 * none of them may run earlier.
 */
#include "receiving/imports/FormPropImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CabecalhoEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/ControlesDesligados.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "receiving/imports/ServicoPropImportacao.h"
#include "registrations/FormCli.h"
#include "registrations/FormForn.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroWindows.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormPropImportacao> FormPropImportacao;
// The notes as last read or written. GravaObservacao compares the editor with it and skips the
// update when they match. It is static, so there is one value for the class and not one per
// window.
QString TFormPropImportacao::ObservacaoGravada;

namespace {

// The zeros force one digit before the decimal mark and two after it, so a total of nothing shows
// as a zero amount and not as a blank.
const QString FormatoTotalProposta = QStringLiteral("#,##0.00");
// The caption of bbPro is itself the stored setting: FormCreate reads it back under this key and
// FormDestroy writes it, so changing the caption's wording also changes what is stored.
const QString ChaveModoBuscaProposta = QStringLiteral("nf_bbpro_Caption");
const QString TextoFornecedorTravado =
    QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!");
const QString TextoClienteTravado =
    QStringLiteral("O Cliente não pode ser alterado quando se tem item lançado!");

// The header editors: name, column, caption, member.
struct TCaixaCabecalho
{
    const char *Nome, *Coluna, *Rotulo;
    // A pointer to member lets MontaCabecalho create the editor and store it in the right field of
    // the form through this->*c.Editor, with no separate assignment for each one.
    TDBEdit *TFormPropImportacao::*Editor;
};
// The order of the rows is the order of the editors from left to right on the screen. This table
// fills the first grid of the header and the next table fills the second.
const TCaixaCabecalho CaixasCambioProposta[] = {
    {"DBEdit9", "pivldolar", "Cambio FOB", &TFormPropImportacao::DBEdit9},
    {"DBEdit6", "pivldolarfrete", "Cambio Frete", &TFormPropImportacao::DBEdit6},
    {"DBEdit24", "piptax", "PTAX", &TFormPropImportacao::DBEdit24},
    {"DBEdit7", "pitaxafuel", "Taxa Fuel", &TFormPropImportacao::DBEdit7},
    {"DBEdit13", "piadicao", "Adições", &TFormPropImportacao::DBEdit13},
    {"DBEdit23", "pitaxaorigem", "Taxa Origem", &TFormPropImportacao::DBEdit23},
    {"DBEdit8", "pipesobruto", "Peso Bruto", &TFormPropImportacao::DBEdit8},
    {"DBEdit12", "pipesoliq", "Peso Liq.", &TFormPropImportacao::DBEdit12}};
const TCaixaCabecalho CaixasValoresProposta[] = {
    {"DBEdit5", "pivlpro", "Valor Produtos", &TFormPropImportacao::DBEdit5},
    {"DBEdit14", "pivlfrete", "Vl. Frete", &TFormPropImportacao::DBEdit14},
    {"DBEdit16", "pivldesc", "Desconto", &TFormPropImportacao::DBEdit16},
    {"DBEdit17", "pivlisento", "Isento", &TFormPropImportacao::DBEdit17},
    {"DBEdit19", "pivloutrasdesp", "Outras Desp.", &TFormPropImportacao::DBEdit19},
    {"DBEdit18", "pivlipi", "IPI", &TFormPropImportacao::DBEdit18},
    {"DBEdit10", "pibcicms", "BC. ICMS", &TFormPropImportacao::DBEdit10},
    {"DBEdit11", "pivlicms", "Vl. ICMS", &TFormPropImportacao::DBEdit11},
    {"DBEdit2", "pivl", "Valor da Nota", &TFormPropImportacao::DBEdit2}};

// The seventeen totals: caption, label, the item columns each sums.
struct TTotalProposta
{
    // Nome is the object name of the value label and also its key in totais_, so it must be unique
    // in the table.
    const char *Rotulo, *Nome;
    // One total may sum several columns. For "Valor Aduaneiro", a line with value 100, freight 10,
    // supplier fee 5 and origin fee 2 adds 117.
    std::initializer_list<const char *> Colunas;
};
// The position of a row here is its index in somas_. MontaTotais, MostraTotais, RecalculaTotais
// and SomaItem all walk the table in this order, so a row can be added or moved without touching
// them, as somas_ takes its size from the table.
const TTotalProposta TotaisProposta[] = {
    {"Valor Produtos:", "lbTotalVlProdutos", {"piivl"}},
    {"Frete:", "lbTotalFrete", {"piivlfrete"}},
    {"Taxa Fornecedor:", "lbTotalTaxaForn", {"piitaxaforn"}},
    {"Taxa Origem:", "lbTotalTaxaOrigem", {"piitaxaorigem"}},
    {"Valor Aduaneiro:", "lbTotalVlFOB", {"piivl", "piivlfrete", "piitaxaforn", "piitaxaorigem"}},
    {"Desconto:", "lbTotalDesconto", {"piivldesc"}},
    {"Isento:", "lbTotalIsento", {"piivlisento"}},
    {"Outras Despesas:", "lbTotalOutrasDesp", {"piivloutrasdesp"}},
    {"Despesas Não Rateadas:", "lbTotalDespNaoRateadas", {"piivldespnrat"}},
    {"Seguro:", "lbTotalSeguro", {"piivlseguro"}},
    {"IPI:", "lbTotalIPI", {"piivlipi"}},
    {"II:", "lbTotalII", {"piiimpvlii"}},
    {"Pis:", "lbTotalPis", {"piivlpis"}},
    {"Cofins:", "lbTotalCofins", {"piivlcofins"}},
    {"Siscomex:", "lbTotalSiscomex", {"piiimpvlsiscomex"}},
    {"BC ICMS:", "lbTotalBCICMS", {"piibcicms"}},
    {"Valor ICMS:", "lbTotalVLICMS", {"piivlicms"}}};

// The header amounts the item operations keep: header column, item column.
constexpr std::pair<const char *, const char *> ValoresCabecalhoItem[] = {
    {"pivlfrete", "piivlfrete"},   {"pivldesc", "piivldesc"},
    {"pivlisento", "piivlisento"}, {"pivloutrasdesp", "piivloutrasdesp"},
    {"pivlipi", "piivlipi"},       {"pibcicms", "piibcicms"},
    {"pivlicms", "piivlicms"},     {"pivl", "piibcicms"}};

// What the state rule enables while the proposal is edited.
const char *const DescricoesEdicaoProposta[] = {"EditProDes", "EditUveDes", "EditUN"};
const char *const BotoesEdicaoProposta[] = {"bbForn", "bbPro", "bbCli", "bbseta", "sbaddpro"};

} // namespace

TFormPropImportacao::TFormPropImportacao(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormPropImportacao"));
    SetCaption(QStringLiteral("Proposta de Importação"));
    // The form must see keys before the focused control does; FormKeyPress and FormKeyDown depend
    // on it.
    SetKeyPreview(true);
    SetWindowState(wsMaximized);
    resize(1280, 690);
    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("PROPOSTA DE IMPORTAÇÃO [v23.01.30.01]");
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar | bcSair;
    c.PainelCodigo = pcBarra;
    // The handlers are attached after this call because the toolbar and the buttons chosen in
    // c.Botoes have to exist first.
    MontaCadastro(*this, c);
    tbNovo->OnClick = {this, &TFormPropImportacao::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPropImportacao::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPropImportacao::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormPropImportacao::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormPropImportacao::tbBuscarClick};
    tbImprProp = AdicionaBotao(ToolBar1, QStringLiteral("tbImprProp"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir a proposta"), 0);
    tbImprProp->OnClick = {this, &TFormPropImportacao::tbImprPropClick};
    MontaTela();
    // The module exists by now because MontaTela asked for the data source. The destructor takes
    // this pointer back.
    dm_->Tela = this;
    // Both events are hooked only after MontaTela, since their handlers use the notes editor, the
    // product panel and the total labels without testing them for null.
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
}

TFormPropImportacao::~TFormPropImportacao()
{
    // Clears the pointer set in the constructor, so that the module cannot reach a form that is
    // being destroyed. The test covers a form whose module was not created or is already gone.
    if (dm_)
        dm_->Tela = nullptr;
}

TDataSource *TFormPropImportacao::ObtemDataSource()
{
    // The module is created on the first call and reused afterwards, so whichever caller comes
    // first, the base form or MontaTela, all of them share the same datasets.
    if (!dm_)
        dm_ = new TDMPropImportacao(this);
    return dm_->DsPI;
}

TField &TFormPropImportacao::CampoPI(const char *nome) const
{
    // Does not check that the header is open. Code that may run with it closed asks Cabecalho
    // first and comes here only when that gives a value above zero.
    return dm_->QPI->FieldByName(QString::fromLatin1(nome));
}

TField &TFormPropImportacao::CampoItem(const char *nome) const
{
    return dm_->QPII->FieldByName(QString::fromLatin1(nome));
}

double TFormPropImportacao::Cabecalho(const char *nome) const
{
    // A closed header reads as 0. Callers use the test "picod > 0" to cover both a closed dataset
    // and a record that has no code yet.
    return dm_->QPI->Active() ? CampoPI(nome).AsFloat() : 0;
}

bool TFormPropImportacao::Inserindo() const
{
    return dm_->QPI->State() == dsInsert;
}

bool TFormPropImportacao::TemItens() const
{
    // A closed dataset counts as having no lines, so this can be asked at any moment. The lock on
    // the party codes, the F2 key and the totals rely on it.
    return dm_->QPII->Active() && !dm_->QPII->IsEmpty();
}

// --- Layout ----------------------------------------------------------------------------------

void TFormPropImportacao::MontaTela()
{
    // Called for its side effect and not for its result: the editors and the grid built below need
    // dm_ to exist.
    ObtemDataSource();
    auto *raiz = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    TabSheet1 = entrada::NovaPagina(PageControl1, "TabSheet1", "Notas Fiscais");
    TabSheet3 = entrada::NovaPagina(PageControl1, "TabSheet3", "Despesas");
    tbsObs = entrada::NovaPagina(PageControl1, "tbsObs", "Observações");
    // This layout must be in place before MontaCabecalho runs, because that method fetches it from
    // the page and adds its rows to it. The order of the calls that follow is the order from top
    // to bottom.
    auto *v = new QVBoxLayout(TabSheet1);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    MontaCabecalho(TabSheet1);
    MontaPainelProduto(TabSheet1);
    // The header adds its own rows to the layout, while the product panel and the totals are only
    // created by their methods and have to be placed here.
    v->addWidget(PanelProduto);
    MontaTotais(TabSheet1);
    v->addWidget(GroupTotais);
    DBGrid2 = GradeColunas(TabSheet1, "DBGrid2", dm_->DsPII,
                           {{"piiprocod", "Código", 55},
                            {"piiuvecod", "Embalagem", 60},
                            {"proref", "Ref.", 70},
                            {"prodes", "Descrição", 190},
                            {"piiuvedes", "Emb.", 70},
                            {"piiqtde", "Qtde", 50},
                            {"piiuvemult", "Mult", 40},
                            {"piivl", "Total", 80},
                            {"piivlfrete", "Frete", 70},
                            {"piialiqfrete", "Alíq", 45},
                            {"piivlmarinhamerc", "Marinha Merc.", 70},
                            {"piivldesc", "Desc.", 60},
                            {"vlCusto", "vlCusto", 70},
                            {"piialiqicms", "Aliq ICMS", 55},
                            {"piibcicms", "BC. ICMS", 80},
                            {"piivlicms", "Vl. ICMS", 70},
                            {"piialiqicmsst", "Alíq ICMS ST", 60},
                            {"piibcicmsst", "BC ICMS ST", 70},
                            {"piivlicmsst", "Vl ICMS ST", 70},
                            {"piialiqipi", "Alíq IPI", 50},
                            {"piibcipi", "BC. IPI", 70},
                            {"piivlipi", "Vl IPI", 60},
                            {"piialiqpis", "Alíq Pis", 50},
                            {"piivlpis", "VL Pis", 60},
                            {"piialiqcofins", "Alíq Cofins", 55},
                            {"piivlcofins", "Vl Cofins", 60},
                            {"piivlisento", "Vl Isento", 60},
                            {"piivloutros", "Vl Outros", 60},
                            {"piivloutrasdesp", "Vl Outras Desp.", 70},
                            {"piivldesprat", "Desp. Rat.", 60},
                            {"piivldespnrat", "Vl Desp Não Rat.", 70},
                            {"piivlfrete", "Vl Frete", 60},
                            {"piivlseguro", "Vl Seguro", 60},
                            {"piiimpvlsiscomex", "Vl Siscomex", 60},
                            {"piitaxaforn", "Vl Taxa Forn.", 60},
                            {"piitaxaorigem", "Vl Taxa Orig.", 60}});
    // Lines are not typed in the grid; a double click, or F2 through FormKeyDown, acts on the
    // current one.
    DBGrid2->SetReadOnly(true);
    DBGrid2->setMinimumHeight(90);
    DBGrid2->OnDblClick = {this, &TFormPropImportacao::DBGrid2DblClick};
    // The stretch of 1 gives the grid the height that the rows above do not use.
    v->addWidget(DBGrid2, 1);
    MontaDespesas(TabSheet3);
    (new QVBoxLayout(tbsObs))->addWidget(entrada::NovaObservacao(tbsObs, Mnfobs), 1);
}

void TFormPropImportacao::MontaCabecalho(QWidget *p)
{
    TDataSource *fonte = dm_->DsPI;
    using entrada::Rotulo;
    DBEdit15 = NovoDBEdit(p, "DBEdit15", fonte, "pinum", 0, 110);
    DBEdit26 = NovoDBEdit(p, "DBEdit26", fonte, "pinumproc", 0, 110);
    DBEdit1 = NovoDBEdit(p, "DBEdit1", fonte, "piparcod", 0, 70, false);
    bbForn = NovoBotaoLista(p, "bbForn", QStringLiteral("Listagem de Fornecedores"));
    EditForDes = NovaDescricao(p, "EditForDes");
    EditForFan = NovaDescricao(p, "EditForFan");
    sbaddfor = new TSpeedButton(p);
    sbaddfor->setObjectName(QStringLiteral("sbaddfor"));
    sbaddfor->SetCaption(QStringLiteral("+"));
    sbaddfor->SetHint(QStringLiteral("Cadastro de Fornecedores"));
    DBEdit25 = NovoDBEdit(p, "DBEdit25", fonte, "picliparcod", 0, 70, false);
    bbCli = NovoBotaoLista(p, "bbCli", QStringLiteral("Listagem de Clientes"));
    EditCliDes = NovaDescricao(p, "EditCliDes");
    EditCliFan = NovaDescricao(p, "EditCliFan");
    sbaddcli = new TSpeedButton(p);
    sbaddcli->setObjectName(QStringLiteral("sbaddcli"));
    sbaddcli->SetCaption(QStringLiteral("+"));
    sbaddcli->SetHint(QStringLiteral("Cadastro de Clientes"));
    // The cast is unchecked, so the page passed in must already carry a QVBoxLayout, as MontaTela
    // arranges.
    auto *layout = static_cast<QVBoxLayout *>(p->layout());
    layout->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Num. Cotação")), DBEdit15,
                                      Rotulo(p, QStringLiteral("Num. Processo")), DBEdit26,
                                      Rotulo(p, QStringLiteral("Fornecedor")), DBEdit1, bbForn,
                                      EditForDes, EditForFan, sbaddfor}));
    layout->addLayout(LinhaControles(
        {Rotulo(p, QStringLiteral("Cliente")), DBEdit25, bbCli, EditCliDes, EditCliFan, sbaddcli}));
    // The two tables have different lengths, hence different array types; wrapping each in a span
    // lets one loop build both grids.
    for (const auto &caixas : {std::span<const TCaixaCabecalho>(CaixasCambioProposta),
                               std::span<const TCaixaCabecalho>(CaixasValoresProposta)}) {
        auto *grade = new QGridLayout;
        grade->setVerticalSpacing(0);
        int coluna = 0;
        for (const TCaixaCabecalho &c : caixas) {
            TDBEdit *e = NovoDBEdit(p, c.Nome, fonte, c.Coluna, 0, 85);
            this->*c.Editor = e;
            grade->addWidget(Rotulo(p, QString::fromUtf8(c.Rotulo)), 0, coluna);
            // The caption went to row 0 and the editor goes to row 1 of the same column; only then
            // does the column advance.
            grade->addWidget(e, 1, coluna++);
        }
        // After the loop coluna is the first unused column. Giving it the stretch keeps the
        // editors together on the left instead of spreading them over the width.
        grade->setColumnStretch(coluna, 1);
        layout->addLayout(grade);
    }
    DBEdit1->OnEnter = {this, &TFormPropImportacao::DBEdit1Enter};
    DBEdit1->OnExit = {this, &TFormPropImportacao::DBEdit1Exit};
    DBEdit25->OnEnter = {this, &TFormPropImportacao::DBEdit25Enter};
    DBEdit25->OnExit = {this, &TFormPropImportacao::DBEdit25Exit};
    bbForn->OnClick = {this, &TFormPropImportacao::bbFornClick};
    bbCli->OnClick = {this, &TFormPropImportacao::bbCliClick};
    sbaddfor->OnClick = {this, &TFormPropImportacao::sbaddforClick};
    sbaddcli->OnClick = {this, &TFormPropImportacao::sbaddcliClick};
    // Has to come after the loop above, which is what creates these three editors.
    for (TDBEdit *e : {DBEdit5, DBEdit8, DBEdit12})
        e->OnExit = {this, &TFormPropImportacao::DBEdit5Exit};
}

void TFormPropImportacao::MontaTotais(QWidget *p)
{
    GroupTotais = new TGroupBox(QStringLiteral("Totais"), p);
    GroupTotais->setObjectName(QStringLiteral("GroupTotais"));
    auto *grade = new QGridLayout(GroupTotais);
    grade->setContentsMargins(6, 2, 6, 2);
    grade->setVerticalSpacing(0);
    int i = 0;
    for (const TTotalProposta &t : TotaisProposta) {
        auto *valor = new TLabel(GroupTotais);
        valor->setObjectName(QString::fromLatin1(t.Nome));
        valor->SetCaption(QStringLiteral("0,00"));
        // MostraTotais finds the label again by this name, so each row of the table must get its
        // entry here.
        totais_.insert(valor->objectName(), valor);
        // Six totals per row, each taking two columns, caption then value. For i = 7 that gives
        // row 1, caption in column 2 and value in column 3; the seventeen totals fill three rows.
        grade->addWidget(entrada::Rotulo(GroupTotais, QString::fromUtf8(t.Rotulo)), i / 6,
                         (i % 6) * 2);
        grade->addWidget(valor, i / 6, (i % 6) * 2 + 1);
        ++i;
    }
    // One zero per total. The list must have this size before a total is shown or summed, since
    // the other methods index it without checking. The parentheses matter: they ask for a count
    // and a fill value, where braces would list the elements.
    somas_ = QList<double>(std::size(TotaisProposta), 0.0);
}

// --- Life cycle ------------------------------------------------------------------------------

void TFormPropImportacao::FormCreate(QObject *sender)
{
    TFormCRUDDataSet::FormCreate(sender);
    {
        TRegistroWindows registro;
        const QString modo = registro.LerString(ChaveModoBuscaProposta);
        // Nothing stored, as on a first run, keeps the caption the button was built with.
        if (!modo.isEmpty())
            bbPro->SetCaption(modo);
    }
    PageControl1->SetActivePageIndex(0);
    // The three lookups share this callback; RetornaSQLLookup tells them apart by the name of the
    // sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // The lookup is later found again as a child of its editor, by SaiCodigoTravado and the
    // listing buttons. The description editors are given in the order of the columns in the query
    // by code: pardes, then parfan.
    TCriadorLookup::Create(DBEdit1, {EditForDes, EditForFan}, bbForn, sql);
    TCriadorLookup::Create(DBEdit25, {EditCliDes, EditCliFan}, bbCli, sql);
    TCriadorLookup::Create(EditTopCod, {EditTopDes}, bbTopCod, sql);
    // The service takes the module and the title shown on the panel, so both must be ready. The
    // commands use servico_ without testing it.
    servico_ = std::make_unique<TServicoPropImportacao>(PanelTitulo->Caption(), dm_);
}

void TFormPropImportacao::FormShow(QObject *sender)
{
    TFormCRUDDataSet::FormShow(sender);
    // The header is reopened with the code 0, which the rest of the form treats as no proposal, so
    // the window starts without one until the user searches or begins a new one.
    dm_->QPI->Close();
    entrada::AbreComParametros(dm_->QPI, {0});
}

void TFormPropImportacao::FormDestroy(QObject *sender)
{
    {
        // The caption is saved before the base handler runs, while the button is certain to exist.
        TRegistroWindows registro;
        registro.GravarString(ChaveModoBuscaProposta, bbPro->Caption());
    }
    TFormCRUDDataSet::FormDestroy(sender);
}

void TFormPropImportacao::FormKeyPress(QObject *sender, QChar &key)
{
    // With no focused control the name is empty and matches neither editor, so the key goes on to
    // the base form.
    const QString ativo = ActiveControl() ? ActiveControl()->objectName() : QString();
    // Enter confirms the item in "Vl. Armazenagem" and the expense in "Valor Total".
    if (key == QChar(13) &&
        (ativo == QLatin1String("EditVlArmazenagem") || ativo == QLatin1String("Edit9")))
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

void TFormPropImportacao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler receives key by reference and runs first; F2 is acted on here only if it is
    // still in key afterwards.
    TFormCRUDDataSet::FormKeyDown(sender, key, shift);
    if (key == VK_F2 && TemItens())
        DBGrid2DblClick(DBGrid2);
}

void TFormPropImportacao::EstadoCRUD1aoMudarDeRegistro(TDataSet &)
{
    // The header fields follow the record by themselves, but the notes and names come from
    // separate queries and the totals are computed, so without these calls they would still show
    // the previous proposal.
    CarregaObservacao();
    CarregaControlesSQL();
    RecalculaTotais();
    AtualizaTotalDespesas();
}

void TFormPropImportacao::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Every state other than consultation counts as editing, inserting included.
    const bool editando = estado != tetConsulta;
    // Turns object names into the widgets that exist; a name with no matching child is left out
    // without an error, so a misspelt name simply stops being enabled.
    const auto existentes = [this](const auto &nomes) {
        QList<QWidget *> lista;
        for (const char *n : nomes)
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(n)))
                lista << w;
        return lista;
    };
    HabilitaControlesCor(existentes(DescricoesEdicaoProposta), editando, clInfoBk);
    QList<QWidget *> editores;
    // Collects the edit controls of the panel by type, so a new one is covered without being
    // listed. The three descriptions are left out because they were just given their own colour,
    // which clWindow would replace.
    for (QWidget *w : PanelProduto->findChildren<QWidget *>())
        if (dynamic_cast<TCustomEdit *>(w) && w != EditProDes && w != EditUveDes && w != EditUN)
            editores << w;
    // The notes editor sits on another page, outside PanelProduto, so the search above does not
    // find it.
    editores << Mnfobs;
    HabilitaControlesCor(editores, editando, clWindow);
    // Buttons and labels are only enabled or disabled; they take no editing colour, hence the
    // separate call.
    QList<QWidget *> rotulos = existentes(BotoesEdicaoProposta);
    for (TLabel *l : PanelProduto->findChildren<TLabel *>())
        rotulos << l;
    HabilitaControles(rotulos, editando);
}

void TFormPropImportacao::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // The query is chosen by object name, and an editor and its button get the same answer. Type 1
    // looks up one exact code; any other type lists by description with a "like" pattern in :0. A
    // sender that matches no branch leaves sql as it came. The product branch ignores tipo and
    // depends on the company and on the supplier in the header, 0 when the header is closed.
    const QString nome = sender ? sender->objectName() : QString();
    if (nome == QLatin1String("DBEdit1") || nome == QLatin1String("bbForn"))
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from forn join par on forparcod= "
                                         ":0 and forparcod=parcod")
                        : QStringLiteral("select forparcod as Código, pardes as "
                                         "Descrição,parcnpjcpf as CNPJ,parfan as Fantasia from "
                                         "forn join par on cast(pardes as varchar(254)) like :0 "
                                         "and forparcod = parcod order by pardes");
    else if (nome == QLatin1String("DBEdit25") || nome == QLatin1String("bbCli"))
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from cli join par on cliparcod= "
                                         ":0 and cliparcod=parcod")
                        : QStringLiteral("select cliparcod as Código, pardes as "
                                         "Descrição,parcnpjcpf as CPF_CNPJ,parfan as Fantasia, "
                                         "mundes as Municipio, cast(munufsigla as character(2)) "
                                         "as UF from cli join par on cast(pardes as varchar(254)) "
                                         "like :0 and cliparcod = parcod join mun on parmuncod = "
                                         "muncod order by pardes ");
    else if (nome == QLatin1String("EditTopCod") || nome == QLatin1String("bbTopCod"))
        sql = tipo == 1 ? QStringLiteral("select pitopdes from pitop where pitopcod = :0")
                        : QStringLiteral("select pitopcod, pitopdes as Descrição from pitop "
                                         "where cast(pitopdes as varchar(254)) like :0 order by "
                                         "pitopdes");
    else if (nome == QLatin1String("Edit10") || nome == QLatin1String("bbPro"))
        sql = importacao::SQLListagemProdutos(
            Sessao.CodigoEmpresa, dm_->QPI->Active() ? CampoPI("piparcod").AsInteger() : 0);
}

void TFormPropImportacao::MostrandoFalha(const std::function<void()> &acao)
{
    // A failure skips the remaining steps of acao, so callers put what depends on success after
    // the call that can fail. EAbort is passed on to the caller without a message, and its handler
    // must stay ahead of the general one.
    try {
        acao();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        const QString texto = TextoExcecao(e);
        // An empty text means there is nothing to show; the failure still ends here and does not
        // reach the caller.
        if (!texto.isEmpty())
            MostraMensagem(texto, MENS_ADVERTENCIA);
    }
}

// --- Header ----------------------------------------------------------------------------------

void TFormPropImportacao::CarregaObservacao()
{
    const int picod = Cabecalho("picod") > 0 ? CampoPI("picod").AsInteger() : 0;
    // The notes are read straight from the table and not through the header dataset. Without a
    // stored proposal the editor is emptied, so notes from the previous record do not remain.
    Mnfobs->SetText(
        picod > 0 ? RetornaValorSQL(QStringLiteral("select piobs from pi where picod = :0 "), picod)
                        .AsString()
                  : QString());
    // Taken from the editor and not from the query, so that whatever the editor does to the text
    // on loading does not look like a change by the user.
    ObservacaoGravada = Mnfobs->Text();
}

void TFormPropImportacao::GravaObservacao()
{
    if (Mnfobs->Text() == ObservacaoGravada)
        return;
    // A separate update that finds the row by picod, so it must run after the header has been
    // stored, as tbGravarClick does.
    ExecutaSQL(QStringLiteral("update pi set piobs = :0 where picod = :1 "),
               VarArrayOf({Mnfobs->Text(), CampoPI("picod").AsInteger()}));
    ObservacaoGravada = Mnfobs->Text();
}

void TFormPropImportacao::CarregaControlesSQL()
{
    const int picod = Cabecalho("picod") > 0 ? CampoPI("picod").AsInteger() : 0;
    for (const auto &[coluna, descricao, fantasia] :
         {std::tuple{"piparcod", EditForDes, EditForFan},
          std::tuple{"picliparcod", EditCliDes, EditCliFan}}) {
        // A column name cannot be a query parameter, so it is put into the text, at both places
        // marked %1; it comes only from the two names fixed above. The subqueries return null for
        // a missing party while the row itself still comes back.
        const std::optional<Variant> l =
            picod > 0 ? RetornaLinhaSQL(QStringLiteral("select (select pardes from par where "
                                                       "parcod=%1) as pardes, (select parfan "
                                                       "from par where parcod=%1) as parfan "
                                                       "from pi where picod = :0 ")
                                            .arg(QString::fromLatin1(coluna)),
                                        picod)
                      : std::nullopt;
        // Blank when there is no row or the name is null, which also clears the names of the
        // previous record. The names are those of the stored proposal, not of a code still being
        // typed.
        descricao->SetText(l && !(*l)[0].IsNull() ? (*l)[0].AsString() : QString());
        fantasia->SetText(l && !(*l)[1].IsNull() ? (*l)[1].AsString() : QString());
    }
}

void TFormPropImportacao::MostraTotais()
{
    int i = 0;
    // Relies on somas_ following the order of the table; i advances once per total.
    for (const TTotalProposta &t : TotaisProposta)
        totais_.value(QString::fromLatin1(t.Nome))
            ->SetCaption(FormatFloat(FormatoTotalProposta, somas_[i++]));
}

void TFormPropImportacao::RecalculaTotais()
{
    // The sums are cleared before the test, so a proposal with no lines shows zeros. The header
    // amounts are not touched here, unlike in SomaItem.
    for (double &s : somas_)
        s = 0;
    if (TemItens()) {
        TControlesDesligados desligados(dm_->QPII);
        // The scan moves the current line; the bookmark brings the user back to the one that was
        // selected.
        const TBookmark posicao = dm_->QPII->GetBookmark();
        for (dm_->QPII->First(); !dm_->QPII->Eof(); dm_->QPII->Next()) {
            int i = 0;
            for (const TTotalProposta &t : TotaisProposta) {
                // All columns of a total go into the same sum. A line with value 100 and freight
                // 10 adds 100 to the first total, 10 to the second and 110 to "Valor Aduaneiro".
                for (const char *c : t.Colunas)
                    somas_[i] += CampoItem(c).AsFloat();
                ++i;
            }
        }
        dm_->QPII->GotoBookmark(posicao);
    }
    MostraTotais();
}

// Applies only the current line of QPII, so the dataset must stand on it. With sinal 1 the line is
// added and with -1 it is taken out; to replace a line, take it out while it holds the old values
// and add it again with the new ones.
void TFormPropImportacao::SomaItem(double sinal)
{
    int i = 0;
    for (const TTotalProposta &t : TotaisProposta) {
        for (const char *c : t.Colunas)
            somas_[i] += sinal * CampoItem(c).AsFloat();
        ++i;
    }
    MostraTotais();
    // The totals on the screen change in any state, but the header fields can be written only
    // while the header is being edited.
    if (!dm_->QPI->EmEdicao())
        return;
    // Rounding at every step keeps binary residue from building up as lines come and go: a freight
    // of 100.10 with a line of 30.05 taken out becomes 70.05. Both pibcicms and pivl take the
    // line's piibcicms, so they move by the same amount.
    for (const auto &[cabecalho, item] : ValoresCabecalhoItem)
        CampoPI(cabecalho).SetAsFloat(
            importacao::RoundTo2(CampoPI(cabecalho).AsFloat() + sinal * CampoItem(item).AsFloat()));
}

void TFormPropImportacao::AtualizaTotalDespesas()
{
    // The rows in the list are the proposal's, as read with it or typed since.
    totalDespesas_ = 0;
    // With the expenses closed the total stays 0 and is still shown, replacing the previous
    // figure.
    if (dm_->QPIOD->Active()) {
        TControlesDesligados desligados(dm_->QPIOD);
        for (dm_->QPIOD->First(); !dm_->QPIOD->Eof(); dm_->QPIOD->Next())
            totalDespesas_ += dm_->QPIOD->FieldByName(QStringLiteral("piodvc")).AsFloat();
    }
    lbTotalNFOD->SetCaption(FormatFloat(FormatoTotalProposta, totalDespesas_));
}

void TFormPropImportacao::SaiCodigoTravado(TDBEdit *edit, const char *coluna,
                                           const QString &entrada,
                                           const QList<QWidget *> &descricoes,
                                           const QString &mensagem)
{
    // Shared exit of the supplier and client editors. The colour is restored first, so it happens
    // on every path out of the method.
    RestauraCorControle(edit);
    // The party is looked up only while a proposal is being inserted. In other states the lookup
    // is marked as done and nothing is checked.
    if (!Inserindo()) {
        LookupConcluido = true;
        return;
    }
    MostrandoFalha([&] {
        // The order of the tests matters: an unchanged code ends here with no query and no
        // warning, a changed one is refused if there are lines, and only what remains reaches the
        // lookup.
        if (entrada::CodigoInalterado(edit, entrada, descricoes))
            return;
        // The code the user entered with goes back, as it was: never another party that
        // happens to share its digits.
        if (entrada::CodigoTravadoPorItens(TemItens(), edit, CampoPI(coluna), entrada, descricoes,
                                           mensagem, MENS_ADVERTENCIA))
            return;
        if (auto *lookup = edit->findChild<TCriadorLookup *>())
            lookup->Executar(edit);
    });
}

void TFormPropImportacao::DBEdit1Enter(QObject *sender)
{
    // Keeps the code as it was on entry; the exit needs it to tell whether the user changed it and
    // to put it back when lines lock it.
    fornecedorEntrada_ = DBEdit1->Text().trimmed();
    RegistraCodigoEntrada(sender, {EditForDes, EditForFan});
}

void TFormPropImportacao::DBEdit1Exit(QObject *)
{
    SaiCodigoTravado(DBEdit1, "piparcod", fornecedorEntrada_, {EditForDes, EditForFan},
                     TextoFornecedorTravado);
    // Comes after the exit routine, which may have put the old code back, so the flag follows the
    // code that stands. No supplier gives false without a query; otherwise it is true when
    // parpaiscod differs from 1058.
    dm_->FornecedorEstrangeiro =
        Cabecalho("piparcod") > 0 &&
        RetornaValorSQL(QStringLiteral("select parpaiscod from par where parcod=:0"),
                        CampoPI("piparcod").AsInteger())
                .AsInteger() != 1058;
}

void TFormPropImportacao::DBEdit25Enter(QObject *sender)
{
    clienteEntrada_ = DBEdit25->Text().trimmed();
    RegistraCodigoEntrada(sender, {EditCliDes, EditCliFan});
}

void TFormPropImportacao::DBEdit25Exit(QObject *)
{
    SaiCodigoTravado(DBEdit25, "picliparcod", clienteEntrada_, {EditCliDes, EditCliFan},
                     TextoClienteTravado);
}

void TFormPropImportacao::bbFornClick(QObject *)
{
    MostrandoFalha([&] {
        // The lookup belongs to the editor, but the button is passed as the sender;
        // RetornaSQLLookup accepts either name.
        if (auto *lookup = DBEdit1->findChild<TCriadorLookup *>())
            lookup->Executar(bbForn);
    });
}

void TFormPropImportacao::bbCliClick(QObject *)
{
    MostrandoFalha([&] {
        if (auto *lookup = DBEdit25->findChild<TCriadorLookup *>())
            lookup->Executar(bbCli);
    });
}

void TFormPropImportacao::sbaddforClick(QObject *)
{
    // The window is destroyed when this handler ends. The party registered there is not carried
    // into the proposal; its code still has to be entered or chosen.
    auto tela = std::make_unique<TFormForn>(this);
    tela->ShowModal();
}

void TFormPropImportacao::sbaddcliClick(QObject *)
{
    auto tela = std::make_unique<TFormCli>(this);
    tela->ShowModal();
}

// The proposal's value is its ICMS base.
void TFormPropImportacao::DBEdit5Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Leaving an editor also happens during consultation, when the field must not be written, so
    // both the screen and the dataset have to be in editing.
    if (Editando() && dm_->QPI->EmEdicao())
        CampoPI("pivl").SetAsFloat(CampoPI("pibcicms").AsFloat());
}

// --- Commands --------------------------------------------------------------------------------

void TFormPropImportacao::tbNovoClick(QObject *)
{
    MostrandoFalha([&] {
        // The lines and expenses must be open before the insertion begins. If closed they are
        // opened with the code 0; a dataset already open is left as it is.
        for (TQuery *q : {dm_->QPII, dm_->QPIOD})
            if (!q->Active())
                entrada::AbreComParametros(q, {0});
        servico_->Inserir();
        PageControl1->SetActivePageIndex(0);
        // Reached only if the insertion succeeded. The last declaration is shared outside the
        // form, so it is cleared to keep the previous proposal's data out of this one.
        importacao::UltimaDeclaracao = {};
        // A new proposal has no supplier yet; DBEdit1Exit sets the flag once there is one.
        dm_->FornecedorEstrangeiro = false;
    });
}

void TFormPropImportacao::tbAlterarClick(QObject *)
{
    MostrandoFalha([&] {
        servico_->Alterar();
        // The page changes only if the service accepted the change; on a failure the user stays
        // where they were.
        PageControl1->SetActivePageIndex(0);
    });
}

void TFormPropImportacao::tbGravarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar esta proposta?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Has its own handlers instead of MostrandoFalha because a failure must also bring the first
    // page forward and dataset errors are shown in their own way. EAbort ends the save without a
    // message.
    try {
        // The save can be requested with the cursor still in a code editor whose exit has not run,
        // so that code is checked here before anything is written.
        if (QObject *foco = ActiveControl())
            ValidaCodigoExistente(
                foco, [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); });
        // The header goes first because the notes are written to its row by picod. The reloads
        // then show what was stored, and a failure at any step skips those after it.
        servico_->Gravar();
        GravaObservacao();
        CarregaControlesSQL();
        RecalculaTotais();
        AtualizaTotalDespesas();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // The page is changed before the message, so the header is already in view behind it.
        PageControl1->SetActivePageIndex(0);
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        const QString texto = TextoExcecao(e);
        if (!texto.isEmpty())
            MostraMensagem(texto, MENS_ADVERTENCIA);
    }
}

void TFormPropImportacao::tbExcluirClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    MostrandoFalha([&] {
        const int picod = Cabecalho("picod") > 0 ? CampoPI("picod").AsInteger() : 0;
        // With no proposal on the screen the command ends without a message, even though the user
        // has confirmed.
        if (picod <= 0)
            return;
        // The status as stored now: another station may have deleted it meanwhile. An active
        // proposal is deleted by whoever holds the screen's delete right.
        if (RetornaValorSQL(QStringLiteral("select pista from pi where picod = :0"), picod)
                .AsString() == QLatin1String("EX"))
            throw Exception(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
        // The right is checked after the status, so for a proposal already marked "EX" the user is
        // told that and not that permission is missing.
        if (!TFormBaseCRUD::DireitoExcluirTela())
            throw Exception(QStringLiteral("Usuário sem permissão para excluir."));
        servico_->Excluir();
    });
}

void TFormPropImportacao::tbBuscarClick(QObject *)
{
    // Searches by supplier name, with the pattern in :0, among the proposals of the company held
    // in the session setting; PostgreSQL raises an error if that setting was never defined. The
    // inner join leaves out a proposal whose supplier is not in par.
    PesquisaRegistro(QStringLiteral("select picod ,pinum as Cotacao,pinumproc as Processo,"
                                    "piparcod,pardes as Razao,picadhorario,pivl,picadusuparcod "
                                    "from pi join par on parcod = piparcod where piempparcod = "
                                    "current_setting('orvalek.empresa')::integer and pardes like "
                                    ":0 order by picod"),
                     dm_->DsPI, nullptr, true);
}

void TFormPropImportacao::tbImprPropClick(QObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_proposta_importacao"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
    relatorio.DefinirParametro(QStringLiteral("P_USU"), QString::number(Sessao.CodigoUsuario));
    // With no proposal open the report still runs, with the code 0.
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_PICOD"),
                                        Cabecalho("picod") > 0 ? CampoPI("picod").AsInteger() : 0);
    relatorio.Gerar(frVisualizar);
}
