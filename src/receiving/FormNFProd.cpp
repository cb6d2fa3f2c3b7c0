/*
 * Runs the entry window for a rural producer's incoming invoice: a header row, its items and its
 * payment instalments, held in three queries with cached updates. The constructor builds the
 * queries first, then the controls bound to them, then the event hooks; FormCreate adds the code
 * lookups and reads the user's rights. The four-part invoice key ties it together: moving to a
 * header row reopens items and instalments by that key and refreshes notes and descriptions.
 * Typing is possible during an insert, which DsNFStateChange enforces on the controls. The
 * operation comes before the supplier, and both are locked once an item exists.
 */
#include "receiving/FormNFProd.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CabecalhoEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/TelasEntrada.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so a test for null tells whether
// the window still exists.
QPointer<TFormNFProd> FormNFProd;

// Named (not anonymous): the folder is built as one unit.
namespace tela_nota_produtor {

using entrada::NovaPagina;
using entrada::NovoEdit;
using entrada::Rotulo;

// A deleted invoice stays on screen after its deletion: the header is read by its key, the
// live row first.
const QString ChaveNota =
    QStringLiteral("nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3 order by "
                   "nfsta = 'EX', nfcod desc limit 1");
// False sorts before true, so a row whose nfsta is not 'EX' wins, and the highest nfcod breaks a
// tie. With nfcod 10 'EX', 11 'NA' and 12 'EX' under one key, row 11 is read; with just 10 and 12,
// row 12 is.
const QString NotaPelaChave = QStringLiteral("select * from nf where ") + ChaveNota;

// Detail rows are tied to the nfcod that the header query itself would pick, not to the key alone.
// Without the sub-select, items of a deleted invoice could mix with those of a live one under the
// same key. The result takes the same four parameters, in the same order, as NotaPelaChave.
QString DetalheDaNota(const char *tabela, const char *chave)
{
    return entrada::DetalheDaNota(tabela, chave,
                                  QStringLiteral("nfcod = (select nfcod from nf where ") +
                                      ChaveNota + QLatin1Char(')'));
}

// The money boxes of "Cálculo do Imposto": editor, column and caption.
const char *const CaixasValores[][3] = {{"DBEdit10", "nfbcicms", "B. Calc. ICMS"},
                                        {"DBEdit11", "nfvicms", "Valor do ICMS"},
                                        {"DBEdit12", "nfbcicmssub", "B. Calc. ICMS Subst."},
                                        {"DBEdit13", "nfvicmssub", "Valor do ICMS Subst."},
                                        {"DBEdit14", "nfvp", "Valor dos Produtos"},
                                        {"DBEdit15", "nfvf", "Valor do Frete"},
                                        {"DBEdit16", "nfvs", "Valor do Seguro"},
                                        {"DBEdit17", "nfvodesp", "Outras Despesas"},
                                        {"DBEdit18", "nfvipi", "Valor Total do IPI"},
                                        {"DBEdit19", "nfvodesc", "Desconto"},
                                        {"DBEdit20", "nfvisento", "Isento"},
                                        {"DBEdit21", "nfvoutros", "Outros"},
                                        {"DBEdit22", "nfvc", "Valor Total da Nota :"}};

// Indexed by modoBusca_, so the order matters: position 0 is the mode in which Edit1 filters its
// keys as numeric, and its text is the caption bbseta starts with.
const char *const ModosBusca[] = {"Pro.", "Ref.", "C.B."};

// Shared by the two ways of changing the operation, typing in DBEdit1 and the bbOpNF list, so that
// both refuse with the same words.
const QString MensagemOperacaoComItens =
    QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!");

} // namespace tela_nota_produtor

using namespace tela_nota_produtor;

// The order of the calls matters: MontaTela binds its editors and grids to the data sources that
// MontaDados creates.
TFormNFProd::TFormNFProd(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormNFProd"));
    SetCaption(QStringLiteral("Entrada de Nota Fiscal de Produtor"));
    // A top-level window of its own, with its own taskbar button.
    setWindowFlag(Qt::Window, true);
    // Lets the form's own key handlers see a key before the focused control does; the Enter
    // handling in FormKeyPress depends on it.
    SetKeyPreview(true);
    resize(1000, 660);
    MontaDados();
    MontaTela();
    OnCreate = [this](QObject *s) { FormCreate(s); };
    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyPress = [this](QObject *s, QChar &key) { FormKeyPress(s, key); };
    OnKeyDown = [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](QObject *s, TCloseAction &action) { FormClose(s, action); };
    OnPaint = [this](QObject *s) { FormPaint(s); };
    // Hooked up last because DsNFStateChange touches controls from every page, and these must
    // exist before the first state change reaches it.
    DsNF->OnStateChange = {this, [this](QObject *) { DsNFStateChange(); }};
}

TFormNFProd::~TFormNFProd()
{
    // The global may point to another instance of the form; it is cleared just when it refers to
    // the one being destroyed.
    if (FormNFProd == this)
        FormNFProd = nullptr;
}

// Gives a header column of the current row. The method is const, yet the field it returns can be
// written, and tbNovoClick fills the new invoice through it.
TField &TFormNFProd::CampoNF(const char *nome) const
{
    return QueryNF->FieldByName(QString::fromLatin1(nome));
}

// The gate for user changes: the exit and list handlers for operation, supplier and CFOP return
// early unless this is true, because a stored invoice is not edited here.
bool TFormNFProd::Inserindo() const
{
    return QueryNF->State() == dsInsert;
}

