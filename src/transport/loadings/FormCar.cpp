/*
 * Assembles a loading out of orders: a tree of route, locality, client and order is filled from
 * QueryPV, the user marks branches, and saving attaches the marked orders in one transaction. Node
 * images hold the marks; pedidos_, grupos_ and nosPedido_ index the same list by code, while car_
 * and livres_ are running totals that change with the marks. The loading record lives in a dataset
 * of the shared data module, which reaches this screen through the callbacks in
 * ContextoCarregamento. gravando_ makes the check and the tree rebuild stand still while a save is
 * running.
 */
#include "transport/loadings/FormCar.h"
#include "transport/loadings/GradesCarregamento.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloConfig.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "invoicing/billing/FormFat.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "registrations/DMVen.h"
#include "sales/DMCarregamento.h"
#include "sales/FormExc.h"
#include "shell/ArvorePrivilegios.h"
#include "shell/RegistroTelas.h"
#include "transport/loadings/FormCarNovo.h"
#include "transport/loadings/FormInfoPedidoCorte.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

// A guarded pointer, so it reads as null once the form has been destroyed and does not dangle.
QPointer<TFormCar> FormCar;

namespace {

// The values are also positions in ImageList1, so the pictures must be added in this same order.
// The image of a node is its mark; there is no other flag beside it.
enum TImagemNo { imDesmarcado = 0, imMarcado = 1, imIndisponivel = 2 };

// These match the depth that Level() gives in the tree, and the first three also index the titles
// in MostrarInformacoesNo. A new level in the tree would have to be added in step here.
enum TNivel { nvRota = 0, nvLocalidade = 1, nvCliente = 2, nvPedido = 3 };

// Packs level and code into one key so that route 5 and client 5 do not share a total. Level 2
// with code 5 gives 2 * 4294967296 + 5 = 8589934597. The unsigned cast keeps a negative code from
// spreading its sign bits over the level.
qint64 ChaveGrupo(int nivel, int codigo)
{
    return qint64(nivel) << 32 | quint32(codigo);
}

// A null node gives -1, which equals none of the mark images, so callers can compare without
// testing the pointer first.
int ImagemNo(const TTreeNode *no)
{
    return no ? no->ImageIndex() : -1;
}

// Both indexes are set because a tree node has a separate picture for when it is selected; with
// one alone, the mark would seem to change as the selection moves.
void DefineImagem(TTreeNode *no, int imagem)
{
    no->SetImageIndex(imagem);
    no->SetSelectedIndex(imagem);
}

// Unmarking keeps an unavailable order unavailable: only marked nodes lose their mark, and an
// ancestor keeps its mark while any node below it is still marked.
void DesmarcaRamoMontagem(TTreeNode *no)
{
    if (ImagemNo(no) == imMarcado)
        DefineImagem(no, imDesmarcado);
    for (int i = 0; i < no->Count(); ++i)
        DesmarcaRamoMontagem(no->Item(i));
}

bool TemFilhoMarcado(const TTreeNode *no)
{
    for (int i = 0; i < no->Count(); ++i)
        if (ImagemNo(no->Item(i)) == imMarcado)
            return true;
    return false;
}

// Climbs from the parent and clears each ancestor that has no marked child left, stopping at the
// first that still has one. The node itself must have lost its mark before the call, or its parent
// would count it. Each ancestor is cleared before the next is tested, so a client losing its last
// order can clear its locality and then its route.
void DesmarcaAncestraisMontagem(TTreeNode *no)
{
    for (TTreeNode *p = no->Parent(); p && !TemFilhoMarcado(p); p = p->Parent())
        DefineImagem(p, imDesmarcado);
}

// Draws a 16 by 16 picture for one mark state: an empty box, the box with a green tick, or the box
// with a red cross. An unmarked type needs no branch because the box is drawn for all three.
QPixmap ImagemMarcacao(int tipo)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Qt::black, 1));
    pintor.setBrush(Qt::white);
    pintor.drawRect(2, 2, 11, 11);
    if (tipo == imMarcado) {
        pintor.setPen(QPen(QColor(0, 128, 0), 2));
        pintor.drawLine(4, 8, 7, 11);
        pintor.drawLine(7, 11, 12, 4);
    } else if (tipo == imIndisponivel) {
        pintor.setPen(QPen(Qt::red, 2));
        pintor.drawLine(4, 4, 11, 11);
        pintor.drawLine(11, 4, 4, 11);
    }
    return p;
}

// Zero-fills the code to eight digits, so 42 becomes 00000042, and then has it aligned to a width
// of 10. With the tree's fixed-pitch font this lines up the names that follow.
QString CodigoAlinhado(int codigo)
{
    return AlinhaTexto(FormatFloat(QStringLiteral("00000000"), codigo), 10, QLatin1Char('e'),
                       false);
}

QString Valor2(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString Contagem(int v)
{
    return FormatFloat(QStringLiteral("00000"), v);
}

TLabel *NovoRotulo(QWidget *pai, const QString &nome, const QString &texto = QString())
{
    auto *l = new TLabel(texto, pai);
    l->SetName(nome);
    return l;
}

// The totals in their labels: orders, value, weight, volume, deliveries.
void RotulaTotais(const TTotaisMontagem &t, const std::array<TLabel *, 5> &rotulos)
{
    rotulos[0]->SetCaption(Contagem(t.Pedidos));
    rotulos[1]->SetCaption(Valor2(t.Valor));
    rotulos[2]->SetCaption(Valor2(t.Peso));
    rotulos[3]->SetCaption(Valor2(t.Volume));
    rotulos[4]->SetCaption(Contagem(t.Entregas));
}

} // namespace

// One formula serves both directions: sinal is +1 to add and -1 to take away. Nothing is clamped
// at zero, so whatever is taken away must be the same amounts that were added before.
void TTotaisMontagem::Soma(const TTotaisMontagem &outro, int sinal)
{
    Pedidos += sinal * outro.Pedidos;
    Entregas += sinal * outro.Entregas;
    Valor += sinal * outro.Valor;
    Peso += sinal * outro.Peso;
    Volume += sinal * outro.Volume;
}

