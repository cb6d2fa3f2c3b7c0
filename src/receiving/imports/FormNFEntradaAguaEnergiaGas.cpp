/*
 * Builds and drives an entry screen for water, electricity and gas bills: a header page bound to
 * QServ, and an item page whose plain edits are copied by hand to and from QServI. The data module
 * has to exist before any control is bound, so MontaTela obtains it first; lookups are attached
 * later, in FormCreate. The due date, observation and four lists are not bound: a record change
 * refills them, and tbGravarClick copies them back before GravaContaServico runs. A line reaches
 * QServI through IncluiItem, which then has the header total recomputed. Nearly all button actions
 * run inside MostrandoFalha, so a thrown exception both ends the action and becomes the message.
 */
#include "receiving/imports/FormNFEntradaAguaEnergiaGas.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/DMServ.h"
#include "registrations/FormCli.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

// Being a QPointer, it turns null by itself once the form object is gone; the destructor resets it
// a little earlier.
QPointer<TFormNFEntradaAguaEnergiaGas> FormNFEntradaAguaEnergiaGas;

// Named (not anonymous): the folder is built as one unit.
namespace conta_servico_tela {

// The blank first entry makes index 0 mean "nothing chosen". The two characters before the dash
// are what is saved and compared, "06" for the first model, so changing a prefix changes stored
// data and the tests on "06", "28" and "29".
const QStringList Modelos = {QString(), QStringLiteral("06 - ENERGIA ELÉTRICA"),
                             QStringLiteral("28 - GÁS"), QStringLiteral("29 - ÁGUA"),
                             QStringLiteral("99 - OUTROS")};
// Here the code is a single digit, so it is read with length 1 and saved as an integer, unlike the
// two-character lists.
const QStringList TiposLigacao = {QString(), QStringLiteral("1 - Monofásico"),
                                  QStringLiteral("2 - Bifásico"), QStringLiteral("3 - Trifásico")};
// These codes are saved as text, which keeps the leading zero: choosing the first group stores
// "01".
const QStringList GruposTensao = {
    QString(),
    QStringLiteral("01 - A1 - Alta Tensão (230kV ou mais)"),
    QStringLiteral("02 - A2 - Alta Tensão (88 a 138kV)"),
    QStringLiteral("03 - A3 - Alta Tensão (69kV)"),
    QStringLiteral("04 - A3a - Alta Tensão (30kV a 44kV)"),
    QStringLiteral("05 - A4 - Alta Tensão (2,3kV a 25kV)"),
    QStringLiteral("06 - AS - Alta Tensão Subterrâneo 06"),
    QStringLiteral("07 - B1 - Residencial 07"),
    QStringLiteral("08 - B1 - Residencial Baixa Renda 08"),
    QStringLiteral("09 - B2 - Rural 09"),
    QStringLiteral("10 - B2 - Cooperativa de Eletrificação Rural"),
    QStringLiteral("11 - B2 - Serviço Público de Irrigação"),
    QStringLiteral("12 - B3 - Demais Classes"),
    QStringLiteral("13 - B4a - Iluminação Pública - rede de distribuição"),
    QStringLiteral("14 - B4b - Iluminação Pública - bulbo de lâmpada")};
// Models 06 and 28 share this list, so a change to it affects both.
const QStringList ConsumoEnergiaGas = {QString(),
                                       QStringLiteral("01 - Comercial"),
                                       QStringLiteral("02 - Consumo Próprio"),
                                       QStringLiteral("03 - Iluminação Pública"),
                                       QStringLiteral("04 - Industrial"),
                                       QStringLiteral("05 - Poder Público"),
                                       QStringLiteral("06 - Residencial"),
                                       QStringLiteral("07 - Rural"),
                                       QStringLiteral("08 -Serviço Público.")};

// Builds the water classes from a table that holds just the part of the text that varies. Codes 27
// and 99 do not fit the common sentence and get their whole text in the loop.
QStringList ConsumoAgua()
{
    struct TClasse
    {
        // Texto is null for the codes whose text is set in the loop. A further null row without
        // its own branch would show the common sentence cut off after "documentos de".
        const char *Codigo, *Texto;
    };
    static const TClasse classes[] = {
        {"00", "consumo residencial até R$ 50,00"},
        {"01", "consumo residencial de R$ 50,01 a R$ 100,00"},
        {"02", "consumo residencial de R$ 100,01 a R$ 200,00"},
        {"03", "consumo residencial de R$ 200,01 a R$ 300,00"},
        {"04", "consumo residencial de R$ 300,01 a R$ 400,00"},
        {"05", "consumo residencial de R$ 400,01 a R$ 500,00"},
        {"06", "consumo residencial de R$ 500,01 a R$ 1000,00"},
        {"07", "consumo residencial acima de R$ 1.000,01"},
        {"20", "consumo comercial/industrial até R$ 50,00"},
        {"21", "consumo comercial/industrial de R$ 50,01 a R$ 100,00"},
        {"22", "consumo comercial/industrial de R$ 100,01 a R$ 200,00"},
        {"23", "consumo comercial/industrial de R$ 200,01 a R$ 300,00"},
        {"24", "consumo comercial/industrial de R$ 300,01 a R$ 400,00"},
        {"25", "consumo comercial/industrial de R$ 400,01 a R$ 500,00"},
        {"26", "consumo comercial/industrial de R$ 500,01 a R$ 1.000,00"},
        {"27", nullptr},
        {"80", "consumo de órgão público"},
        {"90", "outros tipos de consumo até R$ 50,00"},
        {"91", "outros tipos de consumo de R$ 50,01 a R$ 100,00"},
        {"92", "outros tipos de consumo de R$ 100,01 a R$ 200,00"},
        {"93", "outros tipos de consumo de R$ 200,01 a R$ 300,00"},
        {"94", "outros tipos de consumo de R$ 300,01 a R$ 400,00"},
        {"95", "outros tipos de consumo de R$ 400,01 a R$ 500,00"},
        {"96", "outros tipos de consumo de R$ 500,01 a R$ 1.000,00"},
        {"97", "outros tipos de consumo acima de R$ 1.000,01"},
        {"99", nullptr}};
    // The blank entry goes first here too, since SelecionaCodigo and PreencheLista fall back to
    // index 0.
    QStringList itens = {QString()};
    for (const TClasse &c : classes) {
        QString texto;
        if (QLatin1String(c.Codigo) == QLatin1String("27"))
            texto = QStringLiteral("01 registro por documento fiscal de consumo "
                                   "comercial/industrial acima de R$ 1.000,01");
        else if (QLatin1String(c.Codigo) == QLatin1String("99"))
            texto = QStringLiteral("01 registro por documento fiscal emitido");
        else
            texto = QStringLiteral("01 registro consolidando os documentos de ") +
                    QString::fromUtf8(c.Texto);
        // Code "00" becomes "00 - 01 registro consolidando os documentos de consumo residencial
        // até R$ 50,00". The "01" after the dash belongs to the description; CodigoLista with
        // length 2 still returns "00".
        itens << QString::fromLatin1(c.Codigo) + QStringLiteral(" - ") + texto;
    }
    return itens;
}

// The code a list stores: its text's first characters, trimmed.
QString CodigoLista(const TComboBox *lista, int tamanho)
{
    // "06 - ENERGIA ELÉTRICA" with length 2 gives "06", and "1 - Monofásico" with length 1 gives
    // "1". The blank entry gives an empty string, which callers treat as no choice.
    return lista->Text().left(tamanho).trimmed();
}

// Selects the entry for a stored code. An empty code, or one not found in the list, selects the
// blank entry, so the choice of the previous record cannot linger.
void SelecionaCodigo(TComboBox *lista, const QString &codigo)
{
    if (codigo.trimmed().isEmpty()) {
        lista->SetItemIndex(0);
        return;
    }
    const int i = LocalizaCodigoCombo(lista, codigo.trimmed());
    lista->SetItemIndex(i < 0 ? 0 : i);
}

// Refilling drops the earlier choice and leaves index 0 selected, so a saved code has to be
// selected after this call, not before it.
void PreencheLista(TComboBox *lista, const QStringList &itens)
{
    lista->Items().Clear();
    for (const QString &i : itens)
        lista->Items().Add(i);
    lista->SetItemIndex(0);
}

// A number of the line edits: ',' the decimal separator, '.' ignored; anything unreadable 0.
double ValorLinha(const TEdit *edit)
{
    // "1.234,56" loses its dot and is read as 1234.56. For the same reason a dot typed as a
    // decimal mark does not count: "12.5" is read as 125.
    double v = 0;
    return TryStrToFloat(edit->Text().trimmed().remove(QLatin1Char('.')), v) ? v : 0;
}

// In the format, ',' and '.' stand for the thousands and decimal separators. The result has two
// decimals and grouping, a form ValorLinha can read back: 1234.5 shows as "1.234,50".
QString FormataLinha(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

// Joins a code edit, its search button and its description edits by object name. FormCreate
// resolves the names with findChild, so they must match the names given in MontaCabecalho and
// MontaItens.
struct TLookupConta
{
    const char *Editor, *Botao;
    // For the service, the order follows the columns of its single-code query: proservdes goes
    // with EditProServDes and proservvl with EditVlVenda. The list is empty where the screen shows
    // no description.
    std::initializer_list<const char *> Descricoes;
};
const TLookupConta LookupsConta[] = {
    {"DBEdit4", "bbCli", {"EditCliDes", "EditFantDes"}},
    {"DBEdit8", "bbOPNF", {"EditOPNFDes"}},
    {"DBEditTC", "bbTC", {"EditTCDes"}},
    {"EditProServCod", "bbProServ", {"EditProServDes", "EditVlVenda"}},
    {"EditCFOP", "bbCFOP", {}},
    {"EditCST", "bbCST", {}},
    {"EditCSTPisCofins", "bbCSTPisCofins", {}},
};

} // namespace conta_servico_tela

using namespace conta_servico_tela;

// The order matters: MontaCadastro comes before the toolbar handlers are assigned, and MontaTela
// before the EstadoCRUD1 callbacks, because those callbacks use the edits and lists that MontaTela
// creates.
TFormNFEntradaAguaEnergiaGas::TFormNFEntradaAguaEnergiaGas(QWidget *parent)
    : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormNFEntradaAguaEnergiaGas"));
    SetCaption(QStringLiteral("Entrada de Água/Energia Elétrica/Gás"));
    // FormKeyPress depends on this: the form has to see Enter ahead of the focused control.
    SetKeyPreview(true);
    resize(960, 640);
    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("ENTRADA DE ÁGUA/ENERGIA ELÉTRICA/GÁS");
    c.Botoes = bcNovo | bcGravar | bcExcluir | bcBuscar | bcSair;
    c.PainelCodigo = pcNenhum;
    MontaCadastro(*this, c);
    tbNovo->OnClick = {this, &TFormNFEntradaAguaEnergiaGas::tbNovoClick};
    tbGravar->OnClick = {this, &TFormNFEntradaAguaEnergiaGas::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormNFEntradaAguaEnergiaGas::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormNFEntradaAguaEnergiaGas::tbBuscarClick};
    MontaTela();
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
}

