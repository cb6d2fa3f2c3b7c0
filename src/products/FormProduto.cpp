/*
 * Runs the screen that registers retail products, one at a time, over the product, packaging,
 * supplier and stock datasets of one TDMProduto. The constructor builds the controls in code, ties
 * the code edits to their lookups and then hooks two callbacks: one refreshes whatever is not
 * bound to a field when the record changes, the other switches buttons when the state changes.
 * Toolbar handlers pass the work to the CRUD service or to the data module and show exceptions as
 * warnings. Saving first moves unbound values, such as the cost kinds and the chosen picture, into
 * the datasets, so that order must be kept.
 */
#include "products/FormProduto.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/ControlesProduto.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "products/DMProduto.h"
#include "products/FormImagemProduto.h"
#include "products/FormUnidade.h"
#include "products/FrameConsultaProduto.h"
#include "products/RotinasProduto.h"
#include "products/ServicoSalvarImagemProduto.h"
#include "products/ServicosProduto.h"
#include "registrations/MontagemTela.h"
#include "shell/MenuDispatcher.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form object is destroyed, so it can be tested
// before use.
QPointer<TFormProduto> FormProduto;

namespace {

// Makes the read-only box that shows the text belonging to a code. It has no field behind it: its
// text comes from a lookup or from MudouRegistro, so a new box has to be filled by one of them.
// Leaving it out of the tab order lets the keyboard go from code to code.
TEdit *Descricao(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetReadOnly(true);
    e->SetTabStop(false);
    return e;
}

// Makes the "+" button without a click handler; LigaLookups gives it one later.
TSpeedButton *Mais(QWidget *pai, const char *nome)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("+"));
    return b;
}

// "P" and "V" of the supplier's cost components; any other letter reads as "Percentual".
int IndiceTipo(const QString &letra)
{
    // The positions 0 and 1 are the ones LetraTipo reads back, so both functions must change
    // together. An empty letter, as when the product has no supplier row, gives 0.
    return letra == QLatin1String("V") ? 1 : 0;
}

// The inverse of IndiceTipo. No selection (-1) also gives "P", so a row whose letter was neither
// "P" nor "V" is written back as "P" on the next save.
QString LetraTipo(const TComboBox *c)
{
    return c->ItemIndex() == 1 ? QStringLiteral("V") : QStringLiteral("P");
}

// The order is shared with the combo arrays of MudouRegistro and tbGravarClick, which pair field
// and combo by index: position 0 is the freight in both, position 4 the supplier's other expenses.
// Inserting or moving a name here without doing the same there would store a kind in the wrong
// field, and both loops stop at 5.
const char *const CamposTipo[] = {"fpefretetipovalor", "fpeipitipovalor", "fpesttipovalor",
                                  "fpeoutrasdesptipovalor", "fpeoutrasdespforntipovalor"};

} // namespace

// The steps depend on one another: the toolbar must exist before its handlers are set, the data
// module before the service, the controls before the lookups, and everything before the state
// callbacks.
TFormProduto::TFormProduto(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormProduto"));
    SetCaption(QStringLiteral("Cadastro de Produtos Varejo"));
    SetKeyPreview(true);
    resize(1000, 690);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("PRODUTOS VAREJO");
    c.Botoes = bcPadrao | bcAtualizar | bcCopiar;
    c.DicaListagem = QStringLiteral("Listagem de Produtos");
    c.ContextoAjuda = 44;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("procod");
    c.CampoDescricao = QStringLiteral("prodes");
    c.ObjetoExclusao = QStringLiteral("o Produto");
    c.TituloListagem = QStringLiteral("Produtos");
    // The inner join lists a product when its promarcascod has a row in marcas; one with a null
    // brand does not appear. The description is cut at 50 characters for the list, not in the
    // table.
    c.SQLListagem = QStringLiteral("select procod,cast(prodes as varchar(50)) as Descrição,"
                                   "marcasdes as SubSegmento from pro       join marcas on "
                                   "promarcascod=marcascod order by Descrição");
    MontaCadastro(*this, c);
    tbAtualizar->SetCaption(QStringLiteral("Atualizar"));
    tbCopiar->SetCaption(QStringLiteral("&Duplicar"));
    tbNovo->OnClick = {this, &TFormProduto::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormProduto::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormProduto::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormProduto::tbBuscarClick};
    tbAtualizar->OnClick = {this, &TFormProduto::tbAtualizarClick};
    tbCopiar->OnClick = {this, &TFormProduto::tbCopiarClick};
    tbExcluir->OnClick = {
        this, [this](QObject *) {
            // Deleting needs an open product with a positive code and no edit under way; otherwise
            // the click does nothing.
            if (!dm_->QPro->Active() || CodigoProduto() <= 0 || Editando())
                return;
            // Any answer other than mrYes, closing the message included, leaves the product as it
            // is.
            if (MostraMensagem(QStringLiteral("tem certeza que deseja excluir o Produto\r\n\"") +
                                   dm_->QPro->FieldByName(QStringLiteral("prodes")).AsString() +
                                   QStringLiteral("\"?"),
                               MENS_EXCLUSAO) != mrYes)
                return;
            try {
                // A refusal that arrives as an Exception is shown as a warning, and the form goes
                // on working.
                dm_->ExcluirProduto();
            } catch (const Exception &e) {
                MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            }
        }};

    // The service keeps working on dm_, which ObtemDataSource creates on its first call; that call
    // must have happened by this point.
    servico_ = std::make_unique<TServicoCRUDProduto>(dm_);
    // Created before CriaTela, which hands this query to the data source of the tax grid.
    QTribE = CriaQueryTribE(this);
    // Read before CriaTela, which decides by it whether the cost groups are visible.
    PermiteVerCusto = ModeloPrivAcaoUsuario::PermitirVerCustoProduto();
    CriaTela();
    LigaLookups();
    // Every edit is highlighted while it has the focus.
    for (TDBEdit *e : findChildren<TDBEdit *>())
        if (!e->findChild<TCompCtrl *>(QString(), Qt::FindDirectChildrenOnly))
            TCompCtrl::Cria(e);
    // Hooked last because MudouRegistro and MudouEstado use the controls, the queries and the
    // consultation frame without testing most of them for null.
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &) { MudouRegistro(); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
}

TFormProduto::~TFormProduto()
{
    // The comparison keeps the global pointer when it refers to another instance of the form.
    if (FormProduto == this)
        FormProduto = nullptr;
}

TDataSource *TFormProduto::ObtemDataSource()
{
    // The data module is made on first need and reused afterwards, so every caller gets the same
    // source. The form is its parent and deletes it.
    if (!dm_)
        dm_ = new TDMProduto(this);
    return dm_->DsPro;
}

// Gives 0 while the product dataset is closed, which spares callers from touching its fields. The
// handlers take zero or less as "no product", and that is also what a product being inserted
// without a code looks like to them.
int TFormProduto::CodigoProduto() const
{
    return dm_->QPro->Active() ? dm_->QPro->FieldByName(QStringLiteral("procod")).AsInteger() : 0;
}

