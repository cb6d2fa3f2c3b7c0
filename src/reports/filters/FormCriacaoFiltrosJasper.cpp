/*
 * Edits a report record together with its filter definition, showing the filters as they will
 * appear. Two states run side by side: the report and menu rows in the data module, and the
 * definition in dados_, whose items feed the filter list, the attribute grid and the preview.
 * Selecting a filter sets itemAtual_, a plain pointer into dados_, so it must be cleared whenever
 * that definition is replaced or the item removed. Grid edits go straight into the item and
 * rebuild the preview, but reach the definition file only on saving. While preenchendo_ is set,
 * the handlers ignore selections caused by filling the lists.
 */
#include "reports/filters/FormCriacaoFiltrosJasper.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/EncadeiaEventos.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "reports/filters/CriadorFiltrosJasper.h"
#include "reports/filters/DMRelatorio.h"
#include "reports/filters/DMXMLRelatorio.h"
#include "reports/filters/DadosRelatorioJasper.h"
#include "reports/filters/FormFiltroJasperArquivo.h"
#include "reports/filters/ItemRelatorioJasper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TFormCriacaoFiltrosJasper> FormCriacaoFiltrosJasper;

namespace {

// Markers inside the attribute grid. Grande in the hidden column 2 tells that a row's value is
// edited in the memo; Vazio stands in column 1 for an empty value of such a row and is turned back
// into an empty text before it reaches the item.
const QString Grande = QStringLiteral("grande");
const QString Vazio = QStringLiteral("vazio");

bool EmEdicao(const TDataSet *d)
{
    // Insert counts as editing too, so a new record that is not yet saved enables the same
    // controls as an existing one being changed.
    return d->State() == dsInsert || d->State() == dsEdit;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormAddFiltroJasper::TFormAddFiltroJasper(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormAddFiltroJasper"));
    SetCaption(QStringLiteral("Adicionar Filtro"));
    SetPosition(poScreenCenter);
    SetBorderStyle(bsToolWindow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new TLabel(QStringLiteral("Nome"), this));
    EditNome = new TEdit(this);
    EditNome->SetName(QStringLiteral("EditNome"));
    layout->addWidget(EditNome);
    rgTipo = new TRadioGroup(this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->SetCaption(QStringLiteral("Tipo"));
    rgTipo->Items().AddStrings({QStringLiteral("Valor"), QStringLiteral("Data"),
                                QStringLiteral("LooKup de Busca"), QStringLiteral("ComboBox"),
                                QStringLiteral("Radio")});
    layout->addWidget(rgTipo);
    auto *botoes = new QHBoxLayout;
    bbOk = new TBitBtn(QStringLiteral("&OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->SetDefault(true);
    bbCancel = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetCancel(true);
    bbCancel->SetModalResult(mrCancel);
    botoes->addStretch();
    botoes->addWidget(bbOk);
    botoes->addWidget(bbCancel);
    layout->addLayout(botoes);
    bbOk->OnClick = {this, &TFormAddFiltroJasper::bbOkClick};
}

void TFormAddFiltroJasper::bbOkClick(QObject *)
{
    // Both checks return without a modal result, so the dialog stays open with what was typed. The
    // name is tested first, so with both missing the user is asked for the name.
    if (EditNome->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o nome do novo filtro"), MENS_ADVERTENCIA);
        return;
    }
    if (rgTipo->ItemIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe o tipo do novo filtro"), MENS_ADVERTENCIA);
        return;
    }
    // bbOk has no modal result of its own, unlike bbCancel; the dialog accepts here, after both
    // checks have passed.
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------------------------

TFormCriacaoFiltrosJasper::TFormCriacaoFiltrosJasper(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCriacaoFiltrosJasper"));
    SetCaption(QStringLiteral("Manutenção de Filtros de Relatórios"));
    SetKeyPreview(true);
    resize(900, 600);
    // This call creates the data module when it does not exist yet; the dm_ uses further down the
    // constructor depend on it.
    TDataSource *fonte = ObtemDataSource();

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("FILTROS DE RELATÓRIOS [v16.02.03.01]");
    c.Botoes = bcEdicao;
    c.PainelCodigo = pcNenhum;
    c.CampoChave = QStringLiteral("relatoriocod");
    c.CampoDescricao = QStringLiteral("relatoriodes");
    c.ObjetoExclusao = QStringLiteral("o Relatório");
    c.SQLBusca = QStringLiteral("select relatoriocod,relatoriodes,relatorioarqjasper from "
                                "relatorio where relatoriodes like :0 order by relatoriodes");
    c.CampoFocoBusca = QStringLiteral("relatoriodes");
    MontaCadastro(*this, c);
    // Toolbar in this order: the editing group, "Executar", "A&juda", "&Sair".
    tbExecutar = AdicionaBotao(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("Executar"),
                               QStringLiteral("Executar"), 8);
    // Executar works from the definition file, so it stays off until a save or a search has
    // completed.
    tbExecutar->SetEnabled(false);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    tbAjuda->OnClick = {this, [this](QObject *) { Cadastro()->Ajuda(); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *divisor = new QSplitter(Cliente());
    (new QVBoxLayout(Cliente()))->addWidget(divisor);
    auto *esquerda = new QWidget(divisor);
    auto *colunas = new QVBoxLayout(esquerda);
    colunas->setContentsMargins(0, 0, 0, 0);

    gbInformacoes = new TGroupBox(esquerda);
    gbInformacoes->SetName(QStringLiteral("gbInformacoes"));
    gbInformacoes->SetCaption(QStringLiteral("Informações"));
    auto *g = new QGridLayout(gbInformacoes);
    DBEdit1 = NovoDBEdit(gbInformacoes, "DBEdit1", fonte, "relatoriodes", 100);
    DBEdit2 = NovoDBEdit(gbInformacoes, "DBEdit2", fonte, "relatorioarqjasper", 254);
    SbDir1 = NovoBotaoLista(gbInformacoes, "SbDir1", QStringLiteral("Selecione o Arquivo Jasper"));
    SbDir1->SetCaption(QStringLiteral("..."));
    DBEditMenuCod =
        NovoDBEdit(gbInformacoes, "DBEditMenuCod", dm_->DsMenuRel, "menugrupo", 6, 70, false);
    bbMenu = NovoBotaoLista(gbInformacoes, "bbMenu", QStringLiteral("Listagem"));
    EditMenuDes = NovaDescricao(gbInformacoes, "EditMenuDes");
    g->addWidget(new TLabel(QStringLiteral("Nome"), gbInformacoes), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(new TLabel(QStringLiteral("Arquivo Jasper"), gbInformacoes), 1, 0);
    g->addLayout(LinhaControles({DBEdit2, SbDir1}), 1, 1);
    g->addWidget(new TLabel(QStringLiteral("Menu Pai"), gbInformacoes), 2, 0);
    g->addLayout(LinhaControles({DBEditMenuCod, bbMenu, EditMenuDes}), 2, 1);
    colunas->addWidget(gbInformacoes);

    gbFiltros = new TGroupBox(esquerda);
    gbFiltros->SetName(QStringLiteral("gbFiltros"));
    gbFiltros->SetCaption(QStringLiteral("Filtros"));
    auto *filtros = new QHBoxLayout(gbFiltros);
    vlParametros = new TValueListEditor(gbFiltros);
    vlParametros->SetName(QStringLiteral("vlParametros"));
    PopupMenu1 = new TPopupMenu(this);
    NovoFiltro1 = new TMenuItem(QStringLiteral("Novo Filtro"), PopupMenu1);
    NovoFiltro1->setObjectName(QStringLiteral("NovoFiltro1"));
    PopupMenu1->Items()->Add(NovoFiltro1);
    vlParametros->SetPopupMenu(PopupMenu1);
    filtros->addWidget(vlParametros, 1);
    auto *botoes = new QVBoxLayout;
    // Creates a button of the filter column, disabled at first; vlParametrosClick decides later
    // which ones fit the selected row.
    auto botao = [&](const char *nome, const QString &texto, const QString &dica) {
        auto *b = new TSpeedButton(gbFiltros);
        b->SetName(QString::fromLatin1(nome));
        b->SetCaption(texto);
        b->SetHint(dica);
        b->SetEnabled(false);
        botoes->addWidget(b);
        return b;
    };
    bbSubir = botao("bbSubir", QStringLiteral("▲"), QStringLiteral("Subir"));
    bbDescer = botao("bbDescer", QStringLiteral("▼"), QStringLiteral("Descer"));
    bbNovo = botao("bbNovo", QStringLiteral("+"), QStringLiteral("Novo Filtro"));
    bbExcluir = botao("bbExcluir", QStringLiteral("−"), QStringLiteral("Remover Filtro"));
    botoes->addStretch();
    filtros->addLayout(botoes);
    colunas->addWidget(gbFiltros, 1);

    gbAtributos = new TGroupBox(esquerda);
    gbAtributos->SetName(QStringLiteral("gbAtributos"));
    gbAtributos->SetCaption(QStringLiteral("Atributos"));
    auto *atributos = new QVBoxLayout(gbAtributos);
    sgAtributos = new TStringGrid(gbAtributos);
    sgAtributos->SetName(QStringLiteral("sgAtributos"));
    sgAtributos->SetEditing(true);
    atributos->addWidget(sgAtributos, 1);
    gbMultiLinha = new TGroupBox(gbAtributos);
    gbMultiLinha->SetName(QStringLiteral("gbMultiLinha"));
    gbMultiLinha->SetCaption(QStringLiteral("Texto Multi-Linha"));
    gbMultiLinha->setVisible(false);
    MemoMultLinha = new TMemo(gbMultiLinha);
    MemoMultLinha->SetName(QStringLiteral("MemoMultLinha"));
    (new QVBoxLayout(gbMultiLinha))->addWidget(MemoMultLinha);
    atributos->addWidget(gbMultiLinha, 1);
    colunas->addWidget(gbAtributos, 2);
    // Gives the grid its columns and headings. It also hides gbMultiLinha, so it must come after
    // both controls exist.
    LimpaAtributos();

    PageControl1 = new TPageControl(divisor);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TbSPreview = PageControl1->AddPage(QStringLiteral("Pré-Visualização"));
    TbSPreview->SetName(QStringLiteral("TbSPreview"));
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({330, 570});

    dados_ = std::make_unique<TDadosRelatorioJasper>();
    // The preview is built on the TbSPreview page, which therefore has to be created first.
    criador_ = std::make_unique<TCriadorFiltrosJasper>(this, TbSPreview);
    // Names, report files and the menu group: any text, kept as typed.
    TCriadorLookup::Create(DBEditMenuCod, {EditMenuDes}, bbMenu,
                           &TFormCriacaoFiltrosJasper::RetornaSQLMenu);

    tbNovo->OnClick = {this, &TFormCriacaoFiltrosJasper::tbNovoClick};
    tbGravar->OnClick = {this, &TFormCriacaoFiltrosJasper::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormCriacaoFiltrosJasper::tbBuscarClick};
    tbExecutar->OnClick = {this, &TFormCriacaoFiltrosJasper::tbExecutarClick};
    SbDir1->OnClick = {this, &TFormCriacaoFiltrosJasper::SbDir1Click};
    vlParametros->OnClick = {this, &TFormCriacaoFiltrosJasper::vlParametrosClick};
    NovoFiltro1->OnClick = {this, &TFormCriacaoFiltrosJasper::NovoFiltroClick};
    bbNovo->OnClick = {this, &TFormCriacaoFiltrosJasper::NovoFiltroClick};
    bbExcluir->OnClick = {this, &TFormCriacaoFiltrosJasper::bbExcluirClick};
    bbSubir->OnClick = {this, &TFormCriacaoFiltrosJasper::bbSubirClick};
    bbDescer->OnClick = {this, &TFormCriacaoFiltrosJasper::bbDescerClick};

    sgAtributos->OnSelectCell = {
        this, [this](QObject *, int col, int row, bool &pode) {
            // Column 0 holds the property names and cannot be selected. For a row marked Grande
            // the memo opens beneath the grid; other rows are edited in their cell. During filling
            // the test on preenchendo_ keeps the memo closed.
            pode = col != 0;
            if (!pode || preenchendo_ || sgAtributos->Cells(2, row) != Grande)
                return;
            const QString v = sgAtributos->Cells(1, row);
            // The text comes from the item rather than the cell, so the Vazio marker does not show
            // up in the memo as if it were content. The cell is the fallback when no item is
            // selected.
            MemoMultLinha->SetText(itemAtual_ ? itemAtual_->ObterValor(sgAtributos->Cells(0, row))
                                              : (v == Vazio ? QString() : v));
            gbMultiLinha->setVisible(true);
            MemoMultLinha->SetFocus();
        }};
    // Each edit is applied at once, so the preview follows the typing; alterado_ stays set so that
    // leaving the grid applies the value again.
    sgAtributos->OnSetEditText = {this, [this](QObject *, int, int, const QString &) {
                                      alterado_ = true;
                                      AplicaAtributo();
                                  }};
    // Leaving the grid with no change pending does nothing, which spares a rebuild of the preview
    // controls.
    sgAtributos->OnExit = {this, [this](QObject *) {
                               if (!alterado_)
                                   return;
                               AplicaAtributo();
                               alterado_ = false;
                           }};
    // The memo has the focus here, but the grid still remembers its current cell, and that is
    // where the text is copied. The item itself receives it when the memo's group is left or the
    // definition is saved.
    MemoMultLinha->OnKeyUp = {this, [this](QObject *, int &, TShiftState) {
                                  sgAtributos->SetCells(sgAtributos->Col(), sgAtributos->Row(),
                                                        MemoMultLinha->Text());
                                  alterado_ = true;
                              }};
    gbMultiLinha->OnExit = {this, [this](QObject *) {
                                gbMultiLinha->setVisible(false);
                                // Reads the cell the memo has been copying into, so the item and
                                // the preview are brought up to date once, not at every key.
                                AplicaAtributo();
                            }};

    // The menu description is not a field of the report, so it has to be looked up again whenever
    // the report row changes.
    EncadeiaAposRolar(this, dm_->QRelatorio, [this](TDataSet &) { AposRolar(); });
    EncadeiaMudancaEstado(this, fonte, [this] { AtualizaEstado(); });
    // Sets the starting state by hand, as the hook above reacts to later changes of state.
    AtualizaEstado();
}

TFormCriacaoFiltrosJasper::~TFormCriacaoFiltrosJasper() = default;

TDataSource *TFormCriacaoFiltrosJasper::ObtemDataSource()
{
    // Created on first request and kept, so every caller gets the same data source. The form is
    // passed as its owner.
    if (!dm_)
        dm_ = new TDMRelatorio(this);
    return dm_->DsRelatorio;
}

void TFormCriacaoFiltrosJasper::RetornaSQLMenu(QObject *sender, int tipo, QString &sql)
{
    // For a sender other than the menu code edit, sql is left untouched.
    if (!sender || sender->objectName() != QLatin1String("DBEditMenuCod"))
        return;
    // Type 1 finds the description of a typed code, type 2 lists codes by description. Both
    // require menucod = menugrupo, so a menu row can be picked only if it is its own group: a row
    // with code 5 and group 5 qualifies, one with code 7 and group 5 does not.
    if (tipo == 1)
        sql = QStringLiteral("select menudes from menu where menucod = menugrupo and menucod = :0");
    else if (tipo == 2)
        sql = QStringLiteral("select menucod as codigo,menudes as descricao from menu where "
                             "menucod = menugrupo       and menudes like :0 order by menudes");
}

void TFormCriacaoFiltrosJasper::AtualizaEstado()
{
    const bool editando = EmEdicao(dm_->QRelatorio);
    // Disabling a group box also disables the controls inside it, while each button keeps its own
    // setting. A move button is thus usable only when the group is enabled and the selected row
    // allows the move.
    for (QWidget *w : std::initializer_list<QWidget *>{gbAtributos, gbFiltros, SbDir1, bbMenu})
        w->setEnabled(editando);
}

void TFormCriacaoFiltrosJasper::AposRolar()
{
    // A closed menu query gives a null value, just as a row with no group does; both clear the
    // description instead of running the query.
    const Variant grupo = dm_->QMenuRel->Active()
                              ? dm_->QMenuRel->FieldByName(QStringLiteral("menugrupo")).Value()
                              : Variant();
    EditMenuDes->SetText(
        grupo.IsNull()
            ? QString()
            : RetornaValorSQL(QStringLiteral("select menudes from menu where menucod = :0"), grupo)
                  .AsString());
}

QString TFormCriacaoFiltrosJasper::ChaveMenu() const
{
    // The key names the definition file, so saving and searching must both obtain it here. The
    // menu row's menuform is used when filled; otherwise the key is built from the report code:
    // code 12 gives "rel12" and the file "rel12.xml".
    const QString chave = dm_->QMenuRel->Active()
                              ? dm_->QMenuRel->FieldByName(QStringLiteral("menuform")).AsString()
                              : QString();
    return chave.isEmpty()
               ? QStringLiteral("rel") +
                     dm_->QRelatorio->FieldByName(QStringLiteral("relatoriocod")).AsString()
               : chave;
}

void TFormCriacaoFiltrosJasper::ReconstroiPreview()
{
    // The old panel is cleared before filters are made for the present items, and the controls
    // come last because they belong to those filters. An EAbort ends the rebuild silently and
    // other exceptions are shown here, so a preview that fails with either does not interrupt the
    // caller's work.
    try {
        criador_->LimparPainel();
        criador_->CriarFiltros(*dados_);
        criador_->MontarControles();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormCriacaoFiltrosJasper::AtualizarListaFiltros()
{
    SetCaption(dados_->Arquivo());
    // Filling the list may move its selection; the flag holds vlParametrosClick back until the
    // rows are complete. The explicit call at the end then sets itemAtual_, the grid and the
    // buttons from the final selection.
    preenchendo_ = true;
    vlParametros->Clear();
    for (TItemRelatorioJasper *item : dados_->Items())
        vlParametros->InsertRow(item->Nome(), DescricaoTipoFiltro(item));
    preenchendo_ = false;
    vlParametrosClick(vlParametros);
}

void TFormCriacaoFiltrosJasper::LimpaAtributos()
{
    preenchendo_ = true;
    gbAtributos->SetCaption(QStringLiteral("Atributos"));
    // Dropping to no rows first discards the old cells, so nothing of the previous item remains.
    // The grid then gets the heading row and one blank row.
    sgAtributos->setRowCount(0);
    sgAtributos->SetColCount(3);
    sgAtributos->SetRowCount(2);
    sgAtributos->SetCells(0, 0, QStringLiteral("Nome"));
    sgAtributos->SetCells(1, 0, QStringLiteral("Valor"));
    sgAtributos->SetColWidths(0, 50);
    sgAtributos->SetColWidths(1, 200);
    // Zero width hides the column that carries the Grande marker while its cells stay readable by
    // the handlers.
    sgAtributos->SetColWidths(2, 0);
    gbMultiLinha->setVisible(false);
    preenchendo_ = false;
}

void TFormCriacaoFiltrosJasper::MostrarAtributos(TItemRelatorioJasper *item)
{
    LimpaAtributos();
    // Set again because LimpaAtributos clears the flag when it ends; without this the cells below
    // would be filled with the handlers active.
    preenchendo_ = true;
    gbAtributos->SetCaption(QStringLiteral("Atributos - ") + item->Nome());
    QList<TPropriedadeItem> propriedades = item->PropriedadesAlfabeticas();
    // Nome is kept out of the grid because the list finds items by it and each filter copies it
    // when created; changing it here would leave both with the old name.
    propriedades.removeIf(
        [](const TPropriedadeItem &p) { return p.Nome == QLatin1String("Nome"); });
    // One row more than the properties, for the heading: 6 properties left after removing Nome
    // need 7 rows, and property i goes to row i + 1.
    sgAtributos->SetRowCount(int(propriedades.size()) + 1);
    for (int i = 0; i < propriedades.size(); ++i) {
        const TPropriedadeItem &p = propriedades.at(i);
        const QString valor = item->ObterValor(p.Nome);
        sgAtributos->SetCells(0, i + 1, p.Nome);
        sgAtributos->SetCells(1, i + 1, p.Larga && valor.isEmpty() ? Vazio : valor);
        sgAtributos->SetCells(2, i + 1, p.Larga ? Grande : QString());
        sgAtributos->SetCellColor(1, i + 1, p.Larga ? clInfoBk : clDefault);
    }
    preenchendo_ = false;
}

void TFormCriacaoFiltrosJasper::AplicaAtributo()
{
    // Row 0 is the heading and a blank property name is the filler row of an empty grid; neither
    // stands for a property, so nothing is applied.
    const int linha = sgAtributos->Row();
    if (!itemAtual_ || linha < 1 || linha >= sgAtributos->RowCount())
        return;
    const QString propriedade = sgAtributos->Cells(0, linha);
    if (propriedade.isEmpty())
        return;
    QString valor = sgAtributos->Cells(1, linha);
    // Turns the marker back into an empty text, and only in rows marked Grande: in an ordinary row
    // the word "vazio" is kept as a value.
    if (sgAtributos->Cells(2, linha) == Grande && valor == Vazio)
        valor.clear();
    itemAtual_->DefinirValor(propriedade, valor);
    // Making the controls again is enough here. A TFiltroJasper reads position, width and the rest
    // from its item each time it builds, so the filters themselves need replacing only when items
    // are added, removed or moved.
    criador_->MontarControles();
}

void TFormCriacaoFiltrosJasper::SalvarDefinicao()
{
    const QString chave = ChaveMenu();
    dados_->SetArquivo(chave + QStringLiteral(".xml"));
    dados_->SetJasper(
        dm_->QRelatorio->FieldByName(QStringLiteral("relatorioarqjasper")).AsString());
    // Takes in the current cell before writing, since Ctrl+S can save while the grid or the memo
    // still has the focus and their exit handlers have not run.
    AplicaAtributo();
    alterado_ = false;
    // The same key names the file and is passed on to GravarXMLFiltro, so the two calls refer to
    // one definition.
    dados_->Salvar(TDMXMLRelatorio::ArquivoFiltro(chave));
    TDMXMLRelatorio xml;
    xml.GravarXMLFiltro(dm_->QRelatorio->FieldByName(QStringLiteral("relatoriocod")).AsInteger(),
                        chave);
}

void TFormCriacaoFiltrosJasper::tbNovoClick(QObject *)
{
    Cadastro()->Novo();
    // A report is edited together with its menu row, so a new report needs a new one as well. A
    // menu row already in insert or edit is kept, not inserted twice.
    if (!EmEdicao(dm_->QMenuRel))
        dm_->QMenuRel->Insert();
    // Replacing the definition destroys its items. itemAtual_ is cleared before the list is
    // refilled, and ReconstroiPreview then gives the preview filters of the new definition.
    dados_ = std::make_unique<TDadosRelatorioJasper>();
    itemAtual_ = nullptr;
    AtualizarListaFiltros();
    ReconstroiPreview();
}

void TFormCriacaoFiltrosJasper::tbGravarClick(QObject *)
{
    TQuery *q = dm_->QRelatorio;
    try {
        RegistraDigitado(q);
        // The definition is passed in as a callback, so Gravar decides when it is written in the
        // course of saving the rows.
        dm_->Gravar([this] { SalvarDefinicao(); });
    } catch (const EAbort &) {
        // An abort returns to editing without a message, while other exceptions also show their
        // text. Both return early, so a failed save does not enable Executar.
        VoltaEdicaoAposFalha(q);
        return;
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(q);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    tbExecutar->SetEnabled(true);
}

void TFormCriacaoFiltrosJasper::tbBuscarClick(QObject *)
{
    TQuery *q = dm_->QRelatorio;
    // Giving up the search leaves the current report, its definition and the preview as they were.
    if (!PesquisaRegistroBase(Cadastro()->Configuracao().SQLBusca, dm_->DsRelatorio,
                              q->FindField(QStringLiteral("relatoriodes")), true))
        return;
    const QString chave = ChaveMenu();
    TDMXMLRelatorio xml;
    // Called for the found report before Carregar below opens the file of that key.
    xml.ExportarXMLFiltro(q->FieldByName(QStringLiteral("relatoriocod")).AsInteger());
    dados_ = std::make_unique<TDadosRelatorioJasper>();
    itemAtual_ = nullptr;
    // The file name is set before reading, but Carregar empties the definition when it fails, so
    // after a failure this name is gone too.
    dados_->SetArquivo(chave + QStringLiteral(".xml"));
    // A definition that cannot be read leaves an empty one shown (list and preview), never the
    // previous report's.
    try {
        dados_->Carregar(TDMXMLRelatorio::ArquivoFiltro(chave));
    } catch (...) {
        AtualizarListaFiltros();
        ReconstroiPreview();
        throw;
    }
    AtualizarListaFiltros();
    ReconstroiPreview();
    // Reached only when the definition was read; the error path above rethrows first.
    tbExecutar->SetEnabled(true);
}

void TFormCriacaoFiltrosJasper::tbExecutarClick(QObject *)
{
    // The definition as last saved or read (its file), not the edits not yet saved.
    auto *form = CreateForm<TFormFiltroJasperArquivo>();
    // The new form is told its file before MontarFiltros is called on it.
    form->Show();
    form->FArquivo = dados_->Arquivo();
    form->MontarFiltros();
}

void TFormCriacaoFiltrosJasper::SbDir1Click(QObject *)
{
    TOpenDialog dialogo(this);
    dialogo.Title = QStringLiteral("Selecione o Arquivo Jasper");
    dialogo.DefaultExt = QStringLiteral("*.jasper");
    dialogo.Filter = QStringLiteral("Arquivos Jasper (*.jasper)|*.jasper|Todos os Arquivos "
                                    "(*.*)|*.*");
    dialogo.InitialDir = ProgramFolder();
    // Cancelling keeps the field's value. The button is enabled only while the report is in insert
    // or edit, the states in which a field can be assigned.
    if (dialogo.Execute())
        dm_->QRelatorio->FieldByName(QStringLiteral("relatorioarqjasper"))
            .SetAsString(dialogo.FileName);
}

void TFormCriacaoFiltrosJasper::vlParametrosClick(QObject *)
{
    if (preenchendo_)
        return;
    const int linha = vlParametros->Row();
    // Row 0 is the heading, so it selects no item. The item is found by the name in the key
    // column, not by position.
    itemAtual_ = linha >= 1 ? dados_->ItemPorNome(vlParametros->Keys(linha)) : nullptr;
    if (itemAtual_)
        MostrarAtributos(itemAtual_);
    else
        LimpaAtributos();
    bbExcluir->SetEnabled(itemAtual_);
    // The ends of the list cannot move outwards. With three filters RowCount is 4: row 1 cannot go
    // up, and row 3 cannot go down because 3 < 3 is false.
    bbSubir->SetEnabled(itemAtual_ && linha > 1);
    bbDescer->SetEnabled(itemAtual_ && linha < vlParametros->RowCount() - 1);
    bbNovo->SetEnabled(true);
}

void TFormCriacaoFiltrosJasper::NovoFiltroClick(QObject *)
{
    auto *dialogo = new TFormAddFiltroJasper(this);
    // The unique_ptr owns the dialog. Deleting it on close as well would free it twice, and its
    // fields are still read after ShowModal returns.
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<TFormAddFiltroJasper> libera(dialogo);
    if (dialogo->ShowModal() != mrOk)
        return;
    // The kinds in the order of the dialog's choices.
    static const QStringList classes{
        QStringLiteral("TItemCampoValor"), QStringLiteral("TItemCampoData"),
        QStringLiteral("TItemCampoBusca"), QStringLiteral("TItemCampoSelecao"),
        QStringLiteral("TItemCampoRadio")};
    const int tipo = dialogo->rgTipo->ItemIndex();
    // Guards the list access: no choice gives -1, and a choice beyond the five classes has no
    // entry.
    if (tipo < 0 || tipo >= classes.size())
        return;
    TItemRelatorioJasper *item = dados_->AdicionarItem(classes.at(tipo));
    item->SetNome(dialogo->EditNome->Text());
    // A new item has empty properties, which would count as 0: placed in the corner and with no
    // width. These starting values make it visible in the preview.
    item->SetPosX(QStringLiteral("50"));
    item->SetPosY(QStringLiteral("100"));
    item->SetLargura(QStringLiteral("50"));
    // The new row is selected with the handler held back, then shown by the call at the end, once
    // the preview has its filter. Count leaves out the heading, so with three filters it is 3, the
    // row of the last one.
    preenchendo_ = true;
    vlParametros->InsertRow(item->Nome(), DescricaoTipoFiltro(item));
    vlParametros->SelectCell(1, vlParametros->Count());
    preenchendo_ = false;
    ReconstroiPreview();
    alterado_ = true;
    vlParametrosClick(vlParametros);
}

void TFormCriacaoFiltrosJasper::bbExcluirClick(QObject *)
{
    // The name is copied first, as the list is cleared and refilled further down.
    const QString nome = vlParametros->Keys(vlParametros->Row());
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja remover o filtro: ") + nome +
                           QStringLiteral("?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    dados_->RemoverItem(nome);
    // RemoverItem has destroyed the item, so the pointer is cleared before the refill can lead to
    // any use of it.
    itemAtual_ = nullptr;
    AtualizarListaFiltros();
    ReconstroiPreview();
    alterado_ = true;
}

void TFormCriacaoFiltrosJasper::MoveFiltro(int direcao)
{
    // The row is noted before the refill, which loses the selection. The moved filter is then
    // selected at its new place: row 3 moved up is found at row 2, so repeated clicks carry the
    // same filter along.
    const int linha = vlParametros->Row();
    dados_->MoverItem(vlParametros->Keys(linha), direcao);
    AtualizarListaFiltros();
    ReconstroiPreview();
    alterado_ = true;
    vlParametros->SelectCell(1, direcao == 0 ? linha - 1 : linha + 1);
    vlParametros->SetFocus();
}

void TFormCriacaoFiltrosJasper::bbSubirClick(QObject *)
{
    MoveFiltro(0);
}

void TFormCriacaoFiltrosJasper::bbDescerClick(QObject *)
{
    MoveFiltro(1);
}

void TFormCriacaoFiltrosJasper::FormKeyPress(QObject *sender, QChar &key)
{
    // Names, report files and attribute values keep their case; Enter stays in them.
    const QWidget *ativo = ActiveControl();
    if (ativo == sgAtributos || ativo == DBEdit1 || ativo == DBEdit2 || ativo == MemoMultLinha)
        return;
    // Other controls, the menu code among them, get the key handling of the base form.
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

void TFormCriacaoFiltrosJasper::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Ctrl+S saves through the button's own handler and clears the key so it is not processed
    // further. Outside editing it does nothing, and in neither case does the base form see it.
    if (key == 'S' && shift.testFlag(ssCtrl)) {
        if (Editando()) {
            key = 0;
            tbGravar->Click();
        }
        return;
    }
    // The base handler runs first because the test below must see the state it leaves: a menu row
    // still being edited after the report has left editing is cancelled.
    TFormCRUDDataSet::FormKeyDown(sender, key, shift);
    // Giving up the report gives up its menu row too.
    if (!EmEdicao(dm_->QRelatorio) && EmEdicao(dm_->QMenuRel))
        dm_->QMenuRel->Cancel();
}