// Creates the controls, ties them to the shared loading dataset, and installs the lookups and
// callbacks. The labels must exist before the calls at the end, which hide or fill them.
TFormCar::TFormCar(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCar"));
    SetCaption(QStringLiteral("Montagem de Carregamento"));
    SetKeyPreview(true);
    resize(1100, 690);

    TDMVen *dm = ObtemDMVen();
    CriaControladorCarregamento(this, *this, dm->DsCar,
                                QStringLiteral("MONTAGEM DE CARREGAMENTO [v26.05.29.01]"));
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("&Impr.Mapa"));
    tbFaturarCarregamento = ToolBar1->AddButton(QStringLiteral("tbFaturarCarregamento"),
                                                QStringLiteral("Faturar Carregamento"));
    tbNovo->OnClick = {this, &TFormCar::tbNovoClick};
    tbGravar->OnClick = {this, &TFormCar::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCar::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCar::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFormCar::tbImprimirClick};
    tbFaturarCarregamento->OnClick = {this, &TFormCar::tbFaturarCarregamentoClick};

    QWidget *p = Cliente();
    auto *principal = new QHBoxLayout(p);
    auto *esquerda = new QVBoxLayout;
    auto *direita = new QVBoxLayout;
    principal->addLayout(esquerda, 3);
    principal->addLayout(direita, 1);

    auto *grade = new QGridLayout;
    esquerda->addLayout(grade);
    // Adds one labelled database edit to the given grid row and returns it. The lambda captures by
    // reference, which is fine because it is used only while the constructor runs.
    auto dbEdit = [&](const QString &nome, const QString &campo, int linha, const QString &rotulo) {
        grade->addWidget(NovoRotulo(p, QStringLiteral("Label") + nome, rotulo), linha, 0);
        auto *e = new TDBEdit(p);
        e->SetName(nome);
        e->SetDataSource(dm->DsCar);
        e->SetDataField(campo);
        e->setMaximumWidth(90);
        grade->addWidget(e, linha, 1);
        return e;
    };
    // Extends dbEdit with a listing button and a read-only description, both handed back through
    // reference parameters so that the members are set. The suffix forms the names: "Vei" gives
    // bbVei and EditVeiDes.
    auto lookup = [&](const QString &nome, const QString &campo, int linha, const QString &rotulo,
                      const QString &sufixo, TSpeedButton *&botao, TEdit *&descricao) {
        TDBEdit *e = dbEdit(nome, campo, linha, rotulo);
        botao = new TSpeedButton(p);
        botao->SetName(QStringLiteral("bb") + sufixo);
        botao->SetCaption(QStringLiteral("..."));
        botao->SetHint(QStringLiteral("Listagem"));
        grade->addWidget(botao, linha, 2);
        descricao = new TEdit(p);
        descricao->SetName(QStringLiteral("Edit") + sufixo + QStringLiteral("Des"));
        descricao->SetReadOnly(true);
        descricao->SetTabStop(false);
        descricao->SetColor(clBtnFace);
        grade->addWidget(descricao, linha, 3);
        TCompCtrl::Cria(e)->AceitarNumeros();
        return e;
    };
    DBEditCarNum = dbEdit(QStringLiteral("DBEditCarNum"), QStringLiteral("carnum"), 0,
                          QStringLiteral("Número"));
    DBEditCarNum->SetReadOnly(true);
    DBEditCarNum->SetTabStop(false);
    DBEditVei = lookup(QStringLiteral("DBEditVei"), QStringLiteral("carveicod"), 1,
                       QStringLiteral("Veículo"), QStringLiteral("Vei"), bbVei, EditVeiDes);
    DBEdit10 = lookup(QStringLiteral("DBEdit10"), QStringLiteral("carmotparcod"), 2,
                      QStringLiteral("Motorista"), QStringLiteral("Mot"), bbMot, EditMotDes);
    DBEditTransp =
        lookup(QStringLiteral("DBEditTransp"), QStringLiteral("cartranspparcod"), 3,
               QStringLiteral("Transportadora"), QStringLiteral("Transp"), bbTransp, EditTranspDes);
    DBEditConferente =
        lookup(QStringLiteral("DBEditConferente"), QStringLiteral("carconferenteparcod"), 4,
               QStringLiteral("Conferente"), QStringLiteral("Conferente"), bbConferente,
               EditConferenteDes);
    grade->addWidget(NovoRotulo(p, QStringLiteral("LabelObs"), QStringLiteral("Observação")), 5, 0);
    DBMemoObs = new TDBMemo(p);
    DBMemoObs->SetName(QStringLiteral("DBMemoObs"));
    DBMemoObs->SetDataSource(dm->DsCar);
    DBMemoObs->SetDataField(QStringLiteral("carobs"));
    DBMemoObs->setMaximumHeight(44);
    grade->addWidget(DBMemoObs, 5, 1, 1, 3);
    grade->setColumnStretch(3, 1);

    auto *capacidade = new QHBoxLayout;
    esquerda->addLayout(capacidade);
    LabelCapacidade =
        NovoRotulo(p, QStringLiteral("LabelCapacidade"), QStringLiteral("Capacidade"));
    EditCapacidade = new TEdit(p);
    EditCapacidade->SetName(QStringLiteral("EditCapacidade"));
    LabelVolumeTotal =
        NovoRotulo(p, QStringLiteral("LabelVolumeTotal"), QStringLiteral("Volume Total"));
    EditVolume = new TEdit(p);
    EditVolume->SetName(QStringLiteral("EditVolume"));
    ProgressBar1 = new TProgressBar(p);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelCapacidade, EditCapacidade,
                                                       LabelVolumeTotal, EditVolume})
        capacidade->addWidget(w);
    capacidade->addWidget(ProgressBar1, 1);
    // Whatever changes a limit, typing or the vehicle handler below, the bar is worked out again
    // from the edit's text. The key filter copies the edit pointer since the loop variable is gone
    // when a key arrives.
    for (TEdit *e : {EditCapacidade, EditVolume}) {
        e->setMaximumWidth(100);
        e->OnChange = [this](QObject *) { AtualizarProgresso(); };
        e->OnKeyPress = [e](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, e->Text(), false, false);
        };
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }

    ImageList1 = new TImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // Added in the order of TImagemNo, because the enum value is used as the image index from here
    // on.
    for (int i : {imDesmarcado, imMarcado, imIndisponivel})
        ImageList1->Add(ImagemMarcacao(i));
    TreeView1 = new TTreeView(p);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->SetImages(ImageList1);
    TreeView1->SetReadOnly(true);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    TreeView1->setToolTipDuration(0);
    // Every line is one line of the same fixed-pitch font beside an icon of the same size: the
    // view need not lay each text out again to learn its height whenever a mark changes.
    TreeView1->setUniformRowHeights(true);
    esquerda->addWidget(TreeView1, 1);
    auto *legenda = new QHBoxLayout;
    for (auto [imagem, texto] :
         {std::pair{imDesmarcado, "- Desmarcado"}, std::pair{imMarcado, "- Marcado"}}) {
        auto *figura = new QLabel(p);
        figura->setPixmap(ImageList1->Pixmap(imagem));
        legenda->addWidget(figura);
        legenda->addWidget(new QLabel(QString::fromLatin1(texto), p));
    }
    legenda->addStretch();
    esquerda->addLayout(legenda);
    TreeView1->OnChange = {this, &TFormCar::TreeView1Change};
    TreeView1->OnKeyDown = {this, &TFormCar::TreeView1KeyDown};
    TreeView1->OnDblClick = {this, &TFormCar::TreeView1DblClick};

    // The right column: the selected node, the loading and the free orders.
    auto totais = [&](const QString &titulo, const QString &nomeGrupo, const QString &prefixo,
                      TLabel *&qtde, TLabel *&valor, TLabel *&peso, TLabel *&volume,
                      TLabel *&entregas) {
        auto *grupo = new QGroupBox(titulo, p);
        grupo->setObjectName(nomeGrupo);
        auto *g = new QGridLayout(grupo);
        int linha = 0;
        for (auto [rotulo, sufixo, alvo] :
             {std::tuple{"Qtde Pedidos:", "Qtde", &qtde}, std::tuple{"Valor:", "Valor", &valor},
              std::tuple{"Peso:", "Peso", &peso}, std::tuple{"Volume:", "Volume", &volume},
              std::tuple{"Qtde Entregas:", "Entregas", &entregas}}) {
            g->addWidget(new QLabel(QString::fromLatin1(rotulo), grupo), linha, 0);
            *alvo = NovoRotulo(grupo, prefixo + QString::fromLatin1(sufixo));
            (*alvo)->setAlignment(Qt::AlignRight);
            g->addWidget(*alvo, linha++, 1);
        }
        direita->addWidget(grupo);
        return grupo;
    };
    GroupBoxNo = new QGroupBox(QStringLiteral("Informações"), p);
    GroupBoxNo->setObjectName(QStringLiteral("GroupBoxNo"));
    {
        auto *g = new QGridLayout(GroupBoxNo);
        LabelNoTitulo = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoTitulo"));
        LabelNoCodigo = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoCodigo"));
        LabelNoQtdeTitulo = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoQtdeTitulo"));
        LabelNoQtde = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoQtde"));
        LabelNoEntregas = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoEntregas"));
        LabelNoValor = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoValor"));
        LabelNoPeso = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoPeso"));
        LabelNoVolume = NovoRotulo(GroupBoxNo, QStringLiteral("LabelNoVolume"));
        LabelQtdeClientes = NovoRotulo(GroupBoxNo, QStringLiteral("LabelQtdeClientes"));
        g->addWidget(LabelNoTitulo, 0, 0);
        g->addWidget(LabelNoCodigo, 0, 1);
        g->addWidget(LabelNoQtdeTitulo, 1, 0);
        g->addWidget(LabelNoQtde, 1, 1);
        int linha = 2;
        for (auto [rotulo, alvo] :
             {std::pair{"Qtde Entregas:", LabelNoEntregas}, std::pair{"Valor:", LabelNoValor},
              std::pair{"Peso:", LabelNoPeso}, std::pair{"Volume:", LabelNoVolume},
              std::pair{"Qtde Clientes:", LabelQtdeClientes}}) {
            g->addWidget(new QLabel(QString::fromUtf8(rotulo), GroupBoxNo), linha, 0);
            g->addWidget(alvo, linha++, 1);
        }
        direita->addWidget(GroupBoxNo);
    }
    GroupBoxCarregamento =
        totais(QStringLiteral("Totalização do Carregamento"),
               QStringLiteral("GroupBoxCarregamento"), QStringLiteral("LabelCar"), LabelCarQtde,
               LabelCarValor, LabelCarPeso, LabelCarVolume, LabelCarEntregas);
    GroupBox3 = totais(QStringLiteral("Totalização de Pedidos Livres"), QStringLiteral("GroupBox3"),
                       QStringLiteral("LabelLivres"), LabelLivresQtde, LabelLivresValor,
                       LabelLivresPeso, LabelLivresVolume, LabelLivresEntregas);
    direita->addStretch();

    QueryPV = new TQuery(&dbvux(), this);
    QueryPV->setObjectName(QStringLiteral("QueryPV"));
    // The panels follow the list by themselves: opening hides the details of a node from the old
    // list and shows the free totals if there are rows, and closing hides both. Code that opens or
    // closes QueryPV need not do it.
    QueryPV->AfterOpen = {this, [this](TDataSet &d) {
                              MostrarDetalhesNo(false);
                              MostrarTotais(!d.IsEmpty());
                          }};
    QueryPV->AfterClose = {this, [this](TDataSet &) {
                               MostrarDetalhesNo(false);
                               MostrarTotais(false);
                           }};

    // Lookups: description by code (1) and listing (2).
    const auto sql = [](const char *porCodigo, const char *listagem) -> TSQLLookupEvent {
        const QString a = QString::fromUtf8(porCodigo);
        const QString b = QString::fromUtf8(listagem);
        return [a, b](QObject *, int tipo, QString &s) { s = tipo == 1 ? a : b; };
    };
    TCriadorLookup::Create(
        DBEditVei, {EditVeiDes}, bbVei,
        sql("select veides,veiplaca,vei_capacidade,vei_volume from vei where veicod = :0",
            "select veicod,veides,veiplaca,vei_capacidade,vei_volume from vei where veides like "
            ":0 order by veides"));
    TCriadorLookup::Create(
        DBEditConferente, {EditConferenteDes}, bbConferente,
        sql("select parfan from conferente join par on conferenteparcod = parcod where "
            "parsit='A' and parcod = :0",
            "select parcod as Codigo,parfan as Fantasia from conferente join par on "
            "conferenteparcod = parcod where parsit='A' and parfan like :0 order by parfan"));
    // The driver is checked whenever one is found or chosen: the screen's own handlers.
    DBEdit10->OnExit = {this, &TFormCar::DBEdit10Exit};
    bbMot->OnClick = {this, &TFormCar::bbMotClick};
    // The lookup is kept in a member so that DBEdit10Exit and bbMotClick can run it themselves and
    // then check the driver it found.
    lookupMotorista_ = TCriadorLookup::Create(
        DBEdit10, {EditMotDes}, bbMot,
        sql("select parfan from mot join par on motparcod=parcod where parsit='A' and parcod = :0",
            "select parcod,parfan from mot join par on motparcod=parcod where parsit='A' and "
            "parfan like :0 order by parfan"));
    TCriadorLookup::Create(
        DBEditTransp, {EditTranspDes}, bbTransp,
        sql("select parfan from forn join par on forparcod=parcod where parsit='A' and "
            "fortforcod = 'TR' and parcod = :0",
            "select parcod,parfan from forn join par on forparcod=parcod where parsit='A' and "
            "fortforcod = 'TR' and parfan like :0 order by parfan"));
    // The vehicle's capacity and volume follow its code.
    dm->QueryCar->FieldByName(QStringLiteral("carveicod")).OnChange = {
        this, [this](TField &f) {
            if (!QueryCar()->EmEdicao())
                return;
            if (f.IsNull())
                return;
            const std::optional<Variant> v = RetornaLinhaSQL(
                QStringLiteral("select coalesce(vei_capacidade,0), coalesce(vei_volume,0) from "
                               "vei where veicod = :0"),
                f.Value());
            // No such vehicle: no capacity to weigh the loading against.
            EditCapacidade->SetText(v ? FormatFloat(QStringLiteral("0.##"), (*v)[0].AsFloat())
                                      : QString());
            EditVolume->SetText(v ? FormatFloat(QStringLiteral("0.##"), (*v)[1].AsFloat())
                                  : QString());
        }};

    // The blind-check condition is fixed for the screen's life.
    conferenciaCega_ =
        RetornaValorSQL(QStringLiteral("select conf_usa_conf_cega = 'S' and coalesce("
                                       "conf_tipo_conf_cega, 0) = 0 from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsBoolean();

    // The callbacks are stored in the data module, which can outlive this form, so each holds a
    // guarded pointer and tests it first. With the form gone they do nothing, and the check
    // answers false, meaning no objection.
    QPointer<TFormCar> self(this);
    TContextoCarregamento contexto;
    contexto.Origem = TContextoCarregamento::PorPedidos;
    contexto.VerificarCarregamento = [self] { return self && self->VerificarCarregamento(); };
    contexto.MontarArvorePedidos = [self](const QString &carcod) {
        if (self)
            self->MontarArvorePedidos(carcod);
    };
    contexto.HabilitarCapacidade = [self](bool habilitar, TColor cor) {
        if (self)
            self->HabilitarCapacidade(habilitar, cor);
    };
    contexto.LimparCarregamento = [self] {
        if (self)
            self->LimparCarregamento();
    };
    // The context is assigned whole, so callbacks left by another loading screen are replaced
    // together and never mixed with these.
    dm->ContextoCarregamento = contexto;
    MostrarDetalhesNo(false);
    MostrarTotais(false);
    MostraTotaisCarregamento();
}

TFormCar::~TFormCar()
{
    // The loading is left to the other loading screen when that one subscribed after this one.
    if (TDMVen *dm = DMVen; dm && dm->TelaInscrita(dm->QueryCar) == this) {
        dm->CancelaInscricaoTela(dm->QueryCar, this);
        dm->ContextoCarregamento = TContextoCarregamento();
        dm->QueryCar->FieldByName(QStringLiteral("carveicod")).OnChange = {};
    }
}

TQuery *TFormCar::QueryCar() const
{
    return ObtemDMVen()->QueryCar;
}

void TFormCar::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The subscription carries this screen's rights to include, delete and alter. It is also what
    // the destructor compares, to know whether the shared loading dataset still belongs to this
    // form.
    ObtemDMVen()->InscreveTela(QueryCar(), this, DireitoIncluirTela(), DireitoExcluirTela(),
                               DireitoAlterarTela());
}

