/*
 * Runs the entry of an outgoing invoice and its items, from a new, edited or duplicated note to
 * its saving and printing. Nota holds the queries, the totals and a draft that FormShow can offer
 * back. Bound header edits write to the invoice row directly, while PassaCabecalho copies in the
 * unbound ones. An item starts in Edit10, gets its package, has its taxes proposed on leaving the
 * quantity, and enters the note through ConfirmaItem. Between those steps produtoResolvido_ marks
 * a product already looked up and linha_ keeps its tax data. DsNFStateChange opens and closes the
 * controls with the edit state.
 */
#include "invoicing/other/FormOutrasNFEs.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "invoicing/other/NotaOutrasNFEs.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/EstoqueDisponivel.h"
#include "registrations/MontagemTela.h"
#include "shell/MenuDispatcher.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <string>
#include <vector>

QPointer<TFormOutrasNFEs> FormOutrasNFEs;

namespace {

const int AjudaOutrasNFEs = 54;
// Caption colour that bbParExit gives to the state and municipality labels while the partner is
// abroad; otherwise they are black.
const TColor CorLocalSaida = TColor(0xC08000);

// The company of the database session, as the lookups read it (never a value of the screen).
const QString EmpresaSessaoOutrasNFEs =
    QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");

// A width of 0 or less keeps the control's default width. An informative edit is both read-only
// and out of the tab order, so Tab moves only between edits the user can fill.
TEdit *EditEntrada(QWidget *pai, const char *nome, int largura, bool informativo = false)
{
    auto *e = new TEdit(pai);
    e->SetName(Txt(nome));
    if (largura > 0)
        e->SetWidth(largura);
    if (informativo) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    return e;
}

// A code edit's positive code, or NULL.
Variant CodigoOuNulo(const TEdit *e)
{
    // Text that is empty or not a number converts to 0, so "", "abc", "0" and "-3" all end as
    // NULL, while " 12 " gives 12. A foreign key column therefore never receives a zero from here.
    const int codigo = e->Text().trimmed().toInt();
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

QLabel *Rotulo(QWidget *pai, const char *texto)
{
    return new QLabel(Txt(texto), pai);
}

// The tax edits of the item panel: nfi column, caption, and the field of the tax edits it
// holds (a number or a text).
struct TEditTributo
{
    const char *coluna;
    const char *rotulo;
    // Exactly one of the two member pointers is set in each entry. Readers test `numero` and, when
    // it is null, use `texto` without a further test, so an entry with both null would crash.
    double TTributosItemOutrasNFEs::*numero;
    QString TTributosItemOutrasNFEs::*texto;
};

using T = TTributosItemOutrasNFEs;
// One table drives the tax edits from end to end: MontaTributos builds them from it,
// TributosDigitados and MostraTributos read and write them, and ItemDigitado turns them into item
// columns. Each inner list is one line on the screen. Captions such as "BC" repeat, so the column
// name is the key and has to be unique. The table is built once, on the first call.
const std::vector<std::vector<TEditTributo>> &EditsTributosOutras()
{
    static const std::vector<std::vector<TEditTributo>> linhas{
        {{"nficfopcod", "CFOP", nullptr, &T::nficfopcod},
         {"nficstcod", "CST", nullptr, &T::nficstcod},
         {"nfialiqicms", "Aliq. ICMS", &T::nfialiqicms, nullptr},
         {"nfibcicms", "BC ICMS", &T::nfibcicms, nullptr},
         {"nfivlicms", "Vl. ICMS", &T::nfivlicms, nullptr},
         {"nfivlpautaicms", "Pauta ICMS", &T::nfivlpautaicms, nullptr},
         {"nfifcpaliqicms", "Aliq. FCP", &T::nfifcpaliqicms, nullptr},
         {"nfifcpvlqicms", "Vl. FCP", &T::nfifcpvlqicms, nullptr}},
        {{"nficsosncod", "CSOSN", nullptr, &T::nficsosncod},
         {"nfialiqcredsn", "Aliq. Créd. SN", &T::nfialiqcredsn, nullptr},
         {"nfivlcredicmssn", "Vl. Créd. SN", &T::nfivlcredicmssn, nullptr},
         {"nfialiqicmsst", "Aliq. ST", &T::nfialiqicmsst, nullptr},
         {"nfibcicmsst", "BC ST", &T::nfibcicmsst, nullptr},
         {"nfivlicmsst", "Vl. ST", &T::nfivlicmsst, nullptr},
         {"nfivlpautaicmsst", "Pauta ST", &T::nfivlpautaicmsst, nullptr},
         {"nfifcpaliqicmsst", "Aliq. FCP ST", &T::nfifcpaliqicmsst, nullptr},
         {"nfifcpvlqicmsst", "Vl. FCP ST", &T::nfifcpvlqicmsst, nullptr}},
        {{"nfialiqipi", "Aliq. IPI", &T::nfialiqipi, nullptr},
         {"nfivlipi", "Vl. IPI", &T::nfivlipi, nullptr},
         {"nfivlpautaipi", "Pauta IPI", &T::nfivlpautaipi, nullptr},
         {"nfiibsaliqmun", "Aliq. IBS Mun.", &T::nfiibsaliqmun, nullptr},
         {"nfiibsbcmun", "BC", &T::nfiibsbcmun, nullptr},
         {"nfiibspercredmun", "Red. %", &T::nfiibspercredmun, nullptr},
         {"nfiibsvlmun", "Vl.", &T::nfiibsvlmun, nullptr}},
        {{"nfiibsaliquf", "Aliq. IBS UF", &T::nfiibsaliquf, nullptr},
         {"nfiibsbcuf", "BC", &T::nfiibsbcuf, nullptr},
         {"nfiibspercreduf", "Red. %", &T::nfiibspercreduf, nullptr},
         {"nfiibsvluf", "Vl.", &T::nfiibsvluf, nullptr},
         {"nficbsaliq", "Aliq. CBS", &T::nficbsaliq, nullptr},
         {"nficbsbc", "BC", &T::nficbsbc, nullptr},
         {"nficbspercred", "Red. %", &T::nficbspercred, nullptr},
         {"nficbsvl", "Vl.", &T::nficbsvl, nullptr}}};
    return linhas;
}

} // namespace

TFormOutrasNFEs::TFormOutrasNFEs(QWidget *parent) : TFormBase(parent)
{
    setObjectName(Txt("FormOutrasNFEs"));
    SetCaption(Txt("Saída de Outras NFs"));
    SetKeyPreview(true);
    resize(1000, 680);
    // Nota has to exist before MontaTela, which binds the edits and the grid to its data sources.
    // The controls in turn have to exist before the lookups and handlers below are attached.
    Nota = new TNotaOutrasNFEs(this);
    LePrivilegiosTela(Txt("formoutrasnfes"), incluir_, alterar_, excluir_);
    MontaTela();

    // Brings back the product search mode that FormDestroy stored. Only the two other modes are
    // accepted; a missing or unknown text leaves the "Pro." set by MontaTela.
    const QString modo = LeRegistro(Txt("nf_bbpro_Caption"));
    if (modo == QLatin1String("Ref.") || modo == QLatin1String("C.B."))
        bbPro->SetCaption(modo);

    // The lookups share this one function; RetornaSQLLookup tells them apart by the control that
    // asks, so a new lookup also needs its own branch there.
    const auto lookup = [this](QObject *s, int tipo, QString &sql) {
        RetornaSQLLookup(s, tipo, sql);
    };
    // The description edits follow the order of the columns in the query by code: pardes fills
    // EditParDes and parfan fills EditParFan.
    TCriadorLookup::Create(DBEditParCod, {EditParDes, EditParFan}, bbPar, lookup);
    TCriadorLookup::Create(DBEditOpnfCod, {EditOpNFDes}, bbOpNF, lookup);
    TCriadorLookup::Create(DBEditTranspCod, {EditTranspDes}, bbTransp, lookup);
    TCriadorLookup::Create(DBEditVeiCod, {EditVeiDes, EditVeiPlaca}, bbVei, lookup);
    TCriadorLookup::Create(EditCentroCustoCod, {EditCentroCustoDes}, bbCentroCusto, lookup);
    TCriadorLookup::Create(EditContaCod, {EditContaDes}, bbConta, lookup);
    // The state's key is two letters, so the digits-only filter of the other code edits has to be
    // switched off here.
    TCriadorLookup::Create(EditUF, {EditUFDes}, bbUF, lookup)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(EditMun, {EditMunDes}, bbMun, lookup);

    tbNovo->OnClick = {this, &TFormOutrasNFEs::tbNovoClick};
    tbEditar->OnClick = {this, &TFormOutrasNFEs::tbEditarClick};
    tbGravar->OnClick = {this, &TFormOutrasNFEs::tbGravarClick};
    tbSelecionar->OnClick = {this, &TFormOutrasNFEs::tbSelecionarClick};
    tbDuplicar->OnClick = {this, &TFormOutrasNFEs::tbDuplicarClick};
    tbImprimir->OnClick = {this, &TFormOutrasNFEs::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbseta->OnClick = {this, &TFormOutrasNFEs::bbsetaClick};
    Edit10->OnExit = {this, &TFormOutrasNFEs::Edit10Exit};
    Edit10->OnKeyPress = {this, &TFormOutrasNFEs::Edit10KeyPress};
    bbPro->OnClick = {this, &TFormOutrasNFEs::bbProClick};
    bbPro2->OnClick = {this, &TFormOutrasNFEs::bbPro2Click};
    // Once the text no longer equals the product already looked up, its package and descriptions
    // are dropped. Otherwise BuscaProduto would find a package in EditUveCod and join it to the
    // new product. With "15" resolved, typing "152" clears them at once; the marker is then empty,
    // so further keys change nothing more.
    Edit10->OnChange = {
        this, [this](QObject *) {
            if (produtoResolvido_.isEmpty() || Edit10->Text() == produtoResolvido_)
                return;
            produtoResolvido_.clear();
            for (TEdit *e : {EditProDes, EditUveCod, EditUveDes, EditUn, EditMult, EditQtdeDisp})
                e->SetText(QString());
        }};
    EditQtde->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                FiltraTeclaDecimal(key, EditQtde->Text(), false, false);
                            }};
    EditInfAdc->OnKeyPress = {this, &TFormOutrasNFEs::EditInfAdcKeyPress};
    DBGrid2->OnDblClick = {this, &TFormOutrasNFEs::DBGrid2DblClick};
    // The lookup created above may have installed its own exit handler. It is kept in `antes` and
    // runs first, so CarregaOperacao comes after the lookup has done its part. These wrappers must
    // therefore stay below the TCriadorLookup calls.
    DBEditOpnfCod->OnExit = {this, [this, antes = DBEditOpnfCod->OnExit](QObject *s) {
                                 if (antes)
                                     antes(s);
                                 CarregaOperacao();
                             }};
    DBEditParCod->OnExit = {this, [this, antes = DBEditParCod->OnExit](QObject *s) {
                                if (antes)
                                    antes(s);
                                bbParExit(s);
                            }};
    // Partner and operation stay as they are while items exist (unless duplicated).
    for (TDBEdit *e : {DBEditParCod, DBEditOpnfCod})
        e->OnEnter = {this, [this, e, antes = e->OnEnter](QObject *s) {
                          // The lock is decided each time the edit is entered. With items present
                          // it becomes read-only and the lookup's own enter handler is skipped;
                          // with none, or on a duplicate, it opens again. An edit that already has
                          // the focus is not judged again, which is why tbNovoClick opens both by
                          // itself.
                          if (Nota->QtdeItens > 0 && !Nota->Duplicada) {
                              e->SetReadOnly(true);
                              return;
                          }
                          e->SetReadOnly(false);
                          if (antes)
                              antes(s);
                      }};
    // The button needs the same rule as the edit, since its listing would write a new code even
    // with the edit locked. On refusal the lookup's handler in `antes` is not called, so no
    // listing appears.
    bbOpNF->OnClick = {this, [this, antes = bbOpNF->OnClick](QObject *s) {
                           if (Nota->QtdeItens > 0 && !Nota->Duplicada) {
                               MostraMensagem(Txt("A Operação não pode ser alterada quando se "
                                                  "tem item lançado."),
                                              MENS_ADVERTENCIA);
                               DBEditOpnfCod->SetFocus();
                               return;
                           }
                           if (antes)
                               antes(s);
                           CarregaOperacao();
                       }};
    bbPar->OnClick = {this, [this, antes = bbPar->OnClick](QObject *s) {
                          if (Nota->QtdeItens > 0 && !Nota->Duplicada) {
                              MostraMensagem(Txt("O Parceiro não pode ser alterado quando se tem "
                                                 "item lançado!"),
                                             MENS_ADVERTENCIA);
                              return;
                          }
                          if (antes)
                              antes(s);
                          bbParExit(s);
                      }};
    // The state change and the end of a cancel both lead to the same refresh, so the controls are
    // worked out once more after the query has finished cancelling.
    Nota->DsNF->OnStateChange = {this, [this](QObject *) { DsNFStateChange(); }};
    Nota->QueryNF->AfterCancel = [this](TDataSet &) { DsNFStateChange(); };
}

