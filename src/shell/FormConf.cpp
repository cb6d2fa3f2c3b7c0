/*
 * Builds the system configuration screen from a table of items, binds its controls to the
 * company's row and saves that row with its detail datasets in one transaction. The constructor
 * makes the pages first, then lookups, entry panels and event handlers, because the later steps
 * use controls made by the earlier ones. Row and state changes refresh the unbound controls, the
 * descriptions and what is enabled. Gravar posts the row, applies cached changes and free texts,
 * and clears the caches only after the transaction is confirmed. Many controls are found by a
 * prefix plus their column name, so those names must stay in step.
 */
#include "shell/FormConf.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/MemoCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMConf.h"
#include "shell/RegistroTelas.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that reads it has to test it
// first.
QPointer<TFormConf> FormConf;

namespace {

const QString Titulo = QStringLiteral("CONFIGURAÇÕES[v23.12.01.01]");

// Opens the company's row instead of a row of key 0.
class TControleConf : public TControleCRUD
{
public:
    TControleConf(TDMConf *dm) : TControleCRUD(dm->DsConf), dm_(dm) {}
    // The company is read from the session at each call, so a reopening follows a change of
    // Sessao.CodigoEmpresa made since the controller was built.
    void Reabrir() override { dm_->AbreConfiguracao(Sessao.CodigoEmpresa); }

private:
    TDMConf *dm_;
};

// Gives the two-digit texts from 00 up to and including ultimo: Numeros(23) has 24 entries, "00"
// to "23". Because the list starts at 0, the index of an entry equals its number, which
// MostraHorario relies on when it selects by index.
QStringList Numeros(int ultimo)
{
    QStringList lista;
    for (int i = 0; i <= ultimo; ++i)
        lista << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return lista;
}

// "HH:MM:SS" into the three lists; a text not in that form leaves them on 00.
void MostraHorario(const QString &texto, TComboBox *hora, TComboBox *minuto, TComboBox *segundo)
{
    // Each part is judged alone: "08:30:15" gives indexes 8, 30 and 15, while "25:30" gives 0
    // because 25 is over 23, then 30, then 0 because nothing is left to read at position 6. An
    // empty text therefore shows 00:00:00.
    auto parte = [&texto](int inicio, int maximo) {
        bool ok = false;
        const int valor = texto.mid(inicio, 2).toInt(&ok);
        return ok && valor >= 0 && valor <= maximo ? valor : 0;
    };
    hora->SetItemIndex(parte(0, 23));
    minuto->SetItemIndex(parte(3, 59));
    segundo->SetItemIndex(parte(6, 59));
}

QString TextoHorario(TComboBox *hora, TComboBox *minuto, TComboBox *segundo)
{
    // The lists hold two-digit texts, so joining them always gives the fixed positions 0, 3 and 6
    // that MostraHorario cuts at; 8, 5 and 0 come out as "08:05:00".
    return hora->Text() + QLatin1Char(':') + minuto->Text() + QLatin1Char(':') + segundo->Text();
}

// Packs two statements into one lookup event: tipo 1 asks for the description of a typed code,
// tipo 2 for the listing to choose from. Any other tipo leaves sql as the caller passed it. The
// texts are captured by value, so the event can outlive the strings it was built from.
TSQLLookupEvent Consultas(const QString &porCodigo, const QString &listagem)
{
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = listagem;
    };
}

// The description of a collection type usable in sales.
const QString SqlTipoCobranca =
    QStringLiteral("select tcdes from tc where tccod = :0 and tccom = 'S'");

// Shared by both statements of LookupOperacao, so a code typed by hand is accepted under the same
// conditions as one picked from the list. The coalesce calls matter: a null status compared with
// <> gives null in SQL, and the row would drop out as if it were cancelled.
const QString CondicaoOperacao =
    QStringLiteral("opnfnat = 'S' and opnftopnfcod in ('VE', 'VV') and "
                   "coalesce(opnfsta, '') <> 'C' and coalesce(opnfsit, '') <> 'I'");

TSQLLookupEvent LookupOperacao()
{
    // The coalesce around opnfsta keeps the description alive, since joining a text to a null with
    // || gives null. An operation without status shows as its description followed by " - ".
    return Consultas(
        QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf "
                       "where opnfcod = :0 and ") +
            CondicaoOperacao,
        QStringLiteral("select opnfcod as \"Código\", opnfdes || ' - ' || coalesce(opnfsta, '') "
                       "as \"Descrição\" from opnf where ") +
            CondicaoOperacao + QStringLiteral(" and opnfdes like :0 order by 2"));
}

// The tipo value is joined into the SQL text instead of being bound, so it has to be a constant of
// the code, as the 'E' and 'S' passed by CriaLookups are. A null conta_status counts as not
// inactive.
TSQLLookupEvent LookupConta(const QString &tipo)
{
    const QString condicao = QStringLiteral("conta_tipo = '") + tipo +
                             QStringLiteral("' and coalesce(conta_status, '') <> 'I'");
    return Consultas(
        QStringLiteral("select conta_descricao from conta where conta_id = :0 and ") + condicao,
        QStringLiteral("select conta_id as \"ID\", conta_descricao as \"Descricao\", "
                       "conta_codigo as \"Codigo\", gc_descricao as \"Grupo\" from conta "
                       "left join grupo_conta on gc_id = conta_gc_id where ") +
            condicao + QStringLiteral(" and conta_descricao like :0 order by conta_descricao"));
}

} // namespace

// Layout state of one page while it is being filled. Indice is both the tab's position and the
// page's place in paginas_, and Linhas holds a running height for each of the two columns, counted
// in lines, by which Secao decides where the next section goes.
struct TFormConf::TPagina
{
    TTabSheet *Folha = nullptr;
    int Indice = 0;
    QVBoxLayout *Colunas[2] = {nullptr, nullptr};
    int Linhas[2] = {0, 0};
};

TFormConf::TFormConf(QWidget *parent) : TFormCRUD(parent)
{
    setObjectName(QStringLiteral("FormConf"));
    SetCaption(QStringLiteral("Configurações do Sistema"));
    SetKeyPreview(true);
    resize(980, 680);

    // An existing shared data module is reused; otherwise the form creates one as its own child.
    // The destructor tells the two cases apart by the parent, so this ownership must not change
    // without changing it there too.
    dm_ = DMConf ? DMConf.data() : new TDMConf(&dbvux(), this);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(Titulo);
    PanelTitulo->setMinimumHeight(28);
    QFont fonteTitulo = PanelTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(12);
    PanelTitulo->setFont(fonteTitulo);
    AdicionaBarraTopo(PanelTitulo);

    // Only altering is possible here.
    for (TToolButton *b : {tbBuscar, tbImprimir, tbListagem, tbCopiar})
        b->SetVisible(false);
    tbNovo->SetEnabled(false);
    tbExcluir->SetEnabled(false);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    // The order of these four calls is fixed. CriaLookups and LigaEventos look up controls that
    // MontaPaginas creates, and CriaPaineis hands over lookupTC_, which CriaLookups sets.
    MontaPaginas();
    CriaLookups();
    CriaPaineis();
    LigaEventos();
}

TFormConf::~TFormConf()
{
    // A module that is not this form's child can live on after it, and its callback captures this
    // form, so it is cleared here. A module owned by the form needs nothing, because it is
    // destroyed as a child.
    if (dm_ && dm_->parent() != this)
        dm_->AoAtualizarRegistro = nullptr;
    // The page records are plain structs outside Qt's parent tree, so they are deleted by hand;
    // the widgets and layouts they point to belong to their Qt parents.
    qDeleteAll(paginas_);
}

TDataSource *TFormConf::ObtemDataSource()
{
    return dm_->DsConf;
}

std::unique_ptr<TControleCRUD> TFormConf::CriaControle()
{
    ObtemDataSource();
    std::unique_ptr<TControleCRUD> controle = std::make_unique<TControleConf>(dm_);
    // The base keeps the data source through its own controller; this one opens the company.
    TFormCRUDDataSet::CriaControle();
    return controle;
}

// --- layout -------------------------------------------------------------------------------

