/*
 * Lists invoices in a dialog, shows the items of the current one with what can still be returned,
 * and ends with mrOk once an invoice passes the checks in Escolhe. Modo decides which invoices are
 * listed and which controls are visible; it and the extra join, filter and parameters must be set
 * before the dialog is shown, because FormShow runs the first listing. ListaNotas builds the
 * statement and opens it, and each scroll of QueryNF then reopens QueryNFItens for the new row.
 * The typed search reorders that same statement and shares ultimaColuna_ with ListaNotas to know
 * its current order.
 */
#include "invoicing/returns/FormLNF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/listings/SQLListagem.h"
#include "core/text/Texto.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Strings.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One grid column: the dataset field it shows, its heading and its width. The strings are only
// pointed to, so they must outlive the call; the literals used here do.
struct TColunaLNF
{
    const char *Campo;
    const char *Titulo;
    int Largura;
};

void CriaColunas(TDBGrid *grid, std::initializer_list<TColunaLNF> colunas)
{
    for (const auto &c : colunas) {
        TColumn *coluna = grid->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        // The headings carry accents ("Número", "Série"), so they are decoded as UTF-8, while the
        // field names are plain ASCII and Latin-1 is enough.
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        coluna->SetWidth(c.Largura);
    }
}

// Builds a grid for looking only: no editing, and the whole row is selected, since a choice here
// concerns a row and not a cell.
TDBGrid *NovaGrade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *grid = new TDBGrid(pai);
    grid->SetName(QString::fromLatin1(nome));
    grid->SetDataSource(fonte);
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | dgRowSelect);
    return grid;
}

} // namespace