// Builds the part above the pages and then the four pages, storing the controls in members that
// LigaLookups, MudouRegistro and MudouEstado use later. An edit reaches the database through the
// source it is given: pro, uve, fpe or est. A field name passed with the wrong source would look
// for the field in another dataset.
void TFormProduto::CriaTela()
{
    TDataSource *pro = dm_->DsPro, *uve = dm_->DsUVE, *fpe = dm_->DsFPE, *est = dm_->DsEst;
    auto ed = [](QWidget *pai, TDataSource *f, const char *nome, const char *campo) {
        return CriaDBEditCampo(pai, f, QString::fromLatin1(nome), QString::fromLatin1(campo));
    };
    auto *layout = new QVBoxLayout(Cliente());

    // Above the pages.
    auto *topo = new QGridLayout;
    DBEdit7 = ed(Cliente(), pro, "DBEdit7", "prodes");
    DBEditRef = ed(Cliente(), pro, "DBEditRef", "proref");
    DBEdit34 = ed(Cliente(), pro, "DBEdit34", "prodesreduzida");
    DBEditEspecificacao = ed(Cliente(), pro, "DBEditEspecificacao", "proespecificacao");
    DBEditProcod = ed(Cliente(), pro, "DBEditProcod", "procod");
    // The list button and the edit beside it choose the code of a new product; MudouEstado shows
    // them during insertion and hides them otherwise.
    bbProcod = CriaBotaoLista(Cliente(), QStringLiteral("bbProcod"),
                              QStringLiteral("Códigos disponíveis"));
    CriaRotuloGrade(topo, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    topo->addWidget(DBEdit7, 0, 1);
    CriaRotuloGrade(topo, 1, QStringLiteral("LabelRef"), QStringLiteral("Referência"));
    topo->addWidget(DBEditRef, 1, 1);
    CriaRotuloGrade(topo, 2, QStringLiteral("LabelReduzida"), QStringLiteral("Desc. Reduzida"));
    topo->addWidget(DBEdit34, 2, 1);
    CriaRotuloGrade(topo, 3, QStringLiteral("LabelEspecificacao"), QStringLiteral("Especificação"));
    topo->addWidget(DBEditEspecificacao, 3, 1);
    LabelCodigo = CriaRotuloGrade(topo, 4, QStringLiteral("LabelCodigo"), QStringLiteral("Código"));
    // No "+" button and no description go with the code, hence the two null pointers.
    PoeLinhaCodigo(topo, 4, DBEditProcod, bbProcod, nullptr, nullptr);
    auto *busca = new TGroupBox(QStringLiteral("Busca Rápida"), Cliente());
    busca->SetName(QStringLiteral("GroupBoxBuscaRapida"));
    EditBuscaRapida = new TEdit(busca);
    EditBuscaRapida->SetName(QStringLiteral("EditBuscaRapida"));
    cbOpcaoBusca = new TComboBox(busca);
    cbOpcaoBusca->SetName(QStringLiteral("cbOpcaoBusca"));
    cbOpcaoBusca->SetStyle(csDropDownList);
    cbOpcaoBusca->Items().Add(QStringLiteral("por Cód. Barras"));
    // The single option is selected at once, so the list has a value without the user's help.
    cbOpcaoBusca->SetItemIndex(0);
    auto *lb = new QHBoxLayout(busca);
    lb->addWidget(EditBuscaRapida, 1);
    lb->addWidget(cbOpcaoBusca);
    // Starts at row 0, column 2, and spans two rows, beside the description and the reference.
    // Column 1 takes the spare width.
    topo->addWidget(busca, 0, 2, 2, 1);
    topo->setColumnStretch(1, 1);
    layout->addLayout(topo);
    TCompCtrl::Cria(EditBuscaRapida)->AceitarNumeros();
    LigaTextoBuscaRapida(this, EditBuscaRapida);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    TabProduto = PageControl1->AddPage(QStringLiteral("Produto"));
    TabProduto->SetName(QStringLiteral("TabProduto"));
    TabEstoque = PageControl1->AddPage(QStringLiteral("Estoque"));
    TabEstoque->SetName(QStringLiteral("TabEstoque"));
    TabTributacao = PageControl1->AddPage(QStringLiteral("Tributação"));
    TabTributacao->SetName(QStringLiteral("TabTributacao"));
    TabConsulta = PageControl1->AddPage(QStringLiteral("Consulta"));
    TabConsulta->SetName(QStringLiteral("TabConsulta"));
    // Cadastro() may be null, so the pages are handed over when it exists.
    if (Cadastro())
        Cadastro()->DefinePaginas(PageControl1);

    // "Produto": classification, image, principal packaging and supplier.
    QWidget *p = TabProduto;
    auto *lp = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    int linha = 0;
    // Lays out one classification row and returns its controls through the references, so the
    // members are set here. A null "mais" means a row without a "+" button, and then nMais is not
    // read. The row counter is captured by reference and advances after the controls are placed,
    // so label and edit share a row and the next call takes the one below.
    auto codigo = [&](const QString &rotulo, TDBEdit *&edit, TEdit *&des, TBitBtn *&botao,
                      TSpeedButton **mais, const char *nEdit, const char *campo, const char *nDes,
                      const char *nBotao, const char *nMais, TDataSource *fonte) {
        edit = ed(p, fonte, nEdit, campo);
        edit->setMaximumWidth(90);
        des = Descricao(p, nDes);
        botao = CriaBotaoLista(p, QString::fromLatin1(nBotao), rotulo);
        TSpeedButton *m = nullptr;
        if (mais) {
            m = Mais(p, nMais);
            *mais = m;
        }
        CriaRotuloGrade(g, linha, QStringLiteral("Label") + QString::fromLatin1(nEdit), rotulo);
        PoeLinhaCodigo(g, linha++, edit, botao, m, des);
    };
    codigo(QStringLiteral("Marca"), DBEditMarca, EditMarcaDes, bbMarca, &SBMarca, "DBEditMarca",
           "promarcascod", "EditMarcaDes", "bbMarca", "SBMarca", pro);
    codigo(QStringLiteral("Família"), DBEditFamilia, EditFamDes, bbFam, &sbFam, "DBEditFamilia",
           "profamcod", "EditFamDes", "bbFam", "sbFam", pro);
    codigo(QStringLiteral("Departamento"), DBEditDeppCod, EditDepPDes, bbDepp, &sbDepp,
           "DBEditDeppCod", "prodeppcod", "EditDepPDes", "bbDepp", "sbDepp", pro);
    codigo(QStringLiteral("Seção"), DBEditSecpCod, EditSecPDes, bbSecp, &sbSecp, "DBEditSecpCod",
           "prosecpcod", "EditSecPDes", "bbSecp", "sbSecp", pro);
    codigo(QStringLiteral("Categoria"), DBEditCatCod, EditCatDes, bbCat, &sbCat, "DBEditCatCod",
           "procatcod", "EditCatDes", "bbCat", "sbCat", pro);
    codigo(QStringLiteral("Subcategoria"), DBEditScatCod, EditSCatDes, bbSCat, &sbSCat,
           "DBEditScatCod", "proscatcod", "EditSCatDes", "bbSCat", "sbSCat", pro);
    // This row and the next belong to the stock dataset, unlike the classifications above, so a
    // change made here puts est, not pro, into editing.
    codigo(QStringLiteral("Aplicação"), DBEditAppCod, EditAppDes, bbApp, nullptr, "DBEditAppCod",
           "estappcod", "EditAppDes", "bbApp", "", est);
    codigo(QStringLiteral("Cat. Comissão"), DBEditCECod, EditCEDes, bbCE, nullptr, "DBEditCECod",
           "estcecod", "EditCEDes", "bbCE", "", est);
    LabelImagem =
        CriaRotuloGrade(g, linha, QStringLiteral("LabelImagem"), QStringLiteral("Imagem (F4)"));
    // A plain label rather than a bound control: its caption is set by MudouRegistro when the
    // record changes and by Imagem when a picture is chosen.
    DBTextProArqFoto = new TLabel(QString(), p);
    DBTextProArqFoto->SetName(QStringLiteral("DBTextProArqFoto"));
    g->addWidget(DBTextProArqFoto, linha++, 1);
    g->setColumnStretch(1, 1);
    lp->addLayout(g);

    auto *grupos = new QHBoxLayout;
    GroupBoxEmbalagem = new TGroupBox(QStringLiteral("Embalagem"), p);
    GroupBoxEmbalagem->SetName(QStringLiteral("GroupBoxEmbalagem"));
    {
        QWidget *e = GroupBoxEmbalagem;
        auto *ge = new QGridLayout(e);
        // Codes and price on the left, under them the flags; weights and measures on the right.
        int l = 0, m = 0;
        // Each side has its own row counter: "medida" selects m and column 4, otherwise l and
        // column 0. So "Descrição" goes to row 0, columns 0 and 1, and "Peso Líq." also to row 0,
        // but in columns 4 and 5. The reference to the counter makes the increment last beyond the
        // call.
        auto campo = [&](const QString &rotulo, TDBEdit *&edit, const char *nome,
                         const char *nomeCampo, bool medida = false) {
            edit = ed(e, uve, nome, nomeCampo);
            int &linha = medida ? m : l;
            const int coluna = medida ? 4 : 0;
            ge->addWidget(new TLabel(rotulo, e), linha, coluna);
            ge->addWidget(edit, linha++, coluna + 1);
        };
        campo(QStringLiteral("Descrição"), DBEditUVEDes, "DBEditUVEDes", "uvedes");
        campo(QStringLiteral("Unidade"), DBEditUVEUN, "DBEditUVEUN", "uveun");
        bbUVE = CriaBotaoLista(e, QStringLiteral("bbUVE"), QStringLiteral("Unidades"));
        sbUnidade = Mais(e, "sbUnidade");
        // The call that placed "Unidade" has already advanced l from 1 to 2, so l - 1 puts both
        // buttons back on row 1, beside that edit. They must be added before the next left-hand
        // field.
        ge->addWidget(bbUVE, l - 1, 2);
        ge->addWidget(sbUnidade, l - 1, 3);
        campo(QStringLiteral("Multiplicador"), DBEditUVEMult, "DBEditUVEMult", "uvemult");
        campo(QStringLiteral("Divisor"), DBEditUVEDiv, "DBEditUVEDiv", "uvedivunit");
        campo(QStringLiteral("Cód. Barras"), DBEditUVECodBarras, "DBEditUVECodBarras", "uvecodbar");
        campo(QStringLiteral("% Dif. Preço"), DBEditPercDifPreco, "DBEditPercDifPreco",
              "uvepercdifpreco");
        campo(QStringLiteral("Peso Líq."), DBEditUVEPesoLiq, "DBEditUVEPesoLiq", "uvepesoliq",
              true);
        campo(QStringLiteral("Peso Bruto"), DBEditUVEPesoBruto, "DBEditUVEPesoBruto",
              "uvepesobruto", true);
        campo(QStringLiteral("Altura"), DBEditUVEAltura, "DBEditUVEAltura", "uvealtura", true);
        campo(QStringLiteral("Largura"), DBEditUVELargura, "DBEditUVELargura", "uvelargura", true);
        campo(QStringLiteral("Profundidade"), DBEditUVEProfundidade, "DBEditUVEProfundidade",
              "uveprofundidade", true);
        campo(QStringLiteral("Volume"), DBEditUVEVolume, "DBEditUVEVolume", "uvevolume", true);
        campo(QStringLiteral("Litros"), DBEditUVELitros, "DBEditUVELitros", "uvelitro", true);
        // Each entry holds the address of the member that receives the check box, so the loop
        // below can create the five flags and still set their members.
        const TMarcaCampo marcas[] = {{&DBCheckBoxVendeQtdeFrac, "DBCheckBoxVendeQtdeFrac",
                                       QStringLiteral("Vende Qtde Frac"), uve,
                                       "uvepermitirvendafracionada"},
                                      {&DBCheckBoxDispEtiq, "DBCheckBoxDispEtiq",
                                       QStringLiteral("Disp. Etiqueta"), uve, "uvedispetiq"},
                                      {&DBCheckBoxDispEntr, "DBCheckBoxDispEntr",
                                       QStringLiteral("Disp. Entrada"), uve, "uvedispentr"},
                                      {&DBCheckBoxDispVenda, "DBCheckBoxDispVenda",
                                       QStringLiteral("Disp. Venda"), uve, "uvedispven"},
                                      {&DBCheckBoxDispForcaDeVendas, "DBCheckBoxDispForcaDeVendas",
                                       QStringLiteral("Disp. Força de Vendas"), uve, "uvedispfv"}};
        for (const TMarcaCampo &marca : marcas) {
            *marca.Destino = NovoDBCheck(e, marca.Nome, marca.Fonte, marca.Campo, marca.Texto);
            // The six fields on the left used rows 0 to 5, so the flags take rows 6 to 10, across
            // the label and edit columns.
            ge->addWidget(*marca.Destino, l++, 0, 1, 2);
        }
        // Stretches the first row below the longer column: l ends at 11 and m at 7, so row 11
        // takes the spare height and the fields stay together at the top.
        ge->setRowStretch(std::max(l, m), 1);
    }
    GroupBoxFornecedor = new TGroupBox(QStringLiteral("Fornecedor"), p);
    GroupBoxFornecedor->SetName(QStringLiteral("GroupBoxFornecedor"));
    {
        QWidget *f = GroupBoxFornecedor;
        auto *gf = new QGridLayout(f);
        // The supplier code is placed by hand, not through the lambda below, because it shares its
        // row with two buttons and the name.
        DBEditFPEForCod = ed(f, fpe, "DBEditFPEForCod", "fpeforparcod");
        DBEditFPEForCod->setMaximumWidth(90);
        EditFPEDes = Descricao(f, "EditFPEDes");
        bbFPE = CriaBotaoLista(f, QStringLiteral("bbFPE"), QStringLiteral("Fornecedores"));
        sbForn = Mais(f, "sbForn");
        gf->addWidget(new TLabel(QStringLiteral("Fornecedor"), f), 0, 0);
        auto *lf = new QHBoxLayout;
        for (QWidget *w : {static_cast<QWidget *>(DBEditFPEForCod), static_cast<QWidget *>(bbFPE),
                           static_cast<QWidget *>(sbForn)})
            lf->addWidget(w);
        lf->addWidget(EditFPEDes, 1);
        gf->addLayout(lf, 0, 1, 1, 2);
        // Row 0 already holds the supplier, so the other fields start at 1.
        int l = 1;
        // Adds a supplier field and, when "tipo" is given, a combo for percentage or value beside
        // it. The combo is not bound to its field: MudouRegistro sets it from the row and
        // tbGravarClick writes it back, so a new one also has to enter CamposTipo and both combo
        // arrays.
        auto campo = [&](const QString &rotulo, TDBEdit *&edit, const char *nome,
                         const char *nomeCampo, TComboBox **tipo = nullptr,
                         const char *nomeTipo = nullptr) {
            edit = ed(f, fpe, nome, nomeCampo);
            gf->addWidget(new TLabel(rotulo, f), l, 0);
            gf->addWidget(edit, l, 1);
            if (tipo) {
                *tipo = CriaComboPercentualValor(f, nomeTipo);
                gf->addWidget(*tipo, l, 2);
            }
            ++l;
        };
        campo(QStringLiteral("Código do Produto"), DBEditFPECodProForn, "DBEditFPECodProForn",
              "fpecodproforn");
        campo(QStringLiteral("Qt. Master"), DBEditFPEQtMaster, "DBEditFPEQtMaster", "fpeqtmaster");
        campo(QStringLiteral("Multiplicador"), DBEditFPEMult, "DBEditFPEMult", "fpemult");
        campo(QStringLiteral("Frete"), DBEditFPEFrete, "DBEditFPEFrete", "fpefrete",
              &cbFPEFreteTipo, "cbFPEFreteTipo");
        campo(QStringLiteral("IPI"), DBEditFPEIPI, "DBEditFPEIPI", "fpeipi", &cbFPEIPITipo,
              "cbFPEIPITipo");
        campo(QStringLiteral("Subst. Tributária"), DBEditFPEST, "DBEditFPEST", "fpest",
              &cbFPESTTipo, "cbFPESTTipo");
        campo(QStringLiteral("Outras Desp."), DBEditFPEOutrasDesp, "DBEditFPEOutrasDesp",
              "fpeoutrasdesp", &cbFPEOutrasDespTipo, "cbFPEOutrasDespTipo");
        campo(QStringLiteral("Outras Desp. Fornecedor"), DBEditFPEOutrasDespForn,
              "DBEditFPEOutrasDespForn", "fpeoutrasdespforn", &cbFPEOutrasDespFornTipo,
              "cbFPEOutrasDespFornTipo");
        gf->setRowStretch(l, 1);
    }
    grupos->addWidget(GroupBoxEmbalagem, 1);
    grupos->addWidget(GroupBoxFornecedor, 1);
    lp->addLayout(grupos, 1);
    // Quantity and multiplier take whole numbers, the costs below decimals. These controls are
    // made before the constructor's loop, which skips an edit that already has a TCompCtrl child,
    // so the restriction set here stays and no second one is added.
    for (TDBEdit *e : {DBEditFPEQtMaster, DBEditFPEMult})
        TCompCtrl::Cria(e)->AceitarNumeros();
    for (TDBEdit *e :
         {DBEditFPEFrete, DBEditFPEIPI, DBEditFPEST, DBEditFPEOutrasDesp, DBEditFPEOutrasDespForn})
        TCompCtrl::Cria(e)->AceitarDecimal();

    // "Estoque": the groups shared with the wholesale screen, then this screen's flags.
    CriaGruposEstoque(TabEstoque, pro, est,
                      {"DBEdit22", "DBEdit23", "EditCadUsuDes", "EditAltUsuDes"});
    // GradeEstoque is not created in this method; the step relies on the shared stock groups above
    // being built first. Of these flags "Balança" is stored in the product, the others in the
    // stock row.
    GradeEstoque->addWidget(
        CriaGrupoMarcas(
            TabEstoque, QStringLiteral("GroupBoxDisponivel"), QStringLiteral("Disponível para"),
            {{&DBCheckDispCompra, "DBCheckDispCompra", QStringLiteral("Fora Linha"), est,
              "estforalinha"},
             {&DBCheckDispFV, "DBCheckDispFV", QStringLiteral("Força de Vendas"), est, "estdispfv"},
             {&DBCheckDispVenda, "DBCheckDispVenda", QStringLiteral("Venda"), est, "estdispven"},
             {&DBCheckBox2, "DBCheckBox2", QStringLiteral("Usa controle de lote"), est,
              "estusacontrolelote"},
             {&DBCheckBox3, "DBCheckBox3", QStringLiteral("Balança"), pro, "probalanca"}}),
        1, 1);
    // The control is named after purchasing but bound to estforalinha: a tick marks the product as
    // discontinued, the opposite sense of the availability flags around it.
    DBCheckDispCompra->SetHint(
        QStringLiteral("Fora de linha é um produto que não será mais fabricado."));
    GradeEstoque->addWidget(
        CriaGrupoMarcas(TabEstoque, QStringLiteral("GroupBoxFinanceiro"),
                        QStringLiteral("Financeiro"),
                        {{&DBCheckBox4, "DBCheckBox4", QStringLiteral("Calcula Débito/Crédito"),
                          est, "estcalcdebcred"}}),
        2, 1);
    DBRadioGroup2 = CriaRadioTipoProduto(TabEstoque, "DBRadioGroup2", pro);
    GradeEstoque->addWidget(DBRadioGroup2, 3, 1);
    DBRadioGroup1 = CriaRadioEmbalagemDANFE(TabEstoque, "DBRadioGroup1", pro);
    GradeEstoque->addWidget(DBRadioGroup1, 3, 2);
    // Decided once, when the form is built; a change in the user's permission shows in a form
    // created afterwards.
    GroupBoxCustos->SetVisible(PermiteVerCusto);
    GroupBoxUltimaEntrada->SetVisible(PermiteVerCusto);

    // "Tributação".
    {
        // The grid follows QTribE through its own source, so closing and reopening the query, as
        // MudouRegistro does, is enough to show another product's rules.
        auto *ds = new TDataSource(this);
        ds->SetDataSet(QTribE);
        DBGrid2 = CriaAbaTributacao(TabTributacao, pro, est, ds, QStringLiteral("DBGrid2"), false);
    }

    {
        auto *lc = new QVBoxLayout(TabConsulta);
        // The frame receives its product from MudouRegistro and its dates from FormShow; until
        // then it is just built.
        FrameConsulta = new TFrameConsultaProduto(TabConsulta);
        lc->addWidget(FrameConsulta);
    }
    // Clicking the path or its label does the same as F4.
    DBTextProArqFoto->OnClick = {this, [this](QObject *) { Imagem(); }};
    LabelImagem->OnClick = {this, [this](QObject *) { Imagem(); }};
}

// Ties each code edit to the boxes for its description and to its list button. Lookups on a plain
// table get their SQL from TCriadorSQL; those with joins or conditions of their own ask SQLLookup,
// which tells them apart by the edit passed as sender. A new lookup of the second kind therefore
// needs a branch there too.
void TFormProduto::LigaLookups()
{
    auto sql = [this](QObject *s, int t, QString &q) { SQLLookup(s, t, q); };
    // Kept in a member because the exit handler below runs it again; there is no description box
    // to fill.
    lookupProcod_ = TCriadorLookup::Create(DBEditProcod, {}, bbProcod, sql);
    // On leaving the edit, the code is checked when a product is being inserted and the code was
    // changed. Empty text, "0" and text that is no number all give 0 in toInt, and are let through
    // without a lookup.
    DBEditProcod->OnExit = {this, [this](QObject *) {
                                if (!lookupProcod_ || dm_->QPro->State() != dsInsert ||
                                    DBEditProcod->Text().trimmed().toInt() == 0 ||
                                    !lookupProcod_->CodigoAlterado())
                                    return;
                                lookupProcod_->Executar(DBEditProcod);
                            }};
    TCriadorLookup::Create(DBEditMarca, {EditMarcaDes}, bbMarca,
                           TCriadorSQL::Create(QStringLiteral("marcas"),
                                               QStringLiteral("marcascod"),
                                               QStringLiteral("marcasdes as Descricao"), this)
                               ->Callback());
    TCriadorLookup::Create(DBEditFamilia, {EditFamDes}, bbFam, sql);
    TCriadorLookup::Create(DBEditAppCod, {EditAppDes}, bbApp, sql);
    TCriadorLookup::Create(DBEditCECod, {EditCEDes}, bbCE, sql);
    TCriadorLookup::Create(DBEditFPEForCod, {EditFPEDes}, bbFPE, sql);
    TCriadorLookup::Create(DBEditUVEUN, {}, bbUVE,
                           TCriadorSQL::Create(QStringLiteral("unidade"), QStringLiteral("uncod"),
                                               QStringLiteral("undes as descricao"), this)
                               ->Callback())
        ->SetFiltrarNumeros(false);
    auto *ncm =
        TCriadorLookup::Create(DBEditNCM, {EditNcmDes}, bbNcm,
                               TCriadorSQL::Create(QStringLiteral("ncm"), QStringLiteral("ncmnum"),
                                                   QStringLiteral("ncmdes as descricao"), this)
                                   ->Callback());
    ncm->SetFiltrarNumeros(false);
    // Set after the lookup is created, so the button runs this handler. It first refuses to open
    // the list outside editing.
    bbNcm->OnClick = {this, [this, ncm](QObject *) {
                          if (!Editando())
                              return;
                          if (ncm->Executar(bbNcm)) {
                              // The query is closed before its parameter changes, since the value
                              // counts when it is opened. The rules are read by product code, not
                              // by the NCM just chosen.
                              QTribE->Close();
                              QTribE->Params()[0].SetValue(Variant(CodigoProduto()));
                              QTribE->Open();
                          } else {
                              QTribE->Close();
                          }
                      }};
    LigaLookupsCestGenero(this);
    TCriadorLookup::Create(DBEditPisCofins_cst, {EditPisCofinsCstDes}, bbcstpiscofins, sql)
        ->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditIPI_CST, {EditIPICSTDes}, bbCST_IPI, sql)
        ->SetFiltrarNumeros(false);
    // The four levels share one object instead of four separate lookups. Its arguments come in
    // threes (code, description, button) from department down to subcategory, and swapping two
    // groups would still compile, as their types are the same.
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        DBEditDeppCod, EditDepPDes, bbDepp, DBEditSecpCod, EditSecPDes, bbSecp, DBEditCatCod,
        EditCatDes, bbCat, DBEditScatCod, EditSCatDes, bbSCat);

    // The handler keeps the pointer to the key, not a copy of the text, so the key must outlive
    // the form. The string literals below do.
    auto abre = [this](TSpeedButton *b, const char *chave) {
        b->OnClick = {this,
                      [chave](QObject *) { AbrirTelaPorMenuForm(QString::fromLatin1(chave)); }};
    };
    abre(SBMarca, "formmarca");
    abre(sbFam, "formfam");
    abre(sbDepp, "formdepp");
    abre(sbSecp, "formsecp");
    abre(sbCat, "formcat");
    abre(sbSCat, "formscat");
    abre(sbForn, "formforn");
    // Opens the unit form through its own pointer rather than by a menu key.
    sbUnidade->OnClick = {this, [](QObject *) { MostrarForm(FormUnidade); }};
}