void TFormCar::FormClose(QObject *sender, TCloseAction &action)
{
    QueryPV->Close();
    // nosPedido_ holds plain pointers to tree nodes, so it must be emptied whenever the tree is;
    // otherwise a later look-up by order code would reach a destroyed node.
    TreeView1->Items().Clear();
    nosPedido_.clear();
    grupos_.clear();
    pedidos_.clear();
    TFormBase::FormClose(sender, action);
}

void TFormCar::MostrarDetalhesNo(bool visivel)
{
    GroupBoxNo->setVisible(visivel);
}

// Hides just the five values; the box and its captions stay, so the right column keeps its layout.
void TFormCar::MostrarTotais(bool visivel)
{
    for (TLabel *l : {LabelLivresQtde, LabelLivresValor, LabelLivresPeso, LabelLivresVolume,
                      LabelLivresEntregas})
        l->setVisible(visivel);
}

// Empties both limits and the bar whether it enables or disables. The figures for a vehicle
// therefore have to be filled in after this call, not before it.
void TFormCar::HabilitarCapacidade(bool habilitar, TColor cor)
{
    for (QWidget *w : std::initializer_list<QWidget *>{LabelCapacidade, LabelVolumeTotal,
                                                       EditCapacidade, EditVolume})
        w->setEnabled(habilitar);
    for (TEdit *e : {EditCapacidade, EditVolume}) {
        e->SetColor(cor);
        e->SetText(QString());
    }
    ProgressBar1->SetPosition(0);
}

