/*
 * Builds the two-page Sintegra window and turns its options into one run of TGeradorSintegra. The
 * constructor creates the inventory dataset before the controls that show it, and FormCreate then
 * fills the controls from the company's conf row. Control moves between two states through
 * HabilitaGeracao: tbNovoClick loads the inventory and enables Gerar, while Gera checks the period
 * and folder, hands over the options and returns to the first state. fechamento_ and
 * QueryInventario carry what Novo found to the run. The combos work by position, so the order of
 * their items is a contract with the generator and with the stored settings.
 */
#include "fiscal/sintegra/FormSintegra.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/system/Ajuda.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/sintegra/GeradorSintegra.h"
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
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Cleared by FormDestroy, and by QPointer itself once the object is deleted, so a test against
// null tells whether the window exists.
QPointer<TFormSintegra> FormSintegra;

namespace {

// Limits shared by the year arrows (PassoAno) and the check in Periodo, so the arrows cannot step
// to a year that Periodo refuses. The lower one is also the text the year box starts with.
constexpr int AnoMinimo = 1900;
constexpr int AnoMaximo = 9999;

// The inventory rows of one closing (:0 the company, :1 the closing), as the grid shows them.
const char *const SQLInventario =
    "select distinct procod, prodes, proref, uveun, uvedes, round(cast(estfechiqtde as "
    "numeric), 1) as qtde, round(estfechicustocompra, 2) as VL_UNIT, munufsigla, parcnpjcpf "
    "from estfech join estfechi on estfechiestfechcod = estfechcod join pro on procod = "
    "estfechiprocod join est on estprocod = procod and estempparcod = estfechempparcod join emp "
    "on empparcod = estfechempparcod join par on parcod = empparcod join mun on muncod = "
    "parmuncod join uve on uveprocod = procod and uvetipo = 'P' where estfechempparcod = :0 and "
    "estfechcod = :1 and estfechiqtde > 0 order by procod";

// Prepares a combo as a closed list and returns it, so that creation and filling fit in one
// expression. `padrao` is the zero-based position chosen at first; -1 leaves the combo without a
// choice.
TComboBox *Itens(TComboBox *combo, std::initializer_list<const char *> itens, int padrao)
{
    // A closed list takes no typed text, so ItemIndex describes the choice in full; Gera and
    // GravaConfiguracoes read nothing else from these combos.
    combo->SetStyle(csDropDownList);
    // The long items (finality, nature) show whole in the open list, not in the screen's width.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Width is reserved for about 20 characters whatever the items' length; a caller may change it
    // afterwards, as MontaTela does with 14 for ComboDirecao.
    combo->setMinimumContentsLength(20);
    // The literals hold accented letters in UTF-8 and have to be decoded as such.
    for (const char *item : itens)
        combo->addItem(QString::fromUtf8(item));
    // Comes after the loop because a position can only be chosen once its item exists.
    combo->SetItemIndex(padrao);
    return combo;
}

} // namespace

TFormSintegra::TFormSintegra(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormSintegra"));
    SetCaption(QStringLiteral("Sintegra"));
    // Lets the form see the keys before the focused control does, which FormKeyDown needs for Esc
    // and F1 to work from whichever field has the focus.
    SetKeyPreview(true);
    resize(820, 580);
    // Has to precede MontaTela: the grid there is tied to DsInventario and takes its column titles
    // from the fields of QueryInventario.
    MontaInventario();
    MontaTela();
}

TFormSintegra::~TFormSintegra() = default;

