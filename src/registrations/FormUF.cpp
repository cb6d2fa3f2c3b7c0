/*
 * Edits the states of table uf, one row at a time, together with a message text that is kept in
 * the same table but outside the dataset. The row's fields are bound to the data source of TDMUF,
 * while the message is read and written by separate statements, with mensagem_ holding the text
 * last loaded or written. Moving to another row reloads the message and the country and region
 * names, and a change of screen state opens or locks the memo and list buttons. Saving puts the
 * row and its message in one transaction, so both are written or neither is.
 */
#include "registrations/FormUF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMUF.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormUF> FormUF;

namespace {

TLabel *Rotulo(const QString &nome, const QString &texto, QWidget *pai)
{
    auto *rotulo = new TLabel(texto, pai);
    rotulo->SetName(nome);
    return rotulo;
}

TDBEdit *Campo(const QString &nome, const QString &coluna, TDataSource *fonte, QWidget *pai)
{
    auto *edit = new TDBEdit(pai);
    edit->SetName(nome);
    edit->SetDataSource(fonte);
    edit->SetDataField(coluna);
    return edit;
}

TSpeedButton *BotaoLista(const QString &nome, const QString &hint, QWidget *pai)
{
    auto *botao = new TSpeedButton(pai);
    botao->SetName(nome);
    botao->SetCaption(QStringLiteral("..."));
    botao->SetHint(hint);
    return botao;
}

// A description box that shows the name behind a code: it cannot be typed in and Tab passes over
// it.
TEdit *Descricao(const QString &nome, QWidget *pai)
{
    auto *edit = new TEdit(pai);
    edit->SetName(nome);
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    edit->SetColor(clInfoBk);
    return edit;
}

// A save whose transaction failed after the post leaves the row posted in the cache only; giving
// up the edit drops it with the rest, so the screen never shows as saved what is not.
class TControleUF : public TControleCRUD
{
public:
    using TControleCRUD::TControleCRUD;

    void Cancelar() override
    {
        TDataSet *dados = DataSet();
        // Cancel leaves the edit in progress, then CancelUpdates empties the cache of posted rows
        // that were never written. When nothing is pending, as with a new row not yet posted, the
        // base cancel is enough.
        if (dados && dados->CachedUpdates() && dados->UpdatesPending()) {
            dados->Cancel();
            dados->CancelUpdates();
        }
        TControleCRUD::Cancelar();
    }
};

} // namespace