// Brings the screen back to having no loading: list, tree, the three indexes and the loading's
// totals go together. Closing QueryPV also runs its AfterClose, which hides the same panels again
// without harm.
void TFormCar::LimparCarregamento()
{
    MostrarDetalhesNo(false);
    MostrarTotais(false);
    QueryPV->Close();
    TreeView1->Items().Clear();
    nosPedido_.clear();
    grupos_.clear();
    pedidos_.clear();
    car_ = TTotaisMontagem();
    MostraTotaisCarregamento();
}

// While the loading is being edited the list is asked for with code 0 and the chosen filter; when
// it is just shown, with its own code. The filter is copied so that the blind-check flag is set
// for this call without changing filtro_.
void TFormCar::AbrirPedidos()
{
    const bool editando = QueryCar()->EmEdicao();
    const int carcod = editando ? 0 : QueryCar()->FieldByName(QStringLiteral("carcod")).AsInteger();
    TFiltroMontagem filtro = filtro_;
    filtro.ConferenciaCega = conferenciaCega_;
    TServicoMontagemCarregamento::PreparaListaPedidos(*QueryPV, carcod, filtro);
    QueryPV->Open();
}

void TFormCar::LeTotaisCarregamento()
{
    // A saved loading's totals are the loading dataset's calculated fields.
    car_ = TTotaisMontagem();
    TQuery &car = *QueryCar();
    if (!car.Active() || car.IsEmpty() ||
        car.FieldByName(QStringLiteral("carcod")).AsInteger() <= 0)
        return;
    car_.Pedidos = car.FieldByName(QStringLiteral("Qtde")).AsInteger();
    car_.Entregas = car.FieldByName(QStringLiteral("entregas")).AsInteger();
    car_.Valor = car.FieldByName(QStringLiteral("Valor")).AsFloat();
    car_.Peso = car.FieldByName(QStringLiteral("PesoB")).AsFloat();
    car_.Volume = car.FieldByName(QStringLiteral("Volume")).AsFloat();
}