TFormLNF::TFormLNF(QWidget *parent) : TFormListagemImediata(parent, true)
{
    setObjectName(QStringLiteral("FormLNF"));
    SetCaption(QStringLiteral("Lançamento de Devolução de Nota Fiscal [v22.11.29.01]"));
    SetKeyPreview(true);
    resize(820, 560);
    // DBGridNF, QueryNF and DsNF are second names for the base's own grid, query and source, not
    // new objects. Whatever is done to QueryNF, such as closing it or changing its SQL, is done to
    // the base's QueryLoc.
    DBGridNF = DBGridB;
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    QueryNF = QueryLoc;
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    DsNF = DsLoc;
    DsNF->setObjectName(QStringLiteral("DsNF"));
    QueryNF->AddField(QStringLiteral("nfvl"), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.00"));

    QueryNFItens = new TQuery(&dbvux(), this);
    QueryNFItens->setObjectName(QStringLiteral("QueryNFItens"));
    // The returned sums are left joined by product and packaging, so an item with no return keeps
    // its row and coalesce counts 0 for it: 10 sold and none returned gives 10, 10 sold and 3
    // returned gives 7. The same :0, the invoice's nfcod, serves both the sums and the outer
    // condition.
    QueryNFItens->SQL().SetText(
        QStringLiteral(
            "select nfiprocod, proref, prodes, nfiuvedes, nficstcod, nficfopcod, "
            "nfiqtde as qtde, nfiqtde - coalesce(dev.devqtde, 0) as qtde_disp_devol, "
            "nfivl as valor from nfi join pro on procod = nfiprocod left join marcas "
            "on marcascod = promarcascod left join uve on uvecod = nfiuvecod left join ") +
        SQLDevolvidoItens(QStringLiteral(":0")) +
        QStringLiteral(" on dev.devprocod = nfiprocod and dev.devuvecod = nfiuvecod where "
                       "nfinfcod = :0 order by proref, nfiprocod"));
    QueryNFItens->AddField(QStringLiteral("valor"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsNFItens = new TDataSource(this);
    DsNFItens->setObjectName(QStringLiteral("DsNFItens"));
    DsNFItens->SetDataSet(QueryNFItens);

    // The position matters: the items grid made in here needs DsNFItens to exist already, and the
    // handlers set below are attached to controls that it creates.
    MontaTela();

    OnShow = {this, &TFormLNF::FormShow};
    OnKeyPress = {this, &TFormLNF::FormKeyPress};
    QueryNF->AfterScroll = {this, [this](TDataSet &) { AbreItens(); }};
    // Without this the items of the last invoice would stay on screen after the list is closed,
    // for instance while another loading code is being typed.
    QueryNF->AfterClose = {this, [this](TDataSet &) { QueryNFItens->Close(); }};
    DBGridItens->OnDblClick = {this, [this](QObject *s) { DBGridBDblClick(s); }};

    EditCarCod->OnEnter = {this, [this](QObject *s) {
                               RegistraCodigoEntrada(s, {EditCarData, EditMotorista});
                           }};
    EditCarCod->OnChange = {this, [this](QObject *s) {
                                LimpaDescricoesCodigo(s, {EditCarData, EditMotorista});
                                // The listed invoices belong to the previous code. Closing the
                                // list means none of them can be chosen until it is run again,
                                // since Escolhe does nothing while QueryNF is inactive.
                                QueryNF->Close();
                            }};
    EditCarCod->OnExit = {this, &TFormLNF::EditCarCodExit};
    EditCarCod->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                  // Enter runs the listing with the code as typed and keeps the
                                  // focus in the field; the loading's date and driver are looked
                                  // up by EditCarCodExit when the field is left.
                                  if (key == QChar(u'\r')) {
                                      key = QChar();
                                      ListaNotas();
                                      return;
                                  }
                                  EspacoAbreListagem(s, key, nullptr, bbCar);
                                  // The call above may already have consumed the key, so the
                                  // numeric filter sees only a key that is still there.
                                  if (!key.isNull())
                                      FiltraTeclaNumerica(key);
                              }};
    bbCar->OnClick = {this, &TFormLNF::bbCarClick};
}

TFormLNF::~TFormLNF() = default;

void TFormLNF::MontaTela()
{
    PanelCar = new TPanel(this);
    PanelCar->SetName(QStringLiteral("PanelCar"));
    auto *linha = new QHBoxLayout(PanelCar);
    GBCar = new TGroupBox(QStringLiteral("Carregamento"), PanelCar);
    GBCar->setObjectName(QStringLiteral("GBCar"));
    EditCarCod = new TEdit(GBCar);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->SetMaxLength(8);
    EditCarCod->setMaximumWidth(80);
    bbCar = NovoBotaoLista(GBCar, "bbCar", QStringLiteral("Listagem de Carregamentos"));
    bbCar->SetEnabled(true);
    EditCarData = NovaDescricao(GBCar, "EditCarData");
    EditMotorista = NovaDescricao(GBCar, "EditMotorista");
    GBCar->setLayout(LinhaControles({EditCarCod, bbCar, EditCarData, EditMotorista}));
    linha->addWidget(GBCar, 1);
    RGDev = new TRadioGroup(PanelCar);
    RGDev->SetName(QStringLiteral("RGDev"));
    RGDev->SetCaption(QStringLiteral("Devolução"));
    RGDev->Items().Add(QStringLiteral("Total"));
    RGDev->Items().Add(QStringLiteral("Parcial"));
    RGDev->SetColumns(2);
    // Index 0 is "Total" and 1 "Parcial", so a partial return is the default. An index of -1 means
    // no choice, which Escolhe refuses in mode "N".
    RGDev->SetItemIndex(1);
    linha->addWidget(RGDev);
    Layout()->insertWidget(0, PanelCar);

    auto *tituloNotas = new QLabel(QStringLiteral("Notas Fiscais de Venda"), this);
    Layout()->insertWidget(1, tituloNotas);
    CriaColunas(DBGridNF, {{"nfnum", "Número", 70},
                           {"nfserie", "Série", 45},
                           {"nfparcod", "Cliente", 60},
                           {"pardes", "Descrição", 230},
                           {"nfdtemi", "Dt. Emi", 120},
                           {"nfcadhorario", "Dt. Lan", 120},
                           {"nfvl", "Valor", 90}});

    auto *tituloItens = new QLabel(QStringLiteral("Itens"), this);
    DBGridItens = NovaGrade(this, "DBGridItens", DsNFItens);
    CriaColunas(DBGridItens, {{"nfiprocod", "Cód.Prod", 60},
                              {"proref", "Ref", 70},
                              {"prodes", "Produto", 220},
                              {"nfiuvedes", "Embalagem", 90},
                              {"nficstcod", "CST", 40},
                              {"nficfopcod", "CFOP", 50},
                              {"qtde", "Qtde", 60},
                              {"qtde_disp_devol", "Qt.Disp.Devol", 80},
                              {"valor", "Valor", 80}});
    // Under the invoices, above the status bar.
    const int posicao = Layout()->indexOf(StatusBar1);
    // The status bar's index is read once, before inserting. If it is 4, the label goes in at 4
    // and pushes the bar to 5; the grid then goes in at 5, directly under its label, and the bar
    // ends at 6.
    Layout()->insertWidget(posicao, tituloItens);
    Layout()->insertWidget(posicao + 1, DBGridItens, 1);
}

// Adapts the dialog to Modo and then lists at once in every mode. Mode "N" leaves the total or
// partial choice as it stands, whereas "L" clears and hides it.
void TFormLNF::FormShow(QObject *)
{
    if (Modo == QLatin1Char('L')) {
        SetCaption(QStringLiteral("Listando Notas Fiscais de Devolução"));
        PanelCar->SetVisible(true);
        RGDev->SetItemIndex(-1);
        RGDev->SetVisible(false);
        EditCarCod->SetFocus();
    } else if (Modo == QLatin1Char('N')) {
        SetCaption(QStringLiteral("Lançamento de Devolução de Nota Fiscal"));
        PanelCar->SetVisible(true);
        RGDev->SetVisible(true);
        EditCarCod->SetFocus();
    } else {
        // Any other mode lists incoming invoices, with no loading to filter by. RGDev sits inside
        // PanelCar, so it disappears together with the panel.
        SetCaption(QStringLiteral("Listando Notas Fiscais de Entrada"));
        PanelCar->SetVisible(false);
        RGDev->SetVisible(false);
    }
    ListaNotas();
}

// Conditions by mode, each starting with "and" because ListaNotas appends them after an existing
// where clause. They test opnf, which is joined with an inner join there, so an invoice without an
// operation row is never listed.
QStringList TFormLNF::CondicoesNotas() const
{
    if (Modo == QLatin1Char('L')) {
        // Every type a return screen saves with, so each stays findable.
        return {QStringLiteral("and opnftopnfcod in ('DC','DB','DO','SR','RM','TR')"),
                QStringLiteral("and opnfnat = 'E' ")};
    }
    if (Modo == QLatin1Char('N'))
        return {QStringLiteral("and opnftopnfcod not in ('AJ')"),
                QStringLiteral("and opnfnat = 'S' ")};
    return {QStringLiteral("and opnftopnfcod not in ('DB','TR','AJ')"),
            QStringLiteral("and opnfnat = 'E' ")};
}

// Highest invoice number first. ListaNotas records nfnum as the current order column, so a change
// of the leading column here must be made there too.
QString TFormLNF::OrdemNotas() const
{
    return QStringLiteral("order by nf.nfnum desc, nf.nfserie desc");
}

// Rebuilds the whole statement from the present state of the dialog, dropping any order or pattern
// left by an earlier search. The sequence of the pieces is fixed by SQL: extra join, where,
// loading, mode conditions, extra filter, order. The distinct keeps an invoice to one row when an
// extra join matches it several times.
void TFormLNF::ListaNotas()
{
    QStringList sql;
    // Every column named with its table: the callers' joins bring tables that share names.
    sql << QStringLiteral("select distinct nf.nfcod as nfcod, nf.nfnum as nfnum, nf.nfserie as "
                          "nfserie, nf.nfempparcod as nfempparcod, nf.nfparcod as nfparcod,")
        << QStringLiteral("nf.nfdtemi as nfdtemi, nf.nfvl as nfvl, nf.nfcadhorario as "
                          "nfcadhorario, nf.nfdevolnum as nfdevolnum,")
        << QStringLiteral("nf.nfdevolserie as nfdevolserie, nf.nftipoemissao as nftipoemissao, "
                          "nf.nfdevolnfcod as nfdevolnfcod,")
        << QStringLiteral("cast(par.pardes as varchar(254)) as pardes")
        << QStringLiteral("from nf join opnf on opnfcod = nf.nfopnfcod")
        << QStringLiteral("left join par on par.parcod = nf.nfparcod");
    // The extra join goes in only in mode "N", but the extra filter below goes in whatever the
    // mode, so a filter naming a joined table fits only mode "N".
    if (Modo == QLatin1Char('N') && !SQLJoinExtra.isEmpty())
        sql << SQLJoinExtra;
    // Work copies (nfcod 0 or less) are never invoices to return.
    sql << QStringLiteral("where cast(nf.nfnum as varchar(254)) like :0 and (nf.nfsta<>'EX') and "
                          "nf.nfcod > 0 and nf.nfempparcod = ") +
               SQLEmpresaSessao();
    // The clause is added only for a non-blank code, and the same test guards the binding of
    // :carcod further down. The two must stay in step, or a parameter would be set that the text
    // lacks, or left unset.
    const QString carga = EditCarCod->Text().trimmed();
    if (!carga.isEmpty())
        sql << QStringLiteral("and nf.nfcarcod = :carcod");
    sql << CondicoesNotas();
    if (!SQLFiltroExtra.isEmpty())
        sql << SQLFiltroExtra;
    sql << OrdemNotas();
    sqlBase_ = sql.join(QLatin1Char('\n'));
    ultimaColuna_ = QStringLiteral("nfnum");

    QueryNF->Close();
    QueryNF->SQL().SetText(sqlBase_);
    if (!carga.isEmpty())
        QueryNF->ParamByName(QStringLiteral("carcod"))
            .SetValue(Variant(RemoveZerosEsquerda(ExtraiDigitos(carga)).toLongLong()));
    // Bound in every mode, so each name given by the caller needs its parameter in the extra join
    // or filter of the mode in use.
    for (const auto &[nome, valor] : ParametrosExtras)
        QueryNF->ParamByName(nome).SetValue(valor);
    DefineTextoBusca(QString());
    // The pattern "%" matches every number, so the list opens complete, with the search text just
    // emptied to agree with it.
    ReabreComPadrao(QStringLiteral("%"));
}

// Writes the loading lookup into sql: tipo 1 finds one loading by its exact code, tipo 2 lists
// those whose code matches a pattern. For another sender or tipo, sql is left as it came.
void TFormLNF::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender != EditCarCod && sender != bbCar && sender != RGDev)
        return;
    // The loading's status wanted: "AE" where the gatehouse checks loadings, else "FT".
    const QString status =
        QStringLiteral("(select case when confportaria = 'S' then 'AE' else 'FT' end "
                       "from conf where confempparcod = ") +
        SQLEmpresaSessao() + QStringLiteral(")");
    // The %1 takes the condition on carcod, the only part of the join that differs between the two
    // lookups. Joining through nf limits the result to loadings with invoices of the listed types;
    // the group by then brings a loading with three such invoices back to one row.
    const QString juncao =
        QStringLiteral(" from opnf join nf on opnfcod = nfopnfcod and opnftopnfcod in "
                       "('VE','BO','SR','TR','VV') join car on %1 and carempparcod = ") +
        SQLEmpresaSessao() +
        QStringLiteral(" and carsta <> 'EX' and carcod = nfcarcod left join par on parcod = "
                       "carmotparcod where carsta = ") +
        status;
    if (tipo == 1)
        sql = QStringLiteral("select carcadhorario as data, pardes as motorista") +
              juncao.arg(QStringLiteral("carcod = :0")) +
              QStringLiteral(" group by carcod, carcadhorario, pardes");
    else if (tipo == 2)
        sql = QStringLiteral("select carcod, carcadhorario as data, pardes as motorista") +
              juncao.arg(QStringLiteral("cast(carcod as varchar(254)) like :0")) +
              QStringLiteral(" group by carcod, carcadhorario, pardes order by carcod");
}

