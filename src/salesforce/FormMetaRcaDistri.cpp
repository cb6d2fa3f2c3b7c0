/*
 * Shows the goals of one representative for one month, one row per business line, lets them be
 * edited in a grid and saves them together. The filters feed the parameters of QMetas when
 * "Selecionar" is clicked, "Alterar" unlocks the grid, and "Gravar" collects the rows through
 * Linhas and hands them to GravaMetasRcaDistri inside a transaction. Edits stay in the cached
 * updates of QMetas until then. The enabled state of tbGravar doubles as the editing flag, so
 * ModoEdicao and GradeEditavel are called in pairs. Changing a filter closes QMetas, so the rows
 * shown belong to the filters shown.
 */
#include "salesforce/FormMetaRcaDistri.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/Feriados.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so it can be tested to learn
// whether the screen still exists.
QPointer<TFormMetaRcaDistri> FormMetaRcaDistri;

namespace {

// Grid columns: code, name, then the six values (the prize types at 3 and 6).
constexpr int ColunaFatValor = 2;
// These are positions in the column list given to GradeColunas in MontaTela. Reordering that list
// without changing them would open the prize list on the wrong column and make the wrong cells
// uneditable.
constexpr int ColunaFatTipo = 3;
constexpr int ColunaMixTipo = 6;

const char *const CamposValores[] = {"mrd_fat_valor", "fat_tipo_premio_des", "mrd_fat_premio",
                                     "mrd_mix_valor", "mix_tipo_premio_des", "mrd_mix_premio"};

// The prize type's list: the text shown, then the letter stored.
const QString SQLTiposPremio = QStringLiteral(
    "select descricao, codigo from (values ('Percentual', 'P'), ('Valor', 'V')) as t(descricao, "
    "codigo) where descricao like :0 order by descricao");

// One way of listing business lines: the code column, the description column and the from clause
// that supplies both. The texts are pasted straight into the statement, so they have to be
// constant SQL fragments, never user input.
struct TOrigemNegocio
{
    const char *codigo, *descricao, *origem;
};

// The business lines by conf_tipo_meta: companies, product departments, distributions that
// have suppliers.
const TOrigemNegocio Origens[] = {
    {"empparcod", "pardes", "from emp join par on parcod = empparcod"},
    {"deppcod", "deppdes", "from depp"},
    {"distri_cod", "distri_des", "from distri join forn on forn_distri_cod = distri_cod"},
};

// Turns the stored letter into the text the grid shows. A null column, as on a line without a
// goal, matches neither test and gives an empty string. The cast to varchar(20) agrees with the
// size 20 declared for these two fields in MontaDados.
QString CaseTipo(const char *coluna, const char *nome)
{
    return QStringLiteral("cast(case when %1 = 'P' then 'Percentual' when %1 = 'V' then 'Valor' "
                          "else '' end as varchar(20)) as %2")
        .arg(QString::fromLatin1(coluna), QString::fromLatin1(nome));
}

} // namespace

// The conditions on representative, month, year and kind sit in the left join and not in a where
// clause. A line without a goal therefore still comes back, with its mrd_ columns null, and can be
// filled in; moved to a where clause, they would drop such lines.
QString TFormMetaRcaDistri::SQLMetas(int tipoMeta)
{
    // The kind is clamped to the three entries of the table, so the index cannot leave it: -1
    // takes entry 0 and 7 takes entry 2.
    const TOrigemNegocio &o = Origens[qBound(0, tipoMeta, 2)];
    const QString codigo = QString::fromLatin1(o.codigo);
    // The distinct matters for the distributions: joined to their suppliers, one with three
    // suppliers would otherwise appear three times, and Linhas would collect its goal three times.
    return QStringLiteral("select distinct ") + codigo + QStringLiteral(" as codigo_mestre, ") +
           QString::fromLatin1(o.descricao) +
           QStringLiteral(" as descricao_mestre, mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, "
                          "mrd_mes, mrd_ano, mrd_qtde_diasuteis, mrd_fat_valor, "
                          "mrd_fat_tipo_premio, mrd_fat_premio, mrd_mix_valor, "
                          "mrd_mix_tipo_premio, mrd_mix_premio, ") +
           CaseTipo("mrd_fat_tipo_premio", "fat_tipo_premio_des") + QStringLiteral(", ") +
           CaseTipo("mrd_mix_tipo_premio", "mix_tipo_premio_des") + QLatin1Char(' ') +
           QString::fromLatin1(o.origem) + QStringLiteral(" left join metarcadistri on ") + codigo +
           QStringLiteral(" = mrd_mestre_cod and mrd_rcaparcod = :0 and mrd_mes = :1 and "
                          "mrd_ano = :2 and mrd_tipo_meta = :3 order by descricao_mestre, "
                          "codigo_mestre");
}