// Rebuilds the tree, the indexes and the free totals from QueryPV in one pass, starting a new node
// when the route, locality or client code changes from the previous row. This needs the rows to
// arrive grouped in that order: a client that came back after another one would get a second node.
// The argument is the loading whose orders start out marked; 0 or text that is no number marks
// none.
void TFormCar::MontarArvorePedidos(const QString &carcod)
{
    // A rebuild asked for during a save is turned away, so the marks are still there if the save
    // fails and the user goes back to editing.
    if (gravando_)
        return;
    TAguardeEscopo aguarde(2);
    // Holds back repainting while possibly many nodes are added one by one; the matching EndUpdate
    // comes after the loop.
    TreeView1->Items().BeginUpdate();
    TreeView1->Items().Clear();
    nosPedido_.clear();
    grupos_.clear();
    pedidos_.clear();
    livres_ = TTotaisMontagem();
    // A new loading starts empty, a saved one shown reads its totals, an altered one keeps
    // them and grows with each new mark.
    if (QueryCar()->State() == dsInsert)
        car_ = TTotaisMontagem();
    else if (!QueryCar()->EmEdicao())
        LeTotaisCarregamento();
    AbrirPedidos();
    bool ok = false;
    const int marcar = carcod.toInt(&ok);
    TTreeNode *rota = nullptr;
    TTreeNode *localidade = nullptr;
    TTreeNode *cliente = nullptr;
    int rotaAtual = -1, locAtual = -1, cliAtual = -1;
    bool clienteTemLivre = false;
    TQuery &q = *QueryPV;
    // Reading a key for the first time creates its entry with zero totals, so the loop can add to
    // a group without testing whether it exists.
    auto grupo = [this](int nivel, int codigo) -> TTotaisMontagem & {
        return grupos_[ChaveGrupo(nivel, codigo)];
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const int rotacod = q.FieldByName(QStringLiteral("rotacod")).AsInteger();
        const int loccod = q.FieldByName(QStringLiteral("loccod")).AsInteger();
        const int clicod = q.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
        const int pvcod = q.FieldByName(QStringLiteral("pvcod")).AsInteger();
        const bool entrega =
            q.FieldByName(QStringLiteral("opnftopnfcod")).AsString() == QLatin1String("VE");
        bool novoCliente = false;
        if (!rota || rotacod != rotaAtual) {
            rota = TreeView1->Items().Add(nullptr,
                                          QStringLiteral("ROTA: ") + CodigoAlinhado(rotacod) +
                                              q.FieldByName(QStringLiteral("rotades")).AsString());
            rota->SetData(rotacod);
            DefineImagem(rota, imDesmarcado);
            rotaAtual = rotacod;
            // Dropping the child level forces a new node under the new parent even when the code
            // repeats. If route 1 ends with locality 7 and route 2 begins with it, comparing codes
            // alone would put the second group under route 1.
            localidade = nullptr;
        }
        if (!localidade || loccod != locAtual) {
            localidade = TreeView1->Items().AddChild(
                rota, QStringLiteral("LOCALIDADE: ") + CodigoAlinhado(loccod) +
                          q.FieldByName(QStringLiteral("locdes")).AsString());
            localidade->SetData(loccod);
            DefineImagem(localidade, imDesmarcado);
            locAtual = loccod;
            cliente = nullptr;
        }
        if (!cliente || clicod != cliAtual) {
            cliente = TreeView1->Items().AddChild(
                localidade, QStringLiteral("CLIENTE: ") + CodigoAlinhado(clicod) +
                                q.FieldByName(QStringLiteral("pardes")).AsString() +
                                QStringLiteral("   FANTASIA: ") +
                                q.FieldByName(QStringLiteral("parfan")).AsString());
            cliente->SetData(clicod);
            DefineImagem(cliente, imDesmarcado);
            cliAtual = clicod;
            novoCliente = true;
            clienteTemLivre = false;
        }
        // The order's own figures are kept by code, so that marking it later needs no query. Here
        // each order of operation type "VE" counts as one delivery by itself.
        TPedidoLista pedido;
        pedido.Totais.Pedidos = 1;
        pedido.Totais.Entregas = entrega ? 1 : 0;
        pedido.Totais.Valor = q.FieldByName(QStringLiteral("valor")).AsFloat();
        pedido.Totais.Peso = q.FieldByName(QStringLiteral("peso")).AsFloat();
        pedido.Totais.Volume = q.FieldByName(QStringLiteral("volume")).AsFloat();
        pedido.Carregamento = q.FieldByName(QStringLiteral("pvcarcod")).AsInteger();
        pedidos_.insert(pvcod, pedido);

        // The groups: every order; one delivery per client, by its first order's operation.
        TTotaisMontagem noGrupo = pedido.Totais;
        noGrupo.Entregas = novoCliente && entrega ? 1 : 0;
        grupo(nvRota, rotacod).Soma(noGrupo);
        grupo(nvLocalidade, loccod).Soma(noGrupo);
        grupo(nvCliente, clicod).Soma(noGrupo);
        // Loading 0 means that the order is on no loading. The client's first free order decides
        // its free delivery, and that need not be the client's first order, which may already be
        // on a loading; hence a flag apart from novoCliente.
        if (pedido.Carregamento == 0) {
            TTotaisMontagem livre = pedido.Totais;
            livre.Entregas = !clienteTemLivre && entrega ? 1 : 0;
            clienteTemLivre = true;
            livres_.Soma(livre);
        }

        const int nfnum = q.FieldByName(QStringLiteral("nfnum")).AsInteger();
        QString texto = nfnum < 1 ? QStringLiteral("PEDIDO:") : QStringLiteral("PEDIDO: ");
        // The order code must remain the first digits of the line, because NumeroDoNo reads it
        // back from the text. A number placed before it would make the totals look up the wrong
        // order.
        texto +=
            AlinhaTexto(FormatFloat(QStringLiteral("#0000"), pvcod), 7, QLatin1Char('e'), false) +
            QStringLiteral("EMP:") +
            FormatFloat(QStringLiteral("0"),
                        q.FieldByName(QStringLiteral("pvempparcod")).AsInteger()) +
            QStringLiteral("  ");
        if (nfnum >= 1)
            texto +=
                QStringLiteral("NF:") + AlinhaTexto(FormatFloat(QStringLiteral("#0000"), nfnum), 7,
                                                    QLatin1Char('e'), false);
        texto +=
            QStringLiteral("VALOR:") +
            AlinhaTexto(Valor2(pedido.Totais.Valor), 9, QLatin1Char('d'), false) +
            QStringLiteral("  OPER:") +
            AlinhaTexto(q.FieldByName(QStringLiteral("opnfcod")).AsString() + QLatin1Char('-') +
                            q.FieldByName(QStringLiteral("opnftopnfcod")).AsString(),
                        10, QLatin1Char('e'), false) +
            QStringLiteral("DT:") +
            AlinhaTexto(FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                       q.FieldByName(QStringLiteral("pvdlanc")).AsDateTime()),
                        12, QLatin1Char('e'), false) +
            QStringLiteral("QT.ITENS:") +
            AlinhaTexto(FormatFloat(QStringLiteral("000"),
                                    q.FieldByName(QStringLiteral("qtdeitens")).AsInteger()),
                        5, QLatin1Char('e'), false) +
            QStringLiteral("  PESO:") + FloatToStr(pedido.Totais.Peso) + QStringLiteral("  VOL:") +
            FloatToStr(pedido.Totais.Volume);
        TTreeNode *no = TreeView1->Items().AddChild(cliente, texto);
        no->SetData(pvcod);
        nosPedido_.insert(pvcod, no);
        // Marking the ancestors along with the order keeps the rule that a marked order has a
        // marked client, locality and route, on which the later unmarking relies.
        if (ok && marcar > 0 && pedido.Carregamento == marcar) {
            DefineImagem(no, imMarcado);
            MarcaAscendentes(no);
        } else {
            DefineImagem(no, imDesmarcado);
        }
    }
    TreeView1->Items().EndUpdate();
    TreeView1->FullExpand();
    MostraTotaisLivres();
    MostraTotaisCarregamento();
    AtualizarProgresso();
}

// From a line that begins PEDIDO:0042 EMP:1 it takes 0042 and returns 42; the company and
// everything after it are ignored. A null node or a text without digits gives 0, since an empty
// string converts to 0.
int TFormCar::NumeroDoNo(const TTreeNode *no)
{
    // The first run of decimal digits of the node's text.
    const QString texto = no ? no->Text() : QString();
    int i = 0;
    while (i < texto.size() && !texto[i].isDigit())
        ++i;
    int j = i;
    while (j < texto.size() && texto[j].isDigit())
        ++j;
    return texto.mid(i, j - i).toInt();
}