TFormUF::TFormUF(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormUF"));
    SetCaption(QStringLiteral("Manutenção de Estados"));
    SetKeyPreview(true);
    resize(620, 420);

    TConfiguracaoCadastro c;
    c.DicaListagem = QStringLiteral("Listagem de Estados");
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("ufdes");
    c.ObjetoExclusao = QStringLiteral("o Estado");
    c.SQLBusca = QStringLiteral("select ufsigla,ufdes from uf where ufdes like :0 order by ufdes");
    c.CampoFocoBusca = QStringLiteral("ufcodibge");
    c.TituloListagem = QStringLiteral("Estados");
    c.SQLListagem = QStringLiteral("select ufsigla,ufdes from uf order by ufdes");
    MontaCadastro(*this, c);
    // Assigned after MontaCadastro so that this handler, which also writes the message, is the one
    // that stays on the button.
    tbGravar->OnClick = {this, &TFormUF::tbGravarClick};

    TDataSource *fonte = ObtemDataSource();
    auto *layoutCliente = new QVBoxLayout(Cliente());
    layoutCliente->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layoutCliente->addWidget(PageControl1);
    TabSheetEstados = PageControl1->AddPage(QStringLiteral("Estados"));
    TabSheetEstados->SetName(QStringLiteral("TabSheetEstados"));
    QWidget *p = TabSheetEstados;

    // Four columns: label, input, list button, name. Inputs without a list button that need the
    // width span columns 1 to 3, and column 3 takes the spare room.
    auto *grade = new QGridLayout(p);
    int linha = 0;
    grade->addWidget(Rotulo(QStringLiteral("LabelUFSigla"), QStringLiteral("Sigla"), p), linha, 0);
    DBEditUFSigla = Campo(QStringLiteral("DBEditUFSigla"), QStringLiteral("ufsigla"), fonte, p);
    DBEditUFSigla->setMaximumWidth(50);
    grade->addWidget(DBEditUFSigla, linha, 1, Qt::AlignLeft);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelUFCodIBGE"), QStringLiteral("Cód. I.B.G.E."), p),
                     linha, 0);
    DBEditUFCodIBGE =
        Campo(QStringLiteral("DBEditUFCodIBGE"), QStringLiteral("ufcodibge"), fonte, p);
    DBEditUFCodIBGE->SetMaxLength(2);
    DBEditUFCodIBGE->setMaximumWidth(50);
    grade->addWidget(DBEditUFCodIBGE, linha, 1, Qt::AlignLeft);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelUFDes"), QStringLiteral("Descrição"), p), linha,
                     0);
    DBEditUFDes = Campo(QStringLiteral("DBEditUFDes"), QStringLiteral("ufdes"), fonte, p);
    grade->addWidget(DBEditUFDes, linha, 1, 1, 3);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelUFIE"), QStringLiteral("Inscrição Estadual"), p),
                     linha, 0);
    DBEditUFIE = Campo(QStringLiteral("DBEditUFIE"), QStringLiteral("ufie"), fonte, p);
    grade->addWidget(DBEditUFIE, linha, 1, 1, 3);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelUFConv"), QStringLiteral("Convênio"), p), linha,
                     0);
    DBEditUFConv = Campo(QStringLiteral("DBEditUFConv"), QStringLiteral("ufconv"), fonte, p);
    grade->addWidget(DBEditUFConv, linha, 1, 1, 3);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelPais"), QStringLiteral("País"), p), linha, 0);
    DBEditPais = Campo(QStringLiteral("DBEditPais"), QStringLiteral("ufpaiscod"), fonte, p);
    DBEditPais->SetMaxLength(4);
    DBEditPais->setMaximumWidth(60);
    grade->addWidget(DBEditPais, linha, 1);
    bbPais = BotaoLista(QStringLiteral("bbPais"), QStringLiteral("Listagem de Países"), p);
    grade->addWidget(bbPais, linha, 2);
    EditPaisDes = Descricao(QStringLiteral("EditPaisDes"), p);
    grade->addWidget(EditPaisDes, linha, 3);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelReg"), QStringLiteral("Região"), p), linha, 0);
    DBEditReg = Campo(QStringLiteral("DBEditReg"), QStringLiteral("uftufregcod"), fonte, p);
    DBEditReg->SetMaxLength(4);
    DBEditReg->setMaximumWidth(60);
    grade->addWidget(DBEditReg, linha, 1);
    bbReg = BotaoLista(QStringLiteral("bbReg"), QStringLiteral("Listagem de Regiões"), p);
    grade->addWidget(bbReg, linha, 2);
    EditRegDes = Descricao(QStringLiteral("EditRegDes"), p);
    grade->addWidget(EditRegDes, linha, 3);
    ++linha;
    grade->addWidget(Rotulo(QStringLiteral("LabelMensagem"), QStringLiteral("Mensagem"), p), linha,
                     0, Qt::AlignTop);
    // A plain memo with no data source, because ufmen is handled by CarregaMensagem and
    // GravarMensagem.
    MemoMensagem = new TMemo(p);
    MemoMensagem->SetName(QStringLiteral("MemoMensagem"));
    MemoMensagem->SetReadOnly(true);
    grade->addWidget(MemoMensagem, linha, 1, 1, 3);
    grade->setColumnStretch(3, 1);
    // Here linha is still the message's row, so the memo grows with the window.
    grade->setRowStretch(linha, 1);

    // The two letters and the description: capitals only (spaces too in the description, for
    // names of more than one word); the registration and agreement texts upper case.
    TCompCtrl::Cria(DBEditUFSigla)->AceitarMaiusculas()->AceitarLetras();
    TCompCtrl::Cria(DBEditUFCodIBGE)->AceitarNumeros();
    DBEditUFDes->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBEditUFDesKeyPress(s, k); }};
    TCompCtrl::Cria(DBEditUFDes);
    TCompCtrl::Cria(DBEditUFIE)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditUFConv)->AceitarMaiusculas();
    TCompCtrl::Cria(MemoMensagem);

    // The country list needs a condition of its own, so its SQL comes from MontaSQLLookup; the
    // regions have none and use a general TCriadorSQL over tufreg.
    TCriadorLookup::Create(
        DBEditPais, {EditPaisDes}, bbPais,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    TCriadorSQL *regioes =
        TCriadorSQL::Create(QStringLiteral("tufreg"), QStringLiteral("tufregcod"),
                            QStringLiteral("tufregdes as descricao"), this);
    TCriadorLookup::Create(DBEditReg, {EditRegDes}, bbReg, regioes->Callback());

    // Both handlers touch the memo, the buttons and the name boxes, so they are attached once
    // those exist.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };

    // Sets the starting state by hand: memo read-only and list buttons off until an edit begins.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormUF::~TFormUF() = default;

// Creates the data module on first use, since both CriaControle and the constructor ask for the
// source and either may come first. The screen is its parent and so frees it.
TDataSource *TFormUF::ObtemDataSource()
{
    if (!dmUF_)
        dmUF_ = new TDMUF(this);
    return dmUF_->DsUF;
}

std::unique_ptr<TControleCRUD> TFormUF::CriaControle()
{
    // The base records the main data source.
    TFormCRUDDataSet::CriaControle();
    // The control made by the base call is discarded; this one works on the same data source but
    // adds the cancel that empties the cache.
    return std::make_unique<TControleUF>(ObtemDataSource());
}

// Type 1 finds one name by its code and type 2 lists countries by name; for another value sql is
// left as it came. Both carry the same condition, so a code missing from the list is not found
// when typed either. The coalesce keeps countries with no paiscodibge: null becomes 0, which
// differs from 55, whereas null <> 55 would drop the row.
void TFormUF::MontaSQLLookup(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select paisdes from pais where paiscod = :0 "
                             "and coalesce(paiscodibge, 0) <> 55");
    else if (tipo == 2)
        sql = QStringLiteral("select paiscod as \"Código\", paisdes as \"Descrição\" from pais "
                             "where coalesce(paiscodibge, 0) <> 55 and paisdes like :0 "
                             "order by paisdes");
}