// Both statements leave out representatives whose parsit is 'I'. The first returns only the name
// for a code, the second the code and name for a name pattern; any other kind leaves sql as it
// came.
void TFormMetaRcaDistri::SQLBusca(int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("Select pardes from rca join par on parcod = rcaparcod and parsit "
                             "<> 'I' where rcaparcod = :0");
    else if (tipo == 2)
        sql = QStringLiteral("Select parcod,pardes as Descricao from rca join par on parcod = "
                             "rcaparcod and parsit <> 'I' where pardes like :0 order by pardes");
}

// The order of the last three steps is fixed: the kind has to be known before MontaDados builds
// the statement from it, and DsMetas has to exist before MontaTela binds the grid to it.
TFormMetaRcaDistri::TFormMetaRcaDistri(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMetaRcaDistri"));
    SetCaption(Txt("Meta de Rca por Negócio"));
    SetKeyPreview(true);
    resize(980, 600);
    tipoMeta_ =
        RetornaValorSQL(QStringLiteral("select conf_tipo_meta from conf where confempparcod =:0"),
                        Sessao.CodigoEmpresa)
            .AsInteger();
    MontaDados();
    MontaTela();
}

TFormMetaRcaDistri::~TFormMetaRcaDistri() = default;

// Prepares QMetas without opening it; that waits for tbSelecionarClick, once the filters have been
// checked. The fields declared here have to match the column names and aliases of SQLMetas.
void TFormMetaRcaDistri::MontaDados()
{
    QMetas = new TQuery(&dbvux(), this);
    QMetas->setObjectName(QStringLiteral("QMetas"));
    // With cached updates, posting a row keeps the change in memory. That is what lets the user
    // edit many rows, then save them together or drop them all with Esc.
    QMetas->SetCachedUpdates(true);
    QMetas->SQL().SetText(SQLMetas(tipoMeta_));
    NovosCampos(QMetas, 0,
                {{"codigo_mestre", ftInteger, 0, "Código"},
                 {"descricao_mestre", ftString, 100, "Descrição"},
                 {"mrd_rcaparcod", ftInteger, 0, ""},
                 {"mrd_mestre_cod", ftInteger, 0, ""},
                 {"mrd_tipo_meta", ftInteger, 0, ""},
                 {"mrd_mes", ftInteger, 0, ""},
                 {"mrd_ano", ftInteger, 0, ""},
                 {"mrd_qtde_diasuteis", ftInteger, 0, ""},
                 {"mrd_fat_valor", ftFloat, 0, "Fat. Valor"},
                 {"mrd_fat_tipo_premio", ftString, 1, ""},
                 {"mrd_fat_premio", ftFloat, 0, "Valor Prêmio"},
                 {"mrd_mix_valor", ftFloat, 0, "Mix Valor"},
                 {"mrd_mix_tipo_premio", ftString, 1, ""},
                 {"mrd_mix_premio", ftFloat, 0, "Mix Prêmio"},
                 {"fat_tipo_premio_des", ftString, 20, "Fat. Tipo Prêmio"},
                 {"mix_tipo_premio_des", ftString, 20, "Mix Tipo Prêmio"}});
    // These two columns come from the business line's own table and not from the goal, so they are
    // shown but never edited.
    for (const char *c : {"codigo_mestre", "descricao_mestre"})
        QMetas->FieldByName(QString::fromLatin1(c)).SetReadOnly(true);
    for (const char *c : {"mrd_fat_valor", "mrd_fat_premio", "mrd_mix_valor", "mrd_mix_premio"})
        QMetas->FieldByName(QString::fromLatin1(c))
            .SetDisplayFormat(QStringLiteral("#,#0.00"))
            .SetEditFormat(QStringLiteral("#,#0.00"));
    // The rows are the existing business lines, so the grid may neither add nor remove any. Abort
    // raises the silent exception, which stops the operation without showing a message.
    QMetas->BeforeInsert = [](TDataSet &) { Abort(); };
    QMetas->BeforeDelete = [](TDataSet &) { Abort(); };
    DsMetas = new TDataSource(this);
    DsMetas->setObjectName(QStringLiteral("DsMetas"));
    DsMetas->SetDataSet(QMetas);
}