void TFormLNF::EditCarCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Leading zeros are dropped before comparing, so "0012" counts as the same code as "12". An
    // unchanged code needs no new lookup: the descriptions are put back and the lookup is marked
    // as done.
    if (RemoveZerosEsquerda(EditCarCod->Text()) == CodigoLookupAtual) {
        MemorizaDescricoes({EditCarData, EditMotorista}, u'p');
        LookupConcluido = true;
        return;
    }
    QString sqlCodigo;
    QString sqlLista;
    RetornaSQLLookup(EditCarCod, 1, sqlCodigo);
    RetornaSQLLookup(EditCarCod, 2, sqlLista);
    if (BuscaPorCodigo(ObtemDMVen()->DsCar, EditCarCod, {EditCarData, EditMotorista}, true, true,
                       bbCar, sqlLista, sqlCodigo))
        ListaNotas();
}

void TFormLNF::bbCarClick(QObject *)
{
    QString sqlLista;
    RetornaSQLLookup(bbCar, 2, sqlLista);
    if (MostraListagem(ObtemDMVen()->DsCar, {EditCarCod}, true, true, false, sqlLista,
                       {EditCarData, EditMotorista}))
        ListaNotas();
}

// Runs for each row the list moves to, one query per move. The items are closed first, so an empty
// or closed list leaves the lower grid empty.
void TFormLNF::AbreItens()
{
    QueryNFItens->Close();
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    QueryNFItens->Params()[0].SetValue(QueryNF->FieldByName(QStringLiteral("nfcod")).Value());
    QueryNFItens->Open();
}