// A closed item query counts as having no items. The open test comes first so that emptiness is
// asked of an open query alone. The locks on operation and supplier rest on this answer.
bool TFormNFProd::TemItens() const
{
    return QueryNFI->Active() && !QueryNFI->IsEmpty();
}

// Looks in the map that MontaCaixasValores fills, keyed by column name such as "nfvp". A column
// without a money box gives null, so the result needs a test before use.
TDBEdit *TFormNFProd::EditorValor(const QString &coluna) const
{
    return valores_.value(coluna);
}

// modoBusca_ indexes the array directly and must stay between 0 and 2. A new mode needs its
// caption in ModosBusca as well.
QString TFormNFProd::ModoBusca() const
{
    return QString::fromLatin1(ModosBusca[modoBusca_]);
}

// Creates each query together with its data source and gives items and instalments a calculated
// description. Nothing is opened here: Reabre and AbreNota supply the key later.
void TFormNFProd::MontaDados()
{
    QueryNF = entrada::NovaQuery(this, QStringLiteral("QueryNF"), NotaPelaChave);
    DsNF = entrada::NovaFonte(this, QStringLiteral("DsNF"), QueryNF);
    QueryNFI =
        entrada::NovaQuery(this, QStringLiteral("QueryNFI"),
                           DetalheDaNota("nfi", "nfinfcod") + QStringLiteral(" order by nfiseq"));
    DsNFI = entrada::NovaFonte(this, QStringLiteral("DsNFI"), QueryNFI);
    // ProDes is no column of nfi. It exists so the item grid can show a description, and
    // OnCalcFields below fills it row by row.
    QueryNFI->AddCalcField(QStringLiteral("ProDes"), ftString, 40);
    QueryNFPg = entrada::NovaQuery(this, QStringLiteral("QueryNFPg"),
                                   DetalheDaNota("nfpg", "nfpgnfcod") +
                                       QStringLiteral(" order by nfpgcod"));
    DsNFPg = entrada::NovaFonte(this, QStringLiteral("DsNFPg"), QueryNFPg);
    QueryNFPg->AddCalcField(QStringLiteral("TCDes"), ftString, 40);
    // Items and instalments are working rows until the save, which writes them itself.
    QueryNFI->SetCachedUpdates(true);
    QueryNFPg->SetCachedUpdates(true);
    // The header is held back in the same way, so an invoice being entered stays in memory as a
    // whole.
    QueryNF->SetCachedUpdates(true);

    // Header and details are not linked by the queries themselves; this hook is what keeps the two
    // grids, the notes and the descriptions on the current invoice.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    // Runs a database query for each row calculated, so long item lists cost one round trip per
    // row or more. The joins are inner: a product lacking its row in seg, marcas or sseg finds no
    // description.
    QueryNFI->OnCalcFields = [this](TDataSet &) {
        QueryNFI->FieldByName(QStringLiteral("ProDes"))
            .SetAsString(RetornaValorSQL(
                             QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as "
                                            "varchar(254)) from seg join pro on procod = :0 and "
                                            "segcod=prosegcod join marcas on "
                                            "marcascod=promarcascod join sseg on "
                                            "ssegcod=prossegcod"),
                             QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsInteger())
                             .AsString());
    };
    // Works like the item description, looking up tcdes by the instalment's nfpgtccod.
    QueryNFPg->OnCalcFields = [this](TDataSet &) {
        QueryNFPg->FieldByName(QStringLiteral("TCDes"))
            .SetAsString(
                RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                QueryNFPg->FieldByName(QStringLiteral("nfpgtccod")).AsInteger())
                    .AsString());
    };
}

// Lays out toolbar, title and pages from top to bottom and connects the buttons. The page control
// must exist before its pages, and the pages before MontaCabecalho and MontaItens fill them.
// Lookups are attached later, in FormCreate.
void TFormNFProd::MontaTela()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Insere novo registro"), 0);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                              QStringLiteral("Altera registro"), 8);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 1);
    tbExcluir = AdicionaBotao(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"),
                              QStringLiteral("Exclui registro"), 4);
    ToolBar1->AddSeparator();
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca registro"), 6);
    ToolBar1->AddSeparator();
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    tbNovo->OnClick = {this, &TFormNFProd::tbNovoClick};
    // A stored invoice is never changed: "&Alterar" does nothing.
    tbAlterar->OnClick = {this, [](QObject *) {}};
    tbGravar->OnClick = {this, &TFormNFProd::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormNFProd::tbExcluirClick};
    tbImprimir->OnClick = {this, &TFormNFProd::tbImprimirClick};
    tbBuscar->OnClick = {this, &TFormNFProd::tbBuscarClick};
    // The help topic is the same number that FormKeyDown passes on; change both together so that
    // button and keyboard open the same page.
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(53); }};
    // Goes through Close, so FormClose can still refuse while an insert is pending.
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    raiz->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->setObjectName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("ENTRADA DE NOTA FISCAL DE PRODUTOR"));
    PanelTitulo->setMinimumHeight(26);
    raiz->addWidget(PanelTitulo);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The stretch factor gives the pages all the spare height; toolbar and title keep their own.
    raiz->addWidget(PageControl1, 1);
    TabNotas = NovaPagina(PageControl1, "TabNotas", "Notas Fiscais");
    TabItens = NovaPagina(PageControl1, "TabItens", "Itens");
    MontaCabecalho(TabNotas);
    MontaItens(TabItens);
}