TFormConf::TPagina *TFormConf::NovaPagina(const QString &caption)
{
    auto *pagina = new TPagina;
    // PageCount is read before AddPage, so the first page gets index 0 and object name TabSheet1.
    // The index also has to match the position in paginas_, which holds as long as pages are added
    // through this method alone.
    pagina->Indice = PageControl1->PageCount();
    pagina->Folha = PageControl1->AddPage(caption);
    pagina->Folha->setObjectName(QStringLiteral("TabSheet%1").arg(pagina->Indice + 1));
    auto *rolagem = new QScrollArea(pagina->Folha);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *conteudo = new QWidget;
    auto *colunas = new QHBoxLayout(conteudo);
    for (int i = 0; i < 2; ++i) {
        pagina->Colunas[i] = new QVBoxLayout;
        colunas->addLayout(pagina->Colunas[i], 1);
    }
    rolagem->setWidget(conteudo);
    auto *layout = new QVBoxLayout(pagina->Folha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rolagem);
    paginas_ << pagina;
    return pagina;
}

QWidget *TFormConf::Secao(TPagina *pagina, const QString &grupo)
{
    // The new section goes to the column with fewer lines, and a tie goes to the left one. A first
    // section with 5 lines brings the left column to 6, counting 1 for the section itself; the
    // second goes right, and if it has 3 lines that column stands at 4 and also gets the third
    // section.
    const int coluna = pagina->Linhas[1] < pagina->Linhas[0] ? 1 : 0;
    QWidget *secao;
    if (grupo.isEmpty()) {
        secao = new QWidget;
    } else {
        auto *caixa = new TGroupBox(grupo, nullptr);
        secao = caixa;
    }
    // Linha receives just the section widget, so the page and column are stored on it as
    // properties; they tell Linha which line counter to raise.
    secao->setProperty("paginaConf", pagina->Indice);
    secao->setProperty("colunaConf", coluna);
    auto *layout = new QVBoxLayout(secao);
    layout->setSpacing(3);
    QVBoxLayout *destino = pagina->Colunas[coluna];
    // Keep a stretch at the end of each column.
    if (destino->count() > 0 && destino->itemAt(destino->count() - 1)->spacerItem())
        delete destino->takeAt(destino->count() - 1);
    // The section is created without a parent, and adding it to the column's layout gives it one.
    // The stretch that follows takes the spare height, so short columns stay packed at the top;
    // the old stretch was removed above, or gaps would open between sections.
    destino->addWidget(secao);
    destino->addStretch(1);
    pagina->Linhas[coluna] += 1;
    return secao;
}

// Places up to five widgets side by side as one line of a section, skipping the null ones, so
// callers can pass an optional button or unit label without testing it. Only the first widget is
// examined to decide whether the line gets a closing stretch, so a grid or memo has to come first.
void TFormConf::Linha(QWidget *secao, QWidget *a, QWidget *b, QWidget *c, QWidget *d, QWidget *e)
{
    auto *linha = new QHBoxLayout;
    for (QWidget *w : {a, b, c, d, e})
        if (w)
            linha->addWidget(w);
    // Grids and memos take the section's width.
    if (!dynamic_cast<TDBGrid *>(a) && !dynamic_cast<TCustomMemo *>(a))
        linha->addStretch(1);
    // The cast holds because Secao gives each section a QVBoxLayout; a widget made elsewhere must
    // not be passed as secao. Its missing properties would also read as page 0 and column 0.
    static_cast<QVBoxLayout *>(secao->layout())->addLayout(linha);
    const int pagina = secao->property("paginaConf").toInt();
    const int coluna = secao->property("colunaConf").toInt();
    paginas_[pagina]->Linhas[coluna] += 1;
}

void TFormConf::MarcaPagina(TDataSource *fonte, const QString &coluna)
{
    // Stores the index of the page being built in the field's tag, which links a column back to
    // the tab that shows it. It uses the last entry of paginas_, so it has to be called before the
    // next page is started. A column missing from the dataset is skipped.
    if (fonte && fonte->DataSet())
        if (TField *campo = fonte->DataSet()->FindField(coluna))
            campo->SetTag(paginas_.size() - 1);
}

QWidget *TFormConf::Check(QWidget *secao, const QString &caption, const QString &coluna,
                          TDataSource *fonte, const QString &sufixo)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *ck = new TDBCheckBox(secao);
    // The suffix separates the names of two boxes made for the same column. LigaEventos searches
    // for some boxes by the bare column name, so those need an empty suffix.
    ck->SetName(QStringLiteral("DBCheckBox_") + coluna + sufixo);
    ck->setText(caption);
    ck->SetValueChecked(QStringLiteral("S"));
    ck->SetValueUnchecked(QStringLiteral("N"));
    ck->SetDataSource(fonte);
    ck->SetDataField(coluna);
    Linha(secao, ck);
    MarcaPagina(fonte, coluna);
    return ck;
}

TDBEdit *TFormConf::Caixa(QWidget *secao, const QString &caption, const QString &coluna,
                          TDataSource *fonte, int largura, QWidget *depois)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rotulo = new TLabel(caption, secao);
    rotulo->SetName(QStringLiteral("Label_") + coluna);
    auto *ed = new TDBEdit(secao);
    ed->SetName(QStringLiteral("DBEdit_") + coluna);
    ed->SetDataSource(fonte);
    ed->SetDataField(coluna);
    // A width above 0 is used as both minimum and maximum, which fixes the box; with 0 the box is
    // at least 90 wide and free to grow.
    ed->setMinimumWidth(largura > 0 ? largura : 90);
    if (largura > 0)
        ed->setMaximumWidth(largura);
    // Whole-number settings (and the network ports, kept as text) take digits only.
    const TField *campo = fonte->DataSet() ? fonte->DataSet()->FindField(coluna) : nullptr;
    if ((campo && IsIntegerFieldType(campo->DataType())) ||
        QStringList{QStringLiteral("confwebporta"), QStringLiteral("conf_jasper_porta"),
                    QStringLiteral("conf_regua_porta")}
            .contains(coluna))
        ed->OnKeyPress = [](QObject *, QChar &key) {
            // Codes below 32, such as Backspace (8) and Enter (13), pass so that the box can still
            // be corrected and left. Any other character that is not a digit, the minus sign and
            // the comma included, becomes a null character and is not typed.
            if (!key.isDigit() && key.unicode() >= 32)
                key = QChar();
        };
    rotulo->SetFocusControl(ed);
    Linha(secao, rotulo, ed, depois);
    MarcaPagina(fonte, coluna);
    return ed;
}

QWidget *TFormConf::Radio(QWidget *secao, const QString &caption, const QString &coluna,
                          const QStringList &valores, const QStringList &itens, int colunas,
                          TDataSource *fonte)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rg = new TDBRadioGroup(secao);
    rg->SetName(QStringLiteral("DBRadioGroup_") + coluna);
    rg->SetCaption(caption);
    // Items and values are matched by position: the first caption stores the first value, and so
    // on. Both lists therefore need the same length and order.
    rg->Items().Assign(itens);
    rg->Values().Assign(valores);
    rg->SetColumns(colunas);
    rg->SetDataSource(fonte);
    rg->SetDataField(coluna);
    Linha(secao, rg);
    MarcaPagina(fonte, coluna);
    return rg;
}

QWidget *TFormConf::Lista(QWidget *secao, const QString &caption, const QString &coluna,
                          const QStringList &itens, TDataSource *fonte)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rotulo = new TLabel(caption, secao);
    auto *cb = new TDBComboBox(secao);
    cb->SetName(QStringLiteral("DBComboBox_") + coluna);
    // The drop-down style allows no typing, so the stored text can only be one of the items given
    // here.
    cb->SetStyle(csDropDownList);
    cb->Items().Assign(itens);
    cb->SetDataSource(fonte);
    cb->SetDataField(coluna);
    cb->setMinimumWidth(120);
    rotulo->SetFocusControl(cb);
    Linha(secao, rotulo, cb);
    MarcaPagina(fonte, coluna);
    return cb;
}

// Builds a code box with its list button and a read-only description. The three names, DBEdit_,
// bb_ and EditDes_ plus the column, are what CriaLookups uses to join them and what
// PreencheDescricoes uses to fill the description.
TDBEdit *TFormConf::CaixaCodigo(QWidget *secao, const QString &caption, const QString &coluna,
                                TDataSource *fonte)
{
    auto *botao = new TSpeedButton(secao);
    botao->SetName(QStringLiteral("bb_") + coluna);
    botao->SetCaption(QStringLiteral("..."));
    auto *descricao = new TEdit(secao);
    descricao->SetName(QStringLiteral("EditDes_") + coluna);
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    descricao->SetColor(clInfoBk);
    descricao->setMinimumWidth(220);
    TDBEdit *ed = Caixa(secao, caption, coluna, fonte, 70, botao);
    // The description after the button, on the same line.
    auto *linha = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(secao->layout())
                                                 ->itemAt(secao->layout()->count() - 1)
                                                 ->layout());
    // Caixa has just added the section's last line as label 0, box 1, button 2 and stretch 3.
    // Inserting at 3 puts the description before the stretch; a change in how Caixa orders its
    // line has to be repeated here.
    linha->insertWidget(3, descricao, 1);
    botoesLista_ << botao;
    return ed;
}

