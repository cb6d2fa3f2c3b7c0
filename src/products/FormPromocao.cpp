#include "products/FormPromocao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMPromocao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormPromocao> FormPromocao;

namespace {

const QString ObjetoExclusaoPromocao = QStringLiteral("a Política de Promoção");

const QString MensagemPromocaoEmUso =
    QStringLiteral("Essa promoção já foi utilizada em pedidos de venda e não pode ser alterada.");

// The source's columns a copy carries (every one the screen does not edit included).
const QString SQLCopiaPromocao = QStringLiteral(
    "select  promcod,promdes, promusuparcod, promhorario, promsta         ,promdtini,promdtfim, "
    "promtipo, promempparcod ,promlivrocod         ,promloccod, promsupparcod, promrcaparcod, "
    "promracod         ,promcliparcod, promplpgcod, promplpgcondicao, promtccod         "
    ",promdeppcod, promsecpcod, promcatcod, promscatcod         ,promtipovalor, promvalor, "
    "promgrupoclicod, promautorizdescespusuparcod         ,promautorizdescesphorario, "
    "promprocod, prompvcod from promocao where promcod = :0");

struct CondicaoPromocao
{
    const char *Nome, *Campo, *Rotulo, *PorCodigo, *Lista;
};

// The fourteen conditions: the name of the code edit (DBEdit<name>), its list button
// (bb<name>), its description (Edit<name>Des) and its label (Label<name>); the column, the
// label's text, the lookup's statements.
const CondicaoPromocao CondicoesPromocao[] = {
    {"Emp", "promempparcod", "Empresa",
     "Select pardes from par join emp on parcod = :0 and parcod = empparcod Order By pardes",
     "Select parcod,pardes as Descrição from par join emp on parcod = empparcod where pardes like "
     ":0 Order By pardes"},
    {"LP", "promlivrocod", "Livro de Preço", "select lpdes from lp where lpcod=:0 order by lpdes",
     "select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"},
    {"Loc", "promloccod", "Localidade", "select locdes from loc where loccod=:0",
     "select loccod as Codigo ,locdes as Descrição from loc where locdes like :0 order by locdes"},
    {"Sup", "promsup_parcod", "Supervisor",
     "select pardes from par join supervisor on sup_parcod = parcod where parcod=:0 and parsit = "
     "'A'",
     "select parcod as Codigo ,pardes as Descrição from par join supervisor on sup_parcod = parcod "
     "where pardes like :0 and parsit = 'A' order by pardes"},
    {"Rca", "promrcaparcod", "RCA",
     "select pardes from par join rca on rcaparcod = parcod where parcod=:0 and parsit = 'A'",
     "select parcod as Codigo ,pardes as Descrição from par join rca on rcaparcod = parcod where "
     "pardes like :0 and parsit = 'A' order by pardes"},
    {"RA", "promracod", "Ramo de Atividade", "select rades from ra where racod=:0",
     "select racod as Codigo ,rades as Descrição from ra where rades like :0 order by rades"},
    {"Cli", "promcliparcod", "Cliente",
     "select pardes from par join cli on cliparcod = parcod where parcod=:0 and parsit = 'A'",
     "select parcod as Codigo ,pardes as Descrição, parfan as Fantasia,parcnpjcpf as CNPJ from "
     "par join cli on cliparcod = parcod where pardes like :0 and parsit = 'A' order by pardes"},
    {"Plpg", "promplpgcod", "Plano de Pagamento", "select plpgdes from plpg where plpgcod=:0",
     "select plpgcod as Codigo ,plpgdes as Descrição from plpg where plpgdes like :0 order by "
     "plpgdes"},
    {"Cob", "promtccod", "Tipo de Cobrança", "select tcdes from tc where tccod=:0",
     "select tccod as Codigo ,tcdes as Descrição from tc where tcdes like :0 order by tcdes"},
    {"Depp", "promdeppcod", "Departamento",
     "select deppdes from depp where deppcod=:0 order by deppdes",
     "select deppcod,deppdes as Descrição from depp where deppdes like :0 order by deppdes"},
    {"Secp", "promsecpcod", "Seção", "select secpdes from secp where secpcod=:0 order by secpdes",
     "select secpcod,secpdes as Descrição from secp where secpdes like :0 order by secpdes"},
    {"Cat", "promcatcod", "Categoria", "select catdes from cat where catcod=:0 order by catdes",
     "select catcod,catdes as Descrição from cat where catdes like :0 order by catdes"},
    {"SCat", "promscatcod", "Subcategoria",
     "select scatdes from scat where scatcod=:0 order by scatdes",
     "select scatcod,scatdes as Descrição from scat where scatdes like :0 order by scatdes"},
    {"GrupoCli", "promgrupoclicod", "Grupo de Clientes",
     "select cg_descricao from cliente_grupo where cg_codigo = :0 ",
     "select cg_codigo as Codigo ,cg_descricao as Descrição from cliente_grupo where cg_descricao "
     "like :0 order by cg_descricao"},
};

// The names of the fourteen conditions of one promotion, in the order above.
const QString SQLDescricoesPromocao = QStringLiteral(
    "select emp.pardes, lpdes, locdes, sup.pardes, rca.pardes, rades, cli.pardes, plpgdes, "
    "tcdes, deppdes, secpdes, catdes, scatdes, cg_descricao from promocao left join par emp on "
    "emp.parcod = promempparcod left join lp on lpcod = promlivrocod left join loc on loccod = "
    "promloccod left join par sup on sup.parcod = promsupparcod left join par rca on rca.parcod "
    "= promrcaparcod left join ra on racod = promracod left join par cli on cli.parcod = "
    "promcliparcod left join plpg on plpgcod = promplpgcod left join tc on tccod = promtccod "
    "left join depp on deppcod = promdeppcod left join secp on secpcod = promsecpcod left join "
    "cat on catcod = promcatcod left join scat on scatcod = promscatcod left join cliente_grupo "
    "on cg_codigo = promgrupoclicod where promcod = :0");

// The promotion's status, its row locked until the transaction ends.
QString StatusPromocaoTravada(int codigo)
{
    return RetornaValorSQL(
               QStringLiteral("select promsta from promocao where promcod = :0 for update"),
               Variant(codigo))
        .AsString();
}

// Locked, then tested: an order line saved meanwhile either waited for the lock or is seen.
bool PromocaoTravadaEmUso(int codigo)
{
    return StatusPromocaoTravada(codigo) != u"P" && TDMPromocao::PedidoUsaPromocao(codigo);
}

int InteiroEditPromocao(const TEdit *edit)
{
    int valor = 0;
    return TryStrToInt(edit->Text().trimmed(), valor) ? valor : 0;
}

double NumeroEditPromocao(const TEdit *edit)
{
    double valor = 0;
    return TryStrToFloat(edit->Text().trimmed(), valor) ? valor : 0.0;
}

} // namespace