TFormNFEntradaAguaEnergiaGas::~TFormNFEntradaAguaEnergiaGas()
{
    // The global is cleared only when it points to this instance, so destroying one form does not
    // unregister another.
    if (FormNFEntradaAguaEnergiaGas == this)
        FormNFEntradaAguaEnergiaGas = nullptr;
}

// Creates the data module on the first call and returns the same source afterwards, so it does not
// matter who asks first.
TDataSource *TFormNFEntradaAguaEnergiaGas::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMServ(this);
    return dm_->DsServ;
}

// Needs dm_ to exist already, and reads or writes the current record of QServ. Although the method
// is const, the returned field can be changed, and the save code relies on that.
TField &TFormNFEntradaAguaEnergiaGas::Campo(const char *nome) const
{
    return dm_->QServ->FieldByName(QString::fromLatin1(nome));
}

void TFormNFEntradaAguaEnergiaGas::MontaTela()
{
    // Called for its side effect: the code below and both page builders use dm_ without testing
    // it.
    ObtemDataSource();
    auto *raiz = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    TabSheet1 = entrada::NovaPagina(PageControl1, "TabSheet1", "Cabeçalho");
    TabSheet2 = entrada::NovaPagina(PageControl1, "TabSheet2", "Itens");
    MontaCabecalho(TabSheet1);
    MontaItens(TabSheet2);
    auto *rodape = new QHBoxLayout;
    auto *rotulo = new TLabel(Cliente());
    rotulo->SetCaption(QStringLiteral("Valor Total :"));
    // The total sits below the page control, so it stays in sight on both pages. It is read-only
    // because AtualizaTotal derives it from the lines.
    DBEditTotal = NovoDBEdit(Cliente(), "DBEditTotal", dm_->DsServ, "servvltotal", 0, 120, false);
    DBEditTotal->SetReadOnly(true);
    rodape->addStretch(1);
    rodape->addWidget(rotulo);
    rodape->addWidget(DBEditTotal);
    raiz->addLayout(rodape);
}

