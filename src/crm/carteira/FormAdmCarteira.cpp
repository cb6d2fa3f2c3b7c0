/*
 * Runs the client administration window: filter clients, mark some of them in a list, then change,
 * print or export. tbSelecionarClick turns the Filtro page into a query and opens QueryCli; each
 * scroll in it reloads QueryRCA with that client's sellers. The marks live in the "chk" field of
 * QueryCli, and ClientesMarcados collects them for applying and printing. Changing the state
 * closes the list, so a new selection has to come before the next apply. Lookups of codes share
 * one callback, RetornaSQL, which picks the statement by the control that asked.
 */
#include "crm/carteira/FormAdmCarteira.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// QPointer turns null by itself when the form object is destroyed, and FormDestroy also clears it,
// so test it before use.
QPointer<TFormAdmCarteira> FormAdmCarteira;

namespace {

// The help button and the form's key handling both pass this topic, which keeps the two ways in
// alike.
constexpr int AjudaCarteira = 0;

// The state typed for the book and municipality lookups: letters only, so it can stand in the
// statement.
QString SoLetras(const QString &uf)
{
    // Upper case comes first, so small letters survive the A to Z test; digits, quotes, blanks and
    // accented letters are dropped. "s-p1" gives "SP", and a text without plain letters gives an
    // empty result, which the callers have to allow for.
    QString letras;
    for (const QChar c : uf.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            letras += c;
    return letras;
}

// One grid column: `campo` is the dataset's field name, read as Latin-1, while `titulo` is read as
// UTF-8 because the captions carry accents.
struct TColuna
{
    const char *campo;
    const char *titulo;
    int largura;
};

// Columns are created in the order of the list, and that order matters to callers that address
// them by position, as MontaClientes does with column 0.
TDBGrid *Grade(QWidget *pai, const char *nome, TDataSource *fonte,
               std::initializer_list<TColuna> colunas)
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(QString::fromLatin1(nome));
    grade->SetDataSource(fonte);
    for (const TColuna &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
    }
    return grade;
}

// A labelled minimum/maximum frame in a grid.
TFrameValorMinMax *Faixa(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                         const char *rotulo, const char *nome)
{
    // The label takes one grid column and the frame the next three, so a pair is four columns
    // wide. That is why the two frames of the Filtro page sit at columns 0 and 4 of the same row.
    auto *label = new TLabel(QString::fromUtf8(rotulo), pai);
    auto *frame = new TFrameValorMinMax(pai);
    frame->SetName(QString::fromLatin1(nome));
    label->setBuddy(frame);
    grade->addWidget(label, linha, coluna);
    grade->addWidget(frame, linha, coluna + 1, 1, 3);
    return frame;
}

TFaixaCarteira FaixaDoFrame(const TFrameValorMinMax *f)
{
    // The maximum travels only with "Entre" (item 2). A text left in EditVlFim after the user goes
    // back to another item is not carried into the filter.
    return {f->cbFlag->ItemIndex(), f->EditVlIni->Text(),
            f->cbFlag->ItemIndex() == 2 ? f->EditVlFim->Text() : QString()};
}

// The handler reads the edit's text at each key press, not when it is installed, so the key filter
// judges the key against what is typed at that moment.
void Decimal(TEdit *edit)
{
    edit->OnKeyPress = [edit](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, edit->Text(), false, false);
    };
}

} // namespace

// The order here matters: the three Monta methods create the edits, buttons and grids of the
// pages, and only then can handlers be given to bbAplicar, bbLPApl and EditUF, which are members
// filled by those methods. The lookups are attached later, in FormCreate.
TFormAdmCarteira::TFormAdmCarteira(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAdmCarteira"));
    SetCaption(QStringLiteral("Administração de Clientes"));
    SetKeyPreview(true);
    resize(1100, 700);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 5);
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                               QStringLiteral("Exportar"), 22);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 6);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    // Stays off until a selection brings rows; tbSelecionarClick switches it by the result and
    // EditUFChange turns it off again when the list is closed.
    tbExportar->SetEnabled(false);
    AdicionaBarraTopo(ToolBar1);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(CriaPainelTitulo(Cliente(), QStringLiteral("ADMINISTRAÇÃO DE CLIENTES")));
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabSheetFiltro = PageControl1->AddPage(QStringLiteral("Filtro"));
    TabSheetFiltro->SetName(QStringLiteral("TabSheetFiltro"));
    TabSheetClientes = PageControl1->AddPage(QStringLiteral("Clientes"));
    TabSheetClientes->SetName(QStringLiteral("TabSheetClientes"));
    TabSheetAplicar = PageControl1->AddPage(QStringLiteral("Aplicar"));
    TabSheetAplicar->SetName(QStringLiteral("TabSheetAplicar"));
    MontaFiltro(TabSheetFiltro);
    MontaClientes(TabSheetClientes);
    MontaAplicar(TabSheetAplicar);

    tbSelecionar->OnClick = {this, &TFormAdmCarteira::tbSelecionarClick};
    tbExportar->OnClick = {this, &TFormAdmCarteira::tbExportarClick};
    tbImprimir->OnClick = {this, &TFormAdmCarteira::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaCarteira); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbAplicar->OnClick = {this, &TFormAdmCarteira::bbAplicarClick};
    bbLPApl->OnClick = {this, &TFormAdmCarteira::bbLPAplClick};
    EditUF->OnChange = {this, &TFormAdmCarteira::EditUFChange};
}