// Moves the marked orders of a branch between the two totals: +1 adds them to the loading and
// takes them from the free ones, -1 does the reverse. Marking an order worth 100.00 raises one
// value by 100 and lowers the other by 100. It reads the marks as they stand, so callers run it
// after marking but before unmarking.
void TFormCar::AjustarTotais(TTreeNode *no, int sinal)
{
    // The marked orders at or below the node, found by code in the list's index.
    TTotaisMontagem soma;
    // Declared as std::function because the lambda calls itself to go down the levels. Route,
    // locality and client nodes add nothing of their own; otherwise their orders would count more
    // than once.
    std::function<void(TTreeNode *)> visita = [&](TTreeNode *n) {
        if (n->Level() == nvPedido) {
            if (ImagemNo(n) == imMarcado) {
                const auto p = pedidos_.constFind(NumeroDoNo(n));
                if (p != pedidos_.cend())
                    soma.Soma(p->Totais);
            }
            return;
        }
        for (int i = 0; i < n->Count(); ++i)
            visita(n->Item(i));
    };
    visita(no);
    car_.Soma(soma, sinal);
    livres_.Soma(soma, -sinal);
    MostraTotaisCarregamento();
    MostraTotaisLivres();
}

void TFormCar::AlternarMarca(TTreeNode *no)
{
    // The save button doubles as the sign that the loading may be changed: while it is disabled,
    // marks are read-only. An order found unavailable cannot be marked again in this list.
    if (!no || !tbGravar->Enabled() || ImagemNo(no) == imIndisponivel)
        return;
    if (ImagemNo(no) == imMarcado) {
        // The totals go first here because AjustarTotais counts marked orders; once the branch is
        // cleared it would find none. The other branch runs it last for the same reason. An
        // unmarked node has no marked order below it, so marking it does not count one twice.
        AjustarTotais(no, -1);
        DesmarcaRamoMontagem(no);
        DesmarcaAncestraisMontagem(no);
    } else {
        MarcaNoEDescendentes(no);
        MarcaAscendentes(no);
        AjustarTotais(no, +1);
    }
    AtualizarProgresso();
    TreeView1->viewport()->update();
}

// Takes the marks from the order nodes alone, through the index, so a marked client or route adds
// no code. The result is sorted, so the confirmation of cuts and the save get the orders in
// ascending order whatever order the index keeps.
QList<int> TFormCar::PedidosMarcados() const
{
    QList<int> marcados;
    for (auto i = nosPedido_.cbegin(); i != nosPedido_.cend(); ++i)
        if (ImagemNo(i.value()) == imMarcado)
            marcados << i.key();
    std::sort(marcados.begin(), marcados.end());
    return marcados;
}

void TFormCar::MostraTotaisCarregamento()
{
    RotulaTotais(car_,
                 {LabelCarQtde, LabelCarValor, LabelCarPeso, LabelCarVolume, LabelCarEntregas});
}

void TFormCar::MostraTotaisLivres()
{
    RotulaTotais(livres_, {LabelLivresQtde, LabelLivresValor, LabelLivresPeso, LabelLivresVolume,
                           LabelLivresEntregas});
}

void TFormCar::TreeView1Change(QObject *, TTreeNode *)
{
    MostrarDetalhesNo(true);
    // With the list closed the box appears but its figures are left alone, as there is nothing to
    // read them from.
    if (QueryPV->Active())
        MostrarInformacoesNo();
}

void TFormCar::MostrarInformacoesNo()
{
    TTreeNode *no = TreeView1->Selected();
    if (!no)
        return;
    const int nivel = no->Level();
    const int codigo = no->Data().toInt();
    TTotaisMontagem t;
    if (nivel == nvPedido) {
        LabelNoTitulo->SetCaption(QStringLiteral("Pedido:"));
        LabelNoQtdeTitulo->SetCaption(QStringLiteral("Qtde Itens:"));
        // An order missing from the index gives a default entry with zero totals, and value() does
        // not add it to the index.
        t = pedidos_.value(codigo).Totais;
        LabelNoEntregas->SetCaption(t.Entregas ? QStringLiteral("001") : QStringLiteral("000"));
        int itens = 0;
        // The item count is not kept in pedidos_, so the list query is moved to the order to read
        // it. This changes the current row of QueryPV, which other code must not take as fixed.
        if (QueryPV->Locate(QStringLiteral("pvcod"), codigo))
            itens = QueryPV->FieldByName(QStringLiteral("qtdeitens")).AsInteger();
        LabelNoQtde->SetCaption(FormatFloat(QStringLiteral("00000"), itens));
    } else {
        // Indexed by level, so the order is route, locality, client. An order has level 3 and went
        // through the branch above, which keeps the index in range.
        static const char *const titulos[] = {"Rota:", "Localidade:", "Cliente:"};
        LabelNoTitulo->SetCaption(QString::fromLatin1(titulos[nivel]));
        LabelNoQtdeTitulo->SetCaption(QStringLiteral("Qtde Pedidos:"));
        t = grupos_.value(ChaveGrupo(nivel, codigo));
        LabelNoQtde->SetCaption(FormatFloat(QStringLiteral("000"), t.Pedidos));
        LabelNoEntregas->SetCaption(FormatFloat(QStringLiteral("000"), t.Entregas));
    }
    LabelNoCodigo->SetCaption(FormatFloat(QStringLiteral("00000000"), codigo));
    LabelNoValor->SetCaption(Valor2(t.Valor));
    LabelNoPeso->SetCaption(Valor2(t.Peso));
    LabelNoVolume->SetCaption(Valor2(t.Volume));
    // The distinct clients of the list.
    QSet<int> clientes;
    for (int i = 0; i < TreeView1->Items().Count(); ++i)
        if (TTreeNode *n = TreeView1->Items().Item(i); n->Level() == nvCliente)
            clientes.insert(n->Data().toInt());
    LabelQtdeClientes->SetCaption(Contagem(int(clientes.size())));
}

void TFormCar::TreeView1KeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_SPACE) {
        AlternarMarca(TreeView1->Selected());
        // Clearing the key tells the tree that it was handled, so the space does not also trigger
        // the control's own response.
        key = 0;
    }
}

void TFormCar::TreeView1DblClick(QObject *)
{
    AlternarMarca(TreeView1->Selected());
}

// Shows whichever limit is nearer to being full. With 850 of 1000 in weight (85%) and 9.27 of 10
// in volume (92.7%), the bar stands at 92, since the fraction is cut and not rounded. A blank or
// zero limit counts as 0%, which also avoids a division by zero.
void TFormCar::AtualizarProgresso()
{
    const double capacidade = ExtraiValor(EditCapacidade->Text());
    const double volumeTotal = ExtraiValor(EditVolume->Text());
    const double volume = volumeTotal > 0 ? car_.Volume * 100 / volumeTotal : 0;
    const double peso = capacidade > 0 ? car_.Peso * 100 / capacidade : 0;
    ProgressBar1->SetPosition(int(std::trunc(std::max(volume, peso))));
}