TFormPromocao::TFormPromocao(QWidget *parent) : TFormPoliticaPreco(parent)
{
    setObjectName(QStringLiteral("FormPromocao"));
    SetCaption(QStringLiteral("Administração de Promoção"));
    SetKeyPreview(true);
    resize(820, 640);

    TDataSource *fonte = ObtemDataSource();
    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("ADMINISTRAÇÃO DE PROMOÇÃO [v26.08.03.01]");
    c.Botoes = bcEdicao | bcSair;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("promcod");
    c.CampoDescricao = QStringLiteral("promdes");
    c.ObjetoExclusao = ObjetoExclusaoPromocao;
    c.SQLBusca = QStringLiteral(
        "select promcod,promdes,promsta from promocao where promdes like :0 order by promdes");
    c.CampoFocoBusca = QStringLiteral("promdes");
    tbCopiar = MontaPolitica(c, QStringLiteral("A&tivar"), QStringLiteral("tbCopiar"),
                             QStringLiteral("&Copiar"));
    tbCopiar->OnClick = {this, &TFormPromocao::tbCopiarClick};

    auto *layout = new QVBoxLayout(Cliente());
    auto *grade = new QGridLayout;
    layout->addLayout(grade);
    int linha = 0;
    CriaDescricao(grade, linha, fonte, QStringLiteral("promdes"));
    DBCheckBox1 = new TDBCheckBox(Cliente());
    DBCheckBox1->SetName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->SetCaption(QStringLiteral("Ativa"));
    DBCheckBox1->SetValueChecked(QStringLiteral("A"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("I"));
    DBCheckBox1->SetDataSource(fonte);
    DBCheckBox1->SetDataField(QStringLiteral("promsta"));
    DBCheckBox1->SetReadOnly(true);
    CriaVigencia(grade, linha, DBCheckBox1);

    auto *tipos = new QHBoxLayout;
    DBRadioGroupTipo = new TDBRadioGroup(Cliente());
    DBRadioGroupTipo->SetName(QStringLiteral("DBRadioGroupTipo"));
    DBRadioGroupTipo->SetCaption(QStringLiteral("Tipo"));
    DBRadioGroupTipo->SetColumns(2);
    DBRadioGroupTipo->Items().AddStrings({QStringLiteral("Geral"), QStringLiteral("Por Produto")});
    DBRadioGroupTipo->Values().AddStrings({QStringLiteral("G"), QStringLiteral("P")});
    DBRadioGroupTipo->SetDataSource(fonte);
    DBRadioGroupTipo->SetDataField(QStringLiteral("promtipo"));
    DBRadioGroupTipoValor = new TDBRadioGroup(Cliente());
    DBRadioGroupTipoValor->SetName(QStringLiteral("DBRadioGroupTipoValor"));
    DBRadioGroupTipoValor->SetCaption(QStringLiteral("Tipo do Valor"));
    DBRadioGroupTipoValor->SetColumns(3);
    DBRadioGroupTipoValor->Items().AddStrings({QStringLiteral("Percentual (%)"),
                                               QStringLiteral("Percentual Aplicado (%)"),
                                               QStringLiteral("Preço Fixo (R$)")});
    DBRadioGroupTipoValor->Values().AddStrings(
        {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("F")});
    DBRadioGroupTipoValor->SetDataSource(fonte);
    DBRadioGroupTipoValor->SetDataField(QStringLiteral("promtipovalor"));
    LabelValor = new TLabel(QStringLiteral("Valor/%"), Cliente());
    LabelValor->SetName(QStringLiteral("LabelValor"));
    DBEditValor = CriaDBEditCampo(Cliente(), fonte, QStringLiteral("DBEditValor"),
                                  QStringLiteral("promvalor"));
    tipos->addWidget(DBRadioGroupTipo);
    tipos->addWidget(DBRadioGroupTipoValor);
    tipos->addWidget(LabelValor);
    tipos->addWidget(DBEditValor);
    tipos->addStretch(1);
    grade->addLayout(tipos, linha++, 0, 1, 2);
    grade->setColumnStretch(1, 1);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabCondicoes = PageControl1->AddPage(QStringLiteral("Condições Gerais"));
    TabCondicoes->SetName(QStringLiteral("TabCondicoes"));
    TabProduto = PageControl1->AddPage(QStringLiteral("Promoção por Produto"));
    TabProduto->SetName(QStringLiteral("TabProduto"));
    layout->addWidget(PageControl1, 1);

    auto *condicoes = new QGridLayout(TabCondicoes);
    TDBEdit **edits[] = {&DBEditEmp,  &DBEditLP,  &DBEditLoc,  &DBEditSup,     &DBEditRca,
                         &DBEditRA,   &DBEditCli, &DBEditPlpg, &DBEditCob,     &DBEditDepp,
                         &DBEditSecp, &DBEditCat, &DBEditSCat, &DBEditGrupoCli};
    int i = 0;
    for (const CondicaoPromocao &cond : CondicoesPromocao) {
        const QString nome = QString::fromLatin1(cond.Nome);
        CriaRotuloGrade(condicoes, i, QStringLiteral("Label") + nome,
                        QString::fromUtf8(cond.Rotulo));
        TDBEdit *edit = CriaDBEditCampo(TabCondicoes, fonte, QStringLiteral("DBEdit") + nome,
                                        QString::fromLatin1(cond.Campo));
        TBitBtn *botao =
            CriaBotaoLista(TabCondicoes, QStringLiteral("bb") + nome, QStringLiteral("Listagem"));
        TEdit *descricao =
            CriaEditDescricao(TabCondicoes, QStringLiteral("Edit") + nome + QStringLiteral("Des"));
        PoeLinhaCodigo(condicoes, i, edit, botao, nullptr, descricao);
        TCriadorLookup::Create(
            edit, {descricao}, botao,
            ConsultasLookup(QString::fromUtf8(cond.PorCodigo), QString::fromUtf8(cond.Lista)));
        *edits[i] = edit;
        descricoes_.append(descricao);
        botoesCondicao_.append(botao);
        ++i;
    }
    condicoes->setColumnStretch(3, 1);
    condicoes->setRowStretch(i, 1);

    auto *porProduto = new QVBoxLayout(TabProduto);
    PanelProduto = new TGroupBox(QString(), TabProduto);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    auto *item = new QGridLayout(PanelProduto);
    auto edit = [this](TEdit *&e, const char *nome) {
        e = new TEdit(PanelProduto);
        e->SetName(QString::fromLatin1(nome));
    };
    edit(EditProCod, "EditProCod");
    bbPro = CriaBotaoLista(PanelProduto, QStringLiteral("bbPro"), QStringLiteral("Listagem"));
    EditProDes = CriaEditDescricao(PanelProduto, QStringLiteral("EditProDes"));
    edit(EditUveCod, "EditUveCod");
    bbUVE = CriaBotaoLista(PanelProduto, QStringLiteral("bbUVE"), QStringLiteral("Listagem"));
    EditUveDes = CriaEditDescricao(PanelProduto, QStringLiteral("EditUveDes"));
    edit(EditValorTabela, "EditValorTabela");
    edit(EditValor, "EditValor");
    edit(EditValorFinal, "EditValorFinal");
    EditValorTabela->SetReadOnly(true);
    EditValorFinal->SetReadOnly(true);
    CriaRotuloGrade(item, 0, QStringLiteral("LabelProduto"), QStringLiteral("Produto"));
    PoeLinhaCodigo(item, 0, EditProCod, bbPro, nullptr, EditProDes);
    CriaRotuloGrade(item, 1, QStringLiteral("LabelEmbalagem"), QStringLiteral("Embalagem"));
    PoeLinhaCodigo(item, 1, EditUveCod, bbUVE, nullptr, EditUveDes);
    auto *valores = new QHBoxLayout;
    for (auto [e, rotulo] :
         {std::pair{EditValorTabela, "Valor Tab."}, std::pair{EditValor, "Valor da Promoção"},
          std::pair{EditValorFinal, "Valor Final"}}) {
        valores->addWidget(new TLabel(QString::fromUtf8(rotulo), PanelProduto));
        valores->addWidget(e);
    }
    valores->addStretch(1);
    item->addLayout(valores, 2, 0, 1, 4);
    porProduto->addWidget(PanelProduto);
    DBGridProdutos = new TDBGrid(TabProduto);
    DBGridProdutos->SetName(QStringLiteral("DBGridProdutos"));
    DBGridProdutos->SetDataSource(dm_->DsIPromocao);
    DBGridProdutos->SetReadOnly(true);
    for (auto [campo, titulo] :
         {std::pair{"promiprocod", "Cód.Pro"}, std::pair{"prodes", "Produto"},
          std::pair{"promiuvecod", "Cod. Emb."}, std::pair{"uvedes", "Embalagem"},
          std::pair{"promivalortab", "Valor Tab."}, std::pair{"promivalor", "Valor"},
          std::pair{"promivalorfinal", "Valor Final"}})
        AdicionaColuna(DBGridProdutos, campo, QString::fromUtf8(titulo))
            ->SetWidth(QByteArray(campo).endsWith("des") ? 240 : 80);
    porProduto->addWidget(DBGridProdutos, 1);

    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditValor)->AceitarDecimal();
    TCompCtrl::Cria(EditValor)->AceitarDecimal();

    // The code edits keep to digits through their lookups.
    lookupPro_ = TCriadorLookup::Create(
        EditProCod, {EditProDes}, bbPro,
        ConsultasLookup(QStringLiteral("select prodes as Descrição from pro where procod = :0"),
                        QStringLiteral("select procod as Código ,prodes as Descrição from pro "
                                       "where prodes like :0 order by Descrição")));
    // The packaging's statements name the product typed (as a number, never as text).
    EditUveCod->OnExit = {this, [this](QObject *) { EditUveCodExit(); }};
    bbUVE->OnClick = {this, [this](QObject *) {
                          if (ProdutoDigitado() <= 0) {
                              MostraMensagem(QStringLiteral("Selecione o produto"),
                                             MENS_ADVERTENCIA);
                              return;
                          }
                          lookupUve_->Executar(bbUVE);
                      }};
    lookupUve_ = TCriadorLookup::Create(
        EditUveCod, {EditUveDes}, bbUVE, [this](QObject *, int tipo, QString &sql) {
            const QString produto = QString::number(ProdutoDigitado());
            if (tipo == 1)
                sql = QStringLiteral("select uvedes as Descrição from uve where uvecod = :0 and "
                                     "uveprocod = ") +
                      produto;
            else
                sql = QStringLiteral("select uvecod as Código ,uvedes as Descrição from uve "
                                     "where uvedes like :0 and uveprocod = ") +
                      produto + QStringLiteral(" order by uvedes ");
        });
    // A product change clears the packaging (and, through its lookup, its description).
    lookupPro_->DefinirDependentes({EditUveCod});
    EditValor->OnEnter = {this, [this](QObject *) { CarregarDadosDoItem(); }};
    EditValor->OnKeyUp = {this, [this](QObject *, int &, TShiftState) { EditValorKeyUp(); }};
    PanelProduto->OnExit = {this, [this](QObject *) { LimpaItem(); }};
    DBGridProdutos->OnDblClick = {
        this, [this](QObject *) {
            if (EstadoAtual() != tetInsercao || dm_->QIPromocao->IsEmpty())
                return;
            CarregaRegistroGridEdits(dm_->DsIPromocao, {EditProCod, EditUveCod, EditValor}, false,
                                     {QStringLiteral("promiprocod"), QStringLiteral("promiuvecod"),
                                      QStringLiteral("promivalor")});
        }};
    DBRadioGroupTipo->OnClick = {this, &TFormPromocao::DBRadioGroupTipoClick};
    // Enter in the promotion value confirms the item instead of moving on.
    ConfirmaComEnter(EditValor, [this] { ConfirmarItem(); });
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormPromocao::~TFormPromocao() = default;

TDataSource *TFormPromocao::ObtemDataSource()
{
    if (!dm_) {
        dm_ = new TDMPromocao(this);
        DefinePolitica(dm_->QPro, dm_->QIPromocao, QStringLiteral("promocao"),
                       QStringLiteral("prom"));
    }
    return dm_->DsPro;
}

int TFormPromocao::ProdutoDigitado() const
{
    return InteiroEditPromocao(EditProCod);
}

void TFormPromocao::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool inserindo = estado == tetInsercao;
    DTPini->SetEnabled(inserindo);
    DTPfim->SetEnabled(estado != tetConsulta);
    for (TBitBtn *b : botoesCondicao_)
        b->SetEnabled(inserindo);
    for (TDBEdit *e :
         {DBEditEmp, DBEditLP, DBEditLoc, DBEditSup, DBEditRca, DBEditRA, DBEditCli, DBEditPlpg,
          DBEditCob, DBEditDepp, DBEditSecp, DBEditCat, DBEditSCat, DBEditGrupoCli})
        e->SetReadOnly(!inserindo);
    DBRadioGroupTipo->SetEnabled(inserindo);
    DBRadioGroupTipoValor->SetEnabled(inserindo);
    PanelProduto->SetEnabled(inserindo);
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditProCod, EditUveCod, EditValor, bbPro, bbUVE})
        w->setEnabled(inserindo);
    const bool salva = PoliticaSalva(estado == tetConsulta);
    tbCopiar->SetEnabled(salva);
    tbAtivarDesativar->SetEnabled(salva);
}