TFormAdmCarteira::~TFormAdmCarteira() = default;

// Lays the filters out in two halves, starting at grid columns 0 and 4. TLayoutFiltros creates
// each control and stores it in the member passed by reference, so a field has to be laid out here
// before FormCreate or FiltrosDaTela can use it.
void TFormAdmCarteira::MontaFiltro(QWidget *pai)
{
    auto *grade = new QGridLayout(pai);
    TLayoutFiltros l(pai, grade);
    l.Codigo(0, 0, "Localidade", "EditLoc", EditLoc, "EditLocDes", EditLocDes, "bbLoc", bbLoc);
    l.Codigo(0, 4, "Rota", "EditRota", EditRota, "EditRotaDes", EditRotaDes, "bbRota", bbRota);
    l.Codigo(1, 0, "Área de Venda", "EditAV", EditAV, "EditAVDes", EditAVDes, "bbAV", bbAV);
    l.Codigo(1, 4, "Supervisor", "EditSup", EditSup, "EditSupDes", EditSupDes, "bbSup", bbSup);
    l.Codigo(2, 0, "Vendedor", "EditRCA", EditRCA, "EditRCADes", EditRCADes, "bbRCA", bbRCA);
    l.Codigo(2, 4, "Vendedor (Alternativo)", "EditRCAExt", EditRCAExt, "EditRCAExtDes",
             EditRCAExtDes, "bbRCAExt", bbRCAExt);
    EditUF = l.Edit(3, 0, "EditUF", "UF");
    EditUF->SetCharCase(ecUpperCase);
    // Two capital letters match what the query compares: munufsigla against the trimmed,
    // upper-case text. The same field also restricts the municipality lookup and the price book
    // lookup of the Aplicar page.
    EditUF->SetMaxLength(2);
    EditUF->setMaximumWidth(40);
    EditUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };
    l.Codigo(3, 4, "Município", "EditMun", EditMun, "EditMunDes", EditMunDes, "bbMun", bbMun);
    // Item 1 is the delivery address, which FiltrosDaTela turns into EnderecoEntrega. Changing the
    // order of the items would swap the column that the municipality filter tests.
    ComboEnd =
        l.Combo(4, 4, "ComboEnd", "",
                {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")});
    l.Codigo(5, 0, "Ramo de Atividade", "EditRA", EditRA, "EditRADes", EditRADes, "bbRA", bbRA);
    l.Codigo(5, 4, "Grupo", "EditCG", EditCG, "EditCGDes", EditCGDes, "bbCG", bbCG);
    l.Codigo(6, 0, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    l.Codigo(6, 4, "Carteira", "EditCart", EditCart, "EditCartDes", EditCartDes, "bbCart", bbCart);
    EditBusca = l.Edit(7, 0, "EditBusca", "Busca Avançada");
    EditBusca->SetCharCase(ecUpperCase);
    // QWIDGETSIZE_MAX is Qt's value for "no maximum", so the search text may grow with its cell,
    // unlike the narrow state edit.
    EditBusca->setMaximumWidth(QWIDGETSIZE_MAX);
    ComboCampo =
        l.Combo(7, 4, "ComboCampo", "Campo",
                {QStringLiteral("Razão"), QStringLiteral("Fantasia"), QStringLiteral("CNPJ/CPF")});
    l.Codigo(8, 0, "Promotor", "EditProm", EditProm, "EditPromDes", EditPromDes, "bbProm", bbProm);
    l.Codigo(8, 4, "Livro de Preços", "EditLP", EditLP, "EditLPDes", EditLPDes, "bbLP", bbLP);
    // The items' order is part of the contract with MontaSQL, which receives only the number: 1
    // tests parsit 'A', 2 parsit 'I' and 3 clibloq 'S'. A new item needs its condition at the same
    // position there.
    ComboSituacao = l.Combo(9, 0, "ComboSituacao", "Situação",
                            {QStringLiteral("Todos"), QStringLiteral("Ativo"),
                             QStringLiteral("Inativo"), QStringLiteral("Bloqueado")});
    ComboTipoPessoa = l.Combo(9, 4, "ComboTipoPessoa", "Tipo Pessoa",
                              {QStringLiteral("Todos"), QStringLiteral("CPF (Pessoa Física)"),
                               QStringLiteral("CNPJ (Pessoa Jurídica)")});
    DtIni = l.Data(10, 0, "DtIni", "Período considerando Última Compra do Cliente");
    DtFim = l.Data(10, 2, "DtFim", "até");
    // Starts checked, so the last purchase date filters nothing at first. The two dates still
    // bound the period of the accumulated purchases.
    CheckQualquerData = l.Check(10, 4, "CheckQualquerData", "Qualquer Data");
    CheckQualquerData->SetChecked(true);
    FrameAcumulado = Faixa(pai, grade, 11, 0, "Acumulado de Compras no Período", "FrameAcumulado");
    FrameAnimais = Faixa(pai, grade, 11, 4, "Qtde de Animais", "FrameAnimais");
    // The captions come from the same table that MontaSQL indexes, so the chosen item number is
    // already the right order column.
    ComboOrdem = l.Combo(12, 0, "ComboOrdem", "Ordenar por", TConsultaCarteira::ChavesOrdem());
    CheckCrescente = l.Check(12, 2, "CheckCrescente", "Crescente");
    CheckCrescente->SetChecked(true);
    // The starting 1000 keeps a first selection with few filters from bringing the whole register.
    // Clearing the field or typing 0 lifts the limit.
    EditLimite = l.Edit(12, 4, "EditLimite", "Limitar Número de Registros");
    EditLimite->SetText(QStringLiteral("1000"));
    EditLimite->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    ComboSemVenda =
        l.Combo(13, 0, "ComboSemVenda", "Cliente sem venda",
                {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    // The empty row 14 takes the spare height, which keeps the filter rows together at the top.
    grade->setRowStretch(14, 1);
    // No route condition exists: the fields are shown, disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{EditRota, bbRota})
        w->setEnabled(false);
}

// Sets up a master and a detail list: QueryCli holds the selected clients and QueryRCA the sellers
// of the current one. Neither is opened here; tbSelecionarClick opens the first and
// QueryCliAfterScroll the second.
void TFormAdmCarteira::MontaClientes(QWidget *pai)
{
    CriaListaDocumentos(this, "QueryCli", "DsCli", QueryCli, DsCli);
    DsCli->SetAutoEdit(false);
    QueryRCA = new TQuery(&dbvux(), this);
    QueryRCA->setObjectName(QStringLiteral("QueryRCA"));
    // The text is set once. Each scroll only gives new values to its two parameters, by position,
    // and opens it again.
    QueryRCA->SQL().SetText(TConsultaCarteira::SQLVendedores());
    DsRCA = new TDataSource(this);
    DsRCA->setObjectName(QStringLiteral("DsRCA"));
    DsRCA->SetDataSet(QueryRCA);

    auto *v = new QVBoxLayout(pai);
    // "chk" has to remain the first column: the read-only loop starts after it, the marking is
    // bound to position 0, and tbSelecionarClick resets the title of that same position.
    DBGridCli = Grade(pai, "DBGridCli", DsCli,
                      {{"chk", "", 20},
                       {"cliparcod", "Cod.Cliente", 70},
                       {"pardes", "Cliente", 220},
                       {"parfan", "Nome Fantasia", 160},
                       {"parcnpjcpf", "CNPJ/CPF", 110},
                       {"clilim", "Limite Credito", 90},
                       {"cli_cabecas_gado", "Qt.Animais", 70},
                       {"vc_qt_ped", "Qt.Ped", 60},
                       {"acumulado", "Acumulado", 90},
                       {"med_venda", "Med.Comp.Ped", 90},
                       {"uc_venda", "Valor.Ult.Compra", 90},
                       {"cliducomp", "Dt.Ult.Compra", 80},
                       {"diasatraso", "Maior Atraso", 70},
                       {"ramo", "Ramo de Atividade", 140},
                       {"parfone", "Fone", 100},
                       {"paremail", "e-mail", 140},
                       {"endcad", "Endereço de Cadastro", 220},
                       {"cep", "Cep", 70},
                       {"mundes", "Município", 140},
                       {"munufsigla", "UF", 30},
                       {"locdes", "Localidade", 140},
                       {"vendedor", "Vendedor", 160},
                       {"av_descricao", "Área de Venda", 120},
                       {"cg_descricao", "Grupo do Cliente", 120},
                       {"clidnasc", "Dt. Nasc.", 80},
                       {"clicartdes", "Carteira", 100}});
    // Starts at 1 to leave the mark column editable; the data columns are for reading only.
    // tbSelecionarClick applies the same rule to the fields of the dataset.
    for (int i = 1; i < DBGridCli->Columns().Count(); ++i)
        DBGridCli->Columns().Items(i)->SetReadOnly(true);
    Marcacao = TGridCustomizado::Create(DBGridCli);
    // Ties the marking to the "chk" column. The query delivers it blank for every client and
    // ClientesMarcados looks for an "X", so a new selection starts with nothing marked.
    Marcacao->DefinirColunaMarcacao(DBGridCli->Columns().Items(0));
    v->addWidget(DBGridCli, 3);
    auto *titulo = new TLabel(QStringLiteral("Vendedores"), pai);
    titulo->Font().SetStyle(fsBold);
    v->addWidget(titulo);
    DBGridRCA = Grade(pai, "DBGridRCA", DsRCA,
                      {{"classificacao", "Classificação", 110},
                       {"parcod", "Código", 70},
                       {"pardes", "Nome", 300}});
    DBGridRCA->SetReadOnly(true);
    v->addWidget(DBGridRCA, 1);
    // Kept as a replaceable handler on purpose: ClientesMarcados and tbSelecionarClick take it off
    // while they walk the rows and put it back afterwards.
    QueryCli->AfterScroll = [this](TDataSet &d) { QueryCliAfterScroll(d); };
}

// Lays out the values to write to the marked clients. The controls mirror those of the Filtro page
// under names with "Apl", and both sets feed the same lookup statements in RetornaSQL, except the
// price book, which has one of its own here.
void TFormAdmCarteira::MontaAplicar(QWidget *pai)
{
    auto *grade = new QGridLayout(pai);
    TLayoutFiltros l(pai, grade);
    l.Codigo(0, 0, "Vendedor", "EditRCAApl", EditRCAApl, "EditRCAAplDes", EditRCAAplDes, "bbRCAApl",
             bbRCAApl);
    l.Codigo(1, 0, "Vendedor (Alternativo)", "EditRCAExtApl", EditRCAExtApl, "EditRCAExtAplDes",
             EditRCAExtAplDes, "bbRCAExtApl", bbRCAExtApl);
    // The "Apagar" boxes exist because a blank field means "leave as it is"; removing a value
    // needs its own sign. This one goes to ApagarVendedorAlternativo.
    CheckApagarRCAExt = l.Check(1, 4, "CheckApagarRCAExt", "Apagar");
    l.Codigo(2, 0, "Localidade", "EditLocApl", EditLocApl, "EditLocAplDes", EditLocAplDes,
             "bbLocApl", bbLocApl);
    l.Codigo(3, 0, "Rota", "EditRotaApl", EditRotaApl, "EditRotaAplDes", EditRotaAplDes,
             "bbRotaApl", bbRotaApl);
    l.Codigo(4, 0, "Área de Venda", "EditAVApl", EditAVApl, "EditAVAplDes", EditAVAplDes, "bbAVApl",
             bbAVApl);
    l.Codigo(5, 0, "Grupo", "EditCGApl", EditCGApl, "EditCGAplDes", EditCGAplDes, "bbCGApl",
             bbCGApl);
    l.Codigo(6, 0, "Promotor", "EditPromApl", EditPromApl, "EditPromAplDes", EditPromAplDes,
             "bbPromApl", bbPromApl);
    CheckApagarProm = l.Check(6, 4, "CheckApagarProm", "Apagar");
    l.Codigo(7, 0, "Livro", "EditLPApl", EditLPApl, "EditLPAplDes", EditLPAplDes, "bbLPApl",
             bbLPApl);
    CheckApagarLP = l.Check(7, 4, "CheckApagarLP", "Apagar");
    l.Codigo(8, 0, "Tipo de Cobrança", "EditTCApl", EditTCApl, "EditTCAplDes", EditTCAplDes,
             "bbTCApl", bbTCApl);
    CheckApagarTC = l.Check(8, 4, "CheckApagarTC", "Apagar");
    l.Codigo(9, 0, "Ramo de Atividade", "EditRAApl", EditRAApl, "EditRAAplDes", EditRAAplDes,
             "bbRAApl", bbRAApl);
    l.Codigo(10, 0, "Carteira", "EditCartApl", EditCartApl, "EditCartAplDes", EditCartAplDes,
             "bbCartApl", bbCartApl);
    EditVlMinBol = l.Edit(11, 0, "EditVlMinBol", "Valor Mínimo p/ Boleto");
    EditVlMinPed = l.Edit(11, 4, "EditVlMinPed", "Valor Mínimo p/ Pedido");
    EditLimCred = l.Edit(12, 0, "EditLimCred", "Limite de Crédito");
    EditPercBonif = l.Edit(12, 4, "EditPercBonif", "% Bonif/Troca por Pedido");
    EditPercFin = l.Edit(13, 0, "EditPercFin", "% Desc.Financeiro");
    // These five values are typed freely, without a lookup, so the key filter is what holds them
    // to decimal input. They are still passed on as text by AplicacaoDaTela.
    for (TEdit *e : {EditVlMinBol, EditVlMinPed, EditLimCred, EditPercBonif, EditPercFin})
        Decimal(e);
    rgDescFin = new TRadioGroup(pai);
    rgDescFin->SetName(QStringLiteral("rgDescFin"));
    rgDescFin->SetCaption(QStringLiteral("Desc.Financeiro"));
    // The item number goes straight into TipoDescFinanceiro, where 0 stands for "Nota" and 1 for
    // "Produtos"; the order must not change.
    rgDescFin->Items().Assign({QStringLiteral("Nota"), QStringLiteral("Produtos")});
    rgDescFin->SetColumns(2);
    grade->addWidget(rgDescFin, 13, 4, 1, 4);
    CheckInativar = l.Check(14, 0, "CheckInativar", "Inativar");
    bbAplicar = new TBitBtn(pai);
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetCaption(QStringLiteral("&Aplicar"));
    grade->addWidget(bbAplicar, 15, 0, 1, 2);
    ProgressBar1 = new TProgressBar(pai);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Hidden until bbAplicarClick shows it for the length of the writing.
    ProgressBar1->setVisible(false);
    grade->addWidget(ProgressBar1, 15, 2, 1, 6);
    grade->setRowStretch(16, 1);
    // TAplicacaoCarteira has no field for the route and FormCreate attaches no lookup to these
    // controls, so they are shown without being usable.
    for (QWidget *w : std::initializer_list<QWidget *>{EditRotaApl, bbRotaApl})
        w->setEnabled(false);
}

// Joins a code edit, its description and its button in one active lookup. The callback captures
// `this`, so the lookup must not outlive the form. The lookup is returned for settings that only
// some fields need, such as the multiple selection of EditRCA.
TCriadorLookup *TFormAdmCarteira::Lookup(TEdit *codigo, TEdit *descricao, TSpeedButton *botao)
{
    return TCriadorLookup::Create(
               codigo, {descricao}, botao,
               [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); })
        ->Ativar();
}

void TFormAdmCarteira::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // One row per lookup, in both pages. A new code field needs a row here and its controls in
    // RetornaSQL; with only one of the two, the field has either no lookup or no statement.
    const struct
    {
        TEdit *codigo;
        TEdit *descricao;
        TSpeedButton *botao;
    } lookups[] = {
        {EditLoc, EditLocDes, bbLoc},
        {EditAV, EditAVDes, bbAV},
        {EditSup, EditSupDes, bbSup},
        {EditRCA, EditRCADes, bbRCA},
        {EditRCAExt, EditRCAExtDes, bbRCAExt},
        {EditMun, EditMunDes, bbMun},
        {EditRA, EditRADes, bbRA},
        {EditCG, EditCGDes, bbCG},
        {EditCli, EditCliDes, bbCli},
        {EditCart, EditCartDes, bbCart},
        {EditProm, EditPromDes, bbProm},
        {EditLP, EditLPDes, bbLP},
        {EditRCAApl, EditRCAAplDes, bbRCAApl},
        {EditRCAExtApl, EditRCAExtAplDes, bbRCAExtApl},
        {EditLocApl, EditLocAplDes, bbLocApl},
        {EditAVApl, EditAVAplDes, bbAVApl},
        {EditCGApl, EditCGAplDes, bbCGApl},
        {EditPromApl, EditPromAplDes, bbPromApl},
        {EditLPApl, EditLPAplDes, bbLPApl},
        {EditTCApl, EditTCAplDes, bbTCApl},
        {EditRAApl, EditRAAplDes, bbRAApl},
        {EditCartApl, EditCartAplDes, bbCartApl},
    };
    for (const auto &l : lookups) {
        TCriadorLookup *lookup = Lookup(l.codigo, l.descricao, l.botao);
        // Only the seller filter accepts several choices. MontaSQL then expects "VÁRIOS" in the
        // code and the chosen codes, separated by commas, in the description, which is how
        // FiltrosDaTela passes the two edits.
        if (l.codigo == EditRCA)
            lookup->SetSelecaoMultipla(true);
    }
    // The day comes from the server, so a wrong clock on the workstation does not shift the
    // period. Both ends start at that day: until they are changed, the accumulated purchases cover
    // today alone.
    const QDate hoje = DataHoraServidor().date();
    DtIni->SetDate(hoje);
    DtFim->SetDate(hoje);
}

void TFormAdmCarteira::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Each showing starts at the filters, whichever page was active before.
    PageControl1->SetActivePage(TabSheetFiltro);
}

void TFormAdmCarteira::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, AjudaCarteira, PageControl1, this);
}