void TFormMetaRcaDistri::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 4);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("Alterar"),
                              QStringLiteral("Alterar"), 5);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("Gravar"),
                             QStringLiteral("Gravar"), 1);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Ajuda"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("Sair"),
                           QStringLiteral("Retorna"), 3);
    // Both start disabled: "Alterar" waits for a selection that returns rows and "Gravar" for the
    // editing mode.
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(CriaPainelTitulo(this, Txt("META RCA/NEGÓCIO")));

    auto *coluna = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    GroupBoxFiltros = new TGroupBox(Cliente());
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetCaption(QStringLiteral("Filtros"));
    auto *g = new QGridLayout(GroupBoxFiltros);
    EditRCA = new TEdit(GroupBoxFiltros);
    EditRCA->SetName(QStringLiteral("EditRCA"));
    EditRCA->setMaximumWidth(80);
    bbRCA = NovoBotaoLista(GroupBoxFiltros, "bbRCA", QStringLiteral("Listagem de RCAs"));
    bbRCA->SetEnabled(true);
    EditRCADes = NovaDescricao(GroupBoxFiltros, "EditRCADes");
    EditAno = new TEdit(GroupBoxFiltros);
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->setMaximumWidth(70);
    cbMes = new TComboBox(GroupBoxFiltros);
    cbMes->SetName(QStringLiteral("cbMes"));
    cbMes->SetStyle(csDropDownList);
    // The placeholder takes index 0, which makes the index of every other entry its month number:
    // March is index 3. Mes relies on this.
    cbMes->Items().Add(QStringLiteral("--Selecionar--"));
    for (int m = 1; m <= 12; ++m)
        cbMes->Items().Add(TMesUtil::NomeMes(m));
    cbMes->SetItemIndex(0);
    EditDiasUteis = new TEdit(GroupBoxFiltros);
    EditDiasUteis->SetName(QStringLiteral("EditDiasUteis"));
    EditDiasUteis->SetReadOnly(true);
    EditDiasUteis->setMaximumWidth(50);
    g->addWidget(new TLabel(QStringLiteral("RCA"), GroupBoxFiltros), 0, 0);
    g->addLayout(LinhaControles({EditRCA, bbRCA, EditRCADes}), 0, 1, 1, 5);
    g->addWidget(new TLabel(QStringLiteral("Ano"), GroupBoxFiltros), 1, 0);
    g->addWidget(EditAno, 1, 1);
    g->addWidget(new TLabel(Txt("Mês"), GroupBoxFiltros), 1, 2);
    g->addWidget(cbMes, 1, 3);
    g->addWidget(new TLabel(Txt("Qtde. Dias Úteis"), GroupBoxFiltros), 1, 4);
    g->addWidget(EditDiasUteis, 1, 5);
    topo->addWidget(GroupBoxFiltros, 2);
    GroupBoxDica = new TGroupBox(Cliente());
    GroupBoxDica->SetName(QStringLiteral("GroupBoxDica"));
    GroupBoxDica->SetCaption(QStringLiteral("Dica"));
    auto *d = new QVBoxLayout(GroupBoxDica);
    LabelDica = new TLabel(Txt("Nos campos Fat. Tipo Prêmio e Mix Tipo Prêmio, pressione (F2 + "
                               "Alt + Seta para baixo), para que a lista apareça "
                               "instantaneamente."),
                           GroupBoxDica);
    LabelDica->SetName(QStringLiteral("LabelDica"));
    LabelDica->setWordWrap(true);
    d->addWidget(LabelDica);
    topo->addWidget(GroupBoxDica, 1);
    coluna->addLayout(topo);

    DBGridMetas = GradeColunas(Cliente(), "DBGridMetas", DsMetas,
                               {{"codigo_mestre", "Código", 60},
                                {"descricao_mestre", "Descrição", 260},
                                {"mrd_fat_valor", "Fat. Valor", 90},
                                {"fat_tipo_premio_des", "Fat. Tipo Prêmio", 100},
                                {"mrd_fat_premio", "Valor Prêmio", 90},
                                {"mrd_mix_valor", "Mix Valor", 90},
                                {"mix_tipo_premio_des", "Mix Tipo Prêmio", 100},
                                {"mrd_mix_premio", "Mix Prêmio", 90}});
    coluna->addWidget(DBGridMetas, 1);
    TGridCustomizado::Create(DBGridMetas);
    // Starts the grid locked. It has to come after GradeColunas, because GradeEditavel reaches
    // into the columns by index.
    GradeEditavel(false);

    TCompCtrl::Cria(EditRCA)->AceitarNumeros();
    TCompCtrl::Cria(EditAno)->AceitarNumeros();
    TCriadorLookup::Create(EditRCA, {EditRCADes}, bbRCA,
                           [](QObject *, int tipo, QString &sql) { SQLBusca(tipo, sql); });
    // The rows loaded for the previous year no longer fit the filters, so they are closed before
    // the working days are counted again. The month does the same below.
    EditAno->OnChange = {this, [this](QObject *) {
                             FiltroMudou();
                             AtualizaDiasUteis();
                         }};
    cbMes->OnSelect = {this, [this](QObject *) {
                           FiltroMudou();
                           AtualizaDiasUteis();
                       }};
    // The name on display belongs to the code before the change, so it is cleared along with the
    // rows. The working days do not depend on the representative and are left alone.
    EditRCA->OnChange = {this, [this](QObject *) {
                             EditRCADes->SetText(QString());
                             FiltroMudou();
                         }};
    tbSelecionar->OnClick = {this, &TFormMetaRcaDistri::tbSelecionarClick};
    tbAlterar->OnClick = {this, &TFormMetaRcaDistri::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormMetaRcaDistri::tbGravarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // The prize types are chosen from their list, never typed.
    DBGridMetas->OnCellClick = {
        this, [this](TColumn *) { EscolheTipoPremio(DBGridMetas->SelectedIndex()); }};
    // In the two prize type columns every typed character is replaced by a null one, so no free
    // text gets in. Enter and Tab pass through, because they are needed to leave the cell.
    DBGridMetas->OnKeyPress = {this, [this](QObject *, QChar &tecla) {
                                   const int c = DBGridMetas->SelectedIndex();
                                   if ((c == ColunaFatTipo || c == ColunaMixTipo) &&
                                       tecla != QChar(u'\r') && tecla != QChar(u'\t'))
                                       tecla = QChar();
                                   // Enter moves to the next column.
                                   AvancaColunaGrid(DBGridMetas, tecla);
                               }};
    // F2 or Alt+Down opens the list in a prize type column, and the key is zeroed so that the grid
    // does not act on it as well. In the other columns the key keeps its usual effect.
    DBGridMetas->OnKeyDown = {this, [this](QObject *, int &tecla, TShiftState shift) {
                                  if (tecla == VK_F2 || (tecla == VK_DOWN && (shift & ssAlt))) {
                                      const int c = DBGridMetas->SelectedIndex();
                                      if (c == ColunaFatTipo || c == ColunaMixTipo) {
                                          tecla = 0;
                                          EscolheTipoPremio(c);
                                      }
                                  }
                              }};
}