void TFormPromocao::DBRadioGroupTipoClick(QObject *)
{
    const bool geral = dm_->QPro->Active() &&
                       dm_->QPro->FieldByName(QStringLiteral("promtipo")).AsString() == u"G";
    TabProduto->SetTabVisible(!geral);
    if (geral)
        PageControl1->SetActivePage(TabCondicoes);
    LabelValor->setVisible(geral);
    DBEditValor->setVisible(geral);
}

void TFormPromocao::EstadoCRUD1aoMudarDeRegistro(TDataSet &d)
{
    const int codigo = MostraPolitica(d);
    // A copy keeps the descriptions of its source on screen.
    if (modoCopia_ == mcNenhum)
        CarregaControlesSQL(SQLDescricoesPromocao, Variant(codigo),
                            QList<QWidget *>(descricoes_.begin(), descricoes_.end()));
    DBRadioGroupTipoClick(nullptr);
    EstadoCRUD1aoMudarDeEstado(EstadoAtual());
}

void TFormPromocao::tbNovoClick(QObject *)
{
    modoCopia_ = mcNenhum;
    origemCopia_ = 0;
    NovaPolitica();
    for (TEdit *e : descricoes_)
        e->Clear();
    LimpaItem();
    EditUveCod->Clear();
    EditUveDes->Clear();
    EditProDes->Clear();
}