// Creates the controls first and places them afterwards. Qt's default tab order follows
// construction order, so moving a creation line can change how the user tabs through the header
// even when the grid cells stay the same.
void TFormNFEntradaAguaEnergiaGas::MontaCabecalho(QWidget *p)
{
    auto *g = new QGridLayout(p);
    TDataSource *f = dm_->DsServ;
    const auto rotulo = [p](const char *texto) {
        auto *l = new TLabel(p);
        l->SetCaption(Txt(texto));
        return l;
    };
    DBEdit4 = NovoDBEdit(p, "DBEdit4", f, "servcliparcod", 0, 70, false);
    bbCli = NovoBotaoLista(p, "bbCli", QStringLiteral("Listagem de Fornecedores"));
    EditCliDes = NovaDescricao(p, "EditCliDes");
    EditFantDes = NovaDescricao(p, "EditFantDes");
    sbCli = new TSpeedButton(p);
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->SetCaption(QStringLiteral("+"));
    sbCli->OnClick = {this, &TFormNFEntradaAguaEnergiaGas::sbCliClick};
    DBEdit8 = NovoDBEdit(p, "DBEdit8", f, "servopnfcod", 0, 70, false);
    bbOPNF = NovoBotaoLista(p, "bbOPNF", QStringLiteral("Listagem de Operações"));
    EditOPNFDes = NovaDescricao(p, "EditOPNFDes");
    DBEdit3 = NovoDBEdit(p, "DBEdit3", f, "servnfnum", 8, 90);
    DBEdit1 = NovoDBEdit(p, "DBEdit1", f, "servnfserie", 2, 40);
    DBEdit5 = NovoDBEdit(p, "DBEdit5", f, "servnfsubserie", 10, 90);
    DBEdit6 = NovoDBEdit(p, "DBEdit6", f, "servdtemi", 10, 90);
    DBEdit2 = NovoDBEdit(p, "DBEdit2", f, "servdtentsai", 10, 90);
    for (TDBEdit *data : {DBEdit6, DBEdit2})
        data->SetEditMask(QStringLiteral("99/99/9999"));
    DBEditTC = NovoDBEdit(p, "DBEditTC", f, "servtccod", 0, 70, false);
    bbTC = NovoBotaoLista(p, "bbTC", QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTCDes = NovaDescricao(p, "EditTCDes");
    DTPVenc = new TDateTimePicker(p);
    DTPVenc->SetName(QStringLiteral("DTPVenc"));
    DTPVenc->SetFormat(QStringLiteral("dd/MM/yyyy"));
    const auto lista = [p](const char *nome, const QStringList &itens) {
        auto *c = new TComboBox(p);
        c->SetName(QString::fromLatin1(nome));
        PreencheLista(c, itens);
        return c;
    };
    cbServModelo = lista("cbServModelo", Modelos);
    // Starts with just the blank entry because the classes depend on the model; cbServModeloChange
    // fills it.
    cbCodConsumo = lista("cbCodConsumo", {QString()});
    cbTipoLigacao = lista("cbTipoLigacao", TiposLigacao);
    cbGrupoTensao = lista("cbGrupoTensao", GruposTensao);
    // Connected after the four lists exist, so filling them during construction cannot call a
    // handler that uses lists not yet created.
    cbServModelo->OnChange = {this, &TFormNFEntradaAguaEnergiaGas::cbServModeloChange};
    auto *grupoObs = new TGroupBox(p);
    grupoObs->SetName(QStringLiteral("GroupBoxObs"));
    grupoObs->setTitle(QStringLiteral("Observação"));
    auto *obs = new QVBoxLayout(grupoObs);
    MemoObsServ = new TMemo(grupoObs);
    MemoObsServ->SetName(QStringLiteral("MemoObsServ"));
    obs->addWidget(MemoObsServ);

    g->addWidget(rotulo("Fornecedor"), 0, 0);
    g->addLayout(LinhaControles({DBEdit4, bbCli, EditCliDes, EditFantDes, sbCli}), 1, 0, 1, 4);
    g->addWidget(rotulo("Operação"), 2, 0);
    g->addLayout(LinhaControles({DBEdit8, bbOPNF, EditOPNFDes}), 3, 0, 1, 4);
    // Each control under its caption.
    const auto campo = [g, &rotulo](const char *titulo, QWidget *controle, int linha, int coluna) {
        // Each call takes two grid rows: "Numero" at row 4 puts its edit on row 5, so the next
        // group starts at 6. Keep this step of two when adding fields, or controls will share a
        // cell.
        g->addWidget(rotulo(titulo), linha, coluna);
        g->addWidget(controle, linha + 1, coluna);
    };
    campo("Numero", DBEdit3, 4, 0);
    campo("Serie", DBEdit1, 4, 1);
    campo("Sub-Série", DBEdit5, 4, 2);
    campo("Emissão", DBEdit6, 6, 0);
    campo("Entrada", DBEdit2, 6, 1);
    campo("Vencimento", DTPVenc, 6, 2);
    g->addWidget(rotulo("Cobrança"), 8, 0);
    g->addLayout(LinhaControles({DBEditTC, bbTC, EditTCDes}), 9, 0, 1, 4);
    campo("Modelo", cbServModelo, 10, 0);
    campo("Classe de Consumo", cbCodConsumo, 10, 1);
    campo("Tipo de Ligação", cbTipoLigacao, 12, 0);
    campo("Grupo de Tensão", cbGrupoTensao, 12, 1);
    g->addWidget(grupoObs, 14, 0, 1, 4);
    // Gives the spare height to the observation box instead of spreading it between the rows.
    g->setRowStretch(14, 1);
}

void TFormNFEntradaAguaEnergiaGas::MontaItens(QWidget *pagina)
{
    auto *pag = new QVBoxLayout(pagina);
    // The line's editors in one group, which clears them when the focus leaves it.
    PanelItem = new TPanel(pagina);
    PanelItem->SetName(QStringLiteral("PanelItem"));
    PanelItem->SetCaption(QString());
    // Whatever was typed but not yet included is dropped once focus leaves the group, for instance
    // to the grid. A control that belongs to line entry therefore has to be a child of PanelItem.
    PanelItem->OnExit = {this, [this](QObject *) { LimpaItem(); }};
    pag->addWidget(PanelItem);
    QWidget *p = PanelItem;
    auto *raiz = new QVBoxLayout(p);
    auto *linha = new QGridLayout;
    raiz->addLayout(linha);
    const auto edit = [p](const char *nome, int largura) {
        auto *e = new TEdit(p);
        e->SetName(QString::fromLatin1(nome));
        // A width of 0 means no limit, used for the observation so it can fill its row.
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    const auto rotulo = [p](const char *texto) {
        auto *l = new TLabel(p);
        l->SetCaption(Txt(texto));
        return l;
    };
    EditProServCod = edit("EditProServCod", 70);
    bbProServ = NovoBotaoLista(p, "bbProServ", QStringLiteral("Listagem de Serviços"));
    EditProServDes = NovaDescricao(p, "EditProServDes");
    EditVlVenda = edit("EditVlVenda", 100);
    EditServIObs = edit("EditServIObs", 0);
    EditServIObs->setMaxLength(254);
    EditCFOP = edit("EditCFOP", 60);
    bbCFOP = NovoBotaoLista(p, "bbCFOP", QStringLiteral("Listagem de CFOP"));
    EditCST = edit("EditCST", 50);
    EditCST->setMaxLength(3);
    bbCST = NovoBotaoLista(p, "bbCST", QStringLiteral("Listagem de CST"));
    EditCSTPisCofins = edit("EditCSTPisCofins", 50);
    EditCSTPisCofins->setMaxLength(3);
    bbCSTPisCofins =
        NovoBotaoLista(p, "bbCSTPisCofins", QStringLiteral("Listagem de CST Pis/Cofins"));
    linha->addWidget(rotulo("Serviço"), 0, 0);
    linha->addLayout(LinhaControles({EditProServCod, bbProServ, EditProServDes}), 1, 0, 1, 3);
    linha->addWidget(rotulo("Vl.Total"), 0, 3);
    linha->addWidget(EditVlVenda, 1, 3);
    linha->addWidget(rotulo("CFOP"), 2, 0);
    linha->addLayout(LinhaControles({EditCFOP, bbCFOP}), 3, 0);
    linha->addWidget(rotulo("CST"), 2, 1);
    linha->addLayout(LinhaControles({EditCST, bbCST}), 3, 1);
    linha->addWidget(rotulo("CST Pis/Cofins"), 2, 2);
    linha->addLayout(LinhaControles({EditCSTPisCofins, bbCSTPisCofins}), 3, 2);

    auto *impostos = new QHBoxLayout;
    raiz->addLayout(impostos);
    // Holds pointers to the form's member pointers, so one loop can create the twelve tax edits
    // and still store each in its own member for CalculaImpostos, CarregaItem and IncluiItem.
    struct TGrupo
    {
        const char *Nome, *Titulo;
        TEdit **Aliq, **Base, **Valor;
        const char *NomeAliq, *NomeBase, *NomeValor;
    };
    const TGrupo grupos[] = {{"GroupBoxICMS", "ICMS", &EditAliqICMS, &EditBCICMS, &EditVLICMS,
                              "EditAliqICMS", "EditBCICMS", "EditVLICMS"},
                             {"GroupBoxICMSST", "ICMS ST", &EditAliqICMSST, &EditBCICMSST,
                              &EditVLICMSST, "EditAliqICMSST", "EditBCICMSST", "EditVLICMSST"},
                             {"GroupBoxPIS", "Pis", &EditAliqPIS, &EditBCPIS, &EditVLPIS,
                              "EditAliqPIS", "EditBCPIS", "EditVLPIS"},
                             {"GroupBoxCOFINS", "Cofins", &EditAliqCOFINS, &EditBCCOFINS,
                              &EditVLCOFINS, "EditAliqCOFINS", "EditBCCOFINS", "EditVLCOFINS"}};
    for (const TGrupo &gr : grupos) {
        auto *caixa = new TGroupBox(p);
        caixa->SetName(QString::fromLatin1(gr.Nome));
        caixa->setTitle(QString::fromLatin1(gr.Titulo));
        auto *l = new QGridLayout(caixa);
        // The three arrays are read with the same index, so their order of rate, base and value
        // has to stay aligned.
        const char *titulos[] = {"Alíquota", "Base", "Valor"};
        TEdit **edits[] = {gr.Aliq, gr.Base, gr.Valor};
        const char *nomes[] = {gr.NomeAliq, gr.NomeBase, gr.NomeValor};
        for (int i = 0; i < 3; ++i) {
            auto *r = new TLabel(caixa);
            r->SetCaption(QString::fromUtf8(titulos[i]));
            auto *e = new TEdit(caixa);
            e->SetName(QString::fromLatin1(nomes[i]));
            *edits[i] = e;
            l->addWidget(r, 0, i);
            l->addWidget(e, 1, i);
            e->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
            // Leaving any of the twelve edits recalculates all four taxes, not just the one in
            // this box.
            e->OnExit = {this, [this](QObject *) { CalculaImpostos(); }};
        }
        impostos->addWidget(caixa);
    }
    auto *observacao = new QHBoxLayout;
    observacao->addWidget(rotulo("Obs.:"));
    observacao->addWidget(EditServIObs, 1);
    raiz->addLayout(observacao);
    DBGrid2 = GradeColunas(pagina, "DBGrid2", dm_->DsServI,
                           {{"serviproservcod", "Código", 70},
                            {"proservdes", "Serviço", 320},
                            {"servivltotal", "Vl.Venda", 100},
                            {"serviqtde", "Qtde", 50},
                            {"serviobs", "Obs.:", 300}});
    // Lines change only through the edits above, where IncluiItem checks them, or through the
    // question asked by VerificaServicoExistente.
    DBGrid2->SetReadOnly(true);
    DBGrid2->OnDblClick = {this, &TFormNFEntradaAguaEnergiaGas::DBGrid2DblClick};
    pag->addWidget(DBGrid2, 1);

    EditVlVenda->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                   FiltraTeclaDecimal(key, EditVlVenda->Text(), false, false);
                               }};
    // Fills in 0 only when a service code is present, so passing through an unused line leaves it
    // blank. The 0 does not get past IncluiItem, which wants a value above zero.
    EditVlVenda->OnExit = {this, [this](QObject *) {
                               if (!EditProServCod->Text().trimmed().isEmpty() &&
                                   EditVlVenda->Text().trimmed().isEmpty())
                                   EditVlVenda->SetText(QStringLiteral("0"));
                           }};
    EditProServCod->OnExit = {this, &TFormNFEntradaAguaEnergiaGas::EditProServCodExit};
}