// Does nothing while the grid is locked, when there are no rows or on any other column, so the
// click and key handlers can call it without checking first. The list is tied to the one-letter
// field, not to the description column the user clicked.
void TFormMetaRcaDistri::EscolheTipoPremio(int coluna)
{
    if (DBGridMetas->ReadOnly() || !QMetas->Active() || QMetas->IsEmpty())
        return;
    if (coluna != ColunaFatTipo && coluna != ColunaMixTipo)
        return;
    TField &tipo =
        QMetas->FieldByName(coluna == ColunaFatTipo ? QStringLiteral("mrd_fat_tipo_premio")
                                                    : QStringLiteral("mrd_mix_tipo_premio"));
    MostraListagemGrid(DBGridMetas, {&tipo}, true, false, SQLTiposPremio);
}

// An empty or non-numeric text converts to 0, which ValidarFiltros refuses and AtualizaDiasUteis
// treats as no year. RCA works the same way.
int TFormMetaRcaDistri::Ano() const
{
    return EditAno->Text().trimmed().toInt();
}

int TFormMetaRcaDistri::Mes() const
{
    // A combo box with nothing selected has index -1; it is raised to 0, the same value as the
    // placeholder, so there is a single "no month" case to test.
    return qMax(0, cbMes->ItemIndex());
}

int TFormMetaRcaDistri::RCA() const
{
    return EditRCA->Text().trimmed().toInt();
}