void TFormPromocao::Desistir()
{
    TFormCRUDDataSet::Desistir();
    if (!Editando() && modoCopia_ != mcNenhum) {
        modoCopia_ = mcNenhum;
        origemCopia_ = 0;
        DataSetAfterScroll(*dm_->QPro);
    }
}

void TFormPromocao::tbAlterarClick(QObject *)
{
    if (CodigoPolitica() <= 0)
        return;
    if (!dm_->PromocaoEmUso()) {
        Cadastro()->Alterar();
        return;
    }
    if (MostraMensagem(MensagemPromocaoEmUso +
                           QStringLiteral("\r\nDeseja criar uma cópia da promoção?"),
                       MENS_CONFIRMACAO) == mrYes)
        CopiarPromocao(mcNovaVersao);
}

void TFormPromocao::tbCopiarClick(QObject *)
{
    CopiarPromocao(mcCopia);
}

void TFormPromocao::CopiarPromocao(TModoCopia modo)
{
    TQuery *cabecalho = dm_->QPro;
    const int origem = CodigoPolitica();
    if (origem <= 0)
        return;
    const QString descricao = cabecalho->FieldByName(QStringLiteral("promdes")).AsString();
    const QStringList colunasItem{QStringLiteral("promiprocod"), QStringLiteral("promivalor"),
                                  QStringLiteral("promiuvecod")};
    const QList<QList<Variant>> itens = LinhasSalvas(
        QStringLiteral("select * from promocaoi where promipromcod = :0"), origem, colunasItem);
    modoCopia_ = modo;
    origemCopia_ = origem;
    TRegraCopia regra;
    regra.CampoCodigo = 0;
    regra.ZeraChave = true;
    regra.MarcaCopia = false;
    CopiaRegistro(dm_->DsPro, QList<QWidget *>(descricoes_.begin(), descricoes_.end()),
                  SQLCopiaPromocao, Variant(origem), regra);
    cabecalho->FieldByName(QStringLiteral("promcod")).SetAsInteger(0);
    cabecalho->FieldByName(QStringLiteral("promdes"))
        .SetAsString(modo == mcCopia ? descricao + QStringLiteral(" - CÓPIA") : descricao);
    cabecalho->FieldByName(QStringLiteral("promsta")).SetAsString(QStringLiteral("A"));
    RepoeLinhas(QStringLiteral("promipromcod"), colunasItem, itens);
    DBRadioGroupTipoClick(nullptr);
    DBEdit1->SetFocus();
}

