#include "products/FormProdutoAlternativo.h"
#include "core/controls/UtilTela.h"
#include "products/ControlesProduto.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMProduto.h"
#include "products/ServicosProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormProdutoUVE> FormProdutoUVE;
QPointer<TFormProdutoFPE> FormProdutoFPE;

namespace {

TEdit *Editor(QWidget *pai, const char *nome, int largura = 0)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

} // namespace

// ---- TFormProdutoAlternativoBase ----

TFormProdutoAlternativoBase::TFormProdutoAlternativoBase(QWidget *parent) : TFormCRUDDataSet(parent)
{
}

TFormProdutoAlternativoBase::~TFormProdutoAlternativoBase() = default;

TDataSource *TFormProdutoAlternativoBase::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMProduto(this);
    return dm_->DsPro;
}

void TFormProdutoAlternativoBase::MontaTela(const QString &caption, const QString &titulo,
                                            TDataSource *fonte)
{
    SetCaption(caption);
    SetKeyPreview(true);
    resize(1000, 560);
    TConfiguracaoCadastro c;
    c.Titulo = caption.toUpper();
    c.Botoes = bcAlterar | bcGravar | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.AjudaNoBotao = false;
    MontaCadastro(*this, c);
    tbAlterar->SetCaption(QStringLiteral("Alterar"));
    tbAlterar->OnClick = {this, [this](QObject *) {
                              if (!dm_->QPro->Active() || dm_->QPro->IsEmpty() || Editando())
                                  return;
                              try {
                                  Alterar();
                                  if (PrimeiroEditor()->isEnabled())
                                      PrimeiroEditor()->setFocus();
                              } catch (const Exception &e) {
                                  MostraMensagem(e.Message(), MENS_ADVERTENCIA);
                              }
                          }};
    tbGravar->OnClick = {this, [this](QObject *) {
                             if (!Editando())
                                 return;
                             if (MostraMensagem(QStringLiteral("Tem certeza que deseja salvar as "
                                                               "alterações?"),
                                                MENS_CONFIRMACAO) != mrYes)
                                 return;
                             try {
                                 Gravar();
                             } catch (const Exception &e) {
                                 MostraMensagem(e.Message(), MENS_ADVERTENCIA);
                             }
                         }};
    tbBuscar->OnClick = {this, [this](QObject *) {
                             if (!Editando())
                                 Buscar();
                         }};

    auto *layout = new QVBoxLayout(Cliente());
    GroupBoxProduto = new TGroupBox(QStringLiteral("Produto"), Cliente());
    GroupBoxProduto->SetName(QStringLiteral("GroupBoxProduto"));
    auto *lp = new QHBoxLayout(GroupBoxProduto);
    DBEdit1 = CriaDBEditCampo(GroupBoxProduto, dm_->DsPro, QStringLiteral("DBEdit1"),
                              QStringLiteral("procod"));
    DBEdit2 = CriaDBEditCampo(GroupBoxProduto, dm_->DsPro, QStringLiteral("DBEdit2"),
                              QStringLiteral("prodes"));
    DBEdit3 = CriaDBEditCampo(GroupBoxProduto, dm_->DsPro, QStringLiteral("DBEdit3"),
                              QStringLiteral("proref"));
    DBEdit1->setMaximumWidth(90);
    for (TDBEdit *e : {DBEdit1, DBEdit2, DBEdit3}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    lp->addWidget(new TLabel(QStringLiteral("Código"), GroupBoxProduto));
    lp->addWidget(DBEdit1);
    lp->addWidget(new TLabel(QStringLiteral("Descrição"), GroupBoxProduto));
    lp->addWidget(DBEdit2, 1);
    lp->addWidget(new TLabel(QStringLiteral("Referência"), GroupBoxProduto));
    lp->addWidget(DBEdit3);
    layout->addWidget(GroupBoxProduto);

    PanelSai = new QWidget(Cliente());
    PanelSai->setObjectName(QStringLiteral("PanelSai"));
    layout->addWidget(PanelSai);
    GroupBoxItens = new TGroupBox(titulo, Cliente());
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    auto *lg = new QVBoxLayout(GroupBoxItens);
    Grid = new TDBGrid(GroupBoxItens);
    Grid->SetDataSource(fonte);
    Grid->SetReadOnly(true);
    lg->addWidget(Grid);
    layout->addWidget(GroupBoxItens, 1);
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
}

void TFormProdutoAlternativoBase::ValorAoEntrar(TEdit *editor, const QString &valor)
{
    editor->OnEnter = {this, [editor, valor](QObject *sender) {
                           if (editor->Text().isEmpty() && !valor.isEmpty())
                               editor->SetText(valor);
                           DestacaControle(sender);
                           editor->SelectAll();
                       }};
}

void TFormProdutoAlternativoBase::MudouEstado(TEstadoTela estado)
{
    const bool alterando = estado == tetAlteracao;
    Grid->SetReadOnly(true);
    for (QWidget *w : Editores()) {
        w->setEnabled(alterando);
        if (auto *e = qobject_cast<TEdit *>(w))
            e->SetText(QString());
        else if (auto *c = qobject_cast<TComboBox *>(w))
            c->SetItemIndex(0);
    }
}

void TFormProdutoAlternativoBase::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the last editor confirms the line (the panel's own handling).
    if (UltimoEditor()->hasFocus())
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// ---- TFormProdutoUVE ----

TFormProdutoUVE::TFormProdutoUVE(QWidget *parent) : TFormProdutoAlternativoBase(parent)
{
    setObjectName(QStringLiteral("FormProdutoUVE"));
    ObtemDataSource();
    servico_ = std::make_unique<TServicoCRUDProdutoUVE>(dm_);
    MontaTela(QStringLiteral("Embalagem Alternativa de Produto"),
              QStringLiteral("Embalagens Alternativas"), dm_->DsUVE);
    Grid->SetName(QStringLiteral("DBGridUVE"));
    dm_->AbrirProduto(0);
    dm_->FiltrarEmbalagemAlternativa();

    QWidget *p = PanelSai;
    auto *g = new QGridLayout(p);
    struct E
    {
        TEdit **edit;
        const char *nome;
        const char *rotulo;
        const char *valor;
    };
    const E editores[] = {
        {&EditUVEDes, "EditUVEDes", "Descrição", ""},
        {&EditUVEUn, "EditUVEUn", "Unidade", "UN"},
        {&EditUVEMult, "EditUVEMult", "Mult.", "1"},
        {&EditUVEDiv, "EditUVEDiv", "Div.", "1"},
        {&EditUVECodBar, "EditUVECodBar", "Cód. Barras", ""},
        {&EditUVEPesoLiq, "EditUVEPesoLiq", "Peso Líq.", "0"},
        {&EditUVEPesoBruto, "EditUVEPesoBruto", "Peso Bruto", "0"},
        {&EditUVEAltura, "EditUVEAltura", "Altura", "0"},
        {&EditUVELargura, "EditUVELargura", "Largura", "0"},
        {&EditUVEProfundidade, "EditUVEProfundidade", "Profundidade", "0"},
        {&EditUVEVolume, "EditUVEVolume", "Volume", "0"},
        {&EditUVELitros, "EditUVELitros", "Litros", "0"},
        {&EditUVEPercDifPreco, "EditUVEPercDifPreco", "% Dif. Preço", "0"},
        {&EditUVEUsaQtdeFrac, "EditUVEUsaQtdeFrac", "Usa Quantidade Fracionada", "N"},
        {&EditUVEDispEtiq, "EditUVEDispEtiq", "Disp. Etiq.", "N"},
        {&EditUVEDispEntr, "EditUVEDispEntr", "Disp. Entr.", "S"},
        {&EditUVEDispVen, "EditUVEDispVen", "Disp. Venda", "S"},
        {&EditUVEDispFV, "EditUVEDispFV", "Disp. F.V.", "S"}};
    int i = 0;
    for (const E &e : editores) {
        *e.edit = Editor(p, e.nome);
        g->addWidget(new TLabel(QString::fromUtf8(e.rotulo), p), (i / 6) * 2, i % 6);
        g->addWidget(*e.edit, (i / 6) * 2 + 1, i % 6);
        ValorAoEntrar(*e.edit, QString::fromLatin1(e.valor));
        ++i;
    }
    bbUVE = CriaBotaoLista(p, QStringLiteral("bbUVE"), QStringLiteral("Unidades"));
    g->addWidget(bbUVE, 1, 6);
    EditUVETipo = Editor(p, "EditUVETipo");
    EditUVETipo->SetText(QStringLiteral("A"));
    EditUVETipo->SetVisible(false);
    for (TEdit *e : {EditUVEDes, EditUVEUn, EditUVEDispEtiq, EditUVEDispEntr, EditUVEDispVen,
                     EditUVEDispFV, EditUVEUsaQtdeFrac})
        e->SetCharCase(ecUpperCase);
    // Entering the panel sets the kind of the row.
    EditUVEDes->OnEnter = {this, [this](QObject *sender) {
                               EditUVETipo->SetText(QStringLiteral("A"));
                               DestacaControle(sender);
                               EditUVEDes->SelectAll();
                           }};

    auto *un = TCriadorLookup::Create(
        EditUVEUn, {}, bbUVE,
        TCriadorSQL::Create(QStringLiteral("unidade"), QStringLiteral("uncod"),
                            QStringLiteral("undes as descricao"), this)
            ->Callback());
    un->SetFiltrarNumeros(false);

    TQuery *q = dm_->QUVE;
    Painel = TPainelGRID::Create(Grid);
    auto campo = [&](const char *nome, QWidget *controle, int tipo) {
        Painel->AdicionarCampo(q->FieldByName(QString::fromLatin1(nome)), controle,
                               controle == EditUVETipo, tipo);
    };
    campo("uvedes", EditUVEDes, 0);
    campo("uvetipo", EditUVETipo, 1);
    campo("uveun", EditUVEUn, 1);
    campo("uvemult", EditUVEMult, 1);
    campo("uvedivunit", EditUVEDiv, 1);
    campo("uvecodbar", EditUVECodBar, 1);
    campo("uvepesoliq", EditUVEPesoLiq, 1);
    campo("uvepesobruto", EditUVEPesoBruto, 1);
    campo("uvealtura", EditUVEAltura, 1);
    campo("uvelargura", EditUVELargura, 1);
    campo("uveprofundidade", EditUVEProfundidade, 1);
    campo("uvevolume", EditUVEVolume, 1);
    campo("uvelitro", EditUVELitros, 1);
    campo("uvepercdifpreco", EditUVEPercDifPreco, 1);
    campo("uvepermitirvendafracionada", EditUVEUsaQtdeFrac, 1);
    campo("uvedispetiq", EditUVEDispEtiq, 1);
    campo("uvedispentr", EditUVEDispEntr, 1);
    campo("uvedispven", EditUVEDispVen, 1);
    campo("uvedispfv", EditUVEDispFV, 2);
    Painel->AntesConfirmar = [this] { VerificaCodigoBarras(); };

    AdicionaColuna(Grid, "uvedes");
    AdicionaColuna(Grid, "uveun");
    AdicionaColuna(Grid, "uvemult");
    AdicionaColuna(Grid, "uvedivunit");
    AdicionaColuna(Grid, "uvecodbar");
    AdicionaColuna(Grid, "uvepesoliq");
    AdicionaColuna(Grid, "uvepesobruto");
    AdicionaColuna(Grid, "uvealtura", QStringLiteral("Altura"));
    AdicionaColuna(Grid, "uvelargura", QStringLiteral("Largura"));
    AdicionaColuna(Grid, "uveprofundidade", QStringLiteral("Profundidade"));
    AdicionaColuna(Grid, "uvevolume");
    AdicionaColuna(Grid, "uvelitro");
    AdicionaColuna(Grid, "uvepercdifpreco");
    AdicionaColuna(Grid, "uvepermitirvendafracionada", QStringLiteral("Vende  Qtde Frac."));
    AdicionaColuna(Grid, "uvedispetiq");
    AdicionaColuna(Grid, "uvedispentr", QStringLiteral("Disp.Entr"));
    AdicionaColuna(Grid, "uvedispven");
    AdicionaColuna(Grid, "uvedispfv");
    MudouEstado(tetConsulta);
}

TFormProdutoUVE::~TFormProdutoUVE()
{
    if (FormProdutoUVE == this)
        FormProdutoUVE = nullptr;
}

void TFormProdutoUVE::VerificaCodigoBarras()
{
    const QString codbar = EditUVECodBar->Text().trimmed();
    if (codbar.isEmpty())
        return;
    TQuery *q = dm_->QUVE;
    QString conflito;
    bool achou = false;
    const TBookmark marca = q->Bookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("uvedes")).AsString() != EditUVEDes->Text() &&
            q->FieldByName(QStringLiteral("uvecodbar")).AsString() == codbar) {
            conflito = q->FieldByName(QStringLiteral("uvedes")).AsString();
            achou = true;
            break;
        }
    if (q->BookmarkValid(marca))
        q->GotoBookmark(marca);
    q->EnableControls();
    if (!achou ||
        RetornaValorSQL(QStringLiteral("select conf_permite_dupli_codbarras from conf where "
                                       "confempparcod=:0"),
                        Variant(Sessao.CodigoEmpresa))
                .AsString() == QLatin1String("S"))
        return;
    throw TExcecaoDataSet(QStringLiteral("Este Código de Barras esta sendo usado nesse DataSet "
                                         "na embalagem: ") +
                              conflito,
                          true, &q->FieldByName(QStringLiteral("uvecodbar")));
}