// Closes the rows and disables "Alterar", which forces a new "Selecionar" before editing. Without
// it, rows loaded for one month could be saved under another, since tbGravarClick reads the
// filters again.
void TFormMetaRcaDistri::FiltroMudou()
{
    if (QMetas->Active())
        QMetas->Close();
    tbAlterar->SetEnabled(false);
}

void TFormMetaRcaDistri::AtualizaDiasUteis()
{
    const int ano = Ano(), mes = Mes();
    // Runs while the year is still being typed, so incomplete filters just blank the count, with
    // no warning. Year 2024 with index 2 counts the working days of February 2024; year 2024 with
    // index 0 shows nothing.
    if (ano <= 0 || mes <= 0 || ano > 9999) {
        EditDiasUteis->SetText(QString());
        return;
    }
    EditDiasUteis->SetText(QString::number(DiasUteisMes(ano, mes).size()));
}

bool TFormMetaRcaDistri::ValidarFiltros(int ano, int mes, int rca)
{
    // Returns false after showing the warning and moving the focus, so each check below can report
    // and leave in one statement.
    const auto falha = [](const QString &mensagem, QWidget *controle) {
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        controle->setFocus();
        return false;
    };
    if (ano <= 0 || ano > 9999)
        return falha(Txt("Insira um Ano válido."), EditAno);
    if (mes < 1 || mes > 12)
        return falha(Txt("Selecione um Mês válido."), cbMes);
    if (rca <= 0)
        return falha(Txt("Selecione um R.C.A. válido."), EditRCA);
    return true;
}

// Locks the filters while editing. This protects the edits in two ways: a changed filter would
// close QMetas through FiltroMudou, and the save takes representative, year and month from these
// same controls.
void TFormMetaRcaDistri::ModoEdicao(bool editando)
{
    tbGravar->SetEnabled(editando);
    // Leaving the editing mode does not always bring "Alterar" back: it also needs an open
    // selection with at least one row.
    tbAlterar->SetEnabled(!editando && QMetas->Active() && !QMetas->IsEmpty());
    tbSelecionar->SetEnabled(!editando);
    bbRCA->SetEnabled(!editando);
    cbMes->setEnabled(!editando);
    EditAno->SetReadOnly(editando);
    EditRCA->SetReadOnly(editando);
    for (TEdit *e : {EditAno, EditRCA})
        e->SetColor(editando ? clInfoBk : clWhite);
    cbMes->SetColor(editando ? clInfoBk : clWhite);
}

// Switches the grid between whole-row selection for reading and cell editing. The value columns
// change colour with the mode, while code and description stay read-only in both.
void TFormMetaRcaDistri::GradeEditavel(bool editavel)
{
    DBGridMetas->SetReadOnly(!editavel);
    TDBGridOptions opcoes = dgTitles | dgColumnResize | dgColLines | dgRowLines | dgTabs;
    if (editavel)
        opcoes |= dgEditing | dgConfirmDelete;
    else
        opcoes |= dgRowSelect;
    DBGridMetas->SetOptions(opcoes);
    for (int i = ColunaFatValor; i < DBGridMetas->Columns().Count(); ++i)
        DBGridMetas->Columns()[i]->SetColor(editavel ? clWhite : clInfoBk);
    for (int i : {0, 1})
        DBGridMetas->Columns()[i]->SetReadOnly(true);
    // Only the editable mode takes the focus, placing the cursor on the first value column. The
    // locked mode is also set while the screen is being built, when the focus should not move.
    if (editavel) {
        DBGridMetas->SetFocus();
        DBGridMetas->SetSelectedIndex(ColunaFatValor);
    }
}

void TFormMetaRcaDistri::tbSelecionarClick(QObject *)
{
    const int ano = Ano(), mes = Mes(), rca = RCA();
    if (!ValidarFiltros(ano, mes, rca))
        return;
    QMetas->Close();
    // The positions follow the numbers in SQLMetas: representative, month, year, kind. Month comes
    // before year here, the reverse of the argument order in ValidarFiltros and
    // GravaMetasRcaDistri.
    QMetas->Params()[0].SetAsInteger(rca);
    QMetas->Params()[1].SetAsInteger(mes);
    QMetas->Params()[2].SetAsInteger(ano);
    QMetas->Params()[3].SetAsInteger(tipoMeta_);
    QMetas->Open();
    tbAlterar->SetEnabled(!QMetas->IsEmpty());
}