void TFormAdmCarteira::FormClose(QObject *sender, TCloseAction &action)
{
    // The detail query closes first, since its rows depend on the client current in QueryCli; the
    // list and the form's own closing follow.
    QueryRCA->Close();
    FechaFormularioDataSet(this, QueryCli);
    TFormBase::FormClose(sender, action);
}

void TFormAdmCarteira::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Cleared after the base class has finished, so code that tests the global pointer no longer
    // finds a form that is going away.
    FormAdmCarteira = nullptr;
}

// Gives the lookup its statement. `tipo` 1 asks for the description of one code, bound to ":0";
// any other value asks for the listing, where ":0" is the pattern for "like". The edit and the
// button of a field may both be the sender, so both are compared. A control that is in none of the
// lists leaves `sql` untouched.
void TFormAdmCarteira::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    const auto e = [sender](std::initializer_list<const QObject *> controles) {
        for (const QObject *c : controles)
            if (c == sender)
                return true;
        return false;
    };
    // For EditLoc with `tipo` 1 this picks "select locdes from loc where loccod =:0", otherwise
    // the listing ordered by locdes. UTF-8 is needed for the accented column aliases of the client
    // listing.
    const auto escolhe = [tipo, &sql](const char *porCodigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? porCodigo : listagem);
    };
    if (e({EditLoc, bbLoc, EditLocApl, bbLocApl}))
        escolhe("select locdes from loc where loccod =:0",
                "select loccod,locdes from loc where locdes like :0 order by locdes");
    else if (e({EditAV, bbAV, EditAVApl, bbAVApl}))
        escolhe("select av_descricao from area_venda where av_codigo=:0",
                "select av_codigo,av_descricao from area_venda where av_descricao like :0 order "
                "by av_descricao");
    else if (e({EditSup, bbSup}))
        escolhe("select pardes from supervisor join par on supparcod=parcod and parsit='A' "
                "where parcod=:0",
                "select parcod,pardes from supervisor join par on supparcod=parcod and "
                "parsit='A' where pardes like :0 order by pardes");
    else if (e({EditRCA, bbRCA, EditRCAExt, bbRCAExt, EditRCAApl, bbRCAApl, EditRCAExtApl,
                bbRCAExtApl}))
        escolhe("select pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' "
                "where pardes like :0 order by pardes");
    else if (e({EditMun, bbMun})) {
        // The state is optional here: "SP" adds " and munufsigla='SP'" to both statements, while
        // an empty field lists the municipalities of all states.
        const QString uf = SoLetras(EditUF->Text());
        const QString condicao =
            uf.isEmpty() ? QString() : QStringLiteral(" and munufsigla='%1'").arg(uf);
        sql = tipo == 1 ? QStringLiteral("select mundes from mun where muncod=:0") + condicao
                        : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                         "like :0") +
                              condicao + QStringLiteral(" order by mundes;");
    } else if (e({EditRA, bbRA, EditRAApl, bbRAApl}))
        escolhe("select rades from ra where racod=:0",
                "select racod,rades from ra where rades like :0 order by rades");
    else if (e({EditCG, bbCG, EditCGApl, bbCGApl}))
        escolhe("select cg_descricao from cliente_grupo where cg_codigo=:0",
                "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                "order by cg_descricao");
    else if (e({EditCli, bbCli}))
        escolhe("select pardes from cli join par on cliparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod as Código ,pardes as Razão , parfan as Fantasia, cliruaent as "
                "Endereço_Entrega, clibaient as Bairro_de_Entrega, mundes as Municipio,  "
                "munufsigla as UF, locdes as Localidade, rcafili as Rca,  parcnpjcpf as "
                "CNPJ_CPF    from cli      join par on cliparcod=parcod and parsit='A'      "
                "join loc on loccod=cliloccod     join rca on rcaparcod=clircaparcod     join "
                "mun on muncod=climuncodent where pardes like :0 order by pardes");
    else if (e({EditProm, bbProm, EditPromApl, bbPromApl}))
        escolhe("select pardes from prom join par on promparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from prom join par on promparcod=parcod and parsit='A' "
                "where pardes like :0 order by pardes");
    else if (e({EditLP, bbLP}))
        escolhe("select lpdes from lp where lpcod=:0",
                "select lpcod,lpdes from lp where lpdes like :0 order by lpdes");
    else if (e({EditLPApl, bbLPApl})) {
        // Only the books of the filter's state (letters only).
        const QString uf = QStringLiteral(" and lpuf = '%1'").arg(SoLetras(EditUF->Text()));
        // The state condition goes into both statements, so a code typed by hand for a book of
        // another state finds no description, just as the listing does not offer it. The filter's
        // own EditLP has no such limit.
        sql = tipo == 1 ? QStringLiteral("select lpdes from lp where lpcod=:0") + uf
                        : QStringLiteral("select lpcod,lpdes from lp where lpdes like :0") + uf +
                              QStringLiteral(" order by lpdes");
    } else if (e({EditTCApl, bbTCApl}))
        escolhe("select tcdes from tc where tccod=:0",
                "select tccod,tcdes from tc where tcdes like :0 order by tcdes");
    else if (e({EditCart, bbCart, EditCartApl, bbCartApl}))
        escolhe("select clicartdes as Descricao from clicart where clicartcod=:0",
                "select clicartcod as Codigo, clicartdes as Descricao from clicart where "
                "clicartdes like :0 order by clicartdes");
}