TFormOutrasNFEs::~TFormOutrasNFEs() = default;

// Creates the controls and their layout but attaches only the handlers of the tax edits and the
// quantity, through MontaTributos; the remaining ones are attached by the constructor afterwards.
// Names given here, such as "Edit10", belong to controls that other methods reach through the
// members.
void TFormOutrasNFEs::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, Txt("tbNovo"), Txt("&Novo"), Txt("Insere novo registro"), 0);
    tbEditar = AdicionaBotao(ToolBar1, Txt("tbEditar"), Txt("&Editar"), Txt("Editar"), 5);
    tbGravar =
        AdicionaBotao(ToolBar1, Txt("tbGravar"), Txt("&Gravar"), Txt("Grava as alterações"), 1);
    tbSelecionar = AdicionaBotao(ToolBar1, Txt("tbSelecionar"), Txt("&Buscar"), Txt("Buscar"), 4);
    tbDuplicar = AdicionaBotao(ToolBar1, Txt("tbDuplicar"), Txt("&Duplicar"), Txt("Duplicar"), 0);
    tbImprimir = AdicionaBotao(ToolBar1, Txt("tbImprimir"), Txt("&Imprimir"), Txt("Imprimir"), 5);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    PanelTitulo = CriaPainelTitulo(this, Txt("SAÍDA DE OUTRAS NF's [v26.07.01.02]"));
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    TDataSource *ds = Nota->DsNF;
    auto *cab = new QWidget(Cliente());
    auto *g = new QGridLayout(cab);
    DBEditParCod = NovoDBEdit(cab, "DBEditParCod", ds, "nfparcod", 9, 70, false);
    bbPar = NovoBotaoLista(cab, "bbPar", Txt("Listagem de Clientes"));
    EditParDes = NovaDescricao(cab, "EditParDes");
    EditParFan = NovaDescricao(cab, "EditParFan");
    g->addLayout(
        LinhaControles({Rotulo(cab, "Parceiro"), DBEditParCod, bbPar, EditParDes, EditParFan}), 0,
        0);
    DBEditOpnfCod = NovoDBEdit(cab, "DBEditOpnfCod", ds, "nfopnfcod", 9, 70, false);
    bbOpNF = NovoBotaoLista(cab, "bbOpNF", Txt("Listagem de Operações"));
    EditOpNFDes = NovaDescricao(cab, "EditOpNFDes");
    DBEditNFNum = NovoDBEdit(cab, "DBEditNFNum", ds, "nfnum", 9, 80);
    // Number and series are for display: nothing in this form opens them again, not even a new
    // invoice.
    DBEditNFNum->SetReadOnly(true);
    DBEditNFSerie = NovoDBEdit(cab, "DBEditNFSerie", ds, "nfserie", 4, 40);
    DBEditNFSerie->SetReadOnly(true);
    g->addLayout(
        LinhaControles({Rotulo(cab, "Operação"), DBEditOpnfCod, bbOpNF, EditOpNFDes,
                        Rotulo(cab, "Número"), DBEditNFNum, Rotulo(cab, "Série"), DBEditNFSerie}),
        1, 0);
    DBEditDtEmi = NovoDBEdit(cab, "DBEditDtEmi", ds, "nfdtemi", 0, 130);
    DBEditDtSai = NovoDBEdit(cab, "DBEditDtSai", ds, "nfdtsai", 0, 130);
    cbModelo = new TComboBox(cab);
    cbModelo->SetName(Txt("cbModelo"));
    // The item texts are also data: the first two characters become Nota->Modelo and the first
    // letter of the freight becomes Nota->TipoFrete, so "55 - NFe" gives "55" and "CIF" gives "C".
    // CarregaOperacao selects by index, so the order matters as well.
    cbModelo->Items().Add(Txt("55 - NFe"));
    cbModelo->Items().Add(Txt("01 - Formulário"));
    cbModelo->SetItemIndex(0);
    cbTipoFrete = new TComboBox(cab);
    cbTipoFrete->SetName(Txt("cbTipoFrete"));
    cbTipoFrete->Items().Add(Txt("CIF"));
    cbTipoFrete->Items().Add(Txt("FOB"));
    cbTipoFrete->SetItemIndex(0);
    DBEditNFVol = NovoDBEdit(cab, "DBEditNFVol", ds, "nfvol", 0, 60);
    g->addLayout(LinhaControles({Rotulo(cab, "Emissão"), DBEditDtEmi, Rotulo(cab, "Saída"),
                                 DBEditDtSai, Rotulo(cab, "Modelo"), cbModelo, Rotulo(cab, "Frete"),
                                 cbTipoFrete, Rotulo(cab, "Volumes"), DBEditNFVol}),
                 2, 0);
    DBEditTranspCod = NovoDBEdit(cab, "DBEditTranspCod", ds, "nftranspcod", 9, 70, false);
    bbTransp = NovoBotaoLista(cab, "bbTransp", Txt("Listagem de Transportadoras"));
    EditTranspDes = NovaDescricao(cab, "EditTranspDes");
    DBEditVeiCod = NovoDBEdit(cab, "DBEditVeiCod", ds, "nfveicod", 9, 60, false);
    bbVei = NovoBotaoLista(cab, "bbVei", Txt("Listagem de Veículos"));
    EditVeiDes = NovaDescricao(cab, "EditVeiDes");
    EditVeiPlaca = NovaDescricao(cab, "EditVeiPlaca");
    g->addLayout(
        LinhaControles({Rotulo(cab, "Transportadora"), DBEditTranspCod, bbTransp, EditTranspDes,
                        Rotulo(cab, "Veículo"), DBEditVeiCod, bbVei, EditVeiDes, EditVeiPlaca}),
        3, 0);
    EditCentroCustoCod = EditEntrada(cab, "EditCentroCustoCod", 70);
    bbCentroCusto = NovoBotaoLista(cab, "bbCentroCusto", Txt("Listagem de Centros de Custo"));
    EditCentroCustoDes = NovaDescricao(cab, "EditCentroCustoDes");
    EditContaCod = EditEntrada(cab, "EditContaCod", 70);
    bbConta = NovoBotaoLista(cab, "bbConta", Txt("Listagem de Contas"));
    EditContaDes = NovaDescricao(cab, "EditContaDes");
    g->addLayout(LinhaControles({Rotulo(cab, "Centro de Custo"), EditCentroCustoCod, bbCentroCusto,
                                 EditCentroCustoDes, Rotulo(cab, "Conta"), EditContaCod, bbConta,
                                 EditContaDes}),
                 4, 0);
    GroupBoxLocalSaida = new TGroupBox(Txt("Local de Saída"), cab);
    GroupBoxLocalSaida->setObjectName(Txt("GroupBoxLocalSaida"));
    LabelUF = new TLabel(Txt("UF"), GroupBoxLocalSaida);
    LabelUF->setObjectName(Txt("LabelUF"));
    LabelMun = new TLabel(Txt("Município"), GroupBoxLocalSaida);
    LabelMun->setObjectName(Txt("LabelMun"));
    EditUF = EditEntrada(GroupBoxLocalSaida, "EditUF", 40);
    EditUF->SetMaxLength(2);
    EditUF->SetCharCase(ecUpperCase);
    bbUF = NovoBotaoLista(GroupBoxLocalSaida, "bbUF", Txt("Listagem de Estados"));
    EditUFDes = NovaDescricao(GroupBoxLocalSaida, "EditUFDes");
    EditMun = EditEntrada(GroupBoxLocalSaida, "EditMun", 70);
    bbMun = NovoBotaoLista(GroupBoxLocalSaida, "bbMun", Txt("Listagem de Municípios"));
    EditMunDes = NovaDescricao(GroupBoxLocalSaida, "EditMunDes");
    GroupBoxLocalSaida->setLayout(
        LinhaControles({LabelUF, EditUF, bbUF, EditUFDes, LabelMun, EditMun, bbMun, EditMunDes}));
    // Closed until bbParExit finds a partner whose state is "EX".
    GroupBoxLocalSaida->SetEnabled(false);
    g->addWidget(GroupBoxLocalSaida, 5, 0);
    MemoObs = new TMemo(cab);
    MemoObs->SetName(Txt("MemoObs"));
    MemoObs->setMaximumHeight(50);
    TCompCtrl::Cria(MemoObs)->AceitarMaiusculas();
    g->addWidget(MemoObs, 6, 0);
    v->addWidget(cab);

    PanelProduto = new TPanel(Cliente());
    PanelProduto->SetName(Txt("PanelProduto"));
    bbseta = NovoBotaoLista(PanelProduto, "bbseta", Txt("Muda a busca do produto"));
    bbseta->SetCaption(Txt(">"));
    bbPro = NovoBotaoLista(PanelProduto, "bbPro", Txt("Listagem de Produtos"));
    bbPro->SetCaption(Txt("Pro."));
    Edit10 = EditEntrada(PanelProduto, "Edit10", 110);
    bbPro2 = NovoBotaoLista(PanelProduto, "bbPro2", Txt("Listagem de Produtos"));
    EditProDes = EditEntrada(PanelProduto, "EditProDes", 0, true);
    EditUveCod = EditEntrada(PanelProduto, "EditUveCod", 60, true);
    EditUveDes = EditEntrada(PanelProduto, "EditUveDes", 120, true);
    EditQtdeDisp = EditEntrada(PanelProduto, "EditQtdeDisp", 70, true);
    EditUn = EditEntrada(PanelProduto, "EditUn", 30, true);
    EditMult = EditEntrada(PanelProduto, "EditMult", 50, true);
    EditValor = EditEntrada(PanelProduto, "EditValor", 80);
    TCompCtrl::Cria(EditValor)->AceitarDecimal();
    EditQtde = EditEntrada(PanelProduto, "EditQtde", 70);
    EditCSTIPI = EditEntrada(PanelProduto, "EditCSTIPI", 40);
    EditInfAdc = EditEntrada(PanelProduto, "EditInfAdc", 160);
    auto *pg = new QGridLayout(PanelProduto);
    pg->addLayout(
        LinhaControles({bbseta, bbPro, Edit10, bbPro2, EditProDes, EditUveCod, EditUveDes}), 0, 0);
    pg->addLayout(
        LinhaControles({Rotulo(PanelProduto, "Disp."), EditQtdeDisp, Rotulo(PanelProduto, "Un."),
                        EditUn, Rotulo(PanelProduto, "Mult."), EditMult,
                        Rotulo(PanelProduto, "Valor"), EditValor, Rotulo(PanelProduto, "Qtde."),
                        EditQtde, Rotulo(PanelProduto, "CST IPI"), EditCSTIPI,
                        Rotulo(PanelProduto, "Inf. Adic."), EditInfAdc}),
        1, 0);
    v->addWidget(PanelProduto);
    MontaTributos(v);

    DBGrid2 = new TDBGrid(Cliente());
    DBGrid2->SetName(Txt("DBGrid2"));
    DBGrid2->SetDataSource(Nota->DsNFI);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetOptions(TDBGridOptions(DBGrid2->Options() | dgRowSelect));
    const char *const colunas[][2] = {
        {"nfiprocod", "Produto"},    {"proref", "Referência"},  {"prodes", "Descrição"},
        {"nfiuvecod", "Emb."},       {"nfiuveun", "Un."},       {"nfiuvemult", "Mult."},
        {"nficustoreal", "Custo"},   {"nfiqtde", "Qtde."},      {"valorTotal", "Custo Total"},
        {"nficfopcod", "CFOP"},      {"nficstcod", "CST"},      {"nfialiqicms", "% ICMS"},
        {"nfibcicms", "Base ICMS"},  {"nfivlicms", "Vl. ICMS"}, {"nficsosncod", "CSOSN"},
        {"nficstipicod", "CST IPI"}, {"nfivlipi", "Vl. IPI"},   {"nfiinfadprod", "Inf. Adic."}};
    for (const auto &c : colunas)
        AdicionaColuna(DBGrid2, c[0], Txt(c[1]))->SetWidth(qstrcmp(c[0], "prodes") == 0 ? 220 : 70);
    v->addWidget(DBGrid2, 1);

    // AtualizaRodape writes to panels 3 and 4, so at least five must exist before the first call.
    // The loop adds only those the status bar still lacks.
    while (StatusBar1->Panels().Count() < 5)
        StatusBar1->Panels().Add();
    StatusBar1->Panels()[3].SetWidth(120);
    StatusBar1->Panels()[4].SetWidth(180);
    AtualizaRodape();
}