void TFormPromocao::LimpaItem()
{
    for (TEdit *e : {EditProCod, EditValor, EditValorTabela, EditValorFinal})
        e->Clear();
}

void TFormPromocao::EditUveCodExit()
{
    if (EditUveCod->Text().trimmed().isEmpty())
        return;
    const int produto = ProdutoDigitado();
    if (produto <= 0) {
        MostraMensagem(QStringLiteral("Selecione o produto"), MENS_ADVERTENCIA);
        return;
    }
    if (lookupUve_->CodigoAlterado() || EditUveDes->Text().isEmpty())
        lookupUve_->Executar(EditUveCod);
    TQuery *itens = dm_->QIPromocao;
    PerguntaLinhaExistente(
        QStringLiteral("promiprocod"), Variant(produto),
        [this, itens] {
            auto texto = [itens](const char *campo) {
                return itens->FieldByName(QString::fromLatin1(campo)).AsString();
            };
            EditProCod->SetText(texto("promiprocod"));
            EditProDes->SetText(texto("prodes"));
            EditUveCod->SetText(texto("promiuvecod"));
            EditUveDes->SetText(texto("uvedes"));
            EditValor->SetText(texto("promivalor"));
            EditValorTabela->SetText(texto("promivalortab"));
            EditValorFinal->SetText(texto("promivalorfinal"));
        },
        [this] {
            LimpaItem();
            EditUveCod->Clear();
            EditUveDes->Clear();
            EditProDes->Clear();
        });
}