// Copies the page as typed, without checking it. Conversion and the refusal of a bad code belong
// to MontaSQL, so a wrong text shows up when the query is built and not here.
TFiltrosCarteira TFormAdmCarteira::FiltrosDaTela() const
{
    TFiltrosCarteira f;
    f.Localidade = EditLoc->Text();
    f.AreaVenda = EditAV->Text();
    f.Supervisor = EditSup->Text();
    f.Vendedor = EditRCA->Text();
    // Copied in every case, but MontaSQL reads it only when the code is "VÁRIOS". With a single
    // seller it holds that seller's name and is ignored.
    f.VendedoresVarios = EditRCADes->Text();
    f.VendedorAlternativo = EditRCAExt->Text();
    f.UF = EditUF->Text();
    f.Municipio = EditMun->Text();
    f.EnderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.RamoAtividade = EditRA->Text();
    f.Grupo = EditCG->Text();
    f.Cliente = EditCli->Text();
    f.Carteira = EditCart->Text();
    f.BuscaAvancada = EditBusca->Text();
    f.CampoBusca = ComboCampo->ItemIndex();
    f.Promotor = EditProm->Text();
    f.Livro = EditLP->Text();
    f.Situacao = ComboSituacao->ItemIndex();
    f.TipoPessoa = ComboTipoPessoa->ItemIndex();
    f.Inicio = DtIni->Date();
    f.Fim = DtFim->Date();
    f.QualquerData = CheckQualquerData->Checked();
    f.Acumulado = FaixaDoFrame(FrameAcumulado);
    f.Animais = FaixaDoFrame(FrameAnimais);
    f.Ordem = ComboOrdem->ItemIndex();
    f.Crescente = CheckCrescente->Checked();
    f.Limite = EditLimite->Text();
    f.SemVenda = ComboSemVenda->ItemIndex();
    return f;
}