// Builds the first page: the identifying fields, the inner pages for tax values and payment, and
// the notes memo, which MontaItens and DsNFStateChange take as already there. Handlers are
// connected at the end, once all the controls they use have been created.
void TFormNFProd::MontaCabecalho(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *cab = new TPanel(p);
    cab->setObjectName(QStringLiteral("PanelCabecalho"));
    auto *g = new QGridLayout(cab);
    DBEdit1 = NovoDBEdit(cab, "DBEdit1", DsNF, "nfopnfcod", 4, 50);
    bbOpNF = NovoBotaoLista(cab, "bbOpNF", QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOpNFDes = NovaDescricao(cab, "EditOpNFDes");
    DBEdit2 = NovoDBEdit(cab, "DBEdit2", DsNF, "nfparcod", 8, 70);
    bbForn = NovoBotaoLista(cab, "bbForn", QStringLiteral("Listagem de Fornecedores"));
    EditForDes = NovaDescricao(cab, "EditForDes");
    DBEdit3 = NovoDBEdit(cab, "DBEdit3", DsNF, "nfnum", 0, 80);
    DBEdit4 = NovoDBEdit(cab, "DBEdit4", DsNF, "nfserie", 4, 50);
    // Number and series are displayed but not typed here. The clInfoBk colour marks a locked box,
    // the same sign AtualizaOperacao uses for the dates.
    for (TDBEdit *e : {DBEdit3, DBEdit4}) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
    }
    DBEdit5 = NovoDBEdit(cab, "DBEdit5", DsNF, "nfdlan", 0, 90);
    DBEdit6 = NovoDBEdit(cab, "DBEdit6", DsNF, "nfhlan", 0, 70);
    DBEdit7 = NovoDBEdit(cab, "DBEdit7", DsNF, "nfdemi", 0, 90);
    DBEdit8 = NovoDBEdit(cab, "DBEdit8", DsNF, "nfdsai", 0, 90);
    PanelTf = new TPanel(cab);
    PanelTf->setObjectName(QStringLiteral("PanelTf"));
    // Captions and stored values pair up by position: CIF stores C and FOB stores F. tbNovoClick
    // writes C, so a new invoice starts on CIF.
    DBRadioGroupTf = NovoDBRadio(PanelTf, "DBRadioGroupTf", QStringLiteral("Tipo de Frete"), DsNF,
                                 "nftf", {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                 {QStringLiteral("C"), QStringLiteral("F")}, 2);
    (new QVBoxLayout(PanelTf))->addWidget(DBRadioGroupTf);
    g->addLayout(
        LinhaControles({Rotulo(cab, QStringLiteral("Operação")), DBEdit1, bbOpNF, EditOpNFDes}), 0,
        0);
    g->addLayout(
        LinhaControles({Rotulo(cab, QStringLiteral("Fornecedor")), DBEdit2, bbForn, EditForDes}), 1,
        0);
    g->addLayout(LinhaControles({Rotulo(cab, QStringLiteral("Número")), DBEdit3,
                                 Rotulo(cab, QStringLiteral("Série")), DBEdit4,
                                 Rotulo(cab, QStringLiteral("Dt. Lançamento")), DBEdit5, DBEdit6,
                                 Rotulo(cab, QStringLiteral("Dt. Emissão")), DBEdit7,
                                 Rotulo(cab, QStringLiteral("Dt. Saída")), DBEdit8, PanelTf}),
                 2, 0);
    v->addWidget(cab);

    PageControl2 = new TPageControl(p);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabImposto = NovaPagina(PageControl2, "TabImposto", "Cálculo do Imposto");
    TabPagamento = NovaPagina(PageControl2, "TabPagamento", "Condições de Pagamento");
    // The cost-centre apportionment is not offered on this screen.
    TabRateio = NovaPagina(PageControl2, "TabRateio", "Rateio");
    TabRateio->SetTabVisible(false);
    // Creates one editor per row of CaixasValores and records each in valores_, which is where
    // EditorValor finds them.
    entrada::MontaCaixasValores(TabImposto, new QGridLayout(TabImposto), DsNF, CaixasValores,
                                valores_);
    MontaPagamento(TabPagamento);
    v->addWidget(PageControl2, 1);
    v->addWidget(entrada::NovaObservacao(p, Mnfobs));

    // Enter and Exit work as a pair: Enter keeps the code as it stood, and Exit compares against
    // it to tell a real change from a mere pass through the box.
    DBEdit1->OnEnter = {this, &TFormNFProd::DBEdit1Enter};
    DBEdit1->OnExit = {this, &TFormNFProd::DBEdit1Exit};
    bbOpNF->OnClick = {this, &TFormNFProd::bbOpNFClick};
    DBEdit2->OnEnter = {this, &TFormNFProd::DBEdit2Enter};
    DBEdit2->OnExit = {this, &TFormNFProd::DBEdit2Exit};
    bbForn->OnClick = {this, &TFormNFProd::bbFornClick};
    DBEdit8->OnExit = {this, &TFormNFProd::DBEdit8Exit};
}

// Builds the second page: a panel of unbound boxes for one item above a grid of the items entered.
// The boxes do not write to QueryNFI by themselves, as the DBEdit controls of the header do.
void TFormNFProd::MontaItens(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    PanelItens = new TPanel(p);
    PanelItens->setObjectName(QStringLiteral("PanelItens"));
    auto *g = new QGridLayout(PanelItens);
    Edit1 = NovoEdit(PanelItens, "Edit1", 70);
    bbseta = NovoBotaoLista(PanelItens, "bbseta", QStringLiteral("Modo de busca do produto"));
    bbseta->SetCaption(QStringLiteral("Pro."));
    bbPro = NovoBotaoLista(PanelItens, "bbPro", QStringLiteral("Listagem de Produtos"));
    Edituvessegcod = NovoEdit(PanelItens, "Edituvessegcod", 40);
    Edituvessegcod->setVisible(false);
    EditProDes = NovaDescricao(PanelItens, "EditProDes");
    EditUN = NovoEdit(PanelItens, "EditUN", 30);
    EditUN->SetReadOnly(true);
    Edit2 = NovoEdit(PanelItens, "Edit2", 60);
    Edit3 = NovoEdit(PanelItens, "Edit3", 50);
    // Edit3 and EditUN are read-only for good, which is why DsNFStateChange leaves them out of the
    // boxes it switches.
    Edit3->SetReadOnly(true);
    Edit4 = NovoEdit(PanelItens, "Edit4", 80);
    Edit5 = NovoEdit(PanelItens, "Edit5", 70);
    Edit6 = NovoEdit(PanelItens, "Edit6", 50);
    Edit7 = NovoEdit(PanelItens, "Edit7", 80);
    Edit8 = NovoEdit(PanelItens, "Edit8", 70);
    Edit9 = NovoEdit(PanelItens, "Edit9", 70);
    Edit10 = NovoEdit(PanelItens, "Edit10", 80);
    Edit11 = NovoEdit(PanelItens, "Edit11", 70);
    Edit12 = NovoEdit(PanelItens, "Edit12", 70);
    Edit13 = NovoEdit(PanelItens, "Edit13", 70);
    Edit14 = NovoEdit(PanelItens, "Edit14", 50);
    // A CFOP code has four digits.
    Edit14->SetMaxLength(4);
    bbCFOP = NovoBotaoLista(PanelItens, "bbCFOP", QStringLiteral("Listagem de CFOP"));
    Edit15 = NovoEdit(PanelItens, "Edit15", 40);
    Edit15->SetMaxLength(3);
    // The names Label1 to Label15 given here are not decoration: DsNFStateChange finds the
    // captions by these names to grey them out along with the boxes.
    g->addLayout(LinhaControles({Rotulo(PanelItens, QStringLiteral("Produto"), "Label1"), Edit1,
                                 bbseta, bbPro, Edituvessegcod, EditProDes, EditUN,
                                 Rotulo(PanelItens, QStringLiteral("Qtde."), "Label2"), Edit2,
                                 Rotulo(PanelItens, QStringLiteral("Mult."), "Label3"), Edit3}),
                 0, 0);
    g->addLayout(
        LinhaControles({Rotulo(PanelItens, QStringLiteral("Vl. Total"), "Label4"), Edit4,
                        Rotulo(PanelItens, QStringLiteral("Desconto"), "Label5"), Edit5,
                        Rotulo(PanelItens, QStringLiteral("Aliq. ICMS"), "Label6"), Edit6,
                        Rotulo(PanelItens, QStringLiteral("Base de Cálc. ICMS"), "Label7"), Edit7,
                        Rotulo(PanelItens, QStringLiteral("Vl. Isento"), "Label8"), Edit8,
                        Rotulo(PanelItens, QStringLiteral("Vl. Outros"), "Label9"), Edit9}),
        1, 0);
    g->addLayout(
        LinhaControles({Rotulo(PanelItens, QStringLiteral("Base de Cálc. de Sub."), "Label10"),
                        Edit10, Rotulo(PanelItens, QStringLiteral("Vl. ICMS Sub"), "Label11"),
                        Edit11, Rotulo(PanelItens, QStringLiteral("Outras Despesas"), "Label12"),
                        Edit12, Rotulo(PanelItens, QStringLiteral("Vl. IPI"), "Label13"), Edit13,
                        Rotulo(PanelItens, QStringLiteral("CFOP"), "Label14"), Edit14, bbCFOP,
                        Rotulo(PanelItens, QStringLiteral("C.S.T."), "Label15"), Edit15}),
        2, 0);
    v->addWidget(PanelItens);
    // Columns are bound by field name, so each must exist in nfi or, like ProDes, be added as a
    // calculated field.
    DBGridItens = GradeColunas(p, "DBGridItens", DsNFI,
                               {{"nfipprocod", "Produto", 60},
                                {"ProDes", "Descrição", 220},
                                {"nfippcod", "Pedido", 50},
                                {"nfiqtde", "Qtde.", 50},
                                {"nfipuvemult", "Mult.", 50},
                                {"nfivt", "Vl. Total", 80},
                                {"nfialiqicms", "Aliq. ICMS", 60},
                                {"nfivbcicms", "Base ICMS", 80},
                                {"nfivisento", "Isento", 70},
                                {"nfivoutros", "Outros", 70},
                                {"nfivbcicmsret", "Base Sub.", 70},
                                {"nfivret", "ICMS Sub.", 70},
                                {"nfivipi", "IPI", 60},
                                {"nfigtcst", "CST", 40},
                                {"nfigtcfopcod", "CFOP", 50}});
    DBGridItens->SetReadOnly(true);
    v->addWidget(DBGridItens, 1);

    // Keeps the trimmed text the box held on arrival, before the user types over it.
    Edit1->OnEnter = {this, [this](QObject *sender) {
                          DestacaControle(sender);
                          produtoEntrada_ = Edit1->Text().trimmed();
                      }};
    Edit1->OnExit = {this, &TFormNFProd::Edit1Exit};
    // Letters are held back just in the first mode, "Pro."; the modes "Ref." and "C.B." take the
    // key as typed.
    Edit1->OnKeyPress = {this, [this](QObject *, QChar &key) {
                             if (modoBusca_ == 0)
                                 FiltraTeclaNumerica(key);
                         }};
    bbPro->OnClick = {this, &TFormNFProd::bbProClick};
    bbseta->OnClick = {this, &TFormNFProd::bbsetaClick};
    Edit4->OnExit = {this, &TFormNFProd::Edit4Exit};
    Edit6->OnExit = {this, &TFormNFProd::Edit6Exit};
    // Edit14 and EditTCCod take their lookup's keys: digits only, a space opens the list.
    Edit15->OnKeyPress = {this, &TFormNFProd::Edit15KeyPress};
    // The CFOP's origin follows the supplier: none typed, no CFOP.
    Edit14->OnExit = {this, [this](QObject *sender) {
                          // The highlight is removed before any early return, so the box does not
                          // stay coloured after focus has left.
                          RestauraCorControle(sender);
                          if (!Inserindo() || Edit14->Text().trimmed().isEmpty())
                              return;
                          // OrigemCFOP compares the supplier's state with the company's, so
                          // without a supplier the code cannot be checked. The typed CFOP is
                          // cleared to make the user enter it again afterwards.
                          if (CampoNF("nfparcod").IsNull()) {
                              MostraMensagem(
                                  QStringLiteral("Informe o fornecedor desta nota fiscal."),
                                  MENS_ADVERTENCIA);
                              Edit14->Clear();
                              return;
                          }
                          // The lookup is a child object of the editor, attached in FormCreate;
                          // the test covers an editor that has none.
                          if (auto *lookup = Edit14->findChild<TCriadorLookup *>())
                              lookup->Executar(Edit14);
                      }};
    DBGridItens->OnDblClick = {this, &TFormNFProd::DBGridItensDblClick};
    // Attached to the panel instead of to single boxes, because moving between the boxes of one
    // item must not end its entry.
    PanelItens->OnExit = {this, [this](QObject *) { LimpaItem(); }};
}

// Builds the payment page: the boxes for one instalment above the grid of instalments. It runs
// from MontaCabecalho, which owns the page.
void TFormNFProd::MontaPagamento(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *painel = new TPanel(p);
    painel->setObjectName(QStringLiteral("PanelParcelas"));
    editoresParcela_ = entrada::NovosEditoresParcela(painel, "Edit16", "EditnfpgV");
    // Hands the editors just created to the form's members. It has to come before the layout and
    // the handlers below, which use those members.
    editoresParcela_.Distribui(Edit16, EditTCCod, bbTC, EditTCDes, EditnfpgV, MkVenc);
    (new QHBoxLayout(painel))
        ->addLayout(
            LinhaControles({Rotulo(painel, QStringLiteral("Parcela")), Edit16,
                            Rotulo(painel, QStringLiteral("Tipo de Cobrança")), EditTCCod, bbTC,
                            EditTCDes, Rotulo(painel, QStringLiteral("Valor")), EditnfpgV,
                            Rotulo(painel, QStringLiteral("Vencimento")), MkVenc}));
    v->addWidget(painel);
    DBGridCP = entrada::GradeParcelas(p, "DBGridCP", DsNFPg);
    v->addWidget(DBGridCP, 1);
    // A space in the instalment number lists the collection types.
    Edit16->OnKeyPress = {this, [this](QObject *sender, QChar &key) {
                              // The list call goes first because it may consume the key and leave
                              // it null. A key already used must not reach the numeric filter.
                              EspacoAbreListagem(sender, key, nullptr, bbTC);
                              if (!key.isNull())
                                  FiltraTeclaNumerica(key);
                          }};
    entrada::AceitaValor(EditnfpgV);
    Edit16->OnEnter = {this, &TFormNFProd::Edit16Enter};
    Edit16->OnExit = {this, &TFormNFProd::Edit16Exit};
    MkVenc->OnKeyPress = {this, &TFormNFProd::MkVencKeyPress};
    DBGridCP->OnDblClick = {this, &TFormNFProd::DBGridCPDblClick};
    painel->OnExit = {this, [this](QObject *) { LimpaParcela(); }};
}

// --- Life cycle ------------------------------------------------------------------------------

void TFormNFProd::FormCreate(QObject *)
{
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    SetHint(entrada::DicaDespesasNaoRateadas);
    // The three flags must be filled before FormShow, whose call to DsNFStateChange uses them to
    // set the buttons.
    LePrivilegiosTela(QStringLiteral("formnfprod"), podeIncluir_, podeAlterar_, podeExcluir_);
    // The lookups ask for their SQL through this callback instead of receiving fixed text. That
    // lets the CFOP query follow the supplier on the invoice at the moment of the search.
    const auto sql = [this](QObject *controle, int tipo, QString &texto) {
        texto = RetornaSQLLookup(controle, tipo);
    };
    // Each call joins an editor, the boxes that show its description and its list button. The exit
    // handlers later fetch the lookup with findChild on the editor, so it must be registered on
    // that editor and not on the button.
    TCriadorLookup::Create(DBEdit1, {EditOpNFDes}, bbOpNF, sql);
    TCriadorLookup::Create(DBEdit2, {EditForDes}, bbForn, sql);
    // The CFOP has no description box on the panel, hence the empty list.
    TCriadorLookup::Create(Edit14, {}, bbCFOP, sql);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
}

void TFormNFProd::FormShow(QObject *)
{
    IniciaFormulario(this, DsNF);
    // Called directly because showing the window need not change the data source's state, and
    // buttons and boxes must match the rights and the state from the start.
    DsNFStateChange();
}

void TFormNFProd::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsNF, key, 53, nullptr, this);
}