// Chooses the statement by the edit that asks and by "tipo": 1 finds the description of a typed
// code, 2 fills the list. An edit without a branch here leaves sql as it came. In the statements,
// :0 stands for the code in the first case and for the search pattern in the second.
void TFormProduto::SQLLookup(QObject *sender, int tipo, QString &sql)
{
    // Both texts are built by the caller and one is assigned; for a "tipo" such as 3, sql keeps
    // its previous content.
    auto par = [&](const QString &porCodigo, const QString &listagem) {
        sql = tipo == 1 ? porCodigo : tipo == 2 ? listagem : sql;
    };
    // Written into the statement as digits, because :0 is taken by the code or pattern being
    // searched.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    if (sender == DBEditProcod) {
        // Free codes: up to the sequence's current value, used by no product and no stock row.
        const QString livres = QStringLiteral(
            "from generate_series(1,(SELECT coalesce(last_value,0) FROM seq_pro)) as seq_procod "
            "left join pro on procod = seq_procod left join est on estprocod = seq_procod where "
            "procod is null and estprocod is null ");
        // With the sequence at 10 and products 1 to 8 and 10 registered, 9 is offered, unless a
        // stock row still has it. The query by code applies the same conditions, so a typed 8
        // finds nothing. The list shows the highest free code first and turns the number into
        // text, as "like" needs.
        par(QStringLiteral("select seq_procod ") + livres + QStringLiteral("and seq_procod = :0"),
            QStringLiteral("select seq_procod as Codigo, cast('' as varchar(1)) as Disponivel ") +
                livres +
                QStringLiteral("and cast(seq_procod as text) like :0 order by Codigo desc"));
    } else if (sender == DBEditFamilia) {
        par(QStringLiteral("select famdes from fam where famcod=:0;"),
            QStringLiteral("select famcod,famdes from fam where famdes like :0 order by famdes;"));
    } else if (sender == DBEditAppCod) {
        par(QStringLiteral("select appdes from app where appcod = :0"),
            QStringLiteral("select appcod, appdes from app where appdes like :0 order by appdes"));
    } else if (sender == DBEditCECod) {
        par(QStringLiteral("select cedes from ce where cecod=:0"),
            QStringLiteral("select cecod,cedes from ce where cedes like :0  order by cedes;"));
    } else if (sender == DBEditFPEForCod) {
        // The join with forn is in both statements, so a typed code of someone who is not a
        // supplier is refused just as the list leaves it out.
        par(QStringLiteral("select pardes,parfan from par      join forn on forparcod = parcod "
                           "where parcod=:0"),
            QStringLiteral("select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as "
                           "CNPJ from par      join forn on forparcod = parcod where pardes like "
                           ":0 order by pardes"));
    } else if (sender == DBEditIPI_CST) {
        // Both statements keep to codes from 50 up: 49 is neither found when typed nor listed, 50
        // is. The cast requires numeric text in cst_ipicod; a code with letters can make the whole
        // statement fail.
        par(QStringLiteral("select cast(cst_ipides as varchar(254)) from cst_ipi where "
                           "cst_ipicod=:0       and cast(cst_ipicod as integer ) >= 50 "),
            QStringLiteral("select cast(cst_ipicod as varchar(10)) as CST,cast(cst_ipides as "
                           "varchar(254)) AS DESCRICAO  from cst_ipi where cst_ipides like :0    "
                           "   and cast(cst_ipicod as integer ) >= 50 order by cst_ipides;"));
    } else if (sender == DBEditPisCofins_cst) {
        // Limits the codes to the tax regime of the current company: cstpiscofins gives the
        // regime, and emp must have the same one in the company's row. The condition on
        // cstpiscofins_nat sits in an inner join, so it filters like a where; a null there is left
        // out as well as "E". Sharing the text keeps typed codes and list in agreement.
        const QString juncao =
            QStringLiteral(
                "      join regtrib on regtribcod = cstpiscofins_regtribcod         join emp on "
                "empregtribcod = regtribcod                                   and empparcod = ") +
            empresa + QStringLiteral("                 and cstpiscofins_nat <> 'E' ");
        par(QStringLiteral("select cast(cstpiscofins_descricao as varchar(254)) from "
                           "cstpiscofins") +
                juncao + QStringLiteral("where cstpiscofinscod = :0"),
            QStringLiteral("select cstpiscofinscod as Codigo,cast(cstpiscofins_descricao as "
                           "varchar(254)) as Descrição from cstpiscofins") +
                juncao +
                QStringLiteral("where cstpiscofins_descricao like :0 order by "
                               "cstpiscofins_descricao;"));
    }
}