// Supplies the SQL of each lookup. Type 1 finds the description for the exact code in :0, and type
// 2 lists the rows whose text matches :0. An edit and its button share a branch. For another type
// or an unknown control `sql` stays as the caller passed it. Besides the lookups, ListaProdutos
// and the check of the focused edit in tbGravarClick use it.
void TFormOutrasNFEs::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEditParCod || sender == bbPar) {
        sql = codigo ? Txt("select pardes,parfan from cli join par on cliparcod = parcod where "
                           "parcod = :0")
                     : Txt("select parcod as Código, pardes as RazaoSocial,parfan as Fantasia, "
                           "parcnpjcpf as CNPJ from cli join par on cliparcod = parcod where "
                           "pardes like :0 order by parcod");
    } else if (sender == DBEditOpnfCod || sender == bbOpNF) {
        // The same condition goes into both queries, so an operation that the listing hides is not
        // accepted when its code is typed either. It has to be active, outgoing and linked to the
        // session's company.
        const QString condicao =
            Txt(" opnftopnfcod not in ('DF','TF','CT','SE','ST') and opnfsit = 'A' and "
                "opnfnat = 'S' and exists (select 1 from eol where eolopnfcod = opnfcod and "
                "eolempparcod = ") +
            EmpresaSessaoOutrasNFEs + Txt(")");
        sql = codigo ? Txt("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf where "
                           "opnfcod=:0 and") +
                           condicao
                     : Txt("select opnfcod as Código, opnfdes || ' - ' || coalesce(opnfsta, '') "
                           "as Descrição from opnf where opnfdes like :0 and") +
                           condicao + Txt(" order by opnfdes");
    } else if (sender == DBEditTranspCod || sender == bbTransp) {
        // A comparison with NULL is not true in SQL, so a carrier whose parsit is NULL is left out
        // together with those marked "I".
        sql = codigo ? Txt("select pardes from forn join par on forparcod= :0 and fortforcod = "
                           "'TR' and forparcod=parcod and parsit<>'I'")
                     : Txt("select parcod as Código, pardes as Descrição from forn join par on "
                           "fortforcod = 'TR' and forparcod=parcod and parsit<>'I' where pardes "
                           "like :0 order by pardes");
    } else if (sender == DBEditVeiCod || sender == bbVei) {
        SQLLookupTabela(tipo, sql, Txt("vei"), Txt("veides as Descricao, veiplaca as Placa "),
                        Txt("veicod"), Txt("veides"));
    } else if (sender == EditCentroCustoCod || sender == bbCentroCusto) {
        // Only cost centres at the level configured for the company qualify; groups above that
        // level are found neither by code nor in the listing.
        const QString nivel = Txt(" and cc_nivel = (select conf_nivel_maximo_cc from conf where "
                                  "confempparcod = ") +
                              EmpresaSessaoOutrasNFEs + Txt(")");
        sql = codigo ? Txt("select cc_descricao from centro_custo where cc_id =:0") + nivel
                     : Txt("select cc_id as Código, cc_descricao as Descrição from centro_custo "
                           "where cc_descricao like :0") +
                           nivel + Txt(" order by cc_descricao");
    } else if (sender == EditContaCod || sender == bbConta) {
        sql = codigo ? Txt("select conta_descricao from conta      join grupo_conta on "
                           "conta_gc_id = gc_id where conta_id=:0       and conta_status<>'I' ")
                     : Txt("select conta_id as Código, conta_descricao as Descrição, "
                           "conta_codigo, gc_descricao from conta join grupo_conta on "
                           "conta_gc_id = gc_id where conta_descricao like :0 and "
                           "conta_status<>'I' order by conta_descricao");
    } else if (sender == EditUF || sender == bbUF) {
        sql = codigo ? Txt("select ufdes from uf where ufsigla =:0 ")
                     : Txt("select ufsigla as Código, ufdes as Descrição from uf where ufdes "
                           "like :0 order by ufdes");
    } else if (sender == Edit10 || sender == bbPro || sender == bbPro2) {
        // There is no query by code for products: BuscaProduto resolves a typed code itself,
        // because it also has to settle the package. The listing has one row per package, shows
        // the available quantity cut to whole packages (7.8 appears as 7), and the coalesce keeps
        // products whose estforalinha is NULL.
        if (!codigo)
            sql = Txt("Select procod as Código,uvecod as Codigo_Embalagem,prodes as "
                      "Descrição,uvecodbar as Cod_Barras, uvedes as Embalagem, trunc(") +
                  ExprQtdeDisponivelEmbalagem() +
                  Txt(") as Qtde_Disp, proref as Referência, uveun as Un, uvemult as Mult, "
                      "estcustoreal as Custo, estqtde as Estoque from pro join uve on uveprocod "
                      "= procod join est on estprocod = procod and estempparcod = ") +
                  EmpresaSessaoOutrasNFEs +
                  Txt(" and coalesce(estforalinha, 'N') <> 'S' left join marcas on marcascod = "
                      "promarcascod where prodes like :0 order by prodes");
    } else if (sender == EditMun || sender == bbMun) {
        // The state narrows the municipalities only as a state's two letters (never other text).
        const QString uf = EditUF->Text().trimmed().toUpper();
        // With "SP" typed the text becomes " and munufsigla='SP'". An empty or half-typed state
        // adds nothing, and municipalities of all states are found.
        const QString restricao = QRegularExpression(Txt("^[A-Z]{2}$")).match(uf).hasMatch()
                                      ? Txt(" and munufsigla=") + QuotedStr(uf)
                                      : QString();
        sql = codigo ? Txt("select mundes as Descrição from mun where muncod=:0") + restricao
                     : Txt("select muncod as Código, mundes as Descrição from mun where mundes "
                           "like :0") +
                           restricao + Txt(" order by mundes");
    }
}