// Copies the Aplicar page as typed; blank texts are meaningful, since they leave the column alone.
// The company and the user come from the session and not from the screen.
TAplicacaoCarteira TFormAdmCarteira::AplicacaoDaTela() const
{
    TAplicacaoCarteira a;
    a.Localidade = EditLocApl->Text();
    a.AreaVenda = EditAVApl->Text();
    a.Vendedor = EditRCAApl->Text();
    a.Grupo = EditCGApl->Text();
    a.RamoAtividade = EditRAApl->Text();
    a.Promotor = EditPromApl->Text();
    a.ValorMinimoBoleto = EditVlMinBol->Text();
    a.ValorMinimoPedido = EditVlMinPed->Text();
    a.LimiteCredito = EditLimCred->Text();
    a.PercBonifTroca = EditPercBonif->Text();
    a.Carteira = EditCartApl->Text();
    a.PercDescFinanceiro = EditPercFin->Text();
    // With neither option chosen the index is -1, the value that TAplicacaoCarteira takes as "none
    // chosen".
    a.TipoDescFinanceiro = rgDescFin->ItemIndex();
    a.Inativar = CheckInativar->Checked();
    a.ApagarPromotor = CheckApagarProm->Checked();
    a.VendedorAlternativo = EditRCAExtApl->Text();
    a.ApagarVendedorAlternativo = CheckApagarRCAExt->Checked();
    a.Livro = EditLPApl->Text();
    a.ApagarLivro = CheckApagarLP->Checked();
    a.TipoCobranca = EditTCApl->Text();
    a.ApagarTipoCobranca = CheckApagarTC->Checked();
    a.Empresa = Sessao.CodigoEmpresa;
    a.Usuario = Sessao.CodigoUsuario;
    return a;
}