// What is still returnable over the whole invoice, from the same returned sums as the items grid.
// With items of 10 and 5, of which 10 and 2 were returned, the result is 0 + 3 = 3.
double TFormLNF::QuantidadeRestante(const Variant &nfcod)
{
    return RetornaValorSQL(
               QStringLiteral("select sum((nfiqtde - case when dev.devqtde is null then 0 else "
                              "dev.devqtde end)) as qtde_restante from nfi left join ") +
                   SQLDevolvidoItens(QStringLiteral(":0")) +
                   QStringLiteral(" on dev.devprocod = nfiprocod and dev.devuvecod = nfiuvecod "
                                  "where nfinfcod = :0"),
               nfcod)
        .AsFloat();
}

// The one way to mrOk, reached by double click and by Enter. A refusal leaves the dialog open, so
// the user can correct the choice or take another invoice.
void TFormLNF::Escolhe()
{
    if (Modo == QLatin1Char('N') && RGDev->ItemIndex() < 0) {
        MostraMensagem(QStringLiteral("Selecione Devolução Total/Parcial"), MENS_ADVERTENCIA);
        return;
    }
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    // Asked of the database at the moment of choosing, not read from the items grid. The test
    // applies in every mode.
    if (QuantidadeRestante(QueryNF->FieldByName(QStringLiteral("nfcod")).Value()) == 0) {
        MostraMensagem(QStringLiteral("Esta nota já foi devolvida completamente."),
                       MENS_ADVERTENCIA);
        return;
    }
    SetModalResult(mrOk);
}