void TFormOutrasNFEs::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // FormClose resets the flag, so the question about a draft comes once for each opening, even
    // if the form is shown several times in between.
    if (aberta_)
        return; // once per opening
    aberta_ = true;
    // A draft left by an earlier session of typing is either taken up or deleted. Any answer other
    // than 6, the yes, deletes it, so the question does not come back for the same draft.
    if (TNotaOutrasNFEs::ExisteRascunho()) {
        if (MostraMensagem(Txt("Existe uma nota sendo digitada, deseja recuperar?"),
                           MENS_CONFIRMACAO) == 6) {
            Nota->Abre(TNotaOutrasNFEs::ChaveRascunho());
            tbEditar->SetEnabled(true);
            // This call replaces the cost centre and account with the operation's defaults, so it
            // has to run before MostraCabecalho; in the opposite order the values the user had
            // typed would be lost from the screen.
            CarregaOperacao();
            MostraCabecalho(); // as typed, over the operation's cost centre and account
            bbParExit(nullptr);
        } else {
            TNotaOutrasNFEs::ExcluiRascunho();
        }
    }
    AtualizaRodape();
    DsNFStateChange();
}

void TFormOutrasNFEs::FormClose(QObject *sender, TCloseAction &action)
{
    if (Nota->EmEdicao()) {
        // Answer 6 saves and 7 discards the work; anything else, such as closing the question,
        // keeps the form open and the edit as it was.
        switch (MostraMensagem(Txt("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
        case 6:
            tbGravarClick(tbGravar);
            // tbGravarClick returns nothing and shows its own failures, so the edit state is the
            // only sign of the outcome: still editing means the save did not go through.
            if (Nota->EmEdicao()) {
                action = caNone; // the save failed: the invoice stays on the screen
                return;
            }
            break;
        case 7:
            Nota->Descarta();
            break;
        default:
            action = caNone;
            return;
        }
    }
    Nota->QueryNFE->Close();
    Nota->QueryNFI->Close();
    aberta_ = false;
    TFormBase::FormClose(sender, action);
}

void TFormOutrasNFEs::FormDestroy(QObject *sender)
{
    // The caption of bbPro is itself the search mode, and the constructor reads it back under this
    // same key.
    GravaRegistro(Txt("nf_bbpro_Caption"), bbPro->Caption());
    TFormBase::FormDestroy(sender);
}

void TFormOutrasNFEs::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a function so that the shared key treatment decides whether it
    // runs. It captures `key` and the other arguments by reference, so it is valid only during
    // this call.
    TrataTeclasCadastro(Nota->DsNF, key, AjudaOutrasNFEs, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormOutrasNFEs::FormKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r') && EditInfAdc->hasFocus())
        return; // the edit's own handler confirms the item
    TFormBase::FormKeyPress(sender, key);
}

void TFormOutrasNFEs::tbNovoClick(QObject *)
{
    // The new row comes first; the bound edits then show that row. The loop below only has to
    // empty the controls that have no field behind them and would otherwise still show the earlier
    // invoice.
    Nota->Novo();
    for (TEdit *e : {EditParDes, EditParFan, EditOpNFDes, EditTranspDes, EditVeiDes, EditVeiPlaca,
                     EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes, EditUF,
                     EditUFDes, EditMun, EditMunDes})
        e->SetText(QString());
    MemoObs->Clear();
    cbTipoFrete->SetItemIndex(0);
    cbModelo->SetItemIndex(0);
    LimpaEntrada();
    AtualizaRodape();
    tbEditar->SetEnabled(false);
    // a new invoice has no items: partner and operation are open again, also for the edit that
    // kept the focus since it was closed over an earlier invoice's items
    DBEditParCod->SetReadOnly(false);
    DBEditOpnfCod->SetReadOnly(false);
    DBEditParCod->SetFocus();
}

// Returns 0 when the query is closed or has no row, so callers can ask without checking the query
// themselves. Editing, printing and duplicating all turn back on that 0.
int TFormOutrasNFEs::NotaAtual() const
{
    TQuery *nf = Nota->QueryNF;
    return nf->Active() && !nf->IsEmpty() ? nf->FieldByName(Txt("nfcod")).AsInteger() : 0;
}

void TFormOutrasNFEs::tbEditarClick(QObject *)
{
    const int nf = NotaAtual();
    if (nf == 0)
        return;
    // An empty text means the edit is allowed; otherwise the text is the reason shown to the user.
    // The question is asked at the click, before Nota enters the edit state, so a refused invoice
    // stays untouched.
    const QString recusa = RecusaEdicaoOutrasNFEs(nf, Sessao.CodigoEmpresa);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        return;
    }
    Nota->Edita();
    tbEditar->SetEnabled(false);
}

// Saves in a fixed order: check the focused code, pass the header to the row, write the draft,
// then store the invoice from it. A failure at any step leaves through a catch with the edit still
// open, which FormClose relies on. Only after success is the invoice opened again under its final
// code.
void TFormOutrasNFEs::tbGravarClick(QObject *)
{
    if (!Nota->EmEdicao())
        return;
    TOutrasNFEsGravada g;
    try {
        // A toolbar click or a shortcut can leave the focus in the edit, so its exit check may not
        // have run. The code in the focused control is therefore validated here before anything is
        // written.
        ValidaCodigoExistente(QApplication::focusWidget(), [this](QObject *c, int t, QString &sql) {
            RetornaSQLLookup(c, t, sql);
        });
        // Model and freight are plain members of Nota, not bound fields, so the combos' current
        // choice has to be copied before the draft is written.
        Nota->Modelo = cbModelo->Text().left(2);
        Nota->TipoFrete = cbTipoFrete->Text().left(1);
        // Must come before GravaRascunho, since it puts the unbound edits into the row the draft
        // is written from.
        PassaCabecalho();
        Nota->GravaRascunho(); // the header's checks; the last changes reach the work copy
        TDadosGravacaoOutrasNFEs d;
        d.Nota = NotaAtual();
        d.Empresa = Sessao.CodigoEmpresa;
        d.Usuario = Sessao.CodigoUsuario;
        d.Rotina = PanelTitulo->Caption();
        d.Observacao = MemoObs->Text();
        TQuery *nf = Nota->QueryNF;
        // These four come from the row and not from the edits, so they already follow the rules of
        // PassaCabecalho: an empty or zero code arrives as NULL and the state in capitals.
        d.CentroCusto = nf->FieldByName(Txt("nf_cc_id")).Value();
        d.Conta = nf->FieldByName(Txt("nf_conta_id")).Value();
        d.UF = nf->FieldByName(Txt("nfufsigla")).Value();
        d.Municipio = nf->FieldByName(Txt("nfmuncod")).Value();
        g = GravaOutrasNFEs(d, this);
    } catch (const EAbort &) {
        // EAbort is the silent exception: the operation ends without a message, and the invoice
        // stays in edit.
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The save returns the code of the stored invoice, which replaces the work copy on the screen;
    // the header, footer and buttons are then refreshed from it.
    Nota->Abre(g.Codigo);
    MostraCabecalho();
    AtualizaRodape();
    DsNFStateChange();
    MostraMensagem(Txt("Nota fiscal gravada com sucesso."), MENS_INFORMACAO);
    tbEditar->SetEnabled(true);
    tbDuplicar->SetEnabled(true);
}

void TFormOutrasNFEs::tbSelecionarClick(QObject *)
{
    // An edit in progress is cancelled before the dialog opens, because the search uses the same
    // invoice query. Dismissing the dialog does not bring the edit back.
    if (Nota->EmEdicao())
        Nota->Cancela();
    // descending: the dialog opens sorted by its search column, the number, ascending
    if (!PesquisaRegistro(Txt("select nfcod, nfnum, parcod as Código_cli, pardes as Descrição, "
                              "parcnpjcpf as CNPJ from nf join par on parcod = nfparcod where "
                              "cast(nfnum as varchar) like :0 and nfmodelo = '55' and "
                              "nftipoemissao = 'P' and nfcod > 0 order by nfnum desc"),
                          Nota->DsNF, nullptr, true))
        return;
    // The dialog leaves the chosen invoice in the query it was given, so NotaAtual reads the
    // choice and Abre then loads that invoice in full.
    Nota->Abre(NotaAtual());
    MostraCabecalho();
    AtualizaRodape();
    DsNFStateChange();
    tbEditar->SetEnabled(NotaAtual() != 0);
    tbDuplicar->SetEnabled(NotaAtual() != 0);
}

void TFormOutrasNFEs::tbDuplicarClick(QObject *)
{
    // The source's code is taken before Duplica runs, because afterwards the current row is the
    // copy.
    const int origem = NotaAtual();
    if (origem <= 0)
        return;
    try {
        Nota->Duplica(origem);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    MostraCabecalho();
    AtualizaRodape();
    DsNFStateChange();
    // Switched off so that the copy is not duplicated again while being typed; a save or a
    // successful search switches it on once more.
    tbDuplicar->SetEnabled(false);
}

void TFormOutrasNFEs::tbImprimirClick(QObject *)
{
    const int nf = NotaAtual();
    if (nf <= 0)
        return;
    TRelatorioVisualizador relatorio(Txt("ov_mapa_sep_nf"));
    relatorio.AdicionarParametroInteiro(Txt("P_NFCOD"), nf);
    relatorio.Gerar(frVisualizar);
}

// Copies the row's unbound header values to the screen, the opposite direction of PassaCabecalho.
// A field handled in one of the two has to be handled in the other, or it is lost on reopening or
// on saving.
void TFormOutrasNFEs::MostraCabecalho()
{
    TQuery *nf = Nota->QueryNF;
    // A NULL code empties both edits and runs no query; otherwise the description is read again by
    // code, since the row stores only the code.
    const auto mostra = [](TEdit *codigo, TEdit *descricao, const Variant &valor, const char *sql) {
        codigo->SetText(valor.IsNull() ? QString() : valor.AsString());
        descricao->SetText(valor.IsNull() ? QString()
                                          : RetornaValorSQL(Txt(sql), valor).AsString());
    };
    const auto campo = [nf](const char *c) { return nf->FieldByName(Txt(c)).Value(); };
    mostra(EditCentroCustoCod, EditCentroCustoDes, campo("nf_cc_id"),
           "select cc_descricao from centro_custo where cc_id = :0");
    mostra(EditContaCod, EditContaDes, campo("nf_conta_id"),
           "select conta_descricao from conta where conta_id = :0");
    mostra(EditUF, EditUFDes, campo("nfufsigla"), "select ufdes from uf where ufsigla = :0");
    mostra(EditMun, EditMunDes, campo("nfmuncod"), "select mundes from mun where muncod = :0");
    MemoObs->SetText(nf->FieldByName(Txt("nfobs")).AsString());
}

void TFormOutrasNFEs::PassaCabecalho()
{
    // Fields accept values only while the data set is in edit or insert, so outside an edit the
    // method does nothing. ConfirmaItem, the save and the deletion of an item call it so that the
    // row is up to date before they go on.
    if (!Nota->EmEdicao())
        return;
    TQuery *nf = Nota->QueryNF;
    nf->FieldByName(Txt("nf_cc_id")).SetValue(CodigoOuNulo(EditCentroCustoCod));
    nf->FieldByName(Txt("nf_conta_id")).SetValue(CodigoOuNulo(EditContaCod));
    // " sp " is stored as "SP", and an empty edit as NULL rather than as an empty text.
    const QString uf = EditUF->Text().trimmed().toUpper();
    nf->FieldByName(Txt("nfufsigla")).SetValue(uf.isEmpty() ? Variant::Null() : Variant(uf));
    nf->FieldByName(Txt("nfmuncod")).SetValue(CodigoOuNulo(EditMun));
    nf->FieldByName(Txt("nfobs")).SetAsString(MemoObs->Text());
}

// Loads the operation into Nota and proposes its model, cost centre and account, replacing what
// was typed there. Callers that want to keep the row's own values have to run MostraCabecalho
// afterwards, as FormShow does.
void TFormOutrasNFEs::CarregaOperacao()
{
    // An empty query is acceptable during an edit, when the row may not have been posted yet;
    // without an edit there is no operation to read.
    if (!Nota->QueryNF->Active() || (Nota->QueryNF->IsEmpty() && !Nota->EmEdicao()))
        return;
    const int opnf = Nota->QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger();
    Nota->CarregaOperacao(opnf);
    cbModelo->SetItemIndex(Nota->Operacao.Status == QLatin1String("G") ? 1 : 0);
    // Emptied before the early return, so clearing the operation also clears the cost centre and
    // account it had proposed.
    for (TEdit *e : {EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes})
        e->SetText(QString());
    if (opnf <= 0)
        return;
    // The inner join yields no row when the operation has no cost centre, and the edits then stay
    // empty. The account below works the same way.
    auto cc = AbreConsultaSQL(Txt("select distinct cc_id,cc_descricao from opnf      join "
                                  "centro_custo on opnf_cc_id = cc_id where opnfcod = :0"),
                              opnf);
    if (!cc->Eof()) {
        EditCentroCustoCod->SetText(cc->Fields(0).AsString());
        EditCentroCustoDes->SetText(cc->Fields(1).AsString());
    }
    auto conta = AbreConsultaSQL(Txt("select distinct conta_id,conta_descricao from opnf      "
                                     "join conta on opnf_conta_id  = conta_id where opnfcod = :0"),
                                 opnf);
    if (!conta->Eof()) {
        EditContaCod->SetText(conta->Fields(0).AsString());
        EditContaDes->SetText(conta->Fields(1).AsString());
    }
}

// Opens the place of departure only when the partner's municipality lies in the state "EX". An
// empty, zero or non-numeric code counts as not abroad and runs no query. The sender is not used,
// so FormShow can pass null.
void TFormOutrasNFEs::bbParExit(QObject *)
{
    const QString codigo = DBEditParCod->Text().trimmed();
    bool exterior = false;
    if (!codigo.isEmpty() && codigo.toInt() > 0)
        exterior = RetornaValorSQL(Txt("select ufsigla from par join mun on muncod = parmuncod "
                                       "join uf on munufsigla = ufsigla where parcod = :0"),
                                   codigo.toInt())
                       .AsString() == QLatin1String("EX");
    GroupBoxLocalSaida->SetEnabled(exterior);
    for (TLabel *l : {LabelUF, LabelMun})
        l->Font().SetColor(exterior ? CorLocalSaida : clBlack);
}

void TFormOutrasNFEs::bbsetaClick(QObject *)
{
    // Goes round "Pro.", "Ref.", "C.B." and back to "Pro.". These captions are compared as text in
    // BuscaProduto, Edit10KeyPress and the constructor, so a change of wording has to be made in
    // all of them.
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? Txt("Ref.")
                      : atual == QLatin1String("Ref.") ? Txt("C.B.")
                                                       : Txt("Pro."));
}

bool TFormOutrasNFEs::ListaProdutos()
{
    // The listing writes straight into these edits. The earlier texts are kept so that a dismissed
    // dialog, or a choice without a positive product and package, puts them back below.
    const QString codigo = Edit10->Text(), embalagem = EditUveCod->Text(),
                  descricao = EditProDes->Text();
    QString sql;
    RetornaSQLLookup(bbPro, 2, sql);
    // The target edits match the first three columns of the product query: procod, uvecod and
    // prodes. Reordering that select would put values in the wrong edits.
    if (MostraListagem(nullptr, {Edit10, EditUveCod}, true, true, false, sql, {EditProDes}) &&
        Edit10->Text().toInt() > 0 && EditUveCod->Text().toInt() > 0)
        return true;
    Edit10->SetText(codigo);
    EditUveCod->SetText(embalagem);
    EditProDes->SetText(descricao);
    return false;
}

bool TFormOutrasNFEs::EscolheEmbalagem(int produto)
{
    // the product is a number read from the database; the typed filter stays bound
    const QString sql =
        Txt("select procod as Código,uvecod as Embalagem,prodes as Descrição,uvedes as EmbDes, "
            "uveun as Un, uvemult as Mult, proref as Referência, uvecodbar as Cod_Barras from pro "
            "join uve on uveprocod = procod join est on estprocod = procod and estempparcod = ") +
        EmpresaSessaoOutrasNFEs +
        Txt(" and coalesce(estforalinha, 'N') <> 'S' where procod = %1 and prodes like :0 order "
            "by prodes, uvecod")
            .arg(produto);
    // Used when a product has more than one package. If none is chosen, only the package is
    // emptied; the product code and its description stay in place.
    if (MostraListagem(nullptr, {Edit10, EditUveCod}, false, true, false, sql, {EditProDes}) &&
        EditUveCod->Text().toInt() > 0)
        return true;
    EditUveCod->SetText(QString());
    return false;
}

// Turns the text of Edit10 into a product and a package, and returns true only when both are
// settled. Empty text clears the descriptions, a package already present only has its product
// description read again, and anything else is searched by the mode in bbPro's caption. When the
// search finds nothing the user is sent to the listing, whose result becomes the return value.
bool TFormOutrasNFEs::BuscaProduto()
{
    const QString texto = Edit10->Text().trimmed();
    if (texto.isEmpty()) {
        EditProDes->SetText(QString());
        EditUveCod->SetText(QString());
        EditUveDes->SetText(QString());
        return false;
    }
    // A filled package means the pair was chosen elsewhere, for instance by a double click on the
    // item grid, so the package must not be asked for again.
    if (!EditUveCod->Text().isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(Txt("select prodes from pro      left join marcas on "
                                "marcascod=promarcascod      join uve    on uveprocod = procod "
                                "where uvecod = :0 and       procod = :1"),
                            VarArrayOf({EditUveCod->Text().toInt(), texto.toInt()}))
                .AsString());
        return true;
    }
    const QString modo = bbPro->Caption();
    const QString condicao = modo == QLatin1String("Ref.")   ? Txt("proref=:1")
                             : modo == QLatin1String("C.B.") ? Txt("uvecodbar = :1")
                                                             : Txt("procod=:1");
    bool numero = false;
    const int codigo = texto.toInt(&numero);
    // The key of this mode is a number, so text such as "abc" cannot match and the listing opens
    // at once, without a query.
    if (modo == QLatin1String("Pro.") && !numero) {
        Edit10->SetText(QString());
        return ListaProdutos();
    }
    // Only the product code is sent as a number. References and bar codes stay text, so the
    // leading zeros of "00123" still count in the comparison.
    const Variant chave = modo == QLatin1String("Pro.") ? Variant(codigo) : Variant(texto);
    // One row per product, with the number of packages that met the condition. A bar code that
    // matches one of three packages counts 1 and settles that package; a reference of the same
    // product counts 3 and leads to the choice of a package. When the count is 1, min(uvecod) is
    // that single package.
    auto q = AbreConsultaSQL(
        Txt("select procod, prodes, min(uvecod), count(uvecod) as qtde from pro join uve on "
            "uveprocod = procod join est on estprocod = procod and estempparcod = :0 where ") +
            condicao + Txt(" and coalesce(estforalinha, 'N') <> 'S' group by procod, prodes"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), chave}));
    if (q->Eof()) {
        Edit10->SetText(QString());
        return ListaProdutos();
    }
    const int produto = q->Fields(0).AsInteger();
    // The typed reference or bar code is replaced by the product code, because the methods that
    // follow read Edit10 as a number whatever the search mode.
    Edit10->SetText(QString::number(produto));
    EditProDes->SetText(q->Fields(1).AsString());
    if (q->Fields(3).AsInteger() == 1) {
        EditUveCod->SetText(q->Fields(2).AsString());
        return true;
    }
    return EscolheEmbalagem(produto);
}