// Refreshes what data binding does not: filters, descriptions, consultation page, tax rules, cost
// kinds, supplier name, picture path and credit. Besides the record callback, the save, the quick
// search and Esc call it, so it must bear a closed product dataset and a product still being
// typed.
void TFormProduto::MudouRegistro()
{
    // The screen shows the principal packaging and supplier whichever way the product came.
    if (dm_->QPro->Active() && dm_->QPro->State() == dsBrowse) {
        // Done while the product is being browsed; during insertion or editing, the filters on the
        // packaging and supplier rows stay as they are.
        dm_->FiltrarEmbalagemPrincipal();
        dm_->FiltrarFornecedorPrincipal();
    }
    // 1. The descriptions of the codes, in one statement (a product being inserted keeps
    // those its lookups showed).
    if (CodigoProduto() > 0 || !Editando())
        CarregaDescricoesProduto(CodigoProduto(),
                                 {EditSCatDes, EditCatDes, EditSecPDes, EditDepPDes, EditMarcaDes,
                                  EditAppDes, EditCEDes, EditFamDes, EditNcmDes, EditCestDes,
                                  EditGeneroDes, EditCadUsuario, EditAltUsuario, EditIPICSTDes,
                                  EditPisCofinsCstDes});
    // Receives 0 when there is no product, so the page does not stay on the previous one.
    FrameConsulta->DefineProduto(CodigoProduto());
    // 3. The ICMS rules of the product.
    QTribE->Close();
    // Set between Close and Open, because the query takes its parameter when it opens. Without
    // reopening, the grid would keep the previous product's rules.
    QTribE->Params()[0].SetValue(Variant(CodigoProduto()));
    QTribE->Open();
    // 4. The supplier's value kinds and name.
    TQuery *fpe = dm_->QFPE;
    // Same order as CamposTipo, which the loop relies on.
    const TComboBox *const combosC[] = {cbFPEFreteTipo, cbFPEIPITipo, cbFPESTTipo,
                                        cbFPEOutrasDespTipo, cbFPEOutrasDespFornTipo};
    // A supplier row with "V" selects 1; without a row the letter is empty and the combo returns
    // to 0, instead of keeping the kind of the product shown before.
    for (int i = 0; i < 5; ++i) {
        const QString letra = fpe->Active() && !fpe->IsEmpty()
                                  ? fpe->FieldByName(QString::fromLatin1(CamposTipo[i])).AsString()
                                  : QString();
        // The array declares its elements as pointers to const, but the combos themselves are
        // ordinary objects, so removing the const here is allowed.
        const_cast<TComboBox *>(combosC[i])->SetItemIndex(IndiceTipo(letra));
    }
    // The supplier's name comes with the supplier row, so it is not among the descriptions loaded
    // above.
    EditFPEDes->SetText(fpe->Active() && !fpe->IsEmpty()
                            ? fpe->FieldByName(QStringLiteral("pardes")).AsString()
                            : QString());
    const QString foto = dm_->QPro->Active()
                             ? dm_->QPro->FieldByName(QStringLiteral("proarqfoto")).AsString()
                             : QString();
    DBTextProArqFoto->SetCaption(foto);
    // Updated outside editing alone: during an edit it must keep the stored path, because
    // ArmazenaImagem compares against it to learn whether another picture was chosen.
    if (!Editando())
        fotoGravada_ = foto;
    // 6. The ICMS credit of the last entry, as the stock row uses the credit.
    TQuery *est = dm_->QEst;
    // Without a stock row, or with anything but "S" in the field, the credit is reported as not
    // used. The emptiness test comes first so that the field is read from an existing row.
    MostraCreditoICMS(est->Active() && !est->IsEmpty() &&
                      est->FieldByName(QStringLiteral("estaprovcredicms")).AsString() ==
                          QLatin1String("S"));
}

