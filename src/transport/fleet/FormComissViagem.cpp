/*
 * Shows and edits the commissions of one region, a grid line per fleet category. A region picked
 * in tbBuscarClick goes to AbreRegiao, which keeps its code in regiao_, fills the header and loads
 * the lines; saving and giving up come back to the same method. Lines are typed in the edits above
 * the grid and reach the query through the item panel, and tbGravarClick has the data module store
 * them. The state handler opens the edits for alteration and closes them for consultation.
 */
#include "transport/fleet/FormComissViagem.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/ControleCRUD.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "transport/fleet/DMComissViagem.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so test it before use. The
// constructor does not set it.
QPointer<TFormComissViagem> FormComissViagem;

namespace {

// The screen's record is the region shown, not a row: giving up an alteration brings the
// region's lines back as stored.
class TControleComissViagem : public TControleCRUD
{
public:
    // The form's data module is dereferenced here, so it must exist before a control is made.
    explicit TControleComissViagem(TFormComissViagem *tela)
        : TControleCRUD(tela->DMComissViagem()->DsComissViag), tela_(tela)
    {
    }
    void Cancelar() override { tela_->DescartaAlteracoes(); }
    void CancelarEFechar() override
    {
        // Giving up loads the region again through AbreRegiao, so the dataset is closed after it;
        // the other way round it would be left open.
        tela_->DescartaAlteracoes();
        DataSet()->Close();
    }
    // A region without a single line still counts as a record, so its first commission can be
    // entered.
    bool PossuiRegistro() const override { return tela_->Regiao() > 0; }

private:
    // Borrowed: the form must outlive the control.
    TFormComissViagem *tela_;
};

// A width of 0 leaves the edit free to stretch with its grid column; a positive one, such as 70
// for the category code, is an upper limit and not a set size.
TEdit *Editor(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

} // namespace

TFormComissViagem::TFormComissViagem(QWidget *parent) : TFormBaseCRUD(parent)
{
    setObjectName(QStringLiteral("FormComissViagem"));
    SetCaption(QStringLiteral("Manutenção de Comissões de Frota"));
    SetKeyPreview(true);
    resize(760, 480);
    // Made before the configuration, which takes its data source from here.
    dm_ = new TDMComissViagem(this);

    TConfiguracaoCadastro c;
    c.Fonte = dm_->DsComissViag;
    c.Titulo = QStringLiteral("MANUTENÇÃO DE COMISSÕES DE FROTA[v16.09.12.01]");
    c.Botoes = bcAlterar | bcGravar | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.LigaFormulario = false;
    c.LigaEstado = false;
    // The code shown is the region's, not that of the row under the cursor, so AbreRegiao writes
    // the caption itself.
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    // Assigned after the controller is built, so that these handlers are the ones in force.
    tbAlterar->OnClick = {this, &TFormComissViagem::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormComissViagem::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormComissViagem::tbBuscarClick};
    tbAjuda->OnClick = {this, &TFormComissViagem::tbAjudaClick};
    tbSair->OnClick = {this, &TFormComissViagem::tbSairClick};

    auto *coluna = new QVBoxLayout(Cliente());
    auto *painel = new QWidget(Cliente());
    painel->setObjectName(QStringLiteral("PanelItens"));
    auto *g = new QGridLayout(painel);
    EditRegiaoCod = Editor(painel, "EditRegiaoCod", 0);
    // Never seen: it receives the code chosen in the listing and feeds the region field of the
    // panel's lines.
    EditRegiaoCod->SetVisible(false);
    EditRegiaoDes = Editor(painel, "EditRegiaoDes", 0);
    EditRegiaoDes->SetReadOnly(true);
    EditRegiaoDes->SetTabStop(false);
    EditCategCod = Editor(painel, "EditCategCod", 70);
    bbCategFrota =
        NovoBotaoLista(painel, "bbCategFrota", QStringLiteral("Listagem de Categorias de Frota"));
    EditCategDes = Editor(painel, "EditCategDes", 0);
    EditCategDes->SetReadOnly(true);
    EditCategDes->SetTabStop(false);
    EditVlFixo = Editor(painel, "EditVlFixo", 110);
    EditValor = Editor(painel, "EditValor", 110);
    // The value edit gets no such filter here, because its own key handler below must see Enter
    // first and then filters the decimals itself.
    TCompCtrl::Cria(EditVlFixo)->AceitarDecimal();
    LabelCategoria = new TLabel(QStringLiteral("Categoria"), painel);
    LabelVlFixo = new TLabel(QStringLiteral("Valor Fixo"), painel);
    LabelValor = new TLabel(QStringLiteral("Valor"), painel);
    // Captions and edits take alternate rows: region on 0 and 1 across three columns, the line's
    // fields on 2 and 3. Column 0 takes the spare width.
    g->addWidget(new TLabel(QStringLiteral("Região"), painel), 0, 0);
    g->addWidget(EditRegiaoDes, 1, 0, 1, 3);
    g->addWidget(LabelCategoria, 2, 0);
    g->addLayout(LinhaControles({EditCategCod, bbCategFrota, EditCategDes}), 3, 0);
    g->addWidget(LabelVlFixo, 2, 1);
    g->addWidget(EditVlFixo, 3, 1);
    g->addWidget(LabelValor, 2, 2);
    g->addWidget(EditValor, 3, 2);
    g->setColumnStretch(0, 1);
    coluna->addWidget(painel);

    DBGridComissao = new TDBGrid(Cliente());
    DBGridComissao->SetName(QStringLiteral("DBGridComissao"));
    DBGridComissao->SetDataSource(dm_->DsComissViag);
    // Lines change through the panel, not in the cells.
    DBGridComissao->SetReadOnly(true);
    AdicionaColuna(DBGridComissao, "comissviagcategfrotacod", QStringLiteral("Categoria"))
        ->SetWidth(80);
    AdicionaColuna(DBGridComissao, "categfrotades", QStringLiteral("Descrição"))->SetWidth(300);
    AdicionaColuna(DBGridComissao, "comissviagvlptab", QStringLiteral("Vl. Fixo"))->SetWidth(110);
    AdicionaColuna(DBGridComissao, "comissviagvlpton", QStringLiteral("Valor"))->SetWidth(110);
    coluna->addWidget(DBGridComissao, 1);

    // The category lookup, and the panel over the grid: the category code is the key, its
    // description and the fixed value are not kept, the region is, Enter in the value confirms.
    auto *categoria = TCriadorLookup::Create(
        EditCategCod, {EditCategDes}, bbCategFrota,
        TCriadorSQL::Create(QStringLiteral("categoriafrota"), QStringLiteral("categfrotacod"),
                            QStringLiteral("categfrotades as descricao,categfrotacapacidade as "
                                           "capacidade"),
                            this)
            ->Callback());
    // Set after the lookup is created, so the click runs the form's handler, which also tells the
    // panel about the choice.
    bbCategFrota->OnClick = {this, &TFormComissViagem::bbCategFrotaClick};
    TQuery *q = dm_->QComissViag;
    Painel = TPainelGRID::Create(DBGridComissao);
    Painel->AdicionarCampo(q->FieldByName(QStringLiteral("comissviagcategfrotacod")), EditCategCod,
                           false, 0);
    Painel->AdicionarCampo(q->FieldByName(QStringLiteral("categfrotades")), EditCategDes, false, 1);
    // The region is the one field kept from line to line, as all the lines on the screen belong to
    // it.
    Painel->AdicionarCampo(q->FieldByName(QStringLiteral("comissviagcomissregcod")), EditRegiaoCod,
                           true, 1);
    Painel->AdicionarCampo(q->FieldByName(QStringLiteral("comissviagvlptab")), EditVlFixo, false,
                           1);
    Painel->AdicionarCampo(q->FieldByName(QStringLiteral("comissviagvlpton")), EditValor, false, 2);
    Painel->DefinirLookup(categoria);
    // Enter in the value confirms the line.
    EditValor->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 // Emptying the key stops the character from reaching the edit,
                                 // and the return keeps it out of the decimal filter.
                                 if (key == QChar(u'\r')) {
                                     key = QChar();
                                     Painel->Confirmar();
                                     return;
                                 }
                                 FiltraTeclaDecimal(key, EditValor->Text(), false, false);
                             }};

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    // Region 0 gives the grid an open query before any region is chosen.
    dm_->AbreRegiao(0);
    // Called by hand so that the edits start disabled and empty without waiting for a change of
    // state.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormComissViagem::~TFormComissViagem() = default;