void TFormOutrasNFEs::bbProClick(QObject *)
{
    if (!Nota->EmEdicao())
        return;
    if (!ListaProdutos())
        return;
    // Set before VerificaItemExistente, which moves the focus: if that sets off Edit10Exit, the
    // exit finds the product settled and does not search a second time.
    produtoResolvido_ = Edit10->Text();
    VerificaItemExistente();
    CarregaEmbalagem();
}

void TFormOutrasNFEs::bbPro2Click(QObject *sender)
{
    if (!Nota->EmEdicao())
        return;
    // The partner is needed later by EditQtdeExit to read the taxes, so the product listing is
    // held back until one is set.
    if (Nota->QueryNF->FieldByName(Txt("nfparcod")).AsInteger() <= 0) {
        MostraMensagem(Txt("Informe a Empresa Origem desta nota fiscal."), MENS_ADVERTENCIA);
        Edit10->SetText(QString());
        return;
    }
    bbProClick(sender);
}

void TFormOutrasNFEs::Edit10KeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbPro);
    // The space may already have been used up to open the listing, leaving a null key. Characters
    // below the space, such as Backspace, pass through, and references and bar codes may contain
    // letters, so digits are enforced only for product codes.
    if (!key.isNull() && bbPro->Caption() == QLatin1String("Pro.") && key >= QChar(' '))
        FiltraTeclaNumerica(key);
}