// Declares the dataset's fields by hand instead of taking them from the opened statement, so
// labels, formats and the calculated column exist before the first Novo. The handlers set here
// keep the row set fixed and the footer total current. AfterPost uses LabelValorTotal, which
// MontaTela creates later; that works because no row can be posted before a Novo.
void TFormSintegra::MontaInventario()
{
    QueryInventario = new TQuery(&dbvux(), this);
    QueryInventario->setObjectName(QStringLiteral("QueryInventario"));
    // The statement takes quantities above zero and rounds them to one decimal and the unit values
    // to two. A stored quantity of 0.04 therefore passes the filter and shows as 0.0.
    QueryInventario->SQL().SetText(QString::fromLatin1(SQLInventario));
    // The user's adjustments stay in the cache: nothing is ever applied.
    QueryInventario->SetCachedUpdates(true);
    // One row per field: name in the statement, type, text size, title, read-only flag. Of the
    // fields left editable, qtde and vl_unit are the two that change the value of a row; proref
    // and uvedes are descriptive.
    for (const auto &[campo, tipo, tamanho, titulo, somenteLeitura] :
         std::initializer_list<std::tuple<const char *, TFieldType, int, const char *, bool>>{
             {"procod", ftInteger, 0, "Código", true},
             {"prodes", ftString, 254, "Descrição", true},
             {"proref", ftString, 60, "Ref", false},
             {"uveun", ftString, 6, "UN", true},
             {"uvedes", ftString, 50, "Embalagem", false},
             {"qtde", ftFloat, 0, "Qtde", false},
             {"vl_unit", ftFloat, 0, "Valor Unit", false},
             {"munufsigla", ftString, 2, "UF", true},
             {"parcnpjcpf", ftString, 18, "CNPJ", true}}) {
        TField &f = QueryInventario->AddField(QString::fromLatin1(campo), tipo, tamanho);
        f.SetDisplayLabel(QString::fromUtf8(titulo)).SetReadOnly(somenteLeitura);
    }
    // Shown with thousands separators but edited without them, so the user types over a plain
    // number such as 1234.50.
    QueryInventario->FieldByName(QStringLiteral("vl_unit"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("0.00"));
    // Not a column of the statement: it exists in the dataset alone and is filled by OnCalcFields.
    QueryInventario->AddCalcField(QStringLiteral("VL_ITEM"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor Total"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Recomputes the row's value from its current quantity and unit value, so 12.5 units at 4.20
    // give 52.50, and an edit of either factor shows in the product.
    QueryInventario->OnCalcFields = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("VL_ITEM"))
            .SetAsFloat(d.FieldByName(QStringLiteral("qtde")).AsFloat() *
                        d.FieldByName(QStringLiteral("vl_unit")).AsFloat());
    };
    // Abort cancels the operation without an error message. Keeping the rows as read also keeps
    // LabelQtdeProdutos right, since that count is set by Novo alone.
    QueryInventario->BeforeInsert = [](TDataSet &) { Abort(); };
    QueryInventario->BeforeDelete = [](TDataSet &) { Abort(); };
    // The total follows the edits: the row's old value out, its new value in.
    QueryInventario->BeforeEdit = [this](TDataSet &d) {
        // Taken before the edit begins because VL_ITEM is recalculated from the new figures
        // afterwards and the old product would be lost.
        valorAntesEdicao_ = d.FieldByName(QStringLiteral("VL_ITEM")).AsFloat();
    };
    QueryInventario->AfterPost = [this](TDataSet &d) {
        // The running total is held in the caption itself, so it is parsed, adjusted and formatted
        // again. With 1000 shown and a row going from 50 to 80, the result is 1000 - 50 + 80 =
        // 1030. A change to the caption's format must stay readable by ExtraiValor.
        LabelValorTotal->SetCaption(
            FormatFloat(QStringLiteral("#,##0.00"),
                        ExtraiValor(LabelValorTotal->Caption()) - valorAntesEdicao_ +
                            d.FieldByName(QStringLiteral("VL_ITEM")).AsFloat()));
    };
    DsInventario = new TDataSource(this);
    DsInventario->setObjectName(QStringLiteral("DsInventario"));
    DsInventario->SetDataSet(QueryInventario);
}

// Creates the toolbar, the filter page and the inventory page, and wires the clicks. Control
// values set here are the defaults that survive when the conf row holds nothing for them.
void TFormSintegra::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Novo"), 0);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gera Arquivos Sintegra"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("SINTEGRA"));
    AdicionaBarraTopo(PanelTitulo);
    tbNovo->OnClick = {this, &TFormSintegra::tbNovoClick};
    tbGerar->OnClick = {this, &TFormSintegra::tbGerarClick};
    // Close goes through a lambda because the handler receives a sender that Close does not take.
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = CriaPaginasTela(Cliente());
    TabFiltros = PageControl1->AddPage(QStringLiteral("Filtros"));
    TabFiltros->setObjectName(QStringLiteral("TabFiltros"));
    TabInventario = PageControl1->AddPage(QStringLiteral("Inventário (Registro 74)"));
    TabInventario->setObjectName(QStringLiteral("TabInventario"));

    auto *filtros = new QVBoxLayout(TabFiltros);
    GroupBoxSintegra =
        new TGroupBox(QStringLiteral("Arquivo Sintegra - Validador 5.2.7"), TabFiltros);
    GroupBoxSintegra->setObjectName(QStringLiteral("GroupBoxSintegra"));
    filtros->addWidget(GroupBoxSintegra);
    filtros->addStretch(1);
    QWidget *g = GroupBoxSintegra;
    auto *grade = new QGridLayout(g);
    // The column of the main controls takes the spare width; the companions in column 2 keep their
    // natural size.
    grade->setColumnStretch(1, 1);
    // Next free grid row. A call with `linha++` finishes its row, while a plain `linha` leaves the
    // row open for a companion in column 2. EditAno, for example, is put on row 1 without
    // advancing, the year arrows join it there, and the counter then moves to 2 for DtInicio.
    int linha = 0;

    // The months are in calendar order because Periodo takes the position plus one as the month
    // number: Janeiro is 0 and gives 1.
    ComboMes = Itens(ControleRotulado<TComboBox>(g, grade, linha++, "ComboMes", "Mês", &LabelMes),
                     {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto",
                      "Setembro", "Outubro", "Novembro", "Dezembro"},
                     0);
    EditAno = ControleRotulado<TEdit>(g, grade, linha, "EditAno", "Ano", &LabelAno);
    EditAno->SetText(QString::number(AnoMinimo));
    UpDownAno = new QWidget(g);
    UpDownAno->setObjectName(QStringLiteral("UpDownAno"));
    auto *setas = new QHBoxLayout(UpDownAno);
    setas->setContentsMargins(0, 0, 0, 0);
    setas->setSpacing(0);
    // The tuples hold the addresses of the member pointers, so the loop both creates a button and
    // stores it in its member. The step is captured by value, since the loop variable is gone by
    // the time the button is clicked.
    for (auto [botao, nome, seta, passo] : {std::tuple{&bbAnoMais, "bbAnoMais", "▲", 1},
                                            std::tuple{&bbAnoMenos, "bbAnoMenos", "▼", -1}}) {
        *botao = new TSpeedButton(UpDownAno);
        (*botao)->SetName(QLatin1String(nome));
        (*botao)->SetCaption(QString::fromUtf8(seta));
        (*botao)->setFixedWidth(18);
        (*botao)->OnClick = {this, [this, passo](QObject *) { PassoAno(passo); }};
        setas->addWidget(*botao);
    }
    grade->addWidget(UpDownAno, linha++, 2, Qt::AlignLeft);
    DtInicio =
        ControleRotulado<TDateTimePicker>(g, grade, linha++, "DtInicio", "Início", &LabelInicio);
    DtFim = ControleRotulado<TDateTimePicker>(g, grade, linha++, "DtFim", "Fim", &LabelFim);
    EditEspecie = ControleRotulado<TEdit>(g, grade, linha, "EditEspecie", "Espécie");
    // The text goes unchanged into the generator's statements, where it is compared for equality
    // with opnf.opnfesp.
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    // The positions are what TGeradorSintegra::Direcoes tests: 0 entries, 1 exits, 2 both. Both is
    // the default.
    ComboDirecao = Itens(new TComboBox(g), {"Entrada", "Saída", "Entrada / Saída"}, 2);
    ComboDirecao->SetName(QStringLiteral("ComboDirecao"));
    ComboDirecao->setMinimumContentsLength(14);
    grade->addWidget(ComboDirecao, linha++, 2);
    CheckEnviarInventario = new TCheckBox(QStringLiteral("Enviar Inventário"), g);
    CheckEnviarInventario->SetName(QStringLiteral("CheckEnviarInventario"));
    grade->addWidget(CheckEnviarInventario, linha++, 1);
    DtInventario =
        ControleRotulado<TDateTimePicker>(g, grade, linha++, "DtInventario", "Data do Inventário");
    // Position and printed code part ways at the end: the first three items are codes 1 to 3, but
    // position 3 is code 5. GeraRegistro10 makes that translation and GeraArquivo recognises the
    // last item by position 3, so an item inserted in between would change both.
    ComboFinalidade = Itens(
        ControleRotulado<TComboBox>(g, grade, linha++, "ComboFinalidade", "Finalidade do Arquivo"),
        {"1-Normal",
         "2-Retificação total de arquivo: substituição total de informações prestadas pelo "
         "contribuinte referentes a este período",
         "3-Retificação aditiva de arquivo: acréscimo de informação não incluída em arquivos já "
         "apresentados",
         "5-Desfazimento: arquivo de informação referente a operações/prestações não efetivadas ."},
        0);
    EditCodModeloNF = ControleRotulado<TEdit>(g, grade, linha++, "EditCodModeloNF",
                                              "Código do Modelo da Nota Fiscal");
    // The generator needs a number here: "01" is read as 1, and text that is no number ends the
    // run with an error.
    EditCodModeloNF->SetText(QStringLiteral("01"));
    EditCodModeloNFDev = ControleRotulado<TEdit>(g, grade, linha++, "EditCodModeloNFDev",
                                                 "Código do Modelo da Nota Fiscal de Devolução");
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    EditLocal = ControleRotulado<TEdit>(g, grade, linha, "EditLocal", "Local do Arquivo");
    // The path is chosen through bbLocal rather than typed, hence no editing and no stop in the
    // tab order.
    EditLocal->SetReadOnly(true);
    EditLocal->SetTabStop(false);
    bbLocal = CriaBotaoPasta(g);
    bbLocal->OnClick = {this, &TFormSintegra::bbLocalClick};
    bbLocal->setFixedWidth(32);
    grade->addWidget(bbLocal, linha++, 2, Qt::AlignLeft);
    // Starts without a choice (-1). Record 10 writes the position plus one, so the order has to
    // follow the digits at the head of the items.
    ComboConvenio =
        Itens(ControleRotulado<TComboBox>(g, grade, linha++, "ComboConvenio", "Código do Convênio"),
              {"1-Convênio ICMS 31/99", "2-Convênio ICMS xx/02", "3-Convênio ICMS xx/04"}, -1);
    // The position decides which notes are declared (OperacaoAtendeNatureza): 0 other states with
    // a tax substitution value, 1 other states, and everything otherwise, which includes the
    // initial -1.
    ComboNatureza = Itens(
        ControleRotulado<TComboBox>(g, grade, linha++, "ComboNatureza",
                                    "Código da identificação da natureza das operações informadas"),
        {"1-Interestaduais somente operações sujeitas ao regime de Substituição Tributária",
         "2-Interestaduais - operações com ou sem Substituição Tributária ",
         "3-Totalidade das operações do informante"},
        -1);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ComboMes, EditAno, DtInicio, DtFim, EditEspecie, ComboDirecao, CheckEnviarInventario,
             DtInventario, ComboFinalidade, EditCodModeloNF, EditCodModeloNFDev, ComboConvenio,
             ComboNatureza})
        TCompCtrl::Cria(w);

    auto *inventario = new QVBoxLayout(TabInventario);
    GroupBoxInventario = new TGroupBox(QStringLiteral("Produtos do inventário"), TabInventario);
    GroupBoxInventario->setObjectName(QStringLiteral("GroupBoxInventario"));
    inventario->addWidget(GroupBoxInventario, 1);
    auto *gi = new QVBoxLayout(GroupBoxInventario);
    DBGridInventario = new TDBGrid(GroupBoxInventario);
    DBGridInventario->SetName(QStringLiteral("DBGridInventario"));
    DBGridInventario->SetDataSource(DsInventario);
    // Grid order, independent of the dataset's. The state and the CNPJ are fields of the dataset
    // without a column here. The read-only flags repeat those of the fields, with VL_ITEM added
    // because it is calculated.
    for (const auto &[campo, largura, somenteLeitura] :
         std::initializer_list<std::tuple<const char *, int, bool>>{{"procod", 60, true},
                                                                    {"proref", 80, false},
                                                                    {"prodes", 240, true},
                                                                    {"uvedes", 90, false},
                                                                    {"uveun", 40, true},
                                                                    {"vl_unit", 80, false},
                                                                    {"qtde", 70, false},
                                                                    {"VL_ITEM", 90, true}}) {
        TColumn *c = DBGridInventario->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        // The title comes from the field's label, so a text changed in MontaInventario changes
        // here as well.
        c->Title().SetCaption(QueryInventario->FieldByName(c->FieldName()).DisplayLabel());
        c->SetWidth(largura);
        c->SetReadOnly(somenteLeitura);
    }
    gi->addWidget(DBGridInventario, 1);
    auto *rodape = new QHBoxLayout;
    gi->addLayout(rodape);
    // Adds a caption and its value label to the footer and returns the value label, which is the
    // part the code updates later.
    const auto valor = [&](const char *rotulo, const char *nome) {
        rodape->addWidget(new TLabel(QString::fromUtf8(rotulo), GroupBoxInventario));
        auto *l = new TLabel(GroupBoxInventario);
        l->SetName(QLatin1String(nome));
        l->setMinimumWidth(90);
        rodape->addWidget(l);
        return l;
    };
    LabelQtdeProdutos = valor("Qtde. Produtos:", "LabelQtdeProdutos");
    rodape->addStretch(1);
    LabelValorTotal = valor("Valor Total:", "LabelValorTotal");
    // Right alignment keeps the cents in place while the total grows and shrinks with the edits.
    LabelValorTotal->SetAlignment(taRightJustify);
}