// Turns Enter into a move to the next control, except where Enter has a job of its own. Other keys
// pass untouched.
void TFormNFProd::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    QWidget *ativo = ActiveControl();
    // The due date and the CST take Enter themselves: they store the instalment or the item.
    if (ativo == MkVenc || ativo == Edit15)
        return;
    EnterComoTab(this, key);
}

void TFormNFProd::FormClose(QObject *, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryNF);
    // If the header is still in insert after the call above, the entry has not been settled, so
    // the close is refused and the window stays with its data.
    if (QueryNF->State() == dsInsert) {
        action = caNone;
        return;
    }
    QueryNFI->Close();
    // caFree destroys the window after closing, and the destructor then clears the global pointer.
    action = caFree;
}

void TFormNFProd::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// --- The invoice -----------------------------------------------------------------------------

void TFormNFProd::Reabre(TQuery *q)
{
    // The values go in the order of ChaveNota's :0 to :3: number, series, supplier, company. On an
    // invoice just begun the number is still null and is passed as 0, which CarregaObservacao also
    // treats as no invoice.
    entrada::AbreComParametros(q, {CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                                   CampoNF("nfparcod").AsInteger(),
                                   CampoNF("nfempparcod").AsInteger()});
}

// Opens the header from a key held outside the data set, in the same parameter order as Reabre.
// Items, instalments, notes and descriptions follow through QueryNFAfterScroll, so callers need
// not load them.
void TFormNFProd::AbreNota(const TServicoNFProd::TChave &chave)
{
    entrada::AbreComParametros(QueryNF,
                               {chave.Numero, chave.Serie, chave.Fornecedor, chave.Empresa});
}