void TFormOutrasNFEs::VerificaItemExistente()
{
    const int produto = Edit10->Text().toInt();
    const int embalagem = EditUveCod->Text().toInt();
    if (produto <= 0 || embalagem <= 0)
        return;
    // The focus goes on to the value whether or not the item is already in the note.
    EditValor->SetFocus();
    // When it finds the item, the item query stands on that row, and the code below reads or
    // deletes the current row without searching again.
    if (!Nota->LocalizaItem(produto, embalagem))
        return;
    const QString resposta = PerguntaRegistroExistente();
    TQuery *i = Nota->QueryNFI;
    if (resposta == QLatin1String("mrAlterar")) {
        EditValor->SetText(
            FormatFloat(Txt("#,##0.00"), i->FieldByName(Txt("nficustoreal")).AsFloat()));
        EditQtde->SetText(i->FieldByName(Txt("nfiqtde")).AsString());
        EditCSTIPI->SetText(i->FieldByName(Txt("nficstipicod")).AsString());
        EditInfAdc->SetText(i->FieldByName(Txt("nfiinfadprod")).AsString());
    } else if (resposta == QLatin1String("mrExcluir")) {
        // The typed header goes into the invoice row before the items change, in the same order
        // that ConfirmaItem follows.
        PassaCabecalho();
        Nota->ExcluiItemAtual();
        AtualizaRodape();
        LimpaEntrada();
    } else {
        // Any other answer gives up the entry. With Edit10 and EditUveCod now empty, the
        // CarregaEmbalagem that follows in the callers stops at its first check.
        LimpaEntrada();
    }
}