void TFormLNF::DBGridBDblClick(QObject *)
{
    if (ActiveControl() == EditCarCod)
        return;
    Escolhe();
}

void TFormLNF::FormKeyPress(QObject *, QChar &key)
{
    if (key == QChar(27)) {
        key = QChar();
        Cancela();
        return;
    }
    // Enter chooses only from the two grids. In the loading field it must pass through untouched,
    // because there it runs the listing.
    if (key == QChar(u'\r') && (ActiveControl() == DBGridNF || ActiveControl() == DBGridItens)) {
        key = QChar();
        Escolhe();
    }
}

void TFormLNF::Cancela()
{
    SetModalResult(mrCancel);
}

// Handles typed keys for the search. Every path returns true, so the caller is always told that
// the key was dealt with here.
bool TFormLNF::TeclaPropria(QChar &key)
{
    // Enter and Esc are the form's (choose, close); the typed search runs here, on the
    // dialog's own last search column.
    FiltraTeclaBusca(key, false);
    if (key.isNull())
        return true;
    const QChar c = key;
    key = QChar();
    if (c == QChar(u'\r')) {
        Escolhe();
        return true;
    }
    if (c == QChar(27)) {
        Cancela();
        return true;
    }
    // When the key did not change the search text there is nothing new to look for, and the query
    // is not run again.
    if (!AtualizaTextoBusca(c))
        return true;
    TColumn *coluna = ColunaSelecionada();
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return true;
    // The pattern is worked out before any reordering, because OrdenaPorColuna closes the query
    // and campo is no longer valid after that.
    const QString padrao = Padrao(TextoBusca(), campo);
    // The statement is rewritten only when the search moves to another column. Further characters
    // typed on the same column just reopen it with the longer pattern.
    if (campo->FieldName().compare(ultimaColuna_, Qt::CaseInsensitive) != 0)
        OrdenaPorColuna(coluna);
    ReabreComPadrao(padrao);
    return true;
}

// Leaves QueryNF closed with the new text; the caller has to reopen it, as TeclaPropria does with
// its pattern. Without a column or field nothing changes.
void TFormLNF::OrdenaPorColuna(TColumn *coluna)
{
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return;
    // The name first: closing the query frees its fields.
    const QString nome = campo->FieldName();
    QueryNF->Close();
    QueryNF->SQL().SetText(
        ReescreveSQLColuna(QueryNF->SQL().Text(), nome, TDirecaoBusca::MantemAnterior));
    ultimaColuna_ = nome;
}

void TFormLNF::DBGridBTitleClick(TColumn *coluna)
{
    LocalizaPorColuna(coluna);
    // The field is asked of the column again after the search above, which may have reopened the
    // query and replaced its fields. Selecting it makes the clicked column the one the next typed
    // search uses.
    if (coluna && coluna->Field())
        DBGridNF->SetSelectedField(coluna->Field());
}