void TFormNFProd::CarregaObservacao()
{
    // Without a number there is nothing to look up. Memo and observacao_ are cleared together, so
    // that the notes of the previous invoice do not linger on a new one.
    if (CampoNF("nfnum").IsNull() || CampoNF("nfnum").AsInteger() == 0) {
        Mnfobs->Clear();
        observacao_.clear();
        return;
    }
    // observacao_ keeps the text as read from the database, beside the memo that the user can
    // edit.
    observacao_ =
        RetornaValorSQL(
            QStringLiteral("select nfobs from nf where ") + ChaveNota,
            VarArrayOf({CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                        CampoNF("nfparcod").AsInteger(), CampoNF("nfempparcod").AsInteger()}))
            .AsString();
    Mnfobs->SetText(observacao_);
}

// Brings everything that depends on the header row up to date. Descriptions are read again here
// because they live in other tables and the lookups fill them just when the user picks a code.
void TFormNFProd::QueryNFAfterScroll()
{
    CarregaObservacao();
    EditForDes->SetText(RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                        CampoNF("nfparcod").AsInteger())
                            .AsString());
    // Joins description and status with a dash: "Compra" with status "C" gives "Compra - C". The
    // lookup SQL for the operation builds the same text, so the box reads alike after a search and
    // after typing.
    EditOpNFDes->SetText(
        RetornaValorSQL(QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                       "varchar(2)) as varchar(254)) from opnf where opnfcod=:0"),
                        CampoNF("nfopnfcod").AsInteger())
            .AsString());
    // Must follow the move to the new row, since Reabre takes the key from it; otherwise the grids
    // would keep the rows of the previous invoice.
    Reabre(QueryNFI);
    Reabre(QueryNFPg);
}