// Walks the whole list and returns the codes of the rows marked "X", in the order of the list:
// marks on clients 10 and 25 give 10, 25. A closed list gives an empty result, so callers need to
// test only for emptiness. Although const, it moves the cursor of QueryCli and leaves it on the
// first row.
QList<int> TFormAdmCarteira::ClientesMarcados() const
{
    QList<int> codigos;
    if (!QueryCli->Active())
        return codigos;
    // Without taking the handler off, every row passed would close and reopen QueryRCA, one query
    // to the server per client. DisableControls likewise keeps the grid from following the walk.
    const auto rolagem = QueryCli->AfterScroll;
    QueryCli->AfterScroll = nullptr;
    QueryCli->DisableControls();
    for (QueryCli->First(); !QueryCli->Eof(); QueryCli->Next())
        if (QueryCli->FieldByName(QStringLiteral("chk")).AsString().trimmed() == QLatin1String("X"))
            codigos << QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
    QueryCli->First();
    QueryCli->EnableControls();
    QueryCli->AfterScroll = rolagem;
    return codigos;
}

// Rebuilds the list from the current filters and drops the marks of the previous one. The sequence
// is: close both queries, build the statement, open, prepare the fields, add up the total, then
// show the first client and the Clientes page.
void TFormAdmCarteira::tbSelecionarClick(QObject *)
{
    QueryCli->Close();
    QueryRCA->Close();
    // A bad code raises here, with the old list already closed; the stale rows cannot then be
    // mistaken for the result of the new filters.
    TConsultaCarteira::MontaSQL(FiltrosDaTela(), Sessao.CodigoEmpresa, sqlCli_);
    QueryCli->SQL().SetText(sqlCli_.Texto());
    // The values go in after the text, because they belong to the placeholders that the new
    // statement brings.
    sqlCli_.AtribuiParametros(*QueryCli);
    QueryCli->Open();
    for (const char *campo : {"clilim", "acumulado", "vp_venda", "med_venda", "uc_venda"})
        QueryCli->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Only "chk" may change, since the marking writes to it; the other fields are the result of
    // the query and have no way back to the database from here.
    for (int i = 0; i < QueryCli->FieldCount(); ++i)
        QueryCli->Fields(i).SetReadOnly(QueryCli->Fields(i).FieldName() != QLatin1String("chk"));
    // The sum in one pass, without reading the representatives of every row.
    double acumulado = 0;
    // The walk passes every row, so the handler is kept aside and returned right after the total
    // is ready, before the cursor goes back to the first client.
    const auto rolagem = QueryCli->AfterScroll;
    QueryCli->AfterScroll = nullptr;
    for (QueryCli->First(); !QueryCli->Eof(); QueryCli->Next())
        acumulado += QueryCli->FieldByName(QStringLiteral("acumulado")).AsFloat();
    QueryCli->AfterScroll = rolagem;
    StatusBar1->Panels().Items(0).SetText(QStringLiteral("Qtde de Clientes : ") +
                                          QString::number(QueryCli->RecordCount()));
    StatusBar1->Panels().Items(2).SetText(QStringLiteral("Acumulado: ") +
                                          FormatFloat(QStringLiteral("#,##0.00"), acumulado));
    DBGridCli->Columns().Items(0)->Title().SetCaption(QString());
    // An empty result leaves the export off even though the query is open.
    tbExportar->SetEnabled(!QueryCli->IsEmpty());
    QueryCli->First();
    // Called directly so that the sellers of the first client are loaded even if moving to the
    // first row raised no scroll event. With an empty list it only leaves QueryRCA closed.
    QueryCliAfterScroll(*QueryCli);
    PageControl1->SetActivePage(TabSheetClientes);
}