// The pages come from the configuration screen's table (DMConf.h); the parts that are not a
// control of one column are built by MontaParte.
void TFormConf::MontaPaginas()
{
    // An empty text must give an empty list, since splitting it would give a list with one empty
    // string. "S|N" gives the two entries S and N. The first character is read directly, so the
    // pointer may not be null.
    const auto partes = [](const char *texto) {
        return *texto ? QString::fromUtf8(texto).split(QLatin1Char('|')) : QStringList();
    };
    // The page and section in use carry over from one table row to the next, so the table's order
    // matters: a page row, then a group row, then the controls. A new page does not reset s, and a
    // control placed before that page's first group would land in the previous page's section.
    TPagina *p = nullptr;
    QWidget *s = nullptr;
    for (const TItemTelaConf &item : ItensTelaConf()) {
        const QString coluna = QString::fromUtf8(item.Coluna);
        const QString caption = CaptionTelaConf(item);
        TDataSource *fonte = FonteTela(item.Fonte);
        QWidget *controle = nullptr;
        switch (item.Controle) {
        case TControleTelaConf::Pagina:
            p = NovaPagina(caption);
            break;
        case TControleTelaConf::Grupo:
            s = Secao(p, caption);
            break;
        case TControleTelaConf::Check:
            controle = Check(s, caption, coluna, fonte, QString::fromUtf8(item.Sufixo));
            break;
        case TControleTelaConf::Caixa: {
            QWidget *depois = nullptr;
            // A box has room for one companion after it: a button wins, and the unit label is used
            // only when no button is named. The button's name comes from the table because the
            // code finds it again by that name.
            if (*item.Botao) {
                auto *botao = new TSpeedButton(s);
                botao->SetName(QString::fromUtf8(item.Botao));
                botao->SetCaption(QStringLiteral("..."));
                depois = botao;
            } else if (*item.Unidade) {
                depois = new TLabel(QString::fromUtf8(item.Unidade), s);
            }
            TDBEdit *ed = Caixa(s, caption, coluna, fonte, item.Largura, depois);
            // A password is never shown on screen.
            if (item.Senha)
                ed->SetPasswordChar(QLatin1Char('*'));
            // Boxes listed in semEnter_ keep the Enter key for themselves; FormKeyPress does not
            // move the focus away from them.
            if (item.SemEnter)
                semEnter_ << ed;
            controle = ed;
            break;
        }
        case TControleTelaConf::Radio:
            controle = Radio(s, caption, coluna, partes(item.Valores), partes(item.Itens),
                             item.Colunas, fonte);
            break;
        case TControleTelaConf::Lista:
            controle = Lista(s, caption, coluna, partes(item.Valores), fonte);
            break;
        case TControleTelaConf::CaixaCodigo:
            controle = CaixaCodigo(s, caption, coluna, fonte);
            break;
        case TControleTelaConf::Especial:
            MontaParte(s, coluna);
            break;
        }
        // Page, group and special rows leave controle null, and the cast then gives null as well,
        // so no hint is set for them.
        if (auto *c = dynamic_cast<TControl *>(controle); c && *item.Dica)
            c->SetHint(QString::fromUtf8(item.Dica));
    }
    // These members exist only if the table has rows with these names. They are used without a
    // null test later, for instance when LigaEventos assigns the button clicks, so renaming a row
    // in the table breaks the screen.
    bbDirInst = findChild<TSpeedButton *>(QStringLiteral("bbDirInst"));
    bbLogo = findChild<TSpeedButton *>(QStringLiteral("bbLogo"));
    DBEditMapPVLay = findChild<TDBEdit *>(QStringLiteral("DBEdit_confmappvlay"));
    LabelMapPVLay = findChild<TLabel *>(QStringLiteral("Label_confmappvlay"));
}

TDataSource *TFormConf::FonteTela(TFonteTelaConf fonte) const
{
    switch (fonte) {
    case TFonteTelaConf::CliPadrao:
        return dm_->DsConfCliPadrao;
    case TFonteTelaConf::CliPadraoLP:
        return dm_->DsConfCliPadraoLP;
    case TFonteTelaConf::PDV:
        return dm_->DsPDV;
    // Conf shares the return after the switch, which also serves as the result for a value outside
    // the enumeration.
    case TFonteTelaConf::Conf:
        break;
    }
    return dm_->DsConf;
}

