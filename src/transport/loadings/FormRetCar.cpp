/*
 * Removes marked orders or invoices from a loading. The base form holds two queries: QCar with the
 * loading found by the search, and QLista with its rows, each carrying a check column. The derived
 * forms supply the SQL and the columns, and their search handlers call AbrirCarregamento, which
 * loads the list for the row in QCar. Removal asks for confirmation, collects the codes through
 * Marcados and passes them to TServicoRetiradaCarregamento. The form then refreshes or closes its
 * list according to the variant.
 */
#include "transport/loadings/FormRetCar.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBText.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ServicoRetiradaCarregamento.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <cmath>

QPointer<TFormRetPedCar> FormRetPedCar;
QPointer<TFormRetNFCar> FormRetNFCar;

namespace {

// Only an exact "X" counts as marked; any other content, including an empty one, is unmarked.
bool LinhaMarcada(TDataSet &d)
{
    return d.FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X");
}

} // namespace

// Builds all that the two screens share. It leaves the SQL of QCar and QLista unset, so a derived
// constructor has to supply both before the first search.
TFormRetiradaCarregamento::TFormRetiradaCarregamento(QWidget *parent, const QString &nome,
                                                     const QString &titulo, const QString &banner,
                                                     const QString &grade,
                                                     std::initializer_list<TColunaGrade> colunas)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    SetHelpContext(38);
    resize(760, 520);

    ToolBar1 = CriaBarraBotoes(this);
    tbBuscar = AdicionaBotoesEdicao(ToolBar1, false, false, false, false, true).Buscar;
    tbRetirar = AdicionaBotao(ToolBar1, QStringLiteral("tbRetirar"), QStringLiteral("Retirar"),
                              QStringLiteral("Estornar Pedido"), 3);
    // Stays off until AbrirCarregamento finds a loading to work on.
    tbRetirar->SetEnabled(false);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, banner);
    AdicionaBarraTopo(PanelTitulo);
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbRetirar->OnClick = {this, [this](QObject *s) { tbRetirarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QCar = new TQuery(&dbvux(), this);
    QCar->setObjectName(QStringLiteral("QCar"));
    DsCar = new TDataSource(this);
    DsCar->SetDataSet(QCar);
    DsCar->SetAutoEdit(false);
    QLista = CriaConsultaEdicao(this, QStringLiteral("QLista"));
    DsLista = new TDataSource(this);
    DsLista->SetDataSet(QLista);
    DsLista->SetAutoEdit(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    auto *cabecalho = new QGridLayout;
    int linha = 0;
    // Each entry gives a label, a code field and a description field. An empty code name leaves
    // its cell blank but still advances the column, so veides lands in column 2, lined up with the
    // descriptions above it.
    for (const auto &[rotulo, codigo, descricao] :
         {std::tuple{"Transportadora", "carparcod", "transpdes"},
          std::tuple{"Motorista", "veimotcod", "motdes"}, std::tuple{"veiculos", "", "veides"}}) {
        cabecalho->addWidget(new TLabel(QString::fromUtf8(rotulo), Cliente()), linha, 0);
        int coluna = 1;
        for (const char *campo : {codigo, descricao}) {
            if (!*campo) {
                ++coluna;
                continue;
            }
            auto *t = new TDBText(Cliente());
            t->SetName(QStringLiteral("DBText_") + QString::fromLatin1(campo));
            t->SetDataSource(DsCar);
            t->SetDataField(QString::fromLatin1(campo));
            cabecalho->addWidget(t, linha, coluna++);
        }
        ++linha;
    }
    cabecalho->setColumnStretch(2, 1);
    v->addLayout(cabecalho);
    auto *caixa = new TGroupBox(grade, Cliente());
    auto *vg = new QVBoxLayout(caixa);
    DBGrid = CriaGradeColunas(caixa, QStringLiteral("DBGrid"), DsLista, colunas);
    vg->addWidget(DBGrid);
    v->addWidget(caixa, 1);
    Grade = TGridCustomizado::Create(DBGrid);
    // The first column becomes the marking column, so the column list of each derived form has to
    // begin with "check". AbrirCarregamento and the title handlers also address it by position 0.
    Grade->DefinirColunaMarcacao(DBGrid->Columns().Items(0));
    DBGrid->OnDblClick = [this](QObject *s) { DBGridDblClick(s); };
    DBGrid->OnTitleClick = [this](TColumn *c) { DBGridTitleClick(c); };
}

// Returns 0 when there is no loading, and the removal handlers stop on that value.
int TFormRetiradaCarregamento::Carregamento() const
{
    return QCar->Active() && !QCar->IsEmpty()
               ? QCar->FieldByName(QStringLiteral("carcod")).AsInteger()
               : 0;
}

// Expects QCar to be open, because it reads the carcod field at once. It also serves as the
// refresh after orders are removed, as it reads the list again without touching QCar.
void TFormRetiradaCarregamento::AbrirCarregamento()
{
    // The code gets six digits, so 42 displays as 000042; the format is set before the field is
    // handed to the panel.
    QCar->FieldByName(QStringLiteral("carcod")).SetDisplayFormat(QStringLiteral("000000"));
    MostraCodigoPainel(this, QCar->FieldByName(QStringLiteral("carcod")));
    // The list is closed so that it can be opened again with the new loading as its single
    // parameter; this also drops the marks of the previous rows.
    QLista->Close();
    QLista->Params().SetValues(VarArrayOf({Variant(Carregamento())}));
    AbreTabela(*QLista);
    // Marking works by editing the rows, so the list has to be editable, but only in the check
    // column; the order or invoice data stays read-only.
    SomenteCampoEditavel(*QLista, QStringLiteral("check"));
    DBGrid->Columns().Items(0)->Title().SetCaption(QString());
    tbRetirar->SetEnabled(Carregamento() > 0);
}

// Returns the given field of each marked row, in list order, and an empty list when QLista is
// closed. It walks the dataset itself, so the cursor ends on the first row, not where the user
// left it.
QList<int> TFormRetiradaCarregamento::Marcados(const QString &campo)
{
    QList<int> codigos;
    if (!QLista->Active())
        return codigos;
    // A mark just made may still be in an unposted edit; posting it first brings that row into the
    // count.
    if (QLista->State() == dsEdit)
        QLista->Post();
    for (QLista->First(); !QLista->Eof(); QLista->Next())
        if (LinhaMarcada(*QLista))
            codigos << QLista->FieldByName(campo).AsInteger();
    QLista->First();
    return codigos;
}

void TFormRetiradaCarregamento::DBGridDblClick(QObject *)
{
    if (QLista->Active() && !QLista->IsEmpty())
        Grade->InverterMarcacao();
}

// This version reacts only to the title of the marking column; TFormRetNFCar overrides it to pass
// the other titles on too.
void TFormRetiradaCarregamento::DBGridTitleClick(TColumn *coluna)
{
    if (QLista->Active() && coluna == DBGrid->Columns().Items(0))
        Grade->GridTitleClick(coluna);
}

TFormRetPedCar::TFormRetPedCar(QWidget *parent)
    : TFormRetiradaCarregamento(parent, QStringLiteral("FormRetPedCar"),
                                QStringLiteral("EXCLUSÃO DE PEDIDO DE CARREGAMENTO"),
                                QStringLiteral("EXCLUSÃO DE PEDIDO DE CARREGAMENTO [v21.06.22.01]"),
                                QStringLiteral("Pedidos"),
                                {{"check", " ", 20},
                                 {"pvcod", "Pedido", 80},
                                 {"pvdtlan", "Data", 120},
                                 {"pvcliparcod", "Cliente", 80},
                                 {"clides", "Descrição", 300}})
{
    QCar->SQL().SetText(TServicoRetiradaCarregamento::SqlCabecalho(true));
    QLista->SQL().SetText(TServicoRetiradaCarregamento::SqlPedidos());
}

// The listing works through DsCar, so a confirmed choice leaves the loading in QCar, where
// AbrirCarregamento reads it. A cancelled search keeps the current list and its marks.
void TFormRetPedCar::tbBuscarClick(QObject *)
{
    if (PesquisaRegistro(TServicoRetiradaCarregamento::SqlBuscaCarregamentoPedidos(), DsCar,
                         nullptr, true))
        AbrirCarregamento();
}

void TFormRetPedCar::tbRetirarClick(QObject *)
{
    if (Carregamento() == 0)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja retirar esse(s) pedido(s) desse "
                                      "carregamento?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    TResultadoRetiradaPedidos r;
    try {
        // The company comes from the loading's own row, not from the session. Marcados is called
        // inside the try, so an Exception raised while posting a pending mark is shown as a
        // warning as well.
        r = TServicoRetiradaCarregamento::RetirarPedidos(
            Carregamento(), QCar->FieldByName(QStringLiteral("carempparcod")).AsInteger(),
            Marcados(QStringLiteral("pvcod")));
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    QString texto = QStringLiteral("Pedidos removidos do carregamento com sucesso!");
    // Orders the service reports as invoiced remain in the loading and are named on a second line
    // of the message; codes 15 and 18 appear as "15, 18".
    if (!r.Faturados.isEmpty()) {
        QStringList codigos;
        for (int c : r.Faturados)
            codigos << QString::number(c);
        texto += QLatin1Char('\n') + TServicoRetiradaCarregamento::TextoPedidosFaturadosMantidos +
                 codigos.join(QStringLiteral(", "));
    }
    MostraMensagem(texto, MENS_INFORMACAO);
    AbrirCarregamento();
    // This has to follow AbrirCarregamento. QCar still holds the row of the deleted loading, so
    // Carregamento is above zero and the refresh has just enabled the button again.
    if (r.CarregamentoExcluido) {
        tbRetirar->SetEnabled(false);
        MostraMensagem(QStringLiteral("Carregamento excluido por não haver mais podidos."),
                       MENS_INFORMACAO);
    }
}

TFormRetNFCar::TFormRetNFCar(QWidget *parent)
    : TFormRetiradaCarregamento(parent, QStringLiteral("FormRetNFCar"),
                                QStringLiteral("EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO"),
                                QStringLiteral("EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO"),
                                QStringLiteral("Notas"),
                                {{"check", " ", 20},
                                 {"nfnum", "Número", 80},
                                 {"nfserie", "série", 45},
                                 {"nfparcod", "Cliente", 80},
                                 {"clides", "Descrição", 280},
                                 {"nfdemi", "Dt. Emissão", 110}})
{
    QCar->SQL().SetText(TServicoRetiradaCarregamento::SqlCabecalho(false));
    QLista->SQL().SetText(TServicoRetiradaCarregamento::SqlNotas());
    // Titles other than the marking one are passed to the grid in this form, and these are the
    // texts for the search they start.
    Grade->DefinirBusca(QStringLiteral("Busca de Notas"), QStringLiteral("Nota não encontrada."));
    ProgressBar1 = new TProgressBar(DBGrid->parentWidget());
    ProgressBar1->SetName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    DBGrid->parentWidget()->layout()->addWidget(ProgressBar1);
    // Each row the title click marks or unmarks advances the bar.
    Grade->AoMarcar = [this](TDataSet &, bool) {
        // The bar is shown only while a title click marks the rows, so a mark made at any other
        // time does not move it.
        if (!ProgressBar1->isHidden())
            ProgressBar1->StepIt();
    };
}

void TFormRetNFCar::tbBuscarClick(QObject *)
{
    if (PesquisaRegistro(
            TServicoRetiradaCarregamento::SqlBuscaCarregamentoNotas(Sessao.CodigoEmpresa), DsCar,
            nullptr, true))
        AbrirCarregamento();
}

void TFormRetNFCar::DBGridTitleClick(TColumn *coluna)
{
    if (!QLista->Active())
        return;
    if (coluna != DBGrid->Columns().Items(0)) {
        Grade->GridTitleClick(coluna);
        return;
    }
    const int linhas = QLista->RecordCount();
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(0);
    // The step is the share of one row in 100: 4 rows give 25, and 3 rows give 33, ending at 99.
    // An empty list would divide by zero, so it gets a fixed step instead.
    ProgressBar1->SetStep(linhas > 0 ? int(std::lround(100.0 / linhas)) : 100);
    ProgressBar1->setVisible(true);
    // The marking runs inside this call and steps the bar through AoMarcar, so the bar has to be
    // reset and visible before it and hidden only after it.
    Grade->GridTitleClick(coluna);
    ProgressBar1->setVisible(false);
}

void TFormRetNFCar::tbRetirarClick(QObject *)
{
    if (Carregamento() == 0)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja retirar essa(s) nota(s) desse "
                                      "carregamento?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    bool excluido = false;
    try {
        // nfcod is not a grid column; it is read from the list's dataset, so SqlNotas has to keep
        // returning it even though the user never sees it.
        excluido = TServicoRetiradaCarregamento::RetirarNotas(
            Carregamento(), QCar->FieldByName(QStringLiteral("carempparcod")).AsInteger(),
            Marcados(QStringLiteral("nfcod")));
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Unlike the orders form, the list is closed and not read again, so the removed invoices leave
    // the screen and Marcados returns nothing until another search. After a failure the method has
    // already returned, and the list stays open with its marks.
    QLista->Close();
    if (excluido)
        tbRetirar->SetEnabled(false);
}