// Loads in layers: today's date as default, then the stored settings over it, then what depends on
// them (inventory date, visible controls). The form ends in the not ready state, on the filter
// page.
void TFormSintegra::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Same clock that Gera uses to decide whether a month is over, so both agree even where the
    // workstation's date is wrong.
    const QDate hoje = DataHoraServidor().date();
    DtInicio->SetDateTime(QDateTime(hoje, QTime(0, 0)));
    DtFim->SetDateTime(QDateTime(hoje, QTime(0, 0)));
    // A setting never stored keeps its control's default.
    const std::optional<Variant> conf = RetornaLinhaSQL(
        QStringLiteral("select confAnoSintegra,confConvSintegra,confDirSintegra,"
                       "confEspSintegra,confFinSintegra,confMesSintegra,confModNFdevSintegra,"
                       "confModNFSintegra,confNatSintegra,confdtisintegra,confdtfsintegra,"
                       "confsintegraparcial from conf where confempparcod=:0"),
        Variant(Sessao.CodigoEmpresa));
    // Without a conf row every position reads as null, so the readers below need a single test for
    // both "no row" and "no value". The positions follow the select list, 0 to 11; a column added
    // in the middle shifts the numbers used below.
    const auto coluna = [&conf](int i) { return conf ? (*conf)[i] : Variant::Null(); };
    const auto texto = [&](int i, TEdit *edit) {
        if (!coluna(i).IsNull())
            edit->SetText(coluna(i).AsString());
    };
    const auto item = [&](int i, TComboBox *combo) {
        if (!coluna(i).IsNull()) {
            // A stored position outside the list becomes "no choice". With the four items of
            // ComboFinalidade, 0 to 3 are accepted and a stored 4 gives -1.
            const int indice = coluna(i).AsInteger();
            combo->SetItemIndex(indice >= 0 && indice < combo->count() ? indice : -1);
        }
    };
    const auto data = [&](int i, TDateTimePicker *picker) {
        if (!coluna(i).IsNull())
            picker->SetDateTime(coluna(i).AsDateTime());
    };
    if (!coluna(0).IsNull())
        EditAno->SetText(QString::number(coluna(0).AsInteger()));
    item(1, ComboConvenio);
    texto(2, EditLocal);
    texto(3, EditEspecie);
    item(4, ComboFinalidade);
    item(5, ComboMes);
    texto(6, EditCodModeloNFDev);
    texto(7, EditCodModeloNF);
    item(8, ComboNatureza);
    data(9, DtInicio);
    data(10, DtFim);
    // Exactly "S" turns the free period on; null or another text means month by month.
    periodoLivre_ = !coluna(11).IsNull() && coluna(11).AsString() == QLatin1String("S");

    // Proposes the last day of the year before the start date: a start on 15/03/2024 gives
    // 31/12/2023. It has to follow the loading of DtInicio, or today's year would be used instead
    // of the stored one.
    DtInventario->SetDate(QDate(DtInicio->Date().year() - 1, 12, 31));
    // The two loops use opposite conditions, so the user sees either the date range or the month
    // and year, matching the branch Periodo will take.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelInicio, DtInicio, LabelFim, DtFim})
        w->setVisible(periodoLivre_);
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelMes, ComboMes, LabelAno, EditAno, UpDownAno})
        w->setVisible(!periodoLivre_);
    PageControl1->SetActivePage(TabFiltros);
    HabilitaGeracao(false);
}