void TFormProdutoUVE::Alterar()
{
    servico_->Alterar();
}

void TFormProdutoUVE::Gravar()
{
    servico_->Gravar();
}

void TFormProdutoUVE::Buscar()
{
    servico_->Buscar();
}

QWidget *TFormProdutoUVE::PrimeiroEditor() const
{
    return EditUVEDes;
}

QWidget *TFormProdutoUVE::UltimoEditor() const
{
    return EditUVEDispFV;
}

QList<QWidget *> TFormProdutoUVE::Editores() const
{
    return {EditUVEDes,
            EditUVEUn,
            EditUVEMult,
            EditUVEDiv,
            EditUVECodBar,
            EditUVEPesoLiq,
            EditUVEPesoBruto,
            EditUVEAltura,
            EditUVELargura,
            EditUVEProfundidade,
            EditUVEVolume,
            EditUVELitros,
            EditUVEPercDifPreco,
            EditUVEUsaQtdeFrac,
            EditUVEDispEtiq,
            EditUVEDispEntr,
            EditUVEDispVen,
            EditUVEDispFV,
            bbUVE};
}

// ---- TFormProdutoFPE ----

TFormProdutoFPE::TFormProdutoFPE(QWidget *parent) : TFormProdutoAlternativoBase(parent)
{
    setObjectName(QStringLiteral("FormProdutoFPE"));
    ObtemDataSource();
    servico_ = std::make_unique<TServicoCRUDProdutoFPE>(dm_);
    MontaTela(QStringLiteral("Fornecedor Alternativo de Produto"),
              QStringLiteral("Fornecedores Alternativos"), dm_->DsFPE);
    Grid->SetName(QStringLiteral("DBGridFPE"));
    dm_->AbrirProduto(0);
    dm_->FiltrarFornecedorAlternativo();

    QWidget *p = PanelSai;
    auto *g = new QGridLayout(p);
    EditFpeCod = Editor(p, "EditFpeCod", 90);
    bbFPE = CriaBotaoLista(p, QStringLiteral("bbFPE"), QStringLiteral("Fornecedores"));
    EditFPEDes = Editor(p, "EditFPEDes");
    EditFPEDes->SetReadOnly(true);
    EditFPETipo = Editor(p, "EditFPETipo");
    EditFPETipo->SetText(QStringLiteral("A"));
    EditFPETipo->SetVisible(false);
    EditFPEcodproforn = Editor(p, "EditFPEcodproforn");
    EditFPEqtMaster = Editor(p, "EditFPEqtMaster");
    EditFPEMult = Editor(p, "EditFPEMult");
    g->addWidget(new TLabel(QStringLiteral("Fornecedor"), p), 0, 0);
    auto *lf = new QHBoxLayout;
    lf->addWidget(EditFpeCod);
    lf->addWidget(bbFPE);
    lf->addWidget(EditFPEDes, 1);
    g->addLayout(lf, 0, 1, 1, 5);
    g->addWidget(new TLabel(QStringLiteral("Código do Produto"), p), 1, 0);
    g->addWidget(EditFPEcodproforn, 1, 1);
    g->addWidget(new TLabel(QStringLiteral("Qt. Master"), p), 1, 2);
    g->addWidget(EditFPEqtMaster, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Multiplicador"), p), 1, 4);
    g->addWidget(EditFPEMult, 1, 5);
    struct V
    {
        TComboBox **tipo;
        TEdit **valor;
        const char *nomeTipo;
        const char *nomeValor;
        const char *grupo;
    };
    const V valores[] = {
        {&cbFPEFreteTipo, &EditFPEPercValorFrete, "cbFPEFreteTipo", "EditFPEPercValorFrete",
         "Frete"},
        {&cbFPEIPITipo, &EditFPEPercValorIPI, "cbFPEIPITipo", "EditFPEPercValorIPI", "IPI"},
        {&cbFPESTTipo, &EditFPEPercValorST, "cbFPESTTipo", "EditFPEPercValorST",
         "Subst. Tributária"},
        {&cbFPEOutrasDespTipo, &EditFPEPercValorOutrasDesp, "cbFPEOutrasDespTipo",
         "EditFPEPercValorOutrasDesp", "Outras Desp."},
        {&cbFPEOutrasDespFornTipo, &EditFPEPercValorOutrasDespForn, "cbFPEOutrasDespFornTipo",
         "EditFPEPercValorOutrasDespForn", "Outras Desp. Fornecedor"}};
    int col = 0;
    for (const V &v : valores) {
        auto *grupo = new TGroupBox(QString::fromUtf8(v.grupo), p);
        auto *lg = new QHBoxLayout(grupo);
        *v.tipo = CriaComboPercentualValor(grupo, v.nomeTipo);
        *v.valor = Editor(grupo, v.nomeValor, 80);
        lg->addWidget(*v.tipo);
        lg->addWidget(*v.valor);
        g->addWidget(grupo, 2, col++);
    }
    for (TEdit *e : {EditFPEqtMaster, EditFPEMult})
        TCompCtrl::Cria(e)->AceitarNumeros();
    // The last editor's key press is the panel's (Enter confirms the line).
    for (TEdit *e : {EditFPEPercValorFrete, EditFPEPercValorIPI, EditFPEPercValorST,
                     EditFPEPercValorOutrasDesp})
        TCompCtrl::Cria(e)->AceitarDecimal();
    EditFpeCod->OnEnter = {this, [this](QObject *sender) {
                               EditFPETipo->SetText(QStringLiteral("A"));
                               DestacaControle(sender);
                               EditFpeCod->SelectAll();
                           }};
    for (TEdit *e : {EditFPEcodproforn, EditFPEqtMaster, EditFPEMult, EditFPEPercValorFrete,
                     EditFPEPercValorIPI, EditFPEPercValorST, EditFPEPercValorOutrasDesp,
                     EditFPEPercValorOutrasDespForn})
        ValorAoEntrar(e, QString());

    auto *lookup = TCriadorLookup::Create(
        EditFpeCod, {EditFPEDes}, bbFPE,
        ConsultasLookup(QStringLiteral("select pardes,parfan from par      join forn on "
                                       "forparcod = parcod where parcod=:0"),
                        QStringLiteral("select parcod,pardes as Descrição,parfan as "
                                       "Fantasia,parcnpjcpf as CNPJ from par      join forn on "
                                       "forparcod = parcod where pardes like :0 order by "
                                       "pardes")));
    TQuery *q = dm_->QFPE;
    Painel = TPainelGRID::Create(Grid);
    Painel->DefinirLookup(lookup);
    auto campo = [&](const char *nome, QWidget *controle, int tipo) {
        Painel->AdicionarCampo(q->FieldByName(QString::fromLatin1(nome)), controle,
                               controle == EditFPETipo, tipo);
    };
    campo("fpeforparcod", EditFpeCod, 0);
    campo("pardes", EditFPEDes, 1);
    campo("fpetipo", EditFPETipo, 1);
    campo("fpecodproforn", EditFPEcodproforn, 1);
    campo("fpeqtmaster", EditFPEqtMaster, 1);
    campo("fpemult", EditFPEMult, 1);
    campo("fpefretetipovalor", cbFPEFreteTipo, 1);
    campo("fpefrete", EditFPEPercValorFrete, 1);
    campo("fpeipitipovalor", cbFPEIPITipo, 1);
    campo("fpeipi", EditFPEPercValorIPI, 1);
    campo("fpesttipovalor", cbFPESTTipo, 1);
    campo("fpest", EditFPEPercValorST, 1);
    campo("fpeoutrasdesptipovalor", cbFPEOutrasDespTipo, 1);
    campo("fpeoutrasdesp", EditFPEPercValorOutrasDesp, 1);
    campo("fpeoutrasdespforntipovalor", cbFPEOutrasDespFornTipo, 1);
    campo("fpeoutrasdespforn", EditFPEPercValorOutrasDespForn, 2);

    AdicionaColuna(Grid, "fpeforparcod", QStringLiteral("Cód.Fornecedor"));
    AdicionaColuna(Grid, "pardes", QStringLiteral("Razão Fornecedor"));
    AdicionaColuna(Grid, "fpecodproforn", QStringLiteral("Cód.Prod.Fornecedor"));
    for (const char *c :
         {"fpeqtmaster", "fpemult", "fpefrete", "fpefretetipovalor", "fpeipi", "fpeipitipovalor",
          "fpest", "fpesttipovalor", "fpeoutrasdesp", "fpeoutrasdesptipovalor", "fpeoutrasdespforn",
          "fpeoutrasdespforntipovalor"})
        AdicionaColuna(Grid, c);
    MudouEstado(tetConsulta);
}

TFormProdutoFPE::~TFormProdutoFPE()
{
    if (FormProdutoFPE == this)
        FormProdutoFPE = nullptr;
}

void TFormProdutoFPE::MudouEstado(TEstadoTela estado)
{
    TFormProdutoAlternativoBase::MudouEstado(estado);
    EditFPEDes->SetEnabled(estado == tetAlteracao);
}

void TFormProdutoFPE::Alterar()
{
    servico_->Alterar();
}

void TFormProdutoFPE::Gravar()
{
    servico_->Gravar();
}

void TFormProdutoFPE::Buscar()
{
    servico_->Buscar();
}

QWidget *TFormProdutoFPE::PrimeiroEditor() const
{
    return EditFpeCod;
}

QWidget *TFormProdutoFPE::UltimoEditor() const
{
    return EditFPEPercValorOutrasDespForn;
}

QList<QWidget *> TFormProdutoFPE::Editores() const
{
    return {EditFpeCod,
            bbFPE,
            EditFPEDes,
            EditFPEcodproforn,
            EditFPEqtMaster,
            EditFPEMult,
            cbFPEFreteTipo,
            EditFPEPercValorFrete,
            cbFPEIPITipo,
            EditFPEPercValorIPI,
            cbFPESTTipo,
            EditFPEPercValorST,
            cbFPEOutrasDespTipo,
            EditFPEPercValorOutrasDesp,
            cbFPEOutrasDespFornTipo,
            EditFPEPercValorOutrasDespForn};
}