// True means stop the save: nothing is marked, or the user declined to go on with a weight or
// volume far from its limit. Weight is asked about first, and a refusal there skips the question
// on volume.
bool TFormCar::VerificarCarregamento()
{
    // Already checked by the save before it took its locks.
    if (gravando_)
        return false;
    if (car_.Pedidos <= 0) {
        MostraMensagem(QStringLiteral("O carregamento deve ter ao menos um pedido marcado!"),
                       MENS_ADVERTENCIA);
        return true;
    }
    // Above 110% or below 90% of the limit asks; exactly on either bound, or no limit, does not.
    const auto limite = [](TEdit *edit, double total, const QString &nome, const QString &de) {
        if (edit->Text().trimmed().isEmpty())
            return false;
        const double c = ExtraiValor(edit->Text());
        // With a limit of 1000, a total of 1100 is exactly 110% and passes while 1101 asks; 900
        // passes while 899 asks. A limit of 0 gives 0% and is not above the total, so neither
        // question comes up.
        const double p = c > 0 ? total * 100 / c : 0;
        QString texto;
        if (!(c > total) && p > 110)
            texto = QStringLiteral("O ") + nome +
                    QStringLiteral(" do carregamento está SUPERIOR em mais de 10% ao limite "
                                   "estabelecido.\r\nDeseja realmente continuar?");
        else if (c > total && p < 90)
            texto = QStringLiteral("O ") + nome +
                    QStringLiteral(" do carregamento está INFERIOR em mais de 10% ") + de +
                    QStringLiteral(" limite estabelecido.\r\nDeseja realmente continuar?");
        return !texto.isEmpty() && MostraMensagem(texto, MENS_CONFIRMACAO) != mrYes;
    };
    if (limite(EditCapacidade, car_.Peso, QStringLiteral("peso"), QStringLiteral("do")))
        return true;
    return limite(EditVolume, car_.Volume, QStringLiteral("volume"), QStringLiteral("ao"));
}

// Refuses a driver with loadings still pending within the configured days, when automatic blocking
// is used for that driver, or with an expired licence. A pending loading without automatic
// blocking does not refuse, but the licence is still checked. A refusal clears both the code and
// the shown name, so the loading is left without a driver; no driver at all is accepted.
bool TFormCar::ValidarMotorista()
{
    TField &campo = QueryCar()->FieldByName(QStringLiteral("carmotparcod"));
    const int motorista = campo.AsInteger();
    if (motorista <= 0)
        return true;
    const int dias = ModeloConfig::DiasBloqueioMotorista();
    const ModeloMotorista modelo(motorista);
    QString recusa;
    if (modelo.PossuiCarregamentoPendente(dias) && modelo.UsaBloqueioAutomatico())
        recusa = QStringLiteral("Este motorista possui pendências de acerto (efetivação) de ") +
                 QString::number(dias) + QStringLiteral(" dias.");
    else if (modelo.CnhVencida())
        recusa = QStringLiteral("Este motorista esta com a CNH vencida");
    if (recusa.isEmpty())
        return true;
    MostraMensagem(recusa, MENS_ADVERTENCIA);
    campo.Clear();
    EditMotDes->Clear();
    return false;
}

void TFormCar::DBEdit10Exit(QObject *sender)
{
    // Done before the early return, because the edit must lose its focus colour even when there is
    // nothing to look up.
    RestauraCorControle(sender);
    if (!QueryCar()->EmEdicao() || DBEdit10->Text().trimmed().isEmpty())
        return;
    // The driver is checked only after the lookup reports success, when the field holds a code
    // that was found.
    if (lookupMotorista_->Executar(DBEdit10))
        ValidarMotorista();
}

void TFormCar::bbMotClick(QObject *)
{
    if (lookupMotorista_->Executar(bbMot))
        ValidarMotorista();
}

bool TFormCar::ConfirmarCortes()
{
    return TFormInfoPedidoCorte::ConfirmaCortes(PedidosMarcados());
}

// Lists the blocked orders in one message for information; it does not stop the new loading, which
// goes on with the free ones.
void TFormCar::AvisarPedidosBloqueados(const QList<int> &pedidos)
{
    if (pedidos.isEmpty())
        return;
    QString texto = QStringLiteral("Existem pedidos bloqueados para essa configuração de "
                                   "busca.\r\nPedidos: ");
    for (int p : pedidos)
        texto += QLatin1Char(' ') + QString::number(p);
    MostraMensagem(texto, MENS_INFORMACAO);
}