// Switches the window between entry and viewing. Editors, captions and list buttons follow one
// test, Inserindo, so a new entry control has to be added to the lists here or it stays usable on
// a stored invoice.
void TFormNFProd::DsNFStateChange()
{
    const bool inserindo = Inserindo();
    // The flags are passed as insert, delete, change, whereas LePrivilegiosTela receives them as
    // insert, change, delete.
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    const QList<QWidget *> itens{Edit1, Edit2,  Edit4,  Edit5,  Edit6,  Edit7,  Edit8,
                                 Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15};
    HabilitaControlesCor(itens, inserindo, clWindow);
    // Captions are found by name, from Label1 to Label15; a name that does not exist is skipped.
    for (int i = 1; i <= 15; ++i)
        if (auto *l = findChild<QWidget *>(QStringLiteral("Label%1").arg(i)))
            l->setEnabled(inserindo);
    EditProDes->SetColor(inserindo ? clInfoBk : clBtnFace);
    Mnfobs->SetReadOnly(!inserindo);
    for (TSpeedButton *b : {bbOpNF, bbForn, bbPro, bbseta, bbCFOP})
        b->SetEnabled(inserindo);
    HabilitaControlesCor({Edit16, EditTCCod, EditnfpgV, MkVenc}, inserindo, clWindow);
    bbTC->SetEnabled(inserindo);
}