// Attaches the code lookups after the base form's own FormCreate. The controls already exist by
// then, since the constructor built them.
void TFormNFEntradaAguaEnergiaGas::FormCreate(QObject *sender)
{
    TFormCRUDDataSet::FormCreate(sender);
    PageControl1->SetActivePageIndex(0);
    // All lookups share this callback; RetornaSQLLookup tells them apart by the name of the
    // sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    for (const TLookupConta &l : LookupsConta) {
        auto *codigo = findChild<QWidget *>(QString::fromLatin1(l.Editor));
        // A missing edit is skipped, and so is one that already has a lookup as its child, so a
        // second run does not attach two lookups to the same control.
        if (!codigo || codigo->findChild<TCriadorLookup *>())
            continue;
        QList<QWidget *> descricoes;
        for (const char *d : l.Descricoes)
            descricoes << findChild<QWidget *>(QString::fromLatin1(d));
        TCriadorLookup *lookup = TCriadorLookup::Create(
            codigo, descricoes, findChild<QWidget *>(QString::fromLatin1(l.Botao)), sql);
        // These two codes are handled as text and saved with SetAsString, so number filtering is
        // switched off for them.
        if (codigo == EditCST || codigo == EditCSTPisCofins)
            lookup->SetFiltrarNumeros(false);
    }
}