void TFormAdmCarteira::QueryCliAfterScroll(TDataSet &)
{
    // Closed before anything else, so that an empty or closed client list also empties the sellers
    // grid and the parameters can take new values.
    QueryRCA->Close();
    if (!QueryCli->Active() || QueryCli->IsEmpty())
        return;
    const int cliente = QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
    // Both parts of the union ask for the same client, the principal seller by parameter 0 and the
    // alternatives by parameter 1, so the two must be set together.
    QueryRCA->Params().Items(0).SetValue(cliente);
    QueryRCA->Params().Items(1).SetValue(cliente);
    QueryRCA->Open();
}

void TFormAdmCarteira::EditUFChange(QObject *)
{
    // A list selected for one state is not applied after the state changes.
    QueryCli->Close();
    // With the list closed, bbAplicarClick finds QueryCli inactive and asks for a new selection.
    QueryRCA->Close();
    tbExportar->SetEnabled(false);
    // The price book lookup is restricted by state, so a book chosen under the old state may not
    // belong to the new one and has to be chosen again.
    EditLPApl->SetText(QString());
    EditLPAplDes->SetText(QString());
}

// Stands in front of the price book lookup, whose statement includes the state from the Filtro
// page. Without a state the user is told why and taken to the field to fill in.
void TFormAdmCarteira::bbLPAplClick(QObject *sender)
{
    if (EditUF->Text().trimmed().isEmpty()) {
        MostraMensagem(
            QStringLiteral("Para aplicar livro de preços informe a UF no Filtro de Clientes"),
            MENS_ADVERTENCIA);
        PageControl1->SetActivePage(TabSheetFiltro);
        EditUF->SetFocus();
        return;
    }
    // The lookup is searched among the direct children of the edit, so no member has to keep a
    // pointer to it. If none is there, the click does nothing.
    if (auto *lookup =
            EditLPApl->findChild<TCriadorLookup *>(QString(), Qt::FindDirectChildrenOnly))
        lookup->Executar(sender);
}