// Each call makes a new control, owned by the caller.
std::unique_ptr<TControleCRUD> TFormComissViagem::CriaControle()
{
    return std::make_unique<TControleComissViagem>(this);
}

bool TFormComissViagem::PossuiRegistro()
{
    return regiao_ > 0;
}

// Also used to reload the region already shown. Code 12 gives the caption " Código => 12" and
// reads the description from comissaoregiao; code 0 empties the header and is passed on to the
// data module all the same.
void TFormComissViagem::AbreRegiao(int codigo)
{
    // Set first, so that PossuiRegistro already answers for the new region while the rest is
    // loaded.
    regiao_ = codigo;
    EditRegiaoCod->SetText(codigo > 0 ? QString::number(codigo) : QString());
    EditRegiaoDes->SetText(
        codigo > 0
            ? RetornaValorSQL(
                  QStringLiteral("select comissregdes from comissaoregiao where comissregcod = :0"),
                  Variant(codigo))
                  .AsString()
            : QString());
    PanelCodigo->SetCaption(codigo > 0 ? QStringLiteral(" Código => ") + QString::number(codigo)
                                       : QString());
    dm_->AbreRegiao(codigo);
    EntraConsulta();
}

void TFormComissViagem::tbBuscarClick(QObject *)
{
    // Another region would replace the lines being altered.
    if (Editando())
        return;
    // Emptied so that the code of the present region cannot be mistaken for a choice.
    EditRegiaoCod->Clear();
    if (!MostraListagem(nullptr, {EditRegiaoCod}, true, true, false,
                        QStringLiteral("select comissregcod as Codigo,comissregdes as Descrição "
                                       "from comissaoregiao where comissregdes like :0 order by "
                                       "comissregdes"),
                        {EditRegiaoDes}) ||
        EditRegiaoCod->Text().trimmed().isEmpty()) {
        // Nothing was chosen: the code edit was cleared above, so the present region is put back
        // whole.
        AbreRegiao(regiao_);
        return;
    }
    // Text that is no number becomes 0, which means no region.
    AbreRegiao(EditRegiaoCod->Text().trimmed().toInt());
}