// Opens the data with code 0, which this form treats as no bill, so QServ can be active before the
// user searches or starts a new entry.
void TFormNFEntradaAguaEnergiaGas::FormShow(QObject *sender)
{
    TFormCRUDDataSet::FormShow(sender);
    dm_->AbreConta(0);
}

// Gives Enter a special meaning in two places: on the line's observation it includes the line, and
// on the due date it moves to the item page. Other keys, and Enter elsewhere, go on to the base
// form.
void TFormNFEntradaAguaEnergiaGas::FormKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(13)) {
        QWidget *ativo = ActiveControl();
        if (ativo == EditServIObs) {
            // Emptying the key marks it as consumed; the early return also keeps the base form
            // from handling the same Enter.
            key = QChar();
            IncluiItem();
            return;
        }
        if (ativo == DTPVenc) {
            key = QChar();
            PageControl1->SetActivePageIndex(1);
            EditProServCod->setFocus();
            return;
        }
    }
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// Runs an action and turns its exceptions into messages. EAbort ends the action silently. C++
// tries handlers in order, so the general Exception handler has to stay last.
void TFormNFEntradaAguaEnergiaGas::MostrandoFalha(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // Shows the header page before the message, because the edits bound to QServ are there.
        PageControl1->SetActivePageIndex(0);
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// --- Lookups ---------------------------------------------------------------------------------

void TFormNFEntradaAguaEnergiaGas::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // The edit and its button lead to the same query. A null sender, or a name found in neither
    // place, leaves sql as it was.
    const QString nome = sender ? sender->objectName() : QString();
    if (nome == QLatin1String("EditProServCod") || nome == QLatin1String("bbProServ")) {
        // Type 1 fetches a single service by exact code, returning description and price. Other
        // types search by description with "like" and return the rows to choose from.
        sql = tipo == 1 ? QStringLiteral("select cast(proservdes as varchar(100)) as proservdes, "
                                         "proservvl from proserv where proservcod = :0 order by "
                                         "proservdes")
                        : QStringLiteral("select proservcod as Código, cast(proservdes as "
                                         "varchar(100)) as Descrição, proservvl as Valor from "
                                         "proserv where cast(proservdes as varchar(100)) like :0 "
                                         "order by Descrição");
        return;
    }
    struct TPesquisa
    {
        const char *Editor, *Botao;
        TEditorPesquisaNF Tipo;
    };
    static const TPesquisa pesquisas[] = {
        {"DBEdit4", "bbCli", TEditorPesquisaNF::FornecedorDespesa},
        {"DBEdit8", "bbOPNF", TEditorPesquisaNF::Operacao},
        {"DBEditTC", "bbTC", TEditorPesquisaNF::TipoCobranca},
        {"EditCFOP", "bbCFOP", TEditorPesquisaNF::CFOP},
        {"EditCST", "bbCST", TEditorPesquisaNF::CST},
        {"EditCSTPisCofins", "bbCSTPisCofins", TEditorPesquisaNF::CSTPisCofins}};
    for (const TPesquisa &p : pesquisas) {
        if (nome != QLatin1String(p.Editor) && nome != QLatin1String(p.Botao))
            continue;
        TContextoPesquisaNF c;
        c.Empresa = Sessao.CodigoEmpresa;
        // With QServ closed there is no supplier to read, so 0 is used and Campo is not called.
        c.Parceiro = dm_->QServ->Active() ? Campo("servcliparcod").AsInteger() : 0;
        c.RotuloParceiro = QStringLiteral("Fornecedor");
        c.TiposOperacao = {QStringLiteral("SE")};
        // The origin depends on the supplier and the company, and is worked out only for the CFOP
        // search that uses it.
        if (p.Tipo == TEditorPesquisaNF::CFOP)
            c.OrigemCFOP = TServicoEntradaNF::OrigemCFOP(c.Parceiro, c.Empresa);
        sql = TServicoEntradaNF::RetornaSQLPesquisa(p.Tipo, tipo, c).SqlComContexto();
        return;
    }
}

// --- Record and state ------------------------------------------------------------------------

void TFormNFEntradaAguaEnergiaGas::EstadoCRUD1aoMudarDeRegistro(TDataSet &)
{
    // Counts as a bill only while browsing. During an insert or edit the result is false, and the
    // unbound controls below are then filled with blanks or defaults.
    const bool temConta =
        dm_->QServ->Active() && !dm_->QServ->IsEmpty() && dm_->QServ->State() == dsBrowse;
    const int servcod = temConta ? Campo("servcod").AsInteger() : 0;
    // Keeps the observation as loaded, apart from the memo, so that saving can hand over both the
    // old and the new text.
    observacaoCarregada_ =
        servcod > 0 ? RetornaValorSQL(
                          QStringLiteral("select servobs from serv where servcod = :0 "), servcod)
                          .AsString()
                    : QString();
    MemoObsServ->SetText(observacaoCarregada_);
    // Parameter 0 is used twice, for the supplier's two names, so three codes give four values,
    // matched in order with the four edits. Without a bill the codes are 0.
    CarregaControlesSQL(QStringLiteral("select (select pardes from par where parcod = :0), "
                                       "(select parfan from par where parcod = :0), (select "
                                       "opnfdes from opnf where opnfcod = :1), (select tcdes "
                                       "from tc where tccod = :2)"),
                        VarArrayOf({temConta ? Campo("servcliparcod").AsInteger() : 0,
                                    temConta ? Campo("servopnfcod").AsInteger() : 0,
                                    temConta ? Campo("servtccod").AsInteger() : 0}),
                        {EditCliDes, EditFantDes, EditOPNFDes, EditTCDes});
    // The due date is not a field of the bill; it is read from an instalment of the payable linked
    // to it. With no bill, or no such row, the picker shows today.
    const Variant vencimento =
        servcod > 0 ? RetornaValorSQL(QStringLiteral("select cprpgdvenc from cpr join cprpg on "
                                                     "cprpgcprcod = cprcod and "
                                                     "cprpgcprempparcod = cprempparcod and "
                                                     "cprservcod =:0 limit 1"),
                                      servcod)
                    : Variant::Null();
    DTPVenc->SetDateTime(vencimento.IsNull() ? QDateTime::currentDateTime()
                                             : vencimento.AsDateTime());
    // The model comes first because cbServModeloChange refills the classes and blanks the other
    // two lists. Only then can the saved codes be selected: with model "29", class "01" must be
    // found among the water classes and not as "01 - Comercial".
    SelecionaCodigo(cbServModelo, temConta ? Campo("servmodelo").AsString() : QString());
    cbServModeloChange(cbServModelo);
    // Without a bill the three lists keep the blank entry the model change has just given them.
    if (temConta) {
        SelecionaCodigo(cbCodConsumo, Campo("servcodconsumo").AsString());
        SelecionaCodigo(cbTipoLigacao, Campo("servcodtipoligacao").AsString());
        SelecionaCodigo(cbGrupoTensao, Campo("servcodgrupotensao").AsString());
    }
}