void TFormMetaRcaDistri::tbAlterarClick(QObject *)
{
    if (!QMetas->Active() || QMetas->IsEmpty()) {
        MostraMensagem(Txt("Não foi encontrado nenhuma definição de negócio para as metas."),
                       MENS_ADVERTENCIA);
        return;
    }
    ModoEdicao(true);
    GradeEditavel(true);
}

// Reads all the rows of QMetas, changed or not, into plain records for the save. A row still being
// edited has to be posted first, as tbGravarClick does, because the walk moves the cursor. The
// controls are disabled meanwhile so that the grid does not scroll along.
QList<TMetaNegocio> TFormMetaRcaDistri::Linhas()
{
    QList<TMetaNegocio> linhas;
    const int atual = QMetas->RecNo();
    QMetas->DisableControls();
    for (QMetas->First(); !QMetas->Eof(); QMetas->Next()) {
        const auto valor = [this](const char *c) {
            return QMetas->FieldByName(QString::fromLatin1(c)).AsFloat();
        };
        const auto texto = [this](const char *c) {
            return QMetas->FieldByName(QString::fromLatin1(c)).AsString().trimmed();
        };
        TMetaNegocio l;
        // Taken from codigo_mestre, which each line has. mrd_mestre_cod comes from the left join
        // and is null on a line that had no goal yet.
        l.Mestre = QMetas->FieldByName(QStringLiteral("codigo_mestre")).AsInteger();
        l.FatValor = valor("mrd_fat_valor");
        l.FatTipoPremio = texto("mrd_fat_tipo_premio");
        l.FatPremio = valor("mrd_fat_premio");
        l.MixValor = valor("mrd_mix_valor");
        l.MixTipoPremio = texto("mrd_mix_tipo_premio");
        l.MixPremio = valor("mrd_mix_premio");
        linhas << l;
    }
    // Puts the cursor back on the row the user was on; the test skips this when there was no
    // current record.
    if (atual > 0)
        QMetas->SetRecNo(atual);
    QMetas->EnableControls();
    return linhas;
}

// Any exception, from the post of the current row to the reload at the end, lands in the handler,
// which puts the screen back in editing mode before showing the error.
void TFormMetaRcaDistri::tbGravarClick(QObject *)
{
    try {
        if (QMetas->EmEdicao())
            QMetas->Post();
        ModoEdicao(false);
        GradeEditavel(false);
        {
            // The inner block ends the life of the transaction object before the cache is touched.
            // Confirmar comes last, so an exception while the rows are collected or written skips
            // it.
            TEscopoTransacao transacao(this);
            GravaMetasRcaDistri(RCA(), tipoMeta_, Ano(), Mes(), Linhas());
            transacao.Confirmar();
        }
        // The cached changes are let go only after the transaction was confirmed. Done earlier, a
        // failed save would lose the record of what the user had changed.
        QMetas->CommitUpdates();
        // Loads the rows again from the database, so lines that had no goal before now show their
        // stored mrd_ columns.
        tbSelecionarClick(tbSelecionar);
    } catch (const Exception &e) {
        ModoEdicao(true);
        GradeEditavel(true);
        MostraFalhaGravacao(e);
    }
}

void TFormMetaRcaDistri::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // A year already in the field is kept when the screen is shown again. The suggested one comes
    // from the server's clock and not from the workstation's.
    if (EditAno->Text().isEmpty())
        EditAno->SetText(QString::number(DataHoraServidor().date().year()));
}

void TFormMetaRcaDistri::FormClose(QObject *sender, TCloseAction &action)
{
    QMetas->Close();
    TFormBase::FormClose(sender, action);
}

void TFormMetaRcaDistri::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Cleared before anything else, so Esc is consumed even when the user answers no and goes
        // on editing.
        key = 0;
        if (!tbGravar->Enabled()) {
            Close();
            return;
        }
        if (MostraMensagem(Txt("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO) !=
            mrYes)
            return;
        // The order matters: the row being edited is not in the update cache yet, so Cancel drops
        // it first and CancelUpdates then undoes the rows already posted. QMetas stays open, which
        // lets ModoEdicao enable "Alterar" again.
        if (QMetas->EmEdicao())
            QMetas->Cancel();
        if (QMetas->UpdatesPending())
            QMetas->CancelUpdates();
        ModoEdicao(false);
        GradeEditavel(false);
        return;
    }
    // The lambda holds key and shift by reference, so it may only run before this method returns.
    TrataTeclasCadastro(DsMetas, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}