// Starts a new loading: asks for the filter, makes sure that at least one order is free, then
// inserts the record and builds the tree. The order count comes before the insert, so finding no
// order leaves the dataset as it was.
void TFormCar::tbNovoClick(QObject *)
{
    TFormCarNovo *filtro = CreateForm<TFormCarNovo>();
    // The dialog could be destroyed while it is open, so a guarded pointer decides whether its
    // filter may be read and whether it is still there to delete. The filter is copied into
    // filtro_ before the deletion, and AbrirPedidos uses it from then on.
    QPointer<TFormCarNovo> guarda(filtro);
    const bool ok = filtro->ShowModal() == mrOk && guarda;
    if (guarda) {
        if (ok)
            filtro_ = filtro->Filtro();
        delete filtro;
    }
    if (!ok)
        return;
    filtro_.ConferenciaCega = conferenciaCega_;
    const TPedidosCandidatos candidatos = TServicoMontagemCarregamento::PedidosCandidatos(filtro_);
    if (candidatos.Livres == 0) {
        MostraMensagem(QStringLiteral("Não existe pedido disponível para carregamento."),
                       MENS_ADVERTENCIA);
        return;
    }
    AvisarPedidosBloqueados(candidatos.Bloqueados);
    TQuery *car = QueryCar();
    if (!car->Active())
        car->Open();
    car->Insert();
    car->FieldByName(QStringLiteral("carcadhorario")).SetAsDateTime(DataHoraServidor());
    // The new loading gets 'N' when blind checking is in use with a type other than 0, and 'S' in
    // every other case: 'S' with type 1 gives 'N', while 'S' with type 0, or no blind checking,
    // gives 'S'.
    const bool liberado =
        RetornaValorSQL(QStringLiteral("select not (coalesce(conf_usa_conf_cega, 'N') = 'S' and "
                                       "coalesce(conf_tipo_conf_cega, 0) <> 0) from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsBoolean();
    car->FieldByName(QStringLiteral("car_conf_cega_liberado"))
        .SetAsString(liberado ? QStringLiteral("S") : QStringLiteral("N"));
    // The insert's scroll to a loading without code disabled them.
    HabilitarCapacidade(true, clWindow);
    // Loading 0 marks no order, and the insert state makes the tree builder start the loading's
    // totals from zero.
    MontarArvorePedidos(QStringLiteral("0"));
}

// Turns refused orders into unavailable ones without rebuilding the tree, so the user's other
// marks survive and the save can be tried again. An order that is not in the tree is skipped.
void TFormCar::RetiraPedidos(const QList<int> &pedidos)
{
    for (int p : pedidos) {
        TTreeNode *no = nosPedido_.value(p);
        if (!no)
            continue;
        // The totals are adjusted while the order is still marked, because AjustarTotais passes
        // over nodes with any other image.
        if (ImagemNo(no) == imMarcado)
            AjustarTotais(no, -1);
        DefineImagem(no, imIndisponivel);
        DesmarcaAncestraisMontagem(no);
    }
    AtualizarProgresso();
    TreeView1->viewport()->update();
}

// Closes and opens the loading query again with the loading code as its first parameter and the
// company as its second. tbExcluirClick passes code 0, once the loading has been excluded.
void TFormCar::ReabreCarregamento(int carcod)
{
    TQuery *car = QueryCar();
    car->Close();
    car->Params()[0].SetAsInteger(carcod);
    car->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    car->Open();
}

// Saves in a fixed order: checks and questions first, then the transaction that locks the orders,
// posts the loading and attaches the orders. The questions stay outside the transaction so that no
// lock waits for an answer. A return before the locks leaves the dataset in edit with the marks
// untouched.
void TFormCar::tbGravarClick(QObject *)
{
    TQuery *car = QueryCar();
    if (!car->EmEdicao())
        return;
    bool postado = false;
    try {
        RegistraDigitado(car);
        if (!ConfirmarCortes())
            return;
        QString modo;
        ModeloConfig::StatusCarregamentoPV(modo);
        const int dias = ModeloConfig::DiasBloqueioMotorista();
        // Mode "F" demands both vehicle and driver. In another mode the driver is still demanded
        // when a number of blocking days is set, since that rule needs a driver to look at.
        if (modo == QLatin1String("F"))
            Validar::CampoPreenchido(car->FieldByName(QStringLiteral("carveicod")),
                                     QStringLiteral("Informe o Veículo!"));
        if (modo == QLatin1String("F") || dias > 0)
            Validar::CampoPreenchido(car->FieldByName(QStringLiteral("carmotparcod")),
                                     QStringLiteral("Informe o Motorista!"));
        if (VerificarCarregamento())
            return;
        // Read before Post, which ends the insert state; the rest of the save still has to know
        // which case it was.
        const bool inserindo = car->State() == dsInsert;
        TVinculoCarregamento v;
        v.Empresa = Sessao.CodigoEmpresa;
        v.Alterando = !inserindo;
        v.Carregamento = car->FieldByName(QStringLiteral("carcod")).AsInteger();
        v.ConferenciaCega = conferenciaCega_;
        v.DiasBloqueioMotorista = dias;
        // Altering: only the orders not yet on this loading are attached.
        for (int p : PedidosMarcados())
            if (pedidos_.value(p).Carregamento != v.Carregamento || inserindo)
                v.Pedidos << p;

        TEscopoTransacao transacao(this);
        // Locks the orders and returns those that can no longer be taken. One refusal gives up the
        // whole save: the transaction is cancelled before the message, so nothing stays locked
        // while the user reads it, and the refused orders lose their mark.
        const QList<int> recusados = TServicoMontagemCarregamento::Travar(v);
        if (!recusados.isEmpty()) {
            transacao.Cancelar();
            RetiraPedidos(recusados);
            MostraMensagem(TServicoMontagemCarregamento::TextoPedidosIndisponiveis(recusados),
                           MENS_INFORMACAO);
            return;
        }
        if (inserindo) {
            car->FieldByName(QStringLiteral("carcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
            car->FieldByName(QStringLiteral("carcadhorario")).SetAsDateTime(DataHoraServidor());
            car->FieldByName(QStringLiteral("caracao"))
                .SetAsString(QStringLiteral("INSERT-TELA MONTAGEM DE CARREGAMENTO"));
            car->FieldByName(QStringLiteral("carsta")).SetAsString(QStringLiteral("MT"));
        }
        // Both flags are set before Post because Post itself may fail: postado tells the handlers
        // that the dataset may have to be put back into edit, and gravando_ silences the callbacks
        // meanwhile.
        gravando_ = true;
        postado = true;
        car->Post();
        // Read again after Post, as a new loading had no final code when v was filled; Anexar
        // needs it to tie the orders to the record. Both writes share the transaction, so a
        // loading is not stored without its orders.
        v.Carregamento = car->FieldByName(QStringLiteral("carcod")).AsInteger();
        v.Motorista = car->FieldByName(QStringLiteral("carmotparcod")).AsInteger();
        TServicoMontagemCarregamento::Anexar(v);
        transacao.Confirmar();
        // Cleared before reopening, or a tree rebuild asked for by the reopened loading would be
        // turned away and the old list would stay on screen.
        gravando_ = false;
        ReabreCarregamento(v.Carregamento);
    } catch (const EAbort &) {
        gravando_ = false;
        if (postado)
            VoltaEdicaoAposFalha(car);
    } catch (const TExcecaoDataSet &e) {
        gravando_ = false;
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        gravando_ = false;
        if (postado)
            VoltaEdicaoAposFalha(car);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// Lists the company's loadings apart from those with status 'EX'; status 'MP' joins them only when
// the configuration says 'S'. The company number is written into the text because the one
// parameter, :0, is taken by the search on the loading code.
void TFormCar::tbBuscarClick(QObject *)
{
    const bool incluiMapeado =
        RetornaValorSQL(QStringLiteral("select confexccarmap from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carnum as Numero,cast(to_char(carcadhorario,"
                       "'dd/mm/yyyy') as varchar) as Cadastro,carsta, carobs as Observacao, "
                       "pardes as motorista ,veides as veiculo from car left join vei on veicod "
                       "= carveicod left join par on carmotparcod = parcod where carsta<>'EX' "
                       "and carempparcod=") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" and cast(carcod as varchar(20)) like :0 ") +
        (incluiMapeado ? QString() : QStringLiteral("and carsta<>'MP' ")) +
        QStringLiteral("order by carcod");
    PesquisaRegistro(sql, ObtemDMVen()->DsCar, nullptr, true);
}

void TFormCar::tbImprimirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    // The buttons are disabled while the print manager is called. They are not simply enabled
    // afterwards, because which ones may be used depends on the dataset; its state handler is
    // called by hand to decide that again.
    const QList<TToolButton *> botoes = {tbNovo,    tbAlterar, tbGravar,
                                         tbExcluir, tbBuscar,  tbImprimir};
    for (TToolButton *b : botoes)
        b->SetEnabled(false);
    AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_CAR"),
                             QStringLiteral("P_CARCOD=") +
                                 QueryCar()->FieldByName(QStringLiteral("carcod")).AsString() +
                                 QStringLiteral("&P_EMP=") + QString::number(Sessao.CodigoEmpresa));
    // The toolbar again by the loading's state.
    if (ObtemDMVen()->DsCar->OnStateChange)
        ObtemDMVen()->DsCar->OnStateChange(ObtemDMVen()->DsCar);
}

void TFormCar::tbExcluirClick(QObject *)
{
    // The callback may run after this form is gone, so it tests a guarded pointer before reopening
    // the query.
    QPointer<TFormCar> self(this);
    ExcluiCarregamentoComMotivo(QStringLiteral("formcar"),
                                QueryCar()->FieldByName(QStringLiteral("carcod")).AsInteger(),
                                [self] {
                                    if (self)
                                        self->ReabreCarregamento(0);
                                });
}

void TFormCar::tbFaturarCarregamentoClick(QObject *)
{
    MostrarForm(FormFat);
}