void TFormOutrasNFEs::CarregaEmbalagem()
{
    const int produto = Edit10->Text().toInt();
    const int embalagem = EditUveCod->Text().toInt();
    if (produto <= 0 || embalagem <= 0)
        return;
    const TEmbalagemOutrasNFEs e = Nota->CarregaEmbalagem(produto, embalagem);
    if (!e.Encontrada)
        return;
    EditUveDes->SetText(e.Descricao);
    EditUn->SetText(e.Unidade);
    // The mask shows up to four decimals and no trailing zeros, so 12 appears as 12 and 0.25 keeps
    // both its decimals. ItemDigitado reads this text back as the multiplier.
    EditMult->SetText(FormatFloat(Txt("0.####"), e.Multiplicador));
    EditValor->SetText(FormatFloat(Txt("#,##0.00"), e.Custo));
    EditQtde->SetText(Txt("0"));
    EditQtdeDisp->SetText(FormatFloat(Txt("0.####"), e.QtdeDisponivel));
}

void TFormOutrasNFEs::Edit10Exit(QObject *)
{
    // Opening a listing takes the focus away from the edit; without the ListagemAberta test that
    // exit would start another search behind the open dialog.
    if (!Nota->EmEdicao() || ListagemAberta)
        return;
    if (Edit10->Text().trimmed().isEmpty()) {
        BuscaProduto(); // clears the descriptions; leaving an empty edit asks for nothing
        return;
    }
    // All three conditions count: a product was resolved, its text has not changed since, and the
    // package is still filled. If one fails, the search runs again.
    if (!produtoResolvido_.isEmpty() && Edit10->Text() == produtoResolvido_ &&
        !EditUveCod->Text().isEmpty())
        return; // settled already (a listing's choice)
    try {
        // Thrown inside the try so that a missing partner ends like any other failure here: the
        // product is cleared, the focus goes to the partner and the message is shown.
        if (Nota->QueryNF->FieldByName(Txt("nfparcod")).AsInteger() <= 0)
            throw Exception(Txt("Informe o Empresa Origem desta nota fiscal."));
        if (BuscaProduto()) {
            produtoResolvido_ = Edit10->Text();
            VerificaItemExistente();
            CarregaEmbalagem();
        }
    } catch (const EAbort &) {
        // A silent abort is passed on instead of being shown as a message. Its catch has to stand
        // before the one for Exception, which would take it as well.
        throw;
    } catch (const Exception &e) {
        Edit10->SetText(QString());
        DBEditParCod->SetFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// Gathers the item panel into one item without changing the screen. The quantity stays as typed
// text, while the value, multiplier and available quantity are converted to numbers here.
TItemOutrasNFEs TFormOutrasNFEs::ItemDigitado() const
{
    TItemOutrasNFEs i;
    i.Produto = Edit10->Text().toInt();
    i.Embalagem = EditUveCod->Text().toInt();
    i.DescricaoEmbalagem = EditUveDes->Text();
    i.Unidade = EditUn->Text();
    i.Multiplicador = ExtraiValor(EditMult->Text());
    i.Quantidade = EditQtde->Text();
    i.Valor = ExtraiValor(EditValor->Text());
    i.QtdeDisponivel = ExtraiValor(EditQtdeDisp->Text());
    i.CSTIPI = EditCSTIPI->Text();
    i.InfAdicional = EditInfAdc->Text();
    const TTributosItemOutrasNFEs t = TributosDigitados();
    for (const auto &linha : EditsTributosOutras())
        for (const TEditTributo &e : linha) {
            const QString coluna = QString::fromLatin1(e.coluna);
            // A tax number is always stored, also when it is 0, while an empty tax text becomes
            // NULL.
            if (e.numero)
                i.Tributos[coluna] = t.*e.numero;
            else
                i.Tributos[coluna] = (t.*e.texto).isEmpty() ? Variant::Null() : Variant(t.*e.texto);
        }
    // CFOP has its own integer member in the item, so it is taken out of the column map to keep it
    // from being supplied twice.
    i.CFOP = t.nficfopcod.toInt();
    i.Tributos.erase(Txt("nficfopcod"));
    // PIS and COFINS have no edits on the screen; they are worked out here from the tax data
    // EditQtdeExit kept. Without that data these columns are not in the map at all.
    if (linha_) {
        // Quantity times value times the package multiplier: 2 packages at 10.50 with a multiplier
        // of 12 give 252.
        const double valorItem = ExtraiValor(i.Quantidade) * i.Valor * i.Multiplicador;
        const TPisCofinsItemOutrasNFEs p =
            CalculaPisCofinsOutrasNFEs(*linha_, ExtraiValor(i.Quantidade), valorItem, 0);
        i.Tributos[Txt("nficstpiscofinscod")] = p.nficstpiscofinscod;
        i.Tributos[Txt("nfialiqpis")] = p.nfialiqpis;
        i.Tributos[Txt("nfivlpautapis")] = p.nfivlpautapis;
        i.Tributos[Txt("nfivlpis")] = p.nfivlpis;
        i.Tributos[Txt("nfialiqcofins")] = p.nfialiqcofins;
        i.Tributos[Txt("nfivlpautacofins")] = p.nfivlpautacofins;
        i.Tributos[Txt("nfivlcofins")] = p.nfivlcofins;
        i.Tributos[Txt("nficbenef")] = p.nficbenef;
        i.Tributos[Txt("nficlasstribcod")] = linha_->ClassTrib;
    }
    return i;
}

// Moves the typed item into the note. On a failure the panel keeps its contents so the user can
// correct them; only after success is it emptied and the focus returned to Edit10 for the next
// product.
void TFormOutrasNFEs::ConfirmaItem()
{
    if (Nota->QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger() <= 0) {
        MostraMensagem(Txt("Informe a operação da nota fiscal."), MENS_ADVERTENCIA);
        return;
    }
    // The combos are copied again for every item, since model and freight may have been changed
    // after the previous one and Nota holds them as plain members.
    Nota->Modelo = cbModelo->Text().left(2);
    Nota->TipoFrete = cbTipoFrete->Text().left(1);
    try {
        PassaCabecalho();
        Nota->ConfirmaItem(ItemDigitado());
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    AtualizaRodape();
    LimpaEntrada();
    Edit10->SetFocus();
}

void TFormOutrasNFEs::EditInfAdcKeyPress(QObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    // The key is consumed so that Enter does nothing beyond confirming the item. FormKeyPress
    // stands aside for this same edit, which leaves the whole treatment to this handler.
    key = QChar();
    ConfirmaItem();
}

void TFormOutrasNFEs::DBGrid2DblClick(QObject *)
{
    TQuery *i = Nota->QueryNFI;
    if (!Nota->EmEdicao() || !i->Active() || i->IsEmpty())
        return;
    // With the marker empty, changing Edit10 does not wipe the package set next, and Edit10Exit
    // does not take the product as settled. The exit called by hand then keeps the given package,
    // finds the item in the note and asks whether to change or delete it.
    produtoResolvido_.clear();
    Edit10->SetText(i->FieldByName(Txt("nfiprocod")).AsString());
    EditUveCod->SetText(i->FieldByName(Txt("nfiuvecod")).AsString());
    Edit10Exit(Edit10);
}

void TFormOutrasNFEs::LimpaEntrada()
{
    // Cleared before the edits, so that emptying Edit10 finds no resolved product to drop.
    produtoResolvido_.clear();
    for (TEdit *e : {Edit10, EditProDes, EditUveCod, EditUveDes, EditQtdeDisp, EditUn, EditMult,
                     EditValor, EditQtde, EditCSTIPI, EditInfAdc})
        e->SetText(QString());
    for (TEdit *e : EditsTributos)
        e->SetText(QString());
    // Without this the next item could be confirmed with the PIS and COFINS data of the previous
    // product.
    linha_.reset();
}

// Takes both figures from Nota, so it has to be called after each change of items or of invoice.
// MontaTela creates the panels it writes to.
void TFormOutrasNFEs::AtualizaRodape()
{
    StatusBar1->Panels()[3].SetText(Txt("Qtde. Itens: ") + QString::number(Nota->QtdeItens));
    StatusBar1->Panels()[4].SetText(Txt("Valor Total: ") +
                                    FormatFloat(Txt("#,##0.00"), Nota->ValorTotal));
}

// Brings the whole form in line with the edit state: first the toolbar by the user's rights, then
// the item panel, the listing buttons and the unbound header edits. It depends only on Nota and
// the rights, so it can be called as often as needed.
void TFormOutrasNFEs::DsNFStateChange()
{
    AtualizaBotoesToolbarPermissoes(Nota->DsNF, this, incluir_, excluir_, alterar_);
    const bool editando = Nota->EmEdicao();
    // Has to follow the toolbar helper, whose own decision on the button would otherwise stand
    // during an edit.
    if (editando)
        tbEditar->SetEnabled(false);
    for (TEdit *e : {Edit10, EditQtde, EditValor, EditInfAdc, EditCSTIPI}) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditUveCod, EditUveDes, EditQtdeDisp, EditUn, EditMult})
        e->SetEnabled(editando);
    for (TEdit *e : EditsTributos)
        e->SetEnabled(editando);
    for (TSpeedButton *b : {bbPar, bbOpNF, bbTransp, bbVei, bbPro, bbPro2, bbseta, bbCentroCusto,
                            bbConta, bbUF, bbMun})
        b->SetEnabled(editando);
    // These two are made read-only instead of disabled, so their codes can still be selected and
    // copied outside an edit.
    EditCentroCustoCod->SetReadOnly(!editando);
    EditContaCod->SetReadOnly(!editando);
    MemoObs->SetEnabled(editando);
}

// Builds one line of captions and edits for each inner list of the table and files each edit in
// EditsTributos under its column name. The other methods find the edits only through that map, so
// a column added to the table appears, is read and is written without further code here.
void TFormOutrasNFEs::MontaTributos(QVBoxLayout *v)
{
    auto *painel = new TPanel(Cliente());
    painel->SetName(Txt("PanelTributos"));
    auto *g = new QVBoxLayout(painel);
    g->setContentsMargins(2, 0, 2, 0);
    for (const auto &linha : EditsTributosOutras()) {
        QList<QWidget *> controles;
        for (const TEditTributo &e : linha) {
            const QString coluna = QString::fromLatin1(e.coluna);
            // The joined name is a temporary that lives until the call ends, which is long enough
            // because EditEntrada turns it into a string of its own. Numbers get 64 pixels and
            // codes 44.
            TEdit *edit =
                EditEntrada(painel, ("Edit_" + std::string(e.coluna)).c_str(), e.numero ? 64 : 44);
            EditsTributos.insert(coluna, edit);
            controles << Rotulo(painel, e.rotulo) << edit;
        }
        g->addLayout(LinhaControles(controles));
    }
    v->addWidget(painel);
    // These members are second names for edits already in the map. A column name that is not in
    // the table would give a null pointer here and a crash where its handler is attached below.
    EditAliqICMS = EditsTributos.value(Txt("nfialiqicms"));
    EditAliqCredSN = EditsTributos.value(Txt("nfialiqcredsn"));
    EditAliqICMSST = EditsTributos.value(Txt("nfialiqicmsst"));
    EditAliqIPI = EditsTributos.value(Txt("nfialiqipi"));
    EditAliqIBSMun = EditsTributos.value(Txt("nfiibsaliqmun"));
    EditAliqIBSUF = EditsTributos.value(Txt("nfiibsaliquf"));
    EditAliqCBS = EditsTributos.value(Txt("nficbsaliq"));
    EditQtde->OnExit = {this, &TFormOutrasNFEs::EditQtdeExit};
    EditAliqICMS->OnExit = {this, &TFormOutrasNFEs::EditAliqICMSExit};
    EditAliqCredSN->OnExit = {this, &TFormOutrasNFEs::EditAliqCredSNExit};
    EditAliqICMSST->OnExit = {this, &TFormOutrasNFEs::EditAliqICMSSTExit};
    EditAliqIPI->OnExit = {this, &TFormOutrasNFEs::EditAliqIPIExit};
    EditAliqIBSMun->OnExit = {this, &TFormOutrasNFEs::EditAliqIBSMunExit};
    EditAliqIBSUF->OnExit = {this, &TFormOutrasNFEs::EditAliqIBSUFExit};
    EditAliqCBS->OnExit = {this, &TFormOutrasNFEs::EditAliqCBSExit};
}

// Reads all tax edits into one structure, the input of the calculations and of ItemDigitado. It
// changes nothing on the screen, and MostraTributos writes the same structure back.
TTributosItemOutrasNFEs TFormOutrasNFEs::TributosDigitados() const
{
    TTributosItemOutrasNFEs t;
    for (const auto &linha : EditsTributosOutras())
        for (const TEditTributo &e : linha) {
            const QString texto = EditsTributos.value(QString::fromLatin1(e.coluna))->Text();
            if (e.numero)
                t.*e.numero = LeNumeroEditOutrasNFEs(texto);
            else
                t.*e.texto = texto.trimmed();
        }
    // The IPI code sits in the product panel and not in the table, so it is read here and written
    // in MostraTributos separately.
    t.nficstipicod = EditCSTIPI->Text().trimmed();
    return t;
}

void TFormOutrasNFEs::MostraTributos(const TTributosItemOutrasNFEs &t)
{
    for (const auto &linha : EditsTributosOutras())
        for (const TEditTributo &e : linha)
            EditsTributos.value(QString::fromLatin1(e.coluna))
                ->SetText(e.numero ? FormataNumeroEditOutrasNFEs(t.*e.numero) : t.*e.texto);
    EditCSTIPI->SetText(t.nficstipicod);
}

// Proposes the item's taxes once the quantity is known, because the tax data are read for a given
// operation, product, company, partner and quantity. The result stays in linha_ for ItemDigitado,
// while the proposed figures go to the edits, where the user can still change them.
void TFormOutrasNFEs::EditQtdeExit(QObject *)
{
    const int produto = Edit10->Text().toInt();
    const int operacao = Nota->QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger();
    const int parceiro = Nota->QueryNF->FieldByName(Txt("nfparcod")).AsInteger();
    const double qtde = ExtraiValor(EditQtde->Text());
    // Dropped before the checks, so a quantity changed to 0 or a missing partner does not leave
    // the tax data of the earlier quantity behind.
    linha_.reset();
    if (!Nota->EmEdicao() || produto <= 0 || operacao <= 0 || parceiro <= 0 || qtde <= 0)
        return;
    linha_ = LeTributacaoOutrasNFEs(operacao, produto, Sessao.CodigoEmpresa, parceiro, qtde);
    if (!linha_)
        return; // refused at confirmation, by the tax-data check
    // The proposal starts from what the edits hold, so whatever it does not set keeps the typed
    // value.
    TTributosItemOutrasNFEs t = TributosDigitados();
    PropoeTributosOutrasNFEs(*linha_, qtde, ExtraiValor(EditValor->Text()),
                             ExtraiValor(EditMult->Text()), t);
    MostraTributos(t);
}

// Reads all the tax edits, lets `calculo` change the structure, and writes all of them back. A
// calculation can therefore use any tax figure and change several at once; the edits it did not
// touch are rewritten from the values just read.
void TFormOutrasNFEs::Recalcula(const std::function<void(TTributosItemOutrasNFEs &)> &calculo)
{
    TTributosItemOutrasNFEs t = TributosDigitados();
    calculo(t);
    MostraTributos(t);
}

void TFormOutrasNFEs::EditAliqICMSExit(QObject *)
{
    // The quantity is not part of the tax structure, so it is read when the edit is left and
    // handed to the calculation by value. The ST and IPI handlers do the same.
    Recalcula([q = ExtraiValor(EditQtde->Text())](auto &t) { RecalculaIcmsOutrasNFEs(t, q); });
}

void TFormOutrasNFEs::EditAliqCredSNExit(QObject *)
{
    // The same product as in ItemDigitado, so both work on one item value: 3 packages at 4.00 with
    // a multiplier of 6 give 72.
    const double valorItem = ExtraiValor(EditQtde->Text()) * ExtraiValor(EditValor->Text()) *
                             ExtraiValor(EditMult->Text());
    Recalcula([valorItem](auto &t) { RecalculaCredSNOutrasNFEs(t, valorItem); });
}

void TFormOutrasNFEs::EditAliqICMSSTExit(QObject *)
{
    Recalcula([q = ExtraiValor(EditQtde->Text())](auto &t) { RecalculaIcmsStOutrasNFEs(t, q); });
}

void TFormOutrasNFEs::EditAliqIPIExit(QObject *)
{
    Recalcula([q = ExtraiValor(EditQtde->Text()), v = ExtraiValor(EditValor->Text()),
               m = ExtraiValor(EditMult->Text())](auto &t) { RecalculaIpiOutrasNFEs(t, q, v, m); });
}

void TFormOutrasNFEs::EditAliqIBSMunExit(QObject *)
{
    // Passed directly, without a lambda, because this calculation needs nothing beyond the tax
    // structure; its base is one of the edits in it. The state IBS and CBS handlers below follow
    // the same form.
    Recalcula(RecalculaIbsMunOutrasNFEs);
}

void TFormOutrasNFEs::EditAliqIBSUFExit(QObject *)
{
    Recalcula(RecalculaIbsUfOutrasNFEs);
}

void TFormOutrasNFEs::EditAliqCBSExit(QObject *)
{
    Recalcula(RecalculaCbsOutrasNFEs);
}