// Any state other than tetConsulta counts as editing. The lists, due date, search buttons and line
// edits are not bound to a field, so they are switched here.
void TFormNFEntradaAguaEnergiaGas::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    MemoObsServ->SetReadOnly(!editando);
    HabilitaControles({DTPVenc, cbServModelo, cbCodConsumo, bbCli, bbOPNF, bbTC, bbProServ, bbCFOP,
                       bbCST, bbCSTPisCofins},
                      editando);
    HabilitaControlesCor({EditProServCod, EditVlVenda, EditServIObs, EditCFOP, EditCST,
                          EditCSTPisCofins, EditAliqICMS, EditBCICMS, EditVLICMS, EditAliqICMSST,
                          EditBCICMSST, EditVLICMSST, EditAliqPIS, EditBCPIS, EditVLPIS,
                          EditAliqCOFINS, EditBCCOFINS, EditVLCOFINS},
                         editando, clWindow);
    // Connection type and voltage group apply to model 06 alone. cbServModeloChange repeats this
    // test because either the state or the model may change without the other.
    const bool energia = editando && CodigoLista(cbServModelo, 2) == QLatin1String("06");
    HabilitaControles({cbTipoLigacao, cbGrupoTensao}, energia);
    // The service description comes from the lookup, so it stays read-only even while editing.
    EditProServDes->SetReadOnly(true);
}

// Runs on a user's choice and is also called directly after the model is set in code. It blanks
// the class, connection and voltage even if the same model is chosen again, so going from "06" to
// "29" leaves no electricity codes to be saved.
void TFormNFEntradaAguaEnergiaGas::cbServModeloChange(QObject *)
{
    const QString modelo = CodigoLista(cbServModelo, 2);
    cbTipoLigacao->SetItemIndex(0);
    cbGrupoTensao->SetItemIndex(0);
    // Editando() is needed because this also runs when a saved bill is merely shown, and the lists
    // must then stay disabled.
    const bool energia = Editando() && modelo == QLatin1String("06");
    HabilitaControles({cbTipoLigacao, cbGrupoTensao}, energia);
    PreencheLista(cbCodConsumo, ClassesConsumo(modelo));
}

// Models 06 and 28 share a list and 29 has its own. The rest, such as "99" or no model, get only
// the blank entry, so their consumption code is saved empty.
QStringList TFormNFEntradaAguaEnergiaGas::ClassesConsumo(const QString &modelo)
{
    if (modelo == QLatin1String("06") || modelo == QLatin1String("28"))
        return ConsumoEnergiaGas;
    if (modelo == QLatin1String("29"))
        return ConsumoAgua();
    return {QString()};
}

// --- Buttons ---------------------------------------------------------------------------------

void TFormNFEntradaAguaEnergiaGas::tbNovoClick(QObject *)
{
    MostrandoFalha([this] {
        PageControl1->SetActivePageIndex(0);
        // Append needs an open data set, so it is opened here if that has not happened yet.
        if (!dm_->QServ->Active())
            dm_->AbreConta(0);
        // Drops pending lines of an earlier entry before the new header starts, so they cannot end
        // up in the new bill.
        dm_->QServI->CancelUpdates();
        dm_->QServ->Append();
        // Append gives a fresh record to the bound edits only; the due date, lists, memo and
        // descriptions have to be reset by hand from here on.
        DTPVenc->SetDateTime(QDateTime::currentDateTime());
        for (TComboBox *l : {cbServModelo, cbCodConsumo, cbTipoLigacao, cbGrupoTensao})
            l->SetItemIndex(0);
        cbServModeloChange(cbServModelo);
        MemoObsServ->Clear();
        // Cleared together with the memo, or the previous bill's observation would be passed on as
        // the loaded text when this one is saved.
        observacaoCarregada_.clear();
        for (TEdit *e : {EditCliDes, EditFantDes, EditOPNFDes, EditTCDes})
            e->Clear();
        LimpaItem();
        DBEdit4->setFocus();
    });
}

// Checks first, then asks for confirmation, then copies the unbound controls into the record and
// saves. A failed check throws, which skips all later steps.
void TFormNFEntradaAguaEnergiaGas::tbGravarClick(QObject *)
{
    MostrandoFalha([this] {
        // Has to come first, because the checks and the save read the fields of QServ and not the
        // text in the edits.
        RegistraDigitado(dm_->QServ);
        // The control that still has focus may hold a code that was not looked up yet, so it is
        // checked here with the same queries the lookups use.
        if (QObject *foco = ActiveControl())
            ValidaCodigoExistente(
                foco, [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); });
        const QDate emissao = Campo("servdtemi").AsDateTime().date();
        const QDate vencimento = DTPVenc->Date();
        // The same day is accepted: issued on 10/05, a due date of 10/05 passes and 09/05 is
        // refused. A blank issue date skips this comparison.
        if (emissao.isValid() && emissao > vencimento)
            throw Exception(
                QStringLiteral("A data de vencimento deve ser igual ou maior que a data de "
                               "emissãoDt. Venc.: ") +
                vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n") +
                QStringLiteral("Dt. Emi. : ") + emissao.toString(QStringLiteral("dd/MM/yyyy")));
        const QString modelo = CodigoLista(cbServModelo, 2);
        // The search in tbBuscarClick leaves out bills whose model is null, so the model is
        // required before saving.
        if (modelo.isEmpty()) {
            PageControl1->SetActivePageIndex(0);
            cbServModelo->setFocus();
            throw Exception(QStringLiteral("Selecione o Modelo do Serviço"));
        }
        // Asked before the list codes are written, so answering no leaves those fields as they
        // were.
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar essa entrada de "
                                          "serviço?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        Campo("servmodelo").SetAsString(modelo);
        Campo("servcodconsumo").SetAsString(CodigoLista(cbCodConsumo, 2));
        // "1 - Monofásico" is saved as the integer 1. The blank entry clears the field instead,
        // since converting an empty text would store 0.
        const QString ligacao = CodigoLista(cbTipoLigacao, 1);
        if (ligacao.isEmpty())
            Campo("servcodtipoligacao").Clear();
        else
            Campo("servcodtipoligacao").SetAsInteger(ligacao.toInt());
        Campo("servcodgrupotensao").SetAsString(CodigoLista(cbGrupoTensao, 2));
        // Carries what has no field in QServ: the due date, both versions of the observation, and
        // the account data taken from the operation.
        TGravacaoContaServico g;
        g.Vencimento = vencimento;
        g.Observacao = MemoObsServ->Text();
        g.ObservacaoCarregada = observacaoCarregada_;
        const Variant opnf = RetornaValorSQL(
            QStringLiteral("select opnf_conta_id, opnf_cc_id from opnf where opnfcod = :0"),
            Campo("servopnfcod").Value());
        // The indexes follow the select list: 0 is opnf_conta_id and 1 is opnf_cc_id.
        g.Conta = opnf[0].AsInteger();
        g.CentroCusto = opnf[1].AsInteger();
        // Success is reported only if this returns normally; an exception goes to MostrandoFalha
        // and the screen keeps what was entered.
        GravaContaServico(*dm_, g);
        PageControl1->SetActivePageIndex(0);
        MostraMensagem(QStringLiteral("Entrada gravada com sucesso."), MENS_INFORMACAO);
    });
}