void TFormUF::CarregaMensagem()
{
    // With the query closed or a new row whose ufsigla is still empty there is nothing to look up,
    // and the memo is cleared.
    const QString sigla = dmUF_->QUF->Active()
                              ? dmUF_->QUF->FieldByName(QStringLiteral("ufsigla")).AsString()
                              : QString();
    if (sigla.isEmpty())
        MemoMensagem->Clear();
    else
        MemoMensagem->SetText(VarToStr(RetornaValorSQL(
            QStringLiteral("Select ufmen from uf where ufsigla = :0"), Variant(sigla))));
    // Taken from the memo rather than from the query result, so that GravarMensagem compares two
    // texts read the same way.
    mensagem_ = MemoMensagem->Text();
}

// Writes the memo to ufmen if it differs from mensagem_. The update finds the state by ufsigla, so
// a new state's row must be written first; otherwise it would match no row.
void TFormUF::GravarMensagem()
{
    const QString texto = MemoMensagem->Text();
    if (texto == mensagem_)
        return;
    ExecutaSQL(
        QStringLiteral("update uf set ufmen = :0 where ufsigla = :1"),
        VarArrayOf({Variant(texto), dmUF_->QUF->FieldByName(QStringLiteral("ufsigla")).Value()}));
    mensagem_ = texto;
}

void TFormUF::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    MemoMensagem->SetReadOnly(!editando);
    bbPais->SetEnabled(editando);
    bbReg->SetEnabled(editando);
}

// Runs when the dataset shows another row, or the same one again. The left joins keep the state's
// row when it has no country or region, and the two columns must stay in the order of the two
// boxes. The codes are read from the stored row, so ones typed but not yet saved do not count
// here.
void TFormUF::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    CarregaMensagem();
    PreencheControlesSQL(
        QStringLiteral("select paisdes, tufregdes from uf left join pais on paiscod = ufpaiscod "
                       "left join tufreg on tufregcod = uftufregcod where ufsigla = :0"),
        dataSet.FieldByName(QStringLiteral("ufsigla")).Value(), {EditPaisDes, EditRegDes});
}

void TFormUF::DBEditUFDesKeyPress(QObject *, QChar &key)
{
    if (key == u' ')
        return;
    FiltraTeclaMaiuscula(key);
    // A key the first filter has already dropped is null and must not reach the second.
    if (!key.isNull())
        FiltraTeclaLetras(key);
}

// Saves the row, then the message, then commits. If the stored message is A and the user typed B,
// the post reloads A into the memo and mensagem_; putting B back makes GravarMensagem see a
// difference and write it.
void TFormUF::tbGravarClick(QObject *)
{
    TDataSet *dados = dmUF_->QUF;
    // The post shows the row again, which reloads the stored message: the typed one is put
    // back before it is written.
    const QString digitada = MemoMensagem->Text();
    try {
        // Declared inside the try so that it ends before a handler below runs: leaving without
        // Confirmar undoes both writes.
        TEscopoTransacao transacao(this);
        Controle()->Gravar();
        MemoMensagem->SetText(digitada);
        GravarMensagem();
        transacao.Confirmar();
    } catch (const EAbort &) {
        // The save was stopped quietly, so no failure is shown here; the typed message is put back
        // in case the row was reloaded.
        MemoMensagem->SetText(digitada);
    } catch (const Exception &e) {
        // The transaction was rolled back: a row already posted goes back to editing with
        // what was typed, to be saved again or given up.
        VoltaEdicaoAposFalha(dados);
        // Put back after the return to editing, so that a reload on the way cannot replace the
        // typed text.
        MemoMensagem->SetText(digitada);
        MostraFalhaGravacao(e, PageControl1);
    }
}