// Starts a new invoice: drops pending detail rows, appends a header with its defaults and empties
// what the screen remembers of the previous one.
void TFormNFProd::tbNovoClick(QObject *)
{
    // Item and instalment rows not yet saved belong to the earlier entry. They are discarded
    // before the new header appears, so they cannot end up under it.
    QueryNFI->CancelUpdates();
    QueryNFPg->CancelUpdates();
    QueryNF->Append();
    // One reading of the server's clock serves date and time, so the two agree even around
    // midnight and do not depend on the workstation's clock.
    const QDateTime agora = DataHoraServidor();
    CampoNF("nfsta").SetAsString(QStringLiteral("NA"));
    CampoNF("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    CampoNF("nffunparcod").SetAsInteger(Sessao.CodigoUsuario);
    // Date and time are stored apart: 3 May at 14:05:09 gives nfdlan 3 May 00:00 and nfhlan
    // "14:05:09".
    CampoNF("nfdlan").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    CampoNF("nfhlan").SetAsString(agora.time().toString(QStringLiteral("HH:mm:ss")));
    CampoNF("nfdemi").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    CampoNF("nfdsai").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    CampoNF("nftf").SetAsString(QStringLiteral("C"));
    // c[1] is the column name of each money box. Starting from zero instead of null gives later
    // sums a number to work with.
    for (const auto &c : CaixasValores)
        CampoNF(c[1]).SetAsFloat(0);
    // Forgets the rules of the previous operation; AtualizaOperacao loads new ones when a code is
    // chosen.
    opnf_ = RegistroOpnf();
    Mnfobs->Clear();
    observacao_.clear();
    EditOpNFDes->Clear();
    EditForDes->Clear();
    // Run after the header has been appended, so that both grids leave the previous invoice's key.
    Reabre(QueryNFI);
    Reabre(QueryNFPg);
    // The first page is brought up before the focus call, because a control on a hidden page
    // cannot take the focus. Entry begins with the operation, which the supplier requires.
    PageControl1->SetActivePageIndex(0);
    DBEdit1->SetFocus();
}

// Applies a newly chosen operation. The supplier is cleared and must be given again, so this
// should run on a real choice and not on each pass through the box.
void TFormNFProd::AtualizaOperacao()
{
    CampoNF("nfparcod").Clear();
    EditForDes->Clear();
    CarregaOpnf(CampoNF("nfopnfcod").AsInteger(), opnf_);
    // Status C switches ConsistePedido off whatever was loaded, so the freight panel is open for
    // such operations. With another status and ConsistePedido on, the panel is disabled.
    if (opnf_.Status == QLatin1String("C"))
        opnf_.ConsistePedido = false;
    PanelTf->setEnabled(!opnf_.ConsistePedido);
    // Launch date, launch time and issue date can be typed just under status C; otherwise they
    // keep the values tbNovoClick gave them. The departure date, DBEdit8, is not affected.
    const bool editavel = opnf_.Status == QLatin1String("C");
    for (TDBEdit *e : {DBEdit5, DBEdit6, DBEdit7}) {
        e->SetReadOnly(!editavel);
        e->SetColor(editavel ? clWindow : clInfoBk);
        // NoFocus also takes the locked boxes out of the Tab order, so Enter and Tab skip them.
        e->setFocusPolicy(editavel ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void TFormNFProd::DBEdit1Enter(QObject *sender)
{
    operacaoEntrada_ = DBEdit1->Text().trimmed();
    RegistraCodigoEntrada(sender, {EditOpNFDes});
}

void TFormNFProd::DBEdit1Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Inserindo())
        return;
    // An unchanged code ends here. Going on would run AtualizaOperacao and wipe the supplier
    // although nothing had changed.
    if (entrada::CodigoInalterado(DBEdit1, operacaoEntrada_, {EditOpNFDes}))
        return;
    // Receives the field and the code kept on entry along with the lock test, so a typed change is
    // dealt with before the lookup runs.
    if (entrada::CodigoTravadoPorItens(TemItens(), DBEdit1, CampoNF("nfopnfcod"), operacaoEntrada_,
                                       {EditOpNFDes}, MensagemOperacaoComItens, MENS_INFORMACAO))
        return;
    auto *lookup = DBEdit1->findChild<TCriadorLookup *>();
    // The operation's rules are applied when the search succeeded and the field really holds a
    // code; a failed search leaves supplier and dates as they were.
    if (lookup && lookup->Executar(DBEdit1) && !CampoNF("nfopnfcod").IsNull())
        AtualizaOperacao();
}

// The list route to the same change as DBEdit1Exit. There is no comparison with the earlier code
// here: picking the same operation again still clears the supplier.
void TFormNFProd::bbOpNFClick(QObject *)
{
    if (!Inserindo())
        return;
    if (TemItens()) {
        MostraMensagem(MensagemOperacaoComItens, MENS_INFORMACAO);
        return;
    }
    auto *lookup = DBEdit1->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(bbOpNF))
        AtualizaOperacao();
}

void TFormNFProd::DBEdit2Enter(QObject *sender)
{
    fornecedorEntrada_ = DBEdit2->Text().trimmed();
    RegistraCodigoEntrada(sender, {EditForDes});
}

void TFormNFProd::DBEdit2Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Inserindo())
        return;
    if (entrada::CodigoInalterado(DBEdit2, fornecedorEntrada_, {EditForDes}))
        return;
    // The supplier depends on the operation, whose choice clears it. A supplier typed first is
    // therefore removed, not kept for later.
    if (CampoNF("nfopnfcod").IsNull()) {
        MostraMensagem(QStringLiteral("Informe a operação desta nota fiscal."), MENS_ADVERTENCIA);
        CampoNF("nfparcod").Clear();
        return;
    }
    if (entrada::CodigoTravadoPorItens(TemItens(), DBEdit2, CampoNF("nfparcod"), fornecedorEntrada_,
                                       {EditForDes},
                                       QStringLiteral("O fornecedor não pode ser alterado quando "
                                                      "se tem item lançado!"),
                                       MENS_INFORMACAO))
        return;
    if (auto *lookup = DBEdit2->findChild<TCriadorLookup *>())
        lookup->Executar(DBEdit2);
}