void TFormNFEntradaAguaEnergiaGas::tbExcluirClick(QObject *)
{
    // With no open record there is no servcod to read, so the button does nothing.
    if (!dm_->QServ->Active() || dm_->QServ->IsEmpty())
        return;
    MostrandoFalha([this] {
        const int servcod = Campo("servcod").AsInteger();
        // Runs before the question, and can stop the deletion only by throwing, so the user is not
        // asked to confirm something that will be refused.
        VerificaExclusaoContaServico(servcod);
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esssa entrada?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        ExcluiContaServico(servcod);
        // Reads the same code again, so the screen shows what the database holds after the
        // deletion.
        dm_->AbreConta(servcod);
        MostraMensagem(QStringLiteral("Entrada excluída com sucesso"), MENS_INFORMACAO);
    });
}

void TFormNFEntradaAguaEnergiaGas::tbBuscarClick(QObject *)
{
    // Lists at most 200 bills in supplier order, so a longer result needs a narrower search text.
    // The company comes from a PostgreSQL session setting, and current_setting raises an error if
    // it was not set. The lines are loaded only when the search returns true.
    if (PesquisaRegistroBase(
            QStringLiteral("select servcod, servnfnum, servnfserie, servnfsubserie, "
                           "servcliparcod, pardes, servvltotal from serv join par on parcod = "
                           "servcliparcod where cast(pardes as varchar(254)) like :0 and "
                           "servsta = 'FT' and servmodelo is not null and servempparcod = "
                           "current_setting('orvalek.empresa')::integer order by pardes limit "
                           "200"),
            dm_->DsServ, &Campo("servcliparcod"), true))
        dm_->AbreItens();
}

void TFormNFEntradaAguaEnergiaGas::sbCliClick(QObject *)
{
    // Must be read before the screen is opened; afterwards it could no longer tell whether the
    // form was there already.
    const bool aberta = !FormCli.isNull();
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcli"));
    if (!abrir) {
        MostraMensagem(QStringLiteral("Tela ainda não disponível nesta versão."), MENS_INFORMACAO);
        return;
    }
    {
        // The inner braces end this scope right after the opening call, so it does not cover the
        // code below.
        TEscopoAberturaTela escopo(QStringLiteral("venpvpvoa"));
        abrir();
    }
    // Clears the supplier only if that form was already open and a new bill is being entered. The
    // two names go with the code because they are not bound to it.
    if (aberta && dm_->QServ->State() == dsInsert) {
        Campo("servcliparcod").Clear();
        EditCliDes->Clear();
        EditFantDes->Clear();
    }
}

// --- Lines -----------------------------------------------------------------------------------

void TFormNFEntradaAguaEnergiaGas::CalculaImpostos()
{
    // Value is base times rate over 100: base "1.000,00" and rate "18" give "180,00". A blank base
    // or rate counts as 0 and writes "0,00". The value edit is overwritten each time, so an amount
    // typed there does not outlast the next recalculation.
    for (auto [aliq, base, valor] : {std::tuple{EditAliqICMS, EditBCICMS, EditVLICMS},
                                     std::tuple{EditAliqICMSST, EditBCICMSST, EditVLICMSST},
                                     std::tuple{EditAliqPIS, EditBCPIS, EditVLPIS},
                                     std::tuple{EditAliqCOFINS, EditBCCOFINS, EditVLCOFINS}})
        valor->SetText(FormataLinha(ValorLinha(base) * ValorLinha(aliq) / 100));
}

// Looks the service up only if its code changed, so tabbing through the edit does not repeat the
// question about an existing line.
void TFormNFEntradaAguaEnergiaGas::EditProServCodExit(QObject *sender)
{
    auto *lookup = EditProServCod->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->CodigoAlterado())
        return;
    // The check for a line with this service runs only after a successful lookup.
    if (lookup->Executar(sender))
        VerificaServicoExistente();
}

// Works only while a new bill is being inserted. It copies the row's code into the edit, because
// VerificaServicoExistente finds the line by that edit and not by the grid position.
void TFormNFEntradaAguaEnergiaGas::DBGrid2DblClick(QObject *)
{
    if (dm_->QServ->State() != dsInsert || dm_->QServI->IsEmpty())
        return;
    EditProServCod->SetText(dm_->QServI->FieldByName(QStringLiteral("serviproservcod")).AsString());
    VerificaServicoExistente();
}

// Asks what to do when the service is already among the lines. Locate also makes the matching row
// current, and both CarregaItem and Delete act on that row.
void TFormNFEntradaAguaEnergiaGas::VerificaServicoExistente()
{
    TDataSet &itens = *dm_->QServI;
    if (!itens.Active() || itens.IsEmpty() ||
        !itens.Locate(QStringLiteral("serviproservcod"), EditProServCod->Text().trimmed().toInt()))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        CarregaItem();
        EditVlVenda->setFocus();
        EditVlVenda->selectAll();
    } else if (resposta == QLatin1String("mrExcluir")) {
        // The total is recomputed after the row is gone, so it covers the remaining lines only.
        itens.Delete();
        AtualizaTotal();
        LimpaItem();
    } else {
        // Any other answer keeps the stored line and discards what was typed.
        LimpaItem();
    }
}