void TFormComissViagem::tbAlterarClick(QObject *)
{
    if (Editando() || !PossuiRegistro())
        return;
    // Must come before the focus is set, because the category edit is disabled in consultation and
    // could not take it.
    EntraAlteracao();
    // Written again because the panel reads the region of each line from this edit.
    EditRegiaoCod->SetText(QString::number(regiao_));
    EditCategCod->SetFocus();
}

void TFormComissViagem::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    // If Gravar throws, AbreRegiao is not reached and the screen does not go back to consultation.
    // EAbort ends the save silently, while the other two kinds show their message.
    try {
        dm_->Gravar(EditRegiaoDes->Text());
        // The stored lines read again, in their order.
        AbreRegiao(regiao_);
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormComissViagem::GerarCodigos()
{
    dm_->GerarCodigos();
}

void TFormComissViagem::DescartaAlteracoes()
{
    TQuery *q = dm_->QComissViag;
    // A line still open in insert or edit is left first; the updates already pending are dropped
    // after that.
    if (q->State() == dsInsert || q->State() == dsEdit)
        q->Cancel();
    // The query may be closed by now, as CancelarEFechar closes it.
    if (q->Active())
        q->CancelUpdates();
    AbreRegiao(regiao_);
}

void TFormComissViagem::bbCategFrotaClick(QObject *sender)
{
    if (!Editando())
        return;
    // The panel is told only when the listing reports a choice, so that it can treat the category
    // as if its code had been typed.
    if (Painel->Lookup()->Executar(sender))
        Painel->TratarItemExistente();
}

void TFormComissViagem::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool alterando = estado == tetAlteracao;
    HabilitaControlesCor({EditCategCod, EditVlFixo, EditValor}, alterando, clWindow);
    for (QWidget *w :
         std::initializer_list<QWidget *>{bbCategFrota, LabelCategoria, LabelVlFixo, LabelValor})
        w->setEnabled(alterando);
    // Emptied on entering either state, so no half-typed line is carried over. The region's edits
    // are left out, since they describe the record shown.
    for (TEdit *e : {EditCategCod, EditCategDes, EditVlFixo, EditValor})
        e->Clear();
}

void TFormComissViagem::FormCreate(QObject *sender)
{
    TFormBaseCRUD::FormCreate(sender);
    EntraConsulta();
}

// While the value has the focus each key skips the base handling, not just Enter; the edit's own
// OnKeyPress deals with them.
void TFormComissViagem::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the value confirms the line (the panel's own handling), never moves on.
    if (EditValor->hasFocus())
        return;
    TFormBaseCRUD::FormKeyPress(sender, key);
}