// The global is cleared only if it still points at this instance, so destroying one window does
// not lose a reference to another.
void TFormSintegra::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    if (FormSintegra == this)
        FormSintegra = nullptr;
}

// Esc reads the state from tbGerar: when not ready it closes the window; when ready it asks first,
// and Yes just unlocks the options, leaving the window open. The key is set to zero in both
// branches so that it is not handled a second time.
void TFormSintegra::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!tbGerar->Enabled())
            Close();
        else if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                                MENS_CONFIRMACAO) == mrYes)
            HabilitaGeracao(false);
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
    }
}

// Steps the year and keeps it between the limits: 9999 plus 1 stays 9999, and 1900 minus 1 stays
// 1900. Text that is no number becomes 1900 whichever arrow was pressed.
void TFormSintegra::PassoAno(int passo)
{
    bool numero = false;
    const int ano = EditAno->Text().trimmed().toInt(&numero);
    EditAno->SetText(
        QString::number(numero ? qBound(AnoMinimo, ano + passo, AnoMaximo) : AnoMinimo));
}

void TFormSintegra::bbLocalClick(QObject *)
{
    SelecionaDiretorio(EditLocal);
}

// Single switch between the two states; tbGerar gets the opposite of the controls in the list. The
// inventory box and its date are locked while ready because Novo has already read rows for them,
// and changing them would part the options from the grid. With tbSair locked as well, leaving goes
// through the question asked by Esc. Month, year and the other combos stay editable, as Gera reads
// them at the moment of the run.
void TFormSintegra::HabilitaGeracao(bool pronto)
{
    tbGerar->SetEnabled(pronto);
    for (QWidget *w :
         std::initializer_list<QWidget *>{tbNovo, tbSair, DtInicio, DtFim, CheckEnviarInventario,
                                          DtInventario, ComboFinalidade, bbLocal})
        w->setEnabled(!pronto);
    // EditLocal is read-only in both states, so its colour is what shows whether the folder can be
    // chosen.
    EditLocal->SetColor(pronto ? clBtnFace : clInfoBk);
}