void TFormConf::MontaParte(QWidget *s, const QString &nome)
{
    // The name in the table's column field selects the part to build, and an unknown name builds
    // nothing. The members set here are used later without a null test, so each of these parts has
    // to appear in the table.
    if (nome == QLatin1String("ComboOrdemMap")) {
        auto *rotulo = new TLabel(QStringLiteral("Ordem do Mapeamento:"), s);
        ComboOrdemMap = new TComboBox(s);
        ComboOrdemMap->SetName(QStringLiteral("ComboOrdemMap"));
        ComboOrdemMap->SetStyle(csDropDownList);
        ComboOrdemMap->Items().Assign({QStringLiteral("Endereço - Descrição"),
                                       QStringLiteral("Endereço - Referência - Descrição")});
        rotulo->SetFocusControl(ComboOrdemMap);
        Linha(s, rotulo, ComboOrdemMap);
    } else if (nome == QLatin1String("MemoObsRomaneio")) {
        auto *rotulo = new TLabel(QStringLiteral("Obs. do Romaneio"), s);
        // A plain memo with no link to a data source: AtualizaControlesRegistro loads its text and
        // Gravar writes it with its own update. The same holds for MemoObsNF.
        MemoObsRomaneio = new TMemo(s);
        MemoObsRomaneio->SetName(QStringLiteral("MemoObsRomaneio"));
        MemoObsRomaneio->setMaximumHeight(70);
        Linha(s, rotulo);
        Linha(s, MemoObsRomaneio);
        MemoObsRomaneio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else if (nome == QLatin1String("MemoObsNF")) {
        auto *rotulo = new TLabel(QStringLiteral("Obs. da Nota Fiscal"), s);
        MemoObsNF = new TMemo(s);
        MemoObsNF->SetName(QStringLiteral("MemoObsNF"));
        MemoObsNF->setMinimumHeight(90);
        Linha(s, rotulo);
        Linha(s, MemoObsNF);
        MemoObsNF->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else if (nome == QLatin1String("GridImpressora")) {
        GridImpressora = new TDBGrid(s);
        GridImpressora->SetName(QStringLiteral("GridImpressora"));
        // This grid and GridEsi are edited in place, so AtualizaEstadoControles switches them
        // between read-only and editable. The grids for collection types, ruler messages and
        // terminals stay read-only and are changed through boxes.
        GridImpressora->SetDataSource(dm_->DsImpressora);
        for (const char *c : {"impr_nome", "impr_porta"})
            GridImpressora->Columns().Add()->SetFieldName(QLatin1String(c));
        GridImpressora->setMinimumHeight(220);
        Linha(s, GridImpressora);
        GridImpressora->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else if (nome == QLatin1String("GridEsi")) {
        GridEsi = new TDBGrid(s);
        GridEsi->SetName(QStringLiteral("GridEsi"));
        GridEsi->SetDataSource(dm_->DsEsi);
        for (const char *c : {"esiempparcod", "esiserv", "esilay", "esiimp"})
            GridEsi->Columns().Add()->SetFieldName(QLatin1String(c));
        GridEsi->setMinimumHeight(220);
        Linha(s, GridEsi);
        GridEsi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else if (nome == QLatin1String("IntervaloRecepcao")) {
        auto lista = [s](const QString &nome, int ultimo) {
            auto *cb = new TComboBox(s);
            cb->SetName(nome);
            cb->SetStyle(csDropDownList);
            cb->Items().Assign(Numeros(ultimo));
            // Selecting 00 at once means the list has a text from the start, so TextoHorario does
            // not build a time with a missing part.
            cb->SetItemIndex(0);
            return cb;
        };
        ComboHoraIni = lista(QStringLiteral("ComboHoraIni"), 23);
        ComboMinIni = lista(QStringLiteral("ComboMinIni"), 59);
        ComboSegIni = lista(QStringLiteral("ComboSegIni"), 59);
        ComboHoraFim = lista(QStringLiteral("ComboHoraFim"), 23);
        ComboMinFim = lista(QStringLiteral("ComboMinFim"), 59);
        ComboSegFim = lista(QStringLiteral("ComboSegFim"), 59);
        Linha(s, new TLabel(QStringLiteral("Início"), s), ComboHoraIni, ComboMinIni, ComboSegIni);
        Linha(s, new TLabel(QStringLiteral("Fim"), s), ComboHoraFim, ComboMinFim, ComboSegFim);
    } else if (nome == QLatin1String("MemoBloqObs")) {
        MemoBloqObs = new TMemo(s);
        MemoBloqObs->SetName(QStringLiteral("MemoBloqObs"));
        MemoBloqObs->setMaximumHeight(70);
        Linha(s, MemoBloqObs);
        MemoBloqObs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else if (nome == QLatin1String("CobrancasCliPadrao")) {
        auto *rotuloTipo = new TLabel(QStringLiteral("Tipo Cob."), s);
        EditTipoCob = new TEdit(s);
        EditTipoCob->SetName(QStringLiteral("EditTipoCob"));
        EditTipoCob->setMaximumWidth(60);
        bbTipoCob = new TSpeedButton(s);
        bbTipoCob->SetName(QStringLiteral("bbTipoCob"));
        bbTipoCob->SetCaption(QStringLiteral("..."));
        EditTipoCobDes = new TEdit(s);
        EditTipoCobDes->SetName(QStringLiteral("EditTipoCobDes"));
        EditTipoCobDes->SetReadOnly(true);
        EditTipoCobDes->SetTabStop(false);
        EditTipoCobDes->SetColor(clInfoBk);
        Linha(s, rotuloTipo, EditTipoCob, bbTipoCob, EditTipoCobDes);
        auto *rotuloSeq = new TLabel(QStringLiteral("Sequência"), s);
        EditSeqTC = new TEdit(s);
        EditSeqTC->SetName(QStringLiteral("EditSeqTC"));
        EditSeqTC->setMaximumWidth(60);
        Linha(s, rotuloSeq, EditSeqTC);
        GridTC = new TDBGrid(s);
        GridTC->SetName(QStringLiteral("GridTC"));
        GridTC->SetDataSource(dm_->DsConfCliPadraoTC);
        // Rows are not typed into the grid; they go through the boxes above, which PainelTC ties
        // to it in CriaPaineis.
        GridTC->SetReadOnly(true);
        for (const char *c : {"ccptctccod", "tcdes", "ccptcseq"})
            GridTC->Columns().Add()->SetFieldName(QLatin1String(c));
        GridTC->setMinimumHeight(140);
        Linha(s, GridTC);
        GridTC->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Collected so that ControlesSoAlterando can enable these with the rest. The description
        // box is left out, as it is read-only in any state.
        entradasTC_ = {EditTipoCob, bbTipoCob, EditSeqTC};
        semEnter_ << EditSeqTC;
    } else if (nome == QLatin1String("btTestar")) {
        btTestar = new TButton(s);
        btTestar->SetName(QStringLiteral("btTestar"));
        btTestar->SetCaption(QStringLiteral("Testar"));
        Linha(s, btTestar);
    } else if (nome == QLatin1String("MensagensRegua")) {
        auto caixa = [s](const QString &nome, int largura) {
            auto *ed = new TEdit(s);
            ed->SetName(nome);
            if (largura > 0)
                ed->setMaximumWidth(largura);
            return ed;
        };
        EditDias = caixa(QStringLiteral("EditDias"), 60);
        EditMensagem = caixa(QStringLiteral("EditMensagem"), 0);
        EditSMS = caixa(QStringLiteral("EditSMS"), 0);
        EditSMS->SetMaxLength(140);
        Linha(s, new TLabel(QStringLiteral("Dias"), s), EditDias);
        Linha(s, new TLabel(QStringLiteral("Mensagem"), s), EditMensagem);
        Linha(s, new TLabel(QStringLiteral("SMS"), s), EditSMS);
        EditMensagem->setMinimumWidth(320);
        EditSMS->setMinimumWidth(320);
        GridRegua = new TDBGrid(s);
        GridRegua->SetName(QStringLiteral("GridRegua"));
        GridRegua->SetDataSource(dm_->DsConfReguaCob);
        GridRegua->SetReadOnly(true);
        for (const char *c : {"confreguacob_dias", "confreguacob_mensagem", "confreguacob_sms"})
            GridRegua->Columns().Add()->SetFieldName(QLatin1String(c));
        GridRegua->setMinimumHeight(160);
        Linha(s, GridRegua);
        GridRegua->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Enter in the last of the three boxes confirms the ruler entry through ConfirmaRegua, so
        // it must not move the focus.
        semEnter_ << EditSMS;
    } else if (nome == QLatin1String("TerminaisPDV")) {
        // A box with its label; a code box gets its list button beside it.
        auto caixa = [this, s](const QString &rotulo, const QString &nome, int largura,
                               TSpeedButton **botao = nullptr) {
            auto *ed = new TEdit(s);
            ed->SetName(nome);
            if (largura > 0)
                ed->setMaximumWidth(largura);
            // Each box and button is recorded as it is made, so a new terminal field added through
            // this helper is enabled and disabled with the others without further code.
            entradasPDV_ << ed;
            if (botao) {
                *botao = new TSpeedButton(s);
                (*botao)->SetName(QStringLiteral("bb") + nome.mid(4));
                (*botao)->SetCaption(QStringLiteral("..."));
                entradasPDV_ << *botao;
            }
            // The button's name was cut from the box's: "EditPdvCx" without its first 4 letters
            // gives "bbPdvCx". A name that does not begin with a four-letter prefix would give a
            // wrong one.
            Linha(s, new TLabel(rotulo, s), ed, botao ? *botao : nullptr);
            return ed;
        };
        EditPdvNum = caixa(QStringLiteral("Numero"), QStringLiteral("EditPdvNum"), 60);
        EditPdvNum->SetMaxLength(4);
        EditPdvDes = caixa(QStringLiteral("Descrição"), QStringLiteral("EditPdvDes"), 0);
        EditPdvDes->SetMaxLength(60);
        EditPdvCx = caixa(QStringLiteral("Caixa"), QStringLiteral("EditPdvCx"), 80, &bbPdvCx);
        EditPdvCli =
            caixa(QStringLiteral("Cli.Padrão"), QStringLiteral("EditPdvCli"), 80, &bbPdvCli);
        EditPdvIP = caixa(QStringLiteral("IP"), QStringLiteral("EditPdvIP"), 160);
        EditPdvDB = caixa(QStringLiteral("Database"), QStringLiteral("EditPdvDB"), 160);
        EditPdvPorta = caixa(QStringLiteral("Porta"), QStringLiteral("EditPdvPorta"), 70);
        EditPdvPorta->SetMaxLength(8);
        EditPdvUsu = caixa(QStringLiteral("DB.Usuário"), QStringLiteral("EditPdvUsu"), 160);
        EditPdvPass = caixa(QStringLiteral("DB.Password"), QStringLiteral("EditPdvPass"), 160);
        // The terminal's database password is typed masked and never listed.
        EditPdvPass->SetPasswordChar(QLatin1Char('*'));
        GridPDV = new TDBGrid(s);
        GridPDV->SetName(QStringLiteral("GridPDV"));
        GridPDV->SetDataSource(dm_->DsPDVi);
        GridPDV->SetReadOnly(true);
        for (const char *c : {"pdvnum", "pdvdes", "pdvcxcod", "pdvclipadrao", "pdvip", "pdvdb",
                              "pdvporta", "pdvusu"})
            GridPDV->Columns().Add()->SetFieldName(QLatin1String(c));
        GridPDV->setMinimumHeight(140);
        Linha(s, GridPDV);
        GridPDV->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        semEnter_ << EditPdvPass;
    }
}

// --- lookups and events --------------------------------------------------------------------

void TFormConf::CriaLookups()
{
    // Joins the three controls that CaixaCodigo named after the column to a lookup event. The
    // column has to be a CaixaCodigo row in the table, otherwise the searches find nothing to
    // join.
    auto liga = [this](const QString &coluna, TSQLLookupEvent consultas) {
        TCriadorLookup::Create(findChild<QWidget *>(QStringLiteral("DBEdit_") + coluna),
                               {findChild<QWidget *>(QStringLiteral("EditDes_") + coluna)},
                               findChild<QWidget *>(QStringLiteral("bb_") + coluna),
                               std::move(consultas));
    };
    // The inner join with cli limits both statements to partners that are clients, while the left
    // join with mun keeps in the listing a client whose municipality is missing.
    const TSQLLookupEvent clientes =
        Consultas(QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                 "where parcod = :0"),
                  QStringLiteral("select parcod as \"Código\", pardes as \"Descrição\", "
                                 "mundes as \"Município\" from par join cli on cliparcod = parcod "
                                 "left join mun on muncod = parmuncod where pardes like :0 "
                                 "order by pardes"));
    liga(QStringLiteral("conf_cli_pvvarejo"), clientes);
    // A terminal's default client: the same client list.
    TCriadorLookup::Create(EditPdvCli, {}, bbPdvCli, clientes);
    liga(QStringLiteral("conf_rca_pvvarejo"),
         Consultas(QStringLiteral("select pardes from par join rca on rcaparcod = parcod "
                                  "where parcod = :0 and parsit = 'A'"),
                   QStringLiteral("select parcod as \"Código\", pardes as \"Nome\", "
                                  "parcnpjcpf as \"CPF\" from par join rca on rcaparcod = parcod "
                                  "where parsit = 'A' and pardes like :0 order by pardes")));
    // The three operation codes accept the same kind of operation, so they share the statements of
    // LookupOperacao.
    for (const char *c : {"conf_opnf_pvvarejo", "conf_pdvopnfnf", "conf_pdvopnfdoc"})
        liga(QLatin1String(c), LookupOperacao());
    const TSQLLookupEvent tipoCobranca =
        Consultas(SqlTipoCobranca,
                  QStringLiteral("select tccod as \"Código\", tcdes as \"Descrição\" from tc "
                                 "where tccom = 'S' and tcdes like :0 order by tcdes"));
    liga(QStringLiteral("conf_tc_pvvarejo"), tipoCobranca);
    // Unlike the others, this lookup is kept in a member, because CriaPaineis has to hand it to
    // the entry panel over GridTC.
    lookupTC_ = TCriadorLookup::Create(EditTipoCob, {EditTipoCobDes}, bbTipoCob, tipoCobranca);
    // Only a class that has at least one row in lpclp is accepted. The listing reaches the same
    // set through a join, which repeats a class for each such row, hence the distinct.
    liga(QStringLiteral("conflpclpecf"),
         Consultas(QStringLiteral("select clpdes from clp where clpcod = :0 and exists "
                                  "(select 1 from lpclp where lpclpclpcod = clpcod)"),
                   QStringLiteral("select distinct clpcod as \"Código\", clpdes as \"Descrição\" "
                                  "from clp join lpclp on lpclpclpcod = clpcod "
                                  "where clpdes like :0 order by 2")));
    // The credit account is chosen among accounts of type 'E' and the debit account among those of
    // type 'S'. PreencheDescricoes repeats these two types in its SQL, so a change here has to be
    // made there as well.
    liga(QStringLiteral("confcontacredtransfcx"), LookupConta(QStringLiteral("E")));
    liga(QStringLiteral("confcontadebtransfcx"), LookupConta(QStringLiteral("S")));
    liga(QStringLiteral("conf_pv_usu_gerente"),
         Consultas(QStringLiteral("select pardes from usu join par on parcod = usufunparcod "
                                  "where usufunparcod = :0"),
                   QStringLiteral("select usufunparcod as \"Código\", pardes as \"Nome\" from usu "
                                  "join par on parcod = usufunparcod where pardes like :0 "
                                  "order by pardes")));
    // One generic lookup object serves several boxes: the cash register's callback is used for two
    // settings and for the terminals, and those of the payment plans and price lists for two boxes
    // each.
    TCriadorSQL *caixas = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                              QStringLiteral("cxdes as descricao"), this);
    liga(QStringLiteral("conf_cx_pvvarejo"), caixas->Callback());
    liga(QStringLiteral("confcxefetautomatica"), caixas->Callback());
    // A terminal's cash register: the same generic lookup.
    TCriadorLookup::Create(EditPdvCx, {}, bbPdvCx, caixas->Callback());
    TCriadorSQL *planos = TCriadorSQL::Create(QStringLiteral("plpg"), QStringLiteral("plpgcod"),
                                              QStringLiteral("plpgdes as descricao"), this);
    liga(QStringLiteral("conf_pp_pvvarejo"), planos->Callback());
    liga(QStringLiteral("ccpplpgcod"), planos->Callback());
    TCriadorSQL *livros = TCriadorSQL::Create(QStringLiteral("lp"), QStringLiteral("lpcod"),
                                              QStringLiteral("lpdes as descricao"), this);
    liga(QStringLiteral("conflpecf"), livros->Callback());
    liga(QStringLiteral("ccplplpcod"), livros->Callback());

    // The blocking note is stored apart from the dataset, with its own statements: in the update
    // :0 is the text and :1 the key, in the select :0 is the key. The address of the ccpcod field
    // is passed, so the field must exist for as long as memoBloq_ is used.
    memoBloq_ = std::make_unique<TMemoCRUD>(
        MemoBloqObs, QStringLiteral("update confclipadrao set ccpbloqobs = :0 where ccpcod = :1"),
        QStringLiteral("select ccpbloqobs from confclipadrao where ccpcod = :0"),
        &dm_->QConfCliPadrao->FieldByName(QStringLiteral("ccpcod")));

    // Amounts are set to take decimals, and the day counts below whole numbers. The boxes are
    // found by column name, so these columns have to stay in the table as boxes.
    for (const char *c : {"ccpvllim", "ccpvlminped", "ccpvlminbol", "ccpdespbol"})
        TCompCtrl::Cria(findChild<QWidget *>(QStringLiteral("DBEdit_") + QLatin1String(c)))
            ->AceitarDecimal();
    for (const char *c : {"ccpdiasvenclim", "ccppzmax", "confbloqclisemvenda"})
        TCompCtrl::Cria(findChild<QWidget *>(QStringLiteral("DBEdit_") + QLatin1String(c)))
            ->AceitarNumeros();
}

void TFormConf::LigaEventos()
{
    tbAlterar->OnClick = [this](QObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    btTestar->OnClick = [this](QObject *s) { btTestarClick(s); };
    bbDirInst->OnClick = [this](QObject *s) { bbDirInstClick(s); };
    bbLogo->OnClick = [this](QObject *s) { bbLogoClick(s); };

    // The data module reports through this callback, which captures the form; the destructor has
    // to clear it when the module is not the form's own.
    dm_->AoAtualizarRegistro = [this] { AtualizaControlesRegistro(); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela) { AtualizaEstadoControles(); };

    // "Agrupa Lançamento na Baixa de Doc." and "Permite Agrupar com Cobranças Distintas".
    auto *baixa = findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_conf_agrup_doc_baixa"));
    auto *distintas =
        findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_conf_permite_agrup_cob_dist"));
    // Writes a field only while the row is being edited and only if its value differs. Clicks
    // reported in other states change nothing, and a row is not marked as modified by a value it
    // already had.
    auto marca = [this](const char *coluna, const char *valor) {
        TDataSet *ds = dm_->QueryConf;
        if ((ds->State() == dsEdit || ds->State() == dsInsert) &&
            Campo(QLatin1String(coluna)).AsString() != QLatin1String(valor))
            Campo(QLatin1String(coluna)).SetAsString(QLatin1String(valor));
    };
    // The two settings depend on each other: distinct collections may be grouped only when
    // grouping is on. Clearing this box writes "N" to the other, and ticking the other writes "S"
    // here. Neither write triggers the opposite rule, so the handlers do not call each other in a
    // loop.
    baixa->OnClick = [baixa, marca](QObject *) {
        if (!baixa->Checked())
            marca("conf_permite_agrup_cob_dist", "N");
    };
    distintas->OnClick = [distintas, marca](QObject *) {
        if (distintas->Checked())
            marca("conf_agrup_doc_baixa", "S");
    };
    auto *mapaPedido = findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_confmappv"));
    mapaPedido->OnClick = [this, mapaPedido](QObject *) {
        // The layout box has a meaning only while confmappv is ticked. AtualizaControlesRegistro
        // applies the same rule when a row is loaded, so both places have to agree.
        LabelMapPVLay->SetVisible(mapaPedido->Checked());
        DBEditMapPVLay->SetVisible(mapaPedido->Checked());
    };

    GridEsi->OnKeyPress = [this](QObject *, QChar &key) { AvancaColunaGrid(GridEsi, key); };

    EditDias->OnExit = [this](QObject *s) { EditDiasExit(s); };
    EditSMS->OnKeyPress = [this](QObject *, QChar &key) {
        if (key.unicode() == VK_RETURN) {
            // The key is cleared before the entry is confirmed, so the Enter is used up here and
            // is not handled again by the box.
            key = QChar();
            ConfirmaRegua();
        }
    };
    GridRegua->OnDblClick = [this](QObject *s) { GridReguaDblClick(s); };
}

TField &TFormConf::Campo(const QString &coluna) const
{
    return dm_->QueryConf->FieldByName(coluna);
}

// Posts a row being edited, or gives up a new one nothing was typed into.
void TFormConf::ConfirmaEdicao(TQuery *query)
{
    // The untouched insert has to be tested first; in the branch below it would be posted as a
    // blank row. A row in browse state is left alone by both branches.
    if (query->State() == dsInsert && !query->Modified())
        query->Cancel();
    else if (query->State() == dsEdit || query->State() == dsInsert)
        query->Post();
}

// --- showing and closing -------------------------------------------------------------------

void TFormConf::FormShow(QObject *sender)
{
    TFormCRUD::FormShow(sender);
    IniciaFormulario(this);
    // The screen opens on the first tab, whatever page was left in front before.
    PageControl1->SetActivePageIndex(0);
    AtualizaEstadoControles();
}

void TFormConf::FormClose(QObject *sender, TCloseAction &action)
{
    TFormCRUD::FormClose(sender, action);
    dm_->QImpressora->Close();
}

void TFormConf::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(dm_->DsConf, key, 63, PageControl1, this);
}

// Enter moves to the next control, except where it confirms an entry or belongs to the text.
void TFormConf::FormKeyPress(QObject *, QChar &key)
{
    if (key.unicode() != VK_RETURN)
        return;
    QWidget *ativo = ActiveControl();
    // Memos need Enter for line breaks and grids handle it themselves, as GridEsi does to move
    // between columns. Boxes in semEnter_ confirm an entry with it, so the key is left untouched
    // for them.
    if (!ativo || semEnter_.contains(ativo) || dynamic_cast<TCustomMemo *>(ativo) ||
        dynamic_cast<TDBGrid *>(ativo))
        return;
    SelectNext(ativo, true, true);
    // Clearing the key after the move stops the same Enter from being processed by a control as
    // well.
    key = QChar();
}

// --- refreshing from the row ---------------------------------------------------------------

void TFormConf::AtualizaControlesRegistro()
{
    TQuery *q = dm_->QueryConf;
    const bool comEmpresa =
        q->Active() && !q->IsEmpty() && !Campo(QStringLiteral("confempparcod")).IsNull();
    // These two copies are the texts as they stand in the database. Gravar compares the memos with
    // them and writes only what changed, so they have to be renewed on each load; without a
    // company they are empty, as are the memos.
    textoNF_.clear();
    textoRomaneio_.clear();
    if (comEmpresa) {
        const Variant empresa = Campo(QStringLiteral("confempparcod")).Value();
        textoNF_ =
            RetornaValorSQL(QStringLiteral("select confmensnf from conf where confempparcod = :0"),
                            empresa)
                .AsString();
        textoRomaneio_ = RetornaValorSQL(QStringLiteral("select conf_obs_romaneio from conf "
                                                        "where confempparcod = :0"),
                                         empresa)
                             .AsString();
    }
    MemoObsNF->SetText(textoNF_);
    MemoObsRomaneio->SetText(textoRomaneio_);

    const int ordem = comEmpresa ? Campo(QStringLiteral("conf_ordem_map")).AsInteger() : 0;
    // The field counts from 1 and the list from 0: a stored 1 selects the first item and 2 the
    // second. A 0, or a number past the end of the list, selects nothing (-1). Gravar does the
    // reverse by adding 1.
    ComboOrdemMap->SetItemIndex(ordem >= 1 && ordem <= ComboOrdemMap->Items().Count() ? ordem - 1
                                                                                      : -1);
    PreencheDescricoes();
    // Without a company an empty text is passed, which sets all three lists to 00 instead of
    // leaving the previous row's time.
    MostraHorario(comEmpresa ? Campo(QStringLiteral("confhorarioinireceberfv")).AsString()
                             : QString(),
                  ComboHoraIni, ComboMinIni, ComboSegIni);
    MostraHorario(comEmpresa ? Campo(QStringLiteral("confhorariofimreceberfv")).AsString()
                             : QString(),
                  ComboHoraFim, ComboMinFim, ComboSegFim);
    memoBloq_->Carregar();
    const bool mapaPedido =
        comEmpresa && Campo(QStringLiteral("confmappv")).AsString() == QLatin1String("S");
    LabelMapPVLay->SetVisible(mapaPedido);
    DBEditMapPVLay->SetVisible(mapaPedido);
}

// Fills all the code descriptions with a single query rather than one per box. It also shows codes
// that the lookups would no longer accept: a cancelled operation still gets its description, while
// an account that is inactive or of the wrong type comes out blank.
void TFormConf::PreencheDescricoes()
{
    // A closed or empty dataset and an empty value all become a null parameter. In SQL a
    // comparison with null matches no row, so that subselect gives null and its description is
    // cleared.
    auto valor = [](TQuery *q, const char *coluna) {
        if (!q->Active() || q->IsEmpty())
            return Variant::Null();
        const Variant v = q->FieldByName(QLatin1String(coluna)).Value();
        return v.IsEmpty() ? Variant::Null() : v;
    };
    TQuery *c = dm_->QueryConf;
    // The position in this list is the parameter number, the position of the subselect and the
    // index in colunas below. Parameter 9, for example, is ccpplpgcod, its subselect reads plpgdes
    // and the result goes to EditDes_ccpplpgcod. A new code has to be added at the same place in
    // all three.
    const Variant parametros = VarArrayOf(
        {valor(c, "conf_cli_pvvarejo"), valor(c, "conf_rca_pvvarejo"),
         valor(c, "conf_opnf_pvvarejo"), valor(c, "conf_tc_pvvarejo"), valor(c, "conf_cx_pvvarejo"),
         valor(c, "conf_pp_pvvarejo"), valor(c, "conf_pv_usu_gerente"), valor(c, "conflpecf"),
         valor(c, "conflpclpecf"), valor(dm_->QConfCliPadrao, "ccpplpgcod"),
         valor(dm_->QConfCliPadraoLP, "ccplplpcod"), valor(dm_->QueryPDV, "conf_pdvopnfnf"),
         valor(dm_->QueryPDV, "conf_pdvopnfdoc"), valor(c, "confcxefetautomatica"),
         valor(c, "confcontacredtransfcx"), valor(c, "confcontadebtransfcx")});
    const QString sql = QStringLiteral(
        "select (select pardes from par where parcod = :0), "
        "(select pardes from par where parcod = :1), "
        "(select opnfdes from opnf where opnfcod = :2), "
        "(select tcdes from tc where tccod = :3), "
        "(select cxdes from cx where cxcod = :4), "
        "(select plpgdes from plpg where plpgcod = :5), "
        "(select pardes from usu join par on parcod = usufunparcod where usufunparcod = :6), "
        "(select lpdes from lp where lpcod = :7), "
        "(select clpdes from clp where clpcod = :8), "
        "(select plpgdes from plpg where plpgcod = :9), "
        "(select lpdes from lp where lpcod = :10), "
        "(select opnfdes from opnf where opnfcod = :11), "
        "(select opnfdes from opnf where opnfcod = :12), "
        "(select cxdes from cx where cxcod = :13), "
        "(select conta_descricao from conta where conta_id = :14 and conta_tipo = 'E' "
        "and coalesce(conta_status, '') <> 'I'), "
        "(select conta_descricao from conta where conta_id = :15 and conta_tipo = 'S' "
        "and coalesce(conta_status, '') <> 'I')");
    const QStringList colunas = {QStringLiteral("conf_cli_pvvarejo"),
                                 QStringLiteral("conf_rca_pvvarejo"),
                                 QStringLiteral("conf_opnf_pvvarejo"),
                                 QStringLiteral("conf_tc_pvvarejo"),
                                 QStringLiteral("conf_cx_pvvarejo"),
                                 QStringLiteral("conf_pp_pvvarejo"),
                                 QStringLiteral("conf_pv_usu_gerente"),
                                 QStringLiteral("conflpecf"),
                                 QStringLiteral("conflpclpecf"),
                                 QStringLiteral("ccpplpgcod"),
                                 QStringLiteral("ccplplpcod"),
                                 QStringLiteral("conf_pdvopnfnf"),
                                 QStringLiteral("conf_pdvopnfdoc"),
                                 QStringLiteral("confcxefetautomatica"),
                                 QStringLiteral("confcontacredtransfcx"),
                                 QStringLiteral("confcontadebtransfcx")};
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, parametros);
    // The loop runs over the column names, so the query must return at least as many fields. The
    // outer select has no from clause and gives one row even when none of the codes is found.
    for (int i = 0; i < colunas.size(); ++i)
        DefineTextoControle(findChild<QWidget *>(QStringLiteral("EditDes_") + colunas[i]),
                            q->IsEmpty() ? QString() : q->Fields(i).AsString());
}

// Gathers the controls that work only on an existing row: the list buttons, the entry boxes over
// the grids, the time lists and the ruler boxes. Controls added to one of the three member lists
// are included automatically.
QList<QWidget *> TFormConf::ControlesSoAlterando() const
{
    QList<QWidget *> lista = botoesLista_ + entradasTC_ + entradasPDV_;
    lista << ComboHoraIni << ComboMinIni << ComboSegIni << ComboHoraFim << ComboMinFim
          << ComboSegFim << EditDias << EditMensagem << EditSMS;
    return lista;
}

void TFormConf::AtualizaEstadoControles()
{
    const TDataSetState estado = dm_->QueryConf->State();
    // Two degrees are kept apart. The memos, the directory buttons and the editable grids open in
    // edit and in insert, while the controls of ControlesSoAlterando open in edit alone, so they
    // stay closed on a row not yet saved.
    const bool editando = estado == dsEdit || estado == dsInsert;
    const bool alterando = estado == dsEdit;
    AtualizaBotoesToolbarPermissoes(dm_->DsConf, this, false, false, DireitoAlterarTela());
    // The toolbar refresh above sets the buttons by state and permission, so the two are switched
    // off again after it; in the other order the refresh could turn them back on.
    tbNovo->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    bbDirInst->SetEnabled(editando);
    bbLogo->SetEnabled(editando);
    ComboOrdemMap->SetEnabled(editando);
    MemoObsNF->SetReadOnly(!editando);
    MemoObsRomaneio->SetReadOnly(!editando);
    MemoBloqObs->SetReadOnly(!editando);
    for (TDBGrid *grade : {GridImpressora, GridEsi}) {
        grade->SetReadOnly(!editando);
        grade->SetColor(editando ? clWindow : clInfoBk);
    }
    // The list holds plain widgets, and the cast picks those that have the SetEnabled of TControl;
    // anything else is passed over.
    for (QWidget *w : ControlesSoAlterando())
        if (auto *controle = dynamic_cast<TControl *>(w))
            controle->SetEnabled(alterando);
}

// --- toolbar -------------------------------------------------------------------------------

void TFormConf::tbAlterarClick(QObject *)
{
    try {
        // EAbort is the silent exception: it ends the operation without a message. Other failures
        // are shown to the user.
        Controle()->Alterar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormConf::tbGravarClick(QObject *)
{
    Gravar();
}

// Saves in two stages and returns true only when both succeed. First the configuration row is
// posted to its local cache, where validation can still refuse it; then the cached changes and the
// free texts go to the database within one transaction. A failure leaves the caches uncommitted,
// so the changes are still pending.
bool TFormConf::Gravar()
{
    TQuery *conf = dm_->QueryConf;
    try {
        if (conf->State() == dsEdit || conf->State() == dsInsert) {
            // The unbound lists are copied into the row before Post, or their values would be
            // lost. No selection is index -1 and is stored as 0, which reads back as no selection.
            Campo(QStringLiteral("conf_ordem_map")).SetAsInteger(ComboOrdemMap->ItemIndex() + 1);
            Campo(QStringLiteral("confhorarioinireceberfv"))
                .SetAsString(TextoHorario(ComboHoraIni, ComboMinIni, ComboSegIni));
            Campo(QStringLiteral("confhorariofimreceberfv"))
                .SetAsString(TextoHorario(ComboHoraFim, ComboMinFim, ComboSegFim));
            conf->Post();
        }
    } catch (const TExcecaoDataSet &e) {
        // This type is caught before the general one because it carries the field at fault; the
        // page control goes along with it, and MarcaPagina has stored each field's page index in
        // its tag.
        MostraExcecaoDataSet(e, PageControl1);
        return false;
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return false;
    }

    // The key and both texts are read before the transaction starts, so the values written are the
    // same ones that become the new comparison texts at the end.
    const Variant empresa = Campo(QStringLiteral("confempparcod")).Value();
    const QString textoNF = MemoObsNF->Text();
    const QString textoRomaneio = MemoObsRomaneio->Text();
    QList<TQuery *> aplicados;
    TEscopoTransacao transacao(this);
    try {
        // Posting may have been done by an earlier attempt that failed later, so the test is for
        // pending changes and not for the edit state. The row is applied before the two updates
        // below, which need it to exist in the table to find it by company.
        if (conf->UpdatesPending())
            conf->ApplyUpdates();
        aplicados << conf;
        if (textoNF != textoNF_)
            ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = :1"),
                       VarArrayOf({Variant(textoNF), empresa}));
        if (textoRomaneio != textoRomaneio_)
            ExecutaSQL(
                QStringLiteral("update conf set conf_obs_romaneio = :0 where confempparcod = :1"),
                VarArrayOf({Variant(textoRomaneio), empresa}));
        // The details follow the main row in the order the data module gives. Only those that were
        // really applied are added to aplicados, since the others have nothing to commit.
        for (TQuery *detalhe : dm_->DetalhesGravacao()) {
            if (detalhe->Active() && detalhe->UpdatesPending()) {
                detalhe->ApplyUpdates();
                aplicados << detalhe;
            }
        }
        // The blocking note is written before the confirmation, so a failure here also stops the
        // save and cancels the transaction.
        memoBloq_->Gravar();
        transacao.Confirmar();
    } catch (const EAbort &) {
        transacao.Cancelar();
        return false;
    } catch (const Exception &e) {
        transacao.Cancelar();
        MostraTextoExcecao(e);
        return false;
    }
    // The caches are cleared only now. Clearing them before Confirmar would lose the changes if
    // the confirmation failed, and the user could not save again.
    for (TQuery *q : aplicados)
        q->CommitUpdates();
    // The saved texts become the new basis of comparison; without this the next save would write
    // both again although nothing had changed.
    textoNF_ = textoNF;
    textoRomaneio_ = textoRomaneio;
    AtualizaEstadoControles();
    return true;
}

// --- buttons -------------------------------------------------------------------------------

void TFormConf::bbDirInstClick(QObject *)
{
    SelecionaDiretorio(findChild<QWidget *>(QStringLiteral("DBEdit_confdirinst")));
}

void TFormConf::bbLogoClick(QObject *)
{
    TOpenDialog dialogo;
    dialogo.Title = QStringLiteral("Selecione o Logo");
    dialogo.DefaultExt = QStringLiteral("*.jpg");
    dialogo.Filter = QStringLiteral("JPG (*.jpg)|*.jpg|Todos os arquivos (*.*)|*.*");
    dialogo.InitialDir = ProgramFolder();
    // Giving up the dialog leaves the field as it was. The write needs the row in edit or insert,
    // which is why AtualizaEstadoControles enables the button only then.
    if (dialogo.Execute())
        Campo(QStringLiteral("confdirlogoinicial")).SetAsString(dialogo.FileName);
}

// A test e-mail with the ruler's settings, to the ruler's own address; the body is the
// company's first ruler message. A failure goes to the application's handler.
void TFormConf::btTestarClick(QObject *sender)
{
    try {
        // The values come from the row in memory, so settings typed but not yet saved are already
        // used in the test. The message body is different: it is read from the table by SQL and
        // shows what was last saved.
        auto texto = [this](const char *coluna) {
            return Campo(QLatin1String(coluna)).AsString().trimmed();
        };
        TSmtpClient smtp;
        smtp.SetConnectTimeout(10000);
        smtp.SetTimeout(30000);
        smtp.SetHost(texto("conf_regua_host"));
        int porta = 0;
        // An empty or non-numeric port raises here, before anything is sent, and the handler at
        // the end reports it with the text that was typed.
        if (!TryStrToInt(texto("conf_regua_porta"), porta))
            throw Exception(QStringLiteral("Porta do servidor de e-mail inválida: ") +
                            texto("conf_regua_porta"));
        smtp.SetPort(porta);
        const QString usuario = texto("conf_regua_email");
        smtp.SetUser(usuario);
        smtp.SetPassword(Campo(QStringLiteral("conf_regua_email_senha")).AsString());
        // With both options on "S" the SSL one wins, because the second is tested only when the
        // first is off. With neither, the client keeps its default security.
        if (texto("conf_regua_ssl") == QLatin1String("S"))
            smtp.SetSecurity(TSmtpSecurity::SslTls);
        else if (texto("conf_regua_tsl") == QLatin1String("S"))
            smtp.SetSecurity(TSmtpSecurity::StartTls);

        TEmailMessage mensagem;
        const QString de = texto("conf_regua_from");
        const QString nome = texto("conf_regua_assunto");
        // The display name is optional. With the name Loja the sender becomes "Loja" followed by
        // the address in angle brackets; without a name the bare address is used, which avoids an
        // empty pair of quotes.
        mensagem.From = nome.isEmpty() ? de
                                       : QLatin1Char('"') + nome + QStringLiteral("\" <") + de +
                                             QLatin1Char('>');
        mensagem.To = {QLatin1Char('"') + usuario + QStringLiteral("\" <") + usuario +
                       QLatin1Char('>')};
        mensagem.ReadReceiptTo = de;
        mensagem.Body = RetornaValorSQL(QStringLiteral("select confreguacob_mensagem from "
                                                       "confreguacob where "
                                                       "confreguacob_empparcod = :0 limit 1"),
                                        Campo(QStringLiteral("confempparcod")).Value())
                            .AsString();
        smtp.Send(mensagem);
        MostraMensagem(QStringLiteral("E-mail de teste enviado para ") + usuario +
                           QStringLiteral("."),
                       MENS_INFORMACAO);
    } catch (...) {
        Application().HandleException(sender);
    }
}

// --- collection ruler ----------------------------------------------------------------------

void TFormConf::EditDiasExit(QObject *)
{
    TQuery *regua = dm_->QueryConfReguaCob;
    int dias = 0;
    // Leaving the box empty, with a text that is not a number, or with the dataset closed is not
    // an error: the user may just be passing through, so nothing is asked.
    if (EditDias->Text().trimmed().isEmpty() || !regua->Active() ||
        !TryStrToInt(EditDias->Text().trimmed(), dias))
        return;
    // An incomplete row is discarded before the current one is posted, so that it does not go
    // through Post; the search that follows then starts from a dataset that is not being edited.
    dm_->DescartaReguaIncompleta();
    ConfirmaEdicao(regua);
    if (!regua->Locate(QStringLiteral("confreguacob_dias"), Variant(dias)))
        return;
    const QString acao = PerguntaRegistroExistente();
    // Choosing to alter only copies the row's texts into the boxes; the row itself changes when
    // ConfirmaRegua runs. Any answer other than alter or delete leaves both the row and the boxes
    // as they are.
    if (acao == QLatin1String("mrAlterar")) {
        EditMensagem->SetText(
            regua->FieldByName(QStringLiteral("confreguacob_mensagem")).AsString());
        EditSMS->SetText(regua->FieldByName(QStringLiteral("confreguacob_sms")).AsString());
    } else if (acao == QLatin1String("mrExcluir")) {
        // The deletion is made in the dataset and reaches the database with the other details when
        // Gravar applies their updates.
        regua->Delete();
        EditDias->Clear();
        EditMensagem->Clear();
        EditSMS->Clear();
    }
}

void TFormConf::ConfirmaRegua()
{
    TQuery *regua = dm_->QueryConfReguaCob;
    try {
        // StrToInt raises when no number is left to convert, and the handler below shows the error
        // before any row has been touched.
        const int dias = StrToInt(ExtraiDigitos(EditDias->Text()));
        dm_->DescartaReguaIncompleta();
        ConfirmaEdicao(regua);
        // The number of days acts as the key: an entry for days already present changes that row,
        // so confirming 10 twice leaves one row with the second texts.
        if (regua->Locate(QStringLiteral("confreguacob_dias"), Variant(dias)))
            regua->Edit();
        else
            regua->Append();
        regua->FieldByName(QStringLiteral("confreguacob_dias")).SetAsInteger(dias);
        regua->FieldByName(QStringLiteral("confreguacob_mensagem"))
            .SetAsString(EditMensagem->Text());
        regua->FieldByName(QStringLiteral("confreguacob_sms")).SetAsString(EditSMS->Text());
        regua->Post();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // A row that could not be posted is given up, but the boxes keep their texts, so the user
        // can correct them and press Enter again.
        if (regua->State() == dsEdit || regua->State() == dsInsert)
            regua->Cancel();
        MostraTextoExcecao(e);
        return;
    }
    EditDias->Clear();
    EditMensagem->Clear();
    EditSMS->Clear();
    // The focus goes back to the first box so that several messages can be typed in a row. The
    // test is needed because focusing a disabled or hidden control is an error.
    if (EditDias->isEnabled() && EditDias->isVisible())
        EditDias->SetFocus();
}

void TFormConf::GridReguaDblClick(QObject *)
{
    // The boxes and the column names are paired by position, so the two lists must keep the same
    // order.
    CarregaRegistroGridEditsAvanca(dm_->DsConfReguaCob, {EditDias, EditMensagem, EditSMS}, true,
                                   {QStringLiteral("confreguacob_dias"),
                                    QStringLiteral("confreguacob_mensagem"),
                                    QStringLiteral("confreguacob_sms")});
}

// --- entry panels over the grids -----------------------------------------------------------

// The default client's collection types and the point-of-sale terminals are edited through
// entry panels over their grids: the key typed in the first box finds the row (leaving it asks
// what to do with a row already there), Enter in the last box writes the boxes into that row
// or a new one, a double click on the grid brings a row's key back.
void TFormConf::CriaPaineis()
{
    TQuery *tipos = dm_->QConfCliPadraoTC;
    // The explicit reference return is needed, as a lambda would otherwise return the field by
    // value. The panel is given the dataset's own field object.
    auto tipo = [tipos](const char *coluna) -> TField & {
        return tipos->FieldByName(QLatin1String(coluna));
    };
    PainelTC = TPainelGRID::Create(GridTC);
    // The panel receives the lookup already attached to EditTipoCob, so the code box and the panel
    // work with the same one.
    PainelTC->DefinirLookup(lookupTC_);
    // In both panels the last argument is 0 for the first box, which holds the key, 2 for the last
    // one, where Enter confirms, and 1 for those in between. A box added at the end has to take
    // over the 2 from its predecessor.
    PainelTC->AdicionarCampo(tipo("ccptctccod"), EditTipoCob, false, 0);
    PainelTC->AdicionarCampo(tipo("tcdes"), EditTipoCobDes, false, 1);
    PainelTC->AdicionarCampo(tipo("ccptcseq"), EditSeqTC, false, 2);
    // The check runs before the row is written, so an exception raised in it keeps an unknown type
    // out of the dataset.
    PainelTC->AntesConfirmar = [this] { PainelTCAntesConfirmar(); };

    TQuery *terminais = dm_->QueryPDVi;
    auto terminal = [terminais](const char *coluna) -> TField & {
        return terminais->FieldByName(QLatin1String(coluna));
    };
    PainelPDV = TPainelGRID::Create(GridPDV);
    PainelPDV->AdicionarCampo(terminal("pdvnum"), EditPdvNum, false, 0);
    PainelPDV->AdicionarCampo(terminal("pdvdes"), EditPdvDes, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvcxcod"), EditPdvCx, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvclipadrao"), EditPdvCli, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvip"), EditPdvIP, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvdb"), EditPdvDB, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvporta"), EditPdvPorta, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvusu"), EditPdvUsu, false, 1);
    // The password goes only through its masked box; the grid has no column for it.
    PainelPDV->AdicionarCampo(terminal("pdvpass"), EditPdvPass, false, 2);
}