// Copies the current row of QServI into the edits, the reverse of IncluiItem. A new line column
// has to be added to both, and to LimpaItem, or its value is lost or carried over to another line.
void TFormNFEntradaAguaEnergiaGas::CarregaItem()
{
    const TDataSet &i = *dm_->QServI;
    // Numbers use the format ValorLinha reads, so saving the line again does not misread the
    // thousands separator.
    const auto valor = [&i](const char *c) {
        return FormataLinha(i.FieldByName(QString::fromLatin1(c)).AsFloat());
    };
    const auto texto = [&i](const char *c) {
        return i.FieldByName(QString::fromLatin1(c)).AsString();
    };
    EditProServCod->SetText(texto("serviproservcod"));
    EditProServDes->SetText(texto("proservdes"));
    EditVlVenda->SetText(valor("servivltotal"));
    EditServIObs->SetText(texto("serviobs"));
    EditCFOP->SetText(texto("servicfopcod"));
    EditCST->SetText(texto("servicstcod"));
    EditCSTPisCofins->SetText(texto("servicstpiscofinscod"));
    const std::pair<TEdit *, const char *> colunas[] = {
        {EditAliqICMS, "servialiqicms"}, {EditBCICMS, "servibcicms"},
        {EditVLICMS, "servivlicms"},     {EditAliqICMSST, "servialiqicmsst"},
        {EditBCICMSST, "servibcicmsst"}, {EditVLICMSST, "servivlicmsst"},
        {EditAliqPIS, "servialiqpis"},   {EditBCPIS, "servibcpis"},
        {EditVLPIS, "servivlpis"},       {EditAliqCOFINS, "servialiqcofins"},
        {EditBCCOFINS, "servibccofins"}, {EditVLCOFINS, "servivlcofins"}};
    for (const auto &[edit, coluna] : colunas)
        edit->SetText(valor(coluna));
}

// Checks the edits, then stores them as one row of QServI and prepares for the next line. Reached
// by pressing Enter on the line's observation.
void TFormNFEntradaAguaEnergiaGas::IncluiItem()
{
    MostrandoFalha([this] {
        // Always throws, so no check needs a return after it. It selects the item page and the
        // faulty edit first, leaving the user in place once the message is closed.
        const auto recusa = [this](TEdit *e, const char *texto) {
            PageControl1->SetActivePageIndex(1);
            e->setFocus();
            throw Exception(QString::fromUtf8(texto));
        };
        if (EditProServCod->Text().trimmed().isEmpty())
            recusa(EditProServCod, "Informe o Serviço.");
        // Unreadable text is read as 0, so it is refused here along with blank and negative
        // values.
        if (ValorLinha(EditVlVenda) <= 0)
            recusa(EditVlVenda, "O valor Total do Serviço deve ser maior que zero.");
        if (EditCFOP->Text().trimmed().isEmpty())
            recusa(EditCFOP, "Informe o CFOP.");
        if (EditCST->Text().trimmed().isEmpty())
            recusa(EditCST, "Informe o CST.");
        // With the bill in neither insert nor edit state nothing is stored, and the typed line
        // stays in the edits.
        const TDataSetState estado = dm_->QServ->State();
        if (estado != dsInsert && estado != dsEdit)
            return;
        TDataSet &i = *dm_->QServI;
        // Keeps one row per service: if code 12 is already there its row is overwritten, otherwise
        // a new row is added. Locate has to come right before Edit, since Edit works on the
        // current row.
        if (!i.IsEmpty() &&
            i.Locate(QStringLiteral("serviproservcod"), EditProServCod->Text().trimmed().toInt()))
            i.Edit();
        else
            i.Append();
        const auto numero = [&i](const char *c, const TEdit *e) {
            i.FieldByName(QString::fromLatin1(c)).SetAsFloat(ValorLinha(e));
        };
        i.FieldByName(QStringLiteral("serviproservcod"))
            .SetAsInteger(EditProServCod->Text().trimmed().toInt());
        i.FieldByName(QStringLiteral("proservdes")).SetAsString(EditProServDes->Text());
        // The quantity is fixed at 1, so the amount typed is the whole value of the line.
        i.FieldByName(QStringLiteral("serviqtde")).SetAsFloat(1);
        numero("servivltotal", EditVlVenda);
        i.FieldByName(QStringLiteral("servicfopcod"))
            .SetAsInteger(EditCFOP->Text().trimmed().toInt());
        // Both situation codes as typed, leading zero kept ("040").
        i.FieldByName(QStringLiteral("servicstcod")).SetAsString(EditCST->Text().trimmed());
        i.FieldByName(QStringLiteral("servicstpiscofinscod"))
            .SetAsString(EditCSTPisCofins->Text().trimmed());
        numero("servialiqicms", EditAliqICMS);
        numero("servibcicms", EditBCICMS);
        numero("servivlicms", EditVLICMS);
        numero("servialiqicmsst", EditAliqICMSST);
        numero("servibcicmsst", EditBCICMSST);
        numero("servivlicmsst", EditVLICMSST);
        numero("servialiqpis", EditAliqPIS);
        numero("servibcpis", EditBCPIS);
        numero("servivlpis", EditVLPIS);
        numero("servialiqcofins", EditAliqCOFINS);
        numero("servibccofins", EditBCCOFINS);
        numero("servivlcofins", EditVLCOFINS);
        i.FieldByName(QStringLiteral("serviobs")).SetAsString(EditServIObs->Text());
        // Posting comes before the total so that this line is counted in it.
        i.Post();
        AtualizaTotal();
        LimpaItem();
        // Focus returns to the first edit, ready for the next line and still inside PanelItem.
        EditProServCod->setFocus();
    });
}

// Writes the sum of the lines into the header. The state is tested because assigning a field of a
// data set that is only being browsed raises an error.
void TFormNFEntradaAguaEnergiaGas::AtualizaTotal()
{
    const TDataSetState estado = dm_->QServ->State();
    if (estado == dsInsert || estado == dsEdit)
        Campo("servvltotal").SetAsFloat(dm_->TotalItens());
}

// Empties only the edits and does not touch QServI, so it can run whenever focus leaves the panel
// without affecting stored lines.
void TFormNFEntradaAguaEnergiaGas::LimpaItem()
{
    for (TEdit *e : {EditProServCod, EditProServDes, EditVlVenda, EditServIObs, EditCFOP, EditCST,
                     EditCSTPisCofins, EditAliqICMS, EditBCICMS, EditVLICMS, EditAliqICMSST,
                     EditBCICMSST, EditVLICMSST, EditAliqPIS, EditBCPIS, EditVLPIS, EditAliqCOFINS,
                     EditBCCOFINS, EditVLCOFINS})
        e->Clear();
}