// Moves to the ready state, loading the inventory first when it is to be sent. The closing is
// looked up, its rows are opened in the grid, and the footer is computed by the database from the
// same statement.
void TFormSintegra::tbNovoClick(QObject *)
{
    // Reset first, so a Novo without inventory does not pass on the closing found by an earlier
    // one.
    fechamento_ = 0;
    if (CheckEnviarInventario->Checked()) {
        // The lookup below uses a half-open range, from the chosen day up to but not including the
        // next, so a closing stamped at whatever hour of the day is found. For 31/12/2023 the
        // range ends before 01/01/2024 00:00.
        const Variant empresa(Sessao.CodigoEmpresa);
        // The newest closing of the inventory day that has lines.
        fechamento_ =
            RetornaValorSQL(QStringLiteral("select estfechcod from estfech join estfechi on "
                                           "estfechiestfechcod = estfechcod where "
                                           "estfechempparcod = :0 and estfechdt >= :1 and "
                                           "estfechdt < :2 order by estfechcod desc limit 1"),
                            VarArrayOf({empresa, Variant(DtInventario->Date()),
                                        Variant(DtInventario->Date().addDays(1))}))
                .AsInteger();
        // Closed before the parameters change, so that AbreTabela runs the statement again for
        // this company and closing.
        QueryInventario->Close();
        QueryInventario->Params().Items(0).SetValue(empresa);
        QueryInventario->Params().Items(1).SetValue(Variant(fechamento_));
        AbreTabela(*QueryInventario);
        // The sum of no rows is NULL: an empty total.
        const Variant rodape = *RetornaLinhaSQL(
            QStringLiteral("select count(procod) as qtdePro, sum(round(qtde * VL_UNIT,2)) as "
                           "vlTotal from (") +
                QueryInventario->SQL().Text() + QStringLiteral(") as tab"),
            VarArrayOf({empresa, Variant(fechamento_)}));
        // Count and total come from the grid's own statement wrapped as a subquery, so they cover
        // the same rows. Rows are rounded to cents before being added: two rows of 0.4 at 0.16 are
        // 0.064 each, count as 0.06, and total 0.12.
        LabelQtdeProdutos->SetCaption(FormatFloat(QStringLiteral("#0"), rodape[0].AsFloat()));
        LabelValorTotal->SetCaption(
            VarIsNullOrEmpty(rodape[1])
                ? QString()
                : FormatFloat(QStringLiteral("#,##0.00"), rodape[1].AsFloat()));
    }
    // Last step on purpose: an exception in the reads above leaves the form not ready, with Gerar
    // still disabled.
    HabilitaGeracao(true);
}