// Checks in turn that a list is open, that a price book comes with a state, that some client is
// marked and that the user confirms; the first that fails ends the method with nothing written.
// Only then are the fields read and handed to TAplicacaoCarteira::Aplica, which writes all marked
// clients or none.
void TFormAdmCarteira::bbAplicarClick(QObject *)
{
    if (!QueryCli->Active()) {
        PageControl1->SetActivePage(TabSheetClientes);
        MostraMensagem(QStringLiteral("Selecione os Clientes para alteração."), MENS_ADVERTENCIA);
        return;
    }
    // Price books belong to a state, so one can be applied only to a list selected by state. The
    // test looks at the typed code alone; the other fields need no state.
    if (!EditLPApl->Text().trimmed().isEmpty() && EditUF->Text().trimmed().isEmpty()) {
        PageControl1->SetActivePage(TabSheetFiltro);
        EditUF->SetFocus();
        MostraMensagem(QStringLiteral("Para aplicar Livro de Preços é necessário selecionar "
                                      "clientes de um mesmo Estado."),
                       MENS_ADVERTENCIA);
        return;
    }
    const QList<int> clientes = ClientesMarcados();
    if (clientes.isEmpty()) {
        PageControl1->SetActivePage(TabSheetClientes);
        MostraMensagem(QStringLiteral("Informe os Clientes para alteração."), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente aplicar as alterações?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    const TAplicacaoCarteira aplicacao = AplicacaoDaTela();
    ProgressBar1->SetMax(int(clientes.size()));
    ProgressBar1->SetPosition(0);
    ProgressBar1->setVisible(true);
    // Becomes true only after Aplica has returned. A failure leaves it false and the closing
    // message with the number of clients is not shown.
    bool aplicou = false;
    GravaMostrandoFalha([&] {
        // Hides the bar when the block is left, by the normal way or by an exception from Aplica,
        // so a refused writing does not leave it on the screen.
        struct TEsconde
        {
            TProgressBar *barra;
            ~TEsconde() { barra->setVisible(false); }
        } esconde{ProgressBar1};
        aplicacao.Aplica(clientes);
        // Aplica reports no steps in between, so the bar goes from 0 straight to its maximum.
        ProgressBar1->SetPosition(int(clientes.size()));
        aplicou = true;
    });
    if (aplicou)
        MostraMensagem(QStringLiteral("Número de Clientes alterados: ") +
                           QString::number(clientes.size()),
                       MENS_INFORMACAO);
}

void TFormAdmCarteira::tbImprimirClick(QObject *)
{
    const QList<int> clientes = ClientesMarcados();
    if (clientes.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um cliente."), MENS_ADVERTENCIA);
        return;
    }
    // Starting from "0" lets each code be added with a comma before it, with no special case for
    // the first: clients 10 and 25 give "0,10,25".
    QString lista = QStringLiteral("0");
    for (const int c : clientes)
        lista += QLatin1Char(',') + QString::number(c);
    TRelatorioVisualizador relatorio(QStringLiteral("ov_lista_cliente_analitico"));
    // The report receives the clients as one text of codes separated by commas, not as a parameter
    // for each.
    relatorio.AdicionarParametro(QStringLiteral("P_CLI"), lista);
    relatorio.Gerar(frVisualizar);
}

void TFormAdmCarteira::tbExportarClick(QObject *)
{
    // Needed besides the disabled button, as the list can be closed from elsewhere in the form.
    if (!QueryCli->Active())
        return;
    // Passes the whole open list, whatever is marked. In the file name "nn" stands for the
    // minutes, and the time goes without colons, which Windows does not accept in names: 14:25:30
    // becomes "142530". The seconds keep exports made one after the other apart.
    ExportaParaArquivo(*QueryCli,
                       PastaDesktop() + QStringLiteral("/Carteira ") +
                           FormatDateTime(QStringLiteral("dd-mm-yyyy hhnnss"), DataHoraServidor()));
}