void TFormPromocao::CarregarDadosDoItem()
{
    const int produto = ProdutoDigitado();
    if (produto <= 0 || !Editando())
        return;
    TQuery *cabecalho = dm_->QPro;
    Variant livro =
        RetornaValorSQL(QStringLiteral("select conflpcod from conf where confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa));
    if (const int cliente = InteiroCampo(*cabecalho, "promcliparcod"); cliente > 0)
        livro = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                VarArrayOf({cliente, InteiroCampo(*cabecalho, "promempparcod")}));
    // An empty condition is bound as NULL: "f_preco" prices nothing for a plan code 0.
    auto condicao = [cabecalho](const char *campo) {
        const int codigo = InteiroCampo(*cabecalho, campo);
        return codigo > 0 ? Variant(codigo) : Variant::Null();
    };
    const Variant preco = RetornaValorSQL(
        QStringLiteral("select round(fprvltab,2),round(fprvlven,2) from "
                       "f_preco(:0,:1,:2,:3,:4,:5,null) where fprprocod  = :6 and       "
                       "fprembcod  = :7"),
        VarArrayOf({livro.AsInteger(), condicao("promrcaparcod"), condicao("promcliparcod"),
                    condicao("promplpgcod"), condicao("promtccod"), QString::number(produto),
                    produto, InteiroEditPromocao(EditUveCod)}));
    // No price (no row, or NULL) reads 0.
    const double venda = preco[1].AsFloat();
    if (venda != 0) {
        EditValorTabela->SetText(FormatFloat(QStringLiteral("#0.00"), venda));
        EditValor->SetFocus();
    } else {
        MostraMensagem(QStringLiteral("Produto sem valor de venda."), MENS_INFORMACAO);
    }
}

void TFormPromocao::EditValorKeyUp()
{
    QString texto;
    for (QChar c : EditValor->Text())
        if (c.isDigit() || c == u',' || c == u'-')
            texto += c;
    double valor = 0;
    if (!TryStrToFloat(texto, valor) || valor <= 0)
        return;
    const QString tipo = dm_->QPro->FieldByName(QStringLiteral("promtipovalor")).AsString();
    const double final =
        tipo == u"F" ? valor : NumeroEditPromocao(EditValorTabela) * (1 - valor / 100);
    EditValorFinal->SetText(FormatFloat(QStringLiteral("#0.00"), final));
}

void TFormPromocao::ConfirmarItem()
{
    if (!Editando())
        return;
    const int produto = ProdutoDigitado();
    if (produto <= 0) {
        MostraMensagem(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA);
        EditProCod->SetFocus();
        return;
    }
    if (EditValor->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe Valor da promoção do produto."), MENS_ADVERTENCIA);
        EditValor->SetFocus();
        return;
    }
    // Packaging 0 prices every packaging of the product: right for a percentage, not for a
    // fixed price (the unit's price would be charged for a box).
    const int embalagem = InteiroEditPromocao(EditUveCod);
    if (embalagem <= 0 &&
        dm_->QPro->FieldByName(QStringLiteral("promtipovalor")).AsString() == u"F") {
        MostraMensagem(QStringLiteral("Informe a embalagem do produto."), MENS_ADVERTENCIA);
        EditUveCod->SetFocus();
        return;
    }
    TQuery *itens = dm_->QIPromocao;
    EditaOuAcrescentaLinha(QStringLiteral("promiprocod"), Variant(produto));
    itens->FieldByName(QStringLiteral("promiprocod")).SetAsInteger(produto);
    itens->FieldByName(QStringLiteral("promiuvecod")).SetAsInteger(embalagem);
    itens->FieldByName(QStringLiteral("promivalor")).SetAsFloat(NumeroEditPromocao(EditValor));
    itens->FieldByName(QStringLiteral("promivalortab"))
        .SetAsFloat(NumeroEditPromocao(EditValorTabela));
    itens->FieldByName(QStringLiteral("promivalorfinal"))
        .SetAsFloat(NumeroEditPromocao(EditValorFinal));
    if (itens->FieldByName(QStringLiteral("promipromcod")).IsNull())
        itens->FieldByName(QStringLiteral("promipromcod")).SetAsInteger(CodigoPolitica());
    itens->Post();
    LimpaItem();
    EditProCod->SetFocus();
}

bool TFormPromocao::AplicaPromocao(bool alteracao, bool novaVersao)
{
    TQuery *cabecalho = dm_->QPro;
    TQuery *itens = dm_->QIPromocao;
    const int codigo = CodigoPolitica();
    const bool gravada = GravaNaTransacao([&] {
        if (alteracao) {
            // An order saved on another workstation since "Alterar" keeps its promotion.
            if (PromocaoTravadaEmUso(codigo))
                throw Exception(MensagemPromocaoEmUso);
        }
        if (novaVersao) {
            // Of two new versions of one source only the first retires it.
            if (StatusPromocaoTravada(origemCopia_) != u"A")
                throw Exception(
                    QStringLiteral("A promoção de origem já foi alterada por outro usuário."));
        }
        cabecalho->ApplyUpdates();
        if (cabecalho->FieldByName(QStringLiteral("promtipo")).AsString() == u"G")
            ExcluiTodosRegistros(dm_->DsIPromocao);
        if (novaVersao)
            ExecutaSQL(QStringLiteral("update promocao set promsta = 'I' where promcod = :0 "),
                       Variant(origemCopia_));
        // The items without a promotion get its code, then are written.
        AplicaAtualizacoesDetalhe(*itens, itens->FieldByName(QStringLiteral("promipromcod")),
                                  cabecalho->FieldByName(QStringLiteral("promcod")));
    });
    if (!gravada)
        return false;
    modoCopia_ = mcNenhum;
    origemCopia_ = 0;
    // The items read again, the descriptions, the code panel and the state.
    DataSetAfterScroll(*cabecalho);
    AvisarRCAs();
    return true;
}

bool TFormPromocao::AplicaPolitica(bool alteracao)
{
    // A copy is a new row until it is saved, also when a refused save left it in edit.
    return AplicaPromocao(alteracao && modoCopia_ == mcNenhum, modoCopia_ == mcNovaVersao);
}

void TFormPromocao::AvisarRCAs()
{
    TQuery *cabecalho = dm_->QPro;
    try {
        TEscopoTransacao transacao(this);
        const Variant codigo =
            RetornaValorSQL(QStringLiteral("select nextval('mensagem_mens_cod_seq')"));
        const QString texto = QStringLiteral("Promoção valida de ") +
                              cabecalho->FieldByName(QStringLiteral("promdtini"))
                                  .AsDate()
                                  .toString(QStringLiteral("dd/MM/yyyy")) +
                              QStringLiteral(" até ") +
                              cabecalho->FieldByName(QStringLiteral("promdtfim"))
                                  .AsDate()
                                  .toString(QStringLiteral("dd/MM/yyyy"));
        ExecutaSQL(
            QStringLiteral("insert into mensagem (mens_cod,mens_dtlan,mens_de,mens_assunto,"
                           "mens_texto1) values (:0,:1,:2,:3,:4)"),
            VarArrayOf({codigo, DataHoraServidor(), Sessao.CodigoUsuario,
                        cabecalho->FieldByName(QStringLiteral("promdes")).AsString(), texto}));
        ExecutaSQL(QStringLiteral("insert into mens_para (menspara_mens_cod,\tmenspara_para) "
                                  "select :0, rcaparcod from rca join par on parcod = rcaparcod "
                                  "and parsit = 'A' where rcaav = 'S' and (rca_fv_empparcod = :1 "
                                  "or rca_fv_empparcod is null)"),
                   VarArrayOf({codigo, InteiroCampo(*cabecalho, "promempparcod")}));
        transacao.Confirmar();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormPromocao::tbAtivarDesativarClick(QObject *)
{
    TQuery *cabecalho = dm_->QPro;
    const int codigo = CodigoPolitica();
    if (codigo <= 0)
        return;
    const QString novo = cabecalho->FieldByName(QStringLiteral("promsta")).AsString() == u"A"
                             ? QStringLiteral("I")
                             : QStringLiteral("A");
    try {
        ExecutaSQL(QStringLiteral("update promocao set promsta = :0 where promcod = :1 "),
                   VarArrayOf({novo, codigo}));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    ReabrePolitica(codigo);
    MostraMensagem(QStringLiteral("Promoção ") +
                       (cabecalho->FieldByName(QStringLiteral("promsta")).AsString() == u"A"
                            ? QStringLiteral("Ativada")
                            : QStringLiteral("Desativada")) +
                       QStringLiteral(" com sucesso"),
                   MENS_INFORMACAO);
}

void TFormPromocao::tbExcluirClick(QObject *)
{
    ExcluiPolitica(ObjetoExclusaoPromocao, QStringLiteral("promdes"), [](int codigo) {
        if (PromocaoTravadaEmUso(codigo))
            throw Exception(QStringLiteral(
                "Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!"));
    });
}