// A code left unresolved (its listing given up) would be saved against no collection type and
// make the whole save fail: it is refused here, and the description written with the row is
// the one of the type.
void TFormConf::PainelTCAntesConfirmar()
{
    const QString codigo = EditTipoCob->Text().trimmed();
    int numero = 0;
    std::unique_ptr<TQuery> tipo;
    // The query is made only for a number, so tipo stays null for an empty or non-numeric code and
    // that case is refused together with a code that finds no row. A type that exists but is not
    // usable in sales is refused too, since SqlTipoCobranca filters on tccom = 'S'.
    if (TryStrToInt(codigo, numero))
        tipo = AbreConsultaSQL(SqlTipoCobranca, Variant(numero));
    if (!tipo || tipo->IsEmpty())
        throw TExcecaoDataSet(QStringLiteral("Tipo de cobrança não encontrado: ") + codigo, false,
                              &dm_->QConfCliPadraoTC->FieldByName(QStringLiteral("ccptctccod")));
    // The description box is a field of the panel as well, so what is set here is what goes into
    // the row's tcdes and appears in the grid.
    EditTipoCobDes->SetText(tipo->Fields(0).AsString());
}

void RegistrarTelaConf()
{
    RegistraTela(QStringLiteral("formconf"), FormConf);
}