// Applies the same two conditions as DBEdit2Exit, operation present and no items, but tests them
// before the list opens, so the user does not choose in vain.
void TFormNFProd::bbFornClick(QObject *)
{
    if (!Inserindo())
        return;
    if (CampoNF("nfopnfcod").IsNull()) {
        MostraMensagem(QStringLiteral("Informe a operação desta nota fiscal."), MENS_ADVERTENCIA);
        return;
    }
    if (TemItens()) {
        MostraMensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item "
                                      "lançado!"),
                       MENS_INFORMACAO);
        return;
    }
    if (auto *lookup = DBEdit2->findChild<TCriadorLookup *>())
        lookup->Executar(bbForn);
}

// Keeps the departure date between issue and launch, both ends included. With issue on 10 May and
// launch on 12 May, the 10th to the 12th pass, the 9th brings the first message and the 13th the
// second.
void TFormNFProd::DBEdit8Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (CampoNF("nfdsai").IsNull() || CampoNF("nfdemi").IsNull())
        return;
    // Times are dropped before comparing, so that an hour stored in any of the fields cannot turn
    // an equal day into an earlier or later one.
    const QDate saida = CampoNF("nfdsai").AsDateTime().date();
    bool volta = false;
    if (saida < CampoNF("nfdemi").AsDateTime().date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."),
                       MENS_ADVERTENCIA);
        volta = true;
    }
    // The upper limit is the launch date stored in the record, not the clock; under an operation
    // of status C that date can itself be typed.
    if (!CampoNF("nfdlan").IsNull() && saida > CampoNF("nfdlan").AsDateTime().date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        volta = true;
    }
    // Focus goes back once, after both checks, so the messages are shown first.
    if (volta)
        DBEdit8->SetFocus();
}

QString TFormNFProd::OrigemCFOP() const
{
    const QString sql =
        QStringLiteral("select munufsigla from mun join par on parcod=:0 and parmuncod=muncod");
    const QString fornecedor = RetornaValorSQL(sql, CampoNF("nfparcod").AsInteger()).AsString();
    const QString empresa = RetornaValorSQL(sql, Sessao.CodigoEmpresa).AsString();
    return fornecedor == empresa ? QStringLiteral("E") : QStringLiteral("I");
}

// Supplies the SQL for the lookups. With tipo 1 the parameter is an exact code; otherwise it is a
// like pattern for the list. The two texts of a pair must keep the same filters, or a typed code
// could be accepted that the list would not offer.
QString TFormNFProd::RetornaSQLLookup(QObject *controle, int tipo) const
{
    if (controle == DBEdit1 || controle == bbOpNF)
        return tipo == 1
                   ? QStringLiteral(
                         "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                         "varchar(254)) as Descrição from opnf where (opnfcod = :0) and (opnfnat "
                         "= 'E') and (opnftopnfcod in ('CP')) and opnfsit <> 'I' ")
                   : QStringLiteral(
                         "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                         "varchar(2)) as varchar(254)) as Descrição from opnf where (opnfnat = "
                         "'E') and opnfsit <> 'I' and (opnftopnfcod in ('CP')) and "
                         "(Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                         "varchar(254)) like :0) order by Descrição");
    if (controle == DBEdit2 || controle == bbForn)
        return tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                                          "forparcod=parcod")
                         : QStringLiteral("select forparcod as Código, pardes as "
                                          "Descrição,parcnpjcpf as CNPJ from forn join par on "
                                          "pardes like :0 and forparcod = parcod order by pardes");
    if (controle == Edit14 || controle == bbCFOP) {
        // The origin is one of two letters this screen decides: never typed text.
        const QString origem = OrigemCFOP();
        // Unlike the other lists, this one searches by the code turned into text and not by the
        // description, so a pattern such as 11% brings the codes beginning with 11.
        return tipo == 1 ? QStringLiteral("select cfopcod as Código from cfop where cfopcod = :0 "
                                          "and cfopnat='E' and cfoporig='") +
                               origem + QStringLiteral("'")
                         : QStringLiteral("select cfopcod as Código,cast(cfopdes as "
                                          "varchar(200)) as Descrição from cfop where "
                                          "cast(cfopcod as varchar(254)) like :0 and cfopnat='E' "
                                          "and cfoporig='") +
                               origem + QStringLiteral("' order by cfopcod");
    }
    if (controle == EditTCCod || controle == bbTC)
        return tipo == 1 ? QStringLiteral("select tcdes as Descrição from tc where (tccod = :0) ")
                         : QStringLiteral("select tccod,tcdes as Descrição from tc where tcdes "
                                          "like :0 order by Descrição");
    return QString();
}

// Searches by invoice number as text, so a pattern such as 12% finds 12 and 120. The first four
// columns are the key in ChaveNota's order. Deleted invoices are left out, as are operations other
// than incoming ones of type CP, the same limits the operation lookup sets.
void TFormNFProd::tbBuscarClick(QObject *)
{
    // The company is the session's, read by the server.
    PesquisaRegistro(QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,pardes from nf "
                                    "join par on cast(nfnum as varchar(254)) like :0 and "
                                    "nfempparcod=current_setting('orvalek.empresa')::integer and "
                                    "parcod=nfparcod join opnf on opnftopnfcod in ('CP') and "
                                    "opnfnat='E' and nfsta <> 'EX' and opnfcod=nfopnfcod order "
                                    "by nfnum"),
                     DsNF, nullptr, true);
}