// Every state other than tetConsulta counts as editing, insertion included. Bound edits are not
// touched here; the method deals with the code row, the buttons and the unbound combos.
void TFormProduto::MudouEstado(TEstadoTela estado)
{
    const bool inserindo = estado == tetInsercao;
    const bool editando = estado != tetConsulta;
    // The code can be chosen while inserting; in the other states its row gives way to the code
    // panel, if there is one.
    LabelCodigo->SetVisible(inserindo);
    DBEditProcod->SetVisible(inserindo);
    bbProcod->SetVisible(inserindo);
    if (PanelCodigo)
        PanelCodigo->SetVisible(!inserindo);
    // None of these is bound to a field, so they do not follow the dataset's state and are
    // switched one by one. A new button or combo that may change the product has to join the list.
    for (QWidget *w : std::initializer_list<QWidget *>{bbDepp,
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
                                                       SBMarca,
                                                       sbFam,
                                                       sbSCat,
                                                       sbDepp,
                                                       sbSecp,
                                                       sbCat,
                                                       sbForn,
                                                       sbUnidade,
                                                       cbFPEFreteTipo,
                                                       cbFPEIPITipo,
                                                       cbFPESTTipo,
                                                       cbFPEOutrasDespTipo,
                                                       cbFPEOutrasDespFornTipo})
        w->setEnabled(editando);
    // Duplicating and refreshing start from a stored product, so both wait for the end of the
    // edit. Their handlers repeat the test.
    if (tbCopiar)
        tbCopiar->SetEnabled(!editando && CodigoProduto() > 0);
    if (tbAtualizar)
        tbAtualizar->SetEnabled(!editando && CodigoProduto() > 0);
}