// Fills `inicio` and `fim` and returns true, or warns and returns false without touching them. A
// free period is taken from the pickers as it stands; a month is expanded to its first and last
// instants.
bool TFormSintegra::Periodo(QDateTime &inicio, QDateTime &fim) const
{
    if (periodoLivre_) {
        inicio = DtInicio->DateTime();
        fim = DtFim->DateTime();
        return true;
    }
    bool numero = false;
    const int ano = EditAno->Text().trimmed().toInt(&numero);
    // Needed because the year box accepts typing, which bypasses the limits that PassoAno applies.
    if (!numero || ano < AnoMinimo || ano > AnoMaximo) {
        MostraMensagem(QStringLiteral("O ano \"%1\" não é válido.").arg(EditAno->Text()),
                       MENS_ADVERTENCIA);
        return false;
    }
    const QDate primeiro(ano, ComboMes->ItemIndex() + 1, 1);
    inicio = QDateTime(primeiro, QTime(0, 0));
    // Stepping to the next month and back one day finds the last day whatever the month's length:
    // 01/02/2024 goes to 01/03 and back to 29/02. The end runs to the last millisecond because the
    // note statements use an inclusive "between", and a note dated that evening belongs to the
    // month.
    fim = QDateTime(primeiro.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
    return true;
}

// Checks in order the period, the month's end and the folder; a failure there returns false and
// leaves the form ready, so the user can correct the option and press Gerar again. Once the
// generator has run, the form goes back to not ready whatever the result.
bool TFormSintegra::Gera()
{
    QDateTime inicio;
    QDateTime fim;
    if (!Periodo(inicio, fim))
        return false;
    // The last day must already be past: January is refused on 31/01 and accepted from 01/02. A
    // free period is exempt.
    if (!periodoLivre_ && fim.date() >= DataHoraServidor().date()) {
        MostraMensagem(QStringLiteral("O arquivo somente pode ser gerado para um mês finalizado."),
                       MENS_ADVERTENCIA);
        return false;
    }
    if (!ConfirmaPastaArquivo(EditLocal->Text()))
        return false;
    TGeradorSintegra gerador;
    // The combos go over as positions, not as the codes printed in their items; the generator does
    // the translation.
    TOpcoesSintegra &o = gerador.Opcoes;
    o.Finalidade = ComboFinalidade->ItemIndex();
    o.Convenio = ComboConvenio->ItemIndex();
    o.Natureza = ComboNatureza->ItemIndex();
    o.Direcao = ComboDirecao->ItemIndex();
    o.Especie = EditEspecie->Text();
    o.Modelo = EditCodModeloNF->Text();
    o.Pasta = EditLocal->Text();
    o.EnviarInventario = CheckEnviarInventario->Checked();
    o.DataInventario = DtInventario->Date();
    o.FechamentoInventario = fechamento_;
    // The dataset itself is lent, not copied, so the adjustments made in the grid go with it. The
    // form keeps ownership; a null tells the generator that no dataset is open.
    o.Inventario = QueryInventario->Active() ? QueryInventario : nullptr;
    // Run by the generator once the file has been closed. Capturing `this` is sound because the
    // generator is a local of this method and ends before the form does.
    gerador.GravaConfiguracoes = [this] { GravaConfiguracoes(); };
    // tbNovo is already disabled in the ready state, so with this neither button can start
    // something new while the file is being written.
    tbGerar->SetEnabled(false);
    const bool gerado = gerador.GeraArquivoSintegra(inicio, fim);
    // Reached after a failure too, because GeraArquivoSintegra turns standard exceptions into a
    // message and a false result.
    HabilitaGeracao(false);
    return gerado;
}

void TFormSintegra::tbGerarClick(QObject *)
{
    Gera();
}

// Writes back what FormCreate reads, except confsintegraparcial, which this form reads without
// changing. It is an update: a company without a conf row stores nothing.
void TFormSintegra::GravaConfiguracoes()
{
    bool numero = false;
    // In the free period mode Periodo does not check the year, so the box may hold text that is no
    // number; 0 is stored then.
    const int ano = EditAno->Text().trimmed().toInt(&numero);
    ExecutaSQL(QStringLiteral("update conf set confAnoSintegra=:0,confConvSintegra=:1,"
                              "confDirSintegra=:2,confEspSintegra=:3,confFinSintegra=:4,"
                              "confMesSintegra=:5,confModNFdevSintegra=:6,confModNFSintegra=:7,"
                              "confNatSintegra=:8,confdtisintegra=:9,confdtfsintegra=:10 where "
                              "confempparcod=:11"),
               VarArrayOf({Variant(numero ? ano : 0), Variant(ComboConvenio->ItemIndex()),
                           Variant(EditLocal->Text()), Variant(EditEspecie->Text()),
                           Variant(ComboFinalidade->ItemIndex()), Variant(ComboMes->ItemIndex()),
                           Variant(EditCodModeloNFDev->Text()), Variant(EditCodModeloNF->Text()),
                           Variant(ComboNatureza->ItemIndex()), Variant(DtInicio->DateTime()),
                           Variant(DtFim->DateTime()), Variant(Sessao.CodigoEmpresa)}));
}