void TFormProduto::tbNovoClick(QObject *)
{
    try {
        // Comes first so that, if it throws, the page and the remembered picture stay as they
        // were.
        servico_->Incluir();
        PageControl1->SetActivePage(TabProduto);
        // A new product has no stored picture. If the previous path stayed here, choosing that
        // same file would look like no change and it would not be copied.
        fotoGravada_.clear();
        // SetFocus is tried when the edit can take the focus, which a hidden or disabled control
        // cannot.
        if (DBEdit7->CanFocus())
            DBEdit7->SetFocus();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormProduto::tbAlterarClick(QObject *)
{
    // Without a product there is nothing to alter, and the service is not called.
    if (CodigoProduto() <= 0)
        return;
    try {
        servico_->Alterar();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormProduto::tbBuscarClick(QObject *)
{
    // A search could put another product on the screen, so it waits until the edit is saved or
    // cancelled.
    if (Editando())
        return;
    servico_->Buscar();
}

void TFormProduto::tbAtualizarClick(QObject *)
{
    if (Editando() || CodigoProduto() <= 0)
        return;
    // Opens the same code again, which brings in changes saved elsewhere. The test above keeps
    // this from replacing data being typed.
    dm_->AbrirProduto(CodigoProduto());
}

// A newly chosen picture is copied into the installation's image folder under the product's
// code and the product keeps that path, which every workstation opens. A product still without
// code takes the next one of "seq_pro" now.
void TFormProduto::ArmazenaImagem()
{
    TField &foto = dm_->QPro->FieldByName(QStringLiteral("proarqfoto"));
    // No picture, or the path already stored, means there is nothing to copy and no code to draw.
    if (foto.AsString().trimmed().isEmpty() || foto.AsString() == fotoGravada_)
        return;
    TField &procod = dm_->QPro->FieldByName(QStringLiteral("procod"));
    // The code must exist before the copy, since the service receives it for the file. A sequence
    // does not take a number back when a save fails, but the number stays in the field, so another
    // attempt finds it above 0 and does not draw a second one.
    if (procod.AsInteger() <= 0)
        procod.SetValue(RetornaValorSQL(QStringLiteral("select nextval('seq_pro')")));
    // The folder comes from the configuration of the current company, so the same product code is
    // stored under the base of whichever company is in use.
    const QString base =
        RetornaValorSQL(QStringLiteral("select confdirinst from conf where confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    TServicoSalvarImagemProduto servico(base, procod.AsString(), foto.AsString());
    // The path is replaced after the copy succeeds. If Salvar throws, the field keeps the chosen
    // file and the exception stops the save in tbGravarClick before the service writes.
    servico.Salvar();
    foto.SetAsString(servico.CaminhoArquivoDestino());
}

// Saves in a fixed order: check the code being typed, complete the supplier and packaging rows,
// post them, store the picture, and let the service write. Afterwards the principal supplier is
// filtered again and the screen refreshed.
void TFormProduto::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    // A failure in any step below skips the remaining ones and ends as a warning.
    try {
        // The code typed in the focused edit, whose exit has not run yet.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &sql) {
            SQLLookup(s, tipo, sql);
        });
        TQuery *fpe = dm_->QFPE, *uve = dm_->QUVE;
        // The fields below can be set in an inserted or edited row only. Changing a cost combo
        // does not put fpe into editing, as the combo is unbound, so it is done here: a product
        // without supplier row gets one, an existing row is edited.
        if (!fpe->EmEdicao()) {
            if (fpe->IsEmpty())
                fpe->Insert();
            else
                fpe->Edit();
        }
        // Same order as CamposTipo; a combo out of place would save its kind under another cost.
        const TComboBox *const combos[] = {cbFPEFreteTipo, cbFPEIPITipo, cbFPESTTipo,
                                           cbFPEOutrasDespTipo, cbFPEOutrasDespFornTipo};
        for (int i = 0; i < 5; ++i)
            fpe->FieldByName(QString::fromLatin1(CamposTipo[i])).SetAsString(LetraTipo(combos[i]));
        // MudouRegistro refills the name box from this field at the end of the save, so without
        // this line the old name would return.
        fpe->FieldByName(QStringLiteral("pardes")).SetAsString(EditFPEDes->Text());
        // This "P" marks the principal row; it is unrelated to the "P" for percentage that
        // LetraTipo has just written.
        fpe->FieldByName(QStringLiteral("fpetipo")).SetAsString(QStringLiteral("P"));
        // As with the supplier, a product without packaging gets a row and an existing one is
        // opened for editing before its type is set.
        if (!uve->EmEdicao()) {
            if (uve->IsEmpty())
                uve->Insert();
            else
                uve->Edit();
        }
        uve->FieldByName(QStringLiteral("uvetipo")).SetAsString(QStringLiteral("P"));
        // Both rows are posted before the filter is lifted and the service writes, so that the
        // values just set are part of them.
        uve->Post();
        fpe->Post();
        // Before the service writes, because it may still change the picture path and the code in
        // the product row.
        ArmazenaImagem();
        // Every supplier row of the product is written, the alternative ones of a duplicate
        // too; the screen shows the principal one again afterwards.
        fpe->SetFiltered(false);
        // The inner catch exists for the filter: after a failure the supplier edits must again
        // show the principal row, not whichever of several is current. The exception then goes on
        // to the outer catch, which shows it.
        try {
            servico_->Gravar();
        } catch (...) {
            dm_->FiltrarFornecedorPrincipal();
            throw;
        }
        dm_->FiltrarFornecedorPrincipal();
        // Shows what was stored and, once the product is out of editing, remembers the new picture
        // path.
        MudouRegistro();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormProduto::tbCopiarClick(QObject *)
{
    if (Editando() || CodigoProduto() <= 0)
        return;
    TQuery *pro = dm_->QPro;
    // Code and family are read before CopiaRegistro, because afterwards the fields of pro belong
    // to the copy.
    const int origem = CodigoProduto();
    const Variant familia = pro->FieldByName(QStringLiteral("profamcod")).Value();
    try {
        TRegraCopia regra;
        // The position is asked by name, so a column added to pro does not shift it.
        regra.CampoCodigo = pro->FieldByName(QStringLiteral("proscatcod")).Index();
        CopiaRegistro(dm_->DsPro,
                      {EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes, EditMarcaDes, EditAppDes,
                       EditCEDes},
                      QStringLiteral("select * from pro where procod=:0"), Variant(origem), regra);
        // Generated columns are the database's to fill.
        std::unique_ptr<TQuery> geradas = AbreConsultaSQL(QStringLiteral(
            "select column_name from information_schema.columns where table_schema = "
            "current_schema() and table_name = 'pro' and is_generated = 'ALWAYS'"));
        // FindField gives null for a generated column that QPro does not have, and such a column
        // is passed over.
        for (; !geradas->Eof(); geradas->Next())
            if (TField *campo = pro->FindField(geradas->Fields(0).AsString()))
                campo->Clear();
        // The copy starts without a picture, so it does not point to the file kept under the
        // source's code.
        pro->FieldByName(QStringLiteral("proarqfoto")).Clear();
        // One reading of the server's clock serves both fields, so creation and last change of the
        // copy are equal; the two users are likewise the current one, not those of the source.
        const Variant agora(DataHoraServidor());
        pro->FieldByName(QStringLiteral("profamcod")).SetValue(familia);
        pro->FieldByName(QStringLiteral("procadhorario")).SetValue(agora);
        pro->FieldByName(QStringLiteral("proalthorario")).SetValue(agora);
        pro->FieldByName(QStringLiteral("procadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        pro->FieldByName(QStringLiteral("proaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        TServicoDuplicarProduto(dm_).Duplicar();
        // The copy starts with one new, empty principal packaging: the source's packagings
        // stay the source's.
        TQuery *uve = dm_->QUVE;
        // Opened with 0 in place of a product code, the dataset is ready for Insert without the
        // source's rows in it.
        uve->Close();
        uve->Params()[0].SetValue(Variant(0));
        uve->Open();
        uve->Insert();
        uve->FieldByName(QStringLiteral("uvetipo")).SetAsString(QStringLiteral("P"));
        TQuery *fpe = dm_->QFPE;
        fpe->First();
        // The name box is not among those given to CopiaRegistro, so the name is fetched here from
        // the copied supplier code. Without a supplier row the box is emptied.
        EditFPEDes->SetText(
            fpe->IsEmpty()
                ? QString()
                : RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                  fpe->FieldByName(QStringLiteral("fpeforparcod")).Value())
                      .AsString());
        // Leaves the supplier row open for typing, so tbGravarClick finds it in editing and goes
        // straight to setting its fields.
        if (!fpe->IsEmpty())
            fpe->Edit();
        else
            fpe->Insert();
        // As for a new product, a picture chosen for the copy must count as new even when it is
        // the source's file.
        fotoGravada_.clear();
        PageControl1->SetActivePage(TabProduto);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// Shows the picture while browsing and chooses one while editing. Choosing changes the field
// alone; the file is copied by ArmazenaImagem during the save, so cancelling the edit leaves no
// copy behind.
void TFormProduto::Imagem()
{
    if (!dm_->QPro->Active())
        return;
    TField &foto = dm_->QPro->FieldByName(QStringLiteral("proarqfoto"));
    try {
        // Browsing ends here whether or not there is a picture, so the chooser cannot open outside
        // editing.
        if (!Editando()) {
            if (!foto.AsString().trimmed().isEmpty())
                TFormExibirImagem::Exibir(foto.AsString());
            return;
        }
        QString escolhido;
        // False leaves the field as it was. True with an empty path means the picture was removed,
        // and the field becomes null rather than an empty text.
        if (TFormSelecionarImagem::Selecionar(foto.AsString(), escolhido)) {
            if (escolhido.isEmpty())
                foto.Clear();
            else
                foto.SetAsString(escolhido);
            // The label is unbound and would otherwise show the old path until the next
            // MudouRegistro.
            DBTextProArqFoto->SetCaption(escolhido);
        }
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormProduto::BuscaRapida()
{
    const QString texto = EditBuscaRapida->Text().trimmed();
    // Enter on an empty search just moves on to the description.
    if (texto.isEmpty()) {
        if (DBEdit7->CanFocus())
            DBEdit7->SetFocus();
        return;
    }
    // A result of zero or less leaves the product on the screen, and any edit of it, untouched.
    const int procod = ProcuraProdutoBuscaRapida(texto);
    if (procod <= 0)
        return;
    // An edit of the product is cancelled once another product was found, without a question,
    // because AbrirProduto replaces the record.
    if (dm_->QPro->EmEdicao())
        dm_->QPro->Cancel();
    dm_->AbrirProduto(procod);
    // The filters come before the refresh, which reads the cost kinds and the supplier's name from
    // the current supplier row.
    dm_->FiltrarEmbalagemPrincipal();
    dm_->FiltrarFornecedorPrincipal();
    MudouRegistro();
    if (DBEdit7->CanFocus())
        DBEdit7->SetFocus();
}

// After the base class has done its part, each showing goes back to the first page and to the
// frame's "Relação", wherever the user had left them, and sets the frame's dates again.
void TFormProduto::FormShow(QObject *sender)
{
    TFormCRUDDataSet::FormShow(sender);
    PageControl1->SetActivePage(TabProduto);
    FrameConsulta->PageControlConsulta->SetActivePage(FrameConsulta->TabRelacao);
    FrameConsulta->IniciaDatas();
}

// F3 goes to the quick search and F4 to the picture. Setting key to 0 marks them as handled, and
// the base class does not see them. Other keys go to the base class.
void TFormProduto::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F3) {
        key = 0;
        if (EditBuscaRapida->CanFocus())
            EditBuscaRapida->SetFocus();
        return;
    }
    if (key == VK_F4) {
        key = 0;
        Imagem();
        return;
    }
    // Noted before the base class handles the key, since that may end the edit or change key;
    // afterwards it would be impossible to tell that Esc was pressed during an edit.
    const bool esc = key == VK_ESCAPE && Editando();
    TFormCRUDDataSet::FormKeyDown(sender, key, shift);
    if (esc) {
        // Whichever the answer, the details are shown again as they stand.
        if (!Editando()) {
            // When the edit has ended, detail rows still open are cancelled too, so that typed
            // values do not remain in them.
            for (TQuery *q : {dm_->QUVE, dm_->QFPE, dm_->QEst})
                if (q->EmEdicao())
                    q->Cancel();
            // Reads the product again from the database. A cancelled insertion with no product
            // left gives 0 and has nothing to read.
            if (CodigoProduto() > 0)
                dm_->AbrirProduto(CodigoProduto());
        }
        MudouRegistro();
    }
}

void TFormProduto::FormKeyPress(QObject *sender, QChar &key)
{
    // While the quick search has the focus, its keys do not reach the base class. Enter runs the
    // search and is erased, so it has no second effect; other characters go on to the edit
    // unchanged.
    if (EditBuscaRapida->hasFocus()) {
        if (key == QChar(u'\r')) {
            key = QChar();
            BuscaRapida();
        }
        return;
    }
    TFormCRUDDataSet::FormKeyPress(sender, key);
}
